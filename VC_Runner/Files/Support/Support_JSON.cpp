/*
 * Converts between script values and JSON text in both directions. Writing goes either through a
 * json-c tree, where a filter callback may replace each value, or straight to text through
 * JsonTextWriter, which has to print what the tree would. Reading tries JsonDirectReader first
 * when there is no reviver, and falls back to a json-c tree for text that reader declines. Both
 * writers share the visited list and the nesting count, which turn cycles and too deep containers
 * into null. Values that JSON cannot spell travel as strings starting with "@". A second set of
 * functions fills and prints data-structure maps and lists, where nested containers become table
 * slots carrying a mark.
 */
#include "Support/Support_JSON.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <json-c/json.h>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Visited.h"
#include "Code/Code_Prototype.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/MainThread.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Container.h"
#include "Support/DS_List.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
// The filter, the reviver and the marker switch in force. JsonCallbackScope swaps them in and out;
// the callbacks are held as pointers, so the values behind them must outlive the scope.
JsonCallbacks g_JsonCallbacks;
// Points at fixed text that is not freed. JSON_ParseText sets it where it returns false and does
// not clear it on success, so it means something only right after a failure.
const char* g_JsonParseError = "";
// Consulted only after a json-c parse: the direct reader declines text with something left over,
// and so passes the decision on to that path.
bool g_JsonTrailingCheck = true;
JsonAssetNamer g_JsonAssetNamer = nullptr;
// Containers open on the writer's road.
thread_local int32_t t_JsonNesting = 0;

// An element's name, its index in decimal; only a callback sees it, so without one it stays "".
void JsonIndexName(char (&name)[16], int32_t index, const RValue* callback)
{
    name[0] = 0;
    if (callback != nullptr) std::snprintf(name, sizeof(name), "%d", index);
}

// Keeps a container in the visited list (and one level deeper) while it is converted.
class JsonVisitedScope
{
  public:
    explicit JsonVisitedScope(const void* p) : m_p(p)
    {
        // Listed before it is counted: if Code_VisitedAdd throws, the destructor does not run, and
        // the nesting count has not been raised yet.
        Code_VisitedAdd(p);
        ++t_JsonNesting;
    }
    ~JsonVisitedScope()
    {
        --t_JsonNesting;
        Code_VisitedRemove(m_p);
    }
    JsonVisitedScope(const JsonVisitedScope&) = delete;
    JsonVisitedScope& operator=(const JsonVisitedScope&) = delete;

  private:
    const void* m_p;
};

// The value of one node, its children converted (and revived) first.
void JsonNodeToValue(RValue* result, json_object* node);

// A container that may be written: not null, not on the road already, not too deep.
bool JsonCanEnter(const void* p)
{
    // Has to be asked before a JsonVisitedScope is made for the same pointer, which would
    // otherwise find itself. Because the scope takes the entry out again, a container held twice
    // side by side is written twice; only one that contains itself becomes null at the inner
    // place.
    return p != nullptr && !Code_IsVisited(p) && t_JsonNesting < JSON_MAX_NESTING;
}

json_object* JsonFromReal(double d)
{
    // JSON has no number for these, so they go out as marker strings, which JsonFromMarkerString
    // turns back into reals.
    if (std::isnan(d)) return json_object_new_string("@@nan$$");
    if (std::isinf(d)) return json_object_new_string(d > 0 ? "@@infinity$$" : "@@-infinity$$");
    return json_object_new_double(d);
}

// A double holds the int64 exactly (and converts back without overflow).
bool JsonInt64FitsDouble(int64_t v)
{
    const double d = static_cast<double>(v);
    // The range test has to come before the cast back, since casting 2^63 to int64 is undefined.
    // INT64_MAX rounds up to 2^63 and fails at the upper bound; 9007199254740993 rounds to
    // 9007199254740992 and fails the comparison.
    return d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 && static_cast<int64_t>(d) == v;
}

// Picks the plainest form that loses nothing: 5 stays an integer, 4294967296 becomes a double, and
// 9007199254740993, which no double holds, becomes "@i64@20000000000001$i64$". Of the three, the
// marked form is the one JSON_ToRValue reads back as an int64; the others come back as reals.
json_object* JsonFromInt64(int64_t v)
{
    if (v >= -2147483647LL && v <= 2147483646LL) return json_object_new_int64(v);
    if (JsonInt64FitsDouble(v)) return json_object_new_double(static_cast<double>(v));
    char text[48];
    // Negative numbers go out as their two's complement bits: -9007199254740993 is written as
    // ffdfffffffffffff, and the reader casts the bits back to signed.
    std::snprintf(text, sizeof(text), "@i64@%llx$i64$", static_cast<unsigned long long>(v));
    return json_object_new_string(text);
}

// The group byte of a reference type: 0x01 assets, 0x02 data structures, 0x04 runtime objects,
// 0x08 handles.
int32_t JsonTypeGroup(int32_t type)
{
    // For example, type 0x02000001 gives 2. The shift is done unsigned, so a set top bit is not
    // smeared downwards.
    return static_cast<int32_t>((static_cast<uint32_t>(type) >> 24) & 0xFF);
}

// The "@ref" marker text of a reference.
void JsonReferenceText(int64_t payload, StringBuilder* text)
{
    // The payload keeps the type in its upper half and the index in its lower: 0x0200000100000005
    // is type 0x02000001, index 5.
    const int32_t type = static_cast<int32_t>(static_cast<uint64_t>(payload) >> 32);
    const int32_t index = static_cast<int32_t>(payload & 0xFFFFFFFF);
    const int32_t group = JsonTypeGroup(type);
    StringBuilder_Append(text, "@ref ");
    StringBuilder_Append(text, Ref_TypeName(type));
    if (group == 0x01)
    {
        // Assets are written by name, which JsonParseRefMarker looks up again; the other groups
        // carry their index. A type of no known group gets no parentheses at all, and the reader
        // gives undefined for such a marker.
        const char* asset = g_JsonAssetNamer != nullptr ? g_JsonAssetNamer(index, type & 0xFFFF) : nullptr;
        StringBuilder_Append(text, "(");
        StringBuilder_Append(text, asset != nullptr ? asset : "-1");
        StringBuilder_Append(text, ")");
    }
    else if (group == 0x02 || group == 0x04 || group == 0x08)
    {
        StringBuilder_Append(text, "(");
        StringBuilder_AppendInt(text, index);
        StringBuilder_Append(text, ")");
    }
}

json_object* JsonFromReference(int64_t payload)
{
    StringBuilder text;
    JsonReferenceText(payload, &text);
    json_object* json = json_object_new_string(text.Text());
    // json-c has copied the text into the node, so the builder can let go of it here.
    StringBuilder_Free(&text);
    return json;
}

// The slot a marked value names (only numbers and references name one).
int32_t JsonMarkedSlot(const RValue* value)
{
    // Works on a copy with the mark bits masked off, so that the kind tests below see the plain
    // kind.
    RValue index = *value;
    index.kind &= KIND_MASK;
    if (!index.IsNumber() && index.kind != VALUE_REF) return -1;
    // An infinite or NaN slot has no integer to truncate to, so it gives -1 like the kinds that
    // name no slot.
    if (index.kind == VALUE_REAL) return std::isfinite(index.val) ? Real_TruncToInt32(index.val) : -1;
    if (index.kind == VALUE_REF) return static_cast<int32_t>(index.v64 & 0xFFFFFFFF);
    return RValue_ToInt32(&index);
}

// A JSON array of count elements, element(i) giving each value, each converted under its index.
template <typename Element> json_object* JsonArrayOf(int32_t count, Element element)
{
    json_object* json = json_object_new_array();
    for (int32_t i = 0; i < count; ++i)
    {
        char name[16];
        JsonIndexName(name, i, g_JsonCallbacks.filter);
        json_object* converted = nullptr;
        // A filter run for an element may throw. The half-built array is a C object with no
        // destructor, so it has to be released by hand before the exception goes on.
        try
        {
            converted = JSON_FromRValue(name, element(i));
        }
        catch (...)
        {
            json_object_put(json);
            throw;
        }
        // The array takes over the reference to converted. A null pointer is json-c's form of JSON
        // null, so an element without a JSON form still keeps its place and later indexes do not
        // shift.
        json_object_array_add(json, converted);
    }
    return json;
}

// Does not list the list as visited; JsonFromMarked does that before it calls.
json_object* JsonFromDsList(const CDsList* list)
{
    return JsonArrayOf(list->Size(), [list](int32_t i) { return list->GetItem(i); });
}

json_object* JsonFromMarked(const RValue* value)
{
    const int32_t slot = JsonMarkedSlot(value);
    if ((value->kind & DS_MARK_MAP) != 0)
    {
        const CDsMap* map = DsTable_Get(&g_DsMapTable, slot);
        // JSON_FromDsMap makes its own visited scope, so none is made here; a second one would
        // count the map as two levels. The list below has no such function and gets its scope in
        // this one.
        return JsonCanEnter(map) ? JSON_FromDsMap(map) : nullptr;
    }
    const CDsList* list = DsTable_Get(&g_DsListTable, slot);
    if (!JsonCanEnter(list)) return nullptr;
    JsonVisitedScope visited(list);
    return JsonFromDsList(list);
}

json_object* JsonFromPlainValue(const RValue* value)
{
    // The marks are tested before the kind: a marked value is also a number or a reference, and
    // slot 3 of the map table would otherwise be written as the number 3.
    if ((value->kind & DS_MARKS) != 0) return JsonFromMarked(value);
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            return JsonFromReal(value->val);
        case VALUE_STRING:
            return json_object_new_string(RValue_StringText(value));
        case VALUE_ARRAY:
        {
            if (!JsonCanEnter(value->pArray)) return nullptr;
            // The scope ends after the return expression has been evaluated, so the elements are
            // converted while the array is still listed, and one that leads back to it becomes
            // null.
            JsonVisitedScope visited(value->pArray);
            return JSON_FromArray(value->pArray);
        }
        case VALUE_PTR:
        {
            if (value->ptr == nullptr) return nullptr;
            char text[20];
            std::snprintf(text, sizeof(text), "%p", value->ptr);
            return json_object_new_string(text);
        }
        case VALUE_OBJECT:
        {
            if (!JsonCanEnter(value->pObj)) return nullptr;
            JsonVisitedScope visited(value->pObj);
            return JS_StructToJSON(value->pObj);
        }
        case VALUE_INT32:
            return json_object_new_int(value->v32);
        case VALUE_INT64:
            return JsonFromInt64(value->v64);
        case VALUE_BOOL:
            return json_object_new_boolean(value->v64 != 0);
        case VALUE_REF:
            return JsonFromReference(value->v64);
        default:
            return nullptr;
    }
}

bool JsonCallable(const RValue* callback)
{
    if (callback == nullptr) return false;
    const uint32_t kind = callback->kind & KIND_MASK;
    // A callback argument that was passed as undefined, null or unset counts as no callback, so
    // the fast paths stay open to it.
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL || kind == VALUE_UNSET) return false;
    return KQIsCallable(callback);
}

// result = callback(name, value) with self the global object.
void JsonCall(const RValue* callback, const char* name, RValue* value, RValue* result)
{
    RValue arguments[2];
    RValue_SetString(&arguments[0], name != nullptr ? name : "");
    arguments[1] = *value;
    RValue* pointers[2] = {&arguments[0], &arguments[1]};
    KQCallMethod(g_pGlobal, g_pGlobal, result, 2, callback, pointers);
}

// ---- The direct writer ---------------------------------------------------------------------------

// Writes a value as json-c prints, with the plain flags, the tree JsonFromPlainValue builds of it
// without a filter: the same members in the same order, reals in the same "%.17g" digits (".0" added
// to those without a point or an exponent), the same escapes, containers that recur or lie too deep
// as null. Marked maps and lists are built as their tree, whose print is appended.
class JsonTextWriter
{
  public:
    // The string is borrowed and appended to; what it already holds is kept.
    explicit JsonTextWriter(std::string* out) : m_out(out) {}

    void Value(const RValue* value)
    {
        if ((value->kind & DS_MARKS) != 0)
        {
            // Inside this writer the tree is built without a filter too, because JSON_WriteText
            // refuses to run while one is callable.
            Node(JsonFromMarked(value));
            return;
        }
        switch (value->kind & KIND_MASK)
        {
            case VALUE_REAL:
                Real(value->val);
                return;
            case VALUE_STRING:
                String(RValue_StringText(value));
                return;
            case VALUE_ARRAY:
                Array(value->pArray);
                return;
            case VALUE_PTR:
            {
                // Leaves the switch rather than the method, so that a null pointer is written by
                // the line at the end, as are the kinds without a JSON form.
                if (value->ptr == nullptr) break;
                char text[20];
                std::snprintf(text, sizeof(text), "%p", value->ptr);
                String(text);
                return;
            }
            case VALUE_OBJECT:
                Struct(value->pObj);
                return;
            case VALUE_INT32:
                Integer(value->v32);
                return;
            case VALUE_INT64:
                Int64(value->v64);
                return;
            case VALUE_BOOL:
                m_out->append(value->v64 != 0 ? "true" : "false");
                return;
            case VALUE_REF:
            {
                StringBuilder text;
                JsonReferenceText(value->v64, &text);
                String(text.Text());
                StringBuilder_Free(&text);
                return;
            }
            default:
                break;
        }
        m_out->append("null");
    }

  private:
    void Integer(int64_t v)
    {
        // The longest int64, -9223372036854775808, takes 20 characters. to_chars writes no
        // terminator, so the length comes from the end pointer.
        char text[24];
        const auto end = std::to_chars(text, text + sizeof(text), v).ptr;
        m_out->append(text, static_cast<size_t>(end - text));
    }

    void Real(double d)
    {
        if (std::isnan(d))
        {
            String("@@nan$$");
            return;
        }
        if (std::isinf(d))
        {
            String(d > 0 ? "@@infinity$$" : "@@-infinity$$");
            return;
        }
        Double(d);
    }

    // The digits of printf's "%.17g" (which to_chars gives with that precision), as json-c prints.
    void Double(double d)
    {
        char text[40];
        const auto end = std::to_chars(text, text + sizeof(text) - 2, d, std::chars_format::general, 17).ptr;
        const size_t length = static_cast<size_t>(end - text);
        m_out->append(text, length);
        // 3 prints as "3" and becomes "3.0", while 0.5 and 1e+300 stay as they are. Without the
        // suffix the readers would take the text for an integer, and a large one would come back
        // as an int64.
        if (std::memchr(text, '.', length) == nullptr && std::memchr(text, 'e', length) == nullptr)
            m_out->append(".0");
    }

    // Keeps the same limits and the same three forms as JsonFromInt64, and the two have to change
    // together: a number inside a marked map goes through that function, and one outside through
    // this.
    void Int64(int64_t v)
    {
        if (v >= -2147483647LL && v <= 2147483646LL)
            Integer(v);
        else if (JsonInt64FitsDouble(v))
            Double(static_cast<double>(v));
        else
        {
            char text[48];
            std::snprintf(text, sizeof(text), "@i64@%llx$i64$", static_cast<unsigned long long>(v));
            String(text);
        }
    }

    // A quoted string with json-c's escapes: the short ones, "\/" and "\u00xx" below a space.
    void String(const char* text)
    {
        static constexpr char kHex[] = "0123456789abcdef";
        m_out->push_back('"');
        // Bytes are copied in runs, run being the first one not yet written. For a/b the slash
        // sends out "a", then its escape, and the terminator sends out "b".
        const char* run = text;
        for (const char* p = text;; ++p)
        {
            // Read as unsigned, so that the bytes of UTF-8 text, 0x80 and up, pass the test below
            // and go out unchanged instead of counting as control characters.
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
            m_out->append(run, static_cast<size_t>(p - run));
            // Tested after the append, so the last run is written before the loop ends.
            if (c == 0) break;
            run = p + 1;
            switch (c)
            {
                case '\b':
                    m_out->append("\\b");
                    break;
                case '\n':
                    m_out->append("\\n");
                    break;
                case '\r':
                    m_out->append("\\r");
                    break;
                case '\t':
                    m_out->append("\\t");
                    break;
                case '\f':
                    m_out->append("\\f");
                    break;
                case '"':
                case '\\':
                case '/':
                    m_out->push_back('\\');
                    m_out->push_back(static_cast<char>(c));
                    break;
                default:
                {
                    const char escape[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    m_out->append(escape, sizeof(escape));
                    break;
                }
            }
        }
        m_out->push_back('"');
    }

    void Array(QFLArray* array)
    {
        if (!JsonCanEnter(array))
        {
            m_out->append("null");
            return;
        }
        JsonVisitedScope visited(array);
        m_out->push_back('[');
        // An array without an item block prints as [], as JSON_FromArray makes an empty array of
        // it; a null array was written as null above.
        if (array->items != nullptr)
            for (int32_t i = 0; i < array->length; ++i)
            {
                if (i > 0) m_out->push_back(',');
                Value(array->GetElement(i));
            }
        m_out->push_back(']');
    }

    void Struct(QFLObject* object)
    {
        if (!JsonCanEnter(object))
        {
            m_out->append("null");
            return;
        }
        JsonVisitedScope visited(object);
        m_out->push_back('{');
        // One flag serves the nested structs as well, since members are added to the innermost
        // open one. In {"a":{},"c":2} the empty inner struct leaves the flag true, and clearing it
        // after the value is what gives "c" its comma.
        m_first = true;
        // The visitor takes a plain function and a context pointer, so the lambda captures nothing
        // and gets the writer through the context.
        JS_StructForEachJSONMember(
            object,
            [](void* context, const char* name, const RValue* whole) {
                JsonTextWriter* writer = static_cast<JsonTextWriter*>(context);
                if (!writer->m_first) writer->m_out->push_back(',');
                writer->String(name);
                writer->m_out->push_back(':');
                writer->Value(whole);
                // A nested struct cleared the flag for itself; this one has a member now.
                writer->m_first = false;
            },
            this);
        m_out->push_back('}');
    }

    // The plain print of a node (null for none), which is freed.
    void Node(json_object* node)
    {
        if (node == nullptr)
        {
            m_out->append("null");
            return;
        }
        // The printed text belongs to the node, so it has to be appended before the node is
        // released.
        m_out->append(json_object_to_json_string_ext(node, JSON_C_TO_STRING_PLAIN));
        json_object_put(node);
    }

    std::string* m_out;
    bool m_first = true;
};

// ---- Reading -------------------------------------------------------------------------------------

void JsonParseRefMarker(RValue* result, const char* text)
{
    *result = RValue();
    // text is what follows "@ref ": a type name, then the payload in parentheses. Without an
    // opening parenthesis, or with a type name that is not known, the result stays undefined;
    // without a closing one the payload runs to the end.
    const char* open = std::strchr(text, '(');
    if (open == nullptr) return;
    const char* close = std::strchr(open + 1, ')');
    std::string typeName(text, static_cast<size_t>(open - text));
    std::string payload = close != nullptr ? std::string(open + 1, static_cast<size_t>(close - open - 1))
                                           : std::string(open + 1);
    const int32_t type = Ref_TypeFromName(typeName.c_str());
    if (type == -1) return;
    const int32_t group = JsonTypeGroup(type);
    // An asset that is not found still gives a reference of its type, with index -1, so the type
    // survives. The other groups give undefined instead.
    if (group == 0x01)
    {
        RValue found;
        int32_t index = -1;
        if (Code_AssetRefFromName(payload.c_str(), &found) && found.Kind() == VALUE_REF)
        {
            const int32_t foundType = static_cast<int32_t>(static_cast<uint64_t>(found.v64) >> 32);
            const int32_t foundIndex = static_cast<int32_t>(found.v64 & 0xFFFFFFFF);
            // The name may by now belong to an asset of another type; its index would mean
            // something else under this type, so it is not taken.
            if (foundType == type && Ref_IsValid(type, foundIndex)) index = foundIndex;
        }
        *result = RValue::MakeRef(type, index);
    }
    else if (group == 0x02 || group == 0x04 || group == 0x08)
    {
        const int32_t index = std::atoi(payload.c_str());
        // The number is a slot in the running program, and the structure or object that had it may
        // be gone since the text was written.
        if (Ref_IsValid(type, index)) *result = RValue::MakeRef(type, index);
    }
}

// A string node's value: its marker's value, or the string itself.
void JsonFromMarkerString(RValue* result, const char* text, size_t length, bool markers)
{
    // text has to be terminated at length, because the tests below compare with strcmp. A string
    // that starts with "@" but matches no marker falls through and is kept as ordinary text.
    if (markers && length > 0 && text[0] == '@')
    {
        if (std::strncmp(text, "@ref ", 5) == 0)
        {
            JsonParseRefMarker(result, text + 5);
            return;
        }
        // Head and tail are five characters each, so 11 asks for at least one between them and
        // keeps text + length - 5 behind the head.
        if (length >= 11 && std::strncmp(text, "@i64@", 5) == 0 && std::strcmp(text + length - 5, "$i64$") == 0)
        {
            unsigned long long bits = 0;
            // The hexadecimal scan stops by itself at the "$" of the tail.
            if (std::sscanf(text, "@i64@%llx", &bits) == 1)
            {
                *result = RValue::MakeInt64(static_cast<int64_t>(bits));
                return;
            }
        }
        if (std::strcmp(text, "@@nan$$") == 0)
        {
            *result = RValue::MakeReal(std::nan(""));
            return;
        }
        if (std::strcmp(text, "@@infinity$$") == 0)
        {
            *result = RValue::MakeReal(INFINITY);
            return;
        }
        if (std::strcmp(text, "@@-infinity$$") == 0)
        {
            *result = RValue::MakeReal(-INFINITY);
            return;
        }
    }
    // The length is passed on because a string node may hold a zero byte, where strlen would stop
    // short.
    RValue_SetStringLength(result, text, static_cast<int64_t>(length));
}

void JsonToStruct(RValue* result, json_object* node)
{
    // Built in a local and handed over when complete: if a reviver throws half-way, result is
    // still the undefined value JSON_ToRValue put there.
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    object->m_className = "___struct___";
    json_object_object_foreach(node, key, child)
    {
        RValue member;
        JSON_ToRValue(&member, key, child);
        object->SetMemberValue(key, &member, 0);
    }
    *result = made;
}

void JsonToArray(RValue* result, json_object* node)
{
    RValue made;
    RValue_SetArray(&made, Array_Create());
    const int32_t count = static_cast<int32_t>(json_object_array_length(node));
    // Runs from the last element to the first, and so does the reviver: for [7,8,9] it is called
    // with "2", then "1", then "0". JsonDirectReader::Array sets its elements in the same order.
    for (int32_t i = count - 1; i >= 0; --i)
    {
        char name[16];
        JsonIndexName(name, i, g_JsonCallbacks.reviver);
        RValue element;
        JSON_ToRValue(&element, name, json_object_array_get_idx(node, static_cast<size_t>(i)));
        Array_SetElement(&made, &element, nullptr, i);
    }
    *result = made;
}

// ---- The data-structure flavour ----------------------------------------------------------------

// The value a JSON node gives inside a map or a list.
void JsonDsValue(RValue* out, json_object* node)
{
    *out = RValue();
    // json-c represents JSON null as a null node, for which this call answers json_type_null; the
    // value then stays undefined.
    switch (json_object_get_type(node))
    {
        case json_type_null:
            break;
        case json_type_object:
        {
            *out = RValue::MakeReal(DsMap_CreateFromJSON(node));
            out->kind |= DS_MARK_MAP;
            break;
        }
        case json_type_array:
        {
            // Held from the slot's allocation until the list is filled, so other users of the
            // tables that take the lock do not meet a half-made list.
            DsMutexScope lock;
            const int32_t slot = DS_AllocListSlot();
            if (slot < 0) break;
            CDsList* list = new CDsList;
            // The list is put in its slot before it is filled, since nested arrays and objects
            // allocate slots of their own meanwhile.
            g_DsListTable.items[slot] = list;
            DsList_FillFromJSON(node, nullptr, list);
            *out = RValue::MakeReal(slot);
            // The mark is what tells a slot from a plain number: JsonFromMarked needs it to write
            // the nested list back as an array.
            out->kind |= DS_MARK_LIST;
            break;
        }
        // Booleans become the reals 1 and 0 here, whereas JsonNodeToValue keeps them as booleans.
        case json_type_boolean:
            *out = RValue::MakeReal(json_object_get_boolean(node) ? 1.0 : 0.0);
            break;
        case json_type_double:
            *out = RValue::MakeReal(json_object_get_double(node));
            break;
        case json_type_int:
        {
            // The 64-bit reading: the 32-bit one clamps beyond its range.
            const int64_t v = json_object_get_int64(node);
            *out = JsonInt64FitsDouble(v) ? RValue::MakeReal(static_cast<double>(v)) : RValue::MakeInt64(v);
            break;
        }
        case json_type_string:
            // Markers are read here whatever the noMarkers setting says.
            JsonFromMarkerString(out, json_object_get_string(node),
                                 static_cast<size_t>(json_object_get_string_len(node)), true);
            break;
    }
}

// ---- The direct reader --------------------------------------------------------------------------

// Reads plain JSON straight into script values, the values json-c's tree converts to, without the
// tree: strings of printable ASCII with the short escapes, numbers of the strict grammar that
// convert exactly, lower-case literals, containers up to kJsonDirectDepth deep, white space of
// space, tab, CR and LF, and nothing after the value but such space. Read() answers false for any
// other text, which json-c then reads (it accepts more, and it words the errors); what was built
// by then is garbage. Only for a parse without a reviver: the reviver's calls follow json-c's tree.
constexpr int32_t kJsonDirectDepth = 64;

// m_at is the cursor. A method that succeeds leaves it just past what it read; one that fails
// leaves it anywhere, because the failure is passed up to Read and the whole attempt is dropped.
// The text is borrowed and must outlive the reader.
class JsonDirectReader
{
  public:
    JsonDirectReader(const char* text, bool markers) : m_at(text), m_markers(markers) {}

    bool Read(RValue* result)
    {
        SkipSpace();
        // Empty text is declined as well, so that json-c gets to word the error.
        if (*m_at == 0 || !Value(result, 0)) return false;
        SkipSpace();
        return *m_at == 0;
    }

  private:
    void SkipSpace()
    {
        while (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')
            ++m_at;
    }

    // Whether the value just read ends where json-c's token would: at space, a separator or the end.
    bool AtValueEnd() const
    {
        // Sends text such as 12x or truely to json-c instead of accepting the part that fits.
        const char c = *m_at;
        return c == 0 || c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ',' || c == ']' || c == '}';
    }

    bool Literal(const char* word, size_t length)
    {
        // strncmp stops at the terminator, so a text that ends in the middle of the word is not
        // read past its end.
        if (std::strncmp(m_at, word, length) != 0) return false;
        m_at += length;
        return AtValueEnd();
    }

    bool Value(RValue* out, int32_t depth)
    {
        switch (*m_at)
        {
            case '{':
                return Object(out, depth + 1);
            case '[':
                return Array(out, depth + 1);
            case '"':
            {
                size_t length = 0;
                const char* text = String(&length);
                if (text == nullptr) return false;
                JsonFromMarkerString(out, text, length, m_markers);
                return true;
            }
            case 't':
                *out = RValue::MakeBool(true);
                // out is set before the word has been checked; when it does not match,
                // JSON_ParseText resets the result before it goes on to json-c.
                return Literal("true", 4);
            case 'f':
                *out = RValue::MakeBool(false);
                return Literal("false", 5);
            case 'n':
                *out = RValue();
                return Literal("null", 4);
            default:
                return Number(out);
        }
    }

    // The string at the quote, its bytes in m_text (terminated) or, without escapes and markers,
    // in place; null for a string the reader leaves to json-c.
    const char* String(size_t* length)
    {
        // A first pass finds the closing quote and vets the bytes; a second one, made only when
        // needed, copies and resolves the escapes.
        const char* start = ++m_at;
        bool escaped = false;
        for (;; ++m_at)
        {
            const unsigned char c = static_cast<unsigned char>(*m_at);
            if (c == '"') break;
            // Also catches the terminator, so an unclosed string ends here. Bytes from 0x7F up are
            // left to json-c.
            if (c < 0x20 || c >= 0x7F) return nullptr;
            if (c == '\\')
            {
                escaped = true;
                // Steps over the escaped character, so that an escaped quote does not end the
                // string.
                ++m_at;
                if (std::strchr("\"\\/bfnrt", *m_at) == nullptr || *m_at == 0) return nullptr;
            }
        }
        const char* end = m_at++;
        *length = static_cast<size_t>(end - start);
        // The text returned in place is followed by its quote, not by a terminator, so callers
        // have to use the length. A possible marker is copied because JsonFromMarkerString needs
        // it terminated.
        if (!escaped && !(m_markers && *start == '@')) return start;
        // One buffer serves all strings: the pointer returned from it holds until the next call,
        // and callers use the text up before they read on.
        m_text.clear();
        for (const char* c = start; c < end; ++c)
        {
            if (*c != '\\')
            {
                m_text.push_back(*c);
                continue;
            }
            switch (*++c)
            {
                case 'b': m_text.push_back('\b'); break;
                case 'f': m_text.push_back('\f'); break;
                case 'n': m_text.push_back('\n'); break;
                case 'r': m_text.push_back('\r'); break;
                case 't': m_text.push_back('\t'); break;
                default: m_text.push_back(*c); break;
            }
        }
        *length = m_text.size();
        return m_text.c_str();
    }

    // json-c's reading of a number: an integer as int64 (a real within the 32-bit range, as the tree
    // converts it), one with a fraction or exponent as the closest double.
    bool Number(RValue* out)
    {
        const char* start = m_at;
        if (*m_at == '-') ++m_at;
        // After a leading zero no further digit is taken, so 01 fails at the AtValueEnd test and
        // goes to json-c.
        if (*m_at == '0')
            ++m_at;
        else if (*m_at >= '1' && *m_at <= '9')
            while (*m_at >= '0' && *m_at <= '9')
                ++m_at;
        else
            return false;
        bool whole = true;
        if (*m_at == '.')
        {
            whole = false;
            if (*++m_at < '0' || *m_at > '9') return false;
            while (*m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        if (*m_at == 'e' || *m_at == 'E')
        {
            whole = false;
            ++m_at;
            if (*m_at == '+' || *m_at == '-') ++m_at;
            if (*m_at < '0' || *m_at > '9') return false;
            while (*m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        if (!AtValueEnd()) return false;
        if (whole)
        {
            const bool negative = *start == '-';
            const char* digits = start + (negative ? 1 : 0);
            // Any 18-digit number is below the int64 limit of 9223372036854775807, so the loop
            // below cannot overflow; longer ones are left to json-c.
            if (m_at - digits > 18) return false;
            int64_t v = 0;
            for (const char* d = digits; d < m_at; ++d)
                v = v * 10 + (*d - '0');
            // Negated as an integer, so -0 gives plain 0; -0.0 takes the path below and keeps its
            // sign.
            if (negative) v = -v;
            *out = v > -2147483648LL && v < 2147483648LL ? RValue::MakeReal(static_cast<double>(v)) : RValue::MakeInt64(v);
            return true;
        }
        double d = 0;
        const std::from_chars_result read = std::from_chars(start, m_at, d);
        // A number out of a double's range, such as 1e999, reports an error here and is left to
        // json-c.
        if (read.ec != std::errc() || read.ptr != m_at) return false;
        *out = RValue::MakeReal(d);
        return true;
    }

    bool Object(RValue* out, int32_t depth)
    {
        // The outermost container has depth 1, so 64 nested ones are read here and a 65th sends
        // the whole text to json-c.
        if (depth > kJsonDirectDepth) return false;
        ++m_at;
        RValue made;
        QFLObject* object = RValue_NewStruct(&made);
        Struct_InitPlain(object);
        object->m_className = "___struct___";
        SkipSpace();
        if (*m_at == '}')
        {
            ++m_at;
            *out = made;
            return true;
        }
        std::string key;
        for (;;)
        {
            // Also turns away a comma before the closing brace, as in {"a":1,}.
            if (*m_at != '"') return false;
            size_t length = 0;
            const bool markers = m_markers;
            m_markers = false; // a key is never a marker: its text is kept in place or in m_text
            const char* text = String(&length);
            m_markers = markers;
            if (text == nullptr) return false;
            // Copied because reading the member's value may reuse m_text, and because text kept in
            // place has no terminator for the call that sets the member.
            key.assign(text, length);
            SkipSpace();
            // The cursor may step past the terminator here, but returning false ends the read
            // before it is looked at again.
            if (*m_at++ != ':') return false;
            SkipSpace();
            RValue member;
            if (!Value(&member, depth)) return false;
            object->SetMemberValue(key.c_str(), &member, 0);
            SkipSpace();
            if (*m_at == '}') break;
            if (*m_at++ != ',') return false;
            SkipSpace();
        }
        ++m_at;
        *out = made;
        return true;
    }

    // The elements are gathered first and set from the last, as the tree's conversion sets them.
    bool Array(RValue* out, int32_t depth)
    {
        if (depth > kJsonDirectDepth) return false;
        ++m_at;
        // Nested arrays share m_elements as a stack, each owning the part from its base up. In
        // [1,[2,3],4] the inner array starts at 1, gathers 2 and 3, and cuts back to 1; the outer
        // one then adds it as element 1 and 4 as element 2.
        const size_t base = m_elements.size();
        SkipSpace();
        if (*m_at != ']')
            for (;;)
            {
                // A local, not a slot of m_elements, because a nested array may make the vector
                // grow and move while this value is being read.
                RValue element;
                if (!Value(&element, depth)) return false;
                m_elements.push_back(element);
                SkipSpace();
                if (*m_at == ']') break;
                if (*m_at++ != ',') return false;
                SkipSpace();
            }
        ++m_at;
        RValue made;
        RValue_SetArray(&made, Array_Create());
        // The test comes before the decrement, so an empty array sets nothing and the unsigned
        // index is not used below base.
        for (size_t i = m_elements.size(); i-- > base;)
            Array_SetElement(&made, &m_elements[i], nullptr, static_cast<int32_t>(i - base));
        m_elements.resize(base);
        *out = made;
        return true;
    }

    const char* m_at;
    bool m_markers;
    std::string m_text;
    std::vector<RValue> m_elements;
};

// A null return with json_tokener_success is the JSON value null, so a caller has to look at the
// error as well as at the node.
json_object* JsonParseWhole(const char* text, enum json_tokener_error* error, size_t* end)
{
    json_tokener* tokener = json_tokener_new_ex(JSON_PARSE_DEPTH);
    if (tokener == nullptr)
    {
        *error = json_tokener_error_size; // no tokener: out of memory
        *end = 0;
        return nullptr;
    }
    // -1: the whole text and its terminator, which ends a number at the end of the text.
    json_object* node = json_tokener_parse_ex(tokener, text, -1);
    *error = json_tokener_get_error(tokener);
    // A text that ends inside a value is an error, not a wait for more.
    if (node == nullptr && *error == json_tokener_continue) *error = json_tokener_error_parse_eof;
    *end = json_tokener_get_parse_end(tokener);
    // The error and the end were read from the tokener first; the node has a reference of its own
    // and outlives it.
    json_tokener_free(tokener);
    return node;
}
} // namespace

// ---- Writing ------------------------------------------------------------------------------------

JsonCallbackScope::JsonCallbackScope(const JsonCallbacks& callbacks) : m_saved(g_JsonCallbacks)
{
    g_JsonCallbacks = callbacks;
}

JsonCallbackScope::~JsonCallbackScope()
{
    // Restores what was in force before, also when an exception leaves the scope, so scopes can be
    // nested.
    g_JsonCallbacks = m_saved;
}

void JSON_SetTrailingCheck(bool on)
{
    g_JsonTrailingCheck = on;
}

bool JSON_TrailingCheck()
{
    return g_JsonTrailingCheck;
}

void JSON_SetAssetNamer(JsonAssetNamer namer)
{
    g_JsonAssetNamer = namer;
}

json_object* JSON_FromArray(QFLArray* array)
{
    // A missing array gives [] rather than null. No visited entry is made here: JsonFromPlainValue
    // lists the array before it calls.
    if (array == nullptr || array->items == nullptr) return json_object_new_array();
    return JsonArrayOf(array->length, [array](int32_t i) { return array->GetElement(i); });
}

json_object* JSON_FromDsMap(const CDsMap* map)
{
    DsMutexScope lock;
    JsonVisitedScope visited(map);
    json_object* json = json_object_new_object();
    for (const DsMapEntry* entry = map->FindFirst(); entry != nullptr; entry = map->FindNext(&entry->key))
    {
        // A string key lends its own text; any other key is turned into text in a new block, which
        // owned remembers so that it can be freed on both ways out.
        const char* text = (entry->key.kind & KIND_MASK) == VALUE_STRING ? RValue_StringTextOrNull(&entry->key)
                                                                          : nullptr;
        char* owned = nullptr;
        if (text == nullptr)
        {
            int32_t capacity = 64;
            size_t length = 0;
            owned = RValue_ToNewText(&entry->key, &capacity, &length);
            text = owned != nullptr ? owned : "";
        }
        json_object* value = nullptr;
        try
        {
            value = JSON_FromRValue(text, &entry->value);
        }
        catch (...)
        {
            MEM_FREE(owned);
            json_object_put(json);
            throw;
        }
        // json-c copies the name and takes over the value, so owned can be freed next. Two keys
        // with the same text, say a string and a number, end as one member with the later value.
        json_object_object_add(json, text, value);
        MEM_FREE(owned);
    }
    return json;
}

json_object* JSON_FromRValue(const char* name, const RValue* value)
{
    if (JsonCallable(g_JsonCallbacks.filter))
    {
        RValue copy = *value;
        RValue filtered;
        JsonCall(g_JsonCallbacks.filter, name, &copy, &filtered);
        DsMutexScope lock;
        // Goes to JsonFromPlainValue, not back here, so the filter is not run again on its own
        // answer. The children do come back through this function: the filter sees a container
        // first, and then the members of whatever it returned.
        return JsonFromPlainValue(&filtered);
    }
    DsMutexScope lock;
    return JsonFromPlainValue(value);
}

bool JSON_WriteText(const RValue* value, std::string* out)
{
    // On false, out has not been touched, and the caller has to build the tree with
    // JSON_FromRValue instead.
    if (JsonCallable(g_JsonCallbacks.filter)) return false;
    DsMutexScope lock;
    JsonTextWriter(out).Value(value);
    return true;
}

// ---- Reading ------------------------------------------------------------------------------------

const char* JSON_LastParseError()
{
    return g_JsonParseError;
}

bool JSON_ParseText(RValue* result, const char* text)
{
    *result = RValue();
    if (!Quillfire_IsMainThread())
    {
        // Parsing builds structs and arrays, which only the main thread may make.
        g_JsonParseError = "JSON can only be parsed on the main thread";
        return false;
    }
    // No text counts as success with an undefined result, not as an error.
    if (text == nullptr) return true;
    if (!JsonCallable(g_JsonCallbacks.reviver))
    {
        DsMutexScope lock;
        // Whatever a declined read had already put in the result is replaced before json-c starts.
        if (JsonDirectReader(text, !g_JsonCallbacks.noMarkers).Read(result)) return true;
        *result = RValue();
    }
    enum json_tokener_error error = json_tokener_success;
    size_t end = 0;
    json_object* node = JsonParseWhole(text, &error, &end);
    if (node != nullptr)
    {
        const size_t length = std::strlen(text);
        // The parse was given the terminator as well, so the end is held within the text before
        // text[at] is read.
        size_t at = end < length ? end : length;
        while (at < length && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // With the check on, "{} " passes and "{} x" fails; with it off, the value is kept and the
        // rest is ignored.
        if (g_JsonTrailingCheck && at < length)
        {
            json_object_put(node);
            g_JsonParseError = "extra characters at the end of JSON";
            return false;
        }
        // A reviver may throw, and the tree would then be left without an owner, so it is released
        // before the exception goes on.
        try
        {
            JSON_ToRValue(result, "", node);
        }
        catch (...)
        {
            json_object_put(node);
            throw;
        }
        json_object_put(node);
        return true;
    }
    // Reached without a node, which is either an error or the text null; the latter returns true
    // and leaves the result undefined.
    if (error != json_tokener_success)
    {
        // json_tokener_error_size is not a parse error here but JsonParseWhole's sign that it got
        // no tokener.
        g_JsonParseError = error == json_tokener_error_size ? "out of memory" : json_tokener_error_desc(error);
        return false;
    }
    return true;
}

void JSON_ToRValue(RValue* result, const char* name, json_object* node)
{
    *result = RValue();
    JsonNodeToValue(result, node);
    // The reviver runs without "DsMutex": it is script code.
    if (JsonCallable(g_JsonCallbacks.reviver))
    {
        // The answer replaces the value whatever it is. If it is undefined, the parent still sets
        // the member or element to it and does not leave it out.
        RValue revived;
        JsonCall(g_JsonCallbacks.reviver, name, result, &revived);
        *result = revived;
    }
}

namespace
{
void JsonNodeToValue(RValue* result, json_object* node)
{
    DsMutexScope lock;
    switch (json_object_get_type(node))
    {
        // Nothing to do: JSON_ToRValue has already made the result undefined.
        case json_type_null:
            break;
        case json_type_boolean:
            *result = RValue::MakeBool(json_object_get_boolean(node) != 0);
            break;
        case json_type_double:
            *result = RValue::MakeReal(json_object_get_double(node));
            break;
        case json_type_int:
        {
            const int64_t v = json_object_get_int64(node);
            // The same limits as in JsonDirectReader::Number, or a number's kind would depend on
            // which reader took the text. 2147483647 becomes a real, while 2147483648 and
            // -2147483648 become int64.
            if (v > -2147483648LL && v < 2147483648LL)
                *result = RValue::MakeReal(static_cast<double>(v));
            else
                *result = RValue::MakeInt64(v);
            break;
        }
        case json_type_object:
            JsonToStruct(result, node);
            break;
        case json_type_array:
            JsonToArray(result, node);
            break;
        case json_type_string:
            JsonFromMarkerString(result, json_object_get_string(node),
                                 static_cast<size_t>(json_object_get_string_len(node)), !g_JsonCallbacks.noMarkers);
            break;
    }
}
} // namespace

// ---- The data-structure flavour ----------------------------------------------------------------

void DsMap_ToJSONText(int32_t mapIndex, char** text)
{
    DsMutexScope lock;
    const CDsMap* map = DsTable_Get(&g_DsMapTable, mapIndex);
    // For a slot without a map, *text is left as it was.
    if (map == nullptr) return;
    json_object* json = nullptr;
    {
        // Empty callbacks keep a filter that happens to be in force out of this print; the scope
        // ends as soon as the tree is built.
        JsonCallbackScope plain(JsonCallbacks{});
        json = JSON_FromDsMap(map);
    }
    const char* printed = json_object_to_json_string_ext(json, JSON_C_TO_STRING_SPACED);
    const size_t length = std::strlen(printed);
    // The printed text lives in the node, so it is copied before the node is released. The old
    // *text is freed next and so has to be null or a block from MEM_ALLOC.
    char* copy = static_cast<char*>(MEM_ALLOC(length + 1));
    std::memcpy(copy, printed, length + 1);
    json_object_put(json);
    MEM_FREE(*text);
    *text = copy;
}

// Returns the slot of a new map when mapIndex is negative. Filling an existing map returns -1 too,
// so -1 is not a sign of failure in that case.
int32_t DsMap_FromJSONText(const char* text, int32_t mapIndex)
{
    if (text == nullptr) return -1;
    json_object* json = json_tokener_parse(text);
    if (json == nullptr) return -1;
    int32_t made = -1;
    if (json_object_get_type(json) == json_type_object)
    {
        if (mapIndex < 0)
            made = DsMap_CreateFromJSON(json);
        else
        {
            DsMutexScope lock;
            if (CDsMap* map = DsTable_Get(&g_DsMapTable, mapIndex)) DsMap_FillFromJSON(json, map);
        }
    }
    json_object_put(json);
    return made;
}

int32_t DsMap_CreateFromJSON(json_object* object)
{
    // The calls below take the same lock again on this thread, so it has to be one that can be
    // entered more than once.
    DsMutexScope lock;
    const int32_t slot = DS_AllocMapSlot();
    if (slot < 0) return -1;
    CDsMap* map = new CDsMap;
    // Stored before it is filled: nested objects come back through this function and allocate
    // their own slots while this map is still being built.
    g_DsMapTable.items[slot] = map;
    DsMap_FillFromJSON(object, map);
    return slot;
}

void DsMap_FillFromJSON(json_object* object, CDsMap* map)
{
    if (json_object_get_type(object) != json_type_object) return;
    DsMutexScope lock;
    json_object_object_foreach(object, key, child)
    {
        RValue name;
        RValue_SetString(&name, key);
        RValue value;
        JsonDsValue(&value, child);
        // A value that was not added may be a map or list JsonDsValue has just made; nothing else
        // holds its slot, so it is destroyed here.
        if (!map->Add(&name, &value)) DS_DestroyMarked(&value);
    }
}

void DsList_FillFromJSON(json_object* object, const char* key, CDsList* list)
{
    json_object* array = object;
    // With a key, the array is that member of object; without one, object is the array itself. A
    // missing member or one that is not an array leaves the list unchanged.
    if (key != nullptr && !json_object_object_get_ex(object, key, &array)) return;
    if (json_object_get_type(array) != json_type_array) return;
    DsMutexScope lock;
    const size_t count = json_object_array_length(array);
    for (size_t i = 0; i < count; ++i)
    {
        RValue value;
        JsonDsValue(&value, json_object_array_get_idx(array, i));
        // Appends to what the list already holds. A JSON null is added as undefined, so the
        // elements after it keep their distance.
        list->Add(&value);
    }
}
