// Drawing the game's pictures on a surface of their own and reading them back: the pixels as the
// engine reads a surface's pixels, each picture also written as a PNG into the build folder.
// Header-only: only the game's test programs include it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "GLTest.h"
#include "GameFixture.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MemoryManager.h"

namespace gamesurface
{
// The pixels of a surface (0xAABBGGRR), read back as the engine reads a surface's pixels.
inline host::FrameImage Read(const RValue& surface, int32_t width, int32_t height)
{
    host::FrameImage image;
    image.Resize(width, height);
    const CSurface* record = GR_Surface_Get(gamefixture::Number(surface));
    CGLTexture* texture = record != nullptr ? GR_Texture_GetGLTexture(record->colourPage) : nullptr;
    uint8_t* block = GR_Surface_ReadPixels(texture, 0, 0, width, height);
    EXPECT_NE(block, nullptr) << "the surface reads back";
    if (block == nullptr) return image;
    std::memcpy(image.rgba.data(), block, image.rgba.size());
    MemoryManager::Free(block);
    return image;
}

// Draws with `draw` on a new width x height surface and returns its pixels (0xAABBGGRR), writing
// the picture as a PNG into the build folder. Blended on opaque black, the pixels are taken as
// opaque; `asStored` clears to transparent and draws without blending, so that the texels land
// with their alpha as the page holds them.
inline host::FrameImage Draw(int32_t width, int32_t height, const std::function<void()>& draw,
                             const std::string& tag, bool asStored = false)
{
    const gamefixture::DrawnFrames drawn;
    const RValue surface = gamefixture::Builtin("surface_create", {qfl::Real(width), qfl::Real(height)});
    gamefixture::Builtin("surface_set_target", {surface});
    gamefixture::Builtin("draw_clear_alpha", {qfl::Real(0), qfl::Real(asStored ? 0 : 1)});
    if (asStored) gamefixture::Builtin("gpu_set_blendenable", {qfl::Bool(false)});
    draw();
    if (asStored) gamefixture::Builtin("gpu_set_blendenable", {qfl::Bool(true)});
    gamefixture::Builtin("surface_reset_target");
    host::FrameImage image = Read(surface, width, height);
    if (!asStored)
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = 0xFF;
    gamefixture::Builtin("surface_free", {surface});
    GLTest_WritePng(image, tag);
    return image;
}

} // namespace gamesurface
