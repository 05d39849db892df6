#include "Graphics/Graphics_ScriptReference.h"

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"

namespace
{
constexpr int32_t kScriptReferenceScriptType = 0x1000005;

bool ScriptReferenceAccepted(const RValue* value)
{
    if (value->IsNumber()) return true;
    if (value->Kind() == VALUE_OBJECT) return value->pObj != nullptr && value->pObj->IsMethod();
    if (value->Kind() == VALUE_REF)
        return static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32) == kScriptReferenceScriptType;
    return false;
}
} // namespace

bool CheckScriptReference(const RValue* value, const char* builtinName)
{
    if (value != nullptr && ScriptReferenceAccepted(value)) return true;
    KQError("%s :: invalid script reference", builtinName != nullptr ? builtinName : "Unknown Function");
    return false;
}
