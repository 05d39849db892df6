// scripts/SplashArcadeState: the arcade build's logo screen after the splash video: in the splash
// room, started anew with a black background, the logo fades in, holds and fades out (a returning
// player's press jumps to the fade-out); then, once the music has loaded, the title replaces it
// with the fading black overlay above.
#include "../Game.h"

namespace
{
// The phases, indexes of mTimeToWait.
constexpr double kSplashArcadeFadeIn = 0, kSplashArcadeHold = 1, kSplashArcadeFadeOut = 2;

// The phase's time: mElapsed += dt2, then t = min(mElapsed / mTimeToWait[phase], 1).
RValue SplashArcade_Advance(const qfl::Frame& frame, QFLObject* self, double phase)
{
    // Time comes from the global dt2, not from the _dt passed to OnUpdate. The sum is stored
    // before it is used, so the end-of-phase test later in the same update sees the new time. Call
    // this once per update: a second call would count the same frame twice.
    qfl::Set(self, game::var::mElapsed, qfl::Get(self, game::var::mElapsed) + qfl::Global(game::glob::dt2));
    // The phase number is used directly as the array index, so the phase constants and the order
    // of mTimeToWait must agree. The length is a divisor below and so must stay above zero.
    const RValue length = frame.Call(game::fn::array_get, qfl::Get(self, game::var::mTimeToWait), qfl::Real(phase));
    // Only the returned fraction is capped; mElapsed itself runs on. With a length of 0.35, an
    // elapsed time of 0.175 gives 0.5, while 0.42 would give 1.2 and is returned as 1.
    return frame.Call(game::fn::min, qfl::Get(self, game::var::mElapsed) / length, qfl::Real(1));
}
bool SplashArcade_PhaseOver(const qfl::Frame& frame, QFLObject* self, double phase)
{
    // Compares the uncapped time and changes nothing, so it has to follow the advance of the same
    // update. The test is "at least" because frame steps seldom land exactly on the length.
    return qfl::GreaterEqual(qfl::Get(self, game::var::mElapsed),
                             frame.Call(game::fn::array_get, qfl::Get(self, game::var::mTimeToWait), qfl::Real(phase)));
}
} // namespace

// function SplashArcadeState() : GameState() constructor {
//     static OnRoomStart = function() { splash_set_background_black(); splash_sign_in_request(); };
//     static OnEnter = function() { splash_controller_layout(); room_goto(splash); };
//     static OnUpdate = function(_dt) { ... };
//     static OnExit = function() {};  static OnPause = function() {};  static OnResume = function() {};
//     static OnEvent = function(message) {};
//     static OnDraw = function() { ... };
//     mName = "SplashArcadeState";
//     mTimeToWait = [0.35, 1.5, 0.25];
//     mElapsed = 0;
//     mLogoAlpha = 0;
//     mState = 0;
//     mMusicWait = 0;
// }
RValue* game::qfl_Script_SplashArcadeState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashArcadeState, self, other, result, argc, args);
    // The parent's part is set up first, so the fields assigned below override any of the same
    // name that it sets.
    cls::SplashArcadeState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("SplashArcadeState"));
    frame.Line();
    // Fade-in, hold and fade-out in that order. Without a press they add up to 0.35 + 1.5 + 0.25 =
    // 2.1, the least time before the title can appear; frame steps and the wait for music can
    // lengthen it.
    const RValue times = frame.Call(fn::array_create, qfl::Real(3));
    frame.Call(fn::array_set, times, qfl::Real(0), qfl::Real(0.35));
    frame.Call(fn::array_set, times, qfl::Real(1), qfl::Real(1.5));
    frame.Call(fn::array_set, times, qfl::Real(2), qfl::Real(0.25));
    qfl::Set(self, var::mTimeToWait, times);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    // Fully transparent from the start, so a draw that comes before the first update shows no
    // logo.
    qfl::Set(self, var::mLogoAlpha, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mMusicWait, qfl::Real(0));
    return frame.Return();
}

// static OnRoomStart = function() {
//     splash_set_background_black();
//     splash_sign_in_request();
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_splash_set_background_black);
    frame.Line();
    frame.Call(qfl_Script_splash_sign_in_request);
    return frame.Return();
}

// static OnEnter = function() {
//     splash_controller_layout();
//     room_goto(splash);
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_splash_controller_layout);
    frame.Line();
    // room_goto only requests the change, and the room switches after the current event ends. That
    // is why the background is set in OnRoomStart and not here, where the previous room is still
    // current.
    frame.Call(fn::room_goto, rm::splash.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (saveData.sessionCount > 1 && mState != 2
//         && (inputManager.CheckButtonPressed("any") || mouse_check_button_pressed(mb_left))) {
//         mState = 2;
//         mElapsed = 0;
//     }
//     switch (mState) {
//     case 0:
//         mElapsed += dt2;
//         var t = min(mElapsed / mTimeToWait[0], 1);
//         mLogoAlpha = interpolate_cubic(t, 0, 0, 0.6, 1);
//         if (mElapsed >= mTimeToWait[0]) { mElapsed = 0; mState = 1; }
//         break;
//     case 1:
//         mElapsed += dt2;
//         mLogoAlpha = 1;
//         if (mElapsed >= mTimeToWait[1]) { mElapsed = 0; mState = 2; }
//         break;
//     case 2:
//         mElapsed += dt2;
//         var t = min(mElapsed / mTimeToWait[2], 1);
//         mLogoAlpha = 1 - interpolate_cubic(t, 0, 0, 1, 1);
//         if (mElapsed >= mTimeToWait[2] && splash_music_loaded(self)) {
//             gameStateManager.ChangeState(new TitleState());
//             gameStateManager.PushState(new SplashFadeOutState());
//         }
//         break;
//     }
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    frame.Line();
    // Input is checked only from the second session on, and only before the fade-out. Without the
    // state test, each press during the fade-out would restart it and hold the title back.
    if (qfl::Greater(qfl::Get(qfl::Global(glob::saveData), var::sessionCount), qfl::Real(1)) &&
        qfl::NotEqual(qfl::Get(self, var::mState), qfl::Real(kSplashArcadeFadeOut)) &&
        (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text("any"))) ||
         qfl::Truth(frame.Call(fn::mouse_check_button_pressed, qfl::Real(1)))))
    {
        frame.Line();
        qfl::Set(self, var::mState, qfl::Real(kSplashArcadeFadeOut));
        frame.Line();
        // mElapsed still holds the time of the interrupted phase. A press 1.0 into the hold would
        // otherwise exceed the fade-out's 0.25 at once, and the logo would vanish instead of
        // fading.
        qfl::Set(self, var::mElapsed, qfl::Real(0));
    }
    frame.Line();
    // The state is read after the press check, so a press starts the fade-out in this same update.
    // It is read once, so a phase change made inside a case takes effect on the next update.
    switch (qfl::Match(qfl::Get(self, var::mState), qfl::Real(kSplashArcadeFadeIn), qfl::Real(kSplashArcadeHold),
                       qfl::Real(kSplashArcadeFadeOut)))
    {
        case 0:
        {
            frame.Line();
            const RValue t = SplashArcade_Advance(frame, self, kSplashArcadeFadeIn);
            frame.Line();
            qfl::Set(self, var::mLogoAlpha,
                     frame.Call(qfl_Script_interpolate_cubic, t, qfl::Real(0), qfl::Real(0), qfl::Real(0.6), qfl::Real(1)));
            frame.Line();
            if (SplashArcade_PhaseOver(frame, self, kSplashArcadeFadeIn))
            {
                // Time and phase change together; left alone, the time would count towards the
                // hold. The overshoot is dropped: 0.34 plus a step of 0.02 gives 0.36, yet the
                // hold starts from 0, not 0.01.
                qfl::Set(self, var::mElapsed, qfl::Real(0));
                qfl::Set(self, var::mState, qfl::Real(kSplashArcadeHold));
            }
            break;
        }
        case 1:
        {
            frame.Line();
            // Called only to move mElapsed on; the fraction is not needed while the logo is
            // steady. Without this call the hold would never end by itself.
            SplashArcade_Advance(frame, self, kSplashArcadeHold);
            frame.Line();
            qfl::Set(self, var::mLogoAlpha, qfl::Real(1));
            frame.Line();
            if (SplashArcade_PhaseOver(frame, self, kSplashArcadeHold))
            {
                qfl::Set(self, var::mElapsed, qfl::Real(0));
                qfl::Set(self, var::mState, qfl::Real(kSplashArcadeFadeOut));
            }
            break;
        }
        case 2:
        {
            frame.Line();
            const RValue t = SplashArcade_Advance(frame, self, kSplashArcadeFadeOut);
            frame.Line();
            // The curve is subtracted from 1 to turn a rise into a fall. A press during the
            // fade-in also lands here, so the logo jumps from its partial alpha to near full
            // before it fades.
            qfl::Set(self, var::mLogoAlpha,
                     qfl::Real(1) - frame.Call(qfl_Script_interpolate_cubic, t, qfl::Real(0), qfl::Real(0), qfl::Real(1),
                                               qfl::Real(1)));
            frame.Line();
            // The music is asked about only once the fade is over. mElapsed is not reset here, so
            // the time test stays true and the question is repeated on every update until the
            // answer is yes, with t held at 1.
            if (SplashArcade_PhaseOver(frame, self, kSplashArcadeFadeOut) &&
                qfl::Truth(frame.Call(qfl_Script_splash_music_loaded, qfl::Object(self))))
            {
                frame.Line();
                // The order matters: the title first takes this state's place, then the overlay
                // goes on top of it. Pushed first, the overlay would be the top state when
                // ChangeState runs. Nothing after this call uses self.
                frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::TitleState));
                frame.Line();
                frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                                 frame.New(cls::SplashFadeOutState));
            }
            break;
        }
        default:
            // Any other mState value leaves the time and alpha as they are.
            break;
    }
    return frame.Return();
}

// static OnExit = function() {}
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_SplashArcadeState_40_SplashArcadeState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    // Nothing needs saving: progress lives in mState and mElapsed, which move only in OnUpdate.
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    // The next OnUpdate carries on from the stored phase and time, so the logo does not start
    // over.
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_SplashArcadeState_40_SplashArcadeState,
                           self, other, result, argc, args);
    // Messages have no effect on this state; the skip press is polled in OnUpdate instead.
    return frame.Return();
}

// static OnDraw = function() {
//     draw_sprite_ext(spr_splash_logo, 0, get_screen_center_x(), get_screen_center_y(), 1, 1, 0, c_white,
//                     mLogoAlpha);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_SplashArcadeState_40_SplashArcadeState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_SplashArcadeState_40_SplashArcadeState, self,
                           other, result, argc, args);
    frame.Line();
    // Uses the alpha left by the latest OnUpdate and changes no field, so drawing does not affect
    // the timing. The centre is asked for at each draw, so the logo follows the view. White as the
    // blend colour leaves the sprite's own colours untouched.
    frame.Call(fn::draw_sprite_ext, spr::spr_splash_logo.Ref(), qfl::Real(0), frame.Call(qfl_Script_get_screen_center_x),
               frame.Call(qfl_Script_get_screen_center_y), qfl::Real(1), qfl::Real(1), qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Get(self, var::mLogoAlpha));
    return frame.Return();
}

// scripts/SplashArcadeState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashArcadeState(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashArcadeState, self, other, result, argc, args);
    return frame.Return();
}
