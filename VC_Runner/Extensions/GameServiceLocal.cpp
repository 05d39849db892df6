/*
 * Keeps leaderboards, saved games and achievements as one JSON file in the save area, and spots
 * saved games that another process has changed in it. A read parses the whole file with json-c and
 * copies the tree into a GameServiceStore; the helpers throw GameServiceDamage at the first
 * mismatch, which turns the result into an empty store. A write builds the tree from the store and
 * replaces the file. Both finish by noting the file's stamp and saved games in g_gameServiceKnown,
 * the baseline that GameServiceLocal_TakeOutsideChanges compares with, so a change already picked
 * up by a plain read is not reported later.
 */
#include "Extensions/GameServiceLocal.h"

#include <json-c/json.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "App/OS_Log.h"
#include "App/OS_Paths.h"
#include "IO/LoadSave_Files.h"
#include "Platform/MemoryManager.h"

namespace
{
// Why a file is not the store's JSON; thrown by the readers below and caught once.
struct GameServiceDamage
{
    std::string reason;
};

// Returns a borrowed pointer that lives as long as the parent object, so callers copy out of it
// and never release it. json-c hands a JSON null back as a null pointer, so "key": null counts as
// missing. A member of the wrong type throws even when it is optional.
json_object* GameServiceMember(json_object* object, const char* key, json_type type, bool required)
{
    json_object* member = nullptr;
    if (!json_object_object_get_ex(object, key, &member) || member == nullptr)
    {
        if (required) throw GameServiceDamage{std::string("\"") + key + "\" is missing"};
        return nullptr;
    }
    if (!json_object_is_type(member, type)) throw GameServiceDamage{std::string("\"") + key + "\" has the wrong type"};
    return member;
}

// A missing text becomes the empty string here; use GameServiceOptionalText where absent and empty
// must stay distinct.
std::string GameServiceText(json_object* object, const char* key)
{
    json_object* member = GameServiceMember(object, key, json_type_string, false);
    return member != nullptr ? json_object_get_string(member) : "";
}

std::optional<std::string> GameServiceOptionalText(json_object* object, const char* key)
{
    json_object* member = GameServiceMember(object, key, json_type_string, false);
    if (member == nullptr) return std::nullopt;
    return std::string(json_object_get_string(member));
}

// Looks the member up itself instead of through GameServiceMember because two JSON types are
// acceptable: 5 parses as an int and 5.0 as a double, and both read as 5. A missing number is 0.
double GameServiceNumber(json_object* object, const char* key)
{
    json_object* member = nullptr;
    if (!json_object_object_get_ex(object, key, &member) || member == nullptr) return 0;
    if (!json_object_is_type(member, json_type_int) && !json_object_is_type(member, json_type_double))
        throw GameServiceDamage{std::string("\"") + key + "\" is not a number"};
    return json_object_get_double(member);
}

// Throws unless the item is an object with an integer score; the other fields may be absent and
// then keep their defaults.
GameServiceEntry ReadGameServiceEntry(json_object* item)
{
    if (!json_object_is_type(item, json_type_object)) throw GameServiceDamage{"a leaderboard entry is not an object"};
    GameServiceEntry entry;
    entry.player.alias = GameServiceOptionalText(item, "alias");
    entry.player.displayName = GameServiceOptionalText(item, "displayName");
    entry.player.gamePlayerID = GameServiceOptionalText(item, "gamePlayerID");
    entry.player.teamPlayerID = GameServiceOptionalText(item, "teamPlayerID");
    // The one required field of an entry. A score such as 12.5 is a double in JSON and is refused
    // as the wrong type, not rounded.
    json_object* score = GameServiceMember(item, "score", json_type_int, true);
    entry.score = json_object_get_int64(score);
    if (json_object* context = GameServiceMember(item, "context", json_type_int, false))
        entry.context = json_object_get_uint64(context);
    entry.date = GameServiceNumber(item, "date");
    return entry;
}

// Each of the three sections may be absent and then stays empty. One bad item throws out of the
// whole function, so the caller gets a complete store or none of it.
GameServiceStore ReadGameServiceStore(json_object* root)
{
    GameServiceStore store;
    if (!json_object_is_type(root, json_type_object)) throw GameServiceDamage{"the file is not a JSON object"};
    if (json_object* boards = GameServiceMember(root, "leaderboards", json_type_object, false))
    {
        // The macro declares id and value itself. Leaderboards are keyed by their id in the file,
        // so the id comes from the key and not from a field of the object.
        json_object_object_foreach(boards, id, value)
        {
            if (!json_object_is_type(value, json_type_object)) throw GameServiceDamage{"a leaderboard is not an object"};
            GameServiceLeaderboard board;
            board.id = id;
            board.title = GameServiceText(value, "title");
            board.group = GameServiceText(value, "group");
            if (json_object* entries = GameServiceMember(value, "entries", json_type_array, false))
                for (size_t i = 0; i < json_object_array_length(entries); ++i)
                    board.entries.push_back(ReadGameServiceEntry(json_object_array_get_idx(entries, i)));
            store.leaderboards.push_back(std::move(board));
        }
    }
    if (json_object* games = GameServiceMember(root, "savedGames", json_type_array, false))
        for (size_t i = 0; i < json_object_array_length(games); ++i)
        {
            json_object* item = json_object_array_get_idx(games, i);
            if (!json_object_is_type(item, json_type_object)) throw GameServiceDamage{"a saved game is not an object"};
            GameServiceSavedGame game;
            // Asking for the name as required means a missing one throws before
            // json_object_get_string could return null into std::string.
            game.name = std::string(json_object_get_string(GameServiceMember(item, "name", json_type_string, true)));
            game.deviceName = GameServiceText(item, "deviceName");
            game.modificationDate = GameServiceNumber(item, "modificationDate");
            game.data = GameServiceText(item, "data");
            store.savedGames.push_back(std::move(game));
        }
    if (json_object* list = GameServiceMember(root, "achievements", json_type_array, false))
        for (size_t i = 0; i < json_object_array_length(list); ++i)
        {
            json_object* item = json_object_array_get_idx(list, i);
            if (!json_object_is_type(item, json_type_object)) throw GameServiceDamage{"an achievement is not an object"};
            GameServiceAchievement achievement;
            achievement.identifier =
                std::string(json_object_get_string(GameServiceMember(item, "identifier", json_type_string, true)));
            achievement.percentComplete = GameServiceNumber(item, "percentComplete");
            // When the flag is absent the struct's default, false, stands.
            if (json_object* banner = GameServiceMember(item, "showsCompletionBanner", json_type_boolean, false))
                achievement.showsCompletionBanner = json_object_get_boolean(banner) != 0;
            achievement.lastReportedDate = GameServiceNumber(item, "lastReportedDate");
            store.achievements.push_back(std::move(achievement));
        }
    return store;
}

// Whether only blanks (a hand-edited file's final newline) follow the JSON value.
bool IsGameServiceBlankTail(const uint8_t* bytes, size_t end, int32_t length)
{
    // Starts at the offset where the parser stopped. For "{}\n" that is 2 of 3 bytes and the
    // newline passes; for "{} x" the x makes the file count as damaged. With nothing left over the
    // loop does not run and the answer is true.
    for (size_t i = end; i < static_cast<size_t>(length); ++i)
        if (std::isspace(bytes[i]) == 0) return false;
    return true;
}

// Leaves the key out when there is no value, so an absent field reads back as absent and not as an
// empty string.
void AddGameServiceOptional(json_object* object, const char* key, const std::optional<std::string>& text)
{
    if (text) json_object_object_add(object, key, json_object_new_string(text->c_str()));
}

// The store file as this process last read or wrote it: its identity on disk and its saved games.
// A file replaced whole by another writer has another identity.
struct GameServiceFileStamp
{
    // While this is false the numbers below stay 0, so two looks at a missing file compare equal
    // and count as no change.
    bool exists = false;
    // Device and inode tell a replaced file from the old one; size and the modification time down
    // to nanoseconds also show a file rewritten in place.
    int64_t device = 0, inode = 0, size = 0, seconds = 0, nanoseconds = 0;
    bool operator==(const GameServiceFileStamp&) const = default;
};
struct GameServiceKnownFile
{
    // Tells "never looked" from "looked and found no file", which the stamp alone cannot, since
    // both have exists false.
    bool seen = false;
    GameServiceFileStamp stamp;
    // The baseline for the next comparison, kept because the old file's contents are gone once it
    // has been replaced.
    std::vector<GameServiceSavedGame> savedGames;
};
GameServiceKnownFile g_gameServiceKnown;

// The store's mapped path, kept for the save area it was mapped in: the frame's check for changes
// made elsewhere then costs one status query of the file itself (none of its folder's links, which
// the save area's root resolution watches). A file that is a link, a refused name or a query that
// fails otherwise is mapped afresh, so the check never looks through a link the mapping refuses.
struct GameServiceStampPath
{
    std::string saveRoot;
    char path[4096] = {};
    bool mapped = false;
};
GameServiceStampPath g_gameServiceStampPath;

// Returns a stamp with exists false when the file is missing, its name cannot be mapped or its
// status cannot be read.
GameServiceFileStamp GameServiceStampNow()
{
    GameServiceFileStamp stamp;
    GameServiceStampPath& kept = g_gameServiceStampPath;
    struct stat info;
    const char* saveRoot = OS_GetSavePath();
    bool queried = false;
    // Compares the save path by content with a kept copy, so a changed save area drops the old
    // mapping.
    if (kept.mapped && kept.saveRoot == saveRoot)
    {
        // lstat reports on the link itself, so a link is noticed here and sent to the mapping
        // below. ENOENT is the ordinary "no file" answer and returns at once, without mapping the
        // name again.
        if (lstat(kept.path, &info) == 0)
            queried = !S_ISLNK(info.st_mode);
        else if (errno == ENOENT)
            return stamp;
    }
    if (!queried)
    {
        kept.mapped = LoadSave_SaveFileName(kept.path, sizeof(kept.path), GAME_SERVICE_LOCAL_FILE);
        if (!kept.mapped) return stamp;
        // Set only after the name was mapped, so the kept root and the kept path belong together.
        kept.saveRoot = saveRoot;
        if (stat(kept.path, &info) != 0) return stamp;
    }
    stamp.exists = true;
    stamp.device = static_cast<int64_t>(info.st_dev);
    stamp.inode = static_cast<int64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

// Call it after the file has been read or written, because it takes the stamp from the disk at
// that moment. It copies the saved games, so the caller's store stays usable.
void NoteGameServiceFile(const GameServiceStore& store)
{
    g_gameServiceKnown.seen = true;
    g_gameServiceKnown.stamp = GameServiceStampNow();
    g_gameServiceKnown.savedGames = store.savedGames;
}
} // namespace

// Every way out passes through NoteGameServiceFile, with an empty store when the file is missing,
// unreadable or damaged.
GameServiceStore GameServiceLocal_Read()
{
    int32_t length = 0;
    uint8_t* bytes = LoadSave_SaveFileExists(GAME_SERVICE_LOCAL_FILE)
                         ? LoadSave_ReadSaveFile(GAME_SERVICE_LOCAL_FILE, &length)
                         : nullptr;
    if (bytes == nullptr)
    {
        // No store (yet) is what there is: noted, so that the frame's check for changes made
        // elsewhere reads the file again only once it appears, and then reports what it holds.
        NoteGameServiceFile({});
        return {};
    }
    std::string reason;
    GameServiceStore store;
    json_tokener* tokener = json_tokener_new();
    // The length is passed along, so the bytes need no terminating zero. A file cut off in the
    // middle gives no root and falls into the "not complete JSON" case.
    json_object* root = tokener != nullptr ? json_tokener_parse_ex(tokener, reinterpret_cast<const char*>(bytes), length) : nullptr;
    if (tokener == nullptr)
        reason = "no memory to parse it";
    else if (root == nullptr || json_tokener_get_error(tokener) != json_tokener_success ||
             !IsGameServiceBlankTail(bytes, json_tokener_get_parse_end(tokener), length))
        reason = "it is not complete JSON";
    else
    {
        try
        {
            store = ReadGameServiceStore(root);
        }
        catch (const GameServiceDamage& damage)
        {
            reason = damage.reason;
        }
    }
    // Drops the whole tree. That is possible here because ReadGameServiceStore copied the texts
    // into std::string.
    if (root != nullptr) json_object_put(root);
    if (tokener != nullptr) json_tokener_free(tokener);
    if (!reason.empty())
    {
        // The raw bytes are still needed for this copy, so they are freed only further down. If
        // the copy fails, the log line just leaves out the part about the kept bytes.
        const bool kept = LoadSave_WriteFile(GAME_SERVICE_LOCAL_DAMAGED_FILE, bytes, length);
        OS_LogFormat("GameService: %s is damaged (%s); it reads as empty%s", GAME_SERVICE_LOCAL_FILE, reason.c_str(),
                     kept ? ", its bytes are kept in gameservice_local.damaged.json" : "");
        store = GameServiceStore{};
    }
    MemoryManager::Free(bytes);
    NoteGameServiceFile(store);
    return store;
}

// Builds the tree from the leaves up. Adding a value to an object or array hands over its
// ownership, so one json_object_put on the root releases everything.
bool GameServiceLocal_Write(const GameServiceStore& store)
{
    json_object* root = json_object_new_object();
    json_object* boards = json_object_new_object();
    for (const GameServiceLeaderboard& board : store.leaderboards)
    {
        json_object* value = json_object_new_object();
        json_object_object_add(value, "title", json_object_new_string(board.title.c_str()));
        json_object_object_add(value, "group", json_object_new_string(board.group.c_str()));
        json_object* entries = json_object_new_array();
        for (const GameServiceEntry& entry : board.entries)
        {
            json_object* item = json_object_new_object();
            AddGameServiceOptional(item, "alias", entry.player.alias);
            AddGameServiceOptional(item, "displayName", entry.player.displayName);
            AddGameServiceOptional(item, "gamePlayerID", entry.player.gamePlayerID);
            AddGameServiceOptional(item, "teamPlayerID", entry.player.teamPlayerID);
            json_object_object_add(item, "score", json_object_new_int64(entry.score));
            json_object_object_add(item, "context", json_object_new_uint64(entry.context));
            json_object_object_add(item, "date", json_object_new_double(entry.date));
            json_object_array_add(entries, item);
        }
        json_object_object_add(value, "entries", entries);
        // Adding a key that is already there replaces its value, so of two leaderboards with the
        // same id the later one ends up in the file.
        json_object_object_add(boards, board.id.c_str(), value);
    }
    json_object_object_add(root, "leaderboards", boards);
    json_object* games = json_object_new_array();
    for (const GameServiceSavedGame& game : store.savedGames)
    {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "name", json_object_new_string(game.name.c_str()));
        json_object_object_add(item, "deviceName", json_object_new_string(game.deviceName.c_str()));
        json_object_object_add(item, "modificationDate", json_object_new_double(game.modificationDate));
        json_object_object_add(item, "data", json_object_new_string_len(game.data.data(), static_cast<int>(game.data.size())));
        json_object_array_add(games, item);
    }
    json_object_object_add(root, "savedGames", games);
    json_object* list = json_object_new_array();
    for (const GameServiceAchievement& achievement : store.achievements)
    {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "identifier", json_object_new_string(achievement.identifier.c_str()));
        json_object_object_add(item, "percentComplete", json_object_new_double(achievement.percentComplete));
        json_object_object_add(item, "showsCompletionBanner", json_object_new_boolean(achievement.showsCompletionBanner));
        json_object_object_add(item, "lastReportedDate", json_object_new_double(achievement.lastReportedDate));
        json_object_array_add(list, item);
    }
    json_object_object_add(root, "achievements", list);
    // The text belongs to root and dies with it, so it has to be written before root is released.
    const char* text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PRETTY);
    const bool written = text != nullptr && LoadSave_WriteFile(GAME_SERVICE_LOCAL_FILE, reinterpret_cast<const uint8_t*>(text),
                                                               static_cast<int32_t>(std::strlen(text)));
    json_object_put(root);
    if (!written) OS_LogFormat("GameService: %s could not be written", GAME_SERVICE_LOCAL_FILE);
    // Noting our own write keeps it from being reported as an outside change. After a failed write
    // the earlier note stays in force.
    if (written) NoteGameServiceFile(store);
    return written;
}

// Cheap when nothing has happened: one stamp comparison and an empty result. Otherwise it reads
// the file again, which also moves the baseline forward, so a change is reported once.
std::vector<GameServiceSavedGame> GameServiceLocal_TakeOutsideChanges()
{
    // Copied first because GameServiceLocal_Read sets the flag.
    const bool seen = g_gameServiceKnown.seen;
    if (seen && GameServiceStampNow() == g_gameServiceKnown.stamp) return {};
    // Moved out before the read, which overwrites the noted list with the new one.
    const std::vector<GameServiceSavedGame> before = std::move(g_gameServiceKnown.savedGames);
    const GameServiceStore store = GameServiceLocal_Read();
    if (!seen) return {};
    std::vector<GameServiceSavedGame> changed;
    for (const GameServiceSavedGame& game : store.savedGames)
    {
        // A saved game is unchanged when some old one matches it in all four fields. With A and B
        // known, and a file that now holds A, an edited B and a new C, the result is B and C. A
        // saved game that has vanished from the file is not reported.
        const bool same = std::any_of(before.begin(), before.end(), [&](const GameServiceSavedGame& old) {
            return old.name == game.name && old.deviceName == game.deviceName &&
                   old.modificationDate == game.modificationDate && old.data == game.data;
        });
        if (!same) changed.push_back(game);
    }
    return changed;
}

// The pointer leads into store.leaderboards, so it is good only until that vector is changed or
// the store goes away. The first match wins.
GameServiceLeaderboard* GameServiceLocal_FindLeaderboard(GameServiceStore& store, const std::string& id)
{
    for (GameServiceLeaderboard& board : store.leaderboards)
        if (board.id == id) return &board;
    return nullptr;
}
