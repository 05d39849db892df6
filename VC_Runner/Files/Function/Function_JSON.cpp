/*
 * Puts json-c and the runner's own JSON conversions behind four script built-ins. The stringify
 * and parse pair works on script values and opens a JsonCallbackScope for the optional filter or
 * reviver, while the encode and decode pair works on ds_maps. Writing either takes a direct text
 * path or builds a json_object tree that JsonResultPrinted prints and frees. Results are built in
 * a local value or node first, and each json_object made here is released with json_object_put or
 * handed to a parent that is.
 */
#include "Function/Function_JSON.h"

#include <cstring>
#include <string>
#include <json-c/json.h>

#include "Code/Code_Arguments.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Support/Support_JSON.h"

namespace
{
// The printer's flags for the pretty argument (read as a bool when given).
int JsonPrintFlags(int32_t argc, const RValue* args)
{
    // The count test comes first, so args[1] is not read when only one argument was passed.
    return argc >= 2 && KQGetBool(args, 1) ? JSON_C_TO_STRING_PRETTY : JSON_C_TO_STRING_PLAIN;
}

// The result becomes the printed text of the node ("null" for none); the node is freed.
void JsonResultPrinted(RValue* result, json_object* node, int flags)
{
    // json-c represents JSON null as a null pointer, so a missing node is a valid value here and
    // prints as the four letters.
    if (node == nullptr)
    {
        RValue null;
        RValue_SetString(&null, "null");
        *result = null;
        return;
    }
    RValue text;
    // json-c keeps the printed text in a buffer owned by the node, so the node may be released
    // only after the text has been taken.
    RValue_SetString(&text, json_object_to_json_string_ext(node, flags));
    json_object_put(node);
    *result = text;
}

// The map index a json_encode argument names: a reference's index or a number; -1 for others.
int32_t JsonMapIndexOf(const RValue* value)
{
    // Only the low 32 bits are the index: a v64 of 0x0000000500000003 gives 3.
    if (value->Kind() == VALUE_REF) return static_cast<int32_t>(value->v64 & 0xFFFFFFFF);
    if (!value->IsNumber()) return -1;
    if (value->Kind() == VALUE_REAL) return Real_TruncToInt32(value->val);
    return RValue_ToInt32(value);
}

void F_JsonStringify(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 1)
    {
        KQError("json_stringify expects a parameter");
        return;
    }
    JsonCallbacks callbacks;
    callbacks.filter = argc >= 3 ? &args[2] : nullptr;
    const int flags = JsonPrintFlags(argc, args);
    json_object* node = nullptr;
    {
        JsonCallbackScope scope(callbacks);
        std::string text;
        // Plain output is first tried without a tree. When JSON_WriteText declines, its partial
        // text is dropped and the value goes through json-c instead; pretty output takes the tree
        // path directly.
        if (flags == JSON_C_TO_STRING_PLAIN && JSON_WriteText(&args[0], &text))
        {
            RValue written;
            RValue_SetStringLength(&written, text.data(), static_cast<int64_t>(text.size()));
            *result = written;
            return;
        }
        node = JSON_FromRValue(nullptr, &args[0]);
    }
    JsonResultPrinted(result, node, flags);
}

void F_JsonParse(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    if (argc < 1 || args[0].Kind() != VALUE_STRING)
    {
        KQError("json_parse : expects a string argument");
        return;
    }
    JsonCallbacks callbacks;
    callbacks.reviver = argc >= 2 ? &args[1] : nullptr;
    callbacks.noMarkers = argc >= 3 && KQGetBool(args, 2);
    JsonCallbackScope scope(callbacks);
    RValue parsed;
    // Parsing fills a local, so a failed parse raises the error without having touched the result.
    if (!JSON_ParseText(&parsed, RValue_StringTextOrNull(&args[0])))
    {
        KQError("JSON parse error : %s", JSON_LastParseError());
        return;
    }
    *result = parsed;
}

void F_JsonEncode(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    // Set up front, so a call without arguments or with an index that names no map yields an empty
    // string.
    RValue_SetString(result, "");
    if (argc < 1) return;
    const int32_t index = JsonMapIndexOf(&args[0]);
    // Held until the function returns, so the lookup and the walk over the map happen under one
    // lock.
    DsMutexScope lock;
    const CDsMap* map = DsTable_Get(&g_DsMapTable, index);
    if (map == nullptr) return;
    json_object* node = nullptr;
    {
        JsonCallbackScope plain(JsonCallbacks{});
        node = JSON_FromDsMap(map);
    }
    JsonResultPrinted(result, node, JsonPrintFlags(argc, args));
}

void F_JsonDecode(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    json_object* node = nullptr;
    const RValue* value = argc >= 1 ? &args[0] : nullptr;
    const char* text = value != nullptr && value->Kind() == VALUE_STRING ? RValue_StringTextOrNull(value) : nullptr;
    if (text != nullptr && *text != 0)
    {
        // A null pointer comes back both for invalid text and for the text null, so both are kept
        // as strings: hello becomes {"default":"hello"}. The text [1,2] parses but is no object,
        // and becomes {"default":[1,2]}.
        node = json_tokener_parse(text);
        if (node != nullptr && json_object_get_type(node) == json_type_object)
        {
            *result = RValue::MakeRef(DS_TYPE_MAP, DsMap_CreateFromJSON(node));
            json_object_put(node);
            return;
        }
        // Any other value, or text that is no JSON, is wrapped under "default".
        if (node == nullptr) node = json_object_new_string(text);
    }
    else if (value != nullptr && value->Kind() == VALUE_STRING)
        node = json_object_new_string("");
    else
        node = json_object_new_double(value != nullptr ? RValue_ToReal(value) : 0.0);
    json_object* wrapper = json_object_new_object();
    // Without a wrapper nothing has taken over the node, so it is released here, and the reference
    // returned carries index -1.
    if (wrapper == nullptr)
    {
        json_object_put(node);
        *result = RValue::MakeRef(DS_TYPE_MAP, -1);
        return;
    }
    // The wrapper takes ownership of the node, so releasing the wrapper afterwards frees both.
    json_object_object_add(wrapper, "default", node);
    *result = RValue::MakeRef(DS_TYPE_MAP, DsMap_CreateFromJSON(wrapper));
    json_object_put(wrapper);
}
} // namespace

void InitJSONFunctions()
{
    Code_Function_Add("json_stringify", F_JsonStringify, -1);
    Code_Function_Add("json_parse", F_JsonParse, 1);
    Code_Function_Add("json_encode", F_JsonEncode, -1);
    Code_Function_Add("json_decode", F_JsonDecode, 1);
}
