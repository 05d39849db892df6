// The "Misc.." family: so far the struct and variable built-ins (Function_Struct.cpp) and the deep
// clone (Function_Clone.cpp).
#pragma once

struct RValue;
class QFLObject;

// The "Misc.." family's registration: the flex panels (Function_FlexPanel.h) first, the struct and variable built-ins, variable_clone, then
// debug_get_callstack.
void InitMiscFunctions();
// The two groups alone (called by InitMiscFunctions).
void InitStructFunctions();
void InitCloneFunctions();

// Direct-call forms for compiled code: the bodies of variable_struct_set(target, name, value) and
// variable_struct_remove(target, name).
void QFL_variable_struct_set(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name,
                             const RValue* value);
void QFL_variable_struct_remove(QFLObject* self, QFLObject* other, const RValue* target, const RValue* name);
