#include "Code/Code_With.h"

#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

namespace
{
// An instance `with` visits: created, and none of dead, deactivated, waiting for a deferred destroy.
bool IsActiveWithTarget(const QFLObject* object)
{
    return Variable_IsInstance(object) && g_VariableInstanceHooks.active != nullptr &&
           g_VariableInstanceHooks.active(object);
}

// The active instances of "all" (the room's active list in order) or of an object index (its and
// its descendants' instances, then those changing into it or being activated), each once.
void CollectWithTargets(int32_t target, std::vector<QFLObject*>* out)
{
    Variable_WalkTarget(target, true,
                        [&](QFLObject* o, int32_t)
                        {
                            if (IsActiveWithTarget(o)) out->push_back(o);
                            return true;
                        });
}
} // namespace

WithIterator::~WithIterator()
{
    MEM_FREE(list);
}

int32_t WithIterator::Begin(QFLObject** self, QFLObject** other, const RValue* target)
{
    savedSelf = *self;
    savedOther = *other;
    MEM_FREE(list);
    list = nullptr;
    cursor = nullptr;

    const uint32_t k = target->kind & KIND_MASK;
    switch (k)
    {
        case VALUE_UNDEFINED:
            return -1;
        case VALUE_OBJECT:
            if (target->pObj == nullptr) return 0;
            list = static_cast<QFLObject**>(MEM_ALLOC_ZERO(sizeof(QFLObject*)));
            cursor = list + 1;
            *self = target->pObj;
            *other = savedSelf;
            return 1;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            break;
        default:
            KQError("invalid with reference");
            return 0;
    }

    const int32_t n = RValue_ToInt32(target);
    switch (n)
    {
        case VARIABLE_TARGET_SELF:
        case VARIABLE_TARGET_SELF_ALIAS:
            *other = savedSelf;
            return 1;
        case VARIABLE_TARGET_OTHER:
            *self = savedOther;
            *other = savedSelf;
            return 1;
        case VARIABLE_TARGET_NOONE:
        case VARIABLE_TARGET_GLOBAL:
        case VARIABLE_TARGET_LOCAL:
            return -1;
        default:
            break;
    }
    if (n < 0 && n != VARIABLE_TARGET_ALL) return 0;

    std::vector<QFLObject*> found;
    if (n >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        // An instance id: that instance while it is active.
        QFLObject* instance = Variable_FindInstance(n);
        if (!IsActiveWithTarget(instance)) return 0;
        *self = instance;
        *other = savedSelf;
        return 1;
    }
    CollectWithTargets(n, &found);
    const int32_t count = static_cast<int32_t>(found.size());
    if (count == 0) return 0;
    // Element 0 ends the walk; the last instance found is the first visited.
    list = static_cast<QFLObject**>(MEM_ALLOC(sizeof(QFLObject*) * static_cast<size_t>(count)));
    list[0] = nullptr;
    for (int32_t i = 0; i + 1 < count; ++i)
        list[i + 1] = found[static_cast<size_t>(i)];
    cursor = list + count;
    *self = found[static_cast<size_t>(count - 1)];
    *other = savedSelf;
    return count;
}

bool WithIterator::Next(QFLObject** self)
{
    if (list == nullptr || cursor == list) return false;
    --cursor;
    if (*cursor == nullptr) return false;
    *self = *cursor;
    return true;
}

void WithIterator::End(QFLObject** self, QFLObject** other)
{
    MEM_FREE(list);
    list = nullptr;
    cursor = nullptr;
    *self = savedSelf;
    *other = savedOther;
}
