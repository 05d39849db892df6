// scripts/print_to_screen: a line in the debug console's screen log, pinned under a name or not.
#include "../Game.h"

// function print_to_screen(text, pinName = undefined) {
//     if (is_undefined(pinName)) debugConsole.LogToScreen(text);
//     else debugConsole.LogToScreen(text, pinName);
// }
RValue* game::qfl_Script_print_to_screen(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_print_to_screen, self, other, result, argc, args);
    frame.Line();
    if (qfl::IsUndefined(frame.Arg(1)))
        frame.CallMember(qfl::Global(glob::debugConsole), var::LogToScreen, frame.Arg(0));
    else
        frame.CallMember(qfl::Global(glob::debugConsole), var::LogToScreen, frame.Arg(0), frame.Arg(1));
    return frame.Return();
}

// scripts/print_to_screen (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_print_to_screen(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_print_to_screen, self, other, result, argc, args);
    return frame.Return();
}
