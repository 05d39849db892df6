/*
 * Keeps the particle tables and carries out the index-based calls on types, systems, emitters and
 * the assets that systems are built from. Types and systems take the first free slot of their
 * table, so an index holds until its record is destroyed and may name a new one later. A system
 * sits in the current room through a layer element: the element holds the system's index, the
 * system holds the element's id. ParticleSystem_RoomEnd takes persistent systems off their layers
 * and ParticleSystem_RoomStart places them again, by layer name or by depth. Depth changes wait in
 * a queue until ParticleSystem_RelayerQueued runs.
 */
#include "Particle/Particle_Main.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Code/Code_RefValid.h"
#include "Graphics/Graphics_Embedded.h"
#include "Graphics/Graphics_TextureGroup.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Internal.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Random.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"

// The records are held by pointer, so their addresses survive a growing table; a record pointer
// goes stale only when its slot is reset or its table cleared.
ParticleTables g_ParticleTables;

namespace
{
// Ordered by shape index, because Particle_BindShapeItems and Particle_ShapeName look names up by
// position.
constexpr const char* kParticleShapeNames[PARTICLE_SHAPE_COUNT] = {
    "pt_shape_pixel",     "pt_shape_disk",  "pt_shape_square", "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle",    "pt_shape_ring",  "pt_shape_sphere", "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke",  "pt_shape_snow"};

// The first empty slot of a table of owned records, the table grown by one when it has none.
template <class T> size_t ParticleFirstFreeSlot(std::vector<std::unique_ptr<T>>& table)
{
    // With slots {A, empty, C} this gives 1; with {A, B} the table grows and it gives 2. The
    // caller has to fill the slot, or the next call returns the same one.
    size_t slot = 0;
    while (slot < table.size() && table[slot] != nullptr)
        ++slot;
    if (slot == table.size()) table.emplace_back();
    return slot;
}

// Returns the number of filled slots, and through the optional pointers the highest filled index
// and the table size. {A, empty, C, empty} gives 2, last 2 and slots 4; an empty table gives 0,
// last -1 and slots 0.
template <class T>
int32_t ParticleTableStats(const std::vector<std::unique_ptr<T>>& table, int32_t* last, int32_t* slots)
{
    int32_t filled = 0, highest = -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] != nullptr)
        {
            ++filled;
            highest = static_cast<int32_t>(i);
        }
    if (last != nullptr) *last = highest;
    if (slots != nullptr) *slots = static_cast<int32_t>(table.size());
    return filled;
}

// ---- Placing systems on layers ----

CLayerParticleElement* ParticleSystemElement(const ParticleSystem* system, CLayer** layer)
{
    // On this early return *layer keeps what the caller put there, which is why callers that read
    // it start it at null.
    if (system == nullptr || system->elementId == -1 || Run_Room == nullptr) return nullptr;
    CLayerElement* e = Layer_FindElement(Run_Room, system->elementId, layer);
    // The element's type is tested before the downcast, as an id could belong to another kind of
    // element.
    return e != nullptr && e->type == LAYER_ELEMENT_PARTICLE ? static_cast<CLayerParticleElement*>(e)
                                                             : nullptr;
}

// Binds a fresh element that already sits on a layer to the system.
void ParticleSystemBind(ParticleSystem* system, int32_t index, CLayerParticleElement* element)
{
    // Both sides of the link are set together: the element finds the system by index, the system
    // finds the element by id.
    element->systemID = index;
    element->setUp = true;
    system->elementId = element->id;
}

// Takes the system's element out of the current room (the element id becomes -1).
void ParticleSystemUnplace(ParticleSystem* system, bool deleteEmptyDynamic)
{
    if (system->elementId != -1 && Run_Room != nullptr)
    {
        CLayer* layer = nullptr;
        // The element lets go of the system index first, so that the removal works on an element
        // bound to no system.
        if (CLayerParticleElement* e = ParticleSystemElement(system, &layer)) e->systemID = -1;
        Layer_RemoveElement(Run_Room, system->elementId, deleteEmptyDynamic, false);
    }
    // Done even without a current room, so that the system does not keep the id of an element it
    // can no longer reach.
    system->elementId = -1;
}

// A new element for the system on `layer` of the current room; false when it cannot be added.
bool ParticleSystemPlaceOnLayer(ParticleSystem* system, int32_t index, CLayer* layer)
{
    if (Run_Room == nullptr || layer == nullptr) return false;
    CLayerParticleElement* element = Layer_NewParticleElement();
    // The system is bound after the element is accepted, so a refusal leaves the system as it was.
    // A refused element belongs to no layer and is released here.
    if (Layer_AddElement(Run_Room, layer, element, false) == -1)
    {
        Layer_ReleaseElement(element);
        return false;
    }
    ParticleSystemBind(system, index, element);
    return true;
}

// The layer of exactly that depth in the current room (any layer), made at run time when missing.
CLayer* ParticleLayerAtDepth(int32_t depth)
{
    if (Run_Room == nullptr) return nullptr;
    CLayer* layer = Layer_FindByDepth(Run_Room, depth, false);
    return layer != nullptr ? layer : Layer_CreateDynamic(Run_Room, depth);
}

// A failure is not reported: the system then stays with elementId -1, and ParticleSystem_RoomStart
// tries again for systems in that state.
void ParticleSystemPlaceAtDepth(ParticleSystem* system, int32_t index, int32_t depth)
{
    ParticleSystemPlaceOnLayer(system, index, ParticleLayerAtDepth(depth));
}

// Layers are looked up by whole depth, so the real depth is truncated toward zero: 99.9 gives 99
// and -0.5 gives 0. Values beyond int32_t are clamped, and NaN gives INT32_MIN.
int32_t ParticleSystemDepthOf(const ParticleSystem* system)
{
    const float d = std::trunc(system->depth);
    if (!(d > -2147483648.0f)) return INT32_MIN;
    if (d >= 2147483647.0f) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// Resets the settings only. inUse, draining and the particles are left alone, so the caller
// decides what becomes of them.
void ParticleEmitterReset(ParticleEmitter* e)
{
    e->name = nullptr;
    e->enabled = true;
    e->mode = -1;
    e->number = 0;
    e->relative = false;
    e->delayMin = e->delayMax = e->delay = 0;
    // Unit 1 counts in whole frames, see ParticleEmitterDrawTime.
    e->delayUnit = 1;
    e->intervalMin = e->intervalMax = e->interval = 0;
    e->intervalUnit = 1;
    e->xMin = e->xMax = e->yMin = e->yMax = 0;
    e->distribution = 0;
    e->shape = 0;
    e->type = 0;
}

// An emitter in use of the system, null otherwise.
ParticleEmitter* ParticleEmitterInUse(int32_t system, int32_t emitter)
{
    // An emitter that was destroyed but is still draining is refused here, although
    // Particle_EmitterAt still returns it.
    ParticleEmitter* e = Particle_EmitterAt(system, emitter);
    return e != nullptr && e->inUse ? e : nullptr;
}

// The delay or interval drawn from a range: the smaller bound plus a whole number of frames below
// the range, or a real part of it in seconds.
double ParticleEmitterDrawTime(double a, double b, int32_t unit)
{
    // The bounds may come in either order; 8 and 5 mean the same as 5 and 8.
    const double lo = std::min(a, b);
    const double range = std::max(a, b) - lo;
    // A fixed time takes no random number.
    if (range == 0) return lo;
    if (unit == 1)
    {
        const double whole = std::trunc(range);
        // From 5 to 8 the range is 3 and the result 5, 6 or 7, so the upper bound itself is not
        // drawn. A range below one frame gives the lower bound, and so does one too large for the
        // cast to int32_t.
        return lo + (whole < 1 || whole > 2147483647.0 ? 0 : Random_NextInt(static_cast<int32_t>(whole)));
    }
    // In seconds the part is real: from 1.5 to 2.5, a draw of 0.5 gives 2.0.
    return lo + Particle_Random() * range;
}
} // namespace

// ---- Shared helpers ----

ParticleType* Particle_TypeAt(int32_t index)
{
    // Null stands for a negative index, an index past the end and an empty slot alike, so callers
    // need just one test.
    auto& t = g_ParticleTables.types;
    return index >= 0 && static_cast<size_t>(index) < t.size() ? t[static_cast<size_t>(index)].get()
                                                               : nullptr;
}

ParticleSystem* Particle_SystemAt(int32_t index)
{
    auto& s = g_ParticleTables.systems;
    return index >= 0 && static_cast<size_t>(index) < s.size() ? s[static_cast<size_t>(index)].get()
                                                               : nullptr;
}

// Also returns emitters that are not in use or are draining; ParticleEmitterInUse filters those
// out.
ParticleEmitter* Particle_EmitterAt(int32_t system, int32_t emitter)
{
    ParticleSystem* s = Particle_SystemAt(system);
    if (s == nullptr || emitter < 0 || static_cast<size_t>(emitter) >= s->emitters.size()) return nullptr;
    return s->emitters[static_cast<size_t>(emitter)].get();
}

// The vector's size is the capacity and `count` the live particles. With 90 live and size 100, 9
// more fit, while 10 more reach 100 and grow it to 200, so a spare slot remains. Growing moves the
// particles, so pointers to them must be fetched again afterwards.
void Particle_Reserve(ParticleEmitter* emitter, int32_t n)
{
    const int64_t needed = int64_t{emitter->count} + n;
    if (n > 0 && needed >= static_cast<int64_t>(emitter->particles.size()))
        emitter->particles.resize(static_cast<size_t>(needed + 100));
}

double Particle_Random()
{
    return Random_NextReal(1.0);
}

double Particle_RandomRange(double min, double max)
{
    // Equal or reversed bounds take no random number.
    return max > min ? min + Particle_Random() * (max - min) : min;
}

// ---- Particle types ----

int32_t ParticleType_Create()
{
    // This may be the slot of a destroyed type, so an old index still stored in an emitter or
    // another type would then name the new one.
    const size_t slot = ParticleFirstFreeSlot(g_ParticleTables.types);
    g_ParticleTables.types[slot] = std::make_unique<ParticleType>();
    return static_cast<int32_t>(slot);
}

// Returns a type to its defaults except for the blend flag and the last three colour words, which
// keep their values.
void ParticleType_Clear(int32_t index)
{
    ParticleType* t = Particle_TypeAt(index);
    if (t == nullptr) return;
    // These have to be saved before the assignment below overwrites the whole record.
    const bool additive = t->additive;
    const uint32_t kept[3] = {t->colour[3], t->colour[4], t->colour[5]};
    *t = ParticleType{};
    t->additive = additive;
    std::memcpy(&t->colour[3], kept, sizeof kept);
}

void ParticleType_Destroy(int32_t index)
{
    // The slot is emptied but stays in the table, so the indices of the other types do not shift.
    if (Particle_TypeAt(index) != nullptr) g_ParticleTables.types[static_cast<size_t>(index)].reset();
}

bool ParticleType_Exists(int32_t index)
{
    return Particle_TypeAt(index) != nullptr;
}

const ParticleType* ParticleType_Get(int32_t index)
{
    return Particle_TypeAt(index);
}

// Counts empty slots too: it is the bound for a loop over indices, not the number of types.
int32_t ParticleType_TableSize()
{
    return static_cast<int32_t>(g_ParticleTables.types.size());
}

int32_t ParticleType_Stats(int32_t* last, int32_t* slots)
{
    return ParticleTableStats(g_ParticleTables.types, last, slots);
}

namespace
{
using ParticleTypeField = float ParticleType::*;
// The range, change and wiggle of one setting (size, speed, direction, angle).
void ParticleTypeSetRange(int32_t index, const std::array<ParticleTypeField, 4>& fields,
                          const std::array<float, 4>& values)
{
    // Fields and values are paired by position, so both lists must run minimum, maximum,
    // increment, wiggle.
    if (ParticleType* t = Particle_TypeAt(index))
        for (size_t i = 0; i < fields.size(); ++i)
            t->*fields[i] = values[i];
}
} // namespace

void ParticleType_Shape(int32_t index, int32_t shape)
{
    // Choosing a shape takes the sprite away, since -1 stands for no sprite.
    if (ParticleType* t = Particle_TypeAt(index)) t->shape = shape, t->sprite = -1;
}

// The shape is not touched, unlike in ParticleType_Shape, which resets the sprite.
void ParticleType_Sprite(int32_t index, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (ParticleType* t = Particle_TypeAt(index))
    {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->random = random;
    }
}

void ParticleType_Subimage(int32_t index, int32_t subimage)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->subimage = subimage;
}

// Gives both axes the same range; each draws its numbers from its own fields, which
// ParticleType_SizeX and ParticleType_SizeY can set apart.
void ParticleType_Size(int32_t index, float min, float max, float increment, float wiggle)
{
    ParticleType_SizeX(index, min, max, increment, wiggle);
    ParticleType_SizeY(index, min, max, increment, wiggle);
}

void ParticleType_SizeX(int32_t index, float min, float max, float increment, float wiggle)
{
    ParticleTypeSetRange(index,
                         {&ParticleType::sizeXMin, &ParticleType::sizeXMax, &ParticleType::sizeXIncr,
                          &ParticleType::sizeXWiggle},
                         {min, max, increment, wiggle});
}

void ParticleType_SizeY(int32_t index, float min, float max, float increment, float wiggle)
{
    ParticleTypeSetRange(index,
                         {&ParticleType::sizeYMin, &ParticleType::sizeYMax, &ParticleType::sizeYIncr,
                          &ParticleType::sizeYWiggle},
                         {min, max, increment, wiggle});
}

void ParticleType_Scale(int32_t index, float xScale, float yScale)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->xScale = xScale, t->yScale = yScale;
}

void ParticleType_Life(int32_t index, int32_t min, int32_t max)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->lifeMin = min, t->lifeMax = max;
}

// The number comes before the type, here and in ParticleType_Death. Both are int32_t, so swapped
// arguments would compile.
void ParticleType_Step(int32_t index, int32_t number, int32_t type)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->stepNumber = number, t->stepType = type;
}

void ParticleType_Death(int32_t index, int32_t number, int32_t type)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->deathNumber = number, t->deathType = type;
}

void ParticleType_Speed(int32_t index, float min, float max, float increment, float wiggle)
{
    ParticleTypeSetRange(index,
                         {&ParticleType::speedMin, &ParticleType::speedMax, &ParticleType::speedIncr,
                          &ParticleType::speedWiggle},
                         {min, max, increment, wiggle});
}

void ParticleType_Direction(int32_t index, float min, float max, float increment, float wiggle)
{
    ParticleTypeSetRange(
        index,
        {&ParticleType::dirMin, &ParticleType::dirMax, &ParticleType::dirIncr, &ParticleType::dirWiggle},
        {min, max, increment, wiggle});
}

void ParticleType_Orientation(int32_t index, float min, float max, float increment, float wiggle,
                              bool relative)
{
    ParticleTypeSetRange(
        index,
        {&ParticleType::angMin, &ParticleType::angMax, &ParticleType::angIncr, &ParticleType::angWiggle},
        {min, max, increment, wiggle});
    // The flag is a bool and cannot go through the table of float fields above.
    if (ParticleType* t = Particle_TypeAt(index)) t->angRelative = relative;
}

void ParticleType_Gravity(int32_t index, float amount, float direction)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->gravAmount = amount, t->gravDir = direction;
}

// colourMode says how the six colour words are to be read: 0 one colour, 1 two, 2 three, 3 red,
// green and blue ranges, 4 hue, saturation and value ranges, 5 a mix of two. Words that a mode
// does not use keep their old contents.
void ParticleType_Colour1(int32_t index, uint32_t colour)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->colourMode = 0, t->colour[0] = colour;
}

void ParticleType_Colour2(int32_t index, uint32_t colour1, uint32_t colour2)
{
    if (ParticleType* t = Particle_TypeAt(index))
        t->colourMode = 1, t->colour[0] = colour1, t->colour[1] = colour2;
}

void ParticleType_Colour3(int32_t index, uint32_t colour1, uint32_t colour2, uint32_t colour3)
{
    if (ParticleType* t = Particle_TypeAt(index))
    {
        t->colourMode = 2;
        t->colour[0] = colour1;
        t->colour[1] = colour2;
        t->colour[2] = colour3;
    }
}

namespace
{
// `words` is a reference to an array, so sizeof gives the full 24 bytes; as a plain pointer
// parameter it would give the size of a pointer.
void ParticleTypeColourRanges(int32_t index, int32_t mode, const uint32_t (&words)[6])
{
    if (ParticleType* t = Particle_TypeAt(index))
    {
        t->colourMode = mode;
        std::memcpy(t->colour, words, sizeof words);
    }
}
} // namespace

// The words lie as minimum and maximum pairs: red in 0 and 1, green in 2 and 3, blue in 4 and 5.
void ParticleType_ColourRGB(int32_t index, uint32_t redMin, uint32_t redMax, uint32_t greenMin,
                            uint32_t greenMax, uint32_t blueMin, uint32_t blueMax)
{
    ParticleTypeColourRanges(index, 3, {redMin, redMax, greenMin, greenMax, blueMin, blueMax});
}

void ParticleType_ColourHSV(int32_t index, uint32_t hueMin, uint32_t hueMax, uint32_t saturationMin,
                            uint32_t saturationMax, uint32_t valueMin, uint32_t valueMax)
{
    ParticleTypeColourRanges(index, 4, {hueMin, hueMax, saturationMin, saturationMax, valueMin, valueMax});
}

// Fills the same two words as ParticleType_Colour2; mode 5 alone tells the two settings apart.
void ParticleType_ColourMix(int32_t index, uint32_t colour1, uint32_t colour2)
{
    if (ParticleType* t = Particle_TypeAt(index))
        t->colourMode = 5, t->colour[0] = colour1, t->colour[1] = colour2;
}

// Three equal alphas make Particle_AlphaOverLife return the same value throughout the life.
void ParticleType_Alpha1(int32_t index, float alpha)
{
    ParticleType_Alpha3(index, alpha, alpha, alpha);
}

// The middle alpha is the mean, which makes the two halves one straight line: 1 and 0 become 1,
// 0.5 and 0.
void ParticleType_Alpha2(int32_t index, float alpha1, float alpha2)
{
    ParticleType_Alpha3(index, alpha1, (alpha1 + alpha2) / 2, alpha2);
}

void ParticleType_Alpha3(int32_t index, float alpha1, float alpha2, float alpha3)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->alpha1 = alpha1, t->alpha2 = alpha2, t->alpha3 = alpha3;
}

void ParticleType_Blend(int32_t index, bool additive)
{
    if (ParticleType* t = Particle_TypeAt(index)) t->additive = additive;
}

const char* Particle_ShapeName(int32_t shape)
{
    return shape >= 0 && shape < PARTICLE_SHAPE_COUNT ? kParticleShapeNames[shape] : nullptr;
}

// Slots that already hold a texture are passed over, so repeated calls do not load them again. The
// embedded images count from 1, so shape 0 is image 1.
void Particle_CreateTextures()
{
    for (int32_t i = 0; i < PARTICLE_SHAPE_COUNT; ++i)
        if (g_ParticleTables.shapeTextures[i] == -1)
            g_ParticleTables.shapeTextures[i] = Embedded_LoadImage(i + 1);
}

int32_t Particle_ShapeTexture(int32_t shape)
{
    return shape >= 0 && shape < PARTICLE_SHAPE_COUNT ? g_ParticleTables.shapeTextures[shape] : -1;
}

// Finds the items by shape name. The table merely borrows them: Particle_FreeAll forgets the
// pointers without freeing anything behind them.
void Particle_BindShapeItems()
{
    for (int32_t i = 0; i < PARTICLE_SHAPE_COUNT; ++i)
        g_ParticleTables.shapeItems[i] = EMBI_FindImage(kParticleShapeNames[i], true);
}

// Blends from alpha1 to alpha2 over the first half of the life and from alpha2 to alpha3 over the
// second. With alphas 1, 0.5 and 0 and a life of 40, age 10 gives t = 0.5 and alpha 0.75; age 30
// gives t = 1.5 and alpha 0.25.
float Particle_AlphaOverLife(const ParticleType& type, int32_t age, int32_t life)
{
    // A life of zero would divide by zero below, so the middle alpha is used.
    if (life <= 0) return type.alpha2;
    const float t = 2.0f * static_cast<float>(age) / static_cast<float>(life);
    if (t < 1) return type.alpha1 * (1 - t) + type.alpha2 * t;
    // At age equal to life t is 2 and the result alpha3. A greater age is not clamped and
    // continues the line past alpha3.
    return type.alpha2 * (2 - t) + type.alpha3 * (t - 1);
}

// ---- Particle systems ----

int32_t ParticleSystem_Create(int32_t layerId, bool persistent, CLayerParticleElement* element)
{
    // Nothing is placed on a layer here: `layerId` supplies just the depth, and placing is left to
    // the caller, as ParticleSystem_CreateOnLayer does.
    const size_t slot = ParticleFirstFreeSlot(g_ParticleTables.systems);
    g_ParticleTables.systems[slot] = std::make_unique<ParticleSystem>();
    ParticleSystem* system = g_ParticleTables.systems[slot].get();
    const auto index = static_cast<int32_t>(slot);
    // The given element is taken as already standing on a layer; its setUp flag is left to the
    // caller, unlike in ParticleSystemBind.
    if (element != nullptr)
    {
        element->systemID = index;
        system->elementId = element->id;
    }
    system->destroyAtRoomEnd = !persistent;
    if (layerId != -1 && Run_Room != nullptr)
        if (const CLayer* layer = Layer_GetFromID(Run_Room, layerId))
            system->depth = static_cast<float>(layer->depth);
    return index;
}

// With layerId -1 the system goes to a layer of depth 0. An id that names no layer of the target
// room gives -1 and no system.
int32_t ParticleSystem_CreateOnLayer(int32_t layerId, bool persistent)
{
    CLayer* layer = nullptr;
    if (layerId != -1)
    {
        CRoom* target = Layer_GetTargetRoom();
        layer = target != nullptr ? Layer_GetFromID(target, layerId) : nullptr;
        if (layer == nullptr) return -1;
        // The layer exists but in a room that is not current, and elements are added to the
        // current room only. The system is therefore made at depth 0 instead.
        if (target != Run_Room) layer = nullptr;
    }
    const int32_t index = ParticleSystem_Create(layer != nullptr ? layerId : -1, persistent, nullptr);
    ParticleSystem* system = Particle_SystemAt(index);
    if (layer != nullptr && !ParticleSystemPlaceOnLayer(system, index, layer))
    {
        // The slot can be emptied directly, because the failed placing left neither an element nor
        // an emitter to take back.
        g_ParticleTables.systems[static_cast<size_t>(index)].reset();
        return -1;
    }
    if (layer == nullptr) ParticleSystemPlaceAtDepth(system, index, 0);
    return index;
}

// Builds a live system from an asset: makes the system, copies its emitters and starts the enabled
// ones. With an `element` the system is bound to it and `layerId` is not used. Returns -1 when the
// asset is missing or no system could be made.
int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element)
{
    const ParticleSystemAsset* source = ParticleSystemAsset_Get(asset);
    if (source == nullptr) return -1;
    const int32_t index = element != nullptr ? ParticleSystem_Create(-1, persistent, element)
                                             : ParticleSystem_CreateOnLayer(layerId, persistent);
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return -1;
    system->assetIndex = asset;
    // A draw order of 0 means old particles first.
    system->oldToNew = source->drawOrder == 0;
    system->globalSpace = source->globalSpace;
    // Runs from the last emitter to the first. The test comes before the decrement, so three
    // emitters are visited as 2, 1, 0 and an empty list is left at once. The last one listed
    // thereby gets emitter index 0.
    for (size_t k = source->emitters.size(); k-- > 0;)
    {
        const int32_t at = source->emitters[k];
        const ParticleEmitter* from = ParticleAssetEmitter_Get(at);
        if (from == nullptr)
        {
            // An index inside the table whose entry is empty is skipped silently; the message is
            // for indices outside it.
            if (at < 0 || at >= ParticleAssetEmitter_Count())
                g_ConsoleOutput.Output(
                    "Particle system asset \"%s\": emitter index %d names no emitter; skipped\n",
                    source->name.c_str(), at);
            continue;
        }
        const int32_t e = ParticleEmitter_Create(index);
        ParticleEmitter* to = Particle_EmitterAt(index, e);
        // The name is borrowed from the asset emitter, so systems must not outlive those records.
        // Particle_FreeAll keeps to this by destroying the systems first.
        to->name = from->name;
        to->enabled = from->enabled;
        to->mode = from->mode;
        to->number = from->number;
        to->relative = from->relative;
        to->xMin = from->xMin, to->xMax = from->xMax, to->yMin = from->yMin, to->yMax = from->yMax;
        to->distribution = from->distribution;
        to->shape = from->shape;
        to->type = from->type;
        // Draws the actual delay from the range, which has to happen before `to->delay` is tested
        // below.
        ParticleEmitter_SetDelay(index, e, from->delayUnit, from->delayMin, from->delayMax);
        ParticleEmitter_SetInterval(index, e, from->intervalUnit, from->intervalMin, from->intervalMax);
        // A disabled emitter still gets its settings, so that it can be enabled later, but spawns
        // nothing now.
        if (!from->enabled) continue;
        // Mode 0 is a stream; other modes spawn their particles at once unless a delay is pending.
        // The spawn call takes corner and size, so bounds 80 to 120 are passed as 80 and 40.
        if (from->mode == 0)
            ParticleEmitter_Stream(index, e, from->type, from->number);
        else if (to->delay <= 0)
            ParticleEmitter_SpawnRegion(index, e, to->shape, to->distribution, to->type, to->xMin, to->yMin,
                                        to->xMax - to->xMin, to->yMax - to->yMin, to->number);
    }
    return index;
}

// The order matters: clearing keeps the element id, which ParticleSystemUnplace then needs to find
// the element, and the record goes last. A layer made at run time may be deleted with it if it is
// left empty.
void ParticleSystem_Destroy(int32_t index)
{
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return;
    ParticleSystem_Clear(index, false);
    ParticleSystemUnplace(system, true);
    g_ParticleTables.systems[static_cast<size_t>(index)].reset();
}

// Drops the emitters with their particles and returns the settings to their defaults, keeping the
// system's element and its persistence. With `replace` the system also moves to a layer of depth
// 0.
void ParticleSystem_Clear(int32_t index, bool replace)
{
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return;
    // Draining emitters are not counted again, since ParticleEmitter_Destroy already took them off
    // the total.
    for (const auto& e : system->emitters)
        if (e->inUse) --g_ParticleTables.emittersInUse;
    // Saved because the assignment below resets the whole record; without the id the element could
    // no longer be found.
    const int32_t elementId = system->elementId;
    const bool destroyAtRoomEnd = system->destroyAtRoomEnd;
    *system = ParticleSystem{};
    system->elementId = elementId;
    system->destroyAtRoomEnd = destroyAtRoomEnd;
    if (!replace || Run_Room == nullptr) return;
    CLayer* layer = nullptr;
    // A system that already stands at depth 0 keeps its layer and its place there.
    if (ParticleSystemElement(system, &layer) != nullptr && layer != nullptr && layer->depth == 0) return;
    ParticleSystemUnplace(system, false);
    ParticleSystemPlaceAtDepth(system, index, 0);
}

// Goes through ParticleSystem_Destroy so that the elements leave their layers; clearing the table
// alone would leave them bound to dead indices. The saved layer names and queued depth changes
// refer to system slots and are dropped with them.
void ParticleSystem_DestroyAll()
{
    for (size_t i = 0; i < g_ParticleTables.systems.size(); ++i)
        ParticleSystem_Destroy(static_cast<int32_t>(i));
    g_ParticleTables.systems.clear();
    g_ParticleTables.savedLayers.clear();
    g_ParticleTables.depthChanges.clear();
}

bool ParticleSystem_Exists(int32_t index)
{
    return Particle_SystemAt(index) != nullptr;
}

const ParticleSystem* ParticleSystem_Get(int32_t index)
{
    return Particle_SystemAt(index);
}

int32_t ParticleSystem_TableSize()
{
    return static_cast<int32_t>(g_ParticleTables.systems.size());
}

int32_t ParticleSystem_Stats(int32_t* last, int32_t* slots)
{
    return ParticleTableStats(g_ParticleTables.systems, last, slots);
}

// Gives -1 for a missing system as well as for one that is on no layer.
int32_t ParticleSystem_GetLayer(int32_t index)
{
    CLayer* layer = nullptr;
    return ParticleSystemElement(Particle_SystemAt(index), &layer) != nullptr && layer != nullptr ? layer->id
                                                                                                  : -1;
}

// Moves the system to a layer of the current room and takes over its depth. If the layer is
// missing, belongs to another room or refuses the element, the system keeps its depth and goes to
// a layer of that depth.
void ParticleSystem_SetLayer(int32_t index, int32_t layerId)
{
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return;
    ParticleSystemUnplace(system, false);
    CRoom* target = Layer_GetTargetRoom();
    CLayer* layer = target != nullptr && target == Run_Room ? Layer_GetFromID(target, layerId) : nullptr;
    if (layer != nullptr && ParticleSystemPlaceOnLayer(system, index, layer))
    {
        system->depth = static_cast<float>(layer->depth);
        return;
    }
    ParticleSystemPlaceAtDepth(system, index, ParticleSystemDepthOf(system));
}

// The depth changes at once, but the move to another layer waits for ParticleSystem_RelayerQueued.
void ParticleSystem_SetDepth(int32_t index, float depth)
{
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return;
    system->depth = depth;
    auto& queue = g_ParticleTables.depthChanges;
    if (queue.capacity() < 32) queue.reserve(32);
    // An index is queued once. After depths 10, 20 and 30 in a row the system moves a single time,
    // to 30, because the depth is read when the queue runs.
    if (std::find(queue.begin(), queue.end(), index) == queue.end()) queue.push_back(index);
}

void ParticleSystem_Relayer(int32_t index)
{
    ParticleSystem* system = Particle_SystemAt(index);
    if (system == nullptr) return;
    // An emptied run-time layer is not deleted here, as the second argument is false.
    ParticleSystemUnplace(system, false);
    ParticleSystemPlaceAtDepth(system, index, ParticleSystemDepthOf(system));
}

void ParticleSystem_RelayerQueued()
{
    if (g_ParticleTables.depthChanges.empty()) return;
    std::vector<int32_t> queue;
    // The queue is taken out before the loop, so a depth change made meanwhile goes into a new
    // queue and cannot disturb the iteration. Systems destroyed since they were queued are skipped
    // by ParticleSystem_Relayer.
    queue.swap(g_ParticleTables.depthChanges);
    for (int32_t index : queue)
        ParticleSystem_Relayer(index);
}

void ParticleSystem_SetGlobalSpace(int32_t index, bool on)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->globalSpace = on;
}

void ParticleSystem_SetDrawOrder(int32_t index, bool oldToNew)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->oldToNew = oldToNew;
}

void ParticleSystem_SetColour(int32_t index, uint32_t colour, float alpha)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->colour = colour, system->alpha = alpha;
}

void ParticleSystem_SetAutomaticUpdate(int32_t index, bool on)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->automaticUpdate = on;
}

void ParticleSystem_SetAutomaticDraw(int32_t index, bool on)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->automaticDraw = on;
}

void ParticleSystem_SetPosition(int32_t index, float x, float y)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->x = x, system->y = y;
}

void ParticleSystem_SetAngle(int32_t index, float angle)
{
    if (ParticleSystem* system = Particle_SystemAt(index)) system->angle = angle;
}

// The caller must supply sixteen floats: the size copied is that of the member, as the parameter
// is really a pointer.
void ParticleSystem_SetMatrix(int32_t index, const float matrix[16])
{
    if (ParticleSystem* system = Particle_SystemAt(index))
        std::memcpy(system->matrix, matrix, sizeof system->matrix);
}

// Destroys the systems that end with the room and takes the persistent ones off their layers,
// noting the layer name for ParticleSystem_RoomStart. It has to run while the old room is still
// current, since elements are looked up there.
void ParticleSystem_RoomEnd()
{
    auto& systems = g_ParticleTables.systems;
    // Overwrites the whole list, so no name from an earlier room end is left behind.
    g_ParticleTables.savedLayers.assign(systems.size(), std::string());
    for (size_t i = 0; i < systems.size(); ++i)
    {
        ParticleSystem* system = systems[i].get();
        if (system == nullptr) continue;
        CLayer* layer = nullptr;
        CLayerParticleElement* element = ParticleSystemElement(system, &layer);
        if (system->destroyAtRoomEnd)
        {
            // The room keeps an element of its own layers, unbound, to make a system from again.
            if (element != nullptr && layer != nullptr && !layer->dynamic)
            {
                element->systemID = -1;
                element->setUp = false;
                // With the id gone, ParticleSystem_Destroy finds no element to remove and the room
                // keeps this one.
                system->elementId = -1;
            }
            // Destroying empties the slot without shrinking the table, so `i` still matches
            // savedLayers.
            ParticleSystem_Destroy(static_cast<int32_t>(i));
            continue;
        }
        // Run-time and unnamed layers are not noted; their systems return by depth. The name is
        // copied into the list's own string, so it does not depend on the old room's layer.
        if (layer != nullptr && !layer->dynamic && layer->name != nullptr && layer->name[0] != '\0')
            g_ParticleTables.savedLayers[i] = layer->name;
        ParticleSystemUnplace(system, false);
    }
}

// Places the systems that have no element in the new room. One that was on a layer "Sky" goes to
// the layer of that name, or to a new "Sky" at its own depth if the room has none; without a saved
// name its depth decides.
void ParticleSystem_RoomStart()
{
    auto& systems = g_ParticleTables.systems;
    auto& saved = g_ParticleTables.savedLayers;
    // Systems made since the room end get an empty name, and the lookups below stay in range.
    saved.resize(systems.size());
    for (size_t i = 0; i < systems.size(); ++i)
    {
        ParticleSystem* system = systems[i].get();
        // A system that already has an element was placed in the meantime and must not get a
        // second one.
        if (system == nullptr || system->elementId != -1 || Run_Room == nullptr) continue;
        const auto index = static_cast<int32_t>(i);
        if (!saved[i].empty())
        {
            CLayer* layer = Layer_FindByName(Run_Room, saved[i].c_str());
            if (layer == nullptr)
                layer = Layer_Create(Run_Room, ParticleSystemDepthOf(system), saved[i].c_str());
            if (ParticleSystemPlaceOnLayer(system, index, layer)) continue;
        }
        ParticleSystemPlaceAtDepth(system, index, ParticleSystemDepthOf(system));
    }
    // The names serve one room change; by the next one their slots may hold other systems.
    saved.clear();
}

void Particle_Reset()
{
    g_ParticleTables.types.clear();
    // The effects remember type and system indices, which mean nothing once those tables are
    // emptied.
    Effect_Reset();
    ParticleSystem_DestroyAll();
}

// Also drops the assets, textures and shape items that Particle_Reset leaves in place.
void Particle_FreeAll()
{
    Particle_Reset();
    g_ParticleTables.assetEmitters.clear();
    g_ParticleTables.assets.clear();
    g_ParticleTables.emittersInUse = 0;
    for (int32_t& page : g_ParticleTables.shapeTextures)
    {
        // Going back to -1 lets Particle_CreateTextures load the shape again and keeps a second
        // call from freeing it twice.
        if (page != -1) GR_Texture_Free(page);
        page = -1;
    }
    for (TPageEntry*& item : g_ParticleTables.shapeItems)
        item = nullptr;
}

// ---- Emitters ----

int32_t ParticleEmitter_Create(int32_t system)
{
    ParticleSystem* s = Particle_SystemAt(system);
    if (s == nullptr) return -1;
    size_t at = 0;
    // A draining emitter keeps its slot and its particles; the slot becomes free once both flags
    // are off.
    while (at < s->emitters.size() && (s->emitters[at]->inUse || s->emitters[at]->draining))
        ++at;
    if (at == s->emitters.size()) s->emitters.push_back(std::make_unique<ParticleEmitter>());
    ParticleEmitter* e = s->emitters[at].get();
    e->inUse = true;
    e->draining = false;
    ParticleEmitterReset(e);
    // This total covers all systems. ParticleEmitter_Destroy and ParticleSystem_Clear take
    // emitters off it again.
    ++g_ParticleTables.emittersInUse;
    return static_cast<int32_t>(at);
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter)
{
    // Only the settings go back to their defaults: the emitter stays in use and its particles live
    // on.
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter)) ParticleEmitterReset(e);
}

// The record and its particles stay in the system, marked as draining. A second call finds the
// emitter no longer in use, so the total is not lowered twice.
void ParticleEmitter_Destroy(int32_t system, int32_t emitter)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter))
    {
        e->inUse = false;
        e->draining = true;
        --g_ParticleTables.emittersInUse;
    }
}

void ParticleEmitter_DestroyAll(int32_t system)
{
    // Destroying an emitter removes no entry from the list, so the indices hold during the loop.
    if (ParticleSystem* s = Particle_SystemAt(system))
        for (size_t i = 0; i < s->emitters.size(); ++i)
            ParticleEmitter_Destroy(system, static_cast<int32_t>(i));
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter)
{
    return ParticleEmitterInUse(system, emitter) != nullptr;
}

// May return an emitter that is unused or draining; callers who need a live one check inUse or ask
// ParticleEmitter_Exists.
const ParticleEmitter* ParticleEmitter_Get(int32_t system, int32_t emitter)
{
    return Particle_EmitterAt(system, emitter);
}

int32_t ParticleEmitter_Count()
{
    return g_ParticleTables.emittersInUse;
}

void ParticleEmitter_Enable(int32_t system, int32_t emitter, bool on)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter)) e->enabled = on;
}

void ParticleEmitter_SetRelative(int32_t system, int32_t emitter, bool on)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter)) e->relative = on;
}

// Takes both x bounds, then both y bounds, whereas ParticleEmitter_SpawnRegion takes a corner and
// a size. The bounds are stored as given, not sorted.
void ParticleEmitter_SetRegion(int32_t system, int32_t emitter, float xMin, float xMax, float yMin,
                               float yMax, int32_t shape, int32_t distribution)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter))
    {
        e->xMin = xMin, e->xMax = xMax, e->yMin = yMin, e->yMax = yMax;
        e->shape = shape;
        e->distribution = distribution;
    }
}

// Stores the type and the number, and reports a missing system or emitter on the console, where
// the other emitter setters here stay silent. The mode is not changed.
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, float number)
{
    if (!ParticleSystem_Exists(system))
    {
        g_ConsoleOutput.Output("part_emitter_stream :: particle system does not exist!\n");
        return;
    }
    ParticleEmitter* e = Particle_EmitterAt(system, emitter);
    if (e == nullptr)
    {
        g_ConsoleOutput.Output("part_emitter_stream :: specified emitter does not exist\n");
        return;
    }
    e->type = type;
    e->number = number;
}

void ParticleEmitter_SetDelay(int32_t system, int32_t emitter, int32_t unit, double min, double max)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter))
    {
        e->delayMin = min, e->delayMax = max, e->delayUnit = unit;
        // The first delay is drawn at once, so a change of range takes effect without waiting for
        // ParticleEmitter_ResetDelay.
        e->delay = ParticleEmitterDrawTime(min, max, unit);
    }
}

// Works like ParticleEmitter_SetDelay; later intervals come from the stored range through
// ParticleEmitter_RedrawInterval.
void ParticleEmitter_SetInterval(int32_t system, int32_t emitter, int32_t unit, double min, double max)
{
    if (ParticleEmitter* e = ParticleEmitterInUse(system, emitter))
    {
        e->intervalMin = min, e->intervalMax = max, e->intervalUnit = unit;
        e->interval = ParticleEmitterDrawTime(min, max, unit);
    }
}

void ParticleEmitter_ResetDelay(int32_t system, int32_t emitter)
{
    if (ParticleEmitter* e = Particle_EmitterAt(system, emitter))
        e->delay = ParticleEmitterDrawTime(e->delayMin, e->delayMax, e->delayUnit);
}

// The pointer is not tested, so the caller must pass an existing emitter.
void ParticleEmitter_RedrawInterval(ParticleEmitter* e)
{
    e->interval = ParticleEmitterDrawTime(e->intervalMin, e->intervalMax, e->intervalUnit);
}

// ---- Assets ----

int32_t ParticleSystemAsset_Add(const char* name)
{
    // Assets are appended and not put into free slots, so their indices follow the order in which
    // they were added.
    auto asset = std::make_unique<ParticleSystemAsset>();
    asset->name = name != nullptr ? name : "";
    g_ParticleTables.assets.push_back(std::move(asset));
    return static_cast<int32_t>(g_ParticleTables.assets.size()) - 1;
}

const ParticleSystemAsset* ParticleSystemAsset_Get(int32_t index)
{
    if (index < 0 || index >= ParticleSystemAsset_Count()) return nullptr;
    return g_ParticleTables.assets[static_cast<size_t>(index)].get();
}

int32_t ParticleSystemAsset_Count()
{
    return static_cast<int32_t>(g_ParticleTables.assets.size());
}

bool ParticleSystemAsset_Exists(int32_t index)
{
    return ParticleSystemAsset_Get(index) != nullptr;
}

// Both tables go together, because the assets refer to asset emitters by index.
void ParticleSystemAsset_FreeAll()
{
    g_ParticleTables.assets.clear();
    g_ParticleTables.assetEmitters.clear();
}

// Null means either an index out of range or an entry that was missing from the chunk;
// ParticleAssetEmitter_Count tells the two apart. The pointer holds until the table is cleared.
const ParticleEmitter* ParticleAssetEmitter_Get(int32_t index)
{
    auto& table = g_ParticleTables.assetEmitters;
    if (index < 0 || static_cast<size_t>(index) >= table.size() ||
        table[static_cast<size_t>(index)] == nullptr)
        return nullptr;
    return &table[static_cast<size_t>(index)]->emitter;
}

int32_t ParticleAssetEmitter_Count()
{
    return static_cast<int32_t>(g_ParticleTables.assetEmitters.size());
}

// `ps` is an index into the asset table, not that of a live system; ParticleSystem_Exists answers
// for those.
bool ParticleSystem_AssetExists(int32_t ps)
{
    return ParticleSystemAsset_Exists(ps);
}

// A reference counts as valid while its slot is filled, so one to a destroyed record becomes valid
// again once the slot is reused.
void Particle_InstallRefValidators()
{
    Ref_SetValidator(REF_GROUP_PARTICLE_SYSTEM_INSTANCE,
                     [](int32_t, int32_t index) { return ParticleSystem_Exists(index); });
    Ref_SetValidator(REF_GROUP_PARTICLE_TYPE, [](int32_t, int32_t index) { return ParticleType_Exists(index); });
}
