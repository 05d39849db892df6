// scripts/SteamScoreEntry: one row of the desktop leaderboard table: rank, player name and score on
// one line over a two-layer dark shadow, the signed-in player's own row in gold. A row with no rank
// or no score draws nothing. Font and alignment stay set after a row is drawn.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kScoreEntry_Grey = 0xE3E3E3;
constexpr double kScoreEntry_Gold = 0x24CBDD;
constexpr double kScoreEntry_Shadow = 0x1A1A1A;
} // namespace

// function SteamScoreEntry() : UIElement() constructor {
//     static Draw = ...; static _DrawEntry = ...;
//     mRank = 0; mUsername = ""; mScore = 0; mID = 0; mPlayerID = 0; mColor = 0xE3E3E3;
// }
RValue* game::qfl_Script_SteamScoreEntry(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SteamScoreEntry, self, other, result, argc, args);
    cls::SteamScoreEntry.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::mRank, qfl::Real(0));
    qfl::Set(self, var::mUsername, qfl::Text(""));
    qfl::Set(self, var::mScore, qfl::Real(0));
    qfl::Set(self, var::mID, qfl::Real(0));
    qfl::Set(self, var::mPlayerID, qfl::Real(0));
    qfl::Set(self, var::mColor, qfl::Real(kScoreEntry_Grey));
    return frame.Return();
}

// static Draw = function() {
//     draw_set_font(global.dynamicFont);
//     var colour = mColor;
//     if (mPlayerID == mID) colour = 0x24CBDD;
//     draw_set_halign(fa_left); draw_set_valign(fa_top);
//     if (mScore > 0) {
//         _DrawEntry(0x1A1A1A, 1, 1);
//         _DrawEntry(0x1A1A1A, 2, 2);
//         _DrawEntry(colour);
//     }
// }
RValue* game::qfl_Script_Draw_40_anon_40_100_40_SteamScoreEntry_40_SteamScoreEntry(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_100_40_SteamScoreEntry_40_SteamScoreEntry, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::draw_set_font, qfl::Global(glob::dynamicFont));
    frame.Line();
    RValue colour = qfl::Get(self, var::mColor);
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mPlayerID), qfl::Get(self, var::mID)))
        colour = qfl::Real(kScoreEntry_Gold);
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    frame.Line();
    if (!qfl::Greater(qfl::Get(self, var::mScore), qfl::Real(0))) return frame.Return();
    const RValue row = qfl::Object(self);
    frame.Line();
    frame.CallMember(row, var::_DrawEntry, qfl::Real(kScoreEntry_Shadow), qfl::Real(1), qfl::Real(1));
    frame.Line();
    frame.CallMember(row, var::_DrawEntry, qfl::Real(kScoreEntry_Shadow), qfl::Real(2), qfl::Real(2));
    frame.Line();
    frame.CallMember(row, var::_DrawEntry, colour);
    return frame.Return();
}

// static _DrawEntry = function(_colour, _dx = 0, _dy = 0) {
//     if (mRank == 0) return;
//     var name = string_copy(mUsername, 1, min(16, string_length(mUsername)));
//     if (name != mUsername) name += "..";
//     draw_text_color(x + _dx, y + _dy, string("{0}.", mRank), _colour, _colour, _colour, _colour, 1);
//     draw_text_color(x + 50 + _dx, y + _dy, string("{0}", name), _colour, _colour, _colour, _colour, 1);
//     draw_text_color(x + 165 + _dx, y + _dy, string("{0}", mScore), _colour, _colour, _colour, _colour, 1);
// }
RValue* game::qfl_Script__DrawEntry_40_anon_40_200_40_SteamScoreEntry_40_SteamScoreEntry(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script__DrawEntry_40_anon_40_200_40_SteamScoreEntry_40_SteamScoreEntry,
                           self, other, result, argc, args);
    const RValue& colour = frame.Arg(0);
    const RValue dx = qfl::IsUndefined(frame.Arg(1)) ? qfl::Real(0) : frame.Arg(1);
    const RValue dy = qfl::IsUndefined(frame.Arg(2)) ? qfl::Real(0) : frame.Arg(2);
    frame.Line();
    const RValue rank = qfl::Get(self, var::mRank);
    if (qfl::Equal(rank, qfl::Real(0))) return frame.Return();
    frame.Line();
    // A name of 16 characters or fewer is its own first 16 characters: it is copied only when longer.
    const RValue username = qfl::Get(self, var::mUsername);
    const RValue length = frame.Call(fn::string_length, username);
    RValue name = username;
    if (qfl::Greater(length, qfl::Real(16)))
        name = frame.Call(fn::string_copy, username, qfl::Real(1), qfl::Real(16));
    frame.Line();
    if (qfl::NotEqual(name, username)) name = name + qfl::Text("..");
    frame.Line();
    const RValue x = qfl::Get(self, var::x) + dx;
    const RValue y = qfl::Get(self, var::y) + dy;
    frame.Call(fn::draw_text_color, x, y, frame.Call(fn::string, qfl::Text("{0}."), rank), colour, colour,
               colour, colour, qfl::Real(1));
    frame.Line();
    // string("{0}", text) is the text itself.
    frame.Call(fn::draw_text_color, x + 50, y,
               name.Kind() == VALUE_STRING ? name : frame.Call(fn::string, qfl::Text("{0}"), name), colour,
               colour, colour, colour, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_text_color, x + 165, y,
               frame.Call(fn::string, qfl::Text("{0}"), qfl::Get(self, var::mScore)), colour, colour, colour,
               colour, qfl::Real(1));
    return frame.Return();
}

// scripts/SteamScoreEntry (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_SteamScoreEntry(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_SteamScoreEntry, self, other, result, argc, args);
    return frame.Return();
}
