#include "Graphics/Graphics_LayerEffect.h"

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

void EffectsManager::Step()
{
}
