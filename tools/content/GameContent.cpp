/*
 * Turns the row lists under "content/" into a complete game bundle, held in memory until
 * WriteBundle puts it on disk. The list accessors expand the .inc files with locally defined
 * macros, once on first use, and the rest reads those shared tables, so a row's index, its pixels
 * and its sounds agree between the data file, the audio group file and the checks. GameDataFile
 * joins the tables with a test's extra rooms, objects, sprites and option values. It gathers
 * texture items while it places sprites and glyphs, so the item and page chunks have to come after
 * both. BundleFiles and InfoList make the files beside it, and a failure in the builders travels
 * as an exception until WriteBundle turns it into its error text.
 */
#include "GameContent.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "App/VideoStandIn.h"
#include "DataFile/CompiledGameLists.h"
#include "DataFile/ImageEncoders.h"
#include "Game.h"

namespace content
{
namespace
{
// The font the glyphs are rendered from, and the one the store builds copy as "Silver.ttf".
constexpr const char* kContentMonoFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kContentSansFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Side of a shared texture page in pixels. ContentPacker::Place needs images that are no larger
// than this in either direction, because a fresh page is the most room it can offer.
constexpr int32_t kContentPageSize = 2048;
// A font image is one row of such cells: the 95 characters from 32 to 126 make it 570 pixels wide,
// and one extra character makes it 576, well inside a shared page.
constexpr int32_t kContentCellWidth = 6;
constexpr int32_t kContentCellHeight = 10;
constexpr int32_t kContentSampleRate = 22050;
// The order gives the columns of the text table. Its header line and its key lines both loop over
// this array, so a locale added here appears in both.
constexpr const char* kContentLocales[] = {"en", "br", "de", "es", "fr", "it",
                                           "ru", "cn", "tw", "jp", "kr", "vi"};
// The position of a name is the offset of its sprite from the character's first one. The
// QF_CHARACTER macro in Sprites() also picks frame counts by position (3 is Idle, 7 is Run), so a
// change of order has to be made there too.
constexpr const char* kContentAnims[] = {"Dead", "DoubleJump", "Fall",    "Idle",
                                         "Jump", "Land",       "LandRun", "Run"};

// One extension package while it is gathered from the list. GameDataFile turns it into a package
// with a single file, and InfoList takes the class name, which is empty for a package of settings.
struct ContentExtension
{
    std::string name, className;
    std::vector<datafile::ExtensionFunctionEntry> functions;
    std::vector<datafile::ExtensionOptionEntry> options;
};

// The letter 's' gives type 1 and other letters give 2. It is applied to the first letter of a
// function's return word and to the letters of its argument text, so "srs" becomes 1, 2, 1.
int32_t ContentArgType(char c)
{
    return c == 's' ? 1 : 2;
}

// The base64 text of an extension option's value, as the data file stores it.
std::string ContentBase64Text(const std::string& text)
{
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Whole groups of three bytes become four digits: "Man" gives "TWFu". The test adds to i
    // instead of subtracting from the size, which is unsigned and would wrap for texts shorter
    // than two bytes.
    for (; i + 2 < text.size(); i += 3)
    {
        // The casts to uint8_t keep a byte above 127 from being sign-extended where char is
        // signed, which would set the bits of its neighbours.
        const uint32_t n = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8) | uint8_t(text[i + 2]);
        for (int s = 18; s >= 0; s -= 6)
            out += digits[(n >> s) & 63];
    }
    // One or two bytes may be left over. They are padded with zero bits and the missing digits
    // become '=': "M" gives "TQ==" and "Ma" gives "TWE=". A length divisible by three, zero
    // included, skips this.
    if (i < text.size())
    {
        uint32_t n = uint8_t(text[i]) << 16;
        if (i + 1 < text.size()) n |= uint8_t(text[i + 1]) << 8;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < text.size() ? digits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Expands the extension list into packages. The macros run as statements in list order, so a
// package's line has to precede the functions and options that name it. The result is built anew
// by each call, which lets callers change their copy.
std::vector<ContentExtension> ContentExtensions()
{
    std::vector<ContentExtension> packages;
    // Looks a package up by name and throws when the list has not declared it yet. The reference
    // points into the vector and is used at once, since adding another package may move the
    // elements.
    auto find = [&](const char* name) -> ContentExtension&
    {
        for (ContentExtension& p : packages)
            if (p.name == name) return p;
        throw std::logic_error(std::string("extension function of an unlisted package ") + name);
    };
    // Function ids count from 1 through the whole list and do not restart for a new package. A
    // function inserted in the middle therefore shifts the ids of those after it.
    int32_t id = 1;
#define QF_EXTENSION(package, cls) packages.push_back({#package, #cls, {}, {}});
// The arguments are a string with one letter per argument, and an empty string gives a function
// without arguments. The return type is read from the first letter of the spelled-out word.
#define QF_EXTENSION_FUNCTION(package, function, returns, arguments)                                         \
    {                                                                                                        \
        datafile::ExtensionFunctionEntry f;                                                                  \
        f.name = #function;                                                                                  \
        f.externalName = #function;                                                                          \
        f.id = id++;                                                                                         \
        f.returnType = ContentArgType(#returns[0]);                                                          \
        for (const char* a = arguments; *a != 0; ++a)                                                        \
            f.argTypes.push_back(ContentArgType(*a));                                                        \
        find(#package).functions.push_back(f);                                                               \
    }
// The list holds the option's plain text and the encoding happens here. GameDataFile encodes a
// test's replacement value in the same way.
#define QF_EXTENSION_OPTION(package, option, text)                                                           \
    {                                                                                                        \
        datafile::ExtensionOptionEntry o;                                                                    \
        o.name = #option;                                                                                    \
        o.value = ContentBase64Text(text);                                                                       \
        find(#package).options.push_back(o);                                                                 \
    }
#include "content/Extensions.inc"
#undef QF_EXTENSION
#undef QF_EXTENSION_FUNCTION
#undef QF_EXTENSION_OPTION
    return packages;
}

std::string ContentLower(std::string text)
{
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values other than EOF, which a signed char can hold.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- sounds --------------------------------------------------------------------------------------

void ContentPut16(std::vector<uint8_t>& out, uint16_t v)
{
    // Low byte first, as RIFF files need whatever the byte order of the machine: 0x1234 is stored
    // as 34 12.
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void ContentPut32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A mono 16-bit RIFF WAVE image: a sine of the sound's own frequency (silence for a spare).
std::vector<uint8_t> ContentWave(const SoundRow& sound)
{
    // The length is rounded to whole samples: half a second is 11025 frames and so 22050 bytes of
    // data. The header sizes below are taken from the data and not from the seconds.
    const size_t frames = static_cast<size_t>(std::llround(sound.seconds * kContentSampleRate));
    // Neighbouring sounds differ by 20 Hz, so they can be told apart by pitch: sound 0 is at 220
    // Hz and sound 11 at 440 Hz.
    const double frequency = 220.0 + 20.0 * sound.index;
    std::vector<uint8_t> data;
    data.reserve(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        // A quarter of full scale, so the peaks reach about 8192 of 32767. A silent sound keeps
        // its full length and has zero samples.
        const double s =
            sound.silent
                ? 0.0
                : 0.25 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / kContentSampleRate);
        // Rounding to a signed sample first and then reinterpreting it as unsigned keeps the two's
        // complement bits: -1 is written as FF FF.
        ContentPut16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0))));
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows this word: 4 bytes of "WAVE", 8 + 16 of the format chunk
    // and 8 of the data chunk's header make 36, plus the samples. The samples are two bytes each,
    // so the data length is even and needs no padding byte.
    ContentPut32(out, static_cast<uint32_t>(36 + data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The 16 bytes of the format chunk follow in fixed order: PCM, one channel, the sample rate,
    // bytes per second (44100), bytes per frame (2) and bits per sample (16). A change of sample
    // width or channel count has to be made in several of them at once.
    ContentPut32(out, 16);
    ContentPut16(out, 1);
    ContentPut16(out, 1);
    ContentPut32(out, kContentSampleRate);
    ContentPut32(out, kContentSampleRate * 2);
    ContentPut16(out, 2);
    ContentPut16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    ContentPut32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The index of each sound inside its group's audio data, in sound order.
std::vector<int32_t> ContentAudioIndices()
{
    // One counter per group, which starts at zero when operator[] first meets the group. Sounds of
    // groups 0, 1, 0 get the indices 0, 0, 1.
    std::map<int32_t, int32_t> next;
    std::vector<int32_t> indices;
    for (const SoundRow& s : Sounds())
        indices.push_back(next[s.group]++);
    return indices;
}

// The waves of one group in the order of the sound list. ContentAudioIndices numbers the sounds by
// the same walk, so both have to keep that order or a sound would play another one's data.
std::vector<datafile::AudioDataEntry> ContentAudioData(int32_t group)
{
    std::vector<datafile::AudioDataEntry> entries;
    for (const SoundRow& s : Sounds())
        if (s.group == group) entries.push_back(ContentWave(s));
    return entries;
}

// ---- texture pages -------------------------------------------------------------------------------

struct ContentPage
{
    // The defaults describe a shared page, fully transparent. PlaceAlone replaces width, height
    // and pixels together, since Pages() encodes the buffer by these two sizes.
    int32_t width = kContentPageSize, height = kContentPageSize;
    std::vector<uint8_t> rgba =
        std::vector<uint8_t>(static_cast<size_t>(kContentPageSize) * kContentPageSize * 4, 0);
};

// Shelf packing of rectangles onto shared pages of kContentPageSize, one pixel apart, and pages of
// their own for images that a shader samples as a whole texture (tiling it by its coordinates).
class ContentPacker
{
  public:
    // Places a width x height image on the shared page being filled and returns its TPAG item.
    datafile::TexturePageItem Place(int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
    {
        // The row is full, so the next shelf starts one pixel below the tallest image of this one.
        // With m_x at 2040, a 16 pixel image would end at 2056 and moves down; a shelf of height
        // 16 at y 0 is followed by one at y 17. Before the first page the values set here are
        // overwritten by the next block.
        if (m_shared < 0 || m_x + width > kContentPageSize)
        {
            m_x = 0;
            m_y += m_shelf + 1;
            m_shelf = 0;
        }
        // Tested after the shelf move, because that changes m_y. It also catches an image taller
        // than its shelf that would run off the bottom. The page left behind is not filled
        // further.
        if (m_shared < 0 || m_y + height > kContentPageSize)
        {
            m_pages.emplace_back();
            // The index is taken from the end of the list and not counted up, since pages made by
            // PlaceAlone may lie between two shared ones.
            m_shared = static_cast<int32_t>(m_pages.size() - 1);
            m_x = m_y = m_shelf = 0;
        }
        // The reference is taken after the page may have been added, because growing the vector
        // can move its elements.
        ContentPage& page = m_pages[static_cast<size_t>(m_shared)];
        // Copied row by row, since the image's rows are packed at its own width while those of the
        // page are kContentPageSize pixels apart.
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(&page.rgba[(static_cast<size_t>(m_y + row) * kContentPageSize + m_x) * 4],
                        &rgba[static_cast<size_t>(row) * width * 4], static_cast<size_t>(width) * 4);
        datafile::TexturePageItem item = ContentItem(m_x, m_y, width, height, m_shared);
        // The cursor moves past the image and one spare pixel, after the item has recorded the old
        // position. The gap keeps neighbours from touching.
        m_x += width + 1;
        m_shelf = std::max(m_shelf, height);
        return item;
    }
    // Gives a width x height image a page of exactly its size, so that texture coordinates 0..1
    // cover the image and nothing else; the shared page being filled stays the same.
    datafile::TexturePageItem PlaceAlone(int32_t width, int32_t height, const std::vector<uint8_t>& rgba)
    {
        // The pixels are taken over as the whole page, so rgba has to hold exactly width * height
        // * 4 bytes. m_shared is an index and not a pointer, so the added page does not disturb
        // it.
        ContentPage page;
        page.width = width;
        page.height = height;
        page.rgba = rgba;
        m_pages.push_back(std::move(page));
        return ContentItem(0, 0, width, height, static_cast<int32_t>(m_pages.size() - 1));
    }
    // Encodes the pages in the order they were made, which is the order the items' page numbers
    // refer to. Call it after the last Place or PlaceAlone, because later images would be missing
    // from the result.
    std::vector<datafile::TextureEntry> Pages() const
    {
        std::vector<datafile::TextureEntry> pages;
        for (const ContentPage& p : m_pages)
        {
            datafile::TextureEntry e;
            e.image = datafile::EncodePNG(p.rgba, p.width, p.height);
            pages.push_back(std::move(e));
        }
        return pages;
    }

  private:
    static datafile::TexturePageItem ContentItem(int32_t x, int32_t y, int32_t width, int32_t height,
                                                 int32_t page)
    {
        datafile::TexturePageItem item;
        item.sourceX = static_cast<int16_t>(x);
        item.sourceY = static_cast<int16_t>(y);
        // Source, target and bounding sizes are equal, because the images are placed untrimmed and
        // unscaled. Positions on a 2048 pixel page fit the 16-bit fields.
        item.sourceWidth = item.targetWidth = item.boundingWidth = static_cast<int16_t>(width);
        item.sourceHeight = item.targetHeight = item.boundingHeight = static_cast<int16_t>(height);
        item.page = static_cast<int16_t>(page);
        return item;
    }

  private:
    std::vector<ContentPage> m_pages;
    int32_t m_shared = -1; // the shared page being filled, -1 before the first
    // Left edge of the next image, top of the current shelf and height of the tallest image on it
    // so far, in pixels of the page m_shared.
    int32_t m_x = 0, m_y = 0, m_shelf = 0;
};

// Copies the colour word as it lies in memory, so on a little-endian machine its lowest byte is
// red and its highest alpha. The position is not checked against the image: callers keep x below
// width and y below the height the buffer was made for.
void ContentSetPixel(std::vector<uint8_t>& rgba, int32_t width, int32_t x, int32_t y, uint32_t colour)
{
    std::memcpy(&rgba[(static_cast<size_t>(y) * width + x) * 4], &colour, 4);
}

// The screen noise is sampled as a whole texture, tiled by the monochrome panel's and the screen
// noise's shaders (sprite_get_texture gives them its page), so it has a page of its own.
bool ContentSpriteOwnsItsPage(const SpriteRow& sprite)
{
    return sprite.name == "spr_screen_noise";
}

// A frame's pixels: its colour (grey noise for the screen noise, stripes for the house ad), the
// frame number in the top-left pixel. A few sprites have shapes that their users read:
//   spr_bgfx_terra_disc     frame 0 a disc of its colour, frame 1 an alpha mask (an opaque white
//                           circle), both transparent outside the circle and without the marker
//   spr_bgfx_terra_surface  transparent above a stepped skyline (columns of 10 texels: 0, 6 or 12
//                           texels cut from the top)
//   spr_android_cover       its bottom-right 16 x 16 corner transparent
//   spr_panel_frame         a 1-texel ring, transparent inside: drawn stretched over the panel
//                           (9 and 12 times at scale 1), it leaves the panel's content in view
// The panel's shapes and the border's diamond are white, since their users tint them.
std::vector<uint8_t> ContentFrame(const SpriteRow& sprite, int32_t frame)
{
    const int32_t w = sprite.width, h = sprite.height;
    const bool tinted = sprite.name == "spr_panel_shape" || sprite.name == "spr_panel_frame" ||
                        sprite.name == "spr_panel_backing" || sprite.name == "spr_border_diamond";
    std::vector<uint8_t> rgba = datafile::SolidRGBA(w, h, tinted ? 0xFFFFFFFFu : FrameColour(sprite.index, frame));
    if (sprite.name == "spr_bgfx_terra_disc")
    {
        // The circle touches the shorter side of the sprite.
        const double radius = 0.5 * std::min(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // Distances are measured from pixel centres, which keeps the disc symmetric. In a
                // 16 x 16 sprite the corner pixel is at (-7.5, -7.5): 112.5 is above 64, the
                // radius squared, so it is transparent.
                const double dx = x + 0.5 - 0.5 * w, dy = y + 0.5 - 0.5 * h;
                const bool inside = dx * dx + dy * dy <= radius * radius;
                const uint32_t colour = frame == 1 ? 0xFFFFFFFFu : FrameColour(sprite.index, frame);
                ContentSetPixel(rgba, w, x, y, inside ? colour : 0u);
            }
        return rgba;
    }
    // At x = 25 the cut is (25 / 10) % 3 * 6 = 12 texels. The inner loop is bounded by the cut and
    // not by h, so the sprite needs a height of at least 12.
    if (sprite.name == "spr_bgfx_terra_surface")
        for (int32_t x = 0; x < w; ++x)
            for (int32_t y = 0; y < ((x / 10) % 3) * 6; ++y)
                ContentSetPixel(rgba, w, x, y, 0u);
    // The corner is counted back from the right and bottom edges, which needs a sprite of at least
    // 16 x 16.
    if (sprite.name == "spr_android_cover")
        for (int32_t y = h - 16; y < h; ++y)
            for (int32_t x = w - 16; x < w; ++x)
                ContentSetPixel(rgba, w, x, y, 0u);
    if (sprite.name == "spr_panel_frame")
        for (int32_t y = 1; y < h - 1; ++y)
            for (int32_t x = 1; x < w - 1; ++x)
                ContentSetPixel(rgba, w, x, y, 0u);
    if (sprite.name == "spr_screen_noise")
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
            {
                // A repeatable hash instead of a random generator, so that each build gives the
                // same noise. The product wraps in 32 bits and its top byte becomes the grey: at
                // (1, 0) the input is 73 and the grey 29.
                const uint32_t g = (static_cast<uint32_t>(x * 73 + y * 151 + x * y * 7) * 2654435761u) >> 24;
                ContentSetPixel(rgba, w, x, y, 0xFF000000u | g | (g << 8) | (g << 16));
            }
    // Stripes eight pixels wide: columns 0 to 7 keep the frame's colour, 8 to 15 turn white, and
    // so on.
    if (sprite.name == "spr_house_ad")
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                if ((x / 8) % 2 == 1) ContentSetPixel(rgba, w, x, y, 0xFFFFFFFFu);
    // Written last so that the shapes above cannot cover it. A 1 x 1 sprite, as the unused slots
    // have, goes without, since the marker would replace its one pixel.
    if (w * h > 1) ContentSetPixel(rgba, w, 0, 0, FrameMarker(frame));
    return rgba;
}

// ---- fonts ---------------------------------------------------------------------------------------

// Renders the font's characters into 6 x 10 cells side by side: the font's image and its glyphs
// (positions inside the image).
struct ContentFontImage
{
    int32_t width = 0, height = kContentCellHeight;
    std::vector<uint8_t> rgba;
    std::vector<datafile::FontGlyphEntry> glyphs;
};

// Draws the characters with FreeType into one strip and records a glyph for each. Glyph positions
// are relative to the strip; GameDataFile places the strip on a page and gives the font that item.
// Throws if FreeType or the font file is not available.
ContentFontImage ContentRenderFont(const FontRow& font)
{
    std::vector<uint32_t> characters;
    for (uint32_t c = 32; c <= 126; ++c)
        characters.push_back(c);
    // Zero means no extra character. It is appended after 126 and GameDataFile writes it as the
    // end of the font's range, so it has to lie above 126 for the range to cover the list, and fit
    // the glyph's 16-bit field.
    if (font.extra != 0) characters.push_back(font.extra);
    ContentFontImage image;
    image.width = static_cast<int32_t>(characters.size()) * kContentCellWidth;
    image.rgba.assign(static_cast<size_t>(image.width) * image.height * 4, 0);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType does not start");
    if (FT_New_Face(library, kContentMonoFont, 0, &face) != 0)
    {
        // The library handle is released by hand before the throw, as no destructor does it.
        FT_Done_FreeType(library);
        throw std::runtime_error(std::string("the font cannot be opened: ") + kContentMonoFont);
    }
    FT_Set_Pixel_Sizes(face, 0, 9);
    // The baseline's row inside a cell, repeated as the font's ascender in GameDataFile. A glyph
    // whose bitmap_top is 7 starts at row 8 - 7 = 1, and rows 8 and 9 are left for the parts below
    // the line.
    const int32_t baseline = 8;
    for (size_t n = 0; n < characters.size(); ++n)
    {
        const int32_t cellX = static_cast<int32_t>(n) * kContentCellWidth;
        // A character that fails to load leaves its cell transparent. Its glyph entry is still
        // added below, so the positions of the following cells do not shift.
        if (FT_Load_Char(face, characters[n], FT_LOAD_RENDER) == 0)
        {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& bitmap = slot->bitmap;
            for (int32_t row = 0; row < static_cast<int32_t>(bitmap.rows); ++row)
                for (int32_t col = 0; col < static_cast<int32_t>(bitmap.width); ++col)
                {
                    const int32_t x = slot->bitmap_left + col, y = baseline - slot->bitmap_top + row;
                    // Clips to the cell, so that a glyph reaching past it neither draws into its
                    // neighbour nor writes outside the strip.
                    if (x < 0 || x >= kContentCellWidth || y < 0 || y >= kContentCellHeight) continue;
                    // Rows of a FreeType bitmap are pitch bytes apart, which can be more than its
                    // width.
                    const uint8_t v = bitmap.buffer[row * bitmap.pitch + col];
                    if (v < 96) continue; // a bitmap font: covered or not
                    ContentSetPixel(image.rgba, image.width, cellX + x, y, 0xFFFFFFFFu);
                }
        }
        datafile::FontGlyphEntry g;
        g.character = static_cast<uint16_t>(characters[n]);
        g.x = static_cast<int16_t>(cellX);
        g.y = 0;
        g.width = kContentCellWidth;
        g.height = kContentCellHeight;
        g.shift = kContentCellWidth;
        image.glyphs.push_back(g);
    }
    // The face goes before the library, because closing the library also frees the faces that
    // belong to it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return image;
}

// ---- rooms ---------------------------------------------------------------------------------------

datafile::RoomInstance ContentPlaced(int32_t object, int32_t id, int32_t x, int32_t y, float xscale = 1,
                                     float yscale = 1)
{
    datafile::RoomInstance i;
    i.objectIndex = object;
    i.id = id;
    i.x = x;
    i.y = y;
    i.xscale = xscale;
    i.yscale = yscale;
    return i;
}

// Builds one room of the list with its views, instances and two layers. The counter behind nextId
// is shared by the rooms of a build, which keeps instance ids unique across them and makes them
// depend on the order of the list.
datafile::RoomEntry ContentRoom(const RoomRow& row, int32_t* nextId, Flavour flavour)
{
    datafile::RoomEntry room;
    room.name = row.name;
    room.caption = "";
    room.width = 180;
    room.height = 320;
    room.speed = 60;
    room.colour = 0x1A1A1A;
    room.flags |= 1; // the views are on: the room is drawn through view 0
    datafile::RoomView view;
    view.enabled = 1;
    view.viewWidth = 180;
    view.viewHeight = 320;
    view.portWidth = static_cast<int32_t>(kWindowWidth);
    view.portHeight = static_cast<int32_t>(kWindowHeight);
    room.views.push_back(view);
    // Seven default views follow, so the room has eight and the first is the one set up here.
    for (int32_t v = 1; v < 8; ++v)
        room.views.push_back(datafile::RoomView{});
    if (row.index == 0) room.creationCode = static_cast<int32_t>(game::code::qfl_Room_init_Create);
    // This instance takes an id before the rooms' other instances do, so in the cheats flavour the
    // ids placed after it are one higher.
    if (row.index == 0 && flavour == Flavour::Cheats)
        room.instances.push_back(ContentPlaced(game::obj::o_ArcadeCheats, (*nextId)++, 0, 0));
    if (row.placement == 1)
    {
        // The player on the floor line, the floor and the two side walls (16-unit wall cells scaled).
        room.instances.push_back(ContentPlaced(game::obj::o_Player, (*nextId)++, 70, 190));
        // 140 / 16 = 8.75 cells make a floor 140 units wide. The side walls are 270 / 16 = 16.875
        // cells high and run from y = -64 to 206, which is the bottom of the floor cell at 190 +
        // 16. Their inner edges are at x = 0 and x = 140, so they close off both ends of the
        // floor.
        room.instances.push_back(ContentPlaced(game::obj::o_Wall, (*nextId)++, 0, 190, 140.0f / 16, 1));
        room.instances.push_back(ContentPlaced(game::obj::o_Wall, (*nextId)++, -16, -64, 1, 270.0f / 16));
        room.instances.push_back(ContentPlaced(game::obj::o_Wall, (*nextId)++, 140, -64, 1, 270.0f / 16));
    }
    datafile::RoomLayer background;
    background.name = "Background";
    background.id = 1;
    background.type = 1;
    background.depth = 100;
    background.background.spriteIndex = row.backgroundSprite;
    background.background.colour = 0xFF1A1A1A;
    // Tiled both ways when the row names a sprite; a negative index means a plain colour
    // background.
    background.background.htiled = row.backgroundSprite >= 0 ? 1 : 0;
    background.background.vtiled = row.backgroundSprite >= 0 ? 1 : 0;
    datafile::RoomLayer instances;
    instances.name = "Instances";
    instances.id = 2;
    instances.type = 2;
    instances.depth = 0;
    // The layer refers to instances by id, so this runs after the last one has been placed. An
    // instance added later would belong to no layer.
    for (const datafile::RoomInstance& i : room.instances)
        instances.instances.push_back(i.id);
    room.layers = {background, instances};
    return room;
}

// ---- objects -------------------------------------------------------------------------------------

struct ContentEvent
{
    // The type is -1 when EventType does not know the name: ContentObjects leaves such an event
    // out and CheckEventsAgainstList reports it. The code is the position in game::kFunctionList.
    std::string object, eventName;
    int32_t type, subtype;
    uint32_t code;
};

// The object events of the function list, parsed from "qfl_Object_<object>_<event>_<number>".
std::vector<ContentEvent> ContentCodedEvents()
{
    std::vector<ContentEvent> events;
    for (size_t i = 0; i < game::kFunctionList.size(); ++i)
    {
        const qfl::ListedFunction& f = game::kFunctionList[i];
        // Other kinds are skipped but still counted by i, since the code number is the position in
        // the whole list.
        if (f.kind != qfl::FunctionKind::Event) continue;
        std::string name = std::string(f.name).substr(std::strlen("qfl_Object_"));
        // Split from the right, because object names may contain underscores themselves.
        // "o_Wall_Create_0" has its last one at 13 and the one before at 6, which gives "o_Wall",
        // "Create" and 0. A tail that does not start with a number makes std::stoi throw.
        const size_t numberAt = name.rfind('_');
        const size_t eventAt = name.rfind('_', numberAt - 1);
        ContentEvent e;
        e.object = name.substr(0, eventAt);
        e.eventName = name.substr(eventAt + 1, numberAt - eventAt - 1);
        e.type = EventType(e.eventName);
        e.subtype = std::stoi(name.substr(numberAt + 1));
        e.code = static_cast<uint32_t>(i);
        events.push_back(e);
    }
    return events;
}

// Compares whole words of the form "type/subtype", so "8/6" does not match a listed "8/64". The
// comparison is textual, which means the list has to write the numbers without leading zeros.
bool ContentListsEvent(const ObjectRow& row, int32_t type, int32_t subtype)
{
    std::istringstream in(row.events);
    std::string pair;
    const std::string wanted = std::to_string(type) + "/" + std::to_string(subtype);
    while (in >> pair)
        if (pair == wanted) return true;
    return false;
}

// Fills the object slots in layers: named invisible fillers, then the game's rows with their coded
// events, then a test's entries, which may replace a game object or extend the list. The later
// layer wins, and no slot is left empty at the end.
std::vector<std::optional<datafile::ObjectEntry>> ContentObjects(const TestAssets& extra)
{
    std::vector<std::optional<datafile::ObjectEntry>> objects(kObjectCount);
    for (int32_t i = 0; i < kObjectCount; ++i)
    {
        datafile::ObjectEntry filler;
        filler.name = "o_unused_" + std::to_string(i);
        filler.visible = 0;
        objects[static_cast<size_t>(i)] = filler;
    }
    const std::vector<ContentEvent> coded = ContentCodedEvents();
    for (const ObjectRow& row : Objects())
    {
        datafile::ObjectEntry o;
        o.name = row.name;
        o.parent = row.parent;
        o.sprite = row.sprite;
        o.mask = row.mask;
        o.visible = row.visible ? 1 : 0;
        o.persistent = row.persistent ? 1 : 0;
        for (const ContentEvent& e : coded)
        {
            // A negative type cannot index the event lists, so an event with an unknown name is
            // dropped here.
            if (e.object != row.name || e.type < 0) continue;
            // The outer list is indexed by event type and grows as needed: a first event of type 3
            // makes four lists, of which 0 to 2 stay empty.
            if (o.events.size() <= static_cast<size_t>(e.type))
                o.events.resize(static_cast<size_t>(e.type) + 1);
            o.events[static_cast<size_t>(e.type)].push_back(
                datafile::SingleActionEvent(e.subtype, static_cast<int32_t>(e.code)));
        }
        objects[static_cast<size_t>(row.index)] = o;
    }
    for (const auto& [index, entry] : extra.objects)
    {
        if (objects.size() <= static_cast<size_t>(index)) objects.resize(static_cast<size_t>(index) + 1);
        objects[static_cast<size_t>(index)] = entry;
    }
    // The slots between the game's and a test's objects are fillers too.
    for (size_t i = 0; i < objects.size(); ++i)
        if (!objects[i])
        {
            datafile::ObjectEntry filler;
            filler.name = "o_unused_" + std::to_string(i);
            filler.visible = 0;
            objects[i] = filler;
        }
    return objects;
}
} // namespace

// ---- the tables --------------------------------------------------------------------------------

const std::vector<ObjectRow>& Objects()
{
    // Built on the first call and kept for the life of the program, so references and iterators
    // from separate calls belong to the same vector. CheckEventsAgainstList relies on that when it
    // compares a found row with end().
    static const std::vector<ObjectRow> rows = {
#define QF_OBJECT(index, name, parent, sprite, mask, visible, persistent, events)                            \
    {index, #name, parent, sprite, mask, visible != 0, persistent != 0, events},
#include "content/Objects.inc"
#undef QF_OBJECT
    };
    return rows;
}

// The characters' stems in list order, which TextKeys() turns into name keys.
const std::vector<std::string>& CharacterStems()
{
    static const std::vector<std::string> stems = []
    {
        std::vector<std::string> s;
// Sprites.inc uses four macros, so the three that are not wanted are defined as nothing. They are
// undefined afterwards, because Sprites() and TextKeys() include the same list with other
// definitions.
#define QF_CHARACTER(character, stem, first) s.push_back(#stem);
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)
#define QF_ROTODISC(type, index, key, frames)
#define QF_SCENERY(i, name)
#include "content/Sprites.inc"
#undef QF_CHARACTER
#undef QF_SPRITE
#undef QF_ROTODISC
#undef QF_SCENERY
        return s;
    }();
    return stems;
}

const std::vector<SpriteRow>& Sprites()
{
    static const std::vector<SpriteRow> rows = []
    {
        // Starts with a full set of 1 x 1 fillers, so that a sprite's index is its position
        // whatever the order of the list. GameDataFile counts on this, as it appends the rows
        // without looking at their index.
        std::vector<SpriteRow> s(kSpriteCount);
        for (int32_t i = 0; i < kSpriteCount; ++i)
            s[static_cast<size_t>(i)] =
                SpriteRow{i, "spr_unused_" + std::to_string(i), 1, 1, 1, 0, 0, 1.0f, 1};
        // Overwrites a slot, so of two lines with the same index the later one stays. at() throws
        // for an index beyond kSpriteCount instead of writing past the table.
        auto put = [&](int32_t index, std::string name, int32_t frames, int32_t w, int32_t h, int32_t ox,
                       int32_t oy, float speed = 1.0f, int32_t speedType = 1)
        {
            s.at(static_cast<size_t>(index)) =
                SpriteRow{index, std::move(name), frames, w, h, ox, oy, speed, speedType};
        };
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)                    \
    put(index, #name, frames, width, height, xorigin, yorigin, speed, speedType);
// One line makes eight sprites with consecutive indices: with a first index of 100, Idle is 103
// with four frames and Run is 107 with six, while the others have two. The origin (8, 16) is the
// middle of the bottom edge, where the character stands.
#define QF_CHARACTER(character, stem, first)                                                                 \
    for (int32_t k = 0; k < 8; ++k)                                                                          \
        put((first) + k, std::string("s_" #stem) + kContentAnims[k],                                         \
            k == 3   ? 4                                                                                     \
            : k == 7 ? 6                                                                                     \
                     : 2,                                                                                    \
            16, 16, 8, 16);
// The origin is the centre of the 16 x 16 image and the playback speed is zero.
#define QF_ROTODISC(type, index, key, frames) put(index, "spr_rototype_" #key, frames, 16, 16, 8, 8, 0.0f, 1);
// Each scenery takes two neighbouring slots, the plain one first: number 3 gets 984 and 985. The
// origin is the bottom-left corner.
#define QF_SCENERY(i, name)                                                                                  \
    put(978 + 2 * (i), "spr_bg_" #name, 2, 140, 64, 0, 64);                                                  \
    put(979 + 2 * (i), "spr_bg_" #name "_sd", 2, 140, 64, 0, 64);
#include "content/Sprites.inc"
#undef QF_SPRITE
#undef QF_CHARACTER
#undef QF_ROTODISC
#undef QF_SCENERY
        return s;
    }();
    return rows;
}

const std::vector<SoundRow>& Sounds()
{
    // Rows keep the order of the list and are not sorted. GameDataFile looks a sound's audio index
    // up by its index while ContentAudioIndices counts positions, so the list has to run from 0
    // upwards without gaps.
    static const std::vector<SoundRow> rows = []
    {
        std::vector<SoundRow> s;
#define QF_AUDIO_GROUP(index, name)
#define QF_SOUND(index, name, group, seconds, silent)                                                        \
    s.push_back({index, #name, group, seconds, silent != 0});
#include "content/Sounds.inc"
#undef QF_AUDIO_GROUP
#undef QF_SOUND
        return s;
    }();
    return rows;
}

const std::vector<RoomRow>& Rooms()
{
    // The rooms are appended in this order while the header's room order uses the index column, so
    // the two have to agree.
    static const std::vector<RoomRow> rows = {
#define QF_ROOM(index, name, background, placement) {index, #name, background, placement},
#include "content/Rooms.inc"
#undef QF_ROOM
    };
    return rows;
}

const std::vector<FontRow>& Fonts()
{
    static const std::vector<FontRow> rows = {
#define QF_FONT(index, name, extra) {index, #name, extra},
#include "content/Fonts.inc"
#undef QF_FONT
    };
    return rows;
}

const std::vector<ShaderRow>& Shaders()
{
    // Declarations and body are pieces of GLSL text that GameDataFile sets into a common fragment
    // shader. UniformNames reads the declarations again for the names.
    static const std::vector<ShaderRow> rows = {
#define QF_SHADER(index, name, declarations, body) {index, #name, declarations, body},
#include "content/Shaders.inc"
#undef QF_SHADER
    };
    return rows;
}

const std::vector<PathRow>& Paths()
{
    // Gaps between the indices are allowed here, as ContentPaths places each row by its index. The
    // points are one text of blank-separated "x,y,speed" groups.
    static const std::vector<PathRow> rows = {
#define QF_PATH(index, name, kind, closed, precision, points) {index, #name, kind, closed, precision, points},
#include "content/Paths.inc"
#undef QF_PATH
    };
    return rows;
}

const std::vector<std::string>& TextKeys()
{
    // The keys come in three runs: one per character with its stem in lower case, one per
    // rotodisc, then the plain list. The text table writes its lines in this order.
    static const std::vector<std::string> keys = []
    {
        std::vector<std::string> k;
        for (const std::string& stem : CharacterStems())
            k.push_back("name_" + ContentLower(stem));
#define QF_CHARACTER(character, stem, first)
#define QF_SPRITE(index, name, frames, width, height, xorigin, yorigin, speed, speedType)
#define QF_ROTODISC(type, index, key, frames) k.push_back("rotoname_" #key);
#define QF_SCENERY(i, name)
#include "content/Sprites.inc"
#undef QF_CHARACTER
#undef QF_SPRITE
#undef QF_ROTODISC
#undef QF_SCENERY
#define QF_TEXT_KEY(key) k.push_back(#key);
#include "content/TextKeys.inc"
#undef QF_TEXT_KEY
        return k;
    }();
    return keys;
}

// Scans the declarations word by word, taking the word after "uniform" as the type and the next as
// the name: "uniform vec2 u_size;" gives "u_size". It expects one name per declaration and no
// precision word before the type.
std::vector<std::string> UniformNames(const ShaderRow& shader)
{
    std::vector<std::string> names;
    std::istringstream in(shader.declarations);
    std::string word, type, name;
    while (in >> word)
    {
        if (word != "uniform") continue;
        in >> type >> name;
        if (!name.empty() && name.back() == ';') name.pop_back();
        names.push_back(name);
    }
    return names;
}

int32_t EventType(const std::string& name)
{
    // The position in this table is the event's number in the data file, so the order must stay:
    // Step is 3, Draw is 8, CleanUp is 12. A name outside the table gives -1.
    static const char* const kTypes[] = {"Create",     "Destroy", "Alarm",   "Step",    "Collision",
                                         "Keyboard",   "Mouse",   "Other",   "Draw",    "KeyPress",
                                         "KeyRelease", "Trigger", "CleanUp", "Gesture", "PreCreate"};
    for (int32_t t = 0; t < static_cast<int32_t>(std::size(kTypes)); ++t)
        if (name == kTypes[t]) return t;
    return -1;
}

// A fixed opaque colour per sprite and frame, so the expected pixel can be worked out from the two
// numbers. The channels lie between 40 and 219: sprite 1, frame 0 gives red 77, green 99, blue
// 123, the word 0xFF7B634D.
uint32_t FrameColour(int32_t sprite, int32_t frame)
{
    if (sprite == game::spr::spr_pixel) return 0xFFFFFFFFu;
    const uint32_t r = 40 + static_cast<uint32_t>((sprite * 37 + frame * 71) % 180);
    const uint32_t g = 40 + static_cast<uint32_t>((sprite * 59 + frame * 113) % 180);
    const uint32_t b = 40 + static_cast<uint32_t>((sprite * 83 + frame * 29) % 180);
    return 0xFF000000u | (b << 16) | (g << 8) | r;
}

// Red and blue hold the low eight bits of the frame number and green is 255: frame 3 gives
// 0xFF03FF03, and frame 256 looks like frame 0. The computed channels of FrameColour end at 219,
// so the full green stands out from them.
uint32_t FrameMarker(int32_t frame)
{
    const uint32_t n = static_cast<uint32_t>(frame) & 0xFF;
    return 0xFF000000u | (n << 16) | 0xFF00u | n;
}

// Compares the function list with the object list in both directions. Code for an event that the
// object list lacks is an error; a listed event without code is a note, so unfinished objects do
// not fail the check.
ListCheck CheckEventsAgainstList()
{
    ListCheck check;
    const std::vector<ContentEvent> coded = ContentCodedEvents();
    for (const ContentEvent& e : coded)
    {
        const auto row = std::find_if(Objects().begin(), Objects().end(),
                                      [&](const ObjectRow& r) { return e.object == r.name; });
        const std::string what = e.object + " " + e.eventName + " " + std::to_string(e.subtype);
        // This case has to come first, because the last one dereferences the row.
        if (row == Objects().end())
            check.errors.push_back(what + ": the object is not in the list");
        else if (e.type < 0)
            check.errors.push_back(what + ": no such event");
        else if (!ContentListsEvent(*row, e.type, e.subtype))
            check.errors.push_back(what + ": the list does not give the object this event");
    }
    for (const ObjectRow& row : Objects())
    {
        std::istringstream in(row.events);
        std::string pair;
        while (in >> pair)
        {
            // "8/64" splits into type 8 and subtype 64. Text that is not a number makes std::stoi
            // throw.
            const int32_t type = std::stoi(pair.substr(0, pair.find('/')));
            const int32_t subtype = std::stoi(pair.substr(pair.find('/') + 1));
            const bool has =
                std::any_of(coded.begin(), coded.end(),
                            [&](const ContentEvent& e)
                            { return e.object == row.name && e.type == type && e.subtype == subtype; });
            if (!has) check.notes.push_back(std::string(row.name) + " " + pair + " has no code yet");
        }
    }
    return check;
}

// ---- the data file -------------------------------------------------------------------------------

namespace
{
// The PATH slots of the path list, dense up to its highest index (empty slots between).
std::vector<std::optional<datafile::PathEntry>> ContentPaths()
{
    std::vector<std::optional<datafile::PathEntry>> paths;
    for (const PathRow& row : Paths())
    {
        datafile::PathEntry e;
        e.name = row.name;
        e.kind = row.kind;
        e.closed = row.closed;
        e.precision = row.precision;
        std::istringstream points(row.points);
        std::string point;
        while (points >> point)
        {
            datafile::PathPointEntry p;
            // The three numbers have to be there, or the build stops with the path's name and the
            // bad text. "10,20.5,100" gives x 10, y 20.5 and speed 100.
            if (std::sscanf(point.c_str(), "%f,%f,%f", &p.x, &p.y, &p.speed) != 3)
                throw std::runtime_error(std::string("path ") + row.name + ": bad point " + point);
            e.points.push_back(p);
        }
        // Grows the list but does not shrink it, so rows may come in any order; the slots skipped
        // stay empty.
        if (paths.size() <= static_cast<size_t>(row.index)) paths.resize(static_cast<size_t>(row.index) + 1);
        paths[static_cast<size_t>(row.index)] = std::move(e);
    }
    return paths;
}
} // namespace

// Builds the data file chunk by chunk. Sprites and fonts hand their images to one packer and note
// the item index at once, so w.TPAG and packer.Pages() come after the last of them. A test's
// entries replace or extend the game's by index.
std::vector<uint8_t> GameDataFile(const TestAssets& extra)
{
    std::vector<std::optional<datafile::RoomEntry>> rooms;
    // One above the starting value of lastPlacedId below, so the header also gets a fitting number
    // when no room places an instance.
    int32_t nextId = 100001;
    for (const RoomRow& r : Rooms())
        rooms.push_back(ContentRoom(r, &nextId, extra.flavour));
    // A test's room replaces the one at its index or extends the list. Skipped indices stay empty,
    // which the search for the largest id allows for.
    for (const auto& [index, entry] : extra.rooms)
    {
        if (rooms.size() <= static_cast<size_t>(index)) rooms.resize(static_cast<size_t>(index) + 1);
        rooms[static_cast<size_t>(index)] = entry;
    }
    // Instances made while the game runs are numbered after the header's id: it is the largest id
    // the rooms place, so that a made instance never takes a placed one's id (a placed instance
    // whose id a persistent instance holds is not made when its room starts).
    uint32_t lastPlacedId = 100000;
    for (const std::optional<datafile::RoomEntry>& room : rooms)
        if (room)
            for (const datafile::RoomInstance& i : room->instances)
                lastPlacedId = std::max(lastPlacedId, static_cast<uint32_t>(i.id));

    datafile::Writer w;
    datafile::Gen8Header header;
    header.configName = "AppleArcade";
    header.gameId = game::kGameId;
    header.projectName = "Quillfire";
    header.displayName = "Quillfire";
    header.windowWidth = kWindowWidth;
    header.windowHeight = kWindowHeight;
    // Lists the game's own rooms. A test's room at a new index exists in the file but does not
    // take part in the order.
    for (const RoomRow& r : Rooms())
        header.roomOrder.push_back(static_cast<uint32_t>(r.index));
    header.gameSpeed = 60.0f;
    header.firstInstanceId = lastPlacedId;
    w.GEN8(header);

    // The engine's default options, with whole-pixel collisions: bounding boxes on whole pixels with
    // inclusive right and bottom edges, which the wall colliders' real edges and merged hitboxes
    // count on.
    datafile::OptionsChunk options;
    options.flags = (1ull << 4) | (1ull << 9) | (1ull << 27); // cursor, kept bit 9, whole pixel
    w.OPTN(options);

    std::vector<std::optional<datafile::ExtensionPackageEntry>> packages;
    for (const ContentExtension& e : ContentExtensions())
    {
        datafile::ExtensionPackageEntry p;
        p.name = e.name;
        p.version = "1.0.0";
        p.className = e.className;
        datafile::ExtensionFileEntry file;
        file.fileName = e.name + ".ext";
        file.finalFunction = "";
        file.initFunction = "";
        file.kind = 4;
        for (const datafile::ExtensionFunctionEntry& f : e.functions)
            file.functions.push_back(f);
        p.files.push_back(file);
        // The option is copied because its value may be replaced. Replacements are matched by
        // package and option name, and when a test gives several for one option the last one
        // stands.
        for (datafile::ExtensionOptionEntry o : e.options)
        {
            for (const OptionValue& changed : extra.options)
                if (changed.package == e.name && changed.option == o.name) o.value = ContentBase64Text(changed.value);
            p.options.push_back(o);
        }
        packages.push_back(p);
    }
    w.EXTN(packages);

    const std::vector<int32_t> audioIndices = ContentAudioIndices();
    std::vector<std::optional<datafile::SoundEntry>> sounds;
    for (const SoundRow& s : Sounds())
    {
        datafile::SoundEntry e;
        e.name = s.name;
        e.kind = 101;
        e.volume = 1.0f;
        e.group = s.group;
        e.audioIndex = audioIndices[static_cast<size_t>(s.index)];
        e.duration = static_cast<float>(s.seconds);
        sounds.push_back(e);
    }
    w.SOND(sounds);
    std::vector<std::optional<datafile::AudioGroupEntry>> groups;
// Groups are numbered by their place in the list. The index column is not read here, so the lines
// have to be in index order for the sounds' group numbers to fit.
#define QF_AUDIO_GROUP(index, name) groups.push_back(datafile::AudioGroupEntry{std::string(#name)});
#define QF_SOUND(index, name, group, seconds, silent)
#include "content/Sounds.inc"
#undef QF_AUDIO_GROUP
#undef QF_SOUND
    w.AGRP(groups);

    // Sprite frames and font glyphs share the texture pages; the noise has its own.
    ContentPacker packer;
    // One list for sprite frames, test sprites and fonts. An entry's position is what w.ItemRef
    // refers to, so entries are appended and not reordered or removed.
    std::vector<datafile::TexturePageItem> items;
    std::vector<std::optional<datafile::SpriteEntry>> sprites;
    for (const SpriteRow& s : Sprites())
    {
        datafile::SpriteEntry e;
        e.name = s.name;
        e.width = s.width;
        e.height = s.height;
        e.bboxLeft = 0;
        // The edges are inclusive: a sprite 16 wide runs from 0 to 15.
        e.bboxRight = s.width - 1;
        e.bboxTop = 0;
        e.bboxBottom = s.height - 1;
        e.bboxMode = 1; // full frame
        e.collisionKind = 1;
        e.xOrigin = s.xorigin;
        e.yOrigin = s.yorigin;
        e.playbackSpeed = s.speed;
        e.playbackSpeedType = s.speedType;
        for (int32_t f = 0; f < s.frames; ++f)
        {
            items.push_back(ContentSpriteOwnsItsPage(s) ? packer.PlaceAlone(s.width, s.height, ContentFrame(s, f))
                                                        : packer.Place(s.width, s.height, ContentFrame(s, f)));
            // Refers to the item pushed just before, so both steps have to stay together and in
            // this order.
            e.frames.push_back(w.ItemRef(items.size() - 1));
        }
        sprites.push_back(std::move(e));
    }
    // A test's sprite has one frame of plain colour without the marker, and its own collision box
    // in place of the full frame.
    for (const TestSprite& t : extra.sprites)
    {
        const SpriteRow& s = t.row;
        datafile::SpriteEntry e;
        e.name = s.name;
        e.width = s.width;
        e.height = s.height;
        e.bboxLeft = t.bboxLeft;
        e.bboxRight = t.bboxRight;
        e.bboxTop = t.bboxTop;
        e.bboxBottom = t.bboxBottom;
        e.bboxMode = 2; // manual
        e.collisionKind = 1;
        e.xOrigin = s.xorigin;
        e.yOrigin = s.yorigin;
        e.playbackSpeed = s.speed;
        e.playbackSpeedType = s.speedType;
        items.push_back(
            packer.Place(s.width, s.height, datafile::SolidRGBA(s.width, s.height, FrameColour(s.index, 0))));
        e.frames.push_back(w.ItemRef(items.size() - 1));
        // The slots between the game's and a test's sprites stay empty.
        if (sprites.size() <= static_cast<size_t>(s.index)) sprites.resize(static_cast<size_t>(s.index) + 1);
        sprites[static_cast<size_t>(s.index)] = std::move(e);
    }
    w.SPRT(sprites);

    // The scripts, the global initialisers and the code entries come from this one list, and the
    // objects' events hold positions in it. A second or filtered list would make those numbers
    // point at other functions.
    const auto& listed = game::kFunctionList;
    w.SCPT(datafile::CompiledScripts(listed));
    w.GLOB(datafile::CompiledGlobalInit(listed));

    std::vector<std::optional<datafile::ShaderEntry>> shaders;
    for (const ShaderRow& s : Shaders())
    {
        datafile::ShaderEntry e;
        e.name = s.name;
        // The vertex stage is the same for all shaders. Its varyings v_colour and v_uv have to
        // keep the names and types that the fragment source declares.
        e.vertex = "attribute vec3 in_Position;\nattribute vec4 in_Colour;\nattribute vec2 in_TextureCoord;\n"
                   "uniform mat4 qf_Matrices[5];\nvarying vec4 v_colour;\nvarying vec2 v_uv;\n"
                   "void main()\n{\n    gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0);\n"
                   "    v_colour = in_Colour;\n    v_uv = in_TextureCoord;\n}\n";
        // The row's declarations go before main and its body inside it, where t already holds the
        // texel times the vertex colour. Nothing around the body writes the output colour, so that
        // is left to the body.
        e.fragment = std::string("precision mediump float;\nvarying vec4 v_colour;\nvarying vec2 v_uv;\n"
                                 "uniform sampler2D qf_BaseTexture;\n") +
                     s.declarations +
                     "\nvoid main()\n{\n    vec4 t = texture2D(qf_BaseTexture, v_uv) * v_colour;\n    " +
                     s.body + "\n}\n";
        e.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
        shaders.push_back(std::move(e));
    }
    w.SHDR(shaders);

    std::vector<std::optional<datafile::FontEntry>> fonts;
    for (const FontRow& f : Fonts())
    {
        ContentFontImage image = ContentRenderFont(f);
        items.push_back(packer.Place(image.width, image.height, image.rgba));
        datafile::FontEntry e;
        e.name = f.name;
        e.fontName = "DejaVu Sans Mono";
        e.size = 9.0f;
        e.range = 32;
        // Without an extra character the range ends at 126, the last one ContentRenderFont draws
        // by default.
        e.last = f.extra != 0 ? f.extra : 126;
        e.textureItem = w.ItemRef(items.size() - 1);
        e.ascender = 8;
        e.lineHeight = kContentCellHeight;
        e.glyphs = std::move(image.glyphs);
        fonts.push_back(std::move(e));
    }
    w.FONT(fonts);

    w.OBJT(ContentObjects(extra));
    w.ROOM(rooms);
    w.PATH(ContentPaths());
    w.TPAG(items);
    w.CODE(datafile::CompiledCode(listed));
    w.TXTR(packer.Pages());
    // Group 0 lies in the data file itself. The sounds of group 1 go into a file of their own,
    // made in BundleFiles.
    w.AUDO(ContentAudioData(0));
    return w.Finish();
}

// The files that lie beside the data file, as pairs of path and bytes in list order. They are
// built in memory first, so a font that cannot be read throws before WriteBundle has written any
// of them.
std::vector<std::pair<std::string, std::vector<uint8_t>>> BundleFiles()
{
    auto bytes = [](const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); };
    auto readFile = [](const char* path)
    {
        // Read at its size in one go: a stream iterator takes the font's bytes one call each.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) throw std::runtime_error(std::string("cannot read ") + path);
        // The stream was opened at its end, so tellg gives the size. The position has to go back
        // to the start before reading.
        std::vector<uint8_t> data(static_cast<size_t>(in.tellg()));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size())))
            throw std::runtime_error(std::string("cannot read ") + path);
        return data;
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    // The second word of a QF_BUNDLE_FILE line is one of these names. A new kind of file needs a
    // name here and a case in make, else it comes out empty.
    enum Kind
    {
        AudioGroup1,
        TextTable,
        Credits,
        Testers,
        Font,
        AttractInput,
        AttractSave,
        AttractSwitchList,
    };
    auto make = [&](Kind kind) -> std::vector<uint8_t>
    {
        switch (kind)
        {
            case AudioGroup1:
                return datafile::AudioGroupFile(ContentAudioData(1));
            case TextTable:
            {
                // The first line is "|en|br|..." with an empty cell above the keys, and a key's
                // line has 13 cells: the key and a text per locale. The text is the key and locale
                // joined by '@', so the screen shows which entry was used.
                std::string text;
                for (const char* locale : kContentLocales)
                    text += std::string("|") + locale;
                text += "\n";
                for (const std::string& key : TextKeys())
                {
                    text += key;
                    for (const char* locale : kContentLocales)
                        text += "|" + key + "@" + locale;
                    text += "\n";
                }
                return bytes(text);
            }
            case Credits:
                return bytes("*Made with Quillfire\nThe Quillfire developers\n\n*Music\nPlaceholder tones\n\n"
                             "*Thanks to our testers\n");
            case Testers:
                return bytes("Tester One\nTester Two\nTester Three\n");
            case Font:
                return readFile(kContentSansFont);
            case AttractInput:
            {
                const AttractPlay play = AttractScript();
                return datafile::PlayRecording_Bytes(play.holds, play.frames);
            }
            case AttractSave:
                return bytes(ReturningPlayerSave());
            case AttractSwitchList:
            {
                // One word per line, so a switch and its value stand on lines of their own.
                std::string text;
                for (const std::string& word : content::AttractSwitches())
                    text += word + "\n";
                return bytes(text);
            }
        }
        return {};
    };
#define QF_BUNDLE_FILE(path, kind) files.emplace_back(path, make(kind));
// A video is given by its size and frame count alone, from which VideoStandIn_Write makes the
// bytes.
#define QF_BUNDLE_VIDEO(path, width, height, frames)                                                         \
    files.emplace_back(path, VideoStandIn_Write(VideoStandInHeader{width, height, frames}));
#include "content/BundleFiles.inc"
#undef QF_BUNDLE_FILE
#undef QF_BUNDLE_VIDEO
    return files;
}

std::string InfoList()
{
    // A package of settings alone has no class to make.
    std::vector<std::string> classes;
    for (const ContentExtension& e : ContentExtensions())
        if (!e.className.empty()) classes.push_back(e.className);
    // The count is written as text in quotes. It is the size of the filtered list, so the numbered
    // keys below run from 0 without gaps: of three packages with one lacking a class, keys 0 and 1
    // remain.
    std::string json = "{\n    \"KQNumExtensionClasses\": \"" + std::to_string(classes.size()) + "\"";
    for (size_t i = 0; i < classes.size(); ++i)
        json += ",\n    \"KQExtensionClass" + std::to_string(i) + "\": \"" + classes[i] + "\"";
    json += ",\n    \"UISupportedInterfaceOrientations\": [\"UIInterfaceOrientationPortrait\"]\n}\n";
    return json;
}

// Writes a save as one line of JSON. Values are put in as raw JSON text, so a changed string has
// to bring its own quotes. The members keep the order of the table.
std::string ReturningPlayerSave(const std::map<std::string, std::string>& changes)
{
    const char* members[][2] = {
        {"version", "4.0"}, {"unlockedModes", "1.0"}, {"totalRotos", "0.0"}, {"phantomTotalRotos", "0.0"},
        {"barrageTotalRotos", "0.0"}, {"totalDeaths", "0.0"}, {"phantomTotalDeaths", "0.0"},
        {"barrageTotalDeaths", "0.0"}, {"highscore", "0.0"}, {"phantomHighscore", "0.0"},
        {"barrageHighscore", "0.0"}, {"suddenDeathCount", "0.0"}, {"phantomSuddenDeathCount", "0.0"},
        {"playMusic", "true"}, {"playSfx", "true"}, {"tickets", "10.0"}, {"unlockCount", "0.0"},
        {"sessionCount", "1.0"}, {"isPlayingDoriziRazaz", "false"}, {"isPlayingDeVuziro", "false"},
        {"characterIndex", "0.0"}, {"unlockedCharacters", "[0]"}, {"playedTutorial", "true"},
        {"controls", "0.0"}, {"display", "1.0"}, {"backboneControllerScreenDisplay", "1.0"},
        {"backgroundIndex", "-1.0"}, {"hasPlayedAds", "false"}, {"numAdsSinceLastPrompt", "0.0"},
        {"adMode", "0.0"}, {"askedForRating", "false"}, {"camShakeAmt", "1.0"}, {"scoreDisplay", "true"},
        {"timeupDisplay", "true"}, {"backgroundFX", "false"}, {"phantomFX", "true"}, {"barrageFX", "true"},
        {"cloudSave", "true"}, {"rotodiscIndex", "0.0"}, {"unlockedRotodiscs", "[0]"},
        {"gameBackgroundIndex", "0.0"}, {"unlockedBackgrounds", "[0]"}, {"locale", "0"},
        {"excludedCharacters", "[]"}, {"excludedPremiumCharacters", "[]"}, {"excludedRotodiscs", "[]"},
        {"excludedPremiumRotodiscs", "[]"}, {"excludedBackgrounds", "[]"}, {"excludedPremiumBackgrounds", "[]"},
        {"earlyPlayer", "false"}, {"scoreDisplayOffsetX", "0.0"}, {"scoreDisplayOffsetY", "0.0"},
        {"scoreDisplaySize", "1.0"}, {"characterTimeStamp", "0.0"}, {"useHaptics", "true"},
    };
    // A working copy from which used changes are erased, so that what is left after the table are
    // the names it does not have.
    std::map<std::string, std::string> rest = changes;
    std::string line = "{";
    // The line starts as "{", so a length above 1 means a member is already there and a comma is
    // due.
    const auto add = [&line](const std::string& name, const std::string& value)
    { line += std::string(line.size() > 1 ? "," : "") + "\"" + name + "\":" + value; };
    for (const auto& [name, value] : members)
    {
        const auto changed = rest.find(name);
        // The value is used before the erase, which invalidates the iterator. Changing "tickets"
        // to "3.0" gives one member in its old place and not a second one at the end.
        add(name, changed != rest.end() ? changed->second : value);
        if (changed != rest.end()) rest.erase(changed);
    }
    // Names unknown to the table are appended in the map's alphabetical order.
    for (const auto& [name, value] : rest)
        add(name, value);
    return line + "}";
}

AttractPlay AttractScript()
{
    AttractPlay play;
    // The press at frame 30 skips the splash video, the one at 70 the logo, the one at 110 the
    // title's intro, the one at 190 starts the title's closing band; the menu stands from about
    // frame 240 and the press at 330 picks "start_game". The round starts about 50 frames later
    // and the hops (jump held 12 frames in every 45) meet a rotodisc within two seconds. The
    // game-over screen shows for the last seconds.
    for (const int32_t frame : {30, 70, 110, 190, 330})
        play.holds.push_back({frame, 2, datafile::PLAY_KEY_RETURN});
    // Set before the loop below, which ends at it. The recording's length and the "--frames"
    // switch both come from this number; at 60 frames a second it is ten seconds.
    play.frames = 600;
    // The jumps start at 408, 453, 498, 543 and 588, and the last is released at 600, exactly the
    // end. Another length may cut the last hold short.
    for (int32_t frame = 408; frame < play.frames; frame += 45)
        play.holds.push_back({frame, 12, datafile::PLAY_KEY_UP});
    return play;
}

std::vector<std::string> AttractSwitches()
{
    // Switches that take a value are followed by it as a separate word. The frame count is asked
    // from the script, so a longer script needs no change here.
    return {"--headless", "--test-clock", "--device",     "iPhone10,3",
            "--size",     "270x480",      "--test-date",  "2024-03-12",
            "--frames",   std::to_string(AttractScript().frames)};
}

// An empty room for tests with a single layer of the type ContentRoom gives its instance layer. A
// test that adds an instance has to add it to the room and its id to this layer, as ContentRoom
// does.
datafile::RoomEntry TestRoom(const std::string& name, int32_t width, int32_t height, int32_t layerId)
{
    datafile::RoomEntry room;
    room.name = name;
    room.width = width;
    room.height = height;
    room.speed = 60;
    datafile::RoomLayer layer;
    layer.name = "Instances";
    layer.id = layerId;
    layer.type = 2;
    room.layers.push_back(layer);
    return room;
}

// Writes the data file, the files beside it and the info list, and stops at the first failure,
// leaving what is already written in place. The error text may be null; exceptions from the
// builders end up in it too.
bool WriteBundle(const std::filesystem::path& bundle, std::string* error, const TestAssets& extra)
{
    auto write = [&](const std::filesystem::path& path, const std::vector<uint8_t>& data)
    {
        // The result of making the folders is not examined, because a missing folder makes the
        // stream below fail and is reported there.
        std::error_code code;
        std::filesystem::create_directories(path.parent_path(), code);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Closed before the test, since closing flushes the buffer and a full disk may show up
        // only then.
        out.close();
        if (!out && error != nullptr) *error = "unable to write " + path.string();
        return static_cast<bool>(out);
    };
    try
    {
        if (!write(bundle / "games" / "game.ios", GameDataFile(extra))) return false;
        // A packaged bundle spells its file names in lower case with blanks as '_', which is
        // where the engine's file layer looks for them.
        for (const auto& [path, data] : BundleFiles())
        {
            // The path is respelled as a whole, folders included: "Fonts/My Font.TTF" becomes
            // "fonts/my_font.ttf". Two list entries that differ in case or blanks alone would end
            // up as one file.
            std::string spelled = path;
            for (char& c : spelled)
                c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (!write(bundle / "games" / spelled, data)) return false;
        }
        const std::string info = InfoList();
        return write(bundle / "Info.json", std::vector<uint8_t>(info.begin(), info.end()));
    }
    catch (const std::exception& e)
    {
        if (error != nullptr) *error = e.what();
        return false;
    }
}
} // namespace content
