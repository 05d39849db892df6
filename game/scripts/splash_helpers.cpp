// scripts/splash_helpers: the steps the splash states share: the black background of the splash
// room, the sign-in request of a returning player, the controller layout, and the wait for the
// music group, which gives up after 5 s so that a group that never loads cannot hold the splash
// for ever.
#include "../Game.h"

namespace
{
// The seconds a splash state waits for the music group before it hands over without it.
constexpr double kSplashMusicPatience = 5;
} // namespace

// function splash_set_background_black() {
//     var layer = layer_get_id("Background");
//     if (layer == -1) return;
//     var background = layer_background_get_id(layer);
//     if (background == -1) return;
//     layer_background_blend(background, c_black);
// }
// A room without the layer, or a layer without a background, is left as it is.
RValue* game::qfl_Script_splash_set_background_black(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_splash_set_background_black, self, other, result, argc, args);
    frame.Line();
    const RValue layer = frame.Call(fn::layer_get_id, qfl::Text("Background"));
    frame.Line();
    if (qfl::Equal(layer, qfl::Real(-1))) return frame.Return();
    frame.Line();
    const RValue background = frame.Call(fn::layer_background_get_id, layer);
    frame.Line();
    if (qfl::Equal(background, qfl::Real(-1))) return frame.Return();
    frame.Line();
    frame.Call(fn::layer_background_blend, background, qfl::Real(0));
    return frame.Return();
}

// function splash_sign_in_request() {
//     if (saveData.playedTutorial) trigger_event(60, noone);
// }
RValue* game::qfl_Script_splash_sign_in_request(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_splash_sign_in_request, self, other, result, argc, args);
    frame.Line();
    if (qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::playedTutorial)))
        frame.Call(qfl_Script_trigger_event, qfl::Real(60), qfl::Real(-4));
    return frame.Return();
}

// function splash_controller_layout() {
//     if (should_switch_to_mfi_controller_mode()) {
//         set_tate_mode(get_mfi_controller_screen_display_mode());
//         o_ScreenResizer.mAspect = 0;
//     }
// }
RValue* game::qfl_Script_splash_controller_layout(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_splash_controller_layout, self, other, result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_should_switch_to_mfi_controller_mode))) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_set_tate_mode, frame.Call(qfl_Script_get_mfi_controller_screen_display_mode));
    frame.Line();
    const RValue resizer = frame.Call(fn::instance_find, obj::o_ScreenResizer.Ref(), qfl::Real(0));
    if (QFLObject* instance = qfl::ToObject(resizer)) qfl::Set(instance, var::mAspect, qfl::Real(0));
    return frame.Return();
}

// function splash_music_loaded(state) {
//     if (audio_group_is_loaded(audiogroup_music)) return true;
//     state.mMusicWait += dt2;
//     if (state.mMusicWait < 5) return false;
//     show_debug_message("The music has not loaded after 5 s of waiting: the title starts without it");
//     return true;
// }
// Asked only once the state is otherwise ready to hand over, so the wait counts from then; the
// state is replaced in the update that gets true, so the note is written once.
RValue* game::qfl_Script_splash_music_loaded(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_splash_music_loaded, self, other, result, argc, args);
    QFLObject* state = qfl::ToObject(frame.Arg(0));
    frame.Line();
    if (qfl::Truth(frame.Call(fn::audio_group_is_loaded, qfl::Real(snd::audiogroup_music))))
        return frame.Return(qfl::Bool(true));
    if (state == nullptr) return frame.Return(qfl::Bool(false));
    frame.Line();
    qfl::Set(state, var::mMusicWait, qfl::Get(state, var::mMusicWait) + qfl::Global(glob::dt2));
    frame.Line();
    if (qfl::Less(qfl::Get(state, var::mMusicWait), qfl::Real(kSplashMusicPatience)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    frame.Call(fn::show_debug_message,
               qfl::Text("The music has not loaded after 5 s of waiting: the title starts without it"));
    return frame.Return(qfl::Bool(true));
}

// scripts/splash_helpers (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_splash_helpers(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_splash_helpers, self, other, result, argc, args);
    return frame.Return();
}
