#include "camera/CameraController.h"

#include <algorithm>
#include <cmath>

#include "data/DB.h"
#include "engine/graphics.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "park/ParkEditor.h"
#include "skater/Skater.h"
#include "skater/SkaterGrind.h"
#include "skater/SkaterState.h"

using eng::Quat;
using eng::Vec2;
using eng::Vec3;

namespace {
CameraController* g_instance = nullptr;

using St = SkaterState::State;

// What the camera reads of the skater, in one place.
St stateOf(Skater* s) { return s && s->skst ? s->skst->state : St::DEFAULT; }
bool railOrEdge(Skater* s) {
  if (!s || !s->grind) return false;
  auto g = s->grind->grindType;
  return g == SkaterGrind::GrindType::RAIL || g == SkaterGrind::GrindType::EDGE;
}
Vec3 velocityOf(Skater* s) {
  auto* rb = s ? s->gameObject()->getComponent<eng::RigidBody>() : nullptr;
  return rb ? rb->velocity() : Vec3{0};
}
bool switched(Skater* s) { return s->transform().localScale().x < 0; }

// Heading of a horizontal direction, degrees (heading θ points along (sin θ, 0, cos θ)).
float headingOf(const Vec3& d) { return eng::rad2deg(std::atan2(d.x, d.z)); }

// Normalised linear blend of two rotations (shortest way round).
Quat nlerp(const Quat& a, Quat b, float t) {
  if (glm::dot(a, b) < 0) b = -b;
  t = eng::clamp01(t);
  Quat q{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  float len = std::sqrt(glm::dot(q, q));
  return len > 1e-8f ? Quat{q.w / len, q.x / len, q.y / len, q.z / len} : a;
}

// The pointer in reference pixels with y measured upwards.
Vec3 pointerUp() {
  Vec2 p = eng::Input::pointerPosition();
  return {p.x, eng::UI::kRefHeight - p.y, 0};
}

bool stickAtRest() { return eng::Input::axis("Horizontal") == 0 && eng::Input::axis("Vertical") == 0; }

// Sets the pitch (Euler x) of a transform, keeping heading and roll.
void setPitch(eng::Transform& t, float pitch) {
  Vec3 e = t.eulerAngles();
  t.setEulerAngles({pitch, e.y, e.z});
}

// Framing of the riding camera: well behind and above the rider, tilted so that the
// body centre sits in the lower third of the picture and the upper two thirds show the
// line ahead. Heights are above the body centre (which is 0.67 m above the board).
constexpr float kBodyBelowMiddle = 0.48f;  // of the half height below the middle: 74 % down
constexpr float kRideHeight = 2.0f;
constexpr float kGrindHeight = 2.6f;       // higher on rails and edges: the line shows
constexpr float kAirHeight = 2.3f;
constexpr float kHeightStep = 0.02f;       // metres per step
constexpr float kTiltStep = 0.4f;          // degrees per step
// Extra tilt when dropping steeply (velocity pointing down by more than 0.7, 0.8,
// 0.9), to show where the rider comes down.
constexpr float kDropTilt[3] = {6, 16, 26};

// Damping. The heading turns on a critically damped spring with a top rate: a landing
// that turns the travel direction round (a spin landed slowly, a fakie out of a quarter
// pipe) swings the camera round smoothly instead of whipping it.
constexpr float kYawSmoothTime = 0.2f;     // seconds
constexpr float kYawMaxRate = 270;         // degrees per second
constexpr float kRotationBlend = 0.15f;    // per step towards the eased rotation
// The followed point rises and sinks with the rider on a short spring, at most half a
// metre behind it, so a landing's jolt is softened and a fast drop keeps the rider in
// the picture. Only the height: along the path the camera never trails.
constexpr float kRiseSmoothTime = 0.1f;
constexpr float kMaxRiseLag = 0.5f;
constexpr float kSnapRise = 5.0f;          // farther than this: the rider was moved, follow at once
constexpr float kOffsetBlend = 0.1f;       // grind side shift and drop lift, per step
// Going to the locator's view (steep ramps, upside down) the camera swings round the
// rider, never through it, at most this many degrees a step, and keeps facing it.
constexpr float kOrbitStep = 5;
constexpr float kLocatorBlend = 0.2f;
constexpr float kLocatorFacing = 0.3f;

}  // namespace

CameraController* CameraController::instance() { return g_instance; }

void CameraController::awake() {
  g_instance = this;
  // Drags are measured against a 1920-wide screen. The pointer already comes in
  // reference pixels of that width, whatever the window, so the ratio is the
  // reference width's.
  ScreenRatioDrag = eng::UI::kRefWidth / 1920.0f;
}

void CameraController::start() {
  ensureSliders();
  DB& db = DB::instance();
  if (db.IsWide && sliderV) sliderV->position.x += db.WideMargin;
}

void CameraController::onDestroy() {
  if (g_instance == this) g_instance = nullptr;
  if (ownSliders_) {
    for (eng::Widget* w : {sliderH, sliderV}) {
      if (w && w->name.rfind("CamSlider", 0) == 0 && eng::UI::root().find(w->name) == w) eng::UI::root().remove(w);
    }
    sliderH = sliderV = nullptr;
  }
}

void CameraController::ensureSliders() {
  if (sliderH && sliderV) {
    sliderH->onValueChanged = [this](float v) { sliderHChange(v); };
    sliderV->onValueChanged = [this](float v) { sliderVChange(v); };
    return;
  }
  // The design view's orbit sliders, made here when the scene gives none.
  auto make = [](const char* name, float min, float max) {
    eng::Widget* s = eng::UI::root().add(eng::WidgetKind::Slider, name);
    s->minValue = min;
    s->maxValue = max;
    s->visible = false;
    return s;
  };
  if (!sliderH) {
    sliderH = make("CamSliderH", -1, 1);
    sliderH->anchor = eng::Anchor::Bottom;
    sliderH->position = {0, -60};
    sliderH->size = {900, 60};
  }
  if (!sliderV) {
    sliderV = make("CamSliderV", 0, 1);
    sliderV->anchor = eng::Anchor::Right;
    sliderV->position = {-80, 0};
    sliderV->size = {60, 600};
  }
  ownSliders_ = true;
  sliderH->onValueChanged = [this](float v) { sliderHChange(v); };
  sliderV->onValueChanged = [this](float v) { sliderVChange(v); };
}

void CameraController::ensureLocators() {
  if (!skater) return;
  eng::Transform& st = skater->transform();
  auto get = [&](const char* name, Vec3 local, float yaw, float pitch = 0) {
    if (eng::Transform* t = st.find(name)) return t;
    // The skater template should carry these; stand in so the views still work.
    eng::Log::debug(std::string("CAMERA: skater has no ") + name + ", using a default");
    eng::GameObject* go = eng::GameObject::create(name, &st);
    go->transform().setLocalPosition(local);
    go->transform().setLocalRotation(eng::fromEuler(pitch, yaw, 0));
    return &go->transform();
  };
  locator = get("defCamLocator", {0, 2.0f, -4}, 0, 3);
  menuLocator = get("menuCamLocator", {0, 1.0f, 2.4f}, 180);
  gachaLocator = get("gachaCamLocator", {0, 1.7f, -3}, 0);
  gachaNLocator = get("gachaNCamLocator", {0, 1.7f, 3}, 180);
}

void CameraController::Init(Skater* s) {
  skater = s;
  if (!parkEditor) parkEditor = ParkEditor::instance();
  ensureSliders();
  ensureLocators();
  // Start where the follow would settle, behind the rider, instead of swinging round
  // from wherever the scene (or a park generated just before) left the camera.
  if (skater) addRotVertical = FramingTilt(addHeight);
  if (skater && mode == SKATE) {
    eng::Transform& cam = transform();
    velocityAngle = headingOf(skater->transform().forward());
    rotCam = velocityAngle;
    const float r = eng::deg2rad(rotCam);
    cam.setRotation(eng::fromEuler(addRotVertical, velocityAngle, 0));
    cam.setPosition(skater->GetCenterOfBodyPosition() +
                    Vec3{-std::sin(r) * distanceRatio, addHeight, -std::cos(r) * distanceRatio});
  }
  followReady_ = false;
}

// ---------------------------------------------------------------- dispatch

void CameraController::update() {
  if (!skater) return;
  switch (mode) {
    case TABTRICK:
    case TABTOP: MenuTurntable(); break;
    case DESIGN: DesignUpdate(); break;
    case SKATE: SkateDrag(); break;
    default: break;
  }
}

void CameraController::fixedUpdate() {
  if (!skater) return;
  float dt = eng::Time::deltaTime();
  switch (mode) {
    case SKATE: SkateFollow(dt); break;
    case GACHA: GachaStep(dt); break;
    case BATTLEPAUSE: BattlePauseStep(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- skate

void CameraController::SkateDrag() {
  if (eng::Input::pointerHeld() && !eng::Input::pointerOverUI() && stickAtRest()) {
    if (!dragging_) {
      startPos = pointerUp();
      dragging_ = true;
    } else {
      addRotDrag = (pointerUp() - startPos) / (ScreenRatioDrag * 20);
    }
  } else if (!eng::Input::pointerHeld()) {
    dragging_ = false;
    startPos = Vec3{0};
    addRotDrag = Vec3{0};
  }
}

void CameraController::blendToLocator() {
  eng::Transform& cam = transform();
  if (locator) {
    const Vec3 c = skater->GetCenterOfBodyPosition();
    const Vec3 from = cam.position() - c, to = locator->position() - c;
    const float lf = eng::magnitude(from), lt = eng::magnitude(to);
    Vec3 pos = eng::lerp(cam.position(), locator->position(), kLocatorBlend);
    if (lf > 1e-3f && lt > 1e-3f) {
      const Quat turn = eng::fromToRotation(from / lf, to / lt);
      const float angle = eng::angleBetween(from, to);
      const Quat step = eng::rotateTowards(Quat{1, 0, 0, 0}, turn, std::min(angle * kLocatorBlend, kOrbitStep));
      pos = c + step * (from / lf) * eng::lerp(lf, lt, kLocatorBlend);
    }
    cam.setPosition(pos);
    // Facing the rider, raised so it sits in the lower third as on the flat (at the
    // template's locator that is its own rotation, within a tenth of a degree).
    const Vec3 look = c - pos;
    Quat target = locator->rotation();
    if (eng::magnitude(look) > 0.5f)
      target = eng::lookRotation(look, locator->up()) * eng::fromEuler(-frameBelow(), 0, 0);
    cam.setRotation(nlerp(cam.rotation(), target, kLocatorFacing));
  }
  timeInertiaLocator = 0.1f;
  // The follow picks up from wherever the locator view leaves the camera.
  followYaw_ = cam.eulerAngles().y;
  followYawVel_ = 0;
}

float CameraController::frameBelow() const {
  if (!camera_) camera_ = gameObject()->getComponent<eng::Camera>();
  const float halfFov = eng::deg2rad((camera_ ? camera_->fieldOfView : 60.0f) / 2);
  return eng::rad2deg(std::atan(kBodyBelowMiddle * std::tan(halfFov)));
}

float CameraController::FramingTilt(float height) const {
  return eng::rad2deg(std::atan2(height, std::max(distanceRatio, 0.1f))) - frameBelow();
}

void CameraController::resetFollow() {
  followYaw_ = transform().eulerAngles().y;
  followYawVel_ = 0;
  followY_ = skater ? skater->GetCenterOfBodyPosition().y : 0;
  followYVel_ = 0;
  offset_ = Vec3{0};
  followReady_ = true;
}

void CameraController::SkateFollow(float dt) {
  if (WaitSkateUpdate > 0) {
    WaitSkateUpdate -= dt;
    return;
  }
  eng::Transform& cam = transform();
  eng::Transform& st = skater->transform();
  const Vec3 vel = velocityOf(skater);
  const Vec3 h{vel.x, 0, vel.z};
  const St s = stateOf(skater);
  const bool inAir = s == St::OLLIE || s == St::AIR;
  const Vec3 center = skater->GetCenterOfBodyPosition();
  if (!followReady_) resetFollow();

  // The followed point: the body centre, its height on a short spring.
  if (std::fabs(followY_ - center.y) > kSnapRise || !(dt > 0)) {
    followY_ = center.y;  // put back or warped: no slow glide across the park
    followYVel_ = 0;
  } else {
    followY_ = eng::smoothDamp(followY_, center.y, followYVel_, kRiseSmoothTime, dt);
    if (std::fabs(followY_ - center.y) > kMaxRiseLag) {
      followY_ = center.y + (followY_ > center.y ? kMaxRiseLag : -kMaxRiseLag);
      followYVel_ = vel.y;
    }
  }
  const Vec3 follow{center.x, followY_, center.z};

  if (!inAir) {
    const bool onFoot = s == St::RUN || s == St::RUNWAIT || s == St::RUNEND || s == St::RUNJUMP || s == St::RUNRANDING;
    if (onFoot) {
      rotCam = cam.eulerAngles().y;
      float r = eng::deg2rad(rotCam);
      cam.setPosition(follow + Vec3{-std::sin(r) * distanceRatio, addHeight, -std::cos(r) * distanceRatio});
      velocityAngle = headingOf(st.forward());
    } else {
      velocityAngle = eng::magnitude(h) > 0.1f ? headingOf(h) : headingOf(st.forward());
      // Higher on rails and edges, to look down along the line; the tilt eases after
      // the height so the rider keeps its place in the picture.
      addHeight = eng::moveTowards(addHeight, railOrEdge(skater) ? kGrindHeight : kRideHeight, kHeightStep);
      addRotVertical = eng::moveTowards(addRotVertical, FramingTilt(addHeight), kTiltStep);
      const Vec3 le = st.localEulerAngles();
      if (s != St::COFFIN && (std::cos(eng::deg2rad(le.z)) < 0 || onTunnel)) {
        onTunnel = std::fabs(st.localRotation().x) >= 0.05f;
        blendToLocator();
        return;
      }
      if (le.x > 30 && le.x < 90 && skater->DisHigh < 0.5f) {
        blendToLocator();
        return;
      }
    }
  } else {
    const float speed = eng::magnitude(vel);
    const Vec3 n = eng::normalizedOrZero(vel);
    addHeight = eng::moveTowards(addHeight, kAirHeight, kHeightStep);
    // Dropping steeply, tilt further down towards where the rider comes down.
    const float framing = FramingTilt(addHeight);
    if (n.y < -0.7f) {
      if (n.y >= -0.8f) RotOnAir = framing + kDropTilt[0];
      else if (n.y >= -0.9f) RotOnAir = framing + kDropTilt[1];
      else RotOnAir = framing + kDropTilt[2];
      dn = std::clamp((speed - 10) / 10, 0.0f, 1.0f);
      ZureFor = cam.up() * dn * (n.y + 0.7f) * -7.0f;
    } else {
      RotOnAir = framing;
      ZureFor = Vec3{0};
    }
    if (std::fabs(addRotVertical - RotOnAir) > 1) addRotVertical += addRotVertical < RotOnAir ? 0.5f : -0.5f;
  }

  // Rotation towards the eased heading, tilted down, with the drag orbit on top.
  // Aiming no farther ahead than the top rate allows caps the turn rate.
  const float reach = kYawMaxRate * kYawSmoothTime;
  const float toYaw = followYaw_ + std::clamp(eng::deltaAngle(followYaw_, velocityAngle), -reach, reach);
  followYaw_ = eng::smoothDamp(followYaw_, toYaw, followYawVel_, kYawSmoothTime, dt);
  followYaw_ = eng::wrap180(followYaw_);
  Quat target = eng::fromEuler(addRotVertical, followYaw_, 0) * eng::fromEuler(addRotDrag.y, -addRotDrag.x, 0);
  cam.setRotation(nlerp(cam.rotation(), target, kRotationBlend));

  // Behind the rider along the camera's own heading: wherever the heading lags, the
  // rider stays in the middle of the picture, and the camera never trails along the path.
  rotCam = cam.eulerAngles().y;
  const float r = eng::deg2rad(rotCam);
  nextPos = follow + Vec3{-std::sin(r) * distanceRatio, addHeight, -std::cos(r) * distanceRatio};

  // Sideways shift while grinding, easing back afterwards.
  const Vec3 hn = eng::normalizedOrZero(h);
  velocityNormHoriz = hn;
  const Vec3 d = eng::angleAxis(90, eng::kUp) * hn;
  const bool sw = switched(skater);
  Vec3 wanted{0};
  if (railOrEdge(skater)) {
    if (addRightOnGrind < 0.5f) addRightOnGrind += dt * 0.5f;
    ZureDir = d * addRightOnGrind;
    wanted = sw ? -ZureDir : ZureDir;
  } else if (addRightOnGrind > 0) {
    addRightOnGrind -= dt * 0.25f;
    ZureDir = d * addRightOnGrind;
    const bool plus = sw == skater->IsNollie;  // regular without nollie, switch with nollie
    wanted = plus ? ZureDir : -ZureDir;
  }
  if (inAir) wanted += ZureFor;
  // The offsets ease in and out, so the lift of a drop and the side of a grind never
  // jump away when the rider lands or leaves the rail.
  offset_ = eng::lerp(offset_, wanted, kOffsetBlend);
  nextPos += offset_;

  if (timeInertiaLocator < 1) {
    cam.setPosition(eng::lerp(cam.position(), nextPos, timeInertiaLocator));
    timeInertiaLocator += dt;
  } else {
    cam.setPosition(nextPos);
  }
}

// ---------------------------------------------------------------- menu

void CameraController::MenuTurntable() {
  eng::Transform& st = skater->transform();
  if (eng::Input::pointerHeld() && !eng::Input::pointerOverUI() && stickAtRest()) {
    if (!turning_) {
      startPosX = pointerUp().x;
      turning_ = true;
    } else {
      addRotX = (pointerUp().x - startPosX) / (ScreenRatioDrag * 5);
      Vec3 e = st.eulerAngles();
      st.setEulerAngles({e.x, curRotSkaterY - addRotX, e.z});
    }
  } else if (!eng::Input::pointerHeld()) {
    turning_ = false;
    startPosX = 0;
    addRotX = 0;
    curRotSkaterY = st.eulerAngles().y;
  }
}

void CameraController::SetSkatePosition() {
  mode = SKATE;
  followReady_ = false;  // pick up from the view the camera comes from
}

void CameraController::SetMenuPosition() {
  mode = TABTOP;
  if (menuLocator) {
    eng::Transform& cam = transform();
    posMenuLocator = menuLocator->position();
    posMenuLocatorRight = menuLocator->right();
    posMenuLocatorUp = menuLocator->up();
    posMenuLocatorForward = menuLocator->forward();
    cam.setPositionAndRotation(posMenuLocator + posMenuLocatorRight * 0.4f, menuLocator->rotation());
  }
  if (skater) {
    defRotSkaterY = skater->transform().eulerAngles().y;
    curRotSkaterY = defRotSkaterY;
  }
  SetSlider(false);
}

void CameraController::SetTabTrickPosition() {
  mode = TABTRICK;
  if (!menuLocator || !skater) return;
  eng::Transform& cam = transform();
  cam.setPosition(menuLocator->position() + menuLocator->up() * 0.5f - menuLocator->forward() * 1.4f);
  cam.lookAt(skater->transform().position());
  setPitch(cam, 9);
  cam.translate(Vec3{2, 0, 0}, eng::Space::Self);
}

void CameraController::SetTabParkPosition() {
  mode = TABPARK;
  if (!menuLocator) return;
  eng::Transform& cam = transform();
  cam.setPosition(menuLocator->position() + menuLocator->right() * 1.58f + menuLocator->up() * 0.5f -
                  menuLocator->forward() * 1.4f);
  setPitch(cam, -30);
}

void CameraController::SetWearHeads() {
  transform().setPosition(posMenuLocator + posMenuLocatorRight * 0.3f + posMenuLocatorUp * 0.6f +
                          posMenuLocatorForward * 1.1f);
}
void CameraController::SetWearTops() {
  transform().setPosition(posMenuLocator + posMenuLocatorRight * 0.45f + posMenuLocatorUp * 0.2f +
                          posMenuLocatorForward * 0.8f);
}
void CameraController::SetWearPants() {
  transform().setPosition(posMenuLocator + posMenuLocatorRight * 0.45f + posMenuLocatorUp * -0.25f +
                          posMenuLocatorForward * 0.8f);
}
void CameraController::SetWearDecks() {
  transform().setPosition(posMenuLocator + posMenuLocatorRight * 0.1f + posMenuLocatorUp * -0.4f +
                          posMenuLocatorForward * 0.8f);
}

void CameraController::SetCaptureFacePosition(int body) {
  eng::Transform& cam = transform();
  if (skater) {
    eng::Transform& st = skater->transform();
    Vec3 e = st.eulerAngles();
    st.setEulerAngles({e.x, defRotSkaterY, e.z});
  }
  if (menuLocator) {
    const Vec3 m = menuLocator->position();
    const Vec3 right = menuLocator->right();
    switch (body) {
      case 1: cam.setPosition(m + eng::kUp * 0.3f - right * 0.06f); break;
      case 2: cam.setPosition(m - cam.forward() - right * 0.08f); break;
      case 4: cam.setPosition(m - cam.forward() * 1.2f + eng::kUp * 0.5f); break;
      case 0:
      case 3: cam.setPosition(m + eng::kUp * 0.37f - right * 0.05f); break;
      default: break;  // unknown body: the position stays
    }
  }
  setPitch(cam, 0);
}

// ---------------------------------------------------------------- gacha and battle

void CameraController::SetGachaPosition() {
  mode = GACHA;
  if (gachaLocator && locator) gachaLocator->setPosition(locator->position());
  OnGachaEnterSec = 3;
}

void CameraController::GachaStep(float dt) {
  if (!gachaLocator || !gachaNLocator) return;
  eng::Transform& cam = transform();
  eng::Transform& st = skater->transform();
  const Vec3 sp = st.position();
  if (OnGachaEnterSec > 0) {
    OnGachaEnterSec -= dt;
    if (skater->skst) skater->skst->ToState(St::PUSH, false);
    axisOnGacha = st.forward() * 0.1f + st.up() * 0.9f;
    gachaLocator->rotateAround(sp, axisOnGacha, -50 * dt);
    Vec3 lp = gachaLocator->localPosition();
    gachaNLocator->setLocalPosition({lp.x, lp.y, -lp.z});
    cam.setPosition(gachaLocator->position());
    cam.lookAt(sp + Vec3{0, 1, 0} + st.right());
  } else if (switched(skater)) {
    Vec3 g = gachaNLocator->position();
    cam.setPosition({g.x, cam.position().y, g.z});
    cam.lookAt(sp + Vec3{0, 1, 0} - st.right());
  } else {
    Vec3 g = gachaLocator->position();
    cam.setPosition({g.x, cam.position().y, g.z});
    cam.lookAt(sp + Vec3{0, 1, 0} + st.right());
  }
}

void CameraController::BattlePauseStep() {
  transform().setPosition({-72, 5, 64});
  transform().lookAt({-71, 0, 71});
}

eng::Vec3 CameraController::GetHorizontalPosition() const {
  Vec3 p = transform().position();
  return {p.x, 0, p.z};
}

// ---------------------------------------------------------------- design

eng::Transform* CameraController::selected() const {
  return parkEditor ? parkEditor->SelectTransform : nullptr;
}

void CameraController::cursorScaling(float dis, bool all) {
  if (parkEditor) parkEditor->CursorScaling(dis, all);
}

eng::Vec3 CameraController::BasePoint() {
  if (eng::Transform* t = selected()) return t->position();
  return GetFrontPosition(false);
}

void CameraController::DesignUpdate() {
  eng::Transform& cam = transform();
  if (bufPinch > 0) --bufPinch;

  const auto& touches = eng::Input::touches();
  if (touches.size() >= 2) {
    const auto& a = touches[0];
    const auto& b = touches[1];
    const float dist = glm::length(a.position - b.position);
    if (!pinching_ || b.phase == eng::Input::Touch::Began) {
      disPinchStart = dist;
      posCamPinchStart = cam.position();
      pinching_ = true;
    } else if (a.phase == eng::Input::Touch::Moved || b.phase == eng::Input::Touch::Moved) {
      bufPinch = 20;
      const float delta = (dist - disPinchStart) / ScreenRatioDrag;
      disPinch = delta;
      const Vec3 base = BasePoint();
      const float camDist = glm::distance(cam.position(), base);
      if ((delta < 0 && camDist < 300) || (delta > 0 && camDist > 4)) {
        disCamFront = camDist;
        cam.setPosition(posCamPinchStart + cam.forward() * (delta / 10) * (disCamFront / 100));
        cursorScaling(disCamFront, false);
      }
    }
  } else {
    pinching_ = false;
  }

  if (flgAutoZoom) {
    // Steps of 7 towards the target distance; the zoom ends on the frame the measured
    // distance is within 5 of it, without a further step, so it stops inside that band
    // (a placement's zoom to 40 ends between 15 and 65 units from the object).
    const float d = glm::distance(cam.position(), BasePoint());
    disCamFront = d;
    if (std::fabs(d - disAutoZoom) < 5) flgAutoZoom = false;
    else if (d > disAutoZoom) cam.translate(cam.forward() * 7.0f, eng::Space::World);
    else cam.translate(cam.forward() * -7.0f, eng::Space::World);
    cursorScaling(d, false);
  }
}

void CameraController::SetAutoZoom(float dis) {
  const float d = glm::distance(transform().position(), BasePoint());
  if (d > dis + 20) {
    disAutoZoom = dis + 20;
    flgAutoZoom = true;
  } else if (d < dis - 20) {
    disAutoZoom = dis - 20;
    flgAutoZoom = true;
  } else {
    flgAutoZoom = false;
  }
}

void CameraController::SetCameraDrag() {
  defPosCamera = transform().position();
  defPosMouse = pointerUp();
}

void CameraController::DragCameraUpdate() {
  if (bufPinch != 0) return;
  if (defPosCamera == Vec3{0}) return;  // no pan noted
  eng::Transform& cam = transform();
  disCamFront = glm::distance(cam.position(), BasePoint());
  const Vec3 p = pointerUp();
  const float perPixel = disCamFront > 0 ? disCamFront / eng::UI::kRefHeight : 0;
  camDragX = (defPosMouse.x - p.x) * perPixel;
  camDragZ = (defPosMouse.y - p.y) * perPixel;
  cam.translate(Vec3{camDragX, camDragZ, 0}, eng::Space::Self);
  defPosMouse = p;
  Vec3 c = cam.position();
  c.x = std::clamp(c.x, -500.0f, 500.0f);
  c.z = std::clamp(c.z, -500.0f, 500.0f);
  c.y = std::clamp(c.y, 0.0f, 300.0f);
  cam.setPosition(c);
}

float CameraController::EndCameraDrag() {
  if (defPosCamera == Vec3{0}) return 0;
  const float moved = glm::distance(transform().position(), defPosCamera);
  defPosCamera = Vec3{0};
  cursorScaling(glm::distance(transform().position(), BasePoint()), false);
  return moved;
}

float CameraController::GetCamDist() {
  disCamFront = glm::distance(transform().position(), BasePoint());
  return disCamFront;
}

namespace {
// A hit on a park object: the object tagged "Jib" itself or one of its parts (rails,
// grind volumes, section parts sit below the tagged root).
bool onParkObject(const eng::RaycastHit& h) {
  for (eng::Transform* t = h.transform(); t; t = t->parent())
    if (t->gameObject()->tag == "Jib") return true;
  return false;
}
// The floor's guard walls are parts of the floor, whatever their own tag.
bool isWallGuard(const eng::RaycastHit& h) { return h.gameObject() && h.gameObject()->name == "wallguard"; }
// The first hit on the floor (a guard wall counts: it stops the ray there).
const eng::RaycastHit* firstGround(const std::vector<eng::RaycastHit>& hits) {
  for (const auto& h : hits)
    if (h.tag() == "Ground" || isWallGuard(h)) return &h;
  return nullptr;
}
// Whether the ray meets a park object before it reaches the floor.
bool hitsJib(const std::vector<eng::RaycastHit>& hits) {
  for (const auto& h : hits) {
    if (h.tag() == "Ground" || isWallGuard(h)) return false;
    if (onParkObject(h)) return true;
  }
  return false;
}
}  // namespace

eng::Vec3 CameraController::GetFrontPosition(bool isNoJib) {
  eng::Transform& cam = transform();
  auto& physics = eng::Physics::get();
  std::vector<eng::RaycastHit> hits = physics.raycastAll(cam.position(), cam.forward());
  if (isNoJib) {
    // A warp may not sit on an object: slide sideways until the ray clears them.
    for (int i = 0; i < 100 && hitsJib(hits); ++i) {
      cam.translate(Vec3{1, 0, 0}, eng::Space::Self);
      hits = physics.raycastAll(cam.position(), cam.forward());
    }
  }
  const eng::RaycastHit* ground = firstGround(hits);
  if (!ground || isWallGuard(*ground)) {
    if (eng::Transform* t = selected()) return t->position();
    return cam.position() + cam.forward() * 30.0f;
  }
  return {ground->point.x, 0, ground->point.z};
}

void CameraController::PreparePosAddJib() {
  eng::Transform& cam = transform();
  Vec3 p = cam.position();
  if (p.y < 3) cam.setPosition({p.x, 3, p.z});
  if (cam.eulerAngles().x < 30) setPitch(cam, 30);
}

void CameraController::SetDesignPosition(float dis) {
  if (mode == DESIGN) return;
  mode = DESIGN;
  eng::Transform& cam = transform();
  Vec3 m = menuLocator ? menuLocator->position() : cam.position();
  cam.setPosition({m.x, 20, m.z});
  SetSlider(true);
  cam.lookAt(Vec3{0});
  const float now = glm::length(cam.position());
  cam.translate(cam.forward() * (now - (dis + 50)), eng::Space::World);
  if (sliderH) sliderH->value = eng::wrap180(cam.eulerAngles().y) / 180.0f;
  if (sliderV) sliderV->value = 0.6f;
  sliderVChange(0.6f);
  disCamFront = glm::distance(cam.position(), GetFrontPosition(false));
  cursorScaling(disCamFront, true);
}

void CameraController::sliderHChange(float v) {
  eng::Transform& cam = transform();
  const Vec3 base = BasePoint();
  const float now = cam.eulerAngles().y;
  cam.rotateAround(base, eng::kUp, eng::deltaAngle(now, v * 180));
}

void CameraController::sliderVChange(float v) {
  eng::Transform& cam = transform();
  const Vec3 base = BasePoint();
  const float now = eng::wrap180(cam.eulerAngles().x);
  cam.rotateAround(base, cam.right(), v * 90 - now);
}

void CameraController::SetSlider(bool on) {
  if (sliderH) sliderH->visible = on;
  if (sliderV) sliderV->visible = on;
}

void CameraController::SetGlow(bool on) {
  glow = on;
  eng::RenderSettings::setGlow(on);
}
