// scripts/ButtonConfigState: the touch button layout editor over the controls screen. Five sliders
// edit the layout record of the current screen mode (button height, arrow and jump offsets, size,
// the gap between the arrows); every frame the record follows the sliders and the buttons follow
// the record. Translucent rectangles mark the zone and the jump button and turn red while the two
// overlap, and "select" does not close the editor then. Closing writes both layout files.
#include "../Game.h"
#include "SettingsFrame.h"

namespace
{
// The sliders with the record field each edits and the range member giving its values.
struct LayoutEditorSlider
{
    const qfl::MemberName* slider;
    const qfl::MemberName* field;
    const qfl::MemberName* range;
};

// The order of creation, loading and the per-frame update: Y, arrow X, jump X, size, space.
const LayoutEditorSlider* LayoutEditorSliders()
{
    using namespace game;
    static const LayoutEditorSlider sliders[] = {
        {&var::mBtnYSlider, &var::buttonYOffset, &var::BTN_OFFSETY_RANGE},
        {&var::mBtnArrowXSlider, &var::buttonArrowXOffset, &var::BTN_OFFSETX_RANGE},
        {&var::mBtnJumpXSlider, &var::buttonJumpXOffset, &var::BTN_OFFSETX_RANGE},
        {&var::mBtnSizeSlider, &var::buttonSize, &var::BTN_SIZE_RANGE},
        {&var::mBtnSpaceSlider, &var::buttonSpace, &var::BTN_SPACE_RANGE},
    };
    return sliders;
}
constexpr int kLayoutEditorSliderCount = 5;

RValue LayoutEditor_Bound(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& range, int32_t i)
{
    return frame.Call(game::fn::array_get, qfl::Get(self, range), qfl::Real(i));
}

RValue LayoutEditor_Current(qfl::Frame& frame)
{
    using namespace game;
    return frame.CallMember(qfl::Global(glob::buttonConfigManager), var::GetConfig);
}

// [low, high]
RValue LayoutEditor_Range(qfl::Frame& frame, double low, double high)
{
    const RValue range = frame.Call(game::fn::array_create, qfl::Real(2));
    frame.Call(game::fn::array_set, range, qfl::Real(0), qfl::Real(low));
    frame.Call(game::fn::array_set, range, qfl::Real(1), qfl::Real(high));
    return range;
}

// The element's corner as a pair: GetMinPt() or GetMaxPt().
RValue LayoutEditor_Corner(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& owner, bool far)
{
    using namespace game;
    return frame.CallMember(qfl::Get(self, owner), far ? var::GetMaxPt : var::GetMinPt);
}

RValue LayoutEditor_Coord(qfl::Frame& frame, const RValue& pair, int32_t i)
{
    return frame.Call(game::fn::array_get, pair, qfl::Real(i));
}

// draw_rectangle_color(x1, y1, x2, y2, colour, colour, colour, colour, false)
void LayoutEditor_Fill(qfl::Frame& frame, const RValue& x1, const RValue& y1, const RValue& x2,
                       const RValue& y2, const RValue& colour)
{
    frame.Call(game::fn::draw_rectangle_color, x1, y1, x2, y2, colour, colour, colour, colour, qfl::Bool(false));
}

// init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
void LayoutEditor_LayOut(qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    frame.Call(qfl_Script_init_basic_buttons, qfl::Get(self, var::mLeftButton), qfl::Get(self, var::mRightButton),
               qfl::Get(self, var::mJumpButton), qfl::Get(self, var::mMovementZone));
}

// mLeftButton.tint = colour; mRightButton.tint = colour;
void LayoutEditor_TintArrows(QFLObject* self, double colour)
{
    using namespace game;
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton})
    {
        const RValue held = qfl::Get(self, *member);
        if (!qfl::IsUndefined(held)) qfl::Set(qfl::ToObject(held), var::tint, qfl::Real(colour));
    }
}

bool LayoutEditor_Sliding(qfl::Frame& frame, QFLObject* self, const qfl::MemberName& slider)
{
    return qfl::Truth(frame.CallMember(qfl::Get(self, slider), game::var::IsSliding));
}
} // namespace

// function ButtonConfigState(_leftButton = undefined, _rightButton = undefined, _jumpButton = undefined,
//                            _movementZone = undefined) : GameState() constructor {
//     ... (the methods below)
//     mLeftButton = _leftButton; mRightButton = _rightButton; mJumpButton = _jumpButton;
//     mMovementZone = _movementZone;
//     mBtnYSlider = new UISlider(); mBtnYSlider.hAnchor = 1; mBtnYSlider.vAnchor = 1; mBtnYSlider.offset = [0, -130];
//     (likewise mBtnArrowXSlider at -90, mBtnJumpXSlider at -50, mBtnSizeSlider at -10, mBtnSpaceSlider at 30)
//     BTN_OFFSETX_RANGE = -4; BTN_OFFSETY_RANGE = -4; BTN_SIZE_RANGE = -4; BTN_SPACE_RANGE = -4;
//     if (is_tate_mode()) {
//         BTN_OFFSETY_RANGE = [0, 80]; BTN_OFFSETX_RANGE = [-30, 80]; BTN_SIZE_RANGE = [1, 2]; BTN_SPACE_RANGE = [0, 10];
//     } else {
//         BTN_OFFSETY_RANGE = [-20, 22]; BTN_OFFSETX_RANGE = [-30, 30]; BTN_SIZE_RANGE = [0.6, 1.5]; BTN_SPACE_RANGE = [0, 10];
//     }
//     mElapsed = 0;
// }
RValue* game::qfl_Script_ButtonConfigState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                           RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ButtonConfigState, self, other, result, argc, args);
    cls::ButtonConfigState.PrologueFrom(cls::GameState, self, other);
    frame.Line();
    qfl::Set(self, var::mLeftButton, frame.Arg(0));
    qfl::Set(self, var::mRightButton, frame.Arg(1));
    qfl::Set(self, var::mJumpButton, frame.Arg(2));
    frame.Line();
    qfl::Set(self, var::mMovementZone, frame.Arg(3));
    const LayoutEditorSlider* sliders = LayoutEditorSliders();
    for (int i = 0; i < kLayoutEditorSliderCount; ++i)
    {
        frame.Line();
        const RValue slider = frame.New(cls::UISlider);
        qfl::Set(self, *sliders[i].slider, slider);
        QFLObject* made = qfl::ToObject(slider);
        qfl::Set(made, var::hAnchor, qfl::Real(1));
        qfl::Set(made, var::vAnchor, qfl::Real(1));
        qfl::Set(made, var::offset, LayoutEditor_Range(frame, 0, -130 + 40 * i));
    }
    frame.Line();
    for (const qfl::MemberName* range :
         {&var::BTN_OFFSETX_RANGE, &var::BTN_OFFSETY_RANGE, &var::BTN_SIZE_RANGE, &var::BTN_SPACE_RANGE})
        qfl::Set(self, *range, qfl::Real(-4));
    frame.Line();
    const bool tate = qfl::Truth(frame.Call(qfl_Script_is_tate_mode));
    qfl::Set(self, var::BTN_OFFSETY_RANGE, tate ? LayoutEditor_Range(frame, 0, 80) : LayoutEditor_Range(frame, -20, 22));
    qfl::Set(self, var::BTN_OFFSETX_RANGE, tate ? LayoutEditor_Range(frame, -30, 80) : LayoutEditor_Range(frame, -30, 30));
    qfl::Set(self, var::BTN_SIZE_RANGE, tate ? LayoutEditor_Range(frame, 1, 2) : LayoutEditor_Range(frame, 0.6, 1.5));
    qfl::Set(self, var::BTN_SPACE_RANGE, LayoutEditor_Range(frame, 0, 10));
    frame.Line();
    qfl::Set(self, var::mElapsed, qfl::Real(0));
    return frame.Return();
}

// static OnEnter = function() {
//     reset_button_margin(mMovementZone, mJumpButton);
//     mLeftButton.tint = 8421504; mRightButton.tint = 8421504;
//     mBtnYSlider.mProgress = (buttonConfigManager.GetConfig().buttonYOffset - BTN_OFFSETY_RANGE[0]) /
//                             (BTN_OFFSETY_RANGE[1] - BTN_OFFSETY_RANGE[0]);
//     mBtnYSlider.mProgress = clamp(mBtnYSlider.mProgress, 0, 1);
//     mBtnYSlider.Update(); mBtnYSlider.PostUpdate();
//     (likewise arrow X, jump X, size and space)
// }
RValue* game::qfl_Script_OnEnter_40_anon_40_100_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEnter_40_anon_40_100_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(qfl_Script_reset_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    frame.Line();
    LayoutEditor_TintArrows(self, 8421504);
    const LayoutEditorSlider* sliders = LayoutEditorSliders();
    for (int i = 0; i < kLayoutEditorSliderCount; ++i)
    {
        frame.Line();
        const RValue low = LayoutEditor_Bound(frame, self, *sliders[i].range, 0);
        const RValue high = LayoutEditor_Bound(frame, self, *sliders[i].range, 1);
        const RValue value = qfl::Get(LayoutEditor_Current(frame), *sliders[i].field);
        const RValue slider = qfl::Get(self, *sliders[i].slider);
        QFLObject* knob = qfl::ToObject(slider);
        qfl::Set(knob, var::mProgress, (value - low) / (high - low));
        qfl::Set(knob, var::mProgress,
                 frame.Call(fn::clamp, qfl::Get(knob, var::mProgress), qfl::Real(0), qfl::Real(1)));
        frame.CallMember(slider, var::Update);
        frame.CallMember(slider, var::PostUpdate);
    }
    return frame.Return();
}

// static OnUpdate = function(_dt) {
//     mBtnYSlider.Update(); mBtnYSlider.PostUpdate();
//     (likewise arrow X, jump X, size and space)
//     mJumpButton.Update();
//     var sliding = mBtnSpaceSlider.IsSliding() || mBtnSizeSlider.IsSliding();
//     if (!sliding && inputManager.CheckButtonPressed("select")) {
//         if (AreButtonsOverlapping()) trigger_event(34, -4);
//         else { gameStateManager.PopState(); trigger_event(33, -4); return; }
//     } else if (inputManager.CheckButtonPressed("quit")) {
//         gameStateManager.PopState(); trigger_event(34, -4); return;
//     }
//     mElapsed += dt2;
//     buttonConfigManager.GetConfig().buttonYOffset = map_range(0, 1, BTN_OFFSETY_RANGE[0], BTN_OFFSETY_RANGE[1], mBtnYSlider.mProgress);
//     buttonConfigManager.GetConfig().buttonSize = map_range(0, 1, BTN_SIZE_RANGE[0], BTN_SIZE_RANGE[1], mBtnSizeSlider.mProgress);
//     buttonConfigManager.GetConfig().buttonArrowXOffset = map_range(0, 1, BTN_OFFSETX_RANGE[0], BTN_OFFSETX_RANGE[1], mBtnArrowXSlider.mProgress);
//     buttonConfigManager.GetConfig().buttonJumpXOffset = map_range(0, 1, BTN_OFFSETX_RANGE[0], BTN_OFFSETX_RANGE[1], mBtnJumpXSlider.mProgress);
//     buttonConfigManager.GetConfig().buttonSpace = map_range(0, 1, BTN_SPACE_RANGE[0], BTN_SPACE_RANGE[1], mBtnSpaceSlider.mProgress);
//     init_basic_buttons(mLeftButton, mRightButton, mJumpButton, mMovementZone);
// }
// The frame that closes the editor ends with the pop: its exit has written both files, and a Y or X
// slider dragged in that frame must not change the layout in memory after them.
RValue* game::qfl_Script_OnUpdate_40_anon_40_200_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnUpdate_40_anon_40_200_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    const LayoutEditorSlider* sliders = LayoutEditorSliders();
    for (int i = 0; i < kLayoutEditorSliderCount; ++i)
    {
        frame.Line();
        const RValue slider = qfl::Get(self, *sliders[i].slider);
        frame.CallMember(slider, var::Update);
        frame.CallMember(slider, var::PostUpdate);
    }
    frame.Line();
    const RValue jump = qfl::Get(self, var::mJumpButton);
    if (!qfl::IsUndefined(jump)) frame.CallMember(jump, var::Update);
    frame.Line();
    const bool sliding =
        LayoutEditor_Sliding(frame, self, var::mBtnSpaceSlider) || LayoutEditor_Sliding(frame, self, var::mBtnSizeSlider);
    const RValue states = qfl::Global(glob::gameStateManager);
    frame.Line();
    if (!sliding && settingsframe::Pressed(frame, qfl::Literal<"select">()))
    {
        if (qfl::Truth(frame.CallMember(self, var::AreButtonsOverlapping)))
            settingsframe::Post(frame, game::evt::kBack);
        else
        {
            frame.CallMember(states, var::PopState);
            settingsframe::Post(frame, game::evt::kConfirm);
            return frame.Return();
        }
    }
    else if (settingsframe::Pressed(frame, qfl::Literal<"quit">()))
    {
        frame.CallMember(states, var::PopState);
        settingsframe::Post(frame, game::evt::kBack);
        return frame.Return();
    }
    frame.Line();
    settingsframe::AddElapsed(frame, self);
    // Written in the order Y, size, arrow X, jump X, space. A value inside its range whose own
    // position is the knob's stays as it is: mapping the position back (0 over [-20, 22] gives
    // 20/42 and then -3.55e-15) would change a value nobody touched.
    for (int i : {0, 3, 1, 2, 4})
    {
        frame.Line();
        const RValue progress = qfl::Get(qfl::Get(self, *sliders[i].slider), var::mProgress);
        const RValue low = LayoutEditor_Bound(frame, self, *sliders[i].range, 0);
        const RValue high = LayoutEditor_Bound(frame, self, *sliders[i].range, 1);
        QFLObject* record = qfl::ToObject(LayoutEditor_Current(frame));
        const RValue held = qfl::Get(record, *sliders[i].field);
        if (held.IsNumber() && !qfl::Less(held, low) && !qfl::Greater(held, high) &&
            qfl::Equal((held - low) / (high - low), progress))
            continue;
        const RValue value =
            frame.Call(qfl_Script_map_range, qfl::Real(0), qfl::Real(1), low, high, progress);
        qfl::Set(record, *sliders[i].field, value);
    }
    frame.Line();
    LayoutEditor_LayOut(frame, self);
    return frame.Return();
}

// static AreButtonsOverlapping = function() {
//     var zoneMin = mMovementZone.GetMinPt(), zoneMax = mMovementZone.GetMaxPt();
//     var jumpMin = mJumpButton.GetMinPt(), jumpMax = mJumpButton.GetMaxPt();
//     return rectangle_in_rectangle(zoneMin[0], zoneMin[1], zoneMax[0], zoneMax[1],
//                                   jumpMin[0], jumpMin[1], jumpMax[0], jumpMax[1]);
// }
RValue* game::qfl_Script_AreButtonsOverlapping_40_anon_40_300_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_AreButtonsOverlapping_40_anon_40_300_40_ButtonConfigState_40_ButtonConfigState, self, other,
        result, argc, args);
    if (qfl::IsUndefined(qfl::Get(self, var::mMovementZone)) || qfl::IsUndefined(qfl::Get(self, var::mJumpButton)))
        return frame.Return(qfl::Real(0));
    frame.Line();
    const RValue zoneMin = LayoutEditor_Corner(frame, self, var::mMovementZone, false);
    const RValue zoneMax = LayoutEditor_Corner(frame, self, var::mMovementZone, true);
    const RValue jumpMin = LayoutEditor_Corner(frame, self, var::mJumpButton, false);
    const RValue jumpMax = LayoutEditor_Corner(frame, self, var::mJumpButton, true);
    frame.Line();
    return frame.Return(frame.Call(fn::rectangle_in_rectangle, LayoutEditor_Coord(frame, zoneMin, 0),
                                   LayoutEditor_Coord(frame, zoneMin, 1), LayoutEditor_Coord(frame, zoneMax, 0),
                                   LayoutEditor_Coord(frame, zoneMax, 1), LayoutEditor_Coord(frame, jumpMin, 0),
                                   LayoutEditor_Coord(frame, jumpMin, 1), LayoutEditor_Coord(frame, jumpMax, 0),
                                   LayoutEditor_Coord(frame, jumpMax, 1)));
}

// static OnExit = function() {
//     buttonConfigManager.SaveConfig();
//     mLeftButton.tint = 16777215; mRightButton.tint = 16777215;
//     adjust_button_margin(mMovementZone, mJumpButton);
// }
RValue* game::qfl_Script_OnExit_40_anon_40_400_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnExit_40_anon_40_400_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    frame.Line();
    frame.CallMember(qfl::Global(glob::buttonConfigManager), var::SaveConfig);
    frame.Line();
    LayoutEditor_TintArrows(self, 16777215);
    frame.Line();
    frame.Call(qfl_Script_adjust_button_margin, qfl::Get(self, var::mMovementZone), qfl::Get(self, var::mJumpButton));
    return frame.Return();
}

// static OnPause = function() {}
RValue* game::qfl_Script_OnPause_40_anon_40_500_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnPause_40_anon_40_500_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnResume = function() {}
RValue* game::qfl_Script_OnResume_40_anon_40_600_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnResume_40_anon_40_600_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    return frame.Return();
}

// static OnEvent = function(evt) { sfxManager.OnEvent(evt); titleMusicManager.OnEvent(evt); }
RValue* game::qfl_Script_OnEvent_40_anon_40_700_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnEvent_40_anon_40_700_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    const RValue& message = frame.Arg(0);
    settingsframe::Forward(frame, message);
    return frame.Return();
}

// static OnDraw = function() {
//     gpu_set_blendmode_ext_sepalpha(5, 6, 5, 11);
//     draw_set_alpha(cos(5 * mElapsed) * 0.1 + 0.25 + 0.1);
//     var colour = AreButtonsOverlapping() ? 227 : 14935011;
//     var zoneMin = mMovementZone.GetMinPt(), zoneMax = mMovementZone.GetMaxPt();
//     var mid = (zoneMin[0] + zoneMax[0]) * 0.5;
//     draw_rectangle_color(zoneMin[0], zoneMin[1], mid, zoneMax[1], colour, colour, colour, colour, false);
//     draw_rectangle_color(mid + 1, zoneMin[1], zoneMax[0], zoneMax[1], colour, colour, colour, colour, false);
//     var jumpMin = mJumpButton.GetMinPt(), jumpMax = mJumpButton.GetMaxPt();
//     draw_rectangle_color(jumpMin[0], jumpMin[1], jumpMax[0], jumpMax[1], colour, colour, colour, colour, false);
//     draw_set_alpha(1);
//     mLeftButton.Draw(); mRightButton.Draw(); mJumpButton.Draw();
//     draw_set_font_localized(); draw_set_halign(1); draw_set_valign(0);
//     draw_outline_text_localized(mBtnYSlider.x + 0.5 * sin(10 * mElapsed + 0), mBtnYSlider.y - 18 +
//         0.5 * sin(5 * mElapsed + 0), get_text("button_y"), 0.5, 14935011, 2, 1710618, undefined);
//     (likewise size "button_size" 2/1, arrow X "button_arrow_x" 1.5/1.5, jump X "button_jump_x" 1.25/1.25,
//      space "button_space" 2.23/2.5)
//     mBtnArrowXSlider.Draw(); mBtnJumpXSlider.Draw(); mBtnYSlider.Draw(); mBtnSizeSlider.Draw(); mBtnSpaceSlider.Draw();
// }
RValue* game::qfl_Script_OnDraw_40_anon_40_800_40_ButtonConfigState_40_ButtonConfigState(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_OnDraw_40_anon_40_800_40_ButtonConfigState_40_ButtonConfigState, self,
                           other, result, argc, args);
    const RValue elapsed = qfl::Get(self, var::mElapsed);
    frame.Line();
    frame.Call(fn::gpu_set_blendmode_ext_sepalpha, qfl::Real(5), qfl::Real(6), qfl::Real(5), qfl::Real(11));
    frame.Line();
    frame.Call(fn::draw_set_alpha, frame.Call(fn::cos, elapsed * 5) * 0.1 + 0.25 + 0.1);
    const bool zoneAndJump =
        !qfl::IsUndefined(qfl::Get(self, var::mMovementZone)) && !qfl::IsUndefined(qfl::Get(self, var::mJumpButton));
    if (zoneAndJump)
    {
        frame.Line();
        const RValue colour =
            qfl::Real(qfl::Truth(frame.CallMember(self, var::AreButtonsOverlapping)) ? 227 : 14935011);
        frame.Line();
        const RValue zoneMin = LayoutEditor_Corner(frame, self, var::mMovementZone, false);
        const RValue zoneMax = LayoutEditor_Corner(frame, self, var::mMovementZone, true);
        frame.Line();
        const RValue mid = (LayoutEditor_Coord(frame, zoneMin, 0) + LayoutEditor_Coord(frame, zoneMax, 0)) * 0.5;
        frame.Line();
        LayoutEditor_Fill(frame, LayoutEditor_Coord(frame, zoneMin, 0), LayoutEditor_Coord(frame, zoneMin, 1), mid,
                          LayoutEditor_Coord(frame, zoneMax, 1), colour);
        frame.Line();
        LayoutEditor_Fill(frame, mid + 1, LayoutEditor_Coord(frame, zoneMin, 1), LayoutEditor_Coord(frame, zoneMax, 0),
                          LayoutEditor_Coord(frame, zoneMax, 1), colour);
        frame.Line();
        const RValue jumpMin = LayoutEditor_Corner(frame, self, var::mJumpButton, false);
        const RValue jumpMax = LayoutEditor_Corner(frame, self, var::mJumpButton, true);
        frame.Line();
        LayoutEditor_Fill(frame, LayoutEditor_Coord(frame, jumpMin, 0), LayoutEditor_Coord(frame, jumpMin, 1),
                          LayoutEditor_Coord(frame, jumpMax, 0), LayoutEditor_Coord(frame, jumpMax, 1), colour);
    }
    frame.Line();
    frame.Call(fn::draw_set_alpha, qfl::Real(1));
    frame.Line();
    for (const qfl::MemberName* member : {&var::mLeftButton, &var::mRightButton, &var::mJumpButton})
    {
        const RValue button = qfl::Get(self, *member);
        if (!qfl::IsUndefined(button)) frame.CallMember(button, var::Draw);
    }
    frame.Line();
    frame.Call(qfl_Script_draw_set_font_localized);
    frame.Call(fn::draw_set_halign, qfl::Real(1));
    frame.Call(fn::draw_set_valign, qfl::Real(0));
    struct Label
    {
        const qfl::MemberName* slider;
        const char* key;
        double a, b;
    };
    const Label labels[] = {
        {&var::mBtnYSlider, "button_y", 0, 0},
        {&var::mBtnSizeSlider, "button_size", 2, 1},
        {&var::mBtnArrowXSlider, "button_arrow_x", 1.5, 1.5},
        {&var::mBtnJumpXSlider, "button_jump_x", 1.25, 1.25},
        {&var::mBtnSpaceSlider, "button_space", 2.23, 2.5},
    };
    for (const Label& label : labels)
    {
        frame.Line();
        const RValue slider = qfl::Get(self, *label.slider);
        frame.Call(qfl_Script_draw_outline_text_localized,
                   qfl::Get(slider, var::x) + frame.Call(fn::sin, elapsed * 10 + label.a) * 0.5,
                   qfl::Get(slider, var::y) - 18 + frame.Call(fn::sin, elapsed * 5 + label.b) * 0.5,
                   frame.Call(qfl_Script_get_text, qfl::Text(label.key)), qfl::Real(0.5), qfl::Real(14935011),
                   qfl::Real(2), qfl::Real(1710618), qfl::Undefined());
    }
    for (const qfl::MemberName* slider : {&var::mBtnArrowXSlider, &var::mBtnJumpXSlider, &var::mBtnYSlider,
                                          &var::mBtnSizeSlider, &var::mBtnSpaceSlider})
    {
        frame.Line();
        frame.CallMember(qfl::Get(self, *slider), var::Draw);
    }
    return frame.Return();
}

// scripts/ButtonConfigState (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_ButtonConfigState(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_ButtonConfigState, self, other, result, argc, args);
    return frame.Return();
}
