// Timelines: lists of moments (at step T of the timeline, run this code), the table of timelines
// with their names, the TMLN chunk reader, the moment look-ups of the frame's timeline phase and
// performing one moment. Every accessor is bounded: an index outside the table or outside a
// timeline's moments gives null, false, "<undefined>", 0 or -1, never a read outside.
#pragma once

#include <cstdint>
#include <vector>

class QFLObject;
struct CEvent;
struct DataChunk;

// A moment's code: 0 (none), a CEvent pointer (moments from the data file), or a script id stored
// as id * 2 + 1 (odd; moments added at run time).
using TimeLineMomentCode = uintptr_t;

constexpr TimeLineMomentCode TimeLine_ScriptCode(int32_t script)
{
    return static_cast<TimeLineMomentCode>(static_cast<uint32_t>(script)) * 2 + 1;
}
constexpr bool TimeLine_IsScriptCode(TimeLineMomentCode code)
{
    return (code & 1) != 0;
}

class CTimeLine
{
  public:
    CTimeLine() = default;
    // Frees every moment code.
    ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Frees every moment code (a CEvent is deleted; script ids are not pointers); no moments then.
    void Clear();
    int32_t GetMomentCount() const { return static_cast<int32_t>(m_codes.size()); }
    // The moment's time; 0 outside 0..count - 1.
    int32_t GetMomentTime(int32_t index) const;
    // The moment's code; 0 (none) outside 0..count - 1.
    TimeLineMomentCode GetMomentCode(int32_t index) const;
    // The index of the moment with exactly that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // The lowest index whose time >= t; the count when there is none.
    int32_t FirstMomentAtOrAfter(int32_t t) const;
    // The highest index whose time <= t; -1 when there is none.
    int32_t LastMomentAtOrBefore(int32_t t) const;
    // Inserts a script moment at its sorted place; nothing when a moment with that time exists.
    void AddScriptMoment(int32_t time, int32_t script);
    // Makes the script the code of moment `index` (its old code freed); nothing outside
    // 0..count - 1.
    void SetMomentScript(int32_t index, int32_t script);
    // Drops the code of the moment with exactly that time: later codes move down one place and the
    // last code entry becomes empty, later times likewise; the moment count does not change (the
    // last entry keeps a time but runs nothing). Nothing when no moment has that time.
    void ClearMoment(int32_t time);
    // Appends a moment read from the data file (the timeline takes the event). The times of the
    // file are taken as they come.
    void AppendMoment(int32_t time, CEvent* event);

  private:
    std::vector<TimeLineMomentCode> m_codes;
    std::vector<int32_t> m_times;
};

// The table: an empty one (the start of the chunk pass), and freeing it (every timeline and the
// names made at run time).
void TimeLine_Init();
void TimeLine_FreeAll();
// The TMLN chunk: count N, then N entry offsets (0: an empty slot). An entry: name, moment count
// M, then M pairs {time, offset of the action list}. A moment's code is made from its first
// action as an object event's is; a code index the game's code cannot bind leaves the moment
// without code. False, with the reason as the file's error, when a record reaches outside the
// chunk.
bool TMLN_Load(const DataChunk& chunk);
// Installs TMLN_Load into the chunk pass and TimeLine_GetName as the error report's name hook.
void TimeLine_InstallChunkReader();
void TimeLine_InstallNameHook();
// Walks every moment with the timeline's event context (PrepareGame); true, as there is nothing
// to compile.
bool TimeLine_Prepare();

int32_t TimeLine_Count();
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Data(int32_t index);
// The name, or "<undefined>" for an empty or invalid slot.
const char* TimeLine_GetName(int32_t index);
// The lowest filled index with exactly that name, else -1.
int32_t TimeLine_Find(const char* name);
void TimeLine_GetIndices(std::vector<int32_t>* indices);
int32_t TimeLine_CountFilled();
// A new empty timeline in a new last slot, named "__newtimeline<index>"; returns the index.
int32_t TimeLine_Add();
// Deletes the timeline; every later timeline and name moves down one slot and the last slot
// becomes empty (the slot count stays). False for an empty or invalid index.
bool TimeLine_Delete(int32_t index);

// Runs one moment on the instance: nothing while a room change is pending, for a missing timeline
// or a moment without code. The event context (event_object, event_type, event_number) names the
// timeline, type 100000 and the moment's time while it runs and is restored however the moment
// ends. A script moment is a script call with no arguments; exceptions pass through.
void PerformTimelineMoment(QFLObject* instance, QFLObject* other, int32_t timeline, int32_t moment);
