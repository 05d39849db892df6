// The whole-layer built-ins: find, create and destroy layers, their visibility, offsets, speeds,
// scripts and shader, their depth, the target room, the forced draw depth, instances on layers and
// their activation, and the listing and moving of elements.
#include "Function/Function_Layer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_StrDup.h"
#include "Code/Code_String.h"
#include "Function/Function_LayerCommon.h"
#include "Function/Function_LayerFamilies.h"
#include "Graphics/Graphics_ScriptReference.h"
#include "Graphics/Graphics_Transform.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
constexpr int32_t kLayerObjectIdLimit = 99999; // above: an instance id; at or below: an object index

// The live instance an instance element holds (null when it holds only an id or the instance left
// the id map).
Instance* LayerGeneralBound(const CLayerElement* element)
{
    // The type is checked before the downcast, because the elements of a layer share one list
    // whatever their kind.
    if (element->type != LAYER_ELEMENT_INSTANCE) return nullptr;
    const auto* e = static_cast<const CLayerInstanceElement*>(element);
    if (e->instance == nullptr) return nullptr;
    // The stored pointer is only compared, not followed, until the id map confirms it. An id that
    // now leads to nothing or to a different instance makes the element count as unbound.
    return Instance_From(InstanceIdMap_Find(e->inst_id)) == e->instance ? e->instance : nullptr;
}

// Turns the collected values into a script array, in order from index 0; an empty vector gives an
// empty array. The array is finished in a local before the result is assigned.
void LayerGeneralArray(RValue* result, const std::vector<RValue>& values)
{
    RValue array;
    RValue_SetArray(&array, Array_Create());
    for (size_t n = 0; n < values.size(); ++n)
        Array_SetElement(&array, &values[n], nullptr, static_cast<int32_t>(n));
    *result = array;
}

// The layer of argument 0 in the target room; the console line `missing` (when given) if none.
CLayer* LayerGeneralArg(CRoom* room, const RValue* args, const char* missing)
{
    // A null room returns without a console line; the message is only for a layer that was looked
    // for and not found.
    if (room == nullptr) return nullptr;
    CLayer* layer = LayerFn_FindLayer(room, args, 0);
    if (layer == nullptr && missing != nullptr) g_ConsoleOutput.Output("%s", missing);
    return layer;
}

// Looks the layer up by name only, unlike the built-ins that use LayerGeneralArg and also accept
// an id. The -1 handle is stored first, so a wrong count, a missing room and an unknown name all
// leave it as the result.
void F_LayerGetId(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = LayerFn_Handle(-1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_id() - takes a single argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    if (CLayer* layer = Layer_FindByName(room, KQGetString(args, 0))) *result = LayerFn_Handle(layer->id);
}

// Collects handles in the room's layer order. Dynamic layers are left out even when their depth
// matches: with layers at depths 100, 100 (dynamic) and 0, asking for 100 gives an array of one
// handle.
void F_LayerGetIdAtDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_id_at_depth() - takes a single argument")) return;
    const int32_t depth = KQGetInt32(args, 0);
    std::vector<RValue> handles;
    if (CRoom* room = Layer_GetTargetRoom())
        for (CLayer* l = room->m_firstLayer; l != nullptr; l = l->next)
            if (!l->dynamic && l->depth == depth) handles.push_back(LayerFn_Handle(l->id));
    // Once the argument count is accepted, the script gets an array in every case; no match, or no
    // target room, is shown by a single element of -1 and not by an empty array.
    if (handles.empty()) handles.push_back(RValue::MakeReal(-1));
    LayerGeneralArray(result, handles);
}

// The -1 stored first is the answer for a missing layer; a layer that is found overwrites it with
// its depth.
void F_LayerGetDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_get_depth")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args,
                                    "layer_get_depth() - layer not found in current room\n"))
        LayerFn_Real(result, l->depth);
}

// Creates the layer in the target room, then derives its draw pass from the name or gives it a
// generated name. The result stays the -1 handle on each failing path.
void F_LayerCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = LayerFn_Handle(-1);
    if (argc < 1)
    {
        KQError("layer_create() - must have at least 1 argument");
        return;
    }
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    const int32_t depth = KQGetInt32(args, 0);
    // The name is optional. Null is passed on to Layer_Create and also selects the generated name
    // below.
    const char* name = argc > 1 ? KQGetString(args, 1) : nullptr;
    CLayer* layer = Layer_Create(room, depth, name);
    if (layer == nullptr)
    {
        KQError("layer_create() - can't create layer");
        return;
    }
    if (name != nullptr)
    {
        // The longer pattern has to be tested first, because "gui_gui_layer" itself contains
        // "gui_layer". A name such as "my_gui_layer" gets LAYER_PASS_GUI, and a name with neither
        // pattern keeps the mask the layer was created with.
        if (std::strstr(name, "gui_gui_layer") != nullptr)
            layer->passMask = LAYER_PASS_GUI_GUI;
        else if (std::strstr(name, "gui_layer") != nullptr)
            layer->passMask = LAYER_PASS_GUI;
    }
    else
    {
        // Sixteen bytes is an exact fit: seven for "_layer_", up to eight hex digits for a 32-bit
        // id, and the terminator. Id 26 gives "_layer_1a". The name can be made only now, since it
        // needs the id of the created layer, and it is duplicated because the buffer ends with
        // this block.
        char generated[16];
        std::snprintf(generated, sizeof(generated), "%s_%x", "_layer", static_cast<unsigned>(layer->id));
        layer->name = VM_StrDup(generated);
    }
    *result = LayerFn_Handle(layer->id);
}

// The result is -1 whether or not a layer was destroyed, so a script can't tell the two apart by
// it; a missing layer is reported on the console.
void F_LayerDestroy(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (CLayer* l = LayerGeneralArg(room, args, "layer_destroy() - layer not found in current room\n"))
        Layer_Destroy(room, l->id);
}

// Frees the instance elements of one layer and leaves the layer and its other elements in place.
// It works in two passes, collecting ids and then freeing, so that no list pointer is carried
// across a Destroy event.
void F_LayerDestroyInstances(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_destroy_instances() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerGeneralArg(room, args, "layer_destroy_instances() - can't find specified layer\n");
    if (layer == nullptr) return;
    // A Destroy event may free or add elements of this layer, or the layer itself: the instance
    // elements' ids are taken first and each is looked up again before it is freed.
    const int32_t layerId = layer->id;
    // Only elements present at this moment are collected; instance elements that events add to the
    // layer during the second pass are left alone.
    std::vector<int32_t> ids;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->type == LAYER_ELEMENT_INSTANCE) ids.push_back(e->id);
    for (int32_t id : ids)
    {
        // The id must still lead to the same layer object. If an event destroyed the layer, the
        // remaining ids are abandoned and the old pointer is not followed.
        if (Layer_GetFromID(room, layerId) != layer) return;
        CLayer* owner = nullptr;
        CLayerElement* e = Layer_FindElement(room, id, &owner);
        // An earlier event may have freed this element or moved it to another layer. Both cases
        // are passed over, and the loop goes on with the next id.
        if (e != nullptr && owner == layer && e->type == LAYER_ELEMENT_INSTANCE)
            Layer_FreeElement(room, layer, e, true);
    }
}

// Has two ways of working. In the running room it moves a live Instance between layers; in another
// target room it replaces the element that records the instance id, without looking for a live
// instance.
void F_LayerAddInstance(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_add_instance")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = room != nullptr ? LayerFn_FindLayer(room, args, 0) : nullptr;
    if (layer == nullptr)
    {
        KQError("layer_add_instance() - could not find specified layer in current room");
        return;
    }
    // Read only after the layer was found, so an unknown layer is the error reported when both
    // arguments are bad.
    const int32_t id = KQGetInt32(args, 1);
    // Taking the instance off a dynamic layer that it alone occupies destroys that layer; when it is
    // the layer to add to, it is kept alive for the move.
    const bool wasDynamic = layer->dynamic;
    // Cleared only for the length of the move. Each return below this line has to put the saved
    // value back, or a dynamic layer would stay behind as an ordinary one.
    layer->dynamic = false;
    if (room == Run_Room)
    {
        // A negative id skips the lookup and ends in the same error as an id that is not in the
        // map.
        Instance* instance = id >= 0 ? Instance_From(InstanceIdMap_Find(id)) : nullptr;
        if (instance == nullptr)
        {
            layer->dynamic = wasDynamic;
            KQError("layer_add_instance() - could not find specified instance");
            return;
        }
        // The instance leaves its present layer before it joins the new one. This also happens
        // when both are the same layer, in which case it is taken off and added again.
        if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0) Layer_RemoveInstance(room, instance);
        Layer_AddInstance(room, layer, instance);
    }
    else
    {
        // The room's own instance map gives the element that already holds this id, if there is
        // one. It is removed first, so the id does not end up on two layers of the room.
        if (auto* old = static_cast<CLayerInstanceElement*>(room->m_instanceMap.Find(id)))
            Layer_RemoveInstanceById(room, old->layer, id);
        // The new element carries two different ids: inst_id names the instance, while id names
        // the element and comes from the element counter. Both are set before the element is
        // inserted.
        auto* e = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        e->inst_id = id;
        e->id = Layer_NextElementId();
        Layer_InsertElement(room, layer, e, false);
    }
    layer->dynamic = wasDynamic;
}

// The second argument may be an instance id or an object index, and its size decides which. False
// is stored first, so each failing path answers false.
void F_LayerHasInstance(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = RValue::MakeBool(false);
    if (!LayerFn_Argc(argc, 2, "layer_has_instance")) return;
    CLayer* layer =
        LayerGeneralArg(Layer_GetTargetRoom(), args,
                        "layer_has_instance() - could not find specified layer in current room\n");
    if (layer == nullptr) return;
    const int32_t n = KQGetInt32(args, 1);
    // For example, 100000 is looked up as an instance, while 99999 and below are compared as an
    // object index with the instances on the layer.
    if (n > kLayerObjectIdLimit)
    {
        const Instance* instance = Instance_From(InstanceIdMap_Find(n));
        // A missing instance gets a console line and not a script error, so the script goes on
        // with false.
        if (instance == nullptr)
        {
            g_ConsoleOutput.Output("layer_has_instance() - could not find specified instance\n");
            return;
        }
        *result = RValue::MakeBool((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0 &&
                                   instance->layer == layer->id);
        return;
    }
    // Stops at the first match. Elements that are not instances, or whose instance is no longer
    // live, are skipped by LayerGeneralBound.
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (const Instance* instance = LayerGeneralBound(e))
            if (Instance_IsOfObject(instance, n))
            {
                *result = RValue::MakeBool(true);
                return;
            }
}

void F_LayerSetVisible(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_set_visible")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args,
                                    "layer_set_visible() - could not find specified layer in current room\n"))
        l->visible = KQGetBool(args, 1);
}

// A missing layer answers 0, the same as a hidden one; only the console line tells them apart.
void F_LayerGetVisible(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 1, "layer_get_visible")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args,
                                    "layer_get_visible() - could not find specified layer in current room\n"))
        LayerFn_Real(result, l->visible ? 1 : 0);
}

// Passes no message to LayerGeneralArg, since an absent layer is an ordinary answer here and
// should not fill the console.
void F_LayerExists(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 1, "layer_exists")) return;
    if (LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr) != nullptr) LayerFn_Real(result, 1);
}

// The float fields of a layer that a setter and a getter pair reach.
template <float CLayer::*Field> struct LayerGeneralFloat
{
    // The member pointer is a template argument, so one body serves the four fields. A missing
    // layer is ignored silently, and the result is -1 in either case.
    static void Set(RValue* result, int32_t argc, RValue* args, const char* name)
    {
        LayerFn_Real(result, -1);
        if (!LayerFn_Argc(argc, 2, name)) return;
        if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr))
            l->*Field = KQGetFloat(args, 1);
    }
    // Answers 0 for a missing layer, which is also a normal value for an offset or speed; use
    // layer_exists to tell them apart.
    static void Get(RValue* result, int32_t argc, RValue* args, const char* name)
    {
        LayerFn_Real(result, 0);
        if (!LayerFn_Argc(argc, 1, name)) return;
        if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr))
            LayerFn_Real(result, l->*Field);
    }
};

// Expands to one setter and one getter with the built-in signature. The pair (x, get_x, xoffset)
// yields F_Layer_x and F_Layer_get_x, which report argument errors as "layer_x" and "layer_get_x".
// kLayerGeneralTable refers to the generated function names, so changing an argument here means
// changing the table too.
#define LAYER_GENERAL_FLOAT_PAIR(setter, getter, field)                                                      \
    void F_Layer_##setter(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)                \
    {                                                                                                        \
        LayerGeneralFloat<&CLayer::field>::Set(result, argc, args, "layer_" #setter);                        \
    }                                                                                                        \
    void F_Layer_##getter(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)                \
    {                                                                                                        \
        LayerGeneralFloat<&CLayer::field>::Get(result, argc, args, "layer_" #getter);                        \
    }
// The script names x and y map to the fields xoffset and yoffset, while the speed names match
// their fields.
LAYER_GENERAL_FLOAT_PAIR(x, get_x, xoffset)
LAYER_GENERAL_FLOAT_PAIR(y, get_y, yoffset)
LAYER_GENERAL_FLOAT_PAIR(hspeed, get_hspeed, hspeed)
LAYER_GENERAL_FLOAT_PAIR(vspeed, get_vspeed, vspeed)
#undef LAYER_GENERAL_FLOAT_PAIR

void LayerGeneralSetScript(RValue* result, int32_t argc, RValue* args, bool begin)
{
    // The name serves both the argument count error and the script reference check, so it has to
    // match the built-in that was called.
    const char* name = begin ? "layer_script_begin" : "layer_script_end";
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, name)) return;
    CLayer* layer = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr);
    // The layer is looked up first, so for a missing layer the script argument is not checked at
    // all. The script is stored only once the reference check has passed.
    if (layer == nullptr || !CheckScriptReference(&args[1], name)) return;
    if (begin)
        Layer_SetBeginScript(layer, &args[1]);
    else
        Layer_SetEndScript(layer, &args[1]);
    // Done after the script has been stored, and only for scripts that Layer_ScriptNeedsHost
    // reports as needing one.
    if (Layer_ScriptNeedsHost(&args[1])) Layer_EnsureScriptHost();
}

void F_LayerScriptBegin(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralSetScript(result, argc, args, true);
}

void F_LayerScriptEnd(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralSetScript(result, argc, args, false);
}

// Hands back the value stored on the layer as it is, and leaves the result at -1 when the layer is
// missing.
void LayerGeneralGetScript(RValue* result, int32_t argc, RValue* args, bool begin)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, begin ? "layer_get_script_begin" : "layer_get_script_end")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr))
        *result = begin ? l->beginScript : l->endScript;
}

void F_LayerGetScriptBegin(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralGetScript(result, argc, args, true);
}

void F_LayerGetScriptEnd(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralGetScript(result, argc, args, false);
}

// The shader index is stored as given, without a check at this point, so layer_get_shader returns
// the same number later.
void F_LayerShader(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 2, "layer_shader")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr)) l->shaderID = KQGetInt32(args, 1);
}

void F_LayerGetShader(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_Argc(argc, 1, "layer_get_shader")) return;
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr)) LayerFn_Real(result, l->shaderID);
}

// The built-ins of this table find their room through Layer_GetTargetRoom and not through
// Run_Room, so the room they edit need not be the one running. The argument count is not looked at
// here, and the result is left as it was.
void F_LayerSetTargetRoom(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Layer_SetTargetRoom(KQGetInt32(args, 0));
}

void F_LayerGetTargetRoom(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    LayerFn_Real(result, Layer_GetTargetRoomIndex());
}

void F_LayerResetTargetRoom(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Layer_ResetTargetRoom();
}

// Without a target room the result is the number -1 and not an array. A room whose layers are all
// dynamic gives an empty array, unlike layer_get_id_at_depth, which puts -1 into it.
void F_LayerGetAll(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 0, "layer_get_all() - doesn't take any arguments")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    std::vector<RValue> handles;
    for (CLayer* l = room->m_firstLayer; l != nullptr; l = l->next)
        if (!l->dynamic) handles.push_back(LayerFn_Handle(l->id));
    LayerGeneralArray(result, handles);
}

// Lists element ids of every kind in list order, not only instances. Reading the list can also
// change it in one way: tilemap elements have their tiles unpacked on the way.
void F_LayerGetAllElements(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_all_elements() - takes one argument")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = LayerGeneralArg(room, args, "layer_get_all_elements() - can't find specified layer\n");
    if (layer == nullptr) return;
    std::vector<RValue> ids;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
    {
        // A tilemap of a template room still holds the packed words of the game data.
        if (e->type == LAYER_ELEMENT_TILEMAP) Tilemap_UnpackTiles(static_cast<CLayerTilemapElement*>(e));
        // Leaves out live instances that are already dead or waiting to be destroyed. An instance
        // element with no live instance passes this test and is still listed, as happens for
        // elements that hold only an id.
        if (const Instance* i = LayerGeneralBound(e))
            if ((i->m_instanceFlags & (INSTANCE_DEAD | INSTANCE_DEFERRED_DESTROY)) != 0) continue;
        ids.push_back(RValue::MakeReal(e->id));
    }
    LayerGeneralArray(result, ids);
}

void F_LayerGetName(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_name() - takes a layer name or ID")) return;
    // An unnamed layer gives an empty string, so -1 is left to mean that the layer was not found.
    if (CLayer* l = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr))
        RValue_SetString(result, l->name != nullptr ? l->name : "");
}

// Moves the layer to the new depth and then carries that depth over to the live instances on it,
// which keep a depth of their own.
void F_LayerDepth(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 2, "layer_depth() - wrong number of parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerGeneralArg(room, args, "layer_depth() - can't find specified layer\n");
    if (layer == nullptr) return;
    const int32_t depth = KQGetInt32(args, 1);
    // An unchanged depth ends here, so no instance is queued for a layer change without need.
    if (depth == layer->depth) return;
    Layer_SetDepth(room, layer, depth, false);
    // Each live instance gets the depth as a float and is added to layerChanges. Elements of other
    // kinds hold no instance and are passed over.
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (Instance* instance = LayerGeneralBound(e))
        {
            instance->depth = static_cast<float>(depth);
            g_InstanceLists.layerChanges.Add(instance);
        }
}

// The element of argument 0 for the element queries, with their console lines; null when none.
CLayerElement* LayerGeneralQueriedElement(CRoom* room, const RValue* args, const char* name)
{
    // The room is tested before argument 0 is read, so a missing room and an unknown element give
    // different console lines. The caller passes its built-in's name to be put at the front of
    // both.
    if (room == nullptr)
    {
        g_ConsoleOutput.Output("%s() - room is invalid\n", name);
        return nullptr;
    }
    CLayerElement* e = Layer_FindElement(room, KQGetInt32(args, 0), nullptr);
    if (e == nullptr) g_ConsoleOutput.Output("%s() - can't find specified element\n", name);
    return e;
}

// Returns the layer's id as a plain number, not as a handle like layer_get_id does. An element
// without a layer is reported on the console and leaves -1.
void F_LayerGetElementLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_element_layer() - takes a single parameter")) return;
    CLayerElement* e = LayerGeneralQueriedElement(Layer_GetTargetRoom(), args, "layer_get_element_layer");
    if (e == nullptr) return;
    if (e->layer == nullptr)
        g_ConsoleOutput.Output("layer_get_element_layer() - element is not on a valid layer\n");
    else
        LayerFn_Real(result, e->layer->id);
}

void F_LayerGetElementType(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 1, "layer_get_element_type() - takes a single parameter")) return;
    if (CLayerElement* e = LayerGeneralQueriedElement(Layer_GetTargetRoom(), args, "layer_get_element_type"))
        LayerFn_Real(result, e->type);
}

// The element is given by id, the target layer by id or name. Both are looked up in the same
// target room, so an element can't be moved to another room this way, and it stays where it is
// when the target is not found.
void F_LayerElementMove(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerFn_Real(result, -1);
    if (!LayerFn_ArgcMessage(argc, 2, "layer_element_move() - takes two parameters")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayerElement* e = LayerGeneralQueriedElement(room, args, "layer_element_move");
    if (e == nullptr) return;
    CLayer* target = LayerFn_FindLayer(room, args, 1);
    if (target == nullptr)
    {
        g_ConsoleOutput.Output("layer_element_move() - can't find target layer\n");
        return;
    }
    Layer_MoveElement(room, e, target);
}

void F_LayerForceDrawDepth(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (!LayerFn_ArgcMessage(argc, 2, "layer_force_draw_depth() - takes two parameters")) return;
    const bool forced = KQGetBool(args, 0);
    // The depth is read as an integer and then clamped, so a fraction in the argument does not
    // reach the clamp. It is passed on even when the first argument is false.
    Layer_SetForcedDepth(forced, GR_ClampDepth(static_cast<float>(KQGetInt32(args, 1))));
}

void F_LayerIsDrawDepthForced(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    LayerFn_Real(result, Layer_IsDepthForced() ? 1 : 0);
}

void F_LayerGetForcedDepth(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    LayerFn_Real(result, Layer_GetForcedDepth());
}

// instance_deactivate_layer walks from the front and stops at the first instance already
// deactivated; instance_activate_layer walks from the back and stops at the first active one (a
// layer keeps active instance elements before deactivated ones).
void LayerGeneralActivation(RValue* result, int32_t argc, RValue* args, bool activate)
{
    // Serves both directions; activate picks the end to start from, the state that stops the walk
    // and the flag to set. The result is 0 in every case, including a missing layer.
    LayerFn_Real(result, 0);
    if (!LayerFn_Argc(argc, 1, activate ? "instance_activate_layer" : "instance_deactivate_layer")) return;
    CLayer* layer = LayerGeneralArg(Layer_GetTargetRoom(), args, nullptr);
    if (layer == nullptr) return;
    // The step to the next element is taken after the body has run, so the walk relies on the
    // current element keeping its place in the list. The change is queued in activationChanges,
    // and a direct reordering inside the loop could skip elements or end the walk early.
    for (CLayerElement* e = activate ? layer->lastElement : layer->firstElement; e != nullptr;
         e = activate ? e->prev : e->next)
    {
        Instance* instance = LayerGeneralBound(e);
        // Elements without a live instance, such as sprites or tilemaps, are stepped over and do
        // not end the walk.
        if (instance == nullptr) continue;
        const bool deactivated = (instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
        // True when the instance is already in the wanted state. With A and B active and C
        // deactivated, in that order, deactivating handles A and B and stops at C, while
        // activating handles C and stops at B.
        if (deactivated != activate) break;
        // The flag is changed before the instance is queued, so whoever reads the list finds it in
        // its new state.
        instance->SetDeactivated(!activate);
        g_InstanceLists.activationChanges.Add(instance);
    }
}

void F_InstanceActivateLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralActivation(result, argc, args, true);
}

void F_InstanceDeactivateLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    LayerGeneralActivation(result, argc, args, false);
}

// Rows are added in the order they stand, so inserting or moving one shifts the built-ins after
// it. The third value is the argument count given at registration; the functions check their own
// count where they need it.
const LayerBuiltin kLayerGeneralTable[] = {
    {"layer_get_id", F_LayerGetId, 1},
    {"layer_get_id_at_depth", F_LayerGetIdAtDepth, 1},
    {"layer_get_depth", F_LayerGetDepth, 1},
    {"layer_create", F_LayerCreate, 2},
    {"layer_destroy", F_LayerDestroy, 1},
    {"layer_destroy_instances", F_LayerDestroyInstances, 1},
    {"layer_add_instance", F_LayerAddInstance, 2},
    {"layer_has_instance", F_LayerHasInstance, 2},
    {"layer_set_visible", F_LayerSetVisible, 2},
    {"layer_get_visible", F_LayerGetVisible, 1},
    {"layer_exists", F_LayerExists, 1},
    {"layer_x", F_Layer_x, 2},
    {"layer_y", F_Layer_y, 2},
    {"layer_get_x", F_Layer_get_x, 1},
    {"layer_get_y", F_Layer_get_y, 1},
    {"layer_hspeed", F_Layer_hspeed, 2},
    {"layer_vspeed", F_Layer_vspeed, 2},
    {"layer_get_hspeed", F_Layer_get_hspeed, 1},
    {"layer_get_vspeed", F_Layer_get_vspeed, 1},
    {"layer_script_begin", F_LayerScriptBegin, 2},
    {"layer_script_end", F_LayerScriptEnd, 2},
    {"layer_shader", F_LayerShader, 2},
    {"layer_get_script_begin", F_LayerGetScriptBegin, 1},
    {"layer_get_script_end", F_LayerGetScriptEnd, 1},
    {"layer_get_shader", F_LayerGetShader, 1},
    {"layer_set_target_room", F_LayerSetTargetRoom, 1},
    {"layer_get_target_room", F_LayerGetTargetRoom, 0},
    {"layer_reset_target_room", F_LayerResetTargetRoom, 0},
    {"layer_get_all", F_LayerGetAll, 0},
    {"layer_get_all_elements", F_LayerGetAllElements, 1},
    {"layer_get_name", F_LayerGetName, 1},
    {"layer_depth", F_LayerDepth, 2},
    {"layer_get_element_layer", F_LayerGetElementLayer, 1},
    {"layer_get_element_type", F_LayerGetElementType, 1},
    {"layer_element_move", F_LayerElementMove, 2},
    {"layer_force_draw_depth", F_LayerForceDrawDepth, 2},
    {"layer_is_draw_depth_forced", F_LayerIsDrawDepthForced, 0},
    {"layer_get_forced_depth", F_LayerGetForcedDepth, 0},
};

// Kept apart from the general table because the family is registered later, after the background
// and sprite families.
const LayerBuiltin kLayerActivationTable[] = {
    {"instance_activate_layer", F_InstanceActivateLayer, 1},
    {"instance_deactivate_layer", F_InstanceDeactivateLayer, 1},
};
} // namespace

// The table is a constant that lives as long as the program, so callers must not free it. The
// count follows the array's size and needs no change when a row is added.
const LayerBuiltin* LayerFn_GeneralTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerGeneralTable));
    return kLayerGeneralTable;
}

// Works like LayerFn_GeneralTable, for the two activation rows.
const LayerBuiltin* LayerFn_ActivationTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kLayerActivationTable));
    return kLayerActivationTable;
}
