// The layer effect built-ins: fx_create and the fx_* queries and setters over an effect object,
// and layer_set_fx, layer_get_fx, layer_clear_fx, layer_enable_fx and layer_fx_is_enabled. Each
// checks its argument count and that its effect argument is an effect object, then calls the
// effect cores.
#pragma once

#include "Function/Function_Resource.h"

// The 14 built-ins, by name: the "Resource.." family registers them in its order.
ResourceBuiltinList LayerEffect_Builtins();
