// The font table: font index -> CFontGM. This build keeps each font's name only; the glyphs, the
// FONT chunk reader and text drawing come with the font module's own work.
#pragma once

#include <cstdint>
#include <string>

class CFontGM
{
  public:
    std::string name;
    int32_t index = -1;
};

// The font table for reference checks (KQGetRef): g_Fonts[i] for i below g_NumberOfFonts.
extern CFontGM** g_Fonts;
extern int32_t g_NumberOfFonts;

// Appends a copy of `font` and returns its index.
int32_t Font_Add(const CFontGM& font);
bool Font_Exists(int32_t index);
// Frees every font and the table.
void Font_FreeAll();
