#include "Graphics/Graphics_ShaderAssets.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Code/Code_Error.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Platform/ConsoleOutput.h"
#include "Runner/Runner_Load.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
constexpr uint32_t kShaderEntryBytes = 44;
constexpr uint32_t kShaderExtendedBit = 0x80000000u;

constexpr const char* kShaderCachedNames[SHADER_CACHED_COUNT] = {
    "qf_Matrices", "qf_Lights_Direction", "qf_Lights_PosRange", "qf_Lights_Colour", "qf_AmbientColour",
    "qf_LightingEnabled",
};

struct ShaderTableState
{
    std::vector<CShader*> shaders;
};
ShaderTableState g_shaderTable;

// A text offset: 0 is none; anything else must start a NUL-terminated text inside the file.
bool ShaderReadText(const DataFile& file, uint64_t field, const char** text, uint32_t slot)
{
    uint32_t offset = 0;
    if (!file.ReadU32(field, &offset)) return false;
    *text = nullptr;
    if (offset == 0) return true;
    if (offset >= file.Size() ||
        std::memchr(file.Base() + offset, 0, static_cast<size_t>(file.Size() - offset)) == nullptr)
        return file.Fail("shader %u: a text at %u lies outside the file", slot, offset);
    *text = reinterpret_cast<const char*>(file.Base() + offset);
    return true;
}

// One entry at `at` into `shader`.
bool ShaderReadEntry(const DataFile& file, uint32_t at, uint32_t slot, CShader* shader)
{
    if (!file.Contains(at, kShaderEntryBytes)) return file.Fail("shader %u lies outside the file", slot);
    uint32_t typeWord = 0;
    int32_t attributes = 0;
    if (!ShaderReadText(file, at, &shader->name, slot) || !file.ReadU32(at + 4, &typeWord) ||
        !ShaderReadText(file, at + 8, &shader->vertexSource, slot) ||
        !ShaderReadText(file, at + 12, &shader->fragmentSource, slot) || !file.ReadI32(at + 40, &attributes))
        return false;
    for (uint32_t i = 0; i < 6; ++i)
        if (!ShaderReadText(file, at + 16 + 4 * i, &shader->otherSources[i], slot)) return false;
    shader->type = static_cast<int32_t>(typeWord & ~kShaderExtendedBit);
    const uint64_t names = static_cast<uint64_t>(at) + kShaderEntryBytes;
    if (attributes < 0 || !file.Contains(names, 4 * static_cast<uint64_t>(attributes)))
        return file.Fail("shader %u: its %d attribute names lie outside the file", slot, attributes);
    shader->attributeNames.assign(static_cast<size_t>(attributes), nullptr);
    for (int32_t i = 0; i < attributes; ++i)
        if (!ShaderReadText(file, names + 4 * static_cast<uint64_t>(i), &shader->attributeNames[static_cast<size_t>(i)],
                            slot))
            return false;
    if ((typeWord & kShaderExtendedBit) == 0) return true;
    const uint64_t block = names + 4 * static_cast<uint64_t>(attributes);
    int32_t version = 0;
    if (!file.ReadI32(block, &version)) return file.Fail("shader %u: its extended block lies outside the file", slot);
    if (version < 1) return true;
    if (!file.Contains(block + 4, 32)) return file.Fail("shader %u: its extended block lies outside the file", slot);
    for (uint32_t i = 0; i < 4; ++i)
    {
        uint32_t offset = 0;
        int32_t size = 0;
        file.ReadU32(block + 4 + 8 * i, &offset);
        file.ReadI32(block + 8 + 8 * i, &size);
        if (offset != 0 && (size < 0 || !file.Contains(offset, static_cast<uint64_t>(size))))
            return file.Fail("shader %u: its precompiled block %u lies outside the file", slot, i);
        shader->data[i] = offset != 0 ? file.Base() + offset : nullptr;
        shader->dataSize[i] = offset != 0 ? size : 0;
    }
    return true;
}
bool ShaderIsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Where `name` stands as a whole word in `text`, from `from`; npos when nowhere.
size_t ShaderFindWord(const std::string& text, const std::string& name, size_t from = 0)
{
    for (size_t at = text.find(name, from); at != std::string::npos; at = text.find(name, at + 1))
    {
        const bool before = at > 0 && ShaderIsNameChar(text[at - 1]);
        const bool after = at + name.size() < text.size() && ShaderIsNameChar(text[at + name.size()]);
        if (!before && !after) return at;
    }
    return std::string::npos;
}

size_t ShaderSkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0)
        ++at;
    return at;
}

// The word starting at `at` (letters, digits, '_'), empty when none.
std::string ShaderWordAt(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size() && ShaderIsNameChar(text[end]))
        ++end;
    return text.substr(at, end - at);
}

// The declaration "uniform [precision] type name;" of `name` in `text`: its start and end (past
// the ';'), its precision word (empty when none) and type; false when there is not exactly one.
bool ShaderFindUniformDeclaration(const std::string& text, const std::string& name, size_t* start,
                                  size_t* end, std::string* precision, std::string* type)
{
    int32_t found = 0;
    for (size_t at = ShaderFindWord(text, "uniform"); at != std::string::npos;
         at = ShaderFindWord(text, "uniform", at + 1))
    {
        size_t p = ShaderSkipSpace(text, at + 7);
        std::string word = ShaderWordAt(text, p);
        std::string qualifier;
        if (word == "lowp" || word == "mediump" || word == "highp")
        {
            qualifier = word;
            p = ShaderSkipSpace(text, p + word.size());
            word = ShaderWordAt(text, p);
        }
        const std::string typeWord = word;
        p = ShaderSkipSpace(text, p + word.size());
        if (ShaderWordAt(text, p) != name) continue;
        p = ShaderSkipSpace(text, p + name.size());
        if (p >= text.size() || text[p] != ';') return false; // an array or a list
        if (++found > 1) return false;
        *start = at;
        *end = p + 1;
        *precision = qualifier;
        *type = typeWord;
    }
    return found == 1;
}

// A shader whose only uniform besides the matrices is one float or vector of its fragment stage
// gets a second program that takes that uniform as a vertex attribute passed through unchanged:
// draws that differ only in its value then go in one batch instead of one draw call each, and
// every pixel is the same, the value being equal at all three corners. The vertex stage's main is
// wrapped; the fragment stage reads a varying under the uniform's name. Anything else (a version
// line, arrays, the name in the vertex stage, another uniform) keeps the one program.
void Shader_BuildPerDrawVariant(CShader* shader)
{
    shader->drawProgramIndex = shader->programIndex;
    shader->perDrawHandle = -1;
    const GLProgram* program = ShaderManager_Get(shader->programIndex);
    if (program == nullptr || shader->vertexSource == nullptr || shader->fragmentSource == nullptr) return;
    const std::string vertex = shader->vertexSource, fragment = shader->fragmentSource;
    if (vertex.find("#version") != std::string::npos || fragment.find("#version") != std::string::npos)
        return;
    int32_t candidate = -1;
    for (size_t i = 0; i < program->uniforms.size(); ++i)
    {
        const GLUniform& u = program->uniforms[i];
        if (u.name == "qf_Matrices" || u.name == "qf_Matrices[0]") continue;
        const bool plain = u.type == GL_FLOAT || u.type == GL_FLOAT_VEC2 || u.type == GL_FLOAT_VEC3 ||
                           u.type == GL_FLOAT_VEC4;
        if (candidate != -1 || !plain || u.arraySize != 1 || u.name.compare(0, 3, "qf_") == 0 ||
            u.name.find_first_of(".[") != std::string::npos)
            return;
        candidate = static_cast<int32_t>(i);
    }
    if (candidate < 0) return;
    const GLUniform& u = program->uniforms[static_cast<size_t>(candidate)];
    if (ShaderFindWord(vertex, u.name) != std::string::npos ||
        vertex.find("qf_PerDraw") != std::string::npos || fragment.find("qf_PerDraw") != std::string::npos ||
        fragment.find("qf_v_PerDraw") != std::string::npos)
        return;
    size_t start = 0, end = 0;
    std::string precision, type;
    if (!ShaderFindUniformDeclaration(fragment, u.name, &start, &end, &precision, &type)) return;
    const char* swizzle = u.type == GL_FLOAT        ? ".x"
                          : u.type == GL_FLOAT_VEC2 ? ".xy"
                          : u.type == GL_FLOAT_VEC3 ? ".xyz"
                                                    : "";
    const std::string varying =
        std::string("varying ") + (precision.empty() ? "" : precision + " ") + "vec4 qf_v_PerDraw;";
    const std::string perDrawFragment = fragment.substr(0, start) + varying + "\n#define " + u.name +
                                        " qf_v_PerDraw" + swizzle + "\n" + fragment.substr(end);
    const std::string perDrawVertex =
        "#define main qf_PerDrawUserMain\n" + vertex +
        "\n#undef main\nattribute vec4 qf_in_PerDraw;\nvarying vec4 qf_v_PerDraw;\n"
        "void main()\n{\n    qf_PerDrawUserMain();\n    qf_v_PerDraw = qf_in_PerDraw;\n}\n";
    GLProgram* variant = ShaderManager_CreateProgram(perDrawVertex.c_str(), perDrawFragment.c_str(), nullptr,
                                                     static_cast<int32_t>(shader->attributeNames.size()),
                                                     shader->attributeNames.data());
    if (variant == nullptr) return;
    bool usable = variant->perDrawLocation >= 0;
    for (const GLUniform& other : variant->uniforms)
        usable = usable && (other.name == "qf_Matrices" || other.name == "qf_Matrices[0]");
    if (!usable)
    {
        ShaderManager_DestroyProgram(variant);
        return;
    }
    shader->drawProgramIndex = ShaderManager_AddProgram(variant);
    shader->perDrawHandle = candidate;
}
} // namespace

bool SHDR_Load(const DataChunk& chunk)
{
    const DataFile& file = *chunk.file;
    Shader_FreeAll();
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    g_shaderTable.shaders.assign(list.count, nullptr);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        const uint32_t at = list.At(i);
        if (at == 0) continue;
        // A record in another part of the file would be read from the chunks around this one (one
        // outside the file is the record reader's to report).
        if (at < file.Size() && (at < chunk.bodyOffset || at >= chunk.BodyEnd()))
        {
            Shader_FreeAll();
            return chunk.file->Fail("SHDR: shader %u entry at %u lies outside the chunk body", i, at);
        }
        CShader* shader = new CShader;
        shader->id = static_cast<int32_t>(i);
        if (!ShaderReadEntry(file, at, i, shader))
        {
            delete shader;
            Shader_FreeAll();
            return false;
        }
        g_shaderTable.shaders[i] = shader;
        if (!Shader_Build(shader) && shader->error.empty())
        {
            g_ConsoleOutput.Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                   shader->name != nullptr ? shader->name : "");
            shader->error = "Invalid shader";
        }
    }
    return true;
}

bool Shader_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SHDR"), SHDR_Load);
}

void Shader_FreeAll()
{
    // The current-shader state must not keep pointing at a freed record.
    CShader* current = Shader_GetCurrent();
    CShader* pending = Shader_GetPending();
    for (CShader* shader : g_shaderTable.shaders)
        if (shader != nullptr && (shader == current || shader == pending))
        {
            Shader_SetPending(nullptr);
            Shader_Commit();
            break;
        }
    for (CShader* shader : g_shaderTable.shaders)
        delete shader;
    g_shaderTable.shaders.clear();
}

bool Shader_Load(CShader* shader)
{
    if (g_GraphicsApi != 1)
    {
        g_ConsoleOutput.Output("NOGL2!!! Shader_Load\n");
        return false;
    }
    // Nothing reaches GL before the device is up (a file read without one builds no program).
    if (!GR_IsDeviceReady()) return false;
    shader->programIndex =
        ShaderManager_Add(shader->vertexSource, shader->fragmentSource, &shader->error,
                          static_cast<int32_t>(shader->attributeNames.size()), shader->attributeNames.data());
    return shader->programIndex != -1;
}

bool Shader_Build(CShader* shader)
{
    if (!Shader_Load(shader)) return false;
    shader->baseTextureStage = Shader_GetSamplerIndex(shader, "qf_BaseTexture");
    for (int32_t i = 0; i < SHADER_CACHED_COUNT; ++i)
        shader->cachedUniforms[i] = Shader_GetUniformIndex(shader, kShaderCachedNames[i]);
    Shader_BuildPerDrawVariant(shader);
    return true;
}

int32_t Shader_Count()
{
    return static_cast<int32_t>(g_shaderTable.shaders.size());
}

CShader* Shader_Data(int32_t index)
{
    if (index < 0 || index >= Shader_Count()) return nullptr;
    return g_shaderTable.shaders[static_cast<size_t>(index)];
}

bool Shader_Exists(int32_t index)
{
    return Shader_Data(index) != nullptr;
}

const char* Shader_GetName(int32_t index)
{
    const CShader* shader = Shader_Data(index);
    return shader != nullptr && shader->name != nullptr ? shader->name : "<undefined>";
}

int32_t Shader_FindByName(const char* name)
{
    if (name == nullptr) return -1;
    for (const CShader* shader : g_shaderTable.shaders)
        if (shader != nullptr && shader->name != nullptr && std::strcmp(shader->name, name) == 0) return shader->id;
    return -1;
}

void Shader_ListIds(std::vector<int32_t>* ids)
{
    for (const CShader* shader : g_shaderTable.shaders)
        if (shader != nullptr) ids->push_back(shader->id);
}

int32_t Shader_GetUniformIndex(const CShader* shader, const char* name)
{
    if (g_GraphicsApi != 1 || shader == nullptr || name == nullptr) return -1;
    const GLProgram* program = ShaderManager_Get(shader->programIndex);
    if (program == nullptr || program->uniforms.empty()) return -1;
    // A name the program lists exactly is the uniform GL would find by it, so the draws that ask
    // for a handle every frame make no GL query; other forms ("u_arr" for "u_arr[0]", an element)
    // are GL's to resolve. A listed name as long as the read's buffer may have been cut short.
    const size_t length = std::strlen(name);
    for (size_t i = 0; i < program->uniforms.size(); ++i)
    {
        const GLUniform& uniform = program->uniforms[i];
        if (uniform.location >= 0 && length + 1 < SHADER_UNIFORM_NAME_MAX &&
            uniform.name.size() == length && std::memcmp(uniform.name.data(), name, length) == 0)
            return static_cast<int32_t>(i);
    }
    const GLint location = g_GL.GetUniformLocation(program->program, name);
    if (location < 0) return -1;
    for (size_t i = 0; i < program->uniforms.size(); ++i)
        if (program->uniforms[i].location == location) return static_cast<int32_t>(i);
    return -1;
}

int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name)
{
    if (shader == nullptr || name == nullptr) return -1;
    const GLProgram* program = ShaderManager_Get(shader->programIndex);
    if (program == nullptr) return -1;
    for (const GLSampler& sampler : program->samplers)
        if (sampler.name == name) return sampler.stage;
    return -1;
}

void Shader_Set(int32_t index)
{
    if (index != -1 && (index < 0 || index >= Shader_Count()))
    {
        KQError("Illegal shader handle");
        return;
    }
    CShader* shader = Shader_Data(index);
    if (shader != Shader_GetPending())
    {
        Shader_SetPending(shader);
        if (shader == Shader_GetCurrent()) return;
    }
    else if (!Shader_IsChangePending())
        return;
    Shader_Commit();
}

void Shader_Reset()
{
    GR_Batch_Flush();
    Shader_Set(-1);
}
