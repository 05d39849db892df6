/*
 * Keeps the view's orientation mask, pending requests, tilt and bar switches in one record and
 * answers the engine's queries from it. The current orientation is not stored: it is derived from
 * which side of the window or headless display is longer, plus a turned-over flag. Options change
 * the mask and raise request flags, and the view turns only when
 * RunnerViewController_ServeRequests runs and finds the current orientation disallowed. The hooks
 * for the options reader are registered during static initialisation.
 */
#include "App/RunnerViewController.h"

#include "App/iPad_RunnerAppDelegate.h"
#include "Graphics/Graphics_Display.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "IO/IO_Gamepad.h"
#include "IO/IniFile.h"
#include "Option/Option.h"
#include "Runner/Runner_GameFile.h"
#include "host/Window.h"

void RunnerViewController_Layout()
{
    GR_SetFrameReady(false);
}

namespace
{
struct ViewControllerState
{
    int32_t orientationMask = -1;
    bool turnedOver = false;
    bool bringToFront = false;
    bool enforceOrientation = false;
    bool homeIndicatorDefer = false;
    float tilt[3] = {};
    int32_t headlessOrientation = 0;
    bool statusBarHidden = false;
};
ViewControllerState g_viewController;

void ViewControllerSize(int32_t* width, int32_t* height)
{
    if (host::Window_GetSize(width, height)) return;
    *width = GR_GetDisplayWidth();
    *height = GR_GetDisplayHeight();
}

// The mask bit an interface orientation needs; 0 outside 1..4.
int32_t ViewControllerBit(int32_t orientation)
{
    // The two numberings do not run in step: landscape right is orientation 3 but bit 1, portrait
    // is orientation 1 but bit 4.
    switch (orientation)
    {
    case INTERFACE_PORTRAIT: return 4;
    case INTERFACE_PORTRAIT_UPSIDE_DOWN: return 8;
    case INTERFACE_LANDSCAPE_RIGHT: return 1;
    case INTERFACE_LANDSCAPE_LEFT: return 2;
    default: return 0;
    }
}

bool ViewControllerAllowed(int32_t orientation)
{
    // An orientation outside 1..4 has no bit and so is refused here, which is why the autorotate
    // query answers for it before calling this.
    return (g_viewController.orientationMask & 15 & ViewControllerBit(orientation)) != 0;
}

bool ViewControllerLandscape(int32_t orientation)
{
    return orientation == INTERFACE_LANDSCAPE_LEFT || orientation == INTERFACE_LANDSCAPE_RIGHT;
}

void ViewControllerTurnTo(int32_t orientation)
{
    int32_t w = 0, h = 0;
    ViewControllerSize(&w, &h);
    // Swaps the sides only when the shape has to change. A 1024 by 768 view turned to portrait
    // becomes 768 by 1024; going from landscape left to landscape right keeps the size and changes
    // just the flag below.
    if (ViewControllerLandscape(orientation) != (w > h))
    {
        if (host::Window_IsOpen())
        {
            std::string error;
            host::Window_SetSize(h, w, &error);
        }
        else
            GR_SetDisplaySize(h, w);
    }
    // The size cannot tell the two landscapes or the two portraits apart, so this flag carries the
    // side that RunnerViewController_StatusBarOrientation reads back.
    g_viewController.turnedOver =
        orientation == INTERFACE_LANDSCAPE_RIGHT || orientation == INTERFACE_PORTRAIT_UPSIDE_DOWN;
}

// Declared ahead because the hook registration below takes their addresses, while the bodies stand
// at the end of the file.
void ViewControllerSetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void ViewControllerApplyOrientations();

// The options reader hands the device switches to the platform.
const bool kViewControllerOptionHooksInstalled =
    (Option_SetPlatformHooks({ViewControllerSetOrientations, ViewControllerApplyOrientations, HomeIndicator_SetDefer}),
     true);
} // namespace

void RunnerViewController_SetOrientationMask(int32_t mask)
{
    g_viewController.orientationMask = mask;
}

int32_t RunnerViewController_GetOrientationMask()
{
    return g_viewController.orientationMask;
}

int32_t RunnerViewController_SupportedInterfaceOrientations()
{
    const int32_t m = g_viewController.orientationMask & 15;
    // Interface orientation n takes bit 1 << n, so a mask of 3, both landscapes, gives 8 | 16 =
    // 24, and a mask of 15 gives 30.
    return ((m & 1) != 0 ? 8 : 0) | ((m & 2) != 0 ? 16 : 0) | ((m & 4) != 0 ? 2 : 0) | ((m & 8) != 0 ? 4 : 0);
}

bool RunnerViewController_ShouldAutorotate()
{
    return RunnerViewController_ShouldAutorotateToInterfaceOrientation(RunnerViewController_StatusBarOrientation());
}

bool RunnerViewController_ShouldAutorotateToInterfaceOrientation(int32_t orientation)
{
    if (ViewControllerBit(orientation) == 0) return true;
    return ViewControllerAllowed(orientation);
}

int32_t RunnerViewController_StatusBarOrientation()
{
    int32_t w = 0, h = 0;
    ViewControllerSize(&w, &h);
    // A square view counts as portrait; ViewControllerTurnTo uses the same strict comparison, and
    // the two must agree or a turn would not be recognised afterwards.
    if (w > h) return g_viewController.turnedOver ? INTERFACE_LANDSCAPE_RIGHT : INTERFACE_LANDSCAPE_LEFT;
    return g_viewController.turnedOver ? INTERFACE_PORTRAIT_UPSIDE_DOWN : INTERFACE_PORTRAIT;
}

void RunnerViewController_SetTurnedOver(bool turnedOver)
{
    g_viewController.turnedOver = turnedOver;
}

void EnforceAllowedOrientation()
{
    if (ViewControllerAllowed(RunnerViewController_StatusBarOrientation())) return;
    const int32_t m = g_viewController.orientationMask & 15;
    int32_t next = 0;
    // With mask 12 and a landscape view both landscape tests fail and portrait wins over upside
    // down.
    if ((m & 2) != 0)
        next = INTERFACE_LANDSCAPE_LEFT;
    else if ((m & 1) != 0)
        next = INTERFACE_LANDSCAPE_RIGHT;
    else if ((m & 4) != 0)
        next = INTERFACE_PORTRAIT;
    else if ((m & 8) != 0)
        next = INTERFACE_PORTRAIT_UPSIDE_DOWN;
    // A mask with none of its low four bits set leaves nothing to turn to, and the view stays as
    // it is.
    if (next != 0) ViewControllerTurnTo(next);
}

void OS_SetOrientationMask(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    int32_t mask = (landscape ? 2 : 0) | (portrait ? 4 : 0) | (landscapeFlipped ? 1 : 0) | (portraitFlipped ? 8 : 0);
    // Landscape and portrait together give 2 | 4 = 6. No flag at all would forbid every
    // orientation, so it is taken as all four.
    if (mask == 0) mask = 15;
    RunnerViewController_SetOrientationMask(mask);
    // Changing the mask does not turn the view; that takes the separate enforce request.
    RunnerViewController_RequestBringToFront();
}

void OS_RequestEnforceOrientation()
{
    RunnerViewController_RequestEnforceOrientation();
}

void RunnerViewController_RequestBringToFront()
{
    g_viewController.bringToFront = true;
}

void RunnerViewController_RequestEnforceOrientation()
{
    g_viewController.enforceOrientation = true;
}

bool RunnerViewController_BringToFrontPending()
{
    return g_viewController.bringToFront;
}

bool RunnerViewController_EnforcePending()
{
    return g_viewController.enforceOrientation;
}

void RunnerViewController_ServeRequests()
{
    // One view in one window: it is the topmost already.
    g_viewController.bringToFront = false;
    // The requests are flags, not a queue, so several raised between two calls lead to one turn,
    // made with the latest mask.
    if (g_viewController.enforceOrientation)
    {
        EnforceAllowedOrientation();
        g_viewController.enforceOrientation = false;
    }
}

void RunnerViewController_SetTilt(float x, float y, float z)
{
    g_viewController.tilt[0] = x;
    g_viewController.tilt[1] = y;
    g_viewController.tilt[2] = z;
}

void RunnerViewController_PollTilt()
{
    ControllerSource* source = Gamepad_GetSource();
    float xyz[3];
    // The reading lands in a local array first, so a failed read cannot leave the stored tilt half
    // changed.
    if (source != nullptr && source->ReadTilt(xyz)) RunnerViewController_SetTilt(xyz[0], xyz[1], xyz[2]);
}

float RunnerViewController_GetTilt(int32_t axis)
{
    // An axis outside 0..2 reads as 0 instead of indexing past the array.
    return axis >= 0 && axis < 3 ? g_viewController.tilt[axis] : 0.0f;
}

int32_t OS_GetDisplayOrientation()
{
    int32_t w = 0, h = 0;
    const int32_t orientation =
        host::Window_GetSize(&w, &h) ? RunnerViewController_StatusBarOrientation() : g_viewController.headlessOrientation;
    switch (orientation)
    {
    case INTERFACE_PORTRAIT: return 1;
    case INTERFACE_PORTRAIT_UPSIDE_DOWN: return 3;
    case INTERFACE_LANDSCAPE_RIGHT: return 2;
    case INTERFACE_LANDSCAPE_LEFT: return 0;
    default: return -1;
    }
}

void OS_SetHeadlessInterfaceOrientation(int32_t orientation)
{
    g_viewController.headlessOrientation = orientation;
}

void OS_SetStatusBarHidden(bool hidden)
{
    g_viewController.statusBarHidden = hidden;
}

bool OS_GetStatusBarHidden()
{
    return g_viewController.statusBarHidden;
}

void OS_InstallDisplayPlatform()
{
    GRDisplayPlatform platform;
    platform.getOrientation = OS_GetDisplayOrientation;
    platform.setStatusBarHidden = OS_SetStatusBarHidden;
    GR_Display_SetPlatform(platform);
}

bool RunnerViewController_PrefersStatusBarHidden()
{
    // Does not depend on the switch OS_SetStatusBarHidden stores.
    return true;
}

bool RunnerViewController_PrefersHomeIndicatorAutoHidden()
{
    return !g_viewController.homeIndicatorDefer;
}

int32_t RunnerViewController_PreferredScreenEdgesDeferringSystemGestures()
{
    return g_viewController.homeIndicatorDefer ? 15 : 0;
}

void HomeIndicator_SetDefer(bool defer)
{
    g_viewController.homeIndicatorDefer = defer;
}

bool HomeIndicator_GetDefer()
{
    return g_viewController.homeIndicatorDefer;
}

bool Info_GetSetting(const char* key, std::string* out)
{
    // `out` is written only when the answer is true, so on false the caller's own value survives.
    if (key == nullptr) return false;
    std::string listed;
    const bool present = InfoList_GetString(key, &listed);
    if (present && !listed.empty())
    {
        *out = listed;
        return true;
    }
    const IniKey* k = g_OptionsFile != nullptr ? g_OptionsFile->GetKey("iOS", key) : nullptr;
    if (k == nullptr)
    {
        // A key listed with an empty value still counts as found when the options file has nothing
        // for it: `out` becomes empty and the answer is true.
        if (present) *out = listed;
        return present;
    }
    const std::string& text = k->value;
    // The length test matters for a text that is a single quote, which is its own front and back;
    // substr would then be given a wrapped-around length. "abc" in quotes has size 5 and yields
    // the 3 characters from index 1.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        *out = text.substr(1, text.size() - 2);
    else
        *out = text;
    return true;
}

namespace
{
void ViewControllerSetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped)
{
    OS_SetOrientationMask(landscape, portrait, landscapeFlipped, portraitFlipped);
}

void ViewControllerApplyOrientations()
{
    // Only raises the flag, so the options reader never resizes the window from inside its own
    // call.
    OS_RequestEnforceOrientation();
}
} // namespace
