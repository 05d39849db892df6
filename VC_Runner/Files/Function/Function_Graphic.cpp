/*
 * Registers a family of built-ins with the script runtime and supplies array and pixel helpers to
 * its sibling files. Registration joins two sources by name: a fixed table that sets the order and
 * argument counts, and lists of implementations from the sibling files. A table name without an
 * implementation is still registered, bound to a function that raises an error, so the places of
 * the others hold. The array helpers build a script array from doubles or append to one, and the
 * pixel decoder uses them for formats that yield four values.
 */
#include "Function/Function_Graphic.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Function/Function_GraphicFamily.h"

// Collects the variadic arguments into a vector and lets Array_CreateFromRealList build the array.
// Each argument must have type double: va_arg does no conversion, so an integer literal such as 0
// in place of 0.0 is undefined behaviour.
void Array_CreateFromReals(RValue* result, int32_t count, ...)
{
    // A negative count becomes an empty vector, since casting it straight to size_t would ask for
    // a huge allocation.
    std::vector<double> reals(static_cast<size_t>(count > 0 ? count : 0));
    va_list list;
    va_start(list, count);
    for (double& real : reals)
        real = va_arg(list, double);
    va_end(list);
    Array_CreateFromRealList(result, count, reals.data());
}

void Array_CreateFromRealList(RValue* result, int32_t count, const double* reals)
{
    // Releases what result held before the new array replaces it. A count of 0 or less leaves that
    // array empty, and reals is then not read.
    result->Clear();
    RValue_SetArray(result, Array_Create());
    for (int32_t i = count - 1; i >= 0; --i)
    {
        // The last element first: the array grows once.
        const RValue element = RValue::MakeReal(reals[i]);
        Array_SetElement(result, &element, nullptr, i);
    }
}

void Array_PushValue(RValue* array, const RValue* value)
{
    // The kind is tested first because pArray is meaningful just for an array value. A value of
    // another kind is left as it is, not turned into an array.
    if (array->Kind() != VALUE_ARRAY || array->pArray == nullptr) return;
    Array_SetElement(array, value, nullptr, array->pArray->GetLength());
}

namespace
{
// A half float widened.
float GraphicHalfToFloat(uint16_t half)
{
    // A half has 1 sign bit, 5 exponent bits and 10 mantissa bits. For 0xC000 the sign is 1, the
    // exponent 16 and the mantissa 0, so the normal branch gives 1024 * 2^(16 - 25) = 2 and the
    // result is -2.
    const uint32_t sign = (half >> 15) & 1u;
    const int32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FFu;
    float value;
    // Exponent 0 marks zero and the subnormals, which lack the implicit leading bit: mantissa 1
    // gives 2^-24. Exponent 31 marks infinity or, with a mantissa other than 0, NaN. For the rest,
    // 0x400 restores the leading bit, and 25 is the bias of 15 plus the 10 mantissa bits.
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa == 0 ? INFINITY : NAN;
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400u), exponent - 25);
    return sign != 0 ? -value : value;
}

// Reads a T from bytes of any alignment. Casting the pointer instead could break on misaligned
// pixels and would violate the aliasing rules. The value is taken in the machine's own byte order,
// and the caller must supply sizeof(T) readable bytes.
template <typename T> T GraphicLoad(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
} // namespace

// Picks the read width by format, so pixel must point at enough bytes: 1 for format 12, 2 for 9,
// 11 and 13, 4 for 6 and 10, 8 for 14 and 16 for 15. The result is the real 0 after a return of 0
// or -1, which an all-zero pixel can also give, so it takes the return code to tell them apart.
int32_t DecodePixelValue(RValue* result, const uint8_t* pixel, int32_t format)
{
    // Setting the 0 before any check means that the early return and the unknown-format case both
    // leave a valid number.
    result->Clear();
    *result = RValue::MakeReal(0);
    if (pixel == nullptr) return 0;
    switch (format)
    {
        // Going through uint32_t keeps a pixel with its top bit set positive: 0xFF000000 becomes
        // 4278190080, which a double holds exactly.
        case 6:
            *result = RValue::MakeReal(GraphicLoad<uint32_t>(pixel));
            return 1;
        case 11:
        {
            const uint16_t word = GraphicLoad<uint16_t>(pixel);
            auto channel = [word](int32_t shift)
            {
                // Scales 0..15 to 0..255 by way of float and drops the fraction: 0 stays 0 and 15
                // gives 255. The min keeps a rounding excess out of the next channel's byte.
                const uint32_t n = (word >> shift) & 0xFu;
                return std::min<uint32_t>(static_cast<uint32_t>(static_cast<float>(n) / 15.0f * 255.0f),
                                          255u);
            };
            // Bits 8-11 of the word land in the lowest byte, bits 4-7 in the second, bits 0-3 in
            // the third and bits 12-15 in the top one. For 0xF00F that is 255 * 65536 + 255 *
            // 16777216 = 4294901760.
            const double value =
                channel(8) + channel(4) * 256.0 + channel(0) * 65536.0 + channel(12) * 16777216.0;
            *result = RValue::MakeReal(value);
            return 1;
        }
        case 12:
            *result = RValue::MakeReal(pixel[0]);
            return 1;
        case 13:
            *result = RValue::MakeReal(GraphicLoad<uint16_t>(pixel));
            return 1;
        case 9:
            Array_CreateFromReals(result, 4,
                                  static_cast<double>(GraphicHalfToFloat(GraphicLoad<uint16_t>(pixel))), 0.0,
                                  0.0, 0.0);
            return 1;
        case 10:
            Array_CreateFromReals(result, 4, static_cast<double>(GraphicLoad<float>(pixel)), 0.0, 0.0, 0.0);
            return 1;
        // Four halves lie 2 bytes apart, 8 bytes in all; their order in the array is their order
        // in memory.
        case 14:
        {
            double channels[4];
            for (int32_t i = 0; i < 4; ++i)
                channels[i] = GraphicHalfToFloat(GraphicLoad<uint16_t>(pixel + 2 * i));
            Array_CreateFromRealList(result, 4, channels);
            return 1;
        }
        case 15:
        {
            double channels[4];
            for (int32_t i = 0; i < 4; ++i)
                channels[i] = GraphicLoad<float>(pixel + 4 * i);
            Array_CreateFromRealList(result, 4, channels);
            return 1;
        }
        default:
            return -1;
    }
}

const char* Graphic_BuiltinName()
{
    return Code_Function_GetName(g_pCurrentBuiltin);
}

namespace
{
// The rows whose subsystem is not part of this build.
GRAPHIC_BUILTIN(F_GraphicNotBuilt)
{
    KQError("%s is not part of this build", Graphic_BuiltinName());
}

struct GraphicRow
{
    const char* name;
    // The number of arguments given to Code_Function_Add. Rows with -1 include functions such as
    // dbg_slider that check argc themselves and fill in defaults.
    int32_t argc;
};

// The family in its registration order: a row's place is its built-in index.
const GraphicRow kGraphicRows[] = {
    // display and window
    {"display_get_width", 0},
    {"display_get_height", 0},
    {"display_get_frequency", 0},
    {"display_get_orientation", 0},
    {"display_reset", 1},
    {"display_mouse_get_x", 0},
    {"display_mouse_get_y", 0},
    {"display_mouse_set", 2},
    {"draw_enable_drawevent", 1},
    {"display_set_windows_alternate_sync", 1},
    {"display_set_ui_visibility", 1},
    {"display_set_timing_method", 1},
    {"display_get_timing_method", 0},
    {"display_set_sleep_margin", 1},
    {"display_get_sleep_margin", 0},
    {"window_set_visible", 1},
    {"window_get_visible", 0},
    {"window_set_fullscreen", 1},
    {"window_get_fullscreen", 0},
    {"window_set_showicons", 1},
    {"window_get_showicons", 0},
    {"window_set_stayontop", 1},
    {"window_get_stayontop", 0},
    {"window_set_sizeable", 1},
    {"window_get_sizeable", 0},
    {"window_set_showborder", 1},
    {"window_get_showborder", 0},
    {"window_set_caption", 1},
    {"window_get_caption", 0},
    {"window_set_cursor", 1},
    {"window_get_cursor", 0},
    {"window_set_color", 1},
    {"window_set_colour", 1},
    {"window_get_color", 0},
    {"window_get_colour", 0},
    {"window_enable_borderless_fullscreen", 1},
    {"window_get_borderless_fullscreen", 0},
    {"window_set_min_width", 1},
    {"window_set_max_width", 1},
    {"window_set_min_height", 1},
    {"window_set_max_height", 1},
    {"window_set_position", 2},
    {"window_set_size", 2},
    {"window_set_rectangle", 4},
    {"window_center", 0},
    {"window_default", 0},
    {"window_get_x", 0},
    {"window_get_y", 0},
    {"window_get_width", 0},
    {"window_get_height", 0},
    {"window_get_visible_rects", 4},
    {"window_minimise", 0},
    {"window_minimize", 0},
    {"window_restore", 0},
    {"window_mouse_get_x", 0},
    {"window_mouse_get_y", 0},
    {"window_mouse_set", 2},
    {"window_mouse_set_locked", 1},
    {"window_mouse_get_locked", 0},
    {"window_mouse_get_delta_x", 0},
    {"window_mouse_get_delta_y", 0},
    {"window_view_mouse_get_x", 1},
    {"window_view_mouse_get_y", 1},
    {"window_view_mouse_set", 3},
    {"window_views_mouse_get_x", 0},
    {"window_views_mouse_get_y", 0},
    {"window_views_mouse_set", 2},
    // image saving
    {"screen_save", 1},
    {"screen_save_part", 5},
    // colour, clearing and primitives
    {"draw_getpixel", 2},
    {"draw_getpixel_ext", 2},
    {"draw_set_color", 1},
    {"draw_set_colour", 1},
    {"draw_set_alpha", 1},
    {"draw_get_color", 0},
    {"draw_get_colour", 0},
    {"draw_get_alpha", 0},
    {"make_color_rgb", 3},
    {"make_colour_rgb", 3},
    {"make_color_hsv", 3},
    {"make_colour_hsv", 3},
    {"color_get_red", 1},
    {"colour_get_red", 1},
    {"color_get_green", 1},
    {"colour_get_green", 1},
    {"color_get_blue", 1},
    {"colour_get_blue", 1},
    {"color_get_hue", 1},
    {"colour_get_hue", 1},
    {"color_get_saturation", 1},
    {"colour_get_saturation", 1},
    {"color_get_value", 1},
    {"colour_get_value", 1},
    {"merge_color", 3},
    {"merge_colour", 3},
    {"draw_clear", 1},
    {"draw_clear_alpha", 2},
    {"draw_clear_depth", 1},
    {"draw_clear_stencil", 1},
    {"draw_clear_ext", -1},
    {"draw_point", 2},
    {"draw_line", 4},
    {"draw_line_width", 5},
    {"draw_rectangle", 5},
    {"draw_roundrect", 5},
    {"draw_roundrect_ext", 5},
    {"draw_triangle", 7},
    {"draw_circle", 4},
    {"draw_ellipse", 5},
    {"draw_arrow", 5},
    {"draw_button", 5},
    {"draw_healthbar", 11},
    {"draw_path", 4},
    {"draw_point_color", 3},
    {"draw_point_colour", 3},
    {"draw_line_color", 6},
    {"draw_line_colour", 6},
    {"draw_line_width_color", 7},
    {"draw_line_width_colour", 7},
    {"draw_rectangle_color", 9},
    {"draw_rectangle_colour", 9},
    {"draw_roundrect_color", 7},
    {"draw_roundrect_colour", 7},
    {"draw_roundrect_color_ext", 7},
    {"draw_roundrect_colour_ext", 7},
    {"draw_triangle_color", 10},
    {"draw_triangle_colour", 10},
    {"draw_circle_color", 6},
    {"draw_circle_colour", 6},
    {"draw_ellipse_color", 7},
    {"draw_ellipse_colour", 7},
    {"draw_get_circle_precision", 0},
    {"draw_set_circle_precision", 1},
    {"draw_primitive_begin", 1},
    {"draw_primitive_begin_texture", 2},
    {"draw_primitive_end", 0},
    {"draw_vertex", 2},
    {"draw_vertex_color", 4},
    {"draw_vertex_colour", 4},
    {"draw_vertex_texture", 4},
    {"draw_vertex_texture_color", 6},
    {"draw_vertex_texture_colour", 6},
    // sprite, font and texture queries
    {"sprite_get_uvs", 2},
    {"font_get_uvs", 2},
    {"font_get_info", 1},
    {"font_cache_glyph", 2},
    {"sprite_get_texture", 2},
    {"sprite_get_info", 1},
    {"font_get_texture", 1},
    {"font_enable_sdf", 2},
    {"font_get_sdf_enabled", 1},
    {"font_sdf_spread", 2},
    {"font_get_sdf_spread", 1},
    {"font_enable_effects", 2},
    {"texture_get_width", 1},
    {"texture_get_height", 1},
    {"texture_preload", 1},
    {"texture_set_priority", 2},
    {"texture_global_scale", 1},
    {"texture_get_uvs", 1},
    // text and sprites
    {"draw_get_font", 0},
    {"draw_set_font", 1},
    {"draw_get_halign", 0},
    {"draw_set_halign", 1},
    {"draw_get_valign", 0},
    {"draw_set_valign", 1},
    {"string_width", 1},
    {"string_height", 1},
    {"string_width_ext", 3},
    {"string_height_ext", 3},
    {"draw_text", 3},
    {"draw_text_ext", 5},
    {"draw_text_transformed", 6},
    {"draw_text_ext_transformed", 8},
    {"draw_text_color", 8},
    {"draw_text_colour", 8},
    {"draw_text_transformed_color", 11},
    {"draw_text_transformed_colour", 11},
    {"draw_text_ext_color", 10},
    {"draw_text_ext_colour", 10},
    {"draw_text_ext_transformed_color", 13},
    {"draw_text_ext_transformed_colour", 13},
    {"draw_self", 0},
    {"draw_sprite", 4},
    {"draw_sprite_ext", 9},
    {"draw_sprite_pos", 11},
    {"draw_sprite_stretched", 6},
    {"draw_sprite_stretched_ext", 8},
    {"draw_sprite_part", 8},
    {"draw_sprite_part_ext", 12},
    {"draw_sprite_general", 16},
    {"draw_sprite_tiled", 4},
    {"draw_sprite_tiled_ext", 8},
    // surfaces
    {"shader_enable_corner_id", 1},
    {"surface_create", -1},
    {"surface_create_ext", 3},
    {"surface_format_is_supported", 1},
    {"surface_get_format", 1},
    {"surface_resize", 3},
    {"surface_free", 1},
    {"surface_exists", 1},
    {"surface_get_width", 1},
    {"surface_get_height", 1},
    {"surface_get_texture", 1},
    {"surface_get_texture_depth", 1},
    {"surface_get_target", 0},
    {"surface_get_target_depth", 0},
    {"surface_set_target", -1},
    {"surface_get_target_ext", 1},
    {"surface_set_target_ext", 2},
    {"surface_reset_target", 0},
    {"surface_depth_disable", 1},
    {"surface_get_depth_disable", 0},
    {"surface_has_depth", 1},
    {"draw_surface", 3},
    {"draw_surface_ext", 8},
    {"draw_surface_stretched", 5},
    {"draw_surface_stretched_ext", 7},
    {"draw_surface_part", 7},
    {"draw_surface_part_ext", 11},
    {"draw_surface_general", 15},
    {"draw_surface_tiled", 3},
    {"draw_surface_tiled_ext", 7},
    {"surface_save", 2},
    {"surface_save_part", 6},
    {"surface_getpixel", 3},
    {"surface_getpixel_ext", 3},
    {"surface_copy", 4},
    {"surface_copy_part", 8},
    // skeletons
    {"skeleton_animation_set", 1},
    {"skeleton_animation_get", 0},
    {"skeleton_animation_mix", 3},
    {"skeleton_animation_set_ext", 2},
    {"skeleton_animation_get_ext", 1},
    {"skeleton_animation_get_duration", 1},
    {"skeleton_animation_get_frames", 1},
    {"skeleton_animation_clear", 1},
    {"skeleton_skin_set", 2},
    {"skeleton_skin_get", 2},
    {"skeleton_skin_create", 2},
    {"skeleton_attachment_set", 2},
    {"skeleton_attachment_get", 2},
    {"skeleton_attachment_create", 8},
    {"skeleton_attachment_create_colour", 10},
    {"skeleton_attachment_create_color", 10},
    {"skeleton_attachment_replace", 8},
    {"skeleton_attachment_replace_colour", 10},
    {"skeleton_attachment_replace_color", 10},
    {"skeleton_attachment_destroy", 1},
    {"skeleton_attachment_exists", 1},
    {"skeleton_collision_draw_set", 1},
    {"skeleton_bone_data_get", 2},
    {"skeleton_bone_data_set", 2},
    {"skeleton_bone_state_get", 2},
    {"skeleton_bone_state_set", 2},
    {"draw_skeleton", 11},
    {"draw_skeleton_time", 11},
    {"draw_skeleton_instance", 4},
    {"draw_skeleton_collision", 9},
    {"draw_enable_skeleton_blendmodes", 1},
    {"draw_get_enable_skeleton_blendmodes", 0},
    {"skeleton_animation_list", 2},
    {"skeleton_skin_list", 2},
    {"skeleton_bone_list", 2},
    {"skeleton_slot_list", 2},
    {"skeleton_slot_data", 2},
    {"skeleton_slot_data_instance", 1},
    {"skeleton_slot_colour_set", 3},
    {"skeleton_slot_color_set", 3},
    {"skeleton_slot_colour_get", 1},
    {"skeleton_slot_color_get", 1},
    {"skeleton_slot_alpha_get", 1},
    {"skeleton_animation_get_frame", 1},
    {"skeleton_animation_set_frame", 2},
    {"skeleton_animation_is_looping", 1},
    {"skeleton_animation_is_finished", 1},
    {"skeleton_animation_get_position", 1},
    {"skeleton_animation_set_position", 2},
    {"skeleton_animation_get_event_frames", 2},
    {"skeleton_get_minmax", 0},
    {"skeleton_get_num_bounds", 0},
    {"skeleton_get_bounds", 1},
    {"skeleton_find_slot", 3},
    // vector anti-aliasing
    {"draw_enable_swf_aa", 1},
    {"draw_set_swf_aa_level", 1},
    {"draw_get_swf_aa_level", 0},
    {"draw_enable_svg_aa", 1},
    {"draw_set_svg_aa_level", 1},
    {"draw_get_svg_aa_level", 0},
    // the debug overlay
    {"ref_create", -1},
    {"dbg_view", -1},
    {"dbg_section", -1},
    {"dbg_slider", -1},
    {"dbg_drop_down", -1},
    {"dbg_watch", -1},
    {"dbg_same_line", 0},
    {"dbg_button", -1},
    {"dbg_text_input", -1},
    {"dbg_checkbox", -1},
    {"dbg_colour", -1},
    {"dbg_color", -1},
    {"dbg_text", 1},
    {"dbg_text_separator", -1},
    {"dbg_sprite", -1},
    {"dbg_view_delete", 1},
    {"dbg_view_exists", 1},
    {"dbg_section_delete", 1},
    {"dbg_section_exists", 1},
    {"dbg_slider_int", -1},
    {"dbg_add_font_glyphs", -1},
    {"dbg_sprite_button", -1},
    {"is_mouse_over_debug_overlay", -1},
    {"is_keyboard_used_debug_overlay", -1},
};
// Since a row's place is its index, a row added or removed in the middle shifts each later one.
// This stops the build when the count changes, but two rows that swap places pass it, so the order
// needs care by hand.
static_assert(sizeof kGraphicRows / sizeof kGraphicRows[0] == 313);
} // namespace

// Works in two passes: the lists are first gathered into a map from name to function, then the
// table is walked in order and each row is registered. The order of the lists has no effect on the
// built-in indices.
void InitGraphicFunctions()
{
    // Keys are views on the names in the lists, not copies, so those strings must outlive the map.
    // A string_view compares characters, which lets a name from the table match an equal literal
    // in another file; a const char* key would compare addresses.
    std::unordered_map<std::string_view, BuiltinFunction> implementations;
    // Calling the list functions can do more than return a table: GraphicDebug_Builtins also
    // installs the validator for debug references. If two lists carry one name, emplace keeps the
    // first and ignores the later one.
    for (const GraphicBuiltinList list :
         {GraphicDisplay_Builtins(), GraphicDraw_Builtins(), GraphicText_Builtins(), GraphicSprite_Builtins(),
          GraphicSurface_Builtins(), GraphicQuery_Builtins(), GraphicSkeleton_Builtins(), GraphicDebug_Builtins()})
        for (size_t i = 0; i < list.count; ++i)
            implementations.emplace(list.items[i].name, list.items[i].function);
    for (const GraphicRow& row : kGraphicRows)
    {
        // The lookup runs from the table to the lists, so a list entry whose name is not in the
        // table is left unregistered without a message. A new built-in needs a row as well as an
        // implementation, spelled the same.
        const auto found = implementations.find(row.name);
        Code_Function_Add(row.name, found != implementations.end() ? found->second : F_GraphicNotBuilt,
                          row.argc);
    }
}
