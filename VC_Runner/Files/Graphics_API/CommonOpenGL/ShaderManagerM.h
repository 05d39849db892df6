// The program manager: a table of linked GL programs (GLProgram) with what linking read back of
// them (attribute locations, samplers and their stages, uniforms), and the program the GPU uses. A
// program change is only requested here; it reaches GL when the vertex batch flushes
// (ShaderManager_Apply), and glUseProgram is made only when the name differs from the one in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GLSampler
{
    std::string name;
    int32_t location = -1;
    int32_t stage = 0;
};

// The room the uniform read gives a name, its terminator included: a longer name is cut short.
constexpr size_t SHADER_UNIFORM_NAME_MAX = 128;

struct GLUniform
{
    std::string name;
    int32_t location = -1;
    uint32_t type = 0;
    int32_t components = 1;
    int32_t columns = 1;
    int32_t floatsPerElement = 1;
    int32_t arraySize = 1;
    // The floats GL holds for a float uniform of one element as last set through the shader
    // uniform setters (shadowCount of them; 0 while unknown), so that setting the same value again
    // neither draws the pending batch nor calls GL.
    float shadow[4] = {};
    int32_t shadowCount = 0;
};

// The built-in uniforms whose locations every program keeps, in this order.
enum GLProgramUniform : int32_t
{
    GLU_MATRICES,
    GLU_BASE_TEXTURE,
    GLU_LIGHTING_ENABLED,
    GLU_VS_FOG_ENABLED,
    GLU_FOG_START,
    GLU_RCP_FOG_RANGE,
    GLU_PS_FOG_ENABLED,
    GLU_FOG_COLOUR,
    GLU_ALPHA_TEST_ENABLED,
    GLU_ALPHA_REF_VALUE,
    GLU_LIGHT_AMBIENT,
    GLU_LIGHT_DIR_DIRECTION,
    GLU_LIGHT_DIR_COLOUR,
    GLU_LIGHT_POINT_POSRANGE,
    GLU_LIGHT_POINT_COLOUR,
    GLU_COUNT
};

// Vertex element usages (what a declared attribute feeds).
constexpr int32_t SHADER_USAGE_POSITION = 1;
constexpr int32_t SHADER_USAGE_COLOUR = 2;
constexpr int32_t SHADER_USAGE_NORMAL = 3;
constexpr int32_t SHADER_USAGE_TEXCOORD = 4;

struct GLProgram
{
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint32_t program = 0;
    std::string vertexSource;
    std::string fragmentSource;
    // At the position equal to their stage.
    std::vector<GLSampler> samplers;
    int32_t positionLocation = -1;
    int32_t normalLocation = -1;
    int32_t texCoordLocation = -1;
    int32_t colourLocation = -1;
    // Declared attributes, in declaration order.
    std::vector<int32_t> attributeLocations;
    std::vector<int32_t> attributeUsages;
    std::vector<int32_t> attributeUsageIndices;
    int32_t uniformLocations[GLU_COUNT];
    std::vector<GLUniform> uniforms;
    int32_t matrixStamp = -1;
    // The attribute that carries a uniform per vertex in a per-vertex variant, -1 otherwise.
    int32_t perDrawLocation = -1;
    // Added with ShaderManager_AddDeferred and not yet linked: ShaderManager_Get links it. A
    // deferred program that did not link is kept at its index and never given out.
    bool linkDeferred = false;
    bool linkFailed = false;

    GLProgram()
    {
        for (int32_t& location : uniformLocations)
            location = -1;
    }
};

// Compiles and links a program from the two texts and appends it; -1 (and the GL log in `error`
// when given) when it does not build; an empty or null text gives -1 without a message.
int32_t ShaderManager_Add(const char* vertexText, const char* fragmentText, std::string* error,
                          int32_t attributeCount, const char* const* attributeNames);
// Appends a program from the two texts that is compiled and linked when ShaderManager_Get first
// gives it out (with the GL context current then, as at any draw); its index, -1 for an empty or
// null text. For programs a run may never draw with: compiling the 28 default programs was 42 M of
// the 51 M instructions of the graphics start-up on the software rasteriser.
int32_t ShaderManager_AddDeferred(const char* vertexText, const char* fragmentText);
GLProgram* ShaderManager_CreateProgram(const char* vertexText, const char* fragmentText, std::string* error,
                                       int32_t attributeCount, const char* const* attributeNames);
bool Shader_Link(GLProgram* program, std::string* error, int32_t attributeCount, const char* const* attributeNames);
// GL_VERTEX_SHADER or GL_FRAGMENT_SHADER; the shader object or 0.
uint32_t ShaderManager_Compile(uint32_t stage, const char* text, std::string* error);
void ShaderManager_ReadUniforms(GLProgram* program);
void ShaderManager_ReadAttributes(GLProgram* program, int32_t count, const char* const* names);
// Appends a program built with ShaderManager_CreateProgram; its index.
int32_t ShaderManager_AddProgram(GLProgram* program);
// The manager's table and the program requested, the one applied and the GL program in use.
struct ShaderManagerState
{
    std::vector<GLProgram*> programs;
    int32_t requested = -1;
    int32_t applied = -1;
    uint32_t inUse = 0xFFFFFFFFu;
};
extern ShaderManagerState g_ShaderManager;

// ShaderManager_Get of an index that is out of range or names a program not yet linked: the
// program is linked first.
GLProgram* ShaderManager_GetDeferred(int32_t index);
// The program at the index, linked first when it was added deferred; null for an index out of range
// or a program that did not link. Inline: the uniform setters look the current program up per call.
inline GLProgram* ShaderManager_Get(int32_t index)
{
    const std::vector<GLProgram*>& programs = g_ShaderManager.programs;
    if (static_cast<size_t>(static_cast<uint32_t>(index)) >= programs.size()) [[unlikely]]
        return ShaderManager_GetDeferred(index);
    GLProgram* program = programs[static_cast<size_t>(index)];
    if (program->linkDeferred) [[unlikely]]
        return ShaderManager_GetDeferred(index);
    return program->linkFailed ? nullptr : program;
}
int32_t ShaderManager_Count();
void ShaderManager_SetProgram(int32_t index);
// Set while a program change was requested and not yet applied; read inline, as every batch flush
// asks it.
extern bool g_ShaderChangePending;
// Applies a requested program change (a glUseProgram when the name differs from the one in use).
void ShaderManager_ApplyChange();
inline void ShaderManager_Apply()
{
    if (g_ShaderChangePending) ShaderManager_ApplyChange();
}
inline bool ShaderManager_IsChangePending()
{
    return g_ShaderChangePending;
}
int32_t ShaderManager_GetAppliedIndex();
void ShaderManager_UseProgram(uint32_t name);
uint32_t ShaderManager_GetProgramInUse();
void ShaderManager_UniformFv(int32_t location, int32_t size, int32_t count, const float* values);
void ShaderManager_UniformIv(int32_t location, int32_t size, int32_t count, const int32_t* values);
void ShaderManager_UniformMatrixFv(int32_t location, int32_t order, int32_t count, const float* values);
void ShaderManager_DeleteGLObjects();
void ShaderManager_Relink();
void ShaderManager_Clear();
void ShaderManager_DestroyProgram(GLProgram* program);
// The usage a declared attribute name feeds ("in_Colour3" colour, an unknown name texture coordinate).
int32_t ShaderManager_UsageOfName(const char* name);
