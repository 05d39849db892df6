// JSON conversion of script values, both ways, over json-c trees. Two flavours: script values
// (arrays become JSON arrays, structs JSON objects; json_stringify and json_parse), and data
// structures (a ds_map with the maps and lists its marked values name; json_encode, json_decode
// and the secure map files). What JSON cannot hold travels as marker strings:
//   "@@nan$$", "@@infinity$$", "@@-infinity$$"  reals
//   "@i64@<hex>$i64$"                           int64 values a double cannot hold exactly
//   "@ref <type name>(<payload>)"               references (asset name, or the index)
// Every conversion holds "DsMutex" while it reads or builds maps and lists.
#pragma once

#include <cstdint>
#include <string>

struct RValue;
struct QFLArray;
struct json_object;
class CDsMap;
class CDsList;

// Containers nested deeper than this are written as JSON null, so that every text written here is
// read back by the parser (whose nesting limit is one above it).
constexpr int32_t JSON_MAX_NESTING = 127;
// The parser's nesting limit.
constexpr int32_t JSON_PARSE_DEPTH = 128;

// A new json-c node for the value (null stands for JSON null); the caller owns it. `name` is the
// key the value sits under (may be null), handed to the filter. With a filter set its result is
// converted in place of the value. Values marked as a ds_map (kind bit 31) or a ds_list (bit 30)
// become the map's JSON object or the list's JSON array when the index names a live one not being
// converted already, else null. Reals: NaN and the infinities as their markers, others doubles;
// strings; arrays and structs (JS_StructToJSON), null where they recur; pointers as "%p" text;
// int32; int64 as an integer within -2147483647 .. 2147483646, else as a double when that is exact,
// else its marker; bools; references as "@ref" markers; anything else JSON null.
json_object* JSON_FromRValue(const char* name, const RValue* value);
// A JSON array of the array's elements in index order.
json_object* JSON_FromArray(QFLArray* array);
// A JSON object with the map's entries in its iteration order; keys that are not strings with a
// text are written as their text form.
json_object* JSON_FromDsMap(const CDsMap* map);
// Appends the text json-c prints, with the plain flags, of the value's JSON_FromRValue tree, written
// without building the tree (only marked maps and lists are built). False, nothing written, when a
// filter is set: its calls follow the tree.
bool JSON_WriteText(const RValue* value, std::string* out);

// The filter of the writer and the reviver and no-marker flag of the reader: each top-level call
// sets them and puts the previous ones back (JsonCallbackScope), so calls may nest. A callback
// that is null or not callable counts as none.
struct JsonCallbacks
{
    const RValue* filter = nullptr;
    const RValue* reviver = nullptr;
    bool noMarkers = false;
};
class JsonCallbackScope
{
  public:
    explicit JsonCallbackScope(const JsonCallbacks& callbacks);
    ~JsonCallbackScope();
    JsonCallbackScope(const JsonCallbackScope&) = delete;
    JsonCallbackScope& operator=(const JsonCallbackScope&) = delete;

  private:
    JsonCallbacks m_saved;
};

// *result becomes the value of the text: undefined for JSON null or a null text. False on a parse
// error, on text after the value (unless the trailing-text check is off), or off the main thread;
// JSON_LastParseError then tells why.
bool JSON_ParseText(RValue* result, const char* text);
const char* JSON_LastParseError();
// *result becomes the value of the node (objects as new plain structs, arrays as new arrays,
// marker strings as their values unless the no-marker flag is set), children before parents, each
// passed through the reviver when one is set.
void JSON_ToRValue(RValue* result, const char* name, json_object* node);

// The trailing-text check (on by default; the game options turn it off).
void JSON_SetTrailingCheck(bool on);
bool JSON_TrailingCheck();

// The asset directory's name of an asset (its type and index), null when it has none; installed by
// the asset directory. With none installed every asset is written as "-1".
using JsonAssetNamer = const char* (*)(int32_t index, int32_t assetType);
void JSON_SetAssetNamer(JsonAssetNamer namer);

// ---- The data-structure flavour -----------------------------------------------------------------
// For a live map, *text (freed first with MEM_FREE when not null) becomes a MEM_ALLOC copy of the
// map's JSON in json-c's spaced form; otherwise *text is left as it is.
void DsMap_ToJSONText(int32_t mapIndex, char** text);
// Parses the text. Not a JSON object: -1 and nothing changes. A negative index: a new map made from
// the object, and its index. A live map's index: the entries are added to it (keys present keep
// their values) and -1.
int32_t DsMap_FromJSONText(const char* text, int32_t mapIndex);
// A new map (in a new map slot) filled from the object; -1 when no slot could be had.
int32_t DsMap_CreateFromJSON(json_object* object);
// Adds the object's entries under string keys (keys present keep their values). Nested objects
// become new maps and arrays new lists, stored as reals carrying the map or list mark; booleans
// give 1 and 0, numbers reals (integers a double cannot hold exactly stay int64), strings follow
// the marker rules.
void DsMap_FillFromJSON(json_object* object, CDsMap* map);
// Appends the elements of the array (with a key: of the object's entry under that key) to the list.
void DsList_FillFromJSON(json_object* object, const char* key, CDsList* list);
