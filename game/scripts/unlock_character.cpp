// scripts/unlock_character: records a newly unlocked character in the save (it is not written:
// the caller saves) and posts the unlocks-changed event; an owned character is refused by a thrown
// text.
#include "../Game.h"
#include "../GameEvents.h"

// function unlock_character(index) {
//     if (is_character_unlocked(index)) throw "Character already unlocked";
//     var list = saveData.unlockedCharacters;
//     var n = is_array(list) ? array_length(list) : 0;
//     if (!is_array(list)) saveData.unlockedCharacters = [];
//     saveData.unlockedCharacters[n] = index;
//     saveData.unlockCount += 1;
//     trigger_event(71, {});
// }
RValue* game::qfl_Script_unlock_character(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_unlock_character, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_character_unlocked, index)))
        qfl::Throw(qfl::Text("Character already unlocked"));
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    RValue list = qfl::Get(save, var::unlockedCharacters);
    const bool isArray = qfl::Truth(frame.Call(fn::is_array, list));
    const RValue n = isArray ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    if (!isArray)
    {
        list = frame.Call(fn::array_create, qfl::Real(0));
        qfl::Set(save, var::unlockedCharacters, list);
    }
    frame.Line();
    frame.Call(fn::array_set, list, n, index);
    frame.Line();
    qfl::Set(save, var::unlockCount, qfl::Get(save, var::unlockCount) + 1);
    frame.Line();
    RValue payload;
    Struct_InitPlain(RValue_NewStruct(&payload));
    frame.Call(qfl_Script_trigger_event, qfl::Real(evt::kUnlocksChanged), payload);
    return frame.Return();
}

// scripts/unlock_character (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_unlock_character(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_unlock_character, self, other, result, argc, args);
    return frame.Return();
}
