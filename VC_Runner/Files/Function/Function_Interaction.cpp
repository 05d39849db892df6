/*
 * Connects script built-ins for dialogs, high scores, keyboard and mouse to the platform
 * callbacks, the score table and the input tables. InitInteractionFunctions registers the names
 * and stores a fallback caption, while Interaction_SetPlatform supplies the callbacks; both write
 * the one InteractionState that the handlers read. Callbacks are tested for null at the moment of
 * use, so the built-ins can run before a platform is set and then report -1, false or 0, or do
 * nothing. Asynchronous dialogs return an id at once. Key and button queries share two helpers
 * that take the table to ask as a function pointer.
 */
#include "Function/Function_Interaction.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Debug/Debug_Remote.h"
#include "Function/Function_Gesture.h"
#include "Graphics/Graphics_Text.h"
#include "Graphics/Graphics_Window.h"
#include "IO/IO_Main.h"
#include "Platform/ConsoleOutput.h"
#include "Run/Run_Score.h"
#include "Runner/Runner_Load.h"
#include "Support/Support_UTF8.h"

namespace
{
constexpr const char* kInteractionDefaultCaption = "Made with Quillfire";
// For keys, 0 and 1 are questions about the whole table, so table entries 0 and 1 cannot be
// queried by themselves. Buttons use -1 and 0 instead, because 1 is a real button.
constexpr int32_t kInteractionNoKey = 0;
constexpr int32_t kInteractionAnyKey = 1;
constexpr int32_t kInteractionAnyButton = -1;
constexpr int32_t kInteractionNoButton = 0;
constexpr int32_t kInteractionButtons = 5;

// The caption has a usable value from the start, so a dialog opened before
// InitInteractionFunctions still gets a title.
struct InteractionState
{
    InteractionPlatform platform;
    std::string caption = kInteractionDefaultCaption;
};
InteractionState& Interaction()
{
    // A function-local static is built on first use, so other start-up code may call
    // Interaction_SetPlatform without depending on the order in which globals are initialised.
    static InteractionState state;
    return state;
}

// ---- Dialogs -------------------------------------------------------------------------------------

// The value's text (a copy: the nursery text of the argument getter may not outlive the next call).
std::string InteractionText(const RValue* args, int32_t i)
{
    return KQGetString(args, i);
}

void InteractionSetId(RValue* result, int32_t id)
{
    // Ids are stored as reals. The dialog built-ins pass -1 when the platform has no matching
    // callback.
    result->SetReal(id);
}

void F_ShowMessageAsync(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The text is copied before the caption is fetched and the platform called, so neither can
    // disturb it.
    const std::string text = InteractionText(args, 0);
    const InteractionPlatform& p = Interaction().platform;
    InteractionSetId(result, p.showMessage != nullptr ? p.showMessage(Interaction_DialogCaption(), text.c_str()) : -1);
    // The input is cleared whether or not a dialog was shown. The string and login requests below
    // do not do this.
    IO_Clear();
}

void F_ShowQuestionAsync(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::string text = InteractionText(args, 0);
    const InteractionPlatform& p = Interaction().platform;
    InteractionSetId(result,
                     p.showQuestion != nullptr ? p.showQuestion(Interaction_DialogCaption(), text.c_str()) : -1);
    IO_Clear();
}

void F_GetStringAsync(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::string prompt = InteractionText(args, 0);
    // This second getter call is the reason why the prompt is held as a copy. The function also
    // serves get_integer_async, so a numeric default reaches the platform as text.
    const std::string fallback = InteractionText(args, 1);
    const InteractionPlatform& p = Interaction().platform;
    InteractionSetId(result, p.getString != nullptr
                                 ? p.getString(Interaction_DialogCaption(), prompt.c_str(), fallback.c_str())
                                 : -1);
}

void F_GetLoginAsync(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::string user = InteractionText(args, 0);
    const std::string password = InteractionText(args, 1);
    const InteractionPlatform& p = Interaction().platform;
    // Unlike the other dialogs, the login callback gets no caption, just the two texts.
    InteractionSetId(result, p.getLogin != nullptr ? p.getLogin(user.c_str(), password.c_str()) : -1);
}

// The notice that a synchronous dialog shows in its place.
void InteractionDeprecated(const char* name, const char* replacement)
{
    char notice[256];
    // snprintf cuts the notice to 255 characters plus the NUL; with the short names passed below,
    // the text fits whole.
    std::snprintf(notice, sizeof(notice), "'%s' has been deprecated on this platform.\nPlease use '%s' instead.",
                  name, replacement);
    const InteractionPlatform& p = Interaction().platform;
    if (p.showMessage != nullptr) p.showMessage(Interaction_DialogCaption(), notice);
    IO_Clear();
}

void F_ShowMessage(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // The four synchronous forms ignore their arguments and do not write the result, so the script
    // gets whatever value the caller had put there.
    InteractionDeprecated("show_message", "show_message_async");
}

void F_ShowQuestion(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    InteractionDeprecated("show_question", "show_question_async");
}

void F_GetString(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    InteractionDeprecated("get_string", "get_string_async");
}

void F_GetInteger(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    InteractionDeprecated("get_integer", "get_integer_async");
}

void F_ShowError(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const std::string text = InteractionText(args, 0);
    // The second argument that show_error is registered with is not read.
    KQErrorText(text.c_str());
    // Inside a try the error only marked itself: the debugger still hears of it.
    if (g_GameHeader.noDebug == 0) Debug_AddMessage(DEBUG_MESSAGE_SCRIPT, "Show error");
}

void F_ShowInfo(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    g_ConsoleOutput.Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    g_ConsoleOutput.Output("load_info(str) not supported\n");
    // The message goes to the console and the script receives 0.
    result->SetReal(0.0);
}

// There is no file dialog: the empty name, as if the user cancelled.
void F_GetFilename(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // The same handler stands behind the open and save forms, with and without _ext, so none of
    // their arguments is looked at.
    RValue_SetString(result, "");
    IO_Clear();
}

// ---- High scores ---------------------------------------------------------------------------------

void F_HighscoreClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    Score_ClearHighscores();
}

void F_HighscoreAdd(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The name is copied first because reading the score calls an argument getter again.
    const std::string name = InteractionText(args, 0);
    Score_AddHighscore(name.c_str(), KQGetInt32(args, 1));
}

void F_HighscoreValue(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(Score_GetHighscoreValue(KQGetInt32(args, 0)));
}

void F_HighscoreName(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const char* name = Score_GetHighscoreName(KQGetInt32(args, 0));
    // A null name becomes an empty string, so the script gets a string in either case.
    RValue_SetString(result, name != nullptr ? name : "");
}

// The ten places from (x1, y1) down in steps of a tenth of the height: each name with its left
// edge at x1, each score ending at x2.
void F_DrawHighscore(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t x1 = KQGetInt32(args, 0);
    const int32_t y1 = KQGetInt32(args, 1);
    const int32_t x2 = KQGetInt32(args, 2);
    const int32_t y2 = KQGetInt32(args, 3);
    // Integer division drops the remainder: with ten places, y1 = 0 and y2 = 205 give a step of
    // 20, and the last line starts at 180. When y2 is above y1, the step is negative and the list
    // runs upward.
    const int32_t step = (y2 - y1) / SCORE_PLACES;
    int32_t y = y1;
    // Places count from 1, so the loop includes SCORE_PLACES itself.
    for (int32_t place = 1; place <= SCORE_PLACES; ++place)
    {
        const char* name = Score_GetHighscoreName(place);
        GR_Text_Draw(name != nullptr ? name : "", -1, -1, static_cast<float>(x1), static_cast<float>(y));
        // The longest 32-bit value, -2147483648, takes 11 characters and the NUL, so 16 bytes are
        // enough.
        char score[16];
        std::snprintf(score, sizeof(score), "%d", Score_GetHighscoreValue(place));
        // The score is measured with the same -1 that it is drawn with, so the width fits the
        // drawn text. With x2 = 300 and a width of 40, it starts at 260.
        const int32_t width = GR_Text_StringWidth(score, -1);
        GR_Text_Draw(score, -1, -1, static_cast<float>(x2 - width), static_cast<float>(y));
        y += step;
    }
}

// ---- Keyboard and mouse --------------------------------------------------------------------------

// A key query: keys 0 (no key) and 1 (any key) scan the whole table.
double InteractionKey(int32_t key, bool (*table)(int32_t))
{
    if (key == kInteractionNoKey || key == kInteractionAnyKey)
    {
        bool any = false;
        // The scan stops at the first hit, since one key settles both questions.
        for (int32_t k = 0; k < IO_KEY_COUNT && !any; ++k)
            any = table(k);
        // One comparison answers both questions. With a key down, any is true, so key 1 gives 1
        // and key 0 gives 0; with none down, key 1 gives 0 and key 0 gives 1.
        return (key == kInteractionAnyKey) == any ? 1.0 : 0.0;
    }
    // The range test runs before the table call, so a key outside the table gives 0 without being
    // looked up.
    return key >= 0 && key < IO_KEY_COUNT && table(key) ? 1.0 : 0.0;
}

void F_KeyboardCheck(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // keyboard_check_direct is registered to this function too, so both names read the same table.
    result->SetReal(InteractionKey(KQGetInt32(args, 0), IO_KeyDown));
}

void F_KeyboardCheckPressed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(InteractionKey(KQGetInt32(args, 0), IO_KeyPressed));
}

void F_KeyboardCheckReleased(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(InteractionKey(KQGetInt32(args, 0), IO_KeyReleased));
}

void F_KeyboardClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t key = KQGetInt32(args, 0);
    // Here 0 and 1 are plain table indices and not "no key" or "any key"; keys outside the table
    // are ignored.
    if (key >= 0 && key < IO_KEY_COUNT) IO_KeyClear(key);
}

void F_KeyboardKeyPress(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t key = KQGetInt32(args, 0);
    // The first argument tells the two events apart: 0 for a press here, 1 for the release below.
    // The key is passed in both of the other places.
    IO_QueueKeyEvent(0, key, key);
}

void F_KeyboardKeyRelease(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t key = KQGetInt32(args, 0);
    IO_QueueKeyEvent(1, key, key);
}

void F_KeyboardSetMap(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t key = KQGetInt32(args, 0);
    const int32_t mapped = KQGetInt32(args, 1);
    // The range test covers the key being mapped; the target value goes through as given.
    if (key >= 0 && key < IO_KEY_COUNT) IO_SetKeyMap(key, mapped);
}

void F_KeyboardGetMap(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t key = KQGetInt32(args, 0);
    // A key outside the table is reported as mapped to itself, so -5 gives -5.
    result->SetReal(key >= 0 && key < IO_KEY_COUNT ? IO_GetKeyMap(key) : key);
}

void F_KeyboardUnsetMap(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    IO_ResetKeyMap();
}

// It leaves the result untouched. Names registered to it can be called by scripts but have no
// effect, and keyboard_get_numlock gives back whatever value the caller had set.
void F_Nothing(RValue*, QFLObject*, QFLObject*, int32_t, RValue*) {}

void F_KeyboardVirtualShow(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t type = KQGetInt32(args, 0);
    const int32_t returnKey = KQGetInt32(args, 1);
    const int32_t capitalization = KQGetInt32(args, 2);
    const bool predictive = KQGetBool(args, 3);
    std::vector<uint32_t> text;
    // The decoder moves p forward by one character per call, which is what ends the loop. The
    // UTF-8 text "aé" is three bytes but gives two entries, 0x61 and 0xE9. A null or empty string
    // gives an empty list.
    for (const char* p = IO_GetKeyboardString(); p != nullptr && *p != 0;)
        text.push_back(UTF8_DecodeChar(&p));
    const InteractionPlatform& pl = Interaction().platform;
    if (pl.keyboardToggle != nullptr)
        pl.keyboardToggle(true, type, returnKey, capitalization, predictive, text.data(),
                          static_cast<int32_t>(text.size()));
}

void F_KeyboardVirtualHide(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const InteractionPlatform& p = Interaction().platform;
    // Hiding uses the same callback as showing, with false first and neutral values for the rest.
    if (p.keyboardToggle != nullptr) p.keyboardToggle(false, 0, 0, 0, false, nullptr, 0);
}

void F_KeyboardVirtualStatus(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const InteractionPlatform& p = Interaction().platform;
    *result = RValue::MakeBool(p.keyboardStatus != nullptr && p.keyboardStatus());
}

void F_KeyboardVirtualHeight(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    const InteractionPlatform& p = Interaction().platform;
    // Without a callback the height is 0, which a script sees as a keyboard that takes no space.
    result->SetReal(p.keyboardHeight != nullptr ? p.keyboardHeight() : 0);
}

// A button query on device 0: -1 any of buttons 1..5, 0 none of them.
double InteractionButton(int32_t button, bool (*table)(int32_t, int32_t))
{
    if (button == kInteractionAnyButton || button == kInteractionNoButton)
    {
        bool any = false;
        // The scan covers buttons 1 to 5. The answer below works as for keys: with nothing held, 0
        // gives 1 and -1 gives 0.
        for (int32_t b = 1; b <= kInteractionButtons && !any; ++b)
            any = table(b, 0);
        return (button == kInteractionAnyButton) == any ? 1.0 : 0.0;
    }
    // Values outside 1 to 5, such as 7 or -2, give 0 without a lookup.
    return button >= 1 && button <= kInteractionButtons && table(button, 0) ? 1.0 : 0.0;
}

void F_MouseCheckButton(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(InteractionButton(KQGetInt32(args, 0), IO_ButtonDown));
}

void F_MouseCheckButtonPressed(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(InteractionButton(KQGetInt32(args, 0), IO_ButtonPressed));
}

void F_MouseCheckButtonReleased(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    result->SetReal(InteractionButton(KQGetInt32(args, 0), IO_ButtonReleased));
}

void F_MouseWheelUp(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // Wheel queries are fixed to device 0, like the button queries.
    result->SetReal(IO_WheelUp(0) ? 1.0 : 0.0);
}

void F_MouseWheelDown(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    result->SetReal(IO_WheelDown(0) ? 1.0 : 0.0);
}

void F_MouseClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const int32_t button = KQGetInt32(args, 0);
    // Only -1 is special here. 0 does not mean "no button" as it does in the queries, but goes to
    // IO_ButtonClear like other values.
    if (button == kInteractionAnyButton)
        for (int32_t b = 1; b <= kInteractionButtons; ++b)
            IO_ButtonClear(b, 0);
    else
        IO_ButtonClear(button, 0);
}

void F_IoClear(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    IO_Clear();
}

void F_DeviceMouseDbclickEnable(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    IO_SetDbClickEnabled(KQGetBool(args, 0));
}
} // namespace

void Interaction_SetPlatform(const InteractionPlatform& platform)
{
    // The struct is assigned as a whole, so callbacks left null in the new one replace those set
    // before; there is no merging with the old set.
    Interaction().platform = platform;
}

const char* Interaction_DialogCaption()
{
    // The window is asked on each call, so a title changed later shows up in the next dialog. The
    // stored caption serves when the window has none, and that pointer holds until the caption is
    // assigned again.
    const char* window = GR_Window_GetCaption();
    return window != nullptr ? window : Interaction().caption.c_str();
}

int32_t QFL_keyboard_check(int32_t key)
{
    // This direct form follows the same rules as keyboard_check, including keys 0 and 1, but
    // returns an integer.
    return InteractionKey(key, IO_KeyDown) != 0.0 ? 1 : 0;
}

void InitInteractionFunctions()
{
    const char* window = GR_Window_GetCaption();
    // With no window caption at this point, the default text is stored again, so a repeated call
    // does not keep an older title.
    Interaction().caption = window != nullptr ? window : kInteractionDefaultCaption;

    Code_Function_Add("show_message_async", F_ShowMessageAsync, 1);
    Code_Function_Add("show_question_async", F_ShowQuestionAsync, 1);
    Code_Function_Add("get_string_async", F_GetStringAsync, 2);
    // The integer form shares the string handler, so the two differ in name alone and the platform
    // is not told which was asked for.
    Code_Function_Add("get_integer_async", F_GetStringAsync, 2);
    Code_Function_Add("get_login_async", F_GetLoginAsync, 2);
    Code_Function_Add("show_message", F_ShowMessage, 1);
    Code_Function_Add("show_question", F_ShowQuestion, 1);
    Code_Function_Add("get_string", F_GetString, 2);
    Code_Function_Add("get_integer", F_GetInteger, 2);
    Code_Function_Add("show_error", F_ShowError, 2);
    Code_Function_Add("show_info", F_ShowInfo, 0);
    Code_Function_Add("load_info", F_LoadInfo, 1);
    Code_Function_Add("get_open_filename", F_GetFilename, 2);
    Code_Function_Add("get_save_filename", F_GetFilename, 2);
    Code_Function_Add("get_open_filename_ext", F_GetFilename, 4);
    Code_Function_Add("get_save_filename_ext", F_GetFilename, 4);
    Code_Function_Add("highscore_clear", F_HighscoreClear, 0);
    Code_Function_Add("highscore_add", F_HighscoreAdd, 2);
    Code_Function_Add("highscore_value", F_HighscoreValue, 1);
    Code_Function_Add("highscore_name", F_HighscoreName, 1);
    Code_Function_Add("draw_highscore", F_DrawHighscore, 4);
    Code_Function_Add("keyboard_check", F_KeyboardCheck, 1);
    Code_Function_Add("keyboard_check_pressed", F_KeyboardCheckPressed, 1);
    Code_Function_Add("keyboard_check_released", F_KeyboardCheckReleased, 1);
    Code_Function_Add("keyboard_check_direct", F_KeyboardCheck, 1);
    Code_Function_Add("keyboard_clear", F_KeyboardClear, 1);
    Code_Function_Add("keyboard_key_press", F_KeyboardKeyPress, 1);
    Code_Function_Add("keyboard_key_release", F_KeyboardKeyRelease, 1);
    Code_Function_Add("keyboard_set_map", F_KeyboardSetMap, 2);
    Code_Function_Add("keyboard_get_map", F_KeyboardGetMap, 1);
    Code_Function_Add("keyboard_unset_map", F_KeyboardUnsetMap, 0);
    Code_Function_Add("keyboard_get_numlock", F_Nothing, 0);
    Code_Function_Add("keyboard_set_numlock", F_Nothing, 1);
    Code_Function_Add("keyboard_virtual_show", F_KeyboardVirtualShow, 4);
    Code_Function_Add("keyboard_virtual_hide", F_KeyboardVirtualHide, 0);
    Code_Function_Add("keyboard_virtual_status", F_KeyboardVirtualStatus, 0);
    Code_Function_Add("keyboard_virtual_height", F_KeyboardVirtualHeight, 0);
    Code_Function_Add("mouse_check_button", F_MouseCheckButton, 1);
    Code_Function_Add("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1);
    Code_Function_Add("mouse_check_button_released", F_MouseCheckButtonReleased, 1);
    Code_Function_Add("mouse_wheel_up", F_MouseWheelUp, 0);
    Code_Function_Add("mouse_wheel_down", F_MouseWheelDown, 0);
    Code_Function_Add("mouse_clear", F_MouseClear, 1);
    Code_Function_Add("io_clear", F_IoClear, 0);
    Code_Function_Add("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 1);
    Code_Function_Add("browser_input_capture", F_Nothing, 1);
    // The gesture built-ins are registered from here, so a caller of this function does not
    // register them separately.
    Gesture_RegisterFunctions();
}
