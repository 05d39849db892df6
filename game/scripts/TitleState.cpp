// scripts/TitleState: the title screen. In the title room small rotodiscs rain down from a pool
// from the first frame; after a two-second intro the screen flashes and the title shows, bobbing
// and pulsing on the beats of the title music; a press leads through the cloud transition to the
// menu.
#include "../Game.h"

namespace
{
// The seconds of the intro, and the intro clock from which a press leaves.
constexpr double kTitleShowAt = 2, kTitleLeaveAfter = 2.5;
// The spawn tick, and the view width that one disc per tick needs.
constexpr double kTitleSpawnTick = 0.2, kTitleSpawnWidth = 40;
constexpr double kTitleBeat = 55;

// The glow's alpha: (sin(mIntroElapsed * 6) * 0.5 + 0.5) * 0.3.
RValue Title_GlowAlpha(const qfl::Frame& frame, QFLObject* self)
{
    const RValue wave = frame.Call(game::fn::sin, qfl::Get(self, game::var::mIntroElapsed) * 6);
    return (wave * 0.5 + 0.5) * 0.3;
}
// The controller's screen display mode 1 is drawn while rendering in the controller's mode.
bool Title_ControllerWide(const qfl::Frame& frame)
{
    return qfl::Truth(frame.Call(game::qfl_Script_is_rendering_in_mfi_controller_mode)) &&
           qfl::Equal(frame.Call(game::qfl_Script_get_mfi_controller_screen_display_mode), qfl::Real(1));
}
// One disc from the pool, placed above the view and falling.
void Title_SpawnDisc(const qfl::Frame& frame, QFLObject* self)
{
    const RValue disc = frame.CallMember(qfl::Get(self, game::var::mRotoPool), game::var::Spawn);
    QFLObject* instance = qfl::ToObject(disc);
    if (instance == nullptr) return;
    qfl::SetBuiltin(instance, game::builtin::visible, qfl::Bool(true));
    qfl::SetBuiltin(instance, game::builtin::x,
                    frame.Call(game::fn::irandom_range, frame.Call(game::fn::floor, frame.Call(game::qfl_Script_get_screen_left)),
                               frame.Call(game::fn::floor, frame.Call(game::qfl_Script_get_screen_right))));
    qfl::SetBuiltin(instance, game::builtin::y, frame.Call(game::fn::irandom_range, qfl::Real(-20), qfl::Real(-10)));
    frame.CallMember(qfl::Get(instance, game::var::mVel), game::var::Set,
                     frame.Call(game::fn::irandom_range, qfl::Real(-15), qfl::Real(15)),
                     frame.Call(game::fn::irandom_range, qfl::Real(50), qfl::Real(80)));
    qfl::SetBuiltin(instance, game::builtin::image_xscale, frame.Call(game::fn::choose, qfl::Real(-1), qfl::Real(1)));
}
} // namespace

// function TitleState() : GameState() constructor {
//     static OnRoomStart = function() { ... };  static OnEnter = function() { room_goto(title); };
//     static OnUpdate = function(_dt) { ... };  static OnExit = function() { mRotoPool = undefined; };
//     static OnPause = function() {};  static OnResume = function() {};
//     static OnEvent = function(message) { ... };  static OnDraw = function() { ... };
//     mFXManager = new FXManager();
//     mRotoPool = noone;
//     mElapsed = 0;
//     mTitleElapsed = 0;
//     mShowTitle = false;
//     mScale = 1;
//     mIntroElapsed = 0;
//     mBottomTitleAnimation = 0;
// }
RValue* game::qfl_Script_TitleState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TitleState, self, other, result, argc, args);
    cls::TitleState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mFXManager, frame.New(cls::FXManager));
    frame.Line();
    qfl::Set(self, var::mRotoPool, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mTitleElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mShowTitle, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mIntroElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mBottomTitleAnimation, qfl::Real(0));
    return frame.Return();
}

// static OnRoomStart = function() {
//     instance_create(0, 0, o_CameraMan);
//     mRotoPool = new ObjectPool(o_TitleRoto, 1000);
//     trigger_event(0, noone);
// }
RValue* game::qfl_Script_OnRoomStart_40_anon_40_100_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnRoomStart_40_anon_40_100_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_CameraMan.Ref());
    frame.Line();
    qfl::Set(self, var::mRotoPool, frame.New(cls::ObjectPool, obj::o_TitleRoto.Ref(), qfl::Real(1000)));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(0), qfl::Real(-4));
    return frame.Return();
}

// static OnEnter = function() { room_goto(title); }
RValue* game::qfl_Script_OnEnter_40_anon_40_200_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_200_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(fn::room_goto, rm::title.Ref());
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     var input = inputManager, states = gameStateManager, music = titleMusicManager;
//     var n = (get_screen_right() - get_screen_left()) / 40;
//     mElapsed += _dt;
//     if (mElapsed >= 0.2) {
//         mElapsed -= 0.2;
//         repeat (n) {
//             var disc = mRotoPool.Spawn();
//             disc.visible = true;
//             disc.x = irandom_range(floor(get_screen_left()), floor(get_screen_right()));
//             disc.y = irandom_range(-20, -10);
//             disc.mVel.Set(irandom_range(-15, 15), irandom_range(50, 80));
//             disc.image_xscale = choose(-1, 1);
//         }
//         with (o_TitleRoto) if (y > get_screen_bottom() + 10) instance_deactivate_object(id);
//     }
//     mIntroElapsed += _dt;
//     mTitleElapsed += _dt;
//     mScale += (1 - mScale) * dt2 * 10;
//     if (mIntroElapsed >= 2 && !mShowTitle) {
//         trigger_event(1, noone);
//         camera_flash(1, 0.4, 0xF0F6F0);
//         mShowTitle = true;
//     } else if (mShowTitle) {
//         mBottomTitleAnimation += _dt * 10;
//         var f = sprite_get_number(spr_title_lower);
//         if (mBottomTitleAnimation >= f) mBottomTitleAnimation -= f;
//     }
//     with (o_PhysicsEntity) Update();
//     update_physics();
//     if (input.CheckButtonPressed("any")) {
//         if (mIntroElapsed > 2.5) {
//             trigger_event(29, noone);
//             states.PushState(new TransitOutState(method(self, TitleState_mTransitCallback)));
//         } else mIntroElapsed = 2.5;
//     }
//     music.Update();
//     if (input.CheckButtonPressed("quit") && !is_targeting_desktop()) game_end();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_300_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_300_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    const RValue& dt = frame.Arg(0);
    frame.Line();
    const RValue input = qfl::Global(glob::inputManager);
    const RValue states = qfl::Global(glob::gameStateManager);
    const RValue music = qfl::Global(glob::titleMusicManager);
    frame.Line();
    const RValue n =
        (frame.Call(qfl_Script_get_screen_right) - frame.Call(qfl_Script_get_screen_left)) / kTitleSpawnWidth;
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mElapsed), qfl::Real(kTitleSpawnTick)))
    {
        frame.Line();
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - kTitleSpawnTick);
        frame.Line();
        for (qfl::Repeat r(n); r.Next();)
            Title_SpawnDisc(frame, self);
        frame.Line();
        for (qfl::With with(frame, obj::o_TitleRoto.Ref()); with.Next();)
            if (qfl::Greater(qfl::GetBuiltin(frame.Self(), builtin::y), frame.Call(qfl_Script_get_screen_bottom) + 10))
                frame.Call(fn::instance_deactivate_object, qfl::GetBuiltin(frame.Self(), builtin::id));
    }
    frame.Line();
    qfl::Set(self, var::mIntroElapsed, qfl::Get(self, var::mIntroElapsed) + dt);
    qfl::Set(self, var::mTitleElapsed, qfl::Get(self, var::mTitleElapsed) + dt);
    frame.Line();
    qfl::Set(self, var::mScale,
             qfl::Get(self, var::mScale) + (qfl::Real(1) - qfl::Get(self, var::mScale)) * qfl::Global(glob::dt2) * 10);
    frame.Line();
    if (qfl::GreaterEqual(qfl::Get(self, var::mIntroElapsed), qfl::Real(kTitleShowAt)) &&
        !qfl::Truth(qfl::Get(self, var::mShowTitle)))
    {
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(1), qfl::Real(-4));
        frame.Line();
        frame.Call(qfl_Script_camera_flash, qfl::Real(1), qfl::Real(0.4), qfl::Real(0xF0F6F0));
        frame.Line();
        qfl::Set(self, var::mShowTitle, qfl::Bool(true));
    }
    else if (qfl::Truth(qfl::Get(self, var::mShowTitle)))
    {
        frame.Line();
        qfl::Set(self, var::mBottomTitleAnimation, qfl::Get(self, var::mBottomTitleAnimation) + dt * 10);
        frame.Line();
        const RValue f = frame.Call(fn::sprite_get_number, spr::spr_title_lower.Ref());
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mBottomTitleAnimation), f))
            qfl::Set(self, var::mBottomTitleAnimation, qfl::Get(self, var::mBottomTitleAnimation) - f);
    }
    frame.Line();
    for (qfl::With with(frame, obj::o_PhysicsEntity.Ref()); with.Next();)
    {
        // A disc's Update that is still the one its Create bound is called directly, as the method
        // call would run it.
        QFLObject* const entity = frame.Self();
        if (qfl::IsMethodOf(qfl::Get(entity, var::Update), qfl_Script_o_TitleRoto_Update, entity))
        {
            RValue ignored;
            qfl::CallScript(qfl_Script_o_TitleRoto_Update, entity, entity, &ignored);
        }
        else
            frame.CallMember(entity, var::Update);
    }
    frame.Line();
    frame.Call(qfl_Script_update_physics);
    frame.Line();
    if (qfl::Truth(frame.CallMember(input, var::CheckButtonPressed, qfl::Text("any"))))
    {
        frame.Line();
        if (qfl::Greater(qfl::Get(self, var::mIntroElapsed), qfl::Real(kTitleLeaveAfter)))
        {
            frame.Line();
            frame.Call(qfl_Script_trigger_event, qfl::Real(29), qfl::Real(-4));
            frame.Line();
            RValue callback;
            qfl::MakeMethod(&callback, qfl_Script_TitleState_mTransitCallback, self);
            frame.CallMember(states, var::PushState, frame.New(cls::TransitOutState, callback));
        }
        else
            qfl::Set(self, var::mIntroElapsed, qfl::Real(kTitleLeaveAfter));
    }
    frame.Line();
    frame.CallMember(music, var::Update);
    frame.Line();
    if (qfl::Truth(frame.CallMember(input, var::CheckButtonPressed, qfl::Text("quit"))) &&
        !qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        frame.Call(fn::game_end);
    return frame.Return();
}

// function() {
//     gameStateManager.PopState();
//     gameStateManager.ChangeState(new MenuState());
// }
RValue* game::qfl_Script_TitleState_mTransitCallback(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_TitleState_mTransitCallback, self, other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::ChangeState, frame.New(cls::MenuState));
    return frame.Return();
}

// static OnExit = function() { mRotoPool = undefined; }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_TitleState_40_TitleState, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mRotoPool, qfl::Undefined());
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                             RValue* result, int32_t argc,
                                                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    return frame.Return();
}

// static OnEvent = function(message) {
//     mFXManager.OnEvent(message);
//     sfxManager.OnEvent(message);
//     titleMusicManager.OnEvent(message);
//     if (message.evt == 55) mScale = 1.1;
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_TitleState_40_TitleState, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mFXManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), qfl::Real(kTitleBeat))) qfl::Set(self, var::mScale, qfl::Real(1.1));
    return frame.Return();
}

// static OnDraw = function() {
//     if (!mShowTitle) return;
//     var cx = get_screen_center_x(), cy = get_screen_center_y() - 40;
//     var b1 = sin(mTitleElapsed * 10) * 2, b2 = sin(mTitleElapsed * 10 - 0.5) * 2 + 1;
//     var w = get_screen_right() - get_screen_left(), h = get_screen_bottom() - get_screen_top();
//     var s = 1;
//     if (is_rendering_in_mfi_controller_mode() && get_mfi_controller_screen_display_mode() == 1) s = 1.5;
//     if (is_targeting_desktop()) s = 1.5;
//     draw_sprite_ext(spr_pixel, 0, get_screen_left(), get_screen_top(), w, h, 0, 0x1A1A1A, 0.25);
//     var upper = (1 + (mScale - 1) * 0.5) * s;
//     draw_sprite_ext(spr_title_upper, 0, cx, cy + b1, upper, upper, 0, c_white, 1);
//     draw_sprite_ext(spr_title_lower, mBottomTitleAnimation, cx, cy + b2, mScale * s, mScale * s, 0, c_white, 1);
//     var glow = (sin(mIntroElapsed * 6) * 0.5 + 0.5) * 0.3;
//     gpu_set_blendmode(bm_add);
//     draw_sprite_ext(spr_title_lower, mBottomTitleAnimation, cx, cy + b2, mScale * s, mScale * s, 0, c_white, glow);
//     gpu_set_blendmode(bm_normal);
//     if (is_targeting_arcade()) {
//         var bx = cx + 76 * s, by = cy - (24 + sin(mTitleElapsed * 10 - 0.25) * 1.5) * s;
//         draw_sprite_ext(spr_arcade_badge, 0, bx, by, mScale * s, mScale * s, 0, c_white, 1);
//         gpu_set_blendmode(bm_add);
//         draw_sprite_ext(spr_arcade_badge, 0, bx, by, mScale * s, mScale * s, 0, c_white, glow);
//         gpu_set_blendmode(bm_normal);
//     }
//     draw_set_font(fnt_main);
//     if (!instance_exists(o_ScreenCapture)) {
//         draw_set_halign(fa_left);
//         draw_set_valign(fa_top);
//         var inset = is_rendering_in_mfi_controller_mode() && get_mfi_controller_screen_display_mode() == 1 ? 20 : 0;
//         draw_outline_text(get_screen_left() + 4 + inset, get_screen_top() + get_offset_y() * 0.35 + 4,
//                           "v1.30.0", 0.25, 0xABBEA3, 1);
//     }
//     draw_set_halign(fa_center);
//     draw_set_valign(fa_bottom);
//     draw_outline_text(get_screen_center_x(), get_screen_bottom() - 6, "MARROWBY GAMES", 0.25, 0xABBEA3, 1);
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_TitleState_40_TitleState(QFLObject* self, QFLObject* other,
                                                                           RValue* result, int32_t argc,
                                                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_TitleState_40_TitleState, self, other, result,
                           argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mShowTitle))) return frame.Return();
    frame.Line();
    const RValue cx = frame.Call(qfl_Script_get_screen_center_x);
    const RValue cy = frame.Call(qfl_Script_get_screen_center_y) - 40;
    frame.Line();
    const RValue elapsed = qfl::Get(self, var::mTitleElapsed);
    const RValue b1 = frame.Call(fn::sin, elapsed * 10) * 2;
    const RValue b2 = frame.Call(fn::sin, elapsed * 10 - 0.5) * 2 + 1;
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left), top = frame.Call(qfl_Script_get_screen_top);
    const RValue w = frame.Call(qfl_Script_get_screen_right) - left, h = frame.Call(qfl_Script_get_screen_bottom) - top;
    frame.Line();
    RValue s = qfl::Real(1);
    if (Title_ControllerWide(frame)) s = qfl::Real(1.5);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop))) s = qfl::Real(1.5);
    frame.Line();
    frame.Call(fn::draw_sprite_ext, spr::spr_pixel.Ref(), qfl::Real(0), left, top, w, h, qfl::Real(0),
               qfl::Real(0x1A1A1A), qfl::Real(0.25));
    frame.Line();
    const RValue scale = qfl::Get(self, var::mScale);
    const RValue upper = (qfl::Real(1) + (scale - 1) * 0.5) * s;
    frame.Call(fn::draw_sprite_ext, spr::spr_title_upper.Ref(), qfl::Real(0), cx, cy + b1, upper, upper, qfl::Real(0),
               qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    const RValue lowerFrame = qfl::Get(self, var::mBottomTitleAnimation);
    frame.Call(fn::draw_sprite_ext, spr::spr_title_lower.Ref(), lowerFrame, cx, cy + b2, scale * s, scale * s,
               qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    const RValue glow = Title_GlowAlpha(frame, self);
    frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
    frame.Call(fn::draw_sprite_ext, spr::spr_title_lower.Ref(), lowerFrame, cx, cy + b2, scale * s, scale * s,
               qfl::Real(0), qfl::Real(0xFFFFFF), glow);
    frame.Call(fn::gpu_set_blendmode, qfl::Real(0));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_arcade)))
    {
        frame.Line();
        const RValue bx = cx + s * 76;
        const RValue by = cy - (qfl::Real(24) + frame.Call(fn::sin, elapsed * 10 - 0.25) * 1.5) * s;
        frame.Line();
        frame.Call(fn::draw_sprite_ext, spr::spr_arcade_badge.Ref(), qfl::Real(0), bx, by, scale * s, scale * s,
                   qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
        frame.Line();
        frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
        frame.Call(fn::draw_sprite_ext, spr::spr_arcade_badge.Ref(), qfl::Real(0), bx, by, scale * s, scale * s,
                   qfl::Real(0), qfl::Real(0xFFFFFF), glow);
        frame.Call(fn::gpu_set_blendmode, qfl::Real(0));
    }
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_ScreenCapture.Ref())))
    {
        frame.Line();
        frame.Call(fn::draw_set_halign, qfl::Real(0));
        frame.Call(fn::draw_set_valign, qfl::Real(0));
        frame.Line();
        const double inset = Title_ControllerWide(frame) ? 20 : 0;
        frame.Line();
        frame.Call(qfl_Script_draw_outline_text, left + 4 + inset,
                   top + frame.Call(qfl_Script_get_offset_y) * 0.35 + 4, qfl::Text("v1.30.0"), qfl::Real(0.25),
                   qfl::Real(0xABBEA3), qfl::Real(1));
    }
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(2));
    frame.Line();
    frame.Call(qfl_Script_draw_outline_text, frame.Call(qfl_Script_get_screen_center_x),
               frame.Call(qfl_Script_get_screen_bottom) - 6, qfl::Text("MARROWBY GAMES"), qfl::Real(0.25),
               qfl::Real(0xABBEA3), qfl::Real(1));
    return frame.Return();
}

// scripts/TitleState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_TitleState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_TitleState, self, other, result, argc, args);
    return frame.Return();
}
