/*
 * Turns JSON descriptions of filters and effects into definitions, and definitions into effect
 * objects that layers carry. Definitions sit in one map by name, which owns them; the FEDS chunk
 * fills it while the data file loads, and FX_GetDefinition adds to it on demand. FX_Create gives
 * each effect object a host: a FilterHost around a shader for a filter, or a struct built by a
 * constructor script for an effect. Parameters live as members of that host, written first from
 * the defaults, then from the layer's own values, then by the parameter calls. FX_SetupLayer joins
 * these steps for a layer of a room.
 */
#include "Graphics/Graphics_LayerEffect.h"

#include <json-c/json.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_Surface.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "Object/Object_Main.h"
#include "Object/QFLArrayObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/HashMap.h"
#include "Room/Layer.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_Timing.h"

namespace
{
using FXDefinitionMap = HashMap<const char*, FXDefinition*, StringHashTraits>;

// The map is made by the first FX_AddDefinition and dropped by FX_FreeDefinitions; the prototype
// slot is shared by all FilterHosts and is not touched when the definitions go.
struct FXDefinitionState
{
    FXDefinitionMap* map = nullptr;
    QFLObject* filterHostPrototype = nullptr;
};
FXDefinitionState g_fxDefinitions;

constexpr const char* kFXSingleLayerMemberName = "qfAffectsSingleLayerOnly";

FXDefinitionMap& FXDefinitionsMap()
{
    if (g_fxDefinitions.map == nullptr) g_fxDefinitions.map = new FXDefinitionMap(8);
    return *g_fxDefinitions.map;
}

// The copy comes from malloc, so its owner has to release it with free, not delete.
char* FXCopyText(const char* text)
{
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(copy, text, n + 1);
    return copy;
}

RValue FXObjectValue(QFLObject* object)
{
    RValue v;
    v.kind = VALUE_OBJECT;
    v.pObj = object;
    return v;
}

// ---- Reading a description

// The description is read from json-c's tree with the rules a script struct made from it would
// give; a member of the wrong kind counts as absent, so that a bad description met while the data
// file loads raises nothing outside any script and makes no script objects.
json_object* FXInfoMember(json_object* object, const char* key)
{
    // An absent key and a JSON null both come back as null, so callers need one test for "not
    // given".
    json_object* v = nullptr;
    if (!json_object_object_get_ex(object, key, &v) || v == nullptr || json_object_is_type(v, json_type_null))
        return nullptr;
    return v;
}
// On false the output keeps its old value; callers rely on this to leave a preset or empty text in
// place.
bool FXInfoText(json_object* object, const char* key, std::string* out)
{
    json_object* v = FXInfoMember(object, key);
    if (v == nullptr || !json_object_is_type(v, json_type_string)) return false;
    *out = json_object_get_string(v);
    return true;
}
// Booleans count as numbers, 1 or 0, while a text such as "3" does not. As with FXInfoText, the
// output is untouched on false.
bool FXInfoNumber(json_object* v, double* out)
{
    if (v == nullptr) return false;
    const json_type type = json_object_get_type(v);
    if (type != json_type_int && type != json_type_double && type != json_type_boolean) return false;
    *out = json_object_get_double(v);
    return true;
}
bool FXInfoIsArray(json_object* v)
{
    return v != nullptr && json_object_is_type(v, json_type_array);
}
// The script truth of a value: true, or a number above 0.5.
bool FXInfoTruth(json_object* v)
{
    double number = 0;
    return FXInfoNumber(v, &number) && number > 0.5;
}
int32_t FXInfoInt32(double number)
{
    // Casting a double outside the int32 range is undefined, so such numbers, and NaN with them,
    // give 0.
    if (!(number > -2147483648.0 && number < 2147483648.0)) return 0;
    return static_cast<int32_t>(number);
}

// Type names are matched exactly, case included. An unknown name gives size 0, which later makes
// FXReadValues store nothing, though the parameter itself is still listed in the definition.
int32_t FXParamType(const std::string& type, int32_t* size)
{
    struct Row
    {
        const char* name;
        int32_t type, size;
    };
    // A sampler's value is a pointer to a text, hence the pointer size. These sizes must agree
    // with FXValueSize and with what FXStoreValue writes and FXValueOf reads.
    static const Row kRows[] = {{"float", FX_PARAM_FLOAT, 4}, {"int", FX_PARAM_INT, 4}, {"bool", FX_PARAM_BOOL, 1},
                                {"sampler", FX_PARAM_SAMPLER, sizeof(char*)}};
    for (const Row& row : kRows)
        if (type == row.name)
        {
            *size = row.size;
            return row.type;
        }
    *size = 0;
    return FX_PARAM_NONE;
}

// One value of a parameter block from a description value. Limits (`numbersOnly`) take ints and
// floats; bools and samplers stay zero.
void FXStoreValue(FXDefinition* definition, const FXParameterInfo& p, uint8_t* at, json_object* v, bool numbersOnly)
{
    double number = 0;
    switch (p.type)
    {
        case FX_PARAM_FLOAT:
        {
            // A missing or non-numeric value becomes 0. The bytes are copied with memcpy because
            // the block is a plain byte vector with values packed end to end.
            const float f = FXInfoNumber(v, &number) ? static_cast<float>(number) : 0.0f;
            std::memcpy(at, &f, sizeof(f));
            break;
        }
        case FX_PARAM_INT:
        {
            const int32_t i = FXInfoNumber(v, &number) ? FXInfoInt32(number) : 0;
            std::memcpy(at, &i, sizeof(i));
            break;
        }
        case FX_PARAM_BOOL:
            if (!numbersOnly) *at = FXInfoTruth(v) ? 1 : 0;
            break;
        case FX_PARAM_SAMPLER:
            if (!numbersOnly && v != nullptr && json_object_is_type(v, json_type_string))
            {
                // The text belongs to the JSON tree, which FX_ParseInfo releases after parsing, so
                // it is copied. The definition's list owns the copy and the block holds just the
                // pointer, which is valid no longer than the definition.
                char* text = FXCopyText(json_object_get_string(v));
                definition->texts.push_back(text);
                std::memcpy(at, &text, sizeof(text));
            }
            break;
        default:
            break;
    }
}

// A value block from "<key>" (else "<otherKey>"): an array fills min(N, length) values; a single
// value fills one only for a parameter of one element and no array size.
void FXReadValues(FXDefinition* definition, const FXParameterInfo& p, json_object* object, const char* key,
                  const char* otherKey, bool numbersOnly, std::vector<uint8_t>* out)
{
    json_object* first = FXInfoMember(object, key);
    json_object* second = otherKey != nullptr ? FXInfoMember(object, otherKey) : nullptr;
    const size_t bytes = static_cast<size_t>(p.valueCount) * static_cast<size_t>(p.elementSize);
    // An array under either key wins over a single value: with "defaults" 3 and "default" [1, 2],
    // the array is read.
    json_object* array = FXInfoIsArray(first) ? first : FXInfoIsArray(second) ? second : nullptr;
    if (array != nullptr)
    {
        if (bytes == 0) return;
        // Values beyond the array's end stay zero. Four floats described by [1, 2] make a 16-byte
        // block of 1, 2, 0, 0; further entries of a longer array are ignored.
        out->assign(bytes, 0);
        const size_t n = std::min(static_cast<size_t>(p.valueCount), json_object_array_length(array));
        for (size_t i = 0; i < n; ++i)
            FXStoreValue(definition, p, out->data() + i * static_cast<size_t>(p.elementSize),
                         json_object_array_get_idx(array, i), numbersOnly);
        return;
    }
    // Returning here leaves the block empty, which FX_Create takes as "no default" and so writes
    // no member.
    if (p.elements != 1 || p.arraySize != 0 || p.elementSize == 0) return;
    // Between two single values the other key comes first, so "default" beats "defaults".
    json_object* single = otherKey != nullptr ? (second != nullptr ? second : first) : first;
    if (single == nullptr) return;
    out->assign(bytes, 0);
    FXStoreValue(definition, p, out->data(), single, numbersOnly);
}

// The parameter's counts; false for negative counts or more values than one parameter may have.
bool FXParamCounts(json_object* object, FXParameterInfo* p)
{
    // A count that is absent or not a number stays 0, which passes the test below.
    double elements = 0, arraySize = 0;
    FXInfoNumber(FXInfoMember(object, "elements"), &elements);
    FXInfoNumber(FXInfoMember(object, "arraysize"), &arraySize);
    // Written as a negated range so that NaN fails too, and placed before the casts so that they
    // stay within int32.
    if (!(elements >= 0 && elements <= FX_PARAM_VALUE_LIMIT && arraySize >= 0 && arraySize <= FX_PARAM_VALUE_LIMIT))
        return false;
    p->elements = static_cast<int32_t>(elements);
    p->arraySize = static_cast<int32_t>(arraySize);
    // An array size of 0 means no array: 4 elements with size 0 make 4 values, and with size 3
    // they make 12. The product is taken in 64 bits so that it cannot overflow before it is
    // compared with the limit.
    const int64_t n = int64_t{p->elements} * (p->arraySize != 0 ? p->arraySize : 1);
    if (n > FX_PARAM_VALUE_LIMIT) return false;
    p->valueCount = static_cast<int32_t>(n);
    return true;
}

// Builds one parameter and appends it only once its counts hold, so a malformed one is dropped
// with a message while its neighbours stay. The type and counts must be read before the values,
// because FXReadValues sizes its blocks from them.
void FXReadParameter(FXDefinition* definition, json_object* object)
{
    FXParameterInfo p;
    FXInfoText(object, "name", &p.name);
    FXInfoText(object, "displayname", &p.displayName);
    double period = 0;
    if (FXInfoNumber(FXInfoMember(object, "convertValueToTimeModulated"), &period)) p.period = static_cast<float>(period);
    std::string type;
    FXInfoText(object, "type", &type);
    p.type = FXParamType(type, &p.elementSize);
    if (!FXParamCounts(object, &p))
    {
        g_ConsoleOutput.Output("Malformed parameter in filter/effect %s\n", definition->name.c_str());
        return;
    }
    FXReadValues(definition, p, object, "defaults", "default", false, &p.defaults);
    // The limits are read as numbers only, so no text pointer ever enters these two blocks.
    FXReadValues(definition, p, object, "min", nullptr, true, &p.minimums);
    FXReadValues(definition, p, object, "max", nullptr, true, &p.maximums);
    std::string options;
    if (p.type == FX_PARAM_SAMPLER && FXInfoText(object, "options", &options))
    {
        size_t start = 0;
        // Splits the options at each bar. For "repeat|filter" the tokens start at 0 and 7; the
        // second ends at 13, so the next start is 14, past the size, and the loop ends.
        while (start <= options.size())
        {
            size_t end = options.find('|', start);
            // Without this, npos + 1 would wrap to 0 and the scan would start over without end.
            if (end == std::string::npos) end = options.size();
            const std::string token = options.substr(start, end - start);
            // Tokens must match exactly; unknown or empty ones are passed over.
            if (token == "repeat") p.repeat = true;
            if (token == "filter") p.filter = true;
            start = end + 1;
        }
    }
    definition->parameters.push_back(std::move(p));
}

// Fills the definition from a parsed tree. A root that is not an object changes nothing, and
// FX_ParseInfo still reports success for it.
void FXParseDescription(FXDefinition* definition, json_object* object)
{
    if (!json_object_is_type(object, json_type_object)) return;
    // FEDS_Load uses this flag to turn away a filter whose shader name could not be formed.
    definition->hasName = FXInfoText(object, "name", &definition->name);
    FXInfoText(object, "displayname", &definition->displayName);
    std::string type;
    FXInfoText(object, "type", &type);
    if (type == "effect")
    {
        definition->kind = FX_KIND_EFFECT;
        // For an effect this field holds the name of the constructor script that FXConstruct looks
        // up, not a shader.
        definition->shaderName = definition->name;
    }
    else
    {
        // Any other type, or none, gives FX_KIND_NONE, for which FX_Create makes no object. A
        // filter named "_filter_tint" gets the shader name "_filter_tint_shader".
        definition->kind = type == "filter" ? FX_KIND_FILTER : FX_KIND_NONE;
        definition->shaderName = definition->name + "_shader";
    }
    json_object* parameters = FXInfoMember(object, "parameters");
    if (!FXInfoIsArray(parameters)) return;
    const size_t n = json_object_array_length(parameters);
    definition->parameters.reserve(n);
    for (size_t i = 0; i < n; ++i)
    {
        json_object* element = json_object_array_get_idx(parameters, i);
        // A JSON null inside an array comes back from json-c as a null pointer, hence the first
        // test.
        if (element == nullptr || !json_object_is_type(element, json_type_object))
        {
            g_ConsoleOutput.Output("Malformed parameter in filter/effect %s\n", definition->name.c_str());
            continue;
        }
        FXReadParameter(definition, element);
    }
}

// A data-file text at a file offset: none for 0, else a NUL-terminated text inside the file.
bool FXFileText(const DataFile& file, uint32_t offset, const char** text)
{
    *text = nullptr;
    // Success with a null text: the caller has to tell "no text" from "bad offset" by looking at
    // the pointer.
    if (offset == 0) return true;
    if (offset >= file.Size() || std::memchr(file.Base() + offset, 0, file.Size() - offset) == nullptr) return false;
    *text = reinterpret_cast<const char*>(file.Base() + offset);
    return true;
}

// ---- FilterHost methods

FilterHost* FilterHostOf(QFLObject* self)
{
    // The kind tag makes the downcast valid. A self of another kind gives null, on which the
    // methods below do nothing.
    return self != nullptr && self->m_objectKind == OBJECT_KIND_FILTER_HOST ? static_cast<FilterHost*>(self) : nullptr;
}

// Serves as both "cleanup" and "@@Dispose@@". It drops the surface's number without calling
// GR_Surface_Free, which is done in FilterHostRoomEnd.
void FilterHostForget(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    if (FilterHost* host = FilterHostOf(self)) host->m_tempSurface = -1;
}

void FilterHostStep(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    FilterHost* host = FilterHostOf(self);
    if (host == nullptr) return;
    const int64_t now = Timing_GetTime();
    // A negative start time means the clock has not started. The first step only sets the start;
    // with steps at 1000 and 1500, the second makes the elapsed time 500.
    if (host->m_startTime < 0)
        host->m_startTime = now;
    else
        host->m_elapsed = now - host->m_startTime;
}

void FilterHostLayerBegin(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    if (FilterHost* host = FilterHostOf(self)) host->LayerBegin();
}

void FilterHostLayerEnd(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    if (FilterHost* host = FilterHostOf(self)) host->LayerEnd();
}

// Does nothing, but is installed so that a call of "room_start" on a filter host finds a method as
// it would on a struct.
void FilterHostRoomStart(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
}

void FilterHostRoomEnd(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    FilterHost* host = FilterHostOf(self);
    if (host == nullptr) return;
    if (host->m_tempSurface != -1) GR_Surface_Free(host->m_tempSurface, false);
    // Clearing the number makes a second call harmless, as there is then nothing left to free.
    host->m_tempSurface = -1;
}

// Wraps a native function in a function object and stores it as a member, so that FX_CallMethod
// finds it by name just as it finds a script method. Member stores in this file run inside a
// GCContextScope of the receiving object; a new one has to do the same.
void FXSetNativeMethod(QFLObject* object, const char* name, BuiltinFunction entry, int32_t argc)
{
    QFLObject* method = JS_CreateFunctionObject(entry, argc, false);
    GCContextScope context(object);
    object->SetMemberObject(name, method, 0);
}

// A script effect's "@@Dispose@@": the struct's own "cleanup" when that is a method.
void FXEffectDispose(RValue*, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    FX_CallMethod(self, "cleanup", 0, nullptr);
}

// The effect's struct, made by its constructor on the constructor instance.
QFLObject* FXConstruct(const FXDefinition* definition)
{
    // The constructor is run by calling the built-in "@@NewQFLObject@@" directly with the script's
    // index as its argument. Null comes back when the script or the built-in is missing, or when
    // the result is not an object.
    const int32_t script = Script_FindId(definition->shaderName.c_str());
    int32_t newObject = -1;
    if (script < 0 || !Code_Function_Find("@@NewQFLObject@@", &newObject)) return nullptr;
    const char* unusedName = nullptr;
    BuiltinFunction entry = nullptr;
    int32_t argc = 0;
    Code_Function_GetEntry(newObject, &unusedName, &entry, &argc);
    if (entry == nullptr) return nullptr;
    RValue made;
    RValue argument = RValue::MakeInt32(script);
    entry(&made, EffectsManager::ConstructorInstance(), nullptr, 1, &argument);
    if (made.Kind() != VALUE_OBJECT || made.pObj == nullptr) return nullptr;
    FXSetNativeMethod(made.pObj, "@@Dispose@@", FXEffectDispose, 0);
    return made.pObj;
}

// True also means that the object, its host and its definition are not null, so callers use them
// afterwards without testing again.
bool FXIsParameter(const FXObject* object, const char* name)
{
    if (object == nullptr || object->m_host == nullptr || object->m_definition == nullptr || name == nullptr)
        return false;
    for (const FXParameterInfo& p : object->m_definition->parameters)
        if (p.name == name) return true;
    return false;
}

void FXStructToString(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args)
{
    JS_Object_toString(result, self, other, argc, args);
}
} // namespace

// ---- FXDefinition

FXDefinition::~FXDefinition()
{
    // The sampler blocks point at these same texts and do not free them.
    for (char* text : texts)
        std::free(text);
}

// ---- FilterHost

FilterHost::FilterHost(CShader* shader, const FXDefinition* definition)
    : QFLObject(0, VALUE_UNSET), m_shader(shader), m_definition(definition)
{
    // The tag has to be set for FilterHostOf to accept this object; otherwise its native methods
    // would all do nothing.
    m_objectKind = OBJECT_KIND_FILTER_HOST;
    SetupClass(this, &g_fxDefinitions.filterHostPrototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
    Register();
    FXSetNativeMethod(this, "cleanup", FilterHostForget, 0);
    FXSetNativeMethod(this, "step", FilterHostStep, 0);
    FXSetNativeMethod(this, "layer_begin", FilterHostLayerBegin, 1);
    FXSetNativeMethod(this, "layer_end", FilterHostLayerEnd, 1);
    FXSetNativeMethod(this, "room_start", FilterHostRoomStart, 0);
    FXSetNativeMethod(this, "room_end", FilterHostRoomEnd, 0);
    FXSetNativeMethod(this, "@@Dispose@@", FilterHostForget, 0);
    // Uniforms are looked up once per host, which needs the shader and definition already stored
    // by the initialiser list.
    FindUniforms();
    FindParameterUniforms();
}

FilterHost::~FilterHost()
{
    Unregister();
}

void FilterHost::FreeMembers(bool keepHash)
{
    QFLObject::FreeMembers(keepHash);
    // The base releases its members while the object is still whole; the host ends its own life
    // last, and nothing may touch it after this call returns.
    delete this;
}

void FilterHost::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    QFLObject::FreeMembersInto(keepHash, batch);
    delete this;
}

void FilterHost::FindUniforms()
{
    // The position in this list is the index into m_uniforms, so a name may not be moved without
    // changing the code that uses the indices.
    static const char* const kNames[6] = {"qf_vTime",           "qf_pTime",      "qf_pSurfaceDimensions",
                                          "qf_pSurfaceTexelSize", "qf_pCamOffset", "qf_pPreMultiplyAlpha"};
    for (int32_t i = 0; i < 6; ++i)
        m_uniforms[i] = Shader_GetUniformIndex(m_shader, kNames[i]);
}

void FilterHost::FindParameterUniforms()
{
    if (m_definition == nullptr) return;
    const size_t n = m_definition->parameters.size();
    // The three lists run parallel to the definition's parameters. An entry of -1 stands until a
    // lookup replaces it, and the two size lists keep it for parameters that are not samplers.
    m_locations.assign(n, -1);
    m_dimensionUniforms.assign(n, -1);
    m_texelSizeUniforms.assign(n, -1);
    for (size_t i = 0; i < n; ++i)
    {
        const FXParameterInfo& p = m_definition->parameters[i];
        if (p.type != FX_PARAM_SAMPLER)
        {
            m_locations[i] = Shader_GetUniformIndex(m_shader, p.name.c_str());
            continue;
        }
        // A sampler gets a sampler index and two companion uniforms: "noise" also looks up
        // "noiseDimensions" and "noiseTexelSize".
        m_locations[i] = Shader_GetSamplerIndex(m_shader, p.name.c_str());
        m_dimensionUniforms[i] = Shader_GetUniformIndex(m_shader, (p.name + "Dimensions").c_str());
        m_texelSizeUniforms[i] = Shader_GetUniformIndex(m_shader, (p.name + "TexelSize").c_str());
    }
}

// ---- FXObject

FXObject::FXObject(QFLObject* host, const FXDefinition* definition)
    : QFLObject(0, VALUE_UNSET), m_host(host), m_definition(definition)
{
    m_objectKind = OBJECT_KIND_FX_OBJECT;
    m_className = nullptr;
    Register();
    // The host is stored in a plain field, not through a member store, so the collector has to be
    // told of the reference by hand.
    if (host != nullptr) GC_WriteBarrier(this, host);
}

FXObject::~FXObject()
{
    Unregister();
}

// The host is held in a C++ field that the base class does not know, so it is marked here; without
// this it could be collected while its effect is still in use. When the base returns false, the
// host is left alone too.
bool FXObject::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (m_host != nullptr) GC_MarkDirty(m_host, 0);
    return true;
}

void FXObject::FreeMembers(bool keepHash)
{
    // Unlike FilterHost, this runs the base's steps one by one: first the references are let go,
    // then the members are cleared, and the object deletes itself last.
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void FXObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    DetachWeakRefs();
    ClearMembers(keepHash, batch);
    delete this;
}

void FXObject::DetachWeakRefs()
{
    // The reference is dropped, not deleted, because the host is a collected object of its own. A
    // null host makes the parameter and member functions below refuse quietly.
    m_host = nullptr;
    QFLObject::DetachWeakRefs();
}

// ---- Definitions

bool FEDS_Load(const DataChunk& chunk)
{
    // The count stands at offset 4 and the entries from offset 8. Each entry is a file offset to
    // two words, which are the file offsets of the name and of the JSON text. A chunk without
    // entries is accepted as it is.
    const DataFile& file = *chunk.file;
    int32_t count = 0;
    if (chunk.size < 8) return true;
    chunk.ReadI32(4, &count);
    if (count <= 0) return true;
    // The size is multiplied in 64 bits, so a huge count cannot wrap to a small one and pass.
    if (!chunk.Contains(8, 4ull * static_cast<uint32_t>(count)))
        return file.Fail("FEDS: %d entries do not fit in the chunk", count);
    for (int32_t i = 0; i < count; ++i)
    {
        uint32_t entry = 0, nameAt = 0, textAt = 0;
        chunk.ReadU32(8 + 4 * static_cast<uint32_t>(i), &entry);
        const char* name = nullptr;
        const char* text = nullptr;
        // Widening the entry before adding 4 keeps an offset near the top of the 32-bit range from
        // wrapping to the start of the file.
        if (entry == 0 || !file.ReadU32(entry, &nameAt) || !file.ReadU32(uint64_t{entry} + 4, &textAt) ||
            !FXFileText(file, nameAt, &name) || !FXFileText(file, textAt, &text))
        {
            // One bad entry must not fail the whole load, so the error kept by the file is cleared
            // before going on.
            file.ClearError();
            g_ConsoleOutput.Output("FEDS: entry %d lies outside the file and is skipped\n", i);
            continue;
        }
        // An offset of 0 passes FXFileText but gives no text, which is caught here.
        if (name == nullptr || text == nullptr)
        {
            g_ConsoleOutput.Output("FEDS: entry %d has no %s and is skipped\n", i, name == nullptr ? "name" : "description");
            continue;
        }
        auto* definition = new FXDefinition();
        std::string error;
        if (!FX_ParseInfo(definition, text, &error))
        {
            delete definition;
            g_ConsoleOutput.Output("JSON parse error in filter/effect \"%s\": %s\n", name, error.c_str());
            continue;
        }
        // Without a name the shader's name would be just "_shader".
        if (definition->kind == FX_KIND_FILTER && !definition->hasName)
        {
            delete definition;
            g_ConsoleOutput.Output("FEDS: filter \"%s\" has no \"name\" to form its shader's name from; skipped\n", name);
            continue;
        }
        // The key is the entry's own name, which may differ from the "name" inside the JSON. From
        // here the map owns the definition; the paths above that skip it delete it themselves.
        FX_AddDefinition(name, definition);
    }
    return true;
}

bool FX_InstallChunkReader()
{
    return Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("FEDS"), FEDS_Load);
}

// Parses a text into the definition. On false the definition is unchanged and still belongs to the
// caller, and the error is filled in if one was asked for.
bool FX_ParseInfo(FXDefinition* definition, const char* text, std::string* error)
{
    enum json_tokener_error status = json_tokener_success;
    json_object* parsed = json_tokener_parse_verbose(text, &status);
    if (parsed == nullptr || status != json_tokener_success)
    {
        // The JSON text "null" parses with success into a null tree, which is reported as an empty
        // description.
        if (error != nullptr)
            *error = status != json_tokener_success ? json_tokener_error_desc(status) : "empty description";
        if (parsed != nullptr) json_object_put(parsed);
        return false;
    }
    FXParseDescription(definition, parsed);
    // Everything the definition keeps has been copied out, so the tree can go.
    json_object_put(parsed);
    return true;
}

FXDefinition* FX_FindDefinition(const char* name)
{
    // A lookup before anything is added finds nothing and does not create the map.
    if (name == nullptr || g_fxDefinitions.map == nullptr) return nullptr;
    FXDefinition** found = g_fxDefinitions.map->Find(name);
    return found != nullptr ? *found : nullptr;
}

// Takes ownership of the definition. A name already present keeps its key, and its old definition
// is deleted and replaced.
void FX_AddDefinition(const char* name, FXDefinition* definition)
{
    if (name == nullptr || definition == nullptr) return;
    if (FXDefinition** found = FXDefinitionsMap().Find(name))
    {
        delete *found;
        *found = definition;
        return;
    }
    // The map stores the key's pointer, and the caller's text may be short-lived, so it gets a
    // copy that FX_FreeDefinitions releases.
    FXDefinitionsMap().Insert(FXCopyText(name), definition);
}

void FX_FreeDefinitions()
{
    if (g_fxDefinitions.map == nullptr) return;
    FXDefinitionMap* map = g_fxDefinitions.map;
    // Detached first, so that lookups find no map from now on and a later add starts a fresh one.
    g_fxDefinitions.map = nullptr;
    for (int32_t i = 0; i < map->Capacity(); ++i)
    {
        const auto& entry = map->Slot(i);
        // A hash of 0 marks an empty slot, whose key and value must not be freed.
        if (entry.hash == 0) continue;
        delete entry.value;
        std::free(const_cast<char*>(entry.key));
    }
    delete map;
}

// Tries three sources in turn: the map, a global string variable named after the effect with
// "_info" added, and last a definition made from the name alone. What the last two give is added
// to the map, so the global string is not looked at again for that name.
FXDefinition* FX_GetDefinition(const char* name)
{
    if (FXDefinition* found = FX_FindDefinition(name)) return found;
    const std::string infoName = std::string(name) + "_info";
    const int32_t slot = g_pGlobal != nullptr ? Code_Variable_FindSlot(infoName.c_str()) : -1;
    const RValue* info = slot >= 0 ? g_pGlobal->FindOwnSlot(slot) : nullptr;
    if (info != nullptr && info->Kind() == VALUE_STRING)
    {
        const std::string text = RValue_StringText(info);
        g_ConsoleOutput.Output("Info string found for filter/effect \"%s\":\n%s\n", name, text.c_str());
        auto* definition = new FXDefinition();
        if (!FX_ParseInfo(definition, text.c_str()))
        {
            // A text that fails to parse is not stored, so the next call for this name tries
            // again.
            delete definition;
            KQError("JSON parse error");
            return nullptr;
        }
        FX_AddDefinition(name, definition);
        return definition;
    }
    auto* definition = new FXDefinition();
    definition->name = definition->displayName = name;
    definition->hasName = true;
    // The fallback has no parameters. "_effect_snow" becomes an effect built by a script of that
    // name, while "_filter_tint" becomes a filter with the shader "_filter_tint_shader".
    if (std::strncmp(name, "effect_", 7) == 0 || std::strncmp(name, "_effect_", 8) == 0)
    {
        definition->kind = FX_KIND_EFFECT;
        definition->shaderName = name;
    }
    else
    {
        definition->kind = FX_KIND_FILTER;
        definition->shaderName = std::string(name) + "_shader";
    }
    FX_AddDefinition(name, definition);
    return definition;
}

// ---- Effect objects

FXObject* FX_Create(const char* name)
{
    if (name == nullptr) return nullptr;
    FXDefinition* definition = FX_GetDefinition(name);
    if (definition == nullptr) return nullptr;
    QFLObject* host = nullptr;
    if (definition->kind == FX_KIND_FILTER)
    {
        const int32_t index = Shader_FindByName(definition->shaderName.c_str());
        CShader* shader = index >= 0 ? Shader_Data(index) : nullptr;
        // Without its shader a filter gives no object at all, so callers must expect null even for
        // a known name.
        if (shader == nullptr) return nullptr;
        host = new FilterHost(shader, definition);
    }
    else if (definition->kind == FX_KIND_EFFECT)
        host = FXConstruct(definition);
    if (host == nullptr) return nullptr;
    auto* object = new FXObject(host, definition);
    // Defaults are written after the constructor has run, so they replace members of the same name
    // that it set. A parameter without a default leaves the constructor's value alone.
    for (const FXParameterInfo& p : definition->parameters)
        if (!p.defaults.empty()) FX_SetHostMember(object, p.name.c_str(), p.type, p.valueCount, p.defaults.data());
    // The effect starts as not limited to a single layer; FX_SetupLayer may turn this on
    // afterwards.
    const int32_t zero = 0;
    FX_SetHostMember(object, kFXSingleLayerMemberName, FX_PARAM_INT, 1, &zero);
    return object;
}

namespace
{
// Turns one packed value into a script value, the reverse of FXStoreValue except for samplers,
// whose stored name becomes a sprite index.
RValue FXValueOf(int32_t type, const uint8_t* at)
{
    switch (type)
    {
        case FX_PARAM_FLOAT:
        {
            float f;
            std::memcpy(&f, at, sizeof(f));
            return RValue::MakeReal(f);
        }
        case FX_PARAM_INT:
        {
            int32_t i;
            std::memcpy(&i, at, sizeof(i));
            return RValue::MakeInt32(i);
        }
        case FX_PARAM_BOOL:
            return RValue::MakeInt32(*at != 0 ? 1 : 0);
        case FX_PARAM_SAMPLER:
        {
            const char* text;
            std::memcpy(&text, at, sizeof(text));
            // The name is looked up when the member is set, not when it is read, so the sprite has
            // to exist by then; a null text gives -1.
            return RValue::MakeInt32(text != nullptr ? Sprite_Find(text) : -1);
        }
        default:
            return RValue();
    }
}

int32_t FXValueSize(int32_t type)
{
    switch (type)
    {
        case FX_PARAM_FLOAT:
        case FX_PARAM_INT:
            return 4;
        case FX_PARAM_BOOL:
            return 1;
        case FX_PARAM_SAMPLER:
            return sizeof(char*);
        default:
            return 0;
    }
}
} // namespace

// Takes values packed end to end in the layout of the parameter blocks. One value becomes a plain
// member and two or more become an array. The name is not checked against the definition, so this
// can also set members that are not parameters.
void FX_SetHostMember(FXObject* object, const char* name, int32_t type, int32_t count, const void* values)
{
    if (values == nullptr || name == nullptr || object == nullptr || object->m_host == nullptr || count < 1) return;
    QFLObject* host = object->m_host;
    GCContextScope context(host);
    const auto* bytes = static_cast<const uint8_t*>(values);
    if (count < 2)
    {
        const RValue value = FXValueOf(type, bytes);
        host->SetMemberValue(name, &value, 0);
        return;
    }
    RValue array;
    RValue_SetArray(&array, Array_Create());
    Array_Resize(array.pArray, count);
    const int32_t size = FXValueSize(type);
    // Three floats are read at bytes 0, 4 and 8. An unknown type has size 0, and the elements then
    // stay as Array_Resize made them.
    if (size > 0)
        for (int32_t i = 0; i < count; ++i)
            *array.pArray->GetElement(i) = FXValueOf(type, bytes + static_cast<size_t>(i) * size);
    host->SetMemberValue(name, &array, 0);
}

void FX_SetLayerEffect(CLayer* layer, const RValue* value)
{
    if (layer != nullptr && value != nullptr) Layer_StoreSlotValue(layer, &layer->effect, value);
}

bool FX_IsEffect(const RValue* value)
{
    // The kind tag is what lets FX_GetHost cast the object to FXObject.
    return value != nullptr && value->Kind() == VALUE_OBJECT && value->pObj != nullptr &&
           value->pObj->m_objectKind == OBJECT_KIND_FX_OBJECT;
}

QFLObject* FX_GetHost(const RValue* value)
{
    return FX_IsEffect(value) ? static_cast<FXObject*>(value->pObj)->m_host : nullptr;
}

// True means that a method of that name was found and called; it says nothing about the outcome. A
// member that is not a method counts as missing.
bool FX_CallMethod(QFLObject* host, const char* name, int32_t argc, RValue* args, RValue* result)
{
    if (host == nullptr || name == nullptr) return false;
    const RValue* method = host->FindMember(name);
    if (method == nullptr || method->Kind() != VALUE_OBJECT || method->pObj == nullptr || !method->pObj->IsMethod())
        return false;
    // The call may replace or remove the member it came from, so it runs on a copy that stays
    // valid throughout.
    const RValue keep = *method;
    RValue scratch;
    JS_CallMethod(host, result != nullptr ? result : &scratch, &keep, argc, args);
    return true;
}

RValue* FX_FindMember(QFLObject* host, const char* name, int32_t* found)
{
    RValue* member = host != nullptr && name != nullptr ? host->FindMember(name) : nullptr;
    // A slot that exists but is unset counts as not found, unlike in FX_GetParameter.
    if (member != nullptr && member->Kind() == VALUE_UNSET) member = nullptr;
    if (found != nullptr) *found = member != nullptr ? 1 : 0;
    return member;
}

RValue* FX_GetHostMember(FXObject* object, const char* name)
{
    return object != nullptr ? FX_FindMember(object->m_host, name, nullptr) : nullptr;
}

RValue* FX_GetParameter(FXObject* object, const char* name)
{
    if (!FXIsParameter(object, name)) return nullptr;
    RValue* member = object->m_host->GetMemberByName(name);
    // A declared parameter that holds nothing is changed to undefined in the host itself, so the
    // caller gets a value that script can read.
    if (member != nullptr && member->Kind() == VALUE_UNSET) member->SetUndefined();
    return member;
}

// Builds a new struct with one member per declared parameter, in a form that FX_SetParameters
// takes back. Without parameters it returns null and leaves the result untouched.
QFLObject* FX_GetParameters(FXObject* object, RValue* result)
{
    if (object == nullptr || object->m_host == nullptr || object->m_definition == nullptr ||
        object->m_definition->parameters.empty())
        return nullptr;
    JS_NewObject(result);
    QFLObject* values = result->pObj;
    values->m_className = "EffectParameterObject";
    RValue prototypeValue;
    JS_NewObject(&prototypeValue);
    QFLObject* prototype = prototypeValue.pObj;
    prototype->m_className = "[[EffectParameterObject]]";
    FXSetNativeMethod(prototype, "toString", FXStructToString, 0);
    // The prototype is assigned straight to the field, so the write barrier has to follow by hand.
    values->m_prototype = prototype;
    GC_WriteBarrier(values, prototype);
    GCContextScope context(values);
    for (const FXParameterInfo& p : object->m_definition->parameters)
    {
        const RValue copy = *FX_GetParameter(object, p.name.c_str());
        values->SetMemberValue(p.name.c_str(), &copy, 0);
    }
    return values;
}

void FX_GetParameterNames(FXObject* object, RValue* result)
{
    if (object == nullptr || object->m_host == nullptr || object->m_definition == nullptr ||
        object->m_definition->parameters.empty())
        return;
    const auto& parameters = object->m_definition->parameters;
    // The old value is released before the array takes its place. Names come in the order of the
    // definition.
    result->Clear();
    RValue_SetArray(result, Array_Create());
    Array_Resize(result->pArray, static_cast<int32_t>(parameters.size()));
    for (size_t i = 0; i < parameters.size(); ++i)
        RValue_SetString(result->pArray->GetElement(static_cast<int32_t>(i)), parameters[i].name.c_str());
}

// Only declared parameters can be set this way. The value is stored as given, with no conversion
// to the parameter's type and no clamping to its limits.
bool FX_SetParameter(FXObject* object, const char* name, const RValue* value)
{
    if (value == nullptr || !FXIsParameter(object, name)) return false;
    GCContextScope context(object->m_host);
    object->m_host->SetMemberValue(name, value, 0);
    return true;
}

bool FX_SetParameters(FXObject* object, QFLObject* values)
{
    if (object == nullptr || object->m_host == nullptr || values == nullptr || object->m_definition == nullptr ||
        object->m_definition->parameters.empty())
        return false;
    GCContextScope context(object->m_host);
    for (const FXParameterInfo& p : object->m_definition->parameters)
    {
        RValue* member = values->FindMember(p.name.c_str());
        // A struct may name just some of the parameters: the others keep their values, and members
        // that are no parameters are ignored.
        if (member == nullptr || member->Kind() == VALUE_UNSET) continue;
        const RValue copy = *member;
        object->m_host->SetMemberValue(p.name.c_str(), &copy, 0);
    }
    return true;
}

// ---- Rooms

void FX_SetupLayer(CRoom* room, CLayer* layer)
{
    if (room == nullptr || layer == nullptr) return;
    // The layer's own effect data comes first. If its effect cannot be created, the function
    // returns without trying the layer's name.
    if (layer->effectInfo != nullptr)
    {
        const CLayerEffectInfo* info = layer->effectInfo;
        FXObject* object = FX_Create(info->name);
        if (object == nullptr) return;
        const RValue value = FXObjectValue(object);
        FX_SetLayerEffect(layer, &value);
        room->AddEffectLayer(layer->id);
        // These values go in after the defaults set by FX_Create and so replace them.
        for (int32_t i = 0; i < info->paramCount; ++i)
        {
            const CLayerEffectParam& p = info->effectParams[i];
            FX_SetHostMember(object, p.name, p.type, p.count, p.values);
        }
        const int32_t single = info->singleLayerOnly ? 1 : 0;
        FX_SetHostMember(object, kFXSingleLayerMemberName, FX_PARAM_INT, 1, &single);
        return;
    }
    // An effect that the layer already carries is kept; the name is used only while the slot is
    // undefined.
    if (layer->name == nullptr || layer->effect.Kind() != VALUE_UNDEFINED) return;
    if (std::strncmp(layer->name, "effect_", 7) != 0 && std::strncmp(layer->name, "filter_", 7) != 0) return;
    // A layer called "filter_tint" asks for "_filter_tint", and "effect_snow" for "_effect_snow",
    // which are the prefixed forms that FX_GetDefinition also sorts by kind.
    const std::string name = std::string("_") + layer->name;
    FXObject* object = FX_Create(name.c_str());
    if (object == nullptr) return;
    const RValue value = FXObjectValue(object);
    FX_SetLayerEffect(layer, &value);
    room->AddEffectLayer(layer->id);
    const int32_t zero = 0;
    FX_SetHostMember(object, kFXSingleLayerMemberName, FX_PARAM_INT, 1, &zero);
}
