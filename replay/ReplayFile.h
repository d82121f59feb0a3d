// The replay file (".jibreplay"): one JSON object holding everything a ride needs to be
// run again exactly — the seed, the game clock start, the phase of the fixed-step clock,
// the player state the ride depends on, the park text as deployed, the bot stock, the
// length of every frame and every input change per frame — and a checksum of the
// final state of the recorded run.
//
// Input changes are written as short commands close to the input script's ("stick X Y",
// "jump down", "key F up", "click btnReturn"), keyed by frame number. Frame lengths are
// whole units of 1/24000 s (1/60 s is 400 units), written run-length coded ("400x3600 401").
//
// parse() refuses anything damaged or hostile (truncated, wrong types, huge counts,
// names outside the lists below, a park text that fails the park checks) with a message
// naming the fault; it never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace replay {

inline constexpr const char* kFormat = "jibreplay";
inline constexpr int kFormatVersion = 1;
// Replays run exactly only on the build that made them; the checksum says when not.
inline constexpr const char* kGameVersion = "jibpark 0.1";
inline constexpr int kUnitsPerSecond = 24000;
inline constexpr int kMaxUnits = 2400;            // a frame is at most 0.1 s (the loop clamps)
inline constexpr double kMaxSeconds = 600;        // recordings stop after ten minutes
inline constexpr int kMaxFrames = 240 * 600;      // ten minutes at 240 frames a second
inline constexpr int kMaxOpsPerFrame = 64;
inline constexpr size_t kMaxFileBytes = 16u << 20;
// The game mode of a battle replay (DB::GameMode::BATTLE); a ride's is the own park's, 0.
inline constexpr int kBattleGameMode = 2;

// Frame length in seconds for a number of units, computed the one way both the
// recording and the replay use.
inline float unitsToSeconds(int units) { return float(units) / float(kUnitsPerSecond); }
// The units of a frame length, or -1 when dt is not a whole number of units.
int secondsToUnits(float dt);

// Rounds the desktop's real frame lengths to whole units, carrying the remainder so the
// game clock keeps pace with the real one.
class FrameClock {
 public:
  float next(float dt);

 private:
  double carry_ = 0;
};

// One input change inside a frame, applied in file order.
struct Op {
  enum class Kind { Stick, Trick, Jump, Key, Press, Release, Click };
  Kind kind = Kind::Stick;
  std::string name;  // key or widget name
  float x = 0, y = 0;
  bool down = false;
  std::string text() const;
  static std::optional<Op> parse(const std::string& text, std::string& why);
};

struct Frame {
  int index = 0;
  std::vector<Op> ops;
};

// The player state the ride depends on.
struct PlayerState {
  std::string userId, displayName, lang = "en";
  std::string tricks;              // 150 copy counts; negative = switched off
  std::vector<int> queueA, queueG;  // the air and grind queues in order, trick IDs
  int cursorA = 0, cursorG = 0;
  std::string wear, unlockWear, unlockJib, rankHistory, botStock;
  bool bots = true;
  int stamina = 100;
  int64_t startRecover = 0;  // ms since the epoch
  int coin = 0, freeX = 0, chargedX = 0, ex = 100;
  int phaseRental = 0;
  int64_t rentalStart = 0;
};

// The held input at the start of the recording.
struct InputState {
  float stick[2] = {0, 0}, trick[2] = {0, 0};
  bool jump = false;
  std::vector<std::string> keys;  // held keys
};

struct Replay {
  std::string mode = "ride";  // "ride" (the own park) or "battle" (a battle from its room to its result)
  int gameMode = 0;           // DB::GameMode of the scene
  std::string created;        // date text of the recording's start
  uint64_t seed = 0;
  int64_t clockStartMs = 0;
  double accumulator = 0;     // the fixed-step accumulator at the start, seconds
  double worldTime = 0;       // the game time at the start (the clock counts from it), seconds
  PlayerState player;
  std::string park;           // the park text as deployed
  // The park was generated at the start of this scene (the player's first ride): the
  // replay generates it again from this seed instead of reading the text, whose
  // rounded numbers would place the objects a little apart.
  bool parkGenerated = false;
  uint64_t parkSeed = 0;
  std::vector<std::string> botNames;
  InputState input0;
  std::vector<int> frameUnits;  // one per frame
  std::vector<Frame> frames;    // frames with changes, increasing index
  std::string checksum;         // of the final state, 16 hex digits
  double score = 0;             // the player's score at the end

  int frameCount() const { return int(frameUnits.size()); }
  double seconds() const;
  // Frame index reached after this many seconds of the ride (clamped).
  int frameAt(double seconds) const;
  double timeOfFrame(int frame) const;

  std::string toJson() const;
  // nullopt with why set when the text is no usable replay.
  static std::optional<Replay> parse(const std::string& text, std::string& why);
};

// Reads and parses a file; the message names the file.
std::optional<Replay> load(const std::string& path, std::string& why);

// Keys and HUD widgets the recorder follows; a replay naming anything else is refused.
const std::vector<std::string>& recordedKeys();
const std::vector<std::string>& recordedWidgets();

// FNV-1a, 64 bits, as 16 hex digits.
class Hash {
 public:
  void add(const void* p, size_t n);
  void add(float v);
  void add(int64_t v);
  void add(const std::string& s);
  std::string hex() const;

 private:
  uint64_t h_ = 1469598103934665603ull;
};

}  // namespace replay
