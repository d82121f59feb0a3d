// Where start-up time goes: with JIB_START_TRACE set, each mark prints the milliseconds
// since the process started (to stderr), so a slow first frame can be taken apart.
#pragma once

namespace StartTrace {
// Milliseconds since the program's statics were made, just after the process started.
double sinceStart();
// True when JIB_START_TRACE is set.
bool on();
// Prints "start: <what> <ms>" when JIB_START_TRACE is set; otherwise does nothing.
void mark(const char* what);
}  // namespace StartTrace
