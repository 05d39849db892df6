// Particle systems: the particle system assets and the running systems made from them. This build
// has no particle system assets, so no running system is made.
#pragma once

#include <cstdint>

// True when `ps` names a particle system asset.
bool ParticleSystem_AssetExists(int32_t ps);
// Advances every running particle system by one frame.
void ParticleSystem_UpdateAll();
