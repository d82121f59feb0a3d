// The hub of the park scene's screens: switches between riding (the skate HUD), the
// main menu and the screens opened from it, runs the Back action (on-screen back button
// and the Escape / device back key), offers and settles the free trick rental, starts
// and ends the gacha, changes parks, switches the bots, runs the face capture after an
// appearance edit and lays out the touch controls for very wide screens.
//
// Which screen shows is read from the visible panels, never stored.
//
// Widgets (under the UI root): "CanvasJoy" with the sticks "rectUiJoyStick" and
// "rectUiJoyStickOllie"; "btnBack" (back), "btnMenu" (open the menu from riding).
//
// Screens of their own files (skater edit, trick edit, gacha, park edit, park list,
// visitors) are reached through UIControllerScreens.cpp; see README "Adding a screen".
#pragma once

#include <functional>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

namespace eng { class Widget; }
class Skater;
class CameraController;
class UIDialog;
class UIHeader;
class UISkate;
class UIMainMenu;
class UIEx;
class UIClass;
class UIRank;
class UISetting;
class UIEditSkater;
class UIEditTrick;
class UIGacha;
class UIEditPark;
class UIOtherPark;
class UIPopGoPark;
class UIVisitor;
class PictureController;
class ProgressManager;
class TextTable;

class UIController : public eng::Behaviour {
 public:
  static UIController* instance();

  Skater* skater = nullptr;
  CameraController* cameraController = nullptr;
  UIDialog* dialog = nullptr;
  UIHeader* uiHeader = nullptr;
  UISkate* uiSkate = nullptr;
  UIMainMenu* uiMainMenu = nullptr;
  UIEditSkater* uiEditSkater = nullptr;
  UIEditTrick* uiEditTrick = nullptr;
  UIGacha* uiGacha = nullptr;
  UIEditPark* uiEditPark = nullptr;
  UIOtherPark* uiOtherPark = nullptr;
  UIPopGoPark* uiPopGoPark = nullptr;
  UIVisitor* uiVisitor = nullptr;
  UIClass* uiClass = nullptr;
  UIRank* uiRank = nullptr;
  UIEx* uiEx = nullptr;
  UISetting* uiSetting = nullptr;
  PictureController* pictureController = nullptr;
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

  // Seconds the face capture holds the skater still.
  static constexpr float kCaptureSeconds = 0.5f;
  // Seconds after a dialog button before the follow-up dialog opens.
  static constexpr float kFollowUpSeconds = 0.01f;

  void Init(Skater* s);
  void OpenSkate();
  void OpenMenu();
  bool IsMenu() const;
  void ShowSkateUI(bool isShow);
  void ShowBattleUI();
  void toMain();
  void back();
  // Called by the skater when it becomes the player's skater outside battles; the
  // skater edit screen fills its selectors from here.
  void SetSelector();
  // Writes the back and menu labels of the current language.
  void Relabel();

  // Screens opened from the menu; closing one returns to the main menu.
  void OpenEditSkater(bool isOpen);
  void OpenEditTrick(bool isOpen);
  void OpenEditPark(bool isOpen);
  void OpenOtherPark(bool isOpen);
  // The menu's visitor button: fills and shows the visitor panel.
  void OpenVisitor();
  void GoOtherPark(int parkId);
  void switchBots();
  // The paid draw (1 or 11 tricks) and the end of its presentation.
  void StartGacha(int len);
  void EndGacha();

  // The rental offer and its end dialogs (A: buy back, B: give back, C: not enough X).
  void CheckRental();
  void RentalDialogA();
  void RentalDialogB();
  void RentalDialogC();
  // Air tricks the trick screen lists (the rental offer's limit is 15).
  int GetTrickNumAir() const;

  void CaptureFace();

  // Screen tests used by the Back action.
  bool IsSkateShowing() const;
  bool IsMainMenuShowing() const;

  // The wide-screen rule: at least twice as wide as high.
  static bool IsWideScreen(int width, int height) { return height > 0 && width / height > 1; }

  static const TextTable& texts();

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  void wideLayout();
  void findScreens();
  void startGachaShow(int cards);
  void followUp(const char* name, std::function<void()> next);
  void notYet(const char* what);
  CameraController* cam() const;
  UIDialog* dlg();
  UIHeader* header();
  eng::Widget* layer_ = nullptr;

  // The screens built in their own files (UIControllerScreens.cpp). Each returns false
  // or does nothing while that screen is not part of the build.
  bool editSkaterBuilt() const;
  bool editSkaterShowing() const;
  bool editSkaterThmShowing() const;
  bool backEditSkater();  // step 8 of back()
  void editSkaterBackRoot();
  bool editSkaterOpen(bool isOpen);
  void editSkaterSetAllSelector();
  bool editTrickBuilt() const;
  void editTrickInit();
  void editParkInit();
  bool editTrickShowing() const;
  bool editTrickShow(bool isOpen);
  void editTrickMakeList();
  void editTrickResetLang();
  bool otherParkShowing() const;
  bool otherParkShow(bool isOpen);
  void otherParkHide();
  bool popGoParkUp() const;
  void popGoParkClose();
  bool visitorShowing() const;
  bool visitorOpen();
  void visitorHide();
  void visitorResetTexts();
  bool editParkStart();
  void editParkBack();
  void gachaSetLength(int cards);
};
