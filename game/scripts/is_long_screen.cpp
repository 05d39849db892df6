// scripts/is_long_screen: whether the display is tall and narrow (the screen resizer's answer).
#include "../Game.h"

// function is_long_screen() {
//     return o_ScreenResizer.mIsLongScreen;
// }
RValue* game::qfl_Script_is_long_screen(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_long_screen, self, other, result, argc, args);
    frame.Line();
    const RValue resizer = frame.Call(fn::instance_find, obj::o_ScreenResizer.Ref(), qfl::Real(0));
    return frame.Return(qfl::Get(resizer, var::mIsLongScreen));
}

// scripts/is_long_screen (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_is_long_screen(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_long_screen, self, other, result, argc, args);
    return frame.Return();
}
