// What the remote debugger reads from the running game and the data-structure edits it makes: game
// data written into a reply buffer in fixed little-endian forms (value records, counted strings and
// counted lists), container ranges read window by window, and debug_get_callstack's text.
#pragma once

#include <cstdint>

class IBuffer;
class QFLObject;
class Instance;
struct RValue;

// The largest number of items a range answers (a grid: one column, or the whole grid when it has at
// most DEBUG_RANGE_GRID_CELLS cells).
constexpr int32_t DEBUG_RANGE_MAX = 50;
constexpr int32_t DEBUG_RANGE_GRID_CELLS = 400;
// What a range of a container that does not exist answers.
constexpr uint32_t DEBUG_NO_CONTAINER = 0xFFFFFFFFu;
// Global slot ids start here.
constexpr int32_t DEBUG_GLOBAL_SLOT_BASE = 100000;

// The container kinds of range and edit requests.
enum DebugContainerKind : int32_t
{
    eDebugDS_List = 0,
    eDebugDS_Map = 1,
    eDebugDS_Stack = 2,
    eDebugDS_Queue = 3,
    eDebugDS_Priority = 4,
    eDebugDS_Grid = 5,
};

// The number of variable names the debugger was last sent (0 until it is sent any): slot ids below
// 100000 + that number go out as numbers, the others with their names.
void Debug_SetNamesSent(int32_t count);
int32_t Debug_NamesSentLimit();

// The value record: u32 the kind word, then by kind: f64 (real, bool), a counted string (string; a
// null record or text gives "<null>"), u64 (array address, pointer, int64, reference), u64 the
// object's address and s32 its object kind (object), s32 (int32), nothing for the others.
void Debug_WriteRValue(const RValue* value, IBuffer* buffer);
// Instance handle: u32 its id, or u32 0xFFFFFFFF and the object's value record (unset for none).
void Debug_WriteObjectHandle(IBuffer* buffer, QFLObject* object);
// Counted list of {s32 slot, value record} over the object's member hash (only the 0 count with the
// flag clear or no hash).
void Debug_WriteMembers(IBuffer* buffer, QFLObject* object, bool flag);
// Counted list of the object's own set variables: s32 slot (below the names-sent limit) or s32 -1
// and the name, then the value record.
void Debug_WriteInstanceVariables(IBuffer* buffer, QFLObject* object, bool flag);
// The instance record: 81 fixed items (motion, image, alarms, path and timeline state, flags, box,
// sprite extent, the physics block, layer, sequence instance), then its variables.
void Debug_WriteInstance(IBuffer* buffer, Instance* instance);
// Counted list of {name, value record} over the struct and its prototype chain, skipping the shared
// instance prototype and methods' prototypes.
void Debug_WriteStruct(IBuffer* buffer, QFLObject* object, bool flag);
// Counted list of the set global variables (slots from 100000, methods and holders skipped).
void Debug_WriteGlobals(IBuffer* buffer, bool flag);
// Six u32: the list, stack, map, queue, priority and grid table sizes.
void Debug_WriteDSCounts(IBuffer* buffer);
// Counted list of {u32 id, u32 object index} over the running room's active instances.
void Debug_WriteInstanceList(IBuffer* buffer, bool flag);
// The short state sent while the game runs (flag bits 3 and 0).
void Debug_WriteGameState(IBuffer* buffer, int32_t flags);
// The state sent while the game is paused; script errors raised while it is written are only
// marked.
void Debug_WriteFullState(IBuffer* buffer, int32_t flags);

// The walk over the interpreter's states and frame records (Debug_FrameWalk installs it).
// Without it no state is current: the full state writes u64 0xFFFFFFFFFFFFFFFF for it, and a call
// stack with the flag clear writes u32 0xFFFFFFFF.
struct DebugInterpreterWalk
{
    // True while an interpreter state is current.
    bool (*hasState)() = nullptr;
    // The current state's header: byte code, pc, self, other, locals (flag bit 4), the instance of
    // self (flag bit 5), then its call stack (flag bit 6).
    void (*writeCurrent)(IBuffer* buffer, int32_t flags) = nullptr;
};
void Debug_SetInterpreterWalk(const DebugInterpreterWalk& walk);
// The call stack of the current state; with the flag clear (or no state) u32 0xFFFFFFFF.
void Debug_WriteCallStack(IBuffer* buffer, bool flag);

// Ranges of one container (start -1: the whole container when it is small enough).
void Debug_WriteDSList(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSStack(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSQueue(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSPriority(IBuffer* buffer, int32_t index, int32_t start);
void GetDSMap(IBuffer* buffer, int32_t index, int32_t start);
void Debug_WriteDSGrid(IBuffer* buffer, int32_t index, int32_t start);
// The range writer of a kind; nothing but 0xFFFFFFFF for an unknown kind.
void Debug_WriteDSRange(IBuffer* buffer, int32_t kind, int32_t index, int32_t start);

// Element edits: 1 when stored, 0 (nothing changed) for a missing container or a position outside.
int32_t Debug_SetDSList(int32_t index, int32_t position, const RValue* value);
int32_t Debug_SetDSStack(int32_t index, int32_t position, const RValue* value);
int32_t Debug_SetDSQueue(int32_t index, int32_t position, const RValue* value);
int32_t Debug_SetDSPriority(int32_t index, int32_t position, const RValue* value);
int32_t Debug_SetDSMap(int32_t index, int32_t position, const RValue* value);
int32_t Debug_SetDSGrid(int32_t index, int32_t column, int32_t row, const RValue* value);


// The built-in debug_get_callstack([maximum]): the running script functions innermost first as
// "name:line" (line counted from 1; the name alone for a built-in), then a real 0.
void F_DebugGetCallstack(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
