// One peer of a two-process rollback test (test code only): runs the engine headless with a small
// game made by the data-file writer (a managed player object per player whose Step moves it by its
// input and draws a random number into a member), over the UDP peer back end on 127.0.0.1.
//
//   rollback_peer --player P --ports LOCAL,REMOTE --frames N [--delay D] [--inputs FILE]
//                 [--desync F] [--out FILE] [--folder DIR] [--timeout SECONDS]
//
// --inputs holds one line per frame of hexadecimal input bytes (the local player's scripted input);
// --desync adds 1 to player 0's managed variable "score" at frame F on this peer; --out receives one
// line "frame checksum" per confirmed frame; --folder is where desync blobs are exchanged. At the
// end one line of counts goes to stdout. Exit status: 0 done, 3 a desync was seen, 2 timeout or
// bad arguments.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Code/Code_Code.h"
#include "Code/Code_CompiledGame.h"
#include "DataFile/DataFileWriter.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Class.h"
#include "Object/QFLObject.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Room/Room.h"
#include "Room/Room_Main.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Run/Run_Game.h"
#include "RollbackPeerBackend.h"
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"

namespace
{
int32_t g_desyncFrame = -1;

double MemberReal(QFLObject* self, const char* name)
{
    const RValue* v = self->FindMember(name);
    return v != nullptr && v->Kind() == VALUE_REAL ? v->val : 0;
}

// Moves by the player's input (bit 0 right, bit 1 left, bit 2 down, bit 3 up of the first byte)
// and adds a random number to "score".
void PeerPlayerStep(QFLObject* self, QFLObject*)
{
    Instance* instance = static_cast<Instance*>(self);
    const int32_t player = static_cast<int32_t>(MemberReal(self, "player_id"));
    const RollbackInputBuffer* input = RollbackInput_PlayerCurrent(player);
    const uint8_t bits = input != nullptr && input->Length() > 0 ? input->bytes[0] : 0;
    instance->x += static_cast<float>((bits & 1) - ((bits >> 1) & 1));
    instance->y += static_cast<float>(((bits >> 2) & 1) - ((bits >> 3) & 1));
    double score = MemberReal(self, "score") + Random_NextReal(10);
    // The frame being stepped, also in a replay (the state load restores it).
    if (player == 0 && g_desyncFrame >= 0 && Run_GetRollbackFrame() == g_desyncFrame)
        score += 1;
    RValue v = RValue::MakeReal(score);
    self->SetMemberValue("score", &v, 0);
    // Which player is local differs between the peers; the compared state holds the same value.
    RValue shared = RValue::MakeBool(false);
    self->SetMemberValue("player_local", &shared, 0);
}

CompiledFunctionEntry g_peerTable[] = {
    {"qfl_Object_o_peer_Step_0", reinterpret_cast<CompiledFunctionPointer>(PeerPlayerStep), nullptr},
};

std::vector<uint8_t> LoadPeerGame()
{
    g_CodeLoad = CodeLoadState();
    g_CodeLoad.compiled = true;
    g_CodeLoad.compiledTable = g_peerTable;
    g_CodeLoad.compiledCount = 1;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    datafile::ObjectEntry o;
    o.name = "o_peer";
    o.managed = 1;
    o.events.resize(9);
    o.events[EVENT_STEP].push_back(datafile::SingleActionEvent(0, 0));
    g.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
    datafile::RoomEntry r;
    r.name = "rm_peer";
    datafile::RoomLayer layer;
    layer.name = "Instances";
    layer.id = 1;
    layer.type = 2;
    r.layers.push_back(layer);
    g.rooms = std::vector<std::optional<datafile::RoomEntry>>{r};
    std::vector<uint8_t> file = datafile::Build(g);
    if (!testgame::Load(file, testgame::Objects | testgame::Rooms)) return {};
    Room_SetNextInstanceId(100001);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    Run_Start();
    return file;
}

bool ReadInputs(const char* path, std::vector<std::vector<uint8_t>>* out)
{
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i + 1 < line.size() && bytes.size() < 30; i += 2)
            bytes.push_back(static_cast<uint8_t>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
        out->push_back(bytes);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    RollbackPeerConfig config;
    config.inputSize = 2;
    const char* outPath = nullptr;
    double timeoutSeconds = 30;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i];
        const char* value = argv[i + 1];
        if (name == "--player")
            config.player = std::atoi(value);
        else if (name == "--ports")
            std::sscanf(value, "%d,%d", &config.localPort, &config.remotePort);
        else if (name == "--delay")
            config.delay = std::atoi(value);
        else if (name == "--frames")
            config.frames = std::atoi(value);
        else if (name == "--inputs")
        {
            if (!ReadInputs(value, &config.inputs)) return 2;
        }
        else if (name == "--desync")
            g_desyncFrame = std::atoi(value);
        else if (name == "--out")
            outPath = value;
        else if (name == "--folder")
            config.exchangeFolder = value;
        else if (name == "--timeout")
            timeoutSeconds = std::atof(value);
        else
            return 2;
    }
    if ((config.player != 0 && config.player != 1) || config.localPort <= 0 || config.remotePort <= 0 ||
        config.frames <= 0 || config.delay < 0 || config.delay >= ROLLBACK_PEER_MAX_PREDICTION)
        return 2;
    FILE* out = outPath != nullptr ? std::fopen(outPath, "w") : nullptr;
    config.checksumOut = out;

    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    Rollback_StaticInit();
    const std::vector<uint8_t> file = LoadPeerGame();
    if (file.empty()) return 2;

    Rollback_State().playerObjectIndex = 0;
    Rollback_State().useRandomInput = false;
    if (!Rollback_CreateGame(2, true)) return 2;
    auto backend = std::make_unique<RollbackPeerBackend>(&g_RollbackCallbacks, config);
    if (!backend->Open()) return 2;
    RollbackPeerBackend* peer = backend.get();
    Rollback_State().session->StartTest(std::move(backend));
    Rollback_State().localPlayerId = config.player;

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool timedOut = false;
    while (!peer->Finished() || (peer->DesyncSeen() && !peer->DesyncReported()))
    {
        if (elapsed() > timeoutSeconds)
        {
            timedOut = true;
            break;
        }
        Run_Tick();
        usleep(200);
    }
    // A little longer, so that the other peer hears the last acknowledgements.
    const double linger = elapsed() + 0.3;
    while (!timedOut && elapsed() < linger)
    {
        Run_Tick();
        usleep(1000);
    }
    const RollbackPeerCounts& c = peer->Counts();
    std::printf("peer %d: frames %d confirmed %d rollbacks %d stalls %d accepted %d foreign %d malformed %d "
                "wrong-peer %d desync %d\n",
                config.player, peer->Frame(), peer->GetConfirmedFrame(), c.rollbacks, c.stalls, c.accepted,
                c.foreign, c.malformed, c.wrongPeer, peer->DesyncFrame());
    std::fflush(stdout);
    const int status = timedOut ? 2 : (peer->DesyncSeen() ? 3 : 0);
    if (out != nullptr) std::fclose(out);
    Rollback_Reset();
    // The process ends here: the engine's tables go with it.
    std::_Exit(status);
}
