// Layer effects: the effect value a layer holds (an effect object made from a filter or effect
// definition, or undefined).
#pragma once

#include <cstdint>

class QFLObject;
struct CLayer;
struct RValue;

// Stores the effect value in the layer as given (the layer's wrapper keeps an object reachable).
void FX_SetLayerEffect(CLayer* layer, const RValue* value);
// True when the value is an effect object.
bool FX_IsEffect(const RValue* value);
// The struct an effect value's hooks run on; null when the value is no effect object or its effect
// has no host.
QFLObject* FX_GetHost(const RValue* value);
// Calls the host's member function `name` with the arguments (nothing when it has none); false
// when nothing was called.
bool FX_CallMethod(QFLObject* host, const char* name, int32_t argc, RValue* args);

// The layer effects of the current room.
class EffectsManager
{
  public:
    // The "step" callbacks of the room's layer filters and effects, once per frame.
    static void Step();
};
