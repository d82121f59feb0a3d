// The skater template: one object tree from which every skater (player and bots) is made.
#pragma once

namespace eng {
class GameObject;
}

namespace skatertemplate {

inline constexpr const char* kPath = "Prefab/chara/Skater";

// Registers the template under kPath (safe to call again).
void registerAll();

// Gives a body model (the object with the animation player) the skater's state machine,
// animation event receiver and board-end triggers. The appearance driver calls it for
// every body it loads.
void equipModel(eng::GameObject& model);

// Builds one skater below root (what the template does). woman: the woman's body.
void build(eng::GameObject& root, bool woman = false);

}  // namespace skatertemplate
