// The current shader with its pending/commit scheme: a shader is asked for with Shader_SetPending
// and takes effect with Shader_Commit, which selects its program (reaching GL at the next batch
// flush), the texture stage the batch binds its texture on, and its matrices. Null is the default
// shaders of the draw call.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The uniforms whose handles a shader asset caches when it builds, in this order.
enum CShaderCachedUniform : int32_t
{
    SHADER_CACHED_MATRICES,
    SHADER_CACHED_LIGHTS_DIRECTION,
    SHADER_CACHED_LIGHTS_POSRANGE,
    SHADER_CACHED_LIGHTS_COLOUR,
    SHADER_CACHED_AMBIENT_COLOUR,
    SHADER_CACHED_LIGHTING_ENABLED,
    SHADER_CACHED_COUNT
};

// A shader asset: an entry of the game's SHDR chunk. Texts point into the loaded game data.
struct CShader
{
    int32_t id = 0;
    const char* name = nullptr;
    int32_t type = 1;
    const char* vertexSource = nullptr;
    const char* fragmentSource = nullptr;
    // Source pairs for other targets, carried but not compiled here.
    const char* otherSources[6] = {};
    // The precompiled blocks of the extended entry, carried but not used here.
    const uint8_t* data[4] = {};
    int32_t dataSize[4] = {};
    // The first compile or link error, or "Invalid shader"; empty while the shader is usable.
    std::string error;
    std::vector<const char*> attributeNames;
    int32_t programIndex = -1;
    // The stage of its "qf_BaseTexture" sampler, -1 when it has none (0 when it failed to build).
    int32_t baseTextureStage = 0;
    // Uniform handles, -1 when not in the program (0 when it failed to build).
    int32_t cachedUniforms[SHADER_CACHED_COUNT] = {};
    // The program the draws use: programIndex, or a variant of it that takes the one uniform of
    // the fragment stage per vertex (see Shader_BuildPerDrawVariant), so that draws with different
    // values of it share a batch. perDrawHandle is that uniform's handle (-1 without a variant)
    // and perDrawValue its value as last set, zeros at first like a GL uniform.
    int32_t drawProgramIndex = -1;
    int32_t perDrawHandle = -1;
    float perDrawValue[4] = {};
};

// The shader the draws use, the one set for the next draws, whether they differ, and where the
// batch binds its texture.
struct CurrentShaderState
{
    CShader* current = nullptr;
    CShader* pending = nullptr;
    bool changed = false;
    int32_t baseTextureStage = 0;
};
extern CurrentShaderState g_CurrentShader;

void Shader_SetPending(CShader* shader);
void Shader_Commit();
void Shader_SelectProgram(CShader* shader);
// Inline, as the uniform setters read it per call.
inline CShader* Shader_GetCurrent()
{
    return g_CurrentShader.current;
}
CShader* Shader_GetPending();
// A pending shader differs from the current one.
inline bool Shader_IsChangePending()
{
    return g_CurrentShader.changed;
}
// Where the batch binds its texture: the current shader's base-texture stage, 0 without one.
int32_t Shader_GetBaseTextureStage();
// No shader current or pending (device start).
void Shader_ResetCurrent();
// The program index the shader's draws use (-1 for null).
int32_t Shader_DrawProgramIndex(const CShader* shader);
// The value the current shader takes per vertex, null when the current shader has no such uniform.
const float* Shader_GetPerDrawValue();
