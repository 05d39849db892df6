// scripts/is_borderless_window_supported: whether the build can show a borderless window: this build's
// answer, 0.
#include "../Game.h"
#include "BuildAnswers.h"

// function is_borderless_window_supported() {
//     return 0;
// }
RValue* game::qfl_Script_is_borderless_window_supported(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_borderless_window_supported, self, other, result, argc, args);
    const int8_t forced = build::Forced(build::Answer::is_borderless_window_supported);
    frame.Line();
    return frame.Return(qfl::Real(forced >= 0 ? forced : 0));
}

// scripts/is_borderless_window_supported (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_borderless_window_supported(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_borderless_window_supported, self, other, result, argc,
                           args);
    return frame.Return();
}
