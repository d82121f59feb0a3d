// The trick names shown on screen. The catalog names are partly Chinese; with the
// language "en" these show an English name of the same trick instead.
#pragma once

#include <string>

class TrickInfo;

std::string TrickDisplayName(const TrickInfo& trick);
// The name for a catalog name text (the same rule, for callers holding only the text).
std::string TrickDisplayName(const std::string& catalogName);
