// objects/o_DesktopButtonPromptHandler: the desktop builds' key and controller hints at the bottom
// of the screen. It picks the hints of the screen on top of the state stack, shows them for the
// keyboard or for a controller (the last one used: a key press switches to the keyboard, a used
// controller back), and the set of controller images that fits the connected controller. The game
// manager's Draw calls its Draw each frame.
#include "../Game.h"

#include <initializer_list>
#include <utility>

namespace
{
RValue PromptHandler_Manager()
{
    return qfl::Global(game::glob::inputManager);
}

// A prompt of the handler: new UIButtonPrompt(mButtonSprite, "") with its scales, outline and anchors.
RValue PromptHandler_Prompt(const qfl::Frame& frame, QFLObject* self, double hAnchor, double ox, double oy)
{
    using namespace game;
    const RValue prompt = frame.New(cls::UIButtonPrompt, qfl::Get(self, var::mButtonSprite), qfl::Text(""));
    QFLObject* p = qfl::ToObject(prompt);
    qfl::Set(p, var::mSpriteScale, qfl::Real(0.5));
    qfl::Set(p, var::mTextScale, qfl::Real(0.4));
    qfl::Set(p, var::mOutlineOffset, qfl::Real(1));
    qfl::Set(p, var::hAnchor, qfl::Real(hAnchor));
    qfl::Set(p, var::vAnchor, qfl::Real(2));
    const RValue offset = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, offset, qfl::Real(0), qfl::Real(ox));
    frame.Call(fn::array_set, offset, qfl::Real(1), qfl::Real(oy));
    qfl::Set(p, var::offset, offset);
    return prompt;
}

// prompts[index], with mCornerPrompts for undefined prompts.
QFLObject* PromptHandler_Pick(const qfl::Frame& frame, QFLObject* self, const RValue& index,
                              const RValue& prompts)
{
    const RValue list = qfl::IsUndefined(prompts) ? qfl::Get(self, game::var::mCornerPrompts) : prompts;
    return qfl::ToObject(frame.Call(game::fn::array_get, list, index));
}

// instance_exists(o_Steamworks) && o_Steamworks.IsOnSteamDeck()
bool PromptHandler_OnSteamDeck(const qfl::Frame& frame)
{
    using namespace game;
    if (!qfl::Truth(frame.Call(fn::instance_exists, obj::o_Steamworks.Ref()))) return false;
    const RValue steam = frame.Call(fn::instance_find, obj::o_Steamworks.Ref(), qfl::Real(0));
    return qfl::Truth(frame.CallMember(steam, var::IsOnSteamDeck));
}

bool PromptHandler_IsAny(const RValue& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (qfl::Equal(name, qfl::Text(n))) return true;
    return false;
}

// self.DrawDetails(index, get_text(key), imageIndex, keyText, prompts)
void PromptHandler_Details(const qfl::Frame& frame, QFLObject* self, double index, const char* key,
                           double imageIndex, const char* keyText, const RValue& prompts = qfl::Undefined())
{
    using namespace game;
    frame.CallMember(qfl::Object(self), var::DrawDetails, qfl::Real(index),
                     frame.Call(qfl_Script_get_text, qfl::Text(key)), qfl::Real(imageIndex),
                     qfl::Text(keyText), prompts);
}
} // namespace

// Create
// mMode = inputManager.IsGamepadConnected() ? 0 : 1;
// mButtonSprite = spr_pad_buttons;
// mCenterPrompt = [new UIButtonPrompt(mButtonSprite, "")];
// <mCenterPrompt[0]: mSpriteScale 0.5, mTextScale 0.4, mOutlineOffset 1, hAnchor 1, vAnchor 2, offset [0,
// 50]> mCornerPrompts = [new UIButtonPrompt(mButtonSprite, ""), new UIButtonPrompt(mButtonSprite, "")]; for
// (var i = 0; i < 2; i++)
//     <mCornerPrompts[i]: mSpriteScale 0.5, mTextScale 0.4, mOutlineOffset 1, hAnchor 2, vAnchor 2,
//      offset [5, 10 + 15 * i]>
// DrawGamepadDetails = method(id, ...); DrawKeyboardDetails = method(id, ...);
// DrawDetails = method(id, ...); Draw = method(id, ...);
void game::qfl_Object_o_DesktopButtonPromptHandler_Create_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DesktopButtonPromptHandler_Create_0, self, other);
    frame.Line();
    const bool connected = qfl::Truth(frame.CallMember(PromptHandler_Manager(), var::IsGamepadConnected));
    qfl::Set(self, var::mMode, qfl::Real(connected ? 0 : 1));
    frame.Line();
    qfl::Set(self, var::mButtonSprite, spr::spr_pad_buttons.Ref());
    frame.Line();
    const RValue center = frame.Call(fn::array_create, qfl::Real(1));
    frame.Call(fn::array_set, center, qfl::Real(0), PromptHandler_Prompt(frame, self, 1, 0, 50));
    qfl::Set(self, var::mCenterPrompt, center);
    frame.Line();
    const RValue corner = frame.Call(fn::array_create, qfl::Real(2));
    for (int32_t i = 0; i < 2; ++i)
        frame.Call(fn::array_set, corner, qfl::Real(i), PromptHandler_Prompt(frame, self, 2, 5, 10 + 15 * i));
    qfl::Set(self, var::mCornerPrompts, corner);
    frame.Line();
    const std::pair<const qfl::MemberName*, CompiledScriptFunction> methods[] = {
        {&var::DrawGamepadDetails, qfl_Script_o_DesktopButtonPromptHandler_DrawGamepadDetails},
        {&var::DrawKeyboardDetails, qfl_Script_o_DesktopButtonPromptHandler_DrawKeyboardDetails},
        {&var::DrawDetails, qfl_Script_o_DesktopButtonPromptHandler_DrawDetails},
        {&var::Draw, qfl_Script_o_DesktopButtonPromptHandler_Draw}};
    for (const auto& [member, function] : methods)
    {
        RValue method;
        qfl::MakeMethod(&method, function, self);
        qfl::Set(self, *member, method);
    }
}

// function(index, text, imageIndex, prompts) {
//     if (prompts == undefined) prompts = mCornerPrompts;
//     var prompt = prompts[index];
//     prompt.mText = text; prompt.mSprite = mButtonSprite; prompt.mSpriteImgIndex = imageIndex;
//     prompt.Update(); prompt.Draw();
// }
RValue* game::qfl_Script_o_DesktopButtonPromptHandler_DrawGamepadDetails(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DesktopButtonPromptHandler_DrawGamepadDetails, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* prompt = PromptHandler_Pick(frame, self, frame.Arg(0), frame.Arg(3));
    frame.Line();
    qfl::Set(prompt, var::mText, frame.Arg(1));
    qfl::Set(prompt, var::mSprite, qfl::Get(self, var::mButtonSprite));
    qfl::Set(prompt, var::mSpriteImgIndex, frame.Arg(2));
    frame.Line();
    frame.CallMember(qfl::Object(prompt), var::Update);
    frame.CallMember(qfl::Object(prompt), var::Draw);
    return frame.Return();
}

// function(index, text, keyText, prompts) {
//     if (prompts == undefined) prompts = mCornerPrompts;
//     var prompt = prompts[index];
//     prompt.mText = string("{0} [{1}]", text, keyText); prompt.mSprite = undefined;
//     prompt.Update(); prompt.Draw();
// }
RValue* game::qfl_Script_o_DesktopButtonPromptHandler_DrawKeyboardDetails(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DesktopButtonPromptHandler_DrawKeyboardDetails, self, other,
                           result, argc, args);
    frame.Line();
    QFLObject* prompt = PromptHandler_Pick(frame, self, frame.Arg(0), frame.Arg(3));
    frame.Line();
    qfl::Set(prompt, var::mText, frame.Call(fn::string, qfl::Text("{0} [{1}]"), frame.Arg(1), frame.Arg(2)));
    qfl::Set(prompt, var::mSprite, qfl::Undefined());
    frame.Line();
    frame.CallMember(qfl::Object(prompt), var::Update);
    frame.CallMember(qfl::Object(prompt), var::Draw);
    return frame.Return();
}

// function(index, text, imageIndex, keyText, prompts) {
//     if (mMode == 0) DrawGamepadDetails(index, text, imageIndex, prompts);
//     else if (mMode == 1) DrawKeyboardDetails(index, text, keyText, prompts);
// }
RValue* game::qfl_Script_o_DesktopButtonPromptHandler_DrawDetails(QFLObject* self, QFLObject* other,
                                                                  RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DesktopButtonPromptHandler_DrawDetails, self, other, result,
                           argc, args);
    const RValue& mode = qfl::Get(self, var::mMode);
    frame.Line();
    if (qfl::Equal(mode, qfl::Real(0)))
        frame.CallMember(qfl::Object(self), var::DrawGamepadDetails, frame.Arg(0), frame.Arg(1), frame.Arg(2),
                         frame.Arg(4));
    else if (qfl::Equal(mode, qfl::Real(1)))
        frame.CallMember(qfl::Object(self), var::DrawKeyboardDetails, frame.Arg(0), frame.Arg(1),
                         frame.Arg(3), frame.Arg(4));
    return frame.Return();
}

// function() {
//     var states = gameStateManager.mStates;
//     var count = ds_list_size(states);
//     if (count == 0) return;
//     var top = instanceof(states[| count - 1]);
//     var bottom = instanceof(states[| 0]);
//     if (top == "TransitInState" || top == "TransitOutState" || top == "CharacterUnlockState"
//         || top == "RotodiscUnlockState" || top == "BackgroundUnlockState") return;
//     if (top == "MenuState") DrawDetails(0, get_text("confirm"), 0, "SPACE");
//     else if (top == "Tutorial2State" || top == "Tutorial3State")
//         DrawDetails(0, get_text("jump"), 0, "SPACE / W / UP", mCenterPrompt);
//     else if (top == "SteamLeaderboardState") DrawDetails(0, get_text("back"), 1, "ESC");
//     else if (top == "CharacterSelectState" || top == "RotodiscSelectState" || top ==
//     "BackgroundSelectState") {
//         DrawDetails(0, get_text("include_in_random"), 2, "TAB");
//         DrawDetails(1, get_text("confirm"), 0, "SPACE");
//     } else if (bottom == "MenuState") {
//         DrawDetails(0, get_text("back"), 1, "ESC");
//         DrawDetails(1, get_text("confirm"), 0, "SPACE");
//     } else if (bottom == "TitleState" && states[| 0].mShowTitle)
//         DrawDetails(0, get_text("start_game"), 0, "SPACE", mCenterPrompt);
// }
// An empty stack (between a last pop and the next push) has no screen to hint at.
RValue* game::qfl_Script_o_DesktopButtonPromptHandler_Draw(QFLObject* self, QFLObject* other, RValue* result,
                                                           int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_o_DesktopButtonPromptHandler_Draw, self, other, result, argc,
                           args);
    frame.Line();
    const RValue states = qfl::Get(qfl::Global(glob::gameStateManager), var::mStates);
    const RValue count = frame.Call(fn::ds_list_size, states);
    if (qfl::Equal(count, qfl::Real(0))) return frame.Return();
    frame.Line();
    const RValue first = frame.Call(fn::ds_list_find_value, states, qfl::Real(0));
    const RValue top = frame.Call(fn:: instanceof, frame.Call(fn::ds_list_find_value, states, count - 1));
    const RValue bottom = frame.Call(fn:: instanceof, first);
    frame.Line();
    if (PromptHandler_IsAny(top, {"TransitInState", "TransitOutState", "CharacterUnlockState",
                                  "RotodiscUnlockState", "BackgroundUnlockState"}))
        return frame.Return();
    frame.Line();
    const RValue center = qfl::Get(self, var::mCenterPrompt);
    if (PromptHandler_IsAny(top, {"MenuState"}))
        PromptHandler_Details(frame, self, 0, "confirm", 0, "SPACE");
    else if (PromptHandler_IsAny(top, {"Tutorial2State", "Tutorial3State"}))
        PromptHandler_Details(frame, self, 0, "jump", 0, "SPACE / W / UP", center);
    else if (PromptHandler_IsAny(top, {"SteamLeaderboardState"}))
        PromptHandler_Details(frame, self, 0, "back", 1, "ESC");
    else if (PromptHandler_IsAny(top,
                                 {"CharacterSelectState", "RotodiscSelectState", "BackgroundSelectState"}))
    {
        PromptHandler_Details(frame, self, 0, "include_in_random", 2, "TAB");
        PromptHandler_Details(frame, self, 1, "confirm", 0, "SPACE");
    }
    else if (PromptHandler_IsAny(bottom, {"MenuState"}))
    {
        PromptHandler_Details(frame, self, 0, "back", 1, "ESC");
        PromptHandler_Details(frame, self, 1, "confirm", 0, "SPACE");
    }
    else if (PromptHandler_IsAny(bottom, {"TitleState"}) && qfl::Truth(qfl::Get(first, var::mShowTitle)))
        PromptHandler_Details(frame, self, 0, "start_game", 0, "SPACE", center);
    return frame.Return();
}

// Step
// if (!inputManager.IsGamepadConnected()) return;
// var id = inputManager.GetGamepadID(0);
// var used = (id >= 0 && gamepad_button_check(id, gp_face1)) || gamepad_button_check(id, gp_face2)
//     || gamepad_button_check(id, gp_face3) || gamepad_button_check(id, gp_face4)
//     || gamepad_button_check(id, gp_padl) || gamepad_button_check(id, gp_padr)
//     || gamepad_button_check(id, gp_padu) || gamepad_button_check(id, gp_padd)
//     || abs(inputManager.GetJoystickValue()[0]) > 0.3 || inputManager.GetHatValue() != 0;
// if (used) mMode = 0;
// if (string_pos("xinput", string_lower(gamepad_get_description(id))) > 0) mButtonSprite =
// spr_pad_buttons_xinput; else if (is_targeting_steam() && instance_exists(o_Steamworks) &&
// o_Steamworks.IsOnSteamDeck())
//     mButtonSprite = spr_pad_buttons_xinput;
// else mButtonSprite = spr_pad_buttons;
// A store build whose store object is missing counts as not on the handheld instead of stopping.
void game::qfl_Object_o_DesktopButtonPromptHandler_Step_0(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DesktopButtonPromptHandler_Step_0, self, other);
    const RValue manager = PromptHandler_Manager();
    frame.Line();
    if (!qfl::Truth(frame.CallMember(manager, var::IsGamepadConnected))) return;
    frame.Line();
    const RValue id = frame.CallMember(manager, var::GetGamepadID, qfl::Real(0));
    frame.Line();
    auto held = [&](double button)
    { return qfl::Truth(frame.Call(fn::gamepad_button_check, id, qfl::Real(button))); };
    bool used = qfl::GreaterEqual(id, qfl::Real(0)) && held(32769);
    for (const double button : {32770.0, 32771.0, 32772.0, 32783.0, 32784.0, 32781.0, 32782.0})
        used = used || held(button);
    if (!used)
    {
        const RValue stick = frame.CallMember(manager, var::GetJoystickValue);
        used =
            qfl::Greater(frame.Call(fn::abs, frame.Call(fn::array_get, stick, qfl::Real(0))), qfl::Real(0.3));
    }
    if (!used) used = qfl::NotEqual(frame.CallMember(manager, var::GetHatValue), qfl::Real(0));
    frame.Line();
    if (used) qfl::Set(self, var::mMode, qfl::Real(0));
    frame.Line();
    const RValue description = frame.Call(fn::string_lower, frame.Call(fn::gamepad_get_description, id));
    if (qfl::Greater(frame.Call(fn::string_pos, qfl::Text("xinput"), description), qfl::Real(0)))
        qfl::Set(self, var::mButtonSprite, spr::spr_pad_buttons_xinput.Ref());
    else if (qfl::Truth(frame.Call(qfl_Script_is_targeting_steam)) && PromptHandler_OnSteamDeck(frame))
        qfl::Set(self, var::mButtonSprite, spr::spr_pad_buttons_xinput.Ref());
    else
        qfl::Set(self, var::mButtonSprite, spr::spr_pad_buttons.Ref());
}

// Other 4 (room start)
// if (room == title) mMode = inputManager.IsGamepadConnected() ? 0 : 1;
void game::qfl_Object_o_DesktopButtonPromptHandler_Other_4(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DesktopButtonPromptHandler_Other_4, self, other);
    frame.Line();
    if (!qfl::Equal(qfl::GetBuiltin(self, builtin::room), rm::title.Ref())) return;
    const bool connected = qfl::Truth(frame.CallMember(PromptHandler_Manager(), var::IsGamepadConnected));
    qfl::Set(self, var::mMode, qfl::Real(connected ? 0 : 1));
}

// Key press (any key)
// mMode = 1;
void game::qfl_Object_o_DesktopButtonPromptHandler_KeyPress_1(QFLObject* self, QFLObject* other)
{
    qfl::EventFrame frame(info::qfl_Object_o_DesktopButtonPromptHandler_KeyPress_1, self, other);
    frame.Line();
    qfl::Set(self, var::mMode, qfl::Real(1));
}
