/*
 * Holds what the layer built-in families share: argument checks, lookups of layers and elements,
 * placing and removing elements, and registration. Lookups answer null when nothing fits and leave
 * the reporting to the caller, while the argument checks raise the error themselves. Registration
 * asks each family for its table and adds the rows one by one, so the order of families and rows
 * decides the order of the built-ins.
 */
#include "Function/Function_LayerCommon.h"

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Function/Function_Layer.h"
#include "Function/Function_LayerFamilies.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

// A string is taken as a layer name; any other value is read as a layer reference and looked up by
// id.
CLayer* LayerFn_FindLayer(CRoom* room, const RValue* args, int32_t i)
{
    if (room == nullptr) return nullptr;
    if (args[i].Kind() == VALUE_STRING) return Layer_FindByName(room, KQGetString(args, i));
    const int32_t id = KQGetRef(args, i, LAYER_REF_TYPE, 0, nullptr, true, false);
    return Layer_GetFromID(room, id);
}

// Null stands for a missing room, an unknown id and an element of another kind alike, so a caller
// may cast a non-null result to the type of that kind.
CLayerElement* LayerFn_FindElementOfKind(CRoom* room, const RValue* args, int32_t i, int32_t kind)
{
    if (room == nullptr) return nullptr;
    CLayerElement* e = Layer_FindElement(room, KQGetInt32(args, i), nullptr);
    return e != nullptr && e->type == kind ? e : nullptr;
}

// Demands the exact count. It raises the error itself, so on false the caller only has to return.
bool LayerFn_Argc(int32_t argc, int32_t expected, const char* name)
{
    if (argc == expected) return true;
    KQError("%s() - wrong number of arguments", name);
    return false;
}

bool LayerFn_ArgcMessage(int32_t argc, int32_t expected, const char* message)
{
    if (argc == expected) return true;
    KQError("%s", message);
    return false;
}

// Returns the first match in list order when several elements share a name; unnamed elements are
// skipped.
CLayerElement* LayerFn_FirstElementNamed(const CLayer* layer, const char* name)
{
    if (layer == nullptr || name == nullptr) return nullptr;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->name != nullptr && Layer_NameMatches(e->name, name)) return e;
    return nullptr;
}

CLayerElement* LayerFn_FirstElementWithId(const CLayer* layer, int32_t id)
{
    if (layer == nullptr) return nullptr;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        if (e->id == id) return e;
    return nullptr;
}

// The id is assigned before insertion. Setup runs only for the running room; elements added to
// another room are just stored in it.
int32_t LayerFn_PlaceNewElement(CRoom* room, CLayer* layer, CLayerElement* element)
{
    element->id = Layer_NextElementId();
    Layer_InsertElement(room, layer, element, false);
    if (room == Run_Room) Layer_SetupElement(room, layer, element);
    return element->id;
}

void LayerFn_RemoveElement(CRoom* room, const RValue* args, int32_t i)
{
    if (room != nullptr) Layer_RemoveElement(room, KQGetInt32(args, i), true, false);
}

const LayerBuiltin* Layer_FunctionFamily(LayerFamily family, int32_t* count)
{
    switch (family)
    {
        case LayerFamily::General:
            return LayerFn_GeneralTable(count);
        case LayerFamily::Background:
            return LayerFn_BackgroundTable(count);
        case LayerFamily::Sprite:
            return LayerFn_SpriteTable(count);
        case LayerFamily::Activation:
            return LayerFn_ActivationTable(count);
        case LayerFamily::Tilemap:
            return LayerFn_TilemapTable(count);
        case LayerFamily::LegacyTile:
            return LayerFn_LegacyTileTable(count);
        case LayerFamily::Sequence:
            return LayerFn_SequenceTable(count);
        case LayerFamily::Text:
            return LayerFn_TextTable(count);
    }
    *count = 0;
    return nullptr;
}

void Layer_AddFunctionFamily(LayerFamily family)
{
    int32_t count = 0;
    const LayerBuiltin* table = Layer_FunctionFamily(family, &count);
    // A null table comes with a count of 0, so the loop does not touch it.
    for (int32_t n = 0; n < count; ++n)
        Code_Function_Add(table[n].name, table[n].implementation, table[n].argc, true);
}

void Layer_RegisterFunctions()
{
    for (LayerFamily family : {LayerFamily::General, LayerFamily::Background, LayerFamily::Sprite,
                               LayerFamily::Activation, LayerFamily::Tilemap, LayerFamily::LegacyTile,
                               LayerFamily::Sequence, LayerFamily::Text})
        Layer_AddFunctionFamily(family);
}
