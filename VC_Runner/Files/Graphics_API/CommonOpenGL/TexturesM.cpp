#include "Graphics_API/CommonOpenGL/TexturesM.h"

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "host/GLTable.h"

namespace
{
int32_t g_activeTextureStage = 0;
} // namespace

void SelectTextureStage(int32_t stage)
{
    if (stage < 0 || stage > 7 || stage == g_activeTextureStage) return;
    Texture_ForceActiveStage(stage);
}

void Texture_ForceActiveStage(int32_t stage)
{
    if (stage < 0 || stage > 7 || !GR_IsDeviceReady()) return;
    host::g_GL.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    g_activeTextureStage = stage;
}

int32_t Texture_GetActiveStage()
{
    return g_activeTextureStage;
}
