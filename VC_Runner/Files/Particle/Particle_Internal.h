// What the particle module's files share: the engine-wide tables and the mutable records behind
// the indices of Particle_Main.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Particle/Particle_Main.h"

struct TPageEntry;

// An asset emitter of the PSEM chunk with the name it owns.
struct ParticleAssetEmitter
{
    ParticleEmitter emitter;
    std::string name;
};

struct ParticleTables
{
    std::vector<std::unique_ptr<ParticleType>> types;
    std::vector<std::unique_ptr<ParticleSystem>> systems;
    std::vector<std::unique_ptr<ParticleAssetEmitter>> assetEmitters; // by PSEM entry, null for offset 0
    std::vector<std::unique_ptr<ParticleSystemAsset>> assets;
    // The layer name each persistent system had at room end, by system slot (empty: none).
    std::vector<std::string> savedLayers;
    std::vector<int32_t> depthChanges;
    int32_t emittersInUse = 0;
    int32_t shapeTextures[PARTICLE_SHAPE_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    TPageEntry* shapeItems[PARTICLE_SHAPE_COUNT] = {};
};
extern ParticleTables g_ParticleTables;

ParticleType* Particle_TypeAt(int32_t index);
ParticleSystem* Particle_SystemAt(int32_t index);
// The emitter at `emitter` of the system (any state), null when out of range.
ParticleEmitter* Particle_EmitterAt(int32_t system, int32_t emitter);
// Room for `n` more particles after the live ones, by the growth rule (capacity c + n + 100).
void Particle_Reserve(ParticleEmitter* emitter, int32_t n);
// A uniform real in [0, 1).
double Particle_Random();
// A draw of the range: min + u (max - min) when max > min, else min.
double Particle_RandomRange(double min, double max);
// A new current interval from the emitter's stored range and unit.
void ParticleEmitter_RedrawInterval(ParticleEmitter* emitter);
