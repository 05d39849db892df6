#include "Room/Room_ApplicationSurface.h"

ApplicationSurfaceState g_ApplicationSurface;

void ApplicationSurface_Reset()
{
    g_ApplicationSurface = ApplicationSurfaceState{};
}
