// What every settings screen shares: the option list (its container, offsets and anchor, plain
// options and meters with their callbacks, the cursor and the leaving steps), the slider screen
// (its sliders, their opening and per-frame step, their wobbling labels, the exit through the jump
// button or "quit"), the hand-on of each bus message to sfxManager and then titleMusicManager, and
// the store on exit. The screen files hold the script functions, each in its own order, and call
// these helpers for the steps they share; a helper is one statement or one step of the script.
#pragma once

#include "../Game.h"
#include "../GameEvents.h"

#include <cmath>

namespace settingsframe
{
inline constexpr double kSettingsListWidth = 160;
inline constexpr double kSettingsListHeight = 80;
inline constexpr double kSettingsLabelColour = 14935011; // 0xE3E3E3
inline constexpr double kSettingsOutlineColour = 1710618; // 0x1A1A1A
inline constexpr double kSettingsLabelScale = 0.5;
inline constexpr double kSettingsLabelThickness = 2;
inline constexpr double kSettingsLabelLift = 20;
inline constexpr double kSettingsNoObject = -4;

// trigger_event(event, -4)
inline void Post(qfl::Frame& frame, int32_t event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(kSettingsNoObject));
}

// inputManager.CheckButtonPressed(button)
inline bool Pressed(qfl::Frame& frame, const RValue& button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, button));
}

// uiLayoutConfigManager.GetValue(key)
inline RValue Layout(qfl::Frame& frame, const RValue& key)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, key);
}

inline QFLObject* SaveRecord()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}

// real(value): the volumes of a new save hold the boolean true, which every reader takes as 1.
inline RValue Volume(qfl::Frame& frame, const RValue& value)
{
    return frame.Call(game::fn::real, value);
}

// sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
inline void Forward(qfl::Frame& frame, const RValue& message)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
}

// if (target != undefined) target.OnEvent(message);
inline void ForwardTo(qfl::Frame& frame, const RValue& target, const RValue& message)
{
    frame.Line();
    if (!qfl::IsUndefined(target)) frame.CallMember(target, game::var::OnEvent, message);
}

// saveData.SaveToFile(): the store on exit, called once from a screen's OnExit.
inline void Store(qfl::Frame& frame)
{
    frame.Line();
    frame.CallMember(qfl::Global(game::glob::saveData), game::var::SaveToFile);
}

// titleMusicManager.Update(): the states beneath, which otherwise make this call, are not updated
// while a blocking screen is on top.
inline void UpdateTitleMusic(qfl::Frame& frame)
{
    frame.Line();
    frame.CallMember(qfl::Global(game::glob::titleMusicManager), game::var::Update);
}

// mElapsed += dt2;
inline void AddElapsed(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    qfl::Set(self, game::var::mElapsed, qfl::Get(self, game::var::mElapsed) + qfl::Global(game::glob::dt2));
}

// The state is the top of gameStateManager's stack.
inline bool IsTop(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue at = frame.Call(fn::ds_list_find_index, states, qfl::Object(self));
    return qfl::GreaterEqual(at, qfl::Real(0)) && qfl::Equal(at, frame.Call(fn::ds_list_size, states) - 1);
}

// gameStateManager.PopState();
inline void Pop(qfl::Frame& frame)
{
    frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}

// The "back" option: trigger_event(34, -4); gameStateManager.PopState();
inline void Back(qfl::Frame& frame)
{
    frame.Line();
    Post(frame, game::evt::kBack);
    frame.Line();
    Pop(frame);
}

// if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
// Only while the screen is the top state: a "back" chosen in the same update has already popped it,
// and a second pop would take the screen beneath it off as well.
inline bool QuitIfTop(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    if (!Pressed(frame, qfl::Literal<"quit">()) || !IsTop(frame, self)) return false;
    Pop(frame);
    frame.Line();
    Post(frame, game::evt::kBack);
    return true;
}

// ---- Option list ----

// mOptions = new SelectableOptionsContainer(160, 80);
// mOptions.hAnchor = <1, or uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor")>;
// mOptions.vAnchor = 1;
inline RValue NewList(qfl::Frame& frame, QFLObject* self, bool menuPlaced)
{
    using namespace game;
    frame.Line();
    const RValue list =
        frame.New(cls::SelectableOptionsContainer, qfl::Real(kSettingsListWidth), qfl::Real(kSettingsListHeight));
    qfl::Set(self, var::mOptions, list);
    QFLObject* options = qfl::ToObject(list);
    frame.Line();
    qfl::Set(options, var::hAnchor,
             menuPlaced ? Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()) : qfl::Real(1));
    qfl::Set(options, var::vAnchor, qfl::Real(1));
    return list;
}

inline RValue List(QFLObject* self)
{
    return qfl::Get(self, game::var::mOptions);
}

// mOptions.offset[1] = y; on a list placed like the main menu's, first
// mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
inline void PlaceList(qfl::Frame& frame, QFLObject* self, const RValue& y, bool menuPlaced)
{
    using namespace game;
    frame.Line();
    const RValue offset = qfl::Get(List(self), var::offset);
    if (menuPlaced) frame.Call(fn::array_set, offset, qfl::Real(0), Layout(frame, qfl::Literal<"MenuStateContainerX">()));
    frame.Call(fn::array_set, offset, qfl::Real(1), y);
}

// OnResize: mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
inline void ReadListAnchor(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    qfl::Set(qfl::ToObject(List(self)), game::var::hAnchor,
             Layout(frame, qfl::Literal<"MenuStateContainerHAnchor">()));
}

// mOptions.AddOption(get_text(key), method(self, onSelected), key); the tag is left out where the
// screen finds its options by index.
inline void AddOption(qfl::Frame& frame, QFLObject* self, const char* key, CompiledScriptFunction onSelected,
                      bool tagged = true)
{
    using namespace game;
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, onSelected, self);
    const RValue text = frame.Call(qfl_Script_get_text, qfl::Text(key));
    if (tagged)
        frame.CallMember(List(self), var::AddOption, text, callback, qfl::Text(key));
    else
        frame.CallMember(List(self), var::AddOption, text, callback);
}

// var meter = mOptions.AddMeterOption(get_text(key), progress, key);
// meter.OnValueChanged = method(meter, onValueChanged);
// The callback is the meter's own method, so mProgress in it is the meter's.
inline RValue AddMeter(qfl::Frame& frame, QFLObject* self, const char* key, const RValue& progress,
                       CompiledScriptFunction onValueChanged)
{
    using namespace game;
    frame.Line();
    const RValue meter = frame.CallMember(List(self), var::AddMeterOption,
                                          frame.Call(qfl_Script_get_text, qfl::Text(key)), progress, qfl::Text(key));
    QFLObject* m = qfl::ToObject(meter);
    if (m == nullptr) return meter;
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, onValueChanged, m);
    qfl::Set(m, var::OnValueChanged, callback);
    return meter;
}

// mOptions.Update();
inline void UpdateList(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    frame.CallMember(List(self), game::var::Update);
}

// update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
inline void UpdateTouchButtons(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
}

// if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
// else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
inline void MoveCursor(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    if (Pressed(frame, qfl::Literal<"up">()))
        frame.CallMember(List(self), var::NextOption, qfl::Real(-1));
    else if (Pressed(frame, qfl::Literal<"down">()))
        frame.CallMember(List(self), var::NextOption, qfl::Real(1));
}

// if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
inline bool Select(qfl::Frame& frame, QFLObject* self)
{
    frame.Line();
    if (!Pressed(frame, qfl::Literal<"select">())) return false;
    frame.CallMember(List(self), game::var::SelectCurrentOption);
    return true;
}

// if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
// else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
inline void SelectOrQuit(qfl::Frame& frame, QFLObject* self)
{
    if (Select(frame, self)) return;
    QuitIfTop(frame, self);
}

// var option = mOptions.GetOptionByTag(tag); option.mText = get_text(key) + ": " + value;
inline void ShowValue(qfl::Frame& frame, QFLObject* self, const char* tag, const RValue& valueText)
{
    using namespace game;
    frame.Line();
    const RValue option = frame.CallMember(List(self), var::GetOptionByTag, qfl::Text(tag));
    if (qfl::IsUndefined(option)) return;
    qfl::Set(qfl::ToObject(option), var::mText,
             frame.Call(qfl_Script_get_text, qfl::Text(tag)) + qfl::Text(": ") + valueText);
}

// Touch screens: if (!is_rendering_in_mfi_controller_mode())
//     draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// every screen: mOptions.Draw();
inline void DrawList(qfl::Frame& frame, QFLObject* self, bool touch)
{
    using namespace game;
    if (touch)
    {
        frame.Line();
        if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
            frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton),
                       qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton));
    }
    frame.Line();
    frame.CallMember(List(self), var::Draw);
}

// ---- Slider screen ----

// var slider = new UISlider(); slider.hAnchor = 1; slider.vAnchor = 1; slider.offset = [0, y];
inline RValue NewSlider(qfl::Frame& frame, double y)
{
    using namespace game;
    frame.Line();
    const RValue slider = frame.New(cls::UISlider);
    QFLObject* s = qfl::ToObject(slider);
    qfl::Set(s, var::hAnchor, qfl::Real(1));
    qfl::Set(s, var::vAnchor, qfl::Real(1));
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Real(y));
    qfl::Set(s, var::offset, offset);
    return slider;
}

// mLeftButton.visible = shown; mRightButton.visible = shown;
inline void ShowSideButtons(qfl::Frame& frame, QFLObject* self, bool shown)
{
    using namespace game;
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mLeftButton)), var::visible, qfl::Bool(shown));
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mRightButton)), var::visible, qfl::Bool(shown));
}

// slider.mProgress = progress; slider.Update(); slider.PostUpdate();
inline void OpenSlider(qfl::Frame& frame, const RValue& slider, const RValue& progress)
{
    using namespace game;
    frame.Line();
    qfl::Set(qfl::ToObject(slider), var::mProgress, progress);
    frame.CallMember(slider, var::Update);
    frame.CallMember(slider, var::PostUpdate);
}

// slider.Update(); slider.PostUpdate(); then the answer of slider.IsSliding().
inline bool StepSlider(qfl::Frame& frame, const RValue& slider)
{
    using namespace game;
    frame.Line();
    frame.CallMember(slider, var::Update);
    frame.CallMember(slider, var::PostUpdate);
    frame.Line();
    return qfl::Truth(frame.CallMember(slider, var::IsSliding));
}

// if (inputManager.CheckButtonPressed("select")) { trigger_event(34, -4); gameStateManager.PopState(); }
// else if (inputManager.CheckButtonPressed("quit")) { gameStateManager.PopState(); trigger_event(34, -4); }
// True when the screen was left.
inline bool LeaveSlider(qfl::Frame& frame)
{
    frame.Line();
    if (Pressed(frame, qfl::Literal<"select">()))
    {
        Post(frame, game::evt::kBack);
        Pop(frame);
        return true;
    }
    frame.Line();
    if (!Pressed(frame, qfl::Literal<"quit">())) return false;
    Pop(frame);
    Post(frame, game::evt::kBack);
    return true;
}

// draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
inline void LabelStyle(qfl::Frame& frame)
{
    using namespace game;
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
}

// How a slider's label is drawn: its lift above the slider, its scale and outline, and the phases
// of its two wobbles.
struct SliderLabelLook
{
    double lift = kSettingsLabelLift;
    double scale = kSettingsLabelScale;
    double thickness = kSettingsLabelThickness;
    double phaseX = 0;
    double phaseY = 0;
};

// draw_outline_text_localized(slider.x + 0.5 * sin(10 * mElapsed + phaseX),
//     slider.y - lift + 0.5 * sin(5 * mElapsed + phaseY), get_text(key), scale, 0xE3E3E3,
//     thickness, 0x1A1A1A, undefined);
inline void SliderLabel(qfl::Frame& frame, QFLObject* self, const RValue& slider, const char* key,
                        const SliderLabelLook& look = {})
{
    using namespace game;
    frame.Line();
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    const RValue x = qfl::Get(slider, var::x) +
                     frame.Call(fn::sin, elapsed * 10 + qfl::Real(look.phaseX)) * 0.5;
    const RValue y = qfl::Get(slider, var::y) - look.lift +
                     frame.Call(fn::sin, elapsed * 5 + qfl::Real(look.phaseY)) * 0.5;
    frame.Call(qfl_Script_draw_outline_text_localized, x, y, frame.Call(qfl_Script_get_text, qfl::Text(key)),
               qfl::Real(look.scale), qfl::Real(kSettingsLabelColour), qfl::Real(look.thickness),
               qfl::Real(kSettingsOutlineColour), qfl::Undefined());
}
} // namespace settingsframe
