// The sprite module's own access to its table: what the chunk reader and the run-time loads do to
// slots beyond the public operations of Sprite_Main.h.
#pragma once

#include <cstdint>

class CSprite;

// Empties the table and makes `count` empty slots (the SPRT reader).
void Sprite_SetCount(int32_t count);
// Puts `sprite` (owned from now on, or null) into slot `index` with a copy of `name` entered into
// the name map (or no name); what the slot held is freed.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
// Enters the slot's current name into the name map.
void Sprite_EnterName(int32_t index);
// Gives up the slot appended last (a failed load): sprite and name freed, the count lowered.
void Sprite_DropLastSlot(int32_t index);
// Takes the slot's name out of the map (the slot keeps it).
void Sprite_DropNameFromMap(int32_t index);
