// Runtime support for compiled code: the value makers for structs and methods, the constructor
// protocol (the pending-new count, the constructor prologue and the static struct of each
// constructor), and the text buffer output.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "Code/Code_Script.h"
#include "Code/Code_StrDup.h"
#include "Platform/ConsoleOutput.h"

struct RValue;
class QFLObject;

// Writes kind object and a new plain struct (pooled, object kind 0, members unset, no fixed array)
// into a raw slot; the old contents are not released.
QFLObject* RValue_NewStruct(RValue* value);
// Writes kind object and a new empty method object into a raw slot.
QFLObject* RValue_NewMethodObject(RValue* value);
// Writes kind object and a new method object for a compiled entry into a raw slot: bound to `self`
// when it is not null; for an entry that a script record names, the method carries the constructor
// flag (0x4) when the record's flag word has its top bit set, and its construction prototype is
// the record's static struct (made on first use).
QFLObject* RValue_NewMethod(RValue* value, CompiledScriptFunction function, QFLObject* self);

// The pending-new count: compiled code raises it just before it calls a constructor for `new`, the
// constructor's prologue consumes one.
extern int32_t g_PendingNewCount;
// Pending-new count + 1.
void Code_BeginNew();
// No constructor call pending.
void Code_ClearPendingNew();
// The first step of every compiled constructor: consumes one pending `new`, or raises "calling a
// constructor directly - constructors should only be called using new\n" and leaves the count at 0;
// then (also after the error in quiet-error mode) the struct's prototype becomes the static struct.
void Code_ConstructorPrologue(QFLObject* object, QFLObject* staticStruct);
// The static struct of script function `id` (100000 + script index): the script record's, else
// that of the code object whose index is the script index, made on first use. Null for ids below
// 100000 and for an index that names neither. Answers (null ones too) are cached.
QFLObject* Code_GetStaticStruct(int32_t id);
// A script record's static struct (the shared function object of its methods), made on first use
// and shared with the record's code object.
QFLObject* Script_GetStaticStruct(CScript* record);
// Forgets the static-struct cache (game end: the script table and code objects go).
void Code_ClearStaticStructs();

// A console output whose output appends formatted text to an owned buffer of fixed capacity (the
// text is kept NUL-terminated; what does not fit is cut off).
class BufferOutput : public ConsoleOutput
{
  public:
    explicit BufferOutput(int32_t capacity);
    ~BufferOutput() override;
    BufferOutput(const BufferOutput&) = delete;
    BufferOutput& operator=(const BufferOutput&) = delete;

    bool IsEnabled() override { return true; }
    void OutputV(const char* format, va_list args) override;

    const char* Text() const { return m_buffer != nullptr ? m_buffer : ""; }
    int32_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }
    // Empties the text.
    void Clear();

  private:
    int32_t m_capacity;
    char* m_buffer;
    int32_t m_length = 0;
};
