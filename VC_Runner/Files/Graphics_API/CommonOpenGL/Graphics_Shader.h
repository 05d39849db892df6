// The current shader with its pending/commit scheme: a shader is asked for with Shader_SetPending
// and takes effect with Shader_Commit, which selects its program (reaching GL at the next batch
// flush), the texture stage the batch binds its texture on, and its matrices. Null is the default
// shaders of the draw call.
#pragma once

#include <cstdint>

// A shader asset (an entry of the game's shader list); the asset loader fills it.
struct CShader
{
    int32_t id = 0;
    const char* name = nullptr;
    int32_t programIndex = -1;
    // The stage of its "qf_BaseTexture" sampler, -1 when it has none.
    int32_t baseTextureStage = -1;
};

void Shader_SetPending(CShader* shader);
void Shader_Commit();
void Shader_SelectProgram(CShader* shader);
CShader* Shader_GetCurrent();
CShader* Shader_GetPending();
// A pending shader differs from the current one.
bool Shader_IsChangePending();
// Where the batch binds its texture: the current shader's base-texture stage, 0 without one.
int32_t Shader_GetBaseTextureStage();
// No shader current or pending (device start).
void Shader_ResetCurrent();
