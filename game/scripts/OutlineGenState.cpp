// scripts/OutlineGenState: the developer tool that draws a dark outline around every opaque shape
// of a PNG sprite sheet, cell by cell of mCelW x mCelH pixels, and saves the result as a PNG of the
// sheet's size. The whole job runs in OnEnter, between two file dialogs; the state pops itself at
// its next update and frees its two surfaces when it ends.
#include "../Game.h"

namespace
{
// The first pass's offsets (the shape grown by one pixel in the eight directions) and the second
// pass's (grown once more, in the four).
constexpr double kOutlineFirstPass[8][2] = {{-1, 0},  {0, -1}, {1, 0},  {0, 1},
                                            {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
constexpr double kOutlineSecondPass[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
constexpr double kOutlineColour = 1710618;
constexpr double kOutlineTopCrop = 2;

// if (surface_exists(s)) surface_free(s);
void OutlineGen_Free(const qfl::Frame& frame, const RValue& surface)
{
    using namespace game;
    if (qfl::IsUndefined(surface)) return;
    if (qfl::Truth(frame.Call(fn::surface_exists, surface))) frame.Call(fn::surface_free, surface);
}
} // namespace

// function OutlineGenState(_celW, _celH) : GameState() constructor {
//     mName = "OutlineGenState";
//     mCelW = _celW; mCelH = _celH; mSurface = undefined; mFrame = undefined;
//     static OnEnter = function() { ... };
//     static OnUpdate = function(_dt) { gameStateManager.PopState(); };
//     static OnExit = function() { ... };
// }
RValue* game::qfl_Script_OutlineGenState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OutlineGenState, self, other, result, argc, args);
    cls::OutlineGenState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mName, qfl::Text("OutlineGenState"));
    frame.Line();
    qfl::Set(self, var::mCelW, frame.Arg(0));
    qfl::Set(self, var::mCelH, frame.Arg(1));
    qfl::Set(self, var::mSurface, qfl::Undefined());
    qfl::Set(self, var::mFrame, qfl::Undefined());
    return frame.Return();
}

// static OnEnter = function() {
//     var f = get_open_filename("PNG file|*.png", "");
//     if (f == "") return;
//     var S = sprite_add(f, 0, false, false, 0, 0);
//     var W = sprite_get_width(S), H = sprite_get_height(S);
//     mSurface = surface_create(W, H);
//     var R = H / mCelH, C = W / mCelW;
//     surface_set_target(mSurface); draw_clear_alpha(0, 0); shader_set(sh_Silhouette);
//     for (var i = 0; i < R; i++) for (var j = 0; j < C; j++) for (var k = 0; k < 8; k++)
//         draw_sprite_part(S, 0, j * mCelW + dx[k], i * mCelH + dy[k], mCelW, mCelH, j * mCelW, i * mCelH);
//     shader_reset(); surface_reset_target();
//     mSurface2 = surface_create(W, H);
//     surface_set_target(mSurface2); draw_clear_alpha(0, 0);
//     for (var k = 0; k < 4; k++) draw_surface_ext(mSurface, dx[k], dy[k], 1, 1, 0, 1710618, 1);
//     draw_sprite(S, 0, 0, 0); surface_reset_target();
//     surface_set_target(mSurface); draw_clear_alpha(0, 0);
//     for (var k = 0; k < R; k++)
//         draw_surface_part(mSurface2, 0, k * mCelH + 2, W, mCelH - 2, 0, k * mCelH + 2);
//     surface_reset_target();
//     var g = get_save_filename("*.png", "exported.png");
//     if (g != "") surface_save(mSurface, g);
//     sprite_delete(S);
// }
// A cancelled save dialog saves nothing (a save under the empty name would be refused anyway).
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_OutlineGenState_40_OutlineGenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_OutlineGenState_40_OutlineGenState,
                           self, other, result, argc, args);
    frame.Line();
    const RValue f = frame.Call(fn::get_open_filename, qfl::Text("PNG file|*.png"), qfl::Text(""));
    if (qfl::Equal(f, qfl::Text(""))) return frame.Return();
    frame.Line();
    const RValue sheet = frame.Call(fn::sprite_add, f, qfl::Real(0), qfl::Bool(false), qfl::Bool(false),
                                    qfl::Real(0), qfl::Real(0));
    frame.Line();
    const RValue w = frame.Call(fn::sprite_get_width, sheet);
    const RValue h = frame.Call(fn::sprite_get_height, sheet);
    frame.Line();
    const RValue first = frame.Call(fn::surface_create, w, h);
    qfl::Set(self, var::mSurface, first);
    frame.Line();
    const RValue celW = qfl::Get(self, var::mCelW), celH = qfl::Get(self, var::mCelH);
    const RValue rows = h / celH, columns = w / celW;
    frame.Line();
    frame.Call(fn::surface_set_target, first);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Call(fn::shader_set, sh::sh_Silhouette.Ref());
    for (RValue i = qfl::Real(0); qfl::Less(i, rows); i += 1)
        for (RValue j = qfl::Real(0); qfl::Less(j, columns); j += 1)
            for (const auto& d : kOutlineFirstPass)
            {
                frame.Line();
                frame.Call(fn::draw_sprite_part, sheet, qfl::Real(0), j * celW + d[0], i * celH + d[1], celW,
                           celH, j * celW, i * celH);
            }
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Call(fn::surface_reset_target);
    frame.Line();
    const RValue second = frame.Call(fn::surface_create, w, h);
    qfl::Set(self, var::mSurface2, second);
    frame.Line();
    frame.Call(fn::surface_set_target, second);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    for (const auto& d : kOutlineSecondPass)
        frame.Call(fn::draw_surface_ext, first, qfl::Real(d[0]), qfl::Real(d[1]), qfl::Real(1), qfl::Real(1),
                   qfl::Real(0), qfl::Real(kOutlineColour), qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_sprite, sheet, qfl::Real(0), qfl::Real(0), qfl::Real(0));
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::surface_set_target, first);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    for (RValue k = qfl::Real(0); qfl::Less(k, rows); k += 1)
    {
        frame.Line();
        frame.Call(fn::draw_surface_part, second, qfl::Real(0), k * celH + kOutlineTopCrop, w,
                   celH - kOutlineTopCrop, qfl::Real(0), k * celH + kOutlineTopCrop);
    }
    frame.Call(fn::surface_reset_target);
    frame.Line();
    const RValue g = frame.Call(fn::get_save_filename, qfl::Text("*.png"), qfl::Text("exported.png"));
    if (qfl::NotEqual(g, qfl::Text(""))) frame.Call(fn::surface_save, first, g);
    frame.Line();
    frame.Call(fn::sprite_delete, sheet);
    return frame.Return();
}

// static OnUpdate = function(_dt) { gameStateManager.PopState(); }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_OutlineGenState_40_OutlineGenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_OutlineGenState_40_OutlineGenState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnExit = function() {
//     if (mSurface != undefined && surface_exists(mSurface)) surface_free(mSurface);
//     if (mSurface2 != undefined && surface_exists(mSurface2)) surface_free(mSurface2);
// }
// The surfaces have the sheet's size; a run of the tool would otherwise keep both for good.
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_OutlineGenState_40_OutlineGenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_OutlineGenState_40_OutlineGenState, self,
                           other, result, argc, args);
    frame.Line();
    OutlineGen_Free(frame, qfl::Get(self, var::mSurface));
    frame.Line();
    OutlineGen_Free(frame, qfl::Get(self, var::mSurface2));
    return frame.Return();
}

// static OnEvent = function(message) {}
// Every state of the stack hears the bus messages that reach it.
RValue* game::qfl_Script_OnEvent_40_anon_40_900_40_OutlineGenState_40_OutlineGenState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_900_40_OutlineGenState_40_OutlineGenState,
                           self, other, result, argc, args);
    return frame.Return();
}

// scripts/OutlineGenState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_OutlineGenState(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_OutlineGenState, self, other, result, argc, args);
    return frame.Return();
}
