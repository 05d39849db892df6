#include "App/ES2Renderer.h"

#include "App/RunnerViewController.h"
#include "Graphics/Graphics_Window.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "host/GLHost.h"

namespace
{
int32_t g_overrideWidth = 0;
int32_t g_overrideHeight = 0;

void ES2RendererSetSizes(int32_t width, int32_t height)
{
    GR_SetDisplaySize(width, height);
    GR_Window_SetDrawableSize(width, height);
}
} // namespace

void ES2Renderer_SetDisplaySizeOverride(int32_t width, int32_t height)
{
    g_overrideWidth = width;
    g_overrideHeight = height;
}

bool ES2Renderer_CreateSurface(int32_t width, int32_t height, std::string* error)
{
    if (g_overrideWidth > 0 && g_overrideHeight > 0)
    {
        width = g_overrideWidth;
        height = g_overrideHeight;
    }
    if (width <= 0 || height <= 0)
    {
        if (error != nullptr) *error = "display size must be positive";
        return false;
    }
    if (!host::GLHost_Start(width, height, error)) return false;
    ES2RendererSetSizes(width, height);
    return true;
}

bool ES2Renderer_Resize(int32_t width, int32_t height, std::string* error)
{
    if (!host::GLHost_Resize(width, height, error)) return false;
    ES2RendererSetSizes(width, height);
    RunnerViewController_Layout();
    return true;
}

void ES2Renderer_Shutdown()
{
    host::GLHost_Stop();
}
