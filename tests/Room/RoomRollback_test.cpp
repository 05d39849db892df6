// The room's rollback rules: a rollback-deferred destroy waits for its frame to be confirmed, then
// runs the events it asked for; the managed instances can be freed all at once.
#include <gtest/gtest.h>

#include "Instance/Instance_Destroy.h"
#include "RollbackGame.h"

namespace
{
using namespace rollbackgame;

using RoomRollback = RollbackTest;

// Two instances are destroyed while rollback is active, at frames 4 and 6. Each must stay findable
// until RemoveDeadInstances runs with its frame confirmed.
TEST_F(RoomRollback, ADeferredDestroyWaitsForItsConfirmedFrame)
{
    Instance* withEvent = Make(kPlayer);
    Instance* without = Make(kPlayer);
    const int32_t a = withEvent->m_id, b = without->m_id;
    Run_SetRollbackActive(true);
    Run_SetRollbackFrame(4);
    // The second argument asks for the destroy event; the other instance passes false and gets
    // only its cleanup.
    Instance_Destroy(withEvent, true, false);
    Run_SetRollbackFrame(6);
    Instance_Destroy(without, false, false);
    struct Step
    {
        int64_t confirmed;
        std::vector<std::string> events;
        bool aLives, bLives;
    };
    // Confirming frame 3 frees nothing. Frame 4 is enough for a, so equality counts, and 5 still
    // leaves b, which waits for 6.
    const Step steps[] = {
        {3, {}, true, true},
        {4, {"destroy " + std::to_string(a), "cleanup " + std::to_string(a)}, false, true},
        {5, {}, false, true},
        {6, {"cleanup " + std::to_string(b)}, false, false},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.confirmed);
        // Cleared per step, so an event that runs twice would show in the later step.
        EventLog().clear();
        Run_SetRollbackConfirmedFrame(s.confirmed);
        m_room.RemoveDeadInstances();
        EXPECT_EQ(EventLog(), s.events);
        EXPECT_EQ(InstanceIdMap_Find(a) != nullptr, s.aLives);
        EXPECT_EQ(InstanceIdMap_Find(b) != nullptr, s.bLives);
    }
}

TEST_F(RoomRollback, FreeManagedInstancesKeepsTheOthersAndRunsNoEvent)
{
    Instance* managed = Make(kPlayer);
    // Being persistent must not save a managed instance.
    managed->m_instanceFlags |= INSTANCE_PERSISTENT;
    Instance* prop = Make(kProp);
    // Taken now, because the instance is gone after the call.
    const int32_t id = managed->m_id;
    m_room.FreeManagedInstances();
    EXPECT_EQ(InstanceIdMap_Find(id), nullptr);
    EXPECT_EQ(InstanceIdMap_Find(prop->m_id), prop);
    EXPECT_TRUE(m_room.m_activeInstances.Contains(prop));
    EXPECT_EQ(m_room.m_activeInstances.first, prop);
    EXPECT_TRUE(EventLog().empty());
}
} // namespace
