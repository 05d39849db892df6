// Whether a (reference type, index) pair names something that exists. The check goes by type
// group; each group's owner installs its validator (the data-structure tables, the instance ids,
// the buffer, surface and particle tables, the time sources, the asset directory). A group whose
// owner has not installed one refuses every pair; the particle-emitter, layer and flex-panel types
// and any other valid type id pass unchecked.
#pragma once

#include <cstdint>

enum RefGroup : int32_t
{
    REF_GROUP_ASSET = 0,                // type ids 0x1000000 to 0x1FFFFFF
    REF_GROUP_DS,                       // ds_list, ds_map, ds_grid, ds_queue, ds_stack, ds_priority
    REF_GROUP_INSTANCE,                 // instance: an id not above the last one given out
    REF_GROUP_DBGREF,                   // the groups from here to REF_GROUP_SURFACE: an index below
    REF_GROUP_PARTICLE_SYSTEM_INSTANCE, // the count of the owner's table
    REF_GROUP_PARTICLE_TYPE,
    REF_GROUP_BUFFER,
    REF_GROUP_VERTEX_BUFFER,
    REF_GROUP_VERTEX_FORMAT,
    REF_GROUP_SURFACE,
    REF_GROUP_TIME_SOURCE, // time_source: the source exists
    REF_GROUP_COUNT,
    REF_GROUP_UNCHECKED = -1,
};

// A validator gets the full type id and the index.
using RefValidator = bool (*)(int32_t type, int32_t index);

// The group of a reference type id (REF_GROUP_UNCHECKED for the unchecked types and for ids that
// are not reference types).
int32_t Ref_GroupOf(int32_t type);
// Installs (or, with null, removes) the validator of a group.
void Ref_SetValidator(int32_t group, RefValidator validator);
// True when the pair passes its group's check.
bool Ref_IsValid(int32_t type, int32_t index);
// The kind code that ds_exists takes for a data-structure type id (ds_map 1, ds_list 2, ds_stack 3,
// ds_queue 4, ds_grid 5, ds_priority 6); 0 for any other type.
int32_t Ref_DsKindCode(int32_t type);
