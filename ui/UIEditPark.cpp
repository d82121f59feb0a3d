/*
 * Draws the park design overlay and turns its buttons and keys into calls on ParkEditor, the
 * camera and DB. StartDesign opens it with the command board; from there a selection, the add
 * board, the texture board or the capture board takes over, and toEnd hands control back to
 * UIController. The current mode is read mostly from the widgets' visible flags, so handlers
 * finish by setting the flags the next handler and BackAction rely on. Adding an object runs from
 * thumbnail to pop-up to an optional purchase, then to ParkEditor. A release runs from a message
 * to the shutter to a delayed finish.
 */
#include "ui/UIEditPark.h"

#include <filesystem>

#include "appearance/PictureController.h"
#include "otherpark/ParkShare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "camera/CameraController.h"
#include "content/jibContent.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scenes.h"
#include "engine/scheduler.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkEditor.h"
#include "startup/HostBridge.h"
#include "ui/Lang.h"
#include "ui/Style.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UIParkJibAddThm.h"
#include "ui/WidgetKit.h"

using eng::Anchor;
using eng::Vec2;
using eng::Vec3;
using eng::Widget;
using eng::WidgetKind;

namespace {

UIEditPark* g_instance = nullptr;

constexpr float kFont = 34;
// Add board grid: thumbnails per row, cell size.
constexpr int kThumbCols = 7;
// The cell is 12 larger than the thumbnail each way, which is the gap between neighbours. Seven
// columns take 7 * 176 = 1232, which fits the 1280 wide scroll content.
constexpr Vec2 kThumbCell{176, 196};
constexpr Vec2 kThumbSize{164, 184};

Widget* panel(Widget* parent, const std::string& name, Anchor a, Vec2 pos, Vec2 size, eng::Color c) {
  Widget* w = parent->add(WidgetKind::Panel, name);
  w->anchor = a;
  w->position = pos;
  w->size = size;
  w->color = c;
  return w;
}

// A transparent container that lets presses through, used to show or hide its children together.
Widget* clearGroup(Widget* parent, const std::string& name) {
  Widget* w = panel(parent, name, Anchor::Stretch, {0, 0}, {0, 0}, {0, 0, 0, 0});
  w->blocksPointer = false;
  return w;
}

bool shown(const Widget* w) { return w && w->visible; }

// The thumbnails' templates that exist and have a catalog row, in slot order.
std::vector<int> addSlots() {
  // Collects slot numbers, not template ids; callers convert with TemplateOfThumb. A slot is
  // skipped when its template has no content kind or no stock row.
  std::vector<int> ks;
  for (int k = 0; k < 100; ++k) {
    int idp = UIParkJibAddThm::TemplateOfThumb(k);
    if (!jibcontent::hasKind(idp) || !DB::instance().dbJib.GetStockInfo(idp)) continue;
    ks.push_back(k);
  }
  // Kinds bought in units (the shop's goods, with their stock or price) come first, then
  // the free unlimited kinds; each group in slot order.
  std::stable_partition(ks.begin(), ks.end(), [](int k) {
    const JibStockInfo* row = DB::instance().dbJib.GetStockInfo(UIParkJibAddThm::TemplateOfThumb(k));
    // A stock of 999 marks an unlimited kind, here and in addJibSelect. stable_partition keeps the
    // slot order inside both groups, which a plain partition would not promise.
    return row && row->Stock < 999;
  });
  return ks;
}

// Material ids of the texture pages: rails take the metal and rail colours, the bank,
// edge and container pages the surfaces.
bool isRailMaterial(const std::string& n) { return n.rfind("rail_", 0) == 0 || n.rfind("metal", 0) == 0; }

}  // namespace

UIEditPark* UIEditPark::instance() { return g_instance; }

UIEditPark::UIEditPark() = default;
UIEditPark::~UIEditPark() = default;

void UIEditPark::awake() {
  g_instance = this;
  // The widgets are ready, though hidden, once awake ends; stock numbers are filled in later by
  // Init.
  build();
}

void UIEditPark::start() { Init(); }

// Besides its own instance pointer it clears the editor's link back to this screen, if that still
// points here, so the editor is not left with a dangling pointer.
void UIEditPark::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  if (ParkEditor* pe = ParkEditor::instance(); pe && pe->uiEditPark == this) pe->uiEditPark = nullptr;
  if (root && eng::UI::root().find("CanvasEditPark") == root) eng::UI::root().remove(root);
  root = nullptr;
}

CameraController* UIEditPark::cam() {
  if (!cameraController) cameraController = CameraController::instance();
  return cameraController;
}

// Finds the editor on first use and also registers this screen with it when no other is set. The
// result may be null, so callers check it.
ParkEditor* UIEditPark::editor() {
  if (!parkEditor) parkEditor = ParkEditor::instance();
  if (parkEditor && !parkEditor->uiEditPark) parkEditor->uiEditPark = this;
  return parkEditor;
}

// The text is logged even when the scene has no dialog to show it.
void UIEditPark::message(const std::string& text) {
  eng::Log::info(text);
  if (UIDialog* d = UIDialog::instance()) d->PutDialogOk(text);
}

// ---------------------------------------------------------------------------------
// Building

void UIEditPark::build() {
  if (root) return;
  root = eng::UI::root().add(WidgetKind::Panel, "CanvasEditPark");
  root->anchor = Anchor::Stretch;
  root->size = {0, 0};
  root->color = {0, 0, 0, 0};
  // The root covers the whole screen, so it must let presses through to the view; the boards on it
  // catch their own.
  root->blocksPointer = false;
  root->visible = false;

  // Selection outline: a thin orange frame round the screen.
  goOutline = clearGroup(root, "goOutline");
  const eng::Color oc{0.98f, 0.55f, 0.15f, 0.9f};
  panel(goOutline, "outlineTop", Anchor::Top, {0, 4}, {1920, 8}, oc)->blocksPointer = false;
  panel(goOutline, "outlineBottom", Anchor::Bottom, {0, -4}, {1920, 8}, oc)->blocksPointer = false;
  panel(goOutline, "outlineLeft", Anchor::Left, {4, 0}, {8, 1080}, oc)->blocksPointer = false;
  panel(goOutline, "outlineRight", Anchor::Right, {-4, 0}, {8, 1080}, oc)->blocksPointer = false;

  rectBlackL = panel(root, "rectBlackL", Anchor::Left, {0, 0}, {0, 1080}, {0, 0, 0, 1});
  rectBlackR = panel(root, "rectBlackR", Anchor::Right, {0, 0}, {0, 1080}, {0, 0, 0, 1});

  // Command board.
  RightBoard = panel(root, "RightBoard", Anchor::Right, {-310, 40}, {260, 900}, {0.05f, 0.07f, 0.12f, 0.55f});
  RightBoard->shape = eng::WidgetShape::Rounded;
  onNoSelectBoard = clearGroup(RightBoard, "onNoSelectBoard");
  onSelectBoard = clearGroup(RightBoard, "onSelectBoard");
  // Rows are 128 apart starting at 70, so row 2 sits at y = 326. Buttons of both groups use the
  // same rows because one group shows at a time.
  auto cmd = [&](Widget* part, const char* name, const std::string& label, int row) {
    return WidgetKit::addButton(part, name, label, Anchor::Top, {0, 70.0f + row * 128.0f}, {220, 104}, kFont);
  };
  btnAdd = cmd(onNoSelectBoard, "btnAdd", "ADD", 0);
  btnAdd->color = Style::kAccent;
  btnTexAll = cmd(onNoSelectBoard, "btnTexAll", "TEXTURE", 1);
  btnRelease = cmd(onNoSelectBoard, "btnRelease", "RELEASE", 2);
  btnExport = cmd(onNoSelectBoard, "btnExport", "SHARE", 3);
  btnReserve = cmd(onNoSelectBoard, "btnReserve", "SAVE", 4);
  btnEnd = cmd(onNoSelectBoard, "btnEnd", "END", 5);
  btnMove = cmd(onSelectBoard, "btnMove", "MOVE", 0);
  btnRot = cmd(onSelectBoard, "btnRot", "ROTATE", 1);
  btnScale = cmd(onSelectBoard, "btnScale", "SCALE", 2);
  btnCopy = cmd(onSelectBoard, "btnCopy", "COPY", 3);
  btnRemove = cmd(onSelectBoard, "btnRemove", "REMOVE", 4);
  btnTexEach = cmd(onSelectBoard, "btnTexEach", "TEXTURE", 5);
  btnSelectEnd = cmd(onSelectBoard, "btnSelectEnd", "DONE", 6);
  // The seventh row would reach close to the board's lower edge, so this button is lower in height
  // (80, not 104) and moves up from 838 to 828.
  btnSelectEnd->size = {220, 80};
  btnSelectEnd->position.y -= 10;

  UndoRedoBoard = clearGroup(root, "UndoRedoBoard");
  // Bottom left, clear of the camera's orbit sliders.
  btnUndo = WidgetKit::addButton(UndoRedoBoard, "btnUndo", "UNDO", Anchor::BottomLeft, {140, -80}, {220, 100}, kFont);
  btnRedo = WidgetKit::addButton(UndoRedoBoard, "btnRedo", "REDO", Anchor::BottomLeft, {380, -80}, {220, 100}, kFont);

  Widget* coin = panel(root, "goCoinHeader", Anchor::TopLeft, {230, 60}, {380, 84}, {0.05f, 0.07f, 0.12f, 0.7f});
  coin->shape = eng::WidgetShape::Rounded;
  coin->cornerRadius = 42;
  Widget* icon = panel(coin, "imgCoinHeader", Anchor::Left, {44, 0}, {52, 52}, {1, 1, 1, 1});
  icon->icon = "coin";
  icon->blocksPointer = false;
  txCoinHeaderNum = WidgetKit::addLeftLabel(coin, "txCoinHeaderNum", {80, 0}, {200, 70}, 38);
  btnCoinHeader = WidgetKit::addButton(coin, "btnCoinHeader", "+", Anchor::Right, {-42, 0}, {70, 70}, 44);

  buildAddBoard();
  buildTextureBoard();

  // Purchase pop-up.
  addPop = panel(root, "addPop", Anchor::Center, {-150, 0}, {720, 560}, Style::kPanel);
  addPop->shape = eng::WidgetShape::Rounded;
  addPop->modal = true;  // the add board is not drawn under the question
  imgAddPopThm = addPop->add(WidgetKind::Image, "imgAddPopThm");
  imgAddPopThm->anchor = Anchor::Top;
  imgAddPopThm->position = {0, 130};
  imgAddPopThm->size = {200, 200};
  imgAddPopThm->color = {1, 1, 1, 1};
  goAddPopCoinThm = panel(addPop, "goAddPopCoinThm", Anchor::Center, {-60, 20}, {52, 52}, {1, 1, 1, 1});
  goAddPopCoinThm->icon = "coin";
  goAddPopCoinThm->blocksPointer = false;
  txAddPopCoinNum = WidgetKit::addLabel(addPop, "txAddPopCoinNum", Anchor::Center, {30, 20}, {200, 60}, 42);
  txAddPopCoinNum->textColor = {0.98f, 0.82f, 0.3f, 1};
  txAddPop = WidgetKit::addLabel(addPop, "txAddPop", Anchor::Center, {0, 95}, {660, 60}, 38);
  btnAddPopYes = WidgetKit::addButton(addPop, "btnAddPopYes", "YES", Anchor::Bottom, {-150, -60}, {240, 90}, kFont);
  btnAddPopYes->color = Style::kAccent;
  btnAddPopNo = WidgetKit::addButton(addPop, "btnAddPopNo", "NO", Anchor::Bottom, {150, -60}, {240, 90}, kFont);
  addPop->visible = false;

  // Capture board: a viewfinder frame, the shutter and cancel.
  captureBoard = clearGroup(root, "captureBoard");
  const eng::Color fc{1, 1, 1, 0.85f};
  panel(captureBoard, "frameTop", Anchor::Center, {0, -300}, {1000, 6}, fc)->blocksPointer = false;
  panel(captureBoard, "frameBottom", Anchor::Center, {0, 300}, {1000, 6}, fc)->blocksPointer = false;
  panel(captureBoard, "frameLeft", Anchor::Center, {-500, 0}, {6, 600}, fc)->blocksPointer = false;
  panel(captureBoard, "frameRight", Anchor::Center, {500, 0}, {6, 600}, fc)->blocksPointer = false;
  btnCapture = WidgetKit::addButton(captureBoard, "btnCapture", "SHUTTER", Anchor::Right, {-170, 0}, {240, 240}, 38);
  btnCapture->color = Style::kAccent;
  btnCaptureCancel = WidgetKit::addButton(captureBoard, "btnCaptureCancel", "CANCEL", Anchor::BottomRight, {-170, -90},
                                          {240, 100}, kFont);
  captureBoard->visible = false;

  // Handlers.
  btnMove->onClick = [this] { toMove(); };
  btnRot->onClick = [this] { toRot(); };
  btnScale->onClick = [this] { toScale(); };
  btnAdd->onClick = [this] { toAdd(); };
  btnRemove->onClick = [this] { toRemove(); };
  btnCopy->onClick = [this] { toCopy(); };
  btnReserve->onClick = [this] { toReserve(); };
  btnUndo->onClick = [this] { toUndo(); };
  btnRedo->onClick = [this] { toRedo(); };
  btnEnd->onClick = [this] { toEnd(); };
  btnCapture->onClick = [this] {
    toCapture();
    capturePark();  // the shutter takes the picture
  };
  btnCaptureCancel->onClick = [this] { toCaptureCancel(); };
  btnAddPopYes->onClick = [this] { toAddPopYes(); };
  btnAddPopNo->onClick = [this] { toAddPopNo(); };
  btnTexAll->onClick = [this] { toTexAll(); };
  btnTexEach->onClick = [this] { toTexEach(); };
  btnRelease->onClick = [this] { toRelease(); };
  btnExport->onClick = [this] { toExport(); };
  btnSelectEnd->onClick = [this] { SelectEndUI(); };
  // The coin shop, as the header's own coin button opens it.
  btnCoinHeader->onClick = [] {
    // Runs the header button's own handler, so both buttons open the shop the same way. Nothing
    // happens while the header, its button or the handler is missing.
    if (UIHeader* h = UIHeader::instance(); h && h->btnAddCoin && h->btnAddCoin->onClick) h->btnAddCoin->onClick();
  };
  layoutForScreen();
}

void UIEditPark::buildAddBoard() {
  AddBoard = panel(root, "AddBoard", Anchor::Left, {60 + 660, 20}, {1320, 900}, {0.05f, 0.07f, 0.12f, 0.9f});
  AddBoard->shape = eng::WidgetShape::Rounded;
  Widget* title = WidgetKit::addLabel(AddBoard, "txAddTitle", Anchor::Top, {0, 44}, {1200, 60}, 40);
  title->text = "ADD";
  Widget* scroll = AddBoard->add(WidgetKind::Scroll, "scrollAdd");
  scroll->anchor = Anchor::Stretch;
  scroll->size = {20, 100};
  scroll->position = {0, 40};
  scroll->color = {0, 0, 0, 0};
  const std::vector<int> ks = addSlots();
  // Rounds up to whole rows: 15 thumbnails give (15 + 6) / 7 = 3 rows, and a content height of 3 *
  // 196 + 20 = 608.
  int rows = (static_cast<int>(ks.size()) + kThumbCols - 1) / kThumbCols;
  scroll->contentSize = {1280, rows * kThumbCell.y + 20};
  btnsThmObject.clear();
  thmsAddObject.clear();
  for (size_t n = 0; n < ks.size(); ++n) {
    int k = ks[n];
    // Remainder gives the column and quotient the row: n = 8 is column 1 of row 1, at x = 190 and
    // y = 206.
    Vec2 pos{14 + (n % kThumbCols) * kThumbCell.x, 10 + (n / kThumbCols) * kThumbCell.y};
    auto thm = std::make_unique<UIParkJibAddThm>(scroll, k, pos, kThumbSize);
    // Captures the slot k, not the position n: slots are skipped and reordered by addSlots, so the
    // two differ.
    thm->btn->onClick = [this, k] { addJibSelect(k); };
    btnsThmObject.push_back(thm->btn);
    // thmsAddObject owns the thumbnails; btnsThmObject keeps plain pointers to their buttons in
    // the same order.
    thmsAddObject.push_back(std::move(thm));
  }
  AddBoard->visible = false;
}

void UIEditPark::buildTextureBoard() {
  TextureBoard = panel(root, "TextureBoard", Anchor::Bottom, {-250, -230}, {1380, 340}, {0.05f, 0.07f, 0.12f, 0.9f});
  TextureBoard->shape = eng::WidgetShape::Rounded;
  const char* tabs[5] = {"GROUND", "BANK", "EDGE", "RAIL", "CONTAINER"};
  for (int i = 0; i < 5; ++i) {
    Widget* b = WidgetKit::addButton(TextureBoard, "btnTabTex" + std::to_string(i), tabs[i], Anchor::TopLeft,
                                     {110.0f + i * 230.0f, 40}, {220, 64}, 28);
    b->color = {0, 0.02f, 0.08f, 0.55f};
    b->onClick = [this, i] { toChangeTexTab(i); };
    btnsTabTex[i] = b;
  }
  auto page = [&](const char* name) {
    Widget* p = panel(TextureBoard, name, Anchor::Stretch, {0, 40}, {0, 80}, {0, 0, 0, 0});
    p->blocksPointer = false;
    p->visible = false;
    return p;
  };
  texGroundBoard = page("texGroundBoard");
  texBankBoard = page("texBankBoard");
  texRailBoard = page("texRailBoard");
  texCtnBoard = page("texCtnBoard");
  btnsThmTex.clear();
  // n is the place in the row, while id is what the press hands to toChangeTex: a floor number on
  // the ground page and an index into materialNames() on the others.
  auto thumb = [&](Widget* pg, int n, const std::string& name, const std::string& texPath, int id) {
    Widget* b = pg->add(WidgetKind::Button, name);
    b->anchor = Anchor::Left;
    b->pivot = {0, 0.5f};
    b->position = {24.0f + n * 108.0f, 20};
    b->size = {96, 96};
    b->color = {1, 1, 1, 1};
    b->texturePath = texPath;
    b->texture = eng::Resources::texture(texPath);
    b->onClick = [this, id] { toChangeTex(id); };
    btnsThmTex.push_back(b);
  };
  for (int f = 0; f < jibcontent::kFloorCount; ++f)
    thumb(texGroundBoard, f, "btnThmTex0_" + std::to_string(f), jibcontent::floorTexturePath(f), f);
  const auto& names = jibcontent::materialNames();
  // Separate counters keep each page's row free of gaps, although the ids on it may jump.
  int nb = 0, nr = 0, nc = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    const int id = static_cast<int>(i);
    const std::string path = "Texture/jib/" + names[i];
    if (isRailMaterial(names[i])) {
      thumb(texRailBoard, nr++, "btnThmTex3_" + std::to_string(id), path, id);
    } else {
      // A surface material gets one button on the bank page and one on the container page, under
      // different names. There is no "btnThmTex2_" because the BANK and EDGE tabs share a page.
      thumb(texBankBoard, nb++, "btnThmTex1_" + std::to_string(id), path, id);
      thumb(texCtnBoard, nc++, "btnThmTex4_" + std::to_string(id), path, id);
    }
  }
  TextureBoard->visible = false;
}

// Shifts positions relative to where build() put them, so a second run would shift them again. It
// needs the boards to exist, hence its place at the end of build().
void UIEditPark::layoutForScreen() {
  DB& db = DB::instance();
  if (db.IsWide) {
    RightBoard->position.x -= db.WideMargin;
    AddBoard->position.x -= db.WideMargin;
    btnUndo->position.x += db.WideMargin;
    btnRedo->position.x -= db.WideMargin;
  }
  const float w = static_cast<float>(eng::App::screenWidth()), h = static_cast<float>(eng::App::screenHeight());
  if (h > 0 && w / h < 1.777f) {
    const float f = (1.777f - w / h) * 0.5f + 1;
    rectBlackL->position.x *= f;
    rectBlackR->position.x *= f;
  }
}

void UIEditPark::Init() {
  // Called from start() and again from StartDesign(), so the stock numbers are ready whichever
  // comes first.
  if (inited_) return;
  inited_ = true;
  editor();
  DB& db = DB::instance();
  for (auto& t : thmsAddObject)
    if (const JibStockInfo* row = db.dbJib.GetStockInfo(t->id)) t->SetNum(*row);
}

// ---------------------------------------------------------------------------------
// Screen state

bool UIEditPark::IsActive() const {
  // Uses the cached camera or looks it up without storing it, since this method is const. The test
  // is the camera's mode; IsShowing() tests the overlay itself.
  const CameraController* c = cameraController ? cameraController : CameraController::instance();
  return c && c->mode == CameraController::DESIGN;
}

bool UIEditPark::IsShowing() const { return designing_ && root && root->visible; }
bool UIEditPark::IsAddBoardOpen() const { return shown(AddBoard); }
bool UIEditPark::IsTextureBoardOpen() const { return shown(TextureBoard); }
bool UIEditPark::IsAddPopOpen() const { return shown(addPop); }
bool UIEditPark::OnCapture() const { return shown(captureBoard); }

// Call after any step that may change the undo history. Without an editor or a jib list both
// buttons are hidden.
void UIEditPark::showUndoRedo() {
  ParkEditor* pe = editor();
  btnUndo->visible = pe && pe->jibList && pe->jibList->IsUndo();
  btnRedo->visible = pe && pe->jibList && pe->jibList->IsRedo();
}

void UIEditPark::StartDesign() {
  // Flags are reset one by one because the previous session may have ended with a board open or an
  // object selected.
  Init();
  designing_ = true;
  root->visible = true;
  RightBoard->visible = true;
  onNoSelectBoard->visible = true;
  UndoRedoBoard->visible = true;
  onSelectBoard->visible = false;
  goOutline->visible = false;
  AddBoard->visible = false;
  TextureBoard->visible = false;
  addPop->visible = false;
  captureBoard->visible = false;
  ParkEditor* pe = editor();
  // The editor is set up before the buttons, the undo state and the camera distance, all of which
  // are read from it below.
  if (pe) pe->InitDesign();
  showButtons(true);
  showUndoRedo();
  // Must follow showButtons(true), which shows SAVE unconditionally. On entry the button appears
  // only if there is a texture change or an undo step to save.
  btnReserve->visible = isChangeTex || (pe && pe->jibList && pe->jibList->IsUndo());
  if (CameraController* c = cam()) c->SetDesignPosition(pe ? pe->GetDistancePark() : 0);
  // Written on each opening, so the question follows a language changed since the last one.
  txAddPop->text = Tx("配置しますか？", "Place it here?");
  ResetHeaderCoin();
}

// Switches the commands of both groups at once; which of them the player sees still depends on
// onSelectBoard and onNoSelectBoard. Callers hide everything with false and then show again the
// few buttons that close their board.
void UIEditPark::showButtons(bool show) {
  for (Widget* b :
       {btnEnd, btnAdd, btnRemove, btnMove, btnRot, btnCopy, btnTexAll, btnTexEach, btnRelease, btnSelectEnd})
    b->visible = show;
  UndoRedoBoard->visible = show;
  // Only a released park can be handed on as a file.
  btnExport->visible = show && !DB::instance().IsParkClose();
  if (show) {
    ParkEditor* pe = editor();
    int idp = pe ? pe->SelectIdp : -1;
    // SCALE is hidden only while an object is selected and its kind is a glow prefab or 511. With
    // nothing selected the flag is set to true.
    btnScale->visible = !(ParkEditor::IsGlowPrefab(idp) || idp == 511) || !(pe && pe->SelectTransform);
    btnReserve->visible = true;
  } else {
    btnScale->visible = false;
    btnReserve->visible = false;
  }
}

void UIEditPark::ResetHeaderCoin() { txCoinHeaderNum->text = std::to_string(DB::instance().CurrentCoin); }

// ---------------------------------------------------------------------------------
// Selection feedback

void UIEditPark::Select() {
  ParkEditor* pe = editor();
  // The editor must have stored the selected kind before calling this; a negative SelectIdp means
  // no selection and leaves the boards as they are.
  if (!pe || pe->SelectIdp < 0) return;
  onNoSelectBoard->visible = false;
  onSelectBoard->visible = true;
  goOutline->visible = true;
  if (CameraController* c = cam()) c->SetGlow(false);
  btnRot->visible = true;
  btnScale->visible = !(ParkEditor::IsGlowPrefab(pe->SelectIdp) || pe->SelectIdp == 511);
  showUndoRedo();
}

void UIEditPark::SelectEndUI() {
  // The no-selection group being visible means nothing is selected on screen, so a repeated call
  // ends here.
  if (onNoSelectBoard->visible) return;
  onNoSelectBoard->visible = true;
  onSelectBoard->visible = false;
  goOutline->visible = false;
  if (CameraController* c = cam()) c->SetGlow(true);
  ParkEditor* pe = editor();
  // The texture board is closed before pe->SelectEnd(), while SelectIdp still tells that an object
  // was selected.
  if (pe && pe->SelectIdp >= 0 && TextureBoard->visible) TapGround();
  if (pe) pe->SelectEnd();
  showUndoRedo();
  btnReserve->visible = true;
}

void UIEditPark::TapGround() {
  EndTex();
  showUndoRedo();
}

// Undoes what toTex() set up: the commands and the camera sliders come back. When the board is
// closed already it returns, so it can be called freely.
void UIEditPark::EndTex() {
  if (!TextureBoard->visible) return;
  showButtons(true);
  TextureBoard->visible = false;
  if (CameraController* c = cam()) c->SetSlider(true);
  showUndoRedo();
}

// Refreshes the count on the thumbnails of this kind; a kind without a thumbnail or a stock row is
// passed over.
void UIEditPark::UpdateAddBoardInfo(int idp) {
  DB& db = DB::instance();
  for (auto& t : thmsAddObject)
    if (t->id == idp)
      if (const JibStockInfo* row = db.dbJib.GetStockInfo(idp)) t->SetNum(*row);
}

// ---------------------------------------------------------------------------------
// Commands

void UIEditPark::toMove() {
  if (ParkEditor* pe = editor()) pe->ToMove();
}
void UIEditPark::toRot() {
  if (ParkEditor* pe = editor()) pe->ToRot();
}
void UIEditPark::toScale() {
  if (ParkEditor* pe = editor()) pe->ToScale();
}
// Removing, like undo and redo below, changes the history, so the two buttons are brought up to
// date straight afterwards.
void UIEditPark::toRemove() {
  if (ParkEditor* pe = editor()) pe->ToRemove();
  showUndoRedo();
}
void UIEditPark::toUndo() {
  if (ParkEditor* pe = editor()) pe->ToUnRedo(true);
  showUndoRedo();
}
void UIEditPark::toRedo() {
  if (ParkEditor* pe = editor()) pe->ToUnRedo(false);
  showUndoRedo();
}

void UIEditPark::toCopy() {
  ParkEditor* pe = editor();
  if (!pe) return;
  // The limit is tested before copying: with one place left a copy is still made, and at NumJibMax
  // the message appears instead. Duplicate() returning false means this kind cannot be copied.
  if (pe->jibList->GetJibsCount() < pe->NumJibMax) {
    if (!pe->Duplicate())
      message(Tx("これはコピー出来ません\n[ADD]ボタンから追加して下さい",
                 "This cannot be copied.\nPlease add it with the [ADD] button."));
  } else {
    message(Tx("オブジェクトの数が最大値です\nこれ以上は増やせません",
               "The park holds the most objects it can.\nNo more can be added."));
  }
  showUndoRedo();
}

void UIEditPark::toReserve() {
  ParkEditor* pe = editor();
  if (!pe) return;
  pe->ReservePark();
  // The action count must be read before ResetAction() on the next line clears it.
  DB::instance().SetParkMove(pe->jibList->GetActionCount());
  pe->jibList->ResetAction();
  btnReserve->visible = false;
  btnUndo->visible = false;
  btnRedo->visible = false;
  // Together with the hidden undo buttons this marks the park as saved; StartDesign() reads the
  // flag to decide whether SAVE is offered.
  isChangeTex = false;
  message(Tx("保存しました", "Saved."));
}

void UIEditPark::toEnd() {
  eng::Log::info("toEnd");
  TextureBoard->visible = false;
  AddBoard->visible = false;
  RightBoard->visible = false;
  goOutline->visible = false;
  UndoRedoBoard->visible = false;
  addPop->visible = false;
  // The selection is dropped before the editor ends, and both come before the camera moves to the
  // menu position.
  if (ParkEditor* pe = editor()) {
    pe->SelectEnd();
    pe->End();
  }
  if (CameraController* c = cam()) {
    c->SetSlider(false);
    c->SetMenuPosition();
  }
  // Cleared before the controller is told, so IsShowing() is already false if it asks during
  // OpenEditPark(false).
  designing_ = false;
  root->visible = false;
  if (UIController* u = uiController ? uiController : UIController::instance()) u->OpenEditPark(false);
}

void UIEditPark::toAdd() {
  eng::Log::info("AD");
  Host::Call(Host::kShowAD);
  ParkEditor* pe = editor();
  if (!pe) return;
  // The same limit as for copying, checked here so that the player does not choose or pay for an
  // object that has no room.
  if (pe->jibList->GetJibsCount() < pe->NumJibMax) {
    // The button is a toggle, and wasOpen is what the other parts return to: closing the board
    // brings back sliders and commands, opening it takes both away.
    const bool wasOpen = AddBoard->visible;
    if (CameraController* c = cam()) c->SetSlider(wasOpen);
    ResetHeaderCoin();
    if (!wasOpen) pe->SelectEnd();
    showButtons(wasOpen);
    // showButtons(false) has just hidden this button as well; it is shown again because it also
    // closes the board.
    btnAdd->visible = true;
    AddBoard->visible = !wasOpen;
    if (!wasOpen) TextureBoard->visible = false;
    // Runs after the board's flag is set, since showAddPictures() does nothing while the board is
    // hidden.
    showAddPictures();
  } else {
    message(Tx("オブジェクトの数が最大値です\nこれ以上は増やせません",
               "The park holds the most objects it can.\nNo more can be added."));
  }
}

void UIEditPark::addJibSelect(int k) {
  UIParkJibAddThm* thm = nullptr;
  // Finds the thumbnail by template id, not by index, because the list order differs from the slot
  // order.
  for (auto& t : thmsAddObject)
    if (t->id == UIParkJibAddThm::TemplateOfThumb(k)) thm = t.get();
  if (!thm) return;
  thm->ShowPicture();
  imgAddPopThm->texture = thm->img->texture;
  imgAddPopThm->texturePath = thm->img->texturePath;
  // The kind is worked out from the picture's path, so ShowPicture() and the copying of the path
  // have to come first.
  idAdd = UIParkJibAddThm::TemplateOfPicture(imgAddPopThm->texturePath);
  const JibStockInfo* row = DB::instance().dbJib.GetStockInfo(idAdd);
  if (!row) return;
  // Owned units and unlimited kinds cost nothing. Stock 5 with Remain 2 gives "0" and no price;
  // Stock 5 with Remain 0 and Cost 300 shows "300"; Stock 999 gives "0".
  const bool free = row->Remain > 0 || row->Stock == 999;
  txAddPopCoinNum->text = free ? "0" : std::to_string(row->Cost);
  const bool showPrice = row->Stock < 999 && row->Remain <= 0;
  goAddPopCoinThm->visible = showPrice;
  txAddPopCoinNum->visible = showPrice;
  addPop->visible = true;
}

void UIEditPark::toAddPopYes() {
  DB& db = DB::instance();
  // The price is read back from the label that addJibSelect() filled, so that label must hold a
  // bare number. The "0" written for free kinds leads to placement without a purchase.
  const int price = std::atoi(txAddPopCoinNum->text.c_str());
  if (db.CurrentCoin < price) {
    message(Tx("コインが足りません", "Not enough coins."));
    return;
  }
  if (price <= 0) {
    exeAddJib();
    return;
  }
  const int id = idAdd;
  // Paid kinds are placed from the success callback, after BuyJib() has updated the stock. On
  // failure a message appears and the pop-up stays open, so the player can try again.
  db.UnlockJibSave(
      id, price,
      [this, id] {
        if (UIDialog* d = UIDialog::instance()) d->RemoveDialog();
        if (UIHeader* h = UIHeader::instance()) h->ResetHeaderInfo();
        DB::instance().dbJib.BuyJib(id);
        exeAddJib();
      },
      [this] { message(Tx("通信に失敗しました", "Failed to data connection.")); });
}

void UIEditPark::toAddPopNo() { addPop->visible = false; }

void UIEditPark::exeAddJib() {
  ParkEditor* pe = editor();
  if (!pe) return;
  // The object is created first; the boards then close, and the thumbnail count and coin number
  // are refreshed from the state after placing.
  pe->AppearJib(idAdd, true);
  addPop->visible = false;
  AddBoard->visible = false;
  showButtons(true);
  btnAdd->visible = true;
  if (CameraController* c = cam()) c->SetSlider(true);
  UpdateAddBoardInfo(idAdd);
  ResetHeaderCoin();
  showUndoRedo();
}

// Textures

void UIEditPark::toTexAll() {
  if (TextureBoard->visible)
    EndTex();
  else
    toTex();
}
// Both buttons share one toggle. Whether one object or the whole park is changed is not decided
// here: toChangeTex() passes just the tab and the texture id to the editor.
void UIEditPark::toTexEach() { toTexAll(); }

void UIEditPark::toTex() {
  // Hides all commands; the three needed to leave the board are shown again below, so this has to
  // come first.
  showButtons(false);
  AddBoard->visible = false;
  if (CameraController* c = cam()) c->SetSlider(false);  // the board takes the bottom of the view
  TextureBoard->visible = true;
  for (Widget* t : btnsTabTex) t->visible = true;
  // The board's own toggles stay usable while it is open.
  btnTexAll->visible = true;
  btnTexEach->visible = true;
  btnSelectEnd->visible = true;
  const int keep = nowTabTex;
  // toChangeTexTab() returns early when the tab is the current one. Setting -1 forces a full
  // refresh: a remembered 3 reopens RAIL, while 0 or less opens BANK.
  nowTabTex = -1;
  toChangeTexTab(keep > 0 ? keep : 1);
}

void UIEditPark::toChangeTexTab(int ti) {
  if (ti == nowTabTex) return;
  for (int i = 0; i < 5; ++i) btnsTabTex[i]->color = {0, 0.02f, 0.08f, i == ti ? 0.71f : 0.55f};
  // The tab shown is also lit, so the player sees which slot a thumbnail changes.
  for (int i = 0; i < 5; ++i) btnsTabTex[i]->textColor = i == ti ? Style::kAccent : Style::kLabel;
  texGroundBoard->visible = ti == 0;
  // BANK and EDGE show the same page; nowTabTex keeps them apart when a texture is chosen.
  texBankBoard->visible = ti == 1 || ti == 2;
  texRailBoard->visible = ti == 3;
  texCtnBoard->visible = ti == 4;
  nowTabTex = ti;
}

void UIEditPark::toChangeTex(int id) {
  // The tab number goes along as the slot to change, so the same texture id gives a bank change on
  // tab 1 and an edge change on tab 2.
  if (ParkEditor* pe = editor()) pe->ToChangeTex(nowTabTex, id);
  // Set so that StartDesign() offers SAVE even when the undo history is empty; toReserve() clears
  // it.
  isChangeTex = true;
}

// Release

void UIEditPark::toRelease() {
  DB& db = DB::instance();
  // The hourly limit is checked before anything is hidden, so a refusal leaves the screen as it
  // was.
  if (!db.IsParkReleaseDate()) {
    message(Tx("パークの公開は1時間に1回までです。前回の公開から1時間経つまでお待ち下さい",
               "Release is up to once per hour. Please wait until one hour has passed since the last release."));
    return;
  }
  // The selection and the boards go away before the picture is taken, so they do not stand in
  // front of the park.
  if (ParkEditor* pe = editor()) pe->SelectEnd();
  RightBoard->visible = false;
  goOutline->visible = false;
  UndoRedoBoard->visible = false;
  if (CameraController* c = cam()) c->SetSlider(false);
  UIDialog* d = UIDialog::instance();
  const std::string text = Tx("サムネイルを撮影します\nその後自動で公開されます",
                              "Please take capture for a thumbnail. It will be published automatically afterwards");
  // Without a dialog there is no OK to wait for, so the capture board opens at once.
  if (!d) {
    captureBoard->visible = true;
    return;
  }
  d->ActOk = [this] { captureBoard->visible = true; };
  d->PutDialogOk(text);
}

void UIEditPark::capturePark() {
  // The park picture is the screens' park capture; tests put their own shutter here.
  if (takeParkPicture) {
    takeParkPicture();
  } else if (UIController* u = uiController ? uiController : UIController::instance(); u && u->pictureController) {
    u->pictureController->TakePark();
  }
  // With a world the release finishes one second after the shutter, through the scheduler; without
  // one it finishes immediately.
  if (eng::World::exists())
    eng::World::current().scheduler().invoke(this, "endRelease", 1.0f, [this] { endRelease(); });
  else
    endRelease();
}

void UIEditPark::endRelease() {
  // The release is recorded here and not in toRelease(), so cancelling at the capture board does
  // not record one.
  DB::instance().SetLastRelease();
  RightBoard->visible = true;
  UndoRedoBoard->visible = true;
  if (CameraController* c = cam()) c->SetSlider(true);
  captureBoard->visible = false;
  btnExport->visible = true;
  message(Tx("公開しました", "Park was released."));
}

void UIEditPark::toExport() {
  std::string why;
  // An empty result means the park cannot be exported; why then holds the reason, which is added
  // to the message.
  auto park = ParkShare::FromPlayer(&why);
  if (!park) {
    message(Tx("パークを書き出せません\n", "The park cannot be saved as a file:\n") + why);
    return;
  }
  std::error_code ec;
  // The error code form does not throw. A folder that could not be made shows up as a failed write
  // below.
  std::filesystem::create_directories(eng::Files::dataPath("exports"), ec);
  // The file name comes from the owner's display name, so repeated exports under the same name use
  // the same path.
  const std::string path =
      eng::Files::dataPath("exports/" + ParkShare::SafeFileStem(park->owner.displayName) + ParkShare::kExtension);
  if (!eng::Files::writeText(path, ParkShare::Write(*park))) {
    message(Tx("パークを書き出せません", "The park could not be written to ") + path);
    return;
  }
  message(Tx("パークをファイルに書き出しました\n", "The park was saved as a file:\n") + path +
          Tx("\n友達に渡して遊んでもらおう", "\nGive it to a friend to ride."));
}

void UIEditPark::toCapture() {}

// Puts back what toRelease() hid: the command board, the undo board and the sliders. The selection
// was dropped there and does not return.
void UIEditPark::toCaptureCancel() {
  captureBoard->visible = false;
  RightBoard->visible = true;
  UndoRedoBoard->visible = true;
  if (CameraController* c = cam()) c->SetSlider(true);
}

// ---------------------------------------------------------------------------------
// Back and keyboard

void UIEditPark::BackAction() {
  // Back undoes edits one at a time before it leaves. An open add or texture board hides
  // UndoRedoBoard, and the capture board comes with RightBoard hidden, so in those modes this test
  // fails and the branch that closes the board is reached.
  if (shown(btnUndo) && shown(UndoRedoBoard) && shown(RightBoard)) {
    toUndo();
  } else if (OnCapture()) {
    toCaptureCancel();
  } else if (addPop->visible) {
    // Tested before the add board, because the pop-up lies over it: the first Back closes the
    // question and the next one the board.
    toAddPopNo();
  } else if (AddBoard->visible) {
    toAdd();
  } else if (TextureBoard->visible) {
    EndTex();
  } else if (onSelectBoard->visible) {
    SelectEndUI();
  } else {
    toEnd();
  }
}

void UIEditPark::showAddPictures() {
  if (!AddBoard->visible) return;
  for (auto& t : thmsAddObject) t->ShowPicture();
}

void UIEditPark::update() {

  // Nothing runs while the overlay is closed, so the design keys have no effect while the player
  // rides or is in the menu.
  if (!IsShowing()) return;
  showAddPictures();  // however the board was opened
  ResetHeaderCoin();  // a purchase in the coin shop shows at once
  keyboard();
}

void UIEditPark::keyboard() {
  // While a text field has the focus, or a dialog is open, letters and Delete must not edit the
  // park.
  if (eng::UI::focusedInput()) return;
  UIDialog* d = UIDialog::instance();
  if (d && d->IsDialogActive()) return;
  ParkEditor* pe = editor();
  if (!pe || !pe->OnDesign || OnCapture()) return;
  // The device names the sides; an input script names them "Ctrl" and "Shift".
  const bool ctrl = eng::Input::key("Left Ctrl") || eng::Input::key("Right Ctrl") || eng::Input::key("Ctrl");
  const bool shift = eng::Input::key("Left Shift") || eng::Input::key("Right Shift") || eng::Input::key("Shift");
  // Commands need the command board and no add board or pop-up, the same conditions under which
  // the buttons can be pressed.
  const bool commands = shown(RightBoard) && !AddBoard->visible && !addPop->visible;
  if (ctrl) {
    if (commands && eng::Input::keyDown("Z")) shift ? toRedo() : toUndo();
    if (commands && eng::Input::keyDown("Y")) toRedo();
    if (commands && eng::Input::keyDown("S")) toReserve();
    // Returns even when no command matched. Otherwise Ctrl+Z would go on to the plain Z below and
    // remove the selection, and Ctrl+S would also count as a movement key.
    return;
  }
  if (commands && pe->SelectTransform && (eng::Input::keyDown("Delete") || eng::Input::keyDown("Z"))) toRemove();
  // With Shift held, the movement keys nudge the selection by half a metre on the ground
  // and Q / E turn it by 5 degrees; each nudge is one undo step.
  if (shift && commands && pe->SelectTransform) {
    eng::Transform& t = *pe->SelectTransform;
    Vec3 step{0};
    // Opposite keys in the same frame cancel out, leaving a zero step and no undo entry.
    if (eng::Input::keyDown("Right") || eng::Input::keyDown("D")) step.x += 0.5f;
    if (eng::Input::keyDown("Left") || eng::Input::keyDown("A")) step.x -= 0.5f;
    if (eng::Input::keyDown("Up") || eng::Input::keyDown("W")) step.z += 0.5f;
    if (eng::Input::keyDown("Down") || eng::Input::keyDown("S")) step.z -= 0.5f;
    float turn = (eng::Input::keyDown("E") ? 5.0f : 0.0f) - (eng::Input::keyDown("Q") ? 5.0f : 0.0f);
    if (step != Vec3{0} || turn != 0) {
      t.setPosition(t.position() + step);
      if (turn != 0) {
        Vec3 e = t.eulerAngles();
        t.setEulerAngles(Vec3{e.x, e.y + turn, e.z});
      }
      // The jib list is told after position and angle are both set, so a nudge with a turn is
      // recorded as one change.
      pe->jibList->SetInfo(t.gameObject());
      pe->marking();  // cursors follow
      showUndoRedo();
    }
    // Keeps the movement keys from panning the camera as well while Shift nudges an object.
    return;
  }
  CameraController* c = cam();
  if (!c || c->mode != CameraController::DESIGN) return;
  eng::Transform& ct = c->transform();
  // Pan on the ground plane with the movement keys, faster the farther the camera is.
  const Vec2 stick{eng::Input::axis("Horizontal"), eng::Input::axis("Vertical")};
  const float dt = eng::Time::unscaledDeltaTime();
  // Speed follows the distance to the selection, or 1.5 times the camera height without one, but
  // is at least 10. At height 20 that gives 30, and a full stick then pans 30 * 0.8 = 24 units a
  // second.
  const float dist = std::max(10.0f, pe->SelectTransform ? glm::length(ct.position() - pe->SelectTransform->position())
                                                         : std::fabs(ct.position().y) * 1.5f);
  if (glm::length(stick) > 0.05f && dt > 0) {
    Vec3 f = ct.forward();
    f.y = 0;
    // Looking straight down, the forward direction has no length on the ground plane and could not
    // be normalised; the camera's up direction then shows which way is forward.
    if (glm::length(f) < 1e-3f) f = ct.up();
    f.y = 0;
    f = glm::normalize(f);
    // The forward direction turned a quarter on the ground: forward (0, 0, 1) gives right (1, 0,
    // 0).
    const Vec3 r{f.z, 0, -f.x};
    ct.setPosition(ct.position() + (r * stick.x + f * stick.y) * dist * 0.8f * dt);
  }
  // The wheel zooms along the view, as a pinch does.
  const float wheel = eng::Input::scrollDelta();
  if (wheel != 0 && !eng::Input::pointerOverUI()) {
    // One wheel unit moves the camera by 12% of the distance, so 1.2 units at the minimum of 10. A
    // step that would end at a height of 1 or below, or 400 or above, is dropped whole, not
    // shortened.
    const Vec3 next = ct.position() + ct.forward() * wheel * dist * 0.12f;
    if (next.y > 1.0f && next.y < 400.0f) ct.setPosition(next);
  }
}
