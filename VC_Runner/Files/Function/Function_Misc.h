// The "Misc.." family: event dispatch, native functions and debug output, alarms, game speed and
// extension queries, debug events and the collector (this file), the struct and variable built-ins
// (Function_Struct.cpp), the deep clone (Function_Clone.cpp) and the dates (Function_Date.cpp).
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// The "Misc.." family's registration: the flex panels (Function_FlexPanel.h), event dispatch,
// native functions (not in sandboxed mode) and debug output, window_handle and window_device,
// alarms, game speed and extension queries, debug_event and the collector, the struct and variable
// built-ins, variable_clone, the GIF writer (Function_Gif.h), the dates, debug_get_callstack and the
// clipboard.
void InitMiscFunctions();
// Direct-call forms of event_inherited and event_user(n).
void QFL_event_inherited(QFLObject* self, QFLObject* other);
void QFL_event_user(QFLObject* self, QFLObject* other, int32_t n);
// The two groups alone (called by InitMiscFunctions).
void InitStructFunctions();
void InitCloneFunctions();

// Direct-call forms for compiled code: the bodies of variable_struct_set(target, name, value) and
// variable_struct_remove(target, name).
void QFL_variable_struct_set(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name,
                             const RValue* value);
void QFL_variable_struct_remove(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name);
