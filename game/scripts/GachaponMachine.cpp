// scripts/GachaponMachine: the capsule machine of the item unlock pages, a UI element: a stack of
// sprite slices turned about the vertical axis, drawn into a surface of its own and from there to
// the screen squashed, with a dark outline and a hue shift, and fifty capsules in its dome that turn
// with it, nearer ones over farther ones.
#include "../Game.h"

namespace
{
constexpr double kGachaponSquash = 0.65;
constexpr double kGachaponBaseLine = 190;
constexpr int32_t kGachaponLowerSlices = 53;
constexpr double kGachaponOutlineColour = 0x1A1A1A;
// The outline pass's shifts, in order.
constexpr double kGachaponOutline[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {1, 1}, {1, -1}, {-1, 1}};

// A capsule's place: across and along the floor plane, and its height above the base line.
void GachaponPlace(const qfl::Frame& frame, const RValue& capsule)
{
    frame.Call(game::fn::array_set, capsule, qfl::Real(0),
               frame.Call(game::fn::irandom_range, qfl::Real(-30), qfl::Real(30)));
    frame.Call(game::fn::array_set, capsule, qfl::Real(1),
               frame.Call(game::fn::irandom_range, qfl::Real(-30), qfl::Real(30)));
    frame.Call(game::fn::array_set, capsule, qfl::Real(2),
               frame.Call(game::fn::irandom_range, qfl::Real(-100), qfl::Real(-61)));
}

// Draws frames `first` to `last` of `sprite` as slices into the machine's surface, cleared first.
void GachaponSlices(const qfl::Frame& frame, QFLObject* self, const RValue& sprite, int32_t first, int32_t last)
{
    const RValue cx = qfl::Get(self, game::var::mSurfaceW) / 2;
    const RValue angle = qfl::Get(self, game::var::mAngle);
    frame.Call(game::fn::surface_set_target, qfl::Get(self, game::var::mSurface));
    frame.Call(game::fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    for (int32_t i = first; i <= last; ++i)
        frame.Call(game::fn::draw_sprite_ext, sprite, qfl::Real(i), cx, qfl::Real(kGachaponBaseLine - i), qfl::Real(1),
                   qfl::Real(1), angle, qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Call(game::fn::surface_reset_target);
}

// Draws the surface at the screen rectangle, shifted left and up by (dx, dy) × mScale.
void GachaponSurface(const qfl::Frame& frame, QFLObject* self, double dx, double dy, double colour)
{
    const RValue scale = qfl::Get(self, game::var::mScale);
    const RValue left = qfl::Get(self, game::var::x) - qfl::Get(self, game::var::mSurfaceW) / 2 * scale;
    const RValue top = qfl::Get(self, game::var::y) - qfl::Get(self, game::var::mSurfaceH) / 2 * scale;
    frame.Call(game::fn::draw_surface_ext, qfl::Get(self, game::var::mSurface), left - qfl::Real(dx) * scale,
               top - qfl::Real(dy) * scale, scale, scale * kGachaponSquash, qfl::Real(0), qfl::Real(colour),
               qfl::Real(1));
}

// The outline: the surface eight times through the silhouette shader, dark.
void GachaponOutline(const qfl::Frame& frame, QFLObject* self)
{
    frame.Call(game::fn::shader_set, game::sh::sh_Silhouette.Ref());
    for (const auto& shift : kGachaponOutline)
        GachaponSurface(frame, self, shift[0], shift[1], kGachaponOutlineColour);
    frame.Call(game::fn::shader_reset);
}
} // namespace

// function GachaponMachine() : UIElement() constructor {
//     static PostUpdate = ...; static CompareY = ...; static Draw = ...; static Cleanup = ...;
//     mSurfaceW = 200; mSurfaceH = 256; mSurface = noone; mAngle = 0; mScale = 1;
//     mDrawCapsule = true; mHueOffset = 0; mCapsuleCount = 50;
//     mCapsules = array_create(mCapsuleCount);
//     for (var i = 0; i < mCapsuleCount; i++) {
//         mCapsules[i] = [irandom_range(-30, 30), irandom_range(-30, 30), irandom_range(-100, -61), 0,
//                         irandom_range(-45, 45), choose(0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 4)];
//         var again = true;
//         while (again) {
//             again = false;
//             for (var j = 0; j < i; j++)
//                 if (point_distance(mCapsules[j][0], mCapsules[j][1], mCapsules[i][0], mCapsules[i][1]) < 11 &&
//                     abs(mCapsules[j][2] - mCapsules[i][2]) < 8) {
//                     <new places for capsule i>; again = true; break;
//                 }
//         }
//     }
// }
RValue* game::qfl_Script_GachaponMachine(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GachaponMachine, self, other, result, argc, args);
    cls::GachaponMachine.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mSurfaceW, qfl::Real(200));
    qfl::Set(self, var::mSurfaceH, qfl::Real(256));
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    qfl::Set(self, var::mAngle, qfl::Real(0));
    qfl::Set(self, var::mScale, qfl::Real(1));
    qfl::Set(self, var::mDrawCapsule, qfl::Bool(true));
    qfl::Set(self, var::mHueOffset, qfl::Real(0));
    qfl::Set(self, var::mCapsuleCount, qfl::Real(50));
    frame.Line();
    const RValue capsules = frame.Call(fn::array_create, qfl::Get(self, var::mCapsuleCount));
    qfl::Set(self, var::mCapsules, capsules);
    const RValue countValue = qfl::Get(self, var::mCapsuleCount);
    const int32_t count = RValue_ToInt32(&countValue);
    for (int32_t i = 0; i < count; ++i)
    {
        frame.Line();
        const RValue capsule = frame.Call(fn::array_create, qfl::Real(6), qfl::Real(0));
        GachaponPlace(frame, capsule);
        frame.Call(fn::array_set, capsule, qfl::Real(4), frame.Call(fn::irandom_range, qfl::Real(-45), qfl::Real(45)));
        frame.Call(fn::array_set, capsule, qfl::Real(5),
                   frame.Call(fn::choose, qfl::Real(0), qfl::Real(0), qfl::Real(0), qfl::Real(0), qfl::Real(1),
                              qfl::Real(1), qfl::Real(1), qfl::Real(2), qfl::Real(2), qfl::Real(2), qfl::Real(3),
                              qfl::Real(4)));
        frame.Call(fn::array_set, capsules, qfl::Real(i), capsule);
        frame.Line();
        bool again = true;
        while (again)
        {
            again = false;
            for (int32_t j = 0; j < i && !again; ++j)
            {
                const RValue placed = qfl::At(capsules, j);
                if (qfl::Less(frame.Call(fn::point_distance, qfl::At(placed, 0), qfl::At(placed, 1),
                                         qfl::At(capsule, 0), qfl::At(capsule, 1)),
                              qfl::Real(11)) &&
                    qfl::Less(frame.Call(fn::abs, qfl::At(placed, 2) - qfl::At(capsule, 2)), qfl::Real(8)))
                {
                    GachaponPlace(frame, capsule);
                    again = true;
                }
            }
        }
    }
    return frame.Return();
}

// static PostUpdate = function() {}
RValue* game::qfl_Script_PostUpdate_40_anon_40_100_40_GachaponMachine_40_GachaponMachine(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_100_40_GachaponMachine_40_GachaponMachine, self,
                           other, result, argc, args);
    return frame.Return();
}

// static CompareY = function(a, b) { return a[3] < b[3]; }
RValue* game::qfl_Script_CompareY_40_anon_40_200_40_GachaponMachine_40_GachaponMachine(QFLObject* self,
                                                                                       QFLObject* other,
                                                                                       RValue* result, int32_t argc,
                                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CompareY_40_anon_40_200_40_GachaponMachine_40_GachaponMachine, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Less(qfl::At(frame.Arg(0), 3), qfl::At(frame.Arg(1), 3))));
}

// static Draw = function() {
//     if (mAngle >= 360) mAngle = mAngle mod 360;
//     var c = dcos(-mAngle), s = dsin(-mAngle);
//     for (var i = 0; i < mCapsuleCount; i++) mCapsules[i][3] = s * mCapsules[i][0] + c * mCapsules[i][1];
//     quicksort_array(mCapsules, 0, mCapsuleCount - 1, CompareY);
//     if (!surface_exists(mSurface)) mSurface = surface_create(mSurfaceW, mSurfaceH);
//     var n = sprite_get_number(spr_machine);
//     <slices 0 to 52 of spr_machine into the surface>;
//     <the outline pass>;
//     shader_set(sh_HueShift);
//     shader_set_uniform_f(shader_get_uniform(sh_HueShift, "u_fHueOffset"), mHueOffset);
//     <the surface at the screen rectangle, white>;
//     shader_reset();
//     if (mDrawCapsule) for (var i = 0; i < mCapsuleCount; i++) {
//         var k = mCapsules[i];
//         var px = c * k[0] - s * k[1] + mSurfaceW / 2, py = s * k[0] + c * k[1] + k[2] + 190;
//         draw_sprite_ext(spr_machine_capsule, k[5], x - mSurfaceW / 2 * mScale + px * mScale,
//                         y - mSurfaceH / 2 * mScale + py * 0.65 * mScale, mScale, mScale, k[4], c_white, 1);
//     }
//     <slices 53 to n - 1 of spr_machine_outline>; <the outline pass>;
//     <slices 53 to n - 1 of spr_machine>;
//     shader_set(sh_HueShift); <the surface, white>; shader_reset();
// }
// An angle of 360 or more is wrapped with a true modulo (a page left unseen keeps adding to it).
RValue* game::qfl_Script_Draw_40_anon_40_300_40_GachaponMachine_40_GachaponMachine(QFLObject* self, QFLObject* other,
                                                                                   RValue* result, int32_t argc,
                                                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_GachaponMachine_40_GachaponMachine, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mAngle), qfl::Real(360)))
    {
        RValue wrapped = qfl::Get(self, var::mAngle);
        wrapped %= qfl::Real(360);
        qfl::Set(self, var::mAngle, wrapped);
    }
    frame.Line();
    const RValue c = frame.Call(fn::dcos, qfl::Real(0) - qfl::Get(self, var::mAngle));
    const RValue s = frame.Call(fn::dsin, qfl::Real(0) - qfl::Get(self, var::mAngle));
    const RValue capsules = qfl::Get(self, var::mCapsules);
    const RValue countValue = qfl::Get(self, var::mCapsuleCount);
    const int32_t count = RValue_ToInt32(&countValue);
    frame.Line();
    for (int32_t i = 0; i < count; ++i)
    {
        const RValue k = qfl::At(capsules, i);
        frame.Call(fn::array_set, k, qfl::Real(3), s * qfl::At(k, 0) + c * qfl::At(k, 1));
    }
    frame.Line();
    frame.Call(qfl_Script_quicksort_array, capsules, qfl::Real(0), qfl::Real(count - 1), qfl::Get(self, var::CompareY));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        qfl::Set(self, var::mSurface,
                 frame.Call(fn::surface_create, qfl::Get(self, var::mSurfaceW), qfl::Get(self, var::mSurfaceH)));
    frame.Line();
    const RValue frames = frame.Call(fn::sprite_get_number, spr::spr_machine.Ref());
    const int32_t last = RValue_ToInt32(&frames) - 1;
    frame.Line();
    GachaponSlices(frame, self, spr::spr_machine.Ref(), 0, kGachaponLowerSlices - 1);
    frame.Line();
    GachaponOutline(frame, self);
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_HueShift.Ref());
    frame.Call(fn::shader_set_uniform_f, frame.Call(fn::shader_get_uniform, sh::sh_HueShift.Ref(), qfl::Text("u_fHueOffset")),
               qfl::Get(self, var::mHueOffset));
    GachaponSurface(frame, self, 0, 0, 0xFFFFFF);
    frame.Call(fn::shader_reset);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDrawCapsule)))
    {
        const RValue scale = qfl::Get(self, var::mScale);
        const RValue left = qfl::Get(self, var::x) - qfl::Get(self, var::mSurfaceW) / 2 * scale;
        const RValue top = qfl::Get(self, var::y) - qfl::Get(self, var::mSurfaceH) / 2 * scale;
        const RValue cx = qfl::Get(self, var::mSurfaceW) / 2;
        for (int32_t i = 0; i < count; ++i)
        {
            frame.Line();
            const RValue k = qfl::At(capsules, i);
            const RValue px = c * qfl::At(k, 0) - s * qfl::At(k, 1) + cx;
            const RValue py = s * qfl::At(k, 0) + c * qfl::At(k, 1) + qfl::At(k, 2) + kGachaponBaseLine;
            frame.Call(fn::draw_sprite_ext, spr::spr_machine_capsule.Ref(), qfl::At(k, 5), left + px * scale,
                       top + py * kGachaponSquash * scale, scale, scale, qfl::At(k, 4), qfl::Real(0xFFFFFF),
                       qfl::Real(1));
        }
    }
    frame.Line();
    GachaponSlices(frame, self, spr::spr_machine_outline.Ref(), kGachaponLowerSlices, last);
    GachaponOutline(frame, self);
    frame.Line();
    GachaponSlices(frame, self, spr::spr_machine.Ref(), kGachaponLowerSlices, last);
    frame.Call(fn::shader_set, sh::sh_HueShift.Ref());
    GachaponSurface(frame, self, 0, 0, 0xFFFFFF);
    frame.Call(fn::shader_reset);
    return frame.Return();
}

// static Cleanup = function() {
//     if (surface_exists(mSurface)) surface_free(mSurface);
//     mSurface = noone;
// }
// The machine's surface would outlive every hub visit otherwise.
RValue* game::qfl_Script_Cleanup_40_anon_40_400_40_GachaponMachine_40_GachaponMachine(QFLObject* self,
                                                                                      QFLObject* other, RValue* result,
                                                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_400_40_GachaponMachine_40_GachaponMachine, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        frame.Call(fn::surface_free, qfl::Get(self, var::mSurface));
    frame.Line();
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    return frame.Return();
}

// scripts/GachaponMachine (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_GachaponMachine(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GachaponMachine, self, other, result, argc, args);
    return frame.Return();
}
