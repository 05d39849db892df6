// The colour quantiser of the animated GIF writer: NeuQuant neural-network quantisation (A. Dekker,
// 1994), floating-point variant with three reserved colours (black, white and the first sampled
// pixel as the background), learning a 256-colour palette from an RGBA image and mapping colours
// to it through a green-sorted index.
#pragma once

#include <cstdint>

constexpr int32_t GIFQUANT_NET_SIZE = 256;
// The fewest pixels the quantiser learns from.
constexpr int32_t GIFQUANT_MIN_PIXELS = 503;

class CGifQuantiser
{
  public:
    // Learns from `count` RGBA pixels (alpha ignored), sampling every `sampleFactor`-th (1..30).
    // False, learning nothing, for a factor outside 1..30 or fewer than GIFQUANT_MIN_PIXELS pixels;
    // callers report those.
    bool Learn(const uint8_t* rgba, int32_t count, int32_t sampleFactor);
    // The palette entry at sorted position i (after Learn).
    void Colour(int32_t i, uint8_t* r, uint8_t* g, uint8_t* b) const;
    // The sorted position of the closest palette entry.
    int32_t Map(int32_t r, int32_t g, int32_t b) const;
    // Map of `count` RGBA pixels into `indices` (a run of one colour is searched once, and a colour
    // seen before is mostly looked up rather than searched again).
    void MapAll(const uint8_t* rgba, int64_t count, uint8_t* indices) const;
    // What Map gives, by the search of eight entries at a time that MapAll takes where the processor
    // has SSE2 but not AVX2, whatever this one has (Map itself where SSE2 is not there).
    int32_t MapByEights(int32_t r, int32_t g, int32_t b) const;

  private:
    void Contest(double b, double g, double r, int32_t* best);
    void AlterSingle(double alpha, int32_t i, double b, double g, double r);
    // The neurons within `radius` of i (not i) moved by moves[radius + their offset from i].
    void AlterNeighbours(const double* moves, int32_t radius, int32_t i, double b, double g, double r);
    void Fix();
    void BuildIndex();
    // What Map gives, found by a search of eight entries at a time, sixteen where the processor has
    // AVX2 (Map itself where SSE2 is not there).
    int32_t MapBlocks(int32_t r, int32_t g, int32_t b) const;

    alignas(32) double m_network[3][GIFQUANT_NET_SIZE] = {}; // blue, green and red of each neuron
    double m_freq[GIFQUANT_NET_SIZE] = {};
    double m_bias[GIFQUANT_NET_SIZE] = {};
    int32_t m_colours[GIFQUANT_NET_SIZE][4] = {}; // blue, green, red, network index
    int32_t m_index[256] = {};
    // The channels of m_colours in sorted order, for MapBlocks.
    alignas(16) int16_t m_sortedBlue[GIFQUANT_NET_SIZE] = {};
    alignas(16) int16_t m_sortedGreen[GIFQUANT_NET_SIZE] = {};
    alignas(16) int16_t m_sortedRed[GIFQUANT_NET_SIZE] = {};
};
