// The room built-ins of the resource family: existence and names, settings and views, new rooms and
// copies, the instance entries of room assets, and room_get_info, a room described as one struct.
#pragma once

#include "Function/Function_Resource.h"

// The 18 built-ins, by name (room_set_background_color and _colour are one implementation): the
// "Resource.." family registers them in its order.
ResourceBuiltinList ResourceRoom_Builtins();
