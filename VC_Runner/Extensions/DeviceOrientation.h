// The orientation extension classes: `DeviceOrientation`, whose two methods change nothing the
// engine reads (neither the allowed orientations nor the display orientation), and
// `DeviceOrientationAppDelegate`, an application delegate that limits the supported orientations by
// the device's idiom: portrait on a phone, the two landscape orientations on anything else. This
// platform counts as the tablet idiom.
#pragma once

#include <cstdint>
#include <string>

#include "Extension/Extension_ClassRegistry.h"

// Supported-orientation masks: portrait, and landscape left with landscape right.
constexpr uint64_t DEVICE_ORIENTATION_MASK_PORTRAIT = 2;
constexpr uint64_t DEVICE_ORIENTATION_MASK_LANDSCAPE = 24;

// The mask for a device of the phone idiom or of another one.
uint64_t DeviceOrientation_MaskForIdiom(bool phone);

class DeviceOrientation : public ExtensionClassObject
{
  public:
    void Landscape() {}
    void Portrait() {}
};

class DeviceOrientationAppDelegate : public ExtensionClassObject
{
  public:
    // The orientations the window may take (the application and the window are not consulted).
    uint64_t SupportedInterfaceOrientations(std::string application, std::string window);
};

// Registers "DeviceOrientation", the application delegate's class "iPad_RunnerAppDelegate" (no
// extension can create it; it places the delegate classes below it) and "DeviceOrientationAppDelegate".
void DeviceOrientation_Register();
