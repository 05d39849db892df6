// Variable access: reading and writing a variable of an object (a struct or an instance), of a
// target given as a number (an instance id, an object index or one of the special targets) and of
// the global object; the declared-global flags. Main thread only.
//
// Every member goes through the object's one storage rule (QFLObject::FindOwnSlot/GetOwnSlot): a
// slot inside the fixed members is that entry, any other slot (user and global slots from 100000
// on always) lives in the member hash.
//
// Array index arguments take ARRAY_INDEX_NONE (0x80000000) for "no index".
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

struct RValue;
class QFLObject;
class IBuffer;
struct VariableWithWalk;

// Target numbers: where a variable lives.
constexpr int32_t VARIABLE_TARGET_SELF = -1;
constexpr int32_t VARIABLE_TARGET_OTHER = -2;
constexpr int32_t VARIABLE_TARGET_ALL = -3;
constexpr int32_t VARIABLE_TARGET_NOONE = -4;
constexpr int32_t VARIABLE_TARGET_GLOBAL = -5;
// With also takes these: self named again, and the local scope (no instance).
constexpr int32_t VARIABLE_TARGET_SELF_ALIAS = -6;
constexpr int32_t VARIABLE_TARGET_LOCAL = -7;
// 0 .. 99999 name an object index, 100000 and above an instance id.
constexpr int32_t VARIABLE_TARGET_FIRST_INSTANCE_ID = 100000;

// ---- Instances behind targets ---------------------------------------------------------------------
// The instances, their room and their objects live above this layer; the instance module installs
// what targets need of them. With nothing installed no target names an instance, there is no
// current room and no object has a name.
struct VariableInstanceHooks
{
    // Calls visit(instance, from, context) for each instance the target names, in order, until visit
    // returns false: -3 the current room's active list; an object index its and its descendants'
    // instances (from 0), then those changing into it (1), then (with `activations`) those being
    // activated (2). Each instance is handed over once. Flags are not looked at.
    void (*walk)(int32_t target, bool activations,
                 bool (*visit)(QFLObject* instance, int32_t from, void* context), void* context);
    // Appends to `out` what `with` visits of the target, in the walk's order (activations
    // included): the instances that `active` accepts.
    void (*collectActive)(int32_t target, std::vector<QFLObject*>* out);
    // None of dead, deactivated, waiting for a deferred destroy.
    bool (*usable)(const QFLObject* instance);
    // Neither dead nor waiting for a deferred destroy.
    bool (*live)(const QFLObject* instance);
    // Created, and none of dead, deactivated, waiting for a deferred destroy (what `with` visits).
    bool (*active)(const QFLObject* instance);
    int32_t (*objectIndex)(const QFLObject* instance);
    int32_t (*id)(const QFLObject* instance);
    float (*depth)(const QFLObject* instance);
    // The name of an instance's object; null when it has no object record.
    const char* (*instanceObjectName)(const QFLObject* instance);
    // The name of an object index; null when no such object exists.
    const char* (*objectName)(int32_t objectIndex);
    bool (*roomExists)();
    // Starts the walk of `with` over -3 or an object index (see VariableWithWalk): the instances of
    // the pending lists it visits go into walk->list, and the cursor stands on the end of the room's
    // active list or of the object's own list.
    void (*startWith)(int32_t target, VariableWithWalk* walk);
    // The next instance the cursor's list gives `with`, stepping the cursor past it (null once the
    // list is done; the cursor is then null too).
    QFLObject* (*nextWith)(VariableWithWalk* walk);
    // True when the walk of `with` over the object index could give nothing: no such object, or
    // none of its list and nothing in the pending lists (false may still give nothing).
    bool (*withGivesNothing)(int32_t objectIndex);
};
extern VariableInstanceHooks g_VariableInstanceHooks;
void Variable_InstallInstanceHooks(const VariableInstanceHooks& hooks);

// ---- with walks ----------------------------------------------------------------------------------
// A `with` statement's walk of "all" or an object index while its body runs. It visits exactly what
// `collectActive` would collect at the statement's start, last found first: what the pending lists
// give (a few) is collected at the start into `list`, and the room's or the object's own list is
// walked from its end as the body asks for the next instance, so that a body that stops early does
// not pay for the whole list. Whatever may change what that walk gives (an instance joining or leaving
// the room's or an object's list other than at its end, or becoming or ceasing to be one `with`
// visits) first settles every walk in progress (Instance_SettleWithWalks): the rest of its list
// goes into `list`, as its start would have collected it.
struct VariableWithWalk
{
    // Still to come before the cursor's: list[0 .. left), handed out from the back.
    std::vector<QFLObject*>* list = nullptr;
    size_t left = 0;
    // The list entry to look at next (the instance module's own), null once there is none.
    void* cursor = nullptr;
    // The cursor is on the room's active list, else on an object's list.
    bool roomList = false;
    // In the chain of walks with a cursor, newest first.
    bool linked = false;
    VariableWithWalk* outer = nullptr;
    VariableWithWalk* inner = nullptr;
};
// The newest walk with a cursor, null when none.
extern VariableWithWalk* g_VariableWithWalks;
inline void Variable_LinkWithWalk(VariableWithWalk* walk)
{
    walk->outer = g_VariableWithWalks;
    walk->inner = nullptr;
    if (g_VariableWithWalks != nullptr) g_VariableWithWalks->inner = walk;
    g_VariableWithWalks = walk;
    walk->linked = true;
}
inline void Variable_UnlinkWithWalk(VariableWithWalk* walk)
{
    if (!walk->linked) return;
    (walk->inner != nullptr ? walk->inner->outer : g_VariableWithWalks) = walk->outer;
    if (walk->outer != nullptr) walk->outer->inner = walk->inner;
    walk->outer = walk->inner = nullptr;
    walk->linked = false;
}

// The instance of an id, dead and deactivated ones included, from the instance id map, which installs
// its lookup; null when none (always, with none installed).
using VariableInstanceFinder = QFLObject* (*)(int32_t id);
void Variable_SetInstanceFinder(VariableInstanceFinder finder);
QFLObject* Variable_FindInstance(int32_t id);
// True for an instance object (of any state).
bool Variable_IsInstance(const QFLObject* object);

// The first instance an id names: -1 self, -2 other, -5 the global object, 100000 and above the
// instance with that id (dead and deactivated ones included), an object index its first instance
// (or one changing into it or being activated); null for anything else and when none is found.
QFLObject* JS_FindInstance(QFLObject* self, QFLObject* other, int32_t id);

// Calls f(instance, from) for each instance the target names (see VariableInstanceHooks::walk); f
// returns false to stop.
template <typename F> void Variable_WalkTarget(int32_t target, bool activations, F&& f)
{
    if (g_VariableInstanceHooks.walk == nullptr) return;
    g_VariableInstanceHooks.walk(
        target, activations,
        [](QFLObject* instance, int32_t from, void* context)
        { return (*static_cast<std::remove_reference_t<F>*>(context))(instance, from); },
        &f);
}

// The size the declared-global flags get from Variable_Global_Init.
constexpr int32_t VARIABLE_GLOBAL_FLAG_COUNT = 10000;

// The object a variable read is going through (accessor members are read on it); set around each
// member read and restored afterwards.
extern QFLObject* g_VariableReadOwner;
// Set by target reads that found no instance; consulted, with the array index error of the array
// reads (g_ArrayIndexError), to choose the failure message.
extern bool g_VariableMissingInstance;
// Clears both before a lookup.
void Variable_ClearLookupFlags();

// Reads variable `slot` of `object` into `out`. An instance's instance built-ins go to their getters;
// otherwise the own member, else the first prototype that has it (element `arrayIndex` unless
// ARRAY_INDEX_NONE). When the variable exists nowhere: with `create`, a new empty array member is
// made and read; without, out becomes unset and the result is false.
bool Variable_GetValue(QFLObject* object, int32_t slot, int32_t arrayIndex, RValue* out, bool create = false,
                       bool reserved = false);
// Writes variable `slot` of `object`. An instance's instance built-ins go to their setters (a
// read-only one raises "unable to set built in variable %s\n" and gives false); on any other object a
// built-in's slot id is an ordinary member. A prototype's property accessor takes the write when the
// object has no own member; otherwise the own member is made when missing and assigned.
bool Variable_SetValue(QFLObject* object, int32_t slot, int32_t arrayIndex, const RValue* value);
// A check of writes to instance variables (built-in ones included) that a higher layer installs
// (null: none); true refuses the write, after the check raised its script error.
using VariableWriteCheck = bool (*)(QFLObject* object, const char* name);
void Variable_SetWriteCheck(VariableWriteCheck check);
// The installed write check (null: none).
VariableWriteCheck Variable_GetWriteCheck();

// The target read without messages (-3 the first usable active instance, 0..99999 the first usable
// instance of the object index, >= 100000 the live instance of that id); false, with the
// missing-instance flag, when there is none.
bool Variable_GetOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out, bool create = false,
                          bool reserved = false);
// Compiled code's target read, with messages: an instance id or an object index that names no usable
// instance reads nothing and succeeds (out untouched); -5 the global object; -4 undefined; -3 the
// first usable active instance (no room: false without a message). A failed read raises (in this
// order) the array index message, the missing-instance message or "Variable Get %d (%d, %d)".
bool Variable_GetOfId(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out, bool create = false,
                      bool reserved = false);
// Raises the failure message of a target read (see Variable_GetOfId).
void Variable_ReportGetFailure(int32_t target, int32_t slot, int32_t arrayIndex);
// Reads variable `slot` (element `arrayIndex`, ARRAY_INDEX_NONE for none) of the target (-3 the first
// active instance, 0..99999 the first instance of that object, >= 100000 the instance of that id)
// into `out`. A failed read raises the array index message, "Unable to find any instance for object
// index '%d' name '%s'" when no instance matched, or "Variable Get %d (%d, %d)".
bool Variable_GetOfTargetChecked(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);

// Compiled code's read through a value: an object value reads that object (failure: the array index
// message, the missing-instance message or "Unable to get variable %s from object %p\n"); a number
// (reals truncated, int32 and references by their low 32 bits, anything else RValue_ToInt32) is a
// target for Variable_GetOfId.
bool KQGetVariable(const RValue* value, int32_t slot, int32_t arrayIndex, RValue* out, bool create = false,
                   bool reserved = false);
// Compiled code's checked read through a value: a number (real, int32, int64, bool, reference) is a
// target read through Variable_GetOfTargetChecked, where -1 means self and -2 other; an object value
// reads that object; any other kind reads nothing and gives false.
bool KQGetVariableOfTarget(const RValue* value, int32_t slot, int32_t arrayIndex, RValue* out,
                           QFLObject* self, QFLObject* other);
// Compiled code's write of a user variable: an object value through Variable_SetValue, anything else
// through Variable_SetOfId.
bool KQSetVariable(const RValue* value, int32_t slot, int32_t arrayIndex, const RValue* newValue);
// Compiled code's write of any variable, built-ins included: a number through
// Variable_SetOfIdChecked, an object value through Variable_SetValue; any other kind gives false.
bool KQSetVariableOfTarget(const RValue* value, int32_t slot, int32_t arrayIndex, const RValue* newValue);

// Stores the member directly (no built-in setter) on every usable instance the target names: -3 all
// active instances, >= 100000 the live instance of that id (deactivated included), 0..99999 the
// object's instances. True for every non-negative target and -3, even when nothing was written.
bool Variable_SetOfId(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value);
// Writes through Variable_SetValue on every usable instance the target names; no instance raises
// "Unable to find any instance for object index '%d'" (-3, instance ids) or
// "Unable to find any instance for object index '%d' name '%s'" (object indices). The result is that
// of the last write; false when nothing was written.
bool Variable_SetOfIdChecked(int32_t target, int32_t slot, int32_t arrayIndex, const RValue* value);

// The instance an object index (its first usable instance) or an instance id names; raises
// "Unable to find any instance for object index '%d' name '%s'" and gives null when there is none.
QFLObject* Instance_FindFirst(int64_t id);
// The name of what a target denotes, for error messages: "function" for a method, "accessor" for an
// accessor pair, an instance's object name, else the class name without a leading "qfl_Script_"
// ("struct" for the classes of struct literals); "<unknown_object>" (and the missing-instance flag)
// when the target denotes nothing.
const char* Variable_GetTargetName(int32_t target, QFLObject* self, QFLObject* other);

// The declared-global flags: one flag per user slot 100000 + i. Init sizes them to 10000, all clear.
void Variable_Global_Init();
// True when slot >= 100000, slot - 100000 is below the flags' size and that flag is set.
bool Variable_IsDeclaredGlobal(int32_t slot);
int32_t Variable_Global_FlagCount();
// Frees the flags (size 0).
void Variable_Global_FreeFlags();

// Reads global `slot` (made when missing) into `out`; with `create` a member that is no array becomes
// a new empty array first. An unset global named like a built-in function reads as a method object
// calling that built-in. False when there is no global object.
bool Variable_Global_Get(int32_t slot, int32_t arrayIndex, RValue* out, bool create = false,
                         bool reserved = false);
// Writes global `slot` (element `arrayIndex` unless ARRAY_INDEX_NONE); the member keeps the value
// flags it had, or gets flags 7 when it was unset. False when there is no global object.
bool Variable_Global_Set(int32_t slot, int32_t arrayIndex, const RValue* value);

// The number of declared global slots: the fixed members of the global object (0 without one).
int32_t Variable_Global_DeclaredCount();
// The globals' part of a saved game: s32 N (the declared count) and the N fixed members; s32 F (the
// size of the declared-global flags) and F s32 flags (1 or 0); s32 K (the members of the global
// object's member hash) and K pairs {s32 slot id, value}, in the hash's bucket order. Values are in
// the form of RValue_Serialise. False when the buffer refused a write.
bool Variable_Global_Save(IBuffer* buffer);
// Reads that form back. A declared count other than the current one raises "Save game format has
// changed" and reads nothing more (false). A member count other than the current one raises it too
// and the load goes on; the members are stored as Variable_Global_Set stores them. Counts that cannot
// be (negative, or more than the remaining bytes could hold) and a count or slot id cut short raise it
// as well and give false. A value that cannot be read back (a pointer) reads as undefined.
bool Variable_Global_Load(IBuffer* buffer);
// Walks that form without storing anything: false when Variable_Global_Load would refuse it (a
// declared count other than the current one, a count that cannot be, a count or slot id cut short).
// Raises nothing.
bool Variable_Global_Check(IBuffer* buffer);
