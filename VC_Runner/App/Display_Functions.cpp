/*
 * Exposes the application surface and GUI size calls to scripts. InitDisplayFunctions registers
 * the handlers by name; the handlers convert their script arguments and pass them to an AppSurface
 * or GUI function. No state is kept here. Handlers that check the argument count write a default
 * result before the check, so a failed check still leaves a defined value in the result.
 */
#include "App/Display_Functions.h"

#include "App/Device_Input.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Room/Room_ApplicationSurface.h"

namespace
{
bool DisplayCount(int32_t argc, int32_t want, const char* name)
{
    if (argc == want) return true;
    KQError("%s() - wrong number of arguments", name);
    return false;
}

void F_ApplicationSurfaceEnable(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetUndefined();
    // Script booleans are reals here: above 0.5 is on, so 1 enables while 0.5 and 0 disable.
    if (DisplayCount(argc, 1, "application_surface_enable")) AppSurface_Enable(KQGetReal(args, 0) > 0.5);
}

void F_ApplicationSurfaceDrawEnable(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetUndefined();
    if (DisplayCount(argc, 1, "application_surface_draw_enable")) AppSurface_SetDrawEnabled(KQGetReal(args, 0) > 0.5);
}

void F_ApplicationSurfaceIsEnabled(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    *result = RValue::MakeBool(AppSurface_IsEnabled());
}

void F_DisplaySetGuiSize(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetUndefined();
    if (DisplayCount(argc, 2, "display_set_gui_size")) GUI_SetSize(KQGetFloat(args, 0), KQGetFloat(args, 1));
}

void F_DisplaySetGuiMaximise(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    result->SetUndefined();
    // Zero to four arguments are accepted; the function is registered with -1, and this is where
    // the upper bound is kept.
    if (argc > 4)
    {
        KQError("display_set_gui_maximise() - wrong number of arguments");
        return;
    }
    // Left-out arguments fall back to scale 1 and offset GUI_OFFSET_UNSET, so a single argument 2
    // passes 2, 1, unset, unset.
    GUI_SetMaximise(argc > 0 ? KQGetFloat(args, 0) : 1.0f, argc > 1 ? KQGetFloat(args, 1) : 1.0f,
                    argc > 2 ? KQGetFloat(args, 2) : static_cast<float>(GUI_OFFSET_UNSET),
                    argc > 3 ? KQGetFloat(args, 3) : static_cast<float>(GUI_OFFSET_UNSET));
}

// One body serves both axes: the mapping needs x and y together, and X picks which mapped
// coordinate is returned. A wrong count returns 0.
template <bool X> void DisplayMouseToGui(RValue* result, int32_t argc, RValue* args, const char* name)
{
    result->SetReal(0);
    if (!DisplayCount(argc, 1, name)) return;
    const int32_t device = KQGetInt32(args, 0);
    float gx, gy;
    GUI_WindowToGUI(Device_GetRawX(device), Device_GetRawY(device), &gx, &gy);
    result->SetReal(X ? gx : gy);
}

void F_DeviceMouseXToGui(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    DisplayMouseToGui<true>(result, argc, args, "device_mouse_x_to_gui");
}

void F_DeviceMouseYToGui(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    DisplayMouseToGui<false>(result, argc, args, "device_mouse_y_to_gui");
}
} // namespace

void InitDisplayFunctions()
{
    Code_Function_Add("application_surface_enable", F_ApplicationSurfaceEnable, 1);
    Code_Function_Add("application_surface_draw_enable", F_ApplicationSurfaceDrawEnable, 1);
    Code_Function_Add("application_surface_is_enabled", F_ApplicationSurfaceIsEnabled, 0);
    Code_Function_Add("display_set_gui_size", F_DisplaySetGuiSize, 2);
    Code_Function_Add("display_set_gui_maximise", F_DisplaySetGuiMaximise, -1);
    Code_Function_Add("display_set_gui_maximize", F_DisplaySetGuiMaximise, -1);
    Code_Function_Add("device_mouse_x_to_gui", F_DeviceMouseXToGui, 1);
    Code_Function_Add("device_mouse_y_to_gui", F_DeviceMouseYToGui, 1);
}
