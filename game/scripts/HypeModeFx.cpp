// scripts/HypeModeFx: the hype-mode after-image effect around the player. This form keeps what its
// owner gives it (active and visible flags, the last position, sprite and frame, the last facing
// drawn); it draws nothing.
#include "../Game.h"

// function HypeModeFx() constructor {
//     mActive = false;
//     mVisible = false;
//     mLast = [0, 0, -1, 0];
//     mFacing = 0;
//     static Init = ...; static SetActive = ...; static SetVisible = ...; static Update = ...;
//     static Draw = ...;
// }
RValue* game::qfl_Script_HypeModeFx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_HypeModeFx, self, other, result, argc, args);
    cls::HypeModeFx.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mActive, qfl::Bool(false));
    qfl::Set(self, var::mVisible, qfl::Bool(false));
    const RValue last = frame.Call(fn::array_create, qfl::Real(4), qfl::Real(0));
    frame.Call(fn::array_set, last, qfl::Real(2), qfl::Real(-1));
    qfl::Set(self, var::mLast, last);
    qfl::Set(self, var::mFacing, qfl::Real(0));
    return frame.Return();
}

// static Init = function() {}
RValue* game::qfl_Script_Init_40_anon_40_100_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    return frame.Return();
}

// static SetActive = function(on) { mActive = on; }
RValue* game::qfl_Script_SetActive_40_anon_40_200_40_HypeModeFx_40_HypeModeFx(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetActive_40_anon_40_200_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mActive, qfl::Bool(qfl::Truth(frame.Arg(0))));
    return frame.Return();
}

// static SetVisible = function(on) { mVisible = on; }
RValue* game::qfl_Script_SetVisible_40_anon_40_300_40_HypeModeFx_40_HypeModeFx(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetVisible_40_anon_40_300_40_HypeModeFx_40_HypeModeFx, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mVisible, qfl::Bool(qfl::Truth(frame.Arg(0))));
    return frame.Return();
}

// static Update = function(_x, _y, sprite, image) {
//     mLast[0] = _x; mLast[1] = _y; mLast[2] = sprite; mLast[3] = image;
// }
RValue* game::qfl_Script_Update_40_anon_40_400_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_400_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    const RValue last = qfl::Get(self, var::mLast);
    frame.Line();
    for (int32_t i = 0; i < 4; ++i)
        frame.Call(fn::array_set, last, qfl::Real(i), frame.Arg(i));
    return frame.Return();
}

// static Draw = function(facing) { mFacing = facing; }
RValue* game::qfl_Script_Draw_40_anon_40_500_40_HypeModeFx_40_HypeModeFx(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_500_40_HypeModeFx_40_HypeModeFx, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mFacing, frame.Arg(0));
    return frame.Return();
}

// scripts/HypeModeFx (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_HypeModeFx(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_HypeModeFx, self, other, result, argc, args);
    return frame.Return();
}
