// Script runtime errors: the engine's exception, the printf-style function that raises a script
// error, the call-stack trace that compiled code keeps, the error report and the error box.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

struct RValue;
class QFLObject;

// ---- The engine-level exception ------------------------------------------------------------------

// The exception thrown for script errors and by script `throw`. It holds one value, the thrown value
// (copied with its reference): any value for a script throw; for a script runtime error an exception
// struct of class "KQQFLException" with the members message, longMessage, script, line and
// stacktrace. Its message text is worked out once, when it is made.
class KQQFLException : public std::exception
{
  public:
    // Holds a copy of the value.
    explicit KQQFLException(const RValue& value);
    // Holds a new string value with the text (a raised error off the main thread, where no
    // exception struct can be made).
    explicit KQQFLException(const std::string& message);
    KQQFLException(const KQQFLException& other);
    KQQFLException& operator=(const KQQFLException& other);
    ~KQQFLException() override;

    const char* what() const noexcept override { return m_message.c_str(); }
    // The message text: the "message" member of a thrown struct, the text of any other value.
    const std::string& Message() const { return m_message; }
    // The thrown value.
    RValue& Value();
    const RValue& Value() const;

  private:
    alignas(8) unsigned char m_value[16]; // the RValue
    std::string m_message;
};

// The value a compiled catch clause assigns to its catch variable.
RValue* KQGetThrownValue(KQQFLException& exception);
const RValue* KQGetThrownValue(const KQQFLException& exception);

// ---- Call-stack trace ----------------------------------------------------------------------------

// One per active compiled function call (and per built-in called through Script_Perform), kept in
// that call's own native frame.
struct StackTraceRecord
{
    StackTraceRecord* previous; // the caller's record
    const char* name;           // static text: "qfl_Script_..." / "qfl_Object_..." or a built-in's name
    int32_t line;               // the source line now running; -1 for built-ins
    const char* file;           // static text: the source file the line is in, or null
};

// The innermost record; null while no compiled code runs.
extern StackTraceRecord* g_pStackTrace;
// Forgets the whole stack trace (no function is running).
void Error_ClearStackTrace();

// Pushes a record for the life of the scope and pops it on every way out, exceptions included.
class StackTraceScope
{
  public:
    StackTraceScope(const char* name, int32_t line, const char* file = nullptr)
        : m_record{g_pStackTrace, name, line, file}
    {
        g_pStackTrace = &m_record;
    }
    ~StackTraceScope() { g_pStackTrace = m_record.previous; }
    StackTraceScope(const StackTraceScope&) = delete;
    StackTraceScope& operator=(const StackTraceScope&) = delete;
    // Compiled code stores the line before each statement.
    void SetLine(int32_t line) { m_record.line = line; }
    StackTraceRecord& Record() { return m_record; }

  private:
    StackTraceRecord m_record;
};

// ---- Raising -------------------------------------------------------------------------------------

// Raises a script error. In quiet-error mode it only marks the error and returns. Otherwise the
// message (cut at 1023 bytes) becomes an error report that is thrown as KQQFLException holding an
// exception struct; before the game's variables exist the report goes to the error box instead and
// this returns. Off the main thread nothing of the report can be built: the message alone is thrown
// (as a string value).
void KQError(const char* format, ...) __attribute__((format(printf, 1, 2)));
// KQError with `text` as the whole message, never as a format.
void KQErrorText(const char* text);

// Quiet-error mode (the try mode): while set, script errors are only marked. Thread-local, so that
// a worker's quiet scope never leaks into the main thread.
void Error_SetQuiet(bool quiet);
bool Error_IsQuiet();
// The error-marked flag, set by a script error raised in quiet mode.
bool Error_IsMarked();
void Error_ClearMarked();
void Error_SetMarked(bool marked);

// RAII: quiet mode for a scope (restores the previous mode).
class ErrorQuietScope
{
  public:
    ErrorQuietScope() : m_previous(Error_IsQuiet()) { Error_SetQuiet(true); }
    ~ErrorQuietScope() { Error_SetQuiet(m_previous); }
    ErrorQuietScope(const ErrorQuietScope&) = delete;
    ErrorQuietScope& operator=(const ErrorQuietScope&) = delete;

  private:
    bool m_previous;
};

// ---- What a report names -------------------------------------------------------------------------

// Event types with a report of their own.
constexpr int32_t RUNNING_EVENT_TIMELINE = 100000;  // a timeline moment
constexpr int32_t RUNNING_EVENT_SHADER = -1;        // shader compilation
constexpr int32_t RUNNING_EVENT_ROOM_CREATION = -2; // a room's creation code

// The current event context: kept by event dispatch (event type, number and object), timelines
// (type 100000, the time step and the timeline index), room start (type -2 and the room) and shader
// compilation (type -1, the shader's name and stage).
struct RunningEvent
{
    int32_t type = 0;    // event_type
    int32_t number = 0;  // event_number (timelines: the time step)
    int32_t action = 0;  // zero-based action number
    int32_t object = -1; // event_object (timelines: the timeline index)
    int32_t room = -1;   // the current room index
    const char* shaderName = nullptr;
    bool pixelShader = false; // set for a pixel-stage shader
};
extern RunningEvent g_RunningEvent;
void Error_SetRunningEvent(const RunningEvent& context);

// Sets the context for the life of the scope and restores the previous one.
class RunningEventScope
{
  public:
    explicit RunningEventScope(const RunningEvent& context) : m_saved(g_RunningEvent)
    {
        Error_SetRunningEvent(context);
    }
    ~RunningEventScope() { Error_SetRunningEvent(m_saved); }
    RunningEventScope(const RunningEventScope&) = delete;
    RunningEventScope& operator=(const RunningEventScope&) = delete;

  private:
    RunningEvent m_saved;
};

// The name look-ups a report uses, installed by the modules that own the names (Event_GetName,
// Object_GetName, Room_GetName, TimeLine_GetName). A null entry gives "<undefined>" (for an event:
// "<unknown>"), which is what the owners answer while they hold no records.
struct ErrorNameHooks
{
    const char* (*eventName)(int32_t type, int32_t number) = nullptr;
    const char* (*objectName)(int32_t index) = nullptr;
    const char* (*roomName)(int32_t index) = nullptr;
    const char* (*timelineName)(int32_t index) = nullptr;
};
void Error_SetNameHooks(const ErrorNameHooks& hooks);
ErrorNameHooks Error_GetNameHooks();

// What a shown report does outside the runtime, each installed by its owner when its module
// starts: the input module clears the input state, the frame ends the game (the pending room becomes
// the abort code), the platform layer shows its message box. Without an installer nothing is
// cleared or ended, and the message box's text goes to the host log.
void Error_SetInputClearHook(void (*clearInput)());
void Error_SetGameEndHook(void (*endGame)());
void Error_SetMessageBoxHook(int32_t (*showMessage)(const char* caption, const char* message));

// ---- Reports and the error box -------------------------------------------------------------------

// Builds the report of a message (null: empty). With `box`, or before the variable name map exists,
// shows it through Error_Show (with `abort`) and returns; otherwise throws KQQFLException holding a
// new exception struct.
void Error_Report(const char* message, bool abort, bool box);
// Shows a report once per run: unless a game-ending report was shown already, displays it (unless
// headless or display is off), records it in error_last/error_occurred, prints "ERROR!!! :: " and
// the text, and, when the game is to end, marks the report shown and sets the pending room code to
// -400.
void Error_Show(const char* text, bool abort);
// Lays the text out and shows it in the error box. True: end the game.
bool Error_DisplayText(const char* text, bool continueAllowed);
// The remote debugger's side of the report: given the laid-out text, true when a connected debugger
// took it (the game paused until it resumed). The debugger's module installs it.
using ErrorDebuggerHook = bool (*)(const char* text);
void Error_SetDebuggerHook(ErrorDebuggerHook hook);
// Prints "Quillfire: <text>" on the console output and shows the text in the platform message box.
void ShowErrorMessage(const char* text);

// The error form through which a report is shown: the laid-out text (null before the first) and
// whether the game may continue.
struct ErrorForm
{
    char* text = nullptr;
    bool continueAllowed = false;
};
const ErrorForm& Error_GetForm();

// The error-shown flag: set by a game-ending report; building the next run's command line clears it.
bool Error_IsShown();
void Error_ClearShown();

// Settings the error box reads: the engine runs headless (no display); error display (on by
// default, off after -noerrors until the options are reset); the game's abort-on-error option.
void Error_SetHeadless(bool headless);
void Error_SetDisplayEnabled(bool enabled);
bool Error_IsDisplayEnabled();
void Error_SetAbortOption(bool abort);

// The error state behind error_occurred and error_last.
bool Error_GetOccurred();
void Error_SetOccurred(bool occurred);
// The last shown report ("" while none).
const char* Error_GetLastText();
// Makes error_last hold the string record of `value` (one more reference); a value that is not a
// string leaves it empty.
void Error_SetLastValue(const RValue* value);
