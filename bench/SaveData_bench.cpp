// The save record in the running game: SaveToFile of a maximal record (every list full) beside json-c
// printing the same text plus LoadSave_WriteFile of the same bytes; LoadFromFile with the record check
// beside json-c parsing the same line; overwrite_savedata of two maximal records; and LoadFromFile
// refusing a 3 MB save.dat. The game is the generated bundle started in this process, headless on
// EGL's surfaceless platform and on the test clock. Prints each side's time and the ratios (aim: save
// at most 1.5x its peer, load at most 2x, the merge under 100 us, the refusal under 1 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <json-c/json.h>
#include <string>

#include "BenchGame.h"
#include "BenchSaveRecord.h"
#include "Code/Code_String.h"
#include "Game.h"
#include "IO/LoadSave_Files.h"
#include "JsonFreshNumbers.h"
#include "host/Log.h"

namespace
{
class SaveGame : public BenchGame
{
  public:
    SaveGame() : BenchGame(4)
    {
        if (!Started()) return;
        m_record = Maximal(1000);
        m_other = Maximal(2000);
        const RValue text = m_frame->Call(game::fn::json_stringify, m_record);
        m_text = RValue_StringText(&text);
        m_savePath = host::Folders_Get(host::Folder::Save) + "save.dat";
        m_ready = true;
    }

    bool Ready() const { return m_ready; }
    const std::string& Text() const { return m_text; }
    const std::string& SavePath() const { return m_savePath; }
    void Save() { m_frame->CallMember(m_record, game::var::SaveToFile, qfl::Bool(false)); }
    void Load() { m_frame->CallMember(m_record, game::var::LoadFromFile); }
    void Merge() { m_frame->Call(game::qfl_Script_overwrite_savedata, m_other, m_record); }
    double Tickets()
    {
        RValue tickets = m_frame->Call(game::fn::variable_struct_get, m_record, qfl::Text("tickets"));
        return RValue_ToReal(&tickets);
    }

  private:
    RValue Maximal(double counters)
    {
        RValue record = BenchSaveRecord_Maximal(*m_frame, counters);
        Keep(RValue_ToObject(&record));
        return record;
    }

    RValue m_record, m_other;
    std::string m_text, m_savePath;
    bool m_ready = false;
};

SaveGame* g_game = nullptr;

void WriteSaveBenchFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// ---- save ----------------------------------------------------------------------------------------

void BM_SaveToFile(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
        g_game->Save();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond);

// The peer: json-c prints the same record's tree (its numbers made anew, so that there are numbers
// to format) and the same atomic write takes the bytes.
void BM_SavePeer(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    json_object* parsed = json_tokener_parse(g_game->Text().c_str());
    json_object* tree = JsonFreshNumbers(parsed);
    json_object_put(parsed);
    for (auto _ : state)
    {
        size_t length = 0;
        const char* text = json_object_to_json_string_length(tree, JSON_C_TO_STRING_PLAIN, &length);
        if (!LoadSave_WriteFile("peer.dat", reinterpret_cast<const uint8_t*>(text),
                                static_cast<int32_t>(length)))
            return state.SkipWithError("the peer's write failed");
    }
    json_object_put(tree);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePeer)->Unit(benchmark::kMicrosecond);

// ---- load ----------------------------------------------------------------------------------------

void BM_LoadFromFile(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    WriteSaveBenchFile(g_game->SavePath(), g_game->Text());
    for (auto _ : state)
        g_game->Load();
    if (g_game->Tickets() != 1000) state.SkipWithError("the record did not load");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMicrosecond);

void BM_LoadPeer(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const std::string& line = g_game->Text();
    for (auto _ : state)
    {
        json_object* tree = json_tokener_parse(line.c_str());
        benchmark::DoNotOptimize(tree);
        json_object_put(tree);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoadPeer)->Unit(benchmark::kMicrosecond);

// ---- merge and refusal ---------------------------------------------------------------------------

void BM_Merge(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
    {
        g_game->Merge();
        // The arrays the merge copied are freed by the collector at the frame's end.
        state.PauseTiming();
        g_game->Frames(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Merge)->Unit(benchmark::kMicrosecond);

// A 3 MB save.dat is refused unparsed: kept aside as save.dat.corrupt and the defaults kept (no
// backup exists). Its console line is dropped here.
void BM_RefuseLargeFile(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const std::string big = "{\"tickets\":25,\"pad\":\"" + std::string(3 * 1024 * 1024, 'x') + "\"}";
    std::remove((g_game->SavePath() + ".bak").c_str());
    host::Log_SetCapture([](std::string_view) {});
    for (auto _ : state)
    {
        state.PauseTiming();
        WriteSaveBenchFile(g_game->SavePath(), big);
        state.ResumeTiming();
        g_game->Load();
    }
    host::Log_SetCapture(nullptr);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefuseLargeFile)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double save = reporter.NsPerItem("BM_SaveToFile") / 1e3;
    const double savePeer = reporter.NsPerItem("BM_SavePeer") / 1e3;
    const double load = reporter.NsPerItem("BM_LoadFromFile") / 1e3;
    const double loadPeer = reporter.NsPerItem("BM_LoadPeer") / 1e3;
    const double merge = reporter.NsPerItem("BM_Merge") / 1e3;
    const double refuse = reporter.NsPerItem("BM_RefuseLargeFile") / 1e3;
    std::printf("\nA maximal save record (every list full):\n");
    std::printf("  SaveToFile %.1f us; json-c print + LoadSave_WriteFile %.1f us; ratio %.2f (aim <= 1.5)\n",
                save, savePeer, savePeer > 0 ? save / savePeer : 0);
    std::printf("  LoadFromFile with the record check %.1f us; json-c parse of the line %.1f us; ratio %.2f "
                "(aim <= 2)\n",
                load, loadPeer, loadPeer > 0 ? load / loadPeer : 0);
    std::printf("  overwrite_savedata %.1f us (aim < 100 us)\n", merge);
    std::printf("  refusing a 3 MB save.dat %.1f us (aim < 1000 us)\n", refuse);
    return 0;
}
