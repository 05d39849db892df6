// scripts/AchievementTracker: turns bus events into achievement reports. Each achievement is an
// AchievementProfile holding its condition; on every bus event the tracker runs the conditions of
// the achievements not yet fulfilled, keeps each one's highest progress and queues it, and on the
// flush event (70) posts one report (bus event 67) per queued achievement, marks those reported at
// 100 as fulfilled and empties the queue. Nothing of it is saved.
#include "../Game.h"

// function AchievementProfile(_id, _condition) constructor {
//     idString = _id;
//     fulfilled = false;
//     percent = 0;
//     OnEvent = _condition;
// }
RValue* game::qfl_Script_AchievementProfile(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AchievementProfile, self, other, result, argc, args);
    cls::AchievementProfile.Prologue(self);
    frame.Line();
    qfl::Set(self, var::idString, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::fulfilled, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::percent, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::OnEvent, frame.Arg(1));
    return frame.Return();
}

// function AchievementTracker() constructor {
//     mAchievements = [];
//     mAchievementsToReport = ds_map_create();
//     ... (the methods below)
// }
RValue* game::qfl_Script_AchievementTracker(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AchievementTracker, self, other, result, argc, args);
    cls::AchievementTracker.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mAchievements, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    qfl::Set(self, var::mAchievementsToReport, frame.Call(fn::ds_map_create));
    return frame.Return();
}

// static AddAchievement = function(_id, _condition) {
//     array_push(mAchievements, new AchievementProfile(_id, _condition));
// }
RValue* game::qfl_Script_AddAchievement_40_anon_40_100_40_AchievementTracker_40_AchievementTracker(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AddAchievement_40_anon_40_100_40_AchievementTracker_40_AchievementTracker, self,
        other, result, argc, args);
    frame.Line();
    frame.Call(fn::array_push, qfl::Get(self, var::mAchievements),
               frame.New(cls::AchievementProfile, frame.Arg(0), frame.Arg(1)));
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (message.evt == 70) {
//         var n = ds_map_size(mAchievementsToReport);
//         var key = ds_map_find_first(mAchievementsToReport);
//         repeat (n) {
//             var profile = mAchievementsToReport[? key];
//             trigger_event(67, { achievementID: profile.idString, percent: profile.percent });
//             if (profile.percent >= 100) profile.fulfilled = true;
//             key = ds_map_find_next(mAchievementsToReport, key);
//         }
//         ds_map_clear(mAchievementsToReport);
//         return;
//     }
//     var count = array_length(mAchievements);
//     for (var i = 0; i < count; i++) {
//         var profile = mAchievements[i];
//         if (profile.fulfilled) continue;
//         var p = profile.OnEvent(message);
//         if (p > 0) {
//             profile.percent = max(p, profile.percent);
//             ds_map_set(mAchievementsToReport, profile.idString, profile);
//         }
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_200_40_AchievementTracker_40_AchievementTracker(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_200_40_AchievementTracker_40_AchievementTracker, self, other,
        result, argc, args);
    const RValue& message = frame.Arg(0);
    const RValue queue = qfl::Get(self, var::mAchievementsToReport);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(70)))
    {
        frame.Line();
        const RValue n = frame.Call(fn::ds_map_size, queue);
        frame.Line();
        RValue key = frame.Call(fn::ds_map_find_first, queue);
        frame.Line();
        for (qfl::Repeat r(n); r.Next();)
        {
            frame.Line();
            const RValue profile = frame.Call(fn::ds_map_find_value, queue, key);
            QFLObject* record = qfl::ToObject(profile);
            if (record == nullptr) break;
            frame.Line();
            RValue report;
            QFLObject* parameters = RValue_NewStruct(&report);
            Struct_InitPlain(parameters);
            qfl::Set(parameters, var::achievementID, qfl::Get(record, var::idString));
            qfl::Set(parameters, var::percent, qfl::Get(record, var::percent));
            frame.Call(qfl_Script_trigger_event, qfl::Real(67), report);
            frame.Line();
            if (qfl::GreaterEqual(qfl::Get(record, var::percent), qfl::Real(100)))
                qfl::Set(record, var::fulfilled, qfl::Bool(true));
            frame.Line();
            key = frame.Call(fn::ds_map_find_next, queue, key);
        }
        frame.Line();
        frame.Call(fn::ds_map_clear, queue);
        return frame.Return();
    }
    frame.Line();
    const RValue achievements = qfl::Get(self, var::mAchievements);
    const RValue count = frame.Call(fn::array_length, achievements);
    for (int32_t i = 0; qfl::Less(qfl::Real(i), count); ++i)
    {
        frame.Line();
        const RValue profile = qfl::At(achievements, i);
        QFLObject* record = qfl::ToObject(profile);
        if (record == nullptr) continue;
        frame.Line();
        if (qfl::Truth(qfl::Get(record, var::fulfilled))) continue;
        frame.Line();
        const RValue p = frame.CallMember(record, var::OnEvent, message);
        frame.Line();
        if (qfl::Greater(p, qfl::Real(0)))
        {
            frame.Line();
            qfl::Set(record, var::percent, frame.Call(fn::max, p, qfl::Get(record, var::percent)));
            frame.Line();
            frame.Call(fn::ds_map_set, queue, qfl::Get(record, var::idString), profile);
        }
    }
    return frame.Return();
}

// static Cleanup = function() {
//     ds_map_destroy(mAchievementsToReport);
// }
// The report queue is the tracker's own map: its owner frees it with the tracker.
RValue* game::qfl_Script_Cleanup_40_anon_40_300_40_AchievementTracker_40_AchievementTracker(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Cleanup_40_anon_40_300_40_AchievementTracker_40_AchievementTracker, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mAchievementsToReport));
    return frame.Return();
}

// scripts/AchievementTracker (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_AchievementTracker(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_AchievementTracker, self, other, result, argc, args);
    return frame.Return();
}
