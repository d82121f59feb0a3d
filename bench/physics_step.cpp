// One physics step of a park-sized scene: a ground mesh, a few hundred static colliders
// (boxes, hull and mesh ramps), about a hundred trigger volumes and eight skaters, each a
// dynamic body with a sphere and five small child triggers, riding around.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "engine/physics.h"
#include "engine/world.h"

using namespace eng;

namespace {

// Gives trigger reports a receiver, so the measured step includes the virtual call into a
// behaviour for each event.
class Counter : public Behaviour {
 public:
  int n = 0;
  void onTriggerEnter(Collider&) override { ++n; }
  void onTriggerStay(Collider&) override { ++n; }
  void onTriggerExit(Collider&) override { ++n; }
};

// Leaves the type at ColliderDef's default, so this relies on that default being a box.
ColliderDef box(const Vec3& size, bool trigger = false) {
  ColliderDef d;
  d.size = size;
  d.isTrigger = trigger;
  return d;
}
ColliderDef sphere(float r, bool trigger, const Vec3& c = Vec3(0)) {
  ColliderDef d;
  d.type = ShapeType::Sphere;
  d.radius = r;
  d.center = c;
  d.isTrigger = trigger;
  return d;
}

// A curved quarter pipe of `seg` strips, as a triangle mesh.
ColliderDef quarterPipe(float radius, float width, int seg) {
  ColliderDef d;
  d.type = ShapeType::Mesh;
  for (int i = 0; i <= seg; ++i) {
    // The angle runs from 0 to a quarter turn, so the profile starts flat at the origin and ends
    // vertical at (radius, radius). With 8 strips each one turns 11.25 degrees.
    float a = float(i) / seg * 1.5707963f;
    float x = radius * std::sin(a), y = radius - radius * std::cos(a);
    d.points.push_back({x, y, -width / 2});
    d.points.push_back({x, y, width / 2});
  }
  for (int i = 0; i < seg; ++i) {
    // Points were added in pairs, one per side, so strip i uses points 2i to 2i + 3. Strip 7 of 8
    // needs 14 to 17, which is why the point loop runs to i == seg inclusive.
    unsigned a = 2 * i, b = a + 1, c = a + 2, e = a + 3;
    d.indices.insert(d.indices.end(), {a, b, e, a, e, c});
  }
  return d;
}

struct Park {
  std::unique_ptr<World> world;
  std::vector<RigidBody*> skaters;
  float t = 0;

  Park() : world(std::make_unique<World>()) {
    world->physics();
    // A fixed seed gives every Park in the run the same layout, so the benchmarks below are
    // comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-45, 45), unit(0, 1);

    // Ground: a 100 m grid of 20 x 20 cells.
    ColliderDef ground;
    ground.type = ShapeType::Mesh;
    const int n = 20;
    for (int z = 0; z <= n; ++z)
      for (int x = 0; x <= n; ++x) ground.points.push_back({-50 + 100.0f * x / n, 0, -50 + 100.0f * z / n});
    for (int z = 0; z < n; ++z)
      for (int x = 0; x < n; ++x) {
        // Rows hold n + 1 = 21 points, so cell x = 3, z = 2 has corners 45, 46, 66 and 67.
        unsigned a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
        ground.indices.insert(ground.indices.end(), {a, c, d, a, d, b});
      }
    GameObject::create("ground")->addComponent<Collider>(ground);

    for (int i = 0; i < 300; ++i) {
      GameObject* g = GameObject::create("jib" + std::to_string(i));
      g->transform().setPosition(Vec3(pos(rng), 0, pos(rng)));
      g->transform().setRotation(angleAxis(unit(rng) * 360, kUp));
      // Of 300 pieces, kinds 0 to 3 give 200 boxes, kind 4 gives 50 hulls and kind 5 gives 50
      // quarter pipes.
      int kind = i % 6;
      if (kind < 4) {
        // Boxes, rails and ledges; each third one with a grind volume along its top.
        Vec3 size(0.3f + unit(rng) * 3, 0.2f + unit(rng), 0.3f + unit(rng) * 4);
        g->transform().translate(Vec3(0, size.y / 2, 0), Space::World);
        g->addComponent<Collider>(box(size));
        // Among the box kinds this holds for kinds 0 and 3, so 100 of the 200 boxes get a trigger
        // volume.
        if (i % 3 == 0) {
          GameObject* t = GameObject::create("grind", &g->transform());
          t->transform().setLocalPosition(Vec3(0, size.y / 2, 0));
          t->addComponent<Collider>(box(Vec3(size.x + 0.2f, 0.3f, size.z + 0.2f), true));
        }
      } else if (kind == 4) {
        ColliderDef hull;
        hull.type = ShapeType::ConvexHull;
        float len = 2 + unit(rng) * 3, h = 0.5f + unit(rng);
        // A wedge 2 m wide: it rises from ground level at x = 0 to height h at x = len.
        hull.points = {{0, 0, -1}, {0, 0, 1}, {len, 0, -1}, {len, 0, 1}, {len, h, -1}, {len, h, 1}};
        g->addComponent<Collider>(hull);
      } else {
        g->addComponent<Collider>(quarterPipe(2 + unit(rng) * 2, 3, 8));
      }
    }

    for (int i = 0; i < 8; ++i) {
      GameObject* s = GameObject::create("skater" + std::to_string(i));
      s->transform().setPosition(Vec3(-30 + 8.0f * i, 0.05f, 0));
      // The centre is one radius up, so the sphere's lowest point is the object's origin, which
      // starts 5 cm above the ground.
      s->addComponent<Collider>(sphere(0.3f, false, Vec3(0, 0.3f, 0)));
      RigidBodyDef bd;
      bd.mass = 60;
      bd.freezeRotation = true;
      skaters.push_back(s->addComponent<RigidBody>(bd));
      s->addComponent<Counter>();
      const Vec3 at[5] = {{0, 0.9f, 0}, {0, 0.05f, 0}, {0, 0.8f, 0.4f}, {0, 0.1f, 0.45f}, {0, 0.1f, -0.45f}};
      for (int k = 0; k < 5; ++k) {
        GameObject* p = GameObject::create("probe", &s->transform());
        p->layer = Layer::IgnoreRaycast;
        p->transform().setLocalPosition(at[k]);
        p->addComponent<Collider>(sphere(k == 2 ? 0.25f : 0.1f, true));
        p->addComponent<Counter>();
      }
    }
    // Two simulated seconds let the skaters drop and settle before timing starts.
    for (int i = 0; i < 100; ++i) world->physics().step(0.02f);
  }

  // Skaters ride circles as their controllers would, turning their bodies by code.
  void drive() {
    // Advances by the same 0.02 s as the step that follows, so call drive() once per step. At 0.5
    // rad/s and 8 m/s the circle has a 16 m radius and takes about 628 steps.
    t += 0.02f;
    for (size_t i = 0; i < skaters.size(); ++i) {
      float a = t * 0.5f + float(i);
      Vec3 v = skaters[i]->velocity();
      // Keeps the vertical speed, so gravity and ramps still act; only the horizontal part is
      // overwritten.
      skaters[i]->setVelocity(Vec3(8 * std::cos(a), v.y, 8 * std::sin(a)));
      // Rotation is frozen for the solver, so it is set here, which also swings the off-centre
      // probes round the body.
      skaters[i]->transform().setRotation(angleAxis(rad2deg(-a), kUp));
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Park park;
  Physics& ph = park.world->physics();
  for (auto _ : state) {
    park.drive();
    ph.step(0.02f);
    // Follows the step so that the callbacks to the Counters are part of the measured time.
    ph.reportTriggers();
  }
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// The same step plus the probes a skater controller makes every step (4 rays, 1 sweep each).
void BM_PhysicsStepWithProbes(benchmark::State& state) {
  Park park;
  Physics& ph = park.world->physics();
  RaycastHit hit;
  for (auto _ : state) {
    park.drive();
    // With eight skaters this adds 32 rays and 8 sweeps per pass, cast after drive() and before
    // the step.
    for (RigidBody* rb : park.skaters) {
      Vec3 p = rb->transform().position() + Vec3(0, 0.5f, 0);
      for (int k = 0; k < 4; ++k) benchmark::DoNotOptimize(ph.raycast(p, Vec3(0.1f * k, -1, 0), hit, 3));
      benchmark::DoNotOptimize(ph.sphereCast(p, 0.2f, Vec3(0, -1, 0), hit, 3));
    }
    ph.step(0.02f);
    ph.reportTriggers();
  }
}
BENCHMARK(BM_PhysicsStepWithProbes)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  Park park;
  Physics& ph = park.world->physics();
  RaycastHit hit;
  float x = 0;
  for (auto _ : state) {
    // Moves the ray along a diagonal, going back to -40 once past 40, so successive casts meet
    // different pieces instead of repeating one query. The world is not stepped here.
    x = x > 40 ? -40 : x + 0.37f;
    benchmark::DoNotOptimize(ph.raycast(Vec3(x, 3, x * 0.5f), Vec3(0, -1, 0), hit, 10));
  }
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace
