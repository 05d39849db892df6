// scripts/SteamLeaderboardState: the desktop-store build's own leaderboard table. For every board
// it is given it offers two views, the player's friends and the global table, cycled with left and
// right; it asks the store for the scores, shows ten rows centred on the player's own entry,
// scrolls with up and down (asking for a further range of the global table when the window runs
// past the ranks held), turns a loading indicator while the global list is empty and closes with
// quit. The score lists belong to the manager in `leaderboard` (scripts/SteamLeaderboard); an empty
// global list is the sign that data is loading. LeaderboardView is one view's record.
#include "../Game.h"

#include "UIKit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kSteamTable_Rows = 10;
constexpr double kSteamTable_Loading = 0x929292;
constexpr double kSteamTable_Loaded = 0xE3E3E3;

RValue SteamTable_Manager()
{
    return qfl::Global(game::glob::leaderboard);
}

RValue SteamTable_Layout(const qfl::Frame& frame, const char* name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text(name));
}

RValue SteamTable_Pair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    using namespace game;
    const RValue pair = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, pair, qfl::Real(0), a);
    frame.Call(fn::array_set, pair, qfl::Real(1), b);
    return pair;
}

// An argument that is an array, else a new empty one.
RValue SteamTable_ArrayArg(const qfl::ScriptFrame& frame, int32_t n)
{
    using namespace game;
    const RValue& value = frame.Arg(n);
    return qfl::Truth(frame.Call(fn::is_array, value)) ? value : frame.Call(fn::array_create, qfl::Real(0));
}

// mLeaderboardIDs[index]
RValue SteamTable_ViewAt(const qfl::Frame& frame, QFLObject* self, const RValue& index)
{
    using namespace game;
    return frame.Call(fn::array_get, qfl::Get(self, var::mLeaderboardIDs), index);
}
RValue SteamTable_CurrentView(const qfl::Frame& frame, QFLObject* self)
{
    return SteamTable_ViewAt(frame, self, qfl::Get(self, game::var::mLeaderboardIndex));
}

// view.friend ("friend" is read by its text: the name is a word of the language the game is built in)
bool SteamTable_IsFriends(const qfl::Frame& frame, const RValue& view)
{
    using namespace game;
    return qfl::Truth(frame.Call(fn::variable_struct_get, view, qfl::Text("friend")));
}

bool SteamTable_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(
        frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}
bool SteamTable_Held(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButton, qfl::Text(button)));
}

double SteamTable_Length(const qfl::Frame& frame, const RValue& array)
{
    using namespace game;
    RValue length = frame.Call(fn::array_length, array);
    return RValue_ToReal(&length);
}

// Calls `visit` with every row of mEntries, in order.
template <typename Visit> void SteamTable_EachRow(const qfl::Frame& frame, QFLObject* self, Visit&& visit)
{
    using namespace game;
    const RValue rows = qfl::Get(self, var::mEntries);
    const double count = SteamTable_Length(frame, rows);
    for (double i = 0; i < count; ++i)
        visit(frame.Call(fn::array_get, rows, qfl::Real(i)));
}

// element.hAnchor = h; element.vAnchor = v; element.offset = [x, y]; page.AddElement(element);
void SteamTable_Place(const qfl::Frame& frame, const RValue& page, const RValue& element, const RValue& h,
                      double v, const RValue& x, const RValue& y)
{
    using namespace game;
    QFLObject* object = qfl::ToObject(element);
    qfl::Set(object, var::hAnchor, h);
    qfl::Set(object, var::vAnchor, qfl::Real(v));
    qfl::Set(object, var::offset, SteamTable_Pair(frame, x, y));
    frame.CallMember(page, var::AddElement, element);
}

// The game state beneath the top one (the top is this screen), or undefined.
RValue SteamTable_TopState(const qfl::Frame& frame)
{
    using namespace game;
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue size = frame.Call(fn::ds_list_size, states);
    if (!qfl::Greater(size, qfl::Real(0))) return qfl::Undefined();
    return frame.Call(fn::ds_list_find_value, states, size - 1);
}
} // namespace

// function LeaderboardView(_id, _friend, _name) constructor {
//     id = _id; friend = _friend; name = _name;
// }
RValue* game::qfl_Script_LeaderboardView(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LeaderboardView, self, other, result, argc, args);
    cls::LeaderboardView.Prologue(self);
    frame.Line();
    qfl::Set(self, var::id, frame.Arg(0));
    frame.Call(fn::variable_struct_set, qfl::Object(self), qfl::Text("friend"), frame.Arg(1));
    qfl::Set(self, var::name, frame.Arg(2));
    return frame.Return();
}

// function SteamLeaderboardState(_ids = [], _names = []) : GameState() constructor {
//     ... (the methods below)
//     _elapsed = 0;
//     mLeaderboardIDs = [];
//     for (var i = 0; i < array_length(_ids); i++) {
//         array_push(mLeaderboardIDs, new LeaderboardView(_ids[i], true, string("{0} MODE: FRIENDS",
//         _names[i]))); array_push(mLeaderboardIDs, new LeaderboardView(_ids[i], false, string("{0} MODE:
//         GLOBAL", _names[i])));
//     }
//     mLeaderboardIndex = 0;
//     mPrevLeaderboardID = mLeaderboardIDs[0].id;
//     mPlayerID = steam_get_user_id();
//     mTableOffset = 0; mKeyPressElapsed = 0; mBackgroundElapsed = 0; mArrowElapsed = 0;
//     mTitle = new TitleDisplay();
//     mTitle.hAnchor = 1; mTitle.vAnchor = 0; mTitle.mHAlign = fa_center; mTitle.offset = [0, 10];
//     mTitle.mText = get_text("leaderboard");
//     mTitle.Update();
//     mPages = new UIPageTurner();
//     mPages.OnPageTurn = method(self, ui_noop); mPages.OnPageUpdate = method(self, ui_noop);
//     mEntries = []; mLBLabel = undefined; mLBArrows = []; mLBArrowOffset = 0; mScrollBar = undefined;
//     mMenuKing = new MenuRevozor(spr_mascot);
//     mMenuKing.mScale = 0.75;
//     mMenuKing.UpdateX = method(mMenuKing, SteamLeaderboardState_MascotX);
// }
// A board without a name (fewer names than ids) is labelled with "undefined", as string() gives it.
RValue* game::qfl_Script_SteamLeaderboardState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SteamLeaderboardState, self, other, result, argc, args);
    cls::SteamLeaderboardState.PrologueFrom(cls::GameState, self, other);
    const RValue ids = SteamTable_ArrayArg(frame, 0);
    const RValue names = SteamTable_ArrayArg(frame, 1);
    frame.Line();
    qfl::Set(self, var::_elapsed, qfl::Real(0));
    frame.Line();
    const RValue views = frame.Call(fn::array_create, qfl::Real(0));
    const double count = SteamTable_Length(frame, ids);
    const double nameCount = SteamTable_Length(frame, names);
    for (double i = 0; i < count; ++i)
    {
        frame.Line();
        const RValue id = frame.Call(fn::array_get, ids, qfl::Real(i));
        const RValue name = i < nameCount ? frame.Call(fn::array_get, names, qfl::Real(i)) : qfl::Undefined();
        frame.Call(fn::array_push, views,
                   frame.New(cls::LeaderboardView, id, qfl::Bool(true),
                             frame.Call(fn::string, qfl::Text("{0} MODE: FRIENDS"), name)));
        frame.Call(fn::array_push, views,
                   frame.New(cls::LeaderboardView, id, qfl::Bool(false),
                             frame.Call(fn::string, qfl::Text("{0} MODE: GLOBAL"), name)));
    }
    qfl::Set(self, var::mLeaderboardIDs, views);
    frame.Line();
    qfl::Set(self, var::mLeaderboardIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mPrevLeaderboardID,
             count > 0 ? qfl::Get(frame.Call(fn::array_get, views, qfl::Real(0)), var::id)
                       : qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mPlayerID, frame.Call(qfl_Script_steam_get_user_id));
    frame.Line();
    qfl::Set(self, var::mTableOffset, qfl::Real(0));
    qfl::Set(self, var::mKeyPressElapsed, qfl::Real(0));
    qfl::Set(self, var::mBackgroundElapsed, qfl::Real(0));
    qfl::Set(self, var::mArrowElapsed, qfl::Real(0));
    frame.Line();
    const RValue title = frame.New(cls::TitleDisplay);
    QFLObject* titleObject = qfl::ToObject(title);
    qfl::Set(self, var::mTitle, title);
    frame.Line();
    qfl::Set(titleObject, var::hAnchor, qfl::Real(1));
    qfl::Set(titleObject, var::vAnchor, qfl::Real(0));
    qfl::Set(titleObject, var::mHAlign, qfl::Real(1));
    qfl::Set(titleObject, var::offset, SteamTable_Pair(frame, qfl::Real(0), qfl::Real(10)));
    frame.Line();
    qfl::Set(titleObject, var::mText, frame.Call(qfl_Script_get_text, qfl::Text("leaderboard")));
    frame.Line();
    frame.CallMember(title, var::Update);
    frame.Line();
    const RValue pages = frame.New(cls::UIPageTurner);
    qfl::Set(self, var::mPages, pages);
    frame.Line();
    RValue hook;
    qfl::MakeMethod(&hook, qfl_Script_ui_noop, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageTurn, hook);
    qfl::MakeMethod(&hook, qfl_Script_ui_noop, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageUpdate, hook);
    frame.Line();
    qfl::Set(self, var::mEntries, frame.Call(fn::array_create, qfl::Real(0)));
    qfl::Set(self, var::mLBLabel, qfl::Undefined());
    qfl::Set(self, var::mLBArrows, frame.Call(fn::array_create, qfl::Real(0)));
    qfl::Set(self, var::mLBArrowOffset, qfl::Real(0));
    qfl::Set(self, var::mScrollBar, qfl::Undefined());
    frame.Line();
    const RValue mascot = frame.New(cls::MenuRevozor, spr::spr_mascot.Ref());
    qfl::Set(self, var::mMenuKing, mascot);
    frame.Line();
    qfl::Set(qfl::ToObject(mascot), var::mScale, qfl::Real(0.75));
    frame.Line();
    RValue place;
    qfl::MakeMethod(&place, qfl_Script_SteamLeaderboardState_MascotX, qfl::ToObject(mascot));
    qfl::Set(qfl::ToObject(mascot), var::UpdateX, place);
    return frame.Return();
}

// function() { x = get_screen_center_x() + 160; }   (the mascot's UpdateX, bound to the mascot)
RValue* game::qfl_Script_SteamLeaderboardState_MascotX(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SteamLeaderboardState_MascotX, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.Call(qfl_Script_get_screen_center_x) + 160);
    return frame.Return();
}

// static RetrieveData = function(_index, _aroundPlayer = true, _firstRank = 0) {
//     leaderboard.ClearData();
//     var board = mLeaderboardIDs[_index].id;
//     if (_aroundPlayer) leaderboard.scoreRequestGlobalID = steam_download_scores_around_user(board, -50,
//     49); else leaderboard.scoreRequestGlobalID = steam_download_scores(board, _firstRank, _firstRank + 99);
//     leaderboard.scoreRequestFriendsID = steam_download_friends_scores(board);
// }
RValue* game::qfl_Script_RetrieveData_40_anon_40_100_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_RetrieveData_40_anon_40_100_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    const bool aroundPlayer = qfl::IsUndefined(frame.Arg(1)) || qfl::Truth(frame.Arg(1));
    const RValue firstRank = qfl::IsUndefined(frame.Arg(2)) ? qfl::Real(0) : frame.Arg(2);
    const RValue manager = SteamTable_Manager();
    QFLObject* managerObject = qfl::ToObject(manager);
    if (managerObject == nullptr) return frame.Return();
    frame.Line();
    frame.CallMember(manager, var::ClearData);
    frame.Line();
    const RValue board = qfl::Get(SteamTable_ViewAt(frame, self, frame.Arg(0)), var::id);
    frame.Line();
    if (aroundPlayer)
        qfl::Set(
            managerObject, var::scoreRequestGlobalID,
            frame.Call(qfl_Script_steam_download_scores_around_user, board, qfl::Real(-50), qfl::Real(49)));
    else
        qfl::Set(managerObject, var::scoreRequestGlobalID,
                 frame.Call(qfl_Script_steam_download_scores, board, firstRank, firstRank + 99));
    frame.Line();
    qfl::Set(managerObject, var::scoreRequestFriendsID,
             frame.Call(qfl_Script_steam_download_friends_scores, board));
    return frame.Return();
}

// static PopulateTable = function() {
//     var rows = array_length(mEntries);
//     var list = mLeaderboardIDs[mLeaderboardIndex].friend ? leaderboard.mScoreFriendsEntries
//                                                          : leaderboard.mScoreGlobalEntries;
//     var count = array_length(list);
//     var shown = min(rows, count);
//     if (count == 0) return;
//     var p = -1;
//     var user = steam_get_user_id();
//     for (var i = 0; i < count; i++) if (list[i].userID == user) { p = i; break; }
//     if (p == -1) p = 0;
//     var start = max(0, p - floor(shown / 2)) + mTableOffset;
//     show_debug_message(">>>>>>" + string(start));
//     var global = !mLeaderboardIDs[mLeaderboardIndex].friend;
//     if (start < 0) {
//         mTableOffset -= start; start = 0;
//         if (global && list[0].rank > 1) {
//             leaderboard.mScoreGlobalEntries = [];
//             var from = max(1, list[0].rank - 60);
//             RetrieveData(mLeaderboardIndex, false, from);
//             mTableOffset = list[0].rank - from;
//         }
//     } else if (start > count - shown) {
//         mTableOffset -= start + shown - count; start = count - shown;
//         if (global) {
//             leaderboard.mScoreGlobalEntries = [];
//             var from = max(1, list[start].rank - 30);
//             RetrieveData(mLeaderboardIndex, false, from);
//             mTableOffset = list[start].rank - from;
//         }
//     }
//     mScrollBar.mStart = 0; mScrollBar.mEnd = mScrollBar.mStart + count - rows;
//     mScrollBar.mCurr = start; mScrollBar.visible = count > rows;
//     for (var i = 0; i < shown; i++) {
//         var entry = list[start + i];
//         mEntries[i].mRank = entry.rank; mEntries[i].mUsername = entry.name;
//         mEntries[i].mScore = entry.score; mEntries[i].mID = entry.userID;
//     }
// }
RValue* game::qfl_Script_PopulateTable_40_anon_40_200_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_PopulateTable_40_anon_40_200_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    const RValue manager = SteamTable_Manager();
    QFLObject* managerObject = qfl::ToObject(manager);
    if (managerObject == nullptr) return frame.Return();
    frame.Line();
    const RValue rowsArray = qfl::Get(self, var::mEntries);
    const double rows = SteamTable_Length(frame, rowsArray);
    frame.Line();
    const bool friends = SteamTable_IsFriends(frame, SteamTable_CurrentView(frame, self));
    const RValue list =
        qfl::Get(managerObject, friends ? var::mScoreFriendsEntries : var::mScoreGlobalEntries);
    frame.Line();
    const double count = SteamTable_Length(frame, list);
    const double shown = std::min(rows, count);
    frame.Line();
    if (count == 0) return frame.Return();
    frame.Line();
    const RValue user = frame.Call(qfl_Script_steam_get_user_id);
    double p = -1;
    for (double i = 0; i < count; ++i)
        if (qfl::Equal(qfl::Get(frame.Call(fn::array_get, list, qfl::Real(i)), var::userID), user))
        {
            p = i;
            break;
        }
    if (p == -1) p = 0;
    frame.Line();
    RValue offset = qfl::Get(self, var::mTableOffset);
    double start = std::max(0.0, p - std::floor(shown / 2)) + RValue_ToReal(&offset);
    frame.Call(fn::show_debug_message, qfl::Text(">>>>>>") + frame.Call(fn::string, qfl::Real(start)));
    frame.Line();
    auto rankAt = [&](double i)
    {
        RValue rank = qfl::Get(frame.Call(fn::array_get, list, qfl::Real(i)), var::rank);
        return rank;
    };
    auto reload = [&](const RValue& rank, const RValue& from)
    {
        qfl::Set(managerObject, var::mScoreGlobalEntries, frame.Call(fn::array_create, qfl::Real(0)));
        frame.CallMember(qfl::Object(self), var::RetrieveData, qfl::Get(self, var::mLeaderboardIndex),
                         qfl::Bool(false), from);
        qfl::Set(self, var::mTableOffset, rank - from);
    };
    if (start < 0)
    {
        frame.Line();
        qfl::Set(self, var::mTableOffset, qfl::Get(self, var::mTableOffset) - start);
        start = 0;
        frame.Line();
        const RValue first = rankAt(0);
        if (!friends && qfl::Greater(first, qfl::Real(1)))
            reload(first, frame.Call(fn::max, qfl::Real(1), first - 60));
    }
    else if (start > count - shown)
    {
        frame.Line();
        qfl::Set(self, var::mTableOffset, qfl::Get(self, var::mTableOffset) - (start + shown - count));
        start = count - shown;
        frame.Line();
        if (!friends)
        {
            const RValue at = rankAt(start);
            reload(at, frame.Call(fn::max, qfl::Real(1), at - 30));
        }
    }
    frame.Line();
    QFLObject* bar = qfl::ToObject(qfl::Get(self, var::mScrollBar));
    if (bar != nullptr)
    {
        qfl::Set(bar, var::mStart, qfl::Real(0));
        qfl::Set(bar, var::mEnd, qfl::Get(bar, var::mStart) + (count - rows));
        qfl::Set(bar, var::mCurr, qfl::Real(start));
        qfl::Set(bar, var::visible, qfl::Bool(count > rows));
    }
    frame.Line();
    for (double i = 0; i < shown; ++i)
    {
        const RValue entry = frame.Call(fn::array_get, list, qfl::Real(start + i));
        QFLObject* row = qfl::ToObject(frame.Call(fn::array_get, rowsArray, qfl::Real(i)));
        if (row == nullptr) continue;
        qfl::Set(row, var::mRank, qfl::Get(entry, var::rank));
        qfl::Set(row, var::mUsername, qfl::Get(entry, var::name));
        qfl::Set(row, var::mScore, qfl::Get(entry, var::score));
        qfl::Set(row, var::mID, qfl::Get(entry, var::userID));
    }
    return frame.Return();
}

// static OnEnter = function() {
//     if (is_undefined(global.leaderboard) || array_length(mLeaderboardIDs) == 0) return;
//     RetrieveData(mLeaderboardIndex);
//     var hAnchor = uiLayoutConfigManager.GetValue("SteamLeaderboardStateHAnchor");
//     var offsetX = uiLayoutConfigManager.GetValue("SteamLeaderboardStateOffsetX");
//     var page = mPages.AddPage(160, 160, hAnchor, 0, [offsetX, 80]);
//     mLBLabel = new NameDisplay(); <anchors (1, 1)>; mLBLabel.offset[1] = -100;
//     mLBLabel.mText = mLeaderboardIDs[0].name; mLBLabel.mAmplitude[1] = 1; mLBLabel.mScale = 0.5;
//     mLBLabel.mAngleSwayAmt = 2; mLBLabel.mUseLocalizedFont = true; page.AddElement(mLBLabel);
//     var right = new UIImage(spr_lb_arrow); <anchors (1, 1), offset [100, mLBLabel.offset[1]]>;
//     mLBArrows[0] = right;
//     var left = new UIImage(spr_lb_arrow); left.mScaleX = -1; <anchors (1, 1), offset [-100, ...]>;
//     mLBArrows[1] = left;
//     for (var i = 0; i < 10; i++) {
//         var row = new SteamScoreEntry(); row.mPlayerID = mPlayerID; <anchors (0, 0), offset [0, 20 * i]>;
//         array_push(mEntries, row);
//     }
//     mScrollBar = new UIScrollBar(-72, 105); <anchors (0, 1)>; mScrollBar.offset[0] = -18;
//     mScrollBar.visible = false; page.AddElement(mScrollBar);
//     mPages.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_300_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEnter_40_anon_40_300_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    frame.Line();
    if (qfl::IsUndefined(SteamTable_Manager())) return frame.Return();
    if (SteamTable_Length(frame, qfl::Get(self, var::mLeaderboardIDs)) == 0) return frame.Return();
    const RValue state = qfl::Object(self);
    frame.Line();
    frame.CallMember(state, var::RetrieveData, qfl::Get(self, var::mLeaderboardIndex));
    frame.Line();
    const RValue hAnchor = SteamTable_Layout(frame, "SteamLeaderboardStateHAnchor");
    const RValue offsetX = SteamTable_Layout(frame, "SteamLeaderboardStateOffsetX");
    frame.Line();
    const RValue page =
        frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(160), qfl::Real(160), hAnchor,
                         qfl::Real(0), SteamTable_Pair(frame, offsetX, qfl::Real(80)));
    frame.Line();
    const RValue label = frame.New(cls::NameDisplay);
    QFLObject* labelObject = qfl::ToObject(label);
    qfl::Set(self, var::mLBLabel, label);
    qfl::Set(labelObject, var::mText, qfl::Get(SteamTable_ViewAt(frame, self, qfl::Real(0)), var::name));
    frame.Call(fn::array_set, qfl::Get(label, var::mAmplitude), qfl::Real(1), qfl::Real(1));
    qfl::Set(labelObject, var::mScale, qfl::Real(0.5));
    qfl::Set(labelObject, var::mAngleSwayAmt, qfl::Real(2));
    qfl::Set(labelObject, var::mUseLocalizedFont, qfl::Bool(true));
    SteamTable_Place(frame, page, label, qfl::Real(1), 1, qfl::Real(0), qfl::Real(-100));
    frame.Line();
    const RValue arrows = qfl::Get(self, var::mLBArrows);
    const RValue right = frame.New(cls::UIImage, spr::spr_lb_arrow.Ref());
    SteamTable_Place(frame, page, right, qfl::Real(1), 1, qfl::Real(100), qfl::Real(-100));
    frame.Call(fn::array_set, arrows, qfl::Real(0), right);
    frame.Line();
    const RValue left = frame.New(cls::UIImage, spr::spr_lb_arrow.Ref());
    qfl::Set(qfl::ToObject(left), var::mScaleX, qfl::Real(-1));
    SteamTable_Place(frame, page, left, qfl::Real(1), 1, qfl::Real(-100), qfl::Real(-100));
    frame.Call(fn::array_set, arrows, qfl::Real(1), left);
    frame.Line();
    const RValue rows = qfl::Get(self, var::mEntries);
    for (int32_t i = 0; i < kSteamTable_Rows; ++i)
    {
        frame.Line();
        const RValue row = frame.New(cls::SteamScoreEntry);
        qfl::Set(qfl::ToObject(row), var::mPlayerID, qfl::Get(self, var::mPlayerID));
        SteamTable_Place(frame, page, row, qfl::Real(0), 0, qfl::Real(0), qfl::Real(20 * i));
        frame.Call(fn::array_push, rows, row);
    }
    frame.Line();
    const RValue bar = frame.New(cls::UIScrollBar, qfl::Real(-72), qfl::Real(105));
    qfl::Set(self, var::mScrollBar, bar);
    qfl::Set(qfl::ToObject(bar), var::visible, qfl::Bool(false));
    SteamTable_Place(frame, page, bar, qfl::Real(0), 1, qfl::Real(-18), qfl::Real(0));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::Update);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLBLabel == undefined) {   // nothing built: quit still closes the screen
//         if (inputManager.CheckButtonPressed("quit")) { trigger_event(34, -4); trigger_event(73, -4); }
//         return;
//     }
//     _elapsed = min(1, _elapsed + 10 * _dt);
//     mLBArrowOffset -= mLBArrowOffset * _dt * 10; mArrowElapsed += 15 * _dt; mBackgroundElapsed += 15 * _dt;
//     var s = sin(0.3 * mArrowElapsed);
//     mLBArrows[0].offset[0] = map_range(-1, 1, 100, 110, s) + mLBArrowOffset;
//     mLBArrows[1].offset[0] = map_range(-1, 1, -100, -110, s) - mLBArrowOffset;
//     if (inputManager.CheckButtonPressed("quit")) { trigger_event(34, -4); trigger_event(73, -4); }
//     mTitle.Update(); mTitle.PostUpdate();
//     var d = inputManager.CheckButtonPressed("right") - inputManager.CheckButtonPressed("left");
//     if (d != 0) {
//         mArrowElapsed = 0; mLBArrowOffset = 12; trigger_event(35, -4);
//         mLeaderboardIndex += d;
//         if (mLeaderboardIndex < 0) mLeaderboardIndex = array_length(mLeaderboardIDs) - 1;
//         else mLeaderboardIndex %= array_length(mLeaderboardIDs);
//         var view = mLeaderboardIDs[mLeaderboardIndex];
//         mLBLabel.mText = view.name;
//         if (view.id != mPrevLeaderboardID) RetrieveData(mLeaderboardIndex);
//         mPrevLeaderboardID = view.id; mTableOffset = 0;
//         for (var i = 0; i < array_length(mEntries); i++) mEntries[i].mRank = 0;
//         PopulateTable();
//     }
//     var v = inputManager.CheckButton("down") - inputManager.CheckButton("up");
//     if (v != 0 && array_length(mEntries) < array_length(leaderboard.mScoreGlobalEntries)) {
//         if (mKeyPressElapsed <= 0) { mTableOffset += v; PopulateTable(); mKeyPressElapsed += 0.05; }
//         else mKeyPressElapsed -= _dt;
//     }
//     mPages.Update(); ingameMusicManager.Update(); titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnUpdate_40_anon_40_400_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    const RValue dt = frame.Arg(0);
    const RValue state = qfl::Object(self);
    if (qfl::IsUndefined(qfl::Get(self, var::mLBLabel)))
    {
        // Nothing was built (no manager, no board): quit still closes the screen.
        if (SteamTable_Pressed(frame, "quit"))
        {
            frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
            frame.Call(qfl_Script_trigger_event, qfl::Real(73), qfl::Real(-4));
        }
        return frame.Return();
    }
    frame.Line();
    qfl::Set(self, var::_elapsed, frame.Call(fn::min, qfl::Real(1), qfl::Get(self, var::_elapsed) + dt * 10));
    frame.Line();
    const RValue kick = qfl::Get(self, var::mLBArrowOffset);
    qfl::Set(self, var::mLBArrowOffset, kick - kick * dt * 10);
    qfl::Set(self, var::mArrowElapsed, qfl::Get(self, var::mArrowElapsed) + dt * 15);
    qfl::Set(self, var::mBackgroundElapsed, qfl::Get(self, var::mBackgroundElapsed) + dt * 15);
    frame.Line();
    const RValue s = frame.Call(fn::sin, qfl::Get(self, var::mArrowElapsed) * 0.3);
    const RValue arrows = qfl::Get(self, var::mLBArrows);
    const RValue offsetNow = qfl::Get(self, var::mLBArrowOffset);
    frame.Call(
        fn::array_set, qfl::Get(frame.Call(fn::array_get, arrows, qfl::Real(0)), var::offset), qfl::Real(0),
        frame.Call(qfl_Script_map_range, qfl::Real(-1), qfl::Real(1), qfl::Real(100), qfl::Real(110), s) +
            offsetNow);
    frame.Call(
        fn::array_set, qfl::Get(frame.Call(fn::array_get, arrows, qfl::Real(1)), var::offset), qfl::Real(0),
        frame.Call(qfl_Script_map_range, qfl::Real(-1), qfl::Real(1), qfl::Real(-100), qfl::Real(-110), s) -
            offsetNow);
    frame.Line();
    if (SteamTable_Pressed(frame, "quit"))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        frame.Call(qfl_Script_trigger_event, qfl::Real(73), qfl::Real(-4));
    }
    frame.Line();
    const RValue title = qfl::Get(self, var::mTitle);
    frame.CallMember(title, var::Update);
    frame.CallMember(title, var::PostUpdate);
    frame.Line();
    const int32_t d =
        (SteamTable_Pressed(frame, "right") ? 1 : 0) - (SteamTable_Pressed(frame, "left") ? 1 : 0);
    if (d != 0)
    {
        frame.Line();
        qfl::Set(self, var::mArrowElapsed, qfl::Real(0));
        qfl::Set(self, var::mLBArrowOffset, qfl::Real(12));
        frame.Call(qfl_Script_trigger_event, qfl::Real(35), qfl::Real(-4));
        frame.Line();
        const double views = SteamTable_Length(frame, qfl::Get(self, var::mLeaderboardIDs));
        RValue current = qfl::Get(self, var::mLeaderboardIndex);
        double index = RValue_ToReal(&current) + d;
        if (index < 0)
            index = views - 1;
        else
            index = std::fmod(index, views);
        qfl::Set(self, var::mLeaderboardIndex, qfl::Real(index));
        frame.Line();
        const RValue view = SteamTable_ViewAt(frame, self, qfl::Real(index));
        qfl::Set(qfl::ToObject(qfl::Get(self, var::mLBLabel)), var::mText, qfl::Get(view, var::name));
        frame.Line();
        if (qfl::NotEqual(qfl::Get(view, var::id), qfl::Get(self, var::mPrevLeaderboardID)))
            frame.CallMember(state, var::RetrieveData, qfl::Real(index));
        frame.Line();
        qfl::Set(self, var::mPrevLeaderboardID, qfl::Get(view, var::id));
        qfl::Set(self, var::mTableOffset, qfl::Real(0));
        frame.Line();
        SteamTable_EachRow(frame, self,
                           [](const RValue& row) { qfl::Set(qfl::ToObject(row), var::mRank, qfl::Real(0)); });
        frame.Line();
        frame.CallMember(state, var::PopulateTable);
    }
    frame.Line();
    const int32_t v = (SteamTable_Held(frame, "down") ? 1 : 0) - (SteamTable_Held(frame, "up") ? 1 : 0);
    QFLObject* manager = qfl::ToObject(SteamTable_Manager());
    if (v != 0 && manager != nullptr &&
        SteamTable_Length(frame, qfl::Get(self, var::mEntries)) <
            SteamTable_Length(frame, qfl::Get(manager, var::mScoreGlobalEntries)))
    {
        frame.Line();
        if (qfl::LessEqual(qfl::Get(self, var::mKeyPressElapsed), qfl::Real(0)))
        {
            qfl::Set(self, var::mTableOffset, qfl::Get(self, var::mTableOffset) + v);
            frame.CallMember(state, var::PopulateTable);
            qfl::Set(self, var::mKeyPressElapsed, qfl::Get(self, var::mKeyPressElapsed) + 0.05);
        }
        else
            qfl::Set(self, var::mKeyPressElapsed, qfl::Get(self, var::mKeyPressElapsed) - dt);
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::Update);
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::Update);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     mTitle = undefined; mPages.Cleanup(); mPages = undefined; mMenuKing = undefined;
// }
RValue* game::qfl_Script_OnExit_40_anon_40_500_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnExit_40_anon_40_500_40_SteamLeaderboardState_40_SteamLeaderboardState, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mTitle, qfl::Undefined());
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    if (!qfl::IsUndefined(pages)) frame.CallMember(pages, var::Cleanup);
    frame.Line();
    qfl::Set(self, var::mPages, qfl::Undefined());
    qfl::Set(self, var::mMenuKing, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPause_40_anon_40_600_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResume_40_anon_40_700_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message); mMenuKing.OnEvent(message);
//     switch (message.evt) {
//     case 73:
//         gameStateManager.PopState();
//         var beneath = <the state now on top>;
//         if (beneath != undefined && instanceof(beneath) == "LeaderboardState") gameStateManager.PopState();
//         break;
//     case 65: PopulateTable(); break;
//     }
// }
// Only the leaderboard view state that the leaderboard object pushed under this screen goes with
// it: a screen opened over another state (a menu) leaves that state on the stack.
RValue* game::qfl_Script_OnEvent_40_anon_40_800_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnEvent_40_anon_40_800_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    const RValue mascot = qfl::Get(self, var::mMenuKing);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    frame.Line();
    const RValue evt = qfl::Get(message, var::evt);
    if (qfl::Equal(evt, qfl::Real(73)))
    {
        frame.Line();
        const RValue manager = qfl::Global(glob::gameStateManager);
        frame.CallMember(manager, var::PopState);
        frame.Line();
        const RValue beneath = SteamTable_TopState(frame);
        if (!qfl::IsUndefined(beneath) &&
            qfl::Equal(frame.Call(fn:: instanceof, beneath), qfl::Text("LeaderboardState")))
            frame.CallMember(manager, var::PopState);
    }
    else if (qfl::Equal(evt, qfl::Real(65)))
    {
        frame.Line();
        if (!qfl::IsUndefined(qfl::Get(self, var::mScrollBar)))
            frame.CallMember(qfl::Object(self), var::PopulateTable);
    }
    return frame.Return();
}

// static OnDraw = function() {
//     draw_sprite_tiled_ext(spr_lb_tile, 0, 10 * sin(mBackgroundElapsed / 20), -mBackgroundElapsed, 1, 1,
//                           c_white, _elapsed);
//     mMenuKing.Draw(); mTitle.Draw(); mPages.Draw();
//     var anyRank = false;
//     for (var i = 0; i < array_length(mEntries); i++) if (mEntries[i].mRank > 0) anyRank = true;
//     var loading = array_length(leaderboard.mScoreGlobalEntries) == 0;
//     if (!anyRank || loading)
//         draw_sprite_ext(spr_loading, current_time / 1000 * 15, mLBLabel.x, mLBLabel.y + 100, 2, 2, 0,
//         c_white, 1);
//     for (var i = 0; i < array_length(mEntries); i++) mEntries[i].mColor = loading ? 0x929292 : 0xE3E3E3;
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_900_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnDraw_40_anon_40_900_40_SteamLeaderboardState_40_SteamLeaderboardState, self, other,
        result, argc, args);
    if (qfl::IsUndefined(qfl::Get(self, var::mLBLabel))) return frame.Return();
    frame.Line();
    const RValue background = qfl::Get(self, var::mBackgroundElapsed);
    frame.Call(fn::draw_sprite_tiled_ext, spr::spr_lb_tile.Ref(), qfl::Real(0),
               frame.Call(fn::sin, background / 20) * 10, qfl::Real(0) - background, qfl::Real(1),
               qfl::Real(1), qfl::Real(0xFFFFFF), qfl::Get(self, var::_elapsed));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mMenuKing), var::Draw);
    frame.CallMember(qfl::Get(self, var::mTitle), var::Draw);
    frame.CallMember(qfl::Get(self, var::mPages), var::Draw);
    frame.Line();
    bool anyRank = false;
    SteamTable_EachRow(frame, self,
                       [&](const RValue& row)
                       { anyRank = anyRank || qfl::Greater(qfl::Get(row, var::mRank), qfl::Real(0)); });
    QFLObject* manager = qfl::ToObject(SteamTable_Manager());
    const bool loading =
        manager == nullptr || SteamTable_Length(frame, qfl::Get(manager, var::mScoreGlobalEntries)) == 0;
    frame.Line();
    if (!anyRank || loading)
    {
        const RValue label = qfl::Get(self, var::mLBLabel);
        frame.Call(fn::draw_sprite_ext, spr::spr_loading.Ref(),
                   qfl::GetBuiltin(self, builtin::current_time) / 1000 * 15, qfl::Get(label, var::x),
                   qfl::Get(label, var::y) + 100, qfl::Real(2), qfl::Real(2), qfl::Real(0),
                   qfl::Real(0xFFFFFF), qfl::Real(1));
    }
    frame.Line();
    SteamTable_EachRow(frame, self,
                       [&](const RValue& row)
                       {
                           qfl::Set(qfl::ToObject(row), var::mColor,
                                    qfl::Real(loading ? kSteamTable_Loading : kSteamTable_Loaded));
                       });
    return frame.Return();
}

// static OnResize = function() {
//     var hAnchor = uiLayoutConfigManager.GetValue("SteamLeaderboardStateHAnchor");
//     var offsetX = uiLayoutConfigManager.GetValue("SteamLeaderboardStateOffsetX");
//     for (var i = 0; i < mPages.GetPageCount(); i++) {
//         mPages.mPages[| i].hAnchor = hAnchor; mPages.mPages[| i].offset[0] = offsetX;
//     }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1000_40_SteamLeaderboardState_40_SteamLeaderboardState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnResize_40_anon_40_1000_40_SteamLeaderboardState_40_SteamLeaderboardState, self,
        other, result, argc, args);
    const RValue pages = qfl::Get(self, var::mPages);
    if (qfl::IsUndefined(pages)) return frame.Return();
    frame.Line();
    const RValue hAnchor = SteamTable_Layout(frame, "SteamLeaderboardStateHAnchor");
    const RValue offsetX = SteamTable_Layout(frame, "SteamLeaderboardStateOffsetX");
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(pages, var::mPages)); walk.Next();)
    {
        const RValue page = walk.Child();
        qfl::Set(qfl::ToObject(page), var::hAnchor, hAnchor);
        frame.Call(fn::array_set, qfl::Get(page, var::offset), qfl::Real(0), offsetX);
    }
    return frame.Return();
}

// scripts/SteamLeaderboardState (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_SteamLeaderboardState(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SteamLeaderboardState, self, other, result, argc, args);
    return frame.Return();
}
