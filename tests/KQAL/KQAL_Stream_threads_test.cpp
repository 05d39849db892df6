// Streamed voices beside the decoder workers and the mixing thread: 32 file streams started,
// sought and stopped while a render thread mixes and the workers decode.
#include "AudioEngineState.h"
#include "KQALTestLibrary.h"
#include "OggFixture.h"
#include "TempDir.h"
#include "WaitUntil.h"

#include <thread>

TEST(KQALStreamThreadsTest, StreamedVoicesStartSeekAndStopBesideTheWorkersAndTheMixer)
{
    KQALTestLibrary lib;
    lib.Start();
    TempDir dir;
    const std::string path = dir.File("stream.ogg");
    ASSERT_TRUE(ogg_fixture::EncodeFile(ogg_fixture::Sine(44100, 2, 440.0), 2, 44100, path));
    int32_t stream = -1;
    ASSERT_EQ(KQAL_StreamCreate(path.c_str(), &stream), KQAL_OK);

    std::atomic<bool> stop{false};
    std::atomic<int> passes{0};
    std::thread render([&] {
        std::vector<float> out(2 * 768);
        while (!stop.load())
        {
            kqalcRenderManual(KQALTestLibrary::Device(), out.data(), 768);
            ++passes;
        }
    });
    std::vector<int32_t> ids;
    for (int i = 0; i < 32; ++i)
    {
        ids.push_back(KQALTestLibrary::Play(stream, 0.0, i % 2 == 0));
        ASSERT_GT(ids.back(), 400000);
    }
    for (int frame = 0; frame < 60; ++frame)
    {
        lib.clock.Advance(16000);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        KQAL_Tick();
        KQALTestLibrary::PopEvents();
        const int32_t id = ids[static_cast<size_t>(frame) % ids.size()];
        if (frame < 30)
            KQAL_AudioSetPlaybackPosition(id, 0.1f * static_cast<float>(frame % 8));
        else if (frame < 46)
            KQAL_AudioStop(ids[static_cast<size_t>(frame - 30) * 2]);
        else if (frame == 46)
            KQAL_AudioStopAll(true);
    }
    const int seen = passes.load();
    ASSERT_TRUE(WaitUntil([&] { return passes.load() > seen + 2; }));
    stop.store(true);
    render.join();
    for (int32_t id : ids)
    {
        bool playing = true;
        KQAL_AudioIsPlaying(id, &playing);
        EXPECT_FALSE(playing) << id;
    }
    // Every task is gone at the ticks after the stops, and its queue is free again.
    for (int frame = 0; frame < 4; ++frame)
    {
        lib.clock.Advance(16000);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        KQAL_Tick();
    }
    EXPECT_TRUE(WaitUntil([&] {
        lib.clock.Advance(16000);
        KQAL_Tick();
        return AudioEngineState::Get()->BufferQueues()->FreeCount() == AudioEngineState::Get()->BufferQueues()->OwnedCount();
    }));
}
