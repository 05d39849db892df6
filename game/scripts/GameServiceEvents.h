// What the game-service managers and the ads share: the success and reward structs their answers are
// posted with, and the reading of an answer map.
#pragma once

#include "../Game.h"

namespace gameservice
{
// { success: value }
inline RValue Success(const RValue& value)
{
    RValue made;
    QFLObject* success = RValue_NewStruct(&made);
    Struct_InitPlain(success);
    qfl::Set(success, game::var::success, value);
    return made;
}

// { reward: value }: the parameters of a rewarded ad's close (77)
inline RValue Reward(const RValue& value)
{
    RValue made;
    QFLObject* reward = RValue_NewStruct(&made);
    Struct_InitPlain(reward);
    qfl::Set(reward, game::var::reward, value);
    return made;
}

// trigger_event(evt, { success: value })
inline void PostSuccess(const qfl::Frame& frame, double evt, const RValue& value)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(evt), Success(value));
}

// map[? key]
inline RValue MapValue(const qfl::Frame& frame, const RValue& map, const char* key)
{
    return frame.Call(game::fn::ds_map_find_value, map, qfl::Text(key));
}
} // namespace gameservice
