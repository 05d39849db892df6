/*
 * Keeps the attached SDL game controllers open and turns their state into numbered button and axis
 * readings on request. Starting opens the controllers already present; after that, attach and
 * detach events keep the list current, whether passed in by a caller or taken from SDL's queue
 * during a read. Tilt is separate and comes from an accelerometer opened at start. All of it
 * shares one global state without a lock, so the calls belong on one thread.
 */
#include "host/Controllers.h"

#include <algorithm>

#include "InputSDL.h"

namespace host
{
namespace
{
struct OpenController
{
    SDL_GameController* controller = nullptr;
    // SDL's instance id stays with a controller while it is attached, whereas device indices shift
    // as others come and go.
    SDL_JoystickID instance = -1;
};

struct ControllerHost
{
    bool started = false;
    std::vector<OpenController> open;
    bool sensors = false; // the sensor subsystem is up
    SDL_Sensor* accelerometer = nullptr;
};
ControllerHost g_controllers;

bool ControllersIsOpen(SDL_JoystickID instance)
{
    return std::any_of(g_controllers.open.begin(), g_controllers.open.end(),
                       [instance](const OpenController& c) { return c.instance == instance; });
}

void ControllersOpen(int deviceIndex)
{
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // SDL also queues an added event for controllers present at start, so the same one can arrive
    // twice; this check keeps a single entry for it.
    if (instance < 0 || ControllersIsOpen(instance)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    g_controllers.open.push_back({controller, instance});
}

void ControllersClose(SDL_JoystickID instance)
{
    auto& open = g_controllers.open;
    for (auto it = open.begin(); it != open.end(); ++it)
        if (it->instance == instance)
        {
            SDL_GameControllerClose(it->controller);
            open.erase(it);
            return;
        }
}

float ControllersAxis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    // SDL's range is -32768 to 32767, so the lowest value divides to slightly below -1 and is
    // clamped. Triggers start at 0 and so give 0 to 1.
    const float v = static_cast<float>(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f;
    return std::clamp(v, -1.0f, 1.0f);
}
} // namespace

void Controllers_TranslateSDLEvent(const SDL_Event& event)
{
    if (!g_controllers.started) return;
    // `which` means different things in the two events: a device index when added, an instance id
    // when removed.
    if (event.type == SDL_CONTROLLERDEVICEADDED)
        ControllersOpen(event.cdevice.which);
    else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
        ControllersClose(event.cdevice.which);
}

bool Controllers_Start()
{
    // A repeated start takes no second hold on the subsystem, so one Controllers_Stop is enough.
    if (g_controllers.started) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    g_controllers.started = true;
    // SDL counts plain joysticks here too; ControllersOpen passes over those without a controller
    // mapping.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) ControllersOpen(i);
    // The tilt comes from the device's own accelerometer, when it has one; without the sensor
    // subsystem there is no tilt, and the controllers work as before.
    g_controllers.sensors = SDL_InitSubSystem(SDL_INIT_SENSOR) == 0;
    // Takes the first accelerometer that opens; when opening one fails the pointer stays null and
    // the search goes on.
    for (int i = 0; g_controllers.sensors && g_controllers.accelerometer == nullptr && i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) g_controllers.accelerometer = SDL_SensorOpen(i);
    return true;
}

void Controllers_Stop()
{
    if (!g_controllers.started) return;
    // Controllers and the sensor are closed before their subsystems quit, since the handles do not
    // outlive them.
    for (OpenController& c : g_controllers.open) SDL_GameControllerClose(c.controller);
    g_controllers.open.clear();
    if (g_controllers.accelerometer != nullptr) SDL_SensorClose(g_controllers.accelerometer);
    g_controllers.accelerometer = nullptr;
    if (g_controllers.sensors) SDL_QuitSubSystem(SDL_INIT_SENSOR);
    g_controllers.sensors = false;
    g_controllers.started = false;
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Leaves `xyz` untouched when it returns false. Held upright, a reading of 9.80665 on y becomes
// -1.
bool Controllers_ReadTilt(float xyz[3])
{
    if (g_controllers.accelerometer == nullptr) return false;
    SDL_SensorUpdate();
    float data[3] = {};
    if (SDL_SensorGetData(g_controllers.accelerometer, data, 3) != 0) return false;
    // SDL gives the reaction to gravity in m/s^2 (upright, +y); the tilt is the acceleration felt,
    // in units of gravity (upright, -y).
    for (int i = 0; i < 3; ++i)
        xyz[i] = -data[i] / SDL_STANDARD_GRAVITY;
    return true;
}

bool Controllers_Started()
{
    return g_controllers.started;
}

void Controllers_Read(std::vector<HostControllerReading>* out)
{
    // Cleared before the started check, so a stopped host yields an empty list and no stale
    // readings.
    out->clear();
    if (!g_controllers.started) return;
    // Without a window nobody pumps SDL's queue: the attach and detach events are taken here.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) SDL_PumpEvents();
    SDL_Event events[16];
    int n;
    // Takes just the two device events, in batches of up to 16 until none are left; other events
    // stay queued for whoever pumps the window.
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_CONTROLLERDEVICEADDED, SDL_CONTROLLERDEVICEREMOVED)) > 0)
        for (int i = 0; i < n; ++i) Controllers_TranslateSDLEvent(events[i]);
    SDL_GameControllerUpdate();

    static const SDL_GameControllerButton kFaceAndShoulders[] = {
        SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X,
        SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
    static const SDL_GameControllerButton kPad[] = {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
                                                    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                                    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
    for (const OpenController& c : g_controllers.open)
    {
        // A controller can be unplugged before its removal event has been handled; it is left out
        // of the readings until then.
        if (!SDL_GameControllerGetAttached(c.controller)) continue;
        HostControllerReading r;
        // SDL's instance ids start at 0, so the shift makes the first id 1.
        r.id = static_cast<int64_t>(c.instance) + 1;
        const char* name = SDL_GameControllerName(c.controller);
        r.name = name != nullptr ? name : "";
        auto button = [&c](SDL_GameControllerButton b) {
            return SDL_GameControllerGetButton(c.controller, b) != 0 ? 1.0f : 0.0f;
        };
        // Each of these buttons fills two slots, 0 to 5 and again 11 to 16: A lands in 0 and 11,
        // the right shoulder in 5 and 16. The order of the table therefore fixes the slot numbers.
        for (int i = 0; i < 6; ++i) r.buttons[i] = r.buttons[11 + i] = button(kFaceAndShoulders[i]);
        r.buttons[6] = button(SDL_CONTROLLER_BUTTON_START);
        // The pad is doubled in the same way, in slots 7 to 10 and 17 to 20, so up is in 7 and 17.
        for (int i = 0; i < 4; ++i) r.buttons[7 + i] = r.buttons[17 + i] = button(kPad[i]);
        // Triggers keep their analog value, unlike the other buttons, which are 0 or 1.
        r.buttons[21] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        r.buttons[22] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        r.buttons[23] = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
        r.buttons[24] = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
        r.buttons[25] = button(SDL_CONTROLLER_BUTTON_BACK);
        r.axes[0] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_LEFTX);
        // SDL's y axes grow downwards, and the sign is passed on unchanged.
        r.axes[1] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_LEFTY);
        r.axes[2] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_RIGHTX);
        r.axes[3] = ControllersAxis(c.controller, SDL_CONTROLLER_AXIS_RIGHTY);
        out->push_back(std::move(r));
    }
}
} // namespace host
