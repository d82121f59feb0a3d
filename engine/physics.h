// Rigid bodies, colliders, trigger volumes and queries, on Bullet.
//
// Gravity (0, -9.81, 0). Fixed step 0.02 s driven by the World.
// addForce(F) acts for one step: the velocity changes by F * step / mass at the next
// step. Velocity writes take effect at once. Linear drag: v *= 1 / (1 + drag * step).
// Colliders move with their transform (static ones are re-synced when it changes).
// Triggers report enter / stay (every step) / exit for every overlapping collider,
// triggers included, to the behaviours of both objects (and of the rigid body object a
// collider belongs to), after the physics step — for pairs in which at least one side
// belongs to a rigid body (dynamic or kinematic). Two static colliders (no body on either
// side) never report each other and their pair is never computed: ask overlapSphere. The step a contact begins reports only
// the enter; stays follow from the next step. Colliders of one object or of one body
// never report each other. A collider that is disabled, whose object goes inactive or
// is destroyed produces an exit; one freed from memory tells its partners at once.
// Friction and bounciness of two colliders combine as their average, unless either
// collider asks for another rule: Maximum wins over Multiply, over Minimum, over Average
// (so a frictionless skater with Minimum rolls freely on any floor).
// Queries hit triggers, skip colliders they start inside and skip the layer IgnoreRaycast.
// Triangle meshes are surfaces: rays hit them from both sides, and a sweep skips only the
// triangles it starts touching.
//
// Colliders and bodies register themselves: the physics of the World adopts every new
// one at its next step or query. A collider on a body's object (or below it, without a
// body of its own) is part of that body unless it is a trigger; triggers stay separate
// objects that follow their transform. Mesh colliders are always static (a mesh on a
// body stays where its transform puts it; use a convex hull for moving shapes).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {

class RigidBody;
struct PhysicsImpl;

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

enum class ShapeType { Box, Sphere, Capsule, ConvexHull, Mesh };

enum class Combine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct ColliderDef {
  ShapeType type = ShapeType::Box;
  Vec3 center{0};          // local offset, metres
  Vec3 size{1};            // box full extents, metres
  float radius = 0.5f;     // sphere / capsule, metres
  float height = 2.0f;     // capsule total height along `direction`, metres
  int direction = 1;       // capsule axis: 0 x, 1 y, 2 z
  std::vector<Vec3> points;          // convex hull points / mesh vertices (local)
  std::vector<unsigned> indices;     // mesh triangles
  bool isTrigger = false;
  float friction = 0.6f;
  float bounciness = 0.0f;
  Combine frictionCombine = Combine::Average;
  Combine bounceCombine = Combine::Average;
};

class Collider : public Component {
 public:
  explicit Collider(ColliderDef def = {});
  ~Collider() override;
  const ColliderDef& def() const { return def_; }
  bool isTrigger() const { return def_.isTrigger; }
  void setTrigger(bool t);
  // Rebuild with a new shape (e.g. a box resized by the editor).
  void setDef(const ColliderDef& d);
  // The rigid body this collider belongs to (on its object or a parent), if any.
  RigidBody* attachedRigidBody() const;
  // World-space bounds.
  void bounds(Vec3& min, Vec3& max) const;
  // Closest point on the collider to p (p itself when inside). Convex shapes only; meshes return p.
  Vec3 closestPoint(const Vec3& p) const;

  // Internal.
  void* impl = nullptr;
  uint64_t syncedVersion = 0;

 protected:
  void onEnabledChanged() override;

 private:
  ColliderDef def_;
};

struct RigidBodyDef {
  float mass = 1.0f;          // kg
  float drag = 0.0f;          // 1/s
  float angularDrag = 0.05f;  // 1/s
  bool useGravity = true;
  bool isKinematic = false;
  bool freezeRotation = false;
};

class RigidBody : public Component {
 public:
  explicit RigidBody(RigidBodyDef def = {});
  ~RigidBody() override;

  float mass() const { return def_.mass; }
  void setMass(float m);
  float drag() const { return def_.drag; }
  void setDrag(float d) { def_.drag = d; }
  float angularDrag() const { return def_.angularDrag; }
  void setAngularDrag(float d) { def_.angularDrag = d; }
  bool useGravity() const { return def_.useGravity; }
  void setUseGravity(bool g);
  bool isKinematic() const { return def_.isKinematic; }
  void setKinematic(bool k);
  bool freezeRotation() const { return def_.freezeRotation; }
  void setFreezeRotation(bool f);

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second, world
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void addTorque(const Vec3& t, ForceMode mode = ForceMode::Force);
  // Moves the body (and its transform) at once. A kinematic body moved this way gets the
  // velocity of the move for the next step and pushes dynamic bodies; a kinematic body
  // whose transform is written directly is teleported.
  void movePosition(const Vec3& p);
  void moveRotation(const Quat& q);
  // Forces accumulated for the next step (tests read them). Impulses and velocity
  // changes are applied at the next step too, on top of any velocity written meanwhile.
  Vec3 pendingForce() const { return force_; }

  // Internal.
  void* impl = nullptr;
  Vec3 force_{0};
  Vec3 torque_{0};
  Vec3 impulse_{0};     // pending velocity change
  Vec3 angImpulse_{0};  // pending angular impulse
  Vec3 angDv_{0};       // pending angular velocity change
  Vec3 vel_{0};
  Vec3 angVel_{0};
  uint64_t syncedVersion = 0;

 protected:
  void onEnabledChanged() override;

 private:
  RigidBodyDef def_;
};

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
  Transform* transform() const { return collider ? &collider->transform() : nullptr; }
  const std::string& tag() const;
  RigidBody* rigidbody() const { return collider ? collider->attachedRigidBody() : nullptr; }
};

class Physics {
 public:
  Physics();
  ~Physics();
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;

  static Physics& get();  // of the current World

  Vec3 gravity() const { return gravity_; }
  void setGravity(const Vec3& g);

  // Queries. layerMask: bit per layer; IgnoreRaycast is always skipped.
  bool raycast(const Vec3& origin, const Vec3& dir, RaycastHit& hit, float maxDistance = 1e6f,
               uint32_t layerMask = 0xffffffffu);
  bool raycast(const Vec3& origin, const Vec3& dir, float maxDistance = 1e6f, uint32_t layerMask = 0xffffffffu);
  // Every hit along the ray, nearest first.
  std::vector<RaycastHit> raycastAll(const Vec3& origin, const Vec3& dir, float maxDistance = 1e6f,
                                     uint32_t layerMask = 0xffffffffu);
  bool sphereCast(const Vec3& origin, float radius, const Vec3& dir, RaycastHit& hit, float maxDistance = 1e6f,
                  uint32_t layerMask = 0xffffffffu);
  // Colliders overlapping a sphere (triggers included, IgnoreRaycast skipped).
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, uint32_t layerMask = 0xffffffffu);

  // Driven by the World.
  void step(float dt);          // one fixed step (syncs transforms first)
  void reportTriggers();        // enter / stay / exit after the step
  void syncTransforms();        // push moved transforms into the physics world

  // Registration by the components.
  void add(Collider* c);
  void remove(Collider* c);
  void add(RigidBody* b);
  void remove(RigidBody* b);

  PhysicsImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<PhysicsImpl> impl_;
  Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace eng
