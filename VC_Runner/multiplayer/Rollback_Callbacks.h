// The interface through which the session back ends and the frame store reach the game side: saving,
// compressing, loading and decompressing a frame's state, printing and comparing states, the byte
// arrays they exchange, and the frame, event and readiness calls of the rollback manager. The layer
// owns one global instance (g_RollbackCallbacks). Main thread.
#pragma once

#include <cstdint>

struct RollbackEvent;

class RollbackCallbacks
{
  public:
    virtual ~RollbackCallbacks() = default;

    // Writes the current frame's state blob and its managed-instance id list (s32 count, then the
    // ids) into two new arrays of AllocateBuffer; the caller frees both with FreeBuffer.
    virtual bool SaveGameState(uint8_t** blob, int32_t* blobLength, int32_t** ids, int32_t* idsLength);
    // A zlib stream of the bytes in a new array; false (and no array) when none was made.
    virtual bool CompressState(const uint8_t* bytes, int32_t length, uint8_t** out, uint32_t* outLength);
    // Restores a state blob; `ids` is the id list saved with it (null: a full load).
    virtual bool LoadGameState(const uint8_t* blob, int32_t length, const int32_t* ids, int32_t idsLength);
    // Undoes CompressState; false (and no array) when the bytes are no stream.
    virtual bool DecompressState(const uint8_t* bytes, int32_t length, uint8_t** out, uint32_t* outLength);
    // The summary and hex dump of one blob on the console (the name is not used); 0.
    virtual int32_t LogGameState(const char* name, const uint8_t* blob, int32_t length);
    // The desync report of a base blob against the rollback blob on the console.
    virtual bool DiffStates(const uint8_t* base, int32_t baseLength, const uint8_t* rollback, int32_t rollbackLength);
    // A new byte array of that length (zeroed) / frees an array made here (null: nothing).
    virtual uint8_t* AllocateBuffer(uint32_t length);
    virtual void FreeBuffer(void* array);
    // The rollback manager's part: step one frame (also a replay), take a session event, ask whether
    // the players are ready.
    virtual bool AdvanceFrame(int32_t flags);
    virtual bool OnEvent(const RollbackEvent* event);
    virtual bool PlayersReady();
};

extern RollbackCallbacks g_RollbackCallbacks;
