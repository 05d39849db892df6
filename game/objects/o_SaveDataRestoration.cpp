// objects/o_SaveDataRestoration: a debug label, "DEBUG-RESTORE" in red at the top-left of the GUI
// layer, below the display's top offset.
#include "../Game.h"

// Draw GUI End
// draw_set_font(fnt_main);
// draw_set_halign(fa_left);
// draw_set_valign(fa_top);
// draw_text_color(0, get_offset_y(), "DEBUG-RESTORE", c_red, c_red, c_red, c_red, 1);
void game::qfl_Object_o_SaveDataRestoration_Draw_75(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SaveDataRestoration_Draw_75, self, other);
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    frame.Line();
    const RValue red = qfl::Real(255);
    frame.Call(fn::draw_text_color, qfl::Real(0), frame.Call(qfl_Script_get_offset_y),
               qfl::Text("DEBUG-RESTORE"), red, red, red, red, qfl::Real(1));
}
