// scripts/ItemUnlockPage: one page of the customisation hub that unlocks an item of one kind for
// tickets: the kind's gachapon machine, a label naming what can be won, the cost, the unlock option
// and the ticket balance. The page knows nothing of the kinds: the hub hands it the callbacks that
// tell whether anything is left, what it costs and what choosing the option does.
// The balance is read in whole tenths (TicketBalance.h).
#include "../Game.h"
#include "TicketBalance.h"

namespace
{
// A random light colour: red, green and blue each from irandom_range(150, 210), in that order.
RValue UnlockPage_LightColour(const qfl::Frame& frame)
{
    using namespace game;
    const RValue r = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue g = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    const RValue b = frame.Call(fn::irandom_range, qfl::Real(150), qfl::Real(210));
    return frame.Call(fn::make_colour_rgb, r, g, b);
}

// The cost line: "ticket_cost" of locale table 0, ": " and the cost.
RValue UnlockPage_CostLine(const qfl::Frame& frame, const RValue& cost)
{
    using namespace game;
    RValue text = frame.Call(qfl_Script_get_text_ext, qfl::Text("ticket_cost"), qfl::Real(0));
    text += qfl::Text(": ");
    text += frame.Call(fn::string, cost);
    return text;
}

// The cost of the page's kind, from the hub's callback.
RValue UnlockPage_Cost(const qfl::Frame& frame, QFLObject* self)
{
    return frame.CallMethod(qfl::Get(self, game::var::mGetUnlockCostFunc));
}

// Whether an item of the page's kind is left to unlock, from the hub's callback.
bool UnlockPage_HasItem(const qfl::Frame& frame, QFLObject* self)
{
    return qfl::Truth(frame.CallMethod(qfl::Get(self, game::var::mHasItemToUnlockFunc)));
}

// The label: the kind's text while something is left, else "out_of_order".
RValue UnlockPage_Label(const qfl::Frame& frame, QFLObject* self, bool hasItem)
{
    using namespace game;
    return hasItem ? qfl::Get(self, var::mNewItemLabelText)
                   : frame.Call(qfl_Script_get_text, qfl::Text("out_of_order"));
}

void UnlockPage_Anchor(QFLObject* element, double h, double v)
{
    using namespace game;
    qfl::Set(element, var::hAnchor, qfl::Real(h));
    qfl::Set(element, var::vAnchor, qfl::Real(v));
}
void UnlockPage_OffsetY(const qfl::Frame& frame, QFLObject* element, double y)
{
    using namespace game;
    frame.Call(fn::array_set, qfl::Get(element, var::offset), qfl::Real(1), qfl::Real(y));
}
} // namespace

// function ItemUnlockPage(_page) constructor {
//     static Init = ...; static OnUpdate = ...; static OnPause = ...; static OnResume = ...;
//     mPage = _page; mGachapon = -4; mUnlockButton = -4; mNewItemLabel = -4; mTicketCost = -4;
//     mTicketCount = -4; mHasItemToUnlockFunc = function() {}; mNewItemLabelText = "";
//     mOnUnlockFunc = function() {}; mGetUnlockCostFunc = function() {};
// }
RValue* game::qfl_Script_ItemUnlockPage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ItemUnlockPage, self, other, result, argc, args);
    cls::ItemUnlockPage.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mPage, frame.Arg(0));
    for (const qfl::MemberName* member :
         {&var::mGachapon, &var::mUnlockButton, &var::mNewItemLabel, &var::mTicketCost, &var::mTicketCount})
        qfl::Set(self, *member, qfl::Real(-4));
    RValue noop;
    qfl::MakeMethod(&noop, qfl_Script_ui_noop, self);
    qfl::Set(self, var::mHasItemToUnlockFunc, noop);
    qfl::Set(self, var::mNewItemLabelText, qfl::Text(""));
    qfl::Set(self, var::mOnUnlockFunc, noop);
    qfl::Set(self, var::mGetUnlockCostFunc, noop);
    return frame.Return();
}

// static Init = function(_hasItemFunc, _labelText, _onUnlockFunc, _costFunc) {
//     mHasItemToUnlockFunc = _hasItemFunc; mNewItemLabelText = _labelText;
//     mOnUnlockFunc = _onUnlockFunc; mGetUnlockCostFunc = _costFunc;
//     mGachapon = new GachaponMachine(); mGachapon.hAnchor = 1; mGachapon.vAnchor = 1;
//     mGachapon.offset[1] = 20; mGachapon.mDrawCapsule = mHasItemToUnlockFunc(); mPage.AddElement(mGachapon);
//     mNewItemLabel = new TitleDisplay();
//     mNewItemLabel.mText = mHasItemToUnlockFunc() ? mNewItemLabelText : get_text("out_of_order");
//     mNewItemLabel.hAnchor = 1; mNewItemLabel.vAnchor = 1; mNewItemLabel.mHAlign = 1;
//     mNewItemLabel.offset = [0, 40]; mNewItemLabel.mScale = 0.7; mNewItemLabel.mDrawShadow = false;
//     mPage.AddElement(mNewItemLabel);
//     mTicketCost = new UIText(get_text_ext("ticket_cost", 0) + ": " + string(mGetUnlockCostFunc()), 0.35, 1, 1);
//     mTicketCost.mOutlineOffset = 1; mTicketCost.hAnchor = 1; mTicketCost.vAnchor = 1;
//     mTicketCost.offset[1] = 63; mTicketCost.visible = mHasItemToUnlockFunc(); mPage.AddElement(mTicketCost);
//     mUnlockButton = new SelectableOptionsContainer(160, 24); mUnlockButton.hAnchor = 1;
//     mUnlockButton.vAnchor = 1; mUnlockButton.offset[1] = 95; mUnlockButton.visible = mHasItemToUnlockFunc();
//     mUnlockButton.AddOption(get_text("unlock"), mOnUnlockFunc); mPage.AddElement(mUnlockButton);
//     var heading = new UIText("TICKETS", 0.25, 2, 0); heading.mOutlineOffset = 1;
//     heading.hAnchor = 2; heading.vAnchor = 0; heading.mColor = 2286553;
//     mTicketCount = new UIText(<the balance text>, 0.5, 2, 0); mTicketCount.mOutlineOffset = 1;
//     mTicketCount.hAnchor = 2; mTicketCount.vAnchor = 0; mTicketCount.mColor = 14935011;
//     mTicketCount.offset[1] = 8;
//     mPage.AddElement(heading); mPage.AddElement(mTicketCount);
// }
RValue* game::qfl_Script_Init_40_anon_40_100_40_ItemUnlockPage_40_ItemUnlockPage(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Init_40_anon_40_100_40_ItemUnlockPage_40_ItemUnlockPage, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mHasItemToUnlockFunc, frame.Arg(0));
    qfl::Set(self, var::mNewItemLabelText, frame.Arg(1));
    qfl::Set(self, var::mOnUnlockFunc, frame.Arg(2));
    qfl::Set(self, var::mGetUnlockCostFunc, frame.Arg(3));
    const RValue page = qfl::Get(self, var::mPage);
    frame.Line();
    const RValue machine = frame.New(cls::GachaponMachine);
    qfl::Set(self, var::mGachapon, machine);
    QFLObject* m = qfl::ToObject(machine);
    UnlockPage_Anchor(m, 1, 1);
    UnlockPage_OffsetY(frame, m, 20);
    qfl::Set(m, var::mDrawCapsule, qfl::Bool(UnlockPage_HasItem(frame, self)));
    frame.CallMember(page, var::AddElement, machine);
    frame.Line();
    const RValue label = frame.New(cls::TitleDisplay);
    qfl::Set(self, var::mNewItemLabel, label);
    QFLObject* l = qfl::ToObject(label);
    qfl::Set(l, var::mText, UnlockPage_Label(frame, self, UnlockPage_HasItem(frame, self)));
    UnlockPage_Anchor(l, 1, 1);
    qfl::Set(l, var::mHAlign, qfl::Real(1));
    frame.Call(fn::array_set, qfl::Get(l, var::offset), qfl::Real(0), qfl::Real(0));
    UnlockPage_OffsetY(frame, l, 40);
    qfl::Set(l, var::mScale, qfl::Real(0.7));
    qfl::Set(l, var::mDrawShadow, qfl::Bool(false));
    frame.CallMember(page, var::AddElement, label);
    frame.Line();
    const RValue cost = frame.New(cls::UIText, UnlockPage_CostLine(frame, UnlockPage_Cost(frame, self)),
                                  qfl::Real(0.35), qfl::Real(1), qfl::Real(1));
    qfl::Set(self, var::mTicketCost, cost);
    QFLObject* c = qfl::ToObject(cost);
    qfl::Set(c, var::mOutlineOffset, qfl::Real(1));
    UnlockPage_Anchor(c, 1, 1);
    UnlockPage_OffsetY(frame, c, 63);
    qfl::Set(c, var::visible, qfl::Bool(UnlockPage_HasItem(frame, self)));
    frame.CallMember(page, var::AddElement, cost);
    frame.Line();
    const RValue button = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(24));
    qfl::Set(self, var::mUnlockButton, button);
    QFLObject* u = qfl::ToObject(button);
    UnlockPage_Anchor(u, 1, 1);
    UnlockPage_OffsetY(frame, u, 95);
    qfl::Set(u, var::visible, qfl::Bool(UnlockPage_HasItem(frame, self)));
    frame.CallMember(button, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("unlock")),
                     qfl::Get(self, var::mOnUnlockFunc));
    frame.CallMember(page, var::AddElement, button);
    frame.Line();
    const RValue heading = frame.New(cls::UIText, qfl::Text("TICKETS"), qfl::Real(0.25), qfl::Real(2), qfl::Real(0));
    QFLObject* h = qfl::ToObject(heading);
    qfl::Set(h, var::mOutlineOffset, qfl::Real(1));
    UnlockPage_Anchor(h, 2, 0);
    qfl::Set(h, var::mColor, qfl::Real(2286553));
    frame.Line();
    const RValue count =
        frame.New(cls::UIText, ticketbalance::Text(frame), qfl::Real(0.5), qfl::Real(2), qfl::Real(0));
    qfl::Set(self, var::mTicketCount, count);
    QFLObject* n = qfl::ToObject(count);
    qfl::Set(n, var::mOutlineOffset, qfl::Real(1));
    UnlockPage_Anchor(n, 2, 0);
    qfl::Set(n, var::mColor, qfl::Real(14935011));
    UnlockPage_OffsetY(frame, n, 8);
    frame.Line();
    frame.CallMember(page, var::AddElement, heading);
    frame.CallMember(page, var::AddElement, count);
    return frame.Return();
}

// static OnUpdate = function() {
//     mGachapon.mAngle = fmod(mGachapon.mAngle + dt * 90, 360);
//     mNewItemLabel.mColor = <a random light colour>;
//     mTicketCost.mColor = <the balance in tenths> < 10 * mGetUnlockCostFunc() ? 3163848 : <a random light colour>;
// }
// The angle stays below one turn: every unlock page turns, seen or not, for as long as the hub is open.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_ItemUnlockPage_40_ItemUnlockPage(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_ItemUnlockPage_40_ItemUnlockPage, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* machine = qfl::ToObject(qfl::Get(self, var::mGachapon));
    if (machine == nullptr) return frame.Return();
    RValue angle = qfl::Get(machine, var::mAngle) + qfl::Global(glob::dt) * 90;
    angle %= qfl::Real(360);
    qfl::Set(machine, var::mAngle, angle);
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mNewItemLabel)), var::mColor, UnlockPage_LightColour(frame));
    frame.Line();
    const bool short_ = !ticketbalance::Covers(frame, UnlockPage_Cost(frame, self));
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mTicketCost)), var::mColor,
             short_ ? qfl::Real(3163848) : UnlockPage_LightColour(frame));
    return frame.Return();
}

// static OnPause = function() { mGachapon.visible = false; }
RValue* game::qfl_Script_OnPause_40_anon_40_300_40_ItemUnlockPage_40_ItemUnlockPage(QFLObject* self,
                                                                                    QFLObject* other, RValue* result,
                                                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_300_40_ItemUnlockPage_40_ItemUnlockPage, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* machine = qfl::ToObject(qfl::Get(self, var::mGachapon));
    if (machine != nullptr) qfl::Set(machine, var::visible, qfl::Bool(false));
    return frame.Return();
}

// static OnResume = function() {
//     mGachapon.visible = true;
//     var h = mHasItemToUnlockFunc();
//     mGachapon.mDrawCapsule = h;
//     mNewItemLabel.mText = h ? mNewItemLabelText : get_text("out_of_order");
//     mTicketCost.visible = h; mUnlockButton.visible = h;
//     mTicketCount.mText = <the balance text>;
//     mTicketCost.mText = get_text_ext("ticket_cost", 0) + ": " + string(mGetUnlockCostFunc());
// }
RValue* game::qfl_Script_OnResume_40_anon_40_400_40_ItemUnlockPage_40_ItemUnlockPage(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_400_40_ItemUnlockPage_40_ItemUnlockPage, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* machine = qfl::ToObject(qfl::Get(self, var::mGachapon));
    if (machine == nullptr) return frame.Return();
    qfl::Set(machine, var::visible, qfl::Bool(true));
    frame.Line();
    const bool h = UnlockPage_HasItem(frame, self);
    frame.Line();
    qfl::Set(machine, var::mDrawCapsule, qfl::Bool(h));
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mNewItemLabel)), var::mText, UnlockPage_Label(frame, self, h));
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mTicketCost)), var::visible, qfl::Bool(h));
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mUnlockButton)), var::visible, qfl::Bool(h));
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mTicketCount)), var::mText, ticketbalance::Text(frame));
    frame.Line();
    qfl::Set(qfl::ToObject(qfl::Get(self, var::mTicketCost)), var::mText,
             UnlockPage_CostLine(frame, UnlockPage_Cost(frame, self)));
    return frame.Return();
}

// scripts/ItemUnlockPage (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ItemUnlockPage(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ItemUnlockPage, self, other, result, argc, args);
    return frame.Return();
}
