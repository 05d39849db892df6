// The sound built-ins that take or give audio bus and effect structs (registered in the "Sound.."
// family).
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

void F_AudioBusCreate(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_AudioEffectCreate(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_AudioBusGetEmitters(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_AudioBusClearEmitters(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_AudioEmitterBus(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_AudioEmitterGetBus(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
