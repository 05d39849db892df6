// scripts/unlock_background: records a newly unlocked background in the save (it is not written: the
// caller saves) and posts the unlocks-changed event; an owned one is refused by a thrown text.
#include "../Game.h"
#include "../GameEvents.h"

// function unlock_background(index) {
//     if (is_background_unlocked(index)) throw "Background already unlocked";
//     var list = saveData.unlockedBackgrounds;
//     var n = is_array(list) ? array_length(list) : 0;
//     if (!is_array(list)) saveData.unlockedBackgrounds = [];
//     saveData.unlockedBackgrounds[n] = index;
//     trigger_event(71, {});
// }
RValue* game::qfl_Script_unlock_background(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_unlock_background, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_background_unlocked, index)))
        qfl::Throw(qfl::Text("Background already unlocked"));
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    RValue list = qfl::Get(save, var::unlockedBackgrounds);
    const bool isArray = qfl::Truth(frame.Call(fn::is_array, list));
    const RValue n = isArray ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    if (!isArray)
    {
        list = frame.Call(fn::array_create, qfl::Real(0));
        qfl::Set(save, var::unlockedBackgrounds, list);
    }
    frame.Line();
    frame.Call(fn::array_set, list, n, index);
    frame.Line();
    RValue payload;
    Struct_InitPlain(RValue_NewStruct(&payload));
    frame.Call(qfl_Script_trigger_event, qfl::Real(evt::kUnlocksChanged), payload);
    return frame.Return();
}

// scripts/unlock_background (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_unlock_background(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_unlock_background, self, other, result, argc, args);
    return frame.Return();
}
