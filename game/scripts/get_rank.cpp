// scripts/get_rank: the rank title a value earns: a band from 5 to 9, bands of ten up to 99, 100
// and more, and no rank for anything else.
#include "../Game.h"

namespace
{
// The bands below 100, both ends included, and their title keys.
struct RankBand
{
    double low, high;
    const char* key;
};
const RankBand kRankBands[] = {
    {5, 9, "rank_first_steps"},   {10, 19, "rank_greenhorn"},  {20, 29, "rank_hardened"},
    {30, 39, "rank_veteran"},     {40, 49, "rank_expert"},     {50, 59, "rank_grandmaster"},
    {60, 69, "rank_superhuman"},  {70, 79, "rank_overlord"},   {80, 89, "rank_godlike"},
    {90, 99, "rank_beyond_godlike"}};
} // namespace

// function get_rank(value) {
//     var key = "rank_none";
//     if (is_between(value, 5, 9)) key = "rank_first_steps";
//     else if (is_between(value, 10, 19)) key = "rank_greenhorn";
//     ... (the bands of ten up to 90 to 99, "rank_beyond_godlike")
//     else if (value >= 100) key = "rank_ultimate_being";
//     return get_text(key);
// }
RValue* game::qfl_Script_get_rank(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_get_rank, self, other, result, argc, args);
    const RValue& value = frame.Arg(0);
    frame.Line();
    const char* key = "rank_none";
    bool found = false;
    for (const RankBand& band : kRankBands)
    {
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_is_between, value, qfl::Real(band.low), qfl::Real(band.high))))
        {
            key = band.key;
            found = true;
            break;
        }
    }
    frame.Line();
    if (!found && qfl::GreaterEqual(value, qfl::Real(100))) key = "rank_ultimate_being";
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_get_text, qfl::Text(key)));
}

// scripts/get_rank (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_get_rank(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_get_rank, self, other, result, argc, args);
    return frame.Return();
}
