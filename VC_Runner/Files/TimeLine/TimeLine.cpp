/*
 * Holds the timeline table, fills it from the TMLN chunk and runs single moments on instances.
 * Each timeline keeps two parallel arrays, times and codes, and the look-ups by time are binary
 * searches that rely on ascending times. A code is either an owned event pointer or a script id
 * marked by its low bit, and each release of a code passes through FreeMomentCode. Since a running
 * moment may delete its own timeline, events released during a run are parked and deleted when the
 * outermost run ends.
 */
#include "TimeLine/TimeLine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Object/Object_Class.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Load.h"

namespace
{
// The table: a timeline pointer and a name per slot; names made at run time are owned.
struct TimeLineTable
{
    // The three vectors are parallel and must always change together; a null timeline marks an
    // empty slot.
    std::vector<CTimeLine*> timelines;
    std::vector<const char*> names;
    // True for names from MEM_ALLOC, which the table must free; false for names read from the data
    // file, which it must not.
    std::vector<bool> ownedNames;
};
TimeLineTable g_timelines;

// Resets the owned flag along with the pointer, so that a second call for the same slot frees
// nothing.
void FreeTimeLineName(int32_t index)
{
    if (g_timelines.ownedNames[index]) MEM_FREE(const_cast<char*>(g_timelines.names[index]));
    g_timelines.names[index] = nullptr;
    g_timelines.ownedNames[index] = false;
}

// While a moment runs, the moment codes that its code clears or deletes are kept until it has
// returned: the running one among them is still being executed.
struct MomentRunState
{
    // Counts nested runs, as one moment's code can lead to another moment being performed.
    int32_t depth = 0;
    std::vector<CEvent*> retired;
};
MomentRunState g_momentRun;

void DeleteMomentEvent(CEvent* event)
{
    delete event->code;
    delete event;
}

// Odd codes are script ids and 0 is no code, so only event pointers are deleted. While any moment
// runs, the event is queued instead, because it may be the one executing.
void FreeMomentCode(TimeLineMomentCode code)
{
    if (code == 0 || TimeLine_IsScriptCode(code)) return;
    CEvent* event = reinterpret_cast<CEvent*>(code);
    if (g_momentRun.depth > 0)
        g_momentRun.retired.push_back(event);
    else
        DeleteMomentEvent(event);
}

// Marks a moment as running for its lifetime. Being a destructor, the clean-up also happens when
// an exception leaves the moment.
class MomentRunScope
{
  public:
    MomentRunScope() { ++g_momentRun.depth; }
    ~MomentRunScope()
    {
        // An inner run leaves the queue alone, since the outer moment's event may be in it.
        if (--g_momentRun.depth > 0) return;
        std::vector<CEvent*> retired;
        // The queue is emptied before anything is deleted, so the shared list never holds pointers
        // to deleted events.
        retired.swap(g_momentRun.retired);
        for (CEvent* event : retired)
            DeleteMomentEvent(event);
    }
    MomentRunScope(const MomentRunScope&) = delete;
    MomentRunScope& operator=(const MomentRunScope&) = delete;
};

bool ValidTimeLineIndex(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(g_timelines.timelines.size());
}

// A record of `length` bytes at a file offset that must lie inside the chunk body; `at` becomes
// its body-relative position.
bool TimeLineRecordInBody(const DataChunk& chunk, uint32_t fileOffset, uint64_t length, uint32_t* at,
                          const char* what, int32_t index)
{
    // The lower bound is tested first because the unsigned subtraction would wrap for an offset
    // before the body. With a body at 1000, file offset 1040 becomes position 40.
    if (fileOffset < chunk.bodyOffset || !chunk.Contains(fileOffset - chunk.bodyOffset, length))
        return chunk.file->Fail("TMLN: %s of timeline %d at %u lies outside the chunk body", what, index,
                                fileOffset);
    *at = fileOffset - chunk.bodyOffset;
    return true;
}

// The code of a moment's action list at body position `listAt`: the first action's code index
// bound as an object event's is; an index the game's code cannot bind makes no code.
bool ReadMomentEvent(const DataChunk& chunk, uint32_t listAt, int32_t timeline, int32_t time, CEvent** out)
{
    DataList actions;
    if (!chunk.ReadList(listAt, &actions)) return false;
    // Stays -1 for an empty action list, and such a moment gets an event without code.
    int32_t codeIndex = -1;
    if (actions.count > 0)
    {
        uint32_t actionAt = 0;
        // The 36 bytes reach just past the code index, the 4-byte value at offset 32. Only the
        // first action is looked at.
        if (!TimeLineRecordInBody(chunk, actions.At(0), 36, &actionAt, "an action", timeline)) return false;
        chunk.ReadI32(actionAt + 32, &codeIndex);
    }
    CCode* code = nullptr;
    // When the game brought no code to bind to, indices are ignored silently and the event is made
    // with null code, which PerformTimelineMoment skips.
    const bool makesCode = g_CodeLoad.hasCodeChunk || g_CodeLoad.compiled;
    if (codeIndex != -1 && makesCode)
    {
        if (codeIndex >= 0 && codeIndex < Code_BindableIndexCount())
            code = new CCode(codeIndex, 0);
        else
            g_ConsoleOutput.Output("TMLN: timeline %d moment %d names code index %d of %d: it runs no code\n",
                                   timeline, time, codeIndex, Code_BindableIndexCount());
    }
    *out = new CEvent{code, timeline};
    return true;
}

// Fills the given timeline moment by moment. On failure it may already hold some, and the caller
// has to delete it.
bool ReadTimeLineEntry(const DataChunk& chunk, uint32_t entryOffset, int32_t index, CTimeLine* timeline,
                       const char** name)
{
    uint32_t at = 0;
    if (!TimeLineRecordInBody(chunk, entryOffset, 8, &at, "the entry", index)) return false;
    if (!chunk.ReadStringAt(at, name)) return false;
    uint32_t count = 0;
    chunk.ReadU32(at + 4, &count);
    // Checked before the loop, so the reads of times and offsets below stay inside the chunk
    // whatever the count says.
    if (!chunk.Contains(at + 8, static_cast<uint64_t>(count) * 8))
        return chunk.file->Fail("TMLN: timeline %d has %u moments, more than its chunk holds", index, count);
    for (uint32_t m = 0; m < count; ++m)
    {
        int32_t time = 0;
        uint32_t listOffset = 0;
        // Moments are 8 bytes each after the 8-byte header: for moment 2 the time is at 24 and the
        // list offset at 28 from the entry's start.
        chunk.ReadI32(at + 8 + m * 8, &time);
        chunk.ReadU32(at + 12 + m * 8, &listOffset);
        uint32_t listAt = 0;
        if (!TimeLineRecordInBody(chunk, listOffset, 4, &listAt, "a moment's action list", index))
            return false;
        CEvent* event = nullptr;
        if (!ReadMomentEvent(chunk, listAt, index, time, &event)) return false;
        timeline->AppendMoment(time, event);
    }
    return true;
}
} // namespace

// ---- CTimeLine -----------------------------------------------------------------------------------

CTimeLine::~CTimeLine()
{
    Clear();
}

// Codes are released through FreeMomentCode, so clearing a timeline from inside its own moment
// leaves the running event alive until it returns.
void CTimeLine::Clear()
{
    for (TimeLineMomentCode code : m_codes)
        FreeMomentCode(code);
    m_codes.clear();
    m_times.clear();
}

int32_t CTimeLine::GetMomentTime(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? m_times[index] : 0;
}

TimeLineMomentCode CTimeLine::GetMomentCode(int32_t index) const
{
    return index >= 0 && index < GetMomentCount() ? m_codes[index] : 0;
}

// Takes the first time not below the wanted one and accepts it only if equal, so with several
// equal times the lowest index is found.
int32_t CTimeLine::FindMoment(int32_t time) const
{
    const int32_t i = FirstMomentAtOrAfter(time);
    return i < GetMomentCount() && m_times[i] == time ? i : -1;
}

// With times {10, 20, 30}, 15 gives 1, 20 gives 1 and 31 gives 3, the count.
int32_t CTimeLine::FirstMomentAtOrAfter(int32_t t) const
{
    return static_cast<int32_t>(std::lower_bound(m_times.begin(), m_times.end(), t) - m_times.begin());
}

// One before the first time greater than t: with {10, 20, 30}, 15 gives 0, 20 gives 1 and 5 gives
// -1.
int32_t CTimeLine::LastMomentAtOrBefore(int32_t t) const
{
    return static_cast<int32_t>(std::upper_bound(m_times.begin(), m_times.end(), t) - m_times.begin()) - 1;
}

void CTimeLine::AddScriptMoment(int32_t time, int32_t script)
{
    if (FindMoment(time) >= 0) return;
    // Both arrays get their new element at this same place, which keeps times sorted and each code
    // beside its time.
    const int32_t at = FirstMomentAtOrAfter(time);
    m_times.insert(m_times.begin() + at, time);
    m_codes.insert(m_codes.begin() + at, TimeLine_ScriptCode(script));
}

void CTimeLine::SetMomentScript(int32_t index, int32_t script)
{
    if (index < 0 || index >= GetMomentCount()) return;
    // The old code must be released before it is overwritten, as this slot holds the pointer to
    // it. The moment's time is unchanged.
    FreeMomentCode(m_codes[index]);
    m_codes[index] = TimeLine_ScriptCode(script);
}

void CTimeLine::ClearMoment(int32_t time)
{
    // FindMoment is -1 for a timeline without moments, where "the last moment" would not exist.
    const int32_t at = FindMoment(time);
    if (at < 0) return;
    FreeMomentCode(m_codes[at]);
    const int32_t count = GetMomentCount();
    // Clearing 10 from times {10, 20, 30} with codes {a, b, c} gives times {20, 30, 30} and codes
    // {b, c, none}.
    for (int32_t i = at; i + 1 < count; ++i)
    {
        m_codes[i] = m_codes[i + 1];
        m_times[i] = m_times[i + 1];
    }
    // The last code now also sits one place lower, or was freed just above if it was the one
    // cleared; leaving it here would free the same event twice.
    m_codes[count - 1] = 0;
}

// From here on the event belongs to the timeline. Its aligned address has a clear low bit, which
// is what tells it from a script code.
void CTimeLine::AppendMoment(int32_t time, CEvent* event)
{
    m_times.push_back(time);
    m_codes.push_back(reinterpret_cast<TimeLineMomentCode>(event));
}

// ---- The table -----------------------------------------------------------------------------------

void TimeLine_Init()
{
    TimeLine_FreeAll();
}

void TimeLine_FreeAll()
{
    for (int32_t i = 0; i < static_cast<int32_t>(g_timelines.timelines.size()); ++i)
    {
        delete g_timelines.timelines[i];
        FreeTimeLineName(i);
    }
    // Drops the slots too, so the count becomes 0, unlike TimeLine_Delete, which keeps it.
    g_timelines = TimeLineTable{};
}

bool TMLN_Load(const DataChunk& chunk)
{
    g_NullOutput.Output("TMLN_Load()\n");
    DataList entries;
    if (!chunk.ReadList(0, &entries)) return false;
    // A second TMLN chunk replaces the first.
    TimeLine_FreeAll();
    // Slots are indexed with signed 32-bit numbers, so the count is capped to that range.
    const int32_t count = static_cast<int32_t>(std::min<uint32_t>(entries.count, INT32_MAX));
    g_timelines.timelines.assign(count, nullptr);
    // Names from the file are stored as pointers only and stay marked as not owned.
    g_timelines.names.assign(count, nullptr);
    g_timelines.ownedNames.assign(count, false);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = entries.At(static_cast<uint32_t>(i));
        // The slot stays null instead of being left out, so later timelines keep the indices the
        // file gave them.
        if (offset == 0) continue;
        auto* timeline = new CTimeLine();
        const char* name = nullptr;
        if (!ReadTimeLineEntry(chunk, offset, i, timeline, &name))
        {
            // This timeline is not in the table yet, so TimeLine_FreeAll would not reach it. A
            // failed load leaves an empty table.
            delete timeline;
            TimeLine_FreeAll();
            return false;
        }
        g_timelines.timelines[i] = timeline;
        g_timelines.names[i] = name;
    }
    return true;
}

void TimeLine_InstallChunkReader()
{
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("TMLN"), TMLN_Load);
}

void TimeLine_InstallNameHook()
{
    // Starts from the hooks already installed and changes one, so the others survive.
    ErrorNameHooks hooks = Error_GetNameHooks();
    hooks.timelineName = TimeLine_GetName;
    Error_SetNameHooks(hooks);
}

bool TimeLine_Prepare()
{
    // A copy, so fields not set below keep the values they had on entry.
    RunningEvent context = g_RunningEvent;
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
    {
        const CTimeLine* timeline = g_timelines.timelines[i];
        if (timeline == nullptr) continue;
        context.object = i;
        context.type = RUNNING_EVENT_TIMELINE;
        Error_SetRunningEvent(context);
        for (int32_t m = 0; m < timeline->GetMomentCount(); ++m)
        {
            context.number = timeline->GetMomentTime(m);
            Error_SetRunningEvent(context);
        }
    }
    return true;
}

int32_t TimeLine_Count()
{
    return static_cast<int32_t>(g_timelines.timelines.size());
}

bool TimeLine_Exists(int32_t index)
{
    return TimeLine_Data(index) != nullptr;
}

CTimeLine* TimeLine_Data(int32_t index)
{
    return ValidTimeLineIndex(index) ? g_timelines.timelines[index] : nullptr;
}

const char* TimeLine_GetName(int32_t index)
{
    if (!TimeLine_Exists(index) || g_timelines.names[index] == nullptr) return "<undefined>";
    return g_timelines.names[index];
}

int32_t TimeLine_Find(const char* name)
{
    if (name == nullptr) return -1;
    // Empty slots, and filled ones without a name, are passed over before the case-sensitive
    // comparison.
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
        if (g_timelines.timelines[i] != nullptr && g_timelines.names[i] != nullptr &&
            std::strcmp(g_timelines.names[i], name) == 0)
            return i;
    return -1;
}

void TimeLine_GetIndices(std::vector<int32_t>* indices)
{
    for (int32_t i = 0; i < TimeLine_Count(); ++i)
        if (g_timelines.timelines[i] != nullptr) indices->push_back(i);
}

int32_t TimeLine_CountFilled()
{
    int32_t filled = 0;
    for (const CTimeLine* t : g_timelines.timelines)
        if (t != nullptr) ++filled;
    return filled;
}

int32_t TimeLine_Add()
{
    const int32_t index = TimeLine_Count();
    // The prefix takes 13 characters and an index at most 10, so with the terminator 24 bytes
    // suffice. With 3 slots the name is "__newtimeline3" and the result 3.
    char text[32];
    const int length = std::snprintf(text, sizeof(text), "__newtimeline%d", index);
    // Must come from MEM_ALLOC, because FreeTimeLineName returns owned names with MEM_FREE.
    char* name = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    std::memcpy(name, text, static_cast<size_t>(length) + 1);
    g_timelines.timelines.push_back(new CTimeLine());
    g_timelines.names.push_back(name);
    g_timelines.ownedNames.push_back(true);
    return index;
}

bool TimeLine_Delete(int32_t index)
{
    if (!TimeLine_Exists(index)) return false;
    delete g_timelines.timelines[index];
    FreeTimeLineName(index);
    const int32_t last = TimeLine_Count() - 1;
    // Deleting slot 0 of {A, B, C} leaves {B, C, empty}, so indices held elsewhere for later
    // timelines now mean their neighbour. The owned flag has to move with its name.
    for (int32_t i = index; i < last; ++i)
    {
        g_timelines.timelines[i] = g_timelines.timelines[i + 1];
        g_timelines.names[i] = g_timelines.names[i + 1];
        g_timelines.ownedNames[i] = g_timelines.ownedNames[i + 1];
    }
    // The last timeline and name were moved down, so clearing their old slot keeps them from being
    // freed twice.
    g_timelines.timelines[last] = nullptr;
    g_timelines.names[last] = nullptr;
    g_timelines.ownedNames[last] = false;
    return true;
}

// ---- Performing a moment -------------------------------------------------------------------------

void PerformTimelineMoment(QFLObject* instance, QFLObject* other, int32_t timeline, int32_t moment)
{
    if (Run_PendingRoom != ROOM_CODE_NONE) return;
    const CTimeLine* data = TimeLine_Data(timeline);
    if (data == nullptr) return;
    const TimeLineMomentCode code = data->GetMomentCode(moment);
    if (code == 0) return;
    const CEvent* event = TimeLine_IsScriptCode(code) ? nullptr : reinterpret_cast<const CEvent*>(code);
    // An event without code ends here, before the event context is touched.
    if (event != nullptr && event->code == nullptr) return;

    RunningEvent context = g_RunningEvent;
    context.object = timeline;
    context.type = RUNNING_EVENT_TIMELINE;
    // Read before the code runs: the moment may delete its timeline, and the timeline is not used
    // after this line.
    context.number = data->GetMomentTime(moment);
    context.action = 0;
    RunningEventScope running(context);
    // Declared after the context scope, so it ends first: retired events are deleted before the
    // previous event context returns.
    MomentRunScope run;
    if (event != nullptr)
    {
        Event_Execute(event, instance, other);
        return;
    }
    // Undoes the id * 2 + 1 packing: script 7 is stored as 15, and 15 >> 1 is 7 again. Ids below
    // 100000 are then moved up by 100000, so 7 is performed as 100007, while 100007 stays as it
    // is.
    int32_t id = static_cast<int32_t>(code >> 1);
    if (id < 100000) id += 100000;
    RValue result;
    Script_Perform(id, instance, other, 0, &result, nullptr);
}
