// Vertex buffers through their built-ins. First: filling 1,000,000 vertices (position, colour,
// texture coordinate) with the checked writers and with the unchecked ones of release mode.
// Second: vertex_submit of 20,000 and 200,000 vertices through the batch and from a frozen
// buffer, beside the same vertices uploaded once with glBufferData and drawn with glDrawArrays by
// a minimal program of its own, all in the same run and timed to glFinish. Prints the figures and
// the ratios (aims: unchecked fill at least 2x faster; frozen submit at or below 1.2x of raw GL).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Buffer/Buffer_Vertex.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_VertexBuffer.h"
#include "Function/Function_VertexFormat.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;
using Clock = std::chrono::steady_clock;

// Size of the surface and the view, and also the range of the generated positions. The raw vertex
// shader has the halves, 160 and 90, written into its text, so change them together.
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kFillVertices = 1000000;

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Takes the arguments by reference so that timed loops can reuse one vector and change single
// cells, instead of building a list for every call. Self and other are null.
RValue CallBuiltin(int32_t id, std::vector<RValue>& args)
{
    RValue result;
    Code_Function_Call(id, &result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
    return result;
}

int32_t BuiltinId(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}

RValue Real(double v)
{
    return RValue::MakeReal(v);
}

// The format (position, colour, texture coordinate) as a script builds it.
RValue MakeFormat()
{
    // The order of the calls fixes the layout of a vertex: position at byte 0, colour at 8,
    // texture coordinate at 12, 20 bytes in all. RawPeer::Draw has these offsets written in, so a
    // change here needs one there.
    std::vector<RValue> none;
    CallBuiltin(BuiltinId("vertex_format_begin"), none);
    CallBuiltin(BuiltinId("vertex_format_add_position"), none);
    CallBuiltin(BuiltinId("vertex_format_add_colour"), none);
    CallBuiltin(BuiltinId("vertex_format_add_texcoord"), none);
    return CallBuiltin(BuiltinId("vertex_format_end"), none);
}

// Seconds to fill `count` vertices into the buffer through the writers now in the table.
double FillSeconds(const RValue& buffer, const RValue& format, int32_t count)
{
    // The names are looked up on every fill, after the caller has chosen the writers, and before
    // the clock starts so that the search isn't timed.
    const int32_t begin = BuiltinId("vertex_begin"), end = BuiltinId("vertex_end");
    const int32_t position = BuiltinId("vertex_position"), colour = BuiltinId("vertex_colour"),
                  texcoord = BuiltinId("vertex_texcoord");
    std::vector<RValue> beginArgs = {buffer, format}, endArgs = {buffer};
    // The first cell of each list is the buffer. Colour and texture coordinate stay the same for
    // all vertices; only the position cells change.
    std::vector<RValue> xy = {buffer, Real(0), Real(0)}, rgba = {buffer, Real(0xFFFFFF), Real(1)},
                        uv = {buffer, Real(0), Real(0)};
    const Clock::time_point start = Clock::now();
    CallBuiltin(begin, beginArgs);
    for (int32_t i = 0; i < count; ++i)
    {
        // Writes straight into cells that already hold reals, so no RValue is built per vertex.
        // Positions run along rows: vertex 321 lands at (1, 1), and after 57,600 vertices they
        // start again at (0, 0).
        xy[1].val = static_cast<double>(i % kWidth);
        xy[2].val = static_cast<double>((i / kWidth) % kHeight);
        CallBuiltin(position, xy);
        CallBuiltin(colour, rgba);
        CallBuiltin(texcoord, uv);
    }
    CallBuiltin(end, endArgs);
    return Seconds(start);
}

// The call layer alone: a built-in that does nothing, called as often as the fill calls the writers.
void BenchNothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

// Makes three calls per vertex with three arguments each, as the fill does: 3,000,000 calls for
// 1,000,000 vertices. The result is what main subtracts to get the writers' own time.
double CallLayerSeconds(int32_t count)
{
    const int32_t nothing = BuiltinId("bench_nothing");
    std::vector<RValue> args = {Real(0), Real(0), Real(0)};
    const Clock::time_point start = Clock::now();
    for (int32_t i = 0; i < count * 3; ++i)
    {
        args[1].val = static_cast<double>(i % kWidth);
        CallBuiltin(nothing, args);
    }
    return Seconds(start);
}

template <typename Frame> double SecondsPerFrame(Frame frame, int32_t frames)
{
    // One frame is drawn before the clock starts, so work done only on first use stays out of the
    // average. The Finish after it waits until the GPU has nothing left to do.
    frame();
    g_GL.Finish();
    const Clock::time_point start = Clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    // GL calls may return before their work is done; waiting here charges the GPU time of all the
    // frames to this measurement.
    g_GL.Finish();
    return Seconds(start) / frames;
}

// The raw peer: one program of its own, the vertices in a GL buffer, one glDrawArrays per frame.
struct RawPeer
{
    GLuint program = 0, buffer = 0;
    GLint position = -1, colour = -1;

    bool Init()
    {
        // Maps pixels to clip space with y pointing down: x 0 becomes -1 and 320 becomes 1, while
        // y 0 becomes 1 and 180 becomes -1.
        const char* vs = "attribute vec2 p; attribute vec4 c; varying vec4 v; void main() { v = c;"
                         " gl_Position = vec4(p.x / 160.0 - 1.0, 1.0 - p.y / 90.0, 0.0, 1.0); }";
        const char* fs = "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }";
        program = g_GL.CreateProgram();
        for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}})
        {
            const GLuint shader = g_GL.CreateShader(type);
            // A null length array tells GL that the text ends at its null character.
            g_GL.ShaderSource(shader, 1, &text, nullptr);
            g_GL.CompileShader(shader);
            g_GL.AttachShader(program, shader);
        }
        g_GL.LinkProgram(program);
        GLint linked = 0;
        g_GL.GetProgramiv(program, GL_LINK_STATUS, &linked);
        position = g_GL.GetAttribLocation(program, "p");
        colour = g_GL.GetAttribLocation(program, "c");
        g_GL.GenBuffers(1, &buffer);
        // A location is -1 when the linked program has no such active attribute, and Draw casts
        // both to unsigned, so it may only run after Init has returned true.
        return linked != 0 && position >= 0 && colour >= 0;
    }
    void Upload(const uint8_t* bytes, size_t size)
    {
        g_GL.BindBuffer(GL_ARRAY_BUFFER, buffer);
        // GL copies the bytes during the call, so the source buffer may be deleted afterwards. The
        // upload happens once per vertex count, outside the timed frames.
        g_GL.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(size), bytes, GL_STATIC_DRAW);
        g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    }
    void Draw(int32_t count)
    {
        g_GL.UseProgram(program);
        g_GL.BindBuffer(GL_ARRAY_BUFFER, buffer);
        g_GL.EnableVertexAttribArray(static_cast<GLuint>(position));
        g_GL.EnableVertexAttribArray(static_cast<GLuint>(colour));
        // A stride of 20 bytes steps over the texture coordinate, which this program doesn't read.
        // The colour starts at byte 8 and is normalized, so a byte of 255 reaches the shader as
        // 1.0.
        g_GL.VertexAttribPointer(static_cast<GLuint>(position), 2, GL_FLOAT, GL_FALSE, 20, nullptr);
        g_GL.VertexAttribPointer(static_cast<GLuint>(colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, 20,
                                 reinterpret_cast<const void*>(8));
        g_GL.DrawArrays(GL_TRIANGLES, 0, count);
        // Puts the arrays, the buffer binding and the program back to none, because the engine's
        // own drawing takes turns with this in the same context.
        g_GL.DisableVertexAttribArray(static_cast<GLuint>(position));
        g_GL.DisableVertexAttribArray(static_cast<GLuint>(colour));
        g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
        g_GL.UseProgram(0);
    }
};

struct SubmitFigures
{
    // Starts far above any real time, so the first measurement replaces it in std::min.
    double batch = 1e9, frozen = 1e9, raw = 1e9;
};

SubmitFigures SubmitSeconds(const RValue& format, int32_t count, RawPeer& raw)
{
    const int32_t create = BuiltinId("vertex_create_buffer"), freeze = BuiltinId("vertex_freeze"),
                  submit = BuiltinId("vertex_submit"), remove = BuiltinId("vertex_delete_buffer");
    std::vector<RValue> none;
    // Two buffers get the same vertices: one is frozen, the other stays as it is for the batch and
    // as the source of the raw upload.
    const RValue batched = CallBuiltin(create, none);
    const RValue frozen = CallBuiltin(create, none);
    FillSeconds(batched, format, count);
    FillSeconds(frozen, format, count);
    std::vector<RValue> freezeArgs = {frozen};
    CallBuiltin(freeze, freezeArgs);
    const CVertexBuffer* record = VertexBuffer_Get(static_cast<int32_t>(batched.v64));
    // The upload is bounded by usedBytes, not by the size of the vector. It must come before the
    // buffers are deleted at the end.
    raw.Upload(record->bytes.data(), record->usedBytes);

    std::vector<RValue> batchArgs = {batched, Real(4), Real(-1)}, frozenArgs = {frozen, Real(4), Real(-1)};
    SubmitFigures out;
    // Fewer frames for the large count keep the run short: 199,998 vertices get 10 frames, 19,998
    // get 40.
    const int32_t frames = count > 100000 ? 10 : 40;
    // The three ways take turns in each round, so a slow spell of the machine doesn't fall on one
    // alone, and the shortest of the five times is kept.
    for (int32_t run = 0; run < 5; ++run)
    {
        out.batch = std::min(out.batch, SecondsPerFrame(
                                            [&]
                                            {
                                                CallBuiltin(submit, batchArgs);
                                                // Flushes within the frame, so each frame pays for
                                                // its own drawing instead of leaving vertices in the
                                                // batch for a later one.
                                                GR_Batch_Flush();
                                            },
                                            frames));
        out.frozen = std::min(out.frozen, SecondsPerFrame([&] { CallBuiltin(submit, frozenArgs); }, frames));
        out.raw = std::min(out.raw, SecondsPerFrame([&] { raw.Draw(count); }, frames));
    }
    std::vector<RValue> a = {batched}, b = {frozen};
    CallBuiltin(remove, a);
    CallBuiltin(remove, b);
    return out;
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    Variable_BuiltIn_Init();
    std::string error;
    // The surface comes first, since the device setup and every GL call after it need a current
    // context.
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_VertexBuffer: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0)) return 1;
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    // The built-ins have to be registered before MakeFormat and the fills look them up by name.
    InitVertexBufferFunctions();
    InitVertexFormatFunctions();
    Code_Function_Add("bench_nothing", BenchNothing, 3);
    const RValue format = MakeFormat();

    double checked = 1e9, unchecked = 1e9;
    std::vector<RValue> none;
    // Each fill into a new buffer, freed afterwards; the two kinds take turns.
    auto fill = [&](bool release)
    {
        // Chooses the writers before FillSeconds looks up their ids. The setting goes back to
        // false after each fill, so the submit measurements below fill their buffers with the
        // checked writers.
        Quillfire_SetFastVertexFunctions(release);
        const RValue buffer = CallBuiltin(BuiltinId("vertex_create_buffer"), none);
        const double seconds = FillSeconds(buffer, format, kFillVertices);
        Quillfire_SetFastVertexFunctions(false);
        // Frees the buffer after the time has been taken, so the release isn't counted and a
        // million vertices don't pile up with every round.
        VertexBuffer_FreeAll();
        return seconds;
    };
    double calls = 1e9;
    for (int32_t run = 0; run < 4; ++run)
    {
        unchecked = std::min(unchecked, fill(true));
        checked = std::min(checked, fill(false));
        calls = std::min(calls, CallLayerSeconds(kFillVertices));
    }
    std::printf("fill of %d vertices (position, colour, texcoord) through the built-ins\n", kFillVertices);
    std::printf("  checked writers: %.1f ms\n", checked * 1e3);
    std::printf("  unchecked writers: %.1f ms\n", unchecked * 1e3);
    std::printf("  ratio checked / unchecked: %.2f (aim: at least 2)\n", checked / unchecked);
    std::printf("  the call layer alone (as many calls of a built-in that does nothing): %.1f ms\n",
                calls * 1e3);
    // Both fills contain the same call overhead, which pulls their plain ratio towards 1. With 90
    // ms checked, 50 ms unchecked and 30 ms of calls, the plain ratio is 1.8 and this one is 60 /
    // 20 = 3.
    std::printf("  ratio of the writers' own time, checked / unchecked: %.2f\n",
                (checked - calls) / (unchecked - calls));

    RawPeer raw;
    if (!raw.Init())
    {
        std::fprintf(stderr, "bench_VertexBuffer: the raw GL program did not build\n");
        return 1;
    }
    for (int32_t count : {20000, 200000})
    {
        // Rounds down to whole triangles: 20,000 becomes 19,998 and 200,000 becomes 199,998. The
        // printed line shows the round number.
        const SubmitFigures f = SubmitSeconds(format, count - count % 3, raw);
        std::printf("vertex_submit of %d vertices as triangles\n", count);
        std::printf("  through the batch: %.1f us per frame\n", f.batch * 1e6);
        std::printf("  frozen: %.1f us per frame\n", f.frozen * 1e6);
        std::printf("  raw glBufferData + glDrawArrays: %.1f us per frame\n", f.raw * 1e6);
        std::printf("  ratio frozen / raw GL: %.2f (aim: at or below 1.2)\n", f.frozen / f.raw);
        std::printf("  ratio batch / raw GL: %.2f\n", f.batch / f.raw);
    }
    // Buffers and formats go while the device is still up; the surface with its context goes last.
    VertexBuffer_FreeAll();
    VertexFormat_FreeAll();
    Code_Function_Free();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
