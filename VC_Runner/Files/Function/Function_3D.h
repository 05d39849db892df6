// The "3D.." family: the matrix built-ins with the script-side matrix stack, the GPU-state
// built-ins (Function_GPU.cpp) and the light built-ins that fill the light store.
#pragma once

#include <cstdint>

struct QFLArray;

// Registers the 127 built-ins of the family in their order, then sets the matrix stack's base
// entry to the identity.
void Init3DFunctions();
// The gpu_* built-ins, in their order (Function_GPU.cpp).
void Function3D_RegisterGPUFunctions();
// draw_texture_flush and draw_flush (Function_GPU.cpp).
void Function3D_RegisterFlushFunctions();

// Sets the view (0), projection (1) or world (2) matrix from a checked array of 16 reals; the view
// record and the cull rectangle follow a view or projection change.
void Matrix_SetFromArray(int32_t type, const QFLArray* array);
