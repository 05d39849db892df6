// scripts/SplashState: the splash of the phone builds that play no video, and the second screen
// of the desktop builds: the logo for at least a second in the splash room, then, once the music
// has loaded, the title.
#include "../Game.h"

// function SplashState() : GameState() constructor {
//     static OnRoomStart = function() { splash_sign_in_request(); };
//     static OnEnter = function() { room_goto(splash); };
//     static OnUpdate = function(_dt) { ... };
//     static OnExit = function() { splash_controller_layout(); };
//     static OnPause = function() {};
//     static OnResume = function() {};
//     static OnEvent = function(message) {};
//     static OnDraw = function() { ... };
//     mName = "SplashState";
//     mTimeToWait = 1.0;
//     mElapsed = 0;
//     mMusicWait = 0;
// }
RValue* game::qfl_Script_SplashState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SplashState, self, other, result, argc, args);
    // The GameState part is set up before the fields below, so anything assigned here lands on top
    // of what the parent constructor leaves behind.
    cls::SplashState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("SplashState"));
    frame.Line();
    // The minimum display time, in the same unit as the dt2 steps that OnUpdate adds up. It is a
    // lower bound only, because slow music loading extends the stay.
    qfl::Set(self, var::mTimeToWait, qfl::Real(1.0));
    frame.Line();
    // OnUpdate reads this field before it writes it, so it has to hold a number before the first
    // update. Each new SplashState starts its own count from zero.
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    // The methods below never read this field. splash_music_loaded is the one helper that is
    // handed the state itself, so look there before renaming or removing it.
    qfl::Set(self, var::mMusicWait, qfl::Real(0));
    return frame.Return();
}

// static OnRoomStart = function() { splash_sign_in_request(); }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashState_40_SplashState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    frame.Line();
    // This sits apart from OnEnter because room_goto does not switch rooms on the spot: GameMaker
    // finishes the running event first, so code placed right after that call would still run in
    // the previous room.
    frame.Call(qfl_Script_splash_sign_in_request);
    return frame.Return();
}

// static OnEnter = function() { room_goto(splash); }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    frame.Line();
    // This only requests the room change. Work that needs the splash room to be current belongs in
    // OnRoomStart.
    frame.Call(fn::room_goto, rm::splash.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mElapsed += dt2;
//     if (mElapsed >= mTimeToWait && splash_music_loaded(self))
//         gameStateManager.ChangeState(new TitleState());
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    frame.Line();
    // The step comes from the global dt2, and the _dt argument is ignored. The sponsor screens
    // count with dt instead, so the two globals should not be swapped without checking how they
    // differ.
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    // The order of the tests matters: the music check is not called until the time is up, and from
    // then on it runs on each update until it answers true. With steps of 0.25 the sum reaches 1.0
    // on the fourth update, which passes because the comparison includes equality. There is no
    // time limit here, so the logo stays for as long as the music check answers false. The
    // TitleState is constructed as an argument, before ChangeState is entered.
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Get(self, var::mTimeToWait)) &&
        qfl::Truth(frame.Call(qfl_Script_splash_music_loaded, qfl::Object(self))))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::TitleState));
    return frame.Return();
}

// static OnExit = function() { splash_controller_layout(); }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    frame.Line();
    // Kept here and not beside the ChangeState call in OnUpdate, so the layout step belongs to
    // leaving the state, whichever code asks for the change.
    frame.Call(qfl_Script_splash_controller_layout);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    // The elapsed time is neither saved nor cleared, so a wait that stood at 0.4 goes on from 0.4.
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    // OnPause changes nothing, so there is nothing to restore.
    return frame.Return();
}

// static OnEvent = function(message) {}
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    // Messages are dropped because this state polls for the loaded music in OnUpdate and does not
    // wait to be told.
    return frame.Return();
}

// static OnDraw = function() {
//     draw_sprite(spr_splash_logo, 0, get_screen_center_x(), get_screen_center_y() - 20);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_SplashState_40_SplashState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_SplashState_40_SplashState, self, other,
                           result, argc, args);
    frame.Line();
    // The centre is asked for on each draw, so the logo follows a change of screen size.
    // GameMaker's y axis points down, so subtracting 20 raises the logo: a centre at 120 puts the
    // sprite origin at 100. No timer is tested, so the logo also stays visible while the music is
    // still loading.
    frame.Call(fn::draw_sprite, spr::spr_splash_logo.Ref(), qfl::Real(0), frame.Call(qfl_Script_get_screen_center_x),
               frame.Call(qfl_Script_get_screen_center_y) - 20);
    return frame.Return();
}

// scripts/SplashState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SplashState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SplashState, self, other, result, argc, args);
    // Running this creates no state and leaves gameStateManager alone; a SplashState comes into
    // being when other code constructs one.
    return frame.Return();
}
