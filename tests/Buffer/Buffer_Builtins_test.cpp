// The buffer table and the "Buffers.." built-ins: slots, argument checks, the copies, the file and
// surface operations, compression, and bad input that must neither crash nor hang.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "BuiltinCall.h"
#include "Code/Code_String.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "Function/Function_Buffer.h"
#include "Platform/MemoryManager.h"
#include "TempDir.h"
#include "host/Folders.h"

namespace
{
int32_t BuiltinsIndex(const RValue& ref)
{
    return static_cast<int32_t>(ref.v64);
}

IBuffer* BuiltinsBuffer(const RValue& ref)
{
    return Buffer_Data(BuiltinsIndex(ref));
}

RValue BuiltinsCreate(int32_t size, int32_t kind, int32_t alignment = 1)
{
    return Call("buffer_create", {R(size), R(kind), R(alignment)});
}

// A call's result as a number.
double BuiltinsNumber(const char* name, std::vector<RValue> args)
{
    const RValue result = Call(name, std::move(args));
    return RValue_ToReal(&result);
}


// A surface store standing in for the graphics side: 16 x 16 RGBA surfaces by index.
struct BuiltinsSurfaces
{
    static std::map<int32_t, std::vector<uint8_t>>& Pixels()
    {
        static std::map<int32_t, std::vector<uint8_t>> pixels;
        return pixels;
    }
    static bool Read(int32_t surface, BufferSurfacePixels* out, bool wantPixels)
    {
        auto it = Pixels().find(surface);
        if (it == Pixels().end()) return false;
        out->width = 16;
        out->height = 16;
        out->format = 6;
        if (wantPixels)
        {
            out->pixels = static_cast<uint8_t*>(MEM_ALLOC(it->second.size()));
            std::memcpy(out->pixels, it->second.data(), it->second.size());
        }
        return true;
    }
    static bool Write(int32_t surface, const uint8_t* pixels, int32_t width, int32_t height)
    {
        Pixels()[surface].assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
        return true;
    }
};

class BufferBuiltins : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitBufferFunctions();
        host::Folders_Set(host::Folder::Save, m_save.Path());
    }
    void TearDown() override
    {
        Buffer_SetSurfaceAccess({});
        BuiltinsSurfaces::Pixels().clear();
        host::Folders_Set(host::Folder::Save, "");
    }
    EngineReset m_reset;
    TempDir m_save;
};
} // namespace

// Slots: the first capacity is 32 and doubles; the lowest free slot is reused; the chunks never
// move, so a buffer found before a growth is the same object after it.
TEST_F(BufferBuiltins, SlotsAreReusedAndTheTableGrowsByDoubling)
{
    EXPECT_EQ(Buffer_Capacity(), 0);
    std::vector<RValue> refs;
    for (int32_t i = 0; i < 33; ++i)
        refs.push_back(BuiltinsCreate(4, buffer_fixed));
    EXPECT_EQ(BuiltinsIndex(refs[32]), 32);
    EXPECT_EQ(refs[32].kind, static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint64_t>(refs[32].v64) >> 32), BUFFER_REF_TYPE);
    EXPECT_EQ(Buffer_Capacity(), 64);
    IBuffer* fifth = BuiltinsBuffer(refs[5]);
    for (int32_t i = 0; i < 40; ++i)
        BuiltinsCreate(1, buffer_grow);
    EXPECT_EQ(Buffer_Capacity(), 128);
    EXPECT_EQ(BuiltinsBuffer(refs[5]), fifth);
    Call("buffer_delete", {refs[5]});
    EXPECT_EQ(BuiltinsNumber("buffer_exists", {refs[5]}), 0);
    EXPECT_EQ(BuiltinsIndex(BuiltinsCreate(8, buffer_wrap)), 5);
    int32_t highest = 0;
    int32_t capacity = 0;
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 73);
    EXPECT_EQ(highest, 72);
    EXPECT_EQ(capacity, 128);
    Buffer_FreeAll();
    EXPECT_EQ(Buffer_Count(&highest, &capacity), 0);
    EXPECT_EQ(highest, -1);
}

// The argument checks and messages of the table's built-ins.
TEST_F(BufferBuiltins, ArgumentChecksRaiseTheirMessages)
{
    struct Case
    {
        const char* name;
        std::vector<RValue> args;
        std::string error;
    } cases[] = {
        {"buffer_create", {R(-1), R(0), R(1)}, "buffer_create: Illegal size -1"},
        {"buffer_create", {R(4), R(0), R(0)}, "buffer_create: Illegal alignment size 0"},
        {"buffer_create", {R(4), R(0), R(1025)}, "buffer_create: Illegal alignment size 1025"},
        {"buffer_create", {R(4), R(9), R(1)},
         "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer"},
        {"buffer_create", {R(4), R(0), R(1024)}, ""},
        {"buffer_tell", {R(40)}, "buffer_tell argument 1 invalid reference to (buffer) - requested 40 max is 32"},
        {"buffer_tell", {R(3)}, "Illegal Buffer Index 3"},
        {"buffer_write", {R(0), R(1), RValue()},
         "buffer_write: argument 3 incorrect type (undefined) expecting a Number (KQGR)"},
        {"buffer_read", {R(0), R(1)}, "Attempting to read from outside the buffer, returning 0"},
        {"buffer_resize", {R(0), R(-1)}, "buffer_resize: Illegal size -1"},
        {"buffer_set_used_size", {R(0), R(-2)}, "Illegal size passed to buffer_set_used_size -2"},
        {"buffer_copy", {R(0), R(0), R(1), R(0), R(0)}, "Source and Destination buffers can't be the same"},
        {"buffer_copy", {R(7), R(0), R(1), R(0), R(0)}, "Illegal Source Buffer Index 7"},
        {"buffer_copy", {R(0), R(0), R(1), R(7), R(0)}, "Illegal Destination Buffer Index 7"},
        {"buffer_copy_stride", {R(0), R(0), R(-1), R(0), R(1), R(1), R(0), R(0)}, "Size cannot be a negative number"},
        {"buffer_copy_stride", {R(0), R(0), R(1), R(0), R(-1), R(1), R(0), R(0)}, "Count cannot be a negative number"},
        {"buffer_copy_stride", {R(1), R(0), R(65536), R(0), R(65536), R(0), R(0), R(0)},
         "buffer_copy_stride: 4294967296 bytes are more than a buffer can hold"},
        {"buffer_compress", {R(9), R(0), R(-1)}, "Error in buffer_compress(): Illegal Buffer Index"},
        {"buffer_decompress", {R(9)}, "Error in buffer_decompress(): Illegal Buffer Index"},
        {"buffer_get_surface", {R(0), R(1), R(0)}, "buffer_get_surface is not part of this build"},
        {"buffer_load_async", {R(5), qfl::Text("x"), R(0), R(-1)}, "Illegal Buffer Index 5"},
        {"buffer_save_async", {R(5), qfl::Text("x"), R(0), R(-1)}, "Illegal Buffer Index 5"},
    };
    BuiltinsCreate(0, buffer_fixed); // 0
    BuiltinsCreate(4, buffer_grow);  // 1
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.error) << c.name;
    // A plain number names a buffer too; undefined names none, quietly.
    EXPECT_EQ(BuiltinsNumber("buffer_get_type", {R(1)}), buffer_grow);
    EXPECT_EQ(BuiltinsNumber("buffer_get_type", {RValue()}), -1);
    EXPECT_EQ(ErrorOfCall("buffer_exists", {R(1000)}), "");
}

// Deleting a buffer that asynchronous jobs still hold is refused.
TEST_F(BufferBuiltins, DeleteRefusesBuffersInUse)
{
    RValue b = BuiltinsCreate(4, buffer_fixed);
    BuiltinsBuffer(b)->m_users = 2;
    EXPECT_EQ(ErrorOfCall("buffer_delete", {b}), "Cannot delete buffer, it's in use by 2 others");
    ASSERT_NE(BuiltinsBuffer(b), nullptr);
    BuiltinsBuffer(b)->m_users = 0;
    Call("buffer_delete", {b});
    EXPECT_EQ(BuiltinsBuffer(b), nullptr);
    EXPECT_EQ(ErrorOfCall("buffer_delete", {b}), ""); // an empty slot is ignored
}

// buffer_set_used_size never lowers the used size and never passes the size.
TEST_F(BufferBuiltins, SetUsedSizeOnlyRaisesWithinTheSize)
{
    RValue b = BuiltinsCreate(16, buffer_fixed);
    BuiltinsBuffer(b)->m_usedSize = 10;
    Call("buffer_set_used_size", {b, R(0)});
    EXPECT_EQ(BuiltinsBuffer(b)->m_usedSize, 10);
    Call("buffer_set_used_size", {b, R(20)});
    EXPECT_EQ(BuiltinsBuffer(b)->m_usedSize, 16);
}

// buffer_copy_stride: runs of `size` bytes, stopping silently at a fixed source's end; wrap sides
// wrap; an empty source with a negative offset copies nothing (no modulo by zero).
TEST_F(BufferBuiltins, CopyStrideRunsAndStops)
{
    RValue src = BuiltinsCreate(10, buffer_fixed);
    for (int32_t i = 0; i < 10; ++i)
        BuiltinsBuffer(src)->m_data[i] = static_cast<uint8_t>(i + 1);
    RValue dest = BuiltinsCreate(16, buffer_fixed);
    Call("buffer_copy_stride", {src, R(0), R(4), R(4), R(3), dest, R(0), R(5)});
    const std::vector<uint8_t> copied(BuiltinsBuffer(dest)->m_data, BuiltinsBuffer(dest)->m_data + 16);
    // Runs at 0 and 5; the third run copies 9, 10 and stops at source byte 10.
    EXPECT_EQ(copied, (std::vector<uint8_t>{1, 2, 3, 4, 0, 5, 6, 7, 8, 0, 9, 10, 0, 0, 0, 0}));
    EXPECT_EQ(BuiltinsBuffer(dest)->m_usedSize, 12);

    RValue grow = BuiltinsCreate(1, buffer_grow);
    Call("buffer_copy_stride", {src, R(-2), R(2), R(0), R(2), grow, R(1), R(3)});
    EXPECT_EQ(BuiltinsBuffer(grow)->m_size, 6); // 1 + 2 + (2 - 1) x 3
    EXPECT_EQ(BuiltinsBuffer(grow)->m_data[1], 9);
    EXPECT_EQ(BuiltinsBuffer(grow)->m_data[4], 9);

    RValue empty = BuiltinsCreate(0, buffer_wrap);
    EXPECT_EQ(ErrorOfCall("buffer_copy_stride", {empty, R(-3), R(4), R(1), R(2), dest, R(-1), R(1)}), "");
    EXPECT_EQ(ErrorOfCall("buffer_copy_stride", {src, R(0), R(4), R(1), R(2), empty, R(-1), R(1)}), "");
    RValue huge = BuiltinsCreate(1, buffer_grow);
    EXPECT_EQ(ErrorOfCall("buffer_copy_stride", {src, R(0), R(4), R(1), R(2), huge, R(0), R(2147483647)}),
              "buffer_copy_stride: the destination cannot grow to 2147483651 bytes");
}

// Save, load and the remote names: the used part goes to the save area as raw bytes; loading reads
// it back into a new grow buffer.
TEST_F(BufferBuiltins, SaveAndLoadThroughTheSaveArea)
{
    RValue b = BuiltinsCreate(8, buffer_fixed);
    Call("buffer_save", {b, qfl::Text("empty.bin")});
    std::ifstream empty(m_save.File("empty.bin"), std::ios::binary | std::ios::ate);
    ASSERT_TRUE(empty.good());
    EXPECT_EQ(empty.tellg(), 0);

    Call("buffer_write", {b, R(eBuffer_U32), R(0x01020304)});
    Call("buffer_save", {b, qfl::Text("four.bin")});
    RValue loaded = Call("buffer_load", {qfl::Text("four.bin")});
    ASSERT_NE(BuiltinsBuffer(loaded), nullptr);
    EXPECT_EQ(BuiltinsBuffer(loaded)->m_size, 4);
    EXPECT_EQ(BuiltinsBuffer(loaded)->m_kind, buffer_grow);
    EXPECT_EQ(BuiltinsNumber("buffer_peek", {loaded, R(0), R(eBuffer_U32)}), 0x01020304);

    ConsoleCapture console;
    const int32_t before = Buffer_Count(nullptr, nullptr);
    for (const char* name : {"http://x", "https://x/y", "missing.bin"})
    {
        EXPECT_EQ(BuiltinsNumber("buffer_load", {qfl::Text(name)}), -1) << name;
        EXPECT_NE(console.Text().find(std::string("ERROR!!! :: Failed to open file: ") + name + " for buffer_load()"),
                  std::string::npos);
    }
    EXPECT_EQ(Buffer_Count(nullptr, nullptr), before);
    // A name with a zero byte inside is refused, not cut short to "four.bin".
    RValue withZero;
    RValue_SetStringLength(&withZero, "four.bin\0../x", 13);
    EXPECT_EQ(BuiltinsNumber("buffer_load", {withZero}), -1);
    withZero.Clear();
}

// Base64 and zlib through the built-ins: a decode into a new buffer is exactly as long as its bytes;
// buffer_compress gives a plain zlib stream in a buffer of the source's kind and alignment;
// decompressing garbage prints zlib's data error and gives -1.
TEST_F(BufferBuiltins, Base64AndCompression)
{
    RValue decoded = Call("buffer_base64_decode", {qfl::Text("AQID")});
    ASSERT_NE(BuiltinsBuffer(decoded), nullptr);
    EXPECT_EQ(BuiltinsBuffer(decoded)->m_size, 3);
    EXPECT_EQ(BuiltinsNumber("buffer_base64_decode", {qfl::Text("")}), -1);

    RValue fast = BuiltinsCreate(64, buffer_fast, 8);
    for (int32_t i = 0; i < 64; ++i)
        Call("buffer_write", {fast, R(eBuffer_U8), R(i % 3)});
    RValue packed = Call("buffer_compress", {fast, R(0), R(-1)});
    IBuffer* p = BuiltinsBuffer(packed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_kind, buffer_fast);
    EXPECT_EQ(p->m_alignment, 8);
    EXPECT_EQ(p->m_position, p->m_size);
    std::vector<uint8_t> plain(64);
    uLongf length = plain.size();
    ASSERT_EQ(uncompress(plain.data(), &length, p->m_data, static_cast<uLong>(p->m_size)), Z_OK);
    EXPECT_EQ(std::memcmp(plain.data(), BuiltinsBuffer(fast)->m_data, 64), 0);
    RValue back = Call("buffer_decompress", {packed});
    ASSERT_NE(BuiltinsBuffer(back), nullptr);
    EXPECT_EQ(BuiltinsBuffer(back)->m_size, 64);

    ConsoleCapture console;
    RValue junk = BuiltinsCreate(8, buffer_fixed);
    Call("buffer_fill", {junk, R(0), R(eBuffer_U8), R(0x41), R(8)});
    EXPECT_EQ(BuiltinsNumber("buffer_decompress", {junk}), -1);
    EXPECT_NE(console.Text().find("inflate failed with error:-3 "), std::string::npos) << console.Text();
    EXPECT_EQ(BuiltinsNumber("buffer_crc32", {junk, R(0), R(0)}), 4294967295.0);
}

// Surfaces through an installed access: a 16 x 16 RGBA surface set from a buffer and read back into
// another gives the same bytes; a negative offset or one too close to the end uploads nothing.
TEST_F(BufferBuiltins, SurfacePixelsRoundTrip)
{
    Buffer_SetSurfaceAccess({BuiltinsSurfaces::Read, BuiltinsSurfaces::Write});
    BuiltinsSurfaces::Pixels()[3].assign(16 * 16 * 4, 0);
    RValue src = BuiltinsCreate(16 * 16 * 4 + 8, buffer_fixed);
    for (int32_t i = 0; i < BuiltinsBuffer(src)->m_size; ++i)
        BuiltinsBuffer(src)->m_data[i] = static_cast<uint8_t>(i * 13);

    Call("buffer_set_surface", {src, R(3), R(-4)});
    Call("buffer_set_surface", {src, R(3), R(9)});
    EXPECT_EQ(BuiltinsSurfaces::Pixels()[3], std::vector<uint8_t>(16 * 16 * 4, 0));
    Call("buffer_set_surface", {src, R(3), R(8)});
    const std::vector<uint8_t> expected(BuiltinsBuffer(src)->m_data + 8, BuiltinsBuffer(src)->m_data + 8 + 1024);
    EXPECT_EQ(BuiltinsSurfaces::Pixels()[3], expected);

    RValue dest = BuiltinsCreate(0, buffer_grow);
    Call("buffer_get_surface", {dest, R(3), R(4)});
    ASSERT_EQ(BuiltinsBuffer(dest)->m_usedSize, 4 + 1024);
    EXPECT_EQ(std::vector<uint8_t>(BuiltinsBuffer(dest)->m_data + 4, BuiltinsBuffer(dest)->m_data + 4 + 1024),
              expected);
    EXPECT_EQ(BuiltinsNumber("buffer_get_surface_depth", {dest, R(3), R(0)}), 0);
    EXPECT_EQ(ErrorOfCall("buffer_set_surface", {src, R(4), R(0)}), "surface does not exist 4");
}
