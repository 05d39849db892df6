// What the two sponsor screens share: their bus listener, which hands every message to the menu
// sounds and the title music and leaves through the closing transition when the interstitial has
// closed (75), and the making of the state that follows from its constructor and argument.
#pragma once

#include "../Game.h"

namespace sponsorscreen
{
// new ctor(argument) for a constructor passed as a value: a plain struct built by the constructor
// with one pending `new`, as the script's `new` of a variable does.
inline RValue NewFrom(const qfl::Frame& frame, const RValue& ctor, const RValue& argument)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    {
        GCContextScope context(object);
        RValue scratch;
        Code_BeginNew();
        qfl::CallMethod(ctor, object, frame.Self(), &scratch, argument);
    }
    return made;
}

// sfxManager.OnEvent(e); titleMusicManager.OnEvent(e);
// if (e.evt == 75) gameStateManager.PushState(new TransitOutState(method(self, <continue>)));
inline void OnEvent(qfl::Frame& frame, QFLObject* self, const RValue& message, CompiledScriptFunction next)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    if (!qfl::Equal(qfl::Get(message, var::evt), qfl::Real(75))) return;
    RValue continuation;
    qfl::MakeMethod(&continuation, next, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::TransitOutState, continuation));
}

// gameStateManager.ChangeState(new mNextState(mParam));
inline void Continue(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue next = NewFrom(frame, qfl::Get(self, var::mNextState), qfl::Get(self, var::mParam));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, next);
}

// trigger_event(74, -4); then, where no ad object can answer it (a build without one), the close at
// once, so the screen does not wait for ever.
inline void RequestAd(const qfl::Frame& frame)
{
    using namespace game;
    frame.Call(qfl_Script_trigger_event, qfl::Real(74), qfl::Real(-4));
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_AdController.Ref())))
        frame.Call(qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
}
} // namespace sponsorscreen
