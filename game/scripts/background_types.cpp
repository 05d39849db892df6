// scripts/background_types: the table of the round's backgrounds. Each record holds what a round
// takes from it: the checkered tiles the settings choose among, the layer sprite of sudden death,
// and the panel's fill and cloud colours (each a pair: normal play, sudden death).
#include "../Game.h"

#include <utility>

// function background_get_random_unlocked() {
//     return irandom(array_length(backgrounds) - 1);
// }
RValue* game::qfl_Script_background_get_random_unlocked(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_background_get_random_unlocked, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(fn::irandom, frame.Call(fn::array_length, qfl::Global(glob::backgrounds)) - 1));
}

// globalvar backgrounds = [
//     { checkeredSprites: [spr_checkered_purple, spr_checkered_lime, spr_checkered_brown,
//                          spr_checkered_blue, spr_checkered_green],
//       suddenDeathSprite: spr_sudden_death_bg,
//       bgColor: [#E3E3E3, #782A1D], cloudColor: [#C84630, #1A1A1A] },
// ];
RValue* game::qfl_GlobalScript_background_types(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_background_types, self, other, result, argc, args);
    frame.Line();
    const RValue tiles = frame.Call(fn::array_create, qfl::Real(5));
    const RValue sprites[] = {spr::spr_checkered_purple.Ref(), spr::spr_checkered_lime.Ref(),
                              spr::spr_checkered_brown.Ref(), spr::spr_checkered_blue.Ref(),
                              spr::spr_checkered_green.Ref()};
    for (int32_t i = 0; i < 5; ++i)
        frame.Call(fn::array_set, tiles, qfl::Real(i), sprites[i]);
    RValue record;
    QFLObject* first = RValue_NewStruct(&record);
    qfl::Set(first, var::checkeredSprites, tiles);
    qfl::Set(first, var::suddenDeathSprite, spr::spr_sudden_death_bg.Ref());
    // Colours are engine values, red in the low byte: #C84630 is 0x3046C8.
    const std::pair<const qfl::MemberName*, std::pair<double, double>> colours[] = {
        {&var::bgColor, {0xE3E3E3, 0x1D2A78}}, {&var::cloudColor, {0x3046C8, 0x1A1A1A}}};
    for (const auto& [member, pair] : colours)
    {
        const RValue both = frame.Call(fn::array_create, qfl::Real(2));
        frame.Call(fn::array_set, both, qfl::Real(0), qfl::Real(pair.first));
        frame.Call(fn::array_set, both, qfl::Real(1), qfl::Real(pair.second));
        qfl::Set(first, *member, both);
    }
    const RValue table = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, table, qfl::Real(0), record);
    qfl::SetGlobal(glob::backgrounds, table);
    return frame.Return();
}
