// The park list: other skaters' parks in two tabs, new parks (48 slots) and picked parks
// (24 slots), four to a row. A slot shows the park's picture and its owner; tapping it
// opens the owner's pop-up (UIPopGoPark), whose go button leaves for that park.
//
// Widgets: panel "goOther" with "txOtherTitle", the tabs "btnTabNew" / "btnTabPick", the
// tab panels "goNew" / "goPick" holding the scroll views "scrollNew" / "scrollPick" and
// their contents "goContentNew" / "goContentPick"; slot i is "btnParkNew<i>" /
// "btnParkPick<i>" with its picture "imgParkNew<i>" and owner "txParkNew<i>" (Pick alike).
#pragma once

#include <string>
#include <vector>

#include "ui/MenuPanel.h"

class TextTable;

class UIOtherPark : public MenuPanel<UIOtherPark> {
 public:
  static constexpr int kNewSlots = 48;
  static constexpr int kPickSlots = 24;
  static constexpr float kSlotStep = 300;  // reference pixels between slots

  eng::Widget* btnTabNew = nullptr;
  eng::Widget* btnTabPick = nullptr;
  eng::Widget* goNew = nullptr;
  eng::Widget* goPick = nullptr;
  eng::Widget* goContentNew = nullptr;
  eng::Widget* goContentPick = nullptr;
  // The slot pictures of each grid, in slot order.
  std::vector<eng::Widget*> imgThms, imgThmsPick;
  // Height of each grid's content (300 a row) and its y position (-height / 2), as the
  // grid was last built.
  float contentHeightNew = 300, contentHeightPick = 300;
  float contentYNew = 0, contentYPick = 0;

  // Where slot i of an n-slot grid sits relative to the slot template, x right and y up:
  // (300 (i mod 4), -300 (i div 4 - ((n - 4) div 4) / 2)).
  static eng::Vec2 SlotOffset(int i, int n);
  // The slot template's place in its content (the first column, the content's middle).
  static constexpr eng::Vec2 kTemplatePos{-450, 0};

  void ShowOtherParks(bool isShow);
  void OpenNewTab();
  void OpenPickTab();
  bool IsNewTabShown() const;

  // Showing, or stepped aside for the pop-up that was opened from it.
  bool IsActive() const { return (root && root->visible) || covered; }
  // The pop-up of a skater takes the screen's place (its preview skater stands where the
  // list was) and gives it back when it closes.
  void Cover(bool isCovered);
  bool covered = false;

  static const TextTable& texts();

  void update() override;

 private:
  friend class MenuPanel<UIOtherPark>;
  void build();
  void buildGrid(bool isNew, int n);
  void relabel();
  eng::Widget* txTitle_ = nullptr;
  eng::Widget* scrollNew_ = nullptr;
  eng::Widget* scrollPick_ = nullptr;
  // Slots whose picture is still to be drawn (a few are filled each frame).
  std::vector<std::pair<eng::Widget*, std::string>> pendingPictures_;
};
