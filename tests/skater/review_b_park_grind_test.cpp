// The park's own grind volumes and warps catch the skater: the park is generated and deployed as
// the game does it, and for every level or sloped rail and edge the skater drops onto
// the line from just above, moving along it, as it would coming down from a jump.
#include <cmath>
#include <cstdio>
#include <set>

#include "SkaterFixture.h"
#include "park/ParkEditor.h"
#include "skater/WarpCol.h"

using St = SkaterState::State;
using eng::Vec3;

namespace {

struct Line {
  std::string name;  // "<object> / <line>"
  Vec3 centre, dir;  // world centre and unit direction of the line
  float length;
  SkaterGrind::GrindType type;
};

std::string objectName(eng::Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
  return path;
}

}  // namespace

class ReviewParkGrindTest : public SkaterTest {
 protected:
  void SetUp() override {
    SkaterTest::SetUp();
    ground->setActive(false);  // the park brings its own ground
    eng::GameObject* go = eng::GameObject::create("ParkEditor");
    editor = go->addComponent<ParkEditor>();
    editor->Init();
    frames(1);
  }

  // Every active grind line, or those under `under` only.
  std::vector<Line> lines(eng::GameObject* under = nullptr) {
    std::vector<Line> out;
    for (eng::GameObject* go : world->allObjects()) {
      if (!go->activeInHierarchy() || go->tag != "GrindCollider") continue;
      if (under) {
        eng::Transform* t = &go->transform();
        while (t && t != &under->transform()) t = t->parent();
        if (!t) continue;
      }
      auto* g = go->getComponent<GrindCol>();
      if (!g) continue;
      eng::Transform& t = go->transform();
      if (t.position().y < -50) continue;  // a spare object parked under the park
      out.push_back({objectName(&t), t.position(), glm::normalize(t.forward()), t.lossyScale().z, g->type});
    }
    return out;
  }

  // Room for the skater's body `lift` above the line at p, with open sky above it: no
  // solid part (bars themselves aside) in the way, and p not buried under a surface.
  static bool clearAt(const Vec3& p, float lift, std::string* by = nullptr) {
    auto solid = [](eng::Collider* c) {
      return c && !c->isTrigger() && c->gameObject()->tag != "JibRail" && c->gameObject()->name != "bar";
    };
    for (eng::Collider* c : eng::Physics::get().overlapSphere(p + Vec3(0, lift + 0.35f, 0), 0.33f))
      if (solid(c)) {
        if (by) *by = c->gameObject()->name;
        return false;
      }
    for (const eng::RaycastHit& h : eng::Physics::get().raycastAll(p + Vec3(0, lift + 3, 0), -eng::kUp, lift + 2.88f))
      if (solid(h.collider)) {
        if (by) *by = h.collider->gameObject()->name;
        return false;
      }
    return true;
  }
  // Where along the line (from its centre) a skater can come down on it and ride 2 m:
  // ends that sink into a slope or run into a neighbour are left out. NAN when nowhere.
  static float clearStretch(const Line& l, std::string* by) {
    for (float a = -l.length / 2 + 0.5f; a <= l.length / 2 - 2.0f; a += 0.25f) {
      bool ok = clearAt(l.centre + l.dir * a, 0.6f, by);
      for (int k = 0; ok && k <= 4; ++k) ok = clearAt(l.centre + l.dir * (a + 0.5f * k), 0.1f, by);
      if (ok) return a;
    }
    return NAN;
  }

  // Drops the skater onto the line from just above a clear stretch; true when it grinds
  // that line.
  bool dropsOnto(const Line& l, std::string& why) {
    std::string by;
    const float a = clearStretch(l, &by);
    if (std::isnan(a)) {
      why = "no clear 2 m of line to come down on (" + by + " in the way)";
      return false;
    }
    const Vec3 start = l.centre + l.dir * a + Vec3(0, 0.6f, 0);
    eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    go->transform().setPosition(start);
    Skater* s = go->getComponent<Skater>();
    DB::instance().Skaters.push_back(s);
    s->SetMySkater();
    face(s, eng::rad2deg(std::atan2(l.dir.x, l.dir.z)));
    s->skst->ToState(St::AIR, true);
    setVel(s, l.dir * 5.f);
    bool grinding = false;
    for (int i = 0; i < 90 && !grinding; ++i) {
      world->frame(1 / 60.f);
      grinding = st(s) == St::GRIND && s->grind->grindType == l.type;
    }
    if (grinding) {
      // Put on the line, not beside it (a sloped line keeps the skater's height: it comes
      // down onto the bar by itself).
      auto across = [&] {
        Vec3 off = s->transform().position() - l.centre;
        off -= l.dir * glm::dot(off, l.dir);
        Vec3 side = glm::normalize(glm::cross(l.dir, eng::kUp));
        return std::fabs(glm::dot(off, side));
      };
      float a0 = across();
      // A sloped line keeps the entry height, so only level lines are held to the bar.
      const bool level = std::fabs(l.dir.y) < 0.05f;
      frames(15);
      Vec3 off = s->transform().position() - l.centre;
      float along = glm::dot(off, l.dir);
      float above = glm::length(off - l.dir * along);
      bool onLine = std::fabs(along) < l.length / 2 - 0.1f;
      if (a0 > 0.15f) {
        grinding = false;
        why = "put " + std::to_string(a0) + " m beside the line";
      } else if (level && onLine && (st(s) != St::GRIND || above > 0.2f)) {
        grinding = false;
        why = "0.25 s later: state " + std::to_string(st(s)) + ", " + std::to_string(above) + " m from the line";
      }
    } else {
      char b[160];
      Vec3 p = s->transform().position();
      std::snprintf(b, sizeof b, "state %d grindType %d at (%.2f, %.2f, %.2f)", st(s), int(s->grind->grindType), p.x,
                    p.y, p.z);
      why = b;
    }
    eng::GameObject::destroy(go);
    DB::instance().Skaters.clear();
    world->frame(1 / 60.f);
    return grinding;
  }

  ParkEditor* editor = nullptr;
};

TEST_F(ReviewParkGrindTest, EveryRailAndEdgeOfTheGeneratedParkCatchesTheSkater) {
  std::vector<Line> all = lines();
  ASSERT_FALSE(all.empty());
  int tried = 0, kinds[5] = {0, 0, 0, 0, 0};
  std::vector<std::string> misses;
  for (const Line& l : all) {
    if (l.type == SkaterGrind::PIPE) continue;  // copings are met riding up the ramp, not from above
    if (l.length < 3) continue;                 // too short to drop onto along the line
    // A line under the ground (a sunk part) is out of every rider's reach, and a skater
    // dropped there is put back into the park at once.
    if (l.centre.y + 0.6f < Skater::LostBelowY) continue;
    ++tried;
    ++kinds[l.type];
    std::string why;
    if (!dropsOnto(l, why)) misses.push_back(l.name + " (kind " + std::to_string(l.type) + "): " + why);
  }
  for (const auto& m : misses) ADD_FAILURE() << m;
  std::printf("lines tried %d: edge %d, rail %d, boost %d; missed %zu\n", tried, kinds[1], kinds[3], kinds[4],
              misses.size());
  EXPECT_GT(kinds[SkaterGrind::EDGE], 0);
  EXPECT_GT(kinds[SkaterGrind::RAIL], 0);
}


TEST_F(ReviewParkGrindTest, EveryCatalogObjectsRailsAndEdgesCatchTheSkater) {
  // Each kind alone, away from the park, turned a little so no line lies on a world axis.
  // Known faults of the park objects, still tried and listed but not failed here: the
  // slope rail (36) hangs below its pivot, under a flat floor; the bars and ledges of the
  // small sets on a pyramid (523, 531, 539, 547) run into the pyramid's slopes; those of
  // the mini-ramp set (535) are longer than the ramp's flat and sink into its transitions.
  const std::set<int> known = {36, 523, 531, 535, 539, 547};
  int kinds = 0, tried = 0, boost = 0;
  std::vector<std::string> misses, knownMisses;
  std::vector<int> ids;
  for (int id = 0; id < 100; ++id) ids.push_back(id);
  for (int id = 500; id < 550; ++id) ids.push_back(id);
  for (int id : ids) {
    eng::GameObject* o = editor->AppearJib(id, false);
    if (!o) continue;
    o->transform().setPosition({200, 0, -200});
    o->transform().setEulerAngles({0, 20, 0});
    editor->activateTouchSingle(o, false);  // riding, not editing: the touch targets are off
    frames(1);
    bool any = false;
    for (const Line& l : lines(o)) {
      if (l.type == SkaterGrind::PIPE || l.length < 3) continue;
      any = true;
      ++tried;
      if (l.type == SkaterGrind::BOOST) ++boost;
      std::string why;
      if (!dropsOnto(l, why))
        (known.count(id) ? knownMisses : misses).push_back("kind " + std::to_string(id) + " " + l.name + ": " + why);
    }
    kinds += any;
    editor->removeJib(o);
    frames(1);
  }
  for (const auto& m : misses) ADD_FAILURE() << m;
  for (const auto& m : knownMisses) std::printf("known: %s\n", m.c_str());
  std::printf("catalog kinds with lines %d, lines tried %d (boost %d), missed %zu (+%zu known)\n", kinds, tried, boost,
              misses.size(), knownMisses.size());
  EXPECT_GT(boost, 0);
}

TEST_F(ReviewParkGrindTest, AWarpObjectAndItsTwinSendTheSkaterAcrossOnce) {
  eng::GameObject* a = editor->AppearJib(59, false);
  ASSERT_NE(a, nullptr);
  eng::GameObject* b = nullptr;
  for (auto* w : a->getComponentsInChildren<WarpCol>(true))
    if (w->ToWarp) b = w->ToWarp->gameObject();
  ASSERT_NE(b, nullptr);  // a warp comes with its twin
  a->transform().setPosition({200, 0, -200});
  b->transform().setPosition({-200, 0, 200});
  editor->activateTouch(false);
  frames(1);
  eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
  go->transform().setPosition({200, 0, -206});
  Skater* s = go->getComponent<Skater>();
  DB::instance().Skaters.push_back(s);
  s->SetMySkater();
  face(s, 0);
  s->skst->ToState(St::IDLE, true);
  frames(30);
  setVel(s, {0, 0, 5});
  ASSERT_TRUE(until([&] { return s->transform().position().x < 0; }, 3));
  EXPECT_NEAR(s->transform().position().x, -200, 1.5f);
  EXPECT_NEAR(s->transform().position().z, 200, 1.5f);
  seconds(1.5f);  // riding on through the twin: not sent back
  EXPECT_LT(s->transform().position().x, 0);
}
