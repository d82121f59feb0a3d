// The trick catalog, the player's copies of each trick, the air and grind queues,
// trick scores, the paid draw and the free one-day rental.
//
// Tricks[i] belongs to catalog position i: 0 not owned, n > 0 owned n times and active,
// n < 0 owned -n times and switched off. The trick string is those 150 values joined by ",".
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/TrickInfo.h"

class DBTrick {
 public:
  static constexpr int NumTricks = 150;
  // Most copies of one trick a trick string may hold; larger counts are clamped.
  static constexpr int MaxCopies = 9999;

  std::vector<TrickInfo> TrickInfoes;  // 150 entries; position i holds ID i, except 148 = 998, 149 = 999
  std::vector<int> Tricks;             // always 150 values
  std::string StrTrick;
  std::vector<int> GachaResults;       // IDs of the last draw
  std::vector<TrickInfo*> queueTrickA;
  std::vector<TrickInfo*> queueTrickG;
  int currentQueueA = 0;
  int currentQueueG = 0;

  DBTrick();

  // Catalog entry by ID (998 and 999 included), or nullptr.
  TrickInfo* GetTrickInfo(int id);
  // Position in the catalog of a trick ID (a position 0..149 is taken as it is); -1 if none.
  static int PositionOf(int id);

  void SetQueueTrick();
  // nullptr when the air queue is empty.
  TrickInfo* GetTrickNextA(bool next);
  TrickInfo* GetTrickNextNext();
  TrickInfo* GetTrickNextG(int ori);

  int GetScore(int id);
  int GetMinusNum();
  bool IsCanTrickDeactive(int id);
  void TrickActivate(int id, bool isa);
  void SaveInactives(bool isAllActivate);
  void SetInactiveTricks();

  void setStrTrick();
  void SetTricksByStr(const std::string& text);
  // The trick string of the current values.
  std::string GetStrTrick() const;
  // Parses a trick string into 150 values; missing or malformed values are 0.
  static std::vector<int> ParseTrickStr(const std::string& text, bool* wellFormed = nullptr);

  std::vector<TrickInfo*> GetTrickQueueByStr(const std::string& text);

  void GetGachaResult(int num, int cost);
  void ReturnRental(std::function<void()> actSuccess = nullptr, std::function<void()> actFailed = nullptr);

  // Air tricks (types 0..3) that are owned and switched on.
  int CountActiveAir() const;
};
