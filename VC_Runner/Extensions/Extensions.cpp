#include "Extensions/Extensions.h"

#include "Extensions/DeviceOrientation.h"
#include "Extensions/GameCenter.h"
#include "Extensions/MobileReview.h"
#include "Extensions/TapticEngine.h"

void Extensions_RegisterClasses()
{
    // Each class of this folder adds its registration call here.
    GameCenter_Register();
    MobileReview_Register();
    TapticEngine_Register();
    DeviceOrientation_Register();
}
