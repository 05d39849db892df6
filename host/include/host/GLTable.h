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
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                                \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                  \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                             \
    X(void, CompileShader, (GLuint shader), (shader))                                                        \
    X(void, CompressedTexImage2D,                                                                            \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,        \
       GLsizei imageSize, const void* data),                                                                 \
      (target, level, internalformat, width, height, border, imageSize, data))                               \
    X(GLuint, CreateProgram, (), ())                                                                         \
    X(GLuint, CreateShader, (GLenum type), (type))                                                           \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                  \
    X(void, DeleteProgram, (GLuint program), (program))                                                      \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))               \
    X(void, DeleteShader, (GLuint shader), (shader))                                                         \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                               \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                     \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                   \
      (mode, count, type, indices))                                                                          \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                                \
    X(void, FramebufferRenderbuffer,                                                                         \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),                    \
      (target, attachment, renderbuffertarget, renderbuffer))                                                \
    X(void, FramebufferTexture2D,                                                                            \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                     \
      (target, attachment, textarget, texture, level))                                                       \
    X(void, GenFramebuffers, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                          \
    X(void, GenRenderbuffers, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))                       \
    X(void, GetActiveUniform,                                                                                \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei * length, GLint * size, GLenum * type,         \
       GLchar * name),                                                                                       \
      (program, index, bufSize, length, size, type, name))                                                   \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))                       \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei * length, GLchar * infoLog),        \
      (program, bufSize, length, infoLog))                                                                   \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint * params), (program, pname, params))          \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei * length, GLchar * infoLog),          \
      (shader, bufSize, length, infoLog))                                                                    \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint * params), (shader, pname, params))             \
    X(void, GetUniformfv, (GLuint program, GLint location, GLfloat * params), (program, location, params))   \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))                      \
    X(void, LinkProgram, (GLuint program), (program))                                                        \
    X(void, RenderbufferStorage, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),      \
      (target, internalformat, width, height))                                                               \
    X(void, ShaderSource,                                                                                    \
      (GLuint shader, GLsizei count, const GLchar* const* string, const GLint* length),                      \
      (shader, count, string, length))                                                                       \
    X(void, TexImage2D,                                                                                      \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border,         \
       GLenum format, GLenum type, const void* pixels),                                                      \
      (target, level, internalformat, width, height, border, format, type, pixels))                          \
    X(void, TexSubImage2D,                                                                                   \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,              \
       GLenum format, GLenum type, const void* pixels),                                                      \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                \
    X(void, Uniform1fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                           \
    X(void, Uniform1iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform2fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform2iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform3fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform3iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, Uniform4fv, (GLint location, GLsizei count, const GLfloat* value), (location, count, value))     \
    X(void, Uniform4iv, (GLint location, GLsizei count, const GLint* value), (location, count, value))       \
    X(void, UniformMatrix2fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UniformMatrix3fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UniformMatrix4fv, (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),    \
      (location, count, transpose, value))                                                                   \
    X(void, UseProgram, (GLuint program), (program))                                                         \
    X(void, VertexAttrib4fv, (GLuint index, const GLfloat* v), (index, v))                                   \
    X(void, VertexAttribPointer,                                                                             \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride, const void* pointer),    \
      (index, size, type, normalized, stride, pointer))                                                      \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))              \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                    \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),                    \
      (target, size, data, usage))                                                                           \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                 \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))

// The entry points of extensions: a device without one leaves its member null, and the caller
// checks the member (and the extension string) before the call.
#define HOST_GL_OPTIONAL_ENTRY_POINTS(X)                                                                     \
    X(void, DiscardFramebufferEXT, (GLenum target, GLsizei numAttachments, const GLenum* attachments),      \
      (target, numAttachments, attachments))

namespace host
{
// One function pointer per entry point, generated from the two lists above so that the members
// cannot drift from them. Members carry the list's short names, so a call reads g_GL.Viewport(0,
// 0, 640, 480). Every member has a null initialiser, so a freshly made table is empty, and calling
// through a null member is undefined behaviour: the table has to be loaded before the first call.
// The struct holds nothing but plain pointers, so copying it copies the whole set of entry points
// and owns nothing; GLRecorder has a member of this type for the real table while its forwarders
// are installed.
struct GLTable
{
// Turns one list line into one member declaration. The Viewport line becomes void (GL_APIENTRY*
// Viewport)(GLint x, GLint y, GLsizei width, GLsizei height) = nullptr; and the parentheses round
// the parameter list come from the list itself, which also keeps its commas inside a single macro
// argument. args is not used here, but has to be accepted because each line passes four arguments.
// GL_APIENTRY keeps the pointer's calling convention the same as that of the GL function it will
// hold. The semicolon belongs to this macro, since the list lines have none.
#define HOST_GL_TABLE_MEMBER(ret, name, params, args) ret(GL_APIENTRY* name) params = nullptr;
    // Both lists go through the same macro, so a required and an optional member look alike in the
    // type: only the list an entry stands in tells whether null is possible after a successful
    // load. Members are declared in list order, the required ones first. A name may appear only
    // once across the two lists, as a second one would declare the same member twice. The helper
    // macro has to be defined before this point but not before the lists, because its name is
    // expanded only where a list is used; it is undefined afterwards so that it does not reach the
    // files that include this header.
    HOST_GL_ENTRY_POINTS(HOST_GL_TABLE_MEMBER)
    HOST_GL_OPTIONAL_ENTRY_POINTS(HOST_GL_TABLE_MEMBER)
#undef HOST_GL_TABLE_MEMBER
};

// The table the engine calls through.
extern GLTable g_GL;

// Looks up an entry point by its full name ("glViewport"); null when missing.
using GLProcLookup = void* (*)(const char* name);

// Fills every member of `g_GL` through `lookup`. False when an entry point is missing (an optional
// one stays null instead); its full name is then stored in `missing` and the table is left empty.
bool GLTable_Load(GLProcLookup lookup, const char** missing);
// Empties the table (every member null).
void GLTable_Clear();
} // namespace host
