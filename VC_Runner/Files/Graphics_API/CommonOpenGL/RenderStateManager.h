// The one owner of the fixed-function GPU state: 38 render states, 10 sampler states for each of 8
// texture stages and the texture recorded on each stage. Setters only store values and dirty bits;
// nothing reaches GL until the batch flushes and `Flush` applies what changed (a sampler value then
// reaches a texture at the next draw that samples its stage, or as it is bound). Values follow the
// Direct3D 9 numbering (blend factors 1..11, comparisons 1..8, stencil operations 1..8); the apply
// layer (GR_ApplyRenderState) translates them. A stack of 32 entries keeps whole snapshots.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class CGLTexture;
class IBuffer;

constexpr int32_t RENDERSTATE_COUNT = 38;
constexpr int32_t RENDERSTATE_SAMPLER_COUNT = 10;
constexpr int32_t RENDERSTATE_STAGE_COUNT = 8;
constexpr int32_t RENDERSTATE_STACK_SIZE = 32;

// Render state numbers.
enum RenderState : uint32_t
{
    RS_ZTESTENABLE = 1,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHATESTREF = 10,
    RS_ALPHATESTFUNC = 11,
    RS_BLENDENABLE = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_LIGHTING = 21,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILREADMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPALPHAENABLE = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
    RS_BLENDOP = 36,
    RS_BLENDOPALPHA = 37,
};

// Sampler state numbers (per stage).
enum SamplerState : uint32_t
{
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MINMIP = 5,
    SS_MAXMIP = 6,
    SS_MIPBIAS = 7,
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
};

class RenderStateManager
{
  public:
    // The static start-up: all dirty, defaults loaded.
    RenderStateManager();

    // Defaults into the applied and current arrays (render states 1..35, all sampler states),
    // everything dirty, no stage textures. The stack is left alone.
    void Init();
    // Records the value; the state is dirty while it differs from the one last applied (setting
    // the value a state already holds leaves its dirty bit alone, so a forced re-apply stays
    // pending). Inline and cheap: a frame makes tens of thousands of these calls, most of them set
    // and set back, so a set only notes that the value changed; the dirty bits are brought up to
    // date from those notes when they are next read (AnyDirty, RenderDirtyMask, Flush). The note
    // is a byte stored, not a bit merged into a word, so a run of sets of one state between two
    // reads leaves only its last stores and carries no chain through the dirty bits. The note
    // also says whether the value now differs from the applied one (which changes only where the
    // notes are cleared), so a state set and set back before a flush is never looked at again.
    void SetRenderState(uint32_t state, uint32_t value)
    {
        if (state >= RENDERSTATE_COUNT || m_render[state] == value) return;
        m_render[state] = value;
        m_renderChanged[state] = value != m_appliedRender[state] ? kRenderChangeDiffers : kRenderChangeSame;
    }
    void SetSamplerState(uint32_t stage, uint32_t state, uint32_t value);
    uint32_t GetRenderState(uint32_t state) const;
    uint32_t GetSamplerState(uint32_t stage, uint32_t state) const;
    uint32_t GetAppliedRenderState(uint32_t state) const;
    uint32_t GetAppliedSamplerState(uint32_t stage, uint32_t state) const;
    void SetStageTexture(uint32_t stage, CGLTexture* texture);
    CGLTexture* GetStageTexture(uint32_t stage) const;
    // Drops every record of `texture` on the stages and in the pushed entries.
    void ForgetTexture(const CGLTexture* texture);

    // Snapshot of the current states and stage textures; at most 31 are kept.
    void PushStates();
    // Restores the last snapshot (only real differences become dirty). Bit 0 of `flags` also
    // flushes the batch and rebinds the snapshot's textures. An empty stack logs and changes nothing.
    void PopStates(uint32_t flags);
    // Render state `state` of the most recent snapshot; 0 when the stack is empty (logged).
    uint32_t PeekPrevState(uint32_t state) const;
    int32_t StackDepth() const { return m_stackDepth; }
    // Empties the stack and zeroes its entries (a fresh start of the device).
    void ClearStack();

    // Applies every dirty state to GL, in increasing state order.
    void Flush();
    // Flush for a caller that has found the device ready (the batch's flush): nothing when no
    // state was set to a value that differs from the applied one and nothing is dirty, which
    // costs one read of the notes (the notes of states set back stay for the next fold or apply).
    // One differing state with nothing dirty, the common case, is applied here through its own
    // apply function, which reads the value from a fixed place: only the jump to it waits for the
    // read of the notes just stored, and it is predicted.
    void FlushOnReadyDevice()
    {
        const uint64_t differs = RenderChangeMask();
        if ((m_renderDirty | m_samplerDirty[0] | m_samplerDirty[1]) != 0)
            ApplyPending(differs);
        else if ((differs & (differs - 1)) != 0)
            ApplyChanges(differs);
        else if (differs != 0)
        {
            std::memset(m_renderChanged, 0, sizeof m_renderChanged);
            kRenderApplyOne[static_cast<size_t>(__builtin_ctzll(differs))](m_render, m_appliedRender);
        }
    }
    // Everything dirty, then Flush.
    void FlushAll();
    // Something waits to be applied (the batch checks this before every reservation).
    bool AnyDirty() const
    {
        FoldRenderChanges();
        return (m_renderDirty | m_samplerDirty[0] | m_samplerDirty[1]) != 0;
    }
    // Something may wait to be applied: a state set to a new value counts without the check of
    // whether it was set back (cheaper than AnyDirty, for a caller about to flush anyway).
    bool AnyPending() const
    {
        return (RenderChangeMask() | m_renderDirty | m_samplerDirty[0] | m_samplerDirty[1]) != 0;
    }
    uint64_t RenderDirtyMask() const
    {
        FoldRenderChanges();
        return m_renderDirty;
    }
    uint64_t SamplerDirtyMask(int32_t word) const { return m_samplerDirty[word & 1]; }

    // Current render states 1..37 as raw 32-bit words; returns 37.
    int32_t WriteStates(IBuffer* buffer) const;

  private:
    struct Snapshot
    {
        uint32_t render[RENDERSTATE_COUNT];
        uint32_t sampler[RENDERSTATE_STAGE_COUNT * RENDERSTATE_SAMPLER_COUNT];
        CGLTexture* textures[RENDERSTATE_STAGE_COUNT];
    };
    void Restore(const Snapshot& entry);
    // The sampler half of the flush (out of the common path, which has no sampler change).
    void ApplyDirtySamplers();
    // Each state whose value changed since the last fold becomes dirty exactly when its value now
    // differs from the applied one; the others keep their bits.
    void FoldRenderChanges() const
    {
        if (AnyRenderChange()) FoldRenderChangesNow();
    }
    void FoldRenderChangesNow() const;
    bool AnyRenderChange() const { return RenderNotedMask() != 0; }
    // The states noted as set to a value that differs from the applied one, as a mask (bit n for
    // state n); the notes stay.
    uint64_t RenderChangeMask() const
    {
#if defined(__SSE2__)
        // The top bits of 16 notes gathered at a time.
        uint64_t mask = 0;
        for (int32_t k = 0; k < kRenderChangedBlocks; ++k)
        {
            const __m128i notes = _mm_load_si128(reinterpret_cast<const __m128i*>(m_renderChanged) + k);
            mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(notes))) << (16 * k);
        }
        return mask;
#else
        uint64_t mask = 0;
        for (int32_t n = 0; n < RENDERSTATE_COUNT; ++n)
            mask |= static_cast<uint64_t>(m_renderChanged[n] == kRenderChangeDiffers) << n;
        return mask;
#endif
    }
    // The states noted as set at all (whether or not they now differ), as a mask; the notes stay.
    uint64_t RenderNotedMask() const
    {
#if defined(__SSE2__)
        uint64_t unset = 0;
        for (int32_t k = 0; k < kRenderChangedBlocks; ++k)
        {
            const __m128i notes = _mm_load_si128(reinterpret_cast<const __m128i*>(m_renderChanged) + k);
            const __m128i zero = _mm_cmpeq_epi8(notes, _mm_setzero_si128());
            unset |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(zero))) << (16 * k);
        }
        return ~unset & ((1ull << RENDERSTATE_COUNT) - 1);
#else
        uint64_t mask = 0;
        for (int32_t n = 0; n < RENDERSTATE_COUNT; ++n)
            mask |= static_cast<uint64_t>(m_renderChanged[n] != 0) << n;
        return mask;
#endif
    }
    // Applies the states in `differs` and every dirty state not set back to its applied value
    // since, then the dirty sampler states; the notes are cleared.
    void ApplyPending(uint64_t differs);
    // ApplyPending when nothing is dirty (a flush that follows the sets with no read between):
    // only the states in `differs` (at least two).
    void ApplyChanges(uint64_t differs);
    // For each state, the function that applies it alone: its value becomes the applied and sent
    // one and goes to GL or the shaders' inputs.
    using RenderApplyOneFunction = void (*)(const uint32_t* render, uint32_t* applied);
    static const std::array<RenderApplyOneFunction, RENDERSTATE_COUNT> kRenderApplyOne;

    // Kept up to date lazily by FoldRenderChanges (hence mutable: reading the mask folds).
    mutable uint64_t m_renderDirty = 0;
    // For each state set to a new value since the last fold: kRenderChangeDiffers when that value
    // differs from the applied one, else kRenderChangeSame; 0 for a state not set (whole 16-byte
    // blocks, read sixteen notes at a time). Differing is the byte's top bit, which the block read
    // gathers as it is.
    static constexpr uint8_t kRenderChangeDiffers = 0x80;
    static constexpr uint8_t kRenderChangeSame = 0x01;
    static constexpr int32_t kRenderChangedBlocks = (RENDERSTATE_COUNT + 15) / 16;
    alignas(16) mutable uint8_t m_renderChanged[kRenderChangedBlocks * 16] = {};
    uint64_t m_samplerDirty[2] = {0, 0};
    uint32_t m_appliedRender[RENDERSTATE_COUNT] = {};
    uint32_t m_appliedSampler[RENDERSTATE_STAGE_COUNT * RENDERSTATE_SAMPLER_COUNT] = {};
    CGLTexture* m_stageTextures[RENDERSTATE_STAGE_COUNT] = {};
    uint32_t m_render[RENDERSTATE_COUNT] = {};
    uint32_t m_sampler[RENDERSTATE_STAGE_COUNT * RENDERSTATE_SAMPLER_COUNT] = {};
    Snapshot m_stack[RENDERSTATE_STACK_SIZE] = {};
    int32_t m_stackDepth = 0;
};

extern RenderStateManager g_RenderStateManager;

// Sends one render state to GL (states outside 1..37 are ignored).
void GR_ApplyRenderState(uint32_t state, uint32_t value);
// The value a render state was last sent to GL with, by the manager's flush or GR_ApplyRenderState
// (which goes around the manager): what the next draw uses once the manager has flushed.
uint32_t GR_GetSentRenderState(uint32_t state);
// Stores one sampler state of stage 0..7 in the texture unit's cache, for the stage's texture to
// take when a draw samples it (Texture_ApplyStageSamplers) or when it is bound.
void GR_ApplySamplerState(uint32_t stage, uint32_t state, uint32_t value);
// The values states 0..8 of `stage` last had when applied (what ApplyTextureSampler gives a texture).
const uint32_t* GR_GetSamplerApplyCache(int32_t stage);
// The global sampler-change counter (textures re-apply their samplers when it moved).
uint32_t GR_GetSamplerChangeCounter();
// What the default shaders read from the applied render states.
struct GRShaderStateInputs
{
    bool alphaTest = false;
    uint32_t alphaRef = 0;
    bool fog = false;
    float fogColour[4] = {0, 0, 0, 1};
    float fogStart = 0;
    float fogEnd = 1;
    bool lighting = false;
    uint32_t cullMode = 0;
};
const GRShaderStateInputs& GR_GetShaderStateInputs();
// The apply layer's blend, stencil and equation shadows forgotten (device set-up).
void GR_ResetApplyShadows();

// Convenience setters on the global manager.
void GR_SetBlendFunc(uint32_t src, uint32_t dest);
void GR_SetBlendModeKind(int32_t kind);
void GR_SetLighting(bool on);
void GR_Texture_SetInterpolation(uint32_t linear);
bool GR_Texture_GetInterpolation();
// Only when the device is ready: blending on, the game's interpolation option, the batch flushed
// and every state sent again.
void GR_ResetRenderState();
