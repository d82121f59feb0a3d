// The hub of the park scene's screens: switches between riding (the skate HUD) and the
// menu, runs the Back action (on-screen back button and the Escape / device back key)
// and lays out the touch controls for very wide screens.
//
// Which screen shows is read from the visible panels, never stored.
//
// Widgets (under the UI root): "CanvasJoy" with the sticks "rectUiJoyStick" and
// "rectUiJoyStickOllie"; "btnBack" (back), "btnMenu" (open the menu from riding).
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace eng { class Widget; }
class Skater;
class CameraController;
class UIDialog;
class UIHeader;
class UISkate;
class UIEditSkater;
class ProgressManager;

class UIController : public eng::Behaviour {
 public:
  static UIController* instance();

  Skater* skater = nullptr;
  CameraController* cameraController = nullptr;
  UIDialog* dialog = nullptr;
  UIHeader* uiHeader = nullptr;
  UISkate* uiSkate = nullptr;
  UIEditSkater* uiEditSkater = nullptr;  // made by Init when the scene has none
  ProgressManager* progressManager = nullptr;
  eng::Widget* goUiOnSkate = nullptr;  // the skate HUD root
  eng::Widget* goCanvasJoy = nullptr;  // root of the touch sticks
  eng::Widget* rectUiJoyStick = nullptr;
  eng::Widget* rectUiJoyStickOllie = nullptr;
  eng::Widget* goUiBattle = nullptr;   // battle HUD root, when the scene has one
  eng::Widget* btnBack = nullptr;
  eng::Widget* btnMenu = nullptr;
  eng::Vec3 skaterPosBack{0};
  bool onCapture = false;

  void Init(Skater* s);
  void OpenSkate();
  void OpenMenu();
  bool IsMenu() const;
  void ShowSkateUI(bool isShow);
  void ShowBattleUI();
  // Moves to a park: 2 enters a battle (the park scene loaded again in battle mode on the
  // battle park); 0 and 1 change the park in place.
  void GoOtherPark(int parkId);
  void toMain();
  // Opens (true) or closes the skater edit screen; closing returns to the menu.
  void OpenEditSkater(bool isOpen);
  void back();
  // The park edit and trick screens: open (true) or close back to the main menu.
  void OpenEditPark(bool isOpen);
  void OpenEditTrick(bool isOpen);
  // A paid draw of 1 or 11 tricks (asks first), and the end of the draw show.
  void StartGacha(int len);
  void EndGacha();
  // Called by the skater when it becomes the player's skater outside battles; the
  // skater edit screen fills its selectors from here.
  void SetSelector();

  // Screen tests used by the Back action.
  bool IsSkateShowing() const;
  bool IsMainMenuShowing() const;

  // The wide-screen rule: at least twice as wide as high.
  static bool IsWideScreen(int width, int height) { return height > 0 && width / height > 1; }

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  void wideLayout();
  CameraController* cam() const;
  UIDialog* dlg();
  UIHeader* header();
  eng::Widget* layer_ = nullptr;
};
