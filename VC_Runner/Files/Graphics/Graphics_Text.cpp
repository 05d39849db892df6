#include "Graphics/Graphics_Text.h"

bool GR_Text_IsSpace(uint32_t c)
{
    return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 5760 || c == 6158 || (c >= 8192 && c <= 8198) ||
           (c >= 8200 && c <= 8205) || c == 8232 || c == 8233 || c == 8287 || c == 12288;
}

int32_t g_FontTexturePageSize = GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT;
