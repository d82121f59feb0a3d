// The log: plain diagnostic lines with a level. Handlers may subscribe
// (the scene bootstrap latches the first error of a scene).
//
// Every line reaches the handlers. The terminal (stderr) shows info, warnings and errors;
// debug lines (host calls, saves, frame-rate reports …) only with setVerbose(true), which
// the game turns on for --verbose or JIBPARK_LOG=debug.
#pragma once

#include <functional>
#include <string>

namespace eng {

enum class LogLevel { Info, Warning, Error, Debug };

namespace Log {
using Handler = std::function<void(LogLevel, const std::string&)>;

void debug(const std::string& line);
void info(const std::string& line);
void warning(const std::string& line);
void error(const std::string& line);
void write(LogLevel level, const std::string& line);

// Returns an id for removeHandler.
int addHandler(Handler h);
void removeHandler(int id);
// Lines also go to stderr unless muted (tests mute the noise).
void setEcho(bool on);
// Debug lines go to stderr too.
void setVerbose(bool on);
bool verbose();
// Reads JIBPARK_LOG: "debug" turns verbose on, "quiet" mutes info lines on the terminal.
void configureFromEnvironment();
}  // namespace Log

}  // namespace eng
