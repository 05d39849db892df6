// Layer effects: the effect value a layer holds (an effect object made from a filter or effect
// definition, or undefined).
#pragma once

struct CLayer;
struct RValue;

// Stores the effect value in the layer as given (the layer's wrapper keeps an object reachable).
void FX_SetLayerEffect(CLayer* layer, const RValue* value);
// True when the value is an effect object.
bool FX_IsEffect(const RValue* value);

// The layer effects of the current room.
class EffectsManager
{
  public:
    // The "step" callbacks of the room's layer filters and effects, once per frame.
    static void Step();
};
