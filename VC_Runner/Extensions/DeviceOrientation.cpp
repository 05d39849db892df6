/*
 * Works out the supported-orientation mask and registers the two orientation classes with their
 * methods, so that the registry can look them up by name. The delegate's answer comes from the
 * same mask function.
 */
#include "Extensions/DeviceOrientation.h"

#include <memory>

uint64_t DeviceOrientation_MaskForIdiom(bool phone)
{
    return phone ? DEVICE_ORIENTATION_MASK_PORTRAIT : DEVICE_ORIENTATION_MASK_LANDSCAPE;
}

uint64_t DeviceOrientationAppDelegate::SupportedInterfaceOrientations(std::string, std::string)
{
    // The fixed false picks the branch for anything but a phone, so the answer is 24.
    return DeviceOrientation_MaskForIdiom(false);
}

void DeviceOrientation_Register()
{
    ExtensionClassRegistry::Register(
        {"DeviceOrientation", "", [] { return std::make_unique<DeviceOrientation>(); },
         {ExtensionMethodFor<DeviceOrientation>("DeviceOrientationLandscape", &DeviceOrientation::Landscape),
          ExtensionMethodFor<DeviceOrientation>("DeviceOrientationPortrait", &DeviceOrientation::Portrait)}});
    // Added only when the name is free, so that an entry already registered under it is not
    // replaced by this one without factory or methods.
    if (ExtensionClassRegistry::Find(EXTENSION_APP_DELEGATE_CLASS) == nullptr)
        ExtensionClassRegistry::Register({EXTENSION_APP_DELEGATE_CLASS, "", nullptr, {}});
    ExtensionClassRegistry::Register(
        {"DeviceOrientationAppDelegate", EXTENSION_APP_DELEGATE_CLASS,
         [] { return std::make_unique<DeviceOrientationAppDelegate>(); },
         {ExtensionMethodFor<DeviceOrientationAppDelegate>("application:supportedInterfaceOrientationsForWindow:",
                                                           &DeviceOrientationAppDelegate::SupportedInterfaceOrientations)}});
}
