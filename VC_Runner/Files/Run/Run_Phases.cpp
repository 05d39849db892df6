/*
 * Raises the per-frame events of instances, by one of two kinds of walk: alarms, steps and
 * boundary tests go through the object list of one event, while movement and timelines follow the
 * room's active list. Event code runs inside these walks and may change the instance it runs on,
 * so values are copied before a call or read again after it. The boundary tests reduce an instance
 * to a PhaseShape and a view to a RunViewArea, then compare the two. What must last between
 * frames, such as the outside-room flag, the sequence head and the previous timeline position, is
 * kept on the instance.
 */
#include "Run/Run_Phases.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Code/Code_Value.h"
#include "Debug/Debug_Profiler.h"
#include "Graphics/Graphics_Camera.h"
#include "Instance/Instance.h"
#include "Object/Object_Class.h"
#include "Object/Object_Lists.h"
#include "Object/Object_Main.h"
#include "Physics/Physics_World.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Run/Run_Event.h"
#include "Run/Run_Frame.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "TimeLine/TimeLine.h"

namespace
{
// The boundary and view events also skip the instances held by collision tree 1.
constexpr uint32_t kBoundarySkipMask = INSTANCE_SKIP_MASK | INSTANCE_TREE_1;

// The shape the boundary events test: the box when the instance has a sprite or a mask, else its
// position as a point.
struct PhaseShape
{
    bool box;
    float left, top, right, bottom;
};

bool HasSpriteOrMask(const Instance* instance)
{
    return Sprite_Exists(instance->sprite_index) || Sprite_Exists(instance->mask_index);
}

// The box is refreshed before bbox is read, so the tests work on the instance's present position.
// A point is stored as a box with left equal to right and top equal to bottom, which lets both
// kinds go through the same comparisons.
PhaseShape ShapeOf(Instance* instance)
{
    if (!HasSpriteOrMask(instance)) return {false, instance->x, instance->y, instance->x, instance->y};
    instance->RefreshCollisionBox(false);
    return {true, instance->bbox[0], instance->bbox[1], instance->bbox[2], instance->bbox[3]};
}

// > 0 outer side of the edge A->B, < 0 inner side, 0 on the line.
float EdgeSide(const RunViewArea& area, int32_t edge, float qx, float qy)
{
    // The mask closes the outline: edge 3 runs from corner 3 back to corner 0.
    const int32_t b = (edge + 1) & 3;
    const float ax = area.cornerX[edge], ay = area.cornerY[edge];
    const float dx = area.cornerX[b] - ax, dy = area.cornerY[b] - ay;
    // The cross product of the edge and the vector from A to the point. An unrotated view at (0,
    // 0) of 100 by 50 has edge 0 from (0, 50) to (100, 50): the point (10, 60) gives 100 * 10 =
    // 1000, outer side, and (10, 20) gives 100 * -30 = -3000, inner side.
    return std::fmaf(dx, qy - ay, -(dy * (qx - ax)));
}

// The comparisons are strict, so a shape that just touches the bounds is not beyond them. An area
// without a camera has bounds of 0, and there a shape is beyond unless it reaches the point (0,
// 0).
bool BeyondBounds(const RunViewArea& area, const PhaseShape& s)
{
    return s.right < static_cast<float>(area.left) || s.left > static_cast<float>(area.right) ||
           s.bottom < static_cast<float>(area.top) || s.top > static_cast<float>(area.bottom);
}

// Whether some edge has no corner of the shape on its inner side.
bool OutsideSomeEdge(const RunViewArea& area, const PhaseShape& s)
{
    const float qx[4] = {s.left, s.right, s.right, s.left};
    const float qy[4] = {s.top, s.top, s.bottom, s.bottom};
    for (int32_t edge = 0; edge < 4; ++edge)
    {
        // One corner on the inner side settles the edge. A corner exactly on the line gives 0 and
        // does not count as inner, so a shape that merely touches an edge from without is still
        // outside it.
        bool inner = false;
        for (int32_t q = 0; q < 4 && !inner; ++q)
            inner = EdgeSide(area, edge, qx[q], qy[q]) < 0;
        if (!inner) return true;
    }
    return false;
}

// The looser counterpart of OutsideSomeEdge: one corner past one edge is enough. A corner on the
// line does not count, so a box that fills the view exactly has no corner outside.
bool SomeCornerOutside(const RunViewArea& area, const PhaseShape& s)
{
    const float qx[4] = {s.left, s.right, s.right, s.left};
    const float qy[4] = {s.top, s.top, s.bottom, s.bottom};
    for (int32_t edge = 0; edge < 4; ++edge)
        for (int32_t q = 0; q < 4; ++q)
            if (EdgeSide(area, edge, qx[q], qy[q]) > 0) return true;
    return false;
}

// With no camera the result is all zeros with hasCamera false. The callers must look at that flag
// before they use the edges, as corners that all coincide give 0 for any point.
RunViewArea ViewAreaOf(const CRoomView& view)
{
    const CCamera* camera = CCameraManager::GetCamera(view.cameraID);
    if (camera == nullptr)
    {
        RunViewArea none{};
        none.hasCamera = false;
        return none;
    }
    return Run_ViewArea(camera->viewX, camera->viewY, camera->viewWidth, camera->viewHeight, camera->angle);
}

void OutsideViewEvents(CRoom* room)
{
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
    {
        if (!room->m_views[v].visible) continue;
        // The area is worked out once per view, before its events. Event code that moves this
        // view's camera does not affect the rest of this walk, but a later view is read after that
        // code has run.
        const RunViewArea area = ViewAreaOf(room->m_views[v]);
        const int32_t subtype = EVENT_OTHER_OUTSIDE_VIEW + v;
        ForEachListedInstance(EVENT_OTHER, subtype, kBoundarySkipMask, Instance_TakePassStamp(), [&](Instance* i) {
            const PhaseShape s = ShapeOf(i);
            // The bounds reject most cheaply; the edge test adds the shapes that lie within the
            // bounds of a rotated view but beyond one of its slanted sides. No state is kept, so
            // the event repeats each frame while the instance stays outside.
            const bool outside = BeyondBounds(area, s) || (area.hasCamera && OutsideSomeEdge(area, s));
            if (outside) PerformEventOnInstance(i, i, EVENT_OTHER, subtype);
        });
    }
}

void BoundaryViewEvents(CRoom* room)
{
    for (int32_t v = 0; v < ROOM_VIEW_COUNT; ++v)
    {
        if (!room->m_views[v].visible) continue;
        const RunViewArea area = ViewAreaOf(room->m_views[v]);
        const int32_t subtype = EVENT_OTHER_BOUNDARY_VIEW + v;
        ForEachListedInstance(EVENT_OTHER, subtype, kBoundarySkipMask, Instance_TakePassStamp(), [&](Instance* i) {
            // A point has no extent that could straddle an edge, so instances without a sprite or
            // mask get no boundary event here, although OutsideViewEvents does test them.
            if (!HasSpriteOrMask(i)) return;
            const PhaseShape s = ShapeOf(i);
            if (BeyondBounds(area, s)) return;
            // With a camera the shape must straddle the outline: not wholly past an edge, yet with
            // a corner past one. For a view of 100 by 50 at (0, 0), a box from x 90 to 110 and y
            // 10 to 20 has corners on both sides of x = 100 and fires. Without a camera the edges
            // say nothing, so the bounds decide.
            bool fires;
            if (!area.hasCamera)
                fires = s.left < static_cast<float>(area.left) || s.right > static_cast<float>(area.right) ||
                        s.top < static_cast<float>(area.top) || s.bottom > static_cast<float>(area.bottom);
            else
                fires = !OutsideSomeEdge(area, s) && SomeCornerOutside(area, s);
            if (fires) PerformEventOnInstance(i, i, EVENT_OTHER, subtype);
        });
    }
}

// The id of the layer element that holds the instance in the current room, -1 when none does.
int32_t RunAnimInstanceElementId(const Instance* instance)
{
    CLayer* layer = Run_Room != nullptr ? Layer_GetFromID(Run_Room, instance->layer) : nullptr;
    for (CLayerElement* e = layer != nullptr ? layer->firstElement : nullptr; e != nullptr; e = e->next)
        if (e->type == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->instance == instance)
            return e->id;
    return -1;
}
} // namespace

// Takes the unrotated top left corner, the size and an angle in degrees. A view at (0, 0) of 100
// by 50 turned by 90 keeps its centre (50, 25) and spans about 25 to 75 across and -25 to 75 down.
// The corner order matters, as EdgeSide takes its sign from it.
RunViewArea Run_ViewArea(float x, float y, float w, float h, float angle)
{
    RunViewArea area{};
    area.hasCamera = true;
    const float radians = angle * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    const float cx = x + w / 2, cy = y + h / 2;
    const float ex = c * w / 2, ey = s * w / 2;
    const float fx = -s * h / 2, fy = c * h / 2;
    const float px[4] = {cx + fx - ex, cx + ex + fx, cx + ex - fx, cx - ex - fx};
    const float py[4] = {cy + fy - ey, cy + ey + fy, cy + ey - fy, cy - ey - fy};
    for (int32_t k = 0; k < 4; ++k)
    {
        area.cornerX[k] = px[k];
        area.cornerY[k] = py[k];
    }
    // The casts cut towards zero, so 99.9 becomes 99 and -10.7 becomes -10; a bound can lie almost
    // one unit inside the true corner.
    area.left = static_cast<int32_t>(*std::min_element(px, px + 4));
    area.right = static_cast<int32_t>(*std::max_element(px, px + 4));
    area.top = static_cast<int32_t>(*std::min_element(py, py + 4));
    area.bottom = static_cast<int32_t>(*std::max_element(py, py + 4));
    return area;
}

void Run_AnimateInstance(Instance* instance)
{
    const CSprite* sprite = Sprite_Data(instance->sprite_index);
    if (sprite == nullptr)
    {
        // With no sprite there is no frame count to wrap at, so the index just runs on and no
        // Animation End is raised.
        instance->image_index += instance->image_speed;
        return;
    }
    // A sprite whose own sequence plays its frames: the instance's head moves through that sequence
    // (first to the frame a script set, when the image differs from the one at the head) and the
    // image is the frames track's at the head; a wrap of the head ends the animation.
    SequenceTrack* framesTrack = Sequence_SpriteFramesTrack(sprite->frameSequence);
    if (framesTrack != nullptr && SequenceTrack::GetKeyframeCount(framesTrack) > 0)
    {
        float& head = instance->sequenceFrame[0];
        const float shown = SequenceTrack::GetSpriteImageAt(framesTrack, head);
        if (std::fabs(static_cast<double>(instance->image_index) - static_cast<double>(shown)) > g_MathEpsilon)
        {
            const float at = SequenceTrack::GetFrameTime(framesTrack, instance->image_index);
            // A negative time means no place on the track for that image, and the head then stays
            // where it was.
            if (at >= 0) head = at;
        }
        // Speed type 1 counts frames per game frame; otherwise the speed is per second and is
        // divided by the game's rate. A speed of 15 at 60 frames per second moves the head by 0.25
        // when image_speed is 1. A rate of 0 gives no movement instead of a division by zero.
        const double per = sprite->playbackSpeedType == 1 ? 1.0 : g_FrameRate.Get();
        const float step = per != 0 ? static_cast<float>(instance->image_speed * sprite->playbackSpeed / per) : 0.0f;
        // The old head and direction are kept before the advance, which gets pointers to both and
        // may change them; the message queue needs the start and the end of the move.
        instance->sequenceFrame[1] = head;
        const float direction = instance->sequenceFrame[2];
        const bool wrapped = Sequence_AdvanceSpriteFrames(sprite->frameSequence, step, &head,
                                                          &instance->sequenceFrame[2], &instance->image_index);
        // The sprite's message keyframes crossed by the move, for the instance's layer element.
        const SequenceKeyframeStore* messages = sprite->frameSequence->messageEventKeyframes;
        if (messages != nullptr && messages->GetCount() > 0)
            Sequence_QueueMessageEvents(sprite->frameSequence, RunAnimInstanceElementId(instance), g_FrameRate.Get(),
                                        instance->image_speed, direction, instance->sequenceFrame[1], head);
        // Raised last, after the messages of this move are queued, because the event code may
        // change the instance's sprite or image.
        if (wrapped) PerformEventOnInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
        return;
    }
    if (sprite->playbackSpeedType == 1)
        instance->image_index += instance->image_speed * sprite->playbackSpeed;
    else
    {
        const double fps = g_FrameRate.Get();
        if (fps != 0) instance->image_index += static_cast<float>(sprite->playbackSpeed / fps) * instance->image_speed;
    }
    const int32_t frames = instance->GetImageNumber();
    if (frames <= 0) return;
    const float n = static_cast<float>(frames);
    // The frames taken off or added to the index wait in the pending advance until a draw uses them.
    if (instance->image_index >= n)
    {
        // Just one length is taken off per call: with 4 frames an index of 4.5 becomes 0.5, while
        // 9 becomes 5 and wraps again on the next frame. Index and pending advance are both
        // settled before the event, so its code sees the wrapped image.
        instance->image_index -= n;
        instance->pendingFrameAdvance += n;
        PerformEventOnInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    }
    else if (instance->image_index < 0)
    {
        // Backwards the signs turn round: with 4 frames, -0.25 becomes 3.75 and the pending
        // advance drops by 4.
        instance->image_index += n;
        instance->pendingFrameAdvance -= n;
        PerformEventOnInstance(instance, instance, EVENT_OTHER, EVENT_OTHER_ANIMATION_END);
    }
}

void HandleAlarm()
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_HandleAlarm);
    // Alarm 0 is finished for all listed instances before alarm 1 starts, each with a stamp of its
    // own. The walk covers objects listed for that alarm event, so for other objects the value is
    // not counted down here.
    for (int32_t a = 0; a < INSTANCE_ALARM_COUNT; ++a)
        ForEachListedInstance(EVENT_ALARM, a, INSTANCE_SKIP_MASK, Instance_TakePassStamp(), [a](Instance* i) {
            // A value of 1 drops to 0 and fires now, 2 fires a frame later. A value of 0 drops to
            // -1 without firing, which also retires an alarm that has just fired. The event comes
            // after the count, so a new value set by its code stands.
            if (i->alarm[a] >= 0) --i->alarm[a];
            if (i->alarm[a] == 0) PerformEventOnInstance(i, i, EVENT_ALARM, a);
        });
}

void HandleStep(int32_t subtype)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_HandleStep);
    ForEachListedInstance(EVENT_STEP, subtype, INSTANCE_SKIP_MASK, Instance_TakePassStamp(),
                          [subtype](Instance* i) { PerformEventOnInstance(i, i, EVENT_STEP, subtype); });
}

bool HandleInstanceMovement(bool anyPath)
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_HandleInstanceMovement);
    CRoom* room = Run_Room;
    if (room == nullptr) return false;
    if (room->m_physicsWorld != nullptr)
    {
        // The world moves the instances with bodies and raises their collision events; the others
        // are moved only by paths and scripts.
        const double fps = g_FrameRate.Get();
        // The rate is capped before the cast, as converting a double beyond the int32_t range is
        // undefined. A NaN fails the comparison and takes the cap too.
        PhysicsWorldUpdate(fps < 2147483647.0 ? static_cast<int32_t>(fps) : 2147483647, anyPath);
        return true;
    }
    const int64_t stamp = Instance_TakePassStamp();
    for (Instance* i = room->m_activeInstances.first; i != nullptr;)
    {
        // The link is read first, because the End Of Path event may take this instance out of the
        // list.
        Instance* next = i->nextActive;
        i->ApplyFrictionAndGravity();
        // FollowPath runs for an instance created during the pass as well; the stamp holds back
        // just its event.
        if (i->FollowPath() && !Instance_CreatedDuringPass(i, stamp))
            PerformEventOnInstance(i, i, EVENT_OTHER, EVENT_OTHER_END_OF_PATH);
        // The speeds are read after friction, gravity and the path event, so a speed set in End Of
        // Path already moves the instance in this frame.
        if (i->hspeed != 0 || i->vspeed != 0) i->SetPosition(i->x + i->hspeed, i->y + i->vspeed);
        i = next;
    }
    return false;
}

void HandleOther()
{
    ProfilerScope profile(PROFILE_KIND_SECTION, PROFILE_HandleOther);
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    const float w = static_cast<float>(room->m_width);
    const float h = static_cast<float>(room->m_height);

    ForEachListedInstance(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, INSTANCE_SKIP_MASK, Instance_TakePassStamp(),
                          [&](Instance* i) {
                              const PhaseShape s = ShapeOf(i);
                              // Touching counts as inside: in a room 640 wide, a left side at 640
                              // is inside and one at 640.5 is not.
                              const bool inside = s.right >= 0 && s.left <= w && s.bottom >= 0 && s.top <= h;
                              if (!inside && (i->m_instanceFlags & INSTANCE_OUTSIDE_ROOM) == 0)
                                  PerformEventOnInstance(i, i, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM);
                              // The flag is what limits the event to once per exit. It follows the
                              // test made before the event, so an instance that its own event puts
                              // back in the room stays marked until the next pass finds it inside.
                              if (inside)
                                  i->m_instanceFlags &= ~INSTANCE_OUTSIDE_ROOM;
                              else
                                  i->m_instanceFlags |= INSTANCE_OUTSIDE_ROOM;
                          });
    ForEachListedInstance(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, kBoundarySkipMask, Instance_TakePassStamp(),
                          [&](Instance* i) {
                              const PhaseShape s = ShapeOf(i);
                              // Being wholly outside satisfies this as well, and no flag is kept.
                              // A bare position is tested too, unlike in BoundaryViewEvents.
                              if (s.left < 0 || s.right > w || s.top < 0 || s.bottom > h)
                                  PerformEventOnInstance(i, i, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY);
                          });
    if (!room->m_enableViews) return;
    OutsideViewEvents(room);
    BoundaryViewEvents(room);
}

namespace
{
// The timeline step that a position falls in.
int32_t TimelineStepOf(float position)
{
    if (!(position > -2147483648.0f)) return INT32_MIN; // NaN and below the range
    if (!(position < 2147483648.0f)) return INT32_MAX;
    // Floor and not a plain cast, so that -0.5 falls in step -1; a cast would put it in step 0
    // together with 0.5.
    return static_cast<int32_t>(std::floor(position));
}

// One instance's timeline step: the moments it passes (forwards the steps in [P, P + s), backwards
// those in (P + s, P]), then the position moves on unless a moment moved it. The timeline is looked
// up again before each moment, as moment code may clear, delete or replace it.
void StepInstanceTimeline(Instance* instance)
{
    const int32_t index = instance->pathState->timeline_index;
    const CTimeLine* timeline = TimeLine_Data(index);
    if (timeline == nullptr || timeline->GetMomentCount() == 0) return;
    const float position = instance->pathState->timeline_position;
    const float speed = instance->pathState->timeline_speed;
    const int32_t from = TimelineStepOf(position);
    const int32_t to = TimelineStepOf(position + speed);
    int32_t first = 0, last = -1, step = 1;
    if (speed > 0)
    {
        // Half steps show why a moment runs once: with speed 0.5, position 0 covers steps 0 to 0
        // and runs nothing, then 0.5 covers 0 to 1 and runs the moment at 0.
        first = timeline->FirstMomentAtOrAfter(from);
        last = timeline->FirstMomentAtOrAfter(to) - 1;
    }
    else if (speed < 0)
    {
        first = timeline->LastMomentAtOrBefore(from);
        last = timeline->LastMomentAtOrBefore(to) + 1;
        step = -1;
    }
    else
    {
        // At speed 0 the range goes from the previous position up to the current one, so a
        // position moved forward by script still runs what it skipped. With moments at 0, 10 and
        // 20, a jump from 0 to 15 runs the first two; a jump back runs none.
        first = timeline->FirstMomentAtOrAfter(TimelineStepOf(instance->pathState->timelinePrevious));
        last = timeline->FirstMomentAtOrAfter(from) - 1;
    }
    for (int32_t moment = first; step > 0 ? moment <= last : moment >= last; moment += step)
    {
        const CTimeLine* now = TimeLine_Data(index);
        if (now == nullptr || moment < 0 || moment >= now->GetMomentCount()) break;
        PerformTimelineMoment(instance, instance, index, moment);
    }

    // Read afresh, as moment code may have changed or dropped the path state.
    InstancePathState* state = instance->pathState;
    if (state == nullptr) return;
    state->timelinePrevious = position;
    // An unchanged position means that no moment moved it. The speed is the one read at the start,
    // so a speed set by a moment counts from the next step.
    if (state->timeline_position == position) state->timeline_position = position + speed;
    if ((instance->m_instanceFlags & INSTANCE_TIMELINE_LOOP) == 0) return;
    const CTimeLine* now = TimeLine_Data(index);
    if (now == nullptr || now->GetMomentCount() == 0) return;
    const float lastTime = static_cast<float>(now->GetMomentTime(now->GetMomentCount() - 1));
    // The test is strict because the moment at the last time runs on the step that starts there.
    // With moments up to 20 and speed 10, position 20 stays, the next step runs that moment,
    // reaches 30 and goes back to 0; the overshoot is dropped.
    if (speed > 0 && state->timeline_position > lastTime)
        state->timeline_position = 0;
    else if (speed < 0 && state->timeline_position < 0)
        state->timeline_position = lastTime;
}
} // namespace

void Run_Timelines()
{
    CRoom* room = Run_Room;
    if (room == nullptr) return;
    const int64_t stamp = Instance_TakePassStamp();
    for (Instance* i = room->m_activeInstances.first; i != nullptr;)
    {
        Instance* next = i->nextActive;
        // Timelines belong to instances and not to object events, so this walk goes through the
        // active list and has to apply the skip mask and the stamp itself.
        if ((i->m_instanceFlags & INSTANCE_SKIP_MASK) == 0 && !Instance_CreatedDuringPass(i, stamp) &&
            (i->m_instanceFlags & INSTANCE_TIMELINE_RUNNING) != 0 && i->pathState != nullptr)
            StepInstanceTimeline(i);
        i = next;
    }
}

void Run_EmptyStep()
{
}
