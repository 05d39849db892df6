// Runtime support for compiled code: text copies and the value makers for structs and methods.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// A memory-manager copy of the text (null stays null).
char* VM_StrDup(const char* text);
void VM_Free(void* p);
// Writes kind object and a new plain struct (pooled, members unset, no fixed array) into a raw slot.
QFLObject* RValue_NewStruct(RValue* value);
// Writes kind object and a new empty method object into a raw slot.
QFLObject* RValue_NewMethodObject(RValue* value);
