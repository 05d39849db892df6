// scripts/CreditsState: the credits screen over the main menu: the lines of "credits.txt" ("*"
// lines as yellow headings), then the names of "testers.txt" in a new shuffled order each visit,
// scrolled upwards without end inside a 180 x 215 box that is rendered at three times its size into
// a surface and drawn scaled down. A missing file counts as an empty one. Only the entries that meet
// the surface are drawn; the surface clips the rest anyway. The screen leaves the stack once only,
// and its lists and surface are released when it exits.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kCredits_HeadingColour = 16245355; // 0xF7E26B, red-green-blue
constexpr double kCredits_BodyColour = 13421020;    // 0xCCC9DC, red-green-blue
constexpr double kCredits_BoxWidth = 180;
constexpr double kCredits_RenderScale = 3;
constexpr double kCredits_LinePitch = 12;
constexpr double kCredits_TextScale = 0.35;
constexpr double kCredits_Outline = 1;

RValue CreditsState_Layout(const qfl::Frame& frame, const char* name)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::uiLayoutConfigManager), var::GetValue, qfl::Text(name));
}

bool CreditsState_Pressed(const qfl::Frame& frame, const char* button)
{
    using namespace game;
    return qfl::Truth(frame.CallMember(qfl::Global(glob::inputManager), var::CheckButtonPressed, qfl::Text(button)));
}

bool CreditsState_Leaving(QFLObject* self)
{
    return qfl::Truth(qfl::Get(self, game::var::mLeaving));
}

// var file = file_text_open_read(name);
// if (file != -1) { while (!file_text_eof(file)) <each line>; file_text_close(file); }
// A file that does not open (its failure is already on the console) reads as an empty one.
template <typename EachLine>
void CreditsState_ReadLines(const qfl::Frame& frame, const char* name, EachLine eachLine)
{
    using namespace game;
    const RValue file = frame.Call(fn::file_text_open_read, qfl::Text(name));
    if (qfl::Equal(file, qfl::Real(-1))) return;
    while (!qfl::Truth(frame.Call(fn::file_text_eof, file)))
        eachLine(frame.Call(fn::file_text_readln, file));
    frame.Call(fn::file_text_close, file);
}
} // namespace

// function CreditsState(_leftButton, _rightButton, _jumpButton, _movementZone, _menuRevozor)
//     : GameState() constructor {
//     ... (the methods below)
//     mMenuRevozor = _menuRevozor;
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mLines = ds_list_create(); mColor = ds_list_create();
//     mStartY = 0;
//     mUIContainer = new SelectableOptionsContainer(160, 20);
//     mUIContainer.vAnchor = 1;
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     mUIContainer.offset = [uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX"),
//                            72 + uiLayoutConfigManager.GetValue("CreditsStateOffsetY")];
//     mIsElementsTweenedIn = false;
//     mCreditSurface = noone;
//     mSurfaceHeight = 215;
//     mCreditsOffset = mSurfaceHeight - 10;
//     mLeaving = false;
// }
RValue* game::qfl_Script_CreditsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CreditsState, self, other, result, argc, args);
    cls::CreditsState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mMenuRevozor, frame.Arg(4));
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    frame.Line();
    qfl::Set(self, var::mLines, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mColor, frame.Call(fn::ds_list_create));
    frame.Line();
    qfl::Set(self, var::mStartY, qfl::Real(0));
    frame.Line();
    const RValue container = frame.New(cls::SelectableOptionsContainer, qfl::Real(160), qfl::Real(20));
    qfl::Set(self, var::mUIContainer, container);
    QFLObject* box = qfl::ToObject(container);
    frame.Line();
    qfl::Set(box, var::vAnchor, qfl::Real(1));
    frame.Line();
    qfl::Set(box, var::hAnchor, CreditsState_Layout(frame, "ModeSelectionStateHAnchor"));
    frame.Line();
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), CreditsState_Layout(frame, "ModeSelectionStateOffsetX"));
    frame.Call(fn::array_set, offset, qfl::Real(1), CreditsState_Layout(frame, "CreditsStateOffsetY") + 72);
    qfl::Set(box, var::offset, offset);
    frame.Line();
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(false));
    frame.Line();
    qfl::Set(self, var::mCreditSurface, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::mSurfaceHeight, qfl::Real(215));
    frame.Line();
    qfl::Set(self, var::mCreditsOffset, qfl::Get(self, var::mSurfaceHeight) - 10);
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(false));
    return frame.Return();
}

// static OnEnter = function() {
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     var testers = ds_list_create();
//     <each line of "testers.txt">: ds_list_add(testers, line);
//     ds_list_shuffle(testers);
//     <each line of "credits.txt">:
//         if (string_char_at(line, 1) == "*") {
//             ds_list_add(mLines, string_delete(line, 1, 1)); ds_list_add(mColor, qf_color(0xF7E26B));
//         } else { ds_list_add(mLines, line); ds_list_add(mColor, qf_color(0xCCC9DC)); }
//     for (var i = 0; i < ds_list_size(testers); i++) {
//         ds_list_add(mLines, testers[| i]); ds_list_add(mColor, qf_color(0xCCC9DC));
//     }
//     ds_list_destroy(testers);
//     DoTween(self, EaseOutBack, 0, 0.2, "mStartY", 24, 12, method(self, CreditsState_OnTweenedIn));
//     mUIContainer.AddOption(get_text("back"), method(self, CreditsState_OnBack));
//     mUIContainer.Update();
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    const RValue testers = frame.Call(fn::ds_list_create);
    CreditsState_ReadLines(frame, "testers.txt",
                           [&](const RValue& line) { frame.Call(fn::ds_list_add, testers, line); });
    frame.Call(fn::ds_list_shuffle, testers);
    frame.Line();
    const RValue lines = qfl::Get(self, var::mLines);
    const RValue colours = qfl::Get(self, var::mColor);
    const RValue heading = frame.Call(qfl_Script_qf_color, qfl::Real(kCredits_HeadingColour));
    const RValue body = frame.Call(qfl_Script_qf_color, qfl::Real(kCredits_BodyColour));
    CreditsState_ReadLines(frame, "credits.txt",
                           [&](const RValue& line)
                           {
                               if (qfl::Equal(frame.Call(fn::string_char_at, line, qfl::Real(1)), qfl::Text("*")))
                               {
                                   frame.Call(fn::ds_list_add, lines,
                                              frame.Call(fn::string_delete, line, qfl::Real(1), qfl::Real(1)));
                                   frame.Call(fn::ds_list_add, colours, heading);
                               }
                               else
                               {
                                   frame.Call(fn::ds_list_add, lines, line);
                                   frame.Call(fn::ds_list_add, colours, body);
                               }
                           });
    frame.Line();
    const double testerCount = gametext::Num(frame.Call(fn::ds_list_size, testers));
    for (double i = 0; i < testerCount; ++i)
    {
        frame.Call(fn::ds_list_add, lines, frame.Call(fn::ds_list_find_value, testers, qfl::Real(i)));
        frame.Call(fn::ds_list_add, colours, body);
    }
    frame.Call(fn::ds_list_destroy, testers);
    frame.Line();
    RValue ease, onFinish;
    qfl::MakeMethod(&ease, qfl_Script_EaseOutBack, nullptr);
    qfl::MakeMethod(&onFinish, qfl_Script_CreditsState_OnTweenedIn, self);
    frame.Call(qfl_Script_DoTween, qfl::Object(self), ease, qfl::Real(0), qfl::Real(0.2), qfl::Text("mStartY"),
               qfl::Real(24), qfl::Real(12), onFinish);
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    RValue onBack;
    qfl::MakeMethod(&onBack, qfl_Script_CreditsState_OnBack, self);
    frame.CallMember(container, var::AddOption, frame.Call(qfl_Script_get_text, qfl::Text("back")), onBack);
    frame.Line();
    frame.CallMember(container, var::Update);
    return frame.Return();
}

// function() { mIsElementsTweenedIn = true; }
RValue* game::qfl_Script_CreditsState_OnTweenedIn(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                  RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CreditsState_OnTweenedIn, self, other, result, argc, args);
    frame.Line();
    qfl::Set(self, var::mIsElementsTweenedIn, qfl::Bool(true));
    return frame.Return();
}

// function() {
//     if (mLeaving) return;
//     trigger_event(34, undefined);
//     mLeaving = true;
//     gameStateManager.PopState();
// }
RValue* game::qfl_Script_CreditsState_OnBack(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_CreditsState_OnBack, self, other, result, argc, args);
    frame.Line();
    if (CreditsState_Leaving(self)) return frame.Return();
    frame.Line();
    frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Undefined());
    frame.Line();
    qfl::Set(self, var::mLeaving, qfl::Bool(true));
    frame.Line();
    frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     if (mLeaving) return;
//     mCreditsOffset -= dt * 32;
//     if (mCreditsOffset < -(ds_list_size(mLines) + 1) * 12) mCreditsOffset = mSurfaceHeight - 10;
//     update_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
//     mUIContainer.Update();
//     if (inputManager.CheckButtonPressed("select") && mIsElementsTweenedIn) mUIContainer.SelectCurrentOption();
//     if (mLeaving) return;
//     if (inputManager.CheckButtonPressed("quit")) {
//         mLeaving = true;
//         gameStateManager.PopState();
//         trigger_event(34, -4);
//         return;
//     }
//     titleMusicManager.Update();
// }
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    frame.Line();
    if (CreditsState_Leaving(self)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mCreditsOffset, qfl::Get(self, var::mCreditsOffset) - qfl::Global(glob::dt) * 32);
    frame.Line();
    const RValue count = frame.Call(fn::ds_list_size, qfl::Get(self, var::mLines));
    if (qfl::Less(qfl::Get(self, var::mCreditsOffset), (count + 1) * -kCredits_LinePitch))
        qfl::Set(self, var::mCreditsOffset, qfl::Get(self, var::mSurfaceHeight) - 10);
    frame.Line();
    frame.Call(qfl_Script_update_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.CallMember(container, var::Update);
    frame.Line();
    if (CreditsState_Pressed(frame, "select") && qfl::Truth(qfl::Get(self, var::mIsElementsTweenedIn)))
        frame.CallMember(container, var::SelectCurrentOption);
    frame.Line();
    if (CreditsState_Leaving(self)) return frame.Return();
    frame.Line();
    if (CreditsState_Pressed(frame, "quit"))
    {
        frame.Line();
        qfl::Set(self, var::mLeaving, qfl::Bool(true));
        frame.Line();
        frame.CallMember(qfl::Global(glob::gameStateManager), var::PopState);
        frame.Line();
        frame.Call(qfl_Script_trigger_event, qfl::Real(34), qfl::Real(-4));
        return frame.Return();
    }
    frame.Line();
    frame.CallMember(qfl::Global(glob::titleMusicManager), var::Update);
    return frame.Return();
}

// static OnExit = function() {
//     ds_list_destroy(mLines); ds_list_destroy(mColor);
//     if (surface_exists(mCreditSurface)) surface_free(mCreditSurface);
//     mCreditSurface = noone;
//     mUIContainer.Cleanup();
// }
// The lines, their colours, the surface and the option list are released with the screen.
RValue* game::qfl_Script_OnExit_40_anon_40_300_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_300_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mLines));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mColor));
    frame.Line();
    const RValue surface = qfl::Get(self, var::mCreditSurface);
    if (qfl::Truth(frame.Call(fn::surface_exists, surface))) frame.Call(fn::surface_free, surface);
    frame.Line();
    qfl::Set(self, var::mCreditSurface, qfl::Real(-4));
    frame.Line();
    frame.CallMember(qfl::Get(self, var::mUIContainer), var::Cleanup);
    return frame.Return();
}

// static OnEvent = function(message) {
//     sfxManager.OnEvent(message);
//     if (mMenuRevozor != undefined) mMenuRevozor.OnEvent(message);
// }
RValue* game::qfl_Script_OnEvent_40_anon_40_400_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_400_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    const RValue& message = frame.Arg(0);
    frame.Line();
    frame.CallMember(qfl::Global(glob::sfxManager), var::OnEvent, message);
    frame.Line();
    const RValue mascot = qfl::Get(self, var::mMenuRevozor);
    if (!qfl::IsUndefined(mascot)) frame.CallMember(mascot, var::OnEvent, message);
    return frame.Return();
}

// static OnDraw = function() {
//     var boxWidth = 180, scale = 3, pitch = 12, textScale = 0.35, outline = 1;
//     if (!surface_exists(mCreditSurface))
//         mCreditSurface = surface_create(boxWidth * scale, mSurfaceHeight * scale);
//     surface_set_target(mCreditSurface);
//     draw_clear_alpha(c_black, 0);
//     draw_set_font(fnt_main); draw_set_halign(fa_center); draw_set_valign(fa_top);
//     var surfaceHeight = mSurfaceHeight * scale, border = outline * scale + 1;
//     for (var i = 0; i < ds_list_size(mLines); i++) {
//         var yy = (mStartY + i * pitch + mCreditsOffset) * scale;
//         if (yy - border >= surfaceHeight) break;
//         if (yy < 0 && yy + string_height(mLines[| i]) * textScale * scale + border <= 0) continue;
//         draw_outline_text(boxWidth / 2 * scale, yy, mLines[| i], textScale * scale, mColor[| i],
//                           outline * scale, undefined, undefined);
//     }
//     surface_reset_target();
//     gpu_set_blendmode_ext_sepalpha(bm_src_alpha, bm_inv_src_alpha, bm_src_alpha, bm_src_alpha_sat);
//     shader_set(sh_Credits);
//     draw_surface_ext(mCreditSurface, mUIContainer.GetGlobalLeft() + mUIContainer.width * 0.5 - boxWidth / 2,
//                      get_offset_y(), 1 / scale, 1 / scale, 0, c_white, 1);
//     shader_reset();
//     if (!is_rendering_in_mfi_controller_mode()) draw_basic_buttons(mLeftButton, mRightButton, mJumpButton);
//     mUIContainer.Draw();
// }
// Entries go down the box in order, so the first one below the surface ends the walk; one above it
// is measured, so that a tall entry whose lower lines still reach into the box is drawn.
RValue* game::qfl_Script_OnDraw_40_anon_40_500_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_500_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(frame.Call(fn::surface_exists, qfl::Get(self, var::mCreditSurface))))
        qfl::Set(self, var::mCreditSurface,
                 frame.Call(fn::surface_create, qfl::Real(kCredits_BoxWidth * kCredits_RenderScale),
                            qfl::Get(self, var::mSurfaceHeight) * kCredits_RenderScale));
    const RValue surface = qfl::Get(self, var::mCreditSurface);
    frame.Line();
    frame.Call(fn::surface_set_target, surface);
    frame.Call(fn::draw_clear_alpha, qfl::Real(0), qfl::Real(0));
    frame.Line();
    frame.Call(fn::draw_set_font, fnt::fnt_main.Ref());
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    frame.Line();
    const RValue lines = qfl::Get(self, var::mLines);
    const RValue colours = qfl::Get(self, var::mColor);
    const double count = gametext::Num(frame.Call(fn::ds_list_size, lines));
    const double startY = gametext::Num(qfl::Get(self, var::mStartY));
    const double offset = gametext::Num(qfl::Get(self, var::mCreditsOffset));
    const double surfaceHeight = gametext::Num(qfl::Get(self, var::mSurfaceHeight)) * kCredits_RenderScale;
    const double border = kCredits_Outline * kCredits_RenderScale + 1;
    const double textScale = kCredits_TextScale * kCredits_RenderScale;
    for (double i = 0; i < count; ++i)
    {
        const double yy = (startY + i * kCredits_LinePitch + offset) * kCredits_RenderScale;
        if (yy - border >= surfaceHeight) break;
        const RValue text = frame.Call(fn::ds_list_find_value, lines, qfl::Real(i));
        if (yy < 0 && yy + gametext::Num(frame.Call(fn::string_height, text)) * textScale + border <= 0) continue;
        frame.Call(qfl_Script_draw_outline_text, qfl::Real(kCredits_BoxWidth / 2 * kCredits_RenderScale),
                   qfl::Real(yy), text, qfl::Real(textScale),
                   frame.Call(fn::ds_list_find_value, colours, qfl::Real(i)),
                   qfl::Real(kCredits_Outline * kCredits_RenderScale), qfl::Undefined(), qfl::Undefined());
    }
    frame.Line();
    frame.Call(fn::surface_reset_target);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.Call(fn::shader_set, sh::sh_Credits.Ref());
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Call(fn::draw_surface_ext, surface,
               frame.CallMember(container, var::GetGlobalLeft) + qfl::Get(container, var::width) * 0.5 -
                   kCredits_BoxWidth / 2,
               frame.Call(qfl_Script_get_offset_y), qfl::Real(1 / kCredits_RenderScale),
               qfl::Real(1 / kCredits_RenderScale), qfl::Real(0), qfl::Real(0xFFFFFF), qfl::Real(1));
    frame.Line();
    frame.Call(fn::shader_reset);
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_is_rendering_in_mfi_controller_mode)))
        frame.Call(qfl_Script_draw_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
                   qfl::Get(self, var::mJumpButton));
    frame.Line();
    frame.CallMember(container, var::Draw);
    return frame.Return();
}

// static OnResize = function() {
//     mUIContainer.hAnchor = uiLayoutConfigManager.GetValue("ModeSelectionStateHAnchor");
//     mUIContainer.offset[0] = uiLayoutConfigManager.GetValue("ModeSelectionStateOffsetX");
// }
RValue* game::qfl_Script_OnResize_40_anon_40_600_40_CreditsState_40_CreditsState(QFLObject* self, QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResize_40_anon_40_600_40_CreditsState_40_CreditsState, self, other,
                           result, argc, args);
    const RValue container = qfl::Get(self, var::mUIContainer);
    frame.Line();
    qfl::Set(qfl::ToObject(container), var::hAnchor, CreditsState_Layout(frame, "ModeSelectionStateHAnchor"));
    frame.Line();
    frame.Call(fn::array_set, qfl::Get(container, var::offset), qfl::Real(0),
               CreditsState_Layout(frame, "ModeSelectionStateOffsetX"));
    return frame.Return();
}

// scripts/CreditsState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_CreditsState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_CreditsState, self, other, result, argc, args);
    return frame.Return();
}
