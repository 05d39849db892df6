/*
 * Keeps the table of live particle systems and the table of loaded assets, and gives access to
 * both by index. Creation fills a slot and may tie the system to a room element by storing each
 * one's number in the other; destruction undoes this through the current room. The lookups and
 * setters check the index first, so a stale or negative one is harmless to them.
 */
#include "Particle/Particle_System.h"

#include <cstring>
#include <memory>
#include <vector>

#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

namespace
{
// Owns its systems through raw pointers: a null entry is a free slot, and whoever empties a slot
// must delete the system first.
std::vector<ParticleSystem*> g_ParticleSystems;
// Grows only at the end, and each asset has its own allocation, so pointers from
// ParticleSystemAsset_Get survive later additions until ParticleSystemAsset_FreeAll.
std::vector<std::unique_ptr<ParticleSystemAsset>> g_ParticleSystemAssets;

ParticleSystem* ParticleSystemAt(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(g_ParticleSystems.size())) return nullptr;
    return g_ParticleSystems[static_cast<size_t>(index)];
}
} // namespace

int32_t ParticleSystemAsset_Add(const char* name)
{
    auto asset = std::make_unique<ParticleSystemAsset>();
    asset->name = name != nullptr ? name : "";
    g_ParticleSystemAssets.push_back(std::move(asset));
    return static_cast<int32_t>(g_ParticleSystemAssets.size()) - 1;
}

const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index)
{
    if (index < 0 || index >= ParticleSystemAsset_Count()) return nullptr;
    return g_ParticleSystemAssets[static_cast<size_t>(index)].get();
}

int32_t ParticleSystemAsset_Count()
{
    return static_cast<int32_t>(g_ParticleSystemAssets.size());
}

bool ParticleSystemAsset_Exists(int32_t index)
{
    return ParticleSystemAsset_Get(index) != nullptr;
}

void ParticleSystemAsset_FreeAll()
{
    g_ParticleSystemAssets.clear();
}

bool ParticleSystem_AssetExists(int32_t ps)
{
    return ParticleSystemAsset_Exists(ps);
}

int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element)
{
    size_t slot = 0;
    // With slots 0 and 2 filled and 1 null, the scan stops at 1; with no gap it ends at the size
    // and the table grows by one.
    while (slot < g_ParticleSystems.size() && g_ParticleSystems[slot] != nullptr)
        ++slot;
    if (slot == g_ParticleSystems.size()) g_ParticleSystems.push_back(nullptr);
    auto* system = new ParticleSystem;
    system->destroyAtRoomEnd = !persistent;
    g_ParticleSystems[slot] = system;
    const auto index = static_cast<int32_t>(slot);
    if (element != nullptr)
    {
        element->systemID = index;
        system->elementId = element->id;
    }
    // Without a layer id, a current room or a matching layer, the depth stays at its default 0.
    if (layerId != -1 && Run_Room != nullptr)
        if (const CLayer* layer = Layer_GetFromID(Run_Room, layerId)) system->depth = static_cast<float>(layer->depth);
    return index;
}

void ParticleSystem_Destroy(int32_t index)
{
    ParticleSystem* system = ParticleSystemAt(index);
    if (system == nullptr) return;
    // An elementId of -1 means no element was bound, so there is nothing to take out of the room.
    if (system->elementId != -1 && Run_Room != nullptr) Layer_RemoveElement(Run_Room, system->elementId, true, false);
    delete system;
    // The slot is nulled, not erased, because erasing would shift the index of every later system.
    g_ParticleSystems[static_cast<size_t>(index)] = nullptr;
}

void ParticleSystem_DestroyAll()
{
    for (ParticleSystem* system : g_ParticleSystems)
        delete system;
    // Dropping the slots too makes the next created system start again at index 0.
    g_ParticleSystems.clear();
}

bool ParticleSystem_Exists(int32_t index)
{
    return ParticleSystemAt(index) != nullptr;
}

const ParticleSystem* ParticleSystem_Get(int32_t index)
{
    return ParticleSystemAt(index);
}

int32_t ParticleSystem_TableSize()
{
    return static_cast<int32_t>(g_ParticleSystems.size());
}

void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on)
{
    if (ParticleSystem* system = ParticleSystemAt(index)) system->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t index, bool on)
{
    if (ParticleSystem* system = ParticleSystemAt(index)) system->automaticDraw = on;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y)
{
    if (ParticleSystem* system = ParticleSystemAt(index)) system->x = x, system->y = y;
}

void ParticleSystem_SetAngle(int32_t index, float angle)
{
    if (ParticleSystem* system = ParticleSystemAt(index)) system->angle = angle;
}

void ParticleSystem_SetMatrix(int32_t index, const float matrix[16])
{
    // The size comes from the member because the parameter is really a pointer; its sizeof would
    // not cover the 16 floats.
    if (ParticleSystem* system = ParticleSystemAt(index)) std::memcpy(system->matrix, matrix, sizeof system->matrix);
}

void ParticleSystem_Draw(int32_t, uint32_t, float)
{
}

void ParticleSystem_UpdateAll()
{
}
