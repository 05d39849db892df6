// scripts/make_persistent_managers: the global managers and the persistent objects of the game,
// made once from the first room's creation code. The save record comes first (the managers after
// it read its settings), then the managers, then the persistent objects; the game manager's
// Create event puts the first state on the stack.
#include "../Game.h"

namespace
{
// object = instance_create(0, 0, object)
RValue PersistentManagers_Make(const qfl::Frame& frame, const game::Asset<game::AssetKind::Object>& object)
{
    return frame.Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), object.Ref());
}
} // namespace

// function make_persistent_managers() {
//     saveData = new GameSaveData();
//     saveData.LoadFromFile();
//     saveData.sessionCount += 1;
//     if (saveData.isPlayingDoriziRazaz) saveData.characterIndex = 44;
//     else if (saveData.isPlayingDeVuziro) saveData.characterIndex = 45;
//     saveData.characterIndex = clamp(saveData.characterIndex, -2, 45);
//     saveData.rotodiscIndex = clamp(saveData.rotodiscIndex, -2, 46);
//     saveData.gameBackgroundIndex = clamp(saveData.gameBackgroundIndex, -1, 24);
//     HandleSaveDataVersionUpgrade(saveData);
//     if (is_targeting_desktop()) { videoConfigManager = new VideoConfigManager();
//     videoConfigManager.LoadConfig(); } else { buttonConfigManager = new ButtonConfigManager();
//     buttonConfigManager.LoadConfig(); } gameStateManager = new GameStateManager(); dtUpdater = new
//     DtUpdater(); inputManager = new InputManager(); sfxManager = new SfxManager(); textManager = new
//     TextManager(); ingameMusicManager = new IngameMusicManager(); titleMusicManager = new
//     TitleMusicManager(); instance_create(0, 0, o_DebugConsole); var postProcessing = instance_create(0, 0,
//     o_PostProcessing); var resizer = instance_create(0, 0, o_ScreenResizer); instance_create(0, 0,
//     o_GameManager); if (is_targeting_desktop()) instance_create(0, 0, o_DesktopButtonPromptHandler); if
//     (is_targeting_arcade()) { if (saveData.sessionCount == 1) saveData.SaveToFile(); } else if
//     (!is_targeting_desktop()) { with (instance_create(0, 0, o_DelayedFunctionCall)) mCallback = function()
//     { instance_create(0, 0, o_AdController); }; }
//     textManager.Load("gameText.csv");
//     instance_create(0, 0, o_Leaderboard);
//     instance_create(0, 0, o_CloudSaveController);
//     haptics_init();
//     uiLayoutConfigManager = new UILayoutConfigManager();
//     ds_list_add(resizer.mResizeCallbacks, postProcessing);
//     ds_list_add(resizer.mResizeCallbacks, uiLayoutConfigManager);
// }
// The phone and tablet store builds make their ad object a quarter second later. The first state has
// asked for the splash room by then, so the timer gets its Create event and reaches its time only
// because its object is persistent.
RValue* game::qfl_Script_make_persistent_managers(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_make_persistent_managers, self, other, result, argc, args);
    frame.Line();
    qfl::SetGlobal(glob::saveData, frame.New(cls::GameSaveData));
    const RValue save = qfl::Global(glob::saveData);
    QFLObject* record = qfl::ToObject(save);
    frame.Line();
    frame.CallMember(record, var::LoadFromFile);
    frame.Line();
    qfl::Set(record, var::sessionCount, qfl::Get(record, var::sessionCount) + 1);
    frame.Line();
    if (qfl::Truth(qfl::Get(record, var::isPlayingDoriziRazaz)))
        qfl::Set(record, var::characterIndex, RValue::MakeInt64(44));
    else if (qfl::Truth(qfl::Get(record, var::isPlayingDeVuziro)))
        qfl::Set(record, var::characterIndex, RValue::MakeInt64(45));
    frame.Line();
    qfl::Set(record, var::characterIndex,
             frame.Call(fn::clamp, qfl::Get(record, var::characterIndex), qfl::Real(-2), qfl::Real(45)));
    qfl::Set(record, var::rotodiscIndex,
             frame.Call(fn::clamp, qfl::Get(record, var::rotodiscIndex), qfl::Real(-2), qfl::Real(46)));
    qfl::Set(record, var::gameBackgroundIndex,
             frame.Call(fn::clamp, qfl::Get(record, var::gameBackgroundIndex), qfl::Real(-1), qfl::Real(24)));
    frame.Line();
    frame.Call(qfl_Script_HandleSaveDataVersionUpgrade, save);
    frame.Line();
    const bool desktop = qfl::Truth(frame.Call(qfl_Script_is_targeting_desktop));
    if (desktop)
    {
        qfl::SetGlobal(glob::videoConfigManager, frame.New(cls::VideoConfigManager));
        frame.CallMember(qfl::Global(glob::videoConfigManager), var::LoadConfig);
    }
    else
    {
        qfl::SetGlobal(glob::buttonConfigManager, frame.New(cls::ButtonConfigManager));
        frame.CallMember(qfl::Global(glob::buttonConfigManager), var::LoadConfig);
    }
    frame.Line();
    qfl::SetGlobal(glob::gameStateManager, frame.New(cls::GameStateManager));
    qfl::SetGlobal(glob::dtUpdater, frame.New(cls::DtUpdater));
    qfl::SetGlobal(glob::inputManager, frame.New(cls::InputManager));
    qfl::SetGlobal(glob::sfxManager, frame.New(cls::SfxManager));
    qfl::SetGlobal(glob::textManager, frame.New(cls::TextManager));
    qfl::SetGlobal(glob::ingameMusicManager, frame.New(cls::IngameMusicManager));
    qfl::SetGlobal(glob::titleMusicManager, frame.New(cls::TitleMusicManager));
    frame.Line();
    PersistentManagers_Make(frame, obj::o_DebugConsole);
    const RValue postProcessing = PersistentManagers_Make(frame, obj::o_PostProcessing);
    const RValue resizer = PersistentManagers_Make(frame, obj::o_ScreenResizer);
    PersistentManagers_Make(frame, obj::o_GameManager);
    frame.Line();
    if (desktop) PersistentManagers_Make(frame, obj::o_DesktopButtonPromptHandler);
    frame.Line();
    if (qfl::Truth(frame.Call(qfl_Script_is_targeting_arcade)))
    {
        if (qfl::Equal(qfl::Get(record, var::sessionCount), qfl::Real(1)))
            frame.CallMember(record, var::SaveToFile);
    }
    else if (!desktop)
    {
        const RValue timer = PersistentManagers_Make(frame, obj::o_DelayedFunctionCall);
        for (qfl::With with(frame, timer); with.Next();)
        {
            RValue callback;
            qfl::MakeMethod(&callback, qfl_Script_make_persistent_managers_MakeAdController, frame.Self());
            qfl::Set(frame.Self(), var::mCallback, callback);
        }
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::textManager), var::Load, qfl::Text("gameText.csv"));
    frame.Line();
    PersistentManagers_Make(frame, obj::o_Leaderboard);
    PersistentManagers_Make(frame, obj::o_CloudSaveController);
    frame.Line();
    frame.Call(qfl_Script_haptics_init);
    frame.Line();
    qfl::SetGlobal(glob::uiLayoutConfigManager, frame.New(cls::UILayoutConfigManager));
    frame.Line();
    const RValue callbacks = qfl::Get(resizer, var::mResizeCallbacks);
    frame.Call(fn::ds_list_add, callbacks, postProcessing);
    frame.Call(fn::ds_list_add, callbacks, qfl::Global(glob::uiLayoutConfigManager));
    return frame.Return();
}

// function() { instance_create(0, 0, o_AdController); }
RValue* game::qfl_Script_make_persistent_managers_MakeAdController(QFLObject* self, QFLObject* other,
                                                                   RValue* result, int32_t argc,
                                                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_make_persistent_managers_MakeAdController, self, other, result,
                           argc, args);
    frame.Line();
    PersistentManagers_Make(frame, obj::o_AdController);
    return frame.Return();
}

// scripts/make_persistent_managers (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_make_persistent_managers(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_make_persistent_managers, self, other, result, argc, args);
    return frame.Return();
}
