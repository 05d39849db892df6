// scripts/is_mobile: whether the game runs on a phone or tablet build: this build's answer, 1.
#include "../Game.h"
#include "BuildAnswers.h"

// function is_mobile() {
//     return 1;
// }
RValue* game::qfl_Script_is_mobile(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_mobile, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_mobile);
    frame.Line();
    return frame.Return(qfl::Real(forced >= 0 ? forced : 1));
}

// scripts/is_mobile (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_mobile(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_mobile, self, other, result, argc, args);
    return frame.Return();
}
