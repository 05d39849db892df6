// The game view's controller: the allowed orientations and the current one, the view requests the
// frame driver serves (bring to front, enforce the orientation), the tilt, the status bar and the
// home-indicator deferral, and the setting lookup of the information list with options.ini as
// fallback. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The view is laid out again (a new drawable size): the frame-ready flag is cleared, so the old
// frame is not shown at the new size.
void RunnerViewController_Layout();

// The orientations the game may take: landscape right 1, landscape left 2, portrait 4, upside
// down 8 (all ones until set; every use masks it with 15).
void RunnerViewController_SetOrientationMask(int32_t mask);
int32_t RunnerViewController_GetOrientationMask();

// Interface orientations: portrait 1, portrait upside down 2, landscape right 3, landscape left 4.
constexpr int32_t INTERFACE_PORTRAIT = 1;
constexpr int32_t INTERFACE_PORTRAIT_UPSIDE_DOWN = 2;
constexpr int32_t INTERFACE_LANDSCAPE_RIGHT = 3;
constexpr int32_t INTERFACE_LANDSCAPE_LEFT = 4;

// The mask as an interface-orientation mask: landscape right 8, landscape left 16, portrait 2,
// upside down 4.
int32_t RunnerViewController_SupportedInterfaceOrientations();
// Whether the current orientation is allowed (an unknown one: YES); whether `orientation` is
// (outside 1..4: YES).
bool RunnerViewController_ShouldAutorotate();
bool RunnerViewController_ShouldAutorotateToInterfaceOrientation(int32_t orientation);

// The current orientation: a window wider than tall is landscape, else portrait (the window's size,
// headless the display size); the side is whether the device is turned over (landscape right,
// portrait upside down), which tests set.
int32_t RunnerViewController_StatusBarOrientation();
void RunnerViewController_SetTurnedOver(bool turnedOver);
// Turns the view to an allowed orientation when the current one is not: landscape left, else
// landscape right, else portrait, else upside down, the first the mask allows. A change between
// landscape and portrait swaps the window's width and height (headless, the display size's).
void EnforceAllowedOrientation();

// The orientation options and built-ins: the flags in the order landscape, portrait, landscape
// flipped, portrait flipped give the mask 2 | 4 | 1 | 8 (none: 15), which also raises the
// bring-to-front request. OS_RequestEnforceOrientation raises the enforce request.
void OS_SetOrientationMask(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
void OS_RequestEnforceOrientation();

// The pending view requests: bring-to-front (raised by every mask change) and enforce-orientation.
// The frame driver serves both once per tick: the first has nothing to reorder on this host, the
// second runs EnforceAllowedOrientation.
void RunnerViewController_RequestBringToFront();
void RunnerViewController_RequestEnforceOrientation();
bool RunnerViewController_BringToFrontPending();
bool RunnerViewController_EnforcePending();
void RunnerViewController_ServeRequests();

// The tilt (x, y, z) the device's sensor last reported (0 without one); tests set it.
void RunnerViewController_SetTilt(float x, float y, float z);
// The accelerometer's update, run every tick: the tilt the controller source's sensor reports now,
// where it has one (the tilt keeps its value otherwise).
void RunnerViewController_PollTilt();
float RunnerViewController_GetTilt(int32_t axis);

// The display orientation as the engine codes it, from the interface orientation: portrait 1,
// portrait upside down 3, landscape right 2, landscape left 0, anything else -1. Without a window
// (headless) the interface orientation is the one tests set (0 at start: unknown, so -1).
int32_t OS_GetDisplayOrientation();
void OS_SetHeadlessInterfaceOrientation(int32_t orientation);
// The status bar's hidden switch, with the fade animation on a device; only stored here.
void OS_SetStatusBarHidden(bool hidden);
bool OS_GetStatusBarHidden();
// Gives the display built-ins the two calls above.
void OS_InstallDisplayPlatform();

// The status bar is hidden; the home indicator hides unless deferral is set, which also defers the
// system's edge gestures on all four edges (15). Both are stored only: this host shows neither.
bool RunnerViewController_PrefersStatusBarHidden();
bool RunnerViewController_PrefersHomeIndicatorAutoHidden();
int32_t RunnerViewController_PreferredScreenEdgesDeferringSystemGestures();
void HomeIndicator_SetDefer(bool defer);
bool HomeIndicator_GetDefer();

// A string setting: the information list's value when present and not empty; otherwise, when
// options.ini was read, key `key` of its section "iOS" (one pair of surrounding double quotes
// removed), else the information list's (empty) value. False when neither has one.
bool Info_GetSetting(const char* key, std::string* out);
