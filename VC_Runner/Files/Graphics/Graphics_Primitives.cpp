/*
 * Turns calls for points, lines, rectangles, curves and bars into vertices written into space that
 * GR_Batch_AllocVerts returns. One global state holds the current colour and alpha, the circle
 * table and the primitive being collected. Ready-made shapes write their vertices at once with the
 * white page texture, while those given between GR_Prim_Begin and GR_Prim_End wait in a fixed
 * array and are copied out at the end. The circle table starts as zeros, so GR_InitCircleTable or
 * GR_SetCirclePrecision has to run before a curved shape is drawn.
 */
#include "Graphics/Graphics_Primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Code/Code_Error.h"
#include "Graphics/Graphics_Colour.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace
{
// Nudges vertices off whole coordinates. Lines, points, triangles and outlined rectangles add it
// to every coordinate, filled rectangles only through PrimPastWhole, and ellipses not at all.
constexpr float kShift = 0.01f;
constexpr double kPi = 3.14159265358979323846;

struct PrimitiveState
{
    // The top byte matches alphaByte at all times: GR_SetColour and GR_SetAlpha both rebuild the
    // word from the two parts.
    uint32_t colour = 0xFF000000u;
    uint32_t alphaByte = 255;
    bool cornerIds = false;
    // Cached result of GR_QuadColours for white, usable only while whiteValid is set and
    // whiteAlpha and whiteCornerIds match the request.
    uint32_t whiteCorners[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    double whiteAlpha = 1.0;
    bool whiteCornerIds = false;
    bool whiteValid = false;
    // Result space for the other colours, rewritten by each such call.
    uint32_t corners[4] = {};
    int32_t circleSegments = 24;
    // Up to 64 segments plus the closing entry, which lets a loop read i + 1 without wrapping.
    float circleCos[65] = {};
    float circleSin[65] = {};
    int32_t primType = 0;
    int32_t primPage = -1;
    // Set only when GR_Prim_Begin was given a texture item. PrimStore reads through it for each
    // vertex, so the item has to stay alive until the last vertex is stored.
    const TPageEntry* primItem = nullptr;
    float primTextureWidth = 1.0f;
    float primTextureHeight = 1.0f;
    int32_t primCount = 0;
    GRVertex24 primVertices[PRIM_MAX_VERTICES] = {};
};
PrimitiveState g_primitives;

// A script colour with the current alpha byte on top.
uint32_t PrimWithAlpha(uint32_t colour)
{
    return (colour & 0xFFFFFFu) | (g_primitives.alphaByte << 24);
}

uint32_t PrimAlphaByte(double alpha)
{
    return Colour_FloatToByte(alpha);
}

// As used here, type 1 is separate points, 2 separate lines, 3 a joined line and 4 separate
// triangles. The 24 is the vertex size in bytes and has to match GRVertex24, as the 16 below has
// to match GRVertex16.
GRVertex24* PrimAlloc24(int32_t type, int32_t count)
{
    return static_cast<GRVertex24*>(GR_Batch_AllocVerts(type, GR_GetWhitePageTexture(), 24, count));
}

GRVertex16* PrimAlloc16(int32_t type, int32_t count)
{
    return static_cast<GRVertex16*>(GR_Batch_AllocVerts(type, GR_GetWhitePageTexture(), 16, count));
}

// The depth is read when the vertex is written, so a later depth change does not move shapes
// already in the batch.
void PrimPut(GRVertex24& v, float x, float y, uint32_t colour)
{
    v = GRVertex24{x, y, GR_GetDepth(), colour, 0, 0};
}

void PrimPut(GRVertex16& v, float x, float y, uint32_t colour)
{
    v = GRVertex16{x, y, GR_GetDepth(), colour};
}

// A right or bottom edge on a whole number moves just past it, so that its pixel is not lit.
float PrimPastWhole(float edge)
{
    // An edge at 20 becomes 20.01, while one at 20.5 stays.
    return edge == std::floor(edge) ? edge + kShift : edge;
}

void PrimFilledRect(GRVertex24* v, float x1, float y1, float x2, float y2, const uint32_t c[4])
{
    // The far corner is inclusive: x from 10 to 19 covers ten pixels, so the edge moves to 20 and
    // PrimPastWhole then makes it 20.01.
    x2 += 1.0f;
    y2 += 1.0f;
    const float left = std::min(x1, x2), top = std::min(y1, y2);
    const float right = PrimPastWhole(std::max(x1, x2)), bottom = PrimPastWhole(std::max(y1, y2));
    // Two triangles share the diagonal from top left to bottom right, so c[0] and c[2] appear
    // twice. Colours run clockwise from the top left of the sorted rectangle, not from the corner
    // the caller named first.
    PrimPut(v[0], left, top, c[0]);
    PrimPut(v[1], right, top, c[1]);
    PrimPut(v[2], right, bottom, c[2]);
    PrimPut(v[3], right, bottom, c[2]);
    PrimPut(v[4], left, bottom, c[3]);
    PrimPut(v[5], left, top, c[0]);
}

void PrimOutlineRect(float x1, float y1, float x2, float y2, const uint32_t c[4])
{
    // Unlike the filled form, the far corner gets no extra 1, because a line is drawn on the edge
    // itself.
    x1 += kShift, y1 += kShift, x2 += kShift, y2 += kShift;
    const float left = std::min(x1, x2), top = std::min(y1, y2);
    const float right = PrimPastWhole(std::max(x1, x2)), bottom = PrimPastWhole(std::max(y1, y2));
    // Five points, with the first repeated to close the loop.
    GRVertex24* v = PrimAlloc24(3, 5);
    PrimPut(v[0], left, top, c[0]);
    PrimPut(v[1], right, top, c[1]);
    PrimPut(v[2], right, bottom, c[2]);
    PrimPut(v[3], left, bottom, c[3]);
    PrimPut(v[4], left, top, c[0]);
    // A point on each corner keeps it lit even where line rasterisation leaves out the end pixel
    // of a segment.
    GRVertex24* p = PrimAlloc24(1, 4);
    PrimPut(p[0], left, top, c[0]);
    PrimPut(p[1], right, top, c[1]);
    PrimPut(p[2], right, bottom, c[2]);
    PrimPut(p[3], left, bottom, c[3]);
}

void PrimRectangle(uint32_t colour, bool outline, float x1, float y1, float x2, float y2)
{
    const uint32_t c[4] = {colour, colour, colour, colour};
    if (outline)
        PrimOutlineRect(x1, y1, x2, y2, c);
    else
        PrimFilledRect(PrimAlloc24(4, 6), x1, y1, x2, y2, c);
}

// Blends each of the three colour bytes on its own and leaves the top byte 0, so callers add alpha
// afterwards. f has to lie in 0..1, or a result could spill into the next byte. Mixing 0x0000FF
// and 0x00FF00 at 0.25 gives red 191 and green 64.
uint32_t PrimMix(uint32_t a, uint32_t b, double f)
{
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 24; shift += 8)
    {
        const double ca = static_cast<double>((a >> shift) & 0xFF), cb = static_cast<double>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(std::lround(ca * (1.0 - f) + cb * f)) << shift;
    }
    return out;
}

void PrimBuildCircleTable(int32_t n, int32_t entries)
{
    PrimitiveState& s = g_primitives;
    s.circleSegments = n;
    // Entries is the last index to fill, which may be less than n; the limit of 64 keeps the
    // writes inside the 65-element arrays.
    for (int32_t i = 0; i <= entries && i <= 64; ++i)
    {
        const double angle = 2.0 * kPi * i / n;
        s.circleCos[i] = static_cast<float>(std::cos(angle));
        s.circleSin[i] = static_cast<float>(std::sin(angle));
    }
}

void PrimStore(float x, float y, uint32_t colour, float u, float v)
{
    PrimitiveState& s = g_primitives;
    // Once the array is full, further vertices are dropped silently and the count stays at the
    // maximum.
    if (s.primCount >= PRIM_MAX_VERTICES) return;
    if (s.primItem != nullptr)
    {
        const TPageEntry* item = s.primItem;
        // Maps 0..1 across the item to its place on the page. With sourceX 64, targetWidth 32 and
        // a page 256 wide, u = 0.5 becomes 80 / 256 = 0.3125. Without an item, u and v are stored
        // as given.
        u = (static_cast<float>(item->sourceX) + u * static_cast<float>(item->targetWidth)) / s.primTextureWidth;
        v = (static_cast<float>(item->sourceY) + v * static_cast<float>(item->targetHeight)) / s.primTextureHeight;
    }
    s.primVertices[s.primCount++] = GRVertex24{x, y, GR_GetDepth(), colour, u, v};
}
} // namespace

void GR_SetColour(uint32_t colour)
{
    // Any alpha in the top byte of the argument is ignored in favour of the current one.
    g_primitives.colour = (g_primitives.alphaByte << 24) | (colour & 0xFFFFFFu);
}

void GR_SetAlpha(double alpha)
{
    g_primitives.alphaByte = PrimAlphaByte(alpha);
    g_primitives.colour = (g_primitives.colour & 0xFFFFFFu) | (g_primitives.alphaByte << 24);
}

uint32_t GR_GetColour()
{
    return g_primitives.colour;
}

double GR_GetAlpha()
{
    // The result is a multiple of 1/255, so it can differ slightly from the value passed to
    // GR_SetAlpha.
    return static_cast<double>(g_primitives.alphaByte) / 255.0;
}

uint32_t GR_MakeRGB(int32_t r, int32_t g, int32_t b)
{
    // Channels are masked, not clamped: 256 becomes 0 and -1 becomes 255. The top byte is left 0.
    return static_cast<uint32_t>(r & 0xFF) | static_cast<uint32_t>(g & 0xFF) << 8 | static_cast<uint32_t>(b & 0xFF) << 16;
}

// Returns four corner colours in storage owned by the global state. The next call can overwrite
// them, so a caller has to use or copy them before asking again.
const uint32_t* GR_QuadColours(uint32_t colour, double alpha)
{
    PrimitiveState& s = g_primitives;
    const bool white = (colour & 0xFFFFFFu) == 0xFFFFFFu;
    // The white cache is keyed on the corner-id option too, so toggling it never leaves stale ids.
    if (white && s.whiteValid && std::fabs(alpha - s.whiteAlpha) <= 0.0001 && s.whiteCornerIds == s.cornerIds)
        return s.whiteCorners;
    double a = alpha * 255.0;
    // Alpha is clamped before the cast, then cut rather than rounded: 0.5 gives 127.5 and so 127.
    a = a < 0 ? 0 : a > 255 ? 255 : a;
    const uint32_t word = (colour & 0xFFFFFFu) | (static_cast<uint32_t>(a) << 24);
    uint32_t* out = white ? s.whiteCorners : s.corners;
    for (uint32_t k = 0; k < 4; ++k)
    {
        uint32_t c = word;
        // Puts the corner number into the lowest bits of the red and blue bytes, bit 0 of k in red
        // and bit 1 in blue. Opaque white becomes 0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE and
        // 0xFFFFFFFF for corners 0 to 3.
        if (s.cornerIds) c = (c & ~0x010001u) | (k & 1) | ((k >> 1) << 16);
        out[k] = c;
    }
    if (white)
    {
        s.whiteAlpha = alpha;
        s.whiteCornerIds = s.cornerIds;
        s.whiteValid = true;
    }
    return out;
}

void GR_SetCornerIdOption(bool on)
{
    g_primitives.cornerIds = on;
}

bool GR_GetCornerIdOption()
{
    return g_primitives.cornerIds;
}

void GR_SetCirclePrecision(int32_t n)
{
    n = std::max(n, 4);
    n = std::min(n, 64);
    // Rounds down to a multiple of 4, because rounded rectangles take a quarter of the table per
    // corner. So 30 becomes 28, 3 becomes 4 and 100 becomes 64.
    n -= n % 4;
    PrimBuildCircleTable(n, n);
}

int32_t GR_GetCirclePrecision()
{
    return g_primitives.circleSegments;
}

void GR_InitCircleTable()
{
    // Computes entries 0 to 23; the closing entry 24 is then set from constants, with a sine just
    // off zero.
    PrimBuildCircleTable(24, 23);
    g_primitives.circleCos[24] = 1.0f;
    g_primitives.circleSin[24] = 1.7484555e-07f;
}

const float* GR_GetCircleCos()
{
    // This is the live table, not a copy: a change of precision rewrites it, and only entries 0 to
    // GR_GetCirclePrecision() belong to the current circle.
    return g_primitives.circleCos;
}

const float* GR_GetCircleSin()
{
    return g_primitives.circleSin;
}

void GR_Draw_Point(float x, float y)
{
    PrimPut(PrimAlloc16(1, 1)[0], x + kShift, y + kShift, g_primitives.colour);
}

void GR_Draw_PointColour(uint32_t colour, float x, float y)
{
    PrimPut(PrimAlloc16(1, 1)[0], x + kShift, y + kShift, PrimWithAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    GRVertex16* v = PrimAlloc16(2, 2);
    PrimPut(v[0], x1 + kShift, y1 + kShift, g_primitives.colour);
    PrimPut(v[1], x2 + kShift, y2 + kShift, g_primitives.colour);
}

void GR_Draw_LineColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2)
{
    GRVertex16* v = PrimAlloc16(2, 2);
    PrimPut(v[0], x1 + kShift, y1 + kShift, PrimWithAlpha(c1));
    PrimPut(v[1], x2 + kShift, y2 + kShift, PrimWithAlpha(c2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float w)
{
    // The current colour already carries the current alpha, so applying PrimWithAlpha again in the
    // callee changes nothing.
    GR_Draw_LineWidthColour(g_primitives.colour, g_primitives.colour, x1, y1, x2, y2, w);
}

void GR_Draw_LineWidthColour(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float w)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction, and the next step would divide by zero; returning
    // here also leaves the batch untouched.
    if (length == 0) return;
    // Half the width, turned at right angles to the line. From (0, 0) to (10, 0) with w = 4 this
    // gives px = 0 and py = 2, so the quad spans y from -2 to 2 before the shift.
    const float px = (w / 2) * dy / length, py = (w / 2) * dx / length;
    const uint32_t a = PrimWithAlpha(c1), b = PrimWithAlpha(c2);
    GRVertex16* v = PrimAlloc16(4, 6);
    PrimPut(v[0], x1 - px + kShift, y1 + py + kShift, a);
    PrimPut(v[1], x2 - px + kShift, y2 + py + kShift, b);
    PrimPut(v[2], x2 + px + kShift, y2 - py + kShift, b);
    PrimPut(v[3], x2 + px + kShift, y2 - py + kShift, b);
    PrimPut(v[4], x1 + px + kShift, y1 - py + kShift, a);
    PrimPut(v[5], x1 - px + kShift, y1 + py + kShift, a);
}

void GR_Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3)
{
    const uint32_t c = g_primitives.colour;
    GR_Draw_TriangleColour(c, c, c, outline, x1, y1, x2, y2, x3, y3);
}

void GR_Draw_TriangleColour(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2,
                            float y2, float x3, float y3)
{
    const uint32_t a = PrimWithAlpha(c1), b = PrimWithAlpha(c2), c = PrimWithAlpha(c3);
    // The outline is a joined line of four points that returns to the first corner; the filled
    // form is a single triangle.
    GRVertex24* v = PrimAlloc24(outline ? 3 : 4, outline ? 4 : 3);
    PrimPut(v[0], x1 + kShift, y1 + kShift, a);
    PrimPut(v[1], x2 + kShift, y2 + kShift, b);
    PrimPut(v[2], x3 + kShift, y3 + kShift, c);
    if (outline) PrimPut(v[3], x1 + kShift, y1 + kShift, a);
}

void GR_Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2)
{
    PrimRectangle(g_primitives.colour, outline, x1, y1, x2, y2);
}

void GR_Draw_RectangleColour(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1,
                             float x2, float y2)
{
    const uint32_t c[4] = {PrimWithAlpha(c1), PrimWithAlpha(c2), PrimWithAlpha(c3), PrimWithAlpha(c4)};
    if (outline)
        PrimOutlineRect(x1, y1, x2, y2, c);
    else
        PrimFilledRect(PrimAlloc24(4, 6), x1, y1, x2, y2, c);
}

// Takes both colours as finished words with alpha included, which is why the script-colour callers
// run PrimWithAlpha first. c1 is the centre and c2 the rim; an outline uses c2 alone.
void GR_Draw_EllipseInRect(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2)
{
    const PrimitiveState& s = g_primitives;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // The absolute values allow the corners in either order.
    const float rx = std::fabs(x1 - x2) / 2, ry = std::fabs(y1 - y2) / 2;
    const int32_t n = s.circleSegments;
    if (outline)
    {
        // The table entry at n repeats the start, so the extra point closes the outline.
        GRVertex16* v = PrimAlloc16(3, n + 1);
        for (int32_t i = 0; i <= n; ++i)
            PrimPut(v[i], cx + rx * s.circleCos[i], cy + ry * s.circleSin[i], c2);
        return;
    }
    // One separate triangle per segment around the centre: 24 segments take 72 vertices. The last
    // one reads entry n as its far point.
    GRVertex16* v = PrimAlloc16(4, 3 * n);
    for (int32_t i = 0; i < n; ++i)
    {
        PrimPut(v[3 * i], cx, cy, c1);
        PrimPut(v[3 * i + 1], cx + rx * s.circleCos[i], cy + ry * s.circleSin[i], c2);
        PrimPut(v[3 * i + 2], cx + rx * s.circleCos[i + 1], cy + ry * s.circleSin[i + 1], c2);
    }
}

void GR_Draw_Circle(bool outline, float x, float y, float r)
{
    GR_Draw_EllipseInRect(g_primitives.colour, g_primitives.colour, outline, x - r, y - r, x + r, y + r);
}

void GR_Draw_CircleColour(uint32_t c1, uint32_t c2, bool outline, float x, float y, float r)
{
    GR_Draw_EllipseInRect(PrimWithAlpha(c1), PrimWithAlpha(c2), outline, x - r, y - r, x + r, y + r);
}

void GR_Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2)
{
    GR_Draw_EllipseInRect(g_primitives.colour, g_primitives.colour, outline, x1, y1, x2, y2);
}

void GR_Draw_EllipseColour(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2)
{
    GR_Draw_EllipseInRect(PrimWithAlpha(c1), PrimWithAlpha(c2), outline, x1, y1, x2, y2);
}

void GR_Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float rx, float ry)
{
    GR_Draw_RoundRectColour(g_primitives.colour, g_primitives.colour, outline, x1, y1, x2, y2, rx, ry);
}

void GR_Draw_RoundRectColour(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2, float rx,
                             float ry)
{
    // Sorts the corners first, because GR_Draw_RoundRectInRect takes w and h as plain differences
    // and does no sorting.
    const float left = std::min(x1, x2), top = std::min(y1, y2);
    const float right = PrimPastWhole(std::max(x1, x2)), bottom = PrimPastWhole(std::max(y1, y2));
    GR_Draw_RoundRectInRect(PrimWithAlpha(c1), PrimWithAlpha(c2), outline, left, top, right, bottom, rx, ry);
}

void GR_Draw_RoundRectInRect(uint32_t c1, uint32_t c2, bool outline, float x1, float y1, float x2, float y2, float rx,
                             float ry)
{
    const PrimitiveState& s = g_primitives;
    const float w = x2 - x1, h = y2 - y1;
    const float cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
    // rx and ry are the full width and height of a corner's ellipse, so its radii are half of
    // them. Capping them at the rectangle's size keeps the insets ix and iy from going negative.
    rx = std::min(rx, w);
    ry = std::min(ry, h);
    // Distance from the centre to each corner's arc centre. With w = 100 and rx = 20, ix is 40 and
    // the arc radius 10, so the rim reaches 50, exactly the edge.
    const float ix = w / 2 - rx / 2, iy = h / 2 - ry / 2;
    const int32_t n = s.circleSegments, q = n / 4;
    std::vector<float> rim;
    rim.reserve(static_cast<size_t>(2 * (n + 5)));
    static constexpr float kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    // Each quarter includes both of its end entries, so the entry on a boundary is used twice with
    // different signs, and the gap between those two points forms a straight side. With 24
    // segments that makes 4 × 7 = 28 points, or 29 with the closing one, which is the n + 5
    // reserved above.
    for (int32_t quarter = 0; quarter < 4; ++quarter)
        for (int32_t i = quarter * q; i <= (quarter == 3 ? n : (quarter + 1) * q); ++i)
        {
            rim.push_back(cx + kSigns[quarter][0] * ix + rx / 2 * s.circleCos[i]);
            rim.push_back(cy + kSigns[quarter][1] * iy + ry / 2 * s.circleSin[i]);
        }
    rim.push_back(rim[0]);
    rim.push_back(rim[1]);
    const int32_t points = static_cast<int32_t>(rim.size() / 2);
    if (outline)
    {
        GRVertex24* v = PrimAlloc24(3, points);
        for (int32_t k = 0; k < points; ++k)
            PrimPut(v[k], rim[2 * k], rim[2 * k + 1], c2);
        return;
    }
    // Consecutive rim points and the centre form one triangle each, so 29 points give 28 triangles
    // and 84 vertices.
    GRVertex24* v = PrimAlloc24(4, 3 * (points - 1));
    for (int32_t k = 0; k + 1 < points; ++k)
    {
        PrimPut(v[3 * k], cx, cy, c1);
        PrimPut(v[3 * k + 1], rim[2 * k], rim[2 * k + 1], c2);
        PrimPut(v[3 * k + 2], rim[2 * k + 2], rim[2 * k + 3], c2);
    }
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Skips the divisions by length below, and draws nothing at all.
    if (length == 0) return;
    const uint32_t c = g_primitives.colour;
    GRVertex16* shaft = PrimAlloc16(2, 2);
    PrimPut(shaft[0], x1 + kShift, y1 + kShift, c);
    PrimPut(shaft[1], x2 + kShift, y2 + kShift, c);
    // The head is never longer than the arrow itself.
    const float sz = std::min(size, length);
    // (bx, by) is the middle of the head's base and (hx, hy) reaches a third of the head's length
    // to each side. From (0, 0) to (10, 0) with size 6, the head is (4, 2), (10, 0), (4, -2)
    // before the shift.
    const float bx = x2 - dx * sz / length, by = y2 - dy * sz / length;
    const float hx = -dy * sz / (3 * length), hy = dx * sz / (3 * length);
    GRVertex24* head = PrimAlloc24(4, 3);
    PrimPut(head[0], bx + hx + kShift, by + hy + kShift, c);
    PrimPut(head[1], x2 + kShift, y2 + kShift, c);
    PrimPut(head[2], bx - hx + kShift, by - hy + kShift, c);
}

void GR_Draw_Button(bool up, float x1, float y1, float x2, float y2)
{
    const uint32_t light = PrimWithAlpha(0xFFFFFF), shade = PrimWithAlpha(0x808080);
    const uint32_t first = up ? light : shade, second = up ? shade : light;
    // The first six vertices cover the whole button, the top-left triangle in one shade and the
    // bottom-right in the other. The last six draw the face over them, inset by 2, so only a
    // bevelled rim of the shades remains. Swapping the shades makes the button look pressed.
    GRVertex24* v = PrimAlloc24(4, 12);
    PrimPut(v[0], x1 + kShift, y1 + kShift, first);
    PrimPut(v[1], x2 + kShift, y1 + kShift, first);
    PrimPut(v[2], x1 + kShift, y2 + kShift, first);
    PrimPut(v[3], x1 + kShift, y2 + kShift, second);
    PrimPut(v[4], x2 + kShift, y1 + kShift, second);
    PrimPut(v[5], x2 + kShift, y2 + kShift, second);
    const uint32_t c = g_primitives.colour;
    const uint32_t face[4] = {c, c, c, c};
    PrimFilledRect(v + 6, x1 + 2, y1 + 2, x2 - 2, y2 - 2, face);
}

void GR_Draw_Healthbar(uint32_t back, uint32_t min, uint32_t mid, uint32_t max, int32_t direction, bool showBack,
                       bool showBorder, float x1, float y1, float x2, float y2, double amount)
{
    if (showBack)
    {
        PrimRectangle(PrimWithAlpha(back), false, x1, y1, x2, y2);
        // This border belongs to the background, so it is skipped when showBack is off; the bar
        // gets its own below.
        if (showBorder) PrimRectangle(PrimWithAlpha(0), true, x1, y1, x2, y2);
    }
    amount = amount < 0 ? 0 : amount > 100 ? 100 : amount;
    // An empty bar would still be drawn one unit thick, since the filled rectangle adds 1 to its
    // far edge.
    if (amount == 0) return;
    const float t = static_cast<float>(amount / 100.0);
    // The direction names the edge that stays put: right for 1, top for 2, bottom for 3 and left
    // otherwise. With x from 10 to 110 and an amount of 25, the default gives 10..35 and direction
    // 1 gives 85..110.
    switch (direction)
    {
        case 1:
            x1 = x2 - t * (x2 - x1);
            break;
        case 2:
            y2 = y1 + t * (y2 - y1);
            break;
        case 3:
            y1 = y2 - t * (y2 - y1);
            break;
        default:
            x2 = x1 + t * (x2 - x1);
            break;
    }
    // The lower half blends min to mid and the upper half mid to max, so the factor stays within
    // 0..1. An amount of 75 is halfway from mid to max, and 50 is exactly mid.
    const uint32_t bar = amount > 50 ? PrimMix(mid, max, (amount - 50) / 50) : PrimMix(min, mid, amount / 50);
    PrimRectangle(PrimWithAlpha(bar), false, x1, y1, x2, y2);
    if (showBorder) PrimRectangle(PrimWithAlpha(0), true, x1, y1, x2, y2);
}

void GR_Prim_Begin(int32_t type, int64_t texture)
{
    PrimitiveState& s = g_primitives;
    // Everything is reset before the texture is looked at, so an early return leaves an empty
    // primitive of the new type with no texture.
    s.primCount = 0;
    s.primType = type;
    s.primItem = nullptr;
    s.primPage = -1;
    if (texture == -1) return;
    // A number is a page only when it names a loaded one, and an item only when a live item has
    // that value: nothing else is ever taken for a pointer.
    if (texture >= 0 && texture <= INT32_MAX && GR_Texture_CheckLoaded(static_cast<int32_t>(texture), 0, 1, 0, 1))
    {
        // With a plain page no item is set, so PrimStore passes u and v through unchanged as page
        // coordinates.
        s.primPage = static_cast<int32_t>(texture);
        return;
    }
    const TPageEntry* item = GR_TPE_FromValue(static_cast<uint64_t>(texture));
    const CTexturePage* page = item != nullptr ? GR_Texture_GetPage(item->texturePage, 0, 1, 0, 1) : nullptr;
    // Covers both failures, a value that is no live item and an item whose page cannot be
    // obtained.
    if (page == nullptr)
    {
        KQErrorText("Illegal texture supplied.");
        return;
    }
    s.primItem = item;
    s.primPage = item->texturePage;
    // Kept here so that PrimStore can divide by the page size without looking the page up for each
    // vertex.
    s.primTextureWidth = static_cast<float>(page->textureWidth);
    s.primTextureHeight = static_cast<float>(page->textureHeight);
}

void GR_Prim_Vertex(float x, float y)
{
    // With an item set, PrimStore turns 0, 0 into the item's top-left position on the page.
    PrimStore(x, y, g_primitives.colour, 0, 0);
}

void GR_Prim_VertexColour(float x, float y, uint32_t colour, double alpha)
{
    // The given alpha replaces the current one for this vertex only; the global state is not
    // changed.
    PrimStore(x, y, (colour & 0xFFFFFFu) | (PrimAlphaByte(alpha) << 24), 0, 0);
}

void GR_Prim_VertexTexture(float x, float y, float u, float v)
{
    PrimStore(x, y, g_primitives.colour, u, v);
}

void GR_Prim_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, double alpha)
{
    PrimStore(x, y, (colour & 0xFFFFFFu) | (PrimAlphaByte(alpha) << 24), u, v);
}

void GR_Prim_End()
{
    PrimitiveState& s = g_primitives;
    const int32_t n = s.primCount;
    // Number of complete primitives, used only to decide whether there is anything to draw; the
    // batch receives all n vertices.
    int32_t primitives;
    switch (s.primType)
    {
        case 1:
            primitives = n;
            break;
        case 2:
            primitives = n / 2;
            break;
        case 3:
            primitives = n - 1;
            break;
        case 4:
            primitives = n / 3;
            break;
        case 5:
        case 6:
            // Each vertex after the second completes one more primitive, so fewer than three give
            // none.
            primitives = n - 2;
            break;
        // An unlisted type draws nothing, which includes the starting value 0 when GR_Prim_Begin
        // has not run yet.
        default:
            return;
    }
    const CTexturePage* page = GR_Texture_GetPage(s.primPage, 0, 1, 0, 1);
    if (primitives < 1) return;
    void* out = GR_Batch_AllocVerts(s.primType, page != nullptr ? page->texture : nullptr, 24, n);
    // The stored vertices and their count are left in place, so GR_Prim_GetCount still reports
    // them until the next GR_Prim_Begin.
    std::copy(s.primVertices, s.primVertices + n, static_cast<GRVertex24*>(out));
}

int32_t GR_Prim_GetCount()
{
    return g_primitives.primCount;
}
