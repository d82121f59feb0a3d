// The controller of one skater, the player's or a bot's: the riding step (ground probe,
// push, carve, brake, slope steering, drift removal, wall bounce, stance switch), the
// jump button and the jump, the air rotation and the landing, and the lifecycle hooks
// (start-up, animation events, stamina clock, out-of-stamina state, menu hooks).
// Sits on the skater's root object, beside its eng::RigidBody.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {
class RigidBody;
class TextMesh;
struct RaycastHit;
}  // namespace eng

class SkaterState;
class SkaterGrind;
class SkaterRun;
class SkaterScore;
class SkaterAI;
class SkaterEdit;
class EventReceiver;
class TrickInfo;
class UISkate;
class UIController;
class CameraController;
class GameSound;
class BattleManager;

class Skater : public eng::Behaviour {
 public:
  enum SpinType : int {
    NONE = 0, RIGHT = 1, LEFT = 2, FRONT = 3, BACK = 4, FRONTRIGHT = 5, FRONTLEFT = 6, BACKRIGHT = 7, BACKLEFT = 8
  };
  // Camera modes as read here (the camera's ModeCamera values).
  static constexpr int CamSkate = 0, CamTabTrick = 2, CamGacha = 5;

  // ---- companions and scene references
  eng::Transform* Tra = nullptr;
  eng::RigidBody* Rigi = nullptr;
  SkaterState* skst = nullptr;
  SkaterGrind* grind = nullptr;
  SkaterRun* skrun = nullptr;
  SkaterScore* score = nullptr;
  SkaterAI* skai = nullptr;
  SkaterEdit* skedi = nullptr;
  EventReceiver* eventReceiver = nullptr;
  UISkate* skeui = nullptr;
  UIController* uiController = nullptr;
  CameraController* cameraController = nullptr;
  GameSound* sound = nullptr;
  BattleManager* battleManager = nullptr;
  eng::Transform* CenterOfBalance = nullptr;
  eng::Transform* UnderOfBalance = nullptr;
  eng::TextMesh* txmRank = nullptr;
  eng::TextMesh* txmName = nullptr;

  // ---- riding values
  float yy = 0;                  // heading, degrees
  float DisHigh = 0;             // height above the surface found by the probes, metres
  eng::Vec2 VecPush{0};          // movement stick, x right, y up, each -1..1
  eng::Vec2 VecOllie{0};         // trick stick
  eng::Vec3 PreVel{0};           // velocity at the end of the previous step, m/s
  float TimeOllieBtn = 0;        // jump charge: 0.6 at button down, grows 3 per second
  float timeBufPush = 0;         // push-kick cool-down, seconds
  float TimeBufWarp = 0;         // warp cool-down, seconds
  bool IsNollie = false;
  bool IsAi = false;
  bool IsOtherPeer = true;       // not simulated until SetMySkater
  std::vector<TrickInfo*> queueBotAir;
  int cntQueueBot = 0;
  float angleStickPush = 0;      // degrees
  float transformInclinationX = 0, transformInclinationZ = 0;
  eng::Quat q{1, 0, 0, 0};

  // ---- air
  float spin_force = 340;        // degrees per second at full stick
  SpinType spinType = NONE;
  float spinForceSide = 0;       // degrees per second, positive to the right
  float spinForceFlip = 0;       // degrees per second, positive forwards
  eng::Vec3 axisAirRight{1, 0, 0};
  float angleStickOllie = 0;
  std::function<void()> ActRanding;

  // ---- identity and lifecycle
  std::string UserName, UserClass, UserWear;
  int64_t staTime = 0;           // ms, copy of DB.StartRecover at the last check
  int cntCheckSpan = 0;
  int consumptionStaminaOnePark = 0;
  int cntTired = 0;

  // ---- input and jump
  void OllieBtnDown(TrickInfo* trickInfo = nullptr);
  void OllieBtnUp();
  void Ollie(TrickInfo* trickInfo);
  void SwitchStance();
  void SpinRight();
  void SpinBack();
  void SpinBackRight();

  // ---- air and landing
  void onAirRotation(float dis);
  void Randing();
  void TouchBalance();
  void scoreEndTrick();
  void putScore();

  // ---- sound wrappers (the player only)
  void SoundPut(const std::string& clip, float volume);
  void SoundStop();
  void soundSwitchRide(bool on, float level);
  void soundSwitchGrind(float velmag);
  void soundPushAdjust(float velmag);

  eng::Vec3 GetHorizVelocity() const;
  eng::Vec3 GetCenterOfBodyPosition() const;

  // ---- trick demonstration (trick edit screen)
  void ShowTrick(const std::string& name, bool isn);
  void ShowTrickGrind(const std::string& name);
  void ShowTrickOllie();
  void ShowTrickGrindOllie();
  void ShowGrind();
  void EndGrind();

  // ---- lifecycle and menu hooks
  void StartSkater();
  void SetMySkater();
  void Init();
  void SetData(CameraController* cc, UIController* uic, UISkate* uis);
  void SetUic(UIController* uic);
  void SetTxmRank(int rank);
  void SetReceiver();
  void ToMenu();
  void MenuToSkate();
  void IdleOnMenu();
  void PoseOnMenu(bool returnRot);
  void Coffin(bool isStart);
  void ToEntry();
  void ChangePark();
  // A skater under the ground (y below LostBelowY) or outside the park's bounds (|x| or
  // |z| beyond ParkHalfSize) is put back into the park at once, as after a park change.
  // Returns true when it was.
  static constexpr float LostBelowY = -0.5f;   // m
  static constexpr float ParkHalfSize = 300;  // m, the ground's half width
  bool PutBackIfLost();
  void prepareBattle();
  void startBattle();
  void Warp(const eng::Vec3& position);
  void SeekAndWarp(const eng::Vec3& from);

  // Event handlers bound to the body's clips.
  void PushKick();
  void RandingEnd();
  void RunRandingEnd();
  void FallOverEnd();
  void CoffinEnd();

  // The camera mode read by the riding rules; riding (SKATE) without a camera.
  int cameraMode() const;
  // The player's skater (not a bot, simulated here).
  bool IsPlayer() const { return !IsAi && !IsOtherPeer; }
  float Speed() const;
  int State() const;

  void fixedUpdate() override;
  void onDestroy() override;

 private:
  bool staminaStep();  // false: the step ends here (menu)
  void tiredStep();
  void stickStep(float speed);
  void slopeSteering(float speed);
  bool groundProbe();  // false: the step ends here
  void stanceSwitchStep(float speed);
  void takeOffSpin();
  void inAirSpin();
  eng::Quat surfaceRotation(const eng::Vec3& normal) const;
  eng::Quat yawRotation() const;
  void invoke(const std::string& name, float seconds, std::function<void()> fn);
  bool isInvoking(const std::string& name) const;
};
