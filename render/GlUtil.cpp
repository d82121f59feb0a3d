/*
 * Wraps raw OpenGL calls that build shader programs, set uniforms by name, upload a texture with
 * its mipmaps and log GL errors. They work on the state of the current context: setUniform expects
 * its program to be in use, and uploadMipmapped fills whatever texture is bound to GL_TEXTURE_2D.
 * A failed build is logged and gives 0, after freeing the shaders or program made on the way.
 */
#include "render/GlUtil.h"

#include <glm/gtc/type_ptr.hpp>
#include <algorithm>
#include <vector>

#include "engine/log.h"

namespace render {

static GLuint compile(const char* name, GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra byte keeps the buffer non-empty and zero-terminated even if the reported log
    // length is 0.
    std::vector<char> log(size_t(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    eng::Log::error(std::string("render: shader ") + name + " failed: " + log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint buildProgram(const char* name, const char* vs, const char* fs) {
  GLuint v = compile(name, GL_VERTEX_SHADER, vs);
  GLuint f = compile(name, GL_FRAGMENT_SHADER, fs);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them when the program goes, also
  // after a failed link.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
    std::vector<char> log(size_t(len) + 1);
    glGetProgramInfoLog(p, len, nullptr, log.data());
    eng::Log::error(std::string("render: program ") + name + " failed to link: " + log.data());
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// The location is looked up in p, but the value goes to the program in use. An unknown name gives
// -1, which GL silently ignores.
void setUniform(GLuint p, const char* n, const eng::Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, glm::value_ptr(m));
}
void setUniform(GLuint p, const char* n, const eng::Vec4& v) { glUniform4f(glGetUniformLocation(p, n), v.x, v.y, v.z, v.w); }
void setUniform(GLuint p, const char* n, const eng::Vec3& v) { glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z); }
void setUniform(GLuint p, const char* n, const eng::Vec2& v) { glUniform2f(glGetUniformLocation(p, n), v.x, v.y); }
void setUniform(GLuint p, const char* n, float v) { glUniform1f(glGetUniformLocation(p, n), v); }
void setUniform(GLuint p, const char* n, int v) { glUniform1i(glGetUniformLocation(p, n), v); }

void uploadMipmapped(const uint8_t* rgba, int width, int height, bool flipRows) {
  if (width <= 0 || height <= 0 || !rgba) return;
  const size_t row = size_t(width) * 4;
  std::vector<uint8_t> level(row * size_t(height));
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba + size_t(flipRows ? height - 1 - y : y) * row, row, level.data() + size_t(y) * row);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  std::vector<uint8_t> next;
  for (int lv = 0, w = width, h = height;; ++lv) {
    glTexImage2D(GL_TEXTURE_2D, lv, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    // Sizes halve down to 1x1, and a side that reaches 1 stays there: 8x2, 4x1, 2x1, 1x1.
    if (w == 1 && h == 1) break;
    // An odd last row or column is folded into its neighbour's mean, as a box filter would.
    const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
    next.assign(size_t(nw) * size_t(nh) * 4, 0);
    for (int y = 0; y < nh; ++y) {
      // Once the height is 1, both indices clamp to 0 and the single row counts twice in the mean.
      const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
      for (int x = 0; x < nw; ++x) {
        const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
        const uint8_t* a = &level[(size_t(y0) * size_t(w) + size_t(x0)) * 4];
        const uint8_t* b = &level[(size_t(y0) * size_t(w) + size_t(x1)) * 4];
        const uint8_t* c = &level[(size_t(y1) * size_t(w) + size_t(x0)) * 4];
        const uint8_t* d = &level[(size_t(y1) * size_t(w) + size_t(x1)) * 4];
        uint8_t* o = &next[(size_t(y) * size_t(nw) + size_t(x)) * 4];
        // Adding 2 rounds to the nearest value: a sum of 42 gives 44 / 4 = 11, not 10.
        for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
      }
    }
    level.swap(next);
    w = nw;
    h = nh;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
}

void checkGl(const char* where) {
  static int reported = 0;
  // GL may hold several error flags, so they are read until none is left. The cap of 20 counts
  // over the whole run; past it, errors are still cleared but not logged.
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (reported < 20) {  // a broken driver must not flood the log every frame
      ++reported;
      eng::Log::warning(std::string("render: GL error ") + std::to_string(e) + " at " + where);
    }
  }
}

}  // namespace render
