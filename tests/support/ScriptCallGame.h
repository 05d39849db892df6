// The running game with the test's own assets, and the calls a test of the game's script structs
// makes: structs made through the call frame and kept alive across frames, their methods called,
// their members and array members read and written, and fingers put on the view.
// Header-only: only the game's test programs (which compile the game and the generator) include it.
#pragma once

#include <cstdint>
#include <utility>

#include "GameFixture.h"

namespace gamefixture
{
class ScriptCallGame
{
  public:
    explicit ScriptCallGame(content::TestAssets assets) : game(std::move(assets)) {}

    qfl::Frame& F() { return game.Call().frame; }
    template <typename... A> RValue New(qfl::StructClass& cls, const A&... args)
    {
        return game.Keep(F().New(cls, args...));
    }
    template <typename... A>
    RValue Call(const RValue& object, const qfl::MemberName& method, const A&... args)
    {
        return F().CallMember(object, method, args...);
    }
    static double Num(const RValue& object, const qfl::MemberName& member)
    {
        return Real(qfl::Get(object, member));
    }
    static bool Flag(const RValue& object, const qfl::MemberName& member)
    {
        return qfl::Truth(qfl::Get(object, member));
    }
    static void Set(const RValue& object, const qfl::MemberName& member, const RValue& value)
    {
        qfl::Set(qfl::ToObject(object), member, value);
    }
    double At(const RValue& object, const qfl::MemberName& member, int32_t i)
    {
        return Real(F().Call(game::fn::array_get, qfl::Get(object, member), qfl::Real(i)));
    }
    void SetAt(const RValue& object, const qfl::MemberName& member, int32_t i, double value)
    {
        F().Call(game::fn::array_set, qfl::Get(object, member), qfl::Real(i), qfl::Real(value));
    }
    // A finger at a point of the view (3 window points per view unit, the view at the room's origin
    // until a test moves it); the next tick takes it in.
    void Finger(host::HostInputType type, int64_t finger, double vx, double vy)
    {
        game.Touch(type, vx * 3, vy * 3, finger);
    }

    Game game;
};
} // namespace gamefixture
