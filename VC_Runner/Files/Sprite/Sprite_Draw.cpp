// The draw entry points of CSprite: frame selection, the common early outs, view culling, and the
// dispatch of a frame to the texture-quad draws, the nine-slice draw, the vector draws or the
// skeleton road, with the
// numbered console line of each entry point and road when a frame cannot be drawn.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "Code/Code_Error.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Instance/Instance.h"
#include "Platform/ConsoleOutput.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"

// Turns a sprite, a fractional frame index and a placement into calls on the texture, nine-slice,
// vector or skeleton code. The entry points first reject sprites with nothing to draw, and the
// bitmap roads then wrap the index into the frame range. A bitmap frame comes from frameItems when
// that table has entries and otherwise from framePages, except in DrawPos, which needs frameItems.
// Draw, DrawInstance, DrawInstanceSimple and DrawSimple also test a sphere about the draw position
// against the view, and DrawGeneral tests one about its rectangle. This pointer and the skeleton
// callback are the state the draws share.
Instance* g_DrawingInstance = nullptr;

namespace
{
constexpr uint32_t kSpriteDrawWhite = 0xFFFFFFFF;
constexpr float kSpriteDrawDegToRad = 3.1415927f / 180.0f;

// Null until Sprite_SetSkeletonDraw installs a callback. While it is null, skeleton sprites draw
// nothing and print no failure line.
SpriteSkeletonDraw g_spriteSkeletonDraw = nullptr;

// SpriteDrawStateGuard pairs these entries with its saved values by position, and its loops use
// the literal counts 2 and 6. A change in either table's length needs the loops and the member
// arrays changed with it.
constexpr uint32_t kSpriteDrawGuardedSamplers[2] = {SS_ADDRESSU, SS_ADDRESSV};
constexpr uint32_t kSpriteDrawGuardedStates[6] = {RS_STENCILREF,  RS_STENCILENABLE,    RS_STENCILFUNC,
                                                  RS_STENCILPASS, RS_COLORWRITEENABLE, RS_ZWRITEENABLE};

// The failure lines, by number (0: the unnumbered line of Draw).
void SpriteDrawFailed(const CSprite* sprite, int32_t number)
{
    // A null name becomes an empty string, because a null pointer given to %s is undefined
    // behaviour.
    const char* name = sprite->name != nullptr ? sprite->name : "";
    if (number == 0)
        g_ConsoleOutput.Output("Error attempting to draw sprite %s\n", name);
    else
        g_ConsoleOutput.Output("Error attempting to draw sprite (%d) %s\n", number, name);
}

bool SpriteDrawIsVector(const CSprite* sprite)
{
    return sprite->type == SPRITE_TYPE_VECTOR || sprite->type == SPRITE_TYPE_SVG;
}

// Any type other than vector, SVG and skeleton counts as a bitmap, so a type value added later
// takes the texture road unless it is excluded here.
bool SpriteDrawIsBitmap(const CSprite* sprite)
{
    return !SpriteDrawIsVector(sprite) && sprite->type != SPRITE_TYPE_SKELETON;
}

// `whole` (already floored or truncated) reduced into [0, count), the remainder taking the
// dividend's sign and negative remainders moved up by the count.
int32_t SpriteDrawReduce(double whole, int32_t count)
{
    // NaN and infinity give frame 0, since fmod of an infinity is NaN and casting that to an
    // integer is undefined. A count of zero or less also stops here, before it can reach fmod or
    // turn the clamp's bounds around.
    if (!std::isfinite(whole) || count <= 0) return 0;
    double r = std::fmod(whole, static_cast<double>(count));
    // With a count of 4, a whole of 9 leaves 1, while -1 leaves -1 and is moved up to 3, the last
    // frame.
    if (r < 0) r += count;
    // The cast comes after the reduction, so an index far outside the int32_t range cannot
    // overflow it.
    return std::clamp(static_cast<int32_t>(r), 0, count - 1);
}

// Differs from Sprite_FrameOfIndex only for negative fractions. With 4 frames, -0.5 truncates to 0
// and gives frame 0, where the floor would give -1 and so frame 3. NaN fails the range test and
// ends as 0.
int32_t SpriteDrawTruncFrame(float imageIndex, int32_t count)
{
    if (imageIndex >= 0 && imageIndex < static_cast<float>(count)) return static_cast<int32_t>(imageIndex);
    return SpriteDrawReduce(std::trunc(static_cast<double>(imageIndex)), count);
}

// The common early outs: no frames, or a negative index while a sequence gives the frames.
bool SpriteDrawNothing(const CSprite* sprite, float imageIndex)
{
    // Without a frame sequence a negative index is let through, and the frame helpers wrap it back
    // from the end of the range.
    return sprite->frameCount < 1 || (imageIndex < 0 && sprite->frameSequence != nullptr);
}

// The frame's entry, null past the table (a damaged or cleared sprite).
TPageEntry* SpriteDrawItem(const CSprite* sprite, int32_t frame)
{
    // The sign test must come first, as a negative frame cast to size_t would become a huge index.
    // The entry itself may still be null and is handed on as it is.
    return frame >= 0 && static_cast<size_t>(frame) < sprite->frameItems.size() ? sprite->frameItems[frame]
                                                                                : nullptr;
}

// Returns -1 for a frame outside the table, so the caller still makes its page draw and reports a
// failure if that returns false.
int32_t SpriteDrawPage(const CSprite* sprite, int32_t frame)
{
    return frame >= 0 && static_cast<size_t>(frame) < sprite->framePages.size() ? sprite->framePages[frame]
                                                                                : -1;
}

// True when the sphere of `radius` (before the world scale) about (x, y, depth) can be seen; always
// with culling switched off.
bool SpriteDrawVisible(float x, float y, float radius)
{
    if (GR_GetSpriteCullOff()) return true;
    Matrix m;
    GR_Transform_GetMatrix(MATRIX_WORLD, &m);
    const float z = GR_GetDepth();
    // Moves the centre into world space by the row-vector convention, in which the translation
    // sits in m[12] to m[14]. The current draw depth serves as z, so a depth change can alter what
    // is culled.
    const float cx = x * m[0] + y * m[4] + z * m[8] + m[12];
    const float cy = x * m[1] + y * m[5] + z * m[9] + m[13];
    const float cz = x * m[2] + y * m[6] + z * m[10] + m[14];
    // The radius grows by the largest of the three axis lengths. Under a rotation with a uniform
    // scale of 2 each length is 2, so a radius of 16 is tested as 32.
    const float scale = std::max({std::sqrt(m[0] * m[0] + m[4] * m[4] + m[8] * m[8]),
                                  std::sqrt(m[1] * m[1] + m[5] * m[5] + m[9] * m[9]),
                                  std::sqrt(m[2] * m[2] + m[6] * m[6] + m[10] * m[10])});
    return Frustum_SphereVisible(GR_Transform_GetFrustumPlanes(), cx, cy, cz, radius * scale);
}

bool SpriteDrawVisibleScaled(const CSprite* sprite, float x, float y, float xscale, float yscale)
{
    // The absolute values keep mirrored sprites visible: a radius of 16 with xscale -2 and yscale
    // 1 gives 32, where a negative radius would reject spheres that are in view. No angle is
    // needed, because turning about the draw position leaves the sphere unchanged.
    const float r = static_cast<float>(sprite->boundingRadius);
    return SpriteDrawVisible(x, y, std::max(std::fabs(r * xscale), std::fabs(r * yscale)));
}

// Passes everything on untouched: the index is not wrapped and the angle is not converted to
// radians, so both are left to the callback.
void SpriteDrawSkeletonRoad(CSprite* sprite, uint32_t colour, float imageIndex, float x, float y,
                            float xscale, float yscale, float angle, float alpha)
{
    if (g_spriteSkeletonDraw != nullptr)
        g_spriteSkeletonDraw(sprite, colour, imageIndex, x, y, xscale, yscale, angle, alpha);
}

// g_DrawingInstance for the length of an instance's skeleton draw, given back when the draw ends
// or a script error leaves it.
class SpriteDrawingInstanceScope
{
  public:
    // The initialiser saves the old pointer before the body overwrites it, so a nested instance
    // draw gives back the outer instance rather than null.
    explicit SpriteDrawingInstanceScope(Instance* instance) : m_saved(g_DrawingInstance)
    {
        g_DrawingInstance = instance;
    }
    ~SpriteDrawingInstanceScope() { g_DrawingInstance = m_saved; }
    // Copying is barred because a copy's destructor would write the saved pointer back a second
    // time, possibly in the middle of another draw.
    SpriteDrawingInstanceScope(const SpriteDrawingInstanceScope&) = delete;
    SpriteDrawingInstanceScope& operator=(const SpriteDrawingInstanceScope&) = delete;

  private:
    Instance* m_saved;
};

// The skeleton road of the instance draws: the wrapped frames join the index and are cleared.
void SpriteDrawInstanceSkeleton(CSprite* sprite, Instance* instance, uint32_t colour, float xscale,
                                float yscale, float angle, float alpha)
{
    // Frames that earlier wrapping took off the index are added back, so an index of 1 with a
    // pending advance of 4 reaches the skeleton as 5.
    const float index = instance->GetImageIndex() + instance->pendingFrameAdvance;
    // Cleared after the read and before the draw. A second draw then does not add the same frames
    // again, even if a script error cuts this one short.
    instance->pendingFrameAdvance = 0;
    // Must stay alive across the call below, since its destructor puts the previous instance back.
    SpriteDrawingInstanceScope scope(instance);
    SpriteDrawSkeletonRoad(sprite, colour, index, instance->x, instance->y, xscale, yscale, angle, alpha);
}

// The bitmap frame of the transformed draws; `itemLine` and `pageLine` are the failure numbers.
void SpriteDrawFrame(const CSprite* sprite, int32_t frame, uint32_t colour, float x, float y, float xscale,
                     float yscale, float angle, float alpha, int32_t itemLine, int32_t pageLine)
{
    // The texture draws take radians, so 90 becomes about 1.5708. The vector, nine-slice and
    // skeleton calls in the entry points receive the angle unconverted.
    const float radians = angle * kSpriteDrawDegToRad;
    const float xo = static_cast<float>(sprite->xOrigin), yo = static_cast<float>(sprite->yOrigin);
    // The choice rests on whether the table has any entries, not on this frame's entry. A null
    // entry goes to the item draw and does not fall back to the page table.
    if (!sprite->frameItems.empty())
    {
        if (!GR_Texture_DrawItem(SpriteDrawItem(sprite, frame), colour, xo, yo, x, y, xscale, yscale, radians,
                                 alpha))
            SpriteDrawFailed(sprite, itemLine);
    }
    else if (!GR_Texture_Draw(SpriteDrawPage(sprite, frame), colour, xo, yo, x, y, xscale, yscale, radians,
                              alpha))
        SpriteDrawFailed(sprite, pageLine);
}

// The untransformed frame at (x, y) less the origin.
void SpriteDrawSimpleFrame(const CSprite* sprite, int32_t frame, float x, float y, int32_t itemLine,
                           int32_t pageLine)
{
    // The simple texture draws take no origin, so it is subtracted here: x = 100 with an xOrigin
    // of 16 draws at 84.
    const float px = x - static_cast<float>(sprite->xOrigin), py = y - static_cast<float>(sprite->yOrigin);
    if (!sprite->frameItems.empty())
    {
        if (!GR_Texture_DrawItemSimple(SpriteDrawItem(sprite, frame), px, py))
            SpriteDrawFailed(sprite, itemLine);
    }
    else if (!GR_Texture_DrawSimple(SpriteDrawPage(sprite, frame), px, py))
        SpriteDrawFailed(sprite, pageLine);
}

// The script error of the draws that have no nine-slice road; true when it was raised (inside a
// script try the draw then goes no further).
bool SpriteDrawRefuseNineSlice(const CSprite* sprite)
{
    // This has a side effect, so its place in a caller's condition decides which sprites raise the
    // error and which return silently.
    if (!sprite->NineSliceEnabled()) return false;
    KQErrorText(SPRITE_NINESLICE_REFUSED);
    return true;
}
} // namespace

// Reads the two sampler states of stage 0 and the six render states, to be held for the guard's
// lifetime. Code run in that time may change these freely, but other states and other sampler
// stages are not covered.
SpriteDrawStateGuard::SpriteDrawStateGuard()
{
    for (int32_t i = 0; i < 2; ++i)
        m_samplers[i] = g_RenderStateManager.GetSamplerState(0, kSpriteDrawGuardedSamplers[i]);
    for (int32_t i = 0; i < 6; ++i)
        m_states[i] = g_RenderStateManager.GetRenderState(kSpriteDrawGuardedStates[i]);
}

// Writes the saved values back by the same indices, also when an exception unwinds the scope.
SpriteDrawStateGuard::~SpriteDrawStateGuard()
{
    for (int32_t i = 0; i < 2; ++i)
        g_RenderStateManager.SetSamplerState(0, kSpriteDrawGuardedSamplers[i], m_samplers[i]);
    for (int32_t i = 0; i < 6; ++i)
        g_RenderStateManager.SetRenderState(kSpriteDrawGuardedStates[i], m_states[i]);
}

// Each plane gives the signed distance of the centre, provided its normal has unit length. With a
// radius of 10, a distance of -12 to any one plane hides the sphere, while -8 keeps it. The test
// errs towards visible: a sphere outside near a corner of the view can still pass. `planes` must
// hold six rows.
bool Frustum_SphereVisible(const float (*planes)[4], float x, float y, float z, float radius)
{
    for (int32_t i = 0; i < 6; ++i)
        if (planes[i][0] * x + planes[i][1] * y + planes[i][2] * z + planes[i][3] < -radius) return false;
    return true;
}

// Rounds down and then wraps. With 4 frames, 2.7 gives 2, 5.5 gives 1 and -0.25 gives 3.
int32_t Sprite_FrameOfIndex(float imageIndex, int32_t count)
{
    // The common case: an index inside the frame range, where floor is truncation.
    if (imageIndex >= 0 && imageIndex < static_cast<float>(count)) return static_cast<int32_t>(imageIndex);
    return SpriteDrawReduce(std::floor(static_cast<double>(imageIndex)), count);
}

// Drops the fraction without wrapping, so 7.9 gives 7 even for a sprite of 4 frames. The vector
// roads of DrawStretched and DrawTiled pass this on as the frame.
int32_t Sprite_WholeIndex(float imageIndex)
{
    if (!std::isfinite(imageIndex)) return 0;
    const double whole = std::trunc(static_cast<double>(imageIndex));
    // Clamped as a double because INT32_MAX has no exact float value; as a float it would round up
    // to 2147483648, which overflows the cast.
    return static_cast<int32_t>(std::clamp(whole, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// Replaces any earlier callback, and null switches skeleton drawing off again.
void Sprite_SetSkeletonDraw(SpriteSkeletonDraw draw)
{
    g_spriteSkeletonDraw = draw;
}

void CSprite::Draw(uint32_t colour, float imageIndex, float x, float y, float xscale, float yscale,
                   float angle, float alpha)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_SpriteDraw);
    if (SpriteDrawNothing(this, imageIndex)) return;
    // Taken before the culling test, so a skeleton sprite reaches its callback wherever it stands.
    if (type == SPRITE_TYPE_SKELETON)
    {
        SpriteDrawSkeletonRoad(this, colour, imageIndex, x, y, xscale, yscale, angle, alpha);
        return;
    }
    if (!SpriteDrawVisibleScaled(this, x, y, xscale, yscale)) return;
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    // DrawSVG takes no frame, so the index does not affect an SVG sprite here. The nine-slice draw
    // takes a size in place of a scale: a width of 32 with xscale 2 is passed as 64.
    if (type == SPRITE_TYPE_VECTOR)
        DrawSWF(frame, colour, xo, yo, x, y, xscale, yscale, angle, alpha);
    else if (type == SPRITE_TYPE_SVG)
        DrawSVG(colour, xo, yo, x, y, xscale, yscale, angle, alpha);
    else if (NineSliceEnabled())
        CNineSliceData::Draw(m_pNineSlice, colour, frame, this, false, x, y,
                             static_cast<float>(width) * xscale, static_cast<float>(height) * yscale, angle,
                             alpha);
    else
        SpriteDrawFrame(this, frame, colour, x, y, xscale, yscale, angle, alpha, 0, 0);
}

// Takes position, blend, scale, angle and alpha from the instance. It lacks Draw's check for a
// negative index with a frame sequence, so such an index wraps to a frame here.
void CSprite::DrawInstance(Instance* instance)
{
    if (frameCount < 1 || instance == nullptr) return;
    if (type == SPRITE_TYPE_SKELETON)
    {
        SpriteDrawInstanceSkeleton(this, instance, instance->image_blend, instance->image_xscale,
                                   instance->image_yscale, instance->image_angle, instance->image_alpha);
        return;
    }
    if (!SpriteDrawVisibleScaled(this, instance->x, instance->y, instance->image_xscale,
                                 instance->image_yscale))
        return;
    // Only the skeleton road reads and clears pendingFrameAdvance; the other roads use the image
    // index alone.
    const int32_t frame = Sprite_FrameOfIndex(instance->GetImageIndex(), frameCount);
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    if (type == SPRITE_TYPE_VECTOR)
        DrawSWF(frame, instance->image_blend, xo, yo, instance->x, instance->y, instance->image_xscale,
                instance->image_yscale, instance->image_angle, instance->image_alpha);
    else if (type == SPRITE_TYPE_SVG)
        DrawSVG(instance->image_blend, xo, yo, instance->x, instance->y, instance->image_xscale,
                instance->image_yscale, instance->image_angle, instance->image_alpha);
    else if (NineSliceEnabled())
        CNineSliceData::Draw(m_pNineSlice, instance->image_blend, frame, this, false, instance->x,
                             instance->y, static_cast<float>(width) * instance->image_xscale,
                             static_cast<float>(height) * instance->image_yscale, instance->image_angle,
                             instance->image_alpha);
    else
        SpriteDrawFrame(this, frame, instance->image_blend, instance->x, instance->y, instance->image_xscale,
                        instance->image_yscale, instance->image_angle, instance->image_alpha, 3, 4);
}

// Uses only the instance's position and image index. Blend, scale, angle and alpha are replaced by
// white, 1, 0 and 1, so callers must not depend on those instance values here.
void CSprite::DrawInstanceSimple(Instance* instance)
{
    if (frameCount < 1 || instance == nullptr) return;
    if (type == SPRITE_TYPE_SKELETON)
    {
        SpriteDrawInstanceSkeleton(this, instance, kSpriteDrawWhite, 1, 1, 0, 1);
        return;
    }
    if (!SpriteDrawVisible(instance->x, instance->y, static_cast<float>(boundingRadius))) return;
    // The index is kept as a float because the roads below turn it into a frame in different ways.
    // The vector and plain bitmap roads truncate, so -0.5 shows frame 0 here and the last frame in
    // DrawInstance.
    const float index = instance->GetImageIndex();
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    if (type == SPRITE_TYPE_SVG)
        DrawSVG(kSpriteDrawWhite, xo, yo, instance->x, instance->y, 1, 1, 0, 1);
    else if (type == SPRITE_TYPE_VECTOR)
        DrawSWF(SpriteDrawTruncFrame(index, frameCount), kSpriteDrawWhite, xo, yo, instance->x, instance->y, 1, 1,
                0, 1);
    else if (NineSliceEnabled())
    {
        // The wrapped value still passes through SpriteDrawTruncFrame, which holds the frame in
        // range: a result equal to the count, such as 4 of 4, becomes 0.
        const float wrapped = WrapFloat(index, static_cast<float>(frameCount));
        CNineSliceData::Draw(m_pNineSlice, kSpriteDrawWhite, SpriteDrawTruncFrame(wrapped, frameCount), this,
                             false, instance->x, instance->y, static_cast<float>(width),
                             static_cast<float>(height), 0, 1);
    }
    else
        SpriteDrawSimpleFrame(this, SpriteDrawTruncFrame(index, frameCount), instance->x, instance->y, 9, 8);
}

// Keeps Draw's order of checks with white, unit scale and no rotation. It rounds the index down,
// so a negative fraction can pick another frame than in DrawInstanceSimple.
void CSprite::DrawSimple(float imageIndex, float x, float y)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_SpriteDrawSimple);
    if (SpriteDrawNothing(this, imageIndex)) return;
    if (type == SPRITE_TYPE_SKELETON)
    {
        SpriteDrawSkeletonRoad(this, kSpriteDrawWhite, imageIndex, x, y, 1, 1, 0, 1);
        return;
    }
    if (!SpriteDrawVisible(x, y, static_cast<float>(boundingRadius))) return;
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    if (type == SPRITE_TYPE_VECTOR)
        DrawSWF(frame, kSpriteDrawWhite, xo, yo, x, y, 1, 1, 0, 1);
    else if (type == SPRITE_TYPE_SVG)
        DrawSVG(kSpriteDrawWhite, xo, yo, x, y, 1, 1, 0, 1);
    else if (NineSliceEnabled())
        CNineSliceData::Draw(m_pNineSlice, kSpriteDrawWhite, frame, this, false, x, y,
                             static_cast<float>(width), static_cast<float>(height), 0, 1);
    else
        SpriteDrawSimpleFrame(this, frame, x, y, 7, 6);
}

// Fits the whole sprite to the target size, passing an origin of 0 on the vector and texture
// roads. The sizes are tested as !(size > 0) so that NaN is refused along with zero and negative
// values. There is no view culling here.
void CSprite::DrawStretched(uint32_t colour, float imageIndex, float x, float y, float targetWidth,
                            float targetHeight, float alpha)
{
    // A skeleton sprite's frames are its atlas pages under a frame count of 2147483647: no frame of
    // them is a picture of the sprite.
    if (!(targetWidth > 0) || !(targetHeight > 0) || width < 1 || height < 1 ||
        SpriteDrawNothing(this, imageIndex) || type == SPRITE_TYPE_SKELETON)
        return;
    // A sprite 32 wide stretched to 96 gets an xscale of 3. The check above has ruled out a width
    // or height below 1, so neither division can be by zero.
    const float xscale = targetWidth / static_cast<float>(width),
                yscale = targetHeight / static_cast<float>(height);
    if (type == SPRITE_TYPE_SVG)
    {
        DrawSVG(colour, 0, 0, x, y, xscale, yscale, 0, alpha);
        return;
    }
    if (type == SPRITE_TYPE_VECTOR)
    {
        // The vector draw receives the whole index unwrapped, unlike the bitmap frame below.
        DrawSWF(Sprite_WholeIndex(imageIndex), colour, 0, 0, x, y, xscale, yscale, 0, alpha);
        return;
    }
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    if (NineSliceEnabled())
    {
        // Receives the target size itself, not the scales worked out above.
        CNineSliceData::Draw(m_pNineSlice, colour, frame, this, true, x, y, targetWidth, targetHeight, 0,
                             alpha);
        return;
    }
    if (!frameItems.empty())
    {
        if (!GR_Texture_DrawItem(SpriteDrawItem(this, frame), colour, 0, 0, x, y, xscale, yscale, 0, alpha))
            SpriteDrawFailed(this, 10);
    }
    else if (!GR_Texture_Draw(SpriteDrawPage(this, frame), colour, 0, 0, x, y, xscale, yscale, 0, alpha))
        SpriteDrawFailed(this, 11);
}

// The nine-slice test stands last, so vector, skeleton and empty sprites return silently and only
// a drawable bitmap raises the script error. The sprite's origin is not applied to (x, y), and
// nothing is culled.
void CSprite::DrawPart(uint32_t colour, float imageIndex, float left, float top, float partWidth,
                       float partHeight, float x, float y, float xscale, float yscale, float alpha)
{
    if (SpriteDrawNothing(this, imageIndex) || !SpriteDrawIsBitmap(this) || SpriteDrawRefuseNineSlice(this))
        return;
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    if (!frameItems.empty())
    {
        if (!GR_Texture_DrawItemPart(SpriteDrawItem(this, frame), colour, left, top, partWidth, partHeight, x,
                                     y, xscale, yscale, 0, alpha))
            SpriteDrawFailed(this, 12);
    }
    else if (!GR_Texture_DrawPart(SpriteDrawPage(this, frame), colour, left, top, partWidth, partHeight, x, y,
                                  xscale, yscale, 0, alpha))
        SpriteDrawFailed(this, 13);
}

void CSprite::DrawGeneral(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float imageIndex, float left,
                          float top, float partWidth, float partHeight, float x, float y, float xscale,
                          float yscale, float angle, float alpha)
{
    if (SpriteDrawNothing(this, imageIndex) || !SpriteDrawIsBitmap(this)) return;
    const float radians = angle * kSpriteDrawDegToRad;
    // These are the signed sizes after scaling. A negative scale moves the centre to the other
    // side of (x, y), while the squares below keep the radius positive.
    const float w = partWidth * xscale, h = partHeight * yscale;
    const float c = std::cos(radians), s = std::sin(radians);
    // The sphere is set about the middle of the turned rectangle, with half its diagonal as
    // radius. A 30 by 40 part at (0, 0) has its centre at (15, 20) with radius 25; turned by 90
    // degrees, the centre moves to (20, -15).
    if (!SpriteDrawVisible(x + 0.5f * (w * c + h * s), y + 0.5f * (h * c - w * s),
                           0.5f * std::sqrt(w * w + h * h)))
        return;
    // Checked after culling, so a nine-slice sprite outside the view returns without raising the
    // error.
    if (SpriteDrawRefuseNineSlice(this)) return;
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    if (!frameItems.empty())
    {
        if (!GR_Texture_DrawItemGeneral(SpriteDrawItem(this, frame), c1, c2, c3, c4, left, top, partWidth,
                                        partHeight, x, y, xscale, yscale, radians, alpha))
            SpriteDrawFailed(this, 14);
    }
    else if (!GR_Texture_DrawGeneral(SpriteDrawPage(this, frame), c1, c2, c3, c4, left, top, partWidth,
                                     partHeight, x, y, xscale, yscale, radians, alpha))
        SpriteDrawFailed(this, 15);
}

// Places the frame by four free corners, with neither origin nor scale. There is no road through
// framePages: a sprite without frameItems returns with no console line, though a nine-slice one
// raises its error first.
void CSprite::DrawPos(uint32_t colour, float imageIndex, float x1, float y1, float x2, float y2, float x3,
                      float y3, float x4, float y4, float alpha)
{
    // Only bitmap frames: the entries of a skeleton sprite are its atlas pages.
    if (SpriteDrawNothing(this, imageIndex) || SpriteDrawRefuseNineSlice(this) || frameItems.empty() ||
        !SpriteDrawIsBitmap(this))
        return;
    if (!GR_Texture_DrawItemPos(SpriteDrawItem(this, Sprite_FrameOfIndex(imageIndex, frameCount)), colour, x1,
                                y1, x2, y2, x3, y3, x4, y4, alpha))
        SpriteDrawFailed(this, 5);
}

void CSprite::DrawTiled(bool across, bool down, uint32_t colour, float imageIndex, float x, float y,
                        float xscale, float yscale, float left, float top, float areaWidth, float areaHeight,
                        float alpha)
{
    // Must precede the vector roads as well, since they return before any other check of the frame
    // count.
    if (SpriteDrawNothing(this, imageIndex)) return;
    if (type == SPRITE_TYPE_SVG)
    {
        DrawTiledSVG(across, down, colour, x, y, xscale, yscale, left, top, areaWidth, areaHeight, alpha);
        return;
    }
    if (type == SPRITE_TYPE_VECTOR)
    {
        // Hands over the whole index unwrapped, as in DrawStretched; the SVG road above takes no
        // index at all.
        DrawTiledSWF(Sprite_WholeIndex(imageIndex), across, down, colour, x, y, xscale, yscale, left, top,
                     areaWidth, areaHeight, alpha);
        return;
    }
    // See DrawStretched: no frame of a skeleton sprite can be tiled.
    if (SpriteDrawRefuseNineSlice(this) || type == SPRITE_TYPE_SKELETON) return;
    // Only bitmap sprites without nine-slice get this far, so the wrapped frame can be looked up
    // in either table.
    const int32_t frame = Sprite_FrameOfIndex(imageIndex, frameCount);
    const float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    if (!frameItems.empty())
    {
        if (!GR_Texture_DrawItemTiled(SpriteDrawItem(this, frame), across, down, colour, xo, yo, x, y, xscale,
                                      yscale, alpha))
            SpriteDrawFailed(this, 16);
    }
    else if (!GR_Texture_DrawTiled(SpriteDrawPage(this, frame), across, down, colour, xo, yo, x, y, xscale,
                                   yscale, left, top, areaWidth, areaHeight, alpha))
        SpriteDrawFailed(this, 17);
}
