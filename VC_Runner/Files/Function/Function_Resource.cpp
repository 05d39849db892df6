#include "Function/Function_Resource.h"

#include "Code/Code_Script.h"
#include "Font/Font_Main.h"
#include "Graphics/Graphics_ShaderAssets.h"
#include "Object/Object_Main.h"
#include "Room/Room_Main.h"
#include "Sequence/Sequence_Manager.h"
#include "Tags/TagManager.h"
#include "TimeLine/TimeLine.h"

namespace
{
int32_t AssetSequenceFind(const char* name)
{
    const CSequence* sequence = SequenceManager::FindSequence(name);
    return sequence != nullptr ? sequence->index : -1;
}

// One kind of the directory: its lookup by name. The kinds are listed in search order.
struct AssetKind
{
    int32_t type;
    int32_t (*find)(const char* name);
};

const AssetKind kAssetKinds[] = {
    {eAsset_Object, Object_Find},         {eAsset_Font, Font_Find},          {eAsset_Timeline, TimeLine_Find},  {eAsset_Script, Script_FindId},
    {eAsset_Room, Room_Find},             {eAsset_Shader, Shader_FindByName}, {eAsset_Sequence, AssetSequenceFind},
};
} // namespace

// The tag store names the assets it lists through the directory.
const bool kAssetTagNamerInstalled = (TagManager_SetAssetNamer(Asset_GetName), true);

int32_t Asset_FindByName(const char* name, int32_t* type)
{
    if (name == nullptr) return -1;
    for (const AssetKind& kind : kAssetKinds)
    {
        const int32_t index = kind.find(name);
        if (index >= 0)
        {
            if (type != nullptr) *type = kind.type;
            return index;
        }
    }
    return -1;
}

const char* Asset_GetName(int32_t index, int32_t type)
{
    switch (type)
    {
        case eAsset_Object: return Object_Exists(index) ? Object_GetName(index) : nullptr;
        case eAsset_Font: return Font_Exists(index) ? Font_GetName(index) : nullptr;
        case eAsset_Script: return Script_Exists(index) ? Script_GetName(index) : nullptr;
        case eAsset_Timeline: return TimeLine_Exists(index) ? TimeLine_GetName(index) : nullptr;
        case eAsset_Room: return Room_Exists(index) ? Room_GetName(index) : nullptr;
        case eAsset_Shader: return Shader_Exists(index) ? Shader_GetName(index) : nullptr;
        case eAsset_Sequence:
        {
            const CSequence* sequence = SequenceManager::GetSequence(index);
            return sequence != nullptr ? sequence->name.c_str() : nullptr;
        }
        default: return nullptr;
    }
}
