// The "Interaction.." family: message, question, text and login dialogs (asynchronous only; the old
// synchronous names show a notice naming their replacement), the error box, the high-score table
// and its drawing, the file-name dialogs this platform does not have, and the keyboard and mouse
// queries over the input tables.
#pragma once

#include <cstdint>

// What the family needs of the platform layer above it: its dialog queue and its on-screen
// keyboard. The platform installs them; without them a dialog gives the id -1 (none is queued) and
// the keyboard is absent.
struct InteractionPlatform
{
    int32_t (*getString)(const char* caption, const char* prompt, const char* defaultText) = nullptr;
    int32_t (*showQuestion)(const char* caption, const char* prompt) = nullptr;
    int32_t (*showMessage)(const char* caption, const char* message) = nullptr;
    int32_t (*getLogin)(const char* defaultUser, const char* defaultPassword) = nullptr;
    void (*keyboardToggle)(bool show, int32_t keyboardType, int32_t returnKey, int32_t capitalization,
                           bool predictive, const uint32_t* input, int32_t length) = nullptr;
    bool (*keyboardStatus)() = nullptr;
    int32_t (*keyboardHeight)() = nullptr;
};
void Interaction_SetPlatform(const InteractionPlatform& platform);

// The family's registration: copies the window caption into the dialog caption, registers the
// family's built-ins in order and last the gesture settings.
void InitInteractionFunctions();

// The caption every dialog shows: the window caption, "Made with Quillfire" until one is set.
const char* Interaction_DialogCaption();

// Direct-call form for compiled code: keyboard_check's rule.
int32_t QFL_keyboard_check(int32_t key);
