// The animated GIF writer: handles, the fixed palette and the quantised one, frame offsets, refused
// surfaces and sizes, and the written file decoded back with giflib.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "DrawTest.h"
#include "SaveArea.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Function/Function_Gif.h"
#include "Function/Function_Misc.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace
{
// Fixture for the GIF built-ins: it puts only the misc function family in the table, and painted
// surfaces serve as the frames to add.
class GifWriter : public DrawTest
{
  protected:
    void SetUp() override
    {
        // The base sets up drawing first. The function table is emptied before registration, so
        // names looked up by the tests resolve to this family alone.
        DrawTest::SetUp();
        Code_Function_Free();
        InitMiscFunctions();
    }
    void TearDown() override
    {
        // Open GIFs and buffers go first. The batch is flushed before surfaces and textures are
        // freed, so no queued vertex still refers to a freed texture, and the base is torn down
        // last.
        Gif_FreeAll();
        Buffer_FreeAll();
        GR_Batch_Flush();
        GR_Surface_FreeAll();
        GR_Surface_ResetStack();
        GR_Texture_FreeAll();
        Code_Function_Free();
        DrawTest::TearDown();
    }
    // A surface of the size, cleared to `colour` (0xBBGGRR), with its right half `right` when given.
    int32_t Painted(int32_t w, int32_t h, uint32_t colour, int32_t format = 6)
    {
        const int32_t id = GR_Surface_Create(w, h, -1, format);
        EXPECT_GE(id, 0);
        EXPECT_TRUE(GR_Surface_SetTarget(0, id, -1));
        // Callers pass three colour bytes; the OR adds a full alpha byte, so 0x20C040 is cleared
        // as 0xFF20C040.
        GR_Draw_Clear(colour | 0xFF000000u);
        EXPECT_TRUE(GR_Surface_ResetTarget());
        return id;
    }
    // Built-ins take a surface as a typed reference, with the kind in the first argument and the
    // id in the second.
    static RValue Surface(int32_t id) { return RValue::MakeRef(0x08000004, id); }
};

// The GIF of a buffer decoded by giflib (null on failure).
struct DecodedGif
{
    // Owns the encoded bytes that Read hands out; `at` is the read position and moves only
    // forward.
    std::vector<uint8_t> bytes;
    size_t at = 0;
    GifFileType* gif = nullptr;
    explicit DecodedGif(std::vector<uint8_t> b) : bytes(std::move(b))
    {
        int error = 0;
        // giflib keeps `this` as UserData and passes it back to Read. DGifSlurp then decodes
        // everything here, so the tests can index SavedImages directly.
        gif = DGifOpen(this, Read, &error);
        if (gif != nullptr && DGifSlurp(gif) != GIF_OK)
        {
            // The pointer is cleared after closing, so the destructor does not close the same file
            // a second time.
            DGifCloseFile(gif, &error);
            gif = nullptr;
        }
    }
    ~DecodedGif()
    {
        int error = 0;
        if (gif != nullptr) DGifCloseFile(gif, &error);
    }
    static int Read(GifFileType* g, GifByteType* out, int n)
    {
        auto* self = static_cast<DecodedGif*>(g->UserData);
        // A request past the end is cut to what is left. At the end it returns 0, which giflib
        // takes as a failed read, so a truncated file leaves `gif` null.
        const size_t count = std::min(static_cast<size_t>(n), self->bytes.size() - self->at);
        std::memcpy(out, self->bytes.data() + self->at, count);
        self->at += count;
        return static_cast<int>(count);
    }
    // Frame f's pixel at (x, y) as {r, g, b} from its local map.
    uint32_t Pixel(int f, int x, int y) const
    {
        const SavedImage& s = gif->SavedImages[f];
        // The raster is row-major with no padding: the index at y * width + x selects an entry of
        // the frame's own colour map. The result has red in the low byte, the same layout Painted
        // takes.
        const GifColorType c = s.ImageDesc.ColorMap->Colors[s.RasterBits[y * s.ImageDesc.Width + x]];
        return c.Red | (c.Green << 8) | (c.Blue << 16);
    }
    int Index(int f, int x, int y) const
    {
        const SavedImage& s = gif->SavedImages[f];
        return s.RasterBits[y * s.ImageDesc.Width + x];
    }
};

std::vector<uint8_t> BufferBytes(int32_t index)
{
    IBuffer* b = Buffer_Data(index);
    // A missing buffer gives no bytes, which cannot decode, so the caller's null check on `gif`
    // reports it.
    if (b == nullptr) return {};
    // Copies the used size, so spare capacity at the end of the buffer never reaches the decoder.
    return std::vector<uint8_t>(b->m_data, b->m_data + b->m_usedSize);
}

TEST_F(GifWriter, HandlesAreReusedAfterSave)
{
    SaveArea area;
    EXPECT_EQ(Call("gif_open", {R(64), R(64)}).val, 0);
    EXPECT_EQ(Call("gif_open", {R(64), R(64)}).val, 1);
    // Saving releases handle 0 while 1 stays open, so the next gif_open returns 0 again and not 2.
    EXPECT_EQ(Call("gif_save", {R(0), Str("a.gif")}).val, 0);
    EXPECT_EQ(Call("gif_open", {R(64), R(64)}).val, 0);
    // Handles that were never opened return -1 from both save forms.
    EXPECT_EQ(Call("gif_save", {R(5), Str("b.gif")}).val, -1);
    EXPECT_EQ(Call("gif_save_buffer", {R(7)}).val, -1);
    std::ifstream file(area.SavePath("a.gif"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // No frames: the header, the screen of 64 x 64 and the trailer.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    // The screen width is a 16-bit little-endian number right after the six signature bytes.
    EXPECT_EQ(bytes[6] | (bytes[7] << 8), 64);
    EXPECT_EQ(bytes.back(), ';');

    EXPECT_EQ(ErrorOfCall("gif_open", {R(64)}), "gif_open: must specify dimensions for gif");
    // Sizes that would make a short raster are refused.
    for (auto [w, h] : {std::pair{-1, 10}, {10, 0}, {65536, 1}, {1, 70000}})
        EXPECT_EQ(ErrorOfCall("gif_open", {R(w), R(h)}), "gif_open: width and height must be 1 to 65535");
}

TEST_F(GifWriter, FixedPaletteFramesDecodeBack)
{
    // Background: pure red (0x0000FF) is fixed-palette index 224.
    const int32_t gif = static_cast<int32_t>(Call("gif_open", {R(32), R(32), R(255)}).val);
    // 224 is 11100000 in binary, so full red fills the top three bits of the index; white fills
    // all eight and black none.
    EXPECT_EQ(Gif_FixedIndex(255, 255, 255), 255);
    EXPECT_EQ(Gif_FixedIndex(0, 0, 0), 0);
    const int32_t white = Painted(32, 32, 0xFFFFFF);
    const int32_t black = Painted(32, 32, 0x000000);
    // The arguments after the surface are the delay, the x and y offsets and, last, 0 to choose
    // the fixed palette.
    EXPECT_EQ(Call("gif_add_surface", {R(gif), Surface(white), R(4), R(0), R(0), R(0)}).val, 0);
    // Offset 10: the rightmost 10 columns stay at the background.
    EXPECT_EQ(Call("gif_add_surface", {R(gif), Surface(black), R(7), R(10), R(0), R(0)}).val, 0);
    const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(gif)}).val);
    ASSERT_GE(buffer, 0);
    DecodedGif decoded(BufferBytes(buffer));
    ASSERT_NE(decoded.gif, nullptr);
    EXPECT_EQ(decoded.gif->SBackGroundColor, 224);
    ASSERT_EQ(decoded.gif->ImageCount, 2);
    EXPECT_EQ(decoded.Index(0, 5, 5), 255);
    EXPECT_EQ(decoded.Index(1, 0, 0), 0);
    // Frame column x reads surface column x + 10. Column 21 reads 31, the last one; column 22
    // would read 32, so it takes the background.
    EXPECT_EQ(decoded.Index(1, 21, 31), 0);
    EXPECT_EQ(decoded.Index(1, 22, 0), 224);
    EXPECT_EQ(decoded.Index(1, 31, 31), 224);
    for (int f = 0; f < 2; ++f)
    {
        const SavedImage& s = decoded.gif->SavedImages[f];
        // Each frame carries the application name, its data block and the graphics control block.
        // The count is asserted because the blocks are indexed below.
        ASSERT_EQ(s.ExtensionBlockCount, 3) << f;
        EXPECT_EQ(s.ExtensionBlocks[0].Function, APPLICATION_EXT_FUNC_CODE);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s.ExtensionBlocks[0].Bytes), 11), "NETSCAPE2.0");
        EXPECT_EQ(s.ExtensionBlocks[1].Function, CONTINUE_EXT_FUNC_CODE);
        ASSERT_EQ(s.ExtensionBlocks[1].ByteCount, 3);
        // The loop block is the id 1 followed by a 16-bit count; a count of 0 repeats the
        // animation forever.
        EXPECT_EQ(std::vector<uint8_t>(s.ExtensionBlocks[1].Bytes, s.ExtensionBlocks[1].Bytes + 3),
                  (std::vector<uint8_t>{1, 0, 0}));
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, f, &control), GIF_OK);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        // The delay argument reaches the control block unchanged, in hundredths of a second.
        EXPECT_EQ(control.DelayTime, f == 0 ? 4 : 7);
    }
}

TEST_F(GifWriter, QuantisedFramesAndRefusals)
{
    // Two colours on a 40 x 40 surface, shifted by 10: the quantised palette keeps both and the
    // columns past the surface are black.
    const int32_t gif = static_cast<int32_t>(Call("gif_open", {R(40), R(40)}).val);
    const int32_t id = Painted(40, 40, 0x20C040);
    EXPECT_TRUE(GR_Surface_SetTarget(0, id, -1));
    GR_Draw_RectangleColour(0xFF3010, 0xFF3010, 0xFF3010, 0xFF3010, false, 0, 0, 19, 39);
    // The rectangle is only queued until the flush, so it must be flushed while the surface is
    // still the target.
    GR_Batch_Flush();
    EXPECT_TRUE(GR_Surface_ResetTarget());
    // With the sixth argument left out the frame is quantised.
    EXPECT_EQ(Call("gif_add_surface", {R(gif), Surface(id), R(2), R(10), R(0)}).val, 0);
    const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(gif)}).val);
    DecodedGif decoded(BufferBytes(buffer));
    ASSERT_NE(decoded.gif, nullptr);
    ASSERT_EQ(decoded.gif->ImageCount, 1);
    // Quantising may shift a colour slightly, so each channel may differ by up to 12. The casts to
    // int keep the subtraction from wrapping when `got` is the smaller.
    auto near = [](uint32_t got, uint32_t want) {
        for (int s = 0; s < 24; s += 8)
            if (std::abs(static_cast<int>((got >> s) & 255) - static_cast<int>((want >> s) & 255)) > 12) return false;
        return true;
    };
    // With the shift of 10, column 2 reads surface column 12 in the painted left half, column 20
    // reads 30 in the right half, and column 35 reads 45, past the edge.
    EXPECT_TRUE(near(decoded.Pixel(0, 2, 20), 0xFF3010)) << std::hex << decoded.Pixel(0, 2, 20);
    EXPECT_TRUE(near(decoded.Pixel(0, 20, 20), 0x20C040)) << std::hex << decoded.Pixel(0, 20, 20);
    EXPECT_EQ(decoded.Pixel(0, 35, 5), 0u);

    // 20 x 20 is too small to quantise; with the sixth argument 0 it takes the fixed palette.
    const int32_t small = static_cast<int32_t>(Call("gif_open", {R(20), R(20)}).val);
    const int32_t smallSurface = Painted(20, 20, 0x0000FF);
    // The refusal leaves the GIF open, so the same handle takes the frame on the next line.
    EXPECT_EQ(ErrorOfCall("gif_add_surface", {R(small), Surface(smallSurface), R(1)}), "Gif too small");
    EXPECT_EQ(Call("gif_add_surface", {R(small), Surface(smallSurface), R(1), R(0), R(0), R(0)}).val, 0);

    // Another format is refused with the console message; bad handles and surfaces give -1.
    ConsoleCapture console;
    const int32_t floating = Painted(20, 20, 0, 15);
    EXPECT_EQ(Call("gif_add_surface", {R(small), Surface(floating), R(1), R(0), R(0), R(0)}).val, -1);
    EXPECT_TRUE(console.Contains(
        "gif_add_surface - can't add surface with format surface_rgba32float, must be surface_rgba8unorm\n"));
    EXPECT_EQ(Call("gif_add_surface", {R(9), Surface(smallSurface), R(1)}).val, -1);
    EXPECT_EQ(Call("gif_add_surface", {R(small), Surface(999), R(1)}).val, -1);
}

TEST_F(GifWriter, SavedFileAndBufferHoldTheSameBytes)
{
    SaveArea area;
    const int32_t id = Painted(24, 24, 0x336699);
    std::vector<std::vector<uint8_t>> outputs;
    // Each pass opens its own GIF with the same surface and delay, because saving gives the handle
    // up.
    for (bool toFile : {true, false})
    {
        const int32_t gif = static_cast<int32_t>(Call("gif_open", {R(24), R(24)}).val);
        Call("gif_add_surface", {R(gif), Surface(id), R(3), R(0), R(0), R(0)});
        if (toFile)
        {
            EXPECT_EQ(Call("gif_save", {R(gif), Str("same.gif")}).val, 0);
            std::ifstream file(area.SavePath("same.gif"), std::ios::binary);
            outputs.emplace_back((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        }
        else
            outputs.push_back(BufferBytes(static_cast<int32_t>(Call("gif_save_buffer", {R(gif)}).val)));
    }
    // Two empty outputs would compare equal, so one is first shown to hold data.
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[0], outputs[1]);
}
} // namespace
