/*
 * Lets scripts build, delete and inspect vertex formats. One format at a time is under
 * construction, and that state is held behind the VertexFormat_ calls rather than here: begin
 * opens it, the adders append to it through VertexFormatAdd, and end closes it and hands back a
 * typed reference. Deletion and the info query take such a reference and resolve it with
 * VertexFormat_Get. The VertexFormat_ calls report failure through their return values, and the
 * functions here turn that into script errors.
 */
#include "Function/Function_VertexFormat.h"

#include <cstdint>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Runtime.h"
#include "Code/Code_Value.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Object/QFLObject.h"

namespace
{
// Adds an element of the format under construction, or raises the adder's own message.
void VertexFormatAdd(const char* name, int32_t type, int32_t usage)
{
    // The check for an open format comes first, so a refusal by VertexFormat_Add can be reported
    // as too many elements.
    if (VertexFormat_Current() == nullptr)
        KQError("%s(): haven't started a new format.", name);
    else if (!VertexFormat_Add(type, usage))
        KQError("%s(): Too many elements", name);
}

void F_VertexFormatBegin(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue*)
{
    // The result is -1 on success as well as on failure; the reference to the format comes from
    // vertex_format_end.
    result->SetReal(-1);
    if (argc != 0)
        KQErrorText("vertex_format_begin(): Illegal argument count");
    else if (!VertexFormat_Begin())
        KQErrorText("vertex_format_begin(): Can't start a new format, still creating another one.");
}

void F_VertexFormatAddPosition(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VertexFormatAdd("vertex_format_add_position", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_POSITION);
}

void F_VertexFormatAddPosition3D(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VertexFormatAdd("vertex_format_add_position_3d", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_POSITION);
}

void F_VertexFormatAddNormal(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VertexFormatAdd("vertex_format_add_normal", VERTEX_TYPE_FLOAT3, VERTEX_USAGE_NORMAL);
}

void F_VertexFormatAddColour(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VertexFormatAdd("vertex_format_add_colour", VERTEX_TYPE_COLOUR, VERTEX_USAGE_COLOUR);
}

void F_VertexFormatAddTexcoord(RValue*, QFLObject*, QFLObject*, int32_t, RValue*)
{
    VertexFormatAdd("vertex_format_add_textcoord", VERTEX_TYPE_FLOAT2, VERTEX_USAGE_TEXCOORD);
}

void F_VertexFormatAddCustom(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // Both arguments are read and range-checked before the format is touched, so a bad call leaves
    // the format under construction as it was.
    const int32_t type = KQGetInt32(args, 0);
    int32_t usage = KQGetInt32(args, 1);
    if (type < 1 || type > 6)
    {
        KQErrorText("vertex_format_add_custom(): illegal types");
        return;
    }
    if (usage < 1 || usage > 14)
    {
        KQErrorText("vertex_format_add_custom(): illegal usage");
        return;
    }
    // Usages 5 and 6 pass the range check but are stored as texture coordinates: a call with type
    // 2 and usage 5 adds the same element as one with type 2 and VERTEX_USAGE_TEXCOORD.
    if (usage == 5 || usage == 6) usage = VERTEX_USAGE_TEXCOORD;
    VertexFormatAdd("vertex_format_add_custom", type, usage);
}

void F_VertexFormatEnd(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*)
{
    // An id of 0 means that no format was open, so 0 never becomes a reference. The reference
    // carries REF_VERTEX_FORMAT, the same type that the delete and info functions ask for when
    // they read their argument.
    const uint32_t id = VertexFormat_End();
    if (id == 0)
    {
        KQErrorText("vertex_format_end(): Can't end format, you haven't started one yet.");
        return;
    }
    *result = RValue::MakeRef(REF_VERTEX_FORMAT, static_cast<int32_t>(id));
}

void F_VertexFormatDelete(RValue*, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    // The flush has to stay ahead of the deletion, so that drawing already batched is dealt with
    // while the format still exists.
    GR_Batch_Flush();
    const uint32_t id = static_cast<uint32_t>(KQGetRefRaw(args, 0, REF_VERTEX_FORMAT, false));
    VertexFormat_Delete(VertexFormat_Get(id));
}

void F_VertexFormatGetInfo(RValue* result, QFLObject*, QFLObject*, int32_t, RValue* args)
{
    const uint32_t id = static_cast<uint32_t>(KQGetRefRaw(args, 0, REF_VERTEX_FORMAT, false));
    const VertexFormat* format = VertexFormat_Get(id);
    // An unknown id raises no error here; the result is left as the caller set it up.
    if (format == nullptr) return;
    // The struct is created directly in the result, then filled with the totals and an array
    // holding one struct per element, in the order of the format.
    QFLObject* info = RValue_NewStruct(result);
    Struct_InitPlain(info);
    info->SetMemberRealFromInt("stride", format->byteSize, 0);
    info->SetMemberRealFromInt("num_elements", format->elementCount, 0);
    RValue elements;
    RValue_SetArray(&elements, Array_Create());
    for (int32_t i = 0; i < format->elementCount; ++i)
    {
        const VertexElement& e = format->elements[i];
        RValue element;
        QFLObject* entry = RValue_NewStruct(&element);
        Struct_InitPlain(entry);
        entry->SetMemberRealFromInt("usage", e.usage, 0);
        entry->SetMemberRealFromInt("type", e.type, 0);
        entry->SetMemberRealFromInt("size", VertexFormat_TypeSize(e.type), 0);
        entry->SetMemberRealFromInt("offset", e.offset, 0);
        // The entry is stored once its four members are set, and the local value is released on
        // every pass because the next pass starts with a fresh one.
        Array_SetElement(&elements, &element, nullptr, i);
        element.Release();
    }
    info->SetMemberValue("elements", &elements, 0);
    elements.Release();
}
} // namespace

void InitVertexFormatFunctions()
{
    // The last argument is the argument count: 2 for the custom adder, 1 for the functions that
    // take a reference, 0 for the others. The colour/color and textcoord/texcoord spellings share
    // a handler, so an error names the first spelling whichever one the script called.
    Code_Function_Add("vertex_format_begin", F_VertexFormatBegin, 0);
    Code_Function_Add("vertex_format_add_position", F_VertexFormatAddPosition, 0);
    Code_Function_Add("vertex_format_add_position_3d", F_VertexFormatAddPosition3D, 0);
    Code_Function_Add("vertex_format_add_normal", F_VertexFormatAddNormal, 0);
    Code_Function_Add("vertex_format_add_colour", F_VertexFormatAddColour, 0);
    Code_Function_Add("vertex_format_add_color", F_VertexFormatAddColour, 0);
    Code_Function_Add("vertex_format_add_textcoord", F_VertexFormatAddTexcoord, 0);
    Code_Function_Add("vertex_format_add_texcoord", F_VertexFormatAddTexcoord, 0);
    Code_Function_Add("vertex_format_add_custom", F_VertexFormatAddCustom, 2);
    Code_Function_Add("vertex_format_end", F_VertexFormatEnd, 0);
    Code_Function_Add("vertex_format_delete", F_VertexFormatDelete, 1);
    Code_Function_Add("vertex_format_get_info", F_VertexFormatGetInfo, 1);
}
