/*
 * Runs timers arranged as trees under three roots, each root with its own clock. Once per frame
 * Run_TimeSources moves all the clocks on and then walks each tree, firing the active sources
 * whose period has elapsed and deleting those marked for destruction. To keep that walk short, a
 * parent holds arrays parallel to its children with the time at which each next needs a look, and
 * RefreshWake must run after any change that affects it. Callbacks may create, change or destroy
 * sources while the walk is under way, so a node with a running callback in its subtree is marked
 * instead of deleted, and a call's replaced resources are kept until it returns. Script sources
 * are found through the id table; deferred calls are not in it and are found by searching their
 * own tree.
 */
#include "Run/Run_TimeSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_RefValid.h"
#include "Code/GC_Bookkeeping.h"
#include "Object/JS_Object.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/Assert.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Phases.h"

namespace
{
// The longest period that converts to int64 microseconds.
constexpr double kTimeSourceMaxPeriod = 9.223372036854775e18;
// How many of the children due next the expiry pass fetches ahead of the one it handles.
constexpr int32_t kTimeSourceFetchAhead = 4;

// Keeps a method callback alive: a collector root whose mark queues the method.
class TimeSourceMethodHolder final : public QFLObject
{
  public:
    // The constructor makes the holder a root itself, so dropping that root with GC_RemoveRoot, as
    // ReleaseCall does, ends its hold on the method.
    explicit TimeSourceMethodHolder(QFLObject* method) : QFLObject(0, VALUE_UNSET), m_method(method)
    {
        Register();
        m_objectKind = OBJECT_KIND_HOLDER;
        GC_WriteBarrier(this, method);
        GC_AddRoot(this);
    }
    bool Mark(uint32_t* bitmap, int32_t bits) override
    {
        if (!QFLObject::Mark(bitmap, bits)) return false;
        if (m_method != nullptr) GC_MarkDirty(m_method, 0);
        return true;
    }
    void FreeMembers(bool keepHash) override
    {
        ClearMembers(keepHash, nullptr);
        delete this;
    }
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override
    {
        // With a batch the object must outlive this call, since the batch is handed the delete.
        ClearMembers(keepHash, batch);
        if (batch == nullptr)
            delete this;
        else
            batch->AddDelete(this);
    }

  private:
    QFLObject* m_method;
};

TimeSourceNode* LookUpTimeSource(int32_t id)
{
    // Also finds the global and game roots by their fixed ids, but not a deferred call, whose id
    // is never entered in the table.
    TimeSourceNode* node = TimeSource_Table().Find(id);
    if (node == nullptr)
        g_ConsoleOutput.Output("Error: Index %d does not correspond to an existing time source\n", id);
    return node;
}

TimeSource* LookUpUserTimeSource(int32_t id)
{
    // Gives null without a console line for a built-in root; only an unknown id is reported.
    TimeSourceNode* node = LookUpTimeSource(id);
    return node != nullptr && node->IsUserKind() ? static_cast<TimeSource*>(node) : nullptr;
}

// Calls f(node) for the node and every node below it, depth first.
template <typename F> void ForEachInTimeSourceTree(TimeSourceNode* node, F&& f)
{
    // The loop below runs over the live child list, so f must not add or remove children of a node
    // being visited.
    f(node);
    for (TimeSourceNode* child : node->Children())
        ForEachInTimeSourceTree(child, f);
}

void SetTimeSourceTreeState(TimeSourceNode* node, int32_t state)
{
    ForEachInTimeSourceTree(node,
                            [state](TimeSourceNode* n)
                            {
                                // Sources go through SetState, which carries their elapsed time
                                // over the change. The game root has only the plain field, and the
                                // other roots are left alone.
                                if (n->IsUserKind())
                                    static_cast<TimeSource*>(n)->SetState(state);
                                else if (n->m_kind == TIMESOURCE_KIND_GAME_ROOT)
                                    n->m_state = state;
                            });
}

void UnregisterTimeSourceTree(TimeSourceNode* node)
{
    ForEachInTimeSourceTree(node,
                            [](TimeSourceNode* n)
                            {
                                // Only the lookup forgets the ids. The nodes live on until they
                                // are removed, which lets a tree vanish for scripts at once even
                                // when a running callback delays its deletion.
                                if (n->m_id != TIMESOURCE_GLOBAL && n->m_id != TIMESOURCE_GAME)
                                    TimeSource_Table().ids.Remove(n->m_id);
                            });
}

// Destroys a user source after the checks: marked while a callback in its subtree runs (the expiry
// pass removes it), else removed by its parent at once.
void RemoveOrMarkTimeSource(TimeSourceNode* node, bool tree)
{
    // Deleting here would free a node whose Fire is still on the call stack, or an ancestor of
    // one.
    if (node->FindRunning() != nullptr)
        node->MarkDestroyed(tree);
    else
        node->Parent()->RemoveChild(node);
}

TimeSourceNode* FindTimeSourceInTree(TimeSourceNode* node, int32_t id)
{
    for (TimeSourceNode* child : node->Children())
    {
        if (child->m_id == id) return child;
        if (TimeSourceNode* found = FindTimeSourceInTree(child, id)) return found;
    }
    return nullptr;
}

// The index of the live child with that id, or -1 (the ids are ascending).
int32_t FindTimeSourceChildIndex(const TimeSourceNode* parent, int32_t id)
{
    const std::vector<int32_t>& ids = parent->m_childList->ids;
    const auto at = std::lower_bound(ids.begin(), ids.end(), id);
    return at != ids.end() && *at == id ? static_cast<int32_t>(at - ids.begin()) : -1;
}

// Per wake clock, the highest wake time that has come at a root's clock this frame; a wake time
// is only a filter: the child it lets through still checks Expired itself.
struct TimeSourceWakeLimits
{
    int64_t limit[TIMESOURCE_WAKE_CLOCKS];

    explicit TimeSourceWakeLimits(const TimeSourceClock& clock)
    {
        // Frame-counted sources compare with the frame count, the others with microseconds.
        limit[TIMESOURCE_WAKE_FRAMES] = clock.frames;
        limit[TIMESOURCE_WAKE_MICROS] = clock.micros;
        // A nearest source fires when what remains is under half the frame, rounded up.
        const int64_t early = clock.lastDelta / 2 + clock.lastDelta % 2;
        // Early minus one turns "less than" into the "at most" that the pass tests. With a last
        // frame of 16667, early is 8334 and the limit is the clock plus 8333: a source with 8333
        // left is let through, one with 8334 left is not. A sum that overflows becomes the largest
        // value, which filters nothing out.
        int64_t nearest = clock.micros;
        if (early > 1 && __builtin_add_overflow(clock.micros, early - 1, &nearest))
            nearest = std::numeric_limits<int64_t>::max();
        limit[TIMESOURCE_WAKE_MICROS_NEAREST] = nearest;
    }
};

// The expiry pass over a node's children, in id order: it reads only the children whose wake time
// has come, and after any removal finds its place again by the last id it handled, so that a child
// that a callback deleted is never read. Children added while it runs (ids above the last one at
// the start) wait for the next frame. It removes the children that are (or became) destroy-pending.
void ExpireTimeSourceChildren(TimeSourceNode* node, const TimeSourceClock& clock,
                              const TimeSourceWakeLimits& wake)
{
    TimeSourceChildren* children = node->m_childList;
    if (children == nullptr || children->ids.empty()) return;
    // Ids only grow along the list, so everything added from now on lies above this one.
    const int32_t lastId = children->ids.back();
    // Compared after each child: a different count means that nodes were erased and the gathered
    // indexes no longer fit.
    uint32_t removals = children->removals;
    size_t from = 0; // where the list of due children is gathered from
    for (;;)
    {
        // The due children from `from` on, gathered without a branch per child.
        const size_t count = children->ids.size();
        const int64_t* wakeAt = children->wakeAt.data();
        const uint8_t* wakeClock = children->wakeClock.data();
        uint32_t* due = children->due.data();
        size_t dueCount = 0;
        // Mostly every child of a list reads the same clock.
        const uint8_t only = children->OnlyWakeClock();
        if (only != TIMESOURCE_WAKE_CLOCKS)
        {
            const int64_t limit = wake.limit[only];
            for (size_t i = from; i < count; ++i)
            {
                // The index is written every time, but the count moves on only for a due child, so
                // the next write replaces one that is not due. Wake times 5, 20, 9 against a limit
                // of 10 leave 0 and 2. The due array must therefore be as long as the child list,
                // which AddChild sees to.
                due[dueCount] = static_cast<uint32_t>(i);
                dueCount += wakeAt[i] <= limit ? 1 : 0;
            }
        }
        else
            for (size_t i = from; i < count; ++i)
            {
                due[dueCount] = static_cast<uint32_t>(i);
                dueCount += wakeAt[i] <= wake.limit[wakeClock[i]] ? 1 : 0;
            }
        // A callback that adds a child may move the lists: they are read through `children`.
        size_t k = 0;
        for (; k < dueCount; ++k)
        {
            const size_t at = children->due[k];
            auto* source = static_cast<TimeSource*>(children->nodes[at]);
            const int32_t id = source->m_id;
            // This child was added during the pass, and so were all behind it.
            if (id > lastId) return;
            if (k + kTimeSourceFetchAhead < dueCount)
            {
                // The index ahead is still valid, because any removal leaves this loop before
                // another child is handled.
                const char* next =
                    reinterpret_cast<const char*>(children->nodes[children->due[k + kTimeSourceFetchAhead]]);
                for (size_t line = 0; line < sizeof(TimeSource); line += 64)
                    __builtin_prefetch(next + line);
            }
            // A refresh of a later sibling's wake time (a callback started or reset it, say) makes
            // the gathered list stale.
            children->watchAfter = at;
            // Only later siblings matter: this child and those before it have had their turn this
            // frame, and looking at them again could fire them twice.
            children->watchHit = false;
            // A source already marked gets neither a call nor a walk of its children; it is just
            // removed below, with its whole subtree.
            if (!source->m_destroyPending)
            {
                if (source->m_state == TIMESOURCE_STATE_ACTIVE && source->Expired(clock)) source->Fire(clock);
                // A callback deletes no node whose callback, or whose descendant's, runs: the child
                // and its child list are still there.
                if (source->HasChildren()) ExpireTimeSourceChildren(source, clock, wake);
            }
            // Fire itself may have set the mark, as the last call of a deferred source does. The
            // removal raises the count, so the check below gathers the list again.
            if (source->m_destroyPending) node->RemoveChild(source);
            // No index is above this value, so refreshes outside a child's turn are not recorded.
            children->watchAfter = SIZE_MAX;
            if (children->removals != removals)
            {
                removals = children->removals;
                const std::vector<int32_t>& ids = children->ids;
                // Searching by id works even when the handled child is gone: with ids 3, 5, 8 and
                // 5 removed, the search in 3, 8 gives index 1, which is 8. Callbacks may have
                // removed earlier siblings too, and those shifts are covered as well.
                from = static_cast<size_t>(std::upper_bound(ids.begin(), ids.end(), id) - ids.begin());
                break;
            }
            if (children->watchHit)
            {
                // Nothing was erased, so indexes still hold and gathering goes on right behind
                // this child.
                from = at + 1;
                break;
            }
        }
        // The due list was used up without a break, so no child from the last gathering is left.
        // After a break the loop gathers again.
        if (k == dueCount) return;
    }
}

} // namespace

// ---- Nodes ---------------------------------------------------------------------------------------

TimeSourceNode::~TimeSourceNode()
{
    TimeSourceChildren* children = m_childList;
    // The list is detached first, so a lookup through this node during the deletes finds no
    // children. Each child's destructor deletes its own children in turn.
    m_childList = nullptr;
    if (children == nullptr) return;
    for (TimeSourceNode* child : children->nodes)
        delete child;
    delete children;
}

const std::vector<TimeSourceNode*>& TimeSourceNode::Children() const
{
    // One shared empty list stands in for nodes that never had a child, so callers can loop
    // without a null test.
    static const std::vector<TimeSourceNode*> kNoTimeSourceChildren;
    return m_childList != nullptr ? m_childList->nodes : kNoTimeSourceChildren;
}

namespace
{
// A user node's own wake time depends on whether it has children.
void RefreshTimeSourceParentWake(TimeSourceNode* node)
{
    if (node->IsUserKind()) static_cast<TimeSource*>(node)->RefreshWake();
}
} // namespace

void TimeSourceNode::AddChild(TimeSourceNode* child)
{
    if (m_childList == nullptr) m_childList = new TimeSourceChildren();
    TimeSourceChildren& list = *m_childList;
    // The binary search by id and the pass's handling of new children both rest on this order. It
    // holds because ids are handed out by a rising counter and each node is added right after it
    // gets its id.
    QF_ASSERT(list.ids.empty() || list.ids.back() < child->m_id);
    list.nodes.push_back(child);
    list.ids.push_back(child->m_id);
    // The placeholder is entered under the frame clock and counted there, so that RefreshWake
    // below can move the count to the right clock like any later change.
    list.wakeAt.push_back(std::numeric_limits<int64_t>::min());
    list.wakeClock.push_back(TIMESOURCE_WAKE_FRAMES);
    ++list.wakeClockCounts[TIMESOURCE_WAKE_FRAMES];
    if (list.due.size() < list.ids.size()) list.due.resize(list.ids.size());
    auto* source = static_cast<TimeSource*>(child);
    // The slot must be set before the refresh, which uses it to find the entries just appended.
    source->m_slot = static_cast<uint32_t>(list.ids.size() - 1);
    source->RefreshWake();
    // With its first child a source must be visited each frame, whatever its own state, since the
    // pass reaches the children only through it.
    if (list.nodes.size() == 1) RefreshTimeSourceParentWake(this);
}

// Deletes one child with its subtree. Passing the node itself deletes all its children instead,
// which is how the roots are emptied.
void TimeSourceNode::RemoveChild(TimeSourceNode* child)
{
    TimeSourceChildren* list = m_childList;
    if (list == nullptr) return;
    // Tells a pass running over this list that its gathered indexes are out of date.
    ++list->removals;
    if (child == this)
    {
        std::vector<TimeSourceNode*> children;
        // The nodes are moved out before any is deleted, so the list never shows a half-deleted
        // child. The list object itself stays for later children.
        children.swap(list->nodes);
        list->ids.clear();
        list->wakeAt.clear();
        list->wakeClock.clear();
        for (uint32_t& n : list->wakeClockCounts)
            n = 0;
        for (TimeSourceNode* c : children)
            delete c;
        RefreshTimeSourceParentWake(this);
        return;
    }
    auto it = std::find(list->nodes.begin(), list->nodes.end(), child);
    if (it == list->nodes.end()) return;
    // The same index is erased from all the parallel arrays. Later siblings move down by one and
    // their stored slots become stale, which RefreshWake notices and repairs.
    const auto at = it - list->nodes.begin();
    list->ids.erase(list->ids.begin() + at);
    list->wakeAt.erase(list->wakeAt.begin() + at);
    // The count is lowered while the child's clock entry can still be read.
    --list->wakeClockCounts[list->wakeClock[static_cast<size_t>(at)]];
    list->wakeClock.erase(list->wakeClock.begin() + at);
    list->nodes.erase(it);
    delete child;
    // Without children the source goes back to waking by its own period.
    if (list->nodes.empty()) RefreshTimeSourceParentWake(this);
}

void TimeSourceRoot::PassTime()
{
    // The time gathered for the frame enters the clock once and is then cleared. The frame count
    // rises by one even when that time is 0, and lastDelta keeps the length for the nearest-expiry
    // test.
    m_clock.micros += m_frameDelta;
    m_clock.frames += 1;
    m_clock.lastDelta = m_frameDelta;
    m_frameDelta = 0;
}

TimeSourceNode* TimeSourceNode::FindRunning()
{
    // Looks only below this node; TimeSource adds the test of its own callback. Null means that
    // the subtree can be deleted now.
    for (TimeSourceNode* child : Children())
        if (TimeSourceNode* running = child->FindRunning()) return running;
    return nullptr;
}

// A plain node has no mark of its own, so for a root only the nodes below it are marked and the
// root stays.
void TimeSourceNode::MarkDestroyed(bool recursive)
{
    if (!recursive) return;
    for (TimeSourceNode* child : Children())
        child->MarkDestroyed(true);
}

void TimeSourceNode::Start()
{
    SetTimeSourceTreeState(this, TIMESOURCE_STATE_ACTIVE);
}

namespace
{
// Script sources and deferred calls come from blocks of nodes handed out in address order and
// reused through a free list, so that the frame's walks over thousands of sources read memory in
// order; the blocks go when the last node does. Sanitizer builds take every node from the global
// allocator instead, so that a read of a freed node is caught.
constexpr size_t kTimeSourceBlockNodes = 256;
// Free nodes are chained through their own first bytes, so the list needs no memory. The live
// count decides when all blocks can go together.
struct TimeSourceNodePool
{
    std::vector<void*> blocks;
    void* freeList = nullptr;
    char* next = nullptr;
    char* end = nullptr;
    size_t live = 0;
};
[[maybe_unused]] TimeSourceNodePool g_timeSourcePool;
} // namespace

void* TimeSource::operator new(size_t size)
{
#ifdef QF_SANITIZER_BUILD
    return ::operator new(size, std::align_val_t(alignof(TimeSource)));
#else
    // Nodes are cut at a fixed size, so a larger derived class would overlap its neighbour.
    QF_ASSERT(size == sizeof(TimeSource));
    TimeSourceNodePool& pool = g_timeSourcePool;
    ++pool.live;
    if (pool.freeList != nullptr)
    {
        void* node = pool.freeList;
        pool.freeList = *static_cast<void**>(node);
        return node;
    }
    if (pool.next == pool.end)
    {
        // One extra alignment's worth of bytes leaves room to move the first node up to an aligned
        // address. If the alignment is 64 and the block starts 16 past a multiple, 48 bytes are
        // skipped.
        void* block = MEM_ALLOC(kTimeSourceBlockNodes * sizeof(TimeSource) + alignof(TimeSource));
        if (block == nullptr) throw std::bad_alloc();
        pool.blocks.push_back(block);
        const uintptr_t at = reinterpret_cast<uintptr_t>(block);
        pool.next = static_cast<char*>(block) +
                    (alignof(TimeSource) - at % alignof(TimeSource)) % alignof(TimeSource);
        pool.end = pool.next + kTimeSourceBlockNodes * sizeof(TimeSource);
    }
    void* node = pool.next;
    pool.next += sizeof(TimeSource);
    return node;
#endif
}

void TimeSource::operator delete(void* node)
{
#ifdef QF_SANITIZER_BUILD
    ::operator delete(node, std::align_val_t(alignof(TimeSource)));
#else
    if (node == nullptr) return;
    TimeSourceNodePool& pool = g_timeSourcePool;
    *static_cast<void**>(node) = pool.freeList;
    pool.freeList = node;
    // At the last node the blocks are returned whole. The free list points into them, so it and
    // the range for new nodes must be cleared with them.
    if (--pool.live > 0) return;
    for (void* block : pool.blocks)
        MEM_FREE(block);
    pool.blocks.clear();
    pool.freeList = nullptr;
    pool.next = pool.end = nullptr;
#endif
}

// Only records the parent; the caller has to add the node to the parent's list.
TimeSource::TimeSource(int32_t kind, int32_t id, TimeSourceNode* parent)
    : TimeSourceNode(kind, id, TIMESOURCE_STATE_INITIAL), m_parent(parent)
{
}

TimeSource::~TimeSource()
{
    // With the flag up, ReleaseCall would append to the list being walked here instead of
    // releasing anything.
    m_inCallback = 0;
    for (const TimeSourceCall& call : m_retired)
        ReleaseCall(call);
    ReleaseCall(m_call);
    m_callback.Release();
}

void TimeSource::ReleaseCall(const TimeSourceCall& call)
{
    // The running call still uses the holder and the argument pointers, so they are put aside; the
    // end of that call releases them.
    if (m_inCallback != 0)
    {
        m_retired.push_back(call);
        return;
    }
    // Removing the roots leaves the holder and the array copy to the collector, while the pointer
    // array is freed directly. The call passed in is not cleared, so its owner must replace it
    // afterwards or it would be released twice.
    if (call.methodHolder != nullptr) GC_RemoveRoot(call.methodHolder);
    if (call.arguments != nullptr) GC_RemoveRoot(call.arguments->holder);
    if (call.argumentPointers != nullptr) MEM_FREE(call.argumentPointers);
}

const TimeSourceClock& TimeSource::Clock() const
{
    // Climbs through the sources until a node is a root, so nested sources all read the clock of
    // their tree's root.
    const TimeSourceNode* node = m_parent;
    while (node->IsUserKind())
        node = static_cast<const TimeSource*>(node)->m_parent;
    return static_cast<const TimeSourceRoot*>(node)->m_clock;
}

// Works out when the pass next has to look at this source and stores it in the parent's arrays. It
// must follow each change of state, period, units, expiry, elapsed time, mark or the presence of
// children; otherwise the pass would skip a due source.
void TimeSource::RefreshWake()
{
    TimeSourceChildren* list = m_parent->m_childList;
    if (list == nullptr) return;
    size_t at = m_slot;
    // The stored slot is only a hint, as removing an earlier sibling shifts the list. A source not
    // yet added is not found and has nothing to store, which is the case while a new one is
    // configured.
    if (at >= list->nodes.size() || list->nodes[at] != this)
    {
        const int32_t found = FindTimeSourceChildIndex(m_parent, m_id);
        if (found < 0) return;
        at = static_cast<size_t>(found);
        m_slot = static_cast<uint32_t>(at);
    }
    // An active source may fire once its clock reaches the reading at which the elapsed time
    // reaches the period. One the pass must look at (or whose wake time does not fit) wakes at once.
    int64_t wakeAt = std::numeric_limits<int64_t>::max();
    if (m_destroyPending || HasChildren())
        wakeAt = std::numeric_limits<int64_t>::min();
    else if (m_state == TIMESOURCE_STATE_ACTIVE)
    {
        // With a period of 1000000, 250000 already elapsed and the clock mark at 5000000, the wake
        // time is 5750000. A source that is neither active, marked nor a parent keeps the largest
        // value and is passed over.
        int64_t left = 0;
        if (__builtin_sub_overflow(m_period, m_elapsedBase, &left) ||
            __builtin_add_overflow(m_clockMark, left, &wakeAt))
            wakeAt = std::numeric_limits<int64_t>::min();
    }
    list->wakeAt[at] = wakeAt;
    // Reports the change to a pass that is busy with an earlier sibling, so that it gathers its
    // due list again.
    if (at > list->watchAfter) list->watchHit = true;
    const uint8_t wakeClock = m_units == TIMESOURCE_UNITS_FRAMES       ? TIMESOURCE_WAKE_FRAMES
                              : m_expiry == TIMESOURCE_EXPIRY_NEAREST ? TIMESOURCE_WAKE_MICROS_NEAREST
                                                                       : TIMESOURCE_WAKE_MICROS;
    if (wakeClock != list->wakeClock[at])
    {
        // The counts must follow the entries exactly, because the pass picks its single-clock loop
        // by what they say.
        --list->wakeClockCounts[list->wakeClock[at]];
        ++list->wakeClockCounts[wakeClock];
        list->wakeClock[at] = wakeClock;
    }
}

void TimeSource::SetState(int32_t state)
{
    if (state == m_state) return;
    const TimeSourceClock& clock = Clock();
    // The elapsed time is read under the old state and set again under the new one, so that a
    // change of state does not lose it.
    const int64_t elapsed = Elapsed(clock);
    m_state = state;
    SetElapsed(elapsed, clock);
}

TimeSourceNode* TimeSource::FindRunning()
{
    // The source itself is tested before anything below it.
    return m_inCallback != 0 ? this : TimeSourceNode::FindRunning();
}

void TimeSource::MarkDestroyed(bool recursive)
{
    m_destroyPending = true;
    // A marked source wakes at once, so the next pass reaches and removes it even if it was paused
    // or never started.
    RefreshWake();
    TimeSourceNode::MarkDestroyed(recursive);
}

void TimeSource::Start()
{
    // A source that has used up its repetitions begins anew with zero elapsed time and the full
    // count. One stopped or paused earlier keeps its remaining count, and an endless one, at -1,
    // never comes here.
    if (m_repetitionsRemaining == 0)
    {
        SetState(TIMESOURCE_STATE_INITIAL);
        SetElapsed(0);
        m_repetitionsRemaining = m_repetitions;
    }
    TimeSourceNode::Start();
}

// Does all the bookkeeping before the call, so the callback sees the new counts and state, and
// whatever it changes on this source is not overwritten afterwards.
void TimeSource::Fire(const TimeSourceClock& clock)
{
    ++m_repetitionsCompleted;
    // The endless value -1 is not counted down and so never reaches 0.
    if (m_repetitionsRemaining > 0) --m_repetitionsRemaining;
    const int64_t elapsed = Elapsed(clock);
    // With a period of 100, an elapsed 130 carries 30 over and an early 95 carries -5, so the next
    // wait is 105. At 250 the remainder 50 is kept: the callback runs once and the further period
    // missed is dropped.
    if (m_repetitionsRemaining != 0)
        // An early, nearest firing carries its debt into the next period; a firing less than a
        // period late (nearly all) keeps the excess without a division.
        SetElapsed(elapsed - m_period < m_period ? elapsed - m_period : elapsed % m_period, clock);
    else
    {
        // Setting the elapsed time to the full period makes a finished source report no time
        // remaining. A script source stays and can be started again, while a deferred call is
        // marked for the pass to remove after its callback.
        SetElapsed(m_period, clock);
        if (m_kind == TIMESOURCE_KIND_SCRIPT)
            SetState(TIMESOURCE_STATE_STOPPED);
        else
        {
            m_destroyPending = true;
            RefreshWake();
        }
    }

    // The call works on its own copies: a callback that reconfigures, resets or destroys this
    // source retires the configuration it replaces, which is released once the call returns. The
    // callee is copied bit for bit: a callable holds no counted reference (a method is kept alive by
    // its holder, which stays a root until the call has returned).
    RValue callee;
    std::memcpy(static_cast<void*>(&callee), &m_callback, sizeof(RValue));
    const TimeSourceCall call = m_call;
    struct CallScope
    {
        TimeSource& source;
        explicit CallScope(TimeSource& s) : source(s) { source.m_inCallback = 1; }
        ~CallScope()
        {
            // Must be cleared first, or the releases below would only be put aside again. As a
            // destructor this also runs if the call is left by an exception.
            source.m_inCallback = 0;
            if (source.m_retired.empty()) return;
            std::vector<TimeSourceCall> retired;
            // Releasing goes over a separate list, so m_retired is already empty for a later call.
            retired.swap(source.m_retired);
            for (const TimeSourceCall& c : retired)
                source.ReleaseCall(c);
        }
    } scope(*this);
    RValue result;
    KQCallMethod(g_pGlobal, g_pGlobal, &result, call.argumentCount, &callee, call.argumentPointers);
}

// Expects values that TimeSource_Validate has accepted: the callback and the argument array are
// read without further checks. The repetition counters are left to the caller.
void TimeSource::Configure(int32_t units, const RValue* callback, const RValue* arguments,
                           int64_t repetitions, int32_t expiry, int64_t period)
{
    // Read before the units change, since the units decide which clock the elapsed time belongs
    // to.
    const int64_t elapsed = Elapsed();
    m_units = units;
    SetElapsed(elapsed);
    m_period = period;
    m_repetitions = repetitions;
    m_expiry = expiry;
    RefreshWake();

    // The old call is released, or put aside if it is running, and then cleared so that it cannot
    // be released a second time.
    ReleaseCall(m_call);
    m_call = TimeSourceCall{};
    if (callback->Kind() == VALUE_OBJECT && callback->pObj != nullptr && callback->pObj->IsMethod())
        m_call.methodHolder = new TimeSourceMethodHolder(callback->pObj);
    m_callback = *callback;

    // Without arguments the fresh call record stands as it is.
    if (arguments == nullptr) return;
    QFLArray* source = arguments->pArray;
    // The copy takes the caller's reference while copy-on-write is on; the caller keeps its own.
    if (g_ArrayCopyOnWrite) ++source->refCount;
    QFLArray* copy = Array_CopySlice(source, g_pArrayOwner, 0, 0x7FFFFFFF);
    // The copy is known only to this source, so it has to be a root for as long as the call record
    // refers to it. ReleaseCall takes it off again.
    GC_AddRoot(copy->holder);
    m_call.arguments = copy;
    m_call.argumentCount = copy->length;
    if (copy->length > 0)
    {
        m_call.argumentPointers =
            static_cast<RValue**>(MEM_ALLOC_ZERO(sizeof(RValue*) * static_cast<size_t>(copy->length)));
        // The pointers lead straight into the copy's items, so the copy must not be resized while
        // they are in use.
        for (int32_t i = 0; i < copy->length; ++i)
            m_call.argumentPointers[i] = &copy->items[i];
    }
}

void TimeSource::Reset()
{
    // The whole subtree returns to the initial state, but the elapsed time and the counters are
    // reset for this source alone. The zeroing has to come after, because SetState carries the old
    // elapsed time over.
    SetTimeSourceTreeState(this, TIMESOURCE_STATE_INITIAL);
    SetElapsed(0);
    m_repetitionsRemaining = m_repetitions;
    m_repetitionsCompleted = 0;
}

// ---- The table -----------------------------------------------------------------------------------

namespace
{
TimeSourceTableState g_timeSources;
} // namespace

TimeSourceNode* TimeSourceTableState::Find(int32_t id)
{
    // The two roots are members with fixed ids and are never entered in the map. The deferred root
    // and its calls cannot be found here.
    if (id == TIMESOURCE_GLOBAL) return &global;
    if (id == TIMESOURCE_GAME) return &game;
    TimeSourceNode** node = ids.Find(id);
    return node != nullptr ? *node : nullptr;
}

TimeSourceTableState& TimeSource_Table()
{
    return g_timeSources;
}

// Goes through all the checks rather than stopping at the first failure, so one call reports each
// kind of problem. A period that is too low only brings a warning and is raised to the minimum;
// the stored period is written even when the result is false.
bool TimeSource_Validate(int32_t units, const RValue* callback, const RValue* arguments, int64_t repetitions,
                         int32_t expiry, double period, int64_t* storedPeriod)
{
    bool valid = true;
    if (units != TIMESOURCE_UNITS_SECONDS && units != TIMESOURCE_UNITS_FRAMES)
    {
        KQError("Illegal time source unit type: %d", units);
        valid = false;
    }

    // A NaN period is too low like any other that is not at least the minimum.
    double clipped = period;
    if (units == TIMESOURCE_UNITS_FRAMES)
    {
        if (!(period >= 1))
        {
            g_ConsoleOutput.Output(
                "Warning: Frame-based time source period was too low and will be clipped (min: 1).\n");
            clipped = 1;
        }
        else if (period != std::floor(period) && std::isfinite(period))
            g_ConsoleOutput.Output("Warning: Non-integral period for a frame-based time source will be "
                                   "converted to an integer.\n");
    }
    else if (units == TIMESOURCE_UNITS_SECONDS)
    {
        if (!(period >= 1e-6))
        {
            g_ConsoleOutput.Output(
                "Warning: Second-based time source period was too low and will be clipped (min: 1e-6).\n");
            clipped = 1e-6;
        }
        // From here the period is in microseconds: 0.5 seconds becomes 500000.
        clipped *= 1000000.0;
    }
    else
    {
        g_ConsoleOutput.Output(
            "Error: Time source units were invalid and so the period could not be validated.\n");
        KQError("Illegal time source unit type: %d", units);
        valid = false;
    }
    // The lower bound also catches a minimum period that the multiplication rounded to just under
    // 1. The upper one keeps the conversion within int64, so an infinite period becomes the
    // longest one. The fraction is dropped: 2.7 frames become 2.
    clipped = std::min(std::max(clipped, 1.0), kTimeSourceMaxPeriod);
    if (storedPeriod != nullptr) *storedPeriod = static_cast<int64_t>(clipped);

    if (callback == nullptr || !KQIsCallable(callback))
    {
        KQError("Time source callback must be a method or function");
        valid = false;
    }
    if (arguments != nullptr && (arguments->kind != VALUE_ARRAY || arguments->pArray == nullptr ||
                                 (arguments->pArray->length > 0 && arguments->pArray->items == nullptr)))
    {
        KQError("Time source callback arguments must be an array");
        valid = false;
    }
    // -1 stands for endless repetition and is the only value below 1 that is accepted.
    if (repetitions == 0 || repetitions < -1)
    {
        KQError("Illegal time source repetition value: %lld", static_cast<long long>(repetitions));
        valid = false;
    }
    if (expiry != TIMESOURCE_EXPIRY_NEAREST && expiry != TIMESOURCE_EXPIRY_AFTER)
    {
        KQError("Illegal time source expiry type: %d", expiry);
        valid = false;
    }
    return valid;
}

namespace
{
TimeSource* MakeTimeSource(int32_t kind, TimeSourceNode* parent, int32_t units, const RValue* callback,
                           const RValue* arguments, int64_t repetitions, int32_t expiry, double period)
{
    int64_t stored = 1;
    // Validation comes before anything is made, so a refused request uses up no id.
    if (!TimeSource_Validate(units, callback, arguments, repetitions, expiry, period, &stored))
        return nullptr;
    TimeSourceTableState& table = TimeSource_Table();
    auto* source = new TimeSource(kind, table.nextId++, parent);
    // The source is not in its parent's list yet, so the refresh inside Configure stores nothing;
    // AddChild works out the wake time at the end.
    source->Configure(units, callback, arguments, repetitions, expiry, stored);
    source->m_repetitionsRemaining = repetitions;
    source->m_repetitionsCompleted = 0;
    parent->AddChild(source);
    return source;
}
} // namespace

int32_t TimeSource_Create(int32_t parent, int32_t units, const RValue* callback, const RValue* arguments,
                          int64_t repetitions, int32_t expiry, double period)
{
    TimeSourceNode* parentNode = LookUpTimeSource(parent);
    if (parentNode == nullptr) return -1;
    TimeSource* source = MakeTimeSource(TIMESOURCE_KIND_SCRIPT, parentNode, units, callback, arguments,
                                        repetitions, expiry, period);
    if (source == nullptr) return -1;
    // Only script sources enter the table. The new one stays in its initial state until it is
    // started.
    TimeSource_Table().ids.Insert(source->m_id, source);
    return source->m_id;
}

void TimeSource_Destroy(int32_t id)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsUserKind())
    {
        g_ConsoleOutput.Output("Error: Cannot destroy a built-in time source\n");
        return;
    }
    if (node->HasChildren())
    {
        g_ConsoleOutput.Output(
            "Error: Cannot destroy the time source (index %d) until its children have been destroyed\n", id);
        return;
    }
    // The id stops resolving at once, even when the node has to wait for the pass. A callback that
    // destroys its own source therefore already gets false from TimeSource_Exists.
    TimeSource_Table().ids.Remove(id);
    RemoveOrMarkTimeSource(node, false);
}

void TimeSource_DestroyTree(int32_t id)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    // The ids are read from the nodes, so this has to come before the removal deletes them.
    UnregisterTimeSourceTree(node);
    if (node->FindRunning() != nullptr)
        node->MarkDestroyed(true);
    else
        node->Parent()->RemoveChild(node);
}

void TimeSource_Start(int32_t id)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsStateful())
    {
        g_ConsoleOutput.Output("Error: Cannot change the state of a stateless built-in time source\n");
        return;
    }
    node->Start();
}

void TimeSource_Stop(int32_t id)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsUserKind())
    {
        g_ConsoleOutput.Output("Error: Cannot stop a built-in time source\n");
        return;
    }
    ForEachInTimeSourceTree(node,
                            [](TimeSourceNode* n)
                            {
                                // The cast holds for the whole subtree, since only the roots are
                                // other kinds of node and a root is never a child.
                                auto* s = static_cast<TimeSource*>(n);
                                // A source never started keeps its initial state, and one that has
                                // run out keeps its full elapsed time.
                                if (s->m_state == TIMESOURCE_STATE_INITIAL || s->m_repetitionsRemaining == 0)
                                    return;
                                s->SetState(TIMESOURCE_STATE_STOPPED);
                                // Comes after SetState, which would otherwise put the old elapsed
                                // time back.
                                s->SetElapsed(0);
                            });
}

namespace
{
void ChangeTimeSourceTreeState(int32_t id, int32_t from, int32_t to)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsStateful())
    {
        g_ConsoleOutput.Output("Error: Cannot change the state of a stateless built-in time source\n");
        return;
    }
    ForEachInTimeSourceTree(node,
                            [from, to](TimeSourceNode* n)
                            {
                                // Only nodes in the expected state change, so pausing leaves
                                // stopped sources stopped and resuming starts none that was never
                                // started. Resuming a parent does wake a child that had been
                                // paused on its own.
                                if (n->m_state != from) return;
                                if (n->IsUserKind())
                                    static_cast<TimeSource*>(n)->SetState(to);
                                else if (n->m_kind == TIMESOURCE_KIND_GAME_ROOT)
                                    n->m_state = to;
                            });
}
} // namespace

void TimeSource_Pause(int32_t id)
{
    ChangeTimeSourceTreeState(id, TIMESOURCE_STATE_ACTIVE, TIMESOURCE_STATE_PAUSED);
}

void TimeSource_Resume(int32_t id)
{
    ChangeTimeSourceTreeState(id, TIMESOURCE_STATE_PAUSED, TIMESOURCE_STATE_ACTIVE);
}

void TimeSource_Reset(int32_t id)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsUserKind())
    {
        g_ConsoleOutput.Output("Error: Cannot reset a built-in time source\n");
        return;
    }
    // The children go back to their initial state too, so they need a new start as well.
    static_cast<TimeSource*>(node)->Reset();
}

void TimeSource_Reconfigure(int32_t id, int32_t units, const RValue* callback, const RValue* arguments,
                            int64_t repetitions, int32_t expiry, double period)
{
    TimeSourceNode* node = LookUpTimeSource(id);
    if (node == nullptr) return;
    if (!node->IsUserKind())
    {
        g_ConsoleOutput.Output("Error: Cannot reset a built-in time source\n");
        return;
    }
    int64_t stored = 1;
    // On refused values the source keeps running with its old configuration.
    if (!TimeSource_Validate(units, callback, arguments, repetitions, expiry, period, &stored)) return;
    auto* source = static_cast<TimeSource*>(node);
    source->Configure(units, callback, arguments, repetitions, expiry, stored);
    // Zeroes the elapsed time carried over by Configure and takes up the new repetition count. The
    // source has to be started again afterwards.
    source->Reset();
}

double TimeSource_GetPeriod(int32_t id)
{
    const TimeSource* s = LookUpUserTimeSource(id);
    if (s == nullptr) return -1;
    const double period = static_cast<double>(s->m_period);
    return s->m_units == TIMESOURCE_UNITS_FRAMES ? period : period / 1000000.0;
}

int64_t TimeSource_GetRepsCompleted(int32_t id)
{
    const TimeSource* s = LookUpUserTimeSource(id);
    return s != nullptr ? s->m_repetitionsCompleted : -1;
}

int64_t TimeSource_GetRepsRemaining(int32_t id)
{
    const TimeSource* s = LookUpUserTimeSource(id);
    // An endless source gives -1 as well, so the value alone does not tell it from an unknown id.
    return s != nullptr ? s->m_repetitionsRemaining : -1;
}

int32_t TimeSource_GetUnits(int32_t id)
{
    const TimeSource* s = LookUpUserTimeSource(id);
    return s != nullptr ? s->m_units : -1;
}

double TimeSource_GetTimeRemaining(int32_t id)
{
    const TimeSource* s = LookUpUserTimeSource(id);
    if (s == nullptr) return -1;
    // A source that is overdue gives 0 instead of a negative time.
    const double left = static_cast<double>(std::max<int64_t>(s->m_period - s->Elapsed(), 0));
    return s->m_units == TIMESOURCE_UNITS_FRAMES ? left : left / 1000000.0;
}

int32_t TimeSource_GetState(int32_t id)
{
    const TimeSourceNode* node = LookUpTimeSource(id);
    return node != nullptr && node->IsStateful() ? node->m_state : -1;
}

int32_t TimeSource_GetParent(int32_t id)
{
    TimeSource* s = LookUpUserTimeSource(id);
    return s != nullptr ? s->Parent()->m_id : -1;
}

const std::vector<TimeSourceNode*>* TimeSource_GetChildren(int32_t id)
{
    const TimeSourceNode* node = LookUpTimeSource(id);
    // Points at the node's live list, so it must not be kept over a call that adds or removes
    // sources. Null means an unknown id, and a node without children gives an empty list.
    return node != nullptr ? &node->Children() : nullptr;
}

bool TimeSource_Exists(int32_t id)
{
    // Asks the table directly, so an unknown id prints nothing. The id of a deferred call gives
    // false.
    return TimeSource_Table().Find(id) != nullptr;
}

int32_t TimeSource_CallLater(int32_t units, const RValue* callback, bool repeat, double period)
{
    TimeSourceTableState& table = TimeSource_Table();
    TimeSource* call = MakeTimeSource(TIMESOURCE_KIND_DEFERRED, &table.deferred, units, callback, nullptr,
                                      repeat ? -1 : 1, TIMESOURCE_EXPIRY_AFTER, period);
    if (call == nullptr) return -1;
    // Deferred calls run from the moment they are made. Their id goes into no table and serves
    // only TimeSource_CallCancel.
    call->SetState(TIMESOURCE_STATE_ACTIVE);
    return call->m_id;
}

void TimeSource_CallCancel(int32_t id)
{
    // Searching only the deferred tree keeps the id of a script source from being cancelled here.
    TimeSourceNode* node = FindTimeSourceInTree(&TimeSource_Table().deferred, id);
    if (node == nullptr)
    {
        g_ConsoleOutput.Output("Error: Index %d does not correspond to an existing time source\n", id);
        return;
    }
    // A call that cancels itself from its own callback is marked, and the pass removes it once the
    // callback has returned.
    RemoveOrMarkTimeSource(node, false);
}

int32_t TimeSource_Count()
{
    TimeSourceTableState& table = TimeSource_Table();
    int32_t deferred = 0;
    for (TimeSourceNode* child : table.deferred.Children())
        ForEachInTimeSourceTree(child, [&deferred](TimeSourceNode*) { ++deferred; });
    // The table's count covers the script sources, so only the deferred calls need a walk. A
    // deferred call marked for removal still counts until the pass deletes it, while a destroyed
    // script source has already left the table.
    return deferred + table.ids.Count();
}

void TimeSource_FreeAll()
{
    TimeSourceTableState& table = TimeSource_Table();
    for (TimeSourceRoot* root : {&table.global, &table.deferred, &table.game})
    {
        UnregisterTimeSourceTree(root);
        // A callback that ends everything only marks its own tree; the expiry pass removes it.
        if (root->FindRunning() != nullptr)
            root->MarkDestroyed(true);
        else
            root->RemoveChild(root);
        // Drops time that was gathered but not yet passed to the clock. The clocks and the id
        // counter go on, so an old id is not given out again.
        root->m_frameDelta = 0;
    }
    // A paused game root would otherwise carry its pause over to the next sources.
    table.game.m_state = TIMESOURCE_STATE_ACTIVE;
}

void TimeSource_DeleteDeferredCalls()
{
    TimeSourceNode& root = TimeSource_Table().deferred;
    if (root.FindRunning() != nullptr)
        root.MarkDestroyed(true);
    else
        root.RemoveChild(&root);
}

void TimeSource_AdvanceRealTime(int64_t micros)
{
    TimeSourceTableState& table = TimeSource_Table();
    // Feeds only the two real-time roots; the game root gets its time from g_DeltaTime in
    // Run_TimeSources. The clocks take it in when that phase next runs.
    table.global.Tick(micros);
    table.deferred.Tick(micros);
}

double Time_SecondsToBpm(double x)
{
    // Half a second gives 120. Zero, negative values and NaN all fail the comparison and give
    // infinity.
    return x > 0 ? 60.0 / x : std::numeric_limits<double>::infinity();
}

double Time_BpmToSeconds(double x)
{
    // Dividing 60 by the value is its own inverse, so 120 gives 0.5 back.
    return Time_SecondsToBpm(x);
}

// ---- The frame's phase ---------------------------------------------------------------------------

void Run_TimeSources()
{
    TimeSourceTableState& table = TimeSource_Table();
    // All three clocks move before any source is checked, so a callback under one root already
    // sees the other two at this frame's time.
    table.global.PassTime();
    table.deferred.PassTime();
    table.game.Tick(g_DeltaTime);
    table.game.PassTime();
    // The limits are worked out once per root and shared by the whole walk below it, since the
    // clock does not move during the pass.
    for (TimeSourceRoot* root : {&table.global, &table.deferred, &table.game})
        ExpireTimeSourceChildren(root, root->m_clock, TimeSourceWakeLimits(root->m_clock));
}

void TimeSource_InstallRefValidator()
{
    Ref_SetValidator(REF_GROUP_TIME_SOURCE, [](int32_t, int32_t index) { return TimeSource_Exists(index); });
}
