// scripts/SelectableOptionsContainer: the vertical menu of text options and meters that most menu
// and settings screens are made of. It stacks its options top to bottom, keeps one highlighted by
// index and moves the highlight with wrap-around, runs the highlighted option's action, adjusts the
// highlighted meter while "left" or "right" is held, and finds options by tag. Calls that name no
// option (an empty menu, an index outside the list) do nothing.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// elements[| index]
RValue OptionsMenu_At(const qfl::Frame& frame, QFLObject* self, const RValue& index)
{
    return frame.Call(game::fn::ds_list_find_value, qfl::Get(self, game::var::elements), index);
}
RValue OptionsMenu_Count(const qfl::Frame& frame, QFLObject* self)
{
    return frame.Call(game::fn::ds_list_size, qfl::Get(self, game::var::elements));
}
// Whether index names an option of the list: a number from 0 to n - 1.
bool OptionsMenu_Holds(const qfl::Frame& frame, QFLObject* self, const RValue& index)
{
    return index.IsNumber() && qfl::GreaterEqual(index, qfl::Real(0)) &&
           qfl::Less(index, OptionsMenu_Count(frame, self));
}

// The common steps of AddOption and AddMeterOption: anchors, tag, the vertical offset (then the
// running offset moves on by `separation`), the first option's highlight, the append.
void OptionsMenu_Place(const qfl::Frame& frame, QFLObject* self, QFLObject* option, const RValue& separation)
{
    using namespace game;
    const RValue n = OptionsMenu_Count(frame, self);
    frame.Call(fn::array_set, qfl::Get(option, var::offset), qfl::Real(1), qfl::Get(self, var::_currOffsetY));
    qfl::Set(self, var::_currOffsetY, qfl::Get(self, var::_currOffsetY) + separation);
    if (qfl::Equal(n, qfl::Real(0))) frame.CallMember(option, var::OnHighlight);
    frame.CallMember(self, var::AddElement, qfl::Object(option));
}

// An optional tag: "" when missing or undefined.
RValue OptionsMenu_Tag(const qfl::ScriptFrame& frame, int32_t n)
{
    return qfl::IsUndefined(frame.Arg(n)) ? qfl::Text("") : frame.Arg(n);
}
} // namespace

// function SelectableOptionsContainer(_width, _height) : UIContainer(_width, _height) constructor {
//     static SetOption = ...; static Update = ...; static AddOption = ...; static AddMeterOption = ...;
//     static NextOption = ...; static SelectCurrentOption = ...; static GetOptionByTag = ...;
//     static Cleanup = ...;
//     mIndex = 0; mOptionSep = 22; mMeterOptionSep = 50; _currOffsetY = 0; _meterOptions = ds_list_create();
// }
RValue* game::qfl_Script_SelectableOptionsContainer(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SelectableOptionsContainer, self, other, result, argc, args);
    cls::SelectableOptionsContainer.PrologueFrom(cls::UIContainer, self, other, frame.Arg(0), frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mIndex, qfl::Real(0));
    qfl::Set(self, var::mOptionSep, qfl::Real(22));
    qfl::Set(self, var::mMeterOptionSep, qfl::Real(50));
    qfl::Set(self, var::_currOffsetY, qfl::Real(0));
    qfl::Set(self, var::_meterOptions, frame.Call(fn::ds_list_create));
    return frame.Return();
}

// static SetOption = function(_index) {
//     if (!<_index names an option>) return;
//     mIndex = _index;
//     for (var i = 0; i < ds_list_size(elements); i++) elements[| i].OnUnhighlight();
//     elements[| mIndex].OnHighlight();
// }
RValue* game::qfl_Script_SetOption_40_anon_40_100_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SetOption_40_anon_40_100_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    if (!OptionsMenu_Holds(frame, self, frame.Arg(0))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mIndex, frame.Arg(0));
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(self, var::elements)); walk.Next();)
        frame.CallMember(walk.Child(), var::OnUnhighlight);
    frame.Line();
    frame.CallMember(OptionsMenu_At(frame, self, qfl::Get(self, var::mIndex)), var::OnHighlight);
    return frame.Return();
}

// static Update = function(_arg) {
//     x = GetGlobalLeft(); y = GetGlobalTop();
//     var n = ds_list_size(elements);
//     for (var i = 0; i < n; i++) elements[| i].Update(_arg);
//     for (var i = 0; i < n; i++) elements[| i].PostUpdate(_arg);
//     for (var i = 0; i < ds_list_size(_meterOptions); i++) {
//         var meter = _meterOptions[| i];
//         if (meter == elements[| mIndex]) {
//             var dir = (inputManager.CheckButton("right") ? 1 : 0) - (inputManager.CheckButton("left") ? 1 :
//             0); if (dir == 0) continue;
//             var before = meter.mProgress; meter.mProgress = clamp(meter.mProgress + dir * dt2, 0, 1);
//             if (meter.mProgress != before) meter.OnValueChanged();
//         }
//     }
// }
RValue* game::qfl_Script_Update_40_anon_40_200_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_200_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.CallMember(self, var::GetGlobalLeft));
    qfl::Set(self, var::y, frame.CallMember(self, var::GetGlobalTop));
    frame.Line();
    uikit::ChildWalk walk(frame, qfl::Get(self, var::elements));
    while (walk.Next())
        uikit::PassOn(frame, walk.Child(), var::Update);
    frame.Line();
    walk.Restart();
    while (walk.Next())
        uikit::PassOn(frame, walk.Child(), var::PostUpdate);
    frame.Line();
    const RValue highlighted = OptionsMenu_At(frame, self, qfl::Get(self, var::mIndex));
    QFLObject* current = qfl::IsUndefined(highlighted) ? nullptr : qfl::ToObject(highlighted);
    for (uikit::ChildWalk meters(frame, qfl::Get(self, var::_meterOptions)); meters.Next();)
    {
        const RValue meter = meters.Child();
        QFLObject* m = qfl::ToObject(meter);
        if (m == nullptr || m != current) continue;
        frame.Line();
        const RValue& manager = qfl::Global(glob::inputManager);
        const int32_t right =
            qfl::Truth(frame.CallMember(manager, var::CheckButton, qfl::Text("right"))) ? 1 : 0;
        const int32_t left =
            qfl::Truth(frame.CallMember(manager, var::CheckButton, qfl::Text("left"))) ? 1 : 0;
        // Only a held direction moves a meter: a meter started outside 0..1 (a stored value beyond
        // its range) keeps that value, and its field, until the player moves it.
        if (right == left) continue;
        frame.Line();
        const RValue before = qfl::Get(m, var::mProgress);
        frame.Line();
        qfl::Set(m, var::mProgress,
                 frame.Call(fn::clamp, before + qfl::Real(right - left) * qfl::Global(glob::dt2),
                            qfl::Real(0), qfl::Real(1)));
        frame.Line();
        if (qfl::NotEqual(qfl::Get(m, var::mProgress), before)) frame.CallMember(m, var::OnValueChanged);
    }
    return frame.Return();
}

// static AddOption = function(_text, _onSelected, _tag = "") {
//     var option = new SelectableOption();
//     option.mText = _text; option.OnSelected = _onSelected; option.hAnchor = 1; option.vAnchor = 0;
//     option.mTag = _tag;
//     var n = ds_list_size(elements);
//     option.offset[1] = _currOffsetY; _currOffsetY += mOptionSep;
//     if (n == 0) option.OnHighlight();
//     AddElement(option);
// }
RValue* game::qfl_Script_AddOption_40_anon_40_300_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AddOption_40_anon_40_300_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    const RValue tag = OptionsMenu_Tag(frame, 2);
    frame.Line();
    const RValue made = frame.New(cls::SelectableOption);
    QFLObject* option = qfl::ToObject(made);
    if (option == nullptr) return frame.Return();
    frame.Line();
    qfl::Set(option, var::mText, frame.Arg(0));
    qfl::Set(option, var::OnSelected, frame.Arg(1));
    qfl::Set(option, var::hAnchor, qfl::Real(1));
    qfl::Set(option, var::vAnchor, qfl::Real(0));
    qfl::Set(option, var::mTag, tag);
    frame.Line();
    OptionsMenu_Place(frame, self, option, qfl::Get(self, var::mOptionSep));
    return frame.Return();
}

// static AddMeterOption = function(_caption, _progress, _tag = "") {
//     var meter = new MeterOption();
//     meter.mCaption = _caption; meter.hAnchor = 1; meter.vAnchor = 0; meter.OnSelected = undefined;
//     meter.mProgress = _progress; meter.mTag = _tag;
//     var n = ds_list_size(elements);
//     meter.offset[1] = _currOffsetY; _currOffsetY += mMeterOptionSep;
//     if (n == 0) meter.OnHighlight();
//     AddElement(meter); ds_list_add(_meterOptions, meter);
//     return meter;
// }
RValue*
game::qfl_Script_AddMeterOption_40_anon_40_400_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_AddMeterOption_40_anon_40_400_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    const RValue tag = OptionsMenu_Tag(frame, 2);
    frame.Line();
    const RValue made = frame.New(cls::MeterOption);
    QFLObject* meter = qfl::ToObject(made);
    if (meter == nullptr) return frame.Return();
    frame.Line();
    qfl::Set(meter, var::mCaption, frame.Arg(0));
    qfl::Set(meter, var::hAnchor, qfl::Real(1));
    qfl::Set(meter, var::vAnchor, qfl::Real(0));
    qfl::Set(meter, var::OnSelected, qfl::Undefined());
    qfl::Set(meter, var::mProgress, frame.Arg(1));
    qfl::Set(meter, var::mTag, tag);
    frame.Line();
    OptionsMenu_Place(frame, self, meter, qfl::Get(self, var::mMeterOptionSep));
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(self, var::_meterOptions), made);
    return frame.Return(made);
}

// static NextOption = function(_step) {
//     var n = ds_list_size(elements);
//     if (n == 0) return;
//     elements[| mIndex].OnUnhighlight();
//     mIndex += _step;
//     if (mIndex < 0) mIndex = n - 1; else if (mIndex >= n) mIndex = 0;
//     elements[| mIndex].OnHighlight();
//     trigger_event(27, noone);
// }
RValue*
game::qfl_Script_NextOption_40_anon_40_500_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_NextOption_40_anon_40_500_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    const RValue n = OptionsMenu_Count(frame, self);
    if (qfl::LessEqual(n, qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue before = OptionsMenu_At(frame, self, qfl::Get(self, var::mIndex));
    if (!qfl::IsUndefined(before)) frame.CallMember(before, var::OnUnhighlight);
    frame.Line();
    RValue index = qfl::Get(self, var::mIndex) + frame.Arg(0);
    frame.Line();
    if (qfl::Less(index, qfl::Real(0)))
        index = n - 1;
    else if (qfl::GreaterEqual(index, n))
        index = qfl::Real(0);
    qfl::Set(self, var::mIndex, index);
    frame.Line();
    frame.CallMember(OptionsMenu_At(frame, self, index), var::OnHighlight);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(27), qfl::Real(-4));
    return frame.Return();
}

// static SelectCurrentOption = function() {
//     if (!<mIndex names an option>) return;
//     var action = elements[| mIndex].OnSelected;
//     if (action != undefined) action();
// }
RValue* game::
    qfl_Script_SelectCurrentOption_40_anon_40_600_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
        QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_SelectCurrentOption_40_anon_40_600_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    if (!OptionsMenu_Holds(frame, self, qfl::Get(self, var::mIndex))) return frame.Return();
    frame.Line();
    const RValue action = qfl::Get(OptionsMenu_At(frame, self, qfl::Get(self, var::mIndex)), var::OnSelected);
    frame.Line();
    if (!qfl::IsUndefined(action)) frame.CallMethod(action);
    return frame.Return();
}

// static GetOptionByTag = function(_tag) {
//     for (var i = 0; i < ds_list_size(elements); i++) if (elements[| i].mTag == _tag) return elements[| i];
//     return undefined;
// }
RValue*
game::qfl_Script_GetOptionByTag_40_anon_40_700_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::
            qfl_Script_GetOptionByTag_40_anon_40_700_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(self, var::elements)); walk.Next();)
    {
        const RValue option = walk.Child();
        if (qfl::Equal(qfl::Get(option, var::mTag), frame.Arg(0))) return frame.Return(option);
    }
    frame.Line();
    return frame.Return(qfl::Undefined());
}

// static Cleanup = function() {
//     for (var i = 0; i < ds_list_size(elements); i++) elements[| i] = undefined;
//     ds_list_destroy(elements); ds_list_destroy(_meterOptions);
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_800_40_SelectableOptionsContainer_40_SelectableOptionsContainer(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Cleanup_40_anon_40_800_40_SelectableOptionsContainer_40_SelectableOptionsContainer,
        self, other, result, argc, args);
    const RValue elements = qfl::Get(self, var::elements);
    frame.Line();
    for (uikit::ChildWalk walk(frame, elements); walk.Next();)
        frame.Call(fn::ds_list_set, elements, walk.Index(), qfl::Undefined());
    frame.Line();
    frame.Call(fn::ds_list_destroy, elements);
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::_meterOptions));
    return frame.Return();
}

// scripts/SelectableOptionsContainer (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SelectableOptionsContainer(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SelectableOptionsContainer, self, other, result, argc,
                           args);
    return frame.Return();
}
