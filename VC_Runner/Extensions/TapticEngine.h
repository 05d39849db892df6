// The haptics extension class. This platform has no feedback hardware: the three generators
// (impact, selection, notification) are records that the init methods make and the release methods
// give up, and what a generator is asked to do is written to the system log and counted. The support
// level is the setting "TapticSupportLevel" (section "LocalServices", default 0).
#pragma once

#include <cstdint>

#include "Extension/Extension_ClassRegistry.h"

// The impact style of a generator made without one of the three named styles.
constexpr int32_t TAPTIC_ENGINE_STYLE_DEFAULT = -1;

// What the generators were asked to do since the object was made.
struct TapticEngineCounts
{
    int32_t impactPrepares = 0;
    int32_t impacts = 0;
    int32_t selectionPrepares = 0;
    int32_t selectionChanges = 0;
    int32_t notificationPrepares = 0;
    int32_t notifications = 0;
};

class TapticEngine : public ExtensionClassObject
{
  public:
    // 2 or 1 when the device reports that support level, else 0.
    double IsSupported();
    // Makes the impact generator (replacing one made before) with style 0, 1 or 2 (light, medium,
    // heavy) when the style, truncated, is one of them, else with the default style.
    void ImpactInit(double style);
    void ImpactPrepare();
    void ImpactOccurred();
    void ImpactRelease();
    void SelectionInit();
    void SelectionPrepare();
    void SelectionChanged();
    void SelectionRelease();
    void NotificationInit();
    void NotificationPrepare();
    // Sends a notification of type 0, 1 or 2 (success, warning, error); nothing for another type.
    void NotificationOccurred(double type);
    void NotificationRelease();

    const TapticEngineCounts& Counts() const { return m_counts; }
    bool HasImpactGenerator() const { return m_impact.made; }
    // The impact generator's style (TAPTIC_ENGINE_STYLE_DEFAULT for the default one).
    int32_t ImpactStyle() const { return m_impact.style; }
    bool HasSelectionGenerator() const { return m_selection.made; }
    bool HasNotificationGenerator() const { return m_notification.made; }
    // The type of the last notification sent, -1 before the first.
    int32_t LastNotificationType() const { return m_lastNotificationType; }

  private:
    struct Generator
    {
        bool made = false;
        int32_t style = TAPTIC_ENGINE_STYLE_DEFAULT;
    };
    Generator m_impact;
    Generator m_selection;
    Generator m_notification;
    int32_t m_lastNotificationType = -1;
    TapticEngineCounts m_counts;
};

// Registers the class "TapticEngine" with its methods.
void TapticEngine_Register();
