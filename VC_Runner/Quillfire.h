// The top of the engine: the entry points that the platform layer calls.
#pragma once

// Starts the engine (first start or restart). Returns the process exit status the platform layer
// should end with when the engine could not start, or -1 when it is running.
int Quillfire_InitEntry();

// The platform's bundle resource path and save-area path, each with a trailing '/'.
const char* Quillfire_GetBundlePath();
const char* Quillfire_GetSavePath();
