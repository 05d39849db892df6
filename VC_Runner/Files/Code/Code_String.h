// Reference-counted script strings and the growable text buffer used to build messages.
#pragma once

#include <cstdint>
#include <cstring>

struct RValue;

// The record a string value points to. A new record starts with one reference.
struct QFLString
{
    char* text;       // may be null: the string is empty
    int32_t refCount; // increments are plain; decrements are atomic (Release)
    uint32_t length;  // bits 0..30: byte length; bit 31: constant text that the record never frees
                      // (with the text right behind the record: a record of a StringBatch block)

    int32_t Length() const { return static_cast<int32_t>(length & 0x7FFFFFFFu); }
    bool IsConstant() const { return (length & 0x80000000u) != 0; }

    // Drops one reference; at zero frees the text (unless constant) and the record.
    static void Release(QFLString* record);
};
static_assert(sizeof(QFLString) == 16, "QFLString is a 16-byte record");

constexpr uint32_t QFLSTRING_CONSTANT = 0x80000000u;
// The longest text a string record can describe.
constexpr int64_t QFLSTRING_MAX_LENGTH = 0x7FFFFFFF;

// Writes a string value (a new record with a copy of `text`) into a raw slot: only the payload and
// the kind word change, and what the slot held is not released.
void RValue_SetString(RValue* value, const char* text);
// The same for a text of `length` bytes (not necessarily NUL-terminated).
void RValue_SetStringLength(RValue* value, const char* text, int64_t length);
// Writes a string value whose new record holds `length` bytes of text not yet written (the
// terminator is) into a raw slot, and returns that text for the caller to fill.
char* RValue_SetStringBuffer(RValue* value, int64_t length);
// Many string values made one after another by one thread (the cells of a table being read), whose
// records are cut from shared 16 KB memory-manager blocks instead of one block each. Every value is
// still a string record of its own with one reference, released on its own like any other; a block
// is freed when the batch has moved on from it and the last of its records is released. So one
// value kept from a batch keeps its whole block (16 KB) alive.
struct StringBatch
{
    char* block = nullptr; // the block records are cut from now; null before the first
    char* next = nullptr;  // where the next record goes
    char* end = nullptr;
    int32_t made = 0;     // records cut from the block
    bool refused = false; // no block could be had: every value gets a record of its own
};

// Writes a string value holding a copy of the `length` bytes at `text` into a raw slot, like
// RValue_SetStringLength, its record cut from the batch's block. A text over a kilobyte (or a null
// text) gets a record of its own.
void RValue_SetBatchString(RValue* value, StringBatch* batch, const char* text, int64_t length);
// Ends the batch's use of its block, which is freed at once when none of its records is left.
void StringBatch_End(StringBatch* batch);
// The record RValue_SetBatchString would make for a text of at most 16 bytes, cut inline from the
// batch's block for a loop that makes one per cell: the 16 bytes at `text` are all read (the caller
// has them) and copied in one move, the bytes past the text's terminator being the record's slack or
// the next record's room. Null, with nothing cut, when the text is longer or the block's rest is
// shorter than 40 bytes (RValue_SetBatchString then makes the value).
inline QFLString* StringBatch_CutShort(StringBatch* batch, const char* text, int64_t length)
{
    constexpr int64_t kShortText = 16;
    constexpr int64_t kRoomNeeded =
        (static_cast<int64_t>(sizeof(QFLString)) + kShortText + 1 + 7) & ~int64_t{7};
    char* const next = batch->next;
    if (length > kShortText || batch->end - next < kRoomNeeded) [[unlikely]]
        return nullptr;
    // The batch is moved on first: the text's bytes, written next, may alias it for the compiler.
    batch->next = next + ((static_cast<int64_t>(sizeof(QFLString)) + length + 1 + 7) & ~int64_t{7});
    ++batch->made;
    auto* record = reinterpret_cast<QFLString*>(next);
    char* const copy = reinterpret_cast<char*>(record + 1);
    std::memcpy(copy, text, kShortText);
    copy[length] = 0;
    record->text = copy;
    record->refCount = 1;
    record->length = static_cast<uint32_t>(length) | QFLSTRING_CONSTANT;
    return record;
}
// Writes a string value wrapping constant text (not copied, never freed) into a raw slot.
void RValue_SetConstString(RValue* value, const char* text);
// The kept record of a constant text (found by its text, made on first use): one record for the
// whole run, never freed, that string values may share instead of a record each. Copies count up
// without atomic steps, so the values that share one live on one thread (the main thread's).
// Null for a null text or when the table of kept records (64) is full.
const QFLString* String_KeptRecord(const char* text);
// Writes a string value of a kept record into a raw slot (no allocation).
void RValue_SetKeptString(RValue* value, const QFLString* record);
// Releases the value, then makes it a string value whose record is a copy of `record` (the text
// pointer is shared, count and length are copied); flags become 0.
void RValue_SetStaticString(RValue* value, const QFLString* record);
// left = left + right for two string values: a new owned text; the left's old record is released.
void RValue_ConcatString(RValue* left, const RValue* right);
// The text of a string value: "" for a null record or text.
const char* RValue_StringText(const RValue* value);
// The text of a string value's record, the kind not looked at: null for a null record or text.
const char* RValue_StringTextOrNull(const RValue* value);

// Growable text buffer. An empty builder has a null text and reads as "".
struct StringBuilder
{
    char* text = nullptr;
    int32_t capacity = 0;
    int32_t length = 0;

    const char* Text() const { return text ? text : ""; }
};

// Makes room for `n` more bytes; returns the write position (text + length).
char* StringBuilder_Reserve(StringBuilder* builder, int32_t n);
// Appends the text form of a value.
void StringBuilder_AppendValue(StringBuilder* builder, const RValue* value);
// Appends a plain text.
void StringBuilder_AppendText(StringBuilder* builder, const char* text);
// Appends a text (null: nothing), growing the block by half again when it does not fit.
void StringBuilder_Append(StringBuilder* builder, const char* text);
// Appends the decimal text of a 32-bit integer.
void StringBuilder_AppendInt(StringBuilder* builder, int32_t value);
// Frees the text and clears the record.
void StringBuilder_Free(StringBuilder* builder);
