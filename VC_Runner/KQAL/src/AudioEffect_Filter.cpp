/*
 * Second-order filters and a chain of bands process interleaved float frames in place. A changed
 * parameter or sample rate leads to UpdateCoefficients, which stores five coefficients already
 * divided by a0; Process then applies them with two past inputs and outputs per channel. The
 * equaliser copies its input, runs its living bands one after another over the same samples, and
 * copies the input back for bypassed frames.
 */
#include "AudioEffect_Filter.h"

#include "AudioMixer.h"
#include "Audio_Main.h"

#include <cmath>
#include <complex>
#include <cstring>

namespace
{
// 2π rounded to single precision; the rest of the coefficient work is double.
constexpr double kTwoPiFloat = 6.2831854820251465;

// Keeps the frequency below half the sample rate: at 48000 Hz the limit is 21600 Hz. The lower
// bound is applied last, so it wins over a smaller upper limit and also replaces NaN.
double ClampFrequency(double value, int32_t sampleRate)
{
    const double high = 0.45 * sampleRate;
    if (value > high) value = high;
    if (!(value >= 10.0)) value = 10.0;
    return value;
}
} // namespace

BiquadEffect::BiquadEffect(Kind kind, const double* params, const DeviceFormat& format)
    : m_kind(kind), m_sampleRate(format.sampleRate)
{
    const bool hasGain = kind == kPeak || kind == kHighShelf || kind == kLowShelf;
    SetBypass(params[0]);
    SetParam(kParamFrequency, params[1]);
    SetParam(kParamQ, params[2]);
    // The blocks of the high-pass and low-pass hold only three values, so params[3] may be read
    // only for the kinds with a gain.
    if (hasGain) SetParam(kParamGain, params[3]);
    UpdateCoefficients();
}

void BiquadEffect::Prepare(const DeviceFormat& format)
{
    // The same frequency is another angle per sample at another rate, so the coefficients must
    // follow. The sample history is kept.
    m_sampleRate = format.sampleRate;
    UpdateCoefficients();
}

void BiquadEffect::SetParam(int32_t index, double value)
{
    const bool hasGain = m_kind == kPeak || m_kind == kHighShelf || m_kind == kLowShelf;
    switch (index)
    {
    case AUDIO_EFFECT_PARAM_BYPASS:
        SetBypass(value);
        // Bypass does not enter the coefficients, so this returns without computing them again.
        return;
    case kParamFrequency:
        m_frequency = ClampFrequency(value, m_sampleRate);
        break;
    case kParamQ:
        m_q = AudioEffect_Clamp(value, 1.0, 100.0);
        break;
    case kParamGain:
        if (!hasGain) return;
        m_gain = AudioEffect_Clamp(value, kMinGain, kMaxGain);
        break;
    default:
        return;
    }
    UpdateCoefficients();
}

void BiquadEffect::UpdateCoefficients()
{
    // Without a valid rate the coefficients stay as they were; the initial ones (b0 = 1, the rest
    // 0) pass the input through.
    if (m_sampleRate <= 0) return;
    // The angle per sample: 1000 Hz at 48000 Hz gives about 0.131 radians.
    const double w = m_frequency * kTwoPiFloat / m_sampleRate;
    const double s = std::sin(w);
    const double c = std::cos(w);
    const double alpha = s / (2.0 * m_q);
    switch (m_kind)
    {
    case kHighPass:
    case kLowPass:
    {
        const double a0 = 1.0 + alpha;
        // b0, b1 and b2 sum to 0 for the high-pass, which blocks a constant signal; for the
        // low-pass, b0 - b1 + b2 is 0, which blocks half the sample rate.
        const double edge = m_kind == kHighPass ? 1.0 + c : 1.0 - c;
        m_b0 = edge * 0.5 / a0;
        m_b1 = (m_kind == kHighPass ? -1.0 - c : 1.0 - c) / a0;
        m_b2 = m_b0;
        m_a1 = -2.0 * c / a0;
        m_a2 = (1.0 - alpha) / a0;
        break;
    }
    case kPeak:
    {
        // The gain at the centre is (alpha * A) / (alpha / A) = A², hence the root: gain 4 gives A
        // = 2 and a centre gain of 4. kMinGain keeps A above 0 for the divisions.
        const double A = std::sqrt(m_gain);
        const double a0 = 1.0 + alpha / A;
        m_b0 = (1.0 + alpha * A) / a0;
        m_b1 = -2.0 * c / a0;
        m_b2 = (1.0 - alpha * A) / a0;
        m_a1 = m_b1;
        m_a2 = (1.0 - alpha / A) / a0;
        break;
    }
    case kHighShelf:
    case kLowShelf:
    {
        // The shelf's far end reaches A², the linear gain, while the other end stays at 1. With
        // gain 1 numerator and denominator match and the filter is flat.
        const double A = std::sqrt(m_gain);
        const double beta = 2.0 * std::sqrt(A) * alpha;
        // The low shelf is the high shelf with the sign of cos ω turned round.
        const double sign = m_kind == kHighShelf ? 1.0 : -1.0;
        const double a0 = (A + 1.0) - sign * (A - 1.0) * c + beta;
        m_b0 = A * ((A + 1.0) + sign * (A - 1.0) * c + beta) / a0;
        m_b1 = -sign * 2.0 * A * ((A - 1.0) + sign * (A + 1.0) * c) / a0;
        m_b2 = A * ((A + 1.0) + sign * (A - 1.0) * c - beta) / a0;
        m_a1 = sign * 2.0 * ((A - 1.0) - sign * (A + 1.0) * c) / a0;
        m_a2 = ((A + 1.0) - sign * (A - 1.0) * c - beta) / a0;
        break;
    }
    }
}

double BiquadEffect::Magnitude(double frequency) const
{
    // Evaluates the transfer function on the unit circle, with z1 as a delay of one sample. The
    // leading 1 in the denominator is the divided-out a0. Bypass is not considered.
    const double w = frequency * 2.0 * M_PI / m_sampleRate;
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((m_b0 + m_b1 * z1 + m_b2 * z2) / (1.0 + m_a1 * z1 + m_a2 * z2));
}

void BiquadEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels < 1 || frames < 1) return;
    const int32_t n = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
    const bool bypass = IsBypassed();
    // The loop runs on these local copies, so members changed after this point count from the next
    // call.
    const double b0 = m_b0, b1 = m_b1, b2 = m_b2, a1 = m_a1, a2 = m_a2;
    for (int32_t f = 0; f < frames; ++f)
    {
        float* frame = samples + static_cast<size_t>(f) * n;
        for (int32_t k = 0; k < n; ++k)
        {
            const float x = frame[k];
            // y = b0·x + b1·x1 + b2·x2 - a1·y1 - a2·y2. Each fma rounds once, so reordering the
            // terms can change the last bits.
            double y = b1 * m_x1[k];
            y = std::fma(b0, x, y);
            y = std::fma(b2, m_x2[k], y);
            y = std::fma(-a1, m_y1[k], y);
            y = std::fma(-a2, m_y2[k], y);
            // The older value moves first; the other way round, both slots would hold the new
            // sample.
            m_x2[k] = m_x1[k];
            m_x1[k] = x;
            m_y2[k] = m_y1[k];
            m_y1[k] = static_cast<float>(y);
            // The history advances during bypass too, so the filter comes back without stale
            // samples.
            if (!bypass) frame[k] = static_cast<float>(y);
        }
    }
}

EQEffect::EQEffect(const double* params)
{
    SetBypass(params[0]);
}

void EQEffect::SetParam(int32_t index, double value)
{
    if (index == AUDIO_EFFECT_PARAM_BYPASS) SetBypass(value);
}

bool EQEffect::SetBand(int32_t index, std::weak_ptr<AudioEffect> band)
{
    if (index < 0 || index >= kBands) return false;
    AudioMixer* mixer = Audio_State().mixer;
    // Without a mixer there is no mutex to take. Otherwise the swap waits for it, because a
    // weak_ptr must not be replaced while another thread reads it.
    if (mixer == nullptr)
    {
        m_bands[static_cast<size_t>(index)] = std::move(band);
        return true;
    }
    AudioLock lock(mixer->GetMutex());
    m_bands[static_cast<size_t>(index)] = std::move(band);
    return true;
}

void EQEffect::Process(float* samples, int32_t channels, int32_t frames)
{
    if (channels < 1 || frames < 1) return;
    const int32_t n = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
    const size_t count = static_cast<size_t>(n) * frames;
    m_dry.Resize(n, frames);
    float* dry = m_dry.GetData();
    // Without the copy of the input a bypass could not give it back; the bands then do not run
    // either, so the output stays the input.
    if (dry == nullptr) return;
    memcpy(dry, samples, count * sizeof(float));
    for (const std::weak_ptr<AudioEffect>& weak : m_bands)
    {
        // lock() yields a shared_ptr that keeps the band alive during its Process call, or null if
        // it has expired.
        if (std::shared_ptr<AudioEffect> band = weak.lock()) band->Process(samples, n, frames);
    }
    for (int32_t f = 0; f < frames; ++f)
    {
        // Bypass is read per frame, so it can switch inside a buffer. The bands have run by then,
        // which keeps their history current.
        if (IsBypassed()) memcpy(samples + static_cast<size_t>(f) * n, dry + static_cast<size_t>(f) * n, n * sizeof(float));
    }
}
