/*
 * Builds a one-object, one-room game in memory, loads it into the engine and plays one peer of a
 * two-player session until the back end reports the end or time runs out. RollbackPeerGame_Run
 * sets up the engine, creates the rollback game and only then replaces the session's back end with
 * the UDP one. Each Run_Tick then drives both the session and PeerPlayerStep, which turns the
 * synchronised input into movement. The Step shares g_desyncFrame with the runner, so it is set
 * before anything is loaded.
 */
#include "RollbackPeerGame.h"

#include <unistd.h>

#include <chrono>
#include <memory>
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
#include "Support/Support_FrameRate.h"
#include "TestGame.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"

namespace
{
// Frame at which player 0's score is changed on this peer; a negative value leaves the game
// undisturbed.
int32_t g_desyncFrame = -1;

// A missing member and one that is not a real both read as 0, so a first Step without "score"
// starts counting from 0.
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
    // Opposite directions cancel: bits 5 (right and down) move by +1, +1, while bits 3 (right and
    // left) leave x alone.
    instance->x += static_cast<float>((bits & 1) - ((bits >> 1) & 1));
    instance->y += static_cast<float>(((bits >> 2) & 1) - ((bits >> 3) & 1));
    // The draw is made on every Step whether or not a desync is wanted, so the forced point
    // changes the score without shifting the random sequence.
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
    // Must equal the number of rows in g_peerTable; another compiled function needs a row and a
    // higher count.
    g_CodeLoad.compiledCount = 1;
    datafile::GameFile g;
    g.header = datafile::Gen8Header{};
    g.header->roomOrder = {0};
    datafile::ObjectEntry o;
    o.name = "o_peer";
    o.managed = 1;
    // The outer list is indexed by event type, so it has to reach EVENT_STEP before that slot is
    // filled.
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
    // An empty vector is the failure signal that the runner turns into status 2.
    if (!testgame::Load(file, testgame::Objects | testgame::Rooms)) return {};
    Room_SetNextInstanceId(100001);
    Code_SetRunning(false);
    Run_SetPendingRoom(ROOM_CODE_NONE);
    g_FrameRate.Init(0);
    Run_Start();
    return file;
}

} // namespace

int RollbackPeerGame_Run(const RollbackPeerConfig& config, int32_t desyncFrame, double timeoutSeconds,
                         RollbackPeerResult* result)
{
    g_desyncFrame = desyncFrame;
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InstanceIdMap_Init();
    Rollback_StaticInit();
    const std::vector<uint8_t> file = LoadPeerGame();
    if (file.empty()) return 2;

    // Index 0 is o_peer, the only object LoadPeerGame writes.
    Rollback_State().playerObjectIndex = 0;
    Rollback_State().useRandomInput = false;
    if (!Rollback_CreateGame(2, true)) return 2;
    auto backend = std::make_unique<RollbackPeerBackend>(&g_RollbackCallbacks, config);
    if (!backend->Open()) return 2;
    // Ownership moves to the session below, so this plain pointer is taken first and used only
    // until Rollback_Reset.
    RollbackPeerBackend* peer = backend.get();
    Rollback_State().session->StartTest(std::move(backend));
    Rollback_State().localPlayerId = config.player;

    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    bool timedOut = false;
    // A desync keeps the loop running after the last confirmed frame until its report is done.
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
    // Results are taken before the linger, so its 0.3 seconds and its datagrams are not counted.
    result->seconds = elapsed();
    result->counts = peer->Counts();
    result->frames = peer->Frame();
    result->confirmed = peer->GetConfirmedFrame();
    result->desyncFrame = peer->DesyncFrame();
    // A little longer, so that the other peer hears the last acknowledgements.
    const double linger = elapsed() + 0.3;
    while (!timedOut && elapsed() < linger)
    {
        Run_Tick();
        usleep(1000);
    }
    // A timeout outranks a desync: one seen but not yet reported when time runs out gives 2, not
    // 3.
    const int status = timedOut ? 2 : (peer->DesyncSeen() ? 3 : 0);
    Rollback_Reset();
    return status;
}
