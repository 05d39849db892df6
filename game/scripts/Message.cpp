// scripts/Message: a message of the message bus, an event number and its payload.
#include "../Game.h"

// function Message(_evt, _parameters) constructor {
//     evt = _evt;
//     parameters = _parameters;
// }
RValue* game::qfl_Script_Message(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Message, self, other, result, argc, args);
    cls::Message.Prologue(self);
    frame.Line();
    qfl::Set(self, var::evt, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::parameters, frame.Arg(1));
    return frame.Return();
}

// scripts/Message (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_Message(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_Message, self, other, result, argc, args);
    return frame.Return();
}
