// A room's layers from the ROOM chunk's layer list, and the packed form of tilemap words.
#pragma once

#include <cstddef>
#include <cstdint>

class CRoom;
class DataFile;
struct DataList;
struct CLayerTilemapElement;

// The layer list of a room entry: every layer with its effect description and its elements, which
// point into the game data wherever they can. Every entry, row, block, list and record must lie
// inside the file, and a tilemap's cells must be describable by the bytes left; otherwise false,
// with the reason as the file's error.
bool Layer_LoadRoomLayers(CRoom* room, const DataFile& file, const DataList& layers, int32_t roomIndex);

// Packed tile words: groups, each a control byte c read as signed: c >= 0 is followed by c literal
// words, c < 0 by one word repeated (c & 0x7F) + 1 times. Expands `data` (`size` bytes) into `out`,
// `cells` zeroed words, stopping once the groups described `cells` words or the input ends; words
// past `cells` are dropped. Returns the number of words the groups described. When that is more
// than `cells`, logs "size mismatch got %d expected %d - sz=%d\n".
int64_t Tilemap_DecodeTiles(const uint8_t* data, size_t size, uint32_t* out, int64_t cells);
// Replaces a tilemap's packed words inside the game data by an owned, unpacked copy; nothing for
// words the element already owns. False when the cells cannot be allocated.
bool Tilemap_UnpackTiles(CLayerTilemapElement* element);
// A new zeroed block of width x height words, or null for a negative or oversized map.
uint32_t* Tilemap_AllocateCells(int32_t width, int32_t height);
