#include "App/EAGLView.h"

#include <algorithm>
#include <vector>

#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "host/GLHost.h"

namespace
{
struct GameViewState
{
    std::vector<host::FrameSink*> sinks;
    uint32_t shownFrame = 0; // frame 0 is never drawn
    host::FrameImage frame;
};
GameViewState g_gameView;
} // namespace

void EAGLView_AddSink(host::FrameSink* sink)
{
    if (sink != nullptr) g_gameView.sinks.push_back(sink);
}

void EAGLView_RemoveSink(host::FrameSink* sink)
{
    auto& sinks = g_gameView.sinks;
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

bool EAGLView_Draw()
{
    if (!g_FrameReady || GR_GetFrameCounter() == g_gameView.shownFrame) return false;
    if (!host::GLHost_ReadPixels(0, 0, GR_GetDisplayWidth(), GR_GetDisplayHeight(), &g_gameView.frame))
        return false;
    g_gameView.shownFrame = GR_GetFrameCounter();
    for (host::FrameSink* sink : g_gameView.sinks)
        sink->ShowFrame(g_gameView.frame);
    return true;
}
