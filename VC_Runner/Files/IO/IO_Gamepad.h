// Gamepads: five slots the game reads. Slot 0 is fed by an arcade controller that types keys (the
// game view hands its key bits to Gamepad_ICadeEvent); slots 1..4 by the platform's game
// controllers, which a ControllerSource lists and the step's poll binds to free slots. A slot that
// gains or loses its controller posts "gamepad discovered" / "gamepad lost" as a system event.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ControllerMapping;

constexpr int32_t GAMEPAD_SLOT_COUNT = 5;
constexpr int32_t GAMEPAD_BUTTON_COUNT = 26;
constexpr int32_t GAMEPAD_AXIS_COUNT = 4;
constexpr int32_t GAMEPAD_STANDARD_BUTTON_COUNT = 21;
constexpr int32_t GAMEPAD_ICADE_BUTTON_COUNT = 8;
constexpr int32_t GAMEPAD_ICADE_AXIS_COUNT = 2;
constexpr int32_t GAMEPAD_DESCRIPTION_MAX = 511;

// Kinds of a controller slot.
constexpr int32_t GAMEPAD_KIND_NONE = 0;
constexpr int32_t GAMEPAD_KIND_STANDARD = 1;
constexpr int32_t GAMEPAD_KIND_EXTENDED = 2;

// Bits of a translated index: an axis negated, a button index that reads an axis, its negative
// direction.
constexpr int32_t GAMEPAD_AXIS_NEGATE = 0x8000;
constexpr int32_t GAMEPAD_AXIS_AS_BUTTON = 0x1000;
constexpr int32_t GAMEPAD_AXIS_NEGATIVE = 0x2000;

// The raw button indices of the d-pad.
constexpr int32_t GAMEPAD_DPAD_UP = 17;
constexpr int32_t GAMEPAD_DPAD_DOWN = 18;
constexpr int32_t GAMEPAD_DPAD_LEFT = 19;
constexpr int32_t GAMEPAD_DPAD_RIGHT = 20;

// The asynchronous event kind of system events.
constexpr int32_t GAMEPAD_SYSTEM_EVENT = 75;

class Gamepad
{
  public:
    Gamepad(int32_t buttons, int32_t axes);
    ~Gamepad();
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    // Stores the flag; a change posts "gamepad discovered" or "gamepad lost" with the pad's slot
    // (-1 when it is in none). A pad that ends up disconnected is reset.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected; }
    // Every value, current and previous, back to 0.
    void Reset();
    // previous <- current, then current <- the given values (null leaves that side as it is).
    void SetValues(const float* buttons, const float* axes);
    // Resizes the value arrays when a count changes (new values 0).
    void SetCounts(int32_t buttons, int32_t axes);
    int32_t ButtonCount() const { return static_cast<int32_t>(m_buttons.size()); }
    int32_t AxisCount() const { return static_cast<int32_t>(m_axes.size()); }
    // A pad with the d-pad buttons (17 up, 18 down, 19 left, 20 right) reports them as hat 0.
    int32_t HatCount() const { return ButtonCount() > GAMEPAD_DPAD_RIGHT ? 1 : 0; }

    // The value functions over a translated index (negative: false / 0).
    bool ButtonDown(int32_t index) const;
    bool ButtonPressed(int32_t index) const;
    bool ButtonReleased(int32_t index) const;
    float ButtonValue(int32_t index) const;
    float AxisValue(int32_t index) const;
    // Hat 0 of a pad with a d-pad: the held directions as bits, up 1, right 2, down 4, left 8; 0
    // for any other hat or a pad without one.
    int32_t HatValue(int32_t hat) const;

    float threshold = 0.5f;
    float deadZone = 0.0f;
    float vibrationLeft = 0.0f, vibrationRight = 0.0f;

    const std::string& Description() const { return m_description; }
    // Copied when it differs, cut at 511 characters.
    void SetDescription(const char* text);

    // The attached mapping: parsed from the text (none when it does not parse); the one before is
    // freed unless it belongs to the mapping list.
    void SetMapping(const char* text);
    void RemoveMapping();
    // The attached mapping's text form, "no mapping" without one.
    std::string GetMappingString() const;
    const ControllerMapping* Mapping() const { return m_mapping; }

    // The platform controller bound to the slot (0: none).
    int64_t controller = 0;

  private:
    float AxisAsButton(const std::vector<float>& axes, int32_t index) const;
    float Read(bool previous, int32_t index) const;

    bool m_connected = false;
    std::vector<float> m_buttons, m_previousButtons;
    std::vector<float> m_axes, m_previousAxes;
    std::string m_description;
    ControllerMapping* m_mapping = nullptr;
};

// What a platform controller reports at one poll.
struct ControllerReading
{
    int64_t id = 0; // stable while the controller stays (never 0)
    int32_t kind = GAMEPAD_KIND_EXTENDED;
    std::string name;
    float buttons[GAMEPAD_BUTTON_COUNT] = {};
    float axes[GAMEPAD_AXIS_COUNT] = {};
};

// The platform's controllers, in their order.
class ControllerSource
{
  public:
    virtual ~ControllerSource() = default;
    virtual void Read(std::vector<ControllerReading>* out) = 0;
    // The device's tilt (x, y, z in units of gravity) where the platform has a tilt sensor; false,
    // leaving `xyz` alone, without one.
    virtual bool ReadTilt(float xyz[3])
    {
        (void)xyz;
        return false;
    }
};

// The platform's game controllers (host/Controllers), each an extended pad named as the platform
// names it. The controllers are started when the source is made and stopped when it goes.
class HostControllerSource : public ControllerSource
{
  public:
    HostControllerSource();
    ~HostControllerSource() override;
    HostControllerSource(const HostControllerSource&) = delete;
    HostControllerSource& operator=(const HostControllerSource&) = delete;
    bool Started() const { return m_started; }
    void Read(std::vector<ControllerReading>* out) override;
    bool ReadTilt(float xyz[3]) override;

  private:
    bool m_started = false;
};

// The source the poll reads (null: no controllers). The caller keeps it alive while installed.
void Gamepad_SetSource(ControllerSource* source);
ControllerSource* Gamepad_GetSource();

// The five slots (slot 0: 8 buttons, 2 axes; slots 1..4: 26 and 4), all disconnected; posts nothing.
void Gamepad_Init();
// Destroys every pad; the count becomes 0.
void Gamepad_Quit();
// Logs "Attempting to set gamepadcount to %d\n", resizes the slot array (new slots empty).
void Gamepad_SetCount(int32_t count);
int32_t Gamepad_GetCount();
// The slot's pad, null outside the array or for an empty slot.
Gamepad* Gamepad_Get(int32_t slot);
// The step's update: slot 0 takes the arcade values, then the controllers are polled.
void Gamepad_Update();
void GameController_Poll();
// Arcade key bits: 1, 2, 4, 8 step the axes, 16..2048 set the buttons.
void Gamepad_ICadeEvent(int32_t bit, bool down);
// A restart: "gamepad discovered" for every connected slot in slot order.
void Gamepad_AnnounceConnected();
// The slot's controller kind (slots 1..4; 0 elsewhere).
int32_t Gamepad_GetKind(int32_t slot);

// The built-ins' codes into indices of the device's arrays (-1 for none).
int32_t Gamepad_MapButton(int32_t device, int32_t code);
int32_t Gamepad_MapAxis(int32_t device, int32_t code);
