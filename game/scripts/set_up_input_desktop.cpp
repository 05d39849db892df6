// scripts/set_up_input_desktop: the input bindings of the desktop builds, defined on the input
// manager once, from the game manager's Create event: the first controller's stick and hat, then
// the ten named buttons, each an OR over its sources (the key-repeat flags, the mouse, keys, the
// first controller's buttons, stick and hat). "any" takes the start button only where is_desktop
// holds. reset_bindings writes the default raw codes of seven names; no check reads them.
#include "../Game.h"
#include "InputSources.h"

namespace
{
// Row indices into kSetUpInputDesktopRows. The values are implicit and count up from 0, so the
// order here must equal the order of the table rows: kSetUpInputDesktop_jump is 4, and row 4 holds
// the keys 87, 38 and 32. Inserting, removing or moving a constant without doing the same in the
// table still compiles, but the checks after that point then read another button's sources.
enum SetUpInputDesktopRow
{
    kSetUpInputDesktop_left,
    kSetUpInputDesktop_right,
    kSetUpInputDesktop_up,
    kSetUpInputDesktop_down,
    kSetUpInputDesktop_jump,
    kSetUpInputDesktop_select,
    kSetUpInputDesktop_pause,
    kSetUpInputDesktop_quit,
    kSetUpInputDesktop_includeinrandom,
    // The last two indices serve one button name. There are eleven rows for ten names, because
    // "any" is defined from either index 9 or index 10, depending on is_desktop.
    kSetUpInputDesktop_any_start,
    kSetUpInputDesktop_any,
};

// The binding table, one row per button in definition order; "any" has a row with the start
// button and one without.
const game::input::Sources kSetUpInputDesktopRows[] = {
    {nullptr, &game::glob::leftRepeatPress, false, {65, 37}, {32783}, 0, -1, 8},       // left
    {nullptr, &game::glob::rightRepeatPress, false, {68, 39}, {32784}, 0, 1, 2},       // right
    {nullptr, nullptr, false, {87, 38}, {32781}, 1, -1, 1},                            // up
    {nullptr, nullptr, false, {83, 40}, {32782}, 1, 1, 4},                             // down
    {nullptr, nullptr, false, {87, 38, 32}, {32769, 32770, 32771, 32772}, -1, 0, 0},   // jump
    {nullptr, nullptr, false, {32, 13}, {32769}, -1, 0, 0},                            // select
    {nullptr, nullptr, false, {27}, {32778}, -1, 0, 0},                                // pause
    {nullptr, nullptr, false, {27}, {32770}, -1, 0, 0},                                // quit
    {nullptr, nullptr, false, {9}, {32772}, -1, 0, 0},                                 // includeinrandom
    {nullptr, nullptr, true, {32, 13}, {32778, 32769, 32770, 32771, 32772}, -1, 0, 0}, // any_start
    {nullptr, nullptr, true, {32, 13}, {32769, 32770, 32771, 32772}, -1, 0, 0},        // any
};

// The default raw codes of reset_bindings, codes lists ending at the first 0.
struct SetUpInputDesktopDefault
{
    // Goes to the input manager as the binding's key, so it has to be spelled exactly like the
    // name the button is defined under.
    const char* name;
    // Unlisted slots are zero-initialised, which is where the 0 that ends a shorter list comes
    // from: {65, 81, 37} is stored as 65, 81, 37, 0. A list of four, such as that of "jump", has
    // no 0, and the array bound ends it instead. A fifth code would need a larger array.
    std::array<int32_t, 4> keys;
    // Same layout as keys. An empty {} is four zeros, so the loop over it stops at the first slot
    // and the name gets no controller code.
    std::array<int32_t, 4> pads;
};
// Kept apart from the rows that the check functions use, and not identical to them: "left" lists
// 81 here and "up" lists 90, while their rows do not. An edit here changes what reset_bindings
// writes, not what a check reacts to; that takes an edit of the row table. "pause",
// "includeinrandom" and "any" have no entry, so a reset leaves them as they are.
const SetUpInputDesktopDefault kSetUpInputDesktopDefaults[] = {
    {"left", {65, 81, 37}, {}},
    {"right", {68, 39}, {}},
    {"up", {87, 90, 38}, {}},
    {"down", {83, 40}, {}},
    {"jump", {87, 90, 38, 32}, {32769, 32770, 32771, 32772}},
    {"select", {13, 32}, {32769}},
    {"quit", {27}, {32770}},
};
} // namespace

// function set_up_input_desktop() {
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
//     ... "right", "up", "down", "jump", "select", "pause", "quit", "includeinrandom" alike
//     if (is_desktop()) inputManager.DefineButton("any", new ButtonObject(<with start>...));
//     else inputManager.DefineButton("any", new ButtonObject(<without start>...));
// }
RValue* game::qfl_Script_set_up_input_desktop(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop, self, other, result, argc, args);
    // The pressed checks of "left" and "right" read the repeat flags from the first frame on.
    frame.Line();
    // A repeat flag is one of the ORed sources of a pressed check, so a true value left over from
    // earlier would by itself make "left" or "right" report a press. Both are cleared before any
    // button is defined.
    qfl::SetGlobal(glob::leftRepeatPress, qfl::Bool(false));
    qfl::SetGlobal(glob::rightRepeatPress, qfl::Bool(false));
    // Read once and used for every definition below, so the global must already hold the input
    // manager when this script runs. Storing another manager there later does not carry these
    // definitions over to it.
    const RValue manager = qfl::Global(glob::inputManager);
    frame.Line();
    // The function itself is handed over, not a stick reading taken now. It looks up the
    // controller each time it runs, so a controller that is connected after the setup can still be
    // found.
    frame.CallMember(manager, var::DefineJoyStick,
                     input::Sources_Method(qfl_Script_set_up_input_desktop_joystick));
    frame.Line();
    // The hat gets its own reader because it delivers a bit mask, while the stick delivers a pair
    // of axis values. The direction rows use both: "left" tests axis 0 and hat bit 8.
    frame.CallMember(manager, var::DefineHat, input::Sources_Method(qfl_Script_set_up_input_desktop_hat));
    // Groups a button name with its three check functions. The functions share one type, so the
    // compiler cannot notice when two are swapped; a pressed check in the held slot would build
    // and then report the button for one frame instead of for as long as it is down.
    struct Button
    {
        const char* name;
        // The order is that of the ButtonObject arguments: held, pressed, released.
        CompiledScriptFunction held, pressed, released;
    };
    // Nine of the ten buttons, in the order in which they are defined. "any" is left out because
    // its functions are chosen at run time further down. A new button needs an entry here, a table
    // row with its index, and three check functions.
    const Button buttons[] = {
        {"left", qfl_Script_set_up_input_desktop_left_CheckButton,
         qfl_Script_set_up_input_desktop_left_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_left_CheckButtonReleased},
        {"right", qfl_Script_set_up_input_desktop_right_CheckButton,
         qfl_Script_set_up_input_desktop_right_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_right_CheckButtonReleased},
        {"up", qfl_Script_set_up_input_desktop_up_CheckButton,
         qfl_Script_set_up_input_desktop_up_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_up_CheckButtonReleased},
        {"down", qfl_Script_set_up_input_desktop_down_CheckButton,
         qfl_Script_set_up_input_desktop_down_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_down_CheckButtonReleased},
        {"jump", qfl_Script_set_up_input_desktop_jump_CheckButton,
         qfl_Script_set_up_input_desktop_jump_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_jump_CheckButtonReleased},
        {"select", qfl_Script_set_up_input_desktop_select_CheckButton,
         qfl_Script_set_up_input_desktop_select_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_select_CheckButtonReleased},
        {"pause", qfl_Script_set_up_input_desktop_pause_CheckButton,
         qfl_Script_set_up_input_desktop_pause_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_pause_CheckButtonReleased},
        {"quit", qfl_Script_set_up_input_desktop_quit_CheckButton,
         qfl_Script_set_up_input_desktop_quit_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_quit_CheckButtonReleased},
        {"includeinrandom", qfl_Script_set_up_input_desktop_includeinrandom_CheckButton,
         qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonPressed,
         qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonReleased},
    };
    // Captures frame and manager by reference, which holds because the lambda is used only inside
    // this call and never stored.
    auto define = [&](const Button& button)
    {
        // Each button gets a ButtonObject of its own, with the three functions wrapped as script
        // methods. It is built before the DefineButton call because that call takes the finished
        // object as its second argument.
        const RValue binding =
            frame.New(cls::ButtonObject, input::Sources_Method(button.held),
                      input::Sources_Method(button.pressed), input::Sources_Method(button.released));
        frame.CallMember(manager, var::DefineButton, qfl::Text(button.name), binding);
    };
    // Runs nine times, from "left" to "includeinrandom"; the tenth definition follows after the
    // loop.
    for (const Button& button : buttons)
    {
        frame.Line();
        define(button);
    }
    frame.Line();
    // The test is made once, during setup, and not on each check. Whichever branch runs, the
    // button is called "any", so code that asks for it need not know which set of sources is
    // behind it. The two sets differ in one controller code, 32778, which is present in the first
    // and absent from the second.
    if (qfl::Truth(frame.Call(qfl_Script_is_desktop)))
        define({"any", qfl_Script_set_up_input_desktop_any_start_CheckButton,
                qfl_Script_set_up_input_desktop_any_start_CheckButtonPressed,
                qfl_Script_set_up_input_desktop_any_start_CheckButtonReleased});
    else
        define({"any", qfl_Script_set_up_input_desktop_any_CheckButton,
                qfl_Script_set_up_input_desktop_any_CheckButtonPressed,
                qfl_Script_set_up_input_desktop_any_CheckButtonReleased});
    return frame.Return();
}

// function reset_bindings() {
//     var codes = inputManager.GetBinding("left");
//     if (codes != undefined) codes.ClearAll();
//     inputManager.AddKeyboardBinding("left", ord("A")); ... (each keyboard code, then each
//     controller code, of "left", "right", "up", "down", "jump", "select" and "quit")
// }
RValue* game::qfl_Script_reset_bindings(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_reset_bindings, self, other, result, argc, args);
    // The manager is fetched anew on each reset, so the codes go to whichever manager the global
    // holds at that moment.
    const RValue manager = qfl::Global(glob::inputManager);
    // Handles one name completely before the next. Over the seven entries this makes 17 keyboard
    // additions and 6 controller additions; "left" accounts for three of the first kind and none
    // of the second, "jump" for four of each.
    for (const SetUpInputDesktopDefault& row : kSetUpInputDesktopDefaults)
    {
        const RValue name = qfl::Text(row.name);
        frame.Line();
        // The existing codes have to be fetched and emptied before the additions below. Otherwise
        // the defaults would be added to whatever the player or an earlier reset had put there,
        // and two resets in a row would add the same codes twice.
        const RValue codes = frame.CallMember(manager, var::GetBinding, name);
        // A name without a binding yields undefined, on which ClearAll cannot be called. Only the
        // clearing is skipped in that case; the additions still run for that name.
        if (!qfl::IsUndefined(codes)) frame.CallMember(codes, var::ClearAll);
        for (int32_t key : row.keys)
        {
            // 0 marks the end of the list and can therefore not be used as a key code itself. For
            // "quit" the loop adds 27, meets 0 in the second slot and stops.
            if (key == 0) break;
            frame.Line();
            frame.CallMember(manager, var::AddKeyboardBinding, name, qfl::Real(key));
        }
        // The controller codes follow the keyboard codes and go through a call of their own, so
        // the two kinds of numbers are not mixed. For "select" one code, 32769, is added; for the
        // four direction names the first slot is already 0 and nothing is added.
        for (int32_t pad : row.pads)
        {
            if (pad == 0) break;
            frame.Line();
            frame.CallMember(manager, var::AddGamepadBinding, name, qfl::Real(pad));
        }
    }
    return frame.Return();
}

// function() {
//     var id = inputManager.GetGamepadID(0);
//     if (id < 0) return inputManager.mStillStick;
//     return [gamepad_axis_value(id, gp_axislh), gamepad_axis_value(id, gp_axislv)];
// }
RValue* game::qfl_Script_set_up_input_desktop_joystick(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_joystick, self, other, result, argc, args);
    frame.Line();
    // The result is a pair even when no controller is present, since the checks index into it:
    // element 0 is the horizontal axis, used by "left" and "right", and element 1 the vertical
    // one, used by "up" and "down".
    return frame.Return(input::Sources_Joystick(frame));
}

// function() {
//     var id = inputManager.GetGamepadID(0);
//     if (id < 0) return 0;
//     return gamepad_hat_value(id, 0);
// }
RValue* game::qfl_Script_set_up_input_desktop_hat(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_hat, self, other, result, argc, args);
    frame.Line();
    // The value is a bit mask with 1 for up, 2 for right, 4 for down and 8 for left, so a diagonal
    // sets two bits: 9 is left and up together. With no controller the result is 0, which matches
    // no direction.
    return frame.Return(input::Sources_Hat(frame));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(65) || keyboard_check(37) || (id
//     >= 0 && (gamepad_button_check(id, 32783) || (array_get(inputManager.GetJoystickValue(), 0) < -0.3)))
//     || (inputManager.GetHatValue() & 8) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_left_CheckButton(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    // Three things set one check function apart from another: the info entry given to the frame,
    // the row index and the Check value. When a check is copied for a new button, all three have
    // to change together, because a leftover one still compiles.
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_left_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // The row's last three numbers, 0, -1 and 8, stand for axis 0, the negative side and hat bit
    // 8. A stick at -0.5 is below -0.3 and counts as held; at -0.2 it does not. The sources are
    // ORed, so any one of them is enough, and the keys work without a controller.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_left], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return leftRepeatPress || keyboard_check_pressed(65)
//     || keyboard_check_pressed(37) || (id >= 0 && (gamepad_button_check_pressed(id, 32783) ||
//     (inputManager.mJoystickPrevValues[0] >= -0.3 && array_get(inputManager.GetJoystickValue(), 0) <
//     -0.3))) || (inputManager.mHatPrevValue & 8) == 0 && (inputManager.GetHatValue() & 8) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_left_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc,
                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_left_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // Stick and hat have no pressed event of their own, so a press is found by comparing the
    // previous value with the current one. From -0.2 to -0.5 the stick crosses -0.3 and fires;
    // from -0.5 to -0.6 it was past the limit already and does not. leftRepeatPress is an extra
    // source here, which lets a key that stays down report further presses.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_left], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(65) ||
//     keyboard_check_released(37) || (id >= 0 && (gamepad_button_check_released(id, 32783) ||
//     (inputManager.mJoystickPrevValues[0] < -0.3 && array_get(inputManager.GetJoystickValue(), 0) >=
//     -0.3))) || (inputManager.mHatPrevValue & 8) != 0 && (inputManager.GetHatValue() & 8) == 0; }
RValue* game::qfl_Script_set_up_input_desktop_left_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_left_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // The mirror image of the pressed check: the stick was below -0.3 and is now at -0.3 or above.
    // The repeat flag takes no part, so repeated presses of a key that stays down are not matched
    // by as many releases.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_left], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(68) || keyboard_check(39) || (id
//     >= 0 && (gamepad_button_check(id, 32784) || (array_get(inputManager.GetJoystickValue(), 0) > 0.3))) ||
//     (inputManager.GetHatValue() & 2) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_right_CheckButton(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_right_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Uses the same axis 0 as "left" but the positive side, with hat bit 2. The limit itself does
    // not count: a stick at exactly 0.3 is not held, at 0.31 it is. Between -0.3 and 0.3 neither
    // "left" nor "right" is held through the stick.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_right], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return rightRepeatPress || keyboard_check_pressed(68)
//     || keyboard_check_pressed(39) || (id >= 0 && (gamepad_button_check_pressed(id, 32784) ||
//     (inputManager.mJoystickPrevValues[0] <= 0.3 && array_get(inputManager.GetJoystickValue(), 0) > 0.3)))
//     || (inputManager.mHatPrevValue & 2) == 0 && (inputManager.GetHatValue() & 2) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_right_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_right_CheckButtonPressed, self, other,
                           result, argc, args);
    frame.Line();
    // The repeat flag is rightRepeatPress, separate from the one of "left", so the two directions
    // repeat independently. On the hat, a change from 1 to 3 sets bit 2 and fires here, while bit
    // 1 was set before and gives no new press of "up".
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_right], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(68) ||
//     keyboard_check_released(39) || (id >= 0 && (gamepad_button_check_released(id, 32784) ||
//     (inputManager.mJoystickPrevValues[0] > 0.3 && array_get(inputManager.GetJoystickValue(), 0) <= 0.3)))
//     || (inputManager.mHatPrevValue & 2) != 0 && (inputManager.GetHatValue() & 2) == 0; }
RValue* game::qfl_Script_set_up_input_desktop_right_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_right_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Fires when the stick falls from 0.5 to exactly 0.3, because the held test is a strict
    // comparison and 0.3 already lies outside it. If the stick jumps from 0.5 to -0.5 between two
    // readings, this release and the press of "left" are reported together.
    return frame.Return(qfl::Bool(input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_right],
                                                      input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(87) || keyboard_check(38) || (id
//     >= 0 && (gamepad_button_check(id, 32781) || (array_get(inputManager.GetJoystickValue(), 1) < -0.3)))
//     || (inputManager.GetHatValue() & 1) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_up_CheckButton(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_up_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Axis 1 with the negative side, as the vertical axis is negative when the stick is pushed up,
    // and hat bit 1. The keys 87 and 38 are also in the "jump" row, so holding either one holds
    // both buttons.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_up], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(87) ||
//     keyboard_check_pressed(38) || (id >= 0 && (gamepad_button_check_pressed(id, 32781) ||
//     (inputManager.mJoystickPrevValues[1] >= -0.3 && array_get(inputManager.GetJoystickValue(), 1) <
//     -0.3))) || (inputManager.mHatPrevValue & 1) == 0 && (inputManager.GetHatValue() & 1) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_up_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc,
                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_up_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // There is no repeat flag in this row, so holding a key gives one press and no further ones
    // from this table. One stroke of key 87 is reported as a press of "up" and of "jump" in the
    // same frame.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_up], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(87) ||
//     keyboard_check_released(38) || (id >= 0 && (gamepad_button_check_released(id, 32781) ||
//     (inputManager.mJoystickPrevValues[1] < -0.3 && array_get(inputManager.GetJoystickValue(), 1) >=
//     -0.3))) || (inputManager.mHatPrevValue & 1) != 0 && (inputManager.GetHatValue() & 1) == 0; }
RValue* game::qfl_Script_set_up_input_desktop_up_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_up_CheckButtonReleased, self, other, result,
                           argc, args);
    frame.Line();
    // On the hat, a change from 9 to 8 clears bit 1 and fires here, while bit 8 stays set and
    // "left" remains held. The hat part does not depend on the controller id, whereas the button
    // and stick parts need an id of 0 or more.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_up], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(83) || keyboard_check(40) || (id
//     >= 0 && (gamepad_button_check(id, 32782) || (array_get(inputManager.GetJoystickValue(), 1) > 0.3))) ||
//     (inputManager.GetHatValue() & 4) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_down_CheckButton(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_down_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Axis 1 with the positive side, and hat bit 4. Its keys, 83 and 40, and its controller code,
    // 32782, appear in no other row, so unlike "up" this button never coincides with "jump"
    // through a shared source.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_down], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(83) ||
//     keyboard_check_pressed(40) || (id >= 0 && (gamepad_button_check_pressed(id, 32782) ||
//     (inputManager.mJoystickPrevValues[1] <= 0.3 && array_get(inputManager.GetJoystickValue(), 1) > 0.3)))
//     || (inputManager.mHatPrevValue & 4) == 0 && (inputManager.GetHatValue() & 4) != 0; }
RValue* game::qfl_Script_set_up_input_desktop_down_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc,
                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_down_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // A stick moving from 0.1 to 0.31 fires once. In the next reading the previous value is 0.31,
    // no longer 0.3 or less, so holding the stick there gives no second press. This depends on the
    // manager keeping the previous stick and hat values up to date between readings.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_down], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(83) ||
//     keyboard_check_released(40) || (id >= 0 && (gamepad_button_check_released(id, 32782) ||
//     (inputManager.mJoystickPrevValues[1] > 0.3 && array_get(inputManager.GetJoystickValue(), 1) <= 0.3)))
//     || (inputManager.mHatPrevValue & 4) != 0 && (inputManager.GetHatValue() & 4) == 0; }
RValue* game::qfl_Script_set_up_input_desktop_down_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_down_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Takes the previous and current values with the conditions swapped, so one stick movement can
    // never be a press and a release of "down" at once. For the hat, going from 6 to 2 clears bit
    // 4 and releases "down" while "right" stays held.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_down], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(87) || keyboard_check(38) ||
//     keyboard_check(32) || (id >= 0 && (gamepad_button_check(id, 32769) || gamepad_button_check(id, 32770)
//     || gamepad_button_check(id, 32771) || gamepad_button_check(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_jump_CheckButton(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_jump_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Axis -1 and hat bit 0 switch the stick and hat sources off for this row. Pushing the stick
    // up therefore holds "up" but not "jump", and so does the controller code 32781, which is not
    // listed here.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_jump], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(87) ||
//     keyboard_check_pressed(38) || keyboard_check_pressed(32) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32769) || gamepad_button_check_pressed(id, 32770) ||
//     gamepad_button_check_pressed(id, 32771) || gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_jump_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc,
                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_jump_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // With seven sources, a second one can fire while the first is still down: holding key 87 and
    // then striking key 32 reports another press, although the held check has been true
    // throughout.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_jump], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(87) ||
//     keyboard_check_released(38) || keyboard_check_released(32) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32769) || gamepad_button_check_released(id, 32770) ||
//     gamepad_button_check_released(id, 32771) || gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_jump_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_jump_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // A release means that one source was let go, not that the button is up. With 87 and 32 both
    // down, letting go of 32 fires here while the held check stays true through 87. Code that must
    // know that the button is fully up has to ask the held check as well.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_jump], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(32) || keyboard_check(13) || (id
//     >= 0 && (gamepad_button_check(id, 32769))); }
RValue* game::qfl_Script_set_up_input_desktop_select_CheckButton(QFLObject* self, QFLObject* other,
                                                                 RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_select_CheckButton, self, other, result,
                           argc, args);
    frame.Line();
    // Every source of this button is also in both rows of "any", so "any" is held whenever
    // "select" is. Key 32 and controller code 32769 hold "jump" too, while key 13 does not.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_select], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(32) ||
//     keyboard_check_pressed(13) || (id >= 0 && (gamepad_button_check_pressed(id, 32769))); }
RValue* game::qfl_Script_set_up_input_desktop_select_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_select_CheckButtonPressed, self, other,
                           result, argc, args);
    frame.Line();
    // The order of the codes in the row has no effect on the result, since it is an OR: 32 and 13
    // lead to the same press. Code that listens to both "jump" and "select" gets two presses from
    // key 32 or controller code 32769.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_select], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(32) ||
//     keyboard_check_released(13) || (id >= 0 && (gamepad_button_check_released(id, 32769))); }
RValue* game::qfl_Script_set_up_input_desktop_select_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_select_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Stick and hat are switched off for this row, so a release comes from one of the two keys or
    // from the single controller code, and the latter requires a controller id of 0 or more.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_select], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(27) || (id >= 0 &&
//     (gamepad_button_check(id, 32778))); }
RValue* game::qfl_Script_set_up_input_desktop_pause_CheckButton(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_pause_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Key 27 belongs to "quit" as well, so on the keyboard the two buttons are held together. On
    // the controller they are separate: 32778 here and 32770 there.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_pause], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(27) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32778))); }
RValue* game::qfl_Script_set_up_input_desktop_pause_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_pause_CheckButtonPressed, self, other,
                           result, argc, args);
    frame.Line();
    // True in the frame in which the key or controller button goes down. Something that switches
    // on and off needs this check rather than the held one, which stays true in each frame until
    // the button is let go and would switch back and forth.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_pause], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(27) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32778))); }
RValue* game::qfl_Script_set_up_input_desktop_pause_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_pause_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Letting go of key 27 releases "pause" and "quit" in the same frame. A screen that closes on
    // the press of one of them can thus still see the release of the other.
    return frame.Return(qfl::Bool(input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_pause],
                                                      input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(27) || (id >= 0 &&
//     (gamepad_button_check(id, 32770))); }
RValue* game::qfl_Script_set_up_input_desktop_quit_CheckButton(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_quit_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // The controller code 32770 is shared with "jump" and with both rows of "any", so whether it
    // means leaving or jumping is for the caller to settle by asking for the button that fits the
    // current screen.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_quit], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(27) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32770))); }
RValue* game::qfl_Script_set_up_input_desktop_quit_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc,
                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_quit_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // A stroke of key 27 is reported here and by "pause" alike. The table gives neither of them
    // precedence, so code that asks for both must choose the order itself.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_quit], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(27) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32770))); }
RValue* game::qfl_Script_set_up_input_desktop_quit_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_quit_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Nothing ties this to an earlier press seen by the same caller: a key that went down on one
    // screen and comes up on the next is reported as a release there.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_quit], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check(9) || (id >= 0 &&
//     (gamepad_button_check(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_includeinrandom_CheckButton(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_includeinrandom_CheckButton, self, other,
                           result, argc, args);
    frame.Line();
    // Key 9 occurs in no other row, so on the keyboard this button stands alone. Controller code
    // 32772 is shared with "jump" and "any", and holding it holds those as well.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_includeinrandom], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_pressed(9) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonPressed(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonPressed, self,
                           other, result, argc, args);
    frame.Line();
    // Pressing 32772 on the controller gives a press of "includeinrandom", "jump" and "any" in one
    // frame; key 9 gives this one alone.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_includeinrandom], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return keyboard_check_released(9) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonReleased(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_includeinrandom_CheckButtonReleased, self,
                           other, result, argc, args);
    frame.Line();
    // With no controller the id is negative, and the controller half of the OR is skipped. The
    // release then depends on key 9 alone.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_includeinrandom], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button(mb_left) ||
//     keyboard_check(32) || keyboard_check(13) || (id >= 0 && (gamepad_button_check(id, 32778) ||
//     gamepad_button_check(id, 32769) || gamepad_button_check(id, 32770) || gamepad_button_check(id, 32771)
//     || gamepad_button_check(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_start_CheckButton(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc,
                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_start_CheckButton, self, other, result,
                           argc, args);
    frame.Line();
    // The true in this row adds the left mouse button to the sources, so it also works without a
    // keyboard or controller. The five controller codes are the longest list in the table; the
    // first, 32778, is the one that the other "any" row lacks.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any_start], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_pressed(mb_left) ||
//     keyboard_check_pressed(32) || keyboard_check_pressed(13) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32778) || gamepad_button_check_pressed(id, 32769) ||
//     gamepad_button_check_pressed(id, 32770) || gamepad_button_check_pressed(id, 32771) ||
//     gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_start_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_start_CheckButtonPressed, self, other,
                           result, argc, args);
    frame.Line();
    // Because of 32778, the controller button that presses "pause" also presses "any" when this
    // row is in use. Code that waits for "any" while a pause is possible will see both in the same
    // frame.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any_start], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_released(mb_left) ||
//     keyboard_check_released(32) || keyboard_check_released(13) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32778) || gamepad_button_check_released(id, 32769) ||
//     gamepad_button_check_released(id, 32770) || gamepad_button_check_released(id, 32771) ||
//     gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_start_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_start_CheckButtonReleased, self, other,
                           result, argc, args);
    frame.Line();
    // Letting go of the mouse button counts as a release even while one of the keys is still down,
    // as each source is tested by itself.
    return frame.Return(qfl::Bool(input::Sources_Fire(
        frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any_start], input::Check::released)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button(mb_left) ||
//     keyboard_check(32) || keyboard_check(13) || (id >= 0 && (gamepad_button_check(id, 32769) ||
//     gamepad_button_check(id, 32770) || gamepad_button_check(id, 32771) || gamepad_button_check(id,
//     32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_CheckButton(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_CheckButton, self, other, result, argc,
                           args);
    frame.Line();
    // Despite the name, the button covers a fixed list: the left mouse button, keys 32 and 13, and
    // four controller codes. Key 65, the stick and the hat do not hold it. A stroke of 32778 is
    // reported as "pause" but not as "any" when this row is in use.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any], input::Check::held)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_pressed(mb_left) ||
//     keyboard_check_pressed(32) || keyboard_check_pressed(13) || (id >= 0 &&
//     (gamepad_button_check_pressed(id, 32769) || gamepad_button_check_pressed(id, 32770) ||
//     gamepad_button_check_pressed(id, 32771) || gamepad_button_check_pressed(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_CheckButtonPressed(QFLObject* self, QFLObject* other,
                                                                     RValue* result, int32_t argc,
                                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_CheckButtonPressed, self, other, result,
                           argc, args);
    frame.Line();
    // A mouse click, key 32 and controller code 32769 each suffice. The last two are also presses
    // of "select" and "jump", so a screen that moves on with "any" can pass the same press to a
    // check made later in that frame.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any], input::Check::pressed)));
}

// function() { var id = inputManager.GetGamepadID(0); return mouse_check_button_released(mb_left) ||
//     keyboard_check_released(32) || keyboard_check_released(13) || (id >= 0 &&
//     (gamepad_button_check_released(id, 32769) || gamepad_button_check_released(id, 32770) ||
//     gamepad_button_check_released(id, 32771) || gamepad_button_check_released(id, 32772))); }
RValue* game::qfl_Script_set_up_input_desktop_any_CheckButtonReleased(QFLObject* self, QFLObject* other,
                                                                      RValue* result, int32_t argc,
                                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_set_up_input_desktop_any_CheckButtonReleased, self, other, result,
                           argc, args);
    frame.Line();
    // Row and Check value together decide the outcome: this index with released gives the release
    // without 32778. Both "any" rows have their own three functions because a ButtonObject is
    // given functions and not a row index.
    return frame.Return(qfl::Bool(
        input::Sources_Fire(frame, kSetUpInputDesktopRows[kSetUpInputDesktop_any], input::Check::released)));
}

// scripts/set_up_input_desktop (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_set_up_input_desktop(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_set_up_input_desktop, self, other, result, argc, args);
    // Nothing is defined or reset when this code runs: the globals stay untouched and the manager
    // is not called. The buttons exist only after set_up_input_desktop itself has been called.
    return frame.Return();
}
