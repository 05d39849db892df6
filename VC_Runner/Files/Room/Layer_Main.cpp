// Layers and elements of a room: creation, lookup, order, moves, set-up, teardown and freeing.
#include <cstring>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_StrDup.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_ScriptReference.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Main.h"
#include "Particle/Particle_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Track.h"

namespace
{
// Module-wide state shared through the accessors near the end of the file. It is one global rather
// than per room, so a target room or forced depth stays in effect until it is explicitly changed.
struct LayerModuleState
{
    // -1 means no override: Layer_GetTargetRoom then returns the running room.
    int32_t targetRoom = -1;
    // Null until Layer_EnsureScriptHost creates the host, and null again once Layer_DropScriptHost
    // has run.
    Instance* scriptHost = nullptr;
    bool depthForced = false;
    float forcedDepth = 0;
};
LayerModuleState g_layerModule;

// Guards the casts to CLayerInstanceElement. LiveBoundInstance and InstanceDeactivated cast
// without looking at the type, so callers must test it first.
bool IsInstanceElement(const CLayerElement* e)
{
    return e->type == LAYER_ELEMENT_INSTANCE;
}

// The instance an instance element is bound to, while that instance is still in the id map (a
// freed instance has left it, so a stale pointer is never followed).
Instance* LiveBoundInstance(const CLayerElement* element)
{
    const auto* e = static_cast<const CLayerInstanceElement*>(element);
    if (e->instance == nullptr) return nullptr;
    // The id is looked up and the result compared with the stored pointer without dereferencing
    // that pointer. An id that now belongs to a different instance therefore yields null as well.
    return Instance_From(InstanceIdMap_Find(e->inst_id)) == e->instance ? e->instance : nullptr;
}

// An element with no live instance counts as not deactivated, so ordering code treats it like an
// active one.
bool InstanceDeactivated(const CLayerElement* element)
{
    const Instance* i = LiveBoundInstance(element);
    return i != nullptr && (i->m_instanceFlags & INSTANCE_DEACTIVATED) != 0;
}

// Links `node` after `after` (null: at the front) into the list {first, last}; then unlinks.
template <typename Node, typename Base> void LinkIntoListAfter(Base*& first, Base*& last, Node* node, Base* after)
{
    node->prev = after;
    // The old successor is read here because the last step overwrites after->next. Linking a node
    // after itself would make a cycle, so callers must rule that out.
    node->next = after != nullptr ? after->next : first;
    if (node->next != nullptr)
        node->next->prev = node;
    else
        last = node;
    if (after != nullptr)
        after->next = node;
    else
        first = node;
}
template <typename Node> void UnlinkFromList(Node*& first, Node*& last, Node* node)
{
    // A node without a predecessor moves the list head only if it really is the head. A node that
    // has already been unlinked has null links and matches neither end, so the list stays as it
    // is.
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else if (first == node)
        first = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else if (last == node)
        last = node->prev;
    // Clearing both links keeps a later unlink of the same node from writing into its former
    // neighbours.
    node->next = node->prev = nullptr;
}

// Keeps m_layerCount in step with the list but leaves the id map alone, which lets Layer_SetDepth
// relink a layer without registering it again.
void LinkLayerAfter(CRoom* room, CLayer* layer, CLayer* after)
{
    LinkIntoListAfter(room->m_firstLayer, room->m_lastLayer, layer, after);
    ++room->m_layerCount;
}

void UnlinkLayer(CRoom* room, CLayer* layer)
{
    UnlinkFromList(room->m_firstLayer, room->m_lastLayer, layer);
    --room->m_layerCount;
}

// Callers unlink the layer first, since the room's list would otherwise keep pointing at a
// released record. The map entry goes before the release because its key is read from the record.
void FreeLayerRecord(CRoom* room, CLayer* layer)
{
    room->m_layerMap.Remove(layer->id);
    Layer_ReleaseOwnedData(layer);
    Layer_ReleaseLayer(layer);
}

// A value that CheckScriptReference rejects leaves the slot with its previous content. The builtin
// name is passed along to that check.
void SetScriptSlot(CLayer* layer, RValue* slot, const RValue* value, const char* builtin)
{
    if (CheckScriptReference(value, builtin)) Layer_StoreSlotValue(layer, slot, value);
}

// Turns the block's source records into a list of chunks holding at most LAYER_TILE_CHUNK_TILES
// tiles each. Chunks are appended at the tail, so tiles keep their source order, and only the last
// chunk may be partly filled. The source stays in place, so the block can be expanded again after
// a teardown.
void ExpandTileBlock(CLayerDataElement* e)
{
    if (e->source == nullptr) return;
    int32_t left = e->source->count;
    int32_t at = 0;
    while (left > 0)
    {
        CLayerTileChunk* chunk = Layer_NewTileChunk();
        const int32_t n = left < LAYER_TILE_CHUNK_TILES ? left : LAYER_TILE_CHUNK_TILES;
        for (int32_t k = 0; k < n; ++k, ++at)
        {
            int32_t w[12];
            // Each record is read as twelve 32-bit words, 48 bytes, through memcpy, so the entry's
            // declared type and alignment do not matter.
            std::memcpy(w, e->source->entries[at], sizeof(w));
            CLayerTile& t = chunk->tiles[k];
            t.x = static_cast<float>(w[0]);
            t.y = static_cast<float>(w[1]);
            t.tileset = w[2];
            t.sourceX = w[3];
            t.sourceY = w[4];
            t.width = w[5];
            t.height = w[6];
            t.depth = w[7];
            t.id = w[8];
            // Words 9 and 10 hold the bit patterns of floats, so they are copied bitwise; a cast
            // would convert the integer value instead.
            std::memcpy(&t.xscale, &w[9], 4);
            std::memcpy(&t.yscale, &w[10], 4);
            // The top byte is the alpha and the low 24 bits are the blend colour. For example,
            // 0x80FF8040 gives blend 0xFF8040 and alpha 128 / 255, about 0.502. The word is made
            // unsigned so that the shift brings in zeros.
            const uint32_t colour = static_cast<uint32_t>(w[11]);
            t.blend = static_cast<int32_t>(colour & 0xFFFFFF);
            t.alpha = static_cast<float>(colour >> 24) / 255.0f;
            t.visible = true;
        }
        chunk->count = n;
        chunk->prev = e->lastChunk;
        chunk->next = nullptr;
        if (e->lastChunk != nullptr)
            e->lastChunk->next = chunk;
        else
            e->firstChunk = chunk;
        e->lastChunk = chunk;
        ++e->chunkCount;
        e->tileCount += n;
        left -= n;
    }
}

// Resets the list and both counters as well as freeing the chunks. Teardown and Layer_FreeElement
// both call this for a block, and the second call then finds an empty list.
void ReleaseTileChunks(CLayerDataElement* e)
{
    for (CLayerTileChunk* c = e->firstChunk; c != nullptr;)
    {
        // The successor is read before the chunk is released, because the chunk's memory may not
        // be touched afterwards.
        CLayerTileChunk* next = c->next;
        Layer_ReleaseTileChunk(c);
        c = next;
    }
    e->firstChunk = e->lastChunk = nullptr;
    e->chunkCount = 0;
    e->tileCount = 0;
}
} // namespace

// Compares without regard to ASCII case: "Walls" matches "wALLS", while "Wall" against "Walls"
// fails where the terminator meets the 's'. Bytes outside A to Z must be equal, so accented
// letters are not folded. Both pointers must be non-null.
bool Layer_NameMatches(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        const unsigned char lx = x >= 'A' && x <= 'Z' ? x + 32 : x, ly = y >= 'A' && y <= 'Z' ? y + 32 : y;
        if (lx != ly) return false;
        if (x == 0) return true;
    }
}

// ---- Layers --------------------------------------------------------------------------------------

void Layer_InsertLayer(CRoom* room, CLayer* layer)
{
    // The list is ordered by ascending depth, and walking back from the end puts a new layer
    // behind those of equal depth. Inserting depth 100 into 0, 100, 100, 200 lands just before the
    // 200. Layer_FindByDepth relies on this order.
    CLayer* after = room->m_lastLayer;
    while (after != nullptr && after->depth > layer->depth)
        after = after->prev;
    LinkLayerAfter(room, layer, after);
    room->m_layerMap.Insert(layer->id, layer);
}

// With a null room the layer is created but neither linked nor registered, and the caller has to
// place it. The name is duplicated, so the layer owns its copy and Layer_ReleaseOwnedData frees
// it.
CLayer* Layer_Create(CRoom* room, int32_t depth, const char* name)
{
    CLayer* layer = Layer_NewLayer();
    layer->id = Layer_NextRuntimeLayerId();
    layer->depth = depth;
    layer->dynamic = false;
    if (name != nullptr) layer->name = VM_StrDup(name);
    if (room != nullptr) Layer_InsertLayer(room, layer);
    return layer;
}

// The flag marks layers that Layer_AddElementAtDepth may reuse, that Layer_SetDepth may merge, and
// that Layer_RemoveElement may delete once empty. Insertion does not look at it, so setting it
// afterwards is fine.
CLayer* Layer_CreateDynamic(CRoom* room, int32_t depth)
{
    CLayer* layer = Layer_Create(room, depth, nullptr);
    layer->dynamic = true;
    return layer;
}

void Layer_ReleaseOwnedData(CLayer* layer)
{
    // A name may point into the loaded game data, which the layer does not own; only names outside
    // it are freed.
    if (layer->name != nullptr && !WAD_Contains(layer->name)) VM_Free(layer->name);
    layer->name = nullptr;
    Layer_FreeEffectDesc(layer->effectInfo);
    layer->effectInfo = nullptr;
    Layer_DetachWrapper(layer);
}

// Runs in two passes: the elements present at the start are freed with their instances destroyed,
// then whatever is left is freed without destroying instances. Unlinking and releasing the layer
// come last, since the events still need a valid layer.
void Layer_Destroy(CRoom* room, int32_t layerId)
{
    CLayer* layer = Layer_GetFromID(room, layerId);
    if (layer == nullptr || layer->destroying) return;
    // A Destroy event may ask for this same layer to be destroyed again; the flag turns that
    // nested call into a no-op.
    layer->destroying = true;
    // Destroy events may add or free elements of this layer: the ids are taken first and each is
    // looked up again before it is freed.
    std::vector<int32_t> ids;
    ids.reserve(static_cast<size_t>(layer->elementCount));
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        ids.push_back(e->id);
    for (int32_t id : ids)
    {
        CLayer* owner = nullptr;
        CLayerElement* e = Layer_FindElement(room, id, &owner);
        // An element that an event has already freed is no longer found, and one that has been
        // moved to another layer has a different owner and survives.
        if (e != nullptr && owner == layer) Layer_FreeElement(room, layer, e, true);
    }
    // Elements added while the events ran go too.
    while (layer->firstElement != nullptr)
        Layer_FreeElement(room, layer, layer->firstElement, false);
    UnlinkLayer(room, layer);
    FreeLayerRecord(room, layer);
}

CLayer* Layer_GetFromID(CRoom* room, int32_t id)
{
    return room != nullptr ? static_cast<CLayer*>(room->m_layerMap.Find(id)) : nullptr;
}

CLayer* Layer_FindByName(CRoom* room, const char* name)
{
    if (room == nullptr || name == nullptr) return nullptr;
    // When several layers share a name, the first in depth order wins. Unnamed layers are skipped.
    for (CLayer* l = room->m_firstLayer; l != nullptr; l = l->next)
        if (l->name != nullptr && Layer_NameMatches(l->name, name)) return l;
    return nullptr;
}

CLayer* Layer_FindByDepth(CRoom* room, int32_t depth, bool dynamicOnly)
{
    if (room == nullptr) return nullptr;
    for (CLayer* l = room->m_firstLayer; l != nullptr; l = l->next)
    {
        // Depths ascend along the list, so the first larger one proves there is no match further
        // on.
        if (l->depth > depth) return nullptr;
        if (l->depth == depth && (!dynamicOnly || l->dynamic)) return l;
    }
    return nullptr;
}

// Moves a layer to a new depth while keeping the list sorted, or, with merge set, empties a
// dynamic layer into another dynamic one already at that depth. After a merge the passed layer has
// been freed, so callers must not use the pointer again.
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge)
{
    if (room == nullptr || layer == nullptr || layer->depth == depth) return;
    const bool smaller = depth < layer->depth;
    CLayer* target = nullptr; // a dynamic layer of that depth to merge into
    CLayer* after = nullptr;
    if (smaller)
    {
        after = layer->prev;
        // Moving to a smaller depth passes layers of equal depth too, so the layer ends up in
        // front of them. With depths 0, 10, 10, 20, changing the 20 to 10 puts it directly after
        // the 0.
        while (after != nullptr && after->depth >= depth)
        {
            if (merge && layer->dynamic && after->dynamic && after->depth == depth)
            {
                target = after;
                break;
            }
            after = after->prev;
        }
    }
    else
    {
        CLayer* before = layer->next;
        // Moving to a larger depth also passes equal depths, so here the layer ends up behind
        // them. With depths 0, 10, 10, 20, changing the 0 to 10 puts it just before the 20.
        while (before != nullptr && before->depth <= depth)
        {
            if (merge && layer->dynamic && before->dynamic && before->depth == depth)
            {
                target = before;
                break;
            }
            before = before->next;
        }
        after = before != nullptr ? before->prev : room->m_lastLayer;
    }
    layer->depth = depth;

    if (target != nullptr)
    {
        while (CLayerElement* e = layer->firstElement)
        {
            // Unlinking advances firstElement, which is what ends the loop. The element keeps its
            // id, so the room's element and instance maps need no change.
            Layer_UnlinkElement(e);
            CLayerElement* at = nullptr; // insert after; null: the front
            if (IsInstanceElement(e) && InstanceDeactivated(e))
            {
                // A deactivated instance goes just before the target's first deactivated one, or
                // at the end if there is none. This keeps it behind the active instances at the
                // front, where Layer_InsertElement stops its scan.
                at = target->lastElement;
                for (CLayerElement* t = target->firstElement; t != nullptr; t = t->next)
                    if (IsInstanceElement(t) && InstanceDeactivated(t))
                    {
                        at = t->prev;
                        break;
                    }
            }
            Layer_LinkElementAfter(target, e, at);
            // The instance has its own tie to a layer and must be pointed at the target before the
            // old layer is released.
            if (Instance* i = IsInstanceElement(e) ? LiveBoundInstance(e) : nullptr) Layer_AttachInstance(i, target);
        }
        UnlinkLayer(room, layer);
        FreeLayerRecord(room, layer);
        return;
    }

    // If no neighbour had to be passed, the search returns the layer itself. For depths 0 and 100,
    // changing 0 to 50 stops at the 100, whose predecessor is this layer. Linking it after itself
    // would corrupt the list, so its own predecessor is used.
    if (after == layer) after = layer->prev;
    UnlinkLayer(room, layer);
    LinkLayerAfter(room, layer, after);
}

// ---- Elements ------------------------------------------------------------------------------------

int32_t Layer_AddElement(CRoom* room, CLayer* layer, CLayerElement* element, bool setUp)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return -1;
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
    if (setUp) Layer_SetupElement(room, layer, element);
    return element->id;
}

int32_t Layer_AddElementAtDepth(CRoom* room, int32_t depth, CLayerElement* element, bool setUp, bool useDynamic)
{
    if (room == nullptr || element == nullptr) return -1;
    // With useDynamic only a dynamic layer is accepted, and one is created when none exists at
    // this depth. Without it, the first layer of that depth is taken, whatever its kind, and a
    // missing layer gives -1.
    CLayer* layer = Layer_FindByDepth(room, depth, useDynamic);
    if (layer == nullptr)
    {
        if (!useDynamic) return -1;
        layer = Layer_CreateDynamic(room, depth);
    }
    return Layer_AddElement(room, layer, element, setUp);
}

// Links the element and registers it in the room's maps; instance elements are also entered under
// their inst_id. Without append, instances go to the front and other elements behind the leading
// run of active instances.
void Layer_InsertElement(CRoom* room, CLayer* layer, CLayerElement* element, bool append)
{
    if (room == nullptr || layer == nullptr || element == nullptr) return;
    if (append)
        Layer_LinkElementAfter(layer, element, layer->lastElement);
    else if (IsInstanceElement(element))
        Layer_LinkElementAfter(layer, element, nullptr);
    else
    {
        CLayerElement* after = nullptr;
        // The scan stops at the first element that is not an instance or is deactivated. In the
        // order active, active, deactivated, sprite, a new sprite goes after the second active
        // instance.
        for (CLayerElement* e = layer->firstElement; e != nullptr && IsInstanceElement(e) && !InstanceDeactivated(e);
             e = e->next)
            after = e;
        Layer_LinkElementAfter(layer, element, after);
    }
    room->m_elementMap.Insert(element->id, element);
    if (IsInstanceElement(element))
        room->m_instanceMap.Insert(static_cast<CLayerInstanceElement*>(element)->inst_id, element);
}

// Keeps the last element found as a one-entry cache, so repeated access to the same element skips
// the map. Layer_FreeElement must clear that entry, or a released record could be returned. With a
// null room, *layer is not written, so callers initialise it.
CLayerElement* Layer_FindElement(CRoom* room, int32_t elementId, CLayer** layer)
{
    if (room == nullptr) return nullptr;
    CLayerElement* e = room->m_elementCache;
    if (e == nullptr || e->id != elementId)
    {
        e = static_cast<CLayerElement*>(room->m_elementMap.Find(elementId));
        if (e != nullptr) room->m_elementCache = e;
    }
    if (layer != nullptr) *layer = e != nullptr ? e->layer : nullptr;
    return e;
}

void Layer_RemoveElement(CRoom* room, int32_t elementId, bool deleteEmptyDynamic, bool destroyInstance)
{
    CLayer* layer = nullptr;
    CLayerElement* e = Layer_FindElement(room, elementId, &layer);
    if (e == nullptr || layer == nullptr) return;
    Layer_FreeElement(room, layer, e, destroyInstance);
    if (deleteEmptyDynamic && layer->dynamic && layer->elementCount == 0) Layer_Destroy(room, layer->id);
}

// Leaves element->layer as it was. A caller must either link the element again or clear the field,
// because a further unlink would lower elementCount a second time.
void Layer_UnlinkElement(CLayerElement* element)
{
    CLayer* layer = element->layer;
    if (layer == nullptr) return;
    UnlinkFromList(layer->firstElement, layer->lastElement, element);
    --layer->elementCount;
}

void Layer_LinkElementAfter(CLayer* layer, CLayerElement* element, CLayerElement* after)
{
    LinkIntoListAfter(layer->firstElement, layer->lastElement, element, after);
    element->layer = layer;
    ++layer->elementCount;
}

// Frees one element in a fixed order: out of the element map and cache, teardown, off its layer,
// then the data owned by its type and finally the record. With destroyInstance false, a bound
// instance is only detached and lives on.
void Layer_FreeElement(CRoom* room, CLayer* layer, CLayerElement* element, bool destroyInstance)
{
    if (room == nullptr || element == nullptr) return;
    // The entry is removed only if it refers to this element, so another element registered under
    // the same id keeps its entry.
    if (room->m_elementMap.Find(element->id) == element) room->m_elementMap.Remove(element->id);
    if (room->m_elementCache == element) room->m_elementCache = nullptr;
    // Teardown forgets the bound instance; the instance element still needs it below.
    Instance* bound = element->type == LAYER_ELEMENT_INSTANCE ? LiveBoundInstance(element) : nullptr;
    Layer_TeardownElement(room, element);
    // Off its layer before a Destroy event runs: the event may free the rest of the layer, or the
    // layer itself, and must never reach this record again.
    Layer_UnlinkElement(element);
    element->layer = nullptr;
    switch (element->type)
    {
        case LAYER_ELEMENT_BACKGROUND:
        {
            auto* e = static_cast<CLayerBackgroundElement*>(element);
            delete e->background;
            e->background = nullptr;
            break;
        }
        case LAYER_ELEMENT_INSTANCE:
        {
            auto* e = static_cast<CLayerInstanceElement*>(element);
            if (room->m_instanceMap.Find(e->inst_id) == e) room->m_instanceMap.Remove(e->inst_id);
            e->instance = nullptr;
            if (bound != nullptr)
            {
                // Detached before the destroy command, so the instance no longer refers to the
                // layer when its event runs. An element that was never set up is skipped by
                // teardown and is detached here instead. An inst_id of -14 suppresses the destroy
                // command.
                Layer_AttachInstance(bound, nullptr);
                if (destroyInstance && e->inst_id != -14) Command_InstanceDestroy(bound);
            }
            break;
        }
        case LAYER_ELEMENT_TILE_BLOCK:
        {
            auto* e = static_cast<CLayerDataElement*>(element);
            // The chunks and the source are separate allocations. Teardown gives up only the
            // chunks, so the source records are freed here, the entries array before its owner.
            ReleaseTileChunks(e);
            if (e->source != nullptr) delete[] e->source->entries;
            delete e->source;
            e->source = nullptr;
            break;
        }
        case LAYER_ELEMENT_TILEMAP:
        {
            auto* e = static_cast<CLayerTilemapElement*>(element);
            // Tile words may still lie inside the game data or be an owned copy, such as the one
            // Tilemap_UnpackTiles makes. Only the owned copy may be freed.
            if (e->tiles != nullptr && !WAD_Contains(e->tiles)) VM_Free(e->tiles);
            e->tiles = nullptr;
            break;
        }
        case LAYER_ELEMENT_TEXT:
        {
            auto* e = static_cast<CLayerTextElement*>(element);
            if (e->text != nullptr && !WAD_Contains(e->text)) VM_Free(const_cast<char*>(e->text));
            e->text = nullptr;
            break;
        }
        case LAYER_ELEMENT_SPRITE:
        case LAYER_ELEMENT_PARTICLE:
        case LAYER_ELEMENT_TILE:
        case LAYER_ELEMENT_SEQUENCE:
            break;
        default:
            // The record belongs to no pool; it still leaves its layer, so the list never points at
            // an element the maps no longer know.
            KQError("Trying to remove layer element of unknown type: %d\n", element->type);
            return;
    }
    (void)layer;
    Layer_ReleaseElement(element);
}

// The element keeps its id and its set-up state. It has to leave the old list before insertion
// overwrites its links, and the activation update comes last, when both element and instance are
// on the new layer.
void Layer_MoveElement(CRoom* room, CLayerElement* element, CLayer* layer)
{
    if (room == nullptr || element == nullptr || layer == nullptr || element->layer == layer) return;
    Layer_UnlinkElement(element);
    Instance* instance = IsInstanceElement(element) ? LiveBoundInstance(element) : nullptr;
    if (instance != nullptr) Layer_AttachInstance(instance, layer);
    Layer_InsertElement(room, layer, element, false);
    if (instance != nullptr) Layer_UpdateInstanceActivation(room, instance);
}

// Prepares an element for use according to its type; the setUp flag makes a repeated call do
// nothing. Unknown types stay unmarked, so teardown skips them too.
void Layer_SetupElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    if (room == nullptr || element == nullptr || element->setUp) return;
    switch (element->type)
    {
        case LAYER_ELEMENT_INSTANCE:
            Layer_BindInstanceElement(room, layer, static_cast<CLayerInstanceElement*>(element));
            break;
        case LAYER_ELEMENT_TILE_BLOCK:
            ExpandTileBlock(static_cast<CLayerDataElement*>(element));
            element->setUp = true;
            break;
        case LAYER_ELEMENT_PARTICLE:
        {
            auto* e = static_cast<CLayerParticleElement*>(element);
            // A system is created only when the element has none yet, marked by -1, and its asset
            // exists. Without a layer, -1 is passed as the layer id.
            if (e->systemID == -1 && ParticleSystem_AssetExists(e->ps))
                ParticleSystem_CreateFromAsset(e->ps, layer != nullptr ? layer->id : -1, false, e);
            element->setUp = true;
            break;
        }
        case LAYER_ELEMENT_SEQUENCE:
            // The helper sets setUp itself and leaves it false when no instance could be created,
            // so a later set-up can try again.
            Layer_CreateSequenceInstance(room, static_cast<CLayerSequenceElement*>(element));
            break;
        case LAYER_ELEMENT_BACKGROUND:
        case LAYER_ELEMENT_SPRITE:
        case LAYER_ELEMENT_TILEMAP:
        case LAYER_ELEMENT_TILE:
        case LAYER_ELEMENT_TEXT:
            element->setUp = true;
            break;
        default:
            break;
    }
}

// Undoes the set-up but keeps the element on its layer and in the maps. Clearing setUp at the end
// allows it to be set up again.
void Layer_TeardownElement(CRoom* room, CLayerElement* element)
{
    if (room == nullptr || element == nullptr || !element->setUp) return;
    switch (element->type)
    {
        case LAYER_ELEMENT_SEQUENCE:
        {
            std::vector<int32_t>& list = room->m_sequenceElements;
            for (auto it = list.begin(); it != list.end(); ++it)
                if (*it == element->id)
                {
                    list.erase(it);
                    break;
                }
            auto* e = static_cast<CLayerSequenceElement*>(element);
            // The clean-up event needs the sequence instance, so it runs before the instance is
            // destroyed.
            SequenceInstance_PerformEvent(nullptr, SequenceManager::GetInstance(e->instanceIndex),
                                          SEQUENCE_EVENT_CLEAN_UP);
            SequenceManager::DestroyInstance(e->instanceIndex);
            e->instanceIndex = -1;
            break;
        }
        case LAYER_ELEMENT_TILE_BLOCK:
            ReleaseTileChunks(static_cast<CLayerDataElement*>(element));
            break;
        case LAYER_ELEMENT_INSTANCE:
        {
            auto* e = static_cast<CLayerInstanceElement*>(element);
            if (Instance* instance = LiveBoundInstance(e)) Layer_AttachInstance(instance, nullptr);
            e->instance = nullptr;
            break;
        }
        default:
            break;
    }
    element->setUp = false;
}

void Layer_CreateSequenceInstance(CRoom* room, CLayerSequenceElement* element)
{
    if (room == nullptr || element == nullptr) return;
    SequenceInstance* instance = SequenceManager::CreateInstance();
    if (instance == nullptr)
    {
        g_ConsoleOutput.Output("Couldn't create new sequence instance for layer element\n");
        return;
    }
    instance->sequence = element->seq_id;
    instance->headPosition = instance->lastHeadPosition = element->head_position;
    room->m_sequenceElements.push_back(element->id);
    // The index and the setUp flag are stored before the Create event runs, so code reached from
    // that event already finds the element bound and can tear it down properly.
    element->instanceIndex = instance->id;
    element->setUp = true;
    SequenceInstance_PerformEvent(nullptr, instance, SEQUENCE_EVENT_CREATE);
}

// ---- Scripts -------------------------------------------------------------------------------------

void Layer_SetBeginScript(CLayer* layer, const RValue* value)
{
    if (layer != nullptr) SetScriptSlot(layer, &layer->beginScript, value, "layer_script_begin");
}

void Layer_SetEndScript(CLayer* layer, const RValue* value)
{
    if (layer != nullptr) SetScriptSlot(layer, &layer->endScript, value, "layer_script_end");
}

// Tells whether a value names a script to be called: a method object, a reference whose low 32
// bits are non-negative as a signed number, or a number of at least 0. A reference with low bits
// 0xFFFFFFFF reads as -1 and gives false. The value must not be null.
bool Layer_ScriptNeedsHost(const RValue* value)
{
    if (value->Kind() == VALUE_OBJECT) return value->pObj != nullptr && value->pObj->IsMethod();
    if (value->Kind() == VALUE_REF)
        return static_cast<int32_t>(static_cast<uint64_t>(value->v64) & 0xFFFFFFFFu) >= 0;
    return value->IsNumber() && RValue_ToReal(value) >= 0;
}

Instance* Layer_ScriptHost()
{
    return g_layerModule.scriptHost;
}

// Creates the shared host on first use and does nothing while one exists. With the garbage
// collector enabled the host is registered as a root, which keeps it from being collected.
void Layer_EnsureScriptHost()
{
    if (g_layerModule.scriptHost != nullptr) return;
    Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
    auto* host = new Instance(static_cast<int32_t>(Room_GetNextInstanceId()), Object_InternalIndex);
    if (g_GCEnabled) GC_AddRoot(host);
    g_layerModule.scriptHost = host;
}

void Layer_DropScriptHost()
{
    Instance* host = g_layerModule.scriptHost;
    if (host == nullptr) return;
    // The global is cleared first, so Layer_ScriptHost no longer hands out an instance that is
    // being dismantled.
    g_layerModule.scriptHost = nullptr;
    host->LeaveIdMap();
    // With the collector on, dropping the root leaves the memory to the collector; otherwise the
    // host is freed directly.
    if (g_GCEnabled)
        GC_RemoveRoot(host);
    else
        QFLObject::Free(host, false);
}

// ---- The room's layers ---------------------------------------------------------------------------

void CRoom::ClearLayers()
{
    // Frees all layers without running Destroy events for their instances. Layer_FreeElement
    // unlinks each element, which lets the inner loop end, and it still uses the room's maps, so
    // those are reset only after the loop.
    for (CLayer* layer = m_firstLayer; layer != nullptr;)
    {
        CLayer* next = layer->next;
        while (layer->firstElement != nullptr)
            Layer_FreeElement(this, layer, layer->firstElement, false);
        Layer_ReleaseOwnedData(layer);
        Layer_ReleaseLayer(layer);
        layer = next;
    }
    m_firstLayer = m_lastLayer = nullptr;
    m_layerCount = 0;
    m_layerMap.Reset();
    m_elementMap.Reset();
    m_instanceMap.Reset();
    m_elementCache = nullptr;
}

// Picks the room that layer functions act on. An override prefers the running copy of a persistent
// room, since that holds its live state, then the room's stored data. If the index matches
// neither, the running room is used.
CRoom* Layer_GetTargetRoom()
{
    const int32_t target = g_layerModule.targetRoom;
    if (target == -1) return Run_Room;
    CRoom* running = Run_GetRunningRoom(target);
    if (running != nullptr && running->m_persistent) return running;
    if (CRoom* room = Room_Data(target)) return room;
    return Run_Room;
}

void Layer_SetTargetRoom(int32_t roomIndex)
{
    g_layerModule.targetRoom = roomIndex;
}

void Layer_ResetTargetRoom()
{
    g_layerModule.targetRoom = -1;
}

int32_t Layer_GetTargetRoomIndex()
{
    return g_layerModule.targetRoom;
}

// Only records the setting; nothing in existing layers changes. The depth is stored even when
// forced is false, so readers should check Layer_IsDepthForced before using it.
void Layer_SetForcedDepth(bool forced, float depth)
{
    g_layerModule.depthForced = forced;
    g_layerModule.forcedDepth = depth;
}

bool Layer_IsDepthForced()
{
    return g_layerModule.depthForced;
}

float Layer_GetForcedDepth()
{
    return g_layerModule.forcedDepth;
}
