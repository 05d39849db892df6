/*
 * Keeps the object values held in a layer's script slots alive through a collector root, and
 * copies and frees effect descriptions. The first object stored through Layer_StoreSlotValue
 * creates the wrapper; from then on marking runs from the root set through the wrapper to the
 * layer's slots. Layer and wrapper point at each other, and Layer_DetachWrapper cuts both links,
 * after which the wrapper waits for the collector to free it.
 */
#include "Room/Layer_Wrapper.h"

#include <cstring>

#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_StrDup.h"
#include "Code/GC_Bookkeeping.h"
#include "Platform/MemoryManager.h"

LayerWrapper::LayerWrapper(CLayer* layer) : QFLObject(0, VALUE_UNSET), m_layer(layer)
{
    Register();
    m_objectKind = OBJECT_KIND_HOLDER;
    GC_AddRoot(this);
}

bool LayerWrapper::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    // A detached wrapper can still be marked through some other reference, when its layer may
    // already be gone, hence the null test.
    if (m_layer != nullptr)
        for (const RValue* slot : {&m_layer->beginScript, &m_layer->endScript, &m_layer->effect})
            GC_MarkValueDirty(slot);
    return true;
}

void LayerWrapper::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

void LayerWrapper::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // With a batch the delete is left to it; without one `this` is gone on return and must not be
    // touched again.
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

void LayerWrapper::Detach()
{
    m_layer = nullptr;
    GC_RemoveRoot(this);
}

LayerWrapper* Layer_EnsureWrapper(CLayer* layer)
{
    if (layer->scriptStruct == nullptr) layer->scriptStruct = new LayerWrapper(layer);
    return layer->scriptStruct;
}

void Layer_DetachWrapper(CLayer* layer)
{
    if (layer->scriptStruct == nullptr) return;
    layer->scriptStruct->Detach();
    layer->scriptStruct = nullptr;
}

void Layer_StoreSlotValue(CLayer* layer, RValue* slot, const RValue* value)
{
    // The wrapper has to exist before the scope opens, because the assignment runs under it. Other
    // kinds of value create none, so the scope may get a null container.
    if (value->Kind() == VALUE_OBJECT) Layer_EnsureWrapper(layer);
    GCContextScope scope(layer->scriptStruct);
    *slot = *value;
}

// ---- Effect descriptions -------------------------------------------------------------------------

void Layer_CopyEffectDesc(CLayerEffectInfo* destination, const CLayerEffectInfo* source)
{
    // The destination's old pointers are overwritten, not freed, so it must own nothing on entry.
    destination->name = source->name != nullptr ? VM_StrDup(source->name) : nullptr;
    destination->paramCount = source->paramCount;
    destination->effectParams = nullptr;
    if (source->paramCount > 0)
        destination->effectParams = static_cast<CLayerEffectParam*>(
            MEM_ALLOC_ZERO(sizeof(CLayerEffectParam) * static_cast<size_t>(source->paramCount)));
    for (int32_t i = 0; i < source->paramCount; ++i)
    {
        const CLayerEffectParam& from = source->effectParams[i];
        CLayerEffectParam& to = destination->effectParams[i];
        to.name = from.name != nullptr ? VM_StrDup(from.name) : nullptr;
        to.type = from.type;
        to.count = from.count;
        to.values = nullptr;
        // A parameter with a count but no values keeps its count beside a null pointer;
        // Layer_FreeEffectDesc tests that pointer before walking the strings.
        if (from.count <= 0 || from.values == nullptr) continue;
        const size_t n = static_cast<size_t>(from.count);
        switch (from.type)
        {
            case LAYER_EFFECT_FLOAT:
            case LAYER_EFFECT_INT:
                // Four bytes per value here against one for a bool: three floats take 12 bytes,
                // three bools take 3.
                to.values = MEM_ALLOC(4 * n);
                std::memcpy(to.values, from.values, 4 * n);
                break;
            case LAYER_EFFECT_BOOL:
                to.values = MEM_ALLOC(n);
                std::memcpy(to.values, from.values, n);
                break;
            case LAYER_EFFECT_SAMPLER:
            {
                // Each string is duplicated as well as the array, since Layer_FreeEffectDesc frees
                // both levels for this type.
                char** texts = static_cast<char**>(MEM_ALLOC_ZERO(sizeof(char*) * n));
                for (size_t k = 0; k < n; ++k)
                {
                    const char* text = static_cast<char* const*>(from.values)[k];
                    texts[k] = text != nullptr ? VM_StrDup(text) : nullptr;
                }
                to.values = texts;
                break;
            }
            default:
                // A type this system does not know has no values a reader could index.
                to.count = 0;
                break;
        }
    }
    destination->singleLayerOnly = source->singleLayerOnly;
}

void Layer_FreeEffectDesc(CLayerEffectInfo* info)
{
    if (info == nullptr) return;
    for (int32_t i = 0; i < info->paramCount; ++i)
    {
        CLayerEffectParam& p = info->effectParams[i];
        // The strings go before the array that holds their pointers.
        if (p.type == LAYER_EFFECT_SAMPLER && p.values != nullptr)
            for (int32_t k = 0; k < p.count; ++k)
                VM_Free(static_cast<char**>(p.values)[k]);
        VM_Free(p.values);
        VM_Free(p.name);
    }
    VM_Free(info->effectParams);
    VM_Free(info->name);
    delete info;
}
