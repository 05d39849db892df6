// scripts/SaveData: the save record. SaveData writes a record to the save file "save.dat" as one
// JSON line and reads it back; GameSaveData is the game's record of progress and settings, every
// member a key of the file.
#include "../Game.h"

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

struct SaveDataMember
{
    const qfl::MemberName* name;
    SaveDataDefault kind;
    double value;
};

// The 55 members of GameSaveData in the order the constructor sets them.
const SaveDataMember kSaveDataMembers[] = {
    {&game::var::version, SaveDataDefault::Number, 4},
    {&game::var::unlockedModes, SaveDataDefault::Number, 1},
    {&game::var::totalRotos, SaveDataDefault::Number, 0},
    {&game::var::phantomTotalRotos, SaveDataDefault::Number, 0},
    {&game::var::barrageTotalRotos, SaveDataDefault::Number, 0},
    {&game::var::totalDeaths, SaveDataDefault::Number, 0},
    {&game::var::phantomTotalDeaths, SaveDataDefault::Number, 0},
    {&game::var::barrageTotalDeaths, SaveDataDefault::Number, 0},
    {&game::var::highscore, SaveDataDefault::Number, 0},
    {&game::var::phantomHighscore, SaveDataDefault::Number, 0},
    {&game::var::barrageHighscore, SaveDataDefault::Number, 1},
    {&game::var::suddenDeathCount, SaveDataDefault::Number, 0},
    {&game::var::phantomSuddenDeathCount, SaveDataDefault::Number, 0},
    {&game::var::playMusic, SaveDataDefault::Flag, 1},
    {&game::var::playSfx, SaveDataDefault::Flag, 1},
    {&game::var::tickets, SaveDataDefault::Number, 10},
    {&game::var::unlockCount, SaveDataDefault::Number, 0},
    {&game::var::sessionCount, SaveDataDefault::Number, 0},
    {&game::var::isPlayingDoriziRazaz, SaveDataDefault::Flag, 0},
    {&game::var::isPlayingDeVuziro, SaveDataDefault::Flag, 0},
    {&game::var::characterIndex, SaveDataDefault::Integer, 0},
    {&game::var::unlockedCharacters, SaveDataDefault::Unlocked, 0},
    {&game::var::playedTutorial, SaveDataDefault::Flag, 0},
    {&game::var::controls, SaveDataDefault::Number, 0},
    {&game::var::display, SaveDataDefault::Display, 0},
    {&game::var::backboneControllerScreenDisplay, SaveDataDefault::Number, 1},
    {&game::var::backgroundIndex, SaveDataDefault::Number, -1},
    {&game::var::hasPlayedAds, SaveDataDefault::Flag, 0},
    {&game::var::numAdsSinceLastPrompt, SaveDataDefault::Number, 0},
    {&game::var::adMode, SaveDataDefault::Number, 0},
    {&game::var::askedForRating, SaveDataDefault::Flag, 0},
    {&game::var::camShakeAmt, SaveDataDefault::Number, 1},
    {&game::var::scoreDisplay, SaveDataDefault::Flag, 1},
    {&game::var::timeupDisplay, SaveDataDefault::Flag, 1},
    {&game::var::backgroundFX, SaveDataDefault::Flag, 1},
    {&game::var::phantomFX, SaveDataDefault::Flag, 1},
    {&game::var::barrageFX, SaveDataDefault::Flag, 1},
    {&game::var::cloudSave, SaveDataDefault::Flag, 1},
    {&game::var::rotodiscIndex, SaveDataDefault::Integer, 0},
    {&game::var::unlockedRotodiscs, SaveDataDefault::Unlocked, 0},
    {&game::var::gameBackgroundIndex, SaveDataDefault::Integer, 0},
    {&game::var::unlockedBackgrounds, SaveDataDefault::Unlocked, 0},
    {&game::var::locale, SaveDataDefault::Locale, 0},
    {&game::var::excludedCharacters, SaveDataDefault::Empty, 0},
    {&game::var::excludedPremiumCharacters, SaveDataDefault::Empty, 0},
    {&game::var::excludedRotodiscs, SaveDataDefault::Empty, 0},
    {&game::var::excludedPremiumRotodiscs, SaveDataDefault::Empty, 0},
    {&game::var::excludedBackgrounds, SaveDataDefault::Empty, 0},
    {&game::var::excludedPremiumBackgrounds, SaveDataDefault::Empty, 0},
    {&game::var::earlyPlayer, SaveDataDefault::Flag, 0},
    {&game::var::scoreDisplayOffsetX, SaveDataDefault::Number, 0},
    {&game::var::scoreDisplayOffsetY, SaveDataDefault::Number, 0},
    {&game::var::scoreDisplaySize, SaveDataDefault::Number, 1},
    {&game::var::characterTimeStamp, SaveDataDefault::Number, 0},
    {&game::var::useHaptics, SaveDataDefault::Flag, 1},
};
static_assert(sizeof(kSaveDataMembers) / sizeof(kSaveDataMembers[0]) == 55);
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

// static SaveToFile = function(notify = true) {
//     if (notify == undefined) notify = true;
//     if (is_cheats_enabled()) return;
//     var text = json_stringify(self);
//     var file = file_text_open_write(get_save_data_path());
//     file_text_write_string(file, text);
//     file_text_close(file);
//     if (notify) trigger_event(85, noone);
// }
// A save file that cannot be opened is reported on the console and no event is posted: the live
// record stays as it is.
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
    const RValue file = frame.Call(fn::file_text_open_write, path);
    if (qfl::Less(file, qfl::Real(0)))
    {
        frame.Call(fn::show_debug_message, path + qfl::Text(" could not be written"));
        return frame.Return();
    }
    frame.Line();
    frame.Call(fn::file_text_write_string, file, text);
    frame.Line();
    frame.Call(fn::file_text_close, file);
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
// A first line that is no JSON object keeps the defaults (the next save overwrites the file); the
// reason goes to the console.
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
    const RValue file = frame.Call(fn::file_text_open_read, path);
    if (qfl::Less(file, qfl::Real(0))) return frame.Return();
    const RValue text = frame.Call(fn::file_text_read_string, file);
    frame.Call(fn::file_text_close, file);
    frame.Line();
    RValue saved;
    qfl::TryCatch([&] { saved = frame.Call(fn::json_parse, text); },
                  [&](const RValue& error)
                  {
                      frame.Call(fn::show_debug_message,
                                 path + qfl::Text(" is not a saved record; the defaults stay"));
                      (void)error;
                  });
    if (!qfl::Truth(frame.Call(fn::is_struct, saved))) return frame.Return();
    frame.Line();
    const RValue keys = frame.Call(fn::variable_struct_get_names, saved);
    const RValue n = frame.Call(fn::array_length, keys);
    const RValue record = qfl::Object(self);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        const RValue key = frame.Call(fn::array_get, keys, i);
        if (qfl::Truth(frame.Call(fn::variable_struct_exists, record, key)))
            frame.Call(fn::variable_struct_set, record, key, frame.Call(fn::variable_struct_get, saved, key));
    }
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
        RValue value;
        switch (member.kind)
        {
            case SaveDataDefault::Number:
                value = qfl::Real(member.value);
                break;
            case SaveDataDefault::Integer:
                value = RValue::MakeInt64(static_cast<int64_t>(member.value));
                break;
            case SaveDataDefault::Flag:
                value = qfl::Bool(member.value != 0);
                break;
            case SaveDataDefault::Unlocked:
                value = frame.Call(fn::array_create, qfl::Real(1), RValue::MakeInt64(0));
                break;
            case SaveDataDefault::Empty:
                value = frame.Call(fn::array_create, qfl::Real(0));
                break;
            case SaveDataDefault::Display:
                value = qfl::Real(qfl::Truth(frame.Call(qfl_Script_is_ipad)) ? 1 : 0);
                break;
            case SaveDataDefault::Locale:
                value = frame.Call(qfl_Script_get_system_locale);
                break;
        }
        qfl::Set(self, *member.name, value);
    }
    return frame.Return();
}

// function get_save_data_path() { return "save.dat"; }
RValue* game::qfl_Script_get_save_data_path(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_save_data_path, self, other, result, argc, args);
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
