// scripts/ModeSelectionState: the screen on which a run's mode is chosen, a row of pages turned with
// "left" and "right" (one per open mode, then the way back to the menu), with one "confirm" option
// beneath them. The room's background follows the page; confirming starts the page's mode through
// the cloud transition. A page stands for the mode of its tag, so a save that opened barrage
// without phantom still confirms the mode that its page shows. Once the state has left the stack,
// or has pushed the transition that takes it off, nothing of it acts again in that frame or later.
// The note on a dated ticket bonus of a mode, EventBonusDescription, is one of its page elements.
#include "../Game.h"

namespace
{
constexpr double kModeSelectPageWidth = 160, kModeSelectPageHeight = 160;
constexpr double kModeSelectLeftEvent = 35, kModeSelectPhantomEvent = 38, kModeSelectBarrageEvent = 39;

// A layout value by name (the name a kept literal: the screen reads its layout every frame).
RValue ModeSelection_Layout(const qfl::Frame& frame, const RValue& name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, name);
}
const RValue& ModeSelection_OffsetX()
{
    return qfl::Literal<"ModeSelectionStateOffsetX">();
}

RValue ModeSelection_Pressed(const qfl::Frame& frame, const RValue& button)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, button);
}

void ModeSelection_Post(const qfl::Frame& frame, double event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

// A new two-element array [a, b].
RValue ModeSelection_Pair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    using namespace game;
    const RValue pair = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, pair, qfl::Real(0), a);
    frame.Call(fn::array_set, pair, qfl::Real(1), b);
    return pair;
}

// element.hAnchor = h; element.vAnchor = v; element.offset[1] = dy.
void ModeSelection_Place(const qfl::Frame& frame, const RValue& element, double h, double v, double dy)
{
    using namespace game;
    QFLObject* e = qfl::ToObject(element);
    qfl::Set(e, var::hAnchor, qfl::Real(h));
    qfl::Set(e, var::vAnchor, qfl::Real(v));
    frame.Call(fn::array_set, qfl::Get(e, var::offset), qfl::Real(1), qfl::Real(dy));
}

// The pages' list of the page turner, and its size.
RValue ModeSelection_PageList(QFLObject* self)
{
    using namespace game;
    return qfl::Get(qfl::Get(self, var::mPages), var::mPages);
}
RValue ModeSelection_PageIndex(QFLObject* self)
{
    using namespace game;
    return qfl::Get(qfl::Get(self, var::mPages), var::mPageIndex);
}
RValue ModeSelection_LastPage(const qfl::Frame& frame, QFLObject* self)
{
    return frame.Call(game::fn::ds_list_size, ModeSelection_PageList(self)) - 1;
}

// A mode page: the caption, the mode's panel and its name label, made with the tables' settings
// and added in that order. Returns the page.
RValue ModeSelection_AddModePage(const qfl::Frame& frame, QFLObject* self, double tag, const RValue& hA,
                                 const RValue& oX, const RValue& panel, double nameIndex, const char* nameKey)
{
    using namespace game;
    const RValue page = frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(kModeSelectPageWidth),
                                         qfl::Real(kModeSelectPageHeight), hA, qfl::Real(1),
                                         ModeSelection_Pair(frame, oX, qfl::Get(self, var::mPageY)),
                                         qfl::Real(IdOf(code::qfl_Script_UIContainer)), qfl::Real(tag));
    const RValue caption = frame.New(cls::TitleDisplay);
    QFLObject* c = qfl::ToObject(caption);
    qfl::Set(c, var::hAnchor, qfl::Real(0));
    qfl::Set(c, var::vAnchor, qfl::Real(0));
    qfl::Set(c, var::offset, ModeSelection_Pair(frame, qfl::Real(0), qfl::Real(-24)));
    qfl::Set(c, var::mScale, qfl::Real(0.5));
    qfl::Set(c, var::mText, frame.Call(qfl_Script_get_text, qfl::Text("game_mode")));
    ModeSelection_Place(frame, panel, 1, 1, -10);
    const RValue name = frame.New(cls::NameDisplay);
    ModeSelection_Place(frame, name, 1, 1, 38);
    QFLObject* n = qfl::ToObject(name);
    qfl::Set(n, var::mText, frame.Call(qfl_Script_get_text, qfl::Text(nameKey)));
    frame.Call(fn::array_set, qfl::Get(n, var::mAmplitude), qfl::Real(1), qfl::Real(1));
    qfl::Set(n, var::mScale, qfl::Real(0.825));
    frame.Call(fn::array_set, qfl::Get(self, var::mNameDisplay), qfl::Real(nameIndex), name);
    frame.CallMember(page, var::AddElement, caption);
    frame.CallMember(page, var::AddElement, panel);
    frame.CallMember(page, var::AddElement, name);
    return page;
}

// The page that shows the mode `mode` (its tag), or the last page when no page does.
RValue ModeSelection_PageOfMode(const qfl::Frame& frame, QFLObject* self, const RValue& mode)
{
    using namespace game;
    const RValue tags = qfl::Get(qfl::Get(self, var::mPages), var::mPageTags);
    const RValue last = ModeSelection_LastPage(frame, self);
    for (RValue i = qfl::Real(0); qfl::Less(i, last); i += qfl::Real(1))
        if (qfl::Equal(frame.Call(fn::ds_list_find_value, tags, i), mode)) return i;
    return last;
}

// The leaving latch: set when the state pops itself or pushes the transition that removes it.
bool ModeSelection_Left(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}
} // namespace

// function ModeSelectionState(_leftButton, _rightButton, _jumpButton, _movementZone, _menuRevozor)
//     : GameState() constructor {
//     static OnEnter = ...; static ChangePage = ...; static UpdateBG = ...; static OnUpdate = ...;
//     static OnExit = ...; static OnPause = ...; static OnResume = ...; static OnEvent = ...;
//     static OnDraw = ...; static OnResize = ...;
//     mMenuRevozor = _menuRevozor;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mPhantomModeHighlighted = false; mBarrageModeHighlighted = false;
//     var tiles = backgrounds[0].checkeredSprites;
//     mBarrageModeBgIndex = irandom(array_length(tiles) - 1);
//     if (array_any(tiles, function(t) { return t != backgroundTile; }))
//         while (tiles[mBarrageModeBgIndex] == backgroundTile) mBarrageModeBgIndex = irandom(array_length(tiles) - 1);
//     mClassicPanel = undefined; mPhantomPanel = undefined; mBarragePanel = undefined;
//     mNameDisplay = array_create(3, undefined);
//     mMulAnimProgress = 1;
//     mArrowContainer = noone;
//     mArrows = [new CharNavigationArrow(false), new CharNavigationArrow(true)];
//     mConfirmButton = new SelectableOptionsContainer(160, 24);
//     mConfirmButton.hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     mConfirmButton.vAnchor = 1;
//     mElapsed = 0;
//     mPageY = -42 + uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetY");
//     mPages = new UIPageTurner();
//     mPages.OnPageTurn = method(self, ModeSelectionState_OnPageTurn);
//     mPages.OnPageUpdate = method(self, ModeSelectionState_OnPageUpdate);
//     mLeaving = false; mConfirmedMode = 0;
// }
// (A tile table of one tile that is the shown one would make the re-draw endless: the draw is kept.)
RValue* game::qfl_Script_ModeSelectionState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState, self, other, result, argc, args);
    cls::ModeSelectionState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::mPhantomModeHighlighted, qfl::Bool(false));
    qfl::Set(self, var::mBarrageModeHighlighted, qfl::Bool(false));
    frame.Line();
    const RValue tiles =
        qfl::Get(frame.Call(fn::array_get, qfl::Global(glob::backgrounds), qfl::Real(0)), var::checkeredSprites);
    const RValue top = frame.Call(fn::array_length, tiles) - 1;
    frame.Line();
    qfl::Set(self, var::mBarrageModeBgIndex, frame.Call(fn::irandom, top));
    frame.Line();
    const RValue& shown = qfl::Global(glob::backgroundTile);
    bool another = false;
    for (RValue i = qfl::Real(0); qfl::LessEqual(i, top) && !another; i += qfl::Real(1))
        another = !qfl::Equal(frame.Call(fn::array_get, tiles, i), shown);
    if (another)
        while (qfl::Equal(frame.Call(fn::array_get, tiles, qfl::Get(self, var::mBarrageModeBgIndex)), shown))
            qfl::Set(self, var::mBarrageModeBgIndex, frame.Call(fn::irandom, top));
    frame.Line();
    qfl::Set(self, var::mClassicPanel, qfl::Undefined());
    qfl::Set(self, var::mPhantomPanel, qfl::Undefined());
    qfl::Set(self, var::mBarragePanel, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mNameDisplay, frame.Call(fn::array_create, qfl::Real(3), qfl::Undefined()));
    frame.Line();
    qfl::Set(self, var::mMulAnimProgress, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mArrowContainer, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mArrows,
             ModeSelection_Pair(frame, frame.New(cls::CharNavigationArrow, qfl::Bool(false)),
                                frame.New(cls::CharNavigationArrow, qfl::Bool(true))));
    frame.Line();
    const RValue confirm = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(24));
    qfl::Set(self, var::mConfirmButton, confirm);
    frame.Line();
    qfl::Set(qfl::ToObject(confirm), var::hAnchor, ModeSelection_Layout(frame, qfl::Literal<"ModeSelectionStateHAnchor">()));
    frame.Line();
    qfl::Set(qfl::ToObject(confirm), var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mPageY, ModeSelection_Layout(frame, qfl::Literal<"ModeSelectionStateOffsetY">()) + (-42.0));
    frame.Line();
    const RValue pages = frame.New(cls::UIPageTurner);
    qfl::Set(self, var::mPages, pages);
    frame.Line();
    RValue hook;
    qfl::MakeMethod(&hook, qfl_Script_ModeSelectionState_OnPageTurn, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageTurn, hook);
    frame.Line();
    qfl::MakeMethod(&hook, qfl_Script_ModeSelectionState_OnPageUpdate, self);
    qfl::Set(qfl::ToObject(pages), var::OnPageUpdate, hook);
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    qfl::Set(self, var::mConfirmedMode, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() {
//     var hA = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var oX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     <page 0: caption, mClassicPanel = new ClassicModePanel(), mNameDisplay[0] "mode_classic">
//     if (is_mode_unlocked(1)) {
//         <page 1: caption, mPhantomPanel = new PhantomModePanel(), mNameDisplay[1] "mode_phantom">
//         page.AddElement(new EventBonusDescription(1));
//     }
//     if (is_mode_unlocked(2)) <page 2: caption, mBarragePanel = new BarrageModePanel(), mNameDisplay[2]>
//     var exitPage = mPages.AddPage(160, 24, hA, 1, [oX, mPageY], SelectableOptionsContainer, "exit");
//     exitPage.AddOption(get_text("return_to_menu"), method(self, ModeSelectionState_ReturnToMenu));
//     ChangePage(<the index of the page tagged lastSelectedMode, else the exit page>);
//     mPages.Update();
//     mConfirmButton.AddOption(get_text("confirm"), method(self, ModeSelectionState_Confirm));
//     ds_list_find_value(mConfirmButton.elements, 0).mDrawArrows = false;
//     mConfirmButton.offset[1] = 38 + uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetY");
//     mConfirmButton.offset[0] = oX;
//     mConfirmButton.Update();
//     mArrowContainer = new UIContainer(160, 200);
//     mArrowContainer.hAnchor = hA; mArrowContainer.vAnchor = 1;
//     mArrowContainer.offset[1] = -16; mArrowContainer.offset[0] = oX;
//     mArrows[0].hAnchor = 2; mArrows[0].vAnchor = 1; mArrows[0].offset[1] = -32;
//     mArrows[1].hAnchor = 0; mArrows[1].vAnchor = 1; mArrows[1].offset[1] = -32;
//     mArrowContainer.AddElement(mArrows[0]); mArrowContainer.AddElement(mArrows[1]);
//     mArrowContainer.Update();
// }
// (The phantom page is built only while phantom is open: a save of barrage alone must not offer it.)
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue hA = ModeSelection_Layout(frame, qfl::Literal<"ModeSelectionStateHAnchor">());
    const RValue oX = ModeSelection_Layout(frame, ModeSelection_OffsetX());
    frame.Line();
    qfl::Set(self, var::mClassicPanel, frame.New(cls::ClassicModePanel));
    ModeSelection_AddModePage(frame, self, 0, hA, oX, qfl::Get(self, var::mClassicPanel), 0, "mode_classic");
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(1))))
    {
        frame.Line();
        qfl::Set(self, var::mPhantomPanel, frame.New(cls::PhantomModePanel));
        const RValue page =
            ModeSelection_AddModePage(frame, self, 1, hA, oX, qfl::Get(self, var::mPhantomPanel), 1, "mode_phantom");
        frame.Line();
        frame.CallMember(page, var::AddElement, frame.New(cls::EventBonusDescription, qfl::Real(1)));
    }
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_mode_unlocked, qfl::Real(2))))
    {
        frame.Line();
        qfl::Set(self, var::mBarragePanel, frame.New(cls::BarrageModePanel));
        ModeSelection_AddModePage(frame, self, 2, hA, oX, qfl::Get(self, var::mBarragePanel), 2, "mode_barrage");
    }
    frame.Line();
    const RValue exitPage =
        frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(160), qfl::Real(24), hA, qfl::Real(1),
                         ModeSelection_Pair(frame, oX, qfl::Get(self, var::mPageY)),
                         qfl::Real(IdOf(code::qfl_Script_SelectableOptionsContainer)), qfl::Text("exit"));
    frame.Line();
    RValue action;
    qfl::MakeMethod(&action, qfl_Script_ModeSelectionState_ReturnToMenu, self);
    frame.CallMember(exitPage, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("return_to_menu")), action);
    frame.Line();
    frame.CallMember(self, var::ChangePage,
                     ModeSelection_PageOfMode(frame, self, qfl::Global(glob::lastSelectedMode)));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::Update);
    frame.Line();
    const RValue confirm = qfl::Get(self, var::mConfirmButton);
    qfl::MakeMethod(&action, qfl_Script_ModeSelectionState_Confirm, self);
    frame.CallMember(confirm, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("confirm")), action);
    frame.Line();
    qfl::Set(qfl::ToObject(frame.Call(fn::ds_list_find_value, qfl::Get(confirm, var::elements), qfl::Real(0))),
             var::mDrawArrows, qfl::Bool(false));
    frame.Line();
    const RValue confirmOffset = qfl::Get(confirm, var::offset);
    frame.Call(fn::array_set, confirmOffset, qfl::Real(1),
               ModeSelection_Layout(frame, qfl::Literal<"ModeSelectionStateOffsetY">()) + 38.0);
    frame.Call(fn::array_set, confirmOffset, qfl::Real(0), oX);
    frame.Line();
    frame.CallMember(confirm, var::Update);
    frame.Line();
    const RValue arrows = frame.New(cls::UIContainer, qfl::Real(160), qfl::Real(200));
    qfl::Set(self, var::mArrowContainer, arrows);
    QFLObject* container = qfl::ToObject(arrows);
    qfl::Set(container, var::hAnchor, hA);
    qfl::Set(container, var::vAnchor, qfl::Real(1));
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(1), qfl::Real(-16));
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(0), oX);
    frame.Line();
    const RValue right = frame.Call(fn::array_get, qfl::Get(self, var::mArrows), qfl::Real(0));
    const RValue left = frame.Call(fn::array_get, qfl::Get(self, var::mArrows), qfl::Real(1));
    ModeSelection_Place(frame, right, 2, 1, -32);
    ModeSelection_Place(frame, left, 0, 1, -32);
    frame.Line();
    frame.CallMember(arrows, var::AddElement, right);
    frame.CallMember(arrows, var::AddElement, left);
    frame.Line();
    frame.CallMember(arrows, var::Update);
    return frame.Return();
}

// static ChangePage = function(_step) {
//     mPages.NextPage(_step);
//     if (mPhantomPanel != undefined) mPhantomPanel.mElapsed = 0;
//     UpdateBG(mPages.CompareCurrentPageTag(1), mPages.CompareCurrentPageTag(2));
// }
RValue* game::qfl_Script_ChangePage_40_anon_40_200_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ChangePage_40_anon_40_200_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    const RValue pages = qfl::Get(self, var::mPages);
    frame.Line();
    frame.CallMember(pages, var::NextPage, frame.Arg(0));
    frame.Line();
    const RValue& phantom = qfl::Get(self, var::mPhantomPanel);
    if (!qfl::IsUndefined(phantom)) qfl::Set(qfl::ToObject(phantom), var::mElapsed, qfl::Real(0));
    frame.Line();
    frame.CallMember(self, var::UpdateBG, frame.CallMember(pages, var::CompareCurrentPageTag, qfl::Real(1)),
                     frame.CallMember(pages, var::CompareCurrentPageTag, qfl::Real(2)));
    return frame.Return();
}

// static UpdateBG = function(_isPhantom = false, _isBarrage = false) {
//     var bg = layer_background_get_id(layer_get_id("Background"));
//     if (_isPhantom) {
//         if (!mPhantomModeHighlighted) {
//             mPhantomModeHighlighted = true; trigger_event(38, noone); camera_flash(0.45, 0.35, 0xE3E3E3);
//         }
//         layer_background_change(bg, backgrounds[max(0, saveData.backgroundIndex)].suddenDeathSprite);
//     } else if (_isBarrage) {
//         if (!mBarrageModeHighlighted) {
//             mBarrageModeHighlighted = true; trigger_event(39, noone); camera_flash(0.45, 0.35, 0xE3E3E3);
//         }
//         layer_background_change(bg, backgrounds[0].checkeredSprites[mBarrageModeBgIndex]);
//     } else layer_background_change(bg, backgroundTile);
// }
RValue* game::qfl_Script_UpdateBG_40_anon_40_300_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UpdateBG_40_anon_40_300_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue bg = frame.Call(fn::layer_background_get_id, frame.Call(fn::layer_get_id, qfl::Literal<"Background">()));
    const bool phantom = !qfl::IsUndefined(frame.Arg(0)) && qfl::Truth(frame.Arg(0));
    const bool barrage = !qfl::IsUndefined(frame.Arg(1)) && qfl::Truth(frame.Arg(1));
    const RValue backgrounds = qfl::Global(glob::backgrounds);
    frame.Line();
    if (phantom || barrage)
    {
        const qfl::MemberName& shown = phantom ? var::mPhantomModeHighlighted : var::mBarrageModeHighlighted;
        frame.Line();
        if (!qfl::Truth(qfl::Get(self, shown)))
        {
            qfl::Set(self, shown, qfl::Bool(true));
            ModeSelection_Post(frame, phantom ? kModeSelectPhantomEvent : kModeSelectBarrageEvent);
            frame.Call(qfl_Script_camera_flash, qfl::Real(0.45), qfl::Real(0.35), qfl::Real(0xE3E3E3));
        }
        frame.Line();
        RValue sprite;
        if (phantom)
        {
            const RValue record = frame.Call(
                fn::max, qfl::Real(0), qfl::Get(qfl::Global(glob::saveData), var::backgroundIndex));
            sprite = qfl::Get(frame.Call(fn::array_get, backgrounds, record), var::suddenDeathSprite);
        }
        else
            sprite = frame.Call(fn::array_get,
                                qfl::Get(frame.Call(fn::array_get, backgrounds, qfl::Real(0)), var::checkeredSprites),
                                qfl::Get(self, var::mBarrageModeBgIndex));
        frame.Call(fn::layer_background_change, bg, sprite);
    }
    else
    {
        frame.Line();
        frame.Call(fn::layer_background_change, bg, qfl::Global(glob::backgroundTile));
    }
    return frame.Return();
}

// function(_step) {   (mPages.OnPageTurn, bound to the state)
//     mPages.mPages[| mPages.mPageIndex].offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX") - 8 * _step;
// }
RValue* game::qfl_Script_ModeSelectionState_OnPageTurn(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState_OnPageTurn, self, other, result, argc, args);
    frame.Line();
    const RValue page = frame.Call(fn::ds_list_find_value, ModeSelection_PageList(self), ModeSelection_PageIndex(self));
    frame.Call(fn::array_set, qfl::Get(page, var::offset), qfl::Real(0),
               ModeSelection_Layout(frame, ModeSelection_OffsetX()) - frame.Arg(0) * 8.0);
    return frame.Return();
}

// function(_page) {   (mPages.OnPageUpdate, bound to the state)
//     var x0 = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     _page.offset[0] += (x0 - _page.offset[0]) * dt2 * 10;
//     _page.offset[1] = mPageY + 2 * sin(2 * mElapsed);
// }
RValue* game::qfl_Script_ModeSelectionState_OnPageUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState_OnPageUpdate, self, other, result, argc, args);
    frame.Line();
    const RValue x0 = ModeSelection_Layout(frame, ModeSelection_OffsetX());
    const RValue offset = qfl::Get(frame.Arg(0), var::offset);
    frame.Line();
    const RValue now = frame.Call(fn::array_get, offset, qfl::Real(0));
    frame.Call(fn::array_set, offset, qfl::Real(0), now + (x0 - now) * qfl::Global(glob::dt2) * 10.0);
    frame.Line();
    frame.Call(fn::array_set, offset, qfl::Real(1),
               qfl::Get(self, var::mPageY) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 2.0) * 2.0);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     titleMusicManager.Update();
//     mMulAnimProgress += (1 - mMulAnimProgress) * dt2 * 5;
//     mElapsed += dt2;
//     for (var i = 0; i < 3; i++) if (mNameDisplay[i] != undefined)
//         mNameDisplay[i].mColor = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mPages.Update();
//     var last = ds_list_size(mPages.mPages) - 1;
//     mConfirmButton.active = mConfirmButton.visible = (mPages.mPageIndex != last);
//     if (inputManager.CheckButtonPressed("left")) { mMulAnimProgress = 0.95; trigger_event(35, noone); ChangePage(-1); }
//     else if (inputManager.CheckButtonPressed("right")) { mMulAnimProgress = 0.95; trigger_event(35, noone); ChangePage(1); }
//     mArrows[0].offset[0] = 120 * (1 - mMulAnimProgress); mArrows[1].offset[0] = mArrows[0].offset[0];
//     mArrowContainer.Update();
//     mArrowContainer.visible = (mPages.mPageIndex != last);
//     if (mPages.mPageIndex == last && inputManager.CheckButtonPressed("select")) mPages.mPages[| last].SelectCurrentOption();
//     if (mLeaving) return;
//     if (inputManager.CheckButtonPressed("quit")) { mLeaving = true; gameStateManager.PopState(); trigger_event(34, noone); return; }
//     mConfirmButton.Update();
//     if (inputManager.CheckButtonPressed("select") && mPages.mPageIndex != last) mConfirmButton.SelectCurrentOption();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_400_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_400_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    if (ModeSelection_Left(self)) return frame.Return();
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    frame.Line();
    qfl::Set(self, var::mMulAnimProgress,
             qfl::Get(self, var::mMulAnimProgress) + (qfl::Real(1) - qfl::Get(self, var::mMulAnimProgress)) * dt2 * 5.0);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    const RValue names = qfl::Get(self, var::mNameDisplay);
    for (int32_t i = 0; i < 3; ++i)
    {
        const RValue name = frame.Call(fn::array_get, names, qfl::Real(i));
        if (qfl::IsUndefined(name)) continue;
        const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
        const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
        const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
        qfl::Set(qfl::ToObject(name), var::mColor, frame.Call(fn::make_colour_rgb, r, g, b));
    }
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::Update);
    frame.Line();
    const RValue last = ModeSelection_LastPage(frame, self);
    frame.Line();
    const RValue confirm = qfl::Get(self, var::mConfirmButton);
    const bool onMode = !qfl::Equal(ModeSelection_PageIndex(self), last);
    qfl::Set(qfl::ToObject(confirm), var::active, qfl::Bool(onMode));
    qfl::Set(qfl::ToObject(confirm), var::visible, qfl::Bool(onMode));
    frame.Line();
    const bool left = qfl::Truth(ModeSelection_Pressed(frame, qfl::Literal<"left">()));
    if (left || qfl::Truth(ModeSelection_Pressed(frame, qfl::Literal<"right">())))
    {
        qfl::Set(self, var::mMulAnimProgress, qfl::Real(0.95));
        ModeSelection_Post(frame, kModeSelectLeftEvent);
        frame.CallMember(self, var::ChangePage, qfl::Real(left ? -1 : 1));
    }
    frame.Line();
    const RValue arrows = qfl::Get(self, var::mArrows);
    const RValue nudge = (qfl::Real(1) - qfl::Get(self, var::mMulAnimProgress)) * 120.0;
    for (int32_t i = 0; i < 2; ++i)
        frame.Call(fn::array_set, qfl::Get(frame.Call(fn::array_get, arrows, qfl::Real(i)), var::offset), qfl::Real(0),
                   nudge);
    frame.Line();
    const RValue container = qfl::Get(self, var::mArrowContainer);
    frame.CallMember(container, var::Update);
    const bool onExit = qfl::Equal(ModeSelection_PageIndex(self), last);
    qfl::Set(qfl::ToObject(container), var::visible, qfl::Bool(!onExit));
    frame.Line();
    if (onExit && qfl::Truth(ModeSelection_Pressed(frame, qfl::Literal<"select">())))
        frame.CallMember(frame.Call(fn::ds_list_find_value, ModeSelection_PageList(self), last),
                         var::SelectCurrentOption);
    frame.Line();
    if (ModeSelection_Left(self)) return frame.Return();
    frame.Line();
    if (qfl::Truth(ModeSelection_Pressed(frame, qfl::Literal<"quit">())))
    {
        qfl::Set(self, var::mLeaving, qfl::Bool(true));
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        ModeSelection_Post(frame, 34);
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(confirm, var::Update);
    frame.Line();
    if (qfl::Truth(ModeSelection_Pressed(frame, qfl::Literal<"select">())) && !onExit)
        frame.CallMember(confirm, var::SelectCurrentOption);
    return frame.Return();
}

// function() {   (the "confirm" option's action, bound to the state)
//     if (mLeaving) return;
//     trigger_event(29, noone); trigger_event(3, noone);
//     var m = ds_list_find_value(mPages.mPageTags, mPages.mPageIndex);
//     lastSelectedMode = m; mConfirmedMode = m; mLeaving = true;
//     gameStateManager.PushState(new TransitOutState(method(self, ModeSelectionState_mTransitCallback)));
// }
RValue* game::qfl_Script_ModeSelectionState_Confirm(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState_Confirm, self, other, result, argc, args);
    frame.Line();
    if (ModeSelection_Left(self)) return frame.Return();
    frame.Line();
    ModeSelection_Post(frame, 29);
    ModeSelection_Post(frame, 3);
    frame.Line();
    const RValue m = frame.Call(fn::ds_list_find_value, qfl::Get(qfl::Get(self, var::mPages), var::mPageTags),
                                ModeSelection_PageIndex(self));
    qfl::SetGlobal(glob::lastSelectedMode, m);
    qfl::Set(self, var::mConfirmedMode, m);
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.Line();
    RValue callback;
    qfl::MakeMethod(&callback, qfl_Script_ModeSelectionState_mTransitCallback, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, frame.New(cls::TransitOutState, callback));
    return frame.Return();
}

// function() {   (the transition's callback, bound to the state)
//     gameStateManager.PopState(); gameStateManager.PopState();
//     gameStateManager.ChangeState(new GamePlayState(mConfirmedMode));
// }
RValue* game::qfl_Script_ModeSelectionState_mTransitCallback(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState_mTransitCallback, self, other, result, argc, args);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(states, var::PopState);
    frame.CallMember(states, var::PopState);
    frame.Line();
    frame.CallMember(states, var::ChangeState, frame.New(cls::GamePlayState, qfl::Get(self, var::mConfirmedMode)));
    return frame.Return();
}

// function() {   (the "return_to_menu" option's action, bound to the state)
//     if (mLeaving) return;
//     lastSelectedMode = 0; trigger_event(34, noone);
//     mLeaving = true; gameStateManager.PopState();
// }
RValue* game::qfl_Script_ModeSelectionState_ReturnToMenu(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ModeSelectionState_ReturnToMenu, self, other, result, argc, args);
    frame.Line();
    if (ModeSelection_Left(self)) return frame.Return();
    frame.Line();
    qfl::SetGlobal(glob::lastSelectedMode, qfl::Real(0));
    ModeSelection_Post(frame, 34);
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnExit = function() {
//     mArrowContainer.Cleanup(); mArrowContainer = undefined;
//     for (var i = 0; i < ds_list_size(mPages.mPages); i++) mPages.mPages[| i].Cleanup();
//     mPages.Cleanup();
//     mConfirmButton.Cleanup();
// }
// (Every container of a visit owns lists: all of them go with the state, or each visit would leak them.)
RValue* game::qfl_Script_OnExit_40_anon_40_500_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_500_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue& arrows = qfl::Get(self, var::mArrowContainer);
    if (qfl::ToObject(arrows) != nullptr) frame.CallMember(arrows, var::Cleanup);
    qfl::Set(self, var::mArrowContainer, qfl::Undefined());
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    const RValue list = qfl::Get(pages, var::mPages);
    const RValue count = frame.Call(fn::ds_list_size, list);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += qfl::Real(1))
        frame.CallMember(frame.Call(fn::ds_list_find_value, list, i), var::Cleanup);
    frame.Line();
    frame.CallMember(pages, var::Cleanup);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mConfirmButton), var::Cleanup);
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_600_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_600_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_700_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_700_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
//     if (mClassicPanel != undefined) mClassicPanel.OnEvent(message);
//     if (mPhantomPanel != undefined) mPhantomPanel.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_800_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_800_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    for (const qfl::MemberName* hearer : {&var::mMenuRevozor, &var::mClassicPanel, &var::mPhantomPanel})
    {
        const RValue& target = qfl::Get(self, *hearer);
        if (!qfl::IsUndefined(target)) frame.CallMember(target, var::OnEvent, message);
    }
    return frame.Return();
}

// static OnDraw = function() {
//     if (mLeaving && mArrowContainer == undefined) return;
//     mPages.Draw(); mConfirmButton.Draw(); mArrowContainer.Draw();
// }
// (A state whose exit has given its containers back has nothing left to draw.)
RValue* game::qfl_Script_OnDraw_40_anon_40_900_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_900_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    if (ModeSelection_Left(self) && qfl::IsUndefined(qfl::Get(self, var::mArrowContainer))) return frame.Return();
    frame.CallMember(qfl::Get(self, var::mPages), var::Draw);
    frame.CallMember(qfl::Get(self, var::mConfirmButton), var::Draw);
    frame.CallMember(qfl::Get(self, var::mArrowContainer), var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     var hA = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var oX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     mConfirmButton.hAnchor = hA; mConfirmButton.offset[0] = oX;
//     mArrowContainer.hAnchor = hA; mArrowContainer.offset[0] = oX;
//     for (var i = 0; i < ds_list_size(mPages.mPages); i++) { mPages.mPages[| i].offset[0] = oX; mPages.mPages[| i].hAnchor = hA; }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_1000_40_ModeSelectionState_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_1000_40_ModeSelectionState_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue hA = ModeSelection_Layout(frame, qfl::Literal<"ModeSelectionStateHAnchor">());
    const RValue oX = ModeSelection_Layout(frame, ModeSelection_OffsetX());
    frame.Line();
    for (const qfl::MemberName* member : {&var::mConfirmButton, &var::mArrowContainer})
    {
        QFLObject* element = qfl::ToObject(qfl::Get(self, *member));
        if (element == nullptr) continue;
        qfl::Set(element, var::hAnchor, hA);
        frame.Call(fn::array_set, qfl::Get(element, var::offset), qfl::Real(0), oX);
    }
    frame.Line();
    const RValue list = ModeSelection_PageList(self);
    const RValue count = frame.Call(fn::ds_list_size, list);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += qfl::Real(1))
    {
        QFLObject* page = qfl::ToObject(frame.Call(fn::ds_list_find_value, list, i));
        frame.Call(fn::array_set, qfl::Get(page, var::offset), qfl::Real(0), oX);
        qfl::Set(page, var::hAnchor, hA);
    }
    return frame.Return();
}

// function EventBonusDescription(_mode) : UIElement() constructor {
//     static Draw = ...;
//     mElapsed = 0;
//     mBonusEvent = get_ticket_bonus_event(_mode);
//     mText = mBonusEvent != undefined ? mBonusEvent.GetDescription() : "";
//     hAnchor = 1; vAnchor = 1;
//     offset[1] = 94;
// }
RValue* game::qfl_Script_EventBonusDescription(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_EventBonusDescription, self, other, result, argc, args);
    cls::EventBonusDescription.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mBonusEvent, frame.Call(qfl_Script_get_ticket_bonus_event, frame.Arg(0)));
    frame.Line();
    const RValue event = qfl::Get(self, var::mBonusEvent);
    qfl::Set(self, var::mText,
             qfl::IsUndefined(event) ? qfl::Text("") : frame.CallMember(event, var::GetDescription));
    frame.Line();
    qfl::Set(self, var::hAnchor, qfl::Real(1));
    qfl::Set(self, var::vAnchor, qfl::Real(1));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(self, var::offset), qfl::Real(1), qfl::Real(94));
    return frame.Return();
}

// static Draw = function() {
//     if (mText == "") return;
//     mElapsed += dt2;
//     draw_set_font_localized(); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     var colour = make_colour_rgb(irandom_range(150, 210), irandom_range(150, 210), irandom_range(150, 210));
//     draw_outline_text_ext_localized(x, y + sin(mElapsed), mText, 24, 150 / 0.4, 0.4, colour, 1.5, undefined, undefined);
// }
RValue* game::qfl_Script_Draw_40_anon_40_1200_40_EventBonusDescription_40_ModeSelectionState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_1200_40_EventBonusDescription_40_ModeSelectionState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue text = qfl::Get(self, var::mText);
    if (qfl::Equal(text, qfl::Literal<"">())) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    frame.Line();
    const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue colour = frame.Call(fn::make_colour_rgb, r, g, b);
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text_ext_localized, qfl::Get(self, var::x),
               qfl::Get(self, var::y) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed)), text, qfl::Real(24),
               qfl::Real(150 / 0.4), qfl::Real(0.4), colour, qfl::Real(1.5), qfl::Undefined(), qfl::Undefined());
    return frame.Return();
}

// scripts/ModeSelectionState (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_ModeSelectionState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ModeSelectionState, self, other, result, argc, args);
    return frame.Return();
}
