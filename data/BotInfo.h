// A bot identity and one visit of the player's released park.
#pragma once

#include <string>
#include <utility>

class BotInfo {
 public:
  std::string UserName;  // unique key
  std::string UserDisplayName;
  std::string StrWear;   // wear code
  std::string StrTrick;  // trick string
  std::string Class;     // "S" .. "G" or "N"

  BotInfo() = default;
  BotInfo(std::string userName, std::string displayName, std::string strWear, std::string strTrick,
          std::string cls)
      : UserName(std::move(userName)),
        UserDisplayName(std::move(displayName)),
        StrWear(std::move(strWear)),
        StrTrick(std::move(strTrick)),
        Class(cls.empty() ? "N" : std::move(cls)) {}
};

class VisitorInfo {
 public:
  std::string VisitorName;
  std::string VisitorDisplayName;
  std::string VisitorWear;
  std::string VisitorTrick;
  int Ex = 0;             // EX the visit earned
  std::string VisitTime;  // date text, normalised on creation
  bool IsOpen = false;    // the visitor's own park is released

  VisitorInfo() = default;
  // A visit time that does not parse counts as now (logged).
  VisitorInfo(std::string name, std::string displayName, std::string wear, std::string trick, int ex,
              const std::string& visitTime, bool isOpen);
};
