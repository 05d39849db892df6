// The gachapon unlock screens and the not-enough-tickets popup, pushed over a stand-in hub state
// that owns a real machine and page turner and fills the view white: the phase timeline with its
// bus events and camera effects, the ignored input, the open and close steps with the save, the
// rotodisc and background differences, the backdrop surface's life, the popup's close rules, and
// the pixels of each on EGL.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "BuiltinRecorder.h"
#include "GLTest.h"
#include "HeldButtons.h"
#include "GameSurface.h"
#include "Graphics/Graphics_Surface.h"
#include "ServiceGame.h"
#include "host/Clock.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Log;
using gamefixture::Number;
using gamefixture::Real;
using servicegame::ServiceGame;

constexpr double kUnlockScrGrey = 14935011;

// Method stand-ins that log "<mName of self or tag>:<what>".
template <const char* What> void UnlockScrLogCall(RValue* result, QFLObject* self, QFLObject*, int32_t, RValue*)
{
    result->Clear();
    std::string line = std::string(What);
    // A clean-up notes the last message waiting on the bus when it runs.
    if (line.find("Cleanup") != std::string::npos)
    {
        const RValue bus = qfl::Get(Builtin("instance_find", {game::obj::o_GameManager.Ref(), qfl::Real(0)}),
                                    game::var::mMessageBus);
        const RValue queue = qfl::Get(bus, game::var::mEventQueue);
        const RValue tail = Builtin("ds_queue_tail", {queue});
        line += " after " + TextOf(qfl::Get(tail, game::var::evt));
    }
    (void)self;
    Log().push_back(line);
}
inline constexpr char kUnlockScrClouds[] = "clouds:Cleanup", kUnlockScrPanel[] = "panel:Cleanup",
                      kUnlockScrCloudStep[] = "clouds:Update", kUnlockScrMusic[] = "music:Update",
                      kUnlockScrJumpUpdate[] = "jump:Update", kUnlockScrJumpDraw[] = "jump:Draw";

// Microseconds since the epoch of a UTC date.
int64_t UnlockScrDate(int year, int month, int day)
{
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    return static_cast<int64_t>(timegm(&tm)) * 1'000'000;
}

// What one frame showed: the phase after it, the bus lines it delivered, and the camera's shake and
// flash if one was started in it (a flash's fade speed and colour, 0 when none).
struct UnlockScrFrame
{
    double state = -1;
    std::vector<std::string> bus;
    double shake = 0, shakeTime = 0, flashSpeed = 0, flashColour = 0;
};

struct UnlockScrHub : ServiceGame
{
    UnlockScrHub()
    {
        heldbuttons::Held().clear();
        if (!game.Ready()) return;
        int32_t id = -1;
        if (!Code_Function_Find("test_unlockscr_clouds", &id))
        {
            Code_Function_Add("test_unlockscr_clouds", UnlockScrLogCall<kUnlockScrClouds>, -1);
            Code_Function_Add("test_unlockscr_panel", UnlockScrLogCall<kUnlockScrPanel>, -1);
            Code_Function_Add("test_unlockscr_cloudstep", UnlockScrLogCall<kUnlockScrCloudStep>, -1);
            Code_Function_Add("test_unlockscr_music", UnlockScrLogCall<kUnlockScrMusic>, -1);
            Code_Function_Add("test_unlockscr_jumpupdate", UnlockScrLogCall<kUnlockScrJumpUpdate>, -1);
            Code_Function_Add("test_unlockscr_jumpdraw", UnlockScrLogCall<kUnlockScrJumpDraw>, -1);
        }
        heldbuttons::Install();
        Builtin("random_set_seed", {qfl::Real(7)});
        if (Number(Builtin("instance_number", {game::obj::o_CameraMan.Ref()})) == 0)
            F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_CameraMan.Ref());
        camera = qfl::ToObject(Builtin("instance_find", {game::obj::o_CameraMan.Ref(), qfl::Real(0)}));
        qfl::SetGlobal(game::glob::saveData, game.Keep(F().New(game::cls::GameSaveData)));
        machine = game.Keep(F().New(game::cls::GachaponMachine));
        qfl::Set(qfl::ToObject(machine), game::var::x, qfl::Real(90));
        qfl::Set(qfl::ToObject(machine), game::var::y, qfl::Real(150));
        pages = game.Keep(F().New(game::cls::UIPageTurner));
        for (int i = 0; i < 3; ++i)
            F().CallMember(pages, game::var::AddPage, qfl::Real(180), qfl::Real(320), qfl::Real(0), qfl::Real(0),
                           Array({qfl::Real(0), qfl::Real(0)}));
        gamefixture::Hooks()["Hub:OnDraw"] = [](QFLObject*)
        {
            Builtin("draw_sprite_ext", {game::spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(-1000), qfl::Real(-1000),
                                        qfl::Real(4000), qfl::Real(4000), qfl::Real(0), qfl::Real(0xFFFFFF),
                                        qfl::Real(1)});
        };
        ClearStack();
        Push(game.State("Hub"));
        Log().clear();
    }
    ~UnlockScrHub() { heldbuttons::Held().clear(); }

    QFLObject* Save() { return qfl::ToObject(qfl::Global(game::glob::saveData)); }
    RValue Screen(qfl::StructClass& cls, double angle = 0)
    {
        qfl::Set(qfl::ToObject(machine), game::var::mAngle, qfl::Real(angle));
        return game.Keep(F().New(cls, machine, pages, qfl::Undefined(), qfl::Undefined(), qfl::Undefined(),
                                 qfl::Undefined()));
    }
    // One frame with the buttons pressed (and the pointer tapped), its bus and camera noted. The
    // camera's shake is cleared first, so that any shake started in the frame lands.
    UnlockScrFrame Step(std::set<std::string> pressed = {}, bool tap = false, const RValue& screen = {})
    {
        for (const qfl::MemberName* m : {&game::var::mShakeOffsetX, &game::var::mShakeOffsetY,
                                         &game::var::mShakeIntensity, &game::var::mShakeDuration})
            qfl::Set(camera, *m, qfl::Real(0));
        const double flashBefore = Real(qfl::Get(camera, game::var::mAlpha));
        Log().clear();
        heldbuttons::Held() = std::move(pressed);
        if (tap)
            game.PressFrame(20, 20);
        else
            game.Tick();
        heldbuttons::Held().clear();
        UnlockScrFrame out;
        out.bus = LogOf("bus:");
        out.shake = Real(qfl::Get(camera, game::var::mShakeIntensity));
        const double left = Real(qfl::Get(camera, game::var::mShakeDuration));
        out.shakeTime = left > 0 ? left + Real(qfl::Global(game::glob::dt2)) : 0;
        // A flash started in the frame raised the camera's alpha.
        if (Real(qfl::Get(camera, game::var::mAlpha)) > flashBefore)
        {
            out.flashSpeed = Real(qfl::Get(camera, game::var::mFadeSpeed));
            out.flashColour = Real(qfl::Get(camera, game::var::mColor));
        }
        if (!qfl::IsUndefined(screen)) out.state = Real(qfl::Get(screen, game::var::mState));
        return out;
    }
    // Frames until the screen's phase is `phase` (at most `limit`); the frames taken.
    int Until(const RValue& screen, double phase, int limit = 400)
    {
        int n = 0;
        while (n < limit && Real(qfl::Get(screen, game::var::mState)) != phase)
        {
            Step();
            ++n;
        }
        return n;
    }
    // The screen pushed and brought to the capsule's phase.
    void ToCapsule(const RValue& screen)
    {
        Push(screen);
        ASSERT_LT(Until(screen, 3), 400);
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const RValue states = qfl::Get(Manager(), game::var::mStates);
        const int32_t n = Number(F().Call(game::fn::ds_list_size, states));
        for (int32_t i = 0; i < n; ++i)
            names.push_back(
                TextOf(qfl::Get(F().Call(game::fn::ds_list_find_value, states, qfl::Real(i)), game::var::mName)));
        return names;
    }
    double PageIndex() { return Real(qfl::Get(pages, game::var::mPageIndex)); }

    QFLObject* camera = nullptr;
    RValue machine, pages;
    // The hub's frames draw nothing (their states, bus, camera and recorded draw calls are what the
    // tests read) except where a test reads the pixels.
    gamefixture::UndrawnFrames undrawn;
};

bool UnlockScrHas(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}
size_t UnlockScrIndex(const std::vector<std::string>& lines, const std::string& prefix)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    return lines.size();
}
} // namespace

// The timeline over machines at 0 and 270 degrees (and one from an unseen page at 5400): the spin
// for T, the charge from T with its rumble and 17 ticks, the dispense at T + 2 with its forced
// shake, the capsule ready at T + 2.5; input in phases 0 to 2 changes nothing and is not kept.
TEST(GameUnlockScreens, ThePhasesFollowTheSpinTime)
{
    struct TimelineCase
    {
        double angle, seconds;
    };
    for (const TimelineCase& c : {TimelineCase{0, 1}, TimelineCase{270, 0.625}, TimelineCase{5400, 1}})
    {
        SCOPED_TRACE(c.angle);
        UnlockScrHub hub;
        ASSERT_TRUE(hub.Ready());
        const RValue screen = hub.Screen(game::cls::CharacterUnlockState, c.angle);
        hub.Push(screen);
        EXPECT_EQ(Real(qfl::Get(screen, game::var::mGachaponAngle)), std::fmod(c.angle, 360));
        EXPECT_EQ(Real(qfl::Get(hub.machine, game::var::mAngle)), std::fmod(c.angle, 360));
        std::vector<UnlockScrFrame> frames;
        double lastState = 0;
        int firstOf[4] = {-1, -1, -1, -1};
        for (int i = 1; i <= 300 && lastState < 3; ++i)
        {
            // Every second frame presses "select" and taps: nothing comes of it before phase 3.
            UnlockScrFrame f = i % 2 == 0 ? hub.Step({"select"}, true, screen) : hub.Step({}, false, screen);
            frames.push_back(f);
            for (int p = 1; p <= 3; ++p)
                if (f.state == p && firstOf[p] < 0) firstOf[p] = i;
            lastState = f.state;
        }
        const double t = c.seconds * 60;
        EXPECT_NEAR(firstOf[1], t, 1.01);
        EXPECT_NEAR(firstOf[2], t + 120, 1.01);
        EXPECT_NEAR(firstOf[3], t + 150, 1.01);

        std::vector<std::string> bus;
        for (const UnlockScrFrame& f : frames)
            bus.insert(bus.end(), f.bus.begin(), f.bus.end());
        std::vector<std::string> ticks;
        for (const std::string& line : bus)
            if (line.rfind("bus:42 ", 0) == 0) ticks.push_back(line);
        ASSERT_EQ(ticks.size(), 17u);
        for (int b = 0; b < 17; ++b)
            EXPECT_EQ(ticks[b], "bus:42 {\"beat\":" + std::to_string(b) + ".0}");
        EXPECT_EQ(bus.front(), "bus:41 -4.0");
        EXPECT_EQ(std::count(bus.begin(), bus.end(), "bus:43 -4.0"), 1);
        EXPECT_FALSE(UnlockScrHas(bus, "bus:44")) << "no press is kept for phase 3";

        for (size_t i = 0; i + 1 < frames.size(); ++i)
        {
            const UnlockScrFrame& f = frames[i];
            const double before = i > 0 ? frames[i - 1].state : 0;
            if (before == 1 && f.state == 1)
            {
                EXPECT_DOUBLE_EQ(f.shake, 0.0035) << "charge frame " << i;
                EXPECT_NEAR(f.shakeTime, 0.1, 1e-9) << "charge frame " << i;
            }
            if (before == 1 && f.state == 2)
            {
                EXPECT_DOUBLE_EQ(f.shake, 0.025) << "the dispense";
                EXPECT_NEAR(f.shakeTime, 0.25, 1e-9);
            }
            if (f.state == 0) { EXPECT_EQ(f.shake, 0) << "no rumble while spinning"; }
        }
        // The capsule waits: a frame without input keeps phase 3.
        EXPECT_EQ(hub.Step({}, false, screen).state, 3);
    }
}

// The open step on a new save, by choice: event 44, the forced shake and the grey flash, then the
// unlock's event 71; the 10 tickets paid; the choice and its time stamp only for a fixed choice;
// the idle sprite at 10 frames a second. The close step: event 45, the next page, the pop, one
// save (85) before the exit's 70 with an empty struct. A press during the reveal is not kept.
TEST(GameUnlockScreens, TheCharacterScreenOpensPaysAndCloses)
{
    for (double choice : {0.0, -1.0, -2.0})
    {
        SCOPED_TRACE(choice);
        UnlockScrHub hub;
        ASSERT_TRUE(hub.Ready());
        host::TestWallClock wall(UnlockScrDate(2026, 3, 14));
        const double now = Real(Builtin("date_current_datetime"));
        QFLObject* save = hub.Save();
        ASSERT_NEAR(Real(qfl::Get(save, game::var::tickets)), 10, 1e-9);
        qfl::Set(save, game::var::characterIndex, qfl::Real(choice));
        qfl::Set(save, game::var::characterTimeStamp, qfl::Real(5));
        const RValue screen = hub.Screen(game::cls::CharacterUnlockState);
        hub.ToCapsule(screen);
        const double page = hub.PageIndex();

        const UnlockScrFrame open = hub.Step({"select"}, false, screen);
        EXPECT_EQ(open.state, 4);
        ASSERT_GE(open.bus.size(), 2u);
        EXPECT_EQ(open.bus[0], "bus:44 -4.0");
        EXPECT_EQ(open.bus[1], "bus:71 {}");
        EXPECT_DOUBLE_EQ(open.shake, 0.025);
        EXPECT_NEAR(open.shakeTime, 0.25, 1e-9);
        EXPECT_DOUBLE_EQ(open.flashSpeed, 1);
        EXPECT_EQ(open.flashColour, kUnlockScrGrey);
        EXPECT_NEAR(Real(qfl::Get(save, game::var::tickets)), 0, 1e-9);
        const double picked = Real(qfl::Get(screen, game::var::mUnlockedCharIndex));
        EXPECT_GT(picked, 0);
        EXPECT_TRUE(qfl::Truth(hub.F().Call(game::qfl_Script_is_character_unlocked, qfl::Real(picked))));
        EXPECT_EQ(Real(qfl::Get(save, game::var::characterIndex)), choice >= 0 ? picked : choice);
        if (choice >= 0)
            EXPECT_NEAR(Real(qfl::Get(save, game::var::characterTimeStamp)), now, 1e-9);
        else
            EXPECT_EQ(Real(qfl::Get(save, game::var::characterTimeStamp)), 5);
        const std::string name =
            TextOf(hub.F().Call(game::qfl_Script_get_character_asset_name, qfl::Real(picked)));
        const RValue sprite = qfl::Get(screen, game::var::mCharSprite);
        EXPECT_EQ(Real(sprite), Real(Builtin("asset_get_index", {qfl::Text(("s_" + name + "Idle").c_str())})));
        ASSERT_GE(Real(sprite), 0);

        // The reveal: the idle frames at floor(10 t) mod 4; a press now is not kept.
        for (int i = 0; i < 40; ++i)
        {
            BuiltinRecorder recorder({"draw_sprite_ext"});
            const UnlockScrFrame f = i == 3 ? hub.Step({"select"}, true, screen) : hub.Step({}, false, screen);
            EXPECT_FALSE(UnlockScrHas(f.bus, "bus:45"));
            const double elapsed = Real(qfl::Get(screen, game::var::mElapsed));
            int drawn = 0;
            for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
                if (call.Real(0) == Real(sprite))
                {
                    ++drawn;
                    EXPECT_EQ(call.Real(1), std::fmod(std::floor(10 * elapsed), 4)) << "frame " << i;
                    EXPECT_EQ(call.Real(4), Real(qfl::Get(screen, game::var::mCharScale)));
                }
            EXPECT_EQ(drawn, 1) << "frame " << i;
        }
        EXPECT_EQ(Real(qfl::Get(screen, game::var::mState)), 5);
        EXPECT_NEAR(Real(qfl::Get(screen, game::var::mCharScale)), 5, 1e-9);

        const UnlockScrFrame close = hub.Step({}, true, screen);
        EXPECT_EQ(hub.Names(), std::vector<std::string>{"Hub"});
        EXPECT_EQ(hub.PageIndex(), page + 1);
        EXPECT_DOUBLE_EQ(close.flashSpeed, 2);
        const std::vector<std::string>& bus = close.bus;
        EXPECT_EQ(bus.size() > 0 ? bus[0] : "", "bus:45 -4.0");
        EXPECT_EQ(std::count(bus.begin(), bus.end(), "bus:85 -4.0"), 1) << "one save";
        EXPECT_LT(UnlockScrIndex(bus, "bus:85"), UnlockScrIndex(bus, "bus:70"));
        EXPECT_TRUE(UnlockScrHas(bus, "bus:70 {}"));
    }
}

// A saved special character with its flag set: the unlock replaces the choice and clears both
// flags, so that the saved file, read again at start-up, keeps the new character.
TEST(GameUnlockScreens, AnUnlockOverASpecialCharacterSurvivesTheStartUp)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    QFLObject* save = hub.Save();
    qfl::Set(save, game::var::characterIndex, qfl::Real(45));
    qfl::Set(save, game::var::isPlayingDeVuziro, qfl::Bool(true));
    const RValue screen = hub.Screen(game::cls::CharacterUnlockState);
    hub.ToCapsule(screen);
    hub.Step({"select"}, false, screen);
    hub.Until(screen, 5);
    hub.Step({"select"}, false, screen);
    const double picked = Real(qfl::Get(screen, game::var::mUnlockedCharIndex));
    ASSERT_GE(picked, 0);

    const RValue loaded = hub.game.Keep(hub.F().New(game::cls::GameSaveData));
    hub.F().CallMember(loaded, game::var::LoadFromFile);
    QFLObject* record = qfl::ToObject(loaded);
    // The start-up's rule: a set flag puts its special character back.
    double index = Real(qfl::Get(record, game::var::characterIndex));
    if (qfl::Truth(qfl::Get(record, game::var::isPlayingDoriziRazaz)))
        index = 44;
    else if (qfl::Truth(qfl::Get(record, game::var::isPlayingDeVuziro)))
        index = 45;
    EXPECT_EQ(index, picked);
}

// Nothing left to unlock (the picker's -1): no payment, no unlock, no reveal; the next press closes.
TEST(GameUnlockScreens, NothingLockedPaysNothingAndCloses)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    QFLObject* save = hub.Save();
    const RValue all = Builtin("array_create", {qfl::Real(0)});
    for (int i = 0; i < 46; ++i)
        Builtin("array_push", {all, qfl::Real(i)});
    qfl::Set(save, game::var::unlockedCharacters, all);
    ASSERT_EQ(Real(hub.F().Call(game::qfl_Script_get_random_locked_character)), -1);
    const RValue screen = hub.Screen(game::cls::CharacterUnlockState);
    hub.ToCapsule(screen);
    const UnlockScrFrame open = hub.Step({"select"}, false, screen);
    EXPECT_EQ(open.state, 5);
    EXPECT_FALSE(UnlockScrHas(open.bus, "bus:71"));
    EXPECT_NEAR(Real(qfl::Get(save, game::var::tickets)), 10, 1e-9);
    EXPECT_EQ(Real(qfl::Get(save, game::var::characterIndex)), 0);
    EXPECT_EQ(Real(qfl::Get(screen, game::var::mSunnySurface)), -4) << "no reveal drawn";
    hub.Step({"select"}, false, screen);
    EXPECT_EQ(hub.Names(), std::vector<std::string>{"Hub"});
}

// The rotodisc screen: the price of 15 (more than a new save's 10), paid; a random choice (-1)
// kept; the still reveal at scale 4 on frame 0 at the capsule's height.
TEST(GameUnlockScreens, TheRotodiscScreenPaysFifteenAndShowsTheDiscStill)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    QFLObject* save = hub.Save();
    EXPECT_EQ(Real(hub.F().Call(game::qfl_Script_get_rotodisc_unlock_cost)), 15);
    EXPECT_LT(Real(qfl::Get(save, game::var::tickets)), 15) << "a new save cannot pay it";
    qfl::Set(save, game::var::tickets, qfl::Real(15));
    qfl::Set(save, game::var::rotodiscIndex, qfl::Real(-1));
    qfl::Set(save, game::var::characterTimeStamp, qfl::Real(5));
    const RValue screen = hub.Screen(game::cls::RotodiscUnlockState);
    hub.ToCapsule(screen);
    const UnlockScrFrame open = hub.Step({}, true, screen);
    EXPECT_EQ(open.state, 4);
    EXPECT_TRUE(UnlockScrHas(open.bus, "bus:71"));
    EXPECT_NEAR(Real(qfl::Get(save, game::var::tickets)), 0, 1e-9);
    EXPECT_EQ(Real(qfl::Get(save, game::var::rotodiscIndex)), -1);
    EXPECT_EQ(Real(qfl::Get(save, game::var::characterTimeStamp)), 5);
    const double picked = Real(qfl::Get(screen, game::var::mUnlockedIndex));
    const RValue sprite = qfl::Get(screen, game::var::mCharSprite);
    EXPECT_EQ(Real(sprite), Real(hub.F().Call(game::qfl_Script_get_rotodisc_sprite, qfl::Real(picked))));
    hub.Until(screen, 5);
    BuiltinRecorder recorder({"draw_sprite_ext"});
    hub.Step({}, false, screen);
    int drawn = 0;
    for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
        if (call.Real(0) == Real(sprite))
        {
            ++drawn;
            EXPECT_EQ(call.Real(1), 0);
            EXPECT_EQ(call.Real(2), Real(hub.F().Call(game::qfl_Script_get_screen_center_x)));
            EXPECT_EQ(call.Real(3), Real(qfl::Get(screen, game::var::mCapsuleY)));
            EXPECT_DOUBLE_EQ(call.Real(4), 4);
        }
    EXPECT_EQ(drawn, 1);
}

// The background screen: 200 cloud steps at the spin-up and the title music's update in every
// frame; the bounce on beats 3 and 4 and its decay; the price 15, then 20; a random background
// kept; the preview panel's y from the layout in every reveal frame; the clouds, then the panel,
// cleaned up after the save and before event 70.
TEST(GameUnlockScreens, TheBackgroundScreenBouncesPaysAndReleasesItsPreview)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    QFLObject* save = hub.Save();
    qfl::Set(save, game::var::tickets, qfl::Real(15));
    qfl::Set(save, game::var::gameBackgroundIndex, qfl::Real(-1));
    EXPECT_EQ(Real(hub.F().Call(game::qfl_Script_get_background_unlock_cost)), 15);
    const RValue screen = hub.Screen(game::cls::BackgroundUnlockState);
    QFLObject* clouds = qfl::ToObject(qfl::Get(screen, game::var::mCloudRenderer));
    QFLObject* panel = qfl::ToObject(qfl::Get(screen, game::var::mGamePanel));
    const RValue realCloudStep = qfl::Get(clouds, game::var::Update);
    qfl::Set(clouds, game::var::Update, gamefixture::BuiltinId("test_unlockscr_cloudstep"));
    QFLObject* music = qfl::ToObject(qfl::Global(game::glob::titleMusicManager));
    qfl::Set(music, game::var::Update, gamefixture::BuiltinId("test_unlockscr_music"));
    Log().clear();
    hub.Push(screen);
    EXPECT_EQ(std::count(Log().begin(), Log().end(), "clouds:Update"), 200);
    qfl::Set(clouds, game::var::Update, realCloudStep);
    for (int i = 0; i < 5; ++i)
    {
        hub.Step({}, false, screen);
        EXPECT_EQ(std::count(Log().begin(), Log().end(), "music:Update"), 1) << "frame " << i;
    }

    struct BeatCase
    {
        double beat, offset, clouds;
    };
    for (const BeatCase& c : {BeatCase{3, 3.25, 6}, BeatCase{4, 2.5, 4}})
    {
        const RValue parameters = hub.Struct({{"beat", qfl::Real(c.beat)}});
        hub.F().CallMember(screen, game::var::OnEvent, hub.Message(55, parameters));
        EXPECT_EQ(Real(qfl::Get(screen, game::var::mBgOffset)), c.offset) << c.beat;
        EXPECT_EQ(Real(qfl::Get(clouds, game::var::additionalOffset)), c.clouds) << c.beat;
    }
    hub.F().CallMember(screen, game::var::OnEvent, hub.Message(56, hub.Struct({{"halfBeat", qfl::Real(1)}})));
    EXPECT_EQ(Real(qfl::Get(screen, game::var::mBgOffset)), 2.5) << "a half beat moves nothing";
    qfl::Set(qfl::ToObject(screen), game::var::mBgOffset, qfl::Real(3.25));
    hub.Step({}, false, screen);
    EXPECT_NEAR(Real(qfl::Get(screen, game::var::mBgOffset)), 3.25 * (1 - 5.0 / 60), 1e-3);

    hub.Until(screen, 3);
    const UnlockScrFrame open = hub.Step({"select"}, false, screen);
    EXPECT_TRUE(UnlockScrHas(open.bus, "bus:71"));
    EXPECT_NEAR(Real(qfl::Get(save, game::var::tickets)), 0, 1e-9);
    EXPECT_EQ(Real(hub.F().Call(game::qfl_Script_get_background_unlock_cost)), 20);
    EXPECT_EQ(Real(qfl::Get(save, game::var::gameBackgroundIndex)), -1);
    EXPECT_EQ(Number(Builtin("array_length", {qfl::Get(save, game::var::unlockedBackgrounds)})), 2);

    const RValue layout = qfl::Global(game::glob::uiLayoutConfigManager);
    for (int i = 0; i < 30; ++i)
    {
        if (i == 15)
            Builtin("ds_map_replace", {qfl::Get(layout, game::var::mValues), qfl::Text("BackgroundUnlockStateOffset"),
                                       qfl::Real(33)});
        hub.Step({}, false, screen);
        const double expected =
            26 + Real(hub.F().Call(game::qfl_Script_get_offset_y)) +
            Real(hub.F().CallMember(layout, game::var::GetValue, qfl::Text("BackgroundUnlockStateOffset")));
        EXPECT_EQ(Real(qfl::Get(panel, game::var::y)), expected) << "frame " << i;
        if (i >= 15) { EXPECT_EQ(expected, 26 + Real(hub.F().Call(game::qfl_Script_get_offset_y)) + 33); }
    }

    qfl::Set(clouds, game::var::Cleanup, gamefixture::BuiltinId("test_unlockscr_clouds"));
    qfl::Set(panel, game::var::Cleanup, gamefixture::BuiltinId("test_unlockscr_panel"));
    const UnlockScrFrame close = hub.Step({"select"}, false, screen);
    EXPECT_EQ(hub.Names(), std::vector<std::string>{"Hub"});
    const std::vector<std::string> lines = Log();
    const size_t cloudsAt = UnlockScrIndex(lines, "clouds:Cleanup"), panelAt = UnlockScrIndex(lines, "panel:Cleanup");
    ASSERT_LT(cloudsAt, lines.size());
    ASSERT_LT(panelAt, lines.size());
    EXPECT_LT(cloudsAt, panelAt);
    EXPECT_EQ(lines[cloudsAt], "clouds:Cleanup after 85") << "after the save, before 70";
    EXPECT_EQ(lines[panelAt], "panel:Cleanup after 85");
    EXPECT_TRUE(UnlockScrHas(close.bus, "bus:70 {}"));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(screen, game::var::mCloudRenderer)));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(screen, game::var::mGamePanel)));
}

// The backdrop's surface: made once by the first reveal frame, made again after it is dropped,
// freed at the exit; the live surfaces after the pop are those before the push.
TEST(GameUnlockScreens, TheBackdropSurfaceLivesWithTheScreen)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    hub.F().CallMember(hub.machine, game::var::Draw);
    const int32_t live = GR_Surface_Count();
    const RValue screen = hub.Screen(game::cls::RotodiscUnlockState);
    qfl::Set(hub.Save(), game::var::tickets, qfl::Real(15));
    hub.ToCapsule(screen);
    EXPECT_EQ(GR_Surface_Count(), live);
    hub.Step({"select"}, false, screen);
    const RValue first = qfl::Get(screen, game::var::mSunnySurface);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {first})));
    EXPECT_EQ(GR_Surface_Count(), live + 1);
    hub.Step({}, false, screen);
    hub.Step({}, false, screen);
    EXPECT_EQ(Real(qfl::Get(screen, game::var::mSunnySurface)), Real(first)) << "kept from frame to frame";
    EXPECT_EQ(GR_Surface_Count(), live + 1);
    Builtin("surface_free", {first});
    hub.Step({}, false, screen);
    EXPECT_TRUE(qfl::Truth(Builtin("surface_exists", {qfl::Get(screen, game::var::mSunnySurface)})));
    EXPECT_EQ(GR_Surface_Count(), live + 1);
    hub.Until(screen, 5);
    hub.Step({"select"}, false, screen);
    EXPECT_EQ(hub.Names(), std::vector<std::string>{"Hub"});
    EXPECT_EQ(Real(qfl::Get(screen, game::var::mSunnySurface)), -4);
    EXPECT_EQ(GR_Surface_Count(), live);
}

// The popup: event 40 on entry; "select" in the first 0.25 s does nothing; then "select", "quit"
// or both at once pop it exactly once; the machine turns by dt x 90 (below one turn) and stands
// still while paused; the text starts at the centre and follows mTextY to -24; a jump button is
// updated after the close test and drawn last, an undefined one neither.
TEST(GameUnlockScreens, ThePopupClosesOnceAfterItsEntry)
{
    const std::vector<std::set<std::string>> closers = {{"select"}, {"quit"}, {"select", "quit"}};
    for (const auto& closer : closers)
        for (bool withJump : {false, true})
        {
            SCOPED_TRACE(std::to_string(closer.size()) + *closer.begin() + (withJump ? " jump" : ""));
            UnlockScrHub hub;
            ASSERT_TRUE(hub.Ready());
            RValue jump = qfl::Undefined();
            if (withJump)
            {
                jump = hub.Struct({});
                qfl::Set(qfl::ToObject(jump), game::var::Update, gamefixture::BuiltinId("test_unlockscr_jumpupdate"));
                qfl::Set(qfl::ToObject(jump), game::var::Draw, gamefixture::BuiltinId("test_unlockscr_jumpdraw"));
            }
            qfl::Set(qfl::ToObject(hub.machine), game::var::mAngle, qfl::Real(359));
            const RValue popup = hub.game.Keep(hub.F().New(game::cls::NotEnoughTicketsState, hub.machine,
                                                           qfl::Undefined(), qfl::Undefined(), jump, qfl::Undefined()));
            hub.Push(popup);
            const RValue text = qfl::Get(popup, game::var::mText);
            EXPECT_EQ(Real(qfl::At(qfl::Get(text, game::var::offset), 1)), 0) << "the first draw at the centre";

            const double risen = Real(qfl::Get(popup, game::var::mTextY));
            const UnlockScrFrame first = hub.Step({}, false);
            EXPECT_EQ(first.bus.size() > 0 ? first.bus[0] : "", "bus:40 -4.0");
            const double dt = Real(qfl::Global(game::glob::dt));
            EXPECT_GT(dt, 0);
            EXPECT_NEAR(Real(qfl::Get(hub.machine, game::var::mAngle)), std::fmod(359 + dt * 90, 360), 1e-9)
                << "below one turn";
            EXPECT_EQ(Real(qfl::At(qfl::Get(text, game::var::offset), 1)), risen) << "mTextY as the update found it";
            EXPECT_EQ(UnlockScrHas(Log(), "jump:Update"), withJump);
            EXPECT_EQ(UnlockScrHas(Log(), "jump:Draw"), withJump);
            if (withJump)
            {
                EXPECT_LT(UnlockScrIndex(Log(), "Hub:OnDraw"), UnlockScrIndex(Log(), "jump:Draw"));
            }

            for (int i = 0; i < 12; ++i)
                hub.Step({"select"});
            EXPECT_EQ(hub.Names().size(), 2u) << "still entering";
            qfl::SetGlobal(game::glob::pause, qfl::Bool(true));
            const double still = Real(qfl::Get(hub.machine, game::var::mAngle));
            hub.Step();
            hub.Step();
            EXPECT_EQ(Real(qfl::Get(hub.machine, game::var::mAngle)), still) << "paused";
            qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
            hub.Step();
            hub.Step();
            EXPECT_EQ(Real(qfl::Get(popup, game::var::mTextY)), -24);
            EXPECT_EQ(Real(qfl::At(qfl::Get(text, game::var::offset), 1)), -24);

            hub.Step(closer);
            EXPECT_EQ(hub.Names(), std::vector<std::string>{"Hub"}) << "popped exactly once";
            if (withJump)
            {
                EXPECT_GT(UnlockScrIndex(Log(), "jump:Update"), UnlockScrIndex(Log(), "Hub:OnResume"))
                    << "the button is updated after the close test";
            }
        }
}

namespace
{
struct UnlockScrRgb
{
    int r, g, b;
};
UnlockScrRgb UnlockScrPixel(const host::FrameImage& frame, double x, double y)
{
    const uint32_t p = frame.Pixel(static_cast<int32_t>(std::lround(x)), static_cast<int32_t>(std::lround(y)));
    return {static_cast<int>(p & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>((p >> 16) & 0xFF)};
}
testing::AssertionResult UnlockScrNear(const UnlockScrRgb& a, const UnlockScrRgb& b, int tolerance)
{
    if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.r << ", " << a.g << ", " << a.b << ") is not (" << b.r << ", "
                                       << b.g << ", " << b.b << ")";
}
host::FrameImage UnlockScrCapture(UnlockScrHub& hub, const std::string& tag)
{
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    {
        const gamefixture::DrawnFrames drawn;
        hub.Step();
    }
    EAGLView_Get()->RemoveSink(&capture);
    host::FrameImage frame = capture.Last();
    GLTest_WritePng(frame, tag);
    return frame;
}
} // namespace

// On EGL over the white hub: the charge behind the full veil; the revealed rays, in a wedge at 6
// degrees and not at 19; the popup's dark layer.
TEST(GameUnlockScreens, ThePixelsOfTheVeilsTheRaysAndThePopup)
{
    UnlockScrHub hub;
    ASSERT_TRUE(hub.Ready());
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    const double vw = Real(Builtin("camera_get_view_width", {camera}));
    const RValue screen = hub.Screen(game::cls::CharacterUnlockState, 270);
    hub.Push(screen);
    hub.game.Frames(59);
    ASSERT_EQ(Real(qfl::Get(screen, game::var::mState)), 1);
    const host::FrameImage charge = UnlockScrCapture(hub, "unlock-charge");
    const double k = charge.width / vw;
    EXPECT_TRUE(UnlockScrNear(UnlockScrPixel(charge, 4 * k, 4 * k), {227, 227, 227}, 2));

    hub.Until(screen, 3);
    hub.Step({"select"}, false, screen);
    hub.Until(screen, 5);
    hub.game.Frames(70); // the open step's flash has faded
    qfl::Set(qfl::ToObject(screen), game::var::mCharScale, qfl::Real(0));
    qfl::Set(qfl::ToObject(qfl::Get(screen, game::var::mSunnyBG)), game::var::mAngle, qfl::Real(0.4));
    const host::FrameImage rays = UnlockScrCapture(hub, "unlock-rays");
    const double cx = rays.width / 2.0, cy = rays.height / 2.0, pi = std::acos(-1.0);
    auto at = [&](double degrees)
    { return UnlockScrPixel(rays, cx + 60 * k * std::cos(degrees * pi / 180), cy - 60 * k * std::sin(degrees * pi / 180)); };
    EXPECT_TRUE(UnlockScrNear(at(6), {244, 189, 138}, 2));
    EXPECT_TRUE(UnlockScrNear(at(19), {227, 227, 227}, 2));

    // The revealed frame on black, under an opaque veil and a translucent one, is the veil and then
    // the rays' surface, cleared to nothing, stretched over it: pixel for pixel.
    const double vh = Real(Builtin("camera_get_view_height", {camera}));
    const int32_t w = static_cast<int32_t>(vw), h = static_cast<int32_t>(vh);
    QFLObject* s = qfl::ToObject(screen);
    for (const double veil : {1.0, 0.5})
    {
        qfl::Set(s, game::var::mBGAlpha, qfl::Real(veil));
        const std::string tag = "unlock-backdrop-veil-" + std::to_string(static_cast<int>(veil * 100));
        const host::FrameImage drawn =
            gamesurface::Draw(w, h, [&] { hub.F().CallMember(screen, game::var::OnDraw); }, tag);
        const host::FrameImage layered = gamesurface::Draw(
            w, h,
            [&]
            {
                hub.F().Call(game::qfl_Script_draw_fullscreen_quad, qfl::Real(kUnlockScrGrey), qfl::Real(veil));
                const RValue rays = Builtin("surface_create", {qfl::Real(vw / 3), qfl::Real(vh / 3)});
                Builtin("surface_set_target", {rays});
                Builtin("draw_clear_alpha", {qfl::Real(0), qfl::Real(0)});
                hub.F().CallMember(qfl::Get(s, game::var::mSunnyBG), game::var::Draw);
                Builtin("surface_reset_target");
                Builtin("draw_surface_stretched", {rays, hub.F().Call(game::qfl_Script_get_screen_left),
                                                   hub.F().Call(game::qfl_Script_get_screen_top), qfl::Real(vw),
                                                   qfl::Real(vh)});
                Builtin("surface_free", {rays});
            },
            tag + "-layered");
        int32_t differing = 0;
        for (size_t i = 0; i < drawn.rgba.size() && i < layered.rgba.size(); ++i)
            differing += drawn.rgba[i] != layered.rgba[i] ? 1 : 0;
        EXPECT_EQ(differing, 0) << "veil " << veil;
        EXPECT_EQ(drawn.rgba.size(), layered.rgba.size());
    }
    qfl::Set(s, game::var::mBGAlpha, qfl::Real(1));
    hub.Step({"select"}, false, screen);

    const RValue popup = hub.game.Keep(hub.F().New(game::cls::NotEnoughTicketsState, hub.machine, qfl::Undefined(),
                                                   qfl::Undefined(), qfl::Undefined(), qfl::Undefined()));
    hub.Push(popup);
    hub.game.Frames(30);
    const host::FrameImage dark = UnlockScrCapture(hub, "not-enough-tickets");
    EXPECT_TRUE(UnlockScrNear(UnlockScrPixel(dark, 4 * k, 4 * k), {49, 49, 49}, 2));
}
