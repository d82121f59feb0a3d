/*
 * Prints a line to stderr if the level filters let it through, then passes it to the subscribed
 * handlers whatever the filters said, with all state in this file's statics.
 */
#include "engine/log.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace eng::Log {
namespace {
std::map<int, Handler>& handlers() {
  static std::map<int, Handler> h;
  return h;
}
int nextId = 1;
bool echo = true;
bool verboseOn = false;
bool quietInfo = false;
bool inHandler = false;

bool shown(LogLevel level) {
  if (!echo) return false;
  if (level == LogLevel::Debug) return verboseOn;
  // Verbose outranks quiet: with both on, info lines still show.
  if (level == LogLevel::Info) return !quietInfo || verboseOn;
  return true;
}
}  // namespace

void write(LogLevel level, const std::string& line) {
  if (shown(level)) {
    const char* tag = level == LogLevel::Error     ? "E "
                      : level == LogLevel::Warning ? "W "
                      : level == LogLevel::Debug   ? "D "
                                                   : "";
    std::fprintf(stderr, "%s%s\n", tag, line.c_str());
  }
  if (inHandler) return;  // a handler that logs must not recurse
  inHandler = true;
  // The loop runs over a copy, so a handler may add or remove handlers without upsetting the
  // iteration; one removed midway still gets this line.
  auto copy = handlers();
  for (auto& [id, h] : copy) h(level, line);
  inHandler = false;
}
void debug(const std::string& line) { write(LogLevel::Debug, line); }
void info(const std::string& line) { write(LogLevel::Info, line); }
void warning(const std::string& line) { write(LogLevel::Warning, line); }
void error(const std::string& line) { write(LogLevel::Error, line); }
int addHandler(Handler h) {
  // Ids count up and are not reused, so a stale id cannot remove a later handler.
  int id = nextId++;
  handlers()[id] = std::move(h);
  return id;
}
void removeHandler(int id) { handlers().erase(id); }
void setEcho(bool on) { echo = on; }
void setVerbose(bool on) { verboseOn = on; }
bool verbose() { return verboseOn; }
void configureFromEnvironment() {
  const char* v = std::getenv("JIBPARK_LOG");
  if (!v) return;
  std::string s = v;
  if (s == "debug") verboseOn = true;
  if (s == "quiet") quietInfo = true;
}
}  // namespace eng::Log
