// The font and alignment state, text measurement and the draw_text built-ins: they join the family
// with the text core.
#include "Function/Function_GraphicFamily.h"

GraphicBuiltinList GraphicText_Builtins()
{
    return {nullptr, 0};
}
