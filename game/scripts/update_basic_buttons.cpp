// scripts/update_basic_buttons: the per-frame refresh of a screen's three touch buttons and its
// movement zone, in the fixed order left, right, zone, jump, so that the touch bindings read this
// frame's flags. The zone follows the left arrow's row.
#include "../Game.h"

// function update_basic_buttons(leftButton, rightButton, jumpButton, movementZone) {
//     if (leftButton == undefined) return;
//     leftButton.Update(dt);
//     rightButton.Update(dt);
//     movementZone.y = leftButton.y;
//     movementZone.Update();
//     jumpButton.Update(dt);
// }
RValue* game::qfl_Script_update_basic_buttons(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_update_basic_buttons, self, other, result, argc, args);
    const RValue& leftButton = frame.Arg(0);
    const RValue& rightButton = frame.Arg(1);
    const RValue& jumpButton = frame.Arg(2);
    const RValue& movementZone = frame.Arg(3);
    frame.Line();
    if (qfl::IsUndefined(leftButton)) return frame.Return();
    frame.Line();
    frame.CallMember(leftButton, var::Update, qfl::Global(glob::dt));
    frame.Line();
    frame.CallMember(rightButton, var::Update, qfl::Global(glob::dt));
    frame.Line();
    qfl::Set(qfl::ToObject(movementZone), var::y, qfl::Get(leftButton, var::y));
    frame.Line();
    frame.CallMember(movementZone, var::Update);
    frame.Line();
    frame.CallMember(jumpButton, var::Update, qfl::Global(glob::dt));
    return frame.Return();
}

// scripts/update_basic_buttons (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_update_basic_buttons(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_update_basic_buttons, self, other, result, argc, args);
    return frame.Return();
}
