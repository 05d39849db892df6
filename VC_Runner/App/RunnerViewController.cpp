#include "App/RunnerViewController.h"

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

void RunnerViewController_Layout()
{
    g_FrameReady = false;
}
