/*
 * Holds a fixed table of 150 tricks and a parallel list of signed copy counts, and answers from
 * the two which trick comes next, what it scores and whether it may be switched off. Table and
 * counts share one index, so PositionOf turns an ID into that index before a count is touched by
 * ID. Draws, rentals and switching change the counts but leave the queues alone; the queues are a
 * snapshot that follows at the next SetQueueTrick. The counts leave as one text through
 * setStrTrick, while switched-off positions are stored apart by SaveInactives and put back by
 * SetInactiveTricks once the counts are loaded.
 */
#include "data/DBTrick.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "data/DB.h"
#include "data/Prefstash.h"
#include "data/TextUtil.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"

namespace {

using T = TrickInfo::TrickType;

// Row order is part of the data format: saved trick strings and the inactive list refer to rows by
// position, and the draw picks from position ranges. A row moved or inserted here changes what
// stored texts mean.
std::vector<TrickInfo> buildCatalog() {
  std::vector<TrickInfo> c = {
      {0, 5, T::NOLLIE, 950, "360前体转身", "DragonFlip"},
      {1, 5, T::FLIP, 900, "360前体转身", "DragonFlip"},
      {2, 5, T::GRAB, 850, "超级帅哥", "SuperDude"},
      {3, 4, T::NOLLIE, 750, "前体转身", "ForwardFlip"},
      {4, 4, T::FLIP, 700, "前体转身", "ForwardFlip"},
      {5, 4, T::NOLLIE, 750, "前脚IMPOSSIBLE", "FrontFootImpossible"},
      {6, 4, T::FLIP, 700, "前脚IMPOSSIBLE", "FrontFootImpossible"},
      {7, 4, T::NOLLIE, 750, "360二次转身", "360DoubleFlip"},
      {8, 4, T::FLIP, 700, "360二次转身", "360DoubleFlip"},
      {9, 4, T::ONEFOOT, 650, "空中行走", "AirWalk"},
      {10, 4, T::ONEFOOT, 650, "尾部行走", "TailWalk"},
      {11, 4, T::GRAB, 650, "双脚离板", "NoFoot"},
      {12, 4, T::GRAB, 650, "CHRIST AIR", "ChristAir"},
      {13, 4, T::GRAB, 650, "ROCKET AIR", "RocketAir"},
      {14, 3, T::NOLLIE, 550, "不可能的", "Impossible"},
      {15, 3, T::FLIP, 500, "不可能的", "Impossible"},
      {16, 3, T::NOLLIE, 550, "怪兽 翻转", "MonsterFlip"},
      {17, 3, T::FLIP, 500, "怪兽 翻转", "MonsterFlip"},
      {18, 3, T::NOLLIE, 550, "噩梦 翻转", "NightmareFlip"},
      {19, 3, T::FLIP, 500, "噩梦 翻转", "NightmareFlip"},
      {20, 3, T::NOLLIE, 550, "360 翻转", "360Flip"},
      {21, 3, T::FLIP, 500, "360 翻转", "360Flip"},
      {22, 3, T::NOLLIE, 550, "360 向内脚跟翻转", "360InwardHeelFlip"},
      {23, 3, T::FLIP, 500, "360 向内脚跟翻转", "360InwardHeelFlip"},
      {24, 3, T::NOLLIE, 550, "360硬翻转", "360HardFlip"},
      {25, 3, T::FLIP, 500, "360硬翻转", "360HardFlip"},
      {26, 3, T::NOLLIE, 550, "LASER 翻转", "LaserFlip"},
      {27, 3, T::FLIP, 500, "LASER 翻转", "LaserFlip"},
      {28, 3, T::NOLLIE, 550, "POP SHOVEIT 底部翻转", "PopShoveitUnderFlip"},
      {29, 3, T::FLIP, 500, "POP SHOVEIT 底部翻转", "PopShoveitUnderFlip"},
      {30, 3, T::NOLLIE, 550, "四角翻转", "HeelFlipQuad"},
      {31, 3, T::FLIP, 500, "四角翻转", "HeelFlipQuad"},
      {32, 3, T::NOLLIE, 550, "四圈翻转", "KickFlipQuad"},
      {33, 3, T::FLIP, 500, "四圈翻转", "KickFlipQuad"},
      {34, 3, T::ONEFOOT, 450, "FS ONE FOOT", "OneFootFS"},
      {35, 3, T::ONEFOOT, 450, "JUDO", "Judo"},
      {36, 3, T::ONEFOOT, 450, "JUDO NOSE GRAB", "JudoNoseGrab"},
      {37, 3, T::ONEFOOT, 450, "DOG PISS", "DogPiss"},
      {38, 3, T::ONEFOOT, 450, "BENIHANA", "Benihana"},
      {39, 3, T::GRAB, 450, "CRAIL TO TAIL", "CrailToTail"},
      {40, 3, T::GRAB, 450, "STALE TO INDY", "StailToIndy"},
      {41, 3, T::GRAB, 450, "SEATBELT TO NOSE", "SeatbeltToNose"},
      {42, 3, T::GRAB, 450, "MUTE TO MELON", "MuteToMelon"},
      {43, 3, T::GRAB, 400, "CRAIL", "Crail"},
      {44, 3, T::GRAB, 400, "SEATBELT", "Seatbelt"},
      {45, 3, T::GRAB, 400, "CROSS BONE", "CrossBone"},
      {46, 3, T::GRAB, 400, "METHOD", "Method"},
      {47, 3, T::GRAB, 400, "TWEAK", "Tweak"},
      {48, 3, T::GRAB, 400, "SHIFTY INDY", "ShiftyIndy"},
      {49, 3, T::GRAB, 400, "SHIFTY STALE", "ShiftyStale"},
      {50, 3, T::GRAB, 400, "SHIFTY MUTE", "ShiftyMute"},
      {51, 3, T::GRAB, 400, "SHIFTY MELON", "ShiftyMelon"},
      {52, 3, T::GRAB, 400, "SHIFTY NOSE", "ShiftyNose"},
      {53, 3, T::GRAB, 400, "SHIFTY TAIL", "ShiftyTail"},
      {54, 2, T::NOLLIE, 350, "INWARD HEEL FLIP", "InwardHeelFlip"},
      {55, 2, T::FLIP, 300, "INWARD HEEL FLIP", "InwardHeelFlip"},
      {56, 2, T::NOLLIE, 350, "FINGER TAIL FLIP", "FingerFlipTail"},
      {57, 2, T::FLIP, 300, "FINGER TAIL FLIP", "FingerFlipTail"},
      {58, 2, T::NOLLIE, 350, "FINGER FLIP", "FingerFlip"},
      {59, 2, T::FLIP, 300, "FINGER FLIP", "FingerFlip"},
      {60, 2, T::NOLLIE, 350, "HEEL FLIP DARK CATCH", "HeelFlipDarkCatch"},
      {61, 2, T::FLIP, 300, "HEEL FLIP DARK CATCH", "HeelFlipDarkCatch"},
      {62, 2, T::NOLLIE, 350, "KICK FLIP DARK CATCH", "KickFlipDarkCatch"},
      {63, 2, T::FLIP, 300, "KICK FLIP DARK CATCH", "KickFlipDarkCatch"},
      {64, 2, T::NOLLIE, 350, "UNDER HEEL FLIP", "UnderHeelFlip"},
      {65, 2, T::FLIP, 300, "UNDER HEEL FLIP", "UnderHeelFlip"},
      {66, 2, T::NOLLIE, 350, "UNDER FLIP", "UnderFlip"},
      {67, 2, T::FLIP, 300, "UNDER FLIP", "UnderFlip"},
      {68, 2, T::NOLLIE, 350, "HOSPITAL FLIP", "HospitalFlip"},
      {69, 2, T::FLIP, 300, "HOSPITAL FLIP", "HospitalFlip"},
      {70, 2, T::NOLLIE, 350, "HARD FLIP", "HardFlip"},
      {71, 2, T::FLIP, 300, "HARD FLIP", "HardFlip"},
      {72, 2, T::NOLLIE, 350, "VARIAL HEEL FLIP", "VarialHeelFlip"},
      {73, 2, T::FLIP, 300, "VARIAL HEEL FLIP", "VarialHeelFlip"},
      {74, 2, T::NOLLIE, 350, "VARIAL KICK FLIP", "VarialKickFlip"},
      {75, 2, T::FLIP, 300, "VARIAL KICK FLIP", "VarialKickFlip"},
      {76, 2, T::NOLLIE, 350, "TRIPLE HEEL FLIP", "HeelFlipTriple"},
      {77, 2, T::FLIP, 300, "TRIPLE HEEL FLIP", "HeelFlipTriple"},
      {78, 2, T::NOLLIE, 350, "TRIPLE KICK FLIP", "KickFlipTriple"},
      {79, 2, T::FLIP, 300, "TRIPLE KICK FLIP", "KickFlipTriple"},
      {80, 2, T::NOLLIE, 300, "DOUBLE HEEL FLIP", "HeelFlipDouble"},
      {81, 2, T::FLIP, 250, "DOUBLE HEEL FLIP", "HeelFlipDouble"},
      {82, 2, T::NOLLIE, 300, "DOUBLE KICK FLIP", "KickFlipDouble"},
      {83, 2, T::FLIP, 250, "DOUBLE KICK FLIP", "KickFlipDouble"},
      {84, 2, T::ONEFOOT, 250, "MADONNA", "Madonna"},
      {85, 2, T::ONEFOOT, 250, "ONE FOOT TAIL GRAB", "OneFootTailGrab"},
      {86, 2, T::ONEFOOT, 250, "ONE FOOT", "OneFoot"},
      {87, 2, T::ONEFOOT, 250, "BACK FOOT", "BackFoot"},
      {88, 2, T::ONEFOOT, 250, "FRONT FOOT", "FrontFoot"},
      {89, 2, T::GRAB, 250, "CANNONBALL", "Cannonball"},
      {90, 2, T::GRAB, 250, "DOUBLE GRAB", "DoubleGrab"},
      {91, 2, T::GRAB, 250, "INDY NOSE BONE", "IndyNoseBone"},
      {92, 2, T::GRAB, 250, "INDY TAIL BONE", "IndyTailBone"},
      {93, 2, T::GRAB, 250, "INDY TUCK KNEE", "IndyTuckKnee"},
      {94, 2, T::GRAB, 250, "STALE NOSE BONE", "StaleNoseBone"},
      {95, 2, T::GRAB, 250, "STALE TAIL BONE", "StaleTailBone"},
      {96, 2, T::GRAB, 250, "STALE TUCK KNEE", "StaleTuckKnee"},
      {97, 2, T::GRAB, 250, "MUTE NOSE BONE", "MuteNoseBone"},
      {98, 2, T::GRAB, 250, "MUTE TAIL BONE", "MuteTailBone"},
      {99, 2, T::GRAB, 250, "MUTE TUCK KNEE", "MuteTuckKnee"},
      {100, 2, T::GRAB, 250, "MELON NOSE BONE", "MelonNoseBone"},
      {101, 2, T::GRAB, 250, "MELON TAIL BONE", "MelonTailBone"},
      {102, 2, T::GRAB, 250, "MELON TUCK KNEE", "MelonTuckKnee"},
      {103, 1, T::NOLLIE, 150, "FS 360 POP SHOVEIT", "PopShoveitFS360"},
      {104, 1, T::FLIP, 100, "FS 360 POP SHOVEIT", "PopShoveitFS360"},
      {105, 1, T::NOLLIE, 150, "360 POP SHOVEIT", "PopShoveit360"},
      {106, 1, T::FLIP, 100, "360 POP SHOVEIT", "PopShoveit360"},
      {107, 1, T::NOLLIE, 150, "HEEL FLIP", "HeelFlip"},
      {108, 1, T::FLIP, 100, "HEEL FLIP", "HeelFlip"},
      {109, 1, T::NOLLIE, 150, "KICK FLIP", "KickFlip"},
      {110, 1, T::FLIP, 100, "KICK FLIP", "KickFlip"},
      {111, 1, T::NOLLIE, 100, "FS POP SHOVEIT", "PopShoveitFS"},
      {112, 1, T::FLIP, 50, "FS POP SHOVEIT", "PopShoveitFS"},
      {113, 1, T::NOLLIE, 100, "POP SHOVEIT", "PopShoveit"},
      {114, 1, T::FLIP, 50, "POP SHOVEIT", "PopShoveit"},
      {115, 1, T::GRAB, 50, "NOSE抓板", "NoseGrab"},
      {116, 1, T::GRAB, 50, "TAIL抓板", "TailGrab"},
      {117, 1, T::GRAB, 50, "MELON抓板", "Melon"},
      {118, 1, T::GRAB, 50, "MUTE抓板", "Mute"},
      {119, 1, T::GRAB, 50, "Stalefish抓板", "Stalefish"},
      {120, 1, T::GRAB, 50, "后手抓板", "Indy"},
      {121, 1, T::NOLLIE, 50, "豚跃", "Ollie"},
      {122, 1, T::FLIP, 50, "豚跃", "Ollie"},
      {123, 5, T::GRIND, 900, "翘板滑行", "GrindCasper"},
      {124, 5, T::GRIND, 850, "侧立滑行", "GrindPrimo"},
      {125, 4, T::GRIND, 700, "翻板滑行", "GrindDark"},
      {126, 3, T::GRIND, 450, "次板头", "GrindNose"},
      {127, 3, T::GRIND, 400, "次板尾", "GrindTail"},
      {128, 1, T::GRIND, 200, "骑肋", "Grind"},
      {129, 1, T::GRIND, 200, "次桥", "Grind"},
  };
  // The literal rows end at ID 129. These loops add 8 and 10 more, so the two special rows after
  // them land at positions 148 and 149. The total has to equal NumTricks, since other loops index
  // the table up to that bound without a check.
  for (int id = 130; id <= 137; ++id) c.emplace_back(id, 1, T::FLIP, 50, "豚跃", "Ollie");
  for (int id = 138; id <= 147; ++id) c.emplace_back(id, 1, T::GRIND, 200, "骑肋", "Grind");
  c.emplace_back(998, 1, T::OTHER, 50, "棺材次桥", "coffin");
  c.emplace_back(999, 1, T::OTHER, 50, "棺材跳", "coffin");
  return c;
}

// Stands for "no whole number here" when a text is parsed, so that a written 0 stays distinct from
// a malformed entry. Being negative, it also fails a plain range check on positions.
constexpr int kNoValue = INT32_MIN;

}  // namespace

// The table has to be complete before SetQueueTrick runs, because the queues keep pointers into
// TrickInfoes. That vector must not grow or be reordered while a queue is in use.
DBTrick::DBTrick() : TrickInfoes(buildCatalog()), Tricks(NumTricks, 0), GachaResults(11, 0) {
  // A new player starts with one active copy of four air tricks and four grinds, so the first air
  // queue is 110, 114, 120, 122.
  for (int p : {110, 114, 120, 122, 126, 127, 128, 129}) Tricks[p] = 1;
  setStrTrick();
  SetQueueTrick();
}

// For 0..147 position and ID are the same number. 998 and 999 map to the last two rows, and 150
// gives -1.
int DBTrick::PositionOf(int id) {
  if (id >= 0 && id < NumTricks) return id;
  if (id == 998) return 148;
  if (id == 999) return 149;
  return -1;
}

// Compares real IDs, so 148 and 149 find nothing here although PositionOf accepts them as
// positions.
TrickInfo* DBTrick::GetTrickInfo(int id) {
  for (auto& t : TrickInfoes)
    if (t.ID == id) return &t;
  return nullptr;
}

// Rebuilds both queues in catalog order from the counts and sends both cursors back to the start.
// Call it after counts or switches have changed, or the queues go on offering the earlier
// selection.
void DBTrick::SetQueueTrick() {
  queueTrickA.clear();
  queueTrickG.clear();
  currentQueueA = 0;
  currentQueueG = 0;
  for (int i = 0; i < NumTricks; ++i) {
    // Skips both tricks not owned (0) and tricks switched off (negative).
    if (Tricks[i] <= 0) continue;
    TrickInfo* t = &TrickInfoes[i];
    if (t->Type == T::GRIND)
      queueTrickG.push_back(t);
    else
      queueTrickA.push_back(t);
  }
}

// Returns the trick under the cursor; with next set, the cursor then moves on for the following
// call. With four tricks and the cursor at 3, the fourth is returned and the cursor wraps to 0.
TrickInfo* DBTrick::GetTrickNextA(bool next) {
  if (queueTrickA.empty()) return nullptr;
  // The cursor is a public field, so it is brought back into range before it is used as an index.
  if (currentQueueA < 0 || currentQueueA >= int(queueTrickA.size())) currentQueueA = 0;
  TrickInfo* t = queueTrickA[currentQueueA];
  if (next) {
    ++currentQueueA;
    if (currentQueueA >= int(queueTrickA.size())) currentQueueA = 0;
  }
  return t;
}

// Looks without moving the cursor. After GetTrickNextA(true) this is the trick that follows the
// one just handed out.
TrickInfo* DBTrick::GetTrickNextNext() {
  if (queueTrickA.empty()) return nullptr;
  if (currentQueueA < 0 || currentQueueA >= int(queueTrickA.size())) currentQueueA = 0;
  return queueTrickA[currentQueueA];
}

// The grind depends on ori alone: 1, 2 and 3 give 126, 127 and 128, and other values give 129.
// Neither ownership nor queueTrickG plays a part.
TrickInfo* DBTrick::GetTrickNextG(int ori) {
  int id = ori == 1 ? 126 : ori == 2 ? 127 : ori == 3 ? 128 : 129;
  return GetTrickInfo(id);
}

// Counts how many air tricks are switched off, as far as that leaves fewer than ten active;
// GetScore takes the result off as a penalty. The result lies in 0..10.
int DBTrick::GetMinusNum() {
  int a = 0, b = 0;
  for (int i = 0; i < NumTricks; ++i) {
    if (!TrickInfoes[i].IsAir()) continue;
    if (Tricks[i] != 0) ++a;
    if (Tricks[i] > 0) ++b;
  }
  // Ten active tricks clear the penalty. With 12 owned and 7 active the result is 10 - 7 = 3, and
  // with 6 owned and 4 active it is 6 - 4 = 2.
  if (b > 9) return 0;
  if (a > 9) return 10 - b;
  return a - b;
}

// The base score changes by a tenth for each copy beyond the first and for each point of
// GetMinusNum. A trick of 100 with three copies scores 120 without a penalty, and 100 when the
// penalty is 2.
int DBTrick::GetScore(int id) {
  // This test comes before PositionOf, so 998 and 999 get the flat 50 and copies do not matter for
  // them.
  if (id > 150) return 50;
  int pos = PositionOf(id);
  if (pos < 0 || pos >= 148) {
    // 148..150 and negative numbers name no trick.
    eng::Log::warning("DBTrick: no trick with ID " + std::to_string(id) + ", score 0");
    return 0;
  }
  int m = GetMinusNum();
  // Tricks is public and may hold a value from elsewhere; the clamp keeps the subtraction below
  // from overflowing. A switched-off trick stays negative here and so scores less.
  int copies = std::clamp(Tricks[pos], -MaxCopies, MaxCopies);
  float f = float(copies - m - 1) * 0.1f + 1.0f;
  float s = f * float(TrickInfoes[pos].Score);
  // Saturated: a hostile copy count must not overflow the conversion.
  s = std::clamp(s, -1.0e9f, 1.0e9f);
  // Base scores are multiples of 50, so tenths of them are whole numbers. Rounding instead of
  // cutting off keeps the small error of 0.1f from costing a point.
  return int(std::nearbyint(s));  // default rounding: halves to even
}

int DBTrick::CountActiveAir() const {
  int n = 0;
  for (int i = 0; i < NumTricks; ++i)
    if (TrickInfoes[i].IsAir() && Tricks[i] > 0) ++n;
  return n;
}

// Grinds cannot be switched off, and neither can an air trick while only one is active, so the air
// queue does not run dry through switching.
bool DBTrick::IsCanTrickDeactive(int id) {
  int pos = PositionOf(id);
  if (pos < 0) return false;
  if (TrickInfoes[pos].Type == T::GRIND) return false;
  return CountActiveAir() > 1;
}

// Switching flips the sign and keeps the number of copies, so 3 becomes -3 and back. A count of 0
// has no sign to flip and stays as it is. Nothing is saved here and the queues are not rebuilt.
void DBTrick::TrickActivate(int id, bool isa) {
  int pos = PositionOf(id);
  if (pos < 0) {
    eng::Log::warning("DBTrick: TrickActivate of unknown trick " + std::to_string(id));
    return;
  }
  if (!isa && !IsCanTrickDeactive(id)) return;
  if (Tricks[pos] > 0 && !isa)
    Tricks[pos] = -Tricks[pos];
  else if (Tricks[pos] < 0 && isa)
    Tricks[pos] = -Tricks[pos];
}

// With isAllActivate every trick is switched on in memory and an empty list is stored. Otherwise
// the positions with negative counts are stored, for example "110,120", and the counts stay
// untouched.
void DBTrick::SaveInactives(bool isAllActivate) {
  std::string text;
  if (isAllActivate) {
    for (int& v : Tricks)
      if (v < 0) v = -v;
  } else {
    for (int i = 0; i < NumTricks; ++i) {
      if (Tricks[i] >= 0) continue;
      if (!text.empty()) text += ",";
      // Positions are written, not IDs, so the last two rows appear as 148 and 149 and pass the
      // range check in SetInactiveTricks.
      text += std::to_string(i);
    }
  }
  eng::Prefs::setString(DB::KeyInactive, text);
  eng::Prefs::flush();
}

// Has to run after the counts are loaded: it only flips counts that are positive, and
// SetTricksByStr replaces the whole list.
void DBTrick::SetInactiveTricks() {
  std::string text = eng::Prefs::getString(DB::KeyInactive, "");
  if (text.empty()) return;
  bool bad = false;
  for (const auto& part : TextUtil::split(text, ',')) {
    int pos = PrefstashConversion::ToInt(part, kNoValue);
    if (pos < 0 || pos >= NumTricks) {
      bad = true;
      continue;
    }
    // A position listed twice does no harm, since the second pass finds a negative count and
    // leaves it.
    if (Tricks[pos] > 0) Tricks[pos] = -Tricks[pos];
  }
  if (bad) eng::Log::warning("DBTrick: \"Inactive\" holds entries that are no trick position; they were skipped");
}

std::string DBTrick::GetStrTrick() const { return TextUtil::joinInts(Tricks); }

// Refreshes the text from the counts first, so that a save started here finds the new value. The
// constructor calls this too, hence the test for a DB instance.
void DBTrick::setStrTrick() {
  StrTrick = GetStrTrick();
  if (DB::hasInstance()) DB::instance().SaveState();
}

// The result has NumTricks values whatever the text looks like: short texts are filled with 0 and
// extra parts are ignored. Both clear wellFormed, while a count cut to MaxCopies does not.
std::vector<int> DBTrick::ParseTrickStr(const std::string& text, bool* wellFormed) {
  std::vector<int> v(NumTricks, 0);
  auto parts = TextUtil::split(text, ',');
  bool ok = int(parts.size()) == NumTricks;
  for (int i = 0; i < NumTricks && i < int(parts.size()); ++i) {
    int n = PrefstashConversion::ToInt(parts[i], kNoValue);
    if (n == kNoValue) {
      ok = false;
      n = 0;
    }
    // More copies than anyone can draw is a damaged or hostile text.
    v[i] = std::clamp(n, -MaxCopies, MaxCopies);
  }
  if (wellFormed) *wellFormed = ok;
  return v;
}

// StrTrick receives the text as given, while Tricks receives the parsed values. The queues are not
// rebuilt here.
void DBTrick::SetTricksByStr(const std::string& text) {
  bool ok = true;
  Tricks = ParseTrickStr(text, &ok);
  if (!ok) eng::Log::warning("DBTrick: trick string is not 150 whole numbers; missing or bad values count as 0");
  StrTrick = text;
}

// Builds a queue from a foreign trick string without touching this object's counts. Grinds are
// included, and the pointers lead into this object's table.
std::vector<TrickInfo*> DBTrick::GetTrickQueueByStr(const std::string& text) {
  bool ok = true;
  auto v = ParseTrickStr(text, &ok);
  if (!ok) eng::Log::warning("DBTrick: trick string is not 150 whole numbers; missing or bad values count as 0");
  std::vector<TrickInfo*> q;
  for (int i = 0; i < NumTricks; ++i)
    if (v[i] > 0) q.push_back(&TrickInfoes[i]);
  return q;
}

// A cost of 0 marks the rental draw, which has fixed places for its rare tricks and whose results
// are stored so that ReturnRental can take them back. The caller has to make sure that the player
// can pay, as no balance is checked here.
void DBTrick::GetGachaResult(int num, int cost) {
  DB& db = DB::instance();
  // Free pocket first, as DB::PayX does; no callback.
  // X paid, copies drawn, the rental list and the stamina bonus: one transaction.
  eng::Prefs::Batch batch;
  db.CurrentFreeX = DB::SatAdd(db.CurrentFreeX, -int64_t(cost));
  // A negative free pocket is the part still owed. With 30 free, 200 charged and a cost of 100,
  // free drops to -70, charged becomes 130 and free is set to 0.
  if (db.CurrentFreeX < 0) {
    db.CurrentChargedX = DB::SatAdd(db.CurrentChargedX, db.CurrentFreeX);
    db.CurrentFreeX = 0;
  }
  GachaResults.assign(std::max(num, 0), 0);
  for (int i = 0; i < num; ++i) {
    int r = eng::Random::range(1, 100);
    int lo, hi;
    int group;  // 0 five-star, 1 four-star, 2 common
    // In a rental the tenth trick is four-star and the eleventh five-star, so num must be at least
    // 11 to get both. In a paid draw 1 gives five-star, 2 to 7 four-star and the rest common.
    if (cost == 0)
      group = i == 10 ? 0 : i == 9 ? 1 : 2;
    else
      group = r == 1 ? 0 : r <= 7 ? 1 : 2;
    if (group == 0) {
      lo = 0, hi = 2;
    } else if (group == 1) {
      lo = 3, hi = 13;
    } else {
      // The groups follow the catalog order and end at 122, just before the first grind at 123.
      lo = 14, hi = 122;
    }
    int result = eng::Random::range(lo, hi + 1);
    GachaResults[i] = result;
    // A new copy moves the count away from zero on its own side, so a switched-off trick at -2
    // goes to -3 and stays off, while an unowned one goes from 0 to 1 and is active.
    if (Tricks[result] >= 0)
      Tricks[result] = std::min(Tricks[result] + 1, MaxCopies);
    else
      Tricks[result] = std::max(Tricks[result] - 1, -MaxCopies);
  }
  setStrTrick();
  if (cost == 0) {
    Prefstash::WriteEnc(DB::KeyRentalTricks, TextUtil::joinInts(GachaResults));
  }
  db.FluctStamina(10);
}

// Takes back one copy for each entry of the stored rental list, so a trick drawn twice loses two.
void DBTrick::ReturnRental(std::function<void()> actSuccess, std::function<void()> /*actFailed*/) {
  std::string text = Prefstash::ReadEncString(DB::KeyRentalTricks);
  if (!text.empty()) {
    bool bad = false;
    for (const auto& part : TextUtil::split(text, ',')) {
      int id = PrefstashConversion::ToInt(part, kNoValue);
      int pos = id == kNoValue ? -1 : PositionOf(id);
      if (pos < 0) {
        bad = true;
        continue;
      }
      // Counts move towards zero from either side and stop there: 3 becomes 2, -3 becomes -2, and
      // 0 stays 0.
      if (Tricks[pos] > 0)
        Tricks[pos] -= 1;
      else if (Tricks[pos] < 0)
        Tricks[pos] += 1;
    }
    if (bad) eng::Log::warning("DBTrick: \"RENTAL_TRICKS\" holds entries that are no trick; they were skipped");
  }
  // Runs over the whole list, so a switched-off trick with one copy left is active before the text
  // is built.
  for (int& v : Tricks)
    if (v == -1) v = 1;
  setStrTrick();
  // The callback runs after the new counts are in StrTrick but before SaveInactives switches on
  // the remaining tricks and empties the inactive list.
  if (actSuccess) actSuccess();
  SaveInactives(true);
}
