// The named buttons a game test holds down in a frame: a built-in answers the input manager's
// CheckButtonPressed(button) from the set, so a screen reads the test's presses as a player's.
// Header-only, for the game's test programs (it needs GameFixture.h's built-in ids).
#pragma once

#include <set>
#include <string>

#include "GameFixture.h"

namespace heldbuttons
{
// The buttons held in the frame about to run.
inline std::set<std::string>& Held()
{
    static std::set<std::string> held;
    return held;
}

// test_held_button(button): whether `button` is held.
inline void HeldButtons_Check(RValue* result, QFLObject*, QFLObject*, int32_t argc, RValue* args)
{
    *result = qfl::Bool(argc > 0 && Held().count(TextOf(args[0])) > 0);
}

// Nothing held, and `input` (the game's input manager by default) asks the set from now on.
inline void Install(QFLObject* input = nullptr)
{
    int32_t id = -1;
    if (!Code_Function_Find("test_held_button", &id))
        Code_Function_Add("test_held_button", HeldButtons_Check, 1);
    Held().clear();
    if (input == nullptr) input = qfl::ToObject(qfl::Global(game::glob::inputManager));
    qfl::Set(input, game::var::CheckButtonPressed, gamefixture::BuiltinId("test_held_button"));
}
} // namespace heldbuttons
