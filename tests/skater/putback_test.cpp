// A skater that leaves the park (under the ground, past its edge) is put back at once.
#include <cmath>

#include "SkaterFixture.h"

using eng::Vec3;

TEST_F(SkaterTest, SkatersUnderTheGroundOrPastTheEdgeArePutBackAtOnce) {
  struct Case {
    const char* what;
    Vec3 where;
    bool bot;
  };
  const Case cases[] = {{"player under the ground", {10, -3, 5}, false},
                        {"bot under the ground", {10, -0.8f, 5}, true},
                        {"bot past the edge", {350, 2, -20}, true},
                        {"player past the far corner", {-320, 0, 330}, false},
                        {"bot falling for ever", {1000, -28100, 0}, true}};
  // The park's own ground is 600 m wide; the fixture's is smaller.
  box("BigGround", "Ground", {0, -0.5f, 0}, {600, 1, 600});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Skater* s = spawn({0, 0, 0}, 0, c.bot);
    ASSERT_NE(s, nullptr);
    frames(2);
    s->transform().setPosition(c.where);
    s->Rigi->setVelocity({0, -40, 0});
    frames(2);  // one physics step at least
    Vec3 p = s->transform().position();
    EXPECT_GT(p.y, 0) << "above the ground again in the next step";
    EXPECT_LE(std::fabs(p.x), Skater::ParkHalfSize);
    EXPECT_LE(std::fabs(p.z), Skater::ParkHalfSize);
    EXPECT_GT(s->Rigi->velocity().y, -5) << "the fall's speed is not kept";
    // It lands and stays in the park.
    seconds(3);
    p = s->transform().position();
    EXPECT_GT(p.y, Skater::LostBelowY);
    EXPECT_LT(p.y, 1);
    eng::GameObject::destroy(s->gameObject());
    DB::instance().Skaters.clear();
    frames(1);
  }
  // A skater riding inside the park is left alone.
  Skater* s = spawn({50, 0, 50});
  frames(30);
  Vec3 p = s->transform().position();
  EXPECT_NEAR(p.x, 50, 0.5f);
  EXPECT_NEAR(p.z, 50, 0.5f);
}
