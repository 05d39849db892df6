// The room record: a room template read from the ROOM chunk, and the running copy that plays.
#pragma once

#include <cstdint>
#include <string>

#include "Instance/Instance_Lists.h"

class CPhysicsWorld;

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

class CRoom
{
  public:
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
    // The room's instance entries in the game data: their count and the file offset of the list.
    uint32_t m_instanceEntryCount = 0;
    uint32_t m_instanceListOffset = 0;
    uint32_t m_dataEntry = 0; // file offset of the ROOM entry; 0 for a room made at run time
    std::string m_name;
    // The room's instances: those that run, and the deactivated ones.
    InstanceList m_activeInstances;
    InstanceList m_inactiveInstances;
    // The room's physics world; null when the room has none.
    CPhysicsWorld* m_physicsWorld = nullptr;

    // Appends an instance to the active list (rooted with the collector while it is on).
    void AddInstance(Instance* instance);
    // Unlinks the instance from whichever list holds it.
    void RemoveInstanceFromLists(Instance* instance);
    // Moves instances whose deactivated flag changed between the two lists: activated ones to the end
    // of the active list (rejoining their object's lists), deactivated ones to the end of the
    // inactive list (leaving them).
    void UpdateActivation();
    // Removes every dead instance of both lists: out of the id map and the lists, unrooted (collected
    // later) while the collector is on, else deleted. The dead count becomes 0.
    void RemoveDeadInstances();
};
