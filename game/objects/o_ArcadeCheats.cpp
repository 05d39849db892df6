// objects/o_ArcadeCheats: the cheat object. While its instance exists cheats are on: a press on
// its band in the menu room switches god mode, the splash room's start prepares a save with
// everything unlocked (never written: the save record does not save while cheats are on), and it
// labels the title and menu screens. It makes the screen-capture tool.
#include "../Game.h"

namespace
{
constexpr double kArcadeCheatsLabelColour = 11255459;

bool ArcadeCheats_InRoom(QFLObject* self, const game::Asset<game::AssetKind::Room>& room)
{
    return qfl::Equal(qfl::GetBuiltin(self, game::builtin::room), room.Ref());
}

// for (var i = 0; i < count; i++) list[i] = i;
void ArcadeCheats_Unlock(const qfl::Frame& frame, const RValue& array, int32_t count)
{
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Real(count)); i += 1)
        frame.Call(game::fn::array_set, array, i, i);
}
} // namespace

// Create
// instance_create(0, 0, o_ScreenCapture);
// mGodModeEnabled = false;
// x = 0; y = 0;
// image_yscale = 50;
void game::qfl_Object_o_ArcadeCheats_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ArcadeCheats_Create_0, self, other);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_ScreenCapture.Ref());
    frame.Line();
    qfl::Set(self, var::mGodModeEnabled, qfl::Bool(false));
    frame.Line();
    qfl::SetBuiltin(self, builtin::x, qfl::Real(0));
    qfl::SetBuiltin(self, builtin::y, qfl::Real(0));
    frame.Line();
    qfl::SetBuiltin(self, builtin::image_yscale, qfl::Real(50));
}

// Left Pressed
// if (room == rm_menu) mGodModeEnabled = !mGodModeEnabled;
void game::qfl_Object_o_ArcadeCheats_Mouse_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ArcadeCheats_Mouse_4, self, other);
    frame.Line();
    if (ArcadeCheats_InRoom(self, rm::menu))
        qfl::Set(self, var::mGodModeEnabled, qfl::Bool(!qfl::Truth(qfl::Get(self, var::mGodModeEnabled))));
}

// Room Start
// if (room == rm_splash) {
//     saveData.sessionCount = 2;
//     saveData.unlockedModes = 3;
//     saveData.playedTutorial = true;
//     saveData.totalDeaths = 1000;
//     saveData.highscore = 40;
//     for (var i = 0; i < 46; i++) saveData.unlockedCharacters[i] = i;
//     for (var i = 0; i < 47; i++) saveData.unlockedRotodiscs[i] = i;
//     for (var i = 0; i < 25; i++) saveData.unlockedBackgrounds[i] = i;
// }
void game::qfl_Object_o_ArcadeCheats_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ArcadeCheats_Other_4, self, other);
    frame.Line();
    if (!ArcadeCheats_InRoom(self, rm::splash)) return;
    QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
    frame.Line();
    qfl::Set(save, var::sessionCount, qfl::Real(2));
    frame.Line();
    qfl::Set(save, var::unlockedModes, qfl::Real(3));
    frame.Line();
    qfl::Set(save, var::playedTutorial, qfl::Bool(true));
    frame.Line();
    qfl::Set(save, var::totalDeaths, qfl::Real(1000));
    frame.Line();
    qfl::Set(save, var::highscore, qfl::Real(40));
    frame.Line();
    ArcadeCheats_Unlock(frame, qfl::Get(save, var::unlockedCharacters), 46);
    frame.Line();
    ArcadeCheats_Unlock(frame, qfl::Get(save, var::unlockedRotodiscs), 47);
    frame.Line();
    ArcadeCheats_Unlock(frame, qfl::Get(save, var::unlockedBackgrounds), 25);
}

// Draw
// if (room == rm_title) {
//     draw_set_font(fnt_main); draw_set_halign(fa_left); draw_set_valign(fa_top);
//     draw_outline_text(get_screen_left() + 4, get_screen_top() + 0.35 * get_offset_y() + 4,
//                       "v1.30.0_DEBUG", 0.25, 0xABBEA3, 1, undefined, undefined);
// } else if (room == rm_menu) {
//     image_xscale = get_screen_right() - get_screen_left();
//     draw_set_font(fnt_main); draw_set_halign(fa_right); draw_set_valign(fa_top);
//     draw_outline_text(get_screen_right() - 5, 0.5 * get_offset_y() + 4,
//                       mGodModeEnabled ? "GOD MODE: ON" : "GOD MODE: OFF", 0.3, 0xABBEA3, 1,
//                       undefined, undefined);
// }
void game::qfl_Object_o_ArcadeCheats_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ArcadeCheats_Draw_0, self, other);
    const RValue colour = qfl::Real(kArcadeCheatsLabelColour);
    frame.Line();
    if (ArcadeCheats_InRoom(self, rm::title))
    {
        frame.Line();
        frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
        frame.Call(fn::draw_set_halign, qfl::Real(0));
        frame.Call(fn::draw_set_valign, qfl::Real(0));
        frame.Line();
        frame.Call(qfl_Script_draw_outline_text, frame.Call(qfl_Script_get_screen_left) + 4,
                   frame.Call(qfl_Script_get_screen_top) + frame.Call(qfl_Script_get_offset_y) * 0.35 + 4,
                   qfl::Text("v1.30.0_DEBUG"), qfl::Real(0.25), colour, qfl::Real(1), qfl::Undefined(),
                   qfl::Undefined());
    }
    else if (ArcadeCheats_InRoom(self, rm::menu))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::image_xscale,
                        frame.Call(qfl_Script_get_screen_right) - frame.Call(qfl_Script_get_screen_left));
        frame.Line();
        frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
        frame.Call(fn::draw_set_halign, qfl::Real(2));
        frame.Call(fn::draw_set_valign, qfl::Real(0));
        frame.Line();
        const bool on = qfl::Truth(qfl::Get(self, var::mGodModeEnabled));
        frame.Call(qfl_Script_draw_outline_text, frame.Call(qfl_Script_get_screen_right) - 5,
                   frame.Call(qfl_Script_get_offset_y) * 0.5 + 4,
                   qfl::Text(on ? "GOD MODE: ON" : "GOD MODE: OFF"), qfl::Real(0.3), colour, qfl::Real(1),
                   qfl::Undefined(), qfl::Undefined());
    }
}
