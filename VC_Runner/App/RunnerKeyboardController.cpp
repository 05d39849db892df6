/*
 * Simulates an on-screen keyboard with the host window's text input and reports its state to the
 * engine through async event maps. The free functions fetch one controller, made when first
 * needed, and forward to it; without a game view there is none and they fall back to doing nothing
 * or answering zero. Showing and hiding both go through SetStatus, which recomputes the covered
 * height and posts an event per step. Typed text is appended and the whole buffer goes to the
 * engine, while a string the engine sets arrives through a sink installed at static initialisation
 * and replaces the buffer.
 */
#include "App/RunnerKeyboardController.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "App/EAGLView.h"
#include "Graphics_API/CommonOpenGL/Graphics_Device.h"
#include "IO/IO_Main.h"
#include "Networking/Networking.h"
#include "Platform/ConsoleOutput.h"
#include "Support/DS_EventMaps.h"
#include "Support/Support_UTF8.h"
#include "host/Window.h"

namespace
{
constexpr int32_t kKeyboardSystemEvent = 75;

std::unique_ptr<RunnerKeyboardController> g_keyboardController;

void KeyboardStringSet(const char* utf8)
{
    Keyboard_SetText(utf8);
}
// keyboard_string's setter reaches the text field.
const bool kKeyboardStringSinkInstalled = (IO_SetKeyboardStringSink(KeyboardStringSet), true);

// The window's height in points: its pixels (headless, the display's) over the content scale.
double KeyboardWindowHeight()
{
    int32_t w = 0, h = 0;
    if (!host::Window_GetSize(&w, &h)) h = GR_GetDisplayHeight();
    const float scale = EAGLView_GetContentScale();
    // 1334 pixels at scale 2 give 667 points; a scale of 0 or below cannot be divided by, so the
    // height is then used unchanged.
    return scale > 0 ? h / static_cast<double>(scale) : h;
}
} // namespace

const char* Keyboard_StatusName(int32_t status)
{
    switch (status)
    {
    case KEYBOARD_HIDING: return "hiding";
    case KEYBOARD_HIDDEN: return "hidden";
    case KEYBOARD_SHOWING: return "showing";
    case KEYBOARD_VISIBLE: return "visible";
    default: return "unknown";
    }
}

void RunnerKeyboardController::ShowKeyboard(int32_t keyboardType, int32_t returnKey, int32_t capitalization,
                                            bool predictive, const uint32_t* input, int32_t length)
{
    // Indexed by the engine's value, with entry 0 as filler: type 2 gives 3 and type 3 gives 7.
    // Among the return keys only 10 and 11 change, trading places.
    static const int32_t kKeyboardTypes[] = {0, 1, 3, 7, 4, 5, 6};
    static const int32_t kReturnKeys[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 10};
    // The range tests come before the table reads, so an unknown value gives 0 instead of reading
    // outside the arrays.
    m_keyboardType = keyboardType >= 1 && keyboardType <= 6 ? kKeyboardTypes[keyboardType] : 0;
    m_returnKeyType = returnKey >= 1 && returnKey <= 11 ? kReturnKeys[returnKey] : 0;
    m_capitalization = capitalization >= 1 && capitalization <= 3 ? capitalization : 0;
    // Autocorrection is on whatever the argument says.
    (void)predictive;
    m_predictive = true;
    // Null or empty input keeps the text already held.
    if (input != nullptr && length > 0)
        m_text.assign(input, input + std::min(length, IO_KEYBOARD_STRING_MAX));
    // A keyboard already up takes the new settings and text, but text input is not started again
    // and no event is posted.
    if (m_status == KEYBOARD_SHOWING || m_status == KEYBOARD_VISIBLE) return;
    host::Window_StartTextInput();
    SetStatus(KEYBOARD_SHOWING);
    SetStatus(KEYBOARD_VISIBLE);
}

void RunnerKeyboardController::HideKeyboard()
{
    if (m_status != KEYBOARD_SHOWING && m_status != KEYBOARD_VISIBLE) return;
    host::Window_StopTextInput();
    SetStatus(KEYBOARD_HIDING);
    SetStatus(KEYBOARD_HIDDEN);
}

void RunnerKeyboardController::SetStatus(int32_t status)
{
    // Stored first, because the posted map takes its status name from m_status.
    m_status = status;
    CalculateKeyboardSize();
    ReportKeyboardStatus(true);
}

bool RunnerKeyboardController::ReportKeyboardStatus(bool post)
{
    if (post)
    {
        // The window's size or scale may have changed since the rectangle was set, so the height
        // is worked out again for the event.
        CalculateKeyboardSize();
        const int32_t map = DsMap_CreateFromTriples(3, "event_type", 0.0, "virtual keyboard status", "screen_height",
                                                    static_cast<double>(GetKeyboardHeight()), nullptr,
                                                    "keyboard_status", 0.0, Keyboard_StatusName(m_status));
        if (map >= 0) AsyncEvent_PostMap(map, kKeyboardSystemEvent);
    }
    return m_status == KEYBOARD_SHOWING || m_status == KEYBOARD_VISIBLE;
}

void RunnerKeyboardController::SetKeyboardRect(const KeyboardRect& rect)
{
    m_rect = rect;
    CalculateKeyboardSize();
    g_ConsoleOutput.Output("[VK] Keyboard rect updated. Origin: %.1f %.1f. Size: %.1f %.1f.\n", rect.x, rect.y,
                           rect.width, rect.height);
}

void RunnerKeyboardController::CalculateKeyboardSize()
{
    const double windowY = 0, windowHeight = KeyboardWindowHeight();
    const KeyboardRect& k = m_rect;
    // Takes off what sticks out above and below the window. With a 667 point window, a keyboard at
    // y 500 and 216 high ends at 716, 49 too low, so 167 points count, or 334 pixels at scale 2.
    const double inside = k.height - std::max(windowY - k.y, 0.0) - std::max(k.y + k.height - (windowY + windowHeight), 0.0);
    // A keyboard wholly outside the window covers nothing of it.
    m_height = std::max(inside, 0.0) * EAGLView_GetContentScale();
}

void RunnerKeyboardController::SetText(const char* utf8)
{
    m_text.clear();
    // The decoder moves p forward through its address, so the loop has no step of its own. The
    // limit counts code points, not bytes.
    for (const char* p = utf8 != nullptr ? utf8 : ""; *p != '\0' && m_text.size() < IO_KEYBOARD_STRING_MAX;)
        m_text.push_back(UTF8_DecodeChar(&p));
}

void RunnerKeyboardController::TextTyped(const char* utf8)
{
    for (const char* p = utf8 != nullptr ? utf8 : ""; *p != '\0' && m_text.size() < IO_KEYBOARD_STRING_MAX;)
        m_text.push_back(UTF8_DecodeChar(&p));
    // Runs even when the buffer was full and the new characters were dropped.
    HandTextToEngine();
}

void RunnerKeyboardController::HandTextToEngine()
{
    IO_SetKeyboardText(m_text.data(), static_cast<int32_t>(m_text.size()));
}

RunnerKeyboardController* Keyboard_Controller()
{
    if (EAGLView_Get() == nullptr) return nullptr;
    if (g_keyboardController == nullptr) g_keyboardController = std::make_unique<RunnerKeyboardController>();
    return g_keyboardController.get();
}

void Keyboard_Free()
{
    g_keyboardController.reset();
}

void Keyboard_Toggle(bool show, int32_t keyboardType, int32_t returnKey, int32_t capitalization, bool predictive,
                     const uint32_t* input, int32_t length)
{
    RunnerKeyboardController* k = Keyboard_Controller();
    if (k == nullptr) return;
    if (show)
        k->ShowKeyboard(keyboardType, returnKey, capitalization, predictive, input, length);
    else
        k->HideKeyboard();
}

bool Keyboard_GetStatus()
{
    // Passing false asks for the state without posting an event, so polling is silent.
    RunnerKeyboardController* k = Keyboard_Controller();
    return k != nullptr && k->ReportKeyboardStatus(false);
}

int32_t Keyboard_GetHeight()
{
    RunnerKeyboardController* k = Keyboard_Controller();
    // This is the last computed height; a window resize alone does not refresh it.
    return k != nullptr ? k->GetKeyboardHeight() : 0;
}

void Keyboard_SetText(const char* utf8)
{
    if (RunnerKeyboardController* k = Keyboard_Controller()) k->SetText(utf8);
}

void Keyboard_TextTyped(const char* utf8)
{
    RunnerKeyboardController* k = Keyboard_Controller();
    if (k != nullptr && k->ReportKeyboardStatus(false)) k->TextTyped(utf8);
}
