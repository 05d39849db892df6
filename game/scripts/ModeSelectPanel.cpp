// scripts/ModeSelectPanel: the small animated pictures that stand for the game modes on the mode
// selection screen and on a new mode's announcement. The base panel animates its backdrop, keeps
// the scene clock and pulses on the music's beats; each mode's panel draws its own scene over the
// backdrop, scaled outwards with the pulse.
#include "../Game.h"

#include <cmath>

namespace
{
constexpr double kModePanelBeat = 55;
// The disc speed of the barrage scene, in units per second along a 45-degree diagonal.
constexpr double kModePanelDiscSpeed = 160;
const double kModePanelDiagonal = std::cos(45.0 * 3.14159265358979323846 / 180.0);

// s = 1 + mAScaleAmt * mScaleOffset: the drawing scale of the pulse.
RValue ModePanel_Scale(QFLObject* self)
{
    using namespace game;
    return qfl::Real(1) + qfl::Get(self, var::mAScaleAmt) * qfl::Get(self, var::mScaleOffset);
}

// The spin: one turn per second in the negative angle direction.
RValue ModePanel_Spin(QFLObject* self)
{
    return qfl::Get(self, game::var::mElapsed) * -360.0;
}

// The figure's frame: floor(mElapsed * 16) mod (its frame count).
RValue ModePanel_FigureFrame(const qfl::Frame& frame, QFLObject* self, const RValue& sprite)
{
    using namespace game;
    return frame.Call(fn::floor, qfl::Get(self, var::mElapsed) * 16.0) % frame.Call(fn::sprite_get_number, sprite);
}

// A sprite of the scene at (x + dx * s, y + dy * s), frame `image`, scale 2, untinted.
void ModePanel_DrawAt(const qfl::Frame& frame, QFLObject* self, const RValue& sprite, const RValue& image, double dx,
                      double dy, const RValue& s, const RValue& angle, const RValue& alpha)
{
    using namespace game;
    frame.Call(fn::draw_sprite_ext, sprite, image, qfl::Get(self, var::x) + s * dx, qfl::Get(self, var::y) + s * dy,
               qfl::Real(2), qfl::Real(2), angle, qfl::Real(0xFFFFFF), alpha);
}

// The array [a, b] or [a, b, c] as a new script array.
RValue ModePanel_Array(const qfl::Frame& frame, std::initializer_list<double> values)
{
    using namespace game;
    const RValue array = frame.Call(fn::array_create, qfl::Real(static_cast<double>(values.size())));
    double i = 0;
    for (double v : values)
        frame.Call(fn::array_set, array, qfl::Real(i++), qfl::Real(v));
    return array;
}

// One axis of a barrage disc's bounce: at or past a bound (within the engine's epsilon) the
// velocity turns and the position is clamped into the box.
void ModePanel_Bounce(const qfl::Frame& frame, const RValue& pos, const RValue& vel, const RValue& i, const RValue& low,
                      const RValue& high)
{
    using namespace game;
    const RValue p = frame.Call(fn::array_get, pos, i);
    if (qfl::LessEqual(p, low) || qfl::GreaterEqual(p, high))
    {
        frame.Call(fn::array_set, vel, i, qfl::Real(0) - frame.Call(fn::array_get, vel, i));
        frame.Call(fn::array_set, pos, i, frame.Call(fn::clamp, p, low, high));
    }
}
} // namespace

// function ModeSelectPanel(_sprite) : UIElement() constructor {
//     static PostUpdate = ...; static DrawBase = ...; static Draw = function() {}; static OnEvent = ...;
//     mSprite = _sprite;
//     mImageIndex = 0;
//     mImageCount = sprite_get_number(mSprite);
//     mElapsed = 0;
//     mScaleOffset = 0;
// }
RValue* game::qfl_Script_ModeSelectPanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectPanel, self, other, result, argc, args);
    cls::ModeSelectPanel.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mSprite, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mImageIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mImageCount, frame.Call(fn::sprite_get_number, qfl::Get(self, var::mSprite)));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScaleOffset, qfl::Real(0));
    return frame.Return();
}

// static PostUpdate = function(_arg) {
//     mImageIndex += dt2 * 10;
//     if (mImageIndex >= mImageCount) mImageIndex -= mImageCount;
//     mElapsed += dt2;
//     mScaleOffset -= mScaleOffset * dt2 * 8;
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_ModeSelectPanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_ModeSelectPanel_40_ModeSelectPanel, self,
                           other, result, argc, args);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mImageIndex, qfl::Get(self, var::mImageIndex) + dt2 * 10.0);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mImageIndex), qfl::Get(self, var::mImageCount)))
        qfl::Set(self, var::mImageIndex, qfl::Get(self, var::mImageIndex) - qfl::Get(self, var::mImageCount));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    qfl::Set(self, var::mScaleOffset,
             qfl::Get(self, var::mScaleOffset) - qfl::Get(self, var::mScaleOffset) * dt2 * 8.0);
    return frame.Return();
}

// static DrawBase = function(_scale) {
//     draw_sprite_ext(mSprite, mImageIndex, x, y, _scale, _scale, 0, c_white, 1);
// }
RValue* game::qfl_Script_DrawBase_40_anon_40_200_40_ModeSelectPanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DrawBase_40_anon_40_200_40_ModeSelectPanel_40_ModeSelectPanel, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mSprite), qfl::Get(self, var::mImageIndex),
               qfl::Get(self, var::x), qfl::Get(self, var::y), frame.Arg(0), frame.Arg(0), qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// static Draw = function() {}
RValue* game::qfl_Script_Draw_40_anon_40_300_40_ModeSelectPanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_ModeSelectPanel_40_ModeSelectPanel, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (message.evt == 55) mScaleOffset = 1;
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_400_40_ModeSelectPanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_400_40_ModeSelectPanel_40_ModeSelectPanel, self,
                           other, result, argc, args);
    frame.Line();
    if (qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(kModePanelBeat)))
        qfl::Set(self, var::mScaleOffset, qfl::Real(1));
    return frame.Return();
}

// function ClassicModePanel() : ModeSelectPanel(spr_modepanel_base_a) constructor {
//     static Draw = ...;
//     mAScaleAmt = 0.025;
// }
RValue* game::qfl_Script_ClassicModePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ClassicModePanel, self, other, result, argc, args);
    cls::ClassicModePanel.PrologueFrom(cls::ModeSelectPanel, self, other, spr::spr_modepanel_base_a.Ref());
    frame.Line();
    qfl::Set(self, var::mAScaleAmt, qfl::Real(0.025));
    return frame.Return();
}

// static Draw = function() {
//     var s = 1 + mAScaleAmt * mScaleOffset;
//     DrawBase(s);
//     draw_sprite_ext(spr_figure_classic, floor(mElapsed * 16) mod sprite_get_number(spr_figure_classic),
//                     x + 15 * s, y + 33 * s, 2, 2, 0, c_white, 1);
//     draw_sprite_ext(spr_rototype_rotodisc, 0, x + 5 * s, y - 40 * s, 2, 2, -360 * mElapsed, c_white, 1);
//     draw_sprite_ext(spr_rototype_rotodisc, 0, x - 34 * s, y - 10 * s, 2, 2, -360 * mElapsed, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_600_40_ClassicModePanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_600_40_ClassicModePanel_40_ModeSelectPanel, self, other,
                           result, argc, args);
    frame.Line();
    const RValue s = ModePanel_Scale(self);
    frame.Line();
    frame.CallMember(self, var::DrawBase, s);
    frame.Line();
    const RValue figure = spr::spr_figure_classic.Ref();
    ModePanel_DrawAt(frame, self, figure, ModePanel_FigureFrame(frame, self, figure), 15, 33, s, qfl::Real(0),
                     qfl::Real(1));
    frame.Line();
    const RValue disc = spr::spr_rototype_rotodisc.Ref();
    ModePanel_DrawAt(frame, self, disc, qfl::Real(0), 5, -40, s, ModePanel_Spin(self), qfl::Real(1));
    frame.Line();
    ModePanel_DrawAt(frame, self, disc, qfl::Real(0), -34, -10, s, ModePanel_Spin(self), qfl::Real(1));
    return frame.Return();
}

// function PhantomModePanel(_fadeDuration = 2) : ModeSelectPanel(spr_modepanel_base_b) constructor {
//     static Draw = ...;
//     mAScaleAmt = 0.025;
//     mFadeDuration = _fadeDuration;
// }
RValue* game::qfl_Script_PhantomModePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PhantomModePanel, self, other, result, argc, args);
    cls::PhantomModePanel.PrologueFrom(cls::ModeSelectPanel, self, other, spr::spr_modepanel_base_b.Ref());
    frame.Line();
    qfl::Set(self, var::mAScaleAmt, qfl::Real(0.025));
    frame.Line();
    qfl::Set(self, var::mFadeDuration, qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(2) : frame.Arg(0));
    return frame.Return();
}

// static Draw = function() {
//     var s = 1 + mAScaleAmt * mScaleOffset;
//     DrawBase(s);
//     if (mElapsed <= mFadeDuration)
//         draw_sprite_ext(spr_figure_phantom, floor(mElapsed * 16) mod sprite_get_number(spr_figure_phantom),
//                         x + 15 * s, y + 33 * s, 2, 2, 0, c_white,
//                         map_range(0.5, mFadeDuration, 1, 0, clamp(mElapsed, 0.5, mFadeDuration)));
//     draw_sprite_ext(spr_phantom_disc, 0, x + 5 * s, y - 40 * s, 2, 2, -360 * mElapsed, c_white, 1);
//     draw_sprite_ext(spr_phantom_disc, 0, x - 34 * s, y - 10 * s, 2, 2, -360 * mElapsed, c_white, 1);
// }
RValue* game::qfl_Script_Draw_40_anon_40_800_40_PhantomModePanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_800_40_PhantomModePanel_40_ModeSelectPanel, self, other,
                           result, argc, args);
    frame.Line();
    const RValue s = ModePanel_Scale(self);
    frame.Line();
    frame.CallMember(self, var::DrawBase, s);
    frame.Line();
    const RValue& elapsed = qfl::Get(self, var::mElapsed);
    const RValue& fade = qfl::Get(self, var::mFadeDuration);
    if (qfl::LessEqual(elapsed, fade))
    {
        const RValue figure = spr::spr_figure_phantom.Ref();
        const RValue alpha = frame.Call(qfl_Script_map_range, qfl::Real(0.5), fade, qfl::Real(1), qfl::Real(0),
                                        frame.Call(fn::clamp, elapsed, qfl::Real(0.5), fade));
        ModePanel_DrawAt(frame, self, figure, ModePanel_FigureFrame(frame, self, figure), 15, 33, s, qfl::Real(0),
                         alpha);
    }
    frame.Line();
    const RValue disc = spr::spr_phantom_disc.Ref();
    ModePanel_DrawAt(frame, self, disc, qfl::Real(0), 5, -40, s, ModePanel_Spin(self), qfl::Real(1));
    frame.Line();
    ModePanel_DrawAt(frame, self, disc, qfl::Real(0), -34, -10, s, ModePanel_Spin(self), qfl::Real(1));
    return frame.Return();
}

// function BarrageModePanel() : ModeSelectPanel(spr_modepanel_base_a) constructor {
//     static Draw = ...;
//     mAScaleAmt = 0.025;
//     mMinBound = [-39, -45];
//     mMaxBound = [40, 16];
//     mRotoPosX = [5, -34, 30];
//     mRotoPosY = [-40, -10, 12];
//     var vx = 160 * dcos(45), vy = 160 * dsin(45);
//     mRotoVelX = [vx, vx, vx];
//     mRotoVelY = [-vy, vy, vy];
// }
RValue* game::qfl_Script_BarrageModePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BarrageModePanel, self, other, result, argc, args);
    cls::BarrageModePanel.PrologueFrom(cls::ModeSelectPanel, self, other, spr::spr_modepanel_base_a.Ref());
    frame.Line();
    qfl::Set(self, var::mAScaleAmt, qfl::Real(0.025));
    frame.Line();
    qfl::Set(self, var::mMinBound, ModePanel_Array(frame, {-39, -45}));
    qfl::Set(self, var::mMaxBound, ModePanel_Array(frame, {40, 16}));
    frame.Line();
    qfl::Set(self, var::mRotoPosX, ModePanel_Array(frame, {5, -34, 30}));
    qfl::Set(self, var::mRotoPosY, ModePanel_Array(frame, {-40, -10, 12}));
    frame.Line();
    const double v = kModePanelDiscSpeed * kModePanelDiagonal;
    qfl::Set(self, var::mRotoVelX, ModePanel_Array(frame, {v, v, v}));
    qfl::Set(self, var::mRotoVelY, ModePanel_Array(frame, {-v, v, v}));
    return frame.Return();
}

// static Draw = function() {
//     var s = 1 + mAScaleAmt * mScaleOffset;
//     DrawBase(s);
//     for (var i = 0; i < array_length(mRotoPosX); i++) {
//         mRotoPosX[i] += mRotoVelX[i] * dt;
//         mRotoPosY[i] += mRotoVelY[i] * dt;
//         if (mRotoPosX[i] <= mMinBound[0] || mRotoPosX[i] >= mMaxBound[0]) {
//             mRotoVelX[i] = -mRotoVelX[i]; mRotoPosX[i] = clamp(mRotoPosX[i], mMinBound[0], mMaxBound[0]);
//         }
//         if (mRotoPosY[i] <= mMinBound[1] || mRotoPosY[i] >= mMaxBound[1]) {
//             mRotoVelY[i] = -mRotoVelY[i]; mRotoPosY[i] = clamp(mRotoPosY[i], mMinBound[1], mMaxBound[1]);
//         }
//         var dir = sign(mRotoVelX[i]);
//         draw_sprite_ext(spr_rototype_rotodisc, 0, x + mRotoPosX[i] * s, y + mRotoPosY[i] * s,
//                         2 * dir, 2, -360 * mElapsed * dir, c_white, 1);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_1000_40_BarrageModePanel_40_ModeSelectPanel(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_1000_40_BarrageModePanel_40_ModeSelectPanel, self,
                           other, result, argc, args);
    frame.Line();
    const RValue s = ModePanel_Scale(self);
    frame.Line();
    frame.CallMember(self, var::DrawBase, s);
    const RValue posX = qfl::Get(self, var::mRotoPosX), posY = qfl::Get(self, var::mRotoPosY);
    const RValue velX = qfl::Get(self, var::mRotoVelX), velY = qfl::Get(self, var::mRotoVelY);
    const RValue low = qfl::Get(self, var::mMinBound), high = qfl::Get(self, var::mMaxBound);
    const RValue dt = qfl::Global(glob::dt);
    const RValue disc = spr::spr_rototype_rotodisc.Ref();
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::array_length, posX)); i += qfl::Real(1))
    {
        frame.Line();
        frame.Call(fn::array_set, posX, i, frame.Call(fn::array_get, posX, i) + frame.Call(fn::array_get, velX, i) * dt);
        frame.Call(fn::array_set, posY, i, frame.Call(fn::array_get, posY, i) + frame.Call(fn::array_get, velY, i) * dt);
        frame.Line();
        ModePanel_Bounce(frame, posX, velX, i, frame.Call(fn::array_get, low, qfl::Real(0)),
                         frame.Call(fn::array_get, high, qfl::Real(0)));
        frame.Line();
        ModePanel_Bounce(frame, posY, velY, i, frame.Call(fn::array_get, low, qfl::Real(1)),
                         frame.Call(fn::array_get, high, qfl::Real(1)));
        frame.Line();
        const RValue dir = frame.Call(fn::sign, frame.Call(fn::array_get, velX, i));
        frame.Line();
        frame.Call(fn::draw_sprite_ext, disc, qfl::Real(0), qfl::Get(self, var::x) + frame.Call(fn::array_get, posX, i) * s,
                   qfl::Get(self, var::y) + frame.Call(fn::array_get, posY, i) * s, dir * 2.0, qfl::Real(2),
                   ModePanel_Spin(self) * dir, qfl::Real(0xFFFFFF), qfl::Real(1));
    }
    return frame.Return();
}

// scripts/ModeSelectPanel (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ModeSelectPanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ModeSelectPanel, self, other, result, argc, args);
    return frame.Return();
}
