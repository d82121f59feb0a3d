// Texts shown with the language "en" are English: every text table, every trick name on
// the riding HUD and every visible text after a walk through the menu screens.
#include "ui/Texts.h"

#include <functional>

#include "data/TrickInfo.h"
#include "screens_fixture.h"
#include "ui/TrickNames.h"

namespace {

TEST(Texts, CjkDetection) {
  struct Case {
    const char* text;
    bool cjk;
  };
  // The false rows include arrows, accents, dashes and quotation marks, so a plain test for
  // non-ASCII bytes would fail. Han, kana, Hangul and even a full-width Latin letter count, and
  // one such character in a longer text is enough.
  const Case cases[] = {
      {"Quit the game?", false},
      {"150 EX\n↓\nSTAMINA +50", false},
      {"Ça va — «oui»", false},
      {"次桥", true},
      {"スキップ", true},
      {"X 10\n購入しますか？", true},
      {"Ｘ", true},
      {"한국어", true},
      {"", false},
      {"\xE3\x81", false},  // a cut-off sequence is not a character
  };
  for (const Case& c : cases) EXPECT_EQ(Texts::HasCJK(c.text), c.cjk) << c.text;
}

TEST(Texts, FormatFillsNumberedPlaces) {
  EXPECT_EQ(Texts::Format("{0} of {1}, {0}", {"a", "b"}), "a of b, a");
  // A number beyond the arguments and a place that is not a number both stay in the text as
  // written.
  EXPECT_EQ(Texts::Format("{2} {x}", {"a"}), "{2} {x}");
}

TEST(Texts, EveryTableHasAnEnglishTextWithoutCjkAndAJapaneseOne) {
  // With no tables registered the loop below would pass without checking anything.
  ASSERT_FALSE(TextTable::all().empty());
  int tables = 0;
  for (const TextTable* t : TextTable::all()) {
    ++tables;
    for (const TextEntry& e : t->entries) {
      EXPECT_FALSE(Texts::HasCJK(e.en)) << t->screen << "." << e.id << ": " << e.en;
      EXPECT_NE(std::string(e.en), "") << t->screen << "." << e.id;
      EXPECT_NE(std::string(e.ja), "") << t->screen << "." << e.id;
    }
  }
  // The dialog, header, menu, panels, settings and hub keep their texts in tables.
  for (const char* screen :
       {"Dialog", "Header", "MainMenu", "Ex", "Class", "Rank", "Setting", "Controller", "TrickNames"}) {
    bool found = false;
    for (const TextTable* t : TextTable::all()) found = found || std::string(t->screen) == screen;
    EXPECT_TRUE(found) << screen;
  }
}

using EnglishScreens = ParkScreens;

// Every visible text of the tree (labels, buttons, inputs).
void visibleTexts(const eng::Widget& w, std::vector<std::string>& out) {
  // A hidden widget ends the walk for its whole subtree, whatever its children say about
  // themselves.
  if (!w.visible) return;
  // The widget's name goes in front so that a finding can be located and a single widget can be
  // left out by its prefix.
  if (!w.text.empty()) out.push_back(w.name + ": " + w.text);
  for (const auto& c : w.children()) visibleTexts(*c, out);
}

TEST_F(EnglishScreens, TrickNamesOnTheHudAreEnglish) {
  load();
  UISkate* hud = uic->uiSkate;
  ASSERT_NE(hud, nullptr);
  DB& db = DB::instance();
  // Goes through the whole catalog, because one name without an English form is enough to put
  // Japanese or Chinese text on the HUD.
  for (const TrickInfo& t : db.dbTrick.TrickInfoes) {
    hud->SetTrick(t, 1.0f);
    hud->SetTrickNext(t);
    EXPECT_FALSE(Texts::HasCJK(hud->txTrick->text)) << t.ID << " " << hud->txTrick->text;
    EXPECT_FALSE(Texts::HasCJK(hud->txTrickNext->text)) << t.ID << " " << hud->txTrickNext->text;
  }
  EXPECT_EQ(TrickDisplayName(*db.dbTrick.GetTrickInfo(129)), "BOARD SLIDE");
  EXPECT_EQ(TrickDisplayName(*db.dbTrick.GetTrickInfo(998)), "COFFIN SLIDE");
  EXPECT_EQ(TrickDisplayName(*db.dbTrick.GetTrickInfo(110)), "KICK FLIP");
  // The name is chosen at each call, so switching the language takes effect without loading again.
  db.Lang = "ja";
  EXPECT_EQ(TrickDisplayName(*db.dbTrick.GetTrickInfo(129)), "次桥");  // the catalog's own name
}

TEST_F(EnglishScreens, WalkThroughEveryScreenShowsNoCjk) {
  load();
  DB& db = DB::instance();
  db.VisitAddVisitor = 2;
  // Findings are gathered and judged once at the end, so one run lists every place instead of
  // stopping at the first.
  std::vector<std::string> bad;
  auto check = [&](const std::string& where) {
    std::vector<std::string> texts;
    visibleTexts(eng::UI::root(), texts);
    for (const std::string& t : texts) {
      // The language switch names Japanese in Japanese, as language switches do.
      if (t.rfind("btnLangJa: ", 0) == 0) continue;
      if (Texts::HasCJK(t)) bad.push_back(where + " | " + t);
    }
  };
  check("riding");
  toMenu();
  menu->SetInfoVisit();
  check("menu");
  // Each row is a path of taps starting at the menu. The texts are checked after every tap, so a
  // row of three covers the shop, its question and the answer.
  const std::vector<std::vector<std::string>> walks = {
      {"btnEx", "btnExCoin"},
      {"btnEx", "btnExSta"},
      {"btnRank"},
      {"btnClass", "btnOk"},
      {"btnSetting", "btnPolicy"},
      {"btnSetting"},
      {"btnBattle"},
      {"btnAddCoin", "btnCoin1000"},
      {"btnAddCoin", "btnCoin1000", "btnYes"},
      {"btnAddX", "btnX300"},
      {"btnAddSta"},
      {"btnEditSkater"},
      {"btnEditTrick"},
      {"btnEditTrick", "btnGachaListOpen"},
      {"btnEditPark"},
      {"btnEditPark", "btnAdd"},
      {"btnVisitor"},
  };
  for (const auto& walk : walks) {
    std::string where;
    for (const std::string& b : walk) {
      tap(b);
      where += b + " ";
      check(where);
    }
    // Two Backs cover a panel with something open on top of it. For a shallower path they may go
    // past the menu, in which case it is opened again below.
    uic->back();
    uic->back();
    if (!menu->IsActive()) toMenu();
  }
  // A name of 40 letters is refused, which brings up a message that no walk reaches.
  header->EndNameEdit(std::string(40, 'a'));
  check("name too long");
  dlg->RemoveDialog();
  uic->StartGacha(11);
  check("gacha");
  dlg->RemoveDialog();
  // Both values are set by hand so that CheckRental() has its offer to make.
  db.LoginCount = 9;
  db.PhaseRental = 0;
  uic->CheckRental();
  check("rental offer");
  uic->RentalDialogA();
  check("rental end A");
  uic->RentalDialogB();
  check("rental end B");
  uic->RentalDialogC();
  check("rental end C");
  dlg->RemoveDialog();
  uic->back();
  check("quit");
  dlg->RemoveDialog();
  // Into a battle: the entry list, the ranking and the messages.
  toMenu();
  tap("btnBattle");
  tap("btnYes");
  eng::Scenes::applyPending();
  // The battle runs for 70 s before its texts are read, once, at the end.
  runFor(70.0f);
  check("battle");
  EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

}  // namespace
