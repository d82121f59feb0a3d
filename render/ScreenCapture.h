// Screen read-back from the finished frame (before the swap): the capture requests of
// eng::Screen, and screenshots.
#pragma once

#include <string>

#include "engine/graphics.h"

namespace render {

// Reads a rectangle of the default framebuffer (pixels, origin bottom-left) into a picture
// with row 0 at the top; channels 3 (RGB) or 4 (RGBA). The rectangle is clipped to the
// framebuffer; an empty picture when nothing is left.
eng::Image readPixels(int x, int y, int w, int h, int fbWidth, int fbHeight, int channels = 3);

// Answers every pending eng::Screen capture request of this frame.
void serveCaptureRequests(int fbWidth, int fbHeight);

// Writes the whole framebuffer as a PNG (RGB).
bool saveScreenshot(const std::string& path, int fbWidth, int fbHeight);

}  // namespace render
