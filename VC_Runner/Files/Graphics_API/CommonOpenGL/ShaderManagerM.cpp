/*
 * Builds GL programs from pairs of vertex and fragment text, keeps them in one list addressed by
 * index, and tracks which one draws. Creation runs from CreateProgram through Shader_Link, which
 * compiles both stages, links, and reads locations and uniforms; a deferred entry goes through the
 * same link at its first GetDeferred. SetProgram only records a request, and ApplyChange later
 * turns it into a GL bind. The name bound in GL is mirrored in g_ShaderManager.inUse to skip
 * repeated binds, so code that binds directly must update it too. The source texts stay with each
 * program, which lets Relink rebuild what DeleteGLObjects removed.
 */
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"

#include <cstring>

#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/ConsoleOutput.h"
#include "host/GLTable.h"

using host::g_GL;

// `requested` and `applied` are indices into `programs`, with -1 for none. `inUse` is a GL name
// instead: 0 means no program is bound, all ones means the binding is not known.
ShaderManagerState g_ShaderManager;
// True while the requested index differs from the applied one; ApplyChange clears it.
bool g_ShaderChangePending = false;

namespace
{

// The position in this table is the slot in GLProgram::uniformLocations, so the order must match
// the GLU_ constants. A missing entry would leave a null name at the end, a swapped one would send
// values to the wrong uniform.
constexpr const char* kBuiltInUniformNames[GLU_COUNT] = {
    "qf_Matrices",
    "qf_BaseTexture",
    "qf_LightingEnabled",
    "qf_VS_FogEnabled",
    "qf_FogStart",
    "qf_RcpFogRange",
    "qf_PS_FogEnabled",
    "qf_FogColour",
    "qf_AlphaTestEnabled",
    "qf_AlphaRefValue",
    "u_LightEnv.ambientcol",
    "u_LightEnv.m_dirLights_dir",
    "u_LightEnv.m_dirLights_diffusecol",
    "u_LightEnv.m_pointLights_posrange",
    "u_LightEnv.m_pointLights_diffusecol",
};

void ShaderCopyError(std::string* error, const char* text)
{
    g_ConsoleOutput.Output("Copying error %s\n", text);
    if (error != nullptr) *error = text;
}

// The info log of a shader or program; GL's length, or 1024 when it reports 1 or less.
std::string ShaderReadLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        g_GL.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        g_GL.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) length = 1024;
    std::string log(static_cast<size_t>(length), '\0');
    GLsizei written = 0;
    if (program)
        g_GL.GetProgramInfoLog(object, length, &written, log.data());
    else
        g_GL.GetShaderInfoLog(object, length, &written, log.data());
    // GL's written count leaves out the terminating zero, so this cuts the unused tail, and the
    // string becomes empty when nothing was written.
    log.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return log;
}

// Splits a GL type into components per column and columns, whose product is the floats of one
// array element. GL_FLOAT_VEC3 gives 3 * 1 = 3, GL_FLOAT_MAT3 gives 3 * 3 = 9, and GL_FLOAT_MAT4
// takes the default of 4 components with 4 columns, 16 in all.
void ShaderUniformShape(GLenum type, GLUniform* uniform)
{
    switch (type)
    {
        case GL_FLOAT:
        case GL_INT:
        case GL_BOOL:
            uniform->components = 1;
            break;
        case GL_FLOAT_VEC2:
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
        case GL_FLOAT_MAT2:
            uniform->components = 2;
            break;
        case GL_FLOAT_VEC3:
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
        case GL_FLOAT_MAT3:
            uniform->components = 3;
            break;
        default:
            uniform->components = 4;
            break;
    }
    uniform->columns = type == GL_FLOAT_MAT2 ? 2 : type == GL_FLOAT_MAT3 ? 3 : type == GL_FLOAT_MAT4 ? 4 : 1;
    uniform->floatsPerElement = uniform->components * uniform->columns;
}

// The three GL objects that exist are deleted; all three become all ones.
void ShaderDeleteObjects(GLProgram* program)
{
    for (uint32_t* name : {&program->program, &program->vertexShader, &program->fragmentShader})
    {
        // 0 is what a failed creation leaves and all ones marks an object already deleted, so
        // neither goes to GL. With no GL table loaded, the names are just dropped.
        if (*name != 0 && *name != 0xFFFFFFFFu && g_GL.DeleteProgram != nullptr)
        {
            if (name == &program->program)
                g_GL.DeleteProgram(*name);
            else
                g_GL.DeleteShader(*name);
        }
        *name = 0xFFFFFFFFu;
    }
}

// Accepts both spellings, bare or with a number from 0 to 16: "in_Colour", "in_Color0" and
// "in_Colour16" match, while "in_Colour17", "in_Colour03" and "in_ColourX" do not.
bool ShaderNameIsColour(const char* name)
{
    for (const char* base : {"in_Colour", "in_Color"})
    {
        const size_t length = std::strlen(base);
        if (std::strncmp(name, base, length) != 0) continue;
        const char* rest = name + length;
        if (*rest == 0) return true;
        // 0 .. 16, without leading zeros beyond the single digit 0.
        int32_t value = 0, digits = 0;
        for (; *rest >= '0' && *rest <= '9'; ++rest, ++digits)
            value = value * 10 + (*rest - '0');
        // The loop must have stopped at the end of the string, which rejects trailing letters. The
        // last test looks at the first digit, so "0" passes but "00" and "07" fail.
        if (*rest == 0 && digits > 0 && digits <= 2 && value <= 16 && !(digits == 2 && name[length] == '0'))
            return true;
    }
    return false;
}
} // namespace

// Creates and registers in one step. The result is the new entry's index, 0 for the first one, or
// -1 when a text is empty or the build fails, in which case the list is unchanged.
int32_t ShaderManager_Add(const char* vertexText, const char* fragmentText, std::string* error,
                          int32_t attributeCount, const char* const* attributeNames)
{
    GLProgram* program = ShaderManager_CreateProgram(vertexText, fragmentText, error, attributeCount, attributeNames);
    if (program == nullptr) return -1;
    g_ShaderManager.programs.push_back(program);
    return static_cast<int32_t>(g_ShaderManager.programs.size()) - 1;
}

// Registers the texts without any GL call, so the index is valid at once but a compile error shows
// up only when GetDeferred links the program.
int32_t ShaderManager_AddDeferred(const char* vertexText, const char* fragmentText)
{
    if (vertexText == nullptr || fragmentText == nullptr || *vertexText == 0 || *fragmentText == 0) return -1;
    GLProgram* program = new GLProgram;
    program->vertexSource = vertexText;
    program->fragmentSource = fragmentText;
    program->linkDeferred = true;
    g_ShaderManager.programs.push_back(program);
    return static_cast<int32_t>(g_ShaderManager.programs.size()) - 1;
}

// The program returned is not in the list: the caller owns it until ShaderManager_AddProgram takes
// it or ShaderManager_DestroyProgram frees it. Null or empty text returns nullptr without writing
// to `error`.
GLProgram* ShaderManager_CreateProgram(const char* vertexText, const char* fragmentText, std::string* error,
                                       int32_t attributeCount, const char* const* attributeNames)
{
    if (vertexText == nullptr || fragmentText == nullptr || *vertexText == 0 || *fragmentText == 0) return nullptr;
    GLProgram* program = new GLProgram;
    program->vertexSource = vertexText;
    program->fragmentSource = fragmentText;
    if (!Shader_Link(program, error, attributeCount, attributeNames))
    {
        ShaderManager_DestroyProgram(program);
        return nullptr;
    }
    return program;
}

uint32_t ShaderManager_Compile(uint32_t stage, const char* text, std::string* error)
{
    const GLuint shader = g_GL.CreateShader(stage);
    if (shader == 0)
    {
        if (error != nullptr) ShaderCopyError(error, "Could not create GL shader object\n");
        return 0;
    }
    std::string source;
    const GRCapabilities& caps = GR_GetCapabilities();
    // The directive has to stand before the shader's own code, so it is put in front of the text.
    // Line numbers in the compile log are then one higher than in the caller's source.
    if (stage == GL_FRAGMENT_SHADER && caps.standardDerivatives)
        source = std::string("#extension GL_OES_standard_derivatives : enable\n") + text;
    else
        source = text;
    const GLchar* strings[1] = {source.c_str()};
    g_GL.ShaderSource(shader, 1, strings, nullptr);
    g_GL.CompileShader(shader);
    GLint status = GL_FALSE;
    g_GL.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE) return shader;
    const std::string log = ShaderReadLog(shader, false);
    g_ConsoleOutput.Output("Error compiling shader:\n%s\n", log.c_str());
    g_ConsoleOutput.Output("\n%s\n", source.c_str());
    if (error != nullptr) ShaderCopyError(error, log.c_str());
    // The log has to be read before this, since it goes with the shader object.
    g_GL.DeleteShader(shader);
    return 0;
}

// On failure the objects made so far stay recorded in `program`, and CreateProgram and GetDeferred
// delete them. On success no program is left in use, because reading the uniforms unbinds it.
bool Shader_Link(GLProgram* program, std::string* error, int32_t attributeCount, const char* const* attributeNames)
{
    program->vertexShader = ShaderManager_Compile(GL_VERTEX_SHADER, program->vertexSource.c_str(), error);
    if (program->vertexShader == 0) return false;
    program->fragmentShader = ShaderManager_Compile(GL_FRAGMENT_SHADER, program->fragmentSource.c_str(), error);
    if (program->fragmentShader == 0) return false;
    program->program = g_GL.CreateProgram();
    if (program->program == 0)
    {
        if (error != nullptr) ShaderCopyError(error, "Could not create GL program object\n");
        return false;
    }
    g_GL.AttachShader(program->program, program->vertexShader);
    g_GL.AttachShader(program->program, program->fragmentShader);
    g_GL.LinkProgram(program->program);
    GLint status = GL_FALSE;
    g_GL.GetProgramiv(program->program, GL_LINK_STATUS, &status);
    if (status != GL_TRUE)
    {
        const std::string log = ShaderReadLog(program->program, true);
        g_ConsoleOutput.Output("Error linking program:\n%s\n", log.c_str());
        if (error != nullptr) ShaderCopyError(error, log.c_str());
        return false;
    }
    // Locations exist only after a successful link and may differ from program to program, so they
    // are read again at each link. A name the program does not use gives -1.
    program->positionLocation = g_GL.GetAttribLocation(program->program, "in_Position");
    program->normalLocation = g_GL.GetAttribLocation(program->program, "in_Normal");
    program->texCoordLocation = g_GL.GetAttribLocation(program->program, "in_TextureCoord");
    program->colourLocation = g_GL.GetAttribLocation(program->program, "in_Colour");
    program->perDrawLocation = g_GL.GetAttribLocation(program->program, "qf_in_PerDraw");
    for (int32_t i = 0; i < GLU_COUNT; ++i)
        program->uniformLocations[i] = g_GL.GetUniformLocation(program->program, kBuiltInUniformNames[i]);
    ShaderManager_ReadUniforms(program);
    if (attributeCount > 0 && attributeNames != nullptr)
        ShaderManager_ReadAttributes(program, attributeCount, attributeNames);
    return true;
}

// Goes over the active uniforms twice: the first pass counts the 2D samplers and looks for
// qf_BaseTexture, because the second can only hand out stages once it knows whether stage 0 is
// taken.
void ShaderManager_ReadUniforms(GLProgram* program)
{
    // Uniform1i below writes to the program in use, so this one has to be bound first.
    ShaderManager_UseProgram(program->program);
    GLint active = 0;
    g_GL.GetProgramiv(program->program, GL_ACTIVE_UNIFORMS, &active);
    char name[SHADER_UNIFORM_NAME_MAX];
    int32_t samplerCount = 0;
    bool hasBase = false;
    for (GLint i = 0; i < active; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        g_GL.GetActiveUniform(program->program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        if (type == GL_SAMPLER_2D)
        {
            ++samplerCount;
            if (std::strcmp(name, "qf_BaseTexture") == 0) hasBase = true;
        }
    }
    program->samplers.assign(static_cast<size_t>(samplerCount), GLSampler{});
    program->uniforms.clear();
    // The base texture gets stage 0 wherever GL lists it, and the others count up from 1. Samplers
    // listed as A, qf_BaseTexture, B get stages 1, 0 and 2; without a base texture the count
    // starts at 0.
    int32_t nextStage = hasBase ? 1 : 0;
    for (GLint i = 0; i < active; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        g_GL.GetActiveUniform(program->program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        if (type == GL_SAMPLER_2D)
        {
            const int32_t stage = std::strcmp(name, "qf_BaseTexture") == 0 ? 0 : nextStage++;
            if (stage >= samplerCount) continue;
            GLSampler& sampler = program->samplers[static_cast<size_t>(stage)];
            sampler.name = name;
            sampler.location = g_GL.GetUniformLocation(program->program, name);
            sampler.stage = stage;
            g_GL.Uniform1i(sampler.location, stage);
        }
        else if (type != GL_SAMPLER_CUBE)
        {
            GLUniform uniform;
            uniform.name = name;
            uniform.location = g_GL.GetUniformLocation(program->program, name);
            uniform.type = type;
            ShaderUniformShape(type, &uniform);
            // GL reports the number of array elements here, 1 for a uniform that is no array.
            uniform.arraySize = size;
            program->uniforms.push_back(uniform);
        }
    }
    // The mirror is set along with GL, so a later ShaderManager_UseProgram with this same name is
    // not skipped as already bound.
    if (g_ShaderManager.inUse != 0xFFFFFFFFu && g_ShaderManager.inUse != 0)
    {
        g_GL.UseProgram(0);
        g_ShaderManager.inUse = 0;
    }
}

// Names that match nothing else count as texture coordinates, so custom attributes land there as
// well.
int32_t ShaderManager_UsageOfName(const char* name)
{
    if (std::strcmp(name, "in_Position") == 0) return SHADER_USAGE_POSITION;
    if (ShaderNameIsColour(name)) return SHADER_USAGE_COLOUR;
    if (std::strcmp(name, "in_Normal") == 0) return SHADER_USAGE_NORMAL;
    return SHADER_USAGE_TEXCOORD;
}

// Fills three parallel lists, one entry per name in the caller's order. A null name is looked up
// as an empty one and keeps its place, so later entries do not shift.
void ShaderManager_ReadAttributes(GLProgram* program, int32_t count, const char* const* names)
{
    program->attributeLocations.clear();
    program->attributeUsages.clear();
    program->attributeUsageIndices.clear();
    for (int32_t i = 0; i < count; ++i)
    {
        const char* name = names[i] != nullptr ? names[i] : "";
        const int32_t usage = ShaderManager_UsageOfName(name);
        // The index counts earlier attributes of the same usage and ignores digits in the name:
        // in_Position, in_TextureCoord, in_TextureCoord1 get 0, 0 and 1, while a lone in_Colour3
        // gets 0.
        int32_t index = 0;
        for (int32_t earlier : program->attributeUsages)
            if (earlier == usage) ++index;
        program->attributeLocations.push_back(g_GL.GetAttribLocation(program->program, name));
        program->attributeUsages.push_back(usage);
        program->attributeUsageIndices.push_back(index);
    }
}

// The list takes ownership: ShaderManager_Clear will delete the program, so the caller must not
// destroy it and must not add it twice.
int32_t ShaderManager_AddProgram(GLProgram* program)
{
    if (program == nullptr) return -1;
    g_ShaderManager.programs.push_back(program);
    return static_cast<int32_t>(g_ShaderManager.programs.size()) - 1;
}

GLProgram* ShaderManager_GetDeferred(int32_t index)
{
    if (index < 0 || index >= ShaderManager_Count()) return nullptr;
    GLProgram* program = g_ShaderManager.programs[static_cast<size_t>(index)];
    if (program->linkDeferred)
    {
        // Cleared before the link so that it is tried only once. After a failure `linkFailed`
        // makes each later call return nullptr without compiling again.
        program->linkDeferred = false;
        // Linking reads the uniforms with the program in use and then leaves none in use; the
        // caller's next ShaderManager_UseProgram binds what it draws with again.
        if (!Shader_Link(program, nullptr, 0, nullptr))
        {
            ShaderDeleteObjects(program);
            program->linkFailed = true;
        }
    }
    return program->linkFailed ? nullptr : program;
}

int32_t ShaderManager_Count()
{
    return static_cast<int32_t>(g_ShaderManager.programs.size());
}

// Makes no GL call. With program 2 applied, asking for 5 sets the pending flag, and asking for 2
// again before ApplyChange clears it, so the detour costs no bind.
void ShaderManager_SetProgram(int32_t index)
{
    ShaderManagerState& s = g_ShaderManager;
    if (index == s.requested) return;
    g_ShaderChangePending = s.applied != index;
    s.requested = index;
}

// If the requested index gives no program, `applied` becomes -1 and the GL binding stays as it
// was. The flag is cleared either way, so a bad index is not tried again at each check.
void ShaderManager_ApplyChange()
{
    ShaderManagerState& s = g_ShaderManager;
    GLProgram* program = ShaderManager_Get(s.requested);
    if (program != nullptr)
    {
        s.applied = s.requested;
        ShaderManager_UseProgram(program->program);
    }
    else
        s.applied = -1;
    g_ShaderChangePending = false;
}

int32_t ShaderManager_GetAppliedIndex()
{
    return g_ShaderManager.applied;
}

void ShaderManager_UseProgram(uint32_t name)
{
    if (name == g_ShaderManager.inUse) return;
    g_GL.UseProgram(name);
    g_ShaderManager.inUse = name;
}

uint32_t ShaderManager_GetProgramInUse()
{
    return g_ShaderManager.inUse;
}

// Writes to the program in use; `size` is the number of floats per element (1 to 4, others are
// ignored) and `count` the number of array elements. Location -1, a uniform the program lacks, is
// skipped.
void ShaderManager_UniformFv(int32_t location, int32_t size, int32_t count, const float* values)
{
    if (location == -1 || values == nullptr) return;
    switch (size)
    {
        case 1:
            g_GL.Uniform1fv(location, count, values);
            break;
        case 2:
            g_GL.Uniform2fv(location, count, values);
            break;
        case 3:
            g_GL.Uniform3fv(location, count, values);
            break;
        case 4:
            g_GL.Uniform4fv(location, count, values);
            break;
        default:
            break;
    }
}

void ShaderManager_UniformIv(int32_t location, int32_t size, int32_t count, const int32_t* values)
{
    if (location == -1 || values == nullptr || size < 1 || size > 4) return;
    // GL reads uniforms when it draws, so vertices already batched must go out with the old value
    // first. The checks above come earlier so that a call that sets nothing does not break the
    // batch.
    GR_Batch_Flush();
    switch (size)
    {
        case 1:
            g_GL.Uniform1iv(location, count, values);
            break;
        case 2:
            g_GL.Uniform2iv(location, count, values);
            break;
        case 3:
            g_GL.Uniform3iv(location, count, values);
            break;
        default:
            g_GL.Uniform4iv(location, count, values);
            break;
    }
}

// `order` is the side of a square matrix, so `values` must hold order * order * count floats: two
// 3 x 3 matrices need 18. They are passed untransposed, in GL's column order.
void ShaderManager_UniformMatrixFv(int32_t location, int32_t order, int32_t count, const float* values)
{
    if (location == -1 || values == nullptr || order < 2 || order > 4) return;
    GR_Batch_Flush();
    if (order == 2)
        g_GL.UniformMatrix2fv(location, count, GL_FALSE, values);
    else if (order == 3)
        g_GL.UniformMatrix3fv(location, count, GL_FALSE, values);
    else
        g_GL.UniformMatrix4fv(location, count, GL_FALSE, values);
}

// The GLProgram entries, their sources and their indices survive; only the GL names go, and the
// all ones left in their place is what Relink looks for.
void ShaderManager_DeleteGLObjects()
{
    ShaderManagerState& s = g_ShaderManager;
    if (s.inUse != 0xFFFFFFFFu && s.inUse != 0 && g_GL.UseProgram != nullptr) g_GL.UseProgram(0);
    s.inUse = 0;
    // A deferred program has no GL objects yet and stays deferred, for the next context to link.
    for (GLProgram* program : s.programs)
    {
        if (!program->linkDeferred) ShaderDeleteObjects(program);
    }
}

// Rebuilds from the kept sources each program whose GL name is all ones, except those marked as
// failed, so indices held elsewhere stay valid.
void ShaderManager_Relink()
{
    ShaderManagerState& s = g_ShaderManager;
    for (GLProgram* program : s.programs)
        if (program->program == 0xFFFFFFFFu && !program->linkFailed)
        {
            // A newly linked GL program starts with its uniforms at zero, so the stamp that
            // belonged to the old object no longer holds.
            program->matrixStamp = -1;
            Shader_Link(program, nullptr, 0, nullptr);
        }
    if (s.applied != -1)
    {
        // Each link above ended with no program in use, so the applied one has to be bound again.
        GLProgram* program = ShaderManager_Get(s.applied);
        if (program != nullptr)
            ShaderManager_UseProgram(program->program);
        else
            s.applied = -1;
    }
    if (s.requested != s.applied)
    {
        g_ShaderChangePending = false;
        s.applied = s.requested;
    }
}

// Deletes every registered program, so pointers and indices obtained earlier are no longer valid,
// and new indices start from 0 again.
void ShaderManager_Clear()
{
    ShaderManagerState& s = g_ShaderManager;
    for (GLProgram* program : s.programs)
        ShaderManager_DestroyProgram(program);
    s.programs.clear();
    s.requested = s.applied = -1;
    g_ShaderChangePending = false;
    // All ones matches no name passed in normal use, so the next ShaderManager_UseProgram reaches
    // GL even when it asks for 0.
    s.inUse = 0xFFFFFFFFu;
}

// Does not remove the program from the list, so it is meant for one that was never registered;
// Clear, which uses it on registered ones, empties the list right afterwards.
void ShaderManager_DestroyProgram(GLProgram* program)
{
    if (program == nullptr) return;
    ShaderDeleteObjects(program);
    delete program;
}
