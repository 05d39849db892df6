/*
 * Simulates three haptic generators as small records, each with a made flag that its init method
 * sets and its release method clears. Prepare and trigger calls do nothing until the matching init
 * has run; once it has, they raise a counter and write a log line. Numbers arriving as doubles,
 * from the game or from the settings, pass through one helper that reduces them to 0, 1, 2 or -1.
 */
#include "Extensions/TapticEngine.h"

#include <cmath>
#include <memory>

#include "App/OS_Log.h"
#include "Extensions/LocalServices.h"

namespace
{
// A real argument truncated to 0, 1 or 2; -1 for anything else (NaN and huge values included).
int32_t TapticEngineChoice(double value)
{
    if (!std::isfinite(value)) return -1;
    const double truncated = std::trunc(value);
    // The range test comes before the cast because converting a double that int32_t can't hold is
    // undefined. Truncation is toward zero, so 2.9 gives 2 and -0.5 gives 0, while 3 and -1 give
    // -1.
    return truncated >= 0 && truncated <= 2 ? static_cast<int32_t>(truncated) : -1;
}
} // namespace

double TapticEngine::IsSupported()
{
    // Read afresh on each call, so a changed override takes effect at once. A setting of "1.7"
    // reports 1; "3" becomes -1 in the helper and reports 0.
    const int32_t level = TapticEngineChoice(LocalServices_Real("TapticSupportLevel", 0));
    return level == 1 || level == 2 ? level : 0;
}

void TapticEngine::ImpactInit(double style)
{
    OS_Log("TapticEngine_ImpactFeedbackGenerator_init");
    const int32_t chosen = TapticEngineChoice(style);
    // An unknown style still makes a generator, unlike an unknown notification type, which is
    // dropped. Style 5 is stored as the default style, and later impacts are counted and logged
    // with it.
    m_impact = Generator{true, chosen >= 0 ? chosen : TAPTIC_ENGINE_STYLE_DEFAULT};
}

void TapticEngine::ImpactPrepare()
{
    if (!m_impact.made) return;
    ++m_counts.impactPrepares;
    OS_Log("TapticEngine: impact generator prepared");
}

void TapticEngine::ImpactOccurred()
{
    // Only the made flag is tested: an impact needs an earlier init but no prepare.
    if (!m_impact.made) return;
    ++m_counts.impacts;
    OS_LogFormat("TapticEngine: impact (style %d)", m_impact.style);
}

void TapticEngine::ImpactRelease()
{
    OS_Log("TapticEngine_ImpactFeedbackGenerator_release");
    // Assigning a fresh record clears the flag and puts the style back to its default. The counts
    // are kept, and releasing twice changes nothing more, though each call is logged.
    m_impact = Generator{};
}

void TapticEngine::SelectionInit()
{
    OS_Log("TapticEngine_SelectionFeedbackGenerator_init");
    m_selection = Generator{true, TAPTIC_ENGINE_STYLE_DEFAULT};
}

void TapticEngine::SelectionPrepare()
{
    if (!m_selection.made) return;
    ++m_counts.selectionPrepares;
    OS_Log("TapticEngine: selection generator prepared");
}

void TapticEngine::SelectionChanged()
{
    if (!m_selection.made) return;
    ++m_counts.selectionChanges;
    OS_Log("TapticEngine: selection changed");
}

void TapticEngine::SelectionRelease()
{
    OS_Log("TapticEngine_SelectionFeedbackGenerator_release");
    m_selection = Generator{};
}

void TapticEngine::NotificationInit()
{
    OS_Log("TapticEngine_NotificationFeedbackGenerator_init");
    m_notification = Generator{true, TAPTIC_ENGINE_STYLE_DEFAULT};
}

void TapticEngine::NotificationPrepare()
{
    if (!m_notification.made) return;
    ++m_counts.notificationPrepares;
    OS_Log("TapticEngine: notification generator prepared");
}

void TapticEngine::NotificationOccurred(double type)
{
    const int32_t chosen = TapticEngineChoice(type);
    // Both tests come before any state changes, so a rejected call leaves the count and the last
    // type as they were. Type 1.5 is sent as 1; type 3 is ignored.
    if (!m_notification.made || chosen < 0) return;
    ++m_counts.notifications;
    m_lastNotificationType = chosen;
    OS_LogFormat("TapticEngine: notification (type %d)", chosen);
}

void TapticEngine::NotificationRelease()
{
    OS_Log("TapticEngine_NotificationFeedbackGenerator_release");
    // The last notification type outlives the generator and can still be read after release.
    m_notification = Generator{};
}

void TapticEngine_Register()
{
    using T = TapticEngine;
    // Each entry ties a registered name to a member function. The two names ending in a colon are
    // those whose methods take an argument, and the colon is part of the name.
    ExtensionClassRegistry::Register(
        {"TapticEngine", "", [] { return std::make_unique<TapticEngine>(); },
         {
             ExtensionMethodFor<T>("TapticEngine_isSupported", &T::IsSupported),
             ExtensionMethodFor<T>("TapticEngine_ImpactFeedbackGenerator_init:", &T::ImpactInit),
             ExtensionMethodFor<T>("TapticEngine_ImpactFeedbackGenerator_prepare", &T::ImpactPrepare),
             ExtensionMethodFor<T>("TapticEngine_ImpactFeedbackGenerator_impactOccurred", &T::ImpactOccurred),
             ExtensionMethodFor<T>("TapticEngine_ImpactFeedbackGenerator_release", &T::ImpactRelease),
             ExtensionMethodFor<T>("TapticEngine_SelectionFeedbackGenerator_init", &T::SelectionInit),
             ExtensionMethodFor<T>("TapticEngine_SelectionFeedbackGenerator_prepare", &T::SelectionPrepare),
             ExtensionMethodFor<T>("TapticEngine_SelectionFeedbackGenerator_selectionChanged", &T::SelectionChanged),
             ExtensionMethodFor<T>("TapticEngine_SelectionFeedbackGenerator_release", &T::SelectionRelease),
             ExtensionMethodFor<T>("TapticEngine_NotificationFeedbackGenerator_init", &T::NotificationInit),
             ExtensionMethodFor<T>("TapticEngine_NotificationFeedbackGenerator_prepare", &T::NotificationPrepare),
             ExtensionMethodFor<T>("TapticEngine_NotificationFeedbackGenerator_notificationOccurred:",
                                   &T::NotificationOccurred),
             ExtensionMethodFor<T>("TapticEngine_NotificationFeedbackGenerator_release", &T::NotificationRelease),
         }});
}
