// The game-play state on the real engine in the play room: its construction on touch and desktop
// builds, the round set-up of each mode, the round announcement, the frame update (pause, the
// one-time event, the clamp, the decays and the touch controls), the bus handling and scoring,
// the exit and the soundness of early messages, repeated room starts and odd saves; the frame's
// drawing by the pixels of the real frame and the draws it makes (fill, layers, death quad and
// score, pickups, after-images, the panel's place, the interface over it, the two banners).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "GLTest.h"
#include "BuiltinRecorder.h"
#include "GameFixture.h"
#include "PlayerField.h"
#include "WidgetTouch.h"
#include "../../game/scripts/BuildAnswers.h"
#include "IO/IO_Pause.h"
#include "host/Frame.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

double PlayNum(const RValue& object, const qfl::MemberName& member)
{
    return Real(qfl::Get(object, member));
}
bool PlayFlag(const RValue& object, const qfl::MemberName& member)
{
    return qfl::Truth(qfl::Get(object, member));
}
std::string PlayClass(const RValue& value)
{
    QFLObject* object = qfl::ToObject(value);
    return object != nullptr && object->m_className != nullptr ? object->m_className : "?";
}
int32_t PlayCount(const RValue& object)
{
    return Number(Builtin("instance_number", {object}));
}

// A round of a mode in the play room: the splash is left, the managers record what the state
// forwards to them ("ingame:<evt>"), a listener of the game manager records what is posted, and
// the state is made the stack's state and started by its room's start.
class PlayRound
{
  public:
    explicit PlayRound(const RValue& mode = qfl::Real(0), bool start = true)
        : field(game::rm::play.index, Number(qfl::IsUndefined(mode) ? qfl::Real(0) : mode) % 3), game(field.game)
    {
        if (!game.Ready()) return;
        game.RecordManagers();
        listener = game.Listener();
        listenerName = gamefixture::TextOfValue(listener);
        Builtin("ds_list_add", {qfl::Get(game::obj::o_GameManager.Ref(), game::var::mListeners), listener});
        state = game.Keep(F().New(game::cls::GamePlayState, mode));
        if (!start) return;
        F().CallMember(Manager(), game::var::ChangeState, state);
        game.Frames(2);
        gamefixture::Log().clear();
    }
    bool Ready() const { return game.Ready(); }
    qfl::Frame& F() { return game.Call().frame; }
    QFLObject* S() { return qfl::ToObject(state); }
    RValue Get(const qfl::MemberName& member) { return qfl::Get(S(), member); }
    double Num(const qfl::MemberName& member) { return Real(Get(member)); }
    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    // The events posted since the log was last cleared.
    std::vector<int32_t> Posted()
    {
        std::vector<int32_t> evts;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(listenerName + ":", 0) == 0) evts.push_back(std::stoi(line.substr(listenerName.size() + 1)));
        return evts;
    }
    // The events the state forwarded to the in-game music manager.
    std::vector<std::string> Heard(const std::string& who)
    {
        std::vector<std::string> lines;
        for (const std::string& line : gamefixture::Log())
            if (line.rfind(who + ":", 0) == 0) lines.push_back(line);
        return lines;
    }
    // A bus message of `evt` with `parameters`, handed to the state's OnEvent.
    void Event(double evt, const RValue& parameters = qfl::Real(-4))
    {
        F().CallMember(state, game::var::OnEvent, F().New(game::cls::Message, qfl::Real(evt), parameters));
    }
    // Event 11 for a jump over n rotodiscs at positions (10 i + 5, 100 + i).
    void Landing(int32_t n, const RValue& hype = qfl::Bool(false))
    {
        const RValue array = Builtin("array_create", {qfl::Real(0)});
        for (int32_t i = 0; i < n; ++i)
        {
            const RValue record = Builtin("array_create", {qfl::Real(4), qfl::Real(0)});
            Builtin("array_set", {record, qfl::Real(0), qfl::Real(10 * i + 5)});
            Builtin("array_set", {record, qfl::Real(1), qfl::Real(100 + i)});
            Builtin("array_set", {array, qfl::Real(i), record});
        }
        Event(11, Struct({{&game::var::array, array}, {&game::var::hypeMode, hype}}));
    }
    static RValue Struct(std::initializer_list<std::pair<const qfl::MemberName*, RValue>> members)
    {
        RValue value;
        QFLObject* made = RValue_NewStruct(&value);
        for (const auto& [member, v] : members)
            qfl::Set(made, *member, v);
        return value;
    }

    playerfield::PlayerField field;
    gamefixture::Game& game;
    RValue state, listener;
    std::string listenerName;
};

void PlayTate(bool tate)
{
    Builtin("variable_instance_set", {game::obj::o_ScreenResizer.Ref(), qfl::Text("mTateMode"), qfl::Bool(tate)});
}

RValue PlayerMember(const qfl::MemberName& member)
{
    return qfl::Get(game::obj::o_Player.Ref(), member);
}
} // namespace

// Construction on touch and desktop builds: the mode (missing, undefined and out of range play
// classic), the panel scale, the five touch controls in their order or none, and one screen border
// only when none exists.
TEST(GamePlayState, ConstructsPerBuild)
{
    using game::build::Answer;
    struct BuildCase
    {
        bool desktop, tate;
        double scale;
    };
    for (const BuildCase c : {BuildCase{false, false, 1}, BuildCase{false, true, 1.225}, BuildCase{true, false, 1.225}})
    {
        SCOPED_TRACE(std::string(c.desktop ? "desktop" : "touch") + (c.tate ? " tate" : ""));
        game::build::ForcedBuildAnswer desktop(Answer::is_targeting_desktop, c.desktop);
        PlayRound round(qfl::Undefined(), false);
        ASSERT_TRUE(round.Ready());
        PlayTate(c.tate);
        const RValue made = round.game.Keep(round.F().New(game::cls::GamePlayState, qfl::Undefined()));
        const RValue second = round.game.Keep(round.F().New(game::cls::GamePlayState, qfl::Real(7)));
        EXPECT_EQ(PlayNum(made, game::var::mMode), 0);
        EXPECT_EQ(PlayNum(second, game::var::mMode), 0) << "an unknown mode plays classic";
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(made, game::var::mName)), "GamePlayState");
        EXPECT_NEAR(PlayNum(made, game::var::mPanelScale), c.scale, 1e-9);
        EXPECT_EQ(PlayCount(game::obj::o_ScreenBorder.Ref()), c.desktop ? 1 : 0) << "one border for three states";
        const qfl::MemberName* controls[] = {&game::var::mLeftButton, &game::var::mRightButton, &game::var::mJumpButton,
                                             &game::var::mMovementZone, &game::var::mPauseButton};
        for (const qfl::MemberName* member : controls)
            EXPECT_EQ(qfl::IsUndefined(qfl::Get(made, *member)), c.desktop);
        if (!c.desktop)
        {
            EXPECT_EQ(PlayClass(qfl::Get(made, game::var::mMovementZone)), "MovementInputZone");
            EXPECT_EQ(qfl::ToObject(qfl::Get(qfl::Get(made, game::var::mMovementZone), game::var::mLeftButton)),
                      qfl::ToObject(qfl::Get(made, game::var::mLeftButton)));
            const RValue pause = qfl::Get(made, game::var::mPauseButton);
            EXPECT_TRUE(qfl::Equal(Builtin("array_get", {qfl::Get(pause, game::var::sprites), qfl::Real(0)}),
                                   game::spr::spr_btn_pause.Ref()));
        }
        for (const qfl::MemberName* member : {&game::var::mRotoSpawner, &game::var::mGameModeBuilder,
                                              &game::var::mBgMusicBars, &game::var::mGlitchPlayerImageSpawner})
            EXPECT_TRUE(qfl::IsUndefined(qfl::Get(made, *member)));
        EXPECT_EQ(PlayClass(qfl::Get(made, game::var::mComboText)), "FlavorText");
        EXPECT_EQ(PlayNum(qfl::Get(made, game::var::mScoreMultiplierText), game::var::yEnd), 154);
    }
}

// The round's background: a saved index of 0 or more is kept, a negative one takes a random
// unlocked background.
TEST(GamePlayState, TakesTheSavedOrARandomBackground)
{
    PlayRound round(qfl::Real(0), false);
    ASSERT_TRUE(round.Ready());
    const RValue save = qfl::Global(game::glob::saveData);
    for (const double saved : {0.0, -1.0})
    {
        qfl::Set(qfl::ToObject(save), game::var::gameBackgroundIndex, qfl::Real(saved));
        const RValue made = round.game.Keep(round.F().New(game::cls::GamePlayState));
        EXPECT_EQ(PlayNum(made, game::var::mBgIndex), 0) << saved;
    }
}

// The set-up of each mode at the room start, one row per mode: the spawner and its range, the
// beat interval, the music bars, the pickup object, the multiplier rule (2 for true and 0.6 only
// in barrage), the glitch spawner only in phantom, the barrage player's emitter, the effect
// manager's mode, the mode's pools, the background, one camera, the touch areas, the pause
// button's place, the timer, the clouds spread, and events 26 and 4.
TEST(GamePlayState, SetsUpEachMode)
{
    struct ModeCase
    {
        double mode;
        const char* spawner;
        double minX, maxX, beat;
        const char* bars;
        RValue pickup;
        double hype, half;
        bool glitch;
    };
    const ModeCase cases[] = {
        {0, "RotoSpawner", 12, 128, 60.0 / 130, "BgMusicBars", game::obj::o_TimeCollectible.Ref(), 1, 1, false},
        {1, "RotoSpawner", 12, 128, 60.0 / 115, "BgMusicBarsGlitchMode", game::obj::o_TimeCollectible.Ref(), 1, 1,
         true},
        {2, "BarrageRotoSpawner", 20, 120, 60.0 / 130, "BgMusicBars", game::obj::o_BarrageCollectible.Ref(), 2, 2,
         false},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        PlayRound round(qfl::Real(c.mode), false);
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::backgroundIndex, qfl::Real(2));
        PlayTate(c.mode == 2);
        const bool tate = c.mode == 2;
        round.F().CallMember(PlayRound::Manager(), game::var::ChangeState, round.state);
        round.game.Frames(2);
        const RValue spawner = round.Get(game::var::mRotoSpawner);
        EXPECT_EQ(PlayClass(spawner), c.spawner);
        EXPECT_EQ(PlayNum(spawner, game::var::SPAWN_MIN_X), c.minX);
        EXPECT_EQ(PlayNum(spawner, game::var::SPAWN_MAX_X), c.maxX);
        EXPECT_DOUBLE_EQ(PlayNum(qfl::Global(game::glob::ingameMusicManager), game::var::mBeatInterval), c.beat);
        EXPECT_EQ(PlayClass(round.Get(game::var::mBgMusicBars)), c.bars);
        const RValue builder = round.Get(game::var::mGameModeBuilder);
        EXPECT_TRUE(qfl::Equal(qfl::Get(builder, game::var::mCollectibleType), c.pickup));
        auto multiplier = [&](const RValue& flag)
        { return Real(round.F().CallMember(builder, game::var::GetScoreMultiplier, flag)); };
        EXPECT_EQ(multiplier(qfl::Bool(true)), c.hype);
        EXPECT_EQ(multiplier(qfl::Real(0.6)), c.half);
        EXPECT_EQ(multiplier(qfl::Bool(false)), 1);
        EXPECT_EQ(!qfl::IsUndefined(round.Get(game::var::mGlitchPlayerImageSpawner)), c.glitch);
        EXPECT_EQ(PlayNum(round.Get(game::var::mFXManager), game::var::mMode), c.mode);
        EXPECT_EQ(PlayFlag(PlayerMember(game::var::mHyperEmitter), game::var::_visible), c.mode == 2);
        const RValue pools = qfl::Global(game::glob::pools);
        EXPECT_EQ(qfl::IsUndefined(Builtin("ds_map_find_value", {pools, game::obj::o_BarrageRoto.Ref()})), c.mode != 2);
        const RValue element = Builtin("layer_background_get_id", {Builtin("layer_get_id", {qfl::Text("Background")})});
        EXPECT_TRUE(qfl::Equal(Builtin("layer_background_get_sprite", {element}), game::spr::spr_checkered_brown.Ref()));
        EXPECT_EQ(PlayCount(game::obj::o_CameraMan.Ref()), 1);
        const RValue jump = round.Get(game::var::mJumpButton);
        const double tall = tate ? 1 : 2, margin = tate ? 23 : 13;
        EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(jump, game::var::hitboxScale), qfl::Real(1)})), tall);
        EXPECT_EQ(Real(Builtin("array_get",
                               {qfl::Get(round.Get(game::var::mMovementZone), game::var::mHitboxScale), qfl::Real(1)})),
                  tall);
        const RValue pause = round.Get(game::var::mPauseButton);
        const double offsetY = Real(round.F().Call(game::qfl_Script_get_offset_y));
        EXPECT_EQ(PlayNum(pause, game::var::hAnchor), 2);
        EXPECT_EQ(PlayNum(pause, game::var::vAnchor), 0);
        EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(pause, game::var::offset), qfl::Real(0)})), margin);
        EXPECT_EQ(Real(Builtin("array_get", {qfl::Get(pause, game::var::offset), qfl::Real(1)})), margin + offsetY / 2);
        EXPECT_FALSE(PlayFlag(pause, game::var::ignoreInput));
        if (c.mode != 2)
        {
            EXPECT_NEAR(PlayNum(qfl::Get(spawner, game::var::mGameTimer), game::var::mTime), 60, 0.1);
        }
        EXPECT_EQ(PlayNum(round.Get(game::var::mGamePanel), game::var::y), 26 + offsetY);
        EXPECT_FALSE(PlayFlag(round.state, game::var::mJustStarted));
    }
}

// Event 4 is posted once per round: at the room start when the state is on top; under another
// state on its first resume only, later resumes (after a pause) post nothing.
TEST(GamePlayState, AnnouncesTheRoundOnce)
{
    {
        PlayRound round(qfl::Real(1), false);
        ASSERT_TRUE(round.Ready());
        round.F().CallMember(PlayRound::Manager(), game::var::ChangeState, round.state);
        round.game.Frames(2);
        std::vector<int32_t> posted = round.Posted();
        EXPECT_EQ(std::count(posted.begin(), posted.end(), 4), 1);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), 26), 1);
    }
    PlayRound round(qfl::Real(2), false);
    ASSERT_TRUE(round.Ready());
    round.F().CallMember(PlayRound::Manager(), game::var::ChangeState, round.state);
    round.F().CallMember(PlayRound::Manager(), game::var::PushState, round.game.State("above", false));
    round.game.Frames(2);
    ASSERT_FALSE(qfl::IsUndefined(round.Get(game::var::mRotoSpawner)));
    std::vector<int32_t> posted = round.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), 4), 0) << "not while another state is on top";
    EXPECT_EQ(std::count(posted.begin(), posted.end(), 26), 1);
    for (int i = 0; i < 2; ++i)
    {
        round.F().CallMember(PlayRound::Manager(), game::var::PopState);
        round.game.Frames(1);
        round.F().CallMember(PlayRound::Manager(), game::var::PushState, round.game.State("again", false));
    }
    posted = round.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), 4), 1) << "the first resume only";
}

// Event 26 reports the spawner's rotodisc, or -2 when the save asks for a new one per disc, the
// player's character and the background.
TEST(GamePlayState, ReportsTheRoundsLooks)
{
    for (const double chosen : {3.0, -2.0})
    {
        PlayRound round(qfl::Real(0), false);
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::rotodiscIndex, qfl::Real(chosen));
        round.field.DrainBus();
        round.F().CallMember(round.state, game::var::OnRoomStart);
        std::string looks;
        for (const auto& m : round.field.DrainBus())
            if (m.evt == 26) looks = m.text;
        const int32_t character = Number(PlayerMember(game::var::mCharIndex));
        EXPECT_EQ(looks, "bgIndex=0 charIndex=" + std::to_string(character) +
                             " rotodiscIndex=" + (chosen == -2 ? "-2" : "3"));
    }
}

// The pause: pushed with the round's values only while the play state is alone on the stack, by
// the button, an operating-system pause while spawning (a disabled round loses it) or "pause";
// nothing else runs in that frame.
TEST(GamePlayState, PausesOnlyWhenAlone)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue pause = round.Get(game::var::mPauseButton);
    auto update = [&] { round.F().CallMember(round.state, game::var::OnUpdate, qfl::Real(1.0 / 60)); };
    auto top = [&] { return round.game.Stack(PlayRound::Manager()).back(); };
    // Another state above: nothing pauses.
    round.F().CallMember(PlayRound::Manager(), game::var::PushState, round.game.State("above", false));
    qfl::Set(qfl::ToObject(pause), game::var::isPressed, qfl::Bool(true));
    update();
    EXPECT_EQ(top(), "GameState");
    round.F().CallMember(PlayRound::Manager(), game::var::PopState);
    // An inactive pressed button does nothing; an active one pauses and stops the frame there.
    qfl::Set(qfl::ToObject(pause), game::var::active, qfl::Bool(false));
    const double frames = round.Num(game::var::mFrameElapsed);
    update();
    EXPECT_EQ(top(), "GamePlayState");
    EXPECT_EQ(round.Num(game::var::mFrameElapsed), frames + 1);
    qfl::Set(qfl::ToObject(pause), game::var::active, qfl::Bool(true));
    qfl::Set(qfl::ToObject(pause), game::var::isPressed, qfl::Bool(true));
    update();
    ASSERT_EQ(top(), "PauseState");
    EXPECT_EQ(round.Num(game::var::mFrameElapsed), frames + 1) << "nothing else runs in the pausing frame";
    const RValue paused = Builtin("ds_list_find_value", {qfl::Get(PlayRound::Manager(), game::var::mStates), qfl::Real(1)});
    EXPECT_EQ(qfl::ToObject(qfl::Get(paused, game::var::mPauseButton)), qfl::ToObject(pause));
    EXPECT_EQ(qfl::ToObject(qfl::Get(paused, game::var::mMovementZone)), qfl::ToObject(round.Get(game::var::mMovementZone)));
    EXPECT_EQ(PlayNum(paused, game::var::mMode), 0);
    EXPECT_FALSE(PlayFlag(round.Get(game::var::mJumpButton), game::var::activateOnDrag)) << "OnPause ran";
}

// The "pause" input, by its key on each build (Backspace on phones, Escape on desktops), pushes the
// pause screen through the real frame while the play state is alone, and not under another state.
TEST(GamePlayState, PausesByThePauseInputOnEveryBuild)
{
    for (const bool desktop : {false, true})
    {
        SCOPED_TRACE(desktop ? "desktop" : "touch");
        game::build::ForcedBuildAnswer build(game::build::Answer::is_targeting_desktop, desktop);
        PlayRound round;
        ASSERT_TRUE(round.Ready());
        const int32_t key = desktop ? 41 : 42;
        auto press = [&]
        {
            round.game.Key(true, key);
            round.game.Frames(1);
            round.game.Key(false, key);
            round.game.Frames(1);
        };
        round.F().CallMember(PlayRound::Manager(), game::var::PushState, round.game.State("above", false));
        press();
        EXPECT_EQ(round.game.Stack(PlayRound::Manager()), (std::vector<std::string>{"GamePlayState", "GameState"}));
        round.F().CallMember(PlayRound::Manager(), game::var::PopState);
        press();
        EXPECT_EQ(round.game.Stack(PlayRound::Manager()),
                  (std::vector<std::string>{"GamePlayState", "PauseState"}));
    }
}

// Fingers through the real frame: while one holds the pause button (a non-blocking state above
// keeps the round from pausing, so the round still updates), fingers landing on the movement zone's
// left half and on the jump button press nothing; once the button is let go, the same landings
// press the left arrow and the jump button in their first frame. Alone on the stack, a press of the
// pause button pushes the pause screen in the frame after it.
TEST(GamePlayState, HoldingThePauseButtonFreezesTheControls)
{
    using T = host::HostInputType;
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue pause = round.Get(game::var::mPauseButton), left = round.Get(game::var::mLeftButton);
    const RValue jump = round.Get(game::var::mJumpButton), zone = round.Get(game::var::mMovementZone);
    const double frames = round.Num(game::var::mFrameElapsed);
    round.F().CallMember(PlayRound::Manager(), game::var::PushState, round.game.State("above", false));
    // Both fingers land in one frame and lift in the next; the controls as that first frame left them.
    auto land = [&]
    {
        widgettouch::Finger(round.game, T::FingerDown, zone, 2, 0.25);
        widgettouch::Finger(round.game, T::FingerDown, jump, 3);
        round.game.Frames(1);
        const bool taken = PlayFlag(left, game::var::isDown) && PlayFlag(jump, game::var::isDown) &&
                           PlayFlag(jump, game::var::isTouched);
        widgettouch::Finger(round.game, T::FingerUp, zone, 2, 0.25);
        widgettouch::Finger(round.game, T::FingerUp, jump, 3);
        round.game.Frames(1);
        return taken;
    };
    widgettouch::Finger(round.game, T::FingerDown, pause, 1);
    round.game.Frames(1);
    ASSERT_TRUE(PlayFlag(pause, game::var::isDown));
    EXPECT_FALSE(land()) << "held pause button";
    EXPECT_FALSE(PlayFlag(left, game::var::isTouched));
    EXPECT_FALSE(PlayFlag(jump, game::var::isTouched));
    EXPECT_TRUE(PlayFlag(pause, game::var::isDown));
    EXPECT_EQ(round.Num(game::var::mFrameElapsed), frames + 3) << "the round goes on updating";
    widgettouch::Finger(round.game, T::FingerUp, pause, 1);
    round.game.Frames(1);
    EXPECT_FALSE(PlayFlag(pause, game::var::isDown));
    EXPECT_TRUE(land()) << "pause button let go";
    round.F().CallMember(PlayRound::Manager(), game::var::PopState);

    widgettouch::Finger(round.game, T::FingerDown, pause, 1);
    round.game.Frames(1);
    EXPECT_EQ(round.game.Stack(PlayRound::Manager()).back(), "GamePlayState") << "pressed in the frame's last steps";
    round.game.Frames(1);
    EXPECT_EQ(round.game.Stack(PlayRound::Manager()).back(), "PauseState");
    widgettouch::Finger(round.game, T::FingerUp, pause, 1);
    round.game.Frames(1);
}

// Event 70 goes out on the 31st update and never again; the living player is clamped to the
// field, a dead one is not; image_speed follows dt; the background kick decays on dt2.
TEST(GamePlayState, StepsTheFrame)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    qfl::Set(round.S(), game::var::mFrameElapsed, qfl::Real(0));
    round.field.DrainBus();
    auto update = [&](double dt, double dt2)
    {
        qfl::SetGlobal(game::glob::dt, qfl::Real(dt));
        qfl::SetGlobal(game::glob::dt2, qfl::Real(dt2));
        round.F().CallMember(round.state, game::var::OnUpdate, qfl::Real(99));
    };
    std::vector<int32_t> at;
    for (int i = 1; i <= 40; ++i)
    {
        update(1.0 / 60, 1.0 / 60);
        for (const auto& m : round.field.DrainBus())
            if (m.evt == 70) at.push_back(i);
    }
    EXPECT_EQ(at, std::vector<int32_t>{31});
    qfl::Set(round.S(), game::var::mBgOffset, qfl::Real(2));
    update(0, 0.02);
    EXPECT_NEAR(round.Num(game::var::mBgOffset), 2 - 2 * 0.02 * 5, 1e-9) << "during a hit pause too";
    EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(game::obj::o_Player.Ref()), game::builtin::image_speed)), 0);
    qfl::SetGlobal(game::glob::dtModifier, qfl::Real(0.5));
    update(1.0 / 120, 1.0 / 60);
    EXPECT_EQ(Real(qfl::GetBuiltin(qfl::ToObject(game::obj::o_Player.Ref()), game::builtin::image_speed)), 0.5);
    qfl::SetGlobal(game::glob::dtModifier, qfl::Real(1));
    QFLObject* player = qfl::ToObject(game::obj::o_Player.Ref());
    for (const double health : {1.0, 0.0})
    {
        qfl::Set(player, game::var::mHealth, qfl::Real(health));
        qfl::SetBuiltin(player, game::builtin::x, qfl::Real(-30));
        qfl::SetBuiltin(player, game::builtin::y, qfl::Real(-40));
        qfl::Set(qfl::ToObject(qfl::Get(player, game::var::mVel)), game::var::x, qfl::Real(0));
        qfl::Set(qfl::ToObject(qfl::Get(player, game::var::mVel)), game::var::y, qfl::Real(0));
        update(0, 1.0 / 60);
        EXPECT_EQ(Real(qfl::GetBuiltin(player, game::builtin::x)), health > 0 ? 0 : -30) << health;
        EXPECT_EQ(Real(qfl::GetBuiltin(player, game::builtin::y)), health > 0 ? 0 : -40) << health;
    }
}

// Touch drag comes back in the first running frame with no finger on the jump button, and not
// while the round is over; nothing is updated while the pause button is held.
TEST(GamePlayState, ReturnsTouchDrag)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue jump = round.Get(game::var::mJumpButton), zone = round.Get(game::var::mMovementZone);
    round.F().CallMember(round.state, game::var::OnPause);
    EXPECT_FALSE(PlayFlag(jump, game::var::activateOnDrag));
    round.F().CallMember(round.state, game::var::OnUpdate);
    EXPECT_TRUE(PlayFlag(jump, game::var::activateOnDrag));
    EXPECT_TRUE(PlayFlag(zone, game::var::activateOnDrag));
    round.Event(14, PlayRound::Struct({}));
    EXPECT_FALSE(PlayFlag(jump, game::var::activateOnDrag));
    round.F().CallMember(round.state, game::var::OnUpdate);
    EXPECT_FALSE(PlayFlag(jump, game::var::activateOnDrag)) << "the round is over";
}

// Every message reaches the six listeners in order before the state's own handling, the glitch
// spawner only in phantom.
TEST(GamePlayState, ForwardsEveryMessage)
{
    for (const double mode : {0.0, 1.0, 2.0})
    {
        SCOPED_TRACE(mode);
        PlayRound round(qfl::Real(mode));
        ASSERT_TRUE(round.Ready());
        const std::pair<const qfl::MemberName*, const char*> listeners[] = {
            {&game::var::mFXManager, "fx"},
            {&game::var::mGameModeBuilder, "builder"},
            {&game::var::mGlitchPlayerImageSpawner, "glitch"},
            {&game::var::mRotoSpawner, "spawner"}};
        for (const auto& [member, name] : listeners)
        {
            if (qfl::IsUndefined(round.Get(*member))) continue;
            QFLObject* listener = qfl::ToObject(round.Get(*member));
            qfl::Set(listener, game::var::mName, qfl::Text(name));
            qfl::Set(listener, game::var::OnEvent, gamefixture::BuiltinId("test_bus_record"));
        }
        gamefixture::Log().clear();
        round.Event(99);
        std::vector<std::string> expected = {"ingame:99", "sfx:99", "fx:99", "builder:99", "glitch:99", "spawner:99"};
        if (mode != 1) expected.erase(expected.begin() + 4);
        EXPECT_EQ(gamefixture::Log(), expected);
    }
}

// Event 11 over n = 1..11: the word, n x m points, the count, and the pickups 1, 3, 5, 6, 7 at
// element i mod n, each with a spawn effect.
TEST(GamePlayState, ScoresALanding)
{
    const char* words[] = {"", "", "NICE", "GREAT!", "AWESOME!", "SPECTACULAR!!", "LEGENDARY!!!",
                           "MIND-BLOWING!!", "U-UNIMAGINABLE!!!", "I'VE NO WORDS!!!", "OH COME ON NOW.",
                           "OH COME ON NOW."};
    const int32_t pickups[] = {0, 1, 3, 5, 6, 7, 7, 7, 7, 7, 7, 7};
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue combo = round.Get(game::var::mComboText);
    double score = 0;
    for (int32_t n = 1; n <= 11; ++n)
    {
        SCOPED_TRACE(n);
        qfl::Set(qfl::ToObject(combo), game::var::mText, qfl::Text(""));
        for (qfl::With with(round.F(), game::obj::o_Collectible.Ref()); with.Next();)
            round.F().Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(round.F().Self(), game::builtin::id));
        for (qfl::With with(round.F(), game::obj::o_SpawnCollectibleFx.Ref()); with.Next();)
            round.F().Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(round.F().Self(), game::builtin::id));
        round.Landing(n);
        score += n;
        EXPECT_EQ(round.Num(game::var::mScore), score);
        EXPECT_EQ(round.Num(game::var::mRotodiscJumpedOverCount), score);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(combo, game::var::mText)), words[n]);
        EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(round.Get(game::var::mScoreDisplay), game::var::mScoreText)),
                  gamefixture::TextOfValue(qfl::Real(score)));
        std::vector<std::pair<double, double>> at;
        for (qfl::With with(round.F(), game::obj::o_TimeCollectible.Ref()); with.Next();)
            at.emplace_back(Real(qfl::GetBuiltin(round.F().Self(), game::builtin::x)),
                            Real(qfl::GetBuiltin(round.F().Self(), game::builtin::y)));
        std::sort(at.begin(), at.end());
        std::vector<std::pair<double, double>> expected;
        for (int32_t i = 0; i < pickups[n]; ++i)
            expected.emplace_back(10 * (i % n) + 5, 100 + i % n);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(at, expected);
        EXPECT_EQ(PlayCount(game::obj::o_SpawnCollectibleFx.Ref()), pickups[n]);
    }
}

// Barrage in hype mode: 3 discs score 6 with "+6 PTS!!" and event 12 {2}; a non-array scores and
// counts nothing; after the player's death points still count and no pickup drops.
TEST(GamePlayState, ScoresHypeDeathAndBadLandings)
{
    PlayRound round(qfl::Real(2));
    ASSERT_TRUE(round.Ready());
    round.field.DrainBus();
    round.Landing(3, qfl::Bool(true));
    EXPECT_EQ(round.Num(game::var::mScore), 6);
    EXPECT_EQ(round.Num(game::var::mRotodiscJumpedOverCount), 3);
    const RValue bonus = round.Get(game::var::mScoreMultiplierText);
    EXPECT_EQ(gamefixture::TextOfValue(qfl::Get(bonus, game::var::mText)), "+6 PTS!!");
    EXPECT_TRUE(PlayFlag(bonus, game::var::mIsShowing));
    std::vector<std::string> twelves;
    for (const auto& m : round.field.DrainBus())
        if (m.evt == 12) twelves.push_back(m.text);
    EXPECT_EQ(twelves, std::vector<std::string>{"multiplier=2"});

    round.Event(11, PlayRound::Struct({{&game::var::array, qfl::Real(5)}, {&game::var::hypeMode, qfl::Bool(false)}}));
    EXPECT_EQ(round.Num(game::var::mScore), 6);
    EXPECT_EQ(round.Num(game::var::mRotodiscJumpedOverCount), 3);

    for (qfl::With with(round.F(), game::obj::o_Collectible.Ref()); with.Next();)
        round.F().Call(game::fn::instance_deactivate_object, qfl::GetBuiltin(round.F().Self(), game::builtin::id));
    round.Event(14, PlayRound::Struct({}));
    round.Landing(2);
    EXPECT_EQ(round.Num(game::var::mScore), 8);
    EXPECT_EQ(PlayCount(game::obj::o_Collectible.Ref()), 0) << "no pickups after the death";
}

// With characterIndex -2 a scoring landing gives the player a new character's sprites and posts 7:
// a living player shows the new character's landing look, a dead one keeps the look it has. (The
// random pick gives the first character while it is the only one unlocked.)
TEST(GamePlayState, SwapsTheCharacterPerLanding)
{
    for (const bool dead : {false, true})
    {
        SCOPED_TRACE(dead ? "dead" : "living");
        PlayRound round;
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), game::var::characterIndex, qfl::Real(-2));
        QFLObject* player = qfl::ToObject(game::obj::o_Player.Ref());
        auto sprite = [&](const char* key)
        { return Builtin("ds_map_find_value", {qfl::Get(player, game::var::mSprites), qfl::Text(key)}); };
        qfl::Set(player, game::var::mCharIndex, qfl::Real(5));
        round.F().CallMember(qfl::Object(player), game::var::SetSprites, qfl::Real(5));
        const RValue before = sprite(dead ? "death" : "land");
        qfl::SetBuiltin(player, game::builtin::sprite_index, before);
        // The death state without its entry (which would post 14 and start a hit pause).
        if (dead) qfl::Set(qfl::ToObject(qfl::Get(player, game::var::mFSM)), game::var::mState, qfl::Text("DEATH"));
        round.field.DrainBus();
        round.Landing(1);
        EXPECT_EQ(Real(qfl::Get(player, game::var::mCharIndex)), 0) << "the only unlocked character";
        EXPECT_FALSE(qfl::Equal(sprite(dead ? "death" : "land"), before)) << "the new character's sprites";
        EXPECT_TRUE(qfl::Equal(qfl::GetBuiltin(player, game::builtin::sprite_index), dead ? before : sprite("land")));
        int sevens = 0;
        for (const auto& m : round.field.DrainBus())
            sevens += m.evt == 7;
        EXPECT_EQ(sevens, 1);
    }
}

// The death (14), the death fall (15) with the panel's tween and the game-over screen over the
// play state, sudden death (22), hype (23), the banners (21, 6) and the beats (55, 56).
TEST(GamePlayState, HandlesTheRoundsEvents)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue pause = round.Get(game::var::mPauseButton);
    round.Event(14, PlayRound::Struct({}));
    EXPECT_FALSE(PlayFlag(round.state, game::var::mGameIsRunning));
    EXPECT_TRUE(PlayFlag(round.state, game::var::mDrawDeathQuad));
    EXPECT_FALSE(PlayFlag(pause, game::var::visible));
    EXPECT_FALSE(PlayFlag(pause, game::var::active));

    // 22 before 15: sudden death, pickups vanish through the pickup-vanish effect, the layer's sprite.
    const RValue pools = qfl::Global(game::glob::pools);
    const RValue pickup = round.F().CallMember(Builtin("ds_map_find_value", {pools, game::obj::o_TimeCollectible.Ref()}),
                                               game::var::Spawn);
    qfl::SetBuiltin(qfl::ToObject(pickup), game::builtin::x, qfl::Real(33));
    round.Event(22);
    EXPECT_TRUE(PlayFlag(round.Get(game::var::mRotoSpawner), game::var::mIsSuddenDeath));
    EXPECT_EQ(PlayCount(game::obj::o_TimeCollectible.Ref()), 0);
    ASSERT_EQ(PlayCount(game::obj::o_CollectibleFx3.Ref()), 1);
    for (qfl::With with(round.F(), game::obj::o_CollectibleFx3.Ref()); with.Next();)
        EXPECT_EQ(Real(qfl::GetBuiltin(round.F().Self(), game::builtin::x)), 33);
    const RValue element = Builtin("layer_background_get_id", {Builtin("layer_get_id", {qfl::Text("Background")})});
    EXPECT_TRUE(qfl::Equal(Builtin("layer_background_get_sprite", {element}), game::spr::spr_sudden_death_bg.Ref()));

    round.Event(15, PlayRound::Struct({}));
    EXPECT_FALSE(PlayFlag(round.state, game::var::mDrawDeathQuad));
    EXPECT_FALSE(PlayFlag(round.Get(game::var::mRotoSpawner), game::var::mEnabled));
    ASSERT_EQ(round.game.Stack(PlayRound::Manager()), (std::vector<std::string>{"GamePlayState", "GameOverState"}));
    const RValue over = Builtin("ds_list_find_value", {qfl::Get(PlayRound::Manager(), game::var::mStates), qfl::Real(1)});
    EXPECT_TRUE(PlayFlag(over, game::var::mIsSuddenDeath));
    EXPECT_FALSE(PlayFlag(over, game::var::mBlocking));
    // The panel waits 0.5 s, dips below 0 (back-in) and ends at (-h/2 - 95) x scale.
    const double h = Real(round.F().Call(game::qfl_Script_get_screen_bottom)) -
                     Real(round.F().Call(game::qfl_Script_get_screen_top));
    round.game.Frames(30);
    EXPECT_NEAR(round.Num(game::var::mPanelYOffset), 0, 1e-6) << "still waiting after 0.5 s";
    double peak = 0;
    for (int i = 0; i < 35; ++i)
    {
        round.game.Frames(1);
        peak = std::max(peak, round.Num(game::var::mPanelYOffset));
    }
    EXPECT_GT(peak, 0) << "back-in dips first";
    EXPECT_NEAR(round.Num(game::var::mPanelYOffset), (-h / 2 - 95) * round.Num(game::var::mPanelScale), 1e-6);

    round.Event(21);
    EXPECT_TRUE(PlayFlag(round.state, game::var::mDisplayWarning));
    EXPECT_EQ(round.Num(game::var::mDisplayWarningX), 420);
    round.Event(6);
    EXPECT_TRUE(PlayFlag(round.state, game::var::mDisplayWarningInvisible));

    struct BeatCase
    {
        double beat, clouds, bg, pulse;
    };
    for (const BeatCase c : {BeatCase{3, 6, 3.25, 1.225}, BeatCase{4, 4, 2.5, 1.1}})
    {
        round.Event(55, PlayRound::Struct({{&game::var::beat, qfl::Real(c.beat)}}));
        EXPECT_EQ(PlayNum(round.Get(game::var::mCloudRenderer), game::var::additionalOffset), c.clouds);
        EXPECT_EQ(round.Num(game::var::mBgOffset), c.bg);
        EXPECT_EQ(PlayNum(round.Get(game::var::mScoreDisplay), game::var::_additionalScale), c.pulse);
    }
}

// Hype mode (23) sends every barrage pickup away through the vanish effect.
TEST(GamePlayState, ClearsBarragePickupsOnHype)
{
    PlayRound round(qfl::Real(2));
    ASSERT_TRUE(round.Ready());
    round.Landing(2);
    ASSERT_EQ(PlayCount(game::obj::o_BarrageCollectible.Ref()), 3);
    round.Event(23, PlayRound::Struct({}));
    EXPECT_EQ(PlayCount(game::obj::o_BarrageCollectible.Ref()), 0);
    EXPECT_EQ(PlayCount(game::obj::o_CollectibleFx3.Ref()), 3);
}

// The exit: the pools go, the members and the touch globals are cleared, the builder is cleaned.
TEST(GamePlayState, CleansUpOnExit)
{
    PlayRound round(qfl::Real(1));
    ASSERT_TRUE(round.Ready());
    round.F().CallMember(round.state, game::var::OnExit);
    EXPECT_FALSE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));
    for (const qfl::MemberName* member :
         {&game::var::mRotoSpawner, &game::var::mCloudRenderer, &game::var::mGamePanel, &game::var::mBgMusicBars,
          &game::var::mFXManager, &game::var::mScoreDisplay, &game::var::mComboText, &game::var::mScoreMultiplierText,
          &game::var::mLeftButton, &game::var::mRightButton, &game::var::mJumpButton, &game::var::mMovementZone,
          &game::var::mPauseButton, &game::var::mGlitchPlayerImageSpawner, &game::var::mGameModeBuilder})
        EXPECT_TRUE(qfl::IsUndefined(round.Get(*member)));
    for (const qfl::GlobalName* global : {&game::glob::leftButton, &game::glob::rightButton, &game::glob::jumpButton})
        EXPECT_TRUE(qfl::IsUndefined(qfl::Global(*global)));
}

// Sound handling: a message, an update, a resize and an exit before the room start skip the parts
// that do not exist yet; a second room start replaces the round without leaking the first one's
// spawner map and pools; a saved tile outside background 0's tiles counts as none.
TEST(GamePlayState, StaysSoundAroundTheRoomStart)
{
    {
        PlayRound early(qfl::Real(0), false);
        ASSERT_TRUE(early.Ready());
        EXPECT_NO_THROW(early.Event(11, PlayRound::Struct({{&game::var::array, qfl::Real(0)},
                                                           {&game::var::hypeMode, qfl::Bool(false)}})));
        EXPECT_NO_THROW(early.Event(55, PlayRound::Struct({{&game::var::beat, qfl::Real(1)}})));
        EXPECT_NO_THROW(early.F().CallMember(early.state, game::var::OnUpdate));
        EXPECT_NO_THROW(early.F().CallMember(early.state, game::var::OnResize));
        EXPECT_NO_THROW(early.F().CallMember(early.state, game::var::OnExit));
    }

    PlayRound round;
    ASSERT_TRUE(round.Ready());
    const RValue first = round.game.Keep(round.Get(game::var::mRotoSpawner));
    round.F().CallMember(round.state, game::var::OnRoomStart);
    EXPECT_NE(qfl::ToObject(round.Get(game::var::mRotoSpawner)), qfl::ToObject(first));
    EXPECT_TRUE(qfl::IsUndefined(qfl::Get(first, game::var::mGameTimer))) << "the first round's spawner is cleaned up";
    EXPECT_TRUE(qfl::Truth(
        Builtin("ds_exists", {qfl::Get(round.Get(game::var::mRotoSpawner), game::var::mRotoSpeed), qfl::Real(1)})));
    EXPECT_TRUE(qfl::Truth(qfl::Global(game::glob::_poolsLive)));

    const RValue save = qfl::Global(game::glob::saveData);
    for (const double bad : {5.0, -3.0, 1.5})
    {
        qfl::SetGlobal(game::glob::backgroundTile, game::spr::spr_checkered_blue.Ref());
        qfl::Set(qfl::ToObject(save), game::var::backgroundIndex, qfl::Real(bad));
        round.F().CallMember(round.state, game::var::OnRoomStart);
        EXPECT_TRUE(qfl::Equal(qfl::Global(game::glob::backgroundTile), game::spr::spr_checkered_blue.Ref())) << bad;
    }
}

// A desktop round: no touch controls anywhere (death, fall, pause, resume, resize and exit skip
// them), its screen border fades in at the room start and steps with the round, loses its
// surfaces on a resize and is reset on the exit.
TEST(GamePlayState, RunsADesktopRound)
{
    game::build::ForcedBuildAnswer desktop(game::build::Answer::is_targeting_desktop, true);
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    EXPECT_NEAR(round.Num(game::var::mPanelScale), 1.225, 1e-9);
    ASSERT_EQ(PlayCount(game::obj::o_ScreenBorder.Ref()), 1);
    auto border = [&](const qfl::MemberName& member)
    {
        RValue value;
        for (qfl::With with(round.F(), game::obj::o_ScreenBorder.Ref()); with.Next();)
            value = qfl::Get(round.F().Self(), member);
        return value;
    };
    EXPECT_EQ(Real(border(game::var::mTweenDir)), 1) << "faded in at the room start";
    round.game.Frames(5);
    EXPECT_GT(Real(border(game::var::mT)), 0) << "stepped by the round's update";
    EXPECT_NO_THROW(round.F().CallMember(round.state, game::var::OnPause));
    EXPECT_NO_THROW(round.F().CallMember(round.state, game::var::OnResume));
    EXPECT_NO_THROW(round.F().CallMember(round.state, game::var::OnResize));
    EXPECT_TRUE(qfl::IsUndefined(border(game::var::mSurface)));
    EXPECT_TRUE(qfl::IsUndefined(border(game::var::mDiamondSurface)));
    EXPECT_NO_THROW(round.Event(14, PlayRound::Struct({})));
    EXPECT_NO_THROW(round.Event(15, PlayRound::Struct({})));
    EXPECT_EQ(round.game.Stack(PlayRound::Manager()), (std::vector<std::string>{"GamePlayState", "GameOverState"}));
    round.F().CallMember(round.state, game::var::OnExit);
    EXPECT_EQ(Real(border(game::var::mTweenDir)), 0) << "reset on the exit";
    EXPECT_EQ(Real(border(game::var::mT)), 0);
}

// The operating system's pause pushes the pause screen while the spawner runs; once the round has
// ended (spawner disabled) the signal of that frame is lost and later frames do not pause.
TEST(GamePlayState, PausesForTheSystemOnlyWhileSpawning)
{
    for (const bool enabled : {true, false})
    {
        SCOPED_TRACE(enabled);
        PlayRound round;
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(round.Get(game::var::mRotoSpawner)), game::var::mEnabled, qfl::Bool(enabled));
        OS_RaisePause();
        round.game.Frames(3);
        EXPECT_EQ(round.game.Stack(PlayRound::Manager()).back(), enabled ? "PauseState" : "GamePlayState");
    }
}


namespace
{
// A round's frames through the real engine at 540 x 960, held still (dtModifier 0, the spawner
// off, the background effects off unless a test turns them on), each frame shown captured: a test
// sets what the state draws and takes the next frame's picture.
class PlayScreen
{
  public:
    explicit PlayScreen(PlayRound& round) : round(round)
    {
        EAGLView_Get()->AddSink(&capture);
        qfl::SetGlobal(game::glob::dtModifier, qfl::Real(0));
        qfl::Set(qfl::ToObject(round.Get(game::var::mRotoSpawner)), game::var::mEnabled, qfl::Bool(false));
        Save(game::var::backgroundFX, qfl::Bool(false));
    }
    ~PlayScreen()
    {
        EAGLView_Get()->RemoveSink(&capture);
        qfl::SetGlobal(game::glob::dtModifier, qfl::Real(1));
    }
    PlayScreen(const PlayScreen&) = delete;
    PlayScreen& operator=(const PlayScreen&) = delete;

    static void Save(const qfl::MemberName& member, const RValue& value)
    {
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), member, value);
    }
    // The frame after the next (a frame is shown in the tick after the one that drew it), written as
    // a PNG.
    const host::FrameImage& Shot(const std::string& tag)
    {
        round.game.Frames(2);
        GLTest_WritePng(capture.Last(), tag);
        return capture.Last();
    }
    // The panel's rectangle on screen, found as the extent of the death quad's colour along the
    // frame's middle row and column (the quad covers the whole field); false when it is not seen.
    bool Locate(const host::FrameImage& image)
    {
        left = image.width, right = -1, top = image.height, bottom = -1;
        for (int32_t x = 0; x < image.width; ++x)
            if (PlayNear(image.Pixel(x, image.height * 2 / 5) & 0xFFFFFF, 0x3046C8))
                left = std::min(left, x), right = std::max(right, x + 1);
        for (int32_t y = 0; y < image.height; ++y)
            if (PlayNear(image.Pixel(image.width / 4, y) & 0xFFFFFF, 0x3046C8))
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
        return right > left && bottom > top;
    }
    // The panel's frame is a 1-texel ring stretched over the panel and 3 units around it, so it
    // covers (140 + 6) / 16 - 3 units of the field at the sides and (190 + 6) / 16 - 3 at the top
    // and bottom: the quad shows between those insets.
    static constexpr double kInsetX = 146.0 / 16 - 3, kInsetY = 196.0 / 16 - 3;
    // The screen pixel of panel point (u, v) in panel units, by the rectangle found last.
    std::pair<int32_t, int32_t> Panel(double u, double v) const
    {
        return {static_cast<int32_t>(left + (u - kInsetX) / (140 - 2 * kInsetX) * (right - left)),
                static_cast<int32_t>(top + (v - kInsetY) / (190 - 2 * kInsetY) * (bottom - top))};
    }
    // Locates the panel in a frame with the death quad drawn, then puts the quad away.
    bool Calibrate()
    {
        qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(true));
        const bool found = Locate(Shot("panel"));
        qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(false));
        return found;
    }
    uint32_t PanelPixel(const host::FrameImage& image, double u, double v)
    {
        const auto [x, y] = Panel(u, v);
        return image.Pixel(x, y) & 0xFFFFFF;
    }
    // The share of a grid of panel points (clear of the score in the middle and the player at the
    // floor) that shows `colour` within 2 per channel.
    double GridShare(const host::FrameImage& image, uint32_t colour)
    {
        int points = 0, hits = 0;
        for (double v = 12; v <= 150; v += 12)
        {
            if (v > 60 && v < 115) continue;
            for (double u = 10; u <= 130; u += 12)
            {
                ++points;
                hits += PlayNear(PanelPixel(image, u, v), colour) ? 1 : 0;
            }
        }
        return static_cast<double>(hits) / points;
    }
    static bool PlayNear(uint32_t a, uint32_t b, int tolerance = 2)
    {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    }
    RValue Background() { return Builtin("array_get", {qfl::Global(game::glob::backgrounds), round.Get(game::var::mBgIndex)}); }
    uint32_t BackgroundColour(const qfl::MemberName& member, int sd)
    {
        return static_cast<uint32_t>(Number(Builtin("array_get", {qfl::Get(Background(), member), qfl::Real(sd)})));
    }

    PlayRound& round;
    host::FrameCapture capture;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

void PlaySuddenDeath(PlayRound& round, bool on)
{
    qfl::Set(qfl::ToObject(round.Get(game::var::mRotoSpawner)), game::var::mIsSuddenDeath, qfl::Bool(on));
}
} // namespace

// The base fill, by pixels: background 0's plain quad in bgColor[sd] and background 3's tile at
// frame sd; with the background effects off nothing else lies on the field, with them on the
// scenery covers part of it.
TEST(GamePlayDraw, FillsTheFieldByItsBackground)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    PlayScreen screen(round);
    ASSERT_TRUE(screen.Calibrate());
    struct FillCase
    {
        const char* what;
        int32_t background;
        bool suddenDeath;
    } const cases[] = {
        {"plain quad", 0, false},
        {"plain quad, sudden death", 0, true},
        {"tile", 3, false},
        {"tile, sudden death", 3, true},
    };
    for (const FillCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        qfl::Set(round.S(), game::var::mBgIndex, qfl::Real(c.background));
        PlaySuddenDeath(round, c.suddenDeath);
        const int sd = c.suddenDeath ? 1 : 0;
        const RValue tile = qfl::Get(screen.Background(), game::var::bgTile);
        const uint32_t base = Real(tile) == -4 ? screen.BackgroundColour(game::var::bgColor, sd)
                                                : content::FrameColour(Number(tile), sd);
        const host::FrameImage& image = screen.Shot(std::string("fill_") + std::to_string(c.background) + "_" + std::to_string(sd));
        // A tile's frame marker takes its top-left texel: a few points may land on one.
        EXPECT_GE(screen.GridShare(image, base), 0.9) << std::hex << base;
        if (c.background == 3)
        {
            EXPECT_LT(screen.GridShare(image, content::FrameColour(Number(tile), 1 - sd)), 0.1);
        }
    }
    qfl::Set(round.S(), game::var::mBgIndex, qfl::Real(0));
    PlaySuddenDeath(round, false);
    PlayScreen::Save(game::var::backgroundFX, qfl::Bool(true));
    const host::FrameImage& scenery = screen.Shot("fill_effects");
    EXPECT_LT(screen.GridShare(scenery, screen.BackgroundColour(game::var::bgColor, 0)), 0.9)
        << "clouds and scenery over the fill";
}

// The layers by what they draw: with the effects on, the music bars, the back and front scenery and
// the clouds take the record's element sd; the death quad covers the field in 0x3046C8 under the
// score, which turns 0xE3E3E3 and jitters within 4.5 px of its place, drawn anew every frame.
TEST(GamePlayDraw, DrawsTheLayersTheDeathQuadAndTheScore)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    PlayScreen screen(round);
    ASSERT_TRUE(screen.Calibrate());
    PlayScreen::Save(game::var::backgroundFX, qfl::Bool(true));
    auto draw = [&] { round.F().CallMember(round.state, game::var::OnDraw); };
    for (const int sd : {0, 1})
    {
        SCOPED_TRACE(sd);
        PlaySuddenDeath(round, sd == 1);
        BuiltinRecorder recorder({"draw_sprite_ext"});
        draw();
        const RValue sprites = qfl::Get(screen.Background(), game::var::bgSprite);
        const int32_t scenery = Number(Builtin("array_get", {sprites, qfl::Real(sd)}));
        std::vector<int32_t> frames;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
            if (call.Real(0) == scenery) frames.push_back(static_cast<int32_t>(call.Real(1)));
        EXPECT_EQ(frames, (std::vector<int32_t>{1, 0})) << "back layer, then front layer";
        EXPECT_EQ(Number(qfl::Get(round.Get(game::var::mBgMusicBars), game::var::mColor)),
                  static_cast<int32_t>(screen.BackgroundColour(game::var::barColor, sd)));
    }
    PlaySuddenDeath(round, false);
    PlayScreen::Save(game::var::backgroundFX, qfl::Bool(false));

    qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(true));
    const host::FrameImage& quad = screen.Shot("death_quad");
    EXPECT_GE(screen.GridShare(quad, 0x3046C8), 0.95);
    int grey = 0;
    for (double v = 75; v <= 105; v += 0.5)
        for (double u = 50; u <= 90; u += 0.5)
            grey += PlayScreen::PlayNear(screen.PanelPixel(quad, u, v), 0xE3E3E3) ? 1 : 0;
    EXPECT_GT(grey, 20) << "the score over the quad, light grey";
    EXPECT_EQ(Number(qfl::Get(round.Get(game::var::mScoreDisplay), game::var::mTextColor)), 0xE3E3E3);

    // The score's place over frames: still without the quad, within 4.5 px of it with the quad.
    auto scoreX = [&]
    {
        BuiltinRecorder recorder({"draw_text_transformed"});
        draw();
        const auto calls = recorder.CallsOf("draw_text_transformed");
        return calls.empty() ? -1e9 : calls.front().Real(0);
    };
    qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(false));
    const double still = scoreX();
    EXPECT_EQ(scoreX(), still);
    qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(true));
    std::set<double> places;
    for (int i = 0; i < 30; ++i)
    {
        const double x = scoreX();
        EXPECT_LE(std::abs(x - still), 4.5 + 1e-9);
        places.insert(x);
    }
    EXPECT_GT(places.size(), 10u) << "a new jitter every frame";
}

// Pickups: every frame 1 is drawn before any frame 0 (so frame 1 lies under all frames 0, by
// pixels where two overlap); after-images through the after-image shader at alpha 0.6, 0.7 or 0.8
// only, by pixels over the fill at the alpha of the step.
TEST(GamePlayDraw, DrawsPickupsInTwoPassesAndAfterImagesInSteps)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    PlayScreen screen(round);
    ASSERT_TRUE(screen.Calibrate());
    const RValue a = round.field.Create(40, 40, game::obj::o_TimeCollectible);
    const RValue b = round.field.Create(46, 40, game::obj::o_TimeCollectible);
    const int32_t sprite = Number(qfl::GetBuiltin(qfl::ToObject(a), game::builtin::sprite_index));
    {
        BuiltinRecorder recorder({"draw_sprite_ext"});
        round.F().CallMember(round.state, game::var::OnDraw);
        std::string order;
        for (const auto& call : recorder.CallsOf("draw_sprite_ext"))
            if (call.Real(0) == sprite) order += std::to_string(static_cast<int>(call.Real(1)));
        EXPECT_EQ(order, "1100");
    }
    const host::FrameImage& pickups = screen.Shot("pickups");
    const uint32_t front = content::FrameColour(sprite, 0) & 0xFFFFFF;
    EXPECT_TRUE(PlayScreen::PlayNear(screen.PanelPixel(pickups, 43, 40), front))
        << std::hex << screen.PanelPixel(pickups, 43, 40) << " " << front;
    Builtin("instance_destroy", {a});
    Builtin("instance_destroy", {b});

    const uint32_t fill = screen.BackgroundColour(game::var::bgColor, 0);
    struct StepCase
    {
        double alpha, drawn;
    } const steps[] = {{0.1, 0.6}, {0.34, 0.7}, {0.5, 0.7}, {0.75, 0.8}, {1, 0.8}};
    for (const StepCase& c : steps)
    {
        SCOPED_TRACE(c.alpha);
        const RValue image = round.field.Create(30, 40, game::obj::o_TrailFx);
        QFLObject* fx = qfl::ToObject(image);
        qfl::SetBuiltin(fx, game::builtin::sprite_index, game::spr::spr_pixel.Ref());
        qfl::SetBuiltin(fx, game::builtin::image_xscale, qfl::Real(10));
        qfl::SetBuiltin(fx, game::builtin::image_yscale, qfl::Real(10));
        qfl::SetBuiltin(fx, game::builtin::image_blend, qfl::Real(0xFF0000));
        qfl::SetBuiltin(fx, game::builtin::image_alpha, qfl::Real(c.alpha));
        {
            BuiltinRecorder recorder({"draw_sprite_ext", "shader_set", "shader_reset"});
            round.F().CallMember(round.state, game::var::OnDraw);
            std::vector<std::string> around;
            double alpha = -1;
            for (const auto& call : recorder.Calls())
            {
                if (call.name == "shader_set" && call.Real(0) == game::sh::sh_AfterImage.index) around.push_back("set");
                if (call.name == "draw_sprite_ext" && call.Real(0) == game::spr::spr_pixel.index && call.Real(5) == 30)
                {
                    around.push_back("draw");
                    alpha = call.Real(8);
                }
                if (call.name == "shader_reset" && !around.empty() && around.back() == "draw") around.push_back("reset");
            }
            EXPECT_EQ(around, (std::vector<std::string>{"set", "draw", "reset"}));
            EXPECT_DOUBLE_EQ(alpha, c.drawn);
        }
        // Its first step gives it a random colour, which the frame shows at the step's alpha.
        const host::FrameImage& shot = screen.Shot("afterimage_" + std::to_string(c.alpha));
        const uint32_t blend = static_cast<uint32_t>(Number(qfl::GetBuiltin(fx, game::builtin::image_blend)));
        uint32_t mixed = 0;
        for (int shift = 0; shift < 24; shift += 8)
            mixed |= static_cast<uint32_t>(std::lround(((blend >> shift) & 0xFF) * c.drawn +
                                                       ((fill >> shift) & 0xFF) * (1 - c.drawn)))
                     << shift;
        EXPECT_TRUE(PlayScreen::PlayNear(screen.PanelPixel(shot, 35, 45), mixed, 3))
            << std::hex << screen.PanelPixel(shot, 35, 45) << " " << mixed;
        Builtin("instance_destroy", {image});
    }
}

// The panel on screen: 140 x 190 units at the panel's scale (1.225 on this tate screen), centred,
// moved down by mPanelYOffset and placed again by a resize; the timer is drawn on the screen after
// the panel, the touch buttons and the pause button after it, the pause button not during a screen
// capture.
TEST(GamePlayDraw, PlacesThePanelAndDrawsTheInterfaceOverIt)
{
    PlayRound round;
    ASSERT_TRUE(round.Ready());
    PlayScreen screen(round);
    ASSERT_TRUE(screen.Calibrate());
    EXPECT_NEAR(round.Num(game::var::mPanelScale), 1.225, 1e-9);
    const RValue panel = round.Get(game::var::mGamePanel);
    EXPECT_NEAR(PlayNum(panel, game::var::x), Real(round.F().Call(game::qfl_Script_get_screen_center_x)) - 70 * 1.225, 1e-9);
    EXPECT_NEAR(PlayNum(panel, game::var::y), 26 + Real(round.F().Call(game::qfl_Script_get_offset_y)), 1e-9);
    const int32_t width = screen.right - screen.left, height = screen.bottom - screen.top, top = screen.top;
    EXPECT_NEAR(static_cast<double>(height) / width,
                (190 - 2 * PlayScreen::kInsetY) / (140 - 2 * PlayScreen::kInsetX), 0.01);
    EXPECT_NEAR((screen.left + screen.right) / 2.0, screen.capture.Last().width / 2.0, 1.5) << "centred";
    // Pixels per unit on screen from the panel's drawn width.
    const double k = width / ((140 - 2 * PlayScreen::kInsetX) * 1.225);
    qfl::Set(round.S(), game::var::mPanelYOffset, qfl::Real(12));
    qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(true));
    ASSERT_TRUE(screen.Locate(screen.Shot("panel_lowered")));
    EXPECT_NEAR(screen.top - top, 12 * k, 2);
    EXPECT_EQ(screen.right - screen.left, width);
    // A resize places it again, with the offset.
    qfl::Set(qfl::ToObject(panel), game::var::x, qfl::Real(-50));
    qfl::Set(qfl::ToObject(panel), game::var::y, qfl::Real(-50));
    round.F().CallMember(round.state, game::var::OnResize);
    EXPECT_NEAR(PlayNum(panel, game::var::x), Real(round.F().Call(game::qfl_Script_get_screen_center_x)) - 70 * 1.225, 1e-9);
    EXPECT_NEAR(PlayNum(panel, game::var::y), 26 + 12 + Real(round.F().Call(game::qfl_Script_get_offset_y)), 1e-9);
    qfl::Set(round.S(), game::var::mPanelYOffset, qfl::Real(0));
    qfl::Set(round.S(), game::var::mDrawDeathQuad, qfl::Bool(false));

    for (const bool capturing : {false, true})
    {
        SCOPED_TRACE(capturing);
        BuiltinRecorder recorder({"draw_surface_ext", "draw_sprite_ext", "instance_exists"});
        recorder.Answer("instance_exists",
                        [&](const BuiltinRecorder::Call& call, RValue* result)
                        {
                            if (call.Real(0) != game::obj::o_ScreenCapture.index) return false;
                            *result = qfl::Bool(capturing);
                            return true;
                        });
        round.F().CallMember(round.state, game::var::OnDraw);
        int panelAt = -1, timerAt = -1, buttonsAt = -1, pauseAt = -1;
        const auto& calls = recorder.Calls();
        for (int i = 0; i < static_cast<int>(calls.size()); ++i)
        {
            const auto& call = calls[static_cast<size_t>(i)];
            if (call.name == "draw_surface_ext" && panelAt < 0) panelAt = i;
            if (call.name != "draw_sprite_ext") continue;
            if (call.Real(0) == game::spr::spr_timer_fill.index && timerAt < 0) timerAt = i;
            if (call.Real(0) == game::spr::spr_btn_jump.index) buttonsAt = i;
            if (call.Real(0) == game::spr::spr_btn_pause.index) pauseAt = i;
        }
        ASSERT_GE(panelAt, 0);
        EXPECT_GT(timerAt, panelAt) << "the timer over the panel";
        EXPECT_GT(buttonsAt, timerAt);
        if (capturing)
            EXPECT_EQ(pauseAt, -1) << "no pause button in a capture";
        else
            EXPECT_GT(pauseAt, buttonsAt);
    }
}

// Drawing before the room start (no spawner, builder or bars yet) draws nothing and raises nothing.
TEST(GamePlayDraw, DrawsNothingBeforeTheRoomStart)
{
    PlayRound round(qfl::Real(0), false);
    ASSERT_TRUE(round.Ready());
    BuiltinRecorder recorder({"draw_sprite_ext", "surface_set_target"});
    EXPECT_NO_THROW(round.F().CallMember(round.state, game::var::OnDraw));
    EXPECT_TRUE(recorder.Calls().empty());
}

// The invisibility banner after event 6: opaque to 2.5 s, fading out by 3.5 s and never drawn after;
// its size 2 -> 1 in 0.2 s, times 1.2 in English and 1.5 in another locale; in the warning colour,
// centred at (210, (h / 2 + 66) x 3).
TEST(GamePlayDraw, ShowsTheInvisibilityBannerForItsTime)
{
    for (const double locale : {0.0, 2.0})
    {
        SCOPED_TRACE(locale);
        PlayRound round;
        ASSERT_TRUE(round.Ready());
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(locale));
        const std::string text = gamefixture::TextOfValue(round.F().Call(game::qfl_Script_get_text, qfl::Text("you_are_invisible")));
        const RValue b = Builtin("array_get", {qfl::Global(game::glob::backgrounds), round.Get(game::var::mBgIndex)});
        round.Event(6);
        const double step = 0.05;
        qfl::SetGlobal(game::glob::dt2, qfl::Real(step));
        int drawn = 0;
        for (int i = 1; i <= 90; ++i)
        {
            BuiltinRecorder recorder({"draw_text_transformed_color"});
            round.F().CallMember(round.state, game::var::OnDraw);
            std::optional<BuiltinRecorder::Call> banner;
            for (const auto& call : recorder.CallsOf("draw_text_transformed_color"))
                if (call.Text(2) == text) banner = call, ++drawn;
            const double elapsed = i * step;
            if (elapsed > 3.5 + 1e-9)
            {
                EXPECT_FALSE(banner.has_value()) << i;
                continue;
            }
            ASSERT_TRUE(banner.has_value()) << i;
            const double alpha = elapsed <= 2.5 ? 1 : 1 - (elapsed - 2.5);
            const double size = (elapsed >= 0.2 ? 1 : 2 - elapsed / 0.2) * (locale == 0 ? 1.2 : 1.5);
            EXPECT_NEAR(banner->Real(10), alpha, 1e-9) << i;
            EXPECT_NEAR(banner->Real(3), size, 1e-9) << i;
            EXPECT_NEAR(banner->Real(4), size, 1e-9) << i;
            EXPECT_EQ(banner->Real(0), 210);
            EXPECT_EQ(banner->Real(1), (190.0 / 2 + 66) * 3);
            EXPECT_EQ(banner->Real(6), Real(qfl::Get(b, game::var::warningColor)));
        }
        EXPECT_EQ(drawn, 70);
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
    }
}

// The time banner after event 21: from x = width x 3 it moves left 85 px/s, blinking at alpha 0.9
// and 0.6, and is cleared on the frame it lies 1.5 text widths past the left edge; with the setting
// off it still scrolls and ends on the same frame, unseen. The width is measured in the localised
// font whatever the setting and whatever font the previous draw left.
TEST(GamePlayDraw, ScrollsTheTimeBannerToItsEnd)
{
    std::vector<int> ends;
    for (const bool shown : {true, false})
    {
        SCOPED_TRACE(shown);
        PlayRound round;
        ASSERT_TRUE(round.Ready());
        PlayScreen::Save(game::var::timeupDisplay, qfl::Bool(shown));
        // A locale whose font is not the score's, which the score's draw leaves set.
        qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), game::var::mLocale, qfl::Real(2));
        const RValue text = round.F().Call(game::qfl_Script_get_text, qfl::Text("time_running_out"));
        const RValue font = round.F().CallMember(qfl::Global(game::glob::textManager), game::var::GetFont);
        Builtin("draw_set_font", {font});
        const double width = Real(Builtin("string_width", {text}));
        ASSERT_GT(width, 0);
        round.Event(21);
        EXPECT_EQ(round.Num(game::var::mDisplayWarningX), 420);
        const double step = 0.1;
        qfl::SetGlobal(game::glob::dt2, qfl::Real(step));
        int end = -1;
        for (int i = 1; i <= 200 && end < 0; ++i)
        {
            // Another font left set by whatever drew before.
            Builtin("draw_set_font", {qfl::Real(-1)});
            BuiltinRecorder recorder({"draw_text_transformed_color", "draw_set_font", "string_width"});
            round.F().CallMember(round.state, game::var::OnDraw);
            const double x = 420 - 85 * step * i;
            EXPECT_NEAR(round.Num(game::var::mDisplayWarningX), x, 1e-6);
            std::vector<BuiltinRecorder::Call> banners;
            for (const auto& call : recorder.CallsOf("draw_text_transformed_color"))
                if (call.Text(2) == gamefixture::TextOfValue(text)) banners.push_back(call);
            ASSERT_EQ(banners.size(), shown ? 1u : 0u) << i;
            if (shown)
            {
                EXPECT_NEAR(banners[0].Real(0), x, 1e-6);
                EXPECT_EQ(banners[0].Real(3), 1.5);
                EXPECT_DOUBLE_EQ(banners[0].Real(10), std::sin(step * i * 100) > 0 ? 0.9 : 0.6) << i;
            }
            // The measure follows the localised font.
            std::string last;
            for (const auto& call : recorder.Calls())
            {
                if (call.name == "draw_set_font") last = call.Text(0);
                if (call.name == "string_width" && call.Text(0) == gamefixture::TextOfValue(text))
                {
                    EXPECT_EQ(last, gamefixture::TextOfValue(font)) << i;
                }
            }
            if (!PlayFlag(round.state, game::var::mDisplayWarning)) end = i;
            EXPECT_EQ(end < 0, x >= -width * 1.5) << i;
        }
        ASSERT_GT(end, 0);
        ends.push_back(end);
        qfl::SetGlobal(game::glob::dt2, qfl::Real(1.0 / 60));
    }
    EXPECT_EQ(ends[0], ends[1]);
}
