// What a frame's drawing asks of GL, counted from the draws the engine submits, and the fill floor
// those pixels set. The counter is installed over the call table (`g_GL`) for the frames it counts
// and forwards every call to the driver unchanged; at each draw it reads the bound program's
// world-view-projection matrix, the position attribute's client array, the viewport, the scissor
// box, the target framebuffer, the blend switch and the engine's texture on stage 0, and sums the
// triangles' areas clipped to the target (a clear fills the target's viewport, or its scissor box).
// The floor fills the same number of pixels into targets of the same sizes with the same blend
// switch, by plain GL calls with one textured shader, and times them to the finish.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "host/GLTable.h"

// The figures of one kind of draw: into one target, with one program and one blend switch.
struct BenchPixelPass
{
    // Sums over all counted frames, as in the totals; the division by the frame count is left to
    // the readers. `composites` counts the draws whose stage-0 texture has a framebuffer of its
    // own, that is, draws that sample a surface.
    int64_t draws = 0, vertices = 0, fullTargetQuads = 0, composites = 0;
    // Geometric area after clipping, so it can be fractional, and pixels covered by several
    // triangles count once for each of them.
    double pixels = 0;
};

// Width and height are those of the viewport at the draw, so one framebuffer drawn into with two
// viewport sizes gives two passes.
struct BenchPixelKey
{
    uint32_t framebuffer = 0;
    int32_t width = 0, height = 0;
    uint32_t program = 0;
    bool blend = false;
    // Gives the ordering std::map needs. Members compare in declaration order, so the passes of
    // one framebuffer stay next to each other when they are printed.
    auto operator<=>(const BenchPixelKey&) const = default;
};

// Totals over the whole counting run. A draw whose geometry cannot be measured still adds to
// `draws`, `vertices` and the break counts, but not to the pixel figures.
struct BenchPixelCounts
{
    int64_t frames = 0;
    int64_t draws = 0, vertices = 0, clears = 0, fullTargetQuads = 0, composites = 0;
    // `blendPixels` is a part of `pixels`; `clearPixels` is kept apart and is not included in it.
    double pixels = 0, blendPixels = 0, clearPixels = 0;
    // Draws whose state differs from the draw before, by the first difference: target, program,
    // texture, blend switch or factors; "same state" breaks change none of them.
    int64_t breakTarget = 0, breakProgram = 0, breakTexture = 0, breakBlend = 0, breakSameState = 0;
    std::map<BenchPixelKey, BenchPixelPass> passes;
    // The targets cleared, by framebuffer, with the pixels each clear fills.
    std::map<uint32_t, std::pair<int64_t, double>> clearsByTarget;
    std::set<uint32_t> surfaces; // framebuffers drawn into other than the screen's
    // The default framebuffer's name as the graphics device gives it. Targets are compared with
    // this value, not with 0.
    uint32_t screen = 0;
};

namespace bench_pixels
{
// The arguments of the latest VertexAttribPointer call for one attribute index. Only the address
// is kept, so the vertices are read from the caller's memory when a draw comes.
struct AttribPointer
{
    const void* data = nullptr;
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    // True when an array buffer was bound at the call: `data` is then an offset into that buffer
    // and must not be dereferenced.
    bool inBuffer = false;
};
// -1 is also what GL returns for a name the program does not have, so one test covers both cases.
struct ProgramInfo
{
    GLint position = -1, matrix = -1;
};
// What two neighbouring draws are compared by. `any` stays false until the first draw, which
// therefore counts as no break.
struct DrawState
{
    uint32_t framebuffer = 0, program = 0, texture = 0;
    GLint blendFactors[4] = {};
    bool blend = false, any = false;
};
// The state the hooks share. They are plain functions in the GL table with no argument for a
// context, so it has to be reachable globally.
struct Counter
{
    // A copy of the table from before the hooks went in. Hooks must call GL through it: going
    // through `host::g_GL` would enter the hook again.
    host::GLTable real;
    BenchPixelCounts* counts = nullptr;
    AttribPointer attribs[16];
    std::map<uint32_t, ProgramInfo> programs;
    DrawState last;
};
inline Counter g_counter;

// A position in window pixels, in the same space as the viewport and the scissor box.
struct Point
{
    double x, y;
};

// The area of the triangle after clipping to the rectangle [x0, x1] x [y0, y1].
inline double ClippedArea(const Point (&triangle)[3], double x0, double y0, double x1, double y1)
{
    // Clips the polygon against one side of the rectangle after another (Sutherland-Hodgman). For
    // (0,0), (4,0), (0,4) in [0,2] x [0,2], the side x <= 2 leaves (0,0), (2,0), (2,2), (0,4), and
    // y <= 2 then turns (0,4) into (0,2), which gives an area of 4. The corner (2,2) comes out
    // twice there, which adds nothing to the area.
    std::vector<Point> poly(triangle, triangle + 3), next;
    auto clip = [&](auto inside, auto cross)
    {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i)
        {
            // The modulo closes the outline from the last corner to the first. A polygon clipped
            // away entirely skips the loop, so there is never a modulo by zero.
            const Point a = poly[i], b = poly[(i + 1) % poly.size()];
            const bool ia = inside(a), ib = inside(b);
            if (ia) next.push_back(a);
            // The crossing is computed only for an edge with its ends on different sides, so the
            // coordinate difference that `atX` and `atY` divide by is not zero.
            if (ia != ib) next.push_back(cross(a, b));
        }
        poly.swap(next);
    };
    auto atX = [](double x) {
        return [x](Point a, Point b) { return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](Point a, Point b) { return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    clip([=](Point p) { return p.x >= x0; }, atX(x0));
    clip([=](Point p) { return p.x <= x1; }, atX(x1));
    clip([=](Point p) { return p.y >= y0; }, atY(y0));
    clip([=](Point p) { return p.y <= y1; }, atY(y1));
    // Shoelace sum, twice the signed area. Its sign follows the winding, which a mirroring matrix
    // can flip, so the return takes the absolute value.
    double twice = 0;
    for (size_t i = 0; i < poly.size(); ++i)
    {
        const Point a = poly[i], b = poly[(i + 1) % poly.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice < 0 ? -twice / 2 : twice / 2;
}

// Runs before the draw is forwarded and only reads GL state. `indices` is null for an array draw,
// which starts at `first`; an indexed draw passes 0 there. The figures that need no geometry come
// first, so the early returns further down lose only the area.
inline void CountDraw(GLenum mode, GLsizei count, GLint first, const uint16_t* indices)
{
    Counter& c = g_counter;
    BenchPixelCounts& n = *c.counts;
    GLint program = 0, framebuffer = 0, viewport[4] = {}, box[4] = {};
    c.real.GetIntegerv(GL_CURRENT_PROGRAM, &program);
    c.real.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    c.real.GetIntegerv(GL_VIEWPORT, viewport);
    const bool scissor = c.real.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    if (scissor) c.real.GetIntegerv(GL_SCISSOR_BOX, box);
    DrawState state;
    state.framebuffer = static_cast<uint32_t>(framebuffer);
    state.program = static_cast<uint32_t>(program);
    // The engine's own record of the texture is used because it also tells whether the texture
    // belongs to a surface, which the GL binding alone does not.
    const CGLTexture* texture = Texture_GetStageTexture(0);
    state.texture = texture != nullptr ? texture->glName : 0;
    state.blend = c.real.IsEnabled(GL_BLEND) == GL_TRUE;
    c.real.GetIntegerv(GL_BLEND_SRC_RGB, &state.blendFactors[0]);
    c.real.GetIntegerv(GL_BLEND_DST_RGB, &state.blendFactors[1]);
    c.real.GetIntegerv(GL_BLEND_SRC_ALPHA, &state.blendFactors[2]);
    c.real.GetIntegerv(GL_BLEND_DST_ALPHA, &state.blendFactors[3]);
    state.any = true;
    // Only the first difference counts: a draw that changes both target and program is a target
    // break. Blend factors are compared only while blending is on, since they have no effect
    // otherwise.
    if (c.last.any)
    {
        if (state.framebuffer != c.last.framebuffer)
            ++n.breakTarget;
        else if (state.program != c.last.program)
            ++n.breakProgram;
        else if (state.texture != c.last.texture)
            ++n.breakTexture;
        else if (state.blend != c.last.blend ||
                 (state.blend &&
                  !std::equal(state.blendFactors, state.blendFactors + 4, c.last.blendFactors)))
            ++n.breakBlend;
        else
            ++n.breakSameState;
    }
    // Stored ahead of the early returns, so the next draw is compared with this one even if its
    // area is not measured. It is not reset between frames either, so the first draw of a frame is
    // compared with the last of the frame before.
    c.last = state;

    const BenchPixelKey key{state.framebuffer, viewport[2], viewport[3], state.program, state.blend};
    BenchPixelPass& pass = n.passes[key];
    ++pass.draws;
    ++n.draws;
    pass.vertices += count;
    n.vertices += count;
    if (state.framebuffer != n.screen) n.surfaces.insert(state.framebuffer);
    if (texture != nullptr && texture->framebuffer != TEXTURE_NO_NAME) ++pass.composites, ++n.composites;

    // The two locations are looked up once per program in a counting run, which spares later draws
    // the string lookups.
    auto found = c.programs.find(state.program);
    if (found == c.programs.end())
    {
        ProgramInfo info;
        info.position = c.real.GetAttribLocation(state.program, "in_Position");
        // Element 4 of the matrix array, the one the positions are multiplied by below.
        info.matrix = c.real.GetUniformLocation(state.program, "qf_Matrices[4]");
        found = c.programs.emplace(state.program, info).first;
    }
    const ProgramInfo& info = found->second;
    // The upper bound is the length of `attribs`. A program lacking either name cannot have its
    // vertices projected.
    if (info.position < 0 || info.position >= 16 || info.matrix < 0) return;
    const AttribPointer& at = c.attribs[info.position];
    // The corners are read straight from client memory as floats, which rules out buffer objects,
    // other component types and one-component positions.
    if (at.inBuffer || at.data == nullptr || at.type != GL_FLOAT || at.size < 2) return;
    // Points and lines have no triangle area to sum.
    if (mode != GL_TRIANGLES && mode != GL_TRIANGLE_STRIP && mode != GL_TRIANGLE_FAN) return;
    float m[16];
    c.real.GetUniformfv(state.program, info.matrix, m);
    // The scissor box can only shrink the viewport's rectangle. A viewport of 100 x 100 at (0,0)
    // with a 100 x 30 box at (50,20) leaves [50,100] x [20,50].
    double x0 = viewport[0], y0 = viewport[1], x1 = viewport[0] + viewport[2], y1 = viewport[1] + viewport[3];
    if (scissor)
    {
        x0 = std::max<double>(x0, box[0]), y0 = std::max<double>(y0, box[1]);
        x1 = std::min<double>(x1, box[0] + box[2]), y1 = std::min<double>(y1, box[1] + box[3]);
    }
    // Nothing can be filled here. Leaving also keeps `targetArea` above zero; with an area of 0
    // the full-target test below would hold for every pair.
    if (x1 <= x0 || y1 <= y0) return;
    // A stride of 0 means tightly packed in GL, so the real step is the size of the components: 12
    // bytes for three floats.
    const GLsizei stride = at.stride != 0 ? at.stride : static_cast<GLsizei>(at.size * sizeof(float));
    auto vertex = [&](GLsizei i)
    {
        const GLsizei index = indices != nullptr ? indices[i] : first + i;
        const float* p = reinterpret_cast<const float*>(static_cast<const char*>(at.data) + index * stride);
        const double x = p[0], y = p[1], z = at.size > 2 ? p[2] : 0;
        // GL returns the matrix column by column, so row `r` is made of m[r], m[4 + r], m[8 + r]
        // and m[12 + r].
        double clip[4];
        for (int r = 0; r < 4; ++r)
            clip[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
        // Dividing by w gives device coordinates from -1 to 1, which are then mapped to the
        // viewport: 0.5 in a viewport 200 wide at x = 0 lands on (0.5 + 1) / 2 * 200 = 150. A w of
        // 0 is replaced by 1 to avoid the division.
        const double w = clip[3] != 0 ? clip[3] : 1;
        return Point{viewport[0] + (clip[0] / w + 1) / 2 * viewport[2],
                     viewport[1] + (clip[1] / w + 1) / 2 * viewport[3]};
    };
    // The target here is the viewport already cut by the scissor box, so a quad filling the whole
    // scissor box counts as full-target.
    const double targetArea = (x1 - x0) * (y1 - y0);
    // Six vertices make two separate triangles, while a strip or fan of four makes two as well. A
    // strip or fan with fewer than three vertices gives zero or less, and the loop does not run.
    const GLsizei triangles = mode == GL_TRIANGLES ? count / 3 : count - 2;
    // Area of the even triangle of a pair, kept until its odd partner arrives. On a 100 x 50
    // target each half of a covering quad has 2500, and the sum of 5000 passes the limit of 4950;
    // the one percent leaves room for rounding. Pairs follow the order in the draw, so triangles 1
    // and 2 are never taken together.
    double pairArea = 0;
    for (GLsizei t = 0; t < triangles; ++t)
    {
        Point tri[3];
        if (mode == GL_TRIANGLES)
            tri[0] = vertex(3 * t), tri[1] = vertex(3 * t + 1), tri[2] = vertex(3 * t + 2);
        else if (mode == GL_TRIANGLE_STRIP)
            tri[0] = vertex(t), tri[1] = vertex(t + 1), tri[2] = vertex(t + 2);
        else
            tri[0] = vertex(0), tri[1] = vertex(t + 1), tri[2] = vertex(t + 2);
        const double area = ClippedArea(tri, x0, y0, x1, y1);
        pass.pixels += area;
        n.pixels += area;
        if (state.blend) n.blendPixels += area;
        // A quad is two triangles in a row; one that covers the target is a full-target pass.
        if (t % 2 == 0)
            pairArea = area;
        else if (pairArea + area >= 0.99 * targetArea)
            ++pass.fullTargetQuads, ++n.fullTargetQuads;
    }
}

inline void CountedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    CountDraw(mode, count, first, nullptr);
    g_counter.real.DrawArrays(mode, first, count);
}
inline void CountedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    // Only 16-bit indices are decoded, read as an array in client memory. A draw with another
    // index type is forwarded without entering any figure.
    if (type == GL_UNSIGNED_SHORT) CountDraw(mode, count, 0, static_cast<const uint16_t*>(indices));
    g_counter.real.DrawElements(mode, count, type, indices);
}
inline void CountedVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalised,
                                       GLsizei stride, const void* pointer)
{
    if (index < 16)
    {
        // Whether `pointer` is an address or a buffer offset depends on the array buffer bound at
        // this very call, not at the draw, so it has to be asked for now.
        GLint buffer = 0;
        g_counter.real.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
        g_counter.attribs[index] = AttribPointer{pointer, size, type, stride, buffer != 0};
    }
    g_counter.real.VertexAttribPointer(index, size, type, normalised, stride, pointer);
}
inline void CountedClear(GLbitfield mask)
{
    Counter& c = g_counter;
    // Clears of depth or stencil alone are forwarded but not counted.
    if ((mask & GL_COLOR_BUFFER_BIT) != 0)
    {
        GLint framebuffer = 0, viewport[4] = {}, box[4] = {};
        c.real.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        c.real.GetIntegerv(GL_VIEWPORT, viewport);
        double area = static_cast<double>(viewport[2]) * viewport[3];
        if (c.real.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE)
        {
            c.real.GetIntegerv(GL_SCISSOR_BOX, box);
            // The smaller of the two areas: with a 100 x 100 viewport, a 20 x 30 box counts 600
            // pixels, and a box larger than the viewport counts 10000.
            area = std::min(area, static_cast<double>(box[2]) * box[3]);
        }
        ++c.counts->clears;
        c.counts->clearPixels += area;
        auto& target = c.counts->clearsByTarget[static_cast<uint32_t>(framebuffer)];
        ++target.first;
        target.second += area;
    }
    c.real.Clear(mask);
}
} // namespace bench_pixels

// Counts the draws of `frames` calls of `frame` into `counts` (after one call uncounted, so that
// the counted ones start from the state a frame ends in).
template <typename Frame> void Bench_CountPixels(BenchPixelCounts* counts, int frames, Frame frame)
{
    using namespace bench_pixels;
    frame();
    *counts = BenchPixelCounts{};
    // Has to follow the reset of `counts`, which would wipe it, and precede the first counted
    // draw, which compares its target with it.
    counts->screen = GR_GetDefaultFramebuffer();
    // Drops the program locations, attribute pointers and last draw of an earlier run. Pointers
    // set before the hooks are in are unknown, so a draw is measured only if its position pointer
    // is set during the counted frames.
    g_counter = Counter{};
    // The table must be copied before any entry is replaced; otherwise the hooks would find
    // themselves in `real` and recurse.
    g_counter.real = host::g_GL;
    g_counter.counts = counts;
    host::g_GL.DrawArrays = CountedDrawArrays;
    host::g_GL.DrawElements = CountedDrawElements;
    host::g_GL.VertexAttribPointer = CountedVertexAttribPointer;
    host::g_GL.Clear = CountedClear;
    for (int i = 0; i < frames; ++i)
        frame();
    // Puts back the whole table at once, so later GL calls no longer reach the hooks or the
    // caller's `counts`.
    host::g_GL = g_counter.real;
    counts->frames = frames;
}

// The counts per frame, a few lines under `indent`: the totals, then each kind of draw.
inline void Bench_PrintPixelCounts(const char* indent, const BenchPixelCounts& n, int32_t screenWidth,
                                   int32_t screenHeight)
{
    // Zero frames divide by 1, so an empty count prints zeros instead of NaN.
    const double f = n.frames > 0 ? static_cast<double>(n.frames) : 1;
    const double screen =
        screenWidth > 0 && screenHeight > 0 ? static_cast<double>(screenWidth) * screenHeight : 1;
    // The "screens" figure is the overdraw: 2,457,600 pixels over 2 frames on a 960 x 640 screen
    // are 1,228,800 a frame, or 2.00 screens.
    std::printf(
        "%sdrawn per frame: %.0f draw calls, %.0f vertices, %.0f pixels filled = %.2f screens (%d x %d), "
        "%.0f of them blended (%.0f%%); %.0f clears of %.0f pixels; %.0f full-target quads; %zu surfaces "
        "drawn into, %.0f draws sampling a surface\n",
        indent, n.draws / f, n.vertices / f, n.pixels / f, n.pixels / f / screen, screenWidth, screenHeight,
        n.blendPixels / f, n.pixels > 0 ? 100 * n.blendPixels / n.pixels : 0.0, n.clears / f,
        n.clearPixels / f, n.fullTargetQuads / f, n.surfaces.size(), n.composites / f);
    // Every counted draw but the first of the run falls into exactly one of the five kinds, so
    // their sum over the run is the draws less one.
    std::printf(
        "%sbatch breaks per frame: %.0f (target %.0f, program %.0f, texture %.0f, blend %.0f, same state "
        "%.0f)\n",
        indent, (n.breakTarget + n.breakProgram + n.breakTexture + n.breakBlend + n.breakSameState) / f,
        n.breakTarget / f, n.breakProgram / f, n.breakTexture / f, n.breakBlend / f, n.breakSameState / f);
    // The ratio uses the pass's own viewport size, so a surface smaller than the screen is
    // measured against itself.
    for (const auto& [key, pass] : n.passes)
        std::printf("%s  into %s %u (%d x %d), program %u, blend %s: %.1f draws, %.0f vertices, %.0f pixels "
                    "(%.2f of the target), %.1f full-target quads, %.1f surface samplings\n",
                    indent, key.framebuffer == n.screen ? "the screen" : "surface", key.framebuffer,
                    key.width, key.height, key.program, key.blend ? "on" : "off", pass.draws / f,
                    pass.vertices / f, pass.pixels / f,
                    key.width * key.height > 0 ? pass.pixels / f / (key.width * key.height) : 0.0,
                    pass.fullTargetQuads / f, pass.composites / f);
    for (const auto& [framebuffer, clear] : n.clearsByTarget)
        std::printf("%s  clears of %s %u: %.1f a frame, %.0f pixels\n", indent,
                    framebuffer == n.screen ? "the screen" : "surface", framebuffer, clear.first / f,
                    clear.second / f);
}

namespace bench_pixels
{
// The source must end in a null character, as no length is passed. The caller owns the shader and
// deletes it.
inline GLuint FloorShader(const host::GLTable& gl, GLenum kind, const char* source)
{
    const GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    return shader;
}
} // namespace bench_pixels

// The fill floor of the counted frames, in ms a frame: the same pixels per target size and blend
// switch (and the same clears), filled by whole-target quads of one textured shader (a 64 x 64
// texture, nearest, times the vertex colour; blended with the sprites' source-alpha factors) into
// framebuffers of the targets' sizes, each target's fill flushed and the whole timed to glFinish,
// the best of `runs`. The GL state it changes is put back.
inline double Bench_FillFloorMs(const BenchPixelCounts& n, int runs)
{
    using namespace bench_pixels;
    // The live table: once Bench_CountPixels has put it back, the calls made here do not enter its
    // counts.
    const host::GLTable& gl = host::g_GL;
    const double f = n.frames > 0 ? static_cast<double>(n.frames) : 1;
    GLint oldProgram = 0, oldFramebuffer = 0, oldTexture = 0, oldActive = 0, oldViewport[4] = {};
    GLint oldFactors[4] = {};
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &oldProgram);
    gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &oldFramebuffer);
    // The active unit is read before the switch to unit 0, because the texture binding query
    // answers for the active unit only.
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &oldActive);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.GetIntegerv(GL_TEXTURE_BINDING_2D, &oldTexture);
    gl.GetIntegerv(GL_VIEWPORT, oldViewport);
    gl.GetIntegerv(GL_BLEND_SRC_RGB, &oldFactors[0]);
    gl.GetIntegerv(GL_BLEND_DST_RGB, &oldFactors[1]);
    gl.GetIntegerv(GL_BLEND_SRC_ALPHA, &oldFactors[2]);
    gl.GetIntegerv(GL_BLEND_DST_ALPHA, &oldFactors[3]);
    const bool oldBlend = gl.IsEnabled(GL_BLEND) == GL_TRUE,
               oldScissor = gl.IsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    const bool oldDepth = gl.IsEnabled(GL_DEPTH_TEST) == GL_TRUE,
               oldCull = gl.IsEnabled(GL_CULL_FACE) == GL_TRUE;

    const GLuint program = gl.CreateProgram();
    const GLuint vs = FloorShader(
        gl, GL_VERTEX_SHADER,
        "attribute vec2 p; attribute vec2 uv; attribute vec4 c; varying vec2 v_uv; "
        "varying lowp vec4 v_c; void main() { v_uv = uv; v_c = c; gl_Position = vec4(p, 0.0, 1.0); }");
    const GLuint fs =
        FloorShader(gl, GL_FRAGMENT_SHADER,
                    "precision mediump float; uniform sampler2D t; varying vec2 v_uv; varying lowp vec4 v_c; "
                    "void main() { gl_FragColor = texture2D(t, v_uv) * v_c; }");
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    const GLint p = gl.GetAttribLocation(program, "p"), uv = gl.GetAttribLocation(program, "uv");
    const GLint c = gl.GetAttribLocation(program, "c");
    std::vector<uint32_t> texels(64 * 64);
    // The remainder stays below 0x7F000000, so the sum runs from 0x80FFFFFF to at most 0xFFFFFFFE
    // and does not wrap past 32 bits.
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0x80FFFFFFu + static_cast<uint32_t>(i * 2654435761u % 0x7F000000u);
    GLuint texture = 0;
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The texture has a single level, while GL's default minifying filter expects mipmaps and
    // would treat it as incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One framebuffer of each target's size; the screen's last, as the frame composes it.
    struct Fill
    {
        // One target's load for a single frame. `clears` is an average and can be fractional; the
        // two names belong to the stand-alone framebuffer made below, not to the engine's.
        int32_t width, height;
        double opaque = 0, blended = 0, clears = 0;
        GLuint framebuffer = 0, colour = 0;
    };
    std::map<uint32_t, Fill> byTarget;
    for (const auto& [key, pass] : n.passes)
    {
        // An existing entry is kept, so the passes of one framebuffer add up under the size of its
        // first key. For example, passes of 3000 and 1000 blended pixels with different programs
        // become one fill of 4000.
        Fill& fill = byTarget.try_emplace(key.framebuffer, Fill{key.width, key.height}).first->second;
        (key.blend ? fill.blended : fill.opaque) += pass.pixels / f;
    }
    // A framebuffer that was cleared but never drawn into has no entry here and is left out of the
    // floor.
    for (const auto& [framebuffer, clear] : n.clearsByTarget)
        if (auto it = byTarget.find(framebuffer); it != byTarget.end()) it->second.clears = clear.first / f;
    // Pointers into the map stay valid, since its nodes do not move and nothing is inserted from
    // here on.
    std::vector<Fill*> order;
    for (auto& [framebuffer, fill] : byTarget)
        if (framebuffer != n.screen) order.push_back(&fill);
    if (auto it = byTarget.find(n.screen); it != byTarget.end()) order.push_back(&it->second);
    for (Fill* fill : order)
    {
        gl.GenTextures(1, &fill->colour);
        gl.BindTexture(GL_TEXTURE_2D, fill->colour);
        // Null data allocates the storage without an upload. These textures are only drawn into,
        // never sampled, so they need no filter settings.
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fill->width, fill->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      nullptr);
        gl.GenFramebuffers(1, &fill->framebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, fill->framebuffer);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fill->colour, 0);
    }

    gl.UseProgram(program);
    // The loop above left the last target's colour texture bound; without this the shader would
    // sample that one, even while drawing into it.
    gl.BindTexture(GL_TEXTURE_2D, texture);
    // Scissor, depth test and culling could each drop pixels, and the fill would then be smaller
    // than the counted one.
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_CULL_FACE);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.EnableVertexAttribArray(static_cast<GLuint>(p));
    gl.EnableVertexAttribArray(static_cast<GLuint>(uv));
    gl.EnableVertexAttribArray(static_cast<GLuint>(c));
    struct Vertex
    {
        float x, y, u, v;
        uint32_t colour;
    };
    // Shared by all fills and cleared without giving up its memory, so after the untimed first
    // round the timed ones need not allocate.
    std::vector<Vertex> quads;
    // `pixels` of a `width` x `height` target as whole-target quads and a last one of the rest's height.
    auto fillPixels = [&](double pixels, int32_t width, int32_t height)
    {
        quads.clear();
        const double target = static_cast<double>(width) * height;
        // For 150,000 pixels on a 400 x 300 target, the first quad covers all 120,000; the second
        // gets part 0.25, so its top is at -1 + 2 * 0.25 = -0.5 and it fills the other 30,000.
        // Stopping at half a pixel keeps rounding residue from adding another quad.
        while (pixels > 0.5)
        {
            const double part = std::min(1.0, pixels / target);
            const float top = static_cast<float>(-1 + 2 * part);
            // Texture coordinates up to 8 repeat the texture eight times each way, by GL's default
            // wrap mode.
            const Vertex corners[4] = {{-1, -1, 0, 0, 0xC0FFFFFFu},
                                       {1, -1, 8, 0, 0xC0FFFFFFu},
                                       {-1, top, 0, 8, 0xC0FFFFFFu},
                                       {1, top, 8, 8, 0xC0FFFFFFu}};
            // Two triangles over the four corners, sharing the edge between corners 1 and 2.
            for (int k : {0, 1, 2, 2, 1, 3})
                quads.push_back(corners[k]);
            pixels -= part * target;
        }
        // Without vertices there is nothing to draw, and `quads[0]` below needs an element.
        if (quads.empty()) return;
        // The addresses are taken only after the last push_back, which may move the vector's
        // memory. All three attributes step through the same interleaved array.
        gl.VertexAttribPointer(static_cast<GLuint>(p), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quads[0].x);
        gl.VertexAttribPointer(static_cast<GLuint>(uv), 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), &quads[0].u);
        // Normalised: the four colour bytes reach the shader as 0 to 1.
        gl.VertexAttribPointer(static_cast<GLuint>(c), 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                               &quads[0].colour);
        gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    };
    auto once = [&]
    {
        for (Fill* fill : order)
        {
            gl.BindFramebuffer(GL_FRAMEBUFFER, fill->framebuffer);
            gl.Viewport(0, 0, fill->width, fill->height);
            // Rounds the average to whole clears: 1.5 a frame gives two, 0.4 gives none.
            for (int k = 0; k < static_cast<int>(fill->clears + 0.5); ++k)
                gl.Clear(GL_COLOR_BUFFER_BIT);
            // Opaque and blended pixels are filled apart because the blend switch changes what a
            // pixel costs.
            gl.Disable(GL_BLEND);
            fillPixels(fill->opaque, fill->width, fill->height);
            gl.Enable(GL_BLEND);
            fillPixels(fill->blended, fill->width, fill->height);
        }
        // Waits until GL has completed the work; without it the clock would mostly measure the
        // submission.
        gl.Finish();
    };
    // An untimed round first, so that first-use work and the growth of `quads` stay out of the
    // measurement.
    once();
    double best = 0;
    for (int r = 0; r < runs; ++r)
    {
        const auto start = std::chrono::steady_clock::now();
        once();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // The first run sets the value, so the starting 0 cannot win as the minimum. With `runs`
        // at 0 the result is 0.
        if (r == 0 || ms < best) best = ms;
    }

    // The arrays point into `quads`, which is freed on return; left enabled, a later draw could
    // read that memory.
    gl.DisableVertexAttribArray(static_cast<GLuint>(p));
    gl.DisableVertexAttribArray(static_cast<GLuint>(uv));
    gl.DisableVertexAttribArray(static_cast<GLuint>(c));
    for (Fill* fill : order)
    {
        gl.DeleteFramebuffers(1, &fill->framebuffer);
        gl.DeleteTextures(1, &fill->colour);
    }
    gl.DeleteTextures(1, &texture);
    // The program is still current here. GL only marks it for deletion and frees it, with its
    // attached shaders, once the next UseProgram replaces it.
    gl.DeleteProgram(program);
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    gl.UseProgram(static_cast<GLuint>(oldProgram));
    gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(oldFramebuffer));
    // Unit 0 is still active, and the saved binding is unit 0's, so it must go back before the
    // active unit is restored.
    gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(oldTexture));
    gl.ActiveTexture(static_cast<GLenum>(oldActive));
    gl.Viewport(oldViewport[0], oldViewport[1], oldViewport[2], oldViewport[3]);
    gl.BlendFuncSeparate(static_cast<GLenum>(oldFactors[0]), static_cast<GLenum>(oldFactors[1]),
                         static_cast<GLenum>(oldFactors[2]), static_cast<GLenum>(oldFactors[3]));
    (oldBlend ? gl.Enable : gl.Disable)(GL_BLEND);
    (oldScissor ? gl.Enable : gl.Disable)(GL_SCISSOR_TEST);
    (oldDepth ? gl.Enable : gl.Disable)(GL_DEPTH_TEST);
    (oldCull ? gl.Enable : gl.Disable)(GL_CULL_FACE);
    return best;
}
