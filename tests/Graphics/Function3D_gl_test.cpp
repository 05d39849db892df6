// The "3D.." built-ins: GPU states through the render state manager, the state map, scissor,
// depth and culling; matrices and the script matrix stack; the light store in both forms.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DrawTest.h"
#include "Code/Code_Function.h"
#include "Debug/Debug_Remote.h"
#include "Function/Function_3D.h"
#include "Function/Function_Shader.h"
#include "Graphics/Graphics_Lights.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// Runs each test on the device that DrawTest sets up, with only the 3D built-ins registered. The
// tests write to globals (the render state manager, the light store, the sprite cull flag), and
// TearDown puts back what would otherwise leak into the next test.
class Functions3D : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // Empties the function table first, so that Code_Function_Count in the registration test
        // counts this family alone.
        Code_Function_Free();
        Init3DFunctions();
    }
    void TearDown() override
    {
        // The device start leaves the blend equations alone.
        g_RenderStateManager.SetRenderState(RS_BLENDOP, 0);
        g_RenderStateManager.SetRenderState(RS_BLENDOPALPHA, 0);
        // The cull flag and the lights are globals outside the render state manager. The
        // wrong-count test, for one, relies on the flag being false when it starts.
        GR_SetSpriteCullOff(false);
        Lights_Reset();
        Code_Function_Free();
        // The base goes last, mirroring SetUp, so the resets above still run with the device in
        // place.
        DrawTest::TearDown();
    }
    // Reads the manager directly, so a check sees what a setter stored and does not depend on the
    // matching getter being right.
    static uint32_t State(uint32_t state) { return g_RenderStateManager.GetRenderState(state); }
    static uint32_t Sampler(uint32_t stage, uint32_t state) { return g_RenderStateManager.GetSamplerState(stage, state); }
};

// Copies a script array of reals into a vector that gtest can compare and print. Anything that is
// not an array gives an empty vector, so a wrong result kind shows up as a mismatch.
std::vector<double> Reals3D(const RValue& array)
{
    std::vector<double> out;
    // The kind is tested before pArray is touched, and the short circuit keeps other kinds from
    // being read as an array.
    for (int32_t i = 0; array.Kind() == VALUE_ARRAY && i < array.pArray->length; ++i)
        out.push_back(array.pArray->items[i].val);
    return out;
}

// The way back from Reals3D: lets a test alter single elements of a matrix and hand it to a
// built-in again.
RValue Matrix3D(const std::vector<double>& m)
{
    std::vector<RValue> values;
    for (double v : m)
        values.push_back(R(v));
    return Arr(values);
}

TEST_F(Functions3D, RegistersTheWholeFamily)
{
    // A built-in added to or removed from the family changes this number, so it has to be updated
    // together with Init3DFunctions.
    EXPECT_EQ(Code_Function_Count(), 127);
    const std::vector<double> identity = Reals3D(Call("matrix_stack_top"));
    EXPECT_EQ(identity, Reals3D(Call("matrix_build_identity"))) << "the stack's base starts as the identity";
    // Without this the shader functions would be added on top of the 127 and the count below would
    // be their sum.
    Code_Function_Free();
    InitShaderFunctions();
    EXPECT_EQ(Code_Function_Count(), 18);
}

TEST_F(Functions3D, BlendModesAndEquations)
{
    struct Case
    {
        const char* call;
        std::vector<RValue> args;
        // What gpu_get_blendmode reports after the call. It is worked out from the blend factors:
        // the pair (5, 6) reads as mode 0, while (2, 2) matches no simple mode and reads as -1.
        double blendmode;
        uint32_t equation; // states 36 and 37
        // Scripts and the state manager number the equations differently. Script values 1, 2, 3,
        // 4, 5 are stored as 0, 4, 1, 3, 2, so the table needs both columns.
        double scriptEquation;
    };
    // Simple modes can change the equation too: mode 5 reads back as mode 1 with script equation
    // 5, and mode 4 as -1 with script equation 4. Unknown values fall back: mode 17 becomes 0 and
    // equation 7 becomes 1. The array form accepts more than two elements and uses the first two.
    const Case cases[] = {
        {"gpu_set_blendmode", {R(3)}, 3, 0, 1},
        {"gpu_set_blendmode", {R(2)}, 2, 0, 1},
        {"gpu_set_blendmode", {R(5)}, 1, 2, 5},
        {"gpu_set_blendmode", {R(4)}, -1, 3, 4},
        {"gpu_set_blendmode", {R(17)}, 0, 0, 1},
        {"gpu_set_blendmode_ext", {R(2), R(2)}, -1, 0, 1},
        {"gpu_set_blendmode_ext", {Arr({R(5), R(6), R(1)})}, 0, 0, 1},
        {"gpu_set_blendequation", {R(2)}, 0, 4, 2},
        {"gpu_set_blendequation", {R(7)}, 0, 0, 1},
        {"gpu_set_blendequation", {R(3)}, 0, 1, 3},
    };
    for (const Case& c : cases)
    {
        // Puts the factors back before each row. The gpu_set_blendequation rows do not touch the
        // factors and expect mode 0, which would fail if an earlier row's factors were still set.
        Call("gpu_set_blendmode", {R(0)});
        EXPECT_EQ(Call(c.call, c.args).val, -1) << c.call;
        EXPECT_EQ(Call("gpu_get_blendmode").val, c.blendmode) << c.call;
        EXPECT_EQ(State(RS_BLENDOP), c.equation) << c.call;
        EXPECT_EQ(State(RS_BLENDOPALPHA), c.equation) << c.call;
        EXPECT_EQ(Call("gpu_get_blendequation").val, c.scriptEquation) << c.call;
        // None of these calls gives alpha its own factors, so the separate alpha switch has to
        // stay off. Only the sepalpha call below turns it on.
        EXPECT_EQ(State(RS_SEPALPHAENABLE), 0u) << c.call;
    }
    Call("gpu_set_blendmode_ext_sepalpha", {R(5), R(6), R(2), R(1)});
    EXPECT_EQ(Reals3D(Call("gpu_get_blendmode_ext_sepalpha")), (std::vector<double>{5, 6, 2, 1}));
    EXPECT_EQ(State(RS_SEPALPHAENABLE), 1u);
    EXPECT_EQ(Call("gpu_get_blendmode").val, -1) << "the alpha factors differ";
    // The getter translates the stored equations back, so the script sees its own numbers 4 and 5
    // and not the stored 3 and 2.
    Call("gpu_set_blendequation_sepalpha", {R(4), R(5)});
    EXPECT_EQ(Reals3D(Call("gpu_get_blendequation_sepalpha")), (std::vector<double>{4, 5}));
}

TEST_F(Functions3D, RenderStateSetters)
{
    struct Case
    {
        const char* call;
        std::vector<RValue> args;
        uint32_t state;
        // The raw value expected in the state manager, which can differ from the script's
        // argument, as with the write mask and the fog colour.
        uint32_t value;
    };
    // The four write flags are packed by position as 1, 2, 4 and 8. Flags (1, 0, 2, 0) give 1 + 4
    // = 5, so any non-zero value counts as on, and (0, 1, 0, 1) gives 2 + 8 = 10. The fog colour
    // gets an alpha of 0xFF.
    const Case cases[] = {
        {"gpu_set_colourwriteenable", {R(1), R(0), R(2), R(0)}, RS_COLORWRITEENABLE, 5},
        {"gpu_set_colorwriteenable", {Arr({R(0), R(1), R(0), R(1)})}, RS_COLORWRITEENABLE, 10},
        {"gpu_set_zfunc", {R(0)}, RS_ZFUNC, 0},
        {"gpu_set_stencil_func", {R(8)}, RS_STENCILFUNC, 8},
        {"gpu_set_stencil_pass", {R(3)}, RS_STENCILPASS, 3},
        {"gpu_set_stencil_read_mask", {R(4294967295.0)}, RS_STENCILREADMASK, 0xFFFFFFFFu},
        {"gpu_set_zwriteenable", {R(0)}, RS_ZWRITEENABLE, 0},
        {"gpu_set_alphatestref", {R(200)}, RS_ALPHATESTREF, 200},
        {"gpu_set_fog", {R(1), R(0x123456), R(10), R(20)}, RS_FOGCOLOR, 0xFF123456u},
    };
    // The states are not reset between rows. The getters after the loop therefore see the last row
    // that wrote each state, which for the write flags is the array form.
    for (const Case& c : cases)
    {
        Call(c.call, c.args);
        EXPECT_EQ(State(c.state), c.value) << c.call;
    }
    EXPECT_EQ(Reals3D(Call("gpu_get_colourwriteenable")), (std::vector<double>{0, 1, 0, 1}));
    // The mask has all 32 bits set and must come back as an unsigned number. Passing through a
    // signed 32-bit integer would turn it into -1.
    EXPECT_EQ(Call("gpu_get_stencil_read_mask").val, 4294967295.0);
    EXPECT_EQ(Reals3D(Call("gpu_get_fog")), (std::vector<double>{1, 0xFF123456u, 10, 20}));
    Call("gpu_set_fog", {R(0), R(0x00FF00), R(1), R(2)});
    EXPECT_EQ(Reals3D(Call("gpu_get_fog")), (std::vector<double>{0, 0xFF123456u, 10, 20}))
        << "switching fog off keeps its colour and range";
    // One array of four values does the same as four separate arguments. With fog enabled the new
    // colour and range are taken, unlike in the call above.
    Call("gpu_set_fog", {Arr({R(1), R(0x0000FF), R(0), R(100)})});
    EXPECT_EQ(Reals3D(Call("gpu_get_fog")), (std::vector<double>{1, 0xFF0000FFu, 0, 100}));
}

TEST_F(Functions3D, SamplerStatesOnStagesZeroToSeven)
{
    // The forms without _ext write all eight stages, so every stage is checked and not just the
    // one the getter reads.
    Call("gpu_set_texrepeat", {R(1)});
    for (uint32_t stage = 0; stage < 8; ++stage)
    {
        // Repeat on is stored as address mode 0, the reverse of the script's 1. The getter has to
        // turn it round again.
        EXPECT_EQ(Sampler(stage, SS_ADDRESSU), 0u) << stage;
        EXPECT_EQ(Sampler(stage, SS_ADDRESSV), 0u) << stage;
    }
    EXPECT_EQ(Call("gpu_get_texrepeat").val, 1);
    Call("gpu_set_tex_filter_ext", {R(3), R(1)});
    EXPECT_EQ(Call("gpu_get_texfilter_ext", {R(3)}).val, 1);
    // The neighbouring stage keeps its value, so the _ext form wrote stage 3 alone.
    EXPECT_EQ(Call("gpu_get_texfilter_ext", {R(2)}).val, 0);
    Call("gpu_set_tex_mip_bias_ext", {R(5), R(-1.5)});
    // An exact comparison works because -1.5 has an exact float form. A value such as 0.1 would
    // come back slightly changed.
    EXPECT_EQ(Call("gpu_get_tex_mip_bias_ext", {R(5)}).val, -1.5);

    // Taken before the refused call, so the check does not depend on which anisotropy the device
    // starts with.
    const uint32_t aniso = Sampler(0, SS_MAXANISO);
    {
        // The capture lasts only for this block, so output of the later calls does not get into
        // it.
        ConsoleCapture console;
        Call("gpu_set_tex_max_aniso", {R(17)});
        EXPECT_TRUE(console.Contains("gpu_set_tex_max_aniso() - value must be between 1 and 16\n"));
    }
    EXPECT_EQ(Sampler(0, SS_MAXANISO), aniso) << "only logged";
    Call("gpu_set_tex_max_aniso", {R(4)});
    // Reading the last stage shows that the valid value reached beyond stage 0.
    EXPECT_EQ(Call("gpu_get_tex_max_aniso_ext", {R(7)}).val, 4);

    // Stages outside 0..7 change nothing and read as the getter's default.
    const RenderStateManager before = g_RenderStateManager;
    // Picks both sides of each limit. If the stage were merely masked to three bits, -8 and 8
    // would both land on stage 0 and -1 on stage 7, which the full comparison below would show.
    for (int32_t stage : {-1, -8, 8, 9})
    {
        Call("gpu_set_tex_filter_ext", {R(stage), R(0)});
        Call("gpu_set_tex_mip_enable_ext", {R(stage), R(7)});
        Call("gpu_set_tex_max_aniso_ext", {R(stage), R(2)});
        EXPECT_EQ(Call("gpu_get_tex_mip_filter_ext", {R(stage)}).val, -1) << stage;
        EXPECT_EQ(Call("gpu_get_texrepeat_ext", {R(stage)}).val, 0) << stage;
    }
    // Compares every sampler state with the copy taken before the loop, because a stray stage
    // number could overwrite a neighbour's entry without any error.
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (uint32_t state = 0; state < RENDERSTATE_SAMPLER_COUNT; ++state)
            EXPECT_EQ(Sampler(stage, state), before.GetSamplerState(stage, state)) << stage << "/" << state;
}

TEST_F(Functions3D, StateMapRoundTrip)
{
    // Sets values that are easy to lose on the way through a map of reals: a mask with all 32 bits
    // set, a fractional bias on a stage other than 0, and a fractional fog start.
    Call("gpu_set_stencil_read_mask", {R(4294967295.0)});
    Call("gpu_set_tex_mip_bias_ext", {R(6), R(0.25)});
    Call("gpu_set_fog", {R(1), R(0x102030), R(3.5), R(99)});
    const RValue index = Call("gpu_get_state");
    {
        // The map pointer is used only while the lock is held. The block ends before the next
        // built-ins run.
        DsMutexScope lock;
        const CDsMap* map = DS_GetMap(static_cast<int32_t>(index.val));
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->Size(), 106);
    }
    // A copy by value, so the changes below do not reach it.
    const RenderStateManager saved = g_RenderStateManager;
    // Changes each of these states after the map was filled. Otherwise a gpu_set_state that did
    // nothing would pass the comparisons.
    Call("gpu_set_stencil_read_mask", {R(3)});
    Call("gpu_set_tex_mip_bias_ext", {R(6), R(2)});
    Call("gpu_set_fog", {R(0), R(0), R(0), R(0)});
    Call("gpu_set_blendmode", {R(1)});
    Call("gpu_set_blendequation", {R(2)});
    Call("gpu_set_state", {index});
    // Stops before 36 because states 36 and 37 are the blend equations, which the map leaves out.
    // The check on RS_BLENDOP below covers that side.
    for (uint32_t state = 1; state < 36; ++state)
        EXPECT_EQ(State(state), saved.GetRenderState(state)) << "render state " << state;
    EXPECT_EQ(State(RS_STENCILREADMASK), 0xFFFFFFFFu);
    // Script equation 2 is stored as 4. It was set after the map was made and survives
    // gpu_set_state.
    EXPECT_EQ(State(RS_BLENDOP), 4u) << "the map does not carry the blend equations";
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (uint32_t state = 0; state < RENDERSTATE_SAMPLER_COUNT; ++state)
            EXPECT_EQ(Sampler(stage, state), saved.GetSamplerState(stage, state)) << stage << "/" << state;

    // Keys that name no stage 0..7 are ignored.
    const uint32_t bias0 = Sampler(0, SS_MIPBIAS), bias1 = Sampler(1, SS_MIPBIAS);
    // Each entry is a key, a number and a string. "mipbias12" would reach stage 1 if only its
    // first digit were read, and "mipbias-1" could reach stage 1 if the sign were skipped, which
    // is why the biases of stages 0 and 1 are saved first.
    const int32_t odd = DsMap_CreateFromTriples(4, "mipbias12", 9.0, nullptr, "mipbias-1", 9.0, nullptr, "maxmip",
                                                 3.0, nullptr, "unknownkey", 1.0, nullptr);
    Call("gpu_set_state", {R(odd)});
    // Sampler states are 32-bit words, and the mip levels are kept as the bit pattern of a float.
    // The comparison therefore uses the bits of 3.0f and not the integer 3.
    EXPECT_EQ(Sampler(0, SS_MAXMIP), std::bit_cast<uint32_t>(3.0f)) << "no number: stage 0";
    EXPECT_EQ(Sampler(0, SS_MIPBIAS), bias0);
    EXPECT_EQ(Sampler(1, SS_MIPBIAS), bias1);
    DsMap_Destroy(odd);
    DsMap_Destroy(static_cast<int32_t>(index.val));
    // The index was valid a moment ago, so this covers a map that has been destroyed, while the
    // refused-values test covers an index that is negative.
    EXPECT_EQ(ErrorOfCall("gpu_set_state", {R(odd)}), "gpu_set_state() - ds_map index is invalid");
}

TEST_F(Functions3D, DeviceInfoFillsAMap)
{
    // A null map must be accepted. The call has no result to check and only has to return.
    GR_GetDeviceInfo(nullptr);
    const int32_t index = Ext_DsMapCreate();
    {
        // Held across both the filling and the reading, since the pointer from DS_GetMap is used
        // throughout the block.
        DsMutexScope lock;
        GR_GetDeviceInfo(DS_GetMap(index));
        const CDsMap* map = DS_GetMap(index);
        EXPECT_EQ(map->Size(), 6);
        const RValue version = Str("GL_VERSION"), size = Str("GL_MAX_TEXTURE_SIZE");
        EXPECT_NE(TextOf(map->Find(&version)->value).find("OpenGL ES"), std::string::npos);
        // Compares with the capabilities instead of a fixed number, because the limit depends on
        // the driver.
        EXPECT_EQ(map->Find(&size)->value.val, GR_GetCapabilities().maxTextureSize);
    }
    DsMap_Destroy(index);
}

TEST_F(Functions3D, PushPopScissorDepthAndCulling)
{
    Call("gpu_set_zfunc", {R(3)});
    Call("gpu_push_state");
    // Overwrites the saved 3, so the check after the pop can tell a restored value from one that
    // never changed.
    Call("gpu_set_zfunc", {R(7)});
    Call("gpu_pop_state");
    EXPECT_EQ(State(RS_ZFUNC), 3u);

    Call("gpu_set_scissor", {R(4), R(5), R(60), R(70)});
    RValue rect = Call("gpu_get_scissor");
    ASSERT_EQ(rect.Kind(), VALUE_OBJECT);
    for (const auto& [member, value] : std::vector<std::pair<const char*, double>>{{"x", 4}, {"y", 5}, {"w", 60}, {"h", 70}})
        EXPECT_EQ(rect.pObj->FindMember(member)->val, value) << member;
    // Has x but neither w nor h. Its x of 1 differs from the current 4, so a partly applied struct
    // would be noticed.
    RValue partial = NewPlainStruct();
    partial.pObj->SetMemberReal("x", 1, 0);
    Call("gpu_set_scissor", {partial});
    int32_t x, y, w, h;
    // Asks the graphics layer directly, so the result does not rest on gpu_get_scissor.
    GR_GL_GetScissor(&x, &y, &w, &h);
    EXPECT_EQ(x, 4) << "a struct without w and h sets nothing";
    // The struct from the getter can be edited and passed back. It still has all four members, so
    // this time the rectangle is taken.
    rect.pObj->SetMemberReal("w", 33, 0);
    Call("gpu_set_scissor", {rect});
    GR_GL_GetScissor(&x, &y, &w, &h);
    EXPECT_EQ(w, 33);

    Call("gpu_set_depth", {R(20000)});
    EXPECT_EQ(Call("gpu_get_depth").val, 20000) << "stored without the clamp";
    Call("gpu_set_sprite_cull", {R(0)});
    // The stored flag has the opposite sense: culling 0 for the script means CullOff is true, and
    // the getter turns it back to 0.
    EXPECT_TRUE(GR_GetSpriteCullOff());
    EXPECT_EQ(Call("gpu_get_sprite_cull").val, 0);
    EXPECT_EQ(Call("draw_flush").val, 0);
    // Drops messages left by earlier calls, so that exactly one is expected after the texture
    // flush.
    Debug_TakeMessages();
    EXPECT_EQ(Call("draw_texture_flush").val, 0);
    const std::vector<DebugMessage> messages = Debug_TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Flushed all textures");
    EXPECT_EQ(messages[0].category, DEBUG_MESSAGE_GRAPHICS);
}

TEST_F(Functions3D, RefusedValuesAndArrays)
{
    struct Case
    {
        const char* call;
        std::vector<RValue> args;
        const char* message;
    };
    // The write flags error spells the name "colour" even when called through the "color" alias. A
    // single argument to the blend mode and write flag setters must be an array, so a plain number
    // gets the array message and not the one about the count.
    const Case cases[] = {
        {"gpu_set_stencil_func", {R(0)}, "Invalid argument cmp_func - should be one of the cmpfunc_* constants"},
        {"gpu_set_stencil_fail", {R(9)}, "Invalid argument stencil_op - should be one of the stencilop_* constants"},
        {"gpu_set_fog", {Arr({R(1), R(2), R(3)})}, "gpu_set_fog() - invalid array (must be 4 values)"},
        {"gpu_set_blendmode_ext", {R(1)}, "gpu_set_blendmode_ext() - invalid array (must be 2 values)"},
        {"gpu_set_blendmode_ext_sepalpha", {R(1)}, "gpu_set_blendmode_ext_sepalpha() - invalid array (must be 4 values)"},
        {"gpu_set_colorwriteenable", {R(1)}, "gpu_set_colourwriteenable() - invalid array (must be 4 values)"},
        {"gpu_set_state", {R(-3)}, "gpu_set_state() - ds_map index is invalid"},
    };
    const RenderStateManager before = g_RenderStateManager;
    // ErrorOfCall gives the text of the script error, or an empty string if the call went through.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.call, c.args), c.message) << c.call;
    // Unlike the state map check, this runs to RENDERSTATE_COUNT, so the blend equations are
    // compared as well.
    for (uint32_t state = 1; state < RENDERSTATE_COUNT; ++state)
        EXPECT_EQ(State(state), before.GetRenderState(state)) << "a refused call changes nothing: " << state;
    // Comparison 0 is refused for the stencil test but accepted for the depth test. The call does
    // change RS_ZFUNC, so it has to come after the loop above.
    EXPECT_EQ(ErrorOfCall("gpu_set_zfunc", {R(0)}), "");
}

TEST_F(Functions3D, EveryWrongCountHasItsMessage)
{
    // Some texts name another function of the family, as the scripts see them.
    struct Case
    {
        const char* call;
        // How many arguments to pass. Where a single array is also allowed, as for gpu_set_fog and
        // gpu_set_blendmode_ext, one argument is not a wrong count, so those rows use 0, 2 or 3.
        int32_t argc;
        const char* message;
    };
    // The texts are compared in full, so each must match what the built-in raises to the letter.
    // The spellings texfilter and tex_filter share one text, and so do texrepeat and tex_repeat.
    const Case cases[] = {
        {"gpu_set_stencil_enable", 0, "gpu_set_stencil_enable() - should be passed a single parameter"},
        {"gpu_set_stencil_func", 0, "gpu_set_stencil_func() - should be given a single parameter"},
        {"gpu_set_stencil_ref", 0, "gpu_set_stencil_ref() - should be given a single parameter"},
        {"gpu_set_stencil_read_mask", 0, "gpu_set_stencil_read_mask() - should be given a single parameter"},
        {"gpu_set_stencil_write_mask", 0, "gpu_set_stencil_write_mask() - should be given a single parameter"},
        {"gpu_set_stencil_fail", 0, "gpu_set_stencil_fail() - should be passed a single parameter"},
        {"gpu_set_stencil_depth_fail", 0, "gpu_set_stencil_depth_fail() - should be passed a single parameter"},
        {"gpu_set_stencil_pass", 0, "gpu_set_stencil_pass() - should be passed a single parameter"},
        {"gpu_set_blendenable", 0, "gpu_set_blendenable() - wrong number of parameters (takes a single true/false parameter)"},
        {"gpu_set_ztestenable", 0, "gpu_set_ztestenable() - wrong number of parameters (takes a single true/false parameter)"},
        {"gpu_set_zwriteenable", 0, "gpu_set_zwriteenable() - wrong number of parameters (takes a single true/false parameter)"},
        {"gpu_set_alphatestenable", 0, "gpu_set_alphatestenable() - wrong number of parameters (takes a single true/false parameter)"},
        {"gpu_set_zfunc", 0, "gpu_set_zfunc() - should be passed a single parameter"},
        {"gpu_set_cullmode", 0, "gpu_set_cullmode() - should be passed a single parameter"},
        {"gpu_set_blendmode", 0, "gpu_set_blendmode() - should be passed a single parameter"},
        {"gpu_set_blendequation", 0, "gpu_set_blendequation() - should be passed a single parameter"},
        {"gpu_set_alphatestref", 0, "gpu_set_alphatestref() - wrong number of parameters (takes a single alpha value (0-255) parameter)"},
        {"gpu_set_fog", 2, "gpu_set_fog() - wrong number of parameters (parameters are (enable, color, start, end))"},
        {"gpu_set_blendmode_ext", 0, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext", 3, "gpu_set_blendmode_ext() - should be passed two parameters"},
        {"gpu_set_blendmode_ext_sepalpha", 3, "gpu_set_blendmode_ext_sepalpha() - should be passed four parameters"},
        {"gpu_set_blendequation_sepalpha", 1, "gpu_set_blendequation() - should be passed two parameters"},
        {"gpu_set_colorwriteenable", 3, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_colourwriteenable", 3, "gpu_set_colourwriteenable() - should be passed four parameters"},
        {"gpu_set_texfilter", 0, "gpu_set_texfilter() - should be passed a single parameter"},
        {"gpu_set_tex_filter", 0, "gpu_set_texfilter() - should be passed a single parameter"},
        {"gpu_set_texfilter_ext", 1, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_set_tex_filter_ext", 1, "gpu_set_texfilter_ext() - incorrect number of parameters, should be (stage,linear)"},
        {"gpu_set_texrepeat", 0, "gpu_set_texrepeat() - should be passed a single parameter"},
        {"gpu_set_tex_repeat", 0, "gpu_set_texrepeat() - should be passed a single parameter"},
        {"gpu_set_texrepeat_ext", 1, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
        {"gpu_set_tex_repeat_ext", 1, "gpu_set_texrepeat_ext() - incorrect number of parameters, should be (stage,repeat)"},
        {"gpu_set_tex_mip_filter", 0, "gpu_set_texmipfilter() - should be passed a single parameter"},
        {"gpu_set_tex_mip_filter_ext", 1, "gpu_set_texmipfilter_ext() - incorrect number of parameters, should be (stage,filter)"},
        {"gpu_set_tex_mip_bias", 0, "gpu_set_texmipbias() - should be passed a single parameter"},
        {"gpu_set_tex_mip_bias_ext", 1, "gpu_set_texmipbias_ext() - incorrect number of parameters, should be (stage,bias)"},
        {"gpu_set_tex_min_mip", 0, "gpu_set_texminmip() - should be passed a single parameter"},
        {"gpu_set_tex_min_mip_ext", 1, "gpu_set_texminmip_ext() - incorrect number of parameters, should be (stage,minmip)"},
        {"gpu_set_tex_max_mip", 0, "gpu_set_texmaxmip() - should be passed a single parameter"},
        {"gpu_set_tex_max_mip_ext", 1, "gpu_set_texmaxmip_ext() - incorrect number of parameters, should be (stage,maxmip)"},
        {"gpu_set_tex_max_aniso", 0, "gpu_set_texmaxaniso() - should be passed a single parameter"},
        {"gpu_set_tex_max_aniso_ext", 1, "gpu_set_texmaxaniso_ext() - incorrect number of parameters, should be (stage,maxaniso)"},
        {"gpu_set_tex_mip_enable", 0, "gpu_set_texmipenable() - should be passed a single parameter"},
        {"gpu_set_tex_mip_enable_ext", 1, "gpu_set_texmipenable_ext() - incorrect number of parameters, should be (stage,mipenable)"},
        {"gpu_get_stencil_enable", 1, "gpu_get_stencil_enable() - shouldn't take any arguments"},
        {"gpu_get_stencil_func", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_ref", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_read_mask", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_write_mask", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_fail", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_depth_fail", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_stencil_pass", 1, "gpu_get_stencil_func() - shouldn't take any arguments"},
        {"gpu_get_blendenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_ztestenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_zwriteenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_alphatestenable", 1, "gpu_get_blendenable() - shouldn't take any arguments"},
        {"gpu_get_zfunc", 1, "gpu_get_zfunc() - shouldn't take any arguments"},
        {"gpu_get_cullmode", 1, "gpu_get_zfunc() - shouldn't take any arguments"},
        {"gpu_get_alphatestref", 1, "gpu_get_zfunc() - shouldn't take any arguments"},
        {"gpu_get_depth", 1, "gpu_get_depth() - shouldn't take any arguments"},
        {"gpu_get_sprite_cull", 1, "gpu_get_sprite_cull() - shouldn't take any arguments"},
        {"gpu_get_blendmode", 1, "gpu_get_blendmode() - shouldn't take any arguments"},
        {"gpu_get_blendmode_ext", 1, "gpu_get_blendmode_ext() - shouldn't take any arguments"},
        {"gpu_get_blendmode_ext_sepalpha", 1, "gpu_get_blendmode_ext_sepalpha() - shouldn't take any arguments"},
        {"gpu_get_blendequation", 1, "gpu_get_blendequation() - shouldn't take any arguments"},
        {"gpu_get_blendequation_sepalpha", 1, "gpu_get_blendequation_sepalpha() - shouldn't take any arguments"},
        {"gpu_get_blendmode_src", 1, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_blendmode_dest", 1, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_blendmode_srcalpha", 1, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_blendmode_destalpha", 1, "gpu_get_blendmode_src() - shouldn't take any arguments"},
        {"gpu_get_colorwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_colourwriteenable", 1, "gpu_get_colorwriteenable_r() - shouldn't take any arguments"},
        {"gpu_get_texfilter", 1, "gpu_get_texfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_filter", 1, "gpu_get_texfilter() - shouldn't take any arguments"},
        {"gpu_get_texfilter_ext", 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_filter_ext", 0, "gpu_get_texfilter_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_texrepeat", 1, "gpu_get_texrepeat() - shouldn't take any arguments"},
        {"gpu_get_tex_repeat", 1, "gpu_get_texrepeat() - shouldn't take any arguments"},
        {"gpu_get_texrepeat_ext", 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_repeat_ext", 0, "gpu_get_texrepeat_ext() - wrong number of arguments - should take stage index"},
        {"gpu_get_tex_mip_filter", 1, "gpu_get_texmipfilter() - shouldn't take any arguments"},
        {"gpu_get_tex_mip_filter_ext", 0, "gpu_get_texmipfilter_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_mip_bias", 1, "gpu_get_texmipbias() - shouldn't take any parameters"},
        {"gpu_get_tex_mip_bias_ext", 0, "gpu_get_texmipbias_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_min_mip", 1, "gpu_get_texminmip() - shouldn't take any parameters"},
        {"gpu_get_tex_min_mip_ext", 0, "gpu_get_texminmip_ext() - incorrect number of parameters, should take stage index"},
        {"gpu_get_tex_max_mip", 1, "gpu_get_texmaxmip() - shouldn't take any parameters"},
        {"gpu_get_tex_max_mip_ext", 0, "gpu_get_texmaxmip_ext() - should take stage index"},
        {"gpu_get_tex_max_aniso", 1, "gpu_get_texmaxaniso() - shouldn't take any parameters"},
        {"gpu_get_tex_max_aniso_ext", 0, "gpu_get_texmaxaniso_ext() - should take stage index"},
        {"gpu_get_tex_mip_enable", 1, "gpu_get_texmipenable() - shouldn't take any parameters"},
        {"gpu_get_tex_mip_enable_ext", 0, "gpu_get_texmipenable_ext() - should take stage index"},
        {"gpu_set_sprite_cull", 0, "gpu_set_sprite_cull() - should be given a single parameter"},
        {"gpu_set_depth", 0, "gpu_set_depth() - wrong number of parameters (takes a single numeric parameter)"},
    };
    // Taken once for the whole table, so a refused call in any row that still wrote a state is
    // caught by the loops below.
    const RenderStateManager before = g_RenderStateManager;
    // Passes argc copies of the number 1, which gives each row nothing but its count to go wrong
    // on.
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.call, std::vector<RValue>(static_cast<size_t>(c.argc), R(1))), c.message)
            << c.call << " with " << c.argc;
    for (uint32_t state = 1; state < RENDERSTATE_COUNT; ++state)
        EXPECT_EQ(State(state), before.GetRenderState(state)) << "a refused call changes nothing: " << state;
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (uint32_t state = 0; state < RENDERSTATE_SAMPLER_COUNT; ++state)
            EXPECT_EQ(Sampler(stage, state), before.GetSamplerState(stage, state)) << stage << "/" << state;
    // The cull flag is not in the state manager, so the snapshot does not cover it and it needs
    // its own check.
    EXPECT_FALSE(GR_GetSpriteCullOff());
}

TEST_F(Functions3D, MatrixBuilders)
{
    EXPECT_EQ(ErrorOfCall("matrix_get", {R(3)}), "Illegal matrix type");
    // The arguments are position, rotation in degrees and scale, three of each. The translation
    // lands in elements 12 to 14, that is in the last row.
    const std::vector<double> rotated = Reals3D(Call("matrix_build", {R(10), R(20), R(0), R(0), R(0), R(90), R(1), R(1), R(1)}));
    ASSERT_EQ(rotated.size(), 16u);
    EXPECT_EQ(rotated[12], 10);
    EXPECT_EQ(rotated[13], 20);
    // Pairs of element and value for a turn of 90 degrees about z: the cosines at 0 and 5 vanish,
    // and the sines give -1 at 1 and 1 at 4. The comparison needs a tolerance because the cosine
    // of a rounded angle need not be exactly 0.
    const double expected[4][2] = {{0, 0}, {1, -1}, {4, 1}, {5, 0}};
    for (const auto& [element, value] : expected)
        EXPECT_NEAR(rotated[static_cast<size_t>(element)], value, 1e-6) << element;
    // Without a rotation the scale stands alone on the diagonal, and the values can be compared
    // exactly.
    EXPECT_EQ(Reals3D(Call("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(2), R(3), R(4)})),
              (std::vector<double>{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
    EXPECT_EQ(ErrorOfCall("matrix_build", {R(1)}), "Illegal argument count or type");

    const RValue translate = Call("matrix_build", {R(5), R(6), R(7), R(0), R(0), R(0), R(1), R(1), R(1)});
    // Three coordinates are taken as a point with w = 1, so the translation applies: 1 + 5, 2 + 6,
    // 3 + 7.
    EXPECT_EQ(Reals3D(Call("matrix_transform_vertex", {translate, R(1), R(2), R(3)})), (std::vector<double>{6, 8, 10}));
    // With w given as 0 the translation drops out and the vector comes back unchanged. Passing w
    // also makes the result four elements long.
    EXPECT_EQ(Reals3D(Call("matrix_transform_vertex", {translate, R(1), R(2), R(3), R(0)})),
              (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(ErrorOfCall("matrix_transform_vertex", {Arr({R(1), R(2)}), R(1), R(2), R(3)}), "Illegal matrix")
        << "a short array is refused, not read past";
    EXPECT_EQ(ErrorOfCall("matrix_transform_vertex", {R(1), R(1), R(2), R(3)}), "Illegal argument type");

    const RValue scale = Call("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(2), R(2), R(2)});
    const std::vector<double> product = Reals3D(Call("matrix_multiply", {translate, scale}));
    // The translation (5, 6, 7) doubled is (10, 12, 14). In the other order it would stay (5, 6,
    // 7), so this pins down the order of the factors.
    EXPECT_EQ((std::vector<double>{product[12], product[13], product[14]}), (std::vector<double>{10, 12, 14}))
        << "a × b applies a first: the translation is scaled";
    // The three refusals are a wrong count, a second argument that is no array, and an array of
    // the wrong length. Each has its own text.
    EXPECT_EQ(ErrorOfCall("matrix_multiply", {translate}), "Illegal argument count expected 2 got 1");
    EXPECT_EQ(ErrorOfCall("matrix_multiply", {translate, R(1)}), "Illegal argument type expected array");
    EXPECT_EQ(ErrorOfCall("matrix_multiply", {translate, Arr({R(1)})}), "Illegal matrix expected array with 16 elements");

    std::vector<double> zeroRow = Reals3D(translate);
    // Clears the second row, which makes the determinant 0. A matrix that cannot be inverted gives
    // undefined and not a script error.
    zeroRow[4] = zeroRow[5] = zeroRow[6] = zeroRow[7] = 0;
    EXPECT_EQ(Call("matrix_inverse", {Matrix3D(zeroRow)}).Kind(), VALUE_UNDEFINED);
    const std::vector<double> inverse =
        Reals3D(Call("matrix_inverse", {Call("matrix_build", {R(5), R(0), R(0), R(0), R(0), R(0), R(2), R(2), R(2)})}));
    // The matrix maps x to 2x + 5, so its inverse maps x to 0.5x - 2.5. These are elements 0 and
    // 12.
    EXPECT_NEAR(inverse[0], 0.5, 1e-6);
    EXPECT_NEAR(inverse[12], -2.5, 1e-6);
    EXPECT_EQ(ErrorOfCall("matrix_inverse", {Arr({})}), "matrix_inverse: Illegal matrix expected array with 16 elements");
    // A zero width or height would mean dividing by zero in the projection, so it is refused
    // before anything is built. The same holds for the field of view and the aspect below.
    EXPECT_EQ(ErrorOfCall("matrix_build_projection_perspective", {R(0), R(1), R(1), R(2)}),
              "matrix_build_projection_perspective() - can't have width or height of zero");
    EXPECT_EQ(ErrorOfCall("matrix_build_projection_perspective_fov", {R(60), R(0), R(1), R(2)}),
              "matrix_build_projection_perspective_fov() - can't have fov or aspect of zero");

    // Starts from the identity, so that reading back the translation afterwards proves the second
    // matrix_set took effect.
    Call("matrix_set", {R(2), Call("matrix_build_identity")});
    EXPECT_EQ(Reals3D(Call("matrix_get", {R(2)})), Reals3D(Call("matrix_build_identity")));
    Call("matrix_set", {R(2), translate});
    EXPECT_EQ(Reals3D(Call("matrix_get", {R(2)})), Reals3D(translate));
    // A value that is no array and an array that is too short are told apart by their messages.
    EXPECT_EQ(ErrorOfCall("matrix_set", {R(2), R(4)}), "Illegal argument type, expecting matrix");
    EXPECT_EQ(ErrorOfCall("matrix_set", {R(2), Arr({R(4)})}), "Illegal matrix");
}

TEST_F(Functions3D, MatrixStack)
{
    // The stack belongs to the script functions and not to the test, so it is cleared before its
    // depth matters.
    Call("matrix_stack_clear");
    const RValue m = Call("matrix_build", {R(1), R(2), R(3), R(0), R(0), R(0), R(1), R(1), R(1)});
    Call("matrix_stack_push", {m});
    EXPECT_EQ(Reals3D(Call("matrix_stack_top")), Reals3D(m)) << "pushed onto the identity base";
    Call("matrix_stack_clear");
    // Fifty pushes fit above the base, and the next one is refused. Without an argument a push
    // needs no matrix, and checking each for an empty error shows at which depth a failure begins.
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ(ErrorOfCall("matrix_stack_push", {}), "") << i;
    EXPECT_EQ(ErrorOfCall("matrix_stack_push", {}), "matrix_stack_push() - stack is full");
    for (int32_t i = 0; i < 50; ++i)
    {
        // Checked before each pop, so it sees depths 50 down to 1. Only depth 0, with just the
        // base left, counts as empty.
        EXPECT_EQ(Call("matrix_stack_is_empty").val, 0) << i;
        Call("matrix_stack_pop");
    }
    EXPECT_EQ(Call("matrix_stack_is_empty").val, 1);
    // Replaces the top without adding a level. At depth 0 the top is the base itself, which is why
    // the pop that follows has something to reset.
    Call("matrix_stack_set", {m});
    EXPECT_EQ(Reals3D(Call("matrix_stack_top")), Reals3D(m));
    Call("matrix_stack_pop");
    EXPECT_EQ(Reals3D(Call("matrix_stack_top")), Reals3D(Call("matrix_build_identity")))
        << "a pop at depth 0 resets the base";
    // Both built-ins check for an array first and for its length second, with separate texts for
    // the two.
    EXPECT_EQ(ErrorOfCall("matrix_stack_push", {R(1)}), "matrix_stack_push() - argument must be matrix");
    EXPECT_EQ(ErrorOfCall("matrix_stack_push", {Arr({R(1)})}), "matrix_stack_push() - matrix not valid");
    EXPECT_EQ(ErrorOfCall("matrix_stack_set", {R(1)}), "matrix_stack_set() - expects matrix");
    EXPECT_EQ(ErrorOfCall("matrix_stack_set", {Arr({R(1)})}), "matrix_stack_set() - Illegal matrix");
    EXPECT_EQ(Call("matrix_stack_is_empty").val, 1) << "refused pushes leave the stack";
}

TEST_F(Functions3D, LightsInBothForms)
{
    // Has no alpha. The light store fills it in, so the colours read back below are c with
    // 0xFF000000 added.
    const uint32_t c = 0x00336699u;
    Call("draw_light_define_direction", {R(0), R(0), R(0), R(2), R(c)});
    // A reference to the live store and not a copy, so the later checks see each new light without
    // fetching it again.
    const GRScriptLights& script = Lights_GetScript();
    // The direction (0, 0, 2) is brought to length 1 and reversed for this form, giving (0, 0,
    // -1), with 1 as the fourth value.
    EXPECT_EQ(std::vector<float>(script.direction[0], script.direction[0] + 4), (std::vector<float>{0, 0, -1, 1}));
    // The array holds the enabled flag, the type (0 for a direction, 1 for a point), three
    // coordinates, the range and the colour. The getter gives back the normalised direction with
    // its original sign, (0, 0, 1).
    EXPECT_EQ(Reals3D(Call("draw_light_get", {R(0)})), (std::vector<double>{0, 0, 0, 0, 1, 1, c | 0xFF000000u}));
    EXPECT_EQ(Lights_GetDevice().position[0][2], 1.0f) << "the device form keeps the normalised direction";

    Call("draw_light_define_point", {R(1), R(4), R(5), R(6), R(0), R(c)});
    EXPECT_EQ(script.posRange[1][3], 0.0f);
    // A range of 0 becomes 0.001 in the device form only. The script form and the getter keep the
    // 0 that was passed.
    EXPECT_EQ(Lights_GetDevice().range[1], 0.001f);
    EXPECT_EQ(Reals3D(Call("draw_light_get", {R(1)})), (std::vector<double>{0, 1, 4, 5, 6, 0, c | 0xFF000000u}));

    for (int32_t light : {0, 2})
        Call("draw_light_define_direction", {R(light), R(1), R(0), R(0), R(c)});
    // Light 1 is defined again, now with a range of 10, so no light with a range of 0 is left when
    // the lights are enabled.
    for (int32_t light : {1, 3, 4})
        Call("draw_light_define_point", {R(light), R(0), R(0), R(0), R(10), R(c)});
    for (int32_t light : {0, 1, 2, 3, 4})
        Call("draw_light_enable", {R(light), R(1)});
    // Five lights are on, two directions and three points, yet the device count is 3. The script
    // form keeps a flag for each light number, as the check on light 4 shows.
    EXPECT_EQ(Lights_GetDevice().count, 3);
    EXPECT_EQ(script.enabled[4], 1.0f);

    Call("draw_light_define_ambient", {R(0x01020304)});
    // The ambient colour comes back exactly as it was passed. Its top byte 0x01 is not replaced by
    // 0xFF as it is for the colours of single lights.
    EXPECT_EQ(Call("draw_light_get_ambient").val, 0x01020304);
    Call("draw_set_lighting", {R(1)});
    EXPECT_EQ(Call("draw_get_lighting").val, 1);
    EXPECT_EQ(State(RS_LIGHTING), 1u);

    // Index 8 is the first one past the end. All three get six arguments, as many as a point light
    // takes, and each must answer with the message about the index.
    for (const char* call : {"draw_light_enable", "draw_light_define_direction", "draw_light_define_point"})
        EXPECT_EQ(ErrorOfCall(call, {R(8), R(1), R(1), R(1), R(1), R(1)}),
                  "Light index out of range - must be between 0 and 7 (inclusive)")
            << call;
    // The lower limit needs its own case, because a check against 8 alone would let a negative
    // index through.
    EXPECT_EQ(ErrorOfCall("draw_light_enable", {R(-1), R(1)}),
              "Light index out of range - must be between 0 and 7 (inclusive)");
    // The getter words its range error differently from the setters, so it cannot share their
    // table.
    EXPECT_EQ(ErrorOfCall("draw_light_get", {R(8)}), "draw_light_get() - light index out of range");
    EXPECT_EQ(ErrorOfCall("draw_light_get", {}), "draw_light_get() - wrong number of arguments - should take light index");
}
} // namespace
