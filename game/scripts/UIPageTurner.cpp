// scripts/UIPageTurner: the ordered pages of a paged screen with one tag each and the index of the
// current page. Every page is updated each frame, only the current one drawn; turns wrap around to
// the other end. How a turn looks is left to the owner's OnPageTurn and OnPageUpdate hooks.
#include "../Game.h"

#include "UIKit.h"

namespace
{
// Argument n, or `fallback` when it is missing or undefined.
RValue PageTurner_ArgOr(const qfl::ScriptFrame& frame, int32_t n, const RValue& fallback)
{
    const RValue& value = frame.Arg(n);
    return qfl::IsUndefined(value) ? fallback : value;
}

// new ctor(width, height) for a constructor passed as a value: a plain struct built by the
// constructor with one pending `new`, as the script's `new` of a variable does.
RValue PageTurner_NewFrom(const qfl::Frame& frame, const RValue& ctor, const RValue& width,
                          const RValue& height)
{
    RValue made;
    QFLObject* object = RValue_NewStruct(&made);
    Struct_InitPlain(object);
    {
        GCContextScope context(object);
        RValue scratch;
        Code_BeginNew();
        qfl::CallMethod(ctor, object, frame.Self(), &scratch, width, height);
    }
    return made;
}

RValue PageTurner_Current(const qfl::Frame& frame, QFLObject* self, const qfl::MemberName& list)
{
    using namespace game;
    return frame.Call(fn::ds_list_find_value, qfl::Get(self, list), qfl::Get(self, var::mPageIndex));
}

// The one-page minimum: a turner without pages has no current page to look up.
bool PageTurner_HasPages(const qfl::Frame& frame, QFLObject* self)
{
    using namespace game;
    return gametext::Num(frame.Call(fn::ds_list_size, qfl::Get(self, var::mPages))) > 0;
}
} // namespace

// function UIPageTurner() constructor {
//     static AddPage = ...; static GetPageCount = ...; static CompareCurrentPageTag = ...;
//     static NextPage = ...; static Update = ...; static Draw = ...; static Cleanup = ...;
//     mPageIndex = 0; mPages = ds_list_create(); mPageTags = ds_list_create();
//     OnPageTurn = function(dir) {}; OnPageUpdate = function(page) {};
// }
RValue* game::qfl_Script_UIPageTurner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                      RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_UIPageTurner, self, other, result, argc, args);
    cls::UIPageTurner.Prologue(self);
    frame.Line();
    qfl::Set(self, var::mPageIndex, qfl::Real(0));
    qfl::Set(self, var::mPages, frame.Call(fn::ds_list_create));
    qfl::Set(self, var::mPageTags, frame.Call(fn::ds_list_create));
    frame.Line();
    RValue hook;
    qfl::MakeMethod(&hook, qfl_Script_ui_noop, self);
    qfl::Set(self, var::OnPageTurn, hook);
    qfl::MakeMethod(&hook, qfl_Script_ui_noop, self);
    qfl::Set(self, var::OnPageUpdate, hook);
    return frame.Return();
}

// static AddPage = function(width, height, hAnchor, vAnchor, offset, ctor = UIContainer, tag = -1) {
//     var page = new ctor(width, height);
//     page.hAnchor = hAnchor; page.vAnchor = vAnchor; page.offset = offset;
//     ds_list_add(mPages, page); ds_list_add(mPageTags, tag);
//     return page;
// }
RValue* game::qfl_Script_AddPage_40_anon_40_100_40_UIPageTurner_40_UIPageTurner(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_AddPage_40_anon_40_100_40_UIPageTurner_40_UIPageTurner, self,
                           other, result, argc, args);
    frame.Line();
    const RValue& ctor = frame.Arg(5);
    const RValue page = qfl::IsUndefined(ctor) ? frame.New(cls::UIContainer, frame.Arg(0), frame.Arg(1))
                                               : PageTurner_NewFrom(frame, ctor, frame.Arg(0), frame.Arg(1));
    QFLObject* made = qfl::ToObject(page);
    if (made == nullptr) return frame.Return();
    frame.Line();
    qfl::Set(made, var::hAnchor, frame.Arg(2));
    qfl::Set(made, var::vAnchor, frame.Arg(3));
    qfl::Set(made, var::offset, frame.Arg(4));
    frame.Line();
    frame.Call(fn::ds_list_add, qfl::Get(self, var::mPages), page);
    frame.Call(fn::ds_list_add, qfl::Get(self, var::mPageTags), PageTurner_ArgOr(frame, 6, qfl::Real(-1)));
    frame.Line();
    return frame.Return(page);
}

// static GetPageCount = function() { return ds_list_size(mPages); }
RValue* game::qfl_Script_GetPageCount_40_anon_40_200_40_UIPageTurner_40_UIPageTurner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_GetPageCount_40_anon_40_200_40_UIPageTurner_40_UIPageTurner, self,
                           other, result, argc, args);
    frame.Line();
    return frame.Return(frame.Call(fn::ds_list_size, qfl::Get(self, var::mPages)));
}

// static CompareCurrentPageTag = function(tag) { return mPageTags[| mPageIndex] == tag; }
RValue* game::qfl_Script_CompareCurrentPageTag_40_anon_40_300_40_UIPageTurner_40_UIPageTurner(
    QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(
        info::qfl_Script_CompareCurrentPageTag_40_anon_40_300_40_UIPageTurner_40_UIPageTurner, self, other,
        result, argc, args);
    frame.Line();
    if (!PageTurner_HasPages(frame, self)) return frame.Return(qfl::Bool(false));
    return frame.Return(qfl::Bool(qfl::Equal(PageTurner_Current(frame, self, var::mPageTags), frame.Arg(0))));
}

// static NextPage = function(dir) {
//     mPageIndex += dir;
//     if (mPageIndex < 0) mPageIndex = GetPageCount() - 1;
//     else if (mPageIndex >= GetPageCount()) mPageIndex = 0;
//     OnPageTurn(dir);
// }
// (A turner without pages keeps index 0 and calls no hook: it has nothing to turn to.)
RValue* game::qfl_Script_NextPage_40_anon_40_400_40_UIPageTurner_40_UIPageTurner(QFLObject* self,
                                                                                 QFLObject* other,
                                                                                 RValue* result, int32_t argc,
                                                                                 RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_NextPage_40_anon_40_400_40_UIPageTurner_40_UIPageTurner, self,
                           other, result, argc, args);
    if (!PageTurner_HasPages(frame, self)) return frame.Return();
    frame.Line();
    qfl::Set(self, var::mPageIndex, qfl::Get(self, var::mPageIndex) + frame.Arg(0));
    frame.Line();
    const RValue count = frame.CallMember(self, var::GetPageCount);
    if (qfl::Less(qfl::Get(self, var::mPageIndex), qfl::Real(0)))
        qfl::Set(self, var::mPageIndex, count - 1);
    else if (qfl::GreaterEqual(qfl::Get(self, var::mPageIndex), count))
        qfl::Set(self, var::mPageIndex, qfl::Real(0));
    frame.Line();
    frame.CallMethod(qfl::Get(self, var::OnPageTurn), frame.Arg(0));
    return frame.Return();
}

// static Update = function() {
//     var count = GetPageCount();
//     for (var i = 0; i < count; i++) { OnPageUpdate(mPages[| i]); mPages[| i].Update(); }
// }
RValue* game::qfl_Script_Update_40_anon_40_500_40_UIPageTurner_40_UIPageTurner(QFLObject* self,
                                                                               QFLObject* other,
                                                                               RValue* result, int32_t argc,
                                                                               RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Update_40_anon_40_500_40_UIPageTurner_40_UIPageTurner, self,
                           other, result, argc, args);
    frame.Line();
    for (uikit::ChildWalk walk(frame, qfl::Get(self, var::mPages)); walk.Next();)
    {
        frame.Line();
        frame.CallMethod(qfl::Get(self, var::OnPageUpdate), walk.Child());
        frame.CallMember(walk.Child(), var::Update);
    }
    return frame.Return();
}

// static Draw = function() { mPages[| mPageIndex].Draw(); }
RValue* game::qfl_Script_Draw_40_anon_40_600_40_UIPageTurner_40_UIPageTurner(QFLObject* self,
                                                                             QFLObject* other, RValue* result,
                                                                             int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Draw_40_anon_40_600_40_UIPageTurner_40_UIPageTurner, self, other,
                           result, argc, args);
    frame.Line();
    if (!PageTurner_HasPages(frame, self)) return frame.Return();
    frame.CallMember(PageTurner_Current(frame, self, var::mPages), var::Draw);
    return frame.Return();
}

// static Cleanup = function() { ds_list_destroy(mPages); ds_list_destroy(mPageTags); }
RValue* game::qfl_Script_Cleanup_40_anon_40_700_40_UIPageTurner_40_UIPageTurner(QFLObject* self,
                                                                                QFLObject* other,
                                                                                RValue* result, int32_t argc,
                                                                                RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_Cleanup_40_anon_40_700_40_UIPageTurner_40_UIPageTurner, self,
                           other, result, argc, args);
    frame.Line();
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mPages));
    frame.Call(fn::ds_list_destroy, qfl::Get(self, var::mPageTags));
    return frame.Return();
}

// scripts/UIPageTurner (top-level code): the file only declares its constructor.
RValue* game::qfl_GlobalScript_UIPageTurner(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_UIPageTurner, self, other, result, argc, args);
    return frame.Return();
}
