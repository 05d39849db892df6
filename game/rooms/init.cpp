// rooms/init: the first room's creation code, the game's start-up. It reads the device
// information, sets the engine options of the game, starts loading the second audio group, makes
// the per-frame struct pools and every global manager and persistent object (the game manager's
// Create event puts the first state on the stack), fills the item tables, seeds the random
// generator and applies the saved screen layout before the first frame.
#include "../Game.h"

// osInfo = os_get_info();
// lastSelectedMode = 0;
// device_mouse_dbclick_enable(false);
// surface_depth_disable(true);
// if (is_targeting_steam()) instance_create(0, 0, o_Steamworks);
// audio_group_load(audiogroup_music);
// CollisionEventPool = make_struct_pool(method(undefined, CollisionEvent), 500);
// Vec2EventPool = make_struct_pool(method(undefined, Vec2), 1000);
// (The pools get their constructors as method values: a constructor given by its index alone is
// looked up among the global's members, where an earlier game of the same process may have left
// one whose script is gone.)
// make_persistent_managers();
// init_character_names();
// init_rotodiscs();
// randomize();
// if (is_targeting_desktop()) {
//     if (!videoConfigManager.GetConfig().IsFlagSet(2)) instance_find(o_PostProcessing, 0).mShader = [];
//     if (is_targeting_steam() && instance_find(o_Steamworks, 0).IsOnSteamDeck()) {
//         window_set_fullscreen(true);
//         window_set_cursor(cr_none);
//     } else videoConfigManager.InitWindow();
// }
// if (saveData.display == 1) set_tate_mode(true);
void game::qfl_Room_init_Create(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Room_init_Create, self, other);
    frame.Line();
    qfl::SetGlobal(glob::osInfo, frame.Call(fn::os_get_info));
    frame.Line();
    qfl::SetGlobal(glob::lastSelectedMode, qfl::Real(0));
    frame.Line();
    frame.Call(fn::device_mouse_dbclick_enable, qfl::Bool(false));
    frame.Line();
    frame.Call(fn::surface_depth_disable, qfl::Bool(true));
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)))
        frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), obj::o_Steamworks.Ref());
    frame.Line();
    frame.Call(fn::audio_group_load, qfl::Real(snd::audiogroup_music));
    frame.Line();
    qfl::SetGlobal(
        glob::CollisionEventPool,
        frame.Call(qfl_Script_make_struct_pool,
                   frame.Call(fn::method, qfl::Undefined(), qfl::Real(IdOf(code::qfl_Script_CollisionEvent))),
                   qfl::Real(500)));
    frame.Line();
    qfl::SetGlobal(glob::Vec2EventPool, frame.Call(qfl_Script_make_struct_pool,
                                                   frame.Call(fn::method, qfl::Undefined(),
                                                              qfl::Real(IdOf(code::qfl_Script_Vec2))),
                                                   qfl::Real(1000)));
    frame.Line();
    frame.Call(qfl_Script_make_persistent_managers);
    frame.Line();
    frame.Call(qfl_Script_init_character_names);
    frame.Line();
    frame.Call(qfl_Script_init_rotodiscs);
    frame.Line();
    frame.Call(fn::randomize);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop)))
    {
        frame.Line();
        const RValue config = frame.CallMember(qfl::Global(glob::videoConfigManager), var::GetConfig);
        if (!qfl::Truth(frame.CallMember(config, var::IsFlagSet, qfl::Real(2))) &&
            qfl::Truth(frame.Call(fn::instance_exists, obj::o_PostProcessing.Ref())))
            qfl::Set(qfl::ToObject(frame.Call(fn::instance_find, obj::o_PostProcessing.Ref(), qfl::Real(0))),
                     var::mShader, frame.Call(fn::array_create, qfl::Real(0)));
        frame.Line();
        if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)) &&
            qfl::Truth(frame.Call(fn::instance_exists, obj::o_Steamworks.Ref())) &&
            qfl::Truth(frame.CallMember(frame.Call(fn::instance_find, obj::o_Steamworks.Ref(), qfl::Real(0)),
                                        var::IsOnSteamDeck)))
        {
            frame.Line();
            frame.Call(fn::window_set_fullscreen, qfl::Bool(true));
            frame.Line();
            frame.Call(fn::window_set_cursor, qfl::Real(-1));
        }
        else
            frame.CallMember(qfl::Global(glob::videoConfigManager), var::InitWindow);
    }
    frame.Line();
    if (qfl::Equal(qfl::Get(qfl::Global(glob::saveData), var::display), qfl::Real(1)))
        frame.Call(qfl_Script_set_tate_mode, qfl::Bool(true));
}
