/*
 * Runs the game's side of the debugger link: it opens a listening TCP server, decodes request
 * packets, answers queries about live game state and controls pausing, stepping and breakpoints.
 * Debug_Update services the server, ProcessDebugPacket checks a packet's header and dispatches on
 * its command, and query commands append to one reply buffer that is sent when complete. The
 * link's state sits in g_debugLink, and many public calls return early while it holds no server.
 * Requests are read through DebugRequest, whose failed flag sticks, so a handler may test it once
 * after several reads.
 */
#include "Debug/Debug_NetworkInterface.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/GC_Bookkeeping.h"
#include "Code/GC_ObjectTable.h"
#include "Code/Code_GC.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "Code/VM_Internal.h"
#include "Debug/Debug_Console.h"
#include "Debug/Debug_Export.h"
#include "Debug/Debug_GameData.h"
#include "Debug/Debug_Graphics.h"
#include "Debug/Debug_Memory.h"
#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Server.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Networking/Networking_Sockets.h"
#include "Networking/kqServer.h"
#include "Networking/kqSocket.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"
#include "Support/Support_Timing.h"

namespace
{
// The defaults are the state before start-up and also after shutdown, because
// Debug_FreeRemoteInterface assigns a fresh object and carries over only the platform code.
struct DebugServerState
{
    kqServer* server = nullptr;
    int32_t announceIndex = -1;
    std::string announceAddress;
    int32_t announcePort = 0;
    bool announceActive = false;
    int64_t lastAnnounce = -DEBUG_ANNOUNCE_INTERVAL_US; // the first service announces at once
    bool connected = false;
    bool paused = false;
    bool quitRequested = false;
    // Set by the restart command and cleared by Debug_RestoreBreakpointsAfterRestart. Until then
    // Debug_Update leaves the breakpoints out of the byte code.
    bool restartPending = false;
    bool waitForDebugger = false;
    bool breakpointsReceived = false;
    // Borrowed, not copied: the text must stay valid while Debug_ReportErrorAndPause waits. It is
    // cleared once written to a reply or when the pause ends.
    const char* pendingError = nullptr;
    // Filled by Debug_Update while the game is not paused and emptied by the status query. When
    // the array is full, further samples are dropped until the next status query.
    float samples[DEBUG_FPS_SAMPLES] = {};
    int32_t sampleCount = 0;
    // Created by the first evaluation that finds no running frame, then reused as self and other.
    // It is registered as a collector root, so it must be given back in Debug_FreeRemoteInterface.
    Instance* evaluationInstance = nullptr;
    int32_t platformCode = 3;
    // The condition blocks of the breakpoint table (which does not own them), by address.
    std::map<const uint8_t*, std::vector<uint8_t>> conditions;
    // The buffer-table slot of the request being answered (-1 none).
    int32_t requestBuffer = -1;
};
DebugServerState g_debugLink;
DebugSendHook g_debugSendHook = nullptr;

constexpr const char kDebugUnableToEvaluate[] = "Unable to evaluate";
constexpr uint32_t kDebugStringInstruction = 0xC0070000u;
// The low 27 bits of an instruction's second word hold the variable slot, and the top five are
// kept. Patching slot 5 into 0xA0000123 gives 0xA0000005.
constexpr uint32_t kDebugSlotMask = 0x07FFFFFFu;

// Starts from the current step state and overwrites only the four fields below. A mode of -1 means
// that no step is wanted, since Debug_PauseLoop takes a mode of 0 or more as a step request.
void DebugLinkForgetStep()
{
    DebugStepState step = g_DebugStepState;
    step.mode = -1;
    step.source = nullptr;
    step.line = -1;
    step.depth = 0;
    Debug_SetStepState(step);
}

// The paused flag and the frame loop's skip of the game frame, together.
void DebugLinkPause(bool paused)
{
    g_debugLink.paused = paused;
    // The settings are copied, changed in one field and handed back whole, so the other frame
    // settings keep their values.
    RunFrameSettings settings = g_RunFrame;
    settings.debuggerPause = paused;
    Run_SetFrameSettings(settings);
}

void DebugLinkMalformed()
{
    g_ConsoleOutput.Output("Debug_ReadCommand: malformed request\n");
}

// The status query switches the wait according to its flags, and a disconnect turns it on again.
void DebugLinkSetFrameWait(bool on)
{
    RunFrameSettings settings = g_RunFrame;
    settings.timingEnabled = on;
    Run_SetFrameSettings(settings);
}

// The call depth the step logic compares: each state's depth plus one, over the chain.
int32_t DebugLinkDepth(const VMState* s)
{
    int32_t depth = 0;
    // The plus one makes a state at depth 0 count too. A state at depth 2 whose outer state is at
    // depth 0 gives 3 + 1 = 4, so a nested run is always deeper than the one that started it.
    for (const VMState* t = s; t != nullptr; t = t->outer)
        depth += t->depth + 1;
    return depth;
}

// The memory figures of the status and paused-state replies.
void DebugLinkWriteMemory(IBuffer* reply)
{
    uint64_t allocated = 0, freeBytes = 0, peak = 0;
    Debug_GetMemoryStats(&allocated, &freeBytes, &peak);
    // The debugger's own buffers (this reply, the server's datagram buffer and the console text)
    // are taken out, so that the figure shows the game's use rather than the link's.
    const int64_t shown = static_cast<int64_t>(allocated) - reply->m_size - SERVER_DATAGRAM_BUFFER_SIZE -
                          Debug_ConsoleBufferCapacity();
    Debug_PutU32(reply, static_cast<uint32_t>(shown));
    Debug_PutU64(reply, freeBytes);
}

// ---- Expressions

// An expression block as the debugger sends it: label, code, variable and function fix-ups,
// strings and string-instruction fix-ups. Every offset is checked against the code block.
struct DebugExpression
{
    // A private copy of the block's byte code, because the fix-ups are written into it. The
    // strings must outlive the run as well, since the evaluation hands out pointers into them.
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    // Set when a variable is unknown. The block is still read to its end, so the next block in the
    // request starts at the right place, but it is not run.
    bool failing = false;
};

// Replaces the four bytes at `at`, except for the bits in keepMask, which stay as they were; a
// mask of 0 replaces the whole word. The offset is 64-bit so that a negative value or one near 4
// GB meets the range check unchanged instead of wrapping.
bool DebugLinkPatchWord(std::vector<uint8_t>& code, int64_t at, uint32_t word, uint32_t keepMask)
{
    if (at < 0 || at + 4 > static_cast<int64_t>(code.size())) return false;
    uint32_t old;
    // memcpy is used because nothing guarantees that the site is aligned for a 32-bit access.
    std::memcpy(&old, code.data() + at, 4);
    word = (old & keepMask) | (word & ~keepMask);
    std::memcpy(code.data() + at, &word, 4);
    return true;
}

// Reads the block from the label on. `condition`: a variable that is not found still patches (all
// ones) and function ids land at offset + 4. False (the request failed) on malformed bytes.
bool DebugLinkReadExpression(DebugRequest* request, bool condition, DebugExpression* out)
{
    // The label is read only to move past it; its text is not used.
    char* label = Debug_ReadCountedString(request);
    if (label == nullptr) return false;
    MemoryManager::Free(label);
    const uint32_t length = request->U32();
    // The length is compared unsigned with the bytes left, so it fits the signed cast below. An
    // empty block is refused.
    if (request->failed || length == 0 || length > static_cast<uint32_t>(request->Left()))
    {
        request->failed = true;
        return false;
    }
    const uint8_t* bytes = request->Take(static_cast<int32_t>(length));
    out->code.assign(bytes, bytes + length);
    const uint32_t variables = request->U32();
    // A huge count cannot keep this loop going: the first short read sets the failed flag, which
    // ends it.
    for (uint32_t v = 0; v < variables && !request->failed; ++v)
    {
        char* name = Debug_ReadCountedString(request);
        const uint32_t sites = request->U32();
        if (name == nullptr || !request->Holds(sites, 8))
        {
            MemoryManager::Free(name);
            return false;
        }
        // Each site is eight bytes, a kind and an offset. The lookup is repeated for each site
        // because the kind can differ, while the name stays the same.
        for (uint32_t k = 0; k < sites; ++k)
        {
            const int32_t kind = request->S32();
            const int64_t offset = request->U32();
            const int32_t slot = Code_Variable_Lookup(name, kind);
            if (slot < 0 && !condition) out->failing = true;
            const uint32_t value = slot >= 0 ? static_cast<uint32_t>(slot) : kDebugSlotMask;
            // The site is checked even when nothing is written there.
            const bool inside = offset + 8 <= static_cast<int64_t>(out->code.size());
            // The patched word is the second of the instruction. A site at offset 8 therefore
            // needs at least 16 bytes of code, and bytes 12 to 15 are changed.
            if (!inside || ((slot >= 0 || condition) && !DebugLinkPatchWord(out->code, offset + 4, value, ~kDebugSlotMask)))
            {
                MemoryManager::Free(name);
                request->failed = true;
                return false;
            }
        }
        MemoryManager::Free(name);
    }
    const uint32_t functions = request->U32();
    for (uint32_t f = 0; f < functions && !request->failed; ++f)
    {
        char* name = Debug_ReadCountedString(request);
        const uint32_t sites = request->U32();
        if (name == nullptr || !request->Holds(sites, 4))
        {
            MemoryManager::Free(name);
            return false;
        }
        // The id starts at -1, so if the lookup leaves it untouched the patched word is
        // 0xFFFFFFFF. Unlike an unknown variable, this does not mark the expression as failing.
        int32_t id = -1;
        Code_Function_Find(name, &id);
        MemoryManager::Free(name);
        for (uint32_t k = 0; k < sites; ++k)
        {
            // Plain expressions give the offset of the word itself, conditions the offset of the
            // word before it: offset 8 patches bytes 8 to 11 in the first case and 12 to 15 in the
            // second.
            const int64_t offset = static_cast<int64_t>(request->U32()) + (condition ? 4 : 0);
            if (!DebugLinkPatchWord(out->code, offset, static_cast<uint32_t>(id), 0))
            {
                request->failed = true;
                return false;
            }
        }
    }
    const uint32_t strings = request->U32();
    if (!request->Holds(strings, 4)) return false;
    for (uint32_t i = 0; i < strings; ++i)
    {
        char* text = Debug_ReadCountedString(request);
        if (text == nullptr) return false;
        out->strings.emplace_back(text);
        MemoryManager::Free(text);
    }
    const uint32_t stringSites = request->U32();
    if (!request->Holds(stringSites, 4)) return false;
    // The word to replace lies four bytes before the given offset, so 12 patches bytes 8 to 11. An
    // offset below 4 turns negative and is refused by the range check.
    for (uint32_t i = 0; i < stringSites; ++i)
        if (!DebugLinkPatchWord(out->code, static_cast<int64_t>(request->U32()) - 4, kDebugStringInstruction, 0))
        {
            request->failed = true;
            return false;
        }
    return !request->failed;
}

// Runs the expression in the current frame (or on the evaluation instance); "Unable to evaluate"
// when it raised a script error or its bytes were refused.
void DebugLinkEvaluate(const DebugExpression& e, RValue* result)
{
    // The table points into e.strings and is itself local, which is why the VM's pointer to it is
    // cleared right after the run.
    std::vector<const char*> table;
    for (const std::string& s : e.strings)
        table.push_back(s.c_str());
    VMState* frame = VM_CurrentFrame;
    // Without a running frame there is no self to borrow, so a stand-alone instance takes the
    // place of both self and other, and there are no locals.
    if (frame == nullptr && g_debugLink.evaluationInstance == nullptr)
    {
        g_debugLink.evaluationInstance = new Instance(-1, -1);
        GC_AddRoot(g_debugLink.evaluationInstance);
    }
    QFLObject* self = frame != nullptr ? frame->self : g_debugLink.evaluationInstance;
    QFLObject* other = frame != nullptr ? frame->other : g_debugLink.evaluationInstance;
    QFLObject* locals = frame != nullptr ? frame->locals : nullptr;
    DebugStepState step = g_DebugStepState;
    const int32_t savedMode = step.mode;
    // Stepping is switched off for the run; a step still in force could otherwise stop inside the
    // debugger's own expression.
    step.mode = -1;
    Debug_SetStepState(step);
    VM_SetExpressionStrings(table.empty() ? nullptr : table.data(), static_cast<int32_t>(table.size()));
    VMBuffer buffer(e.code.data(), static_cast<int32_t>(e.code.size()), 0, 0);
    const bool raised = VM_RunFrameWith(&buffer, result, self, other, locals);
    VM_SetExpressionStrings(nullptr, 0);
    VM_CurrentFrame = frame;
    // The step state is read again instead of restoring the earlier copy, so only the mode goes
    // back and other changes made during the run survive.
    step = g_DebugStepState;
    step.mode = savedMode;
    Debug_SetStepState(step);
    if (raised)
    {
        // Whatever the failed run left in the result is released before the text replaces it.
        result->Release();
        RValue_SetString(result, kDebugUnableToEvaluate);
    }
}

// ---- Addresses the debugger reported back

QFLObject* DebugLinkLiveStruct(uint64_t address)
{
    if (address == 0) return nullptr;
    // The address is only compared with the entries of the collector's table and is not followed
    // unless it matches one. An address of an object collected since the debugger learnt it
    // therefore gives null instead of a read of freed memory.
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
    {
        QFLObject* o = g_GCObjectTable.slots[i];
        if (o != nullptr && reinterpret_cast<uintptr_t>(o) == address)
            return o->m_objectKind < OBJECT_KIND_COUNT ? o : nullptr;
    }
    return nullptr;
}

// Arrays are not in the collector's table themselves, so each array object there is asked for the
// array it holds, and that pointer is compared with the address.
QFLArray* DebugLinkLiveArray(uint64_t address)
{
    if (address == 0) return nullptr;
    for (int32_t i = 0; i < g_GCObjectTable.capacity; ++i)
    {
        QFLObject* o = g_GCObjectTable.slots[i];
        if (o == nullptr || o->m_objectKind != OBJECT_KIND_ARRAY) continue;
        QFLArray* a = static_cast<QFLArrayObject*>(o)->m_array;
        if (a != nullptr && reinterpret_cast<uintptr_t>(a) == address) return a;
    }
    return nullptr;
}

// ---- Queries

void DebugLinkReadStatus(IBuffer* reply, DebugRequest* request)
{
    const uint32_t echo = request->U32();
    const int32_t flags = request->S32();
    // Both request words are read before anything is written, so a short request adds nothing to
    // the reply and leaves the samples, messages and profiler untouched.
    if (request->failed) return;
    Debug_PutU32(reply, g_debugLink.paused ? 1 : 0);
    Debug_PutU32(reply, echo);
    Debug_PutU32(reply, static_cast<uint32_t>(g_debugLink.sampleCount));
    for (int32_t i = 0; i < g_debugLink.sampleCount; ++i)
        Debug_PutF32(reply, g_debugLink.samples[i]);
    // Each sample is reported once; Debug_Update starts filling the array from the front again.
    g_debugLink.sampleCount = 0;
    Debug_PutU32(reply, static_cast<uint32_t>(g_Fps));
    DebugLinkWriteMemory(reply);
    const std::vector<DebugMessage> messages = Debug_TakeMessages();
    Debug_PutU16(reply, static_cast<uint16_t>(messages.size()));
    for (const DebugMessage& m : messages)
    {
        Debug_PutU16(reply, static_cast<uint16_t>(m.category & 0xFFFFu));
        IBuffer_WriteCountedString(reply, m.text.c_str());
    }
    Debug_WriteConsoleText(reply);
    // Bit 0 turns the profiler on and bit 1 turns the frame wait off. Flags 1 profile with the
    // wait on, and flags 2 stop the profiler and let frames run without it. Each status query sets
    // both afresh.
    g_Profiler.SetEnabled((flags & 1) != 0);
    DebugLinkSetFrameWait((flags & 2) == 0);
    std::vector<uint8_t> profile;
    g_Profiler.WriteDebugData(profile);
    Debug_PutBytes(reply, profile.data(), static_cast<int32_t>(profile.size()));
}

void DebugLinkReadInstances(IBuffer* reply, DebugRequest* request)
{
    const uint32_t n = request->U32();
    // The count is checked against the bytes left before it is echoed, so the count in the reply
    // equals the number of entries that follow.
    if (!request->Holds(n, 4)) return;
    Debug_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const int32_t id = request->S32();
        // The id is echoed before the found mark, so the debugger can match each entry, including
        // the ones answered with 0.
        Debug_PutU32(reply, static_cast<uint32_t>(id));
        QFLObject* o = id >= 0 ? InstanceIdMap_Find(id) : nullptr;
        // The kind is tested before the cast because the id map hands back a plain object pointer.
        // An instance already marked dead is reported as absent.
        auto* instance = o != nullptr && o->m_objectKind == OBJECT_KIND_INSTANCE ? static_cast<Instance*>(o) : nullptr;
        if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_DEAD) == 0)
        {
            Debug_PutU32(reply, 1);
            Debug_WriteInstance(reply, instance);
        }
        else
            Debug_PutU32(reply, 0);
    }
}

void DebugLinkReadStructs(IBuffer* reply, DebugRequest* request)
{
    const uint32_t n = request->U32();
    if (!request->Holds(n, 8)) return;
    Debug_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint64_t address = request->U64();
        Debug_PutU64(reply, address);
        // Only an address still in the collector's table is written out; any other gets 0, and the
        // entries after it are still answered.
        if (QFLObject* o = DebugLinkLiveStruct(address))
        {
            Debug_PutU32(reply, 1);
            Debug_WriteStruct(reply, o, true);
        }
        else
            Debug_PutU32(reply, 0);
    }
}

void DebugLinkEvaluateExpressions(IBuffer* reply, DebugRequest* request)
{
    const uint32_t n = request->U32();
    // Every block holds at least its id, a label count, a code length and four counts.
    if (!request->Holds(n, 28)) return;
    // Remembered because a malformed block is found only after the count was written. If the third
    // block fails (i = 2), the count becomes 2, the number of complete answers before it.
    const int32_t countAt = reply->m_position;
    Debug_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint32_t id = request->U32();
        DebugExpression e;
        if (!DebugLinkReadExpression(request, false, &e))
        {
            Debug_PatchU32(reply, countAt, i);
            return;
        }
        Debug_PutU32(reply, id);
        RValue value;
        // An expression with an unknown variable is answered without being run, since its code was
        // left partly unpatched.
        if (e.failing)
            RValue_SetString(&value, kDebugUnableToEvaluate);
        else
            DebugLinkEvaluate(e, &value);
        Debug_WriteRValue(&value, reply);
        value.Release();
    }
}

void DebugLinkReadState(IBuffer* reply, DebugRequest* request)
{
    const int32_t flags = request->S32();
    if (request->failed) return;
    Debug_PutU32(reply, g_debugLink.paused ? 1 : 0);
    // A running game gets only the game state; the memory figures and the full state are sent
    // while it is paused.
    if (!g_debugLink.paused)
    {
        Debug_WriteGameState(reply, flags);
        return;
    }
    DebugLinkWriteMemory(reply);
    Debug_WriteFullState(reply, flags);
}

void DebugLinkReadArrays(IBuffer* reply, DebugRequest* request)
{
    const uint32_t n = request->U32();
    if (!request->Holds(n, 12)) return;
    Debug_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint64_t address = request->U64();
        // The word after the address is read only to keep the request in step, as each entry takes
        // 12 bytes. The whole array is sent whatever it holds.
        request->S32();
        QFLArray* a = DebugLinkLiveArray(address);
        // An array that is gone or has no items is answered with a length of 0, so the entry keeps
        // its layout and no values follow.
        const int32_t count = a != nullptr && a->items != nullptr ? a->length : 0;
        Debug_PutU64(reply, address);
        Debug_PutU32(reply, static_cast<uint32_t>(count));
        Debug_PutU32(reply, 0);
        Debug_PutU32(reply, static_cast<uint32_t>(count));
        for (int32_t k = 0; k < count; ++k)
            Debug_WriteRValue(&a->items[k], reply);
    }
}

void DebugLinkReadDSWindows(IBuffer* reply, DebugRequest* request)
{
    const uint32_t n = request->U32();
    if (!request->Holds(n, 12)) return;
    Debug_PutU32(reply, n);
    for (uint32_t i = 0; i < n; ++i)
    {
        const int32_t kind = request->S32();
        const int32_t index = request->S32();
        const int32_t start = request->S32();
        Debug_PutU32(reply, static_cast<uint32_t>(kind));
        Debug_PutU32(reply, static_cast<uint32_t>(index));
        // A start below 1 is echoed as 0, for example -5. A kind outside the list-to-grid range
        // gets these three words and nothing more.
        Debug_PutU32(reply, static_cast<uint32_t>(start < 1 ? 0 : start));
        if (kind >= eDebugDS_List && kind <= eDebugDS_Grid) Debug_WriteDSRange(reply, kind, index, start);
    }
}

void DebugLinkReadBuffers(IBuffer* reply, DebugRequest* request)
{
    const int32_t n = request->S32();
    if (n < 0 || !request->Holds(static_cast<uint32_t>(n), 8)) return;
    Debug_PutU32(reply, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t index = request->S32();
        const uint32_t chunk = request->U32();
        Debug_PutU32(reply, static_cast<uint32_t>(index));
        // The slot holding the request itself is answered like a missing buffer, with a single
        // word of all ones.
        IBuffer* b = index != g_debugLink.requestBuffer ? Buffer_Data(index) : nullptr;
        if (b == nullptr)
        {
            Debug_PutU32(reply, 0xFFFFFFFFu);
            continue;
        }
        const int64_t size = b->m_size;
        // The chunk number counts blocks of 1024 bytes and is widened first, because the product
        // can exceed 32 bits. Past the end the last block is sent instead: with 2500 bytes, chunk
        // 1 gives offset 1024 and length 1024, while chunk 9 gives offset 2048 and length 452. An
        // empty buffer gives offset 0 and length 0.
        int64_t offset = static_cast<int64_t>(chunk) * 1024;
        if (offset >= size) offset = size > 0 ? (size - 1) / 1024 * 1024 : 0;
        int64_t length = size - offset < 1024 ? size - offset : 1024;
        if (length < 0) length = 0;
        Debug_PutU32(reply, static_cast<uint32_t>(size));
        Debug_PutU32(reply, static_cast<uint32_t>(b->m_kind));
        Debug_PutU32(reply, static_cast<uint32_t>(b->m_alignment));
        Debug_PutU32(reply, static_cast<uint32_t>(b->m_position));
        Debug_PutU32(reply, static_cast<uint32_t>(offset));
        Debug_PutU32(reply, static_cast<uint32_t>(length));
        Debug_PutBytes(reply, b->m_data + offset, static_cast<int32_t>(length));
    }
}

void DebugLinkSetDSValue(IBuffer* reply, DebugRequest* request)
{
    const int32_t kind = request->S32();
    const int32_t index = request->S32();
    const int32_t position = request->S32();
    const int32_t second = request->S32();
    const int32_t valueKind = request->S32();
    RValue value;
    if (valueKind == 1)
    {
        char* text = Debug_ReadCountedString(request);
        if (text != nullptr) RValue_SetString(&value, text);
        MemoryManager::Free(text);
    }
    else
        value.SetReal(request->F64());
    // The store happens only after the whole request was read, so a short one changes no data
    // structure and writes no answer.
    if (request->failed)
    {
        value.Release();
        return;
    }
    // Stays 0 for an unknown kind, which is then the answer sent. The second position is used by
    // grids alone.
    int32_t stored = 0;
    switch (kind)
    {
        case eDebugDS_List: stored = Debug_SetDSList(index, position, &value); break;
        case eDebugDS_Map: stored = Debug_SetDSMap(index, position, &value); break;
        case eDebugDS_Stack: stored = Debug_SetDSStack(index, position, &value); break;
        case eDebugDS_Queue: stored = Debug_SetDSQueue(index, position, &value); break;
        case eDebugDS_Priority: stored = Debug_SetDSPriority(index, position, &value); break;
        case eDebugDS_Grid: stored = Debug_SetDSGrid(index, position, second, &value); break;
        default: break;
    }
    value.Release();
    Debug_PutU32(reply, static_cast<uint32_t>(stored));
}

void DebugLinkReadPixels(IBuffer* reply, DebugRequest* request)
{
    const int32_t n = request->S32();
    if (request->failed) return;
    // A count of zero or less is echoed with nothing after it and is not treated as malformed.
    if (n < 1)
    {
        Debug_PutU32(reply, static_cast<uint32_t>(n));
        return;
    }
    if (!request->Holds(static_cast<uint32_t>(n), 8)) return;
    Debug_PutU32(reply, static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t id = request->S32();
        const uint32_t isTexture = request->U32();
        DebugPixels pixels;
        if (Debug_ReadPixelsOf(id, isTexture != 0, &pixels))
        {
            Debug_PutU32(reply, static_cast<uint32_t>(pixels.page));
            Debug_PutU32(reply, static_cast<uint32_t>(pixels.surface));
            Debug_PutU32(reply, static_cast<uint32_t>(pixels.width));
            Debug_PutU32(reply, static_cast<uint32_t>(pixels.height));
            Debug_PutU32(reply, static_cast<uint32_t>(pixels.bytes.size()));
            Debug_PutBytes(reply, pixels.bytes.data(), static_cast<int32_t>(pixels.bytes.size()));
        }
        else
            Debug_PutU32(reply, 0xFFFFFFFFu);
    }
}

// One query's reply appended to the reply buffer; false when the request ran short.
bool DebugLinkReadCommand(int32_t query, IBuffer* reply, DebugRequest* request)
{
    switch (query)
    {
        case 1: DebugLinkReadStatus(reply, request); break;
        case 7: DebugLinkReadInstances(reply, request); break;
        case 8: DebugLinkReadStructs(reply, request); break;
        case 10: DebugLinkEvaluateExpressions(reply, request); break;
        case 11: DebugLinkReadState(reply, request); break;
        case 12: DebugLinkReadArrays(reply, request); break;
        case 13: DebugLinkReadDSWindows(reply, request); break;
        case 15: Debug_PutU32(reply, 0xFFFFFFFFu); break;
        case 16: DebugLinkReadBuffers(reply, request); break;
        case 17: DebugLinkSetDSValue(reply, request); break;
        case 18: DebugLinkReadPixels(reply, request); break;
        default: g_ConsoleOutput.Output("Debug_ReadCommand: unknown command %d\n", query); break;
    }
    // The failed flag is looked at once here for all handlers. False tells a batch to stop,
    // because after a short read the place of the next query is unknown.
    if (!request->failed) return true;
    DebugLinkMalformed();
    return false;
}

void DebugLinkSendQueryReply(int32_t command, kqSocket* client, IBuffer* reply, const uint8_t* packet,
                             int32_t length)
{
    // The request occupies a buffer-table slot while it is answered (query 16 never reads it).
    g_debugLink.requestBuffer =
        Buffer_CreateFromMemory(const_cast<uint8_t*>(packet), length, false, buffer_fixed, 1);
    // Reading starts behind the packet header, which ProcessDebugPacket has already checked.
    DebugRequest request{packet, length, DEBUG_REQUEST_HEADER_SIZE, false};
    reply->Seek(0, 0);
    Debug_PutU32(reply, DEBUG_PACKET_MAGIC);
    // Room for the total length at offset 4, which is patched in once the reply is complete. The
    // command follows at offset 8 and the answers start at offset 12.
    Debug_PutU32(reply, 0);
    Debug_PutU32(reply, static_cast<uint32_t>(command));
    // A batch: a count, then for each query its number followed by its own arguments. All the
    // answers share this one reply, each introduced by its query number.
    if (command == 19)
    {
        const int32_t n = request.S32();
        if (request.failed || n < 0)
            DebugLinkMalformed();
        else
        {
            const int32_t countAt = reply->m_position;
            Debug_PutU32(reply, static_cast<uint32_t>(n));
            for (int32_t i = 0; i < n; ++i)
            {
                const int32_t query = request.S32();
                if (request.failed)
                {
                    DebugLinkMalformed();
                    // Here the query's number was missing, so only the i queries before it count.
                    // In the branch below the number is already in the reply, so it counts too: a
                    // third query (i = 2) gives 2 here and 3 there.
                    Debug_PatchU32(reply, countAt, static_cast<uint32_t>(i));
                    break;
                }
                Debug_PutU32(reply, static_cast<uint32_t>(query));
                if (!DebugLinkReadCommand(query, reply, &request))
                {
                    Debug_PatchU32(reply, countAt, static_cast<uint32_t>(i + 1));
                    break;
                }
            }
        }
    }
    else
        DebugLinkReadCommand(command, reply, &request);
    // The write position at the end is the packet's length. The reply is sent even after a
    // malformed request, with whatever was answered up to then.
    const int32_t total = reply->m_position;
    Debug_PatchU32(reply, 4, static_cast<uint32_t>(total));
    Debug_SendBytes(client, reply->m_data, total);
    if (g_debugLink.requestBuffer >= 0) Buffer_Free(g_debugLink.requestBuffer);
    g_debugLink.requestBuffer = -1;
}

// Command 9: u32 n; per breakpoint u64 address, u32 set, u32 c, c condition bytes.
void DebugLinkSetBreakpoints(const uint8_t* packet, int32_t length)
{
    DebugRequest request{packet, length, DEBUG_REQUEST_HEADER_SIZE, false};
    const uint32_t n = request.U32();
    // Sixteen bytes is the smallest entry: the address, the set word and a condition length of 0.
    if (!request.Holds(n, 16))
    {
        DebugLinkMalformed();
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint64_t address = request.U64();
        const uint32_t set = request.U32();
        const uint32_t c = request.U32();
        const uint8_t* condition = request.Take(static_cast<int32_t>(c > INT32_MAX ? -1 : static_cast<int32_t>(c)));
        if (request.failed)
        {
            DebugLinkMalformed();
            // Entries handled before the malformed one stay in force; only the rest of the packet
            // is dropped.
            break;
        }
        auto* at = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
        if (set == 0)
        {
            // The breakpoint goes first and its condition bytes after it, since the breakpoint
            // table points at those bytes.
            VM_RemoveBreakpoint(at);
            g_debugLink.conditions.erase(at);
            continue;
        }
        // An address that is already set is left alone together with its old condition. To change
        // a condition the debugger has to clear the breakpoint and set it again.
        if (g_debugLink.conditions.count(at) != 0) continue;
        // A code object that has not run yet is prepared now, so that its instructions are known.
        for (CCode* code = g_pCodeList; code != nullptr; code = code->m_pNext)
        {
            VMBuffer* b = code->m_pCode;
            if (b == nullptr || b->m_code == nullptr || at < b->m_code || at >= b->m_code + b->m_length) continue;
            VMBuffer_Prepare(b, code->m_pName);
            break;
        }
        // The bytes must be in the map before the breakpoint is added, because the table keeps a
        // pointer to them. Later insertions into a std::map do not move its existing vectors, so
        // the pointer holds. An entry without a condition still marks the address as set.
        std::vector<uint8_t>& kept = g_debugLink.conditions[at];
        kept.assign(condition, condition + c);
        const int32_t before = VM_BreakpointCount();
        VM_AddBreakpoint(at, static_cast<int32_t>(kept.size()), kept.empty() ? nullptr : kept.data());
        // An unchanged count means that the breakpoint was not added. The map entry must go as
        // well, or the duplicate test above would skip every later attempt at this address.
        if (VM_BreakpointCount() == before)
        {
            g_debugLink.conditions.erase(at);
            g_ConsoleOutput.Output("Debug_SetBreakpoints: no instruction at 0x%llx\n",
                                   static_cast<unsigned long long>(address));
        }
    }
    g_debugLink.breakpointsReceived = true;
}

void DebugLinkStep(const uint8_t* packet, int32_t length)
{
    if (length < DEBUG_REQUEST_HEADER_SIZE + 4)
    {
        DebugLinkMalformed();
        return;
    }
    int32_t mode;
    std::memcpy(&mode, packet + DEBUG_REQUEST_HEADER_SIZE, 4);
    DebugStepState step = g_DebugStepState;
    const VMState* s = VM_CurrentFrame;
    if (s != nullptr)
    {
        // The line, source and call depth where the game stands now are recorded for the step
        // logic to compare with. With no running frame they are reset to -1, null and 0.
        step.line = VM_GetLineInfo(VM_FindLineEntry(s->lineInfo, s->currentInstruction), s->source, nullptr);
        step.source = s->source;
        step.depth = DebugLinkDepth(s);
    }
    else
    {
        step.line = -1;
        step.source = nullptr;
        step.depth = 0;
    }
    step.mode = mode;
    // The step is stored before the pause is lifted, so that whoever sees the game running again
    // also finds the mode.
    Debug_SetStepState(step);
    DebugLinkPause(false);
}

void DebugLinkSendPing()
{
    const int64_t now = Timing_GetTime();
    if (now - g_debugLink.lastAnnounce < DEBUG_ANNOUNCE_INTERVAL_US) return;
    SocketMutexScope lock;
    // The time is noted before the socket is checked, so a missing socket also waits a full
    // interval before the next attempt.
    g_debugLink.lastAnnounce = now;
    g_ConsoleOutput.Output("PingIP %s Port:%d\n", g_debugLink.announceAddress.c_str(), g_debugLink.announcePort);
    const int32_t index = g_debugLink.announceIndex;
    if (index < 0 || index >= SOCKET_TABLE_SIZE || !g_SocketTable[index].inUse || g_SocketTable[index].socket == nullptr)
        return;
    static const char kPing[] = "QFS:Ping";
    // Eight is the length of the text without its terminating zero.
    const int32_t sent = g_SocketTable[index].socket->SendUDP(g_debugLink.announceAddress.c_str(),
                                                              g_debugLink.announcePort, kPing, 8, true);
    g_ConsoleOutput.Output("---sent= %d\n", sent);
}
} // namespace

namespace
{
// The error report's debugger step: a connected debugger takes the report.
bool DebugLinkTakeErrorReport(const char* text)
{
    // False leaves the report to the caller. With a debugger connected, the call below does not
    // return until the debugger resumes, steps or goes away.
    if (!Debug_IsConnected()) return false;
    Debug_ReportErrorAndPause(text);
    return true;
}
// The hook is installed while this variable is initialised, before it could be called from any
// start-up code here. The variable itself exists only to make that happen.
[[maybe_unused]] const bool g_debugLinkErrorHookInstalled = (Error_SetDebuggerHook(DebugLinkTakeErrorReport), true);
} // namespace

// ---- Start-up and the frame

bool Debug_InitRemoteInterface(const DebugLinkSettings& settings)
{
    // Stored before the early return, so the code is known even when a negative port leaves the
    // link off. A second call while a server exists returns true without opening another.
    g_debugLink.platformCode = settings.platformCode;
    if (settings.port < 0 || g_debugLink.server != nullptr) return true;
    auto* server = new kqServer(false);
    server->m_listenAddress = settings.address.empty() ? "127.0.0.1" : settings.address;
    server->m_allowedPeer = settings.address;
    if (server->Open(eSocketType_tcp, settings.port, 1, true) != 0)
    {
        g_ConsoleOutput.Output("Debug: cannot listen on %s port %d\n", server->m_listenAddress.c_str(), settings.port);
        // g_debugLink.server is still null at this point, so after a failure the link simply
        // counts as off.
        delete server;
        return false;
    }
    g_debugLink.server = server;
    Debug_SetServer(server);
    g_ConsoleOutput.Output("Debug: listening on %s port %d\n", server->m_listenAddress.c_str(), Debug_ServerPort());
    g_debugLink.waitForDebugger = settings.waitForDebugger;
    // The text is split at its last colon: "host:6502" gives the host "host" and port 6502. A text
    // without a colon, or with nothing before it, switches announcing off.
    const size_t colon = settings.announce.rfind(':');
    if (colon != std::string::npos && colon > 0)
    {
        const int32_t slot = Socket_AllocSlot();
        // Without a free socket slot there is no announcing, but the server keeps listening and
        // start-up still succeeds.
        if (slot >= 0)
        {
            auto* udp = new kqSocket(eSocketType_udp);
            udp->Create();
            g_SocketTable[slot].socket = udp;
            udp->m_id = slot;
            g_debugLink.announceIndex = slot;
            g_debugLink.announceAddress = settings.announce.substr(0, colon);
            g_debugLink.announcePort = std::atoi(settings.announce.c_str() + colon + 1);
            g_debugLink.announceActive = true;
        }
    }
    return true;
}

int32_t Debug_ServerPort()
{
    kqServer* s = g_debugLink.server;
    return s != nullptr && s->m_listener != nullptr ? s->m_listener->m_port : -1;
}

void Debug_FreeRemoteInterface()
{
    // This has to come before the state is reset, because it needs the announce slot's index. The
    // breakpoints are also cleared first, while the condition bytes they point at still exist.
    DebuggerDestroyIPSocket();
    Debug_ClearBreakpoints();
    delete g_debugLink.server;
    if (g_debugLink.server != nullptr) Debug_SetServer(nullptr);
    if (Instance* e = g_debugLink.evaluationInstance)
    {
        // A collected instance goes with the collector once it is no root any more.
        if (!g_GCEnabled || e->m_gcIndex < 0)
            delete e;
        else
            GC_RemoveRoot(e);
    }
    Debug_TakeMessages();
    const int32_t platformCode = g_debugLink.platformCode;
    g_debugLink = DebugServerState{};
    g_debugLink.platformCode = platformCode;
    DebugLinkForgetStep();
}

int32_t Debug_PlatformCode()
{
    return g_debugLink.platformCode;
}

void Debug_Update()
{
    if (g_debugLink.server == nullptr) return;
    // Breakpoints are taken out of the byte code while requests are handled, so the handlers work
    // on the real instructions and may change the table. They go back in afterwards, unless a
    // restart is pending.
    VM_RemoveBreakpoints();
    g_debugLink.server->Process();
    if (!g_debugLink.restartPending) VM_InsertBreakpoints();
    // Tested a second time because handling requests may have shut the link down.
    if (g_debugLink.server == nullptr) return;
    if (g_debugLink.waitForDebugger && !g_debugLink.paused)
        g_debugLink.waitForDebugger = false;
    if (g_debugLink.announceActive) DebugLinkSendPing();
    if (!g_debugLink.paused && g_debugLink.sampleCount < DEBUG_FPS_SAMPLES)
        g_debugLink.samples[g_debugLink.sampleCount++] = DebugOverlay_GetFpsReal();
    // The quit command only sets a flag. The server is deleted here, after Process has returned
    // and once the debugger has disconnected, and not from inside its own packet handling.
    if (!g_debugLink.connected && g_debugLink.quitRequested)
    {
        g_ConsoleOutput.Output("Killing debug server\n");
        g_debugLink.quitRequested = false;
        delete g_debugLink.server;
        g_debugLink.server = nullptr;
        Debug_SetServer(nullptr);
    }
}

void ProcessDebugPacket(kqSocket* client, IBuffer* reply, const uint8_t* packet, int32_t length)
{
    if (packet == nullptr || length < DEBUG_REQUEST_HEADER_SIZE)
    {
        DebugLinkMalformed();
        return;
    }
    uint32_t header[4];
    std::memcpy(header, packet, sizeof(header));
    // The third word must equal the number of bytes received, so a packet of 20 bytes carries 20
    // there. The fourth word is the command.
    if (header[0] != DEBUG_PACKET_MAGIC || header[1] != DEBUG_REQUEST_MARKER || header[2] != static_cast<uint32_t>(length))
    {
        DebugLinkMalformed();
        return;
    }
    const int32_t command = static_cast<int32_t>(header[3]);
    switch (command)
    {
        case 2: Debug_SendGameData(client, reply); break;
        case 3:
            Profiler::SetPaused(true);
            DebugLinkPause(true);
            // A pause or resume from the debugger also cancels any step in progress, which could
            // otherwise stop the game again later.
            DebugLinkForgetStep();
            break;
        case 4:
            Profiler::SetPaused(false);
            DebugLinkPause(false);
            DebugLinkForgetStep();
            break;
        case 6: DebugLinkStep(packet, length); break;
        case 9: DebugLinkSetBreakpoints(packet, length); break;
        case 14:
            g_debugLink.restartPending = true;
            // The breakpoints stay out of the byte code until the restart is done. A paused game
            // is also released, since it skips its frames and so would not get on with the
            // restart.
            VM_RemoveBreakpoints();
            Command_GameRestart();
            if (g_debugLink.paused)
            {
                Profiler::SetPaused(false);
                DebugLinkPause(false);
                DebugLinkForgetStep();
            }
            break;
        case 15:
        {
            const uint32_t ping[4] = {DEBUG_PACKET_MAGIC, 16, 15, 0xFFFFFFFFu};
            Debug_SendBytes(client, reinterpret_cast<const uint8_t*>(ping), 16);
            break;
        }
        case 20:
            g_debugLink.quitRequested = true;
            g_ConsoleOutput.Output("Got Debugger quit command\n");
            break;
        case 21: Debug_SendKQDebug(client, reply); break;
        case 1:
        case 7:
        case 8:
        case 10:
        case 11:
        case 12:
        case 13:
        case 16:
        case 17:
        case 18:
        case 19: DebugLinkSendQueryReply(command, client, reply, packet, length); break;
        default: g_ConsoleOutput.Output("ProcessDebugPacket called with unknown command %d\n", command); break;
    }
}

void DebuggerDestroyIPSocket()
{
    if (g_debugLink.announceIndex >= 0)
    {
        g_ConsoleOutput.Output("DebuggerDestroyIPSocket %d\n", g_debugLink.announceIndex);
        FreeSocket(g_debugLink.announceIndex);
        // With the index reset, a second call frees nothing.
        g_debugLink.announceIndex = -1;
    }
    g_debugLink.announceActive = false;
}

void Debug_SetConnected(bool connected)
{
    if (g_debugLink.server == nullptr) return;
    g_debugLink.connected = connected;
    if (connected)
    {
        g_ConsoleOutput.Output("Debugger connected\n");
        return;
    }
    g_ConsoleOutput.Output("Debugger disconnected\n");
    // Undoes what the status query may have switched, so a game left alone runs with its frame
    // wait on and without the profiler.
    DebugLinkSetFrameWait(true);
    g_Profiler.SetEnabled(false);
}

void Debug_SetPaused(bool paused)
{
    if (g_debugLink.server == nullptr) return;
    DebugLinkPause(paused);
}

void Debug_ClearBreakpoints()
{
    // The order matters: the byte code is restored from the table, then the table is emptied, and
    // only then are the condition bytes it points at freed.
    VM_RemoveBreakpoints();
    VM_ClearBreakpoints();
    g_debugLink.conditions.clear();
}

bool Debug_IsConnected()
{
    return g_debugLink.server != nullptr && g_debugLink.connected;
}

bool Debug_IsPaused()
{
    return g_debugLink.server != nullptr && g_debugLink.paused;
}

bool Debug_IsWaitingForDebugger()
{
    return g_debugLink.server != nullptr && g_debugLink.waitForDebugger;
}

bool Debug_BreakpointsReceived()
{
    return g_debugLink.breakpointsReceived;
}

void Debug_RestoreBreakpointsAfterRestart()
{
    // Does nothing unless a restart is pending, so it may be called after any restart.
    if (g_debugLink.server == nullptr || !g_debugLink.restartPending) return;
    g_debugLink.restartPending = false;
    VM_InsertBreakpoints();
}

int32_t Debug_PauseLoop()
{
    if (g_debugLink.server == nullptr) return 0;
    DebugLinkPause(true);
    while (g_debugLink.server != nullptr)
    {
        g_debugLink.server->Process();
        // The step is tested before the pause flag because a step command also lifts the pause; in
        // the other order a step would return 0, like a plain resume. A mode left over from an
        // earlier step would end the wait at once.
        if (g_DebugStepState.mode >= 0) return 1;
        if (!g_debugLink.paused) return 0;
        // A debugger that went away unpaused the game (the disconnect path).
        Timing_Sleep(1000);
    }
    return 0;
}

void Debug_ReportErrorAndPause(const char* report)
{
    if (!Debug_IsConnected()) return;
    g_debugLink.pendingError = report;
    DebugStepState step = g_DebugStepState;
    // Any earlier step is cancelled first, or the pause loop would return before the debugger had
    // read the error.
    step.mode = -1;
    Debug_SetStepState(step);
    Debug_PauseLoop();
    g_debugLink.pendingError = nullptr;
    // The failing state the debugger read is gone now.
    VM_ClearFailureSnapshot();
}

double Debug_EvaluateCondition(int32_t length, const uint8_t* data, bool* raised)
{
    *raised = true;
    if (data == nullptr || length <= 0) return 0;
    // Reading starts at 0 because a condition block has no packet header. The flag `raised` is set
    // to true beforehand, so the early returns report a failure.
    DebugRequest request{data, length, 0, false};
    DebugExpression e;
    if (!DebugLinkReadExpression(&request, true, &e))
    {
        g_ConsoleOutput.Output("Debug_EvaluateCondition: malformed condition\n");
        return 0;
    }
    RValue result;
    DebugLinkEvaluate(e, &result);
    double value = 0;
    *raised = (result.kind & KIND_MASK) == VALUE_STRING && std::strcmp(RValue_StringText(&result), kDebugUnableToEvaluate) == 0;
    // A result that is not a number, such as ordinary text, gives 0 without counting as an error.
    if (!*raised && result.IsNumber()) value = RValue_ToReal(&result);
    result.Release();
    return value;
}

// ---- The paused-state parts

void Debug_WriteConsoleText(IBuffer* buffer)
{
    const std::string text = Debug_TakeConsoleText(true);
    IBuffer_WriteCountedString(buffer, text.c_str());
}

void Debug_WritePendingError(IBuffer* buffer)
{
    IBuffer_WriteCountedString(buffer, g_debugLink.pendingError != nullptr ? g_debugLink.pendingError : "");
    // The error is sent once; later replies carry an empty string even while the game is still
    // paused.
    g_debugLink.pendingError = nullptr;
}

void Debug_WriteTextureList(IBuffer* buffer, bool on)
{
    if (!on)
    {
        // Two zero counts keep the reply's layout the same when the lists are not wanted.
        Debug_PutU32(buffer, 0);
        Debug_PutU32(buffer, 0);
        return;
    }
    std::vector<int32_t> pages;
    std::vector<std::pair<int32_t, int32_t>> surfaces;
    Debug_ListTextures(&pages, &surfaces);
    // Both counts come before both lists, so the reader knows the whole size in advance.
    Debug_PutU32(buffer, static_cast<uint32_t>(pages.size()));
    Debug_PutU32(buffer, static_cast<uint32_t>(surfaces.size()));
    for (int32_t p : pages)
        Debug_PutU32(buffer, static_cast<uint32_t>(p));
    for (const auto& s : surfaces)
    {
        Debug_PutU32(buffer, static_cast<uint32_t>(s.first));
        Debug_PutU32(buffer, static_cast<uint32_t>(s.second));
    }
}

void Debug_SendBytes(kqSocket* client, const uint8_t* bytes, int32_t length)
{
    if (g_debugSendHook != nullptr)
        g_debugSendHook(client, bytes, length);
    else if (client != nullptr)
        client->Send(bytes, length);
}

void Debug_SetSendHook(DebugSendHook hook)
{
    // While a hook is set, the bytes go to it and not to the socket; a null hook brings the socket
    // back.
    g_debugSendHook = hook;
}
