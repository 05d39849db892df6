// scripts/AddCustomCommands: the game's own sixteen developer commands, registered with the debug
// console after its built-in ones. Every handler closes the console and lifts the pause ("bgtile"
// leaves both as they are), pops the top state and then runs its steps; a step that fails stops
// the rest, reopens the console, pauses the game and posts the error's text to the history.
#include "../Game.h"

#include <utility>

#include "DebugConsoleEvent.h"

namespace
{
// The text a caught value reports: a script error's message, a thrown text itself, anything else
// as its string.
RValue CustomCommands_ErrorText(const qfl::Frame& frame, const RValue& caught)
{
    using namespace game;
    if (qfl::Truth(frame.Call(fn::is_string, caught))) return caught;
    if (qfl::Truth(frame.Call(fn::is_struct, caught)) &&
        qfl::Truth(frame.Call(fn::variable_struct_exists, caught, qfl::Text("message"))))
        return qfl::Get(caught, var::message);
    return frame.Call(fn::string, caught);
}

// The command frame: try { [mActive = false; pause = false;] gameStateManager.PopState(); steps }
// catch (e) { mActive = true; pause = true; mDebugCommands.Notify(DebugConsoleEvent.Message, { text }); }
template <typename Steps>
void CustomCommands_Run(qfl::Frame& frame, QFLObject* self, bool close, Steps&& steps)
{
    using namespace game;
    qfl::TryCatch(
        [&]
        {
            if (close)
            {
                frame.Line();
                qfl::Set(self, var::mActive, qfl::Bool(false));
                frame.Line();
                qfl::SetGlobal(glob::pause, qfl::Bool(false));
            }
            frame.Line();
            frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
            steps();
        },
        [&](const RValue& e)
        {
            frame.Line();
            qfl::Set(self, var::mActive, qfl::Bool(true));
            frame.Line();
            qfl::SetGlobal(glob::pause, qfl::Bool(true));
            frame.Line();
            RValue message;
            QFLObject* text = RValue_NewStruct(&message);
            Struct_InitPlain(text);
            qfl::Set(text, var::text, CustomCommands_ErrorText(frame, e));
            frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Notify,
                             RValue::MakeInt64(console::kMessage), message);
        });
}

// words[i]
RValue CustomCommands_Word(const qfl::Frame& frame, const RValue& words, double i)
{
    return frame.Call(game::fn::array_get, words, qfl::Real(i));
}

// real(words[i])
RValue CustomCommands_Number(const qfl::Frame& frame, const RValue& words, double i)
{
    return frame.Call(game::fn::real, CustomCommands_Word(frame, words, i));
}

RValue CustomCommands_States()
{
    return qfl::Get(qfl::Global(game::glob::gameStateManager), game::var::mStates);
}

void CustomCommands_Change(const qfl::Frame& frame, const RValue& state)
{
    frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::ChangeState, state);
}

// with (object) variable_instance_set(id, name, value);
void CustomCommands_SetOnEvery(qfl::Frame& frame, const RValue& object, const RValue& name,
                               const RValue& value)
{
    for (qfl::With with(frame, object); with.Next();)
        frame.Call(game::fn::variable_instance_set, qfl::GetBuiltin(frame.Self(), game::builtin::id), name,
                   value);
}

void CustomCommands_Push(const qfl::Frame& frame, const RValue& state)
{
    frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PushState, state);
}
} // namespace

// function AddCustomCommands() {
//     with (o_DebugConsole) {
//         AddCommand("genoutline", method(id, function(words) { ... }));
//         ... (the sixteen commands in this order)
//         AddCommand("exportsave", method(id, function(words) { ... }));
//     }
// }
RValue* game::qfl_Script_AddCustomCommands(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands, self, other, result, argc, args);
    const std::pair<const char*, CompiledScriptFunction> commands[] = {
        {"genoutline", qfl_Script_AddCustomCommands_genoutline},
        {"changestate", qfl_Script_AddCustomCommands_changestate},
        {"setreal", qfl_Script_AddCustomCommands_setreal},
        {"restartgame", qfl_Script_AddCustomCommands_restartgame},
        {"clearsave", qfl_Script_AddCustomCommands_clearsave},
        {"tickets", qfl_Script_AddCustomCommands_tickets},
        {"bgtile", qfl_Script_AddCustomCommands_bgtile},
        {"unlock", qfl_Script_AddCustomCommands_unlock},
        {"mergecsv", qfl_Script_AddCustomCommands_mergecsv},
        {"localizetest", qfl_Script_AddCustomCommands_localizetest},
        {"bgindex", qfl_Script_AddCustomCommands_bgindex},
        {"musictest", qfl_Script_AddCustomCommands_musictest},
        {"hype", qfl_Script_AddCustomCommands_hype},
        {"t", qfl_Script_AddCustomCommands_t},
        {"sunray", qfl_Script_AddCustomCommands_sunray},
        {"exportsave", qfl_Script_AddCustomCommands_exportsave},
    };
    frame.Line();
    for (qfl::With with(frame, obj::o_DebugConsole.Ref()); with.Next();)
    {
        QFLObject* console = frame.Self();
        for (const auto& [name, handler] : commands)
        {
            frame.Line();
            RValue method;
            qfl::MakeMethod(&method, handler, console);
            frame.CallMember(console, var::AddCommand, qfl::Text(name), method);
        }
    }
    return frame.Return();
}

// function(words) {
//     try {
//         mActive = false; global.pause = false; gameStateManager.PopState();
//         var w = real(words[1]);
//         var h = real(words[2]);
//         if (w <= 0 || h <= 0) throw "genoutline: cell sizes must be positive";
//         gameStateManager.PushState(new OutlineGenState(w, h));
//     } catch (e) { <the command frame's report> }
// }
// The tool walks its sheet in steps of the cell size: a size that is not positive would never end.
RValue* game::qfl_Script_AddCustomCommands_genoutline(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_genoutline, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue w = CustomCommands_Number(frame, words, 1);
                           frame.Line();
                           const RValue h = CustomCommands_Number(frame, words, 2);
                           frame.Line();
                           if (qfl::LessEqual(w, qfl::Real(0)) || qfl::LessEqual(h, qfl::Real(0)))
                               qfl::Throw(qfl::Text("genoutline: cell sizes must be positive"));
                           frame.Line();
                           CustomCommands_Push(frame, frame.New(cls::OutlineGenState, w, h));
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         var state = asset_get_index(words[1]);
//         gameStateManager.ChangeState(new state());
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_changestate(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_changestate, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue constructor =
                               frame.Call(fn::asset_get_index, CustomCommands_Word(frame, words, 1));
                           frame.Line();
                           CustomCommands_Change(frame, frame.Call(fn::NewQFLObject, constructor));
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         var object = asset_get_index(words[1]);
//         var name = words[2], value = real(words[3]);
//         with (object) variable_instance_set(id, name, value);
//     } catch (e) { <report> }
// }
// The engine's variable_instance_set with an object index sets the first instance only: the value
// goes to every instance of the object through with.
RValue* game::qfl_Script_AddCustomCommands_setreal(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_setreal, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue object =
                               frame.Call(fn::asset_get_index, CustomCommands_Word(frame, words, 1));
                           frame.Line();
                           const RValue name = CustomCommands_Word(frame, words, 2);
                           const RValue value = CustomCommands_Number(frame, words, 3);
                           frame.Line();
                           CustomCommands_SetOnEvery(frame, object, name, value);
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         var n = ds_list_size(gameStateManager.mStates);
//         repeat (n - 1) gameStateManager.PopState();
//         gameStateManager.ChangeState(new GamePlayState());
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_restartgame(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_restartgame, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue n = frame.Call(fn::ds_list_size, CustomCommands_States());
                           frame.Line();
                           for (qfl::Repeat r(n - 1); r.Next();)
                               frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
                           frame.Line();
                           CustomCommands_Change(frame, frame.New(cls::GamePlayState));
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         saveData = new GameSaveData();
//         saveData.SaveToFile();
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_clearsave(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_clearsave, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           qfl::SetGlobal(glob::saveData, frame.New(cls::GameSaveData));
                           frame.Line();
                           frame.CallMember(qfl::Global(glob::saveData), var::SaveToFile);
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         saveData.tickets += real(words[1]);
//         saveData.SaveToFile();
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_tickets(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_tickets, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue amount = CustomCommands_Number(frame, words, 1);
                           QFLObject* save = qfl::ToObject(qfl::Global(glob::saveData));
                           qfl::Set(save, var::tickets, qfl::Get(save, var::tickets) + amount);
                           frame.Line();
                           frame.CallMember(qfl::Global(glob::saveData), var::SaveToFile);
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         gameStateManager.PopState();
//         backgroundTile = asset_get_index("s_BackgroundTile" + words[1]);
//         gameStateManager.ChangeState(new GamePlayState());
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_bgtile(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_bgtile, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(
        frame, self, false,
        [&]
        {
            frame.Line();
            qfl::SetGlobal(glob::backgroundTile,
                           frame.Call(fn::asset_get_index,
                                      qfl::Text("s_BackgroundTile") + CustomCommands_Word(frame, words, 1)));
            frame.Line();
            CustomCommands_Change(frame, frame.New(cls::GamePlayState));
        });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> unlock_character(real(words[1])); } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_unlock(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_unlock, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           frame.Call(qfl_Script_unlock_character, CustomCommands_Number(frame, words, 1));
                       });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> gameStateManager.PushState(new MergeCSVState()); } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_mergecsv(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_mergecsv, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           CustomCommands_Push(frame, frame.New(cls::MergeCSVState));
                       });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> instance_create(0, 0, o_LocalizationTest); } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_localizetest(QFLObject* self, QFLObject* other, RValue* result,
                                                        int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_localizetest, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           frame.Call(qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
                                      obj::o_LocalizationTest.Ref());
                       });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> gameStateManager.mStates[| 0].mBgIndex = real(words[1]); }
//     catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_bgindex(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_bgindex, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           const RValue index = CustomCommands_Number(frame, words, 1);
                           const RValue bottom =
                               frame.Call(fn::ds_list_find_value, CustomCommands_States(), qfl::Real(0));
                           qfl::Set(qfl::ToObject(bottom), var::mBgIndex, index);
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         with (o_Player) mCollisionTargets = [{ objType: o_Wall }];
//         var states = gameStateManager.mStates;
//         states[| ds_list_size(states) - 1].mGameTimer.SetTime(10000);
//         states[| ds_list_size(states) - 1].mGameTimer._maxTime = 10000;
//     } catch (e) { <report> }
// }
// No state holds an mGameTimer: the first timer step fails, as written, after the collision step.
RValue* game::qfl_Script_AddCustomCommands_musictest(QFLObject* self, QFLObject* other, RValue* result,
                                                     int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_musictest, self, other, result, argc, args);
    CustomCommands_Run(
        frame, self, true,
        [&]
        {
            frame.Line();
            RValue target;
            QFLObject* wall = RValue_NewStruct(&target);
            Struct_InitPlain(wall);
            qfl::Set(wall, var::objType, obj::o_Wall.Ref());
            const RValue targets = frame.Call(fn::array_create, qfl::Real(1));
            frame.Call(fn::array_set, targets, qfl::Real(0), target);
            CustomCommands_SetOnEvery(frame, obj::o_Player.Ref(), qfl::Text("mCollisionTargets"), targets);
            frame.Line();
            const RValue states = CustomCommands_States();
            auto top = [&]
            { return frame.Call(fn::ds_list_find_value, states, frame.Call(fn::ds_list_size, states) - 1); };
            frame.CallMember(qfl::Get(top(), var::mGameTimer), var::SetTime, qfl::Real(10000));
            frame.Line();
            qfl::Set(qfl::ToObject(qfl::Get(top(), var::mGameTimer)), var::_maxTime, qfl::Real(10000));
        });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> trigger_event(23, {}); } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_hype(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_hype, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           RValue parameters;
                           Struct_InitPlain(RValue_NewStruct(&parameters));
                           frame.Call(qfl_Script_trigger_event, qfl::Real(23), parameters);
                       });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> gameStateManager.ChangeState(new PhantomModeUnlockState()); }
//     catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_t(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_t, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           CustomCommands_Change(frame, frame.New(cls::PhantomModeUnlockState));
                       });
    return frame.Return();
}

// function(words) {
//     try { <close, unpause, pop> gameStateManager.ChangeState(new SunRayState()); } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_sunray(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_sunray, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           CustomCommands_Change(frame, frame.New(cls::SunRayState));
                       });
    return frame.Return();
}

// function(words) {
//     try {
//         <close, unpause, pop>
//         inputManager.ConsumeInput("select");
//         export_save_data_to_server();
//     } catch (e) { <report> }
// }
RValue* game::qfl_Script_AddCustomCommands_exportsave(QFLObject* self, QFLObject* other, RValue* result,
                                                      int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddCustomCommands_exportsave, self, other, result, argc, args);
    CustomCommands_Run(frame, self, true,
                       [&]
                       {
                           frame.Line();
                           frame.CallMember(qfl::Global(glob::inputManager), var::ConsumeInput,
                                            qfl::Text("select"));
                           frame.Line();
                           frame.Call(qfl_Script_export_save_data_to_server);
                       });
    return frame.Return();
}

// scripts/AddCustomCommands (top-level code): the file only declares its function.
RValue* game::qfl_GlobalScript_AddCustomCommands(QFLObject* self, QFLObject* other, RValue* result,
                                                 int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_AddCustomCommands, self, other, result, argc, args);
    return frame.Return();
}
