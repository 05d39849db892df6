/*
 * Splits UTF-8 text into lines, measures them and draws them with the font and alignment held in
 * one shared state record. Measuring, splitting and drawing first select a font, falling back to
 * the built-in one, then decode the text into a line list whose nodes point into a single
 * code-point buffer that is cut in place with zeros. Strings go through the splitter and one of
 * two shared drawing routines, straight or turned. Text elements go through a separate layout that
 * stores a position on each line; a later draw reads those positions, so the same font has to be
 * current for both.
 */
#include "Graphics/Graphics_Text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Font/Font_Main.h"
#include "Graphics/Graphics_Primitives.h"
#include "Option/Option.h"
#include "Platform/ConsoleOutput.h"
#include "Support/Support_UTF8.h"

// Zero counts as white space on purpose of the wrapping code: its forward scan for the end of a
// long word stops at the buffer's terminating zero without testing the length.
bool GR_Text_IsSpace(uint32_t c)
{
    return c == 0 || (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 5760 || c == 6158 || (c >= 8192 && c <= 8198) ||
           (c >= 8200 && c <= 8205) || c == 8232 || c == 8233 || c == 8287 || c == 12288;
}

int32_t g_FontTexturePageSize = GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT;

void GR_Text_SetFontTexturePageSize(int32_t size)
{
    g_FontTexturePageSize = size;
}

namespace
{
// Stands for "no wrapping" once a negative width has been mapped to it, so a caller passing
// exactly this width gets no wrapping either.
constexpr int32_t kTextNoWrap = 10000000;

// The builtin font is owned here and deleted by GR_Text_Free. The textFont pointer is only
// borrowed: it refers either to that font or to one from the font table. A font of -1 means none
// is set.
struct TextState
{
    int32_t font = -1;
    int32_t hAlign = 0;
    int32_t vAlign = 0;
    CFont* builtin = nullptr;
    CFont* textFont = nullptr;
};
TextState g_text;

bool TextIsBreak(uint32_t c)
{
    return c == 13 || c == 10;
}

// The index after the break at p: a CR LF or LF CR pair counts once.
int32_t TextAfterBreak(const uint32_t* buffer, int32_t p)
{
    // Reading p + 1 stays inside the buffer for every p below the length, because the terminating
    // zero follows the last code point. CR LF LF is two breaks: the pair moves p by 2, the lone LF
    // by 1.
    const uint32_t c = buffer[p], d = buffer[p + 1];
    return (c == 13 && d == 10) || (c == 10 && d == 13) ? p + 2 : p + 1;
}

// The code points of the UTF-8 text into the list's buffer; their count.
int32_t TextDecodeInto(const char* text, TStringList* lines)
{
    const int32_t n = UTF8_Length(text);
    // Reserve clears the list, so decoding also drops the lines of an earlier text. The length has
    // to be counted first because it sizes the buffer.
    uint32_t* buffer = lines->Reserve(n);
    const char* cursor = text;
    for (int32_t i = 0; i < n; ++i)
        buffer[i] = UTF8_DecodeChar(&cursor);
    buffer[n] = 0;
    return n;
}

// Only a negative separation means the line height; 0 is taken literally and puts all lines at the
// same height.
int32_t TextStep(CFont* font, int32_t separation)
{
    return separation < 0 ? font->GetLineHeight() : separation;
}

// The passes of a draw: the shadow pass first when the font casts one.
int32_t TextPassCount(const CFont* font, const FontEffectParams* params)
{
    return Font_HasDropShadow(font, params) ? 2 : 1;
}

// Given params replace the font's effects as a whole; the two are not merged field by field.
const FontEffectParams& TextEffects(const CFont* font, const FontEffectParams* params)
{
    return params != nullptr ? *params : font->effects;
}
} // namespace

// ---- the line list -----------------------------------------------------------------------------

void TStringList::Clear()
{
    for (TStringLine* line = head; line != nullptr;)
    {
        // The next pointer has to be read before the node goes. Nodes inside the list's own array
        // were not allocated, so only the others are deleted.
        TStringLine* next = line->next;
        if (!OwnsLine(line)) delete line;
        line = next;
    }
    head = tail = nullptr;
    count = 0;
    m_inlineLinesUsed = 0;
    // Pairs with the calloc in Reserve. An empty list has a null buffer, which free accepts.
    if (buffer != m_inlineBuffer) std::free(buffer);
    buffer = nullptr;
    length = 0;
}

uint32_t* TStringList::Reserve(int32_t n)
{
    Clear();
    // One cell is for the terminating zero and one is spare. With 256 inline cells, texts of up to
    // 254 code points stay inside the list and 255 go to the heap.
    const size_t cells = static_cast<size_t>(n) + 2;
    if (cells <= static_cast<size_t>(kInlineCodePoints))
    {
        buffer = m_inlineBuffer;
        std::memset(buffer, 0, cells * sizeof(uint32_t));
    }
    else
        buffer = static_cast<uint32_t*>(std::calloc(cells, sizeof(uint32_t)));
    length = n;
    return buffer;
}

TStringLine* TStringList::Append(uint32_t* text)
{
    // Clear leaves old values in the inline nodes, so a reused one is overwritten with a fresh
    // node here. Without that, a stale next pointer or position would leak into the new list. From
    // the ninth line on, nodes come from the heap.
    TStringLine* line =
        m_inlineLinesUsed < kInlineLines ? &(m_inlineLines[m_inlineLinesUsed++] = TStringLine()) : new TStringLine();
    // The node keeps a pointer into the list's buffer, not a copy, so the text is gone after the
    // next Clear or Reserve.
    line->text = text;
    if (tail == nullptr)
        head = tail = line;
    else
    {
        tail->next = line;
        tail = line;
    }
    ++count;
    return line;
}

// ---- state -------------------------------------------------------------------------------------

CFont* GR_Text_GetBuiltinFont()
{
    if (g_text.builtin == nullptr) g_text.builtin = CFont::CreateBuiltin(g_BuiltinFontRecord);
    return g_text.builtin;
}

void GR_Text_SetFont(int32_t index)
{
    if (Font_Exists(index))
        g_text.font = index;
    else
    {
        // An index without a font is not kept: GR_Text_GetFont then answers -1, and the built-in
        // font is made right away instead of at the first draw.
        g_text.font = -1;
        GR_Text_GetBuiltinFont();
    }
}

int32_t GR_Text_GetFont()
{
    return g_text.font;
}

void GR_Text_SetHAlign(int32_t value)
{
    // Values other than 1 and 2 become 0, so the drawing code has just three cases to handle.
    g_text.hAlign = value == 1 || value == 2 ? value : 0;
}

int32_t GR_Text_GetHAlign()
{
    return g_text.hAlign;
}

void GR_Text_SetVAlign(int32_t value)
{
    g_text.vAlign = value == 1 || value == 2 ? value : 0;
}

int32_t GR_Text_GetVAlign()
{
    return g_text.vAlign;
}

CFont* GR_Text_SelectFont()
{
    // Existence is tested again at each selection, since the font may have gone after
    // GR_Text_SetFont accepted it. The stored index is left alone, so a font that exists again
    // under it is used again.
    g_text.textFont = Font_Exists(g_text.font) ? Font_Data(g_text.font) : GR_Text_GetBuiltinFont();
    return g_text.textFont;
}

CFont* GR_Text_GetTextFont()
{
    return g_text.textFont;
}

void GR_Text_Reset()
{
    g_text.font = -1;
    g_text.hAlign = 0;
    g_text.vAlign = 0;
    GR_SetColour(g_GameOptions.drawColour);
    GR_SetAlpha(1.0);
}

void GR_Text_Free()
{
    // The text font has to be dropped before the delete when it is the built-in one; otherwise
    // GR_Text_GetTextFont would hand out a deleted font. A font from the table is left selected.
    if (g_text.textFont == g_text.builtin) g_text.textFont = nullptr;
    delete g_text.builtin;
    g_text.builtin = nullptr;
    GR_Text_Reset();
}

// ---- splitting and measuring -------------------------------------------------------------------

void GR_Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* lines)
{
    if (text == nullptr) return;
    // From here the old lines are gone, even for an empty text, which leaves a list with no lines.
    const int32_t n = TextDecodeInto(text, lines);
    uint32_t* buffer = lines->buffer;
    const int32_t w = wrapWidth < 0 ? kTextNoWrap : wrapWidth;
    const bool wrap = w != kTextNoWrap;
    CFont* font = GR_Text_SelectFont();
    int32_t s = 0;
    while (s < n)
    {
        // Each break ends a line, so "a", LF, LF, "b" gives "a", an empty line and "b". A break at
        // the very end adds no empty line after it, because the loop stops when s reaches n.
        if (!wrap)
        {
            int32_t p = s;
            while (p < n && !TextIsBreak(buffer[p]))
                ++p;
            lines->Append(buffer + s);
            if (p >= n) break;
            // The position after the break has to be worked out before the cut, since the zero
            // overwrites the character that TextAfterBreak looks at.
            const int32_t next = TextAfterBreak(buffer, p);
            buffer[p] = 0;
            s = next;
            continue;
        }
        // Takes glyphs until the width reaches or passes the limit. With advances of 10 and a
        // limit of 25, three glyphs make 30 and p steps back to the third; with a limit of 20, two
        // fit exactly and p stays behind them.
        int32_t width = 0, p = s;
        while (p < n && !TextIsBreak(buffer[p]) && width < w)
            width += font->GetGlyphAdvance(buffer[p++]);
        if (width > w) --p;
        if (TextIsBreak(buffer[p]))
        {
            lines->Append(buffer + s);
            const int32_t next = TextAfterBreak(buffer, p);
            buffer[p] = 0;
            s = next;
            continue;
        }
        // Nothing fitted: the first glyph is wider than the limit, or the limit is 0. Going on
        // would loop forever at the same place, so splitting ends here and the lines found so far
        // stay in the list.
        if (p == s)
        {
            g_ConsoleOutput.Output("string \"%s\" with width %d - unable to fit\ncallstack - %s\n", text, wrapWidth,
                                   "");
            return;
        }
        int32_t b;
        if (p >= n)
            b = n;
        else if (GR_Text_IsSpace(buffer[p]))
            b = p;
        else
        {
            // Looks back for the last plain space that fitted, leaving out s itself, since a cut
            // there would give an empty line. With advances of 10 and a limit of 80, "hello world"
            // stops at p = 8 and is cut at the space at 5, giving "hello" and "world".
            b = -1;
            for (int32_t i = p - 1; i > s; --i)
                if (buffer[i] == ' ')
                {
                    b = i;
                    break;
                }
            if (b < 0)
            {
                // No space to cut at: the word stays whole and runs past the limit up to the next
                // white space or the terminating zero.
                b = p;
                while (!GR_Text_IsSpace(buffer[b]))
                    ++b;
            }
        }
        // White space before the cut is dropped from the line. After the cut, one white-space
        // character or one break is skipped, so further spaces start the next line.
        int32_t end = b;
        while (end > s && GR_Text_IsSpace(buffer[end - 1]) && buffer[end - 1] != 0)
            --end;
        // A break as the cut is a break: a CR LF pair after the word is one.
        int32_t next = b + 1;
        if (b < n && TextIsBreak(buffer[b])) next = TextAfterBreak(buffer, b);
        lines->Append(buffer + s);
        buffer[end] = 0;
        if (b < n) buffer[b] = 0;
        s = next;
    }
}

int32_t GR_Text_StringWidth(const char* text, int32_t wrapWidth)
{
    CFont* font = GR_Text_SelectFont();
    TStringList lines;
    GR_Text_SplitLines(text, wrapWidth, &lines);
    // Stays 0 for a null or empty text, as the list then has no lines.
    int32_t widest = 0;
    for (const TStringLine* line = lines.head; line != nullptr; line = line->next)
    {
        const int32_t w = font->TextWidth(line->text, 0);
        if (w > widest) widest = w;
    }
    return widest;
}

int32_t GR_Text_StringHeight(const char* text, int32_t separation, int32_t wrapWidth)
{
    CFont* font = GR_Text_SelectFont();
    TStringList lines;
    GR_Text_SplitLines(text, wrapWidth, &lines);
    if (lines.count == 0) return 0;
    // The last line counts with its full height, not with a step: a line height of 20, a
    // separation of 30 and three lines give 20 + 2 * 30 = 80.
    const int32_t step = TextStep(font, separation);
    return font->GetLineHeight() + step * (lines.count - 1);
}

// ---- drawing -----------------------------------------------------------------------------------

namespace
{
// The untransformed draws. The plain one aligns vertically by the line height and the steps
// between lines, the coloured one by whole steps; `colours` is null for the plain one.
void TextDrawStraight(const char* text, int32_t separation, int32_t wrapWidth, const uint32_t* colours, float x,
                      float y, double alpha)
{
    CFont* font = GR_Text_SelectFont();
    TStringList lines;
    GR_Text_SplitLines(text, wrapWidth, &lines);
    if (lines.count == 0) return;
    const int32_t step = TextStep(font, separation), count = lines.count, lh = font->GetLineHeight();
    float top = y;
    // With a line height of 20, a step of 30 and three lines, middle alignment moves the plain
    // text up by 10 + 30 = 40 and the coloured one by 45; bottom alignment moves them by 80 and
    // 90. The halves are integer divisions, so odd values are rounded down before they become
    // floats.
    if (g_text.vAlign == 1)
        top -= colours == nullptr ? static_cast<float>(lh / 2) + static_cast<float>(step * (count - 1) / 2)
                                  : static_cast<float>(step * count / 2);
    else if (g_text.vAlign == 2)
        top -= colours == nullptr ? static_cast<float>(lh + step * (count - 1)) : static_cast<float>(step * count);
    const uint32_t colour = GR_GetColour();
    const int32_t passes = TextPassCount(font, nullptr);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const bool shadow = passes == 2 && pass == 0;
        // One scope exists for each pass and is told whether it is the shadow pass, so all lines
        // of a pass have to be drawn while it lives.
        FontSDFShaderScope scope(font, shadow, nullptr);
        float px = x, py = top;
        if (shadow)
        {
            px += font->effects.dropShadowOffsetX;
            py += font->effects.dropShadowOffsetY;
        }
        int32_t i = 0;
        for (const TStringLine* line = lines.head; line != nullptr; line = line->next, ++i)
        {
            // An empty line draws nothing, but the loop still counts i up, so it keeps its place
            // in the height.
            if (line->text[0] == 0) continue;
            const int32_t w = font->TextWidth(line->text, 0);
            // Each line is aligned by its own width, in whole units: a centred line of width 15
            // starts 7 to the left of x.
            const int32_t dx = g_text.hAlign == 1 ? -(w / 2) : (g_text.hAlign == 2 ? -w : 0);
            const float lx = px + static_cast<float>(dx), ly = py + static_cast<float>(i * step);
            if (colours == nullptr)
                font->Draw(line->text, colour, lx, ly, alpha);
            else
                font->DrawColour(line->text, colours[0], colours[1], colours[2], colours[3], lx, ly, alpha, w);
        }
    }
}
} // namespace

void GR_Text_Draw(const char* text, int32_t separation, int32_t wrapWidth, float x, float y)
{
    TextDrawStraight(text, separation, wrapWidth, nullptr, x, y, GR_GetAlpha());
}

void GR_Text_DrawColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float x, float y, double alpha)
{
    // The non-null array is what picks the coloured branches and their vertical alignment. It only
    // has to live for the call.
    const uint32_t colours[4] = {c1, c2, c3, c4};
    TextDrawStraight(text, separation, wrapWidth, colours, x, y, alpha);
}

namespace
{
// The transformed draws: lines along the turned y axis, glyphs along the turned x axis.
void TextDrawTurned(const char* text, int32_t separation, int32_t wrapWidth, const uint32_t* colours, float x, float y,
                    float xscale, float yscale, float angle, double alpha)
{
    CFont* font = GR_Text_SelectFont();
    TStringList lines;
    GR_Text_SplitLines(text, wrapWidth, &lines);
    if (lines.count == 0) return;
    const int32_t step = TextStep(font, separation), count = lines.count;
    const float radians = angle * 3.1415927f / 180.0f;
    const float s = std::sin(radians), c = std::cos(radians);
    // The vector from one line to the next. At 0 degrees it is (0, yscale * step); at 90 degrees
    // it is about (yscale * step, 0), while the text itself runs towards smaller y.
    const float stepX = s * yscale * static_cast<float>(step), stepY = c * yscale * static_cast<float>(step);
    float startX = x, startY = y;
    // Plain and coloured text both align by whole steps here, unlike in the straight draw. Three
    // lines with a step of 20, a yscale of 2 and no angle move up by 60 for the middle.
    if (g_text.vAlign == 1)
    {
        startX -= 0.5f * static_cast<float>(count) * stepX;
        startY -= 0.5f * static_cast<float>(count) * stepY;
    }
    else if (g_text.vAlign == 2)
    {
        startX -= static_cast<float>(count) * stepX;
        startY -= static_cast<float>(count) * stepY;
    }
    // The font's own scale goes into the glyph scale and the shadow offset, while line steps and
    // alignment use the caller's scale alone.
    const float fx = font->scaleX * xscale, fy = font->scaleY * yscale;
    const int32_t passes = TextPassCount(font, nullptr);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const bool shadow = passes == 2 && pass == 0;
        FontSDFShaderScope scope(font, shadow, nullptr);
        float px = startX, py = startY;
        if (shadow)
        {
            // The shadow offset is scaled and then turned with the text: at 90 degrees a scaled
            // offset of (3, 0) becomes (0, -3).
            const float ox = fx * font->effects.dropShadowOffsetX, oy = fy * font->effects.dropShadowOffsetY;
            px += ox * c + oy * s;
            py += -ox * s + oy * c;
        }
        int32_t i = 0;
        for (const TStringLine* line = lines.head; line != nullptr; line = line->next, ++i)
        {
            if (line->text[0] == 0) continue;
            const int32_t width = font->TextWidth(line->text, 0);
            const float w = static_cast<float>(width);
            // An offset along the text direction, turned into x and y by the two lines below. It
            // is a float, so half units are kept.
            const float h = g_text.hAlign == 1 ? -0.5f * xscale * w : (g_text.hAlign == 2 ? -xscale * w : 0.0f);
            const float lx = px + static_cast<float>(i) * stepX + h * c;
            const float ly = py + static_cast<float>(i) * stepY - h * s;
            if (colours == nullptr)
                font->DrawTransformed(line->text, GR_GetColour(), lx, ly, fx, fy, angle, alpha);
            else
                font->DrawTransformedColour(line->text, colours[0], colours[1], colours[2], colours[3], lx, ly, fx, fy,
                                            angle, alpha, width);
        }
    }
}
} // namespace

void GR_Text_DrawTransformed(const char* text, int32_t separation, int32_t wrapWidth, float x, float y, float xscale,
                             float yscale, float angle)
{
    TextDrawTurned(text, separation, wrapWidth, nullptr, x, y, xscale, yscale, angle, GR_GetAlpha());
}

void GR_Text_DrawTransformedColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                                   uint32_t c3, uint32_t c4, float x, float y, float xscale, float yscale, float angle,
                                   double alpha)
{
    const uint32_t colours[4] = {c1, c2, c3, c4};
    TextDrawTurned(text, separation, wrapWidth, colours, x, y, xscale, yscale, angle, alpha);
}

// ---- text elements -----------------------------------------------------------------------------

void GR_Text_LayoutElement(const char* text, TStringList* lines, float frameWidth, float frameHeight,
                           uint32_t alignment, bool wrap, float* widestOut, float* heightOut, int32_t characterSpacing,
                           float lineSpacing, float paragraphSpacing)
{
    // A null text is laid out as an empty one and empties the list, whereas GR_Text_SplitLines
    // leaves the list untouched.
    CFont* font = GR_Text_SelectFont();
    lines->Clear();
    const int32_t n = TextDecodeInto(text != nullptr ? text : "", lines);
    uint32_t* buffer = lines->buffer;

    // Paragraphs: [start, end) pieces between breaks; the text after the last break only when it
    // is not empty.
    struct Paragraph
    {
        int32_t start, end;
    };
    // Empty paragraphs are kept: "ab", LF, LF, "cd" gives [0, 2), [3, 3) and [4, 6).
    std::vector<Paragraph> paragraphs;
    for (int32_t s = 0; s < n;)
    {
        int32_t p = s;
        while (p < n && !TextIsBreak(buffer[p]))
            ++p;
        if (p >= n)
        {
            paragraphs.push_back({s, n});
            break;
        }
        paragraphs.push_back({s, p});
        const int32_t next = TextAfterBreak(buffer, p);
        for (int32_t i = p; i < next; ++i)
            buffer[i] = 0;
        s = next;
    }

    const float lh = static_cast<float>(font->lineHeight);
    float y = 0, widest = 0;
    const float spaceWidth =
        static_cast<float>(characterSpacing) + font->scaleX * static_cast<float>(font->GetGlyphAdvance(' '));
    // Each paragraph is one line here. The word count stays 0, so justification later passes these
    // lines over, and the vertical alignment is skipped as well.
    if (!wrap)
    {
        for (size_t k = 0; k < paragraphs.size(); ++k)
        {
            TStringLine* line = lines->Append(buffer + paragraphs[k].start);
            line->width = static_cast<float>(font->TextWidth(line->text, characterSpacing));
            line->y = y;
            line->paragraphEnd = k + 1 == paragraphs.size();
            widest = std::max(widest, line->width);
            y += lh + lineSpacing;
        }
        // Added once for the whole text, so that the subtraction in the height below comes out
        // even.
        if (!paragraphs.empty()) y += paragraphSpacing;
    }
    else
    {
        for (const Paragraph& para : paragraphs)
        {
            int32_t end = para.end;
            int32_t i = para.start;
            while (i < end && buffer[i] == ' ')
                ++i;
            // A paragraph that is empty or all spaces takes up height but adds no line to the
            // list.
            if (i >= end)
            {
                y += lh + lineSpacing + paragraphSpacing;
                continue;
            }
            int32_t lineStart = i, words = 0;
            float lineWidth = 0;
            TStringLine* last = nullptr;
            while (i < end)
            {
                int32_t wordEnd = i;
                while (wordEnd < end && buffer[wordEnd] != ' ')
                    ++wordEnd;
                const float wordWidth = font->MeasureRun(buffer + i, wordEnd - i, characterSpacing);
                const float gap = words > 0 ? spaceWidth : 0;
                // Words are added greedily, and a line that fills the frame exactly still fits.
                // The gap is counted from the second word on.
                if (lineWidth + gap + wordWidth <= frameWidth)
                {
                    lineWidth += gap + wordWidth;
                    ++words;
                }
                else if (words == 0)
                {
                    // A word wider than the frame is a line of its own.
                    last = lines->Append(buffer + lineStart);
                    last->width = wordWidth;
                    last->wordCount = 1;
                    last->y = y;
                    y += lh + lineSpacing;
                    if (wordEnd < end) buffer[wordEnd] = 0;
                    i = wordEnd + 1;
                    // The rest of the run of spaces after the word moves up (one is the cut).
                    int32_t spaces = 0;
                    while (i + spaces < end && buffer[i + spaces] == ' ')
                        ++spaces;
                    if (spaces > 0)
                    {
                        // Only cells of this paragraph move and its end shrinks with them, so the
                        // start positions of later paragraphs stay valid.
                        std::memmove(buffer + i, buffer + i + spaces,
                                     static_cast<size_t>(end - i - spaces) * sizeof(uint32_t));
                        end -= spaces;
                        buffer[end] = 0;
                    }
                    lineStart = i;
                    lineWidth = 0;
                    words = 0;
                    last = nullptr;
                    continue;
                }
                else
                {
                    // The line ends after its last word (at the space before this word).
                    last = lines->Append(buffer + lineStart);
                    last->width = lineWidth;
                    last->wordCount = words;
                    last->y = y;
                    y += lh + lineSpacing;
                    // Cuts at the space before this word. This works because each run of spaces
                    // was reduced to one when the word before it was handled. The word then opens
                    // the next line without another width test.
                    buffer[i - 1] = 0;
                    lineStart = i;
                    lineWidth = wordWidth;
                    words = 1;
                    last = nullptr;
                }
                // A run of spaces after the word becomes one.
                i = wordEnd;
                if (i < end && buffer[i] == ' ')
                {
                    int32_t spaces = 1;
                    while (i + spaces < end && buffer[i + spaces] == ' ')
                        ++spaces;
                    if (spaces > 1)
                    {
                        // For "a", three spaces, "b" the run starts at 1: "b" moves from 4 to 2,
                        // the end goes from 5 to 3, and the zero there cuts off the leftovers.
                        std::memmove(buffer + i + 1, buffer + i + spaces,
                                     static_cast<size_t>(end - i - spaces) * sizeof(uint32_t));
                        end -= spaces - 1;
                        buffer[end] = 0;
                    }
                    ++i;
                }
            }
            if (words > 0)
            {
                last = lines->Append(buffer + lineStart);
                // Measured as one run up to the shrunken end, not summed word by word, so a single
                // space left after the last word counts in the width.
                last->width = font->MeasureRun(buffer + lineStart, end - lineStart, characterSpacing);
                last->wordCount = words;
                last->y = y;
                y += lh + lineSpacing;
            }
            // When a word wider than the frame ended the paragraph, its line is already in the
            // list, and that one is marked as the end.
            if (last == nullptr) last = lines->tail;
            if (last != nullptr) last->paragraphEnd = true;
            y += paragraphSpacing;
        }
    }
    for (const TStringLine* line = lines->head; line != nullptr; line = line->next)
        widest = std::max(widest, line->width);
    // The loops add spacing after the last line and paragraph too, which is taken off here. Two
    // lines of height 20 with a line spacing of 5 and a paragraph spacing of 10 reach y = 60 and
    // give a height of 45.
    const float height = paragraphs.empty() ? 0.0f : y - lineSpacing - paragraphSpacing;

    const uint32_t hAlign = alignment & 0xFF, vAlign = (alignment >> 8) & 0xFF;
    if (wrap && (vAlign == 1 || vAlign == 2))
    {
        // Turns negative when the text is taller than the frame, and the first lines then start
        // above it.
        const float shift = vAlign == 2 ? frameHeight - height : (frameHeight - height) * 0.5f;
        for (TStringLine* line = lines->head; line != nullptr; line = line->next)
            line->y += shift;
    }
    if (hAlign != 0)
    {
        // Without wrapping, the lines align among themselves against the widest one, and the frame
        // width plays no part.
        const float reference = wrap ? frameWidth : widest;
        for (TStringLine* line = lines->head; line != nullptr; line = line->next)
        {
            const float d = reference - line->width;
            if (hAlign == 1)
                line->x = d * 0.5f;
            else if (hAlign == 2)
                line->x = d;
            else if (hAlign == 3 && !line->paragraphEnd && line->wordCount > 1)
                line->spaceExtra = d / static_cast<float>(line->wordCount - 1);
        }
    }
    if (widestOut != nullptr) *widestOut = widest;
    if (heightOut != nullptr) *heightOut = height;
}

void GR_Text_DrawElement(const TStringList* lines, const FontEffectParams* params, bool baseline, float x, float y,
                         int32_t characterSpacing)
{
    // Selected before the null test, so the text font changes even when there is nothing to draw.
    // The global alignment is not used: the line positions from the layout already hold it.
    CFont* font = GR_Text_SelectFont();
    if (lines == nullptr) return;
    const uint32_t colour = GR_GetColour();
    const double alpha = GR_GetAlpha();
    const int32_t passes = TextPassCount(font, params);
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        const bool shadow = passes == 2 && pass == 0;
        FontSDFShaderScope scope(font, shadow, params);
        float bx = x, by = y;
        if (shadow)
        {
            bx += TextEffects(font, params).dropShadowOffsetX;
            by += TextEffects(font, params).dropShadowOffsetY;
        }
        for (const TStringLine* line = lines->head; line != nullptr; line = line->next)
            if (line->text != nullptr && line->text[0] != 0)
                font->DrawElement(line->text, colour, baseline, bx + line->x, by + line->y, alpha, characterSpacing,
                                  line->spaceExtra);
    }
}
