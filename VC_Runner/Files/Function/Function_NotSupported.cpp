/*
 * Binds two lists of platform names to two handlers that print a line and return 0, so that
 * scripts using those names still run here. The handlers keep no state, and a row supplies only
 * the name and argument count used when it is registered.
 */
#include "Function/Function_NotSupported.h"

#include <cstdint>

#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Platform/ConsoleOutput.h"

namespace
{
// Neither reads its arguments.
void F_Win8NotSupported(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    g_ConsoleOutput.Output("Windows8 functionality not supported\n");
    // The 0 also answers queries: a script asking win8_device_touchscreen_available is told that
    // there is none.
    result->SetReal(0.0);
}

// A separate handler lets the text name the right platform, since a handler is not passed the name
// it was called by.
void F_UwpNotSupported(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    g_ConsoleOutput.Output("Windows UWP functionality not supported\n");
    result->SetReal(0.0);
}

// A row needs no function pointer, because the table it stands in decides the handler.
struct NotSupportedRow
{
    const char* name;
    int32_t argc;
};

// The number is the argument count a script has to match, even though the values are not read.
const NotSupportedRow kWin8Rows[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
};

// This is not the list above under another prefix: uwp_appbar_add_element takes 7 arguments where
// the win8 one takes 6, and some names exist on one side only.
const NotSupportedRow kUwpRows[] = {
    {"uwp_livetile_tile_clear", 0},
    {"uwp_livetile_badge_notification", 1},
    {"uwp_livetile_badge_clear", 0},
    {"uwp_livetile_queue_enable", 1},
    {"uwp_secondarytile_pin", 8},
    {"uwp_secondarytile_delete", 1},
    {"uwp_secondarytile_badge_notification", 2},
    {"uwp_secondarytile_badge_clear", 1},
    {"uwp_secondarytile_tile_clear", 1},
    {"uwp_livetile_notification_begin", 1},
    {"uwp_livetile_notification_secondary_begin", 2},
    {"uwp_livetile_notification_expiry", 1},
    {"uwp_livetile_notification_tag", 1},
    {"uwp_livetile_notification_text_add", 1},
    {"uwp_livetile_notification_image_add", 1},
    {"uwp_livetile_notification_template_add", 1},
    {"uwp_livetile_notification_end", 0},
    {"uwp_appbar_enable", 1},
    {"uwp_appbar_add_element", 7},
    {"uwp_appbar_remove_element", 1},
    {"uwp_device_touchscreen_available", 0},
};
} // namespace

// Registers the 33 win8 rows first and then the 21 uwp rows.
void InitNotSupportedFunctions()
{
    for (const NotSupportedRow& row : kWin8Rows)
        Code_Function_Add(row.name, F_Win8NotSupported, row.argc);
    for (const NotSupportedRow& row : kUwpRows)
        Code_Function_Add(row.name, F_UwpNotSupported, row.argc);
}
