// scripts/StatsState: the statistics screen over the main menu: six pages turned with "left" and
// "right" (the rank ladder of the best score, one page per mode, the totals, and a page with the
// option back to the menu), built once from the save data when the screen opens. It drives the
// menu's touch buttons and makes them flicker when the page area is touched. The screen leaves the
// stack once only: after its first pop it does nothing more in that frame, and everything it made
// is released when it exits.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kStats_CaptionColour = 0x24CBDD;
constexpr double kStats_NumberColour = 0xE3E3E3;

RValue StatsState_Layout(const qfl::Frame& frame, const char* name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text(name));
}

RValue StatsState_Pair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    using namespace game;
    const RValue pair = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, pair, qfl::Real(0), a);
    frame.Call(fn::array_set, pair, qfl::Real(1), b);
    return pair;
}

RValue StatsState_Save(qfl::MemberName const& field)
{
    return qfl::Get(qfl::Global(game::glob::saveData), field);
}

// element.hAnchor = h; element.vAnchor = v; element.offset = [x, y]; page.AddElement(element);
void StatsState_Place(const qfl::Frame& frame, const RValue& page, const RValue& element, double h, double v,
                      const RValue& x, const RValue& y)
{
    using namespace game;
    QFLObject* object = qfl::ToObject(element);
    qfl::Set(object, var::hAnchor, qfl::Real(h));
    qfl::Set(object, var::vAnchor, qfl::Real(v));
    qfl::Set(object, var::offset, StatsState_Pair(frame, x, y));
    frame.CallMember(page, var::AddElement, element);
}

// A line of a mode or totals page: new UIText(text, scale, fa_center, fa_top, localized), anchors
// (1, 0), offset [0, y], in the caption or the number colour.
void StatsState_Line(const qfl::Frame& frame, const RValue& page, const RValue& text, double scale, double y,
                     bool caption)
{
    using namespace game;
    const RValue line = frame.New(cls::UIText, text, qfl::Real(scale), qfl::Real(1), qfl::Real(0),
                                  qfl::Bool(caption));
    qfl::Set(qfl::ToObject(line), var::mColor, qfl::Real(caption ? kStats_CaptionColour : kStats_NumberColour));
    StatsState_Place(frame, page, line, 1, 0, qfl::Real(0), qfl::Real(y));
}

// var title = new TitleDisplay(); title.mText = get_text(key); title.mScale = scale;
// <anchors (0, 0), offset [0, -24]>
void StatsState_Title(const qfl::Frame& frame, const RValue& page, const char* key, double scale)
{
    using namespace game;
    const RValue title = frame.New(cls::TitleDisplay);
    qfl::Set(qfl::ToObject(title), var::mText, frame.Call(qfl_Script_get_text, qfl::Text(key)));
    qfl::Set(qfl::ToObject(title), var::mScale, qfl::Real(scale));
    StatsState_Place(frame, page, title, 0, 0, qfl::Real(0), qfl::Real(-24));
}

// The fields and keys of one mode page.
struct StatsState_Mode
{
    double mode;
    const char* key;
    const qfl::MemberName* highscore;
    const qfl::MemberName* rotos;
    const qfl::MemberName* deaths;
    const char* requirement;  // shown while the mode is locked ...
    const char* requirement2; // ... unless the classic fields are short of these
    double scoreBelow;
    double rotosAtLeast;
};

// pages.AddPage(160, height, hAnchor, 1, [offsetX, mPageY], ctor)
RValue StatsState_AddPage(const qfl::Frame& frame, QFLObject* self, double height, const RValue& hAnchor,
                          const RValue& offsetX, const RValue& ctor)
{
    using namespace game;
    return frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(160), qfl::Real(height), hAnchor,
                            qfl::Real(1), StatsState_Pair(frame, offsetX, qfl::Get(self, var::mPageY)), ctor);
}

bool StatsState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

// The leaving latch: set just before the state pops itself.
bool StatsState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}
} // namespace

// function StatsState(_leftButton, _rightButton, _jumpButton, _movementZone, _menuRevozor = undefined)
//     : GameState() constructor {
//     ... (the methods below)
//     mMenuRevozor = _menuRevozor;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mElapsed = 0;
//     mPageY = uiLayoutConfigManager.GetValue("StatsStateOffsetY") - 42;
//     mPages = new UIPageTurner();
//     mPages.OnPageTurn = method(self, StatsState_OnPageTurn);
//     mPages.OnPageUpdate = method(self, StatsState_OnPageUpdate);
//     mUIContainerTouchBehavior = noone;
//     mUIFlickerBehavior = new UIFlickerBehavior([mLeftButton, mRightButton, mJumpButton]);
//     mLeaving = false;
// }
RValue* game::qfl_Script_StatsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StatsState, self, other, result, argc, args);
    cls::StatsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mPageY, StatsState_Layout(frame, "StatsStateOffsetY") - 42);
    frame.Line();
    const RValue pages = frame.New(cls::UIPageTurner);
    qfl::Set(self, var::mPages, pages);
    frame.Line();
    RValue hook;
    qfl::MakeMethod(&hook, qfl_Script_StatsState_OnPageTurn, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageTurn, hook);
    frame.Line();
    qfl::MakeMethod(&hook, qfl_Script_StatsState_OnPageUpdate, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageUpdate, hook);
    frame.Line();
    qfl::Set(self, var::mUIContainerTouchBehavior, qfl::Real(-4));
    frame.Line();
    const RValue buttons = frame.Call(fn::array_create, qfl::Real(0));
    frame.Call(fn::array_push, buttons, frame.Arg(0), frame.Arg(1), frame.Arg(2));
    qfl::Set(self, var::mUIFlickerBehavior, frame.New(cls::UIFlickerBehavior, buttons));
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() {
//     var hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var offsetX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     var best = max(saveData.highscore, saveData.phantomHighscore, saveData.barrageHighscore);
//     var page = mPages.AddPage(160, 160, hAnchor, 1, [offsetX, mPageY]);
//     var rank = new RankDisplay(best); <anchors (0, 2), offset [12, 12]>; page.AddElement(rank);
//     <TitleDisplay get_text("rank"), scale 1>
//     <the classic, phantom and barrage pages: six lines, or the requirement text of a locked mode;
//      then the title>
//     page = mPages.AddPage(160, 160, hAnchor, 1, [offsetX, mPageY]);
//     <four lines of the totals, then the title "mode_all">
//     mUIContainerTouchBehavior = new UIContainerTouchBehavior(page);
//     page = mPages.AddPage(160, 24, hAnchor, 1, [offsetX, mPageY], SelectableOptionsContainer);
//     page.AddOption(get_text("return_to_menu"), method(self, StatsState_OnReturnToMenu));
//     var count = mPages.GetPageCount();
//     for (var i = 0; i < count - 1; i++) {
//         var label = new UIText("PAGE " + string(i + 1) + "/" + string(count), 0.25, fa_center, fa_top);
//         label.mOutlineOffset = 1; <anchors (1, 1), offset [0, 86]>
//         var right = new UIImage(spr_stats_arrow); <anchors (1, 1), offset [20, 86.5]>
//         var left = new UIImage(spr_stats_arrow); left.mScaleX = -1; <anchors (1, 1), offset [-20, 86.5]>
//     }
//     mPages.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    frame.Line();
    const RValue hAnchor = StatsState_Layout(frame, "ModeSelectionStateHAnchor");
    const RValue offsetX = StatsState_Layout(frame, "ModeSelectionStateOffsetX");

    // The rank page.
    frame.Line();
    const RValue best = frame.Call(fn::max, StatsState_Save(var::highscore), StatsState_Save(var::phantomHighscore),
                                   StatsState_Save(var::barrageHighscore));
    frame.Line();
    RValue page = StatsState_AddPage(frame, self, 160, hAnchor, offsetX, qfl::Undefined());
    frame.Line();
    StatsState_Place(frame, page, frame.New(cls::RankDisplay, best), 0, 2, qfl::Real(12), qfl::Real(12));
    frame.Line();
    StatsState_Title(frame, page, "rank", 1);

    // The three mode pages.
    const StatsState_Mode modes[] = {
        {0, "mode_classic", &var::highscore, &var::totalRotos, &var::totalDeaths, nullptr, nullptr, 0, 0},
        {1, "mode_phantom", &var::phantomHighscore, &var::phantomTotalRotos, &var::phantomTotalDeaths,
         "phantom_mode_requirement", "phantom_mode_requirement2", 40, 1000},
        {2, "mode_barrage", &var::barrageHighscore, &var::barrageTotalRotos, &var::barrageTotalDeaths,
         "barrage_mode_requirement", "barrage_mode_requirement2", 55, 2000},
    };
    for (const StatsState_Mode& mode : modes)
    {
        frame.Line();
        page = StatsState_AddPage(frame, self, 160, hAnchor, offsetX, qfl::Undefined());
        frame.Line();
        const bool shown = mode.requirement == nullptr ||
                           qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(mode.mode)));
        if (shown)
        {
            frame.Line();
            StatsState_Line(frame, page, frame.Call(qfl_Script_get_text, qfl::Text("highscore")), 0.5, 20, true);
            StatsState_Line(frame, page, StatsState_Save(*mode.highscore), 0.75, 38, false);
            StatsState_Line(frame, page, frame.Call(qfl_Script_get_text, qfl::Text("total_rotos")), 0.5, 68, true);
            StatsState_Line(frame, page, StatsState_Save(*mode.rotos), 0.75, 86, false);
            StatsState_Line(frame, page, frame.Call(qfl_Script_get_text, qfl::Text("total_rounds")), 0.5, 116,
                            true);
            StatsState_Line(frame, page, StatsState_Save(*mode.deaths), 0.75, 134, false);
        }
        else
        {
            // var key = (saveData.highscore < scoreBelow && saveData.totalRotos >= rotosAtLeast)
            //     ? requirement : requirement2;
            frame.Line();
            const bool near = qfl::Less(StatsState_Save(var::highscore), qfl::Real(mode.scoreBelow)) &&
                              qfl::GreaterEqual(StatsState_Save(var::totalRotos), qfl::Real(mode.rotosAtLeast));
            const char* key = near ? mode.requirement : mode.requirement2;
            frame.Line();
            const RValue text = frame.New(cls::UITextExt, frame.Call(qfl_Script_get_text, qfl::Text(key)),
                                          qfl::Real(0.5), qfl::Real(32), qfl::Real(140), qfl::Real(1), qfl::Real(0),
                                          qfl::Bool(true));
            qfl::Set(qfl::ToObject(text), var::mColor, qfl::Real(kStats_NumberColour));
            StatsState_Place(frame, page, text, 1, 0, qfl::Real(0), qfl::Real(40));
        }
        frame.Line();
        StatsState_Title(frame, page, mode.key, 0.5);
    }

    // The totals page.
    frame.Line();
    page = StatsState_AddPage(frame, self, 160, hAnchor, offsetX, qfl::Undefined());
    frame.Line();
    StatsState_Line(frame, page, frame.Call(qfl_Script_get_text, qfl::Text("total_rotos")), 0.5, 20, true);
    StatsState_Line(frame, page,
                    StatsState_Save(var::totalRotos) + StatsState_Save(var::phantomTotalRotos) +
                        StatsState_Save(var::barrageTotalRotos),
                    0.75, 38, false);
    StatsState_Line(frame, page, frame.Call(qfl_Script_get_text, qfl::Text("total_rounds")), 0.5, 68, true);
    StatsState_Line(frame, page,
                    StatsState_Save(var::totalDeaths) + StatsState_Save(var::phantomTotalDeaths) +
                        StatsState_Save(var::barrageTotalDeaths),
                    0.75, 86, false);
    StatsState_Title(frame, page, "mode_all", 0.5);
    frame.Line();
    qfl::Set(self, var::mUIContainerTouchBehavior, frame.New(cls::UIContainerTouchBehavior, page));

    // The options page.
    frame.Line();
    RValue optionsCtor;
    qfl::MakeMethod(&optionsCtor, qfl_Script_SelectableOptionsContainer, nullptr);
    page = StatsState_AddPage(frame, self, 24, hAnchor, offsetX, optionsCtor);
    frame.Line();
    RValue onReturn;
    qfl::MakeMethod(&onReturn, qfl_Script_StatsState_OnReturnToMenu, self);
    frame.CallMember(page, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("return_to_menu")), onReturn);

    // The furniture of every page but the last.
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    const RValue count = frame.CallMember(pages, var::GetPageCount);
    for (RValue i = qfl::Real(0); qfl::Less(i, count - 1); i = i + 1)
    {
        const RValue at = frame.Call(fn::ds_list_find_value, qfl::Get(pages, var::mPages), i);
        frame.Line();
        const RValue text = qfl::Text("PAGE ") + frame.Call(fn::string, i + 1) + qfl::Text("/") +
                            frame.Call(fn::string, count);
        const RValue label = frame.New(cls::UIText, text, qfl::Real(0.25), qfl::Real(1), qfl::Real(0));
        qfl::Set(qfl::ToObject(label), var::mOutlineOffset, qfl::Real(1));
        StatsState_Place(frame, at, label, 1, 1, qfl::Real(0), qfl::Real(86));
        frame.Line();
        StatsState_Place(frame, at, frame.New(cls::UIImage, spr::spr_stats_arrow.Ref()), 1, 1, qfl::Real(20),
                         qfl::Real(86.5));
        frame.Line();
        const RValue left = frame.New(cls::UIImage, spr::spr_stats_arrow.Ref());
        qfl::Set(qfl::ToObject(left), var::mScaleX, qfl::Real(-1));
        StatsState_Place(frame, at, left, 1, 1, qfl::Real(-20), qfl::Real(86.5));
    }
    frame.Line();
    frame.CallMember(pages, var::Update);
    return frame.Return();
}

// function(_dir) {
//     var page = mPages.mPages[| mPages.mPageIndex];
//     page.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX") - 8 * _dir;
// }
RValue* game::qfl_Script_StatsState_OnPageTurn(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StatsState_OnPageTurn, self, other, result, argc, args);
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    const RValue page =
        frame.Call(fn::ds_list_find_value, qfl::Get(pages, var::mPages), qfl::Get(pages, var::mPageIndex));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(page, var::offset), qfl::Real(0),
               StatsState_Layout(frame, "ModeSelectionStateOffsetX") - frame.Arg(0) * 8);
    return frame.Return();
}

// function(_page) {
//     var offsetX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     _page.offset[0] += (offsetX - _page.offset[0]) * dt2 * 10;
//     _page.offset[1] = mPageY + 2 * sin(2 * mElapsed);
// }
RValue* game::qfl_Script_StatsState_OnPageUpdate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StatsState_OnPageUpdate, self, other, result, argc, args);
    frame.Line();
    const RValue offsetX = StatsState_Layout(frame, "ModeSelectionStateOffsetX");
    frame.Line();
    const RValue offset = qfl::Get(frame.Arg(0), var::offset);
    const RValue x = frame.Call(fn::array_get, offset, qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(0), x + (offsetX - x) * qfl::Global(glob::dt2) * 10);
    frame.Line();
    frame.Call(fn::array_set, offset, qfl::Real(1),
               qfl::Get(self, var::mPageY) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 2) * 2);
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(34, -4);
//     mLeaving = true;
//     gameStateManager.PopState();
// }
RValue* game::qfl_Script_StatsState_OnReturnToMenu(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StatsState_OnReturnToMenu, self, other, result, argc, args);
    frame.Line();
    if (StatsState_Leaving(self)) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     mElapsed += dt2;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mPages.Update(); mUIContainerTouchBehavior.Update(); mUIFlickerBehavior.Update();
//     if (inputManager.CheckButtonPressed("left")) { trigger_event(35, -4); mPages.NextPage(-1); }
//     else if (inputManager.CheckButtonPressed("right")) { trigger_event(35, -4); mPages.NextPage(1); }
//     if (mPages.mPageIndex == mPages.GetPageCount() - 1 && inputManager.CheckButtonPressed("select"))
//         mPages.mPages[| mPages.mPageIndex].SelectCurrentOption();
//     if (mLeaving) return;
//     if (inputManager.CheckButtonPressed("quit")) {
//         mLeaving = true;
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//         return;
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    frame.Line();
    if (StatsState_Leaving(self)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    frame.CallMember(pages, var::Update);
    frame.CallMember(qfl::Get(self, var::mUIContainerTouchBehavior), var::Update);
    frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Update);
    frame.Line();
    if (StatsState_Pressed(frame, "left"))
    {
        frame.Call(qfl_Script_trigger_event, qfl::Real(35), qfl::Real(-4));
        frame.CallMember(pages, var::NextPage, qfl::Real(-1));
    }
    else if (StatsState_Pressed(frame, "right"))
    {
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(35), qfl::Real(-4));
        frame.CallMember(pages, var::NextPage, qfl::Real(1));
    }
    frame.Line();
    const RValue index = qfl::Get(pages, var::mPageIndex);
    if (qfl::Equal(index, frame.CallMember(pages, var::GetPageCount) - 1) && StatsState_Pressed(frame, "select"))
        frame.CallMember(frame.Call(fn::ds_list_find_value, qfl::Get(pages, var::mPages), index),
                         var::SelectCurrentOption);
    frame.Line();
    if (StatsState_Leaving(self)) return frame.Return();
    frame.Line();
    if (StatsState_Pressed(frame, "quit"))
    {
        frame.Line();
        qfl::Set(self, var::mLeaving, qfl::Bool(true));
        frame.Line();
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     var count = mPages.GetPageCount();
//     for (var i = 0; i < count; i++) mPages.mPages[| i].Cleanup();
//     mPages.Cleanup();
// }
// The pages' element lists and the turner's two lists are released with the screen.
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    for (uikit::ChildWalk walk(frame, qfl::Get(pages, var::mPages)); walk.Next();)
        frame.CallMember(walk.Child(), var::Cleanup);
    frame.Line();
    frame.CallMember(pages, var::Cleanup);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
//     if (message.evt == 31) mUIFlickerBehavior.Flicker();
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_400_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_400_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    const RValue mascot = qfl::Get(self, var::mMenuRevozor);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(31)))
        frame.CallMember(qfl::Get(self, var::mUIFlickerBehavior), var::Flicker);
    return frame.Return();
}

// static OnDraw = function() {
//     mPages.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_500_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_500_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::Draw);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnResize = function() {
//     var hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var offsetX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     for (var i = 0; i < mPages.GetPageCount(); i++) {
//         mPages.mPages[| i].hAnchor = hAnchor; mPages.mPages[| i].offset[0] = offsetX;
//     }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_600_40_StatsState_40_StatsState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_600_40_StatsState_40_StatsState, self, other,
                           result, argc, args);
    frame.Line();
    const RValue hAnchor = StatsState_Layout(frame, "ModeSelectionStateHAnchor");
    const RValue offsetX = StatsState_Layout(frame, "ModeSelectionStateOffsetX");
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(qfl::Get(self, var::mPages), var::mPages)); walk.Next();)
    {
        const RValue page = walk.Child();
        qfl::Set(qfl::ToObject(page), var::hAnchor, hAnchor);
        frame.Call(fn::array_set, qfl::Get(page, var::offset), qfl::Real(0), offsetX);
    }
    return frame.Return();
}

// scripts/StatsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_StatsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_StatsState, self, other, result, argc, args);
    return frame.Return();
}
