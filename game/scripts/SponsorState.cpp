// scripts/SponsorState: the sponsor screen shown before play when an interstitial is due, given the
// constructor of the screen that follows it and that screen's argument. It goes on to that screen
// through the cloud transition at its first update, once, changing itself into a new state made
// from the constructor and the argument.
#include "../Game.h"

namespace
{
// new ctor(argument) for a constructor passed as a value: a plain struct built by the constructor
// with one pending `new`, as the script's `new` of a variable does.
RValue SponsorState_NewFrom(const qfl::Frame& frame, const RValue& ctor, const RValue& argument)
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
} // namespace

// function SponsorState(_stateConstructor, _argument = undefined) : GameState() constructor {
//     mStateConstructor = _stateConstructor;
//     mStateArgument = _argument;
//     mLeaving = false;
// }
RValue* game::qfl_Script_SponsorState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState, self, other, result, argc, args);
    cls::SponsorState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mStateConstructor, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mStateArgument, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     mLeaving = true;
//     gameStateManager.PushState(new TransitOutState(method(self, SponsorState_Continue)));
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_SponsorState_40_SponsorState(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_SponsorState_40_SponsorState, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mLeaving))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.Line();
    RValue continuation;
    qfl::MakeMethod(&continuation, qfl_Script_SponsorState_Continue, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, continuation));
    return frame.Return();
}

// function() { gameStateManager.ChangeState(new mStateConstructor(mStateArgument)); }
RValue* game::qfl_Script_SponsorState_Continue(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorState_Continue, self, other, result, argc, args);
    frame.Line();
    const RValue next =
        SponsorState_NewFrom(frame, qfl::Get(self, var::mStateConstructor), qfl::Get(self, var::mStateArgument));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, next);
    return frame.Return();
}

// scripts/SponsorState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SponsorState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SponsorState, self, other, result, argc, args);
    return frame.Return();
}
