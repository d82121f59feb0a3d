/*
 * Keeps the records of the objects placed in a park, turns them into the park file's text and
 * holds the undo history. The scene objects are the source: AddJib, SetInfo, Repose and
 * ReserveAllJib copy their pose into Jibs. A removed object lies at RemovedY and keeps its record,
 * while Stored holds further removed objects that are not part of the park file. AddJib and
 * SetInfo push from/to pairs through stackAction; Undo and Redo hand one side to the caller and
 * bring the record along. BuildJson writes Jibs as text and FileJson saves it.
 */
#include "park/JibList.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "content/jibContent.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "park/ParkLinks.h"

using eng::Vec3;

namespace {

// Compares the squared distance, so 1e-10 means less than 0.00001 apart. This absorbs rounding in
// the transform, which would otherwise look like a change.
bool sameVec(const Vec3& a, const Vec3& b) {
  Vec3 d = a - b;
  return glm::dot(d, d) < 1e-10f;
}

// A missing, mistyped or oversized number reads as 0, so a caller cannot tell it from a real 0.
// Fractions are cut, 3.7 gives 3. The range is tested before the cast because converting a double
// that does not fit an int is undefined.
int readInt(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) return 0;
  if (it->is_number_integer()) {
    auto v = it->get<int64_t>();
    if (v > 1000000 || v < -1000000) return 0;
    return static_cast<int>(v);
  }
  if (it->is_number_float()) {
    double d = it->get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e6) return 0;
    return static_cast<int>(d);
  }
  return 0;
}

// A missing text comes back empty, which strToVec then reports as not ok.
std::string readStr(const nlohmann::json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Characters [from, from+3) of a name as a number, -1 when absent or not digits.
int threeDigits(const std::string& name, size_t from) {
  // For "007_012", from 0 gives 7 and from 4 gives 12. Exactly three digits are needed; a sign or
  // a space gives -1.
  if (name.size() < from + 3) return -1;
  int v = 0;
  for (size_t k = from; k < from + 3; ++k) {
    char c = name[k];
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Park file

std::string JibListForJson::ToJson() const {
  // ordered_json keeps the keys in the order they are added here. dump throws on invalid UTF-8,
  // which cannot happen with c, d and e as vecToStr writes them: digits, signs, points, commas and
  // "E".
  nlohmann::ordered_json root;
  root["idmg"] = idmg;
  nlohmann::ordered_json arr = nlohmann::ordered_json::array();
  for (const JJ& j : parkInfo) {
    nlohmann::ordered_json o;
    o["a"] = j.a;
    o["b"] = j.b;
    o["c"] = j.c;
    o["d"] = j.d;
    o["e"] = j.e;
    o["f"] = j.f;
    o["g"] = j.g;
    o["h"] = j.h;
    o["i"] = j.i;
    arr.push_back(std::move(o));
  }
  root["parkInfo"] = std::move(arr);
  return root.dump();
}

// Refuses only a text that is not a JSON object. A missing parkInfo gives an empty park, entries
// that are not objects are passed over and missing fields read as 0 or empty, so a caller that
// needs sound records has to check them itself, as checkPark does.
std::optional<JibListForJson> JibListForJson::FromJson(const std::string& text, std::string* why) {
  nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
  if (root.is_discarded()) {
    if (why) *why = "not JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    if (why) *why = "not a JSON object";
    return std::nullopt;
  }
  JibListForJson out;
  out.idmg = readInt(root, "idmg");
  auto it = root.find("parkInfo");
  if (it != root.end() && it->is_array()) {
    for (const auto& o : *it) {
      if (!o.is_object()) continue;
      JJ j;
      j.a = readInt(o, "a");
      j.b = readInt(o, "b");
      j.c = readStr(o, "c");
      j.d = readStr(o, "d");
      j.e = readStr(o, "e");
      j.f = readInt(o, "f");
      j.g = readInt(o, "g");
      j.h = readInt(o, "h");
      j.i = readInt(o, "i");
      out.parkInfo.push_back(std::move(j));
    }
  }
  return out;
}

// Writes seven significant digits whatever the locale: (1.5, -0, 0.00001) becomes "1.5,0,1E-05".
// Seven digits do not pin down every float, so a value read back can differ in its last bits.
std::string JibList::vecToStr(const Vec3& v) {
  std::string out;
  for (int k = 0; k < 3; ++k) {
    float f = v[k];
    if (f == 0.0f || !std::isfinite(f)) f = 0.0f;  // no "-0", no "nan" in a park file
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::general, 7);
    std::string s(buf, res.ptr);
    // "e-05" -> "E-05"; to_chars already gives a sign and two digits.
    for (char& c : s)
      if (c == 'e') c = 'E';
    if (k) out += ',';
    out += s;
  }
  return out;
}

// A component that cannot be read keeps its value from def and the others are still taken: "1,,3"
// with a zero def gives (1, 0, 3) and ok false.
Vec3 JibList::strToVec(const std::string& text, const Vec3& def, bool* ok) {
  Vec3 v = def;
  bool all = true;
  size_t start = 0;
  for (int k = 0; k < 3; ++k) {
    if (start > text.size()) {
      all = false;
      break;
    }
    size_t end = text.find(',', start);
    std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // One past the end marks the text as used up. That keeps "1,2", which has no third part, apart
    // from "1,2,", whose third part is empty, and it keeps substr from being called beyond the
    // end, which would throw.
    start = end == std::string::npos ? text.size() + 1 : end + 1;
    // Trim spaces and a leading '+', which from_chars does not take.
    size_t a = part.find_first_not_of(" \t");
    size_t b = part.find_last_not_of(" \t");
    if (a == std::string::npos) {
      all = false;
      continue;
    }
    part = part.substr(a, b - a + 1);
    if (!part.empty() && part[0] == '+') part.erase(0, 1);
    float f = 0;
    auto res = std::from_chars(part.data(), part.data() + part.size(), f);
    // The whole part must be used up, so "5x" is refused instead of being read as 5.
    if (res.ec != std::errc() || res.ptr != part.data() + part.size() || !std::isfinite(f)) {
      all = false;
      continue;
    }
    v[k] = f;
  }
  if (ok) *ok = all;
  return v;
}

// ---------------------------------------------------------------------------------
// Tables

JibList::JibList() { SetupTables(); }

void JibList::SetupTables() {
  // A filled prefab table means the work is done. Running on would rebuild JibMats and leave the
  // pointers GetMaterial has handed out dangling.
  if (!JibObjectPrefabs.empty()) return;
  parklinks::ensureContent();
  // Kinds 0 to 499 are single objects and 500 to 549 are sections, kept at id - 500. A kind
  // without a template keeps an empty string.
  JibObjectPrefabs.assign(500, std::string());
  JibSectionPrefabs.assign(50, std::string());
  for (int id : jibcontent::allKinds()) {
    if (id < 500)
      JibObjectPrefabs[id] = jibcontent::templatePath(id);
    else if (id - 500 < static_cast<int>(JibSectionPrefabs.size()))
      JibSectionPrefabs[id - 500] = jibcontent::templatePath(id);
  }
  // The position in JibMats is the material number stored in records and park files, so the order
  // must stay that of materialNames.
  JibMats.clear();
  for (size_t i = 0; i < jibcontent::materialNames().size(); ++i) {
    eng::Material m = jibcontent::material(static_cast<int>(i));
    m.texture = nullptr;  // loaded on demand by GetMaterial
    JibMats.push_back(std::move(m));
  }
}

// An unknown kind gives an empty string, not an error. 512 is looked up as section 12.
std::string JibList::GetPrefab(int id) const {
  if (id >= 500) {
    size_t k = static_cast<size_t>(id - 500);
    return k < JibSectionPrefabs.size() ? JibSectionPrefabs[k] : std::string();
  }
  if (id < 0 || static_cast<size_t>(id) >= JibObjectPrefabs.size()) return {};
  return JibObjectPrefabs[id];
}

// The pointer leads into JibMats itself, so a change made through it is seen by later callers. The
// texture is loaded on the first call, and again on the next one if it is still null.
eng::Material* JibList::GetMaterial(int id) {
  if (id < 0 || static_cast<size_t>(id) >= JibMats.size()) return nullptr;
  eng::Material& m = JibMats[id];
  if (!m.texture) {
    std::string name = m.name;
    // Only the path loses the backspace characters; the name in the table stays as it is, because
    // GetMatId compares it.
    name.erase(std::remove(name.begin(), name.end(), '\b'), name.end());
    std::string path = "Texture/jib/" + name;
    m.texture = eng::Resources::texture(path);
    m.texturePath = path;
  }
  return &m;
}

// Only the table's hold on the textures is dropped; GetMaterial loads them again when next asked.
void JibList::ClearAllMatTex() {
  for (auto& m : JibMats)
    if (m.texture) m.texture = nullptr;
}

// Compares names, not addresses, because a renderer holds its own copies of the materials. The
// first match wins, and -1 means the material is not from the table.
int JibList::GetMatId(const eng::Material& m) const {
  for (size_t i = 0; i < JibMats.size(); ++i)
    if (JibMats[i].name == m.name) return static_cast<int>(i);
  return -1;
}

// The places are bank, edge, rail and container, in the order matIdsFromObject takes them; -1
// means nothing was found for that place.
std::array<int, 4> JibList::GetMatIdsByTra(eng::GameObject* object) {
  std::array<int, 4> ids{-1, -1, -1, -1};
  if (!object) return ids;
  auto* r = object->getComponent<eng::MeshRenderer>();
  if (!r || r->materials.empty()) return ids;
  ids[0] = GetMatId(r->materials[0]);
  // The second material is the edge, or on rails (objects with a "bar" part) the rail.
  if (r->materials.size() >= 2) ids[object->transform().find("bar") ? 2 : 1] = GetMatId(r->materials[1]);
  return ids;
}

// Overwrites a material of rec only with a number above 0, so both "not found" and material 0
// leave the field as the caller had it.
void JibList::matIdsFromObject(eng::GameObject* object, int idp, Jib& rec) {
  auto take = [&](const std::array<int, 4>& a) {
    if (a[0] > 0) rec.idMatBank = a[0];
    if (a[1] > 0) rec.idMatEdge = a[1];
    if (a[2] > 0) rec.idMatRail = a[2];
    if (a[3] > 0) rec.idMatContainer = a[3];
  };
  if (idp < 500) {
    take(GetMatIdsByTra(object));
    return;
  }
  // A section is read through its children. Neighbours with the same three characters at position
  // 4 count as one run, and only the first of a run is read: of "001_012", "002_012" and "003_020"
  // the first and third are. A later run overwrites what an earlier one set.
  std::string last;
  for (auto* ch : object->transform().children()) {
    const std::string& n = ch->gameObject()->name;
    std::string code = n.size() >= 7 ? n.substr(4, 3) : std::string();
    if (code != last) {
      last = code;
      take(GetMatIdsByTra(ch->gameObject()));
    }
  }
}

// ---------------------------------------------------------------------------------
// Records

Jib* JibList::findRecord(int idDeploy) {
  // The pointer leads into Jibs and is dangling after a push or erase there, so callers copy what
  // they need first.
  for (auto& j : Jibs)
    if (j.idDeploy == idDeploy) return &j;
  return nullptr;
}

// With idd -1 the object gets a fresh id; any other idd is kept, as when a removed object is
// placed again. Returns the id used, or -1 when nothing was recorded.
int JibList::AddJib(eng::GameObject* object, int idp, int idd) {
  if (!object) return -1;
  Jib rec;
  rec.idPrefab = idp;
  if (idd == -1) {
    if (!CanIssueIds(1)) {
      eng::Log::warning("JibList: no deploy id left (limit " + std::to_string(MaxDeployId + 1) +
                        "), object not recorded");
      return -1;
    }
    rec.idDeploy = idDepInc++;
  } else {
    rec.idDeploy = idd;
    // Keeps the counter above every id in use: after id 12 comes in, the next fresh id is at least
    // 13.
    if (idd >= idDepInc) idDepInc = idd + 1;
  }
  auto& t = object->transform();
  rec.pos = t.position();
  rec.rot = t.eulerAngles();
  rec.sca = t.localScale();
  matIdsFromObject(object, idp, rec);
  if (idd != -1) {
    auto same = [&](const Jib& j) { return j.idDeploy == idd; };
    // The id must have one record only, so an old one is taken out of both lists before the new
    // one goes in.
    Jibs.erase(std::remove_if(Jibs.begin(), Jibs.end(), same), Jibs.end());
    Stored.erase(std::remove_if(Stored.begin(), Stored.end(), same), Stored.end());
  }
  Jibs.push_back(rec);
  // A placement is stored as a move up from RemovedY at the same spot, so undoing it puts the
  // object below the park and needs no step type of its own.
  Jib from = rec;
  from.pos.y = RemovedY;
  stackAction(from, rec);
  return rec.idDeploy;
}

// Called after an object was changed in the scene: the record still holds the old state, which
// becomes the from side of the undo step.
void JibList::SetInfo(eng::GameObject* object) {
  if (!object) return;
  int idd = DeployIdOf(object->name);
  Jib* cur = idd < 0 ? nullptr : findRecord(idd);
  if (!cur) return;
  // A copy, because cur points into Jibs and the erase below would invalidate it.
  Jib from = *cur;
  Jib to;
  to.idPrefab = from.idPrefab;
  to.idDeploy = from.idDeploy;
  auto& t = object->transform();
  to.pos = t.position();
  to.rot = t.eulerAngles();
  to.sca = t.localScale();
  matIdsFromObject(object, to.idPrefab, to);
  // Without a real change no step is stacked; an empty one would make an undo that does nothing
  // and would also throw away the steps open to redo.
  if (sameVec(from.pos, to.pos) && sameVec(from.rot, to.rot) && sameVec(from.sca, to.sca) &&
      from.idMatBank == to.idMatBank && from.idMatEdge == to.idMatEdge && from.idMatRail == to.idMatRail &&
      from.idMatContainer == to.idMatContainer)
    return;
  stackAction(from, to);
  // The changed record moves to the end of Jibs, and BuildJson writes the records in that order.
  Jibs.erase(std::remove_if(Jibs.begin(), Jibs.end(), [&](const Jib& j) { return j.idDeploy == idd; }), Jibs.end());
  Jibs.push_back(to);
}

// Builds both lists anew from the scene, taking the ids from the object names. The undo history is
// left as it is; ResetAction clears that.
void JibList::ReserveAllJib(int /*uid*/) {
  Jibs = {};
  Stored = {};
  auto record = [&](eng::GameObject* go, std::vector<Jib>& into) {
    int idd = DeployIdOf(go->name);
    int idp = PrefabIdOf(go->name);
    if (idd < 0 || idp < 0) {
      eng::Log::warning("JibList: park object named \"" + go->name + "\" has no ids in its name, not recorded");
      return false;
    }
    Jib rec;
    rec.idPrefab = idp;
    rec.idDeploy = idd;
    auto& t = go->transform();
    rec.pos = t.position();
    rec.rot = t.eulerAngles();
    rec.sca = t.localScale();
    matIdsFromObject(go, idp, rec);
    into.push_back(rec);
    // The counter is only raised, so ids given out earlier are not issued again after a rebuild.
    idDepInc = std::max(idDepInc, idd + 1);
    return true;
  };
  for (eng::GameObject* go : eng::GameObject::findGameObjectsWithTag("Jib"))
    if (record(go, Jibs) && IsRemoved(Jibs.back().pos)) go->setActive(false);
  // Removed objects stay below the park for reuse; they are kept apart from the records
  // the park file is made of.
  if (gameObject()) {
    for (eng::Transform* ch : transform().children()) {
      eng::GameObject* go = ch->gameObject();
      if (go->activeSelf() || go->tag != "Jib" || !IsRemoved(go->transform().position())) continue;
      // An object switched off by the loop above now looks like a stored one; it already has its
      // record in Jibs and must not get a second.
      if (std::any_of(Jibs.begin(), Jibs.end(),
                      [&](const Jib& j) { return JibName(j.idDeploy, j.idPrefab) == go->name; }))
        continue;
      record(go, Stored);
    }
  }
}

// Corrects the pose of a recorded object without adding an undo step. Materials are not read
// again.
void JibList::Repose(eng::GameObject* object) {
  if (!object) return;
  int idd = DeployIdOf(object->name);
  Jib* cur = idd < 0 ? nullptr : findRecord(idd);
  if (!cur) return;
  auto& t = object->transform();
  cur->pos = t.position();
  cur->rot = t.eulerAngles();
  cur->sca = t.localScale();
  // If the newest step is the placement of this very object, it is rewritten to the new pose.
  // Placed at x 0 and then moved to x 2, the object comes back at x 2 on redo. With steps undone,
  // the last entry is not the current one, so it is left alone.
  if (cntUndo == 0 && !actions.empty()) {
    UnReAct& last = actions.back();
    if (last.toStatus.idDeploy == idd && IsRemoved(last.fromStatus.pos) && !IsRemoved(last.toStatus.pos)) {
      last.toStatus = *cur;
      last.fromStatus = *cur;
      last.fromStatus.pos.y = RemovedY;
    }
  }
}

// Only Jibs goes into the text, including records lying at RemovedY; Stored does not. jjList keeps
// the records of the latest build.
std::string JibList::BuildJson() {
  JibListForJson park;
  // The ground number is the two characters after "floor_" in the ground's texture name.
  eng::GameObject* ground = nullptr;
  if (gameObject()) {
    if (auto* t = transform().find("ground")) ground = t->gameObject();
  }
  if (!ground) ground = eng::GameObject::find("ground");
  if (ground) {
    if (auto* r = ground->getComponent<eng::MeshRenderer>(); r && !r->materials.empty()) {
      const auto& m = r->materials[0];
      std::string path = m.texture ? m.texture->path : m.texturePath;
      // "Texture/floor_07" gives the name "floor_07", the digits "07" and idmg 7. When no number
      // can be read, idmg keeps its default.
      std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
      if (name.size() > 6) {
        std::string digits = name.substr(6, 2);
        int v = 0;
        auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
        if (res.ec == std::errc()) park.idmg = v;
      }
    }
  }
  jjList.clear();
  for (const Jib& j : Jibs) {
    JJ r;
    r.a = j.idPrefab;
    r.b = j.idDeploy;
    r.c = vecToStr(j.pos);
    r.d = vecToStr(j.rot);
    r.e = vecToStr(j.sca);
    r.f = j.idMatBank;
    r.g = j.idMatEdge;
    r.h = j.idMatRail;
    r.i = j.idMatContainer;
    jjList.push_back(r);
  }
  park.parkInfo = jjList;
  return park.ToJson();
}

// The text in DB is replaced before the file is written, so the running game has the new park even
// when this returns false.
bool JibList::FileJson() {
  std::string text = BuildJson();
  DB& db = DB::instance();
  db.dbJib.JsonParkMy = text;
  // The damaged file is still at its place, and writing now would destroy it. writeText is not
  // reached, so the failure is noted here.
  if (fileWriteBlocked) {
    eng::Log::error("JibList: park file not written: a damaged park file could not be moved aside");
    eng::Files::noteFailedWrite();
    return false;
  }
  std::string path = db.GetParkJsonPath();
  if (!eng::Files::writeText(path, text)) {
    eng::Log::error("JibList: could not write the park file " + path);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// Undo history

void JibList::stackAction(const Jib& from, const Jib& to) {
  // A new change after an undo drops the undone steps, which no longer fit the park: with 5 steps
  // and 2 undone, 3 remain and the new one is the fourth.
  if (cntUndo > 0) {
    int drop = std::min(cntUndo, GetActionCount());
    actions.erase(actions.end() - drop, actions.end());
    cntUndo = 0;
  }
  actions.push_back(UnReAct{from, to});
}

// Both go together, since cntUndo counts back from the end of actions.
void JibList::ResetAction() {
  actions.clear();
  cntUndo = 0;
}

// The record takes the status undo or redo returns, so counting and reuse follow what is
// placed now: an undone placement is below the park and reused by the next placement.
void JibList::followStep(const Jib& now) {
  // The record is replaced in place and keeps its position in Jibs.
  if (Jib* cur = findRecord(now.idDeploy)) {
    *cur = now;
    return;
  }
  // ReserveAllJib may have put a removed object into Stored while the history still knows it; its
  // record then moves back to Jibs.
  auto it = std::find_if(Stored.begin(), Stored.end(), [&](const Jib& j) { return j.idDeploy == now.idDeploy; });
  if (it == Stored.end()) return;  // a record that cannot be found is left alone
  Stored.erase(it);
  Jibs.push_back(now);
}

// Gives the step Undo would take next, without taking it: with 5 steps and 2 undone, actions[2].
// The pointer holds until the history changes.
const UnReAct* JibList::PeekUndo() const {
  if (cntUndo >= GetActionCount()) return nullptr;
  return &actions[GetActionCount() - cntUndo - 1];
}

// With 5 steps and 2 undone this is actions[3], the oldest undone step and the one Redo takes.
const UnReAct* JibList::PeekRedo() const {
  if (cntUndo <= 0) return nullptr;
  return &actions[GetActionCount() - cntUndo];
}

// Changes only the records; the caller has to put the scene object into the returned status. The
// count goes up first, so the index is the one PeekUndo gave before the call.
std::optional<Jib> JibList::Undo() {
  if (cntUndo >= GetActionCount()) return std::nullopt;
  ++cntUndo;
  const UnReAct& step = actions[GetActionCount() - cntUndo];
  Jib r = step.fromStatus;
  followStep(r);
  return r;
}

// The mirror of Undo: the count goes down first, and the to side of the step is returned for the
// caller to apply.
std::optional<Jib> JibList::Redo() {
  if (cntUndo <= 0) return std::nullopt;
  --cntUndo;
  const UnReAct& step = actions[GetActionCount() - 1 - cntUndo];
  Jib r = step.toStatus;
  followStep(r);
  return r;
}

// ---------------------------------------------------------------------------------
// Counting and names

int JibList::GetJibsCount() const {
  // Objects at or below RemovedY keep their record but do not count as placed.
  int n = 0;
  for (const auto& j : Jibs)
    if (j.pos.y > RemovedY) ++n;
  return n;
}

// Finds a removed object of this kind to use again, in either list. The lowest id wins, so with 9
// and 4 removed the answer is 4; -1 means there is none.
int JibList::IsExistJibUnder(int idp) const {
  int best = -1;
  for (const auto* list : {&Jibs, &Stored})
    for (const auto& j : *list)
      if (j.idPrefab == idp && IsRemoved(j.pos) && (best < 0 || j.idDeploy < best)) best = j.idDeploy;
  return best;
}

// These two undo what JibName does and rely on its fixed positions: "007_012" gives deploy id 7
// and prefab id 12. A name of another shape gives -1.
int JibList::DeployIdOf(const std::string& name) { return threeDigits(name, 0); }
int JibList::PrefabIdOf(const std::string& name) { return threeDigits(name, 4); }

// The ids must lie within 0 to 999. A fourth digit would shift the rest of the name, and the two
// functions above would read wrong numbers.
std::string JibList::JibName(int idDeploy, int idPrefab) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03d_%03d", idDeploy, idPrefab);
  return buf;
}
