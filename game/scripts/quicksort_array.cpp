// scripts/quicksort_array: an in-place quicksort of a slice of an array with a comparator. The pivot
// is the median of three by the values' natural order; the partition itself asks only the
// comparator, called with (element, pivot), whether the element belongs before the pivot. Not
// stable.
#include "../Game.h"

namespace
{
// array[a] <-> array[b]
void QuicksortSwap(const qfl::Frame& frame, const RValue& array, const RValue& a, const RValue& b)
{
    const RValue first = frame.Call(game::fn::array_get, array, a);
    const RValue second = frame.Call(game::fn::array_get, array, b);
    frame.Call(game::fn::array_set, array, a, second);
    frame.Call(game::fn::array_set, array, b, first);
}

// array[a] < array[b], by the engine's value comparison (values that do not compare are not less).
bool QuicksortLess(const qfl::Frame& frame, const RValue& array, const RValue& a, const RValue& b)
{
    return qfl::Less(frame.Call(game::fn::array_get, array, a), frame.Call(game::fn::array_get, array, b));
}
} // namespace

// function quicksort_array(array, low, high, comparator) {
//     if (low < high && low >= 0) {
//         var p = partition(array, low, high, comparator);
//         quicksort_array(array, low, p - 1, comparator);
//         quicksort_array(array, p + 1, high, comparator);
//     }
// }
RValue* game::qfl_Script_quicksort_array(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_quicksort_array, self, other, result, argc, args);
    const RValue& array = frame.Arg(0);
    const RValue& low = frame.Arg(1);
    const RValue& high = frame.Arg(2);
    const RValue& comparator = frame.Arg(3);
    frame.Line();
    if (qfl::Less(low, high) && qfl::GreaterEqual(low, qfl::Real(0)))
    {
        frame.Line();
        const RValue p = frame.Call(qfl_Script_partition, array, low, high, comparator);
        frame.Line();
        frame.Call(qfl_Script_quicksort_array, array, low, p - 1, comparator);
        frame.Line();
        frame.Call(qfl_Script_quicksort_array, array, p + 1, high, comparator);
    }
    return frame.Return();
}

// function partition(array, low, high, comparator) {
//     var mid = floor((low + high) / 2);
//     if (array[mid] < array[low]) swap(array, mid, low);
//     if (array[high] < array[low]) swap(array, high, low);
//     if (array[mid] < array[high]) swap(array, mid, high);
//     var pivot = array[high];
//     var i = low - 1;
//     for (var j = low; j < high; j++) {
//         if (comparator(array[j], pivot)) {
//             i++;
//             swap(array, i, j);
//         }
//     }
//     i++;
//     swap(array, i, high);
//     return i;
// }
RValue* game::qfl_Script_partition(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_partition, self, other, result, argc, args);
    const RValue& array = frame.Arg(0);
    const RValue& low = frame.Arg(1);
    const RValue& high = frame.Arg(2);
    const RValue& comparator = frame.Arg(3);
    frame.Line();
    const RValue mid = frame.Call(fn::floor, (low + high) / 2.0);
    frame.Line();
    if (QuicksortLess(frame, array, mid, low)) QuicksortSwap(frame, array, mid, low);
    frame.Line();
    if (QuicksortLess(frame, array, high, low)) QuicksortSwap(frame, array, high, low);
    frame.Line();
    if (QuicksortLess(frame, array, mid, high)) QuicksortSwap(frame, array, mid, high);
    frame.Line();
    const RValue pivot = frame.Call(fn::array_get, array, high);
    frame.Line();
    RValue i = qfl::Unset();
    i = low - 1;
    frame.Line();
    for (RValue j = low; qfl::Less(j, high); ++j)
    {
        frame.Line();
        if (qfl::Truth(frame.CallMethod(comparator, frame.Call(fn::array_get, array, j), pivot)))
        {
            frame.Line();
            ++i;
            frame.Line();
            QuicksortSwap(frame, array, i, j);
        }
    }
    frame.Line();
    ++i;
    frame.Line();
    QuicksortSwap(frame, array, i, high);
    frame.Line();
    return frame.Return(i);
}

// scripts/quicksort_array (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_quicksort_array(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_quicksort_array, self, other, result, argc, args);
    return frame.Return();
}
