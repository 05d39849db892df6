// scripts/CharactersState: the customisation hub that the main menu pushes: seven pages on a page
// turner, turned with "left" and "right": for characters, rotodiscs and backgrounds a page that
// unlocks a random locked item for tickets and a page that shows the chosen item and opens its
// selection screen, then a page that returns to the menu. The hub wires each page to the costs,
// the locked-item pickers, the display names and the screens it pushes; it writes nothing itself.
// Once "select" has pushed or popped a screen the frame ends there, and "quit" pops only while the
// hub is the top state, so one frame never leaves two states or undoes the screen it just opened.
#include "../Game.h"
#include "LocaleBranch.h"
#include "TicketBalance.h"

namespace
{
// Asks uiLayoutConfigManager anew on each call and keeps no copy, so a value stored by a caller
// stays as it was until that caller reads it again, as OnResize does for the offset and the
// anchor.
RValue Characters_Layout(const qfl::Frame& frame, const RValue& name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, name);
}
// Gives the x at which a page rests. OnEnter and OnResize place pages there, OnPageTurn starts a
// page beside it and OnPageUpdate eases the page back to it, so all four must use the same key or
// a page would settle somewhere other than where it was placed.
RValue Characters_OffsetX(const qfl::Frame& frame)
{
    return Characters_Layout(frame, qfl::Literal<"ModeSelectionStateOffsetX">());
}
// Read by OnEnter and OnResize. The two page hooks work on the offset alone, so a changed anchor
// reaches existing pages only through OnResize.
RValue Characters_HAnchor(const qfl::Frame& frame)
{
    return Characters_Layout(frame, qfl::Literal<"ModeSelectionStateHAnchor">());
}

// Asks about one named button and turns the answer into a plain bool. OnUpdate calls it separately
// for "left", "right", "select" and "quit", and the order of those calls decides which one wins
// within a frame.
bool Characters_Pressed(const qfl::Frame& frame, const RValue& button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, button));
}

// Triggers an event by number with -4 as the second argument. The hub uses 35 for a page turn and
// 34 for returning or quitting.
void Characters_Post(const qfl::Frame& frame, double event)
{
    frame.Call(game::qfl_Script_trigger_event, qfl::Real(event), qfl::Real(-4));
}

// A new two-element array [a, b].
RValue Characters_Pair(const qfl::Frame& frame, const RValue& a, const RValue& b)
{
    using namespace game;
    // A new array is needed on each call: offsets are later changed in place by
    // Characters_SetOffset and OnPageUpdate, so two pages sharing one array would slide and bob as
    // one.
    const RValue pair = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, pair, qfl::Real(0), a);
    frame.Call(fn::array_set, pair, qfl::Real(1), b);
    return pair;
}

// Binds a script function to the hub, so that when a page or the turner calls it, self inside the
// callback is the hub with its page fields, mPageY and mElapsed, not the object making the call.
// The result starts empty and is filled in by MakeMethod.
RValue Characters_Method(CompiledScriptFunction function, QFLObject* self)
{
    RValue bound;
    qfl::MakeMethod(&bound, function, self);
    return bound;
}

// The page turner's list of page containers.
RValue Characters_PageList(QFLObject* self)
{
    using namespace game;
    // The same field name is read at two levels: the hub's mPages is the page turner, and the
    // turner's own mPages is the ds_list of containers. The hub's turner must exist at this point;
    // OnUpdate and OnResize test for it before they come here.
    return qfl::Get(qfl::Get(self, var::mPages), var::mPages);
}

// The states on the stack, and whether this hub is the top one.
double Characters_StackSize(const qfl::Frame& frame)
{
    using namespace game;
    // Converted to a double so that OnUpdate can compare the depth before and after a selection
    // with a plain test.
    return gametext::Num(frame.Call(fn::ds_list_size, qfl::Get(qfl::Global(glob::gameStateManager), var::mStates)));
}
bool Characters_IsTop(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const double n = Characters_StackSize(frame);
    // An empty stack has no top, and without this test the lookup below would ask for position -1.
    if (n < 1) return false;
    // The top is the last entry, so with two states on the stack position 1 is read. The
    // comparison is by object identity: another hub instance on top would not count as this one.
    return qfl::ToObject(frame.Call(fn::ds_list_find_value, states, qfl::Real(n - 1))) == self;
}

// One kind's unlock page: its field, the cost function and the screen it pushes.
struct CharactersUnlockKind
{
    // The members are references and a function pointer, so the struct owns nothing. It is built
    // as a temporary in the call to Characters_Unlock and must not be kept beyond what it refers
    // to.
    const qfl::MemberName& page;
    // Called without arguments at the moment of the press. It has to be the same function as the
    // page's cost callback, or the price checked would differ from the price the page was given.
    CompiledScriptFunction cost;
    // The class to instantiate; its constructor has to accept the six arguments that
    // Characters_Unlock passes, in that order.
    qfl::StructClass& screen;
};

// The unlock steps: the not-enough-tickets popup while the balance is below the cost, else the
// kind's unlock screen, each handed the page's machine.
// var t = saveData.tickets; var c = <cost>();
// if (t < c) gameStateManager.PushState(new NotEnoughTicketsState(page.mGachapon, mLeftButton, mRightButton, mJumpButton, mMovementZone));
// else gameStateManager.PushState(new <screen>(page.mGachapon, mPages, mLeftButton, mRightButton, mJumpButton, mMovementZone));
void Characters_Unlock(qfl::Frame& frame, QFLObject* self, const CharactersUnlockKind& kind)
{
    using namespace game;
    frame.Line();
    // The cost is worked out when the button is used and not taken from the page, so it reflects
    // the state of the save data at that moment. Nothing is paid here: for characters, the tickets
    // are subtracted later, in the unlock screen's UnlockCharacter.
    const RValue cost = frame.Call(kind.cost);
    // Fetched before the branch because both screens take the page's machine as their first
    // argument.
    const RValue machine = qfl::Get(qfl::Get(self, kind.page), var::mGachapon);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    // A balance equal to the cost is enough: at a cost of 100, 99 tickets lead to the popup and
    // 100 to the unlock screen. The unlock screen also receives the turner, which the popup does
    // not, because it turns the hub to another page when it is done. Either branch pushes exactly
    // one state, which is what OnUpdate detects by comparing stack depths.
    if (!ticketbalance::Covers(frame, cost))
        frame.CallMember(states, var::PushState,
                         frame.New(cls::NotEnoughTicketsState, machine, qfl::Get(self, var::mLeftButton),
                                   qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                   qfl::Get(self, var::mMovementZone)));
    else
        frame.CallMember(states, var::PushState,
                         frame.New(kind.screen, machine, qfl::Get(self, var::mPages), qfl::Get(self, var::mLeftButton),
                                   qfl::Get(self, var::mRightButton), qfl::Get(self, var::mJumpButton),
                                   qfl::Get(self, var::mMovementZone)));
}

// The change steps: the kind's selection screen over the page's display and name, then the
// page's change option hidden until the page resumes.
void Characters_Change(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& pageField, qfl::StructClass& screen)
{
    using namespace game;
    // The page is looked up once and used for both the constructor arguments and the button, so it
    // must exist: this runs as a page's callback, after OnEnter has filled the field.
    const RValue page = qfl::Get(self, pageField);
    frame.Line();
    // The selection screen is given the page's own display and name elements, not new ones, so it
    // works on what the hub page already shows. The new state is constructed in full before
    // PushState runs.
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(screen, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone),
                               qfl::Get(page, var::mItemDisplay), qfl::Get(page, var::mItemName)));
    // Hidden after the push, while the selection screen is on top. The hub's OnResume passes the
    // resume on to the select pages, and that is the point at which the option returns.
    frame.Line();
    QFLObject* button = qfl::ToObject(qfl::Get(page, var::mChangeButton));
    if (button != nullptr) qfl::Set(button, var::visible, qfl::Bool(false));
}

// The display element of a select page (nullptr before OnEnter or after OnExit).
QFLObject* Characters_Display(QFLObject* self, const qfl::MemberName& pageField)
{
    using namespace game;
    // The page is tested before its display is read, because the field holds -4 before OnEnter and
    // undefined after OnExit. Callers get a nullptr in those cases and must skip their work.
    QFLObject* page = qfl::ToObject(qfl::Get(self, pageField));
    return page == nullptr ? nullptr : qfl::ToObject(qfl::Get(page, var::mItemDisplay));
}

// A saved choice of the save data.
RValue Characters_Saved(const qfl::MemberName& key)
{
    // Read from the global save data on each call, so a choice stored by a selection or unlock
    // screen shows up the next time a page asks for its name or sprite.
    return qfl::Get(qfl::Global(game::glob::saveData), key);
}

// The six item pages in the order the hub updates and resumes them.
const qfl::MemberName* const kCharactersUnlockPages[] = {&game::var::mCharacterUnlockPage,
                                                         &game::var::mRotodiscUnlockPage,
                                                         &game::var::mBackgroundUnlockPage};
// Both tables must keep the same kind order, because OnUpdate derives the entry from the page
// index by integer division: unlock pages are 0, 2 and 4, select pages 1, 3 and 5. Page 3, for
// example, gives 3 / 2 = 1, the rotodisc entry. Reordering a table or the AddPage calls in OnEnter
// alone would make "select" act on the wrong page.
const qfl::MemberName* const kCharactersSelectPages[] = {&game::var::mCharacterSelectPage,
                                                         &game::var::mRotodiscSelectPage,
                                                         &game::var::mBackgroundSelectPage};

// Calls one hook on three pages in table order. The parameter is a reference to an array of
// exactly three entries, so a table of another length does not compile.
void Characters_EachPage(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName* const (&pages)[3],
                         const qfl::MemberName& hook)
{
    for (const qfl::MemberName* field : pages)
    {
        const RValue& page = qfl::Get(self, *field);
        // A field without an object is passed over, so the hub's hooks do nothing for pages that
        // OnEnter has not made yet or OnExit has already dropped.
        if (qfl::ToObject(page) != nullptr) frame.CallMember(page, hook);
    }
}

// An unlock page: AddPage, the page object, its Init with the kind's callbacks and label key.
RValue Characters_AddUnlockPage(const qfl::Frame& frame, QFLObject* self, const RValue& hA, const RValue& oX,
                                const qfl::MemberName& field, CompiledScriptFunction hasItem, const char* labelKey,
                                CompiledScriptFunction onUnlock, CompiledScriptFunction cost)
{
    using namespace game;
    // The page's position in the turner comes from the order in which OnEnter makes these calls.
    // The offset pair is built inside the call, which gives this container an array of its own.
    const RValue container =
        frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(160), qfl::Real(200), hA, qfl::Real(1),
                         Characters_Pair(frame, oX, qfl::Get(self, var::mPageY)));
    const RValue page = frame.New(cls::ItemUnlockPage, container);
    // The field is filled before Init, so that a callback which looks its page up through the hub,
    // as the unlock step does, finds it from the first call on.
    qfl::Set(self, field, page);
    // The three functions are bound to the hub: one tells whether something is left to unlock, one
    // runs the unlock step and one gives the price. The label is already translated here, so it
    // keeps the language that was active when the hub was entered.
    frame.CallMember(page, var::Init, Characters_Method(hasItem, self), frame.Call(qfl_Script_get_text, qfl::Text(labelKey)),
                     Characters_Method(onUnlock, self), Characters_Method(cost, self));
    // Returned so that OnEnter can adjust the machine without looking the page up again.
    return page;
}

// A select page: AddPage, the page object, its Init with the kind's display and callbacks.
RValue Characters_AddSelectPage(const qfl::Frame& frame, QFLObject* self, const RValue& hA, const RValue& oX,
                                const qfl::MemberName& field, game::code::Index display, const char* titleKey,
                                CompiledScriptFunction name, CompiledScriptFunction change,
                                CompiledScriptFunction sprite, CompiledScriptFunction update)
{
    using namespace game;
    // Takes the same size, anchor and resting position as an unlock page, so the hub's six item
    // pages line up when turned.
    const RValue container =
        frame.CallMember(qfl::Get(self, var::mPages), var::AddPage, qfl::Real(160), qfl::Real(200), hA, qfl::Real(1),
                         Characters_Pair(frame, oX, qfl::Get(self, var::mPageY)));
    const RValue page = frame.New(cls::ItemSelectPage, container);
    // Stored before Init for the sake of the sprite callbacks: they reach the display through this
    // field by way of Characters_Display, and would silently do nothing while it still held -4.
    qfl::Set(self, field, page);
    // The display is passed as the numeric id of a script, not as an object, so the page receives
    // the kind of display to use. The "change_character" label is the same for all three kinds;
    // the title, name, sprite, change and update callbacks are what differ.
    frame.CallMember(page, var::Init, qfl::Real(IdOf(display)), frame.Call(qfl_Script_get_text, qfl::Text(titleKey)),
                     Characters_Method(name, self), frame.Call(qfl_Script_get_text, qfl::Literal<"change_character">()),
                     Characters_Method(change, self), Characters_Method(sprite, self),
                     Characters_Method(update, self));
    // Returned for the rotodisc and background pages, whose elements OnEnter moves and scales
    // afterwards.
    return page;
}

// Writes one entry of the element's existing offset array in place: index 0 is x and index 1 is y.
// The other entry is kept, so OnResize can move a page sideways without disturbing its bob.
void Characters_SetOffset(const qfl::Frame& frame, const RValue& element, double index, const RValue& value)
{
    frame.Call(game::fn::array_set, qfl::Get(element, game::var::offset), qfl::Real(index), value);
}
} // namespace

// function CharactersState(_leftButton, _rightButton, _jumpButton, _movementZone, _menuRevozor) : GameState() constructor {
//     static OnEnter = ...; static OnUpdate = ...; static OnExit = ...; static OnPause = ...;
//     static OnResume = ...; static OnEvent = ...; static OnDraw = ...; static OnResize = ...;
//     mName = "CharactersState";
//     mMenuRevozor = argument_count > 4 ? _menuRevozor : undefined;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mCharacterUnlockPage = -4; mCharacterSelectPage = -4; mRotodiscUnlockPage = -4;
//     mRotodiscSelectPage = -4; mBackgroundUnlockPage = -4; mBackgroundSelectPage = -4;
//     mElapsed = 0;
//     mPageY = -42 + uiLayoutConfigManager.GetValue("CharacterStateOffsetY");
//     mPages = new UIPageTurner();
//     mPages.OnPageTurn = method(self, CharactersState_OnPageTurn);
//     mPages.OnPageUpdate = method(self, CharactersState_OnPageUpdate);
// }
RValue* game::qfl_Script_CharactersState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    // Built first in every script function here, because the calls, the argument access and the
    // return all go through it.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState, self, other, result, argc, args);
    // Ties the instance to GameState before the hub writes its own fields, so the values set below
    // are the ones that remain.
    cls::CharactersState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("CharactersState"));
    frame.Line();
    // The fifth argument is optional and is read only when it was passed. Without it the field is
    // undefined, not -4, and that is exactly what OnEvent tests for.
    qfl::Set(self, var::mMenuRevozor, argc > 4 ? frame.Arg(4) : qfl::Undefined());
    frame.Line();
    // Kept for the hub's own update and drawing, and also handed on to each screen it pushes, so
    // the same button objects serve the whole chain of screens.
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    // All six start with -4, meaning no page. The helpers that go through ToObject rely on this
    // until OnEnter puts the page objects in.
    for (const qfl::MemberName* field : {&var::mCharacterUnlockPage, &var::mCharacterSelectPage,
                                         &var::mRotodiscUnlockPage, &var::mRotodiscSelectPage,
                                         &var::mBackgroundUnlockPage, &var::mBackgroundSelectPage})
        qfl::Set(self, *field, qfl::Real(-4));
    frame.Line();
    // The clock for the bob in OnPageUpdate. At 0 the sine is 0 as well, so the pages begin
    // exactly at mPageY.
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    // A configured value of 10, for example, gives -32. This is read once, in the constructor, and
    // both the placing in OnEnter and the bob in OnPageUpdate build on it.
    qfl::Set(self, var::mPageY, Characters_Layout(frame, qfl::Literal<"CharacterStateOffsetY">()) + (-42.0));
    frame.Line();
    // The turner exists from construction on, but it stays empty until OnEnter adds the pages.
    // OnExit releases it.
    const RValue pages = frame.New(cls::UIPageTurner);
    qfl::Set(self, var::mPages, pages);
    frame.Line();
    // The hooks are set on the turner's own fields while it has no pages, so they are in place for
    // the first Update and the first turn. They are bound to the hub because they need its mPageY
    // and mElapsed.
    qfl::Set(qfl::ToObject(pages), var::OnPageTurn, Characters_Method(qfl_Script_CharactersState_OnPageTurn, self));
    qfl::Set(qfl::ToObject(pages), var::OnPageUpdate, Characters_Method(qfl_Script_CharactersState_OnPageUpdate, self));
    return frame.Return();
}

// static OnEnter = function() {
//     var hA = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var offX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     var page = mPages.AddPage(160, 200, hA, 1, [offX, mPageY]);
//     mCharacterUnlockPage = new ItemUnlockPage(page);
//     mCharacterUnlockPage.Init(<has character>, get_text("new_character"), <unlock character>, <character cost>);
//     page = mPages.AddPage(160, 200, hA, 1, [offX, mPageY]);
//     mCharacterSelectPage = new ItemSelectPage(page);
//     mCharacterSelectPage.Init(CharacterDisplay, get_text("characters"), <character name>,
//                               get_text("change_character"), <change character>, <character sprite>, <nothing>);
//     <page 3 as page 1 for rotodiscs, "new_rotodisc">; mRotodiscUnlockPage.mGachapon.mHueOffset = -0.45;
//     <page 4 as page 2 with RotodiscDisplay, "rotodiscs">; mRotodiscSelectPage.mItemDisplay.offset[1] = -30;
//     <page 5 as page 1 for backgrounds, "new_background">; mBackgroundUnlockPage.mGachapon.mHueOffset = -0.625;
//     <page 6 as page 2 with BackgroundDisplay, "background_full">;
//     mBackgroundSelectPage.mItemName.offset[1] = -12; mBackgroundSelectPage.mItemName.mScale = 0.9;
//     mBackgroundSelectPage.mChangeButton.vAnchor = 1; mBackgroundSelectPage.mChangeButton.offset[1] = 24;
//     mBackgroundSelectPage.mItemDisplay.mScale = 0.9;
//     mBackgroundSelectPage.mItemDisplay.mPanelOffsetY = uiLayoutConfigManager.GetValue("CharacterStateOffsetY");
//     page = mPages.AddPage(160, 24, hA, 1, [offX, mPageY], SelectableOptionsContainer);
//     page.AddOption(get_text("return_to_menu"), method(self, CharactersState_ReturnToMenu));
//     var n = mPages.GetPageCount();
//     for (var i = 0; i < n - 1; i++) {
//         var p = mPages.mPages[| i];
//         var label = new UIText("PAGE " + string(i + 1) + "/" + string(n), 0.25, 1, 0);
//         label.hAnchor = 1; label.vAnchor = 1; label.offset = [0, 108]; label.mOutlineOffset = 1;
//         p.AddElement(label);
//         var arrow = new UIImage(spr_hub_arrow); arrow.hAnchor = 1; arrow.vAnchor = 1;
//         arrow.offset = [20, 108.5]; arrow.mScaleX = 1; p.AddElement(arrow);
//         arrow = new UIImage(spr_hub_arrow); arrow.hAnchor = 1; arrow.vAnchor = 1;
//         arrow.offset = [-20, 108.5]; arrow.mScaleX = -1; p.AddElement(arrow);
//     }
//     mPages.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                      QFLObject* other, RValue* result,
                                                                                      int32_t argc, RValue** args)
{
    // Builds the seven pages in the fixed order that the select handling in OnUpdate counts on,
    // adjusts three of them, labels all but the last and then runs the turner once.
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_CharactersState_40_CharactersState, self, other,
                           result, argc, args);
    frame.Line();
    // Read once for all seven pages, so they start with the same anchor and x.
    const RValue hA = Characters_HAnchor(frame);
    const RValue oX = Characters_OffsetX(frame);
    frame.Line();
    // Position 0. Unlock and select pages alternate from here, which is what lets OnUpdate tell
    // them apart by index.
    Characters_AddUnlockPage(frame, self, hA, oX, var::mCharacterUnlockPage, qfl_Script_CharactersState_HasCharacter,
                             "new_character", qfl_Script_CharactersState_UnlockCharacter,
                             qfl_Script_CharactersState_CharacterCost);
    frame.Line();
    // Position 1. The character page has no update work of its own, but Init still takes a
    // callback in that place, so an empty function is passed.
    Characters_AddSelectPage(frame, self, hA, oX, var::mCharacterSelectPage, code::qfl_Script_CharacterDisplay,
                             "characters", qfl_Script_CharactersState_CharacterName,
                             qfl_Script_CharactersState_ChangeCharacter, qfl_Script_CharactersState_CharacterSprite,
                             qfl_Script_CharactersState_CharacterUpdate);
    frame.Line();
    const RValue rotoUnlock = Characters_AddUnlockPage(
        frame, self, hA, oX, var::mRotodiscUnlockPage, qfl_Script_CharactersState_HasRotodisc, "new_rotodisc",
        qfl_Script_CharactersState_UnlockRotodisc, qfl_Script_CharactersState_RotodiscCost);
    // Set once the page and its machine exist. The character machine gets no offset here, so each
    // of the three machines has a different mHueOffset.
    qfl::Set(qfl::ToObject(qfl::Get(rotoUnlock, var::mGachapon)), var::mHueOffset, qfl::Real(-0.45));
    frame.Line();
    const RValue rotoSelect = Characters_AddSelectPage(
        frame, self, hA, oX, var::mRotodiscSelectPage, code::qfl_Script_RotodiscDisplay, "rotodiscs",
        qfl_Script_CharactersState_RotodiscName, qfl_Script_CharactersState_ChangeRotodisc,
        qfl_Script_CharactersState_RotodiscSprite, qfl_Script_CharactersState_RotodiscUpdate);
    // Changes the y entry alone; the display keeps the x it already had.
    Characters_SetOffset(frame, qfl::Get(rotoSelect, var::mItemDisplay), 1, qfl::Real(-30));
    frame.Line();
    const RValue bgUnlock = Characters_AddUnlockPage(
        frame, self, hA, oX, var::mBackgroundUnlockPage, qfl_Script_CharactersState_HasBackground, "new_background",
        qfl_Script_CharactersState_UnlockBackground, qfl_Script_CharactersState_BackgroundCost);
    // The third machine's value, set at the same stage as the one for rotodiscs.
    qfl::Set(qfl::ToObject(qfl::Get(bgUnlock, var::mGachapon)), var::mHueOffset, qfl::Real(-0.625));
    frame.Line();
    const RValue bgSelect = Characters_AddSelectPage(
        frame, self, hA, oX, var::mBackgroundSelectPage, code::qfl_Script_BackgroundDisplay, "background_full",
        qfl_Script_CharactersState_BackgroundName, qfl_Script_CharactersState_ChangeBackground,
        qfl_Script_CharactersState_BackgroundSprite, qfl_Script_CharactersState_BackgroundUpdate);
    frame.Line();
    // The background page is laid out differently from the other two. The scales of 0.9 given here
    // to the name and the display are also the values OnUpdate eases towards, so the page opens at
    // rest; changing one place alone would make it grow or shrink on entry.
    const RValue name = qfl::Get(bgSelect, var::mItemName);
    Characters_SetOffset(frame, name, 1, qfl::Real(-12));
    qfl::Set(qfl::ToObject(name), var::mScale, qfl::Real(0.9));
    const RValue button = qfl::Get(bgSelect, var::mChangeButton);
    // The anchor and the y offset belong together: the 24 is measured from the new anchor, so one
    // should not be changed without the other.
    qfl::Set(qfl::ToObject(button), var::vAnchor, qfl::Real(1));
    Characters_SetOffset(frame, button, 1, qfl::Real(24));
    QFLObject* display = qfl::ToObject(qfl::Get(bgSelect, var::mItemDisplay));
    qfl::Set(display, var::mScale, qfl::Real(0.9));
    // The configured offset goes in as it is, without the -42 that mPageY adds.
    qfl::Set(display, var::mPanelOffsetY, Characters_Layout(frame, qfl::Literal<"CharacterStateOffsetY">()));
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    // The last page passes a sixth argument to AddPage, the id of SelectableOptionsContainer, so
    // the container itself holds the option and no page object is wrapped round it. It has no
    // field in the hub either: it is reached by position 6 in the list and cleaned up with the
    // other containers in OnExit.
    const RValue exitPage =
        frame.CallMember(pages, var::AddPage, qfl::Real(160), qfl::Real(24), hA, qfl::Real(1),
                         Characters_Pair(frame, oX, qfl::Get(self, var::mPageY)),
                         qfl::Real(IdOf(code::qfl_Script_SelectableOptionsContainer)));
    // Selecting this option runs ReturnToMenu on the hub, which pops it.
    frame.CallMember(exitPage, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("return_to_menu")),
                     Characters_Method(qfl_Script_CharactersState_ReturnToMenu, self));
    frame.Line();
    // Counted after the last AddPage, so it is 7 and includes the return page.
    const RValue count = frame.CallMember(pages, var::GetPageCount);
    const RValue list = Characters_PageList(self);
    // Stops one short of the count, so the return page gets no label or arrows although the total
    // includes it. The labels run from "PAGE 1/7" to "PAGE 6/7".
    for (RValue i = qfl::Real(0); qfl::Less(i, count - 1); i += qfl::Real(1))
    {
        frame.Line();
        const RValue page = frame.Call(fn::ds_list_find_value, list, i);
        RValue text = qfl::Text("PAGE ");
        text += frame.Call(fn::string, i + 1);
        text += qfl::Text("/");
        text += frame.Call(fn::string, count);
        const RValue label = frame.New(cls::UIText, text, qfl::Real(0.25), qfl::Real(1), qfl::Real(0));
        QFLObject* l = qfl::ToObject(label);
        qfl::Set(l, var::hAnchor, qfl::Real(1));
        qfl::Set(l, var::vAnchor, qfl::Real(1));
        // Each label gets its own pair, as do the arrows below, so moving one element later would
        // not move another.
        qfl::Set(l, var::offset, Characters_Pair(frame, qfl::Real(0), qfl::Real(108)));
        qfl::Set(l, var::mOutlineOffset, qfl::Real(1));
        frame.CallMember(page, var::AddElement, label);
        // One pass per arrow: side 1 gives x 20 and scale 1, side -1 gives x -20 and scale -1,
        // which mirrors the same sprite. Both sit at the same height beside the label.
        for (double side : {1.0, -1.0})
        {
            const RValue arrow = frame.New(cls::UIImage, spr::spr_hub_arrow.Ref());
            QFLObject* a = qfl::ToObject(arrow);
            qfl::Set(a, var::hAnchor, qfl::Real(1));
            qfl::Set(a, var::vAnchor, qfl::Real(1));
            qfl::Set(a, var::offset, Characters_Pair(frame, qfl::Real(20 * side), qfl::Real(108.5)));
            qfl::Set(a, var::mScaleX, qfl::Real(side));
            // The arrow is added to the page and therefore slides and bobs with it.
            frame.CallMember(page, var::AddElement, arrow);
        }
    }
    frame.Line();
    // Runs the turner once with everything added, so the first draw does not depend on an OnUpdate
    // having come before it.
    frame.CallMember(pages, var::Update);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     var bg = mBackgroundSelectPage;
//     bg.mItemName.mScale += dt2 * 10 * (0.9 - bg.mItemName.mScale);
//     bg.mItemDisplay.mScale += (0.9 - bg.mItemDisplay.mScale) * 20 * dt2;
//     mCharacterUnlockPage.OnUpdate(); mRotodiscUnlockPage.OnUpdate(); mBackgroundUnlockPage.OnUpdate();
//     mCharacterSelectPage.OnUpdate(); mRotodiscSelectPage.OnUpdate(); mBackgroundSelectPage.OnUpdate();
//     mElapsed += dt2;
//     if (instance_exists(o_ScreenCapture)) init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mPages.Update();
//     if (inputManager.CheckButtonPressed("left")) { trigger_event(35, -4); mPages.NextPage(-1); }
//     else if (inputManager.CheckButtonPressed("right")) { trigger_event(35, -4); mPages.NextPage(1); }
//     if (inputManager.CheckButtonPressed("select")) {
//         var depth = ds_list_size(gameStateManager.mStates);
//         switch (mPages.mPageIndex) {
//             case 0: if (mCharacterUnlockPage.mUnlockButton.visible) mCharacterUnlockPage.mUnlockButton.SelectCurrentOption(); break;
//             case 1: mCharacterSelectPage.mChangeButton.SelectCurrentOption(); break;
//             <2 to 5 likewise for the rotodisc and background pages>
//             case 6: trigger_event(34, -4); mPages.mPages[| 6].SelectCurrentOption(); break;
//         }
//         if (ds_list_size(gameStateManager.mStates) != depth) return;
//     }
//     if (inputManager.CheckButtonPressed("quit") && <this hub is the top state>) {
//         gameStateManager.PopState(); trigger_event(34, -4); return;
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_100_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                       QFLObject* other, RValue* result,
                                                                                       int32_t argc, RValue** args)
{
    // The order within a frame is: ease the background page, update the pages, advance the clock,
    // refresh the buttons, update the turner, then read the input. The input comes last because
    // "select" and "quit" can end the frame.
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_100_40_CharactersState_40_CharactersState, self,
                           other, result, argc, args);
    const RValue pages = qfl::Get(self, var::mPages);
    // OnExit sets mPages to undefined, so an update arriving after it does nothing.
    if (qfl::ToObject(pages) == nullptr) return frame.Return();
    // Taken once, so the easing and the clock advance by the same step in this frame.
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    // The selection screen receives this name and display, so their scales may differ from 0.9
    // when the hub is on top again; easing them here brings them back without a jump.
    if (QFLObject* bg = qfl::ToObject(qfl::Get(self, var::mBackgroundSelectPage)))
    {
        QFLObject* name = qfl::ToObject(qfl::Get(bg, var::mItemName));
        QFLObject* display = qfl::ToObject(qfl::Get(bg, var::mItemDisplay));
        if (name != nullptr)
        {
            const RValue scale = qfl::Get(name, var::mScale);
            // Covers the fraction dt2 * 10 of the remaining distance. At a scale of 1.4 and a dt2
            // of 0.02 that is 0.2 * -0.5 = -0.1, giving 1.3. The scale does not pass its target as
            // long as dt2 is at most 0.1.
            qfl::Set(name, var::mScale, scale + dt2 * 10.0 * (qfl::Real(0.9) - scale));
        }
        if (display != nullptr)
        {
            const RValue scale = qfl::Get(display, var::mScale);
            // Twice as fast as the name: from 1.4 with a dt2 of 0.02 the step is -0.5 * 0.4 =
            // -0.2, giving 1.2. Here the limit for not passing the target is a dt2 of 0.05.
            qfl::Set(display, var::mScale, scale + (qfl::Real(0.9) - scale) * 20.0 * dt2);
        }
    }
    frame.Line();
    // All pages are updated, whichever one is showing, the unlock pages before the select pages.
    Characters_EachPage(frame, self, kCharactersUnlockPages, var::OnUpdate);
    Characters_EachPage(frame, self, kCharactersSelectPages, var::OnUpdate);
    frame.Line();
    // Advanced before the turner's Update, so the bob is worked out from this frame's time.
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    const RValue left = qfl::Get(self, var::mLeftButton), right = qfl::Get(self, var::mRightButton),
                 jump = qfl::Get(self, var::mJumpButton), zone = qfl::Get(self, var::mMovementZone);
    // While a screen capture object exists the buttons are set up again every frame, and this has
    // to come before their update so that the update works on the fresh setup.
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_ScreenCapture.Ref())))
        frame.Call(qfl_Script_init_basic_buttons, left, right, jump, zone);
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, left, right, jump, zone);
    frame.Line();
    // Comes before the turn keys, so a page turned below is first moved by the next frame's Update
    // and begins its slide from the full distance set by OnPageTurn.
    frame.CallMember(pages, var::Update);
    frame.Line();
    // "left" is asked first and "right" only when it was not pressed, so pressing both in one
    // frame turns one page back instead of turning twice.
    if (Characters_Pressed(frame, qfl::Literal<"left">()))
    {
        Characters_Post(frame, 35);
        frame.CallMember(pages, var::NextPage, qfl::Real(-1));
    }
    else if (Characters_Pressed(frame, qfl::Literal<"right">()))
    {
        Characters_Post(frame, 35);
        frame.CallMember(pages, var::NextPage, qfl::Real(1));
    }
    frame.Line();
    // Tested after the turn, so the page index below is read once any turn in this frame has been
    // made.
    if (Characters_Pressed(frame, qfl::Literal<"select">()))
    {
        // Remembered so that the test after the selection can tell whether a callback changed the
        // stack. The callbacks run inside SelectCurrentOption and report nothing back themselves.
        const double depth = Characters_StackSize(frame);
        // The index is held as a script number and is made an int so that the halving below drops
        // the remainder.
        const int index = static_cast<int>(gametext::Num(qfl::Get(pages, var::mPageIndex)));
        if (index == 0 || index == 2 || index == 4)
        {
            // Halving 0, 2 and 4 gives table entries 0, 1 and 2.
            const RValue button = qfl::Get(qfl::Get(self, *kCharactersUnlockPages[index / 2]), var::mUnlockButton);
            // An unlock button that is not visible cannot be chosen by key, so the unlock step is
            // not started from a page that is not offering it.
            if (qfl::ToObject(button) != nullptr && qfl::Truth(qfl::Get(button, var::visible)))
                frame.CallMember(button, var::SelectCurrentOption);
        }
        else if (index == 1 || index == 3 || index == 5)
        {
            // The odd indices 1, 3 and 5 also halve to 0, 1 and 2, because the division drops the
            // half.
            const RValue button = qfl::Get(qfl::Get(self, *kCharactersSelectPages[index / 2]), var::mChangeButton);
            if (qfl::ToObject(button) != nullptr) frame.CallMember(button, var::SelectCurrentOption);
        }
        else if (index == 6)
        {
            // The event is posted here because ReturnToMenu only pops the state. It goes out
            // before the option is selected, while the hub is still on the stack.
            Characters_Post(frame, 34);
            frame.CallMember(frame.Call(fn::ds_list_find_value, Characters_PageList(self), qfl::Real(6)),
                             var::SelectCurrentOption);
        }
        // With two states on the stack, a push makes three and a pop makes one, so both differ
        // from the remembered depth. After a pop the hub may already have run OnExit, and after a
        // push a "quit" in the same frame belongs to the new screen, so nothing further may run. A
        // selection that leaves the depth alone falls through to the rest of the update.
        if (Characters_StackSize(frame) != depth) return frame.Return();
    }
    frame.Line();
    // The stack is examined only when "quit" was pressed, since the && skips the second test
    // otherwise.
    if (Characters_Pressed(frame, qfl::Literal<"quit">()) && Characters_IsTop(frame, self))
    {
        // Nothing of the hub is touched after the pop: the event needs no field of it, and the
        // return keeps the frame from going on with a state that has left.
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        Characters_Post(frame, 34);
        return frame.Return();
    }
    frame.Line();
    // Reached only in frames in which the hub has neither opened a screen nor left.
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     mCharacterUnlockPage.mGachapon.Cleanup(); mCharacterUnlockPage = undefined;
//     mRotodiscUnlockPage.mGachapon.Cleanup(); mRotodiscUnlockPage = undefined;
//     mBackgroundUnlockPage.mGachapon.Cleanup(); mBackgroundUnlockPage = undefined;
//     mCharacterSelectPage.OnExit(); mCharacterSelectPage = undefined;
//     mRotodiscSelectPage.OnExit(); mRotodiscSelectPage = undefined;
//     mBackgroundSelectPage.OnExit(); mBackgroundSelectPage = undefined;
//     for (var i = 0; i < ds_list_size(mPages.mPages); i++) mPages.mPages[| i].Cleanup();
//     mPages.Cleanup(); mPages = undefined;
// }
// (Each machine's surface and each page's lists go with the hub: otherwise every visit would keep them.)
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    // Releases things from the inside out: first the machines and select pages, then the page
    // containers, and last the turner whose list is needed to find the containers. The fields are
    // set to undefined on the way, so a second call finds nothing to release.
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_CharactersState_40_CharactersState, self, other,
                           result, argc, args);
    frame.Line();
    for (const qfl::MemberName* field : kCharactersUnlockPages)
    {
        const RValue& page = qfl::Get(self, *field);
        if (qfl::ToObject(page) == nullptr) continue;
        const RValue& machine = qfl::Get(page, var::mGachapon);
        // An unlock page is released through its machine, which has to be fetched from the page
        // while the field still holds it.
        if (qfl::ToObject(machine) != nullptr) frame.CallMember(machine, var::Cleanup);
        // Cleared after the machine's Cleanup, since the field is how the page is reached. From
        // here on Characters_EachPage skips this page.
        qfl::Set(self, *field, qfl::Undefined());
    }
    frame.Line();
    for (const qfl::MemberName* field : kCharactersSelectPages)
    {
        const RValue& page = qfl::Get(self, *field);
        if (qfl::ToObject(page) == nullptr) continue;
        // Select pages have an OnExit of their own and are released through it, where the unlock
        // pages above need only their machine cleaned.
        frame.CallMember(page, var::OnExit);
        qfl::Set(self, *field, qfl::Undefined());
    }
    frame.Line();
    const RValue pages = qfl::Get(self, var::mPages);
    // Without a turner there is no list to walk, which is the case when OnExit has already run
    // once.
    if (qfl::ToObject(pages) == nullptr) return frame.Return();
    const RValue list = qfl::Get(pages, var::mPages);
    // Counted once before the loop, which is valid because the containers are cleaned one by one
    // while the list itself stays intact until the turner's Cleanup. The count takes in the return
    // page, which has no field in the hub and is released nowhere else here.
    const RValue count = frame.Call(fn::ds_list_size, list);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += qfl::Real(1))
        frame.CallMember(frame.Call(fn::ds_list_find_value, list, i), var::Cleanup);
    // Must follow the loop, which still reads the turner's list.
    frame.CallMember(pages, var::Cleanup);
    // This is the mark that OnUpdate, OnDraw and OnResize look for before they do anything.
    qfl::Set(self, var::mPages, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {
//     mCharacterUnlockPage.OnPause(); mRotodiscUnlockPage.OnPause(); mBackgroundUnlockPage.OnPause();
// }
RValue* game::qfl_Script_OnPause_40_anon_40_400_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                      QFLObject* other, RValue* result,
                                                                                      int32_t argc, RValue** args)
{
    // Only the unlock pages are told of the pause, whereas OnResume goes to all six item pages.
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_400_40_CharactersState_40_CharactersState, self, other,
                           result, argc, args);
    frame.Line();
    Characters_EachPage(frame, self, kCharactersUnlockPages, var::OnPause);
    return frame.Return();
}

// static OnResume = function() {
//     mCharacterUnlockPage.OnResume(); mRotodiscUnlockPage.OnResume(); mBackgroundUnlockPage.OnResume();
//     mCharacterSelectPage.OnResume(); mRotodiscSelectPage.OnResume(); mBackgroundSelectPage.OnResume();
// }
RValue* game::qfl_Script_OnResume_40_anon_40_500_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                       QFLObject* other, RValue* result,
                                                                                       int32_t argc, RValue** args)
{
    // Runs when a screen pushed over the hub has gone. The unlock pages come first, as in
    // OnUpdate.
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_500_40_CharactersState_40_CharactersState, self,
                           other, result, argc, args);
    frame.Line();
    Characters_EachPage(frame, self, kCharactersUnlockPages, var::OnResume);
    frame.Line();
    // Needed after a selection screen, because Characters_Change has hidden the page's change
    // option and leaves it to the page's resume to bring it back.
    Characters_EachPage(frame, self, kCharactersSelectPages, var::OnResume);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message); titleMusicManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
//     if (message.evt == 55) { mRotodiscSelectPage.mItemDisplay.OnBeat(); mCharacterSelectPage.mItemDisplay.OnBeat(); }
//     mBackgroundSelectPage.mItemDisplay.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_600_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                      QFLObject* other, RValue* result,
                                                                                      int32_t argc, RValue** args)
{
    // Passes each message on to the sound, the music and the parts of the hub that react to it. It
    // reads only the message number and leaves the message itself unchanged.
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_600_40_CharactersState_40_CharactersState, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    const RValue& mascot = qfl::Get(self, var::mMenuRevozor);
    // Undefined is the value the constructor stores when no fifth argument came, so the hub also
    // works when it is opened without one.
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    frame.Line();
    // Only message 55 is turned into OnBeat, for the rotodisc and character displays.
    // Characters_Display gives nullptr while there is no page, so a message arriving before
    // OnEnter or after OnExit is skipped for them.
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(55)))
        for (const qfl::MemberName* field : {&var::mRotodiscSelectPage, &var::mCharacterSelectPage})
            if (QFLObject* display = Characters_Display(self, *field))
                frame.CallMember(qfl::Object(display), var::OnBeat);
    frame.Line();
    // The background display gets the whole message whatever its number, 55 included, and so
    // decides for itself what to react to.
    if (QFLObject* display = Characters_Display(self, var::mBackgroundSelectPage))
        frame.CallMember(qfl::Object(display), var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     mPages.Draw();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_700_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                     QFLObject* other, RValue* result,
                                                                                     int32_t argc, RValue** args)
{
    // The pages are drawn first and the buttons after them, so the buttons lie on top.
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_700_40_CharactersState_40_CharactersState, self, other,
                           result, argc, args);
    frame.Line();
    const RValue& pages = qfl::Get(self, var::mPages);
    // After OnExit there is no turner, and then the buttons are not drawn either.
    if (qfl::ToObject(pages) == nullptr) return frame.Return();
    frame.CallMember(pages, var::Draw);
    frame.Line();
    // The on-screen buttons are left out in controller mode. The movement zone is not drawn here,
    // although the update functions do receive it.
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnResize = function() {
//     var hA = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     var offX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     for (var i = 0; i < ds_list_size(mPages.mPages); i++) { mPages.mPages[| i].offset[0] = offX; mPages.mPages[| i].hAnchor = hA; }
// }
RValue* game::qfl_Script_OnResize_40_anon_40_800_40_CharactersState_40_CharactersState(QFLObject* self,
                                                                                       QFLObject* other, RValue* result,
                                                                                       int32_t argc, RValue** args)
{
    // Puts all pages, the return page included, at the newly read x and anchor. A page in the
    // middle of a slide jumps straight to its resting place.
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_800_40_CharactersState_40_CharactersState, self,
                           other, result, argc, args);
    frame.Line();
    // Tested before anything else, since Characters_PageList reads through the turner.
    if (qfl::ToObject(qfl::Get(self, var::mPages)) == nullptr) return frame.Return();
    const RValue hA = Characters_HAnchor(frame);
    const RValue oX = Characters_OffsetX(frame);
    frame.Line();
    const RValue list = Characters_PageList(self);
    const RValue count = frame.Call(fn::ds_list_size, list);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += qfl::Real(1))
    {
        const RValue page = frame.Call(fn::ds_list_find_value, list, i);
        // Only x is set: OnPageUpdate writes y afresh from mPageY and the clock.
        Characters_SetOffset(frame, page, 0, oX);
        qfl::Set(qfl::ToObject(page), var::hAnchor, hA);
    }
    return frame.Return();
}

// function(_dir) {   (mPages.OnPageTurn, bound to the hub)
//     mPages.mPages[| mPages.mPageIndex].offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX") - 8 * _dir;
// }
RValue* game::qfl_Script_CharactersState_OnPageTurn(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                    RValue** args)
{
    // Starts the slide of a turned page by shifting it 8 units off its resting x; OnPageUpdate
    // then brings it back.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_OnPageTurn, self, other, result, argc, args);
    frame.Line();
    // Takes whichever page mPageIndex names at the moment of the call, so the slide belongs to the
    // incoming page only if the turner has changed the index beforehand.
    const RValue page = frame.Call(fn::ds_list_find_value, Characters_PageList(self),
                                   qfl::Get(qfl::Get(self, var::mPages), var::mPageIndex));
    // The direction decides the side: with a resting x of 40, a turn by 1 starts the page at 32
    // and a turn by -1 at 48.
    Characters_SetOffset(frame, page, 0, Characters_OffsetX(frame) - frame.Arg(0) * 8.0);
    return frame.Return();
}

// function(_page) {   (mPages.OnPageUpdate, bound to the hub)
//     var offX = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
//     _page.offset[0] += (offX - _page.offset[0]) * dt2 * 10;
//     _page.offset[1] = mPageY + 2 * sin(2 * mElapsed);
// }
RValue* game::qfl_Script_CharactersState_OnPageUpdate(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      RValue** args)
{
    // Moves one page, passed as the argument, for the current frame: x eases towards the resting
    // place and y follows the bob.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_OnPageUpdate, self, other, result, argc, args);
    frame.Line();
    const RValue x0 = Characters_OffsetX(frame);
    // This is the page's own array, and the writes below go into it directly, so nothing has to be
    // stored back.
    const RValue offset = qfl::Get(frame.Arg(0), var::offset);
    frame.Line();
    const RValue now = frame.Call(fn::array_get, offset, qfl::Real(0));
    // With a resting x of 40, a page at 32 and a dt2 of 0.02, the step is 8 * 0.02 * 10 = 1.6 and
    // the page moves to 33.6. The steps shrink as the page comes closer, and it does not overshoot
    // while dt2 is at most 0.1.
    frame.Call(fn::array_set, offset, qfl::Real(0), now + (x0 - now) * qfl::Global(glob::dt2) * 10.0);
    frame.Line();
    // Computed from mPageY each time instead of being added to the old y, so the bob cannot drift.
    // It stays within 2 units of mPageY and repeats whenever mElapsed has grown by pi, about 3.14.
    frame.Call(fn::array_set, offset, qfl::Real(1),
               qfl::Get(self, var::mPageY) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 2.0) * 2.0);
    return frame.Return();
}

// The bound callbacks of the pages.

// function() { return get_random_locked_character() >= 0; }
RValue* game::qfl_Script_CharactersState_HasCharacter(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      RValue** args)
{
    // Tells the unlock page whether a locked character is left. The picker gives a negative index
    // when there is none; CharacterUnlockState compares the same result with -1.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_HasCharacter, self, other, result, argc, args);
    frame.Line();
    // Only the sign of the pick is used and the pick itself is dropped. The unlock screen draws
    // its own, so this call does not settle which character is won.
    return frame.Return(
        qfl::Bool(qfl::GreaterEqual(frame.Call(qfl_Script_get_random_locked_character), qfl::Real(0))));
}

// function() { <the unlock steps with get_unlock_cost, CharacterUnlockState and mCharacterUnlockPage> }
RValue* game::qfl_Script_CharactersState_UnlockCharacter(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    // Run by the unlock page's button, from the "select" handling in OnUpdate among others. It
    // pushes either the popup or the unlock screen.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_UnlockCharacter, self, other, result, argc, args);
    // The three values must belong to the same kind: the page supplies the machine, the cost
    // decides the branch and the class is the screen opened. The braced struct lives until the
    // call returns, which is as long as it is needed.
    Characters_Unlock(frame, self, {var::mCharacterUnlockPage, qfl_Script_get_unlock_cost, cls::CharacterUnlockState});
    return frame.Return();
}

// function() { return get_unlock_cost(); }
RValue* game::qfl_Script_CharactersState_CharacterCost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_CharacterCost, self, other, result, argc, args);
    frame.Line();
    // The same function that UnlockCharacter compares with the balance and that the unlock screen
    // subtracts, so the price stays the same along the whole path.
    return frame.Return(frame.Call(qfl_Script_get_unlock_cost));
}

// function() { return get_random_locked_rotodisc() >= 0; }
RValue* game::qfl_Script_CharactersState_HasRotodisc(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    // The rotodisc counterpart of HasCharacter: any index from 0 upwards means something is still
    // locked, and the index is not kept.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_HasRotodisc, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        qfl::Bool(qfl::GreaterEqual(frame.Call(qfl_Script_get_random_locked_rotodisc), qfl::Real(0))));
}

// function() { <the unlock steps with get_rotodisc_unlock_cost, RotodiscUnlockState and mRotodiscUnlockPage> }
RValue* game::qfl_Script_CharactersState_UnlockRotodisc(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    // Follows the same path as UnlockCharacter, with the rotodisc page's machine, price and
    // screen.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_UnlockRotodisc, self, other, result, argc, args);
    Characters_Unlock(frame, self,
                      {var::mRotodiscUnlockPage, qfl_Script_get_rotodisc_unlock_cost, cls::RotodiscUnlockState});
    return frame.Return();
}

// function() { return get_rotodisc_unlock_cost(); }
RValue* game::qfl_Script_CharactersState_RotodiscCost(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_RotodiscCost, self, other, result, argc, args);
    frame.Line();
    // Has to stay the function named in UnlockRotodisc, so that the page's price and the balance
    // check agree.
    return frame.Return(frame.Call(qfl_Script_get_rotodisc_unlock_cost));
}

// function() { return get_random_locked_background() >= 0; }
RValue* game::qfl_Script_CharactersState_HasBackground(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                       RValue** args)
{
    // Index 0 counts as a locked background, hence the test for at least 0 and not for more than
    // 0.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_HasBackground, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        qfl::Bool(qfl::GreaterEqual(frame.Call(qfl_Script_get_random_locked_background), qfl::Real(0))));
}

// function() { <the unlock steps with get_background_unlock_cost, BackgroundUnlockState and mBackgroundUnlockPage> }
RValue* game::qfl_Script_CharactersState_UnlockBackground(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    // The third user of Characters_Unlock. A further kind would need its own page field, cost
    // function and screen class here, and an entry in both page tables.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_UnlockBackground, self, other, result, argc, args);
    Characters_Unlock(frame, self,
                      {var::mBackgroundUnlockPage, qfl_Script_get_background_unlock_cost, cls::BackgroundUnlockState});
    return frame.Return();
}

// function() { return get_background_unlock_cost(); }
RValue* game::qfl_Script_CharactersState_BackgroundCost(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_BackgroundCost, self, other, result, argc, args);
    frame.Line();
    // Pairs with the cost function named in UnlockBackground; the two have to be changed together.
    return frame.Return(frame.Call(qfl_Script_get_background_unlock_cost));
}

// function() { return get_character_display_name(saveData.characterIndex); }
RValue* game::qfl_Script_CharactersState_CharacterName(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                       RValue** args)
{
    // Given to the page as a callback and not as a finished text, so the page can ask again after
    // the saved character has changed.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_CharacterName, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_get_character_display_name, Characters_Saved(var::characterIndex)));
}

// function() { gameStateManager.PushState(new CharacterSelectState(mLeftButton, mRightButton, mJumpButton,
//     mMovementZone, mCharacterSelectPage.mItemDisplay, mCharacterSelectPage.mItemName));
//     mCharacterSelectPage.mChangeButton.visible = false; }
RValue* game::qfl_Script_CharactersState_ChangeCharacter(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_ChangeCharacter, self, other, result, argc, args);
    // The page field and the screen class must be of the same kind, because the screen is handed
    // that page's display and name to work on.
    Characters_Change(frame, self, var::mCharacterSelectPage, cls::CharacterSelectState);
    return frame.Return();
}

// function() { mCharacterSelectPage.mItemDisplay.SetSprite(saveData.characterIndex); }
RValue* game::qfl_Script_CharactersState_CharacterSprite(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_CharacterSprite, self, other, result, argc, args);
    frame.Line();
    // Without a display the call does nothing, which covers the time before OnEnter and after
    // OnExit. Otherwise the saved index itself is passed, and the display picks the sprite for it.
    if (QFLObject* display = Characters_Display(self, var::mCharacterSelectPage))
        frame.CallMember(qfl::Object(display), var::SetSprite, Characters_Saved(var::characterIndex));
    return frame.Return();
}

// function() {}   (the character page's additional update)
RValue* game::qfl_Script_CharactersState_CharacterUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    // Deliberately without work: it fills the update place in the select page's Init, which the
    // rotodisc page uses for its scale.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_CharacterUpdate, self, other, result, argc, args);
    return frame.Return();
}

// function() { return get_rotodisc_display_name(saveData.rotodiscIndex); }
RValue* game::qfl_Script_CharactersState_RotodiscName(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_RotodiscName, self, other, result, argc, args);
    frame.Line();
    // Reads rotodiscIndex, the same saved field that RotodiscSprite uses, so the name and the
    // picture describe the same item.
    return frame.Return(frame.Call(qfl_Script_get_rotodisc_display_name, Characters_Saved(var::rotodiscIndex)));
}

// function() { <the change steps with RotodiscSelectState and mRotodiscSelectPage> }
RValue* game::qfl_Script_CharactersState_ChangeRotodisc(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    // Needs no steps beyond Characters_Change, unlike ChangeBackground, which also sets the page
    // title.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_ChangeRotodisc, self, other, result, argc, args);
    Characters_Change(frame, self, var::mRotodiscSelectPage, cls::RotodiscSelectState);
    return frame.Return();
}

// function() { mRotodiscSelectPage.mItemDisplay.SetSprite(saveData.rotodiscIndex); }
RValue* game::qfl_Script_CharactersState_RotodiscSprite(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_RotodiscSprite, self, other, result, argc, args);
    frame.Line();
    // The same guard as for the character page: a missing display skips the call, and the saved
    // index is not read.
    if (QFLObject* display = Characters_Display(self, var::mRotodiscSelectPage))
        frame.CallMember(qfl::Object(display), var::SetSprite, Characters_Saved(var::rotodiscIndex));
    return frame.Return();
}

// function() { var d = mRotodiscSelectPage.mItemDisplay; d.mScale += 10 * dt2 * (3 - d.mScale); }
RValue* game::qfl_Script_CharactersState_RotodiscUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    // The rotodisc page's update callback, the only one of the three that does something. It
    // brings the display back to a scale of 3 after something has changed it.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_RotodiscUpdate, self, other, result, argc, args);
    frame.Line();
    if (QFLObject* display = Characters_Display(self, var::mRotodiscSelectPage))
    {
        const RValue scale = qfl::Get(display, var::mScale);
        // From a scale of 4 with a dt2 of 0.02 the step is 0.2 * -1, giving 3.8. It closes a fixed
        // share of the gap for a given dt2 and does not pass 3 while dt2 is at most 0.1.
        qfl::Set(display, var::mScale, scale + qfl::Global(glob::dt2) * 10.0 * (qfl::Real(3) - scale));
    }
    return frame.Return();
}

// function() { return get_background_display_name(saveData.gameBackgroundIndex); }
RValue* game::qfl_Script_CharactersState_BackgroundName(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    // Works like the other two name callbacks, with gameBackgroundIndex as the saved field, which
    // BackgroundSprite reads too.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_BackgroundName, self, other, result, argc, args);
    frame.Line();
    return frame.Return(
        frame.Call(qfl_Script_get_background_display_name, Characters_Saved(var::gameBackgroundIndex)));
}

// function() {
//     <the change steps with BackgroundSelectState and mBackgroundSelectPage>;
//     mBackgroundSelectPage.mPageTitle.visible = uiLayoutConfigManager.GetValue("BackgroundSelectStateDrawLabel");
// }
RValue* game::qfl_Script_CharactersState_ChangeBackground(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    // Does the common change steps first and then sets the title, which only this kind needs
    // because the layout decides whether the label is drawn under its selection screen.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_ChangeBackground, self, other, result, argc, args);
    Characters_Change(frame, self, var::mBackgroundSelectPage, cls::BackgroundSelectState);
    frame.Line();
    // The page is looked up again and both it and its title are tested, so the title step is
    // skipped when either is missing.
    QFLObject* page = qfl::ToObject(qfl::Get(self, var::mBackgroundSelectPage));
    QFLObject* title = page == nullptr ? nullptr : qfl::ToObject(qfl::Get(page, var::mPageTitle));
    // The layout value is stored as the visible flag directly, so the configuration alone switches
    // the title on or off; it is set on every change, not just the first.
    if (title != nullptr)
        qfl::Set(title, var::visible, Characters_Layout(frame, qfl::Literal<"BackgroundSelectStateDrawLabel">()));
    return frame.Return();
}

// function() { mBackgroundSelectPage.mItemDisplay.SetBackground(saveData.gameBackgroundIndex); }
RValue* game::qfl_Script_CharactersState_BackgroundSprite(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    // The background display takes the saved index through SetBackground, where the other two
    // displays use SetSprite.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_BackgroundSprite, self, other, result, argc, args);
    frame.Line();
    if (QFLObject* display = Characters_Display(self, var::mBackgroundSelectPage))
        frame.CallMember(qfl::Object(display), var::SetBackground, Characters_Saved(var::gameBackgroundIndex));
    return frame.Return();
}

// function() {}   (the background page's additional update)
RValue* game::qfl_Script_CharactersState_BackgroundUpdate(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    // Empty because the background page's easing is done in the hub's own OnUpdate, which handles
    // the name as well as the display.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_BackgroundUpdate, self, other, result, argc, args);
    return frame.Return();
}

// function() { gameStateManager.PopState(); }   (the "return_to_menu" option)
RValue* game::qfl_Script_CharactersState_ReturnToMenu(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                      RValue** args)
{
    // Only pops the state. The event that goes with it is posted by OnUpdate before the option is
    // selected, and the changed stack depth then ends that frame.
    qfl::ScriptFrame frame(info::qfl_Script_CharactersState_ReturnToMenu, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// scripts/CharactersState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CharactersState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    // Has no work to do when it runs: the pages and the turner are made per hub, in the
    // constructor and OnEnter.
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CharactersState, self, other, result, argc, args);
    return frame.Return();
}
