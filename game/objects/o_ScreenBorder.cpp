// objects/o_ScreenBorder: the desktop builds' decorative strip down both edges of the view: a
// lattice of diamonds, brightest at the outer edge, faded inward by the fade progress mT, tinted
// mBorderColor and backed by a faint offset copy. The play state drives it; its own draw event is
// empty. The strip is recomposed only when mT changes, on Reset and after its surface is made. No
// surface is made and nothing drawn while view 0's port is empty (a minimised window). The blend
// state is saved and restored as its four factors and its enable flag, so that custom factors set
// by the caller survive.
#include "../Game.h"
#include "../scripts/EffectKit.h"

namespace
{
constexpr double kBorderGrey = 1710618, kBorderRed = 2504864, kBorderWhite = 0xFFFFFF;

// [ceil(0.075 * view_wport[0]), view_hport[0] + mAdditionalHeight]; false while the port is empty.
bool ScreenBorder_Size(const qfl::Frame& frame, QFLObject* self, RValue* w, RValue* h)
{
    const RValue pw = qfl::GetBuiltin(self, game::builtin::view_wport, 0);
    const RValue ph = qfl::GetBuiltin(self, game::builtin::view_hport, 0);
    *w = frame.Call(game::fn::ceil, qfl::Real(0.075) * pw);
    *h = ph + qfl::Get(self, game::var::mAdditionalHeight);
    return qfl::Greater(*w, qfl::Real(0)) && qfl::Greater(ph, qfl::Real(0));
}

// The blend state as it was: the four factors and whether blending is on.
struct ScreenBorderBlend
{
    RValue factors, enabled;
};
ScreenBorderBlend ScreenBorder_SaveBlend(const qfl::Frame& frame)
{
    return {frame.Call(game::fn::gpu_get_blendmode_ext_sepalpha), frame.Call(game::fn::gpu_get_blendenable)};
}
void ScreenBorder_RestoreBlend(const qfl::Frame& frame, const ScreenBorderBlend& saved)
{
    frame.Call(game::fn::gpu_set_blendmode_ext_sepalpha, saved.factors);
    frame.Call(game::fn::gpu_set_blendenable, saved.enabled);
}

// if (instance_exists(o_PostProcessing)) o_PostProcessing.curveScreen.edgeColor = colour;
void ScreenBorder_SetEdge(qfl::Frame& frame, const RValue& colour)
{
    for (qfl::With with(frame, game::obj::o_PostProcessing.Ref()); with.Next();)
        qfl::Set(qfl::ToObject(qfl::Get(frame.Self(), game::var::curveScreen)), game::var::edgeColor, colour);
}
} // namespace

// Create
// mDiamondSurface = undefined;
// mSurface = undefined;
// mAdditionalHeight = 10;
// mBorderColor = 1710618;
// mT = 0;
// mTweenDir = 0;
// Reset = function() {...}; FadeIn = ...; FadeOut = ...; Update = ...;
// DrawDiamondsToSurface = ...; DrawToSurface = ...; Draw = ...; OnEvent = ...;
// message_bus_subscribe(id);
void game::qfl_Object_o_ScreenBorder_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenBorder_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mDiamondSurface, qfl::Undefined());
    qfl::Set(self, var::mSurface, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mAdditionalHeight, qfl::Real(10));
    qfl::Set(self, var::mBorderColor, qfl::Real(kBorderGrey));
    qfl::Set(self, var::mT, qfl::Real(0));
    qfl::Set(self, var::mTweenDir, qfl::Real(0));
    frame.Line();
    const std::pair<const qfl::MemberName*, CompiledScriptFunction> methods[] = {
        {&var::Reset, qfl_Script_o_ScreenBorder_Reset},
        {&var::FadeIn, qfl_Script_o_ScreenBorder_FadeIn},
        {&var::FadeOut, qfl_Script_o_ScreenBorder_FadeOut},
        {&var::Update, qfl_Script_o_ScreenBorder_Update},
        {&var::DrawDiamondsToSurface, qfl_Script_o_ScreenBorder_DrawDiamondsToSurface},
        {&var::DrawToSurface, qfl_Script_o_ScreenBorder_DrawToSurface},
        {&var::Draw, qfl_Script_o_ScreenBorder_Draw},
        {&var::OnEvent, qfl_Script_o_ScreenBorder_OnEvent},
    };
    for (const auto& [member, function] : methods)
        effectkit::Bind(self, *member, function);
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
}

// function() { mT = 0; mTweenDir = 0; DrawToSurface(); }
RValue* game::qfl_Script_o_ScreenBorder_Reset(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_Reset, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mT, qfl::Real(0));
    qfl::Set(self, var::mTweenDir, qfl::Real(0));
    frame.Line();
    frame.CallMember(self, var::DrawToSurface);
    return frame.Return();
}

// function() { mTweenDir = 1; }
RValue* game::qfl_Script_o_ScreenBorder_FadeIn(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_FadeIn, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mTweenDir, qfl::Real(1));
    return frame.Return();
}

// function() {
//     mTweenDir = -1;
//     mBorderColor = 1710618;
//     if (instance_exists(o_PostProcessing)) o_PostProcessing.curveScreen.edgeColor = mBorderColor;
// }
RValue* game::qfl_Script_o_ScreenBorder_FadeOut(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_FadeOut, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mTweenDir, qfl::Real(-1));
    frame.Line();
    qfl::Set(self, var::mBorderColor, qfl::Real(kBorderGrey));
    frame.Line();
    ScreenBorder_SetEdge(frame, qfl::Get(self, var::mBorderColor));
    return frame.Return();
}

// function() {
//     var old = mT;
//     mT += dt2 * mTweenDir * 1.5;
//     mT = clamp(mT, 0, 1);
//     if (mT != old) DrawToSurface();
// }
RValue* game::qfl_Script_o_ScreenBorder_Update(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_Update, self, other, result, argc, args);
    frame.Line();
    const RValue old = qfl::Get(self, var::mT);
    frame.Line();
    qfl::Set(self, var::mT,
             qfl::Get(self, var::mT) + qfl::Global(glob::dt2) * qfl::Get(self, var::mTweenDir) * qfl::Real(1.5));
    frame.Line();
    qfl::Set(self, var::mT, frame.Call(fn::clamp, qfl::Get(self, var::mT), qfl::Real(0), qfl::Real(1)));
    frame.Line();
    if (qfl::NotEqual(qfl::Get(self, var::mT), old)) frame.CallMember(self, var::DrawToSurface);
    return frame.Return();
}

// function() {
//     var w = surface_get_width(mDiamondSurface), h = surface_get_height(mDiamondSurface);
//     surface_set_target(mDiamondSurface);
//     draw_clear_alpha(0, 0);
//     var mode = gpu_get_blendmode();
//     gpu_set_blendmode(bm_add);
//     for (var r = 0; r <= ceil(h / 12); r++)
//         for (var c = 0; c <= ceil(w / 12); c++)
//             draw_sprite_ext(spr_border_diamond, 0, 12 * c, 12 * r + (c % 2 == 1 ? 6 : 0), 0.25, 0.25, 0,
//                             c_white, 1);
//     gpu_set_blendmode(mode);
//     surface_reset_target();
// }
RValue* game::qfl_Script_o_ScreenBorder_DrawDiamondsToSurface(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_DrawDiamondsToSurface, self, other, result, argc, args);
    const RValue surface = qfl::Get(self, var::mDiamondSurface);
    frame.Line();
    const RValue w = frame.Call(fn::surface_get_width, surface), h = frame.Call(fn::surface_get_height, surface);
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    const ScreenBorderBlend saved = ScreenBorder_SaveBlend(frame);
    frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
    frame.Line();
    const RValue rows = frame.Call(fn::ceil, h / 12), columns = frame.Call(fn::ceil, w / 12);
    for (RValue r = qfl::Real(0); qfl::LessEqual(r, rows); r += 1)
        for (RValue c = qfl::Real(0); qfl::LessEqual(c, columns); c += 1)
        {
            const RValue shift = qfl::Equal(c % qfl::Real(2), qfl::Real(1)) ? qfl::Real(6) : qfl::Real(0);
            frame.Call(fn::draw_sprite_ext, spr::spr_border_diamond.Ref(), qfl::Real(0), qfl::Real(12) * c,
                       qfl::Real(12) * r + shift, qfl::Real(0.25), qfl::Real(0.25), qfl::Real(0),
                       qfl::Real(kBorderWhite), qfl::Real(1));
        }
    frame.Line();
    ScreenBorder_RestoreBlend(frame, saved);
    frame.Call(fn::surface_reset_target);
    return frame.Return();
}

// function() {
//     if (!surface_exists(mSurface)) return;
//     if (!surface_exists(mDiamondSurface)) {
//         mDiamondSurface = surface_create(ceil(0.075 * view_wport[0]), view_hport[0] + mAdditionalHeight);
//         DrawDiamondsToSurface();
//     }
//     var w = surface_get_width(mSurface), h = surface_get_height(mSurface);
//     surface_set_target(mSurface);
//     draw_clear_alpha(0, 0);
//     var mode = gpu_get_blendmode();
//     gpu_set_blendmode(bm_add);
//     draw_surface(mDiamondSurface, 0, 0);
//     draw_rectangle_colour(0, 0, w * 0.5, h, c_white, c_black, c_black, c_white, false);
//     gpu_set_blendmode_ext(bm_dest_colour, bm_zero);
//     var e = mTweenDir > 0 ? 1 - power(1 - mT, 3) : mT * mT;
//     var x1 = lerp(-100, w * 0.5, e);
//     draw_rectangle_colour(x1, 0, w, h, c_white, c_black, c_black, c_white, false);
//     gpu_set_blendmode(mode);
//     surface_reset_target();
// }
RValue* game::qfl_Script_o_ScreenBorder_DrawToSurface(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_DrawToSurface, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface)))) return frame.Return();
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mDiamondSurface))))
    {
        RValue sw, sh;
        if (!ScreenBorder_Size(frame, self, &sw, &sh)) return frame.Return();
        qfl::Set(self, var::mDiamondSurface, frame.Call(fn::surface_create, sw, sh));
        frame.CallMember(self, var::DrawDiamondsToSurface);
    }
    const RValue surface = qfl::Get(self, var::mSurface);
    frame.Line();
    const RValue w = frame.Call(fn::surface_get_width, surface), h = frame.Call(fn::surface_get_height, surface);
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    const ScreenBorderBlend saved = ScreenBorder_SaveBlend(frame);
    frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_surface, qfl::Get(self, var::mDiamondSurface), qfl::Real(0), qfl::Real(0));
    frame.Line();
    const RValue white = qfl::Real(kBorderWhite), black = qfl::Real(0);
    frame.Call(fn::draw_rectangle_color, qfl::Real(0), qfl::Real(0), w * 0.5, h, white, black, black, white,
               qfl::Bool(false));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext, qfl::Real(9), qfl::Real(1));
    frame.Line();
    const RValue t = qfl::Get(self, var::mT);
    const RValue e = qfl::Greater(qfl::Get(self, var::mTweenDir), qfl::Real(0))
                         ? qfl::Real(1) - frame.Call(fn::power, qfl::Real(1) - t, qfl::Real(3))
                         : t * t;
    frame.Line();
    const RValue x1 = frame.Call(fn::lerp, qfl::Real(-100), w * 0.5, e);
    frame.Line();
    frame.Call(fn::draw_rectangle_color, x1, qfl::Real(0), w, h, white, black, black, white, qfl::Bool(false));
    frame.Line();
    ScreenBorder_RestoreBlend(frame, saved);
    frame.Call(fn::surface_reset_target);
    return frame.Return();
}

// function() {
//     gpu_set_texfilter(true);
//     if (!surface_exists(mSurface)) {
//         mSurface = surface_create(ceil(0.075 * view_wport[0]), view_hport[0] + mAdditionalHeight);
//         DrawToSurface();
//     }
//     var s = camera_get_view_height(view_camera[0]) / view_hport[0];
//     var t = mAdditionalHeight * 0.5 * s;
//     shader_set(sh_ScreenBorder);
//     var L = get_screen_left(), R = get_screen_right(), T = get_screen_top();
//     draw_surface_ext(mSurface, L + t, T, s, s, 0, mBorderColor, 0.15);
//     draw_surface_ext(mSurface, R + t, T, -s, s, 0, mBorderColor, 0.15);
//     draw_surface_ext(mSurface, L, T - t, s, s, 0, mBorderColor, 1);
//     draw_surface_ext(mSurface, R, T - t, -s, s, 0, mBorderColor, 1);
//     shader_reset();
//     gpu_set_texfilter(false);
// }
RValue* game::qfl_Script_o_ScreenBorder_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_Draw, self, other, result, argc, args);
    RValue sw, sh;
    if (!ScreenBorder_Size(frame, self, &sw, &sh)) return frame.Return();
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(true));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface))))
    {
        qfl::Set(self, var::mSurface, frame.Call(fn::surface_create, sw, sh));
        frame.CallMember(self, var::DrawToSurface);
    }
    frame.Line();
    const RValue s = frame.Call(fn::camera_get_view_height, qfl::GetBuiltin(self, builtin::view_camera, 0)) /
                     qfl::GetBuiltin(self, builtin::view_hport, 0);
    frame.Line();
    const RValue t = qfl::Get(self, var::mAdditionalHeight) * 0.5 * s;
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_ScreenBorder.Ref());
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left), right = frame.Call(qfl_Script_get_screen_right),
                 top = frame.Call(qfl_Script_get_screen_top);
    const RValue surface = qfl::Get(self, var::mSurface), colour = qfl::Get(self, var::mBorderColor);
    const RValue minus = qfl::Real(0) - s;
    struct Copy
    {
        RValue x, y, scale;
        double alpha;
    };
    const Copy copies[] = {{left + t, top, s, 0.15}, {right + t, top, minus, 0.15}, {left, top - t, s, 1},
                           {right, top - t, minus, 1}};
    for (const Copy& copy : copies)
    {
        frame.Line();
        frame.Call(fn::draw_surface_ext, surface, copy.x, copy.y, copy.scale, s, qfl::Real(0), colour,
                   qfl::Real(copy.alpha));
    }
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(false));
    return frame.Return();
}

// function(message) {
//     switch (message.evt) {
//         case 14:
//             mBorderColor = 2504864;
//             if (instance_exists(o_PostProcessing)) o_PostProcessing.curveScreen.edgeColor = mBorderColor;
//             break;
//     }
// }
RValue* game::qfl_Script_o_ScreenBorder_OnEvent(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_ScreenBorder_OnEvent, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Equal(qfl::Get(frame.Arg(0), var::evt), qfl::Real(14))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mBorderColor, qfl::Real(kBorderRed));
    frame.Line();
    ScreenBorder_SetEdge(frame, qfl::Get(self, var::mBorderColor));
    return frame.Return();
}

// Room Start
// with (o_PostProcessing) curveScreen.edgeColor = 1710618;
void game::qfl_Object_o_ScreenBorder_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenBorder_Other_4, self, other);
    frame.Line();
    ScreenBorder_SetEdge(frame, qfl::Real(kBorderGrey));
}

// Draw
// (empty: the play state draws the border)
void game::qfl_Object_o_ScreenBorder_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_ScreenBorder_Draw_0, self, other);
}
