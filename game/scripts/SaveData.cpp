// scripts/SaveData: the save record. SaveData writes a record to the save file "save.dat" as one
// JSON line and reads it back; GameSaveData is the game's record of progress and settings, every
// member a key of the file.
#include "../Game.h"
#include "SaveDataMembers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <string>
#include <vector>

namespace
{
// How a member of a new record gets its default.
enum class SaveDataDefault
{
    Number,   // a real
    Integer,  // a 64-bit integer
    Flag,     // a boolean (value 0 or 1)
    Unlocked, // a new array holding the integer 0
    Empty,    // a new empty array
    Display,  // 1 on a tablet, else 0
    Locale,   // the device language's locale
};

constexpr double kSaveDataUnbounded = 1e300;
constexpr double kSaveDataCounter = 0; // counters are finite and never below 0

struct SaveDataMember
{
    const qfl::MemberName* name;
    SaveDataDefault kind;
    double value;
    // The values the record check accepts: a number within lo..hi (a whole number for integer
    // members and list entries; the entries of a list).
    double lo = -kSaveDataUnbounded;
    double hi = kSaveDataUnbounded;
    // A number outside lo..hi is clamped into it (the selections start-up clamps) rather than reset.
    bool clamp = false;
};

// The 55 members of GameSaveData in the order the constructor sets them.
constexpr SaveDataMember kSaveDataMembers[] = {
    {&game::var::version, SaveDataDefault::Number, 4},
    {&game::var::unlockedModes, SaveDataDefault::Number, 1, kSaveDataCounter},
    {&game::var::totalRotos, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::phantomTotalRotos, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::barrageTotalRotos, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::totalDeaths, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::phantomTotalDeaths, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::barrageTotalDeaths, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::highscore, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::phantomHighscore, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::barrageHighscore, SaveDataDefault::Number, 1, kSaveDataCounter},
    {&game::var::suddenDeathCount, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::phantomSuddenDeathCount, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::playMusic, SaveDataDefault::Flag, 1},
    {&game::var::playSfx, SaveDataDefault::Flag, 1},
    {&game::var::tickets, SaveDataDefault::Number, 10, kSaveDataCounter},
    {&game::var::unlockCount, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::sessionCount, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::isPlayingDoriziRazaz, SaveDataDefault::Flag, 0},
    {&game::var::isPlayingDeVuziro, SaveDataDefault::Flag, 0},
    {&game::var::characterIndex, SaveDataDefault::Integer, 0, -2, 45, true},
    {&game::var::unlockedCharacters, SaveDataDefault::Unlocked, 0, 0, 45},
    {&game::var::playedTutorial, SaveDataDefault::Flag, 0},
    {&game::var::controls, SaveDataDefault::Number, 0},
    {&game::var::display, SaveDataDefault::Display, 0},
    {&game::var::backboneControllerScreenDisplay, SaveDataDefault::Number, 1},
    {&game::var::backgroundIndex, SaveDataDefault::Number, -1, -1, 4},
    {&game::var::hasPlayedAds, SaveDataDefault::Flag, 0},
    {&game::var::numAdsSinceLastPrompt, SaveDataDefault::Number, 0, kSaveDataCounter},
    {&game::var::adMode, SaveDataDefault::Number, 0},
    {&game::var::askedForRating, SaveDataDefault::Flag, 0},
    {&game::var::camShakeAmt, SaveDataDefault::Number, 1},
    {&game::var::scoreDisplay, SaveDataDefault::Flag, 1},
    {&game::var::timeupDisplay, SaveDataDefault::Flag, 1},
    {&game::var::backgroundFX, SaveDataDefault::Flag, 1},
    {&game::var::phantomFX, SaveDataDefault::Flag, 1},
    {&game::var::barrageFX, SaveDataDefault::Flag, 1},
    {&game::var::cloudSave, SaveDataDefault::Flag, 1},
    {&game::var::rotodiscIndex, SaveDataDefault::Integer, 0, -2, 46, true},
    {&game::var::unlockedRotodiscs, SaveDataDefault::Unlocked, 0, 0, 46},
    {&game::var::gameBackgroundIndex, SaveDataDefault::Integer, 0, -1, 24, true},
    {&game::var::unlockedBackgrounds, SaveDataDefault::Unlocked, 0, 0, 24},
    {&game::var::locale, SaveDataDefault::Locale, 0, 0, 11},
    {&game::var::excludedCharacters, SaveDataDefault::Empty, 0, 0, 45},
    {&game::var::excludedPremiumCharacters, SaveDataDefault::Empty, 0, 0, 45},
    {&game::var::excludedRotodiscs, SaveDataDefault::Empty, 0, 0, 46},
    {&game::var::excludedPremiumRotodiscs, SaveDataDefault::Empty, 0, 0, 46},
    {&game::var::excludedBackgrounds, SaveDataDefault::Empty, 0, 0, 24},
    {&game::var::excludedPremiumBackgrounds, SaveDataDefault::Empty, 0, 0, 24},
    {&game::var::earlyPlayer, SaveDataDefault::Flag, 0},
    {&game::var::scoreDisplayOffsetX, SaveDataDefault::Number, 0},
    {&game::var::scoreDisplayOffsetY, SaveDataDefault::Number, 0},
    {&game::var::scoreDisplaySize, SaveDataDefault::Number, 1},
    {&game::var::characterTimeStamp, SaveDataDefault::Number, 0},
    {&game::var::useHaptics, SaveDataDefault::Flag, 1},
};
static_assert(sizeof(kSaveDataMembers) / sizeof(kSaveDataMembers[0]) == savedata::kMemberCount);
// The record check marks a list's entries in 64 bits, one per value of its range.
static_assert(
    []
    {
        for (const SaveDataMember& member : kSaveDataMembers)
            if ((member.kind == SaveDataDefault::Unlocked || member.kind == SaveDataDefault::Empty) &&
                member.hi - member.lo >= 64)
                return false;
        return true;
    }());

// At most this many entries in a list, and the largest save file that is read.
constexpr int32_t kSaveDataMaxList = 256;
constexpr double kSaveDataMaxFile = 1024.0 * 1024.0;
} // namespace

// function SaveData() constructor {
//     static SaveToFile = function(notify) { ... };
//     static LoadFromFile = function() { ... };
// }
RValue* game::qfl_Script_SaveData(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveData, self, other, result, argc, args);
    cls::SaveData.Prologue(self);
    return frame.Return();
}

namespace game
{
namespace
{
// The default of one member for a new record.
RValue SaveDataDefaultValue(qfl::ScriptFrame& frame, const SaveDataMember& member)
{
    switch (member.kind)
    {
        case SaveDataDefault::Number:
            return qfl::Real(member.value);
        case SaveDataDefault::Integer:
            return RValue::MakeInt64(static_cast<int64_t>(member.value));
        case SaveDataDefault::Flag:
            return qfl::Bool(member.value != 0);
        case SaveDataDefault::Unlocked:
            return frame.Call(fn::array_create, qfl::Real(1), RValue::MakeInt64(0));
        case SaveDataDefault::Empty:
            return frame.Call(fn::array_create, qfl::Real(0));
        case SaveDataDefault::Display:
            return qfl::Real(qfl::Truth(frame.Call(qfl_Script_is_ipad)) ? 1 : 0);
        case SaveDataDefault::Locale:
            return frame.Call(qfl_Script_get_system_locale);
    }
    return qfl::Undefined();
}

bool SaveDataIsList(SaveDataDefault kind)
{
    return kind == SaveDataDefault::Unlocked || kind == SaveDataDefault::Empty;
}

// A number (not a flag) that is finite, within the member's range and whole where it must be. The
// range is finite, so a value inside it is finite; an integer is whole.
bool SaveDataNumberFits(const RValue& value, const SaveDataMember& member, bool whole)
{
    double d = 0;
    switch (value.Kind())
    {
        case VALUE_REAL: d = value.val; break;
        case VALUE_INT32: d = static_cast<double>(value.v32); whole = false; break;
        case VALUE_INT64: d = static_cast<double>(value.v64); whole = false; break;
        default:
            if (!value.IsNumber() || value.Kind() == VALUE_BOOL) return false;
            d = qfl::RealOf(value);
            break;
    }
    if (!(d >= member.lo && d <= member.hi)) return false;
    return !whole || d == std::floor(d);
}

// Whether a member's value is one the record accepts.
bool SaveDataValueFits(const RValue& value, const SaveDataMember& member)
{
    switch (member.kind)
    {
        case SaveDataDefault::Number:
        case SaveDataDefault::Display:
            return SaveDataNumberFits(value, member, false);
        case SaveDataDefault::Integer:
        case SaveDataDefault::Locale:
            return SaveDataNumberFits(value, member, true);
        case SaveDataDefault::Flag:
            if (value.Kind() == VALUE_BOOL) return true;
            return value.IsNumber() && (qfl::Equal(value, qfl::Real(0)) || qfl::Equal(value, qfl::Real(1)));
        case SaveDataDefault::Unlocked:
        case SaveDataDefault::Empty:
        {
            if (value.Kind() != VALUE_ARRAY) return false;
            const int32_t n = qfl::ArrayLength(value);
            if (n > kSaveDataMaxList) return false;
            // Whole entries within the list's range (at most 0..46): marked by their offset in it,
            // one bit each.
            uint64_t seen = 0;
            const RValue* items = n > 0 ? value.pArray->items : nullptr;
            for (int32_t i = 0; i < n; ++i)
            {
                // The entries are read in place: nothing here changes the list.
                const RValue& entry = items[i];
                if (!SaveDataNumberFits(entry, member, true)) return false;
                const uint64_t bit = uint64_t{1} << static_cast<unsigned>(qfl::RealOf(entry) - member.lo);
                if ((seen & bit) != 0) return false;
                seen |= bit;
            }
            return true;
        }
    }
    return false;
}

// A list member rebuilt from what can be kept of `value`: its distinct whole entries inside the
// member's range, in their first order, as integers; the default when `value` is no array.
RValue SaveDataRepairedList(qfl::ScriptFrame& frame, const RValue& value, const SaveDataMember& member)
{
    if (value.Kind() != VALUE_ARRAY) return SaveDataDefaultValue(frame, member);
    RValue list = frame.Call(fn::array_create, qfl::Real(0));
    std::vector<double> kept;
    const int32_t n = qfl::ArrayLength(value);
    for (int32_t i = 0; i < n && static_cast<int32_t>(kept.size()) < kSaveDataMaxList; ++i)
    {
        const RValue entry = qfl::At(value, i);
        if (!SaveDataNumberFits(entry, member, true)) continue;
        RValue copy = entry;
        const double d = RValue_ToReal(&copy);
        if (std::find(kept.begin(), kept.end(), d) != kept.end()) continue;
        kept.push_back(d);
        frame.Call(fn::array_push, list, RValue::MakeInt64(static_cast<int64_t>(d)));
    }
    if (member.kind == SaveDataDefault::Unlocked && kept.empty()) return SaveDataDefaultValue(frame, member);
    return list;
}

// The first line of a save file as a parsed struct, or undefined with the reason in `reason`.
// Nothing over 1 MiB is read, and the reader makes no engine references of marker texts.
RValue SaveDataReadRecord(qfl::ScriptFrame& frame, const RValue& path, std::string* reason)
{
    RValue size = qfl::Real(-1);
    qfl::TryCatch(
        [&]
        {
            const RValue bin = frame.Call(fn::file_bin_open, path, qfl::Real(0));
            if (qfl::Less(bin, qfl::Real(0))) return;
            size = frame.Call(fn::file_bin_size, bin);
            frame.Call(fn::file_bin_close, bin);
        },
        [&](const RValue&) {});
    if (qfl::Less(size, qfl::Real(0)))
    {
        *reason = "could not be opened";
        return qfl::Undefined();
    }
    if (qfl::Greater(size, qfl::Real(kSaveDataMaxFile)))
    {
        *reason = "is larger than 1 MiB";
        return qfl::Undefined();
    }
    if (qfl::Equal(size, qfl::Real(0)))
    {
        *reason = "is empty";
        return qfl::Undefined();
    }
    const RValue file = frame.Call(fn::file_text_open_read, path);
    if (qfl::Less(file, qfl::Real(0)))
    {
        *reason = "could not be opened";
        return qfl::Undefined();
    }
    const RValue text = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    RValue saved;
    bool parsed = true;
    qfl::TryCatch([&] { saved = frame.Call(fn::json_parse, text, qfl::Undefined(), qfl::Bool(true)); },
                  [&](const RValue&) { parsed = false; });
    if (!parsed)
    {
        *reason = "is not JSON";
        return qfl::Undefined();
    }
    if (!qfl::Truth(frame.Call(fn::is_struct, saved)))
    {
        *reason = "holds no JSON object";
        return qfl::Undefined();
    }
    return saved;
}

// Sets the record's data members from a parsed file: only the 55 keys of the table, each one that
// the file has; the record check runs afterwards.
void SaveDataTake(qfl::ScriptFrame& frame, QFLObject* record, const RValue& saved)
{
    for (const SaveDataMember& member : kSaveDataMembers)
    {
        // A value that is not undefined is a member the file has; only undefined needs the test.
        const RValue key = qfl::Text(member.name->name);
        const RValue value = frame.Call(fn::variable_struct_get, saved, key);
        if (!qfl::IsUndefined(value) || qfl::Truth(frame.Call(fn::variable_struct_exists, saved, key)))
            qfl::Set(record, *member.name, value);
    }
}
} // namespace
} // namespace game

// function repair_savedata(record, label) {
//     for each of the 55 members: a missing value, or one of another type or outside the member's
//     range, becomes the default (a list keeps its distinct entries inside its range), with a
//     console line "<label>: <member> ..."; returns how many members were repaired.
// }
RValue* game::qfl_Script_repair_savedata(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_repair_savedata, self, other, result, argc, args);
    frame.Line();
    QFLObject* record = qfl::ToObject(frame.Arg(0));
    if (record == nullptr) return frame.Return(qfl::Real(0));
    const RValue label = qfl::IsUndefined(frame.Arg(1)) ? qfl::Text("save record") : frame.Arg(1);
    int32_t repaired = 0;
    for (const SaveDataMember& member : kSaveDataMembers)
    {
        frame.Line();
        // Read in place: a member that fits, as nearly every one does, is left as it is.
        if (SaveDataValueFits(qfl::Get(record, *member.name), member)) continue;
        const RValue value = qfl::Get(record, *member.name);
        ++repaired;
        const bool missing = qfl::IsUndefined(value);
        RValue number = value;
        const double d = value.IsNumber() && value.Kind() != VALUE_BOOL ? RValue_ToReal(&number) : NAN;
        if (member.clamp && std::isfinite(d))
        {
            // A selection outside its range: clamped to the nearest one, as start-up does.
            const double clamped = std::clamp(std::floor(d), member.lo, member.hi);
            qfl::Set(record, *member.name, RValue::MakeInt64(static_cast<int64_t>(clamped)));
            frame.Call(fn::show_debug_message, label + qfl::Text(": ") + qfl::Text(member.name->name) +
                                                   qfl::Text(" was out of range; clamped"));
            continue;
        }
        const RValue fixed = SaveDataIsList(member.kind) ? SaveDataRepairedList(frame, value, member)
                                                         : SaveDataDefaultValue(frame, member);
        qfl::Set(record, *member.name, fixed);
        frame.Call(fn::show_debug_message,
                   label + qfl::Text(": ") + qfl::Text(member.name->name) +
                       qfl::Text(missing ? " was missing; set to its default"
                                 : SaveDataIsList(member.kind) ? " held bad entries; kept the valid ones"
                                                                : " was not valid; set to its default"));
    }
    return frame.Return(qfl::Real(repaired));
}

namespace
{
// The hash of a key's text, eight bytes a step: a merge and a load look up every key of a record.
struct SaveDataKeyHash
{
    size_t operator()(std::string_view key) const { return qfl::TextHash(key); }
};
} // namespace

const qfl::MemberName* savedata::Member(std::string_view key)
{
    static const std::unordered_map<std::string_view, const qfl::MemberName*, SaveDataKeyHash> kSaveDataKeys = []
    {
        std::unordered_map<std::string_view, const qfl::MemberName*, SaveDataKeyHash> keys;
        for (const SaveDataMember& member : kSaveDataMembers)
            keys.emplace(member.name->name, member.name);
        return keys;
    }();
    const auto found = kSaveDataKeys.find(key);
    return found != kSaveDataKeys.end() ? found->second : nullptr;
}

const savedata::MemberSlots& savedata::LinkedMemberSlots()
{
    static MemberSlots table;
    static int32_t linked[std::size(kSaveDataMembers)];
    static bool made = false;
    bool current = made;
    for (size_t i = 0; current && i < std::size(kSaveDataMembers); ++i)
        current = linked[i] == kSaveDataMembers[i].name->slot;
    if (current) return table;
    table = MemberSlots{};
    for (size_t i = 0; i < std::size(kSaveDataMembers); ++i)
    {
        const qfl::MemberName* name = kSaveDataMembers[i].name;
        linked[i] = name->slot;
        uint32_t at = MemberSlots::Start(name->slot);
        while (table.entries[at].member != nullptr)
            at = (at + 1) & (MemberSlots::kSize - 1);
        table.entries[at] = {name->slot, static_cast<int32_t>(i), name};
    }
    made = true;
    return table;
}

// function is_savedata_key(key): whether `key` names one of the 55 data members of a record.
RValue* game::qfl_Script_is_savedata_key(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_is_savedata_key, self, other, result, argc, args);
    frame.Line();
    const RValue& key = frame.Arg(0);
    // The key's bytes looked up among the members' names, without making a text per member.
    const char* text = key.Kind() == VALUE_STRING ? RValue_StringTextOrNull(&key) : nullptr;
    return frame.Return(qfl::Bool(text != nullptr && savedata::Member(text) != nullptr));
}

// static SaveToFile = function(notify = true) {
//     if (notify == undefined) notify = true;
//     if (is_cheats_enabled()) return;
//     var text = json_stringify(self);
//     var file = file_text_open_write(get_save_data_path());
//     file_text_write_string(file, text);
//     file_text_close(file);
//     if (notify) trigger_event(85, noone);
// }
// The file is written whole or not at all: the text file buffers the text and its close writes a
// temporary file and renames it over the save file. A handle that cannot be taken or a close that
// fails leaves the previous file, says so on the console and posts nothing.
RValue* game::qfl_Script_SaveToFile_40_anon_40_100_40_SaveData_40_SaveData(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SaveToFile_40_anon_40_100_40_SaveData_40_SaveData, self, other,
                           result, argc, args);
    frame.Line();
    const bool notify = qfl::IsUndefined(frame.Arg(0)) || qfl::Truth(frame.Arg(0));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_cheats_enabled))) return frame.Return();
    frame.Line();
    const RValue text = frame.Call(fn::json_stringify, qfl::Object(self));
    frame.Line();
    const RValue path = frame.Call(qfl_Script_get_save_data_path);
    const RValue failed = path + qfl::Text(" could not be written; the previous save is kept");
    // Every text handle taken raises an error; it is a failed save like any other.
    RValue file = qfl::Real(-1);
    qfl::TryCatch([&] { file = frame.Call(fn::file_text_open_write, path); }, [&](const RValue&) {});
    if (qfl::Less(file, qfl::Real(0)))
    {
        frame.Call(fn::show_debug_message, failed);
        return frame.Return();
    }
    frame.Line();
    frame.Call(fn::file_text_write_string, file, text);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::file_text_close, file)))
    {
        frame.Call(fn::show_debug_message, failed);
        return frame.Return();
    }
    frame.Line();
    if (notify) frame.Call(qfl_Script_trigger_event, qfl::Real(85), qfl::Real(-4));
    return frame.Return();
}

// static LoadFromFile = function() {
//     if (is_cheats_enabled()) return;
//     var path = get_save_data_path();
//     if (!file_exists(path)) return;
//     var file = file_text_open_read(path);
//     var text = file_text_read_string(file);
//     file_text_close(file);
//     var saved = json_parse(text);
//     var keys = variable_struct_get_names(saved);
//     var n = is_array(keys) ? array_length(keys) : 0;
//     for (var i = 0; i < n; i++)
//         if (variable_struct_exists(self, keys[i]))
//             variable_struct_set(self, keys[i], variable_struct_get(saved, keys[i]));
// }
// Only the 55 data members are taken, each checked afterwards (a bad value becomes the default, with
// a console line). A file that loads clean is copied to "<path>.bak" before any save of the run. A
// file that is no record (empty, over 1 MiB, no JSON, no object) is kept as "<path>.corrupt"; the
// record then comes from "<path>.bak" when that is a record, else keeps the defaults, and one
// console line names the outcome.
RValue* game::qfl_Script_LoadFromFile_40_anon_40_300_40_SaveData_40_SaveData(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LoadFromFile_40_anon_40_300_40_SaveData_40_SaveData, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_cheats_enabled))) return frame.Return();
    frame.Line();
    const RValue path = frame.Call(qfl_Script_get_save_data_path);
    if (!qfl::Truth(frame.Call(fn::file_exists, path))) return frame.Return();
    frame.Line();
    const RValue record = qfl::Object(self);
    std::string reason;
    const RValue saved = SaveDataReadRecord(frame, path, &reason);
    if (!qfl::IsUndefined(saved))
    {
        frame.Line();
        SaveDataTake(frame, self, saved);
        const RValue repaired = frame.Call(qfl_Script_repair_savedata, record, path);
        if (qfl::Equal(repaired, qfl::Real(0)))
            frame.Call(fn::file_copy, path, path + qfl::Text(".bak"));
        return frame.Return();
    }
    frame.Line();
    const RValue corrupt = path + qfl::Text(".corrupt");
    const RValue backup = path + qfl::Text(".bak");
    frame.Call(fn::file_copy, path, corrupt);
    RValue outcome = path + qfl::Text(" ") + qfl::Text(reason.c_str()) + qfl::Text("; kept as ") + corrupt;
    std::string backupReason;
    const RValue fromBackup = qfl::Truth(frame.Call(fn::file_exists, backup))
                                  ? SaveDataReadRecord(frame, backup, &backupReason)
                                  : qfl::Undefined();
    if (!qfl::IsUndefined(fromBackup))
    {
        SaveDataTake(frame, self, fromBackup);
        frame.Call(fn::show_debug_message, outcome + qfl::Text("; repaired from ") + backup);
        frame.Call(qfl_Script_repair_savedata, record, backup);
    }
    else
        frame.Call(fn::show_debug_message, outcome + qfl::Text("; starting fresh"));
    return frame.Return();
}

// function GameSaveData() : SaveData() constructor {
//     version = 4; unlockedModes = 1; ... (the 55 members in their order) ...; useHaptics = true;
//     display = is_ipad() ? 1 : 0; locale = get_system_locale();
//     unlockedCharacters = [0]; excludedCharacters = []; ...
// }
RValue* game::qfl_Script_GameSaveData(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameSaveData, self, other, result, argc, args);
    cls::GameSaveData.PrologueFrom(cls::SaveData, self, other);
    for (const SaveDataMember& member : kSaveDataMembers)
    {
        frame.Line();
        qfl::Set(self, *member.name, SaveDataDefaultValue(frame, member));
    }
    return frame.Return();
}

// function get_save_data_path() {
//     if (is_targeting_steam() && instance_exists(o_Steamworks)) return o_Steamworks.GetSaveDataPath();
//     return "save.dat";
// }
// The store object is made by the first room before the save is loaded; until it exists the path
// is the one of every other build.
RValue* game::qfl_Script_get_save_data_path(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_save_data_path, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)) &&
        qfl::Truth(frame.Call(fn::instance_exists, obj::o_Steamworks.Ref())))
    {
        const RValue store = frame.Call(fn::instance_find, obj::o_Steamworks.Ref(), qfl::Real(0));
        return frame.Return(frame.CallMember(store, var::GetSaveDataPath));
    }
    frame.Line();
    return frame.Return(qfl::Text("save.dat"));
}

// scripts/SaveData (top-level code): the file only declares its constructors and functions.
RValue* game::qfl_GlobalScript_SaveData(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SaveData, self, other, result, argc, args);
    return frame.Return();
}
