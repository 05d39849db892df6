/*
 * Connects the script built-ins for particle types, systems, emitters and effects to the particle
 * module. A handler turns its references into table indexes with TypeArg, SystemArg, EmitterArg or
 * AssetArg, reads plain values with the short readers F, I, U and B, and passes them on to the
 * module. A failed reference check raises a script error and yields -1, which many handlers hand
 * on without a test of their own. An emitter index has meaning only within its system, so the
 * system is read first. kParticleBuiltins ties the names to the handlers, and the functions after
 * the anonymous namespace publish that table and the layer lookup.
 */
#include "Function/Function_Particle.h"

#include <cmath>
#include <iterator>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Function/Function_LayerCommon.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_Transform.h"
#include "Object/QFLObject.h"
#include "Particle/Particle_Effects.h"
#include "Particle/Particle_Main.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"

namespace
{
// These kinds are what a reference value carries in its upper 32 bits; F_ParticleGetInfo compares
// them directly.
constexpr int32_t kRefParticleType = 0x4000010;
constexpr int32_t kRefParticleSystem = 0x4000004;
constexpr int32_t kRefParticleEmitter = 0x4000008;
constexpr int32_t kRefParticleAsset = 0x100000B;
constexpr int32_t kRefSprite = 0x1000001;

// How strictly a reference argument is read: checked (kind and slot), unchecked (kind only), quiet
// (neither; a wrong kind gives -1).
enum class Check
{
    Checked,
    // Used by the destroy calls and for the second type of part_type_step and part_type_death,
    // where an empty slot must not raise the error of PartRef.
    Unchecked,
    // Used by the exists built-ins, which have to answer 0 for a bad value, and by
    // PartOptionalAsset, which raises its own error.
    Quiet
};

// Gives the shared argument helpers the name of the running built-in for their messages, so that
// one helper can serve the whole table.
const char* PartName()
{
    return Code_Function_GetName(g_pCurrentBuiltin);
}

// Argument i was given (and is not undefined) in a call of a built-in taking any number.
bool PartGiven(int32_t argc, const RValue* args, int32_t i)
{
    // The count is tested first, because args[i] may not be there at all. An explicit undefined
    // counts as not given, so a script can skip a middle argument: part_system_create_layer(layer,
    // undefined, asset) keeps the default persistence and still names an asset.
    return i < argc && args[i].Kind() != VALUE_UNDEFINED;
}

// The index of a reference argument of `type` in a table of `size` slots whose slot is filled when
// `exists` says so.
template <typename Exists>
int32_t PartRef(const RValue* args, int32_t i, int32_t type, Check check, int32_t size, Exists exists)
{
    // A quiet read returns before `size` and `exists` are used, so the caller has to test the
    // index itself.
    if (check == Check::Quiet) return static_cast<int32_t>(KQGetRefRaw(args, i, type, true));
    const int32_t index = KQGetRef(args, i, type, size, nullptr, true, false);
    if (check == Check::Unchecked) return index;
    // `exists` is called only for an index from 0 to size - 1, so it need not test the range. With
    // a size of 8, index 8 fails on the range alone, and index 3 passes only if slot 3 is filled.
    if (index < 0 || index >= size || !exists(index))
    {
        // Adding 1 turns the zero-based i into the argument number that script authors count by.
        KQError("%s argument %d invalid reference to (%s) - requested %d max is %d", PartName(), i + 1,
                Ref_TypeName(type), index, size);
        return -1;
    }
    return index;
}

// The strict check is the default in this and the next readers; callers that must tolerate a dead
// index say so.
int32_t TypeArg(const RValue* args, int32_t i, Check check = Check::Checked)
{
    return PartRef(args, i, kRefParticleType, check, ParticleType_TableSize(), ParticleType_Exists);
}

int32_t SystemArg(const RValue* args, int32_t i, Check check = Check::Checked)
{
    return PartRef(args, i, kRefParticleSystem, check, ParticleSystem_TableSize(), ParticleSystem_Exists);
}

// An emitter of `system`, validated against that system's emitter list.
int32_t EmitterArg(const RValue* args, int32_t i, int32_t system, Check check = Check::Checked)
{
    // Emitters are numbered within their system, so the same index can name different emitters in
    // two systems. A system that is not found gives a count of 0, and a checked read then refuses
    // every index.
    const ParticleSystem* s = ParticleSystem_Get(system);
    const int32_t count = s != nullptr ? static_cast<int32_t>(s->emitters.size()) : 0;
    // The range test is the whole check for emitters: the lambda accepts each index below the size
    // of the list.
    return PartRef(args, i, kRefParticleEmitter, check, count, [](int32_t) { return true; });
}

int32_t AssetArg(const RValue* args, int32_t i, Check check = Check::Checked)
{
    // Assets do not go through PartRef, since there is no table size to test against here;
    // KQGetRefValidated is given the existence function instead.
    if (check == Check::Quiet) return static_cast<int32_t>(KQGetRefRaw(args, i, kRefParticleAsset, true));
    return KQGetRefValidated(args, i, kRefParticleAsset, ParticleSystemAsset_Exists,
                             check == Check::Unchecked, false);
}

void PartReal(RValue* result, double value)
{
    *result = RValue::MakeReal(value);
}

// A negative index goes to the script as the plain number -1 and not as a reference. Index 4
// becomes a reference of kind `type` to slot 4.
void PartRefResult(RValue* result, int32_t type, int32_t index)
{
    if (index < 0)
        PartReal(result, -1);
    else
        *result = RValue::MakeRef(type, index);
}

// These short readers are zero-based like `args`, so F(args, 1) is the second argument of the
// script call.
float F(const RValue* args, int32_t i)
{
    return KQGetFloat(args, i);
}
int32_t I(const RValue* args, int32_t i)
{
    return KQGetInt32(args, i);
}
// The value is read as a signed 32-bit integer and then reinterpreted, so -1 becomes 0xFFFFFFFF.
uint32_t U(const RValue* args, int32_t i)
{
    return static_cast<uint32_t>(KQGetInt32(args, i));
}
bool B(const RValue* args, int32_t i)
{
    return KQGetBool(args, i);
}

// ---- Types ---------------------------------------------------------------------------------------

void F_PartTypeCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    PartRefResult(result, kRefParticleType, ParticleType_Create());
}
void F_PartTypeDestroy(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // On a bad reference TypeArg raises the error and the -1 goes on to the callee. The setters
    // below work the same way and do not test the index themselves.
    ParticleType_Destroy(TypeArg(args, 0));
}
void F_PartTypeExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The quiet read rejects only a wrong kind; whether the slot is filled is decided by
    // ParticleType_Exists.
    PartReal(result, ParticleType_Exists(TypeArg(args, 0, Check::Quiet)) ? 1 : 0);
}
void F_PartTypeClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ParticleType_Clear(TypeArg(args, 0));
}
void F_PartTypeShape(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The type is read in a statement of its own because C++ does not fix the order in which the
    // arguments of a call are evaluated. This way a bad type is reported before the other
    // arguments are read.
    const int32_t t = TypeArg(args, 0);
    ParticleType_Shape(t, I(args, 1));
}
void F_PartTypeSprite(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    // The sprite is read against g_Sprites, with g_NumberOfSprites as its limit, so its index is
    // unrelated to the particle tables.
    const int32_t sprite = KQGetRef(args, 1, kRefSprite, g_NumberOfSprites,
                                    reinterpret_cast<void* const*>(g_Sprites), false, false);
    ParticleType_Sprite(t, sprite, B(args, 2), B(args, 3), B(args, 4));
}
void F_PartTypeSubimage(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Subimage(t, I(args, 1));
}

// The setters of four reals after the type.
template <void (*Setter)(int32_t, float, float, float, float)>
void F_PartTypeFour(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The setter is a template argument, so each instance keeps the plain handler signature that
    // the table needs. part_type_speed(t, 1, 3, 0, 0) thus becomes ParticleType_Speed(t, 1, 3, 0,
    // 0), and size, size_x, size_y and direction work alike.
    const int32_t t = TypeArg(args, 0);
    Setter(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
void F_PartTypeScale(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Scale(t, F(args, 1), F(args, 2));
}
void F_PartTypeLife(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Life(t, I(args, 1), I(args, 2));
}
void F_PartTypeStep(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    const int32_t number = I(args, 1);
    // Only the type being changed has to exist. The second type is read unchecked, so naming an
    // empty slot does not raise the error of PartRef.
    ParticleType_Step(t, number, TypeArg(args, 2, Check::Unchecked));
}
void F_PartTypeDeath(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    const int32_t number = I(args, 1);
    // The second type is read as leniently here as in F_PartTypeStep.
    ParticleType_Death(t, number, TypeArg(args, 2, Check::Unchecked));
}
void F_PartTypeOrientation(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Orientation(t, F(args, 1), F(args, 2), F(args, 3), F(args, 4), B(args, 5));
}
void F_PartTypeGravity(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Gravity(t, F(args, 1), F(args, 2));
}
// The table binds this and the other colour handlers twice, once for the "colour" spelling and
// once for "color", so a change here reaches both names.
void F_PartTypeColourMix(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_ColourMix(t, U(args, 1), U(args, 2));
}
void F_PartTypeColourRGB(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_ColourRGB(t, U(args, 1), U(args, 2), U(args, 3), U(args, 4), U(args, 5), U(args, 6));
}
void F_PartTypeColourHSV(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_ColourHSV(t, U(args, 1), U(args, 2), U(args, 3), U(args, 4), U(args, 5), U(args, 6));
}
void F_PartTypeColour1(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Colour1(t, U(args, 1));
}
void F_PartTypeColour2(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Colour2(t, U(args, 1), U(args, 2));
}
void F_PartTypeColour3(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Colour3(t, U(args, 1), U(args, 2), U(args, 3));
}
void F_PartTypeAlpha1(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Alpha1(t, F(args, 1));
}
void F_PartTypeAlpha2(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Alpha2(t, F(args, 1), F(args, 2));
}
void F_PartTypeAlpha3(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Alpha3(t, F(args, 1), F(args, 2), F(args, 3));
}
void F_PartTypeBlend(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t t = TypeArg(args, 0);
    ParticleType_Blend(t, B(args, 1));
}

// ---- Info structs --------------------------------------------------------------------------------

QFLObject* PartStruct(RValue* holder)
{
    // The struct is made in `holder`, and the returned pointer serves to set its members. The
    // holder is what gets stored afterwards, as a member in PartTypeInfo and as an array element
    // in PartEmitterInfo.
    QFLObject* object = RValue_NewStruct(holder);
    Struct_InitPlain(object);
    return object;
}

// Builds the struct for one particle type and stores it in `owner` under "parttype".
void PartTypeInfo(QFLObject* owner, int32_t index)
{
    RValue holder;
    QFLObject* info = PartStruct(&holder);
    const ParticleType* found = ParticleType_Get(index);
    // When the index names no type, a default ParticleType stands in, so the struct still has all
    // its members and a script can read them without a test. "ind" keeps the index that was asked
    // for.
    const ParticleType t = found != nullptr ? *found : ParticleType{};
    info->SetMemberReal("ind", index, 0);
    info->SetMemberReal("sprite", t.sprite, 0);
    info->SetMemberReal("frame", t.subimage, 0);
    info->SetMemberBool("animate", t.animate, 0);
    info->SetMemberBool("stretch", t.stretch, 0);
    info->SetMemberBool("random", t.random, 0);
    info->SetMemberReal("shape", t.shape, 0);
    // Braces refuse a narrowing conversion, and an integer variable to double counts as one, so
    // the life, death and step fields carry a cast. Float to double is not narrowing and needs
    // none.
    const struct
    {
        const char* name;
        double value;
    } reals[] = {
        {"size_xmin", t.sizeXMin},
        {"size_xmax", t.sizeXMax},
        {"size_ymin", t.sizeYMin},
        {"size_ymax", t.sizeYMax},
        {"size_xincr", t.sizeXIncr},
        {"size_yincr", t.sizeYIncr},
        {"size_xwiggle", t.sizeXWiggle},
        {"size_ywiggle", t.sizeYWiggle},
        {"xscale", t.xScale},
        {"yscale", t.yScale},
        {"life_min", static_cast<double>(t.lifeMin)},
        {"life_max", static_cast<double>(t.lifeMax)},
        {"death_type", static_cast<double>(t.deathType)},
        {"death_number", static_cast<double>(t.deathNumber)},
        {"step_type", static_cast<double>(t.stepType)},
        {"step_number", static_cast<double>(t.stepNumber)},
        {"speed_min", t.speedMin},
        {"speed_max", t.speedMax},
        {"speed_incr", t.speedIncr},
        {"speed_wiggle", t.speedWiggle},
        {"dir_min", t.dirMin},
        {"dir_max", t.dirMax},
        {"dir_incr", t.dirIncr},
        {"dir_wiggle", t.dirWiggle},
        {"grav_amount", t.gravAmount},
        {"grav_dir", t.gravDir},
        {"ang_min", t.angMin},
        {"ang_max", t.angMax},
        {"ang_incr", t.angIncr},
        {"ang_wiggle", t.angWiggle},
    };
    for (const auto& r : reals)
        info->SetMemberReal(r.name, r.value, 0);
    info->SetMemberBool("ang_relative", t.angRelative, 0);
    // Scripts count the colours from 1, so color1 to color3 come from elements 0 to 2.
    info->SetMemberReal("color1", t.colour[0], 0);
    info->SetMemberReal("color2", t.colour[1], 0);
    info->SetMemberReal("color3", t.colour[2], 0);
    info->SetMemberReal("alpha1", t.alpha1, 0);
    info->SetMemberReal("alpha2", t.alpha2, 0);
    info->SetMemberReal("alpha3", t.alpha3, 0);
    info->SetMemberBool("additive", t.additive, 0);
    owner->SetMemberValue("parttype", &holder, 0);
}

// `position` is the place in the output array, not the emitter's slot in its system. In a system
// with three emitters, slot 2 is written first and has "ind" 0.
void PartEmitterInfo(RValue* emitters, const ParticleEmitter& e, int32_t position)
{
    RValue holder;
    QFLObject* info = PartStruct(&holder);
    info->SetMemberReal("ind", position, 0);
    // An emitter without a name is reported with an empty string, so the member is always a
    // string.
    info->SetMemberString("name", e.name != nullptr ? e.name : "", 0);
    info->SetMemberReal("mode", e.mode, 0);
    info->SetMemberReal("number", e.number, 0);
    info->SetMemberBool("relative", e.relative, 0);
    info->SetMemberReal("delay_min", e.delayMin, 0);
    info->SetMemberReal("delay_max", e.delayMax, 0);
    info->SetMemberReal("delay_unit", e.delayUnit, 0);
    info->SetMemberReal("interval_min", e.intervalMin, 0);
    info->SetMemberReal("interval_max", e.intervalMax, 0);
    info->SetMemberReal("interval_unit", e.intervalUnit, 0);
    info->SetMemberReal("xmin", e.xMin, 0);
    info->SetMemberReal("xmax", e.xMax, 0);
    info->SetMemberReal("ymin", e.yMin, 0);
    info->SetMemberReal("ymax", e.yMax, 0);
    info->SetMemberReal("distribution", e.distribution, 0);
    info->SetMemberReal("shape", e.shape, 0);
    info->SetMemberBool("enabled", e.enabled, 0);
    // The type info is nested in the emitter's struct, so two emitters that share a type each get
    // a copy of their own.
    PartTypeInfo(info, e.type);
    Array_PushValue(emitters, &holder);
}

// The info struct of system `system` (every emitter record from the last to the first), or else of
// asset `asset` (its emitters in list order).
void PartInfo(RValue* result, int32_t system, int32_t asset)
{
    const ParticleSystem* s = ParticleSystem_Get(system);
    // A system that is found takes precedence, and its own asset then supplies nothing but the
    // name. Otherwise all the values come from the asset that was passed in.
    const ParticleSystemAsset* a =
        s != nullptr ? ParticleSystemAsset_Get(s->assetIndex) : ParticleSystemAsset_Get(asset);
    // With neither found the result is left as it came. Past this line a null `s` means that `a`
    // is valid, which the choices below rely on when they read `a` without a test.
    if (s == nullptr && a == nullptr) return;
    QFLObject* info = PartStruct(result);
    info->SetMemberString("name", a != nullptr ? a->name.c_str() : "", 0);
    info->SetMemberReal("xorigin", s != nullptr ? s->x : static_cast<float>(a->xOrigin), 0);
    info->SetMemberReal("yorigin", s != nullptr ? s->y : static_cast<float>(a->yOrigin), 0);
    // A system keeps this as a flag, while an asset keeps a draw order in which 0 means old to
    // new.
    info->SetMemberBool("oldtonew", s != nullptr ? s->oldToNew : a->drawOrder == 0, 0);
    info->SetMemberBool("global_space", s != nullptr ? s->globalSpace : a->globalSpace, 0);
    RValue emitters;
    RValue_SetArray(&emitters, Array_Create());
    // Counts the emitters written, not those visited. Asset entries that resolve to no record are
    // skipped without using up a number, so "ind" equals the index in the array.
    int32_t position = 0;
    if (s != nullptr)
    {
        // The test comes before the decrement, so a size of 3 visits 2, 1 and 0, and an empty list
        // is not entered. A condition of k >= 0 would hold forever, as size_t has no negative
        // values.
        for (size_t k = s->emitters.size(); k-- > 0;)
            PartEmitterInfo(&emitters, *s->emitters[k], position++);
    }
    else
        for (int32_t at : a->emitters)
            if (const ParticleEmitter* e = ParticleAssetEmitter_Get(at))
                PartEmitterInfo(&emitters, *e, position++);
    info->SetMemberValue("emitters", &emitters, 0);
}

// ---- Systems -------------------------------------------------------------------------------------

// The optional asset argument i of a system-creating built-in: -1 when not given; a missing asset
// raises "%s particle system resource %d does not exist" and gives -1 (an empty system is made).
int32_t PartOptionalAsset(int32_t argc, const RValue* args, int32_t i)
{
    if (!PartGiven(argc, args, i)) return -1;
    // A quiet read gives -1 for a wrong kind, which then fails the existence test and ends in the
    // message below like a missing asset.
    const int32_t asset = AssetArg(args, i, Check::Quiet);
    if (ParticleSystemAsset_Exists(asset)) return asset;
    KQError("%s particle system resource %d does not exist", PartName(), asset);
    return -1;
}

// Chooses between a system built from an asset and an empty one. Asset 0 is valid, so only
// negative values mean that there is none.
int32_t PartCreateSystem(int32_t layer, bool persistent, int32_t asset)
{
    if (asset >= 0) return ParticleSystem_CreateFromAsset(asset, layer, persistent, nullptr);
    return ParticleSystem_CreateOnLayer(layer, persistent);
}

void F_PartSystemCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t asset = PartOptionalAsset(argc, args, 0);
    // This form names no layer and makes the system persistent. part_system_create_layer requires
    // a layer, and its systems are not persistent unless the script asks for it.
    PartRefResult(result, kRefParticleSystem, PartCreateSystem(-1, true, asset));
}
void F_PartSystemCreateLayer(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // The row accepts any number of arguments, so args[0] has to be known to exist before the
    // layer is read.
    if (argc < 1)
    {
        KQError("%s() - wrong number of arguments", PartName());
        return;
    }
    const int32_t layer = Particle_GetLayerArg(args, 0);
    // Particle_GetLayerArg has already raised the error; the script gets -1 and no system is made.
    if (layer == -1)
    {
        PartReal(result, -1);
        return;
    }
    const bool persistent = PartGiven(argc, args, 1) && B(args, 1);
    const int32_t asset = PartOptionalAsset(argc, args, 2);
    PartRefResult(result, kRefParticleSystem, PartCreateSystem(layer, persistent, asset));
}
void F_PartSystemGetLayer(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    PartReal(result, s >= 0 ? ParticleSystem_GetLayer(s) : -1);
}
void F_PartSystemLayer(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t layer = Particle_GetLayerArg(args, 1);
    // When the layer is refused, the system stays where it is.
    if (layer != -1) ParticleSystem_SetLayer(s, layer);
}
void F_PartSystemGlobalSpace(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetGlobalSpace(s, B(args, 1));
}
void F_PartSystemGetInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The -1 in the asset's place ties this call to systems; assets are reached through
    // particle_get_info.
    PartInfo(result, SystemArg(args, 0), -1);
}
void F_PartSystemDestroy(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Unchecked skips the existence error of PartRef, so a script can destroy a system that is
    // already gone without raising it.
    ParticleSystem_Destroy(SystemArg(args, 0, Check::Unchecked));
}
void F_PartSystemExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    PartReal(result, ParticleSystem_Exists(SystemArg(args, 0, Check::Quiet)) ? 1 : 0);
}
void F_PartSystemClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ParticleSystem_Clear(SystemArg(args, 0), true);
}
void F_PartSystemDrawOrder(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetDrawOrder(s, B(args, 1));
}
void F_PartSystemDepth(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetDepth(s, F(args, 1));
}
void F_PartSystemColour(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetColour(s, U(args, 1), F(args, 2));
}
void F_PartSystemPosition(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetPosition(s, F(args, 1), F(args, 2));
}
void F_PartSystemAngle(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetAngle(s, F(args, 1));
}
void F_PartSystemAutomaticUpdate(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetAutomaticUpdate(s, B(args, 1));
}
void F_PartSystemAutomaticDraw(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleSystem_SetAutomaticDraw(s, B(args, 1));
}
void F_PartSystemUpdate(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Runs on the script's request; the automatic-update setting is not looked at here.
    ParticleSystem_Update(SystemArg(args, 0));
}

// Builds an identity matrix whose elements 12 and 13 hold the translation. In the products below
// the left factor is therefore the one applied to a point first.
Matrix PartTranslation(float x, float y)
{
    Matrix m = Matrix_Identity();
    m[12] = x, m[13] = y;
    return m;
}

// Draws the system now about its position: M = T(-x, -y) x Rz(angle) x T(x, y) x W.
void F_PartSystemDrawit(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t index = SystemArg(args, 0);
    const ParticleSystem* s = ParticleSystem_Get(index);
    // Nothing has been changed yet at this point, so there is no matrix to put back.
    if (s == nullptr) return;
    Matrix saved;
    // The current world matrix has two uses: it is the last factor of the product, so a transform
    // set by the script still applies, and it is restored after the draw so that later drawing is
    // not affected.
    GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
    Matrix rotation;
    Matrix_BuildRotationZ(&rotation, s->angle);
    // Moving to the origin first makes the system turn about its own position. For a system at
    // (100, 50), that point goes to (0, 0), is unchanged by the rotation and returns to (100, 50);
    // without the two translations it would swing around the world origin.
    Matrix world = Matrix_Multiply(PartTranslation(-s->x, -s->y), rotation);
    world = Matrix_Multiply(world, PartTranslation(s->x, s->y));
    world = Matrix_Multiply(world, saved);
    GR_Transform_SetMatrix(MATRIX_WORLD, world);
    // The system is given the same product as the renderer, and both have to be set before the
    // draw.
    ParticleSystem_SetMatrix(index, world.m);
    ParticleSystem_Draw(index, 0xFFFFFF, 1);
    GR_Transform_SetMatrix(MATRIX_WORLD, saved);
}

// ---- Particles -----------------------------------------------------------------------------------

void F_PartParticlesCreate(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const int32_t t = TypeArg(args, 3);
    // Scripts pass x and y before the type and number, while the callee takes them last, so the
    // order differs on purpose.
    ParticleSystem_CreateParticles(s, t, I(args, 4), x, y);
}
void F_PartParticlesCreateColour(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const int32_t t = TypeArg(args, 3);
    const uint32_t colour = U(args, 4);
    // The colour comes before the number in the script call, so the number is argument 5 here and
    // 4 in F_PartParticlesCreate.
    ParticleSystem_CreateParticlesColour(s, t, colour, I(args, 5), x, y);
}
void F_PartParticlesBurst(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    ParticleSystem_BurstAsset(s, AssetArg(args, 3), x, y);
}
void F_PartParticlesClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ParticleSystem_ClearParticles(SystemArg(args, 0));
}
void F_PartParticlesCount(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    PartReal(result, ParticleSystem_CountParticles(SystemArg(args, 0)));
}

// ---- Emitters ------------------------------------------------------------------------------------

void F_PartEmitterCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    // The reference holds the emitter's index but not its system, which is why the other emitter
    // built-ins ask for the system as well.
    PartRefResult(result, kRefParticleEmitter, ParticleEmitter_Create(s));
}
void F_PartEmitterDestroy(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0, Check::Unchecked);
    // Both are read unchecked, so an emitter or system that is already gone does not raise the
    // existence error of PartRef.
    ParticleEmitter_Destroy(s, EmitterArg(args, 1, s, Check::Unchecked));
}
void F_PartEmitterDestroyAll(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    ParticleEmitter_DestroyAll(SystemArg(args, 0));
}
void F_PartEmitterEnable(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    // `s` selects the list that the emitter is checked against, so these two reads cannot change
    // places.
    const int32_t e = EmitterArg(args, 1, s);
    ParticleEmitter_Enable(s, e, B(args, 2));
}
void F_PartEmitterExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0, Check::Quiet);
    // The quiet reads look only at the kind of each reference; ParticleEmitter_Exists then judges
    // the system and the emitter as a pair.
    PartReal(result, ParticleEmitter_Exists(s, EmitterArg(args, 1, s, Check::Quiet)) ? 1 : 0);
}
void F_PartEmitterClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    ParticleEmitter_Clear(s, EmitterArg(args, 1, s));
}
void F_PartEmitterRegion(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    ParticleEmitter_SetRegion(s, e, F(args, 2), F(args, 3), F(args, 4), F(args, 5), I(args, 6), I(args, 7));
}
// The number of particles is a real truncated to a whole number.
float PartWholeNumber(const RValue* args, int32_t i)
{
    // Truncation goes towards zero: 2.9 gives 2 and -2.9 gives -2. The sign is kept, so a negative
    // number reaches ParticleEmitter_Burst and ParticleEmitter_Stream as such.
    return static_cast<float>(std::trunc(KQGetReal(args, i)));
}
void F_PartEmitterBurst(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    const int32_t t = TypeArg(args, 2);
    ParticleEmitter_Burst(s, e, t, PartWholeNumber(args, 3));
}
void F_PartEmitterStream(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    const int32_t t = TypeArg(args, 2);
    ParticleEmitter_Stream(s, e, t, PartWholeNumber(args, 3));
}
// The time unit of argument 5: 0 seconds, 1 frames; another value is reported and stored as given.
int32_t PartTimeUnit(const RValue* args)
{
    // args[4] is the script's fifth argument, hence the 5 in the message.
    const int32_t unit = I(args, 4);
    if (unit != 0 && unit != 1) KQError("%s invalid argument %d expecting a time source unit", PartName(), 5);
    return unit;
}
void F_PartEmitterDelay(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    // Scripts pass min, max and then the unit, while the callee takes the unit first. Reading min
    // and max in a statement of their own means that they are converted before PartTimeUnit can
    // raise its error.
    const double min = KQGetReal(args, 2), max = KQGetReal(args, 3);
    ParticleEmitter_SetDelay(s, e, PartTimeUnit(args), min, max);
}
void F_PartEmitterInterval(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    const double min = KQGetReal(args, 2), max = KQGetReal(args, 3);
    ParticleEmitter_SetInterval(s, e, PartTimeUnit(args), min, max);
}
void F_PartEmitterRelative(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t s = SystemArg(args, 0);
    const int32_t e = EmitterArg(args, 1, s);
    ParticleEmitter_SetRelative(s, e, B(args, 2));
}

// ---- Information and legacy effects --------------------------------------------------------------

void F_ParticleGetInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // A reference keeps its kind in the upper 32 bits and its index in the lower 32, so
    // 0x0400000400000007 is particle system 7. A value of another kind, plain numbers included, is
    // read as an asset.
    const RValue& v = args[0];
    if (v.Kind() == VALUE_REF &&
        static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32) == kRefParticleSystem)
        PartInfo(result, static_cast<int32_t>(v.v64 & 0xFFFFFFFF), -1);
    else
        PartInfo(result, -1, AssetArg(args, 0, Check::Quiet));
}
// Looks at assets only, not at systems. It returns a bool, whereas the part_ exists built-ins
// return the reals 1 and 0.
void F_ParticleExists(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    *result = RValue::MakeBool(ParticleSystemAsset_Exists(AssetArg(args, 0, Check::Quiet)));
}

// The effect arguments from argument `first` on: kind, x, y, size, colour.
void PartEffect(int32_t system, const RValue* args, int32_t first)
{
    // `first` is 0 when the effect starts the argument list and 1 when a layer or depth stands
    // before it. For effect_create_depth the kind is then args[1] and the colour args[5], which is
    // why that row takes 6 arguments and effect_create_below takes 5.
    const int32_t kind = I(args, first);
    const float x = F(args, first + 1), y = F(args, first + 2);
    const int32_t size = I(args, first + 3);
    const uint32_t colour = U(args, first + 4);
    Effect_Create(system, kind, size, colour, x, y);
}
void F_EffectCreateBelow(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Effect_Init runs on each call, ahead of the request for the shared system, so a script needs
    // no set-up step of its own.
    Effect_Init();
    PartEffect(Effect_BelowSystem(), args, 0);
}
void F_EffectCreateAbove(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    Effect_Init();
    PartEffect(Effect_AboveSystem(), args, 0);
}
// The effect system the layer keeps, made on it when it keeps none. A kept index that names a
// system no longer on this layer of the current room (destroyed, its slot taken by another) is
// replaced.
int32_t PartLayerEffectSystem(CRoom* room, CLayer* layer)
{
    const int32_t kept = layer->effectParticleSystem;
    // For example, if the layer with id 7 keeps index 3 and slot 3 now holds a system on layer 9,
    // the ids differ and a new system is made. When the target room is not the running one,
    // existence alone decides.
    if (ParticleSystem_Exists(kept) && (room != Run_Room || ParticleSystem_GetLayer(kept) == layer->id))
        return kept;
    // The new index is stored on the layer, so later effects there share one system instead of
    // making another each time. The system is created as not persistent.
    layer->effectParticleSystem = ParticleSystem_CreateOnLayer(layer->id, false);
    return layer->effectParticleSystem;
}
void F_EffectCreateLayer(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t id = Particle_GetLayerArg(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    // A refused argument, a missing room and an id with no layer all come out as null here and
    // share the error below.
    CLayer* layer = id != -1 && room != nullptr ? Layer_GetFromID(room, id) : nullptr;
    if (layer == nullptr)
    {
        KQError("Specified layer does not exist");
        return;
    }
    PartEffect(PartLayerEffectSystem(room, layer), args, 1);
}
void F_EffectCreateDepth(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t depth = I(args, 0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr)
    {
        KQError("Specified layer does not exist");
        return;
    }
    // A layer already at this depth is used if one is found. Otherwise a dynamic layer is made, so
    // a depth without a layer is not an error, unlike an unknown layer in effect_create_layer.
    CLayer* layer = Layer_FindByDepth(room, depth, true);
    if (layer == nullptr) layer = Layer_CreateDynamic(room, depth);
    PartEffect(PartLayerEffectSystem(room, layer), args, 1);
}
void F_EffectClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Effect_Clear();
}

// The last column is the argument count, and it has to cover the highest index its handler reads:
// F_PartEmitterRegion goes up to args[7], so its row says 8. With -1 the handler has to test
// `argc` itself, as the two system-creating ones do.
const ParticleBuiltin kParticleBuiltins[] = {
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_subimage", F_PartTypeSubimage, 2},
    {"part_type_size", F_PartTypeFour<ParticleType_Size>, 5},
    {"part_type_size_x", F_PartTypeFour<ParticleType_SizeX>, 5},
    {"part_type_size_y", F_PartTypeFour<ParticleType_SizeY>, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeFour<ParticleType_Speed>, 5},
    {"part_type_direction", F_PartTypeFour<ParticleType_Direction>, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},
    {"part_system_create", F_PartSystemCreate, -1},
    {"part_system_create_layer", F_PartSystemCreateLayer, -1},
    {"part_system_get_layer", F_PartSystemGetLayer, 1},
    {"part_system_layer", F_PartSystemLayer, 2},
    {"part_system_global_space", F_PartSystemGlobalSpace, 2},
    {"part_system_get_info", F_PartSystemGetInfo, 1},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_colour", F_PartSystemColour, 3},
    {"part_system_color", F_PartSystemColour, 3},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_angle", F_PartSystemAngle, 2},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_burst", F_PartParticlesBurst, 4},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_enable", F_PartEmitterEnable, 3},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},
    {"part_emitter_delay", F_PartEmitterDelay, 5},
    {"part_emitter_interval", F_PartEmitterInterval, 5},
    {"part_emitter_relative", F_PartEmitterRelative, 3},
    {"particle_get_info", F_ParticleGetInfo, 1},
    {"particle_exists", F_ParticleExists, 1},
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_create_layer", F_EffectCreateLayer, 6},
    {"effect_create_depth", F_EffectCreateDepth, 6},
    {"effect_clear", F_EffectClear, 0},
};
} // namespace

// Hands out the table without registering it. The rows have static storage, so the pointer stays
// valid and must not be freed; `count` is written without a test and cannot be null.
const ParticleBuiltin* Particle_FunctionTable(int32_t* count)
{
    *count = static_cast<int32_t>(std::size(kParticleBuiltins));
    return kParticleBuiltins;
}

void Particle_RegisterFunctions()
{
    for (const ParticleBuiltin& row : kParticleBuiltins)
        Code_Function_Add(row.name, row.implementation, row.argc);
}

// Turns a layer argument, given by name or by id, into the id of a layer in the target room. It
// returns -1 after raising an error when there is no such layer, so callers compare with -1 and
// need no message of their own.
int32_t Particle_GetLayerArg(const RValue* args, int32_t i)
{
    CRoom* room = Layer_GetTargetRoom();
    if (args[i].Kind() == VALUE_STRING)
    {
        const char* name = KQGetString(args, i);
        // Without a target room the lookup is skipped and the name is reported as missing.
        const CLayer* layer = room != nullptr ? Layer_FindByName(room, name) : nullptr;
        if (layer == nullptr)
        {
            KQError("%s invalid argument %d layer name (%s) does not exist", PartName(), i + 1, name);
            return -1;
        }
        return layer->id;
    }
    // No table and a size of 0 are passed, so whether the layer exists is settled by the lookup in
    // the room below.
    const int32_t id = KQGetRef(args, i, LAYER_REF_TYPE, 0, nullptr, true, false);
    // The room is tested first, so Layer_GetFromID is not called with a null room.
    if (room == nullptr || Layer_GetFromID(room, id) == nullptr)
    {
        KQError("%s invalid argument %d layer ID (%d) does not exist", PartName(), i + 1, id);
        return -1;
    }
    return id;
}
