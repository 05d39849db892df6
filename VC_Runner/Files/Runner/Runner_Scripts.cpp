/*
 * Fills the script table from the SCPT chunk and starts the scripts when the game begins.
 * SCPT_Load runs in the chunk pass and creates one CScript for each non-zero record offset.
 * Script_Prepare runs later: it binds the whole table first, may wait for a debugger, and then
 * runs the code ids that the GLOB chunk left in g_RunnerData, so both steps depend on the chunk
 * pass having finished.
 */
#include "Runner/Runner_Scripts.h"

#include <cstdint>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_Script.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Frame.h"
#include "Runner/Runner_Container.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_Timing.h"

namespace
{
// Reads the script record at `recordOffset` into `script`.
bool RunnerScripts_ReadRecord(const DataChunk& chunk, uint32_t recordOffset, CScript* script)
{
    const DataFile& file = *chunk.file;
    uint32_t nameReference = 0;
    uint32_t codeIndex = 0;
    if (!file.ReadU32(recordOffset, &nameReference) || !file.ReadU32(recordOffset + 4ull, &codeIndex))
        return false;
    const char* name = nullptr;
    if (!file.ResolveString(nameReference, &name)) return false;
    // With byte code or compiled code the second word is a code index; otherwise the same word is
    // a string reference to the source text, and the script gets code index 0.
    if (g_CodeLoad.hasCodeChunk || g_CodeLoad.compiled)
    {
        script->Reset(name, static_cast<int32_t>(codeIndex), nullptr);
        return true;
    }
    const char* text = nullptr;
    if (!file.ResolveString(codeIndex, &text)) return false;
    script->Reset(name, 0, text);
    return true;
}

bool RunnerScripts_GameEnding()
{
    return Run_PendingRoom == ROOM_CODE_END;
}
} // namespace

bool SCPT_Load(const DataChunk& chunk)
{
    g_NullOutput.Output("SCPT_Load()\n");
    DataList list;
    if (!chunk.ReadList(0, &list)) return false;
    // Keeps the table's byte size within 31 bits: with 8-byte pointers the limit is 268435455
    // entries.
    if (list.count > static_cast<uint32_t>(INT32_MAX / static_cast<int32_t>(sizeof(void*))))
        return chunk.file->Fail("SCPT count %u is too large", list.count);
    const int32_t count = static_cast<int32_t>(list.count);
    if (!Script_ResizeTable(count)) return false;
    for (int32_t i = 0; i < count; ++i)
    {
        // Cleared first, so a zero offset leaves an empty slot and later scripts keep their
        // numbers.
        Script_SetSlot(i, nullptr);
        const uint32_t offset = list.At(static_cast<uint32_t>(i));
        if (offset == 0) continue;
        if (!chunk.file->ResolveRecord(offset, 8)) return false;
        CScript* script = new CScript("");
        if (!RunnerScripts_ReadRecord(chunk, offset, script))
        {
            // The table does not hold the script yet, so it must be deleted here.
            delete script;
            return false;
        }
        Script_SetSlot(i, script);
    }
    return true;
}

void Script_InstallChunkReaders()
{
    Runner_SetChunkReader(RunnerPass::Chunks, Runner_Tag("SCPT"), SCPT_Load);
}

bool Script_Prepare()
{
    if (!Script_BindAll()) return false;
    if (Debug_IsWaitingForDebugger())
    {
        g_ConsoleOutput.Output("Waiting for debugger to connect...\n");
        // Until the debugger has resumed the game and sent its breakpoints (or the link is gone).
        while (Debug_ServerPort() >= 0 && (Debug_IsWaitingForDebugger() || !Debug_BreakpointsReceived()))
        {
            Debug_Update();
            Timing_Sleep(1000);
        }
    }
    const DataList& list = g_RunnerData.globalInitList;
    if (list.count == 0 || list.count > static_cast<uint32_t>(INT32_MAX))
    {
        // Script_RunGlobalInit is called even without a list, with a null array and count 0.
        Script_RunGlobalInit(nullptr, 0, nullptr);
        return true;
    }
    std::vector<int32_t> codeIndices(list.count);
    for (uint32_t i = 0; i < list.count; ++i)
        codeIndices[i] = static_cast<int32_t>(list.At(i));
    Script_RunGlobalInit(codeIndices.data(), static_cast<int32_t>(codeIndices.size()), RunnerScripts_GameEnding);
    return true;
}
