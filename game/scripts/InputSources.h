// The sources of a named button, as the phone and desktop binding tables list them, and what each
// kind of source answers for held, pressed and released. A row ORs its sources; none of them has a
// side effect, so the order in which they are asked does not change the answer.
#pragma once

#include <array>
#include <cstdint>

#include "../Game.h"

namespace game::input
{
enum class Check
{
    held,
    pressed,
    released
};

// One button's row. Codes lists end at the first 0.
struct Sources
{
    const qfl::GlobalName* touch = nullptr;  // a UIButton global: isDown, isPressed, isReleased
    const qfl::GlobalName* repeat = nullptr; // a one-frame flag, counted only for pressed
    bool mouse = false;                      // pointer button 1
    std::array<int32_t, 4> keys{};
    std::array<int32_t, 5> pads{}; // controller buttons of the first controller
    int32_t stickAxis = -1;        // 0 horizontal, 1 vertical, -1 no stick
    int32_t stickSign = 0;         // -1 the negative side, 1 the positive side
    int32_t hatBit = 0;            // 0 no hat
};

inline constexpr double kStickThreshold = 0.3;

// The pressed edge of a stick side: inside the threshold at the end of the previous frame and
// beyond it now; released the reverse; held beyond it now. Engine comparisons throughout, so a
// value within the math epsilon of the threshold is not beyond it.
inline bool Sources_StickFires(const RValue& now, const RValue& before, int32_t sign, Check check)
{
    const RValue limit = qfl::Real(sign * kStickThreshold);
    auto beyond = [&](const RValue& v) { return sign < 0 ? qfl::Less(v, limit) : qfl::Greater(v, limit); };
    switch (check)
    {
        case Check::held:
            return beyond(now);
        case Check::pressed:
            return !beyond(before) && beyond(now);
        case Check::released:
            return beyond(before) && !beyond(now);
    }
    return false;
}

// The pressed edge of a hat bit: clear in the stored value, set now; released the reverse.
inline bool Sources_HatFires(const RValue& now, const RValue& before, int32_t bit, Check check)
{
    const bool set = qfl::NotEqual(qfl::BitAnd(now, qfl::Real(bit)), qfl::Real(0));
    const bool was = qfl::NotEqual(qfl::BitAnd(before, qfl::Real(bit)), qfl::Real(0));
    switch (check)
    {
        case Check::held:
            return set;
        case Check::pressed:
            return !was && set;
        case Check::released:
            return was && !set;
    }
    return false;
}

// True when one source of `row` fires for `check`. The controller id is read once; controller
// buttons and the stick count only while it is 0 or more, the hat is asked in any case (it gives 0
// without a controller, so a bit left in the stored value yields one release). An undefined touch
// global is not read.
inline bool Sources_Fire(const qfl::Frame& frame, const Sources& row, Check check)
{
    const RValue input = qfl::Global(game::glob::inputManager);
    if (row.touch != nullptr)
    {
        const RValue& button = qfl::Global(*row.touch);
        if (!qfl::IsUndefined(button))
        {
            const qfl::MemberName& flag = check == Check::held      ? game::var::isDown
                                          : check == Check::pressed ? game::var::isPressed
                                                                    : game::var::isReleased;
            if (qfl::Truth(qfl::Get(button, flag))) return true;
        }
    }
    if (row.repeat != nullptr && check == Check::pressed && qfl::Truth(qfl::Global(*row.repeat))) return true;
    if (row.mouse)
    {
        const FunctionNameRecord& mouse = check == Check::held      ? game::fn::mouse_check_button
                                          : check == Check::pressed ? game::fn::mouse_check_button_pressed
                                                                    : game::fn::mouse_check_button_released;
        if (qfl::Truth(frame.Call(mouse, qfl::Real(1)))) return true;
    }
    const FunctionNameRecord& keyboard = check == Check::held      ? game::fn::keyboard_check
                                         : check == Check::pressed ? game::fn::keyboard_check_pressed
                                                                   : game::fn::keyboard_check_released;
    for (int32_t key : row.keys)
    {
        if (key == 0) break;
        if (qfl::Truth(frame.Call(keyboard, qfl::Real(key)))) return true;
    }
    if (row.pads[0] != 0 || row.stickAxis >= 0)
    {
        const RValue pad = frame.CallMember(input, game::var::GetGamepadID, qfl::Real(0));
        if (qfl::GreaterEqual(pad, qfl::Real(0)))
        {
            const FunctionNameRecord& gamepad = check == Check::held ? game::fn::gamepad_button_check
                                                : check == Check::pressed
                                                    ? game::fn::gamepad_button_check_pressed
                                                    : game::fn::gamepad_button_check_released;
            for (int32_t button : row.pads)
            {
                if (button == 0) break;
                if (qfl::Truth(frame.Call(gamepad, pad, qfl::Real(button)))) return true;
            }
            if (row.stickAxis >= 0)
            {
                const RValue axis = qfl::Real(row.stickAxis);
                const RValue now = frame.Call(game::fn::array_get,
                                              frame.CallMember(input, game::var::GetJoystickValue), axis);
                const RValue before =
                    frame.Call(game::fn::array_get, qfl::Get(input, game::var::mJoystickPrevValues), axis);
                if (Sources_StickFires(now, before, row.stickSign, check)) return true;
            }
        }
    }
    if (row.hatBit != 0)
    {
        const RValue now = frame.CallMember(input, game::var::GetHatValue);
        if (Sources_HatFires(now, qfl::Get(input, game::var::mHatPrevValue), row.hatBit, check)) return true;
    }
    return false;
}

// The first controller's left stick; without a controller the input manager's stick at rest
// (mStillStick, [0, 0]), which is never written, so no new array is made for it.
inline RValue Sources_Joystick(const qfl::Frame& frame)
{
    const RValue manager = qfl::Global(game::glob::inputManager);
    const RValue pad = frame.CallMember(manager, game::var::GetGamepadID, qfl::Real(0));
    if (qfl::Less(pad, qfl::Real(0))) return qfl::Get(manager, game::var::mStillStick);
    const RValue stick = frame.Call(game::fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(game::fn::array_set, stick, qfl::Real(0),
               frame.Call(game::fn::gamepad_axis_value, pad, qfl::Real(32785)));
    frame.Call(game::fn::array_set, stick, qfl::Real(1),
               frame.Call(game::fn::gamepad_axis_value, pad, qfl::Real(32786)));
    return stick;
}

// The first controller's hat 0, 0 without a controller.
inline RValue Sources_Hat(const qfl::Frame& frame)
{
    const RValue pad =
        frame.CallMember(qfl::Global(game::glob::inputManager), game::var::GetGamepadID, qfl::Real(0));
    if (qfl::Less(pad, qfl::Real(0))) return qfl::Real(0);
    return frame.Call(game::fn::gamepad_hat_value, pad, qfl::Real(0));
}

// A method value of a compiled binding function, bound to nothing.
inline RValue Sources_Method(CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, nullptr);
    return method;
}
} // namespace game::input
