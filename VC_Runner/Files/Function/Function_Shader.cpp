/*
 * Script built-ins that select shaders, set their uniforms and bind textures, plus the table that
 * registers them under their script names. A handler reads its arguments through the KQGet
 * functions, raises a KQError for a bad handle, array, buffer or texture, and passes plain numbers
 * on to the Shader_, GR_ or SetTexture calls. The uniform handlers that gather their own values
 * call Shader_PrepareUniformSet before handing them over. Queries store their fallback result
 * before they check the handle, so an early return still leaves a defined answer.
 */
#include "Function/Function_Shader.h"

#include <algorithm>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"

namespace
{
// The shader argument: an index inside the table (its slot may be empty), else the error raised
// and false.
bool ShaderFnIndex(const RValue* args, int32_t* index)
{
    *index = KQGetInt32(args, 0);
    // An empty slot passes this test, so the Shader_Data a caller fetches next may be null.
    // F_ShaderIsCompiled tests for that.
    if (*index >= 0 && *index < Shader_Count()) return true;
    KQError("Illegal shader handle");
    return false;
}

// The array of argument 1 as values, null after raising the family's messages.
const QFLArray* ShaderFnArrayArgument(const RValue* args, int32_t least)
{
    // The tag and the pointer are both tested, because GetLength below is called through the
    // pointer.
    if (args[1].Kind() != VALUE_ARRAY || args[1].pArray == nullptr)
    {
        KQError("Illegal argument type");
        return nullptr;
    }
    // `least` is 1 for the plain value arrays, which refuses an empty one, and 16 for matrices,
    // which refuses an array of 15 elements.
    if (args[1].pArray->GetLength() < least)
    {
        KQError("Illegal array count");
        return nullptr;
    }
    return args[1].pArray;
}

void F_ShaderSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Shader_Set(KQGetInt32(args, 0));
}

// Checks the range itself instead of using ShaderFnIndex, so its message can carry the index. An
// empty slot or a shader without a name raises nothing and leaves the result as it came in.
void F_ShaderGetName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t index = KQGetInt32(args, 0);
    if (index < 0 || index >= Shader_Count())
    {
        KQError("Illegal shader index %d", index);
        return;
    }
    const CShader* shader = Shader_Data(index);
    if (shader == nullptr || shader->name == nullptr) return;
    result->Clear();
    RValue_SetString(result, shader->name);
}

void F_ShaderReset(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Shader_Reset();
}

// The answer is the id of the shader Shader_GetPending gives, or -1 when it gives null.
void F_ShaderCurrent(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const CShader* pending = Shader_GetPending();
    result->SetReal(pending != nullptr ? pending->id : -1);
}

void F_ShaderGetUniform(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Stored before the handle is checked, so an illegal handle gives -1 as well as the error.
    result->SetReal(-1);
    int32_t index;
    if (!ShaderFnIndex(args, &index)) return;
    result->SetReal(Shader_GetUniformIndex(Shader_Data(index), KQGetString(args, 1)));
}

void F_ShaderGetSamplerIndex(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(-1);
    int32_t index;
    if (!ShaderFnIndex(args, &index)) return;
    result->SetReal(Shader_GetSamplerIndex(Shader_Data(index), KQGetString(args, 1)));
}

// (handle, up to four values) for the int and float forms.
template <bool Ints> void ShaderFnSetUniformValues(int32_t argc, RValue* args)
{
    // Argument 0 is the uniform handle. Without it there is nothing to set, and args must not be
    // read.
    if (argc < 1) return;
    Shader_PrepareUniformSet();
    double values[4] = {};
    // Counts the values after the handle: two arguments give n = 1, while seven give min(6, 4) = 4
    // and the last two are ignored. The cap also keeps the loop inside values[4].
    const int32_t n = std::min(argc - 1, 4);
    for (int32_t i = 0; i < n; ++i)
        values[i] = KQGetReal(args, i + 1);
    if (Ints)
        Shader_SetUniformInts(KQGetInt32(args, 0), n, values);
    else
        Shader_SetUniformFloats(KQGetInt32(args, 0), n, values);
}

void F_ShaderSetUniformI(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    ShaderFnSetUniformValues<true>(argc, args);
}

void F_ShaderSetUniformF(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The raw argument list goes on whole, handle included, so counting and converting the values
    // is left to Shader_SetUniformF.
    Shader_SetUniformF(argc, args);
}

void F_ShaderSetUniformIArray(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Runs before the array is checked, so it takes effect even when the argument is then refused.
    Shader_PrepareUniformSet();
    const QFLArray* array = ShaderFnArrayArgument(args, 1);
    if (array == nullptr) return;
    // Kept between calls (shaders are set on the main thread), so a frame's uniforms allocate nothing.
    static std::vector<int32_t> values;
    // Four zeros are kept past the end, while the count passed on stays the array's own: three
    // elements make a vector of seven and a count of 3. Since assign overwrites everything, no
    // value from a longer earlier call remains.
    values.assign(static_cast<size_t>(array->GetLength()) + 4, 0);
    for (int32_t i = 0; i < array->GetLength(); ++i)
        values[static_cast<size_t>(i)] = static_cast<int32_t>(RValue_ToReal(array->GetElement(i)));
    Shader_SetUniformIntArray(KQGetInt32(args, 0), array->GetLength(), values.data());
}

void F_ShaderSetUniformFArray(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Shader_PrepareUniformSet();
    const QFLArray* array = ShaderFnArrayArgument(args, 1);
    if (array == nullptr) return;
    // Kept between calls (shaders are set on the main thread), so a frame's uniforms allocate nothing.
    static std::vector<float> values;
    // The same padding as in the int form: the vector is four longer than the count passed on, and
    // zeroed on every call.
    values.assign(static_cast<size_t>(array->GetLength()) + 4, 0.0f);
    for (int32_t i = 0; i < array->GetLength(); ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(RValue_ToReal(array->GetElement(i)));
    Shader_SetUniformFloatArray(KQGetInt32(args, 0), array->GetLength(), values.data());
}

// Arguments are the handle, the buffer, a byte offset and a count of floats. The checks all come
// before Shader_PrepareUniformSet, so a refused call changes no uniform state.
void F_ShaderSetUniformFBuffer(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t handle = KQGetInt32(args, 0);
    const int32_t index = KQGetInt32(args, 1);
    const int32_t offset = KQGetInt32(args, 2);
    const int32_t count = KQGetInt32(args, 3);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr)
    {
        KQError("Illegal Buffer Index %d", index);
        return;
    }
    if (offset < 0)
    {
        KQError("Illegal Buffer Offset %d", offset);
        return;
    }
    // In 64 bits: a large count must not wrap round to a small reach.
    if (count <= 0 || static_cast<int64_t>(offset) + 4 * static_cast<int64_t>(count) > buffer->m_size)
    {
        // Reached for a count of zero or less too. With offset 8 and count 4 the reach is 8 + 16 =
        // 24 bytes: a buffer of 24 passes, one of 23 is refused.
        KQError("Illegal Buffer Count %d. Trying to read outside of the buffer.", count);
        return;
    }
    Shader_PrepareUniformSet();
    std::vector<float> values(static_cast<size_t>(count) + 4, 0.0f);
    RValue element;
    for (int32_t i = 0; i < count; ++i)
    {
        // The last read starts at offset + 4 * (count - 1) and ends exactly at the reach checked
        // above, so no further test is needed inside the loop.
        buffer->Peek(offset + 4 * i, eBuffer_F32, &element);
        values[static_cast<size_t>(i)] = static_cast<float>(RValue_ToReal(&element));
    }
    Shader_SetUniformFloatArray(handle, count, values.data());
}

void F_ShaderSetUniformMatrix(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Shader_PrepareUniformSet();
    // The script gives only the handle. The value is the world matrix as it stands at this call,
    // so a later change of the transform needs another call.
    Matrix world;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    Shader_SetUniformMatrix(KQGetInt32(args, 0), 1, world.m);
}

void F_ShaderSetUniformMatrixArray(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Shader_PrepareUniformSet();
    const QFLArray* array = ShaderFnArrayArgument(args, 16);
    if (array == nullptr) return;
    // The division drops an incomplete last matrix: 40 elements give 2 matrices, 32 values are
    // read and the last 8 are ignored.
    const int32_t matrices = array->GetLength() / 16;
    std::vector<float> values(static_cast<size_t>(matrices) * 16);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<float>(RValue_ToReal(array->GetElement(static_cast<int32_t>(i))));
    Shader_SetUniformMatrix(KQGetInt32(args, 0), matrices, values.data());
}

// A shader counts as compiled when its error text is empty. An empty slot gives 0 quietly, an
// illegal handle gives 0 and raises the error.
void F_ShaderIsCompiled(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(0);
    int32_t index;
    if (!ShaderFnIndex(args, &index)) return;
    const CShader* shader = Shader_Data(index);
    result->SetReal(shader != nullptr && shader->error.empty() ? 1 : 0);
}

void F_ShadersAreSupported(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(GR_ShadersSupported() ? 1 : 0);
}

// A texture value: -1 (none), a page id, or a live texture-page item. False, after raising
// "Illegal texture supplied.", for anything else: a number is never used as an address unless the
// item registry knows it.
struct ShaderFnTexture
{
    // The texture page to use, -1 for none.
    int32_t page = -1;
    // True when the value was a texture-page item and not a page id or -1. F_TextureSetStage
    // treats a page that is not ready differently in the two cases.
    bool item = false;
};
bool ShaderFnResolveTexture(const RValue* args, int32_t i, ShaderFnTexture* out)
{
    const int64_t value = KQGetPtrOrInt(args, i);
    // Leaves `out` untouched, so callers pass a fresh struct whose defaults already mean "none".
    if (value == -1) return true;
    // Page ids are tried before the item registry, so a small number in this range is taken as a
    // page.
    if (value >= 0 && value < GR_Texture_GetCount())
    {
        out->page = static_cast<int32_t>(value);
        return true;
    }
    // Negative values other than -1 skip the lookup, as the cast would turn them into huge
    // unsigned numbers, and end in the error below.
    const TPageEntry* item = value >= 0 ? GR_TPE_FromValue(static_cast<uint64_t>(value)) : nullptr;
    if (item == nullptr)
    {
        KQError("Illegal texture supplied.");
        return false;
    }
    out->page = item->texturePage;
    out->item = true;
    return true;
}

void F_TextureSetStage(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Geometry already queued must be drawn with the textures bound so far, so the flush comes
    // before any binding changes.
    GR_Batch_Flush();
    const int32_t stage = KQGetInt32(args, 0);
    ShaderFnTexture texture;
    if (!ShaderFnResolveTexture(args, 1, &texture)) return;
    // A stage out of range is ignored without an error. The texture is resolved first, so an
    // illegal one still raises its message.
    if (stage < 0 || stage >= RENDERSTATE_STAGE_COUNT) return;
    const bool ready = texture.page != -1 && GR_Texture_CheckLoaded(texture.page, 0, 1, 0, 0);
    // Three outcomes: a loaded page is bound; -1, or a page id that is not ready, clears the
    // stage; an item whose page is not ready leaves the stage's present texture in place.
    if (ready)
        SetTexture(stage, GR_Texture_GetGLTexture(texture.page));
    else if (!texture.item)
        SetTexture(stage, nullptr);
}

template <bool Width> void ShaderFnTexelSize(RValue* result, RValue* args)
{
    // 1 is the answer whenever no size can be had: an illegal texture, -1, a page that does not
    // load or one without a record.
    result->SetReal(1);
    ShaderFnTexture texture;
    if (!ShaderFnResolveTexture(args, 0, &texture) || texture.page == -1) return;
    if (!GR_Texture_CheckLoaded(texture.page, 0, 1, 0, 0)) return;
    const CTexturePage* record = GR_Texture_Find(texture.page);
    if (record != nullptr) result->SetReal(Width ? record->inverseTextureWidth : record->inverseTextureHeight);
}

void F_TextureGetTexelWidth(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ShaderFnTexelSize<true>(result, args);
}

void F_TextureGetTexelHeight(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ShaderFnTexelSize<false>(result, args);
}
} // namespace

// The number is the argument count of the built-in. The two set_uniform forms with -1 take a
// varying number and work from argc themselves.
void InitShaderFunctions()
{
    Code_Function_Add("shader_set", F_ShaderSet, 1);
    Code_Function_Add("shader_get_name", F_ShaderGetName, 1);
    Code_Function_Add("shader_reset", F_ShaderReset, 1);
    Code_Function_Add("shader_current", F_ShaderCurrent, 0);
    Code_Function_Add("shader_get_uniform", F_ShaderGetUniform, 2);
    Code_Function_Add("shader_get_sampler_index", F_ShaderGetSamplerIndex, 2);
    Code_Function_Add("shader_set_uniform_i", F_ShaderSetUniformI, -1);
    Code_Function_Add("shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2);
    Code_Function_Add("shader_set_uniform_f", F_ShaderSetUniformF, -1);
    Code_Function_Add("shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2);
    Code_Function_Add("shader_set_uniform_f_buffer", F_ShaderSetUniformFBuffer, 4);
    Code_Function_Add("shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1);
    Code_Function_Add("shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2);
    Code_Function_Add("shader_is_compiled", F_ShaderIsCompiled, 1);
    Code_Function_Add("shaders_are_supported", F_ShadersAreSupported, 0);
    Code_Function_Add("texture_set_stage", F_TextureSetStage, 2);
    Code_Function_Add("texture_get_texel_width", F_TextureGetTexelWidth, 1);
    Code_Function_Add("texture_get_texel_height", F_TextureGetTexelHeight, 1);
}
