/*
 * Turns two saved state blobs, a base and a rollback, into readable console lines that name each
 * difference found, and prints one blob's contents as a log. Each blob is copied into a view and
 * read strictly in sequence: frame number, room, then the instances, which are rebuilt as
 * temporary objects. Instances are paired by index, and the comparison descends from their fields
 * through member tables into values, arrays, objects and animation curves, while a growing path
 * string records the way down. The context passed along holds the cells already visited, which is
 * what ends the walk on cyclic data.
 */
#include "multiplayer/Rollback_Diff.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Buffer/IBuffer.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/ByteOrder.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/Random.h"
#include "Sequence/AnimCurve.h"
#include "multiplayer/Rollback_Callbacks.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
// A blob copied into a fixed buffer with a reader over it, and the temporary instances read from it
// (freed with the view, also when a malformed blob ends the read with an error).
struct DiffBlobView
{
    // A zero or negative length gives an empty buffer, so the first read from it is expected to
    // fail rather than the constructor.
    DiffBlobView(const uint8_t* bytes, int32_t length)
        : buffer(length > 0 ? length : 0, buffer_fixed, 1), in(&buffer)
    {
        // The copy is skipped for an empty blob, so the pointer is not touched in that case.
        if (length > 0) std::memcpy(buffer.m_data, bytes, static_cast<size_t>(length));
        // The bytes arrive by memcpy and not through a buffer write, so the used size has to be
        // set by hand.
        buffer.m_usedSize = length > 0 ? length : 0;
    }
    // The destructor body runs before the members are destroyed, so the list still exists while
    // its instances are freed.
    ~DiffBlobView() { Rollback_FreeDetachedInstances(&instances); }
    // A copy would hold the same instance pointers and free them a second time, and its reader
    // would still point at the first view's buffer.
    DiffBlobView(const DiffBlobView&) = delete;
    DiffBlobView& operator=(const DiffBlobView&) = delete;

    // The buffer must stay declared before the reader: members are constructed in this order, and
    // the reader takes the buffer's address.
    IBuffer buffer;
    RollbackReader in;
    std::vector<Instance*> instances;
};

// The format must consume exactly one integer, two strings and two doubles, in that order.
void DiffLine(const char* format, int32_t i, const char* name, const char* label, double a, double b)
{
    g_ConsoleOutput.Output(format, i, name, label, a, b);
}

// Single-precision fields: a NaN differs from everything, itself included.
void DiffF32(int32_t i, const char* name, const char* label, float a, float b)
{
    // 0.0 and -0.0 compare equal, so a difference in sign alone moves the byte position in the
    // report but prints no line here. The reverse also occurs: %f shows six decimals, so two
    // neighbouring floats near 0.1 are reported as different while both print as 0.100000.
    if (!(a == b)) DiffLine("Instance %d (%s) diff in %s: %f %f\n", i, name, label, a, b);
}

void DiffS32(int32_t i, const char* name, const char* label, int32_t a, int32_t b)
{
    if (a != b) g_ConsoleOutput.Output("Instance %d (%s) diff in %s: %d %d\n", i, name, label, a, b);
}

void DiffU32(int32_t i, const char* name, const char* label, uint32_t a, uint32_t b)
{
    if (a != b) g_ConsoleOutput.Output("Instance %d (%s) diff in %s: %u %u\n", i, name, label, a, b);
}

// A table entry counts only with a non-zero hash and a cell; the member walk passes over
// everything else as a gap.
bool DiffOccupied(const QFLMemberEntry& e)
{
    return e.hash != 0 && e.cell != nullptr;
}

// A value as a number, whatever its numeric kind (the other kinds give 0).
double DiffNumberOf(const RValue* v)
{
    // The mask drops the bits outside the kind, so they do not affect which case is taken.
    switch (v->kind & KIND_MASK)
    {
        case VALUE_REAL:
        case VALUE_BOOL:
            return v->val;
        case VALUE_INT32:
            return v->v32;
        case VALUE_INT64:
            // Above 2^53 a double cannot hold every integer. This matters only when a 64-bit value
            // stands against another numeric kind, since a 64-bit base value is compared on its
            // full bits.
            return static_cast<double>(v->v64);
        default:
            return 0;
    }
}

// Truncated to an integer, NaN as 0 and out-of-range values at the nearest end.
int32_t DiffTruncate(double d)
{
    // NaN is tested first because it would fail both range tests and reach the cast. The range
    // tests come before the cast because converting an out-of-range double to an integer is
    // undefined. Thus 2.9 gives 2, -2.9 gives -2 and 3e9 gives 2147483647.
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (d >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// These kinds hold a text or a reference and not a number, so a mismatch involving one of them
// ends the comparison of that value.
bool DiffIsContainerKind(uint32_t kind)
{
    return kind == VALUE_STRING || kind == VALUE_ARRAY || kind == VALUE_OBJECT;
}

// Compares two instances that share the index i, with a from the base and b from the rollback.
// Each field prints its own line, so one divergence can produce many lines, and nothing stops at
// the first.
void DiffInstances(StateDiffContext* context, int32_t i, const Instance* a, const Instance* b)
{
    // The name comes from the base instance. When the object indices differ, the lines still carry
    // the base's object name.
    const char* n = Object_GetName(a->m_objectIndex);
    DiffU32(i, n, "m_Instflags", a->m_instanceFlags, b->m_instanceFlags);
    DiffS32(i, n, "i_objectindex", a->m_objectIndex, b->m_objectIndex);
    DiffS32(i, n, "i_spriteindex", a->sprite_index, b->sprite_index);
    // The three floats of sequenceFrame are the position, the previous position and the direction,
    // in that order.
    DiffF32(i, n, "i_sequencePos", a->sequenceFrame[0], b->sequenceFrame[0]);
    DiffF32(i, n, "i_lastSequencePos", a->sequenceFrame[1], b->sequenceFrame[1]);
    DiffF32(i, n, "i_sequenceDir", a->sequenceFrame[2], b->sequenceFrame[2]);
    DiffF32(i, n, "i_imageindex", a->image_index, b->image_index);
    DiffF32(i, n, "i_imagespeed", a->image_speed, b->image_speed);
    DiffF32(i, n, "i_imagescalex", a->image_xscale, b->image_xscale);
    DiffF32(i, n, "i_imagescaley", a->image_yscale, b->image_yscale);
    DiffF32(i, n, "i_imageangle", a->image_angle, b->image_angle);
    DiffF32(i, n, "i_imagealpha", a->image_alpha, b->image_alpha);
    DiffU32(i, n, "i_imageblend", a->image_blend, b->image_blend);
    DiffS32(i, n, "i_maskindex", a->mask_index, b->mask_index);
    DiffF32(i, n, "i_depth", a->depth, b->depth);
    DiffF32(i, n, "i_x", a->x, b->x);
    DiffF32(i, n, "i_y", a->y, b->y);
    DiffF32(i, n, "i_xstart", a->xstart, b->xstart);
    DiffF32(i, n, "i_ystart", a->ystart, b->ystart);
    DiffF32(i, n, "i_xprevious", a->xprevious, b->xprevious);
    DiffF32(i, n, "i_yprevious", a->yprevious, b->yprevious);
    DiffF32(i, n, "i_direction", a->direction, b->direction);
    DiffF32(i, n, "i_speed", a->speed, b->speed);
    DiffF32(i, n, "i_friction", a->friction, b->friction);
    DiffF32(i, n, "i_gravitydir", a->gravity_direction, b->gravity_direction);
    DiffF32(i, n, "i_gravity", a->gravity, b->gravity);
    DiffF32(i, n, "i_hspeed", a->hspeed, b->hspeed);
    DiffF32(i, n, "i_vspeed", a->vspeed, b->vspeed);
    // The box is stored as left, top, right, bottom but printed as left, right, top, bottom, hence
    // the index order 0, 2, 1, 3.
    DiffF32(i, n, "i_bbox.left", a->bbox[0], b->bbox[0]);
    DiffF32(i, n, "i_bbox.right", a->bbox[2], b->bbox[2]);
    DiffF32(i, n, "i_bbox.top", a->bbox[1], b->bbox[1]);
    DiffF32(i, n, "i_bbox.bottom", a->bbox[3], b->bbox[3]);
    // This is one bit of the flags compared above, so a change of persistence prints twice: once
    // inside the whole flag word and once here as 0 or 1.
    DiffS32(i, n, "persistent", (a->m_instanceFlags & INSTANCE_PERSISTENT) != 0 ? 1 : 0,
               (b->m_instanceFlags & INSTANCE_PERSISTENT) != 0 ? 1 : 0);
    // The alarms share one label, so a line shows the two values but not which alarm they belong
    // to.
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k) DiffS32(i, n, "timer[]", a->alarm[k], b->alarm[k]);
    const InstancePathState* pa = a->pathState;
    const InstancePathState* pb = b->pathState;
    // The path and timeline fields live in a separate block that an instance may lack. They are
    // compared only when both sides have it; a block on one side alone gives a single line, and
    // none on either side gives nothing.
    if (pa != nullptr && pb != nullptr)
    {
        DiffS32(i, n, "pPath->i_pathindex", pa->path_index, pb->path_index);
        DiffF32(i, n, "pPath->i_pathposition", pa->path_position, pb->path_position);
        DiffF32(i, n, "pPath->i_pathpositionprevious", pa->path_positionprevious, pb->path_positionprevious);
        DiffF32(i, n, "pPath->i_pathspeed", pa->path_speed, pb->path_speed);
        DiffF32(i, n, "pPath->i_pathscale", pa->path_scale, pb->path_scale);
        DiffF32(i, n, "pPath->i_pathorientation", pa->path_orientation, pb->path_orientation);
        DiffS32(i, n, "pPath->i_pathend", pa->path_endaction, pb->path_endaction);
        DiffF32(i, n, "pPath->i_pathxstart", pa->pathOriginX, pb->pathOriginX);
        DiffF32(i, n, "pPath->i_pathystart", pa->pathOriginY, pb->pathOriginY);
        DiffS32(i, n, "pPath->i_timelineindex", pa->timeline_index, pb->timeline_index);
        DiffF32(i, n, "pPath->i_timelineprevposition", pa->timelinePrevious, pb->timelinePrevious);
        DiffF32(i, n, "pPath->i_timelineposition", pa->timeline_position, pb->timeline_position);
        DiffF32(i, n, "pPath->i_timelinespeed", pa->timeline_speed, pb->timeline_speed);
    }
    else if (pa != nullptr || pb != nullptr)
    {
        g_ConsoleOutput.Output("Diff in paths %d: orig path exists: %d rollback path exists: %d\n", i, pa != nullptr ? 1 : 0,
                               pb != nullptr ? 1 : 0);
    }
    DiffS32(i, n, "m_nMouseOver", a->hoverState, b->hoverState);
    DiffF32(i, n, "i_lastImageNumber", a->skeletonFrameCount, b->skeletonFrameCount);
    // "varMap" is the root of the printed path, which grows on the way down, for example to
    // "varMap.items[2]".
    if (a->m_members != nullptr && b->m_members != nullptr)
        StateDiff_CompareMembers(context, i, n, "varMap", a->m_members, b->m_members);
    else if (a->m_members != nullptr || b->m_members != nullptr)
        g_ConsoleOutput.Output("Diff in varMaps [%d]: orig varMap exists: %u rollback varMap exists: %u\n", i,
                               a->m_members != nullptr ? 1u : 0u, b->m_members != nullptr ? 1u : 0u);
}

} // namespace

// Walks both tables side by side and pairs the first occupied entry with the first, the second
// with the second, and so on. Gaps are skipped on each side separately: with base entries at 0 and
// 3 and rollback entries at 1 and 3, the pairs are 0 with 1 and 3 with 3. Pairing follows storage
// order and not names, so equal members stored in a different order show up as variable id
// differences.
void StateDiff_CompareMembers(StateDiffContext* context, int32_t i, const char* n, const std::string& path,
                              const QFLMemberHash* a, const QFLMemberHash* b)
{
    int32_t ib = 0;
    // Returns the next occupied rollback entry and leaves the index just past it, so each entry is
    // handed out once; null when the table is exhausted.
    auto nextB = [&]() -> const QFLMemberEntry* {
        for (; ib < b->capacity; ++ib)
            if (DiffOccupied(b->entries[ib])) return &b->entries[ib++];
        return nullptr;
    };
    for (int32_t ia = 0; ia < a->capacity; ++ia)
    {
        const QFLMemberEntry& ea = a->entries[ia];
        if (!DiffOccupied(ea)) continue;
        const QFLMemberEntry* eb = nextB();
        // The base still has an entry but the rollback has run out. One line covers all the
        // remaining entries, since none of them has a partner.
        if (eb == nullptr)
        {
            g_ConsoleOutput.Output("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n",
                                   i, 1u, 0u);
            return;
        }
        const std::string member = path + "." + Code_Variable_GetName(static_cast<int32_t>(ea.slot));
        // Values are compared only when both entries hold the same variable; otherwise the two ids
        // are printed and the walk goes on with the next pair.
        if (ea.slot == eb->slot)
            StateDiff_CompareValues(context, i, n, member, ea.cell, eb->cell);
        else
            g_ConsoleOutput.Output("Instance %d (%s) diff in variable ids %s: %d %d\n", i, n, member.c_str(),
                                   static_cast<int32_t>(ea.slot), static_cast<int32_t>(eb->slot));
    }
    // Also when the base table had no entry at all: the rollback's extra entries are a difference.
    if (nextB() != nullptr)
        g_ConsoleOutput.Output("Diff in number of hashmap elements [%d]: orig iter state: %u rollback iter state: %u\n", i,
                               0u, 1u);
}

// Compares one pair of values and recurses into arrays and objects. The steps run in a fixed
// order: kinds first, then the visited check, then the comparison chosen by the base value's kind.
void StateDiff_CompareValues(StateDiffContext* context, int32_t i, const char* n, const std::string& path,
                             const RValue* a, const RValue* b)
{
    const uint32_t ka = a->kind & KIND_MASK;
    const uint32_t kb = b->kind & KIND_MASK;
    // The whole kind words are compared here, unmasked, so a difference in the extra bits alone
    // prints this line too. Numeric kinds then carry on: a real 3.0 against a 32-bit 3 prints the
    // kind line but no value line.
    if (a->kind != b->kind)
    {
        g_ConsoleOutput.Output("Instance %d (%s) diff in kind of rvalues of %s: %d %d\n", i, n, path.c_str(),
                               static_cast<int32_t>(a->kind), static_cast<int32_t>(b->kind));
        // A text, array or object against another kind has nothing to compare with.
        if (DiffIsContainerKind(ka) || DiffIsContainerKind(kb)) return;
    }
    // Cells are tracked by address. When a struct refers back to itself, the walk returns to a
    // cell it has already entered, and without this check the recursion would never end.
    const bool seenA = context->visited.count(a) != 0;
    const bool seenB = context->visited.count(b) != 0;
    if (seenA && seenB) return;
    // Only one side has been here before, so the two reference graphs have different shapes. The
    // other cell is marked as well, so meeting this pair again stays silent, and the walk does not
    // descend, since one side may be looping.
    if (seenA || seenB)
    {
        context->visited.insert(seenA ? b : a);
        g_ConsoleOutput.Output(
            "Instance %d (%s) diff in graph structure: orig instance seen: %u rollback instance seens: %u\n", i, n,
            seenA ? 1u : 0u, seenB ? 1u : 0u);
        return;
    }
    context->visited.insert(a);
    context->visited.insert(b);
    // The rollback value may still be of another numeric kind here. For texts, arrays and objects
    // both sides are known to match, because a mismatch has already returned.
    switch (ka)
    {
        case VALUE_REAL:
        {
            // Reals are compared in single precision, so smaller differences are ignored: 16777217
            // and 16777216 become the same float and print nothing.
            const float fa = static_cast<float>(DiffNumberOf(a));
            const float fb = static_cast<float>(DiffNumberOf(b));
            if (!(fa == fb)) DiffLine("Instance %d (%s) diff in %s: %f %f\n", i, n, path.c_str(), fa, fb);
            return;
        }
        case VALUE_STRING:
        {
            const char* ta = RValue_StringText(a);
            const char* tb = RValue_StringText(b);
            if (std::strcmp(ta, tb) != 0)
                g_ConsoleOutput.Output("Instance %d (%s) diff in %s: %s %s\n", i, n, path.c_str(), ta, tb);
            return;
        }
        case VALUE_ARRAY:
            StateDiff_CompareArrays(context, i, n, path, a, b);
            return;
        // These are compared on all 64 bits, without a detour through a double that would round
        // large values.
        case VALUE_PTR:
        case VALUE_INT64:
        case VALUE_REF:
            if (a->v64 != b->v64)
                g_ConsoleOutput.Output("Instance %d (%s) diff in %s: %lu %lu\n", i, n, path.c_str(),
                                       static_cast<unsigned long>(a->v64), static_cast<unsigned long>(b->v64));
            return;
        // These kinds carry no value, so the kind line above is all that can differ.
        case VALUE_UNDEFINED:
        case VALUE_NULL:
            return;
        case VALUE_OBJECT:
            StateDiff_CompareObjects(context, i, n, path, a, b);
            return;
        case VALUE_INT32:
        case VALUE_BOOL:
        {
            // Both sides are truncated first, so a 32-bit 1 against a real 1.5 gives 1 and 1: the
            // kind line appears, but no value line.
            const int32_t va = DiffTruncate(DiffNumberOf(a));
            const int32_t vb = DiffTruncate(DiffNumberOf(b));
            DiffS32(i, n, path.c_str(), va, vb);
            return;
        }
        default:
            KQError("Type unknown\n");
            return;
    }
}

// Compares two arrays element by element, adding "[k]" to the path. Arrays of different lengths
// print the lengths only; their elements are not compared.
void StateDiff_CompareArrays(StateDiffContext* context, int32_t i, const char* n, const std::string& path,
                             const RValue* a, const RValue* b)
{
    const QFLArray* aa = a->pArray;
    const QFLArray* ab = b->pArray;
    if (aa != nullptr && ab != nullptr)
    {
        // An array without storage counts as length 0, whatever its length field says, so the loop
        // below never indexes a null pointer.
        const int32_t la = aa->items != nullptr ? aa->length : 0;
        const int32_t lb = ab->items != nullptr ? ab->length : 0;
        if (la != lb)
        {
            g_ConsoleOutput.Output("Instance %d (%s) diff in %s array lengths: %d %d\n", i, n, path.c_str(), la, lb);
            return;
        }
        for (int32_t k = 0; k < la; ++k)
            StateDiff_CompareValues(context, i, n, path + "[" + std::to_string(k) + "]", &aa->items[k], &ab->items[k]);
        return;
    }
    // An array on one side only prints 1 and 0 to show which side has it; two null arrays are
    // equal.
    if (aa != nullptr || ab != nullptr)
        g_ConsoleOutput.Output("Instance %d (%s) diff in %s arrays: %d %d\n", i, n, path.c_str(), aa != nullptr ? 1 : 0,
                               ab != nullptr ? 1 : 0);
}

// Compares what is special to the object's kind first, then the member table that any kind may
// carry.
void StateDiff_CompareObjects(StateDiffContext* context, int32_t i, const char* n, const std::string& path,
                              const RValue* a, const RValue* b)
{
    QFLObject* oa = a->pObj;
    QFLObject* ob = b->pObj;
    if (oa != nullptr && ob != nullptr)
    {
        // This test must come before the switch: the casts below apply one type to both objects,
        // and that holds only when their kinds agree.
        if (oa->m_objectKind != ob->m_objectKind)
        {
            g_ConsoleOutput.Output("Instance %d (%s) diff in %s kind: %u %u\n", i, n, path.c_str(),
                                   static_cast<uint32_t>(oa->m_objectKind), static_cast<uint32_t>(ob->m_objectKind));
            return;
        }
        switch (oa->m_objectKind)
        {
            case OBJECT_KIND_METHOD:
                // The bound self is itself a value, so it goes back through the value comparison
                // and its visited check, under the same path.
                StateDiff_CompareValues(context, i, n, path, &static_cast<QFLMethod*>(oa)->m_boundSelf,
                                        &static_cast<QFLMethod*>(ob)->m_boundSelf);
                break;
            case OBJECT_KIND_ANIMCURVE:
                StateDiff_CompareCurves(context, i, n, path, oa, ob);
                break;
            case OBJECT_KIND_ANIMCURVE_CHANNEL:
                StateDiff_CompareChannels(context, i, n, path, oa, ob);
                break;
            case OBJECT_KIND_ANIMCURVE_POINT:
                StateDiff_ComparePoints(context, i, n, path, oa, ob);
                break;
            // Other kinds have nothing extra to compare here and are covered by their members
            // alone.
            default:
                break;
        }
        // A nested member gets a path such as "varMap.owner.varMap.hp", where each "varMap" marks
        // a step into an object's table.
        if (oa->m_members != nullptr && ob->m_members != nullptr)
            StateDiff_CompareMembers(context, i, n, path + ".varMap", oa->m_members, ob->m_members);
        else if (oa->m_members != nullptr || ob->m_members != nullptr)
            g_ConsoleOutput.Output("Instance %d (%s) diff in %s obj varmaps: 0x%x 0x%x\n", i, n, path.c_str(),
                                   oa->m_members != nullptr ? 1u : 0u, ob->m_members != nullptr ? 1u : 0u);
        return;
    }
    if (oa != nullptr || ob != nullptr)
        g_ConsoleOutput.Output("Instance %d (%s) diff in %s ojbs: %d %d\n", i, n, path.c_str(), oa != nullptr ? 1 : 0,
                               ob != nullptr ? 1 : 0);
}

namespace
{
// A null name counts as an empty one, so null against "" is no difference.
void DiffNames(int32_t i, const char* n, const std::string& path, const char* a, const char* b)
{
    const char* ta = a != nullptr ? a : "";
    const char* tb = b != nullptr ? b : "";
    if (std::strcmp(ta, tb) != 0) g_ConsoleOutput.Output("Instance %d (%s) diff in %s: %s %s\n", i, n, path.c_str(), ta, tb);
}
} // namespace

// Compares the curve's own fields, then its channels in order. Channels and points are reached
// directly and not through value cells, so the visited set plays no part; the depth is bounded by
// the three levels of curve, channel and point.
void StateDiff_CompareCurves(StateDiffContext* context, int32_t i, const char* n, const std::string& path, QFLObject* a,
                             QFLObject* b)
{
    auto* ca = static_cast<AnimationCurve*>(a);
    auto* cb = static_cast<AnimationCurve*>(b);
    DiffNames(i, n, path, ca->name, cb->name);
    DiffS32(i, n, path.c_str(), ca->ChannelCount(), cb->ChannelCount());
    DiffS32(i, n, path.c_str(), ca->fromDataFile ? 1 : 0, cb->fromDataFile ? 1 : 0);
    // The loop runs on the base's count and indexes both lists, so unequal counts must return
    // before it.
    if (ca->ChannelCount() != cb->ChannelCount()) return;
    for (int32_t k = 0; k < ca->ChannelCount(); ++k)
        StateDiff_CompareChannels(context, i, n, path + ".channels[" + std::to_string(k) + "]",
                                  ca->channels[static_cast<size_t>(k)], cb->channels[static_cast<size_t>(k)]);
}

// Works like the curve comparison one level down; a point's path then ends in, for example,
// ".channels[0].points[2]".
void StateDiff_CompareChannels(StateDiffContext* context, int32_t i, const char* n, const std::string& path,
                               QFLObject* a, QFLObject* b)
{
    auto* ca = static_cast<AnimationCurveChannel*>(a);
    auto* cb = static_cast<AnimationCurveChannel*>(b);
    DiffNames(i, n, path, ca->name, cb->name);
    DiffS32(i, n, path.c_str(), ca->curveType, cb->curveType);
    DiffS32(i, n, path.c_str(), ca->iterations, cb->iterations);
    DiffS32(i, n, path.c_str(), ca->PointCount(), cb->PointCount());
    // Guards the loop below, which uses one count to index the points of both channels.
    if (ca->PointCount() != cb->PointCount()) return;
    for (int32_t k = 0; k < ca->PointCount(); ++k)
        StateDiff_ComparePoints(context, i, n, path + ".points[" + std::to_string(k) + "]",
                                ca->points[static_cast<size_t>(k)], cb->points[static_cast<size_t>(k)]);
}

// The end of the descent, so the context is not needed. All six fields print under the point's
// path alone; when several differ, their lines follow the order of the calls below.
void StateDiff_ComparePoints(StateDiffContext*, int32_t i, const char* n, const std::string& path, QFLObject* a,
                             QFLObject* b)
{
    auto* pa = static_cast<CurvePoint*>(a);
    auto* pb = static_cast<CurvePoint*>(b);
    DiffF32(i, n, path.c_str(), pa->posx, pb->posx);
    DiffF32(i, n, path.c_str(), pa->value, pb->value);
    DiffF32(i, n, path.c_str(), pa->bezierInX, pb->bezierInX);
    DiffF32(i, n, path.c_str(), pa->bezierInY, pb->bezierInY);
    DiffF32(i, n, path.c_str(), pa->bezierOutX, pb->bezierOutX);
    DiffF32(i, n, path.c_str(), pa->bezierOutY, pb->bezierOutY);
}

// Writes the whole report between two banner lines. The byte comparison works on any two blobs,
// while the structured part goes only as far as both can be read.
void StateDiff_Report(StateDiffContext* context, const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                      int32_t rollbackLength)
{
    g_ConsoleOutput.Output("============= Diff =============\n");
    const int32_t m = std::min(baseLength, rollbackLength);
    // Starts at the end of the common length, the answer when no shared byte differs. Blobs of 100
    // and 120 bytes with the same first 100 give 100, and two identical blobs of 100 bytes also
    // give 100, so this line alone does not prove a difference.
    int32_t position = m > 0 ? m : 0;
    for (int32_t k = 0; k < m; ++k)
        if (base[k] != rollback[k])
        {
            position = k;
            break;
        }
    g_ConsoleOutput.Output("Diff at byte position %d\n", position);
    {
        // The inner block makes both views free their temporary instances before the closing
        // banner is printed.
        DiffBlobView a(base, baseLength);
        DiffBlobView b(rollback, rollbackLength);
        uint64_t frameA = 0, frameB = 0;
        int32_t roomA = 0, roomB = 0;
        // The frame and room stand before the instances, and the reader only moves forward, so
        // both must be read even though the room is not compared.
        const bool headA = a.in.U64(&frameA) && a.in.S32(&roomA);
        const bool headB = b.in.U64(&frameB) && b.in.S32(&roomB);
        if (headA && headB && frameA != frameB)
            g_ConsoleOutput.Output("Diff in current frame: base: %llu rollback: %llu\n",
                                   static_cast<unsigned long long>(frameA), static_cast<unsigned long long>(frameB));
        if (baseLength != rollbackLength)
            g_ConsoleOutput.Output("Diff in state len: base: %d rollback: %d\n", baseLength, rollbackLength);
        // The reads stop at the first failure. If the second blob turns out malformed, the
        // instances already read from the first are still freed by its view.
        if (headA && headB && Rollback_ReadDetachedInstances(a.in, &a.instances) &&
            Rollback_ReadDetachedInstances(b.in, &b.instances))
        {
            // Instances are paired by index, so one extra or missing instance would shift every
            // later pair. Unequal counts therefore print the counts and skip the field comparison.
            if (a.instances.size() != b.instances.size())
                g_ConsoleOutput.Output("Diff in number of instances: %d != %d\n", static_cast<int32_t>(a.instances.size()),
                                       static_cast<int32_t>(b.instances.size()));
            else
                for (size_t k = 0; k < a.instances.size(); ++k)
                    DiffInstances(context, static_cast<int32_t>(k), a.instances[k], b.instances[k]);
        }
    }
    g_ConsoleOutput.Output("=========== End Diff ===========\n");
}

// Prints a blob in its stored order: frame and room, instances, input bytes, random state. Any
// failed read ends the summary there, and what was printed before it stays.
void Rollback_LogStateSummary(const uint8_t* blob, int32_t length)
{
    DiffBlobView view(blob, length);
    uint64_t frame = 0;
    int32_t room = 0;
    if (!view.in.U64(&frame) || !view.in.S32(&room)) return;
    g_ConsoleOutput.Output("** state summary **\n");
    g_ConsoleOutput.Output("current frame: %llu, current room: %d\n", static_cast<unsigned long long>(frame), room);
    g_ConsoleOutput.Output("size: %d bytes\n\n", length);
    if (!Rollback_ReadDetachedInstances(view.in, &view.instances)) return;
    g_ConsoleOutput.Output("number of instances: %d\n", static_cast<int32_t>(view.instances.size()));
    for (const Instance* instance : view.instances)
        g_ConsoleOutput.Output("- %s, x: %4f, y: %4f\n", Object_GetName(instance->m_objectIndex), instance->x,
                               instance->y);
    g_ConsoleOutput.Output("\n");
    // The size of the input block is taken from the live input store and not from the blob. The
    // blob must come from a run with the same input size, or the random state after it would be
    // read from the wrong offset.
    std::vector<uint8_t> inputs(static_cast<size_t>(RollbackInput_PreviousAll().Length()));
    if (!view.in.Bytes(inputs.data(), static_cast<int32_t>(inputs.size()))) return;
    g_ConsoleOutput.Output("\ninput data:\n");
    for (uint8_t byte : inputs) g_ConsoleOutput.Output("%02x ", byte);
    g_ConsoleOutput.Output("\n");
    RandomState random;
    if (!view.in.Bytes(&random, static_cast<int32_t>(sizeof(random)))) return;
    // The random state is viewed as 18 words: 0 to 15 are the state, 16 the index and 17 the seed.
    // The copy needs the structure to be at least 72 bytes long.
    uint32_t words[18];
    std::memcpy(words, &random, sizeof(words));
    g_ConsoleOutput.Output("random state:\n");
    g_ConsoleOutput.Output("seed: %d\n", static_cast<int32_t>(words[17]));
    g_ConsoleOutput.Output("index: %d\n", static_cast<int32_t>(words[16]));
    g_ConsoleOutput.Output("state: ");
    // The 04 is a minimum width, so larger words print up to eight digits and the columns may not
    // line up.
    for (int32_t k = 0; k < 16; ++k) g_ConsoleOutput.Output("%04x ", words[k]);
    g_ConsoleOutput.Output("\n");
}

// The hex dump follows even when the summary stopped early, so a malformed blob can still be
// inspected byte by byte.
int32_t RollbackCallbacks::LogGameState(const char*, const uint8_t* blob, int32_t length)
{
    g_ConsoleOutput.Output("--------------------------\n");
    Rollback_LogStateSummary(blob, length);
    g_ConsoleOutput.Output("\n");
    for (int32_t k = 0; k < length; ++k)
    {
        g_ConsoleOutput.Output("%02x ", blob[k]);
        // Breaks the line after every 32nd byte, at k = 31, 63 and so on; a blob of 40 bytes
        // prints one row of 32 and one of 8.
        if (k % 32 == 31) g_ConsoleOutput.Output("\n");
    }
    g_ConsoleOutput.Output("\n--------------------------\n");
    return 0;
}

// The result is true whether or not differences were found; the findings go to the console only.
bool RollbackCallbacks::DiffStates(const uint8_t* base, int32_t baseLength, const uint8_t* rollback,
                                   int32_t rollbackLength)
{
    // Each report needs a new context. Its visited set holds addresses inside temporary instances
    // that are freed when the report ends, and a later report could be given the same addresses
    // and wrongly skip values.
    StateDiffContext context;
    StateDiff_Report(&context, base, baseLength, rollback, rollbackLength);
    return true;
}
