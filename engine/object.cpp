/*
 * Implements the scene tree: transforms with parents and cached world poses, and game objects that
 * own components and tell them when they become active. A change to a transform takes the next
 * value of one shared counter and stamps it down the subtree; the world matrix and rotation are
 * recomputed on read when the stamp differs from the cached one. Activation, parenting and scale
 * have counters of their own that date the other caches. Changes of activity or parent end in
 * propagateActive, where each behaviour below compares its new state with the last reported one.
 */
#include "engine/object.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/world.h"

namespace eng {

namespace {
// Shared by all transforms, so no two changes get the same number and a cache can check its state
// by one comparison.
uint64_t gVersion = 1;
uint64_t gParentChanges = 1;
uint64_t gStructure = 1;
uint64_t gScaleChanges = 1;  // bumped by every new local scale
using detail::gActivation;
using detail::gTreeChanges;
}

// ---- layers ----
int Layer::fromName(const std::string& n) {
  if (n == "Default") return Default;
  if (n == "TransparentFX") return TransparentFX;
  if (n == "IgnoreRaycast" || n == "Ignore Raycast") return IgnoreRaycast;
  if (n == "UI") return UI;
  if (n == "Glow") return Glow;
  return -1;
}
std::string Layer::name(int l) {
  switch (l) {
    case Default: return "Default";
    case TransparentFX: return "TransparentFX";
    case IgnoreRaycast: return "IgnoreRaycast";
    case UI: return "UI";
    case Glow: return "Glow";
    default: return "Layer" + std::to_string(l);
  }
}

// ---- Transform ----
// A change is stamped on the whole subtree at once, so reading a version is one compare
// instead of a walk up the parents (physics reads them far more often than they change).
void Transform::touch() {
  version_ = ++gVersion;
  stampChildren(version_);
}
void Transform::stampChildren(uint64_t v) {
  for (Transform* c : children_) {
    c->inherited_ = v;
    c->stampChildren(v);
  }
}
// Below a transform posed in the batch (version_ newer than `before`) every node takes the
// newest such version above it, as the last of the one-by-one stamps would have left it.
void Transform::stampSince(uint64_t before, uint64_t inherited) {
  // Zero means nothing above was posed in this batch, so the old stamp stays. With before 10, root
  // posed at 11 and its child at 12, the child inherits 11 and an unposed grandchild 12.
  if (inherited) inherited_ = inherited;
  if (version_ > before && version_ > inherited) inherited = version_;
  for (Transform* c : children_) c->stampSince(before, inherited);
}
void Transform::setLocalPoses(Transform& root, const std::vector<LocalPose>& poses) {
  bool inside = true;
  for (const LocalPose& p : poses) inside = inside && p.t && p.t->isChildOf(&root);
  if (!inside) {
    // One walk from root would miss a transform outside it, so a single stray or null entry sends
    // the whole list through the ordinary setters, which stamp each subtree.
    for (const LocalPose& p : poses) {
      if (!p.t) continue;
      p.t->setLocalRotation(p.rot);
      if (p.hasPos) p.t->setLocalPosition(p.pos);
    }
    return;
  }
  const uint64_t before = gVersion;
  for (const LocalPose& p : poses) {
    p.t->localRot_ = glm::normalize(p.rot);
    p.t->version_ = ++gVersion;
    if (p.hasPos) {
      p.t->localPos_ = p.pos;
      // Rotation and position each take a number, as the two setters would, so changeCount()
      // advances alike on both paths.
      p.t->version_ = ++gVersion;
    }
  }
  if (gVersion != before) root.stampSince(before, 0);
}
uint64_t Transform::changeCount() { return gVersion; }
uint64_t Transform::parentChanges() { return gParentChanges; }
uint64_t Transform::treeChanges() { return gTreeChanges; }
void Transform::noteTreeChange() { ++gTreeChanges; }
uint64_t Component::structureChanges() { return gStructure; }
uint64_t GameObject::activationChanges() { return gActivation; }
void GameObject::noteActivationChange() { ++gActivation; }
// Counts the removal however a component dies, so removeComponent needs no bump of its own; attach
// counts the additions.
Component::~Component() { ++gStructure; }

void Transform::setLocalPosition(const Vec3& p) { localPos_ = p; touch(); }
void Transform::setLocalRotation(const Quat& q) { localRot_ = glm::normalize(q); touch(); }
void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  ++gScaleChanges;
  touch();
}
Vec3 Transform::localEulerAngles() const { return toEuler(localRot_); }
void Transform::setLocalEulerAngles(const Vec3& e) { setLocalRotation(fromEuler(e)); }

// The caches are keyed on version(), which takes a new value whenever this transform or
// any parent changes (and never returns to an old one), so a hit is exactly the value a
// fresh computation would give.
Mat4 Transform::localToWorld() const {
  const uint64_t v = version();
  if (worldAt_ != v) {
    // Scale applies first, then rotation, then translation. The recursion fills the parents'
    // caches on the way.
    Mat4 m = glm::translate(Mat4(1), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1), localScale_);
    world_ = parent_ ? parent_->localToWorld() * m : m;
    worldAt_ = v;
  }
  return world_;
}
Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const { return parent_ ? parent_->transformPoint(localPos_) : localPos_; }
Quat Transform::rotation() const {
  if (!parent_) return localRot_;
  const uint64_t v = version();
  if (rotAt_ != v) {
    worldRot_ = parent_->rotation() * localRot_;
    rotAt_ = v;
  }
  return worldRot_;
}
// Scales change far less often than poses: the kept value holds until any scale or any
// parent changes anywhere.
Vec3 Transform::lossyScale() const {
  const uint64_t v = gScaleChanges + gTreeChanges;
  if (scaleAt_ != v) {
    Vec3 s = localScale_;
    // A per-axis product that leaves rotation out, so under a turned parent with uneven scale it
    // differs from the scale in localToWorld().
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    worldScale_ = s;
    scaleAt_ = v;
  }
  return worldScale_;
}
void Transform::setPosition(const Vec3& p) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  touch();
}
void Transform::setRotation(const Quat& q) {
  localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  touch();
}
Vec3 Transform::eulerAngles() const { return toEuler(rotation()); }
void Transform::setEulerAngles(const Vec3& e) { setRotation(fromEuler(e)); }
// The same as setPosition then setRotation, versions included, but the subtree is stamped
// once: the first stamp would only be overwritten by the second, and nothing in between
// reads below this transform.
void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  localPos_ = parent_ ? parent_->inverseTransformPoint(p) : p;
  version_ = ++gVersion;
  localRot_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  touch();
}

Vec3 Transform::forward() const { return rotation() * kForward; }
Vec3 Transform::right() const { return rotation() * kRight; }
Vec3 Transform::up() const { return rotation() * kUp; }

void Transform::translate(const Vec3& d, Space space) {
  setPosition(position() + (space == Space::Self ? rotation() * d : d));
}
void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  Quat r = angleAxis(degrees, axis);
  // Multiplying on the right turns about the transform's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRot_ * r);
  else
    setRotation(r * rotation());
}
void Transform::rotateEuler(const Vec3& e, Space space) {
  Quat r = fromEuler(e);
  if (space == Space::Self)
    setLocalRotation(localRot_ * r);
  else
    setRotation(r * rotation());
}
void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  Quat r = angleAxis(degrees, axis);
  // The offset from point swings by r, and the orientation then turns by the same r. About the
  // origin, 90 degrees on up takes (0, 0, 1) to (1, 0, 0).
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}
void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  setRotation(lookRotation(d, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
Vec3 Transform::transformDirection(const Vec3& d) const { return rotation() * d; }
Vec3 Transform::inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
// The 0 in w drops the translation but keeps the scale, which transformDirection leaves out.
Vec3 Transform::transformVector(const Vec3& v) const { return Vec3(localToWorld() * Vec4(v, 0)); }

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this) return;
  // A loop in the tree would make root(), isChildOf() and the stamping run without end.
  if (parent && parent->isChildOf(this)) {
    Log::error("setParent: " + owner_->name + " cannot become a child of its own child");
    return;
  }
  // The world pose must be read before parent_ changes, as it depends on the old chain.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = owner_->activeInHierarchy();
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
  }
  parent_ = parent;
  ++gParentChanges;
  ++gTreeChanges;
  if (parent_) parent_->children_.push_back(this);
  inherited_ = parent_ ? parent_->version() : 0;
  if (worldPositionStays) {
    setPosition(wp);
    setRotation(wr);
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
    // Divides out the parent's scale: a world scale of 2 under a parent of 4 gives 0.5. An axis
    // the parent scales by 0 cannot be undone and takes the world value.
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z);
    ++gScaleChanges;
  }
  // Needed even when the local values are kept, since the same local pose now means another world
  // pose.
  touch();
  owner_->propagateActive(wasActive);
}

// Follows the path one name per level: for "arm/hand" it looks for a child arm, then hand below
// it. If hand is missing there, the next child called arm is tried. Inactive children count;
// destroyed ones do not.
Transform* Transform::find(const std::string& path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* c : children_) {
    if (c->owner_->isDestroyed() || c->owner_->name != head) continue;
    if (slash == std::string::npos) return c;
    if (Transform* r = c->find(path.substr(slash + 1))) return r;
  }
  return nullptr;
}
Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}
bool Transform::isChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}
int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& c = parent_->children_;
  return int(std::find(c.begin(), c.end(), this) - c.begin());
}

// ---- Component ----
Transform& Component::transform() const { return go_->transform(); }
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  ++gActivation;
  onEnabledChanged();
}

void Behaviour::onEnabledChanged() {
  bool now = isActiveAndEnabled();
  if (now == wasActive_) return;
  // Stored before the callback, so a nested call made from onEnable or onDisable sees the state
  // already reported and does not repeat it.
  wasActive_ = now;
  if (now)
    onEnable();
  else
    onDisable();
}

// ---- GameObject ----
GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

GameObject* GameObject::create(const std::string& name, Transform* parent) {
  return World::current().createObject(name, parent);
}

namespace {
GameObject* findPath(Transform& t, const std::string& path) {
  Transform* r = t.find(path);
  return r ? r->gameObject() : nullptr;
}
}  // namespace

// A bare name matches an active object at any depth, while a path must start at an object without
// a parent. The first match in the world's order wins.
GameObject* GameObject::find(const std::string& nameOrPath) {
  if (!World::exists()) return nullptr;
  size_t slash = nameOrPath.find('/');
  std::string head = nameOrPath.substr(0, slash);
  GameObject* found = nullptr;
  World::current().forEachObject([&](GameObject* g) {
    if (found || !g->activeInHierarchy()) return;
    if (slash == std::string::npos) {
      if (g->name == nameOrPath) found = g;
    } else if (!g->transform().parent() && g->name == head) {
      GameObject* r = findPath(g->transform(), nameOrPath.substr(slash + 1));
      // An inactive match is passed over, leaving later roots of the same name their chance.
      if (r && r->activeInHierarchy()) found = r;
    }
  });
  return found;
}
GameObject* GameObject::findWithTag(const std::string& tag) {
  if (!World::exists()) return nullptr;
  GameObject* found = nullptr;
  World::current().forEachObject([&](GameObject* g) {
    if (!found && g->tag == tag && g->activeInHierarchy()) found = g;
  });
  return found;
}
std::vector<GameObject*> GameObject::findGameObjectsWithTag(const std::string& tag) {
  std::vector<GameObject*> out;
  if (!World::exists()) return out;
  World::current().forEachObject([&](GameObject* g) {
    if (g->tag == tag && g->activeInHierarchy()) out.push_back(g);
  });
  return out;
}
void GameObject::destroy(GameObject* go) {
  if (go && World::exists()) World::current().destroy(go);
}
void GameObject::dontDestroyOnLoad(GameObject* go) {
  if (go) go->transform().root()->gameObject()->keepOnLoad_ = true;
}

// Only an activation or a change of parents changes the answer; both counters only grow, so
// their sum names the state of the whole scene.
bool GameObject::refreshActive() const {
  bool on = true;
  for (const Transform* t = &transform_; t && on; t = t->parent())
    if (!t->gameObject()->active_) on = false;
  activeCached_ = on;
  activeAt_ = gActivation + gTreeChanges;
  return on;
}

void GameObject::setActive(bool on) {
  if (active_ == on) return;
  bool was = activeInHierarchy();
  active_ = on;
  // Without the bump, the state cached before the change would still look current while the
  // behaviours are being told.
  ++gActivation;
  propagateActive(was);
}

void GameObject::propagateActive(bool /*wasActive*/) {
  // Tell every behaviour below whose effective state changed.
  std::vector<Behaviour*> bs;
  // Collected before any callback runs, so an onEnable that adds children does not disturb the
  // walk. Behaviours whose state did not change drop out inside onEnabledChanged().
  collectInChildren<Behaviour>(bs, true);
  for (Behaviour* b : bs) b->onEnabledChanged();
}

// Takes ownership. go_ is set first so that a behaviour can reach its object in awake(), which
// runs even on an inactive object. The state check after it calls onEnable() if the behaviour is
// active by then; otherwise that waits for a later activation.
void GameObject::attach(std::unique_ptr<Component> c) {
  c->go_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  ++gStructure;
  if (auto* b = dynamic_cast<Behaviour*>(raw)) {
    if (World::exists()) World::current().registerBehaviour(b);
    b->awake();
    b->onEnabledChanged();
  }
}

// A component that is not on this object is ignored. onDisable() runs just for a behaviour last
// reported active, then onDestroy(), both while the component is still in the list; the world must
// forget it before erase frees it.
void GameObject::removeComponent(Component* c) {
  auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
  if (it == components_.end()) return;
  if (auto* b = dynamic_cast<Behaviour*>(c)) {
    if (b->wasActive_) b->onDisable();
    b->onDestroy();
    if (World::exists()) World::current().unregisterBehaviour(b);
  }
  components_.erase(it);
}

}  // namespace eng
