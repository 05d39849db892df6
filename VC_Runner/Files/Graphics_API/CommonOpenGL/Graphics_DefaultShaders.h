// The engine's own GLSL ES programs, standing in for the fixed-function pipeline: vertex colour
// times texture, alpha test, linear fog and up to eight directional and eight point lights. The 28
// programs are built at device set-up; every draw made while no user shader is current picks one
// by vertex layout, fog, alpha test and lights. GR_Batch_DrawArrays and GR_Batch_DrawIndexed are
// the GL draw calls of the batch.
#pragma once

#include <cstdint>

struct GLProgram;

constexpr int32_t DEFAULT_SHADER_COUNT = 28;

// Builds each group whose first entry is -1 (0..3, 4..7, 12..27, 8..11).
void GR_BuildDefaultShaders();
void GR_ResetDefaultShaders();
// The program index of entry `entry` (-1 when not built).
int32_t GR_GetDefaultShader(int32_t entry);
// The source text of a variant (bit 0 fog, bit 1 alpha test, bits 2..3 light-array size).
char* GR_BuildShaderSource(int32_t variant, const char* prefix, const char* common, const char* body,
                           bool withLightCount);
// Chooses, binds and feeds the program for a draw of `layout`; null: the draw is skipped.
GLProgram* GR_Batch_PrepareProgram(uint32_t layout);
// The entry GR_Batch_PrepareProgram chose last (-1: a user shader or none).
int32_t GR_GetLastDefaultShaderEntry();
void GR_UploadLights(GLProgram* program, int32_t slots);
void GR_Batch_DrawArrays(int32_t type, int32_t count, int32_t first, const void* data, uint32_t layout);
// The same draw of the `count` vertices `indices` name (16-bit, a client array).
void GR_Batch_DrawIndexed(int32_t type, int32_t count, const uint16_t* indices, const void* data, uint32_t layout);
// Four floats per vertex for the next draw of the batch through a program that takes a uniform
// per vertex; null: every vertex takes the current shader's value.
void GR_Batch_SetPerDrawStream(const float* values);
// GL mode of a primitive type (1 points .. 6 fan; others a triangle list).
uint32_t GR_Batch_GLMode(int32_t type);
