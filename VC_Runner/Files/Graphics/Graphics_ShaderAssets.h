// The game's shader assets: the table of CShader records that the SHDR chunk fills (one slot per
// entry, an entry offset of 0 leaving its slot empty), their programs built at load, lookups by
// index and name, uniform and sampler lookups, and selecting the current shader by index. Every
// entry is checked against the data file before use; a shader that does not build keeps its slot,
// its name and its error text.
#pragma once

#include <cstdint>
#include <vector>

#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"

struct DataChunk;

// Builds the table from the chunk; false (the file's error set) when an entry, its attribute list
// or a text lies outside the file.
bool SHDR_Load(const DataChunk& chunk);
bool Shader_InstallChunkReader();
// Frees every record (their programs stay in the program table) and empties the table.
void Shader_FreeAll();

// Compiles and links the shader's program; on success caches its base-texture stage and handles.
bool Shader_Build(CShader* shader);
// The same without caching handles.
bool Shader_Load(CShader* shader);

int32_t Shader_Count();
CShader* Shader_Data(int32_t index);
bool Shader_Exists(int32_t index);
// "<undefined>" for an invalid index or an empty slot.
const char* Shader_GetName(int32_t index);
// The first slot whose name equals `name` exactly, -1.
int32_t Shader_FindByName(const char* name);
void Shader_ListIds(std::vector<int32_t>* ids);

// The handle of the uniform GL locates by `name` (an array by its plain name or with "[0]"), -1.
int32_t Shader_GetUniformIndex(const CShader* shader, const char* name);
// The stage of the sampler named exactly `name`, -1 (also for a null shader).
int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name);

// -1 (or an empty slot) selects the default shaders; another index outside the table raises
// "Illegal shader handle" and changes nothing. A real change takes effect at once.
void Shader_Set(int32_t index);
// Flushes the batch, then Shader_Set(-1).
void Shader_Reset();
