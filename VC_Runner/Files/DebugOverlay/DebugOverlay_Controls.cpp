/*
 * Lets overlay widgets show and edit live script values. A DbgRef describes how to reach a value,
 * either from a weakly held object or through a parent reference, and callers name it by its index
 * in g_DbgRefTable. The create functions turn those indices into pointers, build a control and
 * register it with the overlay. On each Draw a control bound to a reference reads it afresh, shows
 * a disabled widget or a substitute text if that fails, and writes back only after a user's
 * change, so references must exist before their controls and outlive them.
 */
#include "DebugOverlay/DebugOverlay_Controls.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>
#include <json-c/json.h>

#include "Code/Code_Array.h"
#include "Code/Code_Call.h"
#include "Code/Code_Convert.h"
#include "Support/DS_Compare.h"
#include "Code/Code_Parse.h"
#include "Code/Code_RefValid.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Object/QFLObject.h"
#include "Object/WeakRef.h"
#include "Run/Run_Async.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_JSON.h"
#include "Variable/Variable_Access.h"

// The position in this table is the handle callers hold. Controls and child references keep the
// DbgRef pointers themselves, which stay valid when the items array is moved by growth.
DbgRefTable g_DbgRefTable;

namespace
{
// Null is copied as an empty string, so the result can be used as text without a null check. The
// caller owns it and releases it with std::free.
char* CtlCopyText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    char* out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, t, n + 1);
    return out;
}

// Appends the reference and returns its index. The table grows to 15 entries at first and then by
// half of its count: when 15 are used, 15 * 1.5 gives 22, and after that 33.
int32_t CtlAddRef(DbgRef* ref)
{
    DbgRefTable& t = g_DbgRefTable;
    if (t.count >= t.capacity)
    {
        const int32_t capacity = t.count < 11 ? 15 : static_cast<int32_t>(t.count * 1.5);
        t.items = static_cast<DbgRef**>(std::realloc(t.items, sizeof(DbgRef*) * static_cast<size_t>(capacity)));
        t.capacity = capacity;
    }
    t.items[t.count] = ref;
    return t.count++;
}

DbgRef* CtlNewRef(const char* name)
{
    DbgRef* ref = new DbgRef();
    ref->name = CtlCopyText(name);
    return ref;
}

// The object a value is, when it is a struct or an instance (any object but a method).
QFLObject* CtlObjectOf(const RValue& value)
{
    if (value.Kind() != VALUE_OBJECT || value.pObj == nullptr || value.pObj->IsMethod()) return nullptr;
    return value.pObj;
}

// Reads into a local first, so *out is left untouched when the element cannot be read. The index
// error is cleared on both outcomes, because a failed look by the overlay is not an error of the
// running script.
bool CtlReadElement(RValue* array, int32_t index, RValue* out)
{
    if (array->Kind() != VALUE_ARRAY) return false;
    RValue element;
    const bool ok = Array_GetElement(&element, array, nullptr, index, false, false);
    Array_ClearIndexError();
    if (!ok) return false;
    *out = element;
    return true;
}

// The index that a root reference's walk uses: its own, unless its index reference reads.
int32_t CtlRootIndex(const DbgRef* ref)
{
    if (ref->indexRef != nullptr)
    {
        RValue index;
        // When the index reference cannot be read, the walk falls back to arrayIndex instead of
        // failing. References that have a parent as well as an index reference fail in that case.
        if (DbgRef_Read(ref->indexRef, &index)) return RValue_ToInt32(&index);
    }
    return ref->arrayIndex;
}

// Null both for a reference without a target and for one whose object is gone.
QFLObject* CtlTargetOf(const DbgRef* ref)
{
    return ref->target != nullptr ? ref->target->m_target : nullptr;
}

// Makes a reference that starts at an object instead of at a parent. A null object gives -1 before
// anything is allocated.
int32_t CtlMakeRoot(const char* name, QFLObject* object, int32_t slot, int32_t arrayIndex, DbgRef* indexRef)
{
    if (object == nullptr) return -1;
    DbgRef* ref = CtlNewRef(name);
    ref->target = WeakRef_Create(object);
    // The root keeps the weak reference itself from being collected, while the object stays free
    // to go. Reads then find no target and the control is drawn disabled.
    GC_AddRoot(ref->target);
    ref->slot = slot;
    ref->arrayIndex = arrayIndex;
    ref->indexRef = indexRef;
    return CtlAddRef(ref);
}
} // namespace

// Turns a handle into its reference. The -1 that a failed DbgRef_Make function returns gives null
// here, so failures pass on through chained calls.
DbgRef* DbgRef_Get(int32_t index)
{
    if (index < 0 || index >= g_DbgRefTable.count) return nullptr;
    return g_DbgRefTable.items[index];
}

void DbgRef_InstallRefValidator()
{
    Ref_SetValidator(REF_GROUP_DBGREF, [](int32_t, int32_t index) { return index >= 0 && index < g_DbgRefTable.capacity; });
}

// Follows the chain from this reference up to its root and reads on the way back, so each call
// sees current values. The cases are an element chosen by another reference, a fixed element or
// member of a parent, and a variable of an object. False means that some link could not be read;
// *out is then unchanged.
bool DbgRef_Read(const DbgRef* ref, RValue* out)
{
    if (ref == nullptr) return false;
    if (ref->parent != nullptr && ref->indexRef != nullptr)
    {
        RValue parent, index;
        if (!DbgRef_Read(ref->parent, &parent) || parent.Kind() != VALUE_ARRAY) return false;
        if (!DbgRef_Read(ref->indexRef, &index)) return false;
        return CtlReadElement(&parent, RValue_ToInt32(&index), out);
    }
    if (ref->parent != nullptr)
    {
        RValue parent;
        if (!DbgRef_Read(ref->parent, &parent)) return false;
        // With neither slot nor index the reference is just another name for its parent.
        if (ref->slot < 0 && ref->arrayIndex == DBGREF_NO_INDEX)
        {
            *out = parent;
            return true;
        }
        // An array can only be indexed and an object only be entered by slot; a reference made for
        // the other kind fails. This can change from frame to frame, since the script may store
        // another kind of value in the parent.
        if (parent.Kind() == VALUE_ARRAY) return ref->slot < 0 && CtlReadElement(&parent, ref->arrayIndex, out);
        QFLObject* object = CtlObjectOf(parent);
        if (object == nullptr || ref->slot < 0) return false;
        RValue value;
        const bool ok = Variable_GetValue(object, ref->slot, ref->arrayIndex, &value);
        Array_ClearIndexError();
        if (!ok) return false;
        *out = value;
        return true;
    }
    QFLObject* target = CtlTargetOf(ref);
    if (target == nullptr) return false;
    const int32_t index = CtlRootIndex(ref);
    RValue value;
    const bool ok = Variable_GetValue(target, ref->slot, index, &value);
    Array_ClearIndexError();
    if (!ok) return false;
    *out = value;
    return true;
}

// Takes the same path as DbgRef_Read, but stops one step earlier: the container is read and the
// last link is stored into. A missing or unsuitable container gives false and nothing is written.
bool DbgRef_Write(const DbgRef* ref, const RValue* value)
{
    if (ref == nullptr) return false;
    if (ref->parent != nullptr && ref->indexRef != nullptr)
    {
        RValue parent, index;
        if (!DbgRef_Read(ref->parent, &parent) || parent.Kind() != VALUE_ARRAY) return false;
        if (!DbgRef_Read(ref->indexRef, &index)) return false;
        const int32_t i = RValue_ToInt32(&index);
        // Negative indices are turned away here, before they reach Array_SetElement.
        if (i < 0) return false;
        Array_SetElement(&parent, value, nullptr, i);
        Array_ClearIndexError();
        return true;
    }
    if (ref->parent != nullptr)
    {
        // An alias has no place of its own, so the write goes on to the parent, which may be an
        // alias too.
        if (ref->slot < 0 && ref->arrayIndex == DBGREF_NO_INDEX) return DbgRef_Write(ref->parent, value);
        RValue parent;
        if (!DbgRef_Read(ref->parent, &parent)) return false;
        if (parent.Kind() == VALUE_ARRAY)
        {
            if (ref->slot >= 0 || ref->arrayIndex < 0) return false;
            Array_SetElement(&parent, value, nullptr, ref->arrayIndex);
            Array_ClearIndexError();
            return true;
        }
        QFLObject* object = CtlObjectOf(parent);
        if (object == nullptr || ref->slot < 0) return false;
        return Variable_SetValue(object, ref->slot, ref->arrayIndex, value);
    }
    QFLObject* target = CtlTargetOf(ref);
    if (target == nullptr) return false;
    // The index is worked out again at the time of writing, so it follows the index reference's
    // current value.
    return Variable_SetValue(target, ref->slot, CtlRootIndex(ref), value);
}

// Refers to an element of whatever array the parent holds when it is read. Nothing is checked now
// except that the parent handle exists.
int32_t DbgRef_MakeElement(int32_t parent, int32_t arrayIndex, const char* name)
{
    DbgRef* p = DbgRef_Get(parent);
    if (p == nullptr) return -1;
    DbgRef* ref = CtlNewRef(name);
    ref->parent = p;
    ref->arrayIndex = arrayIndex;
    return CtlAddRef(ref);
}

// Refers to a variable of the struct or instance that the parent yields. With an arrayIndex, it
// reaches an element of that variable in one step.
int32_t DbgRef_MakeMember(int32_t parent, int32_t slot, int32_t arrayIndex, const char* name)
{
    DbgRef* p = DbgRef_Get(parent);
    if (p == nullptr) return -1;
    DbgRef* ref = CtlNewRef(name);
    ref->parent = p;
    ref->slot = slot;
    ref->arrayIndex = arrayIndex;
    return CtlAddRef(ref);
}

int32_t DbgRef_MakeVariable(const char* name, QFLObject* object, int32_t slot, int32_t arrayIndex)
{
    return CtlMakeRoot(name, object, slot, arrayIndex, nullptr);
}

// The index reference is checked first, so a bad handle gives -1 instead of a reference without an
// index.
int32_t DbgRef_MakeVariableIndexed(const char* name, QFLObject* object, int32_t slot, int32_t indexRef)
{
    DbgRef* index = DbgRef_Get(indexRef);
    if (index == nullptr) return -1;
    return CtlMakeRoot(name, object, slot, DBGREF_NO_INDEX, index);
}

// Both handles must exist. Having a parent and an index reference together is what selects the
// first case in DbgRef_Read and DbgRef_Write.
int32_t DbgRef_MakeIndexed(int32_t parent, int32_t indexRef, const char* name)
{
    DbgRef* p = DbgRef_Get(parent);
    DbgRef* index = DbgRef_Get(indexRef);
    if (p == nullptr || index == nullptr) return -1;
    DbgRef* ref = CtlNewRef(name);
    ref->parent = p;
    ref->indexRef = index;
    return CtlAddRef(ref);
}

// ---- controls ---------------------------------------------------------------------------------

namespace
{
// The library aborts on slider ranges beyond half the float range (and half the int range).
float CtlClampFloatRange(double v)
{
    constexpr double kLimit = FLT_MAX / 2;
    // NaN would pass through std::clamp unchanged, since its comparisons are false.
    if (std::isnan(v)) return 0.0f;
    return static_cast<float>(std::clamp(static_cast<double>(static_cast<float>(v)), -kLimit, kLimit));
}

// Drops the fraction before limiting: 7.9 becomes 7, and 3e9 is held at 1073741823. Clamping as a
// double comes before the cast, because converting a value outside the int range is undefined.
int32_t CtlClampIntRange(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(std::trunc(v), static_cast<double>(INT_MIN / 2), static_cast<double>(INT_MAX / 2)));
}

int32_t CtlClampPositions(double v)
{
    // Written as a negated test so that NaN also gives 0, like zero and negative values.
    if (!(v > 0)) return 0;
    return static_cast<int32_t>(std::min(std::trunc(v), static_cast<double>(INT_MAX / 2)));
}

std::string CtlTextOfValue(const RValue& value)
{
    StringBuilder b;
    StringBuilder_AppendValue(&b, &value);
    // The text is copied out before the builder that holds it is freed.
    std::string s = b.Text() != nullptr ? b.Text() : "";
    StringBuilder_Free(&b);
    return s;
}

// The text of a reference's value, or "Unable to evaluate".
std::string CtlRefText(const DbgRef* ref, bool* readable)
{
    RValue value;
    *readable = DbgRef_Read(ref, &value);
    return *readable ? CtlTextOfValue(value) : std::string("Unable to evaluate");
}

// Cuts the text to at most `limit` bytes, ending on a whole UTF-8 character.
size_t CtlCutOnCharacter(const char* text, size_t length, size_t limit)
{
    if (length <= limit) return length;
    size_t n = limit;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back to where one starts.
    // For "a" followed by a two-byte character and limit 2, text[2] is a continuation byte, so n
    // drops to 1 and only "a" is kept.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0u) == 0x80u)
        --n;
    return n;
}

// The value queued as a call in the next step's asynchronous phase when it is callable.
bool CtlCallableValue(const DbgRef* ref, RValue* out)
{
    return DbgRef_Read(ref, out) && KQIsCallable(out);
}

// Registers the control with the overlay and returns it with its own type, so that the create
// functions can end in one expression. The control should be fully set up by then.
template <typename T> T* CtlAdded(T* control)
{
    DbgOverlay_AddControl(control);
    return control;
}

// A null label falls back to the reference's name; an empty label is kept as given.
const char* CtlLabelOr(const char* label, const DbgRef* ref)
{
    return label != nullptr ? label : (ref != nullptr ? ref->name : "");
}
} // namespace

// The label is copied, while the reference is only pointed to and not freed by the destructor.
DbgControl::DbgControl(const char* label_, DbgRef* ref_, bool fullRow_) : label(CtlCopyText(label_)), ref(ref_)
{
    fullRow = fullRow_ ? 1 : 0;
    // ImGui does not display what follows "##" but does use it for the widget's identity. The
    // object's address keeps controls with equal labels apart.
    std::snprintf(hidden, sizeof hidden, "##%p", static_cast<void*>(this));
}

DbgControl::~DbgControl()
{
    std::free(label);
}

void DbgControl::CopyRef(json_object* object, const DbgRef* r) const
{
    RValue value;
    if (r == nullptr || !DbgRef_Read(r, &value)) return;
    // The entry is filed under the reference's name, and json-c takes over ownership of the new
    // value. Two references with the same name share one entry, and the later one replaces the
    // earlier.
    json_object_object_add(object, r->name, JSON_FromRValue(r->name, &value));
}

// Acts only when the key is this reference's name, so a control can offer each pasted pair to all
// of its references in turn.
void DbgControl::PasteRef(const char* key, json_object* value, const DbgRef* r) const
{
    if (r == nullptr || key == nullptr || std::strcmp(key, r->name) != 0) return;
    RValue converted;
    JSON_ToRValue(&converted, key, value);
    DbgRef_Write(r, &converted);
}

// Writes the label and moves to the next column for the widget. Each call needs a matching EndRow,
// or the rows that follow start in the wrong column; for that reason the Draw methods do not
// return in between.
void DbgControl::BeginRow() const
{
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
}

void DbgControl::EndRow() const
{
    ImGui::NextColumn();
}

// Stores the corners of the item ImGui handled last, so it must directly follow the widget, before
// another item is submitted.
void DbgControl::NoteWidget()
{
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    widgetRect[0] = a.x, widgetRect[1] = a.y, widgetRect[2] = b.x, widgetRect[3] = b.y;
}

DbgSlider::DbgSlider(const char* label_, DbgRef* ref_, double minimum_, double maximum_, double step_, bool integer_)
    : DbgControl(label_, ref_, false), minimum(minimum_), maximum(maximum_), step(step_), integer(integer_)
{
}

// Without a positive step the slider works on the value itself. With one, it works on whole
// positions counted from the minimum, and the position is turned back into a value only when it
// was moved.
void DbgSlider::Draw()
{
    BeginRow();
    RValue value;
    const bool ok = DbgRef_Read(ref, &value);
    shownDisabled = !ok;
    if (!ok) ImGui::BeginDisabled();
    bool changed = false;
    double written = 0;
    char text[64];
    // A step of 0 (no positions to count) draws the plain slider as a negative one does.
    const bool positions = step > 0;
    if (!integer)
    {
        float f = ok ? static_cast<float>(RValue_ToReal(&value)) : 0.0f;
        if (!positions)
        {
            changed = ImGui::SliderFloat(hidden, &f, CtlClampFloatRange(minimum), CtlClampFloatRange(maximum), "%.3f");
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
        }
        else
        {
            const int32_t count = CtlClampPositions((maximum - minimum) / step);
            // For 0 to 1 in steps of 0.25 there are positions 0 to 4. A value of 0.6 gives 2.4 and
            // is shown at position 2; moving to position 3 makes it 0.75.
            int32_t position = std::clamp(CtlClampPositions((static_cast<double>(f) - minimum) / step), 0, count);
            std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
            // The finished text is passed as the format. It holds no conversion, so the slider
            // shows the real value instead of the position number.
            changed = ImGui::SliderInt(hidden, &position, 0, count, text);
            if (changed) f = static_cast<float>(minimum + position * step);
        }
        written = static_cast<double>(f);
    }
    else
    {
        int32_t v = ok ? RValue_ToInt32(&value) : 0;
        if (!positions)
        {
            changed = ImGui::SliderInt(hidden, &v, CtlClampIntRange(minimum), CtlClampIntRange(maximum), "%d");
            std::snprintf(text, sizeof text, "%d", v);
        }
        else
        {
            const double lowest = std::trunc(minimum);
            const int32_t count = CtlClampPositions((maximum - minimum) / step);
            int32_t position = std::clamp(CtlClampPositions((v - minimum) / step), 0, count);
            std::snprintf(text, sizeof text, "%d", v);
            changed = ImGui::SliderInt(hidden, &position, 0, count, text);
            // From 10 to 30 in steps of 5, position 3 gives 10 + 15 = 25.
            if (changed) v = static_cast<int32_t>(lowest + std::trunc(step * position));
        }
        written = v;
    }
    shownText = text;
    NoteWidget();
    if (!ok) ImGui::EndDisabled();
    // A value that lies between two positions is thus never rounded just by being displayed.
    // Integer sliders also write a real.
    if (changed && ok)
    {
        const RValue real = RValue::MakeReal(written);
        DbgRef_Write(ref, &real);
    }
    EndRow();
}

DbgDropDown::DbgDropDown(const char* label_, DbgRef* ref_) : DbgControl(label_, ref_, false) {}

// The values come from new[] and the other arrays from the C allocator, so each needs its own kind
// of release.
DbgDropDown::~DbgDropDown()
{
    std::free(spec);
    for (int32_t i = 0; i < count; ++i)
        std::free(labels != nullptr ? labels[i] : nullptr);
    std::free(labels);
    delete[] values;
    std::free(intValues);
}

// Splits a text such as "A:5,B,C:2" into labels and numbers. An entry without a colon takes the
// previous number plus one, starting from 0, so this gives 5, 6 and 2. Call it once for a new
// control, since it replaces the arrays without freeing them.
void DbgDropDown::ParseSpec(const char* specification)
{
    spec = CtlCopyText(specification);
    // One more than the commas, so an empty text still yields one entry, with an empty label and
    // the number 0.
    count = 1;
    for (const char* c = spec; *c != 0; ++c)
        count += *c == ',' ? 1 : 0;
    labels = static_cast<char**>(std::calloc(static_cast<size_t>(count), sizeof(char*)));
    intValues = static_cast<int64_t*>(std::calloc(static_cast<size_t>(count), sizeof(int64_t)));
    int64_t next = 0;
    const char* piece = spec;
    for (int32_t i = 0; i < count; ++i)
    {
        const char* end = std::strchr(piece, ',');
        const size_t length = end != nullptr ? static_cast<size_t>(end - piece) : std::strlen(piece);
        std::string entry(piece, length);
        const size_t colon = entry.find(':');
        if (colon != std::string::npos)
        {
            labels[i] = CtlCopyText(entry.substr(0, colon).c_str());
            // The decimal conversion of atoi, with a number beyond the int range held at its end
            // (atoi's result is undefined there).
            const long long read = std::strtoll(entry.c_str() + colon + 1, nullptr, 10);
            next = std::clamp<long long>(read, INT_MIN, INT_MAX);
        }
        else
            labels[i] = CtlCopyText(entry.c_str());
        intValues[i] = next;
        next = next + 1;
        // After the last entry the pointer rests on the closing zero, not beyond it.
        piece = end != nullptr ? end + 1 : piece + length;
    }
}

void DbgDropDown::Draw()
{
    BeginRow();
    RValue value;
    const bool ok = DbgRef_Read(ref, &value);
    shownDisabled = !ok;
    // A value that matches no entry shows the first one. The variable keeps its own value until
    // the user picks something.
    int32_t selected = 0;
    if (ok)
    {
        if (intValues != nullptr)
        {
            const double real = RValue_ToReal(&value);
            for (int32_t i = 0; i < count; ++i)
                if (static_cast<double>(intValues[i]) == real)
                {
                    // When several entries hold the same number, the first is shown.
                    selected = i;
                    break;
                }
        }
        else if (values != nullptr)
            for (int32_t i = 0; i < count; ++i)
                if (RValue_Compare(&values[i], &value, 0, g_MathEpsilon) == 0)
                {
                    selected = i;
                    break;
                }
    }
    if (!ok) ImGui::BeginDisabled();
    // The callback hands out labels by index; false marks an entry that was given no label. The
    // list shows up to four entries before it scrolls.
    const bool changed = ImGui::Combo(
        hidden, &selected,
        [](void* data, int idx, const char** out)
        {
            const DbgDropDown* d = static_cast<const DbgDropDown*>(data);
            *out = d->labels[idx];
            return *out != nullptr;
        },
        this, count, 4);
    NoteWidget();
    shownText = count > 0 && labels[selected] != nullptr ? labels[selected] : "";
    if (!ok) ImGui::EndDisabled();
    if (changed && ok && selected >= 0 && selected < count)
    {
        if (intValues != nullptr)
        {
            const RValue real = RValue::MakeReal(static_cast<double>(intValues[selected]));
            DbgRef_Write(ref, &real);
        }
        else if (values != nullptr)
        {
            // The value is written with its own type, whereas a list made from a specification
            // writes reals.
            const RValue copy = values[selected];
            DbgRef_Write(ref, &copy);
        }
    }
    EndRow();
}

// Only displays: the value is formatted anew on each draw and nothing is written back.
void DbgWatch::Draw()
{
    BeginRow();
    bool readable = false;
    shownText = CtlRefText(ref, &readable);
    shownDisabled = !readable;
    ImGui::TextUnformatted(shownText.c_str());
    NoteWidget();
    EndRow();
}

void DbgSameLine::Draw()
{
    ImGui::SameLine();
}

void DbgButton::Draw()
{
    RValue callable;
    // Checked on each draw, so the button is disabled while the variable holds something that
    // cannot be called.
    const bool enabled = CtlCallableValue(ref, &callable);
    shownDisabled = !enabled;
    if (!enabled) ImGui::BeginDisabled();
    const bool pressed =
        ImGui::Button(label, ImVec2(static_cast<float>(width), static_cast<float>(height)));
    NoteWidget();
    if (!enabled) ImGui::EndDisabled();
    // The call is queued instead of made here, so script code does not run in the middle of
    // drawing the overlay.
    if (pressed && enabled) Run_QueueMethodCall(&callable, nullptr);
}

// Wraps an image number into 0 to count - 1 after dropping its fraction. With 4 frames, 5.7 gives
// 5 and then frame 1.
int32_t DbgSprite_FrameOf(double image, int32_t count)
{
    if (count <= 0 || std::isnan(image)) return 0;
    const int64_t whole = Real_TruncToInt64(image);
    int64_t frame = whole % count;
    // The remainder of a negative number is negative in C++: -1 % 4 is -1, which becomes frame 3.
    if (frame < 0) frame += count;
    return static_cast<int32_t>(frame);
}

DbgSprite::DbgSprite(const char* label_, DbgRef* sprite_, DbgRef* image_, int32_t width_, int32_t height_)
    : DbgControl(label_, sprite_, false), image(image_), width(width_), height(height_)
{
}

// Both the sprite and the image number are saved; a sprite button's callback is not.
void DbgSprite::CopyToJson(json_object* object)
{
    CopyRef(object, ref);
    CopyRef(object, image);
}

void DbgSprite::PasteFromJson(const char* key, json_object* value)
{
    PasteRef(key, value, ref);
    PasteRef(key, value, image);
}

// Draws one frame of a sprite as a picture in a labelled row, or as a clickable image without a
// row of its own. If a reference, the sprite, its frame or its texture is missing, the picture is
// left out, but the row is still closed.
void DbgSprite::Draw()
{
    if (!isButton) BeginRow();
    shownText.clear();
    RValue spriteValue, imageValue, callable;
    // The callback is looked at only for buttons; a button whose callback is not callable is not
    // drawn at all.
    const bool readable = DbgRef_Read(ref, &spriteValue) && DbgRef_Read(image, &imageValue) &&
                          (!isButton || CtlCallableValue(callback, &callable));
    const int32_t index = readable ? RValue_ToInt32(&spriteValue) : -1;
    CSprite* sprite = readable && Sprite_Exists(index) ? Sprite_Data(index) : nullptr;
    // A sprite without frames draws nothing.
    if (sprite != nullptr && sprite->frameCount > 0)
    {
        const int32_t frame = DbgSprite_FrameOf(RValue_ToReal(&imageValue), sprite->frameCount);
        char text[300];
        const char* spriteName = Sprite_GetName(index);
        std::snprintf(text, sizeof text, "%.200s - frame %d/%d", spriteName != nullptr ? spriteName : "", frame,
                      sprite->frameCount);
        shownText = text;
        if (!isButton) ImGui::TextUnformatted(text);
        // The frame list may be shorter than frameCount, so its size is tested separately.
        const TPageEntry* item = static_cast<size_t>(frame) < sprite->frameItems.size() ? sprite->frameItems[frame] : nullptr;
        CTexturePage* page = item != nullptr ? GR_Texture_GetPage(item->texturePage, 1, 1, 1, 1) : nullptr;
        if (item != nullptr && page != nullptr && page->texture != nullptr && item->targetWidth > 0 &&
            item->targetHeight > 0 && page->width > 0 && page->height > 0)
        {
            const float tw = item->targetWidth, th = item->targetHeight;
            const float pw = page->width, ph = page->height;
            const float w = width > 0 ? static_cast<float>(width) : tw;
            // A missing height follows from the width in the frame's proportions: a 64 by 32 frame
            // drawn 100 wide becomes 50 high.
            const float h = height > 0 ? static_cast<float>(height) : std::trunc(w * th / tw);
            const ImVec2 cursor = ImGui::GetCursorPos();
            if (!isButton)
            {
                ImGui::SetCursorPos(ImVec2(cursor.x + item->targetX, cursor.y + item->targetY));
                ImGui::Image(static_cast<ImTextureID>(page->texture), ImVec2(w, h),
                             ImVec2(item->sourceX / pw, item->sourceY / ph),
                             ImVec2((item->sourceX + tw) / pw, (item->sourceY + th) / ph));
                NoteWidget();
            }
            else
            {
                const float ox = static_cast<float>(xOffset), oy = static_cast<float>(yOffset);
                float rw = regionWidth > 0 ? static_cast<float>(regionWidth) : tw;
                float rh = regionHeight > 0 ? static_cast<float>(regionHeight) : th;
                // Keeps the region inside the frame: with a width of 64, an offset of 48 and a
                // region of 32, only 16 remain.
                if (ox + rw > tw) rw = tw - ox;
                if (oy + rh > th) rh = th - oy;
                ImGui::SetCursorPos(ImVec2(cursor.x + item->targetX + (ox > tw ? 0 : ox),
                                           cursor.y + item->targetY + (oy > th ? 0 : oy)));
                float bg[4], tn[4];
                DbgColour_Split(background, bg);
                DbgColour_Split(tint, tn);
                // ImageButton takes its identity from the texture, so two buttons on the same page
                // would clash without this.
                ImGui::PushID(hidden);
                const bool pressed = ImGui::ImageButton(
                    static_cast<ImTextureID>(page->texture), ImVec2(w, h),
                    ImVec2((item->sourceX + ox) / pw, (item->sourceY + oy) / ph),
                    ImVec2((item->sourceX + ox + rw) / pw, (item->sourceY + oy + rh) / ph), -1,
                    ImVec4(bg[0], bg[1], bg[2], bg[3]), ImVec4(tn[0], tn[1], tn[2], tn[3]));
                ImGui::PopID();
                NoteWidget();
                if (pressed) Run_QueueMethodCall(&callable, nullptr);
            }
            // Placed from the position saved before drawing, so the frame's own offsets do not add
            // to it.
            ImGui::SetCursorPos(ImVec2(cursor.x + w, cursor.y + h));
        }
    }
    if (!isButton) EndRow();
}

// The buffer has 1024 bytes, which bufferSize must not exceed. Zeroed memory makes it a valid
// empty text before the first draw.
DbgTextInput::DbgTextInput(const char* label_, DbgRef* ref_, int32_t kind_)
    : DbgControl(label_, ref_, false), buffer(static_cast<char*>(std::calloc(1024, 1))), kind(kind_)
{
}

DbgTextInput::~DbgTextInput()
{
    std::free(buffer);
}

void DbgTextInput::Draw()
{
    BeginRow();
    RValue value;
    const bool ok = DbgRef_Read(ref, &value);
    shownDisabled = !ok;
    // The library keeps its own copy of the text while the widget is being edited.
    std::string text = !ok ? std::string() : value.Kind() == VALUE_UNSET ? std::string("unset") : CtlTextOfValue(value);
    // One byte is held back for the closing zero, and a long text is not cut inside a character.
    const size_t n = CtlCutOnCharacter(text.c_str(), text.size(), static_cast<size_t>(bufferSize) - 1);
    std::memcpy(buffer, text.c_str(), n);
    buffer[n] = 0;
    if (!ok) ImGui::BeginDisabled();
    // Without flags InputText reports each edit, so the variable is written while the user types
    // and not only on Enter.
    const bool changed = ImGui::InputText(hidden, buffer, static_cast<size_t>(bufferSize - 1));
    NoteWidget();
    shownText = buffer;
    if (!ok) ImGui::EndDisabled();
    if (changed && ok)
    {
        RValue written;
        uint8_t failed = 0;
        // The kind decides the type written: 2 stores a 64-bit integer, 3 a real, and anything
        // else the text itself.
        if (kind == 2)
            written = RValue::MakeInt64(String_ToInt64(buffer, false, &failed));
        else if (kind == 3)
            written = RValue::MakeReal(String_ToReal(buffer, false, &failed));
        else
            RValue_SetString(&written, buffer);
        DbgRef_Write(ref, &written);
    }
    EndRow();
}

void DbgCheckbox::Draw()
{
    BeginRow();
    RValue value;
    const bool ok = DbgRef_Read(ref, &value);
    shownDisabled = !ok;
    // An unreadable value shows as an empty, disabled box.
    tick = ok && RValue_ToBool(&value) ? 1 : 0;
    bool checked = tick != 0;
    if (!ok) ImGui::BeginDisabled();
    const bool changed = ImGui::Checkbox(hidden, &checked);
    NoteWidget();
    if (!ok) ImGui::EndDisabled();
    tick = checked ? 1 : 0;
    shownText = checked ? "1" : "0";
    if (changed && ok)
    {
        const RValue b = RValue::MakeBool(checked);
        DbgRef_Write(ref, &b);
    }
    EndRow();
}

// Takes the channels from the lowest byte upwards: 0xFF0000FF gives 1, 0, 0, 1.
void DbgColour_Split(uint32_t packed, float out[4])
{
    for (int32_t i = 0; i < 4; ++i)
        out[i] = static_cast<float>((packed >> (8 * i)) & 0xFFu) / 255.0f;
}

// The reverse of DbgColour_Split. Channels outside 0 to 1 are limited first so that they cannot
// spill into a neighbouring byte, and fractions are dropped: 0.5 becomes 127.
uint32_t DbgColour_Pack(const float channels[4])
{
    uint32_t packed = 0;
    for (int32_t i = 0; i < 4; ++i)
    {
        const float scaled = std::clamp(channels[i], 0.0f, 1.0f) * 255.0f;
        packed |= (static_cast<uint32_t>(scaled) & 0xFFu) << (8 * i);
    }
    return packed;
}

void DbgColour::Draw()
{
    BeginRow();
    RValue value;
    const bool ok = DbgRef_Read(ref, &value);
    shownDisabled = !ok;
    // The low 32 bits of the integer: a packed colour with alpha 128 or more is above the signed
    // 32-bit range as a real, where the 32-bit conversion would saturate.
    const uint32_t packed = ok ? static_cast<uint32_t>(static_cast<uint64_t>(RValue_ToInt64(&value)) & 0xFFFFFFFFu)
                               : 0xFFFFFFFFu;
    DbgColour_Split(packed, shown);
    // The widget edits a copy, so shown keeps the colour that was read.
    float channels[4] = {shown[0], shown[1], shown[2], shown[3]};
    if (!ok) ImGui::BeginDisabled();
    const bool changed = ImGui::ColorEdit4(hidden, channels);
    NoteWidget();
    if (!ok) ImGui::EndDisabled();
    if (changed && ok)
    {
        // Written as a 64-bit integer to stay positive with a high alpha: 0xFF0000FF is
        // 4278190335, beyond the signed 32-bit range.
        const RValue written = RValue::MakeInt64(static_cast<int64_t>(DbgColour_Pack(channels)));
        DbgRef_Write(ref, &written);
    }
    EndRow();
}

// Takes no label column. Without a reference the fixed label is the text, and the control then
// never counts as disabled.
void DbgText::Draw()
{
    bool readable = true;
    shownText = ref != nullptr ? CtlRefText(ref, &readable) : std::string(label);
    shownDisabled = !readable;
    ImGui::TextUnformatted(shownText.c_str());
    NoteWidget();
}

void DbgOverlay_SeparatorText(const char* text, float alignment)
{
    ImGui::Separator();
    const float available = ImGui::GetContentRegionAvail().x;
    const float width = ImGui::CalcTextSize(text).x;
    // The alignment shares out the free width: 300 available, a text 100 wide and 0.5 give a shift
    // of 100. A text wider than the space starts at the left edge.
    const float shift = std::max(0.0f, (available - width) * alignment);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + shift);
    ImGui::TextUnformatted(text);
    ImGui::Separator();
}

void DbgTextSeparator::Draw()
{
    bool readable = true;
    shownText = ref != nullptr ? CtlRefText(ref, &readable) : std::string(label);
    shownDisabled = !readable;
    DbgOverlay_SeparatorText(shownText.c_str(), alignment);
    // The last item is the lower separator, so the stored rectangle is that line's and not the
    // text's.
    NoteWidget();
}

// ---- create operations ------------------------------------------------------------------------

DbgSlider* DbgSlider_Create(const char* label, int32_t ref, double minimum, double maximum, double step)
{
    // Handles are checked before anything is allocated, so a bad one returns null and adds no
    // control. The other create functions do the same.
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgSlider(CtlLabelOr(label, r), r, minimum, maximum, step, false));
}

DbgSlider* DbgSliderInt_Create(const char* label, int32_t ref, double minimum, double maximum, double step)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgSlider(CtlLabelOr(label, r), r, minimum, maximum, step, true));
}

DbgDropDown* DbgDropDown_CreateSpec(const char* label, int32_t ref, const char* specification)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    DbgDropDown* d = new DbgDropDown(CtlLabelOr(label, r), r);
    // Parsed before CtlAdded, so the overlay receives the control with its entries in place.
    d->ParseSpec(specification);
    return CtlAdded(d);
}

DbgDropDown* DbgDropDown_CreateValues(const char* label, int32_t ref, int32_t count, const RValue* values,
                                      int32_t labelCount, const char* const* labels)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr || count < 0) return nullptr;
    DbgDropDown* d = new DbgDropDown(CtlLabelOr(label, r), r);
    d->count = count;
    // At least one element is allocated, so the arrays are real even for an empty list.
    d->labels = static_cast<char**>(std::calloc(static_cast<size_t>(std::max(count, 1)), sizeof(char*)));
    d->values = new RValue[static_cast<size_t>(std::max(count, 1))];
    for (int32_t i = 0; i < count; ++i)
    {
        d->values[i] = values[i];
        // Entries beyond labelCount, or with a null label, keep the null from calloc. They still
        // take part in matching the value and then show an empty text.
        if (i < labelCount && labels[i] != nullptr) d->labels[i] = CtlCopyText(labels[i]);
    }
    return CtlAdded(d);
}

DbgWatch* DbgWatch_Create(const char* label, int32_t ref)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgWatch(CtlLabelOr(label, r), r));
}

DbgSameLine* DbgSameLine_Create()
{
    return CtlAdded(new DbgSameLine());
}

DbgButton* DbgButton_Create(const char* label, int32_t ref, int32_t width, int32_t height)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgButton(CtlLabelOr(label, r), r, width, height));
}

// The label falls back to the name of the sprite reference, not of the image reference.
DbgSprite* DbgSprite_Create(const char* label, int32_t sprite, int32_t image, int32_t width, int32_t height)
{
    DbgRef* s = DbgRef_Get(sprite);
    DbgRef* i = DbgRef_Get(image);
    if (s == nullptr || i == nullptr) return nullptr;
    return CtlAdded(new DbgSprite(CtlLabelOr(label, s), s, i, width, height));
}

DbgSprite* DbgSpriteButton_Create(int32_t callback, int32_t sprite, int32_t image, int32_t width, int32_t height,
                                  int32_t xOffset, int32_t yOffset, int32_t regionWidth, int32_t regionHeight,
                                  uint32_t background, uint32_t tint)
{
    DbgRef* c = DbgRef_Get(callback);
    DbgRef* s = DbgRef_Get(sprite);
    DbgRef* i = DbgRef_Get(image);
    if (c == nullptr || s == nullptr || i == nullptr) return nullptr;
    DbgSprite* b = new DbgSprite(nullptr, s, i, width, height);
    // The label is the hidden identity, never shown.
    std::free(b->label);
    char identity[40];
    // The address is known only after construction, which is why the label is replaced here and
    // not passed in.
    std::snprintf(identity, sizeof identity, "#%p", static_cast<void*>(b));
    b->label = CtlCopyText(identity);
    b->isButton = true;
    b->callback = c;
    b->xOffset = xOffset, b->yOffset = yOffset, b->regionWidth = regionWidth, b->regionHeight = regionHeight;
    b->background = background, b->tint = tint;
    return CtlAdded(b);
}

DbgTextInput* DbgTextInput_Create(const char* label, int32_t ref, int32_t kind)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgTextInput(CtlLabelOr(label, r), r, kind));
}

DbgCheckbox* DbgCheckbox_Create(const char* label, int32_t ref)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgCheckbox(CtlLabelOr(label, r), r));
}

DbgColour* DbgColour_Create(const char* label, int32_t ref)
{
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgColour(CtlLabelOr(label, r), r));
}

DbgText* DbgText_Create(const char* label, int32_t ref)
{
    // -1 asks for a plain text without a reference, while any other unknown handle is refused. A
    // failed DbgRef_Make call also returns -1, so its result passed here shows the label.
    if (ref == -1) return CtlAdded(new DbgText(label, nullptr));
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgText(CtlLabelOr(label, r), r));
}

DbgTextSeparator* DbgTextSeparator_Create(const char* label, int32_t ref, float alignment)
{
    // As in DbgText_Create, -1 stands for a fixed heading taken from the label.
    if (ref == -1) return CtlAdded(new DbgTextSeparator(label, nullptr, alignment));
    DbgRef* r = DbgRef_Get(ref);
    if (r == nullptr) return nullptr;
    return CtlAdded(new DbgTextSeparator(CtlLabelOr(label, r), r, alignment));
}
