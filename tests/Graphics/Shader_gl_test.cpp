// Shader assets from the SHDR chunk, the current shader's uniforms, matrices and lights, and the
// "Shaders.." built-ins, checked through GL's own uniform values and read-back pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "DrawTest.h"
#include "TestGame.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Function/Function_3D.h"
#include "Function/Function_Shader.h"
#include "Graphics/Graphics_Lights.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "host/GLTable.h"

namespace
{
// Default vertex stage for ShaderTestEntry. It takes element 4 of `qf_Matrices`, which
// MatricesAndLightsFollowTheCurrentShader compares with the world-view-projection matrix, so quads
// can be given in display coordinates. Colour and texture coordinates pass through unchanged,
// which lets the fragment stages compute pixels that a test can predict.
constexpr const char* kShaderTestVertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 qf_Matrices[5];
varying vec4 v_colour;
varying vec2 v_uv;
void main()
{
    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = in_Colour;
    v_uv = in_TextureCoord;
}
)";

// Every uniform is used (a tiny share of each reaches the colour), so all stay active.
constexpr const char* kShaderTestFragment = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform vec4 u_tint;
uniform vec4 u_arr[2];
uniform mat4 u_mats[2];
uniform int u_count;
uniform vec4 qf_Lights_Direction[8];
uniform vec4 qf_Lights_PosRange[8];
uniform vec4 qf_Lights_Colour[8];
uniform vec4 qf_AmbientColour;
uniform bool qf_LightingEnabled;
void main()
{
    vec4 s = u_tint + u_arr[0] + u_arr[1] + u_mats[0][0] + u_mats[1][3] + float(u_count) +
             qf_Lights_Direction[0] + qf_Lights_Direction[7] + qf_Lights_PosRange[0] + qf_Lights_PosRange[7] +
             qf_Lights_Colour[0] + qf_Lights_Colour[7] + qf_AmbientColour;
    if (qf_LightingEnabled) s += vec4(1.0);
    gl_FragColor = texture2D(qf_BaseTexture, v_uv) * v_colour + s * 0.000001;
}
)";

// Reads the fog and alpha-test uniforms that the draw call feeds to game shaders too.
constexpr const char* kShaderTestStates = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform bool qf_AlphaTestEnabled;
uniform float qf_AlphaRefValue;
uniform vec4 qf_FogColour;
uniform bool qf_PS_FogEnabled;
void main()
{
    if (qf_AlphaTestEnabled && v_colour.a <= qf_AlphaRefValue) discard;
    gl_FragColor = qf_PS_FogEnabled ? qf_FogColour : v_colour;
}
)";

// Noise and mask only: no base texture, so the batch binds its texture on no stage.
constexpr const char* kShaderTestNoiseMask = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D u_noise;
uniform sampler2D u_mask;
void main()
{
    gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0) + (texture2D(u_noise, v_uv) + texture2D(u_mask, v_uv)) * 0.000001;
}
)";

// One vec4 of the fragment stage and nothing else: its draws take the uniform per vertex.
constexpr const char* kShaderTestFlat = R"(precision mediump float;
varying vec4 v_colour;
varying vec2 v_uv;
uniform sampler2D qf_BaseTexture;
uniform lowp vec4 u_colour;
void main()
{
    gl_FragColor = vec4(u_colour.rgb, texture2D(qf_BaseTexture, v_uv).a * u_colour.a * v_colour.a);
}
)";

// The same colour read in the vertex stage: a program of its own, drawn once per value.
constexpr const char* kShaderTestVertexColour = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec2 in_TextureCoord;
uniform mat4 qf_Matrices[5];
uniform vec4 u_colour;
varying vec4 v_colour;
void main()
{
    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);
    v_colour = u_colour * in_Colour;
}
)";
// Fragment partner of the stage above. It declares no uniform, so `u_colour` belongs to the vertex
// stage alone and the program has no sampler.
constexpr const char* kShaderTestVaryingColour = R"(precision mediump float;
varying vec4 v_colour;
void main()
{
    gl_FragColor = v_colour;
}
)";

// Builds an entry that compiles by default; tests then replace the single part they are about. An
// empty `fragment` gives a shader that is refused as invalid, and a malformed one gives a GL
// compile error.
datafile::ShaderEntry ShaderTestEntry(const char* name, const char* fragment = kShaderTestFragment)
{
    datafile::ShaderEntry e;
    e.name = name;
    e.vertex = kShaderTestVertex;
    e.fragment = fragment;
    // Same order as the members of GRVertex24 as the quads fill them: position, colour, texture
    // coordinates.
    e.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    return e;
}

// Position in the vector becomes the shader index. A nullopt element is written as an entry offset
// of 0, so it still takes up an index and the shaders after it keep theirs.
std::vector<uint8_t> ShaderTestFile(const std::vector<std::optional<datafile::ShaderEntry>>& shaders)
{
    datafile::Writer w;
    w.GEN8({});
    w.SHDR(shaders);
    return w.Finish();
}

// A quad of layout 24 over the whole display in the current colour.
void ShaderTestQuad(CGLTexture* texture, uint32_t colour)
{
    // Six vertices make two triangles that share the diagonal from (0, 0) to (w, h). They are only
    // queued here; the pixels appear once the batch is flushed, so tests take DrawTest_Frame()
    // before looking at pixels or at state set by the draw.
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, texture, 24, 6));
    const float w = GLTest::kWidth, h = GLTest::kHeight;
    const float corners[6][2] = {{0, 0}, {w, 0}, {w, h}, {w, h}, {0, h}, {0, 0}};
    for (int32_t i = 0; i < 6; ++i)
        v[i] = GRVertex24{corners[i][0], corners[i][1], 0, colour, corners[i][0] / w, corners[i][1] / h};
}

// Fixture that loads a small game file made in memory and calls the built-ins by name. Shaders,
// textures, buffers, lights and the function table are process-wide state, so SetUp fills the
// table afresh and TearDown clears what a test may have left behind.
class Shaders : public DrawTest
{
  protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // The table is emptied before the two Init calls, so it starts without registrations left
        // from elsewhere.
        Code_Function_Free();
        InitShaderFunctions();
        Init3DFunctions();
    }
    void TearDown() override
    {
        // One test switches the API to 0, so it goes back to 1 before anything is flushed or
        // freed. The flush then comes ahead of the resets, while the shaders and textures that
        // pending vertices were queued with still exist.
        GR_SetGraphicsApi(1);
        GR_Batch_Flush();
        Shader_Reset();
        testgame::Remove();
        Buffer_FreeAll();
        GR_Texture_FreeAll();
        Lights_Reset();
        Code_Function_Free();
        DrawTest::TearDown();
    }
    // A failed ASSERT leaves only this function, not the calling test, so a bad load is reported
    // here and the test body still runs on.
    void Load(const std::vector<std::optional<datafile::ShaderEntry>>& shaders)
    {
        // Kept in a member, not a local, so the bytes outlive the load and last until the fixture
        // is destroyed, after TearDown has removed the game.
        m_file = ShaderTestFile(shaders);
        ASSERT_TRUE(testgame::Load(m_file, testgame::Shaders));
    }
    // The values GL holds for the uniform `name` of shader `index`'s program.
    std::vector<float> UniformValues(int32_t index, const char* name, size_t count = 4)
    {
        // Looks the uniform up through GL instead of the program's own uniform list, so the check
        // does not depend on the code under test. The shader must have a program. `count` must be
        // at least the number of components GL writes: 1 for an int or bool, 4 for a vec4, 16 for
        // a mat4.
        const GLProgram* program = ShaderManager_Get(Shader_Data(index)->programIndex);
        // The -99 filler is a value no test sets, so a uniform that was not found cannot pass for
        // one that holds zeros.
        std::vector<float> values(count, -99.0f);
        const GLint location = host::g_GL.GetUniformLocation(program->program, name);
        EXPECT_GE(location, 0) << name;
        if (location >= 0) host::g_GL.GetUniformfv(program->program, location, values.data());
        return values;
    }
    // The result is an index into the `uniforms` list of that shader's program, not a GL location,
    // and is -1 when the name is unknown. A handle therefore has meaning only for the shader it
    // was asked from.
    double Handle(int32_t index, const char* name) { return Call("shader_get_uniform", {R(index), Str(name)}).val; }
    std::vector<uint8_t> m_file;
};

TEST_F(Shaders, ChunkEntriesSlotsAndFailedShaders)
{
    datafile::ShaderEntry extended = ShaderTestEntry("extended");
    extended.extended = true;
    // Only block 1 gets bytes, so after loading dataSize[1] must be 3 and data[0] must stay null.
    // The block also lengthens the entry, which would throw off the later ones if its size were
    // misjudged.
    extended.blocks[1] = {7, 8, 9};
    // Two different failures follow: an empty fragment is reported with the fixed text "Invalid
    // shader", while the broken source reaches the GL compiler and keeps the compiler's log as its
    // error.
    datafile::ShaderEntry emptyFragment = ShaderTestEntry("empty", "");
    datafile::ShaderEntry broken = ShaderTestEntry("broken", "precision mediump float;\nvoid main() { nonsense }\n");
    // Must exist before Load, since the messages checked below are printed while the shaders are
    // being built.
    ConsoleCapture console;
    // Indices used below: 0 plain, 1 empty slot, 2 extended, 3 empty fragment, 4 broken source, 5
    // noise and mask.
    Load({ShaderTestEntry("plain"), std::nullopt, extended, emptyFragment, broken,
          ShaderTestEntry("noise", kShaderTestNoiseMask)});
    ASSERT_EQ(Shader_Count(), 6);

    EXPECT_FALSE(Shader_Exists(1)) << "an entry offset of 0 leaves its slot empty";
    EXPECT_STREQ(Shader_GetName(1), "<undefined>");
    const CShader* ext = Shader_Data(2);
    // ASSERT, not EXPECT, because the pointer is dereferenced in the next checks.
    ASSERT_NE(ext, nullptr);
    EXPECT_STREQ(ext->name, "extended");
    ASSERT_EQ(ext->attributeNames.size(), 3u);
    EXPECT_STREQ(ext->attributeNames[2], "in_TextureCoord");
    EXPECT_EQ(ext->dataSize[1], 3);
    ASSERT_NE(ext->data[1], nullptr);
    EXPECT_EQ(ext->data[1][2], 9) << "the precompiled block is found past the attribute list";
    EXPECT_EQ(ext->data[0], nullptr);
    EXPECT_TRUE(ext->error.empty());
    EXPECT_EQ(Shader_FindByName("noise"), 5) << "the entries after the extended one are read in place";
    EXPECT_EQ(Shader_FindByName("nois"), -1);
    // The list holds slots with an entry, whether or not they compiled: 3 and 4 failed and are
    // still listed, and only the empty slot 1 is left out.
    std::vector<int32_t> ids;
    Shader_ListIds(&ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2, 3, 4, 5}));

    EXPECT_TRUE(console.Contains("Invalid shader (is it marked as incompatible type for this target?) \"empty\":\n"));
    EXPECT_EQ(Shader_Data(3)->error, "Invalid shader");
    EXPECT_EQ(Call("shader_is_compiled", {R(3)}).val, 0);
    EXPECT_EQ(Call("shader_is_compiled", {R(0)}).val, 1);

    const CShader* failed = Shader_Data(4);
    EXPECT_FALSE(failed->error.empty());
    EXPECT_NE(failed->error, "Invalid shader") << "GL's log is the error text";
    EXPECT_TRUE(console.Contains("Error compiling shader:\n"));
    // A failed shader has program -1 but base-texture stage 0, the same stage as the working
    // shader 0. Stage -1 is seen below for shader 5, which compiled but has no `qf_BaseTexture`.
    EXPECT_EQ(failed->programIndex, -1);
    EXPECT_EQ(failed->baseTextureStage, 0);
    for (int32_t handle : failed->cachedUniforms)
        EXPECT_EQ(handle, 0) << "a failed shader caches 0, not -1";

    EXPECT_EQ(Shader_Data(0)->baseTextureStage, 0);
    EXPECT_EQ(Shader_Data(5)->baseTextureStage, -1);
    // Sampler indices count from 0 even though neither sampler is the base texture.
    EXPECT_EQ(Shader_GetSamplerIndex(Shader_Data(5), "u_noise"), 0);
    EXPECT_EQ(Shader_GetSamplerIndex(Shader_Data(5), "u_mask"), 1);
}

TEST_F(Shaders, WithoutTheShaderPipelineNothingBuildsOrSets)
{
    // Has to come before Load, because the load is where programs are built. The file itself still
    // loads, leaving a slot with a name but no program.
    GR_SetGraphicsApi(0);
    ConsoleCapture console;
    Load({ShaderTestEntry("plain")});
    EXPECT_TRUE(console.Contains("NOGL2!!! Shader_Load\n"));
    EXPECT_EQ(Shader_Data(0)->programIndex, -1);
    EXPECT_EQ(Call("shader_is_compiled", {R(0)}).val, 0);
    EXPECT_EQ(Call("shaders_are_supported").val, 0);
    // Index 0 is a filled slot, so the set is a legal call; the uniform lookup still gives -1 and
    // the direct setter returns false, since there is no program to act on.
    Call("shader_set", {R(0)});
    EXPECT_EQ(Call("shader_get_uniform", {R(0), Str("u_tint")}).val, -1);
    const double values[4] = {1, 2, 3, 4};
    EXPECT_FALSE(Shader_SetUniformFloats(0, 4, values));
}

// Every case starts from a freshly written file with one good entry and changes a single 32-bit
// word, so a refused load can be put down to that word alone.
TEST_F(Shaders, DamagedEntriesFailTheLoad)
{
    // Which word of the file is overwritten, and with what: the slot's entry offset (`slot`) or a
    // field of the entry (`entry` + field offset).
    struct Case
    {
        const char* what;
        bool inSlot;
        uint32_t field;
        uint32_t value;
    };
    // Field offsets inside an entry: 0 is the name, 12 the fragment text, 40 the attribute count
    // and 44 the first attribute name. The values near 2^32 test the bounds arithmetic: 0xFFFFFFF0
    // + 16 is 0 in 32 bits, so a check that adds before comparing would let it through. As a
    // signed count, 0xFFFFFFFF is -1.
    const Case cases[] = {
        {"entry outside the file", true, 0, 0x7FFFFFF0u},
        {"entry overlapping the end", true, 0, 0xFFFFFFFFu},
        {"name text outside the file", false, 0, 0x7FFFFFF0u},
        {"fragment text outside the file", false, 12, 0xFFFFFFF0u},
        {"attribute count past the file", false, 40, 0x10000000u},
        {"negative attribute count", false, 40, 0xFFFFFFFFu},
        {"attribute name outside the file", false, 44, 0x7FFFFFF0u},
    };
    for (const Case& c : cases)
    {
        datafile::Writer w;
        w.GEN8({});
        const datafile::ChunkInfo chunk = w.SHDR({ShaderTestEntry("victim")});
        std::vector<uint8_t> file = w.Finish();
        // The offset of slot 0 is the second word of the chunk's body.
        const uint32_t slot = chunk.bodyOffset + 4;
        uint32_t entry;
        // Read before the word is overwritten. The offset counts from the start of the file, so
        // for the attribute count the patched word is at entry + 40. memcpy avoids assuming that
        // the bytes are aligned for a uint32_t.
        std::memcpy(&entry, &file[slot], 4);
        std::memcpy(&file[c.inSlot ? slot : entry + c.field], &c.value, 4);
        // Calls testgame::Load directly, as the fixture's Load would treat the expected refusal as
        // a test failure.
        EXPECT_FALSE(testgame::Load(file, testgame::Shaders)) << c.what;
        EXPECT_EQ(Shader_Count(), 0) << c.what;
        // Clears the refused game while `file` still exists and before the next case loads its
        // own.
        testgame::Remove();
    }
}

TEST_F(Shaders, FailedAndBaselessShadersDrawAsTheyShould)
{
    Load({ShaderTestEntry("empty", ""), ShaderTestEntry("noise", kShaderTestNoiseMask)});
    Call("shader_set", {R(0)});
    EXPECT_EQ(Shader_GetCurrent(), Shader_Data(0)) << "the failed shader is current";
    ShaderTestQuad(nullptr, 0xFF0000FFu);
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 0, 0, kWidth, kHeight, 0xFF0000FFu))
        << "the default shaders draw for a shader without a program";

    // A solid colour unlike the green that the noise shader writes.
    const std::vector<uint8_t> pixels = datafile::SolidRGBA(2, 2, 0xFFFF0000u);
    const int32_t page = GR_Texture_Create(2, 2, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    CGLTexture* texture = GR_Texture_GetGLTexture(page);
    Call("shader_set", {R(1)});
    // Empties stage 0 first, so that if the loop below finds the texture on a stage, this batch
    // must have put it there.
    SetTexture(0, nullptr);
    ShaderTestQuad(texture, 0xFFFFFFFFu);
    // Reading the frame makes the queued quad draw; the stages are inspected only after that, when
    // a binding would have happened.
    const host::FrameImage frame = DrawTest_Frame();
    for (int32_t stage = 0; stage < RENDERSTATE_STAGE_COUNT; ++stage)
        EXPECT_NE(g_RenderStateManager.GetStageTexture(static_cast<uint32_t>(stage)), texture)
            << "a base-texture stage of -1 binds the batch texture nowhere (stage " << stage << ")";
    EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kWidth, kHeight, 0xFF00FF00u));
}

TEST_F(Shaders, GameShadersReceiveFogAndAlphaTest)
{
    Load({ShaderTestEntry("states", kShaderTestStates)});
    Call("gpu_set_alphatestenable", {R(1)});
    Call("gpu_set_alphatestref", {R(128)});
    Call("shader_set", {R(0)});
    // Alpha 0x40 is 64, and 64/255 is about 0.251 against a reference of 128/255, about 0.502. The
    // shader discards on less than or equal, so the whole frame stays at its cleared value 0.
    ShaderTestQuad(nullptr, 0x40FFFFFFu);
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 0, 0, kWidth, kHeight, 0))
        << "alpha 0x40 is at most 128/255: discarded";
    // The built-in takes a reference on the 0 to 255 scale, and the shader sees it divided by 255.
    // It is read after the frame because the draw call is what feeds it.
    EXPECT_NEAR(UniformValues(0, "qf_AlphaRefValue", 1)[0], 128.0f / 255.0f, 1e-6);

    Call("gpu_set_alphatestenable", {R(0)});
    // The shader replaces the colour outright when fog is enabled, so the range of 0 to 10 does
    // not affect the pixel. Pure green reads the same in either red-blue order.
    Call("gpu_set_fog", {R(1), R(0x00FF00), R(0), R(10)});
    ShaderTestQuad(nullptr, 0xFFFFFFFFu);
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 0, 0, kWidth, kHeight, 0xFF00FF00u)) << "the fog colour reaches it";
    // Turns the fog off again so that it cannot colour later draws.
    Call("gpu_set_fog", {R(0), R(0), R(0), R(0)});
}

TEST_F(Shaders, UniformsReachTheShaderJustSet)
{
    // Both shaders have the same source and uniforms. Only shader 1 is ever set, and shader 0
    // serves as the control for the last check.
    Load({ShaderTestEntry("a"), ShaderTestEntry("b")});
    Call("shader_set", {R(1)});
    Call("shader_set_uniform_f", {R(Handle(1, "u_tint")), R(1), R(2), R(3), R(4)});
    EXPECT_EQ(UniformValues(1, "u_tint"), (std::vector<float>{1, 2, 3, 4}));
    Call("shader_set_uniform_f", {R(Handle(1, "u_tint")), R(9), R(9)});
    EXPECT_EQ(UniformValues(1, "u_tint"), (std::vector<float>{1, 2, 3, 4})) << "GL refuses a vec2 for a vec4";
    // Numbers of other kinds convert as any built-in's arguments do, the handle's too.
    Call("shader_set_uniform_f", {RValue::MakeInt32(static_cast<int32_t>(Handle(1, "u_tint"))), RValue::MakeBool(true),
                                  RValue::MakeInt64(5), Str("6"), RValue::MakeInt32(-7)});
    EXPECT_EQ(UniformValues(1, "u_tint"), (std::vector<float>{1, 5, 6, -7}));
    // 4294967296 is 2^32, whose low 32 bits are all zero, so wrapping gives back the original
    // handle.
    Call("shader_set_uniform_f", {R(Handle(1, "u_tint") + 4294967296.0), R(4), R(3), R(2), R(1.5)});
    EXPECT_EQ(UniformValues(1, "u_tint"), (std::vector<float>{4, 3, 2, 1.5})) << "the handle's int64 wraps to int32";
    Call("shader_set_uniform_i", {R(Handle(1, "u_count")), R(7.9)});
    EXPECT_EQ(UniformValues(1, "u_count", 1)[0], 7.0f) << "integers truncate";
    // -3.7 becomes -3, towards zero, where rounding down would give -4. The second value has no
    // element to go to.
    Call("shader_set_uniform_i_array", {R(Handle(1, "u_count")), Arr({R(-3.7), R(5)})});
    EXPECT_EQ(UniformValues(1, "u_count", 1)[0], -3.0f) << "values past a uniform that is no array are dropped";

    EXPECT_EQ(Handle(1, "u_arr"), Handle(1, "u_arr[0]"));
    EXPECT_EQ(Handle(1, "no_such"), -1);
    // Every name the program lists gives the uniform GL's own lookup of that name finds; an
    // element past the first, another case, a prefix or a longer name give none.
    const GLProgram* program = ShaderManager_Get(Shader_Data(1)->programIndex);
    ASSERT_FALSE(program->uniforms.empty());
    for (const GLUniform& uniform : program->uniforms)
    {
        // The handle is checked by following it: the list element it points at must have the
        // location GL reports for the same name. This catches a lookup that returns some other
        // valid uniform.
        const double handle = Handle(1, uniform.name.c_str());
        ASSERT_GE(handle, 0) << uniform.name;
        EXPECT_EQ(program->uniforms[static_cast<size_t>(handle)].location,
                  host::g_GL.GetUniformLocation(program->program, uniform.name.c_str()))
            << uniform.name;
    }
    for (const char* name : {"u_arr[1]", "U_TINT", "u_tin", "u_tint ", ""})
        EXPECT_EQ(Handle(1, name), -1) << name;
    const double arr = Handle(1, "u_arr");
    // `u_arr` has 2 elements of 4 floats. Five values start a second element, so element 0 takes 1
    // to 4 and element 1 becomes (5, 0, 0, 0).
    Call("shader_set_uniform_f_array", {R(arr), Arr({R(1), R(2), R(3), R(4), R(5)})});
    EXPECT_EQ(UniformValues(1, "u_arr[1]"), (std::vector<float>{5, 0, 0, 0})) << "a partial element is zero-filled";
    // Nine values would start a third element, but the array has only two, so the 7 is dropped and
    // nothing is written past the end.
    Call("shader_set_uniform_f_array", {R(arr), Arr({R(9), R(9), R(9), R(9), R(8), R(8), R(8), R(8), R(7)})});
    EXPECT_EQ(UniformValues(1, "u_arr[0]"), (std::vector<float>{9, 9, 9, 9}));
    EXPECT_EQ(UniformValues(1, "u_arr[1]"), (std::vector<float>{8, 8, 8, 8})) << "9 values set 2 whole elements";

    const double mats = Handle(1, "u_mats");
    std::vector<RValue> twenty;
    // Despite its name the vector first holds 33 values, 0 to 32. A matrix takes 16 and only whole
    // ones are sent: 33 / 16 gives 2, the last float of the second is 31, and value 32 is left
    // over.
    for (int32_t i = 0; i < 33; ++i)
        twenty.push_back(R(i));
    Call("shader_set_uniform_matrix_array", {R(mats), Arr(twenty)});
    EXPECT_EQ(UniformValues(1, "u_mats[1]", 16)[15], 31.0f) << "33 values: 2 matrices";
    // 20 / 16 gives 1 whole matrix. Unlike the vec4 array, a partial matrix is not zero-filled:
    // the four spare values are ignored and the second matrix keeps its old contents.
    twenty.resize(20);
    for (RValue& v : twenty)
        v = R(-1);
    Call("shader_set_uniform_matrix_array", {R(mats), Arr(twenty)});
    EXPECT_EQ(UniformValues(1, "u_mats[0]", 16)[0], -1.0f);
    EXPECT_EQ(UniformValues(1, "u_mats[1]", 16)[15], 31.0f) << "20 values: 1 matrix, the second kept";

    // Room for exactly four 32-bit floats, so the writes below leave the position at 16.
    const int32_t buffer = Buffer_Create(16, 0, 1);
    for (float f : {0.5f, 1.5f, 2.5f, 3.5f})
    {
        const RValue v = R(f);
        Buffer_Data(buffer)->Write(eBuffer_F32, &v);
    }
    // Offset 4 is in bytes and count 3 is in floats: bytes 4 to 15 hold 1.5, 2.5 and 3.5, and the
    // missing fourth component is set to 0.
    Call("shader_set_uniform_f_buffer", {R(Handle(1, "u_tint")), R(buffer), R(4), R(3)});
    EXPECT_EQ(UniformValues(1, "u_tint"), (std::vector<float>{1.5f, 2.5f, 3.5f, 0}));
    EXPECT_EQ(Buffer_Data(buffer)->m_position, 16) << "peeks leave the position alone";
    // Shader 0 was never given a value, so it still shows the zeros GL starts uniforms with.
    EXPECT_EQ(UniformValues(0, "u_tint"), (std::vector<float>{0, 0, 0, 0})) << "the other shader is untouched";
}

// Draws that differ only in a uniform value: a shader whose one uniform is a vector of the
// fragment stage keeps them in one batch (the value goes per vertex); another flushes on each new
// value but not on the same value again. The pixels are those of one draw per value either way.
TEST_F(Shaders, UniformValuesBatchWhereTheShaderAllows)
{
    // Has a uniform of the same name and type as the flat shader, but read in the vertex stage.
    // That is the difference that decides between batching and flushing.
    datafile::ShaderEntry vertexColour = ShaderTestEntry("vertex", kShaderTestVaryingColour);
    vertexColour.vertex = kShaderTestVertexColour;
    Load({ShaderTestEntry("flat", kShaderTestFlat), vertexColour});
    // A shader whose uniform can travel per vertex draws with a second program, while
    // `programIndex` still names its ordinary one. Where the two indices are equal, draws depend
    // on the real GL uniform, and a new value has to flush what is pending.
    EXPECT_NE(Shader_Data(0)->drawProgramIndex, Shader_Data(0)->programIndex);
    EXPECT_EQ(Shader_Data(1)->drawProgramIndex, Shader_Data(1)->programIndex);
    // Queues a quad half the display wide, starting at x0. Texture, layout and vertex colour are
    // the same for both halves, so only the uniform can split the batch.
    const auto half = [](float x0, uint32_t colour)
    {
        GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, nullptr, 24, 6));
        const float x1 = x0 + GLTest::kWidth / 2.0f, h = GLTest::kHeight;
        const float corners[6][2] = {{x0, 0}, {x1, 0}, {x1, h}, {x1, h}, {x0, h}, {x0, 0}};
        for (int32_t i = 0; i < 6; ++i)
            v[i] = GRVertex24{corners[i][0], corners[i][1], 0, colour, 0.5f, 0.5f};
    };
    struct Case
    {
        int32_t shader;
        int32_t pendingAfterSecondValue;
    };
    // Each half is 6 vertices. With per-vertex values both halves are still pending, 12 in all;
    // otherwise setting the new value draws the first half, and only the second 6 remain.
    for (const Case c : {Case{0, 12}, Case{1, 6}})
    {
        SCOPED_TRACE(c.shader);
        Call("shader_set", {R(c.shader)});
        const double u = Handle(c.shader, "u_colour");
        Call("shader_set_uniform_f", {R(u), R(1), R(0), R(0), R(1)});
        half(0, 0xFFFFFFFFu);
        // Repeats the value through the array built-in, so the comparison has to work on the
        // values themselves and not on which built-in set them.
        Call("shader_set_uniform_f_array", {R(u), Arr({R(1), R(0), R(0), R(1)})});
        EXPECT_EQ(GR_Batch_GetPendingCount(), 6) << "the same value again draws nothing";
        Call("shader_set_uniform_f_array", {R(u), Arr({R(0), R(0), R(1), R(1)})});
        half(kWidth / 2.0f, 0xFFFFFFFFu);
        EXPECT_EQ(GR_Batch_GetPendingCount(), c.pendingAfterSecondValue);
        // Left half red and right half blue for both shaders: a batch that kept just the last
        // value would paint the left half blue as well.
        const host::FrameImage frame = DrawTest_Frame();
        EXPECT_TRUE(GLTest_RegionIs(frame, 0, 0, kWidth / 2, kHeight, 0xFF0000FFu));
        EXPECT_TRUE(GLTest_RegionIs(frame, kWidth / 2, 0, kWidth / 2, kHeight, 0xFFFF0000u));
        Call("shader_reset");
    }
    // No uniform is set here. The blue expected below is the last value shader 0 was given, before
    // shader_reset and before shader 1 took over.
    Call("shader_set", {R(0)});
    half(0, 0xFFFFFFFFu);
    EXPECT_TRUE(GLTest_RegionIs(DrawTest_Frame(), 0, 0, kWidth / 2, kHeight, 0xFFFF0000u))
        << "the value stays with the shader over a reset, as a GL uniform's does";
}

TEST_F(Shaders, MatricesAndLightsFollowTheCurrentShader)
{
    Load({ShaderTestEntry("lit")});
    // Lights 0 and 7 are the two ends of the 8-element arrays. Light 0 is defined but not enabled.
    // Its direction (0, 0, 2) reaches the shader normalised and negated, as (0, 0, -1).
    Call("draw_light_define_direction", {R(0), R(0), R(0), R(2), R(0x00FF00)});
    Call("draw_light_define_point", {R(7), R(1), R(2), R(3), R(50), R(0x0000FF)});
    Call("draw_light_enable", {R(7), R(1)});
    // The top byte 0x80 is the alpha, 128/255. The 0xFF below it, bits 16 to 23, lands in
    // component 2, the blue one.
    Call("draw_light_define_ambient", {R(0x80FF0000u)});
    Call("draw_set_lighting", {R(1)});
    // The lights were defined while no shader was set, so selecting the shader must itself upload
    // the current state.
    Call("shader_set", {R(0)});
    EXPECT_EQ(UniformValues(0, "qf_Lights_Direction[0]"), (std::vector<float>{0, 0, -1, 0}))
        << "a disabled light reaches the shader with a zero fourth component";
    EXPECT_EQ(UniformValues(0, "qf_Lights_PosRange[7]"), (std::vector<float>{1, 2, 3, 50}));
    const std::vector<float> ambient = UniformValues(0, "qf_AmbientColour");
    EXPECT_FLOAT_EQ(ambient[2], 1.0f);
    EXPECT_NEAR(ambient[3], 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(UniformValues(0, "qf_LightingEnabled", 1)[0], 1.0f);

    Matrix world = Matrix_Identity();
    // Elements 12 and 13 are the x and y translation. The uniform is read back at the same index
    // 12, so the matrix is uploaded in its memory order, without a transpose.
    world[12] = 40;
    world[13] = -8;
    GR_Transform_SetMatrix(MATRIX_WORLD, world);
    EXPECT_EQ(UniformValues(0, "qf_Matrices[2]", 16)[12], 40.0f) << "a matrix change reaches the current shader";
    Matrix wvp;
    // The shader stays set and no draw happens in between, so the combined matrix must also be
    // refreshed by the world change alone. Exact equality works because both sides are copies of
    // the same floats.
    GR_Transform_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, &wvp);
    EXPECT_EQ(UniformValues(0, "qf_Matrices[4]", 16), std::vector<float>(wvp.m, wvp.m + 16));
}

TEST_F(Shaders, BuiltInsSelectAndRefuse)
{
    // Ten slots with the last one empty give both kinds of unusable index: 9 is in range but has
    // no shader, while 10 is out of range and raises an error below.
    std::vector<std::optional<datafile::ShaderEntry>> ten(10, ShaderTestEntry("s"));
    ten[9] = std::nullopt;
    Load(ten);
    Call("shader_set", {R(3)});
    EXPECT_EQ(Call("shader_current").val, 3);
    EXPECT_EQ(ShaderManager_GetAppliedIndex(), Shader_Data(3)->programIndex) << "the change is made at once";
    Call("shader_reset");
    EXPECT_EQ(Call("shader_current").val, -1);
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    Call("shader_set", {R(3)});
    // -1 is accepted and means no shader, whereas -2 is refused in the table below.
    Call("shader_set", {R(-1)});
    EXPECT_EQ(Shader_GetCurrent(), nullptr);
    Call("shader_set", {R(9)});
    EXPECT_EQ(Call("shader_current").val, -1) << "an empty slot is no shader";
    EXPECT_EQ(Call("shader_get_name", {R(9)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(TextOf(Call("shader_get_name", {R(2)})), "s");

    // 20 bytes, or five floats. From offset 8, three floats end at 8 + 12 = 20 and fit; four would
    // end at 24 and are refused.
    const int32_t buffer = Buffer_Create(20, 0, 1);
    struct Refusal
    {
        const char* name;
        std::vector<RValue> args;
        std::string message;
    };
    // No shader is current at this point, so these errors come from checking the arguments, not
    // from applying a value. Argument numbers in the messages count from 1, and `buffer + 1`
    // stands for a buffer that was not created.
    const Refusal refusals[] = {
        {"shader_set", {R(-2)}, "Illegal shader handle"},
        {"shader_set", {R(10)}, "Illegal shader handle"},
        {"shader_get_name", {R(99)}, "Illegal shader index 99"},
        {"shader_is_compiled", {R(-1)}, "Illegal shader handle"},
        {"shader_get_uniform", {R(10), Str("u_tint")}, "Illegal shader handle"},
        {"shader_get_sampler_index", {R(-5), Str("u_tint")}, "Illegal shader handle"},
        // The values are read before the handle.
        {"shader_set_uniform_f", {Str("x"), R(1), Str("y")},
         "shader_set_uniform_f argument 3 incorrect type (string) expecting a Number (KQGR)"},
        {"shader_set_uniform_f", {Str("x"), R(1)},
         "shader_set_uniform_f argument 1 incorrect type (string) expecting a Number (KQGI32)"},
        {"shader_set_uniform_f_array", {R(0), R(1)}, "Illegal argument type"},
        {"shader_set_uniform_f_array", {R(0), Arr({})}, "Illegal array count"},
        {"shader_set_uniform_i_array", {R(0), Str("x")}, "Illegal argument type"},
        {"shader_set_uniform_matrix_array", {R(0), Arr({R(1), R(2)})}, "Illegal array count"},
        {"shader_set_uniform_f_buffer", {R(0), R(buffer + 1), R(0), R(1)}, "Illegal Buffer Index " + std::to_string(buffer + 1)},
        {"shader_set_uniform_f_buffer", {R(0), R(buffer), R(-1), R(1)}, "Illegal Buffer Offset -1"},
        {"shader_set_uniform_f_buffer", {R(0), R(buffer), R(8), R(4)},
         "Illegal Buffer Count 4. Trying to read outside of the buffer."},
        {"shader_set_uniform_f_buffer", {R(0), R(buffer), R(0), R(0)},
         "Illegal Buffer Count 0. Trying to read outside of the buffer."},
        // 4 × count wraps to 0 in 32 bits; the reach is checked in 64.
        {"shader_set_uniform_f_buffer", {R(0), R(buffer), R(0), R(1073741824)},
         "Illegal Buffer Count 1073741824. Trying to read outside of the buffer."},
        {"texture_set_stage", {R(0), R(123456789)}, "Illegal texture supplied."},
        {"texture_get_texel_width", {R(-7)}, "Illegal texture supplied."},
    };
    for (const Refusal& r : refusals)
        EXPECT_EQ(ErrorOfCall(r.name, r.args), r.message) << r.name;
    EXPECT_EQ(ErrorOfCall("shader_set_uniform_f_buffer", {R(0), R(buffer), R(8), R(3)}), "") << "8 + 12 fits in 20";
    EXPECT_EQ(Call("shaders_are_supported").val, 1);
}

TEST_F(Shaders, TextureStagesTakeOnlyKnownTextures)
{
    // Writes its own file because ShaderTestFile has no textures. Page 0 carries a 4 by 2 image;
    // page 1 is external, with a size but no pixels, so it stays not ready.
    datafile::Writer w;
    w.GEN8({});
    datafile::TextureEntry loaded;
    loaded.image = datafile::EncodePNG(datafile::SolidRGBA(4, 2, 0xFF00FFFFu), 4, 2);
    datafile::TextureEntry external;
    external.external = true;
    external.width = external.height = 8;
    // Item i lies on page i, so the same index reaches the ready or the unready page through
    // either form of handle.
    std::vector<datafile::TexturePageItem> items(2);
    items[0].page = 0;
    items[1].page = 1;
    w.TPAG(items);
    w.TXTR({loaded, external});
    const std::vector<uint8_t> file = w.Finish();
    ASSERT_TRUE(testgame::Load(file, testgame::Textures));
    const int32_t ready = GR_Texture_PageOfTXTR(0), notReady = GR_Texture_PageOfTXTR(1);
    // The second form of texture handle: the address of the item inside the loaded game data,
    // passed as a number. It is worked out from the data's current base, so it holds only while
    // this game is loaded.
    auto item = [](uint32_t i) {
        return R(static_cast<double>(reinterpret_cast<uintptr_t>(g_RunnerData.data.Base() +
                                                                 g_RunnerData.texturePageItems.At(i))));
    };
    CGLTexture* readyTexture = GR_Texture_GetGLTexture(ready);
    auto stage = [](uint32_t s) { return g_RenderStateManager.GetStageTexture(s); };

    // Stage 2 is given the ready texture first, so that the next two calls can be told apart: an
    // unready item leaves the stage alone, and an unready page clears it.
    Call("texture_set_stage", {R(2), R(ready)});
    EXPECT_EQ(stage(2), readyTexture);
    Call("texture_set_stage", {R(2), item(1)});
    EXPECT_EQ(stage(2), readyTexture) << "an item whose page is not ready leaves the stage";
    Call("texture_set_stage", {R(2), R(notReady)});
    EXPECT_EQ(stage(2), nullptr) << "a page that is not ready shows white";
    Call("texture_set_stage", {R(3), item(0)});
    EXPECT_EQ(stage(3), readyTexture);
    Call("texture_set_stage", {R(3), R(-1)});
    EXPECT_EQ(stage(3), nullptr);
    for (int32_t bad : {-1, 8})
        EXPECT_EQ(ErrorOfCall("texture_set_stage", {R(bad), R(ready)}), "") << "stage " << bad << " is ignored";

    // A texel is 1 divided by the page size: 1/4 for the width of 4 and 1/2 for the height of 2.
    // The unready page has a recorded width of 8 but gives 1, not 0.125.
    EXPECT_EQ(Call("texture_get_texel_width", {R(ready)}).val, 0.25);
    EXPECT_EQ(Call("texture_get_texel_height", {item(0)}).val, 0.5);
    EXPECT_EQ(Call("texture_get_texel_width", {R(notReady)}).val, 1) << "nothing resolves";
    EXPECT_EQ(Call("texture_get_texel_width", {R(-1)}).val, 1);
    // Done here as well as in TearDown because `file` is a local of this test and is gone by the
    // time TearDown runs.
    testgame::Remove();
    TextureGroup_Clear();
    GR_Texture_FreeAll();
}
} // namespace
