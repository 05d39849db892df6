// A sample game written in the shape of compiled script code. Each function carries its script
// source above it. The game calls the built-ins "show_debug_message" and "method" and uses the built-in
// variable "score"; its `with (all)` visits whatever the instance source installed for `with` collects (the
// tests hand it structs standing in for instances).
//
//     // scripts/trigger_event
//     function trigger_event(name, amount) {
//         global.events_fired += 1;
//         var n = is_undefined(amount) ? 1 : amount;
//         show_debug_message(name);
//         score += n;
//         return global.events_fired;
//     }
//
//     // scripts/Vec2
//     function Vec2(_x, _y) constructor {
//         x = _x;
//         y = _y;
//         static length_sq = function() { return x * x + y * y; }
//         static add = function(o) { return new Vec2(x + o.x, y + o.y); }
//     }
//
//     // objects/o_Player, Create
//     hp = 3;
//
//     // scripts/Init (top-level code)
//     global.events_fired = 0;
//     global.origin = new Vec2(0, 0);
//
//     // scripts/hurt_all
//     function hurt_all(amount) {
//         var visited = 0;
//         with (all) {
//             hp -= amount;
//             show_debug_message(name + " from " + other.name);
//             visited += 1;
//         }
//         show_debug_message(name + " after, other " + other.name);
//         return visited;
//     }
//
//     // scripts/safe_divide
//     function safe_divide(a, b) {
//         try {
//             if (b == 0) throw "division by zero";
//             return a / b;
//         } catch (e) {
//             show_debug_message(e);
//             return 0;
//         }
//     }
//
//     // scripts/lose_health
//     function lose_health(hp, amount) {
//         if (hp <= amount) throw "out of health: " + name;
//         return hp - amount;
//     }
//
//     // scripts/hurt_all_checked
//     function hurt_all_checked(amount) {
//         try {
//             with (all) hp = lose_health(hp, amount);
//         } catch (e) {
//             show_debug_message(e);
//             return -1;
//         }
//         return 0;
//     }
//
//     // scripts/call_twice
//     function call_twice(f, v) {
//         return f(v) + f(v);
//     }
#include "SampleGame.h"

#include "Code/Code_Compiled.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"

namespace sample
{
// ---- name records --------------------------------------------------------------------------------

FunctionNameRecord fn_show_debug_message = {"show_debug_message", 0};
FunctionNameRecord fn_method = {"method", 0};

// Globals first (kGlobalCount of them), then the other names the code uses.
VariableNameRecord var_events_fired = {"events_fired", -1};
VariableNameRecord var_origin = {"origin", -1};
VariableNameRecord var_x = {"x", -1};
VariableNameRecord var_y = {"y", -1};
VariableNameRecord var_hp = {"hp", -1};
VariableNameRecord var_name = {"name", -1};
VariableNameRecord var_length_sq = {"length_sq", -1};
VariableNameRecord var_add = {"add", -1};
VariableNameRecord var_score = {"score", -1};

namespace
{
constexpr int32_t kGlobalCount = 2;

FunctionNameRecord* g_functionRecords[] = {&fn_show_debug_message, &fn_method, nullptr};
VariableNameRecord* g_variableRecords[] = {&var_events_fired, &var_origin, &var_x,   &var_y,
                                           &var_hp,           &var_name,   &var_add, &var_score,
                                           &var_length_sq,    nullptr};

RValue* qfl_Script_length_sq(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);
RValue* qfl_Script_add(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);
RValue* qfl_Script_lose_health(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                               RValue** args);

// Vec2's methods live on its static struct, made once.
void SetUpVec2(QFLObject* staticStruct)
{
    RValue method;
    qfl::MakeMethod(&method, qfl_Script_length_sq, nullptr);
    qfl::Set(staticStruct, var_length_sq, method);
    qfl::MakeMethod(&method, qfl_Script_add, nullptr);
    qfl::Set(staticStruct, var_add, method);
}
qfl::StructClass g_Vec2("Vec2", qfl_Script_Vec2, SetUpVec2);

// x * x + y * y
RValue* qfl_Script_length_sq(QFLObject* self, QFLObject* /*other*/, RValue* result, int32_t argc,
                             RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_length_sq@anon@160@Vec2@Vec2", 17, result, argc, args);
    const RValue& x = qfl::Get(self, var_x);
    const RValue& y = qfl::Get(self, var_y);
    return frame.Return(x * x + y * y);
}

// new Vec2(x + o.x, y + o.y)
RValue* qfl_Script_add(QFLObject* self, QFLObject* /*other*/, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_add@anon@240@Vec2@Vec2", 18, result, argc, args);
    QFLObject* o = RValue_ToObject(&frame.Arg(0));
    if (o == nullptr) KQError("add: argument is not a struct");
    RValue x = qfl::Get(self, var_x) + qfl::Get(o, var_x);
    RValue y = qfl::Get(self, var_y) + qfl::Get(o, var_y);
    return qfl::New(result, self, g_Vec2, x, y);
}

RValue* qfl_Script_lose_health(QFLObject* self, QFLObject* /*other*/, RValue* result, int32_t argc,
                               RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_lose_health", 52, result, argc, args);
    frame.Line(53);
    if (RValue_ToReal(&frame.Arg(0)) <= RValue_ToReal(&frame.Arg(1)))
        qfl::Throw(qfl::Text("out of health: ") + qfl::Get(self, var_name));
    frame.Line(54);
    return frame.Return(frame.Arg(0) - frame.Arg(1));
}

RValue* qfl_GlobalScript_Init(QFLObject* self, QFLObject* /*other*/, RValue* result, int32_t argc,
                              RValue** args)
{
    qfl::ScriptFrame frame("qfl_GlobalScript_Init", 1, result, argc, args);
    qfl::SetGlobal(var_events_fired, qfl::Real(0));
    frame.Line(2);
    RValue origin;
    qfl::New(&origin, self, g_Vec2, qfl::Real(0), qfl::Real(0));
    qfl::SetGlobal(var_origin, origin);
    return result;
}

template <typename F> CompiledFunctionPointer Entry(F function)
{
    return reinterpret_cast<CompiledFunctionPointer>(function);
}

FunctionIdRecord g_ids[kCodeCount] = {
    {"qfl_Script_trigger_event", 100000 + kTriggerEvent},
    {"qfl_Script_Vec2", 100000 + kVec2},
    {"qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2", 100000 + kVec2LengthSq},
    {"qfl_Script_add_40_anon_40_240_40_Vec2_40_Vec2", 100000 + kVec2Add},
    {"qfl_Object_o_Player_Create_0", 100000 + kPlayerCreate},
    {"qfl_GlobalScript_Init", 100000 + kGlobalInit},
    {"qfl_Script_hurt_all", 100000 + kHurtAll},
    {"qfl_Script_safe_divide", 100000 + kSafeDivide},
    {"qfl_Script_hurt_all_checked", 100000 + kHurtAllChecked},
    {"qfl_Script_call_twice", 100000 + kCallTwice},
    {"qfl_Script_lose_health", 100000 + kLoseHealth},
};

CompiledFunctionEntry g_functions[kCodeCount] = {
    {"qfl_Script_trigger_event", Entry(qfl_Script_trigger_event), &g_ids[kTriggerEvent]},
    {"qfl_Script_Vec2", Entry(qfl_Script_Vec2), &g_ids[kVec2]},
    {"qfl_Script_length_sq@anon@160@Vec2@Vec2", Entry(qfl_Script_length_sq), &g_ids[kVec2LengthSq]},
    {"qfl_Script_add@anon@240@Vec2@Vec2", Entry(qfl_Script_add), &g_ids[kVec2Add]},
    {"qfl_Object_o_Player_Create_0", Entry(qfl_Object_o_Player_Create_0), &g_ids[kPlayerCreate]},
    {"qfl_GlobalScript_Init", Entry(qfl_GlobalScript_Init), &g_ids[kGlobalInit]},
    {"qfl_Script_hurt_all", Entry(qfl_Script_hurt_all), &g_ids[kHurtAll]},
    {"qfl_Script_safe_divide", Entry(qfl_Script_safe_divide), &g_ids[kSafeDivide]},
    {"qfl_Script_hurt_all_checked", Entry(qfl_Script_hurt_all_checked), &g_ids[kHurtAllChecked]},
    {"qfl_Script_call_twice", Entry(qfl_Script_call_twice), &g_ids[kCallTwice]},
    {"qfl_Script_lose_health", Entry(qfl_Script_lose_health), &g_ids[kLoseHealth]},
};
} // namespace

const char* const kBuiltinNames[] = {"show_debug_message", "method"};
const int32_t kBuiltinCount = 2;
const char* const kBuiltinVariable = "score";

qfl::StructClass& Vec2Class()
{
    return g_Vec2;
}

// ---- the functions -------------------------------------------------------------------------------

RValue* qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_trigger_event", 3, result, argc, args);
    frame.Line(4);
    qfl::SetGlobal(var_events_fired, qfl::Global(var_events_fired) + 1);
    frame.Line(5);
    RValue n = qfl::Unset();
    n = frame.Arg(1).Kind() == VALUE_UNDEFINED ? qfl::Real(1) : frame.Arg(1);
    frame.Line(6);
    qfl::Call(fn_show_debug_message, self, other, qfl::Temp(), frame.Arg(0));
    frame.Line(7);
    qfl::SetBuiltin(self, var_score, qfl::GetBuiltin(self, var_score) + n);
    frame.Line(8);
    return frame.Return(qfl::Global(var_events_fired));
}

RValue* qfl_Script_Vec2(QFLObject* self, QFLObject* /*other*/, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_Vec2", 13, result, argc, args);
    g_Vec2.Prologue(self);
    frame.Line(14);
    qfl::Set(self, var_x, frame.Arg(0));
    frame.Line(15);
    qfl::Set(self, var_y, frame.Arg(1));
    return result;
}

void qfl_Object_o_Player_Create_0(QFLObject* self, QFLObject* /*other*/)
{
    qfl::EventFrame frame("qfl_Object_o_Player_Create_0");
    frame.Line(1);
    qfl::Set(self, var_hp, qfl::Real(3));
}

RValue* qfl_Script_hurt_all(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_hurt_all", 31, result, argc, args);
    frame.Line(32);
    RValue visited = qfl::Real(0);
    frame.Line(33);
    for (qfl::With with(self, other, qfl::Real(-3)); with.Next();)
    {
        frame.Line(34);
        qfl::Set(self, var_hp, qfl::Get(self, var_hp) - frame.Arg(0));
        frame.Line(35);
        qfl::Call(fn_show_debug_message, self, other, qfl::Temp(),
                  qfl::Get(self, var_name) + qfl::Text(" from ") + qfl::Get(other, var_name));
        frame.Line(36);
        visited += 1;
    }
    frame.Line(38);
    qfl::Call(fn_show_debug_message, self, other, qfl::Temp(),
              qfl::Get(self, var_name) + qfl::Text(" after, other ") + qfl::Get(other, var_name));
    return frame.Return(visited);
}

RValue* qfl_Script_safe_divide(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_safe_divide", 43, result, argc, args);
    qfl::TryCatch(
        [&]
        {
            frame.Line(45);
            if (RValue_ToReal(&frame.Arg(1)) == 0.0) qfl::Throw(qfl::Text("division by zero"));
            frame.Line(46);
            frame.Return(frame.Arg(0) / frame.Arg(1));
        },
        [&](const RValue& e)
        {
            frame.Line(48);
            qfl::Call(fn_show_debug_message, self, other, qfl::Temp(), e);
            frame.Return(qfl::Real(0));
        });
    return result;
}

RValue* qfl_Script_hurt_all_checked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_hurt_all_checked", 58, result, argc, args);
    bool caught = false;
    qfl::TryCatch(
        [&]
        {
            frame.Line(60);
            for (qfl::With with(self, other, qfl::Real(-3)); with.Next();)
                qfl::Store(self, var_hp,
                           [&](RValue* hp)
                           {
                               RValue current = qfl::Get(self, var_hp);
                               qfl::CallScript(qfl_Script_lose_health, self, other, hp, current,
                                               frame.Arg(0));
                           });
        },
        [&](const RValue& e)
        {
            frame.Line(62);
            qfl::Call(fn_show_debug_message, self, other, qfl::Temp(), e);
            caught = true;
        });
    return frame.Return(qfl::Real(caught ? -1 : 0));
}

RValue* qfl_Script_call_twice(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame("qfl_Script_call_twice", 69, result, argc, args);
    frame.Line(70);
    RValue first;
    RValue second;
    qfl::CallMethod(frame.Arg(0), self, other, &first, frame.Arg(1));
    qfl::CallMethod(frame.Arg(0), self, other, &second, frame.Arg(1));
    return frame.Return(first + second);
}

// ---- registration and data-file records ----------------------------------------------------------

bool Register(CompiledGameInfo* info)
{
    info->embeddedData = nullptr;
    info->embeddedLength = 0;
    info->globalCount = kGlobalCount;
    info->instanceNameCount = kGlobalCount;
    info->functionCount = kCodeCount;
    info->variables = g_variableRecords;
    info->functions = g_functionRecords;
    info->functionTable = g_functions;
    info->stackTrace = &g_pStackTrace;
    return false;
}

std::vector<std::optional<ScriptSlot>> Scripts()
{
    return {
        ScriptSlot{"qfl_Script_trigger_event", kTriggerEvent},
        ScriptSlot{"qfl_Script_Vec2", kVec2},
        std::nullopt,
        ScriptSlot{"qfl_Script_hurt_all", kHurtAll},
        ScriptSlot{"qfl_Script_safe_divide", kSafeDivide},
        ScriptSlot{"qfl_Script_hurt_all_checked", kHurtAllChecked},
        ScriptSlot{"qfl_Script_call_twice", kCallTwice},
        ScriptSlot{"qfl_Script_lose_health", kLoseHealth},
        ScriptSlot{"qfl_GlobalScript_Init", kGlobalInit},
    };
}

std::vector<uint32_t> GlobalInit()
{
    return {kGlobalInit};
}
} // namespace sample
