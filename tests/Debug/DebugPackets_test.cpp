// The debugger link's packets handled one by one, without a socket (the link's send hook collects
// what it would send): exact replies, the game-data export's forms, malformed requests, the message
// queue, the console capture, the peer-address check and the link without its switch.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ByteCodeGame.h"
#include "ConsoleCapture.h"
#include "DebugPackets.h"
#include "App/OS_DeviceId.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Exec.h"
#include "DataFile/DebugSymbolFile.h"
#include "Debug/Debug_Console.h"
#include "Debug/Debug_GameData.h"
#include "Debug/Debug_NetworkInterface.h"
#include "Debug/Debug_Profiler.h"
#include "Debug/Debug_Remote.h"
#include "Networking/kqServer.h"
#include "Run/Run_Frame.h"

using debugpackets::Bytes;
using debugpackets::Expression;
using debugpackets::Reader;
using debugpackets::Request;

namespace
{
// The send hook is a plain function with no context argument, so the packets it collects live in
// this one static list, shared by CollectSent and Handle.
std::vector<std::vector<uint8_t>>& Sent()
{
    static std::vector<std::vector<uint8_t>> sent;
    return sent;
}
// Copies the bytes, so a collected packet stays readable after the reply buffer in Handle is gone.
// The socket is ignored, which is why Handle can pass null for it.
void CollectSent(kqSocket*, const uint8_t* bytes, int32_t length)
{
    Sent().emplace_back(bytes, bytes + length);
}

// Hands the request to the link; what it sent (nothing: an empty reader).
Reader Handle(const std::vector<uint8_t>& packet)
{
    // Cleared before each request. Otherwise a request that sends nothing would hand back the
    // reply to the one before it.
    Sent().clear();
    CBuffer reply(1024, buffer_grow, 1);
    ProcessDebugPacket(nullptr, &reply, packet.data(), static_cast<int32_t>(packet.size()));
    // One request may send one packet or none, never two. That makes back() below the whole answer
    // and an empty reader a definite "no reply".
    EXPECT_LE(Sent().size(), 1u);
    return Reader{Sent().empty() ? std::vector<uint8_t>{} : Sent().back()};
}

// A reply's header checked and skipped.
void SkipHeader(Reader& r, uint32_t command)
{
    EXPECT_EQ(r.U32(), DEBUG_PACKET_MAGIC);
    EXPECT_EQ(r.U32(), r.b.size()) << "the length field is the packet's size";
    EXPECT_EQ(r.U32(), command);
}
} // namespace

class DebugPackets : public bytecodegame::ByteCodeGame
{
  protected:
    void SetUp() override
    {
        ByteCodeGame::SetUp();
        Debug_SetSendHook(CollectSent);
        // Empties the queue of messages left by the set-up or an earlier test. The queue test
        // counts on exactly DEBUG_MESSAGE_LIMIT free places and on "m0" being the first message
        // out.
        Debug_TakeMessages();
    }
    void TearDown() override
    {
        // Undoes the set-up in reverse, with the base class last. The link is freed for every
        // test, including those that never started it, and Buffer_FreeAll removes the buffers that
        // ExactReplies creates and leaves behind.
        Debug_SetSendHook(nullptr);
        Debug_FreeRemoteInterface();
        Buffer_FreeAll();
        ByteCodeGame::TearDown();
    }
};

TEST_F(DebugPackets, ExactReplies)
{
    ConsoleCapture console;
    // Ping: the 16 bytes and nothing else.
    Reader ping = Handle(Request(15).Done());
    // The whole packet is compared, so an extra trailing byte fails too: four u32 fields make the
    // 16 that the length field states.
    EXPECT_EQ(ping.b, (Bytes().U32(DEBUG_PACKET_MAGIC).U32(16).U32(15).U32(0xFFFFFFFFu).b));

    // A batch of queries 15 and 1: {magic, length, 19, 2}, then each number and its reply in order.
    Reader batch = Handle(Request(19).U32(2).U32(15).U32(1).U32(77).U32(0).Done());
    SkipHeader(batch, 19);
    EXPECT_EQ(batch.U32(), 2u);
    EXPECT_EQ(batch.U32(), 15u);
    EXPECT_EQ(batch.U32(), 0xFFFFFFFFu);
    EXPECT_EQ(batch.U32(), 1u);
    EXPECT_EQ(batch.U32(), 0u) << "not paused";
    EXPECT_EQ(batch.U32(), 77u) << "the echo";

    // Query 16: sizes 0 and 2500, chunks in and past the end, a missing buffer.
    const int32_t empty = Buffer_Create(0, buffer_grow, 1);
    const int32_t big = Buffer_Create(2500, buffer_fixed, 1);
    // A marker on the first byte of the last chunk. It shows that the bytes sent really start at
    // the offset the reply states.
    Buffer_Data(big)->m_data[2048] = 0x5A;
    struct Case
    {
        int32_t buffer;
        uint32_t chunk;
        uint32_t offset, length;
    };
    // Chunks are 1024 bytes. The 2500-byte buffer has chunks at 0, 1024 and 2048, and the last
    // holds 2500 - 2048 = 452 bytes. Chunk 9 would start at 9216, past the end, so it is answered
    // with the last chunk. An empty buffer gives offset 0 and length 0.
    const Case cases[] = {{empty, 0, 0, 0}, {big, 2, 2048, 452}, {big, 9, 2048, 452}, {big, 1, 1024, 1024}};
    for (const Case& k : cases)
    {
        Reader r = Handle(Request(16).U32(1).U32(static_cast<uint32_t>(k.buffer)).U32(k.chunk).Done());
        SkipHeader(r, 16);
        EXPECT_EQ(r.U32(), 1u);
        EXPECT_EQ(r.U32(), static_cast<uint32_t>(k.buffer));
        // Each call moves the reader on by four bytes, and the comma operator keeps the calls in
        // order. All four must be read to reach the offset.
        r.U32(), r.U32(), r.U32(), r.U32(); // size, kind, alignment, seek position
        EXPECT_EQ(r.U32(), k.offset) << k.buffer << " chunk " << k.chunk;
        EXPECT_EQ(r.U32(), k.length) << k.buffer << " chunk " << k.chunk;
        EXPECT_EQ(r.Left(), k.length);
        if (k.offset == 2048) { EXPECT_EQ(r.b[r.at], 0x5A); }
    }
    // For a buffer that does not exist the reply still carries the count and the id asked for,
    // then 0xFFFFFFFF where the size would stand.
    Reader missing = Handle(Request(16).U32(1).U32(999).U32(0).Done());
    SkipHeader(missing, 16);
    EXPECT_EQ(missing.U32(), 1u);
    EXPECT_EQ(missing.U32(), 999u);
    EXPECT_EQ(missing.U32(), 0xFFFFFFFFu);

    // Command 5 and query 5: their lines, nothing sent.
    EXPECT_TRUE(Handle(Request(5).Done()).b.empty());
    EXPECT_TRUE(console.Contains("ProcessDebugPacket called with unknown command 5\n"));
    Reader unknownQuery = Handle(Request(19).U32(1).U32(5).Done());
    SkipHeader(unknownQuery, 19);
    EXPECT_EQ(unknownQuery.U32(), 1u);
    EXPECT_EQ(unknownQuery.U32(), 5u);
    EXPECT_EQ(unknownQuery.Left(), 0u);
    EXPECT_TRUE(console.Contains("Debug_ReadCommand: unknown command 5\n"));

    // Command 21 without a debug-symbol file: 12 bytes ending in u32 0.
    Reader symbols = Handle(Request(21).Done());
    // The third field is 0 and not the command number 21, so SkipHeader would fail on this reply.
    EXPECT_EQ(symbols.b, (Bytes().U32(DEBUG_PACKET_MAGIC).U32(12).U32(0).b));
}

TEST_F(DebugPackets, TheMessageQueueKeeps4096AndEmptiesAtTheStatusQuery)
{
    for (int32_t i = 0; i < DEBUG_MESSAGE_LIMIT; ++i)
        ASSERT_NE(Debug_AddMessage(DEBUG_MESSAGE_SCRIPT, "m%d", i), nullptr);
    // A full queue refuses the new message and returns null; the older ones stay, as "m0" at the
    // head of the status reply shows.
    EXPECT_EQ(Debug_AddMessage(DEBUG_MESSAGE_SCRIPT, "dropped"), nullptr) << "the 4097th";
    // Six doublings of 64 give 4096, which holds the messages but not one more. The seventh gives
    // 8192, so the capacity ends above the limit on the count.
    EXPECT_EQ(Debug_MessageCapacity(), 8192) << "64 doubled until count + 1 fits";
    const std::string longText(600, 'y');
    Reader status = Handle(Request(1).U32(0).U32(0).Done());
    SkipHeader(status, 1);
    status.U32(), status.U32();
    // The number of floats varies, so they are read by their own count. A fixed skip would
    // misplace the message fields that follow.
    for (uint32_t k = status.U32(); k > 0; --k)
        status.F32();
    status.S32(), status.U32(), status.U64();
    EXPECT_EQ(status.U16(), DEBUG_MESSAGE_LIMIT);
    EXPECT_EQ(status.U16(), DEBUG_MESSAGE_SCRIPT);
    EXPECT_EQ(status.Text(), "m0");
    // The status query takes the messages out as it sends them, so each one reaches the debugger
    // once. It also makes room here: with the queue still full, the add below would return null.
    EXPECT_EQ(Debug_MessageCount(), 0);
    const char* stored = Debug_AddMessage(DEBUG_MESSAGE_GRAPHICS, "%s", longText.c_str());
    ASSERT_NE(stored, nullptr);
    // A text of 600 characters is cut to the maximum and still queued, not refused. The returned
    // pointer is to the stored, shortened text.
    EXPECT_EQ(std::strlen(stored), static_cast<size_t>(DEBUG_MESSAGE_TEXT_MAX));
}

TEST_F(DebugPackets, ConsoleTextPastTheBufferIsDroppedWhole)
{
    // Takes and discards whatever was captured before, so that the sizes below count from zero.
    Debug_TakeConsoleText(true);
    const std::string part(16000, 'a');
    Debug_CaptureConsoleText(part.c_str());
    Debug_CaptureConsoleText(part.c_str());
    Debug_CaptureConsoleText(std::string(767, 'b').c_str()); // 32767 in all: past 32766
    Debug_CaptureConsoleText(std::string(766, 'c').c_str()); // 32766: fits
    const std::string kept = Debug_TakeConsoleText(true);
    // 16000 + 16000 + 766 = 32766. The 767 characters of 'b' are left out as a whole, not cut to
    // fit, and refusing them does not close the buffer: the shorter text after them is still
    // taken.
    EXPECT_EQ(kept.size(), 32766u);
    EXPECT_EQ(kept.find('b'), std::string::npos);
}

TEST_F(DebugPackets, TheExportCarriesEveryScriptAndItsForms)
{
    datafile::AssembledGame game;
    // The export lists these scripts as "one" and "two", without the prefix that the function
    // names carry here.
    game.functions.push_back({"qfl_Script_one", "push.i 1\nret.i\n"});
    game.functions.push_back({"qfl_Script_two", "push.i 2\nret.i\n"});
    ASSERT_TRUE(Load(game));
    Reader r = Handle(Request(2).Done());
    SkipHeader(r, 2);
    EXPECT_EQ(r.U32(), DEBUG_TAG_VERSION);
    EXPECT_EQ(r.U32(), DEBUG_EXPORT_VERSION);
    EXPECT_EQ(r.U32(), 3u);
    EXPECT_EQ(r.U32(), DEBUG_TAG_CODE);
    const uint32_t codes = r.U32();
    EXPECT_EQ(codes, 2u);
    // Entries hold texts of varying length and the sections have no offsets to jump by. Each entry
    // must be read in full, or the next tag check reads the wrong bytes.
    for (uint32_t i = 0; i < codes; ++i)
        r.U32(), r.Text();
    EXPECT_EQ(r.U32(), DEBUG_TAG_OBJECTS);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), DEBUG_TAG_SCRIPTS);
    EXPECT_EQ(r.U32(), 2u);
    // The scripts must appear in the order in which they were added to the game.
    for (const char* name : {"one", "two"})
    {
        const size_t start = r.at;
        const uint32_t index = r.U32();
        EXPECT_NE(index, 0xFFFFFFFFu);
        const uint64_t code = r.U64();
        EXPECT_NE(code, 0u) << "byte code has an address";
        EXPECT_GE(r.U64(), code) << "the entry lies in the code";
        EXPECT_EQ(r.Text(), name);
        // The fixed part is a u32 and two u64, 4 + 8 + 8 = 20 bytes. The text adds a u32 length,
        // its characters and a NUL, so "one" takes 20 + 4 + 3 + 1 = 28 bytes.
        EXPECT_EQ(r.at - start, 20 + 4 + std::strlen(name) + 1) << "20 bytes plus the name";
    }
    EXPECT_EQ(r.U32(), DEBUG_TAG_FUNCTIONS);
    for (uint32_t n = r.U32(); n > 0; --n)
        r.Text();
    // Variables follow the function names under the same tag, each as an id and a name. The ids
    // start at 100000.
    for (uint32_t v = r.U32(); v > 0; --v)
    {
        EXPECT_GE(r.S32(), 100000);
        EXPECT_NE(r.Text(), "");
    }
    EXPECT_EQ(r.U32(), DEBUG_TAG_ROOM_CODE);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), DEBUG_TAG_TIMELINES);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.Left(), 0u);
    EXPECT_FALSE(r.past);
}

// Every malformed request gets its error line or a not-found reply, never a crash, and the link
// answers the ping after it.
TEST_F(DebugPackets, MalformedRequestsAreRefused)
{
    ASSERT_TRUE(LoadScript("one", "push.i 1\nret.i\n"));
    datafile::Writer writer(17);
    Expression good;
    good.code = datafile::Assembler::Bytes(writer, "push.d 1.0\nconv.d.v\nret.v\n");
    // Starts from a copy of the good expression and changes one thing, so a refusal can only come
    // from that change.
    auto withCode = [&](std::function<void(Expression&)> change) {
        Expression e = good;
        change(e);
        return Request(10).U32(1).U32(1).Add(e.Block()).Done();
    };
    // The length says 4 and exactly four letters follow, so the counted bytes end without a
    // terminator.
    std::vector<uint8_t> noNul = Request(10).U32(1).U32(1).U32(4).Raw("abcd", 4).Done();
    // States 1000 bytes but brings two. The length has to be checked against the packet before the
    // text is read.
    std::vector<uint8_t> longString = Request(10).U32(1).U32(1).U32(1000).Raw("ab", 2).Done();
    std::vector<uint8_t> zeroCode = Request(10).U32(1).U32(1).Text("w").U32(0).U32(0).U32(0).U32(0).U32(0).Done();
    std::vector<uint8_t> codePast = Request(10).U32(1).U32(1).Text("w").U32(500).U32(0).U32(0).U32(0).U32(0).Done();
    std::vector<uint8_t> shortHeader = Request(15).Done();
    shortHeader.resize(12);
    std::vector<uint8_t> lengthPast = Request(15).Done();
    // Byte 8 belongs to the request's length field, which now states more bytes than the packet
    // has.
    lengthPast[8] = 200;
    struct Case
    {
        const char* what;
        std::vector<uint8_t> packet;
        const char* line; // the console line, or null for a not-found reply
    };
    // In most of the count cases the stated count needs more entries than follow: query 8
    // announces three addresses and brings one. The fix-up cases have well-formed code but name
    // places outside it, such as offset 100 in a program of three instructions.
    const Case cases[] = {
        {"length below 16", shortHeader, "Debug_ReadCommand: malformed request\n"},
        {"length past the bytes", lengthPast, "Debug_ReadCommand: malformed request\n"},
        {"command 6 below 20", Request(6).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 7 count", Request(7).U32(1000).U32(1).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 8 count", Request(8).U32(3).U64(1).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 10 count", Request(10).U32(50).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 12 count", Request(12).U32(9).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 13 count", Request(13).U32(9).U32(0).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 16 count", Request(16).U32(9).Done(), "Debug_ReadCommand: malformed request\n"},
        {"query 18 count", Request(18).U32(9).U32(0).Done(), "Debug_ReadCommand: malformed request\n"},
        {"command 9 count", Request(9).U32(9).U64(0).Done(), "Debug_ReadCommand: malformed request\n"},
        {"command 9 condition past", Request(9).U32(1).U64(8).U32(1).U32(900).Done(), "Debug_ReadCommand: malformed request\n"},
        {"string longer than the packet", longString, "Debug_ReadCommand: malformed request\n"},
        {"string without its NUL", noNul, "Debug_ReadCommand: malformed request\n"},
        {"code length 0", zeroCode, "Debug_ReadCommand: malformed request\n"},
        {"code past the packet", codePast, "Debug_ReadCommand: malformed request\n"},
        {"variable fix-up outside", withCode([](Expression& e) { e.variables = {{"x", {{0, 100}}}}; }),
         "Debug_ReadCommand: malformed request\n"},
        {"function fix-up outside", withCode([](Expression& e) { e.functions = {{"test_count", {64}}}; }),
         "Debug_ReadCommand: malformed request\n"},
        {"string fix-up below 0", withCode([](Expression& e) { e.stringSites = {0}; }),
         "Debug_ReadCommand: malformed request\n"},
        {"query 8 no live struct", Request(8).U32(1).U64(0x1234).Done(), nullptr},
        {"query 12 no live array", Request(12).U32(1).U64(0x1234).U32(0).Done(), nullptr},
        {"breakpoint at no instruction", Request(9).U32(1).U64(0x10).U32(1).U32(0).Done(),
         "Debug_SetBreakpoints: no instruction at 0x10\n"},
        {"query 17 kind out of range", Request(17).U32(9).U32(0).U32(0).U32(0).U32(0).F64(1).Done(), nullptr},
        {"query 17 position out of range", Request(17).U32(0).U32(0).U32(77).U32(0).U32(0).F64(1).Done(), nullptr},
    };
    for (const Case& k : cases)
    {
        // A new capture for every case. With a shared one, the line printed for an earlier case
        // would satisfy the check of a later one that printed nothing.
        ConsoleCapture console;
        Reader r = Handle(k.packet);
        if (k.line != nullptr)
            EXPECT_TRUE(console.Contains(k.line)) << k.what << ": " << console.Output();
        else
        {
            // The not-found forms: a struct or array address without its object, a failed store.
            ASSERT_FALSE(r.b.empty()) << k.what;
            r.U32(), r.U32();
            const uint32_t command = r.U32();
            // Query 17 answers with just a result, 0 for a store that failed. Queries 8 and 12
            // answer per address: the count 1, the address asked for, then 0 for "nothing there".
            if (command == 17)
                EXPECT_EQ(r.U32(), 0u) << k.what;
            else
            {
                EXPECT_EQ(r.U32(), 1u) << k.what;
                EXPECT_EQ(r.U64(), 0x1234u) << k.what;
                EXPECT_EQ(r.U32(), 0u) << k.what;
            }
        }
        EXPECT_EQ(Handle(Request(15).Done()).b.size(), 16u) << k.what << ": the link still serves";
    }
    // Three of the cases ask for breakpoints: a count too large, a condition past the packet and
    // an address without an instruction. None of them may leave one set.
    EXPECT_EQ(VM_BreakpointCount(), 0);
}

TEST(DebugLinkPeers, OnlyLoopbackOrTheGivenAddressMayLogIn)
{
    // sockaddr_storage is large and aligned enough for either address family, so IPv4 and IPv6
    // peers can share one type in the table.
    auto v4 = [](const char* text) {
        sockaddr_storage s{};
        auto* a = reinterpret_cast<sockaddr_in*>(&s);
        a->sin_family = AF_INET;
        inet_pton(AF_INET, text, &a->sin_addr);
        return s;
    };
    auto v6 = [](const char* text) {
        sockaddr_storage s{};
        auto* a = reinterpret_cast<sockaddr_in6*>(&s);
        a->sin6_family = AF_INET6;
        inet_pton(AF_INET6, text, &a->sin6_addr);
        return s;
    };
    struct Case
    {
        const char* what;
        sockaddr_storage peer;
        const char* allowed;
        bool admitted;
    };
    const Case cases[] = {
        {"127.0.0.1", v4("127.0.0.1"), "", true},
        {"127.8.9.10", v4("127.8.9.10"), "", true},
        {"::1", v6("::1"), "", true},
        {"mapped loopback", v6("::ffff:127.0.0.1"), "", true},
        {"a private address", v4("10.1.2.3"), "", false},
        {"a mapped private address", v6("::ffff:192.168.1.5"), "", false},
        {"a public IPv6 address", v6("2001:db8::1"), "", false},
        {"the allowed address", v6("::ffff:10.1.2.3"), "10.1.2.3", true},
        {"another address than the allowed one", v4("10.1.2.4"), "10.1.2.3", false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Server_DebuggerPeerAllowed(k.peer, k.allowed), k.admitted) << k.what;
}

TEST(DebugLinkDormant, WithoutTheSwitchNothingListensOrChanges)
{
    // Frees the link first, so that nothing an earlier test started can answer the checks below.
    Debug_FreeRemoteInterface();
    // Not being asked to listen counts as success: the call returns true, and the port of -1 is
    // what tells that there is no server.
    ASSERT_TRUE(Debug_InitRemoteInterface(DebugLinkSettings{}));
    EXPECT_EQ(Debug_ServerPort(), -1);
    Debug_Update();
    // These setters are called on purpose while there is no link. Each must leave its state
    // unchanged, and the pause loop must return at once with 0 and not wait for a debugger.
    Debug_SetConnected(true);
    Debug_SetPaused(true);
    Debug_RestoreBreakpointsAfterRestart();
    EXPECT_FALSE(Debug_IsConnected());
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(Debug_IsWaitingForDebugger());
    EXPECT_EQ(Debug_PauseLoop(), 0);
    EXPECT_FALSE(g_RunFrame.debuggerPause);
}

TEST(DeviceIdentifier, TheCopyIsTheIdentifierInMemoryTheCallerFrees)
{
    OS_SetDeviceId("abc123");
    char* copy = Device_CopyIdentifier();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc123");
    // Equal text at a different address proves a real copy. The caller releases it with std::free,
    // so freeing it must not touch the stored identifier.
    EXPECT_NE(copy, OS_GetDeviceId());
    std::free(copy);
    // Drops the identifier set above, so later tests do not see "abc123". The next copy must
    // follow the change and not repeat the old text.
    OS_SetDeviceId(nullptr);
    copy = Device_CopyIdentifier();
    EXPECT_STREQ(copy, OS_GetDeviceId());
    std::free(copy);
}

// The debug-symbol file beside the data file: its line tables and source texts reach the code, its
// instance names the export, and command 21 sends it whole; a malformed file is refused and the
// game runs without it.
TEST_F(DebugPackets, TheDebugSymbolFileGivesLinesNamesAndItsBytes)
{
    datafile::AssembledGame game;
    game.functions.push_back({"qfl_Script_one", "push.i 1\npop.v.i #-7 $a$\npush.i 2\nconv.i.v\nret.v\n", 1});
    datafile::DebugSymbols symbols;
    symbols.lines = {{{0, 0}, {12, 6}}};
    symbols.instances = {"inst_first", "inst_second"};
    symbols.sources = {"a = 1\nreturn 2\n"};
    const std::vector<uint8_t> file = datafile::DebugSymbolFile(symbols);
    // Kept in the fixture because the loop at the end loads the same game again with each
    // malformed symbol file.
    m_file = game.Build();
    ASSERT_TRUE(datafile::LoadByteCodeGame(m_file, bytecodegame::RegisterTestBuiltins, &file));
    CCode* code = Script_GetRecord(Script_Find("one"))->m_code;
    ASSERT_NE(code->m_pDebugInfo, nullptr);
    EXPECT_STREQ(code->m_pText, "a = 1\nreturn 2\n");
    EXPECT_EQ(VM_GetLineInfo(VM_FindLineEntry(code->m_pDebugInfo, 0), code->m_pText, nullptr), 1);
    EXPECT_EQ(VM_GetLineInfo(VM_FindLineEntry(code->m_pDebugInfo, 12), code->m_pText, nullptr), 2);
    EXPECT_STREQ(DebugSymbols_InstanceName(1), "inst_second");
    // Names are indexed from 0, so with two of them index 1 is the last and index 2 gives null.
    EXPECT_EQ(DebugSymbols_InstanceName(2), nullptr);
    EXPECT_EQ(Run("one").val, 2);

    Reader sent = Handle(Request(21).Done());
    EXPECT_EQ(sent.U32(), DEBUG_PACKET_MAGIC);
    // The file starts right after the magic and the length, at byte 8, with no command number
    // between. The length is therefore 8 plus the size of the file.
    EXPECT_EQ(sent.U32(), 8 + file.size());
    EXPECT_EQ(std::vector<uint8_t>(sent.b.begin() + 8, sent.b.end()), file) << "the file as loaded";

    // Malformed files: refused with their line; the game loads and runs without symbols.
    std::vector<uint8_t> shortForm = file;
    // Byte 4 is the first of the FORM size, after the four-letter tag. Flipping one bit makes the
    // size disagree with the number of bytes.
    shortForm[4] ^= 1;
    std::vector<uint8_t> badBlock = file;
    {
        // The DBGI block offset (after the tag, size, N, one index and M) points past the file.
        const uint32_t past = 0x7FFFFFF0u;
        // 8 bytes of FORM tag and size, 8 of DBGI tag and size, then N, one index and M at 4 each
        // put the offset at byte 28.
        std::memcpy(&badBlock[8 + 8 + 4 + 4 + 4], &past, 4);
    }
    std::vector<uint8_t> badName = datafile::DebugSymbolFile(datafile::DebugSymbols{{}, {"x"}, {}});
    {
        // The INST list's one string reference (after its tag, size and count) made to point outside.
        const size_t inst = std::string(badName.begin(), badName.end()).find("INST");
        ASSERT_NE(inst, std::string::npos);
        const uint32_t past = static_cast<uint32_t>(badName.size() + 100);
        // Tag, size and count take 4 bytes each, so the first reference is 12 bytes after the
        // start of the tag.
        std::memcpy(&badName[inst + 12], &past, 4);
    }
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"too short", {'F', 'O', 'R', 'M'}},
        {"FORM size", shortForm},
        {"line table outside", badBlock},
        {"name outside", badName},
    };
    for (const Case& k : cases)
    {
        ConsoleCapture console;
        // A refused symbol file does not fail the load. The game loaded before it had good
        // symbols, so the empty bytes and the null debug info below also show that nothing of the
        // old file lingers.
        ASSERT_TRUE(datafile::LoadByteCodeGame(m_file, bytecodegame::RegisterTestBuiltins, &k.bytes)) << k.what;
        EXPECT_TRUE(console.Contains("Debug symbols refused: ")) << k.what << ": " << console.Output();
        EXPECT_TRUE(DebugSymbols_Bytes().empty()) << k.what;
        EXPECT_EQ(Script_GetRecord(Script_Find("one"))->m_code->m_pDebugInfo, nullptr) << k.what;
        EXPECT_EQ(Run("one").val, 2) << k.what;
    }
}

// The announcement: only with -debugannounce, one framed "QFS:Ping" datagram to the given address,
// and none after a debugger logged in (DebuggerDestroyIPSocket).
TEST_F(DebugPackets, TheAnnouncementGoesOnlyWhereAskedAndStopsAtTheLogin)
{
    const int udp = socket(AF_INET, SOCK_DGRAM, 0);
    timeval tv{2, 0};
    setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0, so the system picks a free one. getsockname reads it
    // back for the announcement setting.
    ASSERT_EQ(bind(udp, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    socklen_t length = sizeof(a);
    getsockname(udp, reinterpret_cast<sockaddr*>(&a), &length);
    auto received = [udp](int seconds) {
        // Zero seconds becomes 200 ms, because a receive timeout of zero means waiting forever and
        // the checks for "nothing sent" would hang. A timeout makes recv return -1, which gives an
        // empty vector.
        timeval wait{seconds, seconds == 0 ? 200000 : 0};
        setsockopt(udp, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
        uint8_t bytes[64];
        const ssize_t n = recv(udp, bytes, sizeof(bytes), 0);
        return n > 0 ? std::vector<uint8_t>(bytes, bytes + n) : std::vector<uint8_t>{};
    };

    DebugLinkSettings quiet;
    quiet.port = 0;
    ASSERT_TRUE(Debug_InitRemoteInterface(quiet));
    Debug_Update();
    EXPECT_TRUE(received(0).empty()) << "no announcement unless asked";
    Debug_FreeRemoteInterface();

    DebugLinkSettings announcing;
    announcing.port = 0;
    // sin_port is in network byte order and has to be converted before it is written as a decimal
    // number.
    announcing.announce = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    ASSERT_TRUE(Debug_InitRemoteInterface(announcing));
    Debug_Update();
    const std::string ping = "QFS:Ping";
    // Three u32 fields and the eight letters of the text, sent without a NUL: 20 bytes in all.
    EXPECT_EQ(received(2), (Bytes().U32(NET_PACKET_MAGIC).U32(12).U32(8).Raw(ping.data(), 8).b));
    DebuggerDestroyIPSocket();
    // The first datagram has already been read, so anything arriving now could only come from this
    // second update.
    Debug_Update();
    EXPECT_TRUE(received(0).empty()) << "the login ends the announcement";
    close(udp);
}

// Pause, resume, restart and quit as the link's state shows them.
TEST_F(DebugPackets, CommandsPauseResumeRestartAndQuit)
{
    ConsoleCapture console;
    DebugLinkSettings settings;
    settings.port = 0;
    ASSERT_TRUE(Debug_InitRemoteInterface(settings));
    // Pausing shows in three places: the link's own state, the flag read by the frame loop and the
    // profiler. Resuming has to clear all three.
    Handle(Request(3).Done());
    EXPECT_TRUE(Debug_IsPaused());
    EXPECT_TRUE(g_RunFrame.debuggerPause) << "the frame loop skips the game frame";
    EXPECT_TRUE(Profiler::IsPaused());
    Handle(Request(4).Done());
    EXPECT_FALSE(Debug_IsPaused());
    EXPECT_FALSE(g_RunFrame.debuggerPause);
    EXPECT_FALSE(Profiler::IsPaused());

    // Restart while paused: the game restarts and runs on; the breakpoints wait for the room switch.
    Run_SetPendingRoom(ROOM_CODE_NONE);
    Handle(Request(3).Done());
    Handle(Request(14).Done());
    EXPECT_EQ(Run_PendingRoom, ROOM_CODE_RESTART);
    EXPECT_FALSE(Debug_IsPaused());
    Debug_RestoreBreakpointsAfterRestart();
    // Removes the restart again, so it does not stay pending for whatever runs next.
    Run_SetPendingRoom(ROOM_CODE_NONE);

    // Quit: the server stays until no debugger is connected, then goes at the next service.
    Handle(Request(20).Done());
    EXPECT_TRUE(console.Contains("Got Debugger quit command\n"));
    // The command by itself does not close the server. No debugger is connected here, so the very
    // next Debug_Update does, and the port turns to -1.
    EXPECT_GE(Debug_ServerPort(), 0);
    Debug_Update();
    EXPECT_TRUE(console.Contains("Killing debug server\n"));
    EXPECT_EQ(Debug_ServerPort(), -1);
}
