// Exceptions, try and catch: the exception struct that script runtime errors carry, the thrown
// value of byte code with its internal built-ins, the game's unhandled-exception handler and what
// happens to an exception that nothing catches. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct RValue;
class QFLObject;

// out := a new exception struct: a plain struct of class "KQQFLException" with, in this order,
// "message", "longMessage", "script" (strings), "line" (real) and "stacktrace" (an array of
// strings, innermost first), each with attributes 0. Its prototype is a new class prototype
// "[[KQQFLException]]". The stack-trace lines (memory-manager texts) are taken over and freed; self
// and other are not stored.
void KQQFLException_Create(RValue* out, QFLObject* self, QFLObject* other, const char* message,
                           const char* longMessage, const char* script, int32_t line, char** stackLines,
                           int32_t count);

// True for an object value whose object is a struct of class "KQQFLException".
bool Exception_IsExceptionStruct(const RValue* value);

// The text that the uncaught-exception report shows for a value: for an exception struct its long
// message and stack trace between two lines of 92 '#', for any other value its text; cut at
// 102,399 bytes.
std::string Script_UncaughtReportText(const RValue* value);
// What happens to a value that nothing caught: the game's handler, when one is installed, is called
// with it and the process exits with the handler's result as a 32-bit integer; otherwise the report
// text goes to the error box (game-ending) and the process exits with status 1.
[[noreturn]] void Script_ReportUncaughtException(const RValue* value);

// The built-in `exception_unhandled_handler` (one argument): installs the game's unhandled-exception
// handler (a method, a function index, or undefined to remove it) and returns the previous one.
void F_ExceptionUnhandledHandler(RValue& result, QFLObject* self, QFLObject* other, int argc, RValue* args);
// The installed handler (undefined when none).
const RValue& Exception_GetUnhandledHandler();

// Makes a method value from a built-in or script index (what the built-in `method` does); false when
// the index names no function. Installed by the module that owns the function tables; until then
// no index names a function.
using MethodFromIndexHook = bool (*)(int32_t index, RValue* out);
void Exception_SetMethodFromIndexHook(MethodFromIndexHook hook);

// Byte code's thrown value and thrown flag.
const RValue& VM_GetThrownValue();
bool VM_IsThrowing();
// Thrown value := value (reference taken), thrown flag set.
void VM_SetThrownValue(const RValue& value);
// Unwinds to the innermost try record of the byte-code machine (VM_Try.cpp): the machine resumes
// there with the thrown value on top of the stack. When no machine state holds one, the thrown value
// goes to Exception_RaiseUnhandled.
void VM_UnwindToHandler();
// What a thrown value that no try record takes becomes: an exception struct is thrown again at
// engine level (KQQFLException), any other value raises "Unable to find a handler for exception
// %s\n" (with "%s\n" more for a struct's "callstack" member); a value without a text is dropped.
void Exception_RaiseUnhandled();
// The byte-code machine's catch of an engine-level exception that an enclosing try record takes:
// the value becomes the thrown value, the error marks are cleared, and the machine unwinds to it.
void VM_ThrowValue(const RValue& value);

// A new "Error" object in `out`: a struct of class "Error" with the prototype given (none when
// null), extensible, with the members "name" (the name), "message" (the first argument's text, ""
// without one) and "callstack" ("").
void JS_CreateErrorObject(const char* name, QFLObject* prototype, RValue* out, int32_t argc, const RValue* args);
// Raises the script error (KQError) with the text.
void JS_Error(const char* text);
// Throws an "Error" object named "ReferenceError" (no prototype) with the message, as "@@throw@@"
// throws its argument.
void JS_ThrowReferenceError(const char* message);

// The internal built-ins "@@throw@@" (one argument: throws it), "@@finish_catch@@" (ends a catch
// block) and "@@finish_finally@@" (ends a finally block; a value still in flight is thrown on and
// becomes the result).
void F_Throw(RValue& result, QFLObject* self, QFLObject* other, int argc, RValue* args);
void F_FinishCatch(RValue& result, QFLObject* self, QFLObject* other, int argc, RValue* args);
void F_FinishFinally(RValue& result, QFLObject* self, QFLObject* other, int argc, RValue* args);
// The internal built-ins "@@try_hook@@" (catch target, finally target: pushes a try record on the
// running byte-code function's frame) and "@@try_unhook@@" (pops the newest one, restoring self and
// other). Outside the byte-code machine they do nothing (VM_Try.cpp).
void F_TryHook(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
void F_TryUnhook(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
