// scripts/is_targeting_arcade: whether the build is the subscription-service configuration: this build's
// answer, 1.
#include "../Game.h"
#include "BuildAnswers.h"

// function is_targeting_arcade() {
//     return 1;
// }
RValue* game::qfl_Script_is_targeting_arcade(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_targeting_arcade, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_targeting_arcade);
    frame.Line();
    return frame.Return(qfl::Real(forced >= 0 ? forced : 1));
}

// scripts/is_targeting_arcade (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_targeting_arcade(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_targeting_arcade, self, other, result, argc, args);
    return frame.Return();
}
