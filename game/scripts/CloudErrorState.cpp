// scripts/CloudErrorState: the state that shows the text of a failed cloud fetch: a dimmed panel over
// the upper half of the view with the error text, both read from the cloud-save controller, which
// opens and closes it (mErrorT) and pushes and removes the state. It blocks the screens beneath and
// ignores the bus itself.
#include "../Game.h"

// function CloudErrorState() : GameState() constructor {
//     static OnEvent = function(message) {};
//     static OnDraw = function() { with (o_CloudSaveController) draw_cloud_error_panel(id, mErrorT * (10 +
//     get_offset_y())); };
// }
RValue* game::qfl_Script_CloudErrorState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CloudErrorState, self, other, result, argc, args);
    cls::CloudErrorState.PrologueFrom(cls::GameState, self, other);
    return frame.Return();
}

// static OnEvent = function(message) {}
// The bus reaches the state, which keeps it from the screens beneath.
RValue* game::qfl_Script_OnEvent_40_anon_40_90_40_CloudErrorState_40_CloudErrorState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_90_40_CloudErrorState_40_CloudErrorState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnDraw = function() {
//     with (o_CloudSaveController) draw_cloud_error_panel(id, mErrorT * (10 + get_offset_y()));
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_100_40_CloudErrorState_40_CloudErrorState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_100_40_CloudErrorState_40_CloudErrorState, self,
                           other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_CloudSaveController.Ref()); with.Next();)
    {
        QFLObject* controller = frame.Self();
        frame.Call(qfl_Script_draw_cloud_error_panel, qfl::GetBuiltin(controller, builtin::id),
                   qfl::Get(controller, var::mErrorT) * (frame.Call(qfl_Script_get_offset_y) + 10));
    }
    return frame.Return();
}

// function draw_cloud_error_panel(controller, textY) {
//     var left = get_screen_left(), top = get_screen_top();
//     var w = get_screen_right() - left, h = (get_screen_bottom() - top) * 0.5;
//     draw_sprite_ext(spr_pixel, 0, left, top, w, h * controller.mErrorT, 0, c_black, 0.65);
//     draw_set_font(fnt_main); draw_set_halign(fa_left); draw_set_valign(fa_top);
//     draw_text_ext_transformed(left + 10, top + textY, controller.mErrorMsg, 20, (w - 20) / 0.4, 0.4,
//                               controller.mErrorT * 0.4, 0);
// }
// The panel and its text stand at the view's top-left corner, wherever the view has scrolled.
RValue* game::qfl_Script_draw_cloud_error_panel(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_draw_cloud_error_panel, self, other, result, argc, args);
    const RValue controller = frame.Arg(0);
    const RValue t = qfl::Get(controller, var::mErrorT);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    const RValue w = frame.Call(qfl_Script_get_screen_right) - left;
    const RValue h = (frame.Call(qfl_Script_get_screen_bottom) - top) * 0.5;
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top, w, h * t, qfl::Real(0),
               qfl::Real(0), qfl::Real(0.65));
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_text_ext_transformed, left + 10, top + frame.Arg(1),
               qfl::Get(controller, var::mErrorMsg), qfl::Real(20), (w - 20) / 0.4, qfl::Real(0.4), t * 0.4,
               qfl::Real(0));
    return frame.Return();
}

// scripts/CloudErrorState (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_CloudErrorState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CloudErrorState, self, other, result, argc, args);
    return frame.Return();
}
