// The standard systems of a running game: physics, animation, audio, UI pointer
// routing, headless screen captures and pending scene loads.
#include <unordered_set>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/graphics.h"
#include "engine/physics.h"
#include "engine/scenes.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace eng {

namespace {
class StandardSystem : public WorldSystem {
 public:
  void beginFrame() override { UI::processPointer(); }
  void afterUpdate(float dt) override {
    World& w = World::current();
    if (Component::structureChanges() != seen_) rebuild(w);
    const uint64_t built = seen_;
    std::unordered_set<GameObject*> live;  // filled only when a clip event changed the scene
    for (const Driven& d : driven_) {
      if (Component::structureChanges() != built) {
        // Something was added or removed meanwhile: drive only what still exists.
        if (live.empty())
          for (GameObject* g : w.allObjects()) live.insert(g);
        if (!live.count(d.go)) continue;
        bool has = false;
        for (auto& c : d.go->components()) has = has || c.get() == d.c;
        if (!has) continue;
      }
      if (!d.go->activeInHierarchy() || !d.c->enabled()) continue;
      if (d.anim)
        static_cast<AnimationPlayer*>(d.c)->advance(dt);
      else
        static_cast<AudioSource*>(d.c)->advance(Audio::paused() ? 0.f : dt);
    }
  }
  void endOfFrame() override {
    // Headless: nobody reads the screen, captures get a plain grey picture.
    if (App::headless()) Screen::answerHeadless();
    Scenes::applyPending();
  }

 private:
  // Animation players and audio sources in the order of their objects' creation, then of
  // their place on the object: the order a scan of every object would visit them.
  struct Driven {
    GameObject* go;
    Component* c;
    bool anim;
  };
  std::vector<Driven> driven_;
  uint64_t seen_ = 0;

  void rebuild(World& w) {
    driven_.clear();
    for (GameObject* g : w.allObjects())
      for (auto& c : g->components()) {
        if (auto* a = dynamic_cast<AnimationPlayer*>(c.get()))
          driven_.push_back({g, a, true});
        else if (auto* s = dynamic_cast<AudioSource*>(c.get()))
          driven_.push_back({g, s, false});
      }
    seen_ = Component::structureChanges();
  }
};
}  // namespace

void installStandardSystems(World& w) {
  w.physics();
  if (!w.system<StandardSystem>()) w.addSystem(std::make_unique<StandardSystem>());
}

}  // namespace eng
