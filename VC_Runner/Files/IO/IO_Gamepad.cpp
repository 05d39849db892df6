/*
 * Keeps a fixed set of gamepad slots and refreshes them once per Gamepad_Update. Slot 0 copies
 * values that Gamepad_ICadeEvent collects between updates, while the other slots are matched by id
 * to the controllers the current source reports. Each refresh moves the current values into the
 * previous ones, and the pressed and released queries compare the two. Connecting or losing a
 * controller posts an asynchronous event. Gamepad_Init must run before polling has any effect, and
 * the code-mapping functions at the end depend on the kind recorded for a slot by the last poll.
 */
#include "IO/IO_Gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "IO/IO_GamepadMapping.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_EventMaps.h"
#include "host/Controllers.h"

namespace
{
std::vector<Gamepad*> g_gamepads;
ControllerSource* g_gamepadSource = nullptr;

// Slot 0's values as the arcade handler keeps them.
float g_gamepadICadeButtons[GAMEPAD_ICADE_BUTTON_COUNT] = {};
float g_gamepadICadeAxes[GAMEPAD_ICADE_AXIS_COUNT] = {};

// Slots 1..4: the kind of each.
int32_t g_gamepadKinds[GAMEPAD_SLOT_COUNT] = {};

// Gives -1 for a pad that is not, or not yet, in the slot list.
int32_t GamepadSlotOf(const Gamepad* pad)
{
    for (size_t i = 0; i < g_gamepads.size(); ++i)
        if (g_gamepads[i] == pad) return static_cast<int32_t>(i);
    return -1;
}

void GamepadPostEvent(const char* type, int32_t slot)
{
    // Each entry is a key, a number and a text; a null text marks pad_index as a number.
    const int32_t map = DsMap_CreateFromTriples(2, "event_type", 0.0, type, "pad_index",
                                                static_cast<double>(slot), nullptr);
    if (map >= 0) AsyncEvent_PostMap(map, GAMEPAD_SYSTEM_EVENT);
}

// The kind and description are cleared before SetConnected posts the lost event. The controller id
// goes last, and the slot can then be taken again.
void GamepadDisconnectSlot(int32_t slot)
{
    Gamepad* pad = g_gamepads[static_cast<size_t>(slot)];
    g_gamepadKinds[slot] = GAMEPAD_KIND_NONE;
    pad->SetDescription("");
    pad->SetConnected(false);
    pad->controller = 0;
}

// Connects the slot with its description when it is not yet connected.
void GamepadConnectAs(Gamepad* pad, const char* fallback, const std::string& name)
{
    // A pad that is already connected keeps its description, so calling this on each poll posts no
    // further events.
    if (pad->IsConnected()) return;
    pad->SetDescription(name.empty() ? fallback : name.c_str());
    pad->SetConnected(true);
}
} // namespace

Gamepad::Gamepad(int32_t buttons, int32_t axes)
{
    SetCounts(buttons, axes);
}

Gamepad::~Gamepad()
{
    RemoveMapping();
}

void Gamepad::SetConnected(bool connected)
{
    // The event is posted only on a real change, but every call with false clears the values.
    const bool changed = connected != m_connected;
    m_connected = connected;
    if (changed) GamepadPostEvent(connected ? "gamepad discovered" : "gamepad lost", GamepadSlotOf(this));
    if (!m_connected) Reset();
}

void Gamepad::Reset()
{
    std::fill(m_buttons.begin(), m_buttons.end(), 0.0f);
    // The previous values are cleared as well, so a button held when the controller vanished does
    // not show up as released.
    std::fill(m_previousButtons.begin(), m_previousButtons.end(), 0.0f);
    std::fill(m_axes.begin(), m_axes.end(), 0.0f);
    std::fill(m_previousAxes.begin(), m_previousAxes.end(), 0.0f);
}

// Each array must hold at least as many values as the pad currently has, so SetCounts comes first.
// A null array leaves the current values alone, and after the copy into the previous ones no press
// or release is seen for them.
void Gamepad::SetValues(const float* buttons, const float* axes)
{
    m_previousButtons = m_buttons;
    m_previousAxes = m_axes;
    if (buttons != nullptr) std::copy(buttons, buttons + m_buttons.size(), m_buttons.begin());
    if (axes != nullptr) std::copy(axes, axes + m_axes.size(), m_axes.begin());
}

// Current and previous arrays are always resized together, because Read uses one index for both.
// Surviving values are kept, new ones start at 0, and negative counts become 0.
void Gamepad::SetCounts(int32_t buttons, int32_t axes)
{
    const size_t b = static_cast<size_t>(std::max(buttons, 0));
    const size_t a = static_cast<size_t>(std::max(axes, 0));
    if (m_buttons.size() != b)
    {
        m_buttons.resize(b, 0.0f);
        m_previousButtons.resize(b, 0.0f);
    }
    if (m_axes.size() != a)
    {
        m_axes.resize(a, 0.0f);
        m_previousAxes.resize(a, 0.0f);
    }
}

float Gamepad::AxisAsButton(const std::vector<float>& axes, int32_t index) const
{
    const int32_t axis = index & ~(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_AXIS_NEGATIVE | 0x4000);
    if (axis >= static_cast<int32_t>(axes.size())) return 0.0f;
    const float v = axes[static_cast<size_t>(axis)];
    // The negative half of an axis comes back as a positive amount, so it can be held against the
    // button threshold. With a dead zone of 0.2, -0.6 gives 0.6 and -0.1 gives 0.
    if ((index & GAMEPAD_AXIS_NEGATIVE) != 0) return v < -deadZone ? std::fabs(v) : 0.0f;
    return v > -deadZone ? v : 0.0f;
}

// Expects an index that is not negative; the public queries reject negative ones first.
float Gamepad::Read(bool previous, int32_t index) const
{
    if ((index & GAMEPAD_AXIS_AS_BUTTON) != 0) return AxisAsButton(previous ? m_previousAxes : m_axes, index);
    const std::vector<float>& values = previous ? m_previousButtons : m_buttons;
    return index < static_cast<int32_t>(values.size()) ? values[static_cast<size_t>(index)] : 0.0f;
}

bool Gamepad::ButtonDown(int32_t index) const
{
    if (index < 0) return false;
    // An index flagged as an axis is larger than any button count, so it skips this test and has
    // its range checked in AxisAsButton.
    if ((index & GAMEPAD_AXIS_AS_BUTTON) == 0 && index >= ButtonCount()) return false;
    return Read(false, index) >= threshold;
}

bool Gamepad::ButtonPressed(int32_t index) const
{
    if (index < 0) return false;
    if ((index & GAMEPAD_AXIS_AS_BUTTON) == 0 && index >= ButtonCount()) return false;
    // True only for the update in which the value crosses the threshold. At a threshold of 0.5,
    // going from 0.2 to 0.7 is a press and staying at 0.7 is not.
    return Read(false, index) >= threshold && Read(true, index) < threshold;
}

bool Gamepad::ButtonReleased(int32_t index) const
{
    if (index < 0) return false;
    if ((index & GAMEPAD_AXIS_AS_BUTTON) == 0 && index >= ButtonCount()) return false;
    return Read(false, index) < threshold && Read(true, index) >= threshold;
}

float Gamepad::ButtonValue(int32_t index) const
{
    if (index < 0) return 0.0f;
    return Read(false, index);
}

float Gamepad::AxisValue(int32_t index) const
{
    if (index < 0) return 0.0f;
    if ((index & GAMEPAD_AXIS_AS_BUTTON) != 0)
    {
        // In an axis query the same flag works the other way round: the remaining bits name a
        // button, whose raw value is returned without a dead zone.
        const int32_t button = index & ~GAMEPAD_AXIS_AS_BUTTON;
        return button < ButtonCount() ? m_buttons[static_cast<size_t>(button)] : 0.0f;
    }
    const int32_t axis = index & ~GAMEPAD_AXIS_NEGATE;
    if (axis >= AxisCount()) return 0.0f;
    float v = m_axes[static_cast<size_t>(axis)];
    const float d = deadZone;
    if (d > 0.0f)
    {
        const float magnitude = std::fabs(v);
        if (magnitude < d)
            v = 0.0f;
        else
            v = (v < 0.0f ? -1.0f : 1.0f) * (d >= 1.0f ? 1.0f : (magnitude - d) / (1.0f - d));
    }
    return (index & GAMEPAD_AXIS_NEGATE) != 0 ? -v : v;
}

// Builds hat 0 from the four direction buttons, one bit each, so up and right together give 3. Any
// other hat reads 0.
int32_t Gamepad::HatValue(int32_t hat) const
{
    if (hat != 0 || HatCount() == 0) return 0;
    int32_t bits = 0;
    if (ButtonDown(GAMEPAD_DPAD_UP)) bits |= 1;
    if (ButtonDown(GAMEPAD_DPAD_RIGHT)) bits |= 2;
    if (ButtonDown(GAMEPAD_DPAD_DOWN)) bits |= 4;
    if (ButtonDown(GAMEPAD_DPAD_LEFT)) bits |= 8;
    return bits;
}

void Gamepad::SetDescription(const char* text)
{
    std::string next(text != nullptr ? text : "");
    if (next.size() > GAMEPAD_DESCRIPTION_MAX) next.resize(GAMEPAD_DESCRIPTION_MAX);
    if (next != m_description) m_description = std::move(next);
}

void Gamepad::SetMapping(const char* text)
{
    // Drops the old mapping first, since the assignment below overwrites the only pointer the pad
    // has to it.
    RemoveMapping();
    m_mapping = ControllerMapping_Parse(text);
}

void Gamepad::RemoveMapping()
{
    // A mapping marked inList is shared with the mapping list and must outlive the pad; only a
    // private one is deleted.
    if (m_mapping != nullptr && !m_mapping->inList) delete m_mapping;
    m_mapping = nullptr;
}

std::string Gamepad::GetMappingString() const
{
    return m_mapping != nullptr ? ControllerMapping_ToString(*m_mapping) : std::string("no mapping");
}

HostControllerSource::HostControllerSource() : m_started(host::Controllers_Start())
{
}

HostControllerSource::~HostControllerSource()
{
    // Stops the host's controllers only if this object's start succeeded.
    if (m_started) host::Controllers_Stop();
}

void HostControllerSource::Read(std::vector<ControllerReading>* out)
{
    // The result holds just the controllers present now. GameController_Poll depends on this, as
    // it disconnects pads missing from the list.
    out->clear();
    std::vector<host::HostControllerReading> readings;
    host::Controllers_Read(&readings);
    for (const host::HostControllerReading& r : readings)
    {
        ControllerReading c;
        c.id = r.id;
        c.kind = GAMEPAD_KIND_EXTENDED;
        c.name = r.name;
        std::copy(std::begin(r.buttons), std::end(r.buttons), c.buttons);
        std::copy(std::begin(r.axes), std::end(r.axes), c.axes);
        out->push_back(std::move(c));
    }
}

bool HostControllerSource::ReadTilt(float xyz[3])
{
    return m_started && host::Controllers_ReadTilt(xyz);
}

// The pointer is stored without taking ownership, so the source must outlive its use here. With
// null, the next poll sees no controllers and disconnects the slots after 0.
void Gamepad_SetSource(ControllerSource* source)
{
    g_gamepadSource = source;
}

ControllerSource* Gamepad_GetSource()
{
    return g_gamepadSource;
}

void Gamepad_SetCount(int32_t count)
{
    g_ConsoleOutput.Output("Attempting to set gamepadcount to %d\n", count);
    if (count < 0) count = 0;
    if (static_cast<size_t>(count) == g_gamepads.size()) return;
    // Pads beyond the new count are deleted before the resize drops their pointers. Growing adds
    // null slots, which is why other code tests for null.
    for (size_t i = static_cast<size_t>(count); i < g_gamepads.size(); ++i) delete g_gamepads[i];
    g_gamepads.resize(static_cast<size_t>(count), nullptr);
}

int32_t Gamepad_GetCount()
{
    return static_cast<int32_t>(g_gamepads.size());
}

void Gamepad_Init()
{
    // Makes repeated initialisation possible: old pads are deleted and the list starts empty.
    Gamepad_Quit();
    Gamepad_SetCount(GAMEPAD_SLOT_COUNT);
    g_gamepads[0] = new Gamepad(GAMEPAD_ICADE_BUTTON_COUNT, GAMEPAD_ICADE_AXIS_COUNT);
    for (size_t i = 1; i < GAMEPAD_SLOT_COUNT; ++i) g_gamepads[i] = new Gamepad(GAMEPAD_BUTTON_COUNT, GAMEPAD_AXIS_COUNT);
    std::fill(std::begin(g_gamepadKinds), std::end(g_gamepadKinds), GAMEPAD_KIND_NONE);
    std::fill(std::begin(g_gamepadICadeButtons), std::end(g_gamepadICadeButtons), 0.0f);
    std::fill(std::begin(g_gamepadICadeAxes), std::end(g_gamepadICadeAxes), 0.0f);
}

void Gamepad_Quit()
{
    for (Gamepad* pad : g_gamepads) delete pad;
    // With the list empty, Gamepad_Get returns null and polling returns at once. Deleting the pads
    // posts no lost events.
    g_gamepads.clear();
}

Gamepad* Gamepad_Get(int32_t slot)
{
    if (slot < 0 || slot >= Gamepad_GetCount()) return nullptr;
    return g_gamepads[static_cast<size_t>(slot)];
}

int32_t Gamepad_GetKind(int32_t slot)
{
    return slot >= 1 && slot < GAMEPAD_SLOT_COUNT ? g_gamepadKinds[slot] : GAMEPAD_KIND_NONE;
}

void Gamepad_Update()
{
    // Every call shifts the current values into the previous ones, so calling this twice in a
    // frame would hide presses from the queries.
    if (Gamepad* pad = Gamepad_Get(0)) pad->SetValues(g_gamepadICadeButtons, g_gamepadICadeAxes);
    GameController_Poll();
}

void GameController_Poll()
{
    if (Gamepad_GetCount() < GAMEPAD_SLOT_COUNT) return;
    std::vector<ControllerReading> controllers;
    if (g_gamepadSource != nullptr) g_gamepadSource->Read(&controllers);

    for (const ControllerReading& c : controllers)
    {
        int32_t slot = -1, freeSlot = -1;
        for (int32_t s = 1; s < GAMEPAD_SLOT_COUNT; ++s)
        {
            Gamepad* pad = g_gamepads[static_cast<size_t>(s)];
            if (pad == nullptr) continue;
            // The id counts only while the pad is connected, because a free slot holds 0 as its
            // id.
            if (pad->IsConnected() && pad->controller == c.id) slot = s;
            if (!pad->IsConnected() && freeSlot < 0) freeSlot = s;
        }
        if (slot < 0)
        {
            // With every slot taken, the controller is ignored for now and tried again on the next
            // poll.
            if (freeSlot < 0) continue;
            slot = freeSlot;
            g_gamepads[static_cast<size_t>(slot)]->controller = c.id;
        }
        Gamepad* pad = g_gamepads[static_cast<size_t>(slot)];
        g_gamepadKinds[slot] = c.kind;
        if (c.kind == GAMEPAD_KIND_EXTENDED || c.kind == 3)
        {
            // The counts must be set before SetValues, which copies as many values as the pad has.
            pad->SetCounts(GAMEPAD_BUTTON_COUNT, GAMEPAD_AXIS_COUNT);
            GamepadConnectAs(pad, "iOS Extended Controller", c.name);
            pad->SetValues(c.buttons, c.axes);
        }
        else if (c.kind == GAMEPAD_KIND_STANDARD)
        {
            pad->SetCounts(GAMEPAD_STANDARD_BUTTON_COUNT, 0);
            GamepadConnectAs(pad, "iOS Standard Controller", c.name);
            pad->SetValues(c.buttons, nullptr);
        }
        else
        {
            // An unrecognised kind still occupies a slot and appears connected, but it gets no
            // values and its codes do not map.
            g_gamepadKinds[slot] = GAMEPAD_KIND_NONE;
            GamepadConnectAs(pad, "Unrecognised Controller", std::string());
        }
    }

    // Slots whose controller left the list.
    for (int32_t s = 1; s < GAMEPAD_SLOT_COUNT; ++s)
    {
        Gamepad* pad = g_gamepads[static_cast<size_t>(s)];
        if (pad == nullptr || !pad->IsConnected()) continue;
        // Runs after the new controllers are placed, so a slot freed here is first available on
        // the next poll.
        const bool present = std::any_of(controllers.begin(), controllers.end(),
                                         [pad](const ControllerReading& c) { return c.id == pad->controller; });
        if (!present) GamepadDisconnectSlot(s);
    }
}

// Records one change of the arcade controls; the pad itself sees it at the next Gamepad_Update.
void Gamepad_ICadeEvent(int32_t bit, bool down)
{
    const float value = down ? 1.0f : 0.0f;
    const float step = down ? 1.0f : -1.0f;
    switch (bit)
    {
    // Directions add on press and subtract on release, so holding two opposite ones gives 0. Each
    // press needs exactly one matching release, or the axis would not come back to 0.
    case 1: g_gamepadICadeAxes[1] += step; return;
    case 4: g_gamepadICadeAxes[1] -= step; return;
    case 2: g_gamepadICadeAxes[0] += step; return;
    case 8: g_gamepadICadeAxes[0] -= step; return;
    default: break;
    }
    static const struct
    {
        int32_t bit, button;
    } kGamepadICadeButtons[] = {{16, 2}, {32, 0}, {64, 3}, {128, 1}, {256, 4}, {512, 5}, {1024, 6}, {2048, 7}};
    // Buttons store a state and not a sum, so repeated events do no harm. Bit 32 sets button 0,
    // and a bit outside the table changes nothing.
    for (const auto& row : kGamepadICadeButtons)
        if (row.bit == bit) g_gamepadICadeButtons[row.button] = value;
}

// Posts the discovered event again for pads already connected, without changing their state.
void Gamepad_AnnounceConnected()
{
    for (int32_t s = 0; s < Gamepad_GetCount(); ++s)
        if (g_gamepads[static_cast<size_t>(s)] != nullptr && g_gamepads[static_cast<size_t>(s)]->IsConnected())
            GamepadPostEvent("gamepad discovered", s);
}

int32_t Gamepad_MapButton(int32_t device, int32_t code)
{
    // Codes below 32768 are plain indices and pass through unchanged, whatever the device.
    if (code < 32768) return code;
    if (device == 0) return code >= 32769 && code <= 32776 ? code - 32769 : -1;
    if (device < 1 || device >= GAMEPAD_SLOT_COUNT) return -1;
    const int32_t kind = g_gamepadKinds[device];
    if (kind == GAMEPAD_KIND_NONE) return -1;
    const bool extended = kind == GAMEPAD_KIND_EXTENDED || kind == 3;
    static const int32_t kGamepadButtonCodes[] = {11, 12, 13, 14, 15, 16, 21, 22, 25, 6, 24, 23, 17, 18, 19, 20};
    // The bounds match the 16 table entries: 32769 gives 11 and 32784 gives 20.
    if (code < 32769 || code > 32784) return -1;
    // These two codes exist only on the extended kinds, so other pads report them as unmapped.
    if ((code == 32775 || code == 32776) && !extended) return -1;
    return kGamepadButtonCodes[code - 32769];
}

int32_t Gamepad_MapAxis(int32_t device, int32_t code)
{
    if (code < 32768) return code;
    if (device == 0)
    {
        if (code == 32785) return 0;
        // The vertical axis carries the negate flag, which makes AxisValue flip its sign.
        if (code == 32786) return GAMEPAD_AXIS_NEGATE | 1;
        return -1;
    }
    if (device < 1 || device >= GAMEPAD_SLOT_COUNT) return -1;
    const int32_t kind = g_gamepadKinds[device];
    // Four consecutive codes become axes 0 to 3, so 32787 gives 2. Standard controllers were set
    // up with no axes and get -1.
    if ((kind == GAMEPAD_KIND_EXTENDED || kind == 3) && code >= 32785 && code <= 32788) return code - 32785;
    return -1;
}
