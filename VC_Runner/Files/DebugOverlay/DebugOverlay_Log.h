// The overlay's console ("Log", window title "console"): the log text, and a command line that
// calls any built-in function or script by name with arguments, or reads a built-in variable, with
// a command history and name completion.
#pragma once

#include <cstdint>

#include <imgui.h>

#include "DebugOverlay/DebugOverlay_Window.h"

struct RValue;

struct ConsoleHistoryEntry
{
    ConsoleHistoryEntry* next = nullptr;
    ConsoleHistoryEntry* previous = nullptr;
    char* command = nullptr;
};

class QFLogWindow : public QFDebugWindow
{
  public:
    QFLogWindow() : QFDebugWindow("Log", 4) {}
    ~QFLogWindow() override;
    void Draw() override;

    static int MyCallback(ImGuiInputTextCallbackData* data);
    // Runs one command (the tokens of a split line); its output goes to the console output unless
    // quiet.
    void ExecuteCommand(int32_t count, char** tokens, bool quiet);
    // Candidate order: names that start with the word first, then shorter, then bytewise.
    static int CandidateCompareFunc(const void* a, const void* b);
    // Splits in place at whitespace (not inside double quotes, which stay in the token); returns the
    // count and a new array of token pointers (freed by the caller with free).
    static int32_t SplitCommandLine(char* line, char*** tokens);
    // An argument's value from its token.
    static void ParseArgument(const char* token, RValue* out);
    // The names that contain the word, sorted.
    void CollectCandidates(const char* word, int32_t length);

    // Back to the start: empty command line, no popup, no history.
    void Reset();
    // The last command's output (what ExecuteCommand printed), for the tests.
    const char* LastOutput() const { return m_lastOutput; }

    bool scrollToBottom = true;
    bool reclaimFocus = true;
    char inputBuffer[1024] = {};
    bool popupOpen = false;
    int32_t chosenCandidate = -1;
    int32_t highlightedCandidate = -1;
    bool scrollToHighlighted = false;
    int32_t lastCompletedLength = -1;
    ImVector<const char*> candidates;
    ConsoleHistoryEntry* historyHead = nullptr;
    ConsoleHistoryEntry* historyTail = nullptr;
    ConsoleHistoryEntry* historyCursor = nullptr;

  private:
    int Callback(ImGuiInputTextCallbackData* data);
    void UpdateCandidates(ImGuiInputTextCallbackData* data);
    void DrawCandidatePopup();
    void Output(const char* text, bool quiet);

    ImVec2 m_popupPos{0, 0};
    ImVec2 m_popupSize{0, 0};
    char* m_lastOutput = nullptr;
};
