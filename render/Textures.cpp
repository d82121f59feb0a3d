/*
 * Maps each texture object's address to a GL name, with a weak owner to tell a live object from a
 * dead one. Path and object lookups meet in get, which returns the stored name while versions
 * match and otherwise uploads into that same name. Uploads and deletions both need the GL context
 * current.
 */
#include "render/Textures.h"

#include <algorithm>
#include <vector>

#include "engine/log.h"
#include "engine/resources.h"
#include "render/GlUtil.h"

namespace render {

GLuint Textures::get(const std::shared_ptr<eng::Texture>& t) {
  if (!t) return 0;
  const eng::Image& img = t->image;
  auto it = entries_.find(t.get());
  if (it != entries_.end() && it->second.owner.expired()) {
    // Same address, new texture: the old one is gone.
    if (it->second.tex) glDeleteTextures(1, &it->second.tex);
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) it = entries_.emplace(t.get(), Entry{t, 0, 0}).first;
  Entry& e = it->second;
  // Map nodes don't move on rehash, so this pointer holds until the entry is erased.
  t->gpu = &e;
  // A new entry has tex 0, so it goes on to upload even when the texture's version is also 0.
  if (e.tex && e.version == t->version) return e.tex;
  const size_t need = size_t(img.width) * size_t(img.height) * 4;
  if (img.width <= 0 || img.height <= 0 || img.rgba.size() < need) {
    if (e.version != t->version && !img.rgba.empty())
      eng::Log::warning("render: texture " + t->path + " has a bad size, not drawn");
    // Recording the version keeps the warning from repeating every call.
    e.version = t->version;
    return e.tex;
  }
  if (!e.tex) glGenTextures(1, &e.tex);
  glBindTexture(GL_TEXTURE_2D, e.tex);
  // Flip rows: the picture's row 0 is its top, GL's first row is t = 0 (bottom).
  uploadMipmapped(img.rgba.data(), img.width, img.height, true);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  e.version = t->version;
  return e.tex;
}

GLuint Textures::byPath(const std::string& path) {
  if (path.empty()) return 0;
  return get(eng::Resources::texture(path));
}

void Textures::sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      if (it->second.tex) glDeleteTextures(1, &it->second.tex);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void Textures::clear() {
  for (auto& [p, e] : entries_) {
    // Only textures still alive can hold a pointer into the map, so it is reset before the entries
    // go.
    if (auto t = e.owner.lock()) t->gpu = nullptr;
    if (e.tex) glDeleteTextures(1, &e.tex);
  }
  entries_.clear();
}

}  // namespace render
