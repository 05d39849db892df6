// The build answers of the game's build predicates and the test override: a test forces an answer
// true or false for as long as a ForcedBuildAnswer lives, so that the branches of the other builds
// (desktop, store) can be run in this one. Without a forced answer every predicate gives this
// build's constant.
#pragma once

#include <array>
#include <cstdint>

#include "Code/Code_Compiled.h"

namespace game::build
{
// This build's configuration name, a text literal (qfl::Literal<kConfigName>() is its value).
inline constexpr qfl::LiteralText kConfigName{"AppleArcade"};

// The predicates whose answers are the build's (not the device's or the screen's).
enum class Answer : int32_t
{
    is_mobile,
    is_desktop,
    is_borderless_window_supported,
    is_targeting_arcade,
    is_targeting_steam,
    is_targeting_desktop,
    kCount
};

// -1 while an answer is not forced, else 0 or 1.
inline std::array<int8_t, static_cast<size_t>(Answer::kCount)>& ForcedAnswers()
{
    static std::array<int8_t, static_cast<size_t>(Answer::kCount)> forced = []
    {
        std::array<int8_t, static_cast<size_t>(Answer::kCount)> none{};
        none.fill(-1);
        return none;
    }();
    return forced;
}
inline int8_t Forced(Answer answer)
{
    return ForcedAnswers()[static_cast<size_t>(answer)];
}

// Forces one answer while it lives; the answer it found is given back when it ends (so nested
// overrides of one predicate unwind in order).
class ForcedBuildAnswer
{
  public:
    ForcedBuildAnswer(Answer answer, bool value) : m_answer(answer), m_previous(Forced(answer))
    {
        ForcedAnswers()[static_cast<size_t>(answer)] = value ? 1 : 0;
    }
    ~ForcedBuildAnswer() { ForcedAnswers()[static_cast<size_t>(m_answer)] = m_previous; }
    ForcedBuildAnswer(const ForcedBuildAnswer&) = delete;
    ForcedBuildAnswer& operator=(const ForcedBuildAnswer&) = delete;

  private:
    Answer m_answer;
    int8_t m_previous;
};
} // namespace game::build
