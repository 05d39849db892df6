/*
 * Exposes the fields of the object behind Gesture_Settings through a table that pairs two built-in
 * names with one field. Registration walks the table at compile time and makes a separate setter
 * and getter for each row, because a handler receives no argument that would tell it which row it
 * serves. Times are stored as whole microseconds and converted to and from seconds at this
 * boundary; the other settings are plain floats.
 */
#include "Function/Function_Gesture.h"

#include <cmath>
#include <cstdint>
#include <iterator>
#include <utility>

#include "Code/Code_Arguments.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Run/Run_Gesture.h"

namespace
{
// Cuts the fraction of a microsecond off: 0.25 s becomes 250000. Negative times in range stay
// negative.
int64_t GestureMicros(double seconds)
{
    const double micros = std::trunc(seconds * 1000000.0);
    // Converting a double outside the int64 range is undefined in C++, so such values are caught
    // first. Huge positive input gives INT64_MAX; huge negative input and NaN give 0.
    if (!(micros > -9.0e18 && micros < 9.0e18)) return micros > 0 ? INT64_MAX : 0;
    return static_cast<int64_t>(micros);
}

// One table row per setting: its built-in names and where it lives.
struct GestureSettingRow
{
    const char* setter;
    const char* getter;
    // Exactly one of micros and value is set in each row; the handlers test micros to learn which,
    // and use value without a test of its own.
    int64_t GestureSettings::*micros;
    float GestureSettings::*value;
};

// The row position is the template argument of both handlers and also fixes the registration
// order.
const GestureSettingRow kGestureRows[] = {
    {"gesture_drag_time", "gesture_get_drag_time", &GestureSettings::dragTime, nullptr},
    {"gesture_drag_distance", "gesture_get_drag_distance", nullptr, &GestureSettings::dragDistance},
    {"gesture_flick_speed", "gesture_get_flick_speed", nullptr, &GestureSettings::flickSpeed},
    {"gesture_double_tap_time", "gesture_get_double_tap_time", &GestureSettings::doubleTapTime, nullptr},
    {"gesture_double_tap_distance", "gesture_get_double_tap_distance", nullptr, &GestureSettings::doubleTapDistance},
    {"gesture_pinch_distance", "gesture_get_pinch_distance", nullptr, &GestureSettings::pinchDistance},
    {"gesture_pinch_angle_towards", "gesture_get_pinch_angle_towards", nullptr, &GestureSettings::pinchAngleTowards},
    {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", nullptr, &GestureSettings::pinchAngleAway},
    {"gesture_rotate_time", "gesture_get_rotate_time", &GestureSettings::rotateTime, nullptr},
    {"gesture_rotate_angle", "gesture_get_rotate_angle", nullptr, &GestureSettings::rotateAngle},
};

template <size_t N> void F_GestureSet(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const GestureSettingRow& row = kGestureRows[N];
    if (row.micros != nullptr)
        Gesture_Settings().*row.micros = GestureMicros(KQGetReal(args, 0));
    else
        Gesture_Settings().*row.value = static_cast<float>(KQGetReal(args, 0));
}

template <size_t N> void F_GestureGet(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const GestureSettingRow& row = kGestureRows[N];
    // Reverses the setter, so a script reads back the truncated time: 0.0000019 s is stored as 1
    // and returned as 0.000001.
    if (row.micros != nullptr)
        result->SetReal(static_cast<double>(Gesture_Settings().*row.micros) / 1000000.0);
    else
        result->SetReal(Gesture_Settings().*row.value);
}

void F_GestureTapCount(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Gesture_Settings().tapCount = KQGetBool(args, 0);
}

void F_GestureGetTapCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(Gesture_Settings().tapCount ? 1 : 0);
}

// The comma fold runs left to right, so each row adds its setter, then its getter, before the next
// row starts.
template <size_t... N> void GestureRegisterRows(std::index_sequence<N...>)
{
    ((Code_Function_Add(kGestureRows[N].setter, F_GestureSet<N>, 1),
      Code_Function_Add(kGestureRows[N].getter, F_GestureGet<N>, 0)),
     ...);
}
} // namespace

void Gesture_RegisterFunctions()
{
    // The index range comes from the table's size, so a new row is registered without a change
    // here; the 10 rows give 20 built-ins and the tap-count pair makes 22.
    GestureRegisterRows(std::make_index_sequence<std::size(kGestureRows)>());
    Code_Function_Add("gesture_tap_count", F_GestureTapCount, 1);
    Code_Function_Add("gesture_get_tap_count", F_GestureGetTapCount, 0);
}
