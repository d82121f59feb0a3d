// Shared by the fuzz targets: quiet logs, a scratch data folder, and the input as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "engine/files.h"
#include "engine/log.h"

namespace fuzzsupport {
inline void quiet() {
  static bool done = [] {
    eng::Log::setEcho(false);
    return true;
  }();
  (void)done;
}
// A data folder of its own, so the store and the park files of targets that need them
// never touch the player's.
inline void scratchDataDir() {
  static bool done = [] {
    static std::string d = "/tmp/jibpark-fuzz-" + std::to_string(::getpid());
    eng::Files::setDataDir(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    });
    return true;
  }();
  (void)done;
}
inline std::string text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }
// Stops the run on a broken promise, so libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(cond)                                                         \
  do {                                                                           \
    if (!(cond)) {                                                               \
      std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                              \
    }                                                                            \
  } while (0)
}  // namespace fuzzsupport
