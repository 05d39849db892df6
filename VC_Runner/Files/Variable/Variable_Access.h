// Variable access by target.
#pragma once

#include <cstdint>

class QFLObject;

// The instance an object index (its first usable instance) or an instance id names; raises
// "Unable to find any instance for object index '%d' name '%s'" and gives null when there is none.
QFLObject* Instance_FindFirst(int64_t id);
