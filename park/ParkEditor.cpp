/*
 * Runs the park on the scene: loads or generates it, places and removes objects, and lets the
 * player edit them with the pointer. Init, ChangePark and AppearPark pass a park text to
 * deployPark, which places its records through AppearJib, and JibList keeps the matching records,
 * ids and undo steps. While OnDesign is set, update passes the pointer to Press, Hold and Release,
 * which share the selection, the start pose and the cursor mode. Objects are found again by name,
 * so names and records must agree. GenerateOffline does the same work in a scratch world and
 * returns only the text.
 */
#include "park/ParkEditor.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <map>

#include "camera/CameraController.h"
#include "content/jibContent.h"
#include "data/DB.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "park/JibList.h"
#include "park/ParkGenerator.h"
#include "park/ParkLinks.h"

using eng::GameObject;
using eng::Transform;
using eng::Vec3;

namespace {

// The editor that instance() hands out. It is null before the first awake and after that editor is
// destroyed.
ParkEditor* g_instance = nullptr;

// Stock counts change only in this mode, so the callers that take or return a unit ask here first.
bool isMyPark() { return DB::instance().gameMode == DB::GameMode::MYPARK; }

// Nearest multiple of `step`, exact halves to the even multiple.
float stepTo(float v, float step) {
  // nearbyint follows the thread's rounding mode, so that mode is set here and put back
  // afterwards. With step 0.5, 1.25 gives 2.5 steps and becomes 1.0, while 1.75 gives 3.5 steps
  // and becomes 2.0.
  int old = std::fegetround();
  std::fesetround(FE_TONEAREST);
  float r = std::nearbyint(v / step) * step;
  std::fesetround(old);
  return r;
}

// An Euler angle read back from a rotation counts as zero within this many degrees.
bool eulerZero(float a) { return std::fabs(a) < 1e-3f || std::fabs(a - 360.0f) < 1e-3f; }

// Returns the first match in the list's own order, or nullptr. The result points into `hits`, so
// that vector must outlive its use.
const eng::RaycastHit* firstTagged(const std::vector<eng::RaycastHit>& hits, const char* tag) {
  for (const auto& h : hits)
    if (h.collider && h.tag() == tag) return &h;
  return nullptr;
}
// Like firstTagged, but a later match replaces an earlier one. The result also points into `hits`.
const eng::RaycastHit* lastTagged(const std::vector<eng::RaycastHit>& hits, const char* tag) {
  const eng::RaycastHit* r = nullptr;
  for (const auto& h : hits)
    if (h.collider && h.tag() == tag) r = &h;
  return r;
}

std::string refusalText() {
  return DB::instance().Lang == "ja" ? "オブジェクトの数が最大値です\nこれ以上は増やせません"
                                     : "The park holds the most objects it can.\nNo more can be added.";
}

}  // namespace

ParkEditor* ParkEditor::instance() { return g_instance; }

std::string ParkEditor::getJibName(int idDeploy, int idPrefab) { return JibList::JibName(idDeploy, idPrefab); }

// Kinds that may only be scaled evenly. setCursor gives them the single scale cursor, and ids from
// 500 up, the sections, belong here too.
bool ParkEditor::isRestrictScale(int idp) {
  switch (idp) {
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 40:
    case 63:
    case 64:
    case 65:
    case 66:
      return true;
    default:
      return idp >= 500;
  }
}

// ---------------------------------------------------------------------------------
// Set-up

void ParkEditor::awake() {
  // Init, deployPark and AppearJib call awake themselves when jibList is still null, so it may run
  // more than once. Components are looked up before they are added, which keeps a second run from
  // doubling them.
  g_instance = this;
  parklinks::ensureContent();
  jibList = gameObject()->getComponent<JibList>();
  if (!jibList) jibList = gameObject()->addComponent<JibList>();
  generator = gameObject()->getComponent<ParkGenerator>();
  if (!generator) generator = gameObject()->addComponent<ParkGenerator>();
  generator->editor = this;
  buildFixedChildren();
}

void ParkEditor::onDestroy() {
  // Another editor may have become the instance meanwhile, so only the current one clears the
  // pointer.
  if (g_instance == this) g_instance = nullptr;
}

void ParkEditor::buildFixedChildren() {
  Transform* me = &transform();
  // Returns the child of that name, or makes one from the template and names it, so a repeated
  // call finds the first one again. The result is null when the template cannot be instantiated,
  // hence the null checks wherever these members are used.
  auto child = [&](const char* name, const char* path) -> GameObject* {
    if (Transform* t = me->find(name)) return t->gameObject();
    GameObject* go = eng::Resources::instantiate(path, me);
    if (go) go->name = name;
    return go;
  };
  ground = child("ground", jibcontent::kGround);
  backfield = child("backfield", jibcontent::kBackfield);
  cursorMove = child("cursorMove", jibcontent::kCursorMove);
  cursorRot = child("cursorRot", jibcontent::kCursorRot);
  cursorRotHoriz = child("cursorRotHoriz", jibcontent::kCursorRotHoriz);
  cursorScale = child("cursorScale", jibcontent::kCursorScale);
  cursorScaleAll = child("cursorScaleAll", jibcontent::kCursorScaleAll);
  goCys = child("goCys", jibcontent::kDragCylinders);
  auto readout = [](GameObject* c) -> eng::TextMesh* {
    if (!c) return nullptr;
    Transform* t = c->transform().find("readout");
    return t ? t->gameObject()->getComponent<eng::TextMesh>() : nullptr;
  };
  txAngle = readout(cursorRot);
  txAngleHoriz = readout(cursorRotHoriz);
  txScale = readout(cursorScale);
  txScaleAll = readout(cursorScaleAll);
  if (goCys) {
    auto cy = [&](const char* n) -> GameObject* {
      Transform* t = goCys->transform().find(n);
      return t ? t->gameObject() : nullptr;
    };
    goCyXinc = cy("goCyXinc");
    goCyYinc = cy("goCyYinc");
    goCyZinc = cy("goCyZinc");
  }
  // Cursors and drag cylinders stay hidden until setCursor or Press shows the one that is needed.
  // The ground and backfield are left visible.
  for (GameObject* c :
       {cursorMove, cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll, goCyXinc, goCyYinc, goCyZinc})
    if (c) c->setActive(false);
  showReadouts(false);
  // The line needs two points: index 0 holds the twin's position and index 1 the selected warp's.
  // setWarpTwin and Hold write them by index after checking the size.
  if (!warpLine) {
    GameObject* wl = me->find("warpLine") ? me->find("warpLine")->gameObject() : GameObject::create("warpLine", me);
    warpLine = wl->getComponent<eng::LineRenderer>();
    if (!warpLine) {
      warpLine = wl->addComponent<eng::LineRenderer>();
      warpLine->points = {Vec3{0}, Vec3{0}};
      warpLine->width = 0.3f;
      warpLine->color = {0.3f, 0.9f, 1.0f, 1};
    }
    wl->setActive(false);
  }
}

CameraController* ParkEditor::cam() {
  // An offline editor must not reach the scene's camera controller, so callers get null and take
  // their own fallback.
  if (offline) return nullptr;
  if (!cameraController) cameraController = CameraController::instance();
  return cameraController;
}

GameObject* ParkEditor::findJib(int idDeploy, int idPrefab) {
  // The name is the only key from a record to its object. An object that has not yet been given
  // its name cannot be found here.
  Transform* t = transform().find(getJibName(idDeploy, idPrefab));
  return t ? t->gameObject() : nullptr;
}

// ---------------------------------------------------------------------------------
// Deployment

void ParkEditor::Init() {
  if (!jibList) awake();
  DB& db = DB::instance();
  if (db.gameMode == DB::GameMode::MYPARK) {
    std::string path = db.GetParkJsonPath();
    bool deployed = false;
    if (eng::Files::exists(path)) {
      std::optional<std::string> text = eng::Files::readText(path);
      std::string why;
      bool readable = text.has_value();
      if (!readable) why = "it cannot be read";
      // This parse only tests the text and fetches the reason. deployPark parses it again, so a
      // damaged file is caught before an object is placed.
      if (readable && !JibListForJson::FromJson(*text, &why)) readable = false;
      if (readable) {
        db.dbJib.JsonParkMy = *text;
        deployPark(*text);
        jibList->ReserveAllJib(0);
        deployed = true;
      } else {
        // Keep the damaged file beside, never write over it.
        std::string aside = path + ".damaged-" + std::to_string(eng::Clock::realNowMs());
        if (eng::Files::rename(path, aside)) {
          eng::Log::error("ParkEditor: park file " + path + " is damaged (" + why + "); kept as " + aside +
                          ", starting with a generated park");
        } else {
          // ReservePark still runs below for the generated park, but FileJson then refuses to
          // write, so the damaged file keeps its content.
          jibList->fileWriteBlocked = true;
          eng::Log::error("ParkEditor: park file " + path + " is damaged (" + why +
                          ") and could not be moved aside; it is left as it is and the park is not saved");
        }
      }
    }
    if (!deployed) {
      if (generator) generator->Generate(false);
      ReservePark();
    }
  } else if (db.gameMode == DB::GameMode::BATTLE) {
    // In battle the text comes from the database by park id, and the player's park file is neither
    // read nor written.
    deployPark(db.dbJib.GetJsonPark(db.ParkID));
  }
  // Loading is not an edit, so the history starts empty and the first undo cannot take away a
  // deployed object.
  jibList->ResetAction();
  activateTouch(false);
  changeGroundTilling(100);
}

// Places the records of a park text in order. A text that is empty or unreadable acts as a park
// with no records and ground 0. Objects already in the scene are not removed here, so ChangePark
// and HidePark clear them beforehand.
void ParkEditor::deployPark(const std::string& text) {
  if (!jibList) awake();
  JibListForJson park;
  if (!text.empty()) {
    std::string why;
    if (auto p = JibListForJson::FromJson(text, &why))
      park = std::move(*p);
    else
      eng::Log::warning("ParkEditor: park text cannot be read (" + why + "), deploying no objects");
  }
  DB& db = DB::instance();
  bool my = db.gameMode == DB::GameMode::MYPARK;
  bool skipped = false;
  // A twin left over from an earlier placement belongs to no record of this text.
  pendingWarp = nullptr;
  for (size_t n = 0; n < park.parkInfo.size(); ++n) {
    const JJ& r = park.parkInfo[n];
    GameObject* obj = nullptr;
    // A warp pair is two records of kind 59. The first one makes both objects through AppearJib
    // and leaves the twin in pendingWarp; the next one takes that twin instead of making another
    // pair. Other kinds may stand between the two records.
    if (r.a == 59 && pendingWarp) {
      obj = pendingWarp;
      pendingWarp = nullptr;
      SelectTransform = &obj->transform();
    } else {
      if (!eng::Resources::hasTemplate(jibList->GetPrefab(r.a))) {
        eng::Log::warning("ParkEditor: park record " + std::to_string(n) + " of kind " + std::to_string(r.a) +
                          " has no template, skipped");
        continue;
      }
      if (my) {
        // A kind without stock info counts as 0 remaining and is skipped. The second warp of a
        // pair does not come through here, so a pair is checked, and paid for, once.
        JibStockInfo* info = db.dbJib.GetStockInfo(r.a);
        int remain = info ? info->Remain : 0;
        if (remain <= 0 || jibList->GetJibsCount() >= NumJibMax) {
          eng::Log::debug("----------rejson: " + std::to_string(r.a) + " remain:" + std::to_string(remain));
          skipped = true;
          continue;
        }
      }
      obj = AppearJib(r.a, false);
      if (!obj) continue;
    }
    bool okC = true, okD = true, okE = true;
    Vec3 p = JibList::strToVec(r.c, Vec3{0}, &okC);
    Vec3 e = JibList::strToVec(r.d, Vec3{0}, &okD);
    Vec3 s = JibList::strToVec(r.e, Vec3{1}, &okE);
    if (!okC || !okD || !okE)
      eng::Log::warning("ParkEditor: park record " + std::to_string(n) + " (kind " + std::to_string(r.a) +
                        ") has missing or malformed vectors \"" + r.c + "\" \"" + r.d + "\" \"" + r.e +
                        "\"; missing parts read 0 (position, rotation) and 1 (scale)");
    // The pose is set after AppearJib has recorded the object, so the record is stale until Repose
    // below brings it up to date.
    obj->transform().setPosition(p);
    obj->transform().setEulerAngles(e);
    obj->transform().setLocalScale(s);
    applyMats(obj, r.a, {r.f, r.g, r.h, r.i});
    // The record holds the pose the object got, not its template's (the first edit after
    // a park came back from the draw show must undo to here).
    jibList->Repose(obj);
    // A warp just made brings its twin along; the next warp record, if any, places it.
    if (r.a == 59 && pendingWarp && pendingWarp != obj) {
      // Until its own record comes, the twin sits at the first warp's position, so a text with a
      // single warp record still gives both objects a recorded pose.
      pendingWarp->transform().setPosition(p);
      jibList->Repose(pendingWarp);
    }
  }
  changeGround(park.idmg);
  // AppearJib selects what it places. The selection is dropped so that the last deployed object is
  // not taken for one the player picked.
  SelectTransform = nullptr;
  jibList->ResetAction();
  // Some records found no stock or no room, so the park is saved again to make the file match what
  // is really placed.
  if (skipped) ReservePark();
}

void ParkEditor::applyMats(GameObject* object, int idp, const std::array<int, 4>& ids) {
  // Ids below 500 are single objects with their own mesh. A section has its meshes in direct
  // children tagged JibChild, and the kind of each is read from that child's name.
  if (idp < 500) {
    setMatToTra(idp, object, ids);
    return;
  }
  for (Transform* ch : object->transform().children()) {
    GameObject* c = ch->gameObject();
    if (c->tag != "JibChild") continue;
    setMatToTra(JibList::PrefabIdOf(c->name), c, ids);
  }
}

// Counts the new deploy ids a placement will use before anything is created. A stored object
// brings its old id, so it needs none.
bool ParkEditor::refuseIfNoIds(int idp) {
  int need = 0;
  if (jibList->IsExistJibUnder(idp) < 0) ++need;
  if (idp == 59) {
    int removed = 0;
    for (const Jib& j : jibList->Jibs)
      if (j.idPrefab == 59 && JibList::IsRemoved(j.pos)) ++removed;
    // A warp needs two ids less the stored warps, never below 0. With the counter at 999 one id is
    // left, so a pair with no stored warp is refused whole, while a pair with one stored warp
    // still fits.
    need = std::max(0, 2 - removed);
  }
  if (jibList->CanIssueIds(need)) return false;
  eng::Log::warning("ParkEditor: no deploy id left for kind " + std::to_string(idp) + ", placement refused");
  // The player is told only while designing. During deployment the log line is all there is.
  if (OnDesign) {
    if (onRefuse)
      onRefuse(refusalText());
    else
      parklinks::message(refusalText());
  }
  return true;
}

// Places one object of a kind, reusing a stored one when it can, then records, shows and selects
// it. Returns nullptr when ids have run out or the kind has no template. Callers that set a pose
// afterwards must call Repose, since the record holds the pose the object has here.
GameObject* ParkEditor::AppearJib(int idp, bool zoom) {
  if (!jibList) awake();
  onUiPush = false;
  if (refuseIfNoIds(idp)) return nullptr;
  int idd = jibList->IsExistJibUnder(idp);
  if (CameraController* c = cam()) c->PreparePosAddJib();
  GameObject* obj = idd >= 0 ? findJib(idd, idp) : nullptr;
  // A record may wait for reuse while its object is not found in the scene. A new object is then
  // made and takes over the old id; with no such record, -1 asks for a fresh one.
  if (!obj) {
    std::string path = jibList->GetPrefab(idp);
    obj = path.empty() ? nullptr : eng::Resources::instantiate(path, &transform());
    if (!obj) {
      eng::Log::warning("ParkEditor: kind " + std::to_string(idp) + " has no template, not placed");
      return nullptr;
    }
    if (OnDesign) obj->transform().setPosition(frontPosition(idp == 59));
    int id = jibList->AddJib(obj, idp, idd >= 0 ? idd : -1);
    // The object is destroyed when no id was handed out, so that no unnamed and unrecorded object
    // stays in the park.
    if (id < 0) {
      GameObject::destroy(obj);
      return nullptr;
    }
    // The name contains the deploy id, so it can be set only after AddJib has returned it.
    obj->name = getJibName(id, idp);
  } else {
    // A stored object lies at y -100. In design it moves in front of the camera; otherwise it is
    // lifted by 100 to y 0, so it no longer counts as removed when AddJib records it.
    if (OnDesign)
      obj->transform().setPosition(frontPosition(idp == 59));
    else
      obj->transform().setPosition(obj->transform().position() + Vec3{0, 100, 0});
    activateTouchSingle(obj, true);
    jibList->AddJib(obj, idp, idd);
  }
  obj->setActive(true);
  SelectTransform = &obj->transform();
  SelectIdp = idp;
  // One unit is taken per placement. setWarpTwin does not take another, so a warp pair costs a
  // single unit.
  if (isMyPark()) DB::instance().dbJib.DecrementUnlockJib(idp);
  // The twin is made only now, when the first warp has its name, its record and the selection that
  // setWarpTwin reads.
  if (idp == 59) setWarpTwin();
  if (OnDesign && zoom) {
    if (CameraController* c = cam()) c->SetAutoZoom(40);
    marking();
    activateTouchSingle(obj, true);
    CursorScaling(camDist(), false);
  }
  return obj;
}

// Gives the selected warp its partner, from a stored warp if there is one, and links the two. The
// first warp must already be recorded, so that the search for a stored warp turns up a different
// one.
void ParkEditor::setWarpTwin() {
  if (!SelectTransform) return;
  GameObject* warp = SelectTransform->gameObject();
  int idd = jibList->IsExistJibUnder(59);
  GameObject* twin = idd >= 0 ? findJib(idd, 59) : nullptr;
  if (!twin) {
    twin = eng::Resources::instantiate(jibList->GetPrefab(59), &transform());
    if (!twin) return;
    twin->transform().setPosition(warp->transform().position());
    // The glow layer, like the warp it pairs with (the engine's glow layer is number 8).
    twin->layer = eng::Layer::Glow;
    int id = jibList->AddJib(twin, 59, -1);
    if (id < 0) {
      GameObject::destroy(twin);
      return;
    }
    twin->name = getJibName(id, 59);
  } else {
    twin->transform().setPosition(warp->transform().position());
    activateTouchSingle(twin, true);
    jibList->AddJib(twin, 59, idd);
  }
  twin->setActive(true);
  activateTouchSingle(twin, true);
  // The link goes both ways because ToRemove, ToUnRedo and Release may start from either warp of
  // the pair.
  parklinks::setWarpTo(warp, twin);
  parklinks::setWarpTo(twin, warp);
  if (OnDesign && warpLine && warpLine->points.size() >= 2) warpLine->points[0] = twin->transform().position();
  // deployPark picks this up for the next warp record. It clears a leftover value before it
  // begins.
  pendingWarp = twin;
}

void ParkEditor::setMatToTra(int idp, GameObject* object, const std::array<int, 4>& ids) {
  if (!object || isNoMaterial(idp)) return;
  auto* r = object->getComponent<eng::MeshRenderer>();
  if (!r) return;
  // An id is applied only if it is 0 or more and the object already has a material in that role.
  // Passing -1 therefore leaves a role alone: {-1, 3, -1, -1} changes just the edge, and only on
  // an object that has one.
  std::array<int, 4> cur = jibList->GetMatIdsByTra(object);
  std::vector<eng::Material> mats = r->materials;
  auto put = [&](size_t slot, int id) {
    if (slot >= mats.size()) return;
    if (eng::Material* m = jibList->GetMaterial(id)) mats[slot] = *m;
  };
  // With a single material slot the first role that fits wins, in the order bank, rail, container,
  // and an edge id has no effect. With more slots bank goes to slot 0, while edge and rail share
  // slot 1, where rail is written last and wins.
  if (mats.size() == 1) {
    if (cur[0] >= 0 && ids[0] >= 0)
      put(0, ids[0]);
    else if (cur[2] >= 0 && ids[2] >= 0)
      put(0, ids[2]);
    else if (cur[3] >= 0 && ids[3] >= 0)
      put(0, ids[3]);
  } else {
    if (cur[0] >= 0 && ids[0] >= 0) put(0, ids[0]);
    if (cur[1] >= 0 && ids[1] >= 0) put(1, ids[1]);
    if (cur[2] >= 0 && ids[2] >= 0) put(1, ids[2]);
  }
  r->materials = std::move(mats);
}

void ParkEditor::changeGround(int id) {
  // The texture name holds two digits: 5 gives floor_05 and 12 gives floor_12. An id without a
  // texture falls back to floor_05 below.
  std::string path =
      id >= 0 && id <= 9 ? "Texture/jib/floor_0" + std::to_string(id) : "Texture/jib/floor_" + std::to_string(id);
  auto tex = eng::Resources::texture(path);
  if (!tex) {
    eng::Log::warning("ParkEditor: no floor texture for ground " + std::to_string(id) + ", showing floor_05");
    path = "Texture/jib/floor_05";
    tex = eng::Resources::texture(path);
  }
  for (GameObject* g : {ground, backfield}) {
    if (!g) continue;
    auto* r = g->getComponent<eng::MeshRenderer>();
    if (!r || r->materials.empty()) continue;
    r->materials[0].texture = tex;
    r->materials[0].texturePath = path;
  }
}

// Spreads the floor texture flat over x and z so that it repeats `s` times across the mesh. With s
// 10, a vertex halfway along x gets u 5. Design uses 10 and the other states use 100.
void ParkEditor::changeGroundTilling(float s) {
  groundTilling = s;
  if (!ground) return;
  auto* r = ground->getComponent<eng::MeshRenderer>();
  if (!r || !r->mesh || r->mesh->positions.empty()) return;
  Vec3 mn, mx;
  r->mesh->bounds(mn, mx);
  // The lower limit keeps a mesh with no extent in x or z from causing a division by zero.
  float wx = std::max(1e-3f, mx.x - mn.x), wz = std::max(1e-3f, mx.z - mn.z);
  r->mesh->uvs.resize(r->mesh->positions.size());
  for (size_t k = 0; k < r->mesh->positions.size(); ++k) {
    const Vec3& p = r->mesh->positions[k];
    r->mesh->uvs[k] = eng::Vec2{(p.x - mn.x) / wx * s, (p.z - mn.z) / wz * s};
  }
  r->mesh->version++;
}

void ParkEditor::activateTouch(bool on) {
  for (GameObject* go : GameObject::findGameObjectsWithTag("Jib")) activateTouchSingle(go, on);
}

void ParkEditor::activateTouchSingle(GameObject* object, bool on) {
  if (!object) return;
  int idp = JibList::PrefabIdOf(object->name);
  // Sections and warps have colliders on the object itself that are switched here. The touchCol
  // child, where there is one, is switched for all kinds.
  if (idp >= 500 || idp == 59)
    for (auto* c : object->getComponents<eng::Collider>()) c->setEnabled(on);
  for (Transform* ch : object->transform().children())
    if (ch->gameObject()->name == "touchCol") ch->gameObject()->setActive(on);
}

void ParkEditor::InitDesign() {
  activateTouch(true);
  OnDesign = true;
  changeGroundTilling(10);
}

void ParkEditor::End() {
  activateTouch(false);
  OnDesign = false;
  changeGroundTilling(100);
}

// Takes an object out of the park without destroying it: it goes to y -100, loses its rotation and
// scale and is hidden, so that undo or a later placement can bring it back. SetInfo comes last
// because it reads the new pose. Stock is left to the caller.
void ParkEditor::removeJib(GameObject* object) {
  if (!object) return;
  Vec3 p = object->transform().position();
  object->transform().setPosition(Vec3{p.x, JibList::RemovedY, p.z});
  object->transform().setEulerAngles(Vec3{0});
  object->transform().setLocalScale(Vec3{1});
  object->setActive(false);
  jibList->SetInfo(object);
}

void ParkEditor::ChangePark() {
  for (GameObject* go : GameObject::findGameObjectsWithTag("Jib")) {
    activateTouchSingle(go, false);
    removeJib(go);
  }
  jibList->ClearAllMatTex();
  DB& db = DB::instance();
  // The deployment count is reset before deployPark, which checks the remaining stock as it places
  // the new records.
  db.dbJib.ResetDeployNum();
  deployPark(db.dbJib.GetJsonPark(db.ParkID));
  activateTouch(false);
}

void ParkEditor::HidePark() {
  hiddenPark.clear();
  if (isMyPark()) {
    // The text must be built before the objects are removed, because afterwards their poses are
    // gone. AppearPark deploys this text again.
    jibList->ReserveAllJib(0);
    hiddenPark = jibList->BuildJson();
  }
  for (GameObject* go : GameObject::findGameObjectsWithTag("Jib")) {
    activateTouchSingle(go, false);
    removeJib(go);
  }
  DB::instance().dbJib.ResetDeployNum();
}

void ParkEditor::AppearPark() {
  DB& db = DB::instance();
  // Edits the player ended without saving stay in the scene until the next park change;
  // the show in between must not take them away.
  const std::string text = isMyPark() && !hiddenPark.empty() ? hiddenPark : db.dbJib.GetJsonPark(db.ParkID);
  // The text is used once and then cleared, so a later call without a new HidePark reads the
  // database instead.
  hiddenPark.clear();
  deployPark(text);
  activateTouch(false);
}

void ParkEditor::ReservePark() {
  eng::Log::debug("ReservePark");
  // The records are refreshed from the scene first, since FileJson writes what the records hold.
  jibList->ReserveAllJib(0);
  jibList->FileJson();
}

float ParkEditor::GetDistancePark() {
  float m = 0;
  for (GameObject* go : GameObject::findGameObjectsWithTag("Jib")) {
    Vec3 p = go->transform().position();
    // Takes the larger of |x| and |z| over the objects, not the straight distance: objects at (3,
    // 0, -8) and (5, 0, 2) give 8. With no objects the result is 0.
    m = std::max({m, std::fabs(p.x), std::fabs(p.z)});
  }
  return m;
}

std::vector<Vec3> ParkEditor::GetAllWarps() {
  std::vector<GameObject*> ws = parklinks::unpairedWarps(gameObject());
  // Sorting by deploy id makes the order of the positions independent of the order in which the
  // warps were found.
  std::stable_sort(ws.begin(), ws.end(), [](GameObject* a, GameObject* b) {
    return JibList::DeployIdOf(a->name) < JibList::DeployIdOf(b->name);
  });
  std::vector<Vec3> out;
  for (GameObject* w : ws) out.push_back(w->transform().position());
  return out;
}

// ---------------------------------------------------------------------------------
// Camera helpers (the camera controller when there is one, else the plain camera)

Vec3 ParkEditor::frontPosition(bool isNoJib) {
  // The flag matters only to the camera controller. Without one, the spot is where the view's
  // centre meets the ground, at y 0; failing that it is the selection's position, or a point 30 in
  // front of the camera.
  if (CameraController* c = cam()) return c->GetFrontPosition(isNoJib);
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return SelectTransform ? SelectTransform->position() : Vec3{0};
  Transform& ct = camera->transform();
  for (const auto& h : eng::Physics::get().raycastAll(ct.position(), ct.forward(), 1e4f))
    if (h.collider && h.tag() == "Ground") return Vec3{h.point.x, 0, h.point.z};
  return SelectTransform ? SelectTransform->position() : ct.position() + ct.forward() * 30.0f;
}

float ParkEditor::camDist() {
  if (CameraController* c = cam()) return c->GetCamDist();
  eng::Camera* camera = eng::Camera::main();
  // 20 is the distance at which CursorScaling gives scale 1, so the cursors keep their natural
  // size without a camera.
  if (!camera) return 20;
  Vec3 base = SelectTransform ? SelectTransform->position() : Vec3{0};
  return glm::length(camera->transform().position() - base);
}

// Writes the ray through the pointer to o and d and keeps a copy in rayOrigin and rayDir. On
// false, with no camera, none of them is changed.
bool ParkEditor::pointerRay(Vec3& o, Vec3& d) {
  eng::Camera* camera = eng::Camera::main();
  if (!camera) return false;
  camera->screenRay(eng::Input::pointerPosition(), o, d);
  rayOrigin = o;
  rayDir = d;
  return true;
}

// ---------------------------------------------------------------------------------
// Design: selection and cursors

void ParkEditor::setLayerTree(GameObject* go, int layer) {
  go->layer = layer;
  for (Transform* ch : go->transform().children()) {
    GameObject* c = ch->gameObject();
    // These branches keep their own layer, since only the visible parts are meant to change when
    // an object is selected or released.
    if (c->name == "touchCol" || c->tag == "GrindCollider") continue;
    setLayerTree(c, layer);
  }
}

// Shows the selection: moves it to the highlight layer, stores its pose as the start of a drag and
// opens the move cursor. SelectTransform and SelectIdp must both be set before, because setCursor
// chooses by SelectIdp.
void ParkEditor::marking() {
  if (!SelectTransform) return;
  GameObject* go = SelectTransform->gameObject();
  int idp = JibList::PrefabIdOf(go->name);
  if (idp >= 500) {
    for (Transform* ch : go->transform().children())
      if (ch->gameObject()->tag == "JibChild") setLayerTree(ch->gameObject(), eng::Layer::TransparentFX);
  } else {
    setLayerTree(go, eng::Layer::TransparentFX);
  }
  parklinks::uiSelect(uiEditPark);
  defPos = SelectTransform->position();
  defRot = SelectTransform->eulerAngles();
  defScale = SelectTransform->localScale();
  modeCursor = ModeCursor::DIRECT;
  setCursor(ModeCursor::DIRECT);
}

// Undoes marking and clears the selection. Callers that still need the object or its pose must
// read them first, as Duplicate does. SelectIdp keeps its value.
void ParkEditor::SelectEnd() {
  if (SelectTransform) {
    GameObject* go = SelectTransform->gameObject();
    int idp = JibList::PrefabIdOf(go->name);
    // The layer is worked out from the kind, not remembered, so glowing kinds go back to the glow
    // layer and the rest to the default one.
    int layer = IsGlowPrefab(idp) ? eng::Layer::Glow : eng::Layer::Default;
    if (idp >= 500) {
      for (Transform* ch : go->transform().children())
        if (ch->gameObject()->tag == "JibChild") setLayerTree(ch->gameObject(), layer);
    } else {
      setLayerTree(go, layer);
    }
    if (idp == 59 && warpLine) {
      for (auto& p : warpLine->points) p = Vec3{0};
      warpLine->gameObject()->setActive(false);
    }
    SelectTransform = nullptr;
  }
  parklinks::uiSelectEndUI(uiEditPark);
  modeCursor = ModeCursor::NONE;
  setCursor(ModeCursor::NONE);
}

// Hides the five cursors, then shows the one that fits the mode and the kind. It does not change
// modeCursor: ToMove, ToRot and ToScale pass the x mode to stand for a whole cursor, and Press
// sets the axis once a handle is hit.
void ParkEditor::setCursor(ModeCursor m) {
  for (GameObject* c : {cursorMove, cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll})
    if (c) c->setActive(false);
  if (m == ModeCursor::NONE) return;
  if (SelectTransform)
    for (GameObject* c : {cursorMove, cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll})
      if (c) c->transform().setPosition(SelectTransform->position());
  int idp = SelectIdp;
  if (m == ModeCursor::DIRECT || m == ModeCursor::MOVE_X) {
    if (cursorMove) cursorMove->setActive(true);
  } else if (m == ModeCursor::ROT_X) {
    GameObject* c = isRestrictRotate(idp) ? cursorRotHoriz : cursorRot;
    if (c) c->setActive(true);
  } else if (m == ModeCursor::SCALE_X) {
    if (isRestrictScale(idp)) {
      if (cursorScaleAll) cursorScaleAll->setActive(true);
    } else {
      if (cursorScale) cursorScale->setActive(true);
      if (eng::World::exists())
        eng::World::current().scheduler().invoke(this, "switchtoScale", 10.0f, [] { eng::Log::debug("switchtoScale"); });
    }
  }
  CursorScaling(camDist(), false);
}

void ParkEditor::CursorScaling(float d, bool all) {
  // Scale grows with camera distance so the cursor looks about the same size on screen: distance
  // 40 gives scale 2. Without `all`, hidden cursors keep their old scale, so setCursor calls this
  // after showing one.
  for (GameObject* c : {cursorMove, cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll})
    if (c && (all || c->activeSelf())) c->transform().setLocalScale(Vec3{d / 20.0f});
}

void ParkEditor::cursorScalingCys() {
  float dist = 0;
  if (eng::Camera* camera = eng::Camera::main()) {
    Vec3 base = SelectTransform ? SelectTransform->position() : Vec3{0};
    dist = glm::length(camera->transform().position() - base);
  }
  // The width follows the distance too, a quarter of it: 5 at distance 20. The length stays 100.
  float s = dist * 5.0f / 20.0f;
  for (GameObject* c : {goCyXinc, goCyYinc, goCyZinc})
    if (c) c->transform().setLocalScale(Vec3{s, 100, s});
}

void ParkEditor::showReadouts(bool on) {
  for (eng::TextMesh* t : {txAngle, txAngleHoriz, txScale, txScaleAll})
    if (t) t->gameObject()->setActive(on);
}

void ParkEditor::ToMove() {
  if (!isShowing(cursorMove)) setCursor(ModeCursor::MOVE_X);
}
void ParkEditor::ToRot() {
  if (!isShowing(cursorRot) && !isShowing(cursorRotHoriz)) setCursor(ModeCursor::ROT_X);
}
void ParkEditor::ToScale() {
  if (!isShowing(cursorScale) && !isShowing(cursorScaleAll)) setCursor(ModeCursor::SCALE_X);
}

// ---------------------------------------------------------------------------------
// Design: commands

void ParkEditor::ToRemove() {
  if (!SelectTransform) return;
  GameObject* go = SelectTransform->gameObject();
  // The twin goes along with the selected warp. The two removals follow each other in the history,
  // which lets ToUnRedo take them as a pair, and one unit goes back to the stock for both.
  if (SelectIdp == 59)
    if (GameObject* twin = parklinks::warpTo(go); twin && twin->activeSelf()) removeJib(twin);
  removeJib(go);
  if (isMyPark()) DB::instance().dbJib.IncrementUnlockJib(SelectIdp);
  parklinks::uiUpdateAddBoardInfo(uiEditPark, SelectIdp);
  SelectEnd();
}

bool ParkEditor::Duplicate() {
  if (!SelectTransform) return false;
  if (isNoCopy(SelectIdp)) {
    SelectEnd();
    return false;
  }
  // The pose is read before SelectEnd clears the selection. The copy stands 1 further along x and
  // z so that it does not hide inside the original.
  Vec3 p = SelectTransform->position() + Vec3{1, 0, 1};
  eng::Quat q = SelectTransform->rotation();
  Vec3 s = SelectTransform->localScale();
  int idp = SelectIdp;
  SelectEnd();
  // AppearJib makes the copy the new selection, which marking below relies on.
  GameObject* obj = AppearJib(idp, false);
  if (!obj) return false;
  obj->transform().setPosition(p);
  obj->transform().setRotation(q);
  obj->transform().setLocalScale(s);
  jibList->Repose(obj);  // undo of a later edit, and redo of the copy, restore this pose
  marking();
  activateTouchSingle(obj, true);
  CursorScaling(camDist(), false);
  return true;
}

// Tab 0 is the ground; tabs 1 to 4 are bank, edge, rail and container. Tab 2 with id 7 becomes
// {-1, 7, -1, -1}, so only edges change. With no selection the material goes to the whole park.
void ParkEditor::ToChangeTex(int tab, int id) {
  if (tab == 0) {
    changeGround(id);
    return;
  }
  if (tab < 1 || tab > 4) return;
  std::array<int, 4> ids{-1, -1, -1, -1};
  ids[tab - 1] = id;
  if (SelectTransform) {
    GameObject* go = SelectTransform->gameObject();
    applyMats(go, JibList::PrefabIdOf(go->name), ids);
  } else {
    for (GameObject* go : GameObject::findGameObjectsWithTag("Jib")) applyMats(go, JibList::PrefabIdOf(go->name), ids);
  }
}

namespace {
bool placedNow(GameObject* o) { return o && o->activeSelf() && !JibList::IsRemoved(o->transform().position()); }
// True when exactly one end of the step lies below the park, so plain moves, turns and scalings
// give false.
bool placesOrRemoves(const UnReAct& st) {
  return JibList::IsRemoved(st.fromStatus.pos) != JibList::IsRemoved(st.toStatus.pos);
}
}  // namespace

void ParkEditor::ToUnRedo(bool isUndo) {
  // The step is looked at before it is taken, because Undo and Redo move the position in the
  // history and the test for a warp step needs both of its ends.
  const UnReAct* st = isUndo ? jibList->PeekUndo() : jibList->PeekRedo();
  if (!st) return;
  const bool pairStep = st->toStatus.idPrefab == 59 && placesOrRemoves(*st);
  std::optional<Jib> r = isUndo ? jibList->Undo() : jibList->Redo();
  if (!r) return;
  // The old selection ends before poses change, so its layer is restored and its warp line hidden.
  SelectEnd();
  GameObject* o = findJib(r->idDeploy, r->idPrefab);
  if (!o) {
    eng::Log::warning("ParkEditor: no object " + getJibName(r->idDeploy, r->idPrefab) + " for the undo step");
    return;
  }
  // A warp pair was placed or removed in two steps; they are undone and redone together,
  // and the pair holds one stock unit while either of its warps is placed.
  GameObject* partner = nullptr;
  std::optional<Jib> r2;
  if (pairStep) {
    partner = parklinks::warpTo(o);
    // The neighbouring step is taken along only if it places or removes this warp's own partner.
    // Otherwise it stays in the history for the next call.
    const UnReAct* next = isUndo ? jibList->PeekUndo() : jibList->PeekRedo();
    if (partner && next && placesOrRemoves(*next) && next->toStatus.idPrefab == 59 &&
        getJibName(next->toStatus.idDeploy, 59) == partner->name)
      r2 = isUndo ? jibList->Undo() : jibList->Redo();
  }
  // Measured before the poses are applied and again after. Undoing a pair's placement goes from
  // placed to not placed and returns one unit; if either warp stays placed throughout, the stock
  // does not move.
  const bool before = placedNow(o) || placedNow(partner);
  auto apply = [](GameObject* g, const Jib& j) {
    g->transform().setPosition(j.pos);
    g->transform().setEulerAngles(j.rot);
    g->transform().setLocalScale(j.sca);
    g->setActive(!JibList::IsRemoved(j.pos));
  };
  apply(o, *r);
  if (r2 && partner) apply(partner, *r2);
  const bool after = placedNow(o) || placedNow(partner);
  const int idp = JibList::PrefabIdOf(o->name);
  if (before != after) {
    if (isMyPark()) {
      if (after)
        DB::instance().dbJib.DecrementUnlockJib(idp);
      else
        DB::instance().dbJib.IncrementUnlockJib(idp);
    }
    parklinks::uiUpdateAddBoardInfo(uiEditPark, idp);
  }
  if (!placedNow(o)) return;  // nothing to select: it went below the park
  SelectTransform = &o->transform();
  SelectIdp = idp;
  marking();
}

// ---------------------------------------------------------------------------------
// Design: per-frame input

void ParkEditor::update() {
  // Within a frame a press is handled before the hold and the release, so a quick tap that does
  // all three still has its startHit. With more than one finger down the pointer steps are
  // skipped.
  if (!OnDesign) return;
  if (eng::Input::keyUp("R") && SelectTransform) ToRemove();
  if (eng::Input::touchCount() > 1) return;
  if (eng::Input::pointerDown()) Press();
  if (eng::Input::pointerHeld() && !onUiPush && startHit.collider) Hold();
  if (eng::Input::pointerUp()) Release();
}

void ParkEditor::Press() {
  if (eng::Input::pointerOverUI()) {
    // A press that began on the UI blocks Hold until Release clears the flag, so dragging across a
    // button does not move the park.
    onUiPush = true;
    return;
  }
  Vec3 o, d;
  startHit = {};
  if (!pointerRay(o, d)) return;
  auto hits = eng::Physics::get().raycastAll(o, d, 1e4f);
  if (hits.empty()) return;
  // While something is selected only a cursor handle or the ground reacts, so another object can
  // be picked only after the selection has ended.
  if (SelectTransform) {
    const auto* c = firstTagged(hits, "Cursor");
    if (!c) {
      if (const auto* g = firstTagged(hits, "Ground")) {
        startHit = *g;
        if (CameraController* cc = cam()) cc->SetCameraDrag();
      }
    } else {
      startHit = *c;
    }
  } else {
    // With no selection an object is picked only if the ray also meets the ground. A rail wins
    // over other hits; otherwise the object hit nearest to the ray's origin is taken.
    if (const auto* g = firstTagged(hits, "Ground")) {
      startHit = *g;
      if (CameraController* cc = cam()) cc->SetCameraDrag();
      const auto* rail = lastTagged(hits, "JibRail");
      if (!rail) {
        const eng::RaycastHit* best = nullptr;
        for (const auto& h : hits)
          if (h.collider && h.tag() == "Jib" && (!best || glm::length(h.point - o) < glm::length(best->point - o)))
            best = &h;
        if (best) startHit = *best;
      } else {
        startHit = *rail;
      }
    }
  }
  if (!startHit.collider) return;
  if (startHit.tag() == "Cursor") {
    const std::string& n = startHit.gameObject()->name;
    static const std::pair<const char*, ModeCursor> names[] = {
        {"colMoveX", ModeCursor::MOVE_X},   {"colMoveY", ModeCursor::MOVE_Y},   {"colMoveZ", ModeCursor::MOVE_Z},
        {"colRotX", ModeCursor::ROT_X},     {"colRotY", ModeCursor::ROT_Y},     {"colRotZ", ModeCursor::ROT_Z},
        {"colScaleX", ModeCursor::SCALE_X}, {"colScaleY", ModeCursor::SCALE_Y}, {"colScaleZ", ModeCursor::SCALE_Z}};
    for (const auto& [hn, m] : names)
      if (n == hn) modeCursor = m;
    // The numbers rest on the order of the enum: 2 to 4 are moves, 5 to 7 turns and 8 to 10
    // scalings, in the order x, y, z. Hold and applyDrag use the same numbers, so a change to the
    // enum must be carried through to them.
    int m = static_cast<int>(modeCursor);
    GameObject* cy = nullptr;
    if (m == 2 || m == 5 || m == 8) cy = goCyXinc;
    if (m == 3 || m == 6 || m == 9) cy = goCyYinc;
    if (m == 4 || m == 7 || m == 10) cy = goCyZinc;
    if (cy) cy->setActive(true);
    // The cylinder is laid through the point that was hit. For moves it follows the move cursor's
    // axes, for turns and scalings the object's own.
    if (goCys) {
      goCys->transform().setPosition(startHit.point);
      if (m >= 2 && m <= 4)
        goCys->transform().setRotation(cursorMove ? cursorMove->transform().rotation() : eng::Quat{1, 0, 0, 0});
      else if (SelectTransform)
        goCys->transform().setRotation(SelectTransform->rotation());
      // The z scale reads its drag against the cylinder (scale z = start - drag), so the
      // cylinder is turned round: pulling the z handle outwards grows the object like the
      // x and y handles do.
      if (m == 10 && SelectTransform)
        goCys->transform().setRotation(SelectTransform->rotation() *
                                       glm::angleAxis(glm::radians(180.0f), Vec3{0, 1, 0}));
    }
    cursorScalingCys();
    if (m >= 8 && m <= 10) {
      eng::TextMesh* t = isShowing(cursorScaleAll) ? txScaleAll : txScale;
      if (t) t->gameObject()->setActive(true);
    } else if (m >= 5 && m <= 7) {
      eng::TextMesh* t = isShowing(cursorRotHoriz) ? txAngleHoriz : txAngle;
      if (t) t->gameObject()->setActive(true);
    }
    // An earlier drag may have changed the object since marking, so the start pose is read again
    // for this one.
    if (SelectTransform) {
      defPos = SelectTransform->position();
      defRot = SelectTransform->eulerAngles();
      defScale = SelectTransform->localScale();
    }
    // The cylinder has only just been shown and placed, so a second cast is needed to find the
    // point on it from which the drag is measured.
    auto again = eng::Physics::get().raycastAll(o, d, 1e4f);
    if (const auto* cys = firstTagged(again, "CursorCys")) {
      startHit = *cys;
      defPointGround = cys->point;
      localStartPoint = cys->transform()->inverseTransformPoint(cys->point) * 1000.0f;
    } else {
      if (const auto* c = firstTagged(again, "Cursor")) startHit = *c;
      defPointGround = startHit.point;
      // -1000 in all parts means no start point yet. Hold replaces it with its first point on a
      // cylinder, so the drag then begins at 0.
      localStartPoint = Vec3{-1000};
    }
  } else {
    modeCursor = ModeCursor::NONE;
    defPointGround = startHit.point;
    localStartPoint = Vec3{-1000};
  }
}

void ParkEditor::Hold() {
  Vec3 o, d;
  if (!pointerRay(o, d)) return;
  auto hits = eng::Physics::get().raycastAll(o, d, 1e4f);
  if (hits.empty()) return;
  // The drag is worked out afresh as the whole way from the start point, not added up from frame
  // to frame, because applyDrag adds it to the start pose.
  dragX = dragY = dragZ = 0;
  if (const auto* cys = lastTagged(hits, "CursorCys")) {
    hit = *cys;
    localHitPoint = cys->transform()->inverseTransformPoint(cys->point) * 1000.0f;
    if (localStartPoint == Vec3{-1000}) localStartPoint = localHitPoint;
    int m = static_cast<int>(modeCursor);
    // Only the local y, along the cylinder, counts, and x runs the other way round from y and z. A
    // start of 50 and a hit at 30 give a dragX of 4.
    if (m == 1 || m == 2 || m == 5 || m == 8) dragX = (localStartPoint - localHitPoint).y / 5.0f;
    if (m == 3 || m == 6 || m == 9) dragY = (localHitPoint - localStartPoint).y / 5.0f;
    if (m == 4 || m == 7 || m == 10) dragZ = (localHitPoint - localStartPoint).y / 5.0f;
  }
  applyDrag();
  if (SelectTransform && SelectIdp == 59 && warpLine && warpLine->points.size() >= 2)
    warpLine->points[1] = SelectTransform->position();
}

void ParkEditor::applyDrag() {
  int m = static_cast<int>(modeCursor);
  // No handle is held or nothing is selected, so the drag belongs to the camera.
  if (m < 1 || m > 10 || !SelectTransform) {
    if (CameraController* c = cam()) c->DragCameraUpdate();
    return;
  }
  Transform& t = *SelectTransform;
  if (m <= 4) {
    npos = defPos + Vec3{dragX, dragY, dragZ};
    if (modeCursor == ModeCursor::MOVE_Y) {
      // Height is held between -10 and 100, so dragging cannot bring an object to y -100, which
      // would mark it as removed.
      if (npos.y < -10) npos.y = -10;
      if (npos.y > 100) npos.y = 100;
      Vec3 e = t.eulerAngles();
      // Close to the ground an object snaps to exactly 0, but only when it is not tilted about x
      // or z.
      if (npos.y > -0.1f && npos.y < 0.1f && eulerZero(e.x) && eulerZero(e.z)) npos.y = 0;
    }
    t.setPosition(npos);
    if (cursorMove) cursorMove->transform().setPosition(t.position());
    CursorScaling(camDist(), false);
    return;
  }
  if (m <= 7) {
    // Turns go in steps of 5 degrees. A dragX of 4 becomes 2.67, is rounded to 2.5 and turns the
    // object by 25 degrees.
    if (m == 5) dragX /= 1.5f;
    if (m == 6) dragY /= 1.5f;
    if (m == 7) dragZ /= 1.5f;
    if (dragX != 0)
      dragX = stepTo(dragX, 0.5f);
    else if (dragY != 0)
      dragY = stepTo(dragY, 0.5f);
    else if (dragZ != 0)
      dragZ = stepTo(dragZ, 0.5f);
    // The handles do not turn the angle of the same letter: x changes the y angle, y the z angle
    // and z the x angle. The readout below picks its angle by the same rule.
    t.setEulerAngles(Vec3{defRot.x + dragZ * 10, defRot.y + dragX * 10, defRot.z + dragY * 10});
    Vec3 e = t.eulerAngles();
    auto deg = [](float a) { return std::to_string(static_cast<int>(std::lround(a))) + "°"; };
    if (isShowing(cursorRotHoriz)) {
      if (txAngleHoriz) txAngleHoriz->text = deg(e.y);
    } else if (txAngle) {
      txAngle->text = deg(modeCursor == ModeCursor::ROT_Z ? e.x : modeCursor == ModeCursor::ROT_Y ? e.z : e.y);
    }
    return;
  }
  // Scale moves in steps of 0.1: a dragX of 4 becomes 0.8, so a start scale of 1 grows to 1.8.
  if (m == 8) dragX /= 5;
  if (m == 9) dragY /= 5;
  if (m == 10) dragZ /= 5;
  if (dragX != 0)
    dragX = stepTo(dragX, 0.1f);
  else if (dragY != 0)
    dragY = stepTo(dragY, 0.1f);
  else if (dragZ != 0)
    dragZ = stepTo(dragZ, 0.1f);
  bool all = isShowing(cursorScaleAll);
  if (all) {
    dragY = dragX;
    // The z part is subtracted from the start scale below, so the sign is turned to make the three
    // parts grow together.
    dragZ = -dragX;
  }
  nsca = Vec3{defScale.x + dragX, defScale.y + dragY, defScale.z - dragZ};
  // Pulling a handle past zero gives a positive size again instead of a mirrored object: 0.5 - 0.8
  // becomes 0.3.
  for (int k = 0; k < 3; ++k) nsca[k] = std::fabs(nsca[k]);
  // In even scaling, once x passes the limit all three parts are set to it. Otherwise each part is
  // limited on its own.
  if (all && nsca.x > maxScale) {
    nsca = Vec3{maxScale};
  } else {
    for (int k = 0; k < 3; ++k) nsca[k] = std::min(nsca[k], maxScale);
  }
  t.setLocalScale(nsca);
  float comp = m == 8 ? nsca.x : m == 9 ? nsca.y : nsca.z;
  // The scale is rounded to tenths and the last zero is added as text: 1.8 gives 18 and reads
  // "180%".
  std::string txt = std::to_string(static_cast<int>(std::lround(comp * 10))) + "0%";
  if (all) {
    if (txScaleAll) txScaleAll->text = txt;
  } else if (txScale) {
    txScale->text = txt;
  }
}

void ParkEditor::Release() {
  for (GameObject* c : {goCyXinc, goCyYinc, goCyZinc})
    if (c) c->setActive(false);
  // The press began on the UI, so this release neither selects nor ends a selection.
  if (onUiPush) {
    onUiPush = false;
    return;
  }
  if (!startHit.collider) return;
  float d = 0;
  // The distance the camera was dragged tells a tap from a drag. It is 0 without a controller, so
  // a release then counts as a tap.
  if (CameraController* c = cam()) d = c->EndCameraDrag();
  std::string tag = startHit.tag();
  if ((tag == "Jib" || tag == "JibRail") && !SelectTransform && d < 3) {
    if (parklinks::uiOnCapture(uiEditPark)) return;
    GameObject* go = startHit.gameObject();
    // A rail's collider sits on a child, while the name with the ids belongs to the parent, so the
    // parent is what gets selected.
    if (tag == "JibRail" && go->transform().parent()) go = go->transform().parent()->gameObject();
    SelectTransform = &go->transform();
    SelectIdp = JibList::PrefabIdOf(go->name);
    // The move cursor is left out, so it keeps its own rotation; moves are added along the world
    // axes.
    for (GameObject* c : {cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll})
      if (c) c->transform().setRotation(go->transform().rotation());
    marking();
    parklinks::uiEndTex(uiEditPark);
    if (SelectIdp == 59 && warpLine) {
      if (GameObject* twin = parklinks::warpTo(go)) {
        warpLine->points = {twin->transform().position(), go->transform().position()};
        warpLine->gameObject()->setActive(true);
      }
    }
    return;
  }
  if (!SelectTransform) {
    if (tag == "Ground" && d < 2) parklinks::uiTapGround(uiEditPark);
    return;
  }
  showReadouts(false);
  if (modeCursor != ModeCursor::NONE) {
    // The record is updated once, on release, so a whole drag becomes one undo step and not one
    // per frame.
    jibList->SetInfo(SelectTransform->gameObject());
    for (GameObject* c : {cursorRot, cursorRotHoriz, cursorScale, cursorScaleAll})
      if (c) c->transform().setRotation(SelectTransform->rotation());
  }
  modeCursor = ModeCursor::NONE;
  Vec3 o, dir;
  // The selection survives if the pointer is still on a cursor, if the ray meets something but no
  // ground, or if the ground point is 0.5 or more from where the press began. A tap on open
  // ground, or a ray that meets nothing, ends it.
  if (pointerRay(o, dir)) {
    auto hits = eng::Physics::get().raycastAll(o, dir, 1e4f);
    if (!hits.empty()) {
      if (firstTagged(hits, "Cursor")) return;
      const auto* g = firstTagged(hits, "Ground");
      if (!g) return;
      if (glm::length(g->point - defPointGround) >= 0.5f) return;
    }
  }
  SelectEnd();
}

// ---- a park made away from the scene

namespace {
// The average colour of a material as seen from afar (its picture's mean times its tint).
eng::Color seenColor(const eng::Material& m) {
  // The mean is kept per texture path and the tint is applied after the lookup, so materials that
  // share a picture but differ in tint still get their own colours. A mean of 0.5 with a tint of
  // 0.8 gives 0.4.
  static std::map<std::string, eng::Color> cache;
  std::shared_ptr<eng::Texture> tex = m.texture;
  if (!tex && !m.texturePath.empty()) tex = eng::Resources::texture(m.texturePath);
  // Without pixels to average, the tint alone is the answer.
  if (!tex || tex->image.rgba.empty()) return m.color;
  auto it = cache.find(tex->path);
  if (it == cache.end()) {
    double sum[3] = {0, 0, 0};
    const auto& px = tex->image.rgba;
    // Four bytes make a pixel. The fourth, alpha, is left out of the mean, and the result is
    // opaque.
    const size_t n = px.size() / 4;
    for (size_t i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) sum[c] += px[i * 4 + c];
    it = cache.emplace(tex->path, eng::Color{float(sum[0] / n / 255), float(sum[1] / n / 255), float(sum[2] / n / 255), 1})
             .first;
  }
  return {it->second.r * m.color.r, it->second.g * m.color.g, it->second.b * m.color.b, 1};
}
}  // namespace

std::string ParkEditor::GenerateOffline(uint64_t seed, const FootprintFn& footprint) {
  ParkEditor* keep = g_instance;
  DB& db = DB::instance();
  // The mode is changed for the whole run and put back at the end, so an early return added in
  // between would have to restore it as well.
  const DB::GameMode mode = db.gameMode;
  // Objects of a visited park take nothing from the player's stock.
  db.gameMode = DB::GameMode::OTHERPARK;
  std::string text;
  {
    eng::World scratch;  // current until it goes; the scene's world is untouched
    GameObject* go = GameObject::create("ParkEditorOffline");
    ParkEditor* ed = go->addComponent<ParkEditor>();
    ed->offline = true;
    // Adding the component ran awake, which made the offline editor the instance. The scene's
    // editor is put back at once, and onDestroy then finds another instance and leaves it alone.
    g_instance = keep;
    ed->generator->GenerateSeeded(seed);
    // The text is built from the records, so they are brought up to date with the generated
    // objects first. Nothing is written to a file here.
    ed->jibList->ReserveAllJib(0);
    text = ed->jibList->BuildJson();
    if (footprint) {
      for (GameObject* jib : GameObject::findGameObjectsWithTag("Jib")) {
        if (JibList::IsRemoved(jib->transform().position())) continue;
        for (auto* r : jib->getComponentsInChildren<eng::MeshRenderer>()) {
          if (!r->mesh || r->mesh->positions.empty() || r->materials.empty()) continue;
          Vec3 mn, mx;
          r->mesh->bounds(mn, mx);
          std::array<eng::Vec2, 8> corners;
          float top = -1e9f;
          for (int k = 0; k < 8; ++k) {
            // The three lowest bits of k choose min or max for x, y and z, so 0 to 7 covers the
            // eight corners: k 5 takes max x, min y and max z. Transforming them one by one keeps
            // the footprint right for turned and scaled objects.
            Vec3 c{k & 1 ? mx.x : mn.x, k & 2 ? mx.y : mn.y, k & 4 ? mx.z : mn.z};
            Vec3 w = r->transform().transformPoint(c);
            corners[k] = {w.x, w.z};
            top = std::max(top, w.y);
          }
          footprint(corners, top, seenColor(r->materials[0]));
        }
      }
    }
  }
  g_instance = keep;
  db.gameMode = mode;
  return text;
}
