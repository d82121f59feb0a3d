// Face and park pictures read from the rendered screen: a centred square at the end of
// the frame, scaled down and encoded as JPEG. The last face picture is kept as the
// player's thumbnail ("face.jpg" in the data folder), the last park picture as the park's
// picture ("park_<user id>.jpg"); both are written atomically.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace eng {
struct Texture;
}
class CameraController;

class PictureController : public eng::Behaviour {
 public:
  CameraController* cameraController = nullptr;  // found at creation
  bool capture = false;                          // cleared at the start of every capture

  static constexpr int kFaceSide = 128;  // pixels of the stored face picture
  static constexpr int kParkSide = 512;
  static constexpr const char* FaceFile = "face.jpg";

  // The screen square a capture reads: lower-left corner and side, in pixels.
  struct Square {
    int x = 0, y = 0, side = 0;
  };
  static Square FaceSquare(int screenW, int screenH);
  static Square ParkSquare(int screenW, int screenH);

  void TakeFace();
  void TakePark();

  // The encoded pictures of the last finished captures (empty before the first).
  std::vector<uint8_t> lastFace, lastPark;
  int facesTaken = 0, parksTaken = 0;

  static std::string ParkFile(const std::string& userId);
  // The player's face: the stored face picture, or the default face when there is none
  // or it does not decode.
  static std::shared_ptr<eng::Texture> PlayerFace();

  void awake() override;

 private:
  void take(const Square& sq, int outSide, bool face);
};
