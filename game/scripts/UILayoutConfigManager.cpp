// scripts/UILayoutConfigManager: the layout values of the screens by name (global
// uiLayoutConfigManager): fixed ones for the phone and tablet builds, and on desktop builds fixed
// ones plus eight that follow the window's shape, recomputed after every refit of the view (the
// screen resizer calls OnResize before the screens' own).
#include "../Game.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double kLayoutNone = std::numeric_limits<double>::quiet_NaN();

// A value of both builds: the phone and tablet one, and the desktop one when it is fixed (none
// where the window's shape decides it); the flag is stored as a bool.
struct LayoutFixedRow
{
    const char* name;
    double phone;
    double desktop;
    bool flag;
};
constexpr LayoutFixedRow kLayoutFixed[] = {
    {"MenuStateContainerX", 0, kLayoutNone, false},
    {"MenuStateContainerHAnchor", 1, kLayoutNone, false},
    {"MenuStateContainerY", 40, 55, false},
    {"ModeSelectionStateOffsetX", 0, kLayoutNone, false},
    {"ModeSelectionStateHAnchor", 1, kLayoutNone, false},
    {"ModeSelectionStateOffsetY", 0, 32, false},
    {"SelectStateHAnchor", 1, kLayoutNone, false},
    {"SelectStateCheckboxHAnchor", 0, 2, false},
    {"ScoreDisplayStateBGPreviewOffsetX", 0, kLayoutNone, false},
    {"CharacterStateOffsetY", 0, 24, false},
    {"StatsStateOffsetY", 0, 24, false},
    {"CreditsStateOffsetY", 0, 24, false},
    {"GameOverStateStateOffsetY", 0, 16, false},
    {"CharacterSelectStateAnimOffset", 20, 0, false},
    {"CharacterSelectStateSpikeTopOffset", 0, 5, false},
    {"BackgroundSelectStateDisplayAnimOffset", 0, -16, false},
    {"BackgroundSelectStateNameAnimOffset", 10, -18, false},
    {"BackgroundSelectStateSpikeTopOffset", 0, 16, false},
    {"BackgroundSelectStateDrawLabel", 1, 0, true},
    {"BackgroundUnlockStateOffset", 0, 20, false},
    {"GamePlaySettingsStateOffsetY", -80, -50, false},
    {"NewModeUnlockStateContainerY", -12, 10, false},
    {"NewModeUnlockStateTitleY", -26, -26, false},
};

// A desktop value that follows the window's shape: narrow (ratio 1.5 and below), middle (above
// 1.5 and below 1.6), wide (1.6 and above).
struct LayoutBandRow
{
    const char* name;
    double narrow;
    double middle;
    double wide;
};
constexpr LayoutBandRow kLayoutBands[] = {
    {"MenuStateContainerX", 10, 20, 150},
    {"MenuStateContainerHAnchor", 2, 2, 1},
    {"ModeSelectionStateOffsetX", 20, 30, 160},
    {"ModeSelectionStateHAnchor", 2, 2, 1},
    {"SelectStateHAnchor", 2, 2, 1},
    {"ScoreDisplayStateBGPreviewOffsetX", 45, 45, 150},
    {"SteamLeaderboardStateHAnchor", 0, 0, 1},
    {"SteamLeaderboardStateOffsetX", 40, 40, -100},
};

RValue LayoutValue(double value, bool flag)
{
    return flag ? qfl::Bool(value != 0) : qfl::Real(value);
}
} // namespace

// function UILayoutConfigManager() constructor {
//     mValues = ds_map_create();
//     if (is_targeting_desktop()) {
//         ds_map_set(mValues, "MenuStateContainerY", 55); ds_map_set(mValues, "ModeSelectionStateOffsetY",
//         32);
//         ... <the fixed desktop column>
//     } else {
//         ds_map_set(mValues, "MenuStateContainerX", 0); ds_map_set(mValues, "MenuStateContainerHAnchor", 1);
//         ... <the phone and tablet column>
//     }
//     OnResize();
//     static OnResize = function() { ... };
//     static GetValue = function(name) { return ds_map_find_value(mValues, name); };
// }
RValue* game::qfl_Script_UILayoutConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UILayoutConfigManager, self, other, result, argc, args);
    cls::UILayoutConfigManager.Prologue(self);
    frame.Line();
    const RValue values = frame.Call(fn::ds_map_create);
    qfl::Set(self, var::mValues, values);
    frame.Line();
    const bool desktop = qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop));
    frame.Line();
    for (const LayoutFixedRow& row : kLayoutFixed)
    {
        const double value = desktop ? row.desktop : row.phone;
        if (std::isnan(value)) continue;
        frame.Call(fn::ds_map_set, values, qfl::Text(row.name), LayoutValue(value, row.flag));
    }
    frame.Line();
    frame.CallMember(qfl::Object(self), var::OnResize);
    return frame.Return();
}

// static OnResize = function() {
//     if (!is_targeting_desktop()) return;
//     var ratio = window_get_width() / window_get_height();
//     if (videoConfigManager.GetConfig().IsFlagSet(1)) ratio = display_get_width() / display_get_height();
//     if (ratio < 1.6 && ratio > 1.5) { <the middle column> }
//     else if (ratio < 1.6) { <the narrow column> }
//     else { <the wide column> }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_100_40_UILayoutConfigManager_40_UILayoutConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_100_40_UILayoutConfigManager_40_UILayoutConfigManager, self,
        other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop))) return frame.Return();
    frame.Line();
    RValue ratio = frame.Call(fn::window_get_width) / frame.Call(fn::window_get_height);
    frame.Line();
    const RValue config = frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
    if (qfl::Truth(frame.CallMember(config, var::IsFlagSet, qfl::Real(1))))
        ratio = frame.Call(fn::display_get_width) / frame.Call(fn::display_get_height);
    frame.Line();
    const bool below = qfl::Less(ratio, qfl::Real(1.6));
    const bool middle = below && qfl::Greater(ratio, qfl::Real(1.5));
    const RValue values = qfl::Get(self, var::mValues);
    for (const LayoutBandRow& row : kLayoutBands)
    {
        const double value = middle ? row.middle : (below ? row.narrow : row.wide);
        frame.Call(fn::ds_map_set, values, qfl::Text(row.name), qfl::Real(value));
    }
    return frame.Return();
}

// static GetValue = function(name) { return ds_map_find_value(mValues, name); }
RValue* game::qfl_Script_GetValue_40_anon_40_200_40_UILayoutConfigManager_40_UILayoutConfigManager(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetValue_40_anon_40_200_40_UILayoutConfigManager_40_UILayoutConfigManager, self,
        other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mValues), frame.Arg(0)));
}

// scripts/UILayoutConfigManager (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UILayoutConfigManager(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UILayoutConfigManager, self, other, result, argc, args);
    return frame.Return();
}
