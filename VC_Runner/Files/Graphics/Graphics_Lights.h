// The light store in its two forms: the device form the lit default shaders receive, written only
// through the four Lights_ operations below, and the script form that the game's shaders receive
// and draw_light_get reads. Colour words become floats per byte (red in the low byte).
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

// Every light starts as a disabled directional light with zero vectors.
struct GRScriptLights
{
    uint32_t ambient = 0xFF000000u;
    bool lighting = false;
    float direction[LIGHTS_COUNT][4] = {};
    // (x, y, z, range).
    float posRange[LIGHTS_COUNT][4] = {};
    // (red, green, blue, 1).
    float colour[LIGHTS_COUNT][4] = {};
    // 1.0 or 0.0.
    float enabled[LIGHTS_COUNT] = {};
    // 0 directional, 1 point.
    int32_t type[LIGHTS_COUNT] = {};
};

const GRDeviceLights& Lights_GetDevice();
const GRScriptLights& Lights_GetScript();
// The script form's setters (light index 0..7, asserted).
void Lights_SetScriptAmbient(uint32_t colour);
void Lights_SetScriptLighting(bool on);
// (dx, dy, dz, w), position and range zero, type 0.
void Lights_SetScriptDirection(int32_t light, const float direction[4], const float colour[4]);
// Direction zero, type 1.
void Lights_SetScriptPoint(int32_t light, const float posRange[4], const float colour[4]);
void Lights_SetScriptEnabled(int32_t light, bool on);
void Lights_SetAmbient(uint32_t colour);
void Lights_SetDirectional(int32_t light, uint32_t colour, float x, float y, float z);
void Lights_SetPoint(int32_t light, uint32_t colour, float x, float y, float z, float range);
void Lights_Enable(int32_t light, bool on);
// Both forms back to their start: every light off and black (a fresh start).
void Lights_Reset();
