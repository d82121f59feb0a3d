// Bot scenarios on the skater test world: park objects named as the park names them
// (deploy and catalog digits), with grind lines "col" / "col (1)" whose local scale z
// is the line's length, and bots started as the scene starts them.
#pragma once

#include <cstdio>

#include "../skater/SkaterFixture.h"
#include "skater/SkaterAI.h"

class BotTest : public SkaterTest {
 protected:
  int deploy = 0;

  static std::string parkName(int d, int code) {
    char b[16];
    std::snprintf(b, sizeof b, "%03d_%03d", d, code);
    return b;
  }

  // A solid park object of catalog kind `code`: a box tagged "Jib".
  eng::GameObject* jib(int code, eng::Vec3 pos, float yaw = 0, eng::Vec3 size = {4, 1.5f, 4}, float pitch = 0) {
    return box(parkName(++deploy, code), "Jib", pos, size, eng::fromEuler(pitch, yaw, 0));
  }

  // A grind line child of `parent` (local position, local scale z = length).
  eng::GameObject* line(eng::GameObject* parent, const std::string& name, eng::Vec3 local, float len) {
    eng::GameObject* g = eng::GameObject::create(name, &parent->transform());
    g->tag = "GrindCollider";
    g->transform().setLocalPosition(local);
    g->transform().setLocalScale({1, 1, len});
    eng::ColliderDef d;
    d.type = eng::ShapeType::Box;
    d.size = {0.4f, 0.4f, 1};
    d.isTrigger = true;
    g->addComponent<eng::Collider>(d);
    auto* gc = g->addComponent<GrindCol>();
    gc->type = SkaterGrind::RAIL;
    return g;
  }

  // A rail (catalog 25) along its local z at height h: a thin post body and its line.
  eng::GameObject* railJib(eng::Vec3 pos, float len, float h = 0.6f, float yaw = 0, float pitch = 0, int code = 25) {
    eng::GameObject* root = eng::GameObject::create(parkName(++deploy, code));
    root->tag = "Jib";
    root->transform().setPosition(pos);
    root->transform().setRotation(eng::fromEuler(pitch, yaw, 0));
    line(root, "col", {0, h, 0}, len);
    return root;
  }

  Skater* bot(eng::Vec3 pos, float heading = 0) {
    Skater* s = spawn(pos, heading, true);
    return s;
  }
  // Settles the bot with its driver held, then faces it along `heading` at rest.
  void quietSettle(Skater* s, float heading = 0) {
    s->skai->onPause = true;
    settle(s);
    s->skai->onPause = false;
    face(s, heading);
    s->Rigi->setVelocity(eng::Vec3(0));
    s->VecPush = eng::Vec2(0);
    s->skai->initPos = s->transform().position();  // no stuck watch unless a test asks
  }
  static SkaterAI* ai(Skater* s) { return s ? s->skai : nullptr; }
  // A settled bot rolling on its board along +z at `speed`, its next target just chosen.
  static void rollOnAlongZ(Skater* s, float speed) {
    s->skst->ToState(SkaterState::State::IDLE, true);
    setVel(s, {0, 0, speed});
    s->skai->traPos = s->transform().position();
    s->skai->traFor = {0, 0, 1};
    s->skai->GetTarget();
  }
};
