// objects/o_Haptics: the persistent haptics object. On a device with full haptic support it
// prepares the selection generator at creation and gives a selection tick for every press of a
// touch control (bus event 52) while the player's useHaptics setting is on. It joins the bus when
// the title room first starts, once: a return to that room adds no second subscription.
#include "../Game.h"
#include "../GameEvents.h"

// Create
// isHapticsSupported = is_haptics_supported();
// if (isHapticsSupported) {
//     TapticEngine_SelectionFeedbackGenerator_init();
//     TapticEngine_SelectionFeedbackGenerator_prepare();
// }
// mSubscribed = false;
// OnEvent = method(id, function(message) { ... });
void game::qfl_Object_o_Haptics_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Haptics_Create_0, self, other);
    frame.Line();
    const RValue supported = frame.Call(qfl_Script_is_haptics_supported);
    qfl::Set(self, var::isHapticsSupported, supported);
    frame.Line();
    if (qfl::Truth(supported))
    {
        frame.Line();
        frame.Call(fn::TapticEngine_SelectionFeedbackGenerator_init);
        frame.Line();
        frame.Call(fn::TapticEngine_SelectionFeedbackGenerator_prepare);
    }
    frame.Line();
    qfl::Set(self, var::mSubscribed, qfl::Bool(false));
    frame.Line();
    RValue onEvent;
    qfl::MakeMethod(&onEvent, qfl_Script_o_Haptics_OnEvent, self);
    qfl::Set(self, var::OnEvent, onEvent);
}

// function(message) {
//     var params = message.parameters;
//     var evt = message.evt;
//     if (evt == 52 && isHapticsSupported && saveData.useHaptics) haptics_tick();
// }
RValue* game::qfl_Script_o_Haptics_OnEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_Haptics_OnEvent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    const RValue evt = qfl::Get(message, var::evt);
    frame.Line();
    if (qfl::Equal(evt, qfl::Real(evt::kTouchControlPressed)) &&
        qfl::Truth(qfl::Get(self, var::isHapticsSupported)) &&
        qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::useHaptics)))
        frame.Call(qfl_Script_haptics_tick);
    return frame.Return();
}

// Other 4 (room start)
// if (room == title && !mSubscribed) {
//     mSubscribed = true;
//     message_bus_subscribe(id);
// }
void game::qfl_Object_o_Haptics_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Haptics_Other_4, self, other);
    frame.Line();
    if (!qfl::Equal(qfl::GetBuiltin(self, builtin::room), rm::title.Ref()) ||
        qfl::Truth(qfl::Get(self, var::mSubscribed)))
        return;
    frame.Line();
    qfl::Set(self, var::mSubscribed, qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
}

// Destroy
// haptics_destroy();
void game::qfl_Object_o_Haptics_Destroy_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_Haptics_Destroy_0, self, other);
    frame.Line();
    frame.Call(qfl_Script_haptics_destroy);
}
