// objects/o_LocalizationTest: the localisation screenshot harness. Driven by its two alarms, it
// walks the step table `func` (scripts/LocalizationSteps) row by row, shows each row's screen in
// all twelve locales and saves one screenshot per locale into the save area. It keeps the bytes of
// save.dat as it found them and puts them back before it restarts the game (or when the game ends
// under it), since the screens it opens write the changed save record to that file.
#include "../Game.h"

namespace
{
int32_t LocalizationTest_Int(RValue value) { return RValue_ToInt32(&value); }

// The member `mSaveCopy`: the buffer holding save.dat's bytes as found, -1 when there was no file,
// undefined once the file has been put back.
void LocalizationTest_KeepSave(const qfl::Frame& frame, QFLObject* self)
{
    const RValue path = frame.Call(game::qfl_Script_get_save_data_path);
    RValue copy = qfl::Real(-1);
    if (qfl::Truth(frame.Call(game::fn::file_exists, path))) copy = frame.Call(game::fn::buffer_load, path);
    qfl::Set(self, game::var::mSaveCopy, copy);
}

// Writes the kept bytes back to save.dat, or deletes the file the run made when there was none.
void LocalizationTest_RestoreSave(const qfl::Frame& frame, QFLObject* self)
{
    const RValue copy = qfl::Get(self, game::var::mSaveCopy);
    if (qfl::IsUndefined(copy)) return;
    const RValue path = frame.Call(game::qfl_Script_get_save_data_path);
    if (qfl::Truth(frame.Call(game::fn::is_real, copy)) && qfl::Equal(copy, qfl::Real(-1)))
    {
        frame.Call(game::fn::file_delete, path);
    }
    else
    {
        frame.Call(game::fn::buffer_save, copy, path);
        frame.Call(game::fn::buffer_delete, copy);
    }
    qfl::Set(self, game::var::mSaveCopy, qfl::Undefined());
}
} // namespace

// Create
// WAIT_TIME = 10;
// alarm[0] = 1;
// mIndex = 0;
// mIndex2 = 0;
// storeHighscore = saveData.highscore;
// storeTotalRotos = saveData.totalRotos;
// NextState = function() { ... };
// func = [];
// var i = 0;
// func[i][0] = <row i's set-up>; func[i][1] = <row i's text function>; func[i++][2] = NextState;
// ... (the 33 rows of LocalizationSteps)
// gameoverElapsed = 0;
// phantomUnlockElapsed = 0;
// mSaveCopy = file_exists(get_save_data_path()) ? buffer_load(get_save_data_path()) : -1;
void game::qfl_Object_o_LocalizationTest_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LocalizationTest_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::WAIT_TIME, qfl::Real(10));
    frame.Line();
    frame.Call(fn::alarm_set, qfl::Real(0), qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mIndex2, qfl::Real(0));
    frame.Line();
    const RValue save = qfl::Global(glob::saveData);
    qfl::Set(self, var::storeHighscore, qfl::Get(save, var::highscore));
    frame.Line();
    qfl::Set(self, var::storeTotalRotos, qfl::Get(save, var::totalRotos));
    frame.Line();
    RValue next;
    qfl::MakeMethod(&next, qfl_Script_o_LocalizationTest_NextState, self);
    qfl::Set(self, var::NextState, next);
    frame.Line();
    const int32_t rows = 33;
    const RValue table = frame.Call(fn::array_create, qfl::Real(0));
    qfl::Set(self, var::func, table);
    for (int32_t i = 0; i < rows; ++i)
    {
        frame.Line();
        const RValue row = frame.Call(fn::array_create, qfl::Real(3));
        RValue setUp, text;
        qfl::MakeMethod(&setUp, qfl_Script_LocalizationSteps_SetUp, self);
        qfl::MakeMethod(&text, qfl_Script_LocalizationSteps_Text, self);
        frame.Call(fn::array_set, row, qfl::Real(0), setUp);
        frame.Call(fn::array_set, row, qfl::Real(1), text);
        frame.Call(fn::array_set, row, qfl::Real(2), next);
        frame.Call(fn::array_push, qfl::Get(self, var::func), row);
    }
    frame.Line();
    qfl::Set(self, var::gameoverElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::phantomUnlockElapsed, qfl::Real(0));
    frame.Line();
    LocalizationTest_KeepSave(frame, self);
}

// NextState = function() {
//     textManager.mLocale += 1;
//     textManager.mLocale = textManager.mLocale % 12;
//     if (textManager.mLocale == 0) { mIndex += 1; mIndex2 = 0; }
//     else mIndex2 = 1;
// };
RValue* game::qfl_Script_o_LocalizationTest_NextState(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_LocalizationTest_NextState, self, other, result, argc, args);
    QFLObject* texts = qfl::ToObject(qfl::Global(glob::textManager));
    frame.Line();
    qfl::Set(texts, var::mLocale, qfl::Get(texts, var::mLocale) + qfl::Real(1));
    frame.Line();
    RValue locale = qfl::Get(texts, var::mLocale);
    locale %= qfl::Real(12);
    qfl::Set(texts, var::mLocale, locale);
    frame.Line();
    if (qfl::Equal(qfl::Get(texts, var::mLocale), qfl::Real(0)))
    {
        qfl::Set(self, var::mIndex, qfl::Get(self, var::mIndex) + qfl::Real(1));
        qfl::Set(self, var::mIndex2, qfl::Real(0));
    }
    else
    {
        qfl::Set(self, var::mIndex2, qfl::Real(1));
    }
    return frame.Return();
}

// Alarm 0
// do {
//     func[mIndex][mIndex2]();
//     if (mIndex >= array_length(func)) {
//         saveData.highscore = storeHighscore;
//         saveData.totalRotos = storeTotalRotos;
//         <put save.dat back as it was found>
//         instance_destroy();
//         game_restart();
//         exit;
//     }
// } until (mIndex2 != 0);
// alarm[0] = WAIT_TIME;
void game::qfl_Object_o_LocalizationTest_Alarm_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LocalizationTest_Alarm_0, self, other);
    do
    {
        frame.Line();
        const RValue row = qfl::At(qfl::Get(self, var::func), LocalizationTest_Int(qfl::Get(self, var::mIndex)));
        frame.CallMethod(qfl::At(row, LocalizationTest_Int(qfl::Get(self, var::mIndex2))));
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mIndex), frame.Call(fn::array_length, qfl::Get(self, var::func))))
        {
            const RValue save = qfl::Global(glob::saveData);
            frame.Line();
            qfl::Set(qfl::ToObject(save), var::highscore, qfl::Get(self, var::storeHighscore));
            frame.Line();
            qfl::Set(qfl::ToObject(save), var::totalRotos, qfl::Get(self, var::storeTotalRotos));
            frame.Line();
            LocalizationTest_RestoreSave(frame, self);
            frame.Line();
            frame.Call(fn::instance_destroy);
            frame.Line();
            frame.Call(fn::game_restart);
            return;
        }
    } while (qfl::Equal(qfl::Get(self, var::mIndex2), qfl::Real(0)));
    frame.Line();
    frame.Call(fn::alarm_set, qfl::Real(0), qfl::Get(self, var::WAIT_TIME));
}

// Alarm 1
// var codes = ["EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"];
// screen_save(string(mIndex) + "_" + codes[textManager.mLocale] + ".png");
void game::qfl_Object_o_LocalizationTest_Alarm_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LocalizationTest_Alarm_1, self, other);
    frame.Line();
    const RValue codes = frame.Call(fn::array_create, qfl::Real(0));
    for (const char* code : {"EN", "PT_BR", "DE", "ES", "FR", "IT", "RU", "ZH_CN", "ZH_TW", "JA", "KO", "VI"})
        frame.Call(fn::array_push, codes, qfl::Text(code));
    frame.Line();
    const RValue locale = qfl::Get(qfl::Global(glob::textManager), var::mLocale);
    const RValue name = frame.Call(fn::string, qfl::Get(self, var::mIndex)) + qfl::Text("_") +
                        qfl::At(codes, LocalizationTest_Int(locale)) + qfl::Text(".png");
    frame.Call(fn::screen_save, name);
}

// Game End
// A run cut short by the end of the game leaves save.dat as it found it.
// <put save.dat back as it was found>
void game::qfl_Object_o_LocalizationTest_Other_3(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_LocalizationTest_Other_3, self, other);
    frame.Line();
    LocalizationTest_RestoreSave(frame, self);
}
