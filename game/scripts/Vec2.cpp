// scripts/Vec2: the 2-D vector record and the record of the per-frame pool Vec2EventPool, which the
// game manager rewinds at every Begin Step.
#include "../Game.h"

// function Vec2(_x = 0, _y = 0) constructor {
//     x = _x;
//     y = _y;
// }
RValue* game::qfl_Script_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Vec2, self, other, result, argc, args);
    cls::Vec2.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0) : frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::y, qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0) : frame.Arg(1));
    return frame.Return();
}

// scripts/Vec2 (top-level code): the file only declares its constructor; start-up makes
// Vec2EventPool.
RValue* game::qfl_GlobalScript_Vec2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Vec2, self, other, result, argc, args);
    return frame.Return();
}
