// scripts/is_tablet: the device answers: whether the device is of a tablet class of the engine's
// device table, and whether its user-interface idiom is other than a phone's.
#include "../Game.h"

// function is_tablet() {
//     if (is_desktop()) return false;
//     return os_device == 2 || os_device == 3;
// }
RValue* game::qfl_Script_is_tablet(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_tablet, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue device = qfl::GetBuiltin(self, builtin::os_device);
    return frame.Return(qfl::Bool(qfl::Equal(device, qfl::Real(2)) || qfl::Equal(device, qfl::Real(3))));
}

// function is_ipad() {
//     return osInfo[? "uiIdiom"] != 0;
// }
RValue* game::qfl_Script_is_ipad(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_ipad, self, other, result, argc, args);
    frame.Line();
    const RValue idiom = frame.Call(fn::ds_map_find_value, qfl::Global(glob::osInfo), qfl::Literal<"uiIdiom">());
    return frame.Return(qfl::Bool(qfl::NotEqual(idiom, qfl::Real(0))));
}

// scripts/is_tablet (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_is_tablet(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_is_tablet, self, other, result, argc, args);
    return frame.Return();
}
