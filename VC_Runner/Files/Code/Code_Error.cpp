/*
 * Raises script errors, builds their reports and shows them. An error enters through KQError,
 * which only sets a mark in quiet mode, throws a plain exception off the main thread, and
 * otherwise calls Error_Report. The report combines the running event, the stack trace chain and
 * the current byte-code frame, and is then either thrown as an exception struct or passed to
 * Error_Show. Showing lays out the text, offers it to the debugger hook or the message box, stores
 * it as the last error and may end the game. Other parts of the engine plug in through hooks, and
 * an empty hook is skipped or replaced by a fallback.
 */
#include "Code/Code_Error.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Code/Code_Exception.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Code/VM_Buffer.h"
#include "Code/VM_Internal.h"
#include "Object/JS_Convert.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/ErrorRaiser.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "host/Log.h"

// KQQFLException keeps its value in raw bytes and casts them to RValue, so the size and alignment
// assumed for that storage are checked at compile time.
static_assert(sizeof(RValue) == 16 && alignof(RValue) <= 8, "the exception holds one 16-byte value");

// The innermost record of a chain linked through its previous pointers. The code here only reads
// the chain, and clearing it drops the pointer without freeing any record.
StackTraceRecord* g_pStackTrace = nullptr;

void Error_ClearStackTrace()
{
    g_pStackTrace = nullptr;
}
// Chooses the wording of the report header. Its action number counts from zero, and Error_Report
// adds one for display.
RunningEvent g_RunningEvent;

void Error_SetRunningEvent(const RunningEvent& context)
{
    g_RunningEvent = context;
}

namespace
{
// The try mode and its error mark. Main-thread state in the engine; thread-local so that a
// worker's quiet scope never leaks.
thread_local bool g_TryMode = false;
// Stays set when quiet mode ends, until it is cleared or overwritten explicitly. Code that wants
// to know about its own errors has to clear it before it starts.
thread_local bool g_TryModeMarked = false;

ErrorNameHooks g_nameHooks;
// These four hooks are atomic, and each use loads the pointer once into a local that is both
// tested and called. Reading it twice could find a hook at the test and null at the call.
std::atomic<void (*)()> g_inputClearHook{nullptr};
std::atomic<void (*)()> g_gameEndHook{nullptr};
std::atomic<int32_t (*)(const char*, const char*)> g_messageBoxHook{nullptr};
std::atomic<ErrorDebuggerHook> g_errorDebuggerHook{nullptr};

bool g_headless = false;
bool g_displayEnabled = true;
bool g_abortOption = false;
// Once an error has ended the game, this makes Error_Show return at once until Error_ClearShown
// resets it. The flag below is different: it is set for each error shown, fatal or not.
bool g_errorShown = false;
bool g_errorOccurred = false;
ErrorForm g_errorForm;

constexpr size_t kMessageSize = 1024;
constexpr size_t kHeaderSize = 32768;
constexpr size_t kScratchSize = 16384;
constexpr int kRuleLength = 43;
constexpr int kTabBlanks = 7;

// error_last: a string value, made on first use and kept to the end of the process (its record is
// never released during static destruction).
RValue& ErrorLast()
{
    static RValue* last = new RValue();
    return *last;
}

// A text cut by a fixed buffer must not end inside a UTF-8 sequence: drops a trailing partial one.
void TrimPartialUtf8(char* text)
{
    size_t length = std::strlen(text);
    size_t back = 0;
    // Counts the continuation bytes at the end, four at most. For "abc" followed by E2 82, one is
    // counted, the lead E2 calls for three bytes and only two are there, so the text is cut back
    // to "abc". The complete pair C3 A9 needs two, has two, and stays.
    while (back < 4 && back < length && (static_cast<unsigned char>(text[length - 1 - back]) & 0xC0) == 0x80)
        ++back;
    // True when the text is empty or holds nothing but continuation bytes. Without this return the
    // index below would wrap below zero.
    if (back == length) return;
    unsigned char lead = static_cast<unsigned char>(text[length - 1 - back]);
    size_t need = (lead >= 0xF0) ? 4 : (lead >= 0xE0) ? 3 : (lead >= 0xC0) ? 2 : 1;
    if (need > back + 1) text[length - 1 - back] = '\0';
}

// vsnprintf into a fixed buffer; a cut text loses a trailing partial character.
void FormatInto(char* buffer, size_t size, const char* format, va_list args)
{
    // The result is the length the whole text would have had, so a value equal to the size already
    // means that the last byte was lost to the terminator.
    int n = vsnprintf(buffer, size, format, args);
    if (n < 0)
        buffer[0] = '\0';
    else if (static_cast<size_t>(n) >= size)
        TrimPartialUtf8(buffer);
}

void FormatIntoF(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void FormatIntoF(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatInto(buffer, size, format, args);
    va_end(args);
}

// The report text builder: each append is formatted into a 16,384-byte scratch buffer first.
class ReportText
{
  public:
    // The attribute counts the hidden object pointer as argument 1, so the format is argument 2
    // and the checked values begin at 3.
    void Append(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // Limits a single append to 16,383 bytes, while the report as a whole can grow further. A
        // longer header is therefore cut when Error_Report appends it.
        char scratch[kScratchSize];
        va_list args;
        va_start(args, format);
        FormatInto(scratch, sizeof(scratch), format, args);
        va_end(args);
        m_text += scratch;
    }
    const std::string& Text() const { return m_text; }

  private:
    std::string m_text;
};

// A trace record's source file without its folders: the same text on every machine.
const char* FileBaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

const char* Named(const char* name, const char* fallback)
{
    return name != nullptr ? name : fallback;
}
// The fallback covers two cases: no hook is installed, or the hook returns null for this event.
// The three functions below follow the same pattern.
const char* EventName(int32_t type, int32_t number)
{
    return g_nameHooks.eventName ? Named(g_nameHooks.eventName(type, number), "<unknown>") : "<unknown>";
}
const char* ObjectName(int32_t index)
{
    return g_nameHooks.objectName ? Named(g_nameHooks.objectName(index), "<undefined>") : "<undefined>";
}
const char* RoomName(int32_t index)
{
    return g_nameHooks.roomName ? Named(g_nameHooks.roomName(index), "<undefined>") : "<undefined>";
}
const char* TimelineName(int32_t index)
{
    return g_nameHooks.timelineName ? Named(g_nameHooks.timelineName(index), "<undefined>") : "<undefined>";
}

// The report's header, at most 32,767 bytes.
std::string ReportHeader(const char* message, int32_t action)
{
    std::vector<char> header(kHeaderSize);
    const RunningEvent& e = g_RunningEvent;
    // Types without a case of their own are reported as an object's event. For a timeline, the
    // object field holds the timeline's index and the number field the time step.
    switch (e.type)
    {
        case RUNNING_EVENT_TIMELINE:
            FormatIntoF(header.data(), header.size(),
                        "%sERROR in action number %d\nat time step%d of time line %s:\n%s", "", action,
                        e.number, TimelineName(e.object), message);
            break;
        case RUNNING_EVENT_SHADER:
            FormatIntoF(header.data(), header.size(), "%s%s\n\n\n%s\n",
                        e.pixelShader ? "FATAL ERROR in Fragment Shader compilation\n\nShaderName: "
                                      : "FATAL ERROR in Vertex Shader compilation\n\nShaderName: ",
                        Named(e.shaderName, ""), message);
            break;
        case RUNNING_EVENT_ROOM_CREATION:
            FormatIntoF(header.data(), header.size(),
                        "%sFATAL ERROR in Room Creation Code for room %s\n\n\n%s\n", "", RoomName(e.room),
                        message);
            break;
        default:
            FormatIntoF(header.data(), header.size(), "%sERROR in action number %d\nof %s for object %s:\n%s",
                        "", action, EventName(e.type, e.number), ObjectName(e.object), message);
            break;
    }
    return header.data();
}

// The form owns its text, and the old block is freed here. A pointer taken from Error_GetForm is
// therefore stale after the next error is displayed.
void SetFormText(const std::string& text, bool continueAllowed)
{
    VM_Free(g_errorForm.text);
    g_errorForm.text = VM_StrDup(text.c_str());
    g_errorForm.continueAllowed = continueAllowed;
}

// The message text of a thrown value: a struct's "message" member, the text of anything else.
std::string MessageOf(const RValue& value)
{
    uint32_t k = value.kind & KIND_MASK;
    if (k == VALUE_STRING) return RValue_StringText(&value);
    if (k == VALUE_OBJECT)
    {
        // Objects live on the main thread; nothing off it throws one.
        if (value.pObj == nullptr || !Quillfire_IsMainThread()) return "";
        const RValue* message = value.pObj->FindMember("message");
        return (message != nullptr && (message->kind & KIND_MASK) == VALUE_STRING)
                   ? RValue_StringText(message)
                   : "";
    }
    // Other values are primitives: their text never runs code or raises.
    RValue text;
    if (JS_ToString(&text, &value) != 0 || (text.kind & KIND_MASK) != VALUE_STRING) return "";
    return RValue_StringText(&text);
}
} // namespace

// ---- KQQFLException ------------------------------------------------------------------------------

KQQFLException::KQQFLException(const RValue& value)
{
    // The storage holds no value yet, so one must be constructed in it. Plain assignment would
    // first treat the raw bytes as an old value to release.
    RValue_CopyConstruct(reinterpret_cast<RValue*>(m_value), &value);
    // Taken once, at construction: a later change to the thrown struct's "message" member does not
    // alter it. The value above has to exist before it can be read.
    m_message = MessageOf(Value());
}

KQQFLException::KQQFLException(const std::string& message) : m_message(message)
{
    // An empty value is created first so that RValue_SetString works on an initialised one.
    RValue* value = ::new (m_value) RValue();
    RValue_SetString(value, message.c_str());
}

KQQFLException::KQQFLException(const KQQFLException& other)
    : std::exception(other), m_message(other.m_message)
{
    RValue_CopyConstruct(reinterpret_cast<RValue*>(m_value), &other.Value());
}

KQQFLException& KQQFLException::operator=(const KQQFLException& other)
{
    if (this != &other)
    {
        // Both sides hold live values here, so this is an assignment, not a construction as in the
        // copy constructor.
        Value() = other.Value();
        m_message = other.m_message;
    }
    return *this;
}

KQQFLException::~KQQFLException()
{
    // The member is only bytes to the compiler, which would not destroy the value in it. Without
    // this call, whatever the value owns would never be released.
    Value().~RValue();
}

RValue& KQQFLException::Value()
{
    // The value was created by placement new inside a byte array, so the cast pointer has to go
    // through std::launder before it may be used to reach it.
    return *std::launder(reinterpret_cast<RValue*>(m_value));
}

const RValue& KQQFLException::Value() const
{
    return *std::launder(reinterpret_cast<const RValue*>(m_value));
}

RValue* KQGetThrownValue(KQQFLException& exception)
{
    return &exception.Value();
}

const RValue* KQGetThrownValue(const KQQFLException& exception)
{
    return &exception.Value();
}

// ---- Quiet mode ----------------------------------------------------------------------------------

void Error_SetQuiet(bool quiet)
{
    // Affects the calling thread only and leaves the mark alone. There is no nesting count, so an
    // inner quiet section has to save Error_IsQuiet and put it back, or it would end the outer
    // one.
    g_TryMode = quiet;
}
bool Error_IsQuiet()
{
    return g_TryMode;
}
bool Error_IsMarked()
{
    return g_TryModeMarked;
}
void Error_ClearMarked()
{
    g_TryModeMarked = false;
}
void Error_SetMarked(bool marked)
{
    g_TryModeMarked = marked;
}

// ---- Raising -------------------------------------------------------------------------------------

void KQError(const char* format, ...)
{
    // The call returns normally here, and also when Error_Report shows the error instead of
    // throwing it. Callers must therefore be ready to go on after KQError, usually with a neutral
    // result. The message is not even formatted in quiet mode.
    if (g_TryMode)
    {
        g_TryModeMarked = true;
        return;
    }
    char message[kMessageSize];
    va_list args;
    va_start(args, format);
    FormatInto(message, sizeof(message), format, args);
    va_end(args);
    // The report, the error box and the exception struct are main-thread state.
    if (!Quillfire_IsMainThread()) throw KQQFLException(std::string(message));
    Error_Report(message, true, false);
}

void KQErrorText(const char* text)
{
    // Passing the text as an argument keeps a percent sign in it from being read as a format
    // directive.
    KQError("%s", text ? text : "");
}

namespace
{
// The platform layer raises its errors (out of memory, a bad job token) as script errors.
const bool kErrorRaiserInstalled = (ErrorRaiser_Install(KQErrorText), true);
} // namespace

void Error_SetNameHooks(const ErrorNameHooks& hooks)
{
    g_nameHooks = hooks;
}

ErrorNameHooks Error_GetNameHooks()
{
    return g_nameHooks;
}

void Error_SetInputClearHook(void (*clearInput)())
{
    g_inputClearHook.store(clearInput);
}

void Error_SetGameEndHook(void (*endGame)())
{
    g_gameEndHook.store(endGame);
}

void Error_SetMessageBoxHook(int32_t (*showMessage)(const char* caption, const char* message))
{
    g_messageBoxHook.store(showMessage);
}

// ---- The report ----------------------------------------------------------------------------------

namespace
{
// Where the running byte-code frame is: its line entry, line and "#line" name, and the action
// number its source name gives.
struct ByteCodeContext
{
    // The fields fill in stages: a null frame means that no byte code is running, and a frame with
    // a null entry means that no line is known for it.
    const VMState* frame = nullptr;
    const VMLineEntry* entry = nullptr;
    int32_t line = -1;
    std::string sourceName;
};

ByteCodeContext FindByteCodeContext()
{
    ByteCodeContext context;
    context.frame = VM_CurrentFrame;
    const VMState* s = context.frame;
    if (s == nullptr || s->lineInfo == nullptr) return context;
    context.entry = VM_FindLineEntry(s->lineInfo, s->currentInstruction);
    if (context.entry == nullptr) return context;
    char* name = nullptr;
    context.line = VM_GetLineInfo(context.entry, s->source, &name);
    // The name is handed over as a block that must be released with VM_Free, so it is copied into
    // the string first.
    if (name != nullptr)
    {
        context.sourceName = name;
        VM_Free(name);
    }
    return context;
}

// An object event's source is named "qfl_Object..." and ends with its action number.
bool ActionFromSourceName(const std::string& name, int32_t* action)
{
    constexpr size_t kPrefixLength = 10;
    if (name.compare(0, kPrefixLength, "qfl_Object") != 0) return false;
    size_t digits = name.size();
    // Walks back over the trailing digits but never into the prefix. "qfl_Object_door_12" stops in
    // front of the 1 and gives action 12.
    while (digits > kPrefixLength && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    // Without trailing digits the caller's number is left as it was, so Error_Report keeps the one
    // from the running event.
    if (digits == name.size()) return false;
    *action = std::atoi(name.c_str() + digits);
    return true;
}
} // namespace

void Error_Report(const char* message, bool abort, bool box)
{
    if (message == nullptr) message = "";
    // A running byte-code frame names its line; an object event's source names the action.
    const ByteCodeContext context = FindByteCodeContext();
    int32_t action = g_RunningEvent.action + 1;
    if (context.entry != nullptr) ActionFromSourceName(context.sourceName, &action);
    const char* frameName = context.frame != nullptr ? VM_CodeName(context.frame->code) : nullptr;

    // The stack trace, innermost first; the innermost function names the script, and its line is the
    // report's line (0 when it has none).
    std::vector<std::string> lines;
    const char* script = nullptr;
    int32_t line = 0;
    // Only the first record sets the script and line; the others just add their text to the trace.
    for (const StackTraceRecord* r = g_pStackTrace; r != nullptr; r = r->previous)
    {
        const char* name = Named(r->name, "unknown");
        if (script == nullptr)
        {
            script = name;
            if (r->line > 0) line = r->line;
        }
        std::string text = name;
        if (r->file != nullptr && r->line >= 0)
            text += " (" + std::string(FileBaseName(r->file)) + ":" + std::to_string(r->line) + ")";
        else if (r->line >= 0)
            text += " (line " + std::to_string(r->line) + ")";
        lines.push_back(std::move(text));
    }
    // A running byte-code frame gives the line (0 without line information), and its source name
    // stands for the script when no record names one.
    if (context.frame != nullptr)
    {
        // Points into the context's own string, which lives until the end of this function and so
        // outlasts each use below.
        if (script == nullptr && !context.sourceName.empty()) script = context.sourceName.c_str();
        // Replaces the line found in the trace records even when the frame has none, in which case
        // the result is 0.
        line = context.entry != nullptr && context.line > 0 ? context.line : 0;
    }

    ReportText longText;
    longText.Append("%s\n", ReportHeader(message, action).c_str());
    if (context.frame != nullptr)
    {
        const char* where = Named(script != nullptr ? script : frameName, "unknown");
        if (context.entry != nullptr)
            longText.Append(" at %s (line %d) - %s\n", where, context.line,
                            Named(VM_GetSourceLine(context.entry, context.frame->source), ""));
        else
            longText.Append("at %s\n", Named(frameName, "unknown"));
    }

    // On this path nothing is thrown and control returns to whoever raised the error. It is also
    // the only path on which the abort argument matters.
    if (box || !Code_Variable_MapExists())
    {
        Error_Show(longText.Text().c_str(), abort);
        return;
    }

    int32_t count = static_cast<int32_t>(lines.size());
    // An empty trace is passed on as a null pointer with a count of 0. Otherwise each line is
    // duplicated, because the vector and its strings go away when the throw leaves this function.
    char** stackLines = count > 0 ? static_cast<char**>(MEM_ALLOC(lines.size() * sizeof(char*))) : nullptr;
    for (int32_t i = 0; i < count; ++i)
        stackLines[i] = VM_StrDup(lines[static_cast<size_t>(i)].c_str());
    if (script == nullptr) script = frameName;
    // The global object stands in for whichever of the two the frame does not supply, or for both
    // when no frame is running.
    QFLObject* self = g_pGlobal;
    QFLObject* other = g_pGlobal;
    if (context.frame != nullptr)
    {
        if (context.frame->self != nullptr) self = context.frame->self;
        if (context.frame->other != nullptr) other = context.frame->other;
    }
    RValue exception;
    KQQFLException_Create(&exception, self, other, message, longText.Text().c_str(), Named(script, "unknown"),
                          line, stackLines, count);
    throw KQQFLException(exception);
}

void Error_Show(const char* text, bool abort)
{
    if (g_errorShown) return;
    if (text == nullptr) text = "";
    // The abort option makes each error final, whatever the caller asked for.
    bool end = abort || g_abortOption;
    if (!g_headless && g_displayEnabled)
    {
        // A final error ends the game whatever the display returns, even if a debugger took the
        // report. For the others the display decides: true after the message was shown, so the
        // game ends, and false when the debugger took it, so the game goes on. With no display, a
        // non-final error simply continues.
        if (end)
            Error_DisplayText(text, false);
        else
            end = Error_DisplayText(text, true);
    }
    if (void (*clearInput)() = g_inputClearHook.load()) clearInput();
    RValue& last = ErrorLast();
    last.Clear();
    RValue_SetString(&last, text);
    g_errorOccurred = true;
    // Quiet mode suppresses just this console line. The text and the occurred flag have been
    // stored already.
    if (!Error_IsQuiet()) g_ConsoleOutput.Output("ERROR!!! :: %s\n", text);
    if (end)
    {
        // Set before the hook runs, so an error raised while the game is shutting down returns at
        // the top instead of ending it a second time.
        g_errorShown = true;
        if (void (*endGame)() = g_gameEndHook.load()) endGame();
    }
}

bool Error_DisplayText(const char* text, bool continueAllowed)
{
    if (text == nullptr) text = "";
    // A rule, then the text line by line with CR/LF line ends and tabs as blanks.
    std::string laid = "\r\n";
    laid.append(kRuleLength, '_');
    laid += "\r\n";
    std::string current;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p == '\t')
            current.append(kTabBlanks, ' ');
        else if (*p == '\r' || *p == '\n')
        {
            laid += current;
            laid += "\r\n";
            current.clear();
            // A second line-end character is swallowed with the first, so "\r\n" counts as one
            // break. So does "\n\n", which means a blank line survives only from three in a row,
            // as in the room header.
            if (p[1] == '\r' || p[1] == '\n') ++p;
        }
        else
            current += *p;
    }
    // The last line has no line end of its own to add it in the loop.
    laid += current;
    // The form is filled before anyone sees the report, because the debugger hook and the message
    // box both read its copy of the text.
    SetFormText(laid, continueAllowed);
    // A connected debugger takes the report and the game goes on once it resumes.
    if (ErrorDebuggerHook debugger = g_errorDebuggerHook.load(); debugger != nullptr && debugger(g_errorForm.text))
        return false;
    ShowErrorMessage(g_errorForm.text);
    return true;
}

void Error_SetDebuggerHook(ErrorDebuggerHook hook)
{
    g_errorDebuggerHook.store(hook);
}

void ShowErrorMessage(const char* text)
{
    if (text == nullptr) text = "";
    g_ConsoleOutput.Output("Quillfire: %s\n", text);
    // Without an installed message box the text goes to the host log, so it is still recorded in
    // both places.
    if (int32_t(*showMessage)(const char*, const char*) = g_messageBoxHook.load())
        showMessage(nullptr, text);
    else
        host::Log_Write(text);
}

const ErrorForm& Error_GetForm()
{
    return g_errorForm;
}

bool Error_IsShown()
{
    return g_errorShown;
}
void Error_ClearShown()
{
    g_errorShown = false;
}

void Error_SetHeadless(bool headless)
{
    g_headless = headless;
}
void Error_SetDisplayEnabled(bool enabled)
{
    g_displayEnabled = enabled;
}
bool Error_IsDisplayEnabled()
{
    return g_displayEnabled;
}
void Error_SetAbortOption(bool abort)
{
    g_abortOption = abort;
}

bool Error_GetOccurred()
{
    return g_errorOccurred;
}
void Error_SetOccurred(bool occurred)
{
    g_errorOccurred = occurred;
}

const char* Error_GetLastText()
{
    // The pointer belongs to the stored value, so it should be used or copied before the next
    // error or Error_SetLastValue replaces it.
    return RValue_StringText(&ErrorLast());
}

void Error_SetLastValue(const RValue* value)
{
    RValue& last = ErrorLast();
    // Only strings are kept. A null pointer or a value of another kind clears the stored error.
    if (value != nullptr && (value->kind & KIND_MASK) == VALUE_STRING)
        last = *value;
    else
        last.Clear();
}
