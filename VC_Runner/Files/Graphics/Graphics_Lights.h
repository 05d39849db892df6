// The device form of the light store: what the lit default shaders receive. Written only through
// the four operations below; colour words become floats per byte (red in the low byte).
#pragma once

#include <cstdint>

constexpr int32_t LIGHTS_COUNT = 8;

struct GRDeviceLights
{
    float ambient[4] = {0, 0, 0, 1};
    float colour[LIGHTS_COUNT][4] = {};
    // Directional: (x, y, z, 0); point: (x, y, z, 1).
    float position[LIGHTS_COUNT][4] = {};
    float range[LIGHTS_COUNT] = {};
    // 0 directional, 1 point.
    int32_t type[LIGHTS_COUNT] = {};
    uint32_t enabledMask = 0;
    // The larger of the enabled directional and the enabled point counts.
    int32_t count = 0;
};

const GRDeviceLights& Lights_GetDevice();
void Lights_SetAmbient(uint32_t colour);
void Lights_SetDirectional(int32_t light, uint32_t colour, float x, float y, float z);
void Lights_SetPoint(int32_t light, uint32_t colour, float x, float y, float z, float range);
void Lights_Enable(int32_t light, bool on);
// Every light off and black (a fresh start).
void Lights_Reset();
