/*
 * Writes object values over whatever the target held, without releasing it; null gives undefined.
 */
#include "Code/Code_ObjectValue.h"

#include "Code/Code_Value.h"

void RValue_SetObjectOrUndefined(RValue* out, QFLObject* object)
{
    if (object == nullptr)
    {
        out->SetUndefined();
        return;
    }
    out->pObj = object;
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}
