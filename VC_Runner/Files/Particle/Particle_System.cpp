#include "Particle/Particle_System.h"

bool ParticleSystem_AssetExists(int32_t)
{
    return false;
}

void ParticleSystem_UpdateAll()
{
}
