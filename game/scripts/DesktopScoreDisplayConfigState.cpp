// scripts/DesktopScoreDisplayConfigState: the score position and size screen of desktop builds, a
// list of three meters 42 apart (horizontal offset, vertical offset, size of the in-game score). A
// meter writes its save field, mapped linearly into its range, at every change; the opener's
// preview, lowered by 30 while this screen is open, is drawn over the list and shows it at once.
#include "../Game.h"
#include "SettingsFrame.h"

namespace sf = settingsframe;

namespace
{
constexpr double kDesktopScore_StartY = -100;
constexpr double kDesktopScore_MeterSep = 42;
constexpr double kDesktopScore_PanelDrop = 30;

// The three meters: their tag and caption key, their save field, the values at progress 0 and 1,
// and their OnValueChanged.
struct DesktopScore_Meter
{
    const char* key;
    const qfl::MemberName& field;
    double low;
    double high;
    CompiledScriptFunction onValueChanged;
};
const DesktopScore_Meter kDesktopScore_Meters[] = {
    {"pos_x", game::var::scoreDisplayOffsetX, -70, 70, game::qfl_Script_DesktopScoreDisplayConfigState_OnPosXChanged},
    {"pos_y", game::var::scoreDisplayOffsetY, -80, 90, game::qfl_Script_DesktopScoreDisplayConfigState_OnPosYChanged},
    {"size", game::var::scoreDisplaySize, 0.2, 1.5, game::qfl_Script_DesktopScoreDisplayConfigState_OnSizeChanged},
};

// saveData.<field> = map_range(0, 1, low, high, mProgress);
void DesktopScore_Store(qfl::Frame& frame, QFLObject* meter, const DesktopScore_Meter& m)
{
    using namespace game;
    frame.Line();
    qfl::Set(sf::SaveRecord(), m.field,
             frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::Real(m.low), qfl::Real(m.high),
                        qfl::Get(meter, var::mProgress)));
}

// mBgDisplay.mPanelOffsetY += by;
void DesktopScore_MovePanel(qfl::Frame& frame, QFLObject* self, double by)
{
    using namespace game;
    frame.Line();
    QFLObject* preview = qfl::ToObject(qfl::Get(self, var::mBgDisplay));
    qfl::Set(preview, var::mPanelOffsetY, qfl::Get(preview, var::mPanelOffsetY) + by);
}
} // namespace

// function DesktopScoreDisplayConfigState(_bgDisplay) : GameState() constructor {
//     ... (the methods below)
//     mBgDisplay = _bgDisplay;
//     mStartY = -100;
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); mOptions.vAnchor = 1;
//     mOptions.mMeterOptionSep = 42;
// }
RValue* game::qfl_Script_DesktopScoreDisplayConfigState(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopScoreDisplayConfigState, self, other, result, argc, args);
    cls::DesktopScoreDisplayConfigState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mBgDisplay, frame.Arg(0));
    qfl::Set(self, var::mStartY, qfl::Real(kDesktopScore_StartY));
    const RValue list = sf::NewList(frame, self, true);
    frame.Line();
    qfl::Set(qfl::ToObject(list), var::mMeterOptionSep, qfl::Real(kDesktopScore_MeterSep));
    return frame.Return();
}

// function() { saveData.scoreDisplayOffsetX = map_range(0, 1, -70, 70, mProgress); }
RValue* game::qfl_Script_DesktopScoreDisplayConfigState_OnPosXChanged(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopScoreDisplayConfigState_OnPosXChanged, self, other, result, argc,
                           args);
    DesktopScore_Store(frame, self, kDesktopScore_Meters[0]);
    return frame.Return();
}

// function() { saveData.scoreDisplayOffsetY = map_range(0, 1, -80, 90, mProgress); }
RValue* game::qfl_Script_DesktopScoreDisplayConfigState_OnPosYChanged(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopScoreDisplayConfigState_OnPosYChanged, self, other, result, argc,
                           args);
    DesktopScore_Store(frame, self, kDesktopScore_Meters[1]);
    return frame.Return();
}

// function() { saveData.scoreDisplaySize = map_range(0, 1, 0.2, 1.5, mProgress); }
RValue* game::qfl_Script_DesktopScoreDisplayConfigState_OnSizeChanged(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopScoreDisplayConfigState_OnSizeChanged, self, other, result, argc,
                           args);
    DesktopScore_Store(frame, self, kDesktopScore_Meters[2]);
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     var posX = mOptions.AddMeterOption(get_text("pos_x"), map_range(-70, 70, 0, 1, saveData.scoreDisplayOffsetX),
//         "pos_x");
//     posX.OnValueChanged = method(posX, DesktopScoreDisplayConfigState_OnPosXChanged);
//     ... (the same for "pos_y" with -80, 90 and scoreDisplayOffsetY, "size" with 0.2, 1.5 and scoreDisplaySize)
//     mOptions.Update();
//     mBgDisplay.mPanelOffsetY += 30;
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_OnEnter_40_anon_40_100_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    QFLObject* save = sf::SaveRecord();
    for (const DesktopScore_Meter& m : kDesktopScore_Meters)
    {
        frame.Line();
        const RValue progress = frame.Call(qfl_Script_map_range, qfl::Real(m.low), qfl::Real(m.high), qfl::Real(0),
                                           qfl::Real(1), qfl::Get(save, m.field));
        sf::AddMeter(frame, self, m.key, progress, m.onValueChanged);
    }
    sf::UpdateList(frame, self);
    DesktopScore_MovePanel(frame, self, kDesktopScore_PanelDrop);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     mBgDisplay.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit") && <this screen is still the top state>) {
//         gameStateManager.PopState(); trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
RValue*
game::qfl_Script_OnUpdate_40_anon_40_200_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_OnUpdate_40_anon_40_200_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    sf::PlaceList(frame, self, qfl::Get(self, var::mStartY), true);
    sf::UpdateList(frame, self);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::Update);
    sf::MoveCursor(frame, self);
    sf::Select(frame, self);
    sf::QuitIfTop(frame, self);
    sf::UpdateTitleMusic(frame);
    return frame.Return();
}

// static OnExit = function() { mBgDisplay.mPanelOffsetY -= 30; saveData.SaveToFile(); }
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_300_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    DesktopScore_MovePanel(frame, self, -kDesktopScore_PanelDrop);
    sf::Store(frame);
    return frame.Return();
}

// static OnPause = function() {}
RValue*
game::qfl_Script_OnPause_40_anon_40_400_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_400_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue*
game::qfl_Script_OnResume_40_anon_40_500_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_OnResume_40_anon_40_500_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mBgDisplay.OnEvent(message);
// }
RValue*
game::qfl_Script_OnEvent_40_anon_40_600_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_600_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    sf::Forward(frame, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::OnEvent, frame.Arg(0));
    return frame.Return();
}

// static OnDraw = function() { mOptions.Draw(); mBgDisplay.Draw(); }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_700_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    sf::DrawList(frame, self, false);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mBgDisplay), var::Draw);
    return frame.Return();
}

// static OnResize = function() { mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor"); }
RValue*
game::qfl_Script_OnResize_40_anon_40_800_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_OnResize_40_anon_40_800_40_DesktopScoreDisplayConfigState_40_DesktopScoreDisplayConfigState,
        self, other, result, argc, args);
    sf::ReadListAnchor(frame, self);
    return frame.Return();
}

// scripts/DesktopScoreDisplayConfigState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopScoreDisplayConfigState(QFLObject* self, QFLObject* other, RValue* result,
                                                              int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopScoreDisplayConfigState, self, other, result, argc, args);
    return frame.Return();
}
