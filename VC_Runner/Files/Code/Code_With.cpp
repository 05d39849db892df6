#include "Code/Code_With.h"

#include <memory>
#include <vector>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Object/QFLObject.h"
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
    if (g_VariableInstanceHooks.collectActive != nullptr) return g_VariableInstanceHooks.collectActive(target, out);
    Variable_WalkTarget(target, true,
                        [&](QFLObject* o, int32_t)
                        {
                            if (IsActiveWithTarget(o)) out->push_back(o);
                            return true;
                        });
}
// The lists of finished statements, kept for the next ones (a few: nested statements each hold
// one while they run).
constexpr size_t kWithListsKept = 16;
std::vector<std::unique_ptr<std::vector<QFLObject*>>>& KeptWithLists()
{
    static std::vector<std::unique_ptr<std::vector<QFLObject*>>> kept;
    return kept;
}
std::vector<QFLObject*>* TakeWithList()
{
    auto& kept = KeptWithLists();
    if (kept.empty()) return new std::vector<QFLObject*>();
    std::vector<QFLObject*>* list = kept.back().release();
    kept.pop_back();
    list->clear();
    return list;
}
void GiveBackWithList(std::vector<QFLObject*>*& list)
{
    if (list == nullptr) return;
    std::unique_ptr<std::vector<QFLObject*>> owned(list);
    list = nullptr;
    auto& kept = KeptWithLists();
    if (kept.size() >= kWithListsKept) return;
    if (kept.capacity() < kWithListsKept) kept.reserve(kWithListsKept);
    kept.push_back(std::move(owned));
}
} // namespace

WithIterator::~WithIterator()
{
    GiveBackWithList(targets);
}

int32_t WithIterator::Begin(QFLObject** self, QFLObject** other, const RValue* target)
{
    savedSelf = *self;
    savedOther = *other;
    left = 0;

    const uint32_t k = target->kind & KIND_MASK;
    switch (k)
    {
        case VALUE_UNDEFINED:
            return -1;
        case VALUE_OBJECT:
            if (target->pObj == nullptr) return 0;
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

    if (n >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        // An instance id: that instance while it is active.
        QFLObject* instance = Variable_FindInstance(n);
        if (!IsActiveWithTarget(instance)) return 0;
        *self = instance;
        *other = savedSelf;
        return 1;
    }
    if (targets == nullptr) targets = TakeWithList();
    targets->clear();
    CollectWithTargets(n, targets);
    const int32_t count = static_cast<int32_t>(targets->size());
    if (count == 0) return 0;
    // The last instance found is the first visited.
    left = static_cast<size_t>(count - 1);
    *self = (*targets)[left];
    *other = savedSelf;
    return count;
}

bool WithIterator::Next(QFLObject** self)
{
    if (targets == nullptr || left == 0) return false;
    *self = (*targets)[--left];
    return true;
}

void WithIterator::End(QFLObject** self, QFLObject** other)
{
    GiveBackWithList(targets);
    left = 0;
    *self = savedSelf;
    *other = savedOther;
}
