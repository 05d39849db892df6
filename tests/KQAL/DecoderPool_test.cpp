// Buffer queues and their pool, decoding tasks, and the four decoder workers with their suspend
// handshake, message routing and task placement.
#include "AudioEngineState.h"
#include "AudioTestWorld.h"
#include "DecoderPool.h"
#include "KQALTestLibrary.h"
#include "OggFixture.h"
#include "WaitUntil.h"

namespace
{
// The device context for the queues' buffers, the test tables and test time.
class DecoderPoolTest : public ::testing::Test
{
  protected:
    static const std::vector<uint8_t>& Short()
    {
        // 100 frames of mono.
        static const std::vector<uint8_t> bytes = ogg_fixture::Encode(ogg_fixture::Sine(100, 1, 440.0), 1);
        return bytes;
    }
    static std::unique_ptr<CompressedAudioStream> ShortStream()
    {
        return std::make_unique<VorbisMemoryStream>(Short().data(), static_cast<int64_t>(Short().size()));
    }
    // Moves test time on by one 16 ms step and waits until every worker has made a pass.
    static void StepWorkers(DecoderPool& pool, host::TestClock& clock)
    {
        uint64_t before[DecoderPool::kWorkers];
        for (int i = 0; i < DecoderPool::kWorkers; ++i) before[i] = pool.Worker(i)->Passes();
        clock.Advance(16000);
        for (int i = 0; i < DecoderPool::kWorkers; ++i)
            ASSERT_TRUE(WaitUntil([&] { return pool.Worker(i)->Passes() > before[i]; }, 10)) << i;
    }

    AudioTestWorld world;
    host::TestClock clock;
};
} // namespace

TEST_F(DecoderPoolTest, AStreamShorterThanOneBlockFillsPartOfBlockZeroAndEnds)
{
    BufferQueuePool pool;
    BufferQueue* queue = pool.Acquire();
    DecodingTask task(ShortStream(), queue, 400001);
    queue->AddRef(); // the device source's hold
    task.Open();
    task.CheckOpen();
    ASSERT_EQ(task.GetState(), DecodingTask_Decoding);
    task.Step();
    EXPECT_EQ(task.GetStream()->GetState(), StreamState_Ended);
    EXPECT_EQ(task.GetState(), DecodingTask_Decoding);
    EXPECT_EQ(queue->FreeCount(), 1u);
    DecodeBlock* filled = queue->PopFilledBlock();
    ASSERT_EQ(filled, queue->Block(0));
    EXPECT_EQ(filled->filled, 200u);
    EXPECT_EQ(queue->PopFreeBlock(), queue->Block(1));
    queue->ReturnFreeBlock(queue->Block(1));

    // The source lets go: the next step closes the stream and the task is finished.
    queue->Release();
    task.Step();
    EXPECT_EQ(task.GetState(), DecodingTask_Finished);
    EXPECT_EQ(task.GetStream()->GetState(), StreamState_Closed);
}

TEST_F(DecoderPoolTest, QueuesDecodeOnlyWhileBothHoldersAreThere)
{
    BufferQueuePool pool;
    EXPECT_EQ(pool.OwnedCount(), 64u);
    BufferQueue* queue = pool.Acquire();
    EXPECT_EQ(pool.FreeCount(), 63u);
    queue->AddRef();
    EXPECT_EQ(queue->PopFreeBlock(), nullptr); // one holder: nothing to decode into
    queue->AddRef();
    DecodeBlock* block = queue->PopFreeBlock();
    ASSERT_NE(block, nullptr);
    block->filled = 10;
    queue->PushFilledBlock(block);
    EXPECT_EQ(queue->PopFilledBlock(), block);
    // A played buffer frees its block; a name of neither block changes nothing.
    queue->OnBufferProcessed(block->buffer);
    queue->OnBufferProcessed(999999);
    EXPECT_EQ(queue->FreeCount(), 2u);
    EXPECT_EQ(block->filled, 0u);
    // A block pushed after the device let go goes back to the free list.
    DecodeBlock* late = queue->PopFreeBlock();
    queue->Release();
    queue->PushFilledBlock(late);
    EXPECT_EQ(queue->FilledCount(), 0u);
    EXPECT_EQ(queue->FreeCount(), 2u);
    queue->Release();
    EXPECT_EQ(pool.FreeCount(), 64u);
}

TEST_F(DecoderPoolTest, MoreQueuesThanThePoolHoldsAreMadeAndAResizeFreesEveryOwnedQueue)
{
    BufferQueuePool pool;
    std::vector<BufferQueue*> taken;
    for (int i = 0; i < 70; ++i) taken.push_back(pool.Acquire());
    EXPECT_EQ(pool.OwnedCount(), 70u);
    EXPECT_EQ(pool.FreeCount(), 0u);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(std::unique(taken.begin(), taken.end()), taken.end());
    pool.Resize(32);
    EXPECT_EQ(pool.OwnedCount(), 32u);
    EXPECT_EQ(pool.FreeCount(), 32u);
    pool.Resize(40);
    EXPECT_EQ(pool.FreeCount(), 40u);
}

TEST_F(DecoderPoolTest, SuspendReturnsOnceEveryWorkerIsParkedAndResumeStepsThemAgain)
{
    DecoderPool pool;
    StepWorkers(pool, clock);
    pool.Suspend();
    EXPECT_EQ(pool.Acknowledgements(), DecoderPool::kWorkers);
    uint64_t parked[DecoderPool::kWorkers];
    for (int i = 0; i < DecoderPool::kWorkers; ++i) parked[i] = pool.Worker(i)->Passes();
    clock.Advance(100000);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int i = 0; i < DecoderPool::kWorkers; ++i) EXPECT_EQ(pool.Worker(i)->Passes(), parked[i]) << i;
    pool.Resume();
    EXPECT_EQ(pool.Acknowledgements(), 0);
    // Each worker steps again at once, and then once per 16 ms of the stepped clock.
    for (int i = 0; i < DecoderPool::kWorkers; ++i)
        EXPECT_TRUE(WaitUntil([&] { return pool.Worker(i)->Passes() > parked[i]; }, 10)) << i;
    StepWorkers(pool, clock);
}

TEST_F(DecoderPoolTest, TasksGoToTheWorkerWithFewestTasksTheLowerIndexOnATie)
{
    BufferQueuePool queues; // outlives the tasks, which give their queues back
    DecoderPool pool;
    pool.Suspend(); // nothing moves while the tasks are placed
    const int order[] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i)
    {
        pool.AddTask(new DecodingTask(ShortStream(), queues.Acquire(), 400001 + i));
        EXPECT_EQ(pool.Worker(order[i])->LoadCount(), static_cast<size_t>(i / 4 + 1)) << i;
    }
    pool.Resume();
    // Without the source's hold each task closes its stream at its first step and finishes.
    StepWorkers(pool, clock);
    StepWorkers(pool, clock);
    std::vector<DecodingTask*> finished = pool.CollectFinished();
    EXPECT_EQ(finished.size(), 6u);
    for (DecodingTask* task : finished) delete task;
}

TEST_F(DecoderPoolTest, MessagesForFinishedOrUnknownSoundsAreLogged)
{
    BufferQueuePool queues; // outlives the tasks, which give their queues back
    DecoderPool pool;
    pool.AddTask(new DecodingTask(ShortStream(), queues.Acquire(), 400007));
    StepWorkers(pool, clock);
    StepWorkers(pool, clock);
    pool.PostMessage(400007, DecodeCommand_Seek, DecodeSeconds(0.0));
    EXPECT_TRUE(AudioTestLog::Get().Has(
        3, "Warning: Message for sound with id 400007 was rejected as it has finished and is waiting to deinitialise\n"));
    pool.PostMessage(400099, DecodeCommand_Seek, DecodeSeconds(0.0));
    EXPECT_TRUE(AudioTestLog::Get().Has(2, "Error: Could not find decoding task for sound with id 400099\n"));
    for (DecodingTask* task : pool.CollectFinished()) delete task;
}

TEST(DecoderPoolSizes, TheVoiceCountSizesTheQueuePool)
{
    KQALTestLibrary lib;
    lib.Start();
    AudioEngineState* state = AudioEngineState::Get();
    ASSERT_NE(state->BufferQueues(), nullptr);
    EXPECT_EQ(state->BufferQueues()->OwnedCount(), 64u);
    const std::pair<int32_t, size_t> cases[] = {{64, 32}, {63, 32}, {48, 32}, {31, 31}, {20, 20}, {200, 100}};
    for (const auto& [voices, queues] : cases)
    {
        ASSERT_EQ(KQAL_EngineSetNumVoices(voices), KQAL_OK);
        EXPECT_EQ(state->BufferQueues()->OwnedCount(), queues) << voices;
        EXPECT_EQ(state->BufferQueues()->FreeCount(), queues) << voices;
        ASSERT_NE(state->Decoders(), nullptr);
    }
}
