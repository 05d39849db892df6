/*
 * Handlers for the pad objects that Gamepad_Get returns, plus the registration that gives each
 * handler its built-in name. A typical handler reads the device index from argument 0, fetches the
 * pad, and then copies one value into result or writes one setting on the pad. A missing pad is
 * not an error: getters answer 0, an empty string or a message text, and setters leave everything
 * as it was. Button and axis numbers pass through the device's mapping before the pad sees them.
 * The last handlers change or list the mappings themselves, which are kept in a linked list
 * outside this code.
 */
#include "Function/Function_Gamepad.h"

#include <algorithm>
#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_GamepadMapping.h"
#include "Platform/ConsoleOutput.h"

namespace
{
// Gives null when Gamepad_Get has no pad for the index, so every caller tests the pointer before
// using it.
Gamepad* GamepadArg(RValue* args)
{
    return Gamepad_Get(KQGetInt32(args, 0));
}

void F_GamepadIsSupported(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(1.0);
}

void F_GamepadGetDeviceCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(Gamepad_GetCount());
}

void F_GamepadIsConnected(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    // A pad object can exist while nothing is connected to it, so both conditions are tested.
    result->SetReal(pad != nullptr && pad->IsConnected() ? 1.0 : 0.0);
}

void F_GamepadGetDescription(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    // If Description returns a temporary string, it lives until the end of this statement, so the
    // pointer stays valid during the call.
    RValue_SetString(result, pad != nullptr ? pad->Description().c_str() : "");
}

void F_GamepadGetButtonThreshold(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    result->SetReal(pad != nullptr ? pad->threshold : 0.0);
}

void F_GamepadSetButtonThreshold(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    const double value = KQGetReal(args, 1);
    // The range test is negated so that NaN, which fails both comparisons, is rejected too; 0 and
    // 1 themselves pass. It runs before the pad is tested, so a bad value raises the error even
    // for a device that has no pad.
    if (!(value >= 0.0 && value <= 1.0))
    {
        KQError("Button threshold is outside the accepted range");
        return;
    }
    if (pad != nullptr) pad->threshold = static_cast<float>(value);
}

void F_GamepadGetAxisDeadzone(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    result->SetReal(pad != nullptr ? pad->deadZone : 0.0);
}

void F_GamepadSetAxisDeadzone(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    const double value = KQGetReal(args, 1);
    // Same rule as for the button threshold: 1.5, -0.1 and NaN raise the error and leave the
    // stored dead zone unchanged.
    if (!(value >= 0.0 && value <= 1.0))
    {
        KQError("Axis dead zone is outside the accepted range");
        return;
    }
    if (pad != nullptr) pad->deadZone = static_cast<float>(value);
}

// The three counts: the count when connected, else 0.
template <int32_t (Gamepad::*Count)() const> void F_GamepadCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    // The member pointer given as template argument selects the count, so one body serves buttons,
    // axes and hats.
    result->SetReal(pad != nullptr && pad->IsConnected() ? (pad->*Count)() : 0);
}

// One body for down, pressed and released; Check is the pad method that tells them apart. Unlike
// the counts, it does not ask whether the pad is connected.
template <bool (Gamepad::*Check)(int32_t) const> void F_GamepadButtonCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t device = KQGetInt32(args, 0);
    Gamepad* pad = Gamepad_Get(device);
    // The button number is mapped for this device first. Because && stops at a null pad, argument
    // 1 and the mapping are not touched when there is no pad.
    result->SetReal(pad != nullptr && (pad->*Check)(Gamepad_MapButton(device, KQGetInt32(args, 1))) ? 1.0 : 0.0);
}

void F_GamepadButtonValue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t device = KQGetInt32(args, 0);
    Gamepad* pad = Gamepad_Get(device);
    result->SetReal(pad != nullptr ? pad->ButtonValue(Gamepad_MapButton(device, KQGetInt32(args, 1))) : 0.0);
}

void F_GamepadAxisValue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t device = KQGetInt32(args, 0);
    Gamepad* pad = Gamepad_Get(device);
    // Axes have their own mapping call; using the button mapping here would translate the number
    // by the wrong rules.
    result->SetReal(pad != nullptr ? pad->AxisValue(Gamepad_MapAxis(device, KQGetInt32(args, 1))) : 0.0);
}

void F_GamepadHatValue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    // Hats have no mapping step: argument 1 reaches the pad as given.
    result->SetReal(pad != nullptr ? pad->HatValue(KQGetInt32(args, 1)) : 0);
}

void F_GamepadSetVibration(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    if (pad == nullptr) return;
    // Out-of-range strengths are clamped without an error, unlike the threshold and dead zone
    // setters: 1.5 is stored as 1 and -2 as 0.
    pad->vibrationLeft = std::clamp(static_cast<float>(KQGetReal(args, 1)), 0.0f, 1.0f);
    pad->vibrationRight = std::clamp(static_cast<float>(KQGetReal(args, 2)), 0.0f, 1.0f);
}

// Accepts the call and leaves result untouched. It backs both spellings of the colour setter and
// gamepad_enumerate.
void F_GamepadNothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
}

void F_GamepadSetOption(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // No pad carries options here.
    g_ConsoleOutput.Output("Failed to set option '%s' for gamepad %d.\n", KQGetString(args, 1), KQGetInt32(args, 0));
    // Always 0, and the pad is never looked up; the option's value in the third argument is not
    // read.
    result->SetReal(0.0);
}

void F_GamepadGetOption(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    g_ConsoleOutput.Output("Could not get option '%s' for gamepad %d.\n", KQGetString(args, 1), KQGetInt32(args, 0));
    // Undefined rather than 0, so a script can tell a missing option from an option whose value is
    // 0.
    result->SetUndefined();
}

void F_GamepadGetGuid(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The pad is only tested for existence; every existing pad answers the same text.
    RValue_SetString(result, GamepadArg(args) != nullptr ? "none" : "device index out of range");
}

void F_GamepadGetMapping(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gamepad* pad = GamepadArg(args);
    // A bad device is reported as text in the result, so a caller must compare the string to
    // notice it.
    RValue_SetString(result, pad != nullptr ? pad->GetMappingString().c_str() : "device index out of range");
}

void F_GamepadTestMapping(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Without a pad the mapping string is not even read.
    if (Gamepad* pad = GamepadArg(args)) pad->SetMapping(KQGetString(args, 1));
}

void F_GamepadRemoveMapping(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (Gamepad* pad = GamepadArg(args)) pad->RemoveMapping();
}

void F_GamepadAddMappingFromString(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* text = KQGetString(args, 0);
    ControllerMapping* mapping = ControllerMapping_Parse(text);
    // A string that cannot be parsed is only logged; no script error is raised and the list stays
    // as it was.
    if (mapping == nullptr)
    {
        g_ConsoleOutput.Output("Unable to parse mapping string - %s\n", text);
        return;
    }
    // The parsed mapping is handed to the list and is not freed here, so it must not be used or
    // deleted after this call.
    ControllerMapping_AddToList(mapping);
}

void F_GamepadAddMappingFromFile(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(ControllerMapping_AddFromFile(KQGetString(args, 0)));
}

void F_GamepadGetHardwareMappings(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    std::string text;
    // Follows the next pointers from the head and ends each mapping with a newline, so two
    // mappings give two lines and an empty list gives an empty string.
    for (const ControllerMapping* m = ControllerMapping_ListHead(); m != nullptr; m = m->next)
        text += ControllerMapping_ToString(*m) + "\n";
    RValue_SetString(result, text.c_str());
}
} // namespace

// The number in each row must cover the highest argument index its handler reads, because the
// handlers ignore the count they are passed: gamepad_set_vibration reads arguments 0 to 2 and so
// is added with 3. The start-up mappings are loaded by the same call.
void InitGamepadFunctions()
{
    Code_Function_Add("gamepad_is_supported", F_GamepadIsSupported, 0);
    Code_Function_Add("gamepad_get_device_count", F_GamepadGetDeviceCount, 0);
    Code_Function_Add("gamepad_is_connected", F_GamepadIsConnected, 1);
    Code_Function_Add("gamepad_get_description", F_GamepadGetDescription, 1);
    Code_Function_Add("gamepad_get_button_threshold", F_GamepadGetButtonThreshold, 1);
    Code_Function_Add("gamepad_set_button_threshold", F_GamepadSetButtonThreshold, 2);
    Code_Function_Add("gamepad_get_axis_deadzone", F_GamepadGetAxisDeadzone, 1);
    Code_Function_Add("gamepad_set_axis_deadzone", F_GamepadSetAxisDeadzone, 2);
    Code_Function_Add("gamepad_button_count", F_GamepadCount<&Gamepad::ButtonCount>, 1);
    Code_Function_Add("gamepad_axis_count", F_GamepadCount<&Gamepad::AxisCount>, 1);
    Code_Function_Add("gamepad_hat_count", F_GamepadCount<&Gamepad::HatCount>, 1);
    Code_Function_Add("gamepad_button_check", F_GamepadButtonCheck<&Gamepad::ButtonDown>, 2);
    Code_Function_Add("gamepad_button_check_pressed", F_GamepadButtonCheck<&Gamepad::ButtonPressed>, 2);
    Code_Function_Add("gamepad_button_check_released", F_GamepadButtonCheck<&Gamepad::ButtonReleased>, 2);
    Code_Function_Add("gamepad_button_value", F_GamepadButtonValue, 2);
    Code_Function_Add("gamepad_axis_value", F_GamepadAxisValue, 2);
    Code_Function_Add("gamepad_hat_value", F_GamepadHatValue, 2);
    Code_Function_Add("gamepad_set_vibration", F_GamepadSetVibration, 3);
    Code_Function_Add("gamepad_set_colour", F_GamepadNothing, 2);
    Code_Function_Add("gamepad_set_color", F_GamepadNothing, 2);
    Code_Function_Add("gamepad_set_option", F_GamepadSetOption, 3);
    Code_Function_Add("gamepad_get_option", F_GamepadGetOption, 2);
    Code_Function_Add("gamepad_enumerate", F_GamepadNothing, 0);
    Code_Function_Add("gamepad_get_guid", F_GamepadGetGuid, 1);
    Code_Function_Add("gamepad_get_mapping", F_GamepadGetMapping, 1);
    Code_Function_Add("gamepad_test_mapping", F_GamepadTestMapping, 2);
    Code_Function_Add("gamepad_remove_mapping", F_GamepadRemoveMapping, 1);
    Code_Function_Add("gamepad_add_hardware_mapping_from_string", F_GamepadAddMappingFromString, 1);
    Code_Function_Add("gamepad_add_hardware_mapping_from_file", F_GamepadAddMappingFromFile, 1);
    Code_Function_Add("gamepad_get_hardware_mappings", F_GamepadGetHardwareMappings, 0);
    ControllerMapping_LoadStartup();
}
