// The particle built-ins of the "Particle.." group: particle types, particle systems, their
// particles and emitters, the info structs of systems and particle-system assets, and the legacy
// effects. Types, systems and emitters are typed references ("particle_type",
// "particle_system_instance", "particle_emitter"; a plain number is taken as the index), assets
// references of "particle_system_resource".
#pragma once

#include <cstdint>

#include "Code/Code_Function.h"

struct RValue;

struct ParticleBuiltin
{
    const char* name;
    BuiltinFunction implementation;
    int32_t argc;
};

// The 78 rows in registration order; their count in *count.
const ParticleBuiltin* Particle_FunctionTable(int32_t* count);
// Adds the rows to the built-in table in their order (Code_Function_Add).
void Particle_RegisterFunctions();
// Layer argument i of the current built-in: a string names a layer of the layer functions' target
// room (ignoring case); anything else is a layer id. The layer's id, or -1 after "%s invalid
// argument %d layer name (%s) does not exist" or "%s invalid argument %d layer ID (%d) does not
// exist".
int32_t Particle_GetLayerArg(const RValue* args, int32_t i);
