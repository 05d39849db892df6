/*
 * Creates script arrays and carries out reads and writes of their elements, keeping them apart
 * between owners by copy-on-write. A variable points to a record, and the record's holder is the
 * object the collector tracks, so write barriers are given the holder. Writes pass the immutable
 * test, then separation from other owners, then growth, and only then touch the element.
 * Array_SetElement does no separation itself, so Array_SetOrAssign does it first. The global
 * switch, owner stamp and pending index error are shared by all these calls, and a refused index
 * is recorded there for the caller.
 */
#include "Code/Code_Array.h"

#include <cstddef>
#include <cstdint>

#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"

bool g_ArrayCopyOnWrite = true;

// Existing arrays are not recounted. A record made while the switch is off starts with count 0 and
// nothing here raises it later, so the choice belongs before the first array is created.
void Array_SetCopyOnWrite(bool copyOnWrite)
{
    g_ArrayCopyOnWrite = copyOnWrite;
}

void* g_pArrayOwner = nullptr;
ArrayIndexError g_ArrayIndexError = {false, 0, 0, 0, -1};

void Array_SetOwner(void* owner)
{
    g_pArrayOwner = owner;
}

void Array_ClearIndexError()
{
    g_ArrayIndexError = ArrayIndexError{};
}
QFLObject* g_ArrayWriteContainer = nullptr;
QFLArrayObject* g_ArrayLastWriteHolder = nullptr;

namespace
{
constexpr int32_t kWholeArray = 0x7FFFFFFF;

QFLObject* WriteContainer()
{
    return g_ArrayWriteContainer != nullptr ? g_ArrayWriteContainer : g_pGlobal;
}

QFLObject* ContextOrGlobal()
{
    QFLObject* c = GC_CurrentContext();
    return c != nullptr ? c : g_pGlobal;
}

void StampOwner(QFLArray* array)
{
    // Only an unstamped record is claimed. A record that already carries another owner's stamp
    // keeps it, which is what lets the copy-on-write tests recognise it as foreign.
    if (g_ArrayCopyOnWrite && array != nullptr && array->owner == nullptr) array->owner = g_pArrayOwner;
}

bool IsPropertyValue(const RValue* v)
{
    return (v->kind & KIND_MASK) == VALUE_OBJECT && v->pObj != nullptr &&
           v->pObj->m_objectKind == OBJECT_KIND_PROPERTY;
}

// Makes `variable` a new empty array stamped with the current owner.
QFLArray* MakeNewArray(RValue* variable, QFLObject* container)
{
    QFLArray* array = Array_Create();
    array->owner = g_pArrayOwner;
    // The old value has to be released before pArray and kind are overwritten, since they are what
    // identifies the reference it owned.
    if (KindIn(variable->kind & KIND_MASK, KIND_MASK_OWNS_REF)) variable->ReleaseOwned();
    variable->pArray = array;
    variable->kind = VALUE_ARRAY;
    GC_WriteBarrier(container, array->holder);
    return array;
}

// There is one slot for the error, so a later failure replaces an earlier one still pending. An
// access to index 5 of a 3-element array records index 5 and bound 3.
void RecordIndexError(int32_t index, int32_t bound)
{
    g_ArrayIndexError.pending = true;
    g_ArrayIndexError.index = index;
    g_ArrayIndexError.index2 = 0;
    g_ArrayIndexError.bound = bound;
    g_ArrayIndexError.extra = -1;
}

// Reads a property accessor through its getter into `result`.
void PropertyRead(RValue* result, QFLObject* property, QFLObject* self, int32_t index)
{
    // Property_Create lays the members out as owner, getter, setter. All three must exist before
    // any of them is read.
    if (property->m_fixed == nullptr || property->m_fixedCount < 3)
    {
        KQError("Unable to get property");
        return;
    }
    PropertyFunction getter = reinterpret_cast<PropertyFunction>(property->m_fixed[1].ptr);
    QFLObject* owner = static_cast<QFLObject*>(property->m_fixed[0].ptr);
    // An accessor made without an owner is bound at call time to the self of the access. If both
    // are null there is no object to run on, and the error below is raised.
    if (owner == nullptr) owner = self;
    if (getter == nullptr)
    {
        KQError("Unable to get property");
        return;
    }
    if (owner == nullptr)
    {
        KQError("Dynamically bound property called with NULL self");
        return;
    }
    // For a prototype owner the getter is not run. Clear comes later, so the result keeps what it
    // held on entry.
    if (owner->m_objectKind == OBJECT_KIND_PROTOTYPE) return;
    RValue argument = RValue::MakeInt64(index);
    RValue* arguments[1] = {&argument};
    result->Clear();
    getter(owner, owner, result, 1, arguments);
    if (KindIn(result->kind & KIND_MASK, KIND_MASK_DROPPABLE))
    {
        // An array result is reported to the collector through its holder, because the record
        // itself is not a collected object. The null test covers an array value without a record.
        QFLObject* object = (result->kind & KIND_MASK) == VALUE_ARRAY
                                ? (result->pArray ? static_cast<QFLObject*>(result->pArray->holder) : nullptr)
                                : result->pObj;
        GC_WriteBarrier(GC_CurrentContext(), object);
    }
}

// Grows the record so that `index` is an element (new elements real 0). False when the index cannot
// be reached: the length would overflow, or the growth failed (already reported).
bool GrowToHold(QFLArray* array, int32_t index)
{
    // A negative index passes this test too, so callers reject negatives themselves before they
    // use the element.
    if (index < array->length) return true;
    if (index == INT32_MAX) return false;
    Array_Resize(array, index + 1);
    // The length is read again because a failed growth shows only there. For index 5 on a
    // 3-element array, 6 elements are requested and success means the length is now above 5.
    return index < array->length;
}

bool IsImmutable(const QFLArray* array)
{
    return array != nullptr && (array->flags & QFLARRAY_IMMUTABLE) != 0;
}

// Raises the immutable-write error. True when the write must not happen: always, because a write that
// the error refused in quiet-error mode must not land either.
bool RefuseImmutableWrite(const QFLArray* array)
{
    if (!IsImmutable(array)) return false;
    KQError("Unable to write to immutable array");
    return true;
}

// Writes `source` into a property accessor through its setter, passing the index as the second
// argument.
void PropertyWrite(QFLObject* property, const RValue* source, QFLObject* self, int32_t index)
{
    PropertyFunction setter = nullptr;
    QFLObject* owner = nullptr;
    if (property->m_fixed != nullptr && property->m_fixedCount >= 3)
    {
        setter = reinterpret_cast<PropertyFunction>(property->m_fixed[2].ptr);
        owner = static_cast<QFLObject*>(property->m_fixed[0].ptr);
    }
    if (owner == nullptr) owner = self;
    if (setter == nullptr)
    {
        KQError("Unable to set property");
        return;
    }
    if (owner == nullptr)
    {
        KQError("Dynamically bound property called with NULL self");
        return;
    }
    // The setter gets local copies, so changing its arguments cannot alter the caller's source.
    // Its own return value lands in scratch and is dropped.
    RValue value(*source);
    RValue indexValue = RValue::MakeInt64(index);
    RValue* arguments[2] = {&value, &indexValue};
    RValue scratch;
    setter(owner, owner, &scratch, 1, arguments);
}

// Assigns `source` into `target`, through the setter when the target holds a property accessor.
void AssignOrSet(RValue* target, const RValue* source, QFLObject* self, int32_t index)
{
    if (IsPropertyValue(target))
        PropertyWrite(target->pObj, source, self, index);
    else
        *target = *source;
}

// The record of `variable`, copied first when copy-on-write is on and it is shared under another
// owner.
QFLArray* SeparateShared(RValue* variable)
{
    QFLArray* array = variable->pArray;
    // With owner B current, a record stamped A with count 2 is copied: the slice lowers the old
    // count to 1 and the copy starts at 1. With count 1 nobody else can see the write, so the
    // record is used in place.
    if (g_ArrayCopyOnWrite && array->owner != g_pArrayOwner && array->refCount != 1)
    {
        QFLArray* copy = Array_CopySlice(array, g_pArrayOwner, 0, kWholeArray);
        variable->pArray = copy;
        GC_WriteBarrier(ContextOrGlobal(), copy->holder);
        array = copy;
    }
    // Stamping comes after the test. Done earlier, it would make an unstamped shared record look
    // like the current owner's and the copy would be skipped.
    StampOwner(array);
    return array;
}
} // namespace

QFLArray* Array_Create()
{
    QFLArrayObject* holder = new QFLArrayObject();
    QFLArray* array = holder->m_array;
    array->holder = holder;
    array->refCount = g_ArrayCopyOnWrite ? 1 : 0;
    array->owner = nullptr;
    return array;
}

// The slot is overwritten without releasing what it held, and no write barrier is raised here.
void RValue_SetArray(RValue* value, QFLArray* array)
{
    value->pArray = array;
    value->kind = VALUE_ARRAY;
}

QFLArray* Array_CopySlice(QFLArray* source, void* owner, int32_t start, int32_t count)
{
    if (source == nullptr) return nullptr;
    if (count == kWholeArray) count = source->length;
    if (count < 0) count = 0;
    QFLArray* copy = Array_Create();
    copy->owner = owner;
    Array_Resize(copy, count);
    {
        GCContextScope context(copy->holder);
        // copy->length: a failed growth (already reported) leaves fewer elements than asked for.
        for (int32_t k = 0; k < copy->length; ++k)
        {
            // The sum is made in 64 bits so that a large start cannot wrap round to a valid index.
            // Starting at -1 with count 3 on a source of 7, 8 gives 0, 7, 8.
            int64_t from = static_cast<int64_t>(start) + k;
            // Elements the source does not have stay real 0.
            if (from < 0 || from >= source->length || source->items == nullptr) continue;
            copy->items[k] = source->items[from];
        }
    }
    // The count drops however many elements were copied. A caller that goes on using the source
    // needs a further reference to it from before the call.
    if (g_ArrayCopyOnWrite) --source->refCount;
    return copy;
}

bool Array_GetElement(RValue* result, RValue* value, QFLObject* self, int32_t index, bool forWrite, bool grow)
{
    uint32_t vk = value->kind & KIND_MASK;
    if (index == ARRAY_INDEX_NONE)
    {
        // The accessor's getter receives ARRAY_INDEX_NONE as its argument here, which tells it
        // that the whole value was asked for.
        if (IsPropertyValue(value))
        {
            PropertyRead(result, value->pObj, self, index);
            return true;
        }
        if (vk == VALUE_ARRAY) StampOwner(value->pArray);
        *result = *value;
        return true;
    }
    if (vk != VALUE_ARRAY)
    {
        if (!forWrite)
        {
            if (IsPropertyValue(value))
                PropertyRead(result, value->pObj, self, index);
            else
            {
                KQError("trying to index a variable which is not an array");
                *result = *value;
            }
            return true;
        }
        MakeNewArray(value, WriteContainer());
    }
    QFLArray* array = value->pArray;
    StampOwner(array);
    // Handing out an element for writing is a write: an immutable array refuses it.
    if (forWrite && RefuseImmutableWrite(array))
    {
        *result = RValue::MakeReal(0.0);
        return false;
    }
    if (index >= 0 && array != nullptr)
    {
        if (forWrite && grow)
        {
            // A shared array is copied before it grows, so that the other owners never see the change.
            if (g_ArrayCopyOnWrite && array->owner != g_pArrayOwner)
            {
                QFLArray* copy = Array_CopySlice(array, g_pArrayOwner, 0, kWholeArray);
                value->pArray = copy;
                GC_WriteBarrier(WriteContainer(), copy->holder);
                array = copy;
            }
            GrowToHold(array, index);
        }
        // This test also catches a growth that failed and a write without grow past the end. Both
        // fall through to the index error.
        if (index < array->length && array->items != nullptr)
        {
            RValue* element = &array->items[index];
            if (!forWrite)
            {
                if (IsPropertyValue(element))
                    PropertyRead(result, element->pObj, self, ARRAY_INDEX_NONE);
                else
                    *result = *element;
                // A read forgets the holder of an earlier write, so it cannot be taken for the
                // owner of a later element.
                g_ArrayLastWriteHolder = nullptr;
                return true;
            }
            // An element handed out for writing is itself turned into an array, which is how
            // nested writes build their inner levels. Whatever else it held is lost.
            if ((element->kind & KIND_MASK) != VALUE_ARRAY) MakeNewArray(element, array->holder);
            result->Clear();
            // This is a raw pointer into the items block. It holds only until the array grows,
            // since growth can move the block.
            result->ptr = element;
            result->kind = VALUE_PTR;
            g_ArrayLastWriteHolder = array->holder;
            return true;
        }
    }
    RecordIndexError(index, array != nullptr ? array->length : 0);
    *result = RValue::MakeReal(0.0);
    return false;
}

RValue* Array_MakeWritable(RValue* variable, int32_t index)
{
    QFLArray* array;
    if ((variable->kind & KIND_MASK) != VALUE_ARRAY || variable->pArray == nullptr)
        array = MakeNewArray(variable, ContextOrGlobal());
    else
    {
        // Tested before copy-on-write: a private copy would hide the refused write.
        if (RefuseImmutableWrite(variable->pArray)) return nullptr;
        array = SeparateShared(variable);
    }
    // By now the variable has already become an array or been separated, so a null return for a
    // negative index does not mean it was left unchanged.
    if (index < 0) return nullptr;
    if (!GrowToHold(array, index)) return nullptr;
    return &array->items[index];
}

void Array_SetElement(RValue* value, const RValue* source, QFLObject* self, int32_t index)
{
    QFLArray* array = (value->kind & KIND_MASK) == VALUE_ARRAY ? value->pArray : nullptr;
    if (array == nullptr)
    {
        RecordIndexError(index, 0);
        return;
    }
    if (RefuseImmutableWrite(array)) return;
    if (index >= array->length)
    {
        // A source inside the old items moves with them.
        RValue* oldItems = array->items;
        bool inside = oldItems != nullptr && source >= oldItems && source < oldItems + array->length;
        // The position is kept as an offset because the old pointer is useless once the block
        // moves. A source at old element 1 is found again at element 1 of the new block.
        ptrdiff_t at = inside ? source - oldItems : 0;
        if (!GrowToHold(array, index))
        {
            RecordIndexError(index, array->length);
            return;
        }
        if (inside) source = array->items + at;
    }
    // A negative index is below the length and so skips the growth block, which is why it needs
    // this test of its own.
    if (index < 0)
    {
        RecordIndexError(index, array->length);
        return;
    }
    RValue* target = &array->items[index];
    // A real over a real (a new element is one): no reference, release, setter or collector step.
    if ((source->kind & KIND_MASK) == VALUE_REAL && (target->kind & KIND_MASK) == VALUE_REAL)
    {
        target->flags = source->flags;
        target->kind = source->kind;
        target->v64 = source->v64;
        return;
    }
    GCContextScope context(array->holder);
    // The accessor is the element itself, so its setter gets ARRAY_INDEX_NONE. An accessor held by
    // the variable gets the real index from Array_SetOrAssign instead.
    AssignOrSet(target, source, self, ARRAY_INDEX_NONE);
}

void Array_SetOrAssign(RValue* variable, const RValue* source, QFLObject* self, int32_t index)
{
    const bool isArray = (variable->kind & KIND_MASK) == VALUE_ARRAY;
    if (index == ARRAY_INDEX_NONE && !isArray)
    {
        AssignOrSet(variable, source, self, index);
        return;
    }
    if (variable->kind == VALUE_OBJECT && IsPropertyValue(variable))
    {
        PropertyWrite(variable->pObj, source, self, index);
        return;
    }
    if (index == ARRAY_INDEX_NONE)
    {
        *variable = *source;
        return;
    }
    if (isArray && variable->pArray != nullptr)
    {
        // Tested before copy-on-write: a private copy would hide the refused write.
        if (RefuseImmutableWrite(variable->pArray)) return;
        // Separation has to precede the call below, which writes in place and would otherwise
        // change the array for its other owners.
        SeparateShared(variable);
    }
    else
        MakeNewArray(variable, ContextOrGlobal());
    Array_SetElement(variable, source, self, index);
}

RValue* Array_GetElementPtr(RValue* value, int32_t index)
{
    if (value->kind == VALUE_UNSET)
    {
        KQError("ARRAY argument is unset");
        return nullptr;
    }
    // An index out of range gives null without recording an index error. No separation is done
    // either, so the returned element may belong to a record other variables share.
    if ((value->kind & KIND_MASK) != VALUE_ARRAY || index < 0 || value->pArray == nullptr ||
        index >= value->pArray->length)
        return nullptr;
    return &value->pArray->items[index];
}

QFLObject* Property_Create(QFLObject* owner, PropertyFunction getter, PropertyFunction setter)
{
    QFLObject* property = QFLObject::AllocPooled(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, true);
    property->m_prototype = nullptr;
    property->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    property->m_className = "Property";
    property->m_getOwnProperty = JS_DefaultGetOwnProperty;
    RValue* members = property->m_fixed;
    // PropertyRead and PropertyWrite fetch these members by position, so the order here and there
    // must change together.
    members[0] = RValue::MakePtr(owner);
    members[1] = RValue::MakePtr(reinterpret_cast<void*>(getter));
    members[2] = RValue::MakePtr(reinterpret_cast<void*>(setter));
    GC_WriteBarrier(property, g_pObjectPrototype);
    return property;
}
