// scripts/TransitInState: the opening half of the cloud transition, put on top by TransitOutState
// once the band covers the view. The band moves on downwards over 0.35 s, uncovering the new screen
// from the top, and the state then takes itself off the stack. The view's size is measured once,
// when the state is made; the band's position is read from the view at each draw.
#include "../Game.h"
#include "CloudBand.h"
#include "RemoveOwnState.h"

// function TransitInState() : GameState() constructor {
//     ... (the methods below)
//     mName = "TransitInState";
//     mCloudColor = 3163848;
//     mCloudHeight = 0;
//     mScreenWidth = get_screen_right() - get_screen_left();
//     mScreenHeight = get_screen_bottom() - get_screen_top();
// }
RValue* game::qfl_Script_TransitInState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TransitInState, self, other, result, argc, args);
    cls::TransitInState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("TransitInState"));
    frame.Line();
    qfl::Set(self, var::mCloudColor, qfl::Real(3163848));
    frame.Line();
    qfl::Set(self, var::mCloudHeight, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScreenWidth,
             frame.Call(qfl_Script_get_screen_right) - frame.Call(qfl_Script_get_screen_left));
    frame.Line();
    qfl::Set(self, var::mScreenHeight,
             frame.Call(qfl_Script_get_screen_bottom) - frame.Call(qfl_Script_get_screen_top));
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseInCubic, 0, 0.35, "mCloudHeight", 0, mScreenHeight, OnTransitFinished);
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_TransitInState_40_TransitInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_TransitInState_40_TransitInState, self,
                           other, result, argc, args);
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseInCubic, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.35),
               qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Get(self, var::mScreenHeight),
               qfl::Get(self, var::OnTransitFinished));
    return frame.Return();
}

// static OnTransitFinished = function() {
//     <takes itself off the stack by identity (RemoveOwnState.h)>
// }
// By identity rather than by popping the top, so that a state pushed over the opening half is not
// popped in its place and the opening half never stays behind, blocking.
RValue* game::qfl_Script_OnTransitFinished_40_anon_40_200_40_TransitInState_40_TransitInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnTransitFinished_40_anon_40_200_40_TransitInState_40_TransitInState, self, other,
        result, argc, args);
    frame.Line();
    gamestate::RemoveOwnState(frame, self);
    return frame.Return();
}

// static OnEvent = function(message) {
//     titleMusicManager.OnEvent(message);
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_TransitInState_40_TransitInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_TransitInState_40_TransitInState, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     var left = get_screen_left(), top = get_screen_top();
//     draw_sprite_ext(spr_pixel, 0, left, top + mCloudHeight, mScreenWidth, get_screen_bottom(), 0,
//     mCloudColor, 1); var w = sprite_get_width(spr_cloud_tile); var n = ceil(mScreenWidth / w); var offset =
//     (w * n - mScreenWidth) / 2; for (var i = 0; i < n; i++)
//         draw_sprite_ext(spr_cloud_tile, 0, left + i * w - offset, top + mCloudHeight, 1, -1, 0, c_white,
//         1);
// }
// The solid band reaches from the moving edge down past the bottom of the view; the cloud edge,
// flipped, stands above it.
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_TransitInState_40_TransitInState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_TransitInState_40_TransitInState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left,
               top + qfl::Get(self, var::mCloudHeight), qfl::Get(self, var::mScreenWidth),
               frame.Call(qfl_Script_get_screen_bottom), qfl::Real(0), qfl::Get(self, var::mCloudColor),
               qfl::Real(1));
    frame.Line();
    const cloudband::TileRow row = cloudband::TilesOf(frame, self);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, row.count); i += 1)
        frame.Call(fn::draw_sprite_ext, spr::spr_cloud_tile.Ref(), qfl::Real(0),
                   left + i * row.width - row.offset, top + qfl::Get(self, var::mCloudHeight), qfl::Real(1),
                   qfl::Real(-1), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    return frame.Return();
}

// scripts/TransitInState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TransitInState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TransitInState, self, other, result, argc, args);
    return frame.Return();
}
