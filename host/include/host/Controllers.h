// The platform's game controllers over SDL's game-controller layer: every controller SDL
// recognises (its own database and SDL_GAMECONTROLLERCONFIG decide which) is opened when it is
// attached and closed when it goes. Knows nothing of the engine. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host
{
constexpr int32_t HOST_CONTROLLER_BUTTONS = 26;
constexpr int32_t HOST_CONTROLLER_AXES = 4;

// One controller's values now. Buttons: 0..5 A, B, X, Y, left and right shoulder; 6 start; 7..10
// d-pad up, down, left, right; 11..20 the pressed copies of 0..5 and 7..10 (1 or 0); 21, 22 the
// left and right trigger; 23, 24 the right and left stick button; 25 back. Axes: left x, left y,
// right x, right y in -1..1, y growing downwards.
struct HostControllerReading
{
    int64_t id = 0; // SDL's instance id + 1: never 0
    std::string name;
    float buttons[HOST_CONTROLLER_BUTTONS] = {};
    float axes[HOST_CONTROLLER_AXES] = {};
};

// Starts SDL's game-controller subsystem and opens every controller attached now; false when SDL
// cannot start it.
bool Controllers_Start();
// Closes every controller and stops the subsystem.
void Controllers_Stop();
bool Controllers_Started();
// Takes the waiting attach and detach events (the window's pump may have taken them already), then
// fills `out` with the open controllers in the order they came.
void Controllers_Read(std::vector<HostControllerReading>* out);
// The device's tilt from the first accelerometer SDL's sensor layer knows (opened by
// Controllers_Start): x, y, z in units of standard gravity, the acceleration the device feels
// (face up at rest z is -1, upright y is -1). False, leaving `xyz` alone, without such a sensor.
bool Controllers_ReadTilt(float xyz[3]);
} // namespace host
