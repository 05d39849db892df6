// scripts/set_up_input: the input bindings of the phone and tablet builds, defined on the input
// manager once, from the game manager's Create event. Of the bindings, "quit" and "any" are defined
// so far: "quit" is Backspace; "any" a press of the primary pointer (a touch anywhere), Space,
// Enter or a face button of the first game controller.
#include "../Game.h"

namespace
{
constexpr int32_t kKeys[] = {32, 13};
constexpr int32_t kFaceButtons[] = {32769, 32770, 32771, 32772};
constexpr int32_t kQuitKey = 8;

// One source kind of a binding: held, pressed or released.
struct SetUpInputChecks
{
    const FunctionNameRecord& mouse;
    const FunctionNameRecord& keyboard;
    const FunctionNameRecord& gamepad;
};

// "any" by one kind of check: pointer button 1, the two keys, or a face button of the first game
// controller (only while one is connected).
bool SetUpInput_Any(const qfl::Frame& frame, const SetUpInputChecks& checks)
{
    if (qfl::Truth(frame.Call(checks.mouse, qfl::Real(1)))) return true;
    for (int32_t key : kKeys)
        if (qfl::Truth(frame.Call(checks.keyboard, qfl::Real(key)))) return true;
    const RValue pad =
        frame.CallMember(qfl::Global(game::glob::inputManager), game::var::GetGamepadID, qfl::Real(0));
    if (!qfl::GreaterEqual(pad, qfl::Real(0))) return false;
    for (int32_t button : kFaceButtons)
        if (qfl::Truth(frame.Call(checks.gamepad, pad, qfl::Real(button)))) return true;
    return false;
}

RValue SetUpInput_Method(CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, nullptr);
    return method;
}
} // namespace

// function set_up_input() {
//     inputManager.DefineButton("quit", new ButtonObject(
//         function() { return keyboard_check(vk_backspace); },
//         function() { return keyboard_check_pressed(vk_backspace); },
//         function() { return keyboard_check_released(vk_backspace); }));
//     inputManager.DefineButton("any", new ButtonObject(
//         function() { return mouse_check_button(mb_left) || keyboard_check(vk_space)
//                          || keyboard_check(vk_enter) || <a face button held>; },
//         function() { ... the same with the _pressed checks ... },
//         function() { ... the same with the _released checks ... }));
// }
RValue* game::qfl_Script_set_up_input(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input, self, other, result, argc, args);
    frame.Line();
    const RValue quit =
        frame.New(cls::ButtonObject, SetUpInput_Method(qfl_Script_set_up_input_quit_CheckButton),
                  SetUpInput_Method(qfl_Script_set_up_input_quit_CheckButtonPressed),
                  SetUpInput_Method(qfl_Script_set_up_input_quit_CheckButtonReleased));
    frame.CallMember(qfl::Global(glob::inputManager), var::DefineButton, qfl::Text("quit"), quit);
    frame.Line();
    const RValue binding =
        frame.New(cls::ButtonObject, SetUpInput_Method(qfl_Script_set_up_input_any_CheckButton),
                  SetUpInput_Method(qfl_Script_set_up_input_any_CheckButtonPressed),
                  SetUpInput_Method(qfl_Script_set_up_input_any_CheckButtonReleased));
    frame.CallMember(qfl::Global(glob::inputManager), var::DefineButton, qfl::Text("any"), binding);
    return frame.Return();
}

RValue* game::qfl_Script_set_up_input_any_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButton, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Bool(
        SetUpInput_Any(frame, {fn::mouse_check_button, fn::keyboard_check, fn::gamepad_button_check})));
}

RValue* game::qfl_Script_set_up_input_any_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(
        qfl::Bool(SetUpInput_Any(frame, {fn::mouse_check_button_pressed, fn::keyboard_check_pressed,
                                         fn::gamepad_button_check_pressed})));
}

RValue* game::qfl_Script_set_up_input_any_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(
        qfl::Bool(SetUpInput_Any(frame, {fn::mouse_check_button_released, fn::keyboard_check_released,
                                         fn::gamepad_button_check_released})));
}

RValue* game::qfl_Script_set_up_input_quit_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButton, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::keyboard_check, qfl::Real(kQuitKey)));
}

RValue* game::qfl_Script_set_up_input_quit_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(frame.Call(fn::keyboard_check_pressed, qfl::Real(kQuitKey)));
}

RValue* game::qfl_Script_set_up_input_quit_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    return frame.Return(frame.Call(fn::keyboard_check_released, qfl::Real(kQuitKey)));
}

// scripts/set_up_input (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_set_up_input(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_set_up_input, self, other, result, argc, args);
    return frame.Return();
}
