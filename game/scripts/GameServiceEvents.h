// What the game-service managers share: the success struct their answers are posted with, and the
// calls of the extension stubs that stand in for the extensions this platform lacks.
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
