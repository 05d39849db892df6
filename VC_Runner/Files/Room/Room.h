// The room record: a room template read from the ROOM chunk, and the running copy that plays.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Instance/Instance_Lists.h"
#include "Room/Room_IdMap.h"

class PhysicsWorld;
class IBuffer;
struct CLayer;
struct CLayerElement;

// One of a room's eight views, as the room editor left it.
struct CRoomView
{
    bool visible = false;
    float xview = 0, yview = 0, wview = 640, hview = 480;
    int32_t xport = 0, yport = 0, wport = 640, hport = 480;
    float angle = 0;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    int32_t object = -1; // the object index to follow
    int32_t surfaceId = -1;
    int32_t cameraID = -1;
};

constexpr int32_t ROOM_VIEW_COUNT = 8;

// One instance entry of a room: the 48-byte record of the ROOM chunk. Records are read and written
// through these two calls, since they may sit at any offset of the game data.
constexpr uint32_t ROOM_INSTANCE_RECORD_SIZE = 48;
struct RoomInstanceEntry
{
    int32_t x = 0, y = 0;
    int32_t objectIndex = -1; // negative: no instance
    int32_t id = 0;
    int32_t creationCode = -1; // a code-table index once loaded; -1 none
    float xscale = 1, yscale = 1;
    float imageSpeed = 1;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF; // low 24 bits the blend colour, the top byte alpha x 255
    float angle = 0;
    int32_t preCreationCode = -1;
};
static_assert(sizeof(RoomInstanceEntry) == ROOM_INSTANCE_RECORD_SIZE);
RoomInstanceEntry Room_ReadInstanceEntry(const uint8_t* record);
void Room_WriteInstanceEntry(uint8_t* record, const RoomInstanceEntry& entry);

class CRoom
{
  public:
    CRoom() = default;
    // Frees the layers and elements, the instance entries it owns and the physics world.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    std::string m_caption;
    int32_t m_speed = 30;
    int32_t m_width = 640;
    int32_t m_height = 480;
    bool m_persistent = false; // the running copy survives leaving the room
    uint32_t m_colour = 0xC0C0C0;
    bool m_showColour = true;
    bool m_enableViews = false;
    bool m_clearViewportBackground = false;
    bool m_clearDisplayBuffer = false;
    CRoomView m_views[ROOM_VIEW_COUNT];
    // The creation code: the code entry index from the room editor (-1 for none) and the code
    // table slot that holds its code object (-1 for none).
    int32_t m_creationCodeIndex = -1;
    int32_t m_codeTableIndex = -1;
    // The room's instance entries: the records inside the game data, or, once the room owns them,
    // in m_ownedInstanceRecords. The count and the file offset of the loaded list (0 when the room
    // owns its entries or has none).
    std::vector<uint8_t*> m_instanceEntries;
    std::unique_ptr<uint8_t[]> m_ownedInstanceRecords;
    uint32_t m_instanceEntryCount = 0;
    uint32_t m_instanceListOffset = 0;
    uint32_t m_dataEntry = 0; // file offset of the ROOM entry; 0 for a room made at run time
    bool m_runtimeCopy = false;
    int32_t m_physicsGravityX = 0, m_physicsGravityY = 0;
    float m_physicsPixToMeters = 0;
    bool m_physicsWorldFlag = false;
    std::string m_name;
    // The room's instances: those that run, and the deactivated ones.
    InstanceList m_activeInstances;
    InstanceList m_inactiveInstances;
    // The room's physics world (owned); null when the room has none.
    PhysicsWorld* m_physicsWorld = nullptr;
    // The layers in ascending depth, and the three id maps with the element map's one-entry cache.
    CLayer* m_firstLayer = nullptr;
    CLayer* m_lastLayer = nullptr;
    int32_t m_layerCount = 0;
    RoomIdMap m_layerMap;
    RoomIdMap m_elementMap;
    CLayerElement* m_elementCache = nullptr;
    RoomIdMap m_instanceMap;
    std::vector<int32_t> m_sequenceElements;
    std::vector<int32_t> m_effectLayers;

    // Reads a room entry of the ROOM chunk (see ROOM_Load). False, with the reason as the file's
    // error, for an entry that does not fit the file.
    bool LoadFromData(const struct DataChunk& chunk, int32_t index, uint32_t entry);
    // Back to the construction values: scalar fields and views, no instance entries, both instance
    // lists freed (each instance off its layer, out of the id map, unlinked), layers and elements
    // freed, maps emptied.
    void Clear();
    // Frees every layer and element (instances are detached, not destroyed) and empties the maps.
    void ClearLayers();
    // Adds an instance entry (room_instance_add): the entries move into a block the room owns first.
    // The new entry has the next instance id, which is returned.
    int32_t AddInstanceEntry(int32_t objectIndex, float x, float y);
    // Forgets the entries, freeing them unless they lie in the game data (room_instance_clear).
    void FreeInstanceEntries();
    // Makes this room a running copy of a template (cleared first with `clear`; nothing more for a
    // null template): its fields, views (each with a clone of its camera), instance entries (a
    // run-time copy owns copies of them), copies of its layers and elements; with `createInstances`
    // an instance for every entry whose object index is not negative and whose id no persistent
    // instance holds (listed in m_created, in entry order); then copies of the template's own
    // instances.
    void CreateFromTemplate(const CRoom* source, bool clear, bool createInstances);
    // Appends a layer id to the effect-layer list.
    void AddEffectLayer(int32_t layerId);

    // A new instance of `objectIndex` at (x, y) with the next instance id: rooted, in the active
    // list and the id map, in its object's lists, on a layer, its box up to date.
    Instance* CreateInstance(int32_t objectIndex, float x, float y);
    // As CreateInstance under a given id (one that no instance holds).
    Instance* CreateInstanceWithId(int32_t id, int32_t objectIndex, float x, float y);
    // As CreateInstance, the depth set before the instance is placed.
    Instance* CreateInstanceAtDepth(int32_t depth, int32_t objectIndex, float x, float y);
    // As CreateInstanceAtDepth at the layer's depth, on that layer; null for a null layer.
    Instance* CreateInstanceOnLayer(CLayer* layer, int32_t objectIndex, float x, float y);
    // Appends an instance to the active list (rooted with the collector while it is on).
    void AddInstance(Instance* instance);
    // Takes an instance out of the room: off its layer (with `final` or `fromLayer`), out of the id
    // map, the collision lists and its object's lists, unrooted with `final`, unlinked from its list
    // (searched first with `checkMembership`); deleted when the collector is off.
    void RemoveInstance(Instance* instance, bool final, bool fromLayer, bool checkMembership);
    // As RemoveInstance (not final, membership checked) for an instance that lives on: it keeps its
    // object link and is not deleted.
    void RemoveKeepingObject(Instance* instance, bool fromLayer);
    // Unlinks the instance from whichever list holds it.
    void RemoveInstanceFromLists(Instance* instance);
    // The list that holds the instance, by its in-inactive-list flag: both lists link through the
    // same two members, so the links alone cannot tell an instance of one from an instance of the
    // other (and the deactivated flag changes before the instance moves, at the next update).
    InstanceList& ListHolding(const Instance* instance);
    // Moves instances whose deactivated flag changed between the two lists: activated ones to the end
    // of the active list (rejoining their object's lists), deactivated ones to the end of the
    // inactive list (leaving them); their layer elements are re-placed.
    void UpdateActivation();
    // Finishes the rollback-deferred destroys that are due (their frame at or before
    // Run_GetRollbackConfirmedFrame, or every one while no rollback session is active: the Destroy
    // event when the destroy asked for it, Clean Up, dead), then removes every dead instance of both
    // lists; 251 or more dead drop the collision trees and rebuild them afterwards. The dead count
    // becomes 0. `currentFrame` is not used.
    void RemoveDeadInstances(bool currentFrame = true);
    // Takes every managed instance out of the room (layer, id map, lists, pending changes) and frees
    // it, its persistent flag cleared first; no event runs.
    void FreeManagedInstances();
    // Clean Up on every active persistent instance (the game ends).
    void CleanUpPersistentInstances();
    // The layer pass of a frame: layers move by their speeds; backgrounds, sprites and tilemaps
    // animate.
    void PreStep();
    // The instances made from the instance entries, in entry order, with the code-table slots of
    // their creation and pre-creation code (-1: none), run when the room starts.
    struct CreatedInstance
    {
        int32_t id;
        int32_t creationCode;
        int32_t preCreationCode;
    };
    std::vector<CreatedInstance> m_created;
    // ---- Saved games (Room_Save.cpp) ----
    // Writes the room record: fields, views, layers with their backgrounds, tilemaps, sprites and
    // legacy tiles, then both instance lists. A room with a physics world raises "ERROR: game_save
    // unavailable for rooms using physics" first; when that returns the record is still written.
    void Serialise(IBuffer* buffer);
    // Reads a record into this freshly constructed room. The current room's elements are set up and
    // its instances join their object lists, the id map and their layers; another room's stay out
    // of them until it is entered. False when the record is damaged.
    bool Deserialise(IBuffer* buffer, bool isCurrentRoom);
    // Walks a record without building anything: false when a count, a string, a tilemap's cells or
    // an instance record (its object, its variables) does not fit what the buffer holds.
    static bool CheckSerialised(IBuffer* buffer);
    // Take every instance out of the active / inactive list (and off its layer) before a load,
    // freeing none of them.
    void ClearActiveForLoad();
    void ClearInactiveForLoad();

    // The room's layer state stored while a persistent room is not current.
    bool m_layersStored = false;

  private:
    void CreateEntryInstances();
    void CopyTemplateInstances(const CRoom& source);
};
