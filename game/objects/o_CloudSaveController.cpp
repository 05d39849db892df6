// objects/o_CloudSaveController: the persistent object that keeps the save record and the player's
// cloud copy in step through its cloud-save handler. Half a second after a successful sign-in it
// fetches the cloud copy; after every local save (85) it uploads the record; when the copy has come
// (86) it upgrades it, merges it into the record and writes save.dat without a new upload. While a
// fetch runs it draws a turning ring of dots at the view's top-left corner; after a failed fetch the
// main menu shows an error icon there, and a tap on it opens the error panel (CloudErrorState),
// which the next tap closes. While cloud saving is off nothing is fetched, uploaded or merged.
#include "../Game.h"
#include "../scripts/RemoveOwnState.h"

namespace
{
// Whether the top state is the main menu.
bool CloudController_MenuOnTop(const qfl::Frame& frame)
{
    using namespace game;
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue n = frame.Call(fn::ds_list_size, states);
    if (!qfl::Greater(n, qfl::Real(0))) return false;
    return qfl::Equal(qfl::Get(frame.Call(fn::ds_list_find_value, states, n - 1), var::mName),
                      qfl::Literal<"MenuState">());
}

// mAutheticated && saveData.cloudSave
bool CloudController_Saving(QFLObject* self)
{
    using namespace game;
    return qfl::Truth(qfl::Get(self, var::mAutheticated)) &&
           qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::cloudSave));
}

void CloudController_Bind(QFLObject* self, const qfl::MemberName& member, CompiledScriptFunction function)
{
    RValue method;
    qfl::MakeMethod(&method, function, self);
    qfl::Set(self, member, method);
}

// Whether pointer `device`'s left button went down in this frame.
bool CloudController_Pressed(const qfl::Frame& frame, const RValue& device)
{
    return qfl::Truth(frame.Call(game::fn::device_mouse_check_button_pressed, device, qfl::Real(1)));
}
} // namespace

// Create
// mCloudSaveHandler = undefined; mAutheticated = false; mAnimElapsed = 0; mShowLoading = false;
// mShowLoadingDuration = 0; mShowingError = false; mErrorT = 0; mHasError = false; mErrorMsg = "";
// mCloudSaveLoaded = false; mClosingError = false; mErrorState = undefined;
// ShowLoadingIndicator = method(id, o_CloudSaveController_ShowLoadingIndicator);
// ShowErrorMessage = method(id, o_CloudSaveController_ShowErrorMessage);
// HideErrorMessage = method(id, o_CloudSaveController_HideErrorMessage);
// mCloudSaveHandler = new IOSCloudSave();
// OnEvent = method(id, o_CloudSaveController_OnEvent);
// message_bus_subscribe(id);
void game::qfl_Object_o_CloudSaveController_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CloudSaveController_Create_0, self, other);
    frame.Line();
    qfl::Set(self, var::mCloudSaveHandler, qfl::Undefined());
    qfl::Set(self, var::mAutheticated, qfl::Bool(false));
    qfl::Set(self, var::mAnimElapsed, qfl::Real(0));
    qfl::Set(self, var::mShowLoading, qfl::Bool(false));
    qfl::Set(self, var::mShowLoadingDuration, qfl::Real(0));
    qfl::Set(self, var::mShowingError, qfl::Bool(false));
    qfl::Set(self, var::mErrorT, qfl::Real(0));
    qfl::Set(self, var::mHasError, qfl::Bool(false));
    qfl::Set(self, var::mErrorMsg, qfl::Text(""));
    qfl::Set(self, var::mCloudSaveLoaded, qfl::Bool(false));
    qfl::Set(self, var::mClosingError, qfl::Bool(false));
    qfl::Set(self, var::mErrorState, qfl::Undefined());
    frame.Line();
    CloudController_Bind(self, var::ShowLoadingIndicator,
                         qfl_Script_o_CloudSaveController_ShowLoadingIndicator);
    CloudController_Bind(self, var::ShowErrorMessage, qfl_Script_o_CloudSaveController_ShowErrorMessage);
    CloudController_Bind(self, var::HideErrorMessage, qfl_Script_o_CloudSaveController_HideErrorMessage);
    frame.Line();
    qfl::Set(self, var::mCloudSaveHandler, frame.New(cls::IOSCloudSave));
    frame.Line();
    CloudController_Bind(self, var::OnEvent, qfl_Script_o_CloudSaveController_OnEvent);
    frame.Line();
    frame.Call(qfl_Script_message_bus_subscribe, qfl::GetBuiltin(self, builtin::id));
}

// Step
// var left = get_screen_left(), top = get_screen_top();
// if (mHasError && !mShowingError) {
//     if (<the main menu is on top>) for (var i = 0; i < 10; i++) {
//         if (point_in_rectangle(device_mouse_x_ext(i), device_mouse_y_ext(i), left, top, left + 30, top +
//         30)
//             && device_mouse_check_button_pressed(i, mb_left)) { ShowErrorMessage(); break; }
//     }
// } else if (mShowingError && !mClosingError) {
//     for (var i = 0; i < 10; i++) if (device_mouse_check_button_pressed(i, mb_left)) { HideErrorMessage();
//     break; }
// }
// The icon's square is the view's top-left corner, where the icon is drawn, and it answers only on
// the main menu, the one screen that shows the icon. Presses while the panel closes change nothing.
void game::qfl_Object_o_CloudSaveController_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CloudSaveController_Step_0, self, other);
    frame.Line();
    const RValue left = frame.Call(qfl_Script_get_screen_left);
    const RValue top = frame.Call(qfl_Script_get_screen_top);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mHasError)) && !qfl::Truth(qfl::Get(self, var::mShowingError)))
    {
        if (!CloudController_MenuOnTop(frame)) return;
        for (int32_t i = 0; i < 10; ++i)
        {
            const RValue device = qfl::Real(i);
            frame.Line();
            if (qfl::Truth(frame.Call(
                    fn::point_in_rectangle, frame.Call(qfl_Script_device_mouse_x_ext, device),
                    frame.Call(qfl_Script_device_mouse_y_ext, device), left, top, left + 30, top + 30)) &&
                CloudController_Pressed(frame, device))
            {
                frame.CallMember(self, var::ShowErrorMessage);
                break;
            }
        }
    }
    else if (qfl::Truth(qfl::Get(self, var::mShowingError)) &&
             !qfl::Truth(qfl::Get(self, var::mClosingError)))
    {
        for (int32_t i = 0; i < 10; ++i)
        {
            frame.Line();
            if (!CloudController_Pressed(frame, qfl::Real(i))) continue;
            frame.CallMember(self, var::HideErrorMessage);
            break;
        }
    }
}

// Asynchronous social event
// if (mCloudSaveHandler != undefined) mCloudSaveHandler.OnAsyncEvent(async_load);
void game::qfl_Object_o_CloudSaveController_Other_70(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CloudSaveController_Other_70, self, other);
    frame.Line();
    const RValue handler = qfl::Get(self, var::mCloudSaveHandler);
    if (!qfl::IsUndefined(handler))
        frame.CallMember(handler, var::OnAsyncEvent, qfl::GetBuiltin(self, builtin::async_load));
}

// Draw End
// if (mShowLoading || mShowLoadingDuration > 0) {
//     mAnimElapsed += dt2; mShowLoadingDuration -= dt2;
//     var offset = is_rendering_in_mfi_controller_mode() && get_mfi_controller_screen_display_mode() == 1 ?
//     10 : 0; var cx = get_screen_left() + 15 + offset, cy = get_screen_top() + 15 + offset; for (var i = 0;
//     i < 8; i++) {
//         var angle = mAnimElapsed * -180 + i * 45;
//         draw_sprite_ext(spr_ring_dot, 0, cx + lengthdir_x(6, angle), cy + lengthdir_y(6, angle), 1, 1, 0,
//         c_white, 1);
//     }
// }
// if (<the main menu is on top> && mHasError) {
//     if (!mShowingError) draw_sprite_ext(spr_error_icon, 0, get_screen_left() + 8, get_screen_top() + 8, 1,
//     1, 0, c_white, 1); else draw_cloud_error_panel(id, 10 + get_offset_y());
// }
void game::qfl_Object_o_CloudSaveController_Draw_73(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_CloudSaveController_Draw_73, self, other);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mShowLoading)) ||
        qfl::Greater(qfl::Get(self, var::mShowLoadingDuration), qfl::Real(0)))
    {
        frame.Line();
        qfl::Set(self, var::mAnimElapsed, qfl::Get(self, var::mAnimElapsed) + qfl::Global(glob::dt2));
        qfl::Set(self, var::mShowLoadingDuration,
                 qfl::Get(self, var::mShowLoadingDuration) - qfl::Global(glob::dt2));
        frame.Line();
        const bool shifted =
            qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)) &&
            qfl::Equal(frame.Call(qfl_Script_get_mfi_controller_screen_display_mode), qfl::Real(1));
        const double offset = shifted ? 10 : 0;
        const RValue cx = frame.Call(qfl_Script_get_screen_left) + (15 + offset);
        const RValue cy = frame.Call(qfl_Script_get_screen_top) + (15 + offset);
        for (int32_t i = 0; i < 8; ++i)
        {
            frame.Line();
            const RValue angle = qfl::Get(self, var::mAnimElapsed) * -180 + i * 45.0;
            frame.Call(fn::draw_sprite_ext, spr::spr_ring_dot.Ref(), qfl::Real(0),
                       cx + frame.Call(fn::lengthdir_x, qfl::Real(6), angle),
                       cy + frame.Call(fn::lengthdir_y, qfl::Real(6), angle), qfl::Real(1), qfl::Real(1),
                       qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
        }
    }
    frame.Line();
    if (!CloudController_MenuOnTop(frame) || !qfl::Truth(qfl::Get(self, var::mHasError))) return;
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::mShowingError)))
        frame.Call(fn::draw_sprite_ext, spr::spr_error_icon.Ref(), qfl::Real(0),
                   frame.Call(qfl_Script_get_screen_left) + 8, frame.Call(qfl_Script_get_screen_top) + 8,
                   qfl::Real(1), qfl::Real(1), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    else
        frame.Call(qfl_Script_draw_cloud_error_panel, qfl::GetBuiltin(self, builtin::id),
                   frame.Call(qfl_Script_get_offset_y) + 10);
}

// function() { mShowLoadingDuration = 1; mShowLoading = true; }
RValue* game::qfl_Script_o_CloudSaveController_ShowLoadingIndicator(QFLObject* self, QFLObject* other,
                                                                    RValue* result, int32_t argc,
                                                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_ShowLoadingIndicator, self, other, result,
                           argc, args);
    frame.Line();
    qfl::Set(self, var::mShowLoadingDuration, qfl::Real(1));
    qfl::Set(self, var::mShowLoading, qfl::Bool(true));
    return frame.Return();
}

// function() {
//     mShowingError = true;
//     DoTween(id, EaseOutCubic, 0, 0.35, "mErrorT", 0, 1);
//     mErrorState = new CloudErrorState();
//     gameStateManager.PushState(mErrorState);
// }
RValue* game::qfl_Script_o_CloudSaveController_ShowErrorMessage(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_ShowErrorMessage, self, other, result, argc,
                           args);
    frame.Line();
    qfl::Set(self, var::mShowingError, qfl::Bool(true));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutCubic, nullptr);
    frame.Call(qfl_Script_DoTween, qfl::GetBuiltin(self, builtin::id), ease, qfl::Real(0), qfl::Real(0.35),
               qfl::Text("mErrorT"), qfl::Real(0), qfl::Real(1));
    frame.Line();
    qfl::Set(self, var::mErrorState, frame.New(cls::CloudErrorState));
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PushState, qfl::Get(self, var::mErrorState));
    return frame.Return();
}

// function() {
//     if (mClosingError) return;
//     mClosingError = true;
//     DoTween(id, EaseOutCubic, 0, 0.25, "mErrorT", mErrorT, 0, o_CloudSaveController_ErrorClosed);
// }
RValue* game::qfl_Script_o_CloudSaveController_HideErrorMessage(QFLObject* self, QFLObject* other,
                                                                RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_HideErrorMessage, self, other, result, argc,
                           args);
    frame.Line();
    if (qfl::Truth(qfl::Get(self, var::mClosingError))) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mClosingError, qfl::Bool(true));
    frame.Line();
    RValue ease;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutCubic, nullptr);
    RValue closed;
    qfl::MakeMethod(&closed, qfl_Script_o_CloudSaveController_ErrorClosed, self);
    frame.Call(qfl_Script_DoTween, qfl::GetBuiltin(self, builtin::id), ease, qfl::Real(0), qfl::Real(0.25),
               qfl::Text("mErrorT"), qfl::Get(self, var::mErrorT), qfl::Real(0), closed);
    return frame.Return();
}

// function() {
//     mShowingError = false;
//     mClosingError = false;
//     <the error panel takes itself off the stack by identity (RemoveOwnState.h)>;
//     mErrorState = undefined;
// }
// Only the panel goes: a state pushed over it, or the screen beneath it, stays where it is.
RValue* game::qfl_Script_o_CloudSaveController_ErrorClosed(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_ErrorClosed, self, other, result, argc,
                           args);
    frame.Line();
    qfl::Set(self, var::mShowingError, qfl::Bool(false));
    qfl::Set(self, var::mClosingError, qfl::Bool(false));
    frame.Line();
    QFLObject* panel = qfl::ToObject(qfl::Get(self, var::mErrorState));
    if (panel != nullptr) gamestate::RemoveOwnState(frame, panel);
    frame.Line();
    qfl::Set(self, var::mErrorState, qfl::Undefined());
    return frame.Return();
}

// function() { if (saveData.cloudSave) { mCloudSaveHandler.FetchSaveData(); ShowLoadingIndicator(); } }
RValue* game::qfl_Script_o_CloudSaveController_DelayedFetch(QFLObject* self, QFLObject* other, RValue* result,
                                                            int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_DelayedFetch, self, other, result, argc,
                           args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(qfl::Global(glob::saveData), var::cloudSave))) return frame.Return();
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mCloudSaveHandler), var::FetchSaveData);
    frame.Line();
    frame.CallMember(self, var::ShowLoadingIndicator);
    return frame.Return();
}

// function(message) {
//     if (mCloudSaveHandler == undefined) return;
//     var p = message.parameters;
//     var saving = mAutheticated && saveData.cloudSave;
//     switch (message.evt) {
//     case 61:
//         if (is_struct(p) && p.success) {
//             DoTween(id, EaseLinear, 0.5, 0, "x", x, x, o_CloudSaveController_DelayedFetch);
//             mAutheticated = true;
//             show_debug_message(">>>AUTHETICATION SUCCEEDED. Fetching data from cloud.");
//         } else show_debug_message(">>>ERROR: AUTHETICATION ERROR. Not ready to fetch data from cloud.");
//         break;
//     case 87: if (saving) { show_debug_message(">>>GLOBAL_EVENTS.FETCH_CLOUD_SAVE_GAME");
//              mCloudSaveHandler.FetchSaveData(); ShowLoadingIndicator(); } break;
//     case 85: if (saving) { show_debug_message(">>>GLOBAL_EVENTS.SAVE_GAME");
//     mCloudSaveHandler.SaveGame(saveData); } break; case 86:
//         if (saving) {
//             show_debug_message(">>>GLOBAL_EVENTS.LOAD_SAVE_GAME_FROM_CLOUD");
//             var copy = mCloudSaveHandler.GetSaveGame();
//             if (is_struct(copy)) {
//                 HandleSaveDataVersionUpgrade(copy);
//                 if (should_overwritten_savedata(copy, saveData)) { overwrite_savedata(copy, saveData);
//                 saveData.SaveToFile(false); } mCloudSaveLoaded = true;
//             }
//         }
//         mShowLoading = false;
//         break;
//     case 88: mShowLoading = false; break;
//     case 89: mShowLoading = false; mHasError = true; mErrorMsg = p.msg; mShowLoadingDuration = 0; break;
//     }
// }
// A fetch's end (86, 88, 89) always ends the ring, also when cloud saving was switched off while it
// ran (86 then merges nothing).
RValue* game::qfl_Script_o_CloudSaveController_OnEvent(QFLObject* self, QFLObject* other, RValue* result,
                                                       int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_CloudSaveController_OnEvent, self, other, result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    const RValue handler = qfl::Get(self, var::mCloudSaveHandler);
    if (qfl::IsUndefined(handler)) return frame.Return();
    frame.Line();
    const RValue p = qfl::Get(message, var::parameters);
    const bool saving = CloudController_Saving(self);
    const RValue save = qfl::Global(glob::saveData);
    frame.Line();
    switch (qfl::Match(qfl::Get(message, var::evt), qfl::Real(61), qfl::Real(87), qfl::Real(85),
                       qfl::Real(86), qfl::Real(88), qfl::Real(89)))
    {
        case 0:
        {
            frame.Line();
            const bool signedIn =
                qfl::Truth(frame.Call(fn::is_struct, p)) && qfl::Truth(qfl::Get(p, var::success));
            if (!signedIn)
            {
                frame.Call(fn::show_debug_message,
                           qfl::Text(">>>ERROR: AUTHETICATION ERROR. Not ready to fetch data from cloud."));
                break;
            }
            frame.Line();
            RValue ease;
            qfl::MakeMethod(&ease, qfl_Script_EaseLinear, nullptr);
            RValue fetch;
            qfl::MakeMethod(&fetch, qfl_Script_o_CloudSaveController_DelayedFetch, self);
            const RValue x = qfl::GetBuiltin(self, builtin::x);
            frame.Call(qfl_Script_DoTween, qfl::GetBuiltin(self, builtin::id), ease, qfl::Real(0.5),
                       qfl::Real(0), qfl::Text("x"), x, x, fetch);
            frame.Line();
            qfl::Set(self, var::mAutheticated, qfl::Bool(true));
            frame.Call(fn::show_debug_message,
                       qfl::Text(">>>AUTHETICATION SUCCEEDED. Fetching data from cloud."));
            break;
        }
        case 1:
            frame.Line();
            if (!saving) break;
            frame.Call(fn::show_debug_message, qfl::Text(">>>GLOBAL_EVENTS.FETCH_CLOUD_SAVE_GAME"));
            frame.CallMember(handler, var::FetchSaveData);
            frame.CallMember(self, var::ShowLoadingIndicator);
            break;
        case 2:
            frame.Line();
            if (!saving) break;
            frame.Call(fn::show_debug_message, qfl::Text(">>>GLOBAL_EVENTS.SAVE_GAME"));
            frame.CallMember(handler, var::SaveGame, save);
            break;
        case 3:
        {
            frame.Line();
            if (saving)
            {
                frame.Call(fn::show_debug_message, qfl::Text(">>>GLOBAL_EVENTS.LOAD_SAVE_GAME_FROM_CLOUD"));
                const RValue copy = frame.CallMember(handler, var::GetSaveGame);
                frame.Line();
                if (qfl::Truth(frame.Call(fn::is_struct, copy)))
                {
                    frame.Call(qfl_Script_HandleSaveDataVersionUpgrade, copy);
                    frame.Line();
                    if (qfl::Truth(frame.Call(qfl_Script_should_overwritten_savedata, copy, save)))
                    {
                        frame.Call(qfl_Script_overwrite_savedata, copy, save);
                        frame.CallMember(save, var::SaveToFile, qfl::Bool(false));
                    }
                    qfl::Set(self, var::mCloudSaveLoaded, qfl::Bool(true));
                }
            }
            frame.Line();
            qfl::Set(self, var::mShowLoading, qfl::Bool(false));
            break;
        }
        case 4:
            frame.Line();
            qfl::Set(self, var::mShowLoading, qfl::Bool(false));
            break;
        case 5:
            frame.Line();
            qfl::Set(self, var::mShowLoading, qfl::Bool(false));
            qfl::Set(self, var::mHasError, qfl::Bool(true));
            qfl::Set(self, var::mErrorMsg,
                     qfl::Truth(frame.Call(fn::is_struct, p)) ? qfl::Get(p, var::msg) : qfl::Text(""));
            qfl::Set(self, var::mShowLoadingDuration, qfl::Real(0));
            break;
        default:
            break;
    }
    return frame.Return();
}
