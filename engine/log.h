// The log: plain diagnostic lines with a level. Handlers may subscribe
// (the scene bootstrap latches the first error of a scene).
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Info, Warning, Error };

namespace Log {
using Handler = std::function<void(LogLevel, const std::string&)>;

void info(const std::string& line);
void warning(const std::string& line);
void error(const std::string& line);
void write(LogLevel level, const std::string& line);

// Returns an id for removeHandler.
int addHandler(Handler h);
void removeHandler(int id);
// Lines also go to stderr unless muted (tests mute the noise).
void setEcho(bool on);
}  // namespace Log

}  // namespace eng
