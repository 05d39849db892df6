// What the character, rotodisc and background selection screens share: the selection list (fixed
// entries, the unlocked items, the locked items, the random entries), the number label, the enter
// and exit tweens, the change pulse, the border bars with their spike strips, the include-in-random
// checkbox and its toggle, the confirmation, drawing, resizing and the exit save. Each screen names
// its own fields and methods and its save fields in an ItemSelectKind; the screen files hold the
// script functions and hand their frame, their self and their kind to these helpers.
#pragma once

#include "../Game.h"
#include "../GameEvents.h"
#include "LocaleBranch.h"

#include <cmath>
#include <initializer_list>

namespace itemselect
{
using LiteralFn = const RValue& (*)();

// The names and numbers that tell one selection screen from another.
struct ItemSelectKind
{
    // The screen's own fields.
    const qfl::MemberName& selectArray;
    const qfl::MemberName& selectIndex;
    const qfl::MemberName& display;
    const qfl::MemberName& name;
    const qfl::MemberName& displayOffsetY;
    const qfl::MemberName& nameOffsetY;
    const qfl::MemberName& initialDisplayOffsetY;
    const qfl::MemberName& initialNameOffsetY;
    const qfl::MemberName& number;
    const qfl::MemberName& selected;
    // The screen's own methods: the label text, the exclusion test and the showing of an entry.
    const qfl::MemberName& numberString;
    const qfl::MemberName& isExcluded;
    const qfl::MemberName& change;
    // The tweened property names of the display's and the name's offsets.
    LiteralFn displayTween;
    LiteralFn nameTween;
    // Save data: the chosen entry and the list of unlocked items.
    const qfl::MemberName& saveIndex;
    const qfl::MemberName& unlockedList;
    CompiledScriptFunction isUnlocked;
    // The list: the fixed entries, the items first..last in the unlocked and the locked pass, the
    // random entries at the end.
    std::initializer_list<double> fixedEntries;
    double firstItem;
    double lastItem;
    std::initializer_list<double> randomEntries;
    // The label's count (46, 47, 25), the border heights, the confirm option's resting offset.
    double count;
    double topBorder;
    double bottomBorder;
    double confirmY;
    // Layout values of the enter movement of the display and the name, and of the top spikes.
    LiteralFn displayAnimOffset;
    LiteralFn nameAnimOffset;
    LiteralFn spikeTopOffset;
    // The background screen places its display through the panel offset and its scale.
    bool panelDisplay;
};

inline constexpr double kItemSelectWhite = 16777215;
inline constexpr double kItemSelectBarColour = 1710618;
inline constexpr double kItemSelectTextColour = 14935011;
inline constexpr double kItemSelectTween = 0.25;

// uiLayoutConfigManager.GetValue(name)
inline RValue Layout(qfl::Frame& frame, const RValue& name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, name);
}

// inputManager.CheckButtonPressed(button)
inline bool Pressed(qfl::Frame& frame, const RValue& button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, button));
}

// trigger_event(event, -4)
inline void Post(qfl::Frame& frame, int32_t event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

// element.offset[i]
inline RValue OffsetOf(const RValue& element, int32_t i)
{
    return qfl::At(qfl::Get(element, game::var::offset), i);
}
// element.offset[i] = value
inline void SetOffset(qfl::Frame& frame, const RValue& element, int32_t i, const RValue& value)
{
    frame.Call(game::fn::array_set, qfl::Get(element, game::var::offset), qfl::Real(i), value);
}

// array_find_index(array, function(e) { return e == value; })
inline RValue FindIndex(qfl::Frame& frame, const RValue& array, const RValue& value)
{
    const double n = gametext::Num(frame.Call(game::fn::array_length, array));
    for (double i = 0; i < n; ++i)
        if (qfl::Equal(frame.Call(game::fn::array_get, array, qfl::Real(i)), value)) return qfl::Real(i);
    return qfl::Real(-1);
}

inline QFLObject* SaveData()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}

// The last position of the selection list.
inline RValue LastPosition(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    return frame.Call(game::fn::array_length, qfl::Get(self, kind.selectArray)) - 1;
}

// The entry at the shown position.
inline RValue ShownEntry(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    return frame.Call(game::fn::array_get, qfl::Get(self, kind.selectArray), qfl::Get(self, kind.selectIndex));
}

// The checkbox's visibility: not on the last position, and, elsewhere, only on an unlocked item
// while more than one item is unlocked (so never on a random entry).
// visible = index != array_length(list) - 1;
// if (visible) visible = isUnlocked(list[index]) && array_length(saveData.unlocked) > 1;
inline bool CheckboxVisible(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    using namespace game;
    if (qfl::Equal(qfl::Get(self, kind.selectIndex), LastPosition(frame, self, kind))) return false;
    return qfl::Truth(frame.Call(kind.isUnlocked, ShownEntry(frame, self, kind))) &&
           qfl::Greater(frame.Call(fn::array_length, qfl::Get(SaveData(), kind.unlockedList)), qfl::Real(1));
}

// The constructor's fields, after the base GameState's, in their order.
inline void Construct(qfl::ScriptFrame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, kind.selectArray, frame.Call(fn::array_create, qfl::Real(0)));
    qfl::Set(self, kind.selectIndex, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    qfl::Set(self, kind.display, frame.Arg(4));
    qfl::Set(self, kind.name, frame.Arg(5));
    frame.Line();
    const RValue displayY = kind.panelDisplay ? qfl::Get(frame.Arg(4), var::mPanelOffsetY) : OffsetOf(frame.Arg(4), 1);
    const RValue nameY = OffsetOf(frame.Arg(5), 1);
    qfl::Set(self, kind.displayOffsetY, displayY);
    qfl::Set(self, kind.nameOffsetY, nameY);
    qfl::Set(self, kind.initialDisplayOffsetY, displayY);
    qfl::Set(self, kind.initialNameOffsetY, nameY);
    frame.Line();
    const RValue confirm = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(24));
    qfl::Set(self, var::mConfirmButton, confirm);
    qfl::Set(qfl::ToObject(confirm), var::hAnchor, Layout(frame, qfl::Literal<"SelectStateHAnchor">()));
    qfl::Set(qfl::ToObject(confirm), var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mUIContainer, qfl::Real(-4));
    qfl::Set(self, kind.number, qfl::Real(-4));
    frame.Line();
    const RValue offsetY = frame.Call(qfl_Script_get_offset_y);
    qfl::Set(self, var::mTopBorderY, qfl::Real(kind.topBorder) + offsetY);
    qfl::Set(self, var::mBottomBorderY, qfl::Real(kind.bottomBorder) - offsetY);
    frame.Line();
    qfl::Set(self, var::mAnimProgress, qfl::Real(0));
    qfl::Set(self, var::mMulAnimProgress, qfl::Real(1));
    frame.Line();
    const RValue arrows = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, arrows, qfl::Real(0), frame.New(cls::CharNavigationArrow, qfl::Bool(false)));
    frame.Call(fn::array_set, arrows, qfl::Real(1), frame.New(cls::CharNavigationArrow, qfl::Bool(true)));
    qfl::Set(self, var::mArrows, arrows);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mTriggerSave, qfl::Bool(false));
    qfl::Set(self, kind.selected, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mRandomChkBox,
             frame.New(cls::UICheckbox, spr::spr_checkbox_off.Ref(), spr::spr_checkbox_on.Ref()));
    frame.Line();
    qfl::Set(self, var::mKeyRepeater,
             frame.New(cls::KeyRepeater, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                       qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone)));
}

// GetXNumberString(position): the position counted from 1 over the item count; 0 on a random entry.
inline RValue NumberString(qfl::Frame& frame, const RValue& position, const ItemSelectKind& kind)
{
    using namespace game;
    frame.Line();
    RValue p = position;
    if (!qfl::Less(p, qfl::Real(kind.count))) p = qfl::Real(-1);
    frame.Line();
    return frame.Call(fn::string, p + 1.0) + qfl::Text("/") + frame.Call(fn::string, qfl::Real(kind.count));
}

// Whether `list` of the save data holds `value` (array_find_index with an equality predicate).
inline bool ListHolds(qfl::Frame& frame, const qfl::MemberName& list, const RValue& value)
{
    return !qfl::Equal(FindIndex(frame, qfl::Get(SaveData(), list), value), qfl::Real(-1));
}

// The enter: the list, the shown position, event 36, the tweens, the confirm option, the arrows, the
// label container and the checkbox. A saved choice that is not in the list (a fraction from an
// edited or merged save) opens on position 0, which becomes the choice and is shown.
inline void Enter(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind, CompiledScriptFunction confirm,
                  CompiledScriptFunction toggle)
{
    using namespace game;
    frame.Line();
    const RValue list = qfl::Get(self, kind.selectArray);
    for (double entry : kind.fixedEntries)
        frame.Call(fn::array_push, list, qfl::Real(entry));
    for (bool unlockedPass : {true, false})
        for (double item = kind.firstItem; item <= kind.lastItem; ++item)
            if (qfl::Truth(frame.Call(kind.isUnlocked, qfl::Real(item))) == unlockedPass)
                frame.Call(fn::array_push, list, qfl::Real(item));
    for (double entry : kind.randomEntries)
        frame.Call(fn::array_push, list, qfl::Real(entry));
    frame.Line();
    QFLObject* save = SaveData();
    const RValue found = FindIndex(frame, list, qfl::Get(save, kind.saveIndex));
    qfl::Set(self, kind.selectIndex, qfl::Equal(found, qfl::Real(-1)) ? qfl::Real(0) : found);
    frame.Line();
    Post(frame, evt::kSelectionOpened);
    frame.Line();
    RValue easeOut;
    qfl::MakeMethod(&easeOut, qfl_Script_EaseOutBack, nullptr);
    const RValue displayFrom = qfl::Get(self, kind.initialDisplayOffsetY);
    const RValue nameFrom = qfl::Get(self, kind.initialNameOffsetY);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeOut, qfl::Real(0), qfl::Real(kItemSelectTween),
               kind.displayTween(), displayFrom, displayFrom + Layout(frame, kind.displayAnimOffset()),
               qfl::Undefined(), qfl::Undefined());
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeOut, qfl::Real(0), qfl::Real(kItemSelectTween),
               kind.nameTween(), nameFrom, nameFrom + Layout(frame, kind.nameAnimOffset()), qfl::Undefined(),
               qfl::Undefined());
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeOut, qfl::Real(0), qfl::Real(kItemSelectTween),
               qfl::Literal<"mAnimProgress">(), qfl::Real(0), qfl::Real(1), qfl::Undefined(), qfl::Undefined());
    frame.Line();
    const RValue options = qfl::Get(self, var::mConfirmButton);
    RValue action;
    qfl::MakeMethod(&action, confirm, self);
    frame.CallMember(options, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Literal<"confirm">()), action);
    SetOffset(frame, options, 0, Layout(frame, qfl::Literal<"ModeSelectionStateOffsetX">()));
    SetOffset(frame, options, 1, qfl::Real(kind.confirmY));
    frame.CallMember(options, var::Update);
    frame.Line();
    const RValue arrows = qfl::Get(self, var::mArrows);
    for (int32_t i = 0; i < 2; ++i)
    {
        const RValue arrow = qfl::At(arrows, i);
        qfl::Set(qfl::ToObject(arrow), var::hAnchor, qfl::Real(i == 0 ? 2 : 0));
        qfl::Set(qfl::ToObject(arrow), var::vAnchor, qfl::Real(1));
        SetOffset(frame, arrow, 1, qfl::Real(-32));
    }
    frame.Line();
    const RValue container = frame.New(cls::UIContainer, qfl::Real(160), qfl::Real(200));
    qfl::Set(self, var::mUIContainer, container);
    qfl::Set(qfl::ToObject(container), var::hAnchor, Layout(frame, qfl::Literal<"SelectStateHAnchor">()));
    qfl::Set(qfl::ToObject(container), var::vAnchor, qfl::Real(1));
    SetOffset(frame, container, 0, Layout(frame, qfl::Literal<"ModeSelectionStateOffsetX">()));
    SetOffset(frame, container, 1,
              frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::Real(-32), qfl::Real(-16),
                         qfl::Get(self, var::mAnimProgress)));
    frame.Line();
    const RValue label = frame.New(cls::UIText, frame.CallMember(self, kind.numberString, qfl::Get(self, kind.selectIndex)),
                                   qfl::Real(0.35), qfl::Real(1), qfl::Real(1));
    qfl::Set(self, kind.number, label);
    QFLObject* l = qfl::ToObject(label);
    qfl::Set(l, var::mOutlineOffset, qfl::Real(1));
    qfl::Set(l, var::hAnchor, qfl::Real(1));
    qfl::Set(l, var::vAnchor, qfl::Real(0));
    SetOffset(frame, label, 1, qfl::Real(-4));
    frame.CallMember(container, var::AddElement, label);
    frame.CallMember(container, var::AddElement, qfl::At(arrows, 0));
    frame.CallMember(container, var::AddElement, qfl::At(arrows, 1));
    frame.CallMember(container, var::Update);
    frame.Line();
    const RValue box = qfl::Get(self, var::mRandomChkBox);
    QFLObject* b = qfl::ToObject(box);
    qfl::Set(b, var::hAnchor, Layout(frame, qfl::Literal<"SelectStateCheckboxHAnchor">()));
    qfl::Set(b, var::vAnchor, qfl::Real(0));
    SetOffset(frame, box, 0, qfl::Real(15));
    SetOffset(frame, box, 1, (frame.Call(qfl_Script_get_offset_y) + 15.0) * qfl::Get(self, var::mAnimProgress));
    frame.CallMember(box, var::SetSelected, qfl::Bool(!qfl::Truth(frame.CallMember(self, kind.isExcluded))));
    // The screen is drawn before its first update: the box follows the update's rule from the start.
    qfl::Set(b, var::visible, qfl::Bool(CheckboxVisible(frame, self, kind)));
    frame.CallMember(box, var::Update);
    RValue handler;
    qfl::MakeMethod(&handler, toggle, self);
    qfl::Set(b, var::OnSelect, handler);
    frame.Line();
    if (qfl::Equal(found, qfl::Real(-1)))
    {
        qfl::Set(save, kind.saveIndex, ShownEntry(frame, self, kind));
        frame.CallMember(self, kind.change, qfl::Get(save, kind.saveIndex));
    }
}

// The name's frame step: offset, the scale easing to 0.65, a fresh pale colour, Update, PostUpdate.
inline void UpdateName(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind, const RValue& dt)
{
    using namespace game;
    const RValue name = qfl::Get(self, kind.name);
    QFLObject* n = qfl::ToObject(name);
    SetOffset(frame, name, 1, qfl::Get(self, kind.nameOffsetY));
    const RValue scale = qfl::Get(n, var::mScale);
    qfl::Set(n, var::mScale, scale + (qfl::Real(0.65) - scale) * dt * 10.0);
    const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    qfl::Set(n, var::mColor, frame.Call(fn::make_colour_rgb, r, g, b));
    frame.CallMember(name, var::Update);
    frame.CallMember(name, var::PostUpdate);
}

// A step of `delta` positions (wrapping), written to the save data, the box re-read, the entry shown.
inline void Step(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind, double delta)
{
    using namespace game;
    const RValue length = frame.Call(fn::array_length, qfl::Get(self, kind.selectArray));
    RValue index = qfl::Get(self, kind.selectIndex) + delta;
    if (qfl::Less(index, qfl::Real(0))) index = length - 1;
    if (!qfl::Less(index, length)) index = qfl::Real(0);
    qfl::Set(self, kind.selectIndex, index);
    QFLObject* save = SaveData();
    qfl::Set(save, kind.saveIndex, ShownEntry(frame, self, kind));
    frame.CallMember(qfl::Get(self, var::mRandomChkBox), var::SetSelected,
                     qfl::Bool(!qfl::Truth(frame.CallMember(self, kind.isExcluded))));
    frame.CallMember(self, kind.change, qfl::Get(save, kind.saveIndex));
}

// The rest of a frame from the arrows on: the arrows' nudge, the containers, the input, the music
// manager and the checkbox. `flags` runs the character screen's special flags on confirmation.
inline void UpdateRest(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind, void (*flags)(qfl::Frame&))
{
    using namespace game;
    frame.Line();
    const RValue arrows = qfl::Get(self, var::mArrows);
    const RValue nudge = (qfl::Real(1) - qfl::Get(self, var::mMulAnimProgress)) * 120.0;
    SetOffset(frame, qfl::At(arrows, 0), 0, nudge);
    SetOffset(frame, qfl::At(arrows, 1), 0, nudge);
    frame.Line();
    const RValue progress = qfl::Get(self, var::mAnimProgress);
    const RValue container = qfl::Get(self, var::mUIContainer);
    SetOffset(frame, container, 1,
              frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::Real(-32), qfl::Real(-16), progress));
    frame.CallMember(container, var::Update);
    frame.Line();
    const RValue options = qfl::Get(self, var::mConfirmButton);
    SetOffset(frame, options, 1,
              frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), qfl::Real(kind.confirmY),
                         qfl::Real(kind.confirmY - 10), progress));
    frame.CallMember(options, var::Update);
    frame.Line();
    const bool chosen = qfl::Truth(qfl::Get(self, kind.selected));
    if (Pressed(frame, qfl::Literal<"left">()) && !chosen)
        Step(frame, self, kind, -1);
    else if (Pressed(frame, qfl::Literal<"right">()) && !chosen)
        Step(frame, self, kind, 1);
    else if (Pressed(frame, qfl::Literal<"select">()) && qfl::Equal(progress, qfl::Real(1)) &&
             qfl::Truth(qfl::Get(options, var::visible)))
    {
        if (flags != nullptr) flags(frame);
        frame.Call(qfl_Script_camera_flash, qfl::Real(0.5), qfl::Real(0.5), qfl::Real(kItemSelectTextColour));
        Post(frame, evt::kSelectionChosen);
        frame.CallMember(options, var::SelectCurrentOption);
        qfl::Set(qfl::ToObject(options), var::visible, qfl::Bool(false));
        qfl::Set(self, kind.selected, qfl::Bool(true));
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    frame.Line();
    const RValue box = qfl::Get(self, var::mRandomChkBox);
    QFLObject* b = qfl::ToObject(box);
    qfl::Set(b, var::visible, qfl::Bool(CheckboxVisible(frame, self, kind)));
    frame.Line();
    SetOffset(frame, box, 1,
              (frame.Call(qfl_Script_get_offset_y) + 15.0) * qfl::Get(self, var::mAnimProgress));
    frame.CallMember(box, var::Update);
    frame.Line();
    if (qfl::Truth(qfl::Get(b, var::visible)) && Pressed(frame, qfl::Literal<"includeinrandom">()))
    {
        frame.CallMember(box, var::SetSelected, qfl::Bool(!qfl::Truth(qfl::Get(b, var::isSelected))));
        frame.CallMember(box, var::OnSelect);
    }
}

// The start of a frame: the clock, the change pulse and the key repeater.
inline RValue UpdateStart(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue dt = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    const RValue m = qfl::Get(self, var::mMulAnimProgress);
    qfl::Set(self, var::mMulAnimProgress, m + (qfl::Real(1) - m) * dt * 5.0);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mKeyRepeater), var::Update);
    return dt;
}

// The part of showing an entry that every screen shares: event 32, the pulse, the arrows' clocks,
// the name's scale and the label.
inline void ChangeStart(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    using namespace game;
    frame.Line();
    Post(frame, evt::kHighlightChanged);
    frame.Line();
    qfl::Set(self, var::mMulAnimProgress, qfl::Real(0.9));
    const RValue arrows = qfl::Get(self, var::mArrows);
    qfl::Set(qfl::ToObject(qfl::At(arrows, 0)), var::mElapsed, qfl::Real(0));
    qfl::Set(qfl::ToObject(qfl::At(arrows, 1)), var::mElapsed, qfl::Real(0));
    qfl::Set(qfl::ToObject(qfl::Get(self, kind.name)), var::mScale, qfl::Real(1));
    qfl::Set(qfl::ToObject(qfl::Get(self, kind.number)), var::mText,
             frame.CallMember(self, kind.numberString, qfl::Get(self, kind.selectIndex)));
}

// The name's text and the confirm option's visibility of a shown entry.
inline void ShowNameAndConfirm(QFLObject* self, const ItemSelectKind& kind, const RValue& text, bool confirm)
{
    using namespace game;
    qfl::Set(qfl::ToObject(qfl::Get(self, kind.name)), var::mText, text);
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mConfirmButton)), var::visible, qfl::Bool(confirm));
}

// The confirm action: the exit tweens; the last one's end runs `finished` (bound to the state).
inline void ExitTweens(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind,
                       CompiledScriptFunction finished)
{
    using namespace game;
    frame.Line();
    RValue easeIn, done;
    qfl::MakeMethod(&easeIn, qfl_Script_EaseInBack, nullptr);
    qfl::MakeMethod(&done, finished, self);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeIn, qfl::Real(0), qfl::Real(kItemSelectTween),
               qfl::Literal<"mAnimProgress">(), qfl::Real(1), qfl::Real(0), qfl::Undefined(), qfl::Undefined());
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeIn, qfl::Real(0), qfl::Real(kItemSelectTween),
               kind.displayTween(), qfl::Get(self, kind.displayOffsetY), qfl::Get(self, kind.initialDisplayOffsetY),
               qfl::Undefined(), qfl::Undefined());
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), easeIn, qfl::Real(0), qfl::Real(kItemSelectTween),
               kind.nameTween(), qfl::Get(self, kind.nameOffsetY), qfl::Get(self, kind.initialNameOffsetY), done,
               qfl::Undefined());
}

// The include-in-random toggle on one exclusion list: event 50 or 51, then a ticked box removes the
// first element equal to `value` and an unticked one appends it. The toggle marks the visit for the
// exit save, on every screen: nothing else writes the changed list to the file.
inline void Toggle(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& list, const RValue& value)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mTriggerSave, qfl::Bool(true));
    frame.Line();
    const bool ticked = qfl::Truth(qfl::Get(qfl::Get(self, var::mRandomChkBox), var::isSelected));
    Post(frame, ticked ? evt::kRandomIncludedOn : evt::kRandomIncludedOff);
    frame.Line();
    const RValue array = qfl::Get(SaveData(), list);
    if (ticked)
    {
        const RValue at = FindIndex(frame, array, value);
        if (!qfl::Equal(at, qfl::Real(-1))) frame.Call(fn::array_delete, array, at, qfl::Real(1));
    }
    else
        frame.Call(fn::array_push, array, value);
}

// The exit save: the time stamp and the file, only when something worth saving happened.
inline void ExitSave(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mTriggerSave))) return;
    QFLObject* save = SaveData();
    qfl::Set(save, var::characterTimeStamp, frame.Call(fn::date_current_datetime));
    frame.CallMember(qfl::Global(glob::saveData), var::SaveToFile);
}

// The exit's last step: the containers of the visit give their lists back and the box goes.
inline void ExitRelease(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    for (const qfl::MemberName* member : {&var::mUIContainer, &var::mConfirmButton})
    {
        const RValue& container = qfl::Get(self, *member);
        if (qfl::ToObject(container) != nullptr) frame.CallMember(container, var::Cleanup);
    }
    qfl::Set(self, var::mRandomChkBox, qfl::Undefined());
}

// OnEvent's first two hearers.
inline void ForwardToManagers(qfl::Frame& frame, const RValue& message)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
}

// The drawing: spike strips, border bars, the checkbox with its label, the confirm option, the
// touch buttons, the label container and the key repeater.
inline void Draw(qfl::Frame& frame, QFLObject* self, const ItemSelectKind& kind)
{
    using namespace game;
    using gametext::Num;
    frame.Line();
    const double left = Num(frame.Call(qfl_Script_get_screen_left));
    const double right = Num(frame.Call(qfl_Script_get_screen_right));
    const double top = Num(frame.Call(qfl_Script_get_screen_top));
    const double bottom = Num(frame.Call(qfl_Script_get_screen_bottom));
    const double a = Num(qfl::Get(self, var::mAnimProgress));
    const double m = Num(qfl::Get(self, var::mMulAnimProgress));
    const double topY = Num(qfl::Get(self, var::mTopBorderY));
    const double bottomY = Num(qfl::Get(self, var::mBottomBorderY));
    frame.Line();
    const double w = Num(frame.Call(fn::sprite_get_width, spr::spr_spike.Ref()));
    const double width = right - left;
    const double n = Num(frame.Call(fn::ceil, qfl::Real(width / w)));
    const double start = (w * n - width) / 2;
    const double bob = Num(frame.Call(fn::sin, qfl::Real(Num(qfl::Get(self, var::mElapsed)) * 5))) * 2;
    const double spike = Num(Layout(frame, kind.spikeTopOffset()));
    frame.Line();
    for (double i = 0; i < n; ++i)
    {
        const double x = left + i * w - start;
        frame.Call(fn::draw_sprite, spr::spr_spike.Ref(), qfl::Real(0), qfl::Real(x),
                   qfl::Real(top + bob + topY * a * m + spike));
        frame.Call(fn::draw_sprite_ext, spr::spr_spike.Ref(), qfl::Real(0), qfl::Real(x),
                   qfl::Real(bottom - bob + bottomY * a * m), qfl::Real(1), qfl::Real(-1), qfl::Real(0),
                   qfl::Real(kItemSelectWhite), qfl::Real(1));
    }
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(left), qfl::Real(top),
               qfl::Real(width), qfl::Real(bob + topY * a * m + spike), qfl::Real(0), qfl::Real(kItemSelectBarColour),
               qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(left),
               qfl::Real(bottom - bob + bottomY * a * m), qfl::Real(width), qfl::Real(bob + a * std::abs(bottomY)),
               qfl::Real(0), qfl::Real(kItemSelectBarColour), qfl::Real(1));
    frame.Line();
    const RValue box = qfl::Get(self, var::mRandomChkBox);
    QFLObject* b = qfl::ToObject(box);
    if (b != nullptr && qfl::Truth(qfl::Get(b, var::visible)))
    {
        frame.CallMember(box, var::Draw);
        frame.Call(qfl_Script_draw_set_font_localized);
        frame.Call(fn::draw_set_colour, qfl::Real(kItemSelectTextColour));
        frame.Call(fn::draw_set_valign, qfl::Real(0));
        const bool leftAnchored = qfl::Equal(qfl::Get(b, var::hAnchor), qfl::Real(0));
        frame.Call(fn::draw_set_halign, qfl::Real(leftAnchored ? 0 : 2));
        const RValue x = qfl::Get(b, var::x) + (leftAnchored ? 14.0 : -14.0);
        const RValue y = qfl::Get(b, var::y) - 8.0;
        frame.Call(qfl_Script_draw_text_ext_transformed_localized, x, y,
                   frame.Call(qfl_Script_get_text, qfl::Literal<"include_in_random">()), qfl::Real(0),
                   qfl::Real(1000), qfl::Real(0.35), qfl::Real(0.35), qfl::Real(0));
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mConfirmButton), var::Draw);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Draw);
    frame.CallMember(qfl::Get(self, var::mKeyRepeater), var::Draw);
}

// The resize: the anchors and offsets of the confirm and the label containers.
inline void Resize(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    const RValue hA = Layout(frame, qfl::Literal<"SelectStateHAnchor">());
    const RValue oX = Layout(frame, qfl::Literal<"ModeSelectionStateOffsetX">());
    for (const qfl::MemberName* member : {&var::mConfirmButton, &var::mUIContainer})
    {
        const RValue element = qfl::Get(self, *member);
        if (qfl::ToObject(element) == nullptr) continue;
        qfl::Set(qfl::ToObject(element), var::hAnchor, hA);
        SetOffset(frame, element, 0, oX);
    }
}
} // namespace itemselect
