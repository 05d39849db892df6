// Drawing the current room, one frame: the application surface fixed, Pre-Draw (8/76) into the
// window, the room once per visible view (once when views are off) into the application surface
// with Draw Begin (8/72), the layers from the greatest depth to the smallest (each with its effect
// hooks, shader and begin and end scripts around its elements, an instance's element drawing it
// with its Draw event 8/0) and Draw End (8/73); Post-Draw (8/77); the application surface copied
// into the window; the GUI pass (8/72 for GUI-in-GUI layers, 8/74, those layers, 8/64, 8/73 for
// them, 8/75); the cursor sprite last.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Transform.h"

struct CLayer;
struct RValue;

constexpr int32_t DRAW_EVENT_NORMAL = 0;
constexpr int32_t DRAW_EVENT_GUI = 64;
constexpr int32_t DRAW_EVENT_BEGIN = 72;
constexpr int32_t DRAW_EVENT_END = 73;
constexpr int32_t DRAW_EVENT_GUI_BEGIN = 74;
constexpr int32_t DRAW_EVENT_GUI_END = 75;
constexpr int32_t DRAW_EVENT_PRE = 76;
constexpr int32_t DRAW_EVENT_POST = 77;

// The view whose pass runs (view_current): 0..7 in the view loop (7 after it), 0 after the frame.
extern int32_t g_DrawViewCurrent;

void DrawRoom();
// The room once for the current view, `rect` the cull rectangle.
void DrawTheRoom(const GRCullRect& rect);
// The view cameras' update, the view slots and the port scale.
void Room_UpdateViews();
// One draw event over the visible layers of `mask`, each with its hooks; the cull rectangle
// becomes `rect` first.
void Room_PerformDrawEvent(const GRCullRect& rect, int32_t type, int32_t subtype, int32_t mask);
// The Pre-Draw form: every visible layer, no GUI views, no depth. With `clear` the target is
// cleared with the window colour just before the first instance performs the event; true then.
bool Room_PerformPreDrawEvent(const GRCullRect& rect, int32_t type, int32_t subtype, bool clear);
// The elements of every visible layer of `mask`.
void Room_DrawLayers(const GRCullRect& rect, int32_t mask);
// A layer's begin or end script: a method runs on the camera scripts' instance, a script index
// on the layer-script host instance (made when missing); -1 or no value runs nothing.
void Layer_RunScript(int32_t layerId, const RValue* value, int32_t type, int32_t subtype);
// "layer_begin" or "layer_end" on the layer's effect, with the event context naming the layer.
void Layer_CallEffectHook(const CLayer* layer, const char* name, int32_t type, int32_t subtype);

// What a GUI layer's drawing changes and its end restores: cull rectangle, viewport, camera.
struct LayerGUIView
{
    bool active = false;
    GRCullRect cull;
    int32_t viewport[4] = {0, 0, 0, 0};
    int32_t cameraId = -1;
};
// For a layer of pass 2 only: the layer is drawn in the port pixels of view view_current.
void Layer_BeginGUIView(const CLayer* layer, LayerGUIView* saved);
void Layer_EndGUIView(const CLayer* layer, const LayerGUIView& saved);

// The port scale: application-surface size over the span of the visible ports (1, 1 outside the
// view loop).
void Room_GetPortScale(float* x, float* y);
// Puts the port scale back to 1, 1 (a game's load starts from it).
void Room_ResetPortScale();
