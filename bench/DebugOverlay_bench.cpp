// The debug overlay's costs. First, ImGui_ImplQF_RenderDrawData of a frame with the console open
// over a full log and a view of 50 lines, beside a plain GLES2 draw of the same draw data in the
// same run (the lists' vertices and indices uploaded to a VBO and an IBO, one glDrawElements per
// command with its scissor); both timed to glFinish. Prints commands, vertices, microseconds and
// the ratio (aim: at most 2). Second, log appends from 4 threads with the trimming, beside appends
// to a mutex-guarded std::string from 4 threads (aim: at most 3).
#include <EGL/egl.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "App/ES2Renderer.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

// The size is shared by the surface, the graphics device, the projection matrix and the scissor
// flip in RawDraw, so both ways of drawing cover the same pixels. Change it here only.
constexpr int32_t kWidth = 1024;
constexpr int32_t kHeight = 768;

GLuint g_program = 0, g_vbo = 0, g_ibo = 0;
// -1 is GL's answer for an attribute the linked program does not have, so RawSetUp takes a
// negative location as a failure.
GLint g_position = -1, g_texcoord = -1, g_colour = -1;
using DrawElementsFunction = void (*)(GLenum mode, GLsizei count, GLenum type, const void* indices);
DrawElementsFunction g_drawElements = nullptr;

// The compile status is not read here: a shader that did not compile makes the link fail, and
// RawSetUp checks that.
GLuint Shader(GLenum stage, const char* text)
{
    const GLuint shader = g_GL.CreateShader(stage);
    g_GL.ShaderSource(shader, 1, &text, nullptr);
    g_GL.CompileShader(shader);
    return shader;
}

// Needs a current GL context, so main calls it after the surface and the device are made. Returns
// false if the program does not link, an attribute is absent or the driver gives no
// glDrawElements.
bool RawSetUp()
{
    const char* vertex = "uniform mat4 u_Matrix;\nattribute vec2 a_Position;\nattribute vec2 a_Texcoord;\n"
                         "attribute vec4 a_Colour;\nvarying vec4 v_Colour;\nvarying vec2 v_Texcoord;\n"
                         "void main() { gl_Position = u_Matrix * vec4(a_Position, 0.0, 1.0); v_Colour = a_Colour; "
                         "v_Texcoord = a_Texcoord; }\n";
    const char* fragment = "precision mediump float;\nuniform sampler2D u_Texture;\nvarying vec4 v_Colour;\n"
                           "varying vec2 v_Texcoord;\nvoid main() { gl_FragColor = v_Colour * texture2D(u_Texture, "
                           "v_Texcoord); }\n";
    g_program = g_GL.CreateProgram();
    g_GL.AttachShader(g_program, Shader(GL_VERTEX_SHADER, vertex));
    g_GL.AttachShader(g_program, Shader(GL_FRAGMENT_SHADER, fragment));
    g_GL.LinkProgram(g_program);
    GLint linked = 0;
    g_GL.GetProgramiv(g_program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return false;
    g_position = g_GL.GetAttribLocation(g_program, "a_Position");
    g_texcoord = g_GL.GetAttribLocation(g_program, "a_Texcoord");
    g_colour = g_GL.GetAttribLocation(g_program, "a_Colour");
    // The engine's GL table has no indexed draw: the driver's own entry point.
    g_drawElements = reinterpret_cast<DrawElementsFunction>(eglGetProcAddress("glDrawElements"));
    if (g_position < 0 || g_texcoord < 0 || g_colour < 0 || g_drawElements == nullptr) return false;
    g_GL.UseProgram(g_program);
    // Column by column, this takes pixels with the origin at the top left to clip space: x * 2 /
    // 1024 - 1 and 1 - y * 2 / 768. So (0, 0) goes to (-1, 1) and (1024, 768) to (1, -1).
    const float matrix[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // A uniform can only be set on the program in use, and the program keeps it, so RawDraw need
    // not send the matrix again. u_Texture is left at its initial 0, which is the texture unit
    // RawDraw binds to.
    g_GL.UniformMatrix4fv(g_GL.GetUniformLocation(g_program, "u_Matrix"), 1, GL_FALSE, matrix);
    g_GL.UseProgram(0);
    g_GL.GenBuffers(1, &g_vbo);
    g_GL.GenBuffers(1, &g_ibo);
    return true;
}

// The same draw data, drawn the plain way.
void RawDraw(const ImDrawData* d)
{
    g_GL.UseProgram(g_program);
    g_GL.Enable(GL_BLEND);
    g_GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_GL.Enable(GL_SCISSOR_TEST);
    g_GL.BindBuffer(GL_ARRAY_BUFFER, g_vbo);
    // With an index buffer bound, the last argument of glDrawElements is a byte offset into that
    // buffer and not an address in memory.
    g_GL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g_ibo);
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_position));
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_texcoord));
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_colour));
    g_GL.ActiveTexture(GL_TEXTURE0);
    for (int32_t n = 0; n < d->CmdListsCount; ++n)
    {
        const ImDrawList* list = d->CmdLists[n];
        // Each list replaces the whole contents of both buffers, so the offsets in its commands
        // count from the start of the buffers.
        g_GL.BufferData(GL_ARRAY_BUFFER, list->VtxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                        list->VtxBuffer.Data, GL_STREAM_DRAW);
        g_GL.BufferData(GL_ELEMENT_ARRAY_BUFFER, list->IdxBuffer.Size * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                        list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer)
        {
            // A command with a callback stands for a function to call, not for triangles.
            if (cmd.UserCallback != nullptr) continue;
            const ImVec4 c = cmd.ClipRect;
            // An empty rectangle shows nothing, and a negative width or height would make
            // glScissor fail and leave the previous command's rectangle in force.
            if (c.z <= c.x || c.w <= c.y) continue;
            // ImGui measures the rectangle from the top, GL from the bottom. A clip from y = 30 to
            // y = 730 becomes a lower edge of 768 - 730 = 38 and a height of 700.
            g_GL.Scissor(static_cast<GLint>(c.x), static_cast<GLint>(kHeight - c.w), static_cast<GLsizei>(c.z - c.x),
                         static_cast<GLsizei>(c.w - c.y));
            const CGLTexture* texture = static_cast<const CGLTexture*>(cmd.TextureId);
            g_GL.BindTexture(GL_TEXTURE_2D, texture != nullptr ? texture->glName : 0);
            // GLES2 has no base-vertex draw, so the command's vertex offset goes into the
            // attribute pointers, which are therefore set again for each command. With ImGui's
            // default 20-byte vertex, an offset of 100 vertices gives a base of 2000 bytes.
            const char* base = reinterpret_cast<const char*>(static_cast<uintptr_t>(cmd.VtxOffset * sizeof(ImDrawVert)));
            g_GL.VertexAttribPointer(static_cast<GLuint>(g_position), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), base);
            g_GL.VertexAttribPointer(static_cast<GLuint>(g_texcoord), 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), base + 8);
            // The offsets 8 and 16 follow ImGui's default vertex: two floats of position, two of
            // texture coordinate, then four colour bytes. GL_TRUE scales those bytes from 0..255
            // to 0..1.
            g_GL.VertexAttribPointer(static_cast<GLuint>(g_colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                                     base + 16);
            // IdxOffset counts indices and is turned into bytes; the index type follows the size
            // ImGui was built with.
            g_drawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                              sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))));
        }
    }
    g_GL.DisableVertexAttribArray(static_cast<GLuint>(g_position));
    g_GL.DisableVertexAttribArray(static_cast<GLuint>(g_texcoord));
    g_GL.DisableVertexAttribArray(static_cast<GLuint>(g_colour));
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    g_GL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Puts back the program that the shader manager reports as in use, so that its record and GL's
    // state agree when the next overlay run starts.
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    g_GL.Disable(GL_SCISSOR_TEST);
}

// A control of one line of text.
struct TextLine : DbgNode
{
    explicit TextLine(int32_t n) : text("line " + std::to_string(n) + " of the benchmark's view") { fullRow = 1; }
    // TextUnformatted takes the string as it is, so a percent sign in it would not be read as a
    // format.
    void Draw() override { ImGui::TextUnformatted(text.c_str()); }
    std::string text;
};

// The first draw is not timed and takes any first-use costs. The Finish before the clock starts
// empties the queue, and the one after the loop makes the time include the GPU's work. That single
// wait is shared by all draws: 1000 us over 50 draws gives 20 us.
template <typename Draw> double MicrosPerDraw(Draw draw, int32_t count)
{
    draw();
    g_GL.Finish();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < count; ++i)
        draw();
    g_GL.Finish();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / count;
}

// Four threads share the one `append`, so it must stand concurrent calls. Starting the threads and
// formatting the lines are timed too, equally for both sides of the comparison: 4 x 50,000 =
// 200,000 lines.
template <typename Append> double AppendSeconds(Append append)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < 4; ++t)
        threads.emplace_back([&append, t] {
            // The buffer belongs to the thread; `t` is captured by value because the loop variable
            // moves on while the thread runs.
            char line[96];
            for (int32_t i = 0; i < 50000; ++i)
            {
                std::snprintf(line, sizeof line, "thread %d appends its line number %d to the log\n", t, i);
                append(line);
            }
        });
    // The threads hold a reference to `append`, so they must all end before this function returns.
    for (std::thread& th : threads)
        th.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main()
{
    MemoryManager_Init();
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_DebugOverlay: %s\n", error.c_str());
        return 1;
    }
    // The order matters: the || stops at the first failure, so RawSetUp runs only once the device
    // is up.
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0) || !RawSetUp()) return 1;
    for (int32_t i = 0; i < 400; ++i)
    {
        char line[64];
        std::snprintf(line, sizeof line, "console line %d of the benchmark's log\n", i);
        DebugOverlay_LogConsoleText(line);
    }
    DbgView_Create("bench", true, 520, 30, 480, 700);
    DbgSection_Create("lines", true);
    for (int32_t i = 0; i < 50; ++i)
        DbgOverlay_AddControl(new TextLine(i));
    g_DebugFlags = DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_LOG | DEBUG_OVERLAY_DEBUGVIEW;
    // A few shown frames so that the windows settle; the last frame's draw data stays valid until
    // the library's next frame begins.
    for (int32_t i = 0; i < 5; ++i)
    {
        Start_Frame();
        End_Frame(0);
    }
    ImDrawData* data = ImGui::GetDrawData();
    // Without valid draw data there is nothing to compare, and the program ends with a failure
    // code.
    if (data == nullptr || !data->Valid) return 1;
    int32_t commands = 0;
    // Counts callback and empty-clip commands as well, which RawDraw passes over.
    for (int32_t n = 0; n < data->CmdListsCount; ++n)
        commands += data->CmdLists[n]->CmdBuffer.Size;
    // Starts above any time expected, so the first run replaces it. The lowest of five runs is
    // kept, and the two sides alternate so that a slow spell of the machine does not fall on one
    // alone.
    double overlay = 1e9, raw = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        // The batch flush is inside the timed call so that its cost is counted as part of the
        // overlay's draw.
        overlay = std::min(overlay, MicrosPerDraw([&] { ImGui_ImplQF_RenderDrawData(data); GR_Batch_Flush(); }, 50));
        raw = std::min(raw, MicrosPerDraw([&] { RawDraw(data); }, 50));
    }
    std::printf("overlay frame: %d commands, %d vertices, %d indices\n", commands, data->TotalVtxCount,
                data->TotalIdxCount);
    std::printf("  ImGui_ImplQF_RenderDrawData: %.1f us\n", overlay);
    std::printf("  raw GLES2 (VBO, IBO, glDrawElements): %.1f us\n", raw);
    std::printf("  ratio overlay / raw: %.2f (aim: at most 2)\n", overlay / raw);

    std::mutex mutex;
    std::string plain;
    // No lock is taken here: whatever the log does to keep four threads apart is part of its
    // measured time.
    const double logSeconds = AppendSeconds([](const char* line) { DebugOverlay_LogConsoleText(line); });
    const double plainSeconds = AppendSeconds([&](const char* line) {
        // std::string does not allow concurrent appends, so the peer takes the mutex for each
        // line. Its text only grows, with nothing trimmed.
        std::lock_guard<std::mutex> lock(mutex);
        plain += line;
    });
    std::printf("log appends, 4 threads x 50,000 lines: %.1f ms with trimming, %.1f ms to a guarded std::string\n",
                logSeconds * 1e3, plainSeconds * 1e3);
    std::printf("  ratio log / string: %.2f (aim: at most 3)\n", logSeconds / plainSeconds);
    // Taken down in the reverse order of the set-up, the device before the surface it was started
    // on.
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
