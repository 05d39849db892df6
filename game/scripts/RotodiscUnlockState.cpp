// scripts/RotodiscUnlockState: the gachapon sequence that turns tickets into a new rotodisc type, the
// character unlock screen's family (UnlockScreen.h) with its own unlock step and a still reveal: the
// type's sprite on its frame 0, grown to 4 at the capsule's height.
#include "UnlockScreen.h"

namespace
{
// mCharSprite = get_rotodisc_sprite(mUnlockedIndex);
void RotodiscUnlock_Sprite(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mCharSprite, frame.Call(qfl_Script_get_rotodisc_sprite, qfl::Get(self, var::mUnlockedIndex)));
}

// draw_sprite_ext(mCharSprite, 0, get_screen_center_x(), mCapsuleY, mCharScale, mCharScale, 0, c_white, 1);
void RotodiscUnlock_Reveal(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    const RValue scale = qfl::Get(self, var::mCharScale);
    frame.Call(fn::draw_sprite_ext, qfl::Get(self, var::mCharSprite), qfl::Real(0),
               frame.Call(qfl_Script_get_screen_center_x), qfl::Get(self, var::mCapsuleY), scale, scale, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
}

const unlockscreen::Family kRotodiscUnlockFamily = {&game::var::UnlockRotodisc, &game::var::mUnlockedIndex, 4,
                                                     RotodiscUnlock_Sprite, RotodiscUnlock_Reveal};
} // namespace

// function RotodiscUnlockState(_gachapon, _pages, _left, _right, _jump, _zone) : GameState() constructor {
//     <the family's fields, mCharSprite = -4 among them>;
//     mUnlockedIndex = 0;
// }
RValue* game::qfl_Script_RotodiscUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_RotodiscUnlockState, self, other, result, argc, args);
    cls::RotodiscUnlockState.PrologueFrom(cls::GameState, self, other);
    unlockscreen::Build(frame, self, true);
    frame.Line();
    qfl::Set(self, var::mUnlockedIndex, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() { <the spin-up> }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    unlockscreen::SpinUp(frame, self);
    return frame.Return();
}

// static UnlockRotodisc = function() {
//     mUnlockedIndex = get_random_locked_rotodisc();
//     if (mUnlockedIndex == -1) return;
//     if (saveData.rotodiscIndex >= 0) {
//         saveData.characterTimeStamp = date_current_datetime();
//         saveData.rotodiscIndex = mUnlockedIndex;
//     }
//     saveData.tickets -= get_rotodisc_unlock_cost();
//     unlock_rotodisc(mUnlockedIndex);
// }
// With nothing locked there is nothing to pay for.
RValue* game::qfl_Script_UnlockRotodisc_40_anon_40_200_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UnlockRotodisc_40_anon_40_200_40_RotodiscUnlockState_40_RotodiscUnlockState, self, other,
        result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(self, var::mUnlockedIndex, frame.Call(qfl_Script_get_random_locked_rotodisc));
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mUnlockedIndex), qfl::Real(-1))) return frame.Return();
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(save, var::rotodiscIndex), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(save, var::characterTimeStamp, frame.Call(fn::date_current_datetime));
        frame.Line();
        qfl::Set(save, var::rotodiscIndex, qfl::Get(self, var::mUnlockedIndex));
    }
    frame.Line();
    qfl::Set(save, var::tickets, qfl::Get(save, var::tickets) - frame.Call(qfl_Script_get_rotodisc_unlock_cost));
    frame.Line();
    frame.Call(qfl_Script_unlock_rotodisc, qfl::Get(self, var::mUnlockedIndex));
    return frame.Return();
}

// static OnUpdate = function(_dt) { <the per-frame update> }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Update(frame, self, kRotodiscUnlockFamily);
    return frame.Return();
}

// static OnExit = function() { <the exit> }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Exit(frame, self, nullptr);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) { <the event forwarding> }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Forward(frame, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() { <the veils, the machine, the capsule, the backdrop and the rotodisc> }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_RotodiscUnlockState_40_RotodiscUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_RotodiscUnlockState_40_RotodiscUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Draw(frame, self, kRotodiscUnlockFamily);
    return frame.Return();
}

// scripts/RotodiscUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_RotodiscUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_RotodiscUnlockState, self, other, result, argc, args);
    return frame.Return();
}
