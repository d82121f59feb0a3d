// The visitors of the player's released park: a list of rows (face, name, time, EX), each
// opening the visitor's pop-up; while the park is not released, a panel says how to
// release it.
//
// Widgets: panel "goVisitor" with "txVisitorTitle", the count "txVisitorNum", the scroll
// view "scrollVisitor" with its content "goListContent", the closed-park panel "goClose"
// with "txClose1" and "txClose2"; row k is "btnVisitor<k>" with "imgVisitorFace<k>",
// "txVisitorName<k>", "txVisitorTime<k>" and "txVisitorEx<k>".
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "data/BotInfo.h"
#include "ui/MenuPanel.h"

class TextTable;

// One row of the visitor list.
class UIVisitorBar {
 public:
  eng::Widget* button = nullptr;
  eng::Widget* imgFace = nullptr;
  eng::Widget* txName = nullptr;
  eng::Widget* txTime = nullptr;
  eng::Widget* txEx = nullptr;
  std::function<void()> TapAction;

  // A row under `parent` (row k's names), hidden until SetInfo fills it.
  UIVisitorBar(eng::Widget* parent, int k);
  // The visit's name, time (less DB.GapDeviceTime), EX and face.
  void SetInfo(const VisitorInfo& vi);
};

class UIVisitor : public MenuPanel<UIVisitor> {
 public:
  static constexpr float kRowHeight = 150;
  static constexpr float kViewHeight = 750;  // five rows show at once

  eng::Widget* goListContent = nullptr;
  eng::Widget* txVisitorNum = nullptr;
  eng::Widget* goClose = nullptr;
  std::vector<std::unique_ptr<UIVisitorBar>> bars;
  float contentHeight = kViewHeight;
  float contentY = 0;

  // Fills the screen (once: a list that holds rows stays as it is).
  void SetInfo();
  void Show(bool isShow);
  // The closed-park texts in the current language.
  void ResetClosedTexts();
  // Where row k sits below the row template (reference pixels, y up): (0, -(150 k + 75)).
  static eng::Vec2 RowOffset(int k) { return {0, -(kRowHeight * static_cast<float>(k) + 75)}; }

  // Showing, or stepped aside for the pop-up that was opened from it.
  bool IsActive() const { return (root && root->visible) || covered; }
  // The pop-up of a skater takes the screen's place (its preview skater stands where the
  // list was) and gives it back when it closes.
  void Cover(bool isCovered);
  bool covered = false;

  static const TextTable& texts();

 private:
  friend class MenuPanel<UIVisitor>;
  void build();
  eng::Widget* txTitle_ = nullptr;
  eng::Widget* txClose1_ = nullptr;
  eng::Widget* txClose2_ = nullptr;
  eng::Widget* scroll_ = nullptr;
};
