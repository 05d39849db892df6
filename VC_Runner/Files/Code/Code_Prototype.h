// The shared prototypes of scripts: "___struct___", the prototype of every plain struct, and
// "[[Method]]", the prototype of every method object. Both are made once per process, kept as
// collector roots, and carry a native "toString" member (attributes 6): the struct text form and
// Method_ToString.
#pragma once

#include <cstdint>

class QFLObject;
struct RValue;

// Makes the object a plain struct: extensible, class name "Object", the plain-struct property hooks
// and the shared struct prototype (with the write barrier).
void Struct_InitPlain(QFLObject* object);
// The shared struct prototype "___struct___" (made on first use).
QFLObject* Struct_GetPrototype();
// The shared method prototype "[[Method]]" (made on first use).
QFLObject* Method_GetPrototype();
// The class prototype every instance shares, "[[Instance]]" (made on first use, without members).
QFLObject* Instance_GetPrototype();
// Gives both prototypes their native "toString" where the current name map does not know it (game
// start, before the scripts are bound: a restart makes a new name map).
void Script_AddPrototypeToStrings();
// Forgets the shared prototypes (the next use makes new ones) and takes them out of the
// collector's root set, so that a collection can free them once nothing refers to them.
void Script_ForgetPrototypes();
// The native "toString" of method objects: "function" followed by a space and the name of the
// method's script, or "function" alone when the method has none.
void Method_ToString(RValue* result, QFLObject* self, QFLObject* other, int32_t argc, RValue* args);
