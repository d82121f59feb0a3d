// The park code's calls into other folders (skater triggers, the edit screen, the
// dialog), kept in one place so a scene without them (tests, the headless runner before
// a screen exists) simply skips them. Every pointer may be null.
#pragma once

#include <string>
#include <vector>

namespace eng {
class GameObject;
class Transform;
}  // namespace eng
class UIEditPark;

namespace parklinks {

// Installs the grind-volume and warp-trigger hooks and registers the park content.
void ensureContent();

// Warp triggers (the WarpCol inside a warp object).
void setWarpTo(eng::GameObject* warp, eng::GameObject* to);
eng::GameObject* warpTo(eng::GameObject* warp);
// Park objects below `root` whose active warp trigger has no twin, in scene order.
std::vector<eng::GameObject*> unpairedWarps(eng::GameObject* root);

// Edit screen feedback.
void uiSelect(UIEditPark* ui);
void uiSelectEndUI(UIEditPark* ui);
void uiTapGround(UIEditPark* ui);
void uiEndTex(UIEditPark* ui);
bool uiOnCapture(UIEditPark* ui);
void uiUpdateAddBoardInfo(UIEditPark* ui, int idp);

// A message in the one dialog (logged when there is no dialog).
void message(const std::string& text);

}  // namespace parklinks
