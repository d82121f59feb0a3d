// Faces of skaters whose face was never captured: a portrait drawn from the colours of
// their wear code (skin, hair, cap, top), made once per code.
#pragma once

#include <memory>
#include <string>

namespace eng {
struct Texture;
}

namespace Faces {
// The portrait of a wear code; nullptr when the code does not read.
std::shared_ptr<eng::Texture> Portrait(const std::string& wear);
// The face to show for a skater wearing `wear`: the default face for the default wear or
// a code that does not read, else its portrait.
std::shared_ptr<eng::Texture> ForWear(const std::string& wear);
}  // namespace Faces
