/*
 * Runs the game view's tick and presentation. DrawRect is the outer step: it calls DrawView to
 * process input, settle the tick source and render, then draws the overlay, waits for GL and has
 * the presenter read the framebuffer back for the sinks. SetFrameTimer chooses between the display
 * cycle and the timer from the shared g_RunFrame settings, and TickIntervalMicros turns that
 * choice into a period. The renderer may be null, when the graphics API is not 1 or the view was
 * default-constructed, so its uses are guarded.
 */
#include "App/EAGLView.h"

#include <algorithm>

#include "App/RunnerViewController.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Frame.h"
#include "Support/Support_FrameRate.h"
#include "host/GLHost.h"
#include "host/GLTable.h"

using host::g_GL;

namespace
{
EAGLView* g_gameView = nullptr;
} // namespace

EAGLView* EAGLView_Get()
{
    return g_gameView;
}

void EAGLView_Set(EAGLView* view)
{
    g_gameView = view;
}

// ---- the presenter ------------------------------------------------------------------------------

BasicMetalRenderer::~BasicMetalRenderer()
{
    if (!host::GLHost_IsStarted()) return; // the textures went with the context
    for (InteropTexture& entry : m_entries)
        g_GL.DeleteTextures(1, &entry.glTexture);
}

// Looks for an exact size match before creating, so sizes 800x600, 1024x768, 800x600 make two
// textures and end on index 0. The current entry is kept as an index because growing the vector
// may move its elements.
void BasicMetalRenderer::InitInteropTexture(int32_t width, int32_t height)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].width == width && m_entries[i].height == height)
        {
            m_current = static_cast<int32_t>(i);
            return;
        }
    InteropTexture entry;
    entry.width = width;
    entry.height = height;
    // The 2D texture binding found on entry is put back after the setup, so the caller's drawing
    // state is not disturbed.
    GLint bound = 0;
    g_GL.GetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    g_GL.GenTextures(1, &entry.glTexture);
    g_GL.BindTexture(GL_TEXTURE_2D, entry.glTexture);
    g_GL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g_GL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    g_GL.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    m_entries.push_back(entry);
    m_current = static_cast<int32_t>(m_entries.size()) - 1;
}

void BasicMetalRenderer::GetInteropTexSize(int32_t* width, int32_t* height) const
{
    *width = m_current >= 0 ? m_entries[static_cast<size_t>(m_current)].width : 0;
    *height = m_current >= 0 ? m_entries[static_cast<size_t>(m_current)].height : 0;
}

uint32_t BasicMetalRenderer::GetInteropGLTex() const
{
    return m_current >= 0 ? m_entries[static_cast<size_t>(m_current)].glTexture : 0;
}

void BasicMetalRenderer::DrawToMTKView(EAGLView* view, uint32_t framebuffer)
{
    if (view == nullptr || m_current < 0 || view->Sinks().empty()) return;
    const InteropTexture& entry = m_entries[static_cast<size_t>(m_current)];
    // A frame that no sink uses (a dump's frames between two written ones) is only counted, not
    // read back: the read-back makes two new frame-sized buffers, and for the frames between
    // those a dump of every 20th writes it was a sixth of a headless run's time and two thirds of
    // its page faults. What the read-back would refuse is refused here too, so that no sink
    // counts such a frame.
    bool taken = false;
    for (const host::FrameSink* sink : view->Sinks())
        taken = taken || sink->TakesNextFrame();
    if (!taken)
    {
        if (!host::GLHost_IsStarted() || entry.width <= 0 || entry.height <= 0) return;
        for (host::FrameSink* sink : view->Sinks())
            sink->SkipFrame();
        return;
    }
    // The framebuffer binding is restored before the result is tested, so a failed read also
    // leaves it as found. After a failure no sink is told anything, neither shown nor skipped.
    GLint bound = 0;
    g_GL.GetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const bool read = host::GLHost_ReadPixels(0, 0, entry.width, entry.height, &m_frame);
    g_GL.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    if (!read) return;
    for (host::FrameSink* sink : view->Sinks())
        if (sink->TakesNextFrame())
            sink->ShowFrame(m_frame);
        else
            sink->SkipFrame();
}

// ---- the view -----------------------------------------------------------------------------------

std::unique_ptr<EAGLView> EAGLView::Create(int64_t maxFramesPerSecond, std::string* error)
{
    std::unique_ptr<EAGLView> view(new EAGLView());
    // Slots are process-wide, so touches left from an earlier view are dropped before this one
    // takes input.
    Touch_ClearSlots();
    if (g_GraphicsApi == 1)
    {
        int32_t width = 0, height = 0;
        ES2Renderer_GetInitialDrawableSize(&width, &height);
        view->m_renderer = ES2Renderer::Create(width, height, error);
        if (view->m_renderer == nullptr) return nullptr;
    }
    view->m_metalRenderer = std::make_unique<BasicMetalRenderer>();
    view->m_currentRoomSpeed = -1;
    // Must stay positive: TickIntervalMicros divides by it when no preferred rate is set.
    view->m_maxFramesPerSecond = maxFramesPerSecond > 0 ? maxFramesPerSecond : 60;
    RunFrameSettings settings = g_RunFrame;
    settings.displayFrequency = static_cast<float>(view->m_maxFramesPerSecond);
    settings.displayCycleActive = true;
    Run_SetFrameSettings(settings);
    // Set before the first layout, because SetFrameTimer takes its display cycle branch only with
    // this flag.
    view->m_displayLinkSupported = true;
    ES2Renderer_ResetScene();
    g_ConsoleOutput.Output("Screen size is %f,%f\n", static_cast<double>(view->DrawableWidth()),
                           static_cast<double>(view->DrawableHeight()));
    // The first layout, as the window system gives a new view, attaches the drawable's texture.
    if (view->m_renderer != nullptr) view->LayoutSubviews();
    return view;
}

EAGLView::~EAGLView()
{
    // Only the registered view clears the global; destroying another leaves EAGLView_Get as it
    // was.
    if (g_gameView == this) g_gameView = nullptr;
    m_metalRenderer.reset();
    m_renderer.reset();
}

int32_t EAGLView::DrawableWidth() const
{
    return host::GLHost_IsStarted() ? host::GLHost_Width() : 0;
}

int32_t EAGLView::DrawableHeight() const
{
    return host::GLHost_IsStarted() ? host::GLHost_Height() : 0;
}

double EAGLView::GameSpeed() const
{
    // A speed of 0 means the display's rate, which also keeps 1.0 / speed in SetFrameTimer finite.
    const double speed = g_FrameRate.Get();
    return speed == 0 ? static_cast<double>(m_maxFramesPerSecond) : speed;
}

void EAGLView::SetFrameTimer()
{
    if (m_displayLinkSupported && g_RunFrame.displayCycleActive)
    {
        if (m_renderer != nullptr)
        {
            // This comes first: the size and the texture name read next belong to the entry it
            // makes current.
            m_metalRenderer->InitInteropTexture(DrawableWidth(), DrawableHeight());
            int32_t width = 0, height = 0;
            m_metalRenderer->GetInteropTexSize(&width, &height);
            m_renderer->SetupFBOtexture(m_metalRenderer->GetInteropGLTex(), width, height);
        }
        SetDisplayLink();
        m_animationTimerInterval = 0;
        return;
    }
    m_animationTimerInterval = 0;
    const double speed = GameSpeed();
    g_ConsoleOutput.Output("AnimationTimer being setup with interval %f\n",
                           static_cast<double>(static_cast<float>(1.0 / speed)));
    // Nonzero marks the timer as the tick source. A speed of 30 gives 1/30 s, which
    // TickIntervalMicros reports as 33333.
    m_animationTimerInterval = 1.0 / speed;
    m_currentRoomSpeed = speed;
}

void EAGLView::SetDisplayLink()
{
    const double speed = GameSpeed();
    // Fractions are cut off: 59.94 becomes 59, and a speed below 1 becomes 0, for which
    // TickIntervalMicros uses the maximum rate instead.
    m_preferredFramesPerSecond = static_cast<int32_t>(speed);
    m_currentRoomSpeed = speed;
}

int64_t EAGLView::TickIntervalMicros() const
{
    if (m_animationTimerInterval > 0) return static_cast<int64_t>(m_animationTimerInterval * 1e6);
    const int64_t rate = m_preferredFramesPerSecond > 0 ? m_preferredFramesPerSecond : m_maxFramesPerSecond;
    return 1'000'000 / rate;
}

void EAGLView::DrawView()
{
    Touch_ProcessSlots();
    RunnerViewController_PollTilt();
    // Read once before the two checks; a mismatch between the timing method and the active cycle
    // is settled by flipping displayCycleActive first, since SetFrameTimer picks its branch from
    // it.
    const bool cycle = g_RunFrame.displayCycleActive;
    if (g_RunFrame.timingMethod != RUN_TIMING_TIMER && m_displayLinkSupported && !cycle)
    {
        RunFrameSettings settings = g_RunFrame;
        settings.displayCycleActive = true;
        Run_SetFrameSettings(settings);
        SetFrameTimer();
    }
    else if (g_RunFrame.timingMethod == RUN_TIMING_TIMER && cycle)
    {
        RunFrameSettings settings = g_RunFrame;
        settings.displayCycleActive = false;
        Run_SetFrameSettings(settings);
        SetFrameTimer();
    }
    // Catches a speed changed since the last setup, and the first tick of a view whose
    // m_currentRoomSpeed is still -1.
    if (GameSpeed() != m_currentRoomSpeed) SetFrameTimer();
    RunnerViewController_ServeRequests();
    if (m_renderer != nullptr) m_renderer->Render();
}

namespace
{
EAGLViewSubviewDrawer g_subviewDrawer = nullptr;
} // namespace

void EAGLView_SetSubviewDrawer(EAGLViewSubviewDrawer drawer)
{
    g_subviewDrawer = drawer;
}

void EAGLView::DrawRect()
{
    DrawView();
    // Overlays go in before the read-back below, so the sinks receive them as part of the frame.
    if (g_FrameReady && m_renderer != nullptr && g_subviewDrawer != nullptr)
    {
        int32_t width = 0, height = 0;
        m_metalRenderer->GetInteropTexSize(&width, &height);
        g_subviewDrawer(m_renderer->Framebuffer(), width, height);
    }
    if (host::GLHost_IsStarted()) g_GL.Finish();
    if (g_FrameReady && m_renderer != nullptr) m_metalRenderer->DrawToMTKView(this, m_renderer->Framebuffer());
    // Once the frame is presented (read back from the framebuffer here), its contents are dropped.
    if (m_renderer != nullptr && host::GLHost_IsStarted()) m_renderer->DiscardFramebuffer();
}

void EAGLView::AddSink(host::FrameSink* sink)
{
    // Sinks are stored as plain pointers and not deleted here; the presenter calls through them
    // without a null test, so null is kept out. One added twice is listed twice, and RemoveSink
    // drops both.
    if (sink != nullptr) m_sinks.push_back(sink);
}

void EAGLView::RemoveSink(host::FrameSink* sink)
{
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
}
