// scripts/PRNG: a seedable pseudo-random generator, the minimal standard multiplicative generator
// with multiplier 48271 modulo 2^31 - 1, on reals (the products stay below 2^53, so they are exact).
#include "../Game.h"

// function PRNG() constructor {
//     static Get = function() { ... };
//     static SetSeed = function(seed) { ... };
//     state = 1;
// }
RValue* game::qfl_Script_PRNG(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PRNG, self, other, result, argc, args);
    cls::PRNG.Prologue(self);
    frame.Line();
    qfl::Set(self, var::state, qfl::Real(1));
    return frame.Return();
}

// static Get = function() {
//     state = (state * 48271) mod 2147483647;
//     result = state / 2147483647;
//     return result;
// }
RValue* game::qfl_Script_Get_40_anon_40_60_40_PRNG_40_PRNG(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Get_40_anon_40_60_40_PRNG_40_PRNG, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::state, (qfl::Get(self, var::state) * qfl::Real(48271)) % qfl::Real(2147483647));
    frame.Line();
    qfl::Set(self, var::result, qfl::Get(self, var::state) / qfl::Real(2147483647));
    frame.Line();
    return frame.Return(qfl::Get(self, var::result));
}

// static SetSeed = function(seed) {
//     state = (seed mod 2147483646) + 1;
// }
// The remainder keeps the seed's sign: a seed of -1 gives the state 0, after which Get returns 0.
RValue* game::qfl_Script_SetSeed_40_anon_40_220_40_PRNG_40_PRNG(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetSeed_40_anon_40_220_40_PRNG_40_PRNG, self, other, result, argc,
                           args);
    frame.Line();
    qfl::Set(self, var::state, (frame.Arg(0) % qfl::Real(2147483646)) + 1);
    return frame.Return();
}

// scripts/PRNG (top-level code): the file only declares its constructor; the background table
// makes the game's generator.
RValue* game::qfl_GlobalScript_PRNG(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_PRNG, self, other, result, argc, args);
    return frame.Return();
}
