// scripts/FlavorText: a floating text of the play field that rises from its start height to its end
// height with a small overshoot, grows, wobbles, pulses and cycles its hue, and vanishes at once
// 1 s after Show (FloatingText.h holds the body it shares with its twin).
#include "FloatingText.h"

// function FlavorText(_x, _yStart, _yEnd) constructor {
//     static Show = ...; static Update = ...; static Draw = ...;
//     SHOW_DURATION = 1; TWEEN_DURATION = 0.25;
//     x = _x; yStart = _yStart; yEnd = _yEnd; y = yStart;
//     mText = "DEFAULT"; mElapsed = 0; mIsShowing = false; mHueShift = 0;
// }
RValue* game::qfl_Script_FlavorText(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FlavorText, self, other, result, argc, args);
    cls::FlavorText.Prologue(self);
    floatingtext::Construct(frame, self, 1);
    return frame.Return();
}

// static Show = function(text) { <FloatingText.h> }
RValue* game::qfl_Script_Show_40_anon_40_100_40_FlavorText_40_FlavorText(QFLObject* self, QFLObject* other, RValue* result,
                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Show_40_anon_40_100_40_FlavorText_40_FlavorText, self, other, result, argc, args);
    floatingtext::Show(frame, self);
    return frame.Return();
}

// static Update = function() { <FloatingText.h> }
RValue* game::qfl_Script_Update_40_anon_40_200_40_FlavorText_40_FlavorText(QFLObject* self, QFLObject* other, RValue* result,
                                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_200_40_FlavorText_40_FlavorText, self, other, result, argc, args);
    floatingtext::Update(frame, self);
    return frame.Return();
}

// static Draw = function(scale = 3) { <FloatingText.h>, the colour's value 200 }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_FlavorText_40_FlavorText(QFLObject* self, QFLObject* other, RValue* result,
                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_FlavorText_40_FlavorText, self, other, result, argc, args);
    floatingtext::Draw(frame, self, 200);
    return frame.Return();
}

// scripts/FlavorText (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_FlavorText(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_FlavorText, self, other, result, argc, args);
    return frame.Return();
}
