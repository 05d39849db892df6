// GL texture units: which unit is active.
#pragma once

#include <cstdint>

// Makes `stage` (0..7) the active texture unit when it is not already.
void SelectTextureStage(int32_t stage);
// Makes `stage` the active unit with a GL call whatever the record says (frame end, device set-up).
void Texture_ForceActiveStage(int32_t stage);
int32_t Texture_GetActiveStage();
