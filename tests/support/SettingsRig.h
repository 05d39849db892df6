// The settings screens in the running game: the splash left, the test clock at 1/32 s (so that
// sums of dt2 are exact), a stand-in opener (the test state "Opener", logging its callbacks) on the
// real state stack, the input manager's named buttons answered by the test (pressed for one frame
// or held), fingers on devices 0-9 at view points of the 180 x 320 view, a bus listener that logs
// "bus:<evt>", the saves counted by bus event 85 and "save.dat" read back. The touch buttons the
// screens are handed are real UIButtons the rig makes; DesktopBuild forces the desktop predicates.
// Header-only: only the game's test programs include it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "WidgetTouch.h"
#include "host/Folders.h"
#include "scripts/BuildAnswers.h"

namespace settingsrig
{
inline constexpr int64_t kTickMicros = 31'250; // 1/32 s
inline constexpr double kTick = 1.0 / 32;

// The named buttons pressed in the coming frame, and those held until released.
inline std::set<std::string>& PressedNames()
{
    static std::set<std::string> names;
    return names;
}
inline std::set<std::string>& HeldNames()
{
    static std::set<std::string> names;
    return names;
}
inline void AnswerPressed(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = qfl::Bool(argc > 0 && PressedNames().count(TextOf(args[0])) != 0);
}
inline void AnswerHeld(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = qfl::Bool(argc > 0 && HeldNames().count(TextOf(args[0])) != 0);
}
inline void LogSettingsBus(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    gamefixture::Log().push_back("bus:" + (argc > 0 ? TextOf(qfl::Get(args[0], game::var::evt)) : "?"));
}

// A desktop build for as long as it lives: is_targeting_desktop and is_targeting_steam answer true.
struct DesktopBuild
{
    game::build::ForcedBuildAnswer desktop{game::build::Answer::is_targeting_desktop, true};
    game::build::ForcedBuildAnswer steam{game::build::Answer::is_targeting_steam, true};
};

class SettingsRig
{
  public:
    SettingsRig()
    {
        PressedNames().clear();
        HeldNames().clear();
        if (!game.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_settings_pressed", &id))
        {
            Code_Function_Add("test_settings_pressed", AnswerPressed, 1);
            Code_Function_Add("test_settings_held", AnswerHeld, 1);
            Code_Function_Add("test_settings_bus", LogSettingsBus, 1);
        }
        game.SetTickMicros(kTickMicros);
        game.Frames(2);
        game.LeaveSplash();
        QFLObject* input = qfl::ToObject(qfl::Global(game::glob::inputManager));
        qfl::Set(input, game::var::CheckButtonPressed, gamefixture::BuiltinId("test_settings_pressed"));
        qfl::Set(input, game::var::CheckButton, gamefixture::BuiltinId("test_settings_held"));
        listener = game.Listener();
        qfl::Set(qfl::ToObject(listener), game::var::OnEvent, gamefixture::BuiltinId("test_settings_bus"));
        F().Call(game::qfl_Script_message_bus_subscribe, listener);
        left = Button("left");
        right = Button("right");
        jump = Button("jump");
        gamefixture::Log().clear();
    }
    ~SettingsRig()
    {
        PressedNames().clear();
        HeldNames().clear();
    }
    SettingsRig(const SettingsRig&) = delete;
    SettingsRig& operator=(const SettingsRig&) = delete;

    bool Ready() const { return game.Ready(); }
    qfl::Frame& F() { return game.Call().frame; }

    // A UIButton named `name`, as the opener's on-screen buttons are.
    RValue Button(const char* name)
    {
        const RValue button = game.Keep(
            F().New(game::cls::UIButton, game::spr::spr_btn_jump.Ref(), game::spr::spr_btn_jump_down.Ref()));
        qfl::Set(qfl::ToObject(button), game::var::mName, qfl::Text(name));
        return button;
    }

    RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    void Push(const RValue& state) { F().CallMember(Manager(), game::var::PushState, game.Keep(state)); }
    void Pop() { F().CallMember(Manager(), game::var::PopState); }
    // The stand-in opener pushed on the emptied stack.
    RValue Opener()
    {
        opener = game.State("Opener");
        Push(opener);
        return opener;
    }
    // The mName of each state, bottom first (a settings screen's is "").
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int32_t n = gamefixture::Number(F().Call(game::fn::ds_list_size, states));
        for (int32_t i = 0; i < n; ++i)
            names.push_back(
                TextOf(qfl::Get(F().Call(game::fn::ds_list_find_value, states, qfl::Real(i)), game::var::mName)));
        return names;
    }
    std::vector<std::string> Stack() { return game.Stack(Manager()); }

    // One frame with the named buttons pressed in it.
    void Frame(std::initializer_list<const char*> pressed = {})
    {
        PressedNames().clear();
        for (const char* name : pressed)
            PressedNames().insert(name);
        game.Frames(1);
        PressedNames().clear();
    }
    void Frames(int n) { game.Frames(n); }
    void Hold(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            HeldNames().insert(name);
    }
    void ReleaseAll() { HeldNames().clear(); }

    // Finger `finger` (device finger - 1) goes down, moves or lifts at the view point (vx, vy).
    void Finger(host::HostInputType type, double vx, double vy, int64_t finger = 1)
    {
        const auto [wx, wy] = widgettouch::WindowPoint(vx, vy);
        game.Touch(type, wx, wy, finger);
    }

    // trigger_event(evt, -4): delivered in the next frame's step.
    void Post(double evt) { F().Call(game::qfl_Script_trigger_event, qfl::Real(evt), qfl::Real(-4)); }

    // The bus events the listener heard, in order.
    static std::vector<int> Bus()
    {
        std::vector<int> events;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind("bus:", 0) == 0) events.push_back(std::stoi(line.substr(4)));
        return events;
    }
    static int Heard(int evt)
    {
        const std::vector<int> events = Bus();
        return static_cast<int>(std::count(events.begin(), events.end(), evt));
    }
    // The saves: bus event 85, posted by SaveToFile.
    static int Saves() { return Heard(85); }
    static int Logged(const std::string& line)
    {
        return static_cast<int>(std::count(gamefixture::Log().begin(), gamefixture::Log().end(), line));
    }

    // saveData and its members.
    static RValue Save() { return qfl::Global(game::glob::saveData); }
    static RValue SaveField(const qfl::MemberName& field) { return qfl::Get(Save(), field); }
    static double SaveNumber(const qfl::MemberName& field) { return gamefixture::Real(SaveField(field)); }
    static void SetSave(const qfl::MemberName& field, const RValue& value)
    {
        qfl::Set(qfl::ToObject(Save()), field, value);
    }
    // The save file parsed (its first line is the record's JSON); undefined when there is none.
    // The game names its path: "save.dat", or the store's folder on a store build.
    RValue SaveFile()
    {
        const std::string path = TextOf(F().Call(game::qfl_Script_get_save_data_path));
        std::ifstream in(host::Folders_Get(host::Folder::Save) + "/" + path);
        std::string line;
        if (!in || !std::getline(in, line)) return qfl::Undefined();
        return game.Keep(gamefixture::Builtin("json_parse", {qfl::Text(line.c_str())}));
    }

    // A member of a struct, as a number; element i of an array member.
    static double Num(const RValue& s, const qfl::MemberName& m) { return gamefixture::Real(qfl::Get(s, m)); }
    static double At(const RValue& s, const qfl::MemberName& m, int32_t i)
    {
        return gamefixture::Real(qfl::At(qfl::Get(s, m), i));
    }

    gamefixture::Game game;
    RValue listener;
    RValue opener;
    RValue left, right, jump;
};
} // namespace settingsrig
