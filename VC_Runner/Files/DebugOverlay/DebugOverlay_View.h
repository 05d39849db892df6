// Script-made debug content: views (one library window each), sections (a collapsing header
// each) and the controls they hold, all sharing the head DbgNode. Content goes to the most
// recently made view and section still alive; a "Default" view (500 x 400) and section are made
// when there is none.
#pragma once

#include <cstdint>

struct json_object;

struct DbgNode
{
    DbgNode();
    virtual ~DbgNode();
    DbgNode(const DbgNode&) = delete;
    DbgNode& operator=(const DbgNode&) = delete;
    virtual void Draw() {}
    // A control adds its reference's value to `object` (views and sections do nothing).
    virtual void CopyToJson(json_object* object) { (void)object; }
    // A control whose reference is named `key` takes `value`.
    virtual void PasteFromJson(const char* key, json_object* value) { (void)key, (void)value; }

    DbgNode* next = nullptr;
    DbgNode* previous = nullptr;
    int32_t fullRow = 0;
    int32_t id = 0;
    int32_t columnMask = 1;
};

struct DbgSection : DbgNode
{
    DbgSection(const char* name, bool open);
    ~DbgSection() override;
    void Draw() override;
    // The section's Copy and Paste: the controls' values as a JSON object on the clipboard, and
    // back from a clipboard text that parses as an object.
    void CopyToClipboard();
    void PasteFromClipboard();

    char* name = nullptr;
    DbgNode* firstControl = nullptr;
    DbgNode* lastControl = nullptr;
    uint8_t open = 0;
};

struct DbgView : DbgNode
{
    DbgView(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
    ~DbgView() override;
    void Draw() override;

    char* name = nullptr;
    uint8_t visible = 1;
    uint8_t collapsed = 0;
    int32_t x = -1, y = -1, width = 0, height = 0;
    DbgSection* firstSection = nullptr;
    DbgSection* lastSection = nullptr;
};

// The process-wide counter of node ids (every view, section and control, "Default" ones too).
int32_t DbgNode_NextId();

DbgView* DbgView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height);
DbgSection* DbgSection_Create(const char* name, bool open);
// Appends the section to the last view ("Default" made first when there is none).
DbgSection* DbgOverlay_AddSection(DbgSection* section);
// Appends the control (owned from then on) to the last section of the last view.
void DbgOverlay_AddControl(DbgNode* control);
bool DbgView_Exists(const DbgView* view);
bool DbgSection_Exists(const DbgSection* section);
bool DbgView_Delete(DbgView* view);
bool DbgSection_Delete(DbgSection* section);
// Every view deleted (the tests' fresh start).
void DbgView_DeleteAll();
