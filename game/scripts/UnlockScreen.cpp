// scripts/UnlockScreen: the shared pieces of the three gachapon unlock screens (UnlockScreen.h) and
// the four tween finishes they bind to themselves.
#include "UnlockScreen.h"

namespace
{
constexpr double kUnlockScreenGrey = 14935011;
constexpr double kUnlockScreenRays = 9092596;

RValue UnlockScreen_ViewSize(qfl::Frame& frame, bool width)
{
    using namespace game;
    const RValue camera = qfl::GetBuiltin(g_pGlobal, builtin::view_camera, 0);
    return frame.Call(width ? fn::camera_get_view_width : fn::camera_get_view_height, camera);
}

RValue UnlockScreen_Bound(CompiledScriptFunction function, QFLObject* self)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    return method;
}

RValue UnlockScreen_Ease(CompiledScriptFunction ease)
{
    RValue method;
    qfl::MakeMethod(&method, ease, nullptr);
    return method;
}

// DoTween(self, ease, delay, duration, member, from, to, finish)
void UnlockScreen_Tween(qfl::Frame& frame, QFLObject* self, CompiledScriptFunction ease, double delay,
                        const RValue& duration, const char* member, const RValue& from, double to,
                        CompiledScriptFunction finish)
{
    using namespace game;
    frame.Call(qfl_Script_DoTween, qfl::Object(self), UnlockScreen_Ease(ease), qfl::Real(delay), duration,
               qfl::Text(member), from, qfl::Real(to),
               finish != nullptr ? UnlockScreen_Bound(finish, self) : qfl::Undefined());
}

// mouse_check_button_pressed(1) || inputManager.CheckButtonPressed("select")
bool UnlockScreen_Pressed(qfl::Frame& frame)
{
    using namespace game;
    return qfl::Truth(frame.Call(fn::mouse_check_button_pressed, qfl::Real(1))) ||
           qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text("select")));
}

// mDootElapsed += dt2;
// if (mDootElapsed >= mDootInterval) {
//     mDootElapsed -= mDootInterval; mDootInterval *= 0.925;
//     trigger_event(42, { beat: mDootCount }); mDootCount++;
// }
void UnlockScreen_Tick(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mDootElapsed, qfl::Get(self, var::mDootElapsed) + qfl::Global(glob::dt2));
    frame.Line();
    if (!qfl::GreaterEqual(qfl::Get(self, var::mDootElapsed), qfl::Get(self, var::mDootInterval))) return;
    frame.Line();
    qfl::Set(self, var::mDootElapsed, qfl::Get(self, var::mDootElapsed) - qfl::Get(self, var::mDootInterval));
    frame.Line();
    qfl::Set(self, var::mDootInterval, qfl::Get(self, var::mDootInterval) * 0.925);
    frame.Line();
    RValue parameters;
    QFLObject* beat = RValue_NewStruct(&parameters);
    Struct_InitPlain(beat);
    qfl::Set(beat, var::beat, qfl::Get(self, var::mDootCount));
    frame.Call(qfl_Script_trigger_event, qfl::Real(42), parameters);
    frame.Line();
    qfl::Set(self, var::mDootCount, qfl::Get(self, var::mDootCount) + 1);
}

// The open step:
// mElapsed = 0; mState = 4;
// trigger_event(44, -4);
// camera_shake(0.025, 0.25, true);
// camera_flash(1, 1, 14935011);
// Unlock<Kind>();
// <the screen's sprite of the new item>;
// DoTween(self, EaseOutBack, 0, 0.35, "mCharScale", 0, <5 or 4>, function() { mState = 5; });
// When nothing was unlocked there is nothing to reveal: the screen goes straight to phase 5 and
// closes on the next press.
void UnlockScreen_Open(qfl::Frame& frame, QFLObject* self, const unlockscreen::Family& family)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_REVEAL));
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(44), qfl::Real(-4));
    frame.Line();
    frame.Call(qfl_Script_camera_shake, qfl::Real(0.025), qfl::Real(0.25), qfl::Bool(true));
    frame.Line();
    frame.Call(qfl_Script_camera_flash, qfl::Real(1), qfl::Real(1), qfl::Real(kUnlockScreenGrey));
    frame.Line();
    frame.CallMember(self, *family.unlock);
    if (unlockscreen::NothingUnlocked(self, family))
    {
        qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_REVEALED));
        return;
    }
    if (family.revealSprite != nullptr) family.revealSprite(frame, self);
    frame.Line();
    UnlockScreen_Tween(frame, self, qfl_Script_EaseOutBack, 0, qfl::Real(0.35), "mCharScale", qfl::Real(0),
                       family.revealScale, qfl_Script_UnlockScreen_Revealed);
}

// The close step:
// trigger_event(45, -4);
// camera_flash(1, 0.5, 14935011);
// mPages.NextPage(1);
// gameStateManager.PopState();
void UnlockScreen_Close(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(45), qfl::Real(-4));
    frame.Line();
    frame.Call(qfl_Script_camera_flash, qfl::Real(1), qfl::Real(0.5), qfl::Real(kUnlockScreenGrey));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mPages), var::NextPage, qfl::Real(1));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
}

// draw_sprite_ext(spr_capsule, mCapsuleIndex, get_screen_center_x(), mCapsuleY, mCapsuleScale,
//                 mCapsuleScale, 0, c_white, alpha);
void UnlockScreen_Capsule(qfl::Frame& frame, QFLObject* self, const RValue& alpha)
{
    using namespace game;
    const RValue scale = qfl::Get(self, var::mCapsuleScale);
    frame.Call(fn::draw_sprite_ext, spr::spr_capsule.Ref(), qfl::Get(self, var::mCapsuleIndex),
               frame.Call(qfl_Script_get_screen_center_x), qfl::Get(self, var::mCapsuleY), scale, scale, qfl::Real(0),
               qfl::Real(0xFFFFFF), alpha);
}

// if (mSunnySurface == -4 || !surface_exists(mSunnySurface))
//     mSunnySurface = surface_create(vw / 3, vh / 3);
// surface_set_target(mSunnySurface); draw_clear_alpha(0, 0); mSunnyBG.Draw(); surface_reset_target();
// draw_surface_stretched(mSunnySurface, get_screen_left(), get_screen_top(), vw, vh);
//
// `opaque`: the veil under the backdrop is opaque and was left out. The surface is cleared to the
// veil's colour at full alpha instead of to nothing, and its stretch, which covers the veil's
// rectangle, gives each pixel what the veil and then the stretch of the clear surface would: a ray
// texel's colour, or the veil's (the game draws the stretch unfiltered and every texel's alpha is
// 0 or 1, so each blend takes one side whole). The view is filled once instead of twice.
void UnlockScreen_Backdrop(qfl::Frame& frame, QFLObject* self, bool opaque)
{
    using namespace game;
    frame.Line();
    RValue surface = qfl::Get(self, var::mSunnySurface);
    if (qfl::Equal(surface, qfl::Real(-4)) || !qfl::Truth(frame.Call(fn::surface_exists, surface)))
    {
        surface = frame.Call(fn::surface_create, UnlockScreen_ViewSize(frame, true) / 3,
                             UnlockScreen_ViewSize(frame, false) / 3);
        qfl::Set(self, var::mSunnySurface, surface);
    }
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    if (opaque)
        frame.Call(fn::draw_clear_alpha, qfl::Real(kUnlockScreenGrey), qfl::Real(1));
    else
        frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.CallMember(qfl::Get(self, var::mSunnyBG), var::Draw);
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::draw_surface_stretched, surface, frame.Call(qfl_Script_get_screen_left),
               frame.Call(qfl_Script_get_screen_top), UnlockScreen_ViewSize(frame, true),
               UnlockScreen_ViewSize(frame, false));
}
} // namespace

namespace unlockscreen
{
// mPages = _pages; mLeftButton = _left; mRightButton = _right; mJumpButton = _jump;
// mMovementZone = _zone; mGachapon = _gachapon; mGachaponAngle = mGachapon.mAngle; mGachaScale = 1;
// mState = 0; mBGAlpha = 0; mBGAlpha2 = 0; mCapsuleY = 0; mCapsuleScale = 0;
// mCapsuleIndex = irandom(2); mCharScale = 0; (mCharSprite = -4;) mElapsed = 0;
// mDootInterval = 0.2; mDootElapsed = 0; mDootCount = 0; mSunnySurface = -4;
// mSunnyBG = new SunnyRays(28, 9092596, vw / 3, vh / 3);
void Build(qfl::ScriptFrame& frame, QFLObject* self, bool withSprite)
{
    using namespace game;
    frame.Line();
    qfl::Set(self, var::mPages, frame.Arg(1));
    qfl::Set(self, var::mLeftButton, frame.Arg(2));
    qfl::Set(self, var::mRightButton, frame.Arg(3));
    qfl::Set(self, var::mJumpButton, frame.Arg(4));
    qfl::Set(self, var::mMovementZone, frame.Arg(5));
    frame.Line();
    qfl::Set(self, var::mGachapon, frame.Arg(0));
    qfl::Set(self, var::mGachaponAngle, qfl::Get(frame.Arg(0), var::mAngle));
    qfl::Set(self, var::mGachaScale, qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(UNLOCKSCREEN_SPIN));
    qfl::Set(self, var::mBGAlpha, qfl::Real(0));
    qfl::Set(self, var::mBGAlpha2, qfl::Real(0));
    qfl::Set(self, var::mCapsuleY, qfl::Real(0));
    qfl::Set(self, var::mCapsuleScale, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mCapsuleIndex, frame.Call(fn::irandom, qfl::Real(2)));
    qfl::Set(self, var::mCharScale, qfl::Real(0));
    if (withSprite) qfl::Set(self, var::mCharSprite, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    qfl::Set(self, var::mDootInterval, qfl::Real(0.2));
    qfl::Set(self, var::mDootElapsed, qfl::Real(0));
    qfl::Set(self, var::mDootCount, qfl::Real(0));
    qfl::Set(self, var::mSunnySurface, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mSunnyBG,
             frame.New(cls::SunnyRays, qfl::Real(28), qfl::Real(kUnlockScreenRays), UnlockScreen_ViewSize(frame, true) / 3,
                       UnlockScreen_ViewSize(frame, false) / 3));
}

// trigger_event(41, -4);
// var a = mGachapon.mAngle mod 360;
// mGachaponAngle = a; mGachapon.mAngle = a;
// var T = (720 - a) / 720;
// DoTween(self, EaseOutQuad, 0, 0.5, "mBGAlpha", 0, 1);
// DoTween(self, EaseOutBack, 0, T, "mGachaponAngle", mGachaponAngle, 720, function() { mState = 1; });
// DoTween(self, EaseLinear, T, 2, "mGachaScale", 1, 0.85, <the dispense step>);
// A machine whose page went unseen can arrive at two turns or more; taken as it is, the spin would
// get no time (or negative time) and the screen would never leave its first phase. Brought below
// one turn, the spin lasts from half a second to a second.
void SpinUp(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(41), qfl::Real(-4));
    frame.Line();
    const RValue machine = qfl::Get(self, var::mGachapon);
    RValue a = qfl::Get(machine, var::mAngle);
    a %= qfl::Real(360);
    frame.Line();
    qfl::Set(self, var::mGachaponAngle, a);
    qfl::Set(qfl::ToObject(machine), var::mAngle, a);
    frame.Line();
    const RValue t = (qfl::Real(720) - a) / 720;
    frame.Line();
    UnlockScreen_Tween(frame, self, qfl_Script_EaseOutQuad, 0, qfl::Real(0.5), "mBGAlpha", qfl::Real(0), 1, nullptr);
    frame.Line();
    UnlockScreen_Tween(frame, self, qfl_Script_EaseOutBack, 0, t, "mGachaponAngle", qfl::Get(self, var::mGachaponAngle),
                       720, qfl_Script_UnlockScreen_Spun);
    frame.Line();
    frame.Call(qfl_Script_DoTween, qfl::Object(self), UnlockScreen_Ease(qfl_Script_EaseLinear), t, qfl::Real(2),
               qfl::Text("mGachaScale"), qfl::Real(1), qfl::Real(0.85),
               UnlockScreen_Bound(qfl_Script_UnlockScreen_Dispense, self));
}

// mElapsed += dt2;
// mSunnyBG.mAngle -= 24 * dt2;
// mGachapon.mAngle = mGachaponAngle; mGachapon.mScale = mGachaScale;
// if (mState == 1) camera_shake(0.0035, 0.1, false);
// else if (mState == 3) { if (mouse_check_button_pressed(1) || inputManager.CheckButtonPressed("select")) <open> }
// else if (mState == 5) { if (<the same>) <close> }
// if (mState == 1) <the tick sequence>;
// update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// if (is_targeting_desktop()) mGachapon.x = get_screen_center_x();
void Update(qfl::Frame& frame, QFLObject* self, const Family& family)
{
    using namespace game;
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    QFLObject* rays = qfl::ToObject(qfl::Get(self, var::mSunnyBG));
    qfl::Set(rays, var::mAngle, qfl::Get(rays, var::mAngle) - dt2 * 24);
    frame.Line();
    QFLObject* machine = qfl::ToObject(qfl::Get(self, var::mGachapon));
    qfl::Set(machine, var::mAngle, qfl::Get(self, var::mGachaponAngle));
    qfl::Set(machine, var::mScale, qfl::Get(self, var::mGachaScale));
    frame.Line();
    const RValue state = qfl::Get(self, var::mState);
    if (qfl::Equal(state, qfl::Real(UNLOCKSCREEN_CHARGE)))
        frame.Call(qfl_Script_camera_shake, qfl::Real(0.0035), qfl::Real(0.1), qfl::Bool(false));
    else if (qfl::Equal(state, qfl::Real(UNLOCKSCREEN_CAPSULE)))
    {
        if (UnlockScreen_Pressed(frame)) UnlockScreen_Open(frame, self, family);
    }
    else if (qfl::Equal(state, qfl::Real(UNLOCKSCREEN_REVEALED)))
    {
        if (UnlockScreen_Pressed(frame)) UnlockScreen_Close(frame, self);
    }
    frame.Line();
    if (qfl::Equal(qfl::Get(self, var::mState), qfl::Real(UNLOCKSCREEN_CHARGE))) UnlockScreen_Tick(frame, self);
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
        qfl::Set(machine, var::x, frame.Call(qfl_Script_get_screen_center_x));
}

// saveData.SaveToFile();
// <the screen's own releases>
// if (surface_exists(mSunnySurface)) surface_free(mSunnySurface); mSunnySurface = -4;
// trigger_event(70, {});
// The backdrop's surface is the screen's own: each unlock would leave a ninth of the view behind.
void Exit(qfl::Frame& frame, QFLObject* self, void (*between)(qfl::Frame&, QFLObject*))
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::saveData), var::SaveToFile);
    if (between != nullptr) between(frame, self);
    frame.Line();
    const RValue surface = qfl::Get(self, var::mSunnySurface);
    if (qfl::Truth(frame.Call(fn::surface_exists, surface))) frame.Call(fn::surface_free, surface);
    qfl::Set(self, var::mSunnySurface, qfl::Real(-4));
    frame.Line();
    RValue parameters;
    Struct_InitPlain(RValue_NewStruct(&parameters));
    frame.Call(qfl_Script_trigger_event, qfl::Real(70), parameters);
}

// sfxManager.OnEvent(message);
// titleMusicManager.OnEvent(message);
void Forward(qfl::Frame& frame, const RValue& message)
{
    using namespace game;
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::OnEvent, message);
}

// draw_fullscreen_quad(14935011, mBGAlpha);
// if (mState <= 2) mGachapon.Draw();
// if (mState == 2 || mState == 3) {
//     mBGAlpha2 += 5 * dt2;
//     draw_fullscreen_quad(14935011, mBGAlpha2);
//     <the capsule, alpha 1>;
//     gpu_set_blendmode(bm_add);
//     <the capsule, alpha 0.1 + 0.1 * sin(5 * mElapsed)>;
//     gpu_set_blendmode_ext_sepalpha(5, 6, 5, 11);
// } else if (mState >= 4) { <the backdrop>; <the screen's reveal draw> }
//
// In phases 4 and 5 an opaque veil is left to the backdrop (see UnlockScreen_Backdrop).
void Draw(qfl::Frame& frame, QFLObject* self, const Family& family)
{
    using namespace game;
    const RValue state = qfl::Get(self, var::mState);
    const RValue veilAlpha = qfl::Get(self, var::mBGAlpha);
    const bool backdrop = qfl::GreaterEqual(state, qfl::Real(UNLOCKSCREEN_REVEAL)) && !NothingUnlocked(self, family);
    const bool opaqueBackdrop = backdrop && qfl::GreaterEqual(veilAlpha, qfl::Real(1));
    frame.Line();
    if (!opaqueBackdrop) frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(kUnlockScreenGrey), veilAlpha);
    frame.Line();
    if (qfl::LessEqual(state, qfl::Real(UNLOCKSCREEN_DISPENSE)))
        frame.CallMember(qfl::Get(self, var::mGachapon), var::Draw);
    frame.Line();
    if (qfl::Equal(state, qfl::Real(UNLOCKSCREEN_DISPENSE)) || qfl::Equal(state, qfl::Real(UNLOCKSCREEN_CAPSULE)))
    {
        frame.Line();
        qfl::Set(self, var::mBGAlpha2, qfl::Get(self, var::mBGAlpha2) + qfl::Global(glob::dt2) * 5);
        frame.Call(qfl_Script_draw_fullscreen_quad, qfl::Real(kUnlockScreenGrey), qfl::Get(self, var::mBGAlpha2));
        frame.Line();
        UnlockScreen_Capsule(frame, self, qfl::Real(1));
        frame.Line();
        frame.Call(fn::gpu_set_blendmode, qfl::Real(1));
        UnlockScreen_Capsule(frame, self,
                             qfl::Real(0.1) + frame.Call(fn::sin, qfl::Get(self, var::mElapsed) * 5) * 0.1);
        frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    }
    else if (backdrop)
    {
        UnlockScreen_Backdrop(frame, self, opaqueBackdrop);
        family.revealDraw(frame, self);
    }
}

bool NothingUnlocked(QFLObject* self, const Family& family)
{
    return qfl::Equal(qfl::Get(self, *family.unlockedIndex), qfl::Real(-1));
}
} // namespace unlockscreen

// function() { mState = 1; }
RValue* game::qfl_Script_UnlockScreen_Spun(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnlockScreen_Spun, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_CHARGE));
    return frame.Return();
}

// The dispense step:
// function() {
//     trigger_event(43, -4);
//     mState = 2;
//     camera_shake(0.025, 0.25, true);
//     DoTween(self, EaseOutBack, 0, 0.25, "mGachaScale", 0.5, 1);
//     mCapsuleY = get_screen_center_y();
//     DoTween(self, EaseOutBack, 0, 0.5, "mCapsuleScale", mCapsuleScale, 2.5, function() { mState = 3; });
// }
RValue* game::qfl_Script_UnlockScreen_Dispense(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnlockScreen_Dispense, self, other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(43), qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_DISPENSE));
    frame.Line();
    frame.Call(qfl_Script_camera_shake, qfl::Real(0.025), qfl::Real(0.25), qfl::Bool(true));
    frame.Line();
    UnlockScreen_Tween(frame, self, qfl_Script_EaseOutBack, 0, qfl::Real(0.25), "mGachaScale", qfl::Real(0.5), 1,
                       nullptr);
    frame.Line();
    qfl::Set(self, var::mCapsuleY, frame.Call(qfl_Script_get_screen_center_y));
    frame.Line();
    UnlockScreen_Tween(frame, self, qfl_Script_EaseOutBack, 0, qfl::Real(0.5), "mCapsuleScale",
                       qfl::Get(self, var::mCapsuleScale), 2.5, qfl_Script_UnlockScreen_CapsuleReady);
    return frame.Return();
}

// function() { mState = 3; }
RValue* game::qfl_Script_UnlockScreen_CapsuleReady(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnlockScreen_CapsuleReady, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_CAPSULE));
    return frame.Return();
}

// function() { mState = 5; }
RValue* game::qfl_Script_UnlockScreen_Revealed(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UnlockScreen_Revealed, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mState, qfl::Real(unlockscreen::UNLOCKSCREEN_REVEALED));
    return frame.Return();
}
