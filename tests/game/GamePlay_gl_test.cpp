// The game-play state on the real engine in the play room: its construction on touch and desktop
// builds, the round set-up of each mode, the round announcement, the frame update (pause, the
// one-time event, the clamp, the decays and the touch controls), the bus handling and scoring,
// the exit and the soundness of early messages, repeated room starts and odd saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "PlayerField.h"
#include "WidgetTouch.h"
#include "../../game/scripts/BuildAnswers.h"
#include "IO/IO_Pause.h"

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
        if (c.mode != 2) EXPECT_NEAR(PlayNum(qfl::Get(spawner, game::var::mGameTimer), game::var::mTime), 60, 0.1);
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
