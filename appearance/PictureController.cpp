/*
 * Takes square pictures of the rendered screen and reads the stored face back. TakeFace and
 * TakePark choose a square and an output size and pass both to take, which asks for a capture and
 * finishes the work in a callback. The result reaches the caller through members: capture turns
 * true, the bytes land in lastFace or lastPark, and the matching counter goes up.
 */
#include "appearance/PictureController.h"

#include "camera/CameraController.h"
#include "data/DB.h"
#include "engine/files.h"
#include "engine/graphics.h"
#include "engine/log.h"
#include "engine/scenes.h"

void PictureController::awake() {
  if (!cameraController) cameraController = gameObject()->getComponent<CameraController>();
}

// The side is a fifth of the screen height: 1920 by 1080 gives side 216 with its corner at 852,
// 432.
PictureController::Square PictureController::FaceSquare(int w, int h) {
  const float H = float(h), W = float(w);
  const float size = H / 5;
  return {int(W * 0.5f - size * 0.5f), int(H * 0.5f - size * 0.5f), int(size)};
}

// Full height, centred across: 1920 by 1080 gives x = 960 - 540 = 420 and side 1080.
PictureController::Square PictureController::ParkSquare(int w, int h) { return {w / 2 - h / 2, 0, h}; }

std::string PictureController::ParkFile(const std::string& userId) { return "park_" + userId + ".jpg"; }

void PictureController::TakeFace() {
  take(FaceSquare(eng::App::screenWidth(), eng::App::screenHeight()), kFaceSide, true);
}

void PictureController::TakePark() {
  take(ParkSquare(eng::App::screenWidth(), eng::App::screenHeight()), kParkSide, false);
}

void PictureController::take(const Square& sq, int outSide, bool face) {
  capture = false;
  if (sq.side <= 0) {
    eng::Log::warning("PictureController: the screen has no size; no picture taken");
    return;
  }
  // The screen is read once the frame is drawn.
  eng::Screen::requestCapture(sq.x, sq.y, sq.side, sq.side, [this, outSide, face](const eng::Image& rgb) {
    eng::Image small = eng::Screen::scale(rgb, outSide, outSide, 3);
    std::vector<uint8_t> jpeg = eng::Screen::encodeJpeg(small);
    if (jpeg.empty()) {
      eng::Log::warning("PictureController: the picture could not be encoded");
      return;
    }
    // The user id is read when the callback runs, not when the picture was asked for.
    const std::string name = face ? FaceFile : ParkFile(DB::instance().UserID);
    if (!eng::Files::writeText(eng::Files::dataPath(name), std::string(jpeg.begin(), jpeg.end())))
      eng::Log::warning("PictureController: could not write " + name);
    // A failed write is just logged; the picture still counts as taken and stays in memory.
    capture = true;
    if (face) {
      lastFace = std::move(jpeg);
      ++facesTaken;
    } else {
      lastPark = std::move(jpeg);
      ++parksTaken;
    }
  });
}

std::shared_ptr<eng::Texture> PictureController::PlayerFace() {
  const auto bytes = eng::Files::readText(eng::Files::dataPath(FaceFile));
  // A missing or empty file, or one of 16 MiB and more, goes to the default face without a
  // message.
  if (bytes && !bytes->empty() && bytes->size() < (16u << 20)) {
    if (auto img = eng::Screen::decodeJpeg(std::vector<uint8_t>(bytes->begin(), bytes->end()))) {
      auto tex = std::make_shared<eng::Texture>();
      tex->path = FaceFile;
      tex->image = std::move(*img);
      return tex;
    }
    eng::Log::info("PictureController: the stored face picture does not decode; using the default face");
  }
  return DB::instance().GetDefaultFace();
}
