/*
 * Clears the window to a faded background and draws one decoded PNG over it with a small shader
 * program of its own, calling GL directly. A draw makes the program and then the texture when they
 * are first needed; both stay in one static record for the next frame. The address of the file
 * bytes is the cache key, so the same block is decoded once and another block replaces the image.
 * Releasing drops the texture and the pixels but keeps the program.
 */
#include "Graphics/Graphics_Splash.h"

#include <algorithm>

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/Image_Decode.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "host/GLHost.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
// Kept between draws. A zero program or texture means not made yet.
struct SplashState
{
    GLuint program = 0;
    GLint positionAttribute = -1;
    GLint texCoordAttribute = -1;
    GLint colourAttribute = -1;
    GLint samplerUniform = -1;
    // Keeps a failed link from being tried again on each frame; once set it stays set.
    bool linkFailed = false;
    const uint8_t* decodedFrom = nullptr; // the bytes the texture was made from
    // Owned here and given back through FreePNGFile when the image is released; four bytes per
    // pixel.
    uint8_t* pixels = nullptr;
    // Size of the decoded image, which can exceed the texture's when a side was cut. The aspect
    // ratio is taken from it.
    int32_t width = 0;
    int32_t height = 0;
    GLuint texture = 0;
};
SplashState g_splash;

// Positions arrive in clip space already, so no matrix is needed.
const char* const kSplashVertexSource = "attribute vec4 a_Position;\n"
                                        "attribute vec2 a_TexCoord;\n"
                                        "attribute vec4 a_Colour;\n"
                                        "varying vec2 v_TexCoord;\n"
                                        "varying vec4 v_Colour;\n"
                                        "void main() {\n"
                                        "    v_TexCoord = a_TexCoord;\n"
                                        "    v_Colour = a_Colour;\n"
                                        "    gl_Position = a_Position;\n"
                                        "}\n";
// Splash_Draw puts alpha in all four colour channels, so at alpha 0.5 an opaque white texel comes
// out as 0.5 everywhere.
const char* const kSplashFragmentSource = "precision mediump float;\n"
                                          "uniform sampler2D u_Texture;\n"
                                          "varying vec2 v_TexCoord;\n"
                                          "varying vec4 v_Colour;\n"
                                          "void main() {\n"
                                          "    gl_FragColor = texture2D(u_Texture, v_TexCoord) * v_Colour;\n"
                                          "}\n";

// Compile errors are not looked at here: a shader that did not compile makes the link fail, which
// SplashMakeProgram checks.
GLuint SplashCompile(GLenum kind, const char* source)
{
    const GLuint shader = g_GL.CreateShader(kind);
    g_GL.ShaderSource(shader, 1, &source, nullptr);
    g_GL.CompileShader(shader);
    return shader;
}

bool SplashMakeProgram()
{
    if (g_splash.program != 0) return true;
    if (g_splash.linkFailed) return false;
    const GLuint vertex = SplashCompile(GL_VERTEX_SHADER, kSplashVertexSource);
    const GLuint fragment = SplashCompile(GL_FRAGMENT_SHADER, kSplashFragmentSource);
    const GLuint program = g_GL.CreateProgram();
    g_GL.AttachShader(program, vertex);
    g_GL.AttachShader(program, fragment);
    g_GL.LinkProgram(program);
    // A deleted shader lives on while it is attached, so the program keeps both until it goes
    // itself.
    g_GL.DeleteShader(vertex);
    g_GL.DeleteShader(fragment);
    GLint linked = 0;
    g_GL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        char log[1024] = {};
        g_GL.GetProgramInfoLog(program, sizeof(log), nullptr, log);
        g_ConsoleOutput.Output("Error linking program:\n%s\n", log);
        g_GL.DeleteProgram(program);
        g_splash.linkFailed = true;
        return false;
    }
    // Stored after the link check, so a non-zero program is one that linked.
    g_splash.program = program;
    g_splash.positionAttribute = g_GL.GetAttribLocation(program, "a_Position");
    g_splash.texCoordAttribute = g_GL.GetAttribLocation(program, "a_TexCoord");
    g_splash.colourAttribute = g_GL.GetAttribLocation(program, "a_Colour");
    g_splash.samplerUniform = g_GL.GetUniformLocation(program, "u_Texture");
    return true;
}

// Each handle is tested and then reset, so a second call finds nothing to free.
void SplashReleaseImage()
{
    if (g_splash.texture != 0) g_GL.DeleteTextures(1, &g_splash.texture);
    g_splash.texture = 0;
    if (g_splash.pixels != nullptr) FreePNGFile(g_splash.pixels);
    g_splash.pixels = nullptr;
    g_splash.decodedFrom = nullptr;
    g_splash.width = g_splash.height = 0;
}

// Decodes and uploads the image of `bytes` unless that is the one held.
bool SplashMakeTexture(const uint8_t* bytes, int32_t length)
{
    // A null pointer never matches here: decodedFrom is null only while the texture is 0.
    if (g_splash.decodedFrom == bytes && g_splash.texture != 0) return true;
    SplashReleaseImage();
    if (bytes == nullptr || length <= 0) return false;
    int32_t width = 0, height = 0;
    uint8_t* pixels = LoadPNGFile(bytes, static_cast<uint32_t>(length), &width, &height, false);
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    g_splash.pixels = pixels;
    g_splash.decodedFrom = bytes;
    g_splash.width = width;
    g_splash.height = height;
    // Starts at 0, so a query that writes nothing leaves the image uncut.
    GLint largest = 0;
    g_GL.GetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // A side above the largest texture is cut to it: the rows are kept from the top left.
    const int32_t uploadWidth = largest > 0 ? std::min(width, static_cast<int32_t>(largest)) : width;
    const int32_t uploadHeight = largest > 0 ? std::min(height, static_cast<int32_t>(largest)) : height;
    g_GL.GenTextures(1, &g_splash.texture);
    g_GL.BindTexture(GL_TEXTURE_2D, g_splash.texture);
    g_GL.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage first, rows after, so that a cut image needs no unpack row length. With a limit of
    // 4096 and a width of 5000, each row sends 4096 texels while the next one starts 20000 bytes
    // further on.
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, uploadWidth, uploadHeight, 0,
                    GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int32_t row = 0; row < uploadHeight; ++row)
        g_GL.TexSubImage2D(GL_TEXTURE_2D, 0, 0, row, uploadWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                           pixels + static_cast<size_t>(row) * static_cast<size_t>(width) * 4);
    // GL's default minifying filter expects mipmaps; none are made, so without this the texture
    // would be incomplete.
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}
} // namespace

void Splash_Draw(const uint8_t* bytes, int32_t length, int32_t fillMode, float red, float green, float blue,
                 float alpha)
{
    if (!host::GLHost_IsStarted()) return;
    const int32_t screenWidth = g_WindowWidth[1];
    const int32_t screenHeight = g_WindowHeight[1];
    // The scissor box and the write masks limit glClear as well as draws, so they are set before
    // it.
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Disable(GL_DEPTH_TEST);
    g_GL.Disable(GL_BLEND);
    g_GL.Disable(GL_CULL_FACE);
    g_GL.Disable(GL_STENCIL_TEST);
    g_GL.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    g_GL.DepthMask(GL_TRUE);
    g_GL.Viewport(0, 0, screenWidth, screenHeight);
    g_GL.Scissor(0, 0, screenWidth, screenHeight);
    // The background fades to black while its alpha stays 1: red 0.8 at alpha 0.5 clears to 0.4.
    g_GL.ClearColor(red * alpha, green * alpha, blue * alpha, 1.0f);
    g_GL.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Tested after the clear, so the background shows even when the image cannot. The aspect ratio
    // below divides by the window height.
    if (!SplashMakeProgram() || !SplashMakeTexture(bytes, length) || screenWidth <= 0 || screenHeight <= 0)
        return;

    // The quad's half extents in clip space.
    float halfWidth = 1.0f, halfHeight = 1.0f;
    if (fillMode != 2)
    {
        const float imageAspect = static_cast<float>(g_splash.width) / static_cast<float>(g_splash.height);
        const float screenAspect = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
        // Fit keeps the whole image inside (the other axis shrinks); cover fills the screen (the
        // other axis overflows).
        const bool wider = imageAspect > screenAspect;
        // A 16:9 image on a 4:3 window is wider: fit gives halfHeight 0.75, cover gives halfWidth
        // 1.33. The chosen axis can also grow: a square image covering a 2:1 window gets
        // halfHeight 2.
        const bool shrinkHeight = (fillMode == 1) == wider;
        if (shrinkHeight)
            halfHeight = screenAspect / imageAspect;
        else
            halfWidth = imageAspect / screenAspect;
    }
    // x, y, u, v per corner (a strip: top left, bottom left, top right, bottom right); image row 0
    // is at the top.
    const float quad[16] = {-halfWidth, halfHeight,  0, 0, -halfWidth, -halfHeight, 0, 1,
                            halfWidth,  halfHeight,  1, 0, halfWidth,  -halfHeight, 1, 1};
    // Blending is off, so the quad replaces the background, and the scaled channels make the image
    // fade towards black along with it.
    const float colour[16] = {alpha, alpha, alpha, alpha, alpha, alpha, alpha, alpha,
                              alpha, alpha, alpha, alpha, alpha, alpha, alpha, alpha};
    // With no buffer bound the pointers below are client memory; otherwise GL would take them as
    // offsets into the buffer.
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    g_GL.UseProgram(g_splash.program);
    g_GL.ActiveTexture(GL_TEXTURE0);
    g_GL.BindTexture(GL_TEXTURE_2D, g_splash.texture);
    g_GL.Uniform1i(g_splash.samplerUniform, 0);
    const GLint attributes[3] = {g_splash.positionAttribute, g_splash.texCoordAttribute, g_splash.colourAttribute};
    g_GL.VertexAttribPointer(static_cast<GLuint>(attributes[0]), 2, GL_FLOAT, GL_FALSE, 16, quad);
    g_GL.VertexAttribPointer(static_cast<GLuint>(attributes[1]), 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    g_GL.VertexAttribPointer(static_cast<GLuint>(attributes[2]), 4, GL_FLOAT, GL_FALSE, 16, colour);
    for (GLint attribute : attributes)
        g_GL.EnableVertexAttribArray(static_cast<GLuint>(attribute));
    g_GL.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The arrays are locals, so a later draw must not find these attributes still enabled and read
    // them.
    for (GLint attribute : attributes)
        g_GL.DisableVertexAttribArray(static_cast<GLuint>(attribute));
    g_GL.UseProgram(0);
}

void FreeSplash(uint8_t* bytes)
{
    g_ConsoleOutput.Output("FreeSplash\n");
    if (!host::GLHost_IsStarted()) g_splash.texture = 0; // it went with its context
    SplashReleaseImage();
    g_ConsoleOutput.Output("FreePNGFile()\n");
    // The release has already forgotten this address, so a later image placed at the same one is
    // not mistaken for the old.
    if (bytes != nullptr) MemoryManager::Free(bytes);
    g_ConsoleOutput.Output("FreeSplash - finished\n");
}
