// Script-made debug controls and the references behind them. A `dbgref` reference value indexes a
// DbgRef record that names a variable (of a struct or instance held weakly, an element or member of
// another reference's value, or an element chosen by another reference); every frame a control
// reads its reference, shows the value in a library widget and writes a user's change straight back.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "DebugOverlay/DebugOverlay_View.h"

struct RValue;
class QFLObject;
class WeakRef;

// The reference type of debug references.
constexpr int32_t DBGREF_TYPE = 0x4000002;
// The array index of a reference to a whole value.
constexpr int32_t DBGREF_NO_INDEX = static_cast<int32_t>(0x80000000u);

struct DbgRef
{
    DbgRef* parent = nullptr;
    DbgRef* indexRef = nullptr;
    // Root references only: the struct or instance, held weakly (the weak reference is a collector
    // root, the target's weak-reference list holds it).
    WeakRef* target = nullptr;
    int32_t slot = -1;
    int32_t arrayIndex = DBGREF_NO_INDEX;
    char* name = nullptr;
};

// Every reference made in the process, never removed.
struct DbgRefTable
{
    DbgRef** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
extern DbgRefTable g_DbgRefTable;

// The record of an index below the used count; null otherwise.
DbgRef* DbgRef_Get(int32_t index);
// Installs the check of `dbgref` values: an index below the table's capacity.
void DbgRef_InstallRefValidator();

// The reference's value into *out; false when it cannot be evaluated (target gone, parent not an
// array or struct, no such variable).
bool DbgRef_Read(const DbgRef* ref, RValue* out);
// Writes the value through the reference; false when the walk fails (nothing written).
bool DbgRef_Write(const DbgRef* ref, const RValue* value);

// Each appends a record and returns its index (-1 when a parent or index reference index is not
// below the used count, or the object is null).
// The parent's value, or its element arrayIndex.
int32_t DbgRef_MakeElement(int32_t parent, int32_t arrayIndex, const char* name);
// Member `slot` (element arrayIndex) of the struct or instance the parent's value is.
int32_t DbgRef_MakeMember(int32_t parent, int32_t slot, int32_t arrayIndex, const char* name);
// Variable `slot` (element arrayIndex) of the object.
int32_t DbgRef_MakeVariable(const char* name, QFLObject* object, int32_t slot, int32_t arrayIndex);
// Variable `slot` of the object at the element the index reference's value gives.
int32_t DbgRef_MakeVariableIndexed(const char* name, QFLObject* object, int32_t slot, int32_t indexRef);
// The element of the parent's array value that the index reference's value gives.
int32_t DbgRef_MakeIndexed(int32_t parent, int32_t indexRef, const char* name);

// The base of the controls: the label (owned) shown in the first column, the reference (not owned;
// null for a static text), the widget's hidden label, and what the last frame showed.
struct DbgControl : DbgNode
{
    DbgControl(const char* label, DbgRef* ref, bool fullRow);
    ~DbgControl() override;
    // Copy and Paste of the control's reference (the kinds that take part call these).
    void CopyRef(json_object* object, const DbgRef* r) const;
    void PasteRef(const char* key, json_object* value, const DbgRef* r) const;
    // The label column, then the widget column.
    void BeginRow() const;
    void EndRow() const;
    // Notes the last item's rectangle as the widget's.
    void NoteWidget();

    char* label = nullptr;
    DbgRef* ref = nullptr;
    char hidden[40] = {};
    // The last frame's widget rectangle (min x, min y, max x, max y in the library's units), the
    // text it showed and whether it was disabled.
    float widgetRect[4] = {};
    std::string shownText;
    bool shownDisabled = false;
};

// DbgSlider and DbgSliderInt share the record.
struct DbgSlider : DbgControl
{
    DbgSlider(const char* label, DbgRef* ref, double minimum, double maximum, double step, bool integer);
    void Draw() override;
    void CopyToJson(json_object* object) override { CopyRef(object, ref); }
    void PasteFromJson(const char* key, json_object* value) override { PasteRef(key, value, ref); }
    double minimum, maximum, step;
    bool integer;
};
using DbgSliderInt = DbgSlider;

struct DbgDropDown : DbgControl
{
    DbgDropDown(const char* label, DbgRef* ref);
    ~DbgDropDown() override;
    void Draw() override;
    void CopyToJson(json_object* object) override { CopyRef(object, ref); }
    void PasteFromJson(const char* key, json_object* value) override { PasteRef(key, value, ref); }
    // Splits the specification into labels and integer values (see the built-in).
    void ParseSpec(const char* specification);
    int32_t count = 0;
    char* spec = nullptr;
    char** labels = nullptr;
    RValue* values = nullptr;
    int64_t* intValues = nullptr;
};

struct DbgWatch : DbgControl
{
    DbgWatch(const char* label, DbgRef* ref) : DbgControl(label, ref, false) {}
    void Draw() override;
};

struct DbgSameLine : DbgControl
{
    DbgSameLine() : DbgControl(nullptr, nullptr, true) {}
    void Draw() override;
};

struct DbgButton : DbgControl
{
    DbgButton(const char* label, DbgRef* ref, int32_t width, int32_t height)
        : DbgControl(label, ref, true), width(width), height(height)
    {
    }
    void Draw() override;
    int32_t width, height;
};

// DbgSprite and DbgSpriteButton share the record; the control's reference is the sprite reference.
struct DbgSprite : DbgControl
{
    DbgSprite(const char* label, DbgRef* sprite, DbgRef* image, int32_t width, int32_t height);
    void Draw() override;
    void CopyToJson(json_object* object) override;
    void PasteFromJson(const char* key, json_object* value) override;
    DbgRef* image = nullptr;
    int32_t width = -1, height = -1;
    // Sprite buttons only.
    bool isButton = false;
    DbgRef* callback = nullptr;
    int32_t xOffset = 0, yOffset = 0, regionWidth = 0, regionHeight = 0;
    uint32_t background = 0xff000000u, tint = 0xffffffffu;
};
using DbgSpriteButton = DbgSprite;

struct DbgTextInput : DbgControl
{
    DbgTextInput(const char* label, DbgRef* ref, int32_t kind);
    ~DbgTextInput() override;
    void Draw() override;
    void CopyToJson(json_object* object) override { CopyRef(object, ref); }
    void PasteFromJson(const char* key, json_object* value) override { PasteRef(key, value, ref); }
    char* buffer = nullptr;
    int32_t bufferSize = 1024;
    int32_t kind; // 1 string, 2 integer, 3 real
};

struct DbgCheckbox : DbgControl
{
    DbgCheckbox(const char* label, DbgRef* ref) : DbgControl(label, ref, false) {}
    void Draw() override;
    void CopyToJson(json_object* object) override { CopyRef(object, ref); }
    void PasteFromJson(const char* key, json_object* value) override { PasteRef(key, value, ref); }
    uint8_t tick = 0;
};

struct DbgColour : DbgControl
{
    DbgColour(const char* label, DbgRef* ref) : DbgControl(label, ref, false) {}
    void Draw() override;
    void CopyToJson(json_object* object) override { CopyRef(object, ref); }
    void PasteFromJson(const char* key, json_object* value) override { PasteRef(key, value, ref); }
    // The channels the last frame showed (red, green, blue, alpha; 0..1).
    float shown[4] = {};
};

struct DbgText : DbgControl
{
    DbgText(const char* label, DbgRef* ref) : DbgControl(label, ref, true) {}
    void Draw() override;
};

struct DbgTextSeparator : DbgControl
{
    DbgTextSeparator(const char* label, DbgRef* ref, float alignment)
        : DbgControl(label, ref, true), alignment(alignment)
    {
    }
    void Draw() override;
    float alignment;
};

// The packed colour (red in the low byte, alpha in the top) as four channels of 0..1, and back
// (each channel times 255, truncated).
void DbgColour_Split(uint32_t packed, float out[4]);
uint32_t DbgColour_Pack(const float channels[4]);
// The frame of an image value among `count` frames (wrapped into 0..count-1; 0 without frames).
int32_t DbgSprite_FrameOf(double image, int32_t count);

// The create operations: nothing when an index is negative or not below the used count; otherwise
// the control is made and added (DbgOverlay_AddControl). A null label takes the reference's name.
// Each returns the control made, or null.
DbgSlider* DbgSlider_Create(const char* label, int32_t ref, double minimum, double maximum, double step);
DbgSlider* DbgSliderInt_Create(const char* label, int32_t ref, double minimum, double maximum, double step);
// From a specification text ("low,mid,high", "off:0,slow:5,fast").
DbgDropDown* DbgDropDown_CreateSpec(const char* label, int32_t ref, const char* specification);
// From `count` values and their labels (labelCount of them; the rest have none).
DbgDropDown* DbgDropDown_CreateValues(const char* label, int32_t ref, int32_t count, const RValue* values,
                                      int32_t labelCount, const char* const* labels);
DbgWatch* DbgWatch_Create(const char* label, int32_t ref);
DbgSameLine* DbgSameLine_Create();
DbgButton* DbgButton_Create(const char* label, int32_t ref, int32_t width, int32_t height);
DbgSprite* DbgSprite_Create(const char* label, int32_t sprite, int32_t image, int32_t width, int32_t height);
DbgSprite* DbgSpriteButton_Create(int32_t callback, int32_t sprite, int32_t image, int32_t width, int32_t height,
                                  int32_t xOffset, int32_t yOffset, int32_t regionWidth, int32_t regionHeight,
                                  uint32_t background, uint32_t tint);
DbgTextInput* DbgTextInput_Create(const char* label, int32_t ref, int32_t kind);
DbgCheckbox* DbgCheckbox_Create(const char* label, int32_t ref);
DbgColour* DbgColour_Create(const char* label, int32_t ref);
// ref -1: a static text showing the label.
DbgText* DbgText_Create(const char* label, int32_t ref);
DbgTextSeparator* DbgTextSeparator_Create(const char* label, int32_t ref, float alignment);

// The library's separator with a text: a line, the text at the alignment, a line.
void DbgOverlay_SeparatorText(const char* text, float alignment);
