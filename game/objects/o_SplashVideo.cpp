// objects/o_SplashVideo: the splash video of the arcade build. Init picks the video made for the
// display's shape (the upright or the tate file) and opens it; Draw puts its frames over the whole
// GUI area, turned by a quarter when the display is rotated; the player's start and end come in
// through the asynchronous event. A returning player's press fades the picture out in 0.2 s, and a
// player that stays preparing for 5 s is given up, so that a clip that cannot be played never
// holds the splash for ever.
#include "../Game.h"

namespace
{
// The seconds a player may stay preparing before the video is given up.
constexpr double kSplashVideoPatience = 5;

struct SplashVideoRow
{
    double aspect;
    const char* portrait;
    const char* landscape;
};
constexpr SplashVideoRow kSplashVideos[] = {
    {0.6976744186046512, "SpashVideos/4.3x3/4.3x3_Portrait.mp4", "SpashVideos/4.3x3/4.3x3_Landscape.mp4"},
    {0.6666666666666666, "SpashVideos/4.5x3/4.5x3_Portrait.mp4", "SpashVideos/4.5x3/4.5x3_Landscape.mp4"},
    {0.75, "SpashVideos/4x3/4x3_Portrait.mp4", "SpashVideos/4x3/4x3_Landscape.mp4"},
    {0.5625, "SpashVideos/16x9/1920_1366_1334_1136/16x9_Portrait_1920.mp4",
     "SpashVideos/16x9/1920_1366_1334_1136/16x9_Landscape_1920.mp4"},
    {0.625, "SpashVideos/16x10/1440_1280/16x10_Portrait_1440.mp4",
     "SpashVideos/16x10/1440_1280/16x10_Landscape_1440.mp4"},
    {0.46153846153846156, "SpashVideos/19.5x9/19.5x9_Portrait.mp4", "SpashVideos/19.5x9/19.5x9_Landscape.mp4"},
};

// [path]: a one-element array of strings.
RValue SplashVideo_Paths(const qfl::Frame& frame, const char* path)
{
    const RValue paths = frame.Call(game::fn::array_create, qfl::Real(1));
    frame.Call(game::fn::array_set, paths, qfl::Real(0), qfl::Text(path));
    return paths;
}

// The stopped state: nothing drawn any more, the state may hand over, the player closed.
void SplashVideo_Stop(const qfl::Frame& frame, QFLObject* self)
{
    qfl::Set(self, game::var::mIsPlaying, qfl::Bool(false));
    qfl::Set(self, game::var::mHasStopped, qfl::Bool(true));
    frame.Call(game::fn::video_close);
}
} // namespace

// Create
// mVideos = [new SplashVideoEntry(0.6976744186046512, ["SpashVideos/4.3x3/4.3x3_Portrait.mp4"],
//                                 ["SpashVideos/4.3x3/4.3x3_Landscape.mp4"]), ... the six entries];
// mVideo = undefined;
// mAspect = 0;
// mClosestAspect = 1000;
// mIsPlaying = false;
// mHasStopped = false;
// mEarlyExit = false;
// mPreparing = 0;
// Init = function() { ... };
// Draw = function() { ... };
void game::qfl_Object_o_SplashVideo_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SplashVideo_Create_0, self, other);
    frame.Line();
    const RValue videos = frame.Call(fn::array_create, qfl::Real(std::size(kSplashVideos)));
    double at = 0;
    for (const SplashVideoRow& row : kSplashVideos)
        frame.Call(fn::array_set, videos, qfl::Real(at++),
                   frame.New(cls::SplashVideoEntry, qfl::Real(row.aspect), SplashVideo_Paths(frame, row.portrait),
                             SplashVideo_Paths(frame, row.landscape)));
    qfl::Set(self, var::mVideos, videos);
    frame.Line();
    qfl::Set(self, var::mVideo, qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mAspect, qfl::Real(0));
    frame.Line();
    qfl::Set(self, var::mClosestAspect, qfl::Real(1000));
    frame.Line();
    qfl::Set(self, var::mIsPlaying, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mHasStopped, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mEarlyExit, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mPreparing, qfl::Real(0));
    frame.Line();
    RValue init;
    qfl::MakeMethod(&init, qfl_Script_o_SplashVideo_Init, self);
    qfl::Set(self, var::Init, init);
    frame.Line();
    RValue draw;
    qfl::MakeMethod(&draw, qfl_Script_o_SplashVideo_Draw, self);
    qfl::Set(self, var::Draw, draw);
}

// function() {
//     var w, h;
//     if (is_mobile()) { w = display_get_width(); h = display_get_height(); }
//     else { w = window_get_width(); h = window_get_height(); }
//     display_set_gui_size(w, h);
//     mAspect = min(w, h) / max(w, h);
//     array_foreach(mVideos, function(entry) {
//         if (abs(entry.aspect - mAspect) < abs(mClosestAspect - mAspect)) {
//             mClosestAspect = entry.aspect;
//             mVideo = entry;
//         }
//     });
//     video_open(is_tate_mode() ? mVideo.landscape[0] : mVideo.portrait[0]);
// }
// The comparison is the engine's: a distance within 0.00001 of the best so far is a tie, and a tie
// keeps the entry listed first.
RValue* game::qfl_Script_o_SplashVideo_Init(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_SplashVideo_Init, self, other, result, argc, args);
    frame.Line();
    const bool mobile = qfl::Truth(frame.Call(qfl_Script_is_mobile));
    const RValue w = frame.Call(mobile ? fn::display_get_width : fn::window_get_width);
    const RValue h = frame.Call(mobile ? fn::display_get_height : fn::window_get_height);
    frame.Line();
    frame.Call(fn::display_set_gui_size, w, h);
    frame.Line();
    qfl::Set(self, var::mAspect, frame.Call(fn::min, w, h) / frame.Call(fn::max, w, h));
    frame.Line();
    const RValue videos = qfl::Get(self, var::mVideos);
    const RValue count = frame.Call(fn::array_length, videos);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += 1)
    {
        const RValue entry = frame.Call(fn::array_get, videos, i);
        const RValue aspect = qfl::Get(entry, var::aspect);
        const RValue mine = qfl::Get(self, var::mAspect);
        if (qfl::Less(frame.Call(fn::abs, aspect - mine),
                      frame.Call(fn::abs, qfl::Get(self, var::mClosestAspect) - mine)))
        {
            qfl::Set(self, var::mClosestAspect, aspect);
            qfl::Set(self, var::mVideo, entry);
        }
    }
    frame.Line();
    const RValue paths = qfl::Get(qfl::Get(self, var::mVideo),
                                  qfl::Truth(frame.Call(qfl_Script_is_tate_mode)) ? var::landscape : var::portrait);
    frame.Call(fn::video_open, frame.Call(fn::array_get, paths, qfl::Real(0)));
    return frame.Return();
}

// function() {
//     if (!mIsPlaying) return;
//     var result = video_draw();
//     if (result[0] != 0) return;
//     var surface = result[1];
//     if (!surface_exists(surface)) return;
//     var gw = display_get_gui_width(), gh = display_get_gui_height();
//     var sw = surface_get_width(surface), sh = surface_get_height(surface);
//     var rotate = should_rotate_display();
//     var scale = rotate ? max(gh / sw, gw / sh) : max(gw / sw, gh / sh);
//     var xx = gw / 2 - scale * sw / 2, yy = gh / 2 - scale * sh / 2, angle = 0;
//     if (rotate && is_ipad()) { xx = gw / 2 - scale * sh / 2; yy = gh / 2 + scale * sw / 2; angle = 90; }
//     else if (rotate) { xx = gw / 2 + scale * sh / 2; yy = gh / 2 - scale * sw / 2; angle = -90; }
//     draw_surface_ext(surface, xx, yy, scale, scale, angle, c_white, image_alpha);
// }
RValue* game::qfl_Script_o_SplashVideo_Draw(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_SplashVideo_Draw, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mIsPlaying))) return frame.Return();
    frame.Line();
    const RValue drawn = frame.Call(fn::video_draw);
    frame.Line();
    if (qfl::NotEqual(frame.Call(fn::array_get, drawn, qfl::Real(0)), qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue surface = frame.Call(fn::array_get, drawn, qfl::Real(1));
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, surface))) return frame.Return();
    frame.Line();
    const RValue gw = frame.Call(fn::display_get_gui_width), gh = frame.Call(fn::display_get_gui_height);
    frame.Line();
    const RValue sw = frame.Call(fn::surface_get_width, surface), sh = frame.Call(fn::surface_get_height, surface);
    frame.Line();
    const bool rotate = qfl::Truth(frame.Call(qfl_Script_should_rotate_display));
    frame.Line();
    const RValue scale = rotate ? frame.Call(fn::max, gh / sw, gw / sh) : frame.Call(fn::max, gw / sw, gh / sh);
    frame.Line();
    RValue xx = gw / 2 - scale * sw / 2, yy = gh / 2 - scale * sh / 2, angle = qfl::Real(0);
    frame.Line();
    if (rotate && qfl::Truth(frame.Call(qfl_Script_is_ipad)))
    {
        xx = gw / 2 - scale * sh / 2;
        yy = gh / 2 + scale * sw / 2;
        angle = qfl::Real(90);
    }
    else if (rotate)
    {
        xx = gw / 2 + scale * sh / 2;
        yy = gh / 2 - scale * sw / 2;
        angle = qfl::Real(-90);
    }
    frame.Line();
    frame.Call(fn::draw_surface_ext, surface, xx, yy, scale, scale, angle, qfl::Real(0xFFFFFF),
               qfl::GetBuiltin(self, builtin::image_alpha));
    return frame.Return();
}

// Step
// if (saveData.sessionCount > 1 && !mEarlyExit
//     && (inputManager.CheckButtonPressed("any") || mouse_check_button_pressed(mb_left))) mEarlyExit = true;
// if (mEarlyExit) {
//     image_alpha -= dt2 * 5;
//     if (image_alpha <= 0) {
//         image_alpha = 0;
//         mIsPlaying = false;
//         mHasStopped = true;
//         if (video_get_status() != 0) video_close();
//     }
// }
// if (!mHasStopped && video_get_status() == 1) {
//     mPreparing += dt2;
//     if (mPreparing >= 5) {
//         show_debug_message("The splash video has not started after 5 s: it is given up");
//         mIsPlaying = false;
//         mHasStopped = true;
//         video_close();
//     }
// }
void game::qfl_Object_o_SplashVideo_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SplashVideo_Step_0, self, other);
    frame.Line();
    if (qfl::Greater(qfl::Get(qfl::Global(glob::saveData), var::sessionCount), qfl::Real(1)) &&
        !qfl::Truth(qfl::Get(self, var::mEarlyExit)) &&
        (qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text("any"))) ||
         qfl::Truth(frame.Call(fn::mouse_check_button_pressed, qfl::Real(1)))))
        qfl::Set(self, var::mEarlyExit, qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mEarlyExit)))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::image_alpha,
                        qfl::GetBuiltin(self, builtin::image_alpha) - qfl::Global(glob::dt2) * 5);
        frame.Line();
        if (qfl::LessEqual(qfl::GetBuiltin(self, builtin::image_alpha), qfl::Real(0)))
        {
            frame.Line();
            qfl::SetBuiltin(self, builtin::image_alpha, qfl::Real(0));
            frame.Line();
            qfl::Set(self, var::mIsPlaying, qfl::Bool(false));
            frame.Line();
            qfl::Set(self, var::mHasStopped, qfl::Bool(true));
            frame.Line();
            if (qfl::NotEqual(frame.Call(fn::video_get_status), qfl::Real(0))) frame.Call(fn::video_close);
        }
    }
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mHasStopped)) && qfl::Equal(frame.Call(fn::video_get_status), qfl::Real(1)))
    {
        frame.Line();
        qfl::Set(self, var::mPreparing, qfl::Get(self, var::mPreparing) + qfl::Global(glob::dt2));
        frame.Line();
        if (qfl::GreaterEqual(qfl::Get(self, var::mPreparing), qfl::Real(kSplashVideoPatience)))
        {
            frame.Line();
            frame.Call(fn::show_debug_message, qfl::Text("The splash video has not started after 5 s: it is given up"));
            SplashVideo_Stop(frame, self);
        }
    }
}

// Asynchronous event (the video player's)
// var type = ds_map_find_value(async_load, "type");
// if (type == "video_start") mIsPlaying = true;
// else if (type == "video_end") { mIsPlaying = false; mHasStopped = true; video_close(); }
void game::qfl_Object_o_SplashVideo_Other_70(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_SplashVideo_Other_70, self, other);
    frame.Line();
    const RValue type =
        frame.Call(fn::ds_map_find_value, qfl::GetBuiltin(self, builtin::async_load), qfl::Text("type"));
    frame.Line();
    if (qfl::Equal(type, qfl::Text("video_start")))
        qfl::Set(self, var::mIsPlaying, qfl::Bool(true));
    else if (qfl::Equal(type, qfl::Text("video_end")))
        SplashVideo_Stop(frame, self);
}
