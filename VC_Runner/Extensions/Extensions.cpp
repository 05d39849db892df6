/*
 * Ties the extension modules to the engine: one call registers their classes and hooks the ads'
 * overlay into the game view, the other moves the ad and game services on by a frame.
 */
#include "Extensions/Extensions.h"

#include "App/EAGLView.h"
#include "Extensions/DeviceOrientation.h"
#include "Extensions/GameCenter.h"
#include "Extensions/GoogleMobileAdsQF.h"
#include "Extensions/LocalAdSdk.h"
#include "Extensions/MobileReview.h"
#include "Extensions/TapticEngine.h"

void Extensions_RegisterClasses()
{
    GameCenter_Register();
    MobileReview_Register();
    TapticEngine_Register();
    DeviceOrientation_Register();
    GoogleMobileAdsQF_Register();
    // The ads' views are drawn over the game view's frames.
    EAGLView_SetSubviewDrawer(LocalAds_DrawOverlay);
}

void Extensions_Tick()
{
    GoogleMobileAdsQF_TickServices();
    GameCenter_TickServices();
}
