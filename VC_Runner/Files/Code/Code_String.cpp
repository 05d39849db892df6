#include "Code/Code_String.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_StringRelease.h"
#include "Code/Code_Value.h"
#include "Platform/MemoryManager.h"

namespace
{
// The kept records (String_KeptRecord): texts that stay for the whole run, shared by many values.
// Their counts start high and mean nothing: a release that brings one to zero frees nothing.
constexpr int32_t kKeptStringCount = 64;
constexpr int32_t kKeptStringStartCount = 1 << 30;
QFLString g_keptStrings[kKeptStringCount];
int32_t g_keptStringsUsed = 0;
std::mutex g_keptStringsMutex;

bool IsKeptRecord(const QFLString* record)
{
    return record >= g_keptStrings && record < g_keptStrings + kKeptStringCount;
}

QFLString* NewRecord()
{
    return static_cast<QFLString*>(MEM_ALLOC_ZERO(sizeof(QFLString)));
}

// The text a record keeps in its own block, right behind it.
const char* InlineText(const QFLString* record)
{
    return reinterpret_cast<const char*>(record + 1);
}

// A record of one reference whose `length` bytes of text (terminated) follow it in the same block,
// so that making a string is one allocation and releasing it one free. The text is not written.
QFLString* NewRecordWithText(int64_t length)
{
    auto* record = static_cast<QFLString*>(MEM_ALLOC(sizeof(QFLString) + static_cast<size_t>(length) + 1));
    record->text = reinterpret_cast<char*>(record + 1);
    record->text[length] = 0;
    record->refCount = 1;
    record->length = static_cast<uint32_t>(length);
    return record;
}

// A string longer than a record can describe is an allocation that cannot be made.
void CheckLength(int64_t length)
{
    if (length > QFLSTRING_MAX_LENGTH)
        KQError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                static_cast<unsigned long long>(length + 1));
}

// A StringBatch block: an item of the memory manager's 16 KB class, which starts on a multiple of
// its size, so that a record finds its block's head by rounding its address down. The head counts
// the block's live records plus kBatchHold while the batch still cuts from it.
constexpr size_t kBatchBlockBytes = 16384;
constexpr size_t kBatchHeadBytes = 16;
constexpr int64_t kBatchLongestText = 1024;
constexpr int32_t kBatchHold = 1 << 30;

struct StringBatchHead
{
    std::atomic<int32_t> live;
};
static_assert(sizeof(StringBatchHead) <= kBatchHeadBytes);

// A record cut from a StringBatch block: constant (the record never frees its text) with the text
// right behind it. RValue_SetConstString never makes that pair.
bool IsBatchRecord(const QFLString* record)
{
    return record->IsConstant() && record->text == InlineText(record);
}

StringBatchHead* BatchHeadOf(const void* record)
{
    return reinterpret_cast<StringBatchHead*>(reinterpret_cast<uintptr_t>(record) &
                                              ~static_cast<uintptr_t>(kBatchBlockBytes - 1));
}

// Drops one live record or the batch's hold (`count` of them) from a block; frees it at zero.
void BatchBlockRelease(StringBatchHead* head, int32_t count)
{
    // Holding all that is left, the caller is the only one who could still count down.
    if (head->live.load(std::memory_order_acquire) == count ||
        head->live.fetch_sub(count, std::memory_order_acq_rel) == count)
    {
        head->~StringBatchHead();
        MEM_FREE(head);
    }
}

// Starts a new block for the batch (ending its use of the old one); false when no block can be had,
// and from then on for this batch. While the memory manager's pools are off its blocks are not
// aligned to their size, and an aligned block is asked for (twice the bytes).
bool BatchOpenBlock(StringBatch* batch)
{
    StringBatch_End(batch);
    if (batch->refused) return false;
    char* block = static_cast<char*>(MEM_ALLOC(kBatchBlockBytes));
    if (block != nullptr && (reinterpret_cast<uintptr_t>(block) & (kBatchBlockBytes - 1)) != 0)
    {
        MEM_FREE(block);
        block = static_cast<char*>(
            MemoryManager::AllocateAligned(kBatchBlockBytes, kBatchBlockBytes, __FILE__, __LINE__));
    }
    if (block == nullptr)
    {
        batch->refused = true;
        return false;
    }
    new (block) StringBatchHead{kBatchHold};
    batch->block = block;
    batch->next = block + kBatchHeadBytes;
    batch->end = block + kBatchBlockBytes;
    batch->made = 0;
    return true;
}
} // namespace

void QFLString::Release(QFLString* record)
{
    if (record == nullptr) return;
    // One atomic step per release: two threads releasing the last references of one record free it
    // once, and the thread that frees it sees every earlier release's reads of the text (acquire and
    // release order). A count of one is the caller's own reference, which no other thread can
    // release or copy: the record is freed without the step (the acquire read still orders the
    // earlier releases before the free). The memory manager's frees are safe from any thread.
    std::atomic_ref<int32_t> count(record->refCount);
    if (count.load(std::memory_order_acquire) == 1 || count.fetch_sub(1, std::memory_order_acq_rel) - 1 <= 0)
    {
        if (IsKeptRecord(record)) return;
        const bool batched = IsBatchRecord(record);
        if (!record->IsConstant() && record->text != InlineText(record)) MEM_FREE(record->text);
        record->text = nullptr;
        record->length = 0;
        if (batched)
            BatchBlockRelease(BatchHeadOf(record), 1);
        else
            MEM_FREE(record);
    }
}

namespace
{
// Copies `length` bytes; a text of at most sixteen bytes (names, numbers, cells of a table) in two
// overlapping moves of a fixed width instead of a call.
inline void StringCopyText(char* to, const char* from, size_t length)
{
    if (length >= 8 && length <= 16)
    {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    }
    else if (length >= 4 && length < 8)
    {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    }
    else if (length > 0 && length < 4)
    {
        to[0] = from[0];
        to[length / 2] = from[length / 2];
        to[length - 1] = from[length - 1];
    }
    else if (length > 16)
        std::memcpy(to, from, length);
}
} // namespace

void RValue_SetStringLength(RValue* value, const char* text, int64_t length)
{
    CheckLength(length);
    QFLString* record = nullptr;
    if (text != nullptr)
    {
        record = NewRecordWithText(length);
        StringCopyText(record->text, text, static_cast<size_t>(length));
    }
    else
    {
        record = NewRecord();
        record->refCount = 1;
    }
    value->pString = record;
    value->kind = VALUE_STRING;
}

char* RValue_SetStringBuffer(RValue* value, int64_t length)
{
    CheckLength(length);
    QFLString* record = NewRecordWithText(length);
    value->pString = record;
    value->kind = VALUE_STRING;
    return record->text;
}

namespace
{
// A batch string that does not fit the batch's block: cut from a new block, or a record of its own.
[[gnu::noinline]] void BatchStringSlow(RValue* value, StringBatch* batch, const char* text, int64_t length)
{
    if (text != nullptr && length <= kBatchLongestText && BatchOpenBlock(batch))
        RValue_SetBatchString(value, batch, text, length);
    else
        RValue_SetStringLength(value, text, length);
}
} // namespace

void RValue_SetBatchString(RValue* value, StringBatch* batch, const char* text, int64_t length)
{
    // Mostly the record fits the block's rest, and nothing but the record and the value is written.
    const size_t bytes = (sizeof(QFLString) + static_cast<size_t>(length) + 1 + 7) & ~static_cast<size_t>(7);
    if (text == nullptr || length > kBatchLongestText ||
        bytes > static_cast<size_t>(batch->end - batch->next)) [[unlikely]]
    {
        BatchStringSlow(value, batch, text, length);
        return;
    }
    auto* record = reinterpret_cast<QFLString*>(batch->next);
    batch->next += bytes;
    ++batch->made;
    // The text is written through its own pointer, which the copy's bytes cannot change.
    char* const copy = reinterpret_cast<char*>(record + 1);
    StringCopyText(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    record->text = copy;
    record->refCount = 1;
    record->length = static_cast<uint32_t>(length) | QFLSTRING_CONSTANT;
    value->pString = record;
    value->kind = VALUE_STRING;
}

void StringBatch_End(StringBatch* batch)
{
    if (batch->block == nullptr) return;
    BatchBlockRelease(reinterpret_cast<StringBatchHead*>(batch->block), kBatchHold - batch->made);
    batch->block = batch->next = batch->end = nullptr;
    batch->made = 0;
}

void RValue_ReleaseBlockValues(RValue* values, int64_t n)
{
    // The block of the last batch records seen whose last reference went, and their number.
    StringBatchHead* runHead = nullptr;
    int32_t runCount = 0;
    for (int64_t i = 0; i < n; ++i)
    {
        RValue& value = values[i];
        if ((value.kind & KIND_MASK) != VALUE_STRING)
        {
            value.Clear();
            continue;
        }
        QFLString* record = value.pString;
        if (record == nullptr) continue;
        // A count of one is this value's own reference (as in QFLString::Release).
        if (!IsBatchRecord(record) ||
            std::atomic_ref<int32_t>(record->refCount).load(std::memory_order_acquire) != 1)
        {
            QFLString::Release(record);
            continue;
        }
        StringBatchHead* head = BatchHeadOf(record);
        if (head != runHead)
        {
            if (runHead != nullptr) BatchBlockRelease(runHead, runCount);
            runHead = head;
            runCount = 0;
        }
        ++runCount;
    }
    if (runHead != nullptr) BatchBlockRelease(runHead, runCount);
}

void RValue_SetString(RValue* value, const char* text)
{
    RValue_SetStringLength(value, text, text ? static_cast<int64_t>(std::strlen(text)) : 0);
}

void RValue_SetConstString(RValue* value, const char* text)
{
    QFLString* record = NewRecord();
    if (text != nullptr && text == InlineText(record))
    {
        // A constant text right behind its record would read as a batch record: take another.
        QFLString* other = NewRecord();
        MEM_FREE(record);
        record = other;
    }
    record->refCount = 1;
    if (text != nullptr)
    {
        size_t length = std::strlen(text);
        CheckLength(static_cast<int64_t>(length));
        record->text = const_cast<char*>(text);
        record->length = static_cast<uint32_t>(length) | QFLSTRING_CONSTANT;
    }
    value->pString = record;
    value->kind = VALUE_STRING;
}

const QFLString* String_KeptRecord(const char* text)
{
    if (text == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(g_keptStringsMutex);
    for (int32_t i = 0; i < g_keptStringsUsed; ++i)
        if (std::strcmp(g_keptStrings[i].text, text) == 0) return &g_keptStrings[i];
    const size_t length = std::strlen(text);
    if (g_keptStringsUsed == kKeptStringCount || static_cast<int64_t>(length) > QFLSTRING_MAX_LENGTH)
        return nullptr;
    QFLString& record = g_keptStrings[g_keptStringsUsed++];
    record.text = const_cast<char*>(text);
    record.length = static_cast<uint32_t>(length) | QFLSTRING_CONSTANT;
    std::atomic_ref<int32_t>(record.refCount).store(kKeptStringStartCount, std::memory_order_release);
    return &record;
}

void RValue_SetKeptString(RValue* value, const QFLString* record)
{
    auto* shared = const_cast<QFLString*>(record);
    ++shared->refCount;
    value->pString = shared;
    value->kind = VALUE_STRING;
}

void RValue_SetStaticString(RValue* value, const QFLString* source)
{
    QFLString* record = NewRecord();
    std::memcpy(record, source, sizeof(QFLString));
    if (KindIn(value->kind & KIND_MASK, KIND_MASK_OWNS_REF)) value->ReleaseOwned();
    value->flags = 0;
    value->kind = VALUE_STRING;
    value->pString = record;
}

void RValue_ConcatString(RValue* left, const RValue* right)
{
    const QFLString* a = left->pString;
    const QFLString* b = right->pString;
    int64_t la = (a != nullptr && a->text != nullptr) ? a->Length() : 0;
    int64_t lb = (b != nullptr && b->text != nullptr) ? b->Length() : 0;
    CheckLength(la + lb);
    QFLString* record = NewRecordWithText(la + lb);
    char* text = record->text;
    if (la > 0) std::memcpy(text, a->text, static_cast<size_t>(la));
    if (lb > 0) std::memcpy(text + la, b->text, static_cast<size_t>(lb));
    QFLString* old = left->pString;
    left->pString = record;
    left->kind = VALUE_STRING;
    QFLString::Release(old);
}

const char* RValue_StringTextOrNull(const RValue* value)
{
    return (value->pString != nullptr && value->pString->text != nullptr) ? value->pString->text : nullptr;
}

const char* RValue_StringText(const RValue* value)
{
    if ((value->kind & KIND_MASK) != VALUE_STRING || value->pString == nullptr ||
        value->pString->text == nullptr)
        return "";
    return value->pString->text;
}

char* StringBuilder_Reserve(StringBuilder* builder, int32_t n)
{
    if (builder->capacity - builder->length - 1 < n)
    {
        int64_t capacity = static_cast<int64_t>(builder->capacity != 0 ? builder->capacity : n) * 3 / 2;
        int64_t needed = static_cast<int64_t>(builder->length) + n;
        if (capacity < needed) capacity = needed * 3 / 2;
        CheckLength(capacity);
        char* text = static_cast<char*>(MEM_ALLOC_ZERO(static_cast<size_t>(capacity)));
        if (builder->text != nullptr)
            std::memcpy(text, builder->text, static_cast<size_t>(builder->capacity));
        MEM_FREE(builder->text);
        builder->text = text;
        builder->capacity = static_cast<int32_t>(capacity);
    }
    return builder->text + builder->length;
}

void StringBuilder_AppendText(StringBuilder* builder, const char* text)
{
    if (text == nullptr) text = "";
    int32_t length = static_cast<int32_t>(std::strlen(text));
    char* at = StringBuilder_Reserve(builder, length + 1);
    std::memcpy(at, text, static_cast<size_t>(length) + 1);
    builder->length += length;
}

void StringBuilder_Append(StringBuilder* builder, const char* text)
{
    if (text != nullptr) StringBuilder_AppendText(builder, text);
}

void StringBuilder_AppendInt(StringBuilder* builder, int32_t value)
{
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    StringBuilder_AppendText(builder, digits);
}

void StringBuilder_AppendValue(StringBuilder* builder, const RValue* value)
{
    int32_t capacity = 256;
    size_t length = 0;
    char* base = RValue_ToNewText(value, &capacity, &length);
    StringBuilder_AppendText(builder, base);
    MEM_FREE(base);
}

void StringBuilder_Free(StringBuilder* builder)
{
    MEM_FREE(builder->text);
    builder->text = nullptr;
    builder->capacity = 0;
    builder->length = 0;
}
