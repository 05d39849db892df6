// objects/o_PostProcessing: the persistent post-processing object. mShader is the array of the
// shaders it applies to the picture (empty: none); the screen resizer calls its OnResize after each
// refit. With no shader applied there is nothing to resize.
#include "../Game.h"

// Create
// mShader = [];
// OnResize = method(id, function() {});
void game::qfl_Object_o_PostProcessing_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PostProcessing_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mShader, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    RValue onResize;
    qfl::MakeMethod(&onResize, qfl_Script_o_PostProcessing_OnResize, self);
    qfl::Set(self, var::OnResize, onResize);
}

// function() {}
RValue* game::qfl_Script_o_PostProcessing_OnResize(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_OnResize, self, other, result, argc, args);
    return frame.Return();
}
