/*
 * Exposes effect objects to scripts: making them, reading and writing their parameters, and
 * attaching them to room layers. The functions store their default result first, then check the
 * argument count, then resolve argument 0 to an effect object or a layer of the target room, so an
 * early return leaves that default in place. The work itself is handed to the FX_ functions.
 * Layers carrying an effect are also listed by id in the room's m_effectLayers, which layer_set_fx
 * and layer_clear_fx keep in step with the layer's own effect value.
 */
#include "Function/Function_LayerEffect.h"

#include <algorithm>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_LayerCommon.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Room/Layer.h"
#include "Room/Room.h"

namespace
{
// The effect object of argument 0; null after raising "<name>() - <which> should be an FX object"
// (`which`: "parameter" for the one-argument queries, "first parameter" for the others).
FXObject* LayerEffectFnObject(const RValue* args, const char* name, const char* which = "first parameter")
{
    // The cast is valid only because FX_IsEffect has just accepted the value; callers must stop on
    // null, since the script error has already been raised.
    if (FX_IsEffect(&args[0])) return static_cast<FXObject*>(args[0].pObj);
    KQError("%s() - %s should be an FX object", name, which);
    return nullptr;
}

// The layer of argument 0 in the target room; null (the built-in does nothing) when not found.
CLayer* LayerEffectFnLayer(const RValue* args, CRoom** room)
{
    *room = Layer_GetTargetRoom();
    // The room is handed back as well, so that a caller changing m_effectLayers edits the same
    // room the layer was found in. A non-null layer implies a non-null room.
    return LayerFn_FindLayer(*room, args, 0);
}

// Returns the new effect object, or -1 when the count is wrong or FX_Create gives null for the
// name. No script error is raised here for a name that yields nothing.
void F_FxCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 1, "fx_create")) return;
    FXObject* object = FX_Create(KQGetString(args, 0));
    if (object == nullptr) return;
    // The result holds the real -1 at this point, so its kind and pointer can be overwritten
    // directly.
    result->kind = VALUE_OBJECT;
    result->pObj = object;
}

// An effect object without a definition has no name to give and reads as -1, without an error.
void F_FxGetName(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 1, "fx_get_name")) return;
    FXObject* object = LayerEffectFnObject(args, "fx_get_name", "parameter");
    if (object != nullptr && object->m_definition != nullptr)
        RValue_SetString(result, object->m_definition->name.c_str());
}

// FX_GetParameterNames writes straight into the result; the -1 stands only if it leaves the result
// alone or is not reached.
void F_FxGetParameterNames(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 1, "fx_get_parameter_names")) return;
    if (FXObject* object = LayerEffectFnObject(args, "fx_get_parameter_names", "parameter")) FX_GetParameterNames(object, result);
}

void F_FxGetParameter(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 2, "fx_get_parameter")) return;
    FXObject* object = LayerEffectFnObject(args, "fx_get_parameter");
    if (object == nullptr) return;
    // A null value means there is no such parameter to report, and the script sees -1.
    if (const RValue* value = FX_GetParameter(object, KQGetString(args, 1))) *result = *value;
}

void F_FxGetParameters(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 1, "fx_get_parameters")) return;
    if (FXObject* object = LayerEffectFnObject(args, "fx_get_parameters", "parameter"))
    {
        // The struct is built in a local value and copied over only on success, so a failed build
        // cannot disturb the -1 already in the result.
        RValue made;
        if (FX_GetParameters(object, &made) != nullptr) *result = made;
    }
}

// Defaults to 0, not -1, so a script can use the answer as a truth value even after an error. A
// host member that is absent counts as false.
void F_FxGetSingleLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(0);
    if (!LayerFn_Argc(argc, 1, "fx_get_single_layer")) return;
    FXObject* object = LayerEffectFnObject(args, "fx_get_single_layer", "parameter");
    if (object == nullptr) return;
    const RValue* value = FX_GetHostMember(object, "qfAffectsSingleLayerOnly");
    result->SetReal(value != nullptr && KQGetBool(value, 0) ? 1 : 0);
}

// Takes three or more arguments: the effect, the parameter name, then one value or several. The
// result is -1 whether or not anything was set.
void F_FxSetParameter(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (argc < 3)
    {
        KQError("fx_set_parameter() - wrong number of arguments");
        return;
    }
    FXObject* object = LayerEffectFnObject(args, "fx_set_parameter");
    if (object == nullptr) return;
    const char* name = KQGetString(args, 1);
    if (argc == 3)
    {
        // A single value is passed on unchanged, so an array given by the script arrives as that
        // array and is not wrapped in another.
        FX_SetParameter(object, name, &args[2]);
        return;
    }
    // Several loose values are packed into one array. With five arguments the loop writes args[4]
    // to element 2, args[3] to element 1 and args[2] to element 0, so the script's order is kept.
    RValue values;
    RValue_SetArray(&values, Array_Create());
    for (int32_t i = argc - 1; i >= 2; --i)
        Array_SetElement(&values, &args[i], nullptr, i - 2);
    FX_SetParameter(object, name, &values);
}

void F_FxSetParameters(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 2, "fx_set_parameters")) return;
    FXObject* object = LayerEffectFnObject(args, "fx_set_parameters");
    if (object == nullptr) return;
    // The kind is tested first because pObj is meaningful only for an object value, and null is
    // ruled out before m_objectKind is read. Objects that are not structs are refused with the
    // error below.
    if (args[1].Kind() != VALUE_OBJECT || args[1].pObj == nullptr || args[1].pObj->m_objectKind != OBJECT_KIND_STRUCT)
    {
        KQError("fx_set_parameters() - second parameter should be a parameter struct");
        return;
    }
    FX_SetParameters(object, args[1].pObj);
}

void F_FxSetSingleLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 2, "fx_set_single_layer")) return;
    FXObject* object = LayerEffectFnObject(args, "fx_set_single_layer");
    if (object == nullptr) return;
    // The flag is reduced to one byte of 0 or 1, passed by address as a single FX_PARAM_BOOL. It
    // is a local, so the pointer is good only during the call.
    const uint8_t flag = KQGetBool(args, 1) ? 1 : 0;
    FX_SetHostMember(object, "qfAffectsSingleLayerOnly", FX_PARAM_BOOL, 1, &flag);
}

void F_LayerSetFx(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 2, "layer_set_fx")) return;
    // The effect is checked before the layer is looked up, so a bad second argument raises its
    // error even when the layer does not exist. A missing layer is passed over silently.
    if (!FX_IsEffect(&args[1]))
    {
        KQError("layer_set_fx() - second parameter should be an FX object");
        return;
    }
    CRoom* room = nullptr;
    CLayer* layer = LayerEffectFnLayer(args, &room);
    if (layer == nullptr) return;
    FX_SetLayerEffect(layer, &args[1]);
    // Listed once, so that a layer given a second effect does not get its room calls twice.
    if (std::find(room->m_effectLayers.begin(), room->m_effectLayers.end(), layer->id) == room->m_effectLayers.end())
        room->AddEffectLayer(layer->id);
}

void F_LayerGetFx(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 1, "layer_get_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerEffectFnLayer(args, &room);
    // A layer whose effect value is not an effect object, such as one cleared with undefined,
    // gives -1.
    if (layer != nullptr && FX_IsEffect(&layer->effect)) *result = layer->effect;
}

void F_LayerClearFx(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    // The count error names layer_get_fx, as games have always seen it.
    if (!LayerFn_Argc(argc, 1, "layer_get_fx")) return;
    CRoom* room = nullptr;
    CLayer* layer = LayerEffectFnLayer(args, &room);
    if (layer == nullptr) return;
    // An undefined value is what clears the layer's effect. The id is then taken out of the room's
    // list, undoing what layer_set_fx added.
    const RValue undefined;
    FX_SetLayerEffect(layer, &undefined);
    std::erase(room->m_effectLayers, layer->id);
}

// Only the layer's flag is written; no effect has to be attached, and the effect object itself is
// not touched.
void F_LayerEnableFx(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(-1);
    if (!LayerFn_Argc(argc, 2, "layer_enable_fx")) return;
    CRoom* room = nullptr;
    if (CLayer* layer = LayerEffectFnLayer(args, &room)) layer->effectToBeEnabled = KQGetBool(args, 1);
}

// Reads the flag that layer_enable_fx writes, so a change shows at once. A layer that is not
// found, or a wrong count, reads as 1.
void F_LayerFxIsEnabled(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetReal(1);
    if (!LayerFn_Argc(argc, 1, "layer_fx_is_enabled")) return;
    CRoom* room = nullptr;
    if (CLayer* layer = LayerEffectFnLayer(args, &room)) result->SetReal(layer->effectToBeEnabled ? 1 : 0);
}
} // namespace

namespace
{
// A new built-in needs a row here to be reachable. The order of the rows is the order of
// registration.
const ResourceBuiltin kLayerEffectBuiltins[] = {
    {"fx_create", F_FxCreate},
    {"fx_get_name", F_FxGetName},
    {"fx_get_parameter_names", F_FxGetParameterNames},
    {"fx_get_parameter", F_FxGetParameter},
    {"fx_get_parameters", F_FxGetParameters},
    {"fx_get_single_layer", F_FxGetSingleLayer},
    {"fx_set_parameter", F_FxSetParameter},
    {"fx_set_parameters", F_FxSetParameters},
    {"fx_set_single_layer", F_FxSetSingleLayer},
    {"layer_set_fx", F_LayerSetFx},
    {"layer_get_fx", F_LayerGetFx},
    {"layer_clear_fx", F_LayerClearFx},
    {"layer_enable_fx", F_LayerEnableFx},
    {"layer_fx_is_enabled", F_LayerFxIsEnabled},
};
} // namespace

ResourceBuiltinList LayerEffect_Builtins()
{
    // The count is worked out from the array, so adding a row needs no other change here.
    return {kLayerEffectBuiltins, sizeof kLayerEffectBuiltins / sizeof kLayerEffectBuiltins[0]};
}
