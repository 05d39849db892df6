// Text support of the graphics core.
#pragma once

#include <cstdint>

// The code points line splitting treats as spaces (not the non-breaking ones: 160, 8199, 8239).
bool GR_Text_IsSpace(uint32_t codePoint);

// The glyph-cache texture page size fonts size their pages by (font_texture_page_size).
extern int32_t g_FontTexturePageSize;
constexpr int32_t GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT = 1024;
