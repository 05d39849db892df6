/*
 * Keeps script-made content in nested doubly linked lists: the view window holds views, a view
 * holds sections and a section holds controls. Creation appends at the tail, making whatever
 * parent is missing, and each parent deletes its children when it is destroyed. Drawing walks the
 * same lists from the top, under ids taken from one shared counter. Deletion first looks the
 * pointer up in the live lists, then unlinks it and frees it.
 */
#include "DebugOverlay/DebugOverlay_View.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>
#include <json-c/json.h>

#include "Debug/Debug_Overlay.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "DebugOverlay/imgui_impl_QF.h"

namespace
{
// Ids start at 0 and are not reused here; deleting all the views does not reset the counter.
int32_t g_nodeCounter = 0;

// Null becomes an empty text. The copy comes from malloc, which is why the destructors release
// names with free and not delete.
char* CopyText(const char* text)
{
    const char* t = text != nullptr ? text : "";
    const size_t n = std::strlen(t);
    char* out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, t, n + 1);
    return out;
}

// Creates the window list on first use, so content can be made before the overlay has ever been
// drawn.
QFDebugViewWindow* Views()
{
    DebugOverlay_CreateWindows();
    return DebugOverlay_GetViewWindow();
}

// Bits are added and none cleared, so making content turns the overlay and its debug view back on
// without closing other windows.
void MarkContentMade()
{
    g_DebugFlags |= DEBUG_OVERLAY_SHOWN | DEBUG_OVERLAY_DEBUGVIEW;
}

// DbgView_Create puts the new view at the tail, so lastView is set by the time it is returned.
DbgView* LastViewOrDefault()
{
    QFDebugViewWindow* w = Views();
    if (w->lastView == nullptr) DbgView_Create("Default", true, -1, -1, 500, 400);
    return w->lastView;
}
} // namespace

int32_t DbgNode_NextId()
{
    return g_nodeCounter++;
}

DbgNode::DbgNode() : id(DbgNode_NextId()) {}

DbgNode::~DbgNode() = default;

DbgSection::DbgSection(const char* name_, bool open_) : name(CopyText(name_)), open(open_ ? 1 : 0) {}

// Frees the controls as well. The next pointer is read before each delete because it goes with the
// node.
DbgSection::~DbgSection()
{
    std::free(name);
    for (DbgNode* c = firstControl; c != nullptr;)
    {
        DbgNode* n = c->next;
        delete c;
        c = n;
    }
}

void DbgSection::CopyToClipboard()
{
    json_object* object = json_object_new_object();
    for (DbgNode* c = firstControl; c != nullptr; c = c->next)
        c->CopyToJson(object);
    // The library prints an empty object over two lines: "{}" for one that no control filled.
    const char* text = json_object_object_length(object) == 0
                           ? "{}"
                           : json_object_to_json_string_ext(object, JSON_C_TO_STRING_PRETTY);
    // The text belongs to the JSON object, so it must be handed to the clipboard before the object
    // is released.
    const DebugOverlayClipboard& clipboard = DebugOverlay_GetClipboard();
    if (clipboard.setText != nullptr) clipboard.setText(text);
    json_object_put(object);
}

// Returns quietly when the clipboard has no text or the text does not parse. A valid array or
// number is parsed and then ignored.
void DbgSection::PasteFromClipboard()
{
    const DebugOverlayClipboard& clipboard = DebugOverlay_GetClipboard();
    if (clipboard.hasText == nullptr || clipboard.getText == nullptr || !clipboard.hasText()) return;
    const char* text = clipboard.getText();
    if (text == nullptr) return;
    json_object* parsed = json_tokener_parse(text);
    if (parsed == nullptr) return;
    if (json_object_is_type(parsed, json_type_object))
    {
        json_object_object_foreach(parsed, key, value)
        {
            // Each key is offered to every control, so several controls with the same reference
            // name can all take the value.
            for (DbgNode* c = firstControl; c != nullptr; c = c->next)
                c->PasteFromJson(key, value);
        }
    }
    json_object_put(parsed);
}

void DbgSection::Draw()
{
    // Applies just the first time the header is seen; afterwards the user's own folding wins.
    ImGui::SetNextItemOpen(open != 0, ImGuiCond_FirstUseEver);
    // The overlap flag lets the two buttons laid over the header receive clicks.
    const bool headerOpen = ImGui::CollapsingHeader(name, ImGuiTreeNodeFlags_AllowItemOverlap);
    const float right = ImGui::GetWindowContentRegionMax().x;
    // Copy covers right - 122 to right - 62 and Paste right - 60 to right, leaving a gap of 2
    // pixels.
    ImGui::SameLine(right - 122);
    if (ImGui::Button("Copy##foo", ImVec2(60, 20))) CopyToClipboard();
    ImGui::SameLine(right - 60);
    if (ImGui::Button("Paste##foo", ImVec2(60, 20))) PasteFromClipboard();
    // Comes after the buttons, so Copy and Paste also work on a folded section.
    if (!headerOpen) return;
    // The layout starts as a single column. Columns are switched only when fullRow changes, so
    // neighbouring controls of one kind share a layout.
    int32_t previousFullRow = 1;
    for (DbgNode* c = firstControl; c != nullptr; c = c->next)
    {
        // The node id keeps controls with equal labels apart.
        ImGui::PushID(c->id);
        if (c->fullRow != previousFullRow)
        {
            if (c->fullRow != 0)
                ImGui::Columns(1);
            else
                ImGui::Columns(2, nullptr, true);
            previousFullRow = c->fullRow;
        }
        c->Draw();
        ImGui::PopID();
    }
    ImGui::Columns(1);
}

DbgView::DbgView(const char* name_, bool visible_, int32_t x_, int32_t y_, int32_t width_, int32_t height_)
    : name(CopyText(name_)), visible(visible_ ? 1 : 0), x(x_), y(y_), width(width_), height(height_)
{
}

DbgView::~DbgView()
{
    std::free(name);
    for (DbgSection* s = firstSection; s != nullptr;)
    {
        DbgSection* n = static_cast<DbgSection*>(s->next);
        delete s;
        s = n;
    }
}

// Closing the window hides the view without deleting it, and the Views menu can show it again.
void DbgView::Draw()
{
    if (visible == 0) return;
    // The library chooses the place only when both are -1; x = -1 with y = 10 is used as given.
    if (x != -1 || y != -1)
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(x), static_cast<float>(y)), ImGuiCond_Once, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(width), static_cast<float>(height)), ImGuiCond_Once);
    // Applied on every draw and read back before End, so a change by the program and a click by
    // the user both last.
    ImGui::SetNextWindowCollapsed(collapsed != 0, ImGuiCond_Always);
    char title[256];
    // The address gives views of the same name separate windows. Cutting the name to 200
    // characters leaves room for it in the buffer.
    std::snprintf(title, sizeof title, "%.200s##%p", name, static_cast<void*>(this));
    bool keep = true;
    const bool shown = ImGui::Begin(title, &keep);
    if (!keep) visible = 0;
    if (shown && !ImGui::IsWindowCollapsed())
    {
        ImGui::BeginChild("##Sections");
        for (DbgSection* s = firstSection; s != nullptr; s = static_cast<DbgSection*>(s->next))
        {
            ImGui::PushID(s->id);
            s->Draw();
            ImGui::PopID();
        }
        ImGui::EndChild();
    }
    collapsed = ImGui::IsWindowCollapsed() ? 1 : 0;
    ImGui::End();
}

DbgView* DbgView_Create(const char* name, bool visible, int32_t x, int32_t y, int32_t width, int32_t height)
{
    QFDebugViewWindow* w = Views();
    DbgView* view = new DbgView(name, visible, x, y, width, height);
    view->previous = w->lastView;
    if (w->lastView != nullptr)
        w->lastView->next = view;
    else
        w->firstView = view;
    w->lastView = view;
    MarkContentMade();
    return view;
}

// The view owns the section from here on. It must not be null or already linked, since its next
// pointer is left untouched.
DbgSection* DbgOverlay_AddSection(DbgSection* section)
{
    DbgView* view = LastViewOrDefault();
    section->previous = view->lastSection;
    if (view->lastSection != nullptr)
        view->lastSection->next = section;
    else
        view->firstSection = section;
    view->lastSection = section;
    MarkContentMade();
    return section;
}

DbgSection* DbgSection_Create(const char* name, bool open)
{
    return DbgOverlay_AddSection(new DbgSection(name, open));
}

// With no content and the counter at 0, the control already has id 0, the "Default" view takes 1
// and the "Default" section 2.
void DbgOverlay_AddControl(DbgNode* control)
{
    if (control == nullptr) return;
    DbgView* view = LastViewOrDefault();
    if (view->lastSection == nullptr) DbgSection_Create("Default", true);
    DbgSection* section = view->lastSection;
    control->next = nullptr;
    control->previous = section->lastControl;
    if (section->lastControl != nullptr)
        section->lastControl->next = control;
    else
        section->firstControl = control;
    section->lastControl = control;
    MarkContentMade();
}

// Compares addresses and never reads through the argument, so a null or already deleted view can
// be asked about.
bool DbgView_Exists(const DbgView* view)
{
    for (DbgView* v = Views()->firstView; v != nullptr; v = static_cast<DbgView*>(v->next))
        if (v == view) return true;
    return false;
}

namespace
{
// Sections hold no pointer to their view, so the owner is found by searching all of them.
DbgView* ViewOfSection(const DbgSection* section)
{
    for (DbgView* v = Views()->firstView; v != nullptr; v = static_cast<DbgView*>(v->next))
        for (DbgSection* s = v->firstSection; s != nullptr; s = static_cast<DbgSection*>(s->next))
            if (s == section) return v;
    return nullptr;
}
} // namespace

bool DbgSection_Exists(const DbgSection* section)
{
    return ViewOfSection(section) != nullptr;
}

// Deletes the view's sections and controls too. If it was the last view, the one before it
// receives new content from then on.
bool DbgView_Delete(DbgView* view)
{
    if (!DbgView_Exists(view)) return false;
    QFDebugViewWindow* w = Views();
    DbgView* before = static_cast<DbgView*>(view->previous);
    DbgView* after = static_cast<DbgView*>(view->next);
    if (before != nullptr)
        before->next = after;
    else
        w->firstView = after;
    if (after != nullptr)
        after->previous = before;
    else
        w->lastView = before;
    delete view;
    return true;
}

// The owning view is needed because its first or last pointer may have to move.
bool DbgSection_Delete(DbgSection* section)
{
    DbgView* view = ViewOfSection(section);
    if (view == nullptr) return false;
    DbgSection* before = static_cast<DbgSection*>(section->previous);
    DbgSection* after = static_cast<DbgSection*>(section->next);
    if (before != nullptr)
        before->next = after;
    else
        view->firstSection = after;
    if (after != nullptr)
        after->previous = before;
    else
        view->lastSection = before;
    delete section;
    return true;
}

// Each deletion advances firstView, which ends the loop. The view window itself stays.
void DbgView_DeleteAll()
{
    QFDebugViewWindow* w = Views();
    while (w->firstView != nullptr)
        DbgView_Delete(w->firstView);
}
