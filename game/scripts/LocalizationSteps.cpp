// scripts/LocalizationSteps: the 33 rows of the localisation harness's step table. Each row's
// set-up brings one screen of the game up (after emptying the state stack, with the screens below
// it and the save values its look depends on); its text function writes the screen's texts in the
// current locale and arms the screenshot, or returns to be called again while the screen is not
// ready. Both are methods bound to the harness, which calls the row at its own `mIndex`.
#include "../Game.h"

#include <initializer_list>

namespace
{
using game::fn::ds_list_find_value;
namespace var = game::var;

// The manager is looked up through the global on each use and not kept in a variable, so each
// helper works on whatever gameStateManager holds at that moment.
RValue LocalizationSteps_Manager() { return qfl::Global(game::glob::gameStateManager); }

// The size is read from mStates on each call, so a loop or a wait that tests it sees pushes and
// pops made since the last test.
int32_t LocalizationSteps_StateCount(const qfl::Frame& frame)
{
    RValue n = frame.Call(game::fn::ds_list_size, qfl::Get(LocalizationSteps_Manager(), var::mStates));
    return RValue_ToInt32(&n);
}

// do gameStateManager.PopState(); until (ds_list_size(gameStateManager.mStates) == 0);
void LocalizationSteps_PopAll(const qfl::Frame& frame)
{
    // The test comes after the pop, so PopState runs once even when the list is already empty.
    // With three states stacked it runs three times and stops at size 0.
    do frame.CallMember(LocalizationSteps_Manager(), var::PopState);
    while (LocalizationSteps_StateCount(frame) > 0);
}

// Hands the pushed state back, so a caller can build and push in one expression and still read the
// state's buttons or pages for the next screen.
RValue LocalizationSteps_Push(const qfl::Frame& frame, const RValue& state)
{
    frame.CallMember(LocalizationSteps_Manager(), var::PushState, state);
    return state;
}

// textManager.mLocale = 0; mIndex2 = 1;
void LocalizationSteps_Ready(QFLObject* self)
{
    // Rewinds the harness to locale 0 for the new row. The value 1 in mIndex2 marks the set-up as
    // done; LocalizationSteps_Arm later moves it to 2.
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::textManager)), var::mLocale, qfl::Real(0));
    qfl::Set(self, var::mIndex2, qfl::Real(1));
}

// alarm[1] = 2; mIndex2 = 2;
void LocalizationSteps_Arm(const qfl::Frame& frame, QFLObject* self)
{
    // The alarm is set on the instance the frame runs for, which has to be the harness, and it
    // counts in game steps: alarm 1 fires two steps on, after the new texts have had a chance to
    // be drawn.
    frame.Call(game::fn::alarm_set, qfl::Real(1), qfl::Real(2));
    qfl::Set(self, var::mIndex2, qfl::Real(2));
}

// Position 0 is the bottom of the stack, the first screen pushed. For a menu with a hub over it, 0
// is the menu and 1 the hub, so the positions in the text rows follow the push order of the set-up
// rows.
RValue LocalizationSteps_State(const qfl::Frame& frame, int32_t position)
{
    return frame.Call(ds_list_find_value, qfl::Get(LocalizationSteps_Manager(), var::mStates), qfl::Real(position));
}

// Works on anything that keeps a ds_list in a field called elements: a UI container, an options
// list, a page or a button group.
RValue LocalizationSteps_Element(const qfl::Frame& frame, const RValue& container, int32_t n)
{
    return frame.Call(ds_list_find_value, qfl::Get(container, var::elements), qfl::Real(n));
}

// The text depends on the locale at the time of the call, so the text rows must run again after
// each change of mLocale to refresh what is on screen.
RValue LocalizationSteps_GetText(const qfl::Frame& frame, const char* key)
{
    return frame.Call(game::qfl_Script_get_text, qfl::Text(key));
}

// Takes text that is already built, so callers can also pass joined strings such as a label, a
// colon and a value.
void LocalizationSteps_SetText(const RValue& element, const RValue& text)
{
    qfl::Set(qfl::ToObject(element), var::mText, text);
}

// element first.. of the container <- the keys, in order.
void LocalizationSteps_Texts(const qfl::Frame& frame, const RValue& container, int32_t first,
                             std::initializer_list<const char*> keys)
{
    // Counts on from first, one element per key. With first 5 and four keys it writes elements 5,
    // 6, 7 and 8, so the keys must stand in the same order as the screen's elements.
    int32_t n = first;
    for (const char* key : keys)
        LocalizationSteps_SetText(LocalizationSteps_Element(frame, container, n++),
                                  LocalizationSteps_GetText(frame, key));
}

// element `at` of the container <- key, for a position of 0 or more (-1: the screen has no such option).
void LocalizationSteps_TextAt(const qfl::Frame& frame, const RValue& container, const RValue& at,
                              const char* key)
{
    // Callers may pass an index with 1 already taken off, so every negative position has to be
    // skipped, not just -1.
    if (qfl::Less(at, qfl::Real(0))) return;
    // The conversion takes a pointer to a value it may change, and at is const, hence the local
    // copy.
    RValue n = at;
    LocalizationSteps_SetText(LocalizationSteps_Element(frame, container, RValue_ToInt32(&n)),
                              LocalizationSteps_GetText(frame, key));
}

// The element at `n` of the ds_list `mPages` held by the screen's page turner `mPages`.
RValue LocalizationSteps_Page(const qfl::Frame& frame, const RValue& screen, int32_t n)
{
    // The two mPages are different things: the outer one is the screen's page turner, the inner
    // one the list of pages inside it. Pages count from 0.
    return frame.Call(ds_list_find_value, qfl::Get(qfl::Get(screen, var::mPages), var::mPages), qfl::Real(n));
}

// var menu = new MenuState(); menu.mPaused = true; gameStateManager.PushState(menu);
RValue LocalizationSteps_Menu(const qfl::Frame& frame)
{
    // mPaused is set before the push, so the menu already has it when the manager receives the
    // state.
    const RValue menu = frame.New(game::cls::MenuState);
    qfl::Set(qfl::ToObject(menu), var::mPaused, qfl::Bool(true));
    return LocalizationSteps_Push(frame, menu);
}

// new <screen>(from.mLeftButton, from.mRightButton, from.mJumpButton, from.mMovementZone)
RValue LocalizationSteps_Over(const qfl::Frame& frame, qfl::StructClass& screen, const RValue& from)
{
    // The controls come from the state passed as from, which need not be the top of the stack: row
    // 24 builds two screens in turn from the same settings state. The order of the four arguments
    // must match the screen's constructor.
    return LocalizationSteps_Push(frame, frame.New(screen, qfl::Get(from, var::mLeftButton),
                                                   qfl::Get(from, var::mRightButton),
                                                   qfl::Get(from, var::mJumpButton),
                                                   qfl::Get(from, var::mMovementZone)));
}

// menu; hub; hub.mPages.NextPage(page) when page > 0.
RValue LocalizationSteps_Hub(const qfl::Frame& frame, int32_t page)
{
    // The menu is created and pushed while the arguments are evaluated, so it lands at position 0
    // and the hub at 1. The text rows for the hub rely on that.
    const RValue hub = LocalizationSteps_Over(frame, game::cls::CharactersState, LocalizationSteps_Menu(frame));
    // One call moves by the whole distance, for example NextPage(4) for the background unlock
    // page. Page 0 needs no move, so the call is left out.
    if (page > 0) frame.CallMember(qfl::Get(hub, var::mPages), var::NextPage, qfl::Real(page));
    return hub;
}

// var menu = <menu>; var settings = new SettingsState(menu.mLeftButton, menu.mRightButton,
//     menu.mJumpButton, menu.mMovementZone); gameStateManager.PushState(settings);
RValue LocalizationSteps_Settings(const qfl::Frame& frame)
{
    // Leaves the menu at position 0 and the settings at 1, and returns the settings so that
    // further screens can take their controls from it.
    return LocalizationSteps_Over(frame, game::cls::SettingsState, LocalizationSteps_Menu(frame));
}

// [0, 1, .., last] (from [0] with array_push)
RValue LocalizationSteps_Owned(const qfl::Frame& frame, int32_t last)
{
    // The list starts with entry 0 already owned, so last 0 gives [0] and last 43 gives 44
    // entries, 0 to 43.
    const RValue list = frame.Call(game::fn::array_create, qfl::Real(1), qfl::Real(0));
    for (int32_t i = 1; i <= last; ++i) frame.Call(game::fn::array_push, list, qfl::Real(i));
    return list;
}

// Changes the global saveData struct in place and keeps no copy of the old value, so what a row
// writes here is still there when the following rows run.
void LocalizationSteps_Save(const qfl::MemberName& field, const RValue& value)
{
    qfl::Set(qfl::ToObject(qfl::Global(game::glob::saveData)), field, value);
}

// The unlock label: mNewItemLabel.mText <- newKey when picker() >= 0, else "out_of_order"; then
// element 0 of mUnlockButton <- "unlock".
void LocalizationSteps_UnlockLabel(const qfl::Frame& frame, const qfl::MemberName& pageName,
                                   CompiledScriptFunction picker, const char* newKey)
{
    // Position 1 is the hub, and pageName picks which of its unlock pages is written, so one
    // helper serves characters, rotodiscs and backgrounds.
    const RValue page = qfl::Get(LocalizationSteps_State(frame, 1), pageName);
    // A result of 0 counts as a find, since 0 is a valid index; a negative result selects the
    // out_of_order text. The picker runs on each call, so the label follows the save values
    // written by the set-up.
    const bool locked = qfl::GreaterEqual(frame.Call(picker), qfl::Real(0));
    LocalizationSteps_SetText(qfl::Get(page, var::mNewItemLabel),
                              LocalizationSteps_GetText(frame, locked ? newKey : "out_of_order"));
    LocalizationSteps_Texts(frame, qfl::Get(page, var::mUnlockButton), 0, {"unlock"});
}

// Rows 25 to 29: menu; settings; StatsState; its pages turned on `turns` times by one.
void LocalizationSteps_Stats(const qfl::Frame& frame, int32_t turns)
{
    // The nested call pushes the menu and the settings first, so the stats screen ends up at
    // position 2, where rows 25 to 29 look for it.
    const RValue stats = LocalizationSteps_Over(frame, game::cls::StatsState, LocalizationSteps_Settings(frame));
    // Turns one page at a time, unlike the hub's single jump: 0 turns for row 25, 1 for row 26 and
    // 2 for rows 27 to 29, matching the pages 0, 1 and 2 their text rows write to.
    for (int32_t i = 0; i < turns; ++i) frame.CallMember(qfl::Get(stats, var::mPages), var::NextPage, qfl::Real(1));
}

// Save values are written before the old stack is popped and the new screens are built, because a
// screen may read them in its constructor. Leaving the switch with break leads to the common
// LocalizationSteps_Ready at the end, so a new row should break and not return.
void LocalizationSteps_SetUpRow(const qfl::Frame& frame, QFLObject* self, int32_t row)
{
    using namespace game;
    switch (row)
    {
    case 0: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::MenuState)); break;
    case 1:
    {
        LocalizationSteps_PopAll(frame);
        // The game state is kept because the pause screen is built from its score and controls.
        // Gameplay is at position 0 and the pause screen at 1.
        const RValue play = LocalizationSteps_Push(frame, frame.New(cls::GamePlayState));
        LocalizationSteps_Push(frame, frame.New(cls::PauseState, qfl::Get(play, var::mScore),
                                                qfl::Get(play, var::mPauseButton), qfl::Get(play, var::mLeftButton),
                                                qfl::Get(play, var::mRightButton), qfl::Get(play, var::mJumpButton),
                                                qfl::Get(play, var::mMovementZone)));
        break;
    }
    case 2: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::Tutorial1State)); break;
    case 3: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::Tutorial2State)); break;
    case 4: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::Tutorial3State)); break;
    // Rows 5 and 6 share one screen and differ only in the text written later, tutorial_4 for row
    // 5 and tutorial_5 for row 6.
    case 5:
    case 6: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::Tutorial4State)); break;
    case 7:
    case 8:
    {
        // The sponsor screens go on to the screen they are given once they are done; the harness
        // gives them the menu, so that they never go on to nothing.
        if (row == 8) qfl::Set(self, var::WAIT_TIME, qfl::Real(60));
        LocalizationSteps_PopAll(frame);
        RValue next;
        // The sponsor screen is given a method that builds a menu, not a menu already built, so no
        // MenuState is created or pushed here and the sponsor screen stands alone at position 0.
        qfl::MakeMethod(&next, qfl_Script_MenuState, nullptr);
        LocalizationSteps_Push(frame, frame.New(row == 7 ? cls::SponsorAutoState : cls::SponsorState, next));
        break;
    }
    case 9:
    case 10:
        // The first row of each pair owns entry 0 alone and the second owns the long list, which
        // gives the unlock page its two looks. For characters unlockCount leaves out entry 0: 44
        // entries go with a count of 43.
        LocalizationSteps_Save(var::unlockedCharacters, LocalizationSteps_Owned(frame, row == 9 ? 0 : 43));
        LocalizationSteps_Save(var::tickets, qfl::Real(1000));
        LocalizationSteps_Save(var::unlockCount, qfl::Real(row == 9 ? 0 : 43));
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Hub(frame, 0);
        break;
    case 12:
    case 13:
        // Same pair for rotodiscs: row 12 owns [0], row 13 owns 0 to 46, which is 47 entries. The
        // hub opens on page 2.
        LocalizationSteps_Save(var::unlockedRotodiscs, LocalizationSteps_Owned(frame, row == 12 ? 0 : 46));
        LocalizationSteps_Save(var::tickets, qfl::Real(1000));
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Hub(frame, 2);
        break;
    case 15:
    case 16:
        // Same pair for backgrounds: row 15 owns [0], row 16 owns 0 to 24, which is 25 entries.
        // The hub opens on page 4.
        LocalizationSteps_Save(var::unlockedBackgrounds, LocalizationSteps_Owned(frame, row == 15 ? 0 : 24));
        LocalizationSteps_Save(var::tickets, qfl::Real(1000));
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Hub(frame, 4);
        break;
    // The select pages are the odd ones, 1, 3 and 5, between the unlock pages 0, 2 and 4. These
    // rows write no save values of their own, so they show the ownership lists as they stand, for
    // instance as row 10 left them for row 11.
    case 11: LocalizationSteps_PopAll(frame); LocalizationSteps_Hub(frame, 1); break;
    case 14: LocalizationSteps_PopAll(frame); LocalizationSteps_Hub(frame, 3); break;
    case 17: LocalizationSteps_PopAll(frame); LocalizationSteps_Hub(frame, 5); break;
    case 18: LocalizationSteps_PopAll(frame); LocalizationSteps_Hub(frame, 6); break;
    case 19:
    {
        // The pop-up takes the hub's page turner after the gachapon, as the hub itself opens it.
        LocalizationSteps_PopAll(frame);
        // The hub is opened on page 3, and the pop-up pushed over it stands at position 2, above
        // the menu and the hub.
        const RValue hub = LocalizationSteps_Hub(frame, 3);
        LocalizationSteps_Push(frame, frame.New(cls::NotEnoughTicketsState,
                                                qfl::Get(qfl::Get(hub, var::mRotodiscUnlockPage), var::mGachapon),
                                                qfl::Get(hub, var::mLeftButton), qfl::Get(hub, var::mRightButton),
                                                qfl::Get(hub, var::mJumpButton), qfl::Get(hub, var::mMovementZone)));
        break;
    }
    case 20:
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Over(frame, cls::GooglePlayState, LocalizationSteps_Menu(frame));
        break;
    case 21: LocalizationSteps_PopAll(frame); LocalizationSteps_Settings(frame); break;
    case 22:
    case 23:
    case 24:
    {
        LocalizationSteps_PopAll(frame);
        // The three rows grow one stack: menu 0, settings 1, gameplay settings 2, score display 3
        // and its configuration 4. Row 22 stops after the third screen, row 23 after the fourth.
        const RValue settings = LocalizationSteps_Settings(frame);
        LocalizationSteps_Over(frame, cls::GamePlaySettingsState, settings);
        if (row == 22) break;
        const RValue display = LocalizationSteps_Over(frame, cls::ScoreDisplayState, settings);
        if (row == 23) break;
        // This constructor takes three buttons and then the background preview of the score
        // display below it, not a movement zone, so LocalizationSteps_Over does not fit here.
        LocalizationSteps_Push(frame, frame.New(cls::ScoreDisplayConfigState, qfl::Get(settings, var::mLeftButton),
                                                qfl::Get(settings, var::mRightButton),
                                                qfl::Get(settings, var::mJumpButton),
                                                qfl::Get(display, var::mBGPreview)));
        break;
    }
    case 25: LocalizationSteps_PopAll(frame); LocalizationSteps_Stats(frame, 0); break;
    case 26: LocalizationSteps_PopAll(frame); LocalizationSteps_Stats(frame, 1); break;
    case 27:
    case 28:
    case 29:
        // The locale goes back to 0 before the stats screens are built as well as after, so texts
        // made during construction are in locale 0 and not in the last locale of the row before.
        qfl::Set(qfl::ToObject(qfl::Global(glob::textManager)), var::mLocale, qfl::Real(0));
        // Row 28 leaves unlockedModes alone and so depends on what an earlier row stored: run
        // straight after row 27 it is still 1. Row 29 raises it to 3.
        if (row != 28) LocalizationSteps_Save(var::unlockedModes, qfl::Real(row == 27 ? 1 : 3));
        // Together the three rows give highscore 0 with 0 rotos, highscore 0 with 1000 rotos, and
        // highscore 100 with 1000 rotos.
        LocalizationSteps_Save(var::highscore, qfl::Real(row == 29 ? 100 : 0));
        LocalizationSteps_Save(var::totalRotos, qfl::Real(row == 27 ? 0 : 1000));
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Stats(frame, 2);
        break;
    // Only the gameplay state is pushed. The second screen that row 30 writes its texts on has to
    // arrive while the game runs, which is why its text function waits.
    case 30: LocalizationSteps_PopAll(frame); LocalizationSteps_Push(frame, frame.New(cls::GamePlayState)); break;
    case 31:
    {
        // This row continues on the stack row 30 left, so it must follow that row with position 1
        // still filled. Ready is called first, so the locale and mIndex2 are in place before the
        // option is selected, and the return skips the common call at the end.
        LocalizationSteps_Ready(self);
        const RValue options = qfl::Get(LocalizationSteps_State(frame, 1), var::mUIContainer);
        // Row 30 names the options restart, leaderboard, quit, so one step on from the first
        // option reaches leaderboard, which is then selected.
        frame.CallMember(options, var::NextOption, qfl::Real(1));
        frame.CallMember(options, var::SelectCurrentOption);
        return;
    }
    // Takes row 32, the last of the table, and also any index outside 0 to 31.
    default:
        LocalizationSteps_PopAll(frame);
        LocalizationSteps_Push(frame, frame.New(cls::PhantomModeUnlockState));
        break;
    }
    LocalizationSteps_Ready(self);
}

// The row's text function; false while its screen is not ready (nothing armed).
bool LocalizationSteps_TextRow(const qfl::Frame& frame, QFLObject* self, int32_t row)
{
    using namespace game;
    // Each state position used below must match the push order in LocalizationSteps_SetUpRow; a
    // screen added beneath another there shifts the numbers here. Returning true lets the caller
    // arm the screenshot, returning false leaves everything for the next call.
    switch (row)
    {
    case 0:
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 0), var::mUIContainer), 0,
                                {"start_game", "customization", "leaderboard", "stats", "settings", "credits"});
        return true;
    case 1:
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 1), var::mUIContainer), 0,
                                {"resume", "restart", "return_to_menu"});
        return true;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    {
        // Indexed by row - 2: row 2 takes tutorial_1 and row 6 takes tutorial_5.
        static const char* const kKeys[] = {"tutorial_1", "tutorial_2", "tutorial_3", "tutorial_4", "tutorial_5"};
        QFLObject* tutorial = qfl::ToObject(LocalizationSteps_State(frame, 0));
        qfl::Set(tutorial, var::mInstructionText, LocalizationSteps_GetText(frame, kKeys[row - 2]));
        // Rows 5 and 6 also show the left button held. It is set again on each call, so every
        // screenshot of these rows starts from the pressed state.
        if (row >= 5) qfl::Set(qfl::ToObject(qfl::Get(tutorial, var::mLeftButton)), var::isDown, qfl::Bool(true));
        return true;
    }
    // No text is written here. The elapsed time goes back to 0 on each call, so the screen's clock
    // restarts for each screenshot.
    case 7: qfl::Set(qfl::ToObject(LocalizationSteps_State(frame, 0)), var::mElapsed, qfl::Real(0)); return true;
    case 8:
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 0), var::mUIContainer), 0,
                                {"play_ad"});
        return true;
    case 9:
    case 10:
        LocalizationSteps_UnlockLabel(frame, var::mCharacterUnlockPage, qfl_Script_get_random_locked_character,
                                      "new_character");
        return true;
    case 12:
    case 13:
        LocalizationSteps_UnlockLabel(frame, var::mRotodiscUnlockPage, qfl_Script_get_random_locked_rotodisc,
                                      "new_rotodisc");
        return true;
    case 15:
    case 16:
        LocalizationSteps_UnlockLabel(frame, var::mBackgroundUnlockPage, qfl_Script_get_random_locked_background,
                                      "new_background");
        return true;
    case 11:
    case 14:
    case 17:
    {
        const RValue hub = LocalizationSteps_State(frame, 1);
        // Maps rows 11, 14 and 17 to hub pages 1, 3 and 5. The heading is element 3 of each of
        // these pages; elements 0 to 2 are left as they are.
        const int32_t page = row == 11 ? 1 : row == 14 ? 3 : 5;
        LocalizationSteps_Texts(frame, LocalizationSteps_Page(frame, hub, page), 3,
                                {row == 11 ? "characters" : row == 14 ? "rotodiscs" : "background_full"});
        // A reference to the member name, so one lookup below serves all three select pages. The
        // button key is change_character on each of them, also for rotodiscs and backgrounds.
        const qfl::MemberName& select = row == 11   ? var::mCharacterSelectPage
                                         : row == 14 ? var::mRotodiscSelectPage
                                                     : var::mBackgroundSelectPage;
        LocalizationSteps_Texts(frame, qfl::Get(qfl::Get(hub, select), var::mChangeButton), 0, {"change_character"});
        return true;
    }
    case 18:
        LocalizationSteps_Texts(frame, LocalizationSteps_Page(frame, LocalizationSteps_State(frame, 1), 6), 0,
                                {"return_to_menu"});
        return true;
    case 19:
        // The pop-up's own mText is an element, and the string goes into the mText of that
        // element, hence the two levels.
        LocalizationSteps_SetText(qfl::Get(LocalizationSteps_State(frame, 2), var::mText),
                                  LocalizationSteps_GetText(frame, "not_enough_tickets"));
        return true;
    case 20:
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 1), var::mOptions), 0,
                                {"leaderboard", "achievements", "back"});
        return true;
    case 21:
    {
        // Despite its name this is the settings screen, which the set-up pushed at position 1.
        const RValue hub = LocalizationSteps_State(frame, 1);
        const RValue options = qfl::Get(hub, var::mOptions);
        const RValue save = qfl::Global(glob::saveData);
        LocalizationSteps_Texts(frame, options, 0, {"audio", "gameplay", "controls"});
        const bool tablet = qfl::Truth(qfl::Get(save, var::display));
        // Elements 3 and 4 are built from a label and a current value, so they are written apart
        // from the plain runs before and after. With display true, element 3 reads as the texts
        // for mode and tablet joined by a colon and a space.
        LocalizationSteps_SetText(LocalizationSteps_Element(frame, options, 3),
                                  LocalizationSteps_GetText(frame, "mode") + qfl::Text(": ") +
                                      LocalizationSteps_GetText(frame, tablet ? "tablet" : "phone"));
        const RValue index = qfl::Get(save, var::backgroundIndex);
        RValue name;
        // An index of -1 stands for a random background and has a localised text. Any other index
        // is looked up in the checkeredSpriteNames of the first backgrounds entry and shown as
        // stored there, the same in each locale.
        if (qfl::Equal(index, qfl::Real(-1))) name = LocalizationSteps_GetText(frame, "random");
        else
        {
            RValue i = index;
            name = qfl::At(qfl::Get(qfl::At(qfl::Global(glob::backgrounds), 0), var::checkeredSpriteNames),
                           RValue_ToInt32(&i));
        }
        LocalizationSteps_SetText(LocalizationSteps_Element(frame, options, 4),
                                  LocalizationSteps_GetText(frame, "background") + qfl::Text(": ") + name);
        LocalizationSteps_Texts(frame, options, 5, {"cloud_save", "language", "feedback", "back"});
        return true;
    }
    case 22:
    {
        // The gameplay screen lists its switches only for the modes unlocked and the tutorial
        // replay once it was played: each text goes to the place the screen gave its option.
        const RValue screen = LocalizationSteps_State(frame, 2);
        const RValue options = qfl::Get(screen, var::mOptions);
        LocalizationSteps_Texts(frame, options, 0, {"camera", "score_display"});
        LocalizationSteps_TextAt(frame, options, qfl::Get(screen, var::TIME_UP_IDX), "timeup_display");
        LocalizationSteps_TextAt(frame, options, qfl::Get(screen, var::BG_FX_IDX), "background_fx");
        LocalizationSteps_TextAt(frame, options, qfl::Get(screen, var::PHANTOM_FX_IDX), "phantom_fx");
        // The replay option sits just before the place in AD_DISPLAY_IDX: with 5 there,
        // play_tutorial goes to element 4. Without playedTutorial nothing is written, so no other
        // option is overwritten.
        if (qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial)))
            LocalizationSteps_TextAt(frame, options, qfl::Get(screen, var::AD_DISPLAY_IDX) - 1,
                                     "play_tutorial");
        // The back option is the last element however many switches are listed: with 7 elements it
        // is number 6. An empty list gives -1 and is skipped.
        LocalizationSteps_TextAt(frame, options,
                                 frame.Call(fn::ds_list_size, qfl::Get(options, var::elements)) - 1, "back");
        return true;
    }
    case 23:
    {
        const RValue options = qfl::Get(LocalizationSteps_State(frame, 3), var::mOptions);
        const bool on = qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::scoreDisplay));
        // Only the word for visibility is localised; ON and OFF are fixed text in every locale.
        LocalizationSteps_SetText(LocalizationSteps_Element(frame, options, 0),
                                  LocalizationSteps_GetText(frame, "visibility") + qfl::Text(on ? ": ON" : ": OFF"));
        LocalizationSteps_Texts(frame, options, 1, {"pos_size", "reset_displayscore", "back"});
        return true;
    }
    // No element is written for this screen, but true is still returned so that its screenshot is
    // armed.
    case 24: return true;
    case 25:
        LocalizationSteps_Texts(frame, LocalizationSteps_Page(frame, LocalizationSteps_State(frame, 2), 0), 1,
                                {"rank"});
        return true;
    case 26:
    case 29:
    {
        const RValue page =
            LocalizationSteps_Page(frame, LocalizationSteps_State(frame, 2), row == 26 ? 1 : 2);
        // The labels stand at elements 0, 2 and 4. The odd elements between them are not touched,
        // so the calls are separate and not one run of keys.
        LocalizationSteps_Texts(frame, page, 0, {"highscore"});
        LocalizationSteps_Texts(frame, page, 2, {"total_rotos"});
        LocalizationSteps_Texts(frame, page, 4, {"total_rounds"});
        return true;
    }
    case 27:
    case 28:
        LocalizationSteps_Texts(frame, LocalizationSteps_Page(frame, LocalizationSteps_State(frame, 2), 2), 0,
                                {row == 27 ? "phantom_mode_requirement2" : "phantom_mode_requirement"});
        return true;
    case 30:
    {
        // While gameplay is alone on the stack the count is 1 and the row waits; the delay below
        // starts counting once a second state is there.
        if (LocalizationSteps_StateCount(frame) < 2) return false;
        qfl::Set(self, var::gameoverElapsed, qfl::Get(self, var::gameoverElapsed) + qfl::Real(1));
        // From a counter of 0, the first 19 calls return false and the 20th writes the texts. The
        // counter is not reset here, so calls for later locales pass at once.
        if (qfl::Less(qfl::Get(self, var::gameoverElapsed), qfl::Real(20))) return false;
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 1), var::mUIContainer), 0,
                                {"restart", "leaderboard", "quit"});
        return true;
    }
    case 31:
        // Tests the count and has no delay counter. The texts go to mLeaderboardContainer, a
        // different container of the same state than the one row 30 fills.
        if (LocalizationSteps_StateCount(frame) < 2) return false;
        LocalizationSteps_Texts(frame, qfl::Get(LocalizationSteps_State(frame, 1), var::mLeaderboardContainer), 0,
                                {"all_time", "daily", "back"});
        return true;
    default:
    {
        // The same 20-call delay as row 30, with its own counter. No state count is tested,
        // because the set-up has already pushed this screen at position 0.
        qfl::Set(self, var::phantomUnlockElapsed, qfl::Get(self, var::phantomUnlockElapsed) + qfl::Real(1));
        if (qfl::Less(qfl::Get(self, var::phantomUnlockElapsed), qfl::Real(20))) return false;
        const RValue container = qfl::Get(LocalizationSteps_State(frame, 0), var::mUIContainer);
        LocalizationSteps_Texts(frame, container, 0, {"new_mode_unlock", "phantom_mode_description"});
        LocalizationSteps_Texts(frame, container, 3, {"mode_phantom"});
        const RValue offset = qfl::Get(LocalizationSteps_Element(frame, container, 1), var::offset);
        // The offset is put back to 7 before any correction, so repeated calls do not add up: in
        // locales 9 and 10 the result is 7 - 4 = 3 each time, not 3 and then -1.
        frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Real(7));
        const RValue locale = qfl::Get(qfl::Global(glob::textManager), var::mLocale);
        if (qfl::Equal(locale, qfl::Real(9)) || qfl::Equal(locale, qfl::Real(10)))
            frame.Call(fn::array_set, offset, qfl::Real(1), qfl::At(offset, 1) - qfl::Real(4));
        return true;
    }
    }
}

// The row comes from the harness's current mIndex, so one pair of set-up and text functions serves
// all rows and mIndex must be set before either is called.
int32_t LocalizationSteps_Row(QFLObject* self)
{
    RValue index = qfl::Get(self, var::mIndex);
    return RValue_ToInt32(&index);
}
} // namespace

// function() { <pop all>; <row mIndex's screens, bottom first>; textManager.mLocale = 0; mIndex2 = 1; }
// (rows 8-10, 12, 13, 15, 16 and 27-29 write their save values or WAIT_TIME before the pop; row 31
// pops nothing and moves the game-over screen on to its leaderboard)
RValue* game::qfl_Script_LocalizationSteps_SetUp(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LocalizationSteps_SetUp, self, other, result, argc, args);
    frame.Line();
    LocalizationSteps_SetUpRow(frame, self, LocalizationSteps_Row(self));
    return frame.Return();
}

// function() {
//     <row mIndex's wait: exit while its screen is not ready>
//     var state = ds_list_find_value(gameStateManager.mStates, <the row's position>);
//     <each listed element's mText = get_text(<key>)>
//     alarm[1] = 2; mIndex2 = 2;
//     if (mIndex == 8 && textManager.mLocale > 0) WAIT_TIME = 10;
// }
RValue* game::qfl_Script_LocalizationSteps_Text(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_LocalizationSteps_Text, self, other, result, argc, args);
    frame.Line();
    const int32_t row = LocalizationSteps_Row(self);
    // Leaving here keeps mIndex2 at the 1 the set-up gave it and sets no alarm, which is how the
    // harness knows to call the row again.
    if (!LocalizationSteps_TextRow(frame, self, row)) return frame.Return();
    frame.Line();
    LocalizationSteps_Arm(frame, self);
    frame.Line();
    // Row 8 starts with the WAIT_TIME of 60 from its set-up, which holds for locale 0. From locale
    // 1 on it is cut to 10, after the screenshot has been armed.
    if (row == 8 && qfl::Greater(qfl::Get(qfl::Global(glob::textManager), var::mLocale), qfl::Real(0)))
        qfl::Set(self, var::WAIT_TIME, qfl::Real(10));
    return frame.Return();
}
