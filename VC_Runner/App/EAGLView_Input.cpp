/*
 * Turns the host's event stream into device positions, button words, key events and touch records.
 * DispatchHostEvents drains the stream and keeps the list of live touches, which the slots share
 * through a shared_ptr; the handlers fill slots and claim devices at once, while an ending only
 * changes the shared touch's phase. Touch_ProcessSlots later reads those phases, writes the
 * records and frees slots and devices. Slots, the device map and the content scale sit in the one
 * g_touch, shared by all views. The dispatch belongs before the slot pass, so that a change
 * reaches the same tick.
 */
#include <algorithm>

#include "App/EAGLView.h"
#include "App/RunnerKeyboardController.h"
#include "App/iPad_RunnerAppDelegate.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "IO/IO_VirtualKey.h"
#include "host/Input.h"
#include "host/Window.h"

namespace
{
// In use while it carries the tap flag or holds a touch. The other flag bits do not count: an
// ended touch leaves its active and touch bits behind, and the slot is free all the same.
struct TouchSlot
{
    uint32_t flags = 0;
    double x = 0, y = 0;
    std::shared_ptr<ViewTouch> touch;
    int32_t stationaryFrames = 0;
    uint32_t extraButtons = 0;

    bool Free() const { return (flags & TOUCH_SLOT_TAP) == 0 && touch == nullptr; }
};

struct TouchState
{
    float contentScale = 1.0f;
    TouchSlot slots[TOUCH_SLOT_COUNT];
    // Slot driving each device. -1 has to be written out per device, since 0 is a real slot and
    // any entry without an initialiser would become 0.
    int32_t deviceSlot[IO_DEVICE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
TouchState g_touch;

// Ids of the touches the mouse buttons make, apart from any finger's.
constexpr int64_t kTouchMouseIdBase = INT64_MIN;
constexpr uint32_t kTouchButtonsHeld = IO_BUTTONS_HELD;

int32_t TouchFirstFreeSlot()
{
    for (int32_t s = 0; s < TOUCH_SLOT_COUNT; ++s)
        if (g_touch.slots[s].Free()) return s;
    return -1;
}

int32_t TouchFirstFreeDevice()
{
    // The lowest free number wins, so a lone finger gets device 0 and acts as the mouse.
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        if (g_touch.deviceSlot[d] < 0) return d;
    return -1;
}

int32_t TouchDeviceOfSlot(int32_t slot)
{
    for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        if (g_touch.deviceSlot[d] == slot) return d;
    // Also the answer for a slot that found all devices taken or that holds an extra-button press.
    return -1;
}

// A device taken by a touch shows button 1 held from a touch, unless a button is held already.
void TouchPressDevice(int32_t device, bool always)
{
    const uint32_t word = IO_GetDeviceButtonWord(device);
    if (always || (word & kTouchButtonsHeld) == 0) IO_SetDeviceButtonWord(device, word | 1u | IO_BUTTON_TOUCH);
}

void TouchReleaseDevice(int32_t device)
{
    if (device < 0) return;
    g_touch.deviceSlot[device] = -1;
    IO_SetDeviceButtonWord(device, IO_GetDeviceButtonWord(device) & ~kTouchButtonsHeld);
}

bool TouchPhaseOver(const ViewTouch& t)
{
    return t.phase == ViewTouchPhase::Ended || t.phase == ViewTouchPhase::Cancelled;
}

int32_t TouchPixels(double points, float scale)
{
    // The fraction of a point is dropped before scaling, then the product is cut again: 10.7 at
    // scale 1.5 gives 10, then 15. Touch and tap begins scale first and get 16 from the same
    // input.
    return static_cast<int32_t>(static_cast<float>(static_cast<int32_t>(points)) * scale);
}

// One run of consecutive usages mapped to consecutive key codes: usage 6 in the first row gives 65
// + 2 = 67.
struct TouchKeyMapRow
{
    int32_t firstUsage, lastUsage;
    int32_t firstKey;
    int32_t character; // -1: the key's own character; -2: the digit of the keypad key
};

// HID usages to engine key codes (ranges map in order).
constexpr TouchKeyMapRow kTouchKeyMapRows[] = {
    {4, 29, 65, -1},     // A..Z
    {30, 38, 49, -1},    // 1..9
    {39, 39, 48, -1},    // 0
    {40, 40, 13, 0},     // Return
    {158, 158, 13, 0},   // Return2
    {41, 41, 27, 0},     // Escape
    {42, 42, 8, 0},      // Backspace
    {43, 43, 9, 9},      // Tab
    {44, 44, 32, -1},    // Space
    {49, 49, 220, -1},   // Backslash
    {100, 100, 220, -1}, // non-US backslash
    {51, 51, 186, -1},   // Semicolon
    {52, 52, 192, -1},   // Quote
    {54, 54, 188, -1},   // Comma
    {55, 55, 190, -1},   // Period
    {56, 56, 191, -1},   // Slash
    {58, 69, 112, 0},    // F1..F12
    {73, 73, 45, 0},     // Insert
    {74, 74, 36, 0},     // Home
    {75, 75, 33, 0},     // Page Up
    {76, 76, 46, 0},     // Delete forward
    {77, 77, 35, 0},     // End
    {78, 78, 34, 0},     // Page Down
    {79, 79, 39, 0},     // Right
    {80, 80, 37, 0},     // Left
    {81, 81, 40, 0},     // Down
    {82, 82, 38, 0},     // Up
    {84, 84, 111, -1},   // Keypad /
    {85, 85, 106, -1},   // Keypad *
    {86, 86, 109, -1},   // Keypad -
    {87, 87, 107, -1},   // Keypad +
    {88, 88, 13, 13},    // Keypad Enter
    {89, 97, 97, -2},    // Keypad 1..9
    {98, 98, 96, -2},    // Keypad 0
    {99, 99, 110, -1},   // Keypad .
    {224, 224, 162, 0},  // Left Control
    {225, 225, 160, 0},  // Left Shift
    {226, 226, 164, 0},  // Left Alt
    {228, 228, 163, 0},  // Right Control
    {229, 229, 161, 0},  // Right Shift
    {230, 230, 165, 0},  // Right Alt
};

// kind 0 down, 1 up; key-ups carry no character (it was typed when the key went down).
bool TouchPostPresses(const std::vector<ViewPress>& presses, int32_t kind)
{
    bool any = false;
    for (const ViewPress& p : presses)
    {
        if (!p.hasKey) continue;
        // Set before the mapping, so a press whose key is not mapped still makes the event
        // consumed.
        any = true;
        int32_t key = 0, character = 0;
        if (!EAGLView_MapKey(p.usage, p.character, &key, &character)) continue;
        IO_PostKeyEvent(kind, key, kind == 0 ? character : 0);
    }
    return any;
}
} // namespace

bool EAGLView_MapKey(int32_t usage, int32_t keyCharacter, int32_t* engineKey, int32_t* character)
{
    // The first row containing the usage decides. Keypad usage 91 gives key 97 + 2 = 99 and
    // character '0' + 3, which is '3'; usage 98 gives key 96 and '0'.
    for (const TouchKeyMapRow& row : kTouchKeyMapRows)
    {
        if (usage < row.firstUsage || usage > row.lastUsage) continue;
        *engineKey = row.firstKey + (usage - row.firstUsage);
        if (row.character == -1)
            *character = keyCharacter;
        else if (row.character == -2)
            *character = '0' + (*engineKey - 96);
        else
            *character = row.character;
        return true;
    }
    // A key outside the table is still passed on for what it types, with key code 0. Without a
    // character either, nothing is reported and the outputs are left untouched.
    if (keyCharacter == 0) return false;
    *engineKey = 0;
    *character = keyCharacter;
    return true;
}

void EAGLView_SetContentScale(float scale)
{
    // Zero, negative and NaN scales are ignored, keeping the previous one.
    if (scale > 0) g_touch.contentScale = scale;
}

float EAGLView_GetContentScale()
{
    return g_touch.contentScale;
}

void Touch_ClearSlots()
{
    // Slots and device map are reset together: a device still pointing at an emptied slot would
    // count as held. The devices' button words are not changed here.
    for (TouchSlot& s : g_touch.slots)
        s = TouchSlot{};
    for (int32_t& d : g_touch.deviceSlot)
        d = -1;
}

TouchSlotInfo Touch_GetSlot(int32_t slot)
{
    TouchSlotInfo info;
    if (slot < 0 || slot >= TOUCH_SLOT_COUNT) return info;
    const TouchSlot& s = g_touch.slots[slot];
    info.flags = s.flags;
    info.x = s.x;
    info.y = s.y;
    info.hasTouch = s.touch != nullptr;
    info.stationaryFrames = s.stationaryFrames;
    info.extraButtons = s.extraButtons;
    return info;
}

int32_t Touch_GetDeviceSlot(int32_t device)
{
    return device >= 0 && device < IO_DEVICE_COUNT ? g_touch.deviceSlot[device] : -1;
}

bool Touch_DeviceHeld(int32_t device)
{
    return Touch_GetDeviceSlot(device) >= 0;
}

void EAGLView::updateMousePos(int32_t device, int32_t x, int32_t y)
{
    // Device 0's raw position is the mouse position as well.
    Device_SetRawPosition(device, x, y);
}

void EAGLView::touchesBegan(const std::vector<std::shared_ptr<ViewTouch>>& touches, uint32_t buttonMask)
{
    const double scale = g_touch.contentScale;
    for (const std::shared_ptr<ViewTouch>& t : touches)
    {
        // Only touches that are just beginning take a slot, so a list holding older ones does not
        // claim a second slot for them.
        if (t == nullptr || t->phase != ViewTouchPhase::Began) continue;
        const int32_t slot = TouchFirstFreeSlot();
        // Every slot is taken, so the touches after this one could not be placed either.
        if (slot < 0) return;
        TouchSlot& s = g_touch.slots[slot];
        if (buttonMask >= 2)
        {
            // A button other than the primary: held on device 0 while nothing else is.
            s.flags = 0;
            // Bits 1 to 4 only, the buttons other than the primary: a mask of 3 gives 2. Nonzero
            // extraButtons is what sends the slot down its own path in the slot pass.
            s.extraButtons = buttonMask & 0x1Eu;
            s.touch = t;
            const uint32_t word = IO_GetDeviceButtonWord(0);
            if ((word & kTouchButtonsHeld) == 0)
                IO_SetDeviceButtonWord(0, (word | s.extraButtons) & ~IO_BUTTON_TOUCH);
            continue;
        }
        s.flags = TOUCH_SLOT_ACTIVE | TOUCH_SLOT_TOUCH | TOUCH_SLOT_NEW;
        s.touch = t;
        s.x = t->x;
        s.y = t->y;
        s.stationaryFrames = 0;
        s.extraButtons = 0;
        const int32_t device = TouchFirstFreeDevice();
        // With all devices taken the touch keeps its slot and is still reported, with device -1.
        if (device < 0) continue;
        g_touch.deviceSlot[device] = slot;
        TouchPressDevice(device, false);
        updateMousePos(device, static_cast<int32_t>(t->x * scale), static_cast<int32_t>(t->y * scale));
    }
}

void EAGLView::touchesMoved(const std::vector<std::shared_ptr<ViewTouch>>& touches)
{
    const float scale = g_touch.contentScale;
    for (const std::shared_ptr<ViewTouch>& t : touches)
    {
        if (t == nullptr) continue;
        for (int32_t d = 0; d < IO_DEVICE_COUNT; ++d)
        {
            const int32_t slot = g_touch.deviceSlot[d];
            if (slot < 0 || g_touch.slots[slot].touch != t) continue;
            TouchSlot& s = g_touch.slots[slot];
            s.stationaryFrames = 0;
            s.x = t->x;
            s.y = t->y;
            updateMousePos(d, TouchPixels(t->x, scale), TouchPixels(t->y, scale));
        }
    }
}

void EAGLView::recordTapGesture(double x, double y)
{
    // A tap is accepted only with every slot free, which is why it can take slot 0 without a
    // search.
    for (const TouchSlot& s : g_touch.slots)
        if (!s.Free()) return;
    TouchSlot& s = g_touch.slots[0];
    s.flags = TOUCH_SLOT_ACTIVE | TOUCH_SLOT_TAP | TOUCH_SLOT_TOUCH | TOUCH_SLOT_NEW;
    s.touch.reset();
    s.x = x;
    s.y = y;
    s.stationaryFrames = 0;
    s.extraButtons = 0;
    const int32_t device = TouchFirstFreeDevice();
    if (device < 0) return;
    g_touch.deviceSlot[device] = 0;
    TouchPressDevice(device, true);
    const double scale = g_touch.contentScale;
    updateMousePos(device, static_cast<int32_t>(x * scale), static_cast<int32_t>(y * scale));
}

bool EAGLView::pressesBegan(const std::vector<ViewPress>& presses)
{
    return TouchPostPresses(presses, 0);
}

bool EAGLView::pressesEnded(const std::vector<ViewPress>& presses)
{
    return TouchPostPresses(presses, 1);
}

bool EAGLView::pressesCancelled(const std::vector<ViewPress>& presses)
{
    return TouchPostPresses(presses, 1);
}

int32_t Touch_ProcessSlots()
{
    // Records are written from index 0 without gaps, at most one per slot, so the array needs room
    // for TOUCH_SLOT_COUNT.
    PendingTouchRecord* records = VirtualKey_PendingTouchRecords();
    const float scale = g_touch.contentScale;
    int32_t written = 0;
    auto report = [&](int32_t slot) {
        const TouchSlot& s = g_touch.slots[slot];
        PendingTouchRecord& r = records[written++];
        r.state = static_cast<int32_t>(s.flags);
        r.x = TouchPixels(s.x, scale);
        r.y = TouchPixels(s.y, scale);
        r.device = TouchDeviceOfSlot(slot);
    };
    for (int32_t slot = 0; slot < TOUCH_SLOT_COUNT; ++slot)
    {
        TouchSlot& s = g_touch.slots[slot];
        // A tap has no touch whose end could be seen, so the new flag times it: the first pass
        // reports it and clears the flag, the second releases the device. The button is thus held
        // from one pass to the next.
        if ((s.flags & TOUCH_SLOT_TAP) != 0)
        {
            if ((s.flags & TOUCH_SLOT_NEW) != 0)
            {
                s.flags &= ~TOUCH_SLOT_NEW;
                report(slot);
            }
            else
            {
                TouchReleaseDevice(TouchDeviceOfSlot(slot));
                s.flags = 0;
            }
            continue;
        }
        if (s.extraButtons != 0)
        {
            if (s.touch != nullptr && TouchPhaseOver(*s.touch))
            {
                IO_SetDeviceButtonWord(0, IO_GetDeviceButtonWord(0) & ~kTouchButtonsHeld);
                s.extraButtons = 0;
                s.touch.reset();
            }
            continue;
        }
        if (s.touch == nullptr) continue;
        if (s.touch->phase == ViewTouchPhase::Stationary)
            ++s.stationaryFrames;
        else
            s.stationaryFrames = 0;
        // Checked before the report, so the pass that finds the end frees slot and device and
        // writes no record.
        if (TouchPhaseOver(*s.touch))
        {
            TouchReleaseDevice(TouchDeviceOfSlot(slot));
            s.touch.reset();
            s.flags &= ~TOUCH_SLOT_NEW;
            continue;
        }
        // The flag goes after the report, so only the first record of a touch shows it as new.
        report(slot);
        s.flags &= ~TOUCH_SLOT_NEW;
    }
    return written;
}

std::shared_ptr<ViewTouch> EAGLView::FindLiveTouch(int64_t id) const
{
    // An ended touch stays listed until the next dispatch, so it is passed over here; the same id
    // can then go down again within one drain.
    for (const std::shared_ptr<ViewTouch>& t : m_liveTouches)
        if (t->id == id && !TouchPhaseOver(*t)) return t;
    return nullptr;
}

void EAGLView::DispatchLifecycleEvent(host::HostInputType type)
{
    // Focus and background are tracked by separate flags. A flag changes even when there is no
    // delegate, so repeats are judged the same way with or without one.
    iPad_RunnerAppDelegate* app = RunnerApp_GetDelegate();
    switch (type)
    {
    case host::HostInputType::FocusLost:
        if (m_resigned) return;
        m_resigned = true;
        if (app != nullptr) app->applicationWillResignActive();
        break;
    case host::HostInputType::FocusGained:
        if (!m_resigned) return;
        m_resigned = false;
        if (app != nullptr) app->applicationDidBecomeActive();
        break;
    case host::HostInputType::Minimized:
        if (m_background) return;
        m_background = true;
        if (app != nullptr) app->applicationDidEnterBackground();
        break;
    case host::HostInputType::Restored:
        if (!m_background) return;
        m_background = false;
        if (app != nullptr) app->applicationWillEnterForeground();
        break;
    default:
        break;
    }
}

void EAGLView::DispatchHostEvents()
{
    if (host::Window_IsOpen()) host::Window_PumpEvents();
    // Touches the last pass saw end are let go (their slots were released); the others have not
    // moved since unless an event below says so.
    m_liveTouches.erase(std::remove_if(m_liveTouches.begin(), m_liveTouches.end(),
                                       [](const std::shared_ptr<ViewTouch>& t) { return TouchPhaseOver(*t); }),
                        m_liveTouches.end());
    // Erasing dropped only this list's share; a slot that still holds an ended touch keeps it and
    // its phase. What remains becomes stationary, including touches that began in the last drain,
    // until a move or up event below changes it.
    for (const std::shared_ptr<ViewTouch>& t : m_liveTouches)
        t->phase = ViewTouchPhase::Stationary;

    const float scale = g_touch.contentScale;
    host::HostInputEvent e;
    while (host::Host_PollInputEvent(&e))
    {
        switch (e.type)
        {
        case host::HostInputType::FingerDown:
        case host::HostInputType::MouseDown:
        {
            const bool finger = e.type == host::HostInputType::FingerDown;
            // The base plus the button number gives each mouse button its own touch, so two
            // buttons can be down at once as two touches.
            const int64_t id = finger ? e.finger : kTouchMouseIdBase + e.button;
            if (FindLiveTouch(id) != nullptr) break; // already down
            auto t = std::make_shared<ViewTouch>();
            t->id = id;
            t->x = e.x;
            t->y = e.y;
            m_liveTouches.push_back(t);
            // A finger is a primary press; a mouse press carries every button held.
            touchesBegan({t}, finger ? 1u : e.buttons);
            break;
        }
        case host::HostInputType::FingerMove:
        case host::HostInputType::MouseMove:
        {
            if (e.type == host::HostInputType::MouseMove && (e.buttons & kTouchButtonsHeld) == 0)
            {
                // Hover: the mouse without buttons moves device 0.
                updateMousePos(0, TouchPixels(e.x, scale), TouchPixels(e.y, scale));
                break;
            }
            std::vector<std::shared_ptr<ViewTouch>> moved;
            for (const std::shared_ptr<ViewTouch>& t : m_liveTouches)
            {
                // A finger moves only its own touch; the mouse moves the touch of each held
                // button, ids base + 1 to base + 5.
                const bool mine = e.type == host::HostInputType::FingerMove ? t->id == e.finger
                                                                            : t->id > kTouchMouseIdBase &&
                                                                                  t->id <= kTouchMouseIdBase + 5;
                if (!mine || TouchPhaseOver(*t)) continue;
                t->phase = ViewTouchPhase::Moved;
                t->x = e.x;
                t->y = e.y;
                moved.push_back(t);
            }
            touchesMoved(moved);
            break;
        }
        case host::HostInputType::FingerUp:
        case host::HostInputType::MouseUp:
        {
            const int64_t id = e.type == host::HostInputType::FingerUp ? e.finger : kTouchMouseIdBase + e.button;
            // An up without a live touch is ignored. Otherwise only the touch changes here; the
            // device's button word is left for the slot pass to clear.
            if (std::shared_ptr<ViewTouch> t = FindLiveTouch(id))
            {
                // The slot pass finds the end.
                t->phase = ViewTouchPhase::Ended;
                t->x = e.x;
                t->y = e.y;
            }
            break;
        }
        case host::HostInputType::Wheel:
            IO_AddWheelDelta(e.wheelY);
            break;
        case host::HostInputType::KeyDown:
            pressesBegan({ViewPress{true, e.scancode, e.character}});
            break;
        case host::HostInputType::KeyUp:
            pressesEnded({ViewPress{true, e.scancode, 0}});
            break;
        case host::HostInputType::Tap:
            recordTapGesture(e.x, e.y);
            break;
        case host::HostInputType::WindowResized:
            // An empty size is not passed on, so the drawable keeps its last real one.
            if (e.width > 0 && e.height > 0) GR_Window_SetDrawableSize(e.width, e.height);
            break;
        case host::HostInputType::Quit:
            // Only noted: the remaining events are still drained, and QuitRequested reports it
            // afterwards.
            m_quitRequested = true;
            break;
        case host::HostInputType::Text:
            Keyboard_TextTyped(e.text);
            break;
        case host::HostInputType::FocusLost:
        case host::HostInputType::FocusGained:
        case host::HostInputType::Minimized:
        case host::HostInputType::Restored:
            DispatchLifecycleEvent(e.type);
            break;
        }
    }
}
