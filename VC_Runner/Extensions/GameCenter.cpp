/*
 * Plays a game service from a local store and answers the game through Social event maps. Most
 * requests copy their arguments into a step, queue it as a job and return whether it was queued;
 * the step later checks for an injected failure, reads or changes the store, and posts the result.
 * No step captures the extension object, only values and the shared conflict list. That list
 * carries saved games from a fetch to a later conflict resolution. Apart from requests, the list
 * of live objects lets the frame tick report saved games changed outside.
 */
#include "Extensions/GameCenter.h"

#include <json-c/json.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "App/OS_Device.h"
#include "App/OS_Log.h"
#include "Extensions/LocalServices.h"
#include "Platform/JobManager.h"
#include "Support/DS_EventMaps.h"

namespace
{
// Names the setting that lists the request kinds to fail, such as "save" or "submit"; each step
// asks for its own kind.
constexpr const char* kGameCenterFailSetting = "GameServiceFail";
// Marks the local player's scores in the store. Entries kept under another id would no longer
// match in IsGameCenterLocalPlayer, and a new submit would add a second entry beside them.
constexpr const char* kGameCenterLocalPlayerId = "local-player";
constexpr double kGameCenterDaySeconds = 86400;

// How a request ended, as its event's outcome keys report it.
struct GameCenterOutcome
{
    // A default-made outcome is a success, which is why the helpers below return {} for it; code
    // and message count only when this is true.
    bool failed = false;
    double code = 0;
    std::string message;
};

GameCenterOutcome GameCenterFailure(double code, std::string message)
{
    return GameCenterOutcome{true, code, std::move(message)};
}

// The injected failure of a request kind, or success.
GameCenterOutcome GameCenterInjected(const char* kind)
{
    // With "save" in the list, saving fails with the injected error while a fetch goes on as
    // usual.
    if (!LocalServices_ListHas(kGameCenterFailSetting, kind)) return {};
    return GameCenterFailure(GAME_CENTER_ERROR_INJECTED,
                             std::string("The request failed as the setting GameServiceFail asks (") + kind + ").");
}

// Turns the result of a store write into an outcome, so that a failed write reaches the game as an
// error event.
GameCenterOutcome GameCenterWritten(bool written)
{
    if (written) return {};
    return GameCenterFailure(GAME_CENTER_ERROR_NOT_WRITTEN, "The game service's data could not be written.");
}

// One event map under construction; posted as a Social event by Post.
class GameCenterEvent
{
  public:
    // The map is made before the body runs, so the type can be added at once and every event
    // carries it.
    explicit GameCenterEvent(const char* type) : m_map(Ext_DsMapCreate()) { Text("type", type); }
    // Destroys a map that was built but not posted; after Post the handle is -1 and nothing is
    // left to do here.
    ~GameCenterEvent()
    {
        if (m_map >= 0) DsMap_Destroy(m_map);
    }
    // Two copies would hold the same handle, and the map would be posted or destroyed twice.
    GameCenterEvent(const GameCenterEvent&) = delete;
    GameCenterEvent& operator=(const GameCenterEvent&) = delete;

    void Real(const char* key, double value)
    {
        // A negative handle means there is no map, either because none could be made or because it
        // was already posted; the value is then dropped.
        if (m_map >= 0) Ext_DsMapAddReal(m_map, key, value);
    }
    void Text(const char* key, const std::string& text)
    {
        if (m_map >= 0) Ext_DsMapAddString(m_map, key, text.c_str());
    }
    // Writes "success" as 1 or 0. The two error keys exist only on a failure, so a reader has to
    // look at "success" first.
    void Outcome(const GameCenterOutcome& outcome)
    {
        Real("success", outcome.failed ? 0 : 1);
        if (!outcome.failed) return;
        Real("error_code", outcome.code);
        Text("error_message", outcome.message);
    }
    void Post()
    {
        // Posting hands the map over, so the handle is cleared right after. A second Post, or a
        // value added later, then does nothing.
        if (m_map >= 0) AsyncEvent_PostSocial(m_map);
        m_map = -1;
    }

  private:
    // The map's handle while this object owns it, negative otherwise.
    int32_t m_map;
};

void RunGameCenterCompletion(void* data)
{
    // Takes over the function that QueueGameCenterCompletion allocated, so that it is freed once
    // the step has run, even if the step throws.
    std::unique_ptr<std::function<void()>> step(static_cast<std::function<void()>*>(data));
    (*step)();
}

// Runs the step on the main thread in the next frame's job pass; false when it cannot be queued.
bool QueueGameCenterCompletion(std::function<void()> step)
{
    // Starts a job manager when none exists yet, so a request does not depend on the engine having
    // made one before.
    JobManager* jobs = g_JobManager != nullptr ? g_JobManager : JobManager_Start();
    // The job carries a plain pointer and runs after this call has returned, so the step has to
    // live on the heap.
    auto* queued = new std::function<void()>(std::move(step));
    // A result of 0 or more means the job was accepted and RunGameCenterCompletion will free the
    // step; otherwise it is still owned here and deleted below.
    if (jobs != nullptr && jobs->AddJob(RunGameCenterCompletion, queued, -1, nullptr, 0, true) >= 0) return true;
    delete queued;
    OS_Log("KQGameCenter: the request could not be queued");
    return false;
}

double GameCenterNow()
{
    using namespace std::chrono;
    // Seconds since 1970 with their fraction, the unit of the dates kept in the store.
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// A flag argument: true above 0.5.
bool GameCenterFlag(double value)
{
    // Exactly 0.5 counts as false, and so does NaN, since a comparison with it is false.
    return value > 0.5;
}

// A real truncated to an integer in [low, high]; `other` for anything else (NaN included).
int32_t GameCenterChoice(double value, int32_t low, int32_t high, int32_t other)
{
    // NaN and the infinities are sorted out first, as they have no integer to truncate to.
    if (!std::isfinite(value)) return other;
    const double truncated = std::trunc(value);
    // The range is checked on the double, before the cast, because converting a value that does
    // not fit an int32_t is undefined. With the range 0 to 2, 2.9 gives 2, -0.5 gives 0 and 3
    // gives `other`.
    return truncated >= low && truncated <= high ? static_cast<int32_t>(truncated) : other;
}

// The alias setting also serves as the display name, and both ids take the same constant.
GameServicePlayer GameCenterLocalPlayer()
{
    GameServicePlayer player;
    player.alias = LocalServices_Setting("GameServiceAlias", "Player");
    player.displayName = player.alias;
    player.gamePlayerID = kGameCenterLocalPlayerId;
    player.teamPlayerID = kGameCenterLocalPlayerId;
    return player;
}

bool IsGameCenterLocalPlayer(const GameServicePlayer& player)
{
    // Compares the id and not the alias, so a player whose alias setting changed is still
    // recognised. A player without an id does not match.
    return player.gamePlayerID && *player.gamePlayerID == kGameCenterLocalPlayerId;
}

// The JSON text of an object or list (the object is released); "{}" when it cannot be written.
std::string GameCenterJSON(json_object* object)
{
    // The text belongs to the JSON object, so it is copied into `out` before the object is
    // released; the other order would read freed memory.
    const char* text = object != nullptr ? json_object_to_json_string_ext(object, JSON_C_TO_STRING_PLAIN) : nullptr;
    std::string out = text != nullptr ? text : "{}";
    if (object != nullptr) json_object_put(object);
    return out;
}

// The player's object: its fields in order, up to the first one missing.
std::string GameCenterPlayerJSON(const GameServicePlayer& player)
{
    json_object* object = json_object_new_object();
    // The "playerID" key is written with an empty text for each player that has the two fields
    // before it. The table below keeps a pointer to this local, so it must live until the loop
    // ends.
    const std::optional<std::string> empty = std::string();
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"alias", &player.alias},
        {"displayName", &player.displayName},
        {"playerID", &empty},
        {"gamePlayerID", &player.gamePlayerID},
        {"teamPlayerID", &player.teamPlayerID},
    };
    for (const auto& [key, value] : fields)
    {
        // Stops instead of skipping: a player without a gamePlayerID gets alias, displayName and
        // playerID, but no teamPlayerID even if that one is set.
        if (!*value) break;
        json_object_object_add(object, key, json_object_new_string((*value)->c_str()));
    }
    return GameCenterJSON(object);
}

// The caller owns the returned object and either adds it to a parent or passes it to
// GameCenterJSON, which releases it. The game's data is left out, and the date stays in seconds
// since 1970, unlike the achievements' day numbers.
json_object* GameCenterSavedGameDic(const GameServiceSavedGame& game)
{
    json_object* object = json_object_new_object();
    json_object_object_add(object, "deviceName", json_object_new_string(game.deviceName.c_str()));
    json_object_object_add(object, "modificationDate", json_object_new_double(game.modificationDate));
    json_object_object_add(object, "name", json_object_new_string(game.name.c_str()));
    return object;
}

std::string GameCenterSavedGameJSON(const GameServiceSavedGame& game)
{
    return GameCenterJSON(GameCenterSavedGameDic(game));
}

// Builds one list item per stored achievement. The list is written here rather than by
// GameCenterJSON, so that the fallback text is an empty list and not an empty object.
std::string GameCenterAchievementArrayJSON(const std::vector<GameServiceAchievement>& achievements)
{
    json_object* list = json_object_new_array();
    // Every achievement in the store is the local player's, so the text is made once. It goes into
    // each item as a string holding JSON, which the reader has to parse again.
    const std::string player = GameCenterPlayerJSON(GameCenterLocalPlayer());
    for (const GameServiceAchievement& a : achievements)
    {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "identifier", json_object_new_string(a.identifier.c_str()));
        json_object_object_add(item, "percentComplete", json_object_new_double(a.percentComplete));
        // Completion is not stored but derived from the progress: 100 is complete, 99.9 is not.
        json_object_object_add(item, "isCompleted", json_object_new_boolean(a.percentComplete >= 100));
        json_object_object_add(item, "showsCompletionBanner", json_object_new_boolean(a.showsCompletionBanner));
        json_object_object_add(item, "player", json_object_new_string(player.c_str()));
        json_object_object_add(item, "lastReportedDate", json_object_new_double(GameCenter_DayNumber(a.lastReportedDate)));
        json_object_array_add(list, item);
    }
    const char* text = json_object_to_json_string_ext(list, JSON_C_TO_STRING_PLAIN);
    std::string out = text != nullptr ? text : "[]";
    // Releasing the list releases its items too, since adding an item handed it over.
    json_object_put(list);
    return out;
}

std::string GameCenterDeviceName()
{
    return LocalServices_Setting("GameServiceDeviceName", "Local device");
}

// A leaderboard load's request.
struct GameCenterLoad
{
    std::string id;
    // The id that Leaderboard_LoadGeneric returned to the game. The event repeats it as "id", so
    // that the game can tell which load was answered.
    double asyncId;
    double timeScope;
    double rangeStart;
    // Despite its name this is used as the number of ranks wanted, not as the last rank.
    double rangeEnd;
    // 1 takes the friends only; a value that does not truncate to 1 takes all players.
    double playerScope;
};

// The six values of a leaderboard entry under keys formatted with `index` (or the local_ keys).
void AddGameCenterEntry(GameCenterEvent& event, const char* prefix, const GameServiceEntry* entry, int64_t rank)
{
    // The prefix must contain "%s", which is replaced by the value's name: "entry_%s_0" with
    // "rank" becomes "entry_rank_0", and "local_%s" becomes "local_rank".
    const std::string p = prefix;
    const auto key = [&](const char* what) {
        const size_t at = p.find("%s");
        return p.substr(0, at) + what + p.substr(at + 2);
    };
    // A null entry still writes all six keys, with -1, an empty text or "{}", so the game finds
    // the same keys whether or not there is an entry.
    event.Real(key("context").c_str(), entry != nullptr ? static_cast<double>(entry->context) : -1);
    event.Real(key("date").c_str(), entry != nullptr ? GameCenter_DayNumber(entry->date) : -1);
    // The rank comes from the caller because an entry does not store one; it depends on the scopes
    // of the load.
    event.Real(key("rank").c_str(), entry != nullptr ? static_cast<double>(rank) : -1);
    event.Real(key("score").c_str(), entry != nullptr ? static_cast<double>(entry->score) : -1);
    // Written from the integer itself, so all digits survive even where the double under "score"
    // has to round, beyond 2^53.
    event.Text(key("formatted_score").c_str(), entry != nullptr ? std::to_string(entry->score) : "");
    event.Text(key("info").c_str(), entry != nullptr ? GameCenterPlayerJSON(entry->player) : "{}");
}

// Builds the whole answer of a load in one event: the request repeated, the leaderboard's facts,
// the outcome, the local player's entry and the entries of the range.
void PostGameCenterLoad(const GameCenterLoad& load)
{
    GameCenterEvent event("GameCenter_Leaderboard_Load");
    // The request goes in before anything can fail, so a failed load can be matched to its call as
    // well.
    event.Text("leaderboard_id", load.id);
    event.Real("id", load.asyncId);
    event.Real("time_scope", load.timeScope);
    event.Real("range_start", load.rangeStart);
    event.Real("range_end", load.rangeEnd);
    event.Real("player_scope", load.playerScope);

    // The board, the ranked list and the local entry below all point into this copy, so it must
    // stay alive and unchanged until the event is complete.
    GameServiceStore store = GameServiceLocal_Read();
    GameCenterOutcome outcome = GameCenterInjected("load");
    const GameServiceLeaderboard* board = GameServiceLocal_FindLeaderboard(store, load.id);
    if (!outcome.failed && board == nullptr)
        outcome = GameCenterFailure(GAME_CENTER_ERROR_INVALID, "The game service has no leaderboard \"" + load.id + "\".");
    // An injected failure may come with a board that does exist. Dropping it makes every value
    // below take its failure form, and the ranked list stays empty.
    if (outcome.failed) board = nullptr;

    event.Text("leaderboard_title", board != nullptr ? board->title : "");
    event.Text("leaderboard_group", board != nullptr ? board->group : "");
    event.Real("leaderboard_type", board != nullptr ? 0 : -1);
    event.Real("leaderboard_start_date", -1);
    event.Real("leaderboard_next_start_date", -1);
    event.Real("leaderboard_duration", board != nullptr ? 0 : -1);
    event.Outcome(outcome);

    // The players the scopes take, best score first (an earlier date first among equal scores).
    std::vector<const GameServiceEntry*> ranked;
    if (board != nullptr)
    {
        // 0 is the last day, 1 the last seven days and 2 all time; anything else is read as 0.
        const int32_t timeScope = GameCenterChoice(load.timeScope, 0, 2, 0);
        // The span is counted back from this moment and not from midnight: time scope 1 goes back
        // 7 * 86400 = 604800 seconds. Minus infinity lets every finite date through.
        const double since = timeScope == 2 ? -INFINITY : GameCenterNow() - kGameCenterDaySeconds * (timeScope == 1 ? 7 : 1);
        // The store knows no friends, so this scope leaves only the local player's own entry.
        const bool friendsOnly = GameCenterChoice(load.playerScope, 1, 1, 0) == 1;
        for (const GameServiceEntry& entry : board->entries)
            if (entry.date >= since && (!friendsOnly || IsGameCenterLocalPlayer(entry.player))) ranked.push_back(&entry);
        // Being stable, the sort keeps the store's order for entries equal in both score and date,
        // so repeated loads of the same entries give the same ranks.
        std::stable_sort(ranked.begin(), ranked.end(), [](const GameServiceEntry* a, const GameServiceEntry* b) {
            return a->score != b->score ? a->score > b->score : a->date < b->date;
        });
    }
    // Counts the players left after both scopes, not all entries of the board, and ignores the
    // range.
    event.Real("total_players_count", board != nullptr ? static_cast<double>(ranked.size()) : -1);

    const GameServiceEntry* local = nullptr;
    int64_t localRank = -1;
    // Searches the full ranking and not the requested range, so the local player's rank is
    // reported even when the range leaves it out.
    for (size_t i = 0; i < ranked.size() && local == nullptr; ++i)
        if (IsGameCenterLocalPlayer(ranked[i]->player))
        {
            local = ranked[i];
            localRank = static_cast<int64_t>(i) + 1;
        }
    AddGameCenterEntry(event, "local_%s", local, localRank);

    // The range asks for `length` ranks from rank `location` (ranks start at 1).
    const uint64_t location = std::max<uint64_t>(1, Extension_SaturatedInteger<uint64_t>(load.rangeStart));
    // A count, not an end: rangeStart 3 and rangeEnd 2 ask for ranks 3 and 4.
    const uint64_t length = Extension_SaturatedInteger<uint64_t>(load.rangeEnd);
    uint64_t entries = 0;
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        const uint64_t rank = static_cast<uint64_t>(i) + 1;
        // The first test keeps the unsigned subtraction from wrapping. Comparing the distance
        // avoids the sum location + length, which could overflow for a huge length. For ranks 3
        // and 4, rank 5 is skipped because 5 - 3 is not below 2.
        if (rank < location || rank - location >= length) continue;
        // Entries are numbered from 0 within the range, whatever their rank: when the range starts
        // at rank 3, that player is under "entry_rank_0".
        const std::string prefix = "entry_%s_" + std::to_string(entries);
        AddGameCenterEntry(event, prefix.c_str(), ranked[i], static_cast<int64_t>(rank));
        ++entries;
    }
    // Tells the game how many numbered entries to read; 0 when the load failed or the range lies
    // beyond the ranking.
    event.Real("entries", static_cast<double>(entries));
    event.Post();
}

// Saves the store when the request so far succeeded; the outcome then tells whether it was written.
GameCenterOutcome WriteGameCenterStore(const GameServiceStore& store)
{
    // Does not look at the outcome itself; each caller gets here only while its own outcome is
    // still a success.
    return GameCenterWritten(GameServiceLocal_Write(store));
}

// The saved games with the name replaced by one holding the data.
void ReplaceGameCenterSavedGames(GameServiceStore& store, const std::string& name, const std::string& data)
{
    // Removes every game of that name, so that one remains even where several were stored. The new
    // one goes to the end, which SavedGames_Save relies on when it reads the last element.
    std::erase_if(store.savedGames, [&](const GameServiceSavedGame& game) { return game.name == name; });
    store.savedGames.push_back(GameServiceSavedGame{name, GameCenterDeviceName(), GameCenterNow(), data});
}
} // namespace

double GameCenter_DayNumber(double secondsSince1970)
{
    // Seconds become days, shifted by half a second and by a fixed offset: 0 gives about
    // 25569.000006, and 86400, one day later, about 25570.000006.
    return (secondsSince1970 + 0.5) / kGameCenterDaySeconds + 25569;
}

namespace
{
// The objects alive, which the frame's check of the store tells of saved games changed elsewhere.
// Never destroyed: the extension objects may outlive every other static object at exit.
std::vector<GameCenter*>& LiveGameCenters()
{
    // Holds plain pointers it does not own; the constructor adds an object and the destructor
    // removes it.
    static auto* live = new std::vector<GameCenter*>;
    return *live;
}
} // namespace

// Only the first live object takes the pending changes and drops them. Doing so while another
// object is alive would swallow changes that the next tick still has to report to it.
GameCenter::GameCenter()
{
    OS_Log("KQGameCenter: Registering GK listener.");
    // The listener hears of changes from now on: the store as it is now is noted first.
    if (LiveGameCenters().empty()) GameServiceLocal_TakeOutsideChanges();
    LiveGameCenters().push_back(this);
}

GameCenter::~GameCenter()
{
    // Without this the frame tick would call a destroyed object.
    std::erase(LiveGameCenters(), this);
}

// Gives the conflicts as a list of objects without the games' data, or "[]" when there are none.
std::string GameCenter::ArrayOfConflicts()
{
    json_object* list = json_object_new_array();
    for (const GameServiceSavedGame& game : m_shared->conflicts) json_object_array_add(list, GameCenterSavedGameDic(game));
    return GameCenterJSON(list);
}

// Replaces the conflict list as a whole or not at all: one bad item returns 0 and leaves the old
// list standing. For example, an item "a" with a name followed by one without a name changes
// nothing.
double GameCenter::SetArrayOfConflicts(std::string list)
{
    json_object* root = json_tokener_parse(list.c_str());
    std::vector<GameServiceSavedGame> conflicts;
    bool valid = root != nullptr && json_object_is_type(root, json_type_array);
    // `valid` is tested first, so a text that did not parse or is no list does not get as far as
    // asking for its length.
    for (size_t i = 0; valid && i < json_object_array_length(root); ++i)
    {
        json_object* item = json_object_array_get_idx(root, i);
        json_object *name = nullptr, *device = nullptr, *date = nullptr;
        // The name is required because SavedGames_ResolveConflict finds the games to replace by
        // it.
        valid = json_object_is_type(item, json_type_object) && json_object_object_get_ex(item, "name", &name) &&
                json_object_is_type(name, json_type_string);
        if (!valid) break;
        GameServiceSavedGame game;
        game.name = json_object_get_string(name);
        // Device name and date are optional; when missing or of another type they keep the value
        // of a fresh GameServiceSavedGame.
        if (json_object_object_get_ex(item, "deviceName", &device) && json_object_is_type(device, json_type_string))
            game.deviceName = json_object_get_string(device);
        if (json_object_object_get_ex(item, "modificationDate", &date) &&
            (json_object_is_type(date, json_type_double) || json_object_is_type(date, json_type_int)))
            game.modificationDate = json_object_get_double(date);
        conflicts.push_back(std::move(game));
    }
    // Released on the good and the bad path alike; the names and device names were copied out
    // before.
    if (root != nullptr) json_object_put(root);
    if (!valid) return 0;
    m_shared->conflicts = std::move(conflicts);
    return 1;
}

double GameCenter::SetLastAsyncOpId(double id)
{
    // The counter may stay or go up but not down, so that ids already handed out are not given
    // again. At 5, setting 4 is refused and 5 or 9 is accepted.
    if (!std::isfinite(id) || id < m_lastAsyncOpId) return 0;
    m_lastAsyncOpId = id;
    return 1;
}

// Player and saved game both go into the event as JSON texts.
void GameCenter::DidModifySavedGame(const GameServicePlayer& player, const GameServiceSavedGame& game)
{
    GameCenterEvent event("GameCenter_SavedGames_DidModify");
    event.Text("player", GameCenterPlayerJSON(player));
    event.Text("slot", GameCenterSavedGameJSON(game));
    event.Post();
}

void GameCenter_TickServices()
{
    // With no listener the changes are left alone; the next first object clears them in its
    // constructor.
    if (LiveGameCenters().empty()) return;
    // Taken once for the whole tick and then reported to each object; a call per object would
    // leave nothing for the later ones.
    const std::vector<GameServiceSavedGame> changed = GameServiceLocal_TakeOutsideChanges();
    if (changed.empty()) return;
    // A report may end in a call that makes or drops an object: walk a copy.
    const std::vector<GameCenter*> live = LiveGameCenters();
    // The copy may name an object that an earlier report destroyed, so each one is looked up in
    // the live list again before every single report.
    for (GameCenter* object : live)
        for (const GameServiceSavedGame& game : changed)
            if (std::find(LiveGameCenters().begin(), LiveGameCenters().end(), object) != LiveGameCenters().end())
                object->DidModifySavedGame(GameCenterLocalPlayer(), game);
}

double GameCenter::LocalPlayer_Authenticate()
{
    // Here, as in the requests below, the returned 1 only says that the step was queued. Whether
    // the request succeeded comes with the event.
    return QueueGameCenterCompletion([] {
        // The failure setting is read when the step runs, not when the game makes the call.
        const GameCenterOutcome outcome = GameCenterInjected("auth");
        GameCenterEvent event("GameCenter_Authenticate");
        event.Text("authentication_state", outcome.failed ? "unknown" : "authenticated");
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::LocalPlayer_IsAuthenticated()
{
    // Derived from the setting alone, so it does not depend on LocalPlayer_Authenticate having
    // been called.
    return GameCenterInjected("auth").failed ? 0 : 1;
}

double GameCenter::LocalPlayer_IsUnderage()
{
    return 0;
}

double GameCenter::LocalPlayer_IsMultiplayerGamingRestricted()
{
    return 0;
}

double GameCenter::LocalPlayer_IsPersonalizedCommunicationRestricted()
{
    return 0;
}

std::string GameCenter::LocalPlayer_GetInfo()
{
    return GameCenterPlayerJSON(GameCenterLocalPlayer());
}

// A service screen: the stand-in shows nothing and reports it closed at the next frame.
double GameCenter::PresentView()
{
    // An injected failure is answered with 0 on the spot and posts no event, whereas the store
    // requests report theirs in the event.
    if (GameCenterInjected("view").failed) return 0;
    return QueueGameCenterCompletion([] {
        GameCenterEvent event("GameCenter_PresentView_DidFinish");
        event.Outcome({});
        event.Post();
    });
}

double GameCenter::PresentView_Default()
{
    return PresentView();
}

double GameCenter::PresentView_Achievements()
{
    return PresentView();
}

// The identifier is accepted but not used, since no screen is shown.
double GameCenter::PresentView_Achievement(std::string)
{
    return PresentView();
}

double GameCenter::PresentView_Leaderboards()
{
    return PresentView();
}

double GameCenter::PresentView_Leaderboard(std::string, double, double)
{
    return PresentView();
}

double GameCenter::SavedGames_Fetch()
{
    // Holds the shared conflict state instead of the object, because the step runs after this call
    // has returned.
    return QueueGameCenterCompletion([shared = m_shared] {
        GameCenterOutcome outcome = GameCenterInjected("fetch");
        // A failed fetch goes on with an empty store, so its event lists no slots and the conflict
        // list below ends up empty.
        const GameServiceStore store = outcome.failed ? GameServiceStore{} : GameServiceLocal_Read();
        json_object* slots = json_object_new_array();
        for (const GameServiceSavedGame& game : store.savedGames) json_object_array_add(slots, GameCenterSavedGameDic(game));
        GameCenterEvent fetched("GameCenter_SavedGames_Fetch");
        fetched.Text("slots", GameCenterJSON(slots));
        fetched.Outcome(outcome);
        fetched.Post();

        // Each fetch starts the conflicts afresh, so entries of an earlier fetch cannot be
        // resolved by mistake after a failed one.
        shared->conflicts.clear();
        // With two or more saved games the whole list becomes the conflict set; with fewer, no
        // conflict event follows.
        if (store.savedGames.size() < 2) return;
        shared->conflicts = store.savedGames;
        // Unlike the objects in the fetch event, each slot here is a string holding JSON, which
        // has to be parsed once more.
        json_object* texts = json_object_new_array();
        for (const GameServiceSavedGame& game : store.savedGames)
            json_object_array_add(texts, json_object_new_string(GameCenterSavedGameJSON(game).c_str()));
        GameCenterEvent conflict("GameCenter_SavedGames_HasConflict");
        conflict.Real("conflict_ind", 0);
        conflict.Text("slots", GameCenterJSON(texts));
        conflict.Post();
    });
}

double GameCenter::SavedGames_Save(std::string name, std::string data)
{
    return QueueGameCenterCompletion([name, data] {
        GameCenterOutcome outcome = GameCenterInjected("save");
        if (!outcome.failed && name.empty())
            outcome = GameCenterFailure(GAME_CENTER_ERROR_INVALID, "A saved game needs a name.");
        // Stays an empty object when the name is refused, a failure is injected or the store
        // cannot be written.
        std::string slot = "{}";
        if (!outcome.failed)
        {
            GameServiceStore store = GameServiceLocal_Read();
            ReplaceGameCenterSavedGames(store, name, data);
            outcome = WriteGameCenterStore(store);
            // The last element is the game just saved, as ReplaceGameCenterSavedGames appends it.
            if (!outcome.failed) slot = GameCenterSavedGameJSON(store.savedGames.back());
        }
        GameCenterEvent event("GameCenter_SavedGames_Save");
        event.Text("name", name);
        event.Text("slot", slot);
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::SavedGames_Delete(std::string name)
{
    return QueueGameCenterCompletion([name] {
        GameCenterOutcome outcome = GameCenterInjected("delete");
        if (!outcome.failed)
        {
            GameServiceStore store = GameServiceLocal_Read();
            // The store is written only if something was removed; deleting an unknown name counts
            // as a success and leaves the file untouched.
            if (std::erase_if(store.savedGames, [&](const GameServiceSavedGame& game) { return game.name == name; }) > 0)
                outcome = WriteGameCenterStore(store);
        }
        GameCenterEvent event("GameCenter_SavedGames_Delete");
        event.Text("name", name);
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::SavedGames_GetData(std::string name)
{
    return QueueGameCenterCompletion([name] {
        const GameCenterOutcome outcome = GameCenterInjected("getdata");
        // A failure gets its one event here, without a "data" key, and the store is not read.
        if (outcome.failed)
        {
            GameCenterEvent event("GameCenter_SavedGames_GetData");
            event.Text("name", name);
            event.Outcome(outcome);
            event.Post();
            return;
        }
        for (const GameServiceSavedGame& game : GameServiceLocal_Read().savedGames)
        {
            // Posts one event per stored game of that name, so several of the same name give
            // several answers.
            if (game.name != name) continue;
            GameCenterEvent event("GameCenter_SavedGames_GetData");
            event.Text("name", name);
            event.Outcome(outcome);
            event.Text("data", game.data);
            event.Post();
        }
    });
}

double GameCenter::SavedGames_ResolveConflict(double index, std::string data)
{
    return QueueGameCenterCompletion([shared = m_shared, index, data] {
        GameCenterOutcome outcome = GameCenterInjected("resolve");
        const int32_t count = static_cast<int32_t>(std::min<size_t>(shared->conflicts.size(), INT32_MAX));
        // With two conflicts, 1.9 picks entry 1 and 2 gives -1. With none the range is 0 to -1,
        // which no value fits, so the result is -1 as well.
        const int32_t at = GameCenterChoice(index, 0, count - 1, -1);
        if (!outcome.failed && at < 0)
            outcome = GameCenterFailure(GAME_CENTER_ERROR_INVALID, "There is no saved-game conflict with index " +
                                                                       std::to_string(Extension_SaturatedInteger<int64_t>(index)) + ".");
        if (!outcome.failed)
        {
            // The conflicting set: every saved game under the name of the chosen entry.
            GameServiceStore store = GameServiceLocal_Read();
            // Only the name is taken from the conflict entry. The conflict list stays as it is, so
            // its other indexes keep their meaning until the next fetch or SetArrayOfConflicts.
            ReplaceGameCenterSavedGames(store, shared->conflicts[static_cast<size_t>(at)].name, data);
            outcome = WriteGameCenterStore(store);
        }
        GameCenterEvent event("GameCenter_SavedGames_ResolveConflict");
        // Repeats the index exactly as passed, not the truncated one, so the game can compare it
        // with its own value.
        event.Real("conflict_ind", index);
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::Leaderboard_Submit(std::string id, double score, double context)
{
    GameServiceEntry entry;
    // Player, score and context are fixed at the time of the call; the date is filled in when the
    // step runs.
    entry.player = GameCenterLocalPlayer();
    entry.score = Extension_SaturatedInteger<int64_t>(score);
    entry.context = Extension_SaturatedInteger<uint64_t>(context);
    // Mutable because the step sets the date on its own copy of the entry.
    return QueueGameCenterCompletion([id, entry]() mutable {
        GameCenterOutcome outcome = GameCenterInjected("submit");
        if (!outcome.failed && id.empty())
            outcome = GameCenterFailure(GAME_CENTER_ERROR_INVALID, "A score needs a leaderboard id.");
        if (!outcome.failed)
        {
            GameServiceStore store = GameServiceLocal_Read();
            GameServiceLeaderboard* board = GameServiceLocal_FindLeaderboard(store, id);
            // A submit creates the leaderboard it names, with the id as title as well, while
            // loading an unknown one is an error.
            if (board == nullptr)
            {
                store.leaderboards.push_back(GameServiceLeaderboard{id, id, "", {}});
                board = &store.leaderboards.back();
            }
            entry.date = GameCenterNow();
            // The player's best score stands, with its context and date.
            auto mine = std::find_if(board->entries.begin(), board->entries.end(),
                                     [](const GameServiceEntry& e) { return IsGameCenterLocalPlayer(e.player); });
            // With 100 on the board, 120 replaces the whole entry. A 100 or 80 leaves score,
            // context and date alone and only refreshes the player, so that a new alias shows.
            if (mine == board->entries.end())
                board->entries.push_back(entry);
            else if (entry.score > mine->score)
                *mine = entry;
            else
                mine->player = entry.player;
            outcome = WriteGameCenterStore(store);
        }
        GameCenterEvent event("GameCenter_Leaderboard_Submit");
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::Leaderboard_LoadGeneric(std::string id, double timeScope, double rangeStart, double rangeEnd,
                                           double playerScope)
{
    // The load takes the counter's present value as its id. At 7 this call returns 7 and the next
    // one 8.
    const GameCenterLoad load{std::move(id), m_lastAsyncOpId, timeScope, rangeStart, rangeEnd, playerScope};
    // A load that could not be queued returns -1 and does not use up its id.
    if (!QueueGameCenterCompletion([load] { PostGameCenterLoad(load); })) return -1;
    m_lastAsyncOpId += 1;
    return load.asyncId;
}

double GameCenter::Leaderboard_LoadGlobal(std::string id, double timeScope, double rangeStart, double rangeEnd)
{
    return Leaderboard_LoadGeneric(std::move(id), timeScope, rangeStart, rangeEnd, 0);
}

double GameCenter::Leaderboard_LoadFriendsOnly(std::string id, double timeScope, double rangeStart, double rangeEnd)
{
    return Leaderboard_LoadGeneric(std::move(id), timeScope, rangeStart, rangeEnd, 1);
}

double GameCenter::Achievement_Report(std::string id, double percent, double showBanner)
{
    // Progress passes through a float, so 33.3 is kept as about 33.2999992; NaN becomes 0.
    const double rounded = std::isnan(percent) ? 0 : static_cast<double>(static_cast<float>(percent));
    const bool banner = GameCenterFlag(showBanner);
    return QueueGameCenterCompletion([id, rounded, banner] {
        GameCenterOutcome outcome = GameCenterInjected("report");
        if (!outcome.failed && id.empty())
            outcome = GameCenterFailure(GAME_CENTER_ERROR_INVALID, "An achievement needs an identifier.");
        if (!outcome.failed)
        {
            GameServiceStore store = GameServiceLocal_Read();
            auto found = std::find_if(store.achievements.begin(), store.achievements.end(),
                                      [&](const GameServiceAchievement& a) { return a.identifier == id; });
            if (found == store.achievements.end())
            {
                // A new achievement starts at 0, so a negative first report leaves it there.
                store.achievements.push_back(GameServiceAchievement{id, 0, false, 0});
                // Adding may have moved the elements, so the iterator is taken anew.
                found = store.achievements.end() - 1;
            }
            // Progress reported is never taken back by a lower report.
            found->percentComplete = std::max(found->percentComplete, rounded);
            // Banner flag and date follow the latest report, even one whose lower percentage was
            // not taken over.
            found->showsCompletionBanner = banner;
            found->lastReportedDate = GameCenterNow();
            outcome = WriteGameCenterStore(store);
        }
        GameCenterEvent event("GameCenter_Achievement_Report");
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::Achievement_ResetAll()
{
    return QueueGameCenterCompletion([] {
        GameCenterOutcome outcome = GameCenterInjected("reset");
        if (!outcome.failed)
        {
            GameServiceStore store = GameServiceLocal_Read();
            // With nothing to reset the request succeeds without writing the store.
            if (!store.achievements.empty())
            {
                store.achievements.clear();
                outcome = WriteGameCenterStore(store);
            }
        }
        GameCenterEvent event("GameCenter_Achievement_ResetAll");
        event.Outcome(outcome);
        event.Post();
    });
}

double GameCenter::Achievement_Load()
{
    // The result of queueing is not passed on: this call returns 0 either way, and the answer
    // comes with the event.
    QueueGameCenterCompletion([] {
        const GameCenterOutcome outcome = GameCenterInjected("achievements");
        GameCenterEvent event("GameCenter_Achievement_Load");
        event.Outcome(outcome);
        // Added only on success; a store without achievements gives "[]".
        if (!outcome.failed) event.Text("data", GameCenterAchievementArrayJSON(GameServiceLocal_Read().achievements));
        event.Post();
    });
    return 0;
}

double GameCenter::AccessPoint_SetActive(double flag)
{
    m_accessPoint.active = GameCenterFlag(flag);
    return 1;
}

double GameCenter::AccessPoint_GetActive()
{
    return m_accessPoint.active ? 1 : 0;
}

double GameCenter::AccessPoint_SetLocation(double location)
{
    // A location outside 1 to 3 is stored as 0, and the call still answers 1.
    m_accessPoint.location = GameCenterChoice(location, 1, 3, 0);
    return 1;
}

double GameCenter::AccessPoint_GetLocation()
{
    return m_accessPoint.location;
}

// The stand-in draws no access point: it is never visible and its frame is empty.
double GameCenter::AccessPoint_IsPresentingGameCenter()
{
    return 0;
}

double GameCenter::AccessPoint_IsVisible()
{
    return 0;
}

double GameCenter::AccessPoint_SetShowHighlights(double flag)
{
    m_accessPoint.showHighlights = GameCenterFlag(flag);
    return 1;
}

double GameCenter::AccessPoint_GetShowHighlights()
{
    return m_accessPoint.showHighlights ? 1 : 0;
}

double GameCenter::AccessPoint_GetCoordinate(double)
{
    return 0;
}

double GameCenter::AccessPoint_PresentWithState(double state)
{
    // A state outside 0 to 5 is kept as -1, the same value AccessPoint_Present stores for no
    // particular state.
    m_accessPoint.presentedState = GameCenterChoice(state, 0, 5, -1);
    return 1;
}

double GameCenter::AccessPoint_Present()
{
    m_accessPoint.presentedState = -1;
    return 1;
}

double GameCenter::RegisterCallbacks(double, double, double, double)
{
    OS_Log("KQGameCenter: RegisterCallbacks should never be called on iOS. Native callbacks belong to native "
           "external functions.");
    return 1;
}

void GameCenter_Register()
{
    using T = GameCenter;
    // Each name must match the one a game's extension uses, with as many colons as the method has
    // parameters: the one for Leaderboard_Submit has three. A method missing from this list cannot
    // be reached by name.
    ExtensionClassRegistry::Register(
        {"GameCenter", "", [] { return std::make_unique<GameCenter>(); },
         {
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_Authenticate", &T::LocalPlayer_Authenticate),
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_IsAuthenticated", &T::LocalPlayer_IsAuthenticated),
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_IsUnderage", &T::LocalPlayer_IsUnderage),
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_IsMultiplayerGamingRestricted",
                                   &T::LocalPlayer_IsMultiplayerGamingRestricted),
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_IsPersonalizedCommunicationRestricted",
                                   &T::LocalPlayer_IsPersonalizedCommunicationRestricted),
             ExtensionMethodFor<T>("GameCenter_LocalPlayer_GetInfo", &T::LocalPlayer_GetInfo),
             ExtensionMethodFor<T>("GameCenter_PresentView_Default", &T::PresentView_Default),
             ExtensionMethodFor<T>("GameCenter_PresentView_Achievements", &T::PresentView_Achievements),
             ExtensionMethodFor<T>("GameCenter_PresentView_Achievement:", &T::PresentView_Achievement),
             ExtensionMethodFor<T>("GameCenter_PresentView_Leaderboards", &T::PresentView_Leaderboards),
             ExtensionMethodFor<T>("GameCenter_PresentView_Leaderboard:leaderboardTimeScope:playerScope:",
                                   &T::PresentView_Leaderboard),
             ExtensionMethodFor<T>("GameCenter_SavedGames_Fetch", &T::SavedGames_Fetch),
             ExtensionMethodFor<T>("GameCenter_SavedGames_Save:data:", &T::SavedGames_Save),
             ExtensionMethodFor<T>("GameCenter_SavedGames_Delete:", &T::SavedGames_Delete),
             ExtensionMethodFor<T>("GameCenter_SavedGames_GetData:", &T::SavedGames_GetData),
             ExtensionMethodFor<T>("GameCenter_SavedGames_ResolveConflict:data:", &T::SavedGames_ResolveConflict),
             ExtensionMethodFor<T>("GameCenter_Leaderboard_Submit:score:dcontext:", &T::Leaderboard_Submit),
             ExtensionMethodFor<T>("GameCenter_Leaderboard_LoadGeneric:timeScope:rangeStart:rangeEnd:playerScope:",
                                   &T::Leaderboard_LoadGeneric),
             ExtensionMethodFor<T>("GameCenter_Leaderboard_LoadGlobal:timeScope:rangeStart:rangeEnd:",
                                   &T::Leaderboard_LoadGlobal),
             ExtensionMethodFor<T>("GameCenter_Leaderboard_LoadFriendsOnly:timeScope:rangeStart:rangeEnd:",
                                   &T::Leaderboard_LoadFriendsOnly),
             ExtensionMethodFor<T>("GameCenter_Achievement_Report:percentComplete:showCompletionBanner:",
                                   &T::Achievement_Report),
             ExtensionMethodFor<T>("GameCenter_Achievement_ResetAll", &T::Achievement_ResetAll),
             ExtensionMethodFor<T>("GameCenter_Achievement_Load", &T::Achievement_Load),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_SetActive:", &T::AccessPoint_SetActive),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_GetActive", &T::AccessPoint_GetActive),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_SetLocation:", &T::AccessPoint_SetLocation),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_GetLocation", &T::AccessPoint_GetLocation),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_IsPresentingGameCenter", &T::AccessPoint_IsPresentingGameCenter),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_IsVisible", &T::AccessPoint_IsVisible),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_SetShowHighlights:", &T::AccessPoint_SetShowHighlights),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_GetShowHighlights", &T::AccessPoint_GetShowHighlights),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_GetCoordinate:", &T::AccessPoint_GetCoordinate),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_PresentWithState:", &T::AccessPoint_PresentWithState),
             ExtensionMethodFor<T>("GameCenter_AccessPoint_Present", &T::AccessPoint_Present),
             ExtensionMethodFor<T>("RegisterCallbacks:a2:a3:a4:", &T::RegisterCallbacks),
             ExtensionMethodFor<T>("ArrayOfConflicts", &T::ArrayOfConflicts),
             ExtensionMethodFor<T>("setArrayOfConflicts:", &T::SetArrayOfConflicts),
             ExtensionMethodFor<T>("LastAsyncOpId", &T::LastAsyncOpId),
             ExtensionMethodFor<T>("setLastAsyncOpId:", &T::SetLastAsyncOpId),
         }});
}
