// The instance record and its lifecycle (construction, the object link, object changes, activation,
// copying, alarms, freeing), the destroy protocol, instance iteration over real room and object
// lists, the instances a `with` visits while its body changes them, and the saved-game record read
// back through a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_String.h"
#include "Code/Code_Variable.h"
#include "Code/Code_With.h"
#include "Instance/Instance_Iterator.h"
#include "InstanceGame.h"
#include "Object/JS_Object.h"
#include "Object/Object_Class.h"
#include "Object/WeakRef.h"

using namespace instancegame;

namespace
{
// Every result of an iteration, in order.
std::vector<QFLObject*> Walk(int32_t target, QFLObject* self = nullptr, QFLObject* other = nullptr,
                             bool includeDeactivated = false)
{
    std::vector<QFLObject*> out;
    InstanceIterator it;
    it.Init(target, self, other, includeDeactivated);
    // The cap of 100 turns a walk that never reaches its end into a failed comparison in the
    // caller instead of a hang. Current is asked again after each Next because a null result is
    // what marks the end; an empty target gives null at once and so an empty vector.
    for (QFLObject* o = it.Current(); o != nullptr && out.size() < 100; o = it.Current())
    {
        out.push_back(o);
        it.Next();
    }
    return out;
}

using Objects = std::vector<QFLObject*>;
} // namespace

// ---- Record and lifecycle --------------------------------------------------------------------------

TEST_F(InstanceTest, ConstructionTakesDefaultsAndWhatTheObjectGives)
{
    struct Case
    {
        // The flags column is compared as a whole word, so a row fails on a flag too many as well
        // as on one missing. The last row names an index without an object: it keeps that index
        // but has neither the visible nor the stale-box flag, which the rows with a record do get
        // from construction.
        const char* name;
        int32_t object;
        uint32_t flags;
        int32_t sprite;
        float depth;
        bool hasRecord;
        bool queued; // on the collision pending-update list
    } cases[] = {
        {"plain", kParent, INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_VISIBLE | INSTANCE_BBOX_DIRTY, -1, 0, true, false},
        {"solid with sprite",
         kSolid,
         INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_VISIBLE | INSTANCE_SOLID | INSTANCE_BBOX_DIRTY,
         0,
         7,
         true,
         true},
        {"invisible persistent managed",
         kOther,
         INSTANCE_DRAWN_BY_SEQUENCE | INSTANCE_PERSISTENT | INSTANCE_MANAGED | INSTANCE_BBOX_DIRTY,
         -1,
         0,
         true,
         false},
        {"no object record", 9, INSTANCE_DRAWN_BY_SEQUENCE, -1, 0, false, false},
    };
    int32_t id = 100001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* i = Make(id++, c.object, 12, 34);
        EXPECT_EQ(i->m_instanceFlags, c.flags);
        EXPECT_EQ(i->sprite_index, c.sprite);
        EXPECT_EQ(i->depth, c.depth);
        EXPECT_EQ(i->objectRecord != nullptr, c.hasRecord);
        // Of the four rows just the solid one has a sprite, and it alone is expected to wait for
        // the collision update straight after construction. The others have a stale box too but
        // nothing queued.
        EXPECT_EQ(CollisionTree_IsPending(i), c.queued);
        EXPECT_EQ(i->m_objectIndex, c.object);
        EXPECT_EQ(i->m_objectKind, OBJECT_KIND_INSTANCE);
        EXPECT_EQ(InstanceIdMap_Find(i->m_id), i);
        EXPECT_EQ(i->xstart, 12);
        EXPECT_EQ(i->yprevious, 34);
        EXPECT_EQ(i->gravity_direction, 270);
        EXPECT_EQ(i->image_blend, 0xFFFFFFu);
        EXPECT_EQ(i->layer, -1);
        EXPECT_EQ(i->hoverState, 2);
        EXPECT_EQ(i->GetAlarm(0), -1);
        // 11 is the last alarm; with 0 checked above, both ends of the array are seen to start at
        // -1.
        EXPECT_EQ(i->GetAlarm(11), -1);
        EXPECT_EQ(i->pathState, nullptr);
        ASSERT_NE(i->m_prototype, nullptr);
        EXPECT_STREQ(i->m_prototype->m_className, "[[Instance]]");
    }
    // Object index -1 is stored as 0 and finds no object.
    Instance* none = Make(id++, -1);
    EXPECT_EQ(none->m_objectIndex, 0);
    EXPECT_EQ(none->objectRecord, nullptr);
    EXPECT_EQ(none->m_prototype, Make(id++, kParent)->m_prototype) << "one prototype for every instance";
}

TEST_F(InstanceTest, AnInstanceCreatedDuringAPassIsSkippedByThatPass)
{
    Instance* before = Make(100001, kParent);
    // The stamp divides creations into before and during: `before` exists when it is taken and
    // `during` does not. Creation order alone decides the answer, so the two calls to Make must
    // stay on either side of this line.
    const int64_t pass = Instance_TakePassStamp();
    Instance* during = Make(100002, kParent);
    EXPECT_FALSE(Instance_CreatedDuringPass(before, pass));
    EXPECT_TRUE(Instance_CreatedDuringPass(during, pass));
    // A stamp taken now is later than the creation of `during`, so the next pass no longer skips
    // it. An instance sits out just the pass that was under way when it was made.
    EXPECT_FALSE(Instance_CreatedDuringPass(during, Instance_TakePassStamp()));
}

TEST_F(InstanceTest, ActivationQueuesOnceAndFlagsFollow)
{
    Instance* i = Make(100001, kParent);
    InstancePendingList& queue = g_InstanceLists.activationChanges;
    i->Deactivate();
    i->Deactivate();
    // The flag changes at once, while the move between the room's lists waits for the update. The
    // second Deactivate therefore adds no second entry.
    EXPECT_EQ(queue.count, 1);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
    EXPECT_TRUE(g_InstanceLists.activeListDirty && g_InstanceLists.inactiveListDirty);
    i->Activate();
    // Activating before the update has run turns the flag back and leaves the entry already
    // queued: the count stays at 1, neither growing to 2 nor dropping to 0.
    EXPECT_EQ(queue.count, 1);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);

    // Deactivated and moved to the inactive list at the update; it leaves its object's lists.
    i->Deactivate();
    m_room.UpdateActivation();
    // Emptied by hand so that the count of 1 expected after the next Activate can come from that
    // call alone.
    queue.Clear();
    EXPECT_EQ(m_room.m_inactiveInstances.first, i);
    EXPECT_EQ(m_room.m_activeInstances.count, 0);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST, 0u);
    // While it is parked the instance is missing from its object's list as well as from the room's
    // active one, so code that walks objects has to reach it by other means. The update after
    // Activate restores both links together.
    EXPECT_EQ(Object_Get(kParent)->m_instances.count, 0);
    // Activating queues it (it sits in the inactive list); the update brings it back.
    i->Activate();
    EXPECT_EQ(queue.count, 1);
    m_room.UpdateActivation();
    EXPECT_EQ(m_room.m_activeInstances.first, i);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST, 0u);
    EXPECT_EQ(Object_Get(kParent)->m_instances.count, 1);

    // SetDeactivated changes the flag only.
    queue.Clear();
    // No queue entry means no later update moves the instance: it stays in the active list with
    // the deactivated flag set. Other tests here use this to get a flagged instance that is still
    // linked as an active one.
    i->SetDeactivated(true);
    EXPECT_EQ(queue.count, 0);
    EXPECT_NE(i->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
}

TEST_F(InstanceTest, ObjectChangeTakesEffectAtOnceAndRelinksAtTheUpdate)
{
    Instance* i = Make(100001, kParent);
    CObject* parent = Object_Get(kParent);
    CObject* solid = Object_Get(kSolid);
    i->ChangeObject(kSolid);
    i->ChangeObject(kSolid);
    // The second change to the same object adds no entry. The record, the sprite and the flags
    // already belong to o_solid, while the list membership still belongs to o_parent until
    // ApplyObjectChange.
    EXPECT_EQ(g_InstanceLists.objectChanges.count, 1);
    EXPECT_EQ(i->objectRecord, solid);
    // The old object is remembered because the instance is still linked there although
    // objectRecord has moved on. The field is null again once the change has been applied, so a
    // non-null value goes with a change still waiting.
    EXPECT_EQ(i->pendingOldObject, parent);
    EXPECT_EQ(i->sprite_index, 0);
    EXPECT_NE(i->m_instanceFlags & (INSTANCE_SOLID | INSTANCE_OBJECT_CHANGE_PENDING), 0u);
    EXPECT_TRUE(parent->m_instances.Contains(i));
    // Called on the instance directly, in place of the update that would go through the queue.
    // This is the step that leaves the old object's list and joins the new one's.
    i->ApplyObjectChange();
    EXPECT_FALSE(parent->m_instances.Contains(i));
    EXPECT_TRUE(solid->m_instances.Contains(i));
    EXPECT_EQ(i->pendingOldObject, nullptr);
    EXPECT_EQ(i->m_instanceFlags & INSTANCE_OBJECT_CHANGE_PENDING, 0u);

    // An index without a record keeps the index and loses the record; the update joins no list.
    i->ChangeObject(42);
    EXPECT_EQ(i->m_objectIndex, 42);
    EXPECT_EQ(i->objectRecord, nullptr);
    i->ApplyObjectChange();
    EXPECT_FALSE(solid->m_instances.Contains(i));
}

TEST_F(InstanceTest, CopyFromSharesArraysAndCopiesAlarmsAndMotion)
{
    Instance* source = Make(100001, kSolid, 5, 6);
    const int32_t slot = Code_Variable_FindOrAdd("inventory");
    RValue* cell = source->GetOrCreateMember(slot);
    Array_SetOrAssign(cell, &g_undefinedRV, source, 0);
    // Alarm n gets 10 + n, a different value for each, so a copy shifted by one place would show:
    // alarm 11 must read 10 + 11 = 21 in the copy.
    for (int32_t n = 0; n < INSTANCE_ALARM_COUNT; ++n)
        source->SetAlarm(n, 10 + n);
    source->SetSpeed(3);
    // Deactivated last so that the copy has a flag to take over which a freshly made instance does
    // not have.
    source->Deactivate();

    Instance* copy = Make(100002, kParent);
    copy->CopyFrom(source, true);
    EXPECT_EQ(copy->m_id, source->m_id); // the caller puts the copy's own id back
    // The same pointer, not an equal array: both instances now hold one array, so the copy of a
    // member is as deep as its cell and no deeper.
    EXPECT_EQ(copy->FindOwnMember(slot)->pArray, cell->pArray);
    EXPECT_EQ(copy->GetAlarm(11), 21);
    EXPECT_EQ(copy->hspeed, 3);
    EXPECT_EQ(copy->x, 5);
    EXPECT_EQ(copy->objectRecord, Object_Get(kSolid));
    // Unlike ChangeObject, the copy is relinked at once: it was made as an o_parent, and without
    // any ApplyObjectChange it stands in o_solid's list and has left o_parent's.
    EXPECT_TRUE(Object_Get(kSolid)->m_instances.Contains(copy));
    EXPECT_FALSE(Object_Get(kParent)->m_instances.Contains(copy));
    EXPECT_NE(copy->m_instanceFlags & INSTANCE_DEACTIVATED, 0u);
}

TEST_F(InstanceTest, AlarmsOutsideTheRangeReadMinusOneAndIgnoreWrites)
{
    Instance* i = Make(100001, kParent);
    // Valid alarms run from 0 to 11, so -1 and 12 are the nearest misses on either side. A write
    // there is dropped without an error.
    i->SetAlarm(-1, 5);
    i->SetAlarm(12, 5);
    i->SetAlarm(3, 9);
    EXPECT_EQ(i->GetAlarm(12), -1);
    // -1 is also what an alarm reads that was not set, so a caller cannot tell a number out of
    // range from an idle alarm by the result.
    EXPECT_EQ(i->GetAlarm(-1), -1);
    EXPECT_EQ(i->GetAlarm(3), 9);
    // The neighbours of alarm 3 and both ends of the range still hold their starting value, which
    // shows that the two dropped writes were not clamped onto alarm 0 or 11.
    for (int32_t n : {0, 1, 2, 4, 11})
        EXPECT_EQ(i->GetAlarm(n), -1) << n;
}

TEST_F(InstanceTest, AFreedInstanceLeavesThePendingListsTheRoomAndItsObject)
{
    // Freed through its members (as the collector frees it) and then deleted directly: the second
    // instance shows that the first one's shortcut past the lists does not carry over.
    for (bool throughMembers : {true, false})
    {
        SCOPED_TRACE(throughMembers ? "freed through its members" : "deleted");
        // Each pass has its own ids, so the lookups that must find nothing cannot be answered by
        // an instance of the other pass.
        const int32_t base = throughMembers ? 100000 : 100010;
        Instance* stays = Make(base + 1, kParent);
        Instance* goes = Make(base + 2, kChild);
        for (Instance* i : {stays, goes})
        {
            // Each of the two instances now waits in all three pending lists, yet no update has
            // run: both are still linked in the room's active list and in the lists of their old
            // objects. The free has to undo every one of these links, or a later update would
            // follow a pointer to released memory.
            i->Deactivate();
            i->ChangeObject(kSolid);
            g_InstanceLists.layerChanges.Add(i);
        }
        if (throughMembers)
            QFLObject::Free(goes, false);
        else
            delete goes;
        for (InstancePendingList* list : {&g_InstanceLists.activationChanges, &g_InstanceLists.objectChanges,
                                          &g_InstanceLists.layerChanges})
        {
            ASSERT_EQ(list->count, 1);
            EXPECT_EQ(list->items[0], stays);
        }
        EXPECT_EQ(m_room.m_activeInstances.count, 1);
        EXPECT_EQ(m_room.m_activeInstances.first, stays);
        // `goes` is an o_child, so it was counted here as a descendant, and its pending change to
        // o_solid has not taken it out yet. The count drops from 2 to 1 through the free alone.
        EXPECT_EQ(Object_Get(kParent)->m_instancesAndDescendants.count, 1);
        EXPECT_EQ(InstanceIdMap_Find(base + 2), nullptr);
        // The remaining instance goes by plain delete in both passes. In the first pass this
        // follows a free through the members, which is where a shortcut left switched on would
        // leave `stays` behind in the lists.
        delete stays;
        EXPECT_EQ(m_room.m_activeInstances.count, 0);
        EXPECT_EQ(Object_Get(kParent)->m_instancesAndDescendants.count, 0);
        EXPECT_EQ(g_InstanceLists.activationChanges.count, 0);
        EXPECT_EQ(InstanceIdMap_Find(base + 1), nullptr);
    }
}

// A freed instance lets go of what its members hold, and a cell found for one of its members is no
// longer trusted (the cell epoch moved), whether the collector frees it or it is deleted directly.
TEST_F(InstanceTest, AFreedInstanceReleasesItsMembers)
{
    const int32_t slot = Code_Variable_FindOrAdd("name");
    for (bool throughMembers : {true, false})
    {
        SCOPED_TRACE(throughMembers ? "freed through its members" : "deleted");
        RValue name;
        RValue_SetString(&name, "kept");
        Instance* i = Make(100001, kParent);
        *i->GetOrCreateMember(slot) = name;
        // One reference is held by the local `name` and one by the member cell. After the free 1
        // must be left, the local's own: 2 would mean the cell kept its share, 0 that it was
        // released twice.
        ASSERT_EQ(name.pString->refCount, 2);
        // Read after the member has been created, so that the difference found below comes from
        // the free and not from setting up the instance. The string's reference count and the
        // epoch are checked in both ways of freeing.
        const uint64_t epoch = QFLObject::CellEpoch();
        if (throughMembers)
            QFLObject::Free(i, false);
        else
            delete i;
        EXPECT_EQ(name.pString->refCount, 1);
        EXPECT_NE(QFLObject::CellEpoch(), epoch);
    }
}

// The collector's free of an instance clears the target of each weak reference to it.
TEST_F(InstanceTest, AFreedInstanceLeavesItsWeakReferencesWithoutATarget)
{
    Instance* i = Make(100001, kParent);
    // The weak reference is an object of its own and outlives its target, which is why its
    // m_target may still be read after the free. It is released by the test at the end.
    WeakRef* weak = WeakRef_Create(i);
    ASSERT_EQ(weak->m_target, i);
    QFLObject::Free(i, false);
    EXPECT_EQ(weak->m_target, nullptr);
    QFLObject::Free(weak, false);
}

// The room's two lists link through the same members: a freed instance leaves the list that holds
// it, wherever it stands in it, and the other list is left as it was, also while an activation
// change is pending or the instance's deactivation has not moved it yet.
TEST_F(InstanceTest, AFreedInstanceLeavesTheListThatHoldsItAndNoOther)
{
    struct Case
    {
        const char* name;
        // The numbers in these columns are positions in `made`, 0 to 2, not ids. For the first
        // row: 0 and 1 are moved to the inactive list, 1 is freed, so the active list keeps {2}
        // and the inactive one {0}.
        std::vector<int> movedToInactive; // deactivated and moved at an update, in this order
        int pendingDeactivation;          // deactivated after the update (-1: none)
        int freed;
        std::vector<int> active, inactive; // what the lists hold after the free
    };
    // The rows with a pending deactivation matter because the deactivated flag is set before the
    // move. In the row that frees 2 right after deactivating it, 2 is flagged but still the last
    // of the active list, so the active list must end as {0, 1}; taking the flag as proof of the
    // inactive list would unlink it from the wrong one.
    const Case cases[] = {
        {"last of the inactive list, behind another", {0, 1}, -1, 1, {2}, {0}},
        {"last of the inactive list, a change pending", {0, 1}, 2, 1, {2}, {0}},
        {"in the middle of the inactive list", {0, 1, 2}, -1, 1, {}, {0, 2}},
        {"first of the inactive list", {0, 1}, -1, 0, {2}, {1}},
        {"deactivated, not yet moved, last of the active list", {}, 2, 2, {0, 1}, {}},
        {"deactivated, not yet moved, behind a moved one", {0}, 1, 1, {2}, {0}},
    };
    // Both directions of a list, against its count.
    auto held = [](const InstanceList& list) {
        // The chain is followed from both ends, and the backward walk inserts at the front so that
        // the two vectors have the same order. A link repaired in one direction only, or a stale
        // first or last, makes them differ. The limit of 10 ends the loop should the links form a
        // ring.
        std::vector<Instance*> forward, backward;
        for (Instance* i = list.first; i != nullptr && forward.size() < 10; i = i->nextActive) forward.push_back(i);
        for (Instance* i = list.last; i != nullptr && backward.size() < 10; i = i->prevActive)
            backward.insert(backward.begin(), i);
        EXPECT_EQ(forward, backward);
        EXPECT_EQ(static_cast<size_t>(list.count), forward.size());
        return forward;
    };
    int32_t id = 100100;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* made[3];
        for (Instance*& i : made) i = Make(++id, kParent);
        // The order of these calls is the order expected in the inactive list after the update,
        // which is why the table lists them as a sequence.
        for (int n : c.movedToInactive) made[n]->Deactivate();
        m_room.UpdateActivation();
        // Comes after the update on purpose: this instance carries the flag and a queue entry but
        // has not been moved when the free happens.
        if (c.pendingDeactivation >= 0) made[c.pendingDeactivation]->Deactivate();
        delete made[c.freed];
        std::vector<Instance*> active, inactive;
        for (int n : c.active) active.push_back(made[n]);
        for (int n : c.inactive) inactive.push_back(made[n]);
        EXPECT_EQ(held(m_room.m_activeInstances), active);
        EXPECT_EQ(held(m_room.m_inactiveInstances), inactive);
        // Skips the instance already freed, whose pointer in `made` no longer refers to anything.
        // Deleting the other two, one of which may still be waiting for its move, must leave both
        // lists empty and the room ready for the next row.
        for (int n = 0; n < 3; ++n)
            if (n != c.freed) delete made[n];
        EXPECT_EQ(held(m_room.m_activeInstances), std::vector<Instance*>{});
        EXPECT_EQ(held(m_room.m_inactiveInstances), std::vector<Instance*>{});
    }
}

// A freed instance's block serves the next instance, which starts as one made in fresh memory
// whatever the freed one held; the game's end gives the kept blocks back.
TEST_F(InstanceTest, AnInstanceInAFreedInstancesBlockStartsAsAFreshOne)
{
    // Earlier frees may have left blocks behind. Starting from zero makes the exact counts below
    // meaningful.
    Instances_FreeAll();
    ASSERT_EQ(Instance_KeptBlockCount(), 0);
    // The yardstick for the comparisons below. It stays alive through both passes, so its own
    // block is never the one handed out again.
    Instance* fresh = Make(100001, kSolid, 12, 34);
    for (bool throughMembers : {true, false})
    {
        SCOPED_TRACE(throughMembers ? "freed through its members" : "deleted");
        Instance* used = Make(100002, kSolid, 5, 6);
        // From here to the Deactivate the instance is given something in each place that a reused
        // block could carry over: a member, an alarm, a path state, extra flags, a hover state, a
        // box edge and a pending entry.
        used->SetMemberReal("hp", 3, 0);
        used->SetAlarm(4, 9);
        used->SetPathPosition(0.5f);
        used->m_instanceFlags |= INSTANCE_PRECISE | INSTANCE_DEAD;
        used->hoverState = 5;
        used->bbox[2] = 40;
        used->Deactivate();
        // Kept as a bare address before the free; afterwards it is compared and never followed.
        const void* block = used;
        if (throughMembers)
            QFLObject::Free(used, false);
        else
            delete used;
        // The count is 1 in the second pass too: the block left by the `delete again` of the first
        // pass was taken up by `used`, which brought the count to 0, and comes back here.
        EXPECT_EQ(Instance_KeptBlockCount(), 1);

        Instance* again = Make(100003, kSolid, 12, 34);
        EXPECT_EQ(static_cast<const void*>(again), block);
        EXPECT_EQ(Instance_KeptBlockCount(), 0);
        EXPECT_EQ(again->m_members == nullptr, fresh->m_members == nullptr);
        EXPECT_FALSE(again->HasMember("hp"));
        EXPECT_EQ(again->m_instanceFlags, fresh->m_instanceFlags);
        EXPECT_EQ(again->GetAlarm(4), -1);
        EXPECT_EQ(again->pathState, nullptr);
        EXPECT_EQ(again->hoverState, fresh->hoverState);
        // Compares the bytes of the whole box, so the edge set to 40 above must be gone and the
        // other edges must match a fresh instance exactly.
        EXPECT_EQ(std::memcmp(again->bbox, fresh->bbox, sizeof(fresh->bbox)), 0);
        EXPECT_EQ(again->sprite_index, fresh->sprite_index);
        EXPECT_EQ(again->depth, fresh->depth);
        EXPECT_EQ(again->listedObject, fresh->listedObject);
        EXPECT_EQ(InstanceIdMap_Find(100003), again);
        EXPECT_EQ(g_InstanceLists.activationChanges.count, 0);
        for (int link = 0; link < 3; ++link)
            EXPECT_EQ(again->collisionLinks[link].owner, fresh->collisionLinks[link].owner) << "link " << link;
        delete again;
    }
    // The last `again` has left its block here, and `fresh` is the one instance still listed under
    // o_solid. Freeing everything then has to empty both the store of blocks and the id lookup.
    EXPECT_EQ(Instance_KeptBlockCount(), 1);
    EXPECT_EQ(Object_Get(kSolid)->m_instancesAndDescendants.count, 1);
    Instances_FreeAll();
    EXPECT_EQ(Instance_KeptBlockCount(), 0);
    EXPECT_EQ(InstanceIdMap_Find(100001), nullptr);
}

// ---- Destroy ---------------------------------------------------------------------------------------

TEST_F(InstanceTest, DestroyRunsDestroyAndCleanUpOnceThenMarksDead)
{
    for (bool fromOwnDestroy : {false, true})
    {
        SCOPED_TRACE(fromOwnDestroy ? "destroyed again from its Destroy event" : "destroyed twice");
        EventLog().clear();
        InstanceLists_ClearMarks();
        // The switch has to be set before the destroy because the event handler runs inside that
        // call. With it on, destruction is requested three times, once from within and twice from
        // here, and the log must still show one destroy and one cleanup.
        DestroyAgainInDestroy() = fromOwnDestroy;
        Instance* i = Make(fromOwnDestroy ? 100002 : 100001, kChild);
        Command_InstanceDestroy(i);
        Command_InstanceDestroy(i);
        const std::string id = std::to_string(i->m_id);
        EXPECT_EQ(EventLog(), (std::vector<std::string>{"destroy " + id, "cleanup " + id}));
        EXPECT_NE(i->m_instanceFlags & INSTANCE_DEAD, 0u);
        // The marks were cleared at the start of the pass, so 1 counts this pass's instance alone,
        // and counts it once however often its destruction was asked for.
        EXPECT_EQ(g_InstanceLists.deadCount, 1);
        EXPECT_TRUE(g_InstanceLists.activeListDirty);
        EXPECT_TRUE(m_room.m_activeInstances.Contains(i)); // until the dead are removed
    }
    // A deactivated instance marks the other list.
    InstanceLists_ClearMarks();
    Instance* off = Make(100003, kParent);
    // Sets the flag without moving the instance, so it is still linked in the active list. The
    // choice of which list to mark dirty thus follows the flag and not the actual place.
    off->SetDeactivated(true);
    // Cleared again so that the mark checked below can come from the destroy alone and not from
    // making or flagging the instance.
    InstanceLists_ClearMarks();
    Command_InstanceDestroy(off);
    EXPECT_TRUE(g_InstanceLists.inactiveListDirty);

    // Takes out the two instances of the loop and `off`. Until this call a dead instance keeps its
    // place in the list and its id; afterwards the list is empty and the lookup finds nothing.
    m_room.RemoveDeadInstances();
    EXPECT_EQ(m_room.m_activeInstances.count, 0);
    EXPECT_EQ(g_InstanceLists.deadCount, 0);
    EXPECT_EQ(InstanceIdMap_Find(100001), nullptr);
}

// Destroy performs whichever of Destroy and Clean Up the object has, its own or its parent's, and
// nothing for an object with neither; the instance is dead either way.
TEST_F(InstanceTest, DestroyPerformsTheDestroyAndCleanUpEventsTheObjectHas)
{
    // The fixture's game is taken down first because this test needs objects with other events.
    // The id map, the room and the running state then have to be set up once more for the game
    // loaded here.
    FreeInstanceGame();
    static CompiledFunctionEntry table[] = {
        {"qfl_Object_o_destroy_Destroy_0", reinterpret_cast<CompiledFunctionPointer>(OnDestroy), nullptr},
        {"qfl_Object_o_cleanup_CleanUp_0", reinterpret_cast<CompiledFunctionPointer>(OnCleanUp), nullptr},
    };
    Code_SetCompiledTable(table, 2);
    // An object's index is its place in this list: o_none 0, o_destroy 1, o_cleanup 2, o_heir 3.
    // The number after the name is the parent, -1 for none, so o_heir descends from o_cleanup. The
    // last number in each event entry is the row of the table above that handles it.
    m_file = objectgame::Build({objectgame::Object("o_none", -1), objectgame::Object("o_destroy", -1, {{1, 0, 0}}),
                                objectgame::Object("o_cleanup", -1, {{12, 0, 1}}),
                                objectgame::Object("o_heir", 2)});
    ASSERT_TRUE(objectgame::Load(m_file));
    InstanceIdMap_Init();
    Run_SetRoom(&m_room);
    Code_SetRunning(true);
    const struct
    {
        const char* name;
        int32_t object;
        const char* event; // what the log gains, null for nothing
    } cases[] = {
        {"neither", 0, nullptr},
        {"Destroy only", 1, "destroy"},
        {"Clean Up only", 2, "cleanup"},
        {"Clean Up from the parent", 3, "cleanup"},
    };
    int32_t id = 100001;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EventLog().clear();
        Instance* i = Make(id, c.object);
        Command_InstanceDestroy(i);
        std::vector<std::string> expected;
        // For a null event the expected log stays empty, which checks that an object without
        // either event runs nothing and still ends up dead.
        if (c.event != nullptr) expected.push_back(std::string(c.event) + " " + std::to_string(id));
        EXPECT_EQ(EventLog(), expected);
        EXPECT_NE(i->m_instanceFlags & INSTANCE_DEAD, 0u);
        ++id;
    }
}

TEST_F(InstanceTest, DestroyingAStructIsNotAnInstance)
{
    // A struct shares the QFLObject base with instances but has another kind, so the kind has to
    // be checked before anything specific to instances is touched. The dead count staying at 0
    // shows that the refusal comes before any marking.
    QFLObject* plain = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    EXPECT_EQ(ErrorOf([&] { Command_InstanceDestroy(plain); }), "not an instance");
    EXPECT_EQ(g_InstanceLists.deadCount, 0);
}

// ---- Iteration -------------------------------------------------------------------------------------

TEST_F(InstanceTest, ObjectTargetsYieldListsThenPendingChangesThenActivations)
{
    Instance* p1 = Make(100001, kParent);
    Instance* c1 = Make(100002, kChild);
    Instance* p2 = Make(100003, kParent);
    Instance* s = Make(100004, kSolid);
    Instance* late = Make(100005, kChild);
    // Within an object's list the order is that of creation, descendants mixed in with the
    // object's own instances and not grouped after them.
    EXPECT_EQ(Walk(kParent), (Objects{p1, c1, p2, late}));
    EXPECT_EQ(Walk(kChild), (Objects{c1, late}));

    // s changes into the child (pending), late is deactivated then being activated again.
    s->ChangeObject(kChild);
    late->Deactivate();
    m_room.UpdateActivation();
    // `late` is still in the inactive list at this point and in no object list, so a walk can find
    // it just through the queue of activation changes.
    late->Activate();
    // Three sources follow one another: the object's list gives p1, c1 and p2, the pending object
    // changes give s, and the pending activations give late. The order does not follow the ids,
    // since s, made as the fourth, and late, as the fifth, are found by different routes.
    EXPECT_EQ(Walk(kParent), (Objects{p1, c1, p2, s, late}));
    EXPECT_EQ(Walk(kChild), (Objects{c1, s, late}));
    EXPECT_EQ(Walk(kSolid), (Objects{s})); // still in its old object's lists
    // The walk over all goes by the room's active list and does not pick up `late`, although the
    // walks by object above do. s appears once, at its usual place, since changing object does not
    // touch the room's list.
    EXPECT_EQ(Walk(-3), (Objects{p1, c1, p2, s}));
}

TEST_F(InstanceTest, DeactivatedInstancesOnlyWhenAsked)
{
    Instance* on = Make(100001, kParent);
    Instance* off = Make(100002, kChild);
    off->Deactivate();
    m_room.UpdateActivation();
    // Without this the entry left by Deactivate would still be queued, and the result could depend
    // on the pending changes instead of on the argument that asks for deactivated instances.
    g_InstanceLists.activationChanges.Clear();
    EXPECT_EQ(Walk(kParent), (Objects{on}));
    EXPECT_EQ(Walk(kParent, nullptr, nullptr, true), (Objects{on, off}));
    EXPECT_EQ(Walk(kSolid, nullptr, nullptr, true), (Objects{}));
}

TEST_F(InstanceTest, SpecialTargetsAndIds)
{
    Instance* a = Make(100001, kParent);
    Instance* b = Make(100002, kSolid);
    QFLObject* global = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    // The global object is shared by the whole process, so the test's own struct stands in for it
    // just for these cases and the former one is put back afterwards.
    QFLObject* savedGlobal = g_pGlobal;
    JS_SetGlobal(global);
    struct Case
    {
        int32_t target;
        Objects expected;
    } cases[] = {
        {-1, {a}}, {-2, {b}}, {-3, {a, b}}, {-4, {}}, {-5, {global}}, {100002, {b}}, {100005, {}}, {77, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Walk(c.target, a, b), c.expected) << c.target;
    // One iterator started again on each target while it stands on the first instance of an
    // object's list gives that target's results alone.
    InstanceIterator it;
    for (const Case& c : cases)
    {
        // Leaves the iterator in the middle of a list before it is started again. If Init kept the
        // list or the place from this first start, the targets that yield a single object or none
        // would go on with what follows `a`.
        it.Init(kParent, nullptr, nullptr, false);
        ASSERT_EQ(it.Current(), a);
        it.Init(c.target, a, b, false);
        Objects seen;
        for (QFLObject* o = it.Current(); o != nullptr && seen.size() < 100; o = it.Current())
        {
            seen.push_back(o);
            it.Next();
        }
        EXPECT_EQ(seen, c.expected) << "after o_parent's list: " << c.target;
    }
    JS_SetGlobal(savedGlobal);
    // Without a current room the walk over all is empty and does not fail. The room is put back
    // before the fixture tears down.
    Run_SetRoom(nullptr);
    EXPECT_EQ(Walk(-3), (Objects{}));
    Run_SetRoom(&m_room);
}

TEST_F(InstanceTest, AnInstanceAppendedDuringAWalkIsReached)
{
    Make(100001, kParent);
    Make(100002, kChild);
    InstanceIterator it;
    it.Init(kParent, nullptr, nullptr, false);
    std::vector<int32_t> seen;
    int32_t next = 100003;
    for (QFLObject* o = it.Current(); o != nullptr && seen.size() < 10; o = it.Current())
    {
        seen.push_back(Instance_From(o)->m_id);
        // The first visit makes 100003 and the second 100004; the visits to those two make nothing
        // more, which is what ends the loop. They are o_child instances, so they also show that
        // the list with descendants is the one being followed.
        if (next <= 100004) Make(next++, kChild);
        it.Next();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{100001, 100002, 100003, 100004}));
}

// An instance leaving the object's list at a visit, an earlier one or the next, and a walk of the
// same list nested in the visit: the walk goes on to what followed the visited instance. Each case
// adds six instances (1 to 6 after its base id) to those of the cases before, changed into o_solid.
TEST_F(InstanceTest, AWalkGoesOnPastInstancesLeavingTheListAndNestedWalks)
{
    struct Case
    {
        // The id that leaves during the visit to 2: 1 has been visited already, 3 would be next,
        // and 6 is the last.
        int32_t leaving;
        std::vector<int32_t> expected;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6}},
        {3, {1, 2, 4, 5, 6}},
        {6, {1, 2, 3, 4, 5}},
    };
    int32_t base = 100000;
    for (const Case& c : cases)
    {
        for (int32_t n = 1; n <= 6; ++n)
            Make(base + n, n % 2 != 0 ? kParent : kChild);
        InstanceIterator it;
        it.Init(kParent, nullptr, nullptr, false);
        std::vector<int32_t> seen;
        for (QFLObject* o = it.Current(); o != nullptr && seen.size() < 10; o = it.Current())
        {
            seen.push_back(Instance_From(o)->m_id - base);
            if (seen.size() == 2)
            {
                // Changing and applying at once takes the instance out of the list while the outer
                // walk stands in it. When 1 leaves and the rest close up, 2 stands where 1 did and
                // 3 where 2 did, so a plain step from the old second place to the third would land
                // on 4. The walk has to continue with 3.
                Instance* leaving = Instance_From(InstanceIdMap_Find(base + c.leaving));
                leaving->ChangeObject(kSolid);
                leaving->ApplyObjectChange();
                // Six were made and one has just left, so the nested walk sees 5. It runs over the
                // same list from its start to its end, and the outer iterator must keep its own
                // place through that.
                EXPECT_EQ(Walk(kParent).size(), 5u);
            }
            it.Next();
        }
        EXPECT_EQ(seen, c.expected) << c.leaving;
        // Moves the remaining five out of o_parent's list so that the next case starts with an
        // empty one. The sixth has been moved already during the visit.
        for (int32_t n = 1; n <= 6; ++n)
            if (n != c.leaving) Instance_From(InstanceIdMap_Find(base + n))->ChangeObject(kSolid);
        for (int32_t n = 1; n <= 6; ++n)
            if (n != c.leaving) Instance_From(InstanceIdMap_Find(base + n))->ApplyObjectChange();
        base += 10;
    }
}

// A walk whose visits make instances of the walked object until the list's array has grown twice
// meets every instance in the order made, those its visits made included: with the array whole at
// the start or left short by a removal before the walk, and with a walk of the same list nested in
// a visit (which lengthens the array past where the outer walk last looked) or none. Each case makes
// six instances (1 to 6 after its base id) and twenty more (11 to 30), changed into o_solid at its end.
TEST_F(InstanceTest, AWalkReachesWhatItsVisitsMakeWhileTheListsArrayGrows)
{
    struct Case
    {
        bool removeSecond;
        size_t nestedAt; // the visit that walks the list again; 0 for none
    } cases[] = {{false, 0}, {false, 3}, {true, 0}, {true, 3}};
    int32_t base = 100000;
    for (const Case& c : cases)
    {
        std::vector<int32_t> expected;
        for (int32_t n = 1; n <= 6; ++n)
        {
            Make(base + n, n % 2 != 0 ? kParent : kChild);
            // In the cases with a removal, 2 is gone before the walk starts and so is not expected
            // at all, in contrast to one that leaves during the walk.
            if (n != 2 || !c.removeSecond) expected.push_back(n);
        }
        if (c.removeSecond)
        {
            Instance* second = Instance_From(InstanceIdMap_Find(base + 2));
            second->ChangeObject(kSolid);
            second->ApplyObjectChange();
        }
        // One instance is made at each of the first 20 visits, with the numbers 11 to 30, so
        // together with the first six (or five) the walk has 26 (or 25) visits. The loop's limit
        // of 40 leaves room above that and still stops a walk that repeats itself.
        for (int32_t n = 11; n <= 30; ++n)
            expected.push_back(n);
        InstanceIterator it;
        it.Init(kParent, nullptr, nullptr, false);
        std::vector<int32_t> seen;
        int32_t next = 11;
        for (QFLObject* o = it.Current(); o != nullptr && seen.size() < 40; o = it.Current())
        {
            seen.push_back(Instance_From(o)->m_id - base);
            if (next <= 30) Make(base + next++, kChild);
            if (seen.size() == c.nestedAt)
            {
                // The first part, expected.size() - 20, is what was listed at the start, and next
                // - 11 is what the visits have made so far. At the third visit `next` has reached
                // 14, so the nested walk finds 6 + 3 = 9 instances, or 5 + 3 = 8 after a removal.
                EXPECT_EQ(Walk(kParent).size(), expected.size() - 20 + static_cast<size_t>(next - 11));
            }
            it.Next();
        }
        EXPECT_EQ(seen, expected) << "remove second " << c.removeSecond << " nested at " << c.nestedAt;
        for (int32_t n : expected)
            Instance_From(InstanceIdMap_Find(base + n))->ChangeObject(kSolid);
        for (int32_t n : expected)
            Instance_From(InstanceIdMap_Find(base + n))->ApplyObjectChange();
        // The numbers run up to 30 here, so the step between cases is wider to keep their ids
        // apart.
        base += 100;
    }
}

// A walk whose position its caller keeps (Start, Current(at), Next(&at)) meets what the iterator's own
// Current and Next meet, visit for visit, while the second visit takes an instance out of the list
// (the visited one, the next, the first), makes one, walks the list again or changes an o_solid
// into the walked object; over an object's list and over the room's. Each walk makes six instances (1 to 6 after its
// base id) and an o_solid (7), changed into o_solid at its end.
TEST_F(InstanceTest, AWalkOnTheCallersPositionMeetsWhatTheIteratorsOwnMeets)
{
    enum class Visit
    {
        Nothing,
        LeaveCurrent,
        LeaveNext,
        LeaveFirst,
        Make,
        WalkAgain,
        ChangeInto,
    };
    struct Case
    {
        int32_t target;
        // The action is taken during the second recorded visit, the one to 2. The same change can
        // give different results by target: when 3 leaves its object, o_parent's walk no longer
        // meets it, but the room's walk does, because the room's list is not affected by an object
        // change.
        Visit visit;
        std::vector<int32_t> expected;
    } cases[] = {
        {kParent, Visit::Nothing, {1, 2, 3, 4, 5, 6}},
        {kParent, Visit::LeaveCurrent, {1, 2, 3, 4, 5, 6}},
        {kParent, Visit::LeaveNext, {1, 2, 4, 5, 6}},
        {kParent, Visit::LeaveFirst, {1, 2, 3, 4, 5, 6}},
        {kParent, Visit::Make, {1, 2, 3, 4, 5, 6, 8}},
        {kParent, Visit::WalkAgain, {1, 2, 3, 4, 5, 6}},
        {kParent, Visit::ChangeInto, {1, 2, 3, 4, 5, 6, 7}},
        {VARIABLE_TARGET_ALL, Visit::Nothing, {1, 2, 3, 4, 5, 6, 7}},
        {VARIABLE_TARGET_ALL, Visit::LeaveNext, {1, 2, 3, 4, 5, 6, 7}},
        {VARIABLE_TARGET_ALL, Visit::Make, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    int32_t base = 100000;
    for (const Case& c : cases)
    {
        // One row of results for each form of walking: 0 uses the iterator's own position, 1 the
        // position held here by the caller. The set-up is rebuilt for each form, since the first
        // walk has already changed the lists.
        std::vector<int32_t> seen[2];
        for (int form = 0; form < 2; ++form)
        {
            for (int32_t n = 1; n <= 6; ++n)
                Make(base + n, n % 2 != 0 ? kParent : kChild);
            Make(base + 7, kSolid);
            auto leave = [&](int32_t n)
            {
                Instance* leaving = Instance_From(InstanceIdMap_Find(base + n));
                leaving->ChangeObject(kSolid);
                leaving->ApplyObjectChange();
            };
            auto visit = [&](QFLObject* o)
            {
                const int32_t n = Instance_From(o)->m_id - base;
                // A walk over the room also meets what earlier walks left there, and their ids lie
                // below the current base, so n is below 1 for them. They are left out before the
                // count is taken, which keeps the action at the visit to 2.
                if (n < 1 || n > 9) return; // an instance of an earlier walk, still in the room
                seen[form].push_back(n);
                if (seen[form].size() != 2) return;
                switch (c.visit)
                {
                    case Visit::Nothing:
                        break;
                    case Visit::LeaveCurrent:
                        leave(2);
                        break;
                    case Visit::LeaveNext:
                        leave(3);
                        break;
                    case Visit::LeaveFirst:
                        leave(1);
                        break;
                    case Visit::Make:
                        // Made in the middle of the walk and still expected at its end, after 6
                        // for the object and after 7 for the room: a walk takes in what is
                        // appended while it is under way.
                        Make(base + 8, kChild);
                        break;
                    case Visit::WalkAgain:
                        EXPECT_EQ(Walk(kParent).size(), 6u);
                        break;
                    case Visit::ChangeInto:
                        // The change is left pending, with no ApplyObjectChange. 7 is then in the
                        // queue of object changes and not in o_parent's list, so it is met after
                        // the list has run out and comes last.
                        Instance_From(InstanceIdMap_Find(base + 7))->ChangeObject(kParent);
                        break;
                }
            };
            InstanceIterator it;
            if (form == 0)
            {
                it.Init(c.target, nullptr, nullptr, false);
                for (QFLObject* o = it.Current(); o != nullptr && seen[form].size() < 20; o = it.Current())
                {
                    visit(o);
                    it.Next();
                }
            }
            else
            {
                // Start hands the position back as a value. Current reads from it and Next moves
                // it on through the pointer, so the caller must pass the same variable to both for
                // the walk to advance.
                InstanceIterator::Position at = it.Start(c.target, nullptr, nullptr, false);
                for (QFLObject* o = it.Current(at); o != nullptr && seen[form].size() < 20; o = it.Current(at))
                {
                    visit(o);
                    it.Next(&at);
                }
            }
            for (int32_t n = 1; n <= 8; ++n)
                if (Instance* i = Instance_From(InstanceIdMap_Find(base + n)))
                {
                    i->ChangeObject(kSolid);
                    i->ApplyObjectChange();
                }
            base += 10;
        }
        // The two forms are compared with each other first and then one of them with the table, so
        // a failure shows whether the forms differ or both stray from the expected visits.
        EXPECT_EQ(seen[1], seen[0]) << static_cast<int>(c.visit) << " on " << c.target;
        EXPECT_EQ(seen[0], c.expected) << static_cast<int>(c.visit) << " on " << c.target;
    }
}

// ---- with ------------------------------------------------------------------------------------------

namespace
{
// The lists before the statement: c3 (100006) deactivated and out of the lists (parked), parked and
// being activated again, s (100005) changing into o_child, or both.
enum class WithStart
{
    Plain,
    Parked,
    Activating,
    Changing,
    ActivatingAndChanging,
    ChangingToOther, // s changing into o_other, which has no instance of its own
};
// What the body does: at its first visit to p1 (100001) unless said otherwise.
enum class WithBody
{
    Nothing,
    StopAfterTwo,
    DestroyFirst,
    DestroyEach, // every visited instance destroys itself
    CreateEach,  // every visit makes a new o_parent
    DeactivateFirst,
    ParkFirst, // deactivated and moved to the inactive lists at once
    ActivateParked,
    ChangeFirst, // into o_solid
    NestedParksChild, // a with (o_child) at each visit; its first body parks c1 (100002)
};
} // namespace

TEST_F(InstanceTest, WithVisitsWhatItsStartFoundLastFirstWhateverItsBodyChanges)
{
    // The walking form depends on this hook being set; stopping here gives one clear failure in
    // place of one for each case.
    ASSERT_NE(g_VariableInstanceHooks.startWith, nullptr);
    // The visits are the order of an instance walk turned round. With s changing and c3 being
    // activated, the walk gives 1, 2, 3, 4 from the list, then 5 from the object changes and 6
    // from the activations, hence {6, 5, 4, 3, 2, 1}. With c3 in the list as usual and s changing
    // it gives 1, 2, 3, 4, 6, 5, hence {5, 6, 4, 3, 2, 1}.
    struct Case
    {
        const char* name;
        WithStart start;
        int32_t target;
        WithBody body;
        std::vector<int32_t> visits; // ids less 100000; a nested statement's outer visit negative
    } cases[] = {
        {"object and descendants", WithStart::Plain, kParent, WithBody::Nothing, {6, 4, 3, 2, 1}},
        {"a child object", WithStart::Plain, kChild, WithBody::Nothing, {6, 4, 2}},
        {"all", WithStart::Plain, -3, WithBody::Nothing, {6, 5, 4, 3, 2, 1}},
        {"an object without instances", WithStart::Plain, kOther, WithBody::Nothing, {}},
        {"no such object", WithStart::Plain, 77, WithBody::Nothing, {}},
        {"stopped early", WithStart::Plain, kParent, WithBody::StopAfterTwo, {6, 4}},
        {"all stopped early", WithStart::Plain, -3, WithBody::StopAfterTwo, {6, 5}},
        {"an unvisited one destroyed", WithStart::Plain, kParent, WithBody::DestroyFirst, {6, 4, 3, 2, 1}},
        {"each destroying itself", WithStart::Plain, kParent, WithBody::DestroyEach, {6, 4, 3, 2, 1}},
        {"all, each destroying itself", WithStart::Plain, -3, WithBody::DestroyEach, {6, 5, 4, 3, 2, 1}},
        {"new ones made", WithStart::Plain, kParent, WithBody::CreateEach, {6, 4, 3, 2, 1}},
        {"all while new ones are made", WithStart::Plain, -3, WithBody::CreateEach, {6, 5, 4, 3, 2, 1}},
        {"an unvisited one deactivated",
         WithStart::Plain,
         kParent,
         WithBody::DeactivateFirst,
         {6, 4, 3, 2, 1}},
        {"an unvisited one parked", WithStart::Plain, kParent, WithBody::ParkFirst, {6, 4, 3, 2, 1}},
        {"all while one is parked", WithStart::Plain, -3, WithBody::ParkFirst, {6, 5, 4, 3, 2, 1}},
        {"an unvisited one changing object",
         WithStart::Plain,
         kParent,
         WithBody::ChangeFirst,
         {6, 4, 3, 2, 1}},
        {"nested, the inner body parking one",
         WithStart::Plain,
         kParent,
         WithBody::NestedParksChild,
         {-6, 6, 4, 2, -4, 6, 4, -3, 6, 4, -2, 6, 4, -1, 6, 4}},
        {"a parked one", WithStart::Parked, kParent, WithBody::Nothing, {4, 3, 2, 1}},
        {"a parked one activated", WithStart::Parked, kParent, WithBody::ActivateParked, {4, 3, 2, 1}},
        {"one being activated", WithStart::Activating, kParent, WithBody::Nothing, {6, 4, 3, 2, 1}},
        {"one being activated, a child object",
         WithStart::Activating,
         kChild,
         WithBody::StopAfterTwo,
         {6, 4}},
        {"one being activated, all", WithStart::Activating, -3, WithBody::Nothing, {5, 4, 3, 2, 1}},
        {"one being activated while one is parked",
         WithStart::Activating,
         kParent,
         WithBody::ParkFirst,
         {6, 4, 3, 2, 1}},
        {"one changing object", WithStart::Changing, kParent, WithBody::Nothing, {5, 6, 4, 3, 2, 1}},
        {"one changing, its new object", WithStart::Changing, kChild, WithBody::Nothing, {5, 6, 4, 2}},
        {"one changing, its old object", WithStart::Changing, kSolid, WithBody::Nothing, {5}},
        {"an object without instances, one changing into it",
         WithStart::ChangingToOther,
         kOther,
         WithBody::Nothing,
         {5}},
        {"one changing and one being activated",
         WithStart::ActivatingAndChanging,
         kParent,
         WithBody::DestroyEach,
         {6, 5, 4, 3, 2, 1}},
    };
    for (const Case& c : cases)
        for (const bool walked : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (walked ? ", walked" : ", collected"));
            // Each run begins with empty lists and reuses the same ids, so the table can name
            // instances by number. Both ways of running the statement, walked and collected, must
            // give the same visits.
            Instances_FreeAll();
            InstanceLists_Free();
            std::vector<Instance*> made;
            // By place, `made` holds p1 (1), c1 (2), p2 (3), a second o_child (4), s (5) and c3
            // (6). The bodies below refer to these places, so the order must agree with the table.
            for (int32_t object : {kParent, kChild, kParent, kChild, kSolid, kChild})
            {
                made.push_back(Make(100001 + static_cast<int32_t>(made.size()), object));
                // `with` passes over an instance that has not got this flag, and Make does not set
                // it.
                made.back()->m_instanceFlags |= INSTANCE_CREATED;
            }
            Instance* c3 = made[5];
            if (c.start != WithStart::Plain && c.start != WithStart::Changing &&
                c.start != WithStart::ChangingToOther)
            {
                c3->Deactivate();
                m_room.UpdateActivation();
                // Drops the entry of the deactivation. A parked c3 is then in no pending list and
                // out of reach, and in the activating cases its entry stems from the Activate that
                // follows.
                g_InstanceLists.activationChanges.Clear();
                if (c.start != WithStart::Parked) c3->Activate();
            }
            if (c.start == WithStart::Changing || c.start == WithStart::ActivatingAndChanging)
                made[4]->ChangeObject(kChild);
            if (c.start == WithStart::ChangingToOther) made[4]->ChangeObject(kOther);

            std::vector<int32_t> visits;
            int32_t created = 100100;
            auto id = [](QFLObject* o) { return Instance_From(o)->m_id - 100000; };
            QFLObject* self = nullptr;
            QFLObject* other = nullptr;
            const RValue target = RValue::MakeReal(c.target);
            WithIterator with;
            // The start already puts the first instance into `self`, so the body runs before Next
            // is called, and a result of 0 skips the body altogether. End is called in either
            // case, also after an early break.
            if ((walked ? with.BeginWalk(&self, &other, &target) : with.Begin(&self, &other, &target)) > 0) do
                {
                    Instance* at = Instance_From(self);
                    // Taken before the visit is recorded, as the vector is no longer empty
                    // afterwards.
                    const bool first = visits.empty();
                    visits.push_back(c.body == WithBody::NestedParksChild ? -id(at) : id(at));
                    if (c.body == WithBody::StopAfterTwo && visits.size() == 2) break;
                    // p1 comes last in these walks, so it is dead long before its turn and is
                    // visited all the same. An instance that was dead before the statement began
                    // would not be found: what counts is its state at the start.
                    if (c.body == WithBody::DestroyFirst && first) Command_InstanceDestroy(made[0]);
                    if (c.body == WithBody::DestroyEach) Command_InstanceDestroy(at);
                    // The flag is set so that the time of creation is the one thing keeping these
                    // out of the visits. They are appended to the very lists being walked, which
                    // makes this the case where a walk without a fixed end would go on and on.
                    if (c.body == WithBody::CreateEach) Make(created++, kParent)->m_instanceFlags |= INSTANCE_CREATED;
                    if (c.body == WithBody::DeactivateFirst && first) made[0]->Deactivate();
                    if (c.body == WithBody::ParkFirst && first)
                    {
                        // Deactivating and updating at once unlinks p1 from the active list and
                        // its object's lists in the middle of the statement, whereas the
                        // deactivating body just above leaves it linked. Its visit must come in
                        // both cases.
                        made[0]->Deactivate();
                        m_room.UpdateActivation();
                    }
                    // The start did not find the parked c3, so bringing it back during the body
                    // does not add a visit.
                    if (c.body == WithBody::ActivateParked && first) c3->Activate();
                    if (c.body == WithBody::ChangeFirst && first) made[0]->ChangeObject(kSolid);
                    if (c.body == WithBody::NestedParksChild)
                    {
                        const RValue children = RValue::MakeReal(kChild);
                        // The inner statement works on copies, which lets the test check after its
                        // End that it put back the values it was given, without disturbing the
                        // outer one.
                        QFLObject* innerSelf = self;
                        QFLObject* innerOther = other;
                        WithIterator inner;
                        if ((walked ? inner.BeginWalk(&innerSelf, &innerOther, &children)
                                    : inner.Begin(&innerSelf, &innerOther, &children)) > 0) do
                            {
                                visits.push_back(id(innerSelf));
                                // True in the first body of the first inner statement, when the
                                // visits read {-6, 6}. c1 is parked there, yet the statements that
                                // had already started still visit it: the inner one gives 2 next
                                // and the outer one reaches -2 later. The inner ones started
                                // afterwards find just 6 and 4.
                                if (first && visits.size() == 2)
                                {
                                    made[1]->Deactivate();
                                    m_room.UpdateActivation();
                                }
                            } while (inner.Next(&innerSelf));
                        inner.End(&innerSelf, &innerOther);
                        EXPECT_EQ(innerSelf, self);
                    }
                } while (with.Next(&self));
            with.End(&self, &other);
            EXPECT_EQ(visits, c.visits);
            // `self` was null before the statement and must be null again, also when the body left
            // by break or the target had no instances.
            EXPECT_EQ(self, nullptr);
            // The chain is shared by all statements, so an entry left by an early break or a
            // nested statement would outlive the local iterator it belongs to.
            EXPECT_EQ(g_VariableWithWalks, nullptr) << "a walk is left in the chain";
        }
}

// ---- Saved-game record -----------------------------------------------------------------------------

TEST_F(InstanceTest, RecordsRoundTripThroughABuffer)
{
    const int32_t hp = Code_Variable_FindOrAdd("hp");
    const int32_t name = Code_Variable_FindOrAdd("name");
    const int32_t items = Code_Variable_FindOrAdd("items");
    struct Case
    {
        const char* name;
        bool withPath, withVariables, deactivated, boxStale;
    } cases[] = {
        {"plain", false, false, false, false},
        {"path state", true, false, false, false},
        {"variables", false, true, false, false},
        {"deactivated", false, false, true, false},
        {"box out of date", false, false, false, true},
    };
    int32_t id = 100001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* source = Make(id++, kSolid, 100, 50);
        // Brings the box up to date first, so that the stale case is caused by its SetPosition
        // alone.
        Compute_BoundingBox(source, false);
        source->SetAlarm(4, 44);
        source->SetDirection(45);
        source->SetSpeed(2);
        source->layer = 5;
        if (c.withPath)
        {
            // The path state does not exist until something needs it; this call creates it, which
            // is why the line after it may use pathState.
            source->SetPathPosition(0.25f);
            source->pathState->timeline_speed = 3;
        }
        if (c.withVariables)
        {
            *source->GetOrCreateMember(hp) = RValue::MakeReal(7.5);
            RValue_SetString(source->GetOrCreateMember(name), "bob");
            Array_SetOrAssign(source->GetOrCreateMember(items), &g_undefinedRV, source, 2);
        }
        // Set straight in the flags, with no queue entry and no move, because what is tested is
        // the flag's way through the record.
        if (c.deactivated) source->m_instanceFlags |= INSTANCE_DEACTIVATED;
        if (c.boxStale) source->SetPosition(200, 80);

        IBuffer buffer;
        ASSERT_TRUE(source->Serialise(&buffer));
        // Writing the record works out a stale box first. In the last case the move to (200, 80)
        // would otherwise be saved with the box of (100, 50).
        EXPECT_EQ(source->m_instanceFlags & INSTANCE_BBOX_DIRTY, 0u);

        // Item 45, then the layer directly when there is no path state; N last.
        const int32_t noPathSize = 4 * 47;
        const int32_t pathSize = 13 * 4;
        if (!c.withVariables)
        {
            EXPECT_EQ(buffer.m_usedSize, noPathSize + (c.withPath ? pathSize : 0));
        }
        RValue word;
        // Byte 176 is where the 45th item starts: 1 if a path state follows, 0 if not. With 0 the
        // next item, at byte 180, is the layer, and the variable count follows at 184.
        buffer.Seek(0, 4 * 44);
        buffer.Read(eBuffer_S32, &word);
        EXPECT_EQ(RValue_ToReal(&word), c.withPath ? 1 : 0);
        if (!c.withPath)
        {
            buffer.Read(eBuffer_S32, &word);
            EXPECT_EQ(RValue_ToReal(&word), 5); // layer
        }

        buffer.Seek(0, 0);
        // Starts with no object and a different id, so that the id, object and position checked
        // below can come from the record alone. It is added to the room by hand, as the
        // constructor is called here without Make.
        Instance* back = new Instance(id++, -1);
        m_room.AddInstance(back);
        ASSERT_TRUE(back->Deserialise(&buffer, true));
        EXPECT_EQ(back->m_id, source->m_id);
        EXPECT_EQ(back->objectRecord, Object_Get(kSolid));
        EXPECT_EQ(back->x, source->x);
        EXPECT_EQ(back->hspeed, source->hspeed);
        EXPECT_EQ(back->GetAlarm(4), 44);
        EXPECT_EQ(back->layer, 5);
        for (int32_t e = 0; e < 4; ++e)
            EXPECT_EQ(back->bbox[e], source->bbox[e]) << e;
        EXPECT_EQ(back->pathState != nullptr, c.withPath);
        if (c.withPath)
        {
            EXPECT_EQ(back->pathState->path_position, 0.25f);
            EXPECT_EQ(back->pathState->timeline_speed, 3);
        }
        // Reading the record joins the object's list, except for an instance saved as deactivated,
        // which stays out of it just as a parked one does.
        EXPECT_EQ(Object_Get(kSolid)->m_instances.Contains(back), !c.deactivated);
        if (c.withVariables)
        {
            EXPECT_EQ(back->FindOwnMember(hp)->val, 7.5);
            EXPECT_EQ(TextOf(*back->FindOwnMember(name)), "bob");
            EXPECT_EQ(back->FindOwnMember(items)->Kind(), static_cast<uint32_t>(VALUE_ARRAY));
        }
        else
            EXPECT_EQ(back->m_members == nullptr || back->m_members->count == 0, true);
    }
}

// A record is checked against the buffer and the game; the engine's own filing flags never come
// from the file.
TEST_F(InstanceTest, BadRecordsAreRefused)
{
    // One variable is needed so that the record has a count at byte 4 * 46 = 184 and a slot id
    // right after it at 188 for the cases to overwrite.
    Instance* source = Make(100001, kParent);
    *source->GetOrCreateMember(Code_Variable_FindOrAdd("hp")) = RValue::MakeReal(1);
    IBuffer good;
    ASSERT_TRUE(source->Serialise(&good));
    const int32_t size = good.m_usedSize;
    auto patched = [&](int32_t at, int32_t type, double v)
    {
        // Each case gets its own copy of the good record with a single item replaced, so a refusal
        // can be put down to that item. The caller owns the buffer and deletes it.
        IBuffer* b = new IBuffer(size, buffer_fixed, 1);
        std::memcpy(b->m_data, good.m_data, static_cast<size_t>(size));
        // The bytes were copied past the buffer's own Write, so the used size has to be set by
        // hand.
        b->m_usedSize = size;
        b->Seek(0, at);
        RValue value = RValue::MakeReal(v);
        b->Write(type, &value);
        // Back to the start, because writing the item has moved the position and the record is
        // read from wherever it stands.
        b->Seek(0, 0);
        return b;
    };
    struct Case
    {
        const char* name;
        // Offsets into the record: the id is at 0, the flags at 4 and the object index at 8. The
        // row that is cut short writes the id it already has, so its data are unchanged and the 10
        // bytes missing at the end are the sole reason to refuse it.
        int32_t at, type;
        double value;
        int32_t cut; // bytes taken off the end
    } cases[] = {
        {"missing object", 8, eBuffer_S32, 40, 0},
        {"variable count beyond the data", 4 * 46, eBuffer_S32, 1000000, 0},
        {"negative variable count", 4 * 46, eBuffer_S32, -1, 0},
        {"built-in slot id", 4 * 47, eBuffer_S32, 3, 0},
        {"unknown user slot id", 4 * 47, eBuffer_S32, 199999, 0},
        {"cut short", 0, eBuffer_S32, 100001, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        IBuffer* b = patched(c.at, c.type, c.value);
        // Lowers the used size and leaves the memory as it is, so the reader has to go by the used
        // size to notice that the record ends early.
        b->m_usedSize -= c.cut;
        Instance* back = new Instance(100100, -1);
        EXPECT_FALSE(back->Deserialise(b, true));
        // A refused read must leave the instance in a state that can still be deleted, whatever
        // part of the record had been taken in before the refusal.
        delete back;
        delete b;
    }

    // The filing flags stay the instance's own.
    IBuffer* b = patched(4, eBuffer_U32,
                         INSTANCE_IN_TREE | INSTANCE_OBJECT_CHANGE_PENDING | INSTANCE_IN_INACTIVE_LIST |
                             INSTANCE_DEFERRED_DESTROY | INSTANCE_VISIBLE);
    Instance* back = new Instance(100101, -1);
    ASSERT_TRUE(back->Deserialise(b, true));
    // The four flags say where this instance is linked or queued at the moment. Taken from a
    // record they would claim links that do not exist, and later unlinking would act on them. The
    // visible flag in the same word is not among them and does not make the record invalid.
    EXPECT_EQ(back->m_instanceFlags & (INSTANCE_IN_TREE | INSTANCE_OBJECT_CHANGE_PENDING |
                                       INSTANCE_IN_INACTIVE_LIST | INSTANCE_DEFERRED_DESTROY),
              0u);
    delete b;
}
