// Whether a value can stand for a script: a number (a script or function index), a method, or a
// reference to a script asset.
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_Camera.h"
#include "Object/QFLObject.h"

bool CheckScriptReference(const RValue* value, const char* builtinName)
{
    if (value != nullptr)
    {
        if (value->IsNumber()) return true;
        if (value->Kind() == VALUE_OBJECT && value->pObj != nullptr && value->pObj->IsMethod()) return true;
        if (value->Kind() == VALUE_REF)
        {
            const int32_t type = static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32);
            const int32_t scriptType = Ref_TypeFromName("script");
            if (scriptType != -1 && type == scriptType) return true;
        }
    }
    KQError("%s :: invalid script reference", builtinName != nullptr ? builtinName : "");
    return false;
}
