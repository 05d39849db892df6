#include "App/RunnerViewController.h"

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

void RunnerViewController_Layout()
{
    GR_SetFrameReady(false);
}

namespace
{
int32_t g_orientationMask = 0;
} // namespace

void RunnerViewController_SetOrientationMask(int32_t mask)
{
    g_orientationMask = mask;
}

int32_t RunnerViewController_GetOrientationMask()
{
    return g_orientationMask;
}
