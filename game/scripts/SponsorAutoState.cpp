// scripts/SponsorAutoState: the sponsor screen of every ad display setting but the one with a
// rewarded-ad offer. It goes on to the screen it was given in the same way as SponsorState.
#include "../Game.h"

// function SponsorAutoState(_stateConstructor, _argument = undefined) : SponsorState(_stateConstructor, _argument)
//     constructor {}
RValue* game::qfl_Script_SponsorAutoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SponsorAutoState, self, other, result, argc, args);
    cls::SponsorAutoState.PrologueFrom(cls::SponsorState, self, other, frame.Arg(0), frame.Arg(1));
    return frame.Return();
}

// scripts/SponsorAutoState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SponsorAutoState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SponsorAutoState, self, other, result, argc, args);
    return frame.Return();
}
