// scripts/ScoreDisplayConfigState: the score position and size screen of touch builds, three
// sliders over the score display settings screen. A slider being dragged writes its save field
// (scoreDisplayOffsetX, scoreDisplayOffsetY, scoreDisplaySize) mapped linearly into its range, and
// the opener's preview, updated, fed and drawn last here, shows the score at the new place at once.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

namespace
{
// The three sliders, their save fields, their ranges and their labels, in the screen's order.
struct ScoreDisplayConfig_Slider
{
    const qfl::MemberName& slider;
    const qfl::MemberName& field;
    const qfl::MemberName& range;
    const char* label;
};
const ScoreDisplayConfig_Slider kScoreDisplayConfig_Sliders[] = {
    {game::var::mPosXSlider, game::var::scoreDisplayOffsetX, game::var::mXRange, "pos_x"},
    {game::var::mPosYSlider, game::var::scoreDisplayOffsetY, game::var::mYRange, "pos_y"},
    {game::var::mSizeSlider, game::var::scoreDisplaySize, game::var::mSizeRange, "size"},
};

RValue ScoreDisplayConfig_Pair(qfl::Frame& frame, double low, double high)
{
    const RValue pair = frame.Call(game::fn::array_create, qfl::Real(2), qfl::Real(low));
    frame.Call(game::fn::array_set, pair, qfl::Real(1), qfl::Real(high));
    return pair;
}
} // namespace

// function ScoreDisplayConfigState(_leftButton, _rightButton, _jumpButton, _bgDisplay) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mBgDisplay = _bgDisplay;
//     mXRange = [-70, 70]; mYRange = [-80, 90]; mSizeRange = [0.2, 1.5];
//     mPosXSlider = new UISlider(); mPosXSlider.hAnchor = 1; mPosXSlider.vAnchor = 1; mPosXSlider.offset = [0, -136];
//     mPosYSlider = new UISlider(); mPosYSlider.hAnchor = 1; mPosYSlider.vAnchor = 1; mPosYSlider.offset = [0, -103];
//     mSizeSlider = new UISlider(); mSizeSlider.hAnchor = 1; mSizeSlider.vAnchor = 1; mSizeSlider.offset = [0, -70];
//     mElapsed = 0;
// }
RValue* game::qfl_Script_ScoreDisplayConfigState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ScoreDisplayConfigState, self, other, result, argc, args);
    cls::ScoreDisplayConfigState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    qfl::Set(self, var::mBgDisplay, frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::mXRange, ScoreDisplayConfig_Pair(frame, -70, 70));
    qfl::Set(self, var::mYRange, ScoreDisplayConfig_Pair(frame, -80, 90));
    qfl::Set(self, var::mSizeRange, ScoreDisplayConfig_Pair(frame, 0.2, 1.5));
    qfl::Set(self, var::mPosXSlider, sf::NewSlider(frame, -136));
    qfl::Set(self, var::mPosYSlider, sf::NewSlider(frame, -103));
    qfl::Set(self, var::mSizeSlider, sf::NewSlider(frame, -70));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() {
//     mLeftButton.visible = false; mRightButton.visible = false;
//     mPosXSlider.mProgress = map_range(mXRange[0], mXRange[1], 0, 1, saveData.scoreDisplayOffsetX);
//     mPosXSlider.Update(); mPosXSlider.PostUpdate();
//     ... (the same for mPosYSlider with mYRange and scoreDisplayOffsetY, mSizeSlider with mSizeRange and
//     scoreDisplaySize)
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_100_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    sf::ShowSideButtons(frame, self, false);
    QFLObject* save = sf::SaveRecord();
    for (const ScoreDisplayConfig_Slider& s : kScoreDisplayConfig_Sliders)
    {
        frame.Line();
        const RValue range = qfl::Get(self, s.range);
        const RValue progress = frame.Call(qfl_Script_map_range, qfl::At(range, 0), qfl::At(range, 1), qfl::Real(0),
                                           qfl::Real(1), qfl::Get(save, s.field));
        sf::OpenSlider(frame, qfl::Get(self, s.slider), progress);
    }
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mBgDisplay.Update(); titleMusicManager.Update();
//     mPosXSlider.Update(); mPosXSlider.PostUpdate();
//     if (mPosXSlider.IsSliding())
//         saveData.scoreDisplayOffsetX = map_range(0, 1, mXRange[0], mXRange[1], mPosXSlider.mProgress);
//     ... (the same for mPosYSlider and mSizeSlider)
//     mJumpButton.Update();
//     if (inputManager.CheckButtonPressed("select")) { trigger_event(34, -4); gameStateManager.PopState(); }
//     else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
//     mElapsed += dt2;
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_200_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::Update);
    sf::UpdateTitleMusic(frame);
    QFLObject* save = sf::SaveRecord();
    for (const ScoreDisplayConfig_Slider& s : kScoreDisplayConfig_Sliders)
    {
        const RValue slider = qfl::Get(self, s.slider);
        if (!sf::StepSlider(frame, slider)) continue;
        const RValue range = qfl::Get(self, s.range);
        qfl::Set(save, s.field,
                 frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::At(range, 0), qfl::At(range, 1),
                            qfl::Get(slider, var::mProgress)));
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Update);
    sf::LeaveSlider(frame);
    sf::AddElapsed(frame, self);
    return frame.Return();
}

// static OnExit = function() {
//     mLeftButton.visible = true; mRightButton.visible = true;
//     mPosXSlider = undefined; mPosYSlider = undefined; mSizeSlider = undefined;
//     saveData.SaveToFile();
// }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_300_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    sf::ShowSideButtons(frame, self, true);
    frame.Line();
    for (const ScoreDisplayConfig_Slider& s : kScoreDisplayConfig_Sliders)
        qfl::Set(self, s.slider, qfl::Undefined());
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_400_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_500_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBgDisplay.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_600_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     draw_outline_text_localized(mPosXSlider.x + 0.5 * sin(10 * mElapsed),
//         (mPosXSlider.y - 15) + 0.5 * sin(5 * mElapsed), get_text("pos_x"), 0.45, 0xE3E3E3, 1.5, 0x1A1A1A, undefined);
//     mPosXSlider.Draw();
//     ... (the same for mPosYSlider with "pos_y" and mSizeSlider with "size")
//     mJumpButton.Draw();
//     mBgDisplay.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_700_40_ScoreDisplayConfigState_40_ScoreDisplayConfigState, self, other,
        result, argc, args);
    sf::LabelStyle(frame);
    for (const ScoreDisplayConfig_Slider& s : kScoreDisplayConfig_Sliders)
    {
        const RValue slider = qfl::Get(self, s.slider);
        sf::SliderLabel(frame, self, slider, s.label, {.lift = 15, .scale = 0.45, .thickness = 1.5});
        frame.Line();
        frame.CallMember(slider, var::Draw);
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::Draw);
    return frame.Return();
}

// scripts/ScoreDisplayConfigState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ScoreDisplayConfigState(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ScoreDisplayConfigState, self, other, result, argc, args);
    return frame.Return();
}
