// scripts/GamePanel: the play-field panel, whose x and y are its top-left corner in the room and
// whose width and height are the play field's. For now the panel is a plain record at the room's
// origin, made by the unit's top-level code.
#include "../Game.h"

// gamePanel = { x: 0, y: 0, width: 140, height: 190 };
RValue* game::qfl_GlobalScript_GamePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GamePanel, self, other, result, argc, args);
    frame.Line();
    RValue panel;
    QFLObject* made = RValue_NewStruct(&panel);
    qfl::Set(made, var::x, qfl::Real(0));
    qfl::Set(made, var::y, qfl::Real(0));
    qfl::Set(made, var::width, qfl::Real(140));
    qfl::Set(made, var::height, qfl::Real(190));
    qfl::SetGlobal(glob::gamePanel, panel);
    return frame.Return();
}
