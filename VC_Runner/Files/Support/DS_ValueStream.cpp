/*
 * Turns script values into a flat run of binary records in a SupportStream and back. Writing
 * recurses through WriteRecord, which links the arrays still open on its own stack frames, so
 * cycles and excess depth come out as empty arrays. Reading recurses between ReadRecord, where the
 * mode picks the layout of each kind, and the two array readers. A record carries no total length
 * or end mark, so reader and writer must agree on the bytes of each kind, or the records that
 * follow are misread.
 */
#include "Support/DS_ValueStream.h"

#include <algorithm>
#include <cstring>

#include "Code/Code_Value.h"
#include "Object/QFLArrayObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/Support_Stream.h"

namespace
{
// The smallest record: its kind word.
constexpr int64_t kMinRecordBytes = 4;

// The arrays being written around the current record, innermost first.
struct ArrayChain
{
    const QFLArray* array;
    const ArrayChain* outer;
    // 1 for the outermost array, one more for each array around the current one.
    int32_t depth;
};

bool InChain(const ArrayChain* chain, const QFLArray* array)
{
    // Compares identity against enclosing arrays only: an array listed twice side by side is
    // written in full both times, and only one inside itself is cut.
    for (; chain != nullptr; chain = chain->outer)
        if (chain->array == array) return true;
    return false;
}

void WriteRecord(SupportStream* stream, const RValue* value, const ArrayChain* chain)
{
    const uint32_t kind = value->kind & KIND_MASK;
    // Goes out before the kind is examined, so an unsupported value still leaves a four-byte
    // record that the reader can step over.
    stream->WriteU32(kind);
    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            stream->WriteF64(value->val);
            break;
        case VALUE_STRING:
        {
            const QFLString* record = value->pString;
            const bool hasText = record != nullptr && record->text != nullptr;
            // A missing record, a missing text and an empty text all become length 0, so the
            // stream cannot tell them apart.
            const int32_t length = hasText ? record->Length() : 0;
            stream->WriteU32(static_cast<uint32_t>(length));
            if (length > 0) stream->WriteBytes(record->text, length);
            break;
        }
        case VALUE_ARRAY:
        {
            const QFLArray* array = value->pArray;
            // The 1000th nested array is still written with its elements and the 1001st gets count
            // 0. This matches the reader, which starts at depth 0 and so reads the 1000th array's
            // elements at depth 1000, the last one it accepts.
            const int32_t depth = chain != nullptr ? chain->depth + 1 : 1;
            // An array inside itself, or nested deeper than a reader follows, is written empty there.
            const bool cut = array == nullptr || array->items == nullptr || depth > DS_STREAM_MAX_DEPTH ||
                             InChain(chain, array);
            const int32_t count = cut ? 0 : array->length;
            stream->WriteU32(static_cast<uint32_t>(count));
            // Lives in this frame, which outlasts the recursive calls that point to it.
            const ArrayChain inner = {array, chain, depth};
            for (int32_t i = 0; i < count; ++i)
                WriteRecord(stream, &array->items[i], &inner);
            break;
        }
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            stream->WriteU64(static_cast<uint64_t>(value->v64));
            break;
        case VALUE_UNDEFINED:
            break;
        case VALUE_INT32:
            stream->WriteU32(static_cast<uint32_t>(value->v32));
            break;
        default:
            g_ConsoleOutput.Output("Attempting to WriteValue for unsupported type %d\n",
                                   static_cast<int>(value->kind));
            break;
    }
}

int64_t Remaining(const SupportStream* stream)
{
    return stream->size - stream->position;
}

// A count as far as the bytes that remain can hold items of at least `itemBytes` each.
uint32_t FittingCount(const SupportStream* stream, uint32_t count, int64_t itemBytes)
{
    // Keeps a damaged count from sizing a huge array: with 40 bytes left and items of at least 4
    // bytes, a count of 1000000 becomes 10. The inner maximum turns a negative remainder into 0.
    return static_cast<uint32_t>(
        std::min<int64_t>(count, std::max<int64_t>(Remaining(stream), 0) / itemBytes));
}

// A string record's text. `emptyText`: a zero length gives the empty text, else a string without
// text.
void ReadText(RValue* destination, SupportStream* stream, bool emptyText)
{
    char* text = nullptr;
    stream->ReadString(&text);
    if (text == nullptr)
        RValue_SetString(destination, emptyText ? "" : nullptr);
    else
        RValue_SetString(destination, text);
    // The buffer ReadString handed over belongs to this function, so it is released once the
    // destination has been set.
    MEM_FREE(text);
}

void ReadRecord(RValue* destination, SupportStream* stream, DSReadMode mode, int32_t depth);

// A new array of `count` records read in `mode`, stored into the raw slot `destination`.
void ReadPlainArray(RValue* destination, SupportStream* stream, uint32_t count, DSReadMode mode,
                    int32_t depth)
{
    count = FittingCount(stream, count, kMinRecordBytes);
    QFLArray* array = Array_Create();
    Array_Resize(array, static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX)));
    {
        // While the elements are read, this array's holder is the current context, so the write
        // barrier of a nested array names it as the owner. The scope must close before the barrier
        // below, which needs the surrounding context.
        GCContextScope context(array->holder);
        for (int32_t i = 0; i < array->length; ++i)
            ReadRecord(&array->items[i], stream, mode, depth + 1);
    }
    RValue_SetArray(destination, array);
    GC_WriteBarrier(GC_CurrentContext(), array->holder);
}

// A two-level array: `rows` rows, each a u32 length and that many records.
void ReadRowArray(RValue* destination, SupportStream* stream, uint32_t rows, DSReadMode mode, int32_t depth)
{
    rows = FittingCount(stream, rows, kMinRecordBytes);
    QFLArray* array = Array_Create();
    Array_Resize(array, static_cast<int32_t>(std::min<uint32_t>(rows, INT32_MAX)));
    {
        GCContextScope context(array->holder);
        // The row's length is consumed as an argument, before any of its records. Rows count as a
        // nesting level, so their records are read at depth + 2.
        for (int32_t r = 0; r < array->length; ++r)
            ReadPlainArray(&array->items[r], stream, stream->ReadU32(), mode, depth + 1);
    }
    RValue_SetArray(destination, array);
    GC_WriteBarrier(GC_CurrentContext(), array->holder);
}

// Kinds a Version1 record keeps with a zero payload: those that hold no reference.
bool KeepsBareKind(uint32_t kind)
{
    switch (kind)
    {
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_NULL:
        case VALUE_BOOL:
        case VALUE_REF:
        case VALUE_UNSET:
            return true;
        default:
            return false;
    }
}

void ReadRecord(RValue* destination, SupportStream* stream, DSReadMode mode, int32_t depth)
{
    // The early returns below rely on this: where nothing is stored, the destination stays
    // undefined.
    destination->Clear();
    const uint32_t kind = stream->ReadU32();
    if (depth > DS_STREAM_MAX_DEPTH)
    {
        // Too deep to follow: the rest of the stream counts as missing.
        stream->position = stream->size;
        return;
    }

    if (mode == eDSRead_Legacy)
    {
        // The number is dropped but must be consumed, as the string's length follows it.
        stream->ReadF64();
        ReadText(destination, stream, false);
        return;
    }

    if (mode == eDSRead_Version1)
    {
        switch (kind)
        {
            case VALUE_REAL:
                destination->SetReal(stream->ReadF64());
                return;
            case VALUE_STRING:
                ReadText(destination, stream, false);
                return;
            case VALUE_ARRAY:
                ReadRowArray(destination, stream, stream->ReadU32(), eDSRead_Version1, depth);
                return;
            default:
                if (KeepsBareKind(kind))
                {
                    // No payload is read here: in this form the next record starts right after the
                    // kind word.
                    destination->v64 = 0;
                    destination->kind = kind;
                }
                return;
        }
    }

    switch (kind)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            destination->SetReal(stream->ReadF64());
            // SetReal marks the value as a real, so the record's kind is put back afterwards to
            // keep a bool a bool.
            destination->kind = kind;
            return;
        case VALUE_STRING:
            ReadText(destination, stream, true);
            return;
        case VALUE_PTR:
            // No address from a text is ever used: the payload is skipped.
            stream->ReadU64();
            return;
        case VALUE_INT64:
        case VALUE_REF:
            destination->SetInt64(static_cast<int64_t>(stream->ReadU64()));
            // Set after SetInt64 for the same reason: a reference would otherwise come back as a
            // plain integer.
            destination->kind = kind;
            return;
        case VALUE_UNDEFINED:
            return;
        case VALUE_INT32:
            destination->SetInt32(static_cast<int32_t>(stream->ReadU32()));
            return;
        case VALUE_ARRAY:
        {
            // In Version2 the words 1, 3 start a flat array of three records, while 2, 3 start two
            // rows, the first of three records. The mode is passed down, so nested arrays are
            // decoded by the same rule.
            uint32_t count = stream->ReadU32();
            if (mode == eDSRead_Current)
                ReadPlainArray(destination, stream, count, eDSRead_Current, depth);
            else if (count == 1)
                ReadPlainArray(destination, stream, stream->ReadU32(), eDSRead_Version2, depth);
            else
                ReadRowArray(destination, stream, count, eDSRead_Version2, depth);
            return;
        }
        default:
            g_ConsoleOutput.Output("Attempting to ReadValue for unsupported type %d\n",
                                   static_cast<int>(kind));
            return;
    }
}
} // namespace

void WriteValue(SupportStream* stream, const RValue* value)
{
    if (stream == nullptr || value == nullptr) return;
    // The null chain marks the outermost value; an array here gets depth 1.
    WriteRecord(stream, value, nullptr);
}

void ReadValue(RValue* destination, SupportStream* stream, DSReadMode mode)
{
    if (destination == nullptr) return;
    if (stream == nullptr)
    {
        // Without a stream the old value is still released, so the caller never keeps a stale one.
        destination->Clear();
        return;
    }
    ReadRecord(destination, stream, mode, 0);
}
