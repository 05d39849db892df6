// The bus and effect built-ins: audio_bus_create, audio_effect_create, audio_bus_get_emitters,
// audio_bus_clear_emitters, audio_emitter_bus and audio_emitter_get_bus. A bus argument must be an
// AudioBus struct: any other value raises an error naming the built-in and nothing is called.
#include "Function/Function_SoundBus.h"

#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Sound/Audio_Bus.h"

namespace
{
void SoundBusSetObject(RValue* result, QFLObject* object)
{
    if (object == nullptr) return; // the preset undefined stays
    result->pObj = object;
    result->flags = 0;
    result->kind = VALUE_OBJECT;
}

// The AudioBus struct in argument `i`, or null after raising "<name>() - argument <i + 1> must be an
// AudioBus struct".
AudioBus* SoundBusArgument(const char* name, RValue* args, int32_t argc, int32_t i)
{
    AudioBus* bus = nullptr;
    if (i < argc && args[i].Kind() == VALUE_OBJECT) bus = AudioBus_Of(args[i].pObj);
    if (bus == nullptr) KQError("%s() - argument %d must be an AudioBus struct", name, i + 1);
    return bus;
}
} // namespace

void F_AudioBusCreate(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    SoundBusSetObject(result, Audio_BusCreate());
}

void F_AudioEffectCreate(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc <= 0)
    {
        KQError("audio_effect_create requires at least 1 argument");
        return;
    }
    const int32_t type = KQGetInt32(args, 0);
    QFLObject* init = nullptr;
    if (argc > 1 && args[1].Kind() != VALUE_UNDEFINED)
    {
        init = KQGetStruct(args, 1);
        if (init == nullptr) return; // refused: the getter raised
    }
    SoundBusSetObject(result, Audio_EffectStructCreate(type, init));
}

void F_AudioBusGetEmitters(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    AudioBus* bus = SoundBusArgument("audio_bus_get_emitters", args, argc, 0);
    if (bus == nullptr) return;
    const std::vector<int32_t> ids = Audio_BusGetEmitterIds(bus);
    RValue_SetArray(result, Array_Create());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const RValue id = RValue::MakeReal(ids[i]);
        Array_SetElement(result, &id, nullptr, static_cast<int32_t>(i));
    }
}

void F_AudioBusClearEmitters(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (AudioBus* bus = SoundBusArgument("audio_bus_clear_emitters", args, argc, 0)) Audio_BusClearEmitters(bus);
}

void F_AudioEmitterBus(RValue*, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    const int32_t emitter = KQGetInt32(args, 0);
    if (AudioBus* bus = SoundBusArgument("audio_emitter_bus", args, argc, 1)) Audio_EmitterSetBus(emitter, bus);
}

void F_AudioEmitterGetBus(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    SoundBusSetObject(result, Audio_EmitterGetBus(KQGetInt32(args, 0)));
}
