/*
 * Connects script calls and read-only script variables to one shared rollback state and, once a
 * game exists, to its session object. Definition calls fill that state and are mostly refused once
 * a create or join has marked it created; create then picks a session type, and start, chat, input
 * and info calls work on the result. Settings that may arrive before or after the session are
 * stored in the state and also handed to a live session. Engine-wide flags are taken at the start
 * of create and join, so each path that makes no game has to give them back. Two registration
 * functions publish it all by name.
 */
#include "Function/Function_Rollback.h"

#include <cstring>
#include <string>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Tree.h"
#include "Function/Function_File.h"
#include "Instance/Instance.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Variable/Variable_Access.h"
#include "Variable/Variable_BuiltIn.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"
#include "multiplayer/Rollback_Prefs.h"
#include "multiplayer/Rollback_State.h"
#include "multiplayer/lib/rollback_session.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
// The project's default API host; "api_env=" on the command line replaces it.
std::string& ApiHost()
{
    // Built on the first call and shared by everything that goes through ApiHost(). It holds the
    // host alone; GetRollbackApiServer puts the scheme in front.
    static std::string host = "rollback.quillfire.example";
    return host;
}

// Compared with the upper 32 bits of a reference value. RollbackDefinitionTarget accepts this type
// beside INSTANCE_REF_TYPE.
constexpr int32_t kRollbackObjectRefType = 0x1000000;

// Gives each built-in the same parameter list. Many bodies use only some of the parameters, so
// each is marked maybe_unused to keep the build quiet.
#define ROLLBACK_BUILTIN(name)                                                                        \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] QFLObject* self,                      \
              [[maybe_unused]] QFLObject* other, [[maybe_unused]] int32_t argc,                       \
              [[maybe_unused]] RValue* args)

// The engine-wide flags a create or join sets first, and their undoing when it goes no further.
void RollbackTakeEngine()
{
    // Rollback collisions are switched together with g_RollbackGameOn and only when it changes, so
    // a second create during a game does not enable them twice.
    if (!g_RollbackGameOn)
    {
        Rollback_SetGameOn(true);
        Run_EnableRollbackCollisions();
    }
    // Set on every call, even when the game flag was already on. The definition built-ins test
    // this to decide whether they come too late.
    Rollback_State().created = true;
    Rollback_SetRandomSeedLocked(true);
}
// Undoes the random seed lock, the game flag and the collisions, and can be called when the game
// flag is already off. `created` is not among the things set back.
void RollbackReleaseEngine()
{
    Rollback_SetRandomSeedLocked(false);
    if (g_RollbackGameOn)
    {
        Rollback_SetGameOn(false);
        Run_DisableRollbackCollisions();
    }
}

// Returns void, so a built-in can write `return RollbackMustBeBefore(...)` to raise the error and
// leave in one statement.
void RollbackMustBeBefore(const char* name)
{
    KQError("%s must be called before rollback_create_game and rollback_join_game.", name);
}

// The struct or instance a definition argument names; null when it names none.
QFLObject* RollbackDefinitionTarget(const RValue& value)
{
    // The raw kind word is tested before masking, so a word above 15 gives null even if its masked
    // part would match a case below.
    const uint32_t word = value.kind;
    if (word > 15) return nullptr;
    switch (word & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
            // A number is used as an id for Instance_FindFirst, so the definition is taken from
            // one instance even where several could match.
            return Instance_FindFirst(RValue_ToInt64(&value));
        case VALUE_REF:
        {
            // The type sits in the upper 32 bits and the index in the lower 32: 0x0100000000000007
            // splits into type 0x1000000 and index 7. The cast to unsigned comes first so that the
            // shift brings in zeros, not copies of the sign bit.
            const int32_t type = static_cast<int32_t>(static_cast<uint64_t>(value.v64) >> 32);
            const int32_t index = static_cast<int32_t>(static_cast<uint32_t>(value.v64));
            if (type != INSTANCE_REF_TYPE && type != kRollbackObjectRefType) return nullptr;
            return Instance_FindFirst(index);
        }
        case VALUE_OBJECT:
            // The pointer is passed on as it stands and may be null, which is why callers test the
            // result whatever kind they were given.
            return value.pObj;
        default:
            return nullptr;
    }
}

// The player id of a read: the argument, else the calling instance's "player_id".
bool RollbackPlayerIdOf(QFLObject* self, int32_t argc, RValue* args, const char* call, int32_t* id)
{
    *id = 0;
    // An explicit argument wins, and the instance is not looked at. On failure the id stays 0 and
    // the caller must stop on the false result, since 0 is also a valid player id.
    if (argc >= 1)
    {
        *id = KQGetInt32(args, 0);
        return true;
    }
    // A call can come without an instance, so self is tested before its members are searched.
    const RValue* member = self != nullptr ? self->FindMember("player_id") : nullptr;
    if (member == nullptr)
    {
        KQError("Could not find player_id on this instance, you need to pass it in to %s().", call);
        return false;
    }
    // The conversion is given a local copy rather than the instance's own member. A real is read
    // directly and loses its fraction: 2.9 gives player 2.
    RValue copy = *member;
    *id = static_cast<int32_t>(copy.Kind() == VALUE_REAL ? copy.val : RValue_ToReal(&copy));
    return true;
}

ROLLBACK_BUILTIN(F_RollbackUseManualStart)
{
    if (Rollback_State().created) return RollbackMustBeBefore("rollback_use_manual_start");
    Rollback_State().manualStart = true;
}

ROLLBACK_BUILTIN(F_RollbackUseLateJoin)
{
    if (Rollback_State().created) return RollbackMustBeBefore("rollback_use_late_join");
    Rollback_State().lateJoinAllowed = true;
}

ROLLBACK_BUILTIN(F_RollbackChat)
{
    RollbackManagerState& state = Rollback_State();
    // Only a network session has to be connected first. Local and sync test sessions pass this
    // test at once.
    if (state.sessionType == ROLLBACK_SESSION_NETWORK && !state.connected)
    {
        KQErrorText("Could not call rollback_chat before fully connected to the game. Try waiting for the "
                    "rollback_game_info event.");
        return;
    }
    // Both arguments are optional: without them the message is empty and the recipient is -1.
    const std::string message = argc >= 1 ? KQGetString(args, 0) : "";
    const int32_t recipient = argc >= 2 ? KQGetInt32(args, 1) : -1;
    // With no session the message is dropped without an error.
    if (state.session) state.session->Chat(message.c_str(), recipient);
}

ROLLBACK_BUILTIN(F_RollbackUsePlayerPrefs)
{
    RollbackManagerState& state = Rollback_State();
    if (state.created) return RollbackMustBeBefore("rollback_use_player_prefs");
    // This switch is what the set and get built-ins test first, so it has to be turned on before
    // either of them is of use.
    state.usePlayerPreferences = true;
    // The optional argument becomes the default record, which rollback_get_player_prefs can return
    // until a network game has connected.
    if (argc >= 1) Rollback_EncodePrefs(args[0], &state.defaultPreferences);
}

ROLLBACK_BUILTIN(F_RollbackSetPlayerPrefs)
{
    RollbackManagerState& state = Rollback_State();
    if (!state.usePlayerPreferences)
    {
        KQErrorText("rollback_use_player_prefs must be called before rollback_set_player_prefs.");
        return;
    }
    // Preferences are fixed once the game runs. Between create and start they can still be
    // changed.
    if (state.running)
    {
        KQErrorText("rollback_set_player_prefs has to be called before rollback_start_game.");
        return;
    }
    PlayerPrefsRecord record;
    // Encoding goes into a local record, so a value that cannot be encoded leaves both the session
    // and the stored defaults untouched.
    if (!Rollback_EncodePrefs(argc >= 1 ? args[0] : RValue(), &record)) return;
    // A session that can take preferences now gets them directly, and the defaults are left alone.
    // With no session, or a network one not yet connected, the record replaces the defaults
    // instead.
    if (state.session && (state.sessionType != ROLLBACK_SESSION_NETWORK || state.connected))
    {
        // SetPreferences answers 0 for success; any other answer is raised as a script error.
        if (state.session->SetPreferences(record.bytes, static_cast<uint32_t>(record.length)) != 0)
            KQErrorText("rollback_set_player_prefs failed to set the preferences.");
        return;
    }
    state.defaultPreferences = record;
}

ROLLBACK_BUILTIN(F_RollbackGetPlayerPrefs)
{
    RollbackManagerState& state = Rollback_State();
    if (!state.usePlayerPreferences)
    {
        KQErrorText("rollback_use_player_prefs must be called before rollback_get_player_prefs.");
        return;
    }
    const int32_t id = argc >= 1 ? KQGetInt32(args, 0) : state.localPlayerId;
    // Set before the lookups, so a player with no stored preferences reads as undefined, not as an
    // error.
    result->SetUndefined();
    // Until a network session connects, the local player's own preferences are answered from the
    // defaults. Other ids fall through to the map below.
    if (state.sessionType == ROLLBACK_SESSION_NETWORK && !state.connected && id == state.localPlayerId &&
        state.defaultPreferences.set == 1)
    {
        Rollback_DecodePrefs(state.defaultPreferences, result, false);
        return;
    }
    // Uses find rather than the index operator, so asking about an unknown player does not add an
    // entry for it.
    const auto found = state.preferences.find(id);
    // What the session delivered is read without methods and pointers.
    if (found != state.preferences.end() && found->second.set == 1) Rollback_DecodePrefs(found->second, result, true);
}

ROLLBACK_BUILTIN(F_RollbackDefinePlayer)
{
    RollbackManagerState& state = Rollback_State();
    const int32_t object = KQGetInt32(args, 0);
    // After a create or join, only a call naming the object already stored is let through. Such a
    // repeat can still change the layer name below.
    if (state.created && object != state.playerObjectIndex) return RollbackMustBeBefore("rollback_define_player");
    state.playerObjectIndex = object;
    // The layer is taken only from a string. A second argument of another kind is ignored and the
    // earlier name stays.
    if (argc >= 2 && args[1].Kind() == VALUE_STRING) state.playerLayerName = KQGetString(args, 1);
}

ROLLBACK_BUILTIN(F_RollbackDefineInput)
{
    if (Rollback_State().created) return RollbackMustBeBefore("rollback_define_input");
    if (argc < 1) return;
    // An argument that names no struct or instance gives null, and the call then ends without
    // defining anything or raising an error.
    QFLObject* target = RollbackDefinitionTarget(args[0]);
    if (target != nullptr) RollbackInput_Define(target);
}

ROLLBACK_BUILTIN(F_RollbackDefineMockInput)
{
    if (Rollback_State().created) return RollbackMustBeBefore("rollback_define_mock_input");
    if (argc < 2) return;
    // The player number comes first and the definition second, so the target is looked up from
    // args[1] here, not args[0] as in rollback_define_input.
    const int32_t player = static_cast<int32_t>(RValue_ToReal(&args[0]));
    QFLObject* target = RollbackDefinitionTarget(args[1]);
    if (target != nullptr) RollbackInput_DefineMock(player, target);
}

ROLLBACK_BUILTIN(F_RollbackDefineInputFrameDelay)
{
    RollbackManagerState& state = Rollback_State();
    // There is no `created` test here: the delay can change at any time. It is kept in the state
    // and passed to the session if one exists.
    state.inputFrameDelay = KQGetInt32(args, 0);
    if (state.session) state.session->SetFrameDelay(state.inputFrameDelay);
}

ROLLBACK_BUILTIN(F_RollbackDefineExtraNetworkLatency)
{
    RollbackManagerState& state = Rollback_State();
    // Works like the frame delay: stored first, then applied to a live session.
    state.extraNetworkLatency = KQGetInt32(args, 0);
    if (state.session) state.session->SetExtraLatency(state.extraNetworkLatency);
}

ROLLBACK_BUILTIN(F_RollbackCreateGame)
{
    RollbackManagerState& state = Rollback_State();
    // The flags are taken before any argument is checked, so every exit below that makes no game
    // must call RollbackReleaseEngine.
    RollbackTakeEngine();
    const Instance* caller = Instance_From(self);
    // Only a warning; creation goes on. A call without an instance behind it gives no warning.
    if (caller != nullptr && (caller->m_instanceFlags & INSTANCE_MANAGED) == 0)
        g_ConsoleOutput.Output("Warning: Function rollback_create_game is called from an unmanaged instance.\n");
    const std::string env = Rollback_FindCommandLineValue("api_env");
    // Stored for good, so later reads through Rollback_GetApiHost see the command line's host too.
    if (!env.empty()) ApiHost() = env;
    // A missing argument counts as 0 players and so fails the range test below.
    const int32_t players = argc >= 1 ? KQGetInt32(args, 0) : 0;
    if (players < 1 || players > 4)
    {
        // Nothing will clear the engine flags of a game that is not made.
        RollbackReleaseEngine();
        KQError("rollback_create_game, number of players set to %d but must be in the range 1 to 4.", players);
        return;
    }
    state.numPlayers = players;
    // With one argument the session is a sync test. With a second: (3, true) is a sync test, (1,
    // false) is local and (3, false) is network.
    int32_t type = ROLLBACK_SESSION_SYNC_TEST;
    if (argc >= 2) type = KQGetBool(args, 1) ? ROLLBACK_SESSION_SYNC_TEST
                                              : (players == 1 ? ROLLBACK_SESSION_LOCAL : ROLLBACK_SESSION_NETWORK);
    state.sessionType = type;
    if (argc >= 3) (void)KQGetString(args, 2);
    if (type == ROLLBACK_SESSION_NETWORK)
    {
        // A holder left from an earlier game goes; this one gets none.
        state.session.reset();
        // The frame hook is removed along with the session, so nothing is stepped for a game that
        // is gone, and input goes back to its default before the error is raised.
        Run_SetFrameHook(nullptr);
        RollbackInput_UseDefault();
        RollbackReleaseEngine();
        KQErrorText("Multiplayer rollback is only supported in the lumeria target.");
        return;
    }
    // Only local and sync test games get this far. Rollback_AddPlayerInfo is handed over as the
    // callback that fills in a player's entry.
    Rollback_CreateGame(players, type == ROLLBACK_SESSION_SYNC_TEST, Rollback_AddPlayerInfo);
}

ROLLBACK_BUILTIN(F_RollbackJoinGame)
{
    // Taking and at once releasing leaves the game flag off and the seed unlocked, whatever they
    // were before, while `created` has been set.
    RollbackTakeEngine();
    // No session is made, so no frame hook would ever clear the engine flags.
    RollbackReleaseEngine();
    g_ConsoleOutput.Output("Warning: You can only join multiplayer games in the lumeria target.\n");
    *result = RValue::MakeBool(false);
}

ROLLBACK_BUILTIN(F_RollbackStartGame)
{
    RollbackManagerState& state = Rollback_State();
    // Does nothing without a session, and a second call during a running game does not start it
    // again.
    if (state.session && !state.running) state.session->Start();
}

ROLLBACK_BUILTIN(F_RollbackLeaveGame)
{
    // The game flag and collisions go off at once. The seed lock is released here only when there
    // is no session; otherwise that is left to the frame hook.
    if (g_RollbackGameOn)
    {
        Rollback_SetGameOn(false);
        Run_DisableRollbackCollisions();
    }
    // Without a holder no frame hook runs to release the generator.
    if (!Rollback_State().session) Rollback_SetRandomSeedLocked(false);
    Rollback_RequestLeave();
}

ROLLBACK_BUILTIN(F_RollbackGetInput)
{
    RollbackManagerState& state = Rollback_State();
    // The result is made a null object first, so each early return below leaves that and not an
    // unset value.
    result->kind = VALUE_OBJECT;
    result->pObj = nullptr;
    if (!state.running)
    {
        KQErrorText("Do not read player input before the game has started. Call to rollback_get_input().");
        return;
    }
    int32_t id = 0;
    if (!RollbackPlayerIdOf(self, argc, args, "rollback_get_input", &id)) return;
    // The last argument is true only in a sync test session; local and network sessions pass
    // false.
    RollbackInput_GetStruct(result, id, state.sessionType == ROLLBACK_SESSION_SYNC_TEST);
}

ROLLBACK_BUILTIN(F_RollbackGetInfo)
{
    result->kind = VALUE_OBJECT;
    result->pObj = nullptr;
    if (!Rollback_State().running)
    {
        KQErrorText("Do not read player info before the game has started. Call to rollback_get_info().");
        return;
    }
    int32_t id = 0;
    // Only finds the id. Whether it is in range is checked by Rollback_GetPlayerInfo.
    if (!RollbackPlayerIdOf(self, argc, args, "rollback_get_info", &id)) return;
    Rollback_GetPlayerInfo(id, result);
}

ROLLBACK_BUILTIN(F_RollbackUseRandomInput)
{
    RollbackManagerState& state = Rollback_State();
    // Kept in the state as well as sent to the session, so the choice can be made before a game
    // exists.
    state.useRandomInput = KQGetBool(args, 0);
    if (state.session) state.session->SetRandomInput(state.useRandomInput);
}

ROLLBACK_BUILTIN(F_RollbackDisplayEvents)
{
    // Calling it without an argument turns the display on; turning it off needs an explicit false.
    Rollback_State().displayEvents = argc >= 1 ? KQGetBool(args, 0) : true;
}

ROLLBACK_BUILTIN(F_RollbackSyncOnFrame)
{
    RollbackManagerState& state = Rollback_State();
    if (!state.session)
    {
        *result = RValue::MakeBool(false);
        return;
    }
    // An answer of 0 means accepted, so success is compared with 0 rather than read as a bool.
    // Scripts get true only in that case.
    const int32_t answer = state.session->SyncOnFrame(0);
    // An accepted request makes the manager step the frame again.
    if (answer == 0) state.userSyncMark = 1;
    *result = RValue::MakeBool(answer == 0);
}

#undef ROLLBACK_BUILTIN

// Like the getters after it, this ignores the instance and index it is given, since the value
// belongs to the game as a whole, and returns true.
bool GetRollbackCurrentFrame(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakeInt64(static_cast<int64_t>(Rollback_State().currentFrame));
    return true;
}
bool GetRollbackConfirmedFrame(QFLObject*, int32_t, RValue* out)
{
    // Without a session there is no confirmed frame, and scripts read -1.
    const RollbackManagerState& state = Rollback_State();
    *out = RValue::MakeInt64(state.session ? static_cast<int64_t>(state.session->GetConfirmedFrame()) : -1);
    return true;
}
bool GetRollbackEventId(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakeInt64(static_cast<int64_t>(Rollback_State().eventId));
    return true;
}
bool GetRollbackEventParam(QFLObject*, int32_t, RValue* out)
{
    // Undefined before the first event.
    *out = Rollback_State().eventParam;
    return true;
}
bool GetRollbackGameRunning(QFLObject*, int32_t, RValue* out)
{
    *out = RValue::MakeBool(Rollback_State().running);
    return true;
}
bool GetRollbackApiServer(QFLObject*, int32_t, RValue* out)
{
    // The command line is looked up on each read, so its host shows even before
    // rollback_create_game has stored it.
    const std::string env = Rollback_FindCommandLineValue("api_env");
    const std::string text = "https://" + (env.empty() ? ApiHost() : env);
    RValue_SetString(out, text.c_str());
    return true;
}
} // namespace

void Rollback_SetApiHost(const char* host)
{
    // A null host is stored as an empty string, because a std::string must not be assigned from a
    // null pointer.
    ApiHost() = host != nullptr ? host : "";
}

const std::string& Rollback_GetApiHost()
{
    // This is a reference to the shared string, not a copy: a later Rollback_SetApiHost changes
    // what the holder sees.
    return ApiHost();
}

void Rollback_AddPlayerInfo(int32_t id, bool remote)
{
    // The index operator creates the entry the first time an id is seen. A repeat call resets the
    // text fields and status but keeps avatarSprite, which the sprite test below relies on.
    RollbackPlayerInfo& info = Rollback_State().playerInfo[id];
    info.name = "player " + std::to_string(id);
    info.avatarUrl.clear();
    info.status = "JOINED";
    info.remote = remote;
    info.userId.clear();
    // The entry's sprite is drawn again rather than a new one made per call.
    if (!Sprite_Exists(info.avatarSprite)) info.avatarSprite = Sprite_CreateNew();
    Sprite_SetPlaceholderImage(info.avatarSprite);
}

// Returns what follows the first '=' of the first matching parameter, so "api_env=a=b" gives
// "a=b". No match gives an empty string, which callers treat as not set.
std::string Rollback_FindCommandLineValue(const char* name)
{
    if (name == nullptr) return "";
    const size_t length = std::strlen(name);
    const int32_t count = GetParameterCount();
    // Starts at 1 because parameter 0 is the program itself.
    for (int32_t i = 1; i < count; ++i)
    {
        char* parameter = GetParameterString(i);
        if (parameter == nullptr) continue;
        // The text is copied and the parameter freed before any test, so none of the `continue`
        // paths below can leak it.
        std::string text = parameter;
        MEM_FREE(parameter);
        if (text.size() < length || text.compare(0, length, name) != 0) continue;
        const size_t equals = text.find('=');
        // A parameter that starts with the name but has no '=' is passed over, and the search goes
        // on with the next one.
        if (equals == std::string::npos) continue;
        return text.substr(equals + 1);
    }
    return "";
}

void Rollback_GetPlayerInfo(int32_t id, RValue* out)
{
    const RollbackManagerState& state = Rollback_State();
    // The struct is put into the result before the checks, so both error paths below leave an
    // empty struct there.
    QFLObject* info = Rollback_NewPlainStruct(out);
    // Valid ids run from 0 to numPlayers - 1: in a game of 4, id 3 passes and id 4 is an error.
    if (id < 0 || id >= state.numPlayers)
    {
        KQError("Info player_id %d is out of range.", id);
        return;
    }
    const auto found = state.playerInfo.find(id);
    if (found == state.playerInfo.end())
    {
        if (state.numPlayers != 1 && state.sessionType != ROLLBACK_SESSION_SYNC_TEST)
        {
            KQError("Failed to get user info for player_id %d.", id);
            return;
        }
        // No entry: the local name, no avatar, a user.
        const std::string name = "local player " + std::to_string(id);
        info->SetMemberString("player_name", name.c_str(), 0);
        info->SetMemberString("player_avatar_url", "", 0);
        // No sprite exists for this player, so the member holds -1. The same five members are set
        // as for a real entry, so scripts can read either struct alike.
        info->SetMemberReal("player_avatar_sprite", -1, 0);
        info->SetMemberString("player_type", "User", 0);
        info->SetMemberString("player_user_id", "", 0);
        return;
    }
    const RollbackPlayerInfo& entry = found->second;
    info->SetMemberString("player_name", entry.name.c_str(), 0);
    info->SetMemberString("player_avatar_url", entry.avatarUrl.c_str(), 0);
    info->SetMemberReal("player_avatar_sprite", entry.avatarSprite, 0);
    // Only the remote flag decides the type: "Guest" for a remote player, "User" for a local one.
    info->SetMemberString("player_type", entry.remote ? "Guest" : "User", 0);
    info->SetMemberString("player_user_id", entry.userId.c_str(), 0);
}

// The built-ins sit in an unnamed namespace, so scripts can reach them only through these entries.
// A new built-in needs a line here as well.
void Rollback_RegisterFunctions()
{
    Code_Function_Add("rollback_use_manual_start", F_RollbackUseManualStart, 0);
    Code_Function_Add("rollback_use_late_join", F_RollbackUseLateJoin, 0);
    Code_Function_Add("rollback_chat", F_RollbackChat, 2);
    Code_Function_Add("rollback_use_player_prefs", F_RollbackUsePlayerPrefs, 1);
    Code_Function_Add("rollback_set_player_prefs", F_RollbackSetPlayerPrefs, 1);
    Code_Function_Add("rollback_get_player_prefs", F_RollbackGetPlayerPrefs, 1);
    Code_Function_Add("rollback_define_player", F_RollbackDefinePlayer, 1);
    Code_Function_Add("rollback_define_input", F_RollbackDefineInput, 1);
    Code_Function_Add("rollback_define_mock_input", F_RollbackDefineMockInput, 1);
    Code_Function_Add("rollback_define_input_frame_delay", F_RollbackDefineInputFrameDelay, 1);
    Code_Function_Add("rollback_define_extra_network_latency", F_RollbackDefineExtraNetworkLatency, 1);
    Code_Function_Add("rollback_create_game", F_RollbackCreateGame, 1);
    Code_Function_Add("rollback_join_game", F_RollbackJoinGame, 1);
    Code_Function_Add("rollback_start_game", F_RollbackStartGame, 1);
    Code_Function_Add("rollback_leave_game", F_RollbackLeaveGame, 1);
    Code_Function_Add("rollback_get_input", F_RollbackGetInput, 1);
    Code_Function_Add("rollback_get_info", F_RollbackGetInfo, 1);
    Code_Function_Add("rollback_use_random_input", F_RollbackUseRandomInput, 1);
    Code_Function_Add("rollback_display_events", F_RollbackDisplayEvents, 1);
    Code_Function_Add("rollback_sync_on_frame", F_RollbackSyncOnFrame, 1);
}

// Publishes the getters as script variables. They read the state when asked, so nothing has to be
// registered again when a game starts or ends.
void Rollback_RegisterVariables()
{
    Variable_BuiltIn_Add("rollback_current_frame", GetRollbackCurrentFrame, nullptr, false);
    Variable_BuiltIn_Add("rollback_confirmed_frame", GetRollbackConfirmedFrame, nullptr, false);
    Variable_BuiltIn_Add("rollback_event_id", GetRollbackEventId, nullptr, false);
    Variable_BuiltIn_Add("rollback_event_param", GetRollbackEventParam, nullptr, false);
    Variable_BuiltIn_Add("rollback_game_running", GetRollbackGameRunning, nullptr, false);
    Variable_BuiltIn_Add("rollback_api_server", GetRollbackApiServer, nullptr, false);
}
