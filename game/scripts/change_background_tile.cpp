// scripts/change_background_tile: the checkered tile of the play and menu backgrounds,
// `backgroundTile`, and its choice by background type and tile index.
#include "../Game.h"

// function change_background_tile_specific(type, index) {
//     backgroundTile = backgrounds[type].checkeredSprites[index];
// }
RValue* game::qfl_Script_change_background_tile_specific(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_change_background_tile_specific, self, other, result, argc, args);
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), frame.Arg(0));
    qfl::SetGlobal(glob::backgroundTile,
                   frame.Call(fn::array_get, qfl::Get(record, var::checkeredSprites), frame.Arg(1)));
    return frame.Return();
}

// globalvar backgroundTile = spr_checkered_purple;
RValue* game::qfl_GlobalScript_change_background_tile(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_change_background_tile, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::backgroundTile, spr::spr_checkered_purple.Ref());
    return frame.Return();
}
