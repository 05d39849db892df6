// The byte-code machine's handlers that move values between the stack and variables or constants:
// push and pop with their instance targets, the local, global and built-in pushes, dup, popz, and
// the array, static, owner and reference sub-operations of `break`.
#include <cstring>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Exception.h"
#include "Code/Code_Function.h"
#include "Code/Code_GC.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"

// While true, ReportUnresolved says nothing, and a read through an undefined or unset container
// yields undefined as if it had succeeded. A store to a -9 or -10 reference that resolves to no
// object is dropped in the same silent way. A number in a -9 read that finds no object is still
// reported.
bool g_IgnoreBadRefs = false;

void VM_SetIgnoreBadRefs(bool ignore)
{
    g_IgnoreBadRefs = ignore;
}

namespace
{
// Borrowed table for the type 7 push of VM_DoPush. The pointer is kept without copying the
// strings, so the table has to stay alive for as long as expressions can run.
const char* const* g_vmExpressionStrings = nullptr;
int32_t g_vmExpressionStringCount = 0;
// The saved array owner of savearef / restorearef.
void* g_vmSavedArrayOwner = nullptr;
// The member of a static struct that marks it initialised.
constexpr int32_t kStaticInitialisedSlot = 99999;
// The reference type of an instance.
constexpr int32_t kInstanceRefType = 0x4000001;
} // namespace

// The pointer and the count are normalised separately, so a null table or a count of zero or less
// ends with a count of 0. The range test in VM_DoPush then fails for every index, and a null table
// is not indexed.
void VM_SetExpressionStrings(const char* const* strings, int32_t count)
{
    g_vmExpressionStrings = count > 0 ? strings : nullptr;
    g_vmExpressionStringCount = strings != nullptr && count > 0 ? count : 0;
}

// With `create` false this is a pure query that may return null; isstaticok and the delete path
// use it so that asking about statics does not bring them into being. With `create` true the
// struct is made once, and later calls return the same object.
QFLObject* VM_GetStaticStruct(CCode* code, bool create)
{
    if (code == nullptr) return nullptr;
    if (code->m_pStaticStruct != nullptr || !create) return code->m_pStaticStruct;
    QFLObject* statics = Method_CreateObject();
    statics->m_className = code->m_pName;
    code->m_pStaticStruct = statics;
    // The script record of the same code shares it.
    for (int32_t i = 0; i < Script_GetCount(); ++i)
        if (CScript* script = Script_GetRecord(i); script != nullptr && script->m_code == code)
        {
            // The loop stops at the first script record whose code matches, so one record at most
            // receives the pointer. Both places must name the same object, otherwise statics set
            // through one would not be seen through the other.
            script->m_staticStruct = statics;
            break;
        }
    return statics;
}

CCode* VM_RunningCode()
{
    return VM_CurrentFrame != nullptr ? VM_CurrentFrame->code : nullptr;
}

void VM_ReferenceError(VMState* s, const char* message)
{
    // Without a try to take it, the error object (which has no text of its own) would be dropped:
    // the machine's error report takes it instead.
    if (Error_IsQuiet() || !VM_HasEnclosingHandler())
    {
        // The text goes through "%s" because it may contain names taken from script data. Passed
        // as the format itself, a percent sign in a name would be read as a conversion.
        VM_Error(s, "%s", message);
        return;
    }
    JS_ThrowReferenceError(message);
}

// ---- Variable references -------------------------------------------------------------------------

namespace
{
// One decoded variable operand. ReadVariable, WriteVariable and DeleteVariable take their
// decisions from it, and the outcome functions use the same fields for their messages.
struct VariableRef
{
    // The low 27 bits of the operand, or -1 when the instruction has no operand. For target -13 it
    // is not a variable slot but a packed pair: bits 8 to 15 give the scope level and bits 0 to 7
    // the argument number.
    int32_t slot;
    int32_t target;
    // ARRAY_INDEX_NONE means the whole variable; any other value was popped from the stack and
    // picks one element.
    int32_t index;
    // On a read of a local, asks for an array to be put in place of a value that is none. On a
    // pop, clears the configurable flag of the stored value. DecodeRef pops an index whenever this
    // bit is set.
    bool flag28;
};

// Decodes a variable operand, popping the index and the target the instruction takes from the stack.
VariableRef DecodeRef(uint32_t word, uint32_t operandWord, uint8_t** sp)
{
    VariableRef r;
    r.slot = static_cast<int32_t>(operandWord & 0x7FFFFFFu);
    r.flag28 = (operandWord & 0x10000000u) != 0;
    r.index = ARRAY_INDEX_NONE;
    // The index is left out in just one case: bit 31 set and bit 28 clear. So 0xA0000005 is slot 5
    // with no index and its target in the instruction, while 0xB0000005 is the same slot with an
    // index to pop. The index lies above the target, so it has to be popped first.
    if ((operandWord & 0x80000000u) == 0 || (operandWord & 0x90000000u) == 0x90000000u)
    {
        r.index = VM_Read<int32_t>(*sp);
        *sp += 4;
    }
    // The immediate is sign-extended, so 0xFFFF becomes target -1 and 0xFFF7 becomes -9. With bit
    // 29 clear the target is a 4-byte integer on the stack instead, and skipping it would shift
    // everything popped afterwards.
    if ((operandWord & 0x20000000u) != 0)
        r.target = static_cast<int16_t>(word & 0xFFFF);
    else
    {
        r.target = VM_Read<int32_t>(*sp);
        *sp += 4;
    }
    if ((operandWord & 0x40000000u) != 0) r.target += FUNCTION_ID_SCRIPT;
    return r;
}

// Gives messages a printable name for any slot, since a null pointer must not reach a %s
// conversion.
const char* NameOfSlot(int32_t slot)
{
    const char* name = Code_Variable_GetName(slot);
    return name != nullptr ? name : "<unknown variable>";
}

bool IsBuiltinSlot(int32_t slot)
{
    // Covers the built-ins that lie outside the instance range. Slots below
    // g_InstanceVariableCount are left out because they belong to an instance and are found by
    // InstanceBuiltInOf or the member access functions.
    return slot >= g_InstanceVariableCount && slot < BUILTIN_VARIABLE_SLOT_LIMIT;
}

// The argument number a variable of target -15 names: the slot after the argument base slot is the
// argument array (the index picks the argument), base + 2 + n is argument n; -1 for any other slot.
int32_t ArgumentNumber(int32_t slot, int32_t index)
{
    // With a base of 100, slot 101 and index 3 give argument 3, slot 101 without an index gives 0,
    // slot 102 gives 0 and slot 105 gives 3. Slot 100 gives -1. An index from the stack may be
    // negative or too large, so callers test the result against both 0 and the argument count.
    const int32_t base = Variable_BuiltIn_Find("argument_relative");
    if (base < 0) return -1;
    if (slot == base + 1) return index == ARRAY_INDEX_NONE ? 0 : index;
    return slot >= base + 2 ? slot - base - 2 : -1;
}

uint32_t KindOf(const RValue& v)
{
    return v.kind & KIND_MASK;
}

// Tells whether a value may be used as an object index, an instance id or a special target.
// Strings are not included; ObjectOfValue admits them with a test of its own.
bool IsTargetNumber(const RValue& v)
{
    switch (KindOf(v))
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

// The usable instance (none of dead, deactivated, waiting for a deferred destroy) of an id.
QFLObject* UsableInstance(int32_t id)
{
    QFLObject* instance = Variable_FindInstance(id);
    // When no `usable` hook is installed there is no way to tell live instances from dead ones, so
    // no instance counts as usable and the result is null.
    if (instance == nullptr || g_VariableInstanceHooks.usable == nullptr ||
        !g_VariableInstanceHooks.usable(instance))
        return nullptr;
    return instance;
}

// The first usable instance of an object index (its own and its descendants').
QFLObject* FirstUsableOfObject(int32_t objectIndex)
{
    QFLObject* found = nullptr;
    Variable_WalkTarget(objectIndex, false,
                        [&](QFLObject* o, int32_t)
                        {
                            // The callback returns false once it has found a usable object, which
                            // ends the walk there, and true to go on to the next. If none
                            // qualifies, `found` stays null.
                            if (g_VariableInstanceHooks.usable != nullptr &&
                                g_VariableInstanceHooks.usable(o))
                            {
                                found = o;
                                return false;
                            }
                            return true;
                        });
    return found;
}

// The object a number names: self, other, the global object, an object's first usable instance or
// the usable instance of an id.
QFLObject* ObjectOfNumber(VMState* s, int32_t n)
{
    // The order of the tests matters: an instance id is also greater than or equal to 0, so the id
    // range has to be taken out before the object index range. Negative numbers other than
    // VARIABLE_TARGET_ALL are left to JS_FindInstance, which gets the current self and other.
    if (n >= VARIABLE_TARGET_FIRST_INSTANCE_ID) return UsableInstance(n);
    if (n >= 0) return FirstUsableOfObject(n);
    if (n == VARIABLE_TARGET_ALL) return FirstUsableOfObject(VARIABLE_TARGET_ALL);
    return JS_FindInstance(s->self, s->other, n);
}

const char* ObjectNameOf(int32_t target)
{
    const char* name = nullptr;
    // The hook is asked only about object indices. Instance ids and negative targets lie outside
    // that range and get the placeholder.
    if (target >= 0 && target < VARIABLE_TARGET_FIRST_INSTANCE_ID &&
        g_VariableInstanceHooks.objectName != nullptr)
        name = g_VariableInstanceHooks.objectName(target);
    return name != nullptr ? name : "<undefined>";
}

// A whole cell or element `index` of it.
bool ReadCell(VMState* s, RValue* cell, int32_t index, RValue* out)
{
    // A missing cell counts as a successful read of an unset value. ReadOutcome can then say that
    // the variable was not set before reading, which is more precise than a failed get.
    if (cell == nullptr)
    {
        *out = RValue::MakeUnset();
        return true;
    }
    if (index == ARRAY_INDEX_NONE)
    {
        *out = *cell;
        return true;
    }
    return Array_GetElement(out, cell, s->self, index, false, false);
}

// Reads `slot` of an object: false only for an index error (unset when missing).
bool ReadMember(QFLObject* object, int32_t slot, int32_t index, RValue* out)
{
    // A failed lookup that leaves the value unset is turned into success, so that false is kept
    // for index errors. The caller has to look for VALUE_UNSET itself or pass the value to
    // ReadOutcome.
    const bool ok = Variable_GetValue(object, slot, index, out);
    return ok || KindOf(*out) == VALUE_UNSET;
}

// The running code's static struct (made on first use).
QFLObject* StaticsOf(VMState* s, bool create)
{
    return VM_GetStaticStruct(s->code, create);
}

// The arguments of the function scope `levels` outward (0: the running function's own).
bool ScopedArguments(VMState* s, int32_t levels, uint8_t** args, int32_t* argc)
{
    if (levels == 0)
    {
        *args = s->args;
        *argc = s->argc;
        return true;
    }
    // Each level outward is one step along the prototype chain of the locals object: level 1 is
    // the prototype of the running function's locals, level 2 the prototype of that. A chain
    // shorter than `levels` ends in null and is reported.
    QFLObject* scope = s->locals;
    for (int32_t i = 0; i < levels && scope != nullptr; ++i)
        scope = scope->m_prototype;
    if (scope == nullptr)
    {
        VM_Error(s, "Unable to find any instance for argument scope '%d / %d'", levels, 0);
        return false;
    }
    // The enclosing call is the live call whose locals object the scope is: the running function
    // of some entry, or a caller saved in one of its frame records. Once that call has returned
    // its arguments are gone.
    for (VMState* t = s; t != nullptr; t = t->outer)
    {
        // Calls are matched by the identity of their locals object. The pointer handed back leads
        // into the live stack itself, not to a copy, which is what lets WriteVariable change an
        // argument of an outer function.
        if (t->locals == scope)
        {
            *args = t->args;
            *argc = t->argc;
            return true;
        }
        // Frame records hold positions relative to the top of the stack, which AtTop turns into
        // addresses. A negative previousFrame marks the outermost record and ends the inner loop;
        // the search then goes on in the state that entered this one.
        for (VMFrame* f = t->frame; f != nullptr;
             f = f->previousFrame >= 0 ? reinterpret_cast<VMFrame*>(t->AtTop(f->previousFrame)) : nullptr)
        {
            if (f->locals != scope) continue;
            *args = t->AtTop(f->args);
            *argc = f->argc;
            return true;
        }
    }
    VM_Error(s, "Unable to read argument scope '%d': its function has returned", levels);
    return false;
}

// The member name of a -10 key (null when it cannot be converted; `text` holds it).
const char* KeyName(const RValue& key, RValue* text)
{
    // The returned pointer leads into the string held by `text`, so the caller has to finish with
    // the name before releasing `text`.
    if (JS_ToString(text, &key) != 0 || KindOf(*text) != VALUE_STRING) return nullptr;
    return RValue_StringText(text);
}

bool IsArrayObject(const RValue& v)
{
    // An array object is recognised by its class name, so the name pointer is checked for null
    // before it is compared. Plain array values have the kind VALUE_ARRAY and are handled apart
    // from these.
    return KindOf(v) == VALUE_OBJECT && v.pObj != nullptr && v.pObj->m_className != nullptr &&
           std::strcmp(v.pObj->m_className, "Array") == 0;
}

// The object a -9 value or a -10 container names (null with `error` set when it names none):
// an object directly, a number an object or instance.
QFLObject* ObjectOfValue(VMState* s, const RValue& v, const char** error, int32_t* number)
{
    *error = nullptr;
    if (KindOf(v) == VALUE_OBJECT) return v.pObj;
    // `error` is a format with one %d, and `number` is the value to print with it, which is why
    // both are handed back. The number is converted once and used for the lookup as well as the
    // message.
    if (IsTargetNumber(v) || KindOf(v) == VALUE_STRING)
    {
        *number = RValue_ToInt32(&v);
        QFLObject* o = ObjectOfNumber(s, *number);
        if (o == nullptr) *error = "Unable to find instance for object index %d";
        return o;
    }
    // Any other kind names no id (pointer values are element references here, never objects).
    *number = static_cast<int32_t>(0x80000000u);
    QFLObject* o = JS_FindInstance(s->self, s->other, *number);
    if (o == nullptr) *error = "Unable to get object for index %d\n";
    return o;
}
} // namespace

// ---- Reads ---------------------------------------------------------------------------------------

namespace
{
// The values a -9 or -10 reference takes from the stack below its index and target: the value, or
// the container and the key.
struct RefExtras
{
    RValue value; // -9: the value naming the object; -10: the container
    RValue key;   // -10
};

// Pops the extras of the reference's target.
uint8_t* PopExtras(const VariableRef& r, uint8_t* sp, RefExtras* extras)
{
    // A -9 reference takes 16 bytes and a -10 reference 32, with the container on top and the key
    // beneath it. VM_Load adds no reference, so the references the stack held now belong to the
    // extras, and each path must end in ReleaseExtras.
    if (r.target == -9)
    {
        VM_Load(sp, &extras->value);
        return sp + 16;
    }
    if (r.target == -10)
    {
        VM_Load(sp, &extras->value);
        VM_Load(sp + 16, &extras->key);
        return sp + 32;
    }
    return sp;
}

void ReleaseExtras(RefExtras* extras)
{
    // Both values are set to undefined after the release, so their old payloads cannot be used or
    // released a second time.
    extras->value.Release();
    extras->value.SetUndefined();
    extras->key.Release();
    extras->key.SetUndefined();
}

// The "cannot be resolved" report of an undefined (reported) or unset (a reference error) value;
// silent while bad references are tolerated. False when nothing more is to be done.
void ReportUnresolved(VMState* s, const RValue& v, const VariableRef& r, const char* member)
{
    // Callers pair this with `return g_IgnoreBadRefs`: the flag that silences the message also
    // makes the read count as done, with undefined as its value.
    if (g_IgnoreBadRefs) return;
    char message[512];
    // The text is built beforehand because both reporting paths take the same message. The size
    // given to snprintf cuts off a very long member name instead of overrunning the buffer.
    std::snprintf(message, sizeof(message), "Variable %s.%s(%d, %d) cannot be resolved.",
                  KindOf(v) == VALUE_UNSET ? "<unset>" : "undefined", member, r.slot, r.index);
    if (KindOf(v) == VALUE_UNSET)
        VM_ReferenceError(s, message);
    else
        VM_Error(s, "%s", message);
}

// Reads a -10 computed member: false when reported.
bool ReadComputedMember(VMState* s, const VariableRef& r, RefExtras* x, RValue* out)
{
    const RValue& c = x->value;
    RValue text;
    switch (KindOf(c))
    {
        case VALUE_ARRAY:
            // An element that cannot be read becomes undefined and the read still counts as
            // successful, so this function gives no message for it. The key is converted to an
            // integer first.
            if (!Array_GetElement(out, &x->value, s->self, RValue_ToInt32(&x->key), false, false))
                out->SetUndefined();
            return true;
        case VALUE_OBJECT:
            if (IsArrayObject(c))
            {
                if (JS_GetElementOrMember(&c, &x->key, out) == 0) out->SetUndefined();
                return true;
            }
            else
            {
                const char* name = KeyName(x->key, &text);
                if (name == nullptr)
                {
                    VM_Error(s, "could not convert array-style access key to a string");
                    return false;
                }
                // A plain object is looked up by name. The name points into `text`, so the release
                // has to come after the lookup.
                JS_Get(c.pObj, out, name);
                text.Release();
                return true;
            }
        case VALUE_UNDEFINED:
        case VALUE_UNSET:
        {
            const char* name = KeyName(x->key, &text);
            ReportUnresolved(s, c, r, name != nullptr ? name : "<key>");
            text.Release();
            out->SetUndefined();
            return g_IgnoreBadRefs;
        }
        default:
        {
            const char* error = nullptr;
            int32_t n = 0;
            // `n` is set only when the container is a number and stays 0 otherwise, so the message
            // below shows 0 for a container of another kind.
            QFLObject* o = IsTargetNumber(c) ? ObjectOfNumber(s, n = RValue_ToInt32(&c)) : nullptr;
            if (o == nullptr)
            {
                if (!g_IgnoreBadRefs) VM_Error(s, "Unable to get object for index %d\n", n);
                (void)error;
                out->SetUndefined();
                return g_IgnoreBadRefs;
            }
            const char* name = KeyName(x->key, &text);
            if (name == nullptr)
            {
                VM_Error(s, "could not convert array-style access key to a string");
                return false;
            }
            // An instance's variable, built-ins included.
            if (!ReadMember(o, Code_Variable_FindOrAdd(name), ARRAY_INDEX_NONE, out)) out->SetUndefined();
            text.Release();
            return true;
        }
    }
}

// Reads the variable; false when the read failed (reported).
bool ReadOutcome(VMState* s, const VariableRef& r, bool ok, bool missingInstance, const RValue* out);

// Most targets leave their result in `ok` and `missingInstance` for ReadOutcome to judge. Targets
// -10, -13, -14 and -15 return directly, so an undefined or unset value is a valid result for them
// and not an error. On false the caller must not rely on `out`.
bool ReadVariable(VMState* s, const VariableRef& r, RefExtras* x, RValue* out)
{
    bool ok = true;
    bool missingInstance = false;
    switch (r.target)
    {
        case -1:
        case -2:
        {
            QFLObject* object = r.target == -1 ? s->self : s->other;
            ok = object != nullptr && ReadMember(object, r.slot, r.index, out);
            break;
        }
        case -3:
        {
            QFLObject* first = FirstUsableOfObject(VARIABLE_TARGET_ALL);
            if (first == nullptr)
                missingInstance = true;
            else
                ok = ReadMember(first, r.slot, r.index, out);
            break;
        }
        case -4:
            ok = false;
            break;
        case -5:
            ok = Variable_Global_Get(r.slot, r.index, out);
            break;
        case -6:
            // The order settles which variable a bare name means: a declared global wins over a
            // built-in, and a built-in over a member of self. WriteVariable tests in the same
            // order for -6, so a name is read from the place it was stored in.
            if (Variable_IsDeclaredGlobal(r.slot))
                ok = Variable_Global_Get(r.slot, r.index, out);
            else if (IsBuiltinSlot(r.slot))
                ok = Variable_BuiltIn_Get(s->self, r.slot, r.index, out);
            else
                ok = s->self != nullptr && ReadMember(s->self, r.slot, r.index, out);
            break;
        case -7:
        case -8:
            // Target -8 chooses by slot: above 99999 it means the locals object, otherwise a
            // member of self. Slot 100000 is thus read from the locals, while slot 99999 goes to
            // self.
            if (s->locals != nullptr && (r.target == -7 || r.slot > 99999))
            {
                RValue* cell = s->locals->GetMemberForRead(r.slot);
                // A local that is about to be indexed as an array may not exist yet or may hold
                // another value. A fresh array replaces it, and the cell is fetched again for
                // writing because the one found for reading may be null.
                if (r.flag28 && r.target == -7 && (cell == nullptr || KindOf(*cell) != VALUE_ARRAY))
                {
                    cell = s->locals->GetMemberForWrite(r.slot);
                    RValue array;
                    RValue_SetArray(&array, Array_Create());
                    *cell = array;
                }
                ok = ReadCell(s, cell, r.index, out);
            }
            else if (r.target == -7)
                *out = RValue::MakeUnset();
            else
                ok = s->self != nullptr && ReadMember(s->self, r.slot, r.index, out);
            break;
        case -9:
        {
            const uint32_t k = KindOf(x->value);
            if (k == VALUE_UNDEFINED || k == VALUE_UNSET)
            {
                ReportUnresolved(s, x->value, r, NameOfSlot(r.slot));
                out->SetUndefined();
                return g_IgnoreBadRefs;
            }
            const char* error = nullptr;
            int32_t n = 0;
            QFLObject* o = ObjectOfValue(s, x->value, &error, &n);
            if (o == nullptr)
            {
                VM_Error(s, error, n);
                return false;
            }
            ok = ReadMember(o, r.slot, r.index, out);
            // The unset case is reported here and not left to ReadOutcome, because the message
            // should name the object found through the stack value. ReadOutcome would describe the
            // raw target -9 with the current self and other.
            if (ok && KindOf(*out) == VALUE_UNSET)
            {
                VM_Error(s, "Variable %s.%s(%d, %d) not set before reading it.",
                         Variable_GetTargetName(VARIABLE_TARGET_SELF, o, o), NameOfSlot(r.slot), r.slot,
                         r.index);
                return false;
            }
            break;
        }
        case -10:
            return ReadComputedMember(s, r, x, out);
        case -13:
        {
            // The slot unpacks into level and number: 0x0203 is argument 3 of the function two
            // scopes outward, and 0x0001 is argument 1 of the running function.
            uint8_t* args = nullptr;
            int32_t argc = 0;
            if (!ScopedArguments(s, (r.slot >> 8) & 0xFF, &args, &argc)) return false;
            const int32_t n = r.slot & 0xFF;
            // An argument the scope was not given reads undefined.
            if (n < argc)
                VM_Load(args + 16 * n, out), out->AddRef(*out);
            else
                out->SetUndefined();
            return true;
        }
        // The unset value is wanted here. Going through ReadOutcome would turn it into an error,
        // so the case returns at once.
        case -14:
            *out = RValue::MakeUnset();
            return true;
        case -15:
        {
            const int32_t n = ArgumentNumber(r.slot, r.index);
            if (n >= 0 && n < s->argc)
                VM_Load(s->args + 16 * n, out), out->AddRef(*out);
            else
                out->SetUndefined();
            return true;
        }
        case -16:
        {
            // The struct is created even for a read, so a static not yet assigned is reported as
            // not set rather than as a failed get.
            QFLObject* statics = StaticsOf(s, true);
            ok = statics != nullptr && ReadMember(statics, r.slot, r.index, out);
            break;
        }
        default:
            // Ids are tested before object indices because both are non-negative. A missing object
            // sets `missingInstance` instead of clearing `ok`, which selects the message that
            // names the object.
            if (r.target >= VARIABLE_TARGET_FIRST_INSTANCE_ID)
            {
                QFLObject* instance = UsableInstance(r.target);
                if (instance == nullptr)
                    missingInstance = true;
                else
                    ok = ReadMember(instance, r.slot, r.index, out);
            }
            else if (r.target >= 0)
            {
                QFLObject* first = FirstUsableOfObject(r.target);
                if (first == nullptr)
                    missingInstance = true;
                else
                    ok = ReadMember(first, r.slot, r.index, out);
            }
            else
                ok = false;
            break;
    }
    return ReadOutcome(s, r, ok, missingInstance, out);
}

// The end of a variable read: the reports of a missing instance, a failed read and an unset value;
// false after any of them.
bool ReadOutcome(VMState* s, const VariableRef& r, bool ok, bool missingInstance, const RValue* out)
{
    // This test has to come first: `ok` is still true when no instance was found, and `out` holds
    // nothing that was read.
    if (missingInstance)
    {
        VM_Error(s, "Unable to find any instance for object index '%d' name '%s'", r.target,
                 ObjectNameOf(r.target));
        return false;
    }
    if (!ok)
    {
        if (g_ArrayIndexError.pending)
        {
            // The pending index error is consumed before it is reported. Left set, it would be
            // taken for the cause of the next failed access, which may have nothing to do with an
            // index.
            g_ArrayIndexError.pending = false;
            VM_Error(s, "Push :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.index, g_ArrayIndexError.bound, r.target, NameOfSlot(r.slot), r.slot,
                     r.index);
            return false;
        }
        // For target -1 the message shows the id of the actual instance when there is one, since a
        // bare -1 would not tell which instance ran the code.
        const int32_t shown = r.target == -1 && s->self != nullptr && g_VariableInstanceHooks.id != nullptr &&
                                      Variable_IsInstance(s->self)
                                  ? g_VariableInstanceHooks.id(s->self)
                                  : r.target;
        VM_Error(s, "Push :: Execution Error - Variable Get %d.%s(%d, %d)", shown, NameOfSlot(r.slot), r.slot,
                 r.index);
        return false;
    }
    if (KindOf(*out) == VALUE_UNSET)
    {
        if (r.target == -7)
            VM_Error(s, "local variable %s(%d) not set before reading it.", NameOfSlot(r.slot), r.slot);
        else if (r.target == -5)
            VM_Error(s, "global variable name '%s' index (%d) not set before reading it.", NameOfSlot(r.slot),
                     r.slot);
        else
            VM_Error(s, "Variable %s.%s(%d, %d) not set before reading it.",
                     Variable_GetTargetName(r.target, s->self, s->other), NameOfSlot(r.slot), r.slot,
                     r.index);
        return false;
    }
    return true;
}
} // namespace

// ---- Writes and deletes --------------------------------------------------------------------------

namespace
{
void WriteCell(VMState* s, QFLObject* owner, int32_t slot, int32_t index, const RValue* value)
{
    // Fetching the member for writing creates it when needed. The store itself runs with the
    // owning object as the collector's context, in contrast to the reads, which use a null one.
    RValue* cell = owner->GetMemberForWrite(slot);
    GCContextScope context(owner);
    Array_SetOrAssign(cell, value, s->self, index);
}

// Writes a -10 computed member; false when reported.
bool WriteComputedMember(VMState* s, const VariableRef& r, RefExtras* x, const RValue* value)
{
    const RValue& c = x->value;
    RValue text;
    if (KindOf(c) == VALUE_ARRAY)
    {
        // Success is judged by the pending index error and not by a return value. The flag is
        // cleared before the report, as in WriteOutcome, and "<element>" stands in the message
        // because an array element has no name.
        Array_SetElement(&x->value, value, s->self, RValue_ToInt32(&x->key));
        if (g_ArrayIndexError.pending)
        {
            g_ArrayIndexError.pending = false;
            VM_Error(s, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.index, g_ArrayIndexError.bound, r.target, "<element>", r.slot,
                     r.index);
            return false;
        }
        return true;
    }
    QFLObject* object = KindOf(c) == VALUE_OBJECT ? c.pObj : nullptr;
    // A container that is a number goes through the same lookup as in a read, so -1 means self and
    // an object index means its first usable instance.
    if (object == nullptr && IsTargetNumber(c)) object = ObjectOfNumber(s, RValue_ToInt32(&c));
    if (object == nullptr)
    {
        if (!g_IgnoreBadRefs)
        {
            const char* name = KeyName(x->key, &text);
            VM_Error(s, "Variable %s[%s](%d, %d) cannot be resolved.",
                     KindOf(c) == VALUE_UNSET ? "<unset>" : "undefined", name != nullptr ? name : "<key>",
                     r.slot, r.index);
            text.Release();
            return false;
        }
        // With bad references tolerated the value is dropped and the store counts as done, which
        // spares the caller a second report.
        return true;
    }
    const char* name = KeyName(x->key, &text);
    if (name == nullptr)
    {
        VM_Error(s, "could not convert array-style access key to a string");
        return false;
    }
    RValue* member = object->FindMember(name);
    // A member that holds an accessor must have its setter called with the object. A plain put
    // would deal with the member itself and not with the variable behind it.
    if (member != nullptr && KindOf(*member) == VALUE_OBJECT && member->pObj != nullptr &&
        member->pObj->m_objectKind == OBJECT_KIND_ACCESSOR)
        JS_CallSetter(object, value, member->pObj);
    else
        JS_Put(object, value, name, false);
    text.Release();
    return true;
}

// Removes the member of a -9 or -10 reference (or of the target's object).
void DeleteVariable(VMState* s, const VariableRef& r, RefExtras* x)
{
    // Deletion works by name: the slot's name for most references, the converted key for -10.
    // `text` owns that converted name, so it is released only after JS_DeleteProperty has used it.
    RValue text;
    const char* name = NameOfSlot(r.slot);
    QFLObject* object = nullptr;
    if (r.target == -9 || r.target == -10)
    {
        if (KindOf(x->value) == VALUE_UNSET)
        {
            VM_ReferenceError(s, "Cannot find variable to delete");
            return;
        }
        if (r.target == -10)
        {
            name = KeyName(x->key, &text);
            if (name == nullptr)
            {
                VM_Error(s, "could not convert array-style access key to a string");
                return;
            }
        }
        if (KindOf(x->value) == VALUE_OBJECT)
            object = x->value.pObj;
        else if (IsTargetNumber(x->value))
            object = ObjectOfNumber(s, RValue_ToInt32(&x->value));
    }
    else if (r.target == -1 || r.target == -6 || r.target == -8)
        object = s->self;
    else if (r.target == -2)
        object = s->other;
    else if (r.target == -5)
        object = g_pGlobal;
    else if (r.target == -7)
        object = s->locals;
    else if (r.target == -16)
        object = StaticsOf(s, false);
    else if (r.target >= 0)
        object = ObjectOfNumber(s, r.target);
    // A target that leads to no object deletes nothing and gives no message. Statics are looked up
    // without creating them, so deleting from a code that has none leaves it without any.
    if (object != nullptr)
    {
        RValue result;
        JS_DeleteProperty(object, &result, name, false);
        result.Release();
    }
    text.Release();
}

bool WriteOutcome(VMState* s, const VariableRef& r, bool ok);

// Stores the value; false when the store failed (reported).
bool WriteVariable(VMState* s, const VariableRef& r, RefExtras* x, const RValue* value)
{
    bool ok = true;
    switch (r.target)
    {
        case -1:
        case -2:
        {
            QFLObject* object = r.target == -1 ? s->self : s->other;
            ok = object != nullptr && Variable_SetValue(object, r.slot, r.index, value);
            break;
        }
        case -5:
            ok = Variable_Global_Set(r.slot, r.index, value);
            break;
        case -6:
        case -8:
            // Declared globals win for both targets. After that -8 sends slots above 99999 to the
            // locals, -6 checks the built-ins, and what is left is a member of self.
            if (Variable_IsDeclaredGlobal(r.slot))
                ok = Variable_Global_Set(r.slot, r.index, value);
            else if (r.target == -8 && r.slot > 99999 && s->locals != nullptr)
                WriteCell(s, s->locals, r.slot, r.index, value);
            else if (r.target == -6 && IsBuiltinSlot(r.slot))
            {
                const BuiltinVariableEntry* entry = Variable_BuiltIn_Entry(r.slot);
                // A built-in that cannot be set gets its own message and returns straight away, so
                // that WriteOutcome does not add a second one.
                if (entry == nullptr || !entry->settable)
                {
                    VM_Error(s, "unable to set built in variable %s\n", NameOfSlot(r.slot));
                    return false;
                }
                ok = Variable_BuiltIn_Set(s->self, r.slot, r.index, value);
            }
            else
                ok = s->self != nullptr && Variable_SetValue(s->self, r.slot, r.index, value);
            break;
        case -7:
            if (s->locals != nullptr) WriteCell(s, s->locals, r.slot, r.index, value);
            break;
        case -9:
        {
            const RValue& v = x->value;
            // A number is passed on by its value and is not resolved to a single object first,
            // unlike the read, which goes through ObjectOfNumber.
            if (IsTargetNumber(v))
                ok = Variable_SetOfIdChecked(RValue_ToInt32(&v), r.slot, r.index, value);
            else if (KindOf(v) == VALUE_OBJECT && v.pObj != nullptr)
                ok = Variable_SetValue(v.pObj, r.slot, r.index, value);
            else
            {
                if (g_IgnoreBadRefs) return true;
                VM_Error(s, "Variable %s.%s(%d, %d) cannot be resolved.",
                         KindOf(v) == VALUE_UNSET ? "<unset>" : "undefined", NameOfSlot(r.slot), r.slot,
                         r.index);
                return false;
            }
            break;
        }
        case -10:
            return WriteComputedMember(s, r, x, value);
        case -13:
        {
            uint8_t* args = nullptr;
            int32_t argc = 0;
            if (!ScopedArguments(s, (r.slot >> 8) & 0xFF, &args, &argc)) return false;
            const int32_t n = r.slot & 0xFF;
            // An argument the scope was not given is not written (its slot is not there).
            if (n < argc)
            {
                // The old argument is loaded before its slot is overwritten, since that is the
                // last chance to find it. The new value gets a reference of its own, and the old
                // one is released after the slot holds valid data again.
                RValue old;
                VM_Load(args + 16 * n, &old);
                RValue copy(*value);
                VM_MoveToStack(args + 16 * n, &copy);
                old.Release();
                old.SetUndefined();
            }
            return true;
        }
        case -15:
        {
            // Number and count are both checked because ArgumentNumber can return -1 or an index
            // from the script. A store to an argument that was not passed is dropped without a
            // report.
            const int32_t n = ArgumentNumber(r.slot, r.index);
            if (n >= 0 && n < s->argc)
            {
                RValue old;
                VM_Load(s->args + 16 * n, &old);
                RValue copy(*value);
                VM_MoveToStack(s->args + 16 * n, &copy);
                old.Release();
                old.SetUndefined();
            }
            return true;
        }
        case -16:
        {
            QFLObject* statics = StaticsOf(s, true);
            if (statics != nullptr) WriteCell(s, statics, r.slot, r.index, value);
            break;
        }
        default:
            if (r.target >= 0)
                ok = Variable_SetOfIdChecked(r.target, r.slot, r.index, value);
            else
            {
                VM_Error(s, "Pop :: Execution Error - Variable references invalid object (%d).%s", r.target,
                         NameOfSlot(r.slot));
                return false;
            }
            break;
    }
    return WriteOutcome(s, r, ok);
}

// The end of a variable store: a failed store is reported (false).
bool WriteOutcome(VMState* s, const VariableRef& r, bool ok)
{
    if (!ok)
    {
        // An index error explains the failure better than the general message, so it is looked for
        // first and cleared before it is reported.
        if (g_ArrayIndexError.pending)
        {
            g_ArrayIndexError.pending = false;
            VM_Error(s, "Pop :: Execution Error - Variable Index [%d] out of range [%d] - %d.%s(%d,%d)",
                     g_ArrayIndexError.index, g_ArrayIndexError.bound, r.target, NameOfSlot(r.slot), r.slot,
                     r.index);
            return false;
        }
        VM_Error(s, "Pop :: Execution Error - Variable set failed %s - read only variable?",
                 NameOfSlot(r.slot));
        return false;
    }
    return true;
}

} // namespace

// ---- Pushes and pops -----------------------------------------------------------------------------

namespace
{
// A value of stack type `type` at p as a variable value (the stack's reference moves into it).
bool StackToValue(uint32_t type, uint8_t* p, RValue* out)
{
    switch (type)
    {
        case 0:
            out->SetReal(VM_Read<double>(p));
            return true;
        case 1:
            out->SetReal(VM_Read<float>(p));
            return true;
        case 2:
            out->SetReal(VM_Read<int32_t>(p));
            return true;
        case 3:
            out->SetInt64(VM_Read<int64_t>(p));
            return true;
        case 4:
            // Booleans take 4 bytes on the stack, and any non-zero pattern becomes exactly 1.0.
            out->val = VM_Read<int32_t>(p) != 0 ? 1.0 : 0.0;
            out->kind = VALUE_BOOL;
            return true;
        case 5:
            VM_Load(p, out);
            return true;
        case 6:
            // The pointer moves over without a new reference, so the stack bytes count as empty
            // from here on and `out` has to release the string.
            out->pString = VM_Read<QFLString*>(p);
            out->kind = VALUE_STRING;
            return true;
        case 9:
            *out = RValue::MakeUnset();
            return true;
        default:
            return false;
    }
}

uint8_t* PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s, int32_t forcedTarget)
{
    // Without an operand the reference is treated as 0xA0000000: no index, and the target in the
    // immediate. The slot is then set to -1 so that the zero bits are not taken for slot 0.
    uint32_t operandWord = operand != nullptr ? VM_Read<uint32_t>(operand) : 0xA0000000u;
    // Setting bit 29 keeps DecodeRef from popping a target off the stack. The target it reads from
    // the immediate instead is overwritten below, so the push of a local or a global is not
    // affected by what those bits hold.
    if (forcedTarget != 0) operandWord |= 0x20000000u;
    VariableRef r = DecodeRef(word, operandWord, &sp);
    if (operand == nullptr) r.slot = -1;
    if (forcedTarget != 0) r.target = forcedTarget;
    RefExtras extras;
    sp = PopExtras(r, sp, &extras);
    GCContextScope context(nullptr);
    RValue value;
    if (!ReadVariable(s, r, &extras, &value)) value.SetUndefined();
    // The extras can go only after the read, because the container may be the last owner of the
    // object or array the value was read from.
    ReleaseExtras(&extras);
    // After an abort nothing is pushed. The returned pointer lies past the popped operands, whose
    // references have already been released.
    if (s->aborted) return sp;
    sp -= 16;
    VM_MoveToStack(sp, &value);
    return sp;
}

// An operand naming its target in the immediate, with no index, no flag 28 and no script offset.
constexpr uint32_t kPlainImmediateRefMask = 0xF0000000u;
// The top four bits read 1010: bit 31 says no index together with a clear bit 28, bit 29 puts the
// target in the immediate, and the clear bit 30 adds no script offset. Such an operand takes
// nothing from the stack.
constexpr uint32_t kPlainImmediateRef = 0xA0000000u;

} // namespace

// A null result means that the cell needs the full read path: an unset one has to be reported, and
// an accessor or property needs more than a copy. The stack has not been changed then, so the
// caller can go on with its own `sp`.
uint8_t* VM_PushCellCopy(uint8_t* sp, const RValue* cell)
{
    const uint32_t kind = cell->kind & KIND_MASK;
    if (kind == VALUE_UNSET || kind == VALUE_ACCESSOR) return nullptr;
    RValue value;
    if (kind == VALUE_OBJECT || kind == VALUE_ARRAY)
    {
        if (kind == VALUE_OBJECT && cell->pObj != nullptr && cell->pObj->m_objectKind == OBJECT_KIND_PROPERTY)
            return nullptr;
        // Only objects and arrays are copied under a null collector context; for other kinds the
        // scope is skipped, which keeps the common push short.
        GCContextScope context(nullptr);
        value = *cell;
    }
    else
        value = *cell;
    sp -= 16;
    VM_MoveToStack(sp, &value);
    return sp;
}

namespace
{
// A null collector context for the life of the scope, as GCContextScope(nullptr) gives, pushed
// inline: the plain variable reads run one per instruction.
class VMNullContextScope
{
  public:
    // Remembers the height of the context stack before the push, which happens only while the
    // collector is enabled.
    VMNullContextScope() : m_count(g_GCContextStack.count)
    {
        if (g_GCEnabled) static_cast<void>(g_GCContextStack.Push(nullptr));
    }
    ~VMNullContextScope()
    {
        // Restores the height by comparison instead of popping one entry, so it is correct whether
        // or not the constructor pushed anything.
        if (g_GCContextStack.count > m_count) g_GCContextStack.count = m_count;
    }
    VMNullContextScope(const VMNullContextScope&) = delete;
    VMNullContextScope& operator=(const VMNullContextScope&) = delete;

  private:
    int32_t m_count;
};

// The built-in instance variable of `slot` when `object` is an instance, as the member reads and
// writes find it (null for any other object or slot).
const BuiltinVariableEntry* InstanceBuiltInOf(const QFLObject* object, int32_t slot)
{
    // The object's kind is checked first, because other objects may use the same slot numbers for
    // ordinary members. The range tests also turn away the slot -1 of an instruction without an
    // operand.
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE || slot < 0 ||
        slot >= BUILTIN_VARIABLE_SLOT_LIMIT || slot >= g_InstanceVariableCount)
        return nullptr;
    return Variable_BuiltIn_Entry(slot);
}
} // namespace

// Self or other (targets -1 and -2) take no extras from the stack: the member is read or written
// directly (a built-in instance variable through its getter or setter, as the member read and
// write call them), then the outcome reported as ReadVariable and WriteVariable report it.
uint8_t* VM_PushPlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target)
{
    VMNullContextScope context;
    RValue value;
    QFLObject* object = target == -1 ? s->self : s->other;
    bool ok;
    const BuiltinVariableEntry* builtin = InstanceBuiltInOf(object, slot);
    // The getter follows the same rule as ReadMember: a false result with an unset value is not a
    // failure but a variable that was not set. A built-in without a getter takes the general
    // member read.
    if (builtin != nullptr && builtin->getter != nullptr)
        ok = builtin->getter(object, ARRAY_INDEX_NONE, &value) || KindOf(value) == VALUE_UNSET;
    else
        ok = object != nullptr && ReadMember(object, slot, ARRAY_INDEX_NONE, &value);
    // The reference record is built only for the reports, so a read that succeeds does not pay for
    // it. Whatever ReadOutcome reports, an undefined value takes the place of the result.
    if (!ok || KindOf(value) == VALUE_UNSET)
    {
        const VariableRef r{slot, target, ARRAY_INDEX_NONE, false};
        if (!ReadOutcome(s, r, ok, false, &value)) value.SetUndefined();
    }
    if (s->aborted) return sp;
    sp -= 16;
    VM_MoveToStack(sp, &value);
    return sp;
}

uint8_t* VM_PopPlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target)
{
    // The load takes over the stack's reference, so the value has to be released at the end. The
    // stack pointer moves up by 16 whether or not the store succeeded.
    RValue value;
    VM_Load(sp, &value);
    QFLObject* object = target == -1 ? s->self : s->other;
    bool ok;
    const BuiltinVariableEntry* builtin = InstanceBuiltInOf(object, slot);
    // The direct setter call is allowed only while no write check is installed; with one present
    // the store must go through Variable_SetValue.
    if (builtin != nullptr && builtin->settable && builtin->setter != nullptr && Variable_GetWriteCheck() == nullptr)
        ok = builtin->setter(object, ARRAY_INDEX_NONE, &value);
    else
        ok = object != nullptr && Variable_SetValue(object, slot, ARRAY_INDEX_NONE, &value);
    if (!ok)
    {
        const VariableRef r{slot, target, ARRAY_INDEX_NONE, false};
        WriteOutcome(s, r, ok);
    }
    value.Release();
    value.SetUndefined();
    return sp + 16;
}

// Runs push, arithmetic with a constant and pop as one step for a built-in instance variable. With
// `*whole` false only the push was done, and the caller still has to run the operation and the
// pop. With it true the store was attempted and the stack is unchanged. A getter giving 10 with a
// subtraction of 4 hands 6 to the setter.
uint8_t* VM_UpdatePlainVariable(VMState* s, uint8_t* sp, int32_t slot, int32_t target, uint8_t operation,
                                double constant, const VMDecoded* pop, int32_t popIndex, bool* whole)
{
    *whole = false;
    QFLObject* object = target == -1 ? s->self : s->other;
    const BuiltinVariableEntry* builtin = InstanceBuiltInOf(object, slot);
    if (builtin == nullptr || builtin->getter == nullptr) return VM_PushPlainVariable(s, sp, slot, target);
    RValue value;
    {
        VMNullContextScope context;
        const bool ok = builtin->getter(object, ARRAY_INDEX_NONE, &value) || KindOf(value) == VALUE_UNSET;
        // The shortcut holds for reals alone. Any other kind is pushed as it is, so that the
        // ordinary operation can treat it by its own rules.
        if (!ok || KindOf(value) != VALUE_REAL)
        {
            // The push alone, as VM_PushPlainVariable finishes it.
            if (!ok || KindOf(value) == VALUE_UNSET)
            {
                const VariableRef r{slot, target, ARRAY_INDEX_NONE, false};
                if (!ReadOutcome(s, r, ok, false, &value)) value.SetUndefined();
            }
            if (s->aborted) return sp;
            sp -= 16;
            VM_MoveToStack(sp, &value);
            return sp;
        }
    }
    // The constant's operation, as the fast loop runs it on a real.
    double result;
    switch (operation)
    {
        case VM_FAST_ADD:
            result = value.val + constant;
            break;
        case VM_FAST_SUB:
            result = value.val - constant;
            break;
        case VM_FAST_MUL:
            result = value.val * constant;
            break;
        default:
            result = value.val / constant;
            break;
    }
    // The store, as VM_PopPlainVariable runs it, at the pop's place.
    *whole = true;
    // The machine's position moves to the pop before the setter runs, so that an error raised by
    // the store is placed at the pop and not at the push. From here on the read must not be
    // repeated.
    s->currentInstruction = pop->pc;
    s->pc = pop->next;
    s->nextIndex = popIndex;
    const RValue stored = RValue::MakeReal(result);
    bool ok;
    if (builtin->settable && builtin->setter != nullptr && Variable_GetWriteCheck() == nullptr)
        ok = builtin->setter(object, ARRAY_INDEX_NONE, &stored);
    else
        ok = object != nullptr && Variable_SetValue(object, slot, ARRAY_INDEX_NONE, &stored);
    if (!ok)
    {
        const VariableRef r{slot, target, ARRAY_INDEX_NONE, false};
        WriteOutcome(s, r, ok);
    }
    return sp;
}

uint8_t* VM_DoPush(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const uint32_t type = (word >> 16) & 0xF;
    // Bit 30 of the instruction says that operand bytes follow. Without it `operand` must not be
    // read, and the push is treated as a variable reference whatever its type.
    if ((word & 0x40000000u) == 0) return PushVariable(word, sp, nullptr, s, 0);
    if (type == 5 && static_cast<int16_t>(word & 0xFFFF) == -13)
    {
        // An argument of the running function (scope 0): read in place; one it was not given is
        // undefined.
        const uint32_t operandWord = VM_Read<uint32_t>(operand);
        const auto n = static_cast<int32_t>(operandWord & 0xFF);
        // The shortcut needs a reference that takes nothing from the stack and a scope level of 0.
        // Other forms fall through to PushVariable, which handles indexes and outer scopes.
        if ((operandWord & kPlainImmediateRefMask) == kPlainImmediateRef && ((operandWord >> 8) & 0xFF) == 0)
        {
            RValue value;
            if (n < s->argc)
            {
                VM_Load(s->args + 16 * n, &value);
                const uint32_t kind = value.kind & KIND_MASK;
                if (kind == VALUE_OBJECT || kind == VALUE_ARRAY)
                {
                    GCContextScope context(nullptr);
                    // The argument's slot keeps its reference, so the loaded copy needs one of its
                    // own. Without it, dropping the pushed value would take away the argument's.
                    value.AddRef(value);
                }
                else
                    value.AddRef(value);
            }
            sp -= 16;
            VM_MoveToStack(sp, &value);
            return sp;
        }
    }
    switch (type)
    {
        case 0:
        case 3:
            sp -= 8;
            // Operand and stack bytes have the same layout for these types, so they are copied as
            // they are, with no assumption about the operand's alignment.
            std::memcpy(sp, operand, 8);
            return sp;
        case 1:
        case 2:
        case 4:
            sp -= 4;
            std::memcpy(sp, operand, 4);
            return sp;
        case 15:
            sp -= 4;
            // The 16-bit immediate is sign-extended to a 4-byte integer: 0xFFFF is pushed as -1.
            VM_Write<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
            return sp;
        case 7:
        {
            // A string of the debugger expression being evaluated (an empty one for a missing entry).
            const int32_t index = VM_Read<int32_t>(operand);
            const char* text =
                index >= 0 && index < g_vmExpressionStringCount ? g_vmExpressionStrings[index] : nullptr;
            RValue v;
            RValue_SetString(&v, text != nullptr ? text : "");
            sp -= 8;
            VM_Write<QFLString*>(sp, v.pString);
            // The string now belongs to the stack. Marking the local value undefined keeps it from
            // releasing the same string when it goes out of scope.
            v.kind = VALUE_UNDEFINED;
            return sp;
        }
        case 6:
        {
            const char* text = VM_GetString(VM_Read<int32_t>(operand));
            RValue v;
            RValue_SetString(&v, text != nullptr ? text : "");
            sp -= 8;
            VM_Write<QFLString*>(sp, v.pString);
            v.kind = VALUE_UNDEFINED;
            return sp;
        }
        case 5:
            return PushVariable(word, sp, operand, s, 0);
        default:
            VM_Error(s, "push of type %u is not part of this build", type);
            // Eight zero bytes are still pushed after the report, so the place on the stack holds
            // defined data.
            sp -= 8;
            VM_Write<int64_t>(sp, 0);
            return sp;
    }
}

uint8_t* VM_DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    // The common form: a whole local of the locals object's own that holds a value is copied in place.
    if ((word & 0x40000000u) != 0 && s->locals != nullptr)
    {
        const uint32_t operandWord = VM_Read<uint32_t>(operand);
        // True when the operand has neither an index nor flag 28. Bit 29 is not tested, since the
        // target is fixed to the locals. Forms with an index may have to create an array, which
        // the copy cannot do.
        if ((operandWord & 0x90000000u) == 0x80000000u)
        {
            const RValue* cell = s->locals->FindOwnSlot(static_cast<int32_t>(operandWord & 0x7FFFFFFu));
            if (cell != nullptr)
            {
                uint8_t* out = VM_PushCellCopy(sp, cell);
                if (out != nullptr) return out;
            }
        }
    }
    // Reached also when the variable is not an own slot or its cell could not simply be copied.
    // The full read then finds the value or reports it as not set.
    return PushVariable(word, sp, (word & 0x40000000u) != 0 ? operand : nullptr, s, -7);
}
uint8_t* VM_DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    return PushVariable(word, sp, (word & 0x40000000u) != 0 ? operand : nullptr, s, -5);
}
uint8_t* VM_DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    if ((word & 0x40000000u) == 0)
    {
        VM_Error(s, "DoPushBuiltin :: Instruction malformed");
        return sp;
    }
    // The mask leaves 27 bits, so the index cannot be negative and the upper bound is the only
    // test needed.
    const int32_t index = static_cast<int32_t>(VM_Read<uint32_t>(operand) & 0x7FFFFFFu);
    RValue value;
    if (index >= Variable_BuiltIn_Count())
        VM_Error(s, "DoPushBuiltin :: variable index is out of range %d max is %d", index,
                 Variable_BuiltIn_Count());
    else if (!Variable_BuiltIn_Get(nullptr, index, ARRAY_INDEX_NONE, &value))
        value.SetUndefined();
    sp -= 16;
    VM_MoveToStack(sp, &value);
    return sp;
}

uint8_t* VM_DoPushImmediate(uint32_t word, uint8_t* sp, const uint8_t*, VMState*)
{
    sp -= 4;
    VM_Write<int32_t>(sp, static_cast<int16_t>(word & 0xFFFF));
    return sp;
}

namespace
{
// The `pop` of first type e: a stack rearrangement.
uint8_t* PopSwap(uint32_t word, uint8_t* sp, VMState* s)
{
    // The size in bytes of the top value, or 0 for types 7 and up, which makes the instruction a
    // plain move of the stack pointer.
    const int32_t len = VM_TypeSize((word >> 20) & 0xF) * (((word >> 20) & 0xF) < 7 ? 1 : 0);
    // Both counts are signed bytes in units of 4. The low byte tells how many bytes beneath the
    // top value move up; the next one tells how far the stack pointer moves. With a 16-byte top
    // value and a low byte of 4, `n` is 16 and the two topmost values change places.
    const int32_t n = static_cast<int8_t>(word & 0xFF) * 4;
    const int32_t m = static_cast<int8_t>((word >> 8) & 0xFF) * 4;
    // The bytes it moves and the bytes it drops must be the running function's own.
    const int32_t moved = len > 0 && n > 0 ? len + n : 0;
    // The check uses the larger of the two reaches, as the same bytes may be both moved and
    // dropped. A failure is reported in 4-byte words and changes nothing.
    if (!s->Holds(sp, moved > m ? moved : m))
    {
        VM_ValuesMissing(s, "Pop", (moved > m ? moved : m) / 4);
        return sp;
    }
    // A move down exposes bytes no value was written to: they become zeros (real 0), never a
    // value released before. The loop keeps more than 508 bytes free below the stack pointer.
    if (m < 0) std::memset(sp + m, 0, static_cast<size_t>(-m));
    if (len > 0 && n > 0)
    {
        // The n bytes under the top value move up; the value goes beneath them (a swap when n == len).
        uint8_t saved[16];
        std::memcpy(saved, sp, static_cast<size_t>(len));
        // Source and destination overlap whenever `n` is larger than `len`, which memmove allows.
        // The top value was saved first because this step overwrites it. References change place
        // but not owner, so no count changes.
        std::memmove(sp, sp + len, static_cast<size_t>(n));
        std::memcpy(sp + n, saved, static_cast<size_t>(len));
    }
    return sp + m;
}

} // namespace

uint8_t* VM_DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    // The two type fields decide the layout. With first type 5 the reference's words are on top
    // and the value lies beneath; with 2 it is the reverse. The second type gives the kind of the
    // value. For an immediate target of -9 with an index and a 16-byte value, 4 + 16 + 16 = 36
    // bytes are popped.
    const uint32_t first = (word >> 16) & 0xF;
    const uint32_t second = (word >> 20) & 0xF;
    if (first == 15) return PopSwap(word, sp, s);
    if (first != 5 && first != 2)
    {
        VM_Error(s, "Pop :: Execution Error - Instruction malformed");
        return sp;
    }
    const uint32_t operandWord = (word & 0x40000000u) != 0 ? VM_Read<uint32_t>(operand) : 0xA0000000u;
    RValue value;
    uint8_t* valueAt = nullptr;
    if (first == 2)
    {
        // The value is on top of the reference's words.
        valueAt = sp;
        sp += VM_TypeSize(second);
    }
    VariableRef r = DecodeRef(word, operandWord, &sp);
    if ((word & 0x40000000u) == 0) r.slot = -1;
    RefExtras extras;
    sp = PopExtras(r, sp, &extras);
    // The value can be located only now, after the index, the target and the extras have been
    // popped from above it.
    if (first == 5)
    {
        valueAt = sp;
        sp += VM_TypeSize(second);
    }
    // A second type of 8 marks a delete: there is no value to store, but the reference was decoded
    // and popped as for a store, and its extras have to be released.
    if (second == 8)
    {
        DeleteVariable(s, r, &extras);
        ReleaseExtras(&extras);
        return sp;
    }
    if (!StackToValue(second, valueAt, &value))
    {
        ReleaseExtras(&extras);
        VM_Error(s, "Pop :: Execution Engine");
        return sp;
    }
    if (r.flag28) value.flags &= ~VALUE_FLAG_CONFIGURABLE;
    // The result can be ignored, because a failed store has already been reported and the cleanup
    // is the same either way. The target took its own copy, so the popped value is released here.
    WriteVariable(s, r, &extras, &value);
    value.Release();
    value.SetUndefined();
    ReleaseExtras(&extras);
    return sp;
}

// A shortened pop for a 16-byte value going to a local variable. It reads the operand without
// testing for one and does not look at the type fields, so the caller must have checked that the
// instruction has this form.
uint8_t* VM_HandlerLocalStore(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    const uint32_t operandWord = VM_Read<uint32_t>(operand);
    int32_t index = ARRAY_INDEX_NONE;
    if ((operandWord & 0x80000000u) == 0 || (operandWord & 0x90000000u) == 0x90000000u)
    {
        index = VM_Read<int32_t>(sp);
        sp += 4;
    }
    // A target word on the stack is skipped unread, since the destination is already known, but it
    // has to be removed for the value to be found.
    if ((operandWord & 0x20000000u) == 0) sp += 4;
    (void)word;
    RValue value;
    VM_Load(sp, &value);
    if (s->locals != nullptr)
    {
        RValue* cell = s->locals->GetMemberForWrite(static_cast<int32_t>(operandWord & 0x7FFFFFFu));
        GCContextScope context(s->locals);
        // A whole-variable store may replace the cell directly. A cell that holds an accessor must
        // not be overwritten that way, so it goes through Array_SetOrAssign, as stores with an
        // index do.
        if (index == ARRAY_INDEX_NONE && (cell->kind & KIND_MASK) != VALUE_ACCESSOR)
            *cell = value;
        else
            Array_SetOrAssign(cell, &value, s->self, index);
    }
    value.Release();
    value.SetUndefined();
    return sp + 16;
}

// ---- Stack operations ----------------------------------------------------------------------------

uint8_t* VM_DoDup(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    const uint32_t type = (word >> 16) & 0xF;
    const int32_t immediate = static_cast<int32_t>(word & 0xFFFF);
    // Bit 15 selects the swap mode: the low 11 bits count the units on top and the next 4 bits
    // those beneath. For type 5 the immediate 0x8801 gives 1 and 1, which exchanges the two
    // topmost 16-byte values. If either count is 0, nothing happens.
    if ((immediate & 0x8000) != 0)
    {
        if (type != 2 && type != 5)
        {
            VM_Error(s, "Argument type %d currently unhandled by DoDup swap mode", static_cast<int>(type));
            return sp;
        }
        const int32_t unit = type == 2 ? 4 : 16;
        const int32_t a = (immediate & 0x7FF) * unit;
        const int32_t b = ((immediate >> 11) & 0xF) * unit;
        if (a > 0 && b > 0 && !s->Holds(sp, int64_t{a} + b))
        {
            VM_ValuesMissing(s, "DoDup", (a + b) / unit);
            return sp;
        }
        if (a > 0 && b > 0)
        {
            // The upper block can reach 2047 units of 16 bytes, 32,752 bytes in all, so it is
            // saved on the heap. The values are moved and not copied, so no reference counts
            // change.
            uint8_t* saved = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(a)));
            std::memcpy(saved, sp, static_cast<size_t>(a));
            std::memmove(sp, sp + a, static_cast<size_t>(b));
            std::memcpy(sp + b, saved, static_cast<size_t>(a));
            MEM_FREE(saved);
        }
        return sp;
    }
    if (type > 6) return sp;
    // The immediate holds the count less one, so 0 copies a single value. The values are copied as
    // a block and keep their order.
    const int32_t count = (immediate & 0x7FFF) + 1;
    const int32_t size = VM_TypeSize(type);
    const int64_t bytes = int64_t{count} * size;
    // Only the running function's own values can be copied.
    if (!s->Holds(sp, bytes))
    {
        VM_ValuesMissing(s, "DoDup", count);
        return sp;
    }
    // Up to 32,768 values: the stack grows until the copies fit.
    VM_EnsureStack(s, &sp, bytes);
    // Worked out after the stack was given room, because growing it may move it and change `sp`.
    uint8_t* out = sp - bytes;
    std::memcpy(out, sp, static_cast<size_t>(bytes));
    // The block copy duplicated bytes but no references. For types 5 and 6 each copy now gets its
    // own, otherwise original and copy would both release the same payload. The other types hold
    // plain numbers and need nothing more.
    for (int32_t i = 0; i < count; ++i)
    {
        uint8_t* p = out + int64_t{i} * size;
        if (type == 5)
        {
            RValue v;
            VM_Load(p, &v);
            RValue copy(v);
            // The loaded value only borrowed the original's reference, so it is made undefined to
            // keep it from releasing that on destruction.
            v.kind = VALUE_UNDEFINED;
            VM_MoveToStack(p, &copy);
        }
        else if (type == 6)
        {
            // A string is duplicated as a new record made from the text and its length, and a null
            // record gives an empty string. The original record is left as it was.
            auto* record = VM_Read<QFLString*>(p);
            RValue v;
            RValue_SetStringLength(&v, record != nullptr && record->text != nullptr ? record->text : "",
                                   record != nullptr ? record->Length() : 0);
            VM_Write<QFLString*>(p, v.pString);
            v.kind = VALUE_UNDEFINED;
        }
    }
    return out;
}

uint8_t* VM_DoPopz(uint32_t word, uint8_t* sp, const uint8_t*, VMState* s)
{
    switch ((word >> 16) & 0xF)
    {
        case 5:
        {
            RValue v;
            VM_Load(sp, &v);
            // An unset value means the lookup before it found nothing. It is reported here, where
            // the result is discarded, and the 16 bytes are popped all the same.
            if ((v.kind & KIND_MASK) == VALUE_UNSET)
            {
                v.kind = VALUE_UNDEFINED;
                VM_Error(s, "DoPopNull : Could not find variable");
                return sp + 16;
            }
            v.Release();
            v.SetUndefined();
            return sp + 16;
        }
        case 6:
        {
            auto* record = VM_Read<QFLString*>(sp);
            if (record != nullptr) QFLString::Release(record);
            return sp + 8;
        }
        case 0:
        case 3:
            return sp + 8;
        case 1:
        case 2:
        case 4:
            return sp + 4;
        default:
            return sp;
    }
}

// ---- break ---------------------------------------------------------------------------------------

uint8_t* VM_DoBreak(uint32_t word, uint8_t* sp, const uint8_t* operand, VMState* s)
{
    // The sub-operation is the signed immediate, which is why the cases are negative numbers.
    const int16_t sub = static_cast<int16_t>(word & 0xFFFF);
    switch (sub)
    {
        case -1:
        {
            // Checks the index without popping it, as the next array operation needs it. Values
            // from 0 to 31,999 pass.
            const int32_t index = VM_Read<int32_t>(sp);
            if (index < 0)
                VM_Error(s, "Array index must be positive");
            else if (index >= 32000)
                VM_Error(s, "Array index must be < %d", 32000);
            return sp;
        }
        case -2: // pushaf: index, container -> element
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue container;
            VM_Load(sp + 4, &container);
            RValue* source = &container;
            // The container may be a pointer to an element, left by pushac, or the array value
            // itself. A pointer is followed in place, so no copy of the inner array is made.
            if ((container.kind & KIND_MASK) == VALUE_PTR && container.ptr != nullptr)
                source = static_cast<RValue*>(container.ptr);
            RValue element;
            if (!Array_GetElement(&element, source, s->self, index, false, false))
            {
                // The length is taken before the container is released, because `source` may point
                // at that very container. Its stack place is then rewritten as undefined, so the
                // stack holds no released value when the error is raised.
                const int32_t length = (source->kind & KIND_MASK) == VALUE_ARRAY && source->pArray != nullptr
                                           ? source->pArray->length
                                           : 0;
                container.Release();
                container.SetUndefined();
                VM_Store(sp + 4, &container);
                VM_Error(s, "Variable Index [%d] out of range [%d]", index, length);
                return sp + 4;
            }
            container.Release();
            container.SetUndefined();
            // The element takes the place of the container: 20 bytes are used and 16 remain, so
            // the pointer ends 4 higher.
            VM_MoveToStack(sp + 4, &element);
            return sp + 4;
        }
        case -3: // popaf: index, element reference, value
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue reference;
            VM_Load(sp + 4, &reference);
            RValue value;
            VM_Load(sp + 20, &value);
            // The destination must be the element pointer made by pushac. On any other kind the
            // value is released, and the whole group of 4 + 16 + 16 bytes is popped even so.
            if ((reference.kind & KIND_MASK) != VALUE_PTR || reference.ptr == nullptr)
            {
                VM_Error(s, "Array setup incorrect");
                value.Release();
                value.SetUndefined();
                return sp + 36;
            }
            {
                GCContextScope context(static_cast<QFLObject*>(g_ArrayWriteContainer));
                Array_SetOrAssign(static_cast<RValue*>(reference.ptr), &value, s->self, index);
            }
            // pushac left the holder of the array here for this one store. It is cleared so that a
            // later store to another array is not credited to the same holder.
            g_ArrayWriteContainer = nullptr;
            value.Release();
            value.SetUndefined();
            return sp + 36;
        }
        case -4: // pushac: index, array value or pointer to one -> pointer to the element (an array)
        {
            const int32_t index = VM_Read<int32_t>(sp);
            RValue container;
            VM_Load(sp + 4, &container);
            RValue* variable = (container.kind & KIND_MASK) == VALUE_PTR && container.ptr != nullptr
                                   ? static_cast<RValue*>(container.ptr)
                                   : &container;
            if ((variable->kind & KIND_MASK) != VALUE_ARRAY || variable->pArray == nullptr)
            {
                // The container's reference still belongs to the stack, whose place at sp + 4 was
                // not changed. The local view is made undefined so that it does not release it
                // too.
                container.kind = VALUE_UNDEFINED;
                VM_Error(s, "variable is not an array");
                return sp + 4;
            }
            RValue* element = index >= 0 ? Array_MakeWritable(variable, index) : nullptr;
            if (element == nullptr)
            {
                const int32_t length = variable->pArray->length;
                container.kind = VALUE_UNDEFINED;
                VM_Error(s, "Variable Index [%d] out of range [%d]", index, length);
                return sp + 4;
            }
            // In a chain of indexes the inner level has to be an array before it can be written,
            // so an element of another kind is replaced by a new one.
            if ((element->kind & KIND_MASK) != VALUE_ARRAY)
            {
                RValue array;
                RValue_SetArray(&array, Array_Create());
                *element = array;
            }
            // An owner already recorded is kept; only an array that has none yet receives the
            // current one. The holder is noted next for the popaf that ends the chain.
            if (element->pArray->owner == nullptr) element->pArray->owner = g_pArrayOwner;
            g_ArrayWriteContainer = variable->pArray->holder;
            // The collector keeps the arrays alive: the stack's reference can go.
            container.Release();
            container.SetUndefined();
            RValue pointer = RValue::MakePtr(element);
            VM_MoveToStack(sp + 4, &pointer);
            return sp + 4;
        }
        case -5:
            // The owner is an integer kept in a pointer variable. Here it serves as a mark to
            // store and compare and is not followed as an address.
            g_pArrayOwner = reinterpret_cast<void*>(static_cast<intptr_t>(VM_Read<int32_t>(sp)));
            return sp + 4;
        case -6: // isstaticok
        {
            // Asks without creating: a code that has no static struct yet counts as not
            // initialised and gives 0.
            QFLObject* statics = StaticsOf(s, false);
            sp -= 4;
            VM_Write<int32_t>(
                sp, statics != nullptr && statics->FindOwnMember(kStaticInitialisedSlot) != nullptr ? 1 : 0);
            return sp;
        }
        case -7: // setstatic
        {
            QFLObject* statics = StaticsOf(s, true);
            // Sets the mark that isstaticok looks for. Its presence is what counts, not the number
            // stored.
            if (statics != nullptr) *statics->GetOrCreateMember(kStaticInitialisedSlot) = RValue::MakeReal(1);
            return sp;
        }
        case -8:
            // There is a single place for the saved owner, so a second save before the restore
            // replaces the first.
            g_vmSavedArrayOwner = g_pArrayOwner;
            return sp;
        case -9:
            g_pArrayOwner = g_vmSavedArrayOwner;
            g_vmSavedArrayOwner = nullptr;
            return sp;
        case -10:
        {
            RValue v;
            VM_Load(sp, &v);
            const uint32_t k = v.kind & KIND_MASK;
            // Undefined and a null pointer both count, while an unset value does not. The tested
            // value stays on the stack beneath the 4-byte result, so the local view gives up its
            // claim to it.
            const bool nullish = k == VALUE_UNDEFINED || (k == VALUE_PTR && v.ptr == nullptr);
            v.kind = VALUE_UNDEFINED;
            sp -= 4;
            VM_Write<int32_t>(sp, nullish ? 1 : 0);
            return sp;
        }
        case -11: // pushref: the operand names an instance (type 14) or an asset
        {
            // The top byte of the operand is the type and the low 24 bits the index: 0x02000007
            // gives index 7 with reference type 0x1000002. An instruction without a 4-byte operand
            // is read as zero.
            const uint32_t bits =
                (word & 0x40000000u) != 0 && VM_OperandSize(word) == 4 ? VM_Read<uint32_t>(operand) : 0;
            const int32_t index = static_cast<int32_t>(bits & 0xFFFFFFu);
            const uint32_t type = bits >> 24;
            RValue ref = RValue::MakeRef(
                type == 14 ? kInstanceRefType : static_cast<int32_t>(0x1000000u + type), index);
            sp -= 16;
            VM_MoveToStack(sp, &ref);
            return sp;
        }
        case 0:
            return VM_DoBreakpoint(word, sp, operand, s);
        default:
            VM_Error(s, "Unhandled break instruction %08x", word);
            return sp;
    }
}
