// scripts/change_background_tile: the checkered tile of the play and menu backgrounds,
// `backgroundTile`, and its two changes: a random tile other than the current one, and a given
// tile of a background's list.
#include "../Game.h"

// function change_background_tile(bg) {
//     if (is_undefined(bg)) bg = 0;
//     var tiles = backgrounds[bg].checkeredSprites;
//     var c = backgroundTile;
//     if (!array_any(tiles, function(t) { return t != backgroundTile; })) return;
//     while (c == backgroundTile) c = tiles[irandom_range(0, array_length(tiles) - 1)];
//     backgroundTile = c;
// }
// A list that holds no tile but the current one leaves the tile as it is, where the draw would
// never end.
RValue* game::qfl_Script_change_background_tile(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_change_background_tile, self, other, result, argc, args);
    RValue bg = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(bg)) bg = qfl::Real(0);
    frame.Line();
    const RValue record = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), bg);
    const RValue tiles = qfl::Get(record, var::checkeredSprites);
    frame.Line();
    RValue c = qfl::Global(glob::backgroundTile);
    frame.Line();
    const RValue n = frame.Call(fn::array_length, tiles);
    bool otherTile = false;
    for (RValue i = qfl::Real(0); qfl::Less(i, n) && !otherTile; i += 1)
        otherTile = qfl::NotEqual(frame.Call(fn::array_get, tiles, i), qfl::Global(glob::backgroundTile));
    if (!otherTile) return frame.Return();
    frame.Line();
    while (qfl::Equal(c, qfl::Global(glob::backgroundTile)))
        c = frame.Call(fn::array_get, tiles,
                       frame.Call(fn::irandom_range, qfl::Real(0), frame.Call(fn::array_length, tiles) - 1));
    frame.Line();
    qfl::SetGlobal(glob::backgroundTile, c);
    return frame.Return();
}

// function change_background_tile_specific(bg, i) {
//     backgroundTile = backgrounds[bg].checkeredSprites[i];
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

// globalvar backgroundTile = spr_checkered_green;
// (The "GREEN" tile, position 4 of every background's checkeredSprites.)
RValue* game::qfl_GlobalScript_change_background_tile(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_change_background_tile, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::backgroundTile, spr::spr_checkered_green.Ref());
    return frame.Return();
}
