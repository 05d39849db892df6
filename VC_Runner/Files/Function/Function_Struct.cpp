// The struct and variable built-ins: variables of the global object, of instances and of structs
// read, written, tested, listed, counted and removed by name or by slot id, the member walk and the
// static structs.
#include "Function/Function_Misc.h"

#include <cstring>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Iterator.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_Exists.h"

namespace
{
// Each script call is resolved in two steps: the target argument becomes an object through
// StructWalkTargets or StructFirstTarget, and the name becomes a slot number, unless a "from hash"
// variant was handed the slot directly. Small shared helpers then test, read, write or remove that
// slot, so the by-name and by-slot built-ins end in the same code. Existence tests may go through
// several targets, while reads, writes and removals act on the first one only. A getter that finds
// nothing leaves its result untouched, which relies on the caller having preset it to undefined.
// InitStructFunctions binds the functions to their script names, several names often sharing one
// function.
constexpr char kStructDisposeName[] = "@@Dispose@@";
// One of these bits is enough to make an instance count as not alive in StructAlive.
constexpr uint32_t kStructDeadMask = INSTANCE_DEAD | INSTANCE_DEACTIVATED | INSTANCE_DEFERRED_DESTROY;

// Calls visit(object) for each object a target names, until it returns false: an object value is
// its object; anything else an id for the instance iterator with the call's self and other.
template <typename Visit> void StructWalkTargets(const RValue* target, QFLObject* self, QFLObject* other, Visit visit)
{
    // An object value is visited once and the visitor's answer is ignored, as there is nothing
    // further to walk. A null object pointer gives no visit at all, so callers see it as "no
    // target".
    if (target->Kind() == VALUE_OBJECT)
    {
        if (target->pObj != nullptr) visit(target->pObj);
        return;
    }
    InstanceIterator it;
    InstanceIterator::Position at = it.Start(KQGetInt32(target, 0), self, other, false);
    // The iterator moves on only after the visitor has returned true, so a visitor that returns
    // false ends the walk on the object it was just given.
    for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
        if (!visit(object)) return;
}

// Takes the first object by having the visitor store it and return false at once. Null means the
// target named nothing, and callers must test for it. No StructAlive test is made here, unlike in
// StructExistsOnTargets.
QFLObject* StructFirstTarget(const RValue* target, QFLObject* self, QFLObject* other)
{
    QFLObject* found = nullptr;
    StructWalkTargets(target, self, other,
                      [&](QFLObject* object)
                      {
                          found = object;
                          return false;
                      });
    return found;
}

// The kind is tested first because only an instance may be cast to Instance; structs and other
// objects have no such flags and count as alive.
bool StructAlive(const QFLObject* object)
{
    return object->m_objectKind != OBJECT_KIND_INSTANCE ||
           (static_cast<const Instance*>(object)->m_instanceFlags & kStructDeadMask) == 0;
}

// The slot of a name for a write: the built-in variable index, else the user slot id (added when
// new).
int32_t StructWriteSlot(const char* name)
{
    const int32_t builtin = Variable_BuiltIn_Find(name);
    return builtin >= 0 ? builtin : Code_Variable_FindOrAdd(name);
}

// The refusals of names that the setters report; the write still goes ahead when the report only
// marks the error.
void StructCheckName(const char* name, const char* emptyMessage)
{
    // Only a double @ at the start is refused: "@@x" raises, "@x" passes. Reading name[1] is in
    // bounds because name[0] is already known not to be the terminator.
    if (*name == 0)
        KQErrorText(emptyMessage);
    else if (name[0] == '@' && name[1] == '@')
        KQError("illegal to use internal names (names that start with @@)");
}

constexpr char kStructEmptyName[] = "variable_struct_set: illegal to use empty names";

// True as soon as one living target has the slot. With three instances of which only the second
// has it, the visitor returns true, then false, and the third is never looked at.
bool StructExistsOnTargets(const RValue* target, int32_t slot, QFLObject* self, QFLObject* other)
{
    bool exists = false;
    StructWalkTargets(target, self, other,
                      [&](QFLObject* object)
                      {
                          if (StructAlive(object) && Variable_ExistsBySlot(object, slot)) exists = true;
                          return !exists;
                      });
    return exists;
}

// Reads a variable into the result: undefined for a missing target, slot or value.
void StructGet(RValue* result, QFLObject* target, int32_t slot)
{
    if (target == nullptr || slot < 0) return;
    RValue value;
    // A member can be present yet unset; it is treated like a missing one, so the unset marker
    // never reaches a script.
    if (!Variable_GetValue(target, slot, ARRAY_INDEX_NONE, &value) || value.kind == VALUE_UNSET) return;
    *result = value;
}

// Does nothing for a missing target, a target without a member table, a negative slot or an absent
// member, so callers need no checks of their own.
void StructRemove(QFLObject* target, int32_t slot)
{
    if (target == nullptr || target->m_members == nullptr || slot < 0) return;
    RValue* cell = target->FindOwnMember(slot);
    if (cell == nullptr) return;
    // The order matters: the cell's value is released first, then the table entry that points to
    // the cell goes, and only then is the cell handed back. Giving it back earlier would leave the
    // table pointing at a cell open for reuse.
    cell->Clear();
    QFLObject::RemoveMemberEntry(target->m_members, slot);
    GC_LinkFreeValue(cell);
}

// Removal by name: the built-in index when the name is a built-in variable with an entry, else its
// user slot id.
void StructRemoveNamed(QFLObject* target, const char* name)
{
    if (target == nullptr || target->m_members == nullptr) return;
    const int32_t builtin = Variable_BuiltIn_Find(name);
    // A built-in name without an entry of its own falls through to the user slot, so a member
    // stored under the user id can still be removed.
    if (builtin >= 0 && target->FindOwnMember(builtin) != nullptr)
        StructRemove(target, builtin);
    else
        StructRemove(target, Code_Variable_FindSlot(name));
}

// The name is checked before the target is looked up, so a bad name is reported even when the
// target doesn't exist. StructWriteSlot runs only once a target is found, so a set on a missing
// target registers no new variable name.
void StructSet(QFLObject* self, QFLObject* other, const RValue* target, const char* name, const RValue* value)
{
    StructCheckName(name, kStructEmptyName);
    QFLObject* object = StructFirstTarget(target, self, other);
    if (object == nullptr) return;
    Variable_SetValue(object, StructWriteSlot(name), ARRAY_INDEX_NONE, value);
}

void F_VariableGlobalExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t slot = Variable_ReadSlot(KQGetString(args, 0));
    bool exists = false;
    if (g_pGlobal != nullptr && slot >= 0)
    {
        RValue value;
        // Both tests are needed: the read must succeed and the value must be set, so a global that
        // is known but unset counts as not existing.
        exists = Variable_GetValue(g_pGlobal, slot, ARRAY_INDEX_NONE, &value) && value.kind != VALUE_UNSET;
    }
    *result = RValue::MakeBool(exists);
}

void F_VariableGlobalGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* name = KQGetString(args, 0);
    const int32_t builtin = Variable_BuiltIn_Find(name);
    // Built-in indexes below g_InstanceVariableCount are not served through the global object: the
    // call ends quietly with the result as it was. With a count of 100, index 99 stops here and
    // index 100 is read from the global object.
    if (builtin >= 0 && builtin < g_InstanceVariableCount) return;
    StructGet(result, g_pGlobal, builtin >= 0 ? builtin : Code_Variable_Find(name));
}

void F_VariableGlobalSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* name = KQGetString(args, 0);
    const int32_t builtin = Variable_BuiltIn_Find(name);
    // The same cut-off as in F_VariableGlobalGet, so a name that can't be read this way can't be
    // written either, and no error is raised.
    if (builtin >= 0 && builtin < g_InstanceVariableCount) return;
    if (builtin >= 0)
    {
        if (g_pGlobal != nullptr) Variable_SetValue(g_pGlobal, builtin, ARRAY_INDEX_NONE, &args[1]);
        return;
    }
    // Reached only by names that are not built in; a name not seen before gets its slot here.
    Variable_Global_Set(Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, &args[1]);
}

void F_StructExists(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t slot = Variable_ReadSlot(KQGetString(args, 1));
    *result = RValue::MakeBool(StructExistsOnTargets(&args[0], slot, self, other));
}

void F_StructExistsFromHash(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    // The slot is used as given, with no name lookup, so it must come from the same numbering that
    // variable_get_hash hands out.
    const int32_t slot = KQGetInt32(args, 1);
    *result = RValue::MakeBool(StructExistsOnTargets(&args[0], slot, self, other));
}

void F_StructGet(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t slot = Variable_ReadSlot(KQGetString(args, 1));
    StructGet(result, StructFirstTarget(&args[0], self, other), slot);
}

void F_StructGetFromHash(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t slot = KQGetInt32(args, 1);
    StructGet(result, StructFirstTarget(&args[0], self, other), slot);
}

void F_StructSet(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    StructSet(self, other, &args[0], KQGetString(args, 1), &args[2]);
}

void F_StructSetFromHash(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t slot = KQGetInt32(args, 1);
    QFLObject* object = StructFirstTarget(&args[0], self, other);
    // A negative slot is dropped here, which covers the -1 that variable_get_hash returns for the
    // dispose name.
    if (object == nullptr || slot < 0) return;
    Variable_SetValue(object, slot, ARRAY_INDEX_NONE, &args[2]);
}

// variable_struct_set_pre (the new value) and variable_struct_set_post (the old one).
void StructSetPrePost(RValue* result, QFLObject* self, QFLObject* other, RValue* args, bool post)
{
    const char* name = KQGetString(args, 1);
    StructCheckName(name, post ? kStructEmptyName : "illegal to use empty names");
    QFLObject* object = StructFirstTarget(&args[0], self, other);
    if (object == nullptr) return;
    const int32_t slot = StructWriteSlot(name);
    const RValue* value = &args[2];
    if (object != g_pGlobal && slot > g_InstanceVariableCount)
    {
        // The scope is opened on the owning object before its cell is fetched and stays open
        // across the store, so the write is made in that object's context.
        GCContextScope context(object);
        RValue* cell = object->GetOwnSlot(slot);
        // The old value must be copied out before the next line overwrites the cell.
        if (post) *result = *cell;
        Array_SetOrAssign(cell, value, self, ARRAY_INDEX_NONE);
    }
    else
    {
        // Same rule on this path: the old value is read before the set. StructGet leaves the
        // result alone when there was no value.
        if (post) StructGet(result, object, slot);
        Variable_SetValue(object, slot, ARRAY_INDEX_NONE, value);
    }
    if (!post) *result = *value;
}

void F_VariableStructSetPre(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    StructSetPrePost(result, self, other, args, false);
}

void F_VariableStructSetPost(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    StructSetPrePost(result, self, other, args, true);
}

void F_StructNamesCount(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const QFLObject* object = StructFirstTarget(&args[0], self, other);
    // Scripts can tell the two empty cases apart: -1 means no target, 0 a target without members.
    // The count comes straight from the table, so it includes entries whose names F_StructGetNames
    // leaves out.
    if (object == nullptr)
        result->SetReal(-1);
    else
        result->SetReal(object->m_members != nullptr ? object->m_members->count : 0);
}

void F_StructGetNames(RValue* result, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    QFLArray* names = Array_Create();
    names->owner = g_pArrayOwner;
    // The array is stored in the result before the target is examined, so a missing target or one
    // without members still yields an empty array rather than undefined.
    RValue_SetArray(result, names);
    const QFLObject* object = StructFirstTarget(&args[0], self, other);
    if (object == nullptr || object->m_members == nullptr) return;
    const QFLMemberHash* members = object->m_members;
    // The table's count is an upper bound for the names. With 5 entries of which one is skipped,
    // the array is sized to 5, 4 names are stored, and the last resize trims it to 4.
    Array_Resize(names, members->count);
    int32_t stored = 0;
    GCContextScope context(names->holder);
    // Walks buckets, not members, so names come out in table order and scripts can't rely on the
    // order of creation. The second condition keeps writes inside the array.
    for (int32_t b = 0; b < members->capacity && stored < names->length; ++b)
    {
        const QFLMemberEntry& entry = members->entries[b];
        // A zero hash marks an empty bucket, whose slot and cell must not be used.
        if (entry.hash == 0) continue;
        const char* name = Code_Variable_GetName(static_cast<int32_t>(entry.slot));
        if (std::strncmp(name, "<u", 2) == 0) continue;
        RValue text;
        RValue_SetString(&text, name);
        names->items[stored++] = text;
    }
    Array_Resize(names, stored);
}

void F_StructRemove(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const char* name = KQGetString(args, 1);
    StructRemoveNamed(StructFirstTarget(&args[0], self, other), name);
}

void F_StructRemoveFromHash(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    const int32_t slot = KQGetInt32(args, 1);
    StructRemove(StructFirstTarget(&args[0], self, other), slot);
}

void F_VariableGetHash(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* name = KQGetString(args, 0);
    // The name is registered if it is new, so a script can fetch the slot before any variable of
    // that name has been written. The dispose name gets -1, which the read, write and remove
    // helpers ignore.
    result->SetReal(std::strcmp(name, kStructDisposeName) == 0 ? -1 : Code_Variable_FindOrAdd(name));
}

void F_StructForeach(RValue*, QFLObject* self, QFLObject* other, int32_t, RValue* args)
{
    // Only an object value is accepted; unlike the other built-ins, a number is not resolved to an
    // instance here.
    if (args[0].kind != VALUE_OBJECT)
    {
        KQError("struct_foreach :: argument 0 should be of type struct");
        return;
    }
    QFLObject* object = args[0].pObj;
    RValue* method = KQGetMethod(args, 1, self, other);
    if (object == nullptr || method == nullptr) return;
    // The method and the struct are copied into locals because the callback runs script code that
    // may change the places the arguments came from.
    const RValue callback(*method);
    const RValue hold(args[0]);
    // The table is read again for every bucket: the callback may add members (growing it) or
    // remove them.
    for (int32_t b = 0; object->m_members != nullptr && b < object->m_members->capacity; ++b)
    {
        // The entry is copied, not referenced, since the callback may replace the table. Its value
        // is likewise copied into the arguments before the call, so the callback receives the
        // value and not the live cell.
        const QFLMemberEntry entry = object->m_members->entries[b];
        if (entry.hash == 0) continue;
        RValue arguments[2];
        RValue_SetString(&arguments[0], Code_Variable_GetName(static_cast<int32_t>(entry.slot)));
        arguments[1] = *entry.cell;
        RValue discarded;
        // The callback's return value is dropped, so it can't end the walk early.
        JS_CallMethodValue(self, other, &discarded, &callback, 2, arguments);
    }
}

void F_StaticGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    QFLObject* found = nullptr;
    const RValue* v = &args[0];
    // Instances are excluded on purpose of the branch: they, like plain numbers, go to the lookup
    // by id in the else part.
    if (v->kind == VALUE_OBJECT && v->pObj != nullptr && v->pObj->m_objectKind != OBJECT_KIND_INSTANCE)
    {
        const QFLObject* object = v->pObj;
        const bool method = object->m_objectKind == OBJECT_KIND_METHOD && object->m_className != nullptr &&
                            std::strcmp(object->m_className, "method") == 0;
        // A method value answers with the static struct of the function it wraps, held in
        // m_constructPrototype; other objects answer with their own prototype. The kind test
        // before it is what makes the cast valid.
        found = method ? static_cast<const QFLMethod*>(object)->m_constructPrototype : object->m_prototype;
    }
    else
        found = Code_GetStaticStruct(KQGetInt32(args, 0));
    if (found == nullptr) return;
    result->pObj = found;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

void F_StaticSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    QFLObject* object = KQGetStruct(args, 0);
    if (object == nullptr) return;
    QFLObject* staticStruct = KQGetStruct(args, 1);
    if (staticStruct == nullptr) return;
    // Follows the prototype chain upward from the new static struct. If B's prototype is A,
    // static_set(A, B) visits B, then A, finds the target and refuses, since the link would close
    // a loop. Passing the same struct twice is caught on the first step.
    for (const QFLObject* p = staticStruct; p != nullptr; p = p->m_prototype)
        if (p == object)
        {
            KQError("static_set :: infinite loop detected, unable to set");
            return;
        }
    object->m_prototype = staticStruct;
    // Must accompany the pointer store, so the collector learns of the new reference from object
    // to staticStruct.
    GC_WriteBarrier(object, staticStruct);
}
} // namespace

// Entry point for native callers. The name is a single value rather than an argument list, so it
// is read as argument 0; the checks and the write are those of the script built-in.
void QFL_variable_struct_set(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name,
                             const RValue* value)
{
    StructSet(self, other, target, KQGetString(name, 0), value);
}

void QFL_variable_struct_remove(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name)
{
    StructRemoveNamed(StructFirstTarget(target, self, other), KQGetString(name, 0));
}

// The number is the argument count. The functions index args without looking at argc, so it must
// cover the highest index used: F_StructSet reads args[2] and is registered with 3. Changing a
// shared function such as F_StructGet changes its instance, struct and short names together.
void InitStructFunctions()
{
    Code_Function_Add("variable_global_exists", F_VariableGlobalExists, 1);
    Code_Function_Add("variable_global_get", F_VariableGlobalGet, 1);
    Code_Function_Add("variable_global_set", F_VariableGlobalSet, 2);
    Code_Function_Add("variable_instance_exists", F_StructExists, 2);
    Code_Function_Add("variable_instance_get", F_StructGet, 2);
    Code_Function_Add("variable_instance_set", F_StructSet, 3);
    Code_Function_Add("variable_instance_get_names", F_StructGetNames, 1);
    Code_Function_Add("variable_instance_names_count", F_StructNamesCount, 1);
    Code_Function_Add("variable_struct_exists", F_StructExists, 2);
    Code_Function_Add("variable_struct_get", F_StructGet, 2);
    Code_Function_Add("variable_struct_set", F_StructSet, 3);
    Code_Function_Add("variable_struct_set_pre", F_VariableStructSetPre, 3);
    Code_Function_Add("variable_struct_set_post", F_VariableStructSetPost, 3);
    Code_Function_Add("variable_struct_get_names", F_StructGetNames, 1);
    Code_Function_Add("variable_struct_names_count", F_StructNamesCount, 1);
    Code_Function_Add("variable_struct_remove", F_StructRemove, 2);
    Code_Function_Add("struct_exists", F_StructExists, 2);
    Code_Function_Add("struct_exists_from_hash", F_StructExistsFromHash, 2);
    Code_Function_Add("struct_get", F_StructGet, 2);
    Code_Function_Add("struct_get_from_hash", F_StructGetFromHash, 2);
    Code_Function_Add("struct_set", F_StructSet, 3);
    Code_Function_Add("struct_set_from_hash", F_StructSetFromHash, 3);
    Code_Function_Add("struct_get_names", F_StructGetNames, 1);
    Code_Function_Add("struct_names_count", F_StructNamesCount, 1);
    Code_Function_Add("struct_remove", F_StructRemove, 2);
    Code_Function_Add("struct_remove_from_hash", F_StructRemoveFromHash, 2);
    Code_Function_Add("variable_get_hash", F_VariableGetHash, 1);
    Code_Function_Add("struct_foreach", F_StructForeach, 2);
    Code_Function_Add("static_get", F_StaticGet, 1);
    Code_Function_Add("static_set", F_StaticSet, 2);
}
