// A layer's collector wrapper, and the module's support routines: the copy of an effect
// description and the value copy behind the layer's script slots.
#pragma once

#include "Object/QFLObject.h"
#include "Room/Layer.h"

// A root object that keeps the objects stored in its layer's begin script, end script and effect
// slots reachable. Made the first time an object value is stored in one of them; lives as a root
// until its layer is freed (Detach), then like any object until a collection finds it unreachable.
class LayerWrapper : public QFLObject
{
  public:
    explicit LayerWrapper(CLayer* layer);

    // Marks the wrapper and, when that marked it now and the layer is still there, the layer's three
    // object-holding slots.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;
    // Forgets the layer and leaves the root set.
    void Detach();

    CLayer* Layer() const { return m_layer; }

  private:
    CLayer* m_layer;
};

// The layer's wrapper, made when it has none.
LayerWrapper* Layer_EnsureWrapper(CLayer* layer);
// Detaches and forgets the layer's wrapper.
void Layer_DetachWrapper(CLayer* layer);
// Stores a counted copy of `value` in a script slot of the layer, the wrapper being the write
// barrier's container (made first when the value is an object).
void Layer_StoreSlotValue(CLayer* layer, RValue* slot, const RValue* value);

// Deep copy of an effect description into `destination` (which it then owns). Values of a type
// outside 1..4 are not copied and their count becomes 0.
void Layer_CopyEffectDesc(CLayerEffectInfo* destination, const CLayerEffectInfo* source);
// Frees an effect description and everything it owns.
void Layer_FreeEffectDesc(CLayerEffectInfo* info);
