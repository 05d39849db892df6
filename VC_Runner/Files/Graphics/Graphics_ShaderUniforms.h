// Uniform values for the current shader: uniforms are addressed by handle (a position in the
// program's uniform list), shaped by what reflection read (components, columns, array size). Each
// setter does nothing and returns false without the shader pipeline, with a negative or unknown
// handle, without a current shader or when it has no program; true when a GL call was made.
#pragma once

#include <cstdint>

#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"

struct RValue;

// min(components, n) values truncated toward zero as one integer element.
bool Shader_SetUniformInts(int32_t handle, int32_t n, const double values[4]);
// min(components, n) values as one float element.
bool Shader_SetUniformFloats(int32_t handle, int32_t n, const double values[4]);
// `count` values spread over elements: for a matrix uniform count / floats-per-element matrices;
// otherwise count / components elements, one more for a partial last element while the values do
// not cover the whole array; a partial element is filled up with zeros.
bool Shader_SetUniformFloatArray(int32_t handle, int32_t count, const float* values);
bool Shader_SetUniformIntArray(int32_t handle, int32_t count, const int32_t* values);
// `count` 4 × 4 matrices, for a uniform of four components.
bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* values);
// The script form of the light store into the current shader's light uniforms.
void Shader_UploadLights();
// Draws what is pending and commits a pending shader change, so that a uniform set next reaches
// the shader just asked for. The setters draw the pending batch themselves when a value changes.
inline void Shader_PrepareUniformSet()
{
    if (Shader_IsChangePending()) Shader_Commit();
}
// shader_set_uniform_f as compiled code calls it: (handle, up to four values).
void Shader_SetUniformF(int32_t argc, const RValue* args);
