// scripts/MovementInputZone: the touch zone over the two arrow buttons, a rectangle two button
// widths wide centred on (x, y), scaled by mHitboxScale and moved edge by edge by hitboxMargin.
// A finger held inside drives the arrow of its half: the first such pointer decides alone, and
// sliding across the centre line hands the press from one arrow to the other.
#include "../Game.h"

namespace
{
// The zone's corner on the side `sign` (-1 top-left, 1 bottom-right): [x ± mButtonWidth × s0 + m,
// y ± mButtonHeight / 2 × s1 + m].
RValue MovementInputZone_Corner(const qfl::Frame& frame, QFLObject* self, int32_t sign)
{
    const RValue scale = qfl::Get(self, game::var::mHitboxScale);
    const RValue margin = qfl::Get(self, game::var::hitboxMargin);
    auto at = [&](const RValue& array, int32_t i)
    { return frame.Call(game::fn::array_get, array, qfl::Real(i)); };
    const RValue dx = qfl::Get(self, game::var::mButtonWidth) * at(scale, 0);
    const RValue dy = qfl::Get(self, game::var::mButtonHeight) / 2.0 * at(scale, 1);
    const RValue& x = qfl::Get(self, game::var::x);
    const RValue& y = qfl::Get(self, game::var::y);
    const RValue cx = sign < 0 ? x - dx + at(margin, 0) : x + dx + at(margin, 1);
    const RValue cy = sign < 0 ? y - dy + at(margin, 2) : y + dy + at(margin, 3);
    const RValue corner = frame.Call(game::fn::array_create, qfl::Real(2));
    frame.Call(game::fn::array_set, corner, qfl::Real(0), cx);
    frame.Call(game::fn::array_set, corner, qfl::Real(1), cy);
    return corner;
}
} // namespace

// function MovementInputZone(_x, _y, _leftButton, _rightButton) constructor {
//     x = _x; y = _y; mButtonWidth = 47; mButtonHeight = 150; mHitboxScale = [1, 1];
//     mLeftButton = _leftButton; mRightButton = _rightButton; hitboxMargin = [0, 0, 0, 0];
//     activateOnDrag = false;
//     static GetMinPt = ...; static GetMaxPt = ...; static Update = ...; static DebugDraw = ...;
// }
RValue* game::qfl_Script_MovementInputZone(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MovementInputZone, self, other, result, argc, args);
    cls::MovementInputZone.Prologue(self);
    frame.Line();
    qfl::Set(self, var::x, frame.Arg(0));
    qfl::Set(self, var::y, frame.Arg(1));
    qfl::Set(self, var::mButtonWidth, qfl::Real(47));
    qfl::Set(self, var::mButtonHeight, qfl::Real(150));
    qfl::Set(self, var::mHitboxScale, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(1)));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(2));
    qfl::Set(self, var::mRightButton, frame.Arg(3));
    qfl::Set(self, var::hitboxMargin, frame.Call(fn::array_create, qfl::Real(4), qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::activateOnDrag, qfl::Bool(false));
    return frame.Return();
}

// static GetMinPt = function() {
//     return [x - mButtonWidth * mHitboxScale[0] + hitboxMargin[0],
//             y - mButtonHeight / 2 * mHitboxScale[1] + hitboxMargin[2]];
// }
RValue* game::qfl_Script_GetMinPt_40_anon_40_100_40_MovementInputZone_40_MovementInputZone(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMinPt_40_anon_40_100_40_MovementInputZone_40_MovementInputZone,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(MovementInputZone_Corner(frame, self, -1));
}

// static GetMaxPt = function() {
//     return [x + mButtonWidth * mHitboxScale[0] + hitboxMargin[1],
//             y + mButtonHeight / 2 * mHitboxScale[1] + hitboxMargin[3]];
// }
RValue* game::qfl_Script_GetMaxPt_40_anon_40_200_40_MovementInputZone_40_MovementInputZone(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetMaxPt_40_anon_40_200_40_MovementInputZone_40_MovementInputZone,
                           self, other, result, argc, args);
    frame.Line();
    return frame.Return(MovementInputZone_Corner(frame, self, 1));
}

namespace
{
// The arrow `button` goes up: released when it was down.
void MovementInputZone_Lift(QFLObject* button)
{
    if (qfl::Equal(qfl::Get(button, game::var::state), qfl::Real(1)))
        qfl::Set(button, game::var::isReleased, qfl::Bool(true));
}
} // namespace

// static Update = function() {
//     var wasDown = mLeftButton.isDown || mRightButton.isDown;
//     for (var i = 0; i < 10; i++) {
//         var mx = device_mouse_x_ext(i), my = device_mouse_y_ext(i);
//         mLeftButton.isPressed = false; mLeftButton.isReleased = false;
//         mRightButton.isPressed = false; mRightButton.isReleased = false;
//         var mn = GetMinPt(), mxp = GetMaxPt();
//         if (device_mouse_check_button(i, mb_left) && point_in_rectangle(mx, my, mn[0], mn[1], mxp[0],
//         mxp[1])) {
//             var touched = (activateOnDrag || wasDown) ? device_mouse_check_button(i, mb_left)
//                                                       : device_mouse_check_button_pressed(i, mb_left);
//             var leftCentre = x - mButtonWidth / 2 * mHitboxScale[0];
//             var rightCentre = x + mButtonWidth / 2 * mHitboxScale[0];
//             var onLeft = abs(mx - leftCentre) < abs(mx - rightCentre);
//             var a = onLeft ? mLeftButton : mRightButton, o = onLeft ? mRightButton : mLeftButton;
//             if (a.state == 0 && touched) {
//                 trigger_event(52, {}); a.state = 1; a.OnClick(a.arg);
//                 a.isDown = true; a.isPressed = true;
//                 if (o.state == 1) o.isReleased = true;
//                 o.state = 0; o.isDown = false;
//             }
//             return;
//         } else if (i == 9) {
//             if (mLeftButton.state == 1) mLeftButton.isReleased = true;
//             if (mRightButton.state == 1) mRightButton.isReleased = true;
//             mLeftButton.state = 0; mLeftButton.isDown = false;
//             mRightButton.state = 0; mRightButton.isDown = false;
//         }
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_300_40_MovementInputZone_40_MovementInputZone(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_300_40_MovementInputZone_40_MovementInputZone,
                           self, other, result, argc, args);
    QFLObject* left = qfl::ToObject(qfl::Get(self, var::mLeftButton));
    QFLObject* right = qfl::ToObject(qfl::Get(self, var::mRightButton));
    if (left == nullptr || right == nullptr) return frame.Return();
    const RValue mouseLeft = qfl::Real(1);
    frame.Line();
    const bool wasDown = qfl::Truth(qfl::Get(left, var::isDown)) || qfl::Truth(qfl::Get(right, var::isDown));
    for (int32_t i = 0; i < 10; ++i)
    {
        const RValue device = qfl::Real(i);
        frame.Line();
        const RValue mx = frame.Call(qfl_Script_device_mouse_x_ext, device);
        const RValue my = frame.Call(qfl_Script_device_mouse_y_ext, device);
        frame.Line();
        for (QFLObject* button : {left, right})
        {
            qfl::Set(button, var::isPressed, qfl::Bool(false));
            qfl::Set(button, var::isReleased, qfl::Bool(false));
        }
        frame.Line();
        auto at = [&](const RValue& array, int32_t k)
        { return frame.Call(fn::array_get, array, qfl::Real(k)); };
        // GetMinPt and GetMaxPt only read the zone and make its corner arrays, which only the
        // rectangle test reads: they are asked for when the pointer is down, so that the ten idle
        // pointers of a frame make no arrays.
        bool inside = false;
        if (qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft)))
        {
            const RValue mn = frame.CallMember(self, var::GetMinPt);
            const RValue mxp = frame.CallMember(self, var::GetMaxPt);
            inside = qfl::Truth(
                frame.Call(fn::point_in_rectangle, mx, my, at(mn, 0), at(mn, 1), at(mxp, 0), at(mxp, 1)));
        }
        if (inside)
        {
            frame.Line();
            const bool touched =
                qfl::Truth(qfl::Get(self, var::activateOnDrag)) || wasDown
                    ? qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft))
                    : qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, mouseLeft));
            frame.Line();
            const RValue half =
                qfl::Get(self, var::mButtonWidth) / 2.0 * at(qfl::Get(self, var::mHitboxScale), 0);
            const RValue& x = qfl::Get(self, var::x);
            const RValue leftCentre = x - half;
            const RValue rightCentre = x + half;
            frame.Line();
            const bool onLeft =
                qfl::Less(frame.Call(fn::abs, mx - leftCentre), frame.Call(fn::abs, mx - rightCentre));
            QFLObject* a = onLeft ? left : right;
            QFLObject* o = onLeft ? right : left;
            frame.Line();
            if (qfl::Equal(qfl::Get(a, var::state), qfl::Real(0)) && touched)
            {
                frame.Line();
                RValue payload;
                Struct_InitPlain(RValue_NewStruct(&payload));
                frame.Call(qfl_Script_trigger_event, qfl::Real(52), payload);
                qfl::Set(a, var::state, qfl::Real(1));
                frame.CallMethod(qfl::Get(a, var::OnClick), qfl::Get(a, var::arg));
                frame.Line();
                qfl::Set(a, var::isDown, qfl::Bool(true));
                qfl::Set(a, var::isPressed, qfl::Bool(true));
                frame.Line();
                MovementInputZone_Lift(o);
                qfl::Set(o, var::state, qfl::Real(0));
                qfl::Set(o, var::isDown, qfl::Bool(false));
            }
            return frame.Return();
        }
        if (i == 9)
        {
            frame.Line();
            MovementInputZone_Lift(left);
            MovementInputZone_Lift(right);
            frame.Line();
            for (QFLObject* button : {left, right})
            {
                qfl::Set(button, var::state, qfl::Real(0));
                qfl::Set(button, var::isDown, qfl::Bool(false));
            }
        }
    }
    return frame.Return();
}

// static DebugDraw = function() {
//     var ox = get_screen_left(), oy = get_screen_top();
//     var mn = GetMinPt(), mx = GetMaxPt();
//     draw_rectangle(mn[0] + ox, mn[1] + oy, mx[0] + ox, mx[1] + oy, true);
//     draw_line(x + ox, mn[1] + oy, x + ox, mx[1] + oy);
// }
RValue* game::qfl_Script_DebugDraw_40_anon_40_400_40_MovementInputZone_40_MovementInputZone(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DebugDraw_40_anon_40_400_40_MovementInputZone_40_MovementInputZone, self, other,
        result, argc, args);
    frame.Line();
    const RValue ox = frame.Call(qfl_Script_get_screen_left);
    const RValue oy = frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    const RValue mn = frame.CallMember(self, var::GetMinPt);
    const RValue mx = frame.CallMember(self, var::GetMaxPt);
    auto at = [&](const RValue& array, int32_t k) { return frame.Call(fn::array_get, array, qfl::Real(k)); };
    frame.Line();
    frame.Call(fn::draw_rectangle, at(mn, 0) + ox, at(mn, 1) + oy, at(mx, 0) + ox, at(mx, 1) + oy,
               qfl::Bool(true));
    frame.Line();
    const RValue lineX = qfl::Get(self, var::x) + ox;
    frame.Call(fn::draw_line, lineX, at(mn, 1) + oy, lineX, at(mx, 1) + oy);
    return frame.Return();
}

// scripts/MovementInputZone (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MovementInputZone(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MovementInputZone, self, other, result, argc, args);
    return frame.Return();
}
