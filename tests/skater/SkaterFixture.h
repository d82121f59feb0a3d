// A small world for skater scenarios: flat ground tagged "Ground", the game data on a
// fresh store, a fixed "now" that follows the game clock, and skaters made from the
// skater template. Park pieces (kicker, rail, coping, warps) are added per test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/DB.h"
#include "tests/support/ScratchData.h"
#include "engine/animation.h"
#include "engine/clock.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "skater/GrindCol.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterRun.h"
#include "skater/SkaterScore.h"
#include "skater/SkaterState.h"
#include "skater/SkaterTemplate.h"
#include "ui/UIController.h"
#include "ui/UIDialog.h"
#include "ui/UIHeader.h"
#include "ui/UISkate.h"

class SkaterTest : public ::testing::Test {
 protected:
  std::string dir;
  std::unique_ptr<eng::World> world;
  std::vector<std::string> logs;
  int logId = -1;
  eng::GameObject* ground = nullptr;

  void SetUp() override {
    dir = testsupport::uniqueScratchDir("jib-skater-");
    eng::Files::setDataDir(dir);
    eng::Log::setEcho(false);
    logId = eng::Log::addHandler([this](eng::LogLevel, const std::string& l) { logs.push_back(l); });
    eng::Random::seed(7);
    eng::Prefs::open();
    DB::resetInstance();
    world = std::make_unique<eng::World>();
    eng::installStandardSystems(*world);
    eng::Clock::useGameTime(*eng::Clock::parseDate("03/15/2024 12:00:00"));
    DB::instance();
    skatertemplate::registerAll();
    ground = box("Ground", "Ground", {0, -0.5f, 0}, {400, 1, 400});
  }

  void TearDown() override {
    world.reset();
    DB::resetInstance();
    eng::Prefs::close();
    eng::Log::removeHandler(logId);
    eng::Clock::useRealTime();
    eng::Files::setDataDir("");
    std::filesystem::remove_all(dir);
  }

  // A static box; the object sits at pos, the box is size large.
  eng::GameObject* box(const std::string& name, const std::string& tag, eng::Vec3 pos, eng::Vec3 size,
                       eng::Quat rot = eng::Quat(1, 0, 0, 0), bool isTrigger = false) {
    eng::GameObject* go = eng::GameObject::create(name);
    go->tag = tag;
    go->transform().setPosition(pos);
    go->transform().setRotation(rot);
    eng::ColliderDef d;
    d.type = eng::ShapeType::Box;
    d.size = size;
    d.isTrigger = isTrigger;
    // Park surfaces are frictionless for the board: the engine averages the two
    // frictions of a contact, and the skater's own collider has none.
    d.friction = 0;
    go->addComponent<eng::Collider>(d);
    return go;
  }

  // A rail along the z axis through `center`, its top at center.y: a solid block tagged
  // "Jib" from the ground up to the line (thick enough that a hard landing does not
  // pass through it in one step) and a 0.4 thick grind volume around the line, as the
  // park's rails have.
  GrindCol* rail(eng::Vec3 center, float length, SkaterGrind::GrindType type = SkaterGrind::RAIL,
                 float yaw = 0, bool solid = true) {
    eng::Quat r = eng::angleAxis(yaw, eng::kUp);
    eng::GameObject* root = nullptr;
    if (solid) root = box("rail", "Jib", {center.x, center.y / 2, center.z}, {0.3f, center.y, length}, r);
    eng::GameObject* col = eng::GameObject::create("col", root ? &root->transform() : nullptr);
    col->tag = "GrindCollider";
    col->transform().setPosition(center);
    col->transform().setRotation(r);
    eng::ColliderDef d;
    d.type = eng::ShapeType::Box;
    d.size = {0.4f, 0.4f, length};
    d.isTrigger = true;
    col->addComponent<eng::Collider>(d);
    auto* g = col->addComponent<GrindCol>();
    g->type = type;
    return g;
  }

  // A player's skater (or a bot) made from the template, set up as the scene does.
  Skater* spawn(eng::Vec3 pos, float heading = 0, bool bot = false) {
    eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    EXPECT_NE(go, nullptr);
    if (!go) return nullptr;
    go->transform().setPosition(pos);
    auto* s = go->getComponent<Skater>();
    DB::instance().Skaters.push_back(s);
    s->IsAi = bot;
    if (bot) s->StartSkater();
    else s->SetMySkater();
    face(s, heading);
    return s;
  }

  // The scene's screens on one canvas, as the scene bootstrap makes them, and the
  // player's skater handed to them and made a simulated skater (the hub does not have it
  // yet: call hub->Init). cc may be null (no camera: riding mode).
  struct Screens {
    eng::GameObject* canvas = nullptr;
    UISkate* hud = nullptr;
    UIController* hub = nullptr;
  };
  Skater* playerOnScreens(Screens& out, CameraController* cc = nullptr) {
    out.canvas = eng::GameObject::create("HostReceiver");
    out.canvas->addComponent<UIDialog>();
    out.canvas->addComponent<UIHeader>();
    out.hud = out.canvas->addComponent<UISkate>();
    out.hub = out.canvas->addComponent<UIController>();
    eng::GameObject* go = eng::Resources::instantiate(skatertemplate::kPath);
    Skater* s = go->getComponent<Skater>();
    DB::instance().Skaters.push_back(s);
    s->SetData(cc, out.hub, out.hud);
    s->SetMySkater();
    return s;
  }
  // The same, handed to the hub and riding: facing +z, settled in IDLE.
  Skater* ridingOnScreens(Screens& out, CameraController* cc = nullptr) {
    Skater* s = playerOnScreens(out, cc);
    out.hub->Init(s);
    face(s, 0);
    s->skst->ToState(SkaterState::IDLE, true);
    seconds(1);
    return s;
  }

  void face(Skater* s, float heading) {
    s->yy = heading;
    s->transform().setRotation(eng::angleAxis(heading, eng::kUp));
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->frame(1 / 60.f);
  }
  void seconds(float t) { frames(static_cast<int>(t * 60 + 0.5f)); }

  // Steps until pred holds or the time runs out; true when it held.
  template <class P>
  bool until(P pred, float maxSeconds) {
    int n = static_cast<int>(maxSeconds * 60);
    for (int i = 0; i < n; ++i) {
      if (pred()) return true;
      world->frame(1 / 60.f);
    }
    return pred();
  }

  static int st(Skater* s) { return s->skst ? static_cast<int>(s->skst->state) : -1; }
  static float speed(Skater* s) { return s->Speed(); }
  static void setVel(Skater* s, eng::Vec3 v) { s->Rigi->setVelocity(v); }

  // Lets the skater settle on the ground in IDLE.
  void settle(Skater* s) {
    s->skst->ToState(SkaterState::IDLE, true);
    seconds(1.0f);
  }

  int countLogs(const std::string& part) const {
    int c = 0;
    for (const auto& l : logs)
      if (l.find(part) != std::string::npos) ++c;
    return c;
  }
};
