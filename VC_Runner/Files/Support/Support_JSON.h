// JSON conversion of script values into json-c object trees. So far the direction the struct export
// of the object model needs: values become JSON nodes, with marker strings for what JSON cannot
// hold. The json_* built-ins, the parser direction and the data-structure forms come with the file
// family and build on this.
#pragma once

#include <cstdint>

struct RValue;
struct QFLArray;
struct json_object;

// A new json-c node for the value (null stands for JSON null); the caller owns it. `name` is the
// key the value sits under (may be null). Reals: NaN "@@nan$$", infinities "@@infinity$$" and
// "@@-infinity$$", others doubles; strings; arrays as JSON arrays and structs as JSON objects of
// their members (JS_StructToJSON), each null when it is being converted already; pointers as "%p"
// text; int32; int64 as an integer within -2147483647 .. 2147483646, else as a double when that
// is exact, else "@i64@<hex>$i64$"; bools; references as "@ref <type name>" with the index (for
// asset types the asset's name, "-1" while the engine has no assets of that type); anything else
// JSON null.
json_object* JSON_FromRValue(const char* name, const RValue* value);
// A JSON array of the array's elements in index order.
json_object* JSON_FromArray(QFLArray* array);
