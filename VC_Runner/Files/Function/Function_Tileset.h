// The tileset query built-ins (one argument, the tileset index, each): its texture, the UVs of its
// texture item, its name and a struct of its tile layout and animated tiles.
#pragma once

#include <cstdint>

class QFLObject;
struct RValue;

void F_TilesetGetTexture(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_TilesetGetUvs(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_TilesetGetName(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_TilesetGetInfo(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
