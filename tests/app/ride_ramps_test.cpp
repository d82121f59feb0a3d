// A scripted minute on the generated park (seed 1): riding into its quarter pipes and
// banks never leaves the skater inside a park object nor at rest on a transition.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "app/headless.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "skater/PenetrateGuard.h"
#include "skater/Skater.h"
#include "skater/SkaterState.h"

namespace {

using eng::Vec3;
using St = SkaterState::State;

Skater* player() {
  for (Skater* s : DB::instance().Skaters)
    if (s && s->IsPlayer()) return s;
  return nullptr;
}

bool solidPark(const eng::RaycastHit& h) {
  if (!h.collider || h.collider->isTrigger()) return false;
  const std::string& t = h.collider->gameObject()->tag;
  return t == "Jib" || t == "JibChild" || t == "Ground";
}

// The park object a collider belongs to (its "ddd_ppp" root), or "".
std::string objectOf(eng::Collider* c) {
  for (eng::Transform* t = c ? &c->transform() : nullptr; t; t = t->parent()) {
    const std::string& n = t->gameObject()->name;
    if (n.size() == 7 && n[3] == '_') return n;
  }
  return "";
}

// Inside a park object: a solid surface above the point (seen from high above) with no
// open space between (a ray up from the point meets that same top face, or nothing at all
// because it starts inside a closed shape). A roof with room under it is not "inside".
bool insidePark(const Vec3& p) {
  float top = -1e9f;
  for (const eng::RaycastHit& h : eng::Physics::get().raycastAll(p + Vec3(0, 60, 0), -eng::kUp, 60))
    if (solidPark(h)) top = std::max(top, h.point.y);
  if (top < p.y + 0.3f) return false;
  float up = 1e9f;
  for (const eng::RaycastHit& h : eng::Physics::get().raycastAll(p, eng::kUp, 60))
    if (solidPark(h)) up = std::min(up, h.point.y);
  return up > 1e8f || std::fabs(up - top) < 0.05f;
}

int idOf(const std::string& object) { return object.size() == 7 ? std::atoi(object.substr(4, 3).c_str()) : -1; }
bool rampKind(int id) { return (id >= 5 && id <= 13) || id == 19; }  // banks, quarter pipes, their corners

}  // namespace

TEST(RideRamps, AMinuteOnTheGeneratedParksRampsNeverTrapsTheSkater) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("jib-ramps-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  eng::Files::setDataDir(dir.string());

  app::HeadlessOptions opt;
  opt.seconds = 60;
  opt.seed = 1;
  opt.nowMs = 1700000000000;
  opt.scriptPath = std::string(JIB_FIXTURES) + "/ride_ramps.txt";
  opt.summaryPath = (dir / "summary.json").string();
  int frame = 0, insideFrames = 0, guardStops = 0;
  float stuck = 0, worstStuck = 0, onRamps = 0, wallTime = 0;
  Vec3 restDir(0);        // direction of travel while slow (zero until one is clear)
  bool atWall = false;    // stopped by the front guard at an object that is not a ramp
  std::set<std::string> ramps;
  std::string firstInside;
  opt.afterFrame = [&] {
    ++frame;
    Skater* s = player();
    if (!s || !s->Rigi || !s->skst) return;
    const Vec3 p = s->transform().position();
    if (insidePark(p + s->transform().up() * 0.05f)) {
      if (!insideFrames++) {
        char b[96];
        std::snprintf(b, sizeof b, "frame %d at (%.2f %.2f %.2f)", frame, p.x, p.y, p.z);
        firstInside = b;
      }
    }
    // On a transition: rolling on a sloped park surface.
    const int st = static_cast<int>(s->skst->state);
    const bool rolling = st != St::AIR && st != St::OLLIE && st != St::GRIND && st != St::FALLOVER && s->DisHigh < 0.1f;
    eng::RaycastHit h;
    bool onSlope = false;
    if (rolling && eng::Physics::get().raycast(p + s->transform().up() * 0.5f, -s->transform().up(), h, 1.0f) &&
        solidPark(h) && h.normal.y < 0.995f) {
      const std::string o = objectOf(h.collider);
      if (rampKind(idOf(o))) {
        onSlope = true;
        ramps.insert(o);
        onRamps += 1 / 60.f;
      }
    }
    // A stop at the wall of another object standing on the ramp (a ledge set on a bank) is
    // the front guard's doing, not the ramp holding the skater; it lasts until the skater
    // moves off again.
    auto* guard = s->transform().find("penetrateGuard")->gameObject()->getComponent<PenetrateGuard>();
    if (guard->stops != guardStops) {
      guardStops = guard->stops;
      if (!rampKind(idOf(guard->stoppedAt))) atWall = true;
    }
    if (s->Speed() >= 0.3f) atWall = false;
    const Vec3 v = s->Rigi->velocity();
    if (onSlope && s->Speed() < 0.3f && !atWall) {
      // Slowing to a stop and rolling back (the top of a ride up a slope, quick on a steep
      // one, slow when the board points almost along a gentle bank) is not being at rest:
      // the time restarts when the skater moves back against its way while slow.
      if (eng::magnitude(restDir) == 0 && eng::magnitude(v) >= 0.05f) restDir = glm::normalize(v);
      if (eng::magnitude(restDir) > 0 && glm::dot(v, restDir) < -0.05f) {
        stuck = 0;
        restDir = glm::normalize(v);
      }
      stuck += 1 / 60.f;
    } else {
      if (atWall && onSlope) wallTime += 1 / 60.f;
      stuck = 0;
      restDir = Vec3(0);
    }
    worstStuck = std::max(worstStuck, stuck);
  };
  EXPECT_EQ(app::runHeadless(opt), 0);
  eng::Files::setDataDir("");
  fs::remove_all(dir);

  std::printf("on ramps %.1f s (%.1f s of it stopped at a wall), longest rest %.2f s, %zu ramps:", onRamps, wallTime,
              worstStuck, ramps.size());
  for (const auto& r : ramps) std::printf(" %s", r.c_str());
  std::printf("\n");
  EXPECT_EQ(frame, 3600);
  EXPECT_EQ(insideFrames, 0) << "first " << firstInside;
  EXPECT_LT(worstStuck, 0.5f) << "at rest on a transition";
  // The script really rides the ramps.
  EXPECT_GE(ramps.size(), 3u);
  EXPECT_GT(onRamps, 5);
}
