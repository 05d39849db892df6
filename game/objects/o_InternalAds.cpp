// objects/o_InternalAds: the game's own full-screen ad, shown where no ad of the service can be. One
// image fills the GUI's width, tiled and scrolling upward, and fades in over 0.8 s; then a tap on the
// close button (top right) ends it, posting 75 (77 with a reward for a rewarded stand-in) and giving
// the game its sound back, and a tap anywhere else opens the game maker's page, "https://" + the
// "house_ad_host" setting + "/ios.html". All of it is drawn in GUI coordinates.
#include "../Game.h"
#include "../scripts/GameServiceEvents.h"

namespace
{
// mAdScale = display_get_gui_width() / sprite_get_width(spr_house_ad); mCloseBtnPos = [display_get_gui_width(), 0];
void HouseAd_Fit(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    const RValue width = frame.Call(fn::display_get_gui_width);
    qfl::Set(self, var::mAdScale, width / frame.Call(fn::sprite_get_width, spr::spr_house_ad.Ref()));
    const RValue position = frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0));
    frame.Call(fn::array_set, position, qfl::Real(0), width);
    qfl::Set(self, var::mCloseBtnPos, position);
}
} // namespace

// Create
// depth = -1000; isRewarded = false; mAlpha = 0; mElapsed = 0;
// mCloseBtnPos = [display_get_gui_width(), 0]; mScrollSpd = -40;
// mAdScale = display_get_gui_width() / sprite_get_width(spr_house_ad);
void game::qfl_Object_o_InternalAds_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_InternalAds_Create_0, self, other);
    frame.Line();
    qfl::SetBuiltin(self, builtin::depth, qfl::Real(-1000));
    qfl::Set(self, var::isRewarded, qfl::Bool(false));
    qfl::Set(self, var::mAlpha, qfl::Real(0));
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mScrollSpd, qfl::Real(-40));
    HouseAd_Fit(frame, self);
}

// Step
// mAdScale = display_get_gui_width() / sprite_get_width(spr_house_ad); mCloseBtnPos = [display_get_gui_width(), 0];
// mAlpha = min(1, mAlpha + 1.25 * dt2);
// mElapsed += dt2;
// var h = sprite_get_height(spr_house_ad) * mAdScale;
// if (mElapsed * abs(mScrollSpd) > h) mElapsed -= h / abs(mScrollSpd);
// if (mAlpha >= 1) {
//     var tapped = false;
//     var w = sprite_get_width(spr_ad_close) * mAdScale, ch = sprite_get_height(spr_ad_close) * mAdScale;
//     for (var i = 0; i < 5; i++) {
//         if (!device_mouse_check_button(i, mb_left)) continue;
//         var mx = device_mouse_x_to_gui(i), my = device_mouse_y_to_gui(i);
//         var pressed = device_mouse_check_button_pressed(i, mb_left);
//         if (point_in_rectangle(mx, my, mCloseBtnPos[0] - w, mCloseBtnPos[1], mCloseBtnPos[0], mCloseBtnPos[1] + ch)
//             && pressed) {
//             if (isRewarded) trigger_event(77, { reward: true }); else trigger_event(75, -4);
//             audio_master_gain(1);
//             instance_destroy();
//             return;
//         }
//         if (pressed) tapped = true;
//     }
//     if (tapped) url_open("https://" + extension_get_option_value("GameSettings", "house_ad_host") + "/ios.html");
// }
void game::qfl_Object_o_InternalAds_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_InternalAds_Step_0, self, other);
    frame.Line();
    HouseAd_Fit(frame, self);
    const RValue scale = qfl::Get(self, var::mAdScale);
    const RValue dt2 = qfl::Global(glob::dt2);
    frame.Line();
    qfl::Set(self, var::mAlpha, frame.Call(fn::min, qfl::Real(1), qfl::Get(self, var::mAlpha) + dt2 * 1.25));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) + dt2);
    frame.Line();
    const RValue height = frame.Call(fn::sprite_get_height, spr::spr_house_ad.Ref()) * scale;
    const RValue speed = frame.Call(fn::abs, qfl::Get(self, var::mScrollSpd));
    if (qfl::Greater(qfl::Get(self, var::mElapsed) * speed, height))
        qfl::Set(self, var::mElapsed, qfl::Get(self, var::mElapsed) - height / speed);
    frame.Line();
    if (!qfl::GreaterEqual(qfl::Get(self, var::mAlpha), qfl::Real(1))) return;
    bool tapped = false;
    const RValue closeWidth = frame.Call(fn::sprite_get_width, spr::spr_ad_close.Ref()) * scale;
    const RValue closeHeight = frame.Call(fn::sprite_get_height, spr::spr_ad_close.Ref()) * scale;
    const RValue closeX = qfl::At(qfl::Get(self, var::mCloseBtnPos), 0);
    const RValue closeY = qfl::At(qfl::Get(self, var::mCloseBtnPos), 1);
    for (int32_t i = 0; i < 5; ++i)
    {
        const RValue device = qfl::Real(i);
        frame.Line();
        if (!qfl::Truth(frame.Call(fn::device_mouse_check_button, device, qfl::Real(1)))) continue;
        frame.Line();
        const RValue x = frame.Call(fn::device_mouse_x_to_gui, device);
        const RValue y = frame.Call(fn::device_mouse_y_to_gui, device);
        const bool pressed = qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, qfl::Real(1)));
        frame.Line();
        if (pressed && qfl::Truth(frame.Call(fn::point_in_rectangle, x, y, closeX - closeWidth, closeY, closeX,
                                             closeY + closeHeight)))
        {
            if (qfl::Truth(qfl::Get(self, var::isRewarded)))
                frame.Call(qfl_Script_trigger_event, qfl::Real(77), gameservice::Reward(qfl::Bool(true)));
            else
                frame.Call(qfl_Script_trigger_event, qfl::Real(75), qfl::Real(-4));
            frame.Call(fn::audio_master_gain, qfl::Real(1));
            frame.Call(fn::instance_destroy);
            return;
        }
        if (pressed) tapped = true;
    }
    frame.Line();
    if (!tapped) return;
    const RValue host =
        frame.Call(fn::extension_get_option_value, qfl::Text("GameSettings"), qfl::Text("house_ad_host"));
    frame.Call(fn::url_open, qfl::Text("https://") + host + qfl::Text("/ios.html"));
}

// Draw
// (nothing: the house ad draws in the GUI pass)
void game::qfl_Object_o_InternalAds_Draw_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_InternalAds_Draw_0, self, other);
}

// Draw GUI
// draw_sprite_tiled_ext(spr_house_ad, 0, 0, mElapsed * mScrollSpd, mAdScale, mAdScale, c_white, mAlpha);
// if (mAlpha >= 1)
//     draw_sprite_ext(spr_ad_close, 0, mCloseBtnPos[0], mCloseBtnPos[1], mAdScale, mAdScale, 0, c_white, 0.75);
void game::qfl_Object_o_InternalAds_Draw_64(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_InternalAds_Draw_64, self, other);
    const RValue scale = qfl::Get(self, var::mAdScale);
    frame.Line();
    frame.Call(fn::draw_sprite_tiled_ext, spr::spr_house_ad.Ref(), qfl::Real(0), qfl::Real(0),
               qfl::Get(self, var::mElapsed) * qfl::Get(self, var::mScrollSpd), scale, scale, qfl::Real(0xFFFFFF),
               qfl::Get(self, var::mAlpha));
    frame.Line();
    if (!qfl::GreaterEqual(qfl::Get(self, var::mAlpha), qfl::Real(1))) return;
    const RValue position = qfl::Get(self, var::mCloseBtnPos);
    frame.Call(fn::draw_sprite_ext, spr::spr_ad_close.Ref(), qfl::Real(0), qfl::At(position, 0), qfl::At(position, 1),
               scale, scale, qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(0.75));
}
