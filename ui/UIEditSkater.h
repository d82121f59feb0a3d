// The skater edit screen: the player picks a category (body, head, top, pants, shoes,
// deck), then an item, a colour and a variant from rows of thumbnails, and sees each
// change on the posing skater at once. Items not owned show their COIN price; the pay
// button buys all of them at once. Leaving with unpaid items puts them back.
//
// Widgets (under the UI root, panel "CanvasEditSkater"):
//   "goWearRoot" with the category buttons "btnWear0" (body) ... "btnWear5" (deck);
//   "goThms" with "txThmTitle" and the rows: items "btnTex0".."btnTex9" (each with its
//   thumbnail "imgTex<i>" and price tag "priceTag<i>" / "price<i>"), colours
//   "btnColor0".."btnColor9", variants "btnType0".."btnType4"; the inner-top marker
//   "btnInnerSelector" with "priceTagSelectInner" / "priceSelectInner";
//   "priceTagSelect" / "priceSelect" (the chosen item's price); the pay button
//   "btnCheck" with "txCheckNum".
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "appearance/WearCode.h"
#include "engine/object.h"

namespace eng {
class Widget;
struct Texture;
}  // namespace eng
class SkaterEdit;
class UIController;

class UIEditSkater : public eng::Behaviour {
 public:
  enum Category : int { BODY = 0, HEAD = 1, TOP = 2, PANTS = 3, SHOES = 4, DECK = 5 };

  // The driver of the skater being dressed (the player's, found through the hub when unset).
  SkaterEdit* skedi = nullptr;
  UIController* controller = nullptr;
  // Runs the face capture after a face change; unset, the screen goes back to the menu.
  std::function<void()> faceCapture;

  eng::Widget* goWearRoot = nullptr;
  std::array<eng::Widget*, 6> btnsWearSelect{};
  eng::Widget* goThms = nullptr;
  eng::Widget* txThmTitle = nullptr;
  eng::Widget* goWakuBtnsTex = nullptr;
  eng::Widget* goWakuBtnsColors = nullptr;
  eng::Widget* goWakuBtnsType = nullptr;
  std::array<eng::Widget*, 10> btnsTex{};
  std::array<eng::Widget*, 10> imgsTex{};
  std::array<eng::Widget*, 10> btnsColor{};
  std::array<eng::Widget*, 10> imgsColor{};
  std::array<eng::Widget*, 5> btnsType{};
  std::array<eng::Widget*, 5> imgsType{};
  std::array<eng::Widget*, 10> priceTags{};
  std::array<eng::Widget*, 10> prices{};
  std::array<eng::Widget*, 3> eachSelectors{};
  eng::Widget* priceTagSelect = nullptr;
  eng::Widget* priceSelect = nullptr;
  eng::Widget* innerSelector = nullptr;
  eng::Widget* btnInnerSelector = nullptr;
  eng::Widget* priceTagSelectInner = nullptr;
  eng::Widget* priceSelectInner = nullptr;
  eng::Widget* BtnCheck = nullptr;
  eng::Widget* txCheckNum = nullptr;

  std::array<int, 3> personsSelector{0, 2, 0};
  std::array<std::array<int, 3>, 2> headsSelector{{{2, 1, 0}, {4, 1, 0}}};
  std::array<std::array<int, 3>, 2> topsSelector{{{1, 0, 0}, {1, 0, 0}}};
  std::array<std::array<int, 3>, 2> pantsSelector{{{2, 4, 0}, {1, 4, 0}}};
  std::array<std::array<int, 3>, 2> shoesSelector{};
  std::array<std::array<int, 3>, 5> decksSelector{};
  std::array<std::array<int, 6>, 5> cordinatePrices{};
  std::array<int, 6> defaultCordinate{};
  int defaultInner = 1;
  int lockInnerId = -1;
  int lockInnerPrice = 0;
  int sex = 0;

  void SetAllSelector(const WearCode::Table& texs);
  void ShowRootMenu(bool isStart);
  bool IsActive() const;
  bool IsThmActive() const;
  void BackRoot();
  // The hub's Back action for this screen: true when it handled the step.
  bool BackStep();

  // The taps (public so tests and scripts can drive them like the buttons do).
  void OpenCategory(int category, bool open);
  void changeTex(int n);
  void changeColor(int n);
  void changeType(int n);
  void tapInner();
  void check();
  int OpenCategoryIndex() const { return category_; }
  int Total() const;

  void awake() override;
  void onDestroy() override;

 private:
  void build();
  SkaterEdit* edit();
  int body() const { return personsSelector[0]; }
  int row() const { return sex > 1 ? 0 : sex; }
  std::array<int, 3>& selector(int category);
  void setPriceTags(int category);
  void setCheckBtn(int category, int n);
  void showHumanCategories();
  void refreshRows();
  void placeMarker(int which, int index);
  void lockInner(int top, int variant);
  void clearInnerLock();
  void hideSelectionTags();
  bool owned(int category, int item) const;
  int price(int category, int item) const;
  eng::Widget* canvas_ = nullptr;
  int category_ = -1;
  int marker_[3] = {-1, -1, -1};
};
