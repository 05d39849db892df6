#include "Graphics/Graphics_LayerEffect.h"

#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Room/Layer_Wrapper.h"

void FX_SetLayerEffect(CLayer* layer, const RValue* value)
{
    if (layer != nullptr && value != nullptr) Layer_StoreSlotValue(layer, &layer->effect, value);
}

bool FX_IsEffect(const RValue* value)
{
    return value->Kind() == VALUE_OBJECT && value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_FX_OBJECT;
}

QFLObject* FX_GetHost(const RValue*)
{
    // Effect objects carry no host struct until effects are made from their definitions.
    return nullptr;
}

bool FX_CallMethod(QFLObject* host, const char* name, int32_t argc, RValue* args)
{
    if (host == nullptr || name == nullptr) return false;
    const RValue* method = host->FindMember(name);
    if (method == nullptr || method->Kind() != VALUE_OBJECT || method->pObj == nullptr) return false;
    RValue result;
    JS_CallMethod(host, &result, method, argc, args);
    return true;
}

void EffectsManager::Step()
{
}
