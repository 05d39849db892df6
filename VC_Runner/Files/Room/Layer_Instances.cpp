// Instances on layers: attaching an instance to a layer through an instance element, detaching it,
// and placing it again when its depth or its activation changes.
#include <cmath>

#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"

namespace
{
// Layer_AttachInstance clears these three together before setting the ones that apply, so a pass
// bit from an earlier layer cannot survive a move to another.
constexpr uint32_t kLayerFlags = INSTANCE_ON_LAYER | INSTANCE_TREE_1 | INSTANCE_TREE_2;

bool InInactiveList(const Instance* instance)
{
    return (instance->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0;
}

// Looks the id up in the room's instance map. The downcast is sound as long as that map holds
// nothing but instance elements.
CLayerInstanceElement* ElementOf(CRoom* room, int32_t instanceId)
{
    return static_cast<CLayerInstanceElement*>(room->m_instanceMap.Find(instanceId));
}

// Takes an element out of its layer and the maps and returns it to its pool.
void DropInstanceElement(CRoom* room, CLayerInstanceElement* element)
{
    // The caller resets the instance's own flags and layer id; this touches the element side
    // alone.
    room->m_elementMap.Remove(element->id);
    // The map may already name another element for the same instance id, and that entry has to
    // stay.
    if (room->m_instanceMap.Find(element->inst_id) == element) room->m_instanceMap.Remove(element->inst_id);
    // The element is about to go back to its pool, so a cache still pointing at it would return a
    // recycled element.
    if (room->m_elementCache == element) room->m_elementCache = nullptr;
    Layer_UnlinkElement(element);
    element->instance = nullptr;
    Layer_ReleaseElement(element);
}
} // namespace

// Writes the instance's half of the link: its layer id and flags. Element lists and maps are left
// to the callers. A null layer detaches, leaving id -1 and none of the three flags.
void Layer_AttachInstance(Instance* instance, const CLayer* layer)
{
    instance->m_instanceFlags &= ~kLayerFlags;
    if (layer == nullptr)
    {
        instance->layer = -1;
        return;
    }
    instance->layer = layer->id;
    instance->m_instanceFlags |= INSTANCE_ON_LAYER;
    // A LAYER_PASS_GUI layer gives INSTANCE_TREE_1 alone, LAYER_PASS_GUI_GUI gives both tree
    // flags, and LAYER_PASS_ROOM gives neither.
    if (layer->passMask != LAYER_PASS_ROOM) instance->m_instanceFlags |= INSTANCE_TREE_1;
    if (layer->passMask == LAYER_PASS_GUI_GUI) instance->m_instanceFlags |= INSTANCE_TREE_2;
}

// An element loaded with the room may already be waiting for this instance id with no instance
// set. It is then reused where it stands, and its own layer wins over the `layer` argument.
// Otherwise a new element is made and inserted into `layer`.
void Layer_AddInstance(CRoom* room, CLayer* layer, Instance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0) return;
    CLayerInstanceElement* element = ElementOf(room, instance->m_id);
    const bool reused = element != nullptr;
    // An element that already has its instance means a second add although the instance's flag
    // says it is on no layer; it is reported and nothing changes.
    if (reused && element->instance != nullptr)
    {
        g_ConsoleOutput.Output("Attempting to add instance %d multiple times to a layer\n", instance->m_id);
        return;
    }
    if (!reused)
    {
        element = static_cast<CLayerInstanceElement*>(Layer_NewElement(LAYER_ELEMENT_INSTANCE));
        element->id = Layer_NextElementId();
        element->inst_id = instance->m_id;
    }
    element->instance = instance;
    Layer_AttachInstance(instance, reused ? element->layer : layer);
    // The instance takes the layer's whole-number depth: one placed by depth 5.7 on a layer at 5
    // ends up with depth 5.
    instance->depth = static_cast<float>((reused ? element->layer : layer)->depth);
    element->setUp = true;
    // A reused element is already linked and mapped, so it must not be inserted again; it is moved
    // within its layer when its instance is deactivated.
    if (!reused)
        Layer_InsertElement(room, layer, element, InInactiveList(instance));
    else if ((instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0)
        Layer_UpdateInstanceActivation(room, instance);
}

// When the instance's layer id no longer resolves there is no list to clean, so just the
// instance's own fields are reset.
void Layer_RemoveInstance(CRoom* room, Instance* instance)
{
    if (instance == nullptr) return;
    CLayer* layer = (instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0 ? Layer_GetFromID(room, instance->layer) : nullptr;
    if (layer != nullptr)
        Layer_RemoveInstanceElement(room, layer, instance);
    else
        Layer_AttachInstance(instance, nullptr);
}

void Layer_RemoveInstanceElement(CRoom* room, CLayer* layer, Instance* instance)
{
    if (room == nullptr || layer == nullptr || instance == nullptr) return;
    if ((instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayerInstanceElement* element = ElementOf(room, instance->m_id);
    if (element == nullptr || element->layer == nullptr) return;
    if (element->layer != layer)
    {
        g_ConsoleOutput.Output("Layer system integrity compromised, instance %d not on layer %d\n", instance->m_id,
                               layer->id);
        return;
    }
    DropInstanceElement(room, element);
    Layer_AttachInstance(instance, nullptr);
    // A dynamic layer goes with its last element, so callers must not use `layer` after this call.
    if (layer->dynamic && layer->elementCount == 0) Layer_Destroy(room, layer->id);
}

// The variant for when only the id is at hand: the element is dropped in the same way, but no
// instance flags are reset.
void Layer_RemoveInstanceById(CRoom* room, CLayer* layer, int32_t instanceId)
{
    if (room == nullptr || layer == nullptr || instanceId == -1) return;
    CLayerInstanceElement* element = ElementOf(room, instanceId);
    if (element == nullptr || element->layer == nullptr) return;
    if (element->layer != layer)
    {
        g_ConsoleOutput.Output("Layer system integrity compromised, instance %d not on layer %d\n", instanceId,
                               layer->id);
        return;
    }
    DropInstanceElement(room, element);
    if (layer->dynamic && layer->elementCount == 0) Layer_Destroy(room, layer->id);
}

// Tries the layer id recorded in the instance first, then a dynamic layer at exactly its depth,
// and creates a dynamic layer last. A non-dynamic layer of equal depth is passed over.
void Layer_PlaceInstance(CRoom* room, Instance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0) return;
    if (instance->layer != -1)
        if (CLayer* layer = Layer_GetFromID(room, instance->layer))
        {
            Layer_AddInstance(room, layer, instance);
            return;
        }
    // Truncation is towards zero: 7.9 gives 7 and -7.9 gives -7.
    const int32_t d = static_cast<int32_t>(std::trunc(instance->depth));
    // Stopping at the first greater depth relies on the layer list being sorted by ascending
    // depth.
    for (CLayer* l = room->m_firstLayer; l != nullptr && l->depth <= d; l = l->next)
        if (l->dynamic && l->depth == d)
        {
            Layer_AddInstance(room, l, instance);
            return;
        }
    Layer_AddInstance(room, Layer_CreateDynamic(room, d), instance);
}

void Layer_UpdateInstanceDepth(CRoom* room, Instance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Layer_GetFromID(room, instance->layer);
    if (layer == nullptr) return;
    const int32_t d = static_cast<int32_t>(std::trunc(instance->depth));
    // Compared after truncation, so a change from 100 to 100.6 keeps the instance on layer 100
    // with its fraction intact.
    if (layer->depth == d) return;
    // A dynamic layer holding one element can move along with its instance instead of being
    // destroyed and rebuilt. From layer depth 100, an instance depth of 110.5 moves the layer to
    // 110, while 130 is too far and takes the remove and place route.
    if (std::fabs(instance->depth - static_cast<float>(layer->depth)) < 20.0f && layer->dynamic && layer->elementCount == 1)
    {
        if (layer->firstElement == ElementOf(room, instance->m_id)) Layer_SetDepth(room, layer, d, true);
        return;
    }
    Layer_RemoveInstanceElement(room, layer, instance);
    // Layer_RemoveInstanceElement can return early without detaching. Layer_PlaceInstance needs
    // the flag cleared to act at all, and layer id -1 to choose by depth.
    Layer_AttachInstance(instance, nullptr);
    Layer_PlaceInstance(room, instance);
}

void Layer_UpdateInstanceActivation(CRoom* room, Instance* instance)
{
    if (room == nullptr || instance == nullptr || (instance->m_instanceFlags & INSTANCE_ON_LAYER) == 0) return;
    CLayer* layer = Layer_GetFromID(room, instance->layer);
    CLayerInstanceElement* element = ElementOf(room, instance->m_id);
    if (layer == nullptr || element == nullptr || element->layer != layer) return;
    Layer_UnlinkElement(element);
    const bool deactivated = (instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
    // Deactivated instances go to the tail because drawing a layer stops at the first one. The
    // tail is read after the unlink, so it cannot be the element itself.
    Layer_LinkElementAfter(layer, element, deactivated ? layer->lastElement : nullptr);
}

int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId)
{
    if (room == nullptr) return -1;
    CLayerInstanceElement* element = ElementOf(room, instanceId);
    return element != nullptr && element->layer != nullptr ? element->layer->id : -1;
}

// Pairs a loaded element with the live instance it names. Unlike Layer_AddInstance it leaves the
// instance's depth unchanged.
void Layer_BindInstanceElement(CRoom* room, CLayer* layer, CLayerInstanceElement* element)
{
    if (room == nullptr || layer == nullptr || element == nullptr || element->inst_id < 0) return;
    Instance* instance = Instance_From(InstanceIdMap_Find(element->inst_id));
    if (instance == nullptr) return;
    CLayer* current = (instance->m_instanceFlags & INSTANCE_ON_LAYER) != 0 ? Layer_GetFromID(room, instance->layer) : nullptr;
    if (current != nullptr)
    {
        // The instance is on a layer through another element: that element goes.
        for (CLayerElement* e = current->firstElement; e != nullptr; e = e->next)
            if (e != element && e->type == LAYER_ELEMENT_INSTANCE &&
                static_cast<CLayerInstanceElement*>(e)->instance == instance)
            {
                DropInstanceElement(room, static_cast<CLayerInstanceElement*>(e));
                break;
            }
        // Dropping the other element may have removed the map entry for this id, so it is made to
        // name this element.
        room->m_instanceMap.Insert(element->inst_id, element);
    }
    element->instance = instance;
    Layer_AttachInstance(instance, layer);
    element->setUp = true;
}

void Layer_TeardownRoomElements(CRoom* room)
{
    if (room == nullptr) return;
    for (CLayer* layer = room->m_firstLayer; layer != nullptr; layer = layer->next)
        for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
            Layer_TeardownElement(room, e);
    Layer_DropScriptHost();
}

// The steps depend on their order: set up loaded elements, place every instance still off a layer,
// free instance elements nobody claimed, then move deactivated instances to the tails.
void Layer_SetupRoomElements(CRoom* room)
{
    if (room == nullptr) return;
    for (CLayer* layer = room->m_firstLayer; layer != nullptr; layer = layer->next)
        for (CLayerElement* e = layer->firstElement; e != nullptr;)
        {
            CLayerElement* next = e->next;
            if (!e->setUp && e->type >= LAYER_ELEMENT_BACKGROUND && e->type < LAYER_ELEMENT_KIND_COUNT)
                Layer_SetupElement(room, layer, e);
            e = next;
        }
    InstanceIdMap_ForEach([room](QFLObject* object) {
        if (Instance* instance = Instance_From(object)) Layer_PlaceInstance(room, instance);
    });
    // This has to follow the placing, since Layer_AddInstance reuses exactly these elements
    // without an instance.
    for (CLayer* layer = room->m_firstLayer; layer != nullptr;)
    {
        CLayer* nextLayer = layer->next;
        bool freed = false;
        for (CLayerElement* e = layer->firstElement; e != nullptr;)
        {
            CLayerElement* next = e->next;
            if (e->type == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->instance == nullptr)
            {
                Layer_FreeElement(room, layer, e, false);
                freed = true;
            }
            e = next;
        }
        // Requires that an element was freed here, so a dynamic layer that was already empty is
        // kept.
        if (freed && layer->dynamic && layer->elementCount == 0) Layer_Destroy(room, layer->id);
        layer = nextLayer;
    }
    for (CLayer* layer = room->m_firstLayer; layer != nullptr; layer = layer->next)
    {
        for (CLayerElement* e = layer->lastElement; e != nullptr;)
        {
            // Saved before the move, because afterwards the element's `prev` is the old tail and
            // the walk would start over.
            CLayerElement* previous = e->prev;
            if (e->type == LAYER_ELEMENT_INSTANCE)
            {
                Instance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
                // Walking backwards reverses the deactivated ones: A, D1, D2, B with D1 and D2
                // deactivated becomes A, B, D2, D1.
                if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0 && e != layer->lastElement)
                {
                    Layer_UnlinkElement(e);
                    Layer_LinkElementAfter(layer, e, layer->lastElement);
                }
            }
            e = previous;
        }
    }
}
