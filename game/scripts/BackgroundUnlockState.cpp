// scripts/BackgroundUnlockState: the gachapon sequence that turns tickets into a new gameplay
// background, the character unlock screen's family (UnlockScreen.h) revealing a live miniature of the
// background in a small play-field panel with its own clouds and music bars, which bounce on the
// title music's beats.
#include "UnlockScreen.h"

namespace
{
// mGamePanel.x = get_screen_center_x() - mGamePanel.width / 2;
// mGamePanel.y = 26 + get_offset_y() + uiLayoutConfigManager.GetValue("BackgroundUnlockStateOffset");
// mGamePanel.Update(); mCloudRenderer.Update(); mBgMusicBars.Update();
// draw_background(mUnlockedIndex, mGamePanel, mBgMusicBars, mBgOffset, mCloudRenderer);
void BackgroundUnlock_Reveal(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue panel = qfl::Get(self, var::mGamePanel);
    frame.Line();
    qfl::Set(qfl::ToObject(panel), var::x,
             frame.Call(qfl_Script_get_screen_center_x) - qfl::Get(panel, var::width) / 2);
    frame.Line();
    qfl::Set(qfl::ToObject(panel), var::y,
             qfl::Real(26) + frame.Call(qfl_Script_get_offset_y) +
                 frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue,
                                  qfl::Text("BackgroundUnlockStateOffset")));
    frame.Line();
    frame.CallMember(panel, var::Update);
    frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Update);
    frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::Update);
    frame.Line();
    frame.Call(qfl_Script_draw_background, qfl::Get(self, var::mUnlockedIndex), panel, qfl::Get(self, var::mBgMusicBars),
               qfl::Get(self, var::mBgOffset), qfl::Get(self, var::mCloudRenderer));
}

// mCloudRenderer.Cleanup(); mGamePanel.Cleanup();
// mCloudRenderer = undefined; mGamePanel = undefined;
void BackgroundUnlock_Release(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Cleanup);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mGamePanel), var::Cleanup);
    frame.Line();
    qfl::Set(self, var::mCloudRenderer, qfl::Undefined());
    qfl::Set(self, var::mGamePanel, qfl::Undefined());
}

const unlockscreen::Family kBackgroundUnlockFamily = {&game::var::UnlockBackground, &game::var::mUnlockedIndex, 4, nullptr,
                                                       BackgroundUnlock_Reveal};
} // namespace

// function BackgroundUnlockState(_gachapon, _pages, _left, _right, _jump, _zone) : GameState() constructor {
//     <the family's fields, without mCharSprite>;
//     mUnlockedIndex = 0;
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer();
//     mBgMusicBars = new BgMusicBarsMenu();
//     mBgOffset = 0;
// }
RValue* game::qfl_Script_BackgroundUnlockState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundUnlockState, self, other, result, argc, args);
    cls::BackgroundUnlockState.PrologueFrom(cls::GameState, self, other);
    unlockscreen::Build(frame, self, false);
    frame.Line();
    qfl::Set(self, var::mUnlockedIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mGamePanel,
             frame.New(cls::GamePanel, frame.Call(qfl_Script_get_screen_center_x) - 70, qfl::Real(26), qfl::Real(140),
                       qfl::Real(190)));
    frame.Line();
    qfl::Set(self, var::mCloudRenderer, frame.New(cls::CloudRenderer));
    frame.Line();
    qfl::Set(self, var::mBgMusicBars, frame.New(cls::BgMusicBarsMenu));
    frame.Line();
    qfl::Set(self, var::mBgOffset, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() {
//     <the spin-up>;
//     repeat (200) mCloudRenderer.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    unlockscreen::SpinUp(frame, self);
    frame.Line();
    const RValue clouds = qfl::Get(self, var::mCloudRenderer);
    for (int i = 0; i < 200; ++i)
        frame.CallMember(clouds, var::Update);
    return frame.Return();
}

// static UnlockBackground = function() {
//     mUnlockedIndex = get_random_locked_background();
//     if (mUnlockedIndex == -1) return;
//     if (saveData.gameBackgroundIndex != -1) {
//         saveData.characterTimeStamp = date_current_datetime();
//         saveData.gameBackgroundIndex = mUnlockedIndex;
//     }
//     saveData.tickets -= get_background_unlock_cost();
//     unlock_background(mUnlockedIndex);
// }
// With nothing locked there is nothing to pay for.
RValue* game::qfl_Script_UnlockBackground_40_anon_40_200_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UnlockBackground_40_anon_40_200_40_BackgroundUnlockState_40_BackgroundUnlockState, self,
        other, result, argc, args);
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(self, var::mUnlockedIndex, frame.Call(qfl_Script_get_random_locked_background));
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mUnlockedIndex), qfl::Real(-1))) return frame.Return();
    frame.Line();
    if (qfl::NotEqual(qfl::Get(save, var::gameBackgroundIndex), qfl::Real(-1)))
    {
        frame.Line();
        qfl::Set(save, var::characterTimeStamp, frame.Call(fn::date_current_datetime));
        frame.Line();
        qfl::Set(save, var::gameBackgroundIndex, qfl::Get(self, var::mUnlockedIndex));
    }
    frame.Line();
    qfl::Set(save, var::tickets, qfl::Get(save, var::tickets) - frame.Call(qfl_Script_get_background_unlock_cost));
    frame.Line();
    frame.Call(qfl_Script_unlock_background, qfl::Get(self, var::mUnlockedIndex));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     titleMusicManager.Update();
//     mBgOffset -= mBgOffset * dt2 * 5;
//     <the per-frame update>
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    frame.Line();
    qfl::Set(self, var::mBgOffset,
             qfl::Get(self, var::mBgOffset) - qfl::Get(self, var::mBgOffset) * qfl::Global(glob::dt2) * 5);
    unlockscreen::Update(frame, self, kBackgroundUnlockFamily);
    return frame.Return();
}

// static OnExit = function() { <the exit, the preview's clouds and panel released after the save> }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Exit(frame, self, BackgroundUnlock_Release);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     <the event forwarding>;
//     var evt = message.evt, parameters = message.parameters;
//     if (evt == 55) {
//         if (parameters.beat mod 2 == 1) { mCloudRenderer.additionalOffset = 6; mBgOffset = 3.25; }
//         else { mCloudRenderer.additionalOffset = 4; mBgOffset = 2.5; }
//         mBgMusicBars.OnBeat(parameters.beat);
//     } else if (evt == 56) mBgMusicBars.OnHalfBeat(parameters.halfBeat);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    const RValue message = frame.Arg(0);
    unlockscreen::Forward(frame, message);
    frame.Line();
    const RValue evt = qfl::Get(message, var::evt), parameters = qfl::Get(message, var::parameters);
    frame.Line();
    if (qfl::Equal(evt, qfl::Real(55)))
    {
        const RValue beat = qfl::Get(parameters, var::beat);
        RValue odd = beat;
        odd %= qfl::Real(2);
        QFLObject* clouds = qfl::ToObject(qfl::Get(self, var::mCloudRenderer));
        frame.Line();
        const bool isOdd = qfl::Equal(odd, qfl::Real(1));
        if (clouds != nullptr) qfl::Set(clouds, var::additionalOffset, qfl::Real(isOdd ? 6 : 4));
        qfl::Set(self, var::mBgOffset, qfl::Real(isOdd ? 3.25 : 2.5));
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnBeat, beat);
    }
    else if (qfl::Equal(evt, qfl::Real(56)))
        frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnHalfBeat, qfl::Get(parameters, var::halfBeat));
    return frame.Return();
}

// static OnDraw = function() { <the veils, the machine, the capsule, the backdrop and the preview> }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_BackgroundUnlockState_40_BackgroundUnlockState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_BackgroundUnlockState_40_BackgroundUnlockState,
                           self, other, result, argc, args);
    unlockscreen::Draw(frame, self, kBackgroundUnlockFamily);
    return frame.Return();
}

// scripts/BackgroundUnlockState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BackgroundUnlockState(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BackgroundUnlockState, self, other, result, argc, args);
    return frame.Return();
}
