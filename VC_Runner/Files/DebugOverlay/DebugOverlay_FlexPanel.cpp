#include "DebugOverlay/DebugOverlay_FlexPanel.h"

#include <algorithm>
#include <cstring>

#include <imgui.h>
#include <json-c/json.h>

#include "Code/Code_Value.h"
#include "Function/Function_FlexPanel.h"
#include "Support/Support_JSON.h"

namespace
{
constexpr ImU32 kFlexPalette[14] = {0xFF808080, 0xFF000080, 0xFF008000, 0xFF800000, 0xFF008080, 0xFF808000, 0xFF800080,
                                0xFFC0C0C0, 0xFF0000C0, 0xFF00C000, 0xFFC00000, 0xFF00C0C0, 0xFFC0C000, 0xFFC000C0};
constexpr int32_t kFlexSourceMaxDepth = 128;

const char kFlexDefaultSource[] =
    "{\r\n"
    "  \"width\": 250,\r\n"
    "  \"height\": 475,\r\n"
    "  \"padding\": 10,\r\n"
    "  \"nodes\": [\r\n"
    "    {\r\n"
    "      \"flex\": 1,\r\n"
    "      \"rowGap\": 10,\r\n"
    "      \"nodes\": [\r\n"
    "        { \"height\": 60 },\r\n"
    "        { \"flex\": 1, \"marginInline\": 10 },\r\n"
    "        { \"flex\": 2, \"marginInline\": 10 },\r\n"
    "        {\r\n"
    "          \"position\": \"absolute\",\r\n"
    "          \"width\": \"100%\",\r\n"
    "          \"bottom\": 0,\r\n"
    "          \"height\": 64,\r\n"
    "          \"flexDirection\": \"row\",\r\n"
    "          \"alignItems\": \"center\",\r\n"
    "          \"justifyContent\": \"space-around\",\r\n"
    "          \"nodes\": [\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 },\r\n"
    "            { \"width\": 40, \"height\": 40 }\r\n"
    "          ]\r\n"
    "        }\r\n"
    "      ]\r\n"
    "    }\r\n"
    "  ]\r\n"
    "}\r\n";

QFDebugWindow* MakeFlexPanelWindow()
{
    return new QFFlexPanelWindow();
}

// The largest right and bottom edge over the nodes below `id`, positions taken from the parents.
void MeasureFlexExtent(int32_t id, float x, float y, float* right, float* bottom)
{
    const int32_t n = FlexPanel_ChildCount(id);
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t child = FlexPanel_ChildAt(id, i);
        FlexPanelBox box;
        if (!FlexPanel_GetBox(child, &box)) continue;
        const float cx = x + box.left, cy = y + box.top;
        *right = std::max(*right, cx + box.width);
        *bottom = std::max(*bottom, cy + box.height);
        MeasureFlexExtent(child, cx, cy, right, bottom);
    }
}

// The node at its parent's position plus its own, scaled, filled in the next palette colour and
// outlined in black; then its children.
void DrawFlexNode(ImDrawList* draw, int32_t id, ImVec2 parent, float scale, int32_t* drawn)
{
    FlexPanelBox box;
    if (!FlexPanel_GetBox(id, &box)) return;
    const ImVec2 p0(parent.x + box.left * scale, parent.y + box.top * scale);
    const ImVec2 p1(p0.x + box.width * scale, p0.y + box.height * scale);
    draw->AddRectFilled(p0, p1, kFlexPalette[*drawn % 14]);
    draw->AddRect(p0, p1, IM_COL32(0, 0, 0, 255));
    ++*drawn;
    const int32_t n = FlexPanel_ChildCount(id);
    for (int32_t i = 0; i < n; ++i)
        DrawFlexNode(draw, FlexPanel_ChildAt(id, i), p0, scale, drawn);
}
} // namespace

const char* DebugOverlay_FlexPanelDefaultSource()
{
    return kFlexDefaultSource;
}

uint32_t DebugOverlay_FlexPanelColour(int32_t k)
{
    return kFlexPalette[((k % 14) + 14) % 14];
}

void DebugOverlay_InstallFlexPanelWindow()
{
    DebugOverlay_SetFlexPanelWindowMaker(&MakeFlexPanelWindow);
}

QFFlexPanelWindow::QFFlexPanelWindow() : QFDebugWindow("FlexPanel", 4096)
{
    std::memset(source, 0, sizeof source);
    std::memcpy(source, kFlexDefaultSource, std::min(sizeof kFlexDefaultSource, sizeof source - 1));
}

QFFlexPanelWindow::~QFFlexPanelWindow()
{
    if (Root() >= 0) FlexPanel_FreeTree(m_root);
}

int32_t QFFlexPanelWindow::Root() const
{
    return m_root >= 0 && m_rootEpoch == FlexPanel_Epoch() ? m_root : -1;
}

bool QFFlexPanelWindow::Rebuild()
{
    error.clear();
    json_tokener* tokener = json_tokener_new_ex(kFlexSourceMaxDepth);
    if (tokener == nullptr)
    {
        error = "out of memory";
        return true;
    }
    const size_t length = strnlen(source, sizeof source);
    json_object* parsed = json_tokener_parse_ex(tokener, source, static_cast<int>(length));
    json_tokener_error status = json_tokener_get_error(tokener);
    // The whole text must be one value: json-c waits for more after an unfinished one.
    if (status == json_tokener_continue) status = json_tokener_error_parse_eof;
    json_tokener_free(tokener);
    if (parsed == nullptr || status != json_tokener_success)
    {
        if (parsed != nullptr) json_object_put(parsed);
        error = json_tokener_error_desc(status);
        return true;
    }
    RValue description;
    JSON_ToRValue(&description, nullptr, parsed);
    json_object_put(parsed);
    std::string why;
    const int32_t root = FlexPanel_BuildTree(&description, &why);
    description.Release();
    if (root < 0)
    {
        error = why.empty() ? "invalid flexpanel description" : why;
        return true;
    }
    // The new tree replaces the previous preview only once it is built.
    if (Root() >= 0) FlexPanel_FreeTree(m_root);
    m_root = root;
    m_rootEpoch = FlexPanel_Epoch();
    return false;
}

void QFFlexPanelWindow::Draw()
{
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_Once);
    bool keep = open != 0;
    const bool visible = ImGui::Begin("FlexPanel", &keep);
    if (!keep) open = 0;
    nodesDrawn = 0;
    sourceCentre[0] = sourceCentre[1] = 0.0f;
    if (visible)
    {
        ImGui::Columns(2, "##flexpanel", true);
        if (!dirty)
        {
            const ImVec2 size(-1.0f, ImGui::GetContentRegionAvail().y);
            if (ImGui::InputTextMultiline("##flexpanelsource", source, sizeof source, size,
                                          ImGuiInputTextFlags_AllowTabInput))
                dirty = true;
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            sourceCentre[0] = (a.x + b.x) * 0.5f;
            sourceCentre[1] = (a.y + b.y) * 0.5f;
        }
        ImGui::NextColumn();
        if (dirty)
        {
            Rebuild();
            dirty = false;
        }
        ImGui::Text("%s", error.empty() ? "ok" : error.c_str());
        const int32_t root = Root();
        if (root >= 0 && FlexPanel_LayoutTree(root, 1920.0f, 1080.0f))
        {
            float right = 0.0f, bottom = 0.0f;
            MeasureFlexExtent(root, 0.0f, 0.0f, &right, &bottom);
            const ImVec2 available = ImGui::GetContentRegionAvail();
            scale = 1.0f;
            if (right > 0.0f) scale = std::min(scale, available.x / right);
            if (bottom > 0.0f) scale = std::min(scale, available.y / bottom);
            if (!(scale > 0.0f)) scale = 0.0f;
            const ImVec2 origin = ImGui::GetCursorScreenPos();
            originX = origin.x;
            originY = origin.y;
            DrawFlexNode(ImGui::GetWindowDrawList(), root, origin, scale, &nodesDrawn);
        }
        ImGui::Columns(1);
    }
    StoreCollapsed();
    ImGui::End();
}
