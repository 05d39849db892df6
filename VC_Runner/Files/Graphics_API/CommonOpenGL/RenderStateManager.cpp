#include "Graphics_API/CommonOpenGL/RenderStateManager.h"

#include <cstring>
#include <utility>

#include "Buffer/IBuffer.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "Platform/ConsoleOutput.h"
#include "host/GLTable.h"

using host::g_GL;

RenderStateManager g_RenderStateManager;

namespace
{
constexpr int32_t kSamplerSlots = RENDERSTATE_STAGE_COUNT * RENDERSTATE_SAMPLER_COUNT;
constexpr uint32_t kFloatOne = 0x3F800000;
constexpr uint32_t kFloatSixteen = 0x41800000;

// Render state defaults loaded by Init (states 1..35; 0, 36 and 37 are never written by it).
constexpr uint32_t kRenderStateDefaults[36] = {
    0,          // 0 (not written)
    0,          // ztestenable
    3,          // 2
    2,          // 3
    1,          // zwriteenable
    0,          // alphatestenable
    5,          // srcblend
    6,          // destblend
    0,          // cullmode
    4,          // zfunc
    0,          // alphatestref
    5,          // alphatestfunc
    1,          // blendenable
    0,          // fogenable
    0,          // 14
    0,          // fogcolor
    1,          // 16
    0,          // fogstart
    kFloatOne,  // fogend
    0,          // 19
    0,          // 20
    0,          // lighting
    0,          // 22
    3,          // 23
    15,         // colorwriteenable
    0,          // stencilenable
    1,          // stencilfail
    1,          // stencilzfail
    1,          // stencilpass
    8,          // stencilfunc
    0,          // stencilref
    0xFFFFFFFF, // stencilreadmask
    0xFFFFFFFF, // stencilwritemask
    0,          // sepalphaenable
    5,          // srcblendalpha
    6,          // destblendalpha
};

constexpr uint32_t kSamplerDefaults[RENDERSTATE_SAMPLER_COUNT] = {1, 1, 1, 1, 1, 0, kFloatSixteen, 0, 16, 2};

// The apply layer's shadows: each GL call that takes several values is made from the shadows, so
// one changed state never needs a GL read.
struct RenderStateApplyShadow
{
    GLenum colourSource = GL_SRC_ALPHA;
    GLenum colourDest = GL_ONE_MINUS_SRC_ALPHA;
    GLenum alphaSource = GL_SRC_ALPHA;
    GLenum alphaDest = GL_ONE_MINUS_SRC_ALPHA;
    GLenum colourEquation = GL_FUNC_ADD;
    GLenum alphaEquation = GL_FUNC_ADD;
    uint32_t stencilFail = 1;
    uint32_t stencilDepthFail = 1;
    uint32_t stencilPass = 1;
    uint32_t stencilFunction = 8;
    uint32_t stencilRef = 0;
    uint32_t stencilReadMask = 0xFFFFFFFF;
    GRShaderStateInputs shader;
    // The value each render state was last sent with, by a flush or by GR_ApplyRenderState.
    uint32_t sent[RENDERSTATE_COUNT] = {};
    // Per stage: magnification, minification, address u and v, mip filter, min and max level of
    // detail, bias, maximum anisotropy.
    uint32_t samplerCache[RENDERSTATE_STAGE_COUNT][9] = {};
    uint32_t samplerChangeCounter = 0;
};
RenderStateApplyShadow g_applyShadow;

GLenum RenderStateColourFactor(uint32_t v)
{
    static constexpr GLenum kColourFactor[12] = {GL_ZERO,
                                                 GL_ZERO,
                                                 GL_ONE,
                                                 GL_SRC_COLOR,
                                                 GL_ONE_MINUS_SRC_COLOR,
                                                 GL_SRC_ALPHA,
                                                 GL_ONE_MINUS_SRC_ALPHA,
                                                 GL_DST_ALPHA,
                                                 GL_ONE_MINUS_DST_ALPHA,
                                                 GL_DST_COLOR,
                                                 GL_ONE_MINUS_DST_COLOR,
                                                 GL_SRC_ALPHA_SATURATE};
    return v < 12 ? kColourFactor[v] : GL_ZERO;
}

GLenum RenderStateAlphaFactor(uint32_t v)
{
    switch (v)
    {
        case 2:
            return GL_ONE;
        case 3:
        case 5:
            return GL_SRC_ALPHA;
        case 4:
        case 6:
            return GL_ONE_MINUS_SRC_ALPHA;
        case 7:
        case 9:
            return GL_DST_ALPHA;
        case 8:
        case 10:
            return GL_ONE_MINUS_DST_ALPHA;
        case 11:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ZERO;
    }
}

// OpenGL ES 2.0 takes saturate only as a source factor: as a destination it raises
// GL_INVALID_ENUM and the previous blend stays in force. Saturate's alpha is 1 by definition, so a
// destination alpha factor of saturate is the same as one.
GLenum RenderStateAlphaDestFactor(uint32_t v)
{
    return v == 11 ? GL_ONE : RenderStateAlphaFactor(v);
}

GLenum RenderStateCompare(uint32_t v)
{
    static constexpr GLenum kCompare[8] = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL,
                                           GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL};
    return v >= 1 && v <= 7 ? kCompare[v] : GL_ALWAYS;
}

// The wrapping operations 7 and 8 become the saturating GL ones.
GLenum RenderStateStencilOp(uint32_t v)
{
    switch (v)
    {
        case 2:
            return GL_ZERO;
        case 3:
            return GL_REPLACE;
        case 4:
        case 7:
            return GL_INCR;
        case 5:
        case 8:
            return GL_DECR;
        case 6:
            return GL_INVERT;
        default:
            return GL_KEEP;
    }
}

GLenum RenderStateEquation(uint32_t v)
{
    switch (v)
    {
        case 1:
            return GL_FUNC_REVERSE_SUBTRACT;
        case 2:
            return GL_FUNC_SUBTRACT;
        case 3:
        case 4:
            if (GR_GetCapabilities().minMaxBlend) return v == 3 ? GL_MIN_EXT : GL_MAX_EXT;
            g_ConsoleOutput.Output(
                v == 3 ? "Trying to set blend equation MIN but GL_EXT_blend_minmax is not supported!\n"
                       : "Trying to set blend equation MAX but GL_EXT_blend_minmax is not supported!\n");
            return GL_FUNC_ADD;
        default:
            return GL_FUNC_ADD;
    }
}

// The four blend factors from the shadows (one of them just changed).
void RenderStateBlendFunc(const RenderStateApplyShadow& s)
{
    g_GL.BlendFuncSeparate(s.colourSource, s.colourDest, s.alphaSource, s.alphaDest);
}

void RenderStateEnable(GLenum cap, uint32_t on)
{
    if (on != 0)
        g_GL.Enable(cap);
    else
        g_GL.Disable(cap);
}

float RenderStateFloat(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// One function per render state that sends its value to GL or to the shaders' inputs, called
// through kRenderStateAppliers by the state's number (the states the shaders or nothing read are
// carried only). Each takes the state too, so that the states of one GL call share a function.
using RenderStateApplier = void (*)(uint32_t state, uint32_t value);

void RenderStateApplyCarriedState(uint32_t, uint32_t) {}

void RenderStateApplyDepthTest(uint32_t, uint32_t value)
{
    RenderStateEnable(GL_DEPTH_TEST, value);
}

void RenderStateApplyDepthWrite(uint32_t, uint32_t value)
{
    g_GL.DepthMask(value != 0 ? GL_TRUE : GL_FALSE);
}

void RenderStateApplyAlphaTest(uint32_t, uint32_t value)
{
    g_applyShadow.shader.alphaTest = value != 0;
}

void RenderStateApplySourceBlend(uint32_t, uint32_t value)
{
    g_applyShadow.colourSource = RenderStateColourFactor(value);
    RenderStateBlendFunc(g_applyShadow);
}

void RenderStateApplyDestBlend(uint32_t, uint32_t value)
{
    g_applyShadow.colourDest = RenderStateColourFactor(value);
    RenderStateBlendFunc(g_applyShadow);
}

void RenderStateApplySourceBlendAlpha(uint32_t, uint32_t value)
{
    g_applyShadow.alphaSource = RenderStateAlphaFactor(value);
    RenderStateBlendFunc(g_applyShadow);
}

void RenderStateApplyDestBlendAlpha(uint32_t, uint32_t value)
{
    g_applyShadow.alphaDest = RenderStateAlphaDestFactor(value);
    RenderStateBlendFunc(g_applyShadow);
}

void RenderStateApplyCullMode(uint32_t, uint32_t value)
{
    g_applyShadow.shader.cullMode = value;
    if (value == 1 || value == 2)
    {
        g_GL.Enable(GL_CULL_FACE);
        const bool ccw = (value == 1) == (GR_GetRenderTargetFlip() == 1);
        g_GL.FrontFace(ccw ? GL_CCW : GL_CW);
    }
    else
        g_GL.Disable(GL_CULL_FACE);
}

void RenderStateApplyDepthFunc(uint32_t, uint32_t value)
{
    g_GL.DepthFunc(RenderStateCompare(value));
}

void RenderStateApplyAlphaRef(uint32_t, uint32_t value)
{
    g_applyShadow.shader.alphaRef = value;
}

void RenderStateApplyBlendEnable(uint32_t, uint32_t value)
{
    RenderStateEnable(GL_BLEND, value);
}

void RenderStateApplyFogEnable(uint32_t, uint32_t value)
{
    g_applyShadow.shader.fog = value != 0;
}

void RenderStateApplyFogColour(uint32_t, uint32_t value)
{
    float* colour = g_applyShadow.shader.fogColour;
    colour[0] = static_cast<float>(value & 0xFF) / 255.0f;
    colour[1] = static_cast<float>((value >> 8) & 0xFF) / 255.0f;
    colour[2] = static_cast<float>((value >> 16) & 0xFF) / 255.0f;
    colour[3] = 1.0f;
}

void RenderStateApplyFogStart(uint32_t, uint32_t value)
{
    g_applyShadow.shader.fogStart = RenderStateFloat(value);
}

void RenderStateApplyFogEnd(uint32_t, uint32_t value)
{
    g_applyShadow.shader.fogEnd = RenderStateFloat(value);
}

void RenderStateApplyLighting(uint32_t, uint32_t value)
{
    g_applyShadow.shader.lighting = value != 0;
}

void RenderStateApplyColourWrite(uint32_t, uint32_t value)
{
    g_GL.ColorMask((value & 1) != 0, (value & 2) != 0, (value & 4) != 0, (value & 8) != 0);
}

void RenderStateApplyStencilEnable(uint32_t, uint32_t value)
{
    RenderStateEnable(GL_STENCIL_TEST, value);
}

// Stencil fail, depth fail and pass: one GL call of the three.
void RenderStateApplyStencilOp(uint32_t state, uint32_t value)
{
    RenderStateApplyShadow& s = g_applyShadow;
    if (state == RS_STENCILFAIL) s.stencilFail = value;
    if (state == RS_STENCILZFAIL) s.stencilDepthFail = value;
    if (state == RS_STENCILPASS) s.stencilPass = value;
    g_GL.StencilOp(RenderStateStencilOp(s.stencilFail), RenderStateStencilOp(s.stencilDepthFail),
                   RenderStateStencilOp(s.stencilPass));
}

// Stencil function, reference and read mask: one GL call of the three.
void RenderStateApplyStencilFunc(uint32_t state, uint32_t value)
{
    RenderStateApplyShadow& s = g_applyShadow;
    if (state == RS_STENCILFUNC) s.stencilFunction = value;
    if (state == RS_STENCILREF) s.stencilRef = value;
    if (state == RS_STENCILREADMASK) s.stencilReadMask = value;
    g_GL.StencilFunc(RenderStateCompare(s.stencilFunction), static_cast<GLint>(s.stencilRef), s.stencilReadMask);
}

void RenderStateApplyStencilWriteMask(uint32_t, uint32_t value)
{
    g_GL.StencilMask(value);
}

// The colour and alpha equations: one GL call of the two.
void RenderStateApplyBlendEquation(uint32_t state, uint32_t value)
{
    RenderStateApplyShadow& s = g_applyShadow;
    if (state == RS_BLENDOP)
        s.colourEquation = RenderStateEquation(value);
    else
        s.alphaEquation = RenderStateEquation(value);
    g_GL.BlendEquationSeparate(s.colourEquation, s.alphaEquation);
}

constexpr RenderStateApplier kRenderStateAppliers[RENDERSTATE_COUNT] = {
    RenderStateApplyCarriedState,     // 0
    RenderStateApplyDepthTest,        // ztestenable
    RenderStateApplyCarriedState,     // 2
    RenderStateApplyCarriedState,     // 3
    RenderStateApplyDepthWrite,       // zwriteenable
    RenderStateApplyAlphaTest,        // alphatestenable
    RenderStateApplySourceBlend,      // srcblend
    RenderStateApplyDestBlend,        // destblend
    RenderStateApplyCullMode,         // cullmode
    RenderStateApplyDepthFunc,        // zfunc
    RenderStateApplyAlphaRef,         // alphatestref
    RenderStateApplyCarriedState,     // alphatestfunc
    RenderStateApplyBlendEnable,      // blendenable
    RenderStateApplyFogEnable,        // fogenable
    RenderStateApplyCarriedState,     // 14
    RenderStateApplyFogColour,        // fogcolor
    RenderStateApplyCarriedState,     // 16
    RenderStateApplyFogStart,         // fogstart
    RenderStateApplyFogEnd,           // fogend
    RenderStateApplyCarriedState,     // 19
    RenderStateApplyCarriedState,     // 20
    RenderStateApplyLighting,         // lighting
    RenderStateApplyCarriedState,     // 22
    RenderStateApplyCarriedState,     // 23
    RenderStateApplyColourWrite,      // colorwriteenable
    RenderStateApplyStencilEnable,    // stencilenable
    RenderStateApplyStencilOp,        // stencilfail
    RenderStateApplyStencilOp,        // stencilzfail
    RenderStateApplyStencilOp,        // stencilpass
    RenderStateApplyStencilFunc,      // stencilfunc
    RenderStateApplyStencilFunc,      // stencilref
    RenderStateApplyStencilFunc,      // stencilreadmask
    RenderStateApplyStencilWriteMask, // stencilwritemask
    RenderStateApplyCarriedState,     // sepalphaenable
    RenderStateApplySourceBlendAlpha, // srcblendalpha
    RenderStateApplyDestBlendAlpha,   // destblendalpha
    RenderStateApplyBlendEquation,    // blendop
    RenderStateApplyBlendEquation,    // blendopalpha
};

// Applies state N alone (RenderStateManager::kRenderApplyOne holds one for each state, picked by
// the state's number): the value is read from a fixed place, so the GL call's arguments do not
// wait for the read of the change notes that chose the state.
using RenderStateApplyOneFunction = void (*)(const uint32_t* render, uint32_t* applied);

template <uint32_t N> void RenderStateApplyOne(const uint32_t* render, uint32_t* applied)
{
    const uint32_t value = render[N];
    applied[N] = value;
    g_applyShadow.sent[N] = value;
    kRenderStateAppliers[N](N, value);
}

template <uint32_t... N>
constexpr std::array<RenderStateApplyOneFunction, sizeof...(N)> RenderStateApplyOneTable(
    std::integer_sequence<uint32_t, N...>)
{
    return {RenderStateApplyOne<N>...};
}

// Applies each state in `states` (at least one) in increasing state order: its value becomes the
// applied and sent one and goes to its applier. The state number stays a 64-bit index: it picks
// two entries and an applier each round.
[[gnu::noinline]] void RenderStateApplyEach(const uint32_t* render, uint32_t* applied, uint64_t states)
{
    do
    {
        const uint64_t n = static_cast<uint64_t>(__builtin_ctzll(states));
        const uint32_t value = render[n];
        applied[n] = value;
        g_applyShadow.sent[n] = value;
        kRenderStateAppliers[n](static_cast<uint32_t>(n), value);
        states &= states - 1;
    } while (states != 0);
}
} // namespace

const std::array<RenderStateApplyOneFunction, RENDERSTATE_COUNT> RenderStateManager::kRenderApplyOne =
    RenderStateApplyOneTable(std::make_integer_sequence<uint32_t, RENDERSTATE_COUNT>{});

RenderStateManager::RenderStateManager()
{
    m_renderDirty = ~0ull;
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    Init();
}

void RenderStateManager::Init()
{
    for (int32_t i = 1; i <= 35; ++i)
        m_appliedRender[i] = m_render[i] = kRenderStateDefaults[i];
    for (int32_t i = 0; i < kSamplerSlots; ++i)
        m_appliedSampler[i] = m_sampler[i] = kSamplerDefaults[i % RENDERSTATE_SAMPLER_COUNT];
    m_renderDirty = ~0ull;
    std::memset(m_renderChanged, 0, sizeof m_renderChanged);
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    for (CGLTexture*& texture : m_stageTextures)
        texture = nullptr;
}

void RenderStateManager::FoldRenderChangesNow() const
{
    const uint64_t noted = RenderNotedMask();
    const uint64_t differs = RenderChangeMask();
    std::memset(m_renderChanged, 0, sizeof m_renderChanged);
    m_renderDirty = (m_renderDirty & ~noted) | differs;
}

void RenderStateManager::SetSamplerState(uint32_t stage, uint32_t state, uint32_t value)
{
    if (stage >= RENDERSTATE_STAGE_COUNT || state >= RENDERSTATE_SAMPLER_COUNT) return;
    const uint32_t slot = stage * RENDERSTATE_SAMPLER_COUNT + state;
    if (m_sampler[slot] == value) return;
    m_sampler[slot] = value;
    const uint64_t bit = 1ull << (slot & 63);
    uint64_t& word = m_samplerDirty[slot >> 6];
    if (value != m_appliedSampler[slot])
        word |= bit;
    else
        word &= ~bit;
}

uint32_t RenderStateManager::GetRenderState(uint32_t state) const
{
    return state < RENDERSTATE_COUNT ? m_render[state] : 0;
}

uint32_t RenderStateManager::GetSamplerState(uint32_t stage, uint32_t state) const
{
    if (stage >= RENDERSTATE_STAGE_COUNT || state >= RENDERSTATE_SAMPLER_COUNT) return 0;
    return m_sampler[stage * RENDERSTATE_SAMPLER_COUNT + state];
}

uint32_t RenderStateManager::GetAppliedRenderState(uint32_t state) const
{
    return state < RENDERSTATE_COUNT ? m_appliedRender[state] : 0;
}

uint32_t RenderStateManager::GetAppliedSamplerState(uint32_t stage, uint32_t state) const
{
    if (stage >= RENDERSTATE_STAGE_COUNT || state >= RENDERSTATE_SAMPLER_COUNT) return 0;
    return m_appliedSampler[stage * RENDERSTATE_SAMPLER_COUNT + state];
}

void RenderStateManager::SetStageTexture(uint32_t stage, CGLTexture* texture)
{
    if (stage < RENDERSTATE_STAGE_COUNT) m_stageTextures[stage] = texture;
}

CGLTexture* RenderStateManager::GetStageTexture(uint32_t stage) const
{
    return stage < RENDERSTATE_STAGE_COUNT ? m_stageTextures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(const CGLTexture* texture)
{
    if (texture == nullptr) return;
    for (CGLTexture*& slot : m_stageTextures)
        if (slot == texture) slot = nullptr;
    // The entry at the current depth is a stale copy (or the one a full stack overwrote): clear
    // it too, so no pointer to the texture is left anywhere.
    for (int32_t entry = 0; entry < RENDERSTATE_STACK_SIZE; ++entry)
        for (CGLTexture*& slot : m_stack[entry].textures)
            if (slot == texture) slot = nullptr;
}

void RenderStateManager::PushStates()
{
    Snapshot& entry = m_stack[m_stackDepth];
    std::memcpy(entry.render, m_render, sizeof m_render);
    std::memcpy(entry.sampler, m_sampler, sizeof m_sampler);
    std::memcpy(entry.textures, m_stageTextures, sizeof m_stageTextures);
    if (m_stackDepth >= RENDERSTATE_STACK_SIZE - 1)
    {
        g_ConsoleOutput.Output("GPU state stack has run out of space\n");
        return;
    }
    ++m_stackDepth;
}

void RenderStateManager::Restore(const Snapshot& entry)
{
    for (uint32_t i = 0; i < RENDERSTATE_COUNT; ++i)
        SetRenderState(i, entry.render[i]);
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerSlots); ++i)
        SetSamplerState(i / RENDERSTATE_SAMPLER_COUNT, i % RENDERSTATE_SAMPLER_COUNT, entry.sampler[i]);
}

void RenderStateManager::PopStates(uint32_t flags)
{
    if (m_stackDepth == 0)
    {
        // Nothing was pushed: restoring entry 0 would load whatever it holds (all zeros at first,
        // which turns colour writes off), so an unbalanced pop changes nothing.
        g_ConsoleOutput.Output("Attempting to drop below bottom of GPU state stack\n");
        return;
    }
    --m_stackDepth;
    const Snapshot& entry = m_stack[m_stackDepth];
    Restore(entry);
    if ((flags & 1) != 0)
    {
        GR_Batch_Flush();
        for (uint32_t stage = 0; stage < RENDERSTATE_STAGE_COUNT; ++stage)
            m_stageTextures[stage] = entry.textures[stage];
    }
}

void RenderStateManager::ClearStack()
{
    for (Snapshot& entry : m_stack)
        entry = Snapshot{};
    m_stackDepth = 0;
}

uint32_t RenderStateManager::PeekPrevState(uint32_t state) const
{
    if (m_stackDepth == 0)
    {
        g_ConsoleOutput.Output(
            "RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
        return 0;
    }
    return state < RENDERSTATE_COUNT ? m_stack[m_stackDepth - 1].render[state] : 0;
}

void RenderStateManager::Flush()
{
    // Without a device the changes stay pending for the first flush that has one.
    if (GR_IsDeviceReady()) FlushOnReadyDevice();
}

void RenderStateManager::ApplyPending(uint64_t differs)
{
    // The fold is made on the way: a state set to a new value since the last fold is applied
    // only when it differs from the applied value, any other state only when its bit is set.
    constexpr uint64_t kRenderStateBits = (1ull << RENDERSTATE_COUNT) - 1;
    const uint64_t noted = RenderNotedMask();
    std::memset(m_renderChanged, 0, sizeof m_renderChanged);
    for (uint64_t mask = ((m_renderDirty & ~noted) | differs) & kRenderStateBits; mask != 0; mask &= mask - 1)
    {
        const uint32_t n = static_cast<uint32_t>(__builtin_ctzll(mask));
        const uint32_t value = m_render[n];
        // The appliers read only their own shadows, so the applied value may be stored first
        // (nothing of the state is then kept across the call).
        m_appliedRender[n] = value;
        g_applyShadow.sent[n] = value;
        kRenderStateAppliers[n](n, value);
    }
    m_renderDirty = 0;
    if ((m_samplerDirty[0] | m_samplerDirty[1]) != 0) ApplyDirtySamplers();
}

void RenderStateManager::ApplyChanges(uint64_t differs)
{
    std::memset(m_renderChanged, 0, sizeof m_renderChanged);
    // Each state in the mask differs from its applied value (the set said so, and nothing applied
    // it since).
    RenderStateApplyEach(m_render, m_appliedRender, differs);
}

void RenderStateManager::ApplyDirtySamplers()
{
    for (uint32_t i = 0; i < static_cast<uint32_t>(kSamplerSlots); ++i)
    {
        if ((m_samplerDirty[i >> 6] & (1ull << (i & 63))) == 0) continue;
        GR_ApplySamplerState(i / RENDERSTATE_SAMPLER_COUNT, i % RENDERSTATE_SAMPLER_COUNT, m_sampler[i]);
        m_appliedSampler[i] = m_sampler[i];
    }
    m_samplerDirty[0] = m_samplerDirty[1] = 0;
}

void RenderStateManager::FlushAll()
{
    m_renderDirty = ~0ull;
    std::memset(m_renderChanged, 0, sizeof m_renderChanged);
    m_samplerDirty[0] = m_samplerDirty[1] = ~0ull;
    Flush();
}

int32_t RenderStateManager::WriteStates(IBuffer* buffer) const
{
    if (buffer != nullptr) buffer->WriteRaw(&m_render[1], 4, RENDERSTATE_COUNT - 1);
    return RENDERSTATE_COUNT - 1;
}

void GR_ApplyRenderState(uint32_t state, uint32_t value)
{
    if (state >= RENDERSTATE_COUNT) return;
    g_applyShadow.sent[state] = value;
    kRenderStateAppliers[state](state, value);
}

uint32_t GR_GetSentRenderState(uint32_t state)
{
    return state < RENDERSTATE_COUNT ? g_applyShadow.sent[state] : 0;
}

void GR_ApplySamplerState(uint32_t stage, uint32_t state, uint32_t value)
{
    // Stages 0..7 only: the cache has eight rows.
    if (stage >= RENDERSTATE_STAGE_COUNT) return;
    if (state < 9) g_applyShadow.samplerCache[stage][state] = value;
    // The value reaches a texture when a draw samples its stage or when it is bound there: a
    // state set for every stage selects none of them, and a texture drawn only with one filter
    // keeps it while the filter is set back and forth between its draws.
    ++g_applyShadow.samplerChangeCounter;
}

const uint32_t* GR_GetSamplerApplyCache(int32_t stage)
{
    return g_applyShadow.samplerCache[stage >= 0 && stage < RENDERSTATE_STAGE_COUNT ? stage : 0];
}

uint32_t GR_GetSamplerChangeCounter()
{
    return g_applyShadow.samplerChangeCounter;
}

const GRShaderStateInputs& GR_GetShaderStateInputs()
{
    return g_applyShadow.shader;
}

void GR_ResetApplyShadows()
{
    g_applyShadow = RenderStateApplyShadow{};
}

void GR_SetBlendFunc(uint32_t src, uint32_t dest)
{
    g_RenderStateManager.SetRenderState(RS_SRCBLEND, src);
    g_RenderStateManager.SetRenderState(RS_SRCBLENDALPHA, src);
    g_RenderStateManager.SetRenderState(RS_DESTBLEND, dest);
    g_RenderStateManager.SetRenderState(RS_DESTBLENDALPHA, dest);
}

void GR_SetBlendModeKind(int32_t kind)
{
    switch (kind)
    {
        case 1:
            GR_SetBlendFunc(5, 2);
            break;
        case 2:
            GR_SetBlendFunc(5, 4);
            break;
        case 3:
            GR_SetBlendFunc(1, 4);
            break;
        default:
            GR_SetBlendFunc(5, 6);
            break;
    }
}

void GR_SetLighting(bool on)
{
    g_RenderStateManager.SetRenderState(RS_LIGHTING, on ? 1 : 0);
}

void GR_Texture_SetInterpolation(uint32_t linear)
{
    const uint32_t value = (linear & 1) != 0 ? 1 : 0;
    for (uint32_t stage = 0; stage < RENDERSTATE_STAGE_COUNT; ++stage)
    {
        g_RenderStateManager.SetSamplerState(stage, SS_MAGFILTER, value);
        g_RenderStateManager.SetSamplerState(stage, SS_MINFILTER, value);
    }
}

bool GR_Texture_GetInterpolation()
{
    return g_RenderStateManager.GetSamplerState(0, SS_MAGFILTER) == 1;
}

void GR_ResetRenderState()
{
    if (!GR_IsDeviceReady()) return;
    SelectTextureStage(0);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
    SetTexture(0, nullptr);
    GR_Texture_SetInterpolation(GR_GetInterpolationOption() ? 1 : 0);
    GR_Batch_Flush();
    g_RenderStateManager.FlushAll();
}
