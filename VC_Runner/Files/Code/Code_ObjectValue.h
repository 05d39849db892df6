// Object values that native getters hand to scripts.
#pragma once

struct RValue;
class QFLObject;

// Writes an object value referring to `object` (flags 0); a null object writes undefined. The value
// borrows the object: nothing is counted or released.
void RValue_SetObjectOrUndefined(RValue* out, QFLObject* object);
