// scripts/is_tate_mode: the tate-mode setting of the screen resizer, and whether the picture is
// drawn turned by a quarter turn, which the setting decides oppositely on iPad-class devices.
#include "../Game.h"

namespace
{
RValue TateMode(const qfl::Frame& frame)
{
    const RValue resizer =
        frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0));
    return qfl::Get(resizer, game::var::mTateMode);
}
} // namespace

// function is_tate_mode() {
//     return o_ScreenResizer.mTateMode;
// }
RValue* game::qfl_Script_is_tate_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_tate_mode, self, other, result, argc, args);
    frame.Line();
    return frame.Return(TateMode(frame));
}

// function should_rotate_display() {
//     if (is_ipad()) return !o_ScreenResizer.mTateMode;
//     return o_ScreenResizer.mTateMode;
// }
RValue* game::qfl_Script_should_rotate_display(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_rotate_display, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad)))
        return frame.Return(qfl::Bool(!qfl::Truth(TateMode(frame))));
    frame.Line();
    return frame.Return(TateMode(frame));
}

// scripts/is_tate_mode (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_is_tate_mode(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_tate_mode, self, other, result, argc, args);
    return frame.Return();
}
