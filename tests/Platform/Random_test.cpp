/*
 * Pins down the generator behind g_RandomState: what a seed puts into the state, which words
 * follow it, and how integer and real draws scale one raw word. Saving the state and putting it
 * back must replay the same draws. The tests share that one global state, so each seeds it before
 * drawing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Random.h"

namespace
{
// g_RandomState is constant-initialised, so this copy sees its contents before any test draws.
const RandomState kStaticInitial = g_RandomState;

bool SameState(const RandomState& a, const RandomState& b)
{
    // Comparing the bytes covers the seed and the index along with the words.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

std::vector<uint32_t> Draw(int n)
{
    std::vector<uint32_t> out;
    for (int i = 0; i < n; ++i)
        out.push_back(Random_NextUInt32());
    return out;
}
} // namespace

TEST(Random, SeedingFillsSmallWordsAndTheStaticStateIsSeedZero)
{
    Random_SetSeed(0);
    const uint32_t first[] = {0x26, 0xA2, 0x237, 0x762};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(g_RandomState.words[i], first[i]) << i;
    EXPECT_TRUE(SameState(g_RandomState, kStaticInitial));

    for (uint32_t seed : {1u, 12345u, 0x80000000u, 0xFFFFFFFFu})
    {
        // These draws leave a used state behind, so the index of 0 checked below has to come from
        // seeding.
        for (int i = 0; i < 7; ++i)
            Random_NextUInt32();
        Random_SetSeed(seed);
        EXPECT_EQ(g_RandomState.seed, seed);
        EXPECT_EQ(g_RandomState.index, 0u);
        for (uint32_t w : g_RandomState.words)
            EXPECT_LT(w, 65536u) << seed;
    }
}

TEST(Random, KnownSequencesAfterSeeding)
{
    struct Case
    {
        uint32_t seed;
        uint32_t draws[5];
    } cases[] = {
        {0, {0xcf0c5fec, 0xe6e40fce, 0x4d8d590e, 0xee447205, 0x8ca676e8}},
        {12345, {0x9f2e1bc8, 0xea6d9b00, 0x3610b680, 0x57740f7f, 0x855f164b}},
        {0xFFFFFFFF, {0x012963b2, 0xd56008e0, 0xa3ed13c4, 0xc68d1b96, 0x0df8cfa6}},
    };
    for (const auto& c : cases)
    {
        Random_SetSeed(c.seed);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Random_NextUInt32(), c.draws[i]) << c.seed << " draw " << i;
    }
}

TEST(Random, SameSeedAndRestoredStateRepeatTheDraws)
{
    Random_SetSeed(987);
    std::vector<uint32_t> a = Draw(40);
    Random_SetSeed(987);
    EXPECT_EQ(Draw(40), a);

    RandomState saved;
    Random_GetState(saved);
    std::vector<uint32_t> b = Draw(40);
    Draw(7); // move on past the saved point
    Random_SetState(saved);
    EXPECT_TRUE(SameState(g_RandomState, saved));
    EXPECT_EQ(Draw(40), b);
}

TEST(Random, RestoredIndexOutOfRangeIsTakenModulo16)
{
    Random_SetSeed(5);
    RandomState state;
    Random_GetState(state);
    state.index = 3;
    Random_SetState(state);
    std::vector<uint32_t> expected = Draw(20);

    // 3 + 16 * 1000 is 16003, and 16003 % 16 is 3, so the draws must match those from index 3. The
    // reduced index is already visible in the global state before the next draw.
    state.index = 3 + 16 * 1000;
    Random_SetState(state);
    EXPECT_EQ(g_RandomState.index, 3u);
    EXPECT_EQ(Draw(20), expected);
}

TEST(Random, EachDrawIsOneStepAndScalesItsOutput)
{
    Random_SetSeed(42);
    RandomState start;
    Random_GetState(start);
    // The raw words are the reference for both loops below. Each loop restarts from the same
    // state, so a scaled draw that used up two words, or none, would fall out of step with them.
    std::vector<uint32_t> raw = Draw(200);

    // Integers: |n| as the modulus, 0 for the raw word, INT32_MIN as 2^31.
    struct IntCase
    {
        int32_t n;
        uint32_t modulus; // 0: raw
    } intCases[] = {{6, 6}, {-6, 6}, {1, 1}, {0, 0}, {INT32_MIN, 0x80000000u}, {INT32_MAX, 0x7FFFFFFFu}};
    for (const auto& c : intCases)
    {
        Random_SetState(start);
        for (uint32_t u : raw)
        {
            uint32_t got = Random_NextInt(c.n);
            // For INT32_MIN the modulus is 2^31, so a raw word 0xcf0c5fec would give 0x4f0c5fec.
            ASSERT_EQ(got, c.modulus ? u % c.modulus : u) << "n=" << c.n;
        }
    }

    // Reals: u * 2^-32 * x, inside [0, x).
    for (double x : {1.0, 10.0, 0.5, 1e9})
    {
        Random_SetState(start);
        for (uint32_t u : raw)
        {
            double got = Random_NextReal(x);
            // Exact equality works because a 32-bit word divided by 2^32 fits a double without
            // rounding, which leaves the product with x as the one rounded step.
            ASSERT_EQ(got, u / 4294967296.0 * x) << x;
            ASSERT_GE(got, 0.0);
            ASSERT_LT(got, x);
        }
    }
}
