/*
 * Reads and writes script variables on objects, on instances chosen by a target number, and on the
 * global object, and saves and loads the globals. The KQ entry points split on the kind of the
 * value: an object goes straight to Variable_GetValue or Variable_SetValue, while a number is
 * resolved to instances by the installed finder, hooks and Variable_WalkTarget. Lookups by target
 * clear the shared failure flags first, and the report functions read those flags afterwards to
 * choose a message. Until a finder and hooks are installed, number targets resolve to no usable
 * instance.
 */
#include "Variable/Variable_Access.h"

#include <cstring>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Serialise.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/Code_Code.h"
#include "Code/VM_Exec.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_BuiltIn.h"

QFLObject* g_VariableReadOwner = nullptr;
// constinit fixes the initial value at compile time, so start-up code elsewhere that installs
// hooks cannot have them reset by a later dynamic initialisation here. Each hook may be null and
// is tested before it is called.
constinit VariableInstanceHooks g_VariableInstanceHooks{};
constinit VariableWithWalk* g_VariableWithWalks = nullptr;

namespace
{
constinit VariableInstanceFinder g_VariableInstanceFinder = nullptr;
} // namespace

bool Variable_IsInstance(const QFLObject* object)
{
    return object != nullptr && object->m_objectKind == OBJECT_KIND_INSTANCE;
}

void Variable_SetInstanceFinder(VariableInstanceFinder finder)
{
    g_VariableInstanceFinder = finder;
}

QFLObject* Variable_FindInstance(int32_t id)
{
    return g_VariableInstanceFinder != nullptr ? g_VariableInstanceFinder(id) : nullptr;
}

void Variable_InstallInstanceHooks(const VariableInstanceHooks& hooks)
{
    g_VariableInstanceHooks = hooks;
}
// Set when a lookup found no instance, as opposed to finding one that lacks the member. It is
// meaningful only until the next Variable_ClearLookupFlags.
bool g_VariableMissingInstance = false;

// Must run before a lookup whose failure may be reported. Otherwise an index error left by an
// earlier read would be blamed on the current one.
void Variable_ClearLookupFlags()
{
    g_VariableMissingInstance = false;
    g_ArrayIndexError.pending = false;
}

namespace
{
// One byte per user slot, indexed by slot minus VARIABLE_FIRST_USER_SLOT. Pointer and count change
// together, so a count of 0 goes with a null pointer and the range test alone guards the indexing.
uint8_t* g_globalFlags = nullptr;
int32_t g_globalFlagCount = 0;

// Frees the flag table at program exit through the destructor of the static object below.
struct VariableAccessCleanup
{
    ~VariableAccessCleanup() { Variable_Global_FreeFlags(); }
};
VariableAccessCleanup g_variableAccessCleanup;

// ---- Instances -----------------------------------------------------------------------------------

// The instance of that id when it is live (neither dead nor waiting for a deferred destroy).
QFLObject* LiveInstance(int32_t id)
{
    QFLObject* instance = Variable_FindInstance(id);
    // A missing live hook counts as not live, so an id that the finder knows is still refused
    // until the hooks are in place.
    if (instance == nullptr || g_VariableInstanceHooks.live == nullptr ||
        !g_VariableInstanceHooks.live(instance))
        return nullptr;
    return instance;
}

bool RoomExists()
{
    return g_VariableInstanceHooks.roomExists != nullptr && g_VariableInstanceHooks.roomExists();
}

bool IsUsable(const QFLObject* instance)
{
    return g_VariableInstanceHooks.usable != nullptr && g_VariableInstanceHooks.usable(instance);
}

// The usable instances (none of dead, deactivated, being destroyed) of the current room's active
// list, and of an object index (its list of itself and its descendants, then the object-change
// queue, then, when asked, the activation-change queue).
template <typename F> void ForEachUsableActive(F&& f)
{
    Variable_WalkTarget(VARIABLE_TARGET_ALL, false,
                        [&](QFLObject* instance, int32_t)
                        {
                            // The test sits in the callback because the walk also hands over
                            // instances that are not usable. Returning true keeps the walk going
                            // to the end.
                            if (IsUsable(instance)) f(instance);
                            return true;
                        });
}
// The flag decides whether instances in the activation-change queue are included: Variable_SetOfId
// leaves them out, Variable_SetOfIdChecked takes them in.
template <typename F> void ForEachUsableOfObject(int32_t objectIndex, bool activationQueue, F&& f)
{
    Variable_WalkTarget(objectIndex, activationQueue,
                        [&](QFLObject* instance, int32_t)
                        {
                            if (IsUsable(instance)) f(instance);
                            return true;
                        });
}

QFLObject* FirstUsableActive()
{
    QFLObject* first = nullptr;
    Variable_WalkTarget(VARIABLE_TARGET_ALL, false,
                        [&](QFLObject* instance, int32_t)
                        {
                            if (IsUsable(instance)) first = instance;
                            // Returning false stops the walk, so it ends at the first usable
                            // instance and later ones cannot replace it.
                            return first == nullptr;
                        });
    return first;
}

// Searches the activation-change queue too, so an instance about to be activated can answer a read
// when the earlier lists hold no usable one.
QFLObject* FirstUsableOfObject(int32_t objectIndex)
{
    QFLObject* first = nullptr;
    Variable_WalkTarget(objectIndex, true,
                        [&](QFLObject* instance, int32_t)
                        {
                            if (IsUsable(instance)) first = instance;
                            return first == nullptr;
                        });
    return first;
}

// The name of an object index; "(null)" when no such object exists.
const char* ObjectName(int32_t objectIndex)
{
    const char* name = g_VariableInstanceHooks.objectName != nullptr
                           ? g_VariableInstanceHooks.objectName(objectIndex)
                           : nullptr;
    // The result goes straight to %s in error messages, which must not receive a null pointer.
    return name != nullptr ? name : "(null)";
}

// An instance's object index; -1 for anything else.
int32_t ObjectIndexOf(const QFLObject* object)
{
    if (!Variable_IsInstance(object) || g_VariableInstanceHooks.objectIndex == nullptr) return -1;
    return g_VariableInstanceHooks.objectIndex(object);
}

// ---- Members -------------------------------------------------------------------------------------

// An instance built-in of an instance: the slot of a registered instance variable.
const BuiltinVariableEntry* InstanceBuiltIn(const QFLObject* object, int32_t slot)
{
    // The slot has to lie below both the fixed limit and the number registered so far before the
    // table is consulted. An ordinary variable slot fails here and is treated as a plain member.
    if (slot < 0 || slot >= BUILTIN_VARIABLE_SLOT_LIMIT || slot >= g_InstanceVariableCount) return nullptr;
    // Structs and other non-instance objects have no built-ins, so the same slot on them is an
    // ordinary member.
    if (!Variable_IsInstance(object)) return nullptr;
    return Variable_BuiltIn_Entry(slot);
}

void SetUnset(RValue* out)
{
    out->Clear();
    // Clear comes first so that whatever the value held is released before the kind is
    // overwritten.
    out->kind = VALUE_UNSET;
}

// The current read owner for the life of a scope.
class ReadOwnerScope
{
  public:
    explicit ReadOwnerScope(QFLObject* owner) : m_previous(g_VariableReadOwner)
    {
        g_VariableReadOwner = owner;
    }
    ~ReadOwnerScope() { g_VariableReadOwner = m_previous; }
    ReadOwnerScope(const ReadOwnerScope&) = delete;
    ReadOwnerScope& operator=(const ReadOwnerScope&) = delete;

  private:
    QFLObject* m_previous;
};

// Reads `cell` (element `index`) of `self` with `owner`, the object of the chain that holds the
// member, as the current read owner. A property accessor is read with `self`, as member reads of
// the object are.
bool ReadCell(RValue* out, RValue* cell, QFLObject* self, QFLObject* owner, int32_t index)
{
    // The owner and self differ for inherited members: a member found on prototype P of object O
    // is read with P as owner and O as self.
    ReadOwnerScope scope(owner);
    return Array_GetElement(out, cell, self, index, false, false);
}

// The direct store of the target writes: no built-in setter.
void StoreMember(QFLObject* object, int32_t slot, int32_t index, const RValue* value)
{
    // Skips the write check, the built-in setters and the search for an inherited property
    // accessor that Variable_SetValue performs. The value lands in the object's own slot.
    GCContextScope context(object);
    Array_SetOrAssign(object->GetOwnSlot(slot), value, object, index);
}

bool IsPropertyAccessor(const RValue* value)
{
    // Accepts null, so the result of FindOwnSlot can be passed in directly. The kind is tested
    // before pObj because pObj is only meaningful for object values.
    return value != nullptr && (value->kind & KIND_MASK) == VALUE_OBJECT && value->pObj != nullptr &&
           value->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// The target number of a value given as a number.
int32_t TargetOf(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            return Real_TruncToInt32(value->val);
        case VALUE_INT32:
        case VALUE_REF:
            // Keeps the low 32 bits and reads them as signed. A v64 of 0x100000005 gives 5, and
            // low bits of 0xFFFFFFFF give -1, so negative targets survive.
            return static_cast<int32_t>(static_cast<uint32_t>(value->v64 & 0xFFFFFFFF));
        default:
            return RValue_ToInt32(value);
    }
}

// Strings, undefined and other kinds are refused, so the OfTarget entry points return false for
// them without trying a conversion.
bool IsTargetNumber(const RValue* value)
{
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF:
            return true;
        default:
            return false;
    }
}

bool IsObjectValue(const RValue* value)
{
    return (value->kind & KIND_MASK) == VALUE_OBJECT;
}
} // namespace

// ---- Objects -------------------------------------------------------------------------------------

bool Variable_GetValue(QFLObject* object, int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool)
{
    // Looks for a built-in first, then an own member, then the chain. When nothing is found, out
    // is unset and the result is false, unless create asks for a new member. No error is reported
    // here; callers do that.
    if (object == nullptr)
    {
        SetUnset(out);
        return false;
    }
    if (const BuiltinVariableEntry* entry = InstanceBuiltIn(object, slot))
    {
        // A built-in without a getter reads as unset and does not fall through to a member of the
        // same slot.
        if (entry->getter == nullptr)
        {
            SetUnset(out);
            return false;
        }
        out->Clear();
        return entry->getter(object, arrayIndex, out);
    }
    // Own members, then the prototype chain; an object without a prototype read by running byte
    // code continues at the owner object of the running code.
    QFLObject* owner = object;
    RValue* cell = object->FindOwnSlot(slot);
    QFLObject* chain = object->m_prototype;
    // Only an object without a prototype gets this fallback, and not when it is itself the owner
    // of the running code, since its own members were already searched. The owner's prototypes are
    // searched after it.
    if (chain == nullptr)
        if (CCode* running = VM_RunningCode(); running != nullptr && running->m_pOwner != object)
            chain = static_cast<QFLObject*>(running->m_pOwner);
    for (QFLObject* p = chain; cell == nullptr && p != nullptr; p = p->m_prototype)
    {
        cell = p->FindOwnSlot(slot);
        owner = p;
    }
    if (cell == nullptr)
    {
        if (!create)
        {
            SetUnset(out);
            return false;
        }
        // The new member goes on the object itself, not on the last prototype visited, so other
        // objects sharing that prototype are unaffected. The owner is reset to match, because the
        // loop above has moved it.
        owner = object;
        cell = object->GetOwnSlot(slot);
        QFLArray* array = Array_Create();
        RValue_SetArray(cell, array);
        // The cell now refers to a newly created array, so the collector has to be told of the
        // reference from the object.
        GC_WriteBarrier(object, array->holder);
    }
    return ReadCell(out, cell, object, owner, arrayIndex);
}

namespace
{
VariableWriteCheck g_variableWriteCheck = nullptr;
} // namespace

// Passing null removes the check, and writes then go ahead unexamined.
void Variable_SetWriteCheck(VariableWriteCheck check)
{
    g_variableWriteCheck = check;
}

VariableWriteCheck Variable_GetWriteCheck()
{
    return g_variableWriteCheck;
}

bool Variable_SetValue(QFLObject* object, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    if (object == nullptr) return false;
    const BuiltinVariableEntry* builtin = InstanceBuiltIn(object, slot);
    // The check runs ahead of both the built-in setter and the plain store, and a true result
    // vetoes the write. It applies to instances only; structs and the global object bypass it.
    if (g_variableWriteCheck != nullptr && Variable_IsInstance(object))
    {
        const char* name = builtin != nullptr ? builtin->name : Code_Variable_GetName(slot);
        if (g_variableWriteCheck(object, name != nullptr ? name : "<unknown>")) return false;
    }
    if (const BuiltinVariableEntry* entry = builtin)
    {
        if (entry->settable && entry->setter != nullptr) return entry->setter(object, arrayIndex, value);
        // A read-only built-in is reported and left alone; the value is not stored as an ordinary
        // member under the same slot.
        KQError("unable to set built in variable %s\n", entry->name);
        return false;
    }
    GCContextScope context(object);
    // Only the immediate prototype is examined, and only for a property accessor. If it holds a
    // plain 5 and the object is assigned 7, the object gets its own member 7 that hides the 5,
    // which stays as it was.
    if (object->FindOwnSlot(slot) == nullptr && object->m_prototype != nullptr)
    {
        RValue* inherited = object->m_prototype->FindOwnSlot(slot);
        if (IsPropertyAccessor(inherited))
        {
            // The accessor is taken from the prototype, but the object being assigned is passed
            // along, so the write is made on behalf of that object and not its prototype.
            Array_SetOrAssign(inherited, value, object, arrayIndex);
            return true;
        }
    }
    Array_SetOrAssign(object->GetOwnSlot(slot), value, object, arrayIndex);
    return true;
}

// ---- Targets -------------------------------------------------------------------------------------

bool Variable_GetOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                          bool reserved)
{
    // Handles instances only: the all target, instance ids and object indexes. Every other
    // negative target, global included, counts as a missing instance. A failure leaves the flags
    // set for Variable_ReportGetFailure.
    Variable_ClearLookupFlags();
    QFLObject* instance = nullptr;
    if (target == VARIABLE_TARGET_ALL)
        instance = FirstUsableActive();
    else if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
        instance = LiveInstance(target);
    else if (target >= 0)
        instance = FirstUsableOfObject(target);
    if (instance == nullptr)
    {
        g_VariableMissingInstance = true;
        return false;
    }
    return Variable_GetValue(instance, slot, arrayIndex, out, create, reserved);
}

// Call it straight after the failed lookup, while the flags still describe it. An index error wins
// over a missing instance: target 7, slot 12, index 5 with bound 3 gives "Variable Index [5] out
// of range [3] - 7.12(12,5)".
void Variable_ReportGetFailure(int32_t target, int32_t slot, int32_t arrayIndex)
{
    if (g_ArrayIndexError.pending)
        KQError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_ArrayIndexError.index,
                g_ArrayIndexError.bound, target, slot, slot, arrayIndex);
    else if (g_VariableMissingInstance)
        KQError("Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
    else
        KQError("Variable Get %d (%d, %d)", target, slot, arrayIndex);
}

// Unlike Variable_GetOfTarget, this accepts the global and noone targets and reports its own
// failures. An id or object index with no matching instance returns true with out left untouched,
// so what the caller put there beforehand is what it will see.
bool Variable_GetOfId(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                      bool reserved)
{
    Variable_ClearLookupFlags();
    bool ok = false;
    if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        QFLObject* instance = LiveInstance(target);
        if (instance == nullptr) return true;
        ok = Variable_GetValue(instance, slot, arrayIndex, out, create, reserved);
    }
    else if (target >= 0)
    {
        QFLObject* instance = FirstUsableOfObject(target);
        if (instance == nullptr) return true;
        ok = Variable_GetValue(instance, slot, arrayIndex, out, create, reserved);
    }
    else if (target == VARIABLE_TARGET_GLOBAL)
        ok = Variable_GetValue(g_pGlobal, slot, arrayIndex, out, create, reserved);
    else if (target == VARIABLE_TARGET_NOONE)
    {
        // Reading from noone succeeds and gives the cleared value, so no error is raised.
        out->Clear();
        return true;
    }
    else if (target == VARIABLE_TARGET_ALL)
    {
        // Without a room there is nothing to search, and the false result is returned with no
        // error message.
        if (!RoomExists()) return false;
        QFLObject* instance = FirstUsableActive();
        if (instance == nullptr)
            g_VariableMissingInstance = true;
        else
            ok = Variable_GetValue(instance, slot, arrayIndex, out, create, reserved);
    }
    // Reached by a target that matches no branch as well, because ok starts false; that case gets
    // the general "Variable Get" message.
    if (!ok) Variable_ReportGetFailure(target, slot, arrayIndex);
    return ok;
}

// The object path reports failures itself, because an object may have no target number: it shows
// the object index, or -1 for a struct, and otherwise the variable's name and the object's
// address.
bool KQGetVariable(const RValue* value, int32_t slot, int32_t arrayIndex, RValue* out, bool create,
                   bool reserved)
{
    if (!IsObjectValue(value))
        return Variable_GetOfId(TargetOf(value), slot, arrayIndex, out, create, reserved);
    QFLObject* object = value->pObj;
    Variable_ClearLookupFlags();
    if (Variable_GetValue(object, slot, arrayIndex, out, create, reserved)) return true;
    const int32_t objectIndex = ObjectIndexOf(object);
    if (g_ArrayIndexError.pending)
        KQError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_ArrayIndexError.index,
                g_ArrayIndexError.bound, objectIndex, slot, slot, arrayIndex);
    else if (g_VariableMissingInstance)
        KQError("Unable to find any instance for object index '%d' name '%s'", objectIndex,
                ObjectName(objectIndex));
    else
        KQError("Unable to get variable %s from object %p\n", Code_Variable_GetName(slot),
                static_cast<void*>(object));
    return false;
}

// Object values are read without any report, so a false result is silent there. Number targets
// report through the shared message, and kinds that are not numbers return false silently.
bool KQGetVariableOfTarget(const RValue* value, int32_t slot, int32_t arrayIndex, RValue* out,
                           QFLObject* self, QFLObject* other)
{
    if (IsObjectValue(value)) return Variable_GetValue(value->pObj, slot, arrayIndex, out, false, false);
    if (!IsTargetNumber(value)) return false;
    const int32_t target = RValue_ToInt32(value);
    // Self and other are read on the objects themselves (a struct has no instance id to go by).
    QFLObject* object = target == VARIABLE_TARGET_SELF    ? self
                        : target == VARIABLE_TARGET_OTHER ? other
                                                          : nullptr;
    // Also taken when the target is self or other but that pointer is null; the checked lookup
    // then deals with the number.
    if (object == nullptr) return Variable_GetOfTargetChecked(target, slot, arrayIndex, out);
    Variable_ClearLookupFlags();
    if (Variable_GetValue(object, slot, arrayIndex, out, false, false)) return true;
    Variable_ReportGetFailure(target, slot, arrayIndex);
    return false;
}

// The two paths differ in strength. An object value goes through the write check, built-in setters
// and inherited accessors, while a number reaches Variable_SetOfId, which stores directly into the
// slot.
bool KQSetVariable(const RValue* value, int32_t slot, int32_t arrayIndex, const RValue* newValue)
{
    if (IsObjectValue(value)) return Variable_SetValue(value->pObj, slot, arrayIndex, newValue);
    return Variable_SetOfId(RValue_ToInt32(value), slot, arrayIndex, newValue);
}

// The number path here uses the checked setter, so built-ins and the write check apply for both
// kinds of value, and a target without instances is reported.
bool KQSetVariableOfTarget(const RValue* value, int32_t slot, int32_t arrayIndex, const RValue* newValue)
{
    if (IsObjectValue(value)) return Variable_SetValue(value->pObj, slot, arrayIndex, newValue);
    if (!IsTargetNumber(value)) return false;
    return Variable_SetOfIdChecked(RValue_ToInt32(value), slot, arrayIndex, newValue);
}

// Writes to every usable match, not just the first. Finding nobody still returns true; false means
// only that the target was negative and not the all target.
bool Variable_SetOfId(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    auto store = [&](QFLObject* instance) { StoreMember(instance, slot, arrayIndex, value); };
    if (target == VARIABLE_TARGET_ALL)
    {
        ForEachUsableActive(store);
        return true;
    }
    if (target < 0) return false;
    if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        if (QFLObject* instance = LiveInstance(target)) store(instance);
        return true;
    }
    ForEachUsableOfObject(target, false, store);
    return true;
}

// The result is that of the last instance written. With three matches where the second refuses and
// the third accepts, the result is true.
bool Variable_SetOfIdChecked(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value)
{
    bool result = false;
    // Kept apart from result so that a write that was refused is not reported as a missing
    // instance.
    bool written = false;
    auto write = [&](QFLObject* instance)
    {
        result = Variable_SetValue(instance, slot, arrayIndex, value);
        written = true;
    };
    if (target == VARIABLE_TARGET_ALL)
    {
        if (!RoomExists()) return false;
        ForEachUsableActive(write);
        if (!written) KQError("Unable to find any instance for object index '%d'", target);
        return result;
    }
    if (target < 0) return false;
    if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        QFLObject* instance = LiveInstance(target);
        if (instance == nullptr)
        {
            KQError("Unable to find any instance for object index '%d'", target);
            return false;
        }
        write(instance);
        return result;
    }
    // Each match is written as the walk reaches it, so a built-in setter may run while the walk is
    // still in progress.
    ForEachUsableOfObject(target, true, write);
    if (!written)
        KQError("Unable to find any instance for object index '%d' name '%s'", target, ObjectName(target));
    return result;
}

QFLObject* Instance_FindFirst(int64_t id)
{
    // An object index with a usable listed instance gives the first usable match of the
    // activation-change queue, else of the object-change queue, else that listed instance;
    // otherwise (and for ids) the number is looked up as an instance id, dead and deactivated
    // instances included.
    if (id >= 0 && id < VARIABLE_TARGET_FIRST_INSTANCE_ID)
    {
        QFLObject* found[3] = {nullptr, nullptr, nullptr}; // listed, changed, activated
        Variable_WalkTarget(static_cast<int32_t>(id), true,
                            [&](QFLObject* instance, int32_t from)
                            {
                                // The walk's second argument says which list the instance came
                                // from and indexes found directly. Keeping the first per list
                                // while going on lets a later list take priority; only an
                                // activated match ends the walk early.
                                if (IsUsable(instance) && found[from] == nullptr) found[from] = instance;
                                return found[2] == nullptr;
                            });
        // The queues count only if the object also has a usable listed instance. With listed A and
        // changed B the answer is B, but with B alone the number falls through to the id lookup.
        if (found[0] != nullptr)
            return found[2] != nullptr ? found[2] : found[1] != nullptr ? found[1] : found[0];
    }
    // The bound keeps a 64-bit id from being narrowed onto some unrelated instance: 4294967301
    // would otherwise be looked up as 5.
    if (id >= 0 && id <= INT32_MAX)
    {
        if (QFLObject* instance = Variable_FindInstance(static_cast<int32_t>(id))) return instance;
    }
    const int32_t shown = static_cast<int32_t>(id);
    KQError("Unable to find any instance for object index '%d' name '%s'", shown,
            shown >= 0 && shown < VARIABLE_TARGET_FIRST_INSTANCE_ID ? ObjectName(shown) : "(null)");
    return nullptr;
}

// Gives a printable owner name for messages and never returns null. Usability is not tested, so a
// dead or deactivated instance can still be named.
const char* Variable_GetTargetName(int32_t target, QFLObject* self, QFLObject* other)
{
    QFLObject* found = nullptr;
    switch (target)
    {
        case VARIABLE_TARGET_SELF:
            found = self;
            break;
        case VARIABLE_TARGET_OTHER:
            found = other;
            break;
        case VARIABLE_TARGET_GLOBAL:
            found = g_pGlobal;
            break;
        default:
            if (target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
                found = Variable_FindInstance(target);
            else
                Variable_WalkTarget(target, true,
                                    [&](QFLObject* instance, int32_t)
                                    {
                                        found = instance;
                                        return false;
                                    });
            break;
    }
    const char* objectName = nullptr;
    if (Variable_IsInstance(found) && g_VariableInstanceHooks.instanceObjectName != nullptr)
        objectName = g_VariableInstanceHooks.instanceObjectName(found);
    // An instance whose object name cannot be had is treated like no object at all. Testing this
    // first also keeps the lines below from dereferencing null.
    if (found == nullptr || (Variable_IsInstance(found) && objectName == nullptr))
    {
        g_VariableMissingInstance = true;
        return "<unknown_object>";
    }
    if (objectName != nullptr) return objectName;
    if (found->m_objectKind == OBJECT_KIND_METHOD) return "function";
    if (found->m_objectKind == OBJECT_KIND_ACCESSOR) return "accessor";
    const char* name = found->m_className;
    if (name == nullptr) return "struct";
    if (std::strncmp(name, "___struct___", 12) == 0) return "struct";
    // The prefix is 11 characters long, so "qfl_Script_Point" is shown as "Point". The result
    // points into the class name and is not a separate string.
    if (std::strncmp(name, "qfl_Script_", 11) == 0) return name + 11;
    return name;
}

// ---- Globals -------------------------------------------------------------------------------------

void Variable_Global_Init()
{
    // The old table is released first, so calling this again starts over with all flags zero and
    // does not leak.
    Variable_Global_FreeFlags();
    g_globalFlags = static_cast<uint8_t*>(MEM_ALLOC_ZERO(VARIABLE_GLOBAL_FLAG_COUNT));
    g_globalFlagCount = VARIABLE_GLOBAL_FLAG_COUNT;
}

bool Variable_IsDeclaredGlobal(int32_t slot)
{
    // Rejecting lower slots first keeps n from going negative. The slot five above the first user
    // slot reads flag 5, and slots past the table count as undeclared.
    if (slot < VARIABLE_FIRST_USER_SLOT) return false;
    const int32_t n = slot - VARIABLE_FIRST_USER_SLOT;
    return n < g_globalFlagCount && g_globalFlags[n] != 0;
}

int32_t Variable_Global_FlagCount()
{
    return g_globalFlagCount;
}

void Variable_Global_FreeFlags()
{
    MEM_FREE(g_globalFlags);
    g_globalFlags = nullptr;
    g_globalFlagCount = 0;
}

bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, RValue* out, bool create, bool)
{
    QFLObject* global = g_pGlobal;
    if (global == nullptr) return false;
    RValue* cell = global->GetOwnSlot(slot);
    // Here create replaces any value that is not an array, so a global holding 3 becomes an empty
    // array. Variable_GetValue differs: it creates an array only when the member is missing.
    if (create && (cell->kind & KIND_MASK) != VALUE_ARRAY)
    {
        cell->Clear();
        QFLArray* array = Array_Create();
        RValue_SetArray(cell, array);
        GC_WriteBarrier(global, array->holder);
    }
    const bool ok = ReadCell(out, cell, global, global, arrayIndex);
    if (out->kind != VALUE_UNSET) return ok;
    // An unset global named like a built-in function reads as a method calling that built-in.
    int32_t id = FUNCTION_ID_NONE;
    // An unset slot gets a second chance by name. The id is checked against the function table's
    // range before it is used to fetch an entry.
    if (Code_Function_Find(Code_Variable_GetName(slot), &id) && id >= 0 && id < Code_Function_Count())
    {
        BuiltinFunction implementation = nullptr;
        Code_Function_GetEntry(id, nullptr, &implementation, nullptr);
        out->Clear();
        // The method is built in out only; the global's cell stays unset, so a later assignment to
        // that name takes effect as usual.
        QFLMethod* method = static_cast<QFLMethod*>(RValue_NewMethodObject(out));
        method->m_native = implementation;
        return true;
    }
    return ok;
}

bool Variable_Global_Set(int32_t slot, int32_t arrayIndex, const RValue* value)
{
    QFLObject* global = g_pGlobal;
    if (global == nullptr) return false;
    GCContextScope context(global);
    RValue* cell = global->GetOwnSlot(slot);
    // Both facts must be taken before the store, which changes the kind and may change the flags.
    const bool wasUnset = cell->kind == VALUE_UNSET;
    const uint32_t flags = cell->flags;
    Array_SetOrAssign(cell, value, global, arrayIndex);
    // A global receiving its first value becomes enumerable, configurable and writable; one that
    // already had a value keeps its flags through the assignment.
    cell->flags = wasUnset ? (VALUE_FLAG_ENUMERABLE | VALUE_FLAG_CONFIGURABLE | VALUE_FLAG_WRITABLE) : flags;
    return true;
}

// ---- Saved games ---------------------------------------------------------------------------------

namespace
{
constexpr const char* kFormatChanged = "Save game format has changed";

bool WriteS32(IBuffer* buffer, int32_t n)
{
    // The value travels as a real, which represents every 32-bit integer exactly, so nothing is
    // lost on the way to the S32 write.
    RValue value = RValue::MakeReal(n);
    return buffer->Write(eBuffer_S32, &value) == BUFFER_OK;
}

bool ReadS32(IBuffer* buffer, int32_t* n)
{
    RValue value;
    // On failure n is not touched, so callers keep the 0 they started with.
    if (buffer->Read(eBuffer_S32, &value) != BUFFER_OK) return false;
    *n = RValue_ToInt32(&value);
    return true;
}

// A count read from a saved game that the remaining bytes can hold (each item at least
// `itemBytes`).
bool PlausibleCount(IBuffer* buffer, int32_t count, int32_t itemBytes)
{
    const int64_t remaining = static_cast<int64_t>(buffer->m_size) - buffer->m_position;
    // The product is taken in 64 bits so that a huge count cannot wrap round and pass. Three items
    // of 8 bytes need 24, so 20 remaining bytes give false.
    return count >= 0 && static_cast<int64_t>(count) * itemBytes <= remaining;
}

// Stores a loaded value into a fixed member of the global object; the member keeps its flags.
void StoreFixed(QFLObject* global, RValue* cell, const RValue* value)
{
    // Copying an RValue brings the loaded value's flags along, so the member's own are put aside
    // and restored afterwards.
    const uint32_t flags = cell->flags;
    {
        GCContextScope context(global);
        *cell = *value;
    }
    cell->flags = flags;
}

// Reports and returns false in one step, so a loader can leave with a single return.
bool FormatChanged()
{
    KQError("%s", kFormatChanged);
    return false;
}
} // namespace

int32_t Variable_Global_DeclaredCount()
{
    const QFLObject* global = g_pGlobal;
    return global != nullptr && global->m_fixed != nullptr ? global->m_fixedCount : 0;
}

// The layout is a count and the fixed values, a count and the flags, then a count and pairs of
// slot and value. Variable_Global_Load and Variable_Global_Check read the same sequence, so a
// change here has to be made in all three.
bool Variable_Global_Save(IBuffer* buffer)
{
    if (buffer == nullptr) return false;
    QFLObject* global = g_pGlobal;
    bool ok = true;
    const int32_t declared = Variable_Global_DeclaredCount();
    ok &= WriteS32(buffer, declared);
    // A failed write clears ok but does not stop the loop, so one value that cannot be written
    // does not keep the rest from being attempted.
    for (int32_t i = 0; i < declared; ++i)
        ok &= RValue_Serialise(&global->m_fixed[i], buffer);

    ok &= WriteS32(buffer, g_globalFlagCount);
    for (int32_t i = 0; i < g_globalFlagCount; ++i)
        ok &= WriteS32(buffer, g_globalFlags[i] != 0 ? 1 : 0);

    const QFLMemberHash* members = global != nullptr ? global->m_members : nullptr;
    ok &= WriteS32(buffer, members != nullptr ? members->count : 0);
    if (members != nullptr)
    {
        for (int32_t i = 0; i < members->capacity; ++i)
        {
            const QFLMemberEntry& entry = members->entries[i];
            // The table is walked over its whole capacity and free entries are passed over. The
            // loader reads exactly as many pairs as the count written above, so that count has to
            // equal the number of entries that get past this test.
            if (entry.hash == 0 || entry.cell == nullptr) continue;
            ok &= WriteS32(buffer, static_cast<int32_t>(entry.slot));
            ok &= RValue_Serialise(entry.cell, buffer);
        }
    }
    return ok;
}

bool Variable_Global_Load(IBuffer* buffer)
{
    if (buffer == nullptr) return false;
    QFLObject* global = g_pGlobal;
    int32_t declared = 0;
    // The fixed members are matched by position, not by name, so the count must agree before any
    // value is stored.
    if (!ReadS32(buffer, &declared) || declared != Variable_Global_DeclaredCount()) return FormatChanged();
    for (int32_t i = 0; i < declared; ++i)
    {
        // A value that cannot be read back (a pointer, or one cut short) reads as undefined.
        RValue value;
        RValue_Deserialise(&value, buffer);
        // Values take effect as they are read. If a later section turns out to be malformed, the
        // globals loaded up to that point keep their new values.
        StoreFixed(global, &global->m_fixed[i], &value);
    }

    int32_t flagCount = 0;
    // Each flag is stored as a 4-byte integer, so the count is checked against the remaining bytes
    // before it is used as an allocation size.
    if (!ReadS32(buffer, &flagCount) || !PlausibleCount(buffer, flagCount, 4)) return FormatChanged();
    // The table takes the size found in the saved game, whatever size it had before. A count of 0
    // leaves no table, and every slot then reads as undeclared.
    Variable_Global_FreeFlags();
    if (flagCount > 0)
    {
        g_globalFlags = static_cast<uint8_t*>(MEM_ALLOC_ZERO(static_cast<size_t>(flagCount)));
        g_globalFlagCount = flagCount;
        for (int32_t i = 0; i < flagCount; ++i)
        {
            RValue flag;
            if (buffer->Read(eBuffer_S32, &flag) != BUFFER_OK) return FormatChanged();
            g_globalFlags[i] = RValue_ToBool(&flag) ? 1 : 0;
        }
    }

    // A pair is at least a slot id and a kind word.
    int32_t memberCount = 0;
    if (!ReadS32(buffer, &memberCount) || !PlausibleCount(buffer, memberCount, 8)) return FormatChanged();
    const int32_t current = global != nullptr && global->m_members != nullptr ? global->m_members->count : 0;
    // A different number of members is reported but does not stop the load. Members in the save
    // that the global lacks are created by the set below, and members missing from the save keep
    // their current values.
    if (memberCount != current) KQError("%s", kFormatChanged);
    for (int32_t i = 0; i < memberCount; ++i)
    {
        int32_t slot = 0;
        if (!ReadS32(buffer, &slot)) return FormatChanged();
        RValue value;
        RValue_Deserialise(&value, buffer);
        Variable_Global_Set(slot, ARRAY_INDEX_NONE, &value);
    }
    return true;
}

// A dry run of Variable_Global_Load: it consumes the same data but stores nothing and reports
// nothing. The buffer's position moves on, so it has to be put back before the same data is
// loaded.
bool Variable_Global_Check(IBuffer* buffer)
{
    if (buffer == nullptr) return false;
    int32_t declared = 0;
    if (!ReadS32(buffer, &declared) || declared != Variable_Global_DeclaredCount()) return false;
    for (int32_t i = 0; i < declared; ++i)
    {
        RValue value;
        // The value is discarded; reading it is what moves the buffer to the next item.
        RValue_Deserialise(&value, buffer);
    }
    int32_t flagCount = 0;
    if (!ReadS32(buffer, &flagCount) || !PlausibleCount(buffer, flagCount, 4)) return false;
    for (int32_t i = 0; i < flagCount; ++i)
    {
        RValue flag;
        if (buffer->Read(eBuffer_S32, &flag) != BUFFER_OK) return false;
    }
    int32_t memberCount = 0;
    if (!ReadS32(buffer, &memberCount) || !PlausibleCount(buffer, memberCount, 8)) return false;
    for (int32_t i = 0; i < memberCount; ++i)
    {
        int32_t slot = 0;
        if (!ReadS32(buffer, &slot)) return false;
        RValue value;
        RValue_Deserialise(&value, buffer);
    }
    return true;
}

bool Variable_GetOfTargetChecked(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out)
{
    if (Variable_GetOfTarget(target, slot, arrayIndex, out)) return true;
    Variable_ReportGetFailure(target, slot, arrayIndex);
    return false;
}

// Returns the object itself and does not test for usability, so deactivated or dead instances can
// come back. Negative ids other than self, other and global give nullptr, the all target included,
// since it names no single instance.
QFLObject* JS_FindInstance(QFLObject* self, QFLObject* other, int32_t id)
{
    switch (id)
    {
        case VARIABLE_TARGET_SELF:
            return self;
        case VARIABLE_TARGET_OTHER:
            return other;
        case VARIABLE_TARGET_GLOBAL:
            return g_pGlobal;
        default:
            break;
    }
    if (id >= VARIABLE_TARGET_FIRST_INSTANCE_ID) return Variable_FindInstance(id);
    if (id < 0) return nullptr;
    // An object index: its first instance (or one changing into it or being activated).
    QFLObject* first = nullptr;
    Variable_WalkTarget(id, true,
                        [&](QFLObject* instance, int32_t)
                        {
                            first = instance;
                            // Stops at the very first instance visited, whatever its state, unlike
                            // FirstUsableOfObject.
                            return false;
                        });
    return first;
}
