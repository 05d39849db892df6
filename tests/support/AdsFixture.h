// The ads extension class on its local services, for tests: a fresh engine, a save area of its own
// (the user defaults live there), a stepped clock, the settings cleared, the log and the posted
// events collected, and frames stepped by hand (the services' tick, then the main-thread queue).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "App/EAGLView.h"
#include "EngineReset.h"
#include "Extension/Extension_Package.h"
#include "Extensions/GoogleMobileAdsQF.h"
#include "Extensions/LocalAdSdk.h"
#include "Extensions/LocalServices.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/JobManager.h"
#include "PostedEvents.h"
#include "SaveArea.h"
#include "Support/Support_Base64.h"
#include "host/Clock.h"
#include "host/Log.h"

// The main-thread queue's turn.
inline void AdsTest_Drain()
{
    if (g_JobManager == nullptr) JobManager_Start();
    g_JobManager->RunMainThreadJobs(1'000'000);
}
// One frame: the services move on, then what they handed to the main queue runs.
inline void AdsTest_Frame(int32_t count = 1)
{
    for (int32_t i = 0; i < count; ++i)
    {
        GoogleMobileAdsQF_TickServices();
        AdsTest_Drain();
    }
}

class AdsFixture : public testing::Test
{
  protected:
    void SetUp() override
    {
        LocalServices_ClearOverrides();
        Drain();
        m_ads = std::make_unique<GoogleMobileAdsQF>();
        PostedEvents::Clear();
    }
    void TearDown() override
    {
        m_ads.reset();
        Drain();
        LocalServices_ClearOverrides();
        EAGLView_SetContentScale(1);
    }

    static void Drain() { AdsTest_Drain(); }
    static void Frame(int32_t count = 1) { AdsTest_Frame(count); }
    LocalAdSdk& Sdk() { return static_cast<LocalAdSdk&>(m_ads->Ads()); }
    LocalConsentSdk& ConsentSdk() { return static_cast<LocalConsentSdk&>(m_ads->Consent()); }
    // Start-up, completed.
    void Initialize()
    {
        ASSERT_EQ(m_ads->AdMob_Initialize(), 0);
        Frame();
        ASSERT_TRUE(m_ads->isInitialized);
        PostedEvents::Clear();
    }
    static std::vector<std::string> Types() { return PostedEvents::Strings("type"); }
    // The posted events of that type.
    static std::vector<PostedEvent> Events(const std::string& type)
    {
        std::vector<PostedEvent> out;
        for (const PostedEvent& e : PostedEvents::List())
            if (e.strings.count("type") != 0 && e.strings.at("type") == type) out.push_back(e);
        return out;
    }
    // An "AdMob" extension package with string options.
    static void AdMobOptions(const std::vector<std::pair<std::string, std::string>>& options)
    {
        ExtensionPackage package;
        package.name = "AdMob";
        package.version = "1.4.2";
        for (const auto& [name, text] : options)
        {
            char encoded[256] = {};
            base64_encode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                          encoded, sizeof(encoded));
            package.options.push_back({name, encoded, EXTENSION_OPTION_STRING});
        }
        Extension_AddPackage(package);
    }
    // The display (and window) size; without a window a wider-than-tall display is landscape.
    static void ViewSize(int32_t width, int32_t height, float contentScale = 1)
    {
        GR_SetDisplaySize(width, height);
        GR_Window_SetDrawableSize(width, height);
        EAGLView_SetContentScale(contentScale);
    }

    EngineReset m_reset;
    SaveArea m_save;
    host::TestClock m_clock;
    host::LogCollector m_log;
    PostedEvents m_posted;
    std::unique_ptr<GoogleMobileAdsQF> m_ads;
};
