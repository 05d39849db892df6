// Scripts, the script table and the compiled game's link record; the shared prototypes of
// scripts: "___struct___", the prototype of every plain struct, and "[[Method]]", the prototype of
// every method object. Both are made once per process, kept as collector roots, and carry a native
// "toString" member (attributes 6): the struct text form and Method_ToString.
//
// The compiled game describes itself in one record, CompiledGameInfo, that its registration
// function fills at load time: the compiled function table (code index i of the data file is
// entry i), the name records of the variables and functions its code refers to by slot id or
// table index, and the head of the call-stack trace. The chunk pass links the name records; the
// SCPT chunk lists the scripts (read into the table by Runner/Runner_Scripts), which
// Script_BindAll binds to their compiled functions (or, for a byte-code game, to code objects) and
// which are called by id (100000 + script index).
#pragma once

#include <cstdint>
#include <vector>

class QFLObject;
class CCode;
struct RValue;
struct QFLArray;
struct StackTraceRecord;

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

// A variable that compiled code refers to by slot id: -1 in the executable until linked.
struct VariableNameRecord
{
    const char* name;
    int32_t slot;
};

// A function that compiled code calls (a built-in, a script or an extension function): its id,
// 0 in the executable until linked.
struct FunctionNameRecord
{
    const char* name;
    int32_t id;
};

// The compiled game's link record, allocated zeroed by the engine and filled by the game's
// registration function.
struct CompiledGameInfo
{
    const void* embeddedData;             // a data image linked into the executable, or null
    int32_t embeddedLength;               // read only when embeddedData is set
    int32_t globalCount;                  // the first globalCount variable records are globals
    int32_t instanceNameCount;            // initial size of the instance name table
    int32_t functionCount;                // entries of the compiled function table (= code entries)
    VariableNameRecord** variables;       // null-terminated
    FunctionNameRecord** functions;       // null-terminated
    CompiledFunctionEntry* functionTable; // functionCount entries
    StackTraceRecord** stackTrace;        // &g_pStackTrace
};

// The game's registration function: stores its values into the record; returns false.
using CompiledGameRegisterFunction = bool (*)(CompiledGameInfo* info);

// The link record of the loaded compiled game; null while none is loaded.
extern CompiledGameInfo* g_pCompiledGameInfo;

// Allocates a zeroed record and lets the game fill it; the code load state then takes the
// compiled function table and its count as the number of code entries. A null function (no
// compiled game) leaves everything as it is and returns false.
bool CompiledGame_Register(CompiledGameRegisterFunction registerGame);
// Frees the record and forgets the compiled function table (game end).
void CompiledGame_Free();
// The chunk pass before its walk: sizes the variable name tables for the game's counts and gives
// the first globalCount variable records their slots (Code_Variable_FindOrAddGlobal), in record
// order. Nothing without a compiled game.
void CompiledGame_LinkGlobals();
// The chunk pass after its walk: every variable record below 100000 gets its slot by name (the
// built-in index, else a user slot), every record at or above 100000 is entered under its id;
// every function record gets the id of Code_Function_Find; every compiled function entry whose
// name resolves to an id of 1 or more gets that id in its id record. A function name that does not
// resolve is reported ("Error on load\nUnable to find function %s\n") and fails the link; the
// record keeps -1. True without a compiled game.
bool CompiledGame_LinkNames();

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
// The native "toString" of method objects: "function" followed by a space and the name of the
// method's script, or "function" alone when the method has none.
void Method_ToString(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);

// ---- The script table ----------------------------------------------------------------------------

// A script record: the byte-code code object or the compiled entry, the code index (or, for a game
// with neither byte code nor compiled code, the script's source text) and the name.
class CScript
{
  public:
    // An empty record named `name` (not copied: the data file owns it).
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Makes the record the script `name` (not copied) of `codeIndex`, or of a copy of the source
    // `text` when not null (a game with neither byte code nor compiled code). Any code object the
    // record held is destroyed.
    void Reset(const char* name, int32_t codeIndex, const char* text);
    // Binds the record to its code: the compiled entry of the code index (bit 31 masked off; an
    // index outside the compiled table is reported and binds no code), else a code object for the
    // code index when the game has byte code. False when neither exists.
    bool Bind();
    CCode* GetCode() const { return m_code; }

    CCode* m_code = nullptr;
    const CompiledFunctionEntry* m_compiled = nullptr;
    // The script's static struct: the prototype of the structs a constructor builds and the shared
    // function object of its methods (made on first use, a collector root).
    QFLObject* m_staticStruct = nullptr;
    int32_t m_codeIndex = 0;
    char* m_text = nullptr; // owned source text (a game with neither byte code nor compiled code)
    const char* m_name = nullptr;
    int32_t m_flags = 0; // bit 31: a constructor script
    // Set when Bind made the code object: the record then destroys it. A code object set from
    // outside stays its maker's.
    bool m_ownsCode = false;
};

// Sets the table's count: slots beyond it are freed, new ones are empty; false (the table
// unchanged) when memory runs out. The lookup caches start again.
bool Script_ResizeTable(int32_t count);
// Frees what slot `index` (below the count) holds and puts `record` there (the table owns it;
// null leaves the slot empty).
void Script_SetSlot(int32_t index, CScript* record);

// Appends a record (the table owns it from now on; null leaves an empty slot); returns its index.
// The lookup caches (code indices, functions, static structs) start again, as with every change
// of the table.
int32_t Script_Add(CScript* record);
// Frees the table (the start of the chunk pass).
void Script_Init();
// Frees the table and the global-initialisation code objects (game end).
void Script_Free();
// Game start: binds every script; "COMPILATION ERROR in Script: %s\n%s" and false when one cannot
// be bound.
bool Script_BindAll();
// Runs the global-initialisation code entries in order with self and other = the global object,
// stopping early when `gameEnding` (if set) says so after one. The code objects live until the
// next run or Script_Free.
void Script_RunGlobalInit(const int32_t* codeIndices, int32_t count, bool (*gameEnding)());

// The index of the script named exactly `name`, searched from the last slot down; -1 when absent
// (null and "" included).
int32_t Script_Find(const char* name);
// 100000 + the index of the last slot named "qfl_Script_" + name or name itself; -1 when absent.
int32_t Script_FindId(const char* name);
// The name of a script id or index without a leading "qfl_Script_"; "<undefined>" for an invalid
// or empty slot.
const char* Script_GetName(int32_t idOrIndex);
// True when the id or index is in range and the slot holds a record.
bool Script_Exists(int32_t idOrIndex);
// The record of slot `index`, null when out of range or empty.
CScript* Script_GetRecord(int32_t index);
int32_t Script_GetCount();
// Appends 100000 + i for every slot i, empty or not.
void Script_ListIds(std::vector<int32_t>* ids);
// The first script whose code object has that code index, else null (cached).
CScript* Script_FindByCodeIndex(int32_t codeIndex);
// The first script whose compiled entry has that function, else null. Answers (misses too) are
// cached until the table changes.
CScript* Script_FindByFunction(CompiledFunctionPointer function);

// Calls function id `id` from the engine with argc consecutive argument values: a script (100000 +
// index) or a built-in (its table index). The current argument block is (args, argc) for the call
// and restored afterwards. False for an unknown id or an empty slot. The arguments of a compiled or
// built-in call stay the caller's; a byte-code call releases them.
bool Script_Perform(int32_t id, QFLObject* self, QFLObject* other, int32_t argc, RValue* result,
                    RValue* args);
// Script_Perform with the argument block taken from an argument holder (its items; null holder: a
// null block).
bool Script_PerformArgs(int32_t id, QFLObject* self, QFLObject* other, int32_t argc, RValue* result,
                        QFLArray* holder);
