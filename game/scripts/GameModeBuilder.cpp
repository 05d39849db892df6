// scripts/GameModeBuilder: what equips a round for its mode: the spawner it makes, the pickup object,
// the score multiplier rule and the panel shader holder, through which the play state brackets the
// compositing of the play-field panel and passes the bus messages. Beside it the shader holders:
// ShaderUpdater, which does nothing, and MonochromePanel, the phantom mode's, which draws the panel
// in monochrome with a moving noise and, from the round's first score until the player's death,
// hides the player behind the glitch display.
#include "../Game.h"

namespace
{
void ModeBuilderBind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// Calls method `member` of the builder's shader holder, when it has one.
void ModeBuilderForward(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& member,
                        const RValue* message = nullptr)
{
    const RValue updater = qfl::Get(self, game::var::mShaderUpdater);
    if (qfl::IsUndefined(updater)) return;
    if (message != nullptr)
        frame.CallMember(updater, member, *message);
    else
        frame.CallMember(updater, member);
}

// The panel's scale on screen, by the tests the play state scales its panel with.
RValue MonochromePanelScale(const qfl::Frame& frame)
{
    RValue scale = qfl::Truth(frame.Call(game::qfl_Script_is_tate_mode)) ? qfl::Real(1.225) : qfl::Real(1.0);
    if (qfl::Truth(frame.Call(game::qfl_Script_is_targeting_desktop))) scale = qfl::Real(1.225);
    return scale;
}

// Sets `visible` on every player.
void MonochromePanelShowPlayers(qfl::Frame& frame, bool visible)
{
    for (qfl::With with(frame, game::obj::o_Player.Ref()); with.Next();)
        qfl::Set(frame.Self(), game::var::mVisible, qfl::Bool(visible));
}
} // namespace

// function GameModeBuilder() constructor {
//     static SetShader = ...; static SetSpawner = ...; static SetDrawCloud = ...;
//     static SetCollectibleType = ...; static SetScoreMultiplierFunc = ...; static GetScoreMultiplier = ...;
//     static StartDraw = ...; static EndDraw = ...; static Cleanup = ...; static OnEvent = ...;
//     mShaderUpdater = undefined;
//     mDrawCloud = true;
//     mHasCollectible = false;
//     mCollectibleType = undefined;
//     mScoreMultiplierFunc = function(hype) { return 1; };
// }
RValue* game::qfl_Script_GameModeBuilder(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameModeBuilder, self, other, result, argc, args);
    cls::GameModeBuilder.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mShaderUpdater, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mDrawCloud, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mHasCollectible, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mCollectibleType, qfl::Undefined());
    frame.Line();
    ModeBuilderBind(self, var::mScoreMultiplierFunc, qfl_Script_GameModeBuilder_ScoreMultiplier);
    return frame.Return();
}

// function(hype) {
//     return 1;
// }
RValue* game::qfl_Script_GameModeBuilder_ScoreMultiplier(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GameModeBuilder_ScoreMultiplier, self, other, result, argc, args);
    frame.Line();
    return frame.Return(qfl::Real(1));
}

// static SetShader = function(panel, updater) {
//     mShaderUpdater = updater;
//     return self;
// }
RValue* game::qfl_Script_SetShader_40_anon_40_100_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetShader_40_anon_40_100_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mShaderUpdater, frame.Arg(1));
    frame.Line();
    return frame.Return(qfl::Object(self));
}

// static SetSpawner = function(type, a, b, c, holder) {
//     holder.spawner = new type(a, b, c);
//     return self;
// }
RValue* game::qfl_Script_SetSpawner_40_anon_40_200_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetSpawner_40_anon_40_200_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    Code_BeginNew();
    qfl::Set(qfl::ToObject(frame.Arg(4)), var::spawner,
             frame.Call(fn::NewQFLObject, frame.Arg(0), frame.Arg(1), frame.Arg(2), frame.Arg(3)));
    frame.Line();
    return frame.Return(qfl::Object(self));
}

// static SetDrawCloud = function(flag) {
//     mDrawCloud = flag;
//     return self;
// }
RValue* game::qfl_Script_SetDrawCloud_40_anon_40_300_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_SetDrawCloud_40_anon_40_300_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDrawCloud, frame.Arg(0));
    frame.Line();
    return frame.Return(qfl::Object(self));
}

// static SetCollectibleType = function(object) {
//     mCollectibleType = object;
//     mHasCollectible = true;
//     return self;
// }
RValue* game::qfl_Script_SetCollectibleType_40_anon_40_400_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SetCollectibleType_40_anon_40_400_40_GameModeBuilder_40_GameModeBuilder, self, other,
        result, argc, args);
    frame.Line();
    qfl::Set(self, var::mCollectibleType, frame.Arg(0));
    frame.Line();
    qfl::Set(self, var::mHasCollectible, qfl::Bool(true));
    frame.Line();
    return frame.Return(qfl::Object(self));
}

// static SetScoreMultiplierFunc = function(func) {
//     mScoreMultiplierFunc = func;
// }
RValue* game::qfl_Script_SetScoreMultiplierFunc_40_anon_40_500_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_SetScoreMultiplierFunc_40_anon_40_500_40_GameModeBuilder_40_GameModeBuilder, self,
        other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mScoreMultiplierFunc, frame.Arg(0));
    return frame.Return();
}

// static GetScoreMultiplier = function(hype) {
//     return mScoreMultiplierFunc(hype);
// }
RValue* game::qfl_Script_GetScoreMultiplier_40_anon_40_600_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_GetScoreMultiplier_40_anon_40_600_40_GameModeBuilder_40_GameModeBuilder, self, other,
        result, argc, args);
    frame.Line();
    return frame.Return(frame.CallMethod(qfl::Get(self, var::mScoreMultiplierFunc), frame.Arg(0)));
}

// static StartDraw = function() {
//     if (mShaderUpdater != undefined) mShaderUpdater.StartDraw();
// }
RValue* game::qfl_Script_StartDraw_40_anon_40_700_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StartDraw_40_anon_40_700_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    ModeBuilderForward(frame, self, var::StartDraw);
    return frame.Return();
}

// static EndDraw = function() {
//     if (mShaderUpdater != undefined) mShaderUpdater.EndDraw();
// }
RValue* game::qfl_Script_EndDraw_40_anon_40_800_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_EndDraw_40_anon_40_800_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    ModeBuilderForward(frame, self, var::EndDraw);
    return frame.Return();
}

// static Cleanup = function() {
//     if (mShaderUpdater != undefined) mShaderUpdater = undefined;
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_900_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_900_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    if (!qfl::IsUndefined(qfl::Get(self, var::mShaderUpdater)))
        qfl::Set(self, var::mShaderUpdater, qfl::Undefined());
    return frame.Return();
}

// static OnEvent = function(message) {
//     if (mShaderUpdater != undefined) mShaderUpdater.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_1000_40_GameModeBuilder_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_1000_40_GameModeBuilder_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    ModeBuilderForward(frame, self, var::OnEvent, &frame.Arg(0));
    return frame.Return();
}

// function ShaderUpdater() constructor {
//     static StartDraw = function() {};
//     static EndDraw = function() {};
//     mShader = undefined;
// }
RValue* game::qfl_Script_ShaderUpdater(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ShaderUpdater, self, other, result, argc, args);
    cls::ShaderUpdater.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mShader, qfl::Undefined());
    return frame.Return();
}

// static StartDraw = function() {};
RValue* game::qfl_Script_StartDraw_40_anon_40_100_40_ShaderUpdater_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StartDraw_40_anon_40_100_40_ShaderUpdater_40_GameModeBuilder,
                           self, other, result, argc, args);
    return frame.Return();
}

// static EndDraw = function() {};
RValue* game::qfl_Script_EndDraw_40_anon_40_200_40_ShaderUpdater_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_EndDraw_40_anon_40_200_40_ShaderUpdater_40_GameModeBuilder, self,
                           other, result, argc, args);
    return frame.Return();
}

// function MonochromePanel(_useShader) : ShaderUpdater() constructor {
//     static StartDraw = ...; static EndDraw = ...; static OnEvent = ...;
//     if (_useShader == undefined) _useShader = true;
//     mShader = sh_MonochromePanel;
//     mOffsets = [[0, 0], [1, 0], [1, 1], [0, 1]];
//     mOffsetIdx = 0;
//     mNoiseElapsed = 0;
//     mShowGlitchDisplay = 0;
//     mUseShader = _useShader;
//     mPanelScale = is_tate_mode() ? 1.225 : 1.0;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
// }
RValue* game::qfl_Script_MonochromePanel(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_MonochromePanel, self, other, result, argc, args);
    cls::MonochromePanel.PrologueFrom(cls::ShaderUpdater, self, other);
    RValue useShader = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(useShader)) useShader = qfl::Bool(true);
    frame.Line();
    qfl::Set(self, var::mShader, sh::sh_MonochromePanel.Ref());
    frame.Line();
    const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const RValue offsets = frame.Call(fn::array_create, qfl::Real(4));
    for (int32_t i = 0; i < 4; ++i)
    {
        const RValue corner = frame.Call(fn::array_create, qfl::Real(2));
        frame.Call(fn::array_set, corner, qfl::Real(0), qfl::Real(corners[i][0]));
        frame.Call(fn::array_set, corner, qfl::Real(1), qfl::Real(corners[i][1]));
        frame.Call(fn::array_set, offsets, qfl::Real(i), corner);
    }
    qfl::Set(self, var::mOffsets, offsets);
    frame.Line();
    qfl::Set(self, var::mOffsetIdx, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mNoiseElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mShowGlitchDisplay, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mUseShader, useShader);
    frame.Line();
    qfl::Set(self, var::mPanelScale, MonochromePanelScale(frame));
    return frame.Return();
}

// static StartDraw = function() {
//     with (o_PhantomPlayerFadeOut) Draw();
//     if (!mUseShader) return;
//     mPanelScale = is_tate_mode() ? 1.225 : 1.0;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
//     shader_set(mShader);
//     texture_set_stage(shader_get_sampler_index(mShader, "u_sNoise"), sprite_get_texture(spr_screen_noise,
//     0)); shader_set_uniform_f_array(shader_get_uniform(mShader, "u_vOffset"), mOffsets[mOffsetIdx]);
//     shader_set_uniform_f(shader_get_uniform(mShader, "u_fShow"), mShowGlitchDisplay);
//     mNoiseElapsed += dt2;
//     if (mNoiseElapsed >= 0.1) {
//         mNoiseElapsed -= 0.1;
//         mOffsetIdx = (mOffsetIdx + 1) mod array_length(mOffsets);
//     }
//     shader_set_uniform_f_array(shader_get_uniform(mShader, "u_surfacePosSize"),
//         [gamePanel.x, gamePanel.y, gamePanel.width * mPanelScale, gamePanel.height * mPanelScale]);
// }
// The panel's scale is taken anew at every draw: a rotation or a window change since the last one
// changes the panel's rectangle on screen.
RValue* game::qfl_Script_StartDraw_40_anon_40_100_40_MonochromePanel_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_StartDraw_40_anon_40_100_40_MonochromePanel_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_PhantomPlayerFadeOut.Ref()); with.Next();)
        frame.CallMember(frame.Self(), var::Draw);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mUseShader))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mPanelScale, MonochromePanelScale(frame));
    const RValue shader = qfl::Get(self, var::mShader);
    frame.Line();
    frame.Call(fn::shader_set, shader);
    frame.Line();
    frame.Call(fn::texture_set_stage, frame.Call(fn::shader_get_sampler_index, shader, qfl::Text("u_sNoise")),
               frame.Call(fn::sprite_get_texture, spr::spr_screen_noise.Ref(), qfl::Real(0)));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f_array,
               frame.Call(fn::shader_get_uniform, shader, qfl::Text("u_vOffset")),
               frame.Call(fn::array_get, qfl::Get(self, var::mOffsets), qfl::Get(self, var::mOffsetIdx)));
    frame.Line();
    frame.Call(fn::shader_set_uniform_f, frame.Call(fn::shader_get_uniform, shader, qfl::Text("u_fShow")),
               qfl::Get(self, var::mShowGlitchDisplay));
    frame.Line();
    qfl::Set(self, var::mNoiseElapsed, qfl::Get(self, var::mNoiseElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mNoiseElapsed), qfl::Real(0.1)))
    {
        frame.Line();
        qfl::Set(self, var::mNoiseElapsed, qfl::Get(self, var::mNoiseElapsed) - 0.1);
        frame.Line();
        RValue next = qfl::Get(self, var::mOffsetIdx) + 1;
        next %= frame.Call(fn::array_length, qfl::Get(self, var::mOffsets));
        qfl::Set(self, var::mOffsetIdx, next);
    }
    frame.Line();
    const RValue panel = qfl::Global(glob::gamePanel);
    const RValue scale = qfl::Get(self, var::mPanelScale);
    const RValue rect = frame.Call(fn::array_create, qfl::Real(4));
    frame.Call(fn::array_set, rect, qfl::Real(0), qfl::Get(panel, var::x));
    frame.Call(fn::array_set, rect, qfl::Real(1), qfl::Get(panel, var::y));
    frame.Call(fn::array_set, rect, qfl::Real(2), qfl::Get(panel, var::width) * scale);
    frame.Call(fn::array_set, rect, qfl::Real(3), qfl::Get(panel, var::height) * scale);
    frame.Call(fn::shader_set_uniform_f_array,
               frame.Call(fn::shader_get_uniform, shader, qfl::Text("u_surfacePosSize")), rect);
    return frame.Return();
}

// static EndDraw = function() {
//     if (mUseShader) shader_reset();
// }
RValue* game::qfl_Script_EndDraw_40_anon_40_200_40_MonochromePanel_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_EndDraw_40_anon_40_200_40_MonochromePanel_40_GameModeBuilder,
                           self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mUseShader))) frame.Call(fn::shader_reset);
    return frame.Return();
}

// static OnEvent = function(message) {
//     switch (message.evt) {
//         case 11:
//             if (mShowGlitchDisplay != 1) {
//                 mShowGlitchDisplay = 1;
//                 with (o_Player) mVisible = false;
//                 o_Player.mTrailRenderer.active = false;
//                 camera_flash(0.75, 0.5, 14935011);
//                 instance_create(0, 0, o_PhantomPlayerFadeOut);
//                 trigger_event(5, {});
//             }
//             break;
//         case 14:
//             instance_destroy(o_PhantomPlayerFadeOut);
//             mShowGlitchDisplay = 0;
//             with (o_Player) mVisible = true;
//             break;
//         case 6:
//             instance_create(o_Player.x, o_Player.y - 7, o_DisappearFx);
//             break;
//     }
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_300_40_MonochromePanel_40_GameModeBuilder(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_300_40_MonochromePanel_40_GameModeBuilder,
                           self, other, result, argc, args);
    QFLObject* player = nullptr;
    if (qfl::Truth(frame.Call(fn::instance_exists, obj::o_Player.Ref())))
        player = qfl::ToObject(frame.Call(fn::instance_find, obj::o_Player.Ref(), qfl::Real(0)));
    frame.Line();
    switch (qfl::Match(qfl::Get(frame.Arg(0), var::evt), qfl::Real(11), qfl::Real(14), qfl::Real(6)))
    {
        case 0:
            frame.Line();
            if (qfl::Equal(qfl::Get(self, var::mShowGlitchDisplay), qfl::Real(1))) break;
            frame.Line();
            qfl::Set(self, var::mShowGlitchDisplay, qfl::Real(1));
            frame.Line();
            MonochromePanelShowPlayers(frame, false);
            frame.Line();
            if (player != nullptr)
                qfl::Set(qfl::ToObject(qfl::Get(player, var::mTrailRenderer)), var::active, qfl::Bool(false));
            frame.Line();
            frame.Call(qfl_Script_camera_flash, qfl::Real(0.75), qfl::Real(0.5), qfl::Real(14935011));
            frame.Line();
            frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                       obj::o_PhantomPlayerFadeOut.Ref());
            frame.Line();
            {
                RValue empty;
                RValue_NewStruct(&empty);
                frame.Call(qfl_Script_trigger_event, qfl::Real(5), empty);
            }
            break;
        case 1:
            frame.Line();
            frame.Call(fn::instance_destroy, obj::o_PhantomPlayerFadeOut.Ref());
            frame.Line();
            qfl::Set(self, var::mShowGlitchDisplay, qfl::Real(0));
            frame.Line();
            MonochromePanelShowPlayers(frame, true);
            break;
        case 2:
            frame.Line();
            if (player != nullptr)
                frame.Call(qfl_Script_instance_create, qfl::GetBuiltin(player, builtin::x),
                           qfl::GetBuiltin(player, builtin::y) - 7, obj::o_DisappearFx.Ref());
            break;
        default:
            break;
    }
    return frame.Return();
}

// scripts/GameModeBuilder (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_GameModeBuilder(QFLObject* self, QFLObject* other, RValue* result,
                                               int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_GameModeBuilder, self, other, result, argc, args);
    return frame.Return();
}
