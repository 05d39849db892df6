// The debug overlay's built-ins: references to script variables, views and sections, and the
// controls that show and edit the variables.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Code/Code_Arguments.h"
#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Controls.h"
#include "DebugOverlay/DebugOverlay_View.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "Function/Function_GraphicFamily.h"
#include "IO/LoadSave_Files.h"
#include "Instance/Instance.h"
#include "Object/JS_Object.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_Access.h"

namespace
{
constexpr int32_t kObjectRefType = 0x1000000;
constexpr int32_t kScriptRefType = 0x1000005;

// The counter of the hidden callback globals, shared by dbg_button and dbg_sprite_button.
int32_t g_dbgCallbackCounter = 0;

// Treats undefined like a missing argument, which lets a script pass over an optional one:
// dbg_view("a", true, undefined, 20) takes the default -1 for x and 20 for y.
bool DbgArgGiven(int32_t argc, const RValue* args, int32_t i)
{
    return i < argc && args[i].Kind() != VALUE_UNDEFINED;
}

// A reference keeps its type in the upper 32 bits and its index in the lower 32:
// 0x0100000500000007 has type 0x1000005 and index 7. The caller must know that v is a reference,
// as the kind isn't tested here.
int32_t DbgRefTypeOf(const RValue& v)
{
    return static_cast<int32_t>(static_cast<uint64_t>(v.v64) >> 32);
}

bool DbgIsRefOf(const RValue& v, int32_t type)
{
    return v.Kind() == VALUE_REF && DbgRefTypeOf(v) == type;
}

int32_t DbgRefOfValue(const RValue* value)
{
    return KQGetRef(value, 0, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
}

// The reference indices of a "refs" argument: one reference (or number), or an array of them; an
// element the getter refuses is skipped.
std::vector<int32_t> DbgRefsOf(const RValue* args, int32_t i)
{
    std::vector<int32_t> refs;
    const RValue& v = args[i];
    if (v.Kind() == VALUE_ARRAY && v.pArray != nullptr)
    {
        const int32_t n = v.pArray->GetLength();
        for (int32_t k = 0; k < n; ++k)
        {
            RValue element;
            RValue array = v;
            if (!Array_GetElement(&element, &array, nullptr, k, false, false))
            {
                // Drops the error state of the failed read, so that one bad element does not
                // disturb the others.
                Array_ClearIndexError();
                continue;
            }
            const int32_t index = DbgRefOfValue(&element);
            // Refused elements leave no gap: of three elements with the second refused, two
            // indices come back, so a place in refs need not match the place in the script's
            // array.
            if (index >= 0) refs.push_back(index);
        }
        return refs;
    }
    const int32_t index = KQGetRef(args, i, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    if (index >= 0) refs.push_back(index);
    return refs;
}

// A label argument: its text when given, else null (the reference's name).
std::string DbgLabelArg(int32_t argc, const RValue* args, int32_t i, bool* given)
{
    *given = DbgArgGiven(argc, args, i);
    // The flag is what tells a label of "" from no label, as the string is empty in both cases.
    return *given ? std::string(KQGetString(args, i)) : std::string();
}

// The pointer borrows from s, so it is valid as long as that string lives and is unchanged.
// Callers keep the label in a local until their controls are made.
const char* DbgLabelOrNull(const std::string& s, bool given)
{
    return given ? s.c_str() : nullptr;
}

std::string DbgValueText(const RValue& v)
{
    StringBuilder b;
    StringBuilder_AppendValue(&b, &v);
    std::string s = b.Text();
    StringBuilder_Free(&b);
    return s;
}

std::string DbgRefName(int32_t index)
{
    DbgRef* r = DbgRef_Get(index);
    return r != nullptr && r->name != nullptr ? r->name : "";
}

// Marks an element in the shown name: ("hp", 2) gives "hp@2", while a negative index leaves "hp".
std::string DbgNameWithIndex(const std::string& name, int32_t index)
{
    return index >= 0 ? name + "@" + std::to_string(index) : name;
}

void DbgSetResultRef(RValue* result, int32_t index)
{
    if (index < 0) return;
    result->Clear();
    *result = RValue::MakeRef(DBGREF_TYPE, index);
}

// A third argument that is a reference must be a dbgref (reported as for the variable argument).
bool DbgRefArgument(const RValue& v, int32_t* index)
{
    if (!DbgIsRefOf(v, DBGREF_TYPE))
    {
        KQError("argument 1 invalid handle, expecting dbgref got %s", Ref_TypeName(DbgRefTypeOf(v)));
        return false;
    }
    *index = static_cast<int32_t>(v.v64 & 0xFFFFFFFF);
    return true;
}

// Has two routes. A debug reference as target derives a new one from it, by member name, by
// another reference or by number. Else the target must lead to an object or instance, and the
// reference names one of its variables, with an optional index. The second route refuses other
// reference types, debug ones included, so the test for a debug reference has to come first.
GRAPHIC_BUILTIN(F_RefCreate)
{
    if (argc < 1) return;
    const RValue& target = args[0];
    if (DbgIsRefOf(target, DBGREF_TYPE))
    {
        const int32_t parent = static_cast<int32_t>(target.v64 & 0xFFFFFFFF);
        // A parent that does not resolve ends the call with result untouched and no error raised
        // here.
        if (DbgRef_Get(parent) == nullptr) return;
        const std::string name = DbgRefName(parent);
        if (argc < 2)
        {
            DbgSetResultRef(result, DbgRef_MakeElement(parent, DBGREF_NO_INDEX, name.c_str()));
            return;
        }
        const RValue& variable = args[1];
        // A string picks a member of the parent's value. FindOrAdd gives a name unknown so far a
        // slot of its own, so a new name is not an error here.
        if (variable.Kind() == VALUE_STRING)
        {
            const int32_t slot = Code_Variable_FindOrAdd(RValue_StringText(&variable));
            const int32_t index = argc > 2 ? KQGetInt32(args, 2) : DBGREF_NO_INDEX;
            DbgSetResultRef(result, DbgRef_MakeMember(parent, slot, index, DbgNameWithIndex(name, index).c_str()));
            return;
        }
        // The index comes from a second debug reference. With a parent named "list" and an index
        // reference named "i" the name becomes "list@i".
        if (variable.Kind() == VALUE_REF)
        {
            int32_t indexRef = -1;
            if (!DbgIsRefOf(variable, DBGREF_TYPE))
            {
                KQError("argument 1 invalid handle, expecting dbgref got %s", Ref_TypeName(DbgRefTypeOf(variable)));
                return;
            }
            indexRef = static_cast<int32_t>(variable.v64 & 0xFFFFFFFF);
            if (DbgRef_Get(indexRef) == nullptr) return;
            DbgSetResultRef(result, DbgRef_MakeIndexed(parent, indexRef, (name + "@" + DbgRefName(indexRef)).c_str()));
            return;
        }
        // A number and a third argument: the element the third argument names (negative: the
        // whole value); the number is not used.
        int32_t index = argc > 2 ? KQGetInt32(args, 2) : KQGetInt32(args, 1);
        // Each negative number becomes the one marker for no index: ref_create(r, -5) covers the
        // whole value, while ref_create(r, 4) and ref_create(r, 0, 4) both pick element 4.
        if (index < 0) index = DBGREF_NO_INDEX;
        DbgSetResultRef(result, DbgRef_MakeElement(parent, index, DbgNameWithIndex(name, index).c_str()));
        return;
    }
    if (target.Kind() == VALUE_REF && DbgRefTypeOf(target) != kObjectRefType && DbgRefTypeOf(target) != INSTANCE_REF_TYPE)
    {
        KQError("argument 0 invalid handle, expecting dbgref got %s", Ref_TypeName(DbgRefTypeOf(target)));
        return;
    }
    // An object value is used as it is. Methods are objects too and are kept out, so they go with
    // numbers and references to the instance lookup, which also gets self and other.
    QFLObject* object = nullptr;
    if (target.Kind() == VALUE_OBJECT && target.pObj != nullptr && !target.pObj->IsMethod())
        object = target.pObj;
    else
        object = JS_FindInstance(self, other, KQGetInt32(args, 0));
    std::string name;
    int32_t slot = -1;
    if (argc > 1 && args[1].Kind() == VALUE_STRING)
    {
        name = RValue_StringText(&args[1]);
        slot = Code_Variable_FindOrAdd(name.c_str());
    }
    else
    {
        // A second argument that is not a string is read as a variable slot, and the name is
        // looked up from it; a slot without a name gives an empty one.
        slot = KQGetInt32(args, 1);
        const char* n = Code_Variable_GetName(slot);
        name = n != nullptr ? n : "";
    }
    // Tested after the name was resolved, so a new variable name has its slot even when the owner
    // is not found.
    if (object == nullptr)
    {
        KQError("Unable to create a ref");
        return;
    }
    if (argc > 2 && args[2].Kind() == VALUE_REF)
    {
        int32_t indexRef = -1;
        if (!DbgRefArgument(args[2], &indexRef) || DbgRef_Get(indexRef) == nullptr) return;
        DbgSetResultRef(result, DbgRef_MakeVariableIndexed((name + "@" + DbgRefName(indexRef)).c_str(), object, slot, indexRef));
        return;
    }
    const int32_t index = argc > 2 ? KQGetInt32(args, 2) : DBGREF_NO_INDEX;
    DbgSetResultRef(result, DbgRef_MakeVariable(DbgNameWithIndex(name, index).c_str(), object, slot, index));
}

GRAPHIC_BUILTIN(F_DbgView)
{
    const std::string name = argc > 0 ? KQGetString(args, 0) : "";
    const bool visible = KQGetBool(args, 1);
    // -1 goes on as the position when a script gives none; the size falls back to 500 by 400.
    const int32_t x = DbgArgGiven(argc, args, 2) ? KQGetInt32(args, 2) : -1;
    const int32_t y = DbgArgGiven(argc, args, 3) ? KQGetInt32(args, 3) : -1;
    const int32_t w = DbgArgGiven(argc, args, 4) ? KQGetInt32(args, 4) : 500;
    const int32_t h = DbgArgGiven(argc, args, 5) ? KQGetInt32(args, 5) : 400;
    DbgView* view = DbgView_Create(name.c_str(), visible, x, y, w, h);
    // The script gets the raw pointer as its handle. dbg_view_exists and dbg_view_delete take it
    // back in this form.
    result->Clear();
    *result = RValue::MakePtr(view);
}

GRAPHIC_BUILTIN(F_DbgSection)
{
    const std::string name = argc > 0 ? KQGetString(args, 0) : "";
    const bool open = DbgArgGiven(argc, args, 1) ? KQGetBool(args, 1) : true;
    // No view is passed, so a script cannot choose one here. An omitted second argument means
    // open.
    DbgSection* section = DbgSection_Create(name.c_str(), open);
    result->Clear();
    *result = RValue::MakePtr(section);
}

GRAPHIC_BUILTIN(F_DbgSlider)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    const double minimum = DbgArgGiven(argc, args, 1) ? KQGetReal(args, 1) : DBL_MIN;
    const double maximum = DbgArgGiven(argc, args, 2) ? KQGetReal(args, 2) : DBL_MAX;
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 3, &given);
    const double step = DbgArgGiven(argc, args, 4) ? KQGetReal(args, 4) : -1.0;
    // An array of references makes one slider for each, all with the same range and step. A given
    // label is repeated on each of them.
    for (int32_t r : refs)
        DbgSlider_Create(DbgLabelOrNull(label, given), r, minimum, maximum, step);
}

GRAPHIC_BUILTIN(F_DbgSliderInt)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    // The bounds and the step stay doubles but lose their fraction towards zero: 2.9 becomes 2 and
    // -2.9 becomes -2.
    const double minimum = DbgArgGiven(argc, args, 1) ? std::trunc(KQGetReal(args, 1)) : 0.0;
    // Without a maximum the slider reaches the largest value the library's sliders take.
    const double maximum = DbgArgGiven(argc, args, 2) ? std::trunc(KQGetReal(args, 2)) : static_cast<double>(INT_MAX / 2);
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 3, &given);
    const double step = DbgArgGiven(argc, args, 4) ? std::trunc(KQGetReal(args, 4)) : -1.0;
    for (int32_t r : refs)
        DbgSliderInt_Create(DbgLabelOrNull(label, given), r, minimum, maximum, step);
}

GRAPHIC_BUILTIN(F_DbgDropDown)
{
    if (argc < 2) return;
    const RValue& values = args[1];
    // An array as third argument holds display texts for the values, which moves the label for the
    // control from argument 2 to argument 3.
    const bool labelArray = argc > 2 && args[2].Kind() == VALUE_ARRAY;
    if (values.Kind() == VALUE_ARRAY && values.pArray != nullptr)
    {
        std::vector<RValue> items;
        RValue array = values;
        const int32_t n = values.pArray->GetLength();
        for (int32_t k = 0; k < n; ++k)
        {
            RValue element;
            // A failed read still adds an element, so items keeps n entries in the array's order,
            // matching the count handed to DbgDropDown_CreateValues.
            Array_GetElement(&element, &array, nullptr, k, false, false);
            Array_ClearIndexError();
            items.push_back(element);
        }
        std::vector<std::string> texts;
        if (labelArray)
        {
            RValue labels = args[2];
            const int32_t m = labels.pArray != nullptr ? labels.pArray->GetLength() : 0;
            // Surplus labels are cut: five labels for three values leave three. With fewer labels
            // than values, texts is shorter than items, which is why the call below passes both
            // counts.
            for (int32_t k = 0; k < m && k < n; ++k)
            {
                RValue element;
                Array_GetElement(&element, &labels, nullptr, k, false, false);
                Array_ClearIndexError();
                texts.push_back(DbgValueText(element));
            }
        }
        else
            for (const RValue& item : items)
                texts.push_back(DbgValueText(item));
        bool given = false;
        const std::string label = DbgLabelArg(argc, args, labelArray ? 3 : 2, &given);
        // Collected once texts is complete. Growing that vector moves its strings, and a pointer
        // taken earlier could then dangle.
        std::vector<const char*> pointers;
        for (const std::string& t : texts)
            pointers.push_back(t.c_str());
        const std::vector<int32_t> refs = DbgRefsOf(args, 0);
        for (int32_t r : refs)
            DbgDropDown_CreateValues(DbgLabelOrNull(label, given), r, n, items.data(), static_cast<int32_t>(pointers.size()),
                                     pointers.data());
        return;
    }
    const std::string specification = KQGetString(args, 1);
    if (labelArray)
    {
        KQError("dbg_drop_down :: when value array is not provided, label array is not supported.");
        return;
    }
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 2, &given);
    for (int32_t r : DbgRefsOf(args, 0))
        DbgDropDown_CreateSpec(DbgLabelOrNull(label, given), r, specification.c_str());
}

GRAPHIC_BUILTIN(F_DbgWatch)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 1, &given);
    for (int32_t r : refs)
        DbgWatch_Create(DbgLabelOrNull(label, given), r);
}

GRAPHIC_BUILTIN(F_DbgSameLine)
{
    DbgSameLine_Create();
}

// The reference a button calls: a callable value is kept in a new hidden global; a reference of
// another type is read as a dbgref. -1 (nothing made) otherwise, after the error for a value that
// cannot be called.
int32_t DbgCallbackRef(const RValue* args, int32_t i, const char* message)
{
    const RValue& v = args[i];
    const uint32_t kind = v.Kind();
    // Numbers are let through to the callable test, and KQIsCallable decides on them. A string or
    // undefined is no candidate and ends at the last line with -1 and no error.
    const bool candidate = kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 ||
                           (kind == VALUE_OBJECT && v.pObj != nullptr) || DbgIsRefOf(v, kScriptRefType);
    if (candidate)
    {
        if (!KQIsCallable(&v))
        {
            KQErrorText(message);
            return -1;
        }
        char name[48];
        // The running number gives each callback its own global, @@DbgRef0@@, then @@DbgRef1@@, so
        // that a later button does not overwrite the function of an earlier one.
        std::snprintf(name, sizeof name, "@@DbgRef%d@@", g_dbgCallbackCounter++);
        const int32_t slot = Code_Variable_FindOrAdd(name);
        // The global keeps hold of the callable after this built-in returns, when the script's own
        // copy may be gone.
        if (!Variable_Global_Set(slot, DBGREF_NO_INDEX, &v)) return -1;
        return DbgRef_MakeVariable(name, g_pGlobal, slot, DBGREF_NO_INDEX);
    }
    if (kind == VALUE_REF) return KQGetRef(args, i, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    return -1;
}

GRAPHIC_BUILTIN(F_DbgButton)
{
    if (argc < 2) return;
    const std::string label = KQGetString(args, 0);
    const int32_t width = DbgArgGiven(argc, args, 2) ? KQGetInt32(args, 2) : 150;
    const int32_t height = DbgArgGiven(argc, args, 3) ? KQGetInt32(args, 3) : 25;
    const int32_t ref = DbgCallbackRef(args, 1, "argument 1 needs to be function");
    if (ref < 0) return;
    DbgButton_Create(label.c_str(), ref, width, height);
}

GRAPHIC_BUILTIN(F_DbgTextInput)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 1, &given);
    const std::string type = DbgArgGiven(argc, args, 2) ? KQGetString(args, 2) : "s";
    int32_t kind = 1;
    if (!type.empty())
    {
        // Just the first letter counts, and its case matters: "int" gives kind 2, "real" gives 3,
        // while "Int", "s" and an empty text stay at 1.
        const char c = type[0];
        if (c == 'i' || c == 'd')
            kind = 2;
        else if (c == 'f' || c == 'g' || c == 'r')
            kind = 3;
    }
    for (int32_t r : refs)
        DbgTextInput_Create(DbgLabelOrNull(label, given), r, kind);
}

GRAPHIC_BUILTIN(F_DbgCheckbox)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 1, &given);
    for (int32_t r : refs)
        DbgCheckbox_Create(DbgLabelOrNull(label, given), r);
}

GRAPHIC_BUILTIN(F_DbgColour)
{
    if (argc < 1) return;
    const std::vector<int32_t> refs = DbgRefsOf(args, 0);
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 1, &given);
    for (int32_t r : refs)
        DbgColour_Create(DbgLabelOrNull(label, given), r);
}

// dbg_text and dbg_text_separator: a reference (or each element of an array) shows its value; any
// other value is a static text.
template <typename Make> void DbgTextControls(const RValue* args, Make make)
{
    // make gets either a null label with a reference index or a text with the index -1, so the two
    // cases can be told apart by either argument.
    const RValue& v = args[0];
    if (v.Kind() == VALUE_REF || v.Kind() == VALUE_ARRAY)
    {
        for (int32_t r : DbgRefsOf(args, 0))
            make(nullptr, r);
        return;
    }
    const std::string text = KQGetString(args, 0);
    // text ends with this function, so the pointer is good for the length of the call.
    make(text.c_str(), -1);
}

GRAPHIC_BUILTIN(F_DbgText)
{
    if (argc < 1) return;
    DbgTextControls(args, [](const char* label, int32_t r) { DbgText_Create(label, r); });
}

GRAPHIC_BUILTIN(F_DbgTextSeparator)
{
    if (argc < 1) return;
    const int32_t kind = DbgArgGiven(argc, args, 1) ? KQGetInt32(args, 1) : 0;
    const float alignment = kind == 1 ? 0.5f : kind == 2 ? 1.0f : 0.0f;
    DbgTextControls(args, [alignment](const char* label, int32_t r) { DbgTextSeparator_Create(label, r, alignment); });
}

GRAPHIC_BUILTIN(F_DbgSprite)
{
    if (argc < 2) return;
    bool given = false;
    const std::string label = DbgLabelArg(argc, args, 2, &given);
    const int32_t width = DbgArgGiven(argc, args, 3) ? KQGetInt32(args, 3) : -1;
    const int32_t height = DbgArgGiven(argc, args, 4) ? KQGetInt32(args, 4) : -1;
    if (args[0].Kind() == VALUE_ARRAY && args[1].Kind() == VALUE_ARRAY)
    {
        const std::vector<int32_t> sprites = DbgRefsOf(args, 0);
        const std::vector<int32_t> images = DbgRefsOf(args, 1);
        // Two arrays are paired by place and the shorter list sets the count: three sprites and
        // two images make two controls.
        for (size_t k = 0; k < sprites.size() && k < images.size(); ++k)
            DbgSprite_Create(DbgLabelOrNull(label, given), sprites[k], images[k], width, height);
        return;
    }
    const int32_t sprite = KQGetRef(args, 0, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    const int32_t image = KQGetRef(args, 1, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    if (sprite < 0 || image < 0) return;
    DbgSprite_Create(DbgLabelOrNull(label, given), sprite, image, width, height);
}

GRAPHIC_BUILTIN(F_DbgViewDelete)
{
    // Reads args[0] without a look at argc, relying on the table row that sets one argument.
    // Values other than pointers are ignored.
    if (args[0].Kind() == VALUE_PTR) DbgView_Delete(static_cast<DbgView*>(args[0].ptr));
}

GRAPHIC_BUILTIN(F_DbgViewExists)
{
    // The kind test short-circuits, so DbgView_Exists gets a pointer value and other kinds simply
    // give false.
    const bool exists = args[0].Kind() == VALUE_PTR && DbgView_Exists(static_cast<DbgView*>(args[0].ptr));
    result->Clear();
    *result = RValue::MakeBool(exists);
}

GRAPHIC_BUILTIN(F_DbgSectionDelete)
{
    if (args[0].Kind() == VALUE_PTR) DbgSection_Delete(static_cast<DbgSection*>(args[0].ptr));
}

GRAPHIC_BUILTIN(F_DbgSectionExists)
{
    const bool exists = args[0].Kind() == VALUE_PTR && DbgSection_Exists(static_cast<DbgSection*>(args[0].ptr));
    result->Clear();
    *result = RValue::MakeBool(exists);
}

GRAPHIC_BUILTIN(F_DbgAddFontGlyphs)
{
    if (argc < 1) return;
    const std::string file = KQGetString(args, 0);
    const int32_t size = DbgArgGiven(argc, args, 1) ? KQGetInt32(args, 1) : 8;
    const int32_t range = DbgArgGiven(argc, args, 2) ? KQGetInt32(args, 2) : -1;
    int32_t length = 0;
    uint8_t* bytes = nullptr;
    // A save file wins over a bundled file of the same name, so a script can put its own font in
    // place of the bundled one.
    if (LoadSave_SaveFileExists(file.c_str(), 0))
        bytes = LoadSave_ReadSaveFile(file.c_str(), &length, 0);
    else if (LoadSave_BundleFileExists(file.c_str()))
        bytes = LoadSave_ReadBundleFile(file.c_str(), &length);
    if (bytes == nullptr) return;
    // A length of 0 can still come with a block, which has to be released here.
    if (length <= 0)
    {
        MEM_FREE(bytes);
        return;
    }
    // The queue owns its bytes as a malloc block.
    uint8_t* owned = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    std::memcpy(owned, bytes, static_cast<size_t>(length));
    // The two blocks come from different allocators: bytes goes back through MEM_FREE, while owned
    // belongs to the queue after the next call and must not be freed here.
    MEM_FREE(bytes);
    DebugOverlay_QueueFontGlyphs(owned, length, size, range);
}

GRAPHIC_BUILTIN(F_DbgSpriteButton)
{
    if (argc < 3) return;
    const int32_t sprite = KQGetRef(args, 1, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    const int32_t image = KQGetRef(args, 2, DBGREF_TYPE, g_DbgRefTable.capacity, nullptr, false, false);
    auto number = [&](int32_t i, int32_t fallback) { return DbgArgGiven(argc, args, i) ? KQGetInt32(args, i) : fallback; };
    const int32_t width = number(3, 0), height = number(4, 0);
    const int32_t xOffset = number(5, 0), yOffset = number(6, 0);
    const int32_t regionWidth = number(7, 0), regionHeight = number(8, 0);
    const uint32_t background = DbgArgGiven(argc, args, 9) ? KQGetUint32(args, 9) : 0xff000000u;
    const uint32_t tint = DbgArgGiven(argc, args, 10) ? KQGetUint32(args, 10) : 0xffffffffu;
    // Tested before DbgCallbackRef, because that call can create a global and a reference, which
    // would be left over if no button followed.
    if (sprite < 0 || image < 0) return;
    const int32_t callback = DbgCallbackRef(args, 0, "argument 0 needs to be function");
    if (callback < 0) return;
    DbgSpriteButton_Create(callback, sprite, image, width, height, xOffset, yOffset, regionWidth, regionHeight,
                           background, tint);
}

GRAPHIC_BUILTIN(F_IsMouseOverDebugOverlay)
{
    result->Clear();
    *result = RValue::MakeBool(DebugOverlay_WantsMouse());
}

GRAPHIC_BUILTIN(F_IsKeyboardUsedDebugOverlay)
{
    result->Clear();
    *result = RValue::MakeBool(DebugOverlay_WantsKeyboard());
}

// Entries are found by name, so their order is free, and each name must match a row of
// kGraphicRows exactly. The two spellings of colour share one function.
const GraphicBuiltin kDebugBuiltins[] = {
    {"ref_create", F_RefCreate},
    {"dbg_view", F_DbgView},
    {"dbg_section", F_DbgSection},
    {"dbg_slider", F_DbgSlider},
    {"dbg_drop_down", F_DbgDropDown},
    {"dbg_watch", F_DbgWatch},
    {"dbg_same_line", F_DbgSameLine},
    {"dbg_button", F_DbgButton},
    {"dbg_text_input", F_DbgTextInput},
    {"dbg_checkbox", F_DbgCheckbox},
    {"dbg_colour", F_DbgColour},
    {"dbg_color", F_DbgColour},
    {"dbg_text", F_DbgText},
    {"dbg_text_separator", F_DbgTextSeparator},
    {"dbg_sprite", F_DbgSprite},
    {"dbg_view_delete", F_DbgViewDelete},
    {"dbg_view_exists", F_DbgViewExists},
    {"dbg_section_delete", F_DbgSectionDelete},
    {"dbg_section_exists", F_DbgSectionExists},
    {"dbg_slider_int", F_DbgSliderInt},
    {"dbg_add_font_glyphs", F_DbgAddFontGlyphs},
    {"dbg_sprite_button", F_DbgSpriteButton},
    {"is_mouse_over_debug_overlay", F_IsMouseOverDebugOverlay},
    {"is_keyboard_used_debug_overlay", F_IsKeyboardUsedDebugOverlay},
};
} // namespace

GraphicBuiltinList GraphicDebug_Builtins()
{
    // Runs while InitGraphicFunctions gathers the lists, hence before these built-ins are
    // registered and a script can make a reference through them.
    DbgRef_InstallRefValidator();
    return GraphicList(kDebugBuiltins);
}
