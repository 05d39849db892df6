// Scripts, the script table and the compiled game's function table; the shared prototypes of
// scripts: "___struct___", the prototype of every plain struct, and "[[Method]]", the prototype of
// every method object. Both are made once per process, kept as collector roots, and carry a native
// "toString" member (attributes 6): the struct text form and Method_ToString.
#pragma once

#include <cstdint>

class QFLObject;
class CCode;
struct RValue;

// The compiled game's record of a function's id: its name ("@" written as "_40_") and id (first
// 100000 + its table index). Compiled code reads the id where it uses the function as a value.
struct FunctionIdRecord
{
    const char* name;
    int32_t id;
};

// Any compiled game function, stored in the compiled function table in one pointer type; it is
// called through one of the two shapes below.
using CompiledFunctionPointer = void (*)();
// Scripts, methods, constructors and script files' top-level code.
using CompiledScriptFunction = RValue* (*)(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args);
// Object events and room creation code.
using CompiledEventFunction = void (*)(QFLObject* self, QFLObject* other);

// One entry of the compiled function table: code index i of the data file is entry i. Names begin
// with "qfl_Script_", "qfl_GlobalScript_", "qfl_Object_" or "qfl_Room".
struct CompiledFunctionEntry
{
    const char* name;
    CompiledFunctionPointer function;
    FunctionIdRecord* idRecord;
};

// Makes the object a plain struct: extensible, class name "Object", the plain-struct property hooks
// and the shared struct prototype (with the write barrier).
void Struct_InitPlain(QFLObject* object);
// The shared struct prototype "___struct___" (made on first use).
QFLObject* Struct_GetPrototype();
// The shared method prototype "[[Method]]" (made on first use).
QFLObject* Method_GetPrototype();
// Forgets both shared prototypes (the next use makes new ones) and takes them out of the
// collector's root set, so that a collection can free them once nothing refers to them.
void Script_ForgetPrototypes();

// ---- The script table (so far only what lookups need) ---------------------------------------------
// Until the SCPT chunk reader exists the table is filled with Script_Add; the lookups below are the
// ones the function table, the calling layer and `method` use.

// A script record: the byte-code code object or the compiled entry, the code index and the name.
class CScript
{
  public:
    // An empty record named `name` (not copied: the data file owns it).
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    CCode* m_code = nullptr;
    const CompiledFunctionEntry* m_compiled = nullptr;
    // The script's static struct: the prototype of the structs a constructor builds and the shared
    // function object of its methods (made on first use, a collector root).
    QFLObject* m_staticStruct = nullptr;
    int32_t m_codeIndex = 0;
    const char* m_name = nullptr;
    int32_t m_flags = 0; // bit 31: a constructor
};

// Appends a record (the table owns it from now on; null leaves an empty slot); returns its index.
// The lookup caches (functions, static structs) start again.
int32_t Script_Add(CScript* record);
// Deletes every record, empties the table and forgets the static-struct cache.
void Script_Free();
// The index of the script named exactly `name`, searched from the last slot down; -1 when absent
// (null and "" included).
int32_t Script_Find(const char* name);
// The record of slot `index`, null when out of range or empty.
CScript* Script_GetRecord(int32_t index);
int32_t Script_GetCount();
// The first record whose compiled entry has that function, else null. Answers (misses too) are
// cached until the table changes.
CScript* Script_FindByFunction(CompiledFunctionPointer function);

// The native "toString" of method objects: "function" followed by a space and the name of the
// method's script, or "function" alone when the method has none.
void Method_ToString(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
