/*
 * Keeps surfaces, each a record with a colour page and a depth page under an integer id, and the
 * stack of render targets that a set pushes and a reset pops together with viewport, camera and
 * matrices. One static record holds the map, the targets in force and the stack. Pending batched
 * draws go out before a set or reset changes the target, since they belong to the old one. A
 * surface also remembers when it holds a single colour everywhere: creation and clears record it,
 * draws void it, and the whole-surface draws use it to replace a textured quad with a clear or
 * with nothing.
 */
#include "Graphics/Graphics_Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_RefValid.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_Primitives.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/Graphics_FunctionsM.h"
#include "Graphics_API/CommonOpenGL/Graphics_Shader.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Graphics_API/CommonOpenGL/TexturesM_RenderTarget.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Hash.h"
#include "Platform/MemoryManager.h"
#include "Platform/TBitmap.h"
#include "Room/Room_ApplicationSurface.h"

namespace
{
// Callers give angles in degrees and the texture draws take radians: 90 becomes 1.5708.
constexpr float kSurfaceDegToRad = 0.017453292f;
// Stage 0 goes through the stack; stages 1 to 3 are set in place.
constexpr int32_t kSurfaceStages = 4;

// What was in force before a push on stage 0. It holds the targets of all four stages, so those
// set on stages 1 to 3 after the push leave the record with the same pop.
struct SurfaceStackEntry
{
    int32_t viewport[4];
    float viewX, viewY, viewWidth, viewHeight, angle;
    Matrix view, projection;
    // -1 when no camera was active at the push. GR_Surface_ForgetCamera overwrites it when the
    // camera is destroyed before the pop.
    int32_t cameraId;
    bool spriteCullOff;
    int32_t targets[kSurfaceStages];
    int32_t depthTarget;
};

struct SurfaceState
{
    // The records are owned by hand: the code that takes one out of the map deletes it.
    Hash<CSurface> map{128, Hash<CSurface>::ExactSize{}};
    // Where the search for a free id starts. It moves past each id given out, so a freed id is not
    // handed out again straight away.
    int32_t nextId = 0;
    // -1 stands for the back buffer on stage 0 and for an unused stage above it.
    int32_t targets[kSurfaceStages] = {-1, -1, -1, -1};
    int32_t depthTarget = -1;
    SurfaceStackEntry stack[SURFACE_STACK_SIZE];
    int32_t depth = 0;
    bool depthDisabled = false;
};
// A local static is built on first use, so code that runs during static initialisation may call
// this too.
SurfaceState& Surfaces()
{
    static SurfaceState state;
    return state;
}

bool SurfaceIsApplication(int32_t id)
{
    return id == g_ApplicationSurface.id;
}

// A surface counts as a target on any stage, and also when it only lends its depth page.
bool SurfaceIsCurrentTarget(int32_t id)
{
    const SurfaceState& s = Surfaces();
    for (int32_t t : s.targets)
        if (t == id) return true;
    // depthTarget is -1 when there is none, which a negative id must not match.
    return id >= 0 && s.depthTarget == id;
}

// The record stays in the map. The ids are reset so that a second call does not free pages that
// may by then belong to something else.
void SurfaceFreePages(CSurface* surface)
{
    if (surface->colourPage >= 0) GR_Texture_Free(surface->colourPage);
    if (surface->depthPage >= 0) GR_Texture_Free(surface->depthPage);
    surface->colourPage = -1;
    surface->depthPage = -1;
}

// Only the record goes. Its page ids are lost with it, so pages it still holds have to be freed
// first.
void SurfaceRemove(int32_t id)
{
    SurfaceState& s = Surfaces();
    CSurface* surface = s.map.Find(static_cast<uint32_t>(id));
    if (surface == nullptr) return;
    s.map.Remove(static_cast<uint32_t>(id));
    delete surface;
}

// Null is possible for a surface that exists too, so callers test the result and not just the
// surface.
CGLTexture* SurfaceColourTexture(const CSurface* surface)
{
    return surface != nullptr ? GR_Texture_GetGLTexture(surface->colourPage) : nullptr;
}

// The colour the surface holds everywhere, when its record still stands.
bool SurfaceHeldClear(const CSurface* surface, uint32_t* colour)
{
    if (surface == nullptr || !surface->clearHeld) return false;
    const CGLTexture* texture = SurfaceColourTexture(surface);
    // The record is tied to the texture's write count at the time it was taken: noted at 3 and now
    // at 4, it no longer stands.
    if (texture == nullptr || texture->pixelWrites != surface->clearWrites) return false;
    *colour = surface->clearColour;
    return true;
}
} // namespace

// --- records and ids ------------------------------------------------------------------------------

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id, int32_t format)
{
    // A negative id asks for a new record. Any other id must exist already and has its record
    // filled again, which is how GR_Surface_Resize keeps the id.
    SurfaceState& s = Surfaces();
    CSurface* surface = nullptr;
    if (id < 0)
    {
        int32_t fresh = s.nextId;
        while (s.map.Find(static_cast<uint32_t>(fresh)) != nullptr)
            ++fresh;
        s.nextId = fresh + 1;
        surface = new CSurface{fresh, 0, 0, 0, 0};
        // In the map before the pages exist, so the failure path below can remove new and existing
        // records alike by id.
        s.map.Insert(static_cast<uint32_t>(fresh), surface);
        id = fresh;
    }
    else
    {
        // The page ids of this record are overwritten below, so its old pages must be gone by now,
        // as after GR_Surface_FreeTextures.
        surface = s.map.Find(static_cast<uint32_t>(id));
        if (surface == nullptr) return -1;
    }
    const int32_t colour = GR_Texture_CreateBlank(width, height, true, false, format);
    // Not attempted when the colour page failed. With depth disabled, -1 is the expected result,
    // hence the separate test below.
    const int32_t depth = !s.depthDisabled && colour >= 0 ? GR_Texture_CreateBlank(width, height, false, false, 8) : -1;
    // Failure removes the whole record: an id passed in by the caller stops existing, not just its
    // pages.
    if (colour < 0 || (!s.depthDisabled && depth < 0))
    {
        if (colour >= 0) GR_Texture_Free(colour);
        if (SurfaceIsApplication(id)) AppSurface_SetCachedSize(1, 1);
        SurfaceRemove(id);
        return -1;
    }
    surface->colourPage = colour;
    surface->depthPage = depth;
    surface->width = width;
    surface->height = height;
    // The new render target came cleared to transparent black, in the channels the colour write
    // mask in force let through.
    const CGLTexture* texture = SurfaceColourTexture(surface);
    // 15 has all four channel bits set. With a mask of 7 one channel would not have been written,
    // and the record would claim a colour the texture may not hold.
    surface->clearHeld = GR_IsDeviceReady() && texture != nullptr && texture->format == 6 &&
                         GR_GetSentRenderState(RS_COLORWRITEENABLE) == 15;
    surface->clearColour = 0;
    surface->clearWrites = texture != nullptr ? texture->pixelWrites : 0;
    if (SurfaceIsApplication(id)) AppSurface_SetCachedSize(width, height);
    return id;
}

// Without `force` the application surface is left alone and the call does nothing.
void GR_Surface_Free(int32_t id, bool force)
{
    if (!force && SurfaceIsApplication(id)) return;
    // Quads still waiting in the batch may sample this surface's pages.
    GR_Batch_Flush();
    CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) return;
    // Popped while the pages still exist, so that the target is not left pointing at a freed
    // texture.
    if (SurfaceIsCurrentTarget(id)) GR_Surface_ResetTarget();
    SurfaceFreePages(surface);
    SurfaceRemove(id);
}

// The id survives with no pages and a size of 0, ready for GR_Surface_Create to fill again. Until
// then the application surface reports a cached size of 1 × 1.
bool GR_Surface_FreeTextures(int32_t id)
{
    GR_Batch_Flush();
    CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) return false;
    if (SurfaceIsCurrentTarget(id)) GR_Surface_ResetTarget();
    SurfaceFreePages(surface);
    surface->width = surface->height = 0;
    surface->clearHeld = false;
    if (SurfaceIsApplication(id)) AppSurface_SetCachedSize(1, 1);
    return true;
}

// The pixels are not carried over: the pages are freed and made anew under the same id, in format
// 6 (surface_rgba8unorm). When the new pages cannot be made, the id is gone as well.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    if (GR_Surface_IsInUse(id))
    {
        KQError("Surface in use via surface_set_target(). It can not be resized until it has been removed from the "
                "surface stack.");
        return false;
    }
    if (!GR_Surface_FreeTextures(id)) return false;
    return GR_Surface_Create(width, height, id, 6) >= 0;
}

void GR_Surface_FreeAll()
{
    SurfaceState& s = Surfaces();
    // Two passes: this one may pop targets and flush the batch, which can look surfaces up, so the
    // records stay alive until it is done.
    for (int32_t b = 0; b < s.map.BucketCount(); ++b)
        for (auto* node = s.map.BucketAt(b).first; node != nullptr; node = node->next)
        {
            if (SurfaceIsCurrentTarget(node->value->id)) GR_Surface_ResetTarget();
            SurfaceFreePages(node->value);
        }
    // Until Clear the map points at deleted records; nothing looks one up in between.
    for (int32_t b = 0; b < s.map.BucketCount(); ++b)
        for (auto* node = s.map.BucketAt(b).first; node != nullptr; node = node->next)
            delete node->value;
    s.map.Clear();
    g_ApplicationSurface.id = APPLICATION_SURFACE_NONE;
}

CSurface* GR_Surface_Get(int32_t id)
{
    return Surfaces().map.Find(static_cast<uint32_t>(id));
}

bool GR_Surface_Exists(int32_t id)
{
    return GR_Surface_Get(id) != nullptr;
}

// The application surface answers from g_ApplicationSurface and not from its record. For any other
// id -1 means that there is no such surface.
int32_t GR_Surface_GetWidth(int32_t id)
{
    if (SurfaceIsApplication(id)) return g_ApplicationSurface.width;
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr ? surface->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id)
{
    if (SurfaceIsApplication(id)) return g_ApplicationSurface.height;
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr ? surface->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id)
{
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr ? surface->colourPage : -1;
}

int32_t GR_Surface_GetDepthTexture(int32_t id)
{
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr ? surface->depthPage : -1;
}

bool GR_Surface_HasDepth(int32_t id)
{
    const CSurface* surface = GR_Surface_Get(id);
    return surface != nullptr && surface->depthPage != -1;
}

// 0 means no surface or no texture; GR_Surface_IsValidFormat does not accept it as a format.
int32_t GR_Surface_GetFormat(int32_t id)
{
    const CGLTexture* texture = SurfaceColourTexture(GR_Surface_Get(id));
    return texture != nullptr ? texture->format : 0;
}

const char* GR_Surface_FormatName(int32_t format)
{
    switch (format)
    {
        case 6: return "surface_rgba8unorm";
        case 9: return "surface_r16float";
        case 10: return "surface_r32float";
        case 11: return "surface_rgba4unorm";
        case 12: return "surface_r8unorm";
        case 13: return "surface_rg8unorm";
        case 14: return "surface_rgba16float";
        case 15: return "surface_rgba32float";
        default: return "surface_unknown";
    }
}

// 8, which GR_Surface_Create asks for its depth pages, is not a valid surface format.
bool GR_Surface_IsValidFormat(int32_t format)
{
    return format == 6 || (format >= 9 && format <= 15);
}

// Saved stack entries count as well as the targets in force: a surface with another pushed over it
// becomes the target again at the pop.
bool GR_Surface_IsInUse(int32_t id)
{
    if (SurfaceIsCurrentTarget(id)) return true;
    const SurfaceState& s = Surfaces();
    for (int32_t e = 0; e < s.depth; ++e)
    {
        for (int32_t t : s.stack[e].targets)
            if (t == id) return true;
        if (id >= 0 && s.stack[e].depthTarget == id) return true;
    }
    return false;
}

int32_t GR_Surface_Count()
{
    return Surfaces().map.Count();
}

// Read by GR_Surface_Create alone: surfaces that exist keep the depth page they have.
void GR_Surface_SetDepthDisable(bool disable)
{
    Surfaces().depthDisabled = disable;
}

bool GR_Surface_GetDepthDisable()
{
    return Surfaces().depthDisabled;
}

// --- targets --------------------------------------------------------------------------------------

bool GR_Surface_SetTarget(int32_t stage, int32_t id, int32_t depthId)
{
    // Stage 0 saves the present state on the stack and switches viewport and view to the surface.
    // Stages 1 to 3 swap one attachment and push nothing; they are undone by the pop of the stage
    // 0 entry beneath them.
    SurfaceState& s = Surfaces();
    // Without a depth id stage 0 takes the surface's own depth page: (0, 7, -1) uses surface 7 for
    // both. On higher stages -1 stays as it is.
    const int32_t depthSource = depthId == -1 && stage == 0 ? id : depthId;
    if (stage < 0 || stage >= kSurfaceStages)
    {
        g_ConsoleOutput.Output("surface_set_target failing as stage not valid %d %d\n", stage, s.depth);
        return false;
    }
    // Indexes the targets, so it has to follow the range test on the stage.
    const bool change = s.targets[stage] != id || (stage == 0 && s.depthTarget != depthSource);
    if (change)
    {
        if (!GR_IsDeviceReady())
        {
            g_ConsoleOutput.Output("surface_set_target failing as graphics are not valid %d\n", s.depth);
            return false;
        }
        // The waiting quads were meant for the target still in force.
        GR_Batch_Flush();
    }
    CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr)
    {
        KQError("Trying to set a surface target that does not exist.");
        return false;
    }
    CGLTexture* depthTexture = nullptr;
    if (depthSource != -1)
    {
        CSurface* depthSurface = GR_Surface_Get(depthSource);
        if (depthSurface == nullptr)
        {
            KQError("Trying to use a depth buffer of a surface target that does not exist.");
            return false;
        }
        // A surface made with depth disabled has no depth page: the target is then set without
        // one.
        depthTexture = depthSurface->depthPage >= 0 ? GR_Texture_GetGLTexture(depthSurface->depthPage) : nullptr;
    }
    CGLTexture* colour = SurfaceColourTexture(surface);
    if (colour == nullptr)
    {
        g_ConsoleOutput.Output("surface_set_target failing as texture is NULL\n");
        return false;
    }
    // Tested before PushRenderTarget, so a full stack leaves nothing to undo.
    if (s.depth >= SURFACE_STACK_SIZE)
    {
        KQError("Surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (stage > 0)
    {
        if (!change) return true;
        // A stage the device refuses is not recorded: the surface is not in use through it.
        if (!SetRenderTarget(stage, colour, nullptr)) return false;
        s.targets[stage] = id;
        return true;
    }

    // Taken before the switch below, which overwrites the viewport and the view.
    SurfaceStackEntry entry{};
    GR_D3D_GetViewport(&entry.viewport[0], &entry.viewport[1], &entry.viewport[2], &entry.viewport[3]);
    if (const CCamera* camera = CCameraManager::GetActiveCamera())
    {
        entry.viewX = camera->viewX;
        entry.viewY = camera->viewY;
        entry.viewWidth = camera->viewWidth;
        entry.viewHeight = camera->viewHeight;
        entry.angle = camera->angle;
        entry.view = camera->GetViewMat();
        entry.projection = camera->GetProjMat();
        entry.cameraId = camera->id;
    }
    else
    {
        // No camera: the view and projection in force, to be restored as they were.
        const GRViewRecord& record = GR_View_GetRecord();
        entry.viewX = record.x;
        entry.viewY = record.y;
        entry.viewWidth = record.width;
        entry.viewHeight = record.height;
        entry.angle = record.angle;
        GR_Transform_GetMatrix(MATRIX_VIEW, &entry.view);
        GR_Transform_GetMatrix(MATRIX_PROJECTION, &entry.projection);
        entry.cameraId = -1;
    }
    entry.spriteCullOff = GR_GetSpriteCullOff();
    std::memcpy(entry.targets, s.targets, sizeof entry.targets);
    entry.depthTarget = s.depthTarget;

    // Setting the same target again still takes an entry, because its reset will pop one. The
    // render-target stack is not pushed, and GR_Surface_ResetTarget sees equal targets and leaves
    // it alone too.
    if (!change)
    {
        s.stack[s.depth++] = entry;
        return true;
    }
    // The entry goes on only when the render-target stack took the surface too, so that both
    // stacks pop in step.
    if (!PushRenderTarget())
    {
        KQError("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().");
        return false;
    }
    if (!SetRenderTarget(0, colour, depthTexture))
    {
        // Takes back the push just made, so both stacks keep the same height.
        RestoreRenderTarget();
        g_ConsoleOutput.Output("surface_set_target failing as SetRenderTarget failed %d\n", s.depth);
        return false;
    }
    s.stack[s.depth++] = entry;
    // A 320 × 240 surface gets a viewport and a view of that size from the origin, so one room
    // unit is one pixel.
    GR_D3D_SetViewport(0, 0, surface->width, surface->height);
    Room_SetDefaultCameraView(0, 0, static_cast<float>(surface->width), static_cast<float>(surface->height), 0);
    // Recorded after the last step that can fail, so a refused set leaves the old targets on
    // record.
    s.targets[0] = id;
    s.depthTarget = depthSource;
    return true;
}

// Restores the render target first, then the recorded targets, then viewport and camera. A failure
// before the depth is lowered leaves the entry in place, so the same reset can be called again.
bool GR_Surface_ResetTarget()
{
    SurfaceState& s = Surfaces();
    if (s.depth <= 0)
    {
        KQError("Unbalanced surface stack. you are trying to pop a surface that has not been set.");
        return false;
    }
    const SurfaceStackEntry& top = s.stack[s.depth - 1];
    bool changed = s.depthTarget != top.depthTarget;
    for (int32_t i = 0; i < kSurfaceStages; ++i)
        changed = changed || s.targets[i] != top.targets[i];
    if (changed)
    {
        if (!GR_IsDeviceReady())
        {
            g_ConsoleOutput.Output("surface_reset_target failing as graphics not valid %d\n", s.depth);
            return false;
        }
        GR_Batch_Flush();
        // PushRenderTarget ran only for a change of stage 0 or depth, so it is undone on the same
        // condition. A change on stages 1 to 3 alone must not pop it, or the two stacks would fall
        // out of step.
        if (s.targets[0] != top.targets[0] || s.depthTarget != top.depthTarget)
        {
            if (!RestoreRenderTarget())
            {
                g_ConsoleOutput.Output("surface_reset_target failing as RestoreRenderTarget fails %d\n", s.depth);
                return false;
            }
        }
    }
    // A copy, because once the depth drops the slot is free for the next push.
    const SurfaceStackEntry entry = top;
    --s.depth;
    std::memcpy(s.targets, entry.targets, sizeof s.targets);
    s.depthTarget = entry.depthTarget;
    GR_SetSpriteCullOff(entry.spriteCullOff);
    // With the stack empty during GUI drawing, the GUI's own matrices take the place of the saved
    // viewport and view.
    if (GUI_IsDrawing() && s.depth == 0)
    {
        GUI_SetupMatrices();
        return true;
    }
    if (!changed) return true;
    GR_D3D_SetViewport(entry.viewport[0], entry.viewport[1], entry.viewport[2], entry.viewport[3]);
    // Looked up by id and not kept as a pointer, as the camera may have gone since the push.
    CCamera* saved = entry.cameraId >= 0 ? CCameraManager::GetCamera(entry.cameraId) : nullptr;
    if (saved != nullptr)
    {
        CCameraManager::SetActiveCamera(saved->id);
        saved->SetViewMat(entry.view);
        saved->SetProjMat(entry.projection);
        saved->Apply();
        // The script's default camera goes on to have its view rectangle restored below; any other
        // camera is done.
        if (saved->id != Camera_GetScriptDefault()) return true;
    }
    if (entry.cameraId == -1 && CCameraManager::GetActiveCamera() == nullptr)
    {
        // Nothing was active at the push and nothing is now: the transform in force comes back.
        Matrix world;
        GR_Transform_GetMatrix(MATRIX_WORLD, &world);
        GR_View_SetCullRect(entry.viewX, entry.viewY, entry.viewWidth, entry.viewHeight, entry.angle);
        GR_Transform_SetMatrices(&world, &entry.view, &entry.projection);
        return true;
    }
    // Reached for the script's default camera, when the saved camera is gone, or when none was
    // active at the push but one is now. The saved rectangle goes to whichever camera is active.
    Room_SetCameraView(CCameraManager::GetActiveCamera(), entry.viewX, entry.viewY, entry.viewWidth,
                       entry.viewHeight, entry.angle);
    if (CCamera* active = CCameraManager::GetActiveCamera())
    {
        // Written after Room_SetCameraView, so the matrices applied are the saved ones.
        active->SetViewMat(entry.view);
        active->SetProjMat(entry.projection);
        active->Apply();
    }
    return true;
}

int32_t GR_Surface_GetTarget()
{
    return Surfaces().targets[0];
}

int32_t GR_Surface_GetTargetDepth()
{
    return Surfaces().depthTarget;
}

int32_t GR_Surface_GetTargetExt(int32_t stage)
{
    return stage >= 0 && stage < kSurfaceStages ? Surfaces().targets[stage] : -1;
}

int32_t GR_Surface_GetStackDepth()
{
    return Surfaces().depth;
}

// Without this, a new camera given the same id would be taken at the pop for the one that was
// active at the push.
void GR_Surface_ForgetCamera(int32_t cameraId)
{
    SurfaceState& s = Surfaces();
    for (int32_t e = 0; e < s.depth; ++e)
        if (s.stack[e].cameraId == cameraId) s.stack[e].cameraId = SURFACE_CAMERA_DESTROYED;
}

// Forgets the records only: no render target, viewport or camera is restored here.
void GR_Surface_ResetStack()
{
    SurfaceState& s = Surfaces();
    s.depth = 0;
    for (int32_t& t : s.targets)
        t = -1;
    s.depthTarget = -1;
}

// --- one clear colour -----------------------------------------------------------------------------

void GR_Surface_NoteTargetCleared(uint32_t colour, bool wholeTarget)
{
    const SurfaceState& s = Surfaces();
    // With a second stage in use no surface is credited with the colour, not even the one on stage
    // 0.
    const bool alone = s.targets[1] < 0 && s.targets[2] < 0 && s.targets[3] < 0;
    // Each stage in use is visited, as a surface that cannot claim the new colour must still lose
    // the record of an older one.
    for (int32_t stage = 0; stage < kSurfaceStages; ++stage)
    {
        CSurface* surface = s.targets[stage] >= 0 ? GR_Surface_Get(s.targets[stage]) : nullptr;
        if (surface == nullptr) continue;
        const CGLTexture* texture = SurfaceColourTexture(surface);
        // The colour lands in an RGBA8 texture as the bytes of the word, and the clear reached
        // every texel (a texture larger than the surface included) only when it reached the
        // whole target.
        surface->clearHeld = stage == 0 && alone && wholeTarget && texture != nullptr && texture->format == 6;
        // Stored even when the record does not stand: SurfaceHeldClear tests clearHeld before
        // reading either.
        surface->clearColour = colour;
        surface->clearWrites = texture != nullptr ? texture->pixelWrites : 0;
    }
}

void GR_Surface_NoteTargetDrawn()
{
    // One drawn pixel is enough to make the record untrue, so it goes for each surface being drawn
    // to.
    const SurfaceState& s = Surfaces();
    for (int32_t id : s.targets)
        if (id >= 0)
            if (CSurface* surface = GR_Surface_Get(id)) surface->clearHeld = false;
}

// `colour` is written only when the result is true.
bool GR_Surface_GetClearColour(int32_t id, uint32_t* colour)
{
    return SurfaceHeldClear(GR_Surface_Get(id), colour);
}

// --- drawing --------------------------------------------------------------------------------------

namespace
{
// An edge nearer a pixel centre than this may fall on either side of it once the rasteriser
// rounds the vertex to its sub-pixel grid (at least 4 bits) and adds its own rounding errors.
constexpr double kSurfaceCentreMargin = 1.0 / 16;
// A clip-space depth this near the near or far plane may be clipped.
constexpr float kSurfaceDepthMargin = 0.999f;

// The first pixel (window coordinates) whose centre lies at or beyond the edge; false when the
// edge lies too near a centre to know.
bool SurfaceEdgePixel(float edge, int32_t* pixel)
{
    // Pixel n has its centre at n + 0.5, so this puts centres on whole numbers. Edge 10.75 becomes
    // 10.25 and gives pixel 11; edge 10.0 becomes 9.5 and gives 10; edge 10.5 lands on a centre
    // and is refused.
    const double shifted = static_cast<double>(edge) - 0.5;
    // Written as a negated comparison so that NaN is refused too. The bound keeps the conversion
    // to int32 in range.
    if (!(std::fabs(shifted) < 1.0e6)) return false;
    if (std::fabs(shifted - std::round(shifted)) < kSurfaceCentreMargin) return false;
    *pixel = static_cast<int32_t>(std::ceil(shifted));
    return true;
}

// The blend factors (Direct3D numbering) give the source for a source of alpha 1, in the colour
// and the alpha channels: a source factor of 1 and a destination factor of 0, added.
bool SurfaceBlendReplaces()
{
    const uint32_t source = GR_GetSentRenderState(RS_SRCBLEND), dest = GR_GetSentRenderState(RS_DESTBLEND);
    const uint32_t sourceAlpha = GR_GetSentRenderState(RS_SRCBLENDALPHA);
    const uint32_t destAlpha = GR_GetSentRenderState(RS_DESTBLENDALPHA);
    // Equations outside 1 to 4 count as add here.
    const auto added = [](uint32_t equation) { return equation < 1 || equation > 4; };
    // Ordinary alpha blending passes: for a source alpha of 1, source alpha (5) is 1 and inverse
    // source alpha (6) is 0.
    const bool colourReplaces = (source == 2 || source == 5) && (dest <= 1 || dest == 6);
    // More factors qualify in the alpha channel: source colour (3) reads the source's alpha there
    // and inverse source colour (4) its inverse, while saturate (11) is 1.
    const bool alphaReplaces = (sourceAlpha == 2 || sourceAlpha == 3 || sourceAlpha == 5 || sourceAlpha == 11) &&
                               (destAlpha <= 1 || destAlpha == 4 || destAlpha == 6);
    return colourReplaces && alphaReplaces && added(GR_GetSentRenderState(RS_BLENDOP)) &&
           added(GR_GetSentRenderState(RS_BLENDOPALPHA));
}

// The draw would give every texel of the surface as it is: white corners of full alpha, the default
// shaders, and a target whose channels take the colour as the clear does (an RGBA8 surface other
// than this one, or the back buffer), alone on the stages.
bool SurfaceDrawKeepsTexels(int32_t id, const uint32_t corners[4])
{
    for (int32_t k = 0; k < 4; ++k)
        if (corners[k] != 0xFFFFFFFFu) return false;
    // A pending shader counts like the current one, since the quad would be drawn once it had
    // taken hold.
    if (Shader_GetCurrent() != nullptr || Shader_GetPending() != nullptr) return false;
    const SurfaceState& s = Surfaces();
    if (s.targets[1] >= 0 || s.targets[2] >= 0 || s.targets[3] >= 0 || s.targets[0] == id) return false;
    if (s.targets[0] < 0) return true;
    const CGLTexture* target = SurfaceColourTexture(GR_Surface_Get(s.targets[0]));
    return target != nullptr && target->format == 6;
}

// The render states GL draws with (read once the manager has flushed) pass every fragment of a
// `held` colour unchanged: no depth, stencil or alpha test, fog, lighting or culling, and blending
// off or a plain replace of a colour of full alpha.
bool SurfaceSentStatesReplace(uint32_t held)
{
    for (uint32_t state : {RS_ZTESTENABLE, RS_ALPHATESTENABLE, RS_FOGENABLE, RS_LIGHTING, RS_STENCILENABLE})
        if (GR_GetSentRenderState(state) != 0) return false;
    const uint32_t cull = GR_GetSentRenderState(RS_CULLMODE);
    // Either mode could drop the quad by its winding, which is not worked out here, for instance
    // for a mirrored scale.
    if (cull == 1 || cull == 2) return false;
    // The top byte is the alpha. A held colour with alpha 0x80 would be mixed with the target, so
    // it passes only with blending off.
    return GR_GetSentRenderState(RS_BLENDENABLE) == 0 || ((held >> 24) == 0xFF && SurfaceBlendReplaces());
}

// A fragment of transparent black (what the default shaders make of a texel of transparent black,
// whatever the vertex colour) leaves every target pixel as it was: blending on with destination
// factors that are one for such a source (one, one minus the source colour or alpha, and saturate,
// which is one in the alpha channel), an equation that keeps the destination (add, reverse
// subtract, max), the default shaders without fog, and no depth or stencil test to write.
bool SurfaceDrawLeavesTarget(int32_t id)
{
    if (Shader_GetCurrent() != nullptr || Shader_GetPending() != nullptr) return false;
    for (int32_t target : Surfaces().targets)
        if (target == id) return false;
    // Sent states are what GL holds, so both flushes come before they are read. Drawing the batch
    // early does no harm when the answer is no: the quad follows it anyway.
    GR_Batch_Flush();
    g_RenderStateManager.Flush();
    // Unlike SurfaceSentStatesReplace this does not ask about the alpha test: a fragment it drops
    // leaves the target alone as well.
    for (uint32_t state : {RS_ZTESTENABLE, RS_FOGENABLE, RS_STENCILENABLE})
        if (GR_GetSentRenderState(state) != 0) return false;
    if (GR_GetSentRenderState(RS_BLENDENABLE) == 0) return false;
    const uint32_t dest = GR_GetSentRenderState(RS_DESTBLEND);
    const uint32_t destAlpha = GR_GetSentRenderState(RS_DESTBLENDALPHA);
    const auto keeps = [](uint32_t equation) { return equation != 2 && equation != 3; };
    // With inverse source alpha (6) and a source of alpha 0 the destination factor is 1, so the
    // result is 0 + destination × 1.
    return (dest == 2 || dest == 4 || dest == 6) &&
           (destAlpha == 2 || destAlpha == 4 || destAlpha == 6 || destAlpha == 11) &&
           keeps(GR_GetSentRenderState(RS_BLENDOP)) && keeps(GR_GetSentRenderState(RS_BLENDOPALPHA));
}

// The surface drawn over room-space corners (x0, y0)-(x1, y1) as a clear of the pixels the quad
// would cover, or not at all, when that gives the same pixels (see the header); false when the quad
// must be drawn.
bool SurfaceDrawAsClear(const CSurface* surface, uint32_t colour, double alpha, float x0, float y0, float x1,
                        float y1)
{
    // A false from any test below means that nothing of this surface has been drawn, so the caller
    // can go on to the quad.
    uint32_t held = 0;
    if (!GR_IsDeviceReady() || !SurfaceHeldClear(surface, &held)) return false;
    // Not null, as SurfaceHeldClear has just read the same texture.
    const CGLTexture* texture = SurfaceColourTexture(surface);
    // A scaled draw could sample a smaller level, of which the record says nothing.
    if ((texture->flags & TEXTURE_FLAG_HAS_MIPS) != 0) return false;
    // Comes before the geometry tests: a quad that changes no pixel can be skipped wherever it
    // lies and however it is turned.
    if (held == 0 && SurfaceDrawLeavesTarget(surface->id)) return true;
    if (!SurfaceDrawKeepsTexels(surface->id, GR_QuadColours(colour, alpha))) return false;

    // Only a transform without turn, shear or perspective keeps the quad an axis-aligned rectangle.
    Matrix wvp;
    GR_Transform_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, &wvp);
    // Elements 1 and 4 carry turn and shear. With 3 and 7 zero, w does not depend on x or y, so
    // the w of the first corner serves for both.
    if (wvp[1] != 0 || wvp[4] != 0 || wvp[3] != 0 || wvp[7] != 0) return false;
    const float z = GR_GetDepth();
    const float a[4] = {x0, y0, z, 1}, b[4] = {x1, y1, z, 1};
    float ca[4], cb[4];
    Matrix_TransformPoint(wvp, a, ca);
    Matrix_TransformPoint(wvp, b, cb);
    const float w = ca[3];
    // Negated comparisons again, so a NaN in w or depth falls back to the quad.
    if (!(w > 0) || !(std::fabs(ca[2]) < w * kSurfaceDepthMargin)) return false;

    // Window coordinates as GL's viewport transform gives them, then the pixels whose centres lie
    // inside, within the viewport and the scissor box.
    int32_t vx, vy, vw, vh, sx, sy, sw, sh;
    GR_GL_GetWindowViewport(&vx, &vy, &vw, &vh);
    GR_GL_GetWindowScissor(&sx, &sy, &sw, &sh);
    // Half sizes and centre of the viewport: for one at 0 and 640 wide both are 320, so clip x
    // -0.5 with w 1 lands at 160.
    const float hw = static_cast<float>(vw) * 0.5f, hh = static_cast<float>(vh) * 0.5f;
    const float cx = static_cast<float>(vx) + hw, cy = static_cast<float>(vy) + hh;
    const float wxa = ca[0] / w * hw + cx, wxb = cb[0] / w * hw + cx;
    const float wya = ca[1] / w * hh + cy, wyb = cb[1] / w * hh + cy;
    int32_t left, right, bottom, top;
    // Sorted because a negative scale or a flipped axis swaps the corners. The far edges are
    // exclusive: from 10.0 to 20.0 gives left 10 and right 20, which is pixels 10 to 19.
    if (!SurfaceEdgePixel(std::min(wxa, wxb), &left) || !SurfaceEdgePixel(std::max(wxa, wxb), &right) ||
        !SurfaceEdgePixel(std::min(wya, wyb), &bottom) || !SurfaceEdgePixel(std::max(wya, wyb), &top))
        return false;
    // Clipping can leave an empty rectangle, with right at or below left.
    left = std::max({left, vx, sx});
    bottom = std::max({bottom, vy, sy});
    right = std::min({right, vx + vw, sx + sw});
    top = std::min({top, vy + vh, sy + sh});

    // What is pending is drawn, and the states the quad would be drawn with reach GL, the colour
    // write mask among them, which the clear honours as the quad would.
    GR_Batch_Flush();
    g_RenderStateManager.Flush();
    if (!SurfaceSentStatesReplace(held)) return false;
    // When it is empty the quad would have covered no pixel either, so there is nothing to clear
    // and the draw still counts as done.
    if (right > left && top > bottom)
    {
        // The rectangle may cover just part of the target, so the target can no longer claim one
        // colour.
        GR_Surface_NoteTargetDrawn();
        GR_GL_ClearColourRect(held, left, bottom, right - left, top - bottom);
    }
    return true;
}

// The page of a surface for a whole-surface draw, null when the quad path must handle it.
const CTexturePage* SurfacePage(const CSurface* surface)
{
    const CTexturePage* page = surface != nullptr ? GR_Texture_Find(surface->colourPage) : nullptr;
    return page != nullptr && page->width > 0 && page->height > 0 ? page : nullptr;
}
} // namespace

void GR_Surface_Draw(int32_t id, float x, float y)
{
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) return;
    const CTexturePage* page = SurfacePage(surface);
    // The shortcut is tried over the size of the page, with a white tint and the current draw
    // alpha. It is given up when that alpha does not make fully opaque corners, unless the draw
    // would change nothing at all.
    if (page != nullptr && SurfaceDrawAsClear(surface, 0xFFFFFF, GR_GetAlpha(), x, y, x + page->width, y + page->height))
        return;
    GR_Texture_DrawSimple(surface->colourPage, x, y);
}

void GR_Surface_DrawExt(int32_t id, uint32_t colour, float x, float y, float xScale, float yScale, float angle,
                        double alpha)
{
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr) return;
    const CTexturePage* page = SurfacePage(surface);
    // A turned quad is no axis-aligned rectangle, so just angle 0 qualifies. Negative scales may
    // be passed on, as the window edges are sorted later.
    if (page != nullptr && angle == 0 &&
        SurfaceDrawAsClear(surface, colour, alpha, x, y, x + xScale * page->width, y + yScale * page->height))
        return;
    GR_Texture_Draw(surface->colourPage, colour, 0, 0, x, y, xScale, yScale, angle * kSurfaceDegToRad, alpha);
}

void GR_Surface_DrawStretched(int32_t id, uint32_t colour, float x, float y, float width, float height,
                              double alpha)
{
    const CSurface* surface = GR_Surface_Get(id);
    // The scales divide by the surface's size, which is 0 after GR_Surface_FreeTextures.
    if (surface == nullptr || width <= 0 || height <= 0 || surface->width <= 0 || surface->height <= 0) return;
    // A surface 100 wide stretched to 250 gets a scale of 2.5.
    const float xScale = width / static_cast<float>(surface->width);
    const float yScale = height / static_cast<float>(surface->height);
    const CTexturePage* page = SurfacePage(surface);
    if (page != nullptr &&
        SurfaceDrawAsClear(surface, colour, alpha, x, y, x + xScale * page->width, y + yScale * page->height))
        return;
    GR_Texture_Draw(surface->colourPage, colour, 0, 0, x, y, xScale, yScale, 0, alpha);
}

// A part goes straight to the quad path without trying the clear. A missing surface is reported as
// an error here, where the other draws skip it silently.
bool GR_Surface_DrawPart(int32_t id, uint32_t colour, float left, float top, float width, float height, float x,
                         float y, float xScale, float yScale, double alpha)
{
    const CSurface* surface = GR_Surface_Get(id);
    if (surface == nullptr)
    {
        KQError("Trying to use non-existing surface.");
        return false;
    }
    GR_Texture_DrawPart(surface->colourPage, colour, left, top, width, height, x, y, xScale, yScale, 0, alpha);
    return true;
}

void GR_Surface_DrawGeneral(int32_t id, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float left, float top,
                            float width, float height, float x, float y, float xScale, float yScale, float angle,
                            double alpha)
{
    if (const CSurface* surface = GR_Surface_Get(id))
        GR_Texture_DrawGeneral(surface->colourPage, c1, c2, c3, c4, left, top, width, height, x, y, xScale, yScale,
                               angle * kSurfaceDegToRad, alpha);
}

void GR_Surface_DrawTiled(int32_t id, bool horizontal, bool vertical, uint32_t colour, float x, float y, float xScale,
                          float yScale, float areaX, float areaY, float areaWidth, float areaHeight, double alpha)
{
    if (const CSurface* surface = GR_Surface_Get(id))
        GR_Texture_DrawTiled(surface->colourPage, horizontal, vertical, colour, 0, 0, x, y, xScale, yScale, areaX,
                             areaY, areaWidth, areaHeight, alpha);
}

// --- bitmap copy ----------------------------------------------------------------------------------

TBitmap* GR_Surface_Screenshot_Part(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (!GR_IsDeviceReady()) return nullptr;
    // Draws still waiting may be aimed at this surface and must land before it is read.
    GR_Batch_Flush();
    // An empty rectangle, or one whose pixel count does not fit a 32-bit size, is no bitmap.
    if (width < 1 || height < 1) return nullptr;
    // Computed in 64 bits: 32768 × 32768 × 4 is 4294967296, one more than fits, and is refused.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u > 0xFFFFFFFFu) return nullptr;
    CGLTexture* texture = SurfaceColourTexture(GR_Surface_Get(id));
    if (texture == nullptr) return nullptr;
    if (texture->format != 6)
    {
        g_ConsoleOutput.Output("GR_Surface_Screenshot_Part - can't add surface with format %s, must be %s\n",
                               GR_Surface_FormatName(texture->format), "surface_rgba8unorm");
        return nullptr;
    }
    uint8_t* block = nullptr;
    if (x >= 0 && y >= 0 && static_cast<int64_t>(x) + width <= texture->width &&
        static_cast<int64_t>(y) + height <= texture->height)
        block = GR_Surface_ReadPixels(texture, x, y, width, height);
    else
    {
        // Reported but not refused: the read goes ahead with the same rectangle.
        g_ConsoleOutput.Output("Trying to grab data from outside surface bounds: x = %d, y = %d, w = %d, h = %d\n", x,
                               y, width, height);
        block = GR_Surface_ReadPixels(texture, x, y, width, height);
    }
    if (block == nullptr) return nullptr;
    auto* bitmap = new TBitmap();
    bitmap->SetPixelFormat(7);
    bitmap->SetWidth(width);
    bitmap->SetHeight(height);
    // Copied through ScanLine row by row, so nothing is assumed about the bitmap's own row order
    // or padding.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(bitmap->ScanLine(row), block + static_cast<size_t>(row) * width * 4, static_cast<size_t>(width) * 4);
    // The bitmap has its own copy by now.
    MEM_FREE(block);
    return bitmap;
}

// --- buffer access --------------------------------------------------------------------------------

namespace
{
// With `wantPixels` false only size and format are filled in, which works without a ready device.
// Pixels read are handed over through `out` and not freed here.
bool SurfaceBufferRead(int32_t id, BufferSurfacePixels* out, bool wantPixels)
{
    const CSurface* surface = GR_Surface_Get(id);
    CGLTexture* texture = SurfaceColourTexture(surface);
    if (texture == nullptr) return false;
    out->width = surface->width;
    out->height = surface->height;
    out->format = texture->format;
    out->bytesPerPixel = Texture_BytesPerPixel(texture->format);
    out->pixels = nullptr;
    if (!wantPixels) return true;
    if (!GR_IsDeviceReady()) return false;
    out->pixels = GR_Surface_ReadPixels(texture, 0, 0, surface->width, surface->height);
    return out->pixels != nullptr;
}

bool SurfaceBufferWrite(int32_t id, const uint8_t* pixels, int32_t width, int32_t height)
{
    CGLTexture* texture = SurfaceColourTexture(GR_Surface_Get(id));
    // Tested together up front, so a false result means that nothing was uploaded.
    if (texture == nullptr || pixels == nullptr || !GR_IsDeviceReady()) return false;
    GR_Texture_UploadSubImage(pixels, texture, 0, 0, width, height);
    return true;
}
} // namespace

// The buffer code reaches surfaces through these two functions, so this has to run before it needs
// them.
void GR_Surface_InstallBufferAccess()
{
    Buffer_SetSurfaceAccess({SurfaceBufferRead, SurfaceBufferWrite});
}

void GR_Surface_InstallRefValidator()
{
    // A reference is valid as long as its record is in the map, even while the surface has no
    // pages.
    Ref_SetValidator(REF_GROUP_SURFACE, [](int32_t, int32_t index) { return GR_Surface_Exists(index); });
}
