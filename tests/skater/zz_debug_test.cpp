/*
 * Sends a skater off one ollie toward a rail that has a box collider along it, then prints whether
 * GRIND was reached, the final state and the lowest height seen; nothing is asserted.
 */
#include "SkaterFixture.h"
using St = SkaterState::State;
TEST_F(SkaterTest, ZDebugParkRail) {
  GrindCol* g = rail({0, 0.6f, 24}, 40, SkaterGrind::RAIL, 0, false);
  eng::GameObject* bar = box("bar", "JibRail", {0, 0.55f, 24}, {0.1f, 0.1f, 40});
  (void)g; (void)bar;
  Skater* s = spawn({0, 0, -6});
  settle(s);
  setVel(s, {0, 0, 8});
  frames(2);
  s->OllieBtnDown();
  seconds(0.2f);
  s->OllieBtnUp();
  bool gr = until([&] { return st(s) == St::GRIND; }, 2);
  float minY = 10;
  for (int i = 0; i < 60; ++i) { frames(1); minY = std::min(minY, s->transform().position().y); }
  std::printf("grind=%d state=%d y=%.3f minY=%.3f\n", gr, st(s), s->transform().position().y, minY);
}
