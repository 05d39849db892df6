// The GL host: an OpenGL ES 2 context over Mesa EGL with a display-sized pbuffer, current on the
// calling (main) thread. With no display at all it runs on the surfaceless platform, else on the
// device platform's software device; never on X11 or Wayland. Framebuffer 0 is the pbuffer's back
// buffer. Starting also fills the GL call table (host/GLTable.h).
//
// A failed step is reported by name with the EGL error ("eglCreateContext failed: EGL_BAD_MATCH
// (0x3009)"). The environment variable QF_GL_FAIL_STEP=<step> makes that step fail on purpose, so
// the callers' failure paths can be run. QF_GL_MAX_SIZE=<n> makes the device answer at most n for
// its largest texture, renderbuffer and viewport (GL_MAX_TEXTURE_SIZE, GL_MAX_RENDERBUFFER_SIZE,
// GL_MAX_VIEWPORT_DIMS), a small device for trying the callers' size limits.
#pragma once

#include <cstdint>
#include <string>

#include "host/Frame.h"

namespace host
{
// Starts EGL with a pbuffer of `width` × `height` and makes the context current. A second start
// while started only resizes. False with the failed step and error in `error`.
bool GLHost_Start(int32_t width, int32_t height, std::string* error);
// Recreates the pbuffer at the new size (the context and its objects stay) and makes it current.
bool GLHost_Resize(int32_t width, int32_t height, std::string* error);
// Releases the context, the pbuffer and the display, and empties the call table.
void GLHost_Stop();
bool GLHost_IsStarted();
int32_t GLHost_Width();
int32_t GLHost_Height();
// Reads `width` × `height` pixels at GL position (x, y) of the bound framebuffer as RGBA8 rows top-down (GL
// rows run bottom-up, so they are flipped). False when the host is not started.
bool GLHost_ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, FrameImage* out);
// The whole back buffer (framebuffer 0), rows top-down.
bool GLHost_ReadBackBuffer(FrameImage* out);
// "surfaceless" or "device" once started.
const char* GLHost_Platform();
// The name of an EGL error code ("EGL_BAD_MATCH"), "EGL error" for an unknown one.
const char* GLHost_ErrorName(int32_t code);
} // namespace host
