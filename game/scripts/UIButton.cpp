// scripts/UIButton: the game's touch button, a sprite with a hit box from a sprite's bounding box
// that any of the ten pointers presses; it clicks at the press or, with triggerOnRelease, at the
// release, and posts bus event 52 at every press. UITextButton adds a label's fields to it.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr int32_t kUIButton_Pointers = 10;
constexpr double kUIButton_MouseLeft = 1;

// The sprite a button shows: sprites[state] while active, else spritesInactive.
RValue UIButton_Look(const qfl::Frame& frame, QFLObject* self)
{
    if (!qfl::Truth(qfl::Get(self, game::var::active))) return qfl::Get(self, game::var::spritesInactive);
    return frame.Call(game::fn::array_get, qfl::Get(self, game::var::sprites),
                      qfl::Get(self, game::var::state));
}
} // namespace

// function UIButton(_upSprite, _downSprite) : UIElement() constructor {
//     static GetMinPt = ...; static GetMaxPt = ...; static SetInactiveSprites = ...;
//     static Update = ...; static Draw = ...;
//     state = 0; sprites = [_upSprite, _downSprite]; collisionMask = _upSprite;
//     spritesInactive = _downSprite; triggerOnRelease = false; isDown = false; isPressed = false;
//     isReleased = false; scale = 1; hitboxScale = [1, 1]; alpha = 1; ignoreInput = false;
//     tint = c_white; hitboxMargin = [0, 0, 0, 0]; activateOnDrag = false; isTouched = false;
//     arg = undefined; OnClick = function() {};
// }
RValue* game::qfl_Script_UIButton(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIButton, self, other, result, argc, args);
    cls::UIButton.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::state, qfl::Real(0));
    const RValue sprites = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, sprites, qfl::Real(0), frame.Arg(0));
    frame.Call(fn::array_set, sprites, qfl::Real(1), frame.Arg(1));
    qfl::Set(self, var::sprites, sprites);
    qfl::Set(self, var::collisionMask, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::spritesInactive, frame.Arg(1));
    qfl::Set(self, var::triggerOnRelease, qfl::Bool(false));
    qfl::Set(self, var::isDown, qfl::Bool(false));
    qfl::Set(self, var::isPressed, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::isReleased, qfl::Bool(false));
    qfl::Set(self, var::scale, qfl::Real(1));
    qfl::Set(self, var::hitboxScale, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(1)));
    qfl::Set(self, var::alpha, qfl::Real(1));
    qfl::Set(self, var::ignoreInput, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::tint, qfl::Real(0xFFFFFF));
    qfl::Set(self, var::hitboxMargin, frame.Call(fn::array_create, qfl::Real(4), qfl::Real(0)));
    qfl::Set(self, var::activateOnDrag, qfl::Bool(false));
    qfl::Set(self, var::isTouched, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::arg, qfl::Undefined());
    RValue onClick;
    qfl::MakeMethod(&onClick, qfl_Script_ui_noop, self);
    qfl::Set(self, var::OnClick, onClick);
    return frame.Return();
}

// static GetMinPt = function() {
//     var l = sprite_get_bbox_left(collisionMask), t = sprite_get_bbox_top(collisionMask);
//     var ox = sprite_get_xoffset(collisionMask), oy = sprite_get_yoffset(collisionMask);
//     return [x + (l - ox) * scale * hitboxScale[0] + hitboxMargin[0],
//             y + (t - oy) * scale * hitboxScale[1] + hitboxMargin[2]];
// }
RValue* game::qfl_Script_GetMinPt_40_anon_40_100_40_UIButton_40_UIButton(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMinPt_40_anon_40_100_40_UIButton_40_UIButton, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(uikit::HitBoxCorner(frame, self, false, true));
}

// static GetMaxPt = function() {
//     <l, t, ox, oy as GetMinPt>; var w = sprite_get_bbox_right(collisionMask) + 1 - l;
//     var h = sprite_get_bbox_bottom(collisionMask) + 1 - t;
//     return [x + (l - ox + w) * scale * hitboxScale[0] + hitboxMargin[1],
//             y + (t - oy + h) * scale * hitboxScale[1] + hitboxMargin[3]];
// }
RValue* game::qfl_Script_GetMaxPt_40_anon_40_200_40_UIButton_40_UIButton(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMaxPt_40_anon_40_200_40_UIButton_40_UIButton, self, other,
                           result, argc, args);
    frame.Line();
    return frame.Return(uikit::HitBoxCorner(frame, self, true, true));
}

// static SetInactiveSprites = function(_sprite) { spritesInactive = _sprite; }
RValue* game::qfl_Script_SetInactiveSprites_40_anon_40_300_40_UIButton_40_UIButton(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetInactiveSprites_40_anon_40_300_40_UIButton_40_UIButton, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::spritesInactive, frame.Arg(0));
    return frame.Return();
}

namespace
{
// mn = GetMinPt() (or mx = GetMaxPt() when `far`), then x and y as mn[0] and mn[1]. While the member
// is still the button's own method, the corner is worked out in place: the same values without the
// array the method makes for its caller.
void UIButton_Corner(const qfl::Frame& frame, QFLObject* self, bool far, RValue& x, RValue& y)
{
    using namespace game;
    const qfl::MemberName& member = far ? var::GetMaxPt : var::GetMinPt;
    const CompiledScriptFunction own = far ? qfl_Script_GetMaxPt_40_anon_40_200_40_UIButton_40_UIButton
                                           : qfl_Script_GetMinPt_40_anon_40_100_40_UIButton_40_UIButton;
    if (qfl::IsMethodOf(qfl::Get(self, member), own, self))
    {
        uikit::HitBoxCornerXY(frame, self, far, true, x, y);
        return;
    }
    const RValue corner = frame.CallMember(self, member);
    x = frame.Call(fn::array_get, corner, qfl::Real(0));
    y = frame.Call(fn::array_get, corner, qfl::Real(1));
}
} // namespace

// static Update = function(_arg) {
//     x = GetGlobalLeft(); y = GetGlobalTop();
//     if (!active || ignoreInput) return;
//     var mn = GetMinPt(), mx = GetMaxPt();
//     isPressed = false; isReleased = false; isTouched = false;
//     if (state == 0) {
//         for (var i = 0; i < 10; i++) {
//             var px = ui_pointer_x(i), py = ui_pointer_y(i);
//             if (device_mouse_check_button(i, mb_left) && point_in_rectangle(px, py, mn[0], mn[1], mx[0],
//             mx[1])) {
//                 isTouched = true;
//                 var pressed = activateOnDrag ? device_mouse_check_button(i, mb_left)
//                                              : device_mouse_check_button_pressed(i, mb_left);
//                 if (pressed) {
//                     if (!triggerOnRelease) OnClick(arg);
//                     isPressed = true; state = 1; trigger_event(52, {});
//                 }
//                 if (state == 1) isDown = true;
//                 break;
//             }
//         }
//     } else {
//         var count = 0;
//         for (var i = 0; i < 10; i++) {
//             var inside = point_in_rectangle(ui_pointer_x(i), ui_pointer_y(i), mn[0], mn[1], mx[0], mx[1]);
//             if (device_mouse_check_button(i, mb_left) && inside) count++;
//         }
//         isTouched = count > 0;
//         if (count == 0) {
//             if (triggerOnRelease) OnClick(arg);
//             isReleased = true; state = 0; isDown = false;
//         }
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_400_40_UIButton_40_UIButton(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_400_40_UIButton_40_UIButton, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.CallMember(self, var::GetGlobalLeft));
    qfl::Set(self, var::y, frame.CallMember(self, var::GetGlobalTop));
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::active)) || qfl::Truth(qfl::Get(self, var::ignoreInput)))
        return frame.Return();
    frame.Line();
    RValue box[4];
    UIButton_Corner(frame, self, false, box[0], box[1]);
    UIButton_Corner(frame, self, true, box[2], box[3]);
    auto inside = [&](const RValue& device)
    {
        return qfl::Truth(frame.Call(fn::point_in_rectangle, frame.Call(qfl_Script_ui_pointer_x, device),
                                     frame.Call(qfl_Script_ui_pointer_y, device), box[0], box[1], box[2],
                                     box[3]));
    };
    const RValue mouseLeft = qfl::Real(kUIButton_MouseLeft);
    frame.Line();
    qfl::Set(self, var::isPressed, qfl::Bool(false));
    qfl::Set(self, var::isReleased, qfl::Bool(false));
    qfl::Set(self, var::isTouched, qfl::Bool(false));
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::state), qfl::Real(0)))
    {
        for (int32_t i = 0; i < kUIButton_Pointers; ++i)
        {
            const RValue device = qfl::Real(i);
            frame.Line();
            if (!qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft)) || !inside(device))
                continue;
            frame.Line();
            qfl::Set(self, var::isTouched, qfl::Bool(true));
            frame.Line();
            const bool pressed =
                qfl::Truth(qfl::Get(self, var::activateOnDrag))
                    ? qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft))
                    : qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, mouseLeft));
            if (pressed)
            {
                frame.Line();
                if (!qfl::Truth(qfl::Get(self, var::triggerOnRelease)))
                    frame.CallMethod(qfl::Get(self, var::OnClick), qfl::Get(self, var::arg));
                frame.Line();
                qfl::Set(self, var::isPressed, qfl::Bool(true));
                qfl::Set(self, var::state, qfl::Real(1));
                RValue payload;
                Struct_InitPlain(RValue_NewStruct(&payload));
                frame.Call(qfl_Script_trigger_event, qfl::Real(52), payload);
            }
            frame.Line();
            if (qfl::Equal(qfl::Get(self, var::state), qfl::Real(1)))
                qfl::Set(self, var::isDown, qfl::Bool(true));
            break;
        }
        return frame.Return();
    }
    frame.Line();
    int32_t count = 0;
    for (int32_t i = 0; i < kUIButton_Pointers; ++i)
    {
        const RValue device = qfl::Real(i);
        const bool in = inside(device);
        if (qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft)) && in) ++count;
    }
    frame.Line();
    qfl::Set(self, var::isTouched, qfl::Bool(count > 0));
    frame.Line();
    if (count == 0)
    {
        frame.Line();
        if (qfl::Truth(qfl::Get(self, var::triggerOnRelease)))
            frame.CallMethod(qfl::Get(self, var::OnClick), qfl::Get(self, var::arg));
        frame.Line();
        qfl::Set(self, var::isReleased, qfl::Bool(true));
        qfl::Set(self, var::state, qfl::Real(0));
        qfl::Set(self, var::isDown, qfl::Bool(false));
    }
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     var cam = view_camera[0];
//     draw_sprite_ext(active ? sprites[state] : spritesInactive, 0, camera_get_view_x(cam) + x,
//                     camera_get_view_y(cam) + y, scale, scale, 0, tint, alpha);
// }
RValue* game::qfl_Script_Draw_40_anon_40_500_40_UIButton_40_UIButton(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_500_40_UIButton_40_UIButton, self, other, result,
                           argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    const RValue camera = uikit::Camera(self);
    const RValue& scale = qfl::Get(self, var::scale);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, UIButton_Look(frame, self), qfl::Real(0),
               frame.Call(fn::camera_get_view_x, camera) + qfl::Get(self, var::x),
               frame.Call(fn::camera_get_view_y, camera) + qfl::Get(self, var::y), scale, scale, qfl::Real(0),
               qfl::Get(self, var::tint), qfl::Get(self, var::alpha));
    return frame.Return();
}

// function UITextButton(_font, _text, _upSprite, _downSprite) : UIButton(_upSprite, _downSprite) constructor
// {
//     static Draw = ...;
//     textFont = _font; displayText = _text; textColor = c_white; textScale = 1;
//     textWidth = sprite_get_width(_upSprite); textAnchor = [0, 0]; depressionAmt = 10;
//     OnClick = function() {};
// }
RValue* game::qfl_Script_UITextButton(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UITextButton, self, other, result, argc, args);
    cls::UITextButton.PrologueFrom(cls::UIButton, self, other, frame.Arg(2), frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::textFont, frame.Arg(0));
    qfl::Set(self, var::displayText, frame.Arg(1));
    qfl::Set(self, var::textColor, qfl::Real(0xFFFFFF));
    qfl::Set(self, var::textScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::textWidth, frame.Call(fn::sprite_get_width, frame.Arg(2)));
    qfl::Set(self, var::textAnchor, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0)));
    qfl::Set(self, var::depressionAmt, qfl::Real(10));
    frame.Line();
    RValue onClick;
    qfl::MakeMethod(&onClick, qfl_Script_ui_noop, self);
    qfl::Set(self, var::OnClick, onClick);
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     draw_set_font(textFont);
//     draw_sprite(active ? sprites[state] : spritesInactive, 0, x, y);
//     var shift = state == 1 ? depressionAmt : 0;
//     draw_set_colour(textColor);
//     draw_set_colour(c_white);
// }
// (The label's layout with shift, textScale, textWidth and textAnchor is not drawn: no screen
// makes a text button.)
RValue* game::qfl_Script_Draw_40_anon_40_700_40_UITextButton_40_UIButton(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_700_40_UITextButton_40_UIButton, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    frame.Call(fn::draw_set_font, qfl::Get(self, var::textFont));
    frame.Line();
    frame.Call(fn::draw_sprite, UIButton_Look(frame, self), qfl::Real(0), qfl::Get(self, var::x),
               qfl::Get(self, var::y));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Get(self, var::textColor));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
    return frame.Return();
}

// scripts/UIButton (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_UIButton(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIButton, self, other, result, argc, args);
    return frame.Return();
}
