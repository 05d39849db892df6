#include <gtest/gtest.h>

#include "ScriptTest.h"

#include <thread>

#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Object/QFLObject.h"
#include "ObjectCleanup.h"
#include "Quillfire.h"
#include "host/Log.h"

namespace
{

int CountOf(const std::string& text, const std::string& needle)
{
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}
} // namespace

// A store from a worker thread is reported once per store and leaves the collector's structures to
// the main thread.
TEST(WriteBarrierThreads, StoreFromAWorkerReportsAndDoesNoBookkeeping)
{
    QFLObject* container = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    QFLObject* object = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    container->m_generation = 3;
    object->m_generation = 0;
    host::LogCollector log;
    std::thread worker(
        [&]
        {
            GC_WriteBarrier(container, object);
            GC_WriteBarrier(container, object);
        });
    worker.join();
    EXPECT_EQ(CountOf(log.Text(), "THREAD SAFETY ERROR, this code can only be executed on the main thread:"),
              2);
    EXPECT_TRUE(log.Contains(
        "You are copying a struct/array to another struct/array or a data structure on a thread"));
    EXPECT_FALSE(g_GCGenerations[0].IsRemembered(object));
    EXPECT_FALSE(g_GCGenerations[1].IsRemembered(container));
    EXPECT_EQ(object->m_flags & OBJECT_FLAG_REMEMBERED, 0);
    EXPECT_EQ(container->m_flags & OBJECT_FLAG_REMEMBERED, 0);

    // The same store on the main thread is bookkept and not reported.
    log.Clear();
    GC_WriteBarrier(container, object);
    EXPECT_FALSE(log.Contains("THREAD SAFETY ERROR"));
    EXPECT_TRUE(g_GCGenerations[0].IsRemembered(object));
    GC_ResetGenerations();
    QFLObject::Free(container, false);
    QFLObject::Free(object, false);
}

// A store that has nothing to record on the main thread (no older container, no pass marking) is
// still reported from a worker, once per store.
TEST(WriteBarrierThreads, StoreWithNothingToRecordIsReportedFromAWorker)
{
    struct Case
    {
        const char* what;
        int containerGen;
        int objectGen;
    };
    const Case cases[] = {
        {"same generation", 1, 1},
        {"old into young", 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QFLObject* container = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        QFLObject* object = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        container->m_generation = c.containerGen;
        object->m_generation = c.objectGen;
        host::LogCollector log;
        std::thread worker([&] { GC_WriteBarrier(container, object); });
        worker.join();
        EXPECT_EQ(CountOf(log.Text(), "THREAD SAFETY ERROR, this code can only be executed on the main thread:"),
                  1);
        log.Clear();
        GC_WriteBarrier(container, object);
        EXPECT_FALSE(log.Contains("THREAD SAFETY ERROR"));
        EXPECT_EQ(object->m_flags & OBJECT_FLAG_REMEMBERED, 0);
        EXPECT_EQ(container->m_flags & OBJECT_FLAG_REMEMBERED, 0);
        QFLObject::Free(container, false);
        QFLObject::Free(object, false);
    }
}
