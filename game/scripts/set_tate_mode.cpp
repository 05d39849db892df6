// scripts/set_tate_mode: stores the tate-mode setting in the screen resizer. Nothing is refitted:
// a caller that switches it while the game runs writes 0 into the resizer's mAspect.
#include "../Game.h"

// function set_tate_mode(value) {
//     o_ScreenResizer.mTateMode = value;
// }
RValue* game::qfl_Script_set_tate_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_tate_mode, self, other, result, argc, args);
    frame.Line();
    const RValue resizer = frame.Call(fn::instance_find, obj::o_ScreenResizer.Ref(), qfl::Real(0));
    if (QFLObject* instance = qfl::ToObject(resizer)) qfl::Set(instance, var::mTateMode, frame.Arg(0));
    return frame.Return();
}

// scripts/set_tate_mode (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_set_tate_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_set_tate_mode, self, other, result, argc, args);
    return frame.Return();
}
