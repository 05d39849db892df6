// A game's code declared once per name. Each game keeps two X-macro lists:
//
// - the names its code uses (QF_GAME_NAMES):
//       QF_GLOBAL(name)            a global variable (global.name); globals get the first slots
//       QF_MEMBER(name)            a member of instances and structs
//       QF_BUILTIN_VARIABLE(name)  a built-in variable of self
//       QF_BUILTIN(name)           a built-in, script or extension function called by name
//       QF_BUILTIN_NAMED(id, "name")  the same for a name that is no identifier ("@@This@@")
// - its functions in code-index order (QF_GAME_FUNCTIONS):
//       QF_SCRIPT(name)                        "qfl_Script_name"
//       QF_CONSTRUCTOR(name)                   "qfl_Script_name", a struct class
//       QF_METHOD(name, position, owner, file) "qfl_Script_name@anon@position@owner@file", stored
//                                              as member `name` of constructor `owner`'s class
//       QF_EVENT(object, event, number)        "qfl_Object_object_event_number"
//       QF_GLOBAL_SCRIPT(name)                 "qfl_GlobalScript_name", a script file's top level
//       QF_ROOM_CODE(room, event)              "qfl_Room_room_event", a room's creation code
//
// The game's header defines QF_GAME_NAMES and QF_GAME_FUNCTIONS as the two file names and includes
// "Code/Code_CompiledList_Declare.h" inside the game's namespace; its source file includes
// "Code/Code_CompiledList_Define.h" there. From the lists they make:
//
// - the name records, one identifier each: glob::name (GlobalName), var::name (MemberName),
//   builtin::name (BuiltinVariableName), fn::name (FunctionNameRecord); the variable record list
//   with the globals first and their count derived, and the function record list;
// - for each function F (qfl_Script_name, qfl_Script_name_40_anon_40_position_40_owner_40_file,
//   qfl_Object_object_event_number, qfl_GlobalScript_name, qfl_Room_room_event): its code index code::F, its
//   extern declaration F, the frame's info::F, its FunctionIdRecord ("@" written as "_40_") and its entry in
//   the compiled function table; for a constructor its StructClass cls::name, whose static struct
//   receives the methods that name it as owner;
// - kFunctionList, what the data-file writer puts in the SCPT, GLOB and CODE chunks;
// - Register, the game's registration function (fills CompiledGameInfo, returns false), and
//   IdOf(code::F), the function's id as compiled code reads it.
//
// Functions are defined with their qualified name (`RValue* game::qfl_Script_name(...)`), so a
// definition of a function that is not in the list does not compile, a function in the list without
// a definition does not link, and a call of a misspelt name does not compile.
#pragma once

#include <array>
#include <cstdint>

#include "Code/Code_Compiled.h"
#include "Code/Code_Script.h"

namespace qfl
{
// What a listed function is, for the data-file lists: scripts, constructors, methods and global
// scripts each get a script slot (SCPT, in list order); global scripts run at game start (GLOB);
// every function is a code entry (CODE, in code-index order); events and room code have no script
// slot.
enum class FunctionKind : uint8_t
{
    Script,
    Constructor,
    Method,
    Event,
    GlobalScript,
    RoomCode,
};

struct ListedFunction
{
    FunctionKind kind;
    const char* name;    // the table name ("@" form)
    const char* mangled; // the id record's name ("_40_" form)
};

// A method of a struct class: made once and stored as member `member` of the class's static struct.
struct ListedMethod
{
    StructClass* owner;
    const VariableNameRecord* member;
    CompiledScriptFunction function;
};

// Stores every listed method whose owner is `cls` on its static struct (a StructClass set-up).
template <size_t N>
void InstallMethods(const std::array<ListedMethod, N>& methods, StructClass& cls, QFLObject* staticStruct)
{
    for (const ListedMethod& method : methods)
    {
        if (method.owner != &cls) continue;
        RValue value;
        MakeMethod(&value, method.function, nullptr);
        Set(staticStruct, *method.member, value);
    }
}

template <typename F> CompiledFunctionPointer EntryOf(F function)
{
    return reinterpret_cast<CompiledFunctionPointer>(function);
}
} // namespace qfl
