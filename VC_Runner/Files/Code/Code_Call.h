// The calling layer for compiled code: built-in calls by table index, calls of method values,
// `with` iteration, the collector context copy of compiled try blocks, the callability test that
// the argument getters and `method` need, and the checked target read of compiled code.
#pragma once

#include <cstdint>
#include <vector>

struct RValue;
class QFLObject;
class KQQFLException;

// Calls built-in `index` (a linked FunctionNameRecord's id; not range-tested) with argc values:
// bit copies of *args[i] on the native stack (no reference taken or released; the built-in must not
// keep them); the result is released and set to undefined first; the current built-in pointer names
// the entry for the call. Returns the result.
RValue* KQCallBuiltin(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t index,
                      RValue** args);

// Calls a callee value: a method object, or a number or script reference naming a built-in or a
// script (made into a method first). A number naming neither reports "attempting to call invalid
// function with script index %d"; anything that is then not a method object reports "argument is
// not a method, unable to call" and leaves the result untouched. A bound method runs with self =
// its bound object and other = the caller's self (the caller's other while the method-call option
// is off). Returns the result.
RValue* KQCallMethod(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, const RValue* callee,
                     RValue** args);

// The method-call option: on (the default, OPTN bit 32 clear) a bound method's other is the
// caller's self; off, it stays the caller's other. Set by the options reader.
extern bool g_MethodCallOption;

// True for an object value whose object is a method object; for a real, int32, int64 or bool, or a
// script reference (type 0x1000005), true when its integer is >= 0 and names a built-in (below the
// built-in count) or an existing script (100000 + the index of a script record); false otherwise.
bool KQIsCallable(const RValue* value);

// Reads variable `slot` (element `arrayIndex`, ARRAY_INDEX_NONE for none) of the target (-3 the first
// active instance, 0..99999 the first instance of that object, >= 100000 the instance of that id)
// into `out`. A failed read raises the array index message, "Unable to find any instance for object
// index '%d' name '%s'" when no instance matched, or "Variable Get %d (%d, %d)".
bool Variable_GetOfTargetChecked(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out);

// ---- with ------------------------------------------------------------------------------------------

// One `with` statement of compiled code, in its native frame (targets -3 and object indices walk
// the current room's active list and the object's instance lists; an instance id is looked up in
// the instance id map; only active instances are visited):
//     if (it.Begin(&self, &other, &target) > 0) do { body } while (it.Next(&self));
//     it.End(&self, &other);
// The list (element 0 null, then the instances after the first, handed out last to first) comes
// from the memory manager; the destructor frees it when an exception leaves the body.
class WithIterator
{
  public:
    WithIterator() = default;
    ~WithIterator();
    WithIterator(const WithIterator&) = delete;
    WithIterator& operator=(const WithIterator&) = delete;

    // Records self and other, then sets self to the first target and other to the old self. The
    // count: <= 0 means the body does not run (-1 for undefined, noone, global and local).
    // "invalid with reference" for a target kind that names nothing.
    int32_t Begin(QFLObject** self, QFLObject** other, const RValue* target);
    // The next target into self; false once the list is done.
    bool Next(QFLObject** self);
    // Frees the list and restores self and other.
    void End(QFLObject** self, QFLObject** other);

    QFLObject* savedSelf = nullptr;
    QFLObject* savedOther = nullptr;
    QFLObject** list = nullptr;
    QFLObject** cursor = nullptr;
};

// ---- try / catch -----------------------------------------------------------------------------------

// The collector context stack as a compiled `try` found it: a KQAlloc copy of its count and
// entries, made on entry. The catch handler calls Restore, which copies the entries back, restores
// the count and frees the copy; a try body that ends normally frees it (also the destructor).
class TryContextCopy
{
  public:
    TryContextCopy();
    ~TryContextCopy();
    TryContextCopy(const TryContextCopy&) = delete;
    TryContextCopy& operator=(const TryContextCopy&) = delete;

    void Restore();
    void Free();

  private:
    QFLObject** m_entries = nullptr;
    int32_t m_count = 0;
    bool m_held = false;
};
