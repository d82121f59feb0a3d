/*
 * Keeps a label turned to the main camera after each frame's updates, sizing it by distance and
 * lifting it above a base point. Only a scaling label with a parent refreshes that point;
 * otherwise the one from start() stays in use.
 */
#include "fx/BillBoarder.h"

#include "engine/graphics.h"

float BillBoarder::ScaleForDistance(float d) {
  float s = d / 30 + 0.2f;
  return s > 2.2f ? 0 : s;
}

void BillBoarder::start() {
  tra = &transform();
  if (eng::Transform* p = tra->parent()) basePos = p->position();
  else basePos = tra->position();
}

void BillBoarder::lateUpdate() { Face(); }

void BillBoarder::Face() {
  // Face() may be called before start(), so the transform is fetched on demand.
  if (!tra) start();
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const eng::Vec3 camPos = cam->transform().position();
  tra->lookAt(camPos);
  eng::Transform* parent = tra->parent();
  if (IsScale && parent) {
    basePos = parent->position();
    scaleByDis = ScaleForDistance(glm::distance(basePos, camPos));
  }
  const float s = scaleByDis;
  // The label faces the camera, so its text is mirrored unless the parent is.
  const bool mirroredParent = parent && parent->localScale().x == -1;
  tra->setLocalScale(mirroredParent ? eng::Vec3{s, s, s} : eng::Vec3{-s, s, s});
  const float lift = IsRankNumber ? s / 1.5f + 2 : s / 5 + 2;
  tra->setPosition(basePos + eng::kUp * lift);
}
