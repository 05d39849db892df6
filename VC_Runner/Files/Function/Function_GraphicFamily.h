// What the files of the "Graphic.." family share: each file lists its built-ins by name, and
// InitGraphicFunctions registers the family in its fixed order, taking each implementation from
// those lists (a name no list holds is registered raising "<name> is not part of this build").
#pragma once

#include <cstddef>
#include <cstdint>

#include "Code/Code_Function.h"

class QFLObject;
struct RValue;

#define GRAPHIC_BUILTIN(name)                                                                                \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                             \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                              \
              [[maybe_unused]] RValue* args)

struct GraphicBuiltin
{
    const char* name;
    BuiltinFunction function;
};

struct GraphicBuiltinList
{
    const GraphicBuiltin* items;
    size_t count;
};

template <size_t N> constexpr GraphicBuiltinList GraphicList(const GraphicBuiltin (&items)[N])
{
    return {items, N};
}

// The display and window built-ins.
GraphicBuiltinList GraphicDisplay_Builtins();
// Colour, clearing, pixel reads and primitives.
GraphicBuiltinList GraphicDraw_Builtins();
// Font state, text measurement and drawing.
GraphicBuiltinList GraphicText_Builtins();
// Sprite drawing.
GraphicBuiltinList GraphicSprite_Builtins();
// Surfaces and image saving.
GraphicBuiltinList GraphicSurface_Builtins();
// Sprite, font and texture queries.
GraphicBuiltinList GraphicQuery_Builtins();
// Skeleton animation, attachments, bones, slots, bounds and skeleton drawing.
GraphicBuiltinList GraphicSkeleton_Builtins();
// The debug overlay's references, views, sections and controls (installs the dbgref check).
GraphicBuiltinList GraphicDebug_Builtins();

// The name of the built-in being called.
const char* Graphic_BuiltinName();
