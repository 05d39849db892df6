// scripts/set_up_input: the input bindings of the phone and tablet builds, defined on the input
// manager once, from the game manager's Create event: the first controller's stick and hat, then
// the ten named buttons, each an OR over its sources (the on-screen touch buttons, the key-repeat
// flags, the primary pointer, hardware keys, the first controller's buttons, stick and hat).
#include "../Game.h"
#include "InputSources.h"

namespace
{
// Turns ten named buttons into data-driven checks. The set-up function resets the touch globals,
// hands the input manager a stick reader and a hat reader, then registers a held, pressed and
// released function for each name. Each of those functions picks one row of the binding table
// below through an enumerator here and passes it to Sources_Fire with the kind of check wanted.
// The enumerators are plain indices, so their order must match the rows; the table has no declared
// size, and the compiler will not notice a mismatch. A new button needs an enumerator, a row,
// three functions and an entry in the set-up list.
enum SetUpInputRow
{
    // Row 0, and the fullest one: touch button, repeat flag, no pointer, two keys, one controller
    // button, then axis 0, direction -1 and hat bit 8. Direction -1 corresponds to the test "below
    // -0.3", direction 1 to "above 0.3".
    kSetUpInput_left,
    // Mirrors the left row on the same axis 0 with direction 1 and hat bit 2. These two rows alone
    // carry a repeat flag, so an on-screen button held down can repeat only as "left" or "right".
    kSetUpInput_right,
    // Shares the touch global leftButton with the left row, so one touch there makes both "left"
    // and "up" fire. It reads axis 1 instead of axis 0, and its null second field means no repeat
    // flag takes part.
    kSetUpInput_up,
    // Shares rightButton with the right row, as "up" shares leftButton with "left". A change to
    // either touch global therefore reaches two directions at once.
    kSetUpInput_down,
    // Keys 87 and 38 are also in the up row, so pressing either fires "up" and "jump" together.
    // Axis -1 with direction 0 and hat mask 0 leaves the stick and hat out: pushing the stick up
    // fires "up" but not "jump".
    kSetUpInput_jump,
    // Has the same touch button and the same four controller buttons as the jump row; only the
    // keys differ. Key 32 fires both, 13 fires "select" alone, and 87 or 38 fires "jump" alone.
    kSetUpInput_select,
    // The first row without a touch global. Its single key 8 is shared with the quit row, while
    // controller button 32778 belongs to this row alone.
    kSetUpInput_pause,
    // Key 8 is the only source, and its list of controller buttons is empty. Key 8 therefore fires
    // "pause" and "quit" in the same frame, and code that asks for both has to decide which one
    // counts.
    kSetUpInput_quit,
    // Every source is null, false, empty or disabled, so the row can never fire. It still needs
    // its place in the table, because removing it would shift the index of the row that follows.
    kSetUpInput_includeinrandom,
    // The only row with the pointer flag set. In spite of the name it covers just the pointer,
    // keys 32 and 13 and four controller buttons: key 8, the stick and the hat do not fire it.
    kSetUpInput_any,
};

// The binding table, one row per button in definition order.
const game::input::Sources kSetUpInputRows[] = {
    {&game::glob::leftButton, &game::glob::leftRepeatPress, false, {65, 37}, {32783}, 0, -1, 8},     // left
    {&game::glob::rightButton, &game::glob::rightRepeatPress, false, {68, 39}, {32784}, 0, 1, 2},    // right
    {&game::glob::leftButton, nullptr, false, {87, 38}, {32781}, 1, -1, 1},                          // up
    {&game::glob::rightButton, nullptr, false, {83, 40}, {32782}, 1, 1, 4},                          // down
    {&game::glob::jumpButton, nullptr, false, {87, 38, 32}, {32769, 32770, 32771, 32772}, -1, 0, 0}, // jump
    {&game::glob::jumpButton, nullptr, false, {32, 13}, {32769, 32770, 32771, 32772}, -1, 0, 0},     // select
    {nullptr, nullptr, false, {8}, {32778}, -1, 0, 0},                                               // pause
    {nullptr, nullptr, false, {8}, {}, -1, 0, 0},                                                    // quit
    {nullptr, nullptr, false, {}, {}, -1, 0, 0},                                // includeinrandom
    {nullptr, nullptr, true, {32, 13}, {32769, 32770, 32771, 32772}, -1, 0, 0}, // any
};
} // namespace

// function set_up_input() {
//     leftButton = undefined; rightButton = undefined; jumpButton = undefined;
//     leftRepeatPress = false; rightRepeatPress = false;
//     inputManager.DefineJoyStick(function() {
//         var id = inputManager.GetGamepadID(0);
//         if (id < 0) return [0, 0];
//         return [gamepad_axis_value(id, gp_axislh), gamepad_axis_value(id, gp_axislv)];
//     });
//     inputManager.DefineHat(function() {
//         var id = inputManager.GetGamepadID(0);
//         if (id < 0) return 0;
//         return gamepad_hat_value(id, 0);
//     });
//     inputManager.DefineButton("left", new ButtonObject(<held>, <pressed>, <released>));
//     ... "right", "up", "down", "jump", "select", "pause", "quit", "includeinrandom", "any" alike
// }
RValue* game::qfl_Script_set_up_input(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    // Reads no arguments. It has to run before any screen hands over its touch buttons, because
    // the loop below puts those globals back to undefined and would drop buttons already handed
    // over.
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input, self, other, result, argc, args);
    // The touch sources read no button until a screen's basic-buttons set-up hands them theirs, and
    // the pressed checks of "left" and "right" read the repeat flags from the first frame on.
    frame.Line();
    // The three globals feed six rows: leftButton serves "left" and "up", rightButton "right" and
    // "down", jumpButton "jump" and "select". The table holds the addresses of the global names,
    // not their values, so a button assigned later is found without defining the bindings again.
    for (const qfl::GlobalName* touch : {&glob::leftButton, &glob::rightButton, &glob::jumpButton})
        qfl::SetGlobal(*touch, qfl::Undefined());
    frame.Line();
    // Unlike the touch buttons, the repeat flags are tested without a guard for undefined, so they
    // need a real false here. A flag left at true would make "left" or "right" read as pressed on
    // each query.
    qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(false));
    qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(false));
    // The global must already hold the input manager, since all twelve definitions that follow
    // (stick, hat and ten buttons) are member calls on this one value.
    const RValue manager = qfl::Global(glob::inputManager);
    frame.Line();
    // Passes the function itself and not a reading taken now, so a controller connected after
    // set-up can still be picked up. The button checks do not call this function; they go through
    // the manager's GetJoystickValue and mJoystickPrevValues.
    frame.CallMember(manager, var::DefineJoyStick, input::Sources_Method(qfl_Script_set_up_input_joystick));
    frame.Line();
    // The hat is one number whose bits 1, 2, 4 and 8 are up, right, down and left in the table. It
    // is defined separately from the stick because the direction rows test its bits on their own,
    // outside the controller id check.
    frame.CallMember(manager, var::DefineHat, input::Sources_Method(qfl_Script_set_up_input_hat));
    struct Button
    {
        // The name under which the manager files the binding. Nothing ties it to the enumerator of
        // the same name: the link runs only through the three functions listed beside it, each of
        // which picks its own row.
        const char* name;
        // All three have the same type, so the compiler accepts them in any order. They must be
        // filled as held, pressed, released, the order in which the loop below passes them to the
        // ButtonObject constructor.
        CompiledScriptFunction held, pressed, released;
    };
    // Follows the order of the enumerators, but is not indexed by them. An entry placed elsewhere
    // in this list still works, whereas a row moved in the binding table would change what a
    // button responds to.
    const Button buttons[] = {
        {"left", qfl_Script_set_up_input_left_CheckButton, qfl_Script_set_up_input_left_CheckButtonPressed,
         qfl_Script_set_up_input_left_CheckButtonReleased},
        {"right", qfl_Script_set_up_input_right_CheckButton, qfl_Script_set_up_input_right_CheckButtonPressed,
         qfl_Script_set_up_input_right_CheckButtonReleased},
        {"up", qfl_Script_set_up_input_up_CheckButton, qfl_Script_set_up_input_up_CheckButtonPressed,
         qfl_Script_set_up_input_up_CheckButtonReleased},
        {"down", qfl_Script_set_up_input_down_CheckButton, qfl_Script_set_up_input_down_CheckButtonPressed,
         qfl_Script_set_up_input_down_CheckButtonReleased},
        {"jump", qfl_Script_set_up_input_jump_CheckButton, qfl_Script_set_up_input_jump_CheckButtonPressed,
         qfl_Script_set_up_input_jump_CheckButtonReleased},
        {"select", qfl_Script_set_up_input_select_CheckButton,
         qfl_Script_set_up_input_select_CheckButtonPressed,
         qfl_Script_set_up_input_select_CheckButtonReleased},
        {"pause", qfl_Script_set_up_input_pause_CheckButton, qfl_Script_set_up_input_pause_CheckButtonPressed,
         qfl_Script_set_up_input_pause_CheckButtonReleased},
        {"quit", qfl_Script_set_up_input_quit_CheckButton, qfl_Script_set_up_input_quit_CheckButtonPressed,
         qfl_Script_set_up_input_quit_CheckButtonReleased},
        {"includeinrandom", qfl_Script_set_up_input_includeinrandom_CheckButton,
         qfl_Script_set_up_input_includeinrandom_CheckButtonPressed,
         qfl_Script_set_up_input_includeinrandom_CheckButtonReleased},
        {"any", qfl_Script_set_up_input_any_CheckButton, qfl_Script_set_up_input_any_CheckButtonPressed,
         qfl_Script_set_up_input_any_CheckButtonReleased},
    };
    // Runs ten times, once per name. The list is a local that ends with this call; what outlives
    // it is the set of bindings given to the manager, built from functions and names rather than
    // from the Button entries.
    for (const Button& button : buttons)
    {
        frame.Line();
        // Each pass builds a new object, so no two names share a binding even where their rows
        // overlap, as "pause" and "quit" do on key 8. The object is complete before it is handed
        // over.
        const RValue binding =
            frame.New(cls::ButtonObject, input::Sources_Method(button.held),
                      input::Sources_Method(button.pressed), input::Sources_Method(button.released));
        // The name is converted from a C string to a script string here, because the member call
        // takes script values. Its spelling is what other code must use to ask for the button.
        frame.CallMember(manager, var::DefineButton, qfl::Text(button.name), binding);
    }
    // Returns no value: the outcome of the set-up lies entirely in the five globals and in the
    // manager.
    return frame.Return();
}

// function() {
//     var id = inputManager.GetGamepadID(0);
//     if (id < 0) return inputManager.mStillStick;
//     return [gamepad_axis_value(id, gp_axislh), gamepad_axis_value(id, gp_axislv)];
// }
RValue* game::qfl_Script_set_up_input_joystick(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    // Needs no state from the set-up call. The controller id is looked up through the global
    // manager on each call, so controller 0 may come and go between two readings.
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_joystick, self, other, result, argc, args);
    frame.Line();
    // The result has to be a pair with or without a controller, since callers index it: entry 0 is
    // the horizontal axis used by "left" and "right", entry 1 the vertical axis used by "up" and
    // "down".
    return frame.Return(input::Sources_Joystick(frame));
}

// function() {
//     var id = inputManager.GetGamepadID(0);
//     if (id < 0) return 0;
//     return gamepad_hat_value(id, 0);
// }
RValue* game::qfl_Script_set_up_input_hat(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    // Returns a plain number, not a pair as the stick reader does. The direction bits can be
    // combined in it, so a diagonal needs no value of its own.
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_hat, self, other, result, argc, args);
    frame.Line();
    // A hat held up and left gives 1 + 8 = 9: 9 & 8 and 9 & 1 are non-zero, so "left" and "up"
    // hold, while 9 & 2 and 9 & 4 are 0. Without a controller the value must be 0, or a direction
    // would seem held.
    return frame.Return(input::Sources_Hat(frame));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isDown) || keyboard_check(65) || keyboard_check(37) || (id >= 0 &&
//     (gamepad_button_check(id, 32783) || (array_get(inputManager.GetJoystickValue(), 0) < -0.3))) ||
//     (inputManager.GetHatValue() & 8) != 0; }
RValue* game::qfl_Script_set_up_input_left_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_left_CheckButton, self, other, result, argc, args);
    frame.Line();
    // The stick limit is strict: a horizontal reading of -0.31 counts as held, one of exactly -0.3
    // does not. The repeat flag plays no part here; it adds to the pressed check only.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_left], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isPressed) || leftRepeatPress || keyboard_check_pressed(65) || keyboard_check_pressed(37)
//     || (id >= 0 && (gamepad_button_check_pressed(id, 32783) || (inputManager.mJoystickPrevValues[0] >=
//     -0.3 && array_get(inputManager.GetJoystickValue(), 0) < -0.3))) || (inputManager.mHatPrevValue & 8) ==
//     0 && (inputManager.GetHatValue() & 8) != 0; }
RValue* game::qfl_Script_set_up_input_left_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_left_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // The stick needs a crossing between two readings. From -0.2 to -0.5 it fires, since -0.2 >=
    // -0.3 and -0.5 < -0.3; from -0.5 to -0.6 it does not. The repeat flag has no such edge test,
    // so the check is true for as long as the flag is set.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_left], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isReleased) || keyboard_check_released(65) || keyboard_check_released(37) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32783) || (inputManager.mJoystickPrevValues[0] < -0.3 &&
//     array_get(inputManager.GetJoystickValue(), 0) >= -0.3))) || (inputManager.mHatPrevValue & 8) != 0 &&
//     (inputManager.GetHatValue() & 8) == 0; }
RValue* game::qfl_Script_set_up_input_left_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_left_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // The stick counts as released once it is back at the limit: from -0.5 to exactly -0.3 fires,
    // because the second test is >=. The touch repeat flag has no counterpart here, so repeated
    // presses do not bring repeated releases.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_left], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isDown) || keyboard_check(68) || keyboard_check(39) || (id >= 0 &&
//     (gamepad_button_check(id, 32784) || (array_get(inputManager.GetJoystickValue(), 0) > 0.3))) ||
//     (inputManager.GetHatValue() & 2) != 0; }
RValue* game::qfl_Script_set_up_input_right_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_right_CheckButton, self, other, result, argc, args);
    frame.Line();
    // One stick reading cannot be above 0.3 and below -0.3, but keys can conflict: with 65 and 68
    // both down, "left" and "right" are both held. Nothing in these checks picks a winner, so the
    // code that moves something has to.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_right], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isPressed) || rightRepeatPress || keyboard_check_pressed(68) || keyboard_check_pressed(39)
//     || (id >= 0 && (gamepad_button_check_pressed(id, 32784) || (inputManager.mJoystickPrevValues[0] <= 0.3
//     && array_get(inputManager.GetJoystickValue(), 0) > 0.3))) || (inputManager.mHatPrevValue & 2) == 0 &&
//     (inputManager.GetHatValue() & 2) != 0; }
RValue* game::qfl_Script_set_up_input_right_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_right_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Only the hat's own bit is compared. Rolling from up (1) to up-right (3) gives 1 & 2 = 0 and
    // then 3 & 2 = 2, so "right" is pressed, while bit 1 was set before and "up" is not pressed
    // again.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_right], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isReleased) || keyboard_check_released(68) || keyboard_check_released(39) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32784) || (inputManager.mJoystickPrevValues[0] > 0.3 &&
//     array_get(inputManager.GetJoystickValue(), 0) <= 0.3))) || (inputManager.mHatPrevValue & 2) != 0 &&
//     (inputManager.GetHatValue() & 2) == 0; }
RValue* game::qfl_Script_set_up_input_right_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_right_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // A stick thrown from 0.8 to -0.8 between two readings releases "right" (0.8 > 0.3, then -0.8
    // <= 0.3) and presses "left" in the same frame. Code that handles both should expect them
    // together.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_right], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isDown) || keyboard_check(87) || keyboard_check(38) || (id >= 0 &&
//     (gamepad_button_check(id, 32781) || (array_get(inputManager.GetJoystickValue(), 1) < -0.3))) ||
//     (inputManager.GetHatValue() & 1) != 0; }
RValue* game::qfl_Script_set_up_input_up_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_up_CheckButton, self, other, result, argc, args);
    frame.Line();
    // Up is the negative side of the vertical axis, hence direction -1. The axes are tested
    // separately, so a stick at (-0.5, -0.5) holds "left" and "up" at once.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_up], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isPressed) || keyboard_check_pressed(87) || keyboard_check_pressed(38) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32781) || (inputManager.mJoystickPrevValues[1] >= -0.3 &&
//     array_get(inputManager.GetJoystickValue(), 1) < -0.3))) || (inputManager.mHatPrevValue & 1) == 0 &&
//     (inputManager.GetHatValue() & 1) != 0; }
RValue* game::qfl_Script_set_up_input_up_CheckButtonPressed(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_up_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Exactly -0.3 still counts as the resting side: going from -0.3 to -0.31 fires. With no
    // repeat flag in this row, a stick that stays up gives one press, and it must come back to
    // -0.3 or nearer the centre before the next.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_up], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(leftButton) &&
//     leftButton.isReleased) || keyboard_check_released(87) || keyboard_check_released(38) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32781) || (inputManager.mJoystickPrevValues[1] < -0.3 &&
//     array_get(inputManager.GetJoystickValue(), 1) >= -0.3))) || (inputManager.mHatPrevValue & 1) != 0 &&
//     (inputManager.GetHatValue() & 1) == 0; }
RValue* game::qfl_Script_set_up_input_up_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_up_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // A release from any single source is enough. Letting go of key 87 while 38 stays down makes
    // this true although the held check is still true, so a release does not prove that the button
    // is idle.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_up], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isDown) || keyboard_check(83) || keyboard_check(40) || (id >= 0 &&
//     (gamepad_button_check(id, 32782) || (array_get(inputManager.GetJoystickValue(), 1) > 0.3))) ||
//     (inputManager.GetHatValue() & 4) != 0; }
RValue* game::qfl_Script_set_up_input_down_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_down_CheckButton, self, other, result, argc, args);
    frame.Line();
    // The stick must be above 0.3 on entry 1, or hat bit 4 must be set. A hat at 6 (2 + 4) holds
    // "right" and "down" together.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_down], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isPressed) || keyboard_check_pressed(83) || keyboard_check_pressed(40) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32782) || (inputManager.mJoystickPrevValues[1] <= 0.3 &&
//     array_get(inputManager.GetJoystickValue(), 1) > 0.3))) || (inputManager.mHatPrevValue & 4) == 0 &&
//     (inputManager.GetHatValue() & 4) != 0; }
RValue* game::qfl_Script_set_up_input_down_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_down_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Sources are not merged before the edge is tested. With the stick already at 0.9, pressing
    // key 40 still reads as a new press, even though "down" was held the frame before.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_down], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(rightButton) &&
//     rightButton.isReleased) || keyboard_check_released(83) || keyboard_check_released(40) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32782) || (inputManager.mJoystickPrevValues[1] > 0.3 &&
//     array_get(inputManager.GetJoystickValue(), 1) <= 0.3))) || (inputManager.mHatPrevValue & 4) != 0 &&
//     (inputManager.GetHatValue() & 4) == 0; }
RValue* game::qfl_Script_set_up_input_down_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_down_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // The limit itself belongs to the released side: 0.5 to 0.3 fires because 0.3 <= 0.3 holds,
    // while 0.5 to 0.31 does not. For the hat, a move from 6 to 2 releases "down" and leaves
    // "right" held.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_down], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isDown) || keyboard_check(87) || keyboard_check(38) || keyboard_check(32) || (id >= 0 &&
//     (gamepad_button_check(id, 32769) || gamepad_button_check(id, 32770) || gamepad_button_check(id, 32771)
//     || gamepad_button_check(id, 32772))); }
RValue* game::qfl_Script_set_up_input_jump_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_jump_CheckButton, self, other, result, argc, args);
    frame.Line();
    // The four controller buttons are equal alternatives, and they are consulted only when the
    // controller id is 0 or more. Without a controller the check rests on the touch button and
    // keys 87, 38 and 32.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_jump], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isPressed) || keyboard_check_pressed(87) || keyboard_check_pressed(38) ||
//     keyboard_check_pressed(32) || (id >= 0 && (gamepad_button_check_pressed(id, 32769) ||
//     gamepad_button_check_pressed(id, 32770) || gamepad_button_check_pressed(id, 32771) ||
//     gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_jump_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_jump_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Since each source has its own edge, a player holding key 32 can press 38 and produce a
    // second jump press without letting go first.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_jump], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isReleased) || keyboard_check_released(87) || keyboard_check_released(38) ||
//     keyboard_check_released(32) || (id >= 0 && (gamepad_button_check_released(id, 32769) ||
//     gamepad_button_check_released(id, 32770) || gamepad_button_check_released(id, 32771) ||
//     gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_jump_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_jump_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // Continuing that case, letting go of 38 with 32 still down reads as released while jump is
    // held. Logic that ends something on release should look at the held check too if it must wait
    // for every source.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_jump], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isDown) || keyboard_check(32) || keyboard_check(13) || (id >= 0 &&
//     (gamepad_button_check(id, 32769) || gamepad_button_check(id, 32770) || gamepad_button_check(id, 32771)
//     || gamepad_button_check(id, 32772))); }
RValue* game::qfl_Script_set_up_input_select_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_select_CheckButton, self, other, result, argc, args);
    frame.Line();
    // Touch and controller cannot tell "select" from "jump", as both rows list the same ones. Code
    // that asks for both in one frame gets both from a single touch.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_select], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isPressed) || keyboard_check_pressed(32) || keyboard_check_pressed(13) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32769) || gamepad_button_check_pressed(id, 32770) ||
//     gamepad_button_check_pressed(id, 32771) || gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_select_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_select_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Key 32 and the four controller buttons also press "jump" and "any" in the same frame, so a
    // screen opened by this press should not test those names again before the next frame.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_select], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return (!is_undefined(jumpButton) &&
//     jumpButton.isReleased) || keyboard_check_released(32) || keyboard_check_released(13) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32769) || gamepad_button_check_released(id, 32770) ||
//     gamepad_button_check_released(id, 32771) || gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_select_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                 RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_select_CheckButtonReleased, self, other, result,
                           argc, args);
    frame.Line();
    // One release of key 32 is reported under three names: "jump", "select" and "any". Asking for
    // one of them does not use it up for the others, as these functions only read.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_select], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(8) || (id >= 0 &&
//     (gamepad_button_check(id, 32778))); }
RValue* game::qfl_Script_set_up_input_pause_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_pause_CheckButton, self, other, result, argc, args);
    frame.Line();
    // A negative controller id switches off button 32778 and leaves key 8 as the only source.
    // There is no touch source, so an on-screen pause control has to act by some other way than
    // this binding.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_pause], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(8) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32778))); }
RValue* game::qfl_Script_set_up_input_pause_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_pause_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // The controller id is asked for anew at each check, not stored at set-up, so button 32778
    // works on a controller connected later without defining "pause" again.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_pause], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(8) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32778))); }
RValue* game::qfl_Script_set_up_input_pause_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_pause_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // Letting go of key 8 also releases "quit", whereas letting go of controller button 32778
    // releases "pause" alone.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_pause], input::Check::released)));
}

// function() { return keyboard_check(8); }
RValue* game::qfl_Script_set_up_input_quit_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButton, self, other, result, argc, args);
    frame.Line();
    // With no controller, touch or pointer source, the answer depends on key 8 alone and is the
    // same whether or not a controller is connected.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_quit], input::Check::held)));
}

// function() { return keyboard_check_pressed(8); }
RValue* game::qfl_Script_set_up_input_quit_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // Fires in the same frame as the pressed check of "pause" when key 8 goes down. Controller
    // button 32778 never reaches it, which is the one difference between the two rows.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_quit], input::Check::pressed)));
}

// function() { return keyboard_check_released(8); }
RValue* game::qfl_Script_set_up_input_quit_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_quit_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // True only for the release of key 8, so a quit that waits for the release also sees "pause"
    // released in that frame.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_quit], input::Check::released)));
}

// function() { return false; }
RValue* game::qfl_Script_set_up_input_includeinrandom_CheckButton(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_includeinrandom_CheckButton, self, other, result,
                           argc, args);
    frame.Line();
    // An OR over no sources is false, so this gives false whatever the player does. It goes
    // through the table like the other buttons, so adding a source to the row would be enough to
    // make it work.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_includeinrandom], input::Check::held)));
}

// function() { return false; }
RValue* game::qfl_Script_set_up_input_includeinrandom_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_includeinrandom_CheckButtonPressed, self, other,
                           result, argc, args);
    frame.Line();
    // No repeat flag is set in the row either, so no press can come from the touch repeat that
    // drives "left" and "right".
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_includeinrandom], input::Check::pressed)));
}

// function() { return false; }
RValue* game::qfl_Script_set_up_input_includeinrandom_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_includeinrandom_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Completes the set of three functions that each ButtonObject is built with; without it the
    // entry in the set-up list could not be filled like the rest.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_includeinrandom], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button(mb_left) ||
//     keyboard_check(32) || keyboard_check(13) || (id >= 0 && (gamepad_button_check(id, 32769) ||
//     gamepad_button_check(id, 32770) || gamepad_button_check(id, 32771) || gamepad_button_check(id,
//     32772))); }
RValue* game::qfl_Script_set_up_input_any_CheckButton(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButton, self, other, result, argc, args);
    frame.Line();
    // The pointer counts anywhere on the screen and does not depend on the touch globals, so this
    // works even while leftButton, rightButton and jumpButton are still undefined.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_any], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_pressed(mb_left) ||
//     keyboard_check_pressed(32) || keyboard_check_pressed(13) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32769) || gamepad_button_check_pressed(id, 32770) ||
//     gamepad_button_check_pressed(id, 32771) || gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_any_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButtonPressed, self, other, result, argc,
                           args);
    frame.Line();
    // A tap on an on-screen button is also a pointer press, so it can fire "any" together with
    // that button's own name. A screen that has such buttons and also continues on "any" must
    // allow for both.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_any], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_released(mb_left) ||
//     keyboard_check_released(32) || keyboard_check_released(13) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32769) || gamepad_button_check_released(id, 32770) ||
//     gamepad_button_check_released(id, 32771) || gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_any_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_any_CheckButtonReleased, self, other, result, argc,
                           args);
    frame.Line();
    // Lifting the pointer is enough, wherever it went down. With key 13 still held, this is true
    // while the held check of "any" is true as well.
    return frame.Return(
        qfl::Bool(input::Sources_Fire(frame, kSetUpInputRows[kSetUpInput_any], input::Check::released)));
}

// scripts/set_up_input (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_set_up_input(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    // Defines no binding: loading the script leaves the globals and the manager untouched, and the
    // buttons exist only after set_up_input itself has been called.
    qfl::ScriptFrame frame(info::qfl_GlobalScript_set_up_input, self, other, result, argc, args);
    return frame.Return();
}
