/*
 * Answers script queries about one tileset, looked up from the index in the first argument. The
 * texture and UV queries share a lookup that raises an error for a missing tileset, while the info
 * query does its own lookup and quietly leaves the result unwritten. That query builds a struct of
 * layout numbers and nests a second struct in it, filled with frame lists from a helper that drops
 * tiles without a real animation.
 */
#include "Function/Function_Tileset.h"

#include <string>
#include <vector>

#include "Background/Background_Main.h"
#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Function/Function_Graphic.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Object/QFLObject.h"

namespace
{
// Returns null after raising the error, so callers still have to test the pointer.
CBackground* TilesetArg(const RValue* args)
{
    CBackground* tileset = Background_Data(KQGetInt32(args, 0));
    if (tileset == nullptr) KQError("Trying to get texture from non-existing tileset.");
    return tileset;
}

// The tile's animation frames up to the first 0, when they start with a non-zero entry and one of
// them differs from the tile itself; empty otherwise.
std::vector<double> TilesetAnimatedFrames(const CBackground* tileset, int32_t tile)
{
    std::vector<double> frames;
    if (tileset->FrameEntry(static_cast<uint32_t>(tile), 0) == 0) return frames;
    // For tile 5, entries 5, 6, 7, 0 give {5, 6, 7}: the 0 ends the list and 6 sets the flag.
    // Entries 5, 5, 5 never set it, so the list is emptied and the tile counts as not animated.
    bool differs = false;
    for (int32_t f = 0; f < tileset->framesPerTile; ++f)
    {
        const uint32_t entry = tileset->FrameEntry(static_cast<uint32_t>(tile), f);
        if (entry == 0) break;
        differs = differs || entry != static_cast<uint32_t>(tile);
        frames.push_back(entry);
    }
    if (!differs) frames.clear();
    return frames;
}
} // namespace

void F_TilesetGetTexture(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    if (const CBackground* tileset = TilesetArg(args))
        *result = RValue::MakePtr(reinterpret_cast<void*>(tileset->GetTexture()));
}

void F_TilesetGetUvs(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const CBackground* tileset = TilesetArg(args);
    if (tileset == nullptr) return;
    double uvs[8];
    Graphic_ItemUVs(tileset->textureItem, uvs);
    Array_CreateFromRealList(result, 8, uvs);
}

void F_TilesetGetName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    RValue_SetString(result, Background_GetName(KQGetInt32(args, 0)));
}

void F_TilesetGetInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const CBackground* tileset = Background_Data(KQGetInt32(args, 0));
    if (tileset == nullptr) return;
    QFLObject* info = RValue_NewStruct(result);
    Struct_InitPlain(info);
    const TPageEntry* item = tileset->textureItem;
    info->SetMemberRealFromInt("width", tileset->width, 0);
    info->SetMemberRealFromInt("height", tileset->height, 0);
    // The page number comes from the texture item when there is one; the tileset's own number
    // serves only without it.
    info->SetMemberRealFromInt("texture", item != nullptr ? item->texturePage : tileset->texture, 0);
    info->SetMemberRealFromInt("tile_width", tileset->tileWidth, 0);
    info->SetMemberRealFromInt("tile_height", tileset->tileHeight, 0);
    info->SetMemberRealFromInt("tile_horizontal_separator", tileset->borderX, 0);
    info->SetMemberRealFromInt("tile_vertical_separator", tileset->borderY, 0);
    info->SetMemberRealFromInt("tile_columns", tileset->columns, 0);
    info->SetMemberRealFromInt("tile_count", tileset->tileCount, 0);
    info->SetMemberRealFromInt("frame_count", tileset->framesPerTile, 0);
    // The division is done in doubles to keep the fraction: 62500 microseconds give 62.5.
    info->SetMemberReal("frame_length_ms", static_cast<double>(tileset->frameLengthMicros) / 1000.0, 0);
    RValue frames;
    QFLObject* animated = RValue_NewStruct(&frames);
    Struct_InitPlain(animated);
    for (int32_t tile = 0; tile < tileset->tileCount; ++tile)
    {
        const std::vector<double> entries = TilesetAnimatedFrames(tileset, tile);
        if (entries.empty()) continue;
        RValue list;
        Array_CreateFromRealList(&list, static_cast<int32_t>(entries.size()), entries.data());
        // The key is the tile number in decimal, so the frames of tile 12 are the member "12".
        animated->SetMemberValue(std::to_string(tile).c_str(), &list, 0);
        list.Release();
    }
    // Set even when no tile animates, so scripts find an empty struct and not a missing member.
    // The local hold is released only after the value has been handed over.
    info->SetMemberValue("frames", &frames, 0);
    frames.Release();
}
