// The single listener (index 0, "default", mask 1): its position, velocity, orientation and gain,
// handed to the device listener.
#pragma once

class AudioListener
{
  public:
    // Stores it and sets the device listener's gain at once.
    void SetGain(float value);
    float GetGain() const { return gain; }
    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
    // Pushes position, velocity and orientation to the device (the tick, with a context).
    void Update();

    float position[3] = {};
    float velocity[3] = {};
    float at[3] = {0.0f, 0.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    float gain = 1.0f;
};

AudioListener* Audio_GetListener();
void Audio_CreateListener();
void Audio_DestroyListener();
