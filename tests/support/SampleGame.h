// A small game in the shape of compiled script code (SampleGame.cpp): its registration function,
// its name records and the script and global-initialisation lists that its data file carries.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "Code/Code_Compiled.h"
#include "Code/Code_Script.h"

namespace sample
{
// Code indices: entry i of the compiled function table.
enum Code : uint32_t
{
    kTriggerEvent = 0,
    kVec2 = 1,
    kVec2LengthSq = 2,
    kVec2Add = 3,
    kPlayerCreate = 4,
    kGlobalInit = 5,
    kHurtAll = 6,
    kSafeDivide = 7,
    kHurtAllChecked = 8,
    kCallTwice = 9,
    kLoseHealth = 10,
    kCodeCount = 11,
};

// The game's registration: fills the link record and returns false.
bool Register(CompiledGameInfo* info);

// The game's script list, as its SCPT chunk holds it (slot 2 is empty), and its GLOB list.
struct ScriptSlot
{
    const char* name;
    uint32_t codeIndex;
};
std::vector<std::optional<ScriptSlot>> Scripts();
std::vector<uint32_t> GlobalInit();

// The built-ins the game calls, by name, and the built-in variable it uses.
extern const char* const kBuiltinNames[];
extern const int32_t kBuiltinCount;
extern const char* const kBuiltinVariable; // "score"

// The compiled functions the tests call directly.
RValue* qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args);
RValue* qfl_Script_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);
RValue* qfl_Script_hurt_all(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);
RValue* qfl_Script_safe_divide(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                               RValue** args);
RValue* qfl_Script_hurt_all_checked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args);
RValue* qfl_Script_call_twice(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);
void qfl_Object_o_Player_Create_0(QFLObject* self, QFLObject* other);

// The function record of "show_debug_message" (its id once linked) and the variable records.
extern FunctionNameRecord fn_show_debug_message;
extern VariableNameRecord var_events_fired, var_origin, var_x, var_y, var_hp, var_name, var_length_sq,
    var_add, var_score;
// The Vec2 struct class (its constructor and the static struct with its methods).
qfl::StructClass& Vec2Class();
} // namespace sample
