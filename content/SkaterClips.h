// The skater's animation clips, made procedurally from a few poses per trick family.
//
// Every clip the riding code asks for exists: the state clips ("IdleHigh" ... "CoffinReturn"),
// the grind clips and one clip per motion name of the trick catalog. Clips key every bone
// of content/SkaterModel.h (local rotations; "Hips" and "Board" also local positions).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace eng {
struct Clip;
}

namespace content {

// Event names fired by the clips; the body's event receiver binds its handlers to them.
inline constexpr const char* kEventPushKick = "PushKick";            // during "Push"
inline constexpr const char* kEventRandingEnd = "RandingEnd";        // end of "Rand", "RandShort"
inline constexpr const char* kEventFallOverEnd = "FallOverEnd";      // end of "FallOver"
inline constexpr const char* kEventRunRandingEnd = "RunRandingEnd";  // end of "RunRand"
inline constexpr const char* kEventCoffinEnd = "CoffinEnd";          // end of "CoffinReturn"
inline constexpr const char* kEventRunEnd = "RunEnd";                // end of "RunEnd"
inline constexpr const char* kEventImpact = "impact";                // touchdown in "Rand", "RandShort"

// Names of every skater clip, in a stable order.
std::vector<std::string> skaterClipNames();

// The clip of that name (built once and cached), or nullptr for an unknown name.
std::shared_ptr<const eng::Clip> skaterClip(const std::string& name);

// Every clip, in the order of skaterClipNames().
std::vector<std::shared_ptr<const eng::Clip>> skaterClips();

// Registers every clip with eng::Resources::registerClip (safe to call again).
void registerSkaterClips();

}  // namespace content
