// scripts/haptics: the selection tick of the device's haptic engine, through the haptics
// extension. haptics_init makes the object that gives the tick when a touch control is pressed;
// only a device with full haptic support (level 2) counts as supported.
#include "../Game.h"

// function haptics_init() { instance_create_depth(0, 0, 0, o_Haptics); }
RValue* game::qfl_Script_haptics_init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_haptics_init, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::instance_create_depth, qfl::Real(0), qfl::Real(0), qfl::Real(0), obj::o_Haptics.Ref());
    return frame.Return();
}

// function is_haptics_supported() { return TapticEngine_isSupported() == 2; }
RValue* game::qfl_Script_is_haptics_supported(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_haptics_supported, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(qfl::Equal(frame.Call(fn::TapticEngine_isSupported), qfl::Real(2))));
}

// function haptics_tick() {
//     TapticEngine_SelectionFeedbackGenerator_selectionChanged();
//     TapticEngine_SelectionFeedbackGenerator_prepare();
// }
RValue* game::qfl_Script_haptics_tick(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_haptics_tick, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::TapticEngine_SelectionFeedbackGenerator_selectionChanged);
    frame.Line();
    frame.Call(fn::TapticEngine_SelectionFeedbackGenerator_prepare);
    return frame.Return();
}

// function haptics_destroy() { TapticEngine_SelectionFeedbackGenerator_release(); }
RValue* game::qfl_Script_haptics_destroy(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_haptics_destroy, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::TapticEngine_SelectionFeedbackGenerator_release);
    return frame.Return();
}

// scripts/haptics (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_haptics(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_haptics, self, other, result, argc, args);
    return frame.Return();
}
