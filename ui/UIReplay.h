// The replay screens: the replay list (saved replays of <data>/replays with their name,
// date, length, park and score, to play or delete, and saving the last ride) and the
// player's control bar (play/pause, restart, slower/faster, the time bar, riding or
// free camera, exit). Both are built on demand on the UI root, over whatever shows.
//
// Widgets (tests and input scripts press them by name):
//   "CanvasReplay"             the list panel
//   "btnReplaySave"            save the last ride
//   "btnReplayClose"           close the list
//   "txReplayMessage"          the last message (saved, refused, deleted)
//   "txReplayRow<i>"           row i (0 = newest): mode (RIDE / BATTLE), name, date, length, park, score
//   "btnReplayPlay<i>", "btnReplayDelete<i>"
//   "CanvasReplayPlayer"       the control bar of a playing replay
//   "btnReplayRestart", "btnReplayPlayPause", "btnReplaySlower", "btnReplayFaster",
//   "txReplaySpeed", "sldReplayTime", "txReplayTime", "btnReplayCamera", "btnReplayExit"
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace UIReplay {

// The desktop key that opens and closes the list while riding.
inline constexpr const char* kKey = "F9";
inline constexpr int kRows = 8;

// The list: for the main menu's REPLAY button and the replay key.
void OpenList();
void CloseList();
void ToggleList();
bool IsListOpen();

// Saves the recorder's last ride into <data>/replays/ride-YYYYMMDD-HHMMSS.jibreplay (a
// battle, recorded the same way, into battle-YYYYMMDD-HHMMSS.jibreplay). Returns the
// path, or "" when there is no ride to save (the message says why).
std::string SaveLastRide();
void DeleteReplay(const std::string& path);

struct Entry {
  std::string path, name, date, park;
  std::string mode;  // "ride" or "battle"
  double seconds = 0, score = 0;
  bool damaged = false;
  std::string problem;  // why a damaged entry cannot be played
};
std::string ReplayDir();
// Saved replays, newest first.
std::vector<Entry> ListReplays();
// "1:05.3"
std::string FormatTime(double seconds);

// What "play" does with a replay file (the desktop plays it; without a handler the list
// says replays play in the desktop game).
void SetPlayHandler(std::function<void(const std::string& path)> fn);

// The control bar.
struct PlayerView {
  bool playing = true;
  double time = 0, length = 0;
  float speed = 1;
  bool freeCamera = false;
  std::string status;  // shown after the time ("END", "differs from the recording")
};
struct PlayerActions {
  std::function<void()> playPause, restart, slower, faster, camera, exit;
  std::function<void(double seconds)> seek;
};
void ShowPlayer(bool on, PlayerActions actions = {});
bool IsPlayerShown();
void UpdatePlayer(const PlayerView& v);
// The time a press or drag at reference x on the time bar points at.
double TimeAtBar(float refX, double length);

const std::string& LastMessage();

}  // namespace UIReplay
