#include "Code/Code_Call.h"

#include "Code/Code_Function.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"

namespace
{
constexpr int32_t kRefScript = 0x1000005;
}

bool KQIsCallable(const RValue* value)
{
    if (value == nullptr) return false;
    const uint32_t k = value->kind & KIND_MASK;
    if (k == VALUE_OBJECT) return value->pObj != nullptr && value->pObj->m_objectKind == OBJECT_KIND_METHOD;
    int32_t n;
    if (k == VALUE_REAL || k == VALUE_BOOL)
        n = Real_TruncToInt32(value->val);
    else if (k == VALUE_INT32 || k == VALUE_INT64)
        n = value->v32;
    else if (k == VALUE_REF && static_cast<int32_t>(static_cast<uint64_t>(value->v64) >> 32) == kRefScript)
        n = value->v32;
    else
        return false;
    if (n < 0) return false;
    if (n < Code_Function_Count()) return true;
    return n >= FUNCTION_ID_SCRIPT && Script_GetRecord(n - FUNCTION_ID_SCRIPT) != nullptr;
}

bool Variable_GetOfTargetChecked(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out)
{
    if (Variable_GetOfTarget(target, slot, arrayIndex, out)) return true;
    Variable_ReportGetFailure(target, slot, arrayIndex);
    return false;
}
