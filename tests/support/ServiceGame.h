// The running game for the tests of its game services: the splash left, the boot's leaderboard
// object at hand, a bus listener that logs every message as "bus:<evt> <parameters as JSON>", and a
// fake game-service manager whose methods log "mgr:<Method>(<args>)" and answer what the test set
// (signed in or not, the views' answer). Structs and bus messages are made from name-value lists.
// Header-only: only the game's test programs include it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "GameFixture.h"

namespace servicegame
{
// What the fake manager answers.
struct FakeAnswers
{
    bool signedIn = false;
    RValue viewResult; // what the four view methods return (undefined: nothing)
};
// The fake methods are plain functions with no object of their own to read from, so the answers
// live in this one shared place. ServiceGame resets them when it starts and ends, which keeps one
// test's answers out of the next.
inline FakeAnswers& Answers()
{
    static FakeAnswers answers;
    return answers;
}

// A JSON text with every object's members in key order, so that a log line does not depend on the
// order a struct happens to keep its members in (which follows the game's name table).
inline std::string SortedJson(const std::string& text, size_t& at)
{
    // The cast matters because std::isspace is undefined for negative char values, which UTF-8
    // bytes can be.
    auto skipSpace = [&] { while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at; };
    // Expects at on the opening quote and leaves it just past the closing one. The quotes and
    // escapes stay in the returned text, and a backslash skips two characters so that an escaped
    // quote does not end the string.
    auto stringAt = [&] {
        const size_t start = at++;
        while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
        ++at;
        return text.substr(start, at - start);
    };
    skipSpace();
    if (at >= text.size()) return {};
    if (text[at] == '"') return stringAt();
    if (text[at] == '{' || text[at] == '[')
    {
        const bool object = text[at] == '{';
        const char close = object ? '}' : ']';
        ++at;
        std::vector<std::string> members;
        skipSpace();
        while (at < text.size() && text[at] != close)
        {
            std::string member;
            if (object)
            {
                skipSpace();
                member = stringAt();
                skipSpace();
                ++at; // ':'
                member += ":";
            }
            // The nested call advances the same position, so reading resumes right after the
            // member's value, however deep it was.
            member += SortedJson(text, at);
            members.push_back(member);
            skipSpace();
            if (at < text.size() && text[at] == ',') ++at;
            skipSpace();
        }
        ++at;
        // Each entry begins with its quoted key, so sorting whole entries orders them by key.
        // Array elements are left alone because their order carries meaning: {"b": 1, "a": [2, 1]}
        // becomes {"a":[2,1],"b":1}.
        if (object) std::sort(members.begin(), members.end());
        std::string out(1, object ? '{' : '[');
        for (size_t i = 0; i < members.size(); ++i) out += (i > 0 ? "," : "") + members[i];
        return out + close;
    }
    // What remains is a number, true, false or null, copied as written up to the next comma,
    // closing bracket or white space.
    const size_t start = at;
    while (at < text.size() && text[at] != ',' && text[at] != '}' && text[at] != ']' &&
           !std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return text.substr(start, at - start);
}
// Starts at the first character and returns the first JSON value; text after that value is
// ignored.
inline std::string SortedJson(const std::string& text)
{
    size_t at = 0;
    return SortedJson(text, at);
}

// The listener's OnEvent handler. The message struct arrives as the first argument, and its
// parameters are turned into JSON and sorted, so tests can compare whole log lines.
inline void RecordServiceBus(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    if (argc < 1) return;
    const RValue evt = qfl::Get(args[0], game::var::evt);
    const RValue parameters = qfl::Get(args[0], game::var::parameters);
    gamefixture::Log().push_back("bus:" + TextOf(evt) + " " +
                                 SortedJson(TextOf(gamefixture::Builtin("json_stringify", {parameters}))));
}

// The name is a template argument because a built-in's signature has no room for one: each
// instantiation is a separate function that knows which method it stands for. The call is logged
// before the answer is chosen, so methods that answer nothing are logged too.
template <const char* Method>
void FakeManagerMethod(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->Clear();
    std::string line = std::string("mgr:") + Method + "(";
    for (int32_t i = 0; i < argc; ++i)
        line += (i > 0 ? "," : "") + TextOf(args[i]);
    gamefixture::Log().push_back(line + ")");
    const std::string method = Method;
    if (method == "IsUserAutheticated")
        *result = qfl::Bool(Answers().signedIn);
    else if (method.rfind("Show", 0) == 0)
        *result = Answers().viewResult;
}

// Named arrays are needed here because a string literal cannot be a template argument.
inline constexpr char kIsUserAutheticated[] = "IsUserAutheticated", kAutheticateUser[] = "AutheticateUser",
                      kOnAsyncEvent[] = "OnAsyncEvent", kSubmitScore[] = "SubmitScore",
                      kShowLeaderboard[] = "ShowLeaderboard", kShowAllLeaderboards[] = "ShowAllLeaderboards",
                      kShowDefaultView[] = "ShowDefaultView", kShowAchievements[] = "ShowAchievements",
                      kSubmitAchievement[] = "SubmitAchievement", kUpdate[] = "Update";

// Ties a manager member to the built-in that replaces it: the built-in is registered under its
// name first, then looked up by that name when the member is set.
struct FakeMethod
{
    const qfl::MemberName* member;
    const char* builtin;
    BuiltinFunction function;
};
// The single list behind both registering the built-ins and fitting them to the manager, so a new
// fake method needs one row here and a name constant above.
inline const std::vector<FakeMethod>& FakeMethods()
{
    using namespace game;
    static const std::vector<FakeMethod> methods = {
        {&var::IsUserAutheticated, "test_mgr_IsUserAutheticated", FakeManagerMethod<kIsUserAutheticated>},
        {&var::AutheticateUser, "test_mgr_AutheticateUser", FakeManagerMethod<kAutheticateUser>},
        {&var::OnAsyncEvent, "test_mgr_OnAsyncEvent", FakeManagerMethod<kOnAsyncEvent>},
        {&var::SubmitScore, "test_mgr_SubmitScore", FakeManagerMethod<kSubmitScore>},
        {&var::ShowLeaderboard, "test_mgr_ShowLeaderboard", FakeManagerMethod<kShowLeaderboard>},
        {&var::ShowAllLeaderboards, "test_mgr_ShowAllLeaderboards", FakeManagerMethod<kShowAllLeaderboards>},
        {&var::ShowDefaultView, "test_mgr_ShowDefaultView", FakeManagerMethod<kShowDefaultView>},
        {&var::ShowAchievements, "test_mgr_ShowAchievements", FakeManagerMethod<kShowAchievements>},
        {&var::SubmitAchievement, "test_mgr_SubmitAchievement", FakeManagerMethod<kSubmitAchievement>},
        {&var::Update, "test_mgr_Update", FakeManagerMethod<kUpdate>},
    };
    return methods;
}

// Several ServiceGames may run in one program, so the built-ins are added only once. Finding
// "test_service_bus" stands for the whole set, since they are all added together.
inline void AddServiceBuiltins()
{
    int32_t id = -1;
    if (Code_Function_Find("test_service_bus", &id)) return;
    Code_Function_Add("test_service_bus", RecordServiceBus, 1);
    for (const FakeMethod& method : FakeMethods())
        Code_Function_Add(method.builtin, method.function, -1);
}

using Fields = std::vector<std::pair<std::string, RValue>>;

// Construction brings the game to a known point with the listener subscribed. A test should check
// Ready() first, then optionally call UseFakeManager, set Answers(), act, and read the log.
class ServiceGame
{
  public:
    explicit ServiceGame(const gamefixture::Game::Prepare& prepare = {}) : game({}, prepare)
    {
        // Done before the readiness check, so a failed start also leaves the default answers.
        Answers() = FakeAnswers{};
        // Stopping here leaves the listener unset.
        if (!game.Ready()) return;
        // Must come before the listener is set up, because BuiltinId looks the handler up by name.
        AddServiceBuiltins();
        game.Frames(2);
        game.LeaveSplash();
        listener = game.Listener();
        qfl::Set(qfl::ToObject(listener), game::var::OnEvent, gamefixture::BuiltinId("test_service_bus"));
        F().Call(game::qfl_Script_message_bus_subscribe, listener);
        // Drops whatever the start-up logged, so a test sees only its own lines.
        gamefixture::Log().clear();
    }
    // Runs before the game member is destroyed, so a view result set by the test is let go while
    // the game still exists.
    ~ServiceGame() { Answers() = FakeAnswers{}; }

    qfl::Frame& F() { return game.Call().frame; }
    // The order matters: the leaderboard object is looked up through the game's call frame only
    // once the game is known to be ready.
    bool Ready() { return game.Ready() && qfl::ToObject(Object()) != nullptr; }

    // The leaderboard object the start-up made.
    RValue Object()
    {
        return F().Call(game::fn::instance_find, game::obj::o_Leaderboard.Ref(), qfl::Real(0));
    }
    QFLObject* ObjectSelf() { return qfl::ToObject(Object()); }

    // A new struct with the fields, kept alive across frames.
    RValue Struct(const Fields& fields)
    {
        RValue made;
        Struct_InitPlain(RValue_NewStruct(&made));
        // Members are set by text through the built-in because Fields holds plain strings, not the
        // game's member names.
        for (const auto& [name, value] : fields)
            gamefixture::Builtin("variable_struct_set", {made, qfl::Text(name.c_str()), value});
        return game.Keep(made);
    }
    // Starts empty and pushes the values in order, so an empty list gives an empty array. Unlike
    // Struct and Message, the result is not passed to Keep.
    RValue Array(const std::vector<RValue>& values)
    {
        const RValue array = F().Call(game::fn::array_create, qfl::Real(0));
        for (const RValue& value : values)
            F().Call(game::fn::array_push, array, value);
        return array;
    }
    // A bus message, as the bus hands it out.
    RValue Message(double evt, const RValue& parameters)
    {
        return game.Keep(F().New(game::cls::Message, qfl::Real(evt), parameters));
    }
    // trigger_event(evt, parameters): delivered at the next frame's bus update.
    void Post(double evt, const RValue& parameters)
    {
        F().Call(game::qfl_Script_trigger_event, qfl::Real(evt), parameters);
    }

    // leaderboard = the fake manager.
    RValue UseFakeManager()
    {
        // Starts from the game's own manager struct and overwrites just the listed methods; its
        // other members stay as its constructor left them. The global is switched last, when every
        // fake is in place.
        const RValue manager = game.Keep(F().New(game::cls::ILeaderboardManager));
        for (const FakeMethod& method : FakeMethods())
            qfl::Set(qfl::ToObject(manager), *method.member, gamefixture::BuiltinId(method.builtin));
        qfl::SetGlobal(game::glob::leaderboard, manager);
        return manager;
    }

    // The log lines that start with `prefix`.
    static std::vector<std::string> LogOf(const std::string& prefix)
    {
        // Keeps the log's order and leaves the log itself untouched. "mgr:" picks every fake
        // manager call, "mgr:Show" only the view calls.
        std::vector<std::string> lines;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

    RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    void Push(const RValue& state) { F().CallMember(Manager(), game::var::PushState, state); }
    // Pops through the manager's own PopState instead of emptying the list directly. The size is
    // read again on each pass, so the loop ends only once the list is empty.
    void ClearStack()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        while (gamefixture::Number(F().Call(game::fn::ds_list_size, states)) > 0)
            F().CallMember(Manager(), game::var::PopState);
    }
    std::vector<std::string> Stack() { return game.Stack(Manager()); }
    // The top state is the last in the list: with three states it is index 2. Call it only when
    // the stack is not empty, since the index would otherwise be -1.
    RValue Top()
    {
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        return F().Call(game::fn::ds_list_find_value, states, F().Call(game::fn::ds_list_size, states) - 1);
    }

    // Declared before listener so that it is built first and destroyed last, and the listener's
    // value is released while the game still exists.
    gamefixture::Game game;
    RValue listener;
};
} // namespace servicegame
