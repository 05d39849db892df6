#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Graphics_API/CommonOpenGL/RenderStateManager.h"

void GR_Batch_Flush()
{
    if (!GR_IsDeviceReady()) return;
    if (g_RenderStateManager.AnyDirty()) g_RenderStateManager.Flush();
}

void GR_Batch_Reset() {}
