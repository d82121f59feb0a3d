// Per-screen text tables: every text a screen shows sits in one table of its own file,
// the Japanese and the English text side by side, looked up by a short id.
//
// The language rule: DB.Lang "ja" shows the Japanese text, any other value the English.
// Texts with placeholders use {0}, {1} … filled in by Format.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

struct TextEntry {
  const char* id;
  const char* ja;
  const char* en;
};

class TextTable {
 public:
  // Tables register themselves, so a check can walk every text the game shows.
  TextTable(const char* screen, std::initializer_list<TextEntry> entries);
  TextTable(const TextTable&) = delete;
  TextTable& operator=(const TextTable&) = delete;

  // The text of the current language; an unknown id is logged and shown as the id.
  std::string operator()(const char* id) const;
  // The same with {0}, {1} … replaced in order.
  std::string operator()(const char* id, std::initializer_list<std::string> args) const;
  const TextEntry* find(const char* id) const;

  const char* screen;
  std::vector<TextEntry> entries;

  static const std::vector<const TextTable*>& all();
};

namespace Texts {
bool IsJapanese();
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);
// Whether the UTF-8 text holds a Chinese, Japanese or Korean character (kana, CJK
// ideographs, Hangul, full-width forms and CJK punctuation).
bool HasCJK(const std::string& utf8);
}  // namespace Texts
