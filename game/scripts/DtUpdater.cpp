// scripts/DtUpdater: the two frame times. dt2 is the real time since the previous frame, capped at
// 1/30 s; dt is the gameplay time: dt2 scaled by dtModifier, and 0 while pause is set.
#include "../Game.h"

// function DtUpdater() constructor {
//     dt2 = 0; dt = 0; dtModifier = 1; pause = false;
//     Update = method(self, function() { ... });
// }
RValue* game::qfl_Script_DtUpdater(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DtUpdater, self, other, result, argc, args);
    cls::DtUpdater.Prologue(self);
    frame.Line();
    qfl::SetGlobal(glob::dt2, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::dt, qfl::Real(0));
    frame.Line();
    qfl::SetGlobal(glob::dtModifier, qfl::Real(1));
    frame.Line();
    qfl::SetGlobal(glob::pause, qfl::Bool(false));
    frame.Line();
    RValue update;
    qfl::MakeMethod(&update, qfl_Script_DtUpdater_Update, self);
    qfl::Set(self, var::Update, update);
    return frame.Return();
}

// function() {
//     dt2 = delta_time / 1000000;
//     dt2 = min(1 / 30, dt2);
//     if (pause) dt = 0; else dt = dt2 * dtModifier;
// }
RValue* game::qfl_Script_DtUpdater_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DtUpdater_Update, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::dt2, qfl::GetBuiltin(self, builtin::delta_time) / qfl::Real(1000000));
    frame.Line();
    qfl::SetGlobal(glob::dt2, frame.Call(fn::min, qfl::Real(1.0) / qfl::Real(30), qfl::Global(glob::dt2)));
    frame.Line();
    if (qfl::Truth(qfl::Global(glob::pause)))
        qfl::SetGlobal(glob::dt, qfl::Real(0));
    else
        qfl::SetGlobal(glob::dt, qfl::Global(glob::dt2) * qfl::Global(glob::dtModifier));
    return frame.Return();
}

// scripts/DtUpdater (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DtUpdater(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DtUpdater, self, other, result, argc, args);
    return frame.Return();
}
