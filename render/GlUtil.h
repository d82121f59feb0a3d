// Small OpenGL helpers shared by the renderer parts: shader programs and a logged check.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "engine/math.h"

namespace render {

// Compiles and links a vertex + fragment program; 0 (and a log line) on failure.
GLuint buildProgram(const char* name, const char* vs, const char* fs);

// Uniform helpers that look the location up by name (programs are few and small).
void setUniform(GLuint prog, const char* name, const eng::Mat4& m);
void setUniform(GLuint prog, const char* name, const eng::Vec4& v);
void setUniform(GLuint prog, const char* name, const eng::Vec3& v);
void setUniform(GLuint prog, const char* name, const eng::Vec2& v);
void setUniform(GLuint prog, const char* name, float v);
void setUniform(GLuint prog, const char* name, int v);

// Logs GL errors raised since the last call, tagged with where.
void checkGl(const char* where);

}  // namespace render
