#include "Platform/Random.h"

RandomState g_RandomState = {
    {0x26, 0xA2, 0x237, 0x762, 0x1842, 0x4F5D, 0x351, 0xAFB, 0x2402, 0x75BC, 0x809F, 0xA42C, 0x1844, 0x4F64,
     0x368, 0xB46},
    0,
    0,
};

void Random_SetSeed(uint32_t seed)
{
    g_RandomState.seed = seed;
    uint32_t x = seed;
    for (uint32_t& word : g_RandomState.words)
    {
        // The shifted value is fed back, so every word stays below 65536.
        x = (x * 214013u + 2531011u) >> 16;
        word = x;
    }
    g_RandomState.index = 0;
}

// The tempering mask is 0xDA442D20; saved games and replays depend on the exact sequence.
uint32_t Random_NextUInt32()
{
    uint32_t* w = g_RandomState.words;
    uint32_t i = g_RandomState.index & 15;
    uint32_t a = w[i];
    uint32_t b = w[(i + 13) & 15];
    uint32_t c = w[(i + 9) & 15] ^ (w[(i + 9) & 15] >> 11);
    uint32_t z = a ^ b ^ (a << 16) ^ (b << 15) ^ c;
    w[i] = z;
    i = (i + 15) & 15;
    g_RandomState.index = i;
    uint32_t d = w[i];
    w[i] = d ^ c ^ ((a ^ b) << 18) ^ (c << 28) ^ ((z << 5) & 0xDA442D20u) ^ (d << 2);
    return w[i];
}

double Random_NextReal(double x)
{
    double unit = static_cast<double>(Random_NextUInt32()) * (1.0 / 4294967296.0);
    return x == 1.0 ? unit : unit * x;
}

uint32_t Random_NextInt(int32_t n)
{
    uint32_t u = Random_NextUInt32();
    if (n == 0) return u;
    // |n| in unsigned arithmetic, so that INT32_MIN gives 2^31.
    uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return u % m;
}

void Random_GetState(RandomState& out)
{
    out = g_RandomState;
}

void Random_SetState(const RandomState& state)
{
    g_RandomState = state;
    g_RandomState.index &= 15;
}
