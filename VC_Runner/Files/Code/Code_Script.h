// Scripts and the script table. The SCPT chunk lists the scripts (read into the table by
// Runner/Runner_Scripts), which Script_BindAll binds to their compiled functions (see
// Code_CompiledGame.h) or, for a byte-code game, to code objects, and which are called by id
// (100000 + script index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Code/Code_CompiledGame.h"

class QFLObject;
class CCode;
struct RValue;
struct QFLArray;

// The prefix of compiled script names, left out where a script's name is shown.
constexpr const char SCRIPT_NAME_PREFIX[] = "qfl_Script_";
constexpr size_t SCRIPT_NAME_PREFIX_LENGTH = sizeof(SCRIPT_NAME_PREFIX) - 1;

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
    // record held is destroyed. Bit 31 of the code index (CODE_INDEX_FLAG) marks a constructor
    // script (m_flags).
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
