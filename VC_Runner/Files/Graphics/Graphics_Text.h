// The text module: the current font and alignment, splitting strings into lines (with optional
// wrapping), measuring them, and drawing them plain, transformed, with four corner colours or
// both; and the layout and drawing of room text elements. Operations select their font first: the
// current font when it exists, else the built-in font (made on first use).
#pragma once

#include <cstdint>

class CFont;
struct FontEffectParams;

// The code points line splitting treats as spaces (not the non-breaking ones: 160, 8199, 8239).
bool GR_Text_IsSpace(uint32_t codePoint);

// The glyph-cache texture page size fonts size their pages by (font_texture_page_size).
extern int32_t g_FontTexturePageSize;
constexpr int32_t GR_FONT_TEXTURE_PAGE_SIZE_DEFAULT = 1024;
// Fonts added from now on size their glyph cache from it.
void GR_Text_SetFontTexturePageSize(int32_t size);

// One line of a TStringList: its code points (zero-terminated inside the list's buffer) and, for
// text elements, its place, width, word count and justification gap.
struct TStringLine
{
    TStringLine* next = nullptr;
    uint32_t* text = nullptr;
    float x = 0;
    float y = 0;
    float spaceExtra = 0;
    float width = 0;
    bool paragraphEnd = false;
    int32_t wordCount = 0;
};

// The lines a split or an element layout made; owns its nodes and the code-point buffer. A list is
// made for each draw or measure, so short texts (the usual labels) keep their code points and first
// lines inside the list itself and a draw allocates nothing; longer ones go to the heap.
class TStringList
{
  public:
    TStringList() = default;
    ~TStringList() { Clear(); }
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    void Clear();
    // Room for n code points and the terminating zero, all zero (the old contents go).
    uint32_t* Reserve(int32_t n);
    TStringLine* Append(uint32_t* text);

    TStringLine* head = nullptr;
    TStringLine* tail = nullptr;
    int32_t count = 0;
    uint32_t* buffer = nullptr;
    int32_t length = 0; // code points in the buffer, without the terminating zero

  private:
    static constexpr int32_t kInlineCodePoints = 256;
    static constexpr int32_t kInlineLines = 8;
    bool OwnsLine(const TStringLine* line) const
    {
        return line >= m_inlineLines && line < m_inlineLines + kInlineLines;
    }
    uint32_t m_inlineBuffer[kInlineCodePoints];
    TStringLine m_inlineLines[kInlineLines];
    int32_t m_inlineLinesUsed = 0;
};

// Horizontal alignment 0 left, 1 centre, 2 right; vertical 0 top, 1 middle, 2 bottom.
void GR_Text_SetFont(int32_t index);
int32_t GR_Text_GetFont();
void GR_Text_SetHAlign(int32_t value);
int32_t GR_Text_GetHAlign();
void GR_Text_SetVAlign(int32_t value);
int32_t GR_Text_GetVAlign();

// Makes the current font (or the built-in font) the text font and returns it.
CFont* GR_Text_SelectFont();
// The text font the last selection made (null before any).
CFont* GR_Text_GetTextFont();
// The built-in font, made now when it does not exist.
CFont* GR_Text_GetBuiltinFont();

// Replaces the list's lines with those of the text: breaks at CR, LF, CR LF and LF CR; with a wrap
// width of 0 or more (wrapWidth < 0: none) lines are cut at white space by the text font's
// unscaled advances. A null text leaves the list as it was.
void GR_Text_SplitLines(const char* text, int32_t wrapWidth, TStringList* lines);
int32_t GR_Text_StringWidth(const char* text, int32_t wrapWidth);
// separation < 0: the font's line height.
int32_t GR_Text_StringHeight(const char* text, int32_t separation, int32_t wrapWidth);

// The draws use the current draw colour and alpha, the colour forms their arguments (colour 1
// top-left, 2 top-right, 3 bottom-right, 4 bottom-left). Angles in degrees.
void GR_Text_Draw(const char* text, int32_t separation, int32_t wrapWidth, float x, float y);
void GR_Text_DrawTransformed(const char* text, int32_t separation, int32_t wrapWidth, float x, float y, float xscale,
                             float yscale, float angle);
void GR_Text_DrawColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, float x, float y, double alpha);
void GR_Text_DrawTransformedColour(const char* text, int32_t separation, int32_t wrapWidth, uint32_t c1, uint32_t c2,
                                   uint32_t c3, uint32_t c4, float x, float y, float xscale, float yscale, float angle,
                                   double alpha);

// Text elements. Alignment word: low byte horizontal (0 none, 1 centre, 2 right, 3 justify), next
// byte vertical (0 top, 1 middle, 2 bottom). Uses the text font the caller selected; the out
// arguments may be null.
void GR_Text_LayoutElement(const char* text, TStringList* lines, float frameWidth, float frameHeight,
                           uint32_t alignment, bool wrap, float* widest, float* height, int32_t characterSpacing,
                           float lineSpacing, float paragraphSpacing);
// Draws laid-out lines at (x, y) in the draw colour and alpha; params null: the font's effects.
void GR_Text_DrawElement(const TStringList* lines, const FontEffectParams* params, bool baseline, float x, float y,
                         int32_t characterSpacing);

// Game end: font -1, alignments 0, the draw colour and alpha back to the defaults.
void GR_Text_Reset();
// GR_Text_Reset and the built-in font deleted.
void GR_Text_Free();
