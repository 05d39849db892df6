// What layer effects do while a room runs: the effects manager's start-up and shut-down, the
// per-frame step, the pool of temporary surfaces, the room start and end calls, and a filter's
// passes around its layer (single-layer mode: the layer drawn into a surface and composited
// through the shader; full-target mode: the target drawn through the shader and copied back).
#include <cmath>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_Camera.h"
#include "Graphics/Graphics_LayerEffect.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Graphics/Graphics_ShaderUniforms.h"
#include "Graphics/Graphics_Surface.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Layer_Wrapper.h"
#include "Room/Room.h"
#include "Room/Room_Draw.h"
#include "Room/Room_Main.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// One shared instance, read and changed by the manager's static methods and by the filter passes.
// Shutdown empties the pool and resets the counter, the flag and the instance, but leaves the
// scratch vectors with their capacity.
struct EffectsManagerState
{
    bool initialised = false;
    // Null until a constructor first needs it. With the collector on it is held as a root,
    // otherwise this pointer owns it.
    Instance* constructorInstance = nullptr;
    // Grows at the end of Step, so releases made while drawing carry the number that the next Step
    // will compare with.
    int32_t frameCounter = 0;
    std::vector<FXTempSurface> pool;
    // The values of array parameters on their way to the shader, kept between frames.
    std::vector<int32_t> intScratch;
    std::vector<float> floatScratch;
};
EffectsManagerState g_EffectsManager;

constexpr uint32_t kEffectsBlendOne = 2, kEffectsBlendSourceAlpha = 5, kEffectsBlendInverseSourceAlpha = 6,
                   kEffectsBlendInverseDestinationAlpha = 8;

// Does nothing when there is no instance, so Init and Shutdown can both call it. The pointer is
// cleared first, then the instance leaves the id map. With the collector on, only the root is
// removed and the collector disposes of the object; otherwise it is freed here.
void EffectsDropConstructorInstance()
{
    Instance* instance = g_EffectsManager.constructorInstance;
    if (instance == nullptr) return;
    g_EffectsManager.constructorInstance = nullptr;
    instance->LeaveIdMap();
    if (g_GCEnabled)
        GC_RemoveRoot(instance);
    else
        QFLObject::Free(instance, false);
}

FXObject* EffectsObjectOf(const CLayer* layer)
{
    return FX_IsEffect(&layer->effect) ? static_cast<FXObject*>(layer->effect.pObj) : nullptr;
}

void EffectsSetMatrix(int32_t slot, const Matrix& m)
{
    GR_Transform_SetMatrix(slot, m);
    GR_View_SetChanged();
}

void EffectsIdentityTransform()
{
    const Matrix identity = Matrix_Identity();
    EffectsSetMatrix(MATRIX_WORLD, identity);
    EffectsSetMatrix(MATRIX_VIEW, identity);
    EffectsSetMatrix(MATRIX_PROJECTION, identity);
}

// The default camera takes the saved view and projection and is applied, so that a layer drawn
// into the temporary surface (or the target after it) has the transform the target would have had.
void EffectsApplySavedCamera(const FilterHost& host)
{
    CCamera* camera = CCameraManager::GetDefaultCamera();
    if (camera == nullptr) return;
    camera->SetViewMat(host.m_savedView);
    camera->SetProjMat(host.m_savedProjection);
    camera->Apply();
}

// The whole clip space covered by the surface, the right way up for the current target.
void EffectsDrawFullTarget(int32_t surface, int32_t w, int32_t h)
{
    // The position and scales are in clip space, so this needs EffectsIdentityTransform first.
    // With w = 640 the x scale is 0.003125, which spans -1 to 1. With s = 1, y runs from 1 down to
    // -1; with s = -1 it runs the other way.
    const float s = static_cast<float>(GR_GetRenderTargetFlip());
    GR_Surface_DrawExt(surface, 0xFFFFFF, -1.0f, s, 2.0f / static_cast<float>(w), -2.0f * s / static_cast<float>(h),
                       0.0f, 1.0);
    // The draw must leave the batch now, while the target, shader and blend state set for it still
    // hold; callers change them straight afterwards.
    GR_Batch_Flush();
}

void EffectsBindSampler(const FilterHost& host, size_t i, const FXParameterInfo& p, const RValue* v)
{
    const int32_t stage = host.m_locations[i];
    // A reference carries the sprite index in its low 32 bits and a plain number is converted.
    // Other kinds give -1, which ends below with no sprite and nothing bound.
    const int32_t index = v->Kind() == VALUE_REF ? static_cast<int32_t>(v->v64 & 0xFFFFFFFF)
                          : v->IsNumber()        ? RValue_ToInt32(v)
                                                 : -1;
    CSprite* sprite = index >= 0 ? Sprite_Data(index) : nullptr;
    if (sprite == nullptr || !(sprite->type == SPRITE_TYPE_BITMAP || sprite->type > SPRITE_TYPE_SVG)) return;
    // For a sampler parameter m_locations holds a texture stage, not a uniform, and -1 where none
    // was found. It must be in range before it indexes textures and sampler states.
    if (stage < 0 || stage >= RENDERSTATE_STAGE_COUNT) return;
    const intptr_t texture = sprite->GetTexture(0);
    const TPageEntry* item = texture >= 0 ? GR_TPE_FromValue(static_cast<uint64_t>(texture)) : nullptr;
    // The sprite's texture value is either a page entry, which names its page, or the page number
    // itself.
    const int32_t page = item != nullptr ? item->texturePage : static_cast<int32_t>(texture);
    // Draws already batched must go out with the texture that was bound when they were queued.
    GR_Batch_Flush();
    if (page != -1 && GR_Texture_CheckLoaded(page, 0, 1, 0, 0)) SetTexture(stage, GR_Texture_GetGLTexture(page));
    const double w = sprite->width, h = sprite->height;
    const double dimensions[4] = {w, h, 0, 0};
    // A 64 by 32 sprite gives 0.015625 and 0.03125; a side of zero gives 0 instead of a division
    // by zero.
    const double texel[4] = {w >= 1 ? 1 / w : 0, h >= 1 ? 1 / h : 0, 0, 0};
    Shader_SetUniformFloats(host.m_dimensionUniforms[i], 2, dimensions);
    Shader_SetUniformFloats(host.m_texelSizeUniforms[i], 2, texel);
    const uint32_t stageIndex = static_cast<uint32_t>(stage);
    g_RenderStateManager.SetSamplerState(stageIndex, SS_ADDRESSU, p.repeat ? 0 : 1);
    g_RenderStateManager.SetSamplerState(stageIndex, SS_ADDRESSV, p.repeat ? 0 : 1);
    g_RenderStateManager.SetSamplerState(stageIndex, SS_MAGFILTER, p.filter ? 1 : 0);
    g_RenderStateManager.SetSamplerState(stageIndex, SS_MINFILTER, p.filter ? 1 : 0);
}

// Reads the host's members afresh at each pass, so a value that a script has changed shows at the
// next LayerEnd. The shader must already be committed. `t` is the host's clock in seconds and
// affects float parameters only.
void EffectsUploadParameters(FilterHost& host, double t)
{
    const FXDefinition* definition = host.m_definition;
    // m_locations runs parallel to the parameters and is indexed with the same `i`, so a
    // difference in size stops the upload.
    if (definition == nullptr || definition->parameters.empty() ||
        host.m_locations.size() != definition->parameters.size())
        return;
    for (size_t i = 0; i < definition->parameters.size(); ++i)
    {
        const FXParameterInfo& p = definition->parameters[i];
        const RValue* v = FX_FindMember(&host, p.name.c_str(), nullptr);
        if (v == nullptr) continue;
        const int32_t location = host.m_locations[i];
        if (v->Kind() == VALUE_ARRAY && v->pArray != nullptr)
        {
            const QFLArray* array = v->pArray;
            // The count comes from the host's array, not from the definition's valueCount. Each
            // element is converted on its own, and floats are modulated one by one.
            const int32_t n = array->length;
            if (p.type == FX_PARAM_INT || p.type == FX_PARAM_BOOL)
            {
                std::vector<int32_t>& ints = g_EffectsManager.intScratch;
                ints.resize(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k)
                    ints[static_cast<size_t>(k)] = KQGetInt32(array->GetElement(k), 0);
                Shader_SetUniformIntArray(location, n, ints.data());
            }
            else if (p.type == FX_PARAM_FLOAT)
            {
                std::vector<float>& floats = g_EffectsManager.floatScratch;
                floats.resize(static_cast<size_t>(n));
                for (int32_t k = 0; k < n; ++k)
                    floats[static_cast<size_t>(k)] =
                        static_cast<float>(FX_TimeModulate(KQGetReal(array->GetElement(k), 0), p.period, t));
                Shader_SetUniformFloatArray(location, n, floats.data());
            }
            // Arrays are finished here; a sampler parameter that holds an array therefore binds
            // nothing.
            continue;
        }
        if (p.type == FX_PARAM_INT || p.type == FX_PARAM_BOOL)
        {
            const double one[4] = {static_cast<double>(KQGetInt32(v, 0)), 0, 0, 0};
            Shader_SetUniformInts(location, 1, one);
        }
        else if (p.type == FX_PARAM_FLOAT)
        {
            const double one[4] = {static_cast<float>(FX_TimeModulate(KQGetReal(v, 0), p.period, t)), 0, 0, 0};
            Shader_SetUniformFloats(location, 1, one);
        }
        else if (p.type == FX_PARAM_SAMPLER)
            EffectsBindSampler(host, i, p, v);
    }
}

// Both filter passes ask this first, so outside the normal draw event a layer is drawn as if it
// had no filter.
bool EffectsInOrdinaryDraw()
{
    return g_RunningEvent.type == 8 && g_RunningEvent.number == DRAW_EVENT_NORMAL;
}
} // namespace

double FX_TimeModulate(double v, float period, double t)
{
    // Zero would divide by zero, and an infinite value would make the cycle length 0 and the
    // result NaN. The negated test also lets a NaN period pass the value through.
    if (!(period > 0) || v == 0 || !std::isfinite(v)) return v;
    // The value sets the speed, not the size of the result. With v = 2, period 60 and t = 45 the
    // cycle is 30 seconds, fmod leaves 15, and the result is 0.5; v = -2 gives -0.5. The magnitude
    // stays below 1.
    const double c = period / std::fabs(v);
    const double r = std::fmod(t, c) / c;
    return v < 0 ? -r : r;
}

// ---- The manager

bool EffectsManager::IsInitialised()
{
    return g_EffectsManager.initialised;
}

int32_t EffectsManager::FrameCounter()
{
    return g_EffectsManager.frameCounter;
}

// The reference is to the live pool: a later GetTempSurface, Step or Shutdown can move or remove
// its records.
const std::vector<FXTempSurface>& EffectsManager::Pool()
{
    return g_EffectsManager.pool;
}

QFLObject* EffectsManager::ConstructorInstance()
{
    // Made when the first effect is constructed, not at start-up: it takes an instance id, and a
    // game without script effects keeps the ids it always had.
    if (g_EffectsManager.constructorInstance == nullptr)
    {
        // The counter moves on before it is read: from 100 it becomes 101, and the instance takes
        // 101.
        Room_SetNextInstanceId(Room_GetNextInstanceId() + 1);
        auto* instance = new Instance(static_cast<int32_t>(Room_GetNextInstanceId()), Object_InternalIndex);
        // Native state is not something the collector scans by itself, so without the root it
        // could free the instance while this pointer still refers to it.
        if (g_GCEnabled) GC_AddRoot(instance);
        g_EffectsManager.constructorInstance = instance;
    }
    return g_EffectsManager.constructorInstance;
}

// Repeated calls do nothing until Shutdown clears the flag. It walks every room template's layers,
// and FX_SetupLayer decides which of them get an effect.
void EffectsManager::Init()
{
    if (g_EffectsManager.initialised) return;
    EffectsDropConstructorInstance();
    for (int32_t r = 0; r < Room_GetCount(); ++r)
    {
        CRoom* room = Room_Data(r);
        if (room == nullptr) continue;
        for (CLayer* layer = room->m_firstLayer; layer != nullptr; layer = layer->next)
            FX_SetupLayer(room, layer);
    }
    g_EffectsManager.initialised = true;
}

void EffectsManager::Shutdown()
{
    for (int32_t r = 0; r < Room_GetCount(); ++r)
    {
        CRoom* room = Room_Data(r);
        if (room == nullptr) continue;
        for (int32_t id : room->m_effectLayers)
        {
            CLayer* layer = Layer_GetFromID(room, id);
            if (layer == nullptr) continue;
            const RValue undefined;
            FX_SetLayerEffect(layer, &undefined);
        }
        room->m_effectLayers.clear();
    }
    EffectsDropConstructorInstance();
    for (const FXTempSurface& record : g_EffectsManager.pool)
        GR_Surface_Free(record.surface, false);
    g_EffectsManager.pool.clear();
    g_EffectsManager.pool.shrink_to_fit();
    // Restarting at 0 is sound because the pool is empty by now, so no record keeps a release
    // frame from the old count. New effect objects start at -1 and so still step in frame 0.
    g_EffectsManager.frameCounter = 0;
    g_EffectsManager.initialised = false;
}

void EffectsManager::Step(CRoom* room)
{
    if (room == nullptr) room = Run_Room;
    if (room == nullptr) return;
    const int32_t frame = g_EffectsManager.frameCounter;
    // By index, read afresh each time: a "step" method may change the room's effect layers.
    for (size_t n = 0; n < room->m_effectLayers.size(); ++n)
    {
        CLayer* layer = Layer_GetFromID(room, room->m_effectLayers[n]);
        if (layer == nullptr) continue;
        // Applied before the visibility test, so a hidden layer's switch takes effect too.
        layer->effectEnabled = layer->effectToBeEnabled;
        FXObject* object = EffectsObjectOf(layer);
        if (!layer->visible || !layer->effectEnabled || object == nullptr || object->m_lastSteppedFrame == frame)
            continue;
        // An effect object shared by two layers steps once per frame because of this mark. It is
        // set before the call, as the method may replace the layer's effect, and the object is not
        // touched after it.
        object->m_lastSteppedFrame = frame;
        if (object->m_host != nullptr) FX_CallMethod(object->m_host, "step", 0, nullptr);
    }
    std::vector<FXTempSurface>& pool = g_EffectsManager.pool;
    for (size_t i = 0; i < pool.size();)
    {
        const FXTempSurface& record = pool[i];
        // A surface released at count 11 survives the steps of frames 11 and 12 and goes at 13, so
        // a filter drawn every frame keeps reusing the same one. A record whose surface no longer
        // exists is dropped even when marked in use.
        if ((record.inUse || frame - record.releasedFrame <= 1) && GR_Surface_Exists(record.surface))
        {
            ++i;
            continue;
        }
        if (GR_Surface_Exists(record.surface)) GR_Surface_Free(record.surface, false);
        // The last record fills the gap, as pool order does not matter. `i` stays put so that the
        // moved record is checked next.
        pool[i] = pool.back();
        pool.pop_back();
    }
    ++g_EffectsManager.frameCounter;
}

// Returns -1 when no surface can be made. A reused surface still holds its old pixels, so the
// caller has to clear it or overwrite it completely. Every success needs a matching
// ReleaseTempSurface, or the record stays in use and Step keeps it.
int32_t EffectsManager::GetTempSurface(int32_t width, int32_t height)
{
    for (FXTempSurface& record : g_EffectsManager.pool)
        if (!record.inUse && record.width == width && record.height == height && GR_Surface_Exists(record.surface))
        {
            record.inUse = true;
            return record.surface;
        }
    const int32_t surface = GR_Surface_Create(width, height, -1, 6);
    if (surface < 0) return -1;
    g_EffectsManager.pool.push_back({width, height, surface, -1, true});
    return surface;
}

void EffectsManager::ReleaseTempSurface(int32_t surface)
{
    for (FXTempSurface& record : g_EffectsManager.pool)
    {
        if (record.surface != surface) continue;
        if (!record.inUse)
        {
            g_ConsoleOutput.Output("Temporary surface %d released while not in use\n", surface);
            // The earlier release frame stays, so a second release does not extend the surface's
            // life. An id that is not in the pool is ignored silently.
            continue;
        }
        record.inUse = false;
        record.releasedFrame = g_EffectsManager.frameCounter;
    }
}

// Unlike Step, this also reaches hidden and disabled layers, and it calls an effect shared by two
// layers twice. The list is again read by index, since a method may change it.
void FX_CallRoomMethod(const char* name, CRoom* room)
{
    if (room == nullptr) room = Run_Room;
    if (room == nullptr || name == nullptr) return;
    for (size_t n = 0; n < room->m_effectLayers.size(); ++n)
    {
        CLayer* layer = Layer_GetFromID(room, room->m_effectLayers[n]);
        if (layer == nullptr) continue;
        if (QFLObject* host = FX_GetHost(&layer->effect)) FX_CallMethod(host, name, 0, nullptr);
    }
}

// ---- The filter passes

void FilterHost::LayerBegin()
{
    if (!EffectsInOrdinaryDraw()) return;
    const RValue* single = FX_FindMember(this, "qfAffectsSingleLayerOnly", nullptr);
    // FX_Create sets this member to 0, so full-target mode is the default. Returning here leaves
    // m_tempSurface at -1, which is how LayerEnd knows the mode.
    if (single == nullptr || !RValue_ToBool(single)) return;
    int32_t w = 0, h = 0;
    const int32_t target = GR_Surface_GetTarget();
    if (target == -1)
        GR_D3D_GetBackBufferSize(&w, &h);
    else
        w = GR_Surface_GetWidth(target), h = GR_Surface_GetHeight(target);
    const int32_t surface = EffectsManager::GetTempSurface(w, h);
    // Without a surface the layer draws straight to the target, and LayerEnd falls back to
    // full-target mode.
    if (surface < 0) return;
    m_tempSurface = surface;
    // The transform is taken before the target changes; LayerEnd uses these same saved matrices to
    // restore the original target's view.
    GR_Transform_GetMatrix(MATRIX_WORLD, &m_savedWorld);
    GR_Transform_GetMatrix(MATRIX_VIEW, &m_savedView);
    Matrix projection;
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    if (GR_GetRenderTargetFlip() != -1)
    {
        Matrix flip = Matrix_Identity();
        // Element 5 is the Y scale, so only the sign of Y changes. With a flip of -1 the
        // projection is saved as it is.
        flip[5] = -1;
        Matrix_MultiplyInto(&m_savedProjection, projection, flip);
    }
    else
        m_savedProjection = projection;
    GR_Surface_SetTarget(0, surface, -1);
    // The surface must start fully transparent: what the layer leaves uncovered has to add nothing
    // when it is composited.
    GR_Draw_ClearAlpha(0, 0);
    EffectsSetMatrix(MATRIX_WORLD, m_savedWorld);
    EffectsApplySavedCamera(*this);
    // Popped at the start of LayerEnd's single-layer branch. The push happens only once
    // m_tempSurface is set, which keeps the two balanced.
    g_RenderStateManager.PushStates();
    if (g_RenderStateManager.GetRenderState(RS_SEPALPHAENABLE) == 0 &&
        g_RenderStateManager.GetRenderState(RS_SRCBLEND) == kEffectsBlendSourceAlpha &&
        g_RenderStateManager.GetRenderState(RS_DESTBLEND) == kEffectsBlendInverseSourceAlpha)
    {
        // With ordinary alpha blending, alpha now builds up as coverage: 0.5 drawn over 0.5 gives
        // 0.5 × 0.5 + 0.5 = 0.75, where the shared factors would give 0.5. Other blend modes are
        // left as they are.
        g_RenderStateManager.SetRenderState(RS_SEPALPHAENABLE, 1);
        g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, kEffectsBlendInverseDestinationAlpha);
        g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, kEffectsBlendOne);
    }
}

// In single-layer mode it returns to the original target and composites the temporary surface
// through the shader. In full-target mode it draws the target through the shader into an
// intermediate surface, then copies that back. Shader, render states, depth and matrices are put
// back at the end.
void FilterHost::LayerEnd()
{
    if (!EffectsInOrdinaryDraw()) return;
    const int32_t target = GR_Surface_GetTarget();
    // Full-target mode has to read the target as a texture, so without a surface target the filter
    // does nothing.
    if (target == -1) return;
    // The mode follows what LayerBegin did, not the host's flag, so a flag changed while the layer
    // draws cannot split the pair.
    const bool singleLayer = m_tempSurface != -1;
    const int32_t w = GR_Surface_GetWidth(target), h = GR_Surface_GetHeight(target);
    int32_t intermediate = -1;
    if (singleLayer)
    {
        // Undoes LayerBegin's push and target change before the state is saved below, so that what
        // gets restored is the state from before the layer. `w` and `h` were read from the
        // temporary surface, which has the original target's size.
        g_RenderStateManager.PopStates(1);
        GR_Surface_ResetTarget();
        EffectsSetMatrix(MATRIX_WORLD, m_savedWorld);
        EffectsApplySavedCamera(*this);
    }
    else
    {
        intermediate = EffectsManager::GetTempSurface(w, h);
        if (intermediate < 0) return;
    }
    CShader* previousShader = Shader_GetCurrent();
    // Nothing may return between here and the matching PopStates near the end, or the state stack
    // is left unbalanced.
    g_RenderStateManager.PushStates();
    Matrix world, view, projection;
    GR_Transform_GetMatrix(MATRIX_WORLD, &world);
    GR_Transform_GetMatrix(MATRIX_VIEW, &view);
    GR_Transform_GetMatrix(MATRIX_PROJECTION, &projection);
    const float depth = GR_GetDepth();
    double camera[4] = {0, 0, 0, 0};
    if (const CCamera* active = CCameraManager::GetActiveCamera())
        camera[0] = active->GetViewX(), camera[1] = active->GetViewY();
    // A surface cannot be sampled reliably while it is also being drawn to, hence the detour
    // through the intermediate one.
    if (!singleLayer) GR_Surface_SetTarget(0, intermediate, -1);
    Shader_SetPending(m_shader);
    // Uniforms go to the shader in use, so it has to be committed before the uploads below.
    Shader_Commit();
    g_RenderStateManager.SetRenderState(RS_ZTESTENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_ZWRITEENABLE, 0);
    // With blending off, the full-target pass replaces the intermediate's old pixels instead of
    // mixing with them.
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_COLORWRITEENABLE, 0xFFFFFFFFu);
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 0);
    EffectsIdentityTransform();
    // The clock counts microseconds: 2500000 becomes 2.5 seconds. Both time uniforms receive the
    // same value.
    const double t = static_cast<double>(m_elapsed) / 1000000.0;
    const double time[4] = {t, 0, 0, 0};
    const double size[4] = {static_cast<double>(w), static_cast<double>(h), 0, 0};
    const double texel[4] = {w > 0 ? 1.0 / w : 0, h > 0 ? 1.0 / h : 0, 0, 0};
    const double premultiplied[4] = {singleLayer ? 1.0 : 0.0, 0, 0, 0};
    Shader_SetUniformFloats(m_uniforms[0], 1, time);
    Shader_SetUniformFloats(m_uniforms[1], 1, time);
    Shader_SetUniformFloats(m_uniforms[2], 2, size);
    Shader_SetUniformFloats(m_uniforms[3], 2, texel);
    Shader_SetUniformFloats(m_uniforms[4], 2, camera);
    Shader_SetUniformFloats(m_uniforms[5], 1, premultiplied);
    EffectsUploadParameters(*this, t);
    if (singleLayer)
    {
        g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
        g_RenderStateManager.SetRenderState(RS_SEPALPHAENABLE, 0);
        // The layer's colours were already multiplied by alpha when drawn into the transparent
        // surface, so the source factor is one. A colour of 1 at alpha 0.5 is stored as 0.5; over
        // a target of 0.2 it gives 0.5 + 0.2 × 0.5 = 0.6.
        g_RenderStateManager.SetRenderState(RS_SRCBLEND, kEffectsBlendOne);
        g_RenderStateManager.SetRenderState(RS_DESTBLEND, kEffectsBlendInverseSourceAlpha);
    }
    GR_SetDepth(0);
    CRoom* room = Run_Room;
    // Limits the pass to the current view's port. A port with its own surface uses that surface's
    // full size; otherwise the port is scaled and truncated, so a width of 333 at scale 1.5
    // becomes 499.
    if (room != nullptr && room->m_enableViews && g_DrawViewCurrent >= 0 && g_DrawViewCurrent < ROOM_VIEW_COUNT)
    {
        const CRoomView& port = room->m_views[g_DrawViewCurrent];
        if (port.surfaceId != -1 && GR_Surface_Exists(port.surfaceId))
            GR_GL_SetScissor(0, 0, GR_Surface_GetWidth(port.surfaceId), GR_Surface_GetHeight(port.surfaceId));
        else
        {
            float sx = 1, sy = 1;
            Room_GetPortScale(&sx, &sy);
            GR_GL_SetScissor(static_cast<int32_t>(port.xport * sx), static_cast<int32_t>(port.yport * sy),
                             static_cast<int32_t>(port.wport * sx), static_cast<int32_t>(port.hport * sy));
        }
    }
    const int32_t source = singleLayer ? m_tempSurface : target;
    EffectsDrawFullTarget(source, w, h);
    if (singleLayer)
    {
        EffectsManager::ReleaseTempSurface(m_tempSurface);
        // Back to -1, or the next LayerEnd would take a released surface for a layer in progress.
        m_tempSurface = -1;
    }
    else
    {
        GR_Surface_ResetTarget();
        GR_D3D_SetViewport(0, 0, w, h);
        EffectsIdentityTransform();
        // The copy back runs without the filter's shader, otherwise the effect would be applied
        // twice.
        Shader_SetPending(nullptr);
        Shader_Commit();
        EffectsDrawFullTarget(intermediate, w, h);
        EffectsManager::ReleaseTempSurface(intermediate);
    }
    g_RenderStateManager.PopStates(1);
    Shader_SetPending(previousShader);
    Shader_Commit();
    GR_SetDepth(depth);
    EffectsSetMatrix(MATRIX_WORLD, world);
    EffectsSetMatrix(MATRIX_VIEW, view);
    EffectsSetMatrix(MATRIX_PROJECTION, projection);
}
