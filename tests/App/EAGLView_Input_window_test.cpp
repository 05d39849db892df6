// The game view's input from a real window (run under a virtual display): a key and a click sent
// through SDL reach the same tables as the same input injected into the host's stream.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Graphics/Graphics_Window.h"
#include "TouchStep.h"
#include "host/Window.h"

namespace
{
// Key A, the last character, the text, device 0's button 1 and its position, as tokens.
std::string ViewWindowObserved()
{
    // Puts the state into one string, so a mismatch shows all of it at once. "+" is held, "p"
    // pressed and "r" released in this step: a fresh press of A reads "k65:+p".
    std::string out = "k65:";
    out += IO_KeyDown(65) ? "+" : "";
    out += IO_KeyPressed(65) ? "p" : "";
    out += IO_KeyReleased(65) ? "r" : "";
    out += " char:" + std::to_string(IO_GetLastChar());
    out += " text:" + std::string(IO_GetKeyboardString());
    out += " b1:";
    out += IO_ButtonDown(1, 0) ? "+" : "";
    out += IO_ButtonPressed(1, 0) ? "p" : "";
    out += IO_ButtonReleased(1, 0) ? "r" : "";
    out += " at:" + std::to_string(Device_GetRawX(0)) + "," + std::to_string(Device_GetRawY(0));
    return out;
}

// A typed key is two SDL events, the key itself and its text. A release sends only the first,
// which is why the function returns early.
void ViewWindowSdlKey(bool down)
{
    SDL_Event e;
    // SDL_Event is a union, so it is cleared before each use; otherwise fields left unset here
    // would hold leftovers from the stack or the previous event.
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered and a negative
    // value on error. A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    if (!down) return;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    std::strcpy(e.text.text, "a");
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void ViewWindowSdlClick(bool down)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = 10;
    e.button.y = 12;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

class ViewInputWindow : public ::testing::Test, public touchstep::TouchStepTest
{
  protected:
    void SetUp() override
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "window tests run under xvfb-run";
        // The size is kept before the window opens, so that TearDown can put it back for later
        // tests.
        m_savedWidth = GR_Window_GetWidth();
        m_savedHeight = GR_Window_GetHeight();
        std::string error;
        ASSERT_TRUE(host::Window_Open(64, 48, "input", &error)) << error;
    }
    void TearDown() override
    {
        host::Window_Close();
        GR_Window_SetDrawableSize(m_savedWidth, m_savedHeight);
    }
    int32_t m_savedWidth = 0, m_savedHeight = 0;
};

TEST_F(ViewInputWindow, SdlKeysAndClicksReachTheTablesInjectedOnesReach)
{
    // Both sources offer the same two actions, so one loop can drive either and compare it with
    // the same expected strings.
    struct Source
    {
        const char* what;
        std::function<void(bool)> key, click;
    };
    const Source sources[] = {
        {"through SDL", ViewWindowSdlKey, ViewWindowSdlClick},
        {"injected",
         [](bool down) { host::Input_InjectKey(down, SDL_SCANCODE_A, down ? 'a' : 0); },
         [](bool down) { host::Input_InjectMouseButton(down, host::HOST_MOUSE_LEFT, 10, 12); }},
    };
    // The release clears the held mark and sets "r", while the last character, 97 for 'a', the
    // text and the position stay as they were.
    const std::vector<std::string> expected = {
        "k65:+p char:97 text:a b1:+p at:10,12",
        "k65:r char:97 text:a b1:r at:10,12",
    };
    for (const Source& s : sources)
    {
        SCOPED_TRACE(s.what);
        // What the window said on opening goes first.
        Step();
        Reset();
        std::vector<std::string> seen;
        for (bool down : {true, false})
        {
            s.key(down);
            s.click(down);
            Step();
            seen.push_back(ViewWindowObserved());
        }
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(ViewInputWindow, SdlFingersAreTouchesWithoutTheMouseEventsMadeUpForThem)
{
    Step();
    Reset();
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 5;
    e.tfinger.fingerId = 1;
    // SDL gives finger positions as fractions of the window: 0.5 * 64 = 32 and 0.25 * 48 = 12, the
    // position checked below.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks the mouse events it makes up from touches with this id. The click has to be
    // dropped, or the finger would count as two touches.
    e.button.which = SDL_TOUCH_MOUSEID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    std::memset(&e, 0, sizeof e);
    // The wheel event does not carry the touch id, so it must still get through.
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(Step(), 1) << "one touch: the finger";
    EXPECT_EQ(Touch_GetDeviceSlot(0), 0);
    EXPECT_EQ(Device_GetRawX(0), 32);
    EXPECT_EQ(Device_GetRawY(0), 12);
    EXPECT_TRUE(IO_WheelUp(0));

    std::memset(&e, 0, sizeof e);
    e.type = SDL_FINGERUP;
    // Both ids repeat those of the press, which is how the release finds its touch.
    e.tfinger.touchId = 5;
    e.tfinger.fingerId = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    EXPECT_EQ(Step(), 0);
    EXPECT_TRUE(IO_ButtonReleased(1, 0));
}
} // namespace
