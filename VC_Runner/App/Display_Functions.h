// The platform layer's built-ins over the application surface and the GUI matrices:
// application_surface_enable, application_surface_draw_enable, application_surface_is_enabled,
// display_set_gui_size, display_set_gui_maximise, device_mouse_x_to_gui, device_mouse_y_to_gui.
#pragma once

void InitDisplayFunctions();
