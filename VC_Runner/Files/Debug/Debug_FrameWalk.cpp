// The walk over the byte-code machine's states and frame records that the paused-state reply
// writes: the current state's header (code address, position, self, other, locals, the self
// instance) and its call stack, read from the machine's current frame.
#include <cstdint>

#include "Buffer/IBuffer.h"
#include "Code/Code_Value.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Internal.h"
#include "Debug/Debug_Export.h"
#include "Debug/Debug_GameData.h"
#include "Instance/Instance.h"
#include "Object/QFLObject.h"

namespace
{
// Caps the records taken from one state, so a frame chain that never reaches its end still gives a
// finite reply.
constexpr int32_t kFrameWalkMaxFrames = 100;

uint64_t FrameWalkAddress(const uint8_t* code)
{
    return reinterpret_cast<uintptr_t>(code);
}

void FrameWalkArguments(IBuffer* buffer, const uint8_t* args, int32_t argc)
{
    // A null pointer or a count of zero or less becomes 0, so the count sent ahead matches the
    // records that follow. Arguments lie 16 bytes apart: number 2 is read at args + 32.
    const int32_t n = args != nullptr && argc > 0 ? argc : 0;
    Debug_PutU32(buffer, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
        Debug_WriteRValue(reinterpret_cast<const RValue*>(args + 16 * i), buffer);
}

// The frame records of one state, from the running function's to its first caller's.
int32_t FrameWalkFrames(IBuffer* buffer, const VMState* s)
{
    int32_t written = 0;
    const VMFrame* frame = s->frame;
    // The depth test allows one record more than the depth: with a depth of 2, at most three are
    // written.
    while (frame != nullptr && written < kFrameWalkMaxFrames && written <= s->depth)
    {
        // A wrong canary or a missing buffer ends the walk before any of that record is written,
        // so the returned count covers complete records only.
        if (frame->canary != VM_FRAME_CANARY || frame->buffer == nullptr) break;
        Debug_PutU64(buffer, FrameWalkAddress(frame->buffer->m_code));
        Debug_PutU32(buffer, static_cast<uint32_t>(frame->pc));
        Debug_WriteObjectHandle(buffer, frame->self);
        Debug_WriteObjectHandle(buffer, frame->other);
        FrameWalkArguments(buffer, frame->args >= 0 ? s->AtTop(frame->args) : nullptr, frame->argc);
        Debug_WriteMembers(buffer, frame->locals, true);
        ++written;
        // Links are offsets that AtTop turns into addresses. A negative one marks the outermost
        // frame and ends the loop.
        frame = frame->previousFrame >= 0 ? reinterpret_cast<const VMFrame*>(s->AtTop(frame->previousFrame)) : nullptr;
    }
    return written;
}

void FrameWalkCallStack(IBuffer* buffer, const VMState* current, bool flag)
{
    if (!flag || current == nullptr)
    {
        Debug_PutU32(buffer, 0xFFFFFFFFu);
        return;
    }
    FrameWalkArguments(buffer, current->args, current->argc);
    // The total is unknown until the frame chains have been walked, because a walk can stop early,
    // so a 0 holds its place. One outer state, with two frames in the current state and one in the
    // outer, gives 1 + 2 + 1 = 4. The headers of all outer states come before the first frame
    // record.
    const int32_t countAt = buffer->m_position;
    Debug_PutU32(buffer, 0);
    uint32_t count = 0;
    for (const VMState* s = current->outer; s != nullptr; s = s->outer, ++count)
    {
        Debug_PutU64(buffer, FrameWalkAddress(s->codeBytes));
        Debug_PutU32(buffer, static_cast<uint32_t>(s->currentInstruction));
        Debug_WriteObjectHandle(buffer, s->self);
        Debug_WriteObjectHandle(buffer, s->other);
        FrameWalkArguments(buffer, s->args, s->argc);
        Debug_WriteMembers(buffer, s->locals, true);
    }
    for (const VMState* s = current; s != nullptr; s = s->outer)
        count += static_cast<uint32_t>(FrameWalkFrames(buffer, s));
    Debug_PatchU32(buffer, countAt, count);
}

bool FrameWalkHasState()
{
    return VM_CurrentFrame != nullptr;
}

// Reads VM_CurrentFrame without a null test, so call it only after FrameWalkHasState has answered
// true.
void FrameWalkWriteCurrent(IBuffer* buffer, int32_t flags)
{
    const VMState* s = VM_CurrentFrame;
    Debug_PutU64(buffer, FrameWalkAddress(s->codeBytes));
    Debug_PutU32(buffer, static_cast<uint32_t>(s->currentInstruction));
    Debug_WriteObjectHandle(buffer, s->self);
    Debug_WriteObjectHandle(buffer, s->other);
    Debug_WriteMembers(buffer, s->locals, (flags & 16) != 0);
    // The kind test is what permits the cast to Instance below. Otherwise a 0 stands in the place
    // of the 1, so the reader knows no instance record follows.
    if ((flags & 32) != 0 && s->self != nullptr && s->self->m_objectKind == OBJECT_KIND_INSTANCE)
    {
        Debug_PutU32(buffer, 1);
        Debug_WriteInstance(buffer, static_cast<Instance*>(s->self));
    }
    else
        Debug_PutU32(buffer, 0);
    FrameWalkCallStack(buffer, s, (flags & 64) != 0);
}

DebugInterpreterWalk FrameWalkOfMachine()
{
    DebugInterpreterWalk walk;
    walk.hasState = FrameWalkHasState;
    walk.writeCurrent = FrameWalkWriteCurrent;
    return walk;
}

// The comma expression installs the walk while this constant is initialised, so no other code has
// to call for it.
[[maybe_unused]] const bool g_frameWalkInstalled = (Debug_SetInterpreterWalk(FrameWalkOfMachine()), true);
} // namespace
