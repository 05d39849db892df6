// The twelve audio effect struct classes: their parameter tables, script properties, clamping and
// the library effects each placement makes.
#include <array>
#include <cmath>
#include <limits>

#include "Code/Code_Convert.h"
#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "KQAL/src/KQAL.h"
#include "Object/JS_Object.h"
#include "Sound/Audio_Bus.h"
#include "Sound/Audio_Interface.h"

namespace
{
// The upper bound of parameters with no real ceiling. An infinite value given to SetParam is cut
// to this number, so what is stored stays finite.
constexpr double kEffectLargest = std::numeric_limits<double>::max();
// The longest table, the compressor's, has seven entries. A longer one needs this raised and more
// entries in the getter and setter arrays below.
constexpr int32_t kEffectMaxParams = 7;
constexpr int32_t kEffectDefaultRate = 48000;

// Bypass is entry 0 of each table, because its getter and setter use index 0 without looking at
// the class. The other entries' positions are the indices passed to the library, so reordering a
// table changes which parameter a value reaches.
#define QF_EFFECT_BYPASS {"bypass", 0.0, 1.0, 0.0, true}
const AudioParamInfo kBitcrusherParams[] = {QF_EFFECT_BYPASS,
                                            {"gain", 0.0, kEffectLargest, 1.0, false},
                                            {"factor", 1.0, 100.0, 20.0, true},
                                            {"resolution", 2.0, 16.0, 8.0, true},
                                            {"mix", 0.0, 1.0, 0.8, false}};
const AudioParamInfo kDelayParams[] = {QF_EFFECT_BYPASS,
                                       {"time", 0.0, 5.0, 0.2, false},
                                       {"feedback", 0.0, 1.0, 0.5, false},
                                       {"mix", 0.0, 1.0, 0.35, false}};
const AudioParamInfo kGainParams[] = {QF_EFFECT_BYPASS, {"gain", 0.0, kEffectLargest, 0.5, false}};
// On the classes with the frequency rule, SetParam does not read the bounds of entry 1. It clamps
// from 10 to 0.45 of the sample rate, which is 21600 at 48000.
const AudioParamInfo kHPF2Params[] = {QF_EFFECT_BYPASS,
                                      {"cutoff", 10.0, 21600.0, 1500.0, false},
                                      {"q", 1.0, 100.0, 1.5, false}};
const AudioParamInfo kLPF2Params[] = {QF_EFFECT_BYPASS,
                                      {"cutoff", 10.0, 21600.0, 500.0, false},
                                      {"q", 1.0, 100.0, 1.5, false}};
const AudioParamInfo kReverbParams[] = {QF_EFFECT_BYPASS,
                                        {"size", 0.0, 1.0, 0.7, false},
                                        {"damp", 0.0, 1.0, 0.1, false},
                                        {"mix", 0.0, 1.0, 0.35, false}};
const AudioParamInfo kTremoloParams[] = {QF_EFFECT_BYPASS,
                                         {"rate", 0.0, 20.0, 5.0, false},
                                         {"intensity", 0.0, 1.0, 1.0, false},
                                         {"offset", 0.0, 1.0, 0.0, false},
                                         {"shape", 0.0, 4.0, 0.0, true}};
// The gain's lower bound sits just above zero: a script that sets 0 gets 0.000001.
const AudioParamInfo kPeakEQParams[] = {QF_EFFECT_BYPASS,
                                        {"freq", 10.0, 21600.0, 1500.0, false},
                                        {"q", 1.0, 100.0, 1.0, false},
                                        {"gain", 0.000001, kEffectLargest, 0.01, false}};
const AudioParamInfo kHiShelfParams[] = {QF_EFFECT_BYPASS,
                                         {"freq", 10.0, 21600.0, 5000.0, false},
                                         {"q", 1.0, 100.0, 1.0, false},
                                         {"gain", 0.000001, kEffectLargest, 0.01, false}};
const AudioParamInfo kLoShelfParams[] = {QF_EFFECT_BYPASS,
                                         {"freq", 10.0, 21600.0, 500.0, false},
                                         {"q", 1.0, 100.0, 1.0, false},
                                         {"gain", 0.000001, kEffectLargest, 0.01, false}};
const AudioParamInfo kEQParams[] = {QF_EFFECT_BYPASS};
const AudioParamInfo kCompressorParams[] = {QF_EFFECT_BYPASS,
                                            {"ingain", 0.0, kEffectLargest, 1.0, false},
                                            {"threshold", 0.001, 1.0, 0.125, false},
                                            {"ratio", 1.0, kEffectLargest, 4.0, false},
                                            {"attack", 0.001, 0.1, 0.05, false},
                                            {"release", 0.01, 1.0, 0.25, false},
                                            {"outgain", 0.0, kEffectLargest, 1.0, false}};
#undef QF_EFFECT_BYPASS

struct AudioEffectClass
{
    const char* name;
    const char* prototypeName;
    const AudioParamInfo* params;
    int32_t count;
    // SetParam reads this flag for index 1 only.
    bool frequencyRule; // index 1 is a frequency limited by the device's sample rate
};

#define QF_EFFECT_CLASS(name, table, rule) {name, name "Prototype", table, std::size(table), rule}
// The position in this array is the effect type, given as it is to KQAL_EffectCreate and returned
// by the script's `type`. The macro joins the names, so "GainEffect" also yields
// "GainEffectPrototype", and takes the count from the table itself, so the two cannot disagree.
const AudioEffectClass kEffectClasses[AUDIO_EFFECT_TYPE_COUNT] = {
    QF_EFFECT_CLASS("BitcrusherEffect", kBitcrusherParams, false),
    QF_EFFECT_CLASS("DelayEffect", kDelayParams, false),
    QF_EFFECT_CLASS("GainEffect", kGainParams, false),
    QF_EFFECT_CLASS("HPF2Effect", kHPF2Params, true),
    QF_EFFECT_CLASS("LPF2Effect", kLPF2Params, true),
    QF_EFFECT_CLASS("Reverb1Effect", kReverbParams, false),
    QF_EFFECT_CLASS("TremoloEffect", kTremoloParams, false),
    QF_EFFECT_CLASS("PeakEQEffect", kPeakEQParams, true),
    QF_EFFECT_CLASS("HiShelfEffect", kHiShelfParams, true),
    QF_EFFECT_CLASS("LoShelfEffect", kLoShelfParams, true),
    QF_EFFECT_CLASS("EQEffect", kEQParams, false),
    QF_EFFECT_CLASS("CompressorEffect", kCompressorParams, false),
};
#undef QF_EFFECT_CLASS

// The position is the band number used in m_bands, in the presets and in KQAL_EQEffectSetBand, so
// this list and the types below must keep the same order.
constexpr const char* kEQBandNames[AUDIO_EQ_BAND_COUNT] = {"locut", "loshelf", "eq1", "eq2",
                                                           "eq3",   "eq4",     "hishelf", "hicut"};
// Indices into kEffectClasses: 3 is HPF2Effect, 9 LoShelfEffect, 7 PeakEQEffect, 8 HiShelfEffect
// and 4 LPF2Effect. The low cut is thus a high-pass filter and the high cut a low-pass one.
constexpr int32_t kEQBandTypes[AUDIO_EQ_BAND_COUNT] = {3, 9, 7, 7, 7, 7, 8, 4};

// One slot for each class. SetupClass gets the slot's address, so the structs of a class all name
// the same one.
QFLObject* g_effectPrototypes[AUDIO_EFFECT_TYPE_COUNT] = {};

bool EffectLibraryUp()
{
    return !g_AudioDisabled && g_AudioInitialised;
}

// ---- Properties

RValue* EffectGetType(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    // When `self` is not an effect struct, the result is left as the caller set it. The other
    // getters here do the same.
    if (AudioEffectStruct* effect = AudioEffectStruct_Of(self)) *result = RValue::MakeInt32(effect->GetType());
    return result;
}

RValue* EffectGetBypass(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    if (AudioEffectStruct* effect = AudioEffectStruct_Of(self)) *result = RValue::MakeBool(effect->GetParams()[0] != 0.0);
    return result;
}

RValue* EffectSetBypass(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // The truth value is turned into exactly 1 or 0 before SetParam, so the floor there cannot
    // change it.
    if (AudioEffectStruct* effect = AudioEffectStruct_Of(self)) effect->SetParam(0, RValue_ToBool(args[0]) ? 1.0 : 0.0);
    return result;
}

template <int32_t Index> RValue* EffectGetParam(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    AudioEffectStruct* effect = AudioEffectStruct_Of(self);
    // The count is checked here because the vector is indexed directly; the setter can leave that
    // check to SetParam.
    if (effect != nullptr && Index < effect->GetParamCount())
        *result = RValue::MakeReal(effect->GetParams()[static_cast<size_t>(Index)]);
    return result;
}

template <int32_t Index> RValue* EffectSetParam(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    AudioEffectStruct* effect = AudioEffectStruct_Of(self);
    if (effect == nullptr) return result;
    const RValue* value = args[0];
    const double d = value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
    // Script values pass through float precision before the clamp. An attack of 0.1 becomes about
    // 0.1000000015, which is above the table's maximum and is stored as exactly 0.1.
    effect->SetParam(Index, static_cast<double>(static_cast<float>(d)));
    return result;
}

template <int32_t Band> RValue* EffectGetBand(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue**)
{
    // The bands are looked up on the EQ class only. The cast gives null both for a null pointer
    // and for an ordinary effect struct, so one test covers the two.
    EQEffectStruct* eq = dynamic_cast<EQEffectStruct*>(AudioEffectStruct_Of(self));
    if (eq == nullptr) return result;
    result->pObj = eq->GetBand(Band);
    result->flags = 0;
    result->kind = VALUE_OBJECT;
    return result;
}

// Entry 0 is null because bypass has its own pair of functions; EffectRowsOf starts reading at 1.
constexpr PropertyFunction kEffectParamGetters[kEffectMaxParams] = {
    nullptr, EffectGetParam<1>, EffectGetParam<2>, EffectGetParam<3>, EffectGetParam<4>, EffectGetParam<5>,
    EffectGetParam<6>};
constexpr PropertyFunction kEffectParamSetters[kEffectMaxParams] = {
    nullptr, EffectSetParam<1>, EffectSetParam<2>, EffectSetParam<3>, EffectSetParam<4>, EffectSetParam<5>,
    EffectSetParam<6>};
constexpr PropertyFunction kEffectBandGetters[AUDIO_EQ_BAND_COUNT] = {
    EffectGetBand<0>, EffectGetBand<1>, EffectGetBand<2>, EffectGetBand<3>,
    EffectGetBand<4>, EffectGetBand<5>, EffectGetBand<6>, EffectGetBand<7>};

// The property table of a class: `type`, `bypass`, then the parameters (the EQ: its bands).
struct EffectRows
{
    // The EQ fills all ten rows: type, bypass and eight bands. The compressor, the largest of the
    // others, uses eight: type, bypass and six parameters.
    std::array<NativeClassProperty, 2 + AUDIO_EQ_BAND_COUNT> rows{};
    int32_t count = 0;
};

const EffectRows& EffectRowsOf(int32_t type)
{
    // Built once, on the first call, and kept until the program ends, so the row pointers handed
    // to SetupClass stay valid.
    static const std::array<EffectRows, AUDIO_EFFECT_TYPE_COUNT> kAll = [] {
        std::array<EffectRows, AUDIO_EFFECT_TYPE_COUNT> all{};
        for (int32_t t = 0; t < AUDIO_EFFECT_TYPE_COUNT; ++t)
        {
            EffectRows& r = all[static_cast<size_t>(t)];
            r.rows[0] = {"type", EffectGetType, nullptr};
            r.rows[1] = {"bypass", EffectGetBypass, EffectSetBypass};
            r.count = 2;
            if (t == AUDIO_EFFECT_TYPE_EQ)
                for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
                    r.rows[static_cast<size_t>(r.count++)] = {kEQBandNames[b], kEffectBandGetters[b], nullptr};
            else
                for (int32_t i = 1; i < kEffectClasses[t].count; ++i)
                    r.rows[static_cast<size_t>(r.count++)] = {kEffectClasses[t].params[i].name,
                                                              kEffectParamGetters[i], kEffectParamSetters[i]};
        }
        return all;
    }();
    return kAll[static_cast<size_t>(type)];
}

void EffectSetUpClass(QFLObject* object, int32_t type)
{
    const AudioEffectClass& cls = kEffectClasses[type];
    const EffectRows& rows = EffectRowsOf(type);
    QFLObject::SetupClass(object, &g_effectPrototypes[type], cls.name, cls.prototypeName, rows.rows.data(), rows.count);
}

// The struct an EQ band's initialiser is: an own member holding a struct (borrowed).
QFLObject* EffectBandInitialiser(QFLObject* init, const char* name)
{
    if (init == nullptr) return nullptr;
    RValue member = RValue::MakeUnset();
    JS_GetOwnPropertyHook(init, &member, name);
    // Instances are turned away as well as non-objects; the band is then treated as having no
    // initialiser and gets the preset values.
    QFLObject* band = member.Kind() == VALUE_OBJECT && member.pObj != nullptr &&
                              member.pObj->m_objectKind != OBJECT_KIND_INSTANCE
                          ? member.pObj
                          : nullptr;
    member.v64 = 0;
    member.kind = VALUE_UNSET;
    return band;
}
} // namespace

// ---- Base class

AudioEffectStruct::AudioEffectStruct(int32_t type, QFLObject* init) : QFLObject(0, VALUE_UNSET), m_type(type)
{
    m_objectKind = OBJECT_KIND_AUDIO_EFFECT;
    Register();
    EffectSetUpClass(this, type);
    // The vector must have its full size before the loop, since SetParam writes by index. No
    // library effect exists yet, so these calls only store.
    m_params.resize(static_cast<size_t>(kEffectClasses[type].count));
    for (int32_t i = 0; i < kEffectClasses[type].count; ++i)
        SetParamFromStruct(init, i);
}

AudioEffectStruct::AudioEffectStruct(EQTag) : QFLObject(0, VALUE_UNSET), m_type(AUDIO_EFFECT_TYPE_EQ)
{
    m_objectKind = OBJECT_KIND_AUDIO_EFFECT;
    Register();
    EffectSetUpClass(this, AUDIO_EFFECT_TYPE_EQ);
    // Only bypass, left at 0 here; the EQ constructor then reads it from the initialiser.
    m_params.resize(1);
}

AudioEffectStruct::~AudioEffectStruct()
{
    // One struct may have several library effects, one for each placement. With the library down
    // on a main-thread free, the handles are just dropped and no call is made.
    for (int32_t handle : m_libraryEffects)
    {
        if (m_freedOffMainThread)
            AudioBus_DeferEffectRelease(handle);
        else if (EffectLibraryUp())
            KQAL_EffectDestroy(handle);
    }
}

void AudioEffectStruct::FreeMembers(bool keepHash)
{
    DetachWeakRefs();
    ClearMembers(keepHash, nullptr);
    delete this;
}

void AudioEffectStruct::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    // Must be set before the delete: the destructor reads it to choose between queuing the handles
    // and calling the library at once.
    m_freedOffMainThread = true;
    delete this;
}

void AudioEffectStruct::SetParamFromStruct(QFLObject* init, int32_t index)
{
    const AudioParamInfo& info = kEffectClasses[m_type].params[index];
    double value = info.defaultValue;
    if (init != nullptr && JS_HasProperty(init, info.name))
    {
        RValue member;
        JS_Get(init, &member, info.name);
        value = member.Kind() == VALUE_REAL ? member.val : RValue_ToReal(&member);
    }
    // Defaults take the same path as given values, float step included: a default of 0.8 is stored
    // as about 0.800000012.
    SetParam(index, static_cast<double>(static_cast<float>(value)));
}

const AudioParamInfo* AudioEffectStruct::GetParamInfo() const
{
    return kEffectClasses[m_type].params;
}

int32_t AudioEffectStruct::GetParamCount() const
{
    return kEffectClasses[m_type].count;
}

void AudioEffectStruct::SetParam(int32_t index, double value)
{
    const AudioEffectClass& cls = kEffectClasses[m_type];
    if (index < 0 || index >= cls.count) return;
    const AudioParamInfo& info = cls.params[index];
    double v;
    if (index == 1 && cls.frequencyRule)
    {
        // This rate stands when the library is not up. At 44100 the ceiling is 19845, at 96000 it
        // is 43200. The clamp is made when the value is set, so a stored frequency is not revised
        // if the rate changes later.
        int32_t rate = kEffectDefaultRate;
        if (EffectLibraryUp()) Audio_CheckResult(KQAL_DeviceGetSampleRate(&rate));
        v = std::isnan(value) ? 10.0 : std::fmax(10.0, std::fmin(0.45 * rate, value));
    }
    else
    {
        // NaN needs its own test: fmin returns the other operand when one is NaN, so without it a
        // NaN would end up as the maximum.
        v = std::isnan(value) ? info.minimum : std::fmax(info.minimum, std::fmin(value, info.maximum));
        // Integer parameters have whole-number bounds, so flooring after the clamp cannot leave
        // the range: a factor of 20.7 becomes 20, and 0.5 is first raised to 1.
        if (info.integer) v = std::floor(v);
    }
    // Stored even when no library effect exists, so that a later placement starts from this value.
    m_params[static_cast<size_t>(index)] = v;
    for (int32_t handle : m_libraryEffects)
        KQAL_EffectSetParam(handle, index, v);
}

int32_t AudioEffectStruct::CreateLibraryEffect()
{
    int32_t handle = -1;
    // The library gets the whole array, in table order, so the new effect starts with the current
    // values and needs no separate parameter calls.
    if (Audio_CheckResult(KQAL_EffectCreate(m_type, m_params.data(), &handle)) != KQAL_OK) return handle;
    m_libraryEffects.push_back(handle);
    return handle;
}

void AudioEffectStruct::RemoveLibraryEffect(int32_t handle)
{
    // A handle that is not in the list is left alone, not destroyed. The loop must end after the
    // erase, which shifts the later entries.
    for (size_t i = 0; i < m_libraryEffects.size(); ++i)
        if (m_libraryEffects[i] == handle)
        {
            KQAL_EffectDestroy(handle);
            m_libraryEffects.erase(m_libraryEffects.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

AudioEffectStruct* AudioEffectStruct_Of(QFLObject* object)
{
    // The kind alone justifies the cast, as both constructors set it. The EQ shares this kind, so
    // telling it apart takes the type number or a dynamic_cast.
    return object != nullptr && object->m_objectKind == OBJECT_KIND_AUDIO_EFFECT
               ? static_cast<AudioEffectStruct*>(object)
               : nullptr;
}

AudioEffectStruct* AudioEffectStruct_Create(int32_t type, QFLObject* init)
{
    if (type < 0 || type >= AUDIO_EFFECT_TYPE_COUNT) return nullptr;
    // The EQ must be made as its own class: a plain struct of type 10 would have no bands, and
    // EffectGetBand would find nothing.
    if (type == AUDIO_EFFECT_TYPE_EQ) return new EQEffectStruct(init);
    return new AudioEffectStruct(type, init);
}

// ---- The equaliser

EQEffectStruct::EQEffectStruct(QFLObject* init) : AudioEffectStruct(EQTag{})
{
    // The base constructor used here does not see `init`, so bypass is read now.
    SetParamFromStruct(init, 0);
    QFLObject* bandInit[AUDIO_EQ_BAND_COUNT] = {};
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
        bandInit[b] = EffectBandInitialiser(init, kEQBandNames[b]);
    // Each band starts with its own initialiser or its class's table defaults. The loop further
    // down then overrides the defaults of those that had none.
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
        m_bands[b] = new AudioEffectStruct(kEQBandTypes[b], bandInit[b]);

    // The bands made without an initialiser of their own: frequencies and gains (in decibels; the
    // boosts and the cut only when the EQ had no initialiser at all).
    struct BandSetting
    {
        double frequency;
        double decibels;
        double decibelsWithoutInit;
    };
    // With no EQ initialiser, "eq1" gets 500 and -24 decibels. With an initialiser that lacks
    // "eq1", it gets 500 and 0 decibels. The last row is not used for its frequency, because the
    // high cut takes its table's maximum.
    static constexpr BandSetting kBandSettings[AUDIO_EQ_BAND_COUNT] = {
        {10, 0, 0}, {200, 0, 12}, {500, 0, -24}, {1000, 0, 0}, {2000, 0, 0}, {3000, 0, 0}, {5000, 0, 18}, {0, 0, 0}};
    constexpr int32_t kLoCut = 0, kHiCut = 7;
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
    {
        if (bandInit[b] != nullptr) continue;
        AudioEffectStruct* band = m_bands[b];
        const BandSetting& s = kBandSettings[b];
        // The two cut filters have no gain: their tables end at index 2, the q, which goes from
        // the default 1.5 to 1. The high cut asks for 21600, which SetParam lowers if the device's
        // rate is below 48000.
        if (b == kLoCut || b == kHiCut)
        {
            band->SetParam(1, b == kHiCut ? band->GetParamInfo()[1].maximum : s.frequency);
            band->SetParam(2, 1.0);
            continue;
        }
        band->SetParam(1, s.frequency);
        // Index 3 is the gain in both shelf tables and the peak table. It is stored as a linear
        // factor, hence the conversion, and replaces the table default of 0.01.
        band->SetParam(3, Audio_DbToLin(init == nullptr ? s.decibelsWithoutInit : s.decibels));
    }
    // The bands are held in a C++ array and not as script members, so the collector has to be told
    // of each new reference here.
    for (AudioEffectStruct* band : m_bands)
        GC_WriteBarrier(this, band);
}

bool EQEffectStruct::Mark(uint32_t* bitmap, int32_t bits)
{
    // When the base returns false the bands are not passed on. Otherwise this is where they are
    // reported; without it a band that no script holds could be collected while m_bands still
    // points to it.
    if (!QFLObject::Mark(bitmap, bits)) return false;
    for (AudioEffectStruct* band : m_bands)
        if (band != nullptr) GC_MarkDirty(band, 0);
    return true;
}

int32_t EQEffectStruct::CreateLibraryEffect()
{
    // Success is judged by whether the base remembered a handle. If it did not, no band effects
    // are made, as there is nothing to attach them to.
    const size_t before = m_libraryEffects.size();
    const int32_t handle = AudioEffectStruct::CreateLibraryEffect();
    if (m_libraryEffects.size() == before) return handle;
    for (int32_t b = 0; b < AUDIO_EQ_BAND_COUNT; ++b)
        KQAL_EQEffectSetBand(handle, b, m_bands[b]->CreateLibraryEffect());
    return handle;
}

AudioEffectStruct* EQEffectStruct::GetBand(int32_t band) const
{
    // The unsigned cast covers both ends in one test: -1 becomes 4294967295 and gives null.
    return static_cast<uint32_t>(band) < AUDIO_EQ_BAND_COUNT ? m_bands[band] : nullptr;
}
