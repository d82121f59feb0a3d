/*
 * Fades a material by a fixed alpha step per frame, and separately turns an object at a rate tied
 * to frame time.
 */
#include "fx/BlinkCursor.h"

#include "engine/graphics.h"
#include "engine/world.h"

void BlinkCursor::start() {
  auto* mr = gameObject()->getComponent<eng::MeshRenderer>();
  // Points at an element inside materials, so that container must not reallocate while this is
  // used.
  if (mr && !mr->materials.empty()) myMat = &mr->materials[0];
}

void BlinkCursor::update() {
  if (alp < 0.01f) {
    isup = true;
    alp += 0.01f;
  } else if (alp > 0.8f) {
    isup = false;
    alp -= 0.01f;
  } else {
    alp += isup ? 0.01f : -0.01f;
  }
  if (myMat) {
    myMat->color = {1, 1, 1, alp};
    myMat->transparent = true;
  }
}

void Rotate::start() { angle = transform().eulerAngles(); }

void Rotate::update() {
  angle.y += 100 * eng::Time::deltaTime();
  transform().setEulerAngles(angle);
}
