// The debugger's pixel query (18) on the graphics device: a surface answers its texture page and
// its id before the pixels, a texture page -1 for the surface, and what cannot be read only -1.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DebugPackets.h"
#include "DrawTest.h"
#include "Buffer/IBuffer.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"

using debugpackets::Reader;
using debugpackets::Request;

namespace
{
// Holds one packet, not a list: each send replaces the one before, and Ask clears it first so that
// a missing reply cannot show old pixels.
std::vector<uint8_t>& PixelsSent()
{
    static std::vector<uint8_t> sent;
    return sent;
}
void CollectPixelsSent(kqSocket*, const uint8_t* bytes, int32_t length)
{
    PixelsSent().assign(bytes, bytes + length);
}
} // namespace

class DebugPixelQuery : public TextureDrawTest
{
  protected:
    void SetUp() override
    {
        TextureDrawTest::SetUp();
        Debug_SetSendHook(CollectPixelsSent);
    }
    void TearDown() override
    {
        Debug_SetSendHook(nullptr);
        // Pending draws are flushed while the surfaces and textures they may use still exist. The
        // base class is torn down last, after everything made on the device is freed.
        GR_Batch_Flush();
        GR_Surface_FreeAll();
        GR_Surface_ResetStack();
        GR_Texture_FreeAll();
        TextureDrawTest::TearDown();
    }
    // Sends a query with a single entry, for a surface id or, when isTexture is 1, a texture page.
    // It skips the header, checks the count and returns the reader at the entry's first id.
    Reader Ask(int32_t id, uint32_t isTexture)
    {
        const std::vector<uint8_t> packet = Request(18).U32(1).U32(static_cast<uint32_t>(id)).U32(isTexture).Done();
        CBuffer reply(256, buffer_grow, 1);
        PixelsSent().clear();
        ProcessDebugPacket(nullptr, &reply, packet.data(), static_cast<int32_t>(packet.size()));
        Reader r{PixelsSent()};
        r.U32(), r.U32(), r.U32();
        EXPECT_EQ(r.U32(), 1u);
        return r;
    }
};

TEST_F(DebugPixelQuery, SurfacesAndPagesAnswerTheirIdsAndPixels)
{
    const int32_t surface = GR_Surface_Create(4, 2, -1, 6);
    ASSERT_GE(surface, 0);
    ASSERT_TRUE(GR_Surface_SetTarget(0, surface, -1));
    GR_Draw_Clear(0xFF3366CCu);
    ASSERT_TRUE(GR_Surface_ResetTarget());
    const int32_t page = GR_Surface_GetTexture(surface);
    CGLTexture* texture = GR_Texture_GetGLTexture(page);
    ASSERT_NE(texture, nullptr);
    // Reads the same pixels without the link as the reference. The size comes from the texture,
    // not from the 4 by 2 asked for, and each pixel takes 4 bytes. The block belongs to the
    // caller, so it is copied and then freed.
    uint8_t* direct = GR_Surface_ReadPixels(texture, 0, 0, texture->width, texture->height);
    ASSERT_NE(direct, nullptr);
    const std::vector<uint8_t> expected(direct, direct + static_cast<size_t>(texture->width) * texture->height * 4);
    MemoryManager::Free(direct);

    Reader r = Ask(surface, 0);
    EXPECT_EQ(r.S32(), page) << "the texture page first";
    EXPECT_EQ(r.S32(), surface) << "then the surface";
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(texture->width));
    EXPECT_EQ(r.U32(), static_cast<uint32_t>(texture->height));
    EXPECT_EQ(r.U32(), expected.size());
    // The pixels are the last part of the reply, so everything from the reader's position to the
    // end must match.
    EXPECT_EQ(std::vector<uint8_t>(r.b.begin() + static_cast<long>(r.at), r.b.end()), expected);

    Reader p = Ask(page, 1);
    EXPECT_EQ(p.S32(), page);
    EXPECT_EQ(p.S32(), -1) << "a texture page has no surface";

    Reader missing = Ask(9999, 0);
    EXPECT_EQ(missing.S32(), -1);
    // Nothing may follow the -1: no surface id, size or pixels.
    EXPECT_EQ(missing.Left(), 0u);
    // Not every device can create this format, so the case runs only where it is supported. The
    // surface exists, yet it is answered just like a missing one.
    if (GR_GL_IsSurfaceFormatSupported(14))
    {
        const int32_t half = GR_Surface_Create(4, 4, -1, 14);
        ASSERT_GE(half, 0);
        Reader other = Ask(half, 0);
        EXPECT_EQ(other.S32(), -1) << "not surface_rgba8unorm";
        EXPECT_EQ(other.Left(), 0u);
    }
}
