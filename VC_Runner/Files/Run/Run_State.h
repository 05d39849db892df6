// The run state that scripts see through the built-in variables and that saved games carry: score,
// lives and health with their display flags and captions, the cursor sprite and the current view.
// Reset by Run_InitState at engine start; the captions are freed by Run_ResetGlobals. Main thread.
#pragma once

#include <cstdint>

#include "Code/Code_Value.h"

struct RunState
{
    int32_t score = 0;
    bool showScore = true;
    // Set whenever show_score is written; carried by saved games.
    bool scoreCaptionMark = false;
    RValue captionScore; // a string value, or undefined for no text
    int32_t lives = -1;
    bool showLives = false;
    RValue captionLives;
    double health = 100.0;
    bool showHealth = false;
    RValue captionHealth;
    int32_t cursorSprite = -1;
    int32_t viewCurrent = 0;
};
extern RunState g_RunState;

// The values of a fresh run: captions without text but the health caption ("Health: "), score 0
// shown, lives -1, health 100, transition kind 0, view 0, no cursor sprite, drawing enabled, the
// application surface not made.
void Run_InitState();
// Frees the captions (they read as empty afterwards) and forgets the working directory.
void Run_ResetGlobals();
// A caption's text; "" while it has none.
const char* Run_CaptionText(const RValue* caption);
// The caption holds the string record of `value` with one more reference; any other value leaves it
// without text.
void Run_SetCaption(RValue* caption, const RValue* value);
// The caption holds a new record with a copy of `text`.
void Run_SetCaptionText(RValue* caption, const char* text);
