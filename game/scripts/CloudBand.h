// The row of cloud-edge tiles that hangs on the moving edge of the transitions' band: as many tiles
// of sprite 554 as cover the band's width, the row centred on the view.
#pragma once

#include "../Game.h"

namespace cloudband
{
struct TileRow
{
    RValue width;  // w: one tile's width
    RValue count;  // n = ceil(mScreenWidth / w)
    RValue offset; // (w * n - mScreenWidth) / 2: how far the row starts left of the view
};

// var w = sprite_get_width(spr_cloud_tile);
// var n = ceil(mScreenWidth / w);
// var offset = (w * n - mScreenWidth) / 2;
inline TileRow TilesOf(const qfl::Frame& frame, QFLObject* self)
{
    TileRow row;
    const RValue screenWidth = qfl::Get(self, game::var::mScreenWidth);
    row.width = frame.Call(game::fn::sprite_get_width, game::spr::spr_cloud_tile.Ref());
    row.count = frame.Call(game::fn::ceil, screenWidth / row.width);
    row.offset = (row.width * row.count - screenWidth) / 2.0;
    return row;
}
} // namespace cloudband
