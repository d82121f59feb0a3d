/*
 * Turns a Replay into JSON text and back, and refuses text that fails a check with a reason in
 * `why`. Time is kept in whole units: secondsToUnits and FrameClock produce them, and the replay
 * stores one count per frame as run-length text. Input changes are stored apart, as short phrases
 * under the index of their frame. Loading runs from the file through size and nesting checks to
 * the JSON reader, then field by field through Reader, whose first failure is the one reported.
 * Hash folds values into the 16 hex digits that parse expects as a checksum.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <nlohmann/json.hpp>

#include "appearance/WearCode.h"
#include "data/DBTrick.h"
#include "engine/files.h"
#include "park/JibList.h"

using nlohmann::json;

namespace replay {

// Gives the unit count only when converting it back yields exactly dt, and -1 otherwise: for a
// length between two units, one above kMaxUnits, a negative or a non-finite one. Zero is accepted
// and gives 0. The limit is tested before u is narrowed to int.
int secondsToUnits(float dt) {
  if (!std::isfinite(dt) || dt < 0) return -1;
  long u = std::lround(double(dt) * kUnitsPerSecond);
  if (u > kMaxUnits || unitsToSeconds(int(u)) != dt) return -1;
  return int(u);
}

float FrameClock::next(float dt) {
  if (!std::isfinite(dt) || dt <= 0) return 0;
  double want = double(dt) * kUnitsPerSecond + carry_;
  long units = std::clamp(std::lround(want), 0L, long(kMaxUnits));
  // After a stall longer than kMaxUnits the excess is dropped except for one unit; without this
  // clamp the frames that follow would run long to catch up.
  carry_ = std::clamp(want - double(units), -1.0, 1.0);
  return unitsToSeconds(int(units));
}

// Also the list of keys a replay may name: Op::parse and the check of input0 refuse others, so
// removing a key makes saved replays that use it unreadable.
const std::vector<std::string>& recordedKeys() {
  static const std::vector<std::string> k{"F", "G", "C", "V", "Z", "R", "Escape"};
  return k;
}

// Op::parse accepts press, release and click only for these names. They must hold no blanks,
// because an input change is split into words at white space.
const std::vector<std::string>& recordedWidgets() {
  // The HUD buttons that change riding, the menu button and the dialog answers.
  // In a battle also the entry list's tap, the pause's resume and the leave buttons
  // (the result's END only ends the battle, and its name is the park editor's too).
  static const std::vector<std::string> w{"btnOllie", "btnReturn", "btnRun",        "btnCoffin", "btnSkateBack",
                                          "btnMenu",  "btnBack",   "btnYes",        "btnNo",     "btnOk",
                                          "btnEntryStart", "btnResume", "btnLeave", "btnPauseLeave"};
  return w;
}

namespace {
bool listed(const std::vector<std::string>& l, const std::string& s) {
  return std::find(l.begin(), l.end(), s) != l.end();
}

// %.9g gives every float back exactly.
std::string num(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.9g", double(v));
  return b;
}

// Accepts a stick value only if the whole word is a number in [-1, 1]: "0.5" passes, "0.5x" stops
// at the x and is refused, as are an empty word and "nan". `out` is untouched on failure.
bool readFloat(const std::string& s, float& out) {
  if (s.empty() || s.size() > 32) return false;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (!end || *end || !std::isfinite(d) || d < -1 || d > 1) return false;
  out = float(d);
  return true;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string t; in >> t;) w.push_back(t);
  return w;
}

// Run-length text of the frame units: "400x3600 401 399".
std::string encodeUnits(const std::vector<int>& u) {
  std::string out;
  for (size_t i = 0; i < u.size();) {
    size_t j = i;
    while (j < u.size() && u[j] == u[i]) ++j;
    if (!out.empty()) out += ' ';
    out += std::to_string(u[i]);
    if (j - i > 1) out += "x" + std::to_string(j - i);
    i = j;
  }
  return out;
}

// Reverses encodeUnits. Empty text decodes to an empty list and counts as success; Replay::parse
// refuses that case itself. On failure `out` may hold the runs read so far.
bool decodeUnits(const std::string& text, std::vector<int>& out, std::string& why) {
  out.clear();
  std::istringstream in(text);
  for (std::string t; in >> t;) {
    unsigned long units = 0, count = 1;
    char* end = nullptr;
    units = std::strtoul(t.c_str(), &end, 10);
    // The comma form, used throughout for refusals, stores the message first and then returns the
    // value after the comma.
    if (end == t.c_str()) return why = "frame times: \"" + t.substr(0, 20) + "\" is no number", false;
    if (*end == 'x') {
      const char* c = end + 1;
      count = std::strtoul(c, &end, 10);
      if (end == c) return why = "frame times: bad run \"" + t.substr(0, 20) + "\"", false;
    }
    if (*end) return why = "frame times: bad entry \"" + t.substr(0, 20) + "\"", false;
    // strtoul gives its largest value on overflow and wraps "-5" to a huge number, so both are
    // refused here.
    if (units > unsigned(kMaxUnits)) return why = "frame times: a frame length out of range", false;
    // The count is compared alone first, so the sum after it cannot wrap, and a short entry such
    // as "1x4000000000" cannot ask for a huge list before the limit applies.
    if (count < 1 || count > unsigned(kMaxFrames) || out.size() + count > size_t(kMaxFrames))
      return why = "frame times: more frames than a replay may hold", false;
    out.insert(out.end(), count, int(units));
  }
  return true;
}

// Deeply nested input is refused before the JSON reader sees it.
bool nestingOk(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false, escape = false;
  for (char c : text) {
    if (inString) {
      if (escape) escape = false;
      else if (c == '\\') escape = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

// Takes 1 to 64 letters, digits, underscores or hyphens, so a dot, slash or blank is refused. The
// loop uses unsigned char because isalnum is undefined for negative values.
bool validUserId(const std::string& s) {
  if (s.empty() || s.size() > 64) return false;
  for (unsigned char c : s)
    if (!std::isalnum(c) && c != '_' && c != '-') return false;
  return true;
}

// Typed field readers: a missing field or a wrong type is a clear refusal.
struct Reader {
  const json& j;
  std::string where;
  std::string& why;
  bool ok = true;

  const json* field(const char* k) {
    if (!ok) return nullptr;
    auto it = j.find(k);
    if (it == j.end()) {
      fail(std::string("missing field \"") + k + "\"");
      return nullptr;
    }
    return &*it;
  }
  void fail(const std::string& m) {
    if (ok) why = where + m;
    ok = false;
  }
  std::string str(const char* k, size_t maxLen = 4096) {
    const json* v = field(k);
    if (!v) return "";
    if (!v->is_string()) return fail(std::string("field \"") + k + "\" is not text"), "";
    const std::string& s = v->get_ref<const std::string&>();
    if (s.size() > maxLen) return fail(std::string("field \"") + k + "\" is too long"), "";
    return s;
  }
  int64_t integer(const char* k, int64_t lo, int64_t hi) {
    const json* v = field(k);
    if (!v) return lo;
    if (!v->is_number_integer()) return fail(std::string("field \"") + k + "\" is not a whole number"), lo;
    // The JSON reader keeps non-negative numbers as unsigned. One above INT64_MAX would not fit
    // the signed type, so it is replaced by hi + 1, which the range check below refuses; this
    // needs hi to be less than INT64_MAX.
    int64_t x = v->is_number_unsigned() ? (v->get<uint64_t>() > uint64_t(INT64_MAX) ? hi + 1 : int64_t(v->get<uint64_t>()))
                                        : v->get<int64_t>();
    if (x < lo || x > hi) return fail(std::string("field \"") + k + "\" is out of range"), lo;
    return x;
  }
  double real(const char* k, double lo, double hi) {
    const json* v = field(k);
    if (!v) return lo;
    // Whole numbers pass too, since a value such as 0 may be written without a fraction.
    if (!v->is_number()) return fail(std::string("field \"") + k + "\" is not a number"), lo;
    double x = v->get<double>();
    if (!std::isfinite(x) || x < lo || x > hi) return fail(std::string("field \"") + k + "\" is out of range"), lo;
    return x;
  }
  bool boolean(const char* k) {
    const json* v = field(k);
    if (!v) return false;
    if (!v->is_boolean()) return fail(std::string("field \"") + k + "\" is not true or false"), false;
    return v->get<bool>();
  }
  // Returns the complete list or, after a failure, an empty one; the values read before a bad
  // entry are not handed out.
  std::vector<int> ints(const char* k, size_t maxCount, int lo, int hi) {
    std::vector<int> out;
    const json* v = field(k);
    if (!v) return out;
    if (!v->is_array() || v->size() > maxCount) return fail(std::string("field \"") + k + "\" is no short list"), out;
    for (auto& e : *v) {
      if (!e.is_number_integer() || e.get<int64_t>() < lo || e.get<int64_t>() > hi)
        return fail(std::string("field \"") + k + "\" holds a bad value"), std::vector<int>{};
      out.push_back(int(e.get<int64_t>()));
    }
    return out;
  }
  // Seeds use all 64 bits, so they cannot go through integer(), which stops at the signed range.
  uint64_t seed(const char* k) {
    const json* v = field(k);
    if (!v) return 0;
    if (!v->is_number_unsigned() && !(v->is_number_integer() && v->get<int64_t>() >= 0))
      return fail(std::string("field \"") + k + "\" is not a whole number"), 0;
    return v->get<uint64_t>();
  }
  const json& object(const char* k) {
    // The result is a reference, so a failure needs an object that outlives the call; the shared
    // empty one serves.
    static const json empty = json::object();
    const json* v = field(k);
    if (!v) return empty;
    if (!v->is_object()) return fail(std::string("field \"") + k + "\" is not an object"), empty;
    return *v;
  }
};
}  // namespace

// Writes the phrase that Op::parse reads back, such as "stick 0.5 -1", "key F down" or "click
// btnMenu". Both must change together, and a changed phrase makes older files unreadable.
std::string Op::text() const {
  switch (kind) {
    case Kind::Stick: return "stick " + num(x) + " " + num(y);
    case Kind::Trick: return "trick " + num(x) + " " + num(y);
    case Kind::Jump: return std::string("jump ") + (down ? "down" : "up");
    case Kind::Key: return "key " + name + (down ? " down" : " up");
    case Kind::Press: return "press " + name;
    case Kind::Release: return "release " + name;
    case Kind::Click: return "click " + name;
  }
  return "";
}

// The first word picks the kind, and each kind then demands its exact number of words, so trailing
// text is refused. `why` is written only on failure.
std::optional<Op> Op::parse(const std::string& text, std::string& why) {
  auto w = words(text);
  Op op;
  auto bad = [&](const char* m) {
    why = std::string(m) + " (\"" + text.substr(0, 40) + "\")";
    return std::nullopt;
  };
  if (w.empty()) return bad("empty input change");
  const std::string& c = w[0];
  if (c == "stick" || c == "trick") {
    op.kind = c == "stick" ? Kind::Stick : Kind::Trick;
    if (w.size() != 3 || !readFloat(w[1], op.x) || !readFloat(w[2], op.y)) return bad("a stick takes X Y in [-1, 1]");
  } else if (c == "jump") {
    op.kind = Kind::Jump;
    if (w.size() != 2 || (w[1] != "down" && w[1] != "up")) return bad("jump takes down or up");
    op.down = w[1] == "down";
  } else if (c == "key") {
    op.kind = Kind::Key;
    if (w.size() != 3 || !listed(recordedKeys(), w[1]) || (w[2] != "down" && w[2] != "up"))
      return bad("key takes a recorded key and down or up");
    op.name = w[1];
    op.down = w[2] == "down";
  } else if (c == "press" || c == "release" || c == "click") {
    op.kind = c == "press" ? Kind::Press : c == "release" ? Kind::Release : Kind::Click;
    if (w.size() != 2 || !listed(recordedWidgets(), w[1])) return bad("a button change names a recorded button");
    op.name = w[1];
  } else {
    return bad("unknown input change");
  }
  return op;
}

double Replay::seconds() const { return timeOfFrame(frameCount()); }

// Gives the moment the frame starts: the sum of the lengths before it. With lengths 400, 401 and
// 399, frame 2 starts at 801 units and any index from 3 up gives the total of 1200. Adding whole
// units and dividing once avoids a rounding error per frame.
double Replay::timeOfFrame(int frame) const {
  long units = 0;
  for (int i = 0; i < frame && i < frameCount(); ++i) units += frameUnits[size_t(i)];
  return double(units) / kUnitsPerSecond;
}

// Finds the first frame that starts at or after the given time. With lengths 400, 401 and 399, a
// time of 400 units gives frame 1, 500 gives frame 2, and 900 gives 3, the frame count, as no
// frame starts that late. Negative times count as 0. Rounding to whole units lets a time from
// timeOfFrame find its frame again.
int Replay::frameAt(double s) const {
  long target = std::lround(std::max(0.0, s) * kUnitsPerSecond), units = 0;
  for (int i = 0; i < frameCount(); ++i) {
    if (units >= target) return i;
    units += frameUnits[size_t(i)];
  }
  return frameCount();
}

std::string Replay::toJson() const {
  json j;
  j["format"] = kFormat;
  j["version"] = kFormatVersion;
  j["game"] = kGameVersion;
  j["mode"] = mode;
  j["gameMode"] = gameMode;
  j["created"] = created;
  j["seed"] = seed;
  j["clockStart"] = clockStartMs;
  j["accumulator"] = accumulator;
  j["worldTime"] = worldTime;
  const PlayerState& p = player;
  j["player"] = {{"userId", p.userId},       {"displayName", p.displayName}, {"lang", p.lang},
                 {"tricks", p.tricks},       {"queueA", p.queueA},           {"queueG", p.queueG},
                 {"cursorA", p.cursorA},     {"cursorG", p.cursorG},         {"wear", p.wear},
                 {"unlockWear", p.unlockWear}, {"unlockJib", p.unlockJib},   {"rankHistory", p.rankHistory},
                 {"botStock", p.botStock},   {"bots", p.bots},               {"stamina", p.stamina},
                 {"startRecover", p.startRecover}, {"coin", p.coin},         {"freeX", p.freeX},
                 {"chargedX", p.chargedX},   {"ex", p.ex},                   {"phaseRental", p.phaseRental},
                 {"rentalStart", p.rentalStart}};
  j["park"] = park;
  j["parkGenerated"] = parkGenerated;
  j["parkSeed"] = parkSeed;
  j["botNames"] = botNames;
  j["input0"] = {{"stick", {input0.stick[0], input0.stick[1]}},
                 {"trick", {input0.trick[0], input0.trick[1]}},
                 {"jump", input0.jump},
                 {"keys", input0.keys}};
  // Holds the length of every frame, while "frames" below lists only those in which the input
  // changed.
  j["frameTimes"] = encodeUnits(frameUnits);
  json fr = json::array();
  for (const Frame& f : frames) {
    // An entry is the frame's index followed by its changes in order, such as [12,"jump down"].
    json e = json::array({f.index});
    for (const Op& o : f.ops) e.push_back(o.text());
    fr.push_back(std::move(e));
  }
  j["frames"] = std::move(fr);
  // The frame count repeats what the frame times already tell, so that parse can notice when the
  // two disagree.
  j["end"] = {{"frames", frameCount()}, {"seconds", seconds()}, {"score", score}, {"checksum", checksum}};
  return j.dump();
}

// Checks run from cheap to costly, and a Replay is returned only when all of them pass. Checks on
// a value's meaning wait until its reader is known to be ok, since a failed read leaves a fallback
// value.
std::optional<Replay> Replay::parse(const std::string& text, std::string& why) {
  if (text.size() > kMaxFileBytes) return why = "the file is larger than a replay can be", std::nullopt;
  if (!nestingOk(text, 16)) return why = "the file is nested too deeply to be a replay", std::nullopt;
  // The false argument turns exceptions off; damaged text then gives a discarded value instead of
  // a throw.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return why = "the file is not JSON (damaged or cut short)", std::nullopt;
  if (!j.is_object()) return why = "the file is not a replay object", std::nullopt;
  Reader r{j, "", why};
  if (r.str("format", 64) != kFormat) {
    // If the field is missing or no text, the reader has already written a more exact reason,
    // which must not be replaced.
    if (r.ok) why = "the file is not a Jibpark replay";
    return std::nullopt;
  }
  int64_t version = r.integer("version", 1, 1000000);
  if (r.ok && version != kFormatVersion) {
    why = "the replay format version " + std::to_string(version) + " is not " + std::to_string(kFormatVersion);
    return std::nullopt;
  }
  Replay out;
  std::string game = r.str("game", 128);
  out.mode = r.str("mode", 32);
  if (r.ok && out.mode != "ride" && out.mode != "battle") return why = "replays of mode \"" + out.mode + "\" cannot be played", std::nullopt;
  // A ride is in the own park (game mode 0), a battle in the battle (2).
  const int wantMode = out.mode == "battle" ? kBattleGameMode : 0;
  // Both limits are the same number, so the stored game mode must match the mode's name.
  out.gameMode = int(r.integer("gameMode", wantMode, wantMode));
  out.created = r.str("created", 64);
  out.seed = r.seed("seed");
  out.parkGenerated = r.boolean("parkGenerated");
  out.parkSeed = r.seed("parkSeed");
  out.clockStartMs = r.integer("clockStart", 0, int64_t(253402300799000));
  out.accumulator = r.real("accumulator", 0, 0.1);
  out.worldTime = r.real("worldTime", 0, 1e12);

  const json& pj = r.object("player");
  // A second Reader starts with its own `ok` but shares `why`. Run on the empty object after a
  // failure, it would overwrite the first reason with a missing field.
  if (r.ok) {
    Reader p{pj, "player: ", why};
    PlayerState& s = out.player;
    s.userId = p.str("userId", 64);
    s.displayName = p.str("displayName", 256);
    s.lang = p.str("lang", 16);
    s.tricks = p.str("tricks", 4096);
    s.queueA = p.ints("queueA", DBTrick::NumTricks, 0, 999);
    s.queueG = p.ints("queueG", DBTrick::NumTricks, 0, 999);
    s.cursorA = int(p.integer("cursorA", 0, DBTrick::NumTricks));
    s.cursorG = int(p.integer("cursorG", 0, DBTrick::NumTricks));
    s.wear = p.str("wear", 256);
    s.unlockWear = p.str("unlockWear", 65536);
    s.unlockJib = p.str("unlockJib", 65536);
    s.rankHistory = p.str("rankHistory", 256);
    s.botStock = p.str("botStock", 1 << 20);
    s.bots = p.boolean("bots");
    s.stamina = int(p.integer("stamina", 0, 100));
    s.startRecover = p.integer("startRecover", 0, int64_t(253402300799000));
    s.coin = int(p.integer("coin", 0, INT32_MAX));
    s.freeX = int(p.integer("freeX", 0, INT32_MAX));
    s.chargedX = int(p.integer("chargedX", 0, INT32_MAX));
    s.ex = int(p.integer("ex", 0, INT32_MAX));
    s.phaseRental = int(p.integer("phaseRental", 0, 100));
    s.rentalStart = p.integer("rentalStart", 0, int64_t(253402300799000));
    // The outer reader does not learn of failures in this one, so they must end the parse here.
    // The same holds for the readers of "input0" and "end".
    if (!p.ok) return std::nullopt;
    if (!validUserId(s.userId)) return why = "player: the user id is not a plain name", std::nullopt;
    bool wellFormed = true;
    DBTrick::ParseTrickStr(s.tricks, &wellFormed);
    if (!wellFormed) return why = "player: the trick string is not 150 whole numbers", std::nullopt;
    if (!WearCode::Parse(s.wear)) return why = "player: the wear code is malformed", std::nullopt;
    // The limit used when reading the cursors is the largest possible queue; this compares them
    // with the actual ones. For a queue of three, cursor 3 is accepted as past the last entry and
    // 4 is refused.
    if (s.cursorA > int(s.queueA.size()) || s.cursorG > int(s.queueG.size()))
      return why = "player: a trick queue cursor is past its queue", std::nullopt;
  }
  out.park = r.str("park", 4 << 20);
  if (r.ok) {
    std::string pw;
    // The parsed park is used only for this check; the replay keeps the text.
    if (!JibListForJson::FromJson(out.park, &pw)) return why = "the park fails the park checks (" + pw + ")", std::nullopt;
  }
  if (const json* b = r.field("botNames")) {
    if (!b->is_array() || b->size() > 16) r.fail("field \"botNames\" is no short list");
    for (auto& n : *b) {
      // Also ends the loop before its first step when the field was no list or too long.
      if (!r.ok) break;
      if (!n.is_string() || n.get_ref<const std::string&>().size() > 256) r.fail("field \"botNames\" holds a bad name");
      else out.botNames.push_back(n.get<std::string>());
    }
  }
  const json& in = r.object("input0");
  if (r.ok) {
    Reader i{in, "input0: ", why};
    for (const char* k : {"stick", "trick"}) {
      const json* v = i.field(k);
      if (!v) break;
      if (!v->is_array() || v->size() != 2 || !(*v)[0].is_number() || !(*v)[1].is_number()) {
        i.fail(std::string("\"") + k + "\" is not two numbers");
        break;
      }
      // The loop serves both sticks, and the field's name picks the array to fill.
      float* dst = std::strcmp(k, "stick") == 0 ? out.input0.stick : out.input0.trick;
      for (int n = 0; n < 2; ++n) {
        double d = (*v)[size_t(n)].get<double>();
        // The loop goes on after a failure, but the test of `i.ok` below drops the whole replay,
        // so a value out of range never leaves this function.
        if (!std::isfinite(d) || d < -1 || d > 1) i.fail(std::string("\"") + k + "\" is out of range");
        dst[n] = float(d);
      }
    }
    out.input0.jump = i.boolean("jump");
    if (const json* k = i.field("keys")) {
      if (!k->is_array() || k->size() > recordedKeys().size()) i.fail("\"keys\" is no short list");
      for (auto& n : *k) {
        if (!i.ok) break;
        // Only the keys held down at the start are listed; HeldInput::from sets the other recorded
        // keys to up.
        if (!n.is_string() || !listed(recordedKeys(), n.get<std::string>())) i.fail("\"keys\" names a key not recorded");
        else out.input0.keys.push_back(n.get<std::string>());
      }
    }
    if (!i.ok) return std::nullopt;
  }
  std::string times = r.str("frameTimes", 8u << 20);
  // Must come before decoding: a missing field reads as empty text, and its reason would be
  // replaced by "the replay holds no frames".
  if (!r.ok) return std::nullopt;
  if (!decodeUnits(times, out.frameUnits, why)) return std::nullopt;
  if (out.frameUnits.empty()) return why = "the replay holds no frames", std::nullopt;

  if (const json* fr = r.field("frames")) {
    if (!fr->is_array() || fr->size() > size_t(out.frameCount())) return why = "field \"frames\" is no list of frames", std::nullopt;
    // Starting at -1 lets frame 0 pass while negative indices fail. Indices must rise strictly: 0,
    // 5, 9 is accepted, a second 5 is refused. Together with the upper limit this also makes the
    // cast to int below exact.
    int last = -1;
    for (auto& f : *fr) {
      // The extra one in the size limit is for the index. An entry with an index and no changes is
      // accepted.
      if (!f.is_array() || f.empty() || f.size() > size_t(kMaxOpsPerFrame) + 1 || !f[0].is_number_integer())
        return why = "a frame entry is not [index, changes...]", std::nullopt;
      int64_t idx = f[0].get<int64_t>();
      if (idx <= last || idx >= out.frameCount()) return why = "frame numbers are out of order or past the end", std::nullopt;
      Frame fm;
      fm.index = int(idx);
      last = fm.index;
      for (size_t n = 1; n < f.size(); ++n) {
        if (!f[n].is_string()) return why = "frame " + std::to_string(idx) + ": an input change is not text", std::nullopt;
        // Op::parse gets its own text so that the frame number can be put in front of its reason.
        std::string w;
        auto op = Op::parse(f[n].get<std::string>(), w);
        if (!op) return why = "frame " + std::to_string(idx) + ": " + w, std::nullopt;
        fm.ops.push_back(std::move(*op));
      }
      out.frames.push_back(std::move(fm));
    }
  }
  const json& end = r.object("end");
  if (r.ok) {
    Reader e{end, "end: ", why};
    int64_t n = e.integer("frames", 0, kMaxFrames);
    out.score = e.real("score", -1e15, 1e15);
    out.checksum = e.str("checksum", 16);
    if (!e.ok) return std::nullopt;
    if (n != out.frameCount()) return why = "end: the frame count does not match the frame times", std::nullopt;
    // Hash::hex writes exactly this form, lower-case and zero-padded, so checksums can be compared
    // as text.
    if (out.checksum.size() != 16 || out.checksum.find_first_not_of("0123456789abcdef") != std::string::npos)
      return why = "end: the checksum is not 16 hex digits", std::nullopt;
  }
  if (!r.ok) return std::nullopt;
  // Tested last, so a damaged file is reported as damaged and only a well-formed one as made by a
  // different game version.
  if (game != kGameVersion) {
    why = "the replay was made by " + game + ", this is " + kGameVersion + "; it would not show the same ride";
    return std::nullopt;
  }
  return out;
}

std::optional<Replay> load(const std::string& path, std::string& why) {
  auto text = eng::Files::readText(path);
  if (!text) {
    why = "cannot read replay " + path;
    return std::nullopt;
  }
  // Collects the reason apart so the path can be put in front; on success the caller's `why` stays
  // as it was.
  std::string w;
  auto r = Replay::parse(*text, w);
  if (!r) why = "replay " + path + " refused: " + w;
  return r;
}

// Each byte is xored in before the multiplication, as in FNV-1a, so the order of the bytes and of
// the add calls matters. Changing either makes checksums in saved replays incomparable.
void Hash::add(const void* p, size_t n) {
  auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    h_ ^= b[i];
    h_ *= 1099511628211ull;
  }
}
void Hash::add(float v) {
  if (v == 0) v = 0;  // -0 and +0 are the same state
  uint32_t u;
  // The exact bits are hashed, so two floats that differ in the last digit give different
  // checksums.
  std::memcpy(&u, &v, 4);
  add(&u, 4);
}
void Hash::add(int64_t v) { add(&v, sizeof v); }
void Hash::add(const std::string& s) {
  // The length goes in first so that neighbouring texts cannot blur: "ab" then "c" differs from
  // "a" then "bc".
  add(int64_t(s.size()));
  add(s.data(), s.size());
}
std::string Hash::hex() const {
  char b[17];
  // Pads to 16 digits, so 255 gives "00000000000000ff"; the 17th char of the buffer is the
  // terminator.
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h_));
  return b;
}

}  // namespace replay
