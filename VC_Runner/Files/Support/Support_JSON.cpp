#include "Support/Support_JSON.h"

#include <cmath>
#include <cstdio>
#include <json-c/json.h>

#include "Code/Code_Convert.h"
#include "Code/Code_Visited.h"
#include "Code/Code_Value.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"

namespace
{
// Keeps a container in the visited list while it is converted.
class VisitedScope
{
  public:
    explicit VisitedScope(const void* p) : m_p(p) { Code_VisitedAdd(p); }
    ~VisitedScope() { Code_VisitedRemove(m_p); }
    VisitedScope(const VisitedScope&) = delete;
    VisitedScope& operator=(const VisitedScope&) = delete;

  private:
    const void* m_p;
};

json_object* FromReal(double d)
{
    if (std::isnan(d)) return json_object_new_string("@@nan$$");
    if (std::isinf(d)) return json_object_new_string(d > 0 ? "@@infinity$$" : "@@-infinity$$");
    return json_object_new_double(d);
}

json_object* FromInt64(int64_t v)
{
    if (v >= -2147483647LL && v <= 2147483646LL) return json_object_new_int64(v);
    const double d = static_cast<double>(v);
    if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18 && static_cast<int64_t>(d) == v)
        return json_object_new_double(d);
    char text[48];
    std::snprintf(text, sizeof(text), "@i64@%llx$i64$", static_cast<unsigned long long>(v));
    return json_object_new_string(text);
}

json_object* FromReference(int64_t payload)
{
    const int32_t type = static_cast<int32_t>(static_cast<uint64_t>(payload) >> 32);
    const int32_t index = static_cast<int32_t>(payload & 0xFFFFFFFF);
    const uint32_t group = (static_cast<uint32_t>(type) >> 24) & 0xFF;
    char text[160];
    if (group == 0x01)
        // Asset types name the asset; no asset table is loaded in the engine yet, so none has one.
        std::snprintf(text, sizeof(text), "@ref %s(-1)", Ref_TypeName(type));
    else if (group == 0x02 || group == 0x04 || group == 0x08)
        std::snprintf(text, sizeof(text), "@ref %s(%d)", Ref_TypeName(type), index);
    else
        std::snprintf(text, sizeof(text), "@ref %s", Ref_TypeName(type));
    return json_object_new_string(text);
}
} // namespace

json_object* JSON_FromArray(QFLArray* array)
{
    json_object* json = json_object_new_array();
    if (array == nullptr || array->items == nullptr) return json;
    for (int32_t i = 0; i < array->length; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "%d", i);
        json_object* element = nullptr;
        try
        {
            element = JSON_FromRValue(name, array->GetElement(i));
        }
        catch (...)
        {
            json_object_put(json);
            throw;
        }
        json_object_array_add(json, element);
    }
    return json;
}

json_object* JSON_FromRValue(const char* /*name*/, const RValue* value)
{
    // Values marked as a ds_map (bit 31) or ds_list (bit 30) name a data structure by index; no
    // data-structure table exists yet, so none is live and the value has no JSON form.
    if ((value->kind & 0xC0000000u) != 0) return nullptr;
    switch (value->kind & KIND_MASK)
    {
        case VALUE_REAL:
            return FromReal(value->val);
        case VALUE_STRING:
            return json_object_new_string(RValue_StringText(value));
        case VALUE_ARRAY:
        {
            if (value->pArray == nullptr || Code_IsVisited(value->pArray)) return nullptr;
            VisitedScope visited(value->pArray);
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
            if (value->pObj == nullptr || Code_IsVisited(value->pObj)) return nullptr;
            VisitedScope visited(value->pObj);
            return JS_StructToJSON(value->pObj);
        }
        case VALUE_INT32:
            return json_object_new_int(value->v32);
        case VALUE_INT64:
            return FromInt64(value->v64);
        case VALUE_BOOL:
            return json_object_new_boolean(value->v64 != 0);
        case VALUE_REF:
            return FromReference(value->v64);
        default:
            return nullptr;
    }
}
