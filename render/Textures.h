// GPU copies of eng::Texture pictures: uploaded on first use and again when the
// texture's version changes; dropped when the texture itself is gone. Pictures are
// flipped on upload so that uv (0, 0) is the bottom-left corner of the picture.
#pragma once

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "engine/graphics.h"

namespace render {

class Textures {
 public:
  // GL texture for a texture object (0 when it has no pixels).
  GLuint get(const std::shared_ptr<eng::Texture>& t);
  // Resolves a resource path through eng::Resources (read only), then get().
  GLuint byPath(const std::string& path);
  // Deletes GPU copies whose texture died; call now and then.
  void sweep();
  void clear();
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<eng::Texture> owner;
    GLuint tex = 0;
    uint64_t version = 0;
  };
  std::unordered_map<const eng::Texture*, Entry> entries_;
};

}  // namespace render
