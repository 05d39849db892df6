/*
 * Checks the script structs for audio buses and effects against the fake audio library. Most tests
 * write a property through the same variable access that scripts use, then compare the value read
 * back and the calls the write caused. An effect struct is a set of parameters; it gets a library
 * effect for each bus slot it is placed in, and a later change goes to all of them. Bus structs
 * are found again by their library handle and belong to the garbage collector, except the main
 * bus, which has handle 0 and is a root. The last two tests go through the built-in script
 * functions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AudioFakeTest.h"
#include "BuiltinCall.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Variable.h"
#include "Function/Function_SoundBus.h"
#include "Object/JS_Object.h"
#include "Sound/Audio_Bus.h"
#include "Variable/Variable_Access.h"

namespace
{
// Buses and effects share the QFLObject base, so one wrapper serves both. The kind has to be set
// along with the pointer, since it tells readers which field of the value holds.
RValue BusObjectValue(QFLObject* object)
{
    RValue v;
    v.pObj = object;
    v.kind = VALUE_OBJECT;
    return v;
}

// A property as scripts read and write it (`index`: the element, none by default).
RValue BusGet(QFLObject* object, const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    RValue out;
    Variable_GetValue(object, Code_Variable_FindOrAdd(name), index, &out);
    return out;
}

void BusSet(QFLObject* object, const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NONE)
{
    Variable_SetValue(object, Code_Variable_FindOrAdd(name), index, &value);
}

// Gives the empty string when the write is accepted.
std::string BusSetError(QFLObject* object, const char* name, const RValue& value, int32_t index = ARRAY_INDEX_NONE)
{
    return ErrorOf([&] { BusSet(object, name, value, index); });
}

// The fake's calls from call number `first` on that concern buses and effects, as "name args".
std::vector<std::string> BusCallsSince(size_t first)
{
    std::vector<std::string> names;
    const std::vector<KQALFake::Call>& calls = KQALFake::Calls();
    for (size_t i = first; i < calls.size(); ++i)
        if (calls[i].name.find("Effect") != std::string::npos || calls[i].name.find("KQAL_Bus") == 0)
            names.push_back(calls[i].name + " " + calls[i].args);
    return names;
}

// The arguments of the calls of `function` from call number `first` on.
std::vector<std::string> BusArgsSince(size_t first, const std::string& function)
{
    std::vector<std::string> args;
    // `first` is a call count noted earlier in the test. A reset of the fake empties the list, so
    // a count noted before it no longer fits.
    const std::vector<KQALFake::Call>& calls = KQALFake::Calls();
    for (size_t i = first; i < calls.size(); ++i)
        if (calls[i].name == function) args.push_back(calls[i].args);
    return args;
}

// Starts the audio engine over the fake and registers the built-ins that the last tests call by
// name. Structs made by its helpers are plain pointers that don't keep the struct alive, so a full
// collection in a test may free them.
class AudioBusStructs : public AudioFakeTest
{
  protected:
    void SetUp() override
    {
        AudioFakeTest::SetUp();
        Started();
        Code_Function_Add("audio_bus_create", F_AudioBusCreate, 0);
        // -1 leaves the argument count to the function, which answers with its own message when it
        // gets none. The other built-ins here are registered with a fixed count.
        Code_Function_Add("audio_effect_create", F_AudioEffectCreate, -1);
        Code_Function_Add("audio_bus_get_emitters", F_AudioBusGetEmitters, 1);
        Code_Function_Add("audio_bus_clear_emitters", F_AudioBusClearEmitters, 1);
        Code_Function_Add("audio_emitter_bus", F_AudioEmitterBus, 2);
        Code_Function_Add("audio_emitter_get_bus", F_AudioEmitterGetBus, 1);
    }
    // A new bus struct over the fake (handles count up from 1).
    AudioBus* NewBus()
    {
        AudioBus* bus = Audio_BusCreate();
        EXPECT_NE(bus, nullptr);
        return bus;
    }
    // Gives null for a type number without an effect class. Without `init` the struct starts from
    // the defaults of its type.
    static AudioEffectStruct* NewEffect(int32_t type, QFLObject* init = nullptr)
    {
        return Audio_EffectStructCreate(type, init);
    }
};
} // namespace

TEST_F(AudioBusStructs, TheMainBusIsMadeAtStartUpAndDestroyingItCallsNothing)
{
    // ASSERT stops the test here, as the next lines go through this pointer.
    ASSERT_NE(g_AudioMainBus, nullptr);
    EXPECT_EQ(Audio_BusGetMain(), g_AudioMainBus);
    EXPECT_EQ(g_AudioMainBus->GetHandle(), 0);
    EXPECT_EQ(g_AudioMainBus->m_objectKind, OBJECT_KIND_AUDIO_BUS);
    EXPECT_TRUE(GC_IsRoot(g_AudioMainBus));
    // Handle 0 is answered without the map, which is still empty on the next line. Code that walks
    // the map therefore doesn't meet the main bus.
    EXPECT_EQ(AudioBus_Find(0), g_AudioMainBus);
    EXPECT_EQ(AudioBus_MapCount(), 0) << "the main bus is not in the handle map";

    Audio_BusDestroy(g_AudioMainBus);
    // Destroying the main bus must do nothing, because the library bus behind handle 0 isn't the
    // script's to remove.
    EXPECT_TRUE(KQALFake::Calls().empty());
    EXPECT_EQ(Console(), "");

    AudioBus* bus = NewBus();
    EXPECT_EQ(AudioBus_Find(bus->GetHandle()), bus);
    Audio_BusDestroy(bus);
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusDestroy"), (std::vector<std::string>{"1"}));
    // The handle is forgotten as soon as the bus is destroyed, without waiting for a collection.
    EXPECT_EQ(AudioBus_Find(1), nullptr);
    EXPECT_EQ(AudioBus_MapCount(), 0);

    Audio_Quit();
    EXPECT_EQ(Audio_BusGetMain(), nullptr);
}

TEST_F(AudioBusStructs, GainAndBypassAreClampedAndSent)
{
    struct Case
    {
        const char* property;
        RValue value;
        double stored;
    } cases[] = {
        {"gain", R(-1), 0.0},
        {"gain", R(INFINITY), std::numeric_limits<double>::max()},
        {"gain", R(NAN), 0.0},
        {"gain", R(0.25), 0.25},
        {"bypass", R(0.7), 1.0},
        {"bypass", R(0.2), 0.0},
        {"bypass", RValue::MakeBool(true), 1.0},
    };
    AudioBus* bus = NewBus();
    for (const Case& c : cases)
    {
        // The bus was made before the loop, so after this reset the list holds the one parameter
        // call. The bus keeps handle 1.
        KQALFake::Reset();
        BusSet(bus, c.property, c.value);
        // The library knows the parameters by number: 0 is bypass and 1 is gain.
        const int32_t index = std::string(c.property) == "gain" ? 1 : 0;
        EXPECT_EQ(bus->GetParams()[index], c.stored) << c.property << " " << TextOf(c.value);
        // The library must receive the clamped value, not the one the script wrote.
        EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusSetParameter"),
                  (std::vector<std::string>{KQALFake::Format("1 %d %g", index, c.stored)}));
    }
    // Reads ask the library.
    KQALFake::SetOutput("KQAL_BusGetParameter", 0.5);
    // The last gain written was 0.25, so 0.5 can't come from the struct's own copy.
    EXPECT_EQ(BusGet(bus, "gain").val, 0.5);
    RValue bypass = BusGet(bus, "bypass");
    // The fake answers 0.5 here too. A bypass turns that into true, and the value reads as a clean
    // 1, not as 0.5.
    EXPECT_EQ(bypass.Kind(), VALUE_BOOL);
    EXPECT_EQ(bypass.val, 1.0);
}

TEST_F(AudioBusStructs, TheEffectsSlotsAreReadAndWrittenByIndexOnly)
{
    AudioBus* bus = NewBus();
    RValue all = BusGet(bus, "effects");
    ASSERT_EQ(all.Kind(), VALUE_ARRAY);
    ASSERT_EQ(all.pArray->length, 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(all.pArray->items[i].Kind(), VALUE_UNDEFINED) << i;
    // The two ends differ: an index of 8 or more raises an error, while -1 quietly reads as
    // undefined. It also shows that -1 isn't the same as ARRAY_INDEX_NONE, which gives the whole
    // array.
    EXPECT_EQ(ErrorOf([&] { BusGet(bus, "effects", 8); }), "Invalid index 8 for array of size 8.");
    EXPECT_EQ(BusGet(bus, "effects", -1).Kind(), VALUE_UNDEFINED);

    AudioEffectStruct* gain = NewEffect(2);
    // Forgets the calls made so far, so that a refused write can be shown to make none.
    KQALFake::Reset();
    struct Case
    {
        RValue value;
        int32_t index;
        const char* error;
    } refused[] = {
        {Arr({R(1)}), ARRAY_INDEX_NONE, "Cannot overwrite Struct.AudioBus.effects - access elements by index."},
        {R(3), 0, "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."},
        {NewPlainStruct(), 0, "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."},
        {BusObjectValue(bus), 0, "Elements in AudioBus.effects must be either of type Struct.AudioEffect or undefined."},
        {BusObjectValue(gain), 8, "Invalid index 8 for array of size 8."},
    };
    for (const Case& c : refused)
        EXPECT_EQ(BusSetError(bus, "effects", c.value, c.index), c.error) << TextOf(c.value);
    EXPECT_TRUE(KQALFake::Calls().empty()) << "a refused write leaves the bus alone";

    // A negative index does nothing; a stored struct reads back by index and in the copy.
    BusSet(bus, "effects", BusObjectValue(gain), -1);
    EXPECT_TRUE(KQALFake::Calls().empty());
    BusSet(bus, "effects", BusObjectValue(gain), 3);
    EXPECT_EQ(BusGet(bus, "effects", 3).pObj, gain);
    RValue copy = BusGet(bus, "effects");
    EXPECT_EQ(copy.pArray->items[3].pObj, gain);
    // Reading without an index builds a new array. Its elements point to the real effect structs,
    // but the array isn't the bus's slot table.
    copy.pArray->items[3].SetUndefined();
    EXPECT_EQ(bus->GetEffect(3), gain) << "changing the copy does not change the bus";
}

TEST_F(AudioBusStructs, EachPlacementIsALibraryEffectOfItsOwn)
{
    AudioBus* bus = NewBus();
    AudioEffectStruct* gain = NewEffect(2);
    KQALFake::Reset();
    BusSet(bus, "effects", BusObjectValue(gain), 0);
    BusSet(bus, "effects", BusObjectValue(gain), 1);
    // One struct in two slots owns two library effects, listed in the order of placing.
    EXPECT_EQ(gain->GetLibraryEffects(), (std::vector<int32_t>{1, 2}));
    // The values are bus, slot and library effect.
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusSetEffect"), (std::vector<std::string>{"1 0 1", "1 1 2"}));

    // A parameter change reaches every placement.
    BusSet(gain, "gain", R(0.25));
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_EffectSetParam"), (std::vector<std::string>{"1 1 0.25", "2 1 0.25"}));

    // Clearing slot 0 destroys only its library effect.
    size_t mark = KQALFake::Calls().size();
    // An empty RValue is undefined, which clears the slot.
    BusSet(bus, "effects", RValue(), 0);
    EXPECT_EQ(BusArgsSince(mark, "KQAL_EffectDestroy"), (std::vector<std::string>{"1"}));
    EXPECT_EQ(gain->GetLibraryEffects(), (std::vector<int32_t>{2}));
    EXPECT_EQ(KQALFake::BusSlotEffect(1, 1), 2);
    EXPECT_EQ(bus->GetEffect(0), nullptr);

    // Replacing the struct in slot 1: the old library effect goes before the new one is made.
    AudioEffectStruct* delay = NewEffect(1);
    mark = KQALFake::Calls().size();
    BusSet(bus, "effects", BusObjectValue(delay), 1);
    // The order matters: the library is asked which effect sits in the slot, the slot is emptied
    // before that effect is destroyed, and the new one is finished before it goes in. The long
    // decimals are 0.2 and 0.35 held as 32-bit floats and printed as doubles.
    EXPECT_EQ(BusCallsSince(mark), (std::vector<std::string>{
                                   "KQAL_BusGetEffect 1 1",
                                   "KQAL_BusClearEffect 1 1",
                                   "KQAL_EffectDestroy 2",
                                   "KQAL_EffectCreate type=1 0 0.20000000298023224 0.5 0.34999999403953552",
                                   "KQAL_BusSetEffect 1 1 3",
                               }));
    // The gain struct is in no slot now, so it must have let go of its last library effect.
    EXPECT_TRUE(gain->GetLibraryEffects().empty());
}

TEST_F(AudioBusStructs, AnUnreferencedBusIsCollectedAndItsLibraryBusDestroyed)
{
    GC_CollectFull(); // what earlier tests left
    KQALFake::Reset();
    AudioBus* bus = NewBus();
    const int32_t handle = bus->GetHandle();
    // The bus refers to the effect, but nothing outside refers to either of them, so one
    // collection must take both. The local pointer `bus` doesn't count as a reference and mustn't
    // be used after it.
    BusSet(bus, "effects", BusObjectValue(NewEffect(2)), 0);
    ASSERT_EQ(AudioBus_MapCount(), 1);
    // Leaves out the calls that made and filled the bus, so what follows is the work of the
    // collection alone.
    KQALFake::Reset();
    GC_CollectFull(); // runs to completion: frees on this thread
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusDestroy"), (std::vector<std::string>{std::to_string(handle)}));
    EXPECT_EQ(AudioBus_MapCount(), 0);
    // Exactly one call, although both the bus slot and the effect struct knew this library effect.
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_EffectDestroy"), (std::vector<std::string>{"1"}))
        << "the effect struct, unreferenced too, takes its library effect with it";
    EXPECT_NE(g_AudioMainBus, nullptr) << "the main bus is a root";
    EXPECT_EQ(KQALFake::CallCount("KQAL_BusDestroy"), 1);
}

TEST_F(AudioBusStructs, EffectParametersAreClamped)
{
    // Has to come before the writes, because the upper limit for a cutoff depends on the sample
    // rate: 0.45 × 44100 = 19845.
    KQALFake::SetOutput("KQAL_DeviceGetSampleRate", 44100);
    struct Case
    {
        int32_t type;
        const char* property;
        RValue value;
        double stored;
    } cases[] = {
        {0, "factor", R(3.7), 3},
        {0, "factor", R(500), 100},
        {0, "resolution", R(1), 2},
        {0, "gain", R(-2), 0},
        {6, "shape", R(2.9), 2},
        {4, "cutoff", R(30000), 19845},
        {4, "cutoff", R(5), 10},
        {4, "cutoff", R(NAN), 10},
        {3, "q", R(NAN), 1},
        {7, "gain", R(0), 0.000001},
        {11, "attack", R(1), 0.1},
        {1, "time", R(0.1), double(0.1f)},
    };
    for (const Case& c : cases)
    {
        AudioEffectStruct* effect = NewEffect(c.type);
        BusSet(effect, c.property, c.value);
        RValue read = BusGet(effect, c.property);
        // Whole-number properties such as factor read back as reals too.
        EXPECT_EQ(read.Kind(), VALUE_REAL);
        EXPECT_EQ(read.val, c.stored) << effect->m_className << "." << c.property << " " << TextOf(c.value);
    }
    AudioEffectStruct* crusher = NewEffect(0);
    BusSet(crusher, "bypass", R(0.4));
    RValue bypass = BusGet(crusher, "bypass");
    EXPECT_EQ(bypass.Kind(), VALUE_BOOL);
    // 0.4 is below the half, so it counts as off. A stored fraction would show here.
    EXPECT_EQ(bypass.val, 0.0);
    RValue type = BusGet(crusher, "type");
    EXPECT_EQ(type.Kind(), VALUE_INT32);
    EXPECT_EQ(type.v64, 0);
}

TEST_F(AudioBusStructs, EffectsStartFromTheirInitialiserOrTheDefaults)
{
    RValue partial = NewPlainStruct();
    partial.pObj->SetMemberReal("factor", 7.5, 7);
    // A member the effect doesn't have is passed over without an error.
    partial.pObj->SetMemberReal("unrelated", 1, 7);
    // The cast gives both list elements the same type, which a braced list in a range-for needs.
    for (QFLObject* init : {static_cast<QFLObject*>(nullptr), partial.pObj})
    {
        AudioEffectStruct* crusher = NewEffect(0, init);
        EXPECT_STREQ(crusher->m_className, "BitcrusherEffect");
        // This is 0.8 after a pass through a 32-bit float, so comparing with plain 0.8 would fail.
        // The partial initialiser doesn't name mix, so both rounds get the default.
        EXPECT_EQ(BusGet(crusher, "mix").val, 0.800000011920929);
        // The initialiser's 7.5 is cut to 7 just as a later write would be. Without it the default
        // is 20.
        EXPECT_EQ(BusGet(crusher, "factor").val, init != nullptr ? 7.0 : 20.0);
        EXPECT_EQ(BusGet(crusher, "resolution").val, 8.0);
    }
    EXPECT_EQ(NewEffect(99), nullptr);
    EXPECT_EQ(NewEffect(-1), nullptr);
}

TEST_F(AudioBusStructs, TheEqualiserBuildsItsEightBands)
{
    // Takes two reads, as a band is an effect struct of its own inside the equaliser.
    auto bandGain = [](QFLObject* eq, const char* band) { return BusGet(BusGet(eq, band).pObj, "gain").val; };
    AudioEffectStruct* plain = NewEffect(10);
    EXPECT_STREQ(plain->m_className, "EQEffect");
    EXPECT_EQ(BusGet(plain, "type").v64, 10);
    // The gains are decibels turned into factors by 10^(dB/20): 12 dB gives 3.981, -24 dB gives
    // 0.0631 and 18 dB gives 7.943.
    EXPECT_NEAR(bandGain(plain, "loshelf"), 3.981, 0.001);
    EXPECT_NEAR(bandGain(plain, "eq1"), 0.0631, 0.0001);
    EXPECT_NEAR(bandGain(plain, "hishelf"), 7.943, 0.001);
    EXPECT_EQ(bandGain(plain, "loshelf"), std::pow(10.0, 12.0 / 20.0)) << "not rounded to f32";
    EXPECT_EQ(BusGet(BusGet(plain, "locut").pObj, "cutoff").val, 10.0);
    // 21600 is 0.45 of 48000, the same share that limits a cutoff to 19845 at a rate of 44100.
    EXPECT_EQ(BusGet(BusGet(plain, "hicut").pObj, "cutoff").val, 21600.0);
    EXPECT_EQ(BusGet(BusGet(plain, "eq2").pObj, "freq").val, 1000.0);
    EXPECT_STREQ(BusGet(plain, "hicut").pObj->m_className, "LPF2Effect");

    RValue empty = NewPlainStruct();
    // An empty initialiser isn't the same as none: the three shaped bands then have a gain of 1,
    // which changes nothing, instead of the values above.
    AudioEffectStruct* flat = NewEffect(10, empty.pObj);
    for (const char* band : {"loshelf", "eq1", "hishelf"})
        EXPECT_EQ(bandGain(flat, band), 1.0) << band;

    RValue withBand = NewPlainStruct();
    RValue eq2 = NewPlainStruct();
    withBand.pObj->SetMemberValue("eq2", &eq2, 7);
    // The initialiser names eq2 but gives it no members, so that band falls back to its class
    // default of 1500. eq3 isn't named at all and gets 2000.
    AudioEffectStruct* custom = NewEffect(10, withBand.pObj);
    EXPECT_EQ(BusGet(BusGet(custom, "eq2").pObj, "freq").val, 1500.0) << "the class default, not 1000";
    EXPECT_EQ(BusGet(BusGet(custom, "eq3").pObj, "freq").val, 2000.0);

    // `type` and the bands have no setter.
    EXPECT_NE(BusSetError(plain, "type", R(3)), "");
    // The refused write must leave the value as it was.
    EXPECT_EQ(BusGet(plain, "type").v64, 10);
    EXPECT_NE(BusSetError(plain, "eq1", R(3)), "");

    // Placing the EQ makes its library effect and one per band, attached in band order.
    AudioBus* bus = NewBus();
    // The equaliser struct was made long before this reset, so the nine effects counted below are
    // made by placing it.
    KQALFake::Reset();
    BusSet(bus, "effects", BusObjectValue(plain), 0);
    EXPECT_EQ(KQALFake::CallCount("KQAL_EffectCreate"), 9);
    // The values are equaliser, band number and band effect. The equaliser takes handle 1, so band
    // 0 is effect 2 and band 7 is effect 9.
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_EQEffectSetBand"),
              (std::vector<std::string>{"1 0 2", "1 1 3", "1 2 4", "1 3 5", "1 4 6", "1 5 7", "1 6 8", "1 7 9"}));
}

TEST_F(AudioBusStructs, TheBuiltInsCreateAndReachTheStructs)
{
    RValue bus = Call("audio_bus_create");
    ASSERT_EQ(bus.Kind(), VALUE_OBJECT);
    EXPECT_STREQ(bus.pObj->m_className, "AudioBus");
    const int32_t handle = AudioBus_Of(bus.pObj)->GetHandle();

    // An unknown type gives undefined and not an error, so a script has to test the result.
    EXPECT_EQ(Call("audio_effect_create", {R(99)}).Kind(), VALUE_UNDEFINED);
    EXPECT_EQ(ErrorOfCall("audio_effect_create", {}), "audio_effect_create requires at least 1 argument");
    // The second argument may be undefined, as in the next call, but a number is refused.
    EXPECT_NE(ErrorOfCall("audio_effect_create", {R(2), R(5)}), "");
    RValue gain = Call("audio_effect_create", {R(2), RValue()});
    EXPECT_STREQ(gain.pObj->m_className, "GainEffect");

    KQALFake::Reset();
    // The count of 2 is tied to this bus's handle, so the main bus further down has none and gives
    // an empty array.
    KQALFake::SetOutput("KQAL_BusGetEmitterCount", 2, handle);
    RValue emitters = Call("audio_bus_get_emitters", {bus});
    ASSERT_EQ(emitters.Kind(), VALUE_ARRAY);
    ASSERT_EQ(emitters.pArray->length, 2);
    // Emitter ids reach the script as reals.
    EXPECT_EQ(emitters.pArray->items[1].Kind(), VALUE_REAL);
    EXPECT_EQ(emitters.pArray->items[1].val, 1.0);
    RValue none = Call("audio_bus_get_emitters", {BusObjectValue(g_AudioMainBus)});
    EXPECT_EQ(none.pArray->length, 0);

    Call("audio_bus_clear_emitters", {bus});
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_BusClearEmitters"), (std::vector<std::string>{std::to_string(handle)}));
    Call("audio_emitter_bus", {R(4), bus});
    EXPECT_EQ(KQALFake::ArgsOf("KQAL_EmitterSetBus"), (std::vector<std::string>{"4 " + std::to_string(handle)}));

    struct Case
    {
        double handle;
        QFLObject* bus;
    } lookups[] = {{0, g_AudioMainBus}, {double(handle), bus.pObj}, {77, nullptr}};
    for (const Case& c : lookups)
    {
        KQALFake::SetOutput("KQAL_EmitterGetBus", c.handle);
        RValue got = Call("audio_emitter_get_bus", {R(4)});
        // For an unknown handle this compares null with null, so that `pObj` isn't read from an
        // undefined value. The kind on the next line is what decides that case.
        EXPECT_EQ(c.bus == nullptr ? nullptr : got.pObj, c.bus) << c.handle;
        EXPECT_EQ(got.Kind(), c.bus == nullptr ? VALUE_UNDEFINED : VALUE_OBJECT) << c.handle;
    }
}

TEST_F(AudioBusStructs, BusBuiltInsRefuseAnythingButABusAndCallNothing)
{
    RValue effect = BusObjectValue(NewEffect(2));
    // R(0) is here because 0 is the main bus's handle: a bare number isn't taken as a bus. The
    // effect struct shows that the class of the struct is checked as well.
    const std::vector<RValue> notBuses = {R(0), NewPlainStruct(), effect, RValue()};
    struct Case
    {
        const char* name;
        bool emitterFirst;
        const char* message;
    } cases[] = {
        {"audio_emitter_bus", true, "audio_emitter_bus() - argument 2 must be an AudioBus struct"},
        {"audio_bus_get_emitters", false, "audio_bus_get_emitters() - argument 1 must be an AudioBus struct"},
        {"audio_bus_clear_emitters", false, "audio_bus_clear_emitters() - argument 1 must be an AudioBus struct"},
    };
    for (const Case& c : cases)
        for (const RValue& value : notBuses)
        {
            KQALFake::Reset();
            // `emitterFirst` moves the tested value to second place, behind an emitter id. The
            // messages count arguments from 1, which is why that one names argument 2.
            std::vector<RValue> args = c.emitterFirst ? std::vector<RValue>{R(1), value} : std::vector<RValue>{value};
            EXPECT_EQ(ErrorOfCall(c.name, args), c.message) << TextOf(value);
            // The argument is checked before anything reaches the library, so a wrong one can't
            // change an emitter's routing.
            EXPECT_TRUE(KQALFake::Calls().empty()) << c.name;
        }
}
