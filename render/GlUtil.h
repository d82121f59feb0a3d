// Small OpenGL helpers shared by the renderer parts: shader programs and a logged check.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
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

// Uploads an RGBA8 picture into the bound GL_TEXTURE_2D with its whole mipmap chain,
// each level the 2 x 2 mean of the one above, made here rather than by glGenerateMipmap:
// a software driver draws that with shaders of its own, and compiling them costs about
// 100 ms at start-up. flipRows stores the picture's last row first (row 0 at t = 1).
void uploadMipmapped(const uint8_t* rgba, int width, int height, bool flipRows);

// Logs GL errors raised since the last call, tagged with where.
void checkGl(const char* where);

}  // namespace render
