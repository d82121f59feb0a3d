// Resources by path: templates (object factories), meshes, textures, clips, fonts.
// All content is made in code by content/ and registered here. Unknown paths give none.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics.h"

namespace eng {

class GameObject;
class Transform;
struct Clip;

namespace Resources {
using TemplateFn = std::function<void(GameObject& root)>;

void registerTemplate(const std::string& path, TemplateFn fn);
bool hasTemplate(const std::string& path);
// Builds a fresh object tree from the template; nullptr (and a log line) for unknown paths.
GameObject* instantiate(const std::string& path, Transform* parent = nullptr);
GameObject* instantiate(const std::string& path, const Vec3& position, const Quat& rotation, Transform* parent = nullptr);

void registerTexture(const std::string& path, std::shared_ptr<Texture> tex);
std::shared_ptr<Texture> texture(const std::string& path);
void registerMesh(const std::string& path, std::shared_ptr<Mesh> mesh);
std::shared_ptr<Mesh> mesh(const std::string& path);
void registerClip(std::shared_ptr<const Clip> clip);
std::shared_ptr<const Clip> clip(const std::string& name);
// Arbitrary text resources (e.g. the battle park text).
void registerText(const std::string& path, std::string text);
const std::string* text(const std::string& path);

std::vector<std::string> templatePaths();
void clearAll();  // tests
}  // namespace Resources

}  // namespace eng
