#include "engine/log.h"

#include <cstdio>
#include <map>

namespace eng::Log {
namespace {
std::map<int, Handler>& handlers() {
  static std::map<int, Handler> h;
  return h;
}
int nextId = 1;
bool echo = true;
bool inHandler = false;
}  // namespace

void write(LogLevel level, const std::string& line) {
  if (echo) {
    const char* tag = level == LogLevel::Error ? "E " : level == LogLevel::Warning ? "W " : "";
    std::fprintf(stderr, "%s%s\n", tag, line.c_str());
  }
  if (inHandler) return;  // a handler that logs must not recurse
  inHandler = true;
  auto copy = handlers();
  for (auto& [id, h] : copy) h(level, line);
  inHandler = false;
}
void info(const std::string& line) { write(LogLevel::Info, line); }
void warning(const std::string& line) { write(LogLevel::Warning, line); }
void error(const std::string& line) { write(LogLevel::Error, line); }
int addHandler(Handler h) {
  int id = nextId++;
  handlers()[id] = std::move(h);
  return id;
}
void removeHandler(int id) { handlers().erase(id); }
void setEcho(bool on) { echo = on; }
}  // namespace eng::Log
