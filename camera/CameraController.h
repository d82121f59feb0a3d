// The one scene camera: follows the riding skater, holds the menu, trick, park and
// wear views, runs the park editor's free camera (pan, pinch, auto zoom, orbit
// sliders), circles the skater during the gacha and looks at the battle lobby.
//
// Sits on the camera's object (tagged "MainCamera", with an eng::Camera). Does nothing
// until `Init` hands it the player's skater. Found through `instance()`.
//
// When the scene gives no orbit sliders it makes its own, hidden outside the design
// view: "CamSliderH" (heading) and "CamSliderV" (pitch).
//
// Screen values of the drag formulas are reference pixels with y measured upwards, as
// the usual engines report the pointer, so a drag keeps its natural direction.
#pragma once

#include "engine/math.h"
#include "engine/object.h"

namespace eng { class Widget; class Camera; }
class Skater;
class ParkEditor;

class CameraController : public eng::Behaviour {
 public:
  enum ModeCamera : int { SKATE = 0, TABPARK = 1, TABTRICK = 2, TABTOP = 3, DESIGN = 4, GACHA = 5, BATTLEPAUSE = 6 };

  // The controller of the running scene, or nullptr.
  static CameraController* instance();

  ParkEditor* parkEditor = nullptr;
  eng::Widget* sliderH = nullptr;  // heading, -1 .. 1 (x 180 degrees)
  eng::Widget* sliderV = nullptr;  // pitch, 0 .. 1 (x 90 degrees)

  ModeCamera mode = SKATE;
  Skater* skater = nullptr;
  eng::Transform* locator = nullptr;        // "defCamLocator"
  eng::Transform* menuLocator = nullptr;    // "menuCamLocator"
  eng::Transform* gachaLocator = nullptr;   // "gachaCamLocator"
  eng::Transform* gachaNLocator = nullptr;  // "gachaNCamLocator"

  eng::Vec3 posMenuLocator{0}, posMenuLocatorRight{1, 0, 0}, posMenuLocatorUp{0, 1, 0}, posMenuLocatorForward{0, 0, 1};

  float WaitSkateUpdate = 0;   // seconds; the skate follow only counts down while positive
  float velocityAngle = 0;     // degrees
  float rotCam = 0;            // degrees
  float distanceRatio = 5;     // metres behind the skater
  float addHeight = 2;         // metres above the body centre
  float addRotVertical = 6;    // degrees of downward tilt (Init sets the riding framing's)
  float RotOnAir = 9;          // degrees, tilt aimed at in the air
  float addRightOnGrind = 0;   // metres of sideways shift
  float timeInertiaLocator = 1;
  bool onTunnel = false;
  eng::Vec3 startPos{0}, addRotDrag{0};
  float ScreenRatioDrag = 1;  // screen width / 1920, in the pointer's units

  eng::Vec3 defPosCamera{0}, defPosMouse{0};
  float startPosX = 0, addRotX = 0, curRotSkaterY = 0, defRotSkaterY = 0;
  float disPinchStart = 0;
  eng::Vec3 posCamPinchStart{0};
  float disPinch = 0;
  int bufPinch = 0;
  bool flgAutoZoom = false;
  float disAutoZoom = 0;
  float disCamFront = 0;
  float camDragX = 0, camDragZ = 0;
  float OnGachaEnterSec = 0;
  eng::Vec3 axisOnGacha{0.1f, 0.9f, 0};
  eng::Vec3 velocityNormHoriz{0}, ZureDir{0}, ZureFor{0};
  float dn = 0;
  eng::Vec3 nextPos{0};
  bool glow = false;  // state of the glow post-effect as last set here

  void Init(Skater* s);

  void SetSkatePosition();
  void SetMenuPosition();
  void SetTabTrickPosition();
  void SetTabParkPosition();
  void SetCaptureFacePosition(int body);
  void SetWearHeads();
  void SetWearTops();
  void SetWearPants();
  void SetWearDecks();
  void SetGachaPosition();
  void SetDesignPosition(float dis);

  void SetCameraDrag();
  void DragCameraUpdate();
  float EndCameraDrag();
  float GetCamDist();
  eng::Vec3 GetFrontPosition(bool isNoJib);
  void PreparePosAddJib();
  void SetAutoZoom(float dis);
  void SetSlider(bool on);
  void SetGlow(bool on);
  eng::Vec3 GetHorizontalPosition() const;

  // The downward tilt that puts the body centre of a rider `height` above and
  // `distanceRatio` in front of the camera into the lower third of the picture.
  float FramingTilt(float height) const;

  void sliderHChange(float v);
  void sliderVChange(float v);

  // The design view's base point: the selected object, else the front position.
  eng::Vec3 BasePoint();

  // Behaviour hooks.
  void awake() override;
  void start() override;
  void update() override;
  void fixedUpdate() override;
  void onDestroy() override;

  // The steps of the dispatch (public so a scene test can drive one directly).
  void SkateDrag();
  void SkateFollow(float dt);
  void MenuTurntable();
  void DesignUpdate();
  void GachaStep(float dt);
  void BattlePauseStep();

 private:
  void ensureSliders();
  void ensureLocators();
  eng::Transform* selected() const;
  void cursorScaling(float dis, bool all);
  void blendToLocator();
  float frameBelow() const;  // degrees from the picture's middle down to the rider's place
  void resetFollow();
  mutable eng::Camera* camera_ = nullptr;  // for the field of view, found on first use
  // Eased follow state: the heading the camera turns to, the height of the point it
  // follows, and the grind and fall offsets actually applied.
  bool followReady_ = false;
  float followYaw_ = 0, followYawVel_ = 0;
  float followY_ = 0, followYVel_ = 0;
  eng::Vec3 offset_{0};
  bool dragging_ = false;
  bool turning_ = false;
  bool pinching_ = false;
  bool ownSliders_ = false;
};
