// Path -> content registries. Content registers itself from code; lookups of unknown
// paths return none and log once per path, so a typo shows without flooding the log.
#include "engine/resources.h"

#include <map>
#include <set>

#include "engine/animation.h"
#include "engine/log.h"
#include "engine/object.h"

namespace eng::Resources {
namespace {

struct State {
  std::map<std::string, TemplateFn> templates;
  std::map<std::string, std::shared_ptr<Texture>> textures;
  std::map<std::string, std::shared_ptr<Mesh>> meshes;
  std::map<std::string, std::shared_ptr<const Clip>> clips;
  std::map<std::string, std::string> texts;
  // Holds "kind:path" keys, so a path missing both as a mesh and as a texture is logged once for
  // each.
  std::set<std::string> reported;
  int depth = 0;
};

State& st() {
  static State s;
  return s;
}

void reportMissing(const std::string& kind, const std::string& path) {
  if (st().reported.insert(kind + ":" + path).second)
    Log::warning("Resources: no " + kind + " \"" + path + "\"");
}

template <class M>
typename M::mapped_type lookup(const M& m, const std::string& kind, const std::string& path) {
  // An entry registered as null counts as found: the caller gets null, but no warning is logged.
  auto it = m.find(path);
  if (it == m.end()) {
    reportMissing(kind, path);
    return {};
  }
  return it->second;
}

}  // namespace

void registerTemplate(const std::string& path, TemplateFn fn) { st().templates[path] = std::move(fn); }
bool hasTemplate(const std::string& path) { return st().templates.count(path) > 0; }

GameObject* instantiate(const std::string& path, Transform* parent) {
  auto& s = st();
  auto it = s.templates.find(path);
  // Unlike the lookups, this logs on every failed call. An empty function counts as missing, since
  // calling it would throw.
  if (it == s.templates.end() || !it->second) {
    Log::error("Resources: no template \"" + path + "\"");
    return nullptr;
  }
  // A template that instantiates itself would never end.
  if (s.depth >= 32) {
    Log::error("Resources: templates nest too deep at \"" + path + "\"");
    return nullptr;
  }
  auto slash = path.find_last_of('/');
  // "ui/panels/Shop" names the root "Shop"; a path without a slash is used whole.
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  GameObject* root = GameObject::create(name, parent);
  // Running a copy keeps the function alive even if the template registers a new one under its own
  // path.
  TemplateFn fn = it->second;  // the template may register others
  ++s.depth;
  fn(*root);
  --s.depth;
  return root;
}

GameObject* instantiate(const std::string& path, const Vec3& position, const Quat& rotation, Transform* parent) {
  GameObject* go = instantiate(path, parent);
  // Applied after the template has run, so it replaces any position and rotation the template gave
  // its root.
  if (go) go->transform().setPositionAndRotation(position, rotation);
  return go;
}

void registerTexture(const std::string& path, std::shared_ptr<Texture> tex) {
  // The first path sticks: a texture registered again under a second path is found under both but
  // keeps the first in its path field.
  if (tex && tex->path.empty()) tex->path = path;
  st().textures[path] = std::move(tex);
}
std::shared_ptr<Texture> texture(const std::string& path) { return lookup(st().textures, "texture", path); }

void registerMesh(const std::string& path, std::shared_ptr<Mesh> mesh) { st().meshes[path] = std::move(mesh); }
std::shared_ptr<Mesh> mesh(const std::string& path) { return lookup(st().meshes, "mesh", path); }

void registerClip(std::shared_ptr<const Clip> clip) {
  if (!clip) return;
  st().clips[clip->name] = std::move(clip);
}
std::shared_ptr<const Clip> clip(const std::string& name) { return lookup(st().clips, "clip", name); }

void registerText(const std::string& path, std::string text) { st().texts[path] = std::move(text); }
const std::string* text(const std::string& path) {
  auto it = st().texts.find(path);
  if (it == st().texts.end()) {
    reportMissing("text", path);
    return nullptr;
  }
  // Points into the map, whose nodes stay put when other texts are added. Registering the same
  // path again changes the text behind the pointer, and clearAll() ends its life.
  return &it->second;
}

std::vector<std::string> templatePaths() {
  std::vector<std::string> out;
  for (auto& [p, f] : st().templates) out.push_back(p);
  return out;
}

void clearAll() { st() = State{}; }

}  // namespace Resources
