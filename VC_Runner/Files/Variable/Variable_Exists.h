// Whether one object has a variable: the existence test of the struct and variable built-ins.
#pragma once

#include <cstdint>

class QFLObject;

// Variable_ExistsBySlot for the slot of `name`: its built-in variable index, else its user slot id
// (never adding one); false for a name that has neither.
bool Variable_Exists(QFLObject* object, const char* name);
// An instance: the variable reads (built-ins through their getters) and is not unset. Any other
// object: the object or one of its prototypes has the slot. A negative slot id is never present.
bool Variable_ExistsBySlot(QFLObject* object, int32_t slot);
// The slot of a name as reads look it up: the built-in variable index, else the user slot id; -1.
int32_t Variable_ReadSlot(const char* name);
