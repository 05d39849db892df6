// The internal built-ins: the entries of the built-in function table, named "@@...@@" (and a few
// hooks such as "$PRINT"), through which compiled code and byte code reach the object model: new,
// typeof, instanceof, delete, struct and array literals, accessor properties, static structs, the
// self, other and global objects, output and failure reports. Main thread only.
#pragma once

#include <cstdint>

class QFLObject;

// Appends the internal built-ins to the built-in function table, in this order (registered argument
// count in brackets):
//   "@@NewQFLObject@@" [0]  new for constructors: the constructor, then its arguments
//   "@@NewQFLArray@@" [0]   array literal: a new array holding the arguments in order
//   "@@This@@" [0]          self as an object value
//   "@@Global@@" [0]        the global object
//   "@@try_hook@@" [2], "@@try_unhook@@" [0], "@@throw@@" [1], "@@finish_catch@@" [0],
//   "@@finish_finally@@" [0]  byte-code try blocks and throw
//   "$PRINT" [1]            the argument's text to the console output, as it is
//   "$FAIL", "$ERROR", "ERROR", "testFailed" [1]  a script error whose message is the argument's text
//   "@@typeof@@" [1]        the type name of a value
//   "@@new@@" [1]           new for native functions: the function's construct hook
//   "@@delete@@" [1]        undefined
//   "exception_unhandled_handler" [1]  the game's unhandled-exception handler
//   "@@instanceof@@" [2]    (constructor, value): the constructor's has-instance hook
//   "@@Null@@" [0]          null
//   "@@NullObject@@" [0]    an object value without an object
//   "@@Other@@" [0]         other as an object value
//   "@@GetInstance@@" [1]   the object value of JS_FindInstance(self, other, argument as int32)
//   "@@GlobalScope@@" [0]   the global scope object: the global object
//   "@@NewObject@@" [0]     struct literal from name and value pairs (attributes 7); a last name
//                           without a value gets undefined
//   "@@NewProperty@@" [0]   accessor pair (setter, getter)
//   "@@CopyStatic@@" [1]    (script id): the running byte-code function's static struct (made when
//                           missing) takes the static struct of that script's code as prototype
//   "@@SetStatic@@" [1]     self's prototype := the running byte-code function's static struct
// The throw, finish and handler entries are the exception layer's (Code/Code_Exception); the try
// records belong to the byte-code machine (Code/VM_Try).
void JS_RegisterInternalFunctions();
