// scripts/MovementInputZone: the touch zone over the two arrow buttons, a rectangle two button
// widths wide centred on (x, y), scaled by mHitboxScale and moved edge by edge by hitboxMargin.
// This unit holds its fields and its two corners.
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
//     static GetMinPt = ...; static GetMaxPt = ...;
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

// scripts/MovementInputZone (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_MovementInputZone(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_MovementInputZone, self, other, result, argc, args);
    return frame.Return();
}
