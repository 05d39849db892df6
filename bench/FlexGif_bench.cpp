// Two peers in one run:
// - the GIF writer's quantiser and encoder: a 640 x 480 frame quantised by the writer's quantiser
//   (sampling factor 30) and encoded, beside giflib's own GifQuantizeBuffer and EGifSpew of the same
//   pixels;
// - flex panels: a 1000-node tree built, laid out and deleted through the flexpanel_* built-ins
//   (called as compiled code calls them), beside the same tree through direct Yoga calls.
// Prints ms per frame and µs per tree with the ratios (aim: the layout within 1.3x of Yoga).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gif_lib.h>
#include <yoga/Yoga.h>

#include "BenchRatio.h"
#include "Code/Code_Call.h"
#include "Code/Code_Function.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Function/Function_FlexPanel.h"
#include "Function/Function_GifQuantiser.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
constexpr int32_t kGifWidth = 640;
constexpr int32_t kGifHeight = 480;
// 307,200 pixels; both the one-byte-per-pixel rasters and the four-byte RGBA frame are sized from
// it.
constexpr int32_t kGifPixels = kGifWidth * kGifHeight;
constexpr int32_t kColumns = 40;
constexpr int32_t kLeavesPerColumn = 24; // 1 + 40 + 40 x 24 = 1001 nodes

// A frame with smooth gradients and a few hard-edged blocks.
std::vector<uint8_t> BenchFrame()
{
    std::vector<uint8_t> rgba(static_cast<size_t>(kGifPixels) * 4);
    for (int32_t y = 0; y < kGifHeight; ++y)
        for (int32_t x = 0; x < kGifWidth; ++x)
        {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * kGifWidth + x) * 4];
            // The frame is cut into 8 x 8 tiles of 80 x 60 pixels, and a tile is a solid block
            // when its column and row add up to a multiple of 5. Pixel (160, 180) is in tile (2,
            // 3), so it belongs to a block.
            const bool block = ((x / 80) + (y / 60)) % 5 == 0;
            // The gradients stay within a byte: at x = 639, 639 * 255 / 640 gives 254.
            p[0] = static_cast<uint8_t>(block ? 230 : x * 255 / kGifWidth);
            p[1] = static_cast<uint8_t>(block ? 40 : y * 255 / kGifHeight);
            p[2] = static_cast<uint8_t>(block ? 90 : (x + y) * 255 / (kGifWidth + kGifHeight));
            p[3] = 255;
        }
    return rgba;
}

// The write function that giflib calls for its output. UserData is the vector given to EGifOpen,
// and returning the full length tells giflib that all bytes were written.
int BenchGifWrite(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<std::vector<uint8_t>*>(gif->UserData)->insert(
        static_cast<std::vector<uint8_t>*>(gif->UserData)->end(), bytes, bytes + length);
    return length;
}

// Encodes one frame of `raster` with `colours` through EGifSpew; the byte count.
size_t BenchEncode(const GifByteType* raster, const GifColorType* colours)
{
    // giflib keeps a pointer to this vector as its user data, so it has to live until the file is
    // closed.
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, BenchGifWrite, &error);
    // The screen size and the colour map must be in place before EGifSpew, which writes the file's
    // header from them.
    gif->SWidth = kGifWidth;
    gif->SHeight = kGifHeight;
    gif->SColorResolution = 8;
    gif->SBackGroundColor = 0;
    // giflib makes its own copy of the 256 colours. The frame gets no map of its own, so its
    // pixels index this global one.
    gif->SColorMap = GifMakeMapObject(256, colours);
    SavedImage* frame = GifMakeSavedImage(gif, nullptr);
    frame->ImageDesc.Width = kGifWidth;
    frame->ImageDesc.Height = kGifHeight;
    // Allocated with malloc because saved images are released with free, by giflib or by the code
    // below.
    frame->RasterBits = static_cast<GifByteType*>(std::malloc(kGifPixels));
    std::memcpy(frame->RasterBits, raster, kGifPixels);
    // Taken before the spew, since EGifSpew closes and frees `gif` when it succeeds and the field
    // could not be read afterwards.
    SavedImage* images = gif->SavedImages;
    EGifSpew(gif);
#if GIFLIB_MAJOR == 5 && GIFLIB_MINOR == 2 && GIFLIB_RELEASE <= 1
    // This release's close leaves the saved images to the caller.
    GifFreeMapObject(images->ImageDesc.ColorMap);
    std::free(images->RasterBits);
    std::free(images);
#endif
    return out.size();
}

// Each iteration is a whole frame: a new quantiser learns from the pixels, its 256 colours are
// read out, each pixel is mapped to an index and the result is encoded. Making the test frame and
// the buffers is not timed.
void BM_GifWriterQuantise(benchmark::State& state)
{
    const std::vector<uint8_t> rgba = BenchFrame();
    std::vector<GifByteType> raster(kGifPixels);
    GifColorType colours[256];
    size_t bytes = 0;
    for (auto _ : state)
    {
        CGifQuantiser quantiser;
        quantiser.Learn(rgba.data(), kGifPixels, 30);
        // The encoder's map takes 256 entries, so the whole palette is copied and none of the
        // array is left unset.
        for (int32_t i = 0; i < 256; ++i)
            quantiser.Colour(i, &colours[i].Red, &colours[i].Green, &colours[i].Blue);
        quantiser.MapAll(rgba.data(), kGifPixels, raster.data());
        bytes = BenchEncode(raster.data(), colours);
    }
    // Using the last byte count after the loop keeps the encoding from being removed as unused
    // work.
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GifWriterQuantise)->Unit(benchmark::kMillisecond);

// Works on the same frame and goes through the same BenchEncode as the writer's benchmark, so a
// difference in time comes from quantising and not from encoding.
void BM_GiflibQuantise(benchmark::State& state)
{
    const std::vector<uint8_t> rgba = BenchFrame();
    std::vector<GifByteType> r(kGifPixels), g(kGifPixels), b(kGifPixels), raster(kGifPixels);
    GifColorType colours[256];
    size_t bytes = 0;
    for (auto _ : state)
    {
        // Splitting the channels is part of what giflib's quantiser needs from an RGBA frame.
        for (int32_t k = 0; k < kGifPixels; ++k)
        {
            r[k] = rgba[k * 4];
            g[k] = rgba[k * 4 + 1];
            b[k] = rgba[k * 4 + 2];
        }
        // Set afresh for every frame because giflib writes the number of colours it arrived at
        // back into it.
        int size = 256;
        GifQuantizeBuffer(kGifWidth, kGifHeight, &size, r.data(), g.data(), b.data(), raster.data(), colours);
        bytes = BenchEncode(raster.data(), colours);
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GiflibQuantise)->Unit(benchmark::kMillisecond);

// The built-ins by id, called with bit copies of their arguments as compiled code calls them.
struct FlexBuiltins
{
    int32_t create, del, insert, width, height, margin, direction, wrap, grow, layout, position;
    // Finds the ids once, so looking up names is not part of the timed calls. The built-ins must
    // already be registered, which main does before any benchmark runs.
    FlexBuiltins()
    {
        Code_Function_Find("flexpanel_create_node", &create);
        Code_Function_Find("flexpanel_delete_node", &del);
        Code_Function_Find("flexpanel_node_insert_child", &insert);
        Code_Function_Find("flexpanel_node_style_set_width", &width);
        Code_Function_Find("flexpanel_node_style_set_height", &height);
        Code_Function_Find("flexpanel_node_style_set_margin", &margin);
        Code_Function_Find("flexpanel_node_style_set_flex_direction", &direction);
        Code_Function_Find("flexpanel_node_style_set_flex_wrap", &wrap);
        Code_Function_Find("flexpanel_node_style_set_flex_grow", &grow);
        Code_Function_Find("flexpanel_calculate_layout", &layout);
        Code_Function_Find("flexpanel_node_layout_get_position", &position);
    }
    // Takes at most four arguments, the size of its two arrays, and has no check for more. The
    // arguments are copied because KQCallBuiltin wants an array of pointers to values, and the
    // list's own elements are const.
    RValue Call(int32_t id, std::initializer_list<RValue> args)
    {
        RValue values[4];
        RValue* pointers[4];
        int32_t n = 0;
        for (const RValue& a : args)
        {
            values[n] = a;
            pointers[n] = &values[n];
            ++n;
        }
        RValue result;
        KQCallBuiltin(nullptr, nullptr, &result, n, id, pointers);
        return result;
    }
};

void BM_FlexPanelTree(benchmark::State& state)
{
    // A static local is built on the first entry to this function, after main has registered the
    // built-ins; at namespace scope the look-ups would run before main.
    static FlexBuiltins f;
    const auto R = RValue::MakeReal;
    double check = 0;
    for (auto _ : state)
    {
        RValue root = f.Call(f.create, {});
        // The numbers are Yoga's own enum values: 2 for a row and 1 for wrapping here, 8 for all
        // edges in the margin calls below. They must stay in step with the named constants in
        // BM_YogaTree, or the two would lay out different trees.
        f.Call(f.direction, {root, R(2)});
        f.Call(f.wrap, {root, R(1)});
        f.Call(f.width, {root, R(1200), R(1)});
        for (int32_t c = 0; c < kColumns; ++c)
        {
            RValue column = f.Call(f.create, {});
            // Each column takes 28 plus a margin of 1 on both sides, 30 in all, so the 40 columns
            // exactly fill the root's 1200 and fit on one line.
            f.Call(f.width, {column, R(28), R(1)});
            f.Call(f.margin, {column, R(8), R(1)});
            f.Call(f.insert, {root, column, R(c)});
            for (int32_t l = 0; l < kLeavesPerColumn; ++l)
            {
                RValue leaf = f.Call(f.create, {});
                // The heights run 10, 11, 12, 13, 14 and repeat. Over 24 leaves that is 4 * 60 +
                // 46 = 286 for a column.
                f.Call(f.height, {leaf, R(10 + l % 5), R(1)});
                f.Call(f.grow, {leaf, R(1)});
                f.Call(f.insert, {column, leaf, R(l)});
            }
        }
        // The default-made value stands where the Yoga version passes YGUndefined for the height,
        // so the height comes from the content.
        f.Call(f.layout, {root, R(1200), RValue(), R(1)});
        RValue p = f.Call(f.position, {root});
        // Reading one result back keeps the layout's outcome in use; the Yoga version reads the
        // root's height likewise.
        check += p.pObj->FindMember("height")->val;
        // The true asks for the children too, as YGNodeFreeRecursive does, so that trees do not
        // pile up from one iteration to the next.
        f.Call(f.del, {root, RValue::MakeBool(true)});
    }
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlexPanelTree)->Unit(benchmark::kMicrosecond);

// Builds the same 1001 nodes with the same sizes, margins and order of insertion as
// BM_FlexPanelTree. A change to one tree has to be made in the other, or the ratio loses its
// meaning.
void BM_YogaTree(benchmark::State& state)
{
    double check = 0;
    for (auto _ : state)
    {
        YGNodeRef root = YGNodeNew();
        YGNodeStyleSetFlexDirection(root, YGFlexDirectionRow);
        YGNodeStyleSetFlexWrap(root, YGWrapWrap);
        YGNodeStyleSetWidth(root, 1200);
        for (int32_t c = 0; c < kColumns; ++c)
        {
            YGNodeRef column = YGNodeNew();
            YGNodeStyleSetWidth(column, 28);
            YGNodeStyleSetMargin(column, YGEdgeAll, 1);
            YGNodeInsertChild(root, column, c);
            for (int32_t l = 0; l < kLeavesPerColumn; ++l)
            {
                YGNodeRef leaf = YGNodeNew();
                YGNodeStyleSetHeight(leaf, 10 + l % 5);
                YGNodeStyleSetFlexGrow(leaf, 1);
                YGNodeInsertChild(column, leaf, l);
            }
        }
        YGNodeCalculateLayout(root, 1200, YGUndefined, YGDirectionLTR);
        check += YGNodeLayoutGetHeight(root);
        YGNodeFreeRecursive(root);
    }
    benchmark::DoNotOptimize(check);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_YogaTree)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    if (!Code_Variable_MapExists()) Code_Variable_Init(0, 0, 0);
    // Has to come before the benchmarks run, because FlexBuiltins looks these functions up by
    // name.
    InitFlexPanelFunctions();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    // Each iteration was reported as one item, so the time per item is that of a whole frame or
    // tree, turned from nanoseconds into milliseconds here and microseconds below.
    const double ours = reporter.NsPerItem("BM_GifWriterQuantise") / 1e6;
    const double giflib = reporter.NsPerItem("BM_GiflibQuantise") / 1e6;
    const double flex = reporter.NsPerItem("BM_FlexPanelTree") / 1e3;
    const double yoga = reporter.NsPerItem("BM_YogaTree") / 1e3;
    std::printf("\nA 640 x 480 frame quantised and encoded: the GIF writer's quantiser against giflib's "
                "GifQuantizeBuffer, both encoded by EGifSpew:\n");
    // When the peer's time is not above zero, 0 is printed as the ratio instead of dividing by it.
    std::printf("  writer %.2f ms per frame, giflib %.2f ms per frame, ratio %.2f\n", ours, giflib,
                giflib > 0 ? ours / giflib : 0);
    std::printf("A %d-node flex tree built, laid out and deleted through the built-ins against direct Yoga "
                "calls (aim: ratio at or below 1.3):\n",
                1 + kColumns + kColumns * kLeavesPerColumn);
    std::printf("  built-ins %.1f us per tree, Yoga %.1f us per tree, ratio %.2f\n", flex, yoga,
                yoga > 0 ? flex / yoga : 0);
    return 0;
}
