// The park object catalog with prices and the player's units, and the three park texts
// (own park, a visited park, the built-in battle park).
#pragma once

#include <string>
#include <vector>

class JibStockInfo {
 public:
  int IdPrefab = 0;  // object kind; also names its model
  int Cost = 0;      // COIN price of one more unit
  int Stock = 0;     // units owned; 999 = free and unlimited
  int Remain = 0;    // owned units not placed in the park shown now
  float Size = 0;    // length, metres

  JibStockInfo() = default;
  JibStockInfo(int idPrefab, int cost, int stock, float size)
      : IdPrefab(idPrefab), Cost(cost), Stock(stock), Remain(stock), Size(size) {}
};

class DBJib {
 public:
  // The built-in battle park text is a text resource registered by the park content
  // under this path (eng::Resources::registerText); GetJsonPark(2) takes it from there the
  // first time the battle park is asked for (DB is often made before content is registered).
  static constexpr const char* BattleParkResource = "Park/JsonParkBattle";

  std::vector<JibStockInfo> defaultJibStockInfoes;  // 138 rows
  std::string JsonParkMy;
  std::string JsonParkOther;
  std::string JsonParkBattle;

  DBJib();

  // 2: battle park, 1: visited park, any other value: own park.
  const std::string& GetJsonPark(int pid);
  // nullptr for a kind without a row.
  JibStockInfo* GetStockInfo(int id);
  void BuyJib(int id);
  void DecrementUnlockJib(int id);
  void IncrementUnlockJib(int id);
  void ResetDeployNum();
  void SetUnlock(int id, int num);
  // The price of placing one more unit: 0 when a unit is free or unlimited, else Cost.
  // -1 for a kind without a row.
  int GetPrice(int id);
};
