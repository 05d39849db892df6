// The rollback input definitions: the sorted list of labels and key codes that fixes the bit layout
// of a player's input block, the sampling of the local devices into a block, the per-player blocks
// of the current and the previous frame, the struct of named values read back from a block, and
// the per-player mock inputs of a sync test. Errors are script errors with fixed texts. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RValue;
class QFLObject;

struct RollbackInputEntry
{
    std::string label;
    int32_t keyCode;
};

// A block of bytes and its length. Resizing to another length frees the old bytes and makes zeroed
// ones; the same length keeps the contents.
struct RollbackInputBuffer
{
    std::vector<uint8_t> bytes;
    void Resize(int32_t length);
    int32_t Length() const { return static_cast<int32_t>(bytes.size()); }
};

// The widths of the wider key-code classes, in bits.
constexpr int32_t ROLLBACKINPUT_AXIS_BITS = 9;
constexpr int32_t ROLLBACKINPUT_TRIGGER_BITS = 8;
constexpr int32_t ROLLBACKINPUT_WINDOW_BITS = 14;
constexpr int32_t ROLLBACKINPUT_ROOM_BITS = 32;
// The largest block the session back ends carry (their per-player input record).
constexpr int32_t ROLLBACKINPUT_MAX_BYTES = 30;

// The bits an entry of that key code takes in a block.
int32_t RollbackInput_KeyWidth(int32_t keyCode);

// Replaces the definition with the members of the struct or instance: each real member one key
// code, each array of reals one per element, sorted by key code. Errors (the definition then stays
// as it was): "Empty input definition." (no member table), "Input definition with label %s is not a
// real value or array of reals.", "Input definition contains constant %d twice which is not
// allowed." and "Input definition is larger than 30 bytes.".
void RollbackInput_Define(QFLObject* definition);
// Replaces the mock list of one player with the struct's members in table order ("Empty mock input
// definition for player_id %d.", "Mock definition contains non-real value.").
void RollbackInput_DefineMock(int32_t playerId, QFLObject* definition);
// The 12-key default (space, arrows, a c d s w x z) when the definition is empty.
void RollbackInput_UseDefault();
// The definition in key-code order, and the block size in bytes.
const std::vector<RollbackInputEntry>& RollbackInput_Definition();
int32_t RollbackInput_Size();

// Sizes every block for `players` players of the current input size.
void RollbackInput_Resize(int32_t players);
int32_t RollbackInput_PlayerCount();
// The local block, zeroed and filled from the local devices.
RollbackInputBuffer& RollbackInput_SampleLocal();
// The blocks of all players of the frame being advanced / of the previous advanced frame.
RollbackInputBuffer& RollbackInput_CurrentAll();
RollbackInputBuffer& RollbackInput_PreviousAll();
// Splits current-all and previous-all into the per-player blocks, then previous-all := current-all.
void RollbackInput_Advance();
// Player `playerId`'s block of the frame being advanced / of the previous frame (null out of range).
RollbackInputBuffer* RollbackInput_PlayerCurrent(int32_t playerId);
RollbackInputBuffer* RollbackInput_PlayerPrevious(int32_t playerId);
// A new struct in `result` with the player's named values (label, label_pressed, label_released for
// one-bit entries; the number for the wider ones); with `mock` the player's mock entries are read
// from the local devices over them. "Input player_id %d is out of range." leaves the struct empty.
void RollbackInput_GetStruct(RValue* result, int32_t playerId, bool mock);
// Empties the mock table and the per-player blocks; the player count becomes 0. The definition, the
// local block and the all-player blocks keep their contents.
void RollbackInput_Clear();
// Back to the start-up state: no definition, no mock lists, every block empty.
void RollbackInput_Free();

// Value bits inside a block, most significant bit first from bit offset `at` (bit p is bit p % 8 of
// byte p / 8). Bits outside the block are not written and read as 0.
void RollbackInput_WriteBits(RollbackInputBuffer& block, int32_t at, int32_t width, uint32_t value);
uint32_t RollbackInput_ReadBits(const RollbackInputBuffer& block, int32_t at, int32_t width);
