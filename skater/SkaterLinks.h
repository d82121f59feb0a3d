// The skater's calls into the screens and the battle flow, kept in one place.
//
// The skater code never includes the screen headers itself: every call it makes into
// UIController, UIDialog, UIHeader, UISkate and BattleManager goes through these small
// functions, so a missing screen (tests, bots, a scene without a HUD) is simply skipped.
// Every pointer may be null.
#pragma once

#include <functional>
#include <string>

class Skater;
class TrickInfo;
class UIController;
class UISkate;
class BattleManager;

namespace skaterlinks {

// Screen hub.
bool isMenu(UIController* uic);
void showSkateUI(UIController* uic, bool show);
void openMenu(UIController* uic);
void setSelector(UIController* uic);

// The one dialog of the scene.
bool isDialogActive();
void putDialogYesNo(const std::string& text, std::function<void()> yes, std::function<void()> no);
void putDialogOk(const std::string& text, std::function<void()> ok);

// Header strip.
void showHeader(bool show);
void resetHeaderInfo();

// Riding HUD.
void hudInit(UISkate* hud, Skater* s);
void hudSetTrick(UISkate* hud, TrickInfo* trick, float score);
void hudSetTrickNext(UISkate* hud, TrickInfo* trick);
void hudPutScore(UISkate* hud, bool smooth, float bonus, float score);
void hudRemoveScore(UISkate* hud);
// The EX notice after a riding minute's EX was added.
void hudPutAddEx(UISkate* hud, int num, int points, int score);

// Battle flow.
BattleManager* findBattleManager();
void battleReList(BattleManager* bm);
void battlePrepare(BattleManager* bm);
void battleStart(BattleManager* bm);

}  // namespace skaterlinks
