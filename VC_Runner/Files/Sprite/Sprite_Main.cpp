#include "Sprite/Sprite_Main.h"

#include <cmath>

#include "Platform/MemoryManager.h"

CSprite** g_Sprites = nullptr;
int32_t g_NumberOfSprites = 0;

namespace
{
int32_t g_spriteCapacity = 0;
} // namespace

int32_t Sprite_Add(const CSprite& sprite)
{
    if (g_NumberOfSprites == g_spriteCapacity)
    {
        g_spriteCapacity = g_spriteCapacity == 0 ? 8 : g_spriteCapacity * 2;
        g_Sprites = static_cast<CSprite**>(
            MEM_REALLOC(g_Sprites, sizeof(CSprite*) * static_cast<size_t>(g_spriteCapacity)));
    }
    CSprite* copy = new CSprite(sprite);
    copy->index = g_NumberOfSprites;
    g_Sprites[g_NumberOfSprites] = copy;
    return g_NumberOfSprites++;
}

bool Sprite_Exists(int32_t index)
{
    return Sprite_Data(index) != nullptr;
}

CSprite* Sprite_Data(int32_t index)
{
    return index >= 0 && index < g_NumberOfSprites ? g_Sprites[index] : nullptr;
}

void Sprite_FreeAll()
{
    for (int32_t i = 0; i < g_NumberOfSprites; ++i)
        delete g_Sprites[i];
    MEM_FREE(g_Sprites);
    g_Sprites = nullptr;
    g_NumberOfSprites = 0;
    g_spriteCapacity = 0;
}

float WrapFloat(float value, float n)
{
    if (n <= 0 || (value >= 0 && value < n)) return value;
    const float wrapped = std::fmod(std::fmod(value, n) + n, n);
    // fmod of a value just below zero can round up to n itself.
    return wrapped < n ? wrapped : 0.0f;
}
