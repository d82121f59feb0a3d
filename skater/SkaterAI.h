// A bot's driver: its identity (appearance, name, class, jump-trick queue), the choice
// of what to ride next among the park objects, and the control that plays the skater
// like a player would: the movement stick, the trick stick and the jump button.
#pragma once

#include <string>
#include <vector>

#include "data/BotInfo.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {
struct RaycastHit;
}
class Skater;

class SkaterAI : public eng::Behaviour {
 public:
  // ---- identity and target choice
  Skater* skater = nullptr;
  BotInfo botInfo;  // Class sets the bot's score ratio
  std::vector<eng::Transform*> jibs;
  eng::Vec3 traPos{0};
  eng::Vec3 traFor{0};  // forward with y = 0, not re-normalized
  eng::Vec3 initPos{0};
  eng::Transform* targetJib = nullptr;
  eng::Vec3 targetJibPosition{0};
  std::string targetType;  // "GRIND", "AIR", "NOJIB", "WALL", "DANSA" or empty
  std::string preType;
  eng::Vec3 jibFor{0};
  float railLenHalf = 2;
  float targetRh = 1.5f;
  eng::Vec3 randPosHoriz{0};
  eng::Vec3 grindEndPos{0};
  eng::Vec3 targetLipPos{0};
  float radius = 5;
  float oh = 1.75f;
  float jfo = 2;
  eng::Vec3 noPos{0};
  float angle = 0;
  bool flgResetApproach = false;
  eng::Vec3 tempToVec{0};

  // ---- control
  bool onPause = false;
  bool onVelStop = false;
  int cntStopping = 0;
  int cntCrouch = 0;
  eng::Vec3 toRandVec{0}, gtrv{0}, randAxis{0};
  eng::Vec3 dirRay{0};
  bool isHitSearch = false;
  eng::Vec3 targetPos{0}, targetVec{0}, tempToPos{0}, axis{0};
  float radJibfToAi = 0, cosJibfToAi = 0, radian = 0, degree = 0, tan = 0;

  // The bot rides the player's own air queue (the player's park): kept equal to it.
  bool sharesPlayerQueue = false;

  void Init(Skater* s);
  void SetAvatarRandom();
  void SetAvatar(const std::string& strWear);
  // The identity set-up of a started bot, by game mode.
  void SetIdentity();
  void setJibs();
  void GetTarget();
  void GetTargetAir();
  void setGrindPosition(bool onAir);
  void OnRanding();

  // Runs first in the skater's physics step; writes the stick and presses the button.
  virtual void AiStep();
  void ToPause(bool isVeloStop);
  void EndPause();
  void toInitPos();
  void ToState(int state);
  void ollieWall();

  void onDestroy() override;

  // Catalog digits of a park object's scene name ("012_025" -> 25), -1 when it has none.
  static int TypeCode(const std::string& name);
  // The angle from a to b on the horizontal plane, positive when b lies to the right.
  static float SignedAngle(const eng::Vec3& a, const eng::Vec3& b);

 private:
  void syncQueue();
  void pressIfNotCrouching();
  bool crouching() const;
  float speed() const;
  bool sweep(const eng::Vec3& origin, float r, const eng::Vec3& dir, float len, eng::RaycastHit& hit) const;
  bool isJibObject(const eng::Transform* t) const;
  bool isTargetHit(const eng::Transform* t) const;
  bool wallStep();   // false: the step ends
  void obstacleSearch();
  void railApproach();
  void rampApproach();
  void originApproach();
  void steerByAngle(float a);
  void setStick(float x, float y);
  bool stickIs(float x, float y) const;
  // Direction of a rail pointing away from the bot (ties point backwards) and its near end.
  eng::Vec3 railDirection(const eng::Transform* rail, bool tieFlips) const;
  float lineLength(const eng::Transform* rail) const;
};
