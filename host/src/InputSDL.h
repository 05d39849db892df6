// The window's side of the input stream: SDL events translated into stream events.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host
{
// Translates one SDL event (the window is `windowWidth` × `windowHeight` points); events of no
// interest are dropped. A key-down is held back until the next event: when that is SDL's text for
// it, its first code point becomes the key's character.
void Input_TranslateSDLEvent(const SDL_Event& event, int32_t windowWidth, int32_t windowHeight);
// The end of a pump: a key-down still held back goes out without a character.
void Input_EndSDLEvents();
// SDL's text goes into the stream as Text events while on (key characters are taken either way).
void Input_SetTextEvents(bool on);
// A controller attached or detached: opened or closed when the controllers are started.
void Controllers_TranslateSDLEvent(const SDL_Event& event);
} // namespace host
