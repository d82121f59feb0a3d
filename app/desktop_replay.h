// Replays on the desktop: the replay player around the shell's loop. While a replay
// plays, each display frame reads the player's controls from the devices, runs as many
// recorded frames as the speed asks for (the game gets only the recorded input), and
// draws the last one from the riding camera or the free orbit camera.
//
// Keys while a replay plays: Space play/pause, Home restart, Left/Right 5 s back/on,
// - and + (or [ and ]) slower/faster, C riding/free camera, H hide the control bar,
// Escape exit. In the free camera, drag to orbit and use the wheel to zoom.
// An input script given with --script works these controls too (see setScript).
#pragma once

#include <string>

#include "replay/ReplayFile.h"

namespace app {
class DesktopShell;

namespace DesktopReplay {
// Plays the file (at seconds from its start). fromCommandLine: exit ends the program;
// otherwise it goes back to the park. False (why set) for a refused file.
bool start(DesktopShell& shell, const std::string& path, double at, bool fromCommandLine, std::string& why);
bool active();
void displayFrame(DesktopShell& shell, float realDt);
// After every display frame: counts the display time and starts a replay chosen in the
// list, between frames.
void afterFrame(DesktopShell& shell, float realDt);
// An input script (--script) drives the player's controls while a replay plays: keys,
// the pointer and taps on the bar's buttons, by display time since the start.
void setScript(const std::string& path);
// The list's PLAY plays here.
void installListHandler();
// Ends a playing replay; backToPark reloads the park for riding.
void stop(DesktopShell& shell, bool backToPark);
}  // namespace DesktopReplay

}  // namespace app
