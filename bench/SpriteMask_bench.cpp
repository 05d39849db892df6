// Per-pixel collision costs. Mask against mask for two 64 x 64 sprites in the worst case (the boxes
// overlap wholly and no pixel is set in both: every sample is visited), unrotated and turned by 30
// degrees, in the pixel-centre and the whole-pixel form, beside a plain per-pixel alpha loop over
// the two RGBA bitmaps that answers the same question in the same run. Then Tilemap_InstancePlace
// of an instance covering a 100 x 100-cell map whose tiles are precise and clear (every cell is
// tested). Prints µs per test and, for the mask tests, the ratio to the loop.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Background/Background_Main.h"
#include "Function/Function_GameCollision.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Main.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Layer.h"
#include "Room/Layer_Load.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
constexpr int32_t kMaskSide = 64;

// Two sprites whose masks are complementary checkerboards, and the same pixels as RGBA bitmaps.
struct MaskPair
{
    std::vector<uint8_t> bitsA, bitsB;
    std::vector<uint32_t> rgbaA, rgbaB;
    CSprite a, b;

    MaskPair()
    {
        const int32_t rowBytes = (kMaskSide + 7) / 8;
        bitsA.assign(static_cast<size_t>(rowBytes * kMaskSide), 0);
        bitsB = bitsA;
        rgbaA.assign(static_cast<size_t>(kMaskSide * kMaskSide), 0);
        rgbaB = rgbaA;
        for (int32_t y = 0; y < kMaskSide; ++y)
            for (int32_t x = 0; x < kMaskSide; ++x)
            {
                const bool even = ((x + y) & 1) == 0;
                std::vector<uint8_t>& bits = even ? bitsA : bitsB;
                bits[static_cast<size_t>(y * rowBytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
                (even ? rgbaA : rgbaB)[static_cast<size_t>(y * kMaskSide + x)] = 0xFF000000u;
            }
        for (CSprite* s : {&a, &b})
        {
            s->width = s->height = kMaskSide;
            s->bboxRight = s->bboxBottom = kMaskSide - 1;
            s->frameCount = 1;
            s->collisionKind = SPRITE_COLLISION_PRECISE;
            s->maskCount = 1;
        }
        a.maskData = bitsA.data();
        b.maskData = bitsB.data();
    }
};
MaskPair& Pair()
{
    static MaskPair pair;
    return pair;
}

// The instance box of a 64 x 64 sprite at (x, y) turned by `angle` about its top-left corner.
void MaskBenchBox(float x, float y, float angle, float box[4])
{
    const float a = angle * 3.1415927f / 180.0f, c = std::cos(a), s = std::sin(a), w = kMaskSide;
    const float xs[4] = {0, w * c, w * c + w * s, w * s}, ys[4] = {0, -w * s, -w * s + w * c, w * c};
    box[0] = box[2] = x, box[1] = box[3] = y;
    for (int k = 0; k < 4; ++k)
    {
        box[0] = std::fmin(box[0], x + xs[k]), box[2] = std::fmax(box[2], x + xs[k]);
        box[1] = std::fmin(box[1], y + ys[k]), box[3] = std::fmax(box[3], y + ys[k]);
    }
}

// The plain loop: every pixel centre of the boxes' overlap is mapped into each bitmap by the inverse
// of that sprite's placement (the two are placed alike here, but a general loop maps each), and
// hits where both alphas are non-zero.
bool PlainAlphaLoop(const MaskPair& p, const float* box, float angle)
{
    const float a = -angle * 3.1415927f / 180.0f;
    const float cA = std::cos(a), sA = std::sin(a), cB = cA, sB = sA;
    for (float px = std::floor(box[0]) + 0.5f; px < std::ceil(box[2]); px += 1)
        for (float py = std::floor(box[1]) + 0.5f; py < std::ceil(box[3]); py += 1)
        {
            const float uA = cA * px + sA * py, vA = -sA * px + cA * py;
            if (!(uA >= 0 && uA < kMaskSide && vA >= 0 && vA < kMaskSide)) continue;
            const size_t atA =
                static_cast<size_t>(static_cast<int32_t>(vA) * kMaskSide + static_cast<int32_t>(uA));
            if ((p.rgbaA[atA] >> 24) == 0) continue;
            const float uB = cB * px + sB * py, vB = -sB * px + cB * py;
            if (!(uB >= 0 && uB < kMaskSide && vB >= 0 && vB < kMaskSide)) continue;
            const size_t atB =
                static_cast<size_t>(static_cast<int32_t>(vB) * kMaskSide + static_cast<int32_t>(uB));
            if ((p.rgbaB[atB] >> 24) != 0) return true;
        }
    return false;
}

// mode 0: pixel centres, 1: whole pixels, 2: the plain alpha loop.
void BM_MaskAgainstMask(benchmark::State& state)
{
    MaskPair& p = Pair();
    const auto angle = static_cast<float>(state.range(0));
    const int64_t mode = state.range(1);
    float box[4];
    MaskBenchBox(0, 0, angle, box);
    bool hit = false;
    for (auto _ : state)
    {
        if (mode == 0)
            hit = p.a.PreciseCollision(0, box, &p.b, 0, box, 0, 0, 1, 1, angle, 0, 0, 1, 1, angle);
        else if (mode == 1)
            hit = p.a.PreciseCollisionCompat(0, box, &p.b, 0, box, 0, 0, 1, 1, angle, 0, 0, 1, 1, angle);
        else
            hit = PlainAlphaLoop(p, box, angle);
        benchmark::DoNotOptimize(hit);
    }
    if (hit) state.SkipWithError("the worst case must not hit");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskAgainstMask)->ArgNames({"angle", "mode"})->ArgsProduct({{0, 30}, {0, 1, 2}});

// A 100 x 100 map of 8 x 8 tiles, all of tile 1, whose collision sprite is precise and clear, and
// an instance whose 800 x 800 box covers it.
struct TilemapBench
{
    CRoom room;
    std::vector<uint8_t> clearMask = std::vector<uint8_t>(8, 0);
    std::vector<uint32_t> frames = {0, 1};
    int32_t map = -1;
    Instance* instance = nullptr;

    TilemapBench()
    {
        Quillfire_MarkMainThread();
        Object_Init();
        const int32_t object = Object_AddInternalObject();
        Object_LinkAll();
        InstanceIdMap_Init();
        Run_SetRoom(&room);
        CSprite big;
        big.width = big.height = 800;
        big.bboxRight = big.bboxBottom = 799;
        big.frameCount = 1;
        const int32_t bigIndex = Sprite_Add(big);
        CSprite sheet;
        sheet.width = 16;
        sheet.height = 8;
        sheet.bboxRight = 15;
        sheet.bboxBottom = 7;
        sheet.frameCount = 1;
        sheet.collisionKind = SPRITE_COLLISION_PRECISE;
        sheet.maskData = clearMask.data();
        sheet.maskCount = 1;
        auto* tileset = new CBackground;
        tileset->tileWidth = tileset->tileHeight = 8;
        tileset->tileCount = 2;
        tileset->framesPerTile = 1;
        tileset->frames = frames.data();
        tileset->collisionSprite = Sprite_Add(sheet);
        auto* e = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
        e->tileset_index = Background_Add(tileset, "ts_bench");
        e->width = e->height = 100;
        e->tiles = Tilemap_AllocateCells(100, 100);
        for (int32_t i = 0; i < 100 * 100; ++i)
            e->tiles[i] = 1;
        map = Layer_AddElement(&room, Layer_Create(&room, 0, "tiles"), e, true);
        instance = new Instance(100001, object, true, 0, 0);
        room.AddInstance(instance);
        instance->SetSpriteIndex(bigIndex);
        Compute_BoundingBox(instance, false);
    }
};

void BM_TilemapInstancePlace(benchmark::State& state)
{
    static TilemapBench bench;
    const bool precise = state.range(0) != 0;
    bool hit = false;
    for (auto _ : state)
    {
        hit = Tilemap_InstancePlace(bench.map, nullptr, bench.instance, precise, 0, 0);
        benchmark::DoNotOptimize(hit);
    }
    if (hit == precise) state.SkipWithError("precise must miss the clear tiles, the box test must hit");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TilemapInstancePlace)->ArgName("precise")->Arg(1)->Arg(0);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    std::printf(
        "\nMask against mask, 64 x 64, worst case, µs per test (aim: at or below the plain alpha loop):\n");
    for (int32_t angle : {0, 30})
    {
        const std::string at = "BM_MaskAgainstMask/angle:" + std::to_string(angle) + "/mode:";
        const double centres = reporter.NsPerItem(at + "0") / 1000,
                     whole = reporter.NsPerItem(at + "1") / 1000;
        const double plain = reporter.NsPerItem(at + "2") / 1000;
        std::printf(
            "  angle %2d: pixel centres %.2f µs (%.2fx the loop), whole pixels %.2f µs (%.2fx), plain loop "
            "%.2f µs\n",
            angle, centres, plain > 0 ? centres / plain : 0, whole, plain > 0 ? whole / plain : 0, plain);
    }
    std::printf("\nTilemap_InstancePlace over 100 x 100 cells: precise %.1f µs, by the box %.1f µs\n",
                reporter.NsPerItem("BM_TilemapInstancePlace/precise:1") / 1000,
                reporter.NsPerItem("BM_TilemapInstancePlace/precise:0") / 1000);
    return 0;
}
