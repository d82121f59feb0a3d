// The yardstick for the game's physics step: a bare Bullet world with ten sphere bodies
// (as many as the skaters of a full park) rolling on a triangle-mesh ground, stepped at
// 0.02 s with one collision pass, no triggers and no game code.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

static void BM_BareBulletTenBodies(benchmark::State& state) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));

  // A 200 m square ground of 2 m cells.
  const int n = 100;
  const float cell = 2;
  std::vector<btVector3> verts;
  std::vector<int> tris;
  for (int z = 0; z <= n; ++z)
    for (int x = 0; x <= n; ++x) verts.emplace_back((x - n / 2) * cell, 0, (z - n / 2) * cell);
  for (int z = 0; z < n; ++z)
    for (int x = 0; x < n; ++x) {
      int a = z * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      tris.insert(tris.end(), {a, c, b, b, c, d});
    }
  btTriangleIndexVertexArray mesh(int(tris.size() / 3), tris.data(), 3 * sizeof(int), int(verts.size()),
                                  reinterpret_cast<btScalar*>(verts.data()), sizeof(btVector3));
  btBvhTriangleMeshShape groundShape(&mesh, true);
  btCollisionObject ground;
  ground.setCollisionShape(&groundShape);
  world.addCollisionObject(&ground, 1, 2);

  btSphereShape ball(0.3f);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < 10; ++i) {
    btVector3 inertia;
    ball.calculateLocalInertia(70, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(70, nullptr, &ball, inertia);
    ci.m_startWorldTransform.setOrigin(btVector3(float(i % 5) * 6 - 12, 0.3f, float(i / 5) * 6 - 3));
    auto b = std::make_unique<btRigidBody>(ci);
    b->setActivationState(DISABLE_DEACTIVATION);
    b->setLinearVelocity(btVector3(3 + 0.2f * i, 0, 2 - 0.3f * i));
    world.addRigidBody(b.get(), 2, 1 | 2);
    bodies.push_back(std::move(b));
  }
  long steps = 0;
  for (auto _ : state) {
    // Keep them rolling inside the ground: turn each round every few seconds.
    if (++steps % 200 == 0)
      for (auto& b : bodies) b->setLinearVelocity(-b->getLinearVelocity());
    world.stepSimulation(0.02f, 0, 0.02f);
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  world.removeCollisionObject(&ground);
}
BENCHMARK(BM_BareBulletTenBodies)->Unit(benchmark::kMicrosecond);
