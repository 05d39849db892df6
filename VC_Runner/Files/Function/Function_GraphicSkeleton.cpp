// The skeleton built-ins: animation control and queries on the calling instance's skeleton state,
// attachments, skins, bones and slots, bounds, the lists of a skeleton sprite's data, and the
// draw_skeleton family.
#include <cstdint>

#include "Code/Code_Arguments.h"
#include "Code/Code_Value.h"
#include "Function/Function_GraphicFamily.h"
#include "Sprite/Sprite_Skeleton.h"

namespace
{
GRAPHIC_BUILTIN(F_DrawEnableSkeletonBlendmodes)
{
    g_SkeletonBlendModes = KQGetBool(args, 0);
}

GRAPHIC_BUILTIN(F_DrawGetEnableSkeletonBlendmodes)
{
    *result = RValue::MakeReal(g_SkeletonBlendModes ? 1 : 0);
}

const GraphicBuiltin kSkeletonBuiltins[] = {
    {"draw_enable_skeleton_blendmodes", F_DrawEnableSkeletonBlendmodes},
    {"draw_get_enable_skeleton_blendmodes", F_DrawGetEnableSkeletonBlendmodes},
};
} // namespace

GraphicBuiltinList GraphicSkeleton_Builtins()
{
    return GraphicList(kSkeletonBuiltins);
}
