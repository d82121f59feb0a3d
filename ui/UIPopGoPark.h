// The pop-up of one skater: the name, the look on a posed preview skater beside the panel,
// the park's picture and the go button that leaves for that skater's park (or, for the
// player's own name, asks to go home).
//
// Widgets: panel "goPop" with "txPopName", "txPopPark" (the park label), "imgPopPark",
// the not-released marker "goNotOpen", the go button "btnGoPark" and "btnPopClose".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/MenuPanel.h"

namespace eng {
struct Texture;
}
class SkaterEdit;
class TextTable;

class UIPopGoPark : public MenuPanel<UIPopGoPark> {
 public:
  eng::Widget* txName = nullptr;
  eng::Widget* txPark = nullptr;
  eng::Widget* imgPark = nullptr;
  eng::Widget* goNotOpen = nullptr;
  eng::Widget* btnGoPark = nullptr;

  std::string currentUserName;
  std::string CurrentStrWear;
  std::string CurrentStrTrick;
  bool currentIsOpen = false;
  std::function<void()> ActChangePark;  // run before leaving for a park
  int dressings = 0;                    // how often the preview was dressed (tests)

  void ShowPopup(bool isOpen, const std::string& uname, const std::string& dname, const std::string& wear,
                 const std::string& trick, std::shared_ptr<eng::Texture> sprite);
  bool IsPop() const { return IsActive(); }
  void ClosePop();
  // The go button.
  void toChangePark();

  static const TextTable& texts();
  void onDestroy() override;

 private:
  friend class MenuPanel<UIPopGoPark>;
  void build();
  void dressPreview();
  void posePreview();
  eng::GameObject* previewHolder_ = nullptr;
  SkaterEdit* preview_ = nullptr;
  eng::Widget* btnClose_ = nullptr;
};
