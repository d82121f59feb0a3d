// Scene graph: GameObject, Transform, Component and Behaviour.
//
// Objects are owned by the World (engine/world.h) and referred to by plain pointers.
// Destroying is deferred to the end of the frame; a destroyed object stays readable
// until then (isDestroyed() tells). Children are owned through their transform parent:
// destroying a parent destroys its children.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/math.h"

namespace eng {

class GameObject;
class Transform;
class Collider;
class Behaviour;

// Render / query layers by name. "IgnoreRaycast" is skipped by ray and sphere casts.
namespace Layer {
constexpr int Default = 0;
constexpr int TransparentFX = 1;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
constexpr int Glow = 8;
int fromName(const std::string& name);   // -1 when unknown
std::string name(int layer);
}  // namespace Layer

enum class Space { Self, World };

namespace detail {
// The counters behind activationChanges() and treeChanges(), here so the cached
// activeInHierarchy() test inlines; only object.cpp and world.cpp bump them.
inline uint64_t gActivation = 1;
inline uint64_t gTreeChanges = 1;
}  // namespace detail

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }

  // Local values (relative to the parent).
  Vec3 localPosition() const { return localPos_; }
  Quat localRotation() const { return localRot_; }
  Vec3 localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(const Vec3& e);

  // Poses many transforms of one subtree at once (an animated rig): values, versions and
  // change counts come out exactly as setLocalRotation, then setLocalPosition when hasPos,
  // on each in turn would leave them, but the change stamps walk the subtree only once.
  // Every posed transform must lie below `root` (or be it); otherwise they are set one by one.
  struct LocalPose {
    Transform* t = nullptr;
    Quat rot{1, 0, 0, 0};
    Vec3 pos{0};
    bool hasPos = false;
  };
  static void setLocalPoses(Transform& root, const std::vector<LocalPose>& poses);

  // World values.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const;  // each in [0, 360)
  void setEulerAngles(const Vec3& e);
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;

  void translate(const Vec3& d, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  // Euler rotation applied in local space (Unity-style transform.Rotate(x, y, z)).
  void rotateEuler(const Vec3& degrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = kUp);

  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const;       // rotation only
  Vec3 inverseTransformDirection(const Vec3& d) const;
  Vec3 transformVector(const Vec3& v) const;          // rotation and scale

  Mat4 localToWorld() const;
  Mat4 worldToLocal() const;

  Transform* parent() const { return parent_; }
  void setParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int i) const { return children_[i]; }
  const std::vector<Transform*>& children() const { return children_; }
  // Child by name, or a path of child names "a/b/c". Inactive children are found too.
  Transform* find(const std::string& path) const;
  Transform* root();
  bool isChildOf(const Transform* other) const;
  int siblingIndex() const;

  // Bumped on every change of this transform or any parent; lets physics and the
  // renderer see whether a world matrix moved since they last looked.
  uint64_t version() const { return version_ < inherited_ ? inherited_ : version_; }
  // Bumped by every change of any transform: a cheap "did anything move?" test.
  static uint64_t changeCount();
  // Bumped whenever any transform gets another parent.
  static uint64_t parentChanges();
  // Bumped by every new parent and by every destroyed object leaving its parent: while it
  // stays the same, no hierarchy anywhere has changed shape.
  static uint64_t treeChanges();

 private:
  friend class World;
  static void noteTreeChange();
  void touch();
  void stampChildren(uint64_t v);
  void stampSince(uint64_t before, uint64_t inherited);
  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t version_ = 1;
  uint64_t inherited_ = 0;  // the latest change of any parent
  // World values as last computed, each with the version() it was computed at: read far
  // more often than they change (physics, bots, the camera), and a deep rig multiplies
  // the walk up the parents.
  mutable Mat4 world_{1};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1};
  mutable uint64_t worldAt_ = 0;
  mutable uint64_t rotAt_ = 0;
  mutable uint64_t scaleAt_ = 0;  // scale plus tree changes, not version()
};

class Component {
 public:
  virtual ~Component();
  // The component as a Behaviour, or nullptr: cheaper than a dynamic_cast in hot loops.
  virtual Behaviour* asBehaviour() { return nullptr; }
  // Bumped whenever a component is added to or removed from any object: lets systems keep
  // lists of the components they drive instead of scanning every object each frame.
  static uint64_t structureChanges();
  GameObject* gameObject() const { return go_; }
  Transform& transform() const;
  // A disabled component gets no hooks; a disabled collider leaves the physics world.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and its object active in the hierarchy.
  bool isActiveAndEnabled() const;

 protected:
  virtual void onEnabledChanged() {}

 private:
  friend class GameObject;
  GameObject* go_ = nullptr;
  bool enabled_ = true;
};

// A component with game hooks. The World calls them; see engine/world.h for the order.
class Behaviour : public Component {
 public:
  Behaviour* asBehaviour() override { return this; }
  virtual void awake() {}        // when added (the object exists, fields may still be set after)
  virtual void start() {}        // once, before its first update or fixed update
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}

 private:
  friend class World;
  friend class GameObject;
  bool started_ = false;
  uint64_t order_ = 0;  // creation order
  bool wasActive_ = false;

 protected:
  void onEnabledChanged() override;
};

class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Creates an object owned by the current World.
  static GameObject* create(const std::string& name = "GameObject", Transform* parent = nullptr);
  // First active object with this name, or a path "a/b" from a root object.
  static GameObject* find(const std::string& nameOrPath);
  static GameObject* findWithTag(const std::string& tag);
  static std::vector<GameObject*> findGameObjectsWithTag(const std::string& tag);
  // Deferred to the end of the frame; children go too.
  static void destroy(GameObject* go);
  // Survives scene loads (applies to a root object).
  static void dontDestroyOnLoad(GameObject* go);

  std::string name;
  std::string tag = "Untagged";
  int layer = Layer::Default;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  // Bumped whenever any object is activated, deactivated or destroyed, or any component
  // enabled or disabled: isActiveAndEnabled() of nothing changed while it stays the same.
  static uint64_t activationChanges();
  static void noteActivationChange();

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const {
    return activeAt_ == detail::gActivation + detail::gTreeChanges ? activeCached_ : refreshActive();
  }
  void setActive(bool on);
  bool isDestroyed() const { return destroyed_; }
  bool compareTag(const std::string& t) const { return tag == t; }

  template <class T, class... Args>
  T* addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attach(std::move(c));
    return raw;
  }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Self first, then children depth-first. includeInactive as in the usual engines.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : transform_.children())
      if (auto* t = ch->gameObject()->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() {
    for (Transform* t = &transform_; t; t = t->parent())
      if (auto* c = t->gameObject()->getComponent<T>()) return c;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  void removeComponent(Component* c);  // immediate; calls onDestroy on behaviours

 private:
  friend class World;
  friend class Transform;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto* ch : transform_.children())
      ch->gameObject()->collectInChildren<T>(out, includeInactive);
  }
  void attach(std::unique_ptr<Component> c);
  void propagateActive(bool wasActive);
  bool refreshActive() const;

  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  mutable bool activeCached_ = false;  // activeInHierarchy() as of activeAt_
  mutable uint64_t activeAt_ = 0;      // activation plus parent changes when cached
  bool destroyed_ = false;
  bool keepOnLoad_ = false;
  uint64_t id_ = 0;
};

// Called for every behaviour three times a frame and for every collider by the physics.
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && go_ && go_->activeInHierarchy() && !go_->isDestroyed();
}

}  // namespace eng
