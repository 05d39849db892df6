// The render state manager against the GL call recorder.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "Buffer/IBuffer.h"
#include "GLTest.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"
#include "Graphics_API/CommonOpenGL/TexturesM.h"
#include "host/GLRecorder.h"
#include "host/Log.h"

using host::GLCall;

namespace
{
// Hands out the one global manager by reference. GR_Batch_Flush and the GR_ calls used below
// change or report the same render state that these tests then read back through here, so a
// separate local manager would not show their effects.
RenderStateManager& States()
{
    return g_RenderStateManager;
}

// Adds nothing to GLTest but a test group of its own. The tests lean on a started device in its
// default state: blending on, depth test off, stencil reference 0, source factor 5 and destination
// factor 6. Most of them follow one path: values are set, the dirty masks show what differs from
// the applied values, a flush sends the difference, and a GLRecorder holds the calls that went
// out. An expected list is therefore valid only if the recorder starts after the setup.
class RenderStates : public GLTest
{
};
} // namespace

// Blending is applied as 1 when the test starts, so 0 is a real difference and the following 1
// removes it again. If the default were 0, the roles of the two sets would swap and the test would
// fail.
TEST_F(RenderStates, AStateSetAndSetBackCostsNothing)
{
    host::GLRecorder recorder;
    States().SetRenderState(RS_BLENDENABLE, 0);
    EXPECT_TRUE(States().AnyDirty());
    States().SetRenderState(RS_BLENDENABLE, 1);
    EXPECT_EQ(States().RenderDirtyMask(), 0u);
    EXPECT_FALSE(States().AnyDirty());
    // The flush takes the batch route rather than States().Flush(), so this also shows that
    // flushing the batch sends nothing of its own when no state is dirty and no vertices wait.
    GR_Batch_Flush();
    EXPECT_EQ(recorder.Total(), 0u);
}

TEST_F(RenderStates, EachDirtyBitFollowsTheLastRealChangeOfItsState)
{
    // Sets of states spread over the whole state range, interleaved, with the dirty mask read
    // after every set (a read must not lose a change still to come) and a batch reservation at
    // the end. Values are offsets from the applied value: 0 is the applied value itself.
    struct Case
    {
        uint32_t state;
        // One offset per step. A state with a short list sits out the later steps and keeps the
        // bit it had: the source blend is set once at step 0 and must still be dirty after step 3.
        std::vector<uint32_t> offsets;
        // Whether the bit is left on after the last offset, written by hand so that the running
        // model in the loop is itself checked.
        bool dirty;
    };
    const Case cases[] = {
        {RS_ZTESTENABLE, {1, 0}, false},      {RS_SRCBLEND, {3}, true},
        {RS_FOGCOLOR, {5, 5}, true},          {RS_COLORWRITEENABLE, {0}, false},
        {RS_STENCILREF, {7, 0, 7, 0}, false}, {RS_SEPALPHAENABLE, {1, 0, 1}, true},
        {RS_BLENDOPALPHA, {2, 2, 0}, false},
    };
    ASSERT_EQ(States().RenderDirtyMask(), 0u);
    host::GLRecorder recorder;
    uint64_t expected = 0;
    // Steps are the outer loop, so the states take turns instead of each finishing its own list
    // first. The stencil reference with offsets 7, 0, 7, 0 thus goes on, off, on, off while other
    // bits come and go around it.
    for (size_t step = 0; step < 4; ++step)
        for (const Case& c : cases)
        {
            if (step >= c.offsets.size()) continue;
            // The applied value does not move until the flush after the loop, so the offsets of
            // all steps count from the same base. An offset of 5 given twice sets the same value
            // twice and leaves the bit on.
            const uint32_t value = States().GetAppliedRenderState(c.state) + c.offsets[step];
            States().SetRenderState(c.state, value);
            // The shift has to be done in 64 bits: state numbers go up to 37, past what a 32-bit
            // one can hold.
            const uint64_t bit = 1ull << c.state;
            expected = c.offsets[step] != 0 ? expected | bit : expected & ~bit;
            ASSERT_EQ(States().RenderDirtyMask(), expected) << "state " << c.state << " step " << step;
        }
    uint64_t dirty = 0;
    for (const Case& c : cases)
        dirty |= c.dirty ? 1ull << c.state : 0;
    // The model built step by step and the hand-written column must agree, otherwise a wrong table
    // row could pass unnoticed.
    EXPECT_EQ(expected, dirty);
    EXPECT_TRUE(States().AnyDirty());
    GR_Batch_Flush();
    EXPECT_EQ(States().RenderDirtyMask(), 0u);
    EXPECT_FALSE(States().AnyDirty());
    for (const Case& c : cases)
        EXPECT_EQ(States().GetAppliedRenderState(c.state), States().GetRenderState(c.state)) << c.state;
    // Four states end changed; of them only the source blend is a GL call (the fog colour, the
    // lighting and the separate-alpha switch are read by the shaders).
    EXPECT_EQ(recorder.Count("BlendFuncSeparate"), 1u);
    EXPECT_EQ(recorder.Total(), 1u);
}

TEST_F(RenderStates, AForcedReapplyIsKeptByTheSameValueAndDroppedByAChangeSetBack)
{
    // Init marks every state dirty although none differs from its applied value. Setting the
    // value a state holds keeps its bit; changing it and setting it back is a real change that
    // ends where GL already is, so its bit goes.
    States().Init();
    const uint64_t all = States().RenderDirtyMask();
    // All 64 bits are on, including those above state 37 that belong to no state. The later
    // comparison therefore works from this mask rather than from one built of valid states.
    EXPECT_EQ(all, ~0ull);
    States().SetRenderState(RS_FOGCOLOR, States().GetRenderState(RS_FOGCOLOR));
    // The reference holds 0, so 9 and then 0 is a change and its undoing, unlike the fog colour
    // above, which is set once to what it already holds. Only the stencil reference bit may be
    // missing afterwards.
    States().SetRenderState(RS_STENCILREF, 9);
    States().SetRenderState(RS_STENCILREF, 0);
    EXPECT_EQ(States().RenderDirtyMask(), all & ~(1ull << RS_STENCILREF));
    host::GLRecorder recorder;
    States().Flush();
    // Stencil function, reference and read mask travel in the same GL call, and each dirty one
    // sends that call itself. With the reference bit gone, two of the three remain.
    EXPECT_EQ(recorder.Count("StencilFunc"), 2u) << "the two other stencil-function states are still forced";
    EXPECT_EQ(States().RenderDirtyMask(), 0u);
    // Stands after the checks, so whatever it sends is not part of the count above.
    States().FlushAll();
}

// Sampler bits are numbered stage times 10 plus state, spread over 64-bit words. For stage 7,
// state 3 gives 73 and state 8 gives 78, which are bits 9 and 14 of word 1.
TEST_F(RenderStates, ASamplerStateSetBackClearsExactlyItsOwnBit)
{
    // Stage 7, state 3 is bit 73: the second mask word.
    States().SetSamplerState(7, SS_ADDRESSV, 0);
    States().SetSamplerState(7, SS_MAXANISO, 4);
    EXPECT_EQ(States().SamplerDirtyMask(1), (1ull << (73 - 64)) | (1ull << (78 - 64)));
    // 1 is the applied address mode, so this undoes the first set. The anisotropy bit in the same
    // word has to survive it.
    States().SetSamplerState(7, SS_ADDRESSV, 1);
    EXPECT_EQ(States().SamplerDirtyMask(1), 1ull << (78 - 64));
    EXPECT_EQ(States().SamplerDirtyMask(0), 0u);
    EXPECT_TRUE(States().AnyDirty());
    // Out of range: ignored, read as 0.
    States().SetSamplerState(8, 0, 5);
    States().SetSamplerState(0, 10, 5);
    EXPECT_EQ(States().GetSamplerState(8, 0), 0u);
    EXPECT_EQ(States().GetSamplerState(0, 10), 0u);
    // 37 is the last render state, so 38 is the first number out of range and reads as 0 too.
    EXPECT_EQ(States().GetRenderState(38), 0u);
}

TEST_F(RenderStates, FlushAppliesInStateOrderWithTheMappedValues)
{
    // One state, one value and the complete recording it must cause. An empty list means the value
    // is kept but GL hears nothing of it, as for the alpha test function and the fog switch, which
    // are not GL calls here.
    struct Case
    {
        // Values are the manager's own numbers, not GL enums. Depth function 0, which has no
        // comparison of its own, comes out as GL_ALWAYS, and colour mask 5 (binary 101) turns on
        // the first and third channels: 1, 0, 1, 0.
        uint32_t state, value;
        std::vector<GLCall> calls;
    };
    // GL takes the four factors together, so changing one sends the other three again at their
    // current values. The alpha rows show that colour factors turn into their alpha counterparts:
    // 3 gives GL_SRC_ALPHA instead of GL_SRC_COLOR, 9 gives GL_DST_ALPHA, and 11 as a destination
    // gives GL_ONE.
    const auto blend = [](GLenum cs, GLenum cd, GLenum as, GLenum ad) {
        return GLCall{"BlendFuncSeparate", {Enum(cs), Enum(cd), Enum(as), Enum(ad)}};
    };
    // Each row starts from the defaults (source alpha, inverse source alpha; stencil keep and
    // always; equations add).
    const Case cases[] = {
        {RS_SRCBLEND, 1, {blend(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_SRCBLEND, 3, {blend(GL_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_DESTBLEND,
         11,
         {blend(GL_SRC_ALPHA, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_DESTBLEND, 12, {blend(GL_SRC_ALPHA, GL_ZERO, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_SRCBLENDALPHA,
         3,
         {blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_SRCBLENDALPHA,
         9,
         {blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
        {RS_DESTBLENDALPHA,
         11,
         {blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE)}},
        {RS_DESTBLENDALPHA,
         10,
         {blend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA)}},
        {RS_ZFUNC, 1, {{"DepthFunc", {Enum(GL_NEVER)}}}},
        {RS_ZFUNC, 7, {{"DepthFunc", {Enum(GL_GEQUAL)}}}},
        {RS_ZFUNC, 8, {{"DepthFunc", {Enum(GL_ALWAYS)}}}},
        {RS_ZFUNC, 0, {{"DepthFunc", {Enum(GL_ALWAYS)}}}},
        {RS_STENCILFAIL, 7, {{"StencilOp", {Enum(GL_INCR), Enum(GL_KEEP), Enum(GL_KEEP)}}}},
        {RS_STENCILZFAIL, 8, {{"StencilOp", {Enum(GL_KEEP), Enum(GL_DECR), Enum(GL_KEEP)}}}},
        {RS_STENCILPASS, 3, {{"StencilOp", {Enum(GL_KEEP), Enum(GL_KEEP), Enum(GL_REPLACE)}}}},
        {RS_STENCILPASS, 6, {{"StencilOp", {Enum(GL_KEEP), Enum(GL_KEEP), Enum(GL_INVERT)}}}},
        {RS_STENCILFUNC, 3, {{"StencilFunc", {Enum(GL_EQUAL), 0, 4294967295.0}}}},
        {RS_STENCILREF, 9, {{"StencilFunc", {Enum(GL_ALWAYS), 9, 4294967295.0}}}},
        {RS_STENCILWRITEMASK, 0xF0, {{"StencilMask", {240}}}},
        {RS_COLORWRITEENABLE, 5, {{"ColorMask", {1, 0, 1, 0}}}},
        {RS_ZWRITEENABLE, 0, {{"DepthMask", {0}}}},
        {RS_ZTESTENABLE, 1, {{"Enable", {Enum(GL_DEPTH_TEST)}}}},
        {RS_STENCILENABLE, 1, {{"Enable", {Enum(GL_STENCIL_TEST)}}}},
        {RS_BLENDOP, 1, {{"BlendEquationSeparate", {Enum(GL_FUNC_REVERSE_SUBTRACT), Enum(GL_FUNC_ADD)}}}},
        {RS_BLENDOP, 2, {{"BlendEquationSeparate", {Enum(GL_FUNC_SUBTRACT), Enum(GL_FUNC_ADD)}}}},
        {RS_BLENDOPALPHA, 4, {{"BlendEquationSeparate", {Enum(GL_FUNC_ADD), Enum(GL_MAX_EXT)}}}},
        {RS_ALPHATESTFUNC, 2, {}},
        {RS_FOGENABLE, 1, {}},
    };
    for (const Case& c : cases)
    {
        // Init leaves the equations alone: put them back by hand.
        States().SetRenderState(RS_BLENDOP, 0);
        States().SetRenderState(RS_BLENDOPALPHA, 0);
        // Restarting the device for each row brings back the defaults that the expected factors
        // and stencil arguments rely on. It has to come before the recorder, or the startup calls
        // would land in the recording.
        StartDevice(kWidth, kHeight);
        host::GLRecorder recorder;
        States().SetRenderState(c.state, c.value);
        States().Flush();
        // The whole list is compared, so an extra call fails a row just as a wrong argument does.
        EXPECT_EQ(recorder.Calls(), c.calls) << "state " << c.state << " = " << c.value;
        // The applied value is the number that was set, not what it was mapped to: depth function
        // 0 reads back as 0 although GL received GL_ALWAYS.
        EXPECT_EQ(States().GetAppliedRenderState(c.state), c.value);
    }

    // Several changes go out in increasing state order.
    StartDevice(kWidth, kHeight);
    host::GLRecorder recorder;
    // Set in the order stencil, depth, blend, while the expected list has depth, blend, stencil. A
    // flush that replayed the sets in call order would fail here.
    States().SetRenderState(RS_STENCILREF, 2);
    States().SetRenderState(RS_ZTESTENABLE, 1);
    States().SetRenderState(RS_BLENDENABLE, 0);
    States().Flush();
    const std::vector<GLCall> expected = {{"Enable", {Enum(GL_DEPTH_TEST)}},
                                          {"Disable", {Enum(GL_BLEND)}},
                                          {"StencilFunc", {Enum(GL_ALWAYS), 2, 4294967295.0}}};
    EXPECT_EQ(recorder.Calls(), expected);
    EXPECT_FALSE(States().AnyDirty());
}

// Reading the mask has an effect inside the manager: changes noted so far are turned into dirty
// bits. Both passes must nevertheless send the same four calls in the same order, so a read is
// free of consequences for the caller.
TEST_F(RenderStates, ChangesGoOutInStateOrderWhetherOrNotTheMaskWasReadBetween)
{
    // The same sets flushed straight away, and with a read of the dirty mask after the first
    // three: those are then dirty bits, the later ones only noted, and one of each kind is set
    // back (which costs nothing either way).
    const std::vector<GLCall> expected = {
        {"Enable", {Enum(GL_DEPTH_TEST)}},
        {"BlendFuncSeparate", {Enum(GL_SRC_ALPHA), Enum(GL_ONE), Enum(GL_SRC_ALPHA), Enum(GL_ONE_MINUS_SRC_ALPHA)}},
        {"Disable", {Enum(GL_BLEND)}},
        {"StencilFunc", {Enum(GL_ALWAYS), 2, 4294967295.0}}};
    for (const bool readBetween : {false, true})
    {
        StartDevice(kWidth, kHeight);
        host::GLRecorder recorder;
        States().SetRenderState(RS_STENCILREF, 2);
        States().SetRenderState(RS_DESTBLEND, 2);
        // The start value is 0xFFFFFFFF, so 5 is a real change. It is undone only after the
        // optional read, which makes it the set-back that has to clear a bit already in the mask.
        States().SetRenderState(RS_STENCILWRITEMASK, 5);
        if (readBetween)
        {
            // The expectation matters less than the read it makes; at this point three states
            // differ, so the mask cannot be zero.
            EXPECT_NE(States().RenderDirtyMask(), 0u);
        }
        States().SetRenderState(RS_STENCILWRITEMASK, 0xFFFFFFFF);
        States().SetRenderState(RS_ZTESTENABLE, 1);
        States().SetRenderState(RS_BLENDENABLE, 0);
        // The second set-back, begun and ended after the optional read, so in both passes it is
        // undone while it is only noted. No DepthMask call may appear in the list.
        States().SetRenderState(RS_ZWRITEENABLE, 0);
        States().SetRenderState(RS_ZWRITEENABLE, 1);
        States().Flush();
        EXPECT_EQ(recorder.Calls(), expected) << "read between: " << readBetween;
        EXPECT_FALSE(States().AnyDirty());
    }
}

TEST_F(RenderStates, EachStateChangedAloneGoesOutAsItsOwnApplyWouldSendIt)
{
    // A flush of one changed state takes a function of that state's own: each state, changed
    // alone and flushed, must become the applied and sent value and make the GL calls that
    // sending the value around the manager makes; then it is set back the same way.
    for (uint32_t state = 0; state < static_cast<uint32_t>(RENDERSTATE_COUNT); ++state)
    {
        const uint32_t original = States().GetAppliedRenderState(state);
        // original + 1 differs from the applied value for any original, so the first pass has
        // something to flush even where the number has no meaning of its own. The second pass
        // restores the state, so the next one again starts as the only change.
        for (const uint32_t value : {original + 1, original})
        {
            std::vector<GLCall> flushed;
            {
                // The braces end this recorder before the one for the direct call begins, and the
                // calls are copied out first. The two recordings therefore stay separate.
                host::GLRecorder recorder;
                States().SetRenderState(state, value);
                GR_Batch_Flush();
                flushed = recorder.Calls();
            }
            EXPECT_EQ(States().GetAppliedRenderState(state), value) << "state " << state;
            // Two records are checked: what the manager holds as applied, and what the device side
            // last sent. They must not drift apart, or a later set could be skipped although GL
            // holds something else.
            EXPECT_EQ(GR_GetSentRenderState(state), value) << "state " << state;
            EXPECT_FALSE(States().AnyDirty()) << "state " << state;
            host::GLRecorder recorder;
            // Sends the value that was just flushed, so GL and the manager still agree afterwards
            // and the next pass is not disturbed.
            GR_ApplyRenderState(state, value);
            EXPECT_EQ(flushed, recorder.Calls()) << "state " << state << " = " << value;
        }
    }
}

TEST_F(RenderStates, EachSetIsJudgedAgainstTheValueLastApplied)
{
    // Rounds of sets, each ended by a flush, from a freshly started device: a value set back to the
    // one the last flush applied costs nothing, a value set back to one an earlier flush applied
    // is sent, and a set-back left over from an earlier round changes nothing later, whether the
    // dirty mask is read between or not.
    struct Round
    {
        std::vector<std::pair<uint32_t, uint32_t>> sets;
        bool readMask;
        std::vector<GLCall> calls;
    };
    const GLCall depthOn = {"Enable", {Enum(GL_DEPTH_TEST)}};
    const GLCall depthOff = {"Disable", {Enum(GL_DEPTH_TEST)}};
    const GLCall blendOff = {"Disable", {Enum(GL_BLEND)}};
    // The first two cases are the same rounds without and with mask reads. After depth test 1 is
    // flushed, 0 then 1 sends nothing, because the base is now 1 and no longer the default 0; a
    // lone 0 is then sent. Cases three and four leave a set-back behind in round 0 and set the
    // same state for real in round 2, where it must go out. The last case changes two states at
    // once and undoes only one.
    const std::vector<std::vector<Round>> cases = {
        {{{{RS_ZTESTENABLE, 1}}, false, {depthOn}},
         {{{RS_ZTESTENABLE, 0}, {RS_ZTESTENABLE, 1}}, false, {}},
         {{{RS_ZTESTENABLE, 0}}, false, {depthOff}}},
        {{{{RS_ZTESTENABLE, 1}}, false, {depthOn}},
         {{{RS_ZTESTENABLE, 0}, {RS_ZTESTENABLE, 1}}, true, {}},
         {{{RS_ZTESTENABLE, 0}}, true, {depthOff}}},
        {{{{RS_ZTESTENABLE, 1}, {RS_ZTESTENABLE, 0}}, false, {}},
         {{{RS_BLENDENABLE, 0}}, false, {blendOff}},
         {{{RS_ZTESTENABLE, 1}, {RS_BLENDENABLE, 1}, {RS_BLENDENABLE, 0}}, false, {depthOn}}},
        {{{{RS_ZTESTENABLE, 1}, {RS_ZTESTENABLE, 0}}, false, {}},
         {{{RS_BLENDENABLE, 0}}, true, {blendOff}},
         {{{RS_ZTESTENABLE, 1}, {RS_BLENDENABLE, 1}, {RS_BLENDENABLE, 0}}, true, {depthOn}}},
        {{{{RS_ZTESTENABLE, 1}, {RS_BLENDENABLE, 0}}, false, {depthOn, blendOff}},
         {{{RS_BLENDENABLE, 1}, {RS_ZTESTENABLE, 0}, {RS_ZTESTENABLE, 1}},
          false,
          {{"Enable", {Enum(GL_BLEND)}}}}},
    };
    for (size_t c = 0; c < cases.size(); ++c)
    {
        // The device restarts per case, not per round: later rounds depend on the values that the
        // earlier flushes applied.
        StartDevice(kWidth, kHeight);
        for (size_t r = 0; r < cases[c].size(); ++r)
        {
            const Round& round = cases[c][r];
            host::GLRecorder recorder;
            for (const auto& [state, value] : round.sets)
                States().SetRenderState(state, value);
            if (round.readMask)
            {
                // A nonzero mask can stand for "calls expected" only because both states used in
                // the table reach GL. A shader-only state such as fog would be dirty and still
                // send nothing.
                EXPECT_EQ(States().RenderDirtyMask() != 0, !round.calls.empty())
                    << "case " << c << " round " << r;
            }
            States().Flush();
            EXPECT_EQ(recorder.Calls(), round.calls) << "case " << c << " round " << r;
            EXPECT_FALSE(States().AnyDirty()) << "case " << c << " round " << r;
        }
    }
}

TEST_F(RenderStates, ShaderStatesReachTheShaderInputsAndCarriedStatesReachNothing)
{
    // Float states are carried as the bit pattern of the float in a 32-bit word, so 2.5f goes in
    // as 0x40200000. A plain cast would give 2, and memcpy makes the copy without breaking the
    // aliasing rules.
    const auto bits = [](float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    };
    struct Case
    {
        uint32_t state, value;
        // A plain function pointer is enough because the lambdas in the table capture nothing; one
        // with a capture would not convert.
        bool (*holds)(const GRShaderStateInputs& in);
    };
    const Case cases[] = {
        {RS_ALPHATESTENABLE, 1, [](const GRShaderStateInputs& in) { return in.alphaTest; }},
        {RS_ALPHATESTREF, 0x40, [](const GRShaderStateInputs& in) { return in.alphaRef == 0x40; }},
        {RS_FOGENABLE, 1, [](const GRShaderStateInputs& in) { return in.fog; }},
        {RS_FOGCOLOR, 0x00FF8040,
         [](const GRShaderStateInputs& in)
         {
             // The lowest byte is the first component: 0x00FF8040 gives 0x40, 0x80 and 0xFF in
             // that order. The fourth comes out as 1 although the top byte is 0, so the alpha of
             // the state is not used.
             return in.fogColour[0] == 0x40 / 255.0f && in.fogColour[1] == 0x80 / 255.0f && in.fogColour[2] == 1.0f &&
                    in.fogColour[3] == 1.0f;
         }},
        {RS_FOGSTART, bits(2.5f), [](const GRShaderStateInputs& in) { return in.fogStart == 2.5f; }},
        {RS_FOGEND, bits(9.0f), [](const GRShaderStateInputs& in) { return in.fogEnd == 9.0f; }},
        {RS_LIGHTING, 1, [](const GRShaderStateInputs& in) { return in.lighting; }},
    };
    for (const Case& c : cases)
    {
        StartDevice(kWidth, kHeight);
        host::GLRecorder recorder;
        States().SetRenderState(c.state, c.value);
        States().Flush();
        EXPECT_EQ(recorder.Total(), 0u) << "state " << c.state;
        EXPECT_TRUE(c.holds(GR_GetShaderStateInputs())) << "state " << c.state;
    }

    // The states nothing reads: applied (their values are kept) without a GL call or a change of
    // the shader inputs; the stencil read mask goes out with the stencil function.
    StartDevice(kWidth, kHeight);
    // Taken by value on purpose. A reference could follow the live inputs, and the comparisons
    // below would then compare an object with itself.
    const GRShaderStateInputs before = GR_GetShaderStateInputs();
    host::GLRecorder recorder;
    // Each number is set to 7 so that a call or an input wrongly tied to one of them would show up
    // in the checks.
    for (const uint32_t state : {2u, 3u, 11u, 14u, 16u, 19u, 20u, 22u, 23u, 33u})
        States().SetRenderState(state, 7);
    // The one state in this batch with a visible effect: 0x0F appears as the mask argument 15 of
    // the single StencilFunc call, beside the default function and reference.
    States().SetRenderState(RS_STENCILREADMASK, 0x0F);
    States().Flush();
    EXPECT_EQ(recorder.Calls(), (std::vector<GLCall>{{"StencilFunc", {Enum(GL_ALWAYS), 0, 15}}}));
    const GRShaderStateInputs& after = GR_GetShaderStateInputs();
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.alphaRef, before.alphaRef);
    EXPECT_EQ(after.fog, before.fog);
    EXPECT_EQ(after.fogStart, before.fogStart);
    EXPECT_EQ(after.fogEnd, before.fogEnd);
    EXPECT_EQ(after.lighting, before.lighting);
    EXPECT_EQ(after.cullMode, before.cullMode);
    EXPECT_EQ(States().GetAppliedRenderState(33), 7u);
}

TEST_F(RenderStates, EveryColourBlendFactorReachesGLAsItsOwnFactor)
{
    // Indexed by the state value; 0, 1 and anything past 11 are zero.
    const GLenum expected[] = {GL_ZERO,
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
                               GL_SRC_ALPHA_SATURATE,
                               GL_ZERO,
                               GL_ZERO};
    // The table index doubles as the source factor, and 12 and 13 lie past the last known one. The
    // device restarts each time so that the alpha factors are back at their defaults.
    for (uint32_t value = 0; value < std::size(expected); ++value)
    {
        StartDevice(kWidth, kHeight);
        host::GLRecorder recorder;
        States().SetRenderState(RS_SRCBLEND, value);
        // The last round gives the destination the largest 32-bit value instead of 13, to show
        // that the mapping is bounded for far-off numbers and not just for the next few.
        States().SetRenderState(RS_DESTBLEND, value == 13 ? 0xFFFFFFFF : value);
        States().Flush();
        const GLCall blend = {"BlendFuncSeparate",
                              {Enum(expected[value]), Enum(expected[value]), Enum(GL_SRC_ALPHA),
                               Enum(GL_ONE_MINUS_SRC_ALPHA)}};
        // At least one of the two factors differs from its default for every value, since the
        // defaults are 5 and 6. The check must be an ASSERT: calling back() on an empty list is
        // undefined.
        ASSERT_FALSE(recorder.Calls().empty()) << "value " << value;
        // Source and destination are separate states and may each send the blend call, the first
        // still holding the old destination. Only the last call has both new factors.
        EXPECT_EQ(recorder.Calls().back(), blend) << "value " << value;
    }
}

// Each snapshot carries its own number in the stencil reference, so a pop tells exactly which one
// it restored.
TEST_F(RenderStates, TheStackHoldsThirtyOneSnapshots)
{
    host::LogCollector log;
    for (uint32_t i = 1; i <= 31; ++i)
    {
        States().SetRenderState(RS_STENCILREF, i);
        States().PushStates();
    }
    EXPECT_EQ(States().StackDepth(), 31);
    EXPECT_FALSE(log.Contains("GPU state stack has run out of space"));
    States().SetRenderState(RS_STENCILREF, 32);
    // The 32nd push is refused with a log line and the depth stays at 31. It must not overwrite
    // the top snapshot either.
    States().PushStates();
    EXPECT_TRUE(log.Contains("GPU state stack has run out of space"));
    EXPECT_EQ(States().StackDepth(), 31);
    // 99 differs from every pushed number. The pop that follows must give 31: getting 32 would
    // mean that the refused push was stored, getting 99 that nothing was restored.
    States().SetRenderState(RS_STENCILREF, 99);
    States().PopStates(0);
    EXPECT_EQ(States().GetRenderState(RS_STENCILREF), 31u);
    EXPECT_EQ(States().StackDepth(), 30);
}

TEST_F(RenderStates, AnEmptyStackLogsOnPopAndPeekAndChangesNothing)
{
    host::LogCollector log;
    States().SetRenderState(RS_SRCBLEND, 2);
    EXPECT_EQ(States().PeekPrevState(RS_SRCBLEND), 0u);
    EXPECT_TRUE(
        log.Contains("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read"));
    States().PopStates(1);
    EXPECT_TRUE(log.Contains("Attempting to drop below bottom of GPU state stack"));
    EXPECT_EQ(States().StackDepth(), 0);
    EXPECT_EQ(States().GetRenderState(RS_SRCBLEND), 2u);
    // This default is not zero, so it would reveal a pop that loaded an empty snapshot; with the
    // mask at 0, drawing would leave no colour.
    EXPECT_EQ(States().GetRenderState(RS_COLORWRITEENABLE), 15u) << "colour writes stay on";

    // With one snapshot on the stack the same peek returns the real value, so the earlier 0 came
    // from the empty stack.
    States().PushStates();
    EXPECT_EQ(States().PeekPrevState(RS_SRCBLEND), 2u);
}

TEST_F(RenderStates, APopRestoresThroughTheDirtyRule)
{
    States().PushStates();
    States().SetRenderState(RS_FOGCOLOR, 0x123456);
    // Without this flush the applied fog colour would still be 0, the pop would merely undo an
    // unsent change, and the mask would end empty. The flush makes 0x123456 the applied value, so
    // restoring 0 is a difference.
    States().Flush();
    States().PopStates(0);
    EXPECT_EQ(States().GetRenderState(RS_FOGCOLOR), 0u);
    EXPECT_EQ(States().RenderDirtyMask(), 1ull << RS_FOGCOLOR) << "only the real difference is dirty";
}

TEST_F(RenderStates, AForgottenTextureIsInNoSlot)
{
    // Made-up addresses with no object behind them. The test works only as long as storing,
    // forgetting and restoring a texture compares the pointers and does not read through them.
    auto* texture = reinterpret_cast<CGLTexture*>(0x1000);
    auto* other = reinterpret_cast<CGLTexture*>(0x2000);
    States().SetStageTexture(3, texture);
    // The lower snapshot holds the texture in slot 3 only. The upper one, pushed below, holds it
    // in slots 0 and 3 with the other texture in slot 1, so forgetting has to clean the live slots
    // and both snapshots.
    States().PushStates();
    States().SetStageTexture(0, texture);
    States().SetStageTexture(1, other);
    States().PushStates();
    States().ForgetTexture(texture);
    EXPECT_EQ(States().GetStageTexture(0), nullptr);
    EXPECT_EQ(States().GetStageTexture(3), nullptr);
    EXPECT_EQ(States().GetStageTexture(1), other);
    // Each pop brings back a snapshot taken before the texture was forgotten. A stale pointer left
    // there would return to a live slot here, while the other texture has to come back untouched.
    States().PopStates(1);
    EXPECT_EQ(States().GetStageTexture(0), nullptr);
    EXPECT_EQ(States().GetStageTexture(1), other);
    States().PopStates(1);
    EXPECT_EQ(States().GetStageTexture(3), nullptr);
}

TEST_F(RenderStates, CullWindingFollowsTheFlipSignOnceTheProjectionIsSet)
{
    host::GLRecorder recorder;
    States().SetRenderState(RS_CULLMODE, 1);
    States().Flush();
    std::vector<GLCall> expected = {{"Enable", {Enum(GL_CULL_FACE)}}, {"FrontFace", {Enum(GL_CCW)}}};
    EXPECT_EQ(recorder.Calls(), expected);

    recorder.Clear();
    // The sign alone does not turn the winding; it takes effect with the projection set below,
    // without a flush of the states. With cull mode 1 still applied, the winding changes from
    // GL_CCW to GL_CW.
    GR_SetRenderTargetFlip(-1);
    Matrix projection;
    Matrix_BuildOrtho(&projection, 100, 100, 1, 32000);
    GR_Transform_SetMatrix(MATRIX_PROJECTION, projection);
    expected = {{"Enable", {Enum(GL_CULL_FACE)}}, {"FrontFace", {Enum(GL_CW)}}};
    EXPECT_EQ(recorder.Calls(), expected);

    recorder.Clear();
    // Mode 2 is the opposite winding, and the negative flip turns it once more, so GL_CCW results
    // again. Mode 0 further down switches culling off and sends no winding.
    States().SetRenderState(RS_CULLMODE, 2);
    States().Flush();
    expected = {{"Enable", {Enum(GL_CULL_FACE)}}, {"FrontFace", {Enum(GL_CCW)}}};
    EXPECT_EQ(recorder.Calls(), expected);
    recorder.Clear();
    States().SetRenderState(RS_CULLMODE, 0);
    States().Flush();
    expected = {{"Disable", {Enum(GL_CULL_FACE)}}};
    EXPECT_EQ(recorder.Calls(), expected);
}

TEST_F(RenderStates, MinimumEquationWithoutMinMaxBlendingAdds)
{
    host::GLRecorder recorder;
    // The strings describe an ES 2.0 context without GL_EXT_blend_minmax, where minimum and
    // maximum equations do not exist. The device has to be started again afterwards, since that is
    // when the capabilities are worked out.
    recorder.SetString(GL_VERSION, "OpenGL ES 2.0 TestRenderer build 17");
    recorder.SetString(GL_EXTENSIONS, "GL_OES_depth24");
    StartDevice(kWidth, kHeight);
    ASSERT_FALSE(GR_GetCapabilities().minMaxBlend);
    host::LogCollector log;
    // Drops the startup calls, and the log collector above likewise begins after the start, so
    // both final comparisons can demand exactly one entry.
    recorder.Clear();
    States().SetRenderState(RS_BLENDOP, 3);
    States().Flush();
    const std::vector<GLCall> expected = {{"BlendEquationSeparate", {Enum(GL_FUNC_ADD), Enum(GL_FUNC_ADD)}}};
    EXPECT_EQ(recorder.Calls(), expected);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{
                               "Trying to set blend equation MIN but GL_EXT_blend_minmax is not supported!"});
}

TEST_F(RenderStates, WriteStatesGivesThirtySevenWords)
{
    IBuffer buffer;
    // Gives the last state a nonzero value so that the final word can be told from padding. It is
    // not flushed, so the block holds the values as set, not as applied.
    States().SetRenderState(RS_BLENDOPALPHA, 4);
    EXPECT_EQ(States().WriteStates(&buffer), 37);
    ASSERT_EQ(buffer.m_usedSize, 37 * 4);
    uint32_t words[37];
    // Word i holds state i + 1, as the block starts at state 1. That gives 37 words or 148 bytes,
    // and copying them out avoids reading the byte buffer through a pointer of another type.
    std::memcpy(words, buffer.m_data, sizeof words);
    EXPECT_EQ(words[0], 0u);           // state 1
    EXPECT_EQ(words[5], 5u);           // state 6, source alpha
    EXPECT_EQ(words[17], 0x3F800000u); // state 18, fog end 1.0
    EXPECT_EQ(words[36], 4u);          // state 37
}

TEST_F(RenderStates, ConvenienceSetters)
{
    // Kind 1 is additive: source alpha (5) and one (2), written to the colour and the alpha
    // factors alike. Kind 7 puts the destination back to inverse source alpha (6).
    GR_SetBlendModeKind(1);
    EXPECT_EQ(States().GetRenderState(RS_SRCBLEND), 5u);
    EXPECT_EQ(States().GetRenderState(RS_DESTBLEND), 2u);
    EXPECT_EQ(States().GetRenderState(RS_SRCBLENDALPHA), 5u);
    EXPECT_EQ(States().GetRenderState(RS_DESTBLENDALPHA), 2u);
    GR_SetBlendModeKind(7);
    EXPECT_EQ(States().GetRenderState(RS_DESTBLEND), 6u);
    GR_Texture_SetInterpolation(0);
    EXPECT_FALSE(GR_Texture_GetInterpolation());
    // Stage 7 is the last one, so reading it shows that the setting reaches beyond stage 0.
    EXPECT_EQ(States().GetSamplerState(7, SS_MINFILTER), 0u);
    // Any nonzero setting such as 3 reads back as plain true; the number itself is not returned.
    GR_Texture_SetInterpolation(3);
    EXPECT_TRUE(GR_Texture_GetInterpolation());
}

// A sampler value reaches a texture when a draw samples its stage or when it is bound there, and
// only the values that differ from the texture's own go to GL: a flush selects no stage, a stage
// the draw does not sample keeps its texture as it was, and a value set back before the draw
// costs nothing.
TEST_F(RenderStates, ASamplerValueReachesTheTextureADrawSamples)
{
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    CGLTexture* texture =
        CreateTextureFromPixels(reinterpret_cast<const uint8_t*>(white), sizeof white, 2, 2, nullptr, 6, 0);
    ASSERT_NE(texture, nullptr);
    SetTexture(7, texture);
    // Settles the texture on the current stage values before recording starts, and the next line
    // makes stage 0 active. The later selection of stage 7 then has to appear as a call of its
    // own.
    Texture_ApplyStageSamplers(8);
    Texture_ForceActiveStage(0);
    const auto wrapS = [](GLenum mode)
    { return GLCall{"TexParameteri", {Enum(GL_TEXTURE_2D), Enum(GL_TEXTURE_WRAP_S), Enum(mode)}}; };
    host::GLRecorder recorder;
    States().SetSamplerState(7, SS_ADDRESSU, 0);
    States().Flush();
    EXPECT_EQ(recorder.Total(), 0u) << "the flush only records the value";
    // The argument is a count of stages, not an index: 7 covers stages 0 to 6, and 8 is needed to
    // reach stage 7.
    Texture_ApplyStageSamplers(7);
    EXPECT_EQ(recorder.Total(), 0u) << "a draw of stages 0..6 leaves stage 7's texture alone";
    Texture_ApplyStageSamplers(8);
    EXPECT_EQ(recorder.Calls(),
              (std::vector<GLCall>{{"ActiveTexture", {Enum(GL_TEXTURE7)}}, wrapS(GL_REPEAT)}));

    recorder.Clear();
    States().SetSamplerState(7, SS_ADDRESSU, 1);
    States().Flush();
    // Both values are flushed, so the manager did apply 1 in between. Nothing is sent because the
    // comparison that counts is with the values the texture itself holds, and it still has 0.
    States().SetSamplerState(7, SS_ADDRESSU, 0);
    States().Flush();
    Texture_ApplyStageSamplers(8);
    EXPECT_EQ(recorder.Calls(), std::vector<GLCall>{})
        << "set back before the draw: the textures hold their values, and no stage is selected";

    // Address mode 1 is flushed but no draw follows, so the texture still repeats. Unbinding and
    // binding it again is then the only thing that can bring it up to date.
    States().SetSamplerState(7, SS_ADDRESSU, 1);
    States().Flush();
    SetTexture(7, nullptr);
    recorder.Clear();
    SetTexture(7, texture);
    // Only the parameter calls are compared, because the bind makes other calls as well. One entry
    // shows that the remaining sampler values already matched.
    EXPECT_EQ(recorder.CallsOf("TexParameteri"), (std::vector<GLCall>{wrapS(GL_CLAMP_TO_EDGE)}))
        << "the bind gives it the stage's values";
    SetTexture(7, nullptr);
    DeleteTexture(texture);
    recorder.Clear();
    const uint32_t before = GR_GetSamplerChangeCounter();
    GR_ApplySamplerState(8, 0, 1);
    EXPECT_EQ(GR_GetSamplerChangeCounter(), before) << "stage 8 is past the cache";
    EXPECT_EQ(recorder.Total(), 0u);
}

// A destination alpha factor of saturate reaches GL as one, which every GL mode takes (ES 2.0 takes
// saturate only as a source factor): the blend goes out without an error and is the one in force.
TEST_F(RenderStates, SaturateAsTheDestinationAlphaFactorIsAcceptedAsOne)
{
    // GL keeps an error until it is read, so one left by earlier work is cleared here. Otherwise
    // the check after the flush could blame the blend call for it.
    while (host::g_GL.GetError() != GL_NO_ERROR)
    {
    }
    States().SetRenderState(RS_SRCBLEND, 5);
    States().SetRenderState(RS_DESTBLEND, 6);
    States().SetRenderState(RS_SRCBLENDALPHA, 5);
    States().SetRenderState(RS_DESTBLENDALPHA, 11);
    States().Flush();
    EXPECT_EQ(host::g_GL.GetError(), static_cast<GLenum>(GL_NO_ERROR));
    // These values come from GL itself rather than from the recorder, so they show that the
    // factors were accepted and not merely sent.
    GLint colourDest = 0, alphaSource = 0, alphaDest = 0;
    host::g_GL.GetIntegerv(GL_BLEND_DST_RGB, &colourDest);
    host::g_GL.GetIntegerv(GL_BLEND_SRC_ALPHA, &alphaSource);
    host::g_GL.GetIntegerv(GL_BLEND_DST_ALPHA, &alphaDest);
    EXPECT_EQ(colourDest, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(alphaSource, GL_SRC_ALPHA);
    EXPECT_EQ(alphaDest, GL_ONE);
    // The manager keeps 11 although GL holds GL_ONE, so setting 11 again counts as no change.
    EXPECT_EQ(States().GetAppliedRenderState(RS_DESTBLENDALPHA), 11u);
}
