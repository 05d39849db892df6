/*
 * Sums the bus buffers into the device output and keeps the links between emitters and buses. For
 * each block, PrepareBuffers sizes the scratch and bus buffers, the bus buffers are filled, and
 * MixBuses then runs each bus chain, adds the results to the main bus and adds that to the output.
 * An emitter's bus pointer and the bus's emitter list are two sides of one link, so MoveEmitter
 * and ForgetEmitter change both under the mixer mutex. Effects are shared between the id registry
 * and the bus slots.
 */
#include "AudioMixer.h"

#include "Audio_Emitter.h"
#include "Audio_Main.h"
#include "KQOpenAL/ALinternal.h"

#include <algorithm>

namespace
{
// The count runs on for the whole process and ids are not reused. The first mixer builds its main
// bus before any other, so that bus gets id 0.
uint32_t g_mixerBusCounter = 0;

// dst[i] += src[i] over `count` samples, eight at a time where a frame holds eight or more.
void AddMixerSamples(float* dst, const float* src, size_t count, int32_t channels)
{
    size_t i = 0;
    if (channels >= 8)
    {
        for (; i + 8 <= count; i += 8)
            for (size_t k = 0; k < 8; ++k) dst[i + k] += src[i + k];
    }
    // Takes what the blocks left over, or the whole run below eight channels, so a count that is
    // no multiple of eight is still summed in full.
    for (; i < count; ++i) dst[i] += src[i];
}

// Samples that both buffers hold, within channels × frames.
size_t MixerSampleCount(const AudioBuffer& a, int32_t channels, int32_t frames)
{
    // Interleaved samples only line up when the channel counts agree, so a mismatch yields 0 and
    // MixBuses skips the buffer.
    if (a.GetChannels() != channels || a.GetData() == nullptr) return 0;
    // For 2 channels, a buffer of 512 frames and a request for 1024, this gives 2 × 512 = 1024
    // samples.
    return static_cast<size_t>(channels) * static_cast<size_t>(std::min(a.GetFrames(), frames));
}
} // namespace

MixerBus::MixerBus(void* mixerMutex, bool isMain) : m_id(g_mixerBusCounter++), m_mixerMutex(mixerMutex), m_isMain(isMain)
{
}

std::shared_ptr<AudioEffect> MixerBus::GetEffect(int32_t slot) const
{
    if (slot < 0 || slot >= MIXER_BUS_EFFECT_SLOTS) return {};
    return m_effects[static_cast<size_t>(slot)];
}

void MixerBus::SetEffect(int32_t slot, std::shared_ptr<AudioEffect> effect)
{
    if (slot < 0 || slot >= MIXER_BUS_EFFECT_SLOTS) return;
    AudioLock lock(m_mixerMutex);
    m_effects[static_cast<size_t>(slot)] = std::move(effect);
}

void MixerBus::AddEmitter(AudioEmitter* emitter)
{
    // An emitter is listed once however often it is added. No lock is taken here: MoveEmitter
    // already holds the mixer mutex when it calls this.
    if (std::find(m_emitters.begin(), m_emitters.end(), emitter) == m_emitters.end()) m_emitters.push_back(emitter);
}

void MixerBus::Process(float* samples, int32_t channels, int32_t frames)
{
    // Bypass does not silence the bus. MixBuses still adds the buffer afterwards, just without
    // effects or gain.
    if (IsBypassed()) return;
    // The main bus is exempt because its buffer also carries the sum of the other buses, whatever
    // its own emitter list holds.
    if (!m_isMain && m_emitters.empty()) return;
    for (const std::shared_ptr<AudioEffect>& effect : m_effects)
    {
        if (effect) effect->Process(samples, channels, frames);
    }
    m_gain.Process(samples, channels, frames);
}

AudioMixer::AudioMixer() : m_mutex(Audio_MutexCreate())
{
    m_mainBus = new MixerBus(m_mutex, true);
}

AudioMixer::~AudioMixer()
{
    // Emitters that outlive the mixer keep no pointer to a freed bus.
    for (AudioEmitter* emitter : m_mainBus->m_emitters) emitter->bus = nullptr;
    for (MixerBus* bus : m_buses)
        for (AudioEmitter* emitter : bus->m_emitters) emitter->bus = nullptr;
    delete m_mainBus;
    for (MixerBus* bus : m_buses) delete bus;
    m_buses.clear();
    m_effects.clear();
    // Goes last, since every bus was built with this mutex handle.
    Audio_MutexDestroy(m_mutex);
}

uint32_t AudioMixer::CreateBus()
{
    AudioLock lock(m_mutex);
    auto* bus = new MixerBus(m_mutex, false);
    m_buses.push_back(bus);
    return bus->GetId();
}

void AudioMixer::DestroyBus(MixerBus* bus)
{
    auto it = std::find(m_buses.begin(), m_buses.end(), bus);
    if (it == m_buses.end()) return;
    AudioLock lock(m_mutex);
    // A copy is needed because MoveEmitter erases from the bus's own list during the loop. It also
    // locks m_mutex again on this thread, so the mutex has to allow nested locking.
    const std::vector<AudioEmitter*> emitters = bus->GetEmitters();
    for (AudioEmitter* emitter : emitters) MoveEmitter(emitter, m_mainBus);
    // A source may still name the bus without an emitter behind it (a stopped voice keeps no
    // bus, but a voice that left its emitter while playing would): it falls back to the main bus
    // rather than mixing into freed memory.
    if (ALCcontext* context = kqalcGetCurrentContext())
    {
        // The context mutex is taken inside the mixer mutex here; code that needs both must keep
        // this order or risk a deadlock.
        AudioLock contextLock(context->mutex);
        for (ALsource* source : context->sources)
            if (source->bus == bus) source->bus = nullptr;
        for (ALsource* source = context->freeSources; source != nullptr; source = source->freeNext)
            if (source->bus == bus) source->bus = nullptr;
    }
    delete bus;
    m_buses.erase(std::find(m_buses.begin(), m_buses.end(), bus));
}

MixerBus* AudioMixer::FindBus(int32_t id)
{
    // Ids are compared unsigned, so a handle of -1 is looked up as 4294967295.
    if (m_mainBus->GetId() == static_cast<uint32_t>(id)) return m_mainBus;
    for (MixerBus* bus : m_buses)
        if (bus->GetId() == static_cast<uint32_t>(id)) return bus;
    return nullptr;
}

void AudioMixer::ForgetEmitter(AudioEmitter* emitter)
{
    MixerBus* bus = emitter->GetBus();
    if (bus == nullptr) return;
    AudioLock lock(m_mutex);
    auto it = std::find(bus->m_emitters.begin(), bus->m_emitters.end(), emitter);
    if (it != bus->m_emitters.end()) bus->m_emitters.erase(it);
    emitter->bus = nullptr;
}

void AudioMixer::MoveEmitter(AudioEmitter* emitter, MixerBus* target)
{
    if (emitter == nullptr || target == nullptr || emitter->GetBus() == target) return;
    AudioLock lock(m_mutex);
    // The emitter leaves its old list before it joins the new one, so it is not listed on two
    // buses.
    if (MixerBus* old = emitter->GetBus())
    {
        auto it = std::find(old->m_emitters.begin(), old->m_emitters.end(), emitter);
        if (it != old->m_emitters.end()) old->m_emitters.erase(it);
    }
    target->AddEmitter(emitter);
    emitter->SetBus(target);
}

int32_t AudioMixer::CreateEffect(int32_t type, const double* params)
{
    const DeviceFormat format = AudioMixer_CurrentFormat();
    std::shared_ptr<AudioEffect> effect = CreateAudioEffect(type, params, &format);
    if (!effect) return -1;
    // The id must be read before the move, which leaves the local pointer empty.
    const int32_t id = effect->GetId();
    m_effects[id] = std::move(effect);
    return id;
}

void AudioMixer::DestroyEffect(int32_t id)
{
    // Drops only the registry's reference. A bus slot that holds the effect keeps it alive and
    // running until the slot changes; an unknown id does nothing.
    m_effects.erase(id);
}

std::shared_ptr<AudioEffect> AudioMixer::FindEffect(int32_t id) const
{
    auto it = m_effects.find(id);
    if (it == m_effects.end()) return {};
    return it->second;
}

void AudioMixer::PrepareBuffers(int32_t sourceChannels, int32_t outputChannels, int32_t frames)
{
    m_scratch.Resize(sourceChannels, frames);
    m_mainBus->GetBuffer()->Resize(outputChannels, frames);
    for (MixerBus* bus : m_buses) bus->GetBuffer()->Resize(outputChannels, frames);
}

void AudioMixer::MixBuses(float* out, int32_t channels, int32_t frames)
{
    AudioBuffer& main = *m_mainBus->GetBuffer();
    const size_t mainCount = MixerSampleCount(main, channels, frames);
    for (MixerBus* bus : m_buses)
    {
        AudioBuffer& buffer = *bus->GetBuffer();
        // No bus may add more than the main buffer holds, so the shorter of the two sets the
        // count.
        const size_t count = std::min(mainCount, MixerSampleCount(buffer, channels, frames));
        if (count == 0) continue;
        // Process wants frames, so samples are divided back: 1024 samples in 2 channels are 512
        // frames. A channel count of 0 gives a count of 0 and has already been skipped.
        bus->Process(buffer.GetData(), channels, static_cast<int32_t>(count / channels));
        AddMixerSamples(main.GetData(), buffer.GetData(), count, channels);
    }
    if (mainCount == 0) return;
    m_mainBus->Process(main.GetData(), channels, static_cast<int32_t>(mainCount / channels));
    // Adds rather than overwrites, so the caller must hand in an output block that already holds
    // valid samples or silence.
    AddMixerSamples(out, main.GetData(), mainCount, channels);
}

DeviceFormat AudioMixer_CurrentFormat()
{
    ALCcontext* context = kqalcGetCurrentContext();
    ALCdevice* device = context != nullptr ? kqalcGetContextsDevice(context) : nullptr;
    if (device == nullptr) return DeviceFormat{0, 0};
    return DeviceFormat{static_cast<int32_t>(device->frequency), FormatChannels(device->format)};
}
