// The game's sound in the running game: the sound-effect manager's table of bus events and its
// pickup sequence, the music managers' tracks and the beat events they post from the playing
// track's position (answered by the test), and the title track's beats on the real audio engine's
// manual device, mixed frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BuiltinRecorder.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "ConsoleCapture.h"
#include "GLTest.h"
#include "GameContent.h"
#include "GameFixture.h"
#include "KQAL/src/KQOpenAL/KQOpenAL.h"
#include "Sound/Audio_Interface.h"
#include "scripts/BuildAnswers.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

std::string SoundNum(double v)
{
    double r = std::round(v * 1e4) / 1e4;
    if (r == 0) r = 0;
    char text[48];
    std::snprintf(text, sizeof text, "%.10g", r);
    return text;
}
// A recorded argument as the tables write it: a sound by its name, a number, a flag as 0 or 1.
std::string SoundArg(const RValue& value)
{
    if (value.Kind() == VALUE_REF)
    {
        RValue copy = value;
        const int32_t index = RValue_ToInt32(&copy);
        if (index >= 0 && index < content::kSoundCount) return content::Sounds()[index].name;
    }
    return SoundNum(Real(value));
}
// The recorded calls as "name arg arg ...".
std::vector<std::string> SoundCalls(const BuiltinRecorder& recorder)
{
    std::vector<std::string> lines;
    for (const BuiltinRecorder::Call& call : recorder.Calls())
    {
        std::string line = call.name;
        for (const RValue& arg : call.args)
            line += " " + SoundArg(arg);
        lines.push_back(line);
    }
    return lines;
}
RValue SoundMessage(gamefixture::Game& game, double evt, const RValue& parameters)
{
    const RValue message = game.Call().frame.New(game::cls::Message);
    qfl::Set(qfl::ToObject(message), game::var::evt, qfl::Real(evt));
    qfl::Set(qfl::ToObject(message), game::var::parameters, parameters);
    return message;
}
RValue SoundPayload(gamefixture::Game& game, const qfl::MemberName& member, const RValue& value)
{
    RValue payload;
    qfl::Set(RValue_NewStruct(&payload), member, value);
    return game.Keep(payload);
}
RValue SoundArray(int32_t n)
{
    return Builtin("array_create", {qfl::Real(n), qfl::Real(0)});
}
} // namespace

TEST(GameSound, EachEventPlaysItsSoundsWithTheirGainsAndPitches)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue sfx = qfl::Global(game::glob::sfxManager);
    QFLObject* saveData = qfl::ToObject(qfl::Global(game::glob::saveData));
    BuiltinRecorder recorder({"audio_play_sound", "random_range", "choose", "audio_group_set_gain"});
    recorder.Script("audio_play_sound", qfl::Real(1));
    recorder.Script("random_range", qfl::Real(1.01));
    recorder.Script("choose", game::snd::snd_select.Ref());
    const RValue none = qfl::Real(-4);
    struct SfxCase
    {
        double evt;
        RValue parameters;
        std::vector<std::string> calls;
    };
    const std::string jumps = "choose snd_jump_1 snd_jump_2 snd_jump_3 snd_jump_4";
    const SfxCase cases[] = {
        {1, none, {"audio_play_sound snd_title_appear 500 0 0.7"}},
        {6, none, {"audio_play_sound snd_phantom_vanish 500 0 0.7"}},
        {8, none, {jumps, "random_range 0.95 1.05", "audio_play_sound snd_select 500 0 0.4 0 1.01"}},
        {13, none, {jumps, "random_range 1.15 1.225", "audio_play_sound snd_select 500 0 0.45 0 1.01"}},
        {14, none, {"audio_play_sound snd_death_hit 500 0 0.8"}},
        {15, none, {"audio_play_sound snd_death_hop 500 0 0.5"}},
        {16,
         none,
         {"choose snd_land_1 snd_land_2 snd_land_3", "random_range 0.95 1.05",
          "audio_play_sound snd_select 500 0 0.65 0 1.01"}},
        {22,
         none,
         {"audio_play_sound snd_timeup_sting 500 0 1.2", "audio_play_sound snd_timeup_sting 500 0 1.2",
          "audio_play_sound snd_timeup 500 0 0.8"}},
        {23,
         none,
         {"audio_play_sound snd_hype_start_1 500 0 0.85", "audio_play_sound snd_hype_start_2 500 0 0.7"}},
        {24,
         none,
         {"audio_play_sound snd_cooldown_clear 500 0 1", "audio_play_sound snd_barrage_sting 500 0 1.25",
          "audio_play_sound snd_barrage_sting 500 0 1.25"}},
        {27, none, {"random_range 0.95 1.1", "audio_play_sound snd_option_move 500 0 0.75 0 1.01"}},
        {29, none, {"audio_play_sound snd_start 500 0 0.65"}},
        {32, none, {"random_range 1.25 1.3", "audio_play_sound snd_tick 500 0 0.65 0 1.01"}},
        {33, none, {"audio_play_sound snd_select 500 0 0.7"}},
        {34, none, {"audio_play_sound snd_back 500 0 0.7"}},
        {35, none, {"random_range 0.95 1.05", "audio_play_sound snd_tick 500 0 0.65 0 1.01"}},
        {36, none, {"audio_play_sound snd_screen_open 500 0"}},
        {37, none, {"audio_play_sound snd_confirm_jingle 500 0 0.7"}},
        {38,
         none,
         {"audio_play_sound snd_timeup_sting 500 0 1.2", "audio_play_sound snd_timeup_sting 500 0 1.2"}},
        {39,
         none,
         {"audio_play_sound snd_barrage_sting 500 0 1.25", "audio_play_sound snd_barrage_sting 500 0 1.25"}},
        {40, none, {"audio_play_sound snd_back 500 0 1.25"}},
        {41, none, {"audio_play_sound snd_unlock_enter 500 0 0.85"}},
        {42,
         SoundPayload(game, game::var::beat, qfl::Real(4)),
         {"audio_play_sound snd_unlock_tick 500 0 0.75 0 1.9"}},
        {43, none, {"audio_play_sound snd_unlock_open 500 0 1", "audio_play_sound snd_unlock_open 500 0 1"}},
        {44,
         none,
         {"audio_play_sound snd_confirm_jingle 500 0 0.7", "audio_play_sound snd_unlock_reveal 500 0 1.25"}},
        {45, none, {"audio_play_sound snd_unlock_confirm 500 0 1.25"}},
        {49,
         none,
         {"audio_play_sound snd_confirm_jingle 500 0 1", "audio_play_sound snd_unlock_reveal 500 0 1.25"}},
        {50, none, {"audio_play_sound snd_checkbox 500 0 0.75 0 1"}},
        {51, none, {"audio_play_sound snd_checkbox 500 0 0.75 0 0.85"}},
        {53, none, {"audio_play_sound snd_select 500 0 0.7"}},
        {54, none, {"audio_play_sound snd_tutorial_done 500 0 0.7"}},
        {59, none, {"audio_play_sound snd_back 500 0 1.25"}},
        {19, SoundPayload(game, game::var::amt, qfl::Real(14)), {}},
        {19,
         SoundPayload(game, game::var::amt, qfl::Real(15)),
         {"audio_play_sound snd_barrage_bonus 500 0 0.35"}},
        {55, none, {}},
        {56, none, {}},
        {7, none, {}},
        {60, none, {}},
    };
    for (const SfxCase& c : cases)
    {
        SCOPED_TRACE(c.evt);
        recorder.Clear();
        f.CallMember(sfx, game::var::OnEvent, SoundMessage(game, c.evt, c.parameters));
        EXPECT_EQ(SoundCalls(recorder), c.calls);
    }

    // Id 10 by clearing count: the five sounds, the fifth for every later clear, the gain uncapped;
    // a count of 0 or below keeps to the first sound instead of reading before the list.
    const std::pair<double, std::string> clears[] = {
        {1, "snd_jump_over_1 500 0 0.35"},  {2, "snd_jump_over_2 500 0 0.45"},
        {3, "snd_jump_over_3 500 0 0.55"},  {4, "snd_jump_over_4 500 0 0.65"},
        {5, "snd_jump_over_5 500 0 0.75"},  {6, "snd_jump_over_5 500 0 0.85"},
        {7, "snd_jump_over_5 500 0 0.95"},  {0, "snd_jump_over_1 500 0 0.25"},
        {-2, "snd_jump_over_1 500 0 0.05"},
    };
    for (const auto& [count, played] : clears)
    {
        SCOPED_TRACE(count);
        recorder.Clear();
        f.CallMember(sfx, game::var::OnEvent,
                     SoundMessage(game, 10, SoundPayload(game, game::var::currentCount, qfl::Real(count))));
        EXPECT_EQ(SoundCalls(recorder), std::vector<std::string>{"audio_play_sound " + played});
    }

    // Id 11 by the length of the list of cleared discs.
    const std::pair<RValue, std::string> combos[] = {
        {SoundArray(0), "snd_combo_1 500 0 0.55|0.25"}, {SoundArray(1), "snd_combo_1 500 0 0.55|0.35"},
        {SoundArray(2), "snd_combo_2 500 0 0.55|0.45"}, {SoundArray(3), "snd_combo_3 500 0 0.55|0.55"},
        {qfl::Real(3), "snd_combo_1 500 0 0.55|0.25"},
    };
    for (const auto& [list, expected] : combos)
    {
        SCOPED_TRACE(expected);
        recorder.Clear();
        f.CallMember(sfx, game::var::OnEvent,
                     SoundMessage(game, 11, SoundPayload(game, game::var::array, list)));
        const std::vector<std::string> calls = SoundCalls(recorder);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0], "audio_play_sound " + expected.substr(0, expected.find('|')));
        EXPECT_EQ(calls[1], "choose snd_combo_hit_1 snd_combo_hit_2 snd_combo_hit_3 snd_combo_hit_4");
        EXPECT_EQ(calls[2], "random_range 0.95 1.05");
        EXPECT_EQ(calls[3],
                  "audio_play_sound snd_select 500 0 " + expected.substr(expected.find('|') + 1) + " 0 1.01");
    }

    // Id 21 only with the time-up display on.
    for (const bool display : {false, true})
    {
        qfl::Set(saveData, game::var::timeupDisplay, qfl::Bool(display));
        recorder.Clear();
        f.CallMember(sfx, game::var::OnEvent, SoundMessage(game, 21, none));
        EXPECT_EQ(SoundCalls(recorder),
                  display ? std::vector<std::string>{"audio_play_sound snd_time_warning 500 0 0.55"}
                          : std::vector<std::string>{});
    }

    // Id 58: the effects group's gain from the save data (kept within 0..1), then the sample tick
    // unless on a desktop target.
    struct VolumeCase
    {
        double level;
        bool desktop;
        std::vector<std::string> calls;
    };
    const VolumeCase volumes[] = {
        {0.4, false, {"audio_group_set_gain 0 0.4 0", "audio_play_sound snd_tick 500 0 1"}},
        {0.4, true, {"audio_group_set_gain 0 0.4 0"}},
        {50, false, {"audio_group_set_gain 0 1 0", "audio_play_sound snd_tick 500 0 1"}},
        {-3, true, {"audio_group_set_gain 0 0 0"}},
    };
    for (const VolumeCase& c : volumes)
    {
        SCOPED_TRACE(c.level);
        game::build::ForcedBuildAnswer forced(game::build::Answer::is_targeting_desktop, c.desktop);
        qfl::Set(saveData, game::var::playSfx, qfl::Real(c.level));
        recorder.Clear();
        f.CallMember(sfx, game::var::OnEvent, SoundMessage(game, 58, none));
        EXPECT_EQ(SoundCalls(recorder), c.calls);
    }
    qfl::Set(saveData, game::var::playSfx, qfl::Real(1));

    // Messages of every form through the handlers of the sound, music and effect managers, called
    // directly with a result that holds a text, or a number: an id no switch lists ends with the
    // result undefined and nothing played; an id held as a text or read from a message that lacks its
    // parameters takes the handler's whole read (a text that spells a listed id plays it, a missing
    // parameters member is made by the handlers that read it). Each message is made with its members
    // alone, then after nine members of other names (which give its hash another size, so its
    // members sit elsewhere), then alone again: the handlers' first test, which looks only where the
    // last message held them, hands a message whose members are not there to their search, and a
    // result that holds a text to the search's clear; every way ends as the whole read does.
    using Handler = RValue* (*)(QFLObject*, QFLObject*, RValue*, int32_t, RValue**);
    const RValue fx = game.Keep(f.New(game::cls::FXManager));
    const std::pair<RValue, Handler> handlers[] = {
        {sfx, game::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager},
        {qfl::Global(game::glob::ingameMusicManager),
         game::qfl_Script_OnEvent_40_anon_40_100_40_IngameMusicManager_40_IngameMusicManager},
        {fx, game::qfl_Script_OnEvent_40_anon_40_100_40_FXManager_40_FXManager},
    };
    struct FormCase
    {
        const char* name;
        RValue evt;
        bool withParameters;
        const char* played;     // what the sound manager plays (null: nothing)
        bool parametersMade[3]; // the message has parameters afterwards, per handler
    };
    const FormCase forms[] = {
        {"an unlisted id", qfl::Real(60), true, nullptr, {true, true, true}},
        {"a listed id as a text",
         qfl::Text("15"),
         true,
         "audio_play_sound snd_death_hop 500 0 0.5",
         {true, true, true}},
        {"an unlisted id without parameters", qfl::Real(60), false, nullptr, {true, false, true}},
        {"a listed id without parameters",
         qfl::Real(15),
         false,
         "audio_play_sound snd_death_hop 500 0 0.5",
         {true, false, true}},
    };
    const qfl::MemberName* padding[] = {&game::var::x,    &game::var::y,      &game::var::mode,
                                        &game::var::amt,  &game::var::beat,   &game::var::array,
                                        &game::var::life, &game::var::radius, &game::var::anchor};
    // Where the id sits in a message's hash: the padded messages are to hold it elsewhere than the plain
    // ones.
    auto evtBucket = [](const QFLObject* fields)
    {
        for (uint32_t i = 0; fields->m_memberEntries != nullptr && i <= fields->m_memberMask; ++i)
            if (fields->m_memberEntries[i].hash != 0 &&
                fields->m_memberEntries[i].slot == static_cast<uint32_t>(game::var::evt.slot))
                return static_cast<int64_t>(i);
        return int64_t{-1};
    };
    std::set<int64_t> plainBuckets, paddedBuckets;
    for (const FormCase& c : forms)
    {
        for (const bool padded : {false, true, false})
        {
            for (const RValue& before : {qfl::Text("before"), qfl::Real(1)})
            {
                for (size_t h = 0; h < std::size(handlers); ++h)
                {
                    SCOPED_TRACE(std::string(c.name) + (padded ? ", after other members" : "") + ", result " +
                                 (before.Kind() == VALUE_STRING ? "a text" : "a number") + ", handler " +
                                 std::to_string(h));
                    RValue message;
                    QFLObject* fields = RValue_NewStruct(&message);
                    game.Keep(message);
                    if (padded)
                        for (const qfl::MemberName* name : padding)
                            qfl::Set(fields, *name, qfl::Real(0));
                    qfl::Set(fields, game::var::evt, c.evt);
                    if (c.withParameters) qfl::Set(fields, game::var::parameters, none);
                    (padded ? paddedBuckets : plainBuckets).insert(evtBucket(fields));
                    RValue result = before;
                    RValue* argv[] = {&message};
                    recorder.Clear();
                    handlers[h].second(qfl::ToObject(handlers[h].first), f.Self(), &result, 1, argv);
                    EXPECT_TRUE(qfl::IsUndefined(result));
                    EXPECT_EQ(SoundCalls(recorder), h == 0 && c.played != nullptr
                                                        ? std::vector<std::string>{c.played}
                                                        : std::vector<std::string>{});
                    EXPECT_EQ(fields->FindOwnSlot(game::var::parameters.slot) != nullptr,
                              c.parametersMade[h]);
                }
            }
        }
    }
    ASSERT_EQ(plainBuckets.size(), 1u);
    EXPECT_EQ(plainBuckets.count(-1), 0u);
    EXPECT_EQ(paddedBuckets.count(*plainBuckets.begin()), 0u);
}

TEST(GameSound, TheChooseRowsUseOnlyTheirSoundsAndEveryOneOfThem)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue sfx = qfl::Global(game::glob::sfxManager);
    BuiltinRecorder recorder({"audio_play_sound"});
    recorder.Script("audio_play_sound", qfl::Real(1));
    Builtin("random_set_seed", {qfl::Real(12345)});
    const std::pair<double, std::set<std::string>> rows[] = {
        {8, {"snd_jump_1", "snd_jump_2", "snd_jump_3", "snd_jump_4"}},
        {13, {"snd_jump_1", "snd_jump_2", "snd_jump_3", "snd_jump_4"}},
        {16, {"snd_land_1", "snd_land_2", "snd_land_3"}},
        {11, {"snd_combo_1", "snd_combo_hit_1", "snd_combo_hit_2", "snd_combo_hit_3", "snd_combo_hit_4"}},
    };
    for (const auto& [evt, sounds] : rows)
    {
        SCOPED_TRACE(evt);
        recorder.Clear();
        const RValue message = SoundMessage(game, evt, qfl::Real(-4));
        for (int i = 0; i < 200; ++i)
            f.CallMember(sfx, game::var::OnEvent, message);
        std::set<std::string> heard;
        for (const BuiltinRecorder::Call& call : recorder.Calls())
        {
            heard.insert(SoundArg(call.args[0]));
            if (call.args.size() == 6 && evt != 11)
            {
                const double pitch = call.Real(5);
                EXPECT_GE(pitch, evt == 13 ? 1.15 : 0.95);
                EXPECT_LE(pitch, evt == 13 ? 1.225 : 1.05);
            }
        }
        EXPECT_EQ(heard, sounds);
    }
}

TEST(GameSound, PickupsClimbTheSequenceWithinTheWindowThatUpdateShrinks)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue sfx = game.Keep(f.New(game::cls::SfxManager));
    BuiltinRecorder recorder({"audio_play_sound"});
    recorder.Script("audio_play_sound", qfl::Real(1));
    // Pickups with `gap` seconds of Update (at 1/60 s frames) before each; the steps played.
    auto run = [&](double evt, const std::vector<double>& gaps)
    {
        recorder.Clear();
        std::vector<int> steps;
        for (const double gap : gaps)
        {
            const int frames = static_cast<int>(std::lround(gap * 60));
            qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
            for (int i = 0; i < frames; ++i)
                f.CallMember(sfx, game::var::Update);
            f.CallMember(sfx, game::var::OnEvent, SoundMessage(game, evt, qfl::Real(-4)));
        }
        for (const BuiltinRecorder::Call& call : recorder.Calls())
        {
            const std::string name = SoundArg(call.args[0]);
            steps.push_back(std::stoi(name.substr(name.rfind('_') + 1)));
            EXPECT_EQ(call.Real(3), 0.3);
        }
        return steps;
    };
    EXPECT_EQ(run(17, {5, 0.5, 0.7}), (std::vector<int>{1, 2, 1})) << "0.7 s is past the 2/3 s window";
    EXPECT_EQ(run(18, {5, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 7}));
    // The two kinds of pickup share one run.
    EXPECT_EQ(run(17, {5, 0.2}).back(), 2);
    EXPECT_EQ(run(18, {0.2}), std::vector<int>{3});
    // Without Update the window does not shrink: a long pause between frames keeps the run.
    EXPECT_EQ(run(17, {0}), std::vector<int>{4});
    EXPECT_EQ(Real(qfl::Get(qfl::ToObject(sfx), game::var::mPickupElapsed)), 1);
    qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 30));
    for (int i = 0; i < 25; ++i)
        f.CallMember(sfx, game::var::Update);
    EXPECT_EQ(Real(qfl::Get(qfl::ToObject(sfx), game::var::mPickupElapsed)), 0) << "never below 0";
}

namespace
{
// What audio_play_sound saw of its caller: the innermost trace record and the self it was called by.
struct SoundCaller
{
    std::string name, file;
    int32_t line = 0;
    QFLObject* self = nullptr;
    int32_t argc = 0;
};
std::vector<SoundCaller>& SoundCallers()
{
    static std::vector<SoundCaller> callers;
    return callers;
}
void SoundRecordCaller(RValue* result, QFLObject* self, QFLObject*, int32_t argc, RValue*)
{
    const StackTraceRecord* record = g_pStackTrace;
    SoundCallers().push_back({record != nullptr ? record->name : "",
                              record && record->file ? record->file : "",
                              record != nullptr ? record->line : 0, self, argc});
    *result = qfl::Real(1);
}
} // namespace

// A fixed row (one sound, two or three, the three- and six-argument forms) found by the entry, the
// same row reached through the frame (its id a text), and a row with a random pitch: every play is
// made by the manager under the handler's trace record, at a line of its file.
TEST(GameSound, EveryPlayIsMadeByTheManagerUnderTheHandlersTrace)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    const RValue sfx = qfl::Global(game::glob::sfxManager);
    int32_t id = -1;
    BuiltinFunction original = nullptr;
    ASSERT_TRUE(Code_Function_Find("audio_play_sound", &id));
    Code_Function_GetEntry(id, nullptr, &original, nullptr);
    Code_Function_Replace("audio_play_sound", SoundRecordCaller);
    const struct
    {
        const char* label;
        RValue evt;
        std::vector<int32_t> argcs;
    } rows[] = {
        {"33", qfl::Real(33), {4}}, {"22", qfl::Real(22), {4, 4, 4}},       {"36", qfl::Real(36), {3}},
        {"50", qfl::Real(50), {6}}, {"33 as a text", qfl::Text("33"), {4}}, {"32", qfl::Real(32), {6}}};
    for (const auto& row : rows)
    {
        SoundCallers().clear();
        const RValue message = game.Call().frame.New(game::cls::Message);
        qfl::Set(qfl::ToObject(message), game::var::evt, row.evt);
        qfl::Set(qfl::ToObject(message), game::var::parameters, qfl::Real(-4));
        const StackTraceRecord* before = g_pStackTrace;
        f.CallMember(sfx, game::var::OnEvent, message);
        EXPECT_EQ(g_pStackTrace, before) << "the handler's record is gone after it";
        const std::string label = row.label;
        ASSERT_EQ(SoundCallers().size(), row.argcs.size()) << label;
        for (size_t i = 0; i < row.argcs.size(); ++i)
        {
            const SoundCaller& caller = SoundCallers()[i];
            EXPECT_EQ(caller.name,
                      game::info::qfl_Script_OnEvent_40_anon_40_100_40_SfxManager_40_SfxManager.name)
                << label;
            EXPECT_NE(caller.file.find("SfxManager.cpp"), std::string::npos) << label << " " << caller.file;
            EXPECT_GT(caller.line, 0) << label;
            EXPECT_EQ(caller.self, qfl::ToObject(sfx)) << label;
            EXPECT_EQ(caller.argc, row.argcs[i]) << label;
        }
    }
    Code_Function_Replace("audio_play_sound", original);
}

TEST(GameSound, WithoutTheAudioEngineEveryManagerOnlyWarns)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    Audio_Quit(); // the engine's end quits it again, which only warns
    ConsoleCapture console;
    const RValue modeZero = SoundPayload(game, game::var::mode, qfl::Real(0));
    const std::pair<const qfl::GlobalName*, std::vector<std::pair<double, RValue>>> managers[] = {
        {&game::glob::sfxManager, {{1, qfl::Real(-4)}, {22, qfl::Real(-4)}, {58, qfl::Real(-4)}}},
        {&game::glob::titleMusicManager,
         {{0, qfl::Real(-4)}, {2, qfl::Real(-4)}, {3, qfl::Real(-4)}, {57, qfl::Real(-4)}}},
        {&game::glob::ingameMusicManager, {{4, modeZero}, {5, qfl::Real(-4)}, {30, qfl::Real(-4)}}},
    };
    for (const auto& [global, events] : managers)
    {
        const RValue manager = qfl::Global(*global);
        for (const auto& [evt, parameters] : events)
        {
            f.CallMember(manager, game::var::OnEvent, SoundMessage(game, evt, parameters));
            f.CallMember(manager, game::var::Update);
        }
    }
    const std::string text = console.Text();
    EXPECT_NE(text.find("Warning: Prevented call into an uninitialised kqal from "), std::string::npos)
        << text;
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
}

namespace
{
// The messages queued on the game manager's bus since the last call, taken off it, as
// "evt {member value ...}" with the beat members.
std::vector<std::string> SoundPosted(gamefixture::Game& game)
{
    auto& f = game.Call().frame;
    std::vector<std::string> out;
    const RValue manager = f.Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
    const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
    while (!qfl::Truth(f.Call(game::fn::ds_queue_empty, queue)))
    {
        const RValue message = f.Call(game::fn::ds_queue_dequeue, queue);
        const RValue p = qfl::Get(message, game::var::parameters);
        std::string line = SoundNum(Real(qfl::Get(message, game::var::evt))) + " {";
        if (qfl::Truth(Builtin("is_struct", {p})))
        {
            const RValue half = Builtin("variable_struct_get", {p, qfl::Text("halfBeat")});
            if (!qfl::IsUndefined(half)) line += SoundNum(Real(half)) + ", ";
            const RValue beat = Builtin("variable_struct_get", {p, qfl::Text("beat")});
            if (!qfl::IsUndefined(beat)) line += SoundNum(Real(beat));
        }
        line += "}";
        out.push_back(line);
    }
    return out;
}
} // namespace

TEST(GameSound, TheMusicManagersPostHalfBeatsThenBeatsFromTheTrackPosition)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    SoundPosted(game);
    BuiltinRecorder recorder({"audio_is_playing", "audio_sound_get_track_position", "audio_play_sound"});
    recorder.Script("audio_play_sound", qfl::Real(77));
    recorder.Script("audio_is_playing", qfl::Bool(true));
    struct BeatCase
    {
        const char* what;
        qfl::StructClass* manager;
        std::vector<double> positions;
        std::vector<std::string> posted; // after the last position
    };
    const BeatCase cases[] = {
        {"title, fresh: the first half beat", &game::cls::TitleMusicManager, {0.25}, {"56 {1, 0}"}},
        {"title: 0.47 to 0.49 starts beat 1",
         &game::cls::TitleMusicManager,
         {0.25, 0.47, 0.49},
         {"56 {2, 0}", "55 {1}"}},
        {"in-game: 0.2 to 1.5, the latest numbers only",
         &game::cls::IngameMusicManager,
         {0.2, 1.5},
         {"56 {6, 0}", "55 {3}"}},
        {"title: the loop wraps to its start",
         &game::cls::TitleMusicManager,
         {1.9, 0.1},
         {"56 {0, 3}", "55 {0}"}},
        {"in-game: the same half beat again", &game::cls::IngameMusicManager, {0.3, 0.4}, {}},
    };
    for (const BeatCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const RValue manager = game.Keep(f.New(*c.manager));
        qfl::Set(qfl::ToObject(manager), game::var::mMusicInstance, qfl::Real(77));
        for (const double position : c.positions)
        {
            SoundPosted(game);
            recorder.Script("audio_sound_get_track_position", qfl::Real(position));
            f.CallMember(manager, game::var::Update);
        }
        EXPECT_EQ(SoundPosted(game), c.posted);
    }
    // A voice that is not playing (or none) posts nothing.
    const RValue title = game.Keep(f.New(game::cls::TitleMusicManager));
    recorder.Script("audio_sound_get_track_position", qfl::Real(1));
    f.CallMember(title, game::var::Update);
    EXPECT_EQ(SoundPosted(game), std::vector<std::string>{}) << "noone";
    qfl::Set(qfl::ToObject(title), game::var::mMusicInstance, qfl::Real(77));
    recorder.Script("audio_is_playing", qfl::Bool(false));
    f.CallMember(title, game::var::Update);
    EXPECT_EQ(SoundPosted(game), std::vector<std::string>{}) << "ended";
}

TEST(GameSound, TheMusicManagersStartAndStopTheirTracksByEvent)
{
    gamefixture::Game game;
    ASSERT_TRUE(game.Ready());
    game.LeaveSplash();
    auto& f = game.Call().frame;
    QFLObject* saveData = qfl::ToObject(qfl::Global(game::glob::saveData));
    BuiltinRecorder recorder(
        {"audio_is_playing", "audio_play_sound", "audio_stop_sound", "audio_group_set_gain"});
    recorder.Script("audio_play_sound", qfl::Real(77));
    recorder.Script("audio_stop_sound", qfl::Undefined());
    recorder.Script("audio_group_set_gain", qfl::Undefined());
    const RValue ingame = game.Keep(f.New(game::cls::IngameMusicManager));
    const RValue title = game.Keep(f.New(game::cls::TitleMusicManager));
    auto send = [&](const RValue& manager, double evt, const RValue& parameters, bool playing)
    {
        recorder.Script("audio_is_playing", qfl::Bool(playing));
        recorder.Clear();
        f.CallMember(manager, game::var::OnEvent, SoundMessage(game, evt, parameters));
        std::vector<std::string> calls;
        for (const std::string& line : SoundCalls(recorder))
            if (line.rfind("audio_is_playing", 0) != 0) calls.push_back(line);
        return calls;
    };
    auto voice = [&](const RValue& manager)
    { return Real(qfl::Get(qfl::ToObject(manager), game::var::mMusicInstance)); };
    auto mode = [&](double m) { return SoundPayload(game, game::var::mode, qfl::Real(m)); };
    const RValue none = qfl::Real(-4);
    EXPECT_EQ(voice(ingame), -4);
    EXPECT_EQ(Real(qfl::Get(qfl::ToObject(ingame), game::var::mBeatInterval)), 60.0 / 130);
    EXPECT_EQ(Real(qfl::Get(qfl::ToObject(title), game::var::mBeatInterval)), 0.48);

    // In-game: the phantom mode starts nothing on 4, the others the in-game track, once.
    EXPECT_EQ(send(ingame, 4, mode(1), false), std::vector<std::string>{});
    EXPECT_EQ(send(ingame, 4, mode(0), false),
              std::vector<std::string>{"audio_play_sound snd_music_ingame 500 1 1 0 1"});
    EXPECT_EQ(voice(ingame), 77);
    EXPECT_EQ(send(ingame, 4, mode(2), true), std::vector<std::string>{}) << "playing";
    EXPECT_EQ(send(ingame, 30, none, true), std::vector<std::string>{"audio_stop_sound 77"});
    EXPECT_EQ(voice(ingame), -4);
    EXPECT_EQ(send(ingame, 30, none, false), std::vector<std::string>{}) << "none tracked";
    // A voice that ended by itself lets 4 and 5 start new ones.
    qfl::Set(qfl::ToObject(ingame), game::var::mMusicInstance, qfl::Real(12));
    EXPECT_EQ(send(ingame, 4, mode(2), false),
              std::vector<std::string>{"audio_play_sound snd_music_ingame 500 1 1 0 1"});
    EXPECT_EQ(send(ingame, 5, none, false),
              std::vector<std::string>{"audio_play_sound snd_music_phantom 500 1 1 0 1"});
    EXPECT_EQ(send(ingame, 5, none, true), std::vector<std::string>{});
    EXPECT_EQ(send(ingame, 57, none, true), std::vector<std::string>{}) << "the title manager's";

    // Title: 2 starts only from noone; 0 always starts, stopping the voice it tracked; 3 stops
    // without a check.
    EXPECT_EQ(send(title, 2, none, false),
              std::vector<std::string>{"audio_play_sound snd_music_title 500 1"});
    EXPECT_EQ(send(title, 2, none, false), std::vector<std::string>{}) << "a stale voice is still tracked";
    EXPECT_EQ(send(title, 0, none, true),
              (std::vector<std::string>{"audio_stop_sound 77", "audio_play_sound snd_music_title 500 1"}));
    EXPECT_EQ(send(title, 3, none, true), std::vector<std::string>{"audio_stop_sound 77"});
    EXPECT_EQ(voice(title), -4);
    EXPECT_EQ(send(title, 3, none, false), std::vector<std::string>{"audio_stop_sound -4"});
    EXPECT_EQ(voice(title), -4);
    EXPECT_EQ(send(title, 0, none, false),
              std::vector<std::string>{"audio_play_sound snd_music_title 500 1"});
    EXPECT_EQ(send(title, 4, mode(0), false), std::vector<std::string>{}) << "the in-game manager's";
    // 57: the music group's gain, kept within 0..1 (the save file is outside input).
    for (const auto& [level, gain] :
         std::vector<std::pair<double, std::string>>{{0.3, "0.3"}, {50, "1"}, {-1, "0"}})
    {
        qfl::Set(saveData, game::var::playMusic, qfl::Real(level));
        EXPECT_EQ(send(title, 57, none, false),
                  std::vector<std::string>{"audio_group_set_gain 1 " + gain + " 0"});
    }
    qfl::Set(saveData, game::var::playMusic, qfl::Real(1));
}

// The title track on the real audio engine, mixed by the test on the manual device 1/64 s per
// frame: the beats follow the mixed position, and each wrap of the loop posts beat 0 again.
TEST(GameSound, TheLoopingTitleTrackPostsItsBeatsOnTheManualDevice)
{
    setenv("QF_AUDIO_DEVICE", "manual", 1);
    {
        gamefixture::Game game;
        ASSERT_TRUE(game.Ready());
        game.LeaveSplash();
        auto& f = game.Call().frame;
        ALCdevice* device = kqalcGetContextsDevice(kqalcGetCurrentContext());
        ASSERT_NE(device, nullptr);
        // The music group loads in the background.
        for (int k = 0; k < 300 && !qfl::Truth(Builtin("audio_group_is_loaded", {qfl::Real(1)})); ++k)
            game.Frames(1);
        ASSERT_TRUE(qfl::Truth(Builtin("audio_group_is_loaded", {qfl::Real(1)})));
        const RValue title = qfl::Global(game::glob::titleMusicManager);
        f.CallMember(title, game::var::OnEvent, SoundMessage(game, 0, qfl::Real(-4)));
        ASSERT_TRUE(qfl::Truth(
            Builtin("audio_is_playing", {qfl::Get(qfl::ToObject(title), game::var::mMusicInstance)})));
        SoundPosted(game);
        std::vector<float> mix(750 * 2);
        std::vector<int> beatOne, beatZero;
        for (int k = 1; k <= 64 * 6; ++k)
        {
            kqalcRenderManual(device, mix.data(), 750);
            f.CallMember(title, game::var::Update);
            for (const std::string& line : SoundPosted(game))
            {
                if (line == "55 {1}") beatOne.push_back(k);
                if (line == "55 {0}") beatZero.push_back(k);
            }
        }
        ASSERT_FALSE(beatOne.empty());
        EXPECT_NEAR(beatOne[0], 0.48 * 64, 1.5) << "0.48 s, within a frame";
        // A wrap every 1.92 s: three within the six seconds.
        ASSERT_GE(beatZero.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(beatZero[i], (i + 1) * 1.92 * 64, 1.5) << i;
        // Beat 1 of each of the three loops (0.48, 2.4 and 4.32 s).
        ASSERT_EQ(beatOne.size(), 3u);
        EXPECT_NEAR(beatOne[2], (2 * 1.92 + 0.48) * 64, 1.5);
        EXPECT_EQ(beatZero.size(), 3u);
    }
    unsetenv("QF_AUDIO_DEVICE");
}
