// Particles: the engine-wide tables of particle types, particle systems, asset emitters (PSEM) and
// particle-system assets (PSYS), the emitters of each system, and the simulation and drawing of the
// particles they own. Every table hands out its first empty slot; an index that names nothing makes
// every operation return without effect (queries give false, -1 or 0). Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CLayerParticleElement;
struct DataChunk;
class DataFile;

constexpr int32_t PARTICLE_SHAPE_COUNT = 14;

// The template of particles: how they look, move, live and die. Particles read their type's current
// settings at every update and draw.
struct ParticleType
{
    int32_t sprite = -1;
    int32_t subimage = 0;
    bool animate = true;
    bool stretch = false;
    bool random = false;
    int32_t shape = 0;
    float sizeXMin = 1, sizeXMax = 1, sizeYMin = 1, sizeYMax = 1;
    float sizeXIncr = 0, sizeYIncr = 0, sizeXWiggle = 0, sizeYWiggle = 0;
    float xScale = 1, yScale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncr = 0, speedWiggle = 0;
    float dirMin = 0, dirMax = 0, dirIncr = 0, dirWiggle = 0;
    float gravAmount = 0, gravDir = 270;
    float angMin = 0, angMax = 0, angIncr = 0, angWiggle = 0;
    bool angRelative = false;
    int32_t colourMode = 0;
    // Colours 1..3 (0xBBGGRR), or the six range bounds of the RGB and HSV modes.
    uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
    float alpha1 = 1, alpha2 = 1, alpha3 = 1;
    bool additive = false;
};

struct Particle
{
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float xPrevious = 0, yPrevious = 0;
    float speed = 0;
    float direction = 0;
    float angle = 0;
    int32_t colourMode = 0;
    uint32_t colours[6] = {};
    uint32_t colour = 0;
    float alpha = 0;
    float xSize = 0, ySize = 0;
    int32_t startImage = 0;
    float image = 0;
    int32_t seed = 0;
};

struct ParticleEmitter
{
    // The live particles are the first `count` records, oldest first; records past the count are
    // kept for reuse (the list's size is its capacity).
    std::vector<Particle> particles;
    int32_t count = 0;
    bool inUse = true;
    bool draining = false;      // destroyed, kept until its particles are gone
    const char* name = nullptr; // the asset emitter's name it was copied from (not owned)
    bool enabled = true;
    int32_t mode = -1; // 0 stream, 1 burst, -1 not set (a stream)
    float number = 0;
    bool relative = false;
    double delayMin = 0, delayMax = 0, delay = 0;
    int32_t delayUnit = 1; // 0 seconds, 1 frames
    double intervalMin = 0, intervalMax = 0, interval = 0;
    int32_t intervalUnit = 1;
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t distribution = 0; // 0 linear, 1 Gaussian, 2 inverse Gaussian
    int32_t shape = 0;        // 0 rectangle, 1 ellipse, 2 diamond, 3 line
    int32_t type = 0;
};

struct ParticleSystem
{
    int32_t assetIndex = -1;
    std::vector<std::unique_ptr<ParticleEmitter>> emitters;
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

// A particle-system asset (one per PSYS entry; scripts see them as asset kind 11).
struct ParticleSystemAsset
{
    std::string name;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t drawOrder = 0; // 0 old to new
    bool globalSpace = false;
    // Indices into the asset-emitter table.
    std::vector<int32_t> emitters;
};

// ---- Particle types ---------------------------------------------------------------------------

// A new type with the defaults in the first empty slot.
int32_t ParticleType_Create();
// Every setting back to its default except the additive flag and colour words 4 to 6.
void ParticleType_Clear(int32_t index);
void ParticleType_Destroy(int32_t index);
bool ParticleType_Exists(int32_t index);
// The type, null when the index names none.
const ParticleType* ParticleType_Get(int32_t index);
int32_t ParticleType_TableSize();
// The filled slots; `last` the highest filled index (-1 none), `slots` the slot count.
int32_t ParticleType_Stats(int32_t* last, int32_t* slots);
// The setters of the part_type_ built-ins; each does nothing for an index that names no type.
void ParticleType_Shape(int32_t index, int32_t shape);
void ParticleType_Sprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Subimage(int32_t index, int32_t subimage);
void ParticleType_Size(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SizeX(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_SizeY(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t index, float xScale, float yScale);
void ParticleType_Life(int32_t index, int32_t min, int32_t max);
void ParticleType_Step(int32_t index, int32_t number, int32_t type);
void ParticleType_Death(int32_t index, int32_t number, int32_t type);
void ParticleType_Speed(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t index, float min, float max, float increment, float wiggle);
void ParticleType_Orientation(int32_t index, float min, float max, float increment, float wiggle,
                              bool relative);
void ParticleType_Gravity(int32_t index, float amount, float direction);
void ParticleType_Colour1(int32_t index, uint32_t colour);
void ParticleType_Colour2(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_Colour3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3);
void ParticleType_ColourRGB(int32_t index, uint32_t redMin, uint32_t redMax, uint32_t greenMin,
                            uint32_t greenMax, uint32_t blueMin, uint32_t blueMax);
void ParticleType_ColourHSV(int32_t index, uint32_t hueMin, uint32_t hueMax, uint32_t saturationMin,
                            uint32_t saturationMax, uint32_t valueMin, uint32_t valueMax);
void ParticleType_ColourMix(int32_t index, uint32_t colour1, uint32_t colour2);
void ParticleType_Alpha1(int32_t index, float alpha);
void ParticleType_Alpha2(int32_t index, float alpha1, float alpha2);
void ParticleType_Alpha3(int32_t index, float alpha1, float alpha2, float alpha3);
void ParticleType_Blend(int32_t index, bool additive);

// The shape's name as the engine knows it ("pt_shape_pixel" ...), null outside 0..13.
const char* Particle_ShapeName(int32_t shape);
// The built-in shape textures (page ids) from images 1 to 14 of the engine's embedded image block.
void Particle_CreateTextures();
// The shape's built-in texture page, -1 when none was made.
int32_t Particle_ShapeTexture(int32_t shape);
// For each shape, the item of the data file's first embedded image whose name contains the shape's
// name (or none); drawn in preference to the built-in texture.
void Particle_BindShapeItems();

// The alpha of a particle of the type at `age` of `life` steps: alpha 1 to 2 over the first half,
// 2 to 3 over the second; alpha 2 for a life of 0 or less.
float Particle_AlphaOverLife(const ParticleType& type, int32_t age, int32_t life);

// ---- Particle systems -------------------------------------------------------------------------

// A new system in the first empty slot, bound to `element` when given (the element records the
// index, the system the element's id), at the depth of layer `layerId` of the current room when
// given; returns its index.
int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element);
// A new system with its own element: on layer `layerId` of the layer functions' target room (when
// that is the current room; otherwise at depth 0 of the current room), or with -1 at the layer of
// depth 0 of the current room, made when missing. -1 when the layer does not exist. Without a
// current room the system waits unplaced for the next room start.
int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent);
// A system made from asset `asset`: its draw order, space and emitters (the asset's last emitter
// becomes emitter 0). With `element` the system is bound to that room element; without, it gets
// its own on `layerId` as ParticleSystem_CreateOnLayer. -1 for a missing asset or layer.
int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element);
void ParticleSystem_Destroy(int32_t index);
// Frees every particle and emitter and restores the defaults (the element and the persistence
// stay). With `replace`, a system whose element is not on a layer of depth 0 moves to the layer of
// depth 0 of the current room.
void ParticleSystem_Clear(int32_t index, bool replace);
void ParticleSystem_DestroyAll();
bool ParticleSystem_Exists(int32_t index);
// Installs the checks of particle system and particle type references: the system or type exists.
void Particle_InstallRefValidators();
// The system, null when the index names none.
const ParticleSystem* ParticleSystem_Get(int32_t index);
int32_t ParticleSystem_TableSize();
int32_t ParticleSystem_Stats(int32_t* last, int32_t* slots);
// The id of the layer that holds the system's element in the current room, -1 when none.
int32_t ParticleSystem_GetLayer(int32_t index);
// Moves the system's element to layer `layerId` (of the target room when that is the current room),
// else to the layer of the system's depth in the current room, made when missing.
void ParticleSystem_SetLayer(int32_t index, int32_t layerId);
// Stores the depth and queues the system for ParticleSystem_Relayer.
void ParticleSystem_SetDepth(int32_t index, float depth);
// Moves the system's element to the layer of its depth (truncated), made when missing.
void ParticleSystem_Relayer(int32_t index);
// ParticleSystem_Relayer for every queued system; the queue is emptied (after each step phase).
void ParticleSystem_RelayerQueued();
// Each stores its field when the index names a system, else nothing.
void ParticleSystem_SetGlobalSpace(int32_t index, bool on);
void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew);
void ParticleSystem_SetColour(int32_t index, uint32_t colour, float alpha);
void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t index, bool on);
void ParticleSystem_SetPosition(int32_t index, float x, float y);
void ParticleSystem_SetAngle(int32_t index, float angle);
void ParticleSystem_SetMatrix(int32_t index, const float matrix[16]);
// Room end (the old room still current): systems to destroy are destroyed, their room elements
// kept unbound; persistent ones leave the room, remembering their layer's name.
void ParticleSystem_RoomEnd();
// Room start (the new room current): every unplaced system gets an element on the layer of its
// remembered name (made at its depth when missing) or else on the layer of its depth.
void ParticleSystem_RoomStart();
// Engine set-up: frees every type and destroys every system.
void Particle_Reset();
// Engine shutdown: every particle, emitter, type, system, asset and the shape textures.
void Particle_FreeAll();

// ---- Emitters ---------------------------------------------------------------------------------

// The first free emitter of the system (neither in use nor draining), else a new one; -1 for a
// missing system.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
// The emitter stops being in use and drains: it is freed once its particles are gone.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
// The emitter, null when the indices name none (whatever its state).
const ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter);
// The emitters in use in every system.
int32_t ParticleEmitter_Count();
void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool on);
void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool on);
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin,
                               float yMax, int32_t shape, int32_t distribution);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number);
// Range and unit (0 seconds, 1 frames) of the delay / interval, and a current value drawn from it.
void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, int32_t unit, double min, double max);
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, int32_t unit, double min, double max);
// A new current delay from the stored range.
void ParticleEmitter_ResetDelay(int32_t system, int32_t emitter);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, float number);
// Makes particles of `type` in the region whose top-left corner is (x, y).
void ParticleEmitter_SpawnRegion(int32_t system, int32_t emitter, int32_t shape, int32_t distribution,
                                 int32_t type, float x, float y, float width, float height, float number);

// ---- Particles --------------------------------------------------------------------------------

void ParticleSystem_CreateParticles(int32_t system, int32_t type, int32_t number, float x, float y);
void ParticleSystem_CreateParticlesColour(int32_t system, int32_t type, uint32_t colour, int32_t number,
                                          float x, float y);
// Every enabled emitter of the asset spawns into an emitter of the system, the region moved by (x, y).
void ParticleSystem_BurstAsset(int32_t system, int32_t asset, float x, float y);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);
// A particle of `type` born at (x, y) into `record` (false, record untouched, for a missing type).
bool Particle_Init(int32_t system, int32_t type, Particle* record, float x, float y);
// The particle's colour from its colour mode and age.
void Particle_UpdateColour(Particle* particle);
// One frame of the system: ageing, spawning, motion, appearance and emission.
void ParticleSystem_Update(int32_t index);
// ParticleSystem_Update for every system whose automatic update is on.
void ParticleSystem_UpdateAll();
// Draws the enabled emitters' particles under the current world matrix (identity for a system in
// global space), multiplied by the colour and alpha.
void ParticleSystem_Draw(int32_t index, uint32_t colour, float alpha);
// Draws particles first, first + step, ... up to (not including) end of one emitter.
void ParticleSystem_DrawEmitter(int32_t system, int32_t emitter, int32_t first, int32_t end, int32_t step,
                                uint32_t colour, float alpha);

// ---- Assets and the data file -----------------------------------------------------------------

// The asset table: slots in load order. Add appends an asset named `name` and gives its index.
int32_t ParticleSystemAsset_Add(const char* name);
// The asset of a filled slot, null otherwise.
const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index);
int32_t ParticleSystemAsset_Count();
bool ParticleSystemAsset_Exists(int32_t index);
void ParticleSystemAsset_FreeAll();
// The asset emitter of PSEM entry `index`, null for an entry with offset 0 or out of range.
const ParticleEmitter* ParticleAssetEmitter_Get(int32_t index);
int32_t ParticleAssetEmitter_Count();
// True when `ps` names a particle system asset.
bool ParticleSystem_AssetExists(int32_t ps);
// PSEM: one particle type and one asset emitter per entry (a missing entry reserves an empty type).
// PSYS: one asset per entry. Every read is checked; a bad entry fails the load naming the entry.
bool PSEM_Load(const DataChunk& chunk);
bool PSYS_Load(const DataChunk& chunk);
// One PSYS entry at file offset `offset` appended to the asset table; false (the file's error
// set) when it does not lie inside the file.
bool ParticleSystemAsset_Load(const DataFile& file, uint32_t offset, int32_t entry);
// Installs both readers into the chunk pass.
bool Particle_InstallChunkReaders();
