// Instance iteration: one target value (self, other, all, noone, global, an instance id or an object
// index) turned into a sequence of instances. The iterator walks the engine's own lists in place
// and allocates nothing: for an object, the object's list of itself and its descendants, then the
// instances whose object change is pending, then those being activated in this step, and, when
// asked, the deactivated ones. It does not look at instance flags: callers skip dead results.
#pragma once

#include <cstdint>

#include "Instance/Instance.h"
#include "Platform/SLinkedList.h"
#include "Variable/Variable_Access.h"

class CObject;

struct InstanceIterator
{
    using Entry = SLinkedList<Instance>::Entry;
    using Node = SLinkedList<Instance>::Node;

    // The values a step changes: the item the step gave (in the active list the cursor itself), its
    // node, the walk's entry in the list's array and the end of the entries it trusts, in bytes from
    // the array's start, which a step adds to the array's address as they are (both 0 when it trusts
    // none). A walk that keeps them in a local of its own, whose address no call takes, keeps them in
    // registers: the iterator then holds only what stays as it is from one slow step to the next.
    // While no removal happened since the walk started the array's first `ordered` entries stay the
    // list's first nodes (an append puts its node past them, a growth of the array copies them), so
    // an entry before the end read at the walk's last look is still its node's.
    struct Position
    {
        Instance* item;
        Node* node;
        size_t entryOffset;
        size_t trustedEnd;
    };

    // Prepares a walk over `target` (-1 self, -2 other, -3 the current room's active list, -5 the
    // global object, 100000 and above an instance id, anything else an object index).
    void Init(int32_t target, QFLObject* self, QFLObject* other, bool includeDeactivated);
    // Init, with the walk's first position handed to the caller, who passes it to Current and Next
    // below until the sequence is finished; the iterator's own Current() and Next() are not used on
    // the same walk.
    Position Start(int32_t t, QFLObject* self, QFLObject* other, bool deactivated)
    {
        Init(t, self, other, deactivated);
        return Held();
    }

    // The current result (the global object for -5), moving over entries that do not match; null
    // once the sequence is finished. In the object's list with no removal since the walk started
    // it is the item the step gave; outside the object's list `list` is kNoList and the walk's
    // removal count kNoWalk, which never match, so that the test needs no look at the state.
    QFLObject* Current(const Position& at)
    {
        if (walk.removals == list->removals) [[likely]]
            return at.item;
        if (state == -2) return at.item;
        return CurrentSlow(at);
    }
    // Steps past the current result: in the object's list, to the node's next, which the list's
    // array of its nodes and their items gives while no removal happened since the walk started.
    // A step to an entry before the end the walk last read (`trustedEnd`) needs no look at the
    // array's length or at walk.place; the step past that end goes through NextSlow, which reads
    // the end again. The instance kFetchAhead entries on is fetched then (its flags, box and
    // position line) while that entry is before the trusted end, so that a long walk does not wait
    // for each instance in turn. Outside the object's list the end is 0 and the state decides.
    void Next(Position* at)
    {
        const size_t next = at->entryOffset + sizeof(Entry);
        // The removal test first, as Current's: the compiler then keeps the list and both counts
        // in registers through a caller's loop.
        if (walk.removals == list->removals && next < at->trustedEnd) [[likely]]
        {
            const Entry& e =
                *reinterpret_cast<const Entry*>(reinterpret_cast<const char*>(list->order) + next);
            if (e.item != nullptr) [[likely]]
            {
                if (next + kFetchAhead * sizeof(Entry) < at->trustedEnd)
                    __builtin_prefetch(&(&e)[kFetchAhead].item->m_instanceFlags);
                at->node = e.node;
                at->item = e.item;
                at->entryOffset = next;
                return;
            }
        }
        if (state == -2)
        {
            if (at->item != nullptr) at->item = at->item->nextActive;
            return;
        }
        *at = NextSlow(*at);
    }
    // The same on the position the iterator holds.
    QFLObject* Current() { return Current(Held()); }
    void Next()
    {
        Position at = Held();
        Next(&at);
        Hold(at);
    }
    // The single results, the ends of the object's list and the pending lists, given the caller's
    // position by value. Out of the way of the loops above (cold), so that a caller's loop keeps
    // its own values in registers across the calls.
    [[gnu::cold]] QFLObject* CurrentSlow(Position at);
    [[gnu::cold]] Position NextSlow(Position at);
    // Trusts the array's entries up to its length now, from the walk's place, while no removal
    // happened since the walk started and the array holds the walk's node; else none.
    void TrustArray();

    // Leaves the object's list: the fast tests above fail from then on.
    void LeaveList()
    {
        list = &kNoList;
        walk.removals = kNoWalk;
        entryOffset = trustedEnd = 0;
    }
    // The position the iterator holds, and holding one.
    Position Held() const { return {walk.item, walk.node, entryOffset, trustedEnd}; }
    void Hold(const Position& at)
    {
        walk.item = at.item;
        walk.node = at.node;
        entryOffset = at.entryOffset;
        trustedEnd = at.trustedEnd;
    }
    // The list of every state but the object's list (empty, never changed) and the removal count
    // a walk holds there.
    static const SLinkedList<Instance> kNoList;
    static constexpr uint64_t kNoWalk = ~uint64_t{0};
    // Far enough ahead that a line comes from memory while a visit that reads an instance's position
    // runs 32 times (12 were too few on the benchmark's walk).
    static constexpr size_t kFetchAhead = 32;

    // In the active list walk.item is the cursor.
    SLinkedList<Instance>::Walk walk = {nullptr, nullptr, 0, kNoWalk};
    const SLinkedList<Instance>* list = &kNoList;
    // The position's offsets (see Position). While the walk trusts entries, walk.place is brought
    // up to date only when a step reaches the end.
    size_t entryOffset = 0;
    size_t trustedEnd = 0;
    Instance* inactiveCursor = nullptr;
    CObject* object = nullptr;
    QFLObject* single = nullptr;
    int32_t target = 0;
    // -1 single result, -2 the active list, 0 the object's list (walk.node and walk.item not null),
    // 1 the pending object changes, 2 the pending activations, 3 the inactive list; anything else:
    // finished.
    int32_t state = -1;
    int32_t index = 0;
    bool includeDeactivated = false;

  private:
    QFLObject* CurrentHeld();
    void NextHeld();
};

// Installs what targets need of the instances into the variable access layer (done once when the
// instance module is linked).
void Instance_InstallTargetHooks();

// Settles every `with` walk in progress (VariableWithWalk): called before a change to the room's
// instance lists or an object's instance list other than an append, and before an instance becomes
// or ceases to be one that `with` visits (created, destroyed, deactivated, activated, its flags
// copied or read back).
void Instance_SettleWithWalksNow();
// True while some `with` walk is in progress, that is, when Instance_SettleWithWalks has work.
inline bool Instance_WithWalksInProgress()
{
    return g_VariableWithWalks != nullptr;
}
inline void Instance_SettleWithWalks()
{
    if (Instance_WithWalksInProgress()) Instance_SettleWithWalksNow();
}
