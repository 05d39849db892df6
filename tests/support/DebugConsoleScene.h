// The debug console of a started game and the calls a test makes on it: command lines and
// history messages posted on its bus (then the bus updated), an opened console, the stack.
// Header-only: only the game's test programs include it.
#pragma once

#include <string>
#include <vector>

#include "GameFixture.h"

namespace gamefixture
{
// The console of a started game and the calls a test makes on it.
struct DebugConsoleScene
{
    gamefixture::Game game;
    qfl::Frame& f() { return game.Call().frame; }
    RValue Console() { return qfl::Global(game::glob::debugConsole); }
    QFLObject* Self() { return qfl::ToObject(Console()); }
    RValue Entry(int i)
    {
        return f().Call(game::fn::ds_list_find_value, qfl::Get(Self(), game::var::mTextQueue), qfl::Real(i));
    }
    std::string EntryText(int i) { return gamefixture::TextOfValue(qfl::Get(Entry(i), game::var::text)); }
    int EntryColor(int i) { return gamefixture::Number(qfl::Get(Entry(i), game::var::color)); }
    double EntryAlpha(int i) { return gamefixture::Real(qfl::Get(Entry(i), game::var::alpha)); }
    // { text: text } posted on the console's bus as event `evt`, then the bus updated.
    void Post(int64_t evt, const char* text)
    {
        RValue parameters;
        Struct_InitPlain(RValue_NewStruct(&parameters));
        qfl::Set(qfl::ToObject(parameters), game::var::text, qfl::Text(text));
        const RValue bus = qfl::Get(Self(), game::var::mDebugCommands);
        f().CallMember(bus, game::var::Notify, RValue::MakeInt64(evt), parameters);
        f().CallMember(bus, game::var::Update);
    }
    void Command(const char* line) { Post(0, line); }
    // What an opened console is: active, paused, its state on top.
    void Open()
    {
        qfl::Set(Self(), game::var::mActive, qfl::Bool(true));
        qfl::SetGlobal(game::glob::pause, qfl::Bool(true));
        f().CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState,
                       f().New(game::cls::DebugConsoleState));
    }
    bool Active() { return qfl::Truth(qfl::Get(Self(), game::var::mActive)); }
    bool Paused() { return qfl::Truth(qfl::Global(game::glob::pause)); }
    std::vector<std::string> Stack() { return game.Stack(qfl::Global(game::glob::gameStateManager)); }
    // The thrown value's text of a call, empty when nothing was thrown.
    template <typename F> std::string Thrown(F&& call)
    {
        std::string thrown;
        qfl::TryCatch([&] { call(); }, [&](const RValue& e) { thrown = gamefixture::TextOfValue(e); });
        return thrown;
    }
    std::vector<std::string> List(const qfl::MemberName& member)
    {
        std::vector<std::string> items;
        const RValue list = qfl::Get(Self(), member);
        const int n = gamefixture::Number(f().Call(game::fn::ds_list_size, list));
        for (int i = 0; i < n; ++i)
            items.push_back(
                gamefixture::TextOfValue(f().Call(game::fn::ds_list_find_value, list, qfl::Real(i))));
        return items;
    }
};
} // namespace gamefixture
