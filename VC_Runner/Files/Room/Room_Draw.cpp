#include "Room/Room_Draw.h"

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"

int32_t g_DrawViewCurrent = 0;

namespace
{
bool DrawsThisFrame(const Instance* instance)
{
    return (instance->m_instanceFlags & (INSTANCE_SKIP_MASK | INSTANCE_VISIBLE)) == INSTANCE_VISIBLE;
}

// A draw event on every visible instance whose object has it.
void PerformDrawEvent(int32_t subtype)
{
    const ObjectEventList& list = ObjectLists_Get(EVENT_DRAW, subtype);
    for (int32_t n = 0; n < list.count; ++n)
    {
        const CObject* object = Object_Get(list.items[n]);
        if (object == nullptr) continue;
        for (auto* node = object->m_instances.first; node != nullptr;)
        {
            auto* next = node->next;
            if (DrawsThisFrame(node->item)) PerformEventOnInstance(node->item, node->item, EVENT_DRAW, subtype);
            node = next;
        }
    }
}

void DrawRoomLayers(CRoom* room)
{
    for (CLayer* layer = room->m_lastLayer; layer != nullptr; layer = layer->prev)
    {
        if (!layer->visible || (layer->passMask & (LAYER_PASS_ROOM | LAYER_PASS_GUI)) == 0) continue;
        for (CLayerElement* e = layer->firstElement; e != nullptr;)
        {
            CLayerElement* next = e->next;
            if (e->type == LAYER_ELEMENT_INSTANCE)
            {
                Instance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
                if (instance != nullptr && DrawsThisFrame(instance))
                    PerformEventOnInstance(instance, instance, EVENT_DRAW, DRAW_EVENT_NORMAL);
            }
            e = next;
        }
    }
}

void DrawRoomView(CRoom* room)
{
    PerformDrawEvent(DRAW_EVENT_BEGIN);
    DrawRoomLayers(room);
    PerformDrawEvent(DRAW_EVENT_END);
}
} // namespace

void DrawRoom()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    Room_PrepareApplicationSurface();
    PerformDrawEvent(DRAW_EVENT_PRE);
    if (room->m_enableViews)
    {
        for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
            if (room->m_views[v].visible)
            {
                g_DrawViewCurrent = v;
                DrawRoomView(room);
            }
        g_DrawViewCurrent = 0;
    }
    else
        DrawRoomView(room);
    PerformDrawEvent(DRAW_EVENT_POST);
    GUI_SetDrawing(true);
    if (GR_IsDeviceReady()) GUI_SetupMatrices();
    PerformDrawEvent(DRAW_EVENT_GUI_BEGIN);
    PerformDrawEvent(DRAW_EVENT_GUI);
    PerformDrawEvent(DRAW_EVENT_GUI_END);
    GUI_SetDrawing(false);
}
