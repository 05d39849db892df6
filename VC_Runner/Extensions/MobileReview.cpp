/*
 * Counts a review request on the object that received it and logs it; registration pairs the class
 * name with a factory.
 */
#include "Extensions/MobileReview.h"

#include <memory>

#include "App/OS_Log.h"

void MobileReview::Show()
{
    ++m_requests;
    OS_Log("MobileReview: a store review was requested (no prompt on this platform)");
}

void MobileReview_Register()
{
    ExtensionClassRegistry::Register({"MobileReview", "", [] { return std::make_unique<MobileReview>(); },
                                      {ExtensionMethodFor<MobileReview>("MobileReview_Show", &MobileReview::Show)}});
}
