// scripts/BaseTutorialState: the game state every tutorial step derives from. It owns what the
// steps share: the play-field panel with its cloud band, the touch controls, the camera, the feed
// of the effect and sound managers, the stepping of the player, the drawing of the field and of the
// instruction text, and the hand-over to the next state through a cloud transition (ToNextRoom).
// A step adds its own objects, its rule for being done and its overlays through four hooks:
// OnLateRoomStart, OnPostUpdate, DrawIntoSurface and OnPostDraw. Every step enters the tutorial
// room afresh. Leaving, a step gives back its panel's and clouds' surfaces and the touch buttons,
// as the play state does.
#include "../Game.h"
#include "PlayFieldRelease.h"

namespace
{
// Panel top and size in room units, the text's surface layout, the blend factors of the field.
constexpr double kTutorialPanelTop = 26, kTutorialPanelWidth = 140, kTutorialPanelHeight = 190;
constexpr double kTutorialTextX = 420.0 / 2, kTutorialTextY = 570.0 / 2 - 45, kTutorialTextScale = 1.5;
constexpr double kTutorialShadowColour = 0x1A1A1A, kTutorialTextColour = 0x24CBDD;

// mGamePanel.y = 26 + get_offset_y();
// mGamePanel.x = get_screen_center_x() - (mGamePanel.width / 2) * mPanelScale;
void BaseTutorialPlacePanel(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    QFLObject* panel = qfl::ToObject(qfl::Get(self, var::mGamePanel));
    if (panel == nullptr) return;
    qfl::Set(panel, var::y, qfl::Real(kTutorialPanelTop) + frame.Call(qfl_Script_get_offset_y));
    qfl::Set(panel, var::x,
             frame.Call(qfl_Script_get_screen_center_x) -
                 qfl::Get(panel, var::width) / 2 * qfl::Get(self, var::mPanelScale));
}

// The four touch controls of the state, in the order the button functions take them.
struct BaseTutorialControls
{
    RValue left, right, jump, zone;
};
BaseTutorialControls BaseTutorialControlsOf(QFLObject* self)
{
    using namespace game;
    return {qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
            qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone)};
}

// draw_sprite_special(sprite_index, frame, x, y, image_xscale, image_yscale, image_angle, image_blend, alpha)
// for the current instance of a `with`.
void BaseTutorialDrawInstance(const qfl::Frame& frame, const RValue& image, const RValue& x, const RValue& y,
                              const RValue& alpha)
{
    using namespace game;
    QFLObject* it = frame.Self();
    frame.Call(qfl_Script_draw_sprite_special, qfl::GetBuiltin(it, builtin::sprite_index), image, x, y,
               qfl::GetBuiltin(it, builtin::image_xscale), qfl::GetBuiltin(it, builtin::image_yscale),
               qfl::GetBuiltin(it, builtin::image_angle), qfl::GetBuiltin(it, builtin::image_blend), alpha);
}
} // namespace

// function BaseTutorialState() : GameState() constructor {
//     static AdjustPanelScale = ...; static ToNextRoom = ...; static OnLateRoomStart = ...;
//     static OnRoomStart = ...; static OnEnter = ...; static OnUpdate = ...; static OnExit = ...;
//     static OnPause = ...; static OnResume = ...; static OnEvent = ...; static DrawText = ...;
//     static DrawIntoSurface = ...; static OnDraw = ...; static OnPostUpdate = ...; static OnPostDraw = ...;
//     mFXManager = new FXManager();
//     mGamePanel = new GamePanel(get_screen_center_x() - 70, 26, 140, 190);
//     mCloudRenderer = new CloudRenderer();
//     mDrawCloud = true;
//     mInstructionText = "DEFAULT";
//     mTextWobbleElapsed = 0;
//     mNextRoomDelay = 0;
//     mLeftButton = undefined; mRightButton = undefined; mJumpButton = undefined;
//     mMovementZone = undefined;
//     mNextState = GamePlayState;
//     mPausePhysics = false;
//     mPanelScale = 1;
//     if (!is_targeting_desktop()) {
//         mLeftButton = new UIButton(spr_btn_left, spr_btn_left_down);
//         mRightButton = new UIButton(spr_btn_right, spr_btn_right_down);
//         mJumpButton = new UIButton(spr_btn_jump, spr_btn_jump_down);
//         mMovementZone = new MovementInputZone(0, 0, mLeftButton, mRightButton);
//         mMovementZone.activateOnDrag = true;
//     }
//     AdjustPanelScale();
// }
RValue* game::qfl_Script_BaseTutorialState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseTutorialState, self, other, result, argc, args);
    cls::BaseTutorialState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mFXManager, frame.New(cls::FXManager));
    frame.Line();
    qfl::Set(self, var::mGamePanel,
             frame.New(cls::GamePanel, frame.Call(qfl_Script_get_screen_center_x) - kTutorialPanelWidth / 2,
                       qfl::Real(kTutorialPanelTop), qfl::Real(kTutorialPanelWidth),
                       qfl::Real(kTutorialPanelHeight)));
    frame.Line();
    qfl::Set(self, var::mCloudRenderer, frame.New(cls::CloudRenderer));
    frame.Line();
    qfl::Set(self, var::mDrawCloud, qfl::Bool(true));
    frame.Line();
    qfl::Set(self, var::mInstructionText, qfl::Text("DEFAULT"));
    frame.Line();
    qfl::Set(self, var::mTextWobbleElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mNextRoomDelay, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mLeftButton, qfl::Undefined());
    qfl::Set(self, var::mRightButton, qfl::Undefined());
    qfl::Set(self, var::mJumpButton, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mMovementZone, qfl::Undefined());
    frame.Line();
    RValue next;
    qfl::MakeMethod(&next, qfl_Script_GamePlayState, nullptr);
    qfl::Set(self, var::mNextState, next);
    frame.Line();
    qfl::Set(self, var::mPausePhysics, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mPanelScale, qfl::Real(1));
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
    {
        frame.Line();
        qfl::Set(self, var::mLeftButton,
                 frame.New(cls::UIButton, spr::spr_btn_left.Ref(), spr::spr_btn_left_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mRightButton,
                 frame.New(cls::UIButton, spr::spr_btn_right.Ref(), spr::spr_btn_right_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mJumpButton,
                 frame.New(cls::UIButton, spr::spr_btn_jump.Ref(), spr::spr_btn_jump_down.Ref()));
        frame.Line();
        qfl::Set(self, var::mMovementZone,
                 frame.New(cls::MovementInputZone, qfl::Real(0), qfl::Real(0),
                           qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton)));
        frame.Line();
        qfl::Set(qfl::ToObject(qfl::Get(self, var::mMovementZone)), var::activateOnDrag, qfl::Bool(true));
    }
    frame.Line();
    frame.CallMember(self, var::AdjustPanelScale);
    return frame.Return();
}

// static AdjustPanelScale = function() {
//     mPanelScale = is_tate_mode() ? 1.225 : 1;
//     if (is_targeting_desktop()) mPanelScale = 1.225;
// }
RValue* game::qfl_Script_AdjustPanelScale_40_anon_40_100_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AdjustPanelScale_40_anon_40_100_40_BaseTutorialState_40_BaseTutorialState, self,
        other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mPanelScale,
             qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? qfl::Real(1.225) : qfl::Real(1));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        qfl::Set(self, var::mPanelScale, qfl::Real(1.225));
    return frame.Return();
}

// static ToNextRoom = function(delay = 0.5) {
//     if (delay == undefined) delay = 0.5;
//     DoTween(self, EaseOutBack, 0, delay, "mNextRoomDelay", 0, 1, function() {
//         trigger_event(29, -4);
//         gameStateManager.PushState(new TransitOutState(function() {
//             gameStateManager.PopState();
//             gameStateManager.ChangeState(new mNextState());
//         }));
//     }, undefined);
// }
RValue* game::qfl_Script_ToNextRoom_40_anon_40_200_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_ToNextRoom_40_anon_40_200_40_BaseTutorialState_40_BaseTutorialState, self, other,
        result, argc, args);
    RValue delay = frame.Arg(0);
    frame.Line();
    if (qfl::IsUndefined(delay)) delay = qfl::Real(0.5);
    frame.Line();
    RValue ease, finished;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    qfl::MakeMethod(&finished, qfl_Script_BaseTutorialState_DelayFinished, self);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), delay, qfl::Text("mNextRoomDelay"),
               qfl::Real(0), qfl::Real(1), finished, qfl::Undefined());
    return frame.Return();
}

// function() {
//     trigger_event(29, -4);
//     gameStateManager.PushState(new TransitOutState(function() { ... }));
// }
RValue* game::qfl_Script_BaseTutorialState_DelayFinished(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseTutorialState_DelayFinished, self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(29), qfl::Real(-4));
    frame.Line();
    RValue closed;
    qfl::MakeMethod(&closed, qfl_Script_BaseTutorialState_TransitClosed, self);
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                     frame.New(cls::TransitOutState, closed));
    return frame.Return();
}

// function() {
//     gameStateManager.PopState();
//     gameStateManager.ChangeState(new mNextState());
// }
RValue* game::qfl_Script_BaseTutorialState_TransitClosed(QFLObject* self, QFLObject* other, RValue* result,
                                                         int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_BaseTutorialState_TransitClosed, self, other, result, argc, args);
    const RValue manager = qfl::Global(glob::gameStateManager);
    frame.Line();
    frame.CallMember(manager, var::PopState);
    frame.Line();
    frame.CallMember(manager, var::ChangeState,
                     frame.Call(fn::NewQFLObject, qfl::Get(self, var::mNextState)));
    return frame.Return();
}

// static OnLateRoomStart = function() {}
RValue* game::qfl_Script_OnLateRoomStart_40_anon_40_300_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnLateRoomStart_40_anon_40_300_40_BaseTutorialState_40_BaseTutorialState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnRoomStart = function() {
//     instance_create(0, 0, o_CameraMan);
//     init_pools();
//     repeat (200) mCloudRenderer.Update();
//     OnLateRoomStart();
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mGamePanel.y = 26 + get_offset_y();
//     mGamePanel.x = get_screen_center_x() - (mGamePanel.width / 2) * mPanelScale;
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_400_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnRoomStart_40_anon_40_400_40_BaseTutorialState_40_BaseTutorialState, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    frame.Call(qfl_Script_init_pools, qfl::Undefined());
    frame.Line();
    const RValue clouds = qfl::Get(self, var::mCloudRenderer);
    for (qfl::Repeat r(qfl::Real(200)); r.Next();)
        frame.CallMember(clouds, var::Update);
    frame.Line();
    frame.CallMember(self, var::OnLateRoomStart);
    frame.Line();
    const BaseTutorialControls c = BaseTutorialControlsOf(self);
    frame.Call(qfl_Script_init_basic_buttons, c.left, c.right, c.jump, c.zone);
    frame.Line();
    BaseTutorialPlacePanel(frame, self);
    return frame.Return();
}

// static OnEnter = function() { room_goto(tutorial); }
RValue* game::qfl_Script_OnEnter_40_anon_40_500_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_500_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::tutorial.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     sfxManager.Update();
//     ingameMusicManager.Update();
//     mTextWobbleElapsed += dt2;
//     with (o_PhysicsEntity) image_speed = dt == 0 ? 0 : dtModifier;
//     mGamePanel.y = 26 + get_offset_y();
//     mGamePanel.x = get_screen_center_x() - (mGamePanel.width / 2) * mPanelScale;
//     mGamePanel.Update();
//     mCloudRenderer.Update();
//     if (!mPausePhysics) {
//         with (o_PhysicsEntity) Update();
//         update_physics();
//     }
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     OnPostUpdate();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_600_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_600_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::Update);
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::Update);
    frame.Line();
    qfl::Set(self, var::mTextWobbleElapsed, qfl::Get(self, var::mTextWobbleElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    const RValue speed =
        qfl::Equal(qfl::Global(glob::dt), qfl::Real(0)) ? qfl::Real(0) : qfl::Global(glob::dtModifier);
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        qfl::SetBuiltin(frame.Self(), builtin::image_speed, speed);
    frame.Line();
    BaseTutorialPlacePanel(frame, self);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mGamePanel), var::Update);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Update);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mPausePhysics)))
    {
        frame.Line();
        for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
            frame.CallMember(frame.Self(), var::Update);
        frame.Line();
        frame.Call(qfl_Script_update_physics);
    }
    frame.Line();
    const BaseTutorialControls c = BaseTutorialControlsOf(self);
    frame.Call(qfl_Script_update_basic_buttons, c.left, c.right, c.jump, c.zone);
    frame.Line();
    frame.CallMember(self, var::OnPostUpdate);
    return frame.Return();
}

// static OnExit = function() {
//     mCloudRenderer.Cleanup();
//     mGamePanel.Cleanup();
//     leftButton = undefined; rightButton = undefined; jumpButton = undefined;
//     destroy_pools();
// }
// The pools are destroyed only while they live: a step taken off before its room started made none.
RValue* game::qfl_Script_OnExit_40_anon_40_700_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_700_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    frame.Line();
    playfield::ReleaseFieldAndButtons(frame, self);
    frame.Line();
    if (qfl::Truth(qfl::Global(glob::_poolsLive))) frame.Call(qfl_Script_destroy_pools);
    return frame.Return();
}

// static OnPause = function() { with (o_PhysicsEntity) image_speed = 0; }
RValue* game::qfl_Script_OnPause_40_anon_40_800_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_800_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
        qfl::SetBuiltin(frame.Self(), builtin::image_speed, qfl::Real(0));
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_900_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_900_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     ingameMusicManager.OnEvent(message);
//     sfxManager.OnEvent(message);
//     mFXManager.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_1000_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_1000_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::ingameMusicManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mFXManager), var::OnEvent, message);
    return frame.Return();
}

// static DrawText = function() {
//     draw_set_font_localized();
//     draw_set_halign(fa_center); draw_set_valign(fa_middle);
//     var w = 420, h = 570, scale = 1.5;
//     var cx = w / 2, cy = h / 2 - 45;
//     var wx = sin(mTextWobbleElapsed * 5) * 3, wy = sin(mTextWobbleElapsed * 4) * 2.5;
//     var th = 2;
//     if (textManager.mLocale == 0) th = 4;
//     else if (textManager.mLocale == 7 || textManager.mLocale == 8) th = 2.25;
//     draw_outline_text_ext_localized(cx + wx, cy + 4 + wy, mInstructionText, 30, 390 / scale, scale,
//     #1A1A1A, th); draw_outline_text_ext_localized(cx + wx, cy + wy, mInstructionText, 30, 390 / scale,
//     scale, #DDCB24, th);
// }
RValue* game::qfl_Script_DrawText_40_anon_40_1100_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawText_40_anon_40_1100_40_BaseTutorialState_40_BaseTutorialState, self, other,
        result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(1));
    frame.Line();
    const RValue wobble = qfl::Get(self, var::mTextWobbleElapsed);
    const RValue wx = frame.Call(fn::sin, wobble * 5) * 3;
    const RValue wy = frame.Call(fn::sin, wobble * 4) * 2.5;
    frame.Line();
    const RValue locale = qfl::Get(qfl::Global(glob::textManager), var::mLocale);
    RValue thickness = qfl::Real(2);
    if (qfl::Equal(locale, qfl::Real(0)))
        thickness = qfl::Real(4);
    else if (qfl::Equal(locale, qfl::Real(7)) || qfl::Equal(locale, qfl::Real(8)))
        thickness = qfl::Real(2.25);
    frame.Line();
    const RValue text = qfl::Get(self, var::mInstructionText);
    const RValue x = wx + kTutorialTextX;
    frame.Call(qfl_Script_draw_outline_text_ext_localized, x, wy + (kTutorialTextY + 4), text, qfl::Real(30),
               qfl::Real(390 / kTutorialTextScale), qfl::Real(kTutorialTextScale),
               qfl::Real(kTutorialShadowColour), thickness);
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text_ext_localized, x, wy + kTutorialTextY, text, qfl::Real(30),
               qfl::Real(390 / kTutorialTextScale), qfl::Real(kTutorialTextScale),
               qfl::Real(kTutorialTextColour), thickness);
    return frame.Return();
}

// static DrawIntoSurface = function() {}
RValue* game::qfl_Script_DrawIntoSurface_40_anon_40_1200_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DrawIntoSurface_40_anon_40_1200_40_BaseTutorialState_40_BaseTutorialState, self,
        other, result, argc, args);
    return frame.Return();
}

// static OnDraw = function() {
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     mGamePanel.BeginDraw();
//     var bg = backgrounds[0];
//     draw_sprite_special(spr_pixel, 0, 0, 0, mGamePanel.width, mGamePanel.height, 0, bg.bgColor[0], 1);
//     if (mDrawCloud) mCloudRenderer.Draw(bg.cloudColor[0]);
//     with (o_RotoTrail) draw_sprite_special(sprite_index, image_index, x, y, image_xscale, image_yscale,
//     image_angle, image_blend, image_alpha); with (o_Roto) draw_sprite_special(sprite_index, image_index, x,
//     y, image_xscale, image_yscale, image_angle, image_blend, image_alpha); with (o_TimeCollectible)
//     draw_sprite_special(sprite_index, 1, round(x), round(y), image_xscale, image_yscale, image_angle,
//     image_blend, image_alpha); with (o_TimeCollectible) draw_sprite_special(sprite_index, 0, round(x),
//     round(y), image_xscale, image_yscale, image_angle, image_blend, image_alpha); DrawIntoSurface(); with
//     (o_TrailFx) {
//         shader_set(sh_AfterImage);
//         draw_sprite_special(sprite_index, image_index, round(x), round(y), image_xscale, image_yscale,
//         image_angle, image_blend, posterize([0.6, 0.7, 0.8], image_alpha)); shader_reset();
//     }
//     with (o_Player) Draw();
//     with (o_BaseFx) Draw();
//     DrawText();
//     mGamePanel.EndDraw(mPanelScale);
//     if (!is_rendering_in_mfi_controller_mode() && mLeftButton != undefined) {
//         mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
//     }
//     OnPostDraw();
// }
// The background's colours are pairs (normal, sudden death); the tutorial has no sudden death and
// takes the first of each.
RValue* game::qfl_Script_OnDraw_40_anon_40_1300_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_1300_40_BaseTutorialState_40_BaseTutorialState,
                           self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    const RValue panel = qfl::Get(self, var::mGamePanel);
    frame.CallMember(panel, var::BeginDraw);
    frame.Line();
    const RValue bg = frame.Call(fn::array_get, qfl::Global(glob::backgrounds), qfl::Real(0));
    frame.Line();
    frame.Call(qfl_Script_draw_sprite_special, spr::spr_pixel.Ref(), qfl::Real(0), qfl::Real(0), qfl::Real(0),
               qfl::Get(panel, var::width), qfl::Get(panel, var::height), qfl::Real(0),
               frame.Call(fn::array_get, qfl::Get(bg, var::bgColor), qfl::Real(0)), qfl::Real(1));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mDrawCloud)))
        frame.CallMember(qfl::Get(self, var::mCloudRenderer), var::Draw,
                         frame.Call(fn::array_get, qfl::Get(bg, var::cloudColor), qfl::Real(0)));
    frame.Line();
    for (const RValue& object : {obj::o_RotoTrail.Ref(), obj::o_Roto.Ref()})
        for (qfl::With with(frame, object); with.Next();)
            BaseTutorialDrawInstance(frame, qfl::GetBuiltin(frame.Self(), builtin::image_index),
                                     qfl::GetBuiltin(frame.Self(), builtin::x),
                                     qfl::GetBuiltin(frame.Self(), builtin::y),
                                     qfl::GetBuiltin(frame.Self(), builtin::image_alpha));
    frame.Line();
    for (const double image : {1.0, 0.0})
        for (qfl::With with(frame, obj::o_TimeCollectible.Ref()); with.Next();)
            BaseTutorialDrawInstance(frame, qfl::Real(image),
                                     frame.Call(fn::round, qfl::GetBuiltin(frame.Self(), builtin::x)),
                                     frame.Call(fn::round, qfl::GetBuiltin(frame.Self(), builtin::y)),
                                     qfl::GetBuiltin(frame.Self(), builtin::image_alpha));
    frame.Line();
    frame.CallMember(self, var::DrawIntoSurface);
    frame.Line();
    for (qfl::With with(frame, obj::o_TrailFx.Ref()); with.Next();)
    {
        frame.Line();
        frame.Call(fn::shader_set, sh::sh_AfterImage.Ref());
        frame.Line();
        const RValue levels = frame.Call(fn::array_create, qfl::Real(3));
        frame.Call(fn::array_set, levels, qfl::Real(0), qfl::Real(0.6));
        frame.Call(fn::array_set, levels, qfl::Real(1), qfl::Real(0.7));
        frame.Call(fn::array_set, levels, qfl::Real(2), qfl::Real(0.8));
        BaseTutorialDrawInstance(
            frame, qfl::GetBuiltin(frame.Self(), builtin::image_index),
            frame.Call(fn::round, qfl::GetBuiltin(frame.Self(), builtin::x)),
            frame.Call(fn::round, qfl::GetBuiltin(frame.Self(), builtin::y)),
            frame.Call(qfl_Script_posterize, levels, qfl::GetBuiltin(frame.Self(), builtin::image_alpha)));
        frame.Line();
        frame.Call(fn::shader_reset);
    }
    frame.Line();
    for (const RValue& object : {obj::o_Player.Ref(), obj::o_BaseFx.Ref()})
        for (qfl::With with(frame, object); with.Next();)
            frame.CallMember(frame.Self(), var::Draw);
    frame.Line();
    frame.CallMember(self, var::DrawText);
    frame.Line();
    frame.CallMember(panel, var::EndDraw, qfl::Get(self, var::mPanelScale));
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)) &&
        !qfl::IsUndefined(qfl::Get(self, var::mLeftButton)))
    {
        frame.Line();
        frame.CallMember(qfl::Get(self, var::mLeftButton), var::Draw);
        frame.CallMember(qfl::Get(self, var::mRightButton), var::Draw);
        frame.CallMember(qfl::Get(self, var::mJumpButton), var::Draw);
    }
    frame.Line();
    frame.CallMember(self, var::OnPostDraw);
    return frame.Return();
}

// static OnPostUpdate = function() {}
RValue* game::qfl_Script_OnPostUpdate_40_anon_40_1400_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPostUpdate_40_anon_40_1400_40_BaseTutorialState_40_BaseTutorialState, self, other,
        result, argc, args);
    return frame.Return();
}

// static OnPostDraw = function() {}
RValue* game::qfl_Script_OnPostDraw_40_anon_40_1500_40_BaseTutorialState_40_BaseTutorialState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_OnPostDraw_40_anon_40_1500_40_BaseTutorialState_40_BaseTutorialState, self, other,
        result, argc, args);
    return frame.Return();
}

// scripts/BaseTutorialState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_BaseTutorialState(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_BaseTutorialState, self, other, result, argc, args);
    return frame.Return();
}
