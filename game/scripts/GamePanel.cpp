// scripts/GamePanel: the framed play-field panel. Its owner draws the play field between BeginDraw
// and EndDraw into the panel's surface (three surface pixels per panel pixel), which EndDraw puts
// on the previous target at the owner's scale, over a drop shadow and a backing and under a dark
// frame and the bright frame of a flash. The panel made last is published as `gamePanel`, where
// the conversion to room coordinates finds its corner. Cleanup frees the surface and forgets it
// (-4), so a later BeginDraw makes a new one instead of drawing into an id the engine may have
// given to another surface.
#include "../Game.h"

namespace
{
constexpr double kPanelDark = 0x1A1A1A, kPanelBright = 0xE3E3E3, kPanelWhite = 0xFFFFFF;

// A parameter of a method that takes `fallback` when it is not given or given as undefined.
RValue PanelArg(const qfl::ScriptFrame& frame, int32_t n, const RValue& fallback)
{
    return qfl::IsUndefined(frame.Arg(n)) ? fallback : frame.Arg(n);
}
} // namespace

// function GamePanel(_x, _y, _width, _height) constructor {
//     gamePanel = self;
//     width = _width;
//     height = _height;
//     x = _x;
//     y = _y;
//     mSurface = -4;
//     mBorderFlash = 0;
//     static mFlashLevels = [0, 0.5];
//     static DrawPanel = ...; static Flash = ...; static Update = ...;
//     static BeginDraw = ...; static EndDraw = ...; static Cleanup = ...;
// }
RValue* game::qfl_Script_GamePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GamePanel, self, other, result, argc, args);
    cls::GamePanel.Prologue(self);
    frame.Line();
    qfl::SetGlobal(glob::gamePanel, qfl::Object(self));
    frame.Line();
    qfl::Set(self, var::width, frame.Arg(2));
    qfl::Set(self, var::height, frame.Arg(3));
    qfl::Set(self, var::x, frame.Arg(0));
    qfl::Set(self, var::y, frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    qfl::Set(self, var::mBorderFlash, qfl::Real(0));
    // The bright frame's two alphas, made once for the class: EndDraw only reads them.
    QFLObject* statics = cls::GamePanel.Static();
    if (statics->FindOwnSlot(var::mFlashLevels.slot) == nullptr)
    {
        frame.Line();
        const RValue levels = frame.Call(fn::array_create, qfl::Real(2));
        frame.Call(fn::array_set, levels, qfl::Real(1), qfl::Real(0.5));
        qfl::Set(statics, var::mFlashLevels, levels);
    }
    return frame.Return();
}

// static DrawPanel = function(xOffset = 0, yOffset = 0, colour = c_white, alpha = 1,
//                             sprite = spr_panel_shape, scale = 1) {
//     draw_sprite_ext(sprite, 0, x + (xOffset - 3) * scale, y + (yOffset - 3) * scale,
//                     (width + 6) / 16 * scale, (height + 6) / 16 * scale, 0, colour, alpha);
// }
RValue* game::qfl_Script_DrawPanel_40_anon_40_100_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_DrawPanel_40_anon_40_100_40_GamePanel_40_GamePanel, self, other,
                           result, argc, args);
    const RValue xOffset = PanelArg(frame, 0, qfl::Real(0));
    const RValue yOffset = PanelArg(frame, 1, qfl::Real(0));
    const RValue colour = PanelArg(frame, 2, qfl::Real(kPanelWhite));
    const RValue alpha = PanelArg(frame, 3, qfl::Real(1));
    const RValue sprite = PanelArg(frame, 4, spr::spr_panel_shape.Ref());
    const RValue scale = PanelArg(frame, 5, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite_ext, sprite, qfl::Real(0), qfl::Get(self, var::x) + (xOffset - 3) * scale,
               qfl::Get(self, var::y) + (yOffset - 3) * scale, (qfl::Get(self, var::width) + 6) / 16 * scale,
               (qfl::Get(self, var::height) + 6) / 16 * scale, qfl::Real(0), colour, alpha);
    return frame.Return();
}

// static Flash = function() { mBorderFlash = 1; }
RValue* game::qfl_Script_Flash_40_anon_40_200_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                        RValue* result, int32_t argc,
                                                                        RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Flash_40_anon_40_200_40_GamePanel_40_GamePanel, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mBorderFlash, qfl::Real(1));
    return frame.Return();
}

// static Update = function() { mBorderFlash = max(0, mBorderFlash - dt * 100); }
RValue* game::qfl_Script_Update_40_anon_40_300_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_300_40_GamePanel_40_GamePanel, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::mBorderFlash,
             frame.Call(fn::max, qfl::Real(0),
                        qfl::Get(self, var::mBorderFlash) - qfl::Global(glob::dt) * qfl::Real(100)));
    return frame.Return();
}

// static BeginDraw = function(scale = 1) {
//     DrawPanel(5, 8, c_black, 0.15, spr_panel_shape, scale);
//     if (!surface_exists(mSurface)) mSurface = surface_create(width * 3, height * 3);
//     surface_set_target(mSurface);
//     draw_clear_alpha(c_black, 0);
// }
RValue* game::qfl_Script_BeginDraw_40_anon_40_400_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BeginDraw_40_anon_40_400_40_GamePanel_40_GamePanel, self, other,
                           result, argc, args);
    const RValue scale = PanelArg(frame, 0, qfl::Real(1));
    frame.Line();
    frame.CallMember(self, var::DrawPanel, qfl::Real(5), qfl::Real(8), qfl::Real(0), qfl::Real(0.15),
                     spr::spr_panel_shape.Ref(), scale);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
        qfl::Set(self, var::mSurface,
                 frame.Call(fn::surface_create, qfl::Get(self, var::width) * 3, qfl::Get(self, var::height) * 3));
    frame.Line();
    frame.Call(fn::surface_set_target, qfl::Get(self, var::mSurface));
    frame.Line();
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    return frame.Return();
}

// static EndDraw = function(scale = 1, options = {}) {
//     surface_reset_target();
//     if (scale > 1) DrawPanel(0, 0, #1A1A1A, 1, spr_panel_backing, scale);
//     draw_surface_ext(mSurface, x, y, scale * (1 / 3), scale * (1 / 3), 0, c_white, 1);
//     DrawPanel(0, 0, #1A1A1A, 1, spr_panel_frame, scale);
//     DrawPanel(0, 0, #E3E3E3, posterize(mFlashLevels, mBorderFlash), spr_panel_frame, scale);
// }
// The options record is accepted and not read, so it is not made.
RValue* game::qfl_Script_EndDraw_40_anon_40_500_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_EndDraw_40_anon_40_500_40_GamePanel_40_GamePanel, self, other,
                           result, argc, args);
    const RValue scale = PanelArg(frame, 0, qfl::Real(1));
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    if (qfl::Greater(scale, qfl::Real(1)))
        frame.CallMember(self, var::DrawPanel, qfl::Real(0), qfl::Real(0), qfl::Real(kPanelDark), qfl::Real(1),
                         spr::spr_panel_backing.Ref(), scale);
    frame.Line();
    frame.Call(fn::draw_surface_ext, qfl::Get(self, var::mSurface), qfl::Get(self, var::x), qfl::Get(self, var::y),
               scale * (1.0 / 3), scale * (1.0 / 3), qfl::Real(0), qfl::Real(kPanelWhite), qfl::Real(1));
    frame.Line();
    frame.CallMember(self, var::DrawPanel, qfl::Real(0), qfl::Real(0), qfl::Real(kPanelDark), qfl::Real(1),
                     spr::spr_panel_frame.Ref(), scale);
    frame.Line();
    frame.CallMember(self, var::DrawPanel, qfl::Real(0), qfl::Real(0), qfl::Real(kPanelBright),
                     frame.Call(qfl_Script_posterize, qfl::Get(self, var::mFlashLevels),
                                qfl::Get(self, var::mBorderFlash)),
                     spr::spr_panel_frame.Ref(), scale);
    return frame.Return();
}

// static Cleanup = function() {
//     if (surface_exists(mSurface)) {
//         surface_free(mSurface);
//         mSurface = -4;
//     }
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_600_40_GamePanel_40_GamePanel(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_600_40_GamePanel_40_GamePanel, self, other,
                           result, argc, args);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
    {
        frame.Line();
        frame.Call(fn::surface_free, qfl::Get(self, var::mSurface));
        frame.Line();
        qfl::Set(self, var::mSurface, qfl::Real(-4));
    }
    return frame.Return();
}

// gamePanel = { x: 0, y: 0, width: 140, height: 190 };
// Until the first panel is made, the room conversion finds a corner at the room's origin and the
// mode panels the play field's size.
RValue* game::qfl_GlobalScript_GamePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GamePanel, self, other, result, argc, args);
    frame.Line();
    RValue panel;
    QFLObject* made = RValue_NewStruct(&panel);
    qfl::Set(made, var::x, qfl::Real(0));
    qfl::Set(made, var::y, qfl::Real(0));
    qfl::Set(made, var::width, qfl::Real(140));
    qfl::Set(made, var::height, qfl::Real(190));
    qfl::SetGlobal(glob::gamePanel, panel);
    return frame.Return();
}
