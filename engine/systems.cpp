// The standard systems of a running game: physics, animation, audio, UI pointer
// routing, headless screen captures and pending scene loads.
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
    for (GameObject* g : w.allObjects()) {
      if (!g->activeInHierarchy()) continue;
      for (auto& c : g->components()) {
        if (!c->enabled()) continue;
        if (auto* a = dynamic_cast<AnimationPlayer*>(c.get()))
          a->advance(dt);
        else if (auto* s = dynamic_cast<AudioSource*>(c.get()))
          s->advance(Audio::paused() ? 0.f : dt);
      }
    }
  }
  void endOfFrame() override {
    // Headless: nobody reads the screen, captures get a plain grey picture.
    if (App::headless()) Screen::answerHeadless();
    Scenes::applyPending();
  }
};
}  // namespace

void installStandardSystems(World& w) {
  w.physics();
  if (!w.system<StandardSystem>()) w.addSystem(std::make_unique<StandardSystem>());
}

}  // namespace eng
