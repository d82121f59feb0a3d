// The park model: one record per placed park object, the template and material tables,
// the deploy-id counter, the undo / redo history, and the park file (JSON) reader/writer.
//
// Sits beside the ParkEditor on the editor's node. Every park object is a child of that
// node and is named "<deploy id 3 digits>_<template id 3 digits>".
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/object.h"

// One placed object.
class Jib {
 public:
  int idPrefab = 0;
  int idDeploy = 0;
  eng::Vec3 pos{0};
  eng::Vec3 rot{0};  // Euler degrees, each in [0, 360)
  eng::Vec3 sca{1};
  int idMatBank = 0;
  int idMatEdge = 0;
  int idMatRail = 0;
  int idMatContainer = 0;
};

// One undoable step.
class UnReAct {
 public:
  Jib fromStatus;
  Jib toStatus;
};

// One record of the park file ("a" ... "i").
class JJ {
 public:
  int a = 0;                       // template id
  int b = 0;                       // deploy id
  std::string c;                   // position text
  std::string d;                   // Euler angles text
  std::string e;                   // scale text
  int f = 0, g = 0, h = 0, i = 0;  // material ids: bank, edge, rail, container
};

// The park file: {"idmg":n,"parkInfo":[JJ...]}.
class JibListForJson {
 public:
  int idmg = 0;
  std::vector<JJ> parkInfo;

  // Compact JSON, keys in file order.
  std::string ToJson() const;
  // Reads a park text. Missing keys read 0 / empty, unknown keys are ignored, a value of
  // the wrong type reads as missing. Returns nullopt (and sets *why) when the text is not
  // a park at all (not JSON, not an object).
  static std::optional<JibListForJson> FromJson(const std::string& text, std::string* why = nullptr);
};

class JibList : public eng::Component {
 public:
  static constexpr int MaxDeployId = 999;  // names hold three digits
  static constexpr float RemovedY = -100.0f;

  std::vector<eng::Material> JibMats;
  std::vector<std::string> JibObjectPrefabs;   // template paths by id 0..499 ("" none)
  std::vector<std::string> JibSectionPrefabs;  // template paths by id - 500
  std::vector<Jib> Jibs;
  std::vector<JJ> jjList;
  int idDepInc = 0;
  std::vector<UnReAct> actions;
  int cntUndo = 0;
  // Records of removed objects waiting below the park for reuse. They are not part of the
  // park file; ReserveAllJib fills this list from the inactive objects at y -100, so a save
  // does not make the editor forget them.
  std::vector<Jib> Stored;

  JibList();

  // Fills the three tables from the game's content (idempotent).
  void SetupTables();

  // Records a placed object; idd -1 hands out a new id. Returns the deploy id, or -1
  // when no new id can be handed out (the counter reached 1000; nothing is recorded).
  int AddJib(eng::GameObject* object, int idp, int idd);
  void SetInfo(eng::GameObject* object);
  // Brings the record of an object to its scene pose without an undo step, after a pose
  // was set right after placing (deployment, copy). When the newest step is this object's
  // placement, that step follows too, so undo and redo restore the pose it really had.
  void Repose(eng::GameObject* object);
  void ReserveAllJib(int uid);
  // Writes the park file and DB.dbJib.JsonParkMy. Returns false when the file was not
  // written (write failure, or writing is blocked because a damaged file sits there).
  bool FileJson();
  // The park text FileJson would write for the current records.
  std::string BuildJson();

  static std::string vecToStr(const eng::Vec3& v);
  // Parses "x,y,z". Components that are missing or not numbers keep `def`'s value;
  // *ok (when given) tells whether all three were read.
  static eng::Vec3 strToVec(const std::string& text, const eng::Vec3& def = eng::Vec3{0}, bool* ok = nullptr);

  void stackAction(const Jib& from, const Jib& to);
  void ResetAction();
  int GetActionCount() const { return static_cast<int>(actions.size()); }
  std::optional<Jib> Undo();
  std::optional<Jib> Redo();
  // The step the next Undo / Redo would take, or nullptr.
  const UnReAct* PeekUndo() const;
  const UnReAct* PeekRedo() const;
  bool IsUndo() const { return cntUndo < GetActionCount(); }
  bool IsRedo() const { return cntUndo > 0; }

  std::array<int, 4> GetMatIdsByTra(eng::GameObject* object);
  int GetMatId(const eng::Material& m) const;
  std::string GetPrefab(int id) const;
  eng::Material* GetMaterial(int id);
  void ClearAllMatTex();
  int GetJibsCount() const;
  int IsExistJibUnder(int idp) const;

  // Whether `n` more new deploy ids can still be handed out.
  bool CanIssueIds(int n = 1) const { return idDepInc + n <= MaxDeployId + 1; }
  // Set by the editor when a damaged park file could not be moved aside: FileJson then
  // refuses to write over it.
  bool fileWriteBlocked = false;

  // Name helpers: ids from "ddd_ppp" (-1 when the name is too short or not digits).
  static int DeployIdOf(const std::string& name);
  static int PrefabIdOf(const std::string& name);
  static std::string JibName(int idDeploy, int idPrefab);
  static bool IsRemoved(const eng::Vec3& p) { return p.y == RemovedY; }

 private:
  void matIdsFromObject(eng::GameObject* object, int idp, Jib& rec);
  Jib* findRecord(int idDeploy);
  // The record follows an undo or redo: the returned status is what the scene shows now.
  void followStep(const Jib& now);
};
