// What scripts pay for GPU state and uniforms: per frame 1,000 gpu_set_blendmode calls (each
// followed by a batch flush, as a draw would) and 1,000 shader_set_uniform_f calls through the built-in call path, beside the same render state manager
// setters and glUniform4fv calls made directly in the same run; and the gpu_get_state /
// gpu_set_state round trip through a ds_map. Prints ns per call, the GL calls each way and the
// ratios.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "DataFile/DataFileWriter.h"
#include "Function/Function_3D.h"
#include "Function/Function_Shader.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_EventMaps.h"
#include "TestGame.h"
#include "host/GLRecorder.h"

namespace
{
// Calls per frame and also the divisor that turns a frame's time into a per-call figure. It is
// even, so a frame that alternates two values ends on the second and the next one starts on the
// first, with no repeat at the border.
constexpr int kCalls = 1000;

// Filled in by main before any frame runs. The frame functions take no arguments, so that the two
// templates below can call them all alike, and they read their ids from here.
int32_t g_blendmode = -1, g_uniformF = -1, g_getState = -1, g_setState = -1;
int32_t g_handle = -1, g_location = -1;

// The mode alternates 0, 1, 0, 1, so no call sets the mode that is already in force.
void BuiltinBlendFrame()
{
    for (int i = 0; i < kCalls; ++i)
    {
        // The argument and result values are built inside the loop, so their cost counts towards
        // the built-in path.
        RValue args[1] = {RValue::MakeReal(i % 2)};
        RValue result;
        Code_Function_Call(g_blendmode, &result, nullptr, nullptr, 1, args);
        GR_Batch_Flush();
    }
}

// What gpu_set_blendmode writes, straight into the manager.
void DirectBlendFrame()
{
    RenderStateManager& s = g_RenderStateManager;
    for (int i = 0; i < kCalls; ++i)
    {
        // Follows the same alternation as the built-in frame: an even i gives 6, an odd i gives 2.
        const uint32_t dest = i % 2 == 0 ? 6 : 2;
        s.SetRenderState(RS_SRCBLEND, 5);
        s.SetRenderState(RS_DESTBLEND, dest);
        s.SetRenderState(RS_BLENDOP, 0);
        s.SetRenderState(RS_SRCBLENDALPHA, 5);
        s.SetRenderState(RS_DESTBLENDALPHA, dest);
        s.SetRenderState(RS_BLENDOPALPHA, 0);
        s.SetRenderState(RS_SEPALPHAENABLE, 0);
        GR_Batch_Flush();
    }
}

// The first component is i, so consecutive calls never carry the same vector: 0,1,2,3 is followed
// by 1,1,2,3, and 999,1,2,3 by 0,1,2,3 of the next frame.
void BuiltinUniformFrame()
{
    for (int i = 0; i < kCalls; ++i)
    {
        RValue args[5] = {RValue::MakeReal(g_handle), RValue::MakeReal(i), RValue::MakeReal(1), RValue::MakeReal(2),
                          RValue::MakeReal(3)};
        RValue result;
        Code_Function_Call(g_uniformF, &result, nullptr, nullptr, 5, args);
    }
}

// Sends the same vectors as the built-in frame. glUniform4fv acts on the current program, so main
// has to select the shader before this runs.
void DirectUniformFrame()
{
    for (int i = 0; i < kCalls; ++i)
    {
        const float values[4] = {static_cast<float>(i), 1, 2, 3};
        host::g_GL.Uniform4fv(g_location, 1, values);
    }
}

// The map that gpu_get_state returns is destroyed here, after gpu_set_state has read it; otherwise
// each run would leave one more map behind.
void StateRoundTrip()
{
    RValue map, result;
    Code_Function_Call(g_getState, &map, nullptr, nullptr, 0, nullptr);
    Code_Function_Call(g_setState, &result, nullptr, nullptr, 1, &map);
    DsMap_Destroy(static_cast<int32_t>(map.val));
}

// Returns the mean time of one whole run, after an untimed first one. Callers divide further to
// get a cost per call.
template <typename Frame> double NanosPerRun(Frame frame, int runs)
{
    frame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        frame();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(end - start).count() / runs;
}

// In the steady state: one run first, so both sides start from the state a frame ends in.
template <typename Frame> size_t GLCallsPerRun(Frame frame)
{
    frame();
    // Created after the warm-up run, so the total covers the second run alone.
    host::GLRecorder recorder;
    recorder.SetLogging(false);
    frame();
    return recorder.Total();
}

int32_t FunctionId(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    std::string error;
    if (!ES2Renderer_CreateSurface(64, 64, &error))
    {
        std::fprintf(stderr, "bench_Shader: %s\n", error.c_str());
        return 1;
    }
    if (!GR_D3D_Init(nullptr, 64, 64, 0)) return 1;
    Init3DFunctions();
    InitShaderFunctions();
    // The ids are looked up once here, so the timed loops pay for the call and not for the search
    // by name.
    g_blendmode = FunctionId("gpu_set_blendmode");
    g_uniformF = FunctionId("shader_set_uniform_f");
    g_getState = FunctionId("gpu_get_state");
    g_setState = FunctionId("gpu_set_state");

    datafile::ShaderEntry entry;
    entry.name = "bench";
    entry.vertex = "attribute vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
    // The colour output uses u_tint, which keeps the uniform active; a GL compiler may drop an
    // unused one, leaving it without a location. Its vec4 type matches the four floats both
    // uniform frames send.
    entry.fragment = "precision mediump float;\nuniform vec4 u_tint;\nvoid main() { gl_FragColor = u_tint; }\n";
    datafile::Writer w;
    w.GEN8({});
    w.SHDR({entry});
    const std::vector<uint8_t> file = w.Finish();
    if (!testgame::Load(file, testgame::Shaders)) return 1;
    Shader_Set(0);
    GR_Batch_Flush();
    // The handle that scripts pass is an index into the program's uniform table, not a GL
    // location; the next line reads the location from that entry for the direct calls.
    g_handle = Shader_GetUniformIndex(Shader_Data(0), "u_tint");
    g_location = ShaderManager_Get(Shader_Data(0)->programIndex)->uniforms[static_cast<size_t>(g_handle)].location;

    // The counts are taken first, and each recorder is gone when its function returns, so none is
    // alive during the timed runs.
    const size_t blendBuiltinCalls = GLCallsPerRun(BuiltinBlendFrame);
    const size_t blendDirectCalls = GLCallsPerRun(DirectBlendFrame);
    const size_t uniformBuiltinCalls = GLCallsPerRun(BuiltinUniformFrame);
    const size_t uniformDirectCalls = GLCallsPerRun(DirectUniformFrame);
    constexpr int kFrames = 200;
    const double blendBuiltin = NanosPerRun(BuiltinBlendFrame, kFrames) / kCalls;
    const double blendDirect = NanosPerRun(DirectBlendFrame, kFrames) / kCalls;
    const double uniformBuiltin = NanosPerRun(BuiltinUniformFrame, kFrames) / kCalls;
    const double uniformDirect = NanosPerRun(DirectUniformFrame, kFrames) / kCalls;
    // One run is one round trip, so the 1000 here converts nanoseconds to microseconds and has
    // nothing to do with kCalls.
    const double roundTrip = NanosPerRun(StateRoundTrip, 2000) / 1000.0;
    // Waits for the queued GL work outside the timed sections, so the figures cover issuing the
    // calls and not their completion.
    host::g_GL.Finish();

    std::printf("per frame: %d calls of each, built-in call path beside the direct calls\n", kCalls);
    std::printf("  gpu_set_blendmode:    %.1f ns per call, %zu GL calls; direct setters %.1f ns, %zu GL calls; "
                "ratio %.2f\n",
                blendBuiltin, blendBuiltinCalls, blendDirect, blendDirectCalls, blendBuiltin / blendDirect);
    // The aim is only printed; the exit status depends on the GL call counts, not on timings.
    std::printf("  shader_set_uniform_f: %.1f ns per call, %zu GL calls; glUniform4fv %.1f ns, %zu GL calls; "
                "ratio %.2f (aim: at most 1.5)\n",
                uniformBuiltin, uniformBuiltinCalls, uniformDirect, uniformDirectCalls,
                uniformBuiltin / uniformDirect);
    std::printf("  gpu_get_state + gpu_set_state round trip: %.1f us\n", roundTrip);
    testgame::Remove();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    // The built-in path issues no GL call beyond what the direct calls make.
    return blendBuiltinCalls <= blendDirectCalls && uniformBuiltinCalls <= uniformDirectCalls ? 0 : 1;
}
