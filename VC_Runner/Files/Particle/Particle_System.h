// Particle systems: the particle system assets and the table of running systems. A system's index
// is its slot; an empty slot holds null. Systems have no emitters in this build, so a system draws
// and updates nothing, and no asset exists to make one from.
#pragma once

#include <cstdint>
#include <string>

struct CLayerParticleElement;

struct ParticleSystem
{
    int32_t assetIndex = -1;
    bool oldToNew = true;
    float depth = 0;
    float x = 0, y = 0;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    uint32_t colour = 0xFFFFFF;
    float alpha = 1;
    float angle = 0;
    bool globalSpace = false;
    // The last draw matrix, row-major for row vectors.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t elementId = -1;
    bool destroyAtRoomEnd = true;
};

// A particle-system asset (one per PSYS entry; scripts see them as asset kind 11). Its emitters
// are not part of this build.
struct ParticleSystemAsset
{
    std::string name;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0; // 0 old to new
    bool globalSpace = false;
};

// The asset table: slots in load order, an empty slot null. Add appends an asset named `name`
// and gives its index; FreeAll empties the table.
int32_t ParticleSystemAsset_Add(const char* name);
// The asset of a filled slot, null otherwise.
const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
int32_t ParticleSystemAsset_Count();
bool ParticleSystemAsset_Exists(int32_t index);
void ParticleSystemAsset_FreeAll();

// True when `ps` names a particle system asset.
bool ParticleSystem_AssetExists(int32_t ps);
// A new system in the first empty slot, bound to `element` when given (the element records the
// index, the system the element's id), at the depth of layer `layerId` of the current room when
// given; returns its index.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element);
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t index);
// The system, null when the index names none.
const ParticleSystem* ParticleSystem_Get(int32_t index);
int32_t ParticleSystem_TableSize();
// Each stores its field when the index names a system, else nothing.
void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t index, bool on);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAngle(int32_t index, float angle);
void ParticleSystem_SetMatrix(int32_t index, const float matrix[16]);
// Draws every emitter's particles under the current world matrix, multiplied by the colour and
// alpha.
void ParticleSystem_Draw(int32_t index, uint32_t colour, float alpha);
// Advances every running particle system by one frame.
void ParticleSystem_UpdateAll();
