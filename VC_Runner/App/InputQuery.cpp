/*
 * Turns the text, question, message and login dialogs into requests on the HTTP request list and
 * shows them one at a time. Queueing returns an id at once; the backend, a script or a caller then
 * answers the current dialog, which marks its request finished under the HTTP mutex. When the list
 * processes that request, InputQueryProcess builds the result map, takes the id off the queue and
 * shows the next dialog. g_inputQuery holds the queue, the current dialog and the prepared
 * answers, while the texts and results stay in the requests.
 */
#include "App/InputQuery.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <optional>

#include <cstdio>
#include <cstring>

#include "App/OS_Log.h"
#include "App/RunnerKeyboardController.h"
#include "Code/Code_Error.h"
#include "Function/Function_Interaction.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "Networking/Networking.h"
#include "Platform/Mutex.h"
#include "Support/DS_EventMaps.h"
#include "host/Window.h"

namespace
{
// A dialog request on the request list. Its texts are owned copies; the answer is written by the
// completers under "HttpMutex".
struct DialogRequest final : HTTP_REQ_CONTEXT
{
    DialogRequest(int32_t dialogKind, const char* a, const char* b, const char* c);
    ~DialogRequest() override;

    // Decides what the texts below mean and which entries the result map gets.
    int32_t kind;
    // Caption, prompt and default for a text entry; caption and text for a question or message;
    // default user and password for a login.
    std::optional<std::string> text1, text2, text3;
    // 1 for an answered text entry, 1 or 0 for yes or no, 0 for a message; a login gets its user
    // name length plus one, or 0 when cancelled.
    int32_t status = 0;
    std::string answer;
    // Where the user name ends inside the answer; used by logins only.
    int32_t userLength = 0;
};

struct InputQueryState
{
    // Holds ids, not pointers, because a request can leave the request list while its id still
    // waits here.
    std::deque<int32_t> queue; // ids, oldest first
    // The dialog that can be answered now. It drops to -1 with the answer, while currentKind stays
    // until delivery.
    int32_t current = -1;
    int32_t currentKind = -1;
    bool autoAnswer = false;
    InputQueryBackend backend = InputQueryBackend::None;
    // Used up before any entry of answerTexts.
    std::deque<InputQueryAnswer> answers;
    std::deque<std::string> answerTexts; // text forms, read by the dialog's kind
};
InputQueryState g_inputQuery;

// Keeps a null text apart from an empty one.
std::optional<std::string> InputQueryCopy(const char* text)
{
    if (text == nullptr) return std::nullopt;
    return std::string(text);
}

// The dialog of that id on the request list (unanswered only, unless `answered` too); the caller
// holds "HttpMutex".
DialogRequest* InputQueryFind(int32_t id, bool answered = false)
{
    // The list is not limited to dialogs, so the cast filters out other requests. Without
    // `answered`, a finished request is not found, so a dialog cannot be completed twice.
    for (HTTP_REQ_CONTEXT* r = Http_RequestListHead(); r != nullptr; r = r->next)
        if (r->id == id && (r->state == HTTP_REQ_CREATED || answered))
            if (auto* dialog = dynamic_cast<DialogRequest*>(r)) return dialog;
    return nullptr;
}

// The answer that changes least: a message "OK", a question "no", a text entry its default, a
// login cancelled.
void InputQueryAnswerLeast(int32_t kind, const std::string& defaultText)
{
    switch (kind)
    {
    case INPUTQUERY_KIND_STRING: InputQuery_AnswerText(defaultText.c_str()); break;
    case INPUTQUERY_KIND_QUESTION: InputQuery_AnswerQuestion(false); break;
    case INPUTQUERY_KIND_MESSAGE: InputQuery_AnswerMessage(0); break;
    default: InputQuery_CancelLogin(); break;
    }
}

// Applies a prepared answer by the kind of dialog shown, so only the fields for that kind matter;
// a message ignores them all.
void InputQueryAnswerWith(int32_t kind, const InputQueryAnswer& answer)
{
    switch (kind)
    {
    case INPUTQUERY_KIND_STRING: InputQuery_AnswerText(answer.text.c_str()); break;
    case INPUTQUERY_KIND_QUESTION: InputQuery_AnswerQuestion(answer.yes); break;
    case INPUTQUERY_KIND_MESSAGE: InputQuery_AnswerMessage(0); break;
    default:
        if (answer.cancel)
            InputQuery_CancelLogin();
        else
            InputQuery_AnswerLogin(answer.text.c_str(), answer.password.c_str());
        break;
    }
}

InputQueryAnswer InputQueryReadAnswer(int32_t kind, const std::string& text)
{
    InputQueryAnswer answer;
    answer.text = text;
    // Exact spellings only: "Yes" with a capital counts as no.
    if (kind == INPUTQUERY_KIND_QUESTION) answer.yes = text == "yes" || text == "1" || text == "true";
    if (kind == INPUTQUERY_KIND_LOGIN)
    {
        // Splits at the first colon: "anna:pw:1" gives user "anna" and password "pw:1". Without a
        // colon the whole text is the user name and the password is empty.
        const size_t colon = text.find(':');
        answer.cancel = text == "cancel";
        answer.text = text.substr(0, colon);
        answer.password = colon != std::string::npos ? text.substr(colon + 1) : std::string();
    }
    return answer;
}

// The window's message boxes ask a message and a question; a text entry and a login have no box
// and answer their defaults.
void InputQueryShowWindow(const InputQueryDialog& dialog, const std::string& defaultText)
{
    switch (dialog.kind)
    {
    case INPUTQUERY_KIND_MESSAGE:
        // A negative result, from a box that gave no button, is raised to 0.
        InputQuery_AnswerMessage(std::max(0, host::Window_ShowMessageBox(dialog.caption.c_str(), dialog.text.c_str(), {"OK"})));
        break;
    case INPUTQUERY_KIND_QUESTION:
        // Only the first button means yes; any other result, a negative one included, is a no.
        InputQuery_AnswerQuestion(host::Window_ShowMessageBox(dialog.caption.c_str(), dialog.text.c_str(), {"Yes", "No"}) == 0);
        break;
    case INPUTQUERY_KIND_STRING:
        InputQuery_AnswerText(defaultText.c_str());
        break;
    default:
    {
        std::string user, password;
        {
            // Held only for the copy, since InputQuery_AnswerLogin takes the same mutex again when
            // it completes the request.
            MutexLock lock(Http_Mutex());
            if (DialogRequest* d = InputQueryFind(dialog.id))
            {
                user = d->text1.value_or("");
                password = d->text2.value_or("");
            }
        }
        InputQuery_AnswerLogin(user.c_str(), password.c_str());
        // Wipes this function's copy of the password once it has been handed over.
        std::fill(password.begin(), password.end(), '\0');
        break;
    }
    }
}

// Finds the first queued dialog still on the request list, logs its text and lets the backend
// answer it. With the window backend, or a scripted answer, it is already answered when this
// returns.
void InputQueryShowNext()
{
    InputQueryState& s = g_inputQuery;
    std::optional<InputQueryDialog> shown;
    {
        MutexLock lock(Http_Mutex());
        // Requests dropped from the request list undelivered leave the queue too.
        while (!s.queue.empty() && !shown)
        {
            const int32_t id = s.queue.front();
            // Answered requests count as well: an id is dropped here only when its request is
            // gone, and a delivered one is removed by InputQueryDelivered.
            if (DialogRequest* d = InputQueryFind(id, true))
            {
                s.current = id;
                shown = InputQueryDialog{id, d->kind, d->text1.value_or(""), d->text2.value_or(""), ""};
            }
            else
                s.queue.pop_front();
        }
    }
    // Nothing is left to show.
    if (!shown) return;
    // What the user would read; a login dialog shows only its (empty) title.
    if (shown->kind != INPUTQUERY_KIND_LOGIN)
    {
        if (shown->kind != INPUTQUERY_KIND_STRING && !shown->caption.empty()) OS_Log(shown->caption.c_str());
        OS_Log(shown->text.c_str());
    }
    // Set before the backend runs, because the answer functions refuse a dialog of another kind.
    s.currentKind = shown->kind;
    std::string fallback;
    {
        // The default text was not copied above, so it is fetched by id; a request that has gone
        // in the meantime gives an empty one.
        MutexLock lock(Http_Mutex());
        if (DialogRequest* d = InputQueryFind(shown->id))
            fallback = shown->kind == INPUTQUERY_KIND_LOGIN ? "" : d->text3.value_or("");
    }
    // Runs without the mutex, which the answer functions take themselves.
    switch (s.backend)
    {
    case InputQueryBackend::None:
        // Without automatic answers the dialog stays current until a caller answers it.
        if (s.autoAnswer) InputQueryAnswerLeast(shown->kind, fallback);
        return;
    case InputQueryBackend::Window:
        InputQueryShowWindow(*shown, fallback);
        return;
    case InputQueryBackend::Scripted:
        if (!s.answers.empty())
        {
            // Copied and removed before use, so each scripted answer serves one dialog.
            const InputQueryAnswer answer = s.answers.front();
            s.answers.pop_front();
            InputQueryAnswerWith(shown->kind, answer);
        }
        else if (!s.answerTexts.empty())
        {
            const std::string text = s.answerTexts.front();
            s.answerTexts.pop_front();
            InputQueryAnswerWith(shown->kind, InputQueryReadAnswer(shown->kind, text));
        }
        else if (s.autoAnswer)
            InputQueryAnswerLeast(shown->kind, fallback);
        return;
    }
}

// The delivered request leaves the queue and the next one is shown.
void InputQueryDelivered(int32_t id)
{
    InputQueryState& s = g_inputQuery;
    // Removes the id wherever it stands, as a dialog can be completed by id before its turn.
    s.queue.erase(std::remove(s.queue.begin(), s.queue.end(), id), s.queue.end());
    // Still set when the request was completed directly by id and not through an answer function.
    if (s.current == id)
    {
        s.current = -1;
        s.currentKind = -1;
    }
    InputQueryShowNext();
}

// Called for a finished request: builds the map for its kind, then moves the queue on.
int32_t InputQueryProcess(HTTP_REQ_CONTEXT* record, void*, int32_t* mapId)
{
    // No type check is needed, as only the DialogRequest constructor installs this function.
    auto* d = static_cast<DialogRequest*>(record);
    const double id = d->id;
    switch (d->kind)
    {
        case INPUTQUERY_KIND_MESSAGE:
            *mapId = DsMap_CreateFromTriples(2, "id", id, nullptr, "status", static_cast<double>(d->status), nullptr);
            break;
        case INPUTQUERY_KIND_LOGIN:
        {
            // The answer holds the user name, a zero byte, then the password.
            const size_t n = std::min(static_cast<size_t>(d->userLength), d->answer.size());
            const std::string user = d->answer.substr(0, n);
            const std::string password = n + 1 < d->answer.size() ? d->answer.substr(n + 1) : std::string();
            *mapId = DsMap_CreateFromTriples(4, "id", id, nullptr, "username", 0.0, user.c_str(), "password", 0.0,
                                             password.c_str(), "status", static_cast<double>(d->status), nullptr);
            break;
        }
        // Text entries and questions share this form. The value is the number at the start of the
        // answer: a yes gives 1, "12px" gives 12 and "abc" gives 0.
        default:
            *mapId = DsMap_CreateFromTriples(4, "id", id, nullptr, "result", 0.0, d->answer.c_str(), "value",
                                             std::atof(d->answer.c_str()), nullptr, "status",
                                             static_cast<double>(d->status), nullptr);
            break;
    }
    // Comes after the map is built, since it may show the next dialog and run its whole answer.
    InputQueryDelivered(d->id);
    return 63;
}

// Takes its id on construction and starts as created, the state in which InputQueryFind accepts
// answers.
DialogRequest::DialogRequest(int32_t dialogKind, const char* a, const char* b, const char* c)
    : HTTP_REQ_CONTEXT(nullptr, Http_TakeRequestId()), kind(dialogKind), text1(InputQueryCopy(a)),
      text2(InputQueryCopy(b)), text3(InputQueryCopy(c))
{
    state = HTTP_REQ_CREATED;
    process = InputQueryProcess;
}

DialogRequest::~DialogRequest()
{
    // The login's password and answer do not outlive the request.
    std::fill(answer.begin(), answer.end(), '\0');
    if (text2) std::fill(text2->begin(), text2->end(), '\0');
}

// The shared path of all four dialog kinds. A dialog is shown at once only if none is waiting;
// otherwise it waits until those before it are delivered.
int32_t InputQueryQueue(int32_t kind, const char* a, const char* b, const char* c)
{
    GR_BeforeDialog(a);
    auto* request = new DialogRequest(kind, a, b, c);
    // Copied before the request goes to the list; after that only the id is used.
    const int32_t id = request->id;
    // Must come before InputQueryShowNext, which would drop an id it cannot find on the list.
    Http_AddRequest(request);
    InputQueryState& s = g_inputQuery;
    // Read before the push, as the queue is never empty afterwards.
    const bool wasEmpty = s.queue.empty();
    s.queue.push_back(id);
    if (wasEmpty) InputQueryShowNext();
    return id;
}

int32_t InputQueryRunnerKeyboardHeight()
{
    return Keyboard_GetHeight();
}

// The error box shows its text in the message box; the dialog built-ins reach the platform's
// dialogs and on-screen keyboard through the interaction family's slots.
const bool kInputQueryHooksInstalled = [] {
    Error_SetMessageBoxHook(InputQuery_ShowMessage);
    InteractionPlatform platform;
    platform.getString = InputQuery_GetString;
    platform.showQuestion = InputQuery_ShowQuestion;
    platform.showMessage = InputQuery_ShowMessage;
    platform.getLogin = InputQuery_GetLogin;
    platform.keyboardToggle = Keyboard_Toggle;
    platform.keyboardStatus = Keyboard_GetStatus;
    platform.keyboardHeight = InputQueryRunnerKeyboardHeight;
    Interaction_SetPlatform(platform);
    return true;
}();
} // namespace

int32_t InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText)
{
    return InputQueryQueue(INPUTQUERY_KIND_STRING, caption, prompt, defaultText);
}

int32_t InputQuery_ShowQuestion(const char* caption, const char* prompt)
{
    return InputQueryQueue(INPUTQUERY_KIND_QUESTION, caption, prompt, nullptr);
}

int32_t InputQuery_ShowMessage(const char* caption, const char* message)
{
    return InputQueryQueue(INPUTQUERY_KIND_MESSAGE, caption, message, nullptr);
}

// The first two texts are the user and password here, not a caption and prompt.
int32_t InputQuery_GetLogin(const char* defaultUser, const char* defaultPassword)
{
    return InputQueryQueue(INPUTQUERY_KIND_LOGIN, defaultUser, defaultPassword, nullptr);
}

// Completes any waiting dialog by id, current or not. An id that is unknown, dropped or already
// answered is ignored.
void InputQuery_Complete(int32_t id, int32_t status, const char* text)
{
    MutexLock lock(Http_Mutex());
    DialogRequest* d = InputQueryFind(id);
    if (d == nullptr) return;
    // State, status and answer change under one lock, so a reader holding the mutex never sees a
    // finished request without its answer.
    d->state = HTTP_REQ_FINISHED;
    d->status = status;
    d->answer = text != nullptr ? text : "";
}

// Expects the user name, one separator character and the password. "anna#pw1" with length 4 is
// stored with a zero byte in place of "#" and gets status 5; length 0 leaves status 0, as for a
// cancelled login.
void InputQuery_CompleteLogin(int32_t id, int32_t userLength, const char* text)
{
    MutexLock lock(Http_Mutex());
    DialogRequest* d = InputQueryFind(id);
    if (d == nullptr) return;
    d->state = HTTP_REQ_FINISHED;
    d->answer = text != nullptr ? text : "";
    // Kept within the text, so the split in InputQueryProcess cannot run past the end.
    d->userLength = std::clamp(userLength, 0, static_cast<int32_t>(d->answer.size()));
    d->status = d->userLength;
    if (d->userLength != 0)
    {
        // The separator the form put after the user name ends it.
        if (static_cast<size_t>(d->userLength) < d->answer.size()) d->answer[static_cast<size_t>(d->userLength)] = '\0';
        d->status = d->userLength + 1;
    }
}

// Answers the current dialog only if it is a text entry; otherwise the call does nothing.
void InputQuery_AnswerText(const char* text)
{
    InputQueryState& s = g_inputQuery;
    if (s.current < 0 || s.currentKind != INPUTQUERY_KIND_STRING) return;
    const int32_t id = s.current;
    // Cleared before completion, so a second answer to the same dialog is ignored.
    s.current = -1;
    InputQuery_Complete(id, 1, text != nullptr ? text : "");
}

void InputQuery_AnswerQuestion(bool yes)
{
    InputQueryState& s = g_inputQuery;
    if (s.current < 0 || s.currentKind != INPUTQUERY_KIND_QUESTION) return;
    const int32_t id = s.current;
    s.current = -1;
    // The choice goes out both as the status and as the text that becomes the result.
    InputQuery_Complete(id, yes ? 1 : 0, yes ? "1" : "0");
}

// The button index is ignored, as a message has a single outcome.
void InputQuery_AnswerMessage(int32_t)
{
    InputQueryState& s = g_inputQuery;
    if (s.current < 0 || s.currentKind != INPUTQUERY_KIND_MESSAGE) return;
    const int32_t id = s.current;
    s.current = -1;
    InputQuery_Complete(id, 0, "OK");
}

void InputQuery_AnswerLogin(const char* user, const char* password)
{
    InputQueryState& s = g_inputQuery;
    if (s.currentKind != INPUTQUERY_KIND_LOGIN) return;
    const int32_t id = s.current;
    s.current = -1;
    const std::string u = user != nullptr ? user : "";
    // The length passed below marks the split, so a "#" inside the user name does no harm: "a#b"
    // is cut at position 3.
    std::string text = u + "#" + (password != nullptr ? password : "");
    InputQuery_CompleteLogin(id, static_cast<int32_t>(u.size()), text.c_str());
    // Wipes the joined text; the request holds its own copy until its destructor clears it.
    std::fill(text.begin(), text.end(), '\0');
}

void InputQuery_CancelLogin()
{
    InputQueryState& s = g_inputQuery;
    if (s.currentKind != INPUTQUERY_KIND_LOGIN) return;
    const int32_t id = s.current;
    s.current = -1;
    InputQuery_CompleteLogin(id, 0, "");
}

// Takes effect with the next dialog shown; one already open is not shown again.
void InputQuery_SetBackend(InputQueryBackend backend)
{
    g_inputQuery.backend = backend;
}

InputQueryBackend InputQuery_GetBackend()
{
    return g_inputQuery.backend;
}

// Only stores the answer. It is read when a dialog is shown with the scripted backend, so it must
// be pushed before that dialog is queued or reached.
void InputQuery_PushAnswer(const InputQueryAnswer& answer)
{
    g_inputQuery.answers.push_back(answer);
}

void InputQuery_PushAnswerText(const char* text)
{
    g_inputQuery.answerTexts.emplace_back(text != nullptr ? text : "");
}

size_t InputQuery_PendingAnswers()
{
    return g_inputQuery.answers.size() + g_inputQuery.answerTexts.size();
}

// Shows the box directly, past the queue and the request list, and waits for it. When no button
// comes back the text goes to stderr, so it is not lost.
int32_t ShowMessage_Sync(const char* text)
{
    const int32_t chosen = host::Window_ShowMessageBox("", text != nullptr ? text : "", {"OK"});
    if (chosen < 0) std::fprintf(stderr, "%s\n", text != nullptr ? text : "");
    return chosen;
}

void InputQuery_SetAutoAnswer(bool on)
{
    g_inputQuery.autoAnswer = on;
}

// Gives -1 also between an answer and its delivery, while the id is still queued.
int32_t InputQuery_CurrentId()
{
    return g_inputQuery.current;
}

// Lists the unanswered dialogs, oldest first, as copies that stay valid after the mutex is
// released.
std::vector<InputQueryDialog> InputQuery_Pending()
{
    std::vector<InputQueryDialog> out;
    MutexLock lock(Http_Mutex());
    for (int32_t id : g_inputQuery.queue)
        if (DialogRequest* d = InputQueryFind(id))
        {
            InputQueryDialog dialog{id, d->kind, d->text1.value_or(""), "", d->text3.value_or("")};
            // A login's second text is its password, so it is left out of the listing.
            if (d->kind != INPUTQUERY_KIND_LOGIN) dialog.text = d->text2.value_or("");
            out.push_back(dialog);
        }
    return out;
}

// Resets everything, including the backend and the automatic answer setting. Requests already on
// the request list stay there and can still be completed by id.
void InputQuery_Free()
{
    g_inputQuery = InputQueryState{};
}
