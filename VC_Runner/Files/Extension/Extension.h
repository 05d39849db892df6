// The extension call tables and the calls through them. Every declared function of a package has a
// slot (its id; game code sees the call id id + 500000); the tables hold, per slot, how it is
// called (a native function of the external function table, or a method of the package's
// extension object), its native table index and its function record. The definition pass fills
// them once the EXTN chunk is read. Main thread.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;
struct ExtensionFunction;

constexpr int32_t EXTENSION_CALL_NONE = -1;
constexpr int32_t EXTENSION_CALL_NATIVE = 0;
constexpr int32_t EXTENSION_CALL_CLASS = 2;
// The class calls' marshalling arrays: more arguments than this are refused.
constexpr int32_t EXTENSION_MAX_CALL_ARGS = 16;

// Sizes the tables by the highest function id of the packages that are not the maker's (ids above
// EXTENSION_MAX_FUNCTION_ID are refused with a message, negative ids get no slot) and defines every
// function of their callable files: the native definition, then call kind class method.
void Extension_DefineFunctions();
// The highest slot; 0 with no functions.
int32_t Extension_MaxId();
// The slot's call kind; EXTENSION_CALL_NONE outside the tables.
int32_t Extension_CallKind(int32_t slot);
// The slot's function record, null when none.
const ExtensionFunction* Extension_SlotFunction(int32_t slot);
// Sets one slot's call kind and native index, growing the tables (the platform bridge's own
// functions, which no package declares).
void Extension_SetCall(int32_t slot, int32_t kind, int32_t nativeIndex);
// Forgets the call tables and the external function table.
void Extension_ClearFunctions();
// Forgets the call tables alone (their function records go with the package list).
void Extension_ResetCallTables();

// A call by call id from game code: slot = id - 500000; kind 0 goes to the native function of the
// slot's native index, kind 2 to the class call; a slot outside the tables or of another kind
// calls nothing and leaves the result as the caller gave it.
RValue* KQCallExtension(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, int32_t callId,
                        RValue** args);
// The same by slot with the argument values in one array (the byte-code machine's caller); false
// when nothing was called.
bool Extension_CallFunction(QFLObject* self, QFLObject* other, int32_t slot, int32_t argc, RValue* args,
                            RValue* result);
// A bound method value's call of an extension function: false when the slot is negative, above
// Extension_MaxId or of neither call kind.
bool Extension_CallById(QFLObject* self, QFLObject* other, int32_t slot, int32_t argc, RValue* args,
                        RValue* result);
// The class call of `slot`: the method of the package's extension object found by the function's
// external name. An out-of-range slot prints "Attempting to call extension function with invalid
// index %d with max %d\n" and leaves the result untouched; a call that reaches no method leaves
// real 0; more than 16 arguments are refused (logged, real 0).
void Extension_CallClassFunction(QFLObject* self, QFLObject* other, int32_t slot, int32_t argc, RValue* args,
                                 RValue* result);

// Runs every file's initialisation function at game start (a compiled script "qfl_Script_" + name
// first, else the package's function of that name); false, with the runtime error raised, when one
// is missing ("Could not locate initialization function %s") or its script fails.
bool Extension_Initialize();
// The same for the finalisation functions at game end ("Could not locate finalization function %s").
bool Extension_Finalize();
