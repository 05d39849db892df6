/*
 * Handles one session event at a time: the fields are checked first, then a switch by code updates
 * the record from Rollback_State and fills a parameter struct, and the tail hands that struct to
 * the scripts. Two codes carry the start of a game: 1009 fixes the player's number, the player
 * count and the starting frame, and 1003 sets the game running from those values. The map
 * playerObjects links the cases, since connecting enters a player there, disconnecting removes it,
 * and the readiness test walks its keys.
 */
#include "multiplayer/Rollback_Events.h"

#include <cstring>
#include <string>

#include "Code/Code_Error.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Destroy.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "Support/Support_Timing.h"
#include "Collision/Collision_Tree.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/Rollback_Manager.h"
#include "multiplayer/Rollback_Prefs.h"
#include "multiplayer/Rollback_State.h"
#include "multiplayer/lib/rollback_session.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
// The event type that goes with ROLLBACK_EVENT_SESSION as subtype in PerformEventOnAll.
constexpr int32_t kRollbackEventOther = 7;

// The event's fields are trusted by nothing below: a player outside 0..3 (or outside the player
// count once known), a player count outside 1..4, a preferences length outside 0..800 or a wait
// outside 0..600 frames is malformed. Texts are not checked here: they are read cut to their
// record's size (SessionEventText).
bool SessionEventWellFormed(const RollbackEvent& event, int32_t numPlayers)
{
    // With a player count of 2, player 2 is rejected; while the count is still below 1, players
    // 0..3 pass.
    const int32_t limit = numPlayers >= 1 ? numPlayers : 4;
    auto playerOk = [limit](int32_t player) { return player >= 0 && player < limit; };
    switch (event.code)
    {
    case 1000:
    case 1001:
    case 1002:
    case 1004:
    case 1006:
    case 1007:
    case 1016:
        return playerOk(event.numbers.first);
    case 1005:
        return event.numbers.first >= 0 && event.numbers.first <= 600;
    // Code 1009 brings its own player count, so the player is measured against that and not
    // against the count held so far: player 2 of 3 passes even if the record still says 2.
    case 1009:
        return event.numbers.second >= 1 && event.numbers.second <= 4 && event.numbers.first >= 0 &&
               event.numbers.first < event.numbers.second;
    // The recipient is left unchecked: -1 stands for everyone, and the number is only printed and
    // passed on, not used as an index.
    case 1013:
        return playerOk(event.chat.sender);
    case 1014:
        return playerOk(event.preferences.player) && event.preferences.length >= 0 &&
               event.preferences.length <= ROLLBACK_PREFERENCES_MAX;
    default:
        return true;
    }
}

// An event's text up to its zero byte, and never more than `limit` characters: a producer that
// left out the zero byte cannot make the reader run past the record.
std::string SessionEventText(const char* text, size_t limit)
{
    return std::string(text, strnlen(text, limit));
}

// Looks the player up with find, so a status for an unknown player is dropped and adds no entry to
// the map that Rollback_PlayersReady reads.
void SetRollbackPlayerStatus(int32_t player, const char* status)
{
    RollbackManagerState& state = Rollback_State();
    const auto found = state.playerInfo.find(player);
    if (found != state.playerInfo.end()) found->second.status = status;
}

// Sets two flags and nothing else; the session and the player maps stay as they are, so the caller
// can still raise its script event afterwards.
void FinishRollbackGame()
{
    Rollback_State().leaving = true;
    Rollback_State().running = false;
}
} // namespace

// The check uses the player count from before the event, as code 1009 may replace it further down.
// Codes the switch doesn't know pass the check and are still raised, with an empty struct.
int32_t Rollback_OnSessionEvent(const RollbackEvent* event)
{
    RollbackManagerState& state = Rollback_State();
    if (event == nullptr) return 1;
    if (!SessionEventWellFormed(*event, state.numPlayers))
    {
        g_ConsoleOutput.Output("Ignored malformed rollback event %d.\n", event->code);
        return 1;
    }
    RValue param;
    // The struct belongs to param, and members is just a way into it; what the cases set through
    // it reaches the scripts when param is handed over at the end.
    QFLObject* members = Rollback_NewPlainStruct(&param);
    // This is a player only for the codes whose check treats it as one: 1005 reads the same number
    // as frames, and 1013 and 1014 take the player from their own fields.
    const int32_t player = event->numbers.first;
    bool raise = true;
    switch (event->code)
    {
    case 1000:
        g_ConsoleOutput.Output("Connected to player %d.\n", player);
        members->SetMemberReal("player_id", player, 0);
        // -1 means the player is known but has no instance yet. Code 1004 tests for it before
        // looking up an id.
        state.playerObjects[player] = -1;
        break;
    case 1001:
    {
        const int32_t count = event->numbers.second;
        const int32_t total = event->numbers.third;
        // The line is printed for the first step only, with the share of one step: a total of 5
        // prints 20%. A total of 0 prints 0 and avoids the division. The scripts get count and
        // total at each step.
        if (count == 1)
            g_ConsoleOutput.Output("Synchronizing with player %d, progress: %d%%\n", player, total != 0 ? 100 / total : 0);
        members->SetMemberReal("player_id", player, 0);
        members->SetMemberReal("count", count, 0);
        members->SetMemberReal("total", total, 0);
        break;
    }
    case 1002:
        g_ConsoleOutput.Output("Synchronized with player %d.\n", player);
        members->SetMemberReal("player_id", player, 0);
        break;
    case 1003:
    {
        raise = false;
        g_ConsoleOutput.Output("Game is running! You are player %u.\n", static_cast<uint32_t>(state.localPlayerId));
        // The assignment would overwrite an id already held for this player, so a late joiner's
        // entry is left alone.
        if (!state.joinedLate) state.playerObjects[state.localPlayerId] = -1;
        if (state.sessionType == ROLLBACK_SESSION_SYNC_TEST)
            for (int32_t i = 0; i < state.numPlayers; ++i) state.playerObjects[i] = -1;
        // These two session types get their input blocks sized here, once numPlayers is known;
        // code 1009 does the same on its own path.
        if (state.sessionType == ROLLBACK_SESSION_LOCAL || state.sessionType == ROLLBACK_SESSION_SYNC_TEST)
            RollbackInput_Resize(state.numPlayers);
        state.running = true;
        Run_SetRollbackFrame(static_cast<int64_t>(state.currentFrame));
        if (!state.joinedLate)
        {
            // Code 1009 has seeded already. Seeding again at the start discards the effect of
            // numbers drawn in between, so equal seeds give equal sequences from the first frame.
            // A late joiner skips this, as it enters a game already under way.
            Random_SetSeed(static_cast<uint32_t>(state.randomSeed));
            InstanceIterator it;
            InstanceIterator::Position at = it.Start(-3, nullptr, nullptr, false);
            for (QFLObject* object = it.Current(at); object != nullptr; it.Next(&at), object = it.Current(at))
            {
                Instance* instance = Instance_From(object);
                // Animations restart at image 0 just for managed instances with both bits of
                // 0x100001 clear; the others keep their image.
                if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_MANAGED) != 0 &&
                    (instance->m_instanceFlags & 0x100001u) == 0)
                    instance->image_index = 0;
            }
        }
        break;
    }
    case 1004:
    {
        g_ConsoleOutput.Output("Disconnected from player %u.\n", static_cast<uint32_t>(player));
        members->SetMemberReal("player_id", player, 0);
        const auto found = state.playerObjects.find(player);
        if (found != state.playerObjects.end())
        {
            const int32_t id = found->second;
            // The id is copied first because erasing ends the iterator. The entry goes before the
            // instance does, so code run by the destruction already finds the player gone. A
            // second disconnect finds no entry and destroys nothing.
            state.playerObjects.erase(found);
            Instance* instance = id != -1 ? Instance_From(InstanceIdMap_Find(id)) : nullptr;
            if (instance != nullptr) Instance_Destroy(instance, true, false);
        }
        SetRollbackPlayerStatus(player, "DISCONNECTED");
        break;
    }
    case 1005:
    {
        raise = false;
        const double rate = g_FrameRate.Get();
        // Frames become microseconds: 30 frames at a rate of 60 give 30000000 / 60 = 500000, half
        // a second from now. A rate of 0 or less sets the deadline to the present time.
        const int64_t wait = static_cast<int64_t>(event->numbers.first) * 1000000;
        state.waitDeadline = Timing_GetTime() + (rate > 0 ? static_cast<int64_t>(wait / rate) : 0);
        break;
    }
    case 1006:
        g_ConsoleOutput.Output("Connection to player %u interrupted, timeout: %d\n", static_cast<uint32_t>(player),
                               event->numbers.second);
        members->SetMemberReal("player_id", player, 0);
        members->SetMemberReal("timeout", event->numbers.second, 0);
        // Only the status text changes; the player keeps its entry and its instance, so code 1007
        // has nothing to rebuild.
        SetRollbackPlayerStatus(player, "INTERRUPTED");
        break;
    case 1007:
        g_ConsoleOutput.Output("Connection to player %u resumed.\n", static_cast<uint32_t>(player));
        members->SetMemberReal("player_id", player, 0);
        SetRollbackPlayerStatus(player, "RESUMED");
        break;
    case 1008:
        g_ConsoleOutput.Output("Game is full!\n");
        FinishRollbackGame();
        break;
    case 1009:
        g_ConsoleOutput.Output("Server says you are player %d of total %d players.\n", player, event->numbers.second);
        members->SetMemberReal("player_id", player, 0);
        members->SetMemberReal("num_players", event->numbers.second, 0);
        Random_SetSeed(static_cast<uint32_t>(state.randomSeed));
        state.currentFrame = 0;
        // A negative third number means a game from frame 0. Zero or more is the frame to join at
        // and marks the player as late, which makes code 1003 skip the seeding and the animation
        // restart.
        if (event->numbers.third >= 0)
        {
            state.currentFrame = static_cast<uint64_t>(event->numbers.third);
            state.joinedLate = true;
        }
        state.localPlayerId = player;
        state.numPlayers = event->numbers.second;
        state.connected = true;
        if (state.session)
        {
            state.session->SetFrameDelay(state.inputFrameDelay);
            state.session->SetExtraLatency(state.extraNetworkLatency);
            // Default preferences go to the session only when the feature is on and a record has
            // been set.
            if (state.usePlayerPreferences && state.defaultPreferences.set != 0)
                state.session->SetPreferences(state.defaultPreferences.bytes,
                                              static_cast<uint32_t>(state.defaultPreferences.length));
        }
        // Must follow the assignment of numPlayers. The bytes per player come from the input
        // definition, so that has to be in place by now as well.
        RollbackInput_Resize(state.numPlayers);
        break;
    case 1010:
        g_ConsoleOutput.Output("Client version unsupported\n");
        FinishRollbackGame();
        break;
    case 1011:
        g_ConsoleOutput.Output("Unsupported protocol version. Error: %s\n",
                               SessionEventText(event->error1011.text, ROLLBACK_ERROR_TEXT_MAX).c_str());
        FinishRollbackGame();
        break;
    case 1012:
        g_ConsoleOutput.Output("The game has ended. Error: %s\n",
                               SessionEventText(event->error1012.text, ROLLBACK_ERROR_TEXT_MAX).c_str());
        if (g_RollbackGameOn)
        {
            Rollback_SetGameOn(false);
            Run_DisableRollbackCollisions();
        }
        FinishRollbackGame();
        break;
    case 1013:
    {
        const std::string text = SessionEventText(event->chat.text, ROLLBACK_CHAT_MAX);
        // A recipient of -1 changes the console wording only; the scripts receive the -1 in "to".
        if (event->chat.recipient == -1)
            g_ConsoleOutput.Output("Received chat message from player %d to everyone: \"%s\".\n", event->chat.sender,
                                   text.c_str());
        else
            g_ConsoleOutput.Output("Received chat message from player %d to %d: \"%s\".\n", event->chat.sender,
                                   event->chat.recipient, text.c_str());
        members->SetMemberString("message", text.c_str(), 0);
        members->SetMemberReal("from", event->chat.sender, 0);
        members->SetMemberReal("to", event->chat.recipient, 0);
        break;
    }
    case 1014:
    {
        const int32_t who = event->preferences.player;
        g_ConsoleOutput.Output("Preferences set for player %d.\n", who);
        PlayerPrefsRecord record;
        record.length = event->preferences.length;
        record.set = 1;
        // The length was checked against 0..ROLLBACK_PREFERENCES_MAX before the switch, which
        // bounds this copy. A later record for the same player replaces the earlier one.
        std::memcpy(record.bytes, event->preferences.bytes, static_cast<size_t>(record.length));
        state.preferences[who] = record;
        RValue decoded;
        Rollback_DecodePrefs(record, &decoded, true);
        members->SetMemberValue("preferences", &decoded, 0);
        members->SetMemberReal("player_id", who, 0);
        break;
    }
    case 1015:
        g_ConsoleOutput.Output("Latency too high, not allowed to join game.\n");
        FinishRollbackGame();
        break;
    case 1016:
    {
        g_ConsoleOutput.Output("Player %d joined the game.\n", player);
        const char* name = state.playerLayerName.empty() ? "Instances" : state.playerLayerName.c_str();
        // Without a current room the layer counts as missing and takes the same error path.
        CLayer* layer = Run_Room != nullptr ? Layer_FindByName(Run_Room, name) : nullptr;
        if (layer == nullptr)
        {
            // The layer error is a script error; the session event is still raised.
            try
            {
                KQErrorText("Could not get the layer to create players. You should pass layer name to the "
                            "rollback_define_player function or create Instances layer.");
            }
            catch (...)
            {
                // If the error throws, the common tail is not reached, so the event is raised here
                // before the exception goes on. If it returns, the tail raises it. Either way the
                // scripts get it once.
                state.eventId = static_cast<uint64_t>(event->code);
                Rollback_SetEventParam(param);
                PerformEventOnAll(kRollbackEventOther, ROLLBACK_EVENT_SESSION);
                throw;
            }
        }
        else
        {
            Rollback_CreatePlayerObject(layer, player);
        }
        break;
    }
    default:
        break;
    }
    if (raise)
    {
        // The code and the parameter must be in place before the event is performed, since the
        // scripts run inside that call.
        state.eventId = static_cast<uint64_t>(static_cast<uint32_t>(event->code));
        Rollback_SetEventParam(param);
        PerformEventOnAll(kRollbackEventOther, ROLLBACK_EVENT_SESSION);
    }
    return 1;
}

// True when the game is running or no player is expected. Otherwise each expected player needs an
// info record with a loaded avatar; the instance ids play no part, so -1 is no obstacle.
bool Rollback_PlayersReady()
{
    const RollbackManagerState& state = Rollback_State();
    if (state.running || state.playerObjects.empty()) return true;
    if (state.playerInfo.empty()) return false;
    for (const auto& [player, instance] : state.playerObjects)
    {
        const auto info = state.playerInfo.find(player);
        if (info == state.playerInfo.end()) return false;
        if (!Sprite_Exists(info->second.avatarSprite)) return false;
        const CSprite* sprite = Sprite_Data(info->second.avatarSprite);
        // A sprite of 1 by 1 counts as an avatar that is not there yet; 64 by 1 would pass.
        if (sprite == nullptr || (sprite->width == 1 && sprite->height == 1)) return false;
    }
    return true;
}
