// The "Shaders.." family: selecting and resetting the current shader, finding uniforms and
// samplers, setting uniform values from numbers, arrays and buffers, asking whether a shader
// compiled, and binding textures to a shader's extra sampler stages.
#pragma once

// Registers the 18 built-ins of the family, in their order.
void InitShaderFunctions();
