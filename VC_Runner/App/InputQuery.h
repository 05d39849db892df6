// The dialogs of the dialog built-ins and of the engine's error box. Every dialog is asynchronous:
// a call queues a request and returns its id at once; one dialog is on screen at a time, oldest
// first; an answer (InputQuery_Complete, InputQuery_CompleteLogin) finishes the request, and the
// next asynchronous phase delivers event 63 with a map of the answer, then shows the next dialog.
// There is no window toolkit on this host: "showing" a dialog writes its caption and text to the
// system log (a login dialog writes nothing), and answers come from the caller (tests, a driver).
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

// With the auto-answer on, each dialog is answered as soon as it is shown, with the choice that
// changes least: a message "OK", a question "no", a text entry its default text, a login cancelled.
// For runs without a user (headless); off at start.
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
