// scripts/DesktopWindowTypeState: the desktop builds' window type screen, pushed by the video
// screen: windowed, fullscreen, borderless fullscreen (where the build offers it) and back. A
// choice switches the window at once and records it in the video settings' display flags (1
// fullscreen, 4 borderless); the video screen below stores them when it closes. The option of the
// mode in force is drawn in dimmed colours.
#include "../Game.h"

namespace
{
constexpr double kWindowTypeDefaultColor = 11255459, kWindowTypeHighlightColor = 2411485;
constexpr double kWindowTypeInForceDefaultColor = 6908272, kWindowTypeInForceHighlightColor = 4010395;

RValue WindowType_Layout(const qfl::Frame& frame, const char* name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text(name));
}

bool WindowType_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(
        frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

// Whether `self` is the top of the state stack.
bool WindowType_IsTop(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue count = frame.Call(fn::ds_list_size, states);
    if (!qfl::Greater(count, qfl::Real(0))) return false;
    return qfl::ToObject(frame.Call(fn::ds_list_find_value, states, count - 1)) == self;
}

// mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
void WindowType_Place(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue offset = qfl::Get(qfl::Get(self, var::mOptions), var::offset);
    frame.Call(fn::array_set, offset, qfl::Real(0), WindowType_Layout(frame, "MenuStateContainerX"));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Get(self, var::mStartY));
}

bool WindowType_Fullscreen(const qfl::Frame& frame)
{
    return qfl::Truth(frame.Call(game::fn::window_get_fullscreen));
}

bool WindowType_Borderless(const qfl::Frame& frame)
{
    return qfl::Truth(frame.Call(game::fn::window_get_borderless_fullscreen));
}

RValue WindowType_Config(const qfl::Frame& frame)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
}
} // namespace

// function DesktopWindowTypeState(_menuRevozor = undefined) : GameState() constructor {
//     ... (the methods below)
//     mOptions = new SelectableOptionsContainer(160, 80);
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.vAnchor = 1;
//     mStartY = -20;
//     mMenuRevozor = _menuRevozor;
// }
RValue* game::qfl_Script_DesktopWindowTypeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState, self, other, result, argc, args);
    cls::DesktopWindowTypeState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    const RValue options = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(80));
    qfl::Set(self, var::mOptions, options);
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::hAnchor, WindowType_Layout(frame, "MenuStateContainerHAnchor"));
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(-20));
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(0));
    return frame.Return();
}

// static OnEnter = function() {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.AddOption(get_text("windowed"), method(self, DesktopWindowTypeState_OnWindowed), "windowed");
//     mOptions.AddOption(get_text("fullscreen"), method(self, DesktopWindowTypeState_OnFullscreen), "fullscreen");
//     if (is_borderless_window_supported())
//         mOptions.AddOption(get_text("borderless"), method(self, DesktopWindowTypeState_OnBorderless), "borderless");
//     mOptions.AddOption(get_text("back"), method(self, DesktopWindowTypeState_OnBack), "back");
//     var index = 0;
//     if (window_get_fullscreen()) index = window_get_borderless_fullscreen() ? 2 : 1;
//     UpdateOptionColor(index);
//     mOptions.SetOption(index);
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    WindowType_Place(frame, self);
    struct Entry
    {
        const char* key;
        CompiledScriptFunction action;
    };
    const Entry entries[] = {{"windowed", qfl_Script_DesktopWindowTypeState_OnWindowed},
                             {"fullscreen", qfl_Script_DesktopWindowTypeState_OnFullscreen},
                             {"borderless", qfl_Script_DesktopWindowTypeState_OnBorderless},
                             {"back", qfl_Script_DesktopWindowTypeState_OnBack}};
    const bool borderless = qfl::Truth(frame.Call(qfl_Script_is_borderless_window_supported));
    for (const Entry& entry : entries)
    {
        frame.Line();
        if (entry.action == qfl_Script_DesktopWindowTypeState_OnBorderless && !borderless) continue;
        RValue action;
        qfl::MakeMethod(&action, entry.action, self);
        frame.CallMember(options, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text(entry.key)), action,
                         qfl::Text(entry.key));
    }
    frame.Line();
    double index = 0;
    if (WindowType_Fullscreen(frame)) index = WindowType_Borderless(frame) ? 2 : 1;
    frame.Line();
    frame.CallMember(self, var::UpdateOptionColor, qfl::Real(index));
    frame.Line();
    frame.CallMember(options, var::SetOption, qfl::Real(index));
    frame.Line();
    frame.CallMember(options, var::Update);
    return frame.Return();
}

// static UpdateOptionColor = function(_index) {
//     for (var i = 0; i < 3; i++) {
//         var option = mOptions.elements[| i];
//         option.mDefaultColor = 11255459; option.mHighlightColor = 2411485;
//     }
//     var chosen = mOptions.elements[| _index];
//     chosen.mDefaultColor = 6908272; chosen.mHighlightColor = 4010395;
// }
RValue* game::qfl_Script_UpdateOptionColor_40_anon_40_200_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_UpdateOptionColor_40_anon_40_200_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
        self, other, result, argc, args);
    const RValue elements = qfl::Get(qfl::Get(self, var::mOptions), var::elements);
    for (int32_t i = 0; i < 3; ++i)
    {
        frame.Line();
        QFLObject* option = qfl::ToObject(frame.Call(fn::ds_list_find_value, elements, qfl::Real(i)));
        qfl::Set(option, var::mDefaultColor, qfl::Real(kWindowTypeDefaultColor));
        qfl::Set(option, var::mHighlightColor, qfl::Real(kWindowTypeHighlightColor));
    }
    frame.Line();
    QFLObject* chosen = qfl::ToObject(frame.Call(fn::ds_list_find_value, elements, frame.Arg(0)));
    qfl::Set(chosen, var::mDefaultColor, qfl::Real(kWindowTypeInForceDefaultColor));
    qfl::Set(chosen, var::mHighlightColor, qfl::Real(kWindowTypeInForceHighlightColor));
    return frame.Return();
}

// function() {
//     if (window_get_fullscreen()) {
//         var wasBorderless = window_get_borderless_fullscreen();
//         var config = videoConfigManager.GetConfig();
//         config.UnsetFlag(1); config.UnsetFlag(4);
//         window_enable_borderless_fullscreen(false); window_set_fullscreen(false); window_set_cursor(cr_default);
//         videoConfigManager.InitWindow(false, wasBorderless ? 0.02 : 0.25);
//         UpdateOptionColor(0);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnWindowed(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnWindowed, self, other, result, argc, args);
    frame.Line();
    if (WindowType_Fullscreen(frame))
    {
        frame.Line();
        const bool wasBorderless = WindowType_Borderless(frame);
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::UnsetFlag, qfl::Real(1));
        frame.CallMember(config, var::UnsetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_cursor, qfl::Real(0));
        frame.Line();
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::InitWindow, qfl::Bool(false),
                         qfl::Real(wasBorderless ? 0.02 : 0.25));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(0));
    }
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    return frame.Return();
}

// function() {
//     if (!window_get_fullscreen() || window_get_borderless_fullscreen()) {
//         var config = videoConfigManager.GetConfig();
//         config.SetFlag(1); config.UnsetFlag(4);
//         window_enable_borderless_fullscreen(false); window_set_fullscreen(true); window_set_cursor(cr_none);
//         UpdateOptionColor(1);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnFullscreen(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnFullscreen, self, other, result, argc, args);
    frame.Line();
    if (!WindowType_Fullscreen(frame) || WindowType_Borderless(frame))
    {
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::SetFlag, qfl::Real(1));
        frame.CallMember(config, var::UnsetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(false));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_cursor, qfl::Real(-1));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(1));
    }
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    return frame.Return();
}

// function() {
//     if (!window_get_fullscreen() || !window_get_borderless_fullscreen()) {
//         var config = videoConfigManager.GetConfig();
//         config.SetFlag(1); config.SetFlag(4);
//         window_enable_borderless_fullscreen(true); window_set_fullscreen(true); window_set_cursor(cr_none);
//         UpdateOptionColor(2);
//     }
//     trigger_event(33, -4);
// }
RValue* game::qfl_Script_DesktopWindowTypeState_OnBorderless(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnBorderless, self, other, result, argc, args);
    frame.Line();
    if (!WindowType_Fullscreen(frame) || !WindowType_Borderless(frame))
    {
        frame.Line();
        const RValue config = WindowType_Config(frame);
        frame.CallMember(config, var::SetFlag, qfl::Real(1));
        frame.CallMember(config, var::SetFlag, qfl::Real(4));
        frame.Line();
        frame.Call(fn::window_enable_borderless_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
        frame.Call(fn::window_set_cursor, qfl::Real(-1));
        frame.Line();
        frame.CallMember(self, var::UpdateOptionColor, qfl::Real(2));
    }
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(33), qfl::Real(-4));
    return frame.Return();
}

// function() { gameStateManager.PopState(); trigger_event(34, -4); }
RValue* game::qfl_Script_DesktopWindowTypeState_OnBack(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DesktopWindowTypeState_OnBack, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX"); mOptions.offset[1] = mStartY;
//     mOptions.Update();
//     if (inputManager.CheckButtonPressed("up")) mOptions.NextOption(-1);
//     else if (inputManager.CheckButtonPressed("down")) mOptions.NextOption(1);
//     if (inputManager.CheckButtonPressed("select")) mOptions.SelectCurrentOption();
//     if (inputManager.CheckButtonPressed("quit") && <this screen is the top state>) {
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//     }
//     titleMusicManager.Update();
// }
// "back" chosen with "quit" in the same update leaves this screen only: once it is no longer the top
// state, "quit" would pop the screen beneath it.
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_300_40_DesktopWindowTypeState_40_DesktopWindowTypeState, self, other,
        result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    WindowType_Place(frame, self);
    frame.Line();
    frame.CallMember(options, var::Update);
    frame.Line();
    if (WindowType_Pressed(frame, "up"))
        frame.CallMember(options, var::NextOption, qfl::Real(-1));
    else if (WindowType_Pressed(frame, "down"))
        frame.CallMember(options, var::NextOption, qfl::Real(1));
    frame.Line();
    if (WindowType_Pressed(frame, "select")) frame.CallMember(options, var::SelectCurrentOption);
    frame.Line();
    if (WindowType_Pressed(frame, "quit") && WindowType_IsTop(frame, self))
    {
        frame.Line();
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() { mOptions.Cleanup(); }
// The screen stores nothing; its option list is released with it.
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Cleanup);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    const RValue mascot = qfl::Get(self, var::mMenuRevozor);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     draw_set_halign(fa_center);
//     draw_set_font_localized();
//     mOptions.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mOptions), var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mOptions.hAnchor = uiLayoutConfigManager.GetValue("MenuStateContainerHAnchor");
//     mOptions.offset[0] = uiLayoutConfigManager.GetValue("MenuStateContainerX");
//     mOptions.Update();
// }
RValue* game::qfl_Script_OnResize_40_anon_40_900_40_DesktopWindowTypeState_40_DesktopWindowTypeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_900_40_DesktopWindowTypeState_40_DesktopWindowTypeState,
                           self, other, result, argc, args);
    const RValue options = qfl::Get(self, var::mOptions);
    frame.Line();
    qfl::Set(qfl::ToObject(options), var::hAnchor, WindowType_Layout(frame, "MenuStateContainerHAnchor"));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(options, var::offset), qfl::Real(0),
               WindowType_Layout(frame, "MenuStateContainerX"));
    frame.Line();
    frame.CallMember(options, var::Update);
    return frame.Return();
}

// scripts/DesktopWindowTypeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_DesktopWindowTypeState(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_DesktopWindowTypeState, self, other, result, argc, args);
    return frame.Return();
}
