#include "skater/GrindCol.h"

#include <algorithm>
#include <cmath>

#include "data/DB.h"
#include "engine/physics.h"
#include "skater/Skater.h"

using eng::Vec3;

Skater* GrindCol::lookUp(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  if (!go || go->tag != "Skater") return nullptr;
  if (go != currentSkaterGo) {
    currentSkaterGo = go;
    currentSkater = DB::instance().GetSkater(go);
    if (!currentSkater) currentSkater = go->getComponent<Skater>();
  }
  if (!currentSkater || currentSkater->IsOtherPeer || !currentSkater->grind) return nullptr;
  return currentSkater;
}

void GrindCol::onTriggerEnter(eng::Collider& other) { tryEntry(other); }

void GrindCol::tryEntry(eng::Collider& other) {
  Skater* sk = lookUp(other);
  if (!sk) return;
  const eng::Transform& part = transform();
  Vec3 e = part.eulerAngles();
  float pitch = eng::wrap180(e.x);
  isSlope = std::fabs(pitch) > 0.01f;
  dir = isSlope ? Vec3(0, e.y + 90, e.z) : Vec3(e.x, e.y + 90, 0);
  if (!sk->grind->IsGrind(dir.y, type)) {
    grindable = false;
    return;
  }
  grindable = true;
  const Vec3 partPos = part.position();
  const Vec3 skPos = other.transform().position();
  float d = glm::distance(skPos, Vec3(partPos.x, skPos.y, partPos.z));
  Vec3 offset = eng::fromEuler(dir) * Vec3(d, 0, 0);
  Vec3 p = partPos + offset;
  // The skater lies on the other side of the part's centre.
  if (glm::distance(p, Vec3(skPos.x, p.y, skPos.z)) > 1) p = partPos - offset;
  if (isSlope) {
    // A tilted line is higher or lower along its length than at the part's centre: its
    // height here decides, as the centre's does for a level line. Taking the skater's own
    // height instead would accept a skater rolling past below the line (a ledge set on a
    // bank) and snap it sideways into the part's body.
    const Vec3 f = part.forward();
    const float h = std::hypot(f.x, f.z);
    float lineY = partPos.y;
    if (h > 1e-4f) lineY += glm::dot(Vec3(p.x - partPos.x, 0, p.z - partPos.z), Vec3(f.x, 0, f.z)) / (h * h) * f.y;
    if (lineY - skPos.y > 0.3f) {
      grindable = false;
      return;
    }
    // On the line, or above it when coming down onto it.
    p.y = std::max(skPos.y, lineY);
  }
  if (p.y - sk->transform().position().y > 0.3f) {
    grindable = false;
    return;
  }
  sk->grind->SetRailContactPoint(p, type);
}

void GrindCol::onTriggerStay(eng::Collider& other) {
  if (!grindable) {
    // A coping is met riding up the transition: the body reaches its volume from below,
    // before the board is up at the lip, so the entry is tried again while inside.
    if (type == SkaterGrind::PIPE) tryEntry(other);
    return;
  }
  if (Skater* sk = lookUp(other)) sk->grind->OnRail(type);
}

void GrindCol::onTriggerExit(eng::Collider& other) {
  if (!grindable) return;
  if (Skater* sk = lookUp(other)) sk->grind->ExitRail(type);
}
