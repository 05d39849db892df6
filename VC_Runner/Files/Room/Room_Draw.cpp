/*
 * Draws one frame of the current room: DrawRoom runs Pre-Draw on the window, sends the views or
 * the whole room to the application surface, then does Post-Draw, the copy into the window, the
 * GUI pass and the cursor. Views and whole room both go through DrawTheRoom, which brackets
 * Room_DrawLayers with the Begin and End events. Event passes share RoomDrawEvent, which asks
 * RoomDrawFastPath whether the layer walk can be skipped. The passes are tied together by shared
 * state: g_DrawViewCurrent, the port scale, the active camera and the cull rectangle.
 * Room_UpdateViews must run before the view loop, because the loop places its ports with the scale
 * computed there.
 */
#include "Room/Room_Draw.h"

#include <algorithm>
#include <cstdint>

#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_View.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Instance/Instance.h"
#include "IO/IO_Main.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Room/Layer.h"
#include "Room/Layer_Draw.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_State.h"
#include "Sprite/Sprite_Main.h"

// Layer_BeginGUIView uses this as an index into the room's views, so it range-checks it first.
// Room_UpdateViews also sets it briefly while each view's camera updates.
int32_t g_DrawViewCurrent = 0;

namespace
{
// Kept between calls because Room_UpdateViews writes the scale while RoomDrawViews and
// Layer_BeginGUIView read it later in the frame. DrawRoom sets it to 1 around the passes that work
// in window pixels.
struct RoomDrawState
{
    float portScaleX = 1, portScaleY = 1;
};
RoomDrawState g_RoomDraw;

// All four bits are tested in one comparison: an instance qualifies only when the visible bit is
// set and the other three are clear. Visible plus deactivated, for example, compares unequal and
// is skipped.
constexpr uint32_t kRoomDrawableMask = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_VISIBLE | INSTANCE_DEFERRED_DESTROY;

bool RoomDrawDrawable(const Instance* instance)
{
    return (instance->m_instanceFlags & kRoomDrawableMask) == INSTANCE_VISIBLE;
}

// Weaker than RoomDrawDrawable: hidden and deactivated instances still count as live. The fast
// path uses this test, so visibility is checked again before an event is performed.
bool RoomDrawLive(const Instance* instance)
{
    return (instance->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY)) == 0;
}

bool RoomDrawLayerInMask(const CLayer* layer, int32_t mask)
{
    return layer->visible && (layer->passMask & mask) != 0;
}

// Both conditions are needed: a layer may hold an effect value that is switched off, and then
// neither its begin nor its end hook is called.
bool RoomDrawLayerHasEffect(const CLayer* layer)
{
    return layer->effect.Kind() != VALUE_UNDEFINED && layer->effectEnabled;
}

void RoomDrawSetLayerDepth(const CLayer* layer)
{
    // A forced depth replaces the layer's own for every layer while it is in force, and goes
    // through the unclamped setter.
    if (Layer_IsDepthForced())
        GR_SetDepthUnclamped(Layer_GetForcedDepth());
    else
        GR_SetDepth(static_cast<float>(layer->depth));
}

void RoomDrawEffectHook(const CLayer* layer, const char* name, int32_t type, int32_t subtype)
{
    if (RoomDrawLayerHasEffect(layer)) Layer_CallEffectHook(layer, name, type, subtype);
}

// The window colour clears opaque: frames dumped from the window would otherwise show the
// letterbox bars and the unpainted window as transparent.
void RoomDrawClearWindow()
{
    // ORing in 0xFF000000 sets only the alpha byte, so colour 0x00204060 clears as 0xFF204060.
    GR_Draw_Clear(GR_Window_GetColour() | 0xFF000000u);
}

void RoomDrawViewport(int32_t x, int32_t y, int32_t w, int32_t h)
{
    GR_D3D_SetViewport(x, y, w, h);
}

// The camera camera_set_default chose, else the manager's default camera.
CCamera* RoomDrawDefaultCamera()
{
    // The result can still be null when the manager has no default camera either, so callers test
    // it.
    CCamera* camera = CCameraManager::GetCamera(Camera_GetScriptDefault());
    return camera != nullptr ? camera : CCameraManager::GetDefaultCamera();
}

// The first live instance of the object, and whether a second one follows it.
Instance* RoomDrawFirstLive(const CObject* object, bool* another)
{
    Instance* first = nullptr;
    *another = false;
    // The search ends at the second live instance, since callers need to know only none, one or
    // more than one.
    for (auto* node = object->m_instances.first; node != nullptr; node = node->next)
    {
        if (!RoomDrawLive(node->item)) continue;
        if (first != nullptr)
        {
            *another = true;
            break;
        }
        first = node->item;
    }
    return first;
}

enum class RoomDrawFast
{
    Nothing,  // no instance can perform the event
    OneLayer, // one instance on one layer: `instance`
    General,  // walk every layer
};

// While no layer has a script the event passes may skip the layer walk. A dead or destroy-requested
// first instance does not hide the live ones after it.
RoomDrawFast RoomDrawFastPath(int32_t type, int32_t subtype, Instance** instance)
{
    // Layer scripts run around a layer whether or not an instance there has the event, so once the
    // script host exists no layer may be skipped.
    if (Layer_ScriptHost() != nullptr) return RoomDrawFast::General;
    const ObjectEventList& list = ObjectLists_Get(type, subtype);
    if (list.count == 0) return RoomDrawFast::Nothing;
    // With several objects listed, one live instance of any of them is enough for the full walk.
    // The single-layer path is taken only when exactly one object is listed, even if just one
    // instance is live overall.
    if (list.count > 1)
    {
        for (int32_t n = 0; n < list.count; ++n)
            if (const CObject* object = Object_Get(list.items[n]))
            {
                bool another = false;
                if (RoomDrawFirstLive(object, &another) != nullptr) return RoomDrawFast::General;
            }
        return RoomDrawFast::Nothing;
    }
    const CObject* object = Object_Get(list.items[0]);
    if (object == nullptr) return RoomDrawFast::Nothing;
    bool another = false;
    *instance = RoomDrawFirstLive(object, &another);
    if (*instance == nullptr) return RoomDrawFast::Nothing;
    // Two live instances may sit on different layers, so only a single one can be served by
    // visiting one layer.
    return another ? RoomDrawFast::General : RoomDrawFast::OneLayer;
}

// Performs the event on the instance when it is drawable and its object has the event. With
// `clear` set the target is cleared first, once (the Pre-Draw form).
void RoomDrawPerform(Instance* instance, int32_t type, int32_t subtype, bool* clear, bool* cleared)
{
    // Both checks come before the clear, so a Pre-Draw pass in which nothing performs the event
    // leaves the target untouched and reports false, and DrawRoom then decides about clearing
    // itself.
    if (!RoomDrawDrawable(instance)) return;
    if (instance->objectRecord == nullptr || !instance->objectRecord->HasEvent(type, subtype)) return;
    if (clear != nullptr && *clear)
    {
        *clear = false;
        *cleared = true;
        RoomDrawClearWindow();
    }
    PerformEventOnInstance(instance, instance, type, subtype);
}

// The instance elements at the front of the layer, up to the first deactivated instance.
void RoomDrawLayerInstances(CLayer* layer, int32_t type, int32_t subtype, bool* clear, bool* cleared)
{
    for (CLayerElement* e = layer->firstElement; e != nullptr && e->type == LAYER_ELEMENT_INSTANCE;)
    {
        // The link is read before the event runs, because game code in the event may change this
        // element.
        CLayerElement* next = e->next;
        Instance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
        if (instance != nullptr)
        {
            if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) break;
            RoomDrawPerform(instance, type, subtype, clear, cleared);
        }
        e = next;
    }
}

// Both event passes: `preDraw` takes every visible layer without GUI views or depth.
bool RoomDrawEvent(const GRCullRect& rect, int32_t type, int32_t subtype, int32_t mask, bool preDraw, bool clear)
{
    // The cull rectangle is changed even when the pass then finds nothing to do, so a caller
    // cannot count on the old one afterwards.
    GR_View_SetCullRectTo(rect);
    GR_View_SetChanged();
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    bool cleared = false;
    // Points at this call's own copy of the parameter, so the first instance that clears turns the
    // flag off for all later layers. Ordinary draw passes hand on null and never clear.
    bool* clearFlag = preDraw ? &clear : nullptr;
    auto inPass = [&](const CLayer* layer) { return preDraw ? layer->visible : RoomDrawLayerInMask(layer, mask); };

    Instance* only = nullptr;
    const RoomDrawFast fast = RoomDrawFastPath(type, subtype, &only);
    // Leaving here skips the effect hooks too: with no script host and no live instance for the
    // event, no layer sees the pass.
    if (fast == RoomDrawFast::Nothing) return false;
    if (fast == RoomDrawFast::OneLayer)
    {
        // This branch repeats the steps of the general walk for one layer, without the scripts,
        // since it is reached only when there is no script host. A change to the order of hooks,
        // shader or GUI view belongs in both places.
        CLayer* layer = Layer_GetFromID(room, only->layer);
        if (layer == nullptr || !inPass(layer)) return false;
        LayerGUIView gui;
        if (!preDraw) Layer_BeginGUIView(layer, &gui);
        RoomDrawEffectHook(layer, "layer_begin", type, subtype);
        if (layer->shaderID != -1) Shader_Set(layer->shaderID);
        // The hooks and the shader run even when the instance is hidden. The test is made here as
        // well as in RoomDrawPerform so that the depth changes only if the event will be
        // performed.
        if (RoomDrawDrawable(only) && only->objectRecord != nullptr && only->objectRecord->HasEvent(type, subtype))
        {
            if (!preDraw) RoomDrawSetLayerDepth(layer);
            RoomDrawPerform(only, type, subtype, clearFlag, &cleared);
        }
        if (layer->shaderID != -1) Shader_Reset();
        RoomDrawEffectHook(layer, "layer_end", type, subtype);
        if (!preDraw) Layer_EndGUIView(layer, gui);
        return cleared;
    }

    // Layers are walked from the last to the first, which puts the greatest depth at the back. The
    // previous link is taken before any hook, script or event of this layer can run.
    for (CLayer* layer = room->m_lastLayer; layer != nullptr;)
    {
        CLayer* previous = layer->prev;
        if (inPass(layer))
        {
            LayerGUIView gui;
            if (!preDraw) Layer_BeginGUIView(layer, &gui);
            RoomDrawEffectHook(layer, "layer_begin", type, subtype);
            if (layer->shaderID != -1) Shader_Set(layer->shaderID);
            // Here scripts run only once the host exists. Room_DrawLayers has no such test, so its
            // first call with a script index creates the host, and later event passes run the
            // scripts as well.
            if (Layer_ScriptHost() != nullptr) Layer_RunScript(layer->id, &layer->beginScript, type, subtype);
            if (!preDraw) RoomDrawSetLayerDepth(layer);
            RoomDrawLayerInstances(layer, type, subtype, clearFlag, &cleared);
            if (Layer_ScriptHost() != nullptr) Layer_RunScript(layer->id, &layer->endScript, type, subtype);
            if (layer->shaderID != -1) Shader_Reset();
            RoomDrawEffectHook(layer, "layer_end", type, subtype);
            if (!preDraw) Layer_EndGUIView(layer, gui);
        }
        layer = previous;
    }
    return cleared;
}

// The size the views are laid out on: the application surface's while it is in use, else the
// window's.
void RoomDrawTargetSize(int32_t* width, int32_t* height)
{
    // Both conditions matter: the flag is fixed at the start of the frame, while the surface
    // itself may be gone by the time this is asked.
    const ApplicationSurfaceState& a = g_ApplicationSurface;
    if (a.inUse && GR_Surface_Exists(a.id))
        *width = a.width, *height = a.height;
    else
        *width = GR_Window_GetWidth(), *height = GR_Window_GetHeight();
}

GRCullRect RoomDrawRect(float left, float top, float right, float bottom)
{
    return GRCullRect{left, top, right, bottom};
}

// The views of the room, each into its port (or its surface) through its camera.
void RoomDrawViews(CRoom* room)
{
    // Done once before the loop, so that no view wipes out the ports drawn before it.
    if (room->m_clearViewportBackground) RoomDrawClearWindow();
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
    {
        // Set before the visibility test, so the value ends at the last index even when the last
        // views are hidden.
        g_DrawViewCurrent = i;
        const CRoomView& view = room->m_views[i];
        if (!view.visible) continue;
        // Restored after the view, so game code that changes the scale while one view draws cannot
        // shift the ports of the next.
        const float savedX = g_RoomDraw.portScaleX, savedY = g_RoomDraw.portScaleY;
        bool viewTarget = false;
        // A view with its own surface fills that surface completely; its port position and size
        // are not used.
        if (view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId))
        {
            // Batched drawing belongs to the target that was current when it was queued, so it is
            // sent before the target changes.
            GR_Batch_Flush();
            CCameraManager::SetActiveCamera(view.cameraID);
            // The result is kept so that the target is reset only when it was really set, which
            // keeps the surface stack balanced for the check in DrawRoom.
            viewTarget = GR_Surface_SetTarget(0, view.surfaceId, -1);
            RoomDrawViewport(0, 0, GR_Surface_GetWidth(view.surfaceId), GR_Surface_GetHeight(view.surfaceId));
        }
        else
            RoomDrawViewport(static_cast<int32_t>(savedX * static_cast<float>(view.xport)),
                             static_cast<int32_t>(savedY * static_cast<float>(view.yport)),
                             static_cast<int32_t>(savedX * static_cast<float>(view.wport)),
                             static_cast<int32_t>(savedY * static_cast<float>(view.hport)));
        CCameraManager::SetActiveCamera(view.cameraID);
        if (CCamera* camera = CCameraManager::GetActiveCamera())
        {
            // The begin script runs before Apply, so changes it makes to the camera take effect in
            // this view.
            camera->CallBeginScript();
            camera->Apply();
        }
        DrawTheRoom(GR_View_GetCullRect());
        // Events inside DrawTheRoom can switch the active camera, so the view's own one is made
        // active again before its end script runs.
        CCameraManager::SetActiveCamera(view.cameraID);
        if (CCamera* camera = CCameraManager::GetActiveCamera()) camera->CallEndScript();
        CCameraManager::SetActiveCamera(-1);
        if (viewTarget) GR_Surface_ResetTarget();
        g_RoomDraw.portScaleX = savedX, g_RoomDraw.portScaleY = savedY;
    }
    GR_Batch_Flush();
}

void RoomDrawWholeRoom(CRoom* room)
{
    g_DrawViewCurrent = 0;
    GR_Batch_Flush();
    int32_t width = 0, height = 0;
    RoomDrawTargetSize(&width, &height);
    RoomDrawViewport(0, 0, width, height);
    CCamera* camera = RoomDrawDefaultCamera();
    // The camera covers the whole room and the viewport the whole target, so the room is stretched
    // to fit: a 640 x 360 room on a 1280 x 720 target draws each room unit as 2 pixels.
    Room_SetCameraView(camera, 0, 0, static_cast<float>(room->m_width), static_cast<float>(room->m_height), 0);
    if (camera != nullptr) CCameraManager::SetActiveCamera(camera->id);
    if (CCamera* active = CCameraManager::GetActiveCamera())
    {
        active->CallBeginScript();
        active->Apply();
    }
    DrawTheRoom(GR_View_GetCullRect());
    if (camera != nullptr) camera->CallEndScript();
    CCameraManager::SetActiveCamera(-1);
}

// The cursor sprite at the mouse's window position, one frame per drawn frame.
void RoomDrawCursor(float windowWidth, float windowHeight)
{
    CSprite* sprite = Sprite_Data(g_RunState.cursorSprite);
    if (sprite == nullptr) return;
    Matrix view = Matrix_Identity();
    // Moves the origin by half the window: at 800 x 600 the translation is -400, -300, so window
    // position (400, 300) lands on the view's centre and raw mouse positions can be used
    // unchanged.
    view[12] = -windowWidth / 2, view[13] = -windowHeight / 2, view[14] = 16000.0f;
    GR_Transform_SetMatrix(MATRIX_VIEW, view);
    const bool cullOff = GR_GetSpriteCullOff();
    GR_SetSpriteCullOff(true);
    sprite->Draw(0xFFFFFF, static_cast<float>(g_RunCounters.drawnFrames), static_cast<float>(Device_GetRawX(0)),
                 static_cast<float>(Device_GetRawY(0)), 1, 1, 0, 1);
    GR_SetSpriteCullOff(cullOff);
}
} // namespace

void Room_GetPortScale(float* x, float* y)
{
    *x = g_RoomDraw.portScaleX;
    *y = g_RoomDraw.portScaleY;
}

void Room_ResetPortScale()
{
    g_RoomDraw.portScaleX = 1;
    g_RoomDraw.portScaleY = 1;
}

// Does not test whether the effect is enabled; RoomDrawEffectHook does that for the passes here. A
// layer without an effect host is skipped quietly.
void Layer_CallEffectHook(const CLayer* layer, const char* name, int32_t type, int32_t subtype)
{
    if (layer == nullptr || name == nullptr) return;
    QFLObject* host = FX_GetHost(&layer->effect);
    if (host == nullptr) return;
    // A copy of the running event with only object, type and number replaced, so the hook keeps
    // the rest of the surrounding context. The scope object must live until after the call.
    RunningEvent context = g_RunningEvent;
    context.object = layer->id, context.type = type, context.number = subtype;
    RunningEventScope scope(context);
    RValue argument = RValue::MakeInt32(layer->id);
    FX_CallMethod(host, name, 1, &argument);
}

void Layer_RunScript(int32_t layerId, const RValue* value, int32_t type, int32_t subtype)
{
    if (value == nullptr || value->Kind() == VALUE_UNDEFINED || value->Kind() == VALUE_UNSET) return;
    RunningEvent context = g_RunningEvent;
    context.object = layerId, context.type = type, context.number = subtype;
    RunningEventScope scope(context);
    RValue result;
    // A method value needs no layer host, so this path neither creates one nor turns off the fast
    // path. Without a camera script instance nothing is called.
    if (value->Kind() == VALUE_OBJECT)
    {
        if (Instance* self = CCameraManager::GetScriptInstance())
            JS_CallMethod(self, &result, value, 0, nullptr);
        return;
    }
    // A reference carries its index in the low 32 bits: 0x0000000500000007 gives 7, and low bits
    // of 0xFFFFFFFF give -1, which runs nothing.
    const int32_t index = value->Kind() == VALUE_REF ? static_cast<int32_t>(value->v64 & 0xFFFFFFFF)
                                                     : RValue_ToInt32(value);
    if (index == -1) return;
    Layer_EnsureScriptHost();
    Instance* host = Layer_ScriptHost();
    // The one host is shared by all layers, so it is placed on this layer only for the length of
    // the script and taken off again below.
    host->m_instanceFlags |= INSTANCE_ON_LAYER;
    host->layer = layerId;
    // Both forms of index are accepted: 3 becomes FUNCTION_ID_SCRIPT + 3, while an index already
    // at or above FUNCTION_ID_SCRIPT passes unchanged.
    Script_Perform(index < FUNCTION_ID_SCRIPT ? index + FUNCTION_ID_SCRIPT : index, host, host, 0, &result, nullptr);
    host->m_instanceFlags &= ~INSTANCE_ON_LAYER;
    host->layer = -1;
}

void Layer_BeginGUIView(const CLayer* layer, LayerGUIView* saved)
{
    // Written first so that a layer which is not switched leaves a record that Layer_EndGUIView
    // ignores.
    saved->active = false;
    // An equality test, not a bit test: a layer whose mask holds further bits besides
    // LAYER_PASS_GUI keeps the room's view.
    if (layer->passMask != LAYER_PASS_GUI) return;
    CRoom* room = Run_Room;
    // Marked active before the early return below, because the camera's begin script may already
    // have changed state that the end call has to restore.
    saved->active = true;
    saved->cull = GR_View_GetCullRect();
    GR_D3D_GetViewport(&saved->viewport[0], &saved->viewport[1], &saved->viewport[2], &saved->viewport[3]);
    CCamera* camera = CCameraManager::GetActiveCamera();
    saved->cameraId = camera != nullptr ? camera->id : -1;
    if (camera != nullptr)
    {
        camera->CallBeginScript();
        camera->Apply();
    }
    if (room == nullptr || g_DrawViewCurrent < 0 || g_DrawViewCurrent >= ROOM_VIEW_COUNT) return;
    const CRoomView& view = room->m_views[g_DrawViewCurrent];
    const float sx = g_RoomDraw.portScaleX, sy = g_RoomDraw.portScaleY;
    // The same truncated size feeds the viewport and the camera, so one unit is one pixel: a 640 x
    // 360 port at scale 1.5 becomes a 960 x 540 view with its origin at the port's corner.
    const auto w = static_cast<int32_t>(sx * static_cast<float>(view.wport));
    const auto h = static_cast<int32_t>(sy * static_cast<float>(view.hport));
    RoomDrawViewport(static_cast<int32_t>(sx * static_cast<float>(view.xport)),
                     static_cast<int32_t>(sy * static_cast<float>(view.yport)), w, h);
    Room_SetCameraView(CCameraManager::GetActiveCamera(), 0, 0, static_cast<float>(w), static_cast<float>(h), 0);
}

void Layer_EndGUIView(const CLayer* layer, const LayerGUIView& saved)
{
    if (layer->passMask != LAYER_PASS_GUI || !saved.active) return;
    GR_View_SetCullRectTo(saved.cull);
    RoomDrawViewport(saved.viewport[0], saved.viewport[1], saved.viewport[2], saved.viewport[3]);
    CCameraManager::SetActiveCamera(saved.cameraId);
    // The saved camera has its begin script run again here. A camera's begin script can therefore
    // run more than once per view: for the view, and on entering and leaving each GUI layer.
    if (CCamera* camera = CCameraManager::GetActiveCamera())
    {
        camera->CallBeginScript();
        camera->Apply();
    }
}

void Room_PerformDrawEvent(const GRCullRect& rect, int32_t type, int32_t subtype, int32_t mask)
{
    RoomDrawEvent(rect, type, subtype, mask, false, false);
}

bool Room_PerformPreDrawEvent(const GRCullRect& rect, int32_t type, int32_t subtype, bool clear)
{
    // The mask of 0 is never read, because the Pre-Draw form tests only whether the layer is
    // visible.
    return RoomDrawEvent(rect, type, subtype, 0, true, clear);
}

void Room_DrawLayers(const GRCullRect& rect, int32_t mask)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    for (CLayer* layer = room->m_lastLayer; layer != nullptr;)
    {
        CLayer* previous = layer->prev;
        if (RoomDrawLayerInMask(layer, mask))
        {
            // Set before the GUI view begins, while the event passes set it after the begin
            // script.
            RoomDrawSetLayerDepth(layer);
            LayerGUIView gui;
            Layer_BeginGUIView(layer, &gui);
            RoomDrawEffectHook(layer, "layer_begin", EVENT_DRAW, DRAW_EVENT_NORMAL);
            if (layer->shaderID != -1) Shader_Set(layer->shaderID);
            Layer_RunScript(layer->id, &layer->beginScript, EVENT_DRAW, DRAW_EVENT_NORMAL);
            Layer_DrawElements(rect, layer);
            Layer_RunScript(layer->id, &layer->endScript, EVENT_DRAW, DRAW_EVENT_NORMAL);
            if (layer->shaderID != -1) Shader_Reset();
            RoomDrawEffectHook(layer, "layer_end", EVENT_DRAW, DRAW_EVENT_NORMAL);
            Layer_EndGUIView(layer, gui);
        }
        layer = previous;
    }
    GR_Batch_Flush();
}

void Room_UpdateViews()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    // With views off the port scale is left alone; DrawRoom has already set it to 1.
    if (!room->m_enableViews)
    {
        for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
            GR_View_Disable(i);
        return;
    }
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
    {
        if (!room->m_views[i].visible) continue;
        // Lets code reached from the camera's update see the view it belongs to; the value goes
        // back to 0 after each one.
        g_DrawViewCurrent = i;
        if (room->m_views[i].cameraID != -1)
            if (CCamera* camera = CCameraManager::GetCamera(room->m_views[i].cameraID)) camera->Update();
        g_DrawViewCurrent = 0;
    }
    // The bounds start inverted and far out, so the first visible port replaces all four.
    float left = 999999, top = 999999, right = -999999, bottom = -999999;
    for (int32_t i = 0; i < ROOM_VIEW_COUNT; ++i)
    {
        // Every slot is disabled before the visible ones are filled, so a view hidden since the
        // last frame does not keep its old slot.
        GR_View_Disable(i);
        const CRoomView& v = room->m_views[i];
        if (!v.visible) continue;
        GR_View_Set(i, v.surfaceId, v.cameraID, static_cast<float>(v.xport), static_cast<float>(v.yport),
                    static_cast<float>(v.wport), static_cast<float>(v.hport), v.xview, v.yview, v.wview, v.hview,
                    v.angle);
        left = std::min(left, static_cast<float>(v.xport));
        top = std::min(top, static_cast<float>(v.yport));
        right = std::max(right, static_cast<float>(v.xport + v.wport));
        bottom = std::max(bottom, static_cast<float>(v.yport + v.hport));
    }
    // A zero span (every port without width or height) keeps the scale at 1 rather than dividing
    // by zero.
    int32_t width = 0, height = 0;
    RoomDrawTargetSize(&width, &height);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // Ports spanning 0 to 1280 on a 1920 wide target give 1920 / 1280 = 1.5, so two 640 wide ports
    // side by side fill it as 960 pixels each. Width and height scale independently.
    g_RoomDraw.portScaleX = right - left != 0 ? w / (right - left) : 1.0f;
    g_RoomDraw.portScaleY = bottom - top != 0 ? h / (bottom - top) : 1.0f;
    GR_View_SetPortScale(g_RoomDraw.portScaleX, g_RoomDraw.portScaleY);
}

void DrawTheRoom(const GRCullRect& rect)
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    Profiler_BeginScope(PROFILE_KIND_SECTION, PROFILE_DrawTheRoom, "DrawTheRoom");
    GR_View_SetCullRectTo(rect);
    GR_View_SetChanged();
    // The room colour takes precedence over the plain buffer clear. With neither flag set, drawing
    // goes over whatever the target already holds.
    if (room->m_showColour)
        GR_Clear(room->m_colour | 0xFF000000u, 0, 7, 1.0);
    else if (room->m_clearDisplayBuffer)
        GR_Clear(0, 0, 6, 1.0);
    // Read once and handed to all the passes below, so a change of cull rectangle inside one pass
    // does not carry over to the next.
    const GRCullRect cull = GR_View_GetCullRect();
    Room_PerformDrawEvent(cull, EVENT_DRAW, DRAW_EVENT_BEGIN, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    Room_DrawLayers(cull, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(cull, EVENT_DRAW, DRAW_EVENT_END, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    Profiler_EndScope();
}

void DrawRoom()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    Profiler_BeginScope(PROFILE_KIND_SECTION, PROFILE_DrawRoom, "DrawRoom");
    ApplicationSurfaceState& a = g_ApplicationSurface;
    // Must come first: it fixes the in-use flag for the frame and may create, resize or free the
    // surface, and the lines below depend on all of that.
    Room_PrepareApplicationSurface();
    const bool ready = GR_IsDeviceReady();
    const int32_t windowWidth = GR_Window_GetWidth(), windowHeight = GR_Window_GetHeight();
    const auto ww = static_cast<float>(windowWidth), wh = static_cast<float>(windowHeight);
    // Decided once, before any event of the frame runs, and used for the clear, the target and the
    // final copy alike.
    const bool surfaceInUse = a.inUse && GR_Surface_Exists(a.id);

    RoomDrawViewport(0, 0, windowWidth, windowHeight);
    if (CCamera* camera = RoomDrawDefaultCamera())
    {
        Room_SetCameraView(camera, 0, 0, ww, wh, 0);
        CCameraManager::SetActiveCamera(camera->id);
    }
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1;

    bool clearLater = false;
    const bool preCleared =
        Room_PerformPreDrawEvent(RoomDrawRect(0, 0, ww, wh), EVENT_DRAW, DRAW_EVENT_PRE, room->m_clearDisplayBuffer);
    // Pre-Draw clears by itself if an instance performed it. Otherwise the window is cleared at
    // once when the room draws straight into it, or just before Post-Draw when the room goes to
    // the surface first. Clearing at the later point without a surface would erase the room.
    if (room->m_clearDisplayBuffer && !preCleared)
    {
        if (surfaceInUse)
            clearLater = true;
        else
            RoomDrawClearWindow();
    }
    const bool onSurface = surfaceInUse && GR_Surface_SetTarget(0, a.id, -1);

    // Runs with the target already chosen, since the port scale depends on the size of the surface
    // or window being drawn on.
    Room_UpdateViews();
    if (room->m_enableViews)
        RoomDrawViews(room);
    else
        RoomDrawWholeRoom(room);

    if (onSurface) GR_Surface_ResetTarget();
    RoomDrawViewport(0, 0, windowWidth, windowHeight);
    GR_View_Apply2D(0, 0, ww, wh, 0);
    // Post-Draw works in window pixels, so it runs at scale 1 and the views' scale is put back
    // after it.
    const float savedX = g_RoomDraw.portScaleX, savedY = g_RoomDraw.portScaleY;
    g_RoomDraw.portScaleX = g_RoomDraw.portScaleY = 1;
    if (clearLater) RoomDrawClearWindow();

    Room_PerformDrawEvent(RoomDrawRect(0, 0, ww, wh), EVENT_DRAW, DRAW_EVENT_POST, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    // The engine's own targets have been reset by now, so a depth other than 0 comes from a target
    // set by game code and not reset. The frame ends there, before the copy and the GUI pass, and
    // this path closes the profiler scope itself.
    const int32_t stack = GR_Surface_GetStackDepth();
    if (stack != 0)
    {
        Profiler_EndScope();
        KQError("Unbalanced surface stack. You MUST use surface_reset_target() for each set. {%d}\n", stack);
        return;
    }
    g_RoomDraw.portScaleX = savedX, g_RoomDraw.portScaleY = savedY;
    GR_SetDepth(0);
    // Turning off drawEnabled drops only this copy; the room is still drawn into the surface,
    // which the game can then draw itself.
    if (a.drawEnabled && surfaceInUse)
        Room_DrawApplicationSurface(a.id, 0, 0, ww, wh, GR_GetAspectOption(), true);

    GUI_SetDrawing(true);
    if (ready) GUI_SetupMatrices();
    // Taken after the GUI matrices are set up, so it is the GUI's rectangle and not the window's,
    // and it then serves all six passes below.
    const GRCullRect gui = GR_View_GetCullRect();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_BEGIN, LAYER_PASS_GUI_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_BEGIN, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    Room_DrawLayers(gui, LAYER_PASS_GUI_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_END, LAYER_PASS_GUI_GUI);
    UpdateActiveLists();
    Room_PerformDrawEvent(gui, EVENT_DRAW, DRAW_EVENT_GUI_END, LAYER_PASS_ROOM | LAYER_PASS_GUI);
    UpdateActiveLists();
    GUI_SetDrawing(false);

    // Drawn after the GUI pass has ended, so the cursor lies over everything else.
    if (ready) RoomDrawCursor(ww, wh);
    g_DrawViewCurrent = 0;
    Profiler_EndScope();
}
