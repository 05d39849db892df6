// scripts/UIElement: the base of every on-screen widget and the container that holds a list of
// them. Elements are placed in view space, relative to their parent (or to the whole view of camera
// 0 when they have none) by two anchors and an offset; a container updates and draws its children
// in list order. The unit also turns a pointer's room position into view space for the widgets that
// test touches against their boxes, and gives the callable that does nothing.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// The parent's left (top) and width (height), or the view's origin and size with no parent.
struct UIElement_ParentSpan
{
    RValue start;
    RValue size;
};
UIElement_ParentSpan UIElement_Span(const qfl::Frame& frame, QFLObject* self, bool horizontal)
{
    const RValue& parent = qfl::Get(self, game::var::parent);
    if (qfl::Equal(parent, qfl::Real(-4)))
    {
        const RValue camera = uikit::Camera(self);
        return {qfl::Real(0), horizontal ? frame.Call(game::fn::camera_get_view_width, camera)
                                         : frame.Call(game::fn::camera_get_view_height, camera)};
    }
    return {frame.CallMember(parent, horizontal ? game::var::GetGlobalLeft : game::var::GetGlobalTop),
            qfl::Get(parent, horizontal ? game::var::width : game::var::height)};
}

// offset[axis]
RValue UIElement_Offset(const qfl::Frame& frame, QFLObject* self, int32_t axis)
{
    return frame.Call(game::fn::array_get, qfl::Get(self, game::var::offset), qfl::Real(axis));
}

// The anchor point of a plain element (size 0) or the near edge of a container (its size) on one
// axis: anchor 0 from the parent's start, 1 from its centre line, anything else from its far end.
RValue UIElement_Place(const qfl::Frame& frame, QFLObject* self, bool horizontal, const RValue& ownSize)
{
    const UIElement_ParentSpan span = UIElement_Span(frame, self, horizontal);
    const RValue& anchor = qfl::Get(self, horizontal ? game::var::hAnchor : game::var::vAnchor);
    const RValue offset = UIElement_Offset(frame, self, horizontal ? 0 : 1);
    if (qfl::Equal(anchor, qfl::Real(0))) return span.start + offset;
    if (qfl::Equal(anchor, qfl::Real(1)))
        return span.start + span.size / qfl::Real(2) + offset - ownSize / qfl::Real(2);
    return span.start + span.size - offset - ownSize;
}
} // namespace

// function ui_pointer_x(device) { return device_mouse_x_ext(device) - camera_get_view_x(view_camera[0]); }
// (Widget boxes are in view space and pointers in room space; every touch test goes through here.)
RValue* game::qfl_Script_ui_pointer_x(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ui_pointer_x, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_device_mouse_x_ext, frame.Arg(0)) -
                        frame.Call(fn::camera_get_view_x, uikit::Camera(self)));
}

// function ui_pointer_y(device) { return device_mouse_y_ext(device) - camera_get_view_y(view_camera[0]); }
RValue* game::qfl_Script_ui_pointer_y(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ui_pointer_y, self, other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(qfl_Script_device_mouse_y_ext, frame.Arg(0)) -
                        frame.Call(fn::camera_get_view_y, uikit::Camera(self)));
}

// function ui_noop() {}
RValue* game::qfl_Script_ui_noop(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ui_noop, self, other, result, argc, args);
    return frame.Return();
}

// function UIElement() constructor {
//     static Update = ...; static PostUpdate = ...; static Draw = ...;
//     static GetGlobalLeft = ...; static GetGlobalTop = ...;
//     hAnchor = 0; vAnchor = 0; offset = [0, 0]; parent = noone;
//     active = true; visible = true; x = 0; y = 0;
// }
RValue* game::qfl_Script_UIElement(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIElement, self, other, result, argc, args);
    cls::UIElement.Prologue(self);
    frame.Line();
    qfl::Set(self, var::hAnchor, qfl::Real(0));
    qfl::Set(self, var::vAnchor, qfl::Real(0));
    qfl::Set(self, var::offset, frame.Call(fn::array_create, qfl::Real(2), qfl::Real(0)));
    qfl::Set(self, var::parent, qfl::Real(-4));
    frame.Line();
    qfl::Set(self, var::active, qfl::Bool(true));
    qfl::Set(self, var::visible, qfl::Bool(true));
    qfl::Set(self, var::x, qfl::Real(0));
    qfl::Set(self, var::y, qfl::Real(0));
    return frame.Return();
}

// static Update = function(_arg) { x = GetGlobalLeft(); y = GetGlobalTop(); }
RValue* game::qfl_Script_Update_40_anon_40_100_40_UIElement_40_UIElement(QFLObject* self, QFLObject* other,
                                                                         RValue* result, int32_t argc,
                                                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_100_40_UIElement_40_UIElement, self, other,
                           result, argc, args);
    frame.Line();
    qfl::Set(self, var::x, frame.CallMember(self, var::GetGlobalLeft));
    qfl::Set(self, var::y, frame.CallMember(self, var::GetGlobalTop));
    return frame.Return();
}

// static PostUpdate = function(_arg) {}
RValue* game::qfl_Script_PostUpdate_40_anon_40_200_40_UIElement_40_UIElement(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_PostUpdate_40_anon_40_200_40_UIElement_40_UIElement, self, other,
                           result, argc, args);
    return frame.Return();
}

// static Draw = function() {}
RValue* game::qfl_Script_Draw_40_anon_40_300_40_UIElement_40_UIElement(QFLObject* self, QFLObject* other,
                                                                       RValue* result, int32_t argc,
                                                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_300_40_UIElement_40_UIElement, self, other,
                           result, argc, args);
    return frame.Return();
}

// static GetGlobalLeft = function() {
//     var pl = parent == noone ? 0 : parent.GetGlobalLeft();
//     var pw = parent == noone ? camera_get_view_width(view_camera[0]) : parent.width;
//     if (hAnchor == 0) return pl + offset[0];
//     if (hAnchor == 1) return pl + pw / 2 + offset[0];
//     return pl + pw - offset[0];
// }
RValue* game::qfl_Script_GetGlobalLeft_40_anon_40_400_40_UIElement_40_UIElement(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGlobalLeft_40_anon_40_400_40_UIElement_40_UIElement, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(UIElement_Place(frame, self, true, qfl::Real(0)));
}

// static GetGlobalTop = function() { <the same with parent.GetGlobalTop, the view height or
//     parent.height, vAnchor and offset[1]> }
RValue* game::qfl_Script_GetGlobalTop_40_anon_40_500_40_UIElement_40_UIElement(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGlobalTop_40_anon_40_500_40_UIElement_40_UIElement, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(UIElement_Place(frame, self, false, qfl::Real(0)));
}

// function UIContainer(_width, _height) : UIElement() constructor {
//     static GetGlobalLeft = ...; static GetGlobalTop = ...; static AddElement = ...;
//     static Cleanup = ...; static Update = ...; static Draw = ...;
//     elements = ds_list_create(); width = _width; height = _height;
// }
RValue* game::qfl_Script_UIContainer(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                     RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIContainer, self, other, result, argc, args);
    cls::UIContainer.PrologueFrom(cls::UIElement, self, other);
    frame.Line();
    qfl::Set(self, var::elements, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::width, frame.Arg(0));
    qfl::Set(self, var::height, frame.Arg(1));
    return frame.Return();
}

// static GetGlobalLeft = function() {
//     <pl and pw as for an element>
//     if (hAnchor == 0) return pl + offset[0];
//     if (hAnchor == 1) return pl + pw / 2 + offset[0] - width / 2;
//     return pl + pw - offset[0] - width;
// }
RValue* game::qfl_Script_GetGlobalLeft_40_anon_40_700_40_UIContainer_40_UIElement(QFLObject* self,
                                                                                  QFLObject* other,
                                                                                  RValue* result,
                                                                                  int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGlobalLeft_40_anon_40_700_40_UIContainer_40_UIElement, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(UIElement_Place(frame, self, true, qfl::Get(self, var::width)));
}

// static GetGlobalTop = function() { <the same with height, vAnchor and offset[1]> }
RValue* game::qfl_Script_GetGlobalTop_40_anon_40_800_40_UIContainer_40_UIElement(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetGlobalTop_40_anon_40_800_40_UIContainer_40_UIElement, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(UIElement_Place(frame, self, false, qfl::Get(self, var::height)));
}

// static AddElement = function(element) { element.parent = self; ds_list_add(elements, element); }
RValue* game::qfl_Script_AddElement_40_anon_40_900_40_UIContainer_40_UIElement(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddElement_40_anon_40_900_40_UIContainer_40_UIElement, self,
                           other, result, argc, args);
    frame.Line();
    QFLObject* element = qfl::ToObject(frame.Arg(0));
    if (element != nullptr) qfl::Set(element, var::parent, qfl::Object(self));
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(self, var::elements), frame.Arg(0));
    return frame.Return();
}

// static Cleanup = function() {
//     var n = ds_list_size(elements);
//     for (var i = 0; i < n; i++) elements[| i] = undefined;
//     ds_list_destroy(elements);
// }
RValue* game::qfl_Script_Cleanup_40_anon_40_1000_40_UIContainer_40_UIElement(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_1000_40_UIContainer_40_UIElement, self, other,
                           result, argc, args);
    const RValue elements = qfl::Get(self, var::elements);
    frame.Line();
    for (uikit::ChildWalk walk(frame, elements); walk.Next();)
        frame.Call(fn::ds_list_set, elements, walk.Index(), qfl::Undefined());
    frame.Line();
    frame.Call(fn::ds_list_destroy, elements);
    return frame.Return();
}

// static Update = function(_arg) {
//     var n = ds_list_size(elements);
//     for (var i = 0; i < n; i++) elements[| i].Update(_arg);
//     for (var i = 0; i < n; i++) elements[| i].PostUpdate(_arg);
// }
RValue* game::qfl_Script_Update_40_anon_40_1100_40_UIContainer_40_UIElement(QFLObject* self, QFLObject* other,
                                                                            RValue* result, int32_t argc,
                                                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_1100_40_UIContainer_40_UIElement, self, other,
                           result, argc, args);
    frame.Line();
    uikit::ChildWalk walk(frame, qfl::Get(self, var::elements));
    frame.Line();
    while (walk.Next())
        uikit::PassOn(frame, walk.Child(), var::Update);
    frame.Line();
    walk.Restart();
    while (walk.Next())
        uikit::PassOn(frame, walk.Child(), var::PostUpdate);
    return frame.Return();
}

// static Draw = function() {
//     if (!visible) return;
//     var n = ds_list_size(elements);
//     for (var i = 0; i < n; i++) if (elements[| i].visible) elements[| i].Draw();
// }
RValue* game::qfl_Script_Draw_40_anon_40_1200_40_UIContainer_40_UIElement(QFLObject* self, QFLObject* other,
                                                                          RValue* result, int32_t argc,
                                                                          RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_1200_40_UIContainer_40_UIElement, self, other,
                           result, argc, args);
    frame.Line();
    if (!qfl::Truth(qfl::Get(self, var::visible))) return frame.Return();
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(self, var::elements)); walk.Next();)
    {
        const RValue child = walk.Child();
        if (qfl::Truth(qfl::Get(child, var::visible))) frame.CallMember(child, var::Draw);
    }
    return frame.Return();
}

// scripts/UIElement (top-level code): the file only declares its functions and constructors.
RValue* game::qfl_GlobalScript_UIElement(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                         RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIElement, self, other, result, argc, args);
    return frame.Return();
}
