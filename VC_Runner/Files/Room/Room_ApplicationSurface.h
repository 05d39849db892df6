// The application surface's state: the surface the room is drawn into before it reaches the window.
// Main thread.
#pragma once

#include <cstdint>

// The id the application surface has while none is made.
constexpr int32_t APPLICATION_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEAD);

struct ApplicationSurfaceState
{
    int32_t surfaceId = APPLICATION_SURFACE_NONE;
    int32_t width = -1, height = -1;               // -1: not set
    int32_t pendingWidth = -1, pendingHeight = -1; // -1: no resize pending
    bool resizing = false;
    void* resizeTarget = nullptr;
    bool drawEnabled = true; // application_surface_draw_enable
};
extern ApplicationSurfaceState g_ApplicationSurface;

// Back to the values above.
void ApplicationSurface_Reset();
