// The persistent data folder and whole-file text I/O.
//
// Data folder: --data-dir, else $JIBPARK_DATA_DIR, else $XDG_DATA_HOME/jibpark,
// else ~/.local/share/jibpark. Writes go to a temporary file, are flushed and
// renamed over the old file, so a crash leaves the old content or the new, never half.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace eng::Files {

// Explicit folder (from --data-dir); empty clears it.
void setDataDir(const std::string& dir);
// The resolved data folder, created on first use. No trailing slash.
std::string dataDir();
// dataDir() + "/" + name.
std::string dataPath(const std::string& name);

std::optional<std::string> readText(const std::string& path);
bool writeText(const std::string& path, const std::string& text);  // atomic
bool exists(const std::string& path);
bool remove(const std::string& path);
bool rename(const std::string& from, const std::string& to);
// Plain file names (no folders) in a folder.
std::vector<std::string> list(const std::string& dir);

// Writes that failed since the program started; a run that could not save reports it.
int failedWrites();
// Counts a save the caller had to leave out (for example, a file it must not write over).
void noteFailedWrite();

// Removes the temporary files writeText leaves behind when the program is killed
// mid-write: "<prefix>*<suffix>.tmp-<pid>" in dir whose process no longer runs (a
// temporary of a running process is its live write and stays). Only regular files are
// removed, never what a link points to. Returns the number removed.
int clearStaleTemps(const std::string& dir, const std::string& prefix, const std::string& suffix);

}  // namespace eng::Files
