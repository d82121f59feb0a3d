// The settings panel: the start of the player's ID, three two-way switches (language,
// sound, bots) worked by tap or drag, and the policy page. The switches change DB at
// once; the values are stored when the panel is closed with Back (UIController).
//
// Widgets: panel "goUiSetting" with "txId", the switch halves "btnLangEn" / "btnLangJa",
// "btnSoundOn" / "btnSoundOff", "btnBotOn" / "btnBotOff", their knobs "rectLang",
// "rectSound", "rectBot", and "btnPolicy"; the policy page "goPolicy" with
// "goTxPolicyJa", "goTxPolicyEn", "btnPolicyDetail" (shown only when the "policyUrl"
// setting holds an address) and "btnPolicyClose".
#pragma once

#include <functional>
#include <string>

#include "fx/ButtonUD.h"
#include "ui/MenuPanel.h"

namespace eng {
class Widget;
}
class TextTable;

class UISetting : public MenuPanel<UISetting> {
 public:
  eng::Widget* txId = nullptr;
  eng::Widget* btnLangJa = nullptr;
  eng::Widget* btnLangEn = nullptr;
  eng::Widget* btnSoundOn = nullptr;
  eng::Widget* btnSoundOff = nullptr;
  eng::Widget* btnBotOn = nullptr;
  eng::Widget* btnBotOff = nullptr;
  eng::Widget* rectLang = nullptr;
  eng::Widget* rectSound = nullptr;
  eng::Widget* rectBot = nullptr;
  eng::Widget* btnPolicy = nullptr;
  eng::Widget* goPolicy = nullptr;
  eng::Widget* goTxPolicyJa = nullptr;
  eng::Widget* goTxPolicyEn = nullptr;
  eng::Widget* btnPolicyDetail = nullptr;

  // The press-and-release behaviour of each switch half.
  ButtonUD udLangJa, udLangEn, udSoundOn, udSoundOff, udBotOn, udBotOff;

  // Knob x (layout units, from the switch's left edge): left = English / on, right =
  // Japanese / off. A drag of more than kDrag reference pixels counts as a slide.
  static constexpr float kKnobLeft = 45, kKnobRight = 215, kDrag = 20;
  // The setting that holds the policy page's address (empty: no browser button).
  static constexpr const char* KeyPolicyUrl = "policyUrl";
  // Opens an address in the desktop's browser; the desktop shell sets it.
  static std::function<void(const std::string&)> urlOpener;

  void SetInfo();
  void Show(bool isShow);
  void SoundOn();
  void SoundOff();
  void AIOn();
  void AIOff();
  void resetPolicyText();
  bool IsPolicyBack();
  void ShowPolicy();
  void OpenPolicyDetail();

  // The ID text: the first 10 characters of an ID.
  static std::string IdText(const std::string& userId);

  static const TextTable& texts();

  void onDestroy() override;

 private:
  friend class MenuPanel<UISetting>;
  void build();
  void relabel();
  void setLang(const std::string& lang);
  eng::Widget* txTitle_ = nullptr;
  eng::Widget* txLangLabel_ = nullptr;
  eng::Widget* txSoundLabel_ = nullptr;
  eng::Widget* txBotLabel_ = nullptr;
  eng::Widget* txPolicyTitle_ = nullptr;
  eng::Widget* btnPolicyClose_ = nullptr;
};
