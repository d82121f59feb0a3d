// The park's own grind volumes catch the skater: the park is generated and deployed as
// the game does it, and for every level or sloped rail and edge the skater drops onto
// the line from just above, moving along it, as it would coming down from a jump.
#include <cmath>
#include <cstdio>

#include "SkaterFixture.h"
#include "park/ParkEditor.h"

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

  std::vector<Line> lines() {
    std::vector<Line> out;
    for (eng::GameObject* go : world->allObjects()) {
      if (!go->activeInHierarchy() || go->tag != "GrindCollider") continue;
      auto* g = go->getComponent<GrindCol>();
      if (!g) continue;
      eng::Transform& t = go->transform();
      if (t.position().y < -50) continue;  // a spare object parked under the park
      out.push_back({objectName(&t), t.position(), glm::normalize(t.forward()), t.lossyScale().z, g->type});
    }
    return out;
  }

  // Drops the skater onto the line 1.2 m from its start; true when it grinds that line.
  bool dropsOnto(const Line& l, std::string& why) {
    const Vec3 start = l.centre - l.dir * (l.length / 2 - 1.2f) + Vec3(0, 0.6f, 0);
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

