// scripts/basic_buttons: the on-screen left arrow, right arrow and jump button of the phone and
// tablet screens, laid out from the player's button configuration and control mode (the arrows
// left and the jump button right in mode 0, mirrored otherwise), drawn, and kept clear of the
// bottom strip of the screen by their touch margins. The arrows ignore touches: the movement zone
// over them takes those.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// object.hitboxMargin[3] = value
void BasicButtons_SetBottomMargin(const qfl::Frame& frame, const RValue& control, const RValue& value)
{
    frame.Call(game::fn::array_set, qfl::Get(control, game::var::hitboxMargin), qfl::Real(3), value);
}

// object.hAnchor = h; object.vAnchor = v; object.offset = [ox, oy];
void BasicButtons_Anchor(const qfl::Frame& frame, QFLObject* button, double h, const RValue& ox,
                         const RValue& oy)
{
    using namespace game;
    qfl::Set(button, var::hAnchor, qfl::Real(h));
    qfl::Set(button, var::vAnchor, qfl::Real(2));
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), ox);
    frame.Call(fn::array_set, offset, qfl::Real(1), oy);
    qfl::Set(button, var::offset, offset);
}
} // namespace

// function init_basic_buttons(_left, _right, _jump, _zone) {
//     leftButton = _left; rightButton = _right; jumpButton = _jump;
//     leftRepeatPress = false; rightRepeatPress = false;
//     if (_left == undefined) return;
//     var base = 40 + get_offset_y();
//     if (is_tate_mode()) base = 80;
//     _left.ignoreInput = true; _right.ignoreInput = true; _jump.ignoreInput = true;
//     var config = buttonConfigManager.GetConfig();
//     _left.scale = config.buttonSize; _right.scale = config.buttonSize; _jump.scale = config.buttonSize;
//     _zone.mButtonWidth = 47 * config.buttonSize; _zone.mButtonHeight = 150 * config.buttonSize;
//     buttonSpacing = 42;
//     var arrow = config.buttonArrowXOffset, jumpX = config.buttonJumpXOffset;
//     var yy = base + config.buttonYOffset, gap = buttonSpacing * _right.scale;
//     if (saveData.controls == 0) {
//         var space = config.buttonSpace;
//         <left: 0, 2, [26 + arrow - space, yy]; right: 0, 2, [26 + gap + arrow + space, yy];
//          jump: 2, 2, [40 + jumpX, yy]>
//     } else {
//         var space = -config.buttonSpace;
//         <left: 2, 2, [26 + gap + arrow - space, yy]; right: 2, 2, [26 + arrow + space, yy];
//          jump: 0, 2, [40 + jumpX, yy]>
//     }
//     _left.Update(0); _right.Update(0); _jump.Update(0);
//     _jump.ignoreInput = false;
//     _zone.x = (_left.x + _right.x) / 2; _zone.y = _left.y;
// }
RValue* game::qfl_Script_init_basic_buttons(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_init_basic_buttons, self, other, result, argc, args);
    const RValue& leftArg = frame.Arg(0);
    frame.Line();
    qfl::SetGlobal(glob::leftButton, leftArg);
    qfl::SetGlobal(glob::rightButton, frame.Arg(1));
    qfl::SetGlobal(glob::jumpButton, frame.Arg(2));
    frame.Line();
    qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(false));
    qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(false));
    frame.Line();
    if (qfl::IsUndefined(leftArg)) return frame.Return();
    QFLObject* left = qfl::ToObject(leftArg);
    QFLObject* right = qfl::ToObject(frame.Arg(1));
    QFLObject* jump = qfl::ToObject(frame.Arg(2));
    QFLObject* zone = qfl::ToObject(frame.Arg(3));
    if (left == nullptr || right == nullptr || jump == nullptr || zone == nullptr) return frame.Return();
    frame.Line();
    RValue base = frame.Call(qfl_Script_get_offset_y) + 40;
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_tate_mode))) base = qfl::Real(80);
    frame.Line();
    for (QFLObject* button : {left, right, jump})
        qfl::Set(button, var::ignoreInput, qfl::Bool(true));
    frame.Line();
    const RValue config = frame.CallMember(qfl::Global(glob::buttonConfigManager), var::GetConfig);
    const RValue size = qfl::Get(config, var::buttonSize);
    frame.Line();
    for (QFLObject* button : {left, right, jump})
        qfl::Set(button, var::scale, size);
    frame.Line();
    qfl::Set(zone, var::mButtonWidth, size * 47);
    qfl::Set(zone, var::mButtonHeight, size * 150);
    frame.Line();
    qfl::Set(self, var::buttonSpacing, qfl::Real(42));
    frame.Line();
    const RValue arrow = qfl::Get(config, var::buttonArrowXOffset);
    const RValue jumpX = qfl::Get(config, var::buttonJumpXOffset);
    frame.Line();
    const RValue yy = base + qfl::Get(config, var::buttonYOffset);
    const RValue gap = qfl::Get(self, var::buttonSpacing) * qfl::Get(right, var::scale);
    const RValue twentySix = qfl::Real(26);
    frame.Line();
    if (qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::controls), qfl::Real(0)))
    {
        frame.Line();
        const RValue space = qfl::Get(config, var::buttonSpace);
        BasicButtons_Anchor(frame, left, 0, twentySix + arrow - space, yy);
        BasicButtons_Anchor(frame, right, 0, twentySix + gap + arrow + space, yy);
        BasicButtons_Anchor(frame, jump, 2, jumpX + 40, yy);
    }
    else
    {
        frame.Line();
        const RValue space = qfl::Real(0) - qfl::Get(config, var::buttonSpace);
        BasicButtons_Anchor(frame, left, 2, twentySix + gap + arrow - space, yy);
        BasicButtons_Anchor(frame, right, 2, twentySix + arrow + space, yy);
        BasicButtons_Anchor(frame, jump, 0, jumpX + 40, yy);
    }
    frame.Line();
    for (QFLObject* button : {left, right, jump})
        frame.CallMember(button, var::Update, qfl::Real(0));
    frame.Line();
    qfl::Set(jump, var::ignoreInput, qfl::Bool(false));
    frame.Line();
    qfl::Set(zone, var::x, (qfl::Get(left, var::x) + qfl::Get(right, var::x)) / 2.0);
    qfl::Set(zone, var::y, qfl::Get(left, var::y));
    return frame.Return();
}

// function draw_basic_buttons(_left, _right, _jump) {
//     if (_left != undefined) _left.Draw();
//     if (_right != undefined) _right.Draw();
//     if (_jump != undefined) _jump.Draw();
// }
RValue* game::qfl_Script_draw_basic_buttons(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_basic_buttons, self, other, result, argc, args);
    for (int32_t i = 0; i < 3; ++i)
    {
        frame.Line();
        if (!qfl::IsUndefined(frame.Arg(i))) frame.CallMember(frame.Arg(i), var::Draw);
    }
    return frame.Return();
}

// function adjust_button_margin(_first, _second) {
//     if (_first == undefined || _second == undefined || is_tate_mode()) return;
//     _first.hitboxMargin[3] = 0; _second.hitboxMargin[3] = 0;
//     var limit = get_screen_bottom() - (is_long_screen() ? 30 : 16);
//     var over = limit - _first.GetMaxPt()[1];
//     if (over < 0) { _first.hitboxMargin[3] = over; _second.hitboxMargin[3] = over; }
// }
RValue* game::qfl_Script_adjust_button_margin(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_adjust_button_margin, self, other, result, argc, args);
    const RValue& first = frame.Arg(0);
    const RValue& second = frame.Arg(1);
    frame.Line();
    if (qfl::IsUndefined(first) || qfl::IsUndefined(second) ||
        qfl::Truth(frame.Call(qfl_Script_is_tate_mode)))
        return frame.Return();
    frame.Line();
    BasicButtons_SetBottomMargin(frame, first, qfl::Real(0));
    BasicButtons_SetBottomMargin(frame, second, qfl::Real(0));
    frame.Line();
    const RValue limit = frame.Call(qfl_Script_get_screen_bottom) -
                         qfl::Real(qfl::Truth(frame.Call(qfl_Script_is_long_screen)) ? 30 : 16);
    frame.Line();
    const RValue over =
        limit - frame.Call(fn::array_get, frame.CallMember(first, var::GetMaxPt), qfl::Real(1));
    frame.Line();
    if (qfl::Less(over, qfl::Real(0)))
    {
        BasicButtons_SetBottomMargin(frame, first, over);
        BasicButtons_SetBottomMargin(frame, second, over);
    }
    return frame.Return();
}

// function reset_button_margin(_first, _second) {
//     if (_first == undefined || _second == undefined) return;
//     _first.hitboxMargin[3] = 0; _second.hitboxMargin[3] = 0;
// }
RValue* game::qfl_Script_reset_button_margin(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_reset_button_margin, self, other, result, argc, args);
    frame.Line();
    if (qfl::IsUndefined(frame.Arg(0)) || qfl::IsUndefined(frame.Arg(1))) return frame.Return();
    frame.Line();
    BasicButtons_SetBottomMargin(frame, frame.Arg(0), qfl::Real(0));
    BasicButtons_SetBottomMargin(frame, frame.Arg(1), qfl::Real(0));
    return frame.Return();
}

// scripts/basic_buttons (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_basic_buttons(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_basic_buttons, self, other, result, argc, args);
    return frame.Return();
}
