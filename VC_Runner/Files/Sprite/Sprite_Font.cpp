/*
 * Stores copies of fonts in an owning vector and publishes them as a raw pointer array with a
 * count. Adding and freeing both rebuild that array, so a saved g_Fonts value may dangle after
 * either. A font's index is its position, counted from 0.
 */
#include "Sprite/Sprite_Font.h"

#include <memory>
#include <vector>

CFontGM** g_Fonts = nullptr;
int32_t g_NumberOfFonts = 0;

namespace
{
// The records; g_Fonts views the pointer block, refreshed on every change.
std::vector<std::unique_ptr<CFontGM>> g_fontRecords;
std::vector<CFontGM*> g_fontPointers;

void FontRefreshTable()
{
    g_fontPointers.clear();
    for (const auto& font : g_fontRecords)
        g_fontPointers.push_back(font.get());
    g_Fonts = g_fontPointers.empty() ? nullptr : g_fontPointers.data();
    g_NumberOfFonts = static_cast<int32_t>(g_fontPointers.size());
}
} // namespace

int32_t Font_Add(const CFontGM& font)
{
    auto copy = std::make_unique<CFontGM>(font);
    copy->index = static_cast<int32_t>(g_fontRecords.size());
    g_fontRecords.push_back(std::move(copy));
    FontRefreshTable();
    return g_NumberOfFonts - 1;
}

bool Font_Exists(int32_t index)
{
    return index >= 0 && index < g_NumberOfFonts && g_Fonts[index] != nullptr;
}

void Font_FreeAll()
{
    g_fontRecords.clear();
    FontRefreshTable();
}
