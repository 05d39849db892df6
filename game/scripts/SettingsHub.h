// What the touch and desktop settings hubs share: the background caption and the background cycle
// over the checkered tiles of background record 0, and the language option. A stored tile index
// that is not a whole number from -1 to the last tile counts as -1 (a random tile) wherever the
// hubs read it, so a damaged save neither indexes the tile lists out of bounds nor blocks the hub.
#pragma once

#include "../Game.h"
#include "../GameEvents.h"
#include "SettingsFrame.h"

#include <cmath>

namespace settingshub
{
// backgrounds[0]
inline RValue TileRecord(qfl::Frame& frame)
{
    using namespace game;
    return frame.Call(fn::array_get, qfl::Global(glob::backgrounds), qfl::Real(0));
}

// array_length(backgrounds[0].checkeredSprites)
inline double TileCount(qfl::Frame& frame)
{
    using namespace game;
    const RValue record = TileRecord(frame);
    if (qfl::IsUndefined(record)) return 0;
    const RValue n = frame.Call(fn::array_length, qfl::Get(record, var::checkeredSprites));
    return RValue_ToReal(&n);
}

// saveData.backgroundIndex, read as -1 unless it is a whole number from -1 to the last tile.
inline double TileIndex(qfl::Frame& frame)
{
    using namespace game;
    const RValue stored = qfl::Get(qfl::Global(glob::saveData), var::backgroundIndex);
    if (!stored.IsNumber() || stored.Kind() == VALUE_BOOL) return -1;
    const double index = RValue_ToReal(&stored);
    if (!std::isfinite(index) || index != std::floor(index) || index < -1 || index >= TileCount(frame))
        return -1;
    return index;
}

// get_text("background") + ": " + (saveData.backgroundIndex == -1 ? get_text("random")
//     : backgrounds[0].checkeredSpriteNames[saveData.backgroundIndex])
inline RValue BackgroundCaption(qfl::Frame& frame)
{
    using namespace game;
    const double index = TileIndex(frame);
    const RValue value =
        index < 0 ? frame.Call(qfl_Script_get_text, qfl::Text("random"))
                  : frame.Call(fn::array_get, qfl::Get(TileRecord(frame), var::checkeredSpriteNames),
                               qfl::Real(index));
    return frame.Call(qfl_Script_get_text, qfl::Text("background")) + qfl::Text(": ") + value;
}

// saveData.backgroundIndex += 1;
// if (saveData.backgroundIndex >= array_length(backgrounds[0].checkeredSprites)) saveData.backgroundIndex =
// -1; var layerId = layer_get_id("Background"); var element = layer_background_get_id(layerId); if
// (saveData.backgroundIndex == -1) change_background_tile(); else change_background_tile_specific(0,
// saveData.backgroundIndex); layer_background_change(element, backgroundTile); trigger_event(33, -4);
inline void CycleBackground(qfl::Frame& frame)
{
    using namespace game;
    QFLObject* save = settingsframe::SaveRecord();
    frame.Line();
    double index = TileIndex(frame) + 1;
    frame.Line();
    if (index >= TileCount(frame)) index = -1;
    qfl::Set(save, var::backgroundIndex, qfl::Real(index));
    frame.Line();
    const RValue layer = frame.Call(fn::layer_get_id, qfl::Text("Background"));
    frame.Line();
    const RValue element = frame.Call(fn::layer_background_get_id, layer);
    frame.Line();
    if (index < 0)
        frame.Call(qfl_Script_change_background_tile, qfl::Undefined());
    else
        frame.Call(qfl_Script_change_background_tile_specific, qfl::Real(0), qfl::Real(index));
    frame.Line();
    frame.Call(fn::layer_background_change, element, qfl::Global(glob::backgroundTile));
    settingsframe::Post(frame, evt::kConfirm);
}

// trigger_event(33, -4); textManager.SetToNextLocale(); saveData.locale = textManager.mLocale;
inline void NextLanguage(qfl::Frame& frame)
{
    using namespace game;
    settingsframe::Post(frame, evt::kConfirm);
    frame.Line();
    const RValue texts = qfl::Global(glob::textManager);
    frame.CallMember(texts, var::SetToNextLocale);
    frame.Line();
    qfl::Set(settingsframe::SaveRecord(), var::locale, qfl::Get(texts, var::mLocale));
}

// The top of gameStateManager's stack is this state or a NotSignedInState:
// var top = ds_list_find_value(gameStateManager.mStates, ds_list_size(gameStateManager.mStates) - 1);
// top == self || instanceof(top) == "NotSignedInState"   (the popup has no subtypes)
inline bool DrawsOnTop(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue top = frame.Call(fn::ds_list_find_value, states, frame.Call(fn::ds_list_size, states) - 1);
    if (qfl::IsUndefined(top)) return false;
    if (top.kind == VALUE_OBJECT && top.pObj == self) return true;
    return qfl::Equal(frame.Call(fn:: instanceof, top), qfl::Text("NotSignedInState"));
}
} // namespace settingshub
