// The dialogs of the dialog built-ins and of the engine's error box. Every dialog is asynchronous:
// a call queues a request and returns its id at once; one dialog is on screen at a time, oldest
// first; an answer (InputQuery_Complete, InputQuery_CompleteLogin) finishes the request, and the
// next asynchronous phase delivers event 63 with a map of the answer, then shows the next dialog.
// Showing a dialog writes its caption and text to the system log (a login dialog writes nothing),
// then hands it to the back end: none (the answer comes from the caller: InputQuery_Answer*), the
// window's message boxes (SDL: a message and a question ask the user; a text entry and a login
// answer their defaults), or scripted (a first-in first-out list of answers, one per dialog shown).
// Main thread, except the completers, which take "HttpMutex".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t INPUTQUERY_KIND_STRING = 0;
constexpr int32_t INPUTQUERY_KIND_QUESTION = 1;
constexpr int32_t INPUTQUERY_KIND_MESSAGE = 2;
constexpr int32_t INPUTQUERY_KIND_LOGIN = 3;

// Each queues a dialog of its kind and answers the request id. Null texts stay null.
int32_t InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_ShowQuestion(const char* caption, const char* prompt);
int32_t InputQuery_ShowMessage(const char* caption, const char* message);
int32_t InputQuery_GetLogin(const char* defaultUser, const char* defaultPassword);

// Finishes the request of that id with the status and the answer text (copied); nothing for an id
// that is no longer pending.
void InputQuery_Complete(int32_t id, int32_t status, const char* text);
// Finishes a login request: `text` is "user#password" with the user name's byte length
// `userLength` (0 for a cancelled login); the status becomes that length plus one, or 0.
void InputQuery_CompleteLogin(int32_t id, int32_t userLength, const char* text);

// The answers of the dialog on screen, as its buttons give them; nothing without a dialog of that
// kind on screen. A text entry's OK completes with status 1 and the text; a question's yes with
// (1, "1"), no with (0, "0"); a message's button with (0, "OK"); a login's OK with
// "user#password" and the user name's byte length, its cancel with (0, "").
void InputQuery_AnswerText(const char* text);
void InputQuery_AnswerQuestion(bool yes);
void InputQuery_AnswerMessage(int32_t button);
void InputQuery_AnswerLogin(const char* user, const char* password);
void InputQuery_CancelLogin();

enum class InputQueryBackend
{
    None,     // the caller answers
    Window,   // SDL message boxes
    Scripted, // the answer list
};
void InputQuery_SetBackend(InputQueryBackend backend);
InputQueryBackend InputQuery_GetBackend();

// One scripted answer: a text entry takes `text`; a question yes when `yes`; a message any answer;
// a login `text` as the user name and `password`, or a cancel when `cancel`.
struct InputQueryAnswer
{
    std::string text;
    std::string password;
    bool yes = false;
    bool cancel = false;
};
void InputQuery_PushAnswer(const InputQueryAnswer& answer);
// An answer from its text form (the main program's --dialog-answer): the text itself for a text
// entry; "yes" (or "1", "true") for a question's yes; "USER:PASSWORD" for a login, "cancel" for a
// cancel. The dialog's kind picks the reading.
void InputQuery_PushAnswerText(const char* text);
// Scripted answers not used yet.
size_t InputQuery_PendingAnswers();

// The engine's blocking message box (fatal start-up errors): a window message box with one "OK"
// button, or the text on stderr without a display. The chosen button index (0), -1 without a box.
int32_t ShowMessage_Sync(const char* text);

// With the auto-answer on, each dialog is answered as soon as it is shown, with the choice that
// changes least: a message "OK", a question "no", a text entry its default text, a login cancelled.
// For runs without a user (headless): a scripted back end whose answers ran out answers so too.
// Off at start.
void InputQuery_SetAutoAnswer(bool on);

// The id of the dialog on screen, -1 when none.
int32_t InputQuery_CurrentId();
// A pending dialog as the user would see it.
struct InputQueryDialog
{
    int32_t id = -1;
    int32_t kind = 0;
    std::string caption; // login: the default user name
    std::string text;    // the prompt or message (login: nothing, the password is not kept here)
    std::string defaultText;
};
// The pending dialogs, oldest (the one on screen) first.
std::vector<InputQueryDialog> InputQuery_Pending();
// Forgets the queue and the current dialog (the requests themselves belong to the request list).
void InputQuery_Free();
