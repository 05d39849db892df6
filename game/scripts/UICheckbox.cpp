// scripts/UICheckbox: a two-sprite toggle that a touch flips once, on the frame the touch lands;
// only the lowest-numbered pointer held inside its box is considered.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr int32_t kCheckbox_Pointers = 10;
} // namespace

// function UICheckbox(_unselected, _selected) : UIElement() constructor {
//     static SetSelected = ...; static GetMinPt = ...; static GetMaxPt = ...; static Update = ...;
//     static Draw = ...; static OnSelect = function() {};
//     state = 0; sprites = [_unselected, _selected]; collisionMask = _unselected; scale = 1;
//     hitboxScale = [1, 1]; isSelected = false;
// }
RValue* game::qfl_Script_UICheckbox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UICheckbox, self, other, result, argc, args);
    cls::UICheckbox.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::state, qfl::Real(0));
    const RValue sprites = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, sprites, qfl::Real(0), frame.Arg(0));
    frame.Call(fn::array_set, sprites, qfl::Real(1), frame.Arg(1));
    qfl::Set(self, var::sprites, sprites);
    qfl::Set(self, var::collisionMask, frame.Arg(0));
    qfl::Set(self, var::scale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::hitboxScale, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(1)));
    qfl::Set(self, var::isSelected, qfl::Bool(false));
    return frame.Return();
}

// static SetSelected = function(_value) { isSelected = _value; state = _value ? 1 : 0; }
RValue* game::qfl_Script_SetSelected_40_anon_40_100_40_UICheckbox_40_UICheckbox(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetSelected_40_anon_40_100_40_UICheckbox_40_UICheckbox, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::isSelected, frame.Arg(0));
    qfl::Set(self, var::state, qfl::Real(qfl::Truth(frame.Arg(0)) ? 1 : 0));
    return frame.Return();
}

// static GetMinPt = function() {
//     return [x + (l - ox) * scale * hitboxScale[0], y + (t - oy) * scale * hitboxScale[1]];
// }
RValue* game::qfl_Script_GetMinPt_40_anon_40_200_40_UICheckbox_40_UICheckbox(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMinPt_40_anon_40_200_40_UICheckbox_40_UICheckbox, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(uikit::HitBoxCorner(frame, self, false, false));
}

// static GetMaxPt = function() {
//     return [x + (l - ox + w) * scale * hitboxScale[0], y + (t - oy + h) * scale * hitboxScale[1]];
// }
RValue* game::qfl_Script_GetMaxPt_40_anon_40_300_40_UICheckbox_40_UICheckbox(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMaxPt_40_anon_40_300_40_UICheckbox_40_UICheckbox, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(uikit::HitBoxCorner(frame, self, true, false));
}

// static Update = function() {
//     if (!visible || !active) return;
//     x = GetGlobalLeft(); y = GetGlobalTop();
//     var mn = GetMinPt(), mx = GetMaxPt();
//     for (var d = 0; d < 10; d++) {
//         var px = ui_pointer_x(d), py = ui_pointer_y(d);
//         if (device_mouse_check_button(d, mb_left) && point_in_rectangle(px, py, mn[0], mn[1], mx[0],
//         mx[1])) {
//             if (device_mouse_check_button_pressed(d, mb_left)) {
//                 if (state == 0) { isSelected = true; OnSelect(); state = 1; }
//                 else { isSelected = false; OnSelect(); state = 0; }
//             }
//             break;
//         }
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_400_40_UICheckbox_40_UICheckbox(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_400_40_UICheckbox_40_UICheckbox, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible)) || !qfl::Truth(qfl::Get(self, var::active)))
        return frame.Return();
    frame.Line();
    qfl::Set(self, var::x, frame.CallMember(self, var::GetGlobalLeft));
    qfl::Set(self, var::y, frame.CallMember(self, var::GetGlobalTop));
    frame.Line();
    const RValue mn = frame.CallMember(self, var::GetMinPt);
    const RValue mx = frame.CallMember(self, var::GetMaxPt);
    const RValue box[4] = {
        frame.Call(fn::array_get, mn, qfl::Real(0)), frame.Call(fn::array_get, mn, qfl::Real(1)),
        frame.Call(fn::array_get, mx, qfl::Real(0)), frame.Call(fn::array_get, mx, qfl::Real(1))};
    const RValue mouseLeft = qfl::Real(1);
    frame.Line();
    for (int32_t d = 0; d < kCheckbox_Pointers; ++d)
    {
        const RValue device = qfl::Real(d);
        frame.Line();
        const RValue px = frame.Call(qfl_Script_ui_pointer_x, device);
        const RValue py = frame.Call(qfl_Script_ui_pointer_y, device);
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft)) ||
            !qfl::Truth(frame.Call(fn::point_in_rectangle, px, py, box[0], box[1], box[2], box[3])))
            continue;
        frame.Line();
        if (qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, mouseLeft)))
        {
            const bool wasOff = qfl::Equal(qfl::Get(self, var::state), qfl::Real(0));
            frame.Line();
            qfl::Set(self, var::isSelected, qfl::Bool(wasOff));
            frame.CallMember(self, var::OnSelect);
            qfl::Set(self, var::state, qfl::Real(wasOff ? 1 : 0));
        }
        break;
    }
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     draw_sprite_ext(sprites[state], 0, camera_get_view_x(view_camera[0]) + x,
//                     camera_get_view_y(view_camera[0]) + y, scale, scale, 0, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_500_40_UICheckbox_40_UICheckbox(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_500_40_UICheckbox_40_UICheckbox, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    const RValue camera = uikit::Camera(self);
    const RValue& scale = qfl::Get(self, var::scale);
    frame.Call(fn::draw_sprite_ext,
               frame.Call(fn::array_get, qfl::Get(self, var::sprites), qfl::Get(self, var::state)),
               qfl::Real(0), frame.Call(fn::camera_get_view_x, camera) + qfl::Get(self, var::x),
               frame.Call(fn::camera_get_view_y, camera) + qfl::Get(self, var::y), scale, scale, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// static OnSelect = function() {}
RValue* game::qfl_Script_OnSelect_40_anon_40_600_40_UICheckbox_40_UICheckbox(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnSelect_40_anon_40_600_40_UICheckbox_40_UICheckbox, self, other,
                           result, argc, args);
    return frame.Return();
}

// scripts/UICheckbox (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UICheckbox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UICheckbox, self, other, result, argc, args);
    return frame.Return();
}
