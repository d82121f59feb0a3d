/*
 * Steers a computer-driven skater by giving it a look, a trick list and something in the park to
 * ride at. Initialisation caches the skater's position and heading, gathers the park objects that
 * can be ridden, ranks them, and hooks the landing callback. From then on a landing either keeps
 * the current target, jumps off a wall, or ranks again. The choice is left in shared fields
 * (targetJib, targetType, jibFor, randPosHoriz, grindEndPos, targetLipPos), and the stick and jump
 * helpers write to the skater itself. The object list must be filled before a target is chosen.
 */
#include "skater/SkaterAI.h"

#include <algorithm>
#include <cmath>

#include "bots/BotDress.h"
#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/scheduler.h"
#include "engine/world.h"
#include "skater/Skater.h"
#include "skater/SkaterEdit.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"

using eng::Vec3;
using St = SkaterState::State;

namespace {

bool isJibTag(const eng::GameObject* go) { return go && (go->tag == "Jib" || go->tag == "JibChild"); }

// Euler x of a level object. Reading angles back from a rotation leaves rounding in the
// last digits, which must not make a level object sloped.
bool level(const eng::Transform* t) {
  // A missing transform counts as level, so an object without a parent passes the parent check in
  // setJibs.
  if (!t) return true;
  float x = t->eulerAngles().x;
  // Angles wrap at 360, so a tiny negative tilt reads as about 359.9995 and has to be accepted at
  // the upper end too.
  return x < 1e-3f || x > 360 - 1e-3f;
}

float dist(const Vec3& a, const Vec3& b) { return eng::magnitude(a - b); }

Vec3 flat(Vec3 v) {
  v.y = 0;
  return v;
}

eng::Physics* physics() { return eng::World::exists() ? &eng::Physics::get() : nullptr; }

// The owner's entry of the park being visited (user name, display name, wear, tricks).
const std::vector<std::string>* visitedOwner(const DB& db) {
  // The pick list is searched before the new list. Entries with fewer than four fields are passed
  // over because SetIdentity reads fields 2 and 3 unchecked.
  for (const auto* list : {&db.ListParkInfoPick, &db.ListParkInfoNew})
    for (const auto& e : *list)
      if (e.size() >= 4 && e[0] == db.CurrentParkOwnerName) return &e;
  return nullptr;
}

}  // namespace

// ------------------------------------------------------------------ helpers

int SkaterAI::TypeCode(const std::string& name) {
  // The code is the three digits at positions 4 to 6: "017" there gives 17. A shorter name or a
  // non-digit gives -1, which setJibs takes as "no code".
  if (name.size() < 7) return -1;
  int v = 0;
  for (int i = 4; i < 7; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    v = v * 10 + (name[i] - '0');
  }
  return v;
}

// Angle in the ground plane, heights ignored. It is positive when b lies clockwise of a seen from
// above: a = +z and b = +x give +90. A nearly vertical or zero vector has no heading and gives 0.
float SkaterAI::SignedAngle(const Vec3& a, const Vec3& b) {
  Vec3 fa = flat(a), fb = flat(b);
  if (eng::magnitude(fa) < 1e-6f || eng::magnitude(fb) < 1e-6f) return 0;
  float ang = eng::angleBetween(fa, fb);
  return glm::cross(fa, fb).y >= 0 ? ang : -ang;
}

float SkaterAI::speed() const { return skater ? skater->Speed() : 0.f; }

bool SkaterAI::crouching() const { return skater && skater->State() == St::CROUCH; }

void SkaterAI::pressIfNotCrouching() {
  if (skater && !crouching()) skater->OllieBtnDown();
}

void SkaterAI::setStick(float x, float y) {
  if (skater) skater->VecPush = eng::Vec2(x, y);
}

bool SkaterAI::stickIs(float x, float y) const {
  return skater && skater->VecPush.x == x && skater->VecPush.y == y;
}

bool SkaterAI::sweep(const Vec3& origin, float r, const Vec3& dir, float len, eng::RaycastHit& hit) const {
  eng::Physics* p = physics();
  // The direction is normalised so that len is a true distance whatever length dir has. A zero
  // direction or a missing world reports no hit and leaves the result untouched.
  Vec3 d = eng::normalizedOrZero(dir);
  if (!p || eng::magnitude(d) == 0) return false;
  return p->sphereCast(origin, r, d, hit, len);
}

bool SkaterAI::isJibObject(const eng::Transform* t) const {
  if (!t) return false;
  return isJibTag(t->gameObject()) || (t->parent() && isJibTag(t->parent()->gameObject()));
}

bool SkaterAI::isTargetHit(const eng::Transform* t) const {
  // The parent is accepted as well, because a rail target is a child of the tagged park object.
  return t && targetJib && (t == targetJib || t == targetJib->parent());
}

float SkaterAI::lineLength(const eng::Transform* rail) const {
  // A grind line's box is one unit long along its local z, stretched by its scale (and
  // by the scale of the object carrying it).
  return eng::magnitude(rail->transformVector(eng::kForward));
}

// A rail can be ridden both ways; this picks the direction leading away from the bot. With the bot
// at z = 0, the rail's centre at z = 10 and forward +z, the distances are 11 ahead and 9 behind,
// so forward stays. tieFlips settles equal distances: true reverses, false keeps.
Vec3 SkaterAI::railDirection(const eng::Transform* rail, bool tieFlips) const {
  Vec3 p = rail->position();
  Vec3 f = rail->forward();
  float ahead = dist(p + f, traPos), behind = dist(p - f, traPos);
  bool flip = tieFlips ? !(ahead > behind) : ahead < behind;
  return flip ? -f : f;
}

void SkaterAI::syncQueue() {
  if (!sharesPlayerQueue || !skater) return;
  const auto& q = DB::instance().dbTrick.queueTrickA;
  // The comparison spares copying the list when the player's queue has not changed.
  if (skater->queueBotAir != q) skater->queueBotAir = q;
}

// ------------------------------------------------------------------ identity

void SkaterAI::Init(Skater* s) {
  skater = s;
  if (!skater) return;
  eng::Transform& t = skater->transform();
  // GetTarget ranks by traPos and traFor, so both are cached first. The heading is flattened to
  // the ground plane.
  traPos = t.position();
  traFor = t.forward();
  traFor.y = 0;
  setJibs();
  GetTarget();
  // The callback captures this object, so onDestroy has to clear it.
  skater->ActRanding = [this] { OnRanding(); };
  initPos = traPos;
  SetIdentity();
}

void SkaterAI::SetIdentity() {
  if (!skater) return;
  DB& db = DB::instance();
  auto hidePlates = [this] {
    if (skater->txmName) skater->txmName->gameObject()->setActive(false);
    if (skater->txmRank) skater->txmRank->gameObject()->setActive(false);
  };
  // Reset first, so a second call under another game mode stops following the player's queue.
  sharesPlayerQueue = false;
  if (db.gameMode == DB::GameMode::BATTLE) {
    // Without a bot entry the earlier botInfo stays in use.
    if (BotInfo* b = db.GetBot("")) botInfo = *b;
    skater->queueBotAir.clear();
    // Grind tricks are filtered out, since this queue holds the air tricks. The pointers are
    // borrowed from the trick database's result.
    for (TrickInfo* t : db.dbTrick.GetTrickQueueByStr(botInfo.StrTrick))
      if (t && t->Type != TrickInfo::TrickType::GRIND) skater->queueBotAir.push_back(t);
    if (skater->txmName) skater->txmName->text = botInfo.UserDisplayName;
    SetAvatar(botInfo.StrWear);
    skater->UserWear = botInfo.StrWear;
    skater->UserName = botInfo.UserName;
    skater->UserClass = botInfo.Class;
  } else if (db.gameMode == DB::GameMode::MYPARK) {
    SetAvatarRandom();
    sharesPlayerQueue = true;
    skater->queueBotAir = db.dbTrick.queueTrickA;
    hidePlates();
  } else {
    const std::vector<std::string>* owner = visitedOwner(db);
    if (!owner) eng::Log::warning("Bot: no entry for the park owner \"" + db.CurrentParkOwnerName + "\"");
    std::string wear = owner ? (*owner)[2] : std::string(WearCode::Default);
    SetAvatar(wear);
    skater->queueBotAir = db.dbTrick.GetTrickQueueByStr(owner ? (*owner)[3] : std::string());
    hidePlates();
  }
}

void SkaterAI::SetAvatar(const std::string& strWear) {
  if (!skater) return;
  BotDress dress(skater->skedi);
  if (strWear == WearCode::Default) {
    dress.ChangePersons(5);
  } else if (strWear == WearCode::DefaultWoman) {
    dress.ChangePersons(6);
  } else if (skater->skedi) {
    skater->skedi->SetAllTex(DB::instance().GetHashByStrWear(strWear));
  }
  if (strWear == WearCode::Default || strWear == WearCode::DefaultWoman) dress.Flush();
  skater->SetReceiver();
  if (skater->skst) skater->skst->ToState(St::IDLE, true);
}

void SkaterAI::SetAvatarRandom() {
  if (!skater) return;
  BotDress dress(skater->skedi);
  // Gives a whole number from 0 up to the integer part of k. The .999 bounds keep a random value
  // of exactly 1 in range: 3.999 yields 0 to 3.
  auto draw = [](float k) { return static_cast<int>(std::floor(eng::Random::value() * k)); };
  float v = eng::Random::value();
  // Cumulative thresholds: bodies 2 to 6 get a tenth of the draws apiece, bodies 0 and 1 a quarter
  // apiece. A draw of 0.6 gives body 0.
  int body = v < 0.1f ? 2 : v < 0.2f ? 3 : v < 0.3f ? 4 : v < 0.4f ? 5 : v < 0.5f ? 6 : v < 0.75f ? 0 : 1;
  dress.ChangePersons(body);
  if (body >= 2 && body <= 4) {
    dress.ChangeColorPersons(draw(4.999f));
  } else if (body <= 1) {
    // About one draw in five recolours the body, with an index from 1 to 9.
    if (eng::Random::value() > 0.8f) dress.ChangeColorPersons(draw(8.999f) + 1);
    dress.ChangeHeads(draw(9.999f));
    dress.ChangeColorHeads(draw(9.999f));
    dress.ChangeTops(draw(9.999f));
    dress.ChangeColorTops(draw(9.999f));
    dress.ChangePants(draw(3.999f));
  }
  dress.DesideBody();
  skater->SetReceiver();
  if (skater->skst) skater->skst->ToState(St::IDLE, true);
}

// ------------------------------------------------------------------ target choice

void SkaterAI::setJibs() {
  jibs.clear();
  std::vector<eng::GameObject*> all = eng::GameObject::findGameObjectsWithTag("Jib");
  for (eng::GameObject* g : eng::GameObject::findGameObjectsWithTag("JibChild")) all.push_back(g);
  int unnamed = 0;
  for (eng::GameObject* go : all) {
    int code = TypeCode(go->name);
    if (code < 0) {
      ++unnamed;
      continue;
    }
    eng::Transform& t = go->transform();
    // Both the object and its parent must be level, or its rails are left out of the list.
    bool isLevel = level(&t) && level(t.parent());
    auto addChild = [&](const char* name) {
      // Looks at direct children for an exact name and takes the first match; an absent name adds
      // nothing.
      for (eng::Transform* c : t.children())
        if (c->gameObject()->name == name) {
          jibs.push_back(c);
          return;
        }
    };
    switch (code) {
      case 5: case 8: case 9: case 10: case 17:
        jibs.push_back(&t);
        break;
      case 20: case 21: case 22: case 23: case 24:
        if (isLevel) {
          addChild("col");
          addChild("col (1)");
        }
        break;
      case 25: case 26: case 27: case 28: case 29: case 35: case 36: case 37: case 38: case 39: case 40:
        if (isLevel) addChild("col");
        break;
      default:
        break;
    }
  }
  if (unnamed) eng::Log::info("Bot: " + std::to_string(unnamed) + " park objects without a type code left out");
}

namespace {
// Tells rails from other targets by the "col" prefix, which covers both child names that setJibs
// adds.
bool isRail(const eng::Transform* t) { return t->gameObject()->name.rfind("col", 0) == 0; }
}  // namespace

// Ranks the listed objects by how well they line up with the bot, keeps a shortlist, and takes the
// nearest suitable one. Rails become "GRIND" targets, other objects "AIR" targets.
void SkaterAI::GetTarget() {
  if (!skater) return;
  if (jibs.empty()) {
    targetType = "NOJIB";
    return;
  }
  struct Rec {
    int i;
    float key, distance, front;
  };
  const float sp = speed();
  std::vector<Rec> recs;
  for (int i = 0; i < static_cast<int>(jibs.size()); ++i) {
    eng::Transform* j = jibs[i];
    Vec3 p = j->position();
    bool rail = isRail(j);
    // Objects too far above the bot are skipped: more than 1.7 for rails, 1 for the rest.
    if (p.y > traPos.y + (rail ? 1.7f : 1.f)) continue;
    Vec3 dir, point;
    if (rail) {
      railLenHalf = lineLength(j) / 2;
      dir = railDirection(j, true);
      // For a rail, distance and angles are measured to its near end, not its centre.
      point = p - dir * railLenHalf;
    } else {
      dir = j->forward();
      point = p;
    }
    jibFor = dir;
    Vec3 to = point - traPos;
    float front = eng::angleBetween(dir, to);
    float facing = eng::angleBetween(traFor, to);
    // The key compares how far the bot must turn with how obliquely it would arrive: facing 30 and
    // front 20 give 10, and a key near 0 ranks first. Below speed 1 the heading is ignored; the
    // keys tie and the stable sort keeps list order.
    recs.push_back({i, sp >= 1 ? facing - front : 0.f, eng::magnitude(to), front});
  }
  if (recs.empty()) return;  // everything is out of reach: keep the old target
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return std::fabs(a.key) < std::fabs(b.key); });
  std::vector<Rec> near;
  float farthest = 0;
  for (size_t k = 0; k < recs.size(); ++k) {
    near.push_back(recs[k]);
    farthest = std::max(farthest, recs[k].distance);
    // The shortlist takes at least eleven records if there are that many, and goes on until one
    // lies 10 or more away.
    if (k >= 10 && farthest >= 10) break;
  }
  std::stable_sort(near.begin(), near.end(), [](const Rec& a, const Rec& b) { return a.distance < b.distance; });
  // Fallback when nothing passes the test below: the farthest of the shortlist.
  const Rec* pick = &near.back();
  // Being sorted by distance, the first match is the nearest one that leaves over 5 of run-up and
  // is approached less than 80 degrees off its direction.
  for (const Rec& r : near)
    if (r.distance > 5 && r.front < 80) {
      pick = &r;
      break;
    }
  eng::Transform* j = jibs[pick->i];
  // The ranking loop overwrote jibFor and railLenHalf with values of other candidates, so they are
  // worked out again for the pick.
  jibFor = j->forward();
  if (isRail(j)) {
    if (j == targetJib) flgResetApproach = true;
    targetJib = j;
    targetJibPosition = j->position();
    targetRh = targetJibPosition.y;
    jibFor = railDirection(j, false);
    railLenHalf = lineLength(j) / 2;
    targetType = "GRIND";
    setGrindPosition(false);
    tempToVec = randPosHoriz - traPos;
    angle = eng::angleBetween(traFor, tempToVec);
  } else {
    targetJib = j;
    Vec3 s = j->lossyScale();
    Vec3 p = j->position();
    // On wide objects the aim moves off centre by a fifth of the width: scale 4 shifts it 0.8 to
    // the right.
    if (s.x > 2) p += j->right() * 0.2f * s.x;
    targetJibPosition = p;
    targetType = "AIR";
    randPosHoriz = grindEndPos = noPos;
    int code = TypeCode(j->gameObject()->name);
    float b = 1.5f;
    if (code == 8) {
      jfo = 1.5f;
    } else if (code == 9 || code == 10) {
      jfo = 1.5f;
      b = 2;
    } else {
      jfo = 2;
    }
    radius = s.x + 4;
    // The lip point scales with the object. For code 8 with scale z 2 and y 1 it lies 3 forward
    // and 1.5 up.
    targetLipPos = p + jibFor * jfo * s.z + eng::kUp * b * s.y;
  }
}

// Needs targetJibPosition, jibFor and railLenHalf set beforehand. randPosHoriz has height 0;
// OnRanding pairs it with targetRh.
void SkaterAI::setGrindPosition(bool onAir) {
  Vec3 base(targetJibPosition.x, 0, targetJibPosition.z);
  if (!onAir) {
    // On the ground the entry point is half a unit inside the near end.
    randPosHoriz = base - jibFor * railLenHalf + jibFor * 0.5f;
  } else {
    float d = dist(traPos, targetJibPosition);
    // In the air the entry point depends on the distance covered in 1.7 seconds. At distance 12
    // and speed 5 it is 12 - 8.5 = 3.5 before the rail's centre; higher speed moves it further
    // along.
    randPosHoriz = base - jibFor * (d - speed() * 1.7f);
  }
  grindEndPos = targetJibPosition + jibFor * railLenHalf - jibFor * 0.5f;
}

void SkaterAI::GetTargetAir() {
  if (!skater || !skater->Rigi) return;
  if (jibs.empty()) {
    targetType = "NOJIB";
    return;
  }
  // While rising almost straight up the existing target is kept.
  if (eng::normalizedOrZero(skater->Rigi->velocity()).y > 0.9f) return;
  randPosHoriz = grindEndPos = targetLipPos = noPos;
  targetType.clear();
  if (!targetJib) return;
  const float hs = eng::magnitude(skater->GetHorizVelocity());
  for (eng::Transform* j : jibs) {
    if (!isRail(j)) continue;
    railLenHalf = lineLength(j) / 2;
    Vec3 dir = railDirection(j, true);
    jibFor = dir;
    Vec3 v = flat(j->position() - dir * railLenHalf - traPos);
    float diff = j->position().y - traPos.y;
    if (diff < -2.5f || diff > 2.5f) continue;
    // Reach is 1.8 seconds of horizontal speed, less 2 per metre the rail lies above the bot:
    // speed 6 and 1 metre up allow 8.8. A lower rail extends it.
    if (!(eng::magnitude(v) < hs * 1.8f - 2 * diff)) continue;
    if (!(eng::angleBetween(traFor, v) < 20) || !(eng::angleBetween(jibFor, v) < 15)) continue;
    targetJib = j;
    targetJibPosition = j->position();
    targetRh = targetJibPosition.y;
    targetType = "GRIND";
    setGrindPosition(true);
    return;
  }
}

void SkaterAI::OnRanding() {
  if (!skater) return;
  Vec3 pos = skater->transform().position();
  // Landing within 2 of the planned entry point keeps the target, except for "AIR" targets.
  if (dist(pos, Vec3(randPosHoriz.x, targetRh, randPosHoriz.z)) < 2 && targetType != "AIR") return;
  float z = skater->transform().eulerAngles().z;
  // A roll within 30 degrees of 90 or 270 means the skater is on its side against a wall. Jump is
  // pressed now and released 0.3 seconds later by ollieWall.
  if ((z > 60 && z < 120) || (z > 240 && z < 300)) {
    skater->OllieBtnDown();
    if (eng::World::exists()) eng::World::current().scheduler().invoke(this, "ollieWall", 0.3f, [this] { ollieWall(); });
  } else {
    traPos = pos;
    GetTarget();
  }
}

void SkaterAI::onDestroy() {
  // The delayed release and the landing callback both hold a pointer to this object, so both are
  // dropped before it goes away.
  if (eng::World::exists()) eng::World::current().scheduler().cancelInvoke(this);
  if (skater && skater->ActRanding) skater->ActRanding = nullptr;
}

// ------------------------------------------------------------------ pause

void SkaterAI::ToPause(bool isVeloStop) {
  onPause = true;
  if (!skater) return;
  if (skater->skst) skater->skst->ToState(St::IDLE, true);
  if (skater->Rigi) skater->Rigi->setAngularVelocity(Vec3(0));
  skater->VecPush = eng::Vec2(0);
  onVelStop = isVeloStop;
  if (isVeloStop && skater->Rigi) skater->Rigi->setVelocity(Vec3(0));
}

void SkaterAI::EndPause() {
  onPause = false;
  onVelStop = false;
  toInitPos();
}

void SkaterAI::toInitPos() {
  if (!skater) return;
  // The restart point is a random park position, not initPos. traPos is updated with it so later
  // target choices measure from the new place.
  Vec3 p = DB::instance().GetRandomPosition();
  skater->transform().setPosition(p);
  traPos = p;
  if (skater->Rigi) skater->Rigi->setVelocity(Vec3(0));
}

void SkaterAI::ToState(int state) {
  if (skater && skater->skst) skater->skst->ToState(static_cast<St>(state));
}

void SkaterAI::ollieWall() {
  if (skater) skater->OllieBtnUp();
}
