// Rigid bodies, colliders, triggers and queries on Bullet.
//
// Every Collider and RigidBody gets a record here. A static or trigger collider is its
// own Bullet collision object that follows its transform; solid colliders that belong to
// a rigid body form the body's shape (the shape itself when it is one collider at the
// body's origin, a compound otherwise). Velocities are integrated here (forces, gravity,
// drag) and handed to Bullet, which only solves contacts and moves the bodies: that keeps
// the numbers exactly the ones the game code expects.
#include "engine/physics.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <unordered_map>

#include "engine/log.h"
#include "engine/world.h"

namespace eng {

namespace {

constexpr int kColliderRec = 1;
constexpr int kBodyRec = 2;

// Broadphase groups. Only pairs with a rigid body on at least one side are ever made:
// static solids and static triggers (no body) never pair with each other, and static
// solids not with kinematic bodies either. A trigger that rides on a body (a skater's
// probe) pairs with everything.
constexpr int kGStatic = 1, kGDynamic = 2, kGKinematic = 4, kGTrigger = 8, kGBodyTrigger = 16;
constexpr int kMaskStatic = kGDynamic | kGBodyTrigger;
constexpr int kMaskDynamic = kGStatic | kGDynamic | kGKinematic | kGTrigger | kGBodyTrigger;
constexpr int kMaskKinematic = kGDynamic | kGTrigger | kGBodyTrigger;
constexpr int kMaskTrigger = kGDynamic | kGKinematic | kGBodyTrigger;
constexpr int kMaskBodyTrigger = kGStatic | kGDynamic | kGKinematic | kGTrigger | kGBodyTrigger;

bool isTriggerObject(const btCollisionObject* o) { return o->getUserIndex2() == 1; }

// Each pair is tested once a step: solid pairs in the step itself (they feed the
// solver), pairs with a trigger after it, when the bodies have moved and the triggers
// riding on them have followed.
class PassDispatcher : public btCollisionDispatcher {
 public:
  enum Pass { All, Solids, Triggers };
  explicit PassDispatcher(btCollisionConfiguration* c) : btCollisionDispatcher(c) { setNearCallback(nearPass); }
  Pass pass = All;
  // Settles a trigger pair without Bullet's narrow phase where that is sure; true when done.
  bool (*settle)(void* owner, const btCollisionObject* o0, const btCollisionObject* o1) = nullptr;
  void* owner = nullptr;

 private:
  static void nearPass(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto& self = static_cast<PassDispatcher&>(d);
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    bool trigger = isTriggerObject(o0) || isTriggerObject(o1);
    if (self.pass != All && trigger != (self.pass == Triggers)) return;
    if (trigger && self.settle && self.settle(self.owner, o0, o1)) return;
    defaultNearCallback(pair, d, info);
  }
};

// A contact at most this far apart counts as touching for triggers and overlaps.
constexpr float kTouch = 1e-4f;

btVector3 bt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat gl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A transform with a non-finite position or rotation would drop out of Bullet's tree of
// bounds; it is put at the origin instead, with a log line.
btTransform poseOf(const Transform& t) {
  Quat q = t.rotation();
  Vec3 p = t.position();
  if (!finite(p) || !std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) ||
      glm::dot(q, q) < 1e-12f) {
    static int told = 0;
    if (told < 20) {
      ++told;
      const GameObject* go = t.gameObject();
      Log::warning("physics: '" + (go ? go->name : std::string("?")) +
                   "' has a non-finite position or rotation; its collider is put at the origin");
    }
    return btTransform::getIdentity();
  }
  return btTransform(bt(glm::normalize(q)), bt(p));
}

bool nearlySame(const btTransform& a, const btTransform& b) {
  if ((a.getOrigin() - b.getOrigin()).length2() > 1e-10f) return false;
  btQuaternion qa = a.getRotation(), qb = b.getRotation();
  return std::fabs(std::fabs(qa.dot(qb)) - 1.0f) < 1e-6f;
}

bool isIdentity(const btTransform& t) { return nearlySame(t, btTransform::getIdentity()); }

// The combine rules ride in the objects' third user index: bits 0-1 friction, 2-3 bounce.
btScalar combine(int ruleA, int ruleB, btScalar a, btScalar b) {
  switch (std::max(ruleA, ruleB)) {
    case int(Combine::Minimum): return std::min(a, b);
    case int(Combine::Multiply): return a * b;
    case int(Combine::Maximum): return std::max(a, b);
    default: return (a + b) * 0.5f;
  }
}
int rules(const btCollisionObject* o) { return std::max(0, o->getUserIndex3()); }  // Bullet's default is -1
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return combine(rules(a) & 3, rules(b) & 3, a->getFriction(), b->getFriction());
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return combine((rules(a) >> 2) & 3, (rules(b) >> 2) & 3, a->getRestitution(), b->getRestitution());
}
int combineBits(const ColliderDef& d) { return int(d.frictionCombine) | (int(d.bounceCombine) << 2); }

// Components made but not yet seen by a physics world. The first step or query adopts them.
std::vector<Collider*>& pendingColliders() {
  static std::vector<Collider*> v;
  return v;
}
std::vector<RigidBody*>& pendingBodies() {
  static std::vector<RigidBody*> v;
  return v;
}
template <class T>
void dropPending(std::vector<T*>& v, T* p) {
  auto it = std::find(v.begin(), v.end(), p);
  if (it != v.end()) v.erase(it);
}

// A count of all transform changes, when object.h offers one: with it a query skips the
// walk over every collider when nothing moved since the last look.
template <class T>
concept CountsChanges = requires {
  { T::changeCount() } -> std::convertible_to<uint64_t>;
};
template <class T = Transform>
uint64_t transformChanges() {
  if constexpr (CountsChanges<T>)
    return T::changeCount();
  else
    return 0;
}
constexpr bool kCountsChanges = CountsChanges<Transform>;

}  // namespace

struct BodyRec;

struct ColliderRec {
  Physics* owner = nullptr;
  Collider* c = nullptr;
  const Transform* tf = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshData;
  std::vector<btVector3> verts;
  std::vector<int> tris;
  btTransform offset = btTransform::getIdentity();  // shape pose in the object's frame
  Vec3 builtScale{0};
  bool shapeDirty = true;
  bool attachDirty = true;
  bool active = false;  // part of the simulation, on its own or in a body
  bool dying = false;
  bool toldMesh = false;
  std::unique_ptr<btCollisionObject> obj;  // its own object (static solid or trigger)
  bool inWorld = false;
  bool awake = false;
  bool bodyTrigger = false;  // in the broadphase group of triggers riding on a body
  bool refilter = false;     // the body it belongs to changed: its pairs are made again
  BodyRec* body = nullptr;  // the body whose shape it is part of
  RigidBody* attached = nullptr;
  int child = 0;
  btTransform local = btTransform::getIdentity();  // pose relative to the body
};

struct BodyRec {
  Physics* owner = nullptr;
  RigidBody* b = nullptr;
  uint64_t serial = 0;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  btEmptyShape empty;
  std::vector<ColliderRec*> members;
  bool usesCompound = false;
  bool shapeDirty = true;
  bool configDirty = true;
  bool active = false;
  bool inWorld = false;
  bool dying = false;
};

namespace {
uint64_t serialOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderRec) return static_cast<const ColliderRec*>(o->getUserPointer())->serial;
  if (o->getUserIndex() == kBodyRec) return static_cast<const BodyRec*>(o->getUserPointer())->serial;
  return 0;
}

// The body a Bullet object belongs to, if any.
const RigidBody* partOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderRec) return static_cast<const ColliderRec*>(o->getUserPointer())->attached;
  if (o->getUserIndex() == kBodyRec) return static_cast<const BodyRec*>(o->getUserPointer())->b;
  return nullptr;
}

// Besides the groups: two parts of one body (its shape, the triggers riding on it) never
// report each other, so their pair is never made.
struct PartFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const RigidBody* a = partOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    return !a || a != partOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
  }
};

// Solves each group's contacts in the order of the records' serials: Bullet's own order
// follows the history of every pair in the world, so contacts that have nothing to do
// with a body could change the last digits of how it lands.
class OrderedSolver : public btSequentialImpulseConstraintSolver {
 public:
  btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                      btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                      btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override {
    auto key = [](const btPersistentManifold* m) {
      uint64_t a = serialOf(m->getBody0()), b = serialOf(m->getBody1());
      return std::pair(std::min(a, b), std::max(a, b));
    };
    std::stable_sort(manifolds, manifolds + numManifolds,
                     [&](const btPersistentManifold* x, const btPersistentManifold* y) { return key(x) < key(y); });
    return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                           numConstraints, info, debugDrawer, dispatcher);
  }
};
}  // namespace

struct PhysicsImpl {
  explicit PhysicsImpl(Physics* p) : self(p) {
    world.setGravity(btVector3(0, 0, 0));
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&partFilter);
    // A moving object's box in Bullet's tree reaches ahead of it by its own size in the
    // direction it moves: a skater's probes are re-sorted into the tree every few steps
    // instead of every step, for a few more candidate pairs.
    broadphase.m_prediction = 2;
    dispatcher.settle = settleTrigger;
    dispatcher.owner = this;
    gCalculateCombinedFrictionCallback = averageFriction;
    gCalculateCombinedRestitutionCallback = averageRestitution;
  }

  Physics* self;
  PartFilter partFilter;
  btDefaultCollisionConfiguration config;
  PassDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  OrderedSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  std::vector<std::unique_ptr<ColliderRec>> colliders;  // creation order
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<uint64_t, ColliderRec*> bySerial;
  uint64_t nextSerial = 1;
  bool attachAll = false;
  std::vector<ColliderRec*> awake;
  std::vector<ColliderRec*> idle;  // colliders out of the simulation, watched for coming back
  bool idleStale = true;           // some collider came or went, or changed its activity
  uint64_t seenChanges = 0;
  uint64_t seenParents = 0, seenStructure = 0, seenActivation = 0;
  bool deferAabbs = false;    // inside a step: its collision passes bring the bounds up to date
  bool holdTriggers = false;  // before the step's own pass: moved triggers wait for the sync after it
  bool dirty = true;  // something changed that the transforms do not show
  float lastDt = 0.02f;

  using Pair = std::pair<uint64_t, uint64_t>;
  enum Kind { Enter, Stay, Exit };
  struct Event {
    Kind kind;
    uint64_t a, b;
  };
  std::vector<Pair> pairs;  // touching after the last step, sorted
  std::vector<Event> events;
  uint64_t forgets = 0;  // records freed so far
  std::vector<std::pair<ColliderRec*, ColliderRec*>> settled;  // touching, found without Bullet's narrow phase

  // ---- records ----
  ColliderRec* adopt(Collider* c) {
    auto r = std::make_unique<ColliderRec>();
    r->owner = self;
    r->c = c;
    r->tf = &c->transform();
    r->serial = nextSerial++;
    c->impl = r.get();
    c->syncedVersion = 0;
    idleStale = true;
    bySerial[r->serial] = r.get();
    colliders.push_back(std::move(r));
    return colliders.back().get();
  }
  BodyRec* adopt(RigidBody* b) {
    auto r = std::make_unique<BodyRec>();
    r->owner = self;
    r->b = b;
    r->serial = nextSerial++;
    btRigidBody::btRigidBodyConstructionInfo ci(1.0f, nullptr, &r->empty);
    r->rb = std::make_unique<btRigidBody>(ci);
    r->rb->setUserPointer(r.get());
    r->rb->setUserIndex(kBodyRec);
    r->rb->setUserIndex2(0);
    r->rb->setDamping(0, 0);
    r->rb->setFlags(r->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    r->rb->setGravity(btVector3(0, 0, 0));
    r->rb->forceActivationState(DISABLE_DEACTIVATION);
    r->rb->setLinearVelocity(bt(b->vel_));
    r->rb->setAngularVelocity(bt(b->angVel_));
    b->impl = r.get();
    b->syncedVersion = 0;
    attachAll = true;
    bodies.push_back(std::move(r));
    return bodies.back().get();
  }

  // Adopts the pending components that sit on an object by now; the others wait.
  template <class T>
  void adoptReady(std::vector<T*>& pending) {
    if (pending.empty()) return;
    std::vector<T*> keep;
    for (T* p : pending) {
      if (p->gameObject())
        adopt(p);
      else
        keep.push_back(p);
    }
    pending.swap(keep);
  }

  void adoptPending() {
    if (!pendingColliders().empty() || !pendingBodies().empty()) dirty = true;
    adoptReady(pendingColliders());
    adoptReady(pendingBodies());
  }

  ColliderRec* find(uint64_t serial) const {
    auto it = bySerial.find(serial);
    return it == bySerial.end() ? nullptr : it->second;
  }

  // ---- shapes ----
  static void buildShape(ColliderRec* r) {
    const ColliderDef& d = r->c->def();
    Vec3 s = r->c->transform().lossyScale();
    if (!finite(s)) s = Vec3(1);
    r->builtScale = s;
    r->shapeDirty = false;
    r->shape.reset();
    r->meshData.reset();
    r->verts.clear();
    r->tris.clear();
    r->offset = btTransform::getIdentity();
    Vec3 center = finite(d.center) ? d.center : Vec3(0);
    Vec3 as = glm::abs(s);
    const std::string& who = r->c->gameObject()->name;
    switch (d.type) {
      case ShapeType::Box: {
        Vec3 size = finite(d.size) ? d.size : Vec3(1);
        Vec3 half = glm::max(glm::abs(size * s) * 0.5f, Vec3(1e-4f));
        auto* box = new btBoxShape(bt(half));
        box->setMargin(std::min(0.04f, 0.5f * std::min(half.x, std::min(half.y, half.z))));
        r->shape.reset(box);
        r->offset.setOrigin(bt(center * s));
        break;
      }
      case ShapeType::Sphere: {
        float rad = std::isfinite(d.radius) ? std::fabs(d.radius) : 0.5f;
        rad = std::max(1e-4f, rad * std::max(as.x, std::max(as.y, as.z)));
        r->shape.reset(new btSphereShape(rad));
        r->offset.setOrigin(bt(center * s));
        break;
      }
      case ShapeType::Capsule: {
        int axis = (d.direction >= 0 && d.direction <= 2) ? d.direction : 1;
        float other = axis == 0 ? std::max(as.y, as.z) : axis == 1 ? std::max(as.x, as.z) : std::max(as.x, as.y);
        float rad = std::isfinite(d.radius) ? std::fabs(d.radius) : 0.5f;
        float h = std::isfinite(d.height) ? std::fabs(d.height) : 2.0f;
        rad = std::max(1e-4f, rad * other);
        h *= as[axis];
        float cyl = std::max(0.0f, h - 2 * rad);
        if (axis == 0)
          r->shape.reset(new btCapsuleShapeX(rad, cyl));
        else if (axis == 2)
          r->shape.reset(new btCapsuleShapeZ(rad, cyl));
        else
          r->shape.reset(new btCapsuleShape(rad, cyl));
        r->offset.setOrigin(bt(center * s));
        break;
      }
      case ShapeType::ConvexHull: {
        auto* hull = new btConvexHullShape();
        int n = 0;
        for (const Vec3& p : d.points) {
          if (!finite(p)) continue;
          hull->addPoint(bt((p + center) * s), false);
          ++n;
        }
        if (n == 0) {
          Log::warning("physics: convex hull of '" + who + "' has no points; it collides as a point");
          hull->addPoint(bt(center * s), false);
        }
        hull->recalcLocalAabb();
        hull->setMargin(0.004f);
        r->shape.reset(hull);
        break;
      }
      case ShapeType::Mesh: {
        for (const Vec3& p : d.points) r->verts.push_back(bt((finite(p) ? p + center : center) * s));
        bool mirrored = s.x * s.y * s.z < 0;
        size_t bad = 0;
        for (size_t i = 0; i + 2 < d.indices.size(); i += 3) {
          unsigned a = d.indices[i], b = d.indices[i + 1], c = d.indices[i + 2];
          if (a >= r->verts.size() || b >= r->verts.size() || c >= r->verts.size()) {
            ++bad;
            continue;
          }
          // Mirroring turns the winding; keep the faces pointing outwards.
          r->tris.push_back(int(a));
          r->tris.push_back(int(mirrored ? c : b));
          r->tris.push_back(int(mirrored ? b : c));
        }
        if (bad || d.indices.size() % 3)
          Log::warning("physics: mesh of '" + who + "' has " + std::to_string(bad) +
                       " triangles with bad indices (dropped)");
        if (r->tris.empty()) {
          Log::warning("physics: mesh of '" + who + "' has no triangles; it collides with nothing");
          r->shape.reset(new btEmptyShape());
          break;
        }
        r->meshData = std::make_unique<btTriangleIndexVertexArray>(
            int(r->tris.size() / 3), r->tris.data(), int(3 * sizeof(int)), int(r->verts.size()),
            reinterpret_cast<btScalar*>(r->verts.data()), int(sizeof(btVector3)));
        r->shape.reset(new btBvhTriangleMeshShape(r->meshData.get(), true));
        break;
      }
    }
  }

  static bool scaleChanged(const ColliderRec* r) {
    Vec3 s = r->c->transform().lossyScale();
    return glm::any(glm::greaterThan(glm::abs(s - r->builtScale), Vec3(1e-6f)));
  }

  // ---- standalone objects ----
  void wake(ColliderRec* r) {
    r->obj->forceActivationState(ACTIVE_TAG);
    if (!r->awake) {
      r->awake = true;
      awake.push_back(r);
    }
  }
  // Objects that did not move since the last collision pass keep their contacts without
  // being tested again; bodies are always tested.
  void sleepSolids() {
    size_t keep = 0;
    for (ColliderRec* r : awake) {
      if (r->obj && isTriggerObject(r->obj.get())) {
        awake[keep++] = r;
        continue;
      }
      r->awake = false;
      if (r->obj) r->obj->forceActivationState(ISLAND_SLEEPING);
    }
    awake.resize(keep);
  }
  void sleepAll() {
    for (ColliderRec* r : awake) {
      r->awake = false;
      if (r->obj) r->obj->forceActivationState(ISLAND_SLEEPING);
    }
    awake.clear();
  }

  void place(ColliderRec* r) {
    r->obj->setWorldTransform(poseOf(r->c->transform()) * r->offset);
    if (r->inWorld) {
      if (!deferAabbs) world.updateSingleAabb(r->obj.get());
      wake(r);
    }
  }

  void detach(ColliderRec* r) {
    if (r->inWorld) {
      world.removeCollisionObject(r->obj.get());
      r->inWorld = false;
      if (r->awake) {
        awake.erase(std::remove(awake.begin(), awake.end(), r), awake.end());
        r->awake = false;
      }
    }
    if (BodyRec* b = r->body) {
      b->members.erase(std::remove(b->members.begin(), b->members.end(), r), b->members.end());
      unhookShape(b);
      r->body = nullptr;
    }
  }

  // Takes the body out of the world and off its old shapes until it is rebuilt.
  void unhookShape(BodyRec* b) {
    if (b->inWorld) {
      world.removeRigidBody(b->rb.get());
      b->inWorld = false;
    }
    b->rb->setCollisionShape(&b->empty);
    b->compound.reset();
    b->usesCompound = false;
    b->shapeDirty = true;
  }

  void attach(ColliderRec* r, BodyRec* host) {
    Collider* c = r->c;
    if (host) {
      r->body = host;
      host->members.push_back(r);
      unhookShape(host);
      return;
    }
    if (!r->obj) {
      r->obj = std::make_unique<btCollisionObject>();
      r->obj->setUserPointer(r);
      r->obj->setUserIndex(kColliderRec);
    }
    btCollisionObject* o = r->obj.get();
    o->setCollisionShape(r->shape.get());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setUserIndex2(c->isTrigger() ? 1 : 0);
    o->setFriction(c->def().friction);
    o->setRestitution(c->def().bounciness);
    o->setUserIndex3(combineBits(c->def()));
    o->setWorldTransform(poseOf(c->transform()) * r->offset);
    r->bodyTrigger = c->isTrigger() && ridesBody(r);
    if (r->bodyTrigger)
      world.addCollisionObject(o, kGBodyTrigger, kMaskBodyTrigger);
    else if (c->isTrigger())
      world.addCollisionObject(o, kGTrigger, kMaskTrigger);
    else
      world.addCollisionObject(o, kGStatic, kMaskStatic);
    r->inWorld = true;
    wake(r);
  }

  // A trigger belongs to a body when one in its parents takes part in the simulation.
  bool ridesBody(const ColliderRec* r) const {
    if (!r->attached) return false;
    auto* b = static_cast<BodyRec*>(r->attached->impl);
    return b && b->owner == self && b->active && !b->dying;
  }

  BodyRec* hostOf(ColliderRec* r) {
    Collider* c = r->c;
    r->attached = c->attachedRigidBody();
    if (c->def().type == ShapeType::Mesh && r->attached && !c->isTrigger() && !r->toldMesh) {
      r->toldMesh = true;
      Log::warning("physics: mesh collider of '" + c->gameObject()->name +
                   "' cannot move with a rigid body; it stays a static collider (use a convex hull)");
    }
    if (c->isTrigger() || c->def().type == ShapeType::Mesh || !r->attached) return nullptr;
    auto* b = static_cast<BodyRec*>(r->attached->impl);
    return (b && b->owner == self && b->active && !b->dying) ? b : nullptr;
  }

  static btTransform localIn(const BodyRec* b, const ColliderRec* r) {
    if (r->c->gameObject() == b->b->gameObject()) return r->offset;
    return poseOf(b->b->transform()).inverse() * poseOf(r->c->transform()) * r->offset;
  }

  void updateLocal(ColliderRec* r) {
    BodyRec* b = r->body;
    btTransform local = localIn(b, r);
    if (nearlySame(local, r->local)) return;
    r->local = local;
    if (b->shapeDirty) return;
    if (b->usesCompound)
      b->compound->updateChildTransform(r->child, local, true);
    else
      unhookShape(b);
  }

  // ---- bodies ----
  void refreshBody(BodyRec* b) {
    RigidBody* body = b->b;
    btRigidBody* rb = b->rb.get();
    if (b->inWorld) {
      world.removeRigidBody(rb);
      b->inWorld = false;
    }
    std::sort(b->members.begin(), b->members.end(),
              [](ColliderRec* x, ColliderRec* y) { return x->serial < y->serial; });
    btTransform bodyPose = poseOf(body->transform());
    for (ColliderRec* m : b->members) m->local = localIn(b, m);
    b->compound.reset();
    b->usesCompound = false;
    btCollisionShape* shape = &b->empty;
    if (b->members.size() == 1 && isIdentity(b->members[0]->local)) {
      shape = b->members[0]->shape.get();
      b->members[0]->child = 0;
    } else if (!b->members.empty()) {
      b->compound = std::make_unique<btCompoundShape>(true, int(b->members.size()));
      for (size_t i = 0; i < b->members.size(); ++i) {
        b->compound->addChildShape(b->members[i]->local, b->members[i]->shape.get());
        b->members[i]->child = int(i);
      }
      b->usesCompound = true;
      shape = b->compound.get();
    }
    rb->setCollisionShape(shape);
    if (!b->members.empty()) {
      rb->setFriction(b->members[0]->c->def().friction);
      rb->setRestitution(b->members[0]->c->def().bounciness);
      rb->setUserIndex3(combineBits(b->members[0]->c->def()));
    }
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (body->isKinematic()) {
      rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb->setMassProps(0, btVector3(0, 0, 0));
      rb->setLinearVelocity(btVector3(0, 0, 0));
      rb->setAngularVelocity(btVector3(0, 0, 0));
    } else {
      rb->setCollisionFlags(flags);
      float m = body->mass() > 1e-6f && std::isfinite(body->mass()) ? body->mass() : 1e-6f;
      btVector3 inertia(m * 0.1f, m * 0.1f, m * 0.1f);
      if (!b->members.empty()) shape->calculateLocalInertia(m, inertia);
      rb->setMassProps(m, inertia);
    }
    rb->setAngularFactor(body->freezeRotation() ? 0.0f : 1.0f);
    if (body->freezeRotation()) rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->updateInertiaTensor();
    rb->setGravity(btVector3(0, 0, 0));
    // Keep fast small bodies from passing through thin walls.
    if (!b->members.empty() && !body->isKinematic()) {
      btVector3 mn, mx;
      shape->getAabb(btTransform::getIdentity(), mn, mx);
      btVector3 ext = (mx - mn) * 0.5f;
      float r = std::max(0.01f, std::min(ext.x(), std::min(ext.y(), ext.z())));
      rb->setCcdMotionThreshold(r);
      rb->setCcdSweptSphereRadius(r * 0.8f);
    } else {
      rb->setCcdMotionThreshold(0);
    }
    btTransform pose = bodyPose;
    rb->setWorldTransform(pose);
    rb->setInterpolationWorldTransform(pose);
    body->syncedVersion = body->transform().version();
    if (body->isKinematic())
      world.addRigidBody(rb, kGKinematic, kMaskKinematic);
    else
      world.addRigidBody(rb, kGDynamic, kMaskDynamic);
    rb->forceActivationState(DISABLE_DEACTIVATION);
    b->inWorld = true;
    b->shapeDirty = false;
    b->configDirty = false;
  }

  // light: for queries. Active colliders are only checked for moves (a hit on one that
  // went inactive meanwhile is dropped when the hit is read); the next step does the rest.
  void sync(bool light = false) {
    adoptPending();
    if (light && kCountsChanges && !dirty && !attachAll && transformChanges() == seenChanges) {
      bool any = false;
      for (ColliderRec* r : idle) any = any || r->c->isActiveAndEnabled();
      for (auto& b : bodies) any = any || (!b->dying && b->active != b->b->isActiveAndEnabled());
      if (!any) return;
    }
    for (auto& bp : bodies) {
      BodyRec* b = bp.get();
      bool act = !b->dying && b->b->isActiveAndEnabled();
      if (act == b->active) continue;
      b->active = act;
      attachAll = true;
      if (!act) {
        // Its colliders become static (or leave with it) in the pass below.
        if (b->inWorld) {
          world.removeRigidBody(b->rb.get());
          b->inWorld = false;
        }
      } else {
        b->shapeDirty = true;
      }
    }
    bool all = attachAll || Transform::parentChanges() != seenParents || Component::structureChanges() != seenStructure;
    attachAll = false;
    seenParents = Transform::parentChanges();
    seenStructure = Component::structureChanges();
    const bool activity = GameObject::activationChanges() != seenActivation;
    seenActivation = GameObject::activationChanges();
    for (auto& rp : colliders) {
      ColliderRec* r = rp.get();
      if (r->dying) continue;
      Collider* c = r->c;
      // Nothing about it changed since the last look, unless it went inactive (left to the
      // step when only a query looks).
      if (r->active && !all && !r->attachDirty && !r->shapeDirty && r->tf->version() == c->syncedVersion &&
          (light || !activity || c->isActiveAndEnabled()))
        continue;
      // Queries never see the IgnoreRaycast layer: its moved triggers wait for the step.
      if (light && r->active && !r->body && !all && !r->attachDirty && !r->shapeDirty &&
          c->gameObject()->layer == Layer::IgnoreRaycast && !scaleChanged(r))
        continue;
      bool act = c->isActiveAndEnabled();
      if (!act) {
        if (r->active) {
          detach(r);
          r->active = false;
          idleStale = true;
        }
        continue;
      }
      uint64_t ver = c->transform().version();
      bool moved = ver != c->syncedVersion;
      BodyRec* host = r->body;
      // The body a collider belongs to changes only with the hierarchy or the components.
      if (all || r->attachDirty || !r->active) {
        const RigidBody* was = r->attached;
        host = hostOf(r);
        // Its pairs were filtered by the body it belonged to: they are made afresh.
        if (r->attached != was) r->refilter = true;
        r->attachDirty = false;
      }
      bool rebuild = r->shapeDirty || !r->shape || (moved && scaleChanged(r));
      bool regroup = r->active && !r->body && c->isTrigger() && r->bodyTrigger != ridesBody(r);
      if (!r->active || host != r->body || rebuild || regroup || r->refilter) {
        r->refilter = false;
        detach(r);
        if (rebuild) buildShape(r);
        attach(r, host);
        r->active = true;
        idleStale = true;
      } else if (moved) {
        if (r->body) {
          updateLocal(r);
        } else if (holdTriggers && c->isTrigger()) {
          // The step's own pass does not test triggers: the sync after it places them.
          // Awake, the pass finds its bounds unchanged, which keeps it among Bullet's moving
          // objects (a trigger left out of a pass is moved to the still ones and back).
          if (r->inWorld) wake(r);
          continue;
        } else {
          place(r);
        }
      }
      c->syncedVersion = ver;
    }
    for (auto& bp : bodies) {
      BodyRec* b = bp.get();
      if (!b->active || b->dying) continue;
      if (b->shapeDirty || b->configDirty || !b->inWorld) {
        refreshBody(b);
        continue;
      }
      Transform& t = b->b->transform();
      uint64_t ver = t.version();
      if (ver == b->b->syncedVersion) continue;
      btTransform pose = poseOf(t);
      // Moved by code: a teleport, no velocity from it.
      b->rb->setWorldTransform(pose);
      b->rb->setInterpolationWorldTransform(pose);
      if (!deferAabbs) world.updateSingleAabb(b->rb.get());
      b->b->syncedVersion = ver;
    }
    if (idleStale) {
      idle.clear();
      for (auto& rp : colliders)
        if (!rp->active && !rp->dying) idle.push_back(rp.get());
    }
    idleStale = false;
    seenChanges = transformChanges();
    dirty = false;
  }

  void applyForces(float dt) {
    Vec3 g = self->gravity();
    for (auto& bp : bodies) {
      BodyRec* b = bp.get();
      RigidBody* body = b->b;
      if (b->inWorld && !body->isKinematic()) {
        btRigidBody* rb = b->rb.get();
        float m = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 1.0f;
        Vec3 v = gl(rb->getLinearVelocity()) + body->impulse_;
        v += (body->force_ / m + (body->useGravity() ? g : Vec3(0))) * dt;
        v *= 1.0f / (1.0f + std::max(0.0f, body->drag()) * dt);
        rb->setLinearVelocity(bt(v));
        if (body->freezeRotation()) {
          rb->setAngularVelocity(btVector3(0, 0, 0));
        } else {
          const btMatrix3x3& inv = rb->getInvInertiaTensorWorld();
          btVector3 w = rb->getAngularVelocity() + bt(body->angDv_) + inv * bt(body->angImpulse_) +
                        inv * bt(body->torque_) * dt;
          w *= 1.0f / (1.0f + std::max(0.0f, body->angularDrag()) * dt);
          rb->setAngularVelocity(w);
        }
      }
      body->force_ = body->torque_ = body->impulse_ = body->angImpulse_ = body->angDv_ = Vec3(0);
    }
  }

  void writeBack() {
    for (auto& bp : bodies) {
      BodyRec* b = bp.get();
      RigidBody* body = b->b;
      if (!b->inWorld || body->isKinematic()) continue;
      const btTransform& tr = b->rb->getWorldTransform();
      Transform& t = body->transform();
      if (body->freezeRotation())
        t.setPosition(gl(tr.getOrigin()));
      else
        t.setPositionAndRotation(gl(tr.getOrigin()), glm::normalize(gl(tr.getRotation())));
      body->syncedVersion = t.version();
    }
  }

  // ---- triggers ----
  ColliderRec* recOf(const btCollisionObject* o, int index) const {
    if (o->getUserIndex() == kColliderRec) return static_cast<ColliderRec*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyRec) return nullptr;
    auto* b = static_cast<BodyRec*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    if (!b->usesCompound) return b->members[0];
    return index >= 0 && index < int(b->members.size()) ? b->members[index] : nullptr;
  }

  static bool samePart(const ColliderRec* a, const ColliderRec* b) {
    if (a->c->gameObject() == b->c->gameObject()) return true;
    return a->attached && a->attached == b->attached;
  }

  // Bullet keeps old contact points of a pair and only moves them along, which for a
  // shape sliding through a trigger leaves points that still look inside. Triggers read
  // fresh points only: their contacts are dropped before every pass that tests them again.
  // Calls f(manifold, body0, body1) for each contact manifold one of whose objects is a trigger.
  template <class F>
  void forTriggerManifolds(F&& f) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* o0 = m->getBody0();
      const btCollisionObject* o1 = m->getBody1();
      if (o0->getUserIndex2() != 1 && o1->getUserIndex2() != 1) continue;
      f(m, o0, o1);
    }
  }

  // A sphere against a box needs no search: the distance of the sphere's centre from the
  // box's core (Bullet rounds a box's edges by its margin) tells whether they touch. Only
  // answers that no rounding could turn are given here; close calls, a centre near the
  // core's faces and every other pair of shapes go to Bullet. A pair neither side of which
  // moved keeps its last answer, as Bullet keeps its contacts.
  static bool settleTrigger(void* owner, const btCollisionObject* o0, const btCollisionObject* o1) {
    auto* self = static_cast<PhysicsImpl*>(owner);
    if (o0->getUserIndex() != kColliderRec || o1->getUserIndex() != kColliderRec) return false;
    const btCollisionObject* ball = o0;
    const btCollisionObject* block = o1;
    if (ball->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE) std::swap(ball, block);
    if (ball->getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE ||
        block->getCollisionShape()->getShapeType() != BOX_SHAPE_PROXYTYPE)
      return false;
    auto* a = static_cast<ColliderRec*>(o0->getUserPointer());
    auto* b = static_cast<ColliderRec*>(o1->getUserPointer());
    if (!o0->isActive() && !o1->isActive()) {
      Pair key(std::min(a->serial, b->serial), std::max(a->serial, b->serial));
      if (std::binary_search(self->pairs.begin(), self->pairs.end(), key)) self->settled.emplace_back(a, b);
      return true;
    }
    constexpr float kSure = 1e-3f;      // far beyond the error of Bullet's distances
    constexpr float kSureCore = 1e-2f;  // nearer the core Bullet may switch to its depth solver
    auto* box = static_cast<const btBoxShape*>(block->getCollisionShape());
    auto* sphere = static_cast<const btSphereShape*>(ball->getCollisionShape());
    btVector3 c = block->getWorldTransform().invXform(ball->getWorldTransform().getOrigin());
    const btVector3& core = box->getHalfExtentsWithoutMargin();
    btVector3 out(std::max(std::fabs(c.x()) - core.x(), 0.0f), std::max(std::fabs(c.y()) - core.y(), 0.0f),
                  std::max(std::fabs(c.z()) - core.z(), 0.0f));
    float coreDist = out.length();
    if (coreDist == 0) {
      // The centre is inside the core: well inside, the sphere touches.
      float depth = std::min(core.x() - std::fabs(c.x()), std::min(core.y() - std::fabs(c.y()), core.z() - std::fabs(c.z())));
      if (depth < kSureCore) return false;
      self->settled.emplace_back(a, b);
      return true;
    }
    if (coreDist < kSureCore) return false;
    float d = coreDist - sphere->getRadius() - box->getMargin();
    if (d > kTouch + kSure) return true;
    if (d < kTouch - kSure) {
      self->settled.emplace_back(a, b);
      return true;
    }
    return false;
  }

  void clearTriggerContacts() {
    forTriggerManifolds([](btPersistentManifold* m, const btCollisionObject* o0, const btCollisionObject* o1) {
      if (o0->isActive() || o1->isActive()) m->clearManifold();
    });
  }

  void collectPairs() {
    std::vector<Pair> cur;
    auto touch = [&](const ColliderRec* a, const ColliderRec* b) {
      if (!a || !b || a == b || !a->active || !b->active) return;
      if (!a->c->isTrigger() && !b->c->isTrigger()) return;
      if (samePart(a, b)) return;
      cur.emplace_back(std::min(a->serial, b->serial), std::max(a->serial, b->serial));
    };
    forTriggerManifolds([&](btPersistentManifold* m, const btCollisionObject* o0, const btCollisionObject* o1) {
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kTouch) continue;
        touch(recOf(o0, pt.m_index0), recOf(o1, pt.m_index1));
      }
    });
    for (auto [a, b] : settled) touch(a, b);
    settled.clear();
    std::sort(cur.begin(), cur.end());
    cur.erase(std::unique(cur.begin(), cur.end()), cur.end());
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < cur.size()) {
      if (j == cur.size() || (i < pairs.size() && pairs[i] < cur[j])) {
        events.push_back({Exit, pairs[i].first, pairs[i].second});
        ++i;
      } else if (i == pairs.size() || cur[j] < pairs[i]) {
        events.push_back({Enter, cur[j].first, cur[j].second});
        ++j;
      } else {
        events.push_back({Stay, cur[j].first, cur[j].second});
        ++i;
        ++j;
      }
    }
    pairs.swap(cur);
  }

  static bool stillHas(GameObject* go, Behaviour* b) {
    for (auto& c : go->components())
      if (c.get() == b) return true;
    return false;
  }

  void callHooks(GameObject* go, Kind kind, uint64_t recv, uint64_t other) {
    if (!go || go->isDestroyed() || !go->activeInHierarchy()) return;
    // The behaviours as they are now; a handler may add or remove some, or free colliders.
    // Most objects have a few: they are kept on the stack (handlers may report again).
    constexpr size_t kInline = 16;
    Behaviour* inline_[kInline];
    std::vector<Behaviour*> more;
    size_t n = 0;
    for (auto& c : go->components())
      if (Behaviour* b = c->asBehaviour()) {
        if (n < kInline)
          inline_[n] = b;
        else
          more.push_back(b);
        ++n;
      }
    const uint64_t structure = Component::structureChanges();
    uint64_t checked = forgets - 1;  // the generation of records last looked up
    ColliderRec* o = nullptr;
    for (size_t i = 0; i < n; ++i) {
      Behaviour* b = i < kInline ? inline_[i] : more[i - kInline];
      // Records go only when a collider is freed: look again only after that.
      if (checked != forgets) {
        o = find(other);
        if (!o || !find(recv)) return;
        checked = forgets;
      }
      if (go->isDestroyed() || (Component::structureChanges() != structure && !stillHas(go, b)) ||
          !b->isActiveAndEnabled())
        continue;
      Collider& oc = *o->c;
      if (kind == Enter)
        b->onTriggerEnter(oc);
      else if (kind == Stay)
        b->onTriggerStay(oc);
      else
        b->onTriggerExit(oc);
    }
  }

  // Tells the objects of `recv` (its own and its body's) about `other`.
  void tellSide(uint64_t recv, uint64_t other, Kind kind, GameObject* skip = nullptr) {
    ColliderRec* r = find(recv);
    if (!r) return;
    GameObject* go = r->c->gameObject();
    if (!go || go->isDestroyed()) return;
    RigidBody* body = r->attached;
    GameObject* bodyGo = body ? body->gameObject() : nullptr;
    if (go != skip) callHooks(go, kind, recv, other);
    if (bodyGo && bodyGo != go && bodyGo != skip) {
      ColliderRec* again = find(recv);
      if (again) callHooks(bodyGo, kind, recv, other);
    }
  }

  void deliver(const Event& e) {
    tellSide(e.a, e.b, e.kind);
    tellSide(e.b, e.a, e.kind);
  }

  // A collider going away for good: its partners hear the exit now, while it still exists.
  void forget(ColliderRec* r) {
    r->dying = true;
    std::vector<uint64_t> others;
    for (auto it = pairs.begin(); it != pairs.end();) {
      if (it->first == r->serial || it->second == r->serial) {
        others.push_back(it->first == r->serial ? it->second : it->first);
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = events.begin(); it != events.end();) {
      if (it->a == r->serial || it->b == r->serial) {
        if (it->kind == Exit) others.push_back(it->a == r->serial ? it->b : it->a);
        it = events.erase(it);
      } else {
        ++it;
      }
    }
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    detach(r);
    r->active = false;
    idleStale = true;
    GameObject* mine = r->c->gameObject();
    for (uint64_t o : others) tellSide(o, r->serial, Exit, mine);
    bySerial.erase(r->serial);
    ++forgets;
    idle.erase(std::remove(idle.begin(), idle.end(), r), idle.end());
    r->c->impl = nullptr;
    auto it = std::find_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == r; });
    if (it != colliders.end()) colliders.erase(it);
  }

  void forget(BodyRec* b) {
    b->dying = true;
    if (b->inWorld) world.removeRigidBody(b->rb.get());
    b->inWorld = false;
    for (ColliderRec* m : b->members) {
      m->body = nullptr;
      m->active = false;
      idleStale = true;
      m->attachDirty = true;
    }
    b->members.clear();
    for (auto& c : colliders)
      if (c->attached == b->b) {
        c->attached = nullptr;
        c->refilter = true;
      }
    attachAll = true;
    b->b->impl = nullptr;
    auto it = std::find_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; });
    if (it != bodies.end()) bodies.erase(it);
  }

  // ---- queries ----
  struct RawHit {
    ColliderRec* rec;
    float fraction;
    btVector3 normal;
    btVector3 point;
  };

  static bool queryable(const btBroadphaseProxy* p) {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    return o->getUserIndex() == kColliderRec || o->getUserIndex() == kBodyRec;
  }

  static bool passes(const ColliderRec* r, uint32_t mask) {
    if (!r || r->dying || !r->active) return false;
    const Collider* c = r->c;
    if (!c->isActiveAndEnabled()) return false;
    int layer = c->gameObject()->layer;
    if (layer == Layer::IgnoreRaycast || layer < 0 || layer > 31) return false;
    return (mask >> layer) & 1u;
  }

  btTransform worldPose(const ColliderRec* r) const {
    if (r->body) return r->body->rb->getWorldTransform() * r->local;
    if (r->obj && r->inWorld) return r->obj->getWorldTransform();
    return poseOf(r->c->transform()) * r->offset;
  }

  static bool convex(const ColliderRec* r) { return r->shape && r->shape->isConvex(); }

  // Distance from p to the collider's surface; negative inside. Convex shapes only.
  float signedDistance(const ColliderRec* r, const btVector3& p, const btTransform& pose, btVector3* closest) const {
    btGjkEpaSolver2::sResults res;
    float d = btGjkEpaSolver2::SignedDistance(p, 0, static_cast<const btConvexShape*>(r->shape.get()), pose, res);
    if (closest) *closest = res.witnesses[0];
    return d;
  }

  // True when p lies more than `gap` (and a centimetre) outside the collider's bounds: the
  // exact distance test could only find it outside too, and is spared.
  static bool clearlyOutside(const ColliderRec* r, const btVector3& p, const btTransform& pose, float gap) {
    btVector3 mn, mx;
    r->shape->getAabb(pose, mn, mx);
    float g = gap + 0.01f;
    for (int i = 0; i < 3; ++i)
      if (p[i] < mn[i] - g || p[i] > mx[i] + g) return true;
    return false;
  }

  // True when p lies certainly closer than `gap` to a sphere or a box (a centimetre to
  // spare), or inside it; other shapes ask the exact test.
  static bool clearlyInside(const ColliderRec* r, const btVector3& p, const btTransform& pose, float gap) {
    switch (r->shape->getShapeType()) {
      case SPHERE_SHAPE_PROXYTYPE:
        return (p - pose.getOrigin()).length() < static_cast<const btSphereShape*>(r->shape.get())->getRadius() + gap - 0.01f;
      case BOX_SHAPE_PROXYTYPE: {
        btVector3 local = pose.invXform(p);
        btVector3 half = static_cast<const btBoxShape*>(r->shape.get())->getHalfExtentsWithMargin();
        for (int i = 0; i < 3; ++i)
          if (!(std::fabs(local[i]) < half[i] - 0.01f)) return false;
        return true;
      }
      default:
        return false;
    }
  }

  float rayLength(const btVector3& from, float maxDistance) {
    btVector3 mn, mx;
    broadphase.getBroadphaseAabb(mn, mx);
    float far = 0;
    for (int i = 0; i < 8; ++i) {
      btVector3 corner((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
      far = std::max(far, (corner - from).length());
    }
    return std::min(maxDistance, far + 1.0f);
  }

  // The objects a ray or sweep from `from` to `to` can meet (Bullet's own broadphase walk,
  // with the box [boxMin, boxMax] around the path), nearest bounds first, each with the
  // fraction of the path where it reaches them (widened by `slack` metres).
  struct Candidate {
    float entry;
    btCollisionObject* obj;
  };
  // The list is rebuilt by every query into one buffer, so a query does not allocate.
  std::vector<Candidate> candidateBuf;
  const std::vector<Candidate>& candidates(const btVector3& from, const btVector3& to, const btVector3& boxMin,
                                           const btVector3& boxMax, float slack) {
    struct Walk : btBroadphaseRayCallback {
      btVector3 from, path, boxMin, boxMax;
      float slack;
      std::vector<Candidate>* found;
      bool process(const btBroadphaseProxy* p) override {
        if (!queryable(p)) return true;
        btVector3 mn = p->m_aabbMin + boxMin - btVector3(slack, slack, slack);
        btVector3 mx = p->m_aabbMax + boxMax + btVector3(slack, slack, slack);
        float t0 = 0, t1 = 1;
        for (int i = 0; i < 3; ++i) {
          float o = from[i], d = path[i];
          if (std::fabs(d) < 1e-12f) {
            if (o < mn[i] || o > mx[i]) return true;
            continue;
          }
          float a = (mn[i] - o) / d, b = (mx[i] - o) / d;
          if (a > b) std::swap(a, b);
          t0 = std::max(t0, a);
          t1 = std::min(t1, b);
          if (t0 > t1) return true;
        }
        found->push_back({t0, static_cast<btCollisionObject*>(p->m_clientObject)});
        return true;
      }
    } walk;
    walk.from = from;
    walk.path = to - from;
    walk.boxMin = boxMin;
    walk.boxMax = boxMax;
    walk.slack = slack;
    candidateBuf.clear();
    walk.found = &candidateBuf;
    // As Bullet's own ray and sweep callbacks set them up.
    btVector3 dir = walk.path.fuzzyZero() ? btVector3(0, 0, 0) : walk.path.normalized();
    for (int i = 0; i < 3; ++i) {
      walk.m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
      walk.m_signs[i] = walk.m_rayDirectionInverse[i] < 0;
    }
    walk.m_lambda_max = dir.dot(walk.path);
    broadphase.rayTest(from, to, walk, boxMin, boxMax);
    // Stable: equal entries keep the walk's order. Short lists (the usual case) are sorted
    // in place; std::stable_sort would allocate a buffer.
    auto earlier = [](const Candidate& a, const Candidate& b) { return a.entry < b.entry; };
    if (candidateBuf.size() > 32) {
      std::stable_sort(candidateBuf.begin(), candidateBuf.end(), earlier);
    } else {
      for (size_t i = 1; i < candidateBuf.size(); ++i)
        for (size_t j = i; j > 0 && earlier(candidateBuf[j], candidateBuf[j - 1]); --j)
          std::swap(candidateBuf[j], candidateBuf[j - 1]);
    }
    return candidateBuf;
  }

  // False when no hit on the object could count: every collider it stands for is skipped
  // by the layer mask (or inactive).
  bool mayCount(const btCollisionObject* o, uint32_t mask) const {
    if (o->getUserIndex() == kColliderRec) return passes(static_cast<const ColliderRec*>(o->getUserPointer()), mask);
    if (o->getUserIndex() != kBodyRec) return false;
    for (const ColliderRec* m : static_cast<const BodyRec*>(o->getUserPointer())->members)
      if (passes(m, mask)) return true;
    return false;
  }

  // False for a body none of whose colliders could give an accepted hit (each is masked
  // out, or a convex one the query starts inside): the skater's own body under its ground
  // ray. `accepts` is the query's own test, so skipping the body changes no result.
  template <class Accept>
  static bool bodyMayCount(const btCollisionObject* o, Accept&& accepts) {
    if (o->getUserIndex() != kBodyRec) return true;
    for (const ColliderRec* m : static_cast<const BodyRec*>(o->getUserPointer())->members)
      if (accepts(m)) return true;
    return false;
  }

  // Every hit along the ray, nearest first; with firstOnly just the nearest, and Bullet
  // is told to stop looking beyond it.
  // Scratch lists the queries reuse, so a ray or sweep does not allocate.
  std::vector<RawHit> rawHitBuf, bestHitBuf;
  std::vector<const ColliderRec*> insideBuf;
  std::vector<RaycastHit> firstHitBuf;

  std::vector<RaycastHit> ray(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask) {
    std::vector<RaycastHit> out;
    ray(origin, dir, maxDistance, mask, false, out);
    return out;
  }

  // The nearest hit only.
  bool rayFirst(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, RaycastHit& hit) {
    ray(origin, dir, maxDistance, mask, true, firstHitBuf);
    if (firstHitBuf.empty()) return false;
    hit = firstHitBuf.front();
    return true;
  }

  void ray(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t mask, bool firstOnly,
           std::vector<RaycastHit>& out) {
    out.clear();
    sync(true);
    float len = magnitude(dir);
    if (!finite(origin) || !std::isfinite(len) || len < 1e-12f || !(maxDistance > 0) || colliders.empty()) return;
    Vec3 d = dir / len;
    btVector3 from = bt(origin);
    float length = rayLength(from, maxDistance);
    btVector3 to = from + bt(d) * length;

    struct Cb : btCollisionWorld::RayResultCallback {
      const PhysicsImpl* self;
      uint32_t mask;
      btVector3 from;
      bool firstOnly;
      std::vector<RawHit>& hits;
      std::vector<const ColliderRec*>& inside;  // convex shapes the ray starts in
      Cb(std::vector<RawHit>& h, std::vector<const ColliderRec*>& in) : hits(h), inside(in) {}
      bool needsCollision(btBroadphaseProxy* p) const override { return queryable(p); }
      bool accept(const ColliderRec* rec) {
        if (!passes(rec, mask)) return false;
        if (!convex(rec)) return true;
        if (std::find(inside.begin(), inside.end(), rec) != inside.end()) return false;
        btTransform pose = self->worldPose(rec);
        if (clearlyOutside(rec, from, pose, 0)) return true;
        if (clearlyInside(rec, from, pose, 0)) {
          inside.push_back(rec);
          return false;
        }
        if (self->signedDistance(rec, from, pose, nullptr) < -1e-5f) {
          inside.push_back(rec);
          return false;
        }
        return true;
      }
      btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = self->recOf(r.m_collisionObject, index);
        if (!rec || !accept(rec)) return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RawHit h{rec, float(r.m_hitFraction), n, btVector3()};
        if (!firstOnly) {
          hits.push_back(h);
          return m_closestHitFraction;  // keep going: every hit is wanted
        }
        if (hits.empty())
          hits.push_back(h);
        else if (h.fraction < hits[0].fraction || (h.fraction == hits[0].fraction && rec->serial < hits[0].rec->serial))
          hits[0] = h;
        // Hits as near as the best one still come (the tie goes to the older collider).
        m_closestHitFraction = std::nextafter(hits[0].fraction, 2.0f);
        return m_closestHitFraction;
      }
    };
    rawHitBuf.clear();
    insideBuf.clear();
    Cb cb(rawHitBuf, insideBuf);
    cb.self = this;
    cb.mask = mask;
    cb.from = from;
    cb.firstOnly = firstOnly;
    if (firstOnly) {
      // Nearest bounds first; stop once the bounds lie beyond the best hit.
      btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
      for (const Candidate& k : candidates(from, to, btVector3(0, 0, 0), btVector3(0, 0, 0), 0.05f)) {
        if (!cb.hits.empty() && k.entry > cb.hits[0].fraction) break;
        if (!mayCount(k.obj, mask)) continue;
        if (!bodyMayCount(k.obj, [&](const ColliderRec* m) { return cb.accept(m); })) continue;
        if (k.obj->getUserIndex() == kColliderRec) {
          auto* rec = static_cast<const ColliderRec*>(k.obj->getUserPointer());
          // A convex collider the ray starts in is refused whatever Bullet finds on it.
          if (convex(rec) && !cb.accept(rec)) continue;
        }
        btCollisionWorld::rayTestSingle(a, b, k.obj, k.obj->getCollisionShape(), k.obj->getWorldTransform(), cb);
      }
    } else {
      world.rayTest(from, to, cb);
    }

    std::vector<RawHit>& best = bestHitBuf;
    best.clear();
    for (const RawHit& h : cb.hits) {
      auto it = std::find_if(best.begin(), best.end(), [&](const RawHit& b) { return b.rec == h.rec; });
      if (it != best.end()) {
        if (h.fraction < it->fraction) *it = h;
        continue;
      }
      best.push_back(h);
    }
    std::sort(best.begin(), best.end(), [](const RawHit& a, const RawHit& b) {
      return a.fraction != b.fraction ? a.fraction < b.fraction : a.rec->serial < b.rec->serial;
    });
    for (const RawHit& h : best) {
      RaycastHit hit;
      hit.distance = h.fraction * length;
      if (hit.distance > maxDistance) continue;
      hit.point = origin + d * hit.distance;
      hit.normal = normalizedOrZero(gl(h.normal));
      hit.collider = h.rec->c;
      out.push_back(hit);
    }
  }

  // ---- distances for culling sweep triangles (all in one frame, metres) ----
  static btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    btVector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    btVector3 bp = p - b;
    float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    btVector3 cp = p - c;
    float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float den = 1 / (va + vb + vc);
    return a + ab * (vb * den) + ac * (vc * den);
  }

  static float segmentSegmentDistance(const btVector3& p1, const btVector3& q1, const btVector3& p2,
                                      const btVector3& q2) {
    btVector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return r.length();
    if (a <= 1e-12f) {
      t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
      float c = d1.dot(r);
      if (e <= 1e-12f) {
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else {
        float b = d1.dot(d2), den = a * e - b * b;
        s = den > 0 ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0.0f;
        t = (b * s + f) / e;
        if (t < 0) {
          t = 0;
          s = std::clamp(-c / a, 0.0f, 1.0f);
        } else if (t > 1) {
          t = 1;
          s = std::clamp((b - c) / a, 0.0f, 1.0f);
        }
      }
    }
    return ((p1 + d1 * s) - (p2 + d2 * t)).length();
  }

  // Distance between the segment p-q and the triangle a-b-c. The nearest pair lies at an
  // end of the segment, on an edge of the triangle, or where the segment pierces it.
  static float segmentTriangleDistance(const btVector3& p, const btVector3& q, const btVector3& a,
                                       const btVector3& b, const btVector3& c) {
    float best = (p - closestOnTriangle(p, a, b, c)).length();
    best = std::min(best, (q - closestOnTriangle(q, a, b, c)).length());
    best = std::min(best, segmentSegmentDistance(p, q, a, b));
    best = std::min(best, segmentSegmentDistance(p, q, b, c));
    best = std::min(best, segmentSegmentDistance(p, q, c, a));
    btVector3 n = (b - a).cross(c - a);
    float da = n.dot(p - a), db = n.dot(q - a);
    if ((da <= 0 && db >= 0) || (da >= 0 && db <= 0)) {
      float den = da - db;
      btVector3 x = den != 0 ? p + (q - p) * (da / den) : p;
      best = std::min(best, (x - closestOnTriangle(x, a, b, c)).length());
    }
    return best;
  }

  // A sphere swept against a triangle mesh, as Bullet's own objectQuerySingle does it, except
  // that a triangle the sphere cannot touch before the best hit so far is skipped before
  // Bullet runs its (costly) continuous collision on it. Skipped triangles are only ones
  // whose hit, if any, would come later than the best one, so the result is the same.
  template <class Cb>
  static void sweepMesh(const btSphereShape& sphere, const btTransform& from, const btTransform& to,
                        const btCollisionObject* obj, Cb& cb) {
    auto* mesh = static_cast<btBvhTriangleMeshShape*>(const_cast<btCollisionShape*>(obj->getCollisionShape()));
    const btTransform& pose = obj->getWorldTransform();
    btTransform toLocal = pose.inverse();
    btVector3 fromLocal = toLocal * from.getOrigin(), endLocal = toLocal * to.getOrigin();
    btTransform rotation(toLocal.getBasis() * to.getBasis());

    struct Tri : btTriangleConvexcastCallback {
      Cb* outer = nullptr;
      const btCollisionObject* obj = nullptr;
      btVector3 start, path;  // in the mesh's frame
      float reach = 0;        // sphere, triangle margin and a safety slack
      using btTriangleConvexcastCallback::btTriangleConvexcastCallback;
      void processTriangle(btVector3* t, int part, int index) override {
        // Only the part of the path up to the best hit (and a little beyond) can matter.
        float upTo = outer->found ? std::min(1.0f, outer->best.fraction + 1e-3f) : 1.0f;
        btVector3 end = start + path * upTo;
        // Both ends well off the triangle's plane, on one side: the common case of a floor.
        btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
        float len = n.length();
        if (len > 1e-12f) {
          float da = n.dot(start - t[0]) / len, db = n.dot(end - t[0]) / len;
          if ((da > reach && db > reach) || (da < -reach && db < -reach)) return;
        }
        if (segmentTriangleDistance(start, end, t[0], t[1], t[2]) > reach) return;
        btTriangleConvexcastCallback::processTriangle(t, part, index);
      }
      btScalar reportHit(const btVector3& normal, const btVector3& point, btScalar fraction, int part,
                         int index) override {
        if (fraction > outer->m_closestHitFraction) return fraction;
        btCollisionWorld::LocalShapeInfo info;
        info.m_shapePart = part;
        info.m_triangleIndex = index;
        btCollisionWorld::LocalConvexResult r(obj, &info, normal, point, fraction);
        return outer->addSingleResult(r, true);
      }
    } tri(&sphere, from, to, pose, mesh->getMargin());
    tri.outer = &cb;
    tri.obj = obj;
    tri.start = fromLocal;
    tri.path = endLocal - fromLocal;
    tri.reach = sphere.getRadius() + mesh->getMargin() + 0.02f;
    tri.m_hitFraction = cb.m_closestHitFraction;
    tri.m_allowedPenetration = 0;
    btVector3 boxMin, boxMax;
    sphere.getAabb(rotation, boxMin, boxMax);
    mesh->performConvexcast(&tri, fromLocal, endLocal, boxMin, boxMax);
  }

  bool sweep(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance, uint32_t mask) {
    sync(true);
    float len = magnitude(dir);
    if (!finite(origin) || !std::isfinite(len) || len < 1e-12f || !(maxDistance > 0) || colliders.empty()) return false;
    if (!(radius > 0) || !std::isfinite(radius)) {
      return rayFirst(origin, dir, maxDistance, mask, hit);
    }
    Vec3 d = dir / len;
    btVector3 from = bt(origin);
    float length = rayLength(from, maxDistance);
    btVector3 to = from + bt(d) * length;
    btSphereShape sphere(radius);

    // Only the nearest hit is kept; Bullet is told to stop looking beyond it.
    struct Cb : btCollisionWorld::ConvexResultCallback {
      const PhysicsImpl* self;
      uint32_t mask;
      btVector3 from;
      float radius, length;
      bool found = false;
      RawHit best{};
      std::vector<const ColliderRec*>& inside;  // convex shapes the sphere starts in
      explicit Cb(std::vector<const ColliderRec*>& in) : inside(in) {}
      bool needsCollision(btBroadphaseProxy* p) const override { return queryable(p); }
      bool accept(const ColliderRec* rec, float fraction) {
        if (!passes(rec, mask)) return false;
        if (convex(rec)) {
          if (std::find(inside.begin(), inside.end(), rec) != inside.end()) return false;
          btTransform pose = self->worldPose(rec);
          if (clearlyOutside(rec, from, pose, radius)) return true;
          if (clearlyInside(rec, from, pose, radius)) {
            inside.push_back(rec);
            return false;
          }
          if (self->signedDistance(rec, from, pose, nullptr) < radius - 1e-5f) {
            inside.push_back(rec);
            return false;
          }
          return true;
        }
        return fraction * length >= 1e-5f;  // not a triangle it starts on
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* rec = self->recOf(r.m_hitCollisionObject, index);
        float fraction = float(r.m_hitFraction);
        if (!rec || !accept(rec, fraction)) return m_closestHitFraction;
        if (!found || fraction < best.fraction || (fraction == best.fraction && rec->serial < best.rec->serial)) {
          btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                      : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
          best = RawHit{rec, fraction, n, r.m_hitPointLocal};
          found = true;
        }
        // Hits as near as the best one still come (the tie goes to the older collider).
        m_closestHitFraction = std::nextafter(best.fraction, 2.0f);
        return m_closestHitFraction;
      }
    };
    insideBuf.clear();
    Cb cb(insideBuf);
    cb.self = this;
    cb.mask = mask;
    cb.from = from;
    cb.radius = radius;
    cb.length = length;
    btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    // Nearest bounds first; stop once the bounds lie beyond the best hit.
    btVector3 boxMin, boxMax;
    sphere.getAabb(btTransform::getIdentity(), boxMin, boxMax);
    for (const Candidate& k : candidates(from, to, boxMin, boxMax, 0.05f)) {
      if (cb.found && k.entry > cb.best.fraction) break;
      if (!mayCount(k.obj, mask)) continue;
      // A convex collider the sphere starts in is skipped whatever the sweep finds on it.
      if (k.obj->getUserIndex() == kColliderRec) {
        auto* rec = static_cast<const ColliderRec*>(k.obj->getUserPointer());
        if (convex(rec) && !cb.accept(rec, 1)) continue;
      }
      if (!bodyMayCount(k.obj, [&](const ColliderRec* m) { return cb.accept(m, 1); })) continue;
      if (k.obj->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE) {
        sweepMesh(sphere, a, b, k.obj, cb);
        continue;
      }
      btCollisionWorld::objectQuerySingle(&sphere, a, b, k.obj, k.obj->getCollisionShape(), k.obj->getWorldTransform(),
                                          cb, 0);
    }

    const RawHit* best = cb.found ? &cb.best : nullptr;
    if (!best || best->fraction * length > maxDistance) return false;
    hit = RaycastHit{};
    hit.distance = best->fraction * length;
    hit.point = gl(best->point);
    hit.normal = normalizedOrZero(gl(best->normal));
    hit.collider = best->rec->c;
    return true;
  }

  std::vector<Collider*> overlap(const Vec3& center, float radius, uint32_t mask) {
    std::vector<Collider*> out;
    sync(true);
    if (!finite(center) || !std::isfinite(radius) || radius < 0 || colliders.empty()) return out;
    btSphereShape sphere(std::max(radius, 1e-5f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));

    struct Cb : btCollisionWorld::ContactResultCallback {
      const PhysicsImpl* self;
      const btCollisionObject* probe;
      std::vector<ColliderRec*> found;
      bool needsCollision(btBroadphaseProxy* p) const override { return queryable(p); }
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                               const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > kTouch) return 0;
        bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* o = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        int index = firstIsProbe ? i1 : i0;
        if (ColliderRec* r = self->recOf(o, index)) found.push_back(r);
        return 0;
      }
    } cb;
    cb.self = this;
    cb.probe = &probe;
    world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](ColliderRec* a, ColliderRec* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (ColliderRec* r : cb.found)
      if (passes(r, mask)) out.push_back(r->c);
    return out;
  }

  ~PhysicsImpl() {
    for (auto& r : colliders) {
      if (r->inWorld) world.removeCollisionObject(r->obj.get());
      r->inWorld = false;
      r->c->impl = nullptr;
    }
    for (auto& b : bodies) {
      if (b->inWorld) world.removeRigidBody(b->rb.get());
      b->inWorld = false;
      b->b->impl = nullptr;
    }
  }
};

// ---- Collider ----

Collider::Collider(ColliderDef def) : def_(std::move(def)) { pendingColliders().push_back(this); }

Collider::~Collider() {
  if (auto* r = static_cast<ColliderRec*>(impl))
    r->owner->impl().forget(r);
  else
    dropPending(pendingColliders(), this);
}

namespace {
// The next step or query builds the shape again and puts it back into the world.
void markShape(void* impl) {
  if (auto* r = static_cast<ColliderRec*>(impl)) {
    r->shapeDirty = true;
    r->attachDirty = true;
    r->owner->impl().dirty = true;
  }
}
}  // namespace

void Collider::setTrigger(bool t) {
  if (def_.isTrigger == t) return;
  def_.isTrigger = t;
  markShape(impl);
}

void Collider::setDef(const ColliderDef& d) {
  def_ = d;
  markShape(impl);
}

void Collider::onEnabledChanged() {
  // The next step or query takes it out of (or back into) the world.
  if (auto* r = static_cast<ColliderRec*>(impl)) {
    r->attachDirty = true;
    r->owner->impl().dirty = true;
  }
}

RigidBody* Collider::attachedRigidBody() const {
  GameObject* go = gameObject();
  return go ? go->getComponentInParent<RigidBody>() : nullptr;
}

namespace {
// A shape for the collider as its transform is now: the registered one when it is
// current, else one made for the occasion.
struct ShapeView {
  const ColliderRec* rec = nullptr;
  std::unique_ptr<ColliderRec> temp;
  btTransform pose;
};
ShapeView viewOf(const Collider& c) {
  ShapeView v;
  auto* r = static_cast<ColliderRec*>(c.impl);
  if (r && r->shape && !r->shapeDirty && !PhysicsImpl::scaleChanged(r)) {
    v.rec = r;
  } else {
    v.temp = std::make_unique<ColliderRec>();
    v.temp->c = const_cast<Collider*>(&c);
    PhysicsImpl::buildShape(v.temp.get());
    v.rec = v.temp.get();
  }
  v.pose = poseOf(c.transform()) * v.rec->offset;
  return v;
}
}  // namespace

void Collider::bounds(Vec3& min, Vec3& max) const {
  if (!gameObject()) {
    min = max = def_.center;
    return;
  }
  ShapeView v = viewOf(*this);
  btVector3 mn, mx;
  v.rec->shape->getAabb(v.pose, mn, mx);
  if (v.rec->shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE) mn = mx = v.pose.getOrigin();
  min = gl(mn);
  max = gl(mx);
}

Vec3 Collider::closestPoint(const Vec3& p) const {
  if (!gameObject() || !finite(p)) return p;
  ShapeView v = viewOf(*this);
  if (!v.rec->shape->isConvex()) return p;
  btGjkEpaSolver2::sResults res;
  float d = btGjkEpaSolver2::SignedDistance(bt(p), 0, static_cast<const btConvexShape*>(v.rec->shape.get()), v.pose, res);
  if (!(d > 0) || d == SIMD_INFINITY) return p;
  return gl(res.witnesses[0]);
}

// ---- RigidBody ----

RigidBody::RigidBody(RigidBodyDef def) : def_(def) { pendingBodies().push_back(this); }

RigidBody::~RigidBody() {
  if (auto* r = static_cast<BodyRec*>(impl))
    r->owner->impl().forget(r);
  else
    dropPending(pendingBodies(), this);
}

namespace {
BodyRec* recOf(const RigidBody* b) { return static_cast<BodyRec*>(b->impl); }
void markConfig(BodyRec* r) {
  r->configDirty = true;
  r->owner->impl().dirty = true;
}

// Puts a moved body's new pose into the world now, not at the next step.
void placeMoved(RigidBody& b, BodyRec* r, const btTransform& tr) {
  r->rb->setWorldTransform(tr);
  // A kinematic body keeps its last stepped pose as the interpolation pose: Bullet
  // derives its velocity from the move, so it pushes what it meets.
  if (!b.isKinematic()) r->rb->setInterpolationWorldTransform(tr);
  r->owner->impl().world.updateSingleAabb(r->rb.get());
  b.syncedVersion = b.transform().version();
}
}  // namespace

void RigidBody::setMass(float m) {
  if (!(m > 0) || !std::isfinite(m)) {
    Log::warning("physics: mass must be positive; keeping " + std::to_string(def_.mass));
    return;
  }
  def_.mass = m;
  if (auto* r = recOf(this)) markConfig(r);
}

void RigidBody::setUseGravity(bool g) { def_.useGravity = g; }

void RigidBody::setKinematic(bool k) {
  if (def_.isKinematic == k) return;
  def_.isKinematic = k;
  if (auto* r = recOf(this)) markConfig(r);
}

void RigidBody::setFreezeRotation(bool f) {
  if (def_.freezeRotation == f) return;
  def_.freezeRotation = f;
  if (f) setAngularVelocity(Vec3(0));
  if (auto* r = recOf(this)) markConfig(r);
}

Vec3 RigidBody::velocity() const {
  auto* r = recOf(this);
  return r ? gl(r->rb->getLinearVelocity()) : vel_;
}

void RigidBody::setVelocity(const Vec3& v) {
  if (!finite(v)) return;
  vel_ = v;
  if (auto* r = recOf(this)) r->rb->setLinearVelocity(bt(v));
}

Vec3 RigidBody::angularVelocity() const {
  auto* r = recOf(this);
  return r ? gl(r->rb->getAngularVelocity()) : angVel_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  if (!finite(w)) return;
  angVel_ = def_.freezeRotation ? Vec3(0) : w;
  if (auto* r = recOf(this)) r->rb->setAngularVelocity(bt(angVel_));
}

void RigidBody::addForce(const Vec3& f, ForceMode mode) {
  if (!finite(f)) return;
  switch (mode) {
    case ForceMode::Force: force_ += f; break;
    case ForceMode::Acceleration: force_ += f * def_.mass; break;
    case ForceMode::Impulse: impulse_ += f / def_.mass; break;
    case ForceMode::VelocityChange: impulse_ += f; break;
  }
}

void RigidBody::addTorque(const Vec3& t, ForceMode mode) {
  if (!finite(t)) return;
  switch (mode) {
    case ForceMode::Force: torque_ += t; break;
    case ForceMode::Acceleration: angDv_ += t * (World::exists() ? Time::fixedDeltaTime() : 0.02f); break;
    case ForceMode::Impulse: angImpulse_ += t; break;
    case ForceMode::VelocityChange: angDv_ += t; break;
  }
}

void RigidBody::movePosition(const Vec3& p) {
  if (!finite(p) || !gameObject()) return;
  transform().setPosition(p);
  if (auto* r = recOf(this); r && r->inWorld) {
    btTransform tr = r->rb->getWorldTransform();
    tr.setOrigin(bt(p));
    placeMoved(*this, r, tr);
  }
}

void RigidBody::moveRotation(const Quat& q) {
  if (!gameObject()) return;
  transform().setRotation(q);
  if (auto* r = recOf(this); r && r->inWorld) {
    btTransform tr = r->rb->getWorldTransform();
    tr.setRotation(bt(glm::normalize(q)));
    placeMoved(*this, r, tr);
  }
}

void RigidBody::onEnabledChanged() {
  if (auto* r = recOf(this)) markConfig(r);
}

// ---- RaycastHit ----

const std::string& RaycastHit::tag() const {
  static const std::string none;
  GameObject* go = gameObject();
  return go ? go->tag : none;
}

// ---- Physics ----

Physics::Physics() : impl_(std::make_unique<PhysicsImpl>(this)) {}
Physics::~Physics() = default;

Physics& Physics::get() { return World::current().physics(); }

void Physics::setGravity(const Vec3& g) {
  if (finite(g)) gravity_ = g;
}

bool Physics::raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  return impl_->rayFirst(origin, dir, maxDistance, layerMask, hit);
}

bool Physics::raycast(const Vec3& origin, const Vec3& dir, float maxDistance, uint32_t layerMask) {
  RaycastHit h;
  return raycast(origin, dir, h, maxDistance, layerMask);
}

std::vector<RaycastHit> Physics::raycastAll(const Vec3& origin, const Vec3& dir, float maxDistance,
                                            uint32_t layerMask) {
  return impl_->ray(origin, dir, maxDistance, layerMask);
}

bool Physics::sphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance,
                         uint32_t layerMask) {
  return impl_->sweep(origin, radius, dir, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::overlapSphere(const Vec3& center, float radius, uint32_t layerMask) {
  return impl_->overlap(center, radius, layerMask);
}

void Physics::step(float dt) {
  PhysicsImpl& I = *impl_;
  if (!(dt > 0) || !std::isfinite(dt)) return;
  I.lastDt = dt;
  I.deferAabbs = true;
  I.holdTriggers = true;
  I.sync();
  I.holdTriggers = false;
  I.applyForces(dt);
  I.dispatcher.pass = PassDispatcher::Solids;
  I.world.stepSimulation(dt, 0, dt);
  // Triggers that moved stay awake until the pass after the step has seen them.
  I.sleepSolids();
  I.writeBack();
  // Children of bodies (triggers riding along) follow before contacts are read.
  I.sync();
  I.deferAabbs = false;
  I.clearTriggerContacts();
  I.settled.clear();
  I.dispatcher.pass = PassDispatcher::All;
  I.world.performDiscreteCollisionDetection();
  I.sleepAll();
  I.collectPairs();
}

void Physics::reportTriggers() {
  PhysicsImpl& I = *impl_;
  std::vector<PhysicsImpl::Event> evs;
  evs.swap(I.events);
  for (const auto& e : evs) I.deliver(e);
}

void Physics::syncTransforms() { impl_->sync(); }

void Physics::add(Collider* c) {
  if (!c || c->impl || !c->gameObject()) return;
  dropPending(pendingColliders(), c);
  impl_->adopt(c);
}

void Physics::remove(Collider* c) {
  auto* r = c ? static_cast<ColliderRec*>(c->impl) : nullptr;
  if (r && r->owner == this) impl_->forget(r);
}

void Physics::add(RigidBody* b) {
  if (!b || b->impl || !b->gameObject()) return;
  dropPending(pendingBodies(), b);
  impl_->adopt(b);
}

void Physics::remove(RigidBody* b) {
  auto* r = b ? static_cast<BodyRec*>(b->impl) : nullptr;
  if (r && r->owner == this) impl_->forget(r);
}

}  // namespace eng
