// The camera and view built-ins: the script face of the camera manager and of the running room's
// view records.
#pragma once

void InitCameraFunctions();
