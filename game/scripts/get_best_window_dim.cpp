// scripts/get_best_window_dim: the window size a desktop build proposes: the largest of the steps
// of 568.888... x 320 (16:9 at the view's height) by halves that fits the display with 10 pixels to
// spare.
#include "../Game.h"

// function get_best_window_dim() {
//     var baseW = 320 * 16 / 9, baseH = 320;
//     var limitW = display_get_width() - 10, limitH = display_get_height() - 10;
//     var f = 1, w = baseW, h = baseH, result = array_create(2);
//     do {
//         result[0] = w; result[1] = h;
//         f += 0.5;
//         w = round(baseW * f); h = round(baseH * f);
//     } until (w > limitW || h > limitH);
//     return result;
// }
RValue* game::qfl_Script_get_best_window_dim(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_best_window_dim, self, other, result, argc, args);
    frame.Line();
    const RValue baseW = qfl::Real(320) * qfl::Real(16) / qfl::Real(9), baseH = qfl::Real(320);
    frame.Line();
    const RValue limitW = frame.Call(fn::display_get_width) - 10,
                 limitH = frame.Call(fn::display_get_height) - 10;
    frame.Line();
    RValue f = qfl::Real(1), w = baseW, h = baseH;
    const RValue dims = frame.Call(fn::array_create, qfl::Real(2));
    do
    {
        frame.Line();
        frame.Call(fn::array_set, dims, qfl::Real(0), w);
        frame.Call(fn::array_set, dims, qfl::Real(1), h);
        frame.Line();
        f += 0.5;
        frame.Line();
        w = frame.Call(fn::round, baseW * f);
        h = frame.Call(fn::round, baseH * f);
    } while (!(qfl::Greater(w, limitW) || qfl::Greater(h, limitH)));
    return frame.Return(dims);
}

// scripts/get_best_window_dim (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_best_window_dim(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_best_window_dim, self, other, result, argc, args);
    return frame.Return();
}
