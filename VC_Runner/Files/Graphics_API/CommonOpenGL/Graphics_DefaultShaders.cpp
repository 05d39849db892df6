/*
 * Assembles the GLSL source of the built-in programs and carries out the batch's draws with them
 * or with the current shader's program. GR_BuildDefaultShaders fills a table of program indices
 * first. Each draw then has GR_Batch_PrepareProgram pick a program from the vertex layout and the
 * fog, alpha test and lighting states, feed its uniforms and enable its attribute arrays.
 * DefaultShadersDraw sets the attribute pointers, issues the GL call and disables the arrays
 * again. The table, the list of enabled arrays and the per-vertex stream pointer are shared
 * through one static state.
 */
#include "Graphics_API/CommonOpenGL/Graphics_DefaultShaders.h"

#include <cstdio>
#include <cstring>

#include "Graphics/Graphics_Lights.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
constexpr const char* kVertexPrefix = "#define LOWPREC lowp\n";
// GLSL ES gives fragment shaders no default float precision, so the precision statement has to
// stand ahead of the first float declaration. HIGHPREC is defined here and not in the vertex
// prefix, so the vertex sources can't use it.
constexpr const char* kFragmentPrefix = "precision mediump float;\n#define HIGHPREC highp\n#define LOWPREC lowp\n";

// The matrix numbers are the order of the five matrices uploaded by GR_Batch_PrepareProgram.
// MAX_VS_LIGHTS falls back to 8 unless a define ahead of this text sets it. Light vectors run from
// the light to the surface, hence the negated normal. With the mirror define a point light has
// full strength inside its range and none outside, without falloff. Ambient is added after the
// vertex colour is multiplied in, so it isn't tinted by it, and alpha comes from the vertex
// unchanged.
constexpr const char* kVertexCommon = R"(#define MATRIX_VIEW 0
#define MATRIX_PROJECTION 1
#define MATRIX_WORLD 2
#define MATRIX_WORLD_VIEW 3
#define MATRIX_WORLD_VIEW_PROJECTION 4
#define MATRICES_MAX 5
uniform mat4 qf_Matrices[MATRICES_MAX];
uniform bool qf_LightingEnabled;
uniform bool qf_VS_FogEnabled;
uniform float qf_FogStart;
uniform float qf_RcpFogRange;
#ifndef MAX_VS_LIGHTS
#define MAX_VS_LIGHTS 8
#endif
#define MIRROR_WIN32_LIGHTING_EQUATION
struct LightEnv
{
    vec4 ambientcol;
    vec4 m_dirLights_dir[MAX_VS_LIGHTS];
    vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];
    vec4 m_pointLights_posrange[MAX_VS_LIGHTS];
    vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];
};
uniform LightEnv u_LightEnv;
float CalcFogFactor(vec4 pos)
{
#ifdef USE_FOG
    vec4 viewpos = qf_Matrices[MATRIX_WORLD_VIEW] * pos;
    float fogfactor = ((viewpos.z - qf_FogStart) * qf_RcpFogRange);
    return fogfactor;
#else
    return 0.0;
#endif
}
vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol)
{
    float dotresult = max(0.0, dot(ws_normal, dir.xyz));
    return dotresult * diffusecol;
}
vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol)
{
    vec3 diffvec = ws_pos - posrange.xyz;
    float veclen = length(diffvec);
    // A light exactly at the vertex gives no direction (and no division by zero).
    if (veclen > 0.0)
        diffvec /= veclen;
#ifdef MIRROR_WIN32_LIGHTING_EQUATION
    float atten = veclen < posrange.w ? 1.0 : 0.0;
#else
    float atten = clamp(1.0 - veclen / posrange.w, 0.0, 1.0);
#endif
    float dotresult = max(0.0, dot(ws_normal, diffvec));
    return dotresult * atten * diffusecol;
}
vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal)
{
    vec3 ws_normal = (qf_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz;
    ws_normal = -normalize(ws_normal);
    vec3 ws_pos = (qf_Matrices[MATRIX_WORLD] * objectspacepos).xyz;
    vec4 accumcol = vec4(0.0);
    for (int i = 0; i < MAX_VS_LIGHTS; i++)
        accumcol += DoDirLight(ws_normal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);
    for (int i = 0; i < MAX_VS_LIGHTS; i++)
        accumcol += DoPointLight(ws_pos, ws_normal, u_LightEnv.m_pointLights_posrange[i],
                                 u_LightEnv.m_pointLights_diffusecol[i]);
    accumcol *= vertexcolour;
    accumcol += u_LightEnv.ambientcol;
    accumcol = min(vec4(1.0), accumcol);
    accumcol.a = vertexcolour.a;
    return accumcol;
}
)";

// Passes the fog factor on unclamped; the fragment side clamps it after interpolation.
constexpr const char* kVertexTextured = R"(attribute vec3 in_Position;
attribute vec2 in_TextureCoord;
attribute LOWPREC vec4 in_Colour;
varying vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main()
{
    vec4 objectspacepos = vec4(in_Position, 1.0);
    float fogfactor = CalcFogFactor(objectspacepos);
    gl_Position = qf_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * objectspacepos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_vTexcoord = in_TextureCoord;
    v_fFog = fogfactor;
}
)";

// Differs from the plain textured source in taking a normal and sending the vertex colour through
// DoLighting, so the fragment source for textured drawing serves both.
constexpr const char* kVertexLit = R"(attribute vec3 in_Position;
attribute vec3 in_Normal;
attribute vec2 in_TextureCoord;
attribute LOWPREC vec4 in_Colour;
varying vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main()
{
    vec4 objectspacepos = vec4(in_Position, 1.0);
    float fogfactor = CalcFogFactor(objectspacepos);
    gl_Position = qf_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * objectspacepos;
    gl_PointSize = 1.0;
    v_vColour = DoLighting(in_Colour, objectspacepos, in_Normal);
    v_vTexcoord = in_TextureCoord;
    v_fFog = fogfactor;
}
)";

// Declares no texture coordinate, to suit the 16-byte layout, which has none.
constexpr const char* kVertexUntextured = R"(attribute vec3 in_Position;
attribute LOWPREC vec4 in_Colour;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main()
{
    vec4 objectspacepos = vec4(in_Position, 1.0);
    float fogfactor = CalcFogFactor(objectspacepos);
    gl_Position = qf_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * objectspacepos;
    gl_PointSize = 1.0;
    v_vColour = in_Colour;
    v_fFog = fogfactor;
}
)";

// The alpha test discards a pixel whose alpha equals the reference too, so a reference of 0 still
// drops fully transparent pixels. Fog mixes the colour channels and leaves alpha alone.
constexpr const char* kFragmentCommon = R"(uniform sampler2D qf_BaseTexture;
uniform bool qf_PS_FogEnabled;
uniform LOWPREC vec4 qf_FogColour;
uniform bool qf_AlphaTestEnabled;
uniform LOWPREC float qf_AlphaRefValue;
void DoAlphaTest(vec4 SrcColour)
{
#ifdef USE_ALPHATEST
    if (SrcColour.a <= qf_AlphaRefValue)
        discard;
#endif
}
vec4 DoFog(vec4 SrcColour, float fogval)
{
#ifdef USE_FOG
    vec4 retCol = SrcColour;
    retCol.rgb = mix(SrcColour.rgb, qf_FogColour.rgb, clamp(fogval, 0.0, 1.0));
    return retCol;
#else
    return SrcColour;
#endif
}
)";

// The coordinate is asked for in high precision because mediump can be too coarse to address
// single texels of a large texture. The alpha test sees the colour before fog is mixed in.
constexpr const char* kFragmentTextured = R"(varying HIGHPREC vec2 v_vTexcoord;
varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main()
{
    LOWPREC vec4 vertColour = v_vColour;
    LOWPREC vec4 texelColour = texture2D( qf_BaseTexture, v_vTexcoord );
    LOWPREC vec4 combinedColour = vertColour * texelColour;
    DoAlphaTest(combinedColour);
    gl_FragColor = DoFog(combinedColour, v_fFog);
}
)";

constexpr const char* kFragmentUntextured = R"(varying LOWPREC vec4 v_vColour;
varying float v_fFog;
void main()
{
    LOWPREC vec4 combinedColour = v_vColour;
    DoAlphaTest(combinedColour);
    gl_FragColor = DoFog(combinedColour, v_fFog);
}
)";

struct DefaultShaderState
{
    // ShaderManager indices, with -1 for an entry not built; DefaultShadersBuildGroup relies on
    // that mark.
    int32_t programs[DEFAULT_SHADER_COUNT];
    // Stays -1 when the last prepared draw used the current shader's program or found no program.
    int32_t lastEntry = -1;
    // The attribute arrays the current draw enabled.
    GLuint enabled[8] = {};
    // How many leading places of `enabled` are in use; the rest hold leftovers of earlier draws.
    int32_t enabledCount = 0;
    const float* perDrawStream = nullptr;

    DefaultShaderState()
    {
        for (int32_t& program : programs)
            program = -1;
    }
};
DefaultShaderState g_defaultShaders;

// Fills `count` consecutive table entries from `first`, one for each variant number. The variant's
// bits become defines in GR_BuildShaderSource, so an entry minus its group's start gives back the
// states it was built for.
void DefaultShadersBuildGroup(int32_t first, int32_t count, const char* vertexBody, const char* fragmentBody,
                              bool withLightCount)
{
    // The group's first entry stands for the whole group, so a repeated build adds no second set
    // of programs until GR_ResetDefaultShaders has run.
    if (g_defaultShaders.programs[first] != -1) return;
    for (int32_t variant = 0; variant < count; ++variant)
    {
        char* vertex = GR_BuildShaderSource(variant, kVertexPrefix, kVertexCommon, vertexBody, withLightCount);
        char* fragment = GR_BuildShaderSource(variant, kFragmentPrefix, kFragmentCommon, fragmentBody, false);
        // Built on first use: a run draws with a few of the 28.
        g_defaultShaders.programs[first + variant] = ShaderManager_AddDeferred(vertex, fragment);
        // GR_BuildShaderSource hands over ownership of its text, so both sources are freed here.
        MemoryManager::Free(vertex);
        MemoryManager::Free(fragment);
    }
}

void DefaultShadersEnable(GLint location)
{
    // A negative location means the program has no such active attribute. The limit keeps the list
    // within its eight places: an array that couldn't be noted is not enabled, since the end of
    // the draw disables just what the list names.
    if (location < 0 || g_defaultShaders.enabledCount >= 8) return;
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(location));
    g_defaultShaders.enabled[g_defaultShaders.enabledCount++] = static_cast<GLuint>(location);
}

// What a registered format feeds: position bit 0, colour bit 1, texture coordinate bit 2, normal
// bit 3 (an unknown format feeds nothing).
uint32_t DefaultShadersFormatNeeds(const VertexFormat* format)
{
    if (format == nullptr) return 0;
    uint32_t needs = 0;
    // The shift binds tighter than the mask, so this tests a single usage bit. A format with
    // position, colour and texture coordinate gives 1 + 2 + 4 = 7, the same value as the 24-byte
    // layout, and a normal raises it to 15.
    if ((format->usageMask & 1u << VERTEX_USAGE_POSITION) != 0) needs |= 1;
    if ((format->usageMask & 1u << VERTEX_USAGE_COLOUR) != 0) needs |= 2;
    if ((format->usageMask & 1u << VERTEX_USAGE_TEXCOORD) != 0) needs |= 4;
    if ((format->usageMask & 1u << VERTEX_USAGE_NORMAL) != 0) needs |= 8;
    return needs;
}

// The element of a format that feeds a usage and usage index; -1 when none.
int32_t DefaultShadersFormatElement(const VertexFormat* format, int32_t usage, int32_t usageIndex)
{
    // `elements` and `attribs` are parallel arrays: the usage is read from one and the usage index
    // from the other at the same position. The first match wins, and the format must not be null.
    for (int32_t i = 0; i < format->elementCount; ++i)
        if (format->elements[i].usage == usage && format->attribs[i].usageIndex == usageIndex) return i;
    return -1;
}

// A program with an attribute table: by usage and usage index when it knows its attributes'
// usages, else attribute i for element i.
void DefaultShadersEnableFormat(const GLProgram* program, const VertexFormat* format)
{
    const int32_t attributes = static_cast<int32_t>(program->attributeLocations.size());
    // Usages count as known when there is one for each location; otherwise position in the table
    // decides.
    const bool byUsage = program->attributeUsages.size() == program->attributeLocations.size();
    for (int32_t i = 0; i < attributes; ++i)
    {
        // An attribute without a recorded usage index is taken as index 0. One that the format
        // doesn't feed stays disabled, so GL gives it a constant value and reads no array for it.
        const bool fed = byUsage ? DefaultShadersFormatElement(format, program->attributeUsages[static_cast<size_t>(i)],
                                                               program->attributeUsageIndices.size() > static_cast<size_t>(i)
                                                                   ? program->attributeUsageIndices[static_cast<size_t>(i)]
                                                                   : 0) >= 0
                                 : i < format->elementCount;
        if (fed) DefaultShadersEnable(program->attributeLocations[static_cast<size_t>(i)]);
    }
}

// An attribute pointer `offset` bytes from `data` (a client array) or into the bound GL buffer.
void DefaultShadersPointer(GLint location, GLint components, GLenum type, GLboolean normalised, GLsizei stride,
                           const void* data, uintptr_t offset)
{
    if (location < 0) return;
    // The sum is made on integers, so a null `data` yields the bare offset, which is what GL
    // expects while a buffer is bound.
    g_GL.VertexAttribPointer(static_cast<GLuint>(location), components, type, normalised, stride,
                             reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(data) + offset));
}

void DefaultShadersFormatPointers(const GLProgram* program, const VertexFormat* format, const void* data)
{
    const GLsizei stride = format->byteSize;
    auto point = [&](GLint location, int32_t element)
    {
        // An attribute with no matching element keeps its old pointer; DefaultShadersEnableFormat
        // left it disabled by the same test.
        if (element < 0) return;
        const VertexAttrib& a = format->attribs[element];
        DefaultShadersPointer(location, a.components, a.glType, a.normalised ? GL_TRUE : GL_FALSE, stride, data,
                              static_cast<uintptr_t>(format->elements[element].offset));
    };
    const int32_t attributes = static_cast<int32_t>(program->attributeLocations.size());
    // Without an attribute table the four named locations are used, matching the arrays that
    // GR_Batch_PrepareProgram enables by name in that case.
    if (attributes == 0)
    {
        // By name; from the last element to the first, so the first of a usage wins.
        for (int32_t i = format->elementCount - 1; i >= 0; --i)
            switch (format->elements[i].usage)
            {
                case VERTEX_USAGE_POSITION:
                    point(program->positionLocation, i);
                    break;
                case VERTEX_USAGE_COLOUR:
                    point(program->colourLocation, i);
                    break;
                case VERTEX_USAGE_NORMAL:
                    point(program->normalLocation, i);
                    break;
                case VERTEX_USAGE_TEXCOORD:
                    point(program->texCoordLocation, i);
                    break;
                default:
                    break;
            }
        return;
    }
    const bool byUsage = program->attributeUsages.size() == program->attributeLocations.size();
    for (int32_t i = 0; i < attributes; ++i)
    {
        const size_t k = static_cast<size_t>(i);
        // Has to pick elements by the same rule as DefaultShadersEnableFormat. If the two
        // disagreed, an enabled array could be drawn with a pointer left from another draw.
        const int32_t element =
            byUsage ? DefaultShadersFormatElement(format, program->attributeUsages[k],
                                                  program->attributeUsageIndices.size() > k ? program->attributeUsageIndices[k] : 0)
                    : (i < format->elementCount ? i : -1);
        point(program->attributeLocations[k], element);
    }
}

// Acts on the program in use, so it must follow ShaderManager_UseProgram. States that are off
// write nothing, because the default variants for them are compiled without that code.
void DefaultShadersFeedStates(GLProgram* program)
{
    const GRShaderStateInputs& in = GR_GetShaderStateInputs();
    const int32_t* u = program->uniformLocations;
    if (in.fog)
    {
        if (u[GLU_VS_FOG_ENABLED] >= 0) g_GL.Uniform1i(u[GLU_VS_FOG_ENABLED], 1);
        if (u[GLU_PS_FOG_ENABLED] >= 0) g_GL.Uniform1i(u[GLU_PS_FOG_ENABLED], 1);
        ShaderManager_UniformFv(u[GLU_FOG_START], 1, 1, &in.fogStart);
        const float range = in.fogEnd - in.fogStart;
        // An empty or reversed range falls back to 1 and avoids a division by zero. With start 100
        // and end 300 the reciprocal is 0.005, so a view depth of 200 gives (200 - 100) * 0.005 =
        // 0.5, half fog.
        const float reciprocal = range > 0 ? 1.0f / range : 1.0f;
        ShaderManager_UniformFv(u[GLU_RCP_FOG_RANGE], 1, 1, &reciprocal);
        ShaderManager_UniformFv(u[GLU_FOG_COLOUR], 4, 1, in.fogColour);
    }
    if (in.alphaTest)
    {
        if (u[GLU_ALPHA_TEST_ENABLED] >= 0) g_GL.Uniform1i(u[GLU_ALPHA_TEST_ENABLED], 1);
        // Brings the reference from the byte scale to the shader's 0 to 1 scale: 128 becomes about
        // 0.502.
        const float reference = static_cast<float>(in.alphaRef) * (1.0f / 255.0f);
        ShaderManager_UniformFv(u[GLU_ALPHA_REF_VALUE], 1, 1, &reference);
    }
}
} // namespace

// The returned text is allocated with MemoryManager, and the caller has to free it there.
char* GR_BuildShaderSource(int32_t variant, const char* prefix, const char* common, const char* body,
                           bool withLightCount)
{
    char lights[40] = "";
    // Bits 2 and 3 hold the light count as a power of two. Variant 9 is binary 1001: bit 0 turns
    // fog on, bit 1 leaves the alpha test off, and the upper bits give 1 << 2 = 4 lights.
    if (withLightCount) std::snprintf(lights, sizeof lights, "#define MAX_VS_LIGHTS %d\n", 1 << ((variant >> 2) & 3));
    const char* fog = (variant & 1) != 0 ? "#define USE_FOG\n" : "";
    const char* alphaTest = (variant & 2) != 0 ? "#define USE_ALPHATEST\n" : "";
    const size_t length = std::strlen(prefix) + std::strlen(fog) + std::strlen(alphaTest) + std::strlen(lights) +
                          std::strlen(common) + std::strlen(body);
    char* text = static_cast<char*>(MemoryManager::Allocate(length + 1, __FILE__, __LINE__, false));
    // The order matters: the defines must come before the common text, which tests USE_FOG,
    // USE_ALPHATEST and MAX_VS_LIGHTS while it is being preprocessed. The length above counts the
    // same six pieces, plus one byte for the terminator.
    std::snprintf(text, length + 1, "%s%s%s%s%s%s", prefix, fog, alphaTest, lights, common, body);
    return text;
}

// The entry numbers are a contract with GR_Batch_PrepareProgram: 0 to 3 textured, 4 to 7 textured
// for vertices that also have a normal but no lighting, 8 to 11 untextured, 12 to 27 lit. Moving a
// group means changing both places.
void GR_BuildDefaultShaders()
{
    DefaultShadersBuildGroup(0, 4, kVertexTextured, kFragmentTextured, false);
    DefaultShadersBuildGroup(4, 4, kVertexTextured, kFragmentTextured, false);
    // Sixteen variants: four combinations of fog and alpha test for each of the light counts 1, 2,
    // 4 and 8.
    DefaultShadersBuildGroup(12, 16, kVertexLit, kFragmentTextured, true);
    DefaultShadersBuildGroup(8, 4, kVertexUntextured, kFragmentUntextured, false);
}

// Forgets the indices without deleting the programs; the next GR_BuildDefaultShaders then adds all
// groups anew.
void GR_ResetDefaultShaders()
{
    for (int32_t& program : g_defaultShaders.programs)
        program = -1;
}

int32_t GR_GetDefaultShader(int32_t entry)
{
    return entry >= 0 && entry < DEFAULT_SHADER_COUNT ? g_defaultShaders.programs[entry] : -1;
}

int32_t GR_GetLastDefaultShaderEntry()
{
    return g_defaultShaders.lastEntry;
}

// Returns the program ready to draw, in use and with its uniforms and arrays set, or null when no
// program fits. After a non-null result the caller has to set the pointers and disable the arrays
// listed in the shared state.
GLProgram* GR_Batch_PrepareProgram(uint32_t layout)
{
    DefaultShaderState& s = g_defaultShaders;
    s.lastEntry = -1;
    const VertexFormat* format = (layout & VERTEX_FORMAT_ID_BIT) != 0 ? VertexFormat_Get(layout) : nullptr;
    // The plain layouts map to the same bits as the formats: 16 bytes is position and colour (3),
    // 24 adds the texture coordinate (7), and another plain layout counts as the full 36-byte
    // vertex (15).
    const uint32_t needs = (layout & VERTEX_FORMAT_ID_BIT) != 0 ? DefaultShadersFormatNeeds(format)
                           : layout == 16                       ? 3u
                           : layout == 24                       ? 7u
                                                                : 15u;
    const GRShaderStateInputs& in = GR_GetShaderStateInputs();
    GLProgram* program = nullptr;
    CShader* user = Shader_GetCurrent();
    // A current shader whose program can't be found falls through to the default programs, so the
    // draw still happens.
    if (user != nullptr && ShaderManager_Get(Shader_DrawProgramIndex(user)) != nullptr)
        program = ShaderManager_Get(Shader_DrawProgramIndex(user));
    else
    {
        // The same two bits that GR_BuildShaderSource decodes, so v can be added directly to a
        // group's first entry.
        const int32_t v = (in.fog ? 1 : 0) | (in.alphaTest ? 2 : 0);
        int32_t entry = -1, slots = 0;
        if (needs == 15)
        {
            if (in.lighting)
            {
                // Rounds the light count up to the next compiled size: 3 lights take 4 slots, 5
                // take 8. No lights still take the one-slot program, whose slot GR_UploadLights
                // fills with black. The second table is the base-two logarithm of the first.
                static constexpr int32_t kSlots[9] = {1, 1, 2, 4, 4, 8, 8, 8, 8};
                static constexpr int32_t kSizeBits[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};
                int32_t n = Lights_GetDevice().count;
                n = n < 0 ? 0 : n > 8 ? 8 : n;
                // Fog without alpha test and 3 lights: v is 1 and the size bits are 2, so the
                // entry is 12 + (1 | 8) = 21, which was built as variant 9.
                entry = 12 + (v | kSizeBits[n] << 2);
                slots = kSlots[n];
            }
            else
                entry = 4 + v;
        }
        else if (needs == 7)
            entry = v;
        else if (needs == 3)
            entry = 8 + v;
        // Other combinations, such as a format with position alone, have no default program, and
        // the draw is dropped.
        if (entry < 0) return nullptr;
        program = ShaderManager_Get(s.programs[entry]);
        if (program == nullptr) return nullptr;
        s.lastEntry = entry;
        // Must precede GR_UploadLights, because GL writes uniforms to the program in use.
        ShaderManager_UseProgram(program->program);
        if (slots > 0) GR_UploadLights(program, slots);
    }
    ShaderManager_UseProgram(program->program);
    const int32_t stamp = static_cast<int32_t>(GR_Transform_GetChangeCounter());
    // Each program remembers the transform counter it last received, so the matrices are sent
    // again when they have changed since this program's own last upload, even if other programs
    // were drawn in between.
    if (program->matrixStamp != stamp && program->uniformLocations[GLU_MATRICES] >= 0)
    {
        g_GL.UniformMatrix4fv(program->uniformLocations[GLU_MATRICES], 5, GL_FALSE,
                              &GR_Transform_GetMatrixBlock()[0].m[0]);
        program->matrixStamp = stamp;
    }
    DefaultShadersFeedStates(program);
    // Starts the list for this draw. Arrays enabled before this point would drop off it and not be
    // disabled at the end.
    s.enabledCount = 0;
    // A program with an attribute table is matched to the format's elements; the remaining cases
    // use the named locations below.
    if (format != nullptr && !program->attributeLocations.empty())
    {
        DefaultShadersEnableFormat(program, format);
        return program;
    }
    if ((needs & 1) != 0) DefaultShadersEnable(program->positionLocation);
    if ((needs & 8) != 0) DefaultShadersEnable(program->normalLocation);
    if ((needs & 2) != 0) DefaultShadersEnable(program->colourLocation);
    if ((needs & 4) != 0) DefaultShadersEnable(program->texCoordLocation);
    return program;
}

// Sorts the enabled lights into directional and point arrays and uploads `slots` of each. The
// program must already be in use, and `slots` must be the light count it was compiled with, at
// most 8, the size of the local arrays.
void GR_UploadLights(GLProgram* program, int32_t slots)
{
    const GRDeviceLights& lights = Lights_GetDevice();
    float dirVector[8][4], dirColour[8][4], pointVector[8][4], pointColour[8][4];
    int32_t dirs = 0, points = 0;
    for (int32_t i = 0; i < LIGHTS_COUNT; ++i)
    {
        if ((lights.enabledMask & (1u << i)) == 0) continue;
        const bool point = lights.type[i] == 1;
        int32_t& next = point ? points : dirs;
        // Each kind fills its own slots in light order, and further lights of a kind that is full
        // are left out.
        if (next >= slots) continue;
        float(*vector)[4] = point ? pointVector : dirVector;
        float(*colour)[4] = point ? pointColour : dirColour;
        vector[next][0] = lights.position[i][0];
        vector[next][1] = lights.position[i][1];
        vector[next][2] = lights.position[i][2];
        // For a point light the shader reads this fourth value as the range; the directional code
        // ignores it.
        vector[next][3] = lights.range[i];
        std::memcpy(colour[next], lights.colour[i], sizeof colour[next]);
        ++next;
    }
    for (int32_t* next : {&dirs, &points})
    {
        float(*vector)[4] = next == &points ? pointVector : dirVector;
        float(*colour)[4] = next == &points ? pointColour : dirColour;
        for (int32_t k = *next; k < slots; ++k)
        {
            // The shader loops over all its slots, so unused ones need a colour of zero to add
            // nothing, and the local arrays start uninitialised. With 4 slots, 1 directional and 2
            // point lights, three directional and two point slots are padded.
            vector[k][0] = 0, vector[k][1] = 1, vector[k][2] = 0, vector[k][3] = 1;
            colour[k][0] = colour[k][1] = colour[k][2] = colour[k][3] = 0;
        }
    }
    const int32_t* u = program->uniformLocations;
    ShaderManager_UniformFv(u[GLU_LIGHT_AMBIENT], 4, 1, lights.ambient);
    ShaderManager_UniformFv(u[GLU_LIGHT_DIR_DIRECTION], 4, slots, &dirVector[0][0]);
    ShaderManager_UniformFv(u[GLU_LIGHT_DIR_COLOUR], 4, slots, &dirColour[0][0]);
    ShaderManager_UniformFv(u[GLU_LIGHT_POINT_POSRANGE], 4, slots, &pointVector[0][0]);
    ShaderManager_UniformFv(u[GLU_LIGHT_POINT_COLOUR], 4, slots, &pointColour[0][0]);
}

uint32_t GR_Batch_GLMode(int32_t type)
{
    switch (type)
    {
        case 1:
            return GL_POINTS;
        case 2:
            return GL_LINES;
        case 3:
            return GL_LINE_STRIP;
        case 5:
            return GL_TRIANGLE_STRIP;
        case 6:
            return GL_TRIANGLE_FAN;
        // Covers the batch's triangle list, type 4, along with unlisted values.
        default:
            return GL_TRIANGLES;
    }
}

void GR_Batch_SetPerDrawStream(const float* values)
{
    // Keeps the pointer, not the values, so the array must stay alive until the draw is done.
    // GR_Batch_Flush's draw sets it before drawing and clears it to null afterwards.
    g_defaultShaders.perDrawStream = values;
}

namespace
{
// The draw of the batch's vertices at `data` (or the bound buffer's): `count` of them from `first`
// in order, or those `count` of `indices` name.
void DefaultShadersDraw(int32_t type, int32_t count, int32_t first, const uint16_t* indices, const void* data,
                        uint32_t layout)
{
    const GLenum mode = GR_Batch_GLMode(type);
    if (g_GraphicsApi != 1) return;
    GLProgram* program = GR_Batch_PrepareProgram(layout);
    // Returning here is clean for the array list: a null program comes back before an array has
    // been enabled.
    if (program == nullptr) return;
    GR_Surface_NoteTargetDrawn();
    DefaultShaderState& s = g_defaultShaders;
    if (program->perDrawLocation >= 0)
    {
        // The uniform a per-vertex variant takes: from the batch's stream, else one value for all.
        const GLuint location = static_cast<GLuint>(program->perDrawLocation);
        const float* value = Shader_GetPerDrawValue();
        // The stream holds one value for each vertex from vertex 0, so it is taken for draws that
        // start there; others get the single value.
        if (s.perDrawStream != nullptr && first == 0)
        {
            // Comes after GR_Batch_PrepareProgram, which restarts the list, so this array is
            // disabled with the rest at the end. The stride of 16 is four floats a vertex.
            DefaultShadersEnable(program->perDrawLocation);
            g_GL.VertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, 16, s.perDrawStream);
        }
        else
        {
            static constexpr float kZero[4] = {};
            // With the array off, GL hands the constant set below to all vertices of the draw.
            g_GL.DisableVertexAttribArray(location);
            g_GL.VertexAttrib4fv(location, value != nullptr ? value : kZero);
        }
    }
    const VertexFormat* format = (layout & VERTEX_FORMAT_ID_BIT) != 0 ? VertexFormat_Get(layout) : nullptr;
    if ((layout & VERTEX_FORMAT_ID_BIT) == 0)
    {
        const GLint pos = program->positionLocation, col = program->colourLocation;
        const GLint tex = program->texCoordLocation, nrm = program->normalLocation;
        if (layout == 24)
        {
            DefaultShadersPointer(pos, 3, GL_FLOAT, GL_FALSE, 24, data, 0);
            // Four colour bytes after the three position floats, normalised so that 255 reaches
            // the shader as 1.0.
            DefaultShadersPointer(col, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, data, 12);
            DefaultShadersPointer(tex, 2, GL_FLOAT, GL_FALSE, 24, data, 16);
        }
        else if (layout == 16)
        {
            DefaultShadersPointer(pos, 3, GL_FLOAT, GL_FALSE, 16, data, 0);
            DefaultShadersPointer(col, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, data, 12);
        }
        else
        {
            // Offsets of the 36-byte vertex: position 0, normal 12, colour 24, texture coordinate
            // 28, which with its 8 bytes ends at 36.
            DefaultShadersPointer(pos, 3, GL_FLOAT, GL_FALSE, 36, data, 0);
            DefaultShadersPointer(nrm, 3, GL_FLOAT, GL_FALSE, 36, data, 12);
            DefaultShadersPointer(col, 4, GL_UNSIGNED_BYTE, GL_TRUE, 36, data, 24);
            DefaultShadersPointer(tex, 2, GL_FLOAT, GL_FALSE, 36, data, 28);
        }
        Texture_RebindDirtyStages(static_cast<int32_t>(program->samplers.size()));
        Texture_ApplyStageSamplers(static_cast<int32_t>(program->samplers.size()));
        // Here `count` is a number of indices, and `first` plays no part; in the other call it is
        // a number of vertices.
        if (indices != nullptr)
            g_GL.DrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
        else
            g_GL.DrawArrays(mode, first, count);
    }
    else if (format != nullptr && format->attribs != nullptr)
    {
        DefaultShadersFormatPointers(program, format, data);
        Texture_RebindDirtyStages(static_cast<int32_t>(program->samplers.size()));
        Texture_ApplyStageSamplers(static_cast<int32_t>(program->samplers.size()));
        if (indices != nullptr)
            g_GL.DrawElements(mode, count, GL_UNSIGNED_SHORT, indices);
        else
            g_GL.DrawArrays(mode, first, count);
    }
    // An array left on would make a later draw read through a pointer that may no longer be valid.
    // An unknown format issues no draw but still comes through here.
    for (int32_t i = 0; i < s.enabledCount; ++i)
        g_GL.DisableVertexAttribArray(s.enabled[i]);
    s.enabledCount = 0;
}
} // namespace

void GR_Batch_DrawArrays(int32_t type, int32_t count, int32_t first, const void* data, uint32_t layout)
{
    DefaultShadersDraw(type, count, first, nullptr, data, layout);
}

void GR_Batch_DrawIndexed(int32_t type, int32_t count, const uint16_t* indices, const void* data, uint32_t layout)
{
    // Passing 0 as the first vertex lets an indexed draw use the per-vertex stream, since its
    // indices count from the start of `data`.
    DefaultShadersDraw(type, count, 0, indices, data, layout);
}
