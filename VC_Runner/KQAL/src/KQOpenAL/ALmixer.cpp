// Source mixing: the speaker layouts and panning table of a device, per-source gains and pitch
// (listener space, distance models, cones, doppler, panning), the linear resamplers, the
// gain-ramped channel mix, the mix pass and the post-mix step that advances and stops sources.
#include "ALinternal.h"

#include "../AudioMixer.h"
#include "../Audio_Main.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr float kMixPi = 3.1415927f;
// Gain changes per frame at or below this count as no ramp at all.
constexpr float kMixRampEpsilon = 1.1920929e-07f;
// Gains at or below this, −60 dB, are not mixed once a ramp is over.
constexpr float kMixSilence = 0.001f;

// Made once and never destroyed: a process that exits (an unhandled game error ends it at once)
// runs the static destructors while the mixer thread may still be mixing into the tap.
AudioOutputTap& g_mixOutputTap = *new AudioOutputTap();

float MixRadians(float degrees)
{
    return degrees * kMixPi / 180.0f;
}

// The panned speakers of a device format: speaker ids in angle order, their angles in degrees,
// and the whole panning order (the unpanned LFE last).
struct MixLayout
{
    int numChan = 0;
    // The speakers that have an angle. It leaves out the LFE and is 0 for mono, whose single
    // centre speaker takes everything.
    int pannedCount = 0;
    int order[AL_SPEAKER_COUNT] = {};
    float angles[AL_SPEAKER_COUNT] = {};
};

// Angles are 0 in front, negative to the left and positive to the right. Each list ascends,
// because InitPanning searches it for the two neighbours around a direction. A format with a
// channel count not listed, which includes 2, gets the stereo layout.
MixLayout MixLayoutFor(ALenum format)
{
    MixLayout layout;
    auto set = [&layout](int numChan, std::initializer_list<int> order, std::initializer_list<float> degrees) {
        layout.numChan = numChan;
        int k = 0;
        for (int speaker : order) layout.order[k++] = speaker;
        k = 0;
        for (float d : degrees) layout.angles[k++] = MixRadians(d);
        layout.pannedCount = static_cast<int>(degrees.size());
    };
    switch (FormatChannels(format))
    {
    case 1:
        set(1, {AL_SPEAKER_FC}, {});
        break;
    case 4:
        set(4, {AL_SPEAKER_BL, AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_BR}, {-135, -45, 45, 135});
        break;
    case 6:
        set(6, {AL_SPEAKER_BL, AL_SPEAKER_FL, AL_SPEAKER_FC, AL_SPEAKER_FR, AL_SPEAKER_BR, AL_SPEAKER_LFE},
            {-110, -30, 0, 30, 110});
        break;
    case 7:
        set(7,
            {AL_SPEAKER_SL, AL_SPEAKER_FL, AL_SPEAKER_FC, AL_SPEAKER_FR, AL_SPEAKER_SR, AL_SPEAKER_BC,
             AL_SPEAKER_LFE},
            {-90, -30, 0, 30, 90, 180});
        break;
    case 8:
        set(8,
            {AL_SPEAKER_BL, AL_SPEAKER_SL, AL_SPEAKER_FL, AL_SPEAKER_FC, AL_SPEAKER_FR, AL_SPEAKER_SR,
             AL_SPEAKER_BR, AL_SPEAKER_LFE},
            {-150, -90, -30, 0, 30, 90, 150});
        break;
    default:
        set(2, {AL_SPEAKER_FL, AL_SPEAKER_FR}, {-90, 90});
        break;
    }
    return layout;
}

// The option lookup of the device layer: nothing is configured in this program, so every
// option reads as its default.
const char* MixOptionValue(const char*, const char* fallback)
{
    return fallback;
}

float Dot3(const float* a, const float* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// A zero vector stays zero, so a source without a direction has a zero dot product with the line
// to the listener in CalcSourceParams.
void Normalise3(float* v)
{
    const float length = std::sqrt(Dot3(v, v));
    if (length != 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= length;
}

// Right-handed, so at × up points to the listener's right: (0, 0, −1) × (0, 1, 0) is (1, 0, 0).
void Cross3(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// v expressed as (v · right, v · up, v · −at).
void ToListenerSpace(const float* v, const float* right, const float* up, const float* at, float* out)
{
    // All three are computed before the first write, so out may be the same array as v. The sign
    // on at puts what lies ahead at negative z.
    const float x = Dot3(v, right), y = Dot3(v, up), z = -Dot3(v, at);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// The weight of stereo source channel `channel` (0 left, 1 right) on a speaker.
float MixStereoWeight(int channel, int speaker, int outputChannels)
{
    // Applied on top of the panned gains in MixSourceChannels, for stereo sources; a mono source
    // uses a weight of 1 there instead. Both source channels feed the centre at 0.707, so a signal
    // common to both adds up to 1.414 and not 2. The LFE gets nothing from either.
    const bool left = channel == 0;
    auto frontBack = [&]() -> float {
        if (speaker == (left ? AL_SPEAKER_FL : AL_SPEAKER_FR) || speaker == (left ? AL_SPEAKER_BL : AL_SPEAKER_BR))
            return 1.0f;
        return 0.0f;
    };
    switch (outputChannels)
    {
    case 1:
        return 0.707f;
    case 2:
        return speaker == (left ? AL_SPEAKER_FL : AL_SPEAKER_FR) ? 1.0f : 0.0f;
    case 4:
        return frontBack();
    case 6:
        return speaker == AL_SPEAKER_FC ? 0.707f : frontBack();
    case 7:
        return (speaker == AL_SPEAKER_FC || speaker == AL_SPEAKER_BC) ? 0.707f : frontBack();
    case 8:
        if (speaker == AL_SPEAKER_FC) return 0.707f;
        if (speaker == (left ? AL_SPEAKER_SL : AL_SPEAKER_SR)) return 0.5f;
        return frontBack();
    default:
        return 0.0f;
    }
}

// The 14-bit fixed-point read increment of a source on its buffer.
uint32_t MixSourceStep(const ALsource* source, const ALbuffer* buffer, const ALCdevice* device)
{
    if (device->frequency == 0) return 0;
    // A source that was never mixed (its mask shares no bit with the device) has no doppler
    // factor yet; it advances at its own pitch rather than never ending.
    const float pitchFactor = source->pitchFactor > 0.0f ? source->pitchFactor : 1.0f;
    // 44100 Hz data on a 48000 Hz device at pitch 1 gives 0.91875 × 16384 = 15052.8, cut to 15052.
    // AudioMixer_Mix and AdvanceSources both take their step from here, so a source moves on at
    // the pace at which it was read.
    const double step = static_cast<double>(pitchFactor) * source->pitch * buffer->frequency /
                        device->frequency * AL_FRACTION_ONE;
    // The negated test lets NaN land here too; a step of 0 holds the source where it is.
    if (!(step >= 1.0)) return 0;
    // Converting a double too large for uint32_t is undefined, and this limit also leaves room to
    // add a fraction in 32 bits.
    if (step >= 2147483647.0) return 2147483647u;
    return static_cast<uint32_t>(step);
}

// Sample decoders. Integer formats interpolate exactly in integers, a × (16384 − frac) +
// b × frac, and round once when they scale to float.
struct MixDecodeU8
{
    static constexpr bool kInteger = true;
    // Undoes the 8-bit range and the 14-bit weights in one multiplication.
    static constexpr float kScale = 1.0f / (128.0f * AL_FRACTION_ONE);
    // Unsigned bytes rest at 128, so 0 to 255 becomes −128 to 127.
    static int32_t Raw(const void* data, size_t index) { return static_cast<const uint8_t*>(data)[index] - 128; }
    static float Read(const void* data, size_t index) { return Raw(data, index) * (1.0f / 128.0f); }
};
struct MixDecodeS16
{
    static constexpr bool kInteger = true;
    // A full-scale sample times the full weight is 32768 × 16384 = 2^29, which fits a signed
    // 32-bit integer.
    static constexpr float kScale = 1.0f / (32768.0f * AL_FRACTION_ONE);
    static int32_t Raw(const void* data, size_t index) { return static_cast<const int16_t*>(data)[index]; }
    static float Read(const void* data, size_t index) { return Raw(data, index) * (1.0f / 32768.0f); }
};
struct MixDecodeF32
{
    // Sends MixResample to Read for this type; Raw and kScale only complete the set of members the
    // other decoders have.
    static constexpr bool kInteger = false;
    static constexpr float kScale = 0.0f;
    static int32_t Raw(const void*, size_t) { return 0; }
    static float Read(const void* data, size_t index) { return static_cast<const float*>(data)[index]; }
};

#if defined(__SSE2__)
// The whole groups of four of `frames` fast frames of a 16-bit mono run, four frames a step, while
// the run's read positions fit 32 bits (else none): the four positions step in 32-bit lanes, each
// frame's two samples are read as one pair and weighed in one multiply-add of signed words,
// a × (16384 − frac) + b × frac, the same integer as a × 16384 + (b − a) × frac, and scaled as the
// scalar frames are. Returns the frames done.
int MixResampleMonoS16Lanes(float* o, int frames, const int16_t* samples, uint64_t p, uint32_t frac, uint32_t step)
{
    // Past 32 bits the lanes would wrap, so such a run is left whole to the scalar loop. With at
    // least four frames the same test also keeps 4 × step within 32 bits.
    if (frames < 4 || frac + static_cast<uint64_t>(frames) * step > 0xFFFFFFFFu) return 0;
    const int16_t* from = samples + p;
    const __m128 scale = _mm_set1_ps(MixDecodeS16::kScale);
    const __m128i one = _mm_set1_epi32(static_cast<int32_t>(AL_FRACTION_ONE));
    const __m128i mask = _mm_set1_epi32(static_cast<int32_t>(AL_FRACTION_MASK));
    const __m128i advance = _mm_set1_epi32(static_cast<int32_t>(4 * step));
    __m128i acc = _mm_setr_epi32(static_cast<int32_t>(frac), static_cast<int32_t>(frac + step),
                                 static_cast<int32_t>(frac + 2 * step), static_cast<int32_t>(frac + 3 * step));
    int k = 0;
    for (; k + 4 <= frames; k += 4)
    {
        alignas(16) uint32_t index[4];
        alignas(16) int32_t pairs[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_srli_epi32(acc, AL_FRACTION_BITS));
        // Each load takes the sample at its index and the one after it, which the caller's limit
        // on fast frames keeps inside the buffer. The copy works at any alignment.
        for (int l = 0; l < 4; ++l)
            std::memcpy(&pairs[l], from + index[l], sizeof(int32_t));
        const __m128i f = _mm_and_si128(acc, mask);
        // Low word 16384 − f, high word f, in the order the two samples have in memory. With f =
        // 4096 the sum is 12288 × a + 4096 × b, which is 0.75 a + 0.25 b after scaling.
        const __m128i weights = _mm_or_si128(_mm_sub_epi32(one, f), _mm_slli_epi32(f, 16));
        const __m128i sums = _mm_madd_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(pairs)), weights);
        _mm_storeu_ps(o + k, _mm_mul_ps(_mm_cvtepi32_ps(sums), scale));
        acc = _mm_add_epi32(acc, advance);
    }
    // A multiple of four; the caller's scalar loop goes on from this frame with the same formula.
    return k;
}
#endif

// Linear resampling of one source into `out` (Channels floats per frame). Reads the source's
// position and never writes it back. Returns the frames that still lie in queued data.
template <int Channels, typename Decode>
int MixResample(float* out, int frames, const ALbuffer* buffer, const ALsource* source, uint32_t step)
{
    // The read position is held as whole frames p and a 14-bit fraction. Frames whose right-hand
    // neighbour is simply the next one are done in long runs; a frame next to the loop end or the
    // buffer end is done alone, because its neighbour may lie elsewhere.
    const bool looping = source->looping;
    uint64_t p = source->positionFrames;
    uint32_t frac = source->fraction;
    int produced = 0;
    int i = 0;
    constexpr float kFrac = 1.0f / AL_FRACTION_ONE;
    while (i < frames)
    {
        const uint64_t length = buffer->length;
        // Fast frames: the partner is p + 1 and no boundary is crossed.
        const uint64_t bound = looping ? std::min<uint64_t>(buffer->loopEnd, length) : length;
        if (p + 1 < bound)
        {
            int fast = frames - i;
            if (step > 0)
            {
                // Fast frames go on while their position is below bound − 1, so their number is
                // the distance to that point divided by the step, rounded up. From p = 0 with
                // bound 5 and a step of two frames, 65536 / 32768 gives 2 fast frames, at 0 and 2,
                // and position 4 is left to the boundary code. A step of 0 never gets there, so
                // all remaining frames are fast.
                const uint64_t room = ((bound - 1 - p) << AL_FRACTION_BITS) - frac;
                fast = static_cast<int>(std::min<uint64_t>(fast, (room + step - 1) / step));
            }
            // Each frame's position from the start of the run, so frames do not wait on each other.
            const void* data = buffer->data;
            float* o = out + static_cast<size_t>(i) * Channels;
            int k = 0;
#if defined(__SSE2__)
            if constexpr (Channels == 1 && std::is_same_v<Decode, MixDecodeS16>)
                k = MixResampleMonoS16Lanes(o, fast, static_cast<const int16_t*>(data), p, frac, step);
#endif
            for (; k < fast; ++k)
            {
                const uint64_t acc = frac + static_cast<uint64_t>(k) * step;
                const size_t base = static_cast<size_t>(p + (acc >> AL_FRACTION_BITS)) * Channels;
                const uint32_t f = static_cast<uint32_t>(acc & AL_FRACTION_MASK);
                for (int c = 0; c < Channels; ++c)
                {
                    if constexpr (Decode::kInteger)
                    {
                        // The largest product, 65535 × 16383 for b − a and f, is about 2^30 and so
                        // fits int32_t.
                        const int32_t a = Decode::Raw(data, base + c);
                        const int32_t b = Decode::Raw(data, base + Channels + c);
                        o[k * Channels + c] =
                            static_cast<float>(a * static_cast<int32_t>(AL_FRACTION_ONE) + (b - a) * static_cast<int32_t>(f)) *
                            Decode::kScale;
                    }
                    else
                    {
                        const float w = static_cast<float>(f) * kFrac;
                        const float a = Decode::Read(data, base + c);
                        const float b = Decode::Read(data, base + Channels + c);
                        o[k * Channels + c] = a * (1.0f - w) + b * w;
                    }
                }
            }
            // The formula of the loop applied to the frame after the run, so cutting the work into
            // runs does not shift positions.
            const uint64_t acc = frac + static_cast<uint64_t>(fast) * step;
            p += acc >> AL_FRACTION_BITS;
            frac = static_cast<uint32_t>(acc & AL_FRACTION_MASK);
            i += fast;
            produced = i;
            continue;
        }
        // One frame at a boundary.
        const ALbuffer* partnerBuffer = buffer;
        uint64_t partner = p + 1;
        // The neighbour of the last loop frame is the first one of the loop, so the wrap is
        // interpolated and does not blend with data behind the loop.
        if (looping && buffer->loopEnd > 0 && p == buffer->loopEnd - 1)
            partner = buffer->loopStart;
        else if (p + 1 >= length)
        {
            // At the end of a buffer the neighbour is in the next queued one: for p = length − 1
            // it is frame 0 there. If nothing usable is queued, or the channel count differs from
            // this template's, the last frame is its own neighbour and its value is held.
            const ALbuffer* next = buffer->queueNext;
            if (next != nullptr && next->data != nullptr && FormatChannels(next->format) == Channels &&
                p + 1 - length < next->length)
            {
                partnerBuffer = next;
                partner = p + 1 - length;
            }
            else
                partner = std::min<uint64_t>(p, length - 1);
        }
        const uint64_t self = std::min<uint64_t>(p, length - 1);
        const float w = frac * kFrac;
        for (int c = 0; c < Channels; ++c)
        {
            const float a = Decode::Read(buffer->data, static_cast<size_t>(self) * Channels + c);
            const float b = Decode::Read(partnerBuffer->data, static_cast<size_t>(partner) * Channels + c);
            out[i * Channels + c] = a * (1.0f - w) + b * w;
        }
        ++i;
        const uint64_t before = p;
        // Cannot overflow: a fraction below 16384 plus the largest step, 2147483647, fits
        // uint32_t.
        frac += step;
        p += frac >> AL_FRACTION_BITS;
        frac &= AL_FRACTION_MASK;
        if (looping && before < buffer->loopEnd && p >= buffer->loopEnd)
        {
            // The overshoot is carried into the loop, so the pitch stays even across the wrap:
            // with a loop from 100 to 200, p = 205 becomes 105. The modulo covers a step longer
            // than the whole loop, and the test on span keeps an empty loop from dividing by 0.
            const uint64_t span = buffer->loopEnd - buffer->loopStart;
            p = buffer->loopStart + (span > 0 ? (p - buffer->loopEnd) % span : 0);
        }
        else
        {
            // One step can pass over several short buffers, hence a loop; what is left of p counts
            // from the start of the next buffer.
            while (p >= buffer->length)
            {
                const ALbuffer* next = buffer->queueNext;
                if (next == nullptr || next->data == nullptr || FormatChannels(next->format) != Channels)
                    return produced;
                p -= buffer->length;
                buffer = next;
            }
        }
        produced = i;
    }
    return produced;
}

using MixResampler = int (*)(float*, int, const ALbuffer*, const ALsource*, uint32_t);

// Covers mono and stereo at 1, 2 or 4 bytes a sample. Anything else gives null, on which
// AudioMixer_Mix logs a message and passes over the source.
MixResampler MixResamplerFor(int channels, int bytes)
{
    if (channels == 1 && bytes == 1) return MixResample<1, MixDecodeU8>;
    if (channels == 1 && bytes == 2) return MixResample<1, MixDecodeS16>;
    if (channels == 1 && bytes == 4) return MixResample<1, MixDecodeF32>;
    if (channels == 2 && bytes == 1) return MixResample<2, MixDecodeU8>;
    if (channels == 2 && bytes == 2) return MixResample<2, MixDecodeS16>;
    if (channels == 2 && bytes == 4) return MixResample<2, MixDecodeF32>;
    return nullptr;
}

// Adds source channels into output channels with each channel's gain ramped from the previous
// pass's gain to the new one over `rampLength` frames. Each (source channel, output channel)
// pair ramps from its own previous gain, so two source channels that meet on one speaker fade
// alike.
void MixSourceChannels(const ALCdevice* device, int sourceChannels, const float* in, int outputChannels, float* out,
                       const float* current, const float* target, int rampLength, int frames)
{
    const int channels = std::min(outputChannels, AL_SPEAKER_COUNT);
    for (int i = 0; i < sourceChannels; ++i)
    {
        // Constant gains of the frames after each ramp; 0 for a channel that stays silent.
        float steady[AL_SPEAKER_COUNT] = {};
        int from[AL_SPEAKER_COUNT] = {};
        bool ramped = false;
        for (int j = 0; j < channels; ++j)
        {
            // A mono source is already placed by its panned gains; a stereo one also has its two
            // sides shared out by speaker.
            const float w = sourceChannels == 1 ? 1.0f : MixStereoWeight(i, device->SpeakerOrder[j], outputChannels);
            float d = current[j] * w;
            const float end = target[j] * w;
            // A ramp length of 0 means that the current gain is used as it is. Otherwise, going
            // from 0 to 1 over 1024 frames is a step of about 0.00098, added after each frame.
            const float step = rampLength > 0 ? (end - d) / rampLength : 0.0f;
            if (std::fabs(step) > kMixRampEpsilon)
            {
                // At the end of the data there can be fewer frames than the ramp is long; the ramp
                // then stops part-way.
                const int done = std::min(rampLength, frames);
                for (int f = 0; f < done; ++f)
                {
                    out[f * outputChannels + j] += d * in[f * sourceChannels + i];
                    d += step;
                }
                // Lands on the exact target, without the rounding that has summed up along the
                // ramp.
                if (done == rampLength) d = end;
                from[j] = done;
                ramped = true;
            }
            steady[j] = std::fabs(d) > kMixSilence ? d : 0.0f;
        }
        // Both outputs of a stereo device in one sweep instead of two, which is possible only when
        // neither gain changes within the pass.
        if (!ramped && channels == 2 && outputChannels == 2)
        {
            const float g0 = steady[0], g1 = steady[1];
            int f = 0;
#if defined(__SSE2__)
            // A mono source four frames a step: each sample twice, times the two gains, added to
            // its frame's two outputs, as the frames below do one by one.
            if (sourceChannels == 1)
            {
                const __m128 gains = _mm_setr_ps(g0, g1, g0, g1);
                for (; f + 4 <= frames; f += 4)
                {
                    // Unpacking turns x0 x1 x2 x3 into x0 x0 x1 x1 and x2 x2 x3 x3, which lines up
                    // with the gains g0 g1 g0 g1.
                    const __m128 x = _mm_loadu_ps(in + f);
                    float* o = out + 2 * f;
                    _mm_storeu_ps(o, _mm_add_ps(_mm_loadu_ps(o), _mm_mul_ps(gains, _mm_unpacklo_ps(x, x))));
                    _mm_storeu_ps(o + 4, _mm_add_ps(_mm_loadu_ps(o + 4), _mm_mul_ps(gains, _mm_unpackhi_ps(x, x))));
                }
            }
#endif
            for (; f < frames; ++f)
            {
                const float x = in[f * sourceChannels + i];
                out[2 * f] += g0 * x;
                out[2 * f + 1] += g1 * x;
            }
            continue;
        }
        for (int j = 0; j < channels; ++j)
        {
            const float d = steady[j];
            if (d == 0.0f) continue;
            // Begins after the frames this channel's ramp has already added, or at 0 if it had
            // none.
            for (int f = from[j]; f < frames; ++f) out[f * outputChannels + j] += d * in[f * sourceChannels + i];
        }
    }
}

// A source is heard on a device when their masks share at least one bit, so a source mask of 0 is
// heard nowhere.
bool MixAudible(const ALsource* source, const ALCdevice* device)
{
    return (source->mask & device->mask) != 0;
}

// Stores the pointer and not the samples, so an entry is good only as long as the output buffer
// exists and has not been filled again.
void AppendMixOutputTap(const void* out, int frames, int channels, int bytes)
{
    AudioOutputTap& tap = g_mixOutputTap;
    // The list grows to 2, 3, 4, 6, 9 entries and so on, which is always more than count.
    if (tap.count >= static_cast<int32_t>(tap.entries.size()))
        tap.entries.resize(static_cast<size_t>(std::max(2, tap.count * 3 / 2)));
    tap.entries[static_cast<size_t>(tap.count++)] = {out, frames, channels, bytes};
    tap.highWater = std::max(tap.highWater, tap.count);
}
} // namespace

// Gives the order in which channels follow each other in a frame, in place of the angle order
// InitPanning stored. Mono and stereo fall to the default, as their layouts already list the
// speakers in that order.
void ALCdevice_struct::SetChannelOrder()
{
    auto set = [this](std::initializer_list<int> order) {
        int k = 0;
        for (int speaker : order) SpeakerOrder[k++] = speaker;
    };
    switch (FormatChannels(format))
    {
    case 4:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_BL, AL_SPEAKER_BR});
        break;
    case 6:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_BL, AL_SPEAKER_BR});
        break;
    case 7:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_BC, AL_SPEAKER_SL,
             AL_SPEAKER_SR});
        break;
    case 8:
        set({AL_SPEAKER_FL, AL_SPEAKER_FR, AL_SPEAKER_FC, AL_SPEAKER_LFE, AL_SPEAKER_BL, AL_SPEAKER_BR,
             AL_SPEAKER_SL, AL_SPEAKER_SR});
        break;
    default:
        break;
    }
}

// Each item names a speaker and gives whole degrees. On the stereo layout, fl=-30, fr=30 finds
// both speakers in order and replaces their −90 and 90 with −30 and 30, stored as radians.
// Speakers that are not named keep their angle, and a known speaker that the layout lacks is
// passed over.
void SetSpeakerArrangement(const char* value, float* angles, int32_t* order, int count)
{
    if (value == nullptr || value[0] == '\0') return;
    // The parsing below cuts the text up in place, so it needs a copy; only the first 255
    // characters are looked at.
    char text[256];
    snprintf(text, sizeof(text), "%s", value);
    struct SpeakerName
    {
        const char* shortName;
        const char* longName;
        int speaker;
    };
    static const SpeakerName kNames[] = {
        {"fl", "front-left", AL_SPEAKER_FL}, {"fr", "front-right", AL_SPEAKER_FR},
        {"fc", "front-center", AL_SPEAKER_FC}, {"bl", "back-left", AL_SPEAKER_BL},
        {"br", "back-right", AL_SPEAKER_BR}, {"bc", "back-center", AL_SPEAKER_BC},
        {"sl", "side-left", AL_SPEAKER_SL}, {"sr", "side-right", AL_SPEAKER_SR},
    };
    char* cursor = text;
    while (*cursor != '\0')
    {
        while (*cursor == ',' || isspace(static_cast<unsigned char>(*cursor))) ++cursor;
        if (*cursor == '\0') break;
        char* end = strchr(cursor, ',');
        if (end != nullptr) *end = '\0';
        char* item = cursor;
        // The next item is found before this one is judged, so that each continue below still
        // moves on and the loop ends.
        cursor = end != nullptr ? end + 1 : item + strlen(item);
        char* equals = strchr(item, '=');
        if (equals == nullptr) continue;
        char* nameEnd = equals;
        while (nameEnd > item && isspace(static_cast<unsigned char>(nameEnd[-1]))) --nameEnd;
        *nameEnd = '\0';
        int speaker = -1;
        for (const SpeakerName& n : kNames)
            if (strcmp(item, n.shortName) == 0 || strcmp(item, n.longName) == 0) speaker = n.speaker;
        if (speaker < 0)
        {
            Audio_Log(3, "Unknown speaker for %s: \"%s\"\n", "layout", item);
            continue;
        }
        const char* number = equals + 1;
        while (isspace(static_cast<unsigned char>(*number))) ++number;
        const long degrees = strtol(number, nullptr, 10);
        for (int k = 0; k < count; ++k)
        {
            if (order[k] != speaker) continue;
            if (degrees < -180 || degrees > 180)
                Audio_Log(3, "Invalid angle for speaker \"%s\": %ld\n", item, degrees);
            else
                angles[k] = MixRadians(static_cast<float>(degrees));
        }
    }
    // Restores the ascending angles that InitPanning relies on, moving each speaker along with its
    // angle.
    for (int a = 0; a < count; ++a)
    {
        int smallest = a;
        for (int b = a + 1; b < count; ++b)
            if (angles[b] < angles[smallest]) smallest = b;
        std::swap(angles[a], angles[smallest]);
        std::swap(order[a], order[smallest]);
    }
}

// Fills a table of 512 directions with a gain for each speaker id, which CalcSourceParams looks
// up. The format must be set first, and a new channel count needs another run. Seen from above the
// rows go clockwise: 0 is ahead, 128 right, 256 behind and 384 left.
void InitPanning(ALCdevice* device)
{
    MixLayout layout = MixLayoutFor(device->format);
    SetSpeakerArrangement(MixOptionValue("layout", ""), layout.angles, layout.order, layout.pannedCount);
    device->numChan = layout.numChan;
    for (int k = 0; k < AL_SPEAKER_COUNT; ++k) device->SpeakerOrder[k] = k < layout.numChan ? layout.order[k] : 0;
    const float* A = layout.angles;
    const int* P = layout.order;
    const int L = layout.pannedCount - 1;
    for (int pos = 0; pos < AL_PANNING_ROWS; ++pos)
    {
        float* row = device->PanningTable[pos];
        for (int s = 0; s < AL_SPEAKER_COUNT; ++s) row[s] = 0.0f;
        if (layout.pannedCount == 0)
        {
            row[AL_SPEAKER_FC] = 1.0f;
            continue;
        }
        // Turns a row back into an angle. CalcSourceParams picks rows by |X| / (|X| + |Z|) within
        // each quarter, and this is the inverse of that: row 64 gives atan(64 / 64) = 45°, and row
        // 320 gives 45° − 180° = −135°.
        float theta;
        if (pos < 128)
            theta = std::atan(static_cast<float>(pos) / (128 - pos));
        else if (pos < 256)
            theta = std::atan(static_cast<float>(pos - 128) / (256 - pos)) + kMixPi / 2;
        else if (pos < 384)
            theta = std::atan(static_cast<float>(pos - 256) / (384 - pos)) - kMixPi;
        else
            theta = std::atan(static_cast<float>(pos - 384) / (512 - pos)) - kMixPi / 2;
        bool placed = false;
        for (int s = 0; s < L; ++s)
        {
            if (A[s] <= theta && theta < A[s + 1])
            {
                // An equal-power pan between two neighbours: the squares of cosine and sine sum to
                // 1, so the power holds while a source moves. In stereo, straight ahead is halfway
                // from −90° to 90°, so alpha is 45° and both speakers get 0.707.
                const float alpha = (kMixPi / 2) * (theta - A[s]) / (A[s + 1] - A[s]);
                row[P[s]] = std::cos(alpha);
                row[P[s + 1]] = std::sin(alpha);
                placed = true;
                break;
            }
        }
        if (!placed)
        {
            // The gap behind the listener, from the last speaker round to the first. In stereo
            // −135° becomes 225°, alpha is 90° × 135 / 180 = 67.5°, and the right speaker gets
            // 0.383 and the left 0.924.
            const float wrapped = theta < A[0] ? theta + 2 * kMixPi : theta;
            const float alpha = (kMixPi / 2) * (wrapped - A[L]) / (2 * kMixPi + A[0] - A[L]);
            row[P[L]] = std::cos(alpha);
            row[P[0]] = std::sin(alpha);
        }
    }
    // Comes last because it replaces the SpeakerOrder written above. The table is not affected,
    // since its columns are speaker ids and not channel numbers.
    device->SetChannelOrder();
}

// The clamped and scaled models use c, the distance held between r and m. Where the parameters
// rule a formula out, such as r = 0 in the inverse model, the result is 1, which means no
// attenuation.
float AL_Attenuation(ALenum model, float distance, float r, float m, float f)
{
    const float c = std::min(std::max(distance, r), m);
    switch (model)
    {
    case AL_INVERSE_DISTANCE:
        // With r = 1 and f = 1 a distance of 4 gives 1 / (1 + 3) = 0.25. A distance of 0.5 gives
        // 2, a boost that the clamped model does not have.
        if (r > 0 && r + f * (distance - r) > 0) return r / (r + f * (distance - r));
        return 1.0f;
    case AL_INVERSE_DISTANCE_CLAMPED:
        if (r > 0 && m >= r && r + f * (c - r) > 0) return r / (r + f * (c - r));
        return 1.0f;
    case AL_LINEAR_DISTANCE:
        if (m != r) return 1.0f - f * (std::min(distance, m) - r) / (m - r);
        return 1.0f;
    case AL_LINEAR_DISTANCE_CLAMPED:
        // With r = 1, m = 11 and f = 1 a distance of 6 gives 1 − 5 / 10 = 0.5.
        if (m >= r && m != r) return 1.0f - f * (c - r) / (m - r);
        return 1.0f;
    case AL_EXPONENT_DISTANCE:
        if (distance > 0 && r > 0) return static_cast<float>(std::pow(static_cast<double>(distance / r), -f));
        return 1.0f;
    case AL_EXPONENT_DISTANCE_CLAMPED:
        if (m >= r && c > 0 && r > 0) return static_cast<float>(std::pow(static_cast<double>(c / r), -f));
        return 1.0f;
    case AL_INVERSE_DISTANCE_SCALED:
        // The second factor falls from 1 at r to 0 at m, so the sound is gone at the maximum
        // distance, where the plain inverse curve would still leave some.
        if (m > r && r > 0 && r + f * (c - r) > 0)
            return static_cast<float>(r / (r + f * (c - r)) *
                                      std::pow(static_cast<double>((m - c) / (m - r)), static_cast<double>(c / m)));
        return 1.0f;
    case AL_EXPONENT_DISTANCE_SCALED:
        if (r > 0 && m > r)
            return static_cast<float>(std::pow(static_cast<double>(c / r), static_cast<double>(-f)) *
                                      std::pow(static_cast<double>((m - c) / (m - r)), static_cast<double>(c / m)));
        return 1.0f;
    default:
        return 1.0f;
    }
}

// Brings the source into listener space, where x points right, y up and negative z ahead, and
// derives from it a total gain, a doppler factor and a gain for each output channel. Only out is
// written, so AudioMixer_Mix can run it for the start of a gain ramp as well as for its end.
void CalcSourceParams(const ALsource* source, const ALCcontext* context, const ALCdevice* device, ALparams* out,
                      int panning, float gain)
{
    float position[3], velocity[3], direction[3], listenerVelocity[3];
    if (source->relative)
    {
        // A relative source is already given in listener space and moves along with the listener,
        // hence the zero listener velocity.
        for (int i = 0; i < 3; ++i)
        {
            position[i] = source->position[i];
            velocity[i] = source->velocity[i];
            direction[i] = source->direction[i];
            listenerVelocity[i] = 0.0f;
        }
    }
    else
    {
        float at[3] = {context->listenerAt[0], context->listenerAt[1], context->listenerAt[2]};
        float up[3] = {context->listenerUp[0], context->listenerUp[1], context->listenerUp[2]};
        Normalise3(at);
        Normalise3(up);
        float right[3];
        Cross3(at, up, right);
        Normalise3(right);
        float relative[3];
        for (int i = 0; i < 3; ++i) relative[i] = source->position[i] - context->listenerPosition[i];
        ToListenerSpace(relative, right, up, at, position);
        ToListenerSpace(source->velocity, right, up, at, velocity);
        ToListenerSpace(source->direction, right, up, at, direction);
        ToListenerSpace(context->listenerVelocity, right, up, at, listenerVelocity);
    }
    const float distance = std::sqrt(Dot3(position, position));
    float toListener[3];
    // At distance 0 there is no direction; the zero vector avoids a division by zero and makes the
    // cone angle below 90°.
    for (int i = 0; i < 3; ++i) toListener[i] = distance != 0.0f ? -position[i] / distance : -position[i];
    Normalise3(direction);

    const float a = AL_Attenuation(source->distanceModel, distance, source->referenceDistance, source->maxDistance,
                                   source->rolloffFactor);
    // Rounding can push the dot product just past 1 or −1, where acos gives NaN; the clamp
    // prevents that. The angle runs from 0, with the source facing the listener, to 180, facing
    // away.
    const float angle = std::acos(std::clamp(Dot3(toListener, direction), -1.0f, 1.0f)) * 180.0f / kMixPi;
    float cone = 1.0f;
    const float inner = source->coneInnerAngle, outer = source->coneOuterAngle;
    if (inner <= angle && angle <= outer)
    {
        // Inner 60, outer 120 and an outer gain of 0.2 give 1 − 0.8 × 30 / 60 = 0.6 at 90. When
        // both angles are equal there is nothing to blend over, and the test avoids dividing by 0.
        if (outer > inner) cone = 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    }
    else if (angle > outer)
        cone = source->coneOuterGain;
    // The minimum is applied before the listener gain, so a listener gain of 0 silences even a
    // source that has a minimum.
    const float g = std::max(source->minGain, a * gain * cone) * context->listenerGain;

    for (float& channelGain : out->gains) channelGain = 0.0f;
    if (source->noPanning)
    {
        // The same gain on each channel and no doppler; distance and cone still count, as they are
        // part of g.
        out->pitchFactor = 1.0f;
        for (int k = 0; k < device->numChan && k < AL_SPEAKER_COUNT; ++k) out->gains[k] = g;
        return;
    }

    const float D = context->dopplerFactor * source->dopplerFactor;
    if (D == 0.0f)
        out->pitchFactor = 1.0f;
    else
    {
        const float S = context->speedOfSound * context->dopplerVelocity;
        const float limit = S / D;
        float vs = Dot3(velocity, toListener);
        float vl = Dot3(listenerVelocity, toListener);
        auto clampSpeed = [limit](float v) {
            // Stopping 1 short of the limit keeps S − D × v at D or above for a positive D, so the
            // quotient below stays finite and positive.
            if (v >= limit) return limit - 1.0f;
            if (v <= -limit) return 1.0f - limit;
            return v;
        };
        vs = clampSpeed(vs);
        vl = clampSpeed(vl);
        // Speeds count along the line from the source to the listener. A source coming closer at
        // 34.33 with S = 343.3 and D = 1 gives 343.3 / 308.97 = 1.11, a higher pitch. A listener
        // moving away has a positive vl, which lowers it.
        out->pitchFactor = (S - D * vl) / (S - D * vs);
    }

    float X = position[0], Z = position[2];
    // Inside the reference distance the vector comes out shorter than 1, and the shorter it is,
    // the more the sound is spread over the channels. Height counts in the distance but not in X
    // and Z, so a source overhead is spread as well.
    const float n = std::max(distance, source->referenceDistance);
    if (n > 0.0f)
    {
        X /= n;
        Z /= n;
    }
    const float ax = std::fabs(X);
    const float s = std::fabs(X) + std::fabs(Z);
    // Finds the row within the front right quarter, then mirrors it for behind and for left. X =
    // −0.5 and Z = −0.5 give 64, then 512 − 64 = 448, which is 45° to the left in front.
    int p = s > 0.0f ? static_cast<int>(ax * 128.0f / s + 0.5f) : 0;
    if (Z > 0.0f) p = 256 - p;
    if (X < 0.0f) p = 512 - p;
    // A source ahead and a hair to the left gives 512 − 0 = 512, which has to wrap to row 0.
    const int row = ((p % AL_PANNING_ROWS) + AL_PANNING_ROWS) % AL_PANNING_ROWS;
    const float len = std::sqrt(X * X + Z * Z);
    // At the listener's own position len is 0 and each channel gets 1 / sqrt(numChan), 0.707 in
    // stereo, which has the same total power as a source panned to one side.
    const float spread = (1.0f - len) / std::sqrt(static_cast<float>(std::max(device->numChan, 1)));
    for (int k = 0; k < device->numChan && k < AL_SPEAKER_COUNT; ++k)
    {
        const int speaker = device->SpeakerOrder[k];
        // The LFE has no place on the circle and its column in the table stays 0, so it takes the
        // gain unpanned.
        if (!panning || speaker == AL_SPEAKER_LFE)
            out->gains[k] = g;
        else
            out->gains[k] = g * (device->PanningTable[row][speaker] * len + spread);
    }
}

AudioOutputTap& AudioMixer_OutputTap()
{
    return g_mixOutputTap;
}

// Mixes each audible playing source into the buffer of its bus, then the buses into out in the
// device format. Positions are left to AdvanceSources, which has to follow with the same frame
// count. On the early return out is not touched, which is why the output callback and Render clear
// it first. The mixer lock is taken before the context lock; code that takes both the other way
// round can deadlock with this.
void AudioMixer_Mix(ALCdevice* device, void* out, int frames, int panning)
{
    ALCcontext* context = AL_CurrentContext();
    AudioMixer* mixer = Audio_GetMixer();
    if (context == nullptr || mixer == nullptr || mixer->GetMainBus() == nullptr || frames <= 0) return;
    AudioLock mixerLock(mixer->GetMutex());
    const int outputChannels = FormatChannels(device->format);
    {
        AudioLock contextLock(context->mutex);
        // Runs before the playing set is scanned, so that data and starts taken in here are part
        // of this same pass.
        for (size_t i = 0; i < context->sources.size(); ++i)
        {
            ALsource* source = context->sources[i];
            if (source->state != AL_INITIAL && source->state != AL_STOPPED) BufferNewData(context, source);
        }
        // The largest channel count among the sources that will be heard, 0 if there are none; the
        // buffers are prepared once for all of them.
        int sourceChannels = 0;
        for (const ALsource* source : context->playing)
            if (MixAudible(source, device) && source->current != nullptr)
                sourceChannels = std::max(sourceChannels, FormatChannels(source->current->format));
        mixer->PrepareBuffers(sourceChannels, outputChannels, frames);
        AudioBuffer* scratch = mixer->GetScratchBuffer();

        for (ALsource* source : context->playing)
        {
            ALbuffer* buffer = source->current;
            source->lateFrames = 0;
            if (!MixAudible(source, device) || buffer == nullptr)
            {
                // A fade that nobody hears is over at once.
                if (source->state == AL_STOPPING) source->currentGain = 0.0f;
                continue;
            }
            if (source->bus == nullptr) source->bus = mixer->GetMainBus();
            AudioBuffer* target = source->bus->GetBuffer();

            // A source played during a tick starts at the frame that matches the time between the
            // previous pass and that tick, counted in device frames.
            int offset = 0;
            int n = frames;
            // Position 0 marks a source that has not moved yet. One started 5 ms after the
            // previous pass at 48000 Hz gets offset 240, so 784 of 1024 frames are mixed, and
            // lateFrames tells AdvanceSources to move it by 784 only. Without a time for the
            // previous pass it begins at frame 0.
            if (source->positionFrames == 0 && device->lastMixTime > 0)
            {
                const double late =
                    static_cast<double>(source->startTime - device->lastMixTime) / 1e9 * device->frequency;
                if (late > 0.0 && late < frames)
                {
                    offset = static_cast<int>(late);
                    if (offset > 0)
                    {
                        n = frames - offset;
                        source->lateFrames = n;
                    }
                }
            }

            int rampLength = n;
            // Parameters marked dirty apply at once: the same values go into last, where the ramp
            // starts, and into params, where it ends, so there is nothing to fade.
            if (source->paramsDirty)
            {
                source->currentGain = source->gain;
                CalcSourceParams(source, context, device, &source->last, panning, source->gain);
                source->paramsDirty = false;
                rampLength = 0;
            }
            ALparams params;
            CalcSourceParams(source, context, device, &params, panning, source->gain);
            // The pitch factor is the source's even when it is not mixed: the post-mix step still
            // advances it.
            source->pitchFactor = params.pitchFactor;

            const int channels = FormatChannels(buffer->format);
            const int bytes = FormatBytes(buffer->format);
            const MixResampler resample = MixResamplerFor(channels, bytes);
            if (resample == nullptr)
            {
                Audio_Log(2, "no mixing function for %d source channels %d source bytes\n", channels, bytes);
                continue;
            }
            // With no bus buffer of the right width, or too little scratch space for n frames, the
            // writes below would leave their memory, so the source sits this pass out.
            if (target->GetData() == nullptr || target->GetChannels() != outputChannels ||
                scratch->GetData() == nullptr || scratch->GetChannels() * scratch->GetFrames() < channels * n)
                continue;
            // The pitch factor had to be stored before this call, since MixSourceStep reads it
            // from the source.
            const int produced = resample(scratch->GetData(), n, buffer, source, MixSourceStep(source, buffer, device));
            MixSourceChannels(device, channels, scratch->GetData(), outputChannels,
                              target->GetData() + static_cast<size_t>(offset) * outputChannels, source->last.gains,
                              params.gains, rampLength, std::min(produced, n));
            // These gains are where the next pass begins its ramp, which keeps the volume
            // continuous from one buffer to the next.
            source->last = params;
            // A gain of 0 marks a stopping source as faded out, and AdvanceSources then stops it.
            source->currentGain = source->gain;
        }
    }

    // The source loop is done with the scratch buffer, so it can now take the mixed buses. The
    // mixer lock is still held, the context lock no longer.
    AudioBuffer* staging = mixer->GetScratchBuffer();
    staging->Resize(outputChannels, frames);
    const int bytes = FormatBytes(device->format);
    const size_t samples = static_cast<size_t>(outputChannels) * frames;
    if (staging->GetData() != nullptr)
    {
        mixer->MixBuses(staging->GetData(), outputChannels, frames);
        const float* mixed = staging->GetData();
        // Float output is copied without clipping; only the 16-bit path limits the range.
        if (bytes == 4)
            memcpy(out, mixed, samples * sizeof(float));
        else if (bytes == 2)
        {
            auto* out16 = static_cast<int16_t*>(out);
            for (size_t i = 0; i < samples; ++i)
            {
                float v = mixed[i] * 32768.0f;
                // The negated test also catches NaN, whose conversion to an integer is undefined,
                // and turns it into −32768. At the other end 1.0 scales to 32768, one more than
                // int16_t holds, and becomes 32767.
                if (!(v > -32768.0f)) v = -32768.0f;
                if (v > 32767.0f) v = 32767.0f;
                out16[i] = static_cast<int16_t>(v);
            }
        }
    }
    else if (bytes == 2 || bytes == 4)
        memset(out, 0, samples * static_cast<size_t>(bytes));
    AppendMixOutputTap(out, frames, outputChannels, bytes);
    if (Audio_HasTicked()) device->lastMixTime = Audio_NowNs();
}

// Moves the playing sources by the frames just mixed, including those whose mask the device does
// not share, so that a sound nobody hears still ends on time. It also stops sources that ran out
// of data or finished their fade, then reports the stopped ids in one batch.
void AdvanceSources(ALCdevice* device, int frames)
{
    ALCcontext* context = AL_CurrentContext();
    if (context == nullptr) return;
    {
        AudioLock lock(context->mutex);
        for (size_t i = 0; i < context->sources.size(); ++i)
        {
            ALsource* source = context->sources[i];
            // The ramp to 0 was part of the mix just done, so the sound can be cut here without a
            // click.
            if (source->state == AL_STOPPING && source->currentGain == 0.0f)
            {
                AL_StopSource(context, source);
                continue;
            }
            if (source->state != AL_PLAYING || source->current == nullptr) continue;
            // A source that started part-way into the buffer moves only by the frames in which it
            // was mixed.
            const uint64_t n = source->lateFrames >= 1 ? static_cast<uint64_t>(source->lateFrames)
                                                        : static_cast<uint64_t>(std::max(frames, 0));
            // 1024 frames at a step of 15052 add 15413248, which is 940 whole frames and a
            // remaining fraction of 12288. Keeping that fraction stops the position from drifting
            // against what was read.
            const uint64_t acc = source->fraction + n * MixSourceStep(source, source->current, device);
            const uint64_t moved = acc >> AL_FRACTION_BITS;
            uint64_t position = source->positionFrames + moved;
            source->fraction = static_cast<uint32_t>(acc & AL_FRACTION_MASK);
            // One wrap is enough, as the modulo below takes care of several rounds of a short
            // loop.
            bool looped = false;
            for (;;)
            {
                ALbuffer* buffer = source->current;
                // Only a source that stood before the loop end when the pass began wraps; one that
                // was already past it plays on towards the end of the buffer.
                if (source->looping && !looped && position >= buffer->loopEnd && position - moved < buffer->loopEnd)
                {
                    const uint64_t span = buffer->loopEnd - buffer->loopStart;
                    position = buffer->loopStart + (span > 0 ? (position - buffer->loopEnd) % span : 0);
                    looped = true;
                    continue;
                }
                if (position < buffer->length)
                {
                    source->positionFrames = static_cast<uint32_t>(position);
                    break;
                }
                if (source->sourceType == AL_STREAMING)
                {
                    // The excess is carried over: position 1030 in a buffer of 1000 frames becomes
                    // 30 in the next one.
                    position -= buffer->length;
                    if (buffer->queueNext == nullptr)
                    {
                        AL_StopSource(context, source);
                        break;
                    }
                    source->current = buffer->queueNext;
                    ++source->buffersProcessed;
                    // Comes after current has moved on, so that the buffer being released is no
                    // longer the one in play.
                    AL_ReleaseProcessedBuffers(context, source);
                    continue;
                }
                // A source that is not streaming has no next buffer to go to and ends with its
                // data.
                AL_StopSource(context, source);
                break;
            }
        }
        if (!context->stoppedIds.empty())
        {
            // The sink runs with the context lock held and gets a pointer that is good only during
            // the call, so it has to copy the ids it wants to keep.
            if (context->stoppedSink != nullptr)
                context->stoppedSink(context->stoppedSinkUser, context->stoppedIds.data(),
                                     static_cast<int>(context->stoppedIds.size()));
            // Cleared even without a sink, or the list would grow with each sound that ends.
            context->stoppedIds.clear();
        }
    }
    // Ends the records of this pass; the memory of the entries and highWater are kept.
    g_mixOutputTap.count = 0;
}
