#include "render/GlUtil.h"

#include <glm/gtc/type_ptr.hpp>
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

void setUniform(GLuint p, const char* n, const eng::Mat4& m) {
  glUniformMatrix4fv(glGetUniformLocation(p, n), 1, GL_FALSE, glm::value_ptr(m));
}
void setUniform(GLuint p, const char* n, const eng::Vec4& v) { glUniform4f(glGetUniformLocation(p, n), v.x, v.y, v.z, v.w); }
void setUniform(GLuint p, const char* n, const eng::Vec3& v) { glUniform3f(glGetUniformLocation(p, n), v.x, v.y, v.z); }
void setUniform(GLuint p, const char* n, const eng::Vec2& v) { glUniform2f(glGetUniformLocation(p, n), v.x, v.y); }
void setUniform(GLuint p, const char* n, float v) { glUniform1f(glGetUniformLocation(p, n), v); }
void setUniform(GLuint p, const char* n, int v) { glUniform1i(glGetUniformLocation(p, n), v); }

void checkGl(const char* where) {
  static int reported = 0;
  for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
    if (reported < 20) {  // a broken driver must not flood the log every frame
      ++reported;
      eng::Log::warning(std::string("render: GL error ") + std::to_string(e) + " at " + where);
    }
  }
}

}  // namespace render
