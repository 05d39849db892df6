// A sample game written in the shape of compiled script code: every function is declared once, in
// SampleGameFunctions.inc, and defined here under its qualified name with its script source above
// it. Its `with (all)` visits whatever the instance source installed for `with` collects (the tests
// hand it structs standing in for instances).
#include "SampleGame.h"

namespace sample
{
#include "Code/Code_CompiledList_Define.h"
} // namespace sample

// function trigger_event(name, amount) {
//     global.events_fired += 1;
//     var n = is_undefined(amount) ? 1 : amount;
//     show_debug_message(name);
//     score += n;
//     return global.events_fired;
// }
RValue* sample::qfl_Script_trigger_event(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_trigger_event, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::events_fired, qfl::Global(glob::events_fired) + 1);
    frame.Line();
    RValue n = qfl::Unset();
    n = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(1) : frame.Arg(1);
    frame.Line();
    frame.Call(fn::show_debug_message, frame.Arg(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::score, qfl::GetBuiltin(self, builtin::score) + n);
    frame.Line();
    return frame.Return(qfl::Global(glob::events_fired));
}

// function Vec2(_x, _y) constructor {
//     x = _x;
//     y = _y;
//     static length_sq = function() { return x * x + y * y; }
//     static add = function(o) { return new Vec2(x + o.x, y + o.y); }
// }
RValue* sample::qfl_Script_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Vec2, self, other, result, argc, args);
    cls::Vec2.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, frame.Arg(1));
    return frame.Return();
}

// static length_sq = function() { return x * x + y * y; }
RValue* sample::qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc,
                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_length_sq_40_anon_40_160_40_Vec2_40_Vec2, self, other, result,
                           argc, args);
    const RValue& x = qfl::Get(self, var::x);
    const RValue& y = qfl::Get(self, var::y);
    return frame.Return(x * x + y * y);
}

// static add = function(o) { return new Vec2(x + o.x, y + o.y); }
RValue* sample::qfl_Script_add_40_anon_40_240_40_Vec2_40_Vec2(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_add_40_anon_40_240_40_Vec2_40_Vec2, self, other, result, argc,
                           args);
    const RValue& o = frame.Arg(0);
    return frame.Return(frame.New(cls::Vec2, qfl::Get(self, var::x) + qfl::Get(o, var::x),
                                  qfl::Get(self, var::y) + qfl::Get(o, var::y)));
}

// objects/o_Player, Create
// hp = 3;
// show_debug_message(name + " is ready");
void sample::qfl_Object_o_Player_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Player_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::hp, qfl::Real(3));
    frame.Line();
    frame.Call(fn::show_debug_message, qfl::Get(self, var::name) + qfl::Text(" is ready"));
}

// scripts/Init (top-level code)
// global.events_fired = 0;
// global.origin = new Vec2(0, 0);
// global.checks = 0;
RValue* sample::qfl_GlobalScript_Init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Init, self, other, result, argc, args);
    qfl::SetGlobal(glob::events_fired, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::origin, frame.New(cls::Vec2, qfl::Real(0), qfl::Real(0)));
    frame.Line();
    qfl::SetGlobal(glob::checks, qfl::Real(0));
    return frame.Return();
}

// function hurt_all(amount) {
//     var visited = 0;
//     with (all) {
//         hp -= amount;
//         show_debug_message(name + " from " + other.name);
//         visited += 1;
//     }
//     show_debug_message(name + " after, other " + other.name);
//     return visited;
// }
RValue* sample::qfl_Script_hurt_all(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_hurt_all, self, other, result, argc, args);
    frame.Line();
    RValue visited = qfl::Real(0);
    frame.Line();
    for (qfl::With with(frame, qfl::target::all); with.Next();)
    {
        frame.Line();
        qfl::Set(self, var::hp, qfl::Get(self, var::hp) - frame.Arg(0));
        frame.Line();
        frame.Call(fn::show_debug_message,
                   qfl::Get(self, var::name) + qfl::Text(" from ") + qfl::Get(other, var::name));
        frame.Line();
        visited += 1;
    }
    frame.Line();
    frame.Call(fn::show_debug_message,
               qfl::Get(self, var::name) + qfl::Text(" after, other ") + qfl::Get(other, var::name));
    return frame.Return(visited);
}

// function safe_divide(a, b) {
//     try {
//         if (b == 0) throw "division by zero";
//         return a / b;
//     } finally {
//         show_debug_message("divided");
//     }
// }
RValue* sample::qfl_Script_safe_divide(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_safe_divide, self, other, result, argc, args);
    const qfl::Flow flow = qfl::TryFinally(
        [&]() -> qfl::Flow
        {
            frame.Line();
            if (qfl::Equal(frame.Arg(1), qfl::Real(0))) qfl::Throw(qfl::Text("division by zero"));
            frame.Line();
            return frame.Return(frame.Arg(0) / frame.Arg(1));
        },
        [&]
        {
            frame.Line();
            frame.Call(fn::show_debug_message, qfl::Text("divided"));
        });
    if (flow == qfl::Flow::Return) return frame.Result();
    return frame.Return();
}

// function lose_health(hp, amount) {
//     if (hp <= amount) throw "out of health: " + name;
//     return hp - amount;
// }
RValue* sample::qfl_Script_lose_health(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_lose_health, self, other, result, argc, args);
    frame.Line();
    if (qfl::LessEqual(frame.Arg(0), frame.Arg(1)))
        qfl::Throw(qfl::Text("out of health: ") + qfl::Get(self, var::name));
    frame.Line();
    return frame.Return(frame.Arg(0) - frame.Arg(1));
}

// function hurt_all_checked(amount) {
//     try {
//         with (all) hp = lose_health(hp, amount);
//     } catch (e) {
//         show_debug_message(e);
//         return -1;
//     } finally {
//         global.checks += 1;
//     }
//     return 0;
// }
RValue* sample::qfl_Script_hurt_all_checked(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_hurt_all_checked, self, other, result, argc, args);
    const qfl::Flow flow = qfl::TryCatchFinally(
        [&]
        {
            frame.Line();
            for (qfl::With with(frame, qfl::target::all); with.Next();)
                qfl::Store(self, var::hp,
                           [&](RValue* hp)
                           {
                               const RValue current = qfl::Get(self, var::hp);
                               *hp = frame.Call(qfl_Script_lose_health, current, frame.Arg(0));
                           });
        },
        [&](const RValue& e) -> qfl::Flow
        {
            frame.Line();
            frame.Call(fn::show_debug_message, e);
            return frame.Return(qfl::Real(-1));
        },
        [&]
        {
            frame.Line();
            qfl::SetGlobal(glob::checks, qfl::Global(glob::checks) + 1);
        });
    if (flow == qfl::Flow::Return) return frame.Result();
    frame.Line();
    return frame.Return(qfl::Real(0));
}

// function call_twice(f, v) {
//     return f(v) + f(v);
// }
RValue* sample::qfl_Script_call_twice(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_call_twice, self, other, result, argc, args);
    frame.Line();
    const RValue first = frame.CallMethod(frame.Arg(0), frame.Arg(1));
    const RValue second = frame.CallMethod(frame.Arg(0), frame.Arg(1));
    return frame.Return(first + second);
}
