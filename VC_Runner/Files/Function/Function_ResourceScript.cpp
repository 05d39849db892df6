// The path, script, timeline and object built-ins of the resource family, with the cache-size stubs
// and sprite_get_tpe. Asset arguments are read at one of three strictness levels: lenient (a value
// of the wrong kind is simply no asset), unchecked range (the kind is checked, the index passed on)
// and strict (kind and range 0..count - 1 of the kind's table checked; an emptied slot passes and
// then finds no record).
#include <cstdint>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Function/Function_Resource.h"
#include "Object/JS_Convert.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Path/Path_Main.h"
#include "Sprite/Sprite_Main.h"
#include "TimeLine/TimeLine.h"

namespace
{
// The type numbers given to KQGetRef and KQGetRefRaw when an asset argument is read, and to
// RValue::MakeRef when a path, timeline or object is returned as a reference.
constexpr int32_t kScriptObjectRef = 0x1000000;
constexpr int32_t kScriptSpriteRef = 0x1000001;
constexpr int32_t kScriptPathRef = 0x1000004;
constexpr int32_t kScriptScriptRef = 0x1000005;
constexpr int32_t kScriptTimelineRef = 0x1000007;

// Gives the built-ins the one signature that the name table at the end stores. The maybe_unused
// marks let a body ignore self, other or argc without a warning.
#define SCRIPT_BUILTIN(name)                                                                                 \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

// The Clear comes before the assignment, so result may already hold a value. F_ObjectIsAncestor
// relies on this when it stores 0 first and 1 later.
void ScriptReal(RValue* result, double value)
{
    result->Clear();
    *result = RValue::MakeReal(value);
}

void ScriptRef(RValue* result, int32_t type, int32_t index)
{
    result->Clear();
    *result = RValue::MakeRef(type, index);
}

// Drops the top byte of kind, so a comparison with a VALUE_ constant ignores whatever is stored
// there: 0x01000002 and 0x00000002 both give 2.
uint32_t ScriptKindOf(const RValue& value)
{
    return value.kind & 0x00FFFFFFu;
}

// The kind test comes first, so JS_IsCallable is asked only about object values.
bool ScriptIsMethod(const RValue& value)
{
    return ScriptKindOf(value) == VALUE_OBJECT && JS_IsCallable(&value);
}

// Serves the four _exists built-ins, which must be able to answer "no" for any argument. The index
// it returns is unproven and goes straight into an Exists test.
int32_t ScriptLenient(const RValue* args, int32_t i, int32_t type)
{
    return static_cast<int32_t>(KQGetRefRaw(args, i, type, true));
}

// ---- paths ---------------------------------------------------------------------------------------

int32_t PathStrictArg(const RValue* args, int32_t i)
{
    // Path_Count() is read anew on each call, so a path made by path_add is in range at once. With
    // 3 paths, 0 to 2 pass.
    return KQGetRef(args, i, kScriptPathRef, Path_Count(), nullptr, false, false);
}

// Null for an emptied slot, which passes the range check. Callers therefore test the pointer
// before using it.
CPath* PathStrict(const RValue* args, int32_t i)
{
    return Path_Data(PathStrictArg(args, i));
}

SCRIPT_BUILTIN(F_PathExists)
{
    ScriptReal(result, Path_Exists(ScriptLenient(args, 0, kScriptPathRef)) ? 1 : 0);
}

SCRIPT_BUILTIN(F_PathGetName)
{
    // The flag after the null table is true here, where PathStrictArg passes false: this is the
    // unchecked range level, and Path_GetName receives the index as given.
    RValue_SetString(result,
                     Path_GetName(KQGetRef(args, 0, kScriptPathRef, Path_Count(), nullptr, true, false)));
}

// Shared body of the getters that need only the path. `none` is the answer for a slot without a
// record, and the cast lets field return an int, a float or a bool-like value alike.
template <typename Field> void PathQuery(RValue* result, const RValue* args, double none, Field field)
{
    const CPath* path = PathStrict(args, 0);
    ScriptReal(result, path != nullptr ? static_cast<double>(field(path)) : none);
}

SCRIPT_BUILTIN(F_PathGetLength)
{
    PathQuery(result, args, -1, [](const CPath* p) { return Path_GetLength(p); });
}

SCRIPT_BUILTIN(F_PathGetKind)
{
    PathQuery(result, args, -1, [](const CPath* p) { return p->GetKind(); });
}

SCRIPT_BUILTIN(F_PathGetClosed)
{
    // A missing path answers 0 here, not -1, since a script testing the result as a truth value
    // would take -1 for something other than "open".
    PathQuery(result, args, 0, [](const CPath* p) { return p->GetClosed() ? 1 : 0; });
}

SCRIPT_BUILTIN(F_PathGetPrecision)
{
    PathQuery(result, args, -1, [](const CPath* p) { return p->GetPrecision(); });
}

SCRIPT_BUILTIN(F_PathGetNumber)
{
    PathQuery(result, args, -1, [](const CPath* p) { return p->GetCount(); });
}

// A field of point n (the default point {0, 0, 1} outside the points).
template <typename Field> void PathPointQuery(RValue* result, const RValue* args, Field field)
{
    // The path and n are both read before the null test, so the second argument is converted even
    // when there is no path to query.
    const CPath* path = PathStrict(args, 0);
    const int32_t n = KQGetInt32(args, 1);
    // Two different misses give two different answers: a missing path gives -1, while an n outside
    // the points of an existing path gives a field of the default point, so 0 for x or y and 1 for
    // speed.
    ScriptReal(result, path != nullptr ? static_cast<double>(field(Path_GetPoint(path, n))) : -1.0);
}

SCRIPT_BUILTIN(F_PathGetPointX)
{
    PathPointQuery(result, args, [](const PathPoint& p) { return p.x; });
}

SCRIPT_BUILTIN(F_PathGetPointY)
{
    PathPointQuery(result, args, [](const PathPoint& p) { return p.y; });
}

SCRIPT_BUILTIN(F_PathGetPointSpeed)
{
    PathPointQuery(result, args, [](const PathPoint& p) { return p.speed; });
}

// Shared body of the getters that take a position along the path. The reader gets the position as
// a float. A missing path gives -1, which is also a possible coordinate, so the result alone does
// not prove that the path is missing.
template <typename Reader> void PathPositionQuery(RValue* result, const RValue* args, Reader reader)
{
    const CPath* path = PathStrict(args, 0);
    const float t = KQGetFloat(args, 1);
    ScriptReal(result, path != nullptr ? static_cast<double>(reader(path, t)) : -1.0);
}

SCRIPT_BUILTIN(F_PathGetX)
{
    PathPositionQuery(result, args, Path_GetX);
}

SCRIPT_BUILTIN(F_PathGetY)
{
    PathPositionQuery(result, args, Path_GetY);
}

SCRIPT_BUILTIN(F_PathGetSpeed)
{
    PathPositionQuery(result, args, Path_GetSpeed);
}

// As in the setters and point edits below, an emptied slot makes the call do nothing, without an
// error, and result is not written.
SCRIPT_BUILTIN(F_PathSetKind)
{
    CPath* path = PathStrict(args, 0);
    const int32_t kind = KQGetInt32(args, 1);
    if (path != nullptr) path->SetKind(kind);
}

SCRIPT_BUILTIN(F_PathSetClosed)
{
    CPath* path = PathStrict(args, 0);
    const bool closed = KQGetBool(args, 1);
    if (path != nullptr) path->SetClosed(closed);
}

SCRIPT_BUILTIN(F_PathSetPrecision)
{
    CPath* path = PathStrict(args, 0);
    const int32_t precision = KQGetInt32(args, 1);
    if (path != nullptr) path->SetPrecision(precision);
}

// Returns a typed path reference, whereas path_duplicate returns its new index as a plain real.
SCRIPT_BUILTIN(F_PathAdd)
{
    ScriptRef(result, kScriptPathRef, Path_Add());
}

SCRIPT_BUILTIN(F_PathDuplicate)
{
    const int32_t index = PathStrictArg(args, 0);
    // The strict read lets an emptied slot through, so existence is tested separately before
    // Path_Duplicate runs.
    if (!Path_Exists(index))
    {
        KQError("Trying to duplicate non-existing path.");
        // Stores 0 and returns, so that Path_Duplicate is not reached if KQError comes back to the
        // caller.
        ScriptReal(result, 0);
        return;
    }
    ScriptReal(result, Path_Duplicate(index));
}

// The first argument is the path written to and the second the one copied from. There is no
// existence test here; a return of 0 from Path_Assign is the sign of failure.
SCRIPT_BUILTIN(F_PathAssign)
{
    const int32_t target = PathStrictArg(args, 0);
    const int32_t source = PathStrictArg(args, 1);
    if (Path_Assign(target, source) == 0) KQError("Error assigning a path.");
}

SCRIPT_BUILTIN(F_PathAppend)
{
    CPath* target = PathStrict(args, 0);
    const CPath* source = PathStrict(args, 1);
    // The target is tested before the source, so when both are missing the error speaks of the
    // target.
    if (target == nullptr)
    {
        KQError("Appending to non-existing path.");
        return;
    }
    if (source == nullptr)
    {
        KQError("Appending a non-existing path.");
        return;
    }
    target->Append(source);
}

// Follows the steps of F_PathDuplicate: strict read, separate existence test, then an error with
// result 0 for an emptied slot.
SCRIPT_BUILTIN(F_PathDelete)
{
    const int32_t index = PathStrictArg(args, 0);
    if (!Path_Exists(index))
    {
        KQError("Trying to delete non-existing path.");
        ScriptReal(result, 0);
        return;
    }
    ScriptReal(result, Path_Delete(index));
}

SCRIPT_BUILTIN(F_PathAddPoint)
{
    CPath* path = PathStrict(args, 0);
    const float x = KQGetFloat(args, 1), y = KQGetFloat(args, 2), speed = KQGetFloat(args, 3);
    if (path != nullptr) path->AddPoint(x, y, speed);
}

// Arguments are path, n, x, y, speed. n is handed on as read; no range is applied to it at this
// level.
SCRIPT_BUILTIN(F_PathInsertPoint)
{
    CPath* path = PathStrict(args, 0);
    const int32_t n = KQGetInt32(args, 1);
    const float x = KQGetFloat(args, 2), y = KQGetFloat(args, 3), speed = KQGetFloat(args, 4);
    if (path != nullptr) path->InsertPoint(n, x, y, speed);
}

SCRIPT_BUILTIN(F_PathChangePoint)
{
    CPath* path = PathStrict(args, 0);
    const int32_t n = KQGetInt32(args, 1);
    const float x = KQGetFloat(args, 2), y = KQGetFloat(args, 3), speed = KQGetFloat(args, 4);
    if (path != nullptr) path->ChangePoint(n, x, y, speed);
}

SCRIPT_BUILTIN(F_PathDeletePoint)
{
    CPath* path = PathStrict(args, 0);
    const int32_t n = KQGetInt32(args, 1);
    if (path != nullptr) path->DeletePoint(n);
}

// Shared body of the edits that take no argument but the path. Edits with further arguments
// resolve the path themselves, because they read those arguments before the null test.
template <typename Edit> void PathEdit(const RValue* args, Edit edit)
{
    CPath* path = PathStrict(args, 0);
    if (path != nullptr) edit(path);
}

SCRIPT_BUILTIN(F_PathClearPoints)
{
    PathEdit(args, [](CPath* p) { p->Clear(); });
}

SCRIPT_BUILTIN(F_PathReverse)
{
    PathEdit(args, [](CPath* p) { p->Reverse(); });
}

SCRIPT_BUILTIN(F_PathMirror)
{
    PathEdit(args, [](CPath* p) { p->Mirror(); });
}

SCRIPT_BUILTIN(F_PathFlip)
{
    PathEdit(args, [](CPath* p) { p->Flip(); });
}

SCRIPT_BUILTIN(F_PathRotate)
{
    CPath* path = PathStrict(args, 0);
    const float angle = KQGetFloat(args, 1);
    if (path != nullptr) path->Rotate(angle);
}

SCRIPT_BUILTIN(F_PathRescale)
{
    CPath* path = PathStrict(args, 0);
    const float xs = KQGetFloat(args, 1), ys = KQGetFloat(args, 2);
    if (path != nullptr) path->Scale(xs, ys);
}

SCRIPT_BUILTIN(F_PathShift)
{
    CPath* path = PathStrict(args, 0);
    const float dx = KQGetFloat(args, 1), dy = KQGetFloat(args, 2);
    if (path != nullptr) path->Shift(dx, dy);
}

// ---- scripts -------------------------------------------------------------------------------------

// The pending-new count is 1 while an indirect call runs (so a constructor may be called this way)
// and comes back however the call ends.
class ScriptPendingNewScope
{
  public:
    // The old count is saved, not assumed to be 0, because indirect calls nest. Starting from 0,
    // the outer scope saves 0 and sets 1; an inner one saves the count it finds and puts it back,
    // and the outer one finally restores 0.
    ScriptPendingNewScope() : m_saved(g_PendingNewCount) { g_PendingNewCount = 1; }
    ~ScriptPendingNewScope() { g_PendingNewCount = m_saved; }
    // Copying is barred because each copy's destructor would write the saved count back, possibly
    // while another call still needs it at 1.
    ScriptPendingNewScope(const ScriptPendingNewScope&) = delete;
    ScriptPendingNewScope& operator=(const ScriptPendingNewScope&) = delete;

  private:
    int32_t m_saved;
};

// The function of an indirect call: a method value's index, else a script reference or number.
int32_t ScriptFunctionArg(RValue* args, int32_t argc)
{
    // argc is tested before args[0] is looked at.
    if (argc >= 1 && ScriptIsMethod(args[0])) return Method_GetIndex(&args[0]);
    // Read with the range unchecked, because the number may stand for a built-in (below
    // FUNCTION_ID_SCRIPT) or a script (from FUNCTION_ID_SCRIPT up), so no single table count fits.
    // Callers sort the two apart with ScriptIsBuiltin.
    return KQGetRef(args, 0, kScriptScriptRef, 0, nullptr, true, false);
}

// Built-ins and scripts share one number space, split at FUNCTION_ID_SCRIPT. A number below the
// split but past the last built-in is neither: it fails here, goes on to ScriptRun and is reported
// there as a non-existing script.
bool ScriptIsBuiltin(int32_t index)
{
    return index >= 0 && index < FUNCTION_ID_SCRIPT && index < Code_Function_Count();
}

// Runs script id `index` with copies of `count` values and makes its result the built-in's. The
// copies are the call's (a byte-code call releases its arguments); what is left of them goes when
// the call returns or throws.
void ScriptRun(RValue* result, QFLObject* self, QFLObject* other, int32_t index, const RValue* values,
               int32_t count)
{
    std::vector<RValue> copies(values, values + count);
    // The record table counts from 0, so id FUNCTION_ID_SCRIPT + 5 is record 5, while
    // Script_Perform below takes the full id. The first test keeps negative and stray built-in
    // numbers from becoming a negative record index.
    if (index < FUNCTION_ID_SCRIPT || Script_GetRecord(index - FUNCTION_ID_SCRIPT) == nullptr)
    {
        KQError("Trying to execute non-existing script.");
        return;
    }
    // The call writes into a local, so result changes only once Script_Perform has returned; if it
    // throws, result keeps its earlier value.
    RValue local;
    Script_Perform(index, self, other, count, &local, copies.empty() ? nullptr : copies.data());
    *result = local;
}

SCRIPT_BUILTIN(F_ScriptExists)
{
    ScriptReal(result, Script_Exists(ScriptLenient(args, 0, kScriptScriptRef)) ? 1 : 0);
}

// The name of a script id without its compiled prefix.
const char* ScriptRecordName(const CScript* script)
{
    // A method leads to its script record, not to a number Script_GetName could take, so the table
    // is searched for the same pointer. The cost grows with the number of scripts, and null means
    // that no slot holds the record.
    for (int32_t i = 0; i < Script_GetCount(); ++i)
        if (Script_GetRecord(i) == script) return Script_GetName(i);
    return nullptr;
}

// Takes either a method value or a reference or number. A method is named through its script if it
// has one, else through the built-in behind its native function.
SCRIPT_BUILTIN(F_ScriptGetName)
{
    if (argc >= 1 && ScriptIsMethod(args[0]))
    {
        const auto* method = static_cast<const QFLMethod*>(args[0].pObj);
        const char* name = nullptr;
        if (const CScript* script = Method_ScriptOf(method); script != nullptr)
            name = ScriptRecordName(script);
        else if (method->m_native != nullptr)
        {
            // A native function object is named after its built-in.
            const int32_t builtin = Method_GetIndex(&args[0]);
            // Method_GetIndex may give a negative number, which must not index the table; name
            // then stays null.
            if (builtin >= 0) name = g_BuiltinFunctions[builtin].name;
        }
        // A method for which no name was found leaves result unwritten.
        if (name != nullptr) RValue_SetString(result, name);
        return;
    }
    const int32_t index = KQGetRef(args, 0, kScriptScriptRef, 0, nullptr, true, false);
    // The order of the tests matters: negatives go first so they cannot index a table, then script
    // ids, then built-ins. What remains lies between the last built-in and FUNCTION_ID_SCRIPT and
    // gets "<unknown>".
    if (index < 0)
        RValue_SetString(result, "<undefined>");
    else if (index >= FUNCTION_ID_SCRIPT)
        RValue_SetString(result, Script_GetName(index));
    else if (index < Code_Function_Count())
        RValue_SetString(result, g_BuiltinFunctions[index].name);
    else
        RValue_SetString(result, "<unknown>");
}

SCRIPT_BUILTIN(F_ScriptExecute)
{
    // Opened before the branch, so the count is 1 for a built-in and a script alike, and is
    // restored on either way out.
    ScriptPendingNewScope pending;
    const int32_t index = ScriptFunctionArg(args, argc);
    // args[0] is the function itself and is not passed on: with argc 4 the callee gets 3 arguments
    // starting at args[1]. With argc 1 it gets none, and rest is null.
    const int32_t count = argc > 1 ? argc - 1 : 0;
    RValue* rest = count > 0 ? args + 1 : nullptr;
    if (ScriptIsBuiltin(index))
    {
        // Through the calling layer, which pads a fixed-count built-in to its registered count.
        Code_Function_Call(index, result, self, other, count, rest);
        return;
    }
    ScriptRun(result, self, other, index, rest, count);
}

// Arguments are the function, an array, an optional offset and an optional count. The slice of the
// array is worked out and checked first; only then is the function looked up and called with those
// elements as its arguments.
SCRIPT_BUILTIN(F_ScriptExecuteExt)
{
    const RValue* elements = nullptr;
    int32_t length = 0;
    const bool isArray = argc >= 2 && ScriptKindOf(args[1]) == VALUE_ARRAY;
    // An array value without storage keeps elements null and length 0, and so counts as an empty
    // array.
    if (isArray && args[1].pArray != nullptr && args[1].pArray->items != nullptr)
    {
        elements = args[1].pArray->items;
        length = args[1].pArray->length;
    }
    if (argc >= 3)
    {
        const int32_t offset = KQGetInt32(args, 2);
        // An offset equal to length is allowed and means a call without arguments: for 5 elements,
        // 5 passes and 6 is an error.
        if (offset < 0 || offset > length)
        {
            KQError("array base offset %d is out of range 0..%d", offset, length);
            return;
        }
        // From here length is what remains after the offset, so the count below is limited by the
        // remainder and not by the whole array. With 5 elements, offset 2 and count 10, length
        // becomes 3 and stays 3; with count 2, elements 2 and 3 are passed.
        length -= offset;
        if (elements != nullptr) elements += offset;
        if (argc >= 4)
        {
            int32_t count = KQGetInt32(args, 3);
            // A negative count is taken as 0, so the function still runs, with no arguments.
            if (count < 0) count = 0;
            if (count < length) length = count;
        }
    }
    // This comes after the offset test, where a non-array has length 0. A non-array with an offset
    // above 0 therefore draws the offset error, not this one.
    if (argc >= 2 && !isArray)
    {
        KQError("script_execute_ext : argument 2 is not an array");
        return;
    }
    if (argc < 2) length = 0;
    // Placed after the argument checks, so their early returns leave the pending-new count alone.
    ScriptPendingNewScope pending;
    const int32_t index = ScriptFunctionArg(args, argc);
    if (ScriptIsBuiltin(index))
    {
        // The elements belong to the script's array, so the built-in gets its own copies and
        // cannot change the array's slots through its argument list. ScriptRun makes the same kind
        // of copy for scripts.
        std::vector<RValue> copies(elements, elements + length);
        Code_Function_Call(index, result, self, other, length, copies.empty() ? nullptr : copies.data());
        return;
    }
    ScriptRun(result, self, other, index, elements, length);
}

// ---- timelines -----------------------------------------------------------------------------------

int32_t TimelineStrictArg(const RValue* args, int32_t i)
{
    // The timeline counterpart of PathStrictArg: an emptied slot passes, and TimeLine_Data or
    // TimeLine_Exists has to sort it out afterwards.
    return KQGetRef(args, i, kScriptTimelineRef, TimeLine_Count(), nullptr, false, false);
}

SCRIPT_BUILTIN(F_TimelineExists)
{
    ScriptReal(result, TimeLine_Exists(ScriptLenient(args, 0, kScriptTimelineRef)) ? 1 : 0);
}

SCRIPT_BUILTIN(F_TimelineGetName)
{
    RValue_SetString(result, TimeLine_GetName(KQGetRef(args, 0, kScriptTimelineRef, TimeLine_Count(), nullptr,
                                                       true, false)));
}

SCRIPT_BUILTIN(F_TimelineAdd)
{
    ScriptRef(result, kScriptTimelineRef, TimeLine_Add());
}

SCRIPT_BUILTIN(F_TimelineDelete)
{
    const int32_t index = TimelineStrictArg(args, 0);
    // Needed although the read was strict, since a timeline deleted earlier can leave a slot that
    // is still in range.
    if (!TimeLine_Exists(index))
    {
        KQError("Trying to delete non-existing timeline.");
        ScriptReal(result, 0);
        return;
    }
    ScriptReal(result, TimeLine_Delete(index) ? 1 : 0);
}

SCRIPT_BUILTIN(F_TimelineMomentClear)
{
    CTimeLine* timeline = TimeLine_Data(TimelineStrictArg(args, 0));
    const int32_t step = KQGetInt32(args, 1);
    if (timeline != nullptr) timeline->ClearMoment(step);
}

SCRIPT_BUILTIN(F_TimelineClear)
{
    CTimeLine* timeline = TimeLine_Data(TimelineStrictArg(args, 0));
    if (timeline != nullptr) timeline->Clear();
}

SCRIPT_BUILTIN(F_TimelineMomentAddScript)
{
    CTimeLine* timeline = TimeLine_Data(TimelineStrictArg(args, 0));
    const int32_t step = KQGetInt32(args, 1);
    // A method is turned into its function index; anything else is read as a plain integer,
    // without the script type check that ScriptFunctionArg makes.
    const int32_t script = ScriptIsMethod(args[2]) ? Method_GetIndex(&args[2]) : KQGetInt32(args, 2);
    if (timeline == nullptr) return;
    // FindMoment turns a step into a position in the timeline, negative if the step has no moment
    // yet. An existing moment gets its script replaced, so repeating the call for one step does
    // not pile up moments.
    const int32_t moment = timeline->FindMoment(step);
    if (moment < 0)
        timeline->AddScriptMoment(step, script);
    else
        timeline->SetMomentScript(moment, script);
}

SCRIPT_BUILTIN(F_TimelineSize)
{
    const CTimeLine* timeline = TimeLine_Data(TimelineStrictArg(args, 0));
    // 0 means an existing timeline without moments, -1 a missing one.
    ScriptReal(result, timeline != nullptr ? timeline->GetMomentCount() : -1);
}

SCRIPT_BUILTIN(F_TimelineMaxMoment)
{
    const CTimeLine* timeline = TimeLine_Data(TimelineStrictArg(args, 0));
    // Takes the time of the last entry, which is the largest only as long as the moments are kept
    // in step order. With 3 moments it asks for entry 2; with none it asks for entry -1 and passes
    // on whatever GetMomentTime answers.
    ScriptReal(result, timeline != nullptr ? timeline->GetMomentTime(timeline->GetMomentCount() - 1) : -1);
}

// ---- objects -------------------------------------------------------------------------------------

int32_t ObjectStrictArg(const RValue* args, int32_t i)
{
    // Object_Count is a variable here, not a function like Path_Count(); its value at the time of
    // the call sets the upper limit.
    return KQGetRef(args, i, kScriptObjectRef, Object_Count, nullptr, false, false);
}

CObject* ObjectStrict(const RValue* args, int32_t i)
{
    return Object_Get(ObjectStrictArg(args, i));
}

// Answers with a bool value, while the path, script and timeline versions answer with a real 1 or
// 0.
SCRIPT_BUILTIN(F_ObjectExists)
{
    result->Clear();
    *result = RValue::MakeBool(Object_Exists(ScriptLenient(args, 0, kScriptObjectRef)));
}

SCRIPT_BUILTIN(F_ObjectGetName)
{
    RValue_SetString(result,
                     Object_GetName(KQGetRef(args, 0, kScriptObjectRef, Object_Count, nullptr, true, false)));
}

// The object counterpart of PathQuery: one lookup, one field, and `none` if the slot holds no
// record. Sprite and mask use -1 for that, the yes-or-no fields 0.
template <typename Field> void ObjectQuery(RValue* result, const RValue* args, double none, Field field)
{
    const CObject* object = ObjectStrict(args, 0);
    ScriptReal(result, object != nullptr ? static_cast<double>(field(object)) : none);
}

SCRIPT_BUILTIN(F_ObjectGetSprite)
{
    ObjectQuery(result, args, -1, [](const CObject* o) { return o->m_spriteIndex; });
}

SCRIPT_BUILTIN(F_ObjectGetMask)
{
    ObjectQuery(result, args, -1, [](const CObject* o) { return o->m_maskIndex; });
}

SCRIPT_BUILTIN(F_ObjectGetSolid)
{
    ObjectQuery(result, args, 0, [](const CObject* o) { return (o->m_flags & OBJECT_SOLID) != 0 ? 1 : 0; });
}

SCRIPT_BUILTIN(F_ObjectGetVisible)
{
    ObjectQuery(result, args, 0, [](const CObject* o) { return (o->m_flags & OBJECT_VISIBLE) != 0 ? 1 : 0; });
}

SCRIPT_BUILTIN(F_ObjectGetPersistent)
{
    ObjectQuery(result, args, 0,
                [](const CObject* o) { return (o->m_flags & OBJECT_PERSISTENT) != 0 ? 1 : 0; });
}

SCRIPT_BUILTIN(F_ObjectGetPhysics)
{
    ObjectQuery(result, args, 0, [](const CObject* o) { return o->m_usesPhysics ? 1 : 0; });
}

SCRIPT_BUILTIN(F_ObjectGetParent)
{
    const CObject* object = ObjectStrict(args, 0);
    // The result is an object reference even when there is nothing to refer to: a missing object
    // gives one with index -1. A negative parent index likewise ends the walk in
    // F_ObjectIsAncestor.
    ScriptRef(result, kScriptObjectRef, object != nullptr ? object->m_parentIndex : -1);
}

SCRIPT_BUILTIN(F_ObjectIsAncestor)
{
    const CObject* object = ObjectStrict(args, 0);
    const int32_t ancestor = ObjectStrictArg(args, 1);
    // Stores the answer "no" up front, so the early returns and the normal end of the loop need
    // not set it.
    ScriptReal(result, 0);
    if (object == nullptr) return;
    // The loader cuts parent cycles; the walk is bounded by the object count all the same.
    int32_t parent = object->m_parentIndex;
    // The walk starts at the parent, so without a cycle an object is not its own ancestor. If 5
    // has parent 3 and 3 has parent 1, asking about 5 and 1 compares 3, moves up, compares 1 and
    // answers 1.
    for (int32_t step = 0; step <= Object_Count && parent >= 0; ++step)
    {
        if (parent == ancestor)
        {
            ScriptReal(result, 1);
            return;
        }
        const CObject* record = Object_Get(parent);
        // A parent index without a record breaks the chain, and the answer stays 0.
        if (record == nullptr) return;
        parent = record->m_parentIndex;
    }
}

// Sets or clears one bit and keeps the others: with m_flags 5 and flag 4, on leaves 5 and off
// gives 1. It changes the object's record; no instance is touched here.
void ObjectSetFlag(const RValue* args, int32_t flag)
{
    CObject* object = ObjectStrict(args, 0);
    const bool on = KQGetBool(args, 1);
    if (object == nullptr) return;
    object->m_flags = on ? (object->m_flags | flag) : (object->m_flags & ~flag);
}

SCRIPT_BUILTIN(F_ObjectSetSprite)
{
    CObject* object = ObjectStrict(args, 0);
    // Read as a plain integer and stored without a lookup in the sprite table, so a negative
    // number can be stored too.
    const int32_t sprite = KQGetInt32(args, 1);
    if (object != nullptr) object->m_spriteIndex = sprite;
}

SCRIPT_BUILTIN(F_ObjectSetMask)
{
    CObject* object = ObjectStrict(args, 0);
    const int32_t mask = KQGetInt32(args, 1);
    if (object != nullptr) object->m_maskIndex = mask;
}

SCRIPT_BUILTIN(F_ObjectSetSolid)
{
    ObjectSetFlag(args, OBJECT_SOLID);
}

SCRIPT_BUILTIN(F_ObjectSetVisible)
{
    ObjectSetFlag(args, OBJECT_VISIBLE);
}

SCRIPT_BUILTIN(F_ObjectSetPersistent)
{
    ObjectSetFlag(args, OBJECT_PERSISTENT);
}

// ---- stubs ---------------------------------------------------------------------------------------

// The cache sizes have no meaning here.
SCRIPT_BUILTIN(F_SetCacheSize)
{
    ScriptReal(result, 0);
}

// The first argument is read only for the check KQGetRef makes; its value is dropped, and the
// answer is 0 whatever is passed.
SCRIPT_BUILTIN(F_SpriteGetTpe)
{
    (void)KQGetRef(args, 0, kScriptSpriteRef, g_NumberOfSprites, reinterpret_cast<void* const*>(g_Sprites),
                   false, false);
    // Stored before the second argument is checked, so result is already 0 when the error is
    // raised. The error counts arguments from 0, so its 1 means the second one.
    ScriptReal(result, 0);
    if (argc < 2 || ScriptKindOf(args[1]) != VALUE_REAL)
        KQError("%s argument %d should be a Real!", Code_Function_GetName(g_pCurrentBuiltin), 1);
}

#undef SCRIPT_BUILTIN

// Ties the names scripts use to the functions above. A new built-in needs a row here to be part of
// the list, and one function may serve several names, as F_SetCacheSize does for three.
const ResourceBuiltin kResourceScriptBuiltins[] = {
    {"sprite_set_cache_size", F_SetCacheSize},
    {"sprite_set_cache_size_ext", F_SetCacheSize},
    {"font_set_cache_size", F_SetCacheSize},
    {"sprite_get_tpe", F_SpriteGetTpe},
    {"script_exists", F_ScriptExists},
    {"script_get_name", F_ScriptGetName},
    {"script_execute", F_ScriptExecute},
    {"script_execute_ext", F_ScriptExecuteExt},
    {"path_exists", F_PathExists},
    {"path_get_name", F_PathGetName},
    {"path_get_length", F_PathGetLength},
    {"path_get_kind", F_PathGetKind},
    {"path_get_closed", F_PathGetClosed},
    {"path_get_precision", F_PathGetPrecision},
    {"path_get_number", F_PathGetNumber},
    {"path_get_point_x", F_PathGetPointX},
    {"path_get_point_y", F_PathGetPointY},
    {"path_get_point_speed", F_PathGetPointSpeed},
    {"path_get_x", F_PathGetX},
    {"path_get_y", F_PathGetY},
    {"path_get_speed", F_PathGetSpeed},
    {"path_set_kind", F_PathSetKind},
    {"path_set_closed", F_PathSetClosed},
    {"path_set_precision", F_PathSetPrecision},
    {"path_add", F_PathAdd},
    {"path_duplicate", F_PathDuplicate},
    {"path_assign", F_PathAssign},
    {"path_append", F_PathAppend},
    {"path_delete", F_PathDelete},
    {"path_add_point", F_PathAddPoint},
    {"path_insert_point", F_PathInsertPoint},
    {"path_change_point", F_PathChangePoint},
    {"path_delete_point", F_PathDeletePoint},
    {"path_clear_points", F_PathClearPoints},
    {"path_reverse", F_PathReverse},
    {"path_mirror", F_PathMirror},
    {"path_flip", F_PathFlip},
    {"path_rotate", F_PathRotate},
    {"path_rescale", F_PathRescale},
    {"path_shift", F_PathShift},
    {"timeline_exists", F_TimelineExists},
    {"timeline_get_name", F_TimelineGetName},
    {"timeline_add", F_TimelineAdd},
    {"timeline_delete", F_TimelineDelete},
    {"timeline_moment_clear", F_TimelineMomentClear},
    {"timeline_clear", F_TimelineClear},
    {"timeline_moment_add_script", F_TimelineMomentAddScript},
    {"timeline_size", F_TimelineSize},
    {"timeline_max_moment", F_TimelineMaxMoment},
    {"object_exists", F_ObjectExists},
    {"object_get_name", F_ObjectGetName},
    {"object_get_sprite", F_ObjectGetSprite},
    {"object_get_solid", F_ObjectGetSolid},
    {"object_get_visible", F_ObjectGetVisible},
    {"object_get_persistent", F_ObjectGetPersistent},
    {"object_get_mask", F_ObjectGetMask},
    {"object_get_parent", F_ObjectGetParent},
    {"object_get_physics", F_ObjectGetPhysics},
    {"object_is_ancestor", F_ObjectIsAncestor},
    {"object_set_sprite", F_ObjectSetSprite},
    {"object_set_solid", F_ObjectSetSolid},
    {"object_set_visible", F_ObjectSetVisible},
    {"object_set_persistent", F_ObjectSetPersistent},
    {"object_set_mask", F_ObjectSetMask},
};
} // namespace

// The one function here visible outside the unnamed namespace. The table has static storage, so it
// outlives any list made from it.
ResourceBuiltinList ResourceScript_Builtins()
{
    return ResourceList(kResourceScriptBuiltins);
}
