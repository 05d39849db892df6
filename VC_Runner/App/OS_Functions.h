// The platform layer's family of built-in functions ("Kelquo.." at start-up): virtual keys, cloud
// saves, URLs, device and OS queries, the GUI layer, per-device pointer queries, encodings and
// hashes, analytics, input recording, the application surface, video playback, and the functions
// of other platforms as stubs that answer their constant.
#pragma once

// Registers the family's built-ins; its last step registers the engine's internal built-ins.
void InitKelquoFunctions();
// Frees the video surface of video_draw (engine reset).
void OS_FunctionsFree();
