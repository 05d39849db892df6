// The program manager (compiling, linking, reflection, program selection) and the default programs
// that every draw without a user shader goes through.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "DrawTest.h"
#include "Graphics/Graphics_Lights.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

// The smallest pair that links. With no varyings and a single attribute, this vertex text fits any
// fragment text that declares no varyings, so the tests can swap in their own fragment.
constexpr const char* kVertex = "attribute vec3 in_Position;\nvoid main() { gl_Position = vec4(in_Position, 1.0); }\n";
constexpr const char* kFragment = "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n";

// The fixture builds on DrawTest because several tests read pixels back or check which default
// program a draw picked.
class ShaderManager : public DrawTest
{
  protected:
    // Lights live outside the fixture and would carry over into the next test, changing its
    // program choice. They are reset before the base class takes down its part.
    void TearDown() override
    {
        Lights_Reset();
        DrawTest::TearDown();
    }
};

// Fog distances are stored in 32-bit render states as the bits of a float, so 100 has to go in as
// 0x42C80000 and not as the integer 100.
uint32_t FloatBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Six vertices of a quad in the 36-byte layout, facing the viewer.
void DrawLitQuad(float x, float y, float w, float h, uint32_t colour)
{
    // Six floats, a colour and two floats make 36 bytes. The size must equal the stride passed
    // below, since the array is written straight into the batch's memory.
    struct Vertex36
    {
        float x, y, z, nx, ny, nz;
        uint32_t colour;
        float u, v;
    };
    Vertex36* v = static_cast<Vertex36*>(GR_Batch_AllocVerts(4, nullptr, 36, 6));
    // Two triangles that share the diagonal from (x, y) to (x + w, y + h), hence six vertices with
    // two corners repeated.
    const float corners[6][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x + w, y + h}, {x, y + h}, {x, y}};
    for (int32_t i = 0; i < 6; ++i)
        v[i] = Vertex36{corners[i][0], corners[i][1], 0, 0, 0, -1, colour, 0, 0};
}

// The same quad in the 24-byte layout, which has no normal. Lighting therefore cannot apply to it,
// which the program choice test relies on.
void DrawQuad24(float x, float y, float w, float h, uint32_t colour)
{
    GRVertex24* v = static_cast<GRVertex24*>(GR_Batch_AllocVerts(4, nullptr, 24, 6));
    const float corners[6][2] = {{x, y}, {x + w, y}, {x + w, y + h}, {x + w, y + h}, {x, y + h}, {x, y}};
    for (int32_t i = 0; i < 6; ++i)
        v[i] = GRVertex24{corners[i][0], corners[i][1], 0, colour, 0, 0};
}

TEST_F(ShaderManager, AllDefaultProgramsBuild)
{
    for (int32_t entry = 0; entry < DEFAULT_SHADER_COUNT; ++entry)
    {
        const GLProgram* program = ShaderManager_Get(GR_GetDefaultShader(entry));
        ASSERT_NE(program, nullptr) << "entry " << entry;
        EXPECT_GE(program->positionLocation, 0) << entry;
        EXPECT_GE(program->colourLocation, 0) << entry;
    }
    EXPECT_EQ(GR_GetDefaultShader(0), 0) << "the default programs take the first indices";
    // Entry 12 is the first lit program and needs normals. Entry 8 belongs to the untextured
    // group, so its missing texture coordinate has to be reported as -1.
    EXPECT_GE(ShaderManager_Get(GR_GetDefaultShader(12))->normalLocation, 0);
    EXPECT_EQ(ShaderManager_Get(GR_GetDefaultShader(8))->texCoordLocation, -1);
}

TEST_F(ShaderManager, ProgramChoice)
{
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 1);
    GR_Batch_Flush();
    DrawQuad24(0, 0, 4, 4, 0xFFFFFFFFu);
    GR_Batch_Flush();
    // Fog adds 1 and the alpha test adds 2, so both together give entry 3. The line drawn later
    // takes the untextured group from 8 on, and 8 + 3 gives 11.
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), 3);
    GR_SetLighting(true);
    GR_Batch_Flush();
    DrawQuad24(0, 0, 4, 4, 0xFFFFFFFFu);
    GR_Batch_Flush();
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), 3) << "layout 24 has no normal";
    GR_Draw_Line(0, 0, 5, 5);
    GR_Batch_Flush();
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), 11);

    for (int32_t i = 0; i < 3; ++i)
    {
        Lights_SetPoint(i, 0x0000FF, static_cast<float>(i), 0, 0, 10);
        Lights_Enable(i, true);
    }
    host::GLRecorder recorder;
    DrawLitQuad(0, 0, 4, 4, 0xFFFFFFFFu);
    GR_Batch_Flush();
    // The shift binds tighter than the or, so this is 12 + (3 | 8) = 23. The low two bits are fog
    // and alpha test again; the part above them comes from the three enabled lights.
    const int32_t entry = 12 + (3 | 2 << 2);
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), entry);
    const GLProgram* program = ShaderManager_Get(GR_GetDefaultShader(entry));
    ASSERT_NE(program, nullptr);
    bool sawFour = false;
    // Argument 0 is the uniform's location and argument 1 the number of array entries. Three
    // lights are sent as an array of four, so the program has no entry left with values from an
    // earlier draw.
    for (const host::GLCall& call : recorder.CallsOf("Uniform4fv"))
        if (call.args[0] == program->uniformLocations[GLU_LIGHT_POINT_POSRANGE]) sawFour = call.args[1] == 4;
    EXPECT_TRUE(sawFour) << "four entries per light array";
    // The colour starts at 9 so that the zeros expected below must really have been read from GL.
    GLfloat vector[4] = {}, colour[4] = {9, 9, 9, 9};
    g_GL.GetUniformfv(program->program, g_GL.GetUniformLocation(program->program, "u_LightEnv.m_pointLights_posrange[3]"),
                      vector);
    g_GL.GetUniformfv(program->program,
                      g_GL.GetUniformLocation(program->program, "u_LightEnv.m_pointLights_diffusecol[3]"), colour);
    // The unused fourth light is filled with position (0, 1, 0), range 1 and black, so it adds no
    // light. The third one must still hold its own x of 2 and range of 10.
    EXPECT_EQ(std::vector<float>(vector, vector + 4), (std::vector<float>{0, 1, 0, 1}));
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 0}));
    g_GL.GetUniformfv(program->program,
                      g_GL.GetUniformLocation(program->program, "u_LightEnv.m_pointLights_posrange[2]"), vector);
    EXPECT_EQ(std::vector<float>(vector, vector + 4), (std::vector<float>{2, 0, 0, 10}));
}

TEST_F(ShaderManager, MatricesGoToAProgramOnlyWhenTheyChanged)
{
    host::GLRecorder recorder;
    for (int32_t i = 0; i < 3; ++i)
    {
        GR_Draw_Rectangle(false, 0, 0, 4, 4);
        GR_Draw_Line(0, 0, 4, 4);
        GR_Batch_Flush();
    }
    // Two programs take turns here, one for the rectangle and one for the line. Six draws may cost
    // at most two uploads, so switching back to a program must not send matrices it already has.
    EXPECT_LE(recorder.Count("UniformMatrix4fv"), 2u) << "at most once per program";
    recorder.Clear();
    for (int32_t i = 0; i < 3; ++i)
    {
        GR_Draw_Rectangle(false, 0, 0, 4, 4);
        GR_Batch_Flush();
    }
    EXPECT_EQ(recorder.Count("UniformMatrix4fv"), 0u);
    // One more upload is expected after this set, for the one program that draws next.
    GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Identity());
    GR_Draw_Rectangle(false, 0, 0, 4, 4);
    GR_Batch_Flush();
    EXPECT_EQ(recorder.Count("UniformMatrix4fv"), 1u);
}

TEST_F(ShaderManager, AlphaTestAndFogByReadBack)
{
    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 1);
    g_RenderStateManager.SetRenderState(RS_ALPHATESTREF, 128);
    // With blending off the pixel equals the vertex colour, alpha included, so 0x810000FF can be
    // compared exactly.
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    GR_Batch_Flush();
    // Alpha 127, 128 and 129 sit around the reference of 128. The pixel survives only if its alpha
    // is greater, so the equal case is discarded too.
    DrawQuad24(10, 10, 10, 10, 0x7F0000FFu);
    DrawQuad24(30, 10, 10, 10, 0x800000FFu);
    DrawQuad24(50, 10, 10, 10, 0x810000FFu);
    const host::FrameImage frame = DrawTest_Frame();
    EXPECT_EQ(frame.Pixel(15, 15), 0u) << "alpha 127 is discarded";
    EXPECT_EQ(frame.Pixel(35, 15), 0u) << "alpha 128 is discarded";
    EXPECT_EQ(frame.Pixel(55, 15), 0x810000FFu) << "alpha 129 is drawn";

    g_RenderStateManager.SetRenderState(RS_ALPHATESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_FOGENABLE, 1);
    // Start and end are equal, so the range is 0 and its reciprocal would be a division by zero.
    // The uniform has to hold 1 instead.
    g_RenderStateManager.SetRenderState(RS_FOGSTART, FloatBits(100));
    g_RenderStateManager.SetRenderState(RS_FOGEND, FloatBits(100));
    GR_Batch_Flush();
    DrawQuad24(70, 10, 10, 10, 0xFF0000FFu);
    GR_Batch_Flush();
    // Entry 1 is fog alone, which also confirms that switching the alpha test off has reached the
    // program choice.
    EXPECT_EQ(GR_GetLastDefaultShaderEntry(), 1);
    const GLProgram* program = ShaderManager_Get(GR_GetDefaultShader(1));
    GLfloat reciprocal = 0;
    g_GL.GetUniformfv(program->program, program->uniformLocations[GLU_RCP_FOG_RANGE], &reciprocal);
    EXPECT_EQ(reciprocal, 1.0f);
}

TEST_F(ShaderManager, PointLightReachesFullyInsideItsRangeOnly)
{
    GR_SetLighting(true);
    // Black ambient light, so a quad that the point light does not reach must come out with all
    // colour bytes 0.
    Lights_SetAmbient(0xFF000000u);
    // Each quad's corners lie exactly `distance` from the light above its centre.
    const struct
    {
        float x;
        float distance;
        bool lit;
    } cases[] = {{20, 9.9f, true}, {60, 10.1f, false}};
    for (const auto& c : cases)
    {
        // The light is above the centre, and each corner lies 1 away from it along both axes,
        // which gives 1 + 1 = 2 for the squared flat distance. For 9.9 the height is sqrt(98.01 -
        // 2), about 9.80.
        const float height = std::sqrt(c.distance * c.distance - 2.0f);
        Lights_SetPoint(0, 0x0000FF, c.x + 1, 21, -height, 10);
        Lights_Enable(0, true);
        GR_Batch_Flush();
        DrawLitQuad(c.x, 20, 2, 2, 0xFFFFFFFFu);
        const host::FrameImage frame = DrawTest_Frame();
        const uint32_t pixel = frame.Pixel(static_cast<int32_t>(c.x), 20);
        // The light's range is 10. At 9.9 the low byte must be nearly full, not faded out towards
        // the edge, with 240 leaving some room; at 10.1 nothing may arrive.
        if (c.lit)
            EXPECT_GE(pixel & 0xFF, 240u) << c.distance;
        else
            EXPECT_EQ(pixel & 0xFFFFFF, 0u) << c.distance;
    }
}

TEST_F(ShaderManager, CompileAndLinkErrors)
{
    // Whether the extra line is added depends on the driver, so the test compares against this
    // flag and holds either way.
    const bool derivatives = GR_GetCapabilities().standardDerivatives;
    {
        // Each block has its own capture, so text printed by one failure cannot satisfy or spoil
        // the checks of the next.
        ConsoleCapture console;
        std::string error;
        EXPECT_EQ(ShaderManager_Add(kVertex, "void main() { gl_FragColor = nonsense; }\n", &error, 0, nullptr), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(console.Contains("Error compiling shader:\n" + error + "\n"));
        EXPECT_EQ(console.Contains("\n#extension GL_OES_standard_derivatives : enable\nvoid main()"), derivatives)
            << "the derivatives line comes before fragment sources";
    }
    {
        ConsoleCapture console;
        std::string error;
        EXPECT_EQ(ShaderManager_Add("void main() { gl_Position = nonsense; }\n", kFragment, &error, 0, nullptr), -1);
        EXPECT_TRUE(console.Contains("Error compiling shader:\n"));
        EXPECT_FALSE(console.Contains("#extension")) << "never before vertex sources";
    }
    {
        ConsoleCapture console;
        std::string error;
        // Both texts compile by themselves. The fragment reads a varying that the vertex text does
        // not write, so the failure comes only at the link and is reported with the other message.
        const char* fragment = "precision mediump float;\nvarying vec4 v_missing;\nvoid main() { gl_FragColor = v_missing; }\n";
        EXPECT_EQ(ShaderManager_Add(kVertex, fragment, &error, 0, nullptr), -1);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(console.Contains("Error linking program:\n" + error + "\n"));
    }
    {
        ConsoleCapture console;
        std::string error;
        // An empty or null text is turned away before any compiling: the result is -1, no index is
        // used up, and both the console and the error string stay empty.
        const int32_t before = ShaderManager_Count();
        EXPECT_EQ(ShaderManager_Add("", kFragment, &error, 0, nullptr), -1);
        EXPECT_EQ(ShaderManager_Add(kVertex, nullptr, &error, 0, nullptr), -1);
        EXPECT_EQ(ShaderManager_Count(), before);
        EXPECT_TRUE(console.Output().empty()) << console.Output();
        EXPECT_TRUE(error.empty());
    }
}

TEST_F(ShaderManager, SamplersGetStagesInGLOrder)
{
    const char* fragment = R"(precision mediump float;
uniform sampler2D noise;
uniform sampler2D qf_BaseTexture;
uniform sampler2D mask;
uniform samplerCube sky;
uniform vec4 tint;
void main() { gl_FragColor = texture2D(noise, vec2(0.5)) + texture2D(qf_BaseTexture, vec2(0.5)) + texture2D(mask, vec2(0.5)) + textureCube(sky, vec3(1.0)) + tint; }
)";
    // The fragment adds up every sampler and the tint because a linker may drop uniforms that do
    // not affect the result, and a dropped one would not be listed.
    const GLProgram* program = ShaderManager_Get(ShaderManager_Add(kVertex, fragment, nullptr, 0, nullptr));
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->samplers.size(), 3u);
    // The base texture takes stage 0 although it is declared second. The cube sampler is not in
    // the list, which is why four declarations give three entries.
    EXPECT_EQ(program->samplers[0].name, "qf_BaseTexture");
    // The others count from 1 in the order GL lists them.
    std::vector<std::string> order;
    GLint active = 0;
    // GL is free to list uniforms in an order of its own, so the expected order is asked from the
    // linked program and not taken from the source text.
    g_GL.GetProgramiv(program->program, GL_ACTIVE_UNIFORMS, &active);
    for (GLint i = 0; i < active; ++i)
    {
        char name[128];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        g_GL.GetActiveUniform(program->program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        if (type == GL_SAMPLER_2D && std::strcmp(name, "qf_BaseTexture") != 0) order.push_back(name);
    }
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(program->samplers[1].name, order[0]);
    EXPECT_EQ(program->samplers[2].name, order[1]);
    EXPECT_EQ(program->samplers[2].stage, 2);
    std::set<std::string> uniforms;
    for (const GLUniform& uniform : program->uniforms)
        uniforms.insert(uniform.name);
    EXPECT_EQ(uniforms, (std::set<std::string>{"tint"})) << "samplers, cube ones too, are no uniforms";

    const char* noBase = R"(precision mediump float;
uniform sampler2D noise;
uniform sampler2D mask;
void main() { gl_FragColor = texture2D(noise, vec2(0.5)) + texture2D(mask, vec2(0.5)); }
)";
    const GLProgram* second = ShaderManager_Get(ShaderManager_Add(kVertex, noBase, nullptr, 0, nullptr));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->samplers.size(), 2u);
    // Without a base texture nothing is held back for it, and the others count from 0 instead of
    // 1.
    EXPECT_EQ(second->samplers[0].stage, 0);
    EXPECT_EQ(second->samplers[1].stage, 1);
    EXPECT_EQ(second->uniformLocations[GLU_BASE_TEXTURE], -1);
}

TEST_F(ShaderManager, DeclaredAttributesGetUsages)
{
    const char* vertex = R"(attribute vec3 in_Position;
attribute vec4 in_Colour;
attribute vec4 in_Colour3;
attribute vec2 in_TextureCoord;
attribute vec2 in_Extra;
void main() { gl_Position = vec4(in_Position, 1.0) + in_Colour + in_Colour3 + vec4(in_TextureCoord, in_Extra); }
)";
    const char* names[] = {"in_Position", "in_Colour", "in_Colour3", "in_TextureCoord", "in_Extra"};
    const GLProgram* program = ShaderManager_Get(ShaderManager_Add(vertex, kFragment, nullptr, 5, names));
    ASSERT_NE(program, nullptr);
    // Usage 1 is position, 2 colour and 4 texture coordinate, which also takes unknown names such
    // as in_Extra. The index counts earlier attributes of the same usage, so in_Colour3 gets 1,
    // not 3.
    EXPECT_EQ(program->attributeUsages, (std::vector<int32_t>{1, 2, 2, 4, 4}));
    EXPECT_EQ(program->attributeUsageIndices, (std::vector<int32_t>{0, 0, 1, 0, 1}));
    for (int32_t location : program->attributeLocations)
        EXPECT_GE(location, 0);
    // A colour name may carry a number, up to 16: in_Color16 is still a colour, while in_Colour17
    // falls back to 4 like any unknown name. Both spellings are accepted.
    const std::pair<const char*, int32_t> usages[] = {
        {"in_Color", 2}, {"in_Color16", 2}, {"in_Colour17", 4}, {"in_Normal", 3}, {"whatever", 4}, {"in_Colour0", 2}};
    for (const auto& [name, usage] : usages)
        EXPECT_EQ(ShaderManager_UsageOfName(name), usage) << name;
}

// A deferred program takes its index at once and is compiled and linked only when first given
// out, once; one that does not compile keeps its index, reports once and is never given out; an
// empty text adds nothing.
TEST_F(ShaderManager, DeferredProgramsLinkWhenFirstGivenOut)
{
    host::GLRecorder recorder;
    const int32_t count = ShaderManager_Count();
    const int32_t index = ShaderManager_AddDeferred(kVertex, kFragment);
    EXPECT_EQ(index, count);
    EXPECT_EQ(ShaderManager_Count(), count + 1);
    EXPECT_EQ(recorder.Count("CompileShader"), 0u);
    const GLProgram* program = ShaderManager_Get(index);
    ASSERT_NE(program, nullptr);
    EXPECT_GE(program->positionLocation, 0);
    // One compile for the vertex text and one for the fragment text; the recorder had none before
    // the program was asked for.
    EXPECT_EQ(recorder.Count("CompileShader"), 2u);
    EXPECT_EQ(recorder.Count("LinkProgram"), 1u);
    EXPECT_EQ(ShaderManager_Get(index), program);
    EXPECT_EQ(recorder.Count("LinkProgram"), 1u) << "linked once";

    ConsoleCapture console;
    const int32_t broken = ShaderManager_AddDeferred(kVertex, "void main() { gl_FragColor = nonsense; }\n");
    EXPECT_EQ(broken, count + 1);
    EXPECT_EQ(ShaderManager_Get(broken), nullptr);
    // Asked for twice on purpose: the failure is remembered, so the total stays at 4 compiles, two
    // for each of the two programs.
    EXPECT_EQ(ShaderManager_Get(broken), nullptr);
    EXPECT_EQ(recorder.Count("CompileShader"), 4u) << "tried once";
    EXPECT_TRUE(console.Contains("Error compiling shader:\n"));
    EXPECT_EQ(ShaderManager_AddDeferred("", kFragment), -1);
    EXPECT_EQ(ShaderManager_AddDeferred(kVertex, nullptr), -1);
    // The broken program counts because it keeps its index, while the two refused texts do not.
    EXPECT_EQ(ShaderManager_Count(), count + 2);
    // The same pointer comes back after more programs were added, so a caller may hold on to it
    // while the list grows.
    EXPECT_EQ(ShaderManager_Get(index), program) << "the indices stay";
}

TEST_F(ShaderManager, UseProgramOnlyOnAChange)
{
    const int32_t index = ShaderManager_Add(kVertex, kFragment, nullptr, 0, nullptr);
    const GLProgram* program = ShaderManager_Get(index);
    ASSERT_NE(program, nullptr);
    host::GLRecorder recorder;
    ShaderManager_UseProgram(program->program);
    ShaderManager_UseProgram(program->program);
    EXPECT_EQ(recorder.Count("UseProgram"), 1u);
    recorder.Clear();
    // Setting an index only notes the change; the flush carries it out. GL is not called then,
    // because the program was already made current directly above.
    ShaderManager_SetProgram(index);
    EXPECT_TRUE(ShaderManager_IsChangePending());
    GR_Batch_Flush();
    EXPECT_EQ(ShaderManager_GetAppliedIndex(), index);
    EXPECT_EQ(recorder.Count("UseProgram"), 0u) << "already in use";
    // -1 stands for no user program and is applied by a flush in the same way as a real index.
    ShaderManager_SetProgram(-1);
    GR_Batch_Flush();
    EXPECT_EQ(ShaderManager_GetAppliedIndex(), -1);
}
} // namespace
