// Feeds arbitrary CODE bodies to the byte-code buffer's preparation and to the listing: the checks
// must refuse every malformed body without reading outside it, and the listing must stay inside it.
// The breakpoint table is offered every offset of a prepared body: only instruction starts may be
// taken, and removing the breakpoints must give back the bytes exactly. Seeds: bodies that use every
// kind of instruction, the variable targets, calls of values, with blocks and the break operations.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Code/Code_Function.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "DataFile/ByteCodeAssembler.h"
#include "DataFile/DataFileWriter.h"
#include "Debug/Debug_Server.h"
#include "Platform/ConsoleOutput.h"

namespace
{
const char* const kSeedTexts[] = {
    "push.d 1.5\npush.i 7\nadd.i.d\nconv.d.v\npop.v.v #-7 $a$\npush.v #-7 $a$\nret.v\n",
    "push.i 100001\npush.v $hp$\npush.i 0\npop.v.v $hp$\npush.v #-3 $hp$\npopz.v\npush.v #-16 $s$\nret.v\n",
    "push.s \"k\"\nconv.s.v\npush.i 3\nconv.i.v\npushv.v #-10\npush.s \"k\"\nconv.s.v\npush.i 3\nconv.i.v\n"
    "popv.v.~ #-10\nret.v\n",
    "push.i 2\nconv.i.v\npush.v #-9 $x$\npush.v #-13 $@1$\npush.v #-15 $@2$\npush.v #-14 $x$\nret.v\n",
    "push.i 5\nchkindex\nconv.i.v\npush.i 0\npushac\npush.i 1\npopaf\nsetowner\nsavearef\nrestorearef\n",
    "isstaticok\nsetstatic\npushref.i 0x0E000001\nisnullish\npopz.i\npopz.v\npush.i 3\npush.i 2\ndup.i "
    "#0x9001\n"
    "pop.e.i #0x0102\n",
    "push.i -1\nconv.i.v\npush.i 100000\nconv.i.v\ncall.v #0\ncall.i 499999 #1\ncall.i 500002 #0\nret.v\n",
    "push.i 0\npushenv end\nstart:\npush.v #-1 $x$\npopz.v\npopenv #0xF00000\nb after\nend:\npopenv start\n"
    "after:\nexit\n",
    "push.i -9\npushenv end #0x800000\nstart:\nend:\npopenv start\nbreak\nret.v\n",
};

void WriteSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    datafile::Writer writer(17);
    int n = 0;
    for (const char* text : kSeedTexts)
    {
        const std::vector<uint8_t> bytes = datafile::Assembler::Bytes(writer, text);
        std::ofstream f(dir / ("seed" + std::to_string(n++)), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool s_builtins = []
    {
        // A few built-in ids exist, so that calls below them pass the checks.
        for (int i = 0; i < 8; ++i)
            Code_Function_Add("fuzz_builtin", nullptr, 0);
        return true;
    }();
    (void)s_builtins;
    // A copy of exactly the body, so that any read past it is caught.
    std::vector<uint8_t> body(data, data + size);
    VMBuffer buffer(body.data(), static_cast<int32_t>(body.size()), 0, 0);
    const bool prepared = VMBuffer_Prepare(&buffer, "fuzz");
    VM_ListCode("fuzz", &buffer, &g_NullOutput);
    // The same bytes again share (or redo) the preparation.
    VMBuffer again(body.data(), static_cast<int32_t>(body.size()), 0, 0);
    VMBuffer_Prepare(&again, "fuzz");
    if (prepared)
    {
        // Every offset is offered; only instruction starts may be written over, and taking the
        // breakpoints out restores the body.
        VM_ClearBreakpoints();
        for (size_t at = 0; at < body.size(); ++at)
            VM_AddBreakpoint(body.data() + at, 0, nullptr);
        std::vector<uint8_t> before = body;
        static int s_server = 0;
        g_DebugServer = &s_server;
        VM_InsertBreakpoints();
        // Only whole instruction words changed.
        std::vector<bool> start(body.size(), false);
        for (size_t at = 0; at + 4 <= body.size();)
        {
            start[at] = true;
            uint32_t word;
            std::memcpy(&word, &before[at], 4);
            at += static_cast<size_t>(VM_InstructionSize(word));
        }
        for (size_t at = 0; at < body.size(); ++at)
            if (body[at] != before[at] && !start[at & ~size_t{3}]) __builtin_trap();
        VM_RemoveBreakpoints();
        g_DebugServer = nullptr;
        if (body != before) __builtin_trap();
        VM_ClearBreakpoints();
    }
    return 0;
}
