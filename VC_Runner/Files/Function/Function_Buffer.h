// The "Buffers.." family: the binary-buffer built-ins over the buffer table.
#pragma once

// Registers the 44 buffer built-ins (the vertex-buffer conversions and the asynchronous save and
// load among them) and makes the frame's buffer lock "g_pBufferMutex".
void InitBufferFunctions();
