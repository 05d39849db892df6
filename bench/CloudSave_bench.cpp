// The cloud saves in the running game: the upload path of one local save (the cloud-save handler's
// SaveGame with a maximal record: the merge into the cached copy, the JSON text and the saved-games
// Save call, whose completion writes the local game service's store) beside SaveToFile of the same
// record; and the frames from a successful sign-in to the cloud copy merged into the record, with two
// versions planted on the local service. The game is the generated bundle started in this process,
// headless on EGL's surfaceless platform and on the test clock. Prints both sides' times, their ratio
// (aim: the upload at most 2x SaveToFile) and the frame count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "BenchSaveRecord.h"
#include "Extensions/GameServiceLocal.h"
#include "Game.h"
#include "Platform/JobManager.h"

namespace
{
class CloudGame : public BenchGame
{
  public:
    CloudGame() : BenchGame(4)
    {
        if (!Started()) return;
        m_record = Maximal(1000);
        const RValue controller =
            m_frame->Call(game::fn::instance_find, game::obj::o_CloudSaveController.Ref(), qfl::Real(0));
        m_controller = qfl::ToObject(controller);
        if (m_controller == nullptr) return;
        m_handler = qfl::Get(m_controller, game::var::mCloudSaveHandler);
        QFLObject* handler = qfl::ToObject(m_handler);
        qfl::Set(handler, game::var::mDataLoadedStatus, qfl::Real(1));
        qfl::Set(handler, game::var::mCloudData, Maximal(900));
        m_ready = true;
    }

    bool Ready() const { return m_ready; }
    void Upload()
    {
        m_frame->CallMember(m_handler, game::var::SaveGame, m_record);
        g_JobManager->RunMainThreadJobs(1'000'000);
    }
    void Save() { m_frame->CallMember(m_record, game::var::SaveToFile, qfl::Bool(false)); }
    // Frames from the sign-in answer to mCloudSaveLoaded, two versions planted first; -1 when it
    // never loads within 10 s.
    int SignInFrames()
    {
        Frames(2); // the answers of the uploads
        GameServiceStore store = GameServiceLocal_Read();
        store.savedGames.clear();
        for (const char* version : {"a", "b"})
        {
            RValue record = Maximal(version[0] == 'a' ? 10 : 20);
            const RValue text = m_frame->Call(game::fn::json_stringify, record);
            store.savedGames.push_back(
                GameServiceSavedGame{"savegame", version, 1000, RValue_StringText(&text)});
        }
        GameServiceLocal_Write(store);
        qfl::Set(qfl::ToObject(m_handler), game::var::mDataLoadedStatus, qfl::Real(0));
        qfl::Set(qfl::ToObject(m_handler), game::var::mCloudData, qfl::Undefined());
        RValue success;
        Struct_InitPlain(RValue_NewStruct(&success));
        qfl::Set(qfl::ToObject(success), game::var::success, qfl::Bool(true));
        m_frame->Call(game::qfl_Script_trigger_event, qfl::Real(61), success);
        for (int frames = 1; frames <= 600; ++frames)
        {
            Frames(1);
            if (qfl::Truth(qfl::Get(m_controller, game::var::mCloudSaveLoaded))) return frames;
        }
        return -1;
    }

  private:
    RValue Maximal(double counters)
    {
        RValue record = BenchSaveRecord_Maximal(*m_frame, counters);
        Keep(RValue_ToObject(&record));
        return record;
    }

    RValue m_record, m_handler;
    QFLObject* m_controller = nullptr;
    bool m_ready = false;
};

CloudGame* g_game = nullptr;

void BM_Upload(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->Upload();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Upload)->Unit(benchmark::kMicrosecond);

void BM_SaveToFile(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->Save();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    int frames = -1;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    int status = 0;
    {
        CloudGame game;
        g_game = &game;
        if (!Bench_RunAll(argc, argv, reporter)) status = 1;
        if (game.Ready()) frames = game.SignInFrames();
        g_game = nullptr;
    }
    if (status != 0) return status;
    const double upload = reporter.NsPerItem("BM_Upload");
    const double save = reporter.NsPerItem("BM_SaveToFile");
    std::printf(
        "\nThe upload of one local save with a maximal record (merge, text, saved-games Save into the local "
        "service) against SaveToFile of the same record (aim: ratio at most 2):\n");
    std::printf("  upload %.1f us; SaveToFile %.1f us; ratio %.2f\n", upload / 1000, save / 1000,
                save > 0 ? upload / save : 0);
    std::printf(
        "  frames from the sign-in to the cloud copy merged, two versions planted: %d (%.2f s at 60 a "
        "second)\n",
        frames, frames / 60.0);
    return 0;
}
