/*
 * Sorts a reference type id into a group, then lets the validator installed for that group judge
 * the index. The validator table starts empty and is filled through Ref_SetValidator.
 */
#include "Code/Code_RefValid.h"

namespace
{
RefValidator g_refValidators[REF_GROUP_COUNT] = {};

struct RefGroupRow
{
    int32_t type;
    int32_t group;
};
const RefGroupRow kRefGroupRows[] = {
    {0x4000001, REF_GROUP_INSTANCE},
    {0x4000002, REF_GROUP_DBGREF},
    {0x4000004, REF_GROUP_PARTICLE_SYSTEM_INSTANCE},
    {0x4000010, REF_GROUP_PARTICLE_TYPE},
    {0x8000001, REF_GROUP_BUFFER},
    {0x8000002, REF_GROUP_VERTEX_BUFFER},
    {0x8000003, REF_GROUP_VERTEX_FORMAT},
    {0x8000004, REF_GROUP_SURFACE},
    {0x8000005, REF_GROUP_TIME_SOURCE},
};
} // namespace

int32_t Ref_DsKindCode(int32_t type)
{
    switch (type)
    {
        case 0x2000002:
            return 1; // ds_map
        case 0x2000001:
            return 2; // ds_list
        case 0x2000010:
            return 3; // ds_stack
        case 0x2000008:
            return 4; // ds_queue
        case 0x2000004:
            return 5; // ds_grid
        case 0x2000020:
            return 6; // ds_priority
        default:
            return 0;
    }
}

int32_t Ref_GroupOf(int32_t type)
{
    // The asset range is tested first, then the data-structure ids, then the table: 0x1000005 is
    // an asset, 0x2000008 has kind code 4 and so is REF_GROUP_DS, and 0x8000004 is found in the
    // table as REF_GROUP_SURFACE.
    if (type >= 0x1000000 && type <= 0x1FFFFFF) return REF_GROUP_ASSET;
    if (Ref_DsKindCode(type) != 0) return REF_GROUP_DS;
    for (const RefGroupRow& row : kRefGroupRows)
        if (row.type == type) return row.group;
    return REF_GROUP_UNCHECKED;
}

void Ref_SetValidator(int32_t group, RefValidator validator)
{
    if (group >= 0 && group < REF_GROUP_COUNT) g_refValidators[group] = validator;
}

bool Ref_IsValid(int32_t type, int32_t index)
{
    int32_t group = Ref_GroupOf(type);
    // Must come before the validator table is read: REF_GROUP_UNCHECKED is -1, which is no index
    // into it.
    if (group == REF_GROUP_UNCHECKED) return true;
    RefValidator validator = g_refValidators[group];
    return validator != nullptr && validator(type, index);
}
