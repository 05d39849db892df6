// objects/o_ScreenCapture: the store-screenshot tool. It holds the three target screens (their
// capture sizes and shapes), resizes the window to a target's shape and saves the rendered room
// stretched to a target's exact size as a PNG. P starts a run over all three targets
// (ScreenCaptureState), Page Down sets up the next shape and End captures at the last one set up.
#include "../Game.h"

namespace
{
// [a, b] as a new array
RValue ScreenCapture_Pair(const qfl::Frame& frame, double a, double b)
{
    const RValue pair = frame.Call(game::fn::array_create, qfl::Real(2));
    frame.Call(game::fn::array_set, pair, qfl::Real(0), qfl::Real(a));
    frame.Call(game::fn::array_set, pair, qfl::Real(1), qfl::Real(b));
    return pair;
}

// array[i][j]
RValue ScreenCapture_Size(const qfl::Frame& frame, QFLObject* self, const RValue& i, int32_t j)
{
    return frame.Call(game::fn::array_get,
                      frame.Call(game::fn::array_get, qfl::Get(self, game::var::dimensions), i),
                      qfl::Real(j));
}

// name = method(id, function)
void ScreenCapture_Bind(QFLObject* self, const qfl::MemberName& name, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, name, method);
}
} // namespace

// Create
// dimensions = [[1242, 2688], [1242, 2208], [2048, 2732]];
// aspects = [1242 / 2688, 1242 / 2208, 2048 / 2732];
// index = 0;
// surf = -4;
// SetupScreen = method(id, ...);
// Capture = method(id, ...);
void game::qfl_Object_o_ScreenCapture_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenCapture_Create_0, self, other);
    frame.Line();
    const RValue dimensions = frame.Call(fn::array_create, qfl::Real(3));
    frame.Call(fn::array_set, dimensions, qfl::Real(0), ScreenCapture_Pair(frame, 1242, 2688));
    frame.Call(fn::array_set, dimensions, qfl::Real(1), ScreenCapture_Pair(frame, 1242, 2208));
    frame.Call(fn::array_set, dimensions, qfl::Real(2), ScreenCapture_Pair(frame, 2048, 2732));
    qfl::Set(self, var::dimensions, dimensions);
    frame.Line();
    const RValue aspects = frame.Call(fn::array_create, qfl::Real(3));
    frame.Call(fn::array_set, aspects, qfl::Real(0), qfl::Real(0.46205357142857145));
    frame.Call(fn::array_set, aspects, qfl::Real(1), qfl::Real(0.5625));
    frame.Call(fn::array_set, aspects, qfl::Real(2), qfl::Real(0.7496339677891655));
    qfl::Set(self, var::aspects, aspects);
    frame.Line();
    qfl::Set(self, var::index, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::surf, qfl::Real(-4));
    frame.Line();
    ScreenCapture_Bind(self, var::SetupScreen, qfl_Script_o_ScreenCapture_SetupScreen);
    frame.Line();
    ScreenCapture_Bind(self, var::Capture, qfl_Script_o_ScreenCapture_Capture);
}

// function(i) { window_set_size(ceil(aspects[i] * 1024), 1024); }
RValue* game::qfl_Script_o_ScreenCapture_SetupScreen(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenCapture_SetupScreen, self, other, result, argc, args);
    frame.Line();
    const RValue aspect = frame.Call(fn::array_get, qfl::Get(self, var::aspects), frame.Arg(0));
    frame.Call(fn::window_set_size, frame.Call(fn::ceil, aspect * 1024), qfl::Real(1024));
    return frame.Return();
}

// function(name, i = undefined) {
//     if (is_undefined(i)) i = index;
//     if (surface_exists(surf)) surface_free(surf);
//     surf = surface_create(dimensions[i][0], dimensions[i][1]);
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     surface_set_target(surf);
//     draw_clear_alpha(c_black, 1);
//     draw_surface_stretched(o_PostProcessing.mSurface, 0, 0, dimensions[i][0], dimensions[i][1]);
//     surface_reset_target();
//     surface_save(surf, (name != "" ? name : "default") + "_" + string(i) + ".png");
// }
RValue* game::qfl_Script_o_ScreenCapture_Capture(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenCapture_Capture, self, other, result, argc, args);
    frame.Line();
    const RValue i = qfl::IsUndefined(frame.Arg(1)) ? qfl::Get(self, var::index) : frame.Arg(1);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::surf))))
        frame.Call(fn::surface_free, qfl::Get(self, var::surf));
    frame.Line();
    const RValue w = ScreenCapture_Size(frame, self, i, 0);
    const RValue h = ScreenCapture_Size(frame, self, i, 1);
    qfl::Set(self, var::surf, frame.Call(fn::surface_create, w, h));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.Call(fn::surface_set_target, qfl::Get(self, var::surf));
    frame.Line();
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(1));
    frame.Line();
    const RValue post = frame.Call(fn::instance_find, obj::o_PostProcessing.Ref(), qfl::Real(0));
    frame.Call(fn::draw_surface_stretched, qfl::Get(post, var::mSurface), qfl::Real(0), qfl::Real(0), w, h);
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    const RValue base = qfl::Equal(frame.Arg(0), qfl::Text("")) ? qfl::Text("default") : frame.Arg(0);
    frame.Call(fn::surface_save, qfl::Get(self, var::surf),
               base + qfl::Text("_") + frame.Call(fn::string, i) + qfl::Text(".png"));
    return frame.Return();
}

// Step
// if (keyboard_check_pressed(ord("P"))) gameStateManager.PushState(new ScreenCaptureState());
void game::qfl_Object_o_ScreenCapture_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenCapture_Step_0, self, other);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::keyboard_check_pressed, qfl::Real(80))))
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                         frame.New(cls::ScreenCaptureState));
}

// Key Press: Page Down
// show_debug_message("SET SCREEN SIZE " + string(index));
// SetupScreen(index);
// index = (index + 1) mod array_length(aspects);
void game::qfl_Object_o_ScreenCapture_KeyPress_34(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenCapture_KeyPress_34, self, other);
    frame.Line();
    frame.Call(fn::show_debug_message,
               qfl::Text("SET SCREEN SIZE ") + frame.Call(fn::string, qfl::Get(self, var::index)));
    frame.Line();
    frame.CallMember(self, var::SetupScreen, qfl::Get(self, var::index));
    frame.Line();
    qfl::Set(self, var::index,
             (qfl::Get(self, var::index) + 1) % frame.Call(fn::array_length, qfl::Get(self, var::aspects)));
}

// Key Press: End
// var j = index - 1;
// if (j < 0) j = array_length(aspects) - 1;
// Capture(string(current_time), j);
void game::qfl_Object_o_ScreenCapture_KeyPress_35(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenCapture_KeyPress_35, self, other);
    frame.Line();
    RValue j = qfl::Get(self, var::index) - 1;
    frame.Line();
    if (qfl::Less(j, qfl::Real(0))) j = frame.Call(fn::array_length, qfl::Get(self, var::aspects)) - 1;
    frame.Line();
    frame.CallMember(self, var::Capture, frame.Call(fn::string, qfl::GetBuiltin(self, builtin::current_time)),
                     j);
}
