// Sprite draws into the vertex batch: frames of 10,000 small bitmap sprites drawn transformed
// (scaled and turned), untransformed, and as all-stretch nine-slice panels, with view culling on and
// off; beside them plain GLES2 in the same EGL context drawing the same quads (the corners worked
// out on the CPU into one interleaved client array, one draw call per 16,380 vertices, the largest
// whole number of quads within 16,384). Both sides finish the GL work of every frame. Prints the
// main thread's CPU microseconds per frame and the ratio sprite draw / raw GL. Then one vector sprite
// whose shape has 10,000 fill vertices (a 100 x 100 grid, 19,602 triangles) drawn once a frame,
// beside plain GLES2 transforming the same triangles into one interleaved client array of position
// and colour, one draw call per 16,383 vertices (the batch's whole triangles within 16,384).
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "BenchCpuTime.h"
#include "BenchGL.h"
#include "Code/Code_GC.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/ShaderManagerM.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Sprite/Sprite_Vector.h"
#include "DataFile/VectorPayload.h"
#include "host/GLTable.h"

namespace
{
using host::g_GL;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kSprites = 10000;
// 2,730 quads of six vertices. The 60,000 vertices of a plain frame take four calls, the last with
// 10,860; the 540,000 of a nine-slice frame take 33.
constexpr int32_t kRawCallVertices = 16380;
constexpr float kSide = 4;

// The kind also sets the load: six vertices a sprite for the first two, 54 for the nine-slice
// panel.
enum class Kind
{
    Transformed,
    Simple,
    NineSlice,
};

const char* KindName(Kind kind)
{
    switch (kind)
    {
        case Kind::Transformed:
            return "transformed";
        case Kind::Simple:
            return "simple";
        default:
            return "nine-slice stretch";
    }
}

CSprite g_sprite, g_panel;
// The one page entry shared by g_sprite and g_panel, which hold its address in frameItems, so it
// has to live as long as they do.
TPageEntry g_item{};
CNineSliceData* g_nine = nullptr;
GLuint g_rawTexture = 0;
GLuint g_rawProgram = 0;
// Kept between frames so that its memory is reused: once it has grown to a kind's size, later
// frames of that kind don't allocate.
std::vector<GRVertex24> g_rawVertices;

// Spreads the sprites in a fixed pattern that both sides use. x runs from 8 to 311 and y from 8 to
// 171, so even an 8-pixel panel ends inside the 320 x 180 view. Sprite 100 lands at x = 8 + 700 %
// 304 = 100 and y = 8 + 300 % 164 = 144.
void SpritePlace(int32_t i, float* x, float* y)
{
    *x = static_cast<float>(8 + (i * 7) % (kWidth - 16));
    *y = static_cast<float>(8 + (i * 3) % (kHeight - 16));
}

// Whole degrees from 0 to 359, repeating every 360 sprites; sprite 725 is turned by 5.
float SpriteAngle(int32_t i)
{
    return static_cast<float>(i % 360);
}

// Draws sprites first up to but not including last, so that SpriteBuildOnly can work in slices.
// The scales must agree with RawBuild: 1.5 makes a side of 6 pixels, and 2 makes the panel 8 x 8.
void SpriteBuild(Kind kind, int32_t first, int32_t last)
{
    for (int32_t i = first; i < last; ++i)
    {
        float x, y;
        SpritePlace(i, &x, &y);
        if (kind == Kind::Transformed)
            g_sprite.Draw(0xFFFFFF, 0, x, y, 1.5f, 1.5f, SpriteAngle(i), 1);
        else if (kind == Kind::Simple)
            g_sprite.DrawSimple(0, x, y);
        else
            g_panel.Draw(0xFFFFFF, 0, x, y, 2, 2, 0, 1);
    }
}

void SpriteFrame(Kind kind)
{
    SpriteBuild(kind, 0, kSprites);
    // Sends what is still waiting in the batch. Finish then waits for GL, so that this frame's
    // work isn't charged to the next one.
    GR_Batch_Flush();
    g_GL.Finish();
}

// The vertices only: the batch is emptied undrawn before it fills up.
void SpriteBuildOnly(Kind kind)
{
    // Sized for the worst case of 54 vertices a sprite, less one sprite to spare: a limit of
    // 16,384 gives 303 - 1 = 302 sprites, or 16,308 vertices. The lower bound of 1 keeps the loop
    // moving forward if the limit is small.
    const int32_t step = std::max(1, GR_Batch_GetMaxVerts() / 54 - 1);
    for (int32_t first = 0; first < kSprites; first += step)
    {
        SpriteBuild(kind, first, std::min(kSprites, first + step));
        GR_Batch_Reset();
    }
}

// Writes one quad as two triangles, corners 0-1-2 and 2-3-0, going round from the top left. The
// caller must have room for six vertices; the returned pointer is where the next quad starts.
GRVertex24* RawQuad(GRVertex24* v, const float c[8], float u0, float v0, float u1, float v1)
{
    const uint32_t w = 0xFFFFFFFFu;
    v[0] = {c[0], c[1], 0, w, u0, v0};
    v[1] = {c[2], c[3], 0, w, u1, v0};
    v[2] = {c[4], c[5], 0, w, u1, v1};
    v[3] = v[2];
    v[4] = {c[6], c[7], 0, w, u0, v1};
    v[5] = v[0];
    return v + 6;
}

// Lists the corners of an upright rectangle in the order RawQuad expects and moves *v on by six
// vertices.
void RawRect(GRVertex24** v, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1)
{
    const float c[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    *v = RawQuad(*v, c, u0, v0, u1, v1);
}

void RawBuild(Kind kind)
{
    // Nine cells of two triangles make 54 vertices. The resize gives the exact total up front, so
    // the raw pointer taken below stays valid and the loop fills every element.
    const size_t perSprite = kind == Kind::NineSlice ? 54 : 6;
    g_rawVertices.resize(kSprites * perSprite);
    GRVertex24* v = g_rawVertices.data();
    // The sprite covers 4 of the page's 32 pixels, so its texture coordinates end at 0.125 both
    // ways.
    const float u1 = kSide / 32;
    for (int32_t i = 0; i < kSprites; ++i)
    {
        float x, y;
        SpritePlace(i, &x, &y);
        if (kind == Kind::Transformed)
        {
            const float radians = SpriteAngle(i) * 3.1415927f / 180.0f;
            const float c = std::cos(radians), s = std::sin(radians), side = kSide * 1.5f;
            const float dx[4] = {0, side, side, 0}, dy[4] = {0, 0, side, side};
            float corners[8];
            for (int32_t k = 0; k < 4; ++k)
            {
                // Turns each corner about the sprite's top left, with y pointing down, so a
                // positive angle goes anticlockwise on screen. At 90 degrees the corner (6, 0)
                // moves to (0, -6), straight up.
                corners[2 * k] = x + c * dx[k] + s * dy[k];
                corners[2 * k + 1] = y - s * dx[k] + c * dy[k];
            }
            v = RawQuad(v, corners, 0, 0, u1, u1);
        }
        else if (kind == Kind::Simple)
            RawRect(&v, x, y, x + kSide, y + kSide, 0, 0, u1, u1);
        else
        {
            // Borders of one pixel at their size, the rest stretched to 8 x 8.
            const float xs[4] = {x, x + 1, x + 7, x + 8}, ys[4] = {y, y + 1, y + 7, y + 8};
            // The cuts in the texture are at 1 and 3 of 4 pixels, while those on screen are at 1
            // and 7 of 8: the two middle pixels stretch to six. The texture is square, so the same
            // list serves rows and columns.
            const float us[4] = {0, 1.0f / 32, 3.0f / 32, u1};
            for (int32_t r = 0; r < 3; ++r)
                for (int32_t col = 0; col < 3; ++col)
                    RawRect(&v, xs[col], ys[r], xs[col + 1], ys[r + 1], us[col], us[r], us[col + 1],
                            us[r + 1]);
        }
    }
}

void RawFrame(Kind kind)
{
    // The vertices are worked out anew each frame, as the sprite side does, so both times include
    // the CPU transform.
    RawBuild(kind);
    g_GL.UseProgram(g_rawProgram);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(g_rawVertices.data());
    for (GLuint a = 0; a < 3; ++a)
        g_GL.EnableVertexAttribArray(a);
    // The three attributes share a 24-byte vertex: position at 0, colour at 12, texture coordinate
    // at 16. These are addresses in client memory, which GL takes as such while no array buffer is
    // bound, and g_rawVertices must not be resized before the draws are made.
    g_GL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, base);
    // Normalised, so the colour bytes 0 to 255 reach the shader as 0 to 1.
    g_GL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, base + 12);
    g_GL.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, base + 16);
    // u_Texture is not set anywhere, and a sampler starts at 0 after linking, so the texture has
    // to be on unit 0.
    g_GL.ActiveTexture(GL_TEXTURE0);
    g_GL.BindTexture(GL_TEXTURE_2D, g_rawTexture);
    const int32_t count = static_cast<int32_t>(g_rawVertices.size());
    for (int32_t first = 0; first < count; first += kRawCallVertices)
        g_GL.DrawArrays(GL_TRIANGLES, first, std::min(kRawCallVertices, count - first));
    // Left enabled, these arrays would still point into g_rawVertices during later draws that
    // don't set them.
    for (GLuint a = 0; a < 3; ++a)
        g_GL.DisableVertexAttribArray(a);
    // The engine keeps its own record of the program and texture in use: give them back.
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    CGLTexture* engineTexture = Texture_GetStageTexture(0);
    g_GL.BindTexture(GL_TEXTURE_2D, engineTexture != nullptr ? engineTexture->glName : 0);
    g_GL.Finish();
}

// Doesn't check the compile itself: a shader that failed to compile makes the link fail, and the
// callers test that.
GLuint RawShader(GLenum stage, const char* text)
{
    const GLuint shader = g_GL.CreateShader(stage);
    g_GL.ShaderSource(shader, 1, &text, nullptr);
    g_GL.CompileShader(shader);
    return shader;
}

bool RawSetUp(const std::vector<uint32_t>& pixels)
{
    const char* vertex = "uniform mat4 u_Matrix;\nattribute vec3 a_Position;\nattribute vec4 a_Colour;\n"
                         "attribute vec2 a_Texcoord;\nvarying vec4 v_Colour;\nvarying vec2 v_Texcoord;\n"
                         "void main() { gl_Position = u_Matrix * vec4(a_Position, 1.0); v_Colour = a_Colour; "
                         "v_Texcoord = a_Texcoord; }\n";
    const char* fragment =
        "precision mediump float;\nuniform sampler2D u_Texture;\nvarying vec4 v_Colour;\n"
        "varying vec2 v_Texcoord;\nvoid main() { gl_FragColor = v_Colour * texture2D(u_Texture, "
        "v_Texcoord); }\n";
    g_rawProgram = g_GL.CreateProgram();
    g_GL.AttachShader(g_rawProgram, RawShader(GL_VERTEX_SHADER, vertex));
    g_GL.AttachShader(g_rawProgram, RawShader(GL_FRAGMENT_SHADER, fragment));
    g_GL.LinkProgram(g_rawProgram);
    GLint linked = 0;
    g_GL.GetProgramiv(g_rawProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return false;
    // The loop below uses locations 0, 1 and 2, which the linker gives these attributes.
    if (g_GL.GetAttribLocation(g_rawProgram, "a_Position") != 0 ||
        g_GL.GetAttribLocation(g_rawProgram, "a_Colour") != 1 ||
        g_GL.GetAttribLocation(g_rawProgram, "a_Texcoord") != 2)
    {
        std::fprintf(stderr, "bench_SpriteDraw: unexpected attribute locations\n");
        return false;
    }
    // A uniform is set on the program in use, so the raw program is made current for a moment. The
    // value stays with the program, which is why RawFrame doesn't set it again.
    g_GL.UseProgram(g_rawProgram);
    // Room pixels to clip space, y down.
    const float matrix[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // The matrix is stored by columns, with the offsets in its last four values. x = 0 and 320 go
    // to -1 and 1, y = 0 and 180 to 1 and -1.
    g_GL.UniformMatrix4fv(g_GL.GetUniformLocation(g_rawProgram, "u_Matrix"), 1, GL_FALSE, matrix);
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    g_GL.GenTextures(1, &g_rawTexture);
    g_GL.BindTexture(GL_TEXTURE_2D, g_rawTexture);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The default minifying filter needs mipmaps, and this texture has one level; without this
    // line it would be incomplete and sample as black.
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_GL.BindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// --- the vector case --------------------------------------------------------------------------------

constexpr int32_t kVectorGrid = 100;
// 5,461 whole triangles. The 58,806 vertices of the shape take four calls, the last with 9,657.
constexpr int32_t kRawTriangleCallVertices = 16383;
CSprite g_vector;
std::vector<float> g_vectorPositions; // twips, three per triangle
std::vector<GRVertex16> g_rawTriangles;
GLuint g_rawColourProgram = 0;

// Builds the grid once and gives it to both sides: as a payload loaded into g_vector, and as a
// flat list of triangle corners for raw GL. It appends to g_vectorPositions, so a second call
// would double the raw side's work.
bool VectorSetUp()
{
    datafile::VectorMeshData mesh;
    mesh.fillStyle = 0;
    for (int32_t r = 0; r < kVectorGrid; ++r)
        for (int32_t c = 0; c < kVectorGrid; ++c)
        {
            // Twenty twips to a pixel. The last column lies at 10 + 297 = 307 pixels and the last
            // row at 5 + 168.3 = 173.3, so the whole shape is within the view.
            mesh.fillVertices.push_back(20.0f * (10 + 3.0f * c));
            mesh.fillVertices.push_back(20.0f * (5 + 1.7f * r));
        }
    for (int32_t r = 0; r + 1 < kVectorGrid; ++r)
        for (int32_t c = 0; c + 1 < kVectorGrid; ++c)
        {
            // a and b are neighbours in one row, d and e the points below them. The first cell has
            // 0, 1, 100 and 101 and gives the triangles 0-1-101 and 0-101-100.
            const uint32_t a = static_cast<uint32_t>(r * kVectorGrid + c), b = a + 1, d = a + kVectorGrid, e = d + 1;
            mesh.fillTriangles.insert(mesh.fillTriangles.end(), {a, b, e, a, e, d});
        }
    // Resolves the indices now, so the raw loop reads its corners in drawing order: 58,806 x, y
    // pairs.
    for (uint32_t index : mesh.fillTriangles)
    {
        g_vectorPositions.push_back(mesh.fillVertices[2 * index]);
        g_vectorPositions.push_back(mesh.fillVertices[2 * index + 1]);
    }
    datafile::SWFPayload payload;
    datafile::SWFItemData shape;
    shape.groups = {datafile::VectorGroup{{datafile::VectorSolidFill(0xFF808080)}, {}, {mesh}}};
    payload.items = {shape};
    // In twips like the mesh: 6,400 by 3,600 is the 320 x 180 view.
    payload.bounds = {0, 320 * 20, 0, 180 * 20};
    payload.frames = {datafile::SWFFrameData{{0, 320 * 20, 0, 180 * 20}, {datafile::SWFObjectData{}}}};
    const std::vector<uint8_t> bytes = datafile::SWFPayloadBytes(payload);
    g_vector.name = "spr_vector_bench";
    g_vector.type = SPRITE_TYPE_VECTOR;
    if (!g_vector.LoadSWF(bytes.data(), static_cast<uint32_t>(bytes.size()), 0, 0)) return false;

    const char* vertex = "uniform mat4 u_Matrix;\nattribute vec3 a_Position;\nattribute vec4 a_Colour;\n"
                         "varying vec4 v_Colour;\n"
                         "void main() { gl_Position = u_Matrix * vec4(a_Position, 1.0); v_Colour = a_Colour; }\n";
    const char* fragment = "precision mediump float;\nvarying vec4 v_Colour;\nvoid main() { gl_FragColor = v_Colour; }\n";
    // A second program without a texture, as these vertices carry just position and colour.
    g_rawColourProgram = g_GL.CreateProgram();
    g_GL.AttachShader(g_rawColourProgram, RawShader(GL_VERTEX_SHADER, vertex));
    g_GL.AttachShader(g_rawColourProgram, RawShader(GL_FRAGMENT_SHADER, fragment));
    g_GL.LinkProgram(g_rawColourProgram);
    GLint linked = 0;
    g_GL.GetProgramiv(g_rawColourProgram, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) return false;
    // The loop below uses locations 0 and 1, which the linker gives these attributes.
    if (g_GL.GetAttribLocation(g_rawColourProgram, "a_Position") != 0 ||
        g_GL.GetAttribLocation(g_rawColourProgram, "a_Colour") != 1)
    {
        std::fprintf(stderr, "bench_SpriteDraw: unexpected attribute locations\n");
        return false;
    }
    g_GL.UseProgram(g_rawColourProgram);
    const float matrix[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    g_GL.UniformMatrix4fv(g_GL.GetUniformLocation(g_rawColourProgram, "u_Matrix"), 1, GL_FALSE, matrix);
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    return true;
}

// Drawn at 0, 0 with scale 1 and no turn, so the shape lands where RawTrianglesBuild puts its
// corners. The flush sends the triangles still waiting in the batch.
void VectorFrame()
{
    g_vector.Draw(0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    GR_Batch_Flush();
    g_GL.Finish();
}

// A single sprite can't be split into slices as SpriteBuildOnly does, so the reset drops just what
// is left in the batch after the draw.
void VectorBuildOnly()
{
    g_vector.Draw(0xFFFFFF, 0, 0, 0, 1, 1, 0, 1);
    GR_Batch_Reset();
}

// The same triangles through the same matrix (twips to pixels), with the fill colour.
void RawTrianglesBuild()
{
    const size_t count = g_vectorPositions.size() / 2;
    g_rawTriangles.resize(count);
    // 0.05 is 1/20 and takes twips back to pixels: 6,140 becomes 307. The other terms are zero but
    // still stand in the sum, in the form of a general 2D transform.
    const float m0 = 0.05f, m5 = 0.05f, m4 = 0, m1 = 0, m12 = 0, m13 = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const float x = g_vectorPositions[2 * i], y = g_vectorPositions[2 * i + 1];
        g_rawTriangles[i] = {m0 * x + m4 * y + m12, m1 * x + m5 * y + m13, 0, 0xFE7F7F7Fu};
    }
}

void RawTrianglesFrame()
{
    RawTrianglesBuild();
    g_GL.UseProgram(g_rawColourProgram);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(g_rawTriangles.data());
    for (GLuint a = 0; a < 2; ++a)
        g_GL.EnableVertexAttribArray(a);
    // A 16-byte vertex here: position at 0, colour at 12. As in RawFrame, the pointers are to
    // client memory and need the vector to stay put until the draws are made.
    g_GL.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 16, base);
    g_GL.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16, base + 12);
    const int32_t count = static_cast<int32_t>(g_rawTriangles.size());
    for (int32_t first = 0; first < count; first += kRawTriangleCallVertices)
        g_GL.DrawArrays(GL_TRIANGLES, first, std::min(kRawTriangleCallVertices, count - first));
    for (GLuint a = 0; a < 2; ++a)
        g_GL.DisableVertexAttribArray(a);
    // No texture was bound here, so the program is the one thing to give back.
    g_GL.UseProgram(ShaderManager_GetProgramInUse());
    g_GL.Finish();
}

} // namespace

int main()
{
    if (!Bench_StartGL("bench_SpriteDraw", kWidth, kHeight)) return 1;
    // Sets the engine's view to the same 320 x 180 area that the raw matrix covers, so both sides
    // draw at the same places.
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);
    // All white and opaque, so sampling leaves the vertex colour as it is. The same pixels go into
    // the engine's page and the raw texture.
    const std::vector<uint32_t> pixels(32 * 32, 0xFFFFFFFFu);
    const int32_t page = GR_Texture_Create(32, 32, reinterpret_cast<const uint8_t*>(pixels.data()),
                                           static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    if (page < 0 || !RawSetUp(pixels)) return 1;
    // A 4 x 4 cell at the page's top left, the same pixels that the raw side reads with
    // coordinates up to 0.125.
    g_item = {0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
    for (CSprite* s : {&g_sprite, &g_panel})
    {
        s->name = "spr_bench";
        s->width = s->height = static_cast<int32_t>(kSide);
        s->frameCount = 1;
        s->frameItems = {&g_item};
        s->ComputeBoundingRadius();
    }
    g_nine = new CNineSliceData();
    // Borders of one pixel all round leave a 2 x 2 middle to stretch, which is the layout that
    // RawBuild writes out by hand.
    g_nine->left = g_nine->top = g_nine->right = g_nine->bottom = 1;
    g_nine->enabled = true;
    g_panel.SetNineSlice(g_nine);

    // Takes in the six full-frame sprite cases, three kinds with culling on and off. The
    // vertices-only and vector ratios don't enter it.
    double worst = 0;
    for (Kind kind : {Kind::Transformed, Kind::Simple, Kind::NineSlice})
        for (bool cullOff : {false, true})
        {
            // Changes the sprite side alone; raw GL has no culling but is measured again, so each
            // ratio comes from runs made close together.
            GR_SetSpriteCullOff(cullOff);
            // The machine is shared: the best of five interleaved runs of each side.
            double mine = 1e9, raw = 1e9;
            for (int32_t run = 0; run < 5; ++run)
            {
                mine = std::min(mine, Bench_CpuSecondsPerFrame([kind] { SpriteFrame(kind); }, 8));
                raw = std::min(raw, Bench_CpuSecondsPerFrame([kind] { RawFrame(kind); }, 8));
            }
            std::printf("%d sprites a frame, %s, culling %s\n", kSprites, KindName(kind),
                        cullOff ? "off" : "on");
            std::printf("  sprite draw: %.1f us CPU per frame\n", mine * 1e6);
            std::printf("  raw GL:      %.1f us CPU per frame\n", raw * 1e6);
            std::printf("  ratio sprite draw / raw GL: %.2f\n", mine / raw);
            worst = std::max(worst, mine / raw);
            // Without the GL work: the CPU cost of the vertices alone.
            {
                double mineBuild = 1e9, rawBuild = 1e9;
                for (int32_t run = 0; run < 5; ++run)
                {
                    mineBuild = std::min(mineBuild, Bench_CpuSecondsPerFrame([kind] { SpriteBuildOnly(kind); }, 8));
                    // RawBuild makes no GL calls, so it is the direct counterpart of filling the
                    // batch and dropping it.
                    rawBuild = std::min(rawBuild, Bench_CpuSecondsPerFrame([kind] { RawBuild(kind); }, 8));
                }
                std::printf("  vertices only: %.1f us / %.1f us, ratio %.2f\n", mineBuild * 1e6,
                            rawBuild * 1e6, mineBuild / rawBuild);
            }
        }
    std::printf("largest ratio: %.2f (aim: at most 1.10)\n", worst);
    // Runs after the sprite cases, with culling still switched off by their last pass; it is
    // switched back on at the end.
    if (!VectorSetUp()) return 1;
    {
        double mine = 1e9, raw = 1e9, mineBuild = 1e9, rawBuild = 1e9;
        for (int32_t run = 0; run < 5; ++run)
        {
            // Twenty frames a measurement instead of eight. The four measurements take turns
            // within each run, so a busy spell on the machine is shared among them.
            mine = std::min(mine, Bench_CpuSecondsPerFrame([] { VectorFrame(); }, 20));
            raw = std::min(raw, Bench_CpuSecondsPerFrame([] { RawTrianglesFrame(); }, 20));
            mineBuild = std::min(mineBuild, Bench_CpuSecondsPerFrame([] { VectorBuildOnly(); }, 20));
            rawBuild = std::min(rawBuild, Bench_CpuSecondsPerFrame([] { RawTrianglesBuild(); }, 20));
        }
        std::printf("one vector sprite of %d fill vertices (%zu triangle vertices) a frame\n",
                    kVectorGrid * kVectorGrid, g_vectorPositions.size() / 2);
        std::printf("  vector draw: %.1f us CPU per frame\n", mine * 1e6);
        std::printf("  raw GL:      %.1f us CPU per frame\n", raw * 1e6);
        std::printf("  ratio vector draw / raw GL: %.2f\n", mine / raw);
        // One sprite's triangles do not fit the batch's buffer: the batch draws once on the way.
        std::printf("  vertices only (the batch draws once when its buffer fills): %.1f us / %.1f us, ratio %.2f\n",
                    mineBuild * 1e6, rawBuild * 1e6, mineBuild / rawBuild);
    }
    // Sprites, nine-slice data and textures are let go first, while the GL context they were made
    // in still exists; the renderer is shut down last.
    g_vector.Clear();
    GR_SetSpriteCullOff(false);
    g_panel.SetNineSlice(nullptr);
    GR_Texture_FreeAll();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
