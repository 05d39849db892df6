// Fingers on the game's touch widgets in the running game: a finger goes down, moves or lifts at a
// point of a widget's hit box (a UIButton's or a MovementInputZone's GetMinPt and GetMaxPt, in view
// units), pushed through the host's event stream in window points for the next tick to take in.
// Header-only: only the game's test programs include it.
#pragma once

#include <cstdint>
#include <utility>

#include "GameFixture.h"

namespace widgettouch
{
// The window point of a view point: the window holds view 0's camera, scaled to its width.
inline std::pair<double, double> WindowPoint(double vx, double vy)
{
    const RValue camera = gamefixture::Builtin("view_get_camera", {qfl::Real(0)});
    const double scale = static_cast<double>(content::kWindowWidth) /
                         gamefixture::Real(gamefixture::Builtin("camera_get_view_width", {camera}));
    return {vx * scale, vy * scale};
}

// The view point at fractions (fx, fy) across the widget's hit box: (0.5, 0.5) is its centre.
inline std::pair<double, double> WidgetPoint(gamefixture::Game& game, const RValue& widget, double fx = 0.5,
                                             double fy = 0.5)
{
    auto& f = game.Call().frame;
    const RValue min = f.CallMember(widget, game::var::GetMinPt);
    const RValue max = f.CallMember(widget, game::var::GetMaxPt);
    auto at = [](const RValue& pair, int32_t i)
    { return gamefixture::Real(gamefixture::Builtin("array_get", {pair, qfl::Real(i)})); };
    return {at(min, 0) + (at(max, 0) - at(min, 0)) * fx, at(min, 1) + (at(max, 1) - at(min, 1)) * fy};
}

// Finger `finger` goes `type` (down, move, up) at fractions (fx, fy) of the widget's hit box.
inline void Finger(gamefixture::Game& game, host::HostInputType type, const RValue& widget, int64_t finger,
                   double fx = 0.5, double fy = 0.5)
{
    const auto [vx, vy] = WidgetPoint(game, widget, fx, fy);
    const auto [wx, wy] = WindowPoint(vx, vy);
    game.Touch(type, wx, wy, finger);
}
} // namespace widgettouch
