#include "Graphics/Graphics_ShaderUniforms.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Code/Code_Arguments.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Lights.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

namespace
{
// The uniform record at the handle on the current shader's program, with that program, null when a
// setter must do nothing. Nothing is drawn or bound: ShaderUniformBind does that before a value
// goes to GL.
GLUniform* ShaderUniformFind(int32_t handle, GLProgram** found)
{
    if (g_GraphicsApi != 1 || handle < 0) return nullptr;
    CShader* shader = Shader_GetCurrent();
    if (shader == nullptr) return nullptr;
    GLProgram* program = ShaderManager_Get(shader->programIndex);
    if (program == nullptr || handle >= static_cast<int32_t>(program->uniforms.size())) return nullptr;
    // A per-vertex variant draws: the program the handles name only holds its reflection.
    if (Shader_DrawProgramIndex(shader) != shader->programIndex) return nullptr;
    *found = program;
    return &program->uniforms[static_cast<size_t>(handle)];
}

// The pending batch is drawn first (it drew with the values GL holds now) and the program bound, as
// glUniform writes into the program in use.
void ShaderUniformBind(const GLProgram* program)
{
    GR_Batch_Flush();
    ShaderManager_UseProgram(program->program);
}

// ShaderUniformFind, then ShaderUniformBind unless `keepBatch` leaves both to the caller.
GLUniform* ShaderUniformAt(int32_t handle, bool keepBatch = false)
{
    GLProgram* program = nullptr;
    GLUniform* u = ShaderUniformFind(handle, &program);
    if (u != nullptr && !keepBatch) ShaderUniformBind(program);
    return u;
}

// The uniform's shadow may stand for GL's value: a float uniform of one element that only the
// game's code sets (the engine feeds "qf_" uniforms by location too).
bool ShaderUniformShadowed(const GLUniform& u)
{
    return u.columns == 1 && u.arraySize <= 1 &&
           (u.type == GL_FLOAT || u.type == GL_FLOAT_VEC2 || u.type == GL_FLOAT_VEC3 ||
            u.type == GL_FLOAT_VEC4) &&
           u.name.compare(0, 3, "qf_") != 0;
}

// Sets `k` floats on the one-element float uniform `u` of `program`, as ShaderUniformFind gave
// them: nothing when GL holds them already, else the batch drawn, the program bound and the value
// sent. True when the value is in place.
bool ShaderUniformSendFloats(GLProgram* program, GLUniform* u, int32_t k, const float* floats)
{
    const bool shadowed = ShaderUniformShadowed(*u) && k == u->components;
    if (shadowed && u->shadowCount == k &&
        std::memcmp(u->shadow, floats, sizeof(float) * static_cast<size_t>(k)) == 0)
        return true;
    ShaderUniformBind(program);
    ShaderManager_UniformFv(u->location, k, 1, floats);
    if (shadowed)
    {
        std::memcpy(u->shadow, floats, sizeof(float) * static_cast<size_t>(k));
        u->shadowCount = k;
    }
    else
        u->shadowCount = 0;
    return true;
}

// The current shader takes `handle` per vertex: the value (missing components 0) is kept for the
// next vertices the batch takes, nothing is drawn. False when the handle is not that uniform.
bool ShaderUniformSetPerDraw(int32_t handle, int32_t k, const float* floats)
{
    if (g_GraphicsApi != 1 || handle < 0) return false;
    CShader* shader = Shader_GetCurrent();
    if (shader == nullptr || handle != shader->perDrawHandle || Shader_GetPerDrawValue() == nullptr)
        return false;
    const GLProgram* program = ShaderManager_Get(shader->programIndex);
    if (program == nullptr || handle >= static_cast<int32_t>(program->uniforms.size())) return false;
    const int32_t components = program->uniforms[static_cast<size_t>(handle)].components;
    // GL refuses a value of another size and keeps the old one.
    if (k != components) return true;
    for (int32_t i = 0; i < 4; ++i)
        shader->perDrawValue[i] = i < k ? floats[i] : 0.0f;
    return true;
}

// At most the uniform's own elements: GL refuses a count above 1 for a uniform that is no array,
// which would leave it unset.
int32_t ShaderUniformCapped(const GLUniform& u, int32_t elements)
{
    return std::min(elements, std::max(u.arraySize, 1));
}

// Elements a plain (non-matrix) array upload covers.
int32_t ShaderUniformElements(const GLUniform& u, int32_t count)
{
    int32_t elements = count / u.components;
    if (count < u.components * u.columns * u.arraySize && count % u.components != 0) ++elements;
    return ShaderUniformCapped(u, elements);
}

// The values padded with zeros to whole elements.
// The buffer is kept between calls (uniforms are set on the main thread and the values go to GL at
// once), so setting a frame's uniform arrays allocates nothing once it has grown.
template <typename T> const std::vector<T>& ShaderUniformPadded(const T* values, int32_t count, int32_t total)
{
    static std::vector<T> padded;
    padded.assign(static_cast<size_t>(total), T{});
    std::copy(values, values + std::min(count, total), padded.begin());
    return padded;
}
} // namespace

bool Shader_SetUniformInts(int32_t handle, int32_t n, const double values[4])
{
    GLUniform* u = ShaderUniformAt(handle);
    if (u == nullptr) return false;
    const int32_t k = std::min(u->components, n);
    if (k < 1 || k > 4) return false;
    int32_t ints[4];
    for (int32_t i = 0; i < k; ++i)
        ints[i] = static_cast<int32_t>(values[i]);
    u->shadowCount = 0;
    ShaderManager_UniformIv(u->location, k, 1, ints);
    return true;
}

namespace
{
// A real truncated to int64, INT64_MIN for NaN and every real outside the open range (-2^63, 2^63).
int64_t ShaderUniformTruncated(double value)
{
#if defined(__SSE2__)
    return _mm_cvttsd_si64(_mm_set_sd(value));
#else
    return value > -9.2233720368547758e18 && value < 9.2233720368547758e18 ? static_cast<int64_t>(value) : INT64_MIN;
#endif
}

// ShaderUniformSetFloats of a uniform that is not the per-vertex one: the value goes to GL. A call
// of its own, so that the per-vertex case keeps no registers for it.
[[gnu::noinline]] bool ShaderUniformSetSentFloats(int32_t handle, int32_t n, const float floats[4])
{
    GLProgram* program = nullptr;
    GLUniform* u = ShaderUniformFind(handle, &program);
    if (u == nullptr) return false;
    const int32_t k = std::min(u->components, n);
    if (k < 1 || k > 4) return false;
    return ShaderUniformSendFloats(program, u, k, floats);
}

// Shader_SetUniformFloats of values already made floats (missing ones 0).
bool ShaderUniformSetFloats(int32_t handle, int32_t n, const float floats[4])
{
    if (CShader* shader = Shader_GetCurrent(); shader != nullptr && handle >= 0 && handle == shader->perDrawHandle)
    {
        // The per-vertex uniform: its record is looked up once, and the value kept for the next
        // vertices the batch takes.
        const GLProgram* program = ShaderManager_Get(shader->programIndex);
        if (program == nullptr || handle >= static_cast<int32_t>(program->uniforms.size())) return false;
        const int32_t components = program->uniforms[static_cast<size_t>(handle)].components;
        const int32_t k = std::min(components, n);
        // A per-vertex handle has a draw variant: the per-vertex value is in use.
        if (k < 1 || g_GraphicsApi != 1 || shader->drawProgramIndex < 0) return false;
        // GL refuses a value of another size and keeps the old one.
        if (k != components) return true;
        if (k == 4)
            std::memcpy(shader->perDrawValue, floats, sizeof(shader->perDrawValue));
        else
            for (int32_t i = 0; i < 4; ++i)
                shader->perDrawValue[i] = i < k ? floats[i] : 0.0f;
        return true;
    }
    return ShaderUniformSetSentFloats(handle, n, floats);
}
} // namespace

bool Shader_SetUniformFloats(int32_t handle, int32_t n, const double values[4])
{
    float floats[4] = {};
    for (int32_t i = 0; i < std::min(n, 4); ++i)
        floats[i] = static_cast<float>(values[i]);
    return ShaderUniformSetFloats(handle, n, floats);
}

bool Shader_SetUniformFloatArray(int32_t handle, int32_t count, const float* values)
{
    if (values == nullptr || count <= 0) return false;
    if (const CShader* shader = Shader_GetCurrent();
        shader != nullptr && handle >= 0 && handle == shader->perDrawHandle)
    {
        const GLProgram* program = ShaderManager_Get(shader->programIndex);
        if (program == nullptr || handle >= static_cast<int32_t>(program->uniforms.size())) return false;
        const GLUniform& pu = program->uniforms[static_cast<size_t>(handle)];
        // One element, padded with zeros when the values fall short of it.
        float floats[4] = {};
        std::copy(values, values + std::min(count, pu.components), floats);
        return ShaderUniformSetPerDraw(handle, pu.components, floats);
    }
    GLProgram* program = nullptr;
    GLUniform* u = ShaderUniformFind(handle, &program);
    if (u == nullptr) return false;
    if (u->columns == 1 && u->arraySize <= 1)
    {
        // One element: padded with zeros to the uniform's size.
        float floats[4] = {};
        std::copy(values, values + std::min(count, u->components), floats);
        return ShaderUniformSendFloats(program, u, u->components, floats);
    }
    ShaderUniformBind(program);
    u->shadowCount = 0;
    if (u->columns >= 2)
    {
        const int32_t matrices = ShaderUniformCapped(*u, count / u->floatsPerElement);
        if (matrices < 1) return false;
        ShaderManager_UniformMatrixFv(u->location, u->columns, matrices, values);
        return true;
    }
    const int32_t elements = ShaderUniformElements(*u, count);
    if (elements < 1) return false;
    const std::vector<float>& padded = ShaderUniformPadded(values, count, elements * u->components);
    ShaderManager_UniformFv(u->location, u->components, elements, padded.data());
    return true;
}

bool Shader_SetUniformIntArray(int32_t handle, int32_t count, const int32_t* values)
{
    if (values == nullptr || count <= 0) return false;
    GLUniform* u = ShaderUniformAt(handle);
    if (u == nullptr) return false;
    u->shadowCount = 0;
    if (u->columns >= 2)
    {
        const int32_t matrices = ShaderUniformCapped(*u, count / u->floatsPerElement);
        if (matrices < 1) return false;
        std::vector<float> floats(values, values + matrices * u->floatsPerElement);
        ShaderManager_UniformMatrixFv(u->location, u->columns, matrices, floats.data());
        return true;
    }
    const int32_t elements = ShaderUniformElements(*u, count);
    if (elements < 1) return false;
    const std::vector<int32_t>& padded = ShaderUniformPadded(values, count, elements * u->components);
    ShaderManager_UniformIv(u->location, u->components, elements, padded.data());
    return true;
}

bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* values)
{
    if (values == nullptr || count < 1) return false;
    GLUniform* u = ShaderUniformAt(handle);
    if (u == nullptr || u->components != 4) return false;
    u->shadowCount = 0;
    ShaderManager_UniformMatrixFv(u->location, 4, ShaderUniformCapped(*u, count), values);
    return true;
}

void Shader_UploadLights()
{
    CShader* shader = Shader_GetCurrent();
    if (shader == nullptr) return;
    const GRScriptLights& lights = Lights_GetScript();
    const int32_t* handles = shader->cachedUniforms;
    float ambient[4];
    for (int32_t i = 0; i < 4; ++i)
        ambient[i] = static_cast<float>((lights.ambient >> (8 * i)) & 0xFF) / 255.0f;
    Shader_SetUniformFloatArray(handles[SHADER_CACHED_AMBIENT_COLOUR], 4, ambient);
    float direction[LIGHTS_COUNT][4], posRange[LIGHTS_COUNT][4];
    for (int32_t i = 0; i < LIGHTS_COUNT; ++i)
    {
        for (int32_t c = 0; c < 3; ++c)
        {
            direction[i][c] = lights.direction[i][c];
            posRange[i][c] = lights.posRange[i][c];
        }
        direction[i][3] = lights.direction[i][3] * lights.enabled[i];
        posRange[i][3] = lights.posRange[i][3] * lights.enabled[i];
    }
    Shader_SetUniformFloatArray(handles[SHADER_CACHED_LIGHTS_DIRECTION], 4 * LIGHTS_COUNT, &direction[0][0]);
    Shader_SetUniformFloatArray(handles[SHADER_CACHED_LIGHTS_COLOUR], 4 * LIGHTS_COUNT, &lights.colour[0][0]);
    Shader_SetUniformFloatArray(handles[SHADER_CACHED_LIGHTS_POSRANGE], 4 * LIGHTS_COUNT, &posRange[0][0]);
    const double on[4] = {lights.lighting ? 1.0 : 0.0, 0, 0, 0};
    Shader_SetUniformInts(handles[SHADER_CACHED_LIGHTING_ENABLED], 1, on);
}

namespace
{
// Shader_SetUniformF of a call with a value that is no real (or a handle outside the int64 range),
// or of an argument block shorter than argc: each value as the getters convert it, with their
// errors, the values before the handle.
[[gnu::noinline]] void ShaderUniformSetFConverted(int32_t argc, const RValue* args, bool whole)
{
    float floats[4] = {};
    const int32_t n = std::min(argc - 1, 4);
    for (int32_t i = 0; i < n; ++i)
    {
        // A real is read in place; any other value takes the getter's conversion and its errors.
        const double value =
            whole && (args[i + 1].kind & KIND_MASK) == VALUE_REAL ? args[i + 1].val : KQGetReal(args, i + 1);
        floats[i] = static_cast<float>(value);
    }
    // The handle likewise: a real inside the int64 range truncates as KQGetInt32 does.
    int32_t handle;
    if (whole && (args[0].kind & KIND_MASK) == VALUE_REAL && args[0].val > -9.2233720368547758e18 &&
        args[0].val < 9.2233720368547758e18)
        handle = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(args[0].val))));
    else
        handle = KQGetInt32(args, 0);
    ShaderUniformSetFloats(handle, n, floats);
}
} // namespace

void Shader_SetUniformF(int32_t argc, const RValue* args)
{
    if (argc < 1) return;
    Shader_PrepareUniformSet();
    // Every index read is below argc: the block's own values, unless it is the argument block of
    // the built-in call in progress and shorter than argc (those read as undefined).
    const bool whole = args != nullptr && (args != g_BuiltinCallArguments.args || argc <= g_BuiltinCallArguments.count);
    if (!whole) [[unlikely]]
        return ShaderUniformSetFConverted(argc, args, whole);
    // The usual call, a handle and reals: the values read in place with one test of their kinds
    // (VALUE_REAL is 0) and the handle truncated as KQGetInt32 does; the conversion gives INT64_MIN
    // for exactly the reals outside the int64 range, which the getter then reads.
    float floats[4] = {};
    const int32_t n = std::min(argc - 1, 4);
    uint32_t kinds = args[0].kind;
    switch (n)
    {
        case 4:
            kinds |= args[4].kind;
            floats[3] = static_cast<float>(args[4].val);
            [[fallthrough]];
        case 3:
            kinds |= args[3].kind;
            floats[2] = static_cast<float>(args[3].val);
            [[fallthrough]];
        case 2:
            kinds |= args[2].kind;
            floats[1] = static_cast<float>(args[2].val);
            [[fallthrough]];
        case 1:
            kinds |= args[1].kind;
            floats[0] = static_cast<float>(args[1].val);
            [[fallthrough]];
        default:
            break;
    }
    const int64_t whole64 = ShaderUniformTruncated(args[0].val);
    if ((kinds & KIND_MASK) != VALUE_REAL || whole64 == INT64_MIN) [[unlikely]]
        return ShaderUniformSetFConverted(argc, args, whole);
    ShaderUniformSetFloats(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole64))), n, floats);
}
