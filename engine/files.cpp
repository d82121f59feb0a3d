/*
 * Resolves and caches the data folder, and reads and replaces whole files. writeText fills a
 * temporary file named after its process id and renames it over the target. A killed run leaves
 * that file behind, and clearStaleTemps uses the id in its name to decide whether it can go.
 * Failed writes add to a shared counter, which callers can also raise through noteFailedWrite.
 */
#include "engine/files.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <fcntl.h>
#include <signal.h>
#include <cerrno>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace eng::Files {
namespace {
std::string explicitDir;
std::string resolved;
int writeFailures = 0;

bool processRuns(long pid) {
  if (pid <= 0) return false;
  if (pid == long(::getpid())) return false;  // ours, from a run before this one reused the id
  // Signal 0 delivers nothing and only tests that the process exists; EPERM means it exists but
  // belongs to another user.
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
}  // namespace

int failedWrites() { return writeFailures; }
void noteFailedWrite() { ++writeFailures; }

int clearStaleTemps(const std::string& dir, const std::string& prefix, const std::string& suffix) {
  const std::string mark = suffix + ".tmp-";
  int removed = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) != 0) continue;
    size_t at = name.rfind(mark);
    // The mark must start after the prefix, so the two cannot overlap in a short name.
    if (at == std::string::npos || at < prefix.size()) continue;
    std::string pid = name.substr(at + mark.size());
    // At most nine digits, so std::stol cannot overflow and the value fits pid_t.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code sec;
    if (!fs::is_regular_file(it->symlink_status(sec)) || sec) continue;
    if (processRuns(std::stol(pid))) continue;
    if (fs::remove(it->path(), sec)) {
      ++removed;
      Log::info("removed the stale temporary file " + name);
    }
  }
  return removed;
}

void setDataDir(const std::string& dir) {
  explicitDir = dir;
  // Dropping the cached path makes the next dataDir() resolve again.
  resolved.clear();
}

std::string dataDir() {
  if (!resolved.empty()) return resolved;
  std::string d;
  if (!explicitDir.empty()) {
    d = explicitDir;
  } else if (const char* e = std::getenv("JIBPARK_DATA_DIR"); e && *e) {
    d = e;
  } else if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) {
    d = std::string(x) + "/jibpark";
  } else if (const char* h = std::getenv("HOME"); h && *h) {
    d = std::string(h) + "/.local/share/jibpark";
  } else {
    d = "./jibpark-data";
  }
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  std::error_code ec;
  fs::create_directories(d, ec);
  if (ec) Log::error("data folder " + d + " cannot be created: " + ec.message());
  // Cached even when creation failed, so the error is logged once and later writes fail on their
  // own.
  resolved = d;
  return resolved;
}

std::string dataPath(const std::string& name) { return dataDir() + "/" + name; }

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file sets failbit on ss, not badbit on in, so it yields an empty string rather than
  // nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool writeText(const std::string& path, const std::string& text) {
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
  // Beside the target, so the rename stays within one file system; the suffix must match the mark
  // in clearStaleTemps.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    ++writeFailures;
    Log::error("cannot write " + path);
    return false;
  }
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      ++writeFailures;
      Log::error("cannot write " + path);
      return false;
    }
    // write may accept only part of the data; the loop continues from there.
    p += n;
    left -= size_t(n);
  }
  // Flushed before the rename, so the new name never points at content that has not reached the
  // disk.
  bool ok = ::fsync(fd) == 0;
  // close comes first in the expression, so the descriptor is released even when fsync failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    ++writeFailures;
    Log::error("cannot write " + path);
    return false;
  }
  return true;
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool remove(const std::string& path) {
  std::error_code ec;
  // False also when there was nothing to remove.
  return fs::remove(path, ec);
}

bool rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

std::vector<std::string> list(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) out.push_back(it->path().filename().string());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace eng::Files
