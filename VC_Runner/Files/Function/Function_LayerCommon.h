// What the layer built-in families share: the room and layer arguments, element lookups by kind,
// layer handles and the argument-count errors.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"
#include "Room/Layer.h"

class CRoom;

constexpr int32_t LAYER_REF_TYPE = 0x8000006;

// A layer handle: a reference of type "layer" to the id (-1: the invalid handle).
inline RValue LayerFn_Handle(int32_t id)
{
    return RValue::MakeRef(LAYER_REF_TYPE, id);
}

// Sets *result to the real `value`. The calling layer hands a built-in an undefined result, and the
// layer built-ins store only reals before their final value, so nothing needs releasing.
inline void LayerFn_Real(RValue* result, double value)
{
    result->SetReal(value);
}

// The layer argument i of the room: a string names the first layer of that name ignoring case;
// anything else is a layer reference or id. Null when none (or no room).
CLayer* LayerFn_FindLayer(CRoom* room, const RValue* args, int32_t i);

// Element argument i (an int32 id) of the room when it is of `kind`; null otherwise.
CLayerElement* LayerFn_FindElementOfKind(CRoom* room, const RValue* args, int32_t i, int32_t kind);
template <typename T> T* LayerFn_Element(CRoom* room, const RValue* args, int32_t i, int32_t kind)
{
    return static_cast<T*>(LayerFn_FindElementOfKind(room, args, i, kind));
}

// False, after the script error `name` followed by "() - wrong number of arguments", when argc is
// not `expected`.
bool LayerFn_Argc(int32_t argc, int32_t expected, const char* name);
// False, after the script error `message` as given, when argc is not `expected`.
bool LayerFn_ArgcMessage(int32_t argc, int32_t expected, const char* message);

// The first element of the layer whose name matches `name` ignoring ASCII case (unnamed elements
// never match); null when none.
CLayerElement* LayerFn_FirstElementNamed(const CLayer* layer, const char* name);
// The first element of the layer with that id, walking the list; null when none.
CLayerElement* LayerFn_FirstElementWithId(const CLayer* layer, int32_t id);

// Gives a new element its id, puts it on the layer and, in the current room, sets it up. Returns
// the id.
int32_t LayerFn_PlaceNewElement(CRoom* room, CLayer* layer, CLayerElement* element);

// The element-destroy built-ins' removal: any kind, an emptied dynamic layer goes too.
void LayerFn_RemoveElement(CRoom* room, const RValue* args, int32_t i);
