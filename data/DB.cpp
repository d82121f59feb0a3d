/*
 * Keeps the player's money, stamina, tricks, clothing, park objects, rental and login data in one
 * shared object and carries it across restarts through the preference store. The first instance()
 * call runs the constructor, where readStore() loads each group, checks it and falls back to a
 * default when the stored text is unusable. While that runs loading_ turns SaveState() into a
 * no-op, and at its end saved_ records the loaded values. Later changes go through methods that
 * update the fields and call SaveState(), which writes what differs from saved_ in one batch.
 * Stamina, rental phase, login count and release time are not in saved_; their own methods write
 * them, paired with their dates where both change.
 */
#include "data/DB.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "data/Prefstash.h"
#include "data/TextUtil.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scenes.h"

namespace {

std::unique_ptr<DB>& slot() {
  static std::unique_ptr<DB> db;
  return db;
}
DB* building = nullptr;  // the DB whose constructor is running

// Marks "no number" in ToInt() results, so a stored INT32_MIN cannot be told from unreadable text.
// Callers that must notice a failed read preset their field to this value and test for it
// afterwards.
constexpr int kNoValue = INT32_MIN;

// An encrypted whole number kept across restarts. Absent or unreadable: the field keeps
// its default (the stored text is kept aside before anything writes over it). A number
// outside lo..hi (a hand-edited or hostile store) is clamped, so no sum overflows later.
void readEncIntKept(const char* key, int& field, int lo = DB::MinMoney, int hi = DB::MaxMoney) {
  if (!eng::Prefs::has(key)) return;
  std::string text = Prefstash::ReadEncString(key);
  if (text.empty()) return;  // ReadEncBytes has logged
  int v = PrefstashConversion::ToInt(text, kNoValue);
  if (v == kNoValue) {
    eng::Log::warning(std::string("DB: stored \"") + key + "\" is not a number; keeping the default");
    Prefstash::KeepAside(key);
    return;
  }
  if (v < lo || v > hi) {
    eng::Log::warning(std::string("DB: stored \"") + key + "\" " + std::to_string(v) + " is outside " +
                      std::to_string(lo) + ".." + std::to_string(hi) + "; clamping");
    v = std::clamp(v, lo, hi);
    Prefstash::KeepAside(key);  // the clamped value will be written over it
  }
  field = v;
}

// Encrypted text kept across restarts; nullopt when absent or unreadable.
std::optional<std::string> readEncTextKept(const char* key) {
  if (!eng::Prefs::has(key)) return std::nullopt;
  std::string text = Prefstash::ReadEncString(key);
  if (text.empty()) return std::nullopt;
  return text;
}

constexpr size_t kMaxUserIdLength = 200;
constexpr int kMaxStock = 9999;  // units of one park object a player may own

bool isIdChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Sixteen characters from an alphabet that isIdChar() accepts in full, so readIdentity() takes the
// id back unchanged at the next start.
std::string freshUserId() {
  static const char* al = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string id;
  for (int i = 0; i < 16; ++i) id += al[eng::Random::next() % 62];
  return id;
}

// A date text read from the store; one that is missing or does not parse counts as now.
// A text that decrypted but is not a date is kept aside before the field is written again.
int64_t readDateOrNow(const char* key, const char* what, int64_t now) {
  std::string text = Prefstash::ReadEncString(key);
  if (auto t = eng::Clock::parseDate(text)) return *t;
  eng::Log::warning(std::string("DB: stored ") + what + " \"" + text + "\" is not a date; counting it as now");
  if (!text.empty()) Prefstash::KeepAside(key);
  return now;
}

// Exactly ten entries, each either -1 for no battle or a rank from 1 to MaxRank. Zero is refused,
// as is text that is not a number.
bool validRankHistory(const std::string& h) {
  auto parts = TextUtil::split(h, ',');
  if (parts.size() != 10) return false;
  for (const auto& p : parts) {
    int v = PrefstashConversion::ToInt(p, kNoValue);
    if (v == kNoValue || v == 0 || v < -1 || v > DB::MaxRank) return false;
  }
  return true;
}

// The text is a flat list of id,count pairs: "3,2,7,1" has four parts and passes, "3,2,7" has
// three and fails. Only the shape is checked here; ranges are left to SetStrJib().
bool validPairs(const std::string& text) {
  auto parts = TextUtil::split(text, ',');
  if (parts.size() % 2 != 0) return false;
  for (const auto& p : parts)
    if (PrefstashConversion::ToInt(p, kNoValue) == kNoValue) return false;
  return true;
}

}  // namespace

// The sum is formed in 64 bits and then clamped, so 2147483000 + 1000 gives 2147483647 instead of
// overflowing. Callers that subtract widen before negating, because -INT32_MIN does not fit an
// int.
int DB::SatAdd(int a, int64_t b) {
  return int(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// ---------------------------------------------------------------- singleton

DB& DB::instance() {
  // The slot is filled only after the constructor has returned, so a nested call still finds it
  // empty. Without the check on building, that call would start another constructor, and so on
  // without end.
  auto& s = slot();
  if (!s) {
    // Code run by the constructor that reaches for DB gets the one being made, never a second.
    if (building) return *building;
    s = std::make_unique<DB>();
  }
  return *s;
}

// Still false while the constructor runs, because the slot is filled afterwards.
bool DB::hasInstance() { return slot() != nullptr; }

// References handed out by instance() dangle after this. The next instance() call builds a new DB
// and reads the store again.
void DB::resetInstance() {
  slot().reset();
  PrefstashCrypto::ResetSettings();
}

// The previous value of building is put back at the end, so nested construction would unwind
// correctly. startNowMs_ is taken before the store is read because GetUtcTime() measures elapsed
// time from it.
DB::DB() {
  DB* outer = building;
  building = this;
  startNowMs_ = eng::Clock::nowMs();
  SetBotStockByStr(DefaultBotStock());
  // Park saves cut short by a kill leave their temporary files; the live file stays.
  eng::Files::clearStaleTemps(eng::Files::dataDir(), "pj_", ".json");
  {
    // Everything start-up writes reaches the disk in one transaction.
    eng::Prefs::Batch batch;
    readStore();
  }
  // Must come after readStore(): the setters used there end in SaveState(), which would otherwise
  // compare half-loaded fields with a saved_ that is not filled yet and write defaults over stored
  // values.
  loading_ = false;
  building = outer;
}

// ---------------------------------------------------------------- start-up

void DB::readStore() {
  readStamina();

  // Rental phase, and its start when renting.
  int phase = 0;
  // The read clamps to the money range, which is far too wide for a phase, so the check below
  // narrows it to -1..2. Phase 1 is a running rental and the only one whose start time is read;
  // EndRentalFix() sets 2.
  readEncIntKept(KeyPhaseRental, phase);
  if (phase < -1 || phase > 2) {
    eng::Log::warning("DB: stored rental phase " + std::to_string(phase) + " is unknown; using 0");
    phase = 0;
  }
  PhaseRental = phase;
  if (PhaseRental == 1) {
    std::string text = Prefstash::ReadEncString(KeySuggestRental);
    if (auto t = eng::Clock::parseDate(text)) {
      RentalStartTime = *t;
    } else {
      // Counted as long over, so the rental is settled through its end dialogs; counting
      // it as now would restart the day at every start and the rental would never end.
      eng::Log::warning("DB: stored rental start \"" + text + "\" is not a date; the rental counts as ended");
      RentalStartTime = UNIX_EPOCH;
    }
  }

  // Plain settings.
  std::string lang = eng::Prefs::getString(KeyLanguage, "");
  // A missing language is chosen from the system and stored. An unknown stored one is replaced for
  // this run only, so its text stays in the store and the warning returns at the next start.
  if (!eng::Prefs::has(KeyLanguage)) {
    Lang = eng::App::language() == "ja" ? "ja" : "en";
    eng::Prefs::setString(KeyLanguage, Lang);
    eng::Prefs::flush();
  } else if (lang == "ja" || lang == "en") {
    Lang = lang;
  } else {
    Lang = eng::App::language() == "ja" ? "ja" : "en";
    eng::Log::warning("DB: stored language \"" + lang + "\" is neither \"ja\" nor \"en\"; using \"" + Lang + "\"");
  }
  // A missing switch counts as on and is written. For a stored one, any text other than exactly
  // "True" means off.
  for (auto [key, field] : {std::pair{KeySound, &IsSound}, std::pair{KeyBot, &IsBot}}) {
    if (eng::Prefs::has(key)) {
      *field = eng::Prefs::getString(key, "") == "True";
    } else {
      *field = true;
      eng::Prefs::setString(key, "True");
      eng::Prefs::flush();
    }
  }

  readKeptState();
  readIdentity();
  readLogin();

  // From here on saved_ stands for what the store holds. A field that kept its default because its
  // text was missing or damaged counts as saved too, so it is written only once its value changes.
  saved_.coin = CurrentCoin;
  saved_.freeX = CurrentFreeX;
  saved_.chargedX = CurrentChargedX;
  saved_.ex = CurrentEx;
  saved_.ranks = CurrentRankHistory;
  saved_.tricks = trickCountsText();
  saved_.unlockWear = StrUnlockWear;
  saved_.unlockJib = StrUnlockJib;
  saved_.wear = StrWear;
  saved_.displayName = UserDisplayName;
}

void DB::readStamina() {
  const int64_t now = eng::Clock::nowMs();
  StartRecover = now;
  if (!eng::Prefs::has(KeyStamina)) {
    // First run.
    CurrentSta = 100;
    Prefstash::WriteEnc(Prefstash::Dict{{KeyStamina, "100"}, {KeyStartRecover, FirstRunRecover}});
    StartRecover = eng::Clock::parseDate(FirstRunRecover).value_or(now);
    return;
  }
  int sta = kNoValue;
  // These bounds let through every number except the marker, so the 0..100 check below sees the
  // number as stored, and kNoValue left in sta can only mean the read failed.
  readEncIntKept(KeyStamina, sta, INT32_MIN + 1, INT32_MAX);
  if (sta == kNoValue) {
    CurrentSta = 100;  // unreadable: keep the default, leave the stored text alone
    return;
  }
  if (sta < 0 || sta > 100) {
    eng::Log::warning("DB: stored stamina " + std::to_string(sta) + " is outside 0..100; clamping");
    sta = std::clamp(sta, 0, 100);
    Prefstash::KeepAside(KeyStamina);
  }
  CurrentSta = sta;
  StartRecover = readDateOrNow(KeyStartRecover, "stamina clock", now);
  if (CurrentSta < 100) {
    // One point per whole minute away, refilled after 101 minutes.
    int64_t leftMs = StartRecover + 101LL * MinuteMs - now;
    // Away for 42 min 30 s: 101 min minus that leaves 58.5 min, truncated to 58, so the gain is
    // 42. With no time away the result is 100 - 101 = -1, which the clamp turns into 0; a long
    // absence gives more than 100 and is cut to 100.
    int64_t minutesLeft = leftMs / MinuteMs;  // truncated toward zero
    int64_t gain = 100 - minutesLeft;
    // A clock set back (recover time in the future) must not take stamina away.
    gain = std::clamp<int64_t>(gain, 0, 100);
    // Also sets the recovery clock to now and writes both values, so the minutes just credited are
    // not credited again at the next start.
    FluctStamina(int(gain));
  }
}

void DB::readKeptState() {
  readEncIntKept(KeyCoin, CurrentCoin);
  readEncIntKept(KeyFreeX, CurrentFreeX);
  readEncIntKept(KeyChargedX, CurrentChargedX);
  readEncIntKept(KeyEx, CurrentEx);

  if (auto h = readEncTextKept(KeyRankHistory)) {
    if (validRankHistory(*h)) {
      CurrentRankHistory = *h;
    } else {
      eng::Log::warning("DB: stored rank history \"" + *h + "\" is malformed; keeping the default");
      Prefstash::KeepAside(KeyRankHistory);
    }
  }

  if (auto t = readEncTextKept(KeyTricks)) {
    bool ok = true;
    // The stored counts carry no sign. In memory a negative count marks an owned trick that is
    // switched off, so a negative number in the store is treated as damage. The list must also own
    // at least one air trick to be accepted.
    auto counts = DBTrick::ParseTrickStr(*t, &ok);
    bool anyAir = false;
    for (int i = 0; i < DBTrick::NumTricks; ++i) {
      if (counts[i] < 0) ok = false;
      if (counts[i] > 0 && dbTrick.TrickInfoes[i].IsAir()) anyAir = true;
    }
    if (ok && anyAir)
      dbTrick.Tricks = counts;
    else if (ok)
      eng::Log::warning("DB: stored tricks own no air trick; keeping the default tricks");
    else
      eng::Log::warning("DB: stored tricks are not 150 copy counts; keeping the default tricks");
    if (!(ok && anyAir)) Prefstash::KeepAside(KeyTricks);
  }
  // Has to follow the loading of the counts, since the switched-off marks are put on the counts
  // themselves. The air trick check after it relies on those marks.
  dbTrick.SetInactiveTricks();
  if (dbTrick.CountActiveAir() == 0) {
    // The skater needs at least one air trick to jump with. Switched on for this run
    // only: the stored "Inactive" list is left as it is.
    eng::Log::warning("DB: no air trick is switched on; switching every owned trick on for this run");
    for (int& v : dbTrick.Tricks)
      if (v < 0) v = -v;
  }
  // Refreshed last, when counts and signs are final; earlier, the text could miss the tricks
  // switched back on just above.
  dbTrick.StrTrick = dbTrick.GetStrTrick();
  dbTrick.SetQueueTrick();

  // Both start from the current defaults, and each is replaced only by stored text that parses. A
  // damaged wear code therefore does not cost the player the clothing unlocks, nor the other way
  // round.
  std::string wear = StrWear;
  std::string unlocks = StrUnlockWear;
  if (eng::Prefs::has(KeyWear)) {
    std::string w = eng::Prefs::getString(KeyWear, "");
    if (WearCode::Parse(w)) {
      wear = w;
    } else {
      eng::Log::warning("DB: stored wear code \"" + w + "\" is malformed; keeping the default");
      Prefstash::KeepAside(KeyWear);
    }
  }
  if (auto u = readEncTextKept(KeyUnlockWear)) {
    if (ClothingTables::ParseUnlockText(*u)) {
      unlocks = *u;
    } else {
      eng::Log::warning("DB: stored clothing unlocks are not 6 rows of 20 numbers; keeping the default");
      Prefstash::KeepAside(KeyUnlockWear);
    }
  }
  SetStrWear(wear, unlocks);

  if (auto j = readEncTextKept(KeyUnlockJib)) {
    if (validPairs(*j)) {
      SetStrJib(*j);
    } else {
      eng::Log::warning("DB: stored park object unlocks \"" + *j + "\" are malformed; keeping the default");
      Prefstash::KeepAside(KeyUnlockJib);
    }
  }
}

// Settles the user id, then the display name. An id from the store must consist of isIdChar()
// characters and fit kMaxUserIdLength, because it becomes part of a file name. Otherwise the id of
// the newest park file is used, and a random one only if there is no such file. The result is
// stored at once so later starts agree.
void DB::readIdentity() {
  std::string id = eng::Prefs::getString(KeyUserID, "");
  bool fresh = id.empty();
  if (!fresh && !std::all_of(id.begin(), id.end(), isIdChar)) {
    eng::Log::warning("DB: stored user id holds characters other than letters, digits, '-' and '_'; making a new one");
    fresh = true;
  } else if (id.size() > kMaxUserIdLength) {
    // "pj_" + id + ".json" must stay a file name the file system takes (255 bytes).
    eng::Log::warning("DB: stored user id is " + std::to_string(id.size()) + " characters long; making a new one");
    fresh = true;
  }
  if (fresh) {
    Prefstash::KeepAside(KeyUserID);
    // The park file carries the id in its name: a lost or damaged store must not lose the
    // park with it. The newest park file's id is taken; other park files stay untouched.
    std::vector<std::string> found = ExistingParkIds();
    if (!found.empty()) {
      id = found.front();
      eng::Log::warning("DB: no usable user id in the store; taking \"" + id + "\" from the park file pj_" + id +
                        ".json" + (found.size() > 1 ? " (the newest of " + std::to_string(found.size()) + ")" : ""));
    } else {
      id = freshUserId();
    }
    eng::Prefs::setString(KeyUserID, id);
    eng::Prefs::flush();
  }
  UserID = id;

  UserDisplayName = eng::Prefs::getString(KeyDisplayName, "");
  if (UserDisplayName.empty()) {
    char buf[16];
    // Padded to four digits, so 42 gives "Skater0042"; the buffer has room to spare.
    std::snprintf(buf, sizeof buf, "Skater%04d", eng::Random::range(0, 10000));
    UserDisplayName = buf;
    eng::Prefs::setString(KeyDisplayName, UserDisplayName);
    eng::Prefs::flush();
  }
}

// Lists the ids found in park file names, newest file first. The error_code overloads keep the
// file system from throwing: a folder that cannot be read yields an empty or shorter list.
std::vector<std::string> DB::ExistingParkIds() {
  namespace fs = std::filesystem;
  struct Found {
    std::string id;
    fs::file_time_type when;
  };
  std::vector<Found> parks;
  std::error_code ec;
  for (auto it = fs::directory_iterator(eng::Files::dataDir(), ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    std::string name = it->path().filename().string();
    const std::string pre = "pj_", post = ".json";
    // "pj_ab12.json" has 12 characters; taking off 3 in front and 5 behind leaves the id "ab12".
    // The length test refuses "pj_.json", whose id would be empty.
    if (name.size() <= pre.size() + post.size() || name.rfind(pre, 0) != 0 ||
        name.compare(name.size() - post.size(), post.size(), post) != 0)
      continue;
    std::string id = name.substr(pre.size(), name.size() - pre.size() - post.size());
    // The same tests readIdentity() applies to a stored id, so an id taken from here is accepted
    // at the next start.
    if (id.size() > kMaxUserIdLength || !std::all_of(id.begin(), id.end(), isIdChar)) continue;
    // Kept apart from ec, so one file that cannot be examined is skipped without ending the loop.
    std::error_code fec;
    if (!fs::is_regular_file(it->status(fec)) || fec) continue;
    auto when = fs::last_write_time(it->path(), fec);
    if (fec) continue;
    parks.push_back({id, when});
  }
  // Newest first; equal times by name, so the choice does not depend on the folder order.
  std::sort(parks.begin(), parks.end(), [](const Found& a, const Found& b) {
    return a.when != b.when ? a.when > b.when : a.id < b.id;
  });
  std::vector<std::string> ids;
  for (auto& f : parks) ids.push_back(f.id);
  return ids;
}

void DB::readLogin() {
  const int64_t now = eng::Clock::nowMs();
  // The base time for GetUtcTime(). It is set before the early return below, so it is valid even
  // when the login count cannot be read.
  UtcMilSec = double(now);
  std::string today = eng::Clock::formatDate(now).substr(0, 10);
  int count = 0;
  if (eng::Prefs::has(KeyLoginCount)) {
    int v = kNoValue;
    // Numbers above MaxCount are clamped, but negative ones come through unchanged so that the
    // next check can refuse them.
    readEncIntKept(KeyLoginCount, v, INT32_MIN + 1, MaxCount);
    if (v == kNoValue || v < 0) {
      // Unreadable: no count this time, and the stored text stays as it is.
      if (v < 0 && v != kNoValue) eng::Log::warning("DB: stored login count " + std::to_string(v) + " is below 0; not counting");
      LoginCount = 0;
      return;
    }
    count = v;
  }
  std::string last;
  if (eng::Prefs::has(KeyLoginDay)) {
    last = Prefstash::ReadEncString(KeyLoginDay);
    if (last.empty()) {
      eng::Log::warning("DB: stored login day is unreadable; counting today as a new day");
    } else if (!eng::Clock::parseDate(last + " 00:00:00")) {
      eng::Log::warning("DB: stored login day \"" + last + "\" is not a date; counting today as a new day");
      Prefstash::KeepAside(KeyLoginDay);
    }
  }
  // Any day other than today counts, including an earlier one after the clock was set back. A
  // stored count of 6 from yesterday becomes 7, and a second start today leaves it at 7. With
  // nothing stored, last is empty and the count becomes 1.
  if (last != today) {
    count = std::min(count + 1, MaxCount);
    // The count and its day go together: a crash between them would count a day twice.
    Prefstash::WriteEnc(Prefstash::Dict{{KeyLoginCount, std::to_string(count)}, {KeyLoginDay, today}});
  }
  LoginCount = count;
}

// Signs are dropped, so switching a trick on or off does not change this text and causes no write;
// only a changed number of copies does.
std::string DB::trickCountsText() const {
  std::string s;
  for (int i = 0; i < DBTrick::NumTricks; ++i) {
    if (i) s += ",";
    s += std::to_string(std::abs(dbTrick.Tricks[i]));
  }
  return s;
}

// Each helper compares a field with its copy in saved_, writes on a difference and then updates
// the copy, so calling this without changes costs no writes. A new persistent field needs a line
// here, a copy in saved_ and an entry in the snapshot at the end of readStore().
void DB::SaveState() {
  if (loading_) return;
  // One transaction for all: a purchase changes coins and unlocks, a payment both pockets.
  eng::Prefs::Batch batch;
  auto encInt = [](const char* key, int v, int& saved) {
    if (v == saved) return;
    Prefstash::WriteEnc(key, v);
    saved = v;
  };
  auto encText = [](const char* key, const std::string& v, std::string& saved) {
    if (v == saved) return;
    Prefstash::WriteEnc(key, v);
    saved = v;
  };
  auto plainText = [](const char* key, const std::string& v, std::string& saved) {
    if (v == saved) return;
    eng::Prefs::setString(key, v);
    eng::Prefs::flush();
    saved = v;
  };
  encInt(KeyCoin, CurrentCoin, saved_.coin);
  encInt(KeyFreeX, CurrentFreeX, saved_.freeX);
  encInt(KeyChargedX, CurrentChargedX, saved_.chargedX);
  encInt(KeyEx, CurrentEx, saved_.ex);
  encText(KeyRankHistory, CurrentRankHistory, saved_.ranks);
  encText(KeyTricks, trickCountsText(), saved_.tricks);
  encText(KeyUnlockWear, StrUnlockWear, saved_.unlockWear);
  encText(KeyUnlockJib, StrUnlockJib, saved_.unlockJib);
  plainText(KeyWear, StrWear, saved_.wear);
  plainText(KeyDisplayName, UserDisplayName, saved_.displayName);
}

// ---------------------------------------------------------------- economy

void DB::PayX(int num, bool /*isSave*/, Action actSuccess, Action /*actFailed*/) {
  // Free X is spent first and the shortfall comes out of charged X. Paying 50 with 30 free and 100
  // charged brings free to -20, moves that to charged, which becomes 80, and sets free to 0. The
  // two together should cover num, or charged X goes below zero.
  CurrentFreeX = SatAdd(CurrentFreeX, -int64_t(num));
  if (CurrentFreeX < 0) {
    CurrentChargedX = SatAdd(CurrentChargedX, CurrentFreeX);
    CurrentFreeX = 0;
  }
  SaveState();
  if (actSuccess) actSuccess();
}

void DB::AddX(int num, bool isFree, Action actSuccess, Action /*actFailed*/) {
  if (isFree)
    CurrentFreeX = SatAdd(CurrentFreeX, num);
  else
    CurrentChargedX = SatAdd(CurrentChargedX, num);
  SaveState();
  if (actSuccess) actSuccess();
}

void DB::FluctCoin(int num) {
  CurrentCoin = SatAdd(CurrentCoin, num);
  SaveState();
}

// A score of 7300 gives 3 (3.65 rounded down) and 14 points give 3, so 6 EX are added and
// returned. The caps of 10000 and 20 allow 5 each, 10 in all. Below zero the two round
// differently: a score of -500 gives -1, while -3 points give 0.
int DB::AddEx(int points, int sumscore) {
  int a = int(std::floor(double(std::min(sumscore, 10000)) / 2000.0));
  int b = std::min(points, 20) / 4;  // truncates toward zero
  CurrentEx = SatAdd(CurrentEx, a + b);
  SaveState();
  return a + b;
}

// A negative num takes stamina away; the result stays within 0..100. The recovery clock restarts
// at each call, even if the value did not move.
void DB::FluctStamina(int num) {
  CurrentSta = int(std::clamp<int64_t>(int64_t(CurrentSta) + num, 0, 100));
  StartRecover = eng::Clock::nowMs();
  // Stamina and its clock go together: one without the other grants stamina twice.
  eng::Prefs::Batch batch;
  writeStamina();
  SaveState();
}

// SaveState() does not cover these two values, so every path that wants them kept has to come
// through here.
void DB::writeStamina() {
  Prefstash::WriteEnc(Prefstash::Dict{{KeyStamina, std::to_string(CurrentSta)},
                                      {KeyStartRecover, eng::Clock::formatDate(StartRecover)}});
}

// Takes one point but writes stamina only at multiples of five: 83 to 82 stays in memory, 81 to 80
// is stored. After a kill the stored value can therefore lag by up to four points.
void DB::consumStamina() {
  CurrentSta = std::max(CurrentSta - 1, 0);
  StartRecover = eng::Clock::nowMs();
  eng::Prefs::Batch batch;
  if (CurrentSta % 5 == 0) writeStamina();
  SaveState();
}

void DB::ChangeName(const std::string& name) {
  UserDisplayName = name;
  SaveState();
}

// Adds up the ranks, with -1 counting as 10, so a lower sum means better results. Ten wins at rank
// 1 give 10, the lowest sum a valid history can have.
int DB::GetSumRank(const std::string& history) {
  int64_t sum = 0;
  for (const auto& p : TextUtil::split(history, ',')) {
    if (p == "-1") {
      sum += 10;
      continue;
    }
    int v = PrefstashConversion::ToInt(p, kNoValue);
    if (v == kNoValue) {
      eng::Log::warning("DB: rank history entry \"" + p + "\" is not a number; counting it as no battle");
      v = 10;
    }
    sum += v;
  }
  return int(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The all -1 case is tested first because its sum of 100 would otherwise land in class G. Ranks 2
// and 5 with eight entries of -1 give 87, which is class G; sums outside 10..100 give "N".
std::string DB::GetClass(const std::string& history) {
  auto parts = TextUtil::split(history, ',');
  if (parts.size() == 10 && std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return p == "-1"; }))
    return "N";
  int s = GetSumRank(history);
  if (s == 10) return "S";
  if (s >= 11 && s <= 17) return "A";
  if (s >= 18 && s <= 26) return "B";
  if (s >= 27 && s <= 37) return "C";
  if (s >= 38 && s <= 50) return "D";
  if (s >= 51 && s <= 65) return "E";
  if (s >= 66 && s <= 82) return "F";
  if (s >= 83 && s <= 100) return "G";
  return "N";
}

// The newest rank goes to the front and the eleventh entry falls off the end. validRankHistory()
// refuses the whole text at the next start if one entry is bad, so newrank must be -1 or
// 1..MaxRank.
void DB::UpdRankHistory(int newrank) {
  auto parts = TextUtil::split(CurrentRankHistory, ',');
  parts.insert(parts.begin(), std::to_string(newrank));
  if (parts.size() > 10) parts.resize(10);
  CurrentRankHistory = TextUtil::join(parts, ",");
  SaveState();
}

// With isLoginTime set this is the time noted at start-up; otherwise the clock time passed since
// construction is added to it.
int64_t DB::GetUtcTime(bool isLoginTime) const {
  int64_t t = UNIX_EPOCH + int64_t(UtcMilSec);
  if (!isLoginTime) t += eng::Clock::nowMs() - startNowMs_;
  return t;
}

// ---------------------------------------------------------------- rental

void DB::AskRentalSuggest(int res) {
  // res becomes the phase as it is, and readStore() accepts only -1..2 when reading it back. The
  // start time is stored for every answer, though only phase 1 makes use of it.
  PhaseRental = res;
  RentalStartTime = GetUtcTime(false);
  // The phase and its start go together.
  Prefstash::WriteEnc(Prefstash::Dict{{KeyPhaseRental, std::to_string(PhaseRental)},
                                      {KeySuggestRental, eng::Clock::formatDate(RentalStartTime)}});
}

// The comparison is strict: exactly one day after the start the rental still runs, one millisecond
// later it is over.
bool DB::IsRentalOver() const { return PhaseRental == 1 && RentalStartTime + DayMs < GetUtcTime(false); }

void DB::EndRentalFix() {
  PhaseRental = 2;
  Prefstash::WriteEnc(KeyPhaseRental, PhaseRental);
}

// The phase changes only inside the success callback. If returning the tricks fails it stays at 1,
// so IsRentalOver() still holds and the ending can be tried again. The callback captures this, so
// the DB must still exist when it runs.
void DB::EndRental(Action actSuccess, Action actFailed) {
  dbTrick.ReturnRental(
      [this, actSuccess] {
        EndRentalFix();
        if (actSuccess) actSuccess();
      },
      actFailed);
}

// ---------------------------------------------------------------- park release

std::optional<int64_t> DB::lastRelease() {
  // Empty for a missing, an unreadable and a malformed date alike, so callers treat all three as
  // never released. The malformed case is logged once, until SetLastRelease() writes a good date.
  if (!eng::Prefs::has(KeyLastRelease)) return std::nullopt;
  std::string text = Prefstash::ReadEncString(KeyLastRelease);
  if (text.empty()) return std::nullopt;  // unreadable; ReadEncBytes has logged
  auto t = eng::Clock::parseDate(text);
  if (!t && !lastReleaseBadLogged_) {
    // Counting it as now would lock the park for good; never released is the safe reading.
    eng::Log::warning("DB: stored last release \"" + text + "\" is not a date; the park counts as never released");
    lastReleaseBadLogged_ = true;
  }
  return t;
}

// A park may be released again once more than 60 minutes have passed: after a release at 12:00:00,
// 13:00:00 exactly is still too early.
bool DB::IsParkReleaseDate() {
  auto last = lastRelease();
  if (!last) return true;
  return eng::Clock::nowMs() > *last + 60LL * MinuteMs;
}

void DB::SetLastRelease() {
  // Text that is present but gives no date is kept aside first, because the next line overwrites
  // it.
  if (eng::Prefs::has(KeyLastRelease) && !lastRelease()) Prefstash::KeepAside(KeyLastRelease);
  Prefstash::WriteEnc(KeyLastRelease, eng::Clock::formatDate(eng::Clock::nowMs()));
  lastReleaseBadLogged_ = false;
  ResetUpdateParkListTime();
}

// Depends only on whether a readable release date exists, not on how old it is.
bool DB::IsParkClose() { return !lastRelease(); }

// ---------------------------------------------------------------- park objects

void DB::UnlockJibSave(int id, int cost, Action actSuccess, Action /*actFailed*/) {
  auto parts = TextUtil::split(StrUnlockJib, ',');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (PrefstashConversion::ToInt(parts[i], kNoValue) != id) continue;
    // The cap is applied before adding one, so 9999 stays 9999 and a huge stored number cannot
    // overflow. With "3,2,7,1" and id 7 the list becomes "3,2,7,2"; a count that is not a number
    // is taken as 0 and becomes 1.
    parts[i + 1] = std::to_string(std::min(PrefstashConversion::ToInt(parts[i + 1], 0), kMaxStock - 1) + 1);
    break;
  }
  StrUnlockJib = TextUtil::join(parts, ",");
  CurrentCoin = SatAdd(CurrentCoin, -int64_t(cost));
  SaveState();
  if (actSuccess) actSuccess();
}

// The text is kept exactly as given, while dbJib receives the counts cut to kMaxStock and only
// those above zero. A malformed pair is skipped without dropping the others.
void DB::SetStrJib(const std::string& text) {
  StrUnlockJib = text;
  auto parts = TextUtil::split(text, ',');
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    int kind = PrefstashConversion::ToInt(parts[i], kNoValue);
    int count = PrefstashConversion::ToInt(parts[i + 1], kNoValue);
    if (kind == kNoValue || count == kNoValue) {
      eng::Log::warning("DB: park object unlock pair \"" + parts[i] + "," + parts[i + 1] + "\" is malformed; skipped");
      continue;
    }
    if (count > 0) dbJib.SetUnlock(kind, std::min(count, kMaxStock));
  }
  SaveState();
}

// ---------------------------------------------------------------- appearance

void DB::SetTextures(const WearCode::Record& texs) {
  // The same appearance is held in three forms: the record, the wear code text and the table by
  // key. Changes should come through here so that they stay in step.
  TexturesInt = texs;
  StrWear = WearCode::ToString(texs);
  for (int i = 0; i < WearCode::Count; ++i) Textures[WearCode::Keys()[i]] = texs[i];
  SaveState();
}

void DB::SetTextures(const std::vector<int>& texs) {
  // Too few values would make the copy below read past the end of the vector; values beyond
  // WearCode::Count are ignored.
  if (texs.size() < size_t(WearCode::Count)) {
    eng::Log::warning("DB: SetTextures needs 17 values, got " + std::to_string(texs.size()) + "; ignored");
    return;
  }
  WearCode::Record r{};
  std::copy_n(texs.begin(), WearCode::Count, r.begin());
  SetTextures(r);
}

// The two texts are judged separately, so a malformed one leaves its own half as it was and the
// other still takes effect. StrWear ends up as the text SetTextures() builds from the parsed
// record.
void DB::SetStrWear(const std::string& strW, const std::string& strU) {
  if (auto r = WearCode::Parse(strW)) {
    StrWear = strW;
    TexturesInt = *r;
    SetTextures(TexturesInt);
  } else {
    eng::Log::warning("DB: wear code \"" + strW + "\" is malformed; the appearance is left as it was");
  }
  if (auto m = ClothingTables::ParseUnlockText(strU)) {
    StrUnlockWear = strU;
    ClothUnlocks = *m;
  } else {
    eng::Log::warning("DB: clothing unlock text is not 6 rows of 20 numbers; the unlocks are left as they were");
  }
  SaveState();
}

WearCode::Table DB::GetHashByStrWear(const std::string& strW) const {
  if (auto r = WearCode::Parse(strW)) return WearCode::ToTable(*r);
  eng::Log::warning("DB: wear code \"" + strW + "\" is malformed; using the default wear");
  return WearCode::ToTable(WearCode::DefaultRecord());
}

std::shared_ptr<eng::Texture> DB::GetDefaultFace() {
  // Only a texture that was found is remembered. After a miss each call looks it up again, so one
  // registered later is still picked up.
  if (defFace) return defFace;
  defFace = eng::Resources::texture("Texture/ui/thm0");
  // Lists ask once per row; say it once.
  if (!defFace && !defFaceMissingLogged_) {
    eng::Log::warning("DB: the default face \"Texture/ui/thm0\" is not registered");
    defFaceMissingLogged_ = true;
  }
  return defFace;
}

// Returns true only when the item is newly unlocked; an item already owned gives false and costs
// nothing. The range check must precede the table access.
bool DB::GetItem(int ty, int te) {
  if (ty < 0 || ty >= ClothingTables::Rows || te < 0 || te >= ClothingTables::Cols) {
    eng::Log::warning("DB: GetItem(" + std::to_string(ty) + ", " + std::to_string(te) + ") names no clothing item");
    return false;
  }
  if (ClothUnlocks[ty][te] == 1) return false;
  ClothUnlocks[ty][te] = 1;
  CurrentCoin = SatAdd(CurrentCoin, -int64_t(ClothPrices[ty][te]));
  // Rebuilt from the table just changed, so SaveState() sees a difference and writes the unlock
  // together with the reduced coins.
  StrUnlockWear = ClothingTables::ToUnlockText(ClothUnlocks);
  SaveState();
  return true;
}
