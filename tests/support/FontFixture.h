// Fonts for tests: FONT chunks made by the data-file writer and loaded into the font table, with
// glyphs of chosen advances; and sprites built in code for sprite fonts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_Text.h"
#include "Sprite/Sprite_Main.h"
#include "TestGame.h"

namespace fonttest
{
// A glyph of code point c advancing `shift` pixels: width shift - 1, the given height.
inline datafile::FontGlyphEntry Glyph(uint16_t c, int16_t shift, int16_t height = 10,
                                      std::vector<std::pair<int16_t, int16_t>> kerning = {})
{
    datafile::FontGlyphEntry g;
    g.character = c;
    g.width = static_cast<int16_t>(shift > 1 ? shift - 1 : 1);
    g.height = height;
    g.shift = shift;
    g.kerning = std::move(kerning);
    return g;
}

// A font named `name` with the glyphs; every other field the writer's default.
inline datafile::FontEntry Font(const std::string& name, std::vector<datafile::FontGlyphEntry> glyphs)
{
    datafile::FontEntry f;
    f.name = name;
    f.fontName = name + " face";
    f.glyphs = std::move(glyphs);
    return f;
}

// A font whose printable ASCII glyphs (32..126) all advance `shift`.
inline datafile::FontEntry MonoFont(const std::string& name, int16_t shift, int16_t height = 10)
{
    std::vector<datafile::FontGlyphEntry> glyphs;
    for (uint16_t c = 32; c < 127; ++c)
        glyphs.push_back(Glyph(c, shift, height));
    return Font(name, std::move(glyphs));
}

// Loads FONT chunks into the table and takes them back (with the text state) when it goes.
class LoadedFonts
{
  public:
    LoadedFonts() = default;
    ~LoadedFonts()
    {
        GR_Text_Free();
        testgame::Remove();
    }
    LoadedFonts(const LoadedFonts&) = delete;
    LoadedFonts& operator=(const LoadedFonts&) = delete;

    // A file of format `version` with the fonts; `patch` may damage it before it is loaded.
    bool Load(const std::vector<std::optional<datafile::FontEntry>>& fonts, uint8_t version = 17,
              void (*patch)(std::vector<uint8_t>& file, const datafile::ChunkInfo& chunk) = nullptr)
    {
        datafile::Writer w(version);
        w.GEN8({});
        const datafile::ChunkInfo info = w.FONT(fonts);
        file = w.Finish();
        if (patch != nullptr) patch(file, info);
        return testgame::Load(file, testgame::Fonts);
    }
    // The fonts on one texture page of RGBA pixels (one texture item covering it).
    bool LoadOnPage(std::vector<std::optional<datafile::FontEntry>> fonts, const std::vector<uint8_t>& rgba,
                    int32_t width, int32_t height)
    {
        datafile::Writer w(17);
        w.GEN8({});
        datafile::TexturePageItem item;
        item.sourceWidth = item.targetWidth = item.boundingWidth = static_cast<int16_t>(width);
        item.sourceHeight = item.targetHeight = item.boundingHeight = static_cast<int16_t>(height);
        w.TPAG({item});
        datafile::TextureEntry page;
        page.image = datafile::EncodePNG(rgba, width, height);
        w.TXTR({page});
        for (auto& f : fonts)
            if (f) f->textureItem = w.ItemRef(0);
        w.FONT(fonts);
        file = w.Finish();
        return testgame::Load(file, testgame::Fonts | testgame::Textures);
    }

    std::vector<uint8_t> file;
};

// The code points of a UTF-8 literal of ASCII, zero-terminated.
inline std::vector<uint32_t> Codes(const std::string& text)
{
    std::vector<uint32_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

// A bitmap sprite added to the table with `frames` frame items (each `width` wide, the first
// `trim` columns of every frame transparent); the items live as long as the object.
class CodeSprite
{
  public:
    CodeSprite(int32_t frames, int32_t width, int32_t height, int32_t trim = 0, int32_t type = SPRITE_TYPE_BITMAP)
        : m_items(static_cast<size_t>(frames))
    {
        CSprite sprite;
        sprite.width = width;
        sprite.height = height;
        sprite.type = type;
        sprite.frameCount = type == SPRITE_TYPE_SKELETON ? INT32_MAX : frames;
        for (TPageEntry& item : m_items)
        {
            item = TPageEntry{0, 0, static_cast<int16_t>(width - trim), static_cast<int16_t>(height),
                              static_cast<int16_t>(trim), 0, static_cast<int16_t>(width - trim),
                              static_cast<int16_t>(height), static_cast<int16_t>(width), static_cast<int16_t>(height),
                              0};
            sprite.frameItems.push_back(&item);
        }
        index = Sprite_Add(sprite);
    }
    ~CodeSprite() { Sprite_Delete(index); }
    CodeSprite(const CodeSprite&) = delete;
    CodeSprite& operator=(const CodeSprite&) = delete;

    int32_t index = -1;

  private:
    std::vector<TPageEntry> m_items;
};
} // namespace fonttest
