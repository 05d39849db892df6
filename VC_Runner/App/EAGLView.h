// The game view: hands each presented frame, read back from the drawable, to the frame sinks
// (capture buffer, PNG writer, window).
#pragma once

#include "host/Frame.h"

void EAGLView_AddSink(host::FrameSink* sink);
void EAGLView_RemoveSink(host::FrameSink* sink);
// The draw callback: when the frame-ready flag is set and that frame was not shown yet, the back
// buffer goes to every sink. True when a frame was shown.
bool EAGLView_Draw();
