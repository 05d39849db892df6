/*
 * Turns the held state and window position of each input device into gesture events for the game's
 * instances. Each update samples the held devices into touches, lets the running recognisers
 * advance and post events, performs those events, and then starts new recognisers. A recogniser is
 * a small state machine that hands over to its successor by appending it to the shared list: touch
 * down leads to tap or drag, tap to double tap. Pinch and rotate instead watch a pair of touches.
 * An event's data map lives until the next update frees it.
 */
#include "Run/Run_Gesture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Graphics/Graphics_View.h"
#include "IO/IO_Main.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Run/Run_Event.h"
#include "Run/Run_Input.h"
#include "Run/Run_Phases.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_Timing.h"

namespace
{
// One slot stays free to tell a full ring from an empty one, so a touch remembers at most 63
// samples. That also limits how far back the rotation test can look.
constexpr int32_t kGestureRing = 64;
constexpr float kGesturePi = 3.14159265358979f;
// Degrees in one radian: multiplying by it gives degrees for the event maps, dividing by it turns
// the settings' angles into radians.
constexpr float kGestureDegrees = 57.295776f;

// Distances here are compared in inches and the flick speed in inches per second. Times are in the
// microseconds of Timing_GetTime, and pinch and rotate angles are in degrees.
GestureSettings g_gestureSettings;

// One reading of a touch. The raw window pixels go into the event maps, while the inch values make
// the distance and angle tests independent of the display's density.
struct GestureSample
{
    int64_t time = 0;
    int32_t rawX = 0, rawY = 0;
    float x = 0, y = 0;   // inches
    float vx = 0, vy = 0; // inches per second
};

// One press of a device, from the update that first sees it held to the update after its release.
// The device number comes back with the next press but the id does not, so recognisers that
// outlive a touch must look it up by id.
struct GestureTouch
{
    int32_t device = 0;
    int32_t id = 0;
    GestureSample start;
    GestureSample ring[kGestureRing];
    int32_t write = 0, read = 0;
    bool released = false;
    // Stays -1 while the touch is held.
    int64_t releaseTime = -1;

    // Adding the ring size keeps the result positive once `write` has wrapped: write 2 and read 5
    // give (2 - 5 + 64) % 64 = 61.
    int32_t Count() const { return (write - read + kGestureRing) % kGestureRing; }
    // The n-th sample back from the latest (0: latest); n below Count().
    const GestureSample& Back(int32_t n) const { return ring[(write - 1 - n + 2 * kGestureRing) % kGestureRing]; }
    // Needs at least one sample, so callers check Count() first unless they have just added one.
    const GestureSample& Latest() const { return Back(0); }

    void AddSample(int64_t now, int32_t rawX, int32_t rawY)
    {
        GestureSample s;
        s.time = now;
        s.rawX = rawX;
        s.rawY = rawY;
        s.x = static_cast<float>(rawX) / Display_GetDPIX();
        s.y = static_cast<float>(rawY) / Display_GetDPIY();
        // The first sample has nothing to compare with and keeps zero velocity. The same holds for
        // two samples with equal times, which would otherwise divide by zero.
        if (Count() > 0)
        {
            const GestureSample& p = Latest();
            const float t = static_cast<float>(now - p.time) / 1000000.0f;
            if (t != 0)
            {
                s.vx = (s.x - p.x) / t;
                s.vy = (s.y - p.y) / t;
            }
        }
        ring[write] = s;
        write = (write + 1) % kGestureRing;
        // When `write` catches up with `read` the oldest sample is dropped. Without this step a
        // full ring would count as empty.
        if (write == read) read = (read + 1) % kGestureRing;
    }
};

// An event waiting to be performed. Instances are held by id rather than pointer, because one may
// be gone by the time its turn comes.
struct GestureEvent
{
    int32_t subtype = 0;
    int32_t map = -1;
    uint64_t mapSerial = 0; // the map this layer made, told from a later one in the same slot
    std::vector<int32_t> instances;
};

// What the layer keeps between updates. Touches and recognisers are held through unique_ptr, so a
// pointer to one stays valid when its vector grows. The update walk depends on that, since a
// recogniser may append another while its own Update is running.
struct GestureState
{
    std::vector<std::unique_ptr<GestureTouch>> touches;
    std::vector<std::unique_ptr<class GestureRecognizer>> recognizers;
    std::vector<GestureEvent> events;
    std::vector<GestureEvent> spareEvents; // records kept for reuse
    int32_t nextTouchId = 0;
    int32_t nextRecognizerId = 0;
    // The answer is kept until Run_FreeGestures sets it back to -1, so gesture events that first
    // appear after a 0 was stored go unnoticed until then.
    int32_t used = -1; // -1 not known yet, 0 no gesture events in the game, 1 some
};
GestureState g_gestures;

// Null once the touch has left the list, which happens in the update after its release.
GestureTouch* GestureFindTouch(int32_t id)
{
    for (auto& t : g_gestures.touches)
        if (t->id == id) return t.get();
    return nullptr;
}

// A device has at most one touch in the list: a new one is made only when this returns null.
GestureTouch* GestureTouchOfDevice(int32_t device)
{
    for (auto& t : g_gestures.touches)
        if (t->device == device) return t.get();
    return nullptr;
}

// A negative view means that no view was found and uses the general window conversion. Both
// conversions deliver whole room coordinates, so the floats returned have no fraction.
void GestureWindowToRoom(int32_t view, float x, float y, float* rx, float* ry)
{
    int32_t ix = 0, iy = 0;
    if (view < 0)
        GR_WindowToRoom(x, y, &ix, &iy);
    else
        GR_View_WindowToRoom(view, x, y, &ix, &iy);
    *rx = static_cast<float>(ix);
    *ry = static_cast<float>(iy);
}

// The finger angle from a to b in radians (0..2pi); false when the points coincide.
bool GestureAngle(float ax, float ay, float bx, float by, float* angle)
{
    // The angle is 0 along +y and grows towards +x: a step of (1, 0) gives pi/2, (0, -1) gives pi
    // and (-1, 0) gives 3pi/2. acos covers just half the circle, so a negative dx selects the
    // other half.
    const float dx = bx - ax, dy = by - ay;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (!(length > 0)) return false;
    // Rounding can push the quotient slightly past 1, where acos would return NaN; the clamp
    // prevents that.
    const float a = std::acos(std::clamp(dy / length, -1.0f, 1.0f));
    *angle = dx < 0 ? 2 * kGesturePi - a : a;
    return true;
}

// A turn between two angles taken the short way round.
float GestureTurn(float angle, float previous)
{
    // Both angles lie within 0..2pi, so one correction is enough. Going from 6.2 to 0.1 gives -6.1
    // at first, then about 0.183 after adding 2pi: a small turn forward instead of almost a full
    // turn back.
    float step = angle - previous;
    if (step > kGesturePi) step -= 2 * kGesturePi;
    if (step < -kGesturePi) step += 2 * kGesturePi;
    return step;
}

// The instances under the window point that define (13, subtype); the list restarts unless `add`.
void Gesture_CollectInstances(int32_t subtype, std::vector<int32_t>* list, bool add, float x, float y)
{
    // With `add`, several subtypes can be merged into one list. The search below keeps an id from
    // entering twice, so an instance that defines more than one of them still gets an event once.
    if (!add) list->clear();
    int32_t rx = 0, ry = 0;
    GR_WindowToRoom(x, y, &rx, &ry);
    // The hit test takes both room and GUI coordinates of the same window point.
    float gx = 0, gy = 0;
    Display_ToGUI(x, y, &gx, &gy);
    ForEachListedInstance(EVENT_GESTURE, subtype, INSTANCE_SKIP_MASK, Instance_TakePassStamp(), [&](Instance* i) {
        if (!Run_PointHitsInstance(i, static_cast<float>(rx), static_cast<float>(ry), gx, gy)) return;
        if (std::find(list->begin(), list->end(), i->m_id) == list->end()) list->push_back(i->m_id);
    });
}

// A map being filled for one event.
class GestureMap
{
  public:
    GestureMap()
    {
        DsMutexScope lock;
        m_index = Ext_DsMapCreate();
        m_map = DS_GetMap(m_index);
    }
    void Add(const char* key, double value)
    {
        DsMutexScope lock;
        // The lock is released between two entries, so the slot is checked again each time. If it
        // no longer holds this map the entry is dropped instead of being written through a stale
        // pointer.
        if (m_map != nullptr && DS_GetMap(m_index) == m_map) m_map->AddKeyValue(key, nullptr, value);
    }
    int32_t index() const { return m_index; }
    uint64_t serial() const { return m_map != nullptr ? m_map->Serial() : 0; }

  private:
    int32_t m_index = -1;
    CDsMap* m_map = nullptr;
};

// Queues the event; nothing is performed until Gesture_DispatchEvents. The instance list is
// copied, so a recogniser may change its own list afterwards without affecting events already
// posted.
void GesturePost(int32_t subtype, const GestureMap& map, const std::vector<int32_t>& instances)
{
    GestureEvent e;
    if (!g_gestures.spareEvents.empty())
    {
        // A reused record brings its vector's storage along. All four fields are overwritten
        // below, so nothing of the earlier event remains.
        e = std::move(g_gestures.spareEvents.back());
        g_gestures.spareEvents.pop_back();
    }
    e.subtype = subtype;
    e.map = map.index();
    e.mapSerial = map.serial();
    e.instances.assign(instances.begin(), instances.end());
    g_gestures.events.push_back(std::move(e));
}

// Destroys the map of each pending event while its slot still holds that map: the event's code may
// have destroyed it, and the slot may since hold a new map of the game.
void GestureFreeEvents()
{
    {
        DsMutexScope lock;
        for (GestureEvent& e : g_gestures.events)
        {
            // An index of -1 means no map was created, and there is nothing to destroy.
            CDsMap* map = e.map >= 0 ? DS_GetMap(e.map) : nullptr;
            if (map != nullptr && map->Serial() == e.mapSerial) DsMap_Destroy(e.map);
        }
    }
    for (GestureEvent& e : g_gestures.events)
        g_gestures.spareEvents.push_back(std::move(e));
    g_gestures.events.clear();
}

// Base of the state machines. Update runs once per pass and may post events or append a successor.
// Setting the state to -1 asks for removal, which Run_UpdateGestures does after the events have
// been performed.
class GestureRecognizer
{
  public:
    // The id becomes the "gesture" entry of the event maps. A successor draws a new one, so a drag
    // does not carry the id of the touch down it grew from.
    GestureRecognizer(int32_t kind, int64_t now) : m_id(g_gestures.nextRecognizerId++), m_kind(kind)
    {
        m_startTime = m_lastUpdate = now;
    }
    virtual ~GestureRecognizer() = default;
    virtual void Update(int64_t now) = 0;
    virtual bool IsForDevice(int32_t device) const = 0;
    virtual bool UsesTouch(int32_t touchId) const = 0;
    virtual int32_t TouchCount() const = 0;

    int32_t m_id;
    int32_t m_kind; // 0 touch down, 1 tap, 2 double tap, 3 drag, 4 pinch, 5 rotate
    std::vector<int32_t> m_instances;
    int32_t m_state = 0; // 0 new, 1 and 2 running, -1 finished
    // During Update, `m_lastUpdate` still holds the time of the previous pass, because the caller
    // sets it afterwards. DragGesture takes its release speed from that gap.
    int64_t m_startTime = 0, m_lastUpdate = 0;
};

// Appends a recogniser that the list then owns. Called from inside an Update, it may reallocate
// the vector, so the walk over it goes by index and not by iterator.
template <typename T, typename... A> T* GestureAdd(A&&... args)
{
    auto r = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = r.get();
    g_gestures.recognizers.push_back(std::move(r));
    return raw;
}

// Base of the recognisers that follow one device. It keeps the current, previous and starting
// window positions, and turns them into the event map.
class SingleTouchGesture : public GestureRecognizer
{
  public:
    SingleTouchGesture(int32_t kind, int64_t now, int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY)
        : GestureRecognizer(kind, now), m_device(device)
    {
        m_curX = m_prevX = x;
        m_curY = m_prevY = y;
        m_startX = startX;
        m_startY = startY;
    }
    bool IsForDevice(int32_t device) const override { return device == m_device; }
    // Follows a device rather than a touch id, so it does not take part in the pairing rules of
    // pinch and rotate.
    bool UsesTouch(int32_t) const override { return false; }
    int32_t TouchCount() const override { return 1; }

    bool Held() const { return IO_ButtonDown(1, m_device); }
    void UpdateTouch()
    {
        // On release the positions stay as they were in the last held pass. The tap, drag end and
        // flick events can then still report where the finger was and how it last moved.
        if (!Held()) return;
        m_prevX = m_curX;
        m_prevY = m_curY;
        m_curX = Device_GetRawX(m_device);
        m_curY = Device_GetRawY(m_device);
        m_dx = m_curX - m_prevX;
        m_dy = m_curY - m_prevY;
        // The search stops at the first view found. Later events keep converting through that view
        // even when the finger moves over another one.
        if (m_view < 0) m_view = GR_View_FindAtWindowPoint(static_cast<float>(m_curX), static_cast<float>(m_curY));
    }
    // Measures the last step between two passes, in inches, not the distance from the start. At
    // 100 DPI a step of 30 by 40 pixels is 0.3 by 0.4, a length of 0.5.
    bool Moved() const
    {
        const float x = static_cast<float>(m_dx) / Display_GetDPIX(), y = static_cast<float>(m_dy) / Display_GetDPIY();
        return std::sqrt(x * x + y * y) > g_gestureSettings.dragDistance;
    }
    // Still waiting for the hold time with no movement.
    bool Waiting(int64_t now) const { return now - m_startTime <= g_gestureSettings.dragTime && !Moved(); }

    // The 20 entries of a single-touch event.
    void BuildEventMap(GestureMap* map, int32_t x, int32_t y, int32_t x0, int32_t y0) const
    {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        float rx, ry, r0x, r0y, sx, sy, gx, gy, g0x, g0y, gsx, gsy;
        // Three points are converted to room and GUI space: the current one, the one that the
        // differences are taken from, and the gesture's start.
        GestureWindowToRoom(m_view, fx, fy, &rx, &ry);
        GestureWindowToRoom(m_view, static_cast<float>(x0), static_cast<float>(y0), &r0x, &r0y);
        GestureWindowToRoom(m_view, static_cast<float>(m_startX), static_cast<float>(m_startY), &sx, &sy);
        Display_ToGUI(fx, fy, &gx, &gy);
        Display_ToGUI(static_cast<float>(x0), static_cast<float>(y0), &g0x, &g0y);
        Display_ToGUI(static_cast<float>(m_startX), static_cast<float>(m_startY), &gsx, &gsy);
        map->Add("gesture", m_id);
        map->Add("touch", m_device);
        map->Add("posX", rx);
        map->Add("posY", ry);
        map->Add("rawposX", x);
        map->Add("rawposY", y);
        map->Add("guiposX", gx);
        map->Add("guiposY", gy);
        map->Add("diffX", rx - r0x);
        map->Add("diffY", ry - r0y);
        map->Add("rawdiffX", x - x0);
        map->Add("rawdiffY", y - y0);
        map->Add("guidiffX", gx - g0x);
        map->Add("guidiffY", gy - g0y);
        map->Add("rawstartposX", m_startX);
        map->Add("rawstartposY", m_startY);
        map->Add("guistartposX", gsx);
        map->Add("guistartposY", gsy);
        map->Add("viewstartposX", sx);
        map->Add("viewstartposY", sy);
    }
    // A tap (or double tap) at (x, y), instances collected there afresh.
    void PostTap(int32_t subtype, int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t tapCount)
    {
        GestureMap map;
        BuildEventMap(&map, x, y, x0, y0);
        // A double tap passes 0 and gets no "tapcount" entry.
        if (tapCount > 0) map.Add("tapcount", tapCount);
        Gesture_CollectInstances(subtype, &m_instances, false, static_cast<float>(x), static_cast<float>(y));
        GesturePost(subtype, map, m_instances);
    }

    int32_t m_device;
    int32_t m_view = -1;
    int32_t m_curX = 0, m_curY = 0, m_prevX = 0, m_prevY = 0, m_startX = 0, m_startY = 0;
    int32_t m_dx = 0, m_dy = 0;
    int32_t m_tapCount = 0;
};

// Follows a held finger from drag start to drag end, with a flick added when the release is fast
// enough. Instances are chosen once under the starting point, so the dragged ones keep receiving
// events after the finger has left them.
class DragGesture : public SingleTouchGesture
{
  public:
    DragGesture(int64_t now, int32_t device, int32_t x, int32_t y) : SingleTouchGesture(3, now, device, x, y, x, y) {}
    void Update(int64_t now) override
    {
        UpdateTouch();
        if (m_state == 0)
        {
            GestureMap map;
            BuildEventMap(&map, m_startX, m_startY, m_startX, m_startY);
            const float sx = static_cast<float>(m_startX), sy = static_cast<float>(m_startY);
            // One list serves the four drag subtypes. It may name instances that lack the subtype
            // being posted; the dispatch checks for the event before performing it.
            Gesture_CollectInstances(GESTURE_DRAG_START, &m_instances, false, sx, sy);
            for (int32_t s : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK})
                Gesture_CollectInstances(s, &m_instances, true, sx, sy);
            GesturePost(GESTURE_DRAG_START, map, m_instances);
            m_state = 1;
            // The start event reports the starting point with zero differences. Movement is
            // reported from the next pass on.
            return;
        }
        if (Held())
        {
            // A finger held still posts nothing.
            if (m_curX == m_prevX && m_curY == m_prevY) return;
            GestureMap map;
            BuildEventMap(&map, m_curX, m_curY, m_prevX, m_prevY);
            GesturePost(GESTURE_DRAGGING, map, m_instances);
            return;
        }
        // Release. UpdateTouch left the last held step in place, so speed is that step over the
        // time since the previous pass. A step of 30 pixels over 20 ms gives 1500 pixels per
        // second, or 15 inches per second at 100 DPI.
        const double t = static_cast<double>(now - m_lastUpdate) / 1000000.0;
        int32_t vx = 0, vy = 0;
        if (t != 0)
        {
            vx = static_cast<int32_t>((m_curX - m_prevX) / t);
            vy = static_cast<int32_t>((m_curY - m_prevY) / t);
        }
        const float ix = static_cast<float>(vx) / Display_GetDPIX(), iy = static_cast<float>(vy) / Display_GetDPIY();
        const bool flick = std::sqrt(ix * ix + iy * iy) > g_gestureSettings.flickSpeed;
        GestureMap map;
        BuildEventMap(&map, m_curX, m_curY, m_prevX, m_prevY);
        map.Add("isflick", flick ? 1 : 0);
        GesturePost(GESTURE_DRAG_END, map, m_instances);
        if (flick)
        {
            GestureMap flickMap;
            BuildEventMap(&flickMap, m_curX, m_curY, m_prevX, m_prevY);
            // Adds the instances under the release point to those chosen at the start. The drag
            // end event is already posted with its own copy and does not gain them.
            Gesture_CollectInstances(GESTURE_FLICK, &m_instances, true, static_cast<float>(m_curX),
                                     static_cast<float>(m_curY));
            GesturePost(GESTURE_FLICK, flickMap, m_instances);
        }
        m_state = -1;
    }
};

// Follows the second press of a possible double tap. A release while it is still waiting makes the
// double tap; holding too long or moving makes it give up.
class DoubleTapGesture : public SingleTouchGesture
{
  public:
    DoubleTapGesture(int64_t now, int32_t device, int32_t x, int32_t y) : SingleTouchGesture(2, now, device, x, y, x, y) {}
    void Update(int64_t now) override
    {
        UpdateTouch();
        if (Held())
        {
            if (Waiting(now)) return;
            // With `tapCount` off, the TapGesture that led here has ended without posting its tap,
            // so that tap is posted now and the press goes on as a drag. With it on, the
            // TapGesture is still running and does both itself, and doing them here would double
            // them.
            if (!g_gestureSettings.tapCount)
            {
                GestureAdd<DragGesture>(now, m_device, m_startX, m_startY);
                PostTap(GESTURE_TAP, m_startX, m_startY, m_prevX, m_prevY, 1);
            }
        }
        else
        {
            PostTap(GESTURE_DOUBLE_TAP, m_curX, m_curY, m_prevX, m_prevY, 0);
        }
        m_state = -1;
    }
};

// Runs from the release of a first press. With `tapCount` off, a tap is held back until no second
// press can turn it into a double tap. With it on, a tap is posted at once with a running count,
// and the states are 0 for the first tap, 1 for waiting on another press and 2 for that press
// being held.
class TapGesture : public SingleTouchGesture
{
  public:
    TapGesture(int64_t now, int32_t device, int32_t x, int32_t y, int32_t startX, int32_t startY)
        : SingleTouchGesture(1, now, device, x, y, startX, startY)
    {
    }
    // Down again near the start position.
    bool Near() const
    {
        const float x = static_cast<float>(m_curX - m_startX) / Display_GetDPIX();
        const float y = static_cast<float>(m_curY - m_startY) / Display_GetDPIY();
        return std::sqrt(x * x + y * y) < g_gestureSettings.doubleTapDistance;
    }
    // Counted from the creation of this recogniser at the release, or from the latest restart of
    // `m_startTime` in the counting mode.
    bool InTime(int64_t now) const { return now - m_startTime <= g_gestureSettings.doubleTapTime; }
    void Update(int64_t now) override
    {
        UpdateTouch();
        if (!g_gestureSettings.tapCount)
        {
            if (InTime(now))
            {
                // Still up and within the time: a second press may yet come, so nothing is
                // decided.
                if (!Held()) return;
                if (Near())
                {
                    // The tap passes to the double tap unposted, and this recogniser ends.
                    GestureAdd<DoubleTapGesture>(now, m_device, m_curX, m_curY);
                    m_state = -1;
                    return;
                }
            }
            // Reached when the time has run out or the new press is too far away: it was a single
            // tap.
            PostTap(GESTURE_TAP, m_curX, m_curY, m_prevX, m_prevY, 1);
            m_state = -1;
            return;
        }
        switch (m_state)
        {
        case 0:
            m_tapCount = 1;
            PostTap(GESTURE_TAP, m_curX, m_curY, m_prevX, m_prevY, m_tapCount);
            // The wait for the next press starts again after each counted tap, so a series may
            // last longer than `doubleTapTime` in total.
            m_startTime = now;
            m_state = 1;
            break;
        case 1:
            if (InTime(now))
            {
                if (!Held()) return;
                if (Near())
                {
                    m_startTime = now;
                    m_state = 2;
                    // Added for the second press alone, to run beside this recogniser. On release
                    // this one posts a tap with count 2 and the other posts the double tap; a
                    // third press raises the count without another double tap.
                    if (m_tapCount == 1) GestureAdd<DoubleTapGesture>(now, m_device, m_curX, m_curY);
                    return;
                }
            }
            // The series ends without an event, as its taps were posted when they happened.
            m_state = -1;
            break;
        case 2:
            if (Held())
            {
                if (Waiting(now)) return;
                // The press was held too long or moved, so it becomes a drag and is not counted as
                // a tap.
                GestureAdd<DragGesture>(now, m_device, m_startX, m_startY);
                m_state = -1;
                return;
            }
            ++m_tapCount;
            PostTap(GESTURE_TAP, m_curX, m_curY, m_prevX, m_prevY, m_tapCount);
            m_startTime = now;
            m_state = 1;
            break;
        default:
            break;
        }
    }
};

// First stage of a press, which posts no events itself. Released while waiting it becomes a tap;
// held past `dragTime` or moved it becomes a drag. The successor is appended to the list and gets
// its first Update in the same pass.
class TouchDownGesture : public SingleTouchGesture
{
  public:
    TouchDownGesture(int64_t now, int32_t device, int32_t x, int32_t y) : SingleTouchGesture(0, now, device, x, y, x, y) {}
    void Update(int64_t now) override
    {
        UpdateTouch();
        if (Held())
        {
            if (Waiting(now)) return;
            GestureAdd<DragGesture>(now, m_device, m_startX, m_startY);
        }
        else
        {
            GestureAdd<TapGesture>(now, m_device, m_curX, m_curY, m_startX, m_startY);
        }
        m_state = -1;
    }
};

// Base of pinch and rotate. It refers to its touches by id and keeps copies of their last samples,
// so the end event can still report both fingers after a release.
class TwoTouchGesture : public GestureRecognizer
{
  public:
    TwoTouchGesture(int32_t kind, int64_t now, const GestureTouch& a, const GestureTouch& b)
        : GestureRecognizer(kind, now), m_touchA(a.id), m_touchB(b.id), m_deviceA(a.device), m_deviceB(b.device)
    {
    }
    bool IsForDevice(int32_t device) const override { return device == m_deviceA || device == m_deviceB; }
    bool UsesTouch(int32_t id) const override { return id == m_touchA || id == m_touchB; }
    int32_t TouchCount() const override { return 2; }

    // The latest samples of both touches; false when either is released or gone.
    bool Fingers(const GestureSample** a, const GestureSample** b)
    {
        GestureTouch* ta = GestureFindTouch(m_touchA);
        GestureTouch* tb = GestureFindTouch(m_touchB);
        m_bGone = tb == nullptr;
        // The copies are refreshed before the release check, so even a call that returns false
        // leaves the latest known positions for the closing event.
        if (ta != nullptr && ta->Count() > 0) m_lastA = ta->Latest();
        if (tb != nullptr && tb->Count() > 0) m_lastB = tb->Latest();
        if (ta == nullptr || tb == nullptr || ta->released || tb->released || ta->Count() == 0 || tb->Count() == 0)
            return false;
        // Compares raw pixels with the sample before, so a finger resting in place does not count
        // as moved.
        m_movedA = ta->Count() > 1 && (ta->Back(1).rawX != m_lastA.rawX || ta->Back(1).rawY != m_lastA.rawY);
        m_movedB = tb->Count() > 1 && (tb->Back(1).rawX != m_lastB.rawX || tb->Back(1).rawY != m_lastB.rawY);
        *a = &m_lastA;
        *b = &m_lastB;
        return true;
    }
    // Fixes the midpoint and its view once, at the start; it does not follow the fingers. Raw x
    // values of 100 and 301 give 200.5.
    void Fix(const GestureSample& a, const GestureSample& b)
    {
        m_midX = (static_cast<float>(a.rawX) + static_cast<float>(b.rawX)) / 2;
        m_midY = (static_cast<float>(a.rawY) + static_cast<float>(b.rawY)) / 2;
        m_view = GR_View_FindAtWindowPoint(m_midX, m_midY);
    }
    // `first` restarts the list and the others add to it. Later events of the gesture reuse this
    // list, so a subtype that should reach its instances has to be named here.
    void Collect(int32_t first, std::initializer_list<int32_t> more)
    {
        Gesture_CollectInstances(first, &m_instances, false, m_midX, m_midY);
        for (int32_t s : more)
            Gesture_CollectInstances(s, &m_instances, true, m_midX, m_midY);
    }
    // The 23 entries: the fingers, then the fixed point under `prefix` and the two values.
    void Post(int32_t subtype, const char* const keys[8], float relative, float absolute)
    {
        GestureMap map;
        map.Add("gesture", m_id);
        map.Add("touch1", m_deviceA);
        map.Add("touch2", m_bGone ? -1 : m_deviceB);
        const GestureSample* fingers[2] = {&m_lastA, &m_lastB};
        static const char* const kFingerKeys[2][6] = {{"posX1", "posY1", "rawposX1", "rawposY1", "guiposX1", "guiposY1"},
                                                      {"posX2", "posY2", "rawposX2", "rawposY2", "guiposX2", "guiposY2"}};
        for (int32_t f = 0; f < 2; ++f)
        {
            const float x = static_cast<float>(fingers[f]->rawX), y = static_cast<float>(fingers[f]->rawY);
            float rx, ry, gx, gy;
            GestureWindowToRoom(m_view, x, y, &rx, &ry);
            Display_ToGUI(x, y, &gx, &gy);
            const double values[6] = {rx, ry, x, y, gx, gy};
            for (int32_t k = 0; k < 6; ++k)
                map.Add(kFingerKeys[f][k], values[k]);
        }
        float rx, ry, gx, gy;
        GestureWindowToRoom(m_view, m_midX, m_midY, &rx, &ry);
        Display_ToGUI(m_midX, m_midY, &gx, &gy);
        // The order must match the `keys` array: room, raw and GUI coordinates of the fixed point,
        // then the relative and absolute value.
        const double values[8] = {rx, ry, m_midX, m_midY, gx, gy, relative, absolute};
        for (int32_t k = 0; k < 8; ++k)
            map.Add(keys[k], values[k]);
        GesturePost(subtype, map, m_instances);
    }

    int32_t m_touchA, m_touchB, m_deviceA, m_deviceB;
    GestureSample m_lastA, m_lastB;
    bool m_bGone = false, m_movedA = false, m_movedB = false;
    float m_midX = 0, m_midY = 0;
    float m_startValue = 0, m_previousValue = 0;
    int32_t m_view = -1;
};

// In inches, with each axis already scaled by its own DPI.
float GestureDistance(const GestureSample& a, const GestureSample& b)
{
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Reports the changing distance between two fingers as ratios. From 2 inches to 2.5 both values
// are 1.25 and pinch out is posted; on to 2.25 the relative value is 0.9, the absolute 1.125, and
// pinch in is posted.
class PinchGesture : public TwoTouchGesture
{
  public:
    PinchGesture(int64_t now, const GestureTouch& a, const GestureTouch& b) : TwoTouchGesture(4, now, a, b) {}
    void Update(int64_t) override
    {
        static const char* const kKeys[8] = {"midpointX",    "midpointY",    "rawmidpointX",  "rawmidpointY",
                                             "guimidpointX", "guimidpointY", "relativescale", "absolutescale"};
        const GestureSample *a = nullptr, *b = nullptr;
        const bool down = Fingers(&a, &b);
        if (m_state == 0)
        {
            // A finger lifted before the first Update ends the gesture silently, as no start event
            // has been posted that would need a matching end.
            if (!down)
            {
                m_state = -1;
                return;
            }
            Fix(*a, *b);
            Collect(GESTURE_PINCH_IN, {GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END});
            m_startValue = m_previousValue = GestureDistance(*a, *b);
            Post(GESTURE_PINCH_START, kKeys, 1, 1);
            m_state = 1;
            return;
        }
        if (!down)
        {
            Post(GESTURE_PINCH_END, kKeys, 1, 1);
            m_state = -1;
            return;
        }
        if (!m_movedA && !m_movedB) return;
        // Keeps the divisor of the relative scale above zero.
        if (!(m_previousValue > 0)) return;
        const float d = GestureDistance(*a, *b);
        const float relative = d / m_previousValue;
        m_previousValue = d;
        const float absolute = m_startValue > 0 ? d / m_startValue : 1;
        // A ratio of exactly 1, as when both fingers shift in parallel, posts neither event.
        if (relative > 1) Post(GESTURE_PINCH_OUT, kKeys, relative, absolute);
        if (relative < 1) Post(GESTURE_PINCH_IN, kKeys, relative, absolute);
    }
};

// Reports the turn of the line between two fingers. The turn is summed in radians and converted to
// degrees when posted.
class RotateGesture : public TwoTouchGesture
{
  public:
    RotateGesture(int64_t now, const GestureTouch& a, const GestureTouch& b) : TwoTouchGesture(5, now, a, b) {}
    void Update(int64_t) override
    {
        static const char* const kKeys[8] = {"pivotX",    "pivotY",    "rawpivotX",     "rawpivotY",
                                             "guipivotX", "guipivotY", "relativeangle", "absoluteangle"};
        const GestureSample *a = nullptr, *b = nullptr;
        const bool down = Fingers(&a, &b);
        if (m_state == 0)
        {
            if (!down)
            {
                m_state = -1;
                return;
            }
            Fix(*a, *b);
            Collect(GESTURE_ROTATING, {GESTURE_ROTATE_START, GESTURE_ROTATE_END});
            float angle = 0;
            if (GestureAngle(a->x, a->y, b->x, b->y, &angle)) m_startValue = m_previousValue = angle;
            Post(GESTURE_ROTATE_START, kKeys, 0, 0);
            m_state = 1;
            return;
        }
        if (!down)
        {
            Post(GESTURE_ROTATE_END, kKeys, 0, m_accumulated * kGestureDegrees);
            m_state = -1;
            return;
        }
        float angle = 0;
        // Fingers on one point have no angle, and an unchanged angle is no turn; neither posts an
        // event.
        if (!GestureAngle(a->x, a->y, b->x, b->y, &angle) || angle == m_previousValue) return;
        const float step = GestureTurn(angle, m_previousValue);
        // Adding up short turns lets the absolute angle run past 360 degrees, which comparing with
        // the starting angle could not do. A step from 6.2 to 0.1 radians adds about 10.5 degrees.
        m_accumulated += step;
        m_previousValue = angle;
        Post(GESTURE_ROTATING, kKeys, step * kGestureDegrees, m_accumulated * kGestureDegrees);
    }

    float m_accumulated = 0;
};

// ---- Starting recognisers ------------------------------------------------------------------------

bool GestureAnyForDevice(int32_t device)
{
    // Two-touch recognisers count as well, so a device taking part in a pinch or rotate does not
    // begin a new touch down.
    for (auto& r : g_gestures.recognizers)
        if (r->IsForDevice(device)) return true;
    return false;
}

// Some recogniser of `kind` uses both touches, or some two-touch recogniser uses exactly one.
bool GesturePairTaken(int32_t kind, int32_t a, int32_t b)
{
    for (auto& r : g_gestures.recognizers)
    {
        if (r->TouchCount() != 2) continue;
        const bool ua = r->UsesTouch(a), ub = r->UsesTouch(b);
        // With a pinch on touches 3 and 4, another pinch on that pair is refused but a rotate is
        // allowed. A pair of 3 and 5 is refused for both kinds, because it shares one finger with
        // the running pinch.
        if ((r->m_kind == kind && ua && ub) || ua != ub) return true;
    }
    return false;
}

// Judges movement from where each touch began to its latest sample. At least one finger must have
// gone further than `pinchDistance`, and the movement must run along the line joining the fingers.
bool GesturePinchStarts(const GestureTouch& a, const GestureTouch& b)
{
    const GestureSample &la = a.Latest(), &lb = b.Latest();
    const float dax = la.x - a.start.x, day = la.y - a.start.y;
    const float dbx = lb.x - b.start.x, dby = lb.y - b.start.y;
    const float pd2 = g_gestureSettings.pinchDistance * g_gestureSettings.pinchDistance;
    const float da2 = dax * dax + day * day, db2 = dbx * dbx + dby * dby;
    if (!(da2 > pd2) && !(db2 > pd2)) return false;
    const float da = std::sqrt(da2), db = std::sqrt(db2);
    // Unit vector from touch a to touch b. The zero checks here and below avoid dividing by a zero
    // length when fingers meet or one has not moved.
    float nx = lb.x - la.x, ny = lb.y - la.y;
    const float nl = std::sqrt(nx * nx + ny * ny);
    nx = nl > 0 ? nx / nl : 0;
    ny = nl > 0 ? ny / nl : 0;
    const float max = da > 0 ? dax / da : 0, may = da > 0 ? day / da : 0;
    const float mbx = db > 0 ? dbx / db : 0, mby = db > 0 ? dby / db : 0;
    // `e` is the cosine between a's movement and the direction to b, and `f` the same for b
    // towards a. A value of 1 means heading straight for the other finger, -1 straight away from
    // it.
    const float e = max * nx + may * ny;
    const float f = -(mbx * nx + mby * ny);
    const float cT = std::cos(g_gestureSettings.pinchAngleTowards / kGestureDegrees);
    const float cA = std::cos(g_gestureSettings.pinchAngleAway / kGestureDegrees);
    // Accepts a heading within `pinchAngleTowards` degrees of the other finger, or within
    // `pinchAngleAway` degrees of directly away from it.
    auto qualifies = [cT, cA](float v) { return v > cT || v < -cA; };
    // A finger that moved less than 0.001 inch has no useful direction, so the other one decides
    // alone.
    if (da < 0.001f || db < 0.001f) return db >= 0.001f ? qualifies(f) : qualifies(e);
    // When both moved, their directions must differ by more than 135 degrees. Fingers closing in
    // on each other give a product of -1 and pass; two fingers swiping the same way give 1 and
    // fail.
    return max * mbx + may * mby < -std::cos(45.0f / kGestureDegrees) && (qualifies(e) || qualifies(f));
}

// Walks both histories back from the latest samples within the rotate window, summing the turn of
// the finger angle until its direction changes.
bool GestureRotationStarts(const GestureTouch& a, const GestureTouch& b, int64_t now)
{
    // Start of the window. The samples walked must reach back at least this far, so a pair of
    // fresh touches cannot start a rotation, however fast they turn.
    const int64_t w = now - g_gestureSettings.rotateTime;
    const float needed = g_gestureSettings.rotateAngle / kGestureDegrees;
    const int32_t na = a.Count(), nb = b.Count();
    int32_t ia = 0, ib = 0;
    float h = 0, previous = 0;
    bool first = true;
    int64_t oldest = now;
    while (ia < na && ib < nb)
    {
        const GestureSample &sa = a.Back(ia), &sb = b.Back(ib);
        oldest = std::min(oldest, std::min(sa.time, sb.time));
        float theta = 0;
        // Fingers on one point give no angle: the pair of samples is skipped.
        if (GestureAngle(sa.x, sa.y, sb.x, sb.y, &theta))
        {
            if (!first)
            {
                const float v = h + GestureTurn(theta, previous);
                // The walk stops when the running sum would change sign. From 0.3 a turn of -0.1
                // leaves 0.2 and the walk goes on, while -0.4 would give -0.1 and the 0.3 reached
                // so far is judged. A sum of 0 stops nothing, so the first turn may go either way.
                if (h * v < 0) return std::fabs(h) > needed && oldest <= w;
                h = v;
            }
            previous = theta;
            first = false;
        }
        // The first pair older than the window is the last one taken, so the walk spans it.
        if (sa.time < w && sb.time < w) break;
        // Steps back in the history whose sample is later, or in both when the times are equal.
        // This keeps the paired samples close in time even if the touches began at different
        // moments.
        if (sa.time >= sb.time) ++ia;
        if (sb.time >= sa.time) ++ib;
    }
    return std::fabs(h) > needed && oldest <= w;
}

// Runs after finished recognisers are removed, so they no longer block their device. What is added
// here gets its first Update in the next pass.
void GestureStartRecognizers(int64_t now)
{
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device)
        if (IO_ButtonDown(1, device) && !GestureAnyForDevice(device))
            GestureAdd<TouchDownGesture>(now, device, Device_GetRawX(device), Device_GetRawY(device));
    const size_t count = g_gestures.touches.size();
    // The pair check is repeated after each addition, so a pinch just started already keeps a
    // third finger from pairing with one of its two.
    for (int32_t kind : {4, 5})
        for (size_t i = 0; i < count; ++i)
            for (size_t j = i + 1; j < count; ++j)
            {
                const GestureTouch& a = *g_gestures.touches[i];
                const GestureTouch& b = *g_gestures.touches[j];
                if (a.released || b.released || a.Count() == 0 || b.Count() == 0) continue;
                if (GesturePairTaken(kind, a.id, b.id)) continue;
                if (kind == 4 && GesturePinchStarts(a, b)) GestureAdd<PinchGesture>(now, a, b);
                if (kind == 5 && GestureRotationStarts(a, b, now)) GestureAdd<RotateGesture>(now, a, b);
            }
}

// Released touches are dropped at the start, one pass after being marked. In between, pinch and
// rotate can still find them and see the release.
void GestureUpdateTouches(int64_t now)
{
    auto& touches = g_gestures.touches;
    touches.erase(std::remove_if(touches.begin(), touches.end(), [](const auto& t) { return t->released; }),
                  touches.end());
    for (auto& t : touches)
    {
        if (IO_ButtonDown(1, t->device))
            t->AddSample(now, Device_GetRawX(t->device), Device_GetRawY(t->device));
        else
        {
            t->released = true;
            t->releaseTime = now;
        }
    }
    for (int32_t device = 0; device < IO_DEVICE_COUNT; ++device)
    {
        if (!IO_ButtonDown(1, device) || GestureTouchOfDevice(device) != nullptr) continue;
        auto t = std::make_unique<GestureTouch>();
        t->device = device;
        t->id = g_gestures.nextTouchId++;
        t->AddSample(now, Device_GetRawX(device), Device_GetRawY(device));
        // The first sample is kept separately because the ring overwrites its oldest entries
        // during a long press, and the pinch test needs the true starting point.
        t->start = t->Latest();
        touches.push_back(std::move(t));
    }
}

bool GestureGameUsesEvents()
{
    // Looks at the instance form and the global form of each subtype up to GESTURE_ROTATE_END; a
    // subtype numbered above that would not be noticed.
    for (int32_t s = 0; s <= GESTURE_ROTATE_END; ++s)
        if (ObjectLists_Get(EVENT_GESTURE, s).count > 0 ||
            ObjectLists_Get(EVENT_GESTURE, s + GESTURE_GLOBAL_OFFSET).count > 0)
            return true;
    return false;
}

// Performs the queued events in the order they were posted, first on the collected instances and
// then on those that define the global form, wherever they are.
void Gesture_DispatchEvents()
{
    // Works by index and keeps no reference into the event list while an event's code runs.
    for (size_t n = 0; n < g_gestures.events.size(); ++n)
    {
        const int64_t stamp = Instance_TakePassStamp();
        const int32_t subtype = g_gestures.events[n].subtype;
        g_EventMaps.eventData = g_gestures.events[n].map;
        for (size_t k = 0; k < g_gestures.events[n].instances.size(); ++k)
        {
            Instance* i = Instance_From(InstanceIdMap_Find(g_gestures.events[n].instances[k]));
            // Event code earlier in this pass may have removed or changed an instance, so the id
            // is looked up again. Instances created since the stamp was taken are passed over.
            if (i == nullptr || (i->m_instanceFlags & INSTANCE_SKIP_MASK) != 0 || Instance_CreatedDuringPass(i, stamp))
                continue;
            const CObject* object = Object_Get(i->m_objectIndex);
            // The list can mix instances collected for several subtypes, so the one being
            // performed is checked here.
            if (object != nullptr && object->HasEvent(EVENT_GESTURE, subtype))
                PerformEventOnInstance(i, i, EVENT_GESTURE, subtype);
        }
        ForEachListedInstance(EVENT_GESTURE, subtype + GESTURE_GLOBAL_OFFSET, INSTANCE_SKIP_MASK, stamp,
                              [subtype](Instance* i) {
                                  PerformEventOnInstance(i, i, EVENT_GESTURE, subtype + GESTURE_GLOBAL_OFFSET);
                              });
        // The map can no longer be reached through `eventData` once its event is over, though it
        // exists until the next update frees it.
        g_EventMaps.eventData = -1;
    }
}
} // namespace

// A reference to the live settings: a change applies from the next comparison, including for
// gestures already running.
GestureSettings& Gesture_Settings()
{
    return g_gestureSettings;
}

void Gesture_ResetSettings()
{
    g_gestureSettings = GestureSettings{};
}

// One pass of the gesture layer, and its order matters. The previous pass's maps go first, touches
// are refreshed before recognisers read them, and events are performed before finished recognisers
// are erased and new ones begun.
void Run_UpdateGestures()
{
    if (g_gestures.used < 0) g_gestures.used = GestureGameUsesEvents() ? 1 : 0;
    if (g_gestures.used == 0) return;
    GestureFreeEvents();
    const int64_t now = Timing_GetTime();
    GestureUpdateTouches(now);
    // Recognisers an update creates are appended and updated later in this same walk.
    for (size_t n = 0; n < g_gestures.recognizers.size(); ++n)
    {
        // The raw pointer stays valid if Update appends to the list, since only the vector of
        // owners moves.
        GestureRecognizer* r = g_gestures.recognizers[n].get();
        r->Update(now);
        r->m_lastUpdate = now;
    }
    Gesture_DispatchEvents();
    auto& list = g_gestures.recognizers;
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& r) { return r->m_state == -1; }), list.end());
    GestureStartRecognizers(now);
}

// Destroys the pending maps and forgets touches, recognisers and ids. The next update asks again
// whether gesture events are used. The settings are left alone; Gesture_ResetSettings handles
// those.
void Run_FreeGestures()
{
    GestureFreeEvents();
    g_gestures.spareEvents.clear();
    g_gestures.recognizers.clear();
    g_gestures.touches.clear();
    g_gestures.nextTouchId = 0;
    g_gestures.nextRecognizerId = 0;
    g_gestures.used = -1;
}

// Includes a touch released in the latest update, as it stays in the list until the next one.
int32_t Gesture_TouchCount()
{
    return static_cast<int32_t>(g_gestures.touches.size());
}

int32_t Gesture_RecognizerCount()
{
    return static_cast<int32_t>(g_gestures.recognizers.size());
}
