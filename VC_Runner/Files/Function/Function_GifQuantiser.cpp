#include "Function/Function_GifQuantiser.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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

    for (int32_t c = 0; c < 3; ++c)
    {
        m_network[c][0] = 0.0;
        m_network[c][1] = 255.0;
        m_network[c][kQuantBackground] = 0.0;
    }
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        if (i >= kQuantSpecials)
            for (int32_t c = 0; c < 3; ++c)
                m_network[c][i] = (255.0 * (i - kQuantSpecials)) / kQuantCutNetSize;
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

    // The neighbours' moves, alpha * (r^2 - d^2) / r^2 at distance d, at radius + d and radius - d:
    // worked out again when the schedule steps, not for each sample.
    double moves[2 * kQuantInitRadius + 1];
    auto makeMoves = [&]()
    {
        const double a = static_cast<double>(alpha) / kQuantInitAlpha;
        const double r2 = static_cast<double>(radius) * radius;
        for (int32_t d = 1; d < radius; ++d)
            moves[radius + d] = moves[radius - d] = a * (r2 - static_cast<double>(d) * d) / r2;
    };
    makeMoves();

    int64_t pos = 0;
    for (int32_t i = 0; i < samples;)
    {
        const uint8_t* p = rgba + static_cast<size_t>(pos) * 4;
        const double r = p[0], g = p[1], b = p[2];
        if (i == 0)
        {
            m_network[0][kQuantBackground] = b;
            m_network[1][kQuantBackground] = g;
            m_network[2][kQuantBackground] = r;
        }
        int32_t j = -1;
        for (int32_t s = 0; s < kQuantSpecials && j < 0; ++s)
            if (m_network[0][s] == b && m_network[1][s] == g && m_network[2][s] == r) j = s;
        if (j < 0) Contest(b, g, r, &j);
        if (j >= kQuantSpecials)
        {
            const double a = static_cast<double>(alpha) / kQuantInitAlpha;
            AlterSingle(a, j, b, g, r);
            if (radius > 0) AlterNeighbours(moves, radius, j, b, g, r);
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
            makeMoves();
        }
    }
    Fix();
    BuildIndex();
    return true;
}

namespace
{
// Each lane's closest neuron by distance and by biased distance, the first of equal ones in the
// lane's own neurons.
struct GifContestLanes
{
    double distance[4], position[4], biasDistance[4], biasPosition[4];
};

#if defined(__SSE2__)
// Neurons [from, to) (an even count) two at a time; every operation is the scalar one, in its order.
void GifContestSse2(const double (*network)[GIFQUANT_NET_SIZE], double* freq, double* bias, double b, double g,
                    double r, int32_t from, int32_t to, GifContestLanes* lanes)
{
    const __m128d vb = _mm_set1_pd(b), vg = _mm_set1_pd(g), vr = _mm_set1_pd(r);
    const __m128d sign = _mm_set1_pd(-0.0), beta = _mm_set1_pd(kQuantBeta), betaGamma = _mm_set1_pd(kQuantBetaGamma),
                  two = _mm_set1_pd(2.0);
    __m128d laneDistance = _mm_set1_pd(DBL_MAX), laneBiasDistance = laneDistance;
    __m128d index = _mm_set_pd(from + 1, from);
    __m128d lanePos = index, laneBiasPos = index;
    for (int32_t i = from; i < to; i += 2)
    {
        const __m128d distance =
            _mm_add_pd(_mm_add_pd(_mm_andnot_pd(sign, _mm_sub_pd(_mm_loadu_pd(network[0] + i), vb)),
                                  _mm_andnot_pd(sign, _mm_sub_pd(_mm_loadu_pd(network[1] + i), vg))),
                       _mm_andnot_pd(sign, _mm_sub_pd(_mm_loadu_pd(network[2] + i), vr)));
        const __m128d closer = _mm_cmplt_pd(distance, laneDistance);
        laneDistance = _mm_or_pd(_mm_and_pd(closer, distance), _mm_andnot_pd(closer, laneDistance));
        lanePos = _mm_or_pd(_mm_and_pd(closer, index), _mm_andnot_pd(closer, lanePos));
        __m128d laneBias = _mm_loadu_pd(bias + i);
        const __m128d biasDistance = _mm_sub_pd(distance, laneBias);
        const __m128d biasCloser = _mm_cmplt_pd(biasDistance, laneBiasDistance);
        laneBiasDistance =
            _mm_or_pd(_mm_and_pd(biasCloser, biasDistance), _mm_andnot_pd(biasCloser, laneBiasDistance));
        laneBiasPos = _mm_or_pd(_mm_and_pd(biasCloser, index), _mm_andnot_pd(biasCloser, laneBiasPos));
        __m128d laneFreq = _mm_loadu_pd(freq + i);
        laneFreq = _mm_sub_pd(laneFreq, _mm_mul_pd(beta, laneFreq));
        laneBias = _mm_add_pd(laneBias, _mm_mul_pd(betaGamma, laneFreq));
        _mm_storeu_pd(freq + i, laneFreq);
        _mm_storeu_pd(bias + i, laneBias);
        index = _mm_add_pd(index, two);
    }
    _mm_storeu_pd(lanes->distance, laneDistance);
    _mm_storeu_pd(lanes->position, lanePos);
    _mm_storeu_pd(lanes->biasDistance, laneBiasDistance);
    _mm_storeu_pd(lanes->biasPosition, laneBiasPos);
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QF_GIF_CONTEST_AVX 1
// The same four at a time, where the processor has AVX (no fused multiply-add: each product is
// rounded before its sum, as in the scalar operations).
__attribute__((target("avx"))) void GifContestAvx(const double (*network)[GIFQUANT_NET_SIZE], double* freq,
                                                  double* bias, double b, double g, double r, int32_t from,
                                                  int32_t to, GifContestLanes* lanes)
{
    const __m256d vb = _mm256_set1_pd(b), vg = _mm256_set1_pd(g), vr = _mm256_set1_pd(r);
    const __m256d sign = _mm256_set1_pd(-0.0), beta = _mm256_set1_pd(kQuantBeta),
                  betaGamma = _mm256_set1_pd(kQuantBetaGamma), four = _mm256_set1_pd(4.0);
    __m256d laneDistance = _mm256_set1_pd(DBL_MAX), laneBiasDistance = laneDistance;
    __m256d index = _mm256_set_pd(from + 3, from + 2, from + 1, from);
    __m256d lanePos = index, laneBiasPos = index;
    for (int32_t i = from; i < to; i += 4)
    {
        const __m256d distance = _mm256_add_pd(
            _mm256_add_pd(_mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(network[0] + i), vb)),
                          _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(network[1] + i), vg))),
            _mm256_andnot_pd(sign, _mm256_sub_pd(_mm256_loadu_pd(network[2] + i), vr)));
        // The minimum takes its first operand only when it is the smaller, so a lane keeps its
        // first closest neuron as the strict comparison does. A lane's position only grows: the
        // larger of it and the index where closer (0 elsewhere) is the index where closer.
        const __m256d closer = _mm256_cmp_pd(distance, laneDistance, _CMP_LT_OQ);
        laneDistance = _mm256_min_pd(distance, laneDistance);
        lanePos = _mm256_max_pd(lanePos, _mm256_and_pd(closer, index));
        __m256d laneBias = _mm256_loadu_pd(bias + i);
        const __m256d biasDistance = _mm256_sub_pd(distance, laneBias);
        const __m256d biasCloser = _mm256_cmp_pd(biasDistance, laneBiasDistance, _CMP_LT_OQ);
        laneBiasDistance = _mm256_min_pd(biasDistance, laneBiasDistance);
        laneBiasPos = _mm256_max_pd(laneBiasPos, _mm256_and_pd(biasCloser, index));
        __m256d laneFreq = _mm256_loadu_pd(freq + i);
        laneFreq = _mm256_sub_pd(laneFreq, _mm256_mul_pd(beta, laneFreq));
        laneBias = _mm256_add_pd(laneBias, _mm256_mul_pd(betaGamma, laneFreq));
        _mm256_storeu_pd(freq + i, laneFreq);
        _mm256_storeu_pd(bias + i, laneBias);
        index = _mm256_add_pd(index, four);
    }
    _mm256_storeu_pd(lanes->distance, laneDistance);
    _mm256_storeu_pd(lanes->position, lanePos);
    _mm256_storeu_pd(lanes->biasDistance, laneBiasDistance);
    _mm256_storeu_pd(lanes->biasPosition, laneBiasPos);
}

bool GifContestHasAvx()
{
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif
} // namespace

void CGifQuantiser::Contest(double b, double g, double r, int32_t* best)
{
    // One pass over the neurons does what the published loop does: each neuron's distance, the
    // closest neuron and the closest by biased distance (the bias before its decay), then the decay
    // of its frequency and bias. The first of equal distances wins, as in a loop in neuron order:
    // the lanes that take several neurons a step each keep their first closest, and in joining
    // them the lower neuron wins a tie.
    double bestDistance = DBL_MAX;
    double bestBiasDistance = DBL_MAX;
    int32_t bestPos = kQuantSpecials;
    int32_t bestBiasPos = kQuantSpecials;
    int32_t i = kQuantSpecials;
    GifContestLanes lanes;
    int32_t laneCount = 0;
#if defined(QF_GIF_CONTEST_AVX)
    if (GifContestHasAvx())
    {
        laneCount = 4;
        const int32_t to = i + (GIFQUANT_NET_SIZE - i) / 4 * 4;
        GifContestAvx(m_network, m_freq, m_bias, b, g, r, i, to, &lanes);
        i = to;
    }
#endif
#if defined(__SSE2__)
    if (laneCount == 0)
    {
        laneCount = 2;
        const int32_t to = i + (GIFQUANT_NET_SIZE - i) / 2 * 2;
        GifContestSse2(m_network, m_freq, m_bias, b, g, r, i, to, &lanes);
        i = to;
    }
#endif
    for (int32_t lane = 0; lane < laneCount; ++lane)
    {
        const double position = lanes.position[lane], biasPosition = lanes.biasPosition[lane];
        if (lanes.distance[lane] < bestDistance ||
            (lanes.distance[lane] == bestDistance && position < bestPos))
        {
            bestDistance = lanes.distance[lane];
            bestPos = static_cast<int32_t>(position);
        }
        if (lanes.biasDistance[lane] < bestBiasDistance ||
            (lanes.biasDistance[lane] == bestBiasDistance && biasPosition < bestBiasPos))
        {
            bestBiasDistance = lanes.biasDistance[lane];
            bestBiasPos = static_cast<int32_t>(biasPosition);
        }
    }
    for (; i < GIFQUANT_NET_SIZE; ++i)
    {
        const double distance = std::fabs(m_network[0][i] - b) + std::fabs(m_network[1][i] - g) +
                                std::fabs(m_network[2][i] - r);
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
    m_network[0][i] -= alpha * (m_network[0][i] - b);
    m_network[1][i] -= alpha * (m_network[1][i] - g);
    m_network[2][i] -= alpha * (m_network[2][i] - r);
}

namespace
{
// Neurons [from, to) moved towards (b, g, r) as AlterSingle moves one, neuron n by moves[n - from].
void GifMoveRun(double (*network)[GIFQUANT_NET_SIZE], const double* moves, int32_t from, int32_t to, double b,
                double g, double r)
{
    for (int32_t n = from; n < to; ++n)
    {
        const double a = moves[n - from];
        network[0][n] -= a * (network[0][n] - b);
        network[1][n] -= a * (network[1][n] - g);
        network[2][n] -= a * (network[2][n] - r);
    }
}

#if defined(QF_GIF_CONTEST_AVX)
// The same four neurons at a time, where the processor has AVX.
__attribute__((target("avx"))) void GifMoveRunAvx(double (*network)[GIFQUANT_NET_SIZE], const double* moves,
                                                  int32_t from, int32_t to, double b, double g, double r)
{
    const __m256d vb = _mm256_set1_pd(b), vg = _mm256_set1_pd(g), vr = _mm256_set1_pd(r);
    int32_t n = from;
    for (; n + 4 <= to; n += 4)
    {
        const __m256d a = _mm256_loadu_pd(moves + (n - from));
        const __m256d nb = _mm256_loadu_pd(network[0] + n), ng = _mm256_loadu_pd(network[1] + n),
                      nr = _mm256_loadu_pd(network[2] + n);
        _mm256_storeu_pd(network[0] + n, _mm256_sub_pd(nb, _mm256_mul_pd(a, _mm256_sub_pd(nb, vb))));
        _mm256_storeu_pd(network[1] + n, _mm256_sub_pd(ng, _mm256_mul_pd(a, _mm256_sub_pd(ng, vg))));
        _mm256_storeu_pd(network[2] + n, _mm256_sub_pd(nr, _mm256_mul_pd(a, _mm256_sub_pd(nr, vr))));
    }
    GifMoveRun(network, moves + (n - from), n, to, b, g, r);
}
#endif
} // namespace

void CGifQuantiser::AlterNeighbours(const double* moves, int32_t radius, int32_t i, double b, double g, double r)
{
    // The neurons within the radius, below and above i, each moved by the move at its distance.
    int32_t lo = i - radius;
    if (lo < kQuantSpecials - 1) lo = kQuantSpecials - 1;
    int32_t hi = i + radius;
    if (hi > GIFQUANT_NET_SIZE) hi = GIFQUANT_NET_SIZE;
    auto run = GifMoveRun;
#if defined(QF_GIF_CONTEST_AVX)
    if (GifContestHasAvx()) run = GifMoveRunAvx;
#endif
    run(m_network, moves + radius + (lo + 1 - i), lo + 1, i, b, g, r);
    run(m_network, moves + radius + 1, i + 1, hi, b, g, r);
}

void CGifQuantiser::Fix()
{
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        for (int32_t c = 0; c < 3; ++c)
        {
            int32_t x = static_cast<int32_t>(0.5 + m_network[c][i]);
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
    for (int32_t i = 0; i < GIFQUANT_NET_SIZE; ++i)
    {
        m_sortedBlue[i] = static_cast<int16_t>(m_colours[i][0]);
        m_sortedGreen[i] = static_cast<int16_t>(m_colours[i][1]);
        m_sortedRed[i] = static_cast<int16_t>(m_colours[i][2]);
    }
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

#if defined(QF_GIF_CONTEST_AVX)
namespace
{
// The least key of the sixteen sorted entries whose channels start at `blue`, `green` and `red`: an
// entry's distance times 32 plus its rank in `ranks`.
__attribute__((target("avx2"), always_inline)) inline uint32_t GifLeastKeyAvx2(const int16_t* blue,
                                                                             const int16_t* green,
                                                                             const int16_t* red, __m256i vb,
                                                                             __m256i vg, __m256i vr,
                                                                             __m256i ranks)
{
    const __m256i db = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(blue)), vb);
    const __m256i dg = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(green)), vg);
    const __m256i dr = _mm256_sub_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(red)), vr);
    const __m256i d =
        _mm256_add_epi16(_mm256_add_epi16(_mm256_abs_epi16(db), _mm256_abs_epi16(dg)), _mm256_abs_epi16(dr));
    const __m256i k = _mm256_or_si256(_mm256_slli_epi16(d, 5), ranks);
    const __m128i half = _mm_min_epu16(_mm256_castsi256_si128(k), _mm256_extracti128_si256(k, 1));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(half))) & 0xFFFFu;
}

// What GifMapBlocksSse2 gives, found with blocks of sixteen entries (an entry's key is its distance
// times 32 plus its rank), where the processor has AVX2.
__attribute__((target("avx2"))) int32_t GifMapBlocksAvx2(const int16_t* blue, const int16_t* green,
                                                         const int16_t* red, int32_t first, int32_t r, int32_t g,
                                                         int32_t b)
{
    constexpr int32_t kBlocks = GIFQUANT_NET_SIZE / 16;
    const int32_t firstBlock = first / 16;
    const __m256i vb = _mm256_set1_epi16(static_cast<int16_t>(b)), vg = _mm256_set1_epi16(static_cast<int16_t>(g)),
                  vr = _mm256_set1_epi16(static_cast<int16_t>(r));
    const __m256i lanes = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m256i downRanks = _mm256_setr_epi16(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m256i fromFirst =
        _mm256_sub_epi16(lanes, _mm256_set1_epi16(static_cast<int16_t>(first - firstBlock * 16)));
    const __m256i firstRanks = _mm256_xor_si256(_mm256_slli_epi16(fromFirst, 1), _mm256_srai_epi16(fromFirst, 15));
    uint32_t best = GifLeastKeyAvx2(blue + firstBlock * 16, green + firstBlock * 16, red + firstBlock * 16, vb, vg,
                                    vr, firstRanks);
    best = (best >> 5) << 9 | (best & 31);
    int32_t up = firstBlock + 1;
    int32_t down = firstBlock - 1;
    while (up < kBlocks || down >= 0)
    {
        if (up < kBlocks)
        {
            if (green[up * 16] - g > static_cast<int32_t>(best >> 9))
                up = kBlocks;
            else
            {
                const uint32_t key = GifLeastKeyAvx2(blue + up * 16, green + up * 16, red + up * 16, vb, vg, vr, lanes);
                const uint32_t turn = 2 * static_cast<uint32_t>(up * 16 + static_cast<int32_t>(key & 31) - first);
                best = std::min(best, (key >> 5) << 9 | turn);
                ++up;
            }
        }
        if (down >= 0)
        {
            if (g - green[down * 16 + 15] > static_cast<int32_t>(best >> 9))
                down = -1;
            else
            {
                const uint32_t key =
                    GifLeastKeyAvx2(blue + down * 16, green + down * 16, red + down * 16, vb, vg, vr, downRanks);
                const int32_t entry = down * 16 + 15 - static_cast<int32_t>(key & 31);
                const uint32_t turn = 2 * static_cast<uint32_t>(first - 1 - entry) + 1;
                best = std::min(best, (key >> 5) << 9 | turn);
                --down;
            }
        }
    }
    const int32_t turn = static_cast<int32_t>(best & 511);
    return turn % 2 == 0 ? first + turn / 2 : first - 1 - turn / 2;
}

// A test of the processor's feature bits that the run-time library reads at start-up (no guard
// of a local static, which would make each search save registers for its first-call path).
bool GifMapHasAvx2()
{
    return __builtin_cpu_supports("avx2");
}
} // namespace
#endif

#if defined(__SSE2__)
namespace
{
// Map's answer is the entry of the least distance, the first in its order of visits among equal
// ones: entries from the green index up (i0, i0 + 1, ...) and down (i0 - 1, i0 - 2, ...) taken in
// turn, so that entry i0 + t comes at turn 2t and entry i0 - 1 - t at turn 2t + 1. A direction
// ends at an entry whose green alone is at least the least distance so far: no entry past it
// (the entries are sorted by green) can be nearer, nor equal and earlier.
//
// Here the distances of eight entries are worked out at once, for the block of eight holding
// the green index's entry and then for the blocks up and down from it, a direction ending at
// the first block whose nearest green is more than the least distance so far. Each entry of a
// block gets a key, its distance times 16 plus its rank in turn order among the block's
// entries, so that the block's least key names its entry of the least distance and the
// earliest turn; the answer is the least of (distance, turn) over the blocks.
// Not inlined, so that the choice of the two searches in MapBlocks saves no registers.
[[gnu::noinline]] int32_t GifMapBlocksSse2(const int16_t* blue, const int16_t* green, const int16_t* red,
                                          int32_t first, int32_t r, int32_t g, int32_t b)
{
    constexpr int32_t kBlocks = GIFQUANT_NET_SIZE / 8;
    const int32_t firstBlock = first / 8;
    const __m128i vb = _mm_set1_epi16(static_cast<int16_t>(b)), vg = _mm_set1_epi16(static_cast<int16_t>(g)),
                  vr = _mm_set1_epi16(static_cast<int16_t>(r));
    const __m128i lanes = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    // Up from the index an entry's rank is its lane, down from it the lanes are taken from the
    // top, and in the index's own block the rank is the entry's turn (0 to 15).
    const __m128i downRanks = _mm_setr_epi16(7, 6, 5, 4, 3, 2, 1, 0);
    const __m128i fromFirst = _mm_sub_epi16(lanes, _mm_set1_epi16(static_cast<int16_t>(first - firstBlock * 8)));
    const __m128i firstRanks = _mm_xor_si128(_mm_slli_epi16(fromFirst, 1), _mm_srai_epi16(fromFirst, 15));
    auto leastKey = [&](int32_t block, __m128i ranks)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i db = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(blue + block * 8)), vb);
        const __m128i dg = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(green + block * 8)), vg);
        const __m128i dr = _mm_sub_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(red + block * 8)), vr);
        const __m128i d = _mm_add_epi16(_mm_add_epi16(_mm_max_epi16(db, _mm_sub_epi16(zero, db)),
                                                      _mm_max_epi16(dg, _mm_sub_epi16(zero, dg))),
                                        _mm_max_epi16(dr, _mm_sub_epi16(zero, dr)));
        __m128i k = _mm_or_si128(_mm_slli_epi16(d, 4), ranks);
        k = _mm_min_epi16(k, _mm_shuffle_epi32(k, _MM_SHUFFLE(1, 0, 3, 2)));
        k = _mm_min_epi16(k, _mm_shuffle_epi32(k, _MM_SHUFFLE(2, 3, 0, 1)));
        k = _mm_min_epi16(k, _mm_shufflelo_epi16(k, _MM_SHUFFLE(2, 3, 0, 1)));
        return static_cast<uint32_t>(_mm_cvtsi128_si32(k)) & 0xFFFFu;
    };
    // The best so far as its distance times 512 plus its turn (at most 511).
    uint32_t best = leastKey(firstBlock, firstRanks);
    best = (best >> 4) << 9 | (best & 15);
    int32_t up = firstBlock + 1;
    int32_t down = firstBlock - 1;
    while (up < kBlocks || down >= 0)
    {
        const int32_t least = static_cast<int32_t>(best >> 9);
        if (up < kBlocks)
        {
            if (green[up * 8] - g > least)
                up = kBlocks;
            else
            {
                const uint32_t key = leastKey(up, lanes);
                const uint32_t turn = 2 * static_cast<uint32_t>(up * 8 + static_cast<int32_t>(key & 15) - first);
                best = std::min(best, (key >> 4) << 9 | turn);
                ++up;
            }
        }
        if (down >= 0)
        {
            if (g - green[down * 8 + 7] > static_cast<int32_t>(best >> 9))
                down = -1;
            else
            {
                const uint32_t key = leastKey(down, downRanks);
                const int32_t entry = down * 8 + 7 - static_cast<int32_t>(key & 15);
                const uint32_t turn = 2 * static_cast<uint32_t>(first - 1 - entry) + 1;
                best = std::min(best, (key >> 4) << 9 | turn);
                --down;
            }
        }
    }
    const int32_t turn = static_cast<int32_t>(best & 511);
    return turn % 2 == 0 ? first + turn / 2 : first - 1 - turn / 2;
}
} // namespace
#endif

int32_t CGifQuantiser::MapBlocks(int32_t r, int32_t g, int32_t b) const
{
#if defined(__SSE2__)
    const int32_t first = m_index[g & 255];
#if defined(QF_GIF_CONTEST_AVX)
    if (GifMapHasAvx2()) return GifMapBlocksAvx2(m_sortedBlue, m_sortedGreen, m_sortedRed, first, r, g, b);
#endif
    return GifMapBlocksSse2(m_sortedBlue, m_sortedGreen, m_sortedRed, first, r, g, b);
#else
    return Map(r, g, b);
#endif
}

int32_t CGifQuantiser::MapByEights(int32_t r, int32_t g, int32_t b) const
{
#if defined(__SSE2__)
    return GifMapBlocksSse2(m_sortedBlue, m_sortedGreen, m_sortedRed, m_index[g & 255], r, g, b);
#else
    return Map(r, g, b);
#endif
}

void CGifQuantiser::MapAll(const uint8_t* rgba, int64_t count, uint8_t* indices) const
{
    // The search's answer depends on the colour alone: answers are remembered in a table of
    // colours seen (each slot holds the last colour hashed to it, with a bit outside the colour set
    // so that an empty slot matches none), and a colour already searched is looked up, not searched.
    constexpr int32_t kSlotBits = 16;
    std::vector<uint32_t> seen(count >= 4096 ? size_t(1) << kSlotBits : 0);
    std::vector<uint8_t> answer(seen.size());
    // A pixel's colour is its word without the alpha byte, with that byte's low bit set.
    constexpr bool kLittle = std::endian::native == std::endian::little;
    constexpr uint32_t kRgbBits = kLittle ? 0xFFFFFFu : 0xFFFFFF00u;
    constexpr uint32_t kSeenBit = kLittle ? 0x1000000u : 0x1u;
    uint32_t last = 0;
    uint8_t lastIndex = 0;
    for (int64_t k = 0; k < count; ++k)
    {
        const uint8_t* p = rgba + k * 4;
        uint32_t word;
        std::memcpy(&word, p, sizeof word);
        const uint32_t colour = (word & kRgbBits) | kSeenBit;
        if (colour != last)
        {
            last = colour;
            if (seen.empty())
                lastIndex = static_cast<uint8_t>(MapBlocks(p[0], p[1], p[2]));
            else
            {
                const uint32_t slot = (colour * 2654435761u) >> (32 - kSlotBits);
                if (seen[slot] != colour)
                {
                    seen[slot] = colour;
                    answer[slot] = static_cast<uint8_t>(MapBlocks(p[0], p[1], p[2]));
                }
                lastIndex = answer[slot];
            }
        }
        indices[k] = lastIndex;
    }
}
