#include "Extensions/Extensions.h"

#include "App/EAGLView.h"
#include "Extensions/GoogleMobileAdsQF.h"
#include "Extensions/LocalAdSdk.h"

void Extensions_RegisterClasses()
{
    // Each class of this folder adds its registration call here.
    GoogleMobileAdsQF_Register();
    // The ads' views are drawn over the game view's frames.
    EAGLView_SetSubviewDrawer(LocalAds_DrawOverlay);
}

void Extensions_Tick()
{
    GoogleMobileAdsQF_TickServices();
}
