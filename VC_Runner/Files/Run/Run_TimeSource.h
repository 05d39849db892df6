// Time sources: script callbacks called after a period, once, a number of times or for ever. The
// sources form a tree under three roots (the global source in real time, the game source in step
// time, which the game can pause, and a hidden root for deferred calls); time flows from each
// root to every source below it, and pausing or stopping a source acts on its whole subtree.
// Scripts address sources by id through the registry; every by-id operation tells an unknown id on
// the console and changes nothing. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Code/Code_Value.h"
#include "Platform/HashMap.h"

struct QFLArray;
class QFLObject;

// The reference type of time-source values.
constexpr int32_t TIMESOURCE_REF_TYPE = 0x8000005;

// The ids of the roots; the deferred-call root is not registered.
constexpr int32_t TIMESOURCE_GLOBAL = 0;
constexpr int32_t TIMESOURCE_GAME = 1;
constexpr int32_t TIMESOURCE_DEFERRED_ROOT = 2;

// Node kinds: 0 and 1 are the built-in roots, 2 and 3 the user kinds; 1 and 2 have a state.
constexpr int32_t TIMESOURCE_KIND_STATELESS_ROOT = 0;
constexpr int32_t TIMESOURCE_KIND_GAME_ROOT = 1;
constexpr int32_t TIMESOURCE_KIND_SCRIPT = 2;
constexpr int32_t TIMESOURCE_KIND_DEFERRED = 3;

constexpr int32_t TIMESOURCE_STATE_INITIAL = 0;
constexpr int32_t TIMESOURCE_STATE_ACTIVE = 1;
constexpr int32_t TIMESOURCE_STATE_PAUSED = 2;
constexpr int32_t TIMESOURCE_STATE_STOPPED = 3;

constexpr int32_t TIMESOURCE_UNITS_SECONDS = 0;
constexpr int32_t TIMESOURCE_UNITS_FRAMES = 1;

// Nearest fires in the frame closest to the expiry (possibly a little early); after fires in the
// first frame at or past it.
constexpr int32_t TIMESOURCE_EXPIRY_NEAREST = 0;
constexpr int32_t TIMESOURCE_EXPIRY_AFTER = 1;

class TimeSourceNode;

// The time a root has handed to its tree. Every node below a root receives the same time in a
// frame, so a source keeps the reading at which its elapsed time was last set rather than being
// ticked one by one: its elapsed time is that value plus what the clock gained since while it is
// active.
struct TimeSourceClock
{
    int64_t micros = 0;    // handed over so far
    int64_t frames = 0;    // phases so far
    int64_t lastDelta = 0; // the time of the current frame: the frame delta of every node below
};

// Which clock reading a child's wake time is compared with: frames, microseconds, or microseconds
// less the half frame by which a nearest source may fire early.
constexpr uint8_t TIMESOURCE_WAKE_FRAMES = 0;
constexpr uint8_t TIMESOURCE_WAKE_MICROS = 1;
constexpr uint8_t TIMESOURCE_WAKE_MICROS_NEAREST = 2;
constexpr uint8_t TIMESOURCE_WAKE_CLOCKS = 3;

// A node's children in creation order (and so in ascending id order, ids never being reused), their
// ids beside them and a count of the removals: the expiry pass finds its place again by id after a
// removal, without reading a node it did not see alive. Beside each child is its wake time, the
// earliest reading of its clock at which it may fire: the lowest value when the pass must look at
// the child every frame (it has children or is to be removed), the highest when it cannot fire. The
// pass scans these and reads a child only when its wake time has come. Every change to a child's
// state, timing, destroy mark or children refreshes its entry.
struct TimeSourceChildren
{
    std::vector<TimeSourceNode*> nodes;
    std::vector<int32_t> ids;
    std::vector<int64_t> wakeAt;
    std::vector<uint8_t> wakeClock;
    uint32_t wakeClockCounts[TIMESOURCE_WAKE_CLOCKS] = {}; // how many children read each
    uint32_t removals = 0;
    // The pass's room for the positions of the due children (never smaller than the list), and the
    // position of the child whose turn it is: a refresh of a later one's wake time marks what the
    // pass gathered stale.
    std::vector<uint32_t> due;
    size_t watchAfter = SIZE_MAX;
    bool watchHit = false;

    // The wake clock every child reads, or TIMESOURCE_WAKE_CLOCKS when they differ.
    uint8_t OnlyWakeClock() const
    {
        for (uint8_t c = 0; c < TIMESOURCE_WAKE_CLOCKS; ++c)
            if (wakeClockCounts[c] == ids.size()) return c;
        return TIMESOURCE_WAKE_CLOCKS;
    }
};

// A node of the tree; it owns its children.
class TimeSourceNode
{
  public:
    TimeSourceNode(int32_t kind, int32_t id, int32_t state) : m_kind(kind), m_id(id), m_state(state) {}
    // Deletes every child (each deletes its own subtree).
    virtual ~TimeSourceNode();
    TimeSourceNode(const TimeSourceNode&) = delete;
    TimeSourceNode& operator=(const TimeSourceNode&) = delete;

    const std::vector<TimeSourceNode*>& Children() const;
    bool HasChildren() const { return m_childList != nullptr && !m_childList->nodes.empty(); }
    // Appends a new child (its id above every child's).
    void AddChild(TimeSourceNode* child);
    // The node itself: deletes every child and empties the list; else deletes that child and
    // closes the gap.
    void RemoveChild(TimeSourceNode* child);
    // The parent; a root is its own.
    virtual TimeSourceNode* Parent() { return this; }
    // A root adds the time to its frame delta; a source reads its time from its root's clock.
    virtual void Tick(int64_t) {}
    // The first node of the subtree (depth first, children in order) whose callback runs, or null.
    virtual TimeSourceNode* FindRunning();
    // Marks the node destroyed (a root has no mark); with `recursive`, every node below it too.
    virtual void MarkDestroyed(bool recursive);
    // Stateful kinds: state 1 on the node and its whole subtree.
    virtual void Start();
    bool IsUserKind() const { return m_kind >= TIMESOURCE_KIND_SCRIPT; }
    bool IsStateful() const
    {
        return m_kind == TIMESOURCE_KIND_GAME_ROOT || m_kind == TIMESOURCE_KIND_SCRIPT;
    }

    TimeSourceChildren* m_childList = nullptr; // made with the first child
    int32_t m_kind;
    int32_t m_id;
    int32_t m_state;
    bool m_destroyPending = false; // user kinds: removed by the expiry pass
};

// One of the three roots: what Run_Tick and the step hand it this frame, and its clock.
class TimeSourceRoot final : public TimeSourceNode
{
  public:
    using TimeSourceNode::TimeSourceNode;
    void Tick(int64_t delta) override { m_frameDelta += delta; }
    // The frame delta goes to the tree: the clock gains it and one frame.
    void PassTime();

    int64_t m_frameDelta = 0;
    TimeSourceClock m_clock;
};

// What a callback call is made of: the callee, the collector holder of a method callee, the private
// copy of the arguments and the pointers to its items. A set that a callback replaces while it runs
// is kept until the call has returned.
struct TimeSourceCall
{
    QFLObject* methodHolder = nullptr;
    QFLArray* arguments = nullptr;
    RValue** argumentPointers = nullptr;
    int32_t argumentCount = 0;
};

// A script time source (kind 2) or a deferred call (kind 3). Every child of a node is one. Its
// state, timing and destroy mark are written through the members below, which keep its wake time
// in its parent's list.
class alignas(64) TimeSource final : public TimeSourceNode
{
  public:
    TimeSource(int32_t kind, int32_t id, TimeSourceNode* parent);
    // Releases the callback and the argument copy, then deletes the subtree.
    ~TimeSource() override;
    // The nodes come from blocks that hand them out in address order (see the pool).
    static void* operator new(size_t size);
    static void operator delete(void* node);

    TimeSourceNode* Parent() override { return m_parent; }
    TimeSourceNode* FindRunning() override;
    void MarkDestroyed(bool recursive) override;
    // A finished source is reset first.
    void Start() override;

    // The clock of the root above the source.
    const TimeSourceClock& Clock() const;
    // Time accumulated in the current period (microseconds or frames): an active source gains the
    // clock's time, or a frame a phase.
    int64_t Elapsed(const TimeSourceClock& clock) const
    {
        return m_state == TIMESOURCE_STATE_ACTIVE ? m_elapsedBase + (Reading(clock) - m_clockMark)
                                                  : m_elapsedBase;
    }
    int64_t Elapsed() const { return Elapsed(Clock()); }
    void SetElapsed(int64_t elapsed, const TimeSourceClock& clock)
    {
        m_elapsedBase = elapsed;
        m_clockMark = Reading(clock);
        RefreshWake();
    }
    void SetElapsed(int64_t elapsed) { SetElapsed(elapsed, Clock()); }
    // Changes the state, keeping the elapsed time.
    void SetState(int32_t state);

    // Whether the source fires in this frame's expiry pass.
    bool Expired(const TimeSourceClock& clock) const
    {
        const int64_t elapsed = Elapsed(clock);
        if (elapsed >= m_period) return true;
        if (m_units != TIMESOURCE_UNITS_SECONDS || m_expiry != TIMESOURCE_EXPIRY_NEAREST) return false;
        // Firing now is nearer the exact expiry than firing in the next frame: 2r < delta.
        const int64_t remaining = m_period - elapsed;
        return remaining < clock.lastDelta / 2 + clock.lastDelta % 2;
    }
    // Counts the repetition, moves the period on (a script source stops, a deferred call is marked
    // destroyed, after the last one) and calls the callback with the global object as self and
    // other.
    void Fire(const TimeSourceClock& clock);
    // Writes the source's wake time into its parent's child list (nothing while it is not there).
    // Every change to what Expired reads, to the destroy mark or to the children calls it.
    void RefreshWake();
    // Stores a validated configuration (the period already in microseconds or frames).
    void Configure(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
                   int32_t expiry, int64_t period);
    // State 0 on the subtree; elapsed 0, the repetitions counted from the start.
    void Reset();

    int32_t m_units = TIMESOURCE_UNITS_SECONDS;
    int32_t m_expiry = TIMESOURCE_EXPIRY_AFTER;
    int64_t m_elapsedBase = 0; // the elapsed time at the clock reading below
    int64_t m_clockMark = 0;
    int64_t m_period = 1;
    int32_t m_inCallback = 0;
    uint32_t m_slot = 0; // where the source last was in its parent's list
    TimeSourceNode* m_parent;
    RValue m_callback = RValue::MakeUnset();
    TimeSourceCall m_call;
    int64_t m_repetitions = 1;
    int64_t m_repetitionsRemaining = 1;
    int64_t m_repetitionsCompleted = 0;

  private:
    int64_t Reading(const TimeSourceClock& clock) const
    {
        return m_units == TIMESOURCE_UNITS_FRAMES ? clock.frames : clock.micros;
    }
    // Releases a call set, or keeps it for the end of the running call.
    void ReleaseCall(const TimeSourceCall& call);
    std::vector<TimeSourceCall> m_retired; // sets replaced while the callback ran
};

// The roots, the id registry and the id counter. Ids 0 and 1 name the global and the game source from start-up; the
// map holds the script sources. Made by static initialisation, which allocates nothing.
struct TimeSourceTableState
{
    TimeSourceRoot global{TIMESOURCE_KIND_STATELESS_ROOT, TIMESOURCE_GLOBAL, TIMESOURCE_STATE_INITIAL};
    TimeSourceRoot game{TIMESOURCE_KIND_GAME_ROOT, TIMESOURCE_GAME, TIMESOURCE_STATE_ACTIVE};
    TimeSourceRoot deferred{TIMESOURCE_KIND_STATELESS_ROOT, TIMESOURCE_DEFERRED_ROOT,
                            TIMESOURCE_STATE_INITIAL};
    HashMap<int32_t, TimeSourceNode*> ids{64};
    int32_t nextId = 3;

    // The node registered under the id, or null.
    TimeSourceNode* Find(int32_t id);
};
TimeSourceTableState& TimeSource_Table();

// Checks a configuration, in this order: the units, the period (clipped or truncated with a
// warning), the callback (a method or function), the arguments (null, or an array), the
// repetitions (-1 or at least 1) and the expiry type. A failure raises a script error; where that
// returns (quiet-error mode) the remaining checks still run and the result is false. `period` gets
// the stored period: frames, or microseconds.
bool TimeSource_Validate(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
                         int32_t expiry, double period, int64_t* storedPeriod);

// A new script source in state 0 under the parent; its id, or -1.
int32_t TimeSource_Create(int32_t parent, int32_t units, const RValue* callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiry, double period);
void TimeSource_Destroy(int32_t id);
void TimeSource_DestroyTree(int32_t id);
void TimeSource_Start(int32_t id);
void TimeSource_Stop(int32_t id);
void TimeSource_Pause(int32_t id);
void TimeSource_Resume(int32_t id);
void TimeSource_Reset(int32_t id);
void TimeSource_Reconfigure(int32_t id, int32_t units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int32_t expiry, double period);
// The getters give -1 for an unknown id or a kind that has no such value.
double TimeSource_GetPeriod(int32_t id);
int64_t TimeSource_GetRepsCompleted(int32_t id);
int64_t TimeSource_GetRepsRemaining(int32_t id);
int32_t TimeSource_GetUnits(int32_t id);
double TimeSource_GetTimeRemaining(int32_t id);
int32_t TimeSource_GetState(int32_t id);
int32_t TimeSource_GetParent(int32_t id);
const std::vector<TimeSourceNode*>* TimeSource_GetChildren(int32_t id);
// True when the id is registered (no message otherwise).
bool TimeSource_Exists(int32_t id);
// Installs the check of time source references: the time source exists.
void TimeSource_InstallRefValidator();
// A running deferred call under the hidden root (not registered); its id, or -1.
int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool repeat, double period);
void TimeSource_CallCancel(int32_t id);
// Deferred calls plus registered sources, less the two built-ins.
int32_t TimeSource_Count();
// Every source under every root goes and every id but 0 and 1 is unregistered (game end and
// restart); the game source is active again and the roots hold no time.
void TimeSource_FreeAll();
// Every pending deferred call goes (the game's end).
void TimeSource_DeleteDeferredCalls();
// The real time since the previous tick, for the global source and the deferred-call root.
void TimeSource_AdvanceRealTime(int64_t micros);

double Time_SecondsToBpm(double x);
double Time_BpmToSeconds(double x);
