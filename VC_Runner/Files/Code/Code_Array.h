// Script arrays: the reference-counted array record, copy-on-write, element access for scripts and
// the native property accessor object.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;
class QFLArrayObject;

// The record an array value points to; owned by its garbage-collected holder object.
struct QFLArray
{
    QFLArrayObject* holder; // the collected object that owns this record
    RValue* items;          // `length` values from the memory manager
    void* owner;            // owner stamp (script frame) under which it was created or made writable
    int32_t refCount;       // counted only while copy-on-write is on
    int32_t flags;          // bit 0: immutable
    int32_t length;
    int32_t capacity; // elements the items block holds, as Array_Resize last found it (0: not known)

    int32_t GetLength() const { return length; }
    // No range test: callers test first.
    RValue* GetElement(int32_t index) const;
};

constexpr int32_t QFLARRAY_IMMUTABLE = 0x1;
// The array index that means "the whole value, not an element".
constexpr int32_t ARRAY_INDEX_NONE = static_cast<int32_t>(0x80000000u);

// While set, array values keep reference counts and owner stamps, and writes through a shared array
// stamped by another owner copy it first. Set at load from the game options.
extern bool g_ArrayCopyOnWrite;
void Array_SetCopyOnWrite(bool copyOnWrite);
// The current owner stamp, set by the script frames of the calling layer.
extern void* g_pArrayOwner;
void Array_SetOwner(void* owner);
// Sets the owner stamp for the life of the scope, then puts the previous one back (also when an
// exception leaves the scope).
class ArrayOwnerScope
{
  public:
    explicit ArrayOwnerScope(void* owner) : m_saved(g_pArrayOwner) { Array_SetOwner(owner); }
    ~ArrayOwnerScope() { Array_SetOwner(m_saved); }
    ArrayOwnerScope(const ArrayOwnerScope&) = delete;
    ArrayOwnerScope& operator=(const ArrayOwnerScope&) = delete;

  private:
    void* m_saved;
};

// The index error that element reads record instead of raising (callers report it).
struct ArrayIndexError
{
    bool pending;
    int32_t index;
    int32_t index2;
    int32_t bound;
    int32_t extra;
};
extern ArrayIndexError g_ArrayIndexError;
// No index error pending, every field 0.
void Array_ClearIndexError();

// The container the write barrier uses when a variable of the global object becomes an array
// (null: the global object), and the holder of the element last handed out for writing.
extern QFLObject* g_ArrayWriteContainer;
extern QFLArrayObject* g_ArrayLastWriteHolder;

// A new empty array (its holder is a new QFLArrayObject); one reference while copy-on-write is on.
QFLArray* Array_Create();
// Writes an array value holding `array` into a raw slot (the caller owns the new reference).
void RValue_SetArray(RValue* value, QFLArray* array);
// A new array holding copies of `count` elements from `start` (0x7FFFFFFF: to the end), stamped with
// `owner`; while copy-on-write is on the source loses one reference (the caller's moves to the copy).
QFLArray* Array_CopySlice(QFLArray* array, void* owner, int32_t start, int32_t count);
// Reads element `index` of `value` (ARRAY_INDEX_NONE: the whole value) into `result`; with `forWrite`
// makes the value an array and hands out the element as a ptr value. False: index error recorded.
bool Array_GetElement(RValue* result, RValue* value, QFLObject* self, int32_t index, bool forWrite,
                      bool grow);
// Writes `source` into element `index` of the array that `value` holds, in place (no copy-on-write),
// growing the array to hold it (a source inside the old items stays valid); an element holding a
// property accessor takes it through its setter. An immutable array raises "Unable to write to
// immutable array" and is never written, in quiet-error mode either. A negative index, or a value
// that holds no array, records the index error.
void Array_SetElement(RValue* value, const RValue* source, QFLObject* self, int32_t index);
// Assigns `source` to the whole variable (ARRAY_INDEX_NONE) or to element `index`, making the
// variable an array when it is none (a struct is replaced) and copying a shared array of another
// owner first; a variable holding a property accessor takes it through its setter.
void Array_SetOrAssign(RValue* variable, const RValue* source, QFLObject* self, int32_t index);
// Makes `variable` an array the current owner may write (creating or copying it) with room for
// `index`; returns the element, or null for a negative index, an index that cannot be reached, or an
// immutable array (which raises "Unable to write to immutable array").
RValue* Array_MakeWritable(RValue* variable, int32_t index);
// The element, or null (unset values raise "ARRAY argument is unset").
RValue* Array_GetElementPtr(RValue* value, int32_t index);

// The native getter and setter shape of property accessors (compiled-script convention).
using PropertyFunction = RValue* (*)(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args);
// A new property accessor object (object kind 4, class "Property"): members 0, 1, 2 are ptr values
// holding the owner (may be null), the getter and the setter.
QFLObject* Property_Create(QFLObject* owner, PropertyFunction getter, PropertyFunction setter);
