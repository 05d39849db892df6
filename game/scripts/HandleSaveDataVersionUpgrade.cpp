// scripts/HandleSaveDataVersionUpgrade: brings a save record of an older format up to version 4,
// step by step, in place.
#include "../Game.h"

// function HandleSaveDataVersionUpgrade(data) {
//     if (data.version == 1) { data.locale = 0; data.version = 2; }
//     if (data.version == 2) { data.version = 3; }
//     if (data.version == 3) { data.version = 4; data.display = is_ipad() ? 1 : 0; }
// }
// A record without a version (or no struct at all) is left as it is.
RValue* game::qfl_Script_HandleSaveDataVersionUpgrade(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_HandleSaveDataVersionUpgrade, self, other, result, argc, args);
    QFLObject* data = qfl::ToObject(frame.Arg(0));
    if (data == nullptr) return frame.Return();
    auto versionIs = [&](double n)
    {
        const RValue& version = qfl::Get(data, var::version);
        return version.IsNumber() && qfl::Equal(version, qfl::Real(n));
    };
    frame.Line();
    if (versionIs(1))
    {
        qfl::Set(data, var::locale, RValue::MakeInt64(0));
        qfl::Set(data, var::version, qfl::Real(2));
    }
    frame.Line();
    if (versionIs(2)) qfl::Set(data, var::version, qfl::Real(3));
    frame.Line();
    if (versionIs(3))
    {
        qfl::Set(data, var::version, qfl::Real(4));
        qfl::Set(data, var::display, qfl::Real(qfl::Truth(frame.Call(qfl_Script_is_ipad)) ? 1 : 0));
    }
    return frame.Return();
}

// scripts/HandleSaveDataVersionUpgrade (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_HandleSaveDataVersionUpgrade(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_HandleSaveDataVersionUpgrade, self, other, result, argc,
                           args);
    return frame.Return();
}
