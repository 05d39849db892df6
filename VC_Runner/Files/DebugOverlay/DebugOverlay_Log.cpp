#include "DebugOverlay/DebugOverlay_Log.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "Code/Code_Array.h"
#include "Code/Code_Code.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_Function.h"
#include "Code/Code_ObjectValue.h"
#include "Code/Code_Parse.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/VM_Buffer.h"
#include "DebugOverlay/imgui_impl_QF.h"
#include "Object/JS_Object.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Variable/Variable_BuiltIn.h"

namespace
{
// The word the candidates are sorted against.
const char* g_sortWord = "";
size_t g_sortWordLength = 0;

char* CopyText(const char* text, size_t n)
{
    char* out = static_cast<char*>(std::malloc(n + 1));
    std::memcpy(out, text, n);
    out[n] = 0;
    return out;
}

bool Contains(const char* name, const char* word, int32_t length)
{
    if (name == nullptr) return false;
    const std::string w(word, static_cast<size_t>(length));
    return std::strstr(name, w.c_str()) != nullptr;
}

// The start of the word before the cursor: after the last whitespace before it.
int32_t WordStart(const char* text, int32_t cursor)
{
    int32_t start = cursor;
    while (start > 0 && !std::isspace(static_cast<unsigned char>(text[start - 1])))
        --start;
    return start;
}

std::string ValueText(const RValue* value)
{
    int32_t capacity = 64;
    size_t length = 0;
    char* text = RValue_ToNewText(value, &capacity, &length);
    if (text == nullptr) return std::string();
    std::string out(text, length);
    MEM_FREE(text);
    return out;
}
} // namespace

QFLogWindow::~QFLogWindow()
{
    Reset();
}

void QFLogWindow::Reset()
{
    for (ConsoleHistoryEntry* e = historyHead; e != nullptr;)
    {
        ConsoleHistoryEntry* n = e->next;
        std::free(e->command);
        delete e;
        e = n;
    }
    historyHead = historyTail = historyCursor = nullptr;
    std::free(m_lastOutput);
    m_lastOutput = nullptr;
    scrollToBottom = reclaimFocus = true;
    inputBuffer[0] = 0;
    popupOpen = false;
    chosenCandidate = highlightedCandidate = -1;
    scrollToHighlighted = false;
    lastCompletedLength = -1;
    candidates.clear();
}

int QFLogWindow::CandidateCompareFunc(const void* a, const void* b)
{
    const char* x = *static_cast<const char* const*>(a);
    const char* y = *static_cast<const char* const*>(b);
    const bool xs = std::strncmp(x, g_sortWord, g_sortWordLength) == 0;
    const bool ys = std::strncmp(y, g_sortWord, g_sortWordLength) == 0;
    if (xs != ys) return xs ? -1 : 1;
    const size_t xl = std::strlen(x), yl = std::strlen(y);
    if (xl != yl) return xl < yl ? -1 : 1;
    return std::strcmp(x, y);
}

void QFLogWindow::CollectCandidates(const char* word, int32_t length)
{
    candidates.clear();
    for (int32_t i = 0; i < Code_Function_Count(); ++i)
    {
        const char* name = nullptr;
        Code_Function_GetEntry(i, &name, nullptr, nullptr);
        if (name == nullptr || name[0] == '@' || (name[0] != 0 && name[1] == '@')) continue;
        if (Contains(name, word, length)) candidates.push_back(name);
    }
    for (int32_t i = 0; i < Variable_BuiltIn_Count(); ++i)
    {
        const BuiltinVariableEntry* e = Variable_BuiltIn_Entry(i);
        if (e != nullptr && Contains(e->name, word, length)) candidates.push_back(e->name);
    }
    for (int32_t i = 0; i < Object_Count; ++i)
    {
        const char* name = Object_GetName(i);
        if (Contains(name, word, length)) candidates.push_back(name);
    }
    // The data file's strings that read as one name (no blank, line break or at sign), once each.
    for (int32_t i = 0; i < g_CodeLoad.stringCount; ++i)
    {
        const char* text = VM_GetString(i);
        if (text == nullptr || text[0] == 0 || std::strpbrk(text, " \r\n@") != nullptr) continue;
        if (!Contains(text, word, length)) continue;
        bool known = false;
        for (const char* c : candidates)
            if (std::strcmp(c, text) == 0)
            {
                known = true;
                break;
            }
        if (!known) candidates.push_back(text);
    }
    static std::string sortWord;
    sortWord.assign(word, static_cast<size_t>(length));
    g_sortWord = sortWord.c_str();
    g_sortWordLength = sortWord.size();
    if (!candidates.empty())
        std::qsort(candidates.Data, static_cast<size_t>(candidates.Size), sizeof(const char*), &CandidateCompareFunc);
}

void QFLogWindow::UpdateCandidates(ImGuiInputTextCallbackData* data)
{
    const int32_t start = WordStart(data->Buf, data->CursorPos);
    const int32_t length = data->CursorPos - start;
    if (length <= 1) return;
    if (length == lastCompletedLength) return;
    lastCompletedLength = length;
    CollectCandidates(data->Buf + start, length);
    if (candidates.empty()) return;
    popupOpen = true;
    highlightedCandidate = 0;
    reclaimFocus = true;
}

int QFLogWindow::MyCallback(ImGuiInputTextCallbackData* data)
{
    return static_cast<QFLogWindow*>(data->UserData)->Callback(data);
}

int QFLogWindow::Callback(ImGuiInputTextCallbackData* data)
{
    switch (data->EventFlag)
    {
    case ImGuiInputTextFlags_CallbackCompletion:
        UpdateCandidates(data);
        break;
    case ImGuiInputTextFlags_CallbackHistory:
        if (popupOpen && !candidates.empty())
        {
            const int32_t n = candidates.Size;
            if (data->EventKey == ImGuiKey_DownArrow)
                highlightedCandidate = highlightedCandidate + 1 >= n ? 0 : highlightedCandidate + 1;
            else if (data->EventKey == ImGuiKey_UpArrow)
                highlightedCandidate = highlightedCandidate <= 0 ? n - 1 : highlightedCandidate - 1;
            scrollToHighlighted = true;
        }
        else if (historyTail != nullptr)
        {
            if (historyCursor == nullptr)
                historyCursor = historyTail;
            else if (data->EventKey == ImGuiKey_DownArrow)
                historyCursor = historyCursor->next != nullptr ? historyCursor->next : historyHead;
            else if (data->EventKey == ImGuiKey_UpArrow)
                historyCursor = historyCursor->previous != nullptr ? historyCursor->previous : historyTail;
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, historyCursor->command);
        }
        break;
    case ImGuiInputTextFlags_CallbackAlways:
        if (!popupOpen) break;
        if (chosenCandidate < 0)
        {
            UpdateCandidates(data);
            break;
        }
        if (chosenCandidate < candidates.Size)
        {
            const int32_t start = WordStart(data->Buf, data->CursorPos);
            data->DeleteChars(start, data->CursorPos - start);
            data->InsertChars(start, candidates[chosenCandidate]);
        }
        popupOpen = false;
        chosenCandidate = -1;
        highlightedCandidate = -1;
        break;
    default:
        break;
    }
    return 0;
}

int32_t QFLogWindow::SplitCommandLine(char* line, char*** tokens)
{
    int32_t count = 0, capacity = 8;
    char** list = static_cast<char**>(std::malloc(sizeof(char*) * static_cast<size_t>(capacity)));
    char* p = line;
    while (*p != 0)
    {
        while (*p != 0 && std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == 0) break;
        char* start = p;
        bool quoted = false;
        while (*p != 0 && (quoted || !std::isspace(static_cast<unsigned char>(*p))))
        {
            if (*p == '"') quoted = !quoted;
            ++p;
        }
        if (count == capacity)
        {
            capacity *= 2;
            list = static_cast<char**>(std::realloc(list, sizeof(char*) * static_cast<size_t>(capacity)));
        }
        list[count++] = start;
        if (*p != 0) *p++ = 0;
    }
    *tokens = list;
    return count;
}

void QFLogWindow::ParseArgument(const char* token, RValue* out)
{
    *out = RValue();
    if (token == nullptr) return;
    const size_t n = std::strlen(token);
    double number = 0;
    if (token[0] == '"')
    {
        const std::string inner = n >= 2 ? std::string(token + 1, n - 2) : std::string();
        RValue_SetString(out, inner.c_str());
    }
    else if (std::strcmp(token, "global") == 0)
        RValue_SetObjectOrUndefined(out, g_pGlobal);
    else if (Code_AssetRefFromName(token, out))
        return;
    else if (std::strcmp(token, "true") == 0)
        *out = RValue::MakeBool(true);
    else if (std::strcmp(token, "false") == 0)
        *out = RValue::MakeBool(false);
    else if (ParseReal(token, &number))
        *out = RValue::MakeReal(number);
    else
        RValue_SetString(out, token);
}

void QFLogWindow::Output(const char* text, bool quiet)
{
    std::free(m_lastOutput);
    m_lastOutput = CopyText(text, std::strlen(text));
    if (!quiet) g_ConsoleOutput.Output("%s\n", text);
}

void QFLogWindow::ExecuteCommand(int32_t count, char** tokens, bool quiet)
{
    if (count < 1) return;
    int32_t id = -1;
    if (!Code_Function_Find(tokens[0], &id))
    {
        const int32_t script = Script_FindId(tokens[0]);
        if (script >= 0) id = script;
    }
    if (id < 0)
    {
        const int32_t variable = Variable_BuiltIn_Find(tokens[0]);
        if (variable < 0)
        {
            std::free(m_lastOutput);
            char text[1200];
            std::snprintf(text, sizeof text, "ERROR : unknown command \"%s\"\n", tokens[0]);
            m_lastOutput = CopyText(text, std::strlen(text));
            g_ConsoleOutput.Output("ERROR : unknown command \"%s\"\n", tokens[0]);
            return;
        }
        RValue value;
        Variable_BuiltIn_Get(g_pGlobal, variable, 0, &value);
        Output(ValueText(&value).c_str(), quiet);
        value.Release();
        return;
    }
    int32_t executor = -1;
    Code_Function_Find("script_execute", &executor);
    RValue* args = new RValue[static_cast<size_t>(count)];
    args[0] = RValue::MakeReal(static_cast<double>(id));
    for (int32_t i = 1; i < count; ++i)
        ParseArgument(tokens[i], &args[i]);
    std::string output;
    RValue result;
    try
    {
        if (executor < 0 || executor >= FUNCTION_ID_SCRIPT) throw std::runtime_error("no script_execute");
        Code_Function_Call(executor, &result, g_pGlobal, g_pGlobal, count, args);
        output = ValueText(&result);
    }
    catch (const KQQFLException& e)
    {
        output = "ERROR : ";
        const RValue& thrown = e.Value();
        QFLObject* object = thrown.Kind() == VALUE_OBJECT ? RValue_ToObject(&thrown) : nullptr;
        RValue* message = object != nullptr ? object->FindMember("message") : nullptr;
        if (message != nullptr && message->Kind() == VALUE_STRING)
            output += RValue_StringText(message);
        else if (object == nullptr)
            output += e.Message();
        output += "\n";
        RValue* trace = object != nullptr ? object->FindMember("stacktrace") : nullptr;
        if (trace != nullptr && trace->Kind() == VALUE_ARRAY && trace->pArray != nullptr)
            for (int32_t i = 0; i < trace->pArray->GetLength(); ++i)
            {
                const RValue* line = trace->pArray->GetElement(i);
                if (line->Kind() != VALUE_STRING) continue;
                output += RValue_StringText(line);
                output += "\n";
            }
    }
    catch (...)
    {
        output = "ERROR : unhandled exception";
    }
    result.Release();
    for (int32_t i = 0; i < count; ++i)
        args[i].Release();
    delete[] args;
    Output(output.c_str(), quiet);
}

void QFLogWindow::DrawCandidatePopup()
{
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::SetNextWindowPos(m_popupPos);
    ImGui::SetNextWindowSize(m_popupSize);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                   ImGuiWindowFlags_HorizontalScrollbar;
    ImGui::Begin("input_popup", nullptr, flags);
    for (int32_t i = 0; i < candidates.Size; ++i)
    {
        const bool highlighted = i == highlightedCandidate;
        // Colour 5 is the border in this library version: the highlighted name is drawn in red text.
        if (highlighted) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0, 0, 1));
        ImGui::PushID(i);
        if (ImGui::Selectable(candidates[i], highlighted)) chosenCandidate = i;
        ImGui::PopID();
        if (highlighted)
        {
            ImGui::PopStyleColor();
            if (scrollToHighlighted)
            {
                ImGui::SetScrollHereY(0.5f);
                scrollToHighlighted = false;
            }
        }
    }
    const bool focused = ImGui::IsWindowFocused();
    ImGui::End();
    ImGui::PopStyleVar();
    (void)focused;
}

void QFLogWindow::Draw()
{
    ImGui::SetNextWindowSize(ImVec2(500, 400), ImGuiCond_FirstUseEver);
    bool keep = open != 0;
    const bool visible = ImGui::Begin("console", &keep);
    if (!keep) open = 0;
    if (visible)
    {
        g_ImGuiTextMutex.Lock();
        const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
        ImGui::BeginChild("scrolling", ImVec2(0, -footer), false, ImGuiWindowFlags_HorizontalScrollbar);
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 1));
        ImGui::TextUnformatted(g_ImGuiLog.begin(), g_ImGuiLog.end());
        ImGui::PopStyleVar();
        if (scrollToBottom) ImGui::SetScrollHereY(1.0f);
        scrollToBottom = false;
        ImGui::EndChild();
        ImGui::Separator();
        if (ImGui::IsWindowAppearing() || reclaimFocus)
        {
            ImGui::SetKeyboardFocusHere();
            reclaimFocus = false;
        }
        ImGuiInputTextFlags flags = ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCompletion |
                                    ImGuiInputTextFlags_CallbackHistory | ImGuiInputTextFlags_CallbackAlways;
        if (popupOpen) flags |= ImGuiInputTextFlags_AlwaysOverwrite;
        ImGui::PushItemWidth(-12.0f * ImGui::GetStyle().ItemSpacing.x);
        const bool entered = ImGui::InputText("##Console", inputBuffer, sizeof inputBuffer, flags, &MyCallback, this);
        ImGui::PopItemWidth();
        const ImVec2 lineMin = ImGui::GetItemRectMin();
        const ImVec2 lineSize = ImGui::GetItemRectSize();
        if (entered)
        {
            if (popupOpen)
                chosenCandidate = highlightedCandidate;
            else
            {
                scrollToBottom = true;
                const size_t n = std::strlen(inputBuffer);
                char* line = CopyText(inputBuffer, n);
                char** tokens = nullptr;
                const int32_t count = SplitCommandLine(line, &tokens);
                if (count > 0)
                {
                    ConsoleHistoryEntry* e = new ConsoleHistoryEntry();
                    e->command = CopyText(inputBuffer, n);
                    e->previous = historyTail;
                    if (historyTail != nullptr)
                        historyTail->next = e;
                    else
                        historyHead = e;
                    historyTail = e;
                    g_ConsoleOutput.Output(">%s\n", inputBuffer);
                    // The log lock is recursive: the command's own output lands in the log too.
                    ExecuteCommand(count, tokens, false);
                }
                reclaimFocus = true;
                inputBuffer[0] = 0;
                historyCursor = nullptr;
                std::free(tokens);
                std::free(line);
                popupOpen = false;
                highlightedCandidate = -1;
            }
        }
        if (chosenCandidate >= 0) ImGui::SetKeyboardFocusHere(-1);
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !ImGui::IsAnyItemActive() &&
            !ImGui::IsMouseClicked(0) && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
        {
            popupOpen = false;
            chosenCandidate = -1;
            highlightedCandidate = -1;
            inputBuffer[0] = 0;
            reclaimFocus = true;
        }
        m_popupPos = ImVec2(lineMin.x, lineMin.y + lineSize.y);
        m_popupSize = ImVec2(lineSize.x - 60, 4 * ImGui::GetTextLineHeight());
        if (ImGui::Button("Clear")) g_ImGuiLog.clear(); // under the lock taken above
        ImGui::SameLine();
        if (ImGui::Button("Copy")) ImGui::LogToClipboard(-1);
        g_ImGuiTextMutex.Unlock();
    }
    StoreCollapsed();
    const bool consoleFocused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    ImGui::End();
    if (popupOpen && visible)
    {
        DrawCandidatePopup();
        if (!consoleFocused && !ImGui::IsWindowFocused(ImGuiFocusedFlags_AnyWindow)) popupOpen = false;
    }
}
