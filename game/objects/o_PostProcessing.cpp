// objects/o_PostProcessing: the persistent post-processing object. View 0 draws the room into its
// surface; at the start of the GUI pass it puts that picture on the screen, through the shader
// passes of the list mShader (each reading the previous result, the two surfaces taking turns),
// stretched to the GUI size, or unscaled and turned by 90 degrees when the display is rotated. The
// four passes are built at create, their uniform handles and sampler stages looked up once. Each
// surface is tested and made again on its own, and none is made while view 0's port is empty (a
// minimised window), when there is nothing to draw.
#include "../Game.h"
#include "../scripts/EffectKit.h"

namespace
{
constexpr double kPostWhite = 0xFFFFFF;

RValue PostProcessing_Camera(QFLObject* self)
{
    return qfl::GetBuiltin(self, game::builtin::view_camera, 0);
}

// A pass record: { type: shader, <own fields>, SetUniforms, Prerender }, its methods bound to it.
RValue PostProcessing_Pass(const game::Asset<game::AssetKind::Shader>& shader,
                           CompiledScriptFunction setUniforms, CompiledScriptFunction prerender)
{
    RValue pass;
    QFLObject* record = RValue_NewStruct(&pass);
    qfl::Set(record, game::var::type, shader.Ref());
    effectkit::Bind(record, game::var::SetUniforms, setUniforms);
    effectkit::Bind(record, game::var::Prerender, prerender);
    return pass;
}

// if (!surface_exists(mSurface)) mSurface = surface_create(view_wport[0], view_hport[0]);
// if (!surface_exists(mSurface2)) mSurface2 = surface_create(view_wport[0], view_hport[0]);
// Each surface is made only when it is gone, so a lost scratch surface comes back and a lost view
// surface does not leave the old scratch surface behind; an empty port makes none.
void PostProcessing_MakeSurfaces(const qfl::Frame& frame, QFLObject* self)
{
    const RValue w = qfl::GetBuiltin(self, game::builtin::view_wport, 0);
    const RValue h = qfl::GetBuiltin(self, game::builtin::view_hport, 0);
    if (!qfl::Greater(w, qfl::Real(0)) || !qfl::Greater(h, qfl::Real(0))) return;
    for (const qfl::MemberName* member : {&game::var::mSurface, &game::var::mSurface2})
        if (!qfl::Truth(frame.Call(game::fn::surface_exists, qfl::Get(self, *member))))
            qfl::Set(self, *member, frame.Call(game::fn::surface_create, w, h));
}

// if (view_get_surface_id(0) != mSurface) view_set_surface_id(0, mSurface);
// While there is no surface (an empty port) view 0 draws where the engine draws by default.
void PostProcessing_PointView(const qfl::Frame& frame, QFLObject* self)
{
    RValue target = qfl::Get(self, game::var::mSurface);
    if (!qfl::Truth(frame.Call(game::fn::surface_exists, target))) target = qfl::Real(-1);
    if (!qfl::Equal(frame.Call(game::fn::view_get_surface_id, qfl::Real(0)), target))
        frame.Call(game::fn::view_set_surface_id, qfl::Real(0), target);
}

// The object's instance, for the passes' methods (bound to their records).
QFLObject* PostProcessing_Owner(const qfl::Frame& frame)
{
    return qfl::ToObject(frame.Call(game::fn::instance_find, game::obj::o_PostProcessing.Ref(), qfl::Real(0)));
}
} // namespace

// Create
// mSurface = -4;
// mSurface2 = -4;
// chromaticAbberation = { type: sh_ChromaticAberration,
//     samplerId: shader_get_sampler_index(sh_ChromaticAberration, "u_sDisplacementMap"),
//     uoffset: shader_get_uniform(sh_ChromaticAberration, "u_fMaxOffset"),
//     uportheight: shader_get_uniform(sh_ChromaticAberration, "u_fPortHeight"),
//     ulineinterval: shader_get_uniform(sh_ChromaticAberration, "u_fLineInterval"),
//     displacementMap: -4, SetUniforms: function(maxOffset = 0.005) {...}, Prerender: function() {...},
//     AddToDisplacementMap: function(x, y, radius) {...} };
// screenNoise = { type: sh_ScreenNoise, elapsed: 0, offset: [0, 0],
//     samplerId: shader_get_sampler_index(sh_ScreenNoise, "u_sNoiseTex"),
//     texure: sprite_get_texture(spr_screen_noise, 0),
//     uaspectratio: shader_get_uniform(sh_ScreenNoise, "u_fAspectRatio"),
//     unoiseoffset: shader_get_uniform(sh_ScreenNoise, "u_vNoiseOffset"),
//     SetUniforms: function() {...}, Prerender: function() {} };
// curveScreen = { type: sh_CurveScreen, edgeColor: 1710618,
//     ubgcolor: shader_get_uniform(sh_CurveScreen, "u_vBGColor"),
//     SetUniforms: function() {...}, Prerender: function() {} };
// invert = { type: sh_Invert, SetUniforms: function() {}, Prerender: function() {} };
// mShader = [];
// if (is_targeting_desktop()) mShader = [curveScreen];
// OnResize = method(id, function() {...});
void game::qfl_Object_o_PostProcessing_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PostProcessing_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mSurface, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mSurface2, qfl::Real(-4));
    frame.Line();
    const RValue chromatic = PostProcessing_Pass(sh::sh_ChromaticAberration,
                                                 qfl_Script_o_PostProcessing_ChromaticSetUniforms,
                                                 qfl_Script_o_PostProcessing_ChromaticPrerender);
    QFLObject* c = qfl::ToObject(chromatic);
    const RValue chromaticShader = sh::sh_ChromaticAberration.Ref();
    qfl::Set(c, var::samplerId,
             frame.Call(fn::shader_get_sampler_index, chromaticShader, qfl::Text("u_sDisplacementMap")));
    qfl::Set(c, var::uoffset, frame.Call(fn::shader_get_uniform, chromaticShader, qfl::Text("u_fMaxOffset")));
    qfl::Set(c, var::uportheight, frame.Call(fn::shader_get_uniform, chromaticShader, qfl::Text("u_fPortHeight")));
    qfl::Set(c, var::ulineinterval,
             frame.Call(fn::shader_get_uniform, chromaticShader, qfl::Text("u_fLineInterval")));
    qfl::Set(c, var::displacementMap, qfl::Real(-4));
    effectkit::Bind(c, var::AddToDisplacementMap, qfl_Script_o_PostProcessing_AddToDisplacementMap);
    qfl::Set(self, var::chromaticAbberation, chromatic);
    frame.Line();
    const RValue noise = PostProcessing_Pass(sh::sh_ScreenNoise, qfl_Script_o_PostProcessing_NoiseSetUniforms,
                                             qfl_Script_o_PostProcessing_PassDoesNothing);
    QFLObject* n = qfl::ToObject(noise);
    const RValue noiseShader = sh::sh_ScreenNoise.Ref();
    qfl::Set(n, var::elapsed, qfl::Real(0));
    qfl::Set(n, var::offset, effectkit::Pair(frame, qfl::Real(0), qfl::Real(0)));
    qfl::Set(n, var::samplerId, frame.Call(fn::shader_get_sampler_index, noiseShader, qfl::Text("u_sNoiseTex")));
    qfl::Set(n, var::texure, frame.Call(fn::sprite_get_texture, spr::spr_screen_noise.Ref(), qfl::Real(0)));
    qfl::Set(n, var::uaspectratio, frame.Call(fn::shader_get_uniform, noiseShader, qfl::Text("u_fAspectRatio")));
    qfl::Set(n, var::unoiseoffset, frame.Call(fn::shader_get_uniform, noiseShader, qfl::Text("u_vNoiseOffset")));
    qfl::Set(self, var::screenNoise, noise);
    frame.Line();
    const RValue curve = PostProcessing_Pass(sh::sh_CurveScreen, qfl_Script_o_PostProcessing_CurveSetUniforms,
                                             qfl_Script_o_PostProcessing_PassDoesNothing);
    QFLObject* k = qfl::ToObject(curve);
    qfl::Set(k, var::edgeColor, qfl::Real(1710618));
    qfl::Set(k, var::ubgcolor,
             frame.Call(fn::shader_get_uniform, sh::sh_CurveScreen.Ref(), qfl::Text("u_vBGColor")));
    qfl::Set(self, var::curveScreen, curve);
    frame.Line();
    qfl::Set(self, var::invert,
             PostProcessing_Pass(sh::sh_Invert, qfl_Script_o_PostProcessing_PassDoesNothing,
                                 qfl_Script_o_PostProcessing_PassDoesNothing));
    frame.Line();
    qfl::Set(self, var::mShader, frame.Call(fn::array_create, qfl::Real(0)));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
    {
        const RValue list = frame.Call(fn::array_create, qfl::Real(1));
        frame.Call(fn::array_set, list, qfl::Real(0), curve);
        qfl::Set(self, var::mShader, list);
    }
    frame.Line();
    effectkit::Bind(self, var::OnResize, qfl_Script_o_PostProcessing_OnResize);
}

// function() {
//     if (surface_exists(mSurface)) surface_free(mSurface);
//     if (surface_exists(mSurface2)) surface_free(mSurface2);
//     mSurface = surface_create(view_wport[0], view_hport[0]);
//     mSurface2 = surface_create(view_wport[0], view_hport[0]);
//     view_set_surface_id(0, mSurface);
//     if (should_rotate_display()) {
//         room_width = camera_get_view_height(view_camera[0]);
//         room_height = camera_get_view_width(view_camera[0]);
//     } else {
//         room_width = camera_get_view_width(view_camera[0]);
//         room_height = camera_get_view_height(view_camera[0]);
//     }
// }
// View 0 is pointed at the new surface at once: a resize after this frame's begin step would
// otherwise leave the frame's room pass drawing into the freed one.
RValue* game::qfl_Script_o_PostProcessing_OnResize(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_OnResize, self, other, result, argc, args);
    for (const qfl::MemberName* member : {&var::mSurface, &var::mSurface2})
    {
        frame.Line();
        if (qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, *member))))
            frame.Call(fn::surface_free, qfl::Get(self, *member));
        qfl::Set(self, *member, qfl::Real(-4));
    }
    frame.Line();
    PostProcessing_MakeSurfaces(frame, self);
    frame.Line();
    PostProcessing_PointView(frame, self);
    frame.Line();
    const RValue camera = PostProcessing_Camera(self);
    const RValue w = frame.Call(fn::camera_get_view_width, camera);
    const RValue h = frame.Call(fn::camera_get_view_height, camera);
    const bool rotated = qfl::Truth(frame.Call(qfl_Script_should_rotate_display));
    qfl::SetBuiltin(self, builtin::room_width, rotated ? h : w);
    qfl::SetBuiltin(self, builtin::room_height, rotated ? w : h);
    return frame.Return();
}

// Begin Step
// if (!surface_exists(mSurface)) { mSurface = surface_create(...); mSurface2 = surface_create(...); }
// if (view_get_surface_id(0) != mSurface) view_set_surface_id(0, mSurface);
void game::qfl_Object_o_PostProcessing_Step_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PostProcessing_Step_1, self, other);
    frame.Line();
    PostProcessing_MakeSurfaces(frame, self);
    frame.Line();
    PostProcessing_PointView(frame, self);
}

// Draw GUI Begin
// if (!surface_exists(mSurface)) { <make both surfaces>; view_set_surface_id(0, mSurface); }
// for (var i = 0; i < array_length(mShader); i++) mShader[i].Prerender();
// gpu_set_texfilter(true);
// var n = array_length(mShader);
// if (n == 1 && !should_rotate_display()) {
//     shader_set(mShader[0].type);
//     mShader[0].SetUniforms();
//     draw_surface_stretched_ext(mSurface, 0, 0, display_get_gui_width(), display_get_gui_height(), c_white, 1);
//     shader_reset();
// } else {
//     var surfaces = [mSurface2, mSurface];
//     for (var i = 0; i < n; i++) {
//         surface_set_target(surfaces[i % 2]);
//         shader_set(mShader[i].type);
//         mShader[i].SetUniforms();
//         draw_surface_stretched(surfaces[1 - i % 2], 0, 0, view_wport[0], view_hport[0]);
//         shader_reset();
//         surface_reset_target();
//     }
//     var result = surfaces[1 - n % 2];
//     if (should_rotate_display()) {
//         if (is_ipad()) draw_surface_ext(result, 0, display_get_gui_height(), 1, 1, 90, c_white, 1);
//         else draw_surface_ext(result, display_get_gui_width(), 0, 1, 1, -90, c_white, 1);
//     } else draw_surface_stretched_ext(result, 0, 0, display_get_gui_width(), display_get_gui_height(),
//                                       c_white, 1);
// }
// gpu_set_texfilter(false);
// With no surface (an empty port) there is no picture to draw. The picture replaces what is under
// it, so it is drawn with blending off: what the room drew translucently lowered the surface's
// alpha, and blending the picture by that alpha would darken it.
void game::qfl_Object_o_PostProcessing_Draw_74(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_PostProcessing_Draw_74, self, other);
    frame.Line();
    PostProcessing_MakeSurfaces(frame, self);
    PostProcessing_PointView(frame, self);
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mSurface)))) return;
    frame.Line();
    const RValue passes = qfl::Get(self, var::mShader);
    const RValue n = frame.Call(fn::array_length, passes);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        frame.CallMember(frame.Call(fn::array_get, passes, i), var::Prerender);
    frame.Line();
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(true));
    const RValue blending = frame.Call(fn::gpu_get_blendenable);
    frame.Call(fn::gpu_set_blendenable, qfl::Bool(false));
    const RValue guiW = frame.Call(fn::display_get_gui_width);
    const RValue guiH = frame.Call(fn::display_get_gui_height);
    frame.Line();
    if (qfl::Equal(n, qfl::Real(1)) && !qfl::Truth(frame.Call(qfl_Script_should_rotate_display)))
    {
        const RValue pass = frame.Call(fn::array_get, passes, qfl::Real(0));
        frame.Call(fn::shader_set, qfl::Get(pass, var::type));
        frame.CallMember(pass, var::SetUniforms);
        frame.Call(fn::draw_surface_stretched_ext, qfl::Get(self, var::mSurface), qfl::Real(0), qfl::Real(0), guiW,
                   guiH, qfl::Real(kPostWhite), qfl::Real(1));
        frame.Call(fn::shader_reset);
    }
    else
    {
        // surfaces[k] for k = 0 or 1: the two ids as the list holds them, kept in place of the list.
        const RValue surfaces[2] = {qfl::Get(self, var::mSurface2), qfl::Get(self, var::mSurface)};
        auto turn = [&](const RValue& k) -> const RValue& { return surfaces[qfl::Equal(k, qfl::Real(0)) ? 0 : 1]; };
        const RValue w = qfl::GetBuiltin(self, builtin::view_wport, 0);
        const RValue h = qfl::GetBuiltin(self, builtin::view_hport, 0);
        for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
        {
            const RValue pass = frame.Call(fn::array_get, passes, i);
            frame.Call(fn::surface_set_target, turn(i % qfl::Real(2)));
            frame.Call(fn::shader_set, qfl::Get(pass, var::type));
            frame.CallMember(pass, var::SetUniforms);
            frame.Call(fn::draw_surface_stretched, turn(qfl::Real(1) - i % qfl::Real(2)), qfl::Real(0),
                       qfl::Real(0), w, h);
            frame.Call(fn::shader_reset);
            frame.Call(fn::surface_reset_target);
        }
        const RValue picture = turn(qfl::Real(1) - n % qfl::Real(2));
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_should_rotate_display)))
        {
            if (qfl::Truth(frame.Call(qfl_Script_is_ipad)))
                frame.Call(fn::draw_surface_ext, picture, qfl::Real(0), guiH, qfl::Real(1), qfl::Real(1),
                           qfl::Real(90), qfl::Real(kPostWhite), qfl::Real(1));
            else
                frame.Call(fn::draw_surface_ext, picture, guiW, qfl::Real(0), qfl::Real(1), qfl::Real(1),
                           qfl::Real(-90), qfl::Real(kPostWhite), qfl::Real(1));
        }
        else
            frame.Call(fn::draw_surface_stretched_ext, picture, qfl::Real(0), qfl::Real(0), guiW, guiH,
                       qfl::Real(kPostWhite), qfl::Real(1));
    }
    frame.Line();
    frame.Call(fn::gpu_set_blendenable, blending);
    frame.Call(fn::gpu_set_texfilter, qfl::Bool(false));
}

// function(maxOffset = 0.005) {
//     texture_set_stage(samplerId, surface_get_texture(displacementMap));
//     shader_set_uniform_f(uoffset, maxOffset);
//     shader_set_uniform_f(uportheight, camera_get_view_height(view_camera[0]));
//     shader_set_uniform_f(ulineinterval, 2.0);
// }
RValue* game::qfl_Script_o_PostProcessing_ChromaticSetUniforms(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_ChromaticSetUniforms, self, other, result, argc,
                           args);
    const RValue maxOffset = qfl::IsUndefined(frame.Arg(0)) ? qfl::Real(0.005) : frame.Arg(0);
    frame.Line();
    frame.Call(fn::texture_set_stage, qfl::Get(self, var::samplerId),
               frame.Call(fn::surface_get_texture, qfl::Get(self, var::displacementMap)));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, qfl::Get(self, var::uoffset), maxOffset);
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, qfl::Get(self, var::uportheight),
               frame.Call(fn::camera_get_view_height, PostProcessing_Camera(self)));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, qfl::Get(self, var::ulineinterval), qfl::Real(2.0));
    return frame.Return();
}

// function() {
//     if (!surface_exists(displacementMap)) {
//         displacementMap = surface_create(camera_get_view_width(view_camera[0]),
//                                          camera_get_view_height(view_camera[0]));
//         surface_set_target(displacementMap);
//         draw_clear_alpha(c_black, 1);
//         surface_reset_target();
//     }
//     shader_set(sh_DisplacementStep);
//     surface_set_target(o_PostProcessing.mSurface2);
//     draw_surface(displacementMap, 0, 0);
//     surface_reset_target();
//     shader_reset();
//     surface_copy(displacementMap, 0, 0, o_PostProcessing.mSurface2);
// }
RValue* game::qfl_Script_o_PostProcessing_ChromaticPrerender(QFLObject* self, QFLObject* other, RValue* result,
                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_ChromaticPrerender, self, other, result, argc,
                           args);
    QFLObject* owner = PostProcessing_Owner(frame);
    if (owner == nullptr) return frame.Return();
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::displacementMap))))
    {
        const RValue camera = PostProcessing_Camera(self);
        frame.Line();
        qfl::Set(self, var::displacementMap,
                 frame.Call(fn::surface_create, frame.Call(fn::camera_get_view_width, camera),
                            frame.Call(fn::camera_get_view_height, camera)));
        frame.Line();
        frame.Call(fn::surface_set_target, qfl::Get(self, var::displacementMap));
        frame.Line();
        frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(1));
        frame.Line();
        frame.Call(fn::surface_reset_target);
    }
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_DisplacementStep.Ref());
    frame.Line();
    frame.Call(fn::surface_set_target, qfl::Get(owner, var::mSurface2));
    frame.Line();
    frame.Call(fn::draw_surface, qfl::Get(self, var::displacementMap), qfl::Real(0), qfl::Real(0));
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Line();
    frame.Call(fn::surface_copy, qfl::Get(self, var::displacementMap), qfl::Real(0), qfl::Real(0),
               qfl::Get(owner, var::mSurface2));
    return frame.Return();
}

// function(x, y, radius) {
//     if (surface_exists(displacementMap)) {
//         var vx = camera_get_view_x(view_camera[0]);
//         var vy = camera_get_view_y(view_camera[0]);
//         surface_set_target(displacementMap);
//         gpu_set_blendmode(bm_add);
//         draw_circle_color(x - vx, y - vy, radius, c_white, c_black, false);
//         gpu_set_blendmode(bm_normal);
//         surface_reset_target();
//     }
// }
RValue* game::qfl_Script_o_PostProcessing_AddToDisplacementMap(QFLObject* self, QFLObject* other,
                                                               RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_AddToDisplacementMap, self, other, result, argc,
                           args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::displacementMap)))) return frame.Return();
    const RValue camera = PostProcessing_Camera(self);
    frame.Line();
    const RValue vx = frame.Call(fn::camera_get_view_x, camera);
    frame.Line();
    const RValue vy = frame.Call(fn::camera_get_view_y, camera);
    frame.Line();
    frame.Call(fn::surface_set_target, qfl::Get(self, var::displacementMap));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
    frame.Line();
    frame.Call(fn::draw_circle_color, frame.Arg(0) - vx, frame.Arg(1) - vy, frame.Arg(2), qfl::Real(kPostWhite),
               qfl::Real(0), qfl::Bool(false));
    frame.Line();
    frame.Call(fn::gpu_set_blendmode, qfl::Real(0));
    frame.Line();
    frame.Call(fn::surface_reset_target);
    return frame.Return();
}

// function() {
//     elapsed += dt;
//     if (elapsed > 0.1) {
//         offset[0] = random(1);
//         offset[1] = random(1);
//         elapsed -= 0.1;
//     }
//     shader_set_uniform_f(uaspectratio, view_wport[0] / view_hport[0]);
//     shader_set_uniform_f_array(unoiseoffset, offset);
//     texture_set_stage(samplerId, texure);
// }
RValue* game::qfl_Script_o_PostProcessing_NoiseSetUniforms(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_NoiseSetUniforms, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) + qfl::Global(glob::dt));
    frame.Line();
    if (qfl::Greater(qfl::Get(self, var::elapsed), qfl::Real(0.1)))
    {
        frame.Line();
        effectkit::SetAt(frame, self, var::offset, 0, frame.Call(fn::random, qfl::Real(1)));
        frame.Line();
        effectkit::SetAt(frame, self, var::offset, 1, frame.Call(fn::random, qfl::Real(1)));
        frame.Line();
        qfl::Set(self, var::elapsed, qfl::Get(self, var::elapsed) - qfl::Real(0.1));
    }
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, qfl::Get(self, var::uaspectratio),
               qfl::GetBuiltin(self, builtin::view_wport, 0) / qfl::GetBuiltin(self, builtin::view_hport, 0));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f_array, qfl::Get(self, var::unoiseoffset), qfl::Get(self, var::offset));
    frame.Line();
    frame.Call(fn::texture_set_stage, qfl::Get(self, var::samplerId), qfl::Get(self, var::texure));
    return frame.Return();
}

// function() { shader_set_uniform_f_array(ubgcolor, get_normalized_color_from_hex(edgeColor, 1)); }
RValue* game::qfl_Script_o_PostProcessing_CurveSetUniforms(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_CurveSetUniforms, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::shader_set_uniform_f_array, qfl::Get(self, var::ubgcolor),
               frame.Call(qfl_Script_get_normalized_color_from_hex, qfl::Get(self, var::edgeColor), qfl::Real(1)));
    return frame.Return();
}

// function() {}
RValue* game::qfl_Script_o_PostProcessing_PassDoesNothing(QFLObject* self, QFLObject* other, RValue* result,
                                                          int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_PostProcessing_PassDoesNothing, self, other, result, argc, args);
    return frame.Return();
}
