// scripts/UIVerticalScrollBox: a container whose content pointer 0 drags up and down. The box eases
// its offset towards a target that follows the finger, throws the target on at the release, keeps a
// band of itself on screen, and cancels the held state of its buttons once the finger moves 3
// pixels or more in a frame. UIContainerTouchBehavior posts bus event 31 when a new press lands
// inside the container it watches.
#include "../Game.h"

#include "UIKit.h"

namespace
{
constexpr double kScrollBox_MouseLeft = 1;

// [x, y] of pointer 0 in game coordinates.
RValue ScrollBox_Pointer(const qfl::Frame& frame)
{
    using namespace game;
    const RValue at = frame.Call(fn::array_create, qfl::Real(2));
    frame.Call(fn::array_set, at, qfl::Real(0), frame.Call(qfl_Script_device_mouse_x_ext, qfl::Real(0)));
    frame.Call(fn::array_set, at, qfl::Real(1), frame.Call(qfl_Script_device_mouse_y_ext, qfl::Real(0)));
    return at;
}
} // namespace

// function UIVerticalScrollBox(_width, _height) : UIContainer(_width, _height) constructor {
//     static DoDrag = ...; static Update = ...;
//     prevTouchPos = [device_mouse_x_ext(0), device_mouse_y_ext(0)]; targetOffsetY = offset[1];
//     edgeThreshold = 200; scrollSpeed = 10; dragAmt = 0;
// }
RValue* game::qfl_Script_UIVerticalScrollBox(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                             RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIVerticalScrollBox, self, other, result, argc, args);
    cls::UIVerticalScrollBox.PrologueFrom(cls::UIContainer, self, other, frame.Arg(0), frame.Arg(1));
    frame.Line();
    qfl::Set(self, var::prevTouchPos, ScrollBox_Pointer(frame));
    qfl::Set(self, var::targetOffsetY, frame.Call(fn::array_get, qfl::Get(self, var::offset), qfl::Real(1)));
    frame.Line();
    qfl::Set(self, var::edgeThreshold, qfl::Real(200));
    qfl::Set(self, var::scrollSpeed, qfl::Real(10));
    qfl::Set(self, var::dragAmt, qfl::Real(0));
    return frame.Return();
}

// static DoDrag = function(_dt) {
//     dragAmt = 0;
//     var dir = vAnchor == 2 ? -1 : 1;
//     var tx = device_mouse_x_ext(0), ty = device_mouse_y_ext(0);
//     if (device_mouse_check_button_pressed(0, mb_left)) prevTouchPos = [tx, ty];
//     if (device_mouse_check_button(0, mb_left)) {
//         var delta = ty - prevTouchPos[1];
//         targetOffsetY += delta * dir; dragAmt = delta;
//         if (abs(dragAmt) >= 3)
//             for (var i = 0; i < ds_list_size(elements); i++) {
//                 var e = elements[| i];
//                 if (variable_struct_exists(e, "isDown")) { e.isDown = false; e.state = 0; }
//             }
//     } else if (device_mouse_check_button_released(0, mb_left)) {
//         var gap = targetOffsetY - offset[1];
//         var k = abs(gap) / room_height;
//         targetOffsetY += power(2 * k, 3) * gap;
//     }
//     var rh = room_height, top, bottom;
//     if (vAnchor == 1) { top = targetOffsetY + rh / 2 - height / 2; bottom = top + height; }
//     else if (vAnchor == 2) { bottom = rh - targetOffsetY; top = bottom - height; }
//     else { top = targetOffsetY; bottom = targetOffsetY + height; }
//     if (bottom < edgeThreshold) targetOffsetY += dir * (edgeThreshold - bottom);
//     else if (top > rh - edgeThreshold) targetOffsetY += dir * ((rh - edgeThreshold) - top);
//     offset[1] += _dt * scrollSpeed * (targetOffsetY - offset[1]);
//     prevTouchPos = [tx, ty];
// }
RValue* game::qfl_Script_DoDrag_40_anon_40_100_40_UIVerticalScrollBox_40_UIVerticalScrollBox(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_DoDrag_40_anon_40_100_40_UIVerticalScrollBox_40_UIVerticalScrollBox, self, other,
        result, argc, args);
    const RValue mouseLeft = qfl::Real(kScrollBox_MouseLeft);
    const RValue device = qfl::Real(0);
    frame.Line();
    qfl::Set(self, var::dragAmt, qfl::Real(0));
    frame.Line();
    const RValue& vAnchor = qfl::Get(self, var::vAnchor);
    const double dir = qfl::Equal(vAnchor, qfl::Real(2)) ? -1 : 1;
    frame.Line();
    const RValue touch = ScrollBox_Pointer(frame);
    const RValue ty = frame.Call(fn::array_get, touch, qfl::Real(1));
    frame.Line();
    if (qfl::Truth(frame.Call(fn::device_mouse_check_button_pressed, device, mouseLeft)))
        qfl::Set(self, var::prevTouchPos, touch);
    const RValue offset = qfl::Get(self, var::offset);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::device_mouse_check_button, device, mouseLeft)))
    {
        frame.Line();
        const RValue delta = ty - frame.Call(fn::array_get, qfl::Get(self, var::prevTouchPos), qfl::Real(1));
        frame.Line();
        qfl::Set(self, var::targetOffsetY, qfl::Get(self, var::targetOffsetY) + delta * dir);
        qfl::Set(self, var::dragAmt, delta);
        frame.Line();
        if (qfl::GreaterEqual(frame.Call(fn::abs, delta), qfl::Real(3)))
            for (uikit::ChildWalk walk(frame, qfl::Get(self, var::elements)); walk.Next();)
            {
                const RValue child = walk.Child();
                if (!qfl::Truth(frame.Call(fn::variable_struct_exists, child, qfl::Text("isDown")))) continue;
                QFLObject* held = qfl::ToObject(child);
                if (held == nullptr) continue;
                qfl::Set(held, var::isDown, qfl::Bool(false));
                qfl::Set(held, var::state, qfl::Real(0));
            }
    }
    else if (qfl::Truth(frame.Call(fn::device_mouse_check_button_released, device, mouseLeft)))
    {
        frame.Line();
        const RValue gap =
            qfl::Get(self, var::targetOffsetY) - frame.Call(fn::array_get, offset, qfl::Real(1));
        frame.Line();
        const RValue k = frame.Call(fn::abs, gap) / qfl::GetBuiltin(self, builtin::room_height);
        frame.Line();
        qfl::Set(self, var::targetOffsetY,
                 qfl::Get(self, var::targetOffsetY) + frame.Call(fn::power, k * 2.0, qfl::Real(3)) * gap);
    }
    frame.Line();
    const double rh = gametext::Num(qfl::GetBuiltin(self, builtin::room_height));
    const double height = gametext::Num(qfl::Get(self, var::height));
    const double target = gametext::Num(qfl::Get(self, var::targetOffsetY));
    double top = target, bottom = target + height;
    if (qfl::Equal(vAnchor, qfl::Real(1)))
    {
        top = target + rh / 2 - height / 2;
        bottom = top + height;
    }
    else if (qfl::Equal(vAnchor, qfl::Real(2)))
    {
        bottom = rh - target;
        top = bottom - height;
    }
    frame.Line();
    const double edge = gametext::Num(qfl::Get(self, var::edgeThreshold));
    if (bottom < edge)
        qfl::Set(self, var::targetOffsetY, qfl::Real(target + dir * (edge - bottom)));
    else if (top > rh - edge)
        qfl::Set(self, var::targetOffsetY, qfl::Real(target + dir * ((rh - edge) - top)));
    frame.Line();
    const RValue current = frame.Call(fn::array_get, offset, qfl::Real(1));
    frame.Call(fn::array_set, offset, qfl::Real(1),
               current + frame.Arg(0) * qfl::Get(self, var::scrollSpeed) *
                             (qfl::Get(self, var::targetOffsetY) - current));
    frame.Line();
    qfl::Set(self, var::prevTouchPos, touch);
    return frame.Return();
}

// static Update = function(_dt) {
//     DoDrag(_dt);
//     var n = ds_list_size(elements);
//     for (var i = 0; i < n; i++) elements[| i].Update(_dt);
//     for (var i = 0; i < n; i++) elements[| i].PostUpdate(_dt);
// }
RValue* game::qfl_Script_Update_40_anon_40_200_40_UIVerticalScrollBox_40_UIVerticalScrollBox(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_200_40_UIVerticalScrollBox_40_UIVerticalScrollBox, self, other,
        result, argc, args);
    frame.Line();
    frame.CallMember(self, var::DoDrag, frame.Arg(0));
    frame.Line();
    uikit::ChildWalk walk(frame, qfl::Get(self, var::elements));
    while (walk.Next())
        frame.CallMember(walk.Child(), var::Update, frame.Arg(0));
    frame.Line();
    walk.Restart();
    while (walk.Next())
        frame.CallMember(walk.Child(), var::PostUpdate, frame.Arg(0));
    return frame.Return();
}

// function UIContainerTouchBehavior(_container) constructor {
//     static Update = ...;
//     mUIContainer = _container;
// }
RValue* game::qfl_Script_UIContainerTouchBehavior(QFLObject* self, QFLObject* other, RValue* result,
                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIContainerTouchBehavior, self, other, result, argc, args);
    cls::UIContainerTouchBehavior.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mUIContainer, frame.Arg(0));
    return frame.Return();
}

// static Update = function() {
//     var tx = ui_pointer_x(0), ty = ui_pointer_y(0);
//     var left = mUIContainer.GetGlobalLeft(), top = mUIContainer.GetGlobalTop();
//     if (mouse_check_button_pressed(mb_left) && is_between(tx, left, left + mUIContainer.width)
//         && is_between(ty, top, top + mUIContainer.height)) trigger_event(31, noone);
// }
// (The container's box is in view space: the pointer is taken there once, not offset by the view
// position a second time.)
RValue* game::qfl_Script_Update_40_anon_40_400_40_UIContainerTouchBehavior_40_UIVerticalScrollBox(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_Update_40_anon_40_400_40_UIContainerTouchBehavior_40_UIVerticalScrollBox, self,
        other, result, argc, args);
    frame.Line();
    const RValue tx = frame.Call(qfl_Script_ui_pointer_x, qfl::Real(0));
    const RValue ty = frame.Call(qfl_Script_ui_pointer_y, qfl::Real(0));
    frame.Line();
    const RValue container = qfl::Get(self, var::mUIContainer);
    const RValue left = frame.CallMember(container, var::GetGlobalLeft);
    const RValue top = frame.CallMember(container, var::GetGlobalTop);
    frame.Line();
    if (qfl::Truth(frame.Call(fn::mouse_check_button_pressed, qfl::Real(kScrollBox_MouseLeft))) &&
        qfl::Truth(frame.Call(qfl_Script_is_between, tx, left, left + qfl::Get(container, var::width))) &&
        qfl::Truth(frame.Call(qfl_Script_is_between, ty, top, top + qfl::Get(container, var::height))))
        frame.Call(qfl_Script_trigger_event, qfl::Real(31), qfl::Real(-4));
    return frame.Return();
}

// scripts/UIVerticalScrollBox (top-level code): the file only declares its constructors.
RValue* game::qfl_GlobalScript_UIVerticalScrollBox(QFLObject* self, QFLObject* other, RValue* result,
                                                   int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIVerticalScrollBox, self, other, result, argc, args);
    return frame.Return();
}
