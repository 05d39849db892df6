// Layer filters and effects: the definitions (the FEDS chunk, JSON descriptions, the naming rule),
// the effect object a layer holds with its host struct (a filter's FilterHost or an effect's
// constructed struct), effect parameters as host members, and the effects manager: start-up and
// shut-down, the per-frame step, the pool of temporary surfaces and the filter passes around a
// layer. Main thread only; data from the file is checked and fails softly with a console line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Graphics/Graphics_Matrix.h"
#include "Object/QFLObject.h"

class CRoom;
struct CLayer;
struct CShader;
struct DataChunk;
struct RValue;

constexpr int32_t FX_KIND_NONE = 0;
constexpr int32_t FX_KIND_FILTER = 1;
constexpr int32_t FX_KIND_EFFECT = 2;

// Parameter types (the same numbers as a layer's effect description).
constexpr int32_t FX_PARAM_NONE = 0;
constexpr int32_t FX_PARAM_FLOAT = 1;
constexpr int32_t FX_PARAM_INT = 2;
constexpr int32_t FX_PARAM_BOOL = 3;
constexpr int32_t FX_PARAM_SAMPLER = 4;

// The most values one parameter may have; a description asking for more is malformed.
constexpr int32_t FX_PARAM_VALUE_LIMIT = 65536;

// One parameter of a definition. Value blocks hold `valueCount` values of `elementSize` bytes:
// floats, 32-bit integers, bytes (bools) or text pointers (samplers, owned by the definition);
// an empty block is absent.
struct FXParameterInfo
{
    std::string name;
    std::string displayName;
    float period = 0; // time modulation; 0 passes the value through
    int32_t type = FX_PARAM_NONE;
    int32_t elementSize = 0;
    int32_t elements = 0;
    int32_t arraySize = 0;
    int32_t valueCount = 0; // elements × (array size, or 1)
    std::vector<uint8_t> defaults;
    std::vector<uint8_t> minimums;
    std::vector<uint8_t> maximums;
    bool repeat = false;
    bool filter = false;
};

struct FXDefinition
{
    FXDefinition() = default;
    ~FXDefinition();
    FXDefinition(const FXDefinition&) = delete;
    FXDefinition& operator=(const FXDefinition&) = delete;

    std::string name;
    std::string displayName;
    // A filter's shader name (name + "_shader"), an effect's constructor name.
    std::string shaderName;
    bool hasName = false;
    int32_t kind = FX_KIND_NONE;
    std::vector<FXParameterInfo> parameters;
    // The sampler texts the value blocks point at.
    std::vector<char*> texts;
};

// The native struct that runs a filter shader: its methods "cleanup", "step", "layer_begin",
// "layer_end", "room_start", "room_end" and "@@Dispose@@" are native members made at construction.
class FilterHost : public QFLObject
{
  public:
    FilterHost(CShader* shader, const FXDefinition* definition);
    ~FilterHost() override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // The method bodies of "layer_begin" and "layer_end".
    void LayerBegin();
    void LayerEnd();

    CShader* m_shader;
    const FXDefinition* m_definition;
    int32_t m_tempSurface = -1;
    int64_t m_startTime = -1;
    int64_t m_elapsed = 0;
    // qf_vTime, qf_pTime, qf_pSurfaceDimensions, qf_pSurfaceTexelSize, qf_pCamOffset,
    // qf_pPreMultiplyAlpha.
    int32_t m_uniforms[6] = {-1, -1, -1, -1, -1, -1};
    // Per parameter: the uniform (the sampler's stage for a sampler), and a sampler's
    // "<name>Dimensions" and "<name>TexelSize" uniforms.
    std::vector<int32_t> m_locations;
    std::vector<int32_t> m_dimensionUniforms;
    std::vector<int32_t> m_texelSizeUniforms;
    Matrix m_savedWorld{};
    Matrix m_savedView{};
    Matrix m_savedProjection{};

  private:
    void FindUniforms();
    void FindParameterUniforms();
};

// The effect value stored on a layer: its host struct and its definition. Marking it marks the host.
class FXObject : public QFLObject
{
  public:
    FXObject(QFLObject* host, const FXDefinition* definition);
    ~FXObject() override;
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;
    void DetachWeakRefs() override;

    QFLObject* m_host;
    const FXDefinition* m_definition;
    int32_t m_lastSteppedFrame = -1;
};

// ---- Definitions

// The FEDS chunk: every entry's name and JSON description into the definitions map, in file order.
// Entries whose offsets or texts do not fit the file, or that have no name or description, are
// skipped with a console line; a description that does not parse is logged and skipped.
bool FEDS_Load(const DataChunk& chunk);
bool FX_InstallChunkReader();
// Fills a fresh definition from a JSON description; false (nothing filled) when the text does not
// parse, with json-c's reason in `error` when given.
bool FX_ParseInfo(FXDefinition* definition, const char* text, std::string* error = nullptr);
// The named definition: from the map, else from the global "<name>_info" (a JSON description,
// raising "JSON parse error" when it does not parse), else by the naming rule; always kept in the
// map afterwards.
FXDefinition* FX_GetDefinition(const char* name);
// Inserts under a copy of the name; one already there is freed and replaced.
void FX_AddDefinition(const char* name, FXDefinition* definition);
// The map's definition of that name, null when absent (no lookup rule runs).
FXDefinition* FX_FindDefinition(const char* name);
// Empties the definitions map (the map otherwise lives for the whole process).
void FX_FreeDefinitions();

// ---- Effect objects and hosts

// A new effect object of the named definition with its defaults on the host and
// "qfAffectsSingleLayerOnly" 0; null for a null name, a definition of no kind, a missing shader or
// constructor, or a constructor that made nothing.
FXObject* FX_Create(const char* name);
// Sets a host member from raw values (see FXParameterInfo): one value as a real (float), a 32-bit
// integer (int, bool) or the sprite index of a name (sampler); two or more as an array.
void FX_SetHostMember(FXObject* object, const char* name, int32_t type, int32_t count, const void* values);
// Stores an effect value (an effect object, or undefined to clear) in the layer's effect slot.
void FX_SetLayerEffect(CLayer* layer, const RValue* value);
// True when the value is an effect object.
bool FX_IsEffect(const RValue* value);
// The host of an effect value; null for anything else.
QFLObject* FX_GetHost(const RValue* value);
// Calls the struct's own method `name` with the struct as self; false when it has no such method.
bool FX_CallMethod(QFLObject* host, const char* name, int32_t argc, RValue* args, RValue* result = nullptr);
// The struct's own member of that name (found set to 1), else null (found 0; also for a null struct).
RValue* FX_FindMember(QFLObject* host, const char* name, int32_t* found);
// The host's own member of that name, null when absent.
RValue* FX_GetHostMember(FXObject* object, const char* name);
// The host member of a parameter (made empty when missing); null when `name` is no parameter.
RValue* FX_GetParameter(FXObject* object, const char* name);
// A new "EffectParameterObject" struct with a copy of each parameter's host member; null without a
// host or parameters.
QFLObject* FX_GetParameters(FXObject* object, RValue* result);
// The parameter names as a new array into `result`; left alone without a host or parameters.
void FX_GetParameterNames(FXObject* object, RValue* result);
// Sets a parameter's host member to a copy of the value; false when `name` is no parameter.
bool FX_SetParameter(FXObject* object, const char* name, const RValue* value);
// Sets every parameter that is an own member of the struct; false without a host, a struct or
// parameters.
bool FX_SetParameters(FXObject* object, QFLObject* values);

// ---- Rooms

// A room template's layer gets its effect from its description or its name ("effect_x" runs
// "_effect_x", "filter_x" runs "_filter_x").
void FX_SetupLayer(CRoom* room, CLayer* layer);
// Calls method `name` on the host of every effect layer of the room (null: the current room).
void FX_CallRoomMethod(const char* name, CRoom* room);

// A float parameter's value at `seconds` of its host's clock: with a period P > 0 and v != 0 it
// runs from 0 towards the sign of v once every P / |v| seconds; otherwise v unchanged.
double FX_TimeModulate(double value, float period, double seconds);

// One pooled temporary surface.
struct FXTempSurface
{
    int32_t width = 0, height = 0;
    int32_t surface = -1;
    int32_t releasedFrame = -1;
    bool inUse = false;
};

class EffectsManager
{
  public:
    // The template layers' effects (once per game start).
    static void Init();
    // Game end: every room's effects released, the pool's surfaces freed.
    static void Shutdown();
    // Once per frame: effect switches take effect, active effects step, idle surfaces go.
    static void Step(CRoom* room = nullptr);
    // A free pooled surface of exactly that size, else a new one.
    static int32_t GetTempSurface(int32_t width, int32_t height);
    static void ReleaseTempSurface(int32_t surface);

    static bool IsInitialised();
    static int32_t FrameCounter();
    static const std::vector<FXTempSurface>& Pool();
    // The instance effect constructors run on (made at the first call after Init).
    static QFLObject* ConstructorInstance();
};
