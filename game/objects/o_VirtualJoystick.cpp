// objects/o_VirtualJoystick: a floating touch joystick. Its pivot (x, y, in GUI coordinates) jumps to
// where the first finger goes down, the knob follows that finger within a travel of a quarter inch,
// and GetJoystickX and GetJoystickY give the deflection in -1 to 1 with a dead zone. Sizes are in
// inches, turned into GUI units through the display's pixel density once at creation.
#include "../Game.h"

namespace
{
// The platform layer's density when a display reports none.
constexpr double kJoystick_DefaultDpi = 160;
constexpr double kJoystick_MouseLeft = 1;

void Joystick_Bind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// var v = (knob - pivot) / cMaxDistFromPivot; return (abs(v) - mDeadZone <= 0) ? 0 : v;
RValue Joystick_Axis(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& knob,
                     const qfl::BuiltinVariableName& pivot)
{
    using namespace game;
    frame.Line();
    const RValue v =
        (qfl::Get(self, knob) - qfl::GetBuiltin(self, pivot)) / qfl::Get(self, var::cMaxDistFromPivot);
    frame.Line();
    if (qfl::LessEqual(frame.Call(fn::abs, v) - qfl::Get(self, var::mDeadZone), qfl::Real(0)))
        return qfl::Real(0);
    return v;
}
} // namespace

// Create
// active = true; visible = true; mRadius = 0.45; mOutRadius = 0.7; mDeadZone = 0.1;
// mButtonX = x; mButtonY = y; mTouchActive = false;
// GetRadii = function() { ... }; GetJoystickX = function() { ... }; GetJoystickY = function() { ... };
// var w = is_desktop() ? window_get_width() : display_get_width();
// var dpi = display_get_dpi_x();
// if (dpi <= 0) dpi = 160;
// cRatio = display_get_gui_width() / (w / dpi);
// cMaxDistFromPivot = (mOutRadius - mRadius) * cRatio;
// (A display that reports no density counts as the platform's default, 160: a density of 0 gave a
// travel of 0 and outputs that were not numbers.)
void game::qfl_Object_o_VirtualJoystick_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_VirtualJoystick_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::active, qfl::Bool(true));
    qfl::SetBuiltin(self, builtin::visible, qfl::Bool(true));
    qfl::Set(self, var::mRadius, qfl::Real(0.45));
    qfl::Set(self, var::mOutRadius, qfl::Real(0.7));
    qfl::Set(self, var::mDeadZone, qfl::Real(0.1));
    frame.Line();
    qfl::Set(self, var::mButtonX, qfl::GetBuiltin(self, builtin::x));
    qfl::Set(self, var::mButtonY, qfl::GetBuiltin(self, builtin::y));
    qfl::Set(self, var::mTouchActive, qfl::Bool(false));
    frame.Line();
    Joystick_Bind(self, var::GetRadii, qfl_Script_o_VirtualJoystick_GetRadii);
    Joystick_Bind(self, var::GetJoystickX, qfl_Script_o_VirtualJoystick_GetJoystickX);
    Joystick_Bind(self, var::GetJoystickY, qfl_Script_o_VirtualJoystick_GetJoystickY);
    frame.Line();
    const RValue width = qfl::Truth(frame.Call(qfl_Script_is_desktop)) ? frame.Call(fn::window_get_width)
                                                                       : frame.Call(fn::display_get_width);
    frame.Line();
    RValue dpi = frame.Call(fn::display_get_dpi_x);
    frame.Line();
    if (qfl::LessEqual(dpi, qfl::Real(0))) dpi = qfl::Real(kJoystick_DefaultDpi);
    frame.Line();
    qfl::Set(self, var::cRatio, frame.Call(fn::display_get_gui_width) / (width / dpi));
    frame.Line();
    qfl::Set(self, var::cMaxDistFromPivot,
             (qfl::Get(self, var::mOutRadius) - qfl::Get(self, var::mRadius)) * qfl::Get(self, var::cRatio));
}

// Begin Step
// if (!active) exit;
// var pressed = mouse_check_button(mb_left);
// if (!mTouchActive) {
//     if (pressed) { x = device_mouse_x_to_gui(0); y = device_mouse_y_to_gui(0); }
//     mButtonX = x; mButtonY = y;
// }
// mTouchActive = pressed;
// if (mTouchActive) {
//     mButtonX = device_mouse_x_to_gui(0); mButtonY = device_mouse_y_to_gui(0);
//     var d = point_distance(x, y, mButtonX, mButtonY);
//     if (d > cMaxDistFromPivot) {
//         mButtonX = x + (mButtonX - x) / d * cMaxDistFromPivot;
//         mButtonY = y + (mButtonY - y) / d * cMaxDistFromPivot;
//     }
// }
void game::qfl_Object_o_VirtualJoystick_Step_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_VirtualJoystick_Step_1, self, other);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::active))) return;
    frame.Line();
    const bool pressed = qfl::Truth(frame.Call(fn::mouse_check_button, qfl::Real(kJoystick_MouseLeft)));
    const RValue device = qfl::Real(0);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mTouchActive)))
    {
        frame.Line();
        if (pressed)
        {
            qfl::SetBuiltin(self, builtin::x, frame.Call(fn::device_mouse_x_to_gui, device));
            qfl::SetBuiltin(self, builtin::y, frame.Call(fn::device_mouse_y_to_gui, device));
        }
        frame.Line();
        qfl::Set(self, var::mButtonX, qfl::GetBuiltin(self, builtin::x));
        qfl::Set(self, var::mButtonY, qfl::GetBuiltin(self, builtin::y));
    }
    frame.Line();
    qfl::Set(self, var::mTouchActive, qfl::Bool(pressed));
    frame.Line();
    if (!pressed) return;
    frame.Line();
    qfl::Set(self, var::mButtonX, frame.Call(fn::device_mouse_x_to_gui, device));
    qfl::Set(self, var::mButtonY, frame.Call(fn::device_mouse_y_to_gui, device));
    const RValue x = qfl::GetBuiltin(self, builtin::x), y = qfl::GetBuiltin(self, builtin::y);
    frame.Line();
    const RValue d =
        frame.Call(fn::point_distance, x, y, qfl::Get(self, var::mButtonX), qfl::Get(self, var::mButtonY));
    frame.Line();
    const RValue& travel = qfl::Get(self, var::cMaxDistFromPivot);
    if (!qfl::Greater(d, travel)) return;
    frame.Line();
    qfl::Set(self, var::mButtonX, x + (qfl::Get(self, var::mButtonX) - x) / d * travel);
    frame.Line();
    qfl::Set(self, var::mButtonY, y + (qfl::Get(self, var::mButtonY) - y) / d * travel);
}

// Draw GUI End
// if (!visible || !mTouchActive) exit;
// var r = GetRadii();
// draw_set_colour(c_red);
// draw_circle(mButtonX, mButtonY, r[0], false);
// draw_circle(x, y, r[1], true);
// draw_set_colour(c_white);
void game::qfl_Object_o_VirtualJoystick_Draw_75(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_VirtualJoystick_Draw_75, self, other);
    frame.Line();
    if (!qfl::Truth(qfl::GetBuiltin(self, builtin::visible)) ||
        !qfl::Truth(qfl::Get(self, var::mTouchActive)))
        return;
    frame.Line();
    const RValue r = frame.CallMember(self, var::GetRadii);
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(255));
    frame.Line();
    frame.Call(fn::draw_circle, qfl::Get(self, var::mButtonX), qfl::Get(self, var::mButtonY),
               frame.Call(fn::array_get, r, qfl::Real(0)), qfl::Bool(false));
    frame.Line();
    frame.Call(fn::draw_circle, qfl::GetBuiltin(self, builtin::x), qfl::GetBuiltin(self, builtin::y),
               frame.Call(fn::array_get, r, qfl::Real(1)), qfl::Bool(true));
    frame.Line();
    frame.Call(fn::draw_set_colour, qfl::Real(0xFFFFFF));
}

// function() { return [mRadius * cRatio, mOutRadius * cRatio]; }
RValue* game::qfl_Script_o_VirtualJoystick_GetRadii(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_VirtualJoystick_GetRadii, self, other, result, argc, args);
    frame.Line();
    const RValue radii = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, radii, qfl::Real(0),
               qfl::Get(self, var::mRadius) * qfl::Get(self, var::cRatio));
    frame.Call(fn::array_set, radii, qfl::Real(1),
               qfl::Get(self, var::mOutRadius) * qfl::Get(self, var::cRatio));
    return frame.Return(radii);
}

// function() {
//     var v = (mButtonX - x) / cMaxDistFromPivot;
//     return (abs(v) - mDeadZone <= 0) ? 0 : v;
// }
RValue* game::qfl_Script_o_VirtualJoystick_GetJoystickX(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_VirtualJoystick_GetJoystickX, self, other, result, argc, args);
    return frame.Return(Joystick_Axis(frame, self, var::mButtonX, builtin::x));
}

// function() {
//     var v = (mButtonY - y) / cMaxDistFromPivot;
//     return (abs(v) - mDeadZone <= 0) ? 0 : v;
// }
RValue* game::qfl_Script_o_VirtualJoystick_GetJoystickY(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_VirtualJoystick_GetJoystickY, self, other, result, argc, args);
    return frame.Return(Joystick_Axis(frame, self, var::mButtonY, builtin::y));
}
