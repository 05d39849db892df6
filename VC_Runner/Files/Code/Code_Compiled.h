// The helper layer for game code written in the shape of compiled script code. A game function
// reads like its script while doing exactly what compiled code does:
//
//     // function trigger_event(name, amount) {
//     //     show_debug_message(name);
//     //     return amount;
//     // }
//     RValue* sample::qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result,
//                                              int32_t argc, RValue** args)
//     {
//         qfl::ScriptFrame frame(info::qfl_Script_trigger_event, self, other, result, argc, args);
//         frame.Line();
//         frame.Call(fn::show_debug_message, frame.Arg(0));
//         frame.Line();
//         return frame.Return(frame.Arg(1));
//     }
//
// - The function's names, code index and entry come from the game's function list
//   (Code_CompiledList.h); `info::` holds what its frame needs.
// - ScriptFrame / EventFrame push the function's StackTraceRecord on entry and pop it on every way
//   out; `frame.Line();` above each statement stores the statement's line (the game's own file and
//   line; an explicit number where a trace is to show one). ScriptFrame sets the result to
//   undefined first and reads missing arguments as g_undefinedRV.
// - The frame carries self and other (it refers to the function's own two variables, which `with`
//   changes): frame.Call a built-in through its linked FunctionNameRecord (as KQCallBuiltin) or another
//   compiled function directly, frame.CallMethod a method value (KQCallMethod), frame.CallMember a
//   struct's method member; every call returns its result by value.
// - Variables are reached by the slot of their linked name record: members of an object (self, a
//   struct, the global object) through the object's member operations, each store bracketed by
//   GC_PushContext / GC_PopContext; built-in variables of self through the built-in variable table.
//   A member name keeps an inline cache of what the first prototypes hold under it (a class's
//   methods and static members) and of the objects whose own lookup missed before, checked at each
//   use; a method value with compiled code is called directly, as KQCallMethod would call it.
// - `with`, `new`, method values, struct classes whose methods are made once and shared; the value
//   vocabulary (Code_CompiledValues.h) and try/catch/finally (Code_CompiledTry.h).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledTry.h"
#include "Code/Code_CompiledValues.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/Code_With.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Support/DS_List.h"
#include "Support/DS_Tables.h"
#include "Platform/TextHash.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "Variable/Variable_Exists.h"

namespace qfl
{
// The engine's hash of a text, eight bytes a step, for the game's own indexes of keys.
inline size_t TextHash(std::string_view text)
{
    return Hash_Text(text);
}

// Where a statement of game code stands, taken at the call site as std::source_location would be.
// It is made from the compiler builtins because the fuzz build's clang has no std::source_location.
struct SourceLocation
{
    const char* fileName;
    uint32_t lineNumber;

    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            uint32_t line = __builtin_LINE())
    {
        return SourceLocation{file, line};
    }
    constexpr const char* file_name() const { return fileName; }
    constexpr uint32_t line() const { return lineNumber; }
};

// ---- names ---------------------------------------------------------------------------------------

// The kinds of name record a game's code uses, one type each so that a built-in variable cannot be
// read as a member (or a member through the built-in table). The engine links them all as
// VariableNameRecords.
// A global name keeps the bucket of the global object's member hash where its variable was last
// found (QFLObject::FindOwnSlotNear).
struct GlobalName : VariableNameRecord
{
    mutable uint32_t bucket = 0;
};
// A member name carries the inline cache of its inherited reads: what the first prototype of an
// object holds under the name, kept for up to four prototypes (the oldest entry makes way for a
// new one), so that every site reading a method or other static member of a class finds it without
// searching the prototype's members. An entry is checked at each use: the object has no own member
// of that slot (the object's own lookup runs first, every time), the object's prototype is the
// entry's, the slot is the one linked now, the cell epoch has not moved since the entry was made
// (the cell is still the prototype's member) and the cell holds no property accessor.
//
// An entry also names the last object whose own lookup missed before it was read through it, with
// that object's member stamp. A method call on that object again (KnownInherited) skips the own
// lookup while the entry holds, the stamp has not moved (the object gained no own member) and the
// epoch has not moved (the object lost none, was not cleared, freed or reused): long-lived objects
// such as the game's managers call their class's methods without probing their own members.
//
// The name also keeps the bucket of a member hash where its own member was last found, looked at
// first by the own lookups of Get, View, OwnCell and Set (QFLObject::FindOwnSlotNear): the structs
// of one class and the instances of one object have their members in the same buckets.
struct MemberName : VariableNameRecord
{
    struct InheritedEntry
    {
        const QFLObject* prototype = nullptr;
        RValue* cell = nullptr;
        uint64_t epoch = 0;
        int32_t slot = -1;
        uint32_t stamp = 0;              // `object`'s member stamp when its own lookup missed
        const QFLObject* object = nullptr; // the last object read through the entry past its own lookup
        const QFLObject* method = nullptr; // the method with compiled code the cell held then, or null
    };
    static constexpr int32_t kInheritedEntries = 4;
    mutable InheritedEntry inherited[kInheritedEntries] = {};
    mutable uint32_t nextInherited = 0;
    mutable uint32_t bucket = 0;

    // The object's own cell of this member (FindOwnSlot), its bucket tried first.
    [[gnu::always_inline]] RValue* Own(const QFLObject* object) const
    {
        return object->FindOwnSlotNear(slot, bucket);
    }
    // The object's own cell of this member when it is a fixed slot or sits in the bucket where the
    // name last found it; null otherwise, also when the hash holds it elsewhere (the caller then
    // takes Own). Nothing is called, so a caller that only reads can stay without a frame.
    [[gnu::always_inline]] const RValue* OwnAtBucket(const QFLObject* object) const
    {
        if (object->m_fixed != nullptr &&
            static_cast<uint32_t>(slot) < static_cast<uint32_t>(object->m_fixedCount))
            return &object->m_fixed[slot];
        const QFLMemberEntry* entries = object->m_memberEntries;
        if (entries == nullptr) return nullptr;
        const QFLMemberEntry& guess = entries[bucket & object->m_memberMask];
        return guess.slot == static_cast<uint32_t>(slot) && guess.hash != 0 ? guess.cell : nullptr;
    }

    // The cell `prototype` (an object's first prototype) holds for this member, null when it holds
    // none or holds a property accessor (the caller then takes the full lookup). `missed`, when
    // given, is an object with that first prototype whose own lookup of the slot has just missed:
    // the entry remembers it for KnownInherited.
    RValue* Inherited(QFLObject* prototype, const QFLObject* missed = nullptr) const
    {
        const uint64_t epoch = QFLObject::CellEpoch();
        for (InheritedEntry& entry : inherited)
        {
            if (entry.prototype != prototype) continue;
            if (entry.epoch == epoch && entry.slot == slot)
            {
                if (qfl_object_detail::IsPropertyValue(entry.cell)) return nullptr;
                Remember(entry, missed);
                return entry.cell;
            }
            return Refill(entry, prototype, epoch, missed);
        }
        InheritedEntry& entry = inherited[nextInherited++ % kInheritedEntries];
        return Refill(entry, prototype, epoch, missed);
    }
    // The inherited cell a read of this member gives `object` when an entry remembers the object's
    // own lookup missing and nothing since can have given it an own member; else null (the caller
    // takes Get).
    // At most one entry is of the object's first prototype (Inherited keeps one per prototype):
    // the entries are searched, unrolled, for that one naming the object, and only it is checked.
    const RValue* KnownInherited(const QFLObject* object) const
    {
        const QFLObject* prototype = object->m_prototype;
        const InheritedEntry* found = nullptr;
#pragma GCC unroll 4
        for (const InheritedEntry& entry : inherited)
            if (entry.object == object && entry.prototype == prototype) found = &entry;
        if (found == nullptr || found->stamp != object->m_memberStamp || found->slot != slot ||
            found->epoch != QFLObject::CellEpoch() || qfl_object_detail::IsPropertyValue(found->cell))
            return nullptr;
        return found->cell;
    }
    // The method with compiled code a call of this member on `object` calls, when KnownInherited
    // would give its cell and the cell still holds the method it held when the entry named the
    // object; else null (the caller takes the full call). The epoch has not moved since then, so the
    // method is the same object, not freed or reused: it is still a method, and the cell holds no
    // accessor. The entry naming the object is the only one of its first prototype, so the search
    // ends at it.
    const QFLObject* KnownMethod(const QFLObject* object) const
    {
        const QFLObject* prototype = object->m_prototype;
#pragma GCC unroll 4
        for (const InheritedEntry& entry : inherited)
        {
            if (entry.object != object || entry.prototype != prototype) continue;
            if (entry.method == nullptr || entry.stamp != object->m_memberStamp || entry.slot != slot ||
                entry.epoch != QFLObject::CellEpoch())
                return nullptr;
            const RValue* cell = entry.cell;
            return (cell->kind & KIND_MASK) == VALUE_OBJECT && cell->pObj == entry.method ? entry.method
                                                                                          : nullptr;
        }
        return nullptr;
    }
    // KnownMethod for an object the name's cache does not know: another struct of the class than
    // the one the entry of its first prototype names (the structs of one pool called in turn), or
    // the one it names after the object gained another member. While that entry holds a method with
    // compiled code, the object's own lookup is made, and when it misses the entry names the object
    // with its member stamp (KnownInherited and KnownMethod know it from then on) and gives what
    // KnownMethod would. Null otherwise.
    const QFLObject* MethodPastOwn(const QFLObject* object) const
    {
        const QFLObject* prototype = object->m_prototype;
        if (prototype == nullptr) return nullptr;
        for (InheritedEntry& entry : inherited)
        {
            if (entry.prototype != prototype) continue;
            if (entry.method == nullptr || entry.slot != slot || entry.epoch != QFLObject::CellEpoch() ||
                Own(object) != nullptr)
                return nullptr;
            entry.object = object;
            entry.stamp = object->m_memberStamp;
            const RValue* cell = entry.cell;
            return (cell->kind & KIND_MASK) == VALUE_OBJECT && cell->pObj == entry.method ? entry.method
                                                                                          : nullptr;
        }
        return nullptr;
    }
    // What a read of this member gives `object` when its own lookup found `own` (null, or a cell
    // holding a property accessor): an inherited member through the cache above, else the full
    // read. Out of line, so that the own member read stays a few instructions wherever it stands.
    [[gnu::noinline]] const RValue& ReadPastOwn(QFLObject* object, const RValue* own) const
    {
        if (own == nullptr && object->m_prototype != nullptr)
        {
            if (const RValue* found = Inherited(object->m_prototype, object)) return *found;
        }
        return *object->ReadMember(slot);
    }

  private:
    static void Remember(InheritedEntry& entry, const QFLObject* missed)
    {
        if (missed == nullptr) return;
        entry.object = missed;
        entry.stamp = missed->m_memberStamp;
        const RValue* cell = entry.cell;
        const bool method = cell->Kind() == VALUE_OBJECT && cell->pObj != nullptr && cell->pObj->IsMethod() &&
                            static_cast<const QFLMethod*>(cell->pObj)->m_compiled != nullptr;
        entry.method = method ? cell->pObj : nullptr;
    }
    RValue* Refill(InheritedEntry& entry, QFLObject* prototype, uint64_t epoch, const QFLObject* missed) const
    {
        RValue* cell = prototype->FindOwnSlot(slot);
        if (cell == nullptr || qfl_object_detail::IsPropertyValue(cell))
        {
            entry = InheritedEntry{};
            return nullptr;
        }
        entry = InheritedEntry{prototype, cell, epoch, slot};
        Remember(entry, missed);
        return cell;
    }
};
struct BuiltinVariableName : VariableNameRecord
{
};

// What a compiled function's frame needs: its table name ("@" form) and its code index.
struct FunctionInfo
{
    const char* name;
    uint32_t codeIndex;
};

class StructClass;

namespace detail
{
template <typename... A> std::array<RValue*, sizeof...(A)> Pointers(const A&... args)
{
    static_assert((std::is_same_v<A, RValue> && ...), "arguments are values (qfl::Real, qfl::Text, ...)");
    return {{const_cast<RValue*>(&args)...}};
}
// Frame call arguments: values as they are, named targets as their numbers (a temporary that lives
// to the end of the call's statement).
inline const RValue& AsValue(const RValue& value)
{
    return value;
}
inline RValue AsValue(NamedTarget target)
{
    return target;
}
} // namespace detail

// ---- variables -----------------------------------------------------------------------------------

// The member reads and frame set-up below are forced inline: they stand in every statement of game
// code, whose functions are large enough that the compiler would otherwise call them, saving
// registers and passing their arguments on the stack for a few instructions of work.

// Member `variable` of an object for reading (own, else along the prototypes).
inline const RValue& Get(QFLObject* object, const VariableNameRecord& variable)
{
    return *object->ReadMember(variable.slot);
}
// The same for a member name: an own member inline, an inherited member of the first prototype
// through the name's cache.
[[gnu::always_inline]] inline const RValue& Get(QFLObject* object, const MemberName& variable)
{
    const RValue* own = variable.Own(object);
    if (own != nullptr && !qfl_object_detail::IsPropertyValue(own)) return *own;
    return variable.ReadPastOwn(object, own);
}
namespace detail
{
// The own member cell for a store (GetMemberForWrite), found inline when it exists.
inline RValue* WriteCell(QFLObject* object, int32_t slot)
{
    RValue* cell = object->FindOwnSlot(slot);
    return cell != nullptr ? cell : object->GetMemberForWrite(slot);
}
// A store that the collector sees (a reference stored or overwritten, or a new member), with the
// object as its context. Out of line: the plain store below stays a few instructions.
[[gnu::noinline]] inline void SetTracked(QFLObject* object, int32_t slot, const RValue& value)
{
    GC_PushContext(object);
    *WriteCell(object, slot) = value;
    GC_PopContext(1);
}
} // namespace detail
namespace detail
{
// The store of Set into member `slot`, whose own cell (FindOwnSlot) is `own`.
[[gnu::always_inline]] inline void SetOwnFound(QFLObject* object, RValue* own, int32_t slot, const RValue& value)
{
    constexpr uint32_t kTracked = KIND_MASK_OWNS_REF | KIND_MASK_DROPPABLE;
    if (own != nullptr && !KindIn(own->Kind(), kTracked) && !KindIn(value.Kind(), kTracked))
    {
        own->v64 = value.v64;
        own->flags = value.flags;
        own->kind = value.kind;
        return;
    }
    SetTracked(object, slot, value);
}
} // namespace detail
// Stores into member `variable` of an object, with the object as the collector's context.
// A value that holds no reference over an own cell that holds none (a real over a real, the usual
// store) only copies bits and tells the collector nothing, so it takes no context.
[[gnu::always_inline]] inline void Set(QFLObject* object, const VariableNameRecord& variable,
                                       const RValue& value)
{
    detail::SetOwnFound(object, object->FindOwnSlot(variable.slot), variable.slot, value);
}
// The same for a member name, its own cell found through the name's bucket.
[[gnu::always_inline]] inline void Set(QFLObject* object, const MemberName& variable, const RValue& value)
{
    detail::SetOwnFound(object, variable.Own(object), variable.slot, value);
}
// variable_struct_exists(object, name) for a linked name: the object or one of its prototypes has
// the member (an instance: a value that is set).
inline bool Exists(QFLObject* object, const VariableNameRecord& variable)
{
    return Variable_ExistsBySlot(object, variable.slot);
}
const RValue& Get(QFLObject* object, const BuiltinVariableName& variable) = delete;
void Set(QFLObject* object, const BuiltinVariableName& variable, const RValue& value) = delete;

namespace detail
{
// Member `slot` of a value that is not a struct or instance, through KQGetVariable, which reports
// what the value cannot give.
[[gnu::noinline]] inline void ReadOfValue(const RValue& value, int32_t slot, RValue* out)
{
    KQGetVariable(&value, slot, ARRAY_INDEX_NONE, out);
}
} // namespace detail
// Member `variable` of any value (`o.x`), a copy: a struct or instance directly; anything else
// through KQGetVariable.
[[gnu::always_inline]] inline RValue Get(const RValue& value, const MemberName& variable)
{
    if (value.Kind() == VALUE_OBJECT && value.pObj != nullptr) return Get(value.pObj, variable);
    RValue out;
    detail::ReadOfValue(value, variable.slot, &out);
    return out;
}

// Room for what View reads of a value that holds no struct or instance, for the rest of the
// expression that reads it. It holds a value only when the read took it (a test of a flag at its
// end, where a plain value would call its destructor at every read).
class ViewSpare
{
  public:
    ViewSpare() {} // the room stays unwritten until a read takes it
    ViewSpare(const ViewSpare&) = delete;
    ViewSpare& operator=(const ViewSpare&) = delete;
    ~ViewSpare()
    {
        if (m_held) Drop();
    }
    // The room as an undefined value, for the read to fill.
    RValue* Take()
    {
        m_held = true;
        return new (m_bytes) RValue();
    }

  private:
    [[gnu::noinline]] void Drop() { std::launder(reinterpret_cast<RValue*>(m_bytes))->~RValue(); }
    alignas(RValue) unsigned char m_bytes[sizeof(RValue)];
    bool m_held = false;
};
namespace detail
{
[[gnu::noinline]] inline const RValue& ViewOfValue(const RValue& value, int32_t slot, ViewSpare& spare)
{
    RValue* out = spare.Take();
    KQGetVariable(&value, slot, ARRAY_INDEX_NONE, out);
    return *out;
}
} // namespace detail
// Member `variable` of any value, borrowed rather than copied, for a use that only looks at it
// within the expression that reads it (`switch (message.evt)`, a comparison): a struct's or
// instance's own member cell (or the one its read gives), else the KQGetVariable read's result,
// kept in `spare`, a temporary that lives to the end of the calling expression. Nothing runs
// between the read and the use there, so no store can change or free what the view shows, and the
// object that holds it is the caller's value; no reference is taken or dropped.
[[gnu::always_inline]] inline const RValue& View(const RValue& value, const MemberName& variable,
                                                 ViewSpare& spare)
{
    if (value.Kind() == VALUE_OBJECT && value.pObj != nullptr) return Get(value.pObj, variable);
    return detail::ViewOfValue(value, variable.slot, spare);
}
// The same with the spare a temporary of the calling expression. A caller that keeps the view
// longer (`var p = message.parameters;` read by statements that call no script code before their
// last use of p) gives a spare of its own that lives as long.
[[gnu::always_inline]] inline const RValue& View(const RValue& value, const MemberName& variable,
                                                 ViewSpare&& spare = ViewSpare())
{
    return View(value, variable, spare);
}

// The own cell of member `variable` of a struct or instance when it holds a plain value (no
// property accessor): what Get and View read, found without calling anything. Null for any other
// value or member, whose read may run an accessor, search the prototypes or raise (the caller
// then takes Get or View).
[[gnu::always_inline]] inline const RValue* OwnCell(QFLObject* object, const MemberName& variable)
{
    const RValue* own = variable.Own(object);
    return own != nullptr && !qfl_object_detail::IsPropertyValue(own) ? own : nullptr;
}
[[gnu::always_inline]] inline const RValue* OwnCell(const RValue& value, const MemberName& variable)
{
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr) return nullptr;
    return OwnCell(value.pObj, variable);
}

// What a handler's switch over a member read by OwnCell selects before its frame is made:
// kCaseUnread when the cell is null or holds no real (the handler reads the member again in its
// frame, through View), else the case MatchNumber<Cases> gives, -1 for none.
inline constexpr int32_t kCaseUnread = -2;
static_assert(kCaseUnread == kNumberUnmatched, "an unread case and an unmatched number are one answer");
template <const auto& Cases> [[gnu::always_inline]] inline int32_t OwnCase(const RValue* cell)
{
    if (cell == nullptr || cell->Kind() != VALUE_REAL) return kCaseUnread;
    return MatchNumber<Cases>(*cell);
}

// The quick forms of OwnCell and OwnCase for a handler's first test, which call nothing (a
// handler entry that only tests and returns then needs no frame of its own, nor saved registers):
// the own plain cell of a struct or instance found at its fixed slot or at the name's last bucket
// (OwnAtBucket), null otherwise; and the case MatchNumberTable gives for such a cell holding a real,
// kCaseUnread for a cell not found so, a value of another kind, or a real the table cannot answer.
// kCaseUnread and null hand the message to the entry's full test (OwnCell, OwnCase), which answers
// the same for every message these answer.
[[gnu::always_inline]] inline const RValue* OwnCellAtBucket(const RValue& value, const MemberName& variable)
{
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr) return nullptr;
    const RValue* own = variable.OwnAtBucket(value.pObj);
    return own != nullptr && !qfl_object_detail::IsPropertyValue(own) ? own : nullptr;
}
[[gnu::always_inline]] inline const RValue* OwnCellAtBucket(const QFLObject* object,
                                                            const MemberName& variable)
{
    if (object == nullptr) return nullptr;
    const RValue* own = variable.OwnAtBucket(object);
    return own != nullptr && !qfl_object_detail::IsPropertyValue(own) ? own : nullptr;
}
template <const auto& Cases>
[[gnu::always_inline]] inline int32_t OwnCaseAtBucket(const RValue& value, const MemberName& variable)
{
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr) return kCaseUnread;
    // A real is never a property accessor: the kind test stands for OwnCell's.
    const RValue* own = variable.OwnAtBucket(value.pObj);
    if (own == nullptr || own->Kind() != VALUE_REAL) return kCaseUnread;
    return MatchNumberTable<Cases>(*own);
}
// A handler entry's short return: the result cleared as its frame would clear it, when that calls
// nothing (the result holds no counted reference); false leaves the result as it is.
[[gnu::always_inline]] inline bool ClearWithoutRelease(RValue* result)
{
    if (KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF)) return false;
    result->SetUndefined();
    return true;
}

// Stores a computed value into member `variable`, as compiled code stores a call's result: the
// computation writes a temporary (starting as real 0), which is then assigned. The context is pushed
// before the computation and popped after the store without a scope: when the computation throws,
// the catching try restores the context stack from its copy, and the member keeps its old value.
template <typename Compute>
void Store(QFLObject* object, const VariableNameRecord& variable, Compute&& compute)
{
    GC_PushContext(object);
    RValue value = RValue::MakeReal(0);
    compute(&value);
    *detail::WriteCell(object, variable.slot) = value;
    GC_PopContext(1);
}
namespace detail
{
// What Global gives past an own variable that holds a plain value: the full read.
[[gnu::noinline]] inline const RValue& GlobalPastOwn(const GlobalName& variable)
{
    return *g_pGlobal->ReadMember(variable.slot);
}
} // namespace detail
// global.<variable>: the global object's member read as Get reads it, its own cell found through
// the name's bucket.
[[gnu::always_inline]] inline const RValue& Global(const GlobalName& variable)
{
    const RValue* own = g_pGlobal->FindOwnSlotNear(variable.slot, variable.bucket);
    if (own != nullptr && !qfl_object_detail::IsPropertyValue(own)) return *own;
    return detail::GlobalPastOwn(variable);
}
inline void SetGlobal(const GlobalName& variable, const RValue& value)
{
    detail::SetOwnFound(g_pGlobal, g_pGlobal->FindOwnSlotNear(variable.slot, variable.bucket), variable.slot,
                        value);
}
// A built-in variable of self (its slot is the built-in's table index).
inline RValue GetBuiltin(QFLObject* self, const BuiltinVariableName& variable,
                         int32_t index = ARRAY_INDEX_NONE)
{
    RValue out;
    Variable_BuiltIn_Get(self, variable.slot, index, &out);
    return out;
}
inline bool SetBuiltin(QFLObject* self, const BuiltinVariableName& variable, const RValue& value,
                       int32_t index = ARRAY_INDEX_NONE)
{
    return Variable_BuiltIn_Set(self, variable.slot, index, &value);
}

// Element `index` of an array value for reading (`a[i]` in a loop over the array's own length): a
// copy of the element, undefined when the value holds no array or the index lies outside it.
// ---- arrays --------------------------------------------------------------------------------------

// is_array(value), as the built-in tests it (the whole kind word), without the built-in call.
inline bool IsArray(const RValue& value)
{
    return value.kind == VALUE_ARRAY;
}
// array_length(value), as the built-in counts: the element count of an array, 0 for anything else.
inline int32_t ArrayLength(const RValue& value)
{
    return value.Kind() == VALUE_ARRAY && value.pArray != nullptr ? value.pArray->length : 0;
}
// The element cell `index` of an array value for reading in place, null when the value holds no
// array or the index lies outside it; an unset value raises as Array_GetElementPtr does.
inline const RValue* ElementAt(const RValue& array, int32_t index)
{
    if (array.Kind() == VALUE_ARRAY && array.pArray != nullptr)
        return static_cast<uint32_t>(index) < static_cast<uint32_t>(array.pArray->length) ? &array.pArray->items[index]
                                                                                         : nullptr;
    return Array_GetElementPtr(const_cast<RValue*>(&array), index);
}
// Whether an element of `array` equals `value` (Equal), scanned from the front in place: the loop
// `for (var i = 0; i < array_length(a); i++) if (a[i] == value) return true;` over a list no call
// changes meanwhile. A value that is not an array holds nothing.
inline bool ArrayHolds(const RValue& array, const RValue& value)
{
    const int32_t n = ArrayLength(array);
    if (n == 0) return false;
    const RValue* items = array.pArray->items;
    if (value.Kind() == VALUE_REAL)
    {
        // A real against a run of real elements: Equal's test inline, in a loop without calls; an
        // element of another kind, or a NaN difference (an infinity or NaN on either side), goes
        // through Equal for its rule and the run goes on after it.
        const double x = value.val;
        const double epsilon = g_MathEpsilon;
        int32_t i = 0;
        for (;;)
        {
            for (; i < n && items[i].Kind() == VALUE_REAL; ++i)
            {
                const double d = items[i].val - x;
                if (std::fabs(d) <= epsilon) return true;
                if (std::isnan(d)) break;
            }
            if (i >= n) return false;
            if (Equal(items[i], value)) return true;
            ++i;
        }
    }
    for (int32_t i = 0; i < n; ++i)
        if (Equal(items[i], value)) return true;
    return false;
}

// Element `index` of an array value for reading (`a[i]` in a loop over the array's own length): a
// copy of the element, undefined when the value holds no array or the index lies outside it.
inline RValue At(const RValue& array, int32_t index)
{
    const RValue* element = ElementAt(array, index);
    return element != nullptr ? *element : RValue();
}

// real(value) of a number: a real, a flag or an integer read inline, any other value converted as
// real() converts it.
inline double RealOf(const RValue& value)
{
    switch (value.Kind())
    {
        case VALUE_REAL:
        case VALUE_BOOL: return value.val;
        case VALUE_INT32: return static_cast<double>(value.v32);
        case VALUE_INT64: return static_cast<double>(value.v64);
        default: return RValue_ToReal(&value);
    }
}

// `a[index] = value` for an element that exists, where both the element and `value` are numbers or
// flags (as in an array that array_create made with its zeros): stored in place, without the
// built-in call, since nothing is released or copied. Outside the array (or no array): nothing.
inline void StoreNumberAt(RValue& array, int32_t index, const RValue& value)
{
    if (array.Kind() != VALUE_ARRAY || array.pArray == nullptr ||
        static_cast<uint32_t>(index) >= static_cast<uint32_t>(array.pArray->length))
        return;
    RValue& cell = array.pArray->items[index];
    if (cell.IsNumber() && value.IsNumber())
    {
        // Neither side owns anything: the fields are copied as they are.
        cell.v64 = value.v64;
        cell.flags = value.flags;
        cell.kind = value.kind;
        return;
    }
    cell = value;
}

// The own members of a struct as variable_struct_get_names lists them (in its member hash's order,
// names starting "<u" left out), each given to `visit` as its slot and name without making a text of
// the name. `visit` must not add members to the object or remove any.
template <typename Visit> void ForEachOwnName(const QFLObject* object, Visit&& visit)
{
    const QFLMemberHash* members = object != nullptr ? object->m_members : nullptr;
    if (members == nullptr) return;
    for (int32_t b = 0; b < members->capacity; ++b)
    {
        const QFLMemberEntry& entry = members->entries[b];
        if (entry.hash == 0) continue;
        const int32_t slot = static_cast<int32_t>(entry.slot);
        const char* name = Code_Variable_GetName(slot);
        if (std::strncmp(name, "<u", 2) == 0) continue;
        visit(slot, name);
    }
}

// ArrayHolds of each of the whole numbers first .. first + count - 1 (as reals) at once, in one walk
// of the array: held[k] says whether the array holds first + k. It gives what the loop
// `for (var k = 0; k < count; k++) held[k] = array_contains(a, first + k);` gives over a list no call
// changes meanwhile, in one pass instead of one per number: a finite real element (under a finite
// epsilon) is compared only with the numbers within the epsilon of it, any other element with every
// number not held yet, in ascending order (so an element that raises on comparison raises where the
// per-number scans would first reach it). A value that is not an array holds nothing.
inline void ArrayHeldNumbers(const RValue& array, int32_t first, int32_t count, bool* held)
{
    for (int32_t k = 0; k < count; ++k)
        held[k] = false;
    const int32_t n = ArrayLength(array);
    if (n == 0 || count <= 0) return;
    const RValue* items = array.pArray->items;
    const double epsilon = g_MathEpsilon;
    for (int32_t i = 0; i < n; ++i)
    {
        const RValue& element = items[i];
        if (element.Kind() == VALUE_REAL && std::isfinite(element.val) && std::isfinite(epsilon))
        {
            // Equal's test of two reals whose difference is finite, over the numbers from the
            // smallest at or above x - epsilon to the largest at or below x + epsilon, the window
            // widened by one each side against the rounding of its ends. Under an epsilon below
            // one half only the two whole numbers around x can be within it.
            const double x = element.val;
            const double e = std::fabs(epsilon);
            if (x + e + 1 < first || x - e - 1 > first + count - 1) continue;
            int32_t from = 0, to = count - 1;
            if (e < 0.5)
            {
                int64_t below = static_cast<int64_t>(x);
                if (static_cast<double>(below) > x) --below;
                from = static_cast<int32_t>(below - first);
                to = from + 1;
                from = from > 0 ? from : 0;
                to = to < count - 1 ? to : count - 1;
            }
            else
            {
                const double low = std::ceil(x - e) - 1 - first;
                const double high = std::floor(x + e) + 1 - first;
                from = low > 0 ? static_cast<int32_t>(low) : 0;
                to = high < count - 1 ? static_cast<int32_t>(high) : count - 1;
            }
            for (int32_t k = from; k <= to; ++k)
                if (std::fabs(x - static_cast<double>(first + k)) <= epsilon) held[k] = true;
            continue;
        }
        for (int32_t k = 0; k < count; ++k)
            if (!held[k] && Equal(element, Real(first + k))) held[k] = true;
    }
}

// ---- calls ---------------------------------------------------------------------------------------

// A built-in through its linked name record, as KQCallBuiltin calls it (bit copies of the arguments
// on the native stack, no reference taken or released, then Code_Function_Call with the record's
// id), with the copies in an array sized at compile time. A name linked to an extension function
// (an id from FUNCTION_ID_EXTENSION on) goes the same way: Code_Function_Call hands it to the
// extension module's installed caller, and without one raises the byte-code machine's error.
template <typename... A>
RValue* Call(const FunctionNameRecord& function, QFLObject* self, QFLObject* other, RValue* result,
             const A&... args)
{
    static_assert((std::is_same_v<A, RValue> && ...), "arguments are values (qfl::Real, qfl::Text, ...)");
    constexpr size_t kCount = sizeof...(A);
    alignas(RValue) unsigned char copies[kCount > 0 ? kCount * sizeof(RValue) : 1];
    size_t at = 0;
    ((std::memcpy(copies + sizeof(RValue) * at++, static_cast<const void*>(&args), sizeof(RValue))), ...);
    RValue* values = kCount > 0 ? reinterpret_cast<RValue*>(copies) : nullptr;
    Code_Function_Call(function.id, result, self, other, static_cast<int32_t>(kCount), values);
    return result;
}

// The same with `argc` arguments that the caller laid out at `args` beforehand (a table's bit
// copies of values that own no reference), passed as they are: the built-in may change them, and
// nothing releases them afterwards, as with Call's copies.
inline RValue* CallWith(const FunctionNameRecord& function, QFLObject* self, QFLObject* other, RValue* result,
                        int32_t argc, RValue* args)
{
    Code_Function_Call(function.id, result, self, other, argc, argc > 0 ? args : nullptr);
    return result;
}

// A method value (or a function number) as KQCallMethod calls it. A method object with compiled
// code is called here, as KQCallMethod's own first case does (the collector's write barrier from
// the current context to the method, the result cleared, a bound method's self and other); anything
// else goes through KQCallMethod.
template <typename... A>
RValue* CallMethod(const RValue& callee, QFLObject* self, QFLObject* other, RValue* result, const A&... args)
{
    auto pointers = detail::Pointers<A...>(args...);
    RValue** argv = sizeof...(A) > 0 ? pointers.data() : nullptr;
    if (callee.Kind() == VALUE_OBJECT && callee.pObj != nullptr && callee.pObj->IsMethod())
    {
        QFLMethod* method = static_cast<QFLMethod*>(callee.pObj);
        if (const CompiledFunction compiled = method->m_compiled)
        {
            GC_WriteBarrier(GC_CurrentContext(), method);
            result->Clear();
            const RValue& bound = method->m_boundSelf;
            if (bound.Kind() == VALUE_OBJECT && bound.pObj != nullptr)
            {
                if (g_MethodCallOption) other = self;
                self = bound.pObj;
            }
            compiled(self, other, result, static_cast<int32_t>(sizeof...(A)), argv);
            return result;
        }
    }
    return KQCallMethod(self, other, result, static_cast<int32_t>(sizeof...(A)), &callee, argv);
}

// Another compiled script function, called directly.
template <typename... A>
RValue* CallScript(CompiledScriptFunction function, QFLObject* self, QFLObject* other, RValue* result,
                   const A&... args)
{
    auto pointers = detail::Pointers<A...>(args...);
    return function(self, other, result, static_cast<int32_t>(sizeof...(A)),
                    sizeof...(A) > 0 ? pointers.data() : nullptr);
}

// object.method(args...): the member read through the prototypes, called with self = the object
// and other = the caller's self.
template <typename... A>
RValue* CallMember(QFLObject* object, const VariableNameRecord& method, QFLObject* self, RValue* result,
                   const A&... args)
{
    const RValue& callee = Get(object, method);
    return CallMethod(callee, object, self, result, args...);
}
namespace detail
{
// object.method(argv...) as CallMember below calls it, every way but the common one; its arguments
// in CallMemberArgs's order.
[[gnu::noinline]] inline void CallMemberFull(QFLObject* object, QFLObject* self, RValue* result, int32_t argc,
                                             RValue** argv, const MemberName& method)
{
    const RValue* known = method.KnownInherited(object);
    const RValue& callee = known != nullptr ? *known : Get(object, method);
    if (callee.Kind() == VALUE_OBJECT && callee.pObj != nullptr && callee.pObj->IsMethod())
    {
        QFLMethod* compiledMethod = static_cast<QFLMethod*>(callee.pObj);
        if (const CompiledFunction compiled = compiledMethod->m_compiled)
        {
            GC_WriteBarrier(GC_CurrentContext(), compiledMethod);
            result->Clear();
            QFLObject* callSelf = object;
            QFLObject* callOther = self;
            const RValue& bound = compiledMethod->m_boundSelf;
            if (bound.Kind() == VALUE_OBJECT && bound.pObj != nullptr)
            {
                if (g_MethodCallOption) callOther = callSelf;
                callSelf = bound.pObj;
            }
            compiled(callSelf, callOther, result, argc, argv);
            return;
        }
    }
    KQCallMethod(object, self, result, argc, &callee, argv);
}
// The method a member call (CallMemberArgs) calls directly, without saving anything (a jump into
// the method): `known`, a class's method with compiled code that the name's cache knows the object
// does not hide (KnownMethod, MethodPastOwn), while the write barrier has no container to note and,
// unless `kFresh` (the caller's result is a new undefined value, `result` unread), the result holds
// no counted reference to release. Null for every other call.
template <bool kFresh>
[[gnu::always_inline]] inline QFLMethod* DirectMethodOf(const QFLObject* known, const RValue* result)
{
    if (known == nullptr) return nullptr;
    if (GC_CurrentContext() != nullptr && g_GCEnabled) return nullptr; // most calls push no context
    if (!kFresh && KindIn(result->kind & KIND_MASK, KIND_MASK_OWNS_REF)) return nullptr;
    QFLMethod* direct = static_cast<QFLMethod*>(const_cast<QFLObject*>(known));
    return direct->m_compiled != nullptr ? direct : nullptr;
}
template <bool kFresh>
[[gnu::always_inline]] inline QFLMethod* DirectMethod(const QFLObject* object, const MemberName& method,
                                                      const RValue* result)
{
    return DirectMethodOf<kFresh>(method.KnownMethod(object), result);
}
// The call of a DirectMethod: the result cleared unless `kFresh`, the bound self and other as
// CallMethod sets them. The method's own return value is what this gives.
template <bool kFresh>
[[gnu::always_inline]] inline RValue* CallDirectMethod(QFLMethod* direct, QFLObject* object, QFLObject* self,
                                                       RValue* result, int32_t argc, RValue** argv)
{
    if (!kFresh) result->SetUndefined();
    const CompiledFunction compiled = direct->m_compiled;
    const RValue& bound = direct->m_boundSelf;
    if (bound.Kind() == VALUE_OBJECT && bound.pObj != nullptr) [[unlikely]]
        return compiled(bound.pObj, g_MethodCallOption ? object : self, result, argc, argv);
    return compiled(object, self, result, argc, argv);
}
// CallMemberArgs past a name's cache that does not know the object: another struct of the class
// than the one the cache names (the structs of one pool called in turn), named once its own lookup
// misses and then called directly as CallMemberArgs would; every other call through CallMemberFull.
template <bool kFresh>
[[gnu::noinline]] inline RValue* CallMemberPastOwn(QFLObject* object, QFLObject* self, RValue* result,
                                                   int32_t argc, RValue** argv, const MemberName& method)
{
    if (QFLMethod* direct = DirectMethodOf<kFresh>(method.MethodPastOwn(object), result))
        return CallDirectMethod<kFresh>(direct, object, self, result, argc, argv);
    CallMemberFull(object, self, result, argc, argv, method);
    return result;
}
// object.method(argv...) with the argument pointers made by the caller: a DirectMethod called here,
// anything else through CallMemberPastOwn. The first five arguments are the compiled function's
// own, in its order (self = the object, other = the caller's self), and the name comes last: the
// common call (no bound self) is a jump into the method with every argument where it already is.
// The method's own return value is what this gives, which the callers do not read.
template <bool kFresh>
[[gnu::noinline]] inline RValue* CallMemberArgs(QFLObject* object, QFLObject* self, RValue* result, int32_t argc,
                                                RValue** argv, const MemberName& method)
{
    if (QFLMethod* direct = DirectMethod<kFresh>(object, method, result))
        return CallDirectMethod<kFresh>(direct, object, self, result, argc, argv);
    return CallMemberPastOwn<kFresh>(object, self, result, argc, argv, method);
}
} // namespace detail
template <typename... A>
RValue* CallMember(QFLObject* object, const MemberName& method, QFLObject* self, RValue* result,
                   const A&... args)
{
    // A method is most often the class's: the object's own lookup is skipped while the name's cache
    // knows it misses.
    auto pointers = detail::Pointers<A...>(args...);
    detail::CallMemberArgs<false>(object, self, result, static_cast<int32_t>(sizeof...(A)),
                                  sizeof...(A) > 0 ? pointers.data() : nullptr, method);
    return result;
}

// `new Class(args...)`, defined with StructClass below.
template <typename... A> RValue* New(RValue* result, QFLObject* self, StructClass& cls, const A&... args);

// `map[? key]` without the built-in call where `map` is a map's reference naming a map: true, the
// result being what ds_map_find_value gives (the value found with its marks cut off, or undefined).
// Any other map argument (a number, another kind's or a destroyed map's reference, undefined) gives
// false with the result untouched, for ds_map_find_value and its errors.
bool MapFindValue(RValue* result, const RValue& map, const RValue& key);
// The same for a constant key (qfl::MapKey<"type">()), which is not hashed again.
bool MapFindValue(RValue* result, const RValue& map, const MapKeyText& key);

// ---- frames --------------------------------------------------------------------------------------

// What every frame has: the trace record, and self and other as the function's own variables.
class Frame
{
  public:
    [[gnu::always_inline]] Frame(const char* name, int32_t line, const char* file, QFLObject*& self,
                                 QFLObject*& other)
        : m_trace(name, line, file), m_self(self), m_other(other)
    {
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // The statement about to run, which starts on the line below the call in the game's source
    // file: `frame.Line();` stands directly above each statement.
    void Line(SourceLocation where = SourceLocation::current())
    {
        m_trace.SetLine(static_cast<int32_t>(where.line()) + 1);
    }
    // The statement about to run, by the line number the trace is to show.
    void Line(int32_t line) { m_trace.SetLine(line); }

    QFLObject* Self() const { return m_self; }
    QFLObject* Other() const { return m_other; }
    // The function's own self and other variables (for `with`).
    QFLObject*& SelfVariable() { return m_self; }
    QFLObject*& OtherVariable() { return m_other; }

    // name(args...): a built-in by its linked name record, or another compiled function directly.
    template <typename... A> RValue Call(const FunctionNameRecord& function, const A&... args) const
    {
        RValue result;
        qfl::Call(function, m_self, m_other, &result, detail::AsValue(args)...);
        return result;
    }
    template <typename... A> RValue Call(CompiledScriptFunction function, const A&... args) const
    {
        RValue result;
        qfl::CallScript(function, m_self, m_other, &result, detail::AsValue(args)...);
        return result;
    }
    // callee(args...) for a method value or a function number.
    template <typename... A> RValue CallMethod(const RValue& callee, const A&... args) const
    {
        RValue result;
        qfl::CallMethod(callee, m_self, m_other, &result, detail::AsValue(args)...);
        return result;
    }
    // object.method(args...)
    template <typename... A>
    RValue CallMember(QFLObject* object, const MemberName& method, const A&... args) const
    {
        RValue result;
        CallMemberInto(&result, object, method, detail::AsValue(args)...);
        return result;
    }
    // value.method(args...) for a value that is to designate a struct or instance (ToObject).
    template <typename... A>
    RValue CallMember(const RValue& value, const MemberName& method, const A&... args) const
    {
        QFLObject* object = ToObject(value);
        if (object == nullptr) return RValue();
        return CallMember(object, method, detail::AsValue(args)...);
    }
    // new Class(args...)
    template <typename... A> RValue New(StructClass& cls, const A&... args) const
    {
        RValue result;
        qfl::New(&result, m_self, cls, detail::AsValue(args)...);
        return result;
    }

  private:
    // The member call into a new undefined result, which the call does not clear again.
    template <typename... A>
    void CallMemberInto(RValue* result, QFLObject* object, const MemberName& method, const A&... args) const
    {
        auto pointers = detail::Pointers<A...>(args...);
        detail::CallMemberArgs<true>(object, m_self, result, static_cast<int32_t>(sizeof...(A)),
                                     sizeof...(A) > 0 ? pointers.data() : nullptr, method);
    }

    StackTraceScope m_trace;
    QFLObject*& m_self;
    QFLObject*& m_other;
};

// What a `return value;` gives: the function's result pointer for its own `return`, and
// Flow::Return inside a try body or handler (the statement after the try then returns).
struct Returned
{
    RValue* result;
    operator RValue*() const { return result; }
    operator Flow() const { return Flow::Return; }
};

// The frame of a script, method, constructor or script file's top-level code. Its first line is
// where the frame is made.
class ScriptFrame : public Frame
{
  public:
    [[gnu::always_inline]] ScriptFrame(const FunctionInfo& function, QFLObject*& self, QFLObject*& other,
                                       RValue* result, int32_t argc, RValue** args,
                                       SourceLocation where = SourceLocation::current())
        : Frame(function.name, static_cast<int32_t>(where.line()), where.file_name(), self, other),
          m_result(result), m_argc(args != nullptr && argc > 0 ? argc : 0), m_args(args)
    {
        m_result->Clear();
    }
    // Argument n; g_undefinedRV when the caller passed fewer.
    [[gnu::always_inline]] const RValue& Arg(int32_t n) const
    {
        return n >= 0 && n < m_argc ? *m_args[n] : g_undefinedRV;
    }
    // Argument n of a call as Arg reads it, before the frame is made.
    [[gnu::always_inline]] static const RValue& ArgOf(int32_t argc, RValue** args, int32_t n)
    {
        return args != nullptr && n >= 0 && n < argc ? *args[n] : g_undefinedRV;
    }
    int32_t ArgCount() const { return m_argc; }
    RValue* Result() const { return m_result; }
    // `return value;`
    Returned Return(const RValue& value)
    {
        *m_result = value;
        return Returned{m_result};
    }
    // `return value;` of a temporary (a call's result): while the result is still undefined, the
    // temporary's payload moves into it and the temporary is left undefined, so the reference it
    // holds changes owner instead of being taken and dropped again.
    Returned Return(RValue&& value)
    {
        if (&value == m_result || (m_result->kind & KIND_MASK) != VALUE_UNDEFINED)
            return Return(std::as_const(value));
        std::memcpy(static_cast<void*>(m_result), static_cast<const void*>(&value), sizeof(RValue));
        value.v64 = 0;
        value.flags = 0;
        value.kind = VALUE_UNDEFINED;
        return Returned{m_result};
    }
    // `return;` (and the end of the function): the result stays undefined.
    Returned Return() { return Returned{m_result}; }

  private:
    RValue* m_result;
    int32_t m_argc;
    RValue** m_args;
};

// The least frame, for a path of a compiled function that reads none of its arguments and only
// calls built-ins with values it makes (a handler's case that plays fixed sounds): the trace record
// alone, at `line`, so that an error a call raises names the function and the line as the
// function's whole frame would. Self, other and the result stay the caller's to pass and clear.
class TraceFrame
{
  public:
    [[gnu::always_inline]] TraceFrame(const FunctionInfo& function, int32_t line,
                                      SourceLocation where = SourceLocation::current())
        : m_trace(function.name, line, where.file_name())
    {
    }
    TraceFrame(const TraceFrame&) = delete;
    TraceFrame& operator=(const TraceFrame&) = delete;

  private:
    StackTraceScope m_trace;
};

// The frame of an object event (line 0 at entry).
class EventFrame : public Frame
{
  public:
    [[gnu::always_inline]] EventFrame(const FunctionInfo& function, QFLObject*& self, QFLObject*& other,
                                      SourceLocation where = SourceLocation::current())
        : Frame(function.name, 0, where.file_name(), self, other)
    {
    }
};

// ---- lists ---------------------------------------------------------------------------------------

namespace detail
{
// The list a value names as the list built-ins find it without a word (a list reference, or a real
// whose whole part is a slot of the table holding a list); null for whatever the built-in would
// convert, refuse or report.
inline CDsList* ListNamed(const RValue& value)
{
    int32_t slot;
    if (value.Kind() == VALUE_REF)
    {
        if (static_cast<int32_t>(static_cast<uint64_t>(value.v64) >> 32) != DS_TYPE_LIST) return nullptr;
        slot = static_cast<int32_t>(value.v64);
    }
    else if (value.Kind() == VALUE_REAL && value.val >= 0 && value.val < 2147483648.0)
        slot = static_cast<int32_t>(value.val);
    else
        return nullptr;
    return DsTable_Get(&g_DsListTable, slot);
}
} // namespace detail

// ds_list_size(list) with `size` the built-in's linked record: the count of a list read in place, as
// the built-in gives it; any other value through the built-in, which reports it.
inline RValue ListSize(const Frame& frame, const FunctionNameRecord& size, const RValue& list)
{
    if (const CDsList* named = detail::ListNamed(list)) return Real(named->Size());
    return frame.Call(size, list);
}
// ds_list_find_value(list, i) with `find` the built-in's linked record: for a list read in place as
// ListSize reads it and an index that is a real from 0 below 2^31, the element at the index's whole
// part as the built-in gives it (a copy without the list's marks; undefined past the end); any
// other list or index through the built-in, which converts or reports it.
inline RValue ListAt(const Frame& frame, const FunctionNameRecord& find, const RValue& list, const RValue& index)
{
    const CDsList* named = detail::ListNamed(list);
    if (named == nullptr || index.kind != VALUE_REAL || !(index.val >= 0 && index.val < 2147483648.0))
        return frame.Call(find, list, index);
    RValue out;
    if (const RValue* item = named->GetItem(static_cast<int32_t>(index.val)))
    {
        out = *item;
        out.kind &= KIND_MASK;
    }
    return out;
}
// Whether `list` names a list as ListSize reads it in place, and that list holds nothing; false for
// any value ListSize hands to the built-in.
inline bool ListIsEmpty(const RValue& list)
{
    const CDsList* named = detail::ListNamed(list);
    return named != nullptr && named->Size() == 0;
}
// ds_list_clear(list) with `clear` the built-in's linked record: a list cleared under the tables'
// lock, as the built-in clears it; any other value through the built-in. A list that a clear would
// leave as it is (CDsList::Bare, read in place as ListSize reads it) is left without the lock.
inline void ListClear(const Frame& frame, const FunctionNameRecord& clear, const RValue& list)
{
    if (const CDsList* named = detail::ListNamed(list); named != nullptr && named->Bare()) return;
    {
        DsMutexScope lock;
        if (CDsList* named = detail::ListNamed(list))
        {
            named->Clear();
            return;
        }
    }
    frame.Call(clear, list);
}

// ---- with ----------------------------------------------------------------------------------------

// for (qfl::With with(frame, target); with.Next();) { body }
// self and other are the function's own variables: inside the body they name the current target
// and the previous self; afterwards (also when an exception leaves the body) they are restored and
// the iterator's list is freed.
class With
{
  public:
    With(QFLObject*& self, QFLObject*& other, const RValue& target) : m_self(self), m_other(other)
    {
        m_count = m_iterator.BeginWalk(&self, &other, &target);
    }
    // for (qfl::With with(frame, target); with.Next();) changes the frame's self and other.
    With(Frame& frame, const RValue& target) : With(frame.SelfVariable(), frame.OtherVariable(), target) {}
    ~With() { m_iterator.End(&m_self, &m_other); }
    With(const With&) = delete;
    With& operator=(const With&) = delete;
    bool Next()
    {
        if (m_first)
        {
            m_first = false;
            return m_count > 0;
        }
        return m_iterator.Next(&m_self);
    }

  private:
    WithIterator m_iterator;
    QFLObject*& m_self;
    QFLObject*& m_other;
    int32_t m_count = 0;
    bool m_first = true;
};

// Whether `with (target)` is known to visit nothing (WithIterator::VisitsNothing): a caller may then
// leave out a loop whose body would not run; false may still visit nothing.
inline bool WithVisitsNothing(const RValue& target)
{
    return WithIterator::VisitsNothing(&target);
}

// ---- method values and struct classes -------------------------------------------------------------

// Whether `value` is a method of the compiled function `function` that runs with `self` as its self
// (unbound, or bound to `self`): a caller that knows what that function gives may then take its
// result by a cheaper way, and still calls whatever else a member was replaced with.
inline bool IsMethodOf(const RValue& value, CompiledScriptFunction function, const QFLObject* self)
{
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || !value.pObj->IsMethod()) return false;
    const QFLMethod* method = static_cast<const QFLMethod*>(value.pObj);
    if (method->m_compiled != function) return false;
    const RValue& bound = method->m_boundSelf;
    return bound.Kind() != VALUE_OBJECT || bound.pObj == nullptr || bound.pObj == self;
}

// out := a new method for a compiled function (RValue_NewMethod), bound to `bound` (null:
// unbound), with the method prototype.
inline void MakeMethod(RValue* out, CompiledScriptFunction function, QFLObject* bound)
{
    out->Clear();
    QFLObject* method = RValue_NewMethod(out, function, bound);
    method->m_className = "method";
    method->m_prototype = Method_GetPrototype();
    GC_WriteBarrier(method, method->m_prototype);
}

// A struct "class": the static struct that a constructor gives every struct it builds as their
// prototype. It is made once (on first use) and holds the class's methods, which `setup` stores
// there then, so every instance shares one method object per method.
class StructClass
{
  public:
    using Setup = void (*)(StructClass& cls, QFLObject* staticStruct);
    StructClass(const char* name, CompiledScriptFunction constructor, Setup setup)
        : m_name(name), m_constructor(constructor), m_setup(setup)
    {
    }
    StructClass(const StructClass&) = delete;
    StructClass& operator=(const StructClass&) = delete;

    CompiledScriptFunction Constructor() const { return m_constructor; }
    const char* Name() const { return m_name; }

    // The static struct (a collector root): the constructor's script record's when it has one
    // (shared with RValue_NewMethod and Code_GetStaticStruct), else one made here. The class's
    // methods are stored on it once.
    QFLObject* Static()
    {
        CScript* record = Script_FindByFunction(reinterpret_cast<CompiledFunctionPointer>(m_constructor));
        if (record != nullptr && record->m_staticStruct != nullptr && record->m_staticStruct != m_static)
        {
            m_static = record->m_staticStruct;
            m_setUp = false;
        }
        else if (record != nullptr && record->m_staticStruct == nullptr && m_static != nullptr)
        {
            // A record without a static struct is a new game's (the one kept here went with the
            // previous game): the class makes its static struct anew.
            m_static = nullptr;
            m_setUp = false;
        }
        if (m_static == nullptr)
        {
            m_static = Method_CreateObject();
            m_static->m_className = m_name;
        }
        if (record != nullptr && record->m_staticStruct == nullptr) record->m_staticStruct = m_static;
        if (!m_setUp)
        {
            m_setUp = true;
            if (m_setup != nullptr) m_setup(*this, m_static);
        }
        if (m_parent != nullptr)
        {
            QFLObject* parentStatic = m_parent->Static();
            if (m_static->m_prototype != parentStatic)
            {
                m_static->m_prototype = parentStatic;
                GC_WriteBarrier(m_static, parentStatic);
            }
        }
        return m_static;
    }

    // The constructor's first statement (Code_ConstructorPrologue): consumes the pending `new`
    // (a direct call reports "calling a constructor directly - constructors should only be called
    // using new\n"), gives the struct the static struct as its prototype and the class's name.
    void Prologue(QFLObject* self)
    {
        Code_ConstructorPrologue(self, Static());
        QFLObject::SetNameOnce(self, m_name);
    }

    // The first statement of a constructor that derives from `parent` (`constructor : Parent()`):
    // the parent's constructor runs on the struct first (consuming a `new` of its own), then this
    // class's prologue, which names the struct after this class. This class's static struct has the parent's
    // as its prototype, so a method this class does not define is the parent's.
    template <typename... A>
    void PrologueFrom(StructClass& parent, QFLObject* self, QFLObject* other, const A&... args)
    {
        m_parent = &parent;
        Code_BeginNew();
        RValue scratch;
        CallScript(parent.Constructor(), self, other, &scratch, args...);
        // The struct is named after the constructor that made it, not its parent.
        if (self != nullptr) self->m_flags &= ~OBJECT_FLAG_CLASS_NAME_SET;
        Prologue(self);
    }

  private:
    const char* m_name;
    CompiledScriptFunction m_constructor;
    Setup m_setup;
    StructClass* m_parent = nullptr;
    QFLObject* m_static = nullptr;
    bool m_setUp = false;
};

// `new Class(args...)`: a new plain struct, built by the constructor (one pending `new` raised just
// before the call) with self = the struct and other = the caller's self, while the struct is the
// collector's context. result := the struct.
template <typename... A> RValue* New(RValue* result, QFLObject* self, StructClass& cls, const A&... args)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    {
        GCContextScope context(object);
        RValue scratch;
        Code_BeginNew();
        CallScript(cls.Constructor(), object, self, &scratch, args...);
    }
    *result = made;
    return result;
}

} // namespace qfl
