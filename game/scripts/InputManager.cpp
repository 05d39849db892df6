// scripts/InputManager: the named buttons, joysticks and hat, and the attached game controllers.
// A name's bindings (ButtonObject, three callbacks each) are asked in definition order and the
// first true answer wins; a consumed name reads as up until it is let go. Keycodes records the raw
// codes of a name for the desktop defaults; no check reads them. The buttons themselves are defined
// by the input set-up.
#include "../Game.h"

namespace
{
// True when one of the bindings of `name` reports `check` (each binding's own member).
bool InputManager_AnyBinding(const qfl::Frame& frame, QFLObject* self, const RValue& name,
                             const qfl::MemberName& check)
{
    // An undefined name finds no list: ds_list_size stops with its argument error.
    const RValue bindings =
        frame.Call(game::fn::ds_map_find_value, qfl::Get(self, game::var::mButtons), name);
    const RValue n = frame.Call(game::fn::ds_list_size, bindings);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        if (qfl::Truth(frame.CallMember(frame.Call(game::fn::ds_list_find_value, bindings, i), check)))
            return true;
    return false;
}
} // namespace

// function InputManager() constructor {
//     mButtons = ds_map_create(); mJoysticks = ds_list_create(); mHat = undefined;
//     mConsumed = ds_map_create(); mGamepadIDs = ds_list_create(); mKeybind = ds_map_create();
//     _toRemove = ds_list_create(); mJoystickPrevValues = [0, 0]; mHatPrevValue = 0;
//     _MFiControllerAttached = false; _MFiControllerID = -1;
//     static mStillStick = [0, 0];
//     static IsMFiControllerAttached = ...; static DetectGamepads = ...; static GetJoystickValue = ...;
//     static GetHatValue = ...; static Destroy = ...; static Update = ...; static PostUpdate = ...;
// }
RValue* game::qfl_Script_InputManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_InputManager, self, other, result, argc, args);
    cls::InputManager.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mButtons, frame.Call(fn::ds_map_create));
    qfl::Set(self, var::mJoysticks, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mHat, qfl::Undefined());
    qfl::Set(self, var::mConsumed, frame.Call(fn::ds_map_create));
    qfl::Set(self, var::mGamepadIDs, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mKeybind, frame.Call(fn::ds_map_create));
    qfl::Set(self, var::_toRemove, frame.Call(fn::ds_list_create));
    frame.Line();
    RValue previous = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    qfl::Set(self, var::mJoystickPrevValues, previous);
    qfl::Set(self, var::mHatPrevValue, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::_MFiControllerAttached, qfl::Bool(false));
    qfl::Set(self, var::_MFiControllerID, qfl::Real(-1));
    // The value of a stick at rest, made once for the class and never written: GetJoystickValue and
    // the first controller's stick give it instead of a new [0, 0] on every call.
    QFLObject* statics = cls::InputManager.Static();
    if (statics->FindOwnSlot(var::mStillStick.slot) == nullptr)
    {
        frame.Line();
        RValue still = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
        qfl::Set(statics, var::mStillStick, still);
    }
    return frame.Return();
}

// static IsMFiControllerAttached = function() { return _MFiControllerAttached; }
RValue* game::qfl_Script_IsMFiControllerAttached_40_anon_40_100_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsMFiControllerAttached_40_anon_40_100_40_InputManager_40_InputManager, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Get(self, var::_MFiControllerAttached));
}

// static DetectGamepads = function(eventMap) {
//     var isMFi = false;
//     if (eventMap[? "event_type"] == "gamepad discovered") {
//         var pad = eventMap[? "pad_index"];
//         if (ds_list_find_index(mGamepadIDs, pad) < 0) ds_list_add(mGamepadIDs, pad);
//         if (string_lower(gamepad_get_description(pad)) == "mfi") { isMFi = true; _MFiControllerID = pad; }
//         if (!_MFiControllerAttached && isMFi) trigger_event(90, noone);
//         _MFiControllerAttached = isMFi;
//     } else if (eventMap[? "event_type"] == "gamepad lost") {
//         var pad = eventMap[? "pad_index"];
//         var at = ds_list_find_index(mGamepadIDs, pad);
//         if (at >= 0) ds_list_delete(mGamepadIDs, at);
//         if (_MFiControllerAttached && pad == _MFiControllerID) {
//             trigger_event(91, noone); _MFiControllerAttached = false; _MFiControllerID = -1;
//         }
//     }
// }
RValue* game::qfl_Script_DetectGamepads_40_anon_40_200_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DetectGamepads_40_anon_40_200_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    const RValue& eventMap = frame.Arg(0);
    frame.Line();
    bool isMFi = false;
    frame.Line();
    const RValue type = frame.Call(fn::ds_map_find_value, eventMap, qfl::Text("event_type"));
    if (qfl::Equal(type, qfl::Text("gamepad discovered")))
    {
        frame.Line();
        const RValue pad = frame.Call(fn::ds_map_find_value, eventMap, qfl::Text("pad_index"));
        // A restart announces every connected slot again: a second entry would outlive the pad's
        // loss and keep naming it.
        const RValue ids = qfl::Get(self, var::mGamepadIDs);
        if (qfl::Less(frame.Call(fn::ds_list_find_index, ids, pad), qfl::Real(0)))
            frame.Call(fn::ds_list_add, ids, pad);
        frame.Line();
        const RValue description = frame.Call(fn::string_lower, frame.Call(fn::gamepad_get_description, pad));
        if (qfl::Equal(description, qfl::Text("mfi")))
        {
            isMFi = true;
            qfl::Set(self, var::_MFiControllerID, pad);
        }
        frame.Line();
        if (!qfl::Truth(qfl::Get(self, var::_MFiControllerAttached)) && isMFi)
            frame.Call(qfl_Script_trigger_event, qfl::Real(90), qfl::Real(-4));
        frame.Line();
        qfl::Set(self, var::_MFiControllerAttached, qfl::Bool(isMFi));
    }
    else if (qfl::Equal(type, qfl::Text("gamepad lost")))
    {
        frame.Line();
        const RValue pad = frame.Call(fn::ds_map_find_value, eventMap, qfl::Text("pad_index"));
        const RValue ids = qfl::Get(self, var::mGamepadIDs);
        const RValue at = frame.Call(fn::ds_list_find_index, ids, pad);
        if (qfl::GreaterEqual(at, qfl::Real(0))) frame.Call(fn::ds_list_delete, ids, at);
        frame.Line();
        if (qfl::Truth(qfl::Get(self, var::_MFiControllerAttached)) &&
            qfl::Equal(pad, qfl::Get(self, var::_MFiControllerID)))
        {
            frame.Call(qfl_Script_trigger_event, qfl::Real(91), qfl::Real(-4));
            qfl::Set(self, var::_MFiControllerAttached, qfl::Bool(false));
            qfl::Set(self, var::_MFiControllerID, qfl::Real(-1));
        }
    }
    return frame.Return();
}

// static GetJoystickValue = function() {
//     var best = mStillStick;
//     for (var i = 0; i < ds_list_size(mJoysticks); i++) {
//         var v = mJoysticks[| i]();
//         if (point_distance_sq(0, 0, best[0], best[1]) < point_distance_sq(0, 0, v[0], v[1])) best = v;
//     }
//     return best;
// }
RValue* game::qfl_Script_GetJoystickValue_40_anon_40_300_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetJoystickValue_40_anon_40_300_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    frame.Line();
    RValue best = qfl::Get(self, var::mStillStick);
    const RValue sticks = qfl::Get(self, var::mJoysticks);
    auto lengthSq = [&](const RValue& v)
    {
        return frame.Call(qfl_Script_point_distance_sq, qfl::Real(0), qfl::Real(0),
                          frame.Call(fn::array_get, v, qfl::Real(0)),
                          frame.Call(fn::array_get, v, qfl::Real(1)));
    };
    frame.Line();
    const RValue n = frame.Call(fn::ds_list_size, sticks);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        const RValue v = frame.CallMethod(frame.Call(fn::ds_list_find_value, sticks, i));
        if (qfl::Less(lengthSq(best), lengthSq(v))) best = v;
    }
    return frame.Return(best);
}

// static GetHatValue = function() { if (mHat == undefined) return 0; return mHat(); }
RValue* game::qfl_Script_GetHatValue_40_anon_40_400_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetHatValue_40_anon_40_400_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    const RValue hat = qfl::Get(self, var::mHat);
    if (qfl::IsUndefined(hat)) return frame.Return(qfl::Real(0));
    return frame.Return(frame.CallMethod(hat));
}

// static Destroy = function() {
//     var n = ds_map_size(mButtons);
//     var key = ds_map_find_first(mButtons);
//     repeat (n) { ds_list_destroy(mButtons[? key]); key = ds_map_find_next(mButtons, key); }
//     ds_map_destroy(mButtons); ds_list_destroy(mJoysticks); ds_map_destroy(mConsumed);
//     ds_list_destroy(mGamepadIDs); ds_list_destroy(_toRemove); ds_map_destroy(mKeybind);
// }
RValue* game::qfl_Script_Destroy_40_anon_40_500_40_InputManager_40_InputManager(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Destroy_40_anon_40_500_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    const RValue buttons = qfl::Get(self, var::mButtons);
    frame.Line();
    RValue key = frame.Call(fn::ds_map_find_first, buttons);
    for (qfl::Repeat r(frame.Call(fn::ds_map_size, buttons)); r.Next();)
    {
        frame.Call(fn::ds_list_destroy, frame.Call(fn::ds_map_find_value, buttons, key));
        key = frame.Call(fn::ds_map_find_next, buttons, key);
    }
    frame.Line();
    frame.Call(fn::ds_map_destroy, buttons);
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mJoysticks));
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mConsumed));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mGamepadIDs));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::_toRemove));
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mKeybind));
    return frame.Return();
}

// static Update = function() {
//     leftRepeatPress = false; rightRepeatPress = false;
//     var n = ds_map_size(mConsumed);
//     if (n == 0) return;
//     ds_list_clear(_toRemove);
//     var name = ds_map_find_first(mConsumed);
//     repeat (n) {
//         if (!<a binding of name is held>) ds_list_add(_toRemove, name);
//         name = ds_map_find_next(mConsumed, name);
//     }
//     for (var i = 0; i < ds_list_size(_toRemove); i++) ds_map_delete(mConsumed, _toRemove[| i]);
// }
// The key repeater's flags last one frame: a repeat raised in the frame its screen is left would
// otherwise read as a press of "left" or "right" in every frame of the next screen.
RValue* game::qfl_Script_Update_40_anon_40_600_40_InputManager_40_InputManager(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_600_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(false));
    qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(false));
    const RValue consumed = qfl::Get(self, var::mConsumed);
    frame.Line();
    const RValue n = frame.Call(fn::ds_map_size, consumed);
    if (qfl::Equal(n, qfl::Real(0))) return frame.Return();
    const RValue toRemove = qfl::Get(self, var::_toRemove);
    frame.Line();
    frame.Call(fn::ds_list_clear, toRemove);
    frame.Line();
    RValue name = frame.Call(fn::ds_map_find_first, consumed);
    for (qfl::Repeat r(n); r.Next();)
    {
        if (!InputManager_AnyBinding(frame, self, name, var::CheckButton))
            frame.Call(fn::ds_list_add, toRemove, name);
        name = frame.Call(fn::ds_map_find_next, consumed, name);
    }
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::ds_list_size, toRemove)); i += 1)
        frame.Call(fn::ds_map_delete, consumed, frame.Call(fn::ds_list_find_value, toRemove, i));
    return frame.Return();
}

// static PostUpdate = function() {
//     mJoystickPrevValues = GetJoystickValue();
//     mHatPrevValue = GetHatValue();
// }
RValue* game::qfl_Script_PostUpdate_40_anon_40_700_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_700_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mJoystickPrevValues, frame.CallMember(self, var::GetJoystickValue));
    frame.Line();
    qfl::Set(self, var::mHatPrevValue, frame.CallMember(self, var::GetHatValue));
    return frame.Return();
}

// static DefineButton = function(name, binding) {
//     if (mButtons[? name] == undefined) mButtons[? name] = ds_list_create();
//     ds_list_add(mButtons[? name], binding);
// }
RValue* game::qfl_Script_DefineButton_40_anon_40_800_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DefineButton_40_anon_40_800_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    const RValue buttons = qfl::Get(self, var::mButtons);
    frame.Line();
    if (qfl::IsUndefined(frame.Call(fn::ds_map_find_value, buttons, frame.Arg(0))))
        frame.Call(fn::ds_map_set, buttons, frame.Arg(0), frame.Call(fn::ds_list_create));
    frame.Line();
    frame.Call(fn::ds_list_add, frame.Call(fn::ds_map_find_value, buttons, frame.Arg(0)), frame.Arg(1));
    return frame.Return();
}

// static CheckButton = function(name) {
//     if (ds_map_exists(mConsumed, name)) return false;
//     <true when one of the bindings of name reports CheckButton>
// }
RValue* game::qfl_Script_CheckButton_40_anon_40_900_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CheckButton_40_anon_40_900_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, qfl::Get(self, var::mConsumed), frame.Arg(0))))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    return frame.Return(qfl::Bool(InputManager_AnyBinding(frame, self, frame.Arg(0), var::CheckButton)));
}

// static CheckButtonPressed = function(name) {
//     if (ds_map_exists(mConsumed, name)) return false;
//     <true when one of the bindings of name reports CheckButtonPressed>
// }
RValue* game::qfl_Script_CheckButtonPressed_40_anon_40_1000_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_CheckButtonPressed_40_anon_40_1000_40_InputManager_40_InputManager, self, other,
        result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, qfl::Get(self, var::mConsumed), frame.Arg(0))))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    return frame.Return(
        qfl::Bool(InputManager_AnyBinding(frame, self, frame.Arg(0), var::CheckButtonPressed)));
}

// static GetGamepadID = function(slot) {
//     if (slot == undefined) slot = 0;
//     if (ds_list_size(mGamepadIDs) == 0) return -1;
//     return mGamepadIDs[| slot];
// }
RValue* game::qfl_Script_GetGamepadID_40_anon_40_1100_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGamepadID_40_anon_40_1100_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    frame.Line();
    const RValue slot = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0) : frame.Arg(0);
    const RValue ids = qfl::Get(self, var::mGamepadIDs);
    frame.Line();
    if (qfl::Equal(frame.Call(fn::ds_list_size, ids), qfl::Real(0))) return frame.Return(qfl::Real(-1));
    frame.Line();
    return frame.Return(frame.Call(fn::ds_list_find_value, ids, slot));
}

// static CheckButtonReleased = function(name) {
//     if (ds_map_exists(mConsumed, name)) ds_map_delete(mConsumed, name);
//     <true when one of the bindings of name reports CheckButtonReleased>
// }
RValue* game::qfl_Script_CheckButtonReleased_40_anon_40_1200_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_CheckButtonReleased_40_anon_40_1200_40_InputManager_40_InputManager, self, other,
        result, argc, args);
    const RValue consumed = qfl::Get(self, var::mConsumed);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, consumed, frame.Arg(0))))
        frame.Call(fn::ds_map_delete, consumed, frame.Arg(0));
    frame.Line();
    return frame.Return(
        qfl::Bool(InputManager_AnyBinding(frame, self, frame.Arg(0), var::CheckButtonReleased)));
}

// static ConsumeInput = function(name) {
//     if (mButtons[? name] == undefined) <ds_list_size stops on the missing list>;
//     if (!ds_map_exists(mConsumed, name)) mConsumed[? name] = true;
// }
RValue* game::qfl_Script_ConsumeInput_40_anon_40_1300_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ConsumeInput_40_anon_40_1300_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    frame.Line();
    // Only a defined name may be consumed: Update would stop on it in the next frame otherwise.
    frame.Call(fn::ds_list_size,
               frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mButtons), frame.Arg(0)));
    const RValue consumed = qfl::Get(self, var::mConsumed);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::ds_map_exists, consumed, frame.Arg(0))))
        frame.Call(fn::ds_map_set, consumed, frame.Arg(0), qfl::Bool(true));
    return frame.Return();
}

// static IsGamepadConnected = function() { return ds_list_size(mGamepadIDs) > 0; }
RValue* game::qfl_Script_IsGamepadConnected_40_anon_40_1400_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_IsGamepadConnected_40_anon_40_1400_40_InputManager_40_InputManager, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(
        qfl::Greater(frame.Call(fn::ds_list_size, qfl::Get(self, var::mGamepadIDs)), qfl::Real(0))));
}

// static DefineJoyStick = function(stick) { ds_list_add(mJoysticks, stick); }
RValue* game::qfl_Script_DefineJoyStick_40_anon_40_1500_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DefineJoyStick_40_anon_40_1500_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(self, var::mJoysticks), frame.Arg(0));
    return frame.Return();
}

// static DefineHat = function(hat) { mHat = hat; }
RValue* game::qfl_Script_DefineHat_40_anon_40_1600_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DefineHat_40_anon_40_1600_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mHat, frame.Arg(0));
    return frame.Return();
}

// static GetBinding = function(name) { return mKeybind[? name]; }
RValue* game::qfl_Script_GetBinding_40_anon_40_1700_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetBinding_40_anon_40_1700_40_InputManager_40_InputManager, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mKeybind), frame.Arg(0)));
}

namespace
{
// The Keycodes record of `name`, made on first use.
RValue InputManager_Keycodes(const qfl::Frame& frame, QFLObject* self, const RValue& name)
{
    const RValue keybind = qfl::Get(self, game::var::mKeybind);
    if (qfl::IsUndefined(frame.Call(game::fn::ds_map_find_value, keybind, name)))
        frame.Call(game::fn::ds_map_set, keybind, name, frame.New(game::cls::Keycodes));
    return frame.Call(game::fn::ds_map_find_value, keybind, name);
}
} // namespace

// static AddKeyboardBinding = function(name, code) {
//     if (mKeybind[? name] == undefined) mKeybind[? name] = new Keycodes();
//     mKeybind[? name].AddKeyboardCode(code);
// }
RValue* game::qfl_Script_AddKeyboardBinding_40_anon_40_1800_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AddKeyboardBinding_40_anon_40_1800_40_InputManager_40_InputManager, self, other,
        result, argc, args);
    frame.Line();
    const RValue codes = InputManager_Keycodes(frame, self, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::ToObject(codes), var::AddKeyboardCode, frame.Arg(1));
    return frame.Return();
}

// static AddGamepadBinding = function(name, code) {
//     if (mKeybind[? name] == undefined) mKeybind[? name] = new Keycodes();
//     mKeybind[? name].AddGamepadCode(code);
// }
RValue* game::qfl_Script_AddGamepadBinding_40_anon_40_1900_40_InputManager_40_InputManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddGamepadBinding_40_anon_40_1900_40_InputManager_40_InputManager,
                           self, other, result, argc, args);
    frame.Line();
    const RValue codes = InputManager_Keycodes(frame, self, frame.Arg(0));
    frame.Line();
    frame.CallMember(qfl::ToObject(codes), var::AddGamepadCode, frame.Arg(1));
    return frame.Return();
}

// function Keycodes() constructor {
//     keyboardCodes = []; gamepadCodes = [];
//     static AddKeyboardCode = ...; static AddGamepadCode = ...; static ClearKeyboard = ...;
//     static ClearGamepad = ...; static ClearAll = ...;
// }
RValue* game::qfl_Script_Keycodes(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Keycodes, self, other, result, argc, args);
    cls::Keycodes.Prologue(self);
    frame.Line();
    qfl::Set(self, var::keyboardCodes, frame.Call(fn::array_create, qfl::Real(0)));
    qfl::Set(self, var::gamepadCodes, frame.Call(fn::array_create, qfl::Real(0)));
    return frame.Return();
}

// static AddKeyboardCode = function(code) { array_push(keyboardCodes, code); }
RValue* game::qfl_Script_AddKeyboardCode_40_anon_40_100_40_Keycodes_40_Keycodes(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddKeyboardCode_40_anon_40_100_40_Keycodes_40_Keycodes, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::array_push, qfl::Get(self, var::keyboardCodes), frame.Arg(0));
    return frame.Return();
}

// static AddGamepadCode = function(code) { array_push(gamepadCodes, code); }
RValue* game::qfl_Script_AddGamepadCode_40_anon_40_200_40_Keycodes_40_Keycodes(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddGamepadCode_40_anon_40_200_40_Keycodes_40_Keycodes, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::array_push, qfl::Get(self, var::gamepadCodes), frame.Arg(0));
    return frame.Return();
}

// static ClearKeyboard = function() { keyboardCodes = []; }
RValue* game::qfl_Script_ClearKeyboard_40_anon_40_300_40_Keycodes_40_Keycodes(QFLObject* self,
                                                                              QFLObject* other,
                                                                              RValue* result, int32_t argc,
                                                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ClearKeyboard_40_anon_40_300_40_Keycodes_40_Keycodes, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::keyboardCodes, frame.Call(fn::array_create, qfl::Real(0)));
    return frame.Return();
}

// static ClearGamepad = function() { gamepadCodes = []; }
RValue* game::qfl_Script_ClearGamepad_40_anon_40_400_40_Keycodes_40_Keycodes(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ClearGamepad_40_anon_40_400_40_Keycodes_40_Keycodes, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::gamepadCodes, frame.Call(fn::array_create, qfl::Real(0)));
    return frame.Return();
}

// static ClearAll = function() { ClearKeyboard(); ClearGamepad(); }
RValue* game::qfl_Script_ClearAll_40_anon_40_500_40_Keycodes_40_Keycodes(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ClearAll_40_anon_40_500_40_Keycodes_40_Keycodes, self, other,
                           result, argc, args);
    frame.Line();
    frame.CallMember(self, var::ClearKeyboard);
    frame.Line();
    frame.CallMember(self, var::ClearGamepad);
    return frame.Return();
}

// function ButtonObject(check, pressed, released) constructor {
//     CheckButton = check; CheckButtonPressed = pressed; CheckButtonReleased = released;
// }
RValue* game::qfl_Script_ButtonObject(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonObject, self, other, result, argc, args);
    cls::ButtonObject.Prologue(self);
    frame.Line();
    qfl::Set(self, var::CheckButton, frame.Arg(0));
    qfl::Set(self, var::CheckButtonPressed, frame.Arg(1));
    qfl::Set(self, var::CheckButtonReleased, frame.Arg(2));
    return frame.Return();
}

// scripts/InputManager (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_InputManager(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_InputManager, self, other, result, argc, args);
    return frame.Return();
}
