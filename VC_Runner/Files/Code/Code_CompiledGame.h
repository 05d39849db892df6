// The compiled game's link record. The compiled game describes itself in one record,
// CompiledGameInfo, that its registration function fills at load time: the compiled function table
// (code index i of the data file is entry i), the name records of the variables and functions its
// code refers to by slot id or table index, and the head of the call-stack trace. The chunk pass
// links the name records.
#pragma once

#include <cstdint>

class QFLObject;
struct RValue;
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
// Frees the record and forgets the compiled function table (game end); the variable records whose
// user slots CompiledGame_LinkNames gave out by name are unlinked (-1) for the next run.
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
