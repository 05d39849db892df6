// objects/o_DebugConsole: the persistent developer console, made first at start-up. It holds the
// command table, the console panel (an input line and four history lines, newest first), the
// screen logs (pinned lines first, then unpinned ones, oldest first) and the list of instances
// whose OnDebugDraw runs in its Draw End while debug drawing is on. Command lines and history
// messages travel over the console's own bus and are handled when it is updated.
//
// The console opens only in runs started with "-debugconsole": there the typed grave accent opens
// and closes it, typed text is the input line, Enter submits it and Up brings back the last one.
#include "../Game.h"
#include "../scripts/DebugConsoleEvent.h"

namespace
{
constexpr double kDebugConsoleWhite = 16777215;
constexpr double kDebugConsoleRed = 255;
constexpr double kDebugConsoleBand = 6553600;
constexpr double kDebugConsoleVkEnter = 13;
constexpr double kDebugConsoleVkUp = 38;

// name = method(id, function)
void DebugConsole_Bind(QFLObject* self, const qfl::MemberName& name, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, name, method);
}

// AddCommand(name, method(id, function))
void DebugConsole_Register(const qfl::Frame& frame, QFLObject* self, const char* name,
                           CompiledScriptFunction function)
{
    RValue handler;
    qfl::MakeMethod(&handler, function, self);
    frame.CallMember(self, game::var::AddCommand, qfl::Text(name), handler);
}

// mActive = false; pause = false; gameStateManager.PopState();
void DebugConsole_Leave(const qfl::Frame& frame, QFLObject* self)
{
    qfl::Set(self, game::var::mActive, qfl::Bool(false));
    qfl::SetGlobal(game::glob::pause, qfl::Bool(false));
    frame.CallMember(qfl::Global(game::glob::gameStateManager), game::var::PopState);
}

// { text: text }
RValue DebugConsole_TextStruct(const RValue& text)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    qfl::Set(object, game::var::text, text);
    return made;
}

// Whether the run's command line holds "-debugconsole".
bool DebugConsole_Switched(const qfl::Frame& frame)
{
    const RValue count = frame.Call(game::fn::parameter_count);
    for (RValue i = qfl::Real(0); qfl::Less(i, count); i += 1)
        if (qfl::Equal(frame.Call(game::fn::parameter_string, i), qfl::Literal<"-debugconsole">())) return true;
    return false;
}
} // namespace

// Create
// mActive = false; mPrevPauseStatus = false; mDebugDraw = false;
// TextEntry = function() constructor { text = ""; color = c_white; alpha = 1; }
// mScreenLogsPinNames = ds_list_create(); mScreenLogs = ds_list_create();
// mCommands = ds_map_create(); mDebugDrawObjs = ds_list_create();
// mPrevCommand = ""; mTextQueue = ds_list_create(); mMaxEntries = 5;
// for (var i = 0; i < mMaxEntries; i++) ds_list_set(mTextQueue, i, new TextEntry());
// AddDebugDrawTarget = method(id, ...); ClearScreenLog = ...; LogToScreen = ...; Log = ...;
// OnEvent = ...;
// mDebugCommands = new MessageBus();
// mDebugCommands.Subscribe(id, DebugConsoleEvent.Command);
// mDebugCommands.Subscribe(id, DebugConsoleEvent.Message);
// global.debugConsole = id;
// AddCommand = method(id, ...);
// AddCommand("debugdraw", ...); AddCommand("restartall", ...); AddCommand("restart", ...);
// AddCommand("goto", ...); AddCommand("screenshot", ...);
// AddCustomCommands();
void game::qfl_Object_o_DebugConsole_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mActive, qfl::Bool(false));
    qfl::Set(self, var::mPrevPauseStatus, qfl::Bool(false));
    qfl::Set(self, var::mDebugDraw, qfl::Bool(false));
    frame.Line();
    DebugConsole_Bind(self, var::TextEntry, qfl_Script_o_DebugConsole_TextEntry);
    frame.Line();
    qfl::Set(self, var::mScreenLogsPinNames, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mScreenLogs, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mCommands, frame.Call(fn::ds_map_create));
    qfl::Set(self, var::mDebugDrawObjs, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mPrevCommand, qfl::Text(""));
    qfl::Set(self, var::mTextQueue, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mMaxEntries, qfl::Real(5));
    frame.Line();
    for (RValue i = qfl::Real(0); qfl::Less(i, qfl::Get(self, var::mMaxEntries)); i += 1)
        frame.Call(fn::ds_list_set, qfl::Get(self, var::mTextQueue), i,
                   frame.New(cls::o_DebugConsole_TextEntry));
    frame.Line();
    DebugConsole_Bind(self, var::AddDebugDrawTarget, qfl_Script_o_DebugConsole_AddDebugDrawTarget);
    DebugConsole_Bind(self, var::ClearScreenLog, qfl_Script_o_DebugConsole_ClearScreenLog);
    DebugConsole_Bind(self, var::LogToScreen, qfl_Script_o_DebugConsole_LogToScreen);
    DebugConsole_Bind(self, var::Log, qfl_Script_o_DebugConsole_Log);
    DebugConsole_Bind(self, var::OnEvent, qfl_Script_o_DebugConsole_OnEvent);
    frame.Line();
    qfl::Set(self, var::mDebugCommands, frame.New(cls::MessageBus));
    const RValue id = qfl::GetBuiltin(self, builtin::id);
    frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Subscribe, id,
                     RValue::MakeInt64(console::kCommand));
    frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Subscribe, id,
                     RValue::MakeInt64(console::kMessage));
    frame.Line();
    qfl::SetGlobal(glob::debugConsole, id);
    frame.Line();
    DebugConsole_Bind(self, var::AddCommand, qfl_Script_o_DebugConsole_AddCommand);
    frame.Line();
    DebugConsole_Register(frame, self, "debugdraw", qfl_Script_o_DebugConsole_debugdraw);
    DebugConsole_Register(frame, self, "restartall", qfl_Script_o_DebugConsole_restartall);
    DebugConsole_Register(frame, self, "restart", qfl_Script_o_DebugConsole_restart);
    DebugConsole_Register(frame, self, "goto", qfl_Script_o_DebugConsole_goto);
    DebugConsole_Register(frame, self, "screenshot", qfl_Script_o_DebugConsole_screenshot);
    frame.Line();
    frame.Call(qfl_Script_AddCustomCommands);
}

// function() constructor { text = ""; color = c_white; alpha = 1; }
RValue* game::qfl_Script_o_DebugConsole_TextEntry(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_TextEntry, self, other, result, argc, args);
    cls::o_DebugConsole_TextEntry.Prologue(self);
    frame.Line();
    qfl::Set(self, var::text, qfl::Text(""));
    frame.Line();
    qfl::Set(self, var::color, qfl::Real(kDebugConsoleWhite));
    frame.Line();
    qfl::Set(self, var::alpha, qfl::Real(1));
    return frame.Return();
}

// function(inst) {
//     if (ds_list_find_index(mDebugDrawObjs, inst) != -1) return;
//     if (is_undefined(variable_instance_get(inst, "OnDebugDraw")))
//         throw "OnDebugDraw not implemented for " + object_get_name(inst.object_index);
//     ds_list_add(mDebugDrawObjs, inst);
// }
RValue* game::qfl_Script_o_DebugConsole_AddDebugDrawTarget(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_AddDebugDrawTarget, self, other, result, argc,
                           args);
    const RValue& inst = frame.Arg(0);
    const RValue targets = qfl::Get(self, var::mDebugDrawObjs);
    frame.Line();
    if (qfl::NotEqual(frame.Call(fn::ds_list_find_index, targets, inst), qfl::Real(-1)))
        return frame.Return();
    frame.Line();
    if (qfl::IsUndefined(frame.Call(fn::variable_instance_get, inst, qfl::Text("OnDebugDraw"))))
        qfl::Throw(qfl::Text("OnDebugDraw not implemented for ") +
                   frame.Call(fn::object_get_name, qfl::Get(inst, var::object_index)));
    frame.Line();
    frame.Call(fn::ds_list_add, targets, inst);
    return frame.Return();
}

// function() { ds_list_clear(mScreenLogs); ds_list_clear(mScreenLogsPinNames); }
RValue* game::qfl_Script_o_DebugConsole_ClearScreenLog(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_ClearScreenLog, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_clear, qfl::Get(self, var::mScreenLogs));
    frame.Line();
    frame.Call(fn::ds_list_clear, qfl::Get(self, var::mScreenLogsPinNames));
    return frame.Return();
}

// function(text, pinName = undefined) {
//     text = string(text);
//     var pins = ds_list_size(mScreenLogsPinNames);
//     if (is_undefined(pinName)) {
//         if (ds_list_size(mScreenLogs) >= 20) ds_list_delete(mScreenLogs, pins);
//         ds_list_add(mScreenLogs, text);
//         return;
//     }
//     var k = ds_list_find_index(mScreenLogsPinNames, pinName);
//     if (k == -1) {
//         ds_list_add(mScreenLogsPinNames, pinName);
//         pins = ds_list_size(mScreenLogsPinNames);
//         ds_list_insert(mScreenLogs, pins - 1, text);
//         if (ds_list_size(mScreenLogs) > 10) ds_list_delete(mScreenLogs, pins);
//     } else ds_list_replace(mScreenLogs, k, text);
// }
RValue* game::qfl_Script_o_DebugConsole_LogToScreen(QFLObject* self, QFLObject* other, RValue* result,
                                                    int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_LogToScreen, self, other, result, argc, args);
    const RValue logs = qfl::Get(self, var::mScreenLogs);
    const RValue names = qfl::Get(self, var::mScreenLogsPinNames);
    const RValue& pinName = frame.Arg(1);
    frame.Line();
    const RValue text = frame.Call(fn::string, frame.Arg(0));
    frame.Line();
    RValue pins = frame.Call(fn::ds_list_size, names);
    frame.Line();
    if (qfl::IsUndefined(pinName))
    {
        frame.Line();
        if (qfl::GreaterEqual(frame.Call(fn::ds_list_size, logs), qfl::Real(20)))
            frame.Call(fn::ds_list_delete, logs, pins);
        frame.Line();
        frame.Call(fn::ds_list_add, logs, text);
        return frame.Return();
    }
    frame.Line();
    const RValue k = frame.Call(fn::ds_list_find_index, names, pinName);
    frame.Line();
    if (qfl::Equal(k, qfl::Real(-1)))
    {
        frame.Line();
        frame.Call(fn::ds_list_add, names, pinName);
        frame.Line();
        pins = frame.Call(fn::ds_list_size, names);
        frame.Line();
        frame.Call(fn::ds_list_insert, logs, pins - 1, text);
        frame.Line();
        if (qfl::Greater(frame.Call(fn::ds_list_size, logs), qfl::Real(10)))
            frame.Call(fn::ds_list_delete, logs, pins);
    }
    else
        frame.Call(fn::ds_list_replace, logs, k, text);
    return frame.Return();
}

// function(alpha) {
//     mTextQueue[| 0].alpha = alpha;
//     for (var i = mMaxEntries - 1; i >= 1; i--) {
//         mTextQueue[| i].text = mTextQueue[| i - 1].text;
//         mTextQueue[| i].color = mTextQueue[| i - 1].color;
//         mTextQueue[| i].alpha = mTextQueue[| i - 1].alpha;
//     }
//     var text = mTextQueue[| 0].text;
//     mTextQueue[| 0].text = ""; mTextQueue[| 0].color = c_white; mTextQueue[| 0].alpha = 1;
//     return text;
// }
RValue* game::qfl_Script_o_DebugConsole_Log(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_Log, self, other, result, argc, args);
    const RValue queue = qfl::Get(self, var::mTextQueue);
    const RValue input = frame.Call(fn::ds_list_find_value, queue, qfl::Real(0));
    frame.Line();
    qfl::Set(qfl::ToObject(input), var::alpha, frame.Arg(0));
    frame.Line();
    for (RValue i = qfl::Get(self, var::mMaxEntries) - 1; qfl::GreaterEqual(i, qfl::Real(1)); i = i - 1)
    {
        const RValue entry = frame.Call(fn::ds_list_find_value, queue, i);
        const RValue newer = frame.Call(fn::ds_list_find_value, queue, i - 1);
        frame.Line();
        qfl::Set(qfl::ToObject(entry), var::text, qfl::Get(newer, var::text));
        frame.Line();
        qfl::Set(qfl::ToObject(entry), var::color, qfl::Get(newer, var::color));
        frame.Line();
        qfl::Set(qfl::ToObject(entry), var::alpha, qfl::Get(newer, var::alpha));
    }
    frame.Line();
    const RValue text = qfl::Get(input, var::text);
    frame.Line();
    qfl::Set(qfl::ToObject(input), var::text, qfl::Text(""));
    qfl::Set(qfl::ToObject(input), var::color, qfl::Real(kDebugConsoleWhite));
    qfl::Set(qfl::ToObject(input), var::alpha, qfl::Real(1));
    return frame.Return(text);
}

// function(message) {
//     if (message.evt == DebugConsoleEvent.Message) {
//         mTextQueue[| 0].text = message.parameters.text;
//         mTextQueue[| 0].color = c_red;
//         Log(1);
//     } else {
//         var words = to_string_array(message.parameters.text);
//         var handler = mCommands[? words[0]];
//         if (!is_undefined(handler)) handler(words);
//     }
// }
RValue* game::qfl_Script_o_DebugConsole_OnEvent(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_OnEvent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    if (qfl::Equal(qfl::Get(message, var::evt), RValue::MakeInt64(console::kMessage)))
    {
        const RValue input =
            frame.Call(fn::ds_list_find_value, qfl::Get(self, var::mTextQueue), qfl::Real(0));
        frame.Line();
        qfl::Set(qfl::ToObject(input), var::text, qfl::Get(qfl::Get(message, var::parameters), var::text));
        frame.Line();
        qfl::Set(qfl::ToObject(input), var::color, qfl::Real(kDebugConsoleRed));
        frame.Line();
        frame.CallMember(self, var::Log, qfl::Real(1));
        return frame.Return();
    }
    frame.Line();
    const RValue words =
        frame.Call(qfl_Script_to_string_array, qfl::Get(qfl::Get(message, var::parameters), var::text));
    frame.Line();
    const RValue handler = frame.Call(fn::ds_map_find_value, qfl::Get(self, var::mCommands),
                                      frame.Call(fn::array_get, words, qfl::Real(0)));
    frame.Line();
    if (!qfl::IsUndefined(handler)) frame.CallMethod(handler, words);
    return frame.Return();
}

// function(name, handler) {
//     if (ds_map_exists(mCommands, name)) throw "Debug command already added.";
//     mCommands[? name] = handler;
// }
RValue* game::qfl_Script_o_DebugConsole_AddCommand(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_AddCommand, self, other, result, argc, args);
    const RValue commands = qfl::Get(self, var::mCommands);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::ds_map_exists, commands, frame.Arg(0))))
        qfl::Throw(qfl::Text("Debug command already added."));
    frame.Line();
    frame.Call(fn::ds_map_set, commands, frame.Arg(0), frame.Arg(1));
    return frame.Return();
}

// function(words) { mDebugDraw = !mDebugDraw; }
RValue* game::qfl_Script_o_DebugConsole_debugdraw(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_debugdraw, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mDebugDraw, qfl::Bool(!qfl::Truth(qfl::Get(self, var::mDebugDraw))));
    return frame.Return();
}

// function(words) { ds_list_clear(mDebugDrawObjs); game_restart(); }
RValue* game::qfl_Script_o_DebugConsole_restartall(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_restartall, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_clear, qfl::Get(self, var::mDebugDrawObjs));
    frame.Line();
    frame.Call(fn::game_restart);
    return frame.Return();
}

// function(words) { ds_list_clear(mDebugDrawObjs); room_restart(); }
RValue* game::qfl_Script_o_DebugConsole_restart(QFLObject* self, QFLObject* other, RValue* result,
                                                int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_restart, self, other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_clear, qfl::Get(self, var::mDebugDrawObjs));
    frame.Line();
    frame.Call(fn::room_restart);
    return frame.Return();
}

// function(words) {
//     try {
//         room_goto(asset_get_index(words[1]));
//         mActive = false;
//         global.pause = false;
//         gameStateManager.PopState();
//     } catch (e) {
//         mDebugCommands.Notify(DebugConsoleEvent.Message, { text: e.message });
//     }
// }
RValue* game::qfl_Script_o_DebugConsole_goto(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_goto, self, other, result, argc, args);
    const RValue& words = frame.Arg(0);
    qfl::TryCatch(
        [&]
        {
            frame.Line();
            frame.Call(fn::room_goto,
                       frame.Call(fn::asset_get_index, frame.Call(fn::array_get, words, qfl::Real(1))));
            frame.Line();
            DebugConsole_Leave(frame, self);
        },
        [&](const RValue& e)
        {
            frame.Line();
            frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Notify,
                             RValue::MakeInt64(console::kMessage),
                             DebugConsole_TextStruct(qfl::Get(e, var::message)));
        });
    return frame.Return();
}

// function(words) {
//     mActive = false;
//     global.pause = false;
//     gameStateManager.PopState();
//     screen_save(room_get_name(room) + ".png");
// }
RValue* game::qfl_Script_o_DebugConsole_screenshot(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DebugConsole_screenshot, self, other, result, argc, args);
    frame.Line();
    DebugConsole_Leave(frame, self);
    frame.Line();
    frame.Call(fn::screen_save,
               frame.Call(fn::room_get_name, qfl::GetBuiltin(self, builtin::room)) + qfl::Text(".png"));
    return frame.Return();
}

// Step
// if (!debug_console_switched()) exit;   // "-debugconsole" on the command line
// if (keyboard_lastchar == "`") {
//     keyboard_lastchar = "";
//     if (!mActive) {
//         mPrevPauseStatus = global.pause;
//         mActive = true;
//         global.pause = true;
//         gameStateManager.PushState(new DebugConsoleState());
//         keyboard_string = "";
//     } else {
//         mActive = false;
//         global.pause = mPrevPauseStatus;
//         gameStateManager.PopState();
//     }
// }
// if (mActive) {
//     if (keyboard_check_pressed(vk_enter)) {
//         mDebugCommands.Notify(DebugConsoleEvent.Command, { text: keyboard_string });
//         mPrevCommand = keyboard_string;
//         Log(1);
//         keyboard_string = "";
//     } else if (keyboard_check_pressed(vk_up)) keyboard_string = mPrevCommand;
//     mTextQueue[| 0].text = keyboard_string;
// }
// mDebugCommands.Update();
void game::qfl_Object_o_DebugConsole_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Step_0, self, other);
    frame.Line();
    if (!DebugConsole_Switched(frame)) return;
    frame.Line();
    if (qfl::Equal(qfl::GetBuiltin(self, builtin::keyboard_lastchar), qfl::Text("`")))
    {
        frame.Line();
        qfl::SetBuiltin(self, builtin::keyboard_lastchar, qfl::Text(""));
        frame.Line();
        if (!qfl::Truth(qfl::Get(self, var::mActive)))
        {
            frame.Line();
            qfl::Set(self, var::mPrevPauseStatus, qfl::Global(glob::pause));
            frame.Line();
            qfl::Set(self, var::mActive, qfl::Bool(true));
            frame.Line();
            qfl::SetGlobal(glob::pause, qfl::Bool(true));
            frame.Line();
            frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState,
                             frame.New(cls::DebugConsoleState));
            frame.Line();
            qfl::SetBuiltin(self, builtin::keyboard_string, qfl::Text(""));
        }
        else
        {
            frame.Line();
            qfl::Set(self, var::mActive, qfl::Bool(false));
            frame.Line();
            qfl::SetGlobal(glob::pause, qfl::Get(self, var::mPrevPauseStatus));
            frame.Line();
            frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        }
    }
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mActive)))
    {
        frame.Line();
        if (qfl::Truth(frame.Call(fn::keyboard_check_pressed, qfl::Real(kDebugConsoleVkEnter))))
        {
            const RValue line = qfl::GetBuiltin(self, builtin::keyboard_string);
            frame.Line();
            frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Notify,
                             RValue::MakeInt64(console::kCommand), DebugConsole_TextStruct(line));
            frame.Line();
            qfl::Set(self, var::mPrevCommand, line);
            frame.Line();
            frame.CallMember(self, var::Log, qfl::Real(1));
            frame.Line();
            qfl::SetBuiltin(self, builtin::keyboard_string, qfl::Text(""));
        }
        else if (qfl::Truth(frame.Call(fn::keyboard_check_pressed, qfl::Real(kDebugConsoleVkUp))))
            qfl::SetBuiltin(self, builtin::keyboard_string, qfl::Get(self, var::mPrevCommand));
        frame.Line();
        qfl::Set(
            qfl::ToObject(frame.Call(fn::ds_list_find_value, qfl::Get(self, var::mTextQueue), qfl::Real(0))),
            var::text, qfl::GetBuiltin(self, builtin::keyboard_string));
    }
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Update);
}

// Draw End
// if (mDebugDraw) {
//     var n = ds_list_size(mDebugDrawObjs);
//     for (var i = 0; i < n; i++) {
//         var target = mDebugDrawObjs[| i];
//         if (instance_exists(target)) target.OnDebugDraw();
//     }
// }
void game::qfl_Object_o_DebugConsole_Draw_73(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Draw_73, self, other);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mDebugDraw))) return;
    const RValue targets = qfl::Get(self, var::mDebugDrawObjs);
    frame.Line();
    const RValue n = frame.Call(fn::ds_list_size, targets);
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        frame.Line();
        const RValue target = frame.Call(fn::ds_list_find_value, targets, i);
        frame.Line();
        if (qfl::Truth(frame.Call(fn::instance_exists, target))) frame.CallMember(target, var::OnDebugDraw);
    }
}

// Draw GUI End
// var n = ds_list_size(mScreenLogs), pins = ds_list_size(mScreenLogsPinNames);
// draw_set_font(fnt_console); draw_set_halign(fa_left); draw_set_valign(fa_top);
// for (var i = 0; i < n; i++) {
//     var c = i < pins ? c_red : c_white;
//     var line = i < pins ? mScreenLogsPinNames[| i] + ": " + mScreenLogs[| i] : mScreenLogs[| i];
//     draw_text_color(5, 30 + 14 * i, line, c, c, c, c, 1);
// }
// if (mActive) {
//     var w = display_get_gui_width(), h = display_get_gui_height();
//     draw_rectangle_color(0, h, w, h - 110, 0x640000, 0x640000, 0x640000, 0x640000, false);
//     draw_set_halign(fa_left); draw_set_valign(fa_bottom);
//     for (var i = 0; i < ds_list_size(mTextQueue); i++) {
//         var e = mTextQueue[| i];
//         draw_text_color(5, h - 5 - 18 * i, e.text, e.color, e.color, e.color, e.color, e.alpha);
//     }
// }
void game::qfl_Object_o_DebugConsole_Draw_75(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Draw_75, self, other);
    const RValue logs = qfl::Get(self, var::mScreenLogs);
    const RValue names = qfl::Get(self, var::mScreenLogsPinNames);
    frame.Line();
    const RValue n = frame.Call(fn::ds_list_size, logs);
    const RValue pins = frame.Call(fn::ds_list_size, names);
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_console.Ref());
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    for (RValue i = qfl::Real(0); qfl::Less(i, n); i += 1)
    {
        frame.Line();
        const bool pinned = qfl::Less(i, pins);
        const RValue c = qfl::Real(pinned ? kDebugConsoleRed : kDebugConsoleWhite);
        frame.Line();
        const RValue entry = frame.Call(fn::ds_list_find_value, logs, i);
        const RValue line =
            pinned ? frame.Call(fn::ds_list_find_value, names, i) + qfl::Text(": ") + entry : entry;
        frame.Line();
        frame.Call(fn::draw_text_color, qfl::Real(5), qfl::Real(30) + i * 14, line, c, c, c, c, qfl::Real(1));
    }
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mActive))) return;
    frame.Line();
    const RValue w = frame.Call(fn::display_get_gui_width);
    const RValue h = frame.Call(fn::display_get_gui_height);
    frame.Line();
    const RValue band = qfl::Real(kDebugConsoleBand);
    frame.Call(fn::draw_rectangle_color, qfl::Real(0), h, w, h - 110, band, band, band, band,
               qfl::Bool(false));
    frame.Line();
    frame.Call(fn::draw_set_halign, qfl::Real(0));
    frame.Call(fn::draw_set_valign, qfl::Real(2));
    const RValue queue = qfl::Get(self, var::mTextQueue);
    for (RValue i = qfl::Real(0); qfl::Less(i, frame.Call(fn::ds_list_size, queue)); i += 1)
    {
        frame.Line();
        const RValue e = frame.Call(fn::ds_list_find_value, queue, i);
        frame.Line();
        const RValue c = qfl::Get(e, var::color);
        frame.Call(fn::draw_text_color, qfl::Real(5), h - 5 - i * 18, qfl::Get(e, var::text), c, c, c, c,
                   qfl::Get(e, var::alpha));
    }
}

// Destroy
// ds_list_destroy(mTextQueue);
// mDebugCommands.Destroy();
// mDebugCommands = undefined;
// ds_list_destroy(mDebugDrawObjs); ds_list_destroy(mScreenLogsPinNames); ds_list_destroy(mScreenLogs);
// ds_map_destroy(mCommands);
void game::qfl_Object_o_DebugConsole_Destroy_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DebugConsole_Destroy_0, self, other);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mTextQueue));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mDebugCommands), var::Destroy);
    frame.Line();
    qfl::Set(self, var::mDebugCommands, qfl::Undefined());
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mDebugDrawObjs));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mScreenLogsPinNames));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mScreenLogs));
    frame.Line();
    frame.Call(fn::ds_map_destroy, qfl::Get(self, var::mCommands));
}
