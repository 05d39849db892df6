// The font table: font index -> CFont with its asset name. Slots are stable: a deleted font leaves
// its slot empty, added fonts are appended. The FONT chunk fills it at load; sprite fonts and
// FreeType fonts are added at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "Font/Font_Class.h"

struct DataChunk;

// The table for reference checks (KQGetRef): g_Fonts[i] for i below g_NumberOfFonts.
extern CFont** g_Fonts;
extern int32_t g_NumberOfFonts;

// Starts FreeType (and reads the distance-field renderer's spread), then empties the table. The
// chunk pass runs it before the FONT chunk.
void Font_Init();
// Frees each font's texture, then Font_Init.
void Font_Free();
// The FONT chunk: one slot per entry (offset 0 leaves it empty). Entries or glyphs that do not fit
// the chunk are skipped with a console line. Always true.
bool FONT_Load(const DataChunk& chunk);
bool Font_InstallChunkReader();

int32_t Font_GetCount();
bool Font_Exists(int32_t index);
// Null when out of range or empty.
CFont* Font_Data(int32_t index);
// "<undefined>" when out of range or empty.
const char* Font_GetName(int32_t index);
// The first filled slot named exactly `name`, -1.
int32_t Font_Find(const char* name);
void Font_GetIds(std::vector<int32_t>* ids);
int32_t Font_CountValid();

// Sprite fonts: `first` maps frame i to code point first + i; `map` is UTF-8. -1 / 0 when the
// sprite cannot make a font.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
int32_t Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
// Appends a font the caller made (the table takes it over) in a slot named "__newfont<index>";
// -1, and the font deleted, when it is not valid.
int32_t Font_Append(CFont* font);
// A FreeType font from a file in the save area or the bundle; -1 when it cannot be loaded.
int32_t Font_AddFreeType(const char* fileName, bool bold, bool italic, int32_t first, int32_t last, float size);
// 1 when a font was deleted; the count stays.
int32_t Font_Delete(int32_t index);

// FreeType and the distance-field shaders (Font_FreeType.cpp).
void Font_InitFreeType();
// Looks up the three distance-field shaders of the game data and their uniforms (after SHDR).
void Font_InitSDFShaders();
// Forgets them (the shader table is going).
void Font_ForgetSDFShaders();
// Selects the distance-field shader for a pass over an SDF font's lines (nothing while a script
// shader is set or the shader is missing); Font_RestoreSDFShader puts the states back.
void Font_ApplySDFShader(CFont* font, bool shadowPass, const FontEffectParams* params);
void Font_RestoreSDFShader();
// -1 none, 0 plain, 1 effect, 2 blur.
int32_t Font_GetSDFShaderKind();
bool Font_HasDropShadow(const CFont* font, const FontEffectParams* params);
// Anti-aliasing of fonts added from now on (font_add_enable_aa).
void Font_SetAddAntiAlias(bool on);
bool Font_GetAddAntiAlias();
// Glyph renders made through FreeType so far (the cache's load-and-render calls).
int64_t Font_FreeTypeCallCount();

// Restores the distance-field shader state when a pass ends, also when a script error unwinds it.
class FontSDFShaderScope
{
  public:
    FontSDFShaderScope(CFont* font, bool shadowPass, const FontEffectParams* params);
    ~FontSDFShaderScope();
    FontSDFShaderScope(const FontSDFShaderScope&) = delete;
    FontSDFShaderScope& operator=(const FontSDFShaderScope&) = delete;

  private:
    bool m_applied = false;
};
