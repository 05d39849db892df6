// The overlay's windows: the window protocol every overlay window follows (QFDebugWindow), the
// list of the seven windows in menu order, the main menu bar, and the queue of fonts that scripts
// add to the library's atlas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct ImDrawList;
struct ImDrawCmd;
struct ImVec2;

struct DbgView;

class QFDebugWindow
{
  public:
    QFDebugWindow(const char* name, int32_t bit);
    virtual ~QFDebugWindow();
    QFDebugWindow(const QFDebugWindow&) = delete;
    QFDebugWindow& operator=(const QFDebugWindow&) = delete;

    // open = the window's bit (not bit 30) is set in g_DebugFlags (windows with a bit only).
    virtual void SyncOpen();
    // The next library window's collapsed state (always) from g_DebugCollapsedFlags and its
    // background alpha from DebugOverlayAlpha.
    virtual void BeforeDraw();
    virtual void Draw() = 0;
    virtual void AfterDraw() {}
    // Within Draw, while its library window is current: its collapsed state into the word.
    virtual void StoreCollapsed();
    // The open flag back into g_DebugFlags (bit 30 is never cleared here).
    virtual void StoreOpen();

    QFDebugWindow* next = nullptr;
    char* name = nullptr;
    uint8_t open = 0;
    int32_t bit = 0;
};

// A window of the statistics family that its own issue fills: name, bit and an empty window.
class QFPlainWindow : public QFDebugWindow
{
  public:
    using QFDebugWindow::QFDebugWindow;
    void Draw() override;
};
// A ring of at most `maxSize` (x, y) points: appends until full, then overwrites the oldest (the one
// at `offset`) and moves the offset on.
struct ScrollingBuffer
{
    explicit ScrollingBuffer(int32_t max = 2000);
    void AddPoint(float x, float y);
    int32_t maxSize;
    int32_t offset = 0;
    std::vector<float> data; // interleaved x, y
};

// Frame timing: the markers' durations over the last seconds, and the marker bar in the title.
class QFFPSWindow : public QFDebugWindow
{
  public:
    QFFPSWindow() : QFDebugWindow("FPS", 2) {}
    void Draw() override;

    std::vector<ScrollingBuffer> buffers; // one per timing marker
    int32_t markerCount = -1;             // the marker count the buffers were built for
    float elapsed = 0.0f;
    double graphTop = 0.0;
    float history = 10.0f;
    bool stacked = false;
    int32_t framesToSkip = 5;
    int32_t colormap = -1;
};
// Audio: each mix bus's samples per channel, and the voices in their states' colours.
class QFAudioWindow : public QFDebugWindow
{
  public:
    QFAudioWindow() : QFDebugWindow("Audio", 16) {}
    void Draw() override;
    // Point k of a channel: (k, the sample of frame k), read as the bus holds it (0 beyond it).
    static ImVec2 MyDataGetter(void* data, int32_t index);

    std::vector<uint8_t> expanded; // per mix bus: its section is open (new entries 1)
    // Of the last draw: channel lines plotted, voices listed and their text colours.
    int32_t channelsPlotted = 0;
    int32_t rowsListed = 0;
    std::vector<uint32_t> rowColours;
};

// A history of at most `limit` samples, oldest first: a full one drops its oldest sample first.
// The samples stand in a buffer of twice the limit that moves them down once every `limit` samples
// instead of at each one.
template <typename T> struct DebugHistory
{
    explicit DebugHistory(int32_t limit = 999) : limit(limit > 0 ? limit : 1)
    {
        buffer.reserve(static_cast<size_t>(this->limit) * 2);
    }
    void Add(T v)
    {
        if (Size() >= limit) ++first;
        if (buffer.size() == static_cast<size_t>(limit) * 2)
        {
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(first));
            first = 0;
        }
        buffer.push_back(v);
    }
    const T* Data() const { return buffer.data() + first; }
    int32_t Size() const { return static_cast<int32_t>(buffer.size() - first); }
    int32_t limit;

  private:
    std::vector<T> buffer;
    size_t first = 0;
};

// Memory and the collector: allocated and free memory, the collector's figures and its switches.
class QFMemoryWindow : public QFDebugWindow
{
  public:
    QFMemoryWindow() : QFDebugWindow("Memory", 512) {}
    void Draw() override;
    // The frame of the oldest sample held (the plots' first x).
    int32_t FirstSampleFrame() const;

    // The allocator's figures are read every MEMORY_WINDOW_QUERY_FRAMES frames and held between:
    // the query walks every free block of the heap, which can cost a tenth of a millisecond.
    static constexpr int32_t MEMORY_WINDOW_QUERY_FRAMES = 4;
    DebugHistory<double> allocatedMB, freeMB;
    DebugHistory<int32_t> touched, collected;
    uint64_t allocatedBytes = 0, freeBytes = 0;
    int32_t framesDrawn = 0;
    // Of the last draw: the centres of the "Force Collection" and "Toggle GC" buttons (screen units).
    float forceButton[2] = {};
    float toggleButton[2] = {};
};

// Texture pages: one page drawn with a checkerboard, its alpha as grey levels, and a zoom tooltip.
class QFTextureView : public QFDebugWindow
{
  public:
    QFTextureView() : QFDebugWindow("Texture", 1024) {}
    void Draw() override;

    int32_t page = 0;
    bool grid = true;
    bool drawAlpha = false;
    bool tooltipZoom = true;
    float dark[3] = {0.125f, 0.125f, 0.125f};
    float light[3] = {0.5f, 0.5f, 0.5f};
    int32_t zoom = 1;
    // What the draw callbacks saved: blend (source, source alpha, destination, destination alpha)
    // and the stage-0 filters (magnification, minification).
    uint32_t savedBlend[4] = {};
    uint32_t savedFilter[2] = {};
    bool blendSaved = false;
    bool filterSaved = false;
    // Of the last draw: the image's size in window units, and the tooltip's (0 without one).
    float imageX = 0.0f, imageY = 0.0f;
    float imageWidth = 0.0f, imageHeight = 0.0f;
    float tooltipSize = 0.0f;
    float tooltipTexels = 0.0f;

    // The draw-list callbacks (user data: the view).
    static void setNoTexFilter(const ImDrawList* list, const ImDrawCmd* cmd);
    static void restoreTexFilter(const ImDrawList* list, const ImDrawCmd* cmd);
    static void storeDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* cmd);
    static void setDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* cmd);
    static void restoreDrawAlphaBlend(const ImDrawList* list, const ImDrawCmd* cmd);
};

// The views' window: draws every view, first to last; no library window of its own.
class QFDebugViewWindow : public QFDebugWindow
{
  public:
    QFDebugViewWindow() : QFDebugWindow("DebugView", 256) {}
    ~QFDebugViewWindow() override;
    void Draw() override;

    DbgView* firstView = nullptr;
    DbgView* lastView = nullptr;
};

// The flex-panel window is made by the layer above (it lays out flex panels); until its maker is
// installed the list holds an empty window of that name and bit.
using DebugWindowMaker = QFDebugWindow* (*)();
void DebugOverlay_SetFlexPanelWindowMaker(DebugWindowMaker maker);
DebugWindowMaker DebugOverlay_GetFlexPanelWindowMaker();

// The seven windows, made once (the first overlay frame) and kept for the process.
void DebugOverlay_CreateWindows();
QFDebugWindow* DebugOverlay_GetWindows();
QFDebugViewWindow* DebugOverlay_GetViewWindow();
// The frame end's drawing while the overlay is shown: SyncOpen of every window, the menu bar,
// then BeforeDraw, Draw and AfterDraw of each open window.
void DebugOverlay_DrawWindows();
// StoreOpen of every window, after the render.
void DebugOverlay_StoreWindows();
void DebugOverlay_DrawMenuBar();
// The version line beside the menus: the engine's, then the game's (major, minor, revision,
// build) and name when a data file is loaded; into out (at most size bytes).
void DebugOverlay_VersionText(char* out, int32_t size);

// A font for the atlas: the bytes (from malloc) are the queue's, then kept for as long as the atlas
// lives, as every rebuild reads them again. Bytes that no font reader opens are dropped.
void DebugOverlay_QueueFontGlyphs(uint8_t* bytes, int32_t byteCount, int32_t pixelSize, int32_t rangeKind);
// The frame begin's step: every pending font into the atlas, newest first, then the atlas rebuilt.
void DebugOverlay_LoadQueuedFonts();
int32_t DebugOverlay_PendingFontCount();
// Whether item i of the "Scale" menu (x0.5, x1, x2, x3, x4) or of the "Alpha" menu (0.5, 0.8,
// 1.0) shows marked for the value.
bool DebugOverlay_ScaleItemMarked(int32_t item, float scale);
bool DebugOverlay_AlphaItemMarked(int32_t item, float alpha);
