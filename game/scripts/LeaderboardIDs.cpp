// scripts/LeaderboardIDs: the game service's identifiers of the game's boards and achievements, and
// the conditions that complete each achievement. The board table has one row per mode (0 classic,
// 1 phantom, 2 barrage): column 0 the all-time board, column 1 the daily board. The view table, built
// only off the arcade target, names the boards the views open. The achievement table maps the keys
// 0 to 27 to their ids; each key has its condition, a function of the bus message that returns 100
// when the message completes the achievement, else 0. The conditions and the two counters run bound
// to the leaderboard object, which holds the tables.
#include <initializer_list>
#include <iterator>

#include "../Game.h"

namespace
{
// The ids of the achievement keys 0 to 27, in key order.
constexpr const char* kAchievementIds[] = {
    "grp.ultimate_being",
    "grp.ultimate_phantom",
    "grp.combo_3_rotodiscs",
    "grp.combo_4_rotodiscs",
    "grp.combo_5_rotodiscs",
    "grp.sudden_death",
    "grp.total_100_rotodiscs",
    "grp.total_1000_rotodiscs",
    "grp.total_10000_rotodiscs",
    "grp.unlocked_10_skins",
    "grp.unlocked_25_skins",
    "grp.unlocked_50_skins",
    "grp.swimming_with_the_fishes",
    "grp.lion_city_stroll",
    "grp.a_festive_season",
    "grp.hoops_hero",
    "grp.sweet_tooth",
    "grp.stealthy_time",
    "grp.desert_rodent",
    "grp.forest_guardian",
    "grp.beach_ball_bonanza",
    "grp.controversial_food_topping",
    "grp.ultimate_barrage",
    "grp.fast_food_combo",
    "grp.precious_drop_on_dry_land",
    "grp.playing_fetch",
    "grp.night_of_horrors",
    "grp.boo_this_clown",
};

// The conditions of the achievement keys 0 to 27, in key order.
constexpr CompiledScriptFunction kAchievementConditions[] = {
    game::qfl_Script_achievement_ultimate_being,
    game::qfl_Script_achievement_ultimate_phantom,
    game::qfl_Script_achievement_combo_3_rotodiscs,
    game::qfl_Script_achievement_combo_4_rotodiscs,
    game::qfl_Script_achievement_combo_5_rotodiscs,
    game::qfl_Script_achievement_sudden_death,
    game::qfl_Script_achievement_total_100_rotodiscs,
    game::qfl_Script_achievement_total_1000_rotodiscs,
    game::qfl_Script_achievement_total_10000_rotodiscs,
    game::qfl_Script_achievement_unlocked_10_skins,
    game::qfl_Script_achievement_unlocked_25_skins,
    game::qfl_Script_achievement_unlocked_50_skins,
    game::qfl_Script_achievement_swimming_with_the_fishes,
    game::qfl_Script_achievement_lion_city_stroll,
    game::qfl_Script_achievement_a_festive_season,
    game::qfl_Script_achievement_hoops_hero,
    game::qfl_Script_achievement_sweet_tooth,
    game::qfl_Script_achievement_stealthy_time,
    game::qfl_Script_achievement_desert_rodent,
    game::qfl_Script_achievement_forest_guardian,
    game::qfl_Script_achievement_beach_ball_bonanza,
    game::qfl_Script_achievement_controversial_food_topping,
    game::qfl_Script_achievement_ultimate_barrage,
    game::qfl_Script_achievement_fast_food_combo,
    game::qfl_Script_achievement_precious_drop_on_dry_land,
    game::qfl_Script_achievement_playing_fetch,
    game::qfl_Script_achievement_night_of_horrors,
    game::qfl_Script_achievement_boo_this_clown,
};
// An id and its condition belong to the same key only because they stand at the same position in
// the two arrays. The assert catches a missing or extra entry, but not two entries in a different
// order. A new achievement goes at the end of both arrays, with 28 raised here; an entry put in
// the middle would shift the key of each one after it.
static_assert(std::size(kAchievementIds) == 28 && std::size(kAchievementConditions) == 28);

// [[all-time, daily] per mode]
RValue LeaderboardIDs_Table(const qfl::Frame& frame, const char* const (&ids)[3][2])
{
    // The table starts with length 0 and grows by pushes, so its length ends up as the number of
    // rows in ids, which the parameter type fixes at 3.
    const RValue table = frame.Call(game::fn::array_create, qfl::Real(0));
    for (const auto& row : ids)
    {
        // Each mode gets an array of its own. One array reused across the rounds would collect the
        // ids of all the modes instead of two.
        const RValue pair = frame.Call(game::fn::array_create, qfl::Real(0));
        // One push appends both ids in the order given, so index 0 of the pair is the all-time
        // board and index 1 the daily one. Swapping the arguments would swap the boards for every
        // reader of the table.
        frame.Call(game::fn::array_push, pair, qfl::Text(row[0]), qfl::Text(row[1]));
        // The position of the row in ids becomes the mode number, so the rows have to be passed in
        // mode order.
        frame.Call(game::fn::array_push, table, pair);
    }
    // The result is read as table[mode][column]. With the rows of leaderboard_board_ids,
    // table[2][1] is "grp.barrage_daily_highscores" and table[0][0] is
    // "grp.raveduvar_all_time_highscore".
    return table;
}

// message.evt is the event or, given, the second one.
bool Achievement_On(const RValue& message, double evt, double orEvt = -1)
{
    // The event is read once and then compared with both numbers. The message is taken to be a
    // struct with an evt member; only its parameters are checked for being a struct, in
    // Achievement_Param.
    const RValue was = qfl::Get(message, game::var::evt);
    // A negative orEvt means that there is no second event. Without the sign test, a message whose
    // evt is -1 would match each condition that names a single event. A second event passed here
    // must therefore be 0 or more. For example, (message, 62, 71) accepts 62 and 71, while
    // (message, 62) accepts 62 alone.
    return qfl::Equal(was, qfl::Real(evt)) || (orEvt >= 0 && qfl::Equal(was, qfl::Real(orEvt)));
}
// p.member; undefined when the parameters are no struct (an event posted with none).
RValue Achievement_Param(const qfl::Frame& frame, const RValue& p, const qfl::MemberName& member)
{
    // The check comes before the member is read, so an event that carries no struct ends as a
    // plain mismatch in the caller and not as a member read on something that has no members.
    if (!qfl::Truth(frame.Call(game::fn::is_struct, p))) return qfl::Undefined();
    // Reached only with a struct, whatever event posted it. The callers test the event first, so
    // the member asked for is one that belongs to that event.
    return qfl::Get(p, member);
}
// p.member == value
bool Achievement_Is(const qfl::Frame& frame, const RValue& p, const qfl::MemberName& member, double value)
{
    // When there is no parameter struct, the left side is undefined and is compared with a number.
    // The conditions count on that being unequal, which leaves them at 0.
    return qfl::Equal(Achievement_Param(frame, p, member), qfl::Real(value));
}
// p.member == a || p.member == b ..., tested in the order given
bool Achievement_IsAny(const qfl::Frame& frame, const RValue& p, const qfl::MemberName& member,
                       std::initializer_list<double> values)
{
    // The search stops at the first match, and each round reads the member again through
    // Achievement_Is. The order of the values affects only how many reads are made, not the
    // answer.
    for (double value : values)
        if (Achievement_Is(frame, p, member, value)) return true;
    // No value matched. An empty list also ends here, so it accepts nothing.
    return false;
}
// done ? 100 : 0
RValue Achievement_Progress(bool done)
{
    // Progress has two values only, with no partial steps: 60 rotodiscs out of 100 report 0, not
    // 60. The 100 stands for completion and has nothing to do with the thresholds of 100 that some
    // conditions test.
    return qfl::Real(done ? 100 : 0);
}
// is_array(value) ? array_length(value) : 0
RValue LeaderboardIDs_Count(const qfl::Frame& frame, const RValue& value)
{
    // The length is asked for only when the value is an array. Anything else counts as 0, so a sum
    // of several counts stays a number even if one of the lists is not there.
    return qfl::Truth(frame.Call(game::fn::is_array, value)) ? frame.Call(game::fn::array_length, value)
                                                             : qfl::Real(0);
}
} // namespace

// function leaderboard_board_ids() {
//     return [["grp.raveduvar_all_time_highscore", "grp.raveduvar_daily_highscores"],
//             ["grp.phantom_all_time_highscore", "grp.phantom_daily_highscores"],
//             ["grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"]];
// }
// The all-time ids of the classic and phantom modes end in "highscore", the others in "highscores":
// they are the service's own ids.
RValue* game::qfl_Script_leaderboard_board_ids(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    // The frame takes the arguments of the script call and is then used for the calls to built-in
    // functions, for reading arguments and for returning the value. The other scripts below open
    // in the same way.
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_board_ids, self, other, result, argc, args);
    // The row order is the mode number: classic, phantom, barrage. The array size is part of the
    // type that LeaderboardIDs_Table accepts, so a fourth mode needs the size changed there as
    // well as here and in leaderboard_view_ids.
    static const char* const kBoards[3][2] = {
        {"grp.raveduvar_all_time_highscore", "grp.raveduvar_daily_highscores"},
        {"grp.phantom_all_time_highscore", "grp.phantom_daily_highscores"},
        {"grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"},
    };
    frame.Line();
    // A new table is built on each call, so a caller that changes the one it received does not
    // affect what the next call returns. A caller that needs the ids often can keep the result.
    return frame.Return(LeaderboardIDs_Table(frame, kBoards));
}

// function leaderboard_view_ids() {
//     return [["raveduvar_all_time_highscore", "raveduvar_daily_highscores"],
//             ["phantom_all_time_highscore", "phantom_daily_highscores"],
//             ["grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"]];
// }
RValue* game::qfl_Script_leaderboard_view_ids(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_view_ids, self, other, result, argc, args);
    // The classic and phantom names have no "grp." in front, while the barrage row is the same as
    // in leaderboard_board_ids. The two tables therefore cannot be derived from each other by
    // adding or cutting a prefix for all rows, and a change to one has to be considered separately
    // for the other.
    static const char* const kViews[3][2] = {
        {"raveduvar_all_time_highscore", "raveduvar_daily_highscores"},
        {"phantom_all_time_highscore", "phantom_daily_highscores"},
        {"grp.barrage_all_time_highscores", "grp.barrage_daily_highscores"},
    };
    frame.Line();
    // The shared builder gives this table the same [mode][column] shape as the board table, so the
    // same two indexes work on both: [0][1] is "raveduvar_daily_highscores" here and
    // "grp.raveduvar_daily_highscores" there.
    return frame.Return(LeaderboardIDs_Table(frame, kViews));
}

// function leaderboard_add_achievement_ids(map) {
//     ds_map_add(map, 0, "grp.ultimate_being");
//     ds_map_add(map, 1, "grp.ultimate_phantom");
//     ... (keys 0 to 27, in order)
//     ds_map_add(map, 27, "grp.boo_this_clown");
// }
RValue* game::qfl_Script_leaderboard_add_achievement_ids(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_add_achievement_ids, self, other, result, argc, args);
    // The loop index is the achievement key itself. It is the same number that
    // leaderboard_achievement_condition looks up, which is what joins an id in the map to its
    // condition.
    for (size_t key = 0; key < std::size(kAchievementIds); ++key)
    {
        frame.Line();
        // The map comes from the caller; this script neither creates nor destroys it. The keys go
        // in as numbers, so a lookup has to use the number 5 and not the text "5". ds_map_add
        // leaves an existing key as it is, so a map that already holds one of these keys keeps its
        // old value.
        frame.Call(fn::ds_map_add, frame.Arg(0), qfl::Real(static_cast<double>(key)),
                   qfl::Text(kAchievementIds[key]));
    }
    // The map passed in is the only output, and the script returns no value of its own.
    return frame.Return();
}

// function leaderboard_achievement_condition(key) {
//     return method(self, [achievement_ultimate_being, achievement_ultimate_phantom, ...
//                          achievement_boo_this_clown][key]);
// }
// The condition of the key, bound to the caller; undefined for a key outside 0 to 27.
RValue* game::qfl_Script_leaderboard_achievement_condition(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_achievement_condition, self, other, result, argc,
                           args);
    frame.Line();
    const RValue& key = frame.Arg(0);
    // The key is compared with each index instead of being converted to one, so an unsuitable key
    // can never index past the array. Keys such as -1, 28 or 2.5 match no index and run out of the
    // loop.
    for (size_t k = 0; k < std::size(kAchievementConditions); ++k)
    {
        // The comparison uses the script's own equality, because the key is a script value and may
        // hold something other than a number.
        if (!qfl::Equal(key, qfl::Real(static_cast<double>(k)))) continue;
        RValue condition;
        // The binding to self matters for keys 6 to 11: their conditions call GetTotalRotodiscs or
        // GetTotalSkins on the object they are bound to. This script therefore has to be called
        // from the object that has those two members. The other conditions use only the message
        // and the global save data.
        qfl::MakeMethod(&condition, kAchievementConditions[k], self);
        return frame.Return(condition);
    }
    // No key matched. The caller gets no method, so it has to check the result before calling it
    // if its key may lie outside the table.
    return frame.Return();
}

// function leaderboard_get_total_rotodiscs() {
//     return saveData.totalRotos + saveData.phantomTotalRotos + saveData.barrageTotalRotos;
// }
RValue* game::qfl_Script_leaderboard_get_total_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_get_total_rotodiscs, self, other, result, argc, args);
    // The save data is fetched from the global once and its three totals are read from that one
    // value.
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    // The modes are added together, so the total conditions can be met by a mix of them: 40
    // classic, 35 phantom and 25 barrage rotodiscs make 100, enough for key 6. The sum is computed
    // afresh on each call and stored nowhere.
    return frame.Return(qfl::Get(save, var::totalRotos) + qfl::Get(save, var::phantomTotalRotos) +
                        qfl::Get(save, var::barrageTotalRotos));
}

// function leaderboard_get_total_skins() {
//     var count = function(a) { return is_array(a) ? array_length(a) : 0; };
//     return count(saveData.unlockedCharacters) + count(saveData.unlockedRotodiscs)
//          + count(saveData.unlockedBackgrounds);
// }
RValue* game::qfl_Script_leaderboard_get_total_skins(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_leaderboard_get_total_skins, self, other, result, argc, args);
    // As with the rotodiscs, the counts come from the save data and not from the message, so a
    // skin has to be in its list before the total is asked for.
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    // The result is the raw number of entries in the three lists. The skin conditions take 3 off
    // it themselves, so lists of 5, 4 and 4 entries return 13 here and count as 10 there. Taking
    // the 3 off here too would move all three of those thresholds.
    return frame.Return(LeaderboardIDs_Count(frame, qfl::Get(save, var::unlockedCharacters)) +
                        LeaderboardIDs_Count(frame, qfl::Get(save, var::unlockedRotodiscs)) +
                        LeaderboardIDs_Count(frame, qfl::Get(save, var::unlockedBackgrounds)));
}

// function(message) {  // 0 "grp.ultimate_being"
//     if (message.evt != 62 && message.evt != 71) return 0;
//     return saveData.highscore >= 100 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_ultimate_being(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_ultimate_being, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The event is tested first, so the save data is looked at only for the two events that matter
    // and any other message costs a single comparison step.
    if (!Achievement_On(message, 62, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The score comes from the save data and not from the message. A new highscore counts only if
    // it was stored before the message arrived; otherwise the condition waits for the next 62 or
    // 71. Exactly 100 is enough, 99 is not.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(qfl::Get(qfl::Global(glob::saveData), var::highscore), qfl::Real(100))));
}

// function(message) {  // 1 "grp.ultimate_phantom"
//     if (message.evt != 62 && message.evt != 71) return 0;
//     return saveData.phantomHighscore >= 100 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_ultimate_phantom(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_ultimate_phantom, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The events are those of ultimate_being and ultimate_barrage. The three conditions differ
    // only in the highscore member they read, so a change to the events of one probably concerns
    // all three.
    if (!Achievement_On(message, 62, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // Only the phantom score is looked at: a classic highscore of 150 with a phantom one of 99
    // gives 0 here.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(qfl::Get(qfl::Global(glob::saveData), var::phantomHighscore), qfl::Real(100))));
}

// function(message) {  // 2 "grp.combo_3_rotodiscs"
//     if (message.evt != 11) return 0;
//     var a = message.parameters.array;
//     if (!is_array(a)) return 0;
//     return array_length(a) == 3 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_combo_3_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_combo_3_rotodiscs, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // Event 11 is shared by the three combo conditions. Each of them sees the same message and
    // decides by the length of its array.
    if (!Achievement_On(message, 11)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The member is read through Achievement_Param, so a message without a parameter struct yields
    // undefined here and is turned away by the array check that follows.
    const RValue a = Achievement_Param(frame, qfl::Get(message, var::parameters), var::array);
    frame.Line();
    // This has to come before the length is read, since a may be undefined or some other value
    // that has no length.
    if (!qfl::Truth(frame.Call(fn::is_array, a))) return frame.Return(qfl::Real(0));
    frame.Line();
    // The length must be exactly 3. A longer array does not complete this achievement as well:
    // length 4 belongs to key 3 and 5 or more to key 4, so one message completes at most one of
    // the three.
    return frame.Return(Achievement_Progress(qfl::Equal(frame.Call(fn::array_length, a), qfl::Real(3))));
}

// function(message) {  // 3 "grp.combo_4_rotodiscs"
//     if (message.evt != 11) return 0;
//     var a = message.parameters.array;
//     if (!is_array(a)) return 0;
//     return array_length(a) == 4 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_combo_4_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_combo_4_rotodiscs, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // From here the steps are those of combo_3_rotodiscs, up to the length that is compared at the
    // end.
    if (!Achievement_On(message, 11)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue a = Achievement_Param(frame, qfl::Get(message, var::parameters), var::array);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_array, a))) return frame.Return(qfl::Real(0));
    frame.Line();
    // Again an exact match: an array of 3 and one of 5 both give 0 here.
    return frame.Return(Achievement_Progress(qfl::Equal(frame.Call(fn::array_length, a), qfl::Real(4))));
}

// function(message) {  // 4 "grp.combo_5_rotodiscs"
//     if (message.evt != 11) return 0;
//     var a = message.parameters.array;
//     if (!is_array(a)) return 0;
//     return array_length(a) > 4 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_combo_5_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_combo_5_rotodiscs, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The same gate as for the two smaller combos, so all three are tried on one and the same
    // event.
    if (!Achievement_On(message, 11)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue a = Achievement_Param(frame, qfl::Get(message, var::parameters), var::array);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::is_array, a))) return frame.Return(qfl::Real(0));
    frame.Line();
    // This is the open end of the series, so the test is "more than 4" and not "equal to 5":
    // lengths 5, 6 and 9 all complete it. If a condition for exactly 5 were split off, this bound
    // would have to move up with it.
    return frame.Return(Achievement_Progress(qfl::Greater(frame.Call(fn::array_length, a), qfl::Real(4))));
}

// function(message) {  // 5 "grp.sudden_death"
//     if (message.evt != 22) return 0;
//     return 100;
// }
RValue* game::qfl_Script_achievement_sudden_death(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_sudden_death, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The event alone decides. Neither the parameters nor the save data are read, so whatever
    // posts event 22 completes the achievement.
    if (!Achievement_On(message, 22)) return frame.Return(qfl::Real(0));
    frame.Line();
    return frame.Return(qfl::Real(100));
}

// function(message) {  // 6 "grp.total_100_rotodiscs"
//     if (message.evt != 62) return 0;
//     return GetTotalRotodiscs() >= 100 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_total_100_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_total_100_rotodiscs, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // Only event 62 counts here, while the highscore conditions also accept 71. A total that is
    // already high enough at a 71 is therefore noticed at the next 62.
    if (!Achievement_On(message, 62)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The counter is called as a member of self, the object the condition was bound to, and not as
    // a plain function. Called without that binding, the condition would look for
    // GetTotalRotodiscs on some other object.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalRotodiscs), qfl::Real(100))));
}

// function(message) {  // 7 "grp.total_1000_rotodiscs"
//     if (message.evt != 62) return 0;
//     return GetTotalRotodiscs() >= 1000 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_total_1000_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_total_1000_rotodiscs, self, other, result, argc,
                           args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The three total conditions listen to the same event, so one message can complete several of
    // them.
    if (!Achievement_On(message, 62)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The thresholds do not exclude each other as the combo lengths do: a total of 1000 gives 100
    // both here and for key 6, while 999 gives 100 for key 6 only.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalRotodiscs), qfl::Real(1000))));
}

// function(message) {  // 8 "grp.total_10000_rotodiscs"
//     if (message.evt != 62) return 0;
//     return GetTotalRotodiscs() >= 10000 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_total_10000_rotodiscs(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_total_10000_rotodiscs, self, other, result, argc,
                           args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The total is worked out only past this point, so messages with other events never call the
    // counter.
    if (!Achievement_On(message, 62)) return frame.Return(qfl::Real(0));
    frame.Line();
    // This is the highest of the three steps. A total of 10000 meets keys 6, 7 and 8 together.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalRotodiscs), qfl::Real(10000))));
}

// function(message) {  // 9 "grp.unlocked_10_skins"
//     if (message.evt != 45 && message.evt != 71) return 0;
//     return GetTotalSkins() - 3 >= 10 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_unlocked_10_skins(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_unlocked_10_skins, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The skin conditions accept 45 or 71, unlike the rotodisc totals, which take 62 alone.
    if (!Achievement_On(message, 45, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The 3 is taken off before the comparison, so the lists must hold 13 entries in all: 13 - 3 =
    // 10 completes it, 12 - 3 = 9 does not.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalSkins) - 3, qfl::Real(10))));
}

// function(message) {  // 10 "grp.unlocked_25_skins"
//     if (message.evt != 45 && message.evt != 71) return 0;
//     return GetTotalSkins() - 3 >= 25 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_unlocked_25_skins(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_unlocked_25_skins, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // The same two events as for key 9, so a single message can complete more than one of the skin
    // steps.
    if (!Achievement_On(message, 45, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // With the 3 taken off, 28 entries are needed. A save with 28 also meets key 9, since 25 is
    // above 10.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalSkins) - 3, qfl::Real(25))));
}

// function(message) {  // 11 "grp.unlocked_50_skins"
//     if (message.evt != 45 && message.evt != 71) return 0;
//     return GetTotalSkins() - 3 >= 50 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_unlocked_50_skins(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_unlocked_50_skins, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 45, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The last step needs 53 entries, because 53 - 3 = 50. The offset is written out in each of
    // the three conditions, so a different one has to be changed in all of them.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(frame.CallMember(self, var::GetTotalSkins) - 3, qfl::Real(50))));
}

// function(message) {  // 12 "grp.swimming_with_the_fishes"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 1 && p.bgIndex == 11 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_swimming_with_the_fishes(QFLObject* self, QFLObject* other,
                                                              RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_swimming_with_the_fishes, self, other, result, argc,
                           args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // Event 26 drives keys 12 to 21 and 23 to 27. Each of them tests its own combination of
    // indexes from the same message.
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The parameters are fetched without a check, because each later read of p goes through
    // Achievement_Is, which copes with a value that is no struct.
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Both members must match in the same message; a match spread over two messages does not
    // count. If charIndex differs, bgIndex is not read. The rotodisc is not tested, so any one
    // will do.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 1) &&
                                             Achievement_Is(frame, p, var::bgIndex, 11)));
}

// function(message) {  // 13 "grp.lion_city_stroll"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 30 && p.bgIndex == 6 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_lion_city_stroll(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_lion_city_stroll, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // The pair is fixed: character 30 with background 11, the background of key 12, gives 0 here.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 30) &&
                                             Achievement_Is(frame, p, var::bgIndex, 6)));
}

// function(message) {  // 14 "grp.a_festive_season"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 34 && p.bgIndex == 9 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_a_festive_season(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_a_festive_season, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // The rotodisc plays no part here either; character 34 on background 9 is enough with any of
    // them.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 34) &&
                                             Achievement_Is(frame, p, var::bgIndex, 9)));
}

// function(message) {  // 15 "grp.hoops_hero"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 25 && p.rotodiscIndex == 4 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_hoops_hero(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_hoops_hero, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // This one pairs the character with a rotodisc instead of a background, so the background is
    // free.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 25) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 4)));
}

// function(message) {  // 16 "grp.sweet_tooth"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return (p.rotodiscIndex == 24 || p.rotodiscIndex == 26 || p.rotodiscIndex == 25) && p.bgIndex == 12 ?
//     100 : 0;
// }
RValue* game::qfl_Script_achievement_sweet_tooth(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_sweet_tooth, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Any one of the three rotodiscs is enough, but background 12 is required with each: rotodisc
    // 25 on background 12 gives 100, rotodisc 25 on background 11 gives 0. The character is not
    // tested.
    return frame.Return(Achievement_Progress(Achievement_IsAny(frame, p, var::rotodiscIndex, {24, 26, 25}) &&
                                             Achievement_Is(frame, p, var::bgIndex, 12)));
}

// function(message) {  // 17 "grp.stealthy_time"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 7 && p.rotodiscIndex == 7 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_stealthy_time(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_stealthy_time, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // The two sevens are indexes of different members and match only by coincidence, so changing
    // one does not call for changing the other.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 7) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 7)));
}

// function(message) {  // 18 "grp.desert_rodent"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 27 && p.bgIndex == 5 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_desert_rodent(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_desert_rodent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Background 5 is also used by key 24, with character 23. One message has a single charIndex,
    // so it can complete only one of the two.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 27) &&
                                             Achievement_Is(frame, p, var::bgIndex, 5)));
}

// function(message) {  // 19 "grp.forest_guardian"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 19 && p.bgIndex == 8 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_forest_guardian(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_forest_guardian, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Only this character and background count; the rotodisc is left open.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 19) &&
                                             Achievement_Is(frame, p, var::bgIndex, 8)));
}

// function(message) {  // 20 "grp.beach_ball_bonanza"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 36 && p.rotodiscIndex == 23 && p.bgIndex == 2 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_beach_ball_bonanza(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_beach_ball_bonanza, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // All three indexes must match at once. Character 36 with rotodisc 23 on any background other
    // than 2 gives 0, since there is no credit for two out of three.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 36) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 23) &&
                                             Achievement_Is(frame, p, var::bgIndex, 2)));
}

// function(message) {  // 21 "grp.controversial_food_topping"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 31 && p.rotodiscIndex == 16 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_controversial_food_topping(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_controversial_food_topping, self, other, result, argc,
                           args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Rotodisc 16 also belongs to key 23, where it goes with character 24. The character is what
    // tells the two apart.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 31) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 16)));
}

// function(message) {  // 22 "grp.ultimate_barrage"
//     if (message.evt != 62 && message.evt != 71) return 0;
//     return saveData.barrageHighscore >= 100 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_ultimate_barrage(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_ultimate_barrage, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    // This key stands among those driven by event 26, but it is a highscore condition and listens
    // to 62 and 71 like keys 0 and 1.
    if (!Achievement_On(message, 62, 71)) return frame.Return(qfl::Real(0));
    frame.Line();
    // The barrage score is stored apart from the other two, so a score of 100 in another mode does
    // not count here.
    return frame.Return(Achievement_Progress(
        qfl::GreaterEqual(qfl::Get(qfl::Global(glob::saveData), var::barrageHighscore), qfl::Real(100))));
}

// function(message) {  // 23 "grp.fast_food_combo"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 24 && p.rotodiscIndex == 16 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_fast_food_combo(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_fast_food_combo, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Character 24 with rotodisc 16 completes this one, while character 31 with the same rotodisc
    // completes key 21 instead. The background does not matter.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 24) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 16)));
}

// function(message) {  // 24 "grp.precious_drop_on_dry_land"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 23 && p.bgIndex == 5 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_precious_drop_on_dry_land(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_precious_drop_on_dry_land, self, other, result, argc,
                           args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Of the two conditions on background 5, this is the one for character 23; character 27 there
    // completes key 18.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 23) &&
                                             Achievement_Is(frame, p, var::bgIndex, 5)));
}

// function(message) {  // 25 "grp.playing_fetch"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 37 && p.rotodiscIndex == 3 && p.bgIndex == 13 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_playing_fetch(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_playing_fetch, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // The checks run from left to right and stop at the first mismatch, so the background is read
    // only when character 37 and rotodisc 3 have both matched.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 37) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 3) &&
                                             Achievement_Is(frame, p, var::bgIndex, 13)));
}

// function(message) {  // 26 "grp.night_of_horrors"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return (p.charIndex == 18 || p.charIndex == 33) && p.rotodiscIndex == 18 && p.bgIndex == 14 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_night_of_horrors(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_night_of_horrors, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Either character will do, but the rotodisc and the background are fixed. Character 33 with
    // rotodisc 18 on background 14 gives 100; character 33 with rotodisc 33 gives 0. The 18 in the
    // character list and the 18 of the rotodisc are indexes of separate members.
    return frame.Return(Achievement_Progress(Achievement_IsAny(frame, p, var::charIndex, {18, 33}) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 18) &&
                                             Achievement_Is(frame, p, var::bgIndex, 14)));
}

// function(message) {  // 27 "grp.boo_this_clown"
//     if (message.evt != 26) return 0;
//     var p = message.parameters;
//     return p.charIndex == 35 && p.rotodiscIndex == 29 ? 100 : 0;
// }
RValue* game::qfl_Script_achievement_boo_this_clown(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_achievement_boo_this_clown, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (!Achievement_On(message, 26)) return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    frame.Line();
    // Character and rotodisc decide, on any background. As the last key, this condition has to
    // remain at the position that "grp.boo_this_clown" has in the id array.
    return frame.Return(Achievement_Progress(Achievement_Is(frame, p, var::charIndex, 35) &&
                                             Achievement_Is(frame, p, var::rotodiscIndex, 29)));
}

// scripts/LeaderboardIDs (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_LeaderboardIDs(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_LeaderboardIDs, self, other, result, argc, args);
    // There is nothing to set up here: the id and condition arrays are constants, and the board
    // and view tables are built when their functions are called.
    return frame.Return();
}
