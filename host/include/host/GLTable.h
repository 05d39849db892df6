// The GL call table: every OpenGL ES entry point the engine uses is one member of `g_GL`, filled
// from the GL host's proc-address lookup. Nothing links against the GL library itself, so a direct
// gl call does not link; the test recorder swaps the members for logging forwarders.
#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// X(return type, name without the "gl" prefix, parameter list, argument list). One line per entry
// point; add a line here to make a new call available.
#define HOST_GL_ENTRY_POINTS(X)                                                                              \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                      \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))                     \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                 \
    X(void, BlendEquationSeparate, (GLenum modeRGB, GLenum modeAlpha), (modeRGB, modeAlpha))                 \
    X(void, BlendFuncSeparate, (GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha),             \
      (srcRGB, dstRGB, srcAlpha, dstAlpha))                                                                  \
    X(void, Clear, (GLbitfield mask), (mask))                                                                \
    X(void, ClearColor, (GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha),                           \
      (red, green, blue, alpha))                                                                             \
    X(void, ClearDepthf, (GLfloat depth), (depth))                                                           \
    X(void, ClearStencil, (GLint s), (s))                                                                    \
    X(void, ColorMask, (GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha),                    \
      (red, green, blue, alpha))                                                                             \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                              \
    X(void, DepthFunc, (GLenum func), (func))                                                                \
    X(void, DepthMask, (GLboolean flag), (flag))                                                             \
    X(void, DepthRangef, (GLfloat n, GLfloat f), (n, f))                                                     \
    X(void, Disable, (GLenum cap), (cap))                                                                    \
    X(void, Enable, (GLenum cap), (cap))                                                                     \
    X(void, Finish, (), ())                                                                                  \
    X(void, FrontFace, (GLenum mode), (mode))                                                                \
    X(void, GenTextures, (GLsizei n, GLuint * textures), (n, textures))                                      \
    X(GLenum, GetError, (), ())                                                                              \
    X(void, GetFloatv, (GLenum pname, GLfloat * data), (pname, data))                                        \
    X(void, GetIntegerv, (GLenum pname, GLint * data), (pname, data))                                        \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                      \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                             \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                        \
    X(void, ReadPixels,                                                                                      \
      (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),           \
      (x, y, width, height, format, type, pixels))                                                           \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))               \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                           \
    X(void, StencilMask, (GLuint mask), (mask))                                                              \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass))                      \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))             \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))               \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

namespace host
{
struct GLTable
{
#define HOST_GL_TABLE_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    HOST_GL_ENTRY_POINTS(HOST_GL_TABLE_MEMBER)
#undef HOST_GL_TABLE_MEMBER
};

// The table the engine calls through.
extern GLTable g_GL;

// Looks up an entry point by its full name ("glViewport"); null when missing.
using GLProcLookup = void* (*)(const char* name);

// Fills every member of `g_GL` through `lookup`. False when an entry point is missing; its full
// name is then stored in `missing` and the table is left empty.
bool GLTable_Load(GLProcLookup lookup, const char** missing);
// Empties the table (every member null).
void GLTable_Clear();
} // namespace host
