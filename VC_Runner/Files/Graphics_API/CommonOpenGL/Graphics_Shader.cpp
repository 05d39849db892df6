#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"

#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

CurrentShaderState g_CurrentShader;

void Shader_SetPending(CShader* shader)
{
    CurrentShaderState& s = g_CurrentShader;
    if (shader == s.pending) return;
    s.changed = shader != s.current;
    s.pending = shader;
}

void Shader_Commit()
{
    CurrentShaderState& s = g_CurrentShader;
    GR_Batch_Flush();
    s.changed = false;
    s.current = s.pending;
    Shader_SelectProgram(s.current);
    if (s.current == nullptr)
    {
        s.baseTextureStage = 0;
        return;
    }
    s.baseTextureStage = s.current->baseTextureStage;
    // Bind the newly selected program before its matrices and lights go to it.
    GR_Batch_Flush();
    // A per-vertex variant gets its matrices at its first draw (GR_Batch_PrepareProgram); it has no
    // lights, and the program the handles name is not the one drawn with.
    if (Shader_DrawProgramIndex(s.current) != s.current->programIndex) return;
    Shader_SetUniformMatrix(s.current->cachedUniforms[SHADER_CACHED_MATRICES], 5,
                            &GR_Transform_GetMatrixBlock()[0].m[0]);
    Shader_UploadLights();
}

void Shader_SelectProgram(CShader* shader)
{
    if (g_GraphicsApi != 1) return;
    ShaderManager_SetProgram(Shader_DrawProgramIndex(shader));
}

CShader* Shader_GetPending()
{
    return g_CurrentShader.pending;
}

int32_t Shader_GetBaseTextureStage()
{
    return g_CurrentShader.baseTextureStage;
}

void Shader_ResetCurrent()
{
    g_CurrentShader = CurrentShaderState{};
}

int32_t Shader_DrawProgramIndex(const CShader* shader)
{
    if (shader == nullptr) return -1;
    return shader->drawProgramIndex >= 0 ? shader->drawProgramIndex : shader->programIndex;
}

const float* Shader_GetPerDrawValue()
{
    const CShader* shader = g_CurrentShader.current;
    return shader != nullptr && shader->perDrawHandle >= 0 && shader->drawProgramIndex >= 0
               ? shader->perDrawValue
               : nullptr;
}
