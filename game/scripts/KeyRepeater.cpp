// scripts/KeyRepeater: the held-direction repeat of the selection screens. While "left" or "right"
// is held it raises leftRepeatPress or rightRepeatPress for one frame after waits of 0.4, 0.25, 0.2
// and 0.2 seconds of held time, then every 0.1 seconds; the pressed checks of the two names read
// the flags, so a repeat looks like a new press. Until the steady rate is reached a bar above the
// left touch button fills towards the next repeat. Its Update also refreshes the screen's touch
// buttons and movement zone.
#include "../Game.h"

namespace
{
bool KeyRepeater_Check(const qfl::Frame& frame, const qfl::MemberName& check, const char* name)
{
    return qfl::Truth(frame.CallMember(qfl::Global(game::glob::inputManager), check, qfl::Text(name)));
}

bool KeyRepeater_Held(const qfl::Frame& frame)
{
    return KeyRepeater_Check(frame, game::var::CheckButton, "left") ||
           KeyRepeater_Check(frame, game::var::CheckButton, "right");
}
} // namespace

// function KeyRepeater(_leftButton, _rightButton, _jumpButton, _movementZone) constructor {
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mElapsed = 0;
//     mRepeatInterval = [0.4, 0.25, 0.2, 0.2, 0.1];
//     mRepeatIndex = 0;
//     static Update = function() { ... };
//     static Draw = function() { ... };
// }
RValue* game::qfl_Script_KeyRepeater(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_KeyRepeater, self, other, result, argc, args);
    cls::KeyRepeater.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    const double waits[] = {0.4, 0.25, 0.2, 0.2, 0.1};
    const RValue intervals = frame.Call(fn::array_create, qfl::Real(5));
    for (int32_t i = 0; i < 5; ++i)
        frame.Call(fn::array_set, intervals, qfl::Real(i), qfl::Real(waits[i]));
    qfl::Set(self, var::mRepeatInterval, intervals);
    frame.Line();
    qfl::Set(self, var::mRepeatIndex, qfl::Real(0));
    return frame.Return();
}

// static Update = function() {
//     leftRepeatPress = false;
//     rightRepeatPress = false;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     if (inputManager.CheckButtonPressed("left") || inputManager.CheckButtonPressed("right")) return;
//     if (!inputManager.CheckButton("left") && !inputManager.CheckButton("right")) {
//         mRepeatIndex = 0; mElapsed = 0; return;
//     }
//     mElapsed += dt2;
//     if (mElapsed >= mRepeatInterval[mRepeatIndex]) {
//         mElapsed -= mRepeatInterval[mRepeatIndex];
//         mRepeatIndex = min(mRepeatIndex + 1, array_length(mRepeatInterval) - 1);
//         if (inputManager.CheckButton("left")) leftRepeatPress = true;
//         else if (inputManager.CheckButton("right")) rightRepeatPress = true;
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_700_40_KeyRepeater_40_KeyRepeater(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_700_40_KeyRepeater_40_KeyRepeater, self, other,
                           result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(false));
    frame.Line();
    qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(false));
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton),
               qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
               qfl::Get(self, var::mMovementZone));
    frame.Line();
    if (KeyRepeater_Check(frame, var::CheckButtonPressed, "left") ||
        KeyRepeater_Check(frame, var::CheckButtonPressed, "right"))
        return frame.Return();
    frame.Line();
    if (!KeyRepeater_Held(frame))
    {
        qfl::Set(self, var::mRepeatIndex, qfl::Real(0));
        qfl::Set(self, var::mElapsed, qfl::Real(0));
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    const RValue intervals = qfl::Get(self, var::mRepeatInterval);
    const RValue wait = frame.Call(fn::array_get, intervals, qfl::Get(self, var::mRepeatIndex));
    if (!qfl::GreaterEqual(qfl::Get(self, var::mElapsed), wait)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - wait);
    frame.Line();
    qfl::Set(self, var::mRepeatIndex,
             frame.Call(fn::min, qfl::Get(self, var::mRepeatIndex) + 1,
                        frame.Call(fn::array_length, intervals) - 1));
    frame.Line();
    if (KeyRepeater_Check(frame, var::CheckButton, "left"))
        qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(true));
    else if (KeyRepeater_Check(frame, var::CheckButton, "right"))
        qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(true));
    return frame.Return();
}

// static Draw = function() {
//     if (!inputManager.CheckButton("left") && !inputManager.CheckButton("right")) return;
//     if (mRepeatIndex >= array_length(mRepeatInterval) - 1) return;
//     if (mLeftButton == undefined) return;
//     var xOffset = sprite_get_width(spr_keyrepeat_frame) * 0.5;
//     var yOffset = sprite_get_height(mLeftButton.sprites[0]) * 0.5 * mLeftButton.scale + 10;
//     draw_sprite(spr_keyrepeat_frame, 0, mMovementZone.x - xOffset, mLeftButton.y - yOffset);
//     var fill = map_range(0, mRepeatInterval[mRepeatIndex], 0, 52, mElapsed);
//     draw_sprite_ext(spr_pixel, 0, mMovementZone.x - xOffset + 3, mLeftButton.y - yOffset + 3, fill, 3, 0,
//                     7446877, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_1500_40_KeyRepeater_40_KeyRepeater(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_1500_40_KeyRepeater_40_KeyRepeater, self, other,
                           result, argc, args);
    frame.Line();
    if (!KeyRepeater_Held(frame)) return frame.Return();
    frame.Line();
    const RValue intervals = qfl::Get(self, var::mRepeatInterval);
    const RValue index = qfl::Get(self, var::mRepeatIndex);
    if (qfl::GreaterEqual(index, frame.Call(fn::array_length, intervals) - 1)) return frame.Return();
    frame.Line();
    const RValue left = qfl::Get(self, var::mLeftButton);
    if (qfl::IsUndefined(left)) return frame.Return();
    frame.Line();
    const RValue xOffset = frame.Call(fn::sprite_get_width, spr::spr_keyrepeat_frame.Ref()) * 0.5;
    frame.Line();
    const RValue firstSprite = frame.Call(fn::array_get, qfl::Get(left, var::sprites), qfl::Real(0));
    const RValue yOffset =
        frame.Call(fn::sprite_get_height, firstSprite) * 0.5 * qfl::Get(left, var::scale) + 10;
    frame.Line();
    const RValue x = qfl::Get(qfl::Get(self, var::mMovementZone), var::x) - xOffset;
    const RValue y = qfl::Get(left, var::y) - yOffset;
    frame.Call(fn::draw_sprite, spr::spr_keyrepeat_frame.Ref(), qfl::Real(0), x, y);
    frame.Line();
    const RValue fill =
        frame.Call(qfl_Script_map_range, qfl::Real(0), frame.Call(fn::array_get, intervals, index),
                   qfl::Real(0), qfl::Real(52), qfl::Get(self, var::mElapsed));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), x + 3, y + 3, fill, qfl::Real(3),
               qfl::Real(0), qfl::Real(7446877), qfl::Real(1));
    return frame.Return();
}

// scripts/KeyRepeater (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_KeyRepeater(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_KeyRepeater, self, other, result, argc, args);
    return frame.Return();
}
