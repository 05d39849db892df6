// scripts/BackgroundDisplay: a live, reduced preview of a gameplay background. It places its game
// panel from its own x and horizontal anchor and the preview's scale, advances the panel, clouds,
// menu music bars and beat pulse, and hands everything to draw_background. Beats kick the pulse and
// the clouds (harder on odd beats) and pick a new random background for the random entry. Cleanup
// frees the panel's and the clouds' surfaces, so a display that is dropped leaks no surface.
#include "../Game.h"

namespace
{
constexpr double kBackgroundDisplayNone = -4, kBackgroundDisplayBeat = 55, kBackgroundDisplayHalfBeat = 56;
} // namespace

// function BackgroundDisplay(showScore = false) : UIElement() constructor {
//     static Cleanup = ...; static SetBackground = ...; static Draw = ...; static OnEvent = ...;
//     mBackgroundIndex = 0;
//     mRndBackgroundIndex = 0;
//     mScale = 1;
//     mPanelOffsetY = 0;
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer();
//     mBgMusicBars = new BgMusicBarsMenu();
//     mBgOffset = 0;
//     mHideBg = false;
//     mShowScore = showScore;
//     mScoreDisplay = new ScoreDisplay();
//     SetBackground(saveData.gameBackgroundIndex);
// }
RValue* game::qfl_Script_BackgroundDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BackgroundDisplay, self, other, result, argc, args);
    const RValue showScore = qfl::IsUndefined(frame.Arg(0)) ? qfl::Bool(false) : frame.Arg(0);
    cls::BackgroundDisplay.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mBackgroundIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mRndBackgroundIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mPanelOffsetY, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mGamePanel,
             frame.New(cls::GamePanel, frame.Call(qfl_Script_get_screen_center_x) - 70.0, qfl::Real(26),
                       qfl::Real(140), qfl::Real(190)));
    frame.Line();
    qfl::Set(self, var::mCloudRenderer, frame.New(cls::CloudRenderer));
    frame.Line();
    qfl::Set(self, var::mBgMusicBars, frame.New(cls::BgMusicBarsMenu));
    frame.Line();
    qfl::Set(self, var::mBgOffset, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mHideBg, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mShowScore, showScore);
    frame.Line();
    qfl::Set(self, var::mScoreDisplay, frame.New(cls::ScoreDisplay));
    frame.Line();
    frame.CallMember(self, var::SetBackground, qfl::Get(qfl::Global(glob::saveData), var::gameBackgroundIndex));
    return frame.Return();
}

// static Cleanup = function() {
//     mGamePanel.Cleanup();
//     mCloudRenderer.Cleanup();
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_100_40_BackgroundDisplay_40_BackgroundDisplay(QFLObject* self,
                                                                                         QFLObject* other,
                                                                                         RValue* result,
                                                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_100_40_BackgroundDisplay_40_BackgroundDisplay, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mGamePanel), var::Cleanup);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Cleanup);
    return frame.Return();
}

// static SetBackground = function(index) { mBackgroundIndex = index; }
RValue* game::qfl_Script_SetBackground_40_anon_40_200_40_BackgroundDisplay_40_BackgroundDisplay(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetBackground_40_anon_40_200_40_BackgroundDisplay_40_BackgroundDisplay,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mBackgroundIndex, frame.Arg(0));
    return frame.Return();
}

// static Draw = function() {
//     if (hAnchor == 1) mGamePanel.x = x - mGamePanel.width / 2 * mScale;
//     else if (hAnchor == 2) mGamePanel.x = x - mGamePanel.width * mScale;
//     else mGamePanel.x = x;
//     mGamePanel.y = 26 + 70 * (1 - mScale) + get_offset_y() + mPanelOffsetY;
//     mGamePanel.Update();
//     mCloudRenderer.Update();
//     mBgMusicBars.Update();
//     mBgOffset -= mBgOffset * dt2 * 5;
//     draw_background(mBackgroundIndex == -1 ? mRndBackgroundIndex : mBackgroundIndex, mGamePanel,
//                     mBgMusicBars, mBgOffset, mCloudRenderer, mScale, mHideBg,
//                     mShowScore ? mScoreDisplay : -4);
// }
RValue* game::qfl_Script_Draw_40_anon_40_300_40_BackgroundDisplay_40_BackgroundDisplay(QFLObject* self,
                                                                                      QFLObject* other,
                                                                                      RValue* result, int32_t argc,
                                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_BackgroundDisplay_40_BackgroundDisplay, self,
                           other, result, argc, args);
    const RValue panel = qfl::Get(self, var::mGamePanel);
    QFLObject* panelObject = qfl::ToObject(panel);
    const RValue x = qfl::Get(self, var::x);
    const RValue scale = qfl::Get(self, var::mScale);
    const RValue anchor = qfl::Get(self, var::hAnchor);
    frame.Line();
    if (qfl::Equal(anchor, qfl::Real(1)))
        qfl::Set(panelObject, var::x, x - qfl::Get(panel, var::width) / 2.0 * scale);
    else if (qfl::Equal(anchor, qfl::Real(2)))
        qfl::Set(panelObject, var::x, x - qfl::Get(panel, var::width) * scale);
    else
        qfl::Set(panelObject, var::x, x);
    frame.Line();
    qfl::Set(panelObject, var::y,
             (qfl::Real(1) - scale) * 70.0 + 26.0 + frame.Call(qfl_Script_get_offset_y) +
                 qfl::Get(self, var::mPanelOffsetY));
    frame.Line();
    frame.CallMember(panelObject, var::Update);
    frame.Line();
    const RValue clouds = qfl::Get(self, var::mCloudRenderer);
    frame.CallMember(clouds, var::Update);
    frame.Line();
    const RValue bars = qfl::Get(self, var::mBgMusicBars);
    frame.CallMember(bars, var::Update);
    frame.Line();
    const RValue offset = qfl::Get(self, var::mBgOffset);
    qfl::Set(self, var::mBgOffset, offset - offset * qfl::Global(glob::dt2) * 5.0);
    frame.Line();
    const RValue index = qfl::Get(self, var::mBackgroundIndex);
    frame.Call(qfl_Script_draw_background,
               qfl::Equal(index, qfl::Real(-1)) ? qfl::Get(self, var::mRndBackgroundIndex) : index, panel, bars,
               qfl::Get(self, var::mBgOffset), clouds, scale, qfl::Get(self, var::mHideBg),
               qfl::Truth(qfl::Get(self, var::mShowScore)) ? qfl::Get(self, var::mScoreDisplay)
                                                           : qfl::Real(kBackgroundDisplayNone));
    return frame.Return();
}

// static OnEvent = function(message) {
//     switch (message.evt) {
//     case 56:
//         mBgMusicBars.OnHalfBeat(message.parameters.halfBeat);
//         break;
//     case 55:
//         var beat = message.parameters.beat;
//         if (beat mod 2 == 1) { mCloudRenderer.additionalOffset = 6; mBgOffset = 3.25; }
//         else { mCloudRenderer.additionalOffset = 4; mBgOffset = 2.5; }
//         mRndBackgroundIndex = background_get_random_unlocked();
//         mBgMusicBars.OnBeat(beat);
//         break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_400_40_BackgroundDisplay_40_BackgroundDisplay(QFLObject* self,
                                                                                         QFLObject* other,
                                                                                         RValue* result,
                                                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_400_40_BackgroundDisplay_40_BackgroundDisplay, self,
                           other, result, argc, args);
    const RValue message = frame.Arg(0);
    const RValue evt = qfl::Get(message, var::evt);
    frame.Line();
    if (qfl::Equal(evt, qfl::Real(kBackgroundDisplayHalfBeat)))
    {
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnHalfBeat,
                         qfl::Get(qfl::Get(message, var::parameters), var::halfBeat));
    }
    else if (qfl::Equal(evt, qfl::Real(kBackgroundDisplayBeat)))
    {
        frame.Line();
        const RValue beat = qfl::Get(qfl::Get(message, var::parameters), var::beat);
        QFLObject* clouds = qfl::ToObject(qfl::Get(self, var::mCloudRenderer));
        frame.Line();
        const bool odd = qfl::Equal(beat % 2, qfl::Real(1));
        qfl::Set(clouds, var::additionalOffset, qfl::Real(odd ? 6 : 4));
        qfl::Set(self, var::mBgOffset, qfl::Real(odd ? 3.25 : 2.5));
        frame.Line();
        qfl::Set(self, var::mRndBackgroundIndex, frame.Call(qfl_Script_background_get_random_unlocked));
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mBgMusicBars), var::OnBeat, beat);
    }
    return frame.Return();
}

// scripts/BackgroundDisplay (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BackgroundDisplay(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BackgroundDisplay, self, other, result, argc, args);
    return frame.Return();
}
