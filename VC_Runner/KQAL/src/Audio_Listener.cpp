/*
 * Keeps one listener whose position, velocity and orientation are only stored by their setters and
 * reach the device in Update, while gain goes out at once. The listener exists between
 * Audio_CreateListener and Audio_DestroyListener; outside that span Audio_GetListener returns
 * null.
 */
#include "Audio_Listener.h"

#include "Audio_Main.h"
#include "KQOpenAL/KQOpenAL.h"

namespace
{
AudioListener* g_listener = nullptr;
} // namespace

void AudioListener::SetGain(float value)
{
    gain = value;
    kqalListenerf(AL_GAIN, value);
    AUDIO_CHECK_AL("Setting listener gain");
}

void AudioListener::SetPosition(float x, float y, float z)
{
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

void AudioListener::SetVelocity(float x, float y, float z)
{
    velocity[0] = x;
    velocity[1] = y;
    velocity[2] = z;
}

void AudioListener::SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    at[0] = atX;
    at[1] = atY;
    at[2] = atZ;
    up[0] = upX;
    up[1] = upY;
    up[2] = upZ;
}

void AudioListener::Update()
{
    // Without a current context nothing is sent, but the stored values remain for a later update.
    if (kqalcGetCurrentContext() == nullptr) return;
    kqalListener3f(AL_POSITION, position[0], position[1], position[2]);
    AUDIO_CHECK_AL("Setting listener position");
    kqalListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    AUDIO_CHECK_AL("Setting listener velocity");
    // AL_ORIENTATION takes six floats, the "at" vector before "up"; the defaults give 0, 0, 1, 0,
    // 1, 0.
    const float orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
    kqalListenerfv(AL_ORIENTATION, orientation);
    AUDIO_CHECK_AL("Setting listener orientation");
}

AudioListener* Audio_GetListener()
{
    return g_listener;
}

void Audio_CreateListener()
{
    if (g_listener == nullptr) g_listener = new AudioListener();
}

void Audio_DestroyListener()
{
    delete g_listener;
    g_listener = nullptr;
}
