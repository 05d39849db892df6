// A room's layers and their elements: the layer record, the nine element kinds, the pools they
// come from, and the operations that create, find, order, move, set up, tear down and free them.
// A room keeps its layers in ascending depth; each layer keeps active instance elements first, then
// the other elements, then the elements of deactivated instances. Main thread only.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"

class CRoom;
class Instance;
class LayerWrapper;

// Layer pass masks.
constexpr int32_t LAYER_PASS_ROOM = 1;    // an ordinary layer
constexpr int32_t LAYER_PASS_GUI = 2;     // its name contains "gui_layer": drawn in port pixels
constexpr int32_t LAYER_PASS_GUI_GUI = 4; // its name contains "gui_gui_layer": drawn in the GUI pass

enum LayerElementKind : int32_t
{
    LAYER_ELEMENT_BACKGROUND = 1,
    LAYER_ELEMENT_INSTANCE = 2,
    LAYER_ELEMENT_TILE_BLOCK = 3,
    LAYER_ELEMENT_SPRITE = 4,
    LAYER_ELEMENT_TILEMAP = 5,
    LAYER_ELEMENT_PARTICLE = 6,
    LAYER_ELEMENT_TILE = 7,
    LAYER_ELEMENT_SEQUENCE = 8,
    LAYER_ELEMENT_TEXT = 9,
};
constexpr int32_t LAYER_ELEMENT_KIND_COUNT = 10; // kinds 1..9

// Effect parameter value types.
constexpr int32_t LAYER_EFFECT_FLOAT = 1;
constexpr int32_t LAYER_EFFECT_INT = 2;
constexpr int32_t LAYER_EFFECT_BOOL = 3;
constexpr int32_t LAYER_EFFECT_SAMPLER = 4;

struct CLayerEffectParam
{
    char* name = nullptr;
    int32_t type = 0;
    int32_t count = 0;
    // 4-byte values (floats, ints), bytes (bools) or owned strings (samplers).
    void* values = nullptr;
};

// A layer's effect type and parameters from room data; everything in it is owned.
struct CLayerEffectInfo
{
    char* name = nullptr;
    int32_t paramCount = 0;
    CLayerEffectParam* effectParams = nullptr;
    bool singleLayerOnly = true; // false on an effect layer
};

struct CLayerElement;

struct CLayer
{
    int32_t id = -1;
    int32_t depth = 0;
    float xoffset = 0, yoffset = 0;
    float hspeed = 0, vspeed = 0;
    bool visible = true;
    bool destroying = false;
    bool dynamic = false;
    int32_t passMask = LAYER_PASS_ROOM;
    char* name = nullptr; // owned, or inside the game data
    RValue beginScript;
    RValue endScript;
    bool effectEnabled = true;
    bool effectToBeEnabled = true;
    RValue effect;
    CLayerEffectInfo* effectInfo = nullptr;
    int32_t shaderID = -1;
    // The layer's particle system of legacy effects (-1 none; may name a destroyed system).
    int32_t effectParticleSystem = -1;
    CLayerElement* firstElement = nullptr;
    CLayerElement* lastElement = nullptr;
    int32_t elementCount = 0;
    CLayer* next = nullptr;
    CLayer* prev = nullptr;
    LayerWrapper* scriptStruct = nullptr;

    CLayer();
};

struct CLayerElement
{
    int32_t type = 0;
    int32_t id = -1;
    bool setUp = false;
    const char* name = nullptr; // from room data (inside the game data), or the layer's name
    CLayer* layer = nullptr;
    CLayerElement* next = nullptr;
    CLayerElement* prev = nullptr;
};

struct CBackgroundBlock
{
    bool visible = false;
    bool foreground = false;
    int32_t sprite_index = -1;
    bool htiled = false;
    bool vtiled = false;
    float xscale = 1, yscale = 1;
    bool stretch = false;
    int32_t blendColour = 0xFFFFFF;
    float blendAlpha = 1;
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
};

struct CLayerBackgroundElement : CLayerElement
{
    CBackgroundBlock* background = nullptr; // owned
};

struct CLayerInstanceElement : CLayerElement
{
    int32_t inst_id = -1;
    Instance* instance = nullptr;
};

// One tile of a tile block, expanded from a legacy tile entry.
struct CLayerTile
{
    float x = 0, y = 0;
    int32_t tileset = -1;
    int32_t sourceX = 0, sourceY = 0, width = 0, height = 0;
    int32_t depth = 0, id = 0;
    float xscale = 1, yscale = 1;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    bool visible = true;
};

constexpr int32_t LAYER_TILE_CHUNK_TILES = 32;

struct CLayerTileChunk
{
    CLayerTile tiles[LAYER_TILE_CHUNK_TILES];
    int32_t count = 0;
    CLayerTileChunk* next = nullptr;
    CLayerTileChunk* prev = nullptr;
};

// A tile block's source: `count` legacy tile entries (48 bytes each, the ROOM chunk's format).
struct CLayerTileSource
{
    int32_t count = 0;
    const uint8_t** entries = nullptr;
};

struct CLayerDataElement : CLayerElement
{
    CLayerTileSource* source = nullptr; // owned
    int32_t tileCount = 0;
    CLayerTileChunk* firstChunk = nullptr;
    CLayerTileChunk* lastChunk = nullptr;
    int32_t chunkCount = 0;
};

struct CLayerSpriteElement : CLayerElement
{
    int32_t sprite_index = -1;
    float headPosition = 0;
    float headDirection = 1;
    float image_index = 0;
    float image_speed = 1;
    int32_t speed_type = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    float x = 0, y = 0;
};

struct CLayerTilemapElement : CLayerElement
{
    int32_t tileset_index = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float frame = 0;
    // width x height tile words, owned, or the packed words inside the game data.
    uint32_t* tiles = nullptr;
    uint32_t data_mask = 0x7FFFFFFF;
};

struct CLayerParticleElement : CLayerElement
{
    int32_t systemID = -1;
    int32_t ps = -1;
    float xscale = 1, yscale = 1;
    float angle = 0;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float x = 0, y = 0;
};

struct CLayerTileElement : CLayerElement
{
    bool visible = false;
    int32_t sprite_index = -1;
    float x = 0, y = 0;
    int32_t width = 0, height = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    int32_t xo = 0, yo = 0;
};

struct CLayerSequenceElement : CLayerElement
{
    int32_t seq_id = -1;
    int32_t instanceIndex = -1;
    float image_speed = 1;
    int32_t speedType = 0;
    float image_xscale = 1, image_yscale = 1;
    float image_angle = 0;
    int32_t image_blend = -1;
    float image_alpha = 1;
    float x = 0, y = 0;
    float head_position = 0;
    uint64_t overrideMask = 0;
};

struct CLayerTextElement : CLayerElement
{
    float x = 0, y = 0;
    int32_t font_index = -1;
    float xscale = 1, yscale = 1;
    float angle = 0;
    int32_t blend = 0xFFFFFF;
    float alpha = 1;
    float xorigin = 0, yorigin = 0;
    const char* text = nullptr; // owned unless inside the game data
    int32_t alignment = 0;
    float char_spacing = 0;
    float line_spacing = 0;
    float frame_width = -1, frame_height = -1;
    bool wrap = false;
};

// ---- Pools (Layer_Pools.cpp) ---------------------------------------------------------------------

// Fills every pool with its first batch (once), drops the layer-script host instance and resets the
// global tilemap mask.
void Layer_InitPools();
bool Layer_PoolsFilled();
// Gives every pool block whose records are all free back to the memory manager: at exit (the first
// fill registers it) and when tests ask. A block that still holds a record in use stays, so a room
// freed later still hands its records back safely. The pools fill again at their next use.
void Layer_FreePools();
// A reset layer / element of `kind` from its pool, growing the pool when it is empty.
CLayer* Layer_NewLayer();
CLayerElement* Layer_NewElement(int32_t kind);
CLayerTileChunk* Layer_NewTileChunk();
// Resets the record to its pool values and puts it back on its free list.
void Layer_ReleaseLayer(CLayer* layer);
void Layer_ReleaseElement(CLayerElement* element);
void Layer_ReleaseTileChunk(CLayerTileChunk* chunk);
CLayerParticleElement* Layer_NewParticleElement();
CLayerSequenceElement* Layer_NewSequenceElement();

// Pool figures: the records on the free list and the next refill count. `kind` 0 is the layer pool,
// 1..9 the element kinds, 10 the tile chunks.
constexpr int32_t LAYER_POOL_LAYERS = 0;
constexpr int32_t LAYER_POOL_TILE_CHUNKS = 10;
int32_t Layer_PoolFreeCount(int32_t pool);
int32_t Layer_PoolRefillCount(int32_t pool);

// The global tilemap mask.
extern uint32_t g_TilemapGlobalMask;

// ---- Ids -----------------------------------------------------------------------------------------

// The next element id (every new element takes it).
int32_t Layer_NextElementId();
// Raises the highest loaded layer id.
void Layer_NoteLoadedLayerId(int32_t id);
// The id of a layer made at run time: max(highest loaded id, last run-time id) + 1.
int32_t Layer_NextRuntimeLayerId();
// Forgets the id counters (a new game's data).
void Layer_ResetIds();

// ---- Layers (Layer_Main.cpp) ---------------------------------------------------------------------

CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name);
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth);
void Layer_Destroy(CRoom* room, int32_t layerId);
CLayer* Layer_GetFromID(CRoom* room, int32_t id);
CLayer* Layer_FindByName(CRoom* room, const char* name);
// True when the two names are equal ignoring ASCII case (what every layer and element name lookup
// compares).
bool Layer_NameMatches(const char* a, const char* b);
CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool dynamicOnly);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
// Links a layer into the room by depth (after the layers of equal depth) and enters it in the map.
void Layer_InsertLayer(CRoom* room, CLayer* layer);
// Frees what a layer owns: its name unless it lies in the game data, its effect description, its
// wrapper's link (the wrapper is left to the collector).
void Layer_ReleaseOwnedData(CLayer* layer);

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool setUp);
int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool setUp, bool useDynamic);
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append);
CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** layer);
void Layer_RemoveElement(CRoom* room, int32_t elementId, bool deleteEmptyDynamic, bool destroyInstance);
void Layer_FreeElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance);
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* layer);
// Unlinks an element from its layer's list (the count goes down); its layer stays recorded.
void Layer_UnlinkElement(CLayerElement* element);
// Links an element into the layer's list after `after` (null: at the front); the maps are not
// touched.
void Layer_LinkElementAfter(CLayer* layer, CLayerElement* element, CLayerElement* after);
void Layer_SetupElement(CRoom* room, CLayer* layer, CLayerElement* element);
void Layer_TeardownElement(CRoom* room, CLayerElement* element);
void Layer_CreateSequenceInstance(CRoom* room, CLayerSequenceElement* element);

// The begin and end scripts: a script reference (a number, a bool, a method or a script
// reference), else the script error "%s :: invalid script reference".
void Layer_SetBeginScript(CLayer* layer, const RValue* value);
void Layer_SetEndScript(CLayer* layer, const RValue* value);
// True for a script index of 0 or more (a number or a script reference), or a method: what the
// layer-script host instance runs.
bool Layer_ScriptNeedsHost(const RValue* value);
// The engine-wide instance that layer scripts given as script indices run on; null until needed.
Instance* Layer_ScriptHost();
void Layer_EnsureScriptHost();
// Drops the host instance (deleted at once while the collector is off).
void Layer_DropScriptHost();

// The room the layer built-ins act on, and its choice (-1: the current room).
CRoom* Layer_GetTargetRoom();
void Layer_SetTargetRoom(int32_t roomIndex);
void Layer_ResetTargetRoom();
// The value layer_set_target_room stored (-1 after a reset), whatever room it resolves to.
int32_t Layer_GetTargetRoomIndex();

// The forced draw depth: while forced, every layer draws at `depth` instead of its own. Off and 0 at
// start; survives room changes.
void Layer_SetForcedDepth(bool forced, float depth);
bool Layer_IsDepthForced();
float Layer_GetForcedDepth();

// ---- Room data (Layer_Load.cpp) ------------------------------------------------------------------

// Copies the template's layers and elements into a running room; tilemaps are decoded.
void Layer_BuildRoomLayers(CRoom* room, const CRoom* source);

// ---- Instances on layers (Layer_Instances.cpp) ---------------------------------------------------

void Layer_AddInstance(CRoom* room, CLayer* layer, Instance* instance);
void Layer_RemoveInstance(CRoom* room, Instance* instance);
void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, Instance* instance);
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId);
void Layer_PlaceInstance(CRoom* room, Instance* instance);
// A room's elements at its start: every element not yet set up is set up, every instance of the id
// map is placed, instance elements left unbound are freed (a dynamic layer emptied so goes), and
// the elements of deactivated instances move to the end of their layer.
void Layer_SetupRoomElements(CRoom* room);
// Undoes the run-time part of every set-up element of the room (Layer_TeardownElement), then drops
// the layer-script host. The room's end calls it; the elements are set up again when the room
// starts again.
void Layer_TeardownRoomElements(CRoom* room);
void Layer_UpdateInstanceDepth(CRoom* room, Instance* instance);
void Layer_UpdateInstanceActivation(CRoom* room, Instance* instance);
int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId);
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element);
// The frames a layer element cycles through for a sprite (Room_Step.cpp): 0 for a missing sprite, a
// skeleton sprite without skeleton data 1, else its frame count.
int32_t Sprite_LayerFrameCount(int32_t spriteIndex);
// Sets the instance's layer id and layer flags from the layer; with null, clears them.
void Layer_AttachInstance(Instance* instance, const CLayer* layer);
