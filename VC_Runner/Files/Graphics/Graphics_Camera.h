// The camera manager: camera records in numbered slots; a camera id is its slot, -1 none. The
// default camera and the cameras of the rooms' views are made while the game data loads, so they
// hold the lowest ids; cameras made later are searched from the first user slot on.
#pragma once

#include <cstdint>

class IBuffer;
struct CRoomView;
class CRoom;

struct CCamera
{
    int32_t id = -1;
    float viewX = 0, viewY = 0, viewWidth = 640, viewHeight = 480;
    float angle = 0;
    int32_t borderX = 32, borderY = 32;
    float speedX = -1, speedY = -1;
    int32_t targetObject = -1;
};

class CCameraManager
{
  public:
    // A new camera with the default view (0, 0, 640, 480) in the first free slot from the first
    // user slot on; returns its id.
    static int32_t CreateCamera();
    // A new camera showing a room view's rectangle, following its object with its borders and
    // speeds.
    static int32_t CreateFromRoomView(const CRoomView& view);
    // A new camera with the fields of camera `id`; -1 when there is no such camera.
    static int32_t CloneCamera(int32_t id);
    // The camera in slot `id`, or null.
    static CCamera* GetCamera(int32_t id);
    // Later free-slot searches start behind the last camera created.
    static void SetFirstUserSlotToLastFound();
    // Frees every camera; slot searches start at 0 again.
    static void FreeAll();
    static int32_t Count();
    // A room starts: its views' cameras are the ones it uses.
    static void StartRoom(CRoom* room);
    // A room ends: its views' cameras survive it exactly when the room is persistent; the others are
    // freed and the views forget them.
    static void EndRoom(CRoom* room, bool persistent);

    // The number of slots, used or not.
    static int32_t SlotCount();
    // The camera block of a saved game (Graphics_CameraSave.cpp): every slot in order.
    static void Serialise(IBuffer* buffer);
    // Reads the block back and replaces every camera; false when the block is damaged, and nothing
    // changed then.
    static bool Deserialise(IBuffer* buffer);

  private:
    // Puts a copy of the camera into slot `id` (growing the table; null empties the slot), and cuts
    // the table to `count` slots.
    static void SetSlot(int32_t id, const CCamera* camera);
    static void SetSlotCount(int32_t count);
};
