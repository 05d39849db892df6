// scripts/FXManager: the effect manager of a screen. It turns the bus messages its state hands on
// into effects taken from the object pools, camera shakes and flashes and hit pauses, one table
// row per event id; it draws nothing and keeps nothing but the game mode, whose phantom value (1)
// makes the player's dust and the cleared-disc bursts 1.2 times as large. A spawn whose object has
// no pool (the title has none) is skipped; the rest of its row still runs.
#include "../Game.h"
#include "EffectKit.h"

namespace
{
constexpr double kFxBurstRed = 3163848;   // #C84630
constexpr double kFxDark = 1710618;       // #1A1A1A
constexpr double kFxFlashGrey = 14935011; // #E3E3E3
constexpr double kFxFlashMint = 15791856; // #F0F6F0
constexpr double kFxRingGreen = 11201422; // #8EEBAA
constexpr double kFxWhite = 16777215;     // #FFFFFF

// shake(k, d): camera_shake(saveData.camShakeAmt * k, d, true)
void FXManager_Shake(const qfl::Frame& frame, double k, double d)
{
    const RValue amount = qfl::Get(qfl::Global(game::glob::saveData), game::var::camShakeAmt);
    frame.Call(game::qfl_Script_camera_shake, amount * qfl::Real(k), qfl::Real(d), qfl::Bool(true));
}

void FXManager_Flash(const qfl::Frame& frame, double alpha, double duration, double colour)
{
    frame.Call(game::qfl_Script_camera_flash, qfl::Real(alpha), qfl::Real(duration), qfl::Real(colour));
}

// Sets built-in variables of a spawned instance; nothing when the spawn was skipped.
class FXManagerSpawned
{
  public:
    FXManagerSpawned(const qfl::Frame& frame, const game::Asset<game::AssetKind::Object>& object)
        : m_instance(effectkit::Instance(effectkit::Spawn(frame, object.Ref())))
    {
    }
    explicit operator bool() const { return m_instance != nullptr; }
    QFLObject* Object() const { return m_instance; }
    FXManagerSpawned& Set(const qfl::BuiltinVariableName& variable, const RValue& value)
    {
        if (m_instance != nullptr) qfl::SetBuiltin(m_instance, variable, value);
        return *this;
    }
    FXManagerSpawned& Member(const qfl::MemberName& member, const RValue& value)
    {
        if (m_instance != nullptr) qfl::Set(m_instance, member, value);
        return *this;
    }
    FXManagerSpawned& At(const RValue& x, const RValue& y)
    {
        return Set(game::builtin::x, x).Set(game::builtin::y, y);
    }
    FXManagerSpawned& Scale(const RValue& xscale, const RValue& yscale)
    {
        return Set(game::builtin::image_xscale, xscale).Set(game::builtin::image_yscale, yscale);
    }

  private:
    QFLObject* m_instance;
};

RValue FXManager_Builtin(QFLObject* instance, const qfl::BuiltinVariableName& variable)
{
    return qfl::GetBuiltin(instance, variable);
}
} // namespace

// function FXManager() constructor {
//     mMode = 0;
//     static OnEvent = function(message) { ... };
// }
RValue* game::qfl_Script_FXManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_FXManager, self, other, result, argc, args);
    cls::FXManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mMode, qfl::Real(0));
    return frame.Return();
}

// The ids of the table, in the order of its cases.
namespace
{
constexpr double kFxEvents[] = {7, 8, 9, 10, 11, 13, 14, 16, 17, 18, 19, 20, 22, 23, 25, 54};
} // namespace

namespace game
{
namespace
{
// The handler's frame and switch, for every message the entry below does not settle.
[[gnu::noinline]] RValue* FXManager_OnEventFrame(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_100_40_FXManager_40_FXManager, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    const RValue s = qfl::Equal(qfl::Get(self, var::mMode), qfl::Real(1)) ? qfl::Real(1.2) : qfl::Real(1);
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    // The player, read directly; without one the rows that place effects on it place none.
    auto player = [&]() -> QFLObject*
    {
        if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref()))) return nullptr;
        return qfl::ToObject(obj::o_Player.Ref());
    };
    frame.Line();
    switch (qfl::MatchNumber<kFxEvents>(qfl::View(message, var::evt)))
    {
        case 0: // 7
        {
            frame.Line();
            const RValue anchor = qfl::Get(p, var::anchor);
            if (!qfl::Truth(qfl::Get(anchor, var::mVisible))) break;
            for (int32_t i = 0; i < 6; ++i)
            {
                frame.Line();
                const RValue dir = qfl::Real(90 + i * 60);
                FXManagerSpawned(frame, obj::o_GenericFx)
                    .Member(var::mAnchor, anchor)
                    .Member(var::mOffset, effectkit::Pair(frame, qfl::Real(-1), qfl::Real(-10)))
                    .Member(var::mVel, effectkit::Pair(frame, frame.Call(fn::lengthdir_x, qfl::Real(55), dir),
                                                       frame.Call(fn::lengthdir_y, qfl::Real(55), dir)))
                    .Set(builtin::sprite_index, spr::spr_swap_fx.Ref())
                    .Set(builtin::image_blend, qfl::Real(kFxWhite));
            }
            for (int32_t i = 0; i < 6; ++i)
            {
                frame.Line();
                const RValue dir = qfl::Real(i * 60);
                FXManagerSpawned(frame, obj::o_GenericBgFx)
                    .Member(var::mAnchor, anchor)
                    .Member(var::mOffset, effectkit::Pair(frame, qfl::Real(-1), qfl::Real(-10)))
                    .Member(var::mVel, effectkit::Pair(frame, frame.Call(fn::lengthdir_x, qfl::Real(50), dir),
                                                       frame.Call(fn::lengthdir_y, qfl::Real(50), dir)))
                    .Set(builtin::sprite_index, spr::spr_swap_fx_bg.Ref())
                    .Set(builtin::image_blend, qfl::Real(kFxRingGreen))
                    .Set(builtin::image_alpha, qfl::Real(0.65));
            }
            break;
        }
        case 1: // 8
            frame.Line();
            FXManagerSpawned(frame, obj::o_JumpFx).At(qfl::Get(p, var::x), qfl::Get(p, var::y)).Scale(s, s);
            break;
        case 2: // 9
            frame.Line();
            FXManagerSpawned(frame, obj::o_RunFx)
                .At(qfl::Get(p, var::x), qfl::Get(p, var::y))
                .Scale(qfl::Real(0) - qfl::Get(p, var::facing) * s, s);
            break;
        case 3: // 10
        {
            frame.Line();
            const RValue target = qfl::Get(p, var::target);
            QFLObject* disc = qfl::ToObject(target);
            if (disc != nullptr)
                FXManagerSpawned(frame, obj::o_JumpedOverFx)
                    .At(FXManager_Builtin(disc, builtin::x), FXManager_Builtin(disc, builtin::y))
                    .Member(var::mAnchor, target);
            frame.Line();
            FXManager_Shake(frame, 0.0025, 0.15);
            break;
        }
        case 4: // 11
        {
            frame.Line();
            const RValue entries = qfl::Get(p, var::array);
            const RValue n = qfl::Truth(frame.Call(fn::is_array, entries))
                                 ? frame.Call(fn::array_length, entries)
                                 : qfl::Real(0);
            const bool hype = qfl::Truth(qfl::Get(p, var::hypeMode));
            for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
            {
                frame.Line();
                const RValue e = frame.Call(fn::array_get, entries, i);
                const RValue ex = frame.Call(fn::array_get, e, qfl::Real(0));
                const RValue ey = frame.Call(fn::array_get, e, qfl::Real(1));
                frame.Line();
                FXManagerSpawned(frame, obj::o_BurstFx)
                    .Set(builtin::image_blend, qfl::Real(kFxBurstRed))
                    .At(ex, ey)
                    .Scale(s, s);
                frame.Line();
                if (!hype) continue;
                frame.Line();
                FXManagerSpawned(frame, obj::o_DestroyedRotodisc)
                    .At(ex, ey)
                    .Set(builtin::sprite_index, frame.Call(fn::array_get, e, qfl::Real(2)))
                    .Set(builtin::image_index, frame.Call(fn::array_get, e, qfl::Real(3)))
                    .Set(builtin::image_angle, frame.Call(fn::random_range, qfl::Real(1), qfl::Real(360)));
                frame.Line();
                FXManagerSpawned(frame, obj::o_BurstFx)
                    .Set(builtin::image_blend, qfl::Real(kFxDark))
                    .At(ex, ey)
                    .Scale(qfl::Real(1.75) * s, qfl::Real(1.75) * s)
                    .Set(builtin::image_speed, qfl::Real(0.8));
            }
            frame.Line();
            FXManager_Shake(frame, 0.0065, 0.175);
            frame.Line();
            frame.Call(qfl_Script_trigger_hit_pause, qfl::Real(0.035));
            break;
        }
        case 5: // 13
        {
            frame.Line();
            QFLObject* hero = player();
            if (hero == nullptr) break;
            FXManagerSpawned(frame, obj::o_DoubleJumpFx)
                .At(FXManager_Builtin(hero, builtin::x), FXManager_Builtin(hero, builtin::y))
                .Scale(s * frame.Call(fn::sign, FXManager_Builtin(hero, builtin::image_xscale)), s);
            break;
        }
        case 6: // 14
        {
            frame.Line();
            FXManager_Flash(frame, 0.75, 1.0, kFxFlashGrey);
            frame.Line();
            FXManager_Shake(frame, 0.01, 0.25);
            frame.Line();
            QFLObject* hero = player();
            if (hero == nullptr) break;
            FXManagerSpawned(frame, obj::o_BurstFx)
                .Set(builtin::image_blend, qfl::Real(kFxDark))
                .At((FXManager_Builtin(hero, builtin::bbox_left) +
                     FXManager_Builtin(hero, builtin::bbox_right)) /
                        qfl::Real(2),
                    (FXManager_Builtin(hero, builtin::bbox_top) +
                     FXManager_Builtin(hero, builtin::bbox_bottom)) /
                        qfl::Real(2))
                .Scale(qfl::Real(1.5), qfl::Real(1.5));
            break;
        }
        case 7: // 16
        {
            frame.Line();
            const RValue count = qfl::Get(p, var::rotoCount);
            const RValue shadow = qfl::Bool(qfl::Greater(count, qfl::Real(0)));
            frame.Line();
            RValue shadowScale = qfl::Real(2.05);
            switch (qfl::Match(count, qfl::Real(0), qfl::Real(1), qfl::Real(2)))
            {
                case 0:
                    shadowScale = qfl::Real(1);
                    break;
                case 1:
                    shadowScale = qfl::Real(1.35);
                    break;
                case 2:
                    shadowScale = qfl::Real(1.75);
                    break;
                default:
                    break;
            }
            QFLObject* hero = player();
            if (hero == nullptr) break;
            for (const double side : {1.0, -1.0})
            {
                frame.Line();
                FXManagerSpawned(frame, obj::o_LandFx)
                    .At(FXManager_Builtin(hero, builtin::x) + qfl::Real(11 * side), qfl::Real(190))
                    .Set(builtin::image_xscale, qfl::Real(side))
                    .Member(var::mDrawShadow, shadow)
                    .Member(var::mShadowScale, shadowScale);
            }
            break;
        }
        case 8: // 17
            frame.Line();
            FXManagerSpawned(frame, obj::o_CollectibleFx1).At(qfl::Get(p, var::x), qfl::Get(p, var::y) - 10);
            frame.Line();
            FXManagerSpawned(frame, obj::o_CollectibleFx2).At(qfl::Get(p, var::x), qfl::Get(p, var::y));
            break;
        case 9: // 18
            frame.Line();
            FXManagerSpawned(frame, obj::o_CollectibleFx2).At(qfl::Get(p, var::x), qfl::Get(p, var::y));
            break;
        case 10: // 19
        {
            frame.Line();
            for (qfl::With with(frame, obj::o_BarrageCollectibleFx1.Ref()); with.Next();)
                frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(frame.Self(), builtin::id));
            frame.Line();
            const RValue amt = qfl::Get(p, var::amt);
            FXManagerSpawned counter(frame, obj::o_BarrageCollectibleFx1);
            counter.At(qfl::Get(p, var::x), qfl::Get(p, var::y) - 14);
            if (counter)
                counter.Member(var::mTargetY, FXManager_Builtin(counter.Object(), builtin::y) - 12)
                    .Set(builtin::image_index, amt - 1)
                    .Member(var::mIsFlashing, qfl::Bool(qfl::GreaterEqual(amt, qfl::Real(15))))
                    .Member(var::mScaleAmt, frame.Call(qfl_Script_map_range, qfl::Real(1), qfl::Real(20),
                                                       qfl::Real(1), qfl::Real(1.25), amt));
            break;
        }
        case 11: // 20
            frame.Line();
            FXManagerSpawned(frame, obj::o_RotoFx)
                .At(qfl::Get(p, var::x), qfl::Get(p, var::y))
                .Set(builtin::image_angle, qfl::Get(p, var::angle));
            break;
        case 12: // 22
            frame.Line();
            FXManager_Flash(frame, 0.8, 0.5, kFxFlashMint);
            frame.Line();
            FXManager_Shake(frame, 0.015, 0.2);
            break;
        case 13: // 23
            frame.Line();
            FXManager_Flash(frame, 0.35, 0.75, kFxFlashGrey);
            frame.Line();
            FXManager_Shake(frame, 0.01, 0.2);
            frame.Line();
            frame.Call(qfl_Script_trigger_hit_pause, qfl::Real(0.015));
            frame.Line();
            if (!qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::barrageFX))) break;
            frame.Line();
            FXManagerSpawned(frame, obj::o_HypeModeActivateFx);
            for (int32_t i = 0; i < 12; ++i)
            {
                frame.Line();
                FXManagerSpawned(frame, obj::o_HypeModeActivateOrb)
                    .Member(var::mAngle, qfl::Real(i * 360.0 / 12));
            }
            break;
        case 14: // 25
        {
            frame.Line();
            FXManagerSpawned particles(frame, obj::o_DoriziRazazParticles);
            frame.Line();
            particles.Set(builtin::x,
                          qfl::Get(p, var::x) + frame.Call(fn::random_range, qfl::Real(-9), qfl::Real(9)));
            frame.Line();
            particles.Set(builtin::y,
                          qfl::Get(p, var::y) + frame.Call(fn::random_range, qfl::Real(-9), qfl::Real(9)));
            break;
        }
        case 15: // 54
            frame.Line();
            FXManager_Flash(frame, 0.8, 0.5, kFxFlashGrey);
            break;
        default:
            break;
    }
    return frame.Return();
}

// The entry's test with the members searched for in the message and in self, for every message the
// quick test of the entry below does not settle.
[[gnu::noinline]] RValue* FXManager_OnEventSearch(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    result->Clear();
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    if (qfl::OwnCase<kFxEvents>(qfl::OwnCell(first, var::evt)) == -1 && self != nullptr &&
        qfl::OwnCell(self, var::mMode) != nullptr && qfl::OwnCell(first, var::parameters) != nullptr)
        return result;
    return FXManager_OnEventFrame(self, other, result, argc, args);
}
} // namespace
} // namespace game

// static OnEvent = function(message) {
//     var s = (mMode == 1) ? 1.2 : 1;
//     var p = message.parameters;
//     switch (message.evt) {
//     case 7: // character change: two rings of particles around the anchor
//         if (!p.anchor.mVisible) break;
//         for (var i = 0; i < 6; i++) {
//             var f = pools[? o_GenericFx].Spawn();
//             f.mAnchor = p.anchor; f.mOffset = [-1, -10];
//             f.mVel = [lengthdir_x(55, 90 + i * 60), lengthdir_y(55, 90 + i * 60)];
//             f.sprite_index = spr_swap_fx; f.image_blend = 16777215;
//         }
//         for (var i = 0; i < 6; i++) {
//             var b = pools[? o_GenericBgFx].Spawn();
//             b.mAnchor = p.anchor; b.mOffset = [-1, -10];
//             b.mVel = [lengthdir_x(50, i * 60), lengthdir_y(50, i * 60)];
//             b.sprite_index = spr_swap_fx_bg; b.image_blend = 11201422; b.image_alpha = 0.65;
//         }
//         break;
//     case 8: with (spawn(o_JumpFx)) { x = p.x; y = p.y; image_xscale = s; image_yscale = s; } break;
//     case 9: with (spawn(o_RunFx)) { x = p.x; y = p.y; image_xscale = -p.facing * s; image_yscale = s; }
//     break; case 10:
//         with (spawn(o_JumpedOverFx)) { x = p.target.x; y = p.target.y; mAnchor = p.target; }
//         camera_shake(saveData.camShakeAmt * 0.0025, 0.15, true);
//         break;
//     case 11:
//         var n = is_array(p.array) ? array_length(p.array) : 0;
//         for (var i = 0; i < n; i++) {
//             var e = p.array[i];
//             with (spawn(o_BurstFx)) { image_blend = 3163848; x = e[0]; y = e[1]; image_xscale = s;
//             image_yscale = s; } if (p.hypeMode) {
//                 with (spawn(o_DestroyedRotodisc)) { x = e[0]; y = e[1]; sprite_index = e[2]; image_index =
//                 e[3];
//                                                     image_angle = random_range(1, 360); }
//                 with (spawn(o_BurstFx)) { image_blend = 1710618; x = e[0]; y = e[1];
//                                           image_xscale = 1.75 * s; image_yscale = 1.75 * s; image_speed =
//                                           0.8; }
//             }
//         }
//         camera_shake(saveData.camShakeAmt * 0.0065, 0.175, true);
//         trigger_hit_pause(0.035);
//         break;
//     case 13: with (spawn(o_DoubleJumpFx)) { x = o_Player.x; y = o_Player.y;
//                                            image_xscale = s * sign(o_Player.image_xscale); image_yscale =
//                                            s; } break;
//     case 14:
//         camera_flash(0.75, 1.0, 14935011);
//         camera_shake(saveData.camShakeAmt * 0.01, 0.25, true);
//         with (spawn(o_BurstFx)) { image_blend = 1710618; x = (o_Player.bbox_left + o_Player.bbox_right) /
//         2;
//                                   y = (o_Player.bbox_top + o_Player.bbox_bottom) / 2;
//                                   image_xscale = 1.5; image_yscale = 1.5; }
//         break;
//     case 16:
//         var shadow = p.rotoCount > 0;
//         var shadowScale; switch (p.rotoCount) { case 0: shadowScale = 1; break; case 1: shadowScale = 1.35;
//         break;
//                                                 case 2: shadowScale = 1.75; break; default: shadowScale
//                                                 = 2.05; }
//         with (spawn(o_LandFx)) { x = o_Player.x + 11; y = 190; image_xscale = 1; mDrawShadow = shadow;
//         mShadowScale = shadowScale; } with (spawn(o_LandFx)) { x = o_Player.x - 11; y = 190; image_xscale =
//         -1; mDrawShadow = shadow; mShadowScale = shadowScale; } break;
//     case 17: with (spawn(o_CollectibleFx1)) { x = p.x; y = p.y - 10; } with (spawn(o_CollectibleFx2)) { x =
//     p.x; y = p.y; } break; case 18: with (spawn(o_CollectibleFx2)) { x = p.x; y = p.y; } break; case 19:
//         with (o_BarrageCollectibleFx1) instance_deactivate_object(id);
//         with (spawn(o_BarrageCollectibleFx1)) { x = p.x; y = p.y - 14; mTargetY = y - 12; image_index =
//         p.amt - 1;
//                                                 mIsFlashing = p.amt >= 15; mScaleAmt = map_range(1, 20,
//                                                 1, 1.25, p.amt); }
//         break;
//     case 20: with (spawn(o_RotoFx)) { x = p.x; y = p.y; image_angle = p.angle; } break;
//     case 22: camera_flash(0.8, 0.5, 15791856); camera_shake(saveData.camShakeAmt * 0.015, 0.2, true);
//     break; case 23:
//         camera_flash(0.35, 0.75, 14935011);
//         camera_shake(saveData.camShakeAmt * 0.01, 0.2, true);
//         trigger_hit_pause(0.015);
//         if (saveData.barrageFX) {
//             spawn(o_HypeModeActivateFx);
//             for (var i = 0; i < 12; i++) with (spawn(o_HypeModeActivateOrb)) mAngle = i * 360 / 12;
//         }
//         break;
//     case 25: with (spawn(o_DoriziRazazParticles)) { x = p.x + random_range(-9, 9); y = p.y +
//     random_range(-9, 9); } break; case 54: camera_flash(0.8, 0.5, 14935011); break;
//     }
// }
// where spawn(obj) is pools[? obj].Spawn(), or noone when there is no live pool of obj.
RValue* game::qfl_Script_OnEvent_40_anon_40_100_40_FXManager_40_FXManager(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    // An id the switch does not list, read as the message's own real, while the two reads before
    // the switch find own plain values too, runs nothing that could raise or call out: the call ends
    // here, its result cleared as its frame would clear it, without the frame's set-up. The three
    // found where they were last found, and a result that holds no counted reference, end the call
    // without calling anything; a listed id found there goes to the frame (which clears the result
    // and reads every member again), any other message to the search.
    const RValue& first = qfl::ScriptFrame::ArgOf(argc, args, 0);
    const int32_t found = qfl::OwnCaseAtBucket<kFxEvents>(first, var::evt);
    if (found >= 0) return FXManager_OnEventFrame(self, other, result, argc, args);
    if (found == -1 && qfl::OwnCellAtBucket(self, var::mMode) != nullptr &&
        qfl::OwnCellAtBucket(first, var::parameters) != nullptr && qfl::ClearWithoutRelease(result))
        return result;
    return FXManager_OnEventSearch(self, other, result, argc, args);
}

// scripts/FXManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_FXManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_FXManager, self, other, result, argc, args);
    return frame.Return();
}
