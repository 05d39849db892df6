// The on-screen keyboard of the game view. On this host SDL's text input stands in for it: showing
// starts the text input, typed text becomes the engine's keyboard text, and each step of the
// keyboard's appearance and disappearance posts "virtual keyboard status" as a system event. No
// keyboard covers a desktop window, so its rectangle is empty unless a test sets one. Main thread
// only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t KEYBOARD_HIDING = 0;
constexpr int32_t KEYBOARD_HIDDEN = 1;
constexpr int32_t KEYBOARD_SHOWING = 2;
constexpr int32_t KEYBOARD_VISIBLE = 3;

struct KeyboardRect
{
    double x = 0, y = 0, width = 0, height = 0;
};

class RunnerKeyboardController
{
  public:
    // Hidden, with an empty text.
    RunnerKeyboardController() = default;

    // The keyboard of the engine's type (1..6), return key (1..11) and capitalization (1..3); the
    // text becomes the given code points when there are any. From hidden it goes showing, then
    // visible, posting each.
    void ShowKeyboard(int32_t keyboardType, int32_t returnKey, int32_t capitalization, bool predictive,
                      const uint32_t* input, int32_t length);
    // From shown it goes hiding, then hidden, posting each.
    void HideKeyboard();
    // Whether the keyboard is showing or visible; with `post` the status event goes out too.
    bool ReportKeyboardStatus(bool post);
    int32_t GetKeyboardStatus() const { return m_status; }
    // The part of the keyboard's height inside the window, in pixels (never below 0).
    int32_t GetKeyboardHeight() const { return static_cast<int32_t>(m_height); }
    // Sets the keyboard's rectangle (points, window coordinates) and recomputes the height.
    void SetKeyboardRect(const KeyboardRect& rect);
    const KeyboardRect& GetKeyboardRect() const { return m_rect; }

    // The text field's text (UTF-8); typed text is appended and the whole text handed to the engine.
    void SetText(const char* utf8);
    void TextTyped(const char* utf8);
    const std::vector<uint32_t>& Text() const { return m_text; }

    // The platform values the engine's arguments mapped to.
    int32_t KeyboardType() const { return m_keyboardType; }
    int32_t ReturnKeyType() const { return m_returnKeyType; }
    int32_t Capitalization() const { return m_capitalization; }
    bool PredictiveTextEnabled() const { return m_predictive; }

  private:
    void SetStatus(int32_t status);
    void CalculateKeyboardSize();
    void HandTextToEngine();

    int32_t m_status = KEYBOARD_HIDDEN;
    KeyboardRect m_rect;
    double m_height = 0;
    bool m_predictive = false;
    int32_t m_keyboardType = 0, m_returnKeyType = 0, m_capitalization = 0;
    std::vector<uint32_t> m_text;
};

// The status's name: "hiding", "hidden", "showing", "visible", else "unknown".
const char* Keyboard_StatusName(int32_t status);

// The engine's entry points; each does nothing (or answers 0) without a game view. The controller
// is made on first use.
void Keyboard_Toggle(bool show, int32_t keyboardType, int32_t returnKey, int32_t capitalization, bool predictive,
                     const uint32_t* input, int32_t length);
bool Keyboard_GetStatus();
int32_t Keyboard_GetHeight();
void Keyboard_SetText(const char* utf8);
// Text typed while the keyboard is shown (the game view's text events); ignored while hidden.
void Keyboard_TextTyped(const char* utf8);
// The controller (null before first use or without a game view); Keyboard_Free drops it.
RunnerKeyboardController* Keyboard_Controller();
void Keyboard_Free();
