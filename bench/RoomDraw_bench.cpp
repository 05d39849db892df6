// Room drawing. A 256 x 256 tilemap of 16-pixel tiles in a 1280 x 720 view, drawn with culling on
// beside culling off: µs per frame writing the tiles into the batch and the cells visited. A generated room of 10 layers and 1,000
// instances with Draw events, 2 views and the application surface letterboxed with the aspect kept,
// drawn by the fast path of the event passes beside the general path (the layer-script host
// present): ms per frame, draw calls, and the memory manager's allocations per frame in steady
// state (aim: none); the room frames finish their GL work. The main thread's CPU time is measured,
// the best of five interleaved runs. Prints the ratios.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Background/Background_Main.h"
#include "BenchCpuTime.h"
#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "Code/Code_GC.h"
#include "DataFile/DataFileWriter.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Layer_Tilemap.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "host/Clock.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"

namespace
{
// Runs two comparisons one after the other in a single process: first the tilemap with culling on
// and off, then a room that is built as a game file in memory, loaded and started. Setup functions
// fill globals that the frame functions draw from, and main alternates the two sides, keeping the
// lowest time of each. The room's measurements also count allocations and draw calls, in frames
// apart from the timed ones. Graphics must be up before either setup, and is shut down last.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kMapSide = 256;
constexpr int32_t kLayers = 10;
constexpr int32_t kInstances = 1000;


// The flush comes first because glFinish can wait only for commands already issued; vertices still
// in the batch would otherwise fall outside the frame.
void RoomDrawFinish()
{
    GR_Batch_Flush();
    host::g_GL.Finish();
}

// ---- the tilemap ---------------------------------------------------------------------------------

std::vector<uint32_t> g_tileFrames;
// Global because g_map.tiles points into its storage: 65,536 cells that must stay in place while
// the map is drawn.
std::vector<uint32_t> g_cells;
CLayerTilemapElement g_map;

bool TilemapSetUp()
{
    // A 64 x 64 image of 16 tiles of 16 pixels.
    std::vector<uint32_t> pixels(64 * 64);
    // The cast keeps the low 32 bits of the product and the OR sets the top byte to 0xFF. Pixel 1
    // becomes 0xFF3779B1.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    const int32_t page = GR_Texture_Create(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                           static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    if (page < 0) return false;
    auto* tileset = new CBackground;
    tileset->texture = page;
    tileset->width = tileset->height = 64;
    tileset->tileWidth = tileset->tileHeight = 16;
    // 64 / 16 gives 4 columns, and 4 x 4 gives 16 tiles; with one frame per tile the frame table
    // needs 16 entries.
    tileset->columns = 4;
    tileset->tileCount = 16;
    tileset->framesPerTile = 1;
    // Each tile maps to itself. The table is filled before its address is taken below, since a
    // later push_back could move the storage.
    for (uint32_t i = 0; i < 16; ++i)
        g_tileFrames.push_back(i);
    tileset->frames = g_tileFrames.data();
    g_map.tileset_index = Background_Add(tileset, "ts_bench");
    // The fixed seed gives the same map in each run of the program, so figures can be compared
    // between runs.
    std::mt19937 random(30);
    g_cells.resize(static_cast<size_t>(kMapSide) * kMapSide);
    // The remainder is 0 to 14, so cells hold 1 to 15 and never 0: a random 44 leaves 14 and
    // stores 15.
    for (uint32_t& w : g_cells)
        w = 1 + random() % 15;
    g_map.width = g_map.height = kMapSide;
    g_map.tiles = g_cells.data();
    return true;
}

// The vertices of one frame written into the batch; what is pending at the end is dropped, so the
// figure is the tilemap's own work (and the batches that filled up on the way).
int64_t g_cellsVisited = 0;
// At 16 pixels a tile the view spans 80 x 45 cells, 3,600 of the map's 65,536, which is the work
// culling can save. The view is applied before its cull rectangle is read, and the visit count is
// taken straight after the draw.
void TilemapFrame()
{
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    Tilemap_Draw(GR_View_GetCullRect(), nullptr, &g_map, 0, 0, 0);
    g_cellsVisited = Tilemap_GetDrawStats().cellsVisited;
    GR_Batch_Reset();
}

// ---- the room ------------------------------------------------------------------------------------

int64_t g_draws = 0;
// Does next to no work of its own, so the room figure is the cost of the passes that call it.
void RoomDrawBenchDraw(QFLObject* self, QFLObject*)
{
    g_draws += static_cast<Instance*>(self)->m_id & 1;
}
CompiledFunctionEntry g_roomDrawTable[] = {
    {"qfl_Object_o_bench_Draw_0", reinterpret_cast<CompiledFunctionPointer>(RoomDrawBenchDraw), nullptr},
};
std::vector<uint8_t> g_roomFile;

// Describes the game, builds its file, loads it and starts the first room. The result is false if
// the load fails or the room does not come up with its full set of instances.
bool RoomSetUp()
{
    g_CodeLoad = CodeLoadState();
    g_CodeLoad.compiled = true;
    g_CodeLoad.compiledTable = g_roomDrawTable;
    // Must match the number of entries in g_roomDrawTable.
    g_CodeLoad.compiledCount = 1;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    g.header->windowWidth = kWidth;
    g.header->windowHeight = kHeight;
    datafile::ObjectEntry o;
    o.name = "o_bench";
    o.events.resize(9);
    o.events[EVENT_DRAW].push_back(datafile::SingleActionEvent(0, 0));
    g.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_bench";
    r.width = kWidth, r.height = kHeight;
    r.flags = 0x20000 | 1;
    // The ports stand side by side and fill the window. View 0 shows x from 0 to 639 and view 1
    // from 320 to 959, so the strip from 320 to 639 appears in both.
    for (int32_t v = 0; v < 2; ++v)
    {
        datafile::RoomView view;
        view.enabled = 1;
        view.viewX = v * 320;
        view.viewWidth = 640, view.viewHeight = 720;
        view.portX = v * 640;
        view.portWidth = 640, view.portHeight = 720;
        r.views.push_back(view);
    }
    for (int32_t l = 0; l < kLayers; ++l)
    {
        datafile::RoomLayer layer;
        layer.name = "layer_" + std::to_string(l);
        layer.id = l + 1;
        layer.type = 2;
        layer.depth = l * 10;
        r.layers.push_back(layer);
    }
    // Positions come from the index, so the room is the same in each run: instance 40 stands at
    // 1480 % 1280 = 200, 440. The remainder by 10 puts 100 instances on each layer, which lists
    // them by id.
    for (int32_t i = 0; i < kInstances; ++i)
    {
        datafile::RoomInstance placed;
        placed.objectIndex = 0;
        placed.id = 100001 + i;
        placed.x = (i * 37) % kWidth;
        placed.y = (i * 11) % kHeight;
        r.instances.push_back(placed);
        r.layers[static_cast<size_t>(i % kLayers)].instances.push_back(placed.id);
    }
    // The braces copy the room entry, so views, layers and instances have to be complete by now.
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    g_roomFile = datafile::Build(g);
    if (!testgame::Load(g_roomFile, testgame::Objects | testgame::Rooms)) return false;
    // Placed ids run from 100001 to 101000; starting at 101001 keeps later instances from reusing
    // one.
    Room_SetNextInstanceId(100001 + kInstances);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    // Three quarters of the window's size in each direction and the same 16:9 shape.
    AppSurface_SetSize(960, 540);
    Run_Start();
    // With fewer instances the figures would describe a lighter room than the one printed.
    return Run_Room != nullptr && Run_Room->m_activeInstances.count == kInstances;
}

void RoomFrame()
{
    DrawRoom();
    RoomDrawFinish();
}

// The time starts at 1e9 so that the first measurement replaces it. It keeps the minimum over the
// runs, while the two counts are overwritten and show the last run.
struct RoomFigures
{
    double seconds = 1e9;
    size_t drawCalls = 0;
    double allocations = 0;
};

void RoomMeasure(RoomFigures* figures)
{
    // The timed frames come first and also warm up the path just selected, so the allocation count
    // below sees a steady state.
    figures->seconds = std::min(figures->seconds, Bench_CpuSecondsPerFrame(RoomFrame, 20));
    const int64_t before = MemoryManager::AllocationCount();
    for (int32_t i = 0; i < 20; ++i)
        RoomFrame();
    figures->allocations = static_cast<double>(MemoryManager::AllocationCount() - before) / 20;
    // Created after the timing and the allocation count, so that recording touches neither; it
    // covers the single frame that follows.
    host::GLRecorder recorder;
    RoomFrame();
    figures->drawCalls = recorder.Count("DrawArrays") + recorder.Count("DrawElements");
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    host::Clock_SetTestTime(0);
    std::string error;
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_RoomDraw: %s\n", error.c_str());
        return 1;
    }
    // The graphics options keep the aspect ratio (0x10).
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0x10)) return 1;
    // Keeps garbage collections out of the timed frames.
    GC_SetEnabled(false);
    if (!TilemapSetUp()) return 1;

    std::printf("Tilemap of %d x %d 16-pixel tiles in a %d x %d view, culling on against off:\n", kMapSide, kMapSide,
                kWidth, kHeight);
    double culled = 1e9, whole = 1e9;
    int64_t culledCells = 0, wholeCells = 0;
    // Alternating the sides spreads a change in machine load over both, and the minimum drops the
    // disturbed runs.
    for (int32_t run = 0; run < 5; ++run)
    {
        GR_SetSpriteCullOff(false);
        culled = std::min(culled, Bench_CpuSecondsPerFrame(TilemapFrame, 20));
        culledCells = g_cellsVisited;
        GR_SetSpriteCullOff(true);
        // Asks for 3 frames where the culled side asks for 20; the result is per frame, so the two
        // still compare.
        whole = std::min(whole, Bench_CpuSecondsPerFrame(TilemapFrame, 3));
        wholeCells = g_cellsVisited;
    }
    // The loop leaves culling off, and the room part is to run with it on.
    GR_SetSpriteCullOff(false);
    std::printf("  culling on:  %8.1f us per frame, %7lld cells visited\n", culled * 1e6,
                static_cast<long long>(culledCells));
    std::printf("  culling off: %8.1f us per frame, %7lld cells visited\n", whole * 1e6,
                static_cast<long long>(wholeCells));
    std::printf("  ratio off / on: %.1f\n", culled > 0 ? whole / culled : 0);

    if (!RoomSetUp()) return 1;
    RoomFigures fast, general;
    for (int32_t run = 0; run < 5; ++run)
    {
        // Without the script host the event passes take the fast path; ensuring it exists below
        // forces the general one. Each run therefore has to set the state before it measures.
        Layer_DropScriptHost();
        RoomMeasure(&fast);
        Layer_EnsureScriptHost();
        RoomMeasure(&general);
    }
    Layer_DropScriptHost();
    std::printf("\nRoom of %d layers, %d instances with Draw events, 2 views, application surface kept in "
                "aspect (aim: no allocation per frame):\n",
                kLayers, kInstances);
    for (const auto& [name, f] : {std::pair<const char*, RoomFigures>{"fast path", fast}, {"general path", general}})
        std::printf("  %-13s %7.3f ms per frame, %3zu draw calls, %.1f allocations per frame\n", name, f.seconds * 1e3,
                    f.drawCalls, f.allocations);
    std::printf("  ratio general / fast: %.2f\n", fast.seconds > 0 ? general.seconds / fast.seconds : 0);
    std::printf("  (draw events run: %lld)\n", static_cast<long long>(g_draws));

    // The game goes first, then instances, room and objects, then the loaded file and the
    // backgrounds. The graphics device and its surface close last.
    EndGame();
    Instances_FreeAll();
    InstanceLists_Free();
    Room_Shutdown();
    ObjectLists_Free();
    Object_FreeAll();
    testgame::Remove();
    Background_Free();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
