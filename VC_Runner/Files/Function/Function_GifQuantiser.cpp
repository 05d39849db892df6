#include "Function/Function_GifQuantiser.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int32_t kQuantCycles = 100;
constexpr int32_t kQuantSpecials = 3; // black, white, background
constexpr int32_t kQuantBackground = 2;
constexpr int32_t kQuantCutNetSize = GIFQUANT_NET_SIZE - kQuantSpecials;
constexpr int32_t kQuantMaxNetPos = GIFQUANT_NET_SIZE - 1;
constexpr int32_t kQuantInitRadius = GIFQUANT_NET_SIZE / 8;
constexpr int32_t kQuantRadiusBiasShift = 6;
constexpr int32_t kQuantRadiusBias = 1 << kQuantRadiusBiasShift;
constexpr int32_t kQuantInitBiasRadius = kQuantInitRadius * kQuantRadiusBias;
constexpr int32_t kQuantRadiusDec = 30;
constexpr int32_t kQuantAlphaBiasShift = 10;
constexpr int32_t kQuantInitAlpha = 1 << kQuantAlphaBiasShift;
constexpr double kQuantGamma = 1024.0;
constexpr double kQuantBeta = 1.0 / 1024.0;
constexpr double kQuantBetaGamma = kQuantBeta * kQuantGamma;
constexpr int32_t kQuantPrimes[3] = {499, 491, 487};
constexpr int32_t kQuantLastPrime = 503;
} // namespace

bool CGifQuantiser::Learn(const uint8_t* rgba, int32_t count, int32_t sampleFactor)
{
    if (sampleFactor < 1 || sampleFactor > 30 || count < GIFQUANT_MIN_PIXELS) return false;
    m_pixels.assign(rgba, rgba + static_cast<size_t>(count) * 4);

    for (int32_t c = 0; c < 3; ++c)
    {
        m_network[0][c] = 0.0;
        m_network[1][c] = 255.0;
        m_network[kQuantBackground][c] = 0.0;
    }
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        if (i >= kQuantSpecials)
            for (int32_t c = 0; c < 3; ++c)
                m_network[i][c] = (255.0 * (i - kQuantSpecials)) / kQuantCutNetSize;
        m_freq[i] = 1.0 / GIFQUANT_NET_SIZE;
        m_bias[i] = 0.0;
    }

    const int32_t alphaDec = 30 + (sampleFactor - 1) / 3;
    const int32_t samples = count / sampleFactor;
    // The schedule steps every 1/100 of the samples; at least every sample for small images (a
    // step of 0 would divide by zero).
    int32_t delta = samples / kQuantCycles;
    if (delta == 0) delta = 1;
    int32_t alpha = kQuantInitAlpha;
    int32_t biasRadius = kQuantInitBiasRadius;
    int32_t radius = biasRadius >> kQuantRadiusBiasShift;
    if (radius <= 1) radius = 0;
    int32_t step = kQuantLastPrime;
    for (int32_t prime : kQuantPrimes)
        if (count % prime != 0)
        {
            step = prime;
            break;
        }

    int64_t pos = 0;
    for (int32_t i = 0; i < samples;)
    {
        const uint8_t* p = &m_pixels[static_cast<size_t>(pos) * 4];
        const double r = p[0], g = p[1], b = p[2];
        if (i == 0)
        {
            m_network[kQuantBackground][0] = b;
            m_network[kQuantBackground][1] = g;
            m_network[kQuantBackground][2] = r;
        }
        int32_t j = -1;
        for (int32_t s = 0; s < kQuantSpecials && j < 0; ++s)
            if (m_network[s][0] == b && m_network[s][1] == g && m_network[s][2] == r) j = s;
        if (j < 0) Contest(b, g, r, &j);
        if (j >= kQuantSpecials)
        {
            const double a = static_cast<double>(alpha) / kQuantInitAlpha;
            AlterSingle(a, j, b, g, r);
            if (radius > 0) AlterNeighbours(a, radius, j, b, g, r);
        }
        pos += step;
        while (pos >= count)
            pos -= count;
        ++i;
        if (i % delta == 0)
        {
            alpha -= alpha / alphaDec;
            biasRadius -= biasRadius / kQuantRadiusDec;
            radius = biasRadius >> kQuantRadiusBiasShift;
            if (radius <= 1) radius = 0;
        }
    }
    Fix();
    BuildIndex();
    m_pixels.clear();
    return true;
}

void CGifQuantiser::Contest(double b, double g, double r, int32_t* best)
{
    // One pass over the neurons does what the published loop does: each neuron's distance, the
    // closest neuron and the closest by biased distance (the bias before its decay), then the decay
    // of its frequency and bias. The first of equal distances wins, as in a loop in neuron order.
    double bestDistance = DBL_MAX;
    double bestBiasDistance = DBL_MAX;
    int32_t bestPos = kQuantSpecials;
    int32_t bestBiasPos = kQuantSpecials;
    int32_t i = kQuantSpecials;
#if defined(__SSE2__)
    {
        // Two neurons per step, each lane keeping the first closest of its own neurons; the lanes
        // are then joined, the lower neuron winning a tie. Every operation is the scalar one.
        const __m128d vb = _mm_set1_pd(b), vg = _mm_set1_pd(g), vr = _mm_set1_pd(r);
        const __m128d sign = _mm_set1_pd(-0.0), beta = _mm_set1_pd(kQuantBeta),
                      betaGamma = _mm_set1_pd(kQuantBetaGamma), two = _mm_set1_pd(2.0);
        __m128d laneDistance = _mm_set1_pd(DBL_MAX), laneBiasDistance = laneDistance;
        __m128d index = _mm_set_pd(i + 1, i);
        __m128d lanePos = index, laneBiasPos = index;
        for (; i + 2 <= GIFQUANT_NET_SIZE; i += 2)
        {
            const double* n = m_network[i];
            const __m128d n0 = _mm_loadh_pd(_mm_load_sd(n), n + 3);
            const __m128d n1 = _mm_loadh_pd(_mm_load_sd(n + 1), n + 4);
            const __m128d n2 = _mm_loadh_pd(_mm_load_sd(n + 2), n + 5);
            const __m128d distance = _mm_add_pd(_mm_add_pd(_mm_andnot_pd(sign, _mm_sub_pd(n0, vb)),
                                                           _mm_andnot_pd(sign, _mm_sub_pd(n1, vg))),
                                                _mm_andnot_pd(sign, _mm_sub_pd(n2, vr)));
            const __m128d closer = _mm_cmplt_pd(distance, laneDistance);
            laneDistance = _mm_or_pd(_mm_and_pd(closer, distance), _mm_andnot_pd(closer, laneDistance));
            lanePos = _mm_or_pd(_mm_and_pd(closer, index), _mm_andnot_pd(closer, lanePos));
            __m128d bias = _mm_loadu_pd(m_bias + i);
            const __m128d biasDistance = _mm_sub_pd(distance, bias);
            const __m128d biasCloser = _mm_cmplt_pd(biasDistance, laneBiasDistance);
            laneBiasDistance =
                _mm_or_pd(_mm_and_pd(biasCloser, biasDistance), _mm_andnot_pd(biasCloser, laneBiasDistance));
            laneBiasPos = _mm_or_pd(_mm_and_pd(biasCloser, index), _mm_andnot_pd(biasCloser, laneBiasPos));
            __m128d freq = _mm_loadu_pd(m_freq + i);
            freq = _mm_sub_pd(freq, _mm_mul_pd(beta, freq));
            bias = _mm_add_pd(bias, _mm_mul_pd(betaGamma, freq));
            _mm_storeu_pd(m_freq + i, freq);
            _mm_storeu_pd(m_bias + i, bias);
            index = _mm_add_pd(index, two);
        }
        double distances[2], positions[2], biasDistances[2], biasPositions[2];
        _mm_storeu_pd(distances, laneDistance);
        _mm_storeu_pd(positions, lanePos);
        _mm_storeu_pd(biasDistances, laneBiasDistance);
        _mm_storeu_pd(biasPositions, laneBiasPos);
        const int32_t near = distances[1] < distances[0] || (distances[1] == distances[0] && positions[1] < positions[0]);
        bestDistance = distances[near];
        bestPos = static_cast<int32_t>(positions[near]);
        const int32_t biasNear = biasDistances[1] < biasDistances[0] ||
                                 (biasDistances[1] == biasDistances[0] && biasPositions[1] < biasPositions[0]);
        bestBiasDistance = biasDistances[biasNear];
        bestBiasPos = static_cast<int32_t>(biasPositions[biasNear]);
    }
#endif
    for (; i < GIFQUANT_NET_SIZE; ++i)
    {
        const double* n = m_network[i];
        const double distance = std::fabs(n[0] - b) + std::fabs(n[1] - g) + std::fabs(n[2] - r);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            bestPos = i;
        }
        const double biasDistance = distance - m_bias[i];
        if (biasDistance < bestBiasDistance)
        {
            bestBiasDistance = biasDistance;
            bestBiasPos = i;
        }
        m_freq[i] -= kQuantBeta * m_freq[i];
        m_bias[i] += kQuantBetaGamma * m_freq[i];
    }
    m_freq[bestPos] += kQuantBeta;
    m_bias[bestPos] -= kQuantBetaGamma;
    *best = bestBiasPos;
}

void CGifQuantiser::AlterSingle(double alpha, int32_t i, double b, double g, double r)
{
    double* n = m_network[i];
    n[0] -= alpha * (n[0] - b);
    n[1] -= alpha * (n[1] - g);
    n[2] -= alpha * (n[2] - r);
}

void CGifQuantiser::AlterNeighbours(double alpha, int32_t radius, int32_t i, double b, double g, double r)
{
    int32_t lo = i - radius;
    if (lo < kQuantSpecials - 1) lo = kQuantSpecials - 1;
    int32_t hi = i + radius;
    if (hi > GIFQUANT_NET_SIZE) hi = GIFQUANT_NET_SIZE;
    const double r2 = static_cast<double>(radius) * radius;
    int32_t j = i + 1;
    int32_t k = i - 1;
    for (int32_t d = 1; j < hi || k > lo; ++d)
    {
        const double a = alpha * (r2 - static_cast<double>(d) * d) / r2;
        if (j < hi) AlterSingle(a, j++, b, g, r);
        if (k > lo) AlterSingle(a, k--, b, g, r);
    }
}

void CGifQuantiser::Fix()
{
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        for (int32_t c = 0; c < 3; ++c)
        {
            int32_t x = static_cast<int32_t>(0.5 + m_network[i][c]);
            if (x < 0) x = 0;
            if (x > 255) x = 255;
            m_colours[i][c] = x;
        }
        m_colours[i][3] = i;
    }
}

void CGifQuantiser::BuildIndex()
{
    int32_t previous = 0;
    int32_t start = 0;
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        int32_t smallest = i;
        int32_t smallValue = m_colours[i][1];
        for (int32_t j = i + 1; j < GIFQUANT_NET_SIZE; ++j)
            if (m_colours[j][1] < smallValue)
            {
                smallest = j;
                smallValue = m_colours[j][1];
            }
        if (smallest != i)
            for (int32_t c = 0; c < 4; ++c)
                std::swap(m_colours[i][c], m_colours[smallest][c]);
        if (smallValue != previous)
        {
            m_index[previous] = (start + i) >> 1;
            for (int32_t j = previous + 1; j < smallValue; ++j)
                m_index[j] = i;
            previous = smallValue;
            start = i;
        }
    }
    m_index[previous] = (start + kQuantMaxNetPos) >> 1;
    for (int32_t j = previous + 1; j < 256; ++j)
        m_index[j] = kQuantMaxNetPos;
}

void CGifQuantiser::Colour(int32_t i, uint8_t* r, uint8_t* g, uint8_t* b) const
{
    *b = static_cast<uint8_t>(m_colours[i][0]);
    *g = static_cast<uint8_t>(m_colours[i][1]);
    *r = static_cast<uint8_t>(m_colours[i][2]);
}

int32_t CGifQuantiser::Map(int32_t r, int32_t g, int32_t b) const
{
    int32_t bestDistance = 1000;
    int32_t best = 0;
    int32_t i = m_index[g & 255];
    int32_t j = i - 1;
    while (i < GIFQUANT_NET_SIZE || j >= 0)
    {
        if (i < GIFQUANT_NET_SIZE)
        {
            const int32_t* p = m_colours[i];
            int32_t distance = p[1] - g;
            if (distance >= bestDistance)
                i = GIFQUANT_NET_SIZE;
            else
            {
                if (distance < 0) distance = -distance;
                distance += std::abs(p[0] - b) + std::abs(p[2] - r);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = i;
                }
                ++i;
            }
        }
        if (j >= 0)
        {
            const int32_t* p = m_colours[j];
            int32_t distance = g - p[1];
            if (distance >= bestDistance)
                j = -1;
            else
            {
                if (distance < 0) distance = -distance;
                distance += std::abs(p[0] - b) + std::abs(p[2] - r);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = j;
                }
                --j;
            }
        }
    }
    return best;
}

void CGifQuantiser::MapAll(const uint8_t* rgba, int64_t count, uint8_t* indices) const
{
    // The search's answer depends on the colour alone: answers are remembered in a table of
    // colours seen (each slot holds the last colour hashed to it, with the bit above the colour set
    // so that an empty slot matches none), and a colour already searched is looked up, not searched.
    constexpr int32_t kSlotBits = 16;
    std::vector<uint32_t> seen(count >= 4096 ? size_t(1) << kSlotBits : 0);
    std::vector<uint8_t> answer(seen.size());
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    for (int64_t k = 0; k < count; ++k)
    {
        const uint8_t* p = rgba + k * 4;
        const uint32_t colour = static_cast<uint32_t>(p[0]) | (p[1] << 8) | (p[2] << 16) | 0x1000000u;
        if (colour != last)
        {
            last = colour;
            if (seen.empty())
                lastIndex = static_cast<uint8_t>(Map(p[0], p[1], p[2]));
            else
            {
                const uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
                if (seen[slot] != colour)
                {
                    seen[slot] = colour;
                    answer[slot] = static_cast<uint8_t>(Map(p[0], p[1], p[2]));
                }
                lastIndex = answer[slot];
            }
        }
        indices[k] = lastIndex;
    }
}
