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
