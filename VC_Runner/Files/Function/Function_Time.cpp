/*
 * Puts time sources and deferred calls within reach of scripts by turning script arguments into
 * calls of the TimeSource_ layer. Most functions read a source id from the first argument, make
 * one layer call and convert the answer. Creating and reconfiguring share one reader for their
 * optional settings, and the getters share one rule that turns -1 into undefined. No state is kept
 * here: the sources live in the layer, and scripts hold references to them by id. The functions
 * are reached only through the built-in table that the last function fills.
 */
#include "Function/Function_Time.h"

#include <cstdint>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Run/Run_TimeSource.h"

namespace
{
// Reads a time-source argument, with the getter raising the error for a value of the wrong type.
// The built-ins that take a source use it, apart from time_source_exists, which has to answer
// false without an error.
int32_t TimeArgSource(const RValue* args, int32_t i)
{
    return KQGetRefValidated(args, i, TIMESOURCE_REF_TYPE, nullptr, true, false);
}

// The settings that create and reconfigure read after the source.
struct TimeSettings
{
    double period = 0;
    int32_t units = 0;
    // Points into the call's argument block, as `arguments` does, so the settings are good only
    // while the built-in is running.
    const RValue* callback = nullptr;
    const RValue* arguments = nullptr;
    // This and the expiry below stand when the script leaves the arguments out: one repetition,
    // and TIMESOURCE_EXPIRY_AFTER.
    int64_t repetitions = 1;
    int32_t expiry = TIMESOURCE_EXPIRY_AFTER;
};

// Reads args[1] to args[3] without looking at the count, so the caller must have made sure of at
// least 4 arguments. The rest are optional in order: with 5 arguments `arguments` is set, while
// the repetitions and the expiry keep their defaults.
TimeSettings TimeReadSettings(int32_t argc, RValue* args)
{
    TimeSettings s;
    s.period = KQGetReal(args, 1);
    s.units = KQGetInt32(args, 2);
    s.callback = &args[3];
    if (argc >= 5) s.arguments = &args[4];
    if (argc >= 6) s.repetitions = KQGetInt64(args, 5);
    if (argc >= 7) s.expiry = KQGetInt32(args, 6);
    return s;
}

void F_TimeSourceCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Set first, so that a call with a wrong argument count answers -1.
    result->SetReal(-1.0);
    if (argc < 4 || argc > 7)
    {
        KQError("time_source_create: 4-7 arguments are required");
        return;
    }
    const int32_t parent = TimeArgSource(args, 0);
    // The settings come in script order (period, units, callback), but the layer takes the period
    // last.
    const TimeSettings s = TimeReadSettings(argc, args);
    const int32_t id =
        TimeSource_Create(parent, s.units, s.callback, s.arguments, s.repetitions, s.expiry, s.period);
    *result = RValue::MakeRef(TIMESOURCE_REF_TYPE, id);
}

void F_TimeSourceDestroy(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t id = TimeArgSource(args, 0);
    // The count is tested before the flag is read, because the second argument may be absent.
    // Without it, or with false, TimeSource_Destroy is used and not the tree form.
    if (argc >= 2 && KQGetBool(args, 1))
        TimeSource_DestroyTree(id);
    else
        TimeSource_Destroy(id);
}

void F_TimeSourceStart(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_Start(TimeArgSource(args, 0));
}

void F_TimeSourceStop(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_Stop(TimeArgSource(args, 0));
}

void F_TimeSourcePause(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_Pause(TimeArgSource(args, 0));
}

void F_TimeSourceResume(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_Resume(TimeArgSource(args, 0));
}

void F_TimeSourceReset(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_Reset(TimeArgSource(args, 0));
}

void F_TimeSourceReconfigure(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 4 || argc > 7)
    {
        KQError("time_source_reconfigure: 4-7 arguments are required");
        return;
    }
    const int32_t id = TimeArgSource(args, 0);
    // The whole set is passed on, so a setting left out is not kept from before but goes back to
    // its default. Reconfiguring with 4 arguments puts the repetitions back to 1.
    const TimeSettings s = TimeReadSettings(argc, args);
    TimeSource_Reconfigure(id, s.units, s.callback, s.arguments, s.repetitions, s.expiry, s.period);
}

// A getter's answer: undefined where the layer gives -1.
void TimeSetOrUndefined(RValue* result, double value)
{
    if (value == -1)
        result->SetUndefined();
    else
        result->SetReal(value);
}

void F_TimeSourceGetPeriod(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, TimeSource_GetPeriod(TimeArgSource(args, 0)));
}

void F_TimeSourceGetRepsCompleted(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Script numbers are doubles, so the count is converted first; whole numbers up to 2^53 come
    // through exactly.
    TimeSetOrUndefined(result, static_cast<double>(TimeSource_GetRepsCompleted(TimeArgSource(args, 0))));
}

void F_TimeSourceGetRepsRemaining(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, static_cast<double>(TimeSource_GetRepsRemaining(TimeArgSource(args, 0))));
}

void F_TimeSourceGetUnits(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, TimeSource_GetUnits(TimeArgSource(args, 0)));
}

void F_TimeSourceGetTimeRemaining(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, TimeSource_GetTimeRemaining(TimeArgSource(args, 0)));
}

void F_TimeSourceGetState(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, TimeSource_GetState(TimeArgSource(args, 0)));
}

void F_TimeSourceGetParent(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSetOrUndefined(result, TimeSource_GetParent(TimeArgSource(args, 0)));
}

void F_TimeSourceGetChildren(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::vector<TimeSourceNode*>* children = TimeSource_GetChildren(TimeArgSource(args, 0));
    // No list leaves the result unwritten, while a list without entries gives an empty array.
    if (children == nullptr) return;
    RValue_SetArray(result, Array_Create());
    for (size_t i = 0; i < children->size(); ++i)
    {
        RValue id;
        // Children are given as plain numbers, not as references; time_source_exists accepts
        // either form.
        id.SetReal((*children)[i]->m_id);
        Array_SetElement(result, &id, nullptr, static_cast<int32_t>(i));
    }
}

void F_TimeSourceExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // A value that names no time source is simply not one: no script error.
    bool exists = false;
    const RValue& v = args[0];
    // A reference holds its type in the upper 32 bits and the id in the lower 32. Both have to
    // fit, so a reference to another kind of resource with the same id answers false. The unsigned
    // cast keeps the shift from carrying a sign into the type.
    if (v.Kind() == VALUE_REF)
        exists = static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32) == TIMESOURCE_REF_TYPE &&
                 TimeSource_Exists(v.v32);
    else if (v.IsNumber())
        exists = TimeSource_Exists(KQGetInt32(args, 0));
    *result = RValue::MakeBool(exists);
}

void F_TimeSecondsToBpm(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(Time_SecondsToBpm(KQGetReal(args, 0)));
}

void F_TimeBpmToSeconds(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(Time_BpmToSeconds(KQGetReal(args, 0)));
}

void F_CallLater(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const double period = KQGetReal(args, 0);
    const int32_t units = KQGetInt32(args, 1);
    // The script order is period, units, callback, repeat. The flag may be left out, so the count
    // is tested before args[3] is read, and the call then does not repeat.
    const bool repeat = argc >= 4 && KQGetBool(args, 3);
    const int32_t id = TimeSource_CallLater(units, &args[2], repeat, period);
    // A negative id means that no call was scheduled; the script gets the number -1 and not a
    // reference to it.
    if (id < 0)
        result->SetReal(-1.0);
    else
        *result = RValue::MakeRef(TIMESOURCE_REF_TYPE, id);
}

void F_CallCancel(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    TimeSource_CallCancel(TimeArgSource(args, 0));
}
} // namespace

// A count of -1 is given to the four built-ins with optional arguments, which look at argc
// themselves; the others are registered with their exact count of 1 and read args[0] without a
// test.
void InitTimeFunctions()
{
    Code_Function_Add("time_source_create", F_TimeSourceCreate, -1);
    Code_Function_Add("time_source_destroy", F_TimeSourceDestroy, -1);
    Code_Function_Add("time_source_start", F_TimeSourceStart, 1);
    Code_Function_Add("time_source_stop", F_TimeSourceStop, 1);
    Code_Function_Add("time_source_pause", F_TimeSourcePause, 1);
    Code_Function_Add("time_source_resume", F_TimeSourceResume, 1);
    Code_Function_Add("time_source_reset", F_TimeSourceReset, 1);
    Code_Function_Add("time_source_reconfigure", F_TimeSourceReconfigure, -1);
    Code_Function_Add("time_source_get_period", F_TimeSourceGetPeriod, 1);
    Code_Function_Add("time_source_get_reps_completed", F_TimeSourceGetRepsCompleted, 1);
    Code_Function_Add("time_source_get_reps_remaining", F_TimeSourceGetRepsRemaining, 1);
    Code_Function_Add("time_source_get_units", F_TimeSourceGetUnits, 1);
    Code_Function_Add("time_source_get_time_remaining", F_TimeSourceGetTimeRemaining, 1);
    Code_Function_Add("time_source_get_state", F_TimeSourceGetState, 1);
    Code_Function_Add("time_source_get_parent", F_TimeSourceGetParent, 1);
    Code_Function_Add("time_source_get_children", F_TimeSourceGetChildren, 1);
    Code_Function_Add("time_source_exists", F_TimeSourceExists, 1);
    Code_Function_Add("time_seconds_to_bpm", F_TimeSecondsToBpm, 1);
    Code_Function_Add("time_bpm_to_seconds", F_TimeBpmToSeconds, 1);
    Code_Function_Add("call_later", F_CallLater, -1);
    Code_Function_Add("call_cancel", F_CallCancel, 1);
}
