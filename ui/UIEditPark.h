// The park edit screen: the command board on the right (add, texture, release, save, end
// with nothing selected; move, rotate, scale, copy, remove, texture, done with an object
// selected), undo and redo at the bottom, the add board with one thumbnail per template
// and its stock or price, the purchase pop-up, the texture board with five tabs, and the
// capture board of the release flow. Buttons become calls on the park editor and the
// camera; the editor reports the selection back (Select, SelectEndUI, TapGround).
//
// On the desktop the keyboard works the editor too: the movement keys (arrows / WASD)
// pan the design camera, the wheel zooms, Delete or Z removes, Ctrl+Z / Ctrl+Y /
// Ctrl+Shift+Z undo and redo, Ctrl+S saves; Escape is the Back step (through the hub).
//
// Widgets (under "CanvasEditPark"): "RightBoard" with "onNoSelectBoard" ("btnAdd",
// "btnTexAll", "btnRelease", "btnReserve", "btnEnd") and "onSelectBoard" ("btnMove",
// "btnRot", "btnScale", "btnCopy", "btnRemove", "btnTexEach", "btnSelectEnd");
// "UndoRedoBoard" ("btnUndo", "btnRedo"); "goCoinHeader" ("txCoinHeaderNum",
// "btnCoinHeader"); "AddBoard" (scroll "scrollAdd", thumbnails "btnThm<k>"); "addPop"
// ("imgAddPopThm", "goAddPopCoinThm", "txAddPop", "txAddPopCoinNum", "btnAddPopYes",
// "btnAddPopNo"); "TextureBoard" (tabs "btnTabTex0".."btnTabTex4", pages "texGroundBoard",
// "texBankBoard", "texRailBoard", "texCtnBoard" with "btnThmTex<tab>_<id>");
// "captureBoard" ("btnCapture" shutter, "btnCaptureCancel"); "goOutline".
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {
class Widget;
}
class CameraController;
class UIController;
class ParkEditor;
class UIParkJibAddThm;

class UIEditPark : public eng::Behaviour {
 public:
  static UIEditPark* instance();

  CameraController* cameraController = nullptr;
  UIController* uiController = nullptr;
  ParkEditor* parkEditor = nullptr;

  eng::Widget* root = nullptr;
  eng::Widget* goOutline = nullptr;
  eng::Widget* RightBoard = nullptr;
  eng::Widget* onNoSelectBoard = nullptr;
  eng::Widget* onSelectBoard = nullptr;
  eng::Widget* AddBoard = nullptr;
  eng::Widget* TextureBoard = nullptr;
  eng::Widget* texGroundBoard = nullptr;
  eng::Widget* texBankBoard = nullptr;
  eng::Widget* texRailBoard = nullptr;
  eng::Widget* texCtnBoard = nullptr;
  eng::Widget* UndoRedoBoard = nullptr;
  eng::Widget* captureBoard = nullptr;
  eng::Widget* rectBlackL = nullptr;
  eng::Widget* rectBlackR = nullptr;
  eng::Widget *btnAdd = nullptr, *btnMove = nullptr, *btnRot = nullptr, *btnScale = nullptr, *btnReserve = nullptr,
              *btnRemove = nullptr, *btnCopy = nullptr, *btnUndo = nullptr, *btnRedo = nullptr, *btnEnd = nullptr,
              *btnCapture = nullptr, *btnCaptureCancel = nullptr, *btnTexAll = nullptr, *btnTexEach = nullptr,
              *btnRelease = nullptr, *btnSelectEnd = nullptr, *btnExport = nullptr;
  std::vector<eng::Widget*> btnsThmObject;
  std::array<eng::Widget*, 5> btnsTabTex{};
  std::vector<eng::Widget*> btnsThmTex;
  eng::Widget* txCoinHeaderNum = nullptr;
  eng::Widget* btnCoinHeader = nullptr;
  eng::Widget *addPop = nullptr, *imgAddPopThm = nullptr, *goAddPopCoinThm = nullptr, *txAddPop = nullptr,
              *txAddPopCoinNum = nullptr, *btnAddPopYes = nullptr, *btnAddPopNo = nullptr;
  std::vector<std::unique_ptr<UIParkJibAddThm>> thmsAddObject;
  int nowTabTex = 0;
  int idAdd = 0;
  bool isChangeTex = false;

  // Takes the park picture (park_<user id>.jpg) for the release; the picture code of the
  // scene sets it. Unset, the screen reads the frame back itself and writes the picture.
  std::function<void()> takeParkPicture;

  UIEditPark();
  ~UIEditPark() override;

  void Init();
  void StartDesign();
  void BackAction();
  bool IsActive() const;
  // The screen is up (design started and not ended).
  bool IsShowing() const;

  // Park editor feedback.
  void Select();
  void SelectEndUI();
  void TapGround();
  void EndTex();
  bool OnCapture() const;
  void UpdateAddBoardInfo(int idp);
  void ResetHeaderCoin();

  // Commands.
  void toMove();
  void toRot();
  void toScale();
  void toRemove();
  void toCopy();
  void toReserve();
  void toUndo();
  void toRedo();
  void toEnd();
  void toAdd();
  void addJibSelect(int k);
  void toAddPopYes();
  void toAddPopNo();
  void exeAddJib();
  void toTexAll();
  void toTexEach();
  void toTex();
  void toChangeTexTab(int ti);
  void toChangeTex(int id);
  void toRelease();
  // A released park saved as a park file a friend can import (exports/<name>.jibpark).
  void toExport();
  void capturePark();
  void endRelease();
  void toCapture();
  void toCaptureCancel();
  void showButtons(bool show);

  bool IsAddBoardOpen() const;
  bool IsTextureBoardOpen() const;
  bool IsAddPopOpen() const;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  void build();
  void buildAddBoard();
  void buildTextureBoard();
  void layoutForScreen();
  void showUndoRedo();
  void keyboard();
  void showAddPictures();  // the add board's pictures, drawn when it first shows
  void message(const std::string& text);
  void placeAddBoardBackOnTop();
  CameraController* cam();
  ParkEditor* editor();
  bool inited_ = false;
  bool designing_ = false;
};
