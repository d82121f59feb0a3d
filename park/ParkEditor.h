// The park editor: builds a park text into the scene (deployment, warp pairs,
// materials, ground), takes parks out and puts them back, and in design mode turns
// pointer presses into selection, moves, rotations and scales with cursors, plus the
// edit screen's commands (remove, copy, texture, undo / redo).
//
// One per park scene, found through instance(). Every park object is a child of its
// node, beside two fixed children "ground" and "backfield".
//
// Section index: deployment (Init, deployPark, AppearJib, warps, materials, ground,
// park change) — then design (input, cursors, commands).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics.h"

namespace eng {
class LineRenderer;
class TextMesh;
}  // namespace eng
class CameraController;
class UIEditPark;
class ParkGenerator;
class JibList;
class Jib;

class ParkEditor : public eng::Behaviour {
 public:
  enum class ModeCursor : int {
    NONE = 0,
    DIRECT = 1,
    MOVE_X = 2,
    MOVE_Y = 3,
    MOVE_Z = 4,
    ROT_X = 5,
    ROT_Y = 6,
    ROT_Z = 7,
    SCALE_X = 8,
    SCALE_Y = 9,
    SCALE_Z = 10
  };

  static ParkEditor* instance();
  // The park text the generator makes from `seed`, built in a scratch world of its own
  // (nothing of the running scene, its camera or the player's stock is touched). When
  // `footprint` is given it is called for every drawn part of every placed object with
  // the part's world-space box corners (x, z of its eight corners), top height and
  // colour, so a caller can draw the park seen from above.
  using FootprintFn = std::function<void(const std::array<eng::Vec2, 8>& corners, float top, eng::Color color)>;
  static std::string GenerateOffline(uint64_t seed, const FootprintFn& footprint = nullptr);

  // ---- deployment
  CameraController* cameraController = nullptr;  // taken from CameraController::instance() when unset
  bool offline = false;  // a scratch editor: no camera, never the scene's instance
  UIEditPark* uiEditPark = nullptr;
  ParkGenerator* generator = nullptr;
  eng::LineRenderer* warpLine = nullptr;
  JibList* jibList = nullptr;
  bool OnDesign = false;
  bool onUiPush = false;
  eng::Transform* SelectTransform = nullptr;
  int SelectIdp = -1;
  eng::GameObject* pendingWarp = nullptr;
  float maxScale = 10;
  int NumJibMax = 150;
  float groundTilling = 100;  // the ground texture's repeat, as last set
  // The own park as the scene showed it when HidePark took it out (saved or not), so
  // AppearPark brings back what the player left, not only the last saved park.
  std::string hiddenPark;

  // ---- design
  eng::GameObject* cursorMove = nullptr;
  eng::GameObject* cursorRot = nullptr;
  eng::GameObject* cursorRotHoriz = nullptr;
  eng::GameObject* cursorScale = nullptr;
  eng::GameObject* cursorScaleAll = nullptr;
  eng::TextMesh* txAngle = nullptr;
  eng::TextMesh* txAngleHoriz = nullptr;
  eng::TextMesh* txScale = nullptr;
  eng::TextMesh* txScaleAll = nullptr;
  eng::GameObject* goCys = nullptr;
  eng::GameObject* goCyXinc = nullptr;
  eng::GameObject* goCyYinc = nullptr;
  eng::GameObject* goCyZinc = nullptr;
  ModeCursor modeCursor = ModeCursor::NONE;
  eng::Vec3 rayOrigin{0}, rayDir{0, 0, 1};  // the last pointer ray
  eng::RaycastHit startHit;                 // collider null = empty
  eng::RaycastHit hit;
  eng::Vec3 defPos{0}, defRot{0}, defScale{1};
  eng::Vec3 defPointGround{0};
  eng::Vec3 localHitPoint{-1000}, localStartPoint{-1000};
  eng::Vec3 npos{0}, nsca{1};
  float dragX = 0, dragY = 0, dragZ = 0;

  // Called with the refusal text when a placement cannot get a deploy id.
  std::function<void(const std::string&)> onRefuse;

  // Deployment.
  void Init();
  void deployPark(const std::string& text);
  void ReservePark();
  void ChangePark();
  void HidePark();
  void AppearPark();
  // Places one object of template idp and selects it; nullptr when it cannot be placed.
  eng::GameObject* AppearJib(int idp, bool zoom);
  void removeJib(eng::GameObject* object);
  void setMatToTra(int idp, eng::GameObject* object, const std::array<int, 4>& ids);
  void changeGround(int id);
  void changeGroundTilling(float s);
  void activateTouch(bool on);
  void activateTouchSingle(eng::GameObject* object, bool on);
  void InitDesign();
  void End();
  float GetDistancePark();
  static std::string getJibName(int idDeploy, int idPrefab);
  void setWarpTwin();
  std::vector<eng::Vec3> GetAllWarps();
  static bool IsGlowPrefab(int idp) { return idp >= 59 && idp <= 62; }

  // Design.
  void ToMove();
  void ToRot();
  void ToScale();
  void ToRemove();
  bool Duplicate();
  void ToChangeTex(int tab, int id);
  void ToUnRedo(bool isUndo);
  void SelectEnd();
  void marking();
  void setCursor(ModeCursor m);
  void CursorScaling(float d, bool all);
  void cursorScalingCys();

  // The steps of the per-frame input (public so a scene test can drive one directly).
  void Press();
  void Hold();
  void Release();
  // Hold step 4: applies dragX / dragY / dragZ to the selection by modeCursor.
  void applyDrag();

  static bool isRestrictRotate(int idp) { return idp == 65 || idp == 66 || idp >= 500; }
  static bool isRestrictScale(int idp);
  static bool isNoCopy(int idp) { return idp == 42 || idp == 43 || (idp >= 59 && idp <= 69) || idp == 511; }
  static bool isNoMaterial(int idp) { return (idp >= 59 && idp <= 64) || (idp >= 67 && idp <= 69); }

  eng::GameObject* ground = nullptr;
  eng::GameObject* backfield = nullptr;
  eng::GameObject* findJib(int idDeploy, int idPrefab);

  void awake() override;
  void update() override;
  void onDestroy() override;

 private:
  CameraController* cam();
  bool designOn() const { return OnDesign; }
  void buildFixedChildren();
  eng::Vec3 frontPosition(bool isNoJib);
  float camDist();
  bool pointerRay(eng::Vec3& o, eng::Vec3& d);
  void setLayerTree(eng::GameObject* go, int layer);
  void applyMats(eng::GameObject* object, int idp, const std::array<int, 4>& ids);
  void showReadouts(bool on);
  bool refuseIfNoIds(int idp);
  bool isShowing(eng::GameObject* go) const { return go && go->activeSelf(); }
};
