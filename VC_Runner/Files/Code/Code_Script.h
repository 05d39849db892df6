// The shared prototypes of scripts: "___struct___", the prototype of every plain struct, and
// "[[Method]]", the prototype of every method object. Both are made once per process and kept as
// collector roots.
#pragma once

class QFLObject;

// Makes the object a plain struct: extensible, class name "Object", the plain-struct property hooks
// and the shared struct prototype (with the write barrier).
void Struct_InitPlain(QFLObject* object);
// The shared struct prototype "___struct___" (made on first use).
QFLObject* Struct_GetPrototype();
// The shared method prototype "[[Method]]" (made on first use).
QFLObject* Method_GetPrototype();
