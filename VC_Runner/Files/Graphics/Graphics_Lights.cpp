/*
 * Keeps two separate light stores, a script one and a device one, and hands each out by const
 * reference, so a reference taken once shows later writes. Script setters assert the light index,
 * while the device ones wrap it with & 7. Type and enabled state in the device store change only
 * while g_GraphicsApi is 1. The device count is worked out inside Lights_Enable from the types
 * held at that moment.
 */
#include "Graphics/Graphics_Lights.h"

#include <cassert>
#include <cstring>

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

namespace
{
GRDeviceLights g_deviceLights;
GRScriptLights g_scriptLights;

// The top byte of the word is dropped and out[3] is fixed at 1. For example 0xFF0080FF gives 1.0,
// 0.502, 0.0, 1.0.
void LightsColour(uint32_t word, float* out)
{
    out[0] = static_cast<float>(word & 0xFF) / 255.0f;
    out[1] = static_cast<float>((word >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((word >> 16) & 0xFF) / 255.0f;
    out[3] = 1.0f;
}
} // namespace

const GRDeviceLights& Lights_GetDevice()
{
    return g_deviceLights;
}

const GRScriptLights& Lights_GetScript()
{
    return g_scriptLights;
}

void Lights_SetScriptAmbient(uint32_t colour)
{
    g_scriptLights.ambient = colour;
}

void Lights_SetScriptLighting(bool on)
{
    g_scriptLights.lighting = on;
}

void Lights_SetScriptDirection(int32_t light, const float direction[4], const float colour[4])
{
    assert(light >= 0 && light < LIGHTS_COUNT);
    GRScriptLights& s = g_scriptLights;
    std::memcpy(s.direction[light], direction, sizeof s.direction[light]);
    // Wipes what an earlier Lights_SetScriptPoint left, so a light that changes kind carries no
    // old position.
    std::memset(s.posRange[light], 0, sizeof s.posRange[light]);
    std::memcpy(s.colour[light], colour, sizeof s.colour[light]);
    s.type[light] = 0;
}

void Lights_SetScriptPoint(int32_t light, const float posRange[4], const float colour[4])
{
    assert(light >= 0 && light < LIGHTS_COUNT);
    GRScriptLights& s = g_scriptLights;
    std::memset(s.direction[light], 0, sizeof s.direction[light]);
    std::memcpy(s.posRange[light], posRange, sizeof s.posRange[light]);
    std::memcpy(s.colour[light], colour, sizeof s.colour[light]);
    s.type[light] = 1;
}

void Lights_SetScriptEnabled(int32_t light, bool on)
{
    assert(light >= 0 && light < LIGHTS_COUNT);
    g_scriptLights.enabled[light] = on ? 1.0f : 0.0f;
}

void Lights_SetAmbient(uint32_t colour)
{
    LightsColour(colour, g_deviceLights.ambient);
}

void Lights_SetDirectional(int32_t light, uint32_t colour, float x, float y, float z)
{
    const int32_t i = light & 7;
    // The colour is stored under every graphics API, before the test that guards the rest.
    LightsColour(colour, g_deviceLights.colour[i]);
    if (g_GraphicsApi != 1) return;
    float* p = g_deviceLights.position[i];
    p[0] = x, p[1] = y, p[2] = z, p[3] = 0;
    g_deviceLights.range[i] = 1000000.0f;
    g_deviceLights.type[i] = 0;
}

void Lights_SetPoint(int32_t light, uint32_t colour, float x, float y, float z, float range)
{
    const int32_t i = light & 7;
    LightsColour(colour, g_deviceLights.colour[i]);
    float* p = g_deviceLights.position[i];
    p[0] = x, p[1] = y, p[2] = z, p[3] = 1;
    // Zero and negative ranges become 0.001, so the stored range stays above zero.
    g_deviceLights.range[i] = range > 0 ? range : 0.001f;
    if (g_GraphicsApi == 1) g_deviceLights.type[i] = 1;
}

void Lights_Enable(int32_t light, bool on)
{
    if (g_GraphicsApi != 1) return;
    const uint32_t bit = 1u << (light & 7);
    if (on)
        g_deviceLights.enabledMask |= bit;
    else
        g_deviceLights.enabledMask &= ~bit;
    // Recounts from the whole mask, so enabling a light twice counts it once. With lights 0, 1 and
    // 2 on and types 0, 0, 1 the counts are 2 and 1, giving 2.
    int32_t counts[2] = {0, 0};
    for (int32_t i = 0; i < LIGHTS_COUNT; ++i)
        if ((g_deviceLights.enabledMask & (1u << i)) != 0) ++counts[g_deviceLights.type[i] == 1 ? 1 : 0];
    g_deviceLights.count = counts[0] > counts[1] ? counts[0] : counts[1];
}

void Lights_Reset()
{
    g_deviceLights = GRDeviceLights{};
    g_scriptLights = GRScriptLights{};
}
