#include "Run/Run_Input.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Debug/Debug_Overlay.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_View.h"
#include "IO/IO_Main.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_IdMap.h"
#include "Run/Run_Event.h"
#include "Run/Run_Gesture.h"
#include "Run/Run_Phases.h"

namespace
{
void InputDispatch(int32_t type, int32_t subtype)
{
    ForEachListedInstance(type, subtype, INSTANCE_SKIP_MASK, Instance_TakePassStamp(),
                          [type, subtype](Instance* i) { PerformEventOnInstance(i, i, type, subtype); });
}

// The mouse point of the running phase, read once per phase, and the box test's widening, read at
// the start of each walk (a walk keeps its copy in registers across the events it performs).
struct MousePoint
{
    float roomX = 0, roomY = 0, guiX = 0, guiY = 0;
    float widen = 0;
};
MousePoint g_mousePoint;

MousePoint InputWalkPoint()
{
    MousePoint point = g_mousePoint;
    point.widen = Instance_PointBoxWidening();
    return point;
}

// The instances that the enter and leave walks will perform on this frame (storage kept).
struct InputHoverCandidate
{
    int32_t object;
    int32_t id;
};
struct InputHoverCandidates
{
    std::vector<InputHoverCandidate> entering, leaving;
    std::vector<InputHoverCandidate> leavingBoth, leavingOnly; // objects with both events, with leave only
    std::vector<Instance*> checked; // an object's instances that its check's first pass leaves to the second
};
InputHoverCandidates g_hoverCandidates;

// The point in the instance's coordinates: the GUI point for an instance of the GUI layer.
inline float InputPointX(const Instance* i, const MousePoint& point)
{
    return (i->m_instanceFlags & INSTANCE_TREE_2) != 0 ? point.guiX : point.roomX;
}
inline float InputPointY(const Instance* i, const MousePoint& point)
{
    return (i->m_instanceFlags & INSTANCE_TREE_2) != 0 ? point.guiY : point.roomY;
}

// Most instances of a phase lie away from the point: their current box answers inline, reading only.
// A walk settles once whether the box is widened (kWidened: the widening is not 0). Most instances
// are of the room, not the GUI layer: the room point is the straight path.
template <bool kWidened> inline bool InputMouseMisses(const Instance* i, const MousePoint& point)
{
    float x = point.roomX, y = point.roomY;
    if ((i->m_instanceFlags & INSTANCE_TREE_2) != 0) [[unlikely]]
    {
        x = point.guiX;
        y = point.guiY;
    }
    return Instance_PointOutsideCurrentBoxWidenedBy<kWidened>(i, x, y, point.widen);
}
inline bool InputMouseMisses(const Instance* i, const MousePoint& point)
{
    return InputMouseMisses<true>(i, point);
}

inline bool InputMouseHits(Instance* i, const MousePoint& point)
{
    return !InputMouseMisses(i, point) &&
           Instance_CollidesWithPoint(i, true, InputPointX(i, point), InputPointY(i, point));
}

// Calls visit(instance) for every instance of the list in order, for a walk that changes no list:
// the list's array of its nodes gives the first ones without a step through the walk's checks, the
// links the rest (lengthening the array as they pass, as any walk does).
// The walk takes its own copy of `visit`, whose captures then stay in registers across the stores
// to the instances.
template <typename Visit> void ForEachInstanceOfUnchangedList(const SLinkedList<Instance>& list, Visit visit)
{
    SLinkedList<Instance>::Walk walk;
    list.StartWalk(&walk);
    if (walk.node == nullptr) return;
    const SLinkedList<Instance>::Entry* order = list.order;
    const int32_t ordered = list.ordered;
    // The instance kInstanceWalkAhead places on is fetched while this one is checked; the last of
    // the array have none to fetch.
    int32_t place = 0;
    for (; place < ordered - kInstanceWalkAhead; ++place)
    {
        __builtin_prefetch(&order[place + kInstanceWalkAhead].item->m_instanceFlags);
        visit(order[place].item);
    }
    for (; place < ordered; ++place)
        visit(order[place].item);
    if (ordered > 0)
    {
        walk.node = order[ordered - 1].node;
        walk.item = order[ordered - 1].item;
        walk.place = ordered - 1;
        list.StepWalk(&walk);
    }
    for (; walk.node != nullptr; list.StepWalk(&walk))
        visit(walk.item);
}

// Calls visit(instance) in the list's order for each instance of the list that `passOver` does not
// pass over, for a walk that changes no list, a passOver that only reads the instance it is given
// and a visit that changes only its own instance. The first pass tests the instances from the
// list's end back to its start, so that it meets first those the walk before it (the held walk,
// front to back) read last, while they are still in the cache; the second visits the others,
// noted in `kept`, front to back. Where the array cannot hold the whole list one walk does both.
template <typename PassOver, typename Visit>
void ForEachInstanceOfUnchangedListNotPassedOver(const SLinkedList<Instance>& list,
                                                 std::vector<Instance*>* kept, PassOver passOver, Visit visit)
{
    SLinkedList<Instance>::Walk walk;
    list.StartWalk(&walk);
    if (walk.node == nullptr) return;
    if (list.ordered > 0 && list.ordered < list.count)
    {
        // The walk through the links past the array's end lengthens it to the list's end.
        walk.node = list.order[list.ordered - 1].node;
        walk.item = list.order[list.ordered - 1].item;
        walk.place = list.ordered - 1;
        while (list.StepWalk(&walk) != nullptr)
        {
        }
    }
    if (list.ordered != list.count)
    {
        ForEachInstanceOfUnchangedList(list,
                                       [&passOver, &visit](Instance* i)
                                       {
                                           if (!passOver(i)) visit(i);
                                       });
        return;
    }
    kept->clear();
    const SLinkedList<Instance>::Entry* order = list.order;
    int32_t place = list.ordered - 1;
    for (; place >= kInstanceWalkAhead; --place)
    {
        __builtin_prefetch(&order[place - kInstanceWalkAhead].item->m_instanceFlags);
        if (!passOver(order[place].item)) kept->push_back(order[place].item);
    }
    for (; place >= 0; --place)
        if (!passOver(order[place].item)) kept->push_back(order[place].item);
    for (size_t n = kept->size(); n-- > 0;)
        visit((*kept)[n]);
}

// Mouse-over word: bit 0 inside, bit 1 outside at the last check; bits 2 and 3 mark a change of
// bit 0 and bit 1 at that check. The check leaves the creation stamp as it is: each instance is in
// one object's list and each object is checked once, so no instance can be met twice, and a stamp
// written here would only matter to a pass that started before this one, which the frame never
// has open.
inline void InputUpdateHover(Instance* i, const MousePoint& point)
{
    const uint16_t f = InputMouseHits(i, point) ? 1 : 2;
    i->hoverState = static_cast<int16_t>((((i->hoverState & 3) ^ f) << 2) | f);
}
} // namespace

bool Run_PointHitsInstance(Instance* instance, float roomX, float roomY, float guiX, float guiY)
{
    return InputMouseHits(instance, MousePoint{roomX, roomY, guiX, guiY, Instance_PointBoxWidening()});
}

void Run_KeyboardEvent(int32_t subtype)
{
    InputDispatch(EVENT_KEYBOARD, subtype);
}

void Run_KeyPressEvent(int32_t subtype)
{
    InputDispatch(EVENT_KEYPRESS, subtype);
}

void Run_KeyReleaseEvent(int32_t subtype)
{
    InputDispatch(EVENT_KEYRELEASE, subtype);
}

void Run_HandleKeyboard()
{
    if (DebugOverlay_WantsKeyboard()) return;
    bool anyPress = IO_AnyKeyOutOfRangePressed();
    bool anyRelease = IO_AnyKeyOutOfRangeReleased();
    bool anyHeld = IO_AnyKeyOutOfRangeHeld() || anyPress;
    for (int32_t key = 8; key <= 255; ++key)
    {
        const bool pressed = IO_KeyPressed(key);
        if (IO_KeyDown(key) || pressed)
        {
            Run_KeyboardEvent(key);
            if (pressed)
            {
                Run_KeyPressEvent(key);
                anyPress = true;
            }
            anyHeld = true;
        }
        if (IO_KeyReleased(key))
        {
            Run_KeyReleaseEvent(key);
            anyRelease = true;
        }
    }
    Run_KeyboardEvent(anyHeld ? 1 : 0);
    Run_KeyPressEvent(anyPress ? 1 : 0);
    Run_KeyReleaseEvent(anyRelease ? 1 : 0);
}

void Run_MouseEventAll(int32_t subtype)
{
    InputDispatch(EVENT_MOUSE, subtype);
}

namespace
{
template <bool kWidened> void InputMouseEventHitWalk(int32_t subtype, const MousePoint& point)
{
    // An instance whose box lies away from the point gets no event: the walk passes over it.
    ForEachListedInstancePassingOver(
        EVENT_MOUSE, subtype, INSTANCE_SKIP_MASK, Instance_TakePassStamp(),
        [point](const Instance* i) { return InputMouseMisses<kWidened>(i, point); },
        [subtype, point](Instance* i)
        {
            if (InputMouseHits(i, point)) PerformEventOnInstance(i, i, EVENT_MOUSE, subtype);
        });
}
} // namespace

void Run_MouseEventHit(int32_t subtype)
{
    const MousePoint point = InputWalkPoint();
    if (point.widen != 0)
        InputMouseEventHitWalk<true>(subtype, point);
    else
        InputMouseEventHitWalk<false>(subtype, point);
}

void Run_MouseEnterLeave()
{
    constexpr int32_t kEnter = 10, kLeave = 11;
    const ObjectEventList& enters = ObjectLists_Get(EVENT_MOUSE, kEnter);
    const ObjectEventList& leaves = ObjectLists_Get(EVENT_MOUSE, kLeave);
    InputHoverCandidates& c = g_hoverCandidates;
    c.entering.clear();
    c.leavingBoth.clear();
    c.leavingOnly.clear();

    // Every instance of the objects with either event is checked once; the instances whose check
    // gave an enter or a leave are noted in the order the event walks would meet them.
    const int64_t stamp = Instance_TakePassStamp();
    const MousePoint point = InputWalkPoint();
    // The check runs no event, so the object's list stays as it is through it; whether the box is
    // widened is settled once for all of it.
    auto checkAll = [&]<bool kWidened>()
    {
        // An instance the check leaves alone: one it skips, or one away from the point that was away
        // at the last check too, whose word stays 2 and is not written (most instances of a phase are
        // such, and their lines then stay clean).
        auto unchanged = [stamp, point](const Instance* i)
        {
            return (i->hoverState == 2 && InputMouseMisses<kWidened>(i, point)) ||
                   (i->m_instanceFlags & INSTANCE_SKIP_MASK) != 0 || i->creationStamp >= stamp;
        };
        auto walkObject = [unchanged, point]<bool kEnter, bool kLeave>(
                              int32_t objectIndex, std::vector<InputHoverCandidate>* entering,
                              std::vector<InputHoverCandidate>* leaving)
        {
            const CObject* object = Object_Get(objectIndex);
            if (object == nullptr) return;
            ForEachInstanceOfUnchangedListNotPassedOver(object->m_instances, &g_hoverCandidates.checked,
                                                        unchanged,
                                                        [point, objectIndex, entering, leaving](Instance* i)
                                                        {
                                                            InputUpdateHover(i, point);
                                                            if (kEnter && (i->hoverState & 5) == 5)
                                                                entering->push_back({objectIndex, i->m_id});
                                                            if (kLeave && (i->hoverState & 10) == 10)
                                                                leaving->push_back({objectIndex, i->m_id});
                                                        });
        };
        auto check = [&walkObject](int32_t objectIndex, std::vector<InputHoverCandidate>* entering,
                                   std::vector<InputHoverCandidate>* leaving)
        {
            if (entering != nullptr && leaving != nullptr)
                walkObject.template operator()<true, true>(objectIndex, entering, leaving);
            else if (entering != nullptr)
                walkObject.template operator()<true, false>(objectIndex, entering, leaving);
            else if (leaving != nullptr)
                walkObject.template operator()<false, true>(objectIndex, entering, leaving);
            else
                walkObject.template operator()<false, false>(objectIndex, entering, leaving);
        };
        auto listed = [](const ObjectEventList& list, int32_t objectIndex)
        { return std::binary_search(list.items, list.items + list.count, objectIndex); };
        for (int32_t n = 0; n < enters.count; ++n)
            check(enters.items[n], &c.entering, listed(leaves, enters.items[n]) ? &c.leavingBoth : nullptr);
        for (int32_t n = 0; n < leaves.count; ++n)
            if (!listed(enters, leaves.items[n])) check(leaves.items[n], nullptr, &c.leavingOnly);
    };
    if (point.widen != 0)
        checkAll.template operator()<true>();
    else
        checkAll.template operator()<false>();
    // The leave walk goes by ascending object index, as its list does: both notes are ascending.
    c.leaving.clear();
    std::merge(c.leavingBoth.begin(), c.leavingBoth.end(), c.leavingOnly.begin(), c.leavingOnly.end(),
               std::back_inserter(c.leaving),
               [](const InputHoverCandidate& a, const InputHoverCandidate& b)
               { return a.object < b.object; });

    // Each event walk skips what its own events destroyed, deactivated or created.
    auto perform = [](const std::vector<InputHoverCandidate>& candidates, int32_t subtype)
    {
        const int64_t pass = Instance_TakePassStamp();
        for (size_t n = 0; n < candidates.size(); ++n)
        {
            Instance* i = Instance_From(InstanceIdMap_Find(candidates[n].id));
            if (i == nullptr || i->m_objectIndex != candidates[n].object) continue;
            if ((i->m_instanceFlags & INSTANCE_SKIP_MASK) != 0 || Instance_CreatedDuringPass(i, pass))
                continue;
            PerformEventOnInstance(i, i, EVENT_MOUSE, subtype);
        }
    };
    perform(c.entering, kEnter);
    perform(c.leaving, kLeave);
}

void HandleMouse()
{
    if (Window_GetVisible() == 0) return;
    if (DebugOverlay_WantsMouse()) return;
    if (Profiler_IsOn()) Profiler_BeginScope(6, 9, "HandleMouse");
    Run_UpdateGestures();

    g_mousePoint.roomX = static_cast<float>(Window_GetDeviceMouseRoomX(0));
    g_mousePoint.roomY = static_cast<float>(Window_GetDeviceMouseRoomY(0));
    const float wx = static_cast<float>(Window_GetMouseX()), wy = static_cast<float>(Window_GetMouseY());
    Display_ToGUI(wx, wy, &g_mousePoint.guiX, &g_mousePoint.guiY);

    for (int32_t b = 0; b < 3; ++b)
        if (IO_ButtonPressed(b + 1, 0))
        {
            Run_MouseEventHit(4 + b);
            Run_MouseEventAll(53 + b);
        }
    bool anyHeld = false;
    for (int32_t b = 0; b < 3; ++b)
    {
        const bool held = IO_ButtonDown(b + 1, 0) || IO_ButtonPressed(b + 1, 0);
        if (held)
        {
            Run_MouseEventHit(b);
            Run_MouseEventAll(50 + b);
            anyHeld = true;
        }
        else if (b == 2 && !anyHeld)
        {
            Run_MouseEventHit(3);
        }
    }
    for (int32_t b = 0; b < 3; ++b)
        if (IO_ButtonReleased(b + 1, 0))
        {
            Run_MouseEventHit(7 + b);
            Run_MouseEventAll(56 + b);
        }
    Run_MouseEnterLeave();
    if (IO_WheelUp(0)) Run_MouseEventAll(60);
    if (IO_WheelDown(0)) Run_MouseEventAll(61);
    if (Profiler_IsOn()) Profiler_EndScope();
}
