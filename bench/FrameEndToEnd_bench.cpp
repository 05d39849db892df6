// The end-to-end frame, headless at 1280 x 720 in one pbuffer, each frame timed to glFinish (wall
// clock, best of five runs):
// 1. A generated room of 10,000 sprite instances from 4 texture pages drawn by the engine (straight
//    into the back buffer), beside a raw GLES2 renderer written here that draws the same quads with
//    the same images and an equivalent shader, one client array per page and glDrawArrays: ms per
//    frame, draw calls and the ratio (aim: at most 1.1).
// 2. The whole room: 10 layers, 1,000 instances, a 256 x 256 tilemap, 2 views, the application
//    surface kept in aspect, without and with one full-target filter (two full-screen passes): ms
//    per frame, draw calls, GL calls, allocations and surfaces made per frame in steady state (aim:
//    none).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "App/ES2Renderer.h"
#include "Background/Background_Main.h"
#include "Code/Code_Code.h"
#include "Code/Code_GC.h"
#include "DataFile/DataFileWriter.h"
#include "DataFile/ImageEncoders.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Room/Room_ApplicationSurface.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "host/Clock.h"
#include "host/GLRecorder.h"
#include "host/GLTable.h"
#include "host/Log.h"

using host::g_GL;

namespace
{
// The figure 1 arithmetic leans on these values: 10,000 sprites over 4 pages is exactly 2,500 a
// page, and both sides of the target exceed kSpriteSide, so the ranges that SpritePlacements draws
// positions from are positive.
constexpr int32_t kWidth = 1280, kHeight = 720;
constexpr int32_t kPages = 4, kSpriteSide = 32, kSprites = 10000;
// kMapSide counts cells, not pixels: at 16 pixels a tile the map is 4,096 pixels a side, larger
// than the 1280 x 720 room.
constexpr int32_t kLayers = 10, kInstances = 1000, kMapSide = 256;

// Mean wall time of one frame over `frames` calls, which must be more than 0. The frame function
// has to end in glFinish, as EngineFrame and RawFrame do, or the clock would stop with drawing
// still queued.
double FrameSeconds(void (*frame)(), int32_t frames)
{
    // One untimed frame first, so that work done just once, such as growing the vertex arrays,
    // stays out of the mean.
    frame();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

// One 32 x 32 image per page, each of its own colour with a darker border.
std::vector<uint8_t> SpritePixels(int32_t page)
{
    const uint32_t colours[kPages] = {0xFF2040E0u, 0xFF20C040u, 0xFFE04020u, 0xFFC0C0C0u};
    std::vector<uint8_t> rgba(static_cast<size_t>(kSpriteSide) * kSpriteSide * 4);
    for (int32_t y = 0; y < kSpriteSide; ++y)
        for (int32_t x = 0; x < kSpriteSide; ++x)
        {
            const bool border = x < 2 || y < 2 || x >= kSpriteSide - 2 || y >= kSpriteSide - 2;
            // The shift halves the four channels at once and the mask clears the bits that slide
            // in from the channel above: 0xFF2040E0 becomes 0x7F902070, then 0x7F102070. Alpha is
            // halved too, so the border blends with what lies behind it in both renderers.
            const uint32_t c = border ? (colours[page] >> 1) & 0xFF7F7F7Fu : colours[page];
            // Lowest byte first, which is the R, G, B, A order of the buffer: 0xFF2040E0 is stored
            // as E0 40 20 FF.
            for (int32_t k = 0; k < 4; ++k)
                rgba[(static_cast<size_t>(y) * kSpriteSide + x) * 4 + k] = static_cast<uint8_t>(c >> (8 * k));
        }
    return rgba;
}

// One sprite of figure 1. The raw renderer takes x, y as the top-left corner in pixels; `page`
// picks both the object in the engine's room and the texture in the raw renderer.
struct Placement
{
    int32_t x, y, page;
};
// The instances of figure 1, page by page (so that both renderers can batch by page).
std::vector<Placement> SpritePlacements()
{
    std::vector<Placement> placed;
    // The fixed seed makes each call return the same list, which is what lets SpriteRoomSetUp and
    // RawSetUp call this separately and still draw the same picture.
    std::mt19937 random(12);
    // The remainders keep each quad inside the target: x is at most 1247, so its right edge is at
    // most 1279. The page is a rising integer division: i = 2499 gives 9996 / 10000 = 0 and i =
    // 2500 gives 1, so each page gets one unbroken run of 2,500.
    for (int32_t i = 0; i < kSprites; ++i)
        placed.push_back({static_cast<int32_t>(random() % (kWidth - kSpriteSide)),
                          static_cast<int32_t>(random() % (kHeight - kSpriteSide)), i * kPages / kSprites});
    return placed;
}

// Sprites, pages and objects of a game: one object per page, drawing its sprite by default.
void WriteSprites(datafile::Writer& w, datafile::GameFile& g)
{
    // Item p covers the whole of page p, sprite p has item p as its one frame, and object p draws
    // sprite p. That shared index is why the rooms can use a page number directly as an instance's
    // objectIndex.
    std::vector<datafile::TexturePageItem> items;
    for (int16_t p = 0; p < kPages; ++p)
    {
        datafile::TexturePageItem item;
        item.sourceWidth = item.sourceHeight = item.targetWidth = item.targetHeight = kSpriteSide;
        item.boundingWidth = item.boundingHeight = kSpriteSide;
        item.page = p;
        items.push_back(item);
    }
    w.TPAG(items);
    std::vector<std::optional<datafile::SpriteEntry>> sprites;
    std::vector<std::optional<datafile::ObjectEntry>> objects;
    for (int32_t p = 0; p < kPages; ++p)
    {
        datafile::SpriteEntry s;
        s.name = "spr_" + std::to_string(p);
        s.width = s.height = kSpriteSide;
        s.bboxRight = s.bboxBottom = kSpriteSide - 1;
        s.frames = {w.ItemRef(static_cast<uint32_t>(p))};
        sprites.push_back(s);
        datafile::ObjectEntry o;
        o.name = "o_" + std::to_string(p);
        o.sprite = p;
        objects.push_back(o);
    }
    w.SPRT(sprites);
    std::vector<datafile::TextureEntry> pages;
    for (int32_t p = 0; p < kPages; ++p)
    {
        datafile::TextureEntry page;
        page.image = datafile::EncodePNG(SpritePixels(p), kSpriteSide, kSpriteSide);
        pages.push_back(page);
    }
    w.TXTR(pages);
    g.objects = objects;
}

// The bytes of the game now loaded, held at file scope so that they outlive StartGame. The next
// StartGame replaces them, so StopGame has to come between two games.
std::vector<uint8_t> g_file;

// Turns the room description into a running game and enters its first room. `nextId` must lie
// above the ids placed in the room, or an instance made later could share one: figure 1 places
// 100001 to 110000 and passes 110001. Returns false if loading fails or no room was entered.
bool StartGame(datafile::Writer& w, datafile::GameFile& g, int32_t nextId)
{
    datafile::WriteGame(w, g);
    g_file = w.Finish();
    if (!testgame::Load(g_file, testgame::Objects | testgame::Rooms | testgame::Textures | testgame::Sprites |
                                    testgame::Shaders | testgame::Effects))
        return false;
    // The id counter, the running flag, the pending room and the frame rate are global, so they
    // are set before Run_Start; otherwise the second game would begin with what the first one
    // left.
    Room_SetNextInstanceId(static_cast<uint32_t>(nextId));
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    Run_Start();
    return Run_Room != nullptr;
}

// Takes down what StartGame built, so that the next figure starts from empty lists. The game is
// ended first, while its room, instances and objects still exist. Backgrounds are not freed here;
// main does that once at the end.
void StopGame()
{
    EndGame();
    Instances_FreeAll();
    InstanceLists_Free();
    Room_Shutdown();
    ObjectLists_Free();
    Object_FreeAll();
    testgame::Remove();
    GR_Surface_FreeAll();
}

// What the engine is timed on: the effects' step and the room's drawing, with no instance step
// events and no buffer swap. Run_Room must be set.
void EngineFrame()
{
    EffectsManager::Step(Run_Room);
    DrawRoom();
    // Quads may still be waiting in the batch when DrawRoom returns. Without the flush, glFinish
    // would not wait for them and they would fall into the next frame's time.
    GR_Batch_Flush();
    g_GL.Finish();
}

// CPU time of the calling thread alone. Time spent blocked, or used by other threads such as a
// driver's, is not in it, so it can be well below the wall time of the same frames.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The two times start far too high so that the first run replaces them, and then keep the smallest
// run. The counts are not minima: each Measure overwrites them, so the last run's values are
// printed.
struct Figures
{
    double seconds = 1e9, cpuSeconds = 1e9;
    double drawCalls = 0, glCalls = 0, allocations = 0, surfaces = 0;
};

// Runs the frames three times over, because the ways of measuring disturb each other: once for
// time, once for allocations and once under the GL recorder. With frames = 10 that makes 11 + 10 +
// 10 engine frames. The caller repeats it to get the best times.
void Measure(Figures* f, int32_t frames)
{
    const double cpu = ThreadSeconds();
    f->seconds = std::min(f->seconds, FrameSeconds(EngineFrame, frames));
    // This clock also covers the untimed first frame of FrameSeconds, hence the division by frames
    // + 1: 11 for 10 timed frames.
    f->cpuSeconds = std::min(f->cpuSeconds, (ThreadSeconds() - cpu) / (frames + 1));
    // The recorder's own logging allocates: the engine's allocations are counted without it.
    const int64_t before = MemoryManager::AllocationCount();
    const int32_t surfacesBefore = GR_Surface_Count();
    for (int32_t i = 0; i < frames; ++i)
        EngineFrame();
    f->allocations = static_cast<double>(MemoryManager::AllocationCount() - before) / frames;
    // Built only after the allocation figure has been taken, and gone when the function returns,
    // so the next run's timed frames are not recorded.
    host::GLRecorder recorder;
    for (int32_t i = 0; i < frames; ++i)
        EngineFrame();
    f->drawCalls = static_cast<double>(recorder.Count("DrawArrays") + recorder.Count("DrawElements")) / frames;
    f->glCalls = static_cast<double>(recorder.Total()) / frames;
    // Framebuffers generated are added to the change in the surface count, so one that is made and
    // dropped again within a frame still shows.
    f->surfaces =
        static_cast<double>(recorder.Count("GenFramebuffers") + (GR_Surface_Count() - surfacesBefore)) / frames;
}

// ---- figure 1: the engine ------------------------------------------------------------------------

bool SpriteRoomSetUp()
{
    datafile::Writer w;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    g.header->windowWidth = kWidth, g.header->windowHeight = kHeight;
    WriteSprites(w, g);
    datafile::RoomEntry r;
    r.name = "rm_sprites";
    r.width = kWidth, r.height = kHeight;
    datafile::RoomLayer layer;
    layer.name = "instances";
    layer.id = 1;
    layer.type = 2;
    // The list comes page by page and is written to the layer in that order, the same order in
    // which the raw renderer fills its arrays.
    const std::vector<Placement> placed = SpritePlacements();
    for (int32_t i = 0; i < kSprites; ++i)
    {
        datafile::RoomInstance instance;
        instance.objectIndex = placed[static_cast<size_t>(i)].page;
        instance.id = 100001 + i;
        instance.x = placed[static_cast<size_t>(i)].x, instance.y = placed[static_cast<size_t>(i)].y;
        r.instances.push_back(instance);
        layer.instances.push_back(instance.id);
    }
    r.layers = {layer};
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    if (!StartGame(w, g, 100001 + kSprites)) return false;
    // With the application surface off the room goes straight into the back buffer, as the raw
    // frame does; with it on, the engine would pay for an extra full-screen copy.
    AppSurface_Enable(false);
    // Checks that each placed instance was really created; a shorter list would make the engine
    // look faster than it is.
    return Run_Room->m_activeInstances.count == kSprites;
}

// ---- figure 1: the raw renderer ------------------------------------------------------------------

struct RawVertex
{
    // 20 bytes: position in pixels, texture coordinates from 0 to 1, and four colour bytes.
    // RawFrame passes sizeof(RawVertex) as the stride and takes the attribute addresses from these
    // fields, so the layout can change without touching the offsets.
    float x, y, u, v;
    uint32_t colour;
};
// What RawSetUp makes once and RawFrame reuses. The vertex arrays stay here between frames so that
// their memory is kept.
struct RawRenderer
{
    GLuint program = 0;
    GLint position = -1, uv = -1, colour = -1, scale = -1, sampler = -1;
    GLuint textures[kPages] = {};
    std::vector<Placement> placed;
    std::vector<RawVertex> vertices[kPages];
};
RawRenderer g_raw;

// Does not read the compile status: a shader that failed to compile makes the link fail, and
// RawSetUp checks that.
GLuint RawCompile(GLenum stage, const char* text)
{
    const GLuint shader = g_GL.CreateShader(stage);
    g_GL.ShaderSource(shader, 1, &text, nullptr);
    g_GL.CompileShader(shader);
    return shader;
}

bool RawSetUp()
{
    // Maps pixels with y pointing down to clip space with y pointing up: with u_scale = (2/1280,
    // 2/720), pixel (0, 0) goes to (-1, 1) and (1280, 720) to (1, -1).
    const char* vertex = "attribute vec2 a_position; attribute vec2 a_uv; attribute vec4 a_colour;\n"
                         "uniform vec2 u_scale; varying vec2 v_uv; varying vec4 v_colour;\n"
                         "void main() { gl_Position = vec4(a_position.x * u_scale.x - 1.0, 1.0 - a_position.y * "
                         "u_scale.y, 0.0, 1.0); v_uv = a_uv; v_colour = a_colour; }\n";
    const char* fragment = "precision mediump float; uniform sampler2D u_texture; varying vec2 v_uv; varying vec4 "
                           "v_colour;\nvoid main() { gl_FragColor = texture2D(u_texture, v_uv) * v_colour; }\n";
    g_raw.program = g_GL.CreateProgram();
    g_GL.AttachShader(g_raw.program, RawCompile(GL_VERTEX_SHADER, vertex));
    g_GL.AttachShader(g_raw.program, RawCompile(GL_FRAGMENT_SHADER, fragment));
    g_GL.LinkProgram(g_raw.program);
    GLint linked = 0;
    g_GL.GetProgramiv(g_raw.program, GL_LINK_STATUS, &linked);
    if (linked == 0) return false;
    // Locations are settled by the link, so they are asked for only after it has succeeded.
    g_raw.position = g_GL.GetAttribLocation(g_raw.program, "a_position");
    g_raw.uv = g_GL.GetAttribLocation(g_raw.program, "a_uv");
    g_raw.colour = g_GL.GetAttribLocation(g_raw.program, "a_colour");
    g_raw.scale = g_GL.GetUniformLocation(g_raw.program, "u_scale");
    g_raw.sampler = g_GL.GetUniformLocation(g_raw.program, "u_texture");
    g_GL.GenTextures(kPages, g_raw.textures);
    for (int32_t p = 0; p < kPages; ++p)
    {
        const std::vector<uint8_t> pixels = SpritePixels(p);
        g_GL.BindTexture(GL_TEXTURE_2D, g_raw.textures[p]);
        // The texture has a single level, so the minifying filter must be one without mipmaps;
        // GL's default uses them and would leave the texture incomplete.
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSpriteSide, kSpriteSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels.data());
    }
    g_raw.placed = SpritePlacements();
    return true;
}

// What the raw frame changes of the GL state, put back afterwards so that the engine's caches of it
// stay true and the two renderers' runs can alternate.
struct RawSavedState
{
    GLint program = 0, texture = 0, activeTexture = 0, arrayBuffer = 0, framebuffer = 0;
    GLint viewport[4] = {}, blend[4] = {};
    GLboolean scissor = GL_FALSE, depth = GL_FALSE, blending = GL_FALSE;
    GLfloat clear[4] = {};
};

RawSavedState RawSave()
{
    RawSavedState s;
    g_GL.GetIntegerv(GL_CURRENT_PROGRAM, &s.program);
    // The active unit has to be read before unit 0 is selected, since that call overwrites it. The
    // texture saved next is therefore the one bound to unit 0, the unit RawFrame draws with.
    g_GL.GetIntegerv(GL_ACTIVE_TEXTURE, &s.activeTexture);
    g_GL.ActiveTexture(GL_TEXTURE0);
    g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture);
    g_GL.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &s.arrayBuffer);
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &s.framebuffer);
    g_GL.GetIntegerv(GL_VIEWPORT, s.viewport);
    g_GL.GetIntegerv(GL_BLEND_SRC_RGB, &s.blend[0]);
    g_GL.GetIntegerv(GL_BLEND_DST_RGB, &s.blend[1]);
    g_GL.GetIntegerv(GL_BLEND_SRC_ALPHA, &s.blend[2]);
    g_GL.GetIntegerv(GL_BLEND_DST_ALPHA, &s.blend[3]);
    g_GL.GetFloatv(GL_COLOR_CLEAR_VALUE, s.clear);
    s.scissor = g_GL.IsEnabled(GL_SCISSOR_TEST);
    s.depth = g_GL.IsEnabled(GL_DEPTH_TEST);
    s.blending = g_GL.IsEnabled(GL_BLEND);
    return s;
}

void RawEnable(GLenum cap, GLboolean on)
{
    if (on)
        g_GL.Enable(cap);
    else
        g_GL.Disable(cap);
}

void RawRestore(const RawSavedState& s)
{
    // The engine enables the arrays each draw needs, at that draw.
    for (GLint location : {g_raw.position, g_raw.uv, g_raw.colour})
        g_GL.DisableVertexAttribArray(static_cast<GLuint>(location));
    g_GL.UseProgram(static_cast<GLuint>(s.program));
    // Unit 0 is still active here, as RawFrame left it, so the saved texture returns to the unit
    // it was read from. Switching the active unit first could bind it to another one.
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture));
    g_GL.ActiveTexture(static_cast<GLenum>(s.activeTexture));
    g_GL.BindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(s.arrayBuffer));
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s.framebuffer));
    g_GL.Viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    g_GL.BlendFuncSeparate(static_cast<GLenum>(s.blend[0]), static_cast<GLenum>(s.blend[1]),
                           static_cast<GLenum>(s.blend[2]), static_cast<GLenum>(s.blend[3]));
    g_GL.ClearColor(s.clear[0], s.clear[1], s.clear[2], s.clear[3]);
    RawEnable(GL_SCISSOR_TEST, s.scissor);
    RawEnable(GL_DEPTH_TEST, s.depth);
    RawEnable(GL_BLEND, s.blending);
}

// The quads are written again every frame from the instance positions, as the engine does.
void RawFrame()
{
    // Saving and restoring lie inside the timed frame, so their cost is part of the raw renderer's
    // figure.
    const RawSavedState saved = RawSave();
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, GR_GetDefaultFramebuffer());
    g_GL.Viewport(0, 0, kWidth, kHeight);
    g_GL.Disable(GL_SCISSOR_TEST);
    g_GL.Disable(GL_DEPTH_TEST);
    g_GL.Enable(GL_BLEND);
    g_GL.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g_GL.ClearColor(0.75f, 0.75f, 0.75f, 1.0f);
    g_GL.Clear(GL_COLOR_BUFFER_BIT);
    g_GL.UseProgram(g_raw.program);
    const GLfloat scale[2] = {2.0f / kWidth, 2.0f / kHeight};
    g_GL.Uniform2fv(g_raw.scale, 1, scale);
    g_GL.Uniform1i(g_raw.sampler, 0);
    g_GL.ActiveTexture(GL_TEXTURE0);
    // With no buffer bound, glVertexAttribPointer takes its last argument as an address in client
    // memory. With one bound, the same argument would be read as an offset into that buffer.
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    // clear() keeps the capacity, so after the first frame the arrays are refilled without
    // allocating.
    for (std::vector<RawVertex>& v : g_raw.vertices)
        v.clear();
    const float s = kSpriteSide;
    for (const Placement& p : g_raw.placed)
    {
        const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
        std::vector<RawVertex>& v = g_raw.vertices[p.page];
        // Two triangles share the diagonal from the top-left to the bottom-right corner.
        // glDrawArrays has no indices, so those two corners are written twice: six vertices a
        // sprite.
        v.push_back({x, y, 0, 0, 0xFFFFFFFFu});
        v.push_back({x + s, y, 1, 0, 0xFFFFFFFFu});
        v.push_back({x + s, y + s, 1, 1, 0xFFFFFFFFu});
        v.push_back({x + s, y + s, 1, 1, 0xFFFFFFFFu});
        v.push_back({x, y + s, 0, 1, 0xFFFFFFFFu});
        v.push_back({x, y, 0, 0, 0xFFFFFFFFu});
    }
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_raw.position));
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_raw.uv));
    g_GL.EnableVertexAttribArray(static_cast<GLuint>(g_raw.colour));
    for (int32_t p = 0; p < kPages; ++p)
    {
        // &v[0] needs a page with at least one sprite, which SpritePlacements ensures. GL reads
        // the client arrays at the draw call, so the filling above has to be finished before the
        // pointers are taken: a later push_back could move the memory.
        const std::vector<RawVertex>& v = g_raw.vertices[p];
        g_GL.BindTexture(GL_TEXTURE_2D, g_raw.textures[p]);
        g_GL.VertexAttribPointer(static_cast<GLuint>(g_raw.position), 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), &v[0].x);
        g_GL.VertexAttribPointer(static_cast<GLuint>(g_raw.uv), 2, GL_FLOAT, GL_FALSE, sizeof(RawVertex), &v[0].u);
        // Normalised, so the colour byte 255 reaches the shader as 1.0 and white leaves the
        // texture unchanged.
        g_GL.VertexAttribPointer(static_cast<GLuint>(g_raw.colour), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(RawVertex),
                                 &v[0].colour);
        // 2,500 sprites of 6 vertices make 15,000 vertices a page, and the frame has four draw
        // calls.
        g_GL.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size()));
    }
    g_GL.Finish();
    RawRestore(saved);
}

// ---- figure 2 ------------------------------------------------------------------------------------

constexpr const char* kInvertVertex = "attribute vec3 in_Position; attribute vec4 in_Colour; attribute vec2 "
                                      "in_TextureCoord;\nuniform mat4 qf_Matrices[5]; varying vec2 v_uv;\n"
                                      "void main() { gl_Position = qf_Matrices[4] * vec4(in_Position, 1.0); v_uv = "
                                      "in_TextureCoord; }\n";
// Inverts the colour and multiplies it by alpha: an opaque red of 0.25 becomes 0.75, while a pixel
// with alpha 0 gives four zeros instead of turning white where the layer is empty.
constexpr const char* kInvertFragment = "precision mediump float; varying vec2 v_uv; uniform sampler2D "
                                        "qf_BaseTexture;\nvoid main() { vec4 c = texture2D(qf_BaseTexture, v_uv); "
                                        "gl_FragColor = vec4((vec3(1.0) - c.rgb) * c.a, c.a); }\n";

// Backing store for the tileset's frame table and the tilemap's cells. The engine objects are
// handed raw pointers into these vectors, so neither may be resized or emptied while the second
// room is in use.
std::vector<uint32_t> g_tileFrames, g_cells;

bool WholeRoomSetUp()
{
    datafile::Writer w;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    g.header->windowWidth = kWidth, g.header->windowHeight = kHeight;
    WriteSprites(w, g);
    datafile::ShaderEntry shader;
    shader.name = "_filter_invert_shader";
    shader.vertex = kInvertVertex;
    shader.fragment = kInvertFragment;
    shader.attributes = {"in_Position", "in_Colour", "in_TextureCoord"};
    w.SHDR({shader});
    datafile::RoomEntry r;
    r.name = "rm_whole";
    r.width = kWidth, r.height = kHeight;
    r.flags = 0x20000 | 1;
    for (int32_t v = 0; v < 2; ++v)
    {
        // Two views side by side, each at scale 1. View 0 shows room x from 0 to 640 in the left
        // half and view 1 shows 320 to 960 in the right half, so the strip from 320 to 640 is
        // drawn twice.
        datafile::RoomView view;
        view.enabled = 1;
        view.viewX = v * 320;
        view.viewWidth = 640, view.viewHeight = 720;
        view.portX = v * 640;
        view.portWidth = 640, view.portHeight = 720;
        r.views.push_back(view);
    }
    for (int32_t l = 0; l < kLayers; ++l)
    {
        datafile::RoomLayer layer;
        layer.name = "layer_" + std::to_string(l);
        layer.id = l + 1;
        layer.type = 2;
        // Depth grows with the index: layer_0 at 0 is the nearest and gets the filter, layer_9 at
        // 90 is the deepest and gets the tilemap.
        layer.depth = l * 10;
        r.layers.push_back(layer);
    }
    for (int32_t i = 0; i < kInstances; ++i)
    {
        datafile::RoomInstance placed;
        // Each layer gets 100 instances, and neighbours in its list differ in page: layer_0 holds
        // instances 0, 10, 20, 30 with pages 0, 2, 0, 2. In figure 1 the pages come in long runs;
        // here they are the harder case for batching.
        placed.objectIndex = i % kPages;
        placed.id = 100001 + i;
        // Fixed steps that wrap at the room's edges, so the picture is the same on each run:
        // instance 35 is at x = 1295 % 1280 = 15, y = 385.
        placed.x = (i * 37) % kWidth;
        placed.y = (i * 11) % kHeight;
        r.instances.push_back(placed);
        r.layers[static_cast<size_t>(i % kLayers)].instances.push_back(placed.id);
    }
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    AppSurface_Enable(true);
    // Three quarters of the window on each side and the same 16:9 shape, so the surface must be
    // scaled up to fill the window.
    AppSurface_SetSize(960, 540);
    if (!StartGame(w, g, 100001 + kInstances)) return false;

    // The tilemap on the deepest layer: a 64 x 64 image of 16 tiles of 16 pixels.
    std::vector<uint32_t> pixels(64 * 64);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u);
    const int32_t page = GR_Texture_Create(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                           static_cast<uint32_t>(pixels.size() * 4), 6, 0);
    if (page < 0) return false;
    auto* tileset = new CBackground;
    tileset->texture = page;
    tileset->width = tileset->height = 64;
    tileset->tileWidth = tileset->tileHeight = 16;
    // 64 / 16 = 4 columns, and 4 rows of them give the 16 tiles. With one frame per tile, the
    // table below maps each tile to itself.
    tileset->columns = 4;
    tileset->tileCount = 16;
    tileset->framesPerTile = 1;
    for (uint32_t i = 0; i < 16; ++i)
        g_tileFrames.push_back(i);
    // The pointer is taken after the last push_back, which could have moved the table.
    tileset->frames = g_tileFrames.data();
    auto* map = static_cast<CLayerTilemapElement*>(Layer_NewElement(LAYER_ELEMENT_TILEMAP));
    map->tileset_index = Background_Add(tileset, "ts_bench");
    std::mt19937 random(30);
    g_cells.resize(static_cast<size_t>(kMapSide) * kMapSide);
    // Gives 1 to 15: inside the 16 tiles and never 0. The fixed seed keeps the map the same
    // between runs.
    for (uint32_t& word : g_cells)
        word = 1 + random() % 15;
    map->width = map->height = kMapSide;
    map->tiles = g_cells.data();
    // This needs Run_Room, so the map is added after StartGame and is not part of the written
    // room.
    Layer_AddElement(Run_Room, Layer_FindByName(Run_Room, "layer_9"), map, true);
    return Run_Room->m_activeInstances.count == kInstances;
}

// The filter on the nearest layer, full-target (or taken off again).
void SetFilter(bool on)
{
    // Two records have to agree: the effect set on the layer and the layer's id in the room's
    // m_effectLayers. Both branches change the pair together. Needs the second room running, since
    // the layer is looked up by name there.
    CLayer* layer = Layer_FindByName(Run_Room, "layer_0");
    if (!on)
    {
        const RValue undefined;
        FX_SetLayerEffect(layer, &undefined);
        std::erase(Run_Room->m_effectLayers, layer->id);
        return;
    }
    // The name is that of the shader written by WholeRoomSetUp, "_filter_invert_shader", without
    // its ending.
    FXObject* object = FX_Create("_filter_invert");
    if (object == nullptr) std::fprintf(stderr, "bench_FrameEndToEnd: the filter was not made\n");
    RValue value;
    value.kind = VALUE_OBJECT;
    value.pObj = object;
    FX_SetLayerEffect(layer, &value);
    Run_Room->AddEffectLayer(layer->id);
}

void Print(const char* name, const Figures& f)
{
    std::printf("  %-22s %8.3f ms per frame (main thread %.3f ms), %6.1f draw calls, %7.1f GL calls, %.1f "
                "allocations, %.1f surfaces made per frame\n",
                name, f.seconds * 1e3, f.cpuSeconds * 1e3, f.drawCalls, f.glCalls, f.allocations, f.surfaces);
}
} // namespace

int main()
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    // The engine's console lines (start-up, the audio library left off) would bury the figures.
    host::Log_SetCapture([](std::string_view) {});
    InstanceIdMap_Init();
    host::Clock_SetTestTime(0);
    std::string error;
    // The GL context comes first: GR_D3D_Init and the set-up functions after it make GL calls.
    if (!ES2Renderer_CreateSurface(kWidth, kHeight, &error))
    {
        std::fprintf(stderr, "bench_FrameEndToEnd: %s\n", error.c_str());
        return 1;
    }
    // The graphics options keep the aspect ratio (0x10).
    if (!GR_D3D_Init(nullptr, kWidth, kHeight, 0x10)) return 1;
    // A garbage collection falling inside a timed frame would add its own time to it.
    GC_SetEnabled(false);

    // The two renderers alternate, so that a load on the machine falls on both alike.
    if (!SpriteRoomSetUp() || !RawSetUp()) return 1;
    Figures sprites;
    // Starts high for the same reason as the times in Figures: the first run always replaces it.
    double raw = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        Measure(&sprites, 10);
        raw = std::min(raw, FrameSeconds(RawFrame, 10));
    }
    // Counted in one extra frame after the timing, so that the recorder does not slow the timed
    // ones. The block ends the recording before the game is stopped.
    size_t rawDraws = 0;
    {
        host::GLRecorder recorder;
        RawFrame();
        rawDraws = recorder.Count("DrawArrays");
    }
    StopGame();

    if (!WholeRoomSetUp()) return 1;
    Figures plain, filtered;
    for (int32_t run = 0; run < 5; ++run)
    {
        // Both switches happen outside Measure, whose untimed first frame then absorbs what a
        // newly set filter makes on first use. The allocation and surface counts that follow are
        // thus those of the steady state.
        SetFilter(false);
        Measure(&plain, 10);
        SetFilter(true);
        Measure(&filtered, 10);
    }
    // The filter comes off while Run_Room still exists, because SetFilter looks its layer up
    // there.
    SetFilter(false);
    StopGame();


    std::printf("%d sprite instances from %d texture pages at %d x %d, to glFinish:\n", kSprites, kPages, kWidth,
                kHeight);
    std::printf("  engine:       %8.3f ms per frame (main thread %.3f ms), %6.1f draw calls\n", sprites.seconds * 1e3,
                sprites.cpuSeconds * 1e3, sprites.drawCalls);
    std::printf("  raw GLES2:    %8.3f ms per frame, %6zu draw calls\n", raw * 1e3, rawDraws);
    std::printf("  ratio engine / raw: %.2f (aim: at most 1.1)\n", raw > 0 ? sprites.seconds / raw : 0);
    std::printf("\nWhole room: %d layers, %d instances, a %d x %d tilemap, 2 views, application surface kept in "
                "aspect (aim: nothing allocated or made per frame):\n",
                kLayers, kInstances, kMapSide, kMapSide);
    Print("without a filter", plain);
    Print("with a full-target one", filtered);
    std::printf("  ratio with / without: %.2f\n", plain.seconds > 0 ? filtered.seconds / plain.seconds : 0);

    // Frees the tileset that WholeRoomSetUp added, before the graphics device goes; the surface
    // that carries the GL context is shut down last.
    Background_Free();
    GR_D3D_Shutdown();
    ES2Renderer_Shutdown();
    return 0;
}
