// The "Sound.." built-ins over the recording stand-in of the audio library: the registration, how
// the play functions fill the play record from their arguments, and the result kinds of the
// queries, with audio on and off.
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "AudioPlayTest.h"
#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Function/Function_Sound.h"
#include "Runner/Runner_CommandLine.h"

namespace
{
// The kind half of a sound reference. The play functions check it: a reference of kind kRefDsMap
// is refused even when its index would name a sound.
constexpr int32_t kSoundRefSound = 0x1000002;

// The index is not checked, so SoundRef(-1) also serves as the expected "no sound" reference when
// audio is off.
RValue SoundRef(int32_t index)
{
    return RValue::MakeRef(kSoundRefSound, index);
}

// Gives each test a function table that holds the Sound family from entry 0, on top of the base
// fixture. The helpers turn play records into text, so a test compares a whole record with one
// EXPECT_EQ.
class SoundBuiltins : public AudioPlayTest
{
  protected:
    void SetUp() override
    {
        AudioPlayTest::SetUp();
        // The table is emptied before the registration because the order test expects the first
        // Sound name at entry 0; leftovers from another test would shift every index.
        Code_Function_Free();
        InitSoundFunctions();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the table goes first, then what the base fixture
        // set up.
        Code_Function_Free();
        AudioPlayTest::TearDown();
    }
    // The play record of the last KQAL_AudioPlay call; "" when none was made.
    static std::string LastPlay()
    {
        // The fake keeps one text per call in call order, so back() is the latest. A test may
        // therefore play twice without a reset and still look at the second record.
        const std::vector<std::string> plays = KQALFake::ArgsOf("KQAL_AudioPlay");
        return plays.empty() ? "" : plays.back();
    }
    // Builds an expected record: the defaults, then the caller's changes, then the fake's own text
    // form. An expectation names only the fields that should differ, and a field that was changed
    // by mistake still shows up in the comparison.
    static std::string Record(const std::function<void(AudioPlayParams&)>& change)
    {
        AudioPlayParams p = Audio_DefaultPlayParams();
        change(p);
        return KQALFake::PlayRecordText(p);
    }
    // Compares only the bits under KIND_MASK, so other bits set in the kind field do not matter to
    // a test.
    static uint32_t KindOf(const RValue& v) { return v.kind & KIND_MASK; }
};
} // namespace

TEST_F(SoundBuiltins, RegistersTheFamilyInOrderWithItsCounts)
{
    // An argc of -1 marks a built-in with a variable number of arguments, such as
    // audio_play_sound, which the tests below call with 2 to 8. Such a function checks its minimum
    // itself.
    struct Row
    {
        const char* name;
        int32_t argc;
    };
    // The position in this table is part of the expectation: row n is compared with entry n, so a
    // built-in added in the middle needs its row at the same place, and the literal 117 below has
    // to grow with it.
    const Row kRows[] = {
        {"audio_listener_position", 3}, {"audio_listener_velocity", 3}, {"audio_listener_orientation", 6},
        {"audio_emitter_create", 0}, {"audio_emitter_free", 1}, {"audio_emitter_exists", 1},
        {"audio_emitter_get_x", 1}, {"audio_emitter_get_y", 1}, {"audio_emitter_get_z", 1},
        {"audio_emitter_position", 4}, {"audio_emitter_get_vx", 1}, {"audio_emitter_get_vy", 1},
        {"audio_emitter_get_vz", 1}, {"audio_emitter_velocity", 4}, {"audio_emitter_falloff", 4},
        {"audio_emitter_get_gain", 1}, {"audio_emitter_gain", 2}, {"audio_emitter_get_pitch", 1},
        {"audio_emitter_pitch", 2}, {"audio_emitter_get_listener_mask", 1}, {"audio_emitter_set_listener_mask", 2},
        {"audio_emitter_get_bus", 1}, {"audio_emitter_bus", 2}, {"audio_system", 0}, {"audio_play_sound", -1},
        {"audio_play_sound_on", -1}, {"audio_play_sound_at", -1}, {"audio_play_sound_ext", 1},
        {"audio_falloff_set_model", 1}, {"audio_stop_sound", 1}, {"audio_pause_sound", 1},
        {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0}, {"audio_is_playing", 1},
        {"audio_is_paused", 1}, {"audio_exists", 1}, {"audio_system_is_available", 0},
        {"audio_system_is_initialised", 0}, {"audio_sound_is_playable", 1}, {"audio_master_gain", 1},
        {"audio_get_type", 1}, {"audio_channel_num", 1}, {"audio_play_music", 2}, {"audio_stop_music", 0},
        {"audio_pause_music", 0}, {"audio_resume_music", 0}, {"audio_music_is_playing", 0},
        {"audio_music_gain", 2}, {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_stop_all", 0},
        {"audio_sound_length", 1}, {"audio_listener_set_position", 4}, {"audio_listener_set_velocity", 4},
        {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1}, {"audio_set_master_gain", 2},
        {"audio_get_master_gain", 1}, {"audio_sound_get_gain", 1}, {"audio_sound_get_pitch", 1},
        {"audio_get_name", 1}, {"audio_sound_get_asset", 1}, {"audio_sound_set_track_position", 2},
        {"audio_sound_get_track_position", 1}, {"audio_sound_loop", 2}, {"audio_sound_get_loop", 1},
        {"audio_sound_loop_start", 2}, {"audio_sound_get_loop_start", 1}, {"audio_sound_loop_end", 2},
        {"audio_sound_get_loop_end", 1}, {"audio_group_load", 1}, {"audio_group_unload", 1},
        {"audio_group_is_loaded", 1}, {"audio_group_load_progress", 1}, {"audio_group_name", 1},
        {"audio_group_stop_all", 1}, {"audio_group_set_gain", 3}, {"audio_group_get_gain", 1},
        {"audio_group_get_assets", 1}, {"audio_sound_get_audio_group", 1}, {"audio_create_buffer_sound", 6},
        {"audio_free_buffer_sound", 1}, {"audio_create_play_queue", 3}, {"audio_free_play_queue", 1},
        {"audio_queue_sound", 4}, {"audio_start_recording", 1}, {"audio_stop_recording", 1},
        {"audio_get_recorder_count", 0}, {"audio_get_recorder_info", 1}, {"audio_sound_get_listener_mask", 1},
        {"audio_sound_set_listener_mask", 2}, {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1},
        {"audio_get_listener_info", 1}, {"audio_get_listener_count", 0}, {"audio_create_sync_group", 1},
        {"audio_destroy_sync_group", 1}, {"audio_play_in_sync_group", 4}, {"audio_start_sync_group", 1},
        {"audio_pause_sync_group", 1}, {"audio_resume_sync_group", 1}, {"audio_stop_sync_group", 1},
        {"audio_sync_group_get_track_pos", 1}, {"audio_sync_group_debug", 1}, {"audio_sync_group_is_playing", 1},
        {"audio_sync_group_is_paused", 1}, {"audio_create_stream", 1}, {"audio_destroy_stream", 1},
        {"audio_bus_create", 0}, {"audio_effect_create", -1}, {"audio_bus_get_emitters", 1},
        {"audio_bus_clear_emitters", 1}, {"audio_debug", 1}, {"audio_throw_on_error", 1}, {"lin_to_db", 1},
        {"db_to_lin", 1},
    };
    // Fatal on purpose: the loop below runs to the literal 117 and would read past the end of a
    // shorter table.
    ASSERT_EQ(std::size(kRows), 117u);
    for (int32_t n = 0; n < 117; ++n)
    {
        const char* name = nullptr;
        BuiltinFunction implementation = nullptr;
        int32_t argc = 0;
        Code_Function_GetEntry(n, &name, &implementation, &argc);
        // Fatal because the checks after it print the name, which must not be null there.
        ASSERT_NE(name, nullptr) << n;
        EXPECT_STREQ(name, kRows[n].name) << n;
        EXPECT_EQ(argc, kRows[n].argc) << name;
        EXPECT_NE(implementation, nullptr) << name;
    }
    const char* after = nullptr;
    BuiltinFunction unused = nullptr;
    int32_t argc = 0;
    // Index 117 is one past the last entry. The name starts as null and has to be null afterwards,
    // so an extra registration at the end fails here.
    Code_Function_GetEntry(117, &after, &unused, &argc);
    EXPECT_EQ(after, nullptr);

    // Every row has its body, the bus and effect built-ins included.
    for (int32_t n = 0; n < 117; ++n)
    {
        const char* name = nullptr;
        BuiltinFunction implementation = nullptr;
        Code_Function_GetEntry(n, &name, &implementation, &argc);
        // A non-null pointer is not enough, since a row could be registered with the shared
        // placeholder. Its address is compared to rule that out.
        EXPECT_NE(implementation, &Code_Function_NotInThisBuild) << name;
    }
}

TEST_F(SoundBuiltins, PlayArgumentsFillThePlayRecord)
{
    // NaN fails every ordered comparison, so a clamp written as a plain "less than 0" test would
    // let it through; the case below expects a gain of 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The smallest normal double, which is what a pitch of 0 is expected to become.
    const double smallestNormal = 2.2250738585072014e-308;
    const RValue u; // undefined
    // The expect function edits a default record instead of holding a finished one, so each row
    // can build on plain and add its own fields.
    struct Case
    {
        const char* label;
        const char* builtin;
        std::vector<RValue> args;
        std::function<void(AudioPlayParams&)> expect;
    };
    // The part most cases share. Priority 5 and loop 1 differ on purpose: audio_play_sound takes
    // priority before loop, while the "_on" and "_at" forms take loop before priority, and a swap
    // would change the record.
    const auto plain = [](AudioPlayParams& p) {
        p.soundId = 3;
        p.priority = 5;
        p.loop = true;
    };
    // The optional arguments follow the required ones in the order gain, offset, pitch, listener
    // mask. A negative offset other than -1 becomes 0, while -1 leaves the default. One argument
    // beyond the last optional makes the function ignore all the optionals, not just the extra
    // one: with eight arguments even the gain of 0.25 is dropped.
    const std::vector<Case> cases = {
        {"three arguments", "audio_play_sound", {SoundRef(3), R(5), R(1)}, plain},
        {"a number as the sound", "audio_play_sound", {R(4), R(0), R(0)}, [](AudioPlayParams& p) { p.soundId = 4; }},
        {"gain below 0", "audio_play_sound", {SoundRef(3), R(5), R(1), R(-0.5)},
         [&](AudioPlayParams& p) { plain(p), p.gain = 0; }},
        {"gain NaN", "audio_play_sound", {SoundRef(3), R(5), R(1), R(nan)},
         [&](AudioPlayParams& p) { plain(p), p.gain = 0; }},
        {"offset -1 is none", "audio_play_sound", {SoundRef(3), R(5), R(1), R(0.5), R(-1)},
         [&](AudioPlayParams& p) { plain(p), p.gain = 0.5; }},
        {"offset -3", "audio_play_sound", {SoundRef(3), R(5), R(1), R(0.5), R(-3)},
         [&](AudioPlayParams& p) { plain(p), p.gain = 0.5, p.offset = 0; }},
        {"pitch 0", "audio_play_sound", {SoundRef(3), R(5), R(1), R(1), R(2), R(0)},
         [&](AudioPlayParams& p) { plain(p), p.offset = 2, p.pitch = smallestNormal; }},
        {"all seven", "audio_play_sound", {SoundRef(3), R(5), R(1), R(0.25), R(1.5), R(2), R(6)},
         [&](AudioPlayParams& p) { plain(p), p.gain = 0.25, p.offset = 1.5, p.pitch = 2, p.listenerMask = 6; }},
        {"undefined optionals are skipped", "audio_play_sound", {SoundRef(3), R(5), R(1), u, u, R(3), u},
         [&](AudioPlayParams& p) { plain(p), p.pitch = 3; }},
        {"eight arguments keep every default", "audio_play_sound",
         {SoundRef(3), R(5), R(1), R(0.25), R(1.5), R(2), R(6), R(0)}, plain},
        {"on a missing emitter", "audio_play_sound_on", {R(9), SoundRef(3), R(1), R(5)},
         [&](AudioPlayParams& p) { plain(p), p.type = 2, p.emitterIndex = 9; }},
        {"on, with its optionals", "audio_play_sound_on", {R(9), SoundRef(3), R(1), R(5), R(0.5), R(-7), R(0.5), R(2)},
         [&](AudioPlayParams& p) {
             // The offset of -7 ends as 0, by the same rule as -3 above.
             plain(p), p.type = 2, p.emitterIndex = 9, p.gain = 0.5, p.offset = 0, p.pitch = 0.5, p.listenerMask = 2;
         }},
        {"on, nine arguments", "audio_play_sound_on",
         {R(9), SoundRef(3), R(1), R(5), R(0.5), R(-7), R(0.5), R(2), R(0)},
         [&](AudioPlayParams& p) { plain(p), p.type = 2, p.emitterIndex = 9; }},
        {"at a place", "audio_play_sound_at", {SoundRef(3), R(0.1), R(2), R(3), R(40), R(50), R(0.3), R(1), R(5)},
         [&](AudioPlayParams& p) {
             // The expected values are the single-precision forms of the script's doubles 0.1 and
             // 0.3, hence the f suffixes.
             plain(p), p.type = 1, p.x = 0.1f, p.y = 2, p.z = 3, p.falloffReference = 40, p.falloffMax = 50,
                 p.falloffFactor = 0.3f;
         }},
        {"at, with a gain", "audio_play_sound_at",
         {SoundRef(3), R(0), R(0), R(0), R(0), R(0), R(1), R(1), R(5), R(-2)},
         [&](AudioPlayParams& p) { plain(p), p.type = 1, p.gain = 0; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Drops the previous case's calls. Without it a case that played nothing would be compared
        // with the record of the case before it.
        KQALFake::Reset();
        const RValue result = Call(c.builtin, c.args);
        EXPECT_EQ(LastPlay(), Record(c.expect));
        EXPECT_EQ(KindOf(result), VALUE_REAL);
        // All three play functions return the instance as a plain real, never as a reference.
        EXPECT_EQ(result.val, 400001);
    }

    // A struct gives the record as its reader fills it.
    QFLObject* s = Struct({{"sound", SoundRef(8)}, {"gain", R(-1)}, {"emitter", R(2)}});
    Call("audio_play_sound_ext", {ObjectValue(s)});
    // The expectation comes from the reader itself, so this checks only that the built-in hands on
    // what Audio_ParsePlayParams made of the same struct. The treatment of the gain of -1 is not
    // pinned down here.
    EXPECT_EQ(LastPlay(), KQALFake::PlayRecordText(Audio_ParsePlayParams(s)));
}

TEST_F(SoundBuiltins, PlayingOnAnEmitterStartsWithItsListenerMask)
{
    // The last number is the argument the answer belongs to: emitter 4 exists and has mask 12. The
    // emitter 9 of the test above had no such answer, so its record kept the default mask.
    KQALFake::SetOutput("KQAL_EmitterExists", 1, 4);
    KQALFake::SetOutput("KQAL_EmitterGetListenerMask", 12, 4);
    Call("audio_play_sound_on", {R(4), SoundRef(3), R(0), R(0)});
    EXPECT_EQ(LastPlay(), Record([](AudioPlayParams& p) {
                  p.type = 2, p.emitterIndex = 4, p.soundId = 3, p.listenerMask = 12;
              }));
    // A mask argument wins over the emitter's.
    Call("audio_play_sound_on", {R(4), SoundRef(3), R(0), R(0), RValue(), RValue(), RValue(), R(5)});
    // The three undefined arguments leave gain, offset and pitch at their defaults and only bring
    // the mask to its place as the eighth argument, so 5 replaces 12.
    EXPECT_EQ(LastPlay(), Record([](AudioPlayParams& p) {
                  p.type = 2, p.emitterIndex = 4, p.soundId = 3, p.listenerMask = 5;
              }));
}

TEST_F(SoundBuiltins, BadPlayCallsRaiseAndPlayNothing)
{
    QFLObject* s = Struct({});
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
        std::string error; // a prefix of the message
    };
    // The count cases stop one short of each minimum: 2 of 3, 3 of 4 and 8 of 9. Argument numbers
    // in the messages start at 1, so the sound of the emitter and sync group forms is argument 2.
    const std::vector<Case> cases = {
        {"audio_play_sound", {SoundRef(3), R(0)}, "audio_play_sound requires at least 3 arguments"},
        {"audio_play_sound_on", {R(0), SoundRef(3), R(0)}, "audio_play_sound_on requires at least 4 arguments"},
        {"audio_play_sound_at", {SoundRef(3), R(0), R(0), R(0), R(0), R(0), R(0), R(0)},
         "audio_play_sound_at requires at least 9 arguments"},
        {"audio_play_sound_ext", {R(3)}, "Error: audio_play_sound_ext -> argument must be a struct"},
        {"audio_play_sound_ext", {RValue()}, "Error: audio_play_sound_ext -> argument must be a struct"},
        {"audio_play_sound", {RValue(), R(0), R(0)}, "audio_play_sound argument 1 incorrect type (undefined)"},
        {"audio_play_sound", {ObjectValue(s), R(0), R(0)}, "audio_play_sound argument 1 incorrect type (struct)"},
        {"audio_play_sound", {RValue::MakeRef(kRefDsMap, 3), R(0), R(0)}, "audio_play_sound argument 1 incorrect type"},
        {"audio_play_sound_on", {R(0), RValue(), R(0), R(0)}, "audio_play_sound_on argument 2 incorrect type"},
        {"audio_play_in_sync_group", {R(0), RValue(), R(0), R(0)}, "audio_play_in_sync_group argument 2 incorrect type"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.builtin + std::string(" with ") + std::to_string(c.args.size()));
        KQALFake::Reset();
        RValue result;
        // ErrorOf gives the raised message, or "" when nothing was raised, so a call that wrongly
        // succeeds fails the prefix check below.
        const std::string error = ErrorOf([&] { result = Call(c.builtin, c.args); });
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(KQALFake::CallCount("KQAL_AudioPlay"), 0);
        // The sync group built-in reaches the library through this function and not through
        // KQAL_AudioPlay, so both counts are needed.
        EXPECT_EQ(KQALFake::CallCount("KQAL_SyncGroupAddSound"), 0);
    }
}

TEST_F(SoundBuiltins, ResultsKeepTheirKinds)
{
    // audio_exists takes anything quietly: only a sound reference or a number is asked about.
    KQALFake::SetOutput("KQAL_AudioExists", 1, 6);
    // The map reference carries index 6, the very index the fake reports as existing. An answer of
    // 0 therefore shows that the kind of the reference is looked at and not just its number.
    for (const RValue& v : {RValue(), RValue::MakeRef(kRefDsMap, 6), ObjectValue(Struct({}))})
    {
        KQALFake::Reset();
        KQALFake::SetOutput("KQAL_AudioExists", 1, 6);
        RValue result;
        EXPECT_EQ(ErrorOf([&] { result = Call("audio_exists", {v}); }), "");
        EXPECT_EQ(KindOf(result), VALUE_REAL);
        EXPECT_EQ(result.val, 0);
        // The library is still called once, but with -1 in place of the unusable value.
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_AudioExists"), std::vector<std::string>({"-1"}));
    }
    // Works on the answer set in the last pass of the loop, as nothing has reset the fake since.
    EXPECT_EQ(Call("audio_exists", {SoundRef(6)}).val, 1);
    EXPECT_EQ(Console(), "");

    // The asset of an instance: undefined once it has ended.
    KQALFake::SetResult("KQAL_AudioGetIdFromVoice", 0);
    // The sound index comes back through an output value and not through the call's result, which
    // is the 0 set above. Instance 400001 maps to sound 7.
    KQALFake::SetOutput("KQAL_AudioGetIdFromVoice", 7, 400001);
    const RValue asset = Call("audio_sound_get_asset", {R(400001)});
    EXPECT_EQ(KindOf(asset), VALUE_REF);
    // Comparing v64 checks the reference kind and the index in one step.
    EXPECT_EQ(asset.v64, SoundRef(7).v64);
    // An output of -1 stands for an ended instance, and the built-in turns it into undefined, not
    // into a reference with index -1.
    KQALFake::SetOutput("KQAL_AudioGetIdFromVoice", -1, 400002);
    EXPECT_EQ(KindOf(Call("audio_sound_get_asset", {R(400002)})), VALUE_UNDEFINED);

    // Gains come from single precision; names are copies of the wrapper's text.
    KQALFake::SetOutput("KQAL_AudioGetGain", 0.1, 3);
    // 0.1 has no exact binary form, and widening 0.1f gives about 0.100000001, so a comparison
    // with the double 0.1 would fail.
    EXPECT_EQ(Call("audio_sound_get_gain", {R(3)}).val, static_cast<double>(0.1f));
    KQALFake::SetTextOutput("KQAL_AudioGetName", "snd_hit", 3);
    const RValue name = Call("audio_get_name", {R(3)});
    // Fatal because TextOf below reads the value as a string, and a different kind holds none.
    ASSERT_EQ(KindOf(name), VALUE_STRING);
    EXPECT_EQ(TextOf(name), "snd_hit");
    // A real boolean, unlike audio_exists, which answers with a real number. Scripts can see the
    // difference, so the two must not be unified.
    EXPECT_EQ(KindOf(Call("audio_emitter_exists", {R(2)})), VALUE_BOOL);
    EXPECT_EQ(KindOf(Call("audio_sound_get_audio_group", {R(2)})), VALUE_INT32);

    // A group's assets: Int32 ids in the wrapper's order.
    KQALFake::SetOutput("KQAL_GroupGetAssetCount", 2);
    const RValue assets = Call("audio_group_get_assets", {R(1)});
    ASSERT_EQ(KindOf(assets), VALUE_ARRAY);
    ASSERT_EQ(assets.pArray->GetLength(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(KindOf(*assets.pArray->GetElement(i)), VALUE_INT32);
        // The fake hands out the ids 100, 101 and so on, which makes a wrong order visible.
        EXPECT_EQ(assets.pArray->GetElement(i)->v32, 100 + i);
    }
    KQALFake::SetOutput("KQAL_GroupGetAssetCount", 0);
    const RValue none = Call("audio_group_get_assets", {R(1)});
    ASSERT_EQ(KindOf(none), VALUE_ARRAY);
    // A group without assets gives an empty array, not undefined, so a script can loop over the
    // result without a check.
    EXPECT_EQ(none.pArray->GetLength(), 0);
}

TEST_F(SoundBuiltins, WithAudioOffTheKindsStayAndTheLibraryIsNotAsked)
{
    Audio_SetDisabled(true);
    // Comes after the switch, so the final check for zero calls covers only the built-ins called
    // below.
    KQALFake::Reset();
    const RValue buffer = Call("audio_create_buffer_sound", {R(0), R(1), R(44100), R(0), R(16), R(0)});
    ASSERT_EQ(KindOf(buffer), VALUE_REF);
    // The failure value keeps the sound kind: a reference with index -1, not a plain number.
    EXPECT_EQ(buffer.v64, SoundRef(-1).v64);
    const RValue initialised = Call("audio_system_is_initialised");
    EXPECT_EQ(KindOf(initialised), VALUE_BOOL);
    // Stays true with audio off, so a script that waits for the audio system to be initialised
    // does not wait forever.
    EXPECT_EQ(initialised.val, 1);
    // The play function fails with a plain -1 here, where the buffer function above gives a
    // reference.
    EXPECT_EQ(Call("audio_play_sound", {SoundRef(3), R(0), R(0)}).val, -1);
    EXPECT_EQ(KindOf(Call("audio_sound_get_asset", {R(400001)})), VALUE_UNDEFINED);
    EXPECT_EQ(KQALFake::Calls().size(), 0u);
    // The switch is set outside the fixture's own members, so the test puts it back itself.
    Audio_SetDisabled(false);
}

TEST_F(SoundBuiltins, MusicFunctionsOnlyLogTheirDeprecation)
{
    for (const char* name : {"audio_play_music", "audio_stop_music", "audio_pause_music", "audio_resume_music",
                             "audio_music_gain", "audio_music_is_playing"})
    {
        SCOPED_TRACE(name);
        // The captured text grows with each call, and the check below expects exactly one line, so
        // it is emptied for every name.
        ConsoleCapture::Text().clear();
        KQALFake::Reset();
        // Two arguments are passed whatever the registered count, for example to audio_stop_music
        // with its count of 0. The result must be the same, as these functions do not use them.
        const RValue result = Call(name, {R(1), R(1)});
        EXPECT_EQ(Console(), std::string(name) + " :: deprecated function\n");
        EXPECT_EQ(KQALFake::Calls().size(), 0u);
        // The one query among the six still answers, with false; the others give undefined.
        if (std::string(name) == "audio_music_is_playing")
        {
            EXPECT_EQ(KindOf(result), VALUE_BOOL);
            EXPECT_EQ(result.val, 0);
        }
        else
            EXPECT_EQ(KindOf(result), VALUE_UNDEFINED);
    }
}

TEST_F(SoundBuiltins, ArgumentsReachTheLibraryInTheWrappersOrder)
{
    // callArgs is the fake's text of one call, its values in the order the library receives them,
    // which need not be the order of the script's arguments.
    struct Case
    {
        const char* builtin;
        std::vector<RValue> args;
        const char* call;
        const char* callArgs;
    };
    const std::vector<Case> cases = {
        // The fade time is read third but comes first.
        {"audio_sound_gain", {R(7), R(0.5), R(250)}, "KQAL_AudioSetGain", "7 250 0.5"},
        {"audio_group_set_gain", {R(2), R(0.25), R(100)}, "KQAL_GroupSetGain", "2 100 0.25"},
        // The listener-less forms speak to listener 0.
        {"audio_listener_position", {R(1), R(2), R(3)}, "KQAL_ListenerSetPosition", "0 1 2 3"},
        {"audio_listener_set_position", {R(2), R(1), R(2), R(3)}, "KQAL_ListenerSetPosition", "2 1 2 3"},
        {"audio_listener_orientation", {R(1), R(2), R(3), R(4), R(5), R(6)}, "KQAL_ListenerSetOrientation",
         "0 1 2 3 4 5 6"},
        {"audio_listener_set_orientation", {R(1), R(1), R(2), R(3), R(4), R(5), R(6)},
         "KQAL_ListenerSetOrientation", "1 1 2 3 4 5 6"},
        {"audio_master_gain", {R(0.5)}, "KQAL_ListenerSetGain", "0 0.5"},
        {"audio_set_master_gain", {R(3), R(0.5)}, "KQAL_ListenerSetGain", "3 0.5"},
        {"audio_emitter_falloff", {R(4), R(10), R(200), R(1.5)}, "KQAL_EmitterSetFalloff", "4 10 200 1.5"},
        {"audio_sound_set_listener_mask", {R(5), R(6)}, "KQAL_AudioSetListenerMask", "5 6"},
        // Scripts always ask for the queue's events (format 4, buffer_s16, is two bytes a sample).
        {"audio_create_play_queue", {R(4), R(22050), R(1)}, "KQAL_QueueCreate", "bps=2 rate=22050 layout=1 report=1"},
        {"audio_play_in_sync_group", {R(2), SoundRef(9), R(0), R(0)}, "KQAL_SyncGroupAddSound", "2 9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.builtin);
        KQALFake::Reset();
        EXPECT_EQ(ErrorOf([&] { Call(c.builtin, c.args); }), "");
        // Comparing with a list of one text also fails when the library is called twice. For the
        // sync group case it shows that only the group and the sound index, "2 9", are handed on.
        EXPECT_EQ(KQALFake::ArgsOf(c.call), std::vector<std::string>({c.callArgs}));
    }
    // A looping sync group is one of a positive argument.
    for (const auto& [arg, looping] : std::vector<std::pair<double, const char*>>{{2, "1"}, {0, "0"}, {-1, "0"}})
    {
        KQALFake::Reset();
        Call("audio_create_sync_group", {R(arg)});
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_SyncGroupCreate").size(), 1u) << arg;
        // Only the first character of the call's text is compared, which is the looping flag: 2
        // becomes 1, while 0 and -1 become 0. It reads the latest call of all, so creating a group
        // must not be followed by another library call.
        EXPECT_EQ(KQALFake::Calls().back().args.substr(0, 1), looping) << arg;
    }
}

TEST_F(SoundBuiltins, ALiveWallpaperCountsNoRecorders)
{
    KQALFake::SetOutput("KQAL_InputGetCount", 2);
    EXPECT_EQ(Call("audio_get_recorder_count").v32, 2);
    CommandLine_Parse("-wallpaper");
    // Clears the count left by the first query, so the check for 0 calls at the end covers only
    // the second one.
    KQALFake::Reset();
    const RValue count = Call("audio_get_recorder_count");
    // Cleared before the checks, so the switch does not stay set for the tests that run later.
    CommandLine_Clear();
    EXPECT_EQ(KindOf(count), VALUE_INT32);
    EXPECT_EQ(count.v32, 0);
    // The value 0 alone could also come from the fake; the missing call shows that the built-in
    // decided it without asking the library.
    EXPECT_EQ(KQALFake::CallCount("KQAL_InputGetCount"), 0);
}
