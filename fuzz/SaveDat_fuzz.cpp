// Feeds arbitrary bytes to the game as its save.dat: a new save record's LoadFromFile reads them
// (and, when the first byte is odd, a valid save.dat.bak beside them) in the running game. The load
// raises no script error, the record it leaves passes the record check untouched, and the file it
// reads is never left changed but for the copies the load makes.
//
// The game is the generated bundle started once in this process, headless on EGL's surfaceless
// platform and on the test clock. Started with an empty corpus folder, it first writes its seeds,
// made in code: a saved record, that record cut at half its length, "not json", "[1,2]", 10,000
// nested arrays, NUL and 0xFF bytes, a record with bad members and a record with a reference marker.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "App/EAGLView.h"
#include "App/ES2Renderer.h"
#include "Code/Code_String.h"
#include "Game.h"
#include "GameContent.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "TempDir.h"
#include "host/Clock.h"
#include "host/Folders.h"
#include "host/Log.h"

namespace
{
void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// The game, started once for the whole run.
struct SaveDatFuzzGame
{
    TempDir root;
    host::TestClock clock;
    std::unique_ptr<EAGLView> view;
    std::unique_ptr<qfl::EventFrame> frame;
    std::string saveDir;
    std::string goodRecord;

    bool Start()
    {
        std::string error;
        if (!content::WriteBundle(root.File("bundle"), &error)) return false;
        host::Folders_Set(host::Folder::Bundle, root.File("bundle"));
        host::Folders_Set(host::Folder::Save, root.File("save"));
        view = EAGLView::Create(60, &error);
        if (view == nullptr) return false;
        EAGLView_Set(view.get());
        Frames(4);
        if (!Quillfire_IsRunning()) return false;
        frame =
            std::make_unique<qfl::EventFrame>(game::info::qfl_GlobalScript_GameState, g_pGlobal, g_pGlobal);
        saveDir = host::Folders_Get(host::Folder::Save);
        // A record saved by the game, with lists off the defaults.
        const RValue record = NewRecord();
        frame->Call(game::fn::array_push, qfl::Get(record, game::var::unlockedCharacters),
                    RValue::MakeInt64(5));
        frame->Call(game::fn::variable_struct_set, record, qfl::Text("tickets"), qfl::Real(37));
        const RValue text = frame->Call(game::fn::json_stringify, record);
        goodRecord = RValue_StringText(&text);
        return true;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            clock.Advance(16'667);
            view->DrawRect();
        }
    }
    // Ends the game and its view, so that the leak check at exit finds only what inputs left.
    void End()
    {
        frame.reset();
        if (view == nullptr) return;
        Quillfire_EndGame();
        view.reset();
        EAGLView_Set(nullptr);
        ES2Renderer_ResetScene();
        host::Folders_Set(host::Folder::Bundle, "");
        host::Folders_Set(host::Folder::Save, "");
    }
    RValue NewRecord() { return frame->New(game::cls::GameSaveData); }
    void Write(const std::string& name, const uint8_t* data, size_t size)
    {
        std::ofstream(saveDir + name, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    void Remove(const std::string& name)
    {
        std::error_code ec;
        std::filesystem::remove(saveDir + name, ec);
    }
};
SaveDatFuzzGame* g_saveDat = nullptr;

void WriteSaveDatSeeds(const std::filesystem::path& dir, const std::string& good)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    const std::string nested = std::string(10'000, '[') + std::string(10'000, ']');
    const std::pair<const char*, std::string> seeds[] = {
        {"record", "\x01" + good},
        {"cut", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"not_json", "not json"},
        {"no_object", "[1,2]"},
        {"nested", nested},
        {"nul_ff", std::string("\0\xff\xfe{\"tickets\":3}", 17)},
        {"bad_members", R"({"characterIndex":"abc","unlockedCharacters":5,"locale":99,"backgroundIndex":7,)"
                        R"("tickets":"@@nan$$","SaveToFile":5,"LoadFromFile":[]})"},
        {"reference", R"x({"unlockedRotodiscs":[0,"@ref ds_map(1)",4],"tickets":25})x"},
    };
    for (const auto& [name, bytes] : seeds)
        std::ofstream(dir / name, std::ios::binary) << bytes;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    host::Log_SetCapture([](std::string_view) {});
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    g_saveDat = new SaveDatFuzzGame();
    Check(g_saveDat->Start());
    std::atexit(
        []
        {
            g_saveDat->End();
            delete g_saveDat;
            g_saveDat = nullptr;
        });
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSaveDatSeeds((*argv)[i], g_saveDat->goodRecord);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SaveDatFuzzGame& g = *g_saveDat;
    g.Remove("save.dat.corrupt");
    if (size > 0 && (data[0] & 1) != 0)
        g.Write("save.dat.bak", reinterpret_cast<const uint8_t*>(g.goodRecord.data()), g.goodRecord.size());
    else
        g.Remove("save.dat.bak");
    g.Write("save.dat", data, size);
    RValue record = g.NewRecord();
    bool raised = false;
    qfl::TryCatch([&] { g.frame->CallMember(record, game::var::LoadFromFile); },
                  [&](const RValue&) { raised = true; });
    Check(!raised);
    std::ifstream kept(g.saveDir + "save.dat", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    Check(bytes.size() == size &&
          std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(data)));
    // What the load left is a whole record: the check finds nothing to repair.
    const RValue repaired = g.frame->Call(game::qfl_Script_repair_savedata, record);
    Check(qfl::Equal(repaired, qfl::Real(0)));
    // The collector frees the records of earlier inputs at a frame's end.
    static int32_t inputs = 0;
    if (++inputs % 64 == 0) g.Frames(1);
    return 0;
}
