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
    // The fixed objects: at their places, or farther out on the same diagonal when a
    // section reaches there.
    auto onDiagonal = [](Vec3 p, Vec3 at) {
      Vec3 d = glm::normalize(at);
      return glm::length(p - d * glm::dot(p, d)) < 1e-3f && glm::dot(p, d) >= glm::length(at) - 1e-3f;
    };
    ASSERT_EQ(active(40).size(), 1u);
    EXPECT_TRUE(onDiagonal(active(40)[0]->transform().position(), Vec3{55, 0, 55}));
    ASSERT_EQ(active(511).size(), 1u);
    EXPECT_TRUE(onDiagonal(active(511)[0]->transform().position(), Vec3{-65, 0, -65}));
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
// over the slope changes with the block height. A pitched ledge on a bank with deck (8,
// whose slope does not follow the ledge's pitch in later sections) may dip into it and is
// left out. The bars of 36 that a pose does not use stay hidden well inside the ramp or
// below the floor, where no skater reaches their grind volume (hi below -0.25).
TEST_F(ParkTest, GeneratedRailsAndLedgesSitAboveWhatTheyStandOn) {
  struct Band {
    int kind;
    bool pitched;
    const char* line;
    float lo, hi;
  };
  const Band bands[] = {{20, true, "col", 0.3f, 1.3f},       {20, true, "col (1)", 0.3f, 1.3f},
                        {21, true, "col", 0.2f, 2.0f},       {21, true, "col (1)", 0.2f, 2.0f},
                        {21, false, "col", 0.2f, 5.0f},      {21, false, "col (1)", 0.2f, 5.0f},
                        {25, true, "col", -0.15f, 0.9f},     {26, true, "col", -0.15f, 0.9f},
                        {27, true, "col", -0.15f, 0.9f},     {28, false, "col", 0.2f, 0.9f},
                        {36, true, "col", 0.0f, 1.6f},       {36, true, "colFront", -99, -0.25f},
                        {36, false, "colFront", 0.1f, 1.2f}, {36, false, "col", -99, -0.25f}};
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
        eng::Transform* c = o->transform().find(b.line);
        ASSERT_TRUE(c) << o->name << " " << b.line;
        Vec3 p = c->position();
        float surf = 0;  // the floor, when nothing else is below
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
        EXPECT_GT(p.y - surf, b.lo) << "seed " << seed << " " << o->name << " " << b.line;
        EXPECT_LT(p.y - surf, b.hi) << "seed " << seed << " " << o->name << " " << b.line;
        ++seen[{b.kind, b.pitched}];
      }
    }
  }
  for (const Band& b : bands)
    if (b.kind != 27) { EXPECT_GT((seen[{b.kind, b.pitched}]), 0) << b.kind << (b.pitched ? " pitched" : " level"); }
}

namespace {

// Feeds the generator a fixed list of draws; a draw past the end fails the test.
struct Draws {
  std::vector<float> v;
  size_t used = 0;
  std::function<float()> source() {
    return [this] {
      EXPECT_LT(used, v.size()) << "the generator drew more than was scripted";
      return used < v.size() ? v[used++] : 0.0f;
    };
  }
};

// A draw that floors to `n` after multiplying by `mul` (5.999, 8.999, 2.999 ...).
float drawFor(int n, float mul) { return (n + 0.5f) / mul; }

// Sets the generator up as a section's steps 3 to 7 would: a 12 x 12 block of height H
// at the origin, tables multiplied by H.
void sectionOf(ParkGenerator* g, float H) {
  g->baseScaY = H;
  for (auto& v : g->sideScaZengo) v *= H;
  for (auto& v : g->posAddJibCenter) v *= H;
  g->basePosX = g->basePosZ = 6;
  g->centerOfSection = Vec3{0};
}

}  // namespace

// One object on a face: which side index the draws give, with its template, width and
// depth. Only faces of one or two objects redraw a wall bank, only faces of one redraw
// a quarter pipe or stairs.
TEST_F(ParkTest, SideDrawsPickTheSideIndex) {
  struct Case {
    int div;
    std::vector<float> draws;
    int n;  // side index of the first object
    int idp;
    float widthFactor;  // scale x over w
  };
  const float b5 = drawFor(5, 8.999f), b4 = drawFor(4, 8.999f), b7 = drawFor(7, 8.999f), b3 = drawFor(3, 8.999f);
  const Case cases[] = {
      {1, {b5, drawFor(0, 2.999f)}, 1, 5, 1.0f},  {1, {b5, drawFor(1, 2.999f)}, 2, 5, 1.0f},
      {1, {b5, drawFor(2, 2.999f)}, 6, 17, 0.5f}, {1, {b4, drawFor(1, 2.999f)}, 2, 5, 1.0f},
      {1, {b7, drawFor(2, 2.999f)}, 6, 17, 0.5f}, {1, {b3}, 3, 8, 1.0f},
      {2, {b5, drawFor(0, 2.999f), b4}, 1, 5, 1.0f}, {3, {b5, b3, b3}, 5, 10, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "div " << c.div << " n " << c.n);
    restart();
    ParkGenerator* g = ed->generator;
    Draws d{c.draws};
    g->drawSource = d.source();
    sectionOf(g, 1);
    g->generateSideJibs(c.div, 180);
    EXPECT_EQ(d.used, c.draws.size());
    ASSERT_FALSE(g->allSideN.empty());
    EXPECT_EQ(g->allSideN[0], c.n);
    EXPECT_EQ(g->hasiSideN[0], c.n);
    GameObject* first = nullptr;
    for (GameObject* o : active(c.idp))
      if (!first || JibList::DeployIdOf(o->name) < JibList::DeployIdOf(first->name)) first = o;
    ASSERT_TRUE(first);
    float w = (2 * 6.0f / c.div) * 0.25f;
    EXPECT_FLOAT_EQ(first->transform().localScale().x, w * c.widthFactor);
    EXPECT_FLOAT_EQ(first->transform().localScale().z, g->sideScaZengo[c.n]);
    g->drawSource = nullptr;
  }
}

// The bank with deck (side index 3) stands out 2.5 H with depth H in the first section and
// 3.75 H with depth 1.5 H after the reset.
TEST_F(ParkTest, BankDeckSidesStandFartherOutAfterTheFirstSection) {
  ParkGenerator* g = ed->generator;
  Draws d{{drawFor(3, 8.999f), drawFor(3, 8.999f)}};
  g->drawSource = d.source();
  const float H = 2;
  sectionOf(g, H);
  g->generateSideJibs(1, 180);
  g->resetValue();
  sectionOf(g, H);
  g->generateSideJibs(1, 0);
  auto decks = active(8);
  ASSERT_EQ(decks.size(), 2u);
  for (GameObject* o : decks) {
    Vec3 p = o->transform().position();
    if (p.z > 0) {  // first section, +z face
      EXPECT_FLOAT_EQ(p.z, 6 + 2.5f * H);
      EXPECT_FLOAT_EQ(o->transform().localScale().z, 1 * H);
    } else {
      EXPECT_FLOAT_EQ(p.z, -(6 + 3.75f * H));
      EXPECT_FLOAT_EQ(o->transform().localScale().z, 1.5f * H);
    }
  }
  g->drawSource = nullptr;
}

// The two free-standing sections: an equal second draw is drawn once more, and a second
// equal draw places the same template twice.
TEST_F(ParkTest, FixedObjectsRetryAnEqualDrawOnce) {
  struct Case {
    std::vector<int> draws;
    int first, second;
  };
  const Case cases[] = {{{3, 3, 5}, 505, 507}, {{3, 3, 3}, 505, 505}, {{2, 4}, 504, 506}};
  for (const Case& c : cases) {
    restart();
    ParkGenerator* g = ed->generator;
    Draws d;
    for (int v : c.draws) d.v.push_back(drawFor(v, 8.999f));
    g->drawSource = d.source();
    g->generateNnJibs();
    EXPECT_EQ(d.used, c.draws.size());
    GameObject* at1 = nullptr;
    GameObject* at2 = nullptr;
    for (GameObject* o : eng::GameObject::findGameObjectsWithTag("Jib")) {
      Vec3 p = o->transform().position();
      if (p == Vec3{55, 0, -55}) at1 = o;
      if (p == Vec3{-55, 0, 55}) at2 = o;
    }
    ASSERT_TRUE(at1 && at2);
    EXPECT_EQ(JibList::PrefabIdOf(at1->name), c.first);
    EXPECT_EQ(JibList::PrefabIdOf(at2->name), c.second);
    EXPECT_NEAR(eng::wrap180(at1->transform().eulerAngles().y), -135, 1e-3f);
    EXPECT_EQ(active(40).size(), 1u);
    EXPECT_EQ(active(511).size(), 1u);
    EXPECT_EQ(ed->SelectTransform, nullptr);
    g->drawSource = nullptr;
  }
}

// The five blocks lie in a plus: each centre H x 5 + 22 plus the first block's own term
// out from the origin, in the order +x, +z, -x, -z.
TEST_F(ParkTest, BlocksFormAPlusByTheirHeights) {
  eng::Random::seed(77);
  ParkGenerator* g = ed->generator;
  g->Generate(false);
  const auto& hs = g->scaYselection;  // the shuffled heights, one per section
  float f0 = hs[0] * 5 + 22;
  std::vector<Vec3> want{Vec3{0}, {hs[1] * 5 + 22 + f0, 0, 0}, {0, 0, hs[2] * 5 + 22 + f0},
                         {-f0 - (hs[3] * 5 + 22), 0, 0}, {0, 0, -f0 - (hs[4] * 5 + 22)}};
  auto blocks = active(2);
  ASSERT_EQ(blocks.size(), 5u);
  std::sort(blocks.begin(), blocks.end(), [](GameObject* a, GameObject* b) {
    return JibList::DeployIdOf(a->name) < JibList::DeployIdOf(b->name);
  });
  for (int k = 0; k < 5; ++k) {
    EXPECT_LT(glm::length(blocks[k]->transform().position() - want[k]), 1e-4f) << k;
    EXPECT_FLOAT_EQ(blocks[k]->transform().localScale().y, hs[k]);
  }
  std::multiset<float> sorted(hs.begin(), hs.end());
  EXPECT_EQ(sorted, (std::multiset<float>{1, 1.5f, 2, 2.5f, 3}));
}

// The place at the joint of two objects on a face: half a cell back towards the previous
// object and 0.1 inside, none after long stairs (their bank neighbour takes index 8) and
// none for a bank of index 0 or for stairs.
TEST_F(ParkTest, JointPlacesBetweenSideObjects) {
  struct Case {
    int b0, b1;
    bool joint;
    int baseN;
  };
  const Case cases[] = {{1, 2, true, 2}, {8, 1, false, 0}, {3, 0, false, 0}, {2, 7, false, 0}, {4, 3, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.b0 << " then " << c.b1);
    restart();
    ParkGenerator* g = ed->generator;
    Draws d{{drawFor(c.b0, 8.999f), drawFor(c.b1, 8.999f)}};
    g->drawSource = d.source();
    sectionOf(g, 1);
    g->generateSideJibs(2, 180);  // two objects, w = 1.5: no top places of their own
    EXPECT_EQ(g->hasiSideN[0], c.b0);
    EXPECT_EQ(g->hasiSideN[1], c.b1);  // the stored index is the one drawn
    ASSERT_EQ(g->allInfoUwa.size(), c.joint ? 1u : 0u);
    if (c.joint) {
      const InfoUwamonoPosition& pl = g->allInfoUwa[0];
      float w = 1.5f, B = g->posAddJibCenter[c.b1];
      // On the +z face the first object stands at x -3, the second at +3; the joint is
      // between them, 0.1 on the second one's side.
      EXPECT_NEAR(pl.pos.x, 3 + 0.1f - 2 * w, 1e-5f);
      EXPECT_NEAR(pl.pos.z, 6 + B, 1e-5f);
      EXPECT_EQ(pl.baseN, c.baseN);
      EXPECT_EQ(pl.rot, 180);
    }
    g->drawSource = nullptr;
  }
}

// A top place on a side object needs a wide enough cell: w 6 for most and 8 for the gap
// kicker (6), which is drawn half as wide. A lone object drawn as a quarter pipe or stairs
// is redrawn as a bank or a gap kicker.
TEST_F(ParkTest, TopPlacesNeedWideCells) {
  struct Case {
    float halfFace;  // L; with one object w = L / 2
    int b, k;        // side draw, and the redraw (-1 none)
    int n;
    bool place;
  };
  const Case cases[] = {{16, 5, 2, 6, true}, {15, 5, 2, 6, false}, {15, 3, -1, 3, true},
                        {11, 3, -1, 3, false}, {6, 7, 0, 1, false}, {16, 7, 2, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "L " << c.halfFace << " n " << c.n);
    restart();
    ParkGenerator* g = ed->generator;
    Draws d{{drawFor(c.b, 8.999f)}};
    if (c.k >= 0) d.v.push_back(drawFor(c.k, 2.999f));
    g->drawSource = d.source();
    sectionOf(g, 1);
    g->basePosX = c.halfFace;
    g->generateSideJibs(1, 180);
    EXPECT_EQ(g->allSideN.at(0), c.n);
    ASSERT_EQ(g->allInfoUwa.size(), c.place ? 1u : 0u);
    if (c.place) { EXPECT_EQ(g->allInfoUwa[0].baseN, c.n); }
    g->drawSource = nullptr;
  }
}

// Over many seeds no object of one section (or a fixed object) overlaps an object of
// another by their ground-plane boxes, and the plus keeps its order of arms.
TEST_F(ParkTest, SectionsAndFixedObjectsNeverOverlap) {
  int overlaps = 0;
  float worst = 0;
  for (int seed = 1; seed <= 100; ++seed) {
    restart();
    eng::Random::seed(static_cast<uint64_t>(seed));
    ed->generator->Generate(false);
    // Group by section: a block (template 2) starts each; fixed objects are groups alone.
    std::vector<GameObject*> objs = eng::GameObject::findGameObjectsWithTag("Jib");
    std::sort(objs.begin(), objs.end(), [](GameObject* a, GameObject* b) {
      return JibList::DeployIdOf(a->name) < JibList::DeployIdOf(b->name);
    });
    std::vector<int> group;
    int sec = -1, fixedGroup = 100;
    for (GameObject* g : objs) {
      int idp = JibList::PrefabIdOf(g->name);
      if (idp == 2) ++sec;
      group.push_back(idp >= 500 || idp == 40 ? fixedGroup++ : sec);
    }
    ASSERT_EQ(sec, 4) << "seed " << seed;
    std::vector<ParkGenerator::Box> boxes;
    for (GameObject* g : objs) boxes.push_back(ParkGenerator::BoxOf(&g->transform()));
    for (size_t a = 0; a < objs.size(); ++a)
      for (size_t b = a + 1; b < objs.size(); ++b) {
        if (group[a] == group[b] || !boxes[a].overlaps(boxes[b], -1e-3f)) continue;
        ++overlaps;
        float w = std::min(boxes[a].maxX, boxes[b].maxX) - std::max(boxes[a].minX, boxes[b].minX);
        float d = std::min(boxes[a].maxZ, boxes[b].maxZ) - std::max(boxes[a].minZ, boxes[b].minZ);
        worst = std::max(worst, w * d);
      }
  }
  EXPECT_EQ(overlaps, 0) << "largest overlap area " << worst;
}
