// scripts/TransitOutState: the closing half of the cloud transition. A band of cloud colour with a
// cloud edge comes down from the top of the view over 0.35 s; when it covers the view the state takes
// itself off the stack, runs its callback (which rearranges the screens beneath, hidden behind the
// band) and puts the opening half, TransitInState, on top. The view's size is measured once, when
// the state is made; the band's position is read from the view at each draw.
#include "../Game.h"
#include "CloudBand.h"
#include "RemoveOwnState.h"

// function TransitOutState(_callback) : GameState() constructor {
//     ... (the methods below)
//     mName = "TransitOutState";
//     mCloudColor = 3163848;
//     mCloudHeight = 0;
//     mScreenWidth = get_screen_right() - get_screen_left();
//     mScreenHeight = get_screen_bottom() - get_screen_top();
//     mTransitCallback = _callback;
// }
RValue* game::qfl_Script_TransitOutState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TransitOutState, self, other, result, argc, args);
    cls::TransitOutState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("TransitOutState"));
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
    frame.Line();
    qfl::Set(self, var::mTransitCallback, frame.Arg(0));
    return frame.Return();
}

// static OnEnter = function() {
//     DoTween(self, EaseOutCubic, 0, 0.35, "mCloudHeight", 0, mScreenHeight, OnTransitFinished);
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_TransitOutState_40_TransitOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_TransitOutState_40_TransitOutState,
                           self, other, result, argc, args);
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutCubic, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.35),
               qfl::Text("mCloudHeight"), qfl::Real(0), qfl::Get(self, var::mScreenHeight),
               qfl::Get(self, var::OnTransitFinished));
    return frame.Return();
}

// static OnTransitFinished = function() {
//     <takes itself off the stack by identity (RemoveOwnState.h); returns when it was not on it>
//     if (mTransitCallback != undefined) mTransitCallback();
//     gameStateManager.PushState(new TransitInState());
// }
// The state takes itself off by identity (RemoveOwnState.h), not by popping whatever is on top: a
// state pushed over the running transition stays, and the opening half, which removes itself the
// same way, cannot be left behind. A transition that the stack no longer holds (the whole stack
// was rebuilt while it ran) neither calls back nor opens.
RValue* game::qfl_Script_OnTransitFinished_40_anon_40_200_40_TransitOutState_40_TransitOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnTransitFinished_40_anon_40_200_40_TransitOutState_40_TransitOutState, self, other,
        result, argc, args);
    frame.Line();
    if (!gamestate::RemoveOwnState(frame, self)) return frame.Return();
    frame.Line();
    const RValue callback = qfl::Get(self, var::mTransitCallback);
    if (!qfl::IsUndefined(callback)) frame.CallMethod(callback);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::TransitInState));
    return frame.Return();
}

// static OnEvent = function(message) {
//     titleMusicManager.OnEvent(message);
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_TransitOutState_40_TransitOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_TransitOutState_40_TransitOutState,
                           self, other, result, argc, args);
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
//     draw_sprite_ext(spr_pixel, 0, left, top, mScreenWidth, mCloudHeight, 0, mCloudColor, 1);
//     var w = sprite_get_width(spr_cloud_tile);
//     var n = ceil(mScreenWidth / w);
//     var offset = (w * n - mScreenWidth) / 2;
//     for (var i = 0; i < n; i++) draw_sprite(spr_cloud_tile, 0, left + i * w - offset, top + mCloudHeight);
// }
// The solid band reaches from the top of the view to the moving edge; the cloud edge hangs below it.
RValue* game::qfl_Script_OnDraw_40_anon_40_400_40_TransitOutState_40_TransitOutState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_400_40_TransitOutState_40_TransitOutState, self,
                           other, result, argc, args);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top,
               qfl::Get(self, var::mScreenWidth), qfl::Get(self, var::mCloudHeight), qfl::Real(0),
               qfl::Get(self, var::mCloudColor), qfl::Real(1));
    frame.Line();
    const cloudband::TileRow row = cloudband::TilesOf(frame, self);
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, row.count); i += 1)
        frame.Call(fn::draw_sprite, spr::spr_cloud_tile.Ref(), qfl::Real(0),
                   left + i * row.width - row.offset, top + qfl::Get(self, var::mCloudHeight));
    return frame.Return();
}

// scripts/TransitOutState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TransitOutState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TransitOutState, self, other, result, argc, args);
    return frame.Return();
}
