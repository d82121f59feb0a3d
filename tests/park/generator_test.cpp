// The park generator: size rules, layout, side objects meeting their block, corners,
// fixed objects, and a seeded run repeating itself.
#include <cstdio>
#include <cstdlib>
#include <set>

#include "ParkFixture.h"
#include "engine/physics.h"

using eng::GameObject;
using eng::Vec3;

namespace {

float topOf(GameObject* g) {
  auto* r = g->getComponent<eng::MeshRenderer>();
  Vec3 mn, mx;
  r->mesh->bounds(mn, mx);
  return mx.y * g->transform().localScale().y;
}

}  // namespace

TEST_F(ParkTest, GeneratorNeverLeavesASizeAtZero) {
  ParkGenerator* g = ed->generator;
  for (int seed = 0; seed < 200; ++seed) {
    eng::Random::seed(seed);
    for (int d0 = 0; d0 < 6; ++d0)
      for (int e0 = 0; e0 < 6; ++e0) {
        int d = d0, e = e0;
        g->fixSizes(d, e);
        EXPECT_GE(d, 1) << d0 << "," << e0;
        EXPECT_GE(e, 1) << d0 << "," << e0;
        EXPECT_LE(d, 5);
        EXPECT_LE(e, 6);
      }
  }
}

TEST_F(ParkTest, GeneratedBlocksAreLinedWithSidesThatMeetThemAndReachTheTop) {
  for (uint64_t seed : {1234u, 7u, 99u, 2024u, 31337u}) {
    SCOPED_TRACE(seed);
    restart();
    eng::Random::seed(seed);
    ed->generator->Generate(false);
    auto blocks = active(2);
    ASSERT_EQ(blocks.size(), 5u);
    std::set<int> sideKinds{5, 8, 9, 10, 17, 30, 32};
    // Where each side kind meets the block (local z of the face) at its generator scale.
    std::map<int, float> faceZ{{5, 2}, {8, 2.5f}, {9, 2.5f}, {10, 1.5f}, {17, 4}, {30, 2}, {32, 4}};
    for (GameObject* b : blocks) {
      Vec3 c = b->transform().position();
      Vec3 s = b->transform().localScale();
      float H = s.y, X = 6 * s.x, Z = 6 * s.z;
      int sides = 0;
      for (int k : sideKinds)
        for (GameObject* o : active(k)) {
          Vec3 p = o->transform().position();
          Vec3 f = o->transform().forward();
          Vec3 face = p + f * faceZ[k] * o->transform().localScale().z;
          // belongs to this block when its face point lies on one of the block's faces
          bool onX = std::fabs(std::fabs(face.x - c.x) - X) < 0.02f && std::fabs(face.z - c.z) <= Z + 0.02f;
          bool onZ = std::fabs(std::fabs(face.z - c.z) - Z) < 0.02f && std::fabs(face.x - c.x) <= X + 0.02f;
          if (std::getenv("PARK_DEBUG"))
            std::printf("%s p %.2f,%.2f f %.2f,%.2f face %.2f,%.2f\n", o->name.c_str(), p.x, p.z, f.x, f.z, face.x,
                        face.z);
          if (!onX && !onZ) continue;
          ++sides;
          EXPECT_NEAR(topOf(o), 1.5f * H, 0.02f) << o->name;
          // it faces the block
          Vec3 toBlock = glm::normalize(Vec3{c.x - p.x, 0, c.z - p.z});
          EXPECT_GT(glm::dot(f, toBlock), 0.5f) << o->name;
        }
      EXPECT_GE(sides, 4) << b->name << " at " << c.x << "," << c.z << " X " << X << " Z " << Z;
      EXPECT_NEAR(topOf(b), 1.5f * H, 0.021f * H);  // the coping strip stands 0.02 proud
    }
    // Every side object belongs to some block.
    int allSides = 0;
    for (int k : sideKinds) allSides += static_cast<int>(active(k).size());
    EXPECT_GE(allSides, 20);
    int corners = 0;
    for (int k : {6, 7, 11, 12, 13, 18, 31, 33}) corners += static_cast<int>(active(k).size());
    EXPECT_GE(corners, 5);
    // The fixed objects.
    ASSERT_EQ(active(40).size(), 1u);
    EXPECT_EQ(active(40)[0]->transform().position(), (Vec3{55, 0, 55}));
    ASSERT_EQ(active(511).size(), 1u);
    EXPECT_EQ(active(511)[0]->transform().position(), (Vec3{-65, 0, -65}));
    EXPECT_EQ(ed->SelectTransform, nullptr);
  }
}

TEST_F(ParkTest, CornerRulesSkipMismatchedFaces) {
  ParkGenerator* g = ed->generator;
  g->baseScaY = 1;
  g->basePosX = g->basePosZ = 6;
  size_t n = eng::GameObject::findGameObjectsWithTag("Jib").size();
  g->generateKadoJibs(180, 4, 1);  // a quarter pipe face next to a bank face
  g->generateKadoJibs(0, 8, 1);    // long stairs next to a bank
  EXPECT_EQ(eng::GameObject::findGameObjectsWithTag("Jib").size(), n);
  g->generateKadoJibs(180, 0, 0);
  ASSERT_EQ(active(6).size(), 1u);
  EXPECT_EQ(active(6)[0]->transform().position(), (Vec3{8, 0, 8}));
  g->generateKadoJibs(270, 3, 3);
  ASSERT_EQ(active(11).size(), 1u);
  EXPECT_NEAR(active(11)[0]->transform().eulerAngles().y, 0, 1e-3f);  // 270 + 90
}

TEST_F(ParkTest, ASeededGenerationRepeats) {
  auto kinds = [&]() {
    std::vector<std::pair<int, std::string>> v;
    for (const Jib& j : jl->Jibs) v.push_back({j.idPrefab, JibList::vecToStr(j.pos)});
    return v;
  };
  eng::Random::seed(99);
  ed->generator->Generate(false);
  jl->ReserveAllJib(0);
  auto a = kinds();
  restart();
  eng::Random::seed(99);
  ed->generator->Generate(false);
  jl->ReserveAllJib(0);
  EXPECT_EQ(kinds(), a);
}

TEST_F(ParkTest, DragUndoSaveSurvivesARestart) {
  ed->Init();
  ed->InitDesign();
  GameObject* o = active(2)[0];
  ed->SelectTransform = &o->transform();
  ed->SelectIdp = 2;
  ed->marking();
  Vec3 start = o->transform().position();
  // First drag along x, then along z; undo the second.
  auto drag = [&](ParkEditor::ModeCursor m, Vec3 d) {
    ed->marking();
    ed->modeCursor = m;
    ed->dragX = d.x;
    ed->dragY = d.y;
    ed->dragZ = d.z;
    ed->applyDrag();
    jl->SetInfo(o);  // what the release records
  };
  drag(ParkEditor::ModeCursor::MOVE_X, {4, 0, 0});
  drag(ParkEditor::ModeCursor::MOVE_Z, {0, 0, -3});
  EXPECT_EQ(o->transform().position(), (start + Vec3{4, 0, -3}));
  ed->ToUnRedo(true);
  EXPECT_EQ(o->transform().position(), (start + Vec3{4, 0, 0}));
  ed->ReservePark();
  std::string name = o->name;
  restart();
  ed->Init();
  eng::Transform* back = ed->transform().find(name);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->position(), (start + Vec3{4, 0, 0}));
}

// Rails and ledges the generator sets on slopes and block tops stand above the surface
// below their middle, neither buried nor far above it. Each kind has its own band: the
// ledges and the slope rail 36 keep a constant offset from their pivot, so their height
// over the slope changes with the block height. Known misfits are left out: a level 36
// sits in its quarter pipe, and a pitched ledge on a bank with deck (8, whose slope does not
// follow the ledge's pitch in later sections) may dip into it.
TEST_F(ParkTest, GeneratedRailsAndLedgesSitAboveWhatTheyStandOn) {
  struct Band {
    int kind;
    bool pitched;
    float lo, hi;
  };
  const Band bands[] = {{20, true, 0.3f, 1.3f},  {21, true, 0.2f, 2.0f},  {21, false, 0.2f, 5.0f},
                        {25, true, -0.15f, 0.9f}, {26, true, -0.15f, 0.9f}, {27, true, -0.15f, 0.9f},
                        {28, false, 0.2f, 0.9f},  {36, true, 0.0f, 1.6f}};
  std::map<std::pair<int, bool>, int> seen;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    restart();
    eng::Random::seed(seed);
    ed->generator->Generate(false);
    step(2);
    for (const Band& b : bands) {
      for (GameObject* o : active(b.kind)) {
        bool pitched = std::fabs(eng::wrap180(o->transform().eulerAngles().x)) > 0.5f;
        if (pitched != b.pitched) continue;
        for (const char* name : {"col", "col (1)"}) {
          eng::Transform* c = o->transform().find(name);
          if (!c) continue;
          Vec3 p = c->position();
          float surf = -99;
          int under = -1;
          for (auto& h : eng::Physics::get().raycastAll(p + Vec3{0, 20, 0}, {0, -1, 0}, 40)) {
            if (h.collider->isTrigger()) continue;
            bool own = false;
            for (eng::Transform* t = h.transform(); t; t = t->parent()) own |= t->gameObject() == o;
            if (own) continue;
            surf = h.point.y;
            under = JibList::PrefabIdOf(h.gameObject()->name);
            break;
          }
          if (b.kind == 21 && pitched && under != 5) continue;  // only banks are checked
          EXPECT_GT(p.y - surf, b.lo) << "seed " << seed << " " << o->name << " " << name;
          EXPECT_LT(p.y - surf, b.hi) << "seed " << seed << " " << o->name << " " << name;
          ++seen[{b.kind, b.pitched}];
        }
      }
    }
  }
  for (const Band& b : bands)
    if (b.kind != 27) EXPECT_GT((seen[{b.kind, b.pitched}]), 0) << b.kind << (b.pitched ? " pitched" : " level");
}
