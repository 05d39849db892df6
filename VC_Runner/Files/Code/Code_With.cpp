#include "Code/Code_With.h"

#include <memory>
#include <vector>

#include "Code/Code_Convert.h"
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
    Release();
}

void WithIterator::Release()
{
    Variable_UnlinkWithWalk(&walk);
    walk.cursor = nullptr;
    walk.left = 0;
    GiveBackWithList(walk.list);
}

int32_t WithIterator::Begin(QFLObject** self, QFLObject** other, const RValue* target)
{
    return Start(self, other, target, false);
}

int32_t WithIterator::BeginWalk(QFLObject** self, QFLObject** other, const RValue* target)
{
    return Start(self, other, target, true);
}

int32_t WithIterator::Start(QFLObject** self, QFLObject** other, const RValue* target, bool walked)
{
    savedSelf = *self;
    savedOther = *other;
    Release();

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
    walked = walked && g_VariableInstanceHooks.startWith != nullptr;
    // An object with no instance and none pending: the walk would take a list and give it back
    // having visited nothing.
    if (walked && n >= 0 && g_VariableInstanceHooks.withGivesNothing != nullptr &&
        g_VariableInstanceHooks.withGivesNothing(n))
        return 0;
    walk.list = TakeWithList();
    if (walked)
    {
        g_VariableInstanceHooks.startWith(n, &walk);
        if (walk.cursor != nullptr) Variable_LinkWithWalk(&walk);
    }
    else
        CollectWithTargets(n, walk.list);
    walk.left = walk.list->size();
    const auto count = static_cast<int32_t>(walk.left);
    QFLObject* first = nullptr;
    if (!Next(&first)) return 0;
    *self = first;
    *other = savedSelf;
    return walked ? 1 : count;
}

bool WithIterator::VisitsNothing(const RValue* target)
{
    // The number as RValue_ToInt32 takes it from these kinds.
    int32_t n = 0;
    switch (target->kind & KIND_MASK)
    {
        case VALUE_REAL:
            n = Real_TruncToInt32(target->val);
            break;
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_REF:
            n = target->v32;
            break;
        default:
            return false;
    }
    return n >= 0 && n < VARIABLE_TARGET_FIRST_INSTANCE_ID && g_VariableInstanceHooks.startWith != nullptr &&
           g_VariableInstanceHooks.withGivesNothing != nullptr && g_VariableInstanceHooks.withGivesNothing(n);
}

void WithIterator::End(QFLObject** self, QFLObject** other)
{
    Release();
    *self = savedSelf;
    *other = savedOther;
}
