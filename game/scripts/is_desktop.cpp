// scripts/is_desktop: whether the game runs on a desktop build: this build's answer, 0.
#include "../Game.h"
#include "BuildAnswers.h"

// function is_desktop() {
//     return 0;
// }
RValue* game::qfl_Script_is_desktop(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_desktop, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_desktop);
    frame.Line();
    return frame.Return(qfl::Real(forced >= 0 ? forced : 0));
}

// scripts/is_desktop (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_desktop(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_desktop, self, other, result, argc, args);
    return frame.Return();
}
