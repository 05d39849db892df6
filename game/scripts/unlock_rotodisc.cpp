// scripts/unlock_rotodisc: records a newly unlocked rotodisc in the save (it is not written: the
// caller saves) and posts the unlocks-changed event; an owned one is refused by a thrown text.
#include "../Game.h"
#include "../GameEvents.h"

// function unlock_rotodisc(index) {
//     if (is_rotodisc_unlocked(index)) throw "Rotodisc already unlocked";
//     var list = saveData.unlockedRotodiscs;
//     var n = is_array(list) ? array_length(list) : 0;
//     if (!is_array(list)) saveData.unlockedRotodiscs = [];
//     saveData.unlockedRotodiscs[n] = index;
//     trigger_event(71, {});
// }
RValue* game::qfl_Script_unlock_rotodisc(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_unlock_rotodisc, self, other, result, argc, args);
    const RValue& index = frame.Arg(0);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_rotodisc_unlocked, index)))
        qfl::Throw(qfl::Text("Rotodisc already unlocked"));
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    RValue list = qfl::Get(save, var::unlockedRotodiscs);
    const bool isArray = qfl::Truth(frame.Call(fn::is_array, list));
    const RValue n = isArray ? frame.Call(fn::array_length, list) : qfl::Real(0);
    frame.Line();
    if (!isArray)
    {
        list = frame.Call(fn::array_create, qfl::Real(0));
        qfl::Set(save, var::unlockedRotodiscs, list);
    }
    frame.Line();
    frame.Call(fn::array_set, list, n, index);
    frame.Line();
    RValue payload;
    Struct_InitPlain(RValue_NewStruct(&payload));
    frame.Call(qfl_Script_trigger_event, qfl::Real(evt::kUnlocksChanged), payload);
    return frame.Return();
}

// scripts/unlock_rotodisc (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_unlock_rotodisc(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_unlock_rotodisc, self, other, result, argc, args);
    return frame.Return();
}
