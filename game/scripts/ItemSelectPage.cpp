// scripts/ItemSelectPage: one page of the customisation hub that shows the chosen item of one kind,
// its shimmering name, a page title and the option that opens the kind's selection screen. The
// display element's constructor and the four callbacks of the kind come from the hub.
#include "../Game.h"

namespace
{
// A random light colour: red, green and blue each from irandom_range(150, 210), in that order.
RValue SelectPage_LightColour(const qfl::Frame& frame)
{
    using namespace game;
    const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    return frame.Call(fn::make_colour_rgb, r, g, b);
}

// new ctor() for a constructor passed as a value, as the script's `new` of a variable does.
RValue SelectPage_NewFrom(const qfl::Frame& frame, const RValue& ctor)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    {
        GCContextScope context(object);
        RValue scratch;
        Code_BeginNew();
        qfl::CallMethod(ctor, object, frame.Self(), &scratch);
    }
    return made;
}

void SelectPage_Anchor(QFLObject* element, double h, double v)
{
    using namespace game;
    qfl::Set(element, var::hAnchor, qfl::Real(h));
    qfl::Set(element, var::vAnchor, qfl::Real(v));
}
} // namespace

// function ItemSelectPage(_page) constructor {
//     static Init = ...; static OnUpdate = ...; static OnResume = ...; static OnExit = ...;
//     mPage = _page; mItemDisplay = -4; mItemName = -4; mChangeButton = -4; mPageTitle = -4;
//     mGetDisplayNameFunc = function() {}; mOnChangeFunc = function() {};
//     mSetDisplaySpriteFunc = function() {}; mAdditionalUpdateFunc = function() {};
// }
RValue* game::qfl_Script_ItemSelectPage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ItemSelectPage, self, other, result, argc, args);
    cls::ItemSelectPage.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mPage, frame.Arg(0));
    for (const qfl::MemberName* member : {&var::mItemDisplay, &var::mItemName, &var::mChangeButton, &var::mPageTitle})
        qfl::Set(self, *member, qfl::Real(-4));
    RValue noop;
    qfl::MakeMethod(&noop, qfl_Script_ui_noop, self);
    for (const qfl::MemberName* member :
         {&var::mGetDisplayNameFunc, &var::mOnChangeFunc, &var::mSetDisplaySpriteFunc, &var::mAdditionalUpdateFunc})
        qfl::Set(self, *member, noop);
    return frame.Return();
}

// static Init = function(_displayCtor, _title, _nameFunc, _changeText, _onChangeFunc, _setSpriteFunc,
//                        _updateFunc) {
//     mGetDisplayNameFunc = _nameFunc; mOnChangeFunc = _onChangeFunc;
//     mSetDisplaySpriteFunc = _setSpriteFunc; mAdditionalUpdateFunc = _updateFunc;
//     mItemDisplay = new _displayCtor(); mItemDisplay.hAnchor = 1; mItemDisplay.vAnchor = 1;
//     mPage.AddElement(mItemDisplay);
//     mItemName = new NameDisplay(); mItemName.hAnchor = 1; mItemName.vAnchor = 1;
//     mItemName.offset[1] = 16; mItemName.mText = mGetDisplayNameFunc(); mPage.AddElement(mItemName);
//     mChangeButton = new SelectableOptionsContainer(160, 24); mChangeButton.hAnchor = 1;
//     mChangeButton.vAnchor = 2; mChangeButton.AddOption(_changeText, mOnChangeFunc);
//     mPage.AddElement(mChangeButton);
//     mPageTitle = new TitleDisplay(); mPageTitle.hAnchor = 0; mPageTitle.vAnchor = 0;
//     mPageTitle.offset = [0, -4]; mPageTitle.mScale = 0.5; mPageTitle.mText = _title;
//     mPage.AddElement(mPageTitle);
// }
RValue* game::qfl_Script_Init_40_anon_40_100_40_ItemSelectPage_40_ItemSelectPage(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_ItemSelectPage_40_ItemSelectPage, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mGetDisplayNameFunc, frame.Arg(2));
    qfl::Set(self, var::mOnChangeFunc, frame.Arg(4));
    qfl::Set(self, var::mSetDisplaySpriteFunc, frame.Arg(5));
    qfl::Set(self, var::mAdditionalUpdateFunc, frame.Arg(6));
    const RValue page = qfl::Get(self, var::mPage);
    frame.Line();
    const RValue display = SelectPage_NewFrom(frame, frame.Arg(0));
    QFLObject* d = qfl::ToObject(display);
    if (d == nullptr) return frame.Return();
    qfl::Set(self, var::mItemDisplay, display);
    SelectPage_Anchor(d, 1, 1);
    frame.CallMember(page, var::AddElement, display);
    frame.Line();
    const RValue name = frame.New(cls::NameDisplay);
    qfl::Set(self, var::mItemName, name);
    QFLObject* n = qfl::ToObject(name);
    SelectPage_Anchor(n, 1, 1);
    frame.Call(fn::array_set, qfl::Get(n, var::offset), qfl::Real(1), qfl::Real(16));
    qfl::Set(n, var::mText, frame.CallMethod(qfl::Get(self, var::mGetDisplayNameFunc)));
    frame.CallMember(page, var::AddElement, name);
    frame.Line();
    const RValue button = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(24));
    qfl::Set(self, var::mChangeButton, button);
    SelectPage_Anchor(qfl::ToObject(button), 1, 2);
    frame.CallMember(button, var::AddOption, frame.Arg(3), qfl::Get(self, var::mOnChangeFunc));
    frame.CallMember(page, var::AddElement, button);
    frame.Line();
    const RValue title = frame.New(cls::TitleDisplay);
    qfl::Set(self, var::mPageTitle, title);
    QFLObject* t = qfl::ToObject(title);
    SelectPage_Anchor(t, 0, 0);
    frame.Call(fn::array_set, qfl::Get(t, var::offset), qfl::Real(0), qfl::Real(0));
    frame.Call(fn::array_set, qfl::Get(t, var::offset), qfl::Real(1), qfl::Real(-4));
    qfl::Set(t, var::mScale, qfl::Real(0.5));
    qfl::Set(t, var::mText, frame.Arg(1));
    frame.CallMember(page, var::AddElement, title);
    return frame.Return();
}

// static OnUpdate = function() {
//     mItemName.mColor = <a random light colour>;
//     mAdditionalUpdateFunc();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_ItemSelectPage_40_ItemSelectPage(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_ItemSelectPage_40_ItemSelectPage, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* name = qfl::ToObject(qfl::Get(self, var::mItemName));
    if (name == nullptr) return frame.Return();
    qfl::Set(name, var::mColor, SelectPage_LightColour(frame));
    frame.Line();
    frame.CallMethod(qfl::Get(self, var::mAdditionalUpdateFunc));
    return frame.Return();
}

// static OnResume = function() {
//     mChangeButton.visible = true; mPageTitle.visible = true;
//     mSetDisplaySpriteFunc();
//     mItemName.mText = mGetDisplayNameFunc();
// }
RValue* game::qfl_Script_OnResume_40_anon_40_300_40_ItemSelectPage_40_ItemSelectPage(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_300_40_ItemSelectPage_40_ItemSelectPage, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* name = qfl::ToObject(qfl::Get(self, var::mItemName));
    if (name == nullptr) return frame.Return();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mChangeButton)), var::visible, qfl::Bool(true));
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mPageTitle)), var::visible, qfl::Bool(true));
    frame.Line();
    frame.CallMethod(qfl::Get(self, var::mSetDisplaySpriteFunc));
    frame.Line();
    qfl::Set(name, var::mText, frame.CallMethod(qfl::Get(self, var::mGetDisplayNameFunc)));
    return frame.Return();
}

// static OnExit = function() { mItemDisplay.Cleanup(); }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_ItemSelectPage_40_ItemSelectPage(QFLObject* self, QFLObject* other,
                                                                                   RValue* result, int32_t argc,
                                                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_ItemSelectPage_40_ItemSelectPage, self, other,
                           result, argc, args);
    frame.Line();
    const RValue& display = qfl::Get(self, var::mItemDisplay);
    if (qfl::ToObject(display) != nullptr) frame.CallMember(display, var::Cleanup);
    return frame.Return();
}

// scripts/ItemSelectPage (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ItemSelectPage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ItemSelectPage, self, other, result, argc, args);
    return frame.Return();
}
