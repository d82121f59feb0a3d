// Park object content: every catalog kind has a template of the right form; grind lines,
// warp triggers, glow; drawn sizes against the catalog; and physical fixtures (a ball
// rolls up a bank, flies off a quarter pipe, is stopped by a block).
#include <cstdio>
#include <cstdlib>

#include "ParkFixture.h"
#include "engine/physics.h"
#include "skater/GrindCol.h"
#include "skater/WarpCol.h"

using eng::GameObject;
using eng::Vec3;

namespace {

// Drawn bounds of an object tree relative to its root.
void drawnBounds(GameObject* root, Vec3& mn, Vec3& mx) {
  mn = Vec3{1e9f};
  mx = Vec3{-1e9f};
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    if (auto* r = g->getComponent<eng::MeshRenderer>(); r && r->mesh) {
      Vec3 a, b;
      r->mesh->bounds(a, b);
      for (int k = 0; k < 8; ++k) {
        Vec3 c{(k & 1) ? b.x : a.x, (k & 2) ? b.y : a.y, (k & 4) ? b.z : a.z};
        Vec3 w = root->transform().inverseTransformPoint(g->transform().transformPoint(c));
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
      }
    }
    for (auto* ch : g->transform().children()) walk(ch->gameObject());
  };
  walk(root);
}

}  // namespace

TEST_F(ParkTest, EveryCatalogKindHasATemplateOfTheRightForm) {
  DB& db = DB::instance();
  ASSERT_EQ(db.dbJib.defaultJibStockInfoes.size(), 138u);
  for (const JibStockInfo& row : db.dbJib.defaultJibStockInfoes) {
    int id = row.IdPrefab;
    SCOPED_TRACE(id);
    ASSERT_TRUE(eng::Resources::hasTemplate(jl->GetPrefab(id)));
    GameObject* g = eng::Resources::instantiate(jl->GetPrefab(id));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->tag, "Jib");
    EXPECT_FALSE(g->getComponentsInChildren<eng::Collider>(true).empty());
    if (std::getenv("PARK_DEBUG")) {
      Vec3 mn, mx;
      drawnBounds(g, mn, mx);
      std::printf("%d size %.0f  x %.2f..%.2f  y %.2f..%.2f  z %.2f..%.2f\n", id, row.Size, mn.x, mx.x, mn.y, mx.y,
                  mn.z, mx.z);
    }
    if (id >= 500) {
      int parts = 0;
      for (auto* ch : g->transform().children()) {
        GameObject* c = ch->gameObject();
        if (c->tag != "JibChild") continue;
        ++parts;
        EXPECT_TRUE(jibcontent::hasKind(JibList::PrefabIdOf(c->name))) << c->name;
        // Parts select nothing themselves.
        for (auto* gc : c->transform().children()) EXPECT_NE(gc->gameObject()->tag, "JibRail");
      }
      EXPECT_GE(parts, 2);
      // The section's own collider is the editor's touch target.
      auto* own = g->getComponent<eng::Collider>();
      ASSERT_TRUE(own);
      EXPECT_TRUE(own->isTrigger());
    }
    auto lines = [&](const char* name) {
      eng::Transform* t = g->transform().find(name);
      return t && t->gameObject()->tag == "GrindCollider" && t->gameObject()->getComponent<GrindCol>();
    };
    if (id >= 20 && id <= 24) {
      EXPECT_TRUE(lines("col"));
      EXPECT_TRUE(lines("col (1)"));
    }
    if ((id >= 25 && id <= 29) || (id >= 35 && id <= 40)) {
      EXPECT_TRUE(lines("col"));
      EXPECT_FALSE(g->transform().find("col (1)"));
      EXPECT_EQ(g->transform().find("col")->gameObject()->getComponent<GrindCol>()->type, SkaterGrind::RAIL);
    }
    if (id >= 59 && id <= 62) {
      EXPECT_EQ(g->layer, eng::Layer::Glow);
      EXPECT_GT(g->getComponent<eng::MeshRenderer>()->materials[0].emission.r +
                    g->getComponent<eng::MeshRenderer>()->materials[0].emission.b,
                0.5f);
    }
    if (id == 59) { EXPECT_TRUE(g->getComponentInChildren<WarpCol>(true)); }
    eng::GameObject::destroy(g);
  }
  step();
}

TEST_F(ParkTest, GrindLinesRunAlongTheirParts) {
  struct Case {
    int id;
    const char* line;
    Vec3 a, b;  // two points of the line in the object's space
    SkaterGrind::GrindType kind;
  };
  const Case cases[] = {
      {9, "coping", {-1.9f, 2, 1.5f}, {1.9f, 2, 1.5f}, SkaterGrind::PIPE},
      {2, "edgeN", {-5.9f, 1.5f, 6}, {5.9f, 1.5f, 6}, SkaterGrind::EDGE},
      {25, "col", {0, 1.15f, -1.9f}, {0, 1.15f, 1.9f}, SkaterGrind::RAIL},
      {20, "col (1)", {0.3f, 2.0f, -1.3f}, {0.3f, 2.0f, 2.5f}, SkaterGrind::EDGE},
      {67, "col", {0, 0.7f, -4.9f}, {0, 0.7f, 4.9f}, SkaterGrind::BOOST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    GameObject* g = eng::Resources::instantiate(jl->GetPrefab(c.id));
    g->transform().setPosition({0, 0, 0});
    eng::Transform* t = g->transform().find(c.line);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->gameObject()->getComponent<GrindCol>()->type, c.kind);
    step();
    for (Vec3 p : {c.a, c.b, (c.a + c.b) * 0.5f}) {
      bool found = false;
      for (eng::Collider* col : eng::Physics::get().overlapSphere(p, 0.05f))
        if (col->gameObject() == t->gameObject()) found = true;
      EXPECT_TRUE(found) << p.x << "," << p.y << "," << p.z;
    }
  }
}

namespace {

// The part of a section that an object belongs to (its "JibChild" ancestor), or null.
GameObject* partOf(eng::Transform* t) {
  for (; t; t = t->parent())
    if (t->gameObject()->tag == "JibChild") return t->gameObject();
  return nullptr;
}

}  // namespace

// In every section, no grind line (other than a pipe's coping) runs inside or under
// another part: a ray from above reaches each point of the line before any other part.
TEST_F(ParkTest, SectionGrindLinesAreNotCoveredByOtherParts) {
  for (int id = 500; id <= 549; ++id) {
    SCOPED_TRACE(id);
    GameObject* g = eng::Resources::instantiate(jl->GetPrefab(id));
    ASSERT_TRUE(g);
    g->transform().setPosition({0, 0, 0});
    step();
    std::vector<GrindCol*> lines = g->getComponentsInChildren<GrindCol>(true);
    EXPECT_FALSE(lines.empty());
    for (GrindCol* l : lines) {
      if (l->type == SkaterGrind::PIPE) continue;
      GameObject* own = partOf(&l->transform());
      for (int k = 0; k <= 8; ++k) {
        Vec3 p = l->transform().transformPoint(Vec3{0, 0, -0.45f + 0.9f * k / 8});
        for (auto& h : eng::Physics::get().raycastAll(p + Vec3{0, 10, 0}, {0, -1, 0}, 10)) {
          if (!h.collider || h.collider->isTrigger() || partOf(h.transform()) == own) continue;
          EXPECT_LT(h.point.y, p.y + 0.03f) << l->gameObject()->name << " of " << own->name << " under "
                                            << partOf(h.transform())->name << " at " << p.x << "," << p.y << ","
                                            << p.z;
        }
      }
    }
    GameObject::destroy(g);
    step();
  }
}

namespace {

GameObject* ball(Vec3 pos, Vec3 vel) {
  GameObject* b = GameObject::create("ball");
  b->transform().setPosition(pos);
  eng::ColliderDef d;
  d.type = eng::ShapeType::Sphere;
  d.radius = 0.3f;
  d.friction = 0.0f;
  b->addComponent<eng::Collider>(d);
  auto* rb = b->addComponent<eng::RigidBody>();
  rb->setVelocity(vel);
  return b;
}

}  // namespace

TEST_F(ParkTest, ABallRollsUpABankAndComesBack) {
  GameObject* bank = ed->AppearJib(5, false);  // rises towards +z
  bank->transform().setPosition({0, 0, 0});
  GameObject* b = ball({0, 0.31f, -6}, {0, 0, 4.5f});  // 1 m of climb in it: below the top (1.5)
  float top = 0, lastZ = 0;
  for (int k = 0; k < 300; ++k) {
    step();
    top = std::max(top, b->transform().position().y);
    lastZ = b->transform().position().z;
  }
  EXPECT_GT(top, 0.8f);     // it went up the slope
  EXPECT_LT(top, 1.5f);     // and did not fly off
  EXPECT_LT(lastZ, -2.1f);  // it rolled back down
}

TEST_F(ParkTest, ABallFliesOffAQuarterPipeAndLandsBack) {
  GameObject* qp = ed->AppearJib(9, false);
  qp->transform().setPosition({0, 0, 0});
  GameObject* b = ball({0, 0.31f, -8}, {0, 0, 11});
  float top = 0;
  bool flew = false;
  for (int k = 0; k < 240; ++k) {
    step();
    Vec3 p = b->transform().position();
    top = std::max(top, p.y);
    // above the lip and off the surface
    if (p.y > 2.6f) flew = true;
  }
  EXPECT_TRUE(flew) << top;
  // It came down again, on the deck or the ground, not inside the ramp.
  Vec3 p = b->transform().position();
  EXPECT_TRUE(p.y < 0.5f || (p.z > 1.5f && p.y > 1.9f)) << p.y << " " << p.z;
}

TEST_F(ParkTest, ABlockStopsABall) {
  GameObject* blk = ed->AppearJib(2, false);
  blk->transform().setPosition({0, 0, 0});
  GameObject* b = ball({-12, 0.31f, 0}, {8, 0, 0});
  for (int k = 0; k < 120; ++k) {
    step();
    EXPECT_LT(b->transform().position().x, -5.6f);
  }
}

// Grind volumes must cover their whole line when the object is scaled unevenly (a block
// of scale (3, 2, 1.5) has a 36 m north edge).
TEST_F(ParkTest, GrindVolumesFollowUnevenScales) {
  GameObject* blk = eng::Resources::instantiate(jl->GetPrefab(2));
  blk->transform().setPosition({0, 0, 0});
  blk->transform().setLocalScale({3, 2, 1.5f});
  GameObject* qp = eng::Resources::instantiate(jl->GetPrefab(9));
  qp->transform().setPosition({0, 0, 40});
  qp->transform().setEulerAngles({0, 90, 0});
  qp->transform().setLocalScale({3, 1.5f, 1});
  step(2);
  auto covered = [&](GameObject* root, const char* line, Vec3 p) {
    eng::Transform* t = root->transform().find(line);
    for (eng::Collider* c : eng::Physics::get().overlapSphere(p, 0.05f))
      if (&c->transform() == t) return true;
    return false;
  };
  for (float x : {-17.5f, -9.0f, 0.0f, 9.0f, 17.5f}) EXPECT_TRUE(covered(blk, "edgeN", {x, 3, 9})) << x;
  EXPECT_FALSE(covered(blk, "edgeN", {0, 3, 10.5f}));  // not thicker than it should be
  for (float e : {-5.5f, 0.0f, 5.5f}) {
    Vec3 p = qp->transform().transformPoint({0, 2, 1.5f}) + qp->transform().right() * e;
    EXPECT_TRUE(covered(qp, "coping", p)) << e;
  }
}
