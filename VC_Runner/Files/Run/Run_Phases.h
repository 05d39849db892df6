// The event phases of the frame that walk instances: animation, alarms, the three steps, motion
// and path ends, the room and view boundary events, timelines and time sources. Each pass takes a
// pass stamp, so instances created while it runs get no event from it, and skips dead,
// deactivated and deferred-destroy instances.
#pragma once

#include <cstdint>

#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"

// How many instances ahead of a long walk the flags and box line of an instance is fetched.
constexpr int32_t kInstanceWalkAhead = 12;

// Calls f(instance) for every instance of every object of the (type, subtype) list that the pass
// of `stamp` may visit; the list's length is read again after each object, since events change it.
template <typename F> void ForEachListedInstance(int32_t type, int32_t subtype, uint32_t skipMask, int64_t stamp, F&& f)
{
    const ObjectEventList& list = ObjectLists_Get(type, subtype);
    for (int32_t n = 0; n < list.count; ++n)
    {
        const CObject* object = Object_Get(list.items[n]);
        if (object == nullptr) continue;
        // The walk steps on before the call, as the call may take the instance out of the list.
        SLinkedList<Instance>::Walk walk;
        for (object->m_instances.StartWalk(&walk); walk.node != nullptr;)
        {
            Instance* instance = walk.item;
            if (const Instance* ahead = object->m_instances.ItemToFetch(walk, kInstanceWalkAhead))
                __builtin_prefetch(&ahead->m_instanceFlags);
            object->m_instances.StepWalk(&walk);
            if ((instance->m_instanceFlags & skipMask) == 0 && !Instance_CreatedDuringPass(instance, stamp))
                f(instance);
        }
    }
}

// ForEachListedInstance for an f that does nothing to an instance `passOver` answers true for
// (passOver only reads). While the walk may trust its list's array of nodes (no removal since it
// started), the instances passed over, skipped or created during the pass are read from the array
// one after the other, with no step and no call; the walk's own step takes each other instance,
// calls f on it and hands back to the array when f has changed no list.
template <typename PassOver, typename F>
void ForEachListedInstancePassingOver(int32_t type, int32_t subtype, uint32_t skipMask, int64_t stamp,
                                      PassOver&& passOver, F&& f)
{
    const ObjectEventList& list = ObjectLists_Get(type, subtype);
    for (int32_t n = 0; n < list.count; ++n)
    {
        const CObject* object = Object_Get(list.items[n]);
        if (object == nullptr) continue;
        const SLinkedList<Instance>& instances = object->m_instances;
        SLinkedList<Instance>::Walk walk;
        instances.StartWalk(&walk);
        while (walk.node != nullptr)
        {
            if (walk.removals == instances.removals && walk.place < instances.ordered)
            {
                const SLinkedList<Instance>::Entry* order = instances.order;
                const int32_t ordered = instances.ordered;
                // passOver comes first: it answers for most instances, and one it passes over is
                // passed over whether or not the pass would skip it.
                auto stops = [&passOver, skipMask, stamp](const Instance* instance)
                {
                    return !passOver(instance) && (instance->m_instanceFlags & skipMask) == 0 &&
                           !Instance_CreatedDuringPass(instance, stamp);
                };
                int32_t place = walk.place;
                for (; place < ordered - kInstanceWalkAhead; ++place)
                {
                    __builtin_prefetch(&order[place + kInstanceWalkAhead].item->m_instanceFlags);
                    if (stops(order[place].item)) break;
                }
                if (place >= ordered - kInstanceWalkAhead)
                    for (; place < ordered; ++place)
                        if (stops(order[place].item)) break;
                if (place == ordered)
                {
                    // All passed over: the step from the array's last node goes on by its link.
                    walk.node = order[ordered - 1].node;
                    walk.item = order[ordered - 1].item;
                    walk.place = ordered - 1;
                    instances.StepWalk(&walk);
                    continue;
                }
                walk.node = order[place].node;
                walk.item = order[place].item;
                walk.place = place;
            }
            // The walk steps on before the call, as the call may take the instance out of the list.
            Instance* instance = walk.item;
            if (const Instance* ahead = instances.ItemToFetch(walk, kInstanceWalkAhead))
                __builtin_prefetch(&ahead->m_instanceFlags);
            instances.StepWalk(&walk);
            if ((instance->m_instanceFlags & skipMask) == 0 && !Instance_CreatedDuringPass(instance, stamp))
                f(instance);
        }
    }
}

// Advances one instance's animation by its image speed (the sprite's speed per game frame or per
// second) and performs Animation End (7/7) when the image index wraps, at most once a frame.
void Run_AnimateInstance(Instance* instance);
// Alarms 0..11: an alarm of 0 or more counts down and fires (2/i) when it reaches exactly 0.
void HandleAlarm();
// Step subtype 0 Step, 1 Begin Step, 2 End Step.
void HandleStep(int32_t subtype);
// Friction and gravity, path following (End Of Path, 7/8, at a path's end) and the speeds; in a room
// with a physics world, the world's update instead (with `anyPath`: some instance had a path at the
// start of the frame), and then true.
bool HandleInstanceMovement(bool anyPath);
// Outside Room (7/0, once per exit), Intersect Boundary (7/1, every frame while not inside), and,
// when the room's views are enabled, Outside View (7/40+v) and Boundary View (7/50+v) against each
// visible view's camera rectangle, rotated about its centre.
void HandleOther();
// The timelines of the instances that run one.
void Run_Timelines();
// The time sources: the global source, the deferred-call root and the game source.
void Run_TimeSources();
// A phase with nothing in it, kept in its place of the order.
void Run_EmptyStep();

// The camera rectangle of a view for the view events: corners C + F - E, C + E + F, C + E - F,
// C - E - F (C the centre, E and F the half-axes along the width and height, rotated by the
// angle), and the truncated bounds of the corners.
struct RunViewArea
{
    float cornerX[4], cornerY[4];
    int32_t left, top, right, bottom;
    bool hasCamera;
};
RunViewArea Run_ViewArea(float x, float y, float w, float h, float angle);
