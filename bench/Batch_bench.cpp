// Batch throughput: frames of 10,000 and 100,000 small quads through the vertex batch, untextured,
// all with one texture, and with the texture alternating every quad; beside them a plain GLES2
// loop in the same process drawing the same quads into the same pbuffer (one client array,
// glDrawArrays, a shader doing the same work), both timed to glFinish. Prints microseconds per
// quad, draw calls per frame, vertices per second and the ratio batch / raw.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

// Both arms generate the same vertices through the same two helpers and differ in how these reach
// GL. The batch arm asks the engine for room quad by quad and flushes at the end of the frame,
// while the raw arm fills its own array and issues the draws itself. Since they share one context,
// the raw arm hands the program and texture binding back after each frame. The surface must exist
// before the device and the raw program are set up, and the timing of a mode comes before its draw
// calls are counted.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;

enum class Mode
{
    Untextured,
    SameTexture,
    Alternating
};

const char* ModeName(Mode mode)
{
    switch (mode)
    {
        case Mode::Untextured:
            return "untextured";
        case Mode::SameTexture:
            return "same texture";
        default:
            return "alternating texture";
    }
}

CGLTexture* g_textures[2] = {};
GLuint g_rawTextures[2] = {};
GLuint g_rawProgram = 0;
GLint g_rawMatrix = -1;
// Kept between frames, so its storage is reused once it has grown to the largest frame.
std::vector<GRVertex24> g_rawVertices;

// The moduli keep each 2-pixel quad inside the surface: x stays within 0 to 315 and y within 0 to
// 175. Quad 50 lands at 350 % 316 = 34 and 150.
void QuadCorners(int32_t i, float* x, float* y)
{
    *x = static_cast<float>((i * 7) % (kWidth - 4));
    *y = static_cast<float>((i * 3) % (kHeight - 4));
}

// Writes six vertices as two triangles that share the diagonal from top left to bottom right. Each
// vertex takes 24 bytes: position at 0, colour at 12 and texture coordinates at 16, the offsets
// RawFrame passes to GL.
void WriteQuad(GRVertex24* v, float x, float y)
{
    const uint32_t c = 0xFFFFFFFFu;
    v[0] = {x, y, 0, c, 0, 0};
    v[1] = {x + 2, y, 0, c, 1, 0};
    v[2] = {x + 2, y + 2, 0, c, 1, 1};
    v[3] = v[2];
    v[4] = {x, y + 2, 0, c, 0, 1};
    v[5] = v[0];
}

void BatchFrame(Mode mode, int32_t quads)
{
    for (int32_t i = 0; i < quads; ++i)
    {
        CGLTexture* texture = mode == Mode::Untextured ? nullptr : mode == Mode::SameTexture ? g_textures[0] : g_textures[i & 1];
        float x, y;
        QuadCorners(i, &x, &y);
        // The six vertices are written straight into the memory the batch returns, so the size and
        // count requested must match what WriteQuad fills.
        WriteQuad(static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, texture, 24, 6)), x, y);
    }
    // Without the flush, quads still queued would fall outside the frame being timed or counted.
    GR_Batch_Flush();
}

// The attribute pointers refer to client memory, so g_rawVertices must not be resized between
// setting them and the last draw.
void RawFrame(Mode mode, int32_t quads)
{
    g_rawVertices.resize(static_cast<size_t>(quads) * 6);
    for (int32_t i = 0; i < quads; ++i)
    {
        float x, y;
        QuadCorners(i, &x, &y);
        WriteQuad(&g_rawVertices[static_cast<size_t>(i) * 6], x, y);
    }
    g_GL.UseProgram(g_rawProgram);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(g_rawVertices.data());
    g_GL.EnableVertexAttribArray(0);
    g_GL.EnableVertexAttribArray(1);
    g_GL.EnableVertexAttribArray(2);
    g_GL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, base);
    // Normalising turns the colour bytes 0 to 255 into 0.0 to 1.0, as the shader expects.
    g_GL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
    g_GL.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
    g_GL.ActiveTexture(GL_TEXTURE0);
    // A texture change forces a separate draw, so this mode issues one call per quad. Quad 3 draws
    // the six vertices from 18 on.
    if (mode == Mode::Alternating)
        for (int32_t i = 0; i < quads; ++i)
        {
            g_GL.BindTexture(GL_TEXTURE_2D, g_rawTextures[i & 1]);
            g_GL.DrawArrays(GL_TRIANGLES, i * 6, 6);
        }
    else
    {
        // The untextured mode binds a texture as well, because the shader always samples one; its
        // white texels leave the vertex colour unchanged.
        g_GL.BindTexture(GL_TEXTURE_2D, g_rawTextures[0]);
        g_GL.DrawArrays(GL_TRIANGLES, 0, quads * 6);
    }
    g_GL.DisableVertexAttribArray(0);
    g_GL.DisableVertexAttribArray(1);
    g_GL.DisableVertexAttribArray(2);
    // The engine keeps its own record of the program and texture in use: give them back.
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    CGLTexture* engineTexture = Texture_GetStageTexture(0);
    g_GL.BindTexture(GL_TEXTURE_2D, engineTexture != nullptr ? engineTexture->glName : 0);
}

// Does not look at the compile status itself. A shader that fails to compile makes the link fail,
// which RawSetUp checks.
GLuint RawShader(GLenum stage, const char* text)
{
    const GLuint shader = g_GL.CreateShader(stage);
    g_GL.ShaderSource(shader, 1, &text, nullptr);
    g_GL.CompileShader(shader);
    return shader;
}

bool RawSetUp()
{
    const char* vertex = "uniform mat4 u_Matrix;\nattribute vec3 a_Position;\nattribute vec4 a_Colour;\n"
                         "attribute vec2 a_Texcoord;\nvarying vec4 v_Colour;\nvarying vec2 v_Texcoord;\n"
                         "void main() { gl_Position = u_Matrix * vec4(a_Position, 1.0); v_Colour = a_Colour; "
                         "v_Texcoord = a_Texcoord; }\n";
    const char* fragment = "precision mediump float;\nuniform sampler2D u_Texture;\nvarying vec4 v_Colour;\n"
                           "varying vec2 v_Texcoord;\nvoid main() { gl_FragColor = v_Colour * texture2D(u_Texture, "
                           "v_Texcoord); }\n";
    g_rawProgram = g_GL.CreateProgram();
    g_GL.AttachShader(g_rawProgram, RawShader(GL_VERTEX_SHADER, vertex));
    g_GL.AttachShader(g_rawProgram, RawShader(GL_FRAGMENT_SHADER, fragment));
    g_GL.LinkProgram(g_rawProgram);
    GLint linked = 0;
    g_GL.GetProgramiv(g_rawProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return false;
    // Attribute locations as the linker chose them would do as well; fixed ones keep the loop short.
    const GLint position = g_GL.GetAttribLocation(g_rawProgram, "a_Position");
    const GLint colour = g_GL.GetAttribLocation(g_rawProgram, "a_Colour");
    const GLint texcoord = g_GL.GetAttribLocation(g_rawProgram, "a_Texcoord");
    // RawFrame uses locations 0, 1 and 2 as literals, so any other assignment would feed the wrong
    // data to the shader. The set-up fails instead.
    if (position != 0 || colour != 1 || texcoord != 2)
    {
        std::fprintf(stderr, "bench_Batch: unexpected attribute locations %d %d %d\n", position, colour, texcoord);
        return false;
    }
    g_rawMatrix = g_GL.GetUniformLocation(g_rawProgram, "u_Matrix");
    g_GL.UseProgram(g_rawProgram);
    // Room pixels to clip space, y down.
    const float matrix[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // The matrix is in column order, with the translation in the last four numbers. Pixel (0, 0)
    // maps to (-1, 1), (160, 90) to (0, 0) and (320, 180) to (1, -1). The program must be in use
    // for this call, and it keeps the value, so frames need not set it again.
    g_GL.UniformMatrix4fv(g_rawMatrix, 1, GL_FALSE, matrix);
    g_GL.UseProgram(0);
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    g_GL.GenTextures(2, g_rawTextures);
    for (GLuint texture : g_rawTextures)
    {
        g_GL.BindTexture(GL_TEXTURE_2D, texture);
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // The default minifying filter expects mipmaps, and a texture with only level 0 would then
        // count as incomplete and sample as black.
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    g_GL.BindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// One untimed frame, finished before the clock starts, absorbs buffer growth and first-use work.
// The second Finish lies inside the timing, so drawing that GL has merely queued is counted too.
// frames must be above zero, as it divides the total.
template <typename Frame> double SecondsPerFrame(Frame frame, int32_t frames)
{
    frame();
    g_GL.Finish();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    g_GL.Finish();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count() / frames;
}

// The recorder exists only for this one frame, so the count covers exactly that frame, and the
// timed runs take place without it.
template <typename Frame> size_t DrawCallsPerFrame(Frame frame)
{
    host::GLRecorder recorder;
    frame();
    return recorder.Count("DrawArrays");
}
} // namespace

int main()
{
    MemoryManager_Init();
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_Batch: %s\n", error.c_str());
        return 1;
    }
    // The raw set-up runs only if the device came up, and either failure ends the program before
    // anything is measured.
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0) || !RawSetUp()) return 1;
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    for (CGLTexture*& texture : g_textures)
        texture = CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(white), sizeof white, 2, 2, nullptr, 6, 0);

    double sameTextureRatio = 0;
    for (int32_t quads : {10000, 100000})
        for (Mode mode : {Mode::Untextured, Mode::SameTexture, Mode::Alternating})
        {
            // The large alternating frame costs the raw arm 100,000 draw calls, so it gets the
            // fewest repetitions.
            const int32_t frames = quads >= 100000 ? (mode == Mode::Alternating ? 2 : 6) : 12;
            auto batch = [&] { BatchFrame(mode, quads); };
            auto raw = [&] { RawFrame(mode, quads); };
            // Timed first, so the calls are counted once the buffer has grown for the frame.
            // The machine is shared: the best of five interleaved runs of each.
            double batchSeconds = 1e9, rawSeconds = 1e9;
            // Alternating the arms exposes both to similar load, and the minimum drops runs that
            // were slowed down. The starting value of 1e9 seconds gives way to the first real
            // time.
            for (int32_t run = 0; run < 5; ++run)
            {
                batchSeconds = std::min(batchSeconds, SecondsPerFrame(batch, frames));
                rawSeconds = std::min(rawSeconds, SecondsPerFrame(raw, frames));
            }
            const size_t batchCalls = DrawCallsPerFrame(batch);
            const size_t rawCalls = DrawCallsPerFrame(raw);
            const double vertices = quads * 6.0;
            std::printf("%d quads, %s\n", quads, ModeName(mode));
            // At 0.002 seconds for 10,000 quads this prints 0.2 us per quad and 60,000 / 0.002 =
            // 30 M vertices/s.
            std::printf("  batch: %.4f us per quad, %zu draw calls per frame, %.1f M vertices/s\n",
                        batchSeconds * 1e6 / quads, batchCalls, vertices / batchSeconds / 1e6);
            std::printf("  raw:   %.4f us per quad, %zu draw calls per frame, %.1f M vertices/s\n",
                        rawSeconds * 1e6 / quads, rawCalls, vertices / rawSeconds / 1e6);
            std::printf("  ratio batch / raw: %.2f\n", batchSeconds / rawSeconds);
            if (mode == Mode::SameTexture && quads == 10000) sameTextureRatio = batchSeconds / rawSeconds;
        }
    std::printf("same-texture ratio (10,000 quads): %.2f (aim: at most 1.10)\n", sameTextureRatio);
    // The textures go before the device and the surface are shut down, while there is still a
    // context to delete them in.
    for (CGLTexture* texture : g_textures)
        DeleteTexture(texture);
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
