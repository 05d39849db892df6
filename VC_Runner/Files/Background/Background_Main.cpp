#include "Background/Background_Main.h"

#include <cstring>
#include <string>
#include <vector>

#include "Graphics/Graphics_TexturePage.h"

namespace
{
struct BackgroundTable
{
    std::vector<CBackground*> tilesets;
    std::vector<std::string> names;
};
BackgroundTable g_Backgrounds;

constexpr float kBackgroundDegreesToRadians = 3.1415927f / 180.0f;
} // namespace

CBackground::~CBackground()
{
    FreeTexture();
}

intptr_t CBackground::GetTexture() const
{
    return textureItem != nullptr ? reinterpret_cast<intptr_t>(textureItem) : static_cast<intptr_t>(texture);
}

void CBackground::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                              float partWidth, float partHeight, float x, float y, float xscale, float yscale,
                              float angle, float alpha) const
{
    const float radians = angle * kBackgroundDegreesToRadians;
    if (textureItem != nullptr)
        GR_Texture_DrawItemGeneral(textureItem, c1, c2, c3, c4, left, top, partWidth, partHeight, x, y, xscale, yscale,
                                   radians, alpha);
    else
        GR_Texture_DrawGeneral(texture, c1, c2, c3, c4, left, top, partWidth, partHeight, x, y, xscale, yscale,
                               radians, alpha);
}

void CBackground::FreeTexture()
{
    if (texture >= 0) GR_Texture_Free(texture);
    texture = -1;
}

uint32_t CBackground::FrameEntry(uint32_t tile, int32_t frame) const
{
    if (frames == nullptr || framesPerTile <= 0 || frame < 0 || frame >= framesPerTile) return 0;
    const uint64_t at = static_cast<uint64_t>(tile) * static_cast<uint64_t>(framesPerTile) + static_cast<uint64_t>(frame);
    if (at >= static_cast<uint64_t>(tileCount) * static_cast<uint64_t>(framesPerTile)) return 0;
    return frames[at];
}

int32_t Background_Add(CBackground* tileset, const char* name)
{
    g_Backgrounds.tilesets.push_back(tileset);
    g_Backgrounds.names.emplace_back(name != nullptr ? name : "");
    return static_cast<int32_t>(g_Backgrounds.tilesets.size()) - 1;
}

bool Background_Exists(int32_t index)
{
    return Background_Data(index) != nullptr;
}

CBackground* Background_Data(int32_t index)
{
    if (index < 0 || index >= Background_Count()) return nullptr;
    return g_Backgrounds.tilesets[static_cast<size_t>(index)];
}

const char* Background_GetName(int32_t index)
{
    if (!Background_Exists(index)) return "<undefined>";
    return g_Backgrounds.names[static_cast<size_t>(index)].c_str();
}

int32_t Background_Find(const char* name)
{
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < Background_Count(); ++i)
        if (Background_Exists(i) && std::strcmp(g_Backgrounds.names[static_cast<size_t>(i)].c_str(), name) == 0)
            return i;
    return -1;
}

int32_t Background_Count()
{
    return static_cast<int32_t>(g_Backgrounds.tilesets.size());
}

void Background_Reset()
{
    for (CBackground* tileset : g_Backgrounds.tilesets)
        delete tileset;
    g_Backgrounds = BackgroundTable{};
}

void Background_Free()
{
    Background_Reset();
}
