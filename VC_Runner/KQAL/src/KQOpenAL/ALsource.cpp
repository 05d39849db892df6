// Contexts, the listener, buffers and sources with their states, and the start of pending and
// synchronised sources. Every entry point holds the context mutex for its whole body.
#include "ALinternal.h"

#include "../Audio_Main.h"
#include "../BufferQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace
{
// The mutex lives inside the context, so it cannot guard the pointer that leads to it. The pointer
// is atomic instead: stored with release, loaded with acquire, so a thread that sees a new context
// also sees its constructed contents.
std::atomic<ALCcontext*> g_alCurrentContext{nullptr};
// One error slot serves all contexts and threads. Relaxed order is enough because no other data is
// published through it.
std::atomic<ALenum> g_alError{AL_NO_ERROR};

// Overwrites whatever error is pending, so the latest failure before a kqalGetError is the one
// reported.
void SetALError(ALenum code)
{
    g_alError.store(code, std::memory_order_relaxed);
}

// Linear search of the live sources only; a deleted source sits in the free list and is not found
// here. Zero is the "no source" id and never matches. The caller holds the context mutex, since
// the list may change otherwise.
ALsource* FindALSource(ALCcontext* context, ALuint id)
{
    if (id == 0) return nullptr;
    for (ALsource* source : context->sources)
        if (source->id == id) return source;
    return nullptr;
}

ALbuffer* FindALBuffer(ALCcontext* context, ALuint id)
{
    if (id == 0) return nullptr;
    for (ALbuffer* buffer = context->buffersHead; buffer != nullptr; buffer = buffer->listNext)
        if (buffer->id == id) return buffer;
    return nullptr;
}

// Seconds or a sample count as frames: truncated to unsigned 32 bits, negative and NaN as 0.
uint32_t ALFramesFromValue(double value)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // 0.
    if (!(value > 0.0)) return 0;
    // Converting a double beyond the target's range is undefined behaviour, so large values and
    // infinity saturate before the cast.
    if (value >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(value);
}

// True while a source plays the buffer or has it anywhere in its queue. Both kinds of reference
// need checking, because a static source holds its buffer through `current` alone and has no queue
// entry for it.
bool ALBufferInUse(ALCcontext* context, const ALbuffer* buffer)
{
    auto holds = [buffer](const ALsource* source) {
        if (source->current == buffer) return true;
        for (const ALbuffer* b = source->queueHead; b != nullptr; b = b->queueNext)
            if (b == buffer) return true;
        return false;
    };
    for (const ALsource* source : context->sources)
        if (holds(source)) return true;
    // Deleting a source does not detach its buffers, so a source in the free list can still point
    // at one and has to be searched too.
    for (const ALsource* source = context->freeSources; source != nullptr; source = source->freeNext)
        if (holds(source)) return true;
    return false;
}

// Tells whether the buffer is linked into a queue, whichever source owns it. Unlike ALBufferInUse
// it ignores a buffer that is merely `current`.
bool ALBufferQueued(ALCcontext* context, const ALbuffer* buffer)
{
    // A neighbour on either side proves membership at once. A buffer alone in its queue has both
    // links null, so it can only be recognised as some source's head, which the loops below look
    // for.
    if (buffer->queueNext != nullptr || buffer->queuePrev != nullptr) return true;
    for (const ALsource* source : context->sources)
        if (source->queueHead == buffer) return true;
    for (const ALsource* source = context->freeSources; source != nullptr; source = source->freeNext)
        if (source->queueHead == buffer) return true;
    return false;
}

// The playback position in seconds: in a streamed buffer, from the last marker at or before the
// position, which says where in the stream its frames begin.
double ALStreamSeconds(const ALsource* source, const ALbuffer* buffer)
{
    const double position = static_cast<double>(source->positionFrames);
    // An unknown format gives 0 here, and the check below then falls back to the plain position
    // before anything is divided by it.
    const uint64_t frameBytes = static_cast<uint64_t>(FormatChannels(buffer->format) * FormatBytes(buffer->format));
    if (source->sourceType == AL_STATIC || buffer->markers.empty() || frameBytes == 0)
        return position / buffer->frequency;
    // The last match wins, which relies on the markers being in ascending byte order. With 4-byte
    // frames, a marker at byte 4000 covers positions from frame 1000 on.
    const DecodeMarker* used = nullptr;
    for (const DecodeMarker& marker : buffer->markers)
        if (marker.byteOffset / frameBytes <= source->positionFrames) used = &marker;
    if (used == nullptr) return position / buffer->frequency;
    const double markerFrame = static_cast<double>(used->byteOffset / frameBytes);
    // The marker's stream position plus the frames played since it. At 48000 Hz, a marker of
    // position 48000 that begins at frame 1000, with the source at frame 1480, gives (48000 + 1480
    // - 1000) / 48000 = 1.01 seconds.
    return (static_cast<double>(used->position) + position - markerFrame) / buffer->frequency;
}

// Frees the samples only when ownership was handed over with kqalBufferSetOwnsData; otherwise they
// stay with whoever supplied them. The caller must already have unlinked the buffer from the
// context's list, or be tearing the whole list down.
void FreeALBuffer(ALbuffer* buffer)
{
    if (buffer->ownsData) Audio_Free(const_cast<void*>(buffer->data));
    delete buffer;
}

// Inclusive at both ends, and false for NaN, so the setters built on it reject NaN as an invalid
// value.
bool InRange(float value, float low, float high)
{
    return value >= low && value <= high;
}

// A fresh play only becomes pending; the move to playing happens in TakeALTargetState once a
// buffer is there. A paused source resumes at once because it was started before. A source already
// playing or fading out is left alone, so a play during a fade does not cancel it.
void PlayALSource(ALCcontext* context, ALsource* source)
{
    // Common to a fresh start and a resume: the source takes the context's current play mask and a
    // new start time, and its parameters are marked as changed.
    auto arm = [context, source] {
        source->mask = context->playMask;
        source->startTime = Audio_LatestTickTime();
        source->paramsDirty = true;
        source->lateFrames = 0;
    };
    switch (source->state)
    {
    case AL_INITIAL:
    case AL_STOPPED:
        // A stop not yet reported by a mix pass was the earlier play's, which its stopper has
        // reported: left in the list, it would count as the new play's end.
        context->stoppedIds.erase(std::remove(context->stoppedIds.begin(), context->stoppedIds.end(), source->id),
                                  context->stoppedIds.end());
        source->state = AL_PENDING;
        source->targetState = AL_PLAYING;
        arm();
        break;
    case AL_PAUSED:
        source->state = AL_PLAYING;
        arm();
        context->playing.insert(source);
        break;
    case AL_PENDING:
        // The source has not started yet, so only its goal changes. This undoes a pause that was
        // requested while it was still waiting for data.
        source->targetState = AL_PLAYING;
        break;
    default:
        break;
    }
}

// A playing source pauses at once. A pending one keeps waiting for its buffer and then goes
// straight to paused, because its target state is changed instead. Initial and stopped sources
// keep their state.
void PauseALSource(ALCcontext* context, ALsource* source)
{
    context->playing.erase(source);
    if (source->state == AL_PLAYING)
        source->state = AL_PAUSED;
    else if (source->state == AL_PENDING)
        source->targetState = AL_PAUSED;
}

// Leaves initial and stopped sources alone, so stopping twice does not add a second entry to the
// stopped ids.
void StopALSourceIfActive(ALCcontext* context, ALsource* source)
{
    switch (source->state)
    {
    case AL_PLAYING:
    case AL_PAUSED:
    case AL_PENDING:
    case AL_STOPPING:
        AL_StopSource(context, source);
        break;
    default:
        break;
    }
}

// Returns whether the source stopped at once; leaves `stoppedAtOnce` alone for a state the fade
// ignores.
void StopFadeALSource(ALCcontext* context, ALsource* source, bool* stoppedAtOnce)
{
    // Only a playing source with an audible current gain can fade. A paused or pending one has
    // nothing to fade and stops immediately.
    switch (source->state)
    {
    case AL_PAUSED:
    case AL_PENDING:
        AL_StopSource(context, source);
        if (stoppedAtOnce != nullptr) *stoppedAtOnce = true;
        break;
    case AL_PLAYING:
        if (source->currentGain != 0.0f)
        {
            // The source stays in the playing set with a target gain of zero while the fade runs.
            // kqalSourcef ignores AL_GAIN in this state, so the target cannot be raised again
            // halfway.
            source->state = AL_STOPPING;
            source->gain = 0.0f;
            if (stoppedAtOnce != nullptr) *stoppedAtOnce = false;
        }
        else
        {
            AL_StopSource(context, source);
            if (stoppedAtOnce != nullptr) *stoppedAtOnce = true;
        }
        break;
    default:
        break;
    }
}

// Ends the pending state. The target is playing or, if a pause arrived in the meantime, paused;
// only a playing source joins the playing set. Call it only on a source for which ALSourceReady
// holds, since otherwise the target may be 0, which is no state.
void TakeALTargetState(ALCcontext* context, ALsource* source)
{
    source->state = source->targetState;
    source->targetState = 0;
    if (source->state == AL_PLAYING) context->playing.insert(source);
}

// Ready means asked to play and holding a first buffer. A source that is already playing or paused
// is not ready, which keeps it from being started twice.
bool ALSourceReady(const ALsource* source)
{
    return source->state == AL_PENDING && source->current != nullptr;
}

// Starts a master and its followers in one step or not at all. With two followers, one of which
// still lacks its first buffer, nothing changes and the call is repeated when more data arrives.
// The checks all come before the first change, so no part of the group runs ahead.
void StartSyncedSources(ALCcontext* context, ALsource* master)
{
    if (!ALSourceReady(master)) return;
    for (const ALsource* follower : master->followers)
        if (!ALSourceReady(follower)) return;
    TakeALTargetState(context, master);
    for (ALsource* follower : master->followers) TakeALTargetState(context, follower);
}

// Removes both directions of the link, so the old master does not wait for or keep a pointer to
// this source. The source's own followers are not touched.
void RemoveALFollower(ALsource* source)
{
    if (source->syncMaster != nullptr) source->syncMaster->followers.erase(source);
    source->syncMaster = nullptr;
}

// Runs `body` on the current context under its mutex; nothing without a context.
template <typename Body>
void WithALContext(Body&& body)
{
    ALCcontext* context = g_alCurrentContext.load(std::memory_order_acquire);
    if (context == nullptr) return;
    AudioLock lock(context->mutex);
    body(context);
}

// Runs `body` on a known source of the current context; unknown ids are ignored.
template <typename Body>
void WithALSource(ALuint id, Body&& body)
{
    WithALContext([&](ALCcontext* context) {
        if (ALsource* source = FindALSource(context, id)) body(context, source);
    });
}
} // namespace

// Channels per frame, or 0 for a format not listed. Callers multiply this by FormatBytes and must
// rule out 0 before dividing by the product.
int FormatChannels(ALenum format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_MONO16:
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_MONO_DOUBLE_EXT:
        return 1;
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 2;
    case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD16_LOKI:
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_QUAD32:
        return 4;
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_51CHN32:
        return 6;
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_61CHN32:
        return 7;
    case AL_FORMAT_71CHN8:
    case AL_FORMAT_71CHN16:
    case AL_FORMAT_71CHN32:
        return 8;
    default:
        return 0;
    }
}

// Bytes of one sample of one channel, or 0 for a format not listed. A 16-bit stereo frame is
// therefore 2 channels times 2 bytes, 4 bytes.
int FormatBytes(ALenum format)
{
    switch (format)
    {
    case AL_FORMAT_MONO8:
    case AL_FORMAT_STEREO8:
    case AL_FORMAT_QUAD8_LOKI:
    case AL_FORMAT_QUAD8:
    case AL_FORMAT_51CHN8:
    case AL_FORMAT_61CHN8:
    case AL_FORMAT_71CHN8:
        return 1;
    case AL_FORMAT_MONO16:
    case AL_FORMAT_STEREO16:
    case AL_FORMAT_QUAD16_LOKI:
    case AL_FORMAT_QUAD16:
    case AL_FORMAT_51CHN16:
    case AL_FORMAT_61CHN16:
    case AL_FORMAT_71CHN16:
        return 2;
    case AL_FORMAT_MONO_FLOAT32:
    case AL_FORMAT_STEREO_FLOAT32:
    case AL_FORMAT_QUAD32:
    case AL_FORMAT_51CHN32:
    case AL_FORMAT_61CHN32:
    case AL_FORMAT_71CHN32:
        return 4;
    case AL_FORMAT_MONO_DOUBLE_EXT:
    case AL_FORMAT_STEREO_DOUBLE_EXT:
        return 8;
    default:
        return 0;
    }
}

ALCcontext* AL_CurrentContext()
{
    return g_alCurrentContext.load(std::memory_order_acquire);
}

// The new context is not made current; until kqalcMakeContextCurrent is called, the kqal functions
// do nothing to it.
ALCcontext* kqalcCreateContext(ALCdevice* device)
{
    auto* context = new ALCcontext();
    context->mutex = Audio_MutexCreate();
    context->device = device;
    return context;
}

// Null is accepted and leaves no current context, which turns the kqal calls into no-ops. The
// context that was current before is not destroyed.
bool kqalcMakeContextCurrent(ALCcontext* context)
{
    g_alCurrentContext.store(context, std::memory_order_release);
    return true;
}

ALCcontext* kqalcGetCurrentContext()
{
    return g_alCurrentContext.load(std::memory_order_acquire);
}

ALCdevice* kqalcGetContextsDevice(ALCcontext* context)
{
    if (context == nullptr) return nullptr;
    AudioLock lock(context->mutex);
    return context->device;
}

void kqalcSetContextsDevice(ALCcontext* context, ALCdevice* device)
{
    if (context == nullptr) return;
    AudioLock lock(context->mutex);
    context->device = device;
}

// The sink and its user pointer are replaced under one lock, so a reader holding the mutex never
// pairs a new function with an old pointer.
void kqalcSetStoppedSink(ALCcontext* context, ALStoppedSink sink, void* user)
{
    if (context == nullptr) return;
    AudioLock lock(context->mutex);
    context->stoppedSink = sink;
    context->stoppedSinkUser = user;
}

// Takes no lock, because the mutex itself is destroyed here: no other thread may be using the
// context any more. Sources, buffers and the context are deleted, and the mutex goes only after
// the objects it guards.
void kqalcDestroyContext(ALCcontext* context)
{
    if (context == nullptr) return;
    // Clears the current pointer first, so that later calls find no context instead of a deleted
    // one.
    if (g_alCurrentContext.load() == context) g_alCurrentContext.store(nullptr);
    for (ALsource* source : context->sources) delete source;
    for (ALsource* source = context->freeSources; source != nullptr;)
    {
        // The link is read before the delete, because it is stored in the object being deleted.
        // Each source is in either the live or the free list, so none is deleted twice.
        ALsource* next = source->freeNext;
        delete source;
        source = next;
    }
    for (ALbuffer* buffer = context->buffersHead; buffer != nullptr;)
    {
        ALbuffer* next = buffer->listNext;
        FreeALBuffer(buffer);
        buffer = next;
    }
    Audio_MutexDestroy(context->mutex);
    delete context;
}

// Reads and clears in one atomic step, so an error is handed out once and one set by another
// thread in between is not lost.
ALenum kqalGetError()
{
    return g_alError.exchange(AL_NO_ERROR, std::memory_order_relaxed);
}

const char* kqalGetErrorString(ALenum code)
{
    switch (code)
    {
    case AL_NO_ERROR:
        return "No error";
    case AL_INVALID_NAME:
        return "Invalid name";
    case AL_INVALID_ENUM:
        return "Invalid enum";
    case AL_INVALID_VALUE:
        return "Invalid value";
    case AL_INVALID_OPERATION:
        return "Invalid operation";
    case AL_OUT_OF_MEMORY:
        return "Out of memory";
    default:
        return "Unknown error";
    }
}

void kqalDistanceModel(ALenum model)
{
    WithALContext([&](ALCcontext* context) {
        // Accepts AL_NONE and the contiguous block of model values between the two named ones;
        // anything else leaves the old model in place.
        if (model == AL_NONE || (model >= AL_INVERSE_DISTANCE && model <= AL_EXPONENT_DISTANCE_SCALED))
            context->distanceModel = model;
        else
            SetALError(AL_INVALID_VALUE);
    });
}

// Affects later plays only: PlayALSource copies the mask into the source on a start or a resume.
// kqalSourceSetMask changes it for a single source afterwards.
void kqalSetPlayMask(ALuint mask)
{
    WithALContext([&](ALCcontext* context) { context->playMask = mask; });
}

void kqalListenerf(ALenum param, ALfloat value)
{
    WithALContext([&](ALCcontext* context) {
        if (param != AL_GAIN)
            SetALError(AL_INVALID_ENUM);
        else if (!(value >= 0.0f))
            SetALError(AL_INVALID_VALUE);
        else
            context->listenerGain = value;
    });
}

void kqalListener3f(ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    WithALContext([&](ALCcontext* context) {
        float* target = param == AL_POSITION ? context->listenerPosition
                        : param == AL_VELOCITY ? context->listenerVelocity
                                               : nullptr;
        // Gain and orientation have a different number of values and are refused here; they go
        // through kqalListenerf and kqalListenerfv.
        if (target == nullptr)
        {
            SetALError(AL_INVALID_ENUM);
            return;
        }
        target[0] = x;
        target[1] = y;
        target[2] = z;
    });
}

void kqalListenerfv(ALenum param, const ALfloat* values)
{
    WithALContext([&](ALCcontext* context) {
        if (values == nullptr)
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        switch (param)
        {
        case AL_POSITION:
        case AL_VELOCITY:
            kqalListener3f(param, values[0], values[1], values[2]);
            break;
        case AL_GAIN:
            kqalListenerf(param, values[0]);
            break;
        case AL_ORIENTATION:
            // Six values are read: the first three are the "at" vector and the next three the "up"
            // vector. The caller's array must be that long, as no length is passed.
            for (int i = 0; i < 3; ++i)
            {
                context->listenerAt[i] = values[i];
                context->listenerUp[i] = values[3 + i];
            }
            break;
        default:
            SetALError(AL_INVALID_ENUM);
            break;
        }
    });
}

void kqalGenBuffers(ALsizei count, ALuint* ids)
{
    WithALContext([&](ALCcontext* context) {
        if (count < 0 || (count > 0 && ids == nullptr))
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        for (ALsizei i = 0; i < count; ++i)
        {
            auto* buffer = new ALbuffer();
            // Ids count upwards and are not reused after deletion, so an old buffer id does not
            // come to mean a newer buffer.
            buffer->id = context->nextBufferId++;
            buffer->listPrev = context->buffersTail;
            if (context->buffersTail != nullptr)
                context->buffersTail->listNext = buffer;
            else
                context->buffersHead = buffer;
            context->buffersTail = buffer;
            ids[i] = buffer->id;
        }
    });
}

void kqalDeleteBuffers(ALsizei count, const ALuint* ids)
{
    WithALContext([&](ALCcontext* context) {
        if (count < 0 || (count > 0 && ids == nullptr))
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        for (ALsizei i = 0; i < count; ++i)
        {
            // An unknown id, or one repeated in the same call after its buffer is gone, is skipped
            // without an error. A refused buffer does not stop the rest of the list from being
            // handled.
            ALbuffer* buffer = FindALBuffer(context, ids[i]);
            if (buffer == nullptr) continue;
            // A buffer that a source still plays or queues stays: the mixer reads it.
            if (ALBufferInUse(context, buffer))
            {
                SetALError(AL_INVALID_OPERATION);
                continue;
            }
            (buffer->listPrev != nullptr ? buffer->listPrev->listNext : context->buffersHead) = buffer->listNext;
            (buffer->listNext != nullptr ? buffer->listNext->listPrev : context->buffersTail) = buffer->listPrev;
            FreeALBuffer(buffer);
        }
    });
}

bool kqalIsBuffer(ALuint id)
{
    bool found = false;
    WithALContext([&](ALCcontext* context) { found = FindALBuffer(context, id) != nullptr; });
    return found;
}

// Attaches samples to a buffer by pointer, without copying them, so the memory must stay valid for
// as long as the buffer may be played. All checks come before the first assignment: a rejected
// call leaves the buffer as it was.
void kqalBufferData(ALuint id, ALenum format, const void* data, ALsizei size, ALsizei frequency)
{
    WithALContext([&](ALCcontext* context) {
        ALbuffer* buffer = FindALBuffer(context, id);
        if (buffer == nullptr || size <= 0)
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        // Must come before the size check, since an unknown format would make the frame size 0 and
        // the remainder below a division by zero.
        const bool supported = (format >= AL_FORMAT_MONO8 && format <= AL_FORMAT_STEREO16) ||
                               (format >= AL_FORMAT_MONO_FLOAT32 && format <= AL_FORMAT_STEREO_DOUBLE_EXT);
        if (!supported)
        {
            SetALError(AL_INVALID_ENUM);
            return;
        }
        const int frameBytes = FormatChannels(format) * FormatBytes(format);
        // Only whole frames are accepted. For 16-bit stereo, 4096 bytes are 1024 frames, while
        // 4098 bytes are refused.
        if (size % frameBytes != 0 || data == nullptr || frequency <= 0)
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        buffer->data = data;
        buffer->size = static_cast<uint32_t>(size);
        buffer->format = format;
        buffer->frequency = frequency;
        // New data resets the loop to the whole buffer, with the end one past the last frame. Loop
        // points therefore have to be set after the data.
        buffer->length = buffer->loopEnd = static_cast<uint32_t>(size / frameBytes);
        buffer->loopStart = 0;
        // Markers describe byte offsets in the old data and would give wrong stream times for the
        // new samples.
        buffer->markers.clear();
    });
}

// Fills the buffer the block names and then attaches its decode markers, which ALStreamSeconds
// needs. The order matters because kqalBufferData clears them.
void kqalBufferDataFromBlock(const DecodeBlock* block)
{
    WithALContext([&](ALCcontext* context) {
        kqalBufferData(static_cast<ALuint>(block->buffer), block->format, block->data,
                       static_cast<ALsizei>(block->filled), block->rate);
        // kqalBufferData returns nothing, so the pending error tells whether it took the data. The
        // error is only looked at, not cleared, so that the caller can still read it.
        if (g_alError.load(std::memory_order_relaxed) != AL_NO_ERROR) return;
        if (ALbuffer* buffer = FindALBuffer(context, static_cast<ALuint>(block->buffer)))
            buffer->markers = block->markers;
    });
}

// From here on the samples are released with Audio_Free when the buffer is deleted, so they must
// come from the matching allocator and must not be freed elsewhere.
void kqalBufferSetOwnsData(ALuint id)
{
    WithALContext([&](ALCcontext* context) {
        if (ALbuffer* buffer = FindALBuffer(context, id)) buffer->ownsData = true;
    });
}

void kqalBufferSetName(ALuint id, const char* name)
{
    WithALContext([&](ALCcontext* context) {
        if (ALbuffer* buffer = FindALBuffer(context, id)) buffer->name = name != nullptr ? name : "";
    });
}

void kqalGenSources(ALsizei count, ALuint* ids)
{
    WithALContext([&](ALCcontext* context) {
        if (count < 0 || (count > 0 && ids == nullptr))
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        for (ALsizei i = 0; i < count; ++i)
        {
            // Deleted sources are reused before new ones are made. A reused source keeps its id,
            // and its other fields are as they were when it was deleted.
            ALsource* source = context->freeSources;
            if (source != nullptr)
            {
                context->freeSources = source->freeNext;
                source->freeNext = nullptr;
            }
            else
            {
                source = new ALsource();
                source->id = context->nextSourceId++;
            }
            context->sources.push_back(source);
            ids[i] = source->id;
        }
    });
}

void kqalDeleteSources(ALsizei count, const ALuint* ids)
{
    WithALContext([&](ALCcontext* context) {
        if (count < 0 || (count > 0 && ids == nullptr))
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        for (ALsizei i = 0; i < count; ++i)
        {
            auto it = std::find_if(context->sources.begin(), context->sources.end(),
                                   [&](const ALsource* s) { return s->id == ids[i]; });
            if (it == context->sources.end()) continue;
            ALsource* source = *it;
            context->sources.erase(it);
            // A deleted source is not mixed any more, even when the caller did not stop it.
            context->playing.erase(source);
            // The object is kept for kqalGenSources rather than deleted. No stop takes place here,
            // so no id is added to the stopped list and the buffers it refers to still count as in
            // use.
            source->freeNext = context->freeSources;
            context->freeSources = source;
        }
    });
}

void kqalSourcef(ALuint id, ALenum param, ALfloat value)
{
    WithALSource(id, [&](ALCcontext*, ALsource* source) {
        // Stores the value if it lies in the range, and otherwise records an error and keeps the
        // old one.
        auto set = [&](float& field, float low, float high) {
            if (InRange(value, low, high))
                field = value;
            else
                SetALError(AL_INVALID_VALUE);
        };
        // Used where there is no upper limit; infinity itself passes the range check.
        constexpr float kMax = std::numeric_limits<float>::infinity();
        switch (param)
        {
        case AL_CONE_INNER_ANGLE:
            set(source->coneInnerAngle, 0.0f, 360.0f);
            break;
        case AL_CONE_OUTER_ANGLE:
            set(source->coneOuterAngle, 0.0f, 360.0f);
            break;
        case AL_PITCH:
            set(source->pitch, 0.0f, kMax);
            break;
        case AL_GAIN:
            // A fade-out has set the gain to zero and must keep it there. The request is dropped
            // without an error.
            if (source->state == AL_STOPPING) break;
            set(source->gain, 0.0f, kMax);
            break;
        case AL_MIN_GAIN:
            set(source->minGain, 0.0f, 1.0f);
            break;
        case AL_MAX_GAIN:
            set(source->maxGain, 0.0f, 1.0f);
            break;
        case AL_REFERENCE_DISTANCE:
            set(source->referenceDistance, 0.0f, kMax);
            break;
        case AL_ROLLOFF_FACTOR:
            set(source->rolloffFactor, 0.0f, kMax);
            break;
        case AL_CONE_OUTER_GAIN:
            set(source->coneOuterGain, 0.0f, 1.0f);
            break;
        case AL_MAX_DISTANCE:
            set(source->maxDistance, 0.0f, kMax);
            break;
        case AL_DOPPLER_FACTOR:
            set(source->dopplerFactor, 0.0f, 1.0f);
            break;
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET:
            if (!(value >= 0.0f))
            {
                SetALError(AL_INVALID_VALUE);
                break;
            }
            if (source->current != nullptr)
            {
                // Seconds are turned into frames in double precision: 0.5 seconds at 44100 Hz is
                // frame 22050. Sample offsets are taken as they are.
                const double frames =
                    param == AL_SEC_OFFSET ? static_cast<double>(source->current->frequency) * value : value;
                // Positions past the end are cut to the buffer's length. The position is relative
                // to the current buffer, not to a whole stream.
                source->positionFrames = std::min(source->current->length, ALFramesFromValue(frames));
            }
            break;
        // The value is validated but does not move the source; the matching getters report 0.
        case AL_BYTE_OFFSET:
            if (!(value >= 0.0f)) SetALError(AL_INVALID_VALUE);
            break;
        default:
            SetALError(AL_INVALID_ENUM);
            break;
        }
    });
}

void kqalSource3f(ALuint id, ALenum param, ALfloat x, ALfloat y, ALfloat z)
{
    WithALSource(id, [&](ALCcontext*, ALsource* source) {
        float* target = param == AL_POSITION    ? source->position
                        : param == AL_DIRECTION ? source->direction
                        : param == AL_VELOCITY  ? source->velocity
                                                : nullptr;
        if (target == nullptr)
        {
            SetALError(AL_INVALID_ENUM);
            return;
        }
        target[0] = x;
        target[1] = y;
        target[2] = z;
    });
}

void kqalSourcei(ALuint id, ALenum param, ALint value)
{
    WithALSource(id, [&](ALCcontext* context, ALsource* source) {
        // Accepts exactly 0 and 1; other numbers are an error rather than being read as true.
        auto setFlag = [&](bool& field) {
            if (value == 0 || value == 1)
                field = value != 0;
            else
                SetALError(AL_INVALID_VALUE);
        };
        switch (param)
        {
        case AL_SOURCE_RELATIVE:
            setFlag(source->relative);
            break;
        case AL_LOOPING:
            setFlag(source->looping);
            break;
        case AL_BUFFER_NOTIFICATIONS:
            setFlag(source->notify);
            break;
        case AL_NO_PANNING:
            source->noPanning = value != 0;
            break;
        case AL_DISTANCE_MODEL:
            source->distanceModel = value;
            break;
        case AL_SOURCE_TYPE:
            if (value == AL_STATIC || value == AL_STREAMING || value == AL_UNDETERMINED)
                source->sourceType = value;
            else
                SetALError(AL_INVALID_VALUE);
            break;
        case AL_BUFFER:
        {
            // The buffer may only be exchanged while the source is at rest. A pending, playing,
            // paused or fading source has to be stopped first.
            if (source->state != AL_INITIAL && source->state != AL_STOPPED)
            {
                SetALError(AL_INVALID_VALUE);
                break;
            }
            // Id 0 or an unknown id gives null, which detaches the current buffer. In each case
            // the position goes back to the beginning.
            ALbuffer* buffer = FindALBuffer(context, static_cast<ALuint>(value));
            source->current = buffer;
            source->positionFrames = 0;
            if (buffer == nullptr) source->buffersProcessed = 0;
            break;
        }
        case AL_SYNC_MASTER:
        {
            ALsource* master = FindALSource(context, static_cast<ALuint>(value));
            if (master == nullptr)
            {
                SetALError(AL_INVALID_VALUE);
                break;
            }
            // The old master is left before the new one is joined, so a source is in at most one
            // set of followers. Passing the source's own id therefore simply takes it out of its
            // group.
            RemoveALFollower(source);
            if (master != source)
            {
                source->syncMaster = master;
                master->followers.insert(source);
            }
            break;
        }
        default:
            SetALError(AL_INVALID_ENUM);
            break;
        }
    });
}

// Sets the loop points of the current buffer, not of the source, so other sources sharing that
// buffer get them too. Without a buffer the call has no effect.
void kqalSourced(ALuint id, ALenum param, ALdouble value)
{
    WithALSource(id, [&](ALCcontext*, ALsource* source) {
        ALbuffer* buffer = source->current;
        if (param != AL_LOOP_START_SECONDS && param != AL_LOOP_END_SECONDS)
        {
            SetALError(AL_INVALID_ENUM);
            return;
        }
        if (buffer == nullptr) return;
        const uint32_t frames = ALFramesFromValue(static_cast<double>(buffer->frequency) * value);
        if (param == AL_LOOP_START_SECONDS)
        {
            // Keeps the start at least one frame before the end. With an end of 100, asking for
            // 200 gives 99, so to move a loop later in the buffer, set the end first; to move it
            // earlier, set the start first.
            const uint32_t end = buffer->loopEnd != 0 ? buffer->loopEnd : buffer->length;
            const uint32_t limit = end < 2 ? 0 : end - 1;
            buffer->loopStart = std::min(limit, frames);
        }
        else
        {
            // An end of 0 means the end of the buffer.
            const uint32_t end = frames == 0 ? buffer->length : frames;
            // The end must stay at least one frame after the start: with a start of 400 in a
            // 1000-frame buffer, asking for 300 gives 401. The sum is made in 64 bits so that it
            // cannot wrap.
            const uint32_t afterStart =
                std::min<uint64_t>(buffer->length, static_cast<uint64_t>(buffer->loopStart) + 1);
            buffer->loopEnd = std::min(buffer->length, std::max(end, afterStart));
        }
    });
}

void kqalSourcep(ALuint id, ALenum param, void* pointer)
{
    WithALContext([&](ALCcontext* context) {
        ALsource* source = FindALSource(context, id);
        if (source == nullptr)
        {
            SetALError(AL_INVALID_NAME);
            return;
        }
        if (param == AL_SOURCE_BUS)
        {
            // The bus is a plain pointer with no reference taken. It has to outlive its use by the
            // source, which forgets it in AL_StopSource.
            source->bus = static_cast<MixerBus*>(pointer);
        }
        else if (param == AL_SOURCE_BUFFER_QUEUE)
        {
            // The source's reference goes when it stops; null only clears the link.
            source->bufferQueue = static_cast<BufferQueue*>(pointer);
            if (source->bufferQueue != nullptr) source->bufferQueue->AddRef();
        }
        else
        {
            SetALError(AL_INVALID_ENUM);
        }
    });
}

// Unlike most setters, this reports an unknown id as AL_INVALID_NAME. On any error `*out` is left
// untouched, so callers should initialise it.
void kqalGetSourcei(ALuint id, ALenum param, ALint* out)
{
    WithALContext([&](ALCcontext* context) {
        if (out == nullptr)
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        ALsource* source = FindALSource(context, id);
        if (source == nullptr)
        {
            SetALError(AL_INVALID_NAME);
            return;
        }
        switch (param)
        {
        case AL_SOURCE_RELATIVE:
            *out = source->relative ? 1 : 0;
            break;
        case AL_CONE_INNER_ANGLE:
        case AL_CONE_OUTER_ANGLE:
        case AL_REFERENCE_DISTANCE:
        case AL_ROLLOFF_FACTOR:
        case AL_MAX_DISTANCE:
        case AL_SEC_OFFSET:
        case AL_SAMPLE_OFFSET:
        case AL_DOPPLER_FACTOR:
        {
            // These values are floats and are read through kqalGetSourcef, so the rules for
            // offsets are kept in one place. The fraction is cut off, and values too large for an
            // int, such as an infinite maximum distance, become the largest int.
            float value = 0.0f;
            kqalGetSourcef(id, param, &value);
            *out = value >= 2147483647.0f ? std::numeric_limits<ALint>::max() : static_cast<ALint>(value);
            break;
        }
        case AL_LOOPING:
            *out = source->looping ? 1 : 0;
            break;
        // Reports only whether there is a current buffer, not its id.
        case AL_BUFFER:
            *out = source->current != nullptr ? 1 : 0;
            break;
        case AL_SOURCE_STATE:
            *out = source->state;
            break;
        case AL_BUFFERS_QUEUED:
            *out = source->buffersQueued;
            break;
        case AL_BUFFERS_PROCESSED:
            *out = source->buffersProcessed;
            break;
        case AL_TARGET_STATE:
            *out = source->targetState;
            break;
        case AL_BYTE_OFFSET:
            *out = 0;
            break;
        case AL_SOURCE_TYPE:
            *out = source->sourceType;
            break;
        case AL_SYNC_MASTER:
        case AL_BUFFER_NOTIFICATIONS:
            *out = source->notify ? 1 : 0;
            break;
        case AL_DISTANCE_MODEL:
            *out = source->distanceModel;
            break;
        default:
            SetALError(AL_INVALID_ENUM);
            break;
        }
    });
}

void kqalGetSourcef(ALuint id, ALenum param, ALfloat* out)
{
    WithALContext([&](ALCcontext* context) {
        if (out == nullptr)
        {
            SetALError(AL_INVALID_VALUE);
            return;
        }
        ALsource* source = FindALSource(context, id);
        if (source == nullptr)
        {
            SetALError(AL_INVALID_NAME);
            return;
        }
        const ALbuffer* buffer = source->current;
        switch (param)
        {
        case AL_CONE_INNER_ANGLE:
            *out = source->coneInnerAngle;
            break;
        case AL_CONE_OUTER_ANGLE:
            *out = source->coneOuterAngle;
            break;
        case AL_PITCH:
            *out = source->pitch;
            break;
        // Returns the gain in effect, not the one last set with kqalSourcef; the two can differ,
        // as they do when a fade-out begins.
        case AL_GAIN:
            *out = source->currentGain;
            break;
        case AL_MIN_GAIN:
            *out = source->minGain;
            break;
        case AL_MAX_GAIN:
            *out = source->maxGain;
            break;
        case AL_REFERENCE_DISTANCE:
            *out = source->referenceDistance;
            break;
        case AL_ROLLOFF_FACTOR:
            *out = source->rolloffFactor;
            break;
        case AL_CONE_OUTER_GAIN:
            *out = source->coneOuterGain;
            break;
        case AL_MAX_DISTANCE:
            *out = source->maxDistance;
            break;
        case AL_DOPPLER_FACTOR:
            *out = source->dopplerFactor;
            break;
        // For a stream this is the time within the whole stream, worked out from the markers. It
        // is 0 at rest and during a fade-out, and also without a usable frequency, which would
        // otherwise be divided by.
        case AL_SEC_OFFSET:
            if (buffer == nullptr || buffer->frequency <= 0 || source->state == AL_INITIAL ||
                source->state == AL_STOPPED || source->state == AL_STOPPING)
                *out = 0.0f;
            else
                *out = static_cast<float>(ALStreamSeconds(source, buffer));
            break;
        // Counts from the start of the current buffer, without the markers, so for a stream it
        // does not simply equal AL_SEC_OFFSET times the frequency.
        case AL_SAMPLE_OFFSET:
            *out = (source->state == AL_PLAYING || source->state == AL_PAUSED)
                       ? static_cast<float>(source->positionFrames)
                       : 0.0f;
            break;
        case AL_BYTE_OFFSET:
            *out = 0.0f;
            break;
        default:
            SetALError(AL_INVALID_ENUM);
            break;
        }
    });
}

void kqalSourceSetMask(ALuint id, ALuint mask)
{
    WithALSource(id, [&](ALCcontext*, ALsource* source) { source->mask = mask; });
}

void kqalSourcePlay(ALuint id)
{
    WithALSource(id, [](ALCcontext* context, ALsource* source) { PlayALSource(context, source); });
}

void kqalSourcePause(ALuint id)
{
    WithALSource(id, [](ALCcontext* context, ALsource* source) { PauseALSource(context, source); });
}

void kqalSourceStop(ALuint id)
{
    WithALSource(id, [](ALCcontext* context, ALsource* source) { StopALSourceIfActive(context, source); });
}

void kqalSourcePlayv(ALsizei count, const ALuint* ids)
{
    // The lock is held around the whole loop and taken again by each nested call. Code that takes
    // the same mutex therefore sees none or all of the sources changed. A null array or a count of
    // zero or less does nothing.
    WithALContext([&](ALCcontext*) {
        for (ALsizei i = 0; ids != nullptr && i < count; ++i) kqalSourcePlay(ids[i]);
    });
}

void kqalSourcePausev(ALsizei count, const ALuint* ids)
{
    WithALContext([&](ALCcontext*) {
        for (ALsizei i = 0; ids != nullptr && i < count; ++i) kqalSourcePause(ids[i]);
    });
}

void kqalSourceStopv(ALsizei count, const ALuint* ids)
{
    WithALContext([&](ALCcontext*) {
        for (ALsizei i = 0; ids != nullptr && i < count; ++i) kqalSourceStop(ids[i]);
    });
}

void kqalSourceStopFade(ALuint id, bool* stoppedAtOnce)
{
    WithALSource(id, [&](ALCcontext* context, ALsource* source) { StopFadeALSource(context, source, stoppedAtOnce); });
}

// Result i belongs to id i. Entries for unknown ids, and for sources that are initial, stopped or
// already fading, are not written, so the caller has to fill the array beforehand.
void kqalSourceStopFadev(ALsizei count, const ALuint* ids, bool* stoppedAtOnce)
{
    WithALContext([&](ALCcontext*) {
        for (ALsizei i = 0; ids != nullptr && i < count; ++i)
            kqalSourceStopFade(ids[i], stoppedAtOnce != nullptr ? &stoppedAtOnce[i] : nullptr);
    });
}

// Appends buffers in the given order. Unknown buffers are skipped silently and ones already queued
// set an error, but the remaining ids are still handled.
void kqalSourceQueueBuffers(ALuint id, ALsizei count, const ALuint* bufferIds)
{
    WithALSource(id, [&](ALCcontext* context, ALsource* source) {
        for (ALsizei i = 0; bufferIds != nullptr && i < count; ++i)
        {
            ALbuffer* buffer = FindALBuffer(context, bufferIds[i]);
            // A buffer sits in at most one queue: a second link would corrupt the first.
            if (buffer == nullptr || ALBufferQueued(context, buffer))
            {
                if (buffer != nullptr) SetALError(AL_INVALID_OPERATION);
                continue;
            }
            buffer->queuePrev = source->queueTail;
            if (source->queueTail != nullptr)
                source->queueTail->queueNext = buffer;
            else
                source->queueHead = buffer;
            source->queueTail = buffer;
            ++source->buffersQueued;
        }
        // Gives a source without a current buffer its first one, which is what makes a pending
        // source ready to start. A source in the middle of a buffer keeps it.
        if (source->current == nullptr) source->current = source->queueHead;
    });
}

// Brings a source to rest from any state: gives back its buffers, leaves its sync group and
// records its id as stopped. The caller holds the context mutex. The source leaves the playing set
// here, so code looping over that set must not rely on its iterator afterwards.
void AL_StopSource(ALCcontext* context, ALsource* source)
{
    // The buffer queue reference taken in kqalSourcep is given back only in this branch, so a
    // source with a buffer queue must have the type AL_STREAMING when it stops.
    if (source->sourceType == AL_STREAMING)
    {
        // Declaring every queued buffer processed makes the next call empty the queue. It has to
        // run while `bufferQueue` is still set, because that object is told about each returned
        // buffer.
        source->buffersProcessed = source->buffersQueued;
        AL_ReleaseProcessedBuffers(context, source);
        BufferQueue* queue = source->bufferQueue;
        // The link is cleared before the release, so the source never points at a queue that this
        // release may have destroyed.
        source->bufferQueue = nullptr;
        if (queue != nullptr) queue->Release();
    }
    else
    {
        source->current = nullptr;
    }
    source->state = AL_STOPPED;
    source->targetState = 0;
    source->positionFrames = 0;
    source->fraction = 0;
    // The type does not survive a stop; it must be set again before the source is used for
    // streaming once more.
    source->sourceType = AL_UNDETERMINED;
    source->bus = nullptr;
    RemoveALFollower(source);
    // Followers of a stopped master become independent and start on their own as soon as they are
    // ready, instead of waiting for a master that will not start.
    for (ALsource* follower : source->followers) follower->syncMaster = nullptr;
    source->followers.clear();
    context->playing.erase(source);
    context->stoppedIds.push_back(source->id);
}

// Takes finished buffers off the front of the queue, oldest first. With buffers 5, 6 and 7 queued
// and two processed, 5 and 6 are returned, 7 becomes the head, and the counts end at one queued
// and none processed. The buffers themselves are not deleted.
void AL_ReleaseProcessedBuffers(ALCcontext* context, ALsource* source)
{
    while (source->buffersProcessed > 0 && source->queueHead != nullptr)
    {
        ALbuffer* head = source->queueHead;
        source->queueHead = head->queueNext;
        if (source->queueHead != nullptr)
            source->queueHead->queuePrev = nullptr;
        else
            source->queueTail = nullptr;
        // Clearing both links is what lets ALBufferQueued see the buffer as free, so that it can
        // be queued again.
        head->queueNext = head->queuePrev = nullptr;
        if (source->current == head) source->current = nullptr;
        --source->buffersQueued;
        --source->buffersProcessed;
        // Tells the buffer queue which buffer is free, by id, after it has been fully unlinked
        // from this source.
        if (source->bufferQueue != nullptr) source->bufferQueue->OnBufferProcessed(static_cast<int32_t>(head->id));
        if (source->notify)
        {
            // Events are grouped by source: each source has one entry, to which its returned
            // buffer ids are added in order.
            auto it = std::find_if(context->queueEvents.begin(), context->queueEvents.end(),
                                   [&](const auto& entry) { return entry.first == source->id; });
            if (it == context->queueEvents.end())
            {
                context->queueEvents.emplace_back(source->id, std::vector<ALuint>());
                // Adding an element may move the vector's storage and invalidate `it`, so the
                // iterator is taken anew.
                it = context->queueEvents.end() - 1;
            }
            it->second.push_back(head->id);
        }
    }
    // The loop also ends on an empty queue, and a negative count would hide buffers finished
    // later.
    source->buffersProcessed = std::max(source->buffersProcessed, 0);
}

// Moves decoded blocks from the buffer queue into the source, then starts the source if it was
// waiting for data. The nested kqal calls act on the current context, so `context` has to be that
// one, with its mutex held.
void BufferNewData(ALCcontext* context, ALsource* source)
{
    if (source->bufferQueue != nullptr)
    {
        // Takes every block that is ready and ends at the first null. Several blocks may be queued
        // in one call.
        while (DecodeBlock* block = source->bufferQueue->PopFilledBlock())
        {
            kqalBufferDataFromBlock(block);
            if (Audio_CheckALError("Buffering data", "ALsource", "BufferNewData", __LINE__) != AL_NO_ERROR)
            {
                // A block the device cannot take goes back to the decoder rather than being lost.
                source->bufferQueue->ReturnFreeBlock(block);
                continue;
            }
            const ALuint id = static_cast<ALuint>(block->buffer);
            kqalSourceQueueBuffers(source->id, 1, &id);
            Audio_CheckALError("Queueing buffer", "ALsource", "BufferNewData", __LINE__);
        }
    }
    // A source in a sync group must not start alone. The group is started from a follower's call,
    // and only when that follower is itself ready; a call for the master just queues its data and
    // returns.
    if (source->syncMaster != nullptr || !source->followers.empty())
    {
        if (ALSourceReady(source) && source->syncMaster != nullptr) StartSyncedSources(context, source->syncMaster);
        return;
    }
    // Outside a group, the first buffer is enough to start. A source paused while pending goes to
    // paused here and does not sound.
    if (ALSourceReady(source)) TakeALTargetState(context, source);
}
