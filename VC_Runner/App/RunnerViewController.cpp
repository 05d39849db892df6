#include "App/RunnerViewController.h"

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"

void RunnerViewController_Layout()
{
    GR_SetFrameReady(false);
}
