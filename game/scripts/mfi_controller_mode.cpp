// scripts/mfi_controller_mode: whether the screen layout must change for an attached game
// controller. The tate mode is the screen resizer's mTateMode; the two layouts are the save
// record's backboneControllerScreenDisplay (with a controller) and display (without one).
#include "../Game.h"

namespace
{
// Reads the mode from the first live screen resizer on each call and keeps no copy, so the three
// tests below see a change as soon as the resizer's field changes. The resizer has to exist by
// then; make_persistent_managers creates it.
RValue MfiControllerMode_TateMode(const qfl::Frame& frame)
{
    return qfl::Get(frame.Call(game::fn::instance_find, game::obj::o_ScreenResizer.Ref(), qfl::Real(0)),
                    game::var::mTateMode);
}
// Passes on the input manager's own answer unconverted, so callers wrap it in Truth. The
// inputManager global must already be set, which make_persistent_managers does.
RValue MfiControllerMode_Attached(const qfl::Frame& frame)
{
    return frame.CallMember(qfl::Global(game::glob::inputManager), game::var::IsMFiControllerAttached);
}
} // namespace

// function should_switch_to_mfi_controller_mode() {
//     return is_mfi_supported_platform() && inputManager.IsMFiControllerAttached() && !is_ipad()
//         && o_ScreenResizer.mTateMode != saveData.backboneControllerScreenDisplay;
// }
RValue* game::qfl_Script_should_switch_to_mfi_controller_mode(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_switch_to_mfi_controller_mode, self, other, result, argc,
                           args);
    frame.Line();
    // The early returns keep the short-circuit order of the script's && chain: the input manager
    // is asked only on a supported platform, and the resizer and save record are read only once
    // the other tests have passed.
    if (!qfl::Truth(frame.Call(qfl_Script_is_mfi_supported_platform))) return frame.Return(qfl::Bool(false));
    if (!qfl::Truth(MfiControllerMode_Attached(frame))) return frame.Return(qfl::Bool(false));
    // An iPad-class device gets false from all three tests, whatever is attached.
    // should_rotate_display also treats these devices apart, reading mTateMode the opposite way
    // round.
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad))) return frame.Return(qfl::Bool(false));
    // With a controller attached, mTateMode 1 and a saved controller layout of 0 differ, so the
    // answer is true. Once the resizer's mode is 0 it becomes false, and
    // is_rendering_in_mfi_controller_mode turns true instead. Nothing is switched here; the caller
    // has to act on the answer.
    return frame.Return(qfl::Bool(
        qfl::NotEqual(MfiControllerMode_TateMode(frame),
                      qfl::Get(qfl::Global(glob::saveData), var::backboneControllerScreenDisplay))));
}

// function should_undo_mfi_controller_mode() {
//     return is_mfi_supported_platform() && !inputManager.IsMFiControllerAttached() && !is_ipad()
//         && saveData.display != o_ScreenResizer.mTateMode;
// }
RValue* game::qfl_Script_should_undo_mfi_controller_mode(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_should_undo_mfi_controller_mode, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_mfi_supported_platform))) return frame.Return(qfl::Bool(false));
    // The attachment test is the reverse of the one in should_switch_to_mfi_controller_mode, so
    // for one attachment state at most one of the two can ask for a change.
    if (qfl::Truth(MfiControllerMode_Attached(frame))) return frame.Return(qfl::Bool(false));
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad))) return frame.Return(qfl::Bool(false));
    // No earlier switch is remembered: without a controller, any difference between the saved
    // display and the current mode gives true, even if no controller was ever attached. Display 0
    // with mTateMode 1 gives true; 1 with 1 gives false.
    return frame.Return(qfl::Bool(qfl::NotEqual(qfl::Get(qfl::Global(glob::saveData), var::display),
                                                MfiControllerMode_TateMode(frame))));
}

// function is_rendering_in_mfi_controller_mode() {
//     return is_mfi_supported_platform() && inputManager.IsMFiControllerAttached() && !is_ipad()
//         && o_ScreenResizer.mTateMode == saveData.backboneControllerScreenDisplay;
// }
RValue* game::qfl_Script_is_rendering_in_mfi_controller_mode(QFLObject* self, QFLObject* other,
                                                             RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_rendering_in_mfi_controller_mode, self, other, result, argc,
                           args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_mfi_supported_platform))) return frame.Return(qfl::Bool(false));
    if (!qfl::Truth(MfiControllerMode_Attached(frame))) return frame.Return(qfl::Bool(false));
    if (qfl::Truth(frame.Call(qfl_Script_is_ipad))) return frame.Return(qfl::Bool(false));
    // This compares modes and does not record that a switch took place, so it is also true when
    // the normal layout already equals the controller layout.
    return frame.Return(
        qfl::Bool(qfl::Equal(MfiControllerMode_TateMode(frame),
                             qfl::Get(qfl::Global(glob::saveData), var::backboneControllerScreenDisplay))));
}

// function is_mfi_supported_platform() { return true; }
RValue* game::qfl_Script_is_mfi_supported_platform(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_mfi_supported_platform, self, other, result, argc, args);
    frame.Line();
    // Being constant, this never stops the three tests above; their outcome rests on the
    // controller, the device and the modes.
    return frame.Return(qfl::Bool(true));
}

// function get_mfi_controller_screen_display_mode() {
//     return saveData.backboneControllerScreenDisplay;
// }
RValue* game::qfl_Script_get_mfi_controller_screen_display_mode(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_mfi_controller_screen_display_mode, self, other, result, argc,
                           args);
    frame.Line();
    // Returns the stored setting without testing for a controller or an iPad, so it can differ
    // from the mode the resizer is using.
    return frame.Return(qfl::Get(qfl::Global(glob::saveData), var::backboneControllerScreenDisplay));
}

// scripts/mfi_controller_mode (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_mfi_controller_mode(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_mfi_controller_mode, self, other, result, argc, args);
    return frame.Return();
}
