// The skater figure: a low-poly articulated rider standing on a board, built in code.
//
// The model root carries an eng::AnimationPlayer holding every skater clip
// (content/SkaterClips.h). Its origin is on the ground under the board centre; the rider
// faces +x and rides towards +z (left foot forward). Bones are plain child transforms:
//   Hips -> Spine -> Chest -> Head
//                    Chest -> UpperArm.L -> LowerArm.L -> Hand.L   (and .R)
//   Hips -> UpperLeg.L -> LowerLeg.L -> Foot.L                      (and .R)
//   Board (deck "skateboard", "Truck.F", "Truck.B", "Wheel.FL" ...) beside Hips, so clips
//   can flip and spin the board on its own.
// Mesh parts hang below the bones and are named by what they show, so the dresser can
// find them: "body" (skin), "tops", "pants", "Shoes", "hair", "face", "skateboard".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace eng

namespace content {

// Builds the model as a child of parent and returns its root ("SkaterModel").
// woman: the slimmer body with long hair; otherwise the man's body.
eng::GameObject* buildSkaterModel(eng::GameObject& parent, bool woman);

// The bones, the board with its deck, trucks and wheels, and the animation player with
// every clip, without any body parts: what the dressed bodies are built on.
eng::GameObject* buildSkeleton(eng::GameObject& parent);

// Bone name -> bone transform below model (nullptr for a bone that is missing).
std::map<std::string, eng::Transform*> skeletonBones(eng::GameObject& model);

// Every bone name of the rig, parents before children.
const std::vector<std::string>& skaterBoneNames();

// The mesh parts of a model whose object name is `part` ("body", "tops", "pants",
// "Shoes", "hair", "face", "skateboard"), searched below model.
std::vector<eng::MeshRenderer*> skaterParts(eng::GameObject& model, const std::string& part);

}  // namespace content
