/*
 * Answers where-is and how-many questions about instances: hits by point, ellipse, rectangle or
 * line, placement tests, counts, and nearest or furthest. A hit command fills a CollisionQuery on
 * its stack and runs it through a walk of the instance lists or a search of one collision tree.
 * Both routes end in QueryVisit, which filters, applies the exact test, and either appends the hit
 * to the list or stops with it. Rectangle, line and most placement commands first ask
 * CollisionTree_PrepareTarget for the route, and that call may put the target's instances into the
 * trees. Placement tests also move the caller for a while, so its position and box are shared
 * state that must be put back.
 */
#include "Collision/Collision_Query.h"

#include <algorithm>
#include <cmath>

#include "Code/Code_Error.h"
#include "Code/Code_Value.h"
#include "Collision/Collision_Tree.h"
#include "Instance/Instance.h"
#include "Instance/Instance_Collision.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_List.h"
#include "multiplayer/Rollback_State.h"

namespace
{
constexpr int32_t kQueryAll = -3;
constexpr int32_t kQueryFirstInstanceId = 100000;
constexpr uint32_t kQueryHidden = INSTANCE_SKIP_MASK;
constexpr const char* kQueryNotInstance = "current self is not an instance";

// Point reads x1 and y1 alone, the next three read all four coordinates, and Place reads none of
// them: it tests the caller where it stands at that moment.
enum class QueryShape
{
    Point,
    Ellipse,
    Rectangle,
    Line,
    Place,
};

// One query's state: valid for one walk or one tree search.
struct CollisionQuery
{
    // The commands fill the members from here to collisionClass by position in braces, so changing
    // their order changes the meaning of those initialisers.
    QueryShape shape;
    int32_t target;
    Instance* caller = nullptr;
    bool notme = false;
    bool precise = false;
    // Left off by the point and ellipse commands, whose hits may therefore belong to either class.
    bool classFilter = false;
    // Serves twice: as the filter value in QueryVisit and as the choice of tree in
    // QuerySearchTree.
    int32_t collisionClass = 0;
    bool solidOnly = false;
    // Handed to Collision_Instance. RunPlaceQuery clears it for a tree search, having already
    // flushed the pending work and computed the caller's box.
    bool refresh = true;
    // Null means that the first hit ends the query and lands in found; otherwise each hit is
    // appended and found stays null.
    CDsList* list = nullptr;
    // Kept in the order the command received them, so x1 may be greater than x2; code that needs
    // ordered ends sorts its own copies.
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Instance* found = nullptr;
};

bool QueryShapeHits(const CollisionQuery& q, Instance* i)
{
    switch (q.shape)
    {
    case QueryShape::Point:
        return Instance_CollidesWithPoint(i, q.precise, q.x1, q.y1);
    case QueryShape::Ellipse:
        return Instance_CollidesWithEllipse(i, q.precise, q.x1, q.y1, q.x2, q.y2);
    case QueryShape::Rectangle:
        return Instance_CollidesWithRectangle(i, q.precise, q.x1, q.y1, q.x2, q.y2);
    case QueryShape::Line:
        return Instance_CollidesWithLine(i, q.precise, q.x1, q.y1, q.x2, q.y2);
    case QueryShape::Place:
        return Collision_Instance(i, q.caller, q.refresh);
    }
    return false;
}

// The filters, the class rule, notme and the shape; then the hit goes into the list (true: go on) or
// becomes the answer (false: stop).
bool QueryVisit(CollisionQuery& q, Instance* i)
{
    // Here and in the tests below, true means "not a hit, carry on", not success.
    if ((i->m_instanceFlags & kQueryHidden) != 0) return true;
    // The linear walk passes instances of every class, so without this test its answers would
    // differ from those of a search in one class's tree.
    if (q.classFilter && CollisionTree_IndexFor(i) != q.collisionClass) return true;
    if (q.notme && i == q.caller) return true;
    // The caller is left out by id here, not by pointer as with notme, so a solid caller does not
    // block its own place.
    if (q.solidOnly && ((i->m_instanceFlags & INSTANCE_SOLID) == 0 || (q.caller != nullptr && i->m_id == q.caller->m_id)))
        return true;
    if (!QueryShapeHits(q, i)) return true;
    if (q.list != nullptr)
    {
        const RValue value = RValue::MakePtr(i);
        q.list->Add(&value);
        return true;
    }
    q.found = i;
    return false;
}

void QueryWalkLinear(CollisionQuery& q)
{
    if (Run_Room == nullptr) return;
    // Three kinds of target, three sources: the room's active list, the id map, or an object's own
    // list. A target such as -1 matches none of them and finds nothing.
    if (q.target == kQueryAll)
    {
        for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr;)
        {
            // Read before the visit, so the walk keeps its place even if the links of this
            // instance change during the test.
            Instance* next = i->nextActive;
            if (!QueryVisit(q, i)) return;
            i = next;
        }
        return;
    }
    if (q.target >= kQueryFirstInstanceId)
    {
        // An id names one instance, so when that is the excluded caller the answer is known
        // without a lookup.
        if (q.notme && q.caller != nullptr && q.caller->m_id == q.target) return;
        if (Instance* i = Instance_From(InstanceIdMap_Find(q.target))) QueryVisit(q, i);
        return;
    }
    if (q.target < 0) return;
    const CObject* object = Object_Get(q.target);
    if (object == nullptr) return;
    // This list already includes the instances of descendant objects, so no ancestor test is
    // needed on this route.
    for (auto* n = object->m_instancesAndDescendants.first; n != nullptr;)
    {
        auto* next = n->next;
        if (!QueryVisit(q, n->item)) return;
        n = next;
    }
}

// Adds the tests that the tree route needs before the common QueryVisit. One tree holds instances
// of many objects, so the target is matched here: for target 5, an instance of object 9 passes if
// its object record has 5 as an ancestor.
bool QueryTreeVisitor(Instance* found, void* context)
{
    auto& q = *static_cast<CollisionQuery*>(context);
    if (found->m_objectKind != OBJECT_KIND_INSTANCE) return true;
    if (q.target != kQueryAll && found->m_objectIndex != q.target &&
        (found->objectRecord == nullptr || !found->objectRecord->HasAncestor(q.target)))
        return true;
    // The caller can have an entry in the tree being searched, and it would overlap its own box.
    if (q.shape == QueryShape::Place && found == q.caller) return true;
    return QueryVisit(q, found);
}

void QuerySearchTree(CollisionQuery& q, const CollisionRect& rect, const CollisionSegment* segment)
{
    // Pending work goes into the trees before the search, which would otherwise read outdated
    // entries.
    CollisionTree_FlushPending();
    CollisionTree* tree = CollisionTree_Get(q.collisionClass);
    tree->searching = true;
    // With a segment the rectangle is ignored, so line queries pass an empty one.
    if (segment != nullptr)
        CollisionTree_SearchLine(tree, tree->root, *segment, nullptr, QueryTreeVisitor, &q);
    else
        RTree_Search(tree, tree->root, rect, nullptr, QueryTreeVisitor, &q);
    tree->searching = false;
}

void InsertQueryTargets(const SLinkedList<Instance>& instances)
{
    const uint32_t skip = CollisionTree_SkipMask();
    for (auto* n = instances.first; n != nullptr; n = n->next)
    {
        Instance* i = n->item;
        // An instance without an existing collision sprite is passed over, as are those the tree's
        // own skip mask excludes.
        if ((i->m_instanceFlags & skip) != 0 || !Sprite_Exists(i->CollisionSpriteIndex())) continue;
        CollisionTree_Admit(i);
    }
}

CollisionRect QueryRect(float x1, float y1, float x2, float y2)
{
    // The overlap test compares minimum with maximum, so the corners must be ordered: (10, 5) and
    // (2, 8) become minimum (2, 5) and maximum (10, 8).
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Runs a rectangle or line query on the chosen path.
Instance* RunShapeQuery(CollisionQuery& q, bool linearOnly)
{
    if (Run_Room == nullptr) return nullptr;
    // A forced linear run does not call CollisionTree_PrepareTarget, so it leaves object flags and
    // trees as they were.
    const CollisionPath path = linearOnly ? CollisionPath::Linear : CollisionTree_PrepareTarget(q.target);
    if (path == CollisionPath::Nothing) return nullptr;
    if (path == CollisionPath::Linear)
    {
        QueryWalkLinear(q);
        return q.list != nullptr ? nullptr : q.found;
    }
    if (q.shape == QueryShape::Line)
    {
        float ax = q.x1, ay = q.y1, bx = q.x2, by = q.y2;
        // RTreeLineMeets needs the left end first, so both coordinates swap together: (10, 0) to
        // (4, 6) becomes a start of (4, 6) with dx 6 and dy -6. The exact test still sees the ends
        // as given.
        if (bx < ax)
        {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const CollisionSegment segment{ax, ay, bx - ax, by - ay};
        QuerySearchTree(q, {}, &segment);
    }
    else
        QuerySearchTree(q, QueryRect(q.x1, q.y1, q.x2, q.y2), nullptr);
    return q.list != nullptr ? nullptr : q.found;
}

// Moves the caller to (x, y) for a placement test and back, on either path.
void RunPlaceQuery(CollisionQuery& q, float x, float y, CollisionPath path, bool probeUpdatesTree)
{
    Instance* caller = q.caller;
    // The caller goes back on every way out, a script error from the box at (x, y) included.
    struct PutBack
    {
        Instance* caller;
        float x, y;
        // Stays false on the linear route, where only the position is put back.
        bool keepBox = false;
        float box[4] = {0, 0, 0, 0};
        ~PutBack()
        {
            // The position goes first because moving can mark the box dirty. The saved box belongs
            // to that old position, so it is then copied over and the mark cleared, which spares a
            // new computation.
            caller->SetPosition(x, y);
            if (!keepBox) return;
            std::copy(box, box + 4, caller->bbox);
            caller->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
        }
    } putBack{caller, caller->x, caller->y};
    if (path == CollisionPath::Linear)
    {
        caller->SetPosition(x, y);
        q.refresh = true;
        QueryWalkLinear(q);
        return;
    }
    // Done while the caller still stands at its real position, before the move to the tested one.
    CollisionTree_FlushPending();
    // The box must be current before it is saved, because the destructor restores it and marks it
    // as valid.
    if ((caller->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(caller, true);
    std::copy(std::begin(caller->bbox), std::end(caller->bbox), putBack.box);
    // Set after the copy, so leaving early during the computation above cannot write four zeros
    // into the caller's box.
    putBack.keepBox = true;
    caller->SetPosition(x, y);
    if ((caller->m_instanceFlags & INSTANCE_BBOX_DIRTY) != 0) Compute_BoundingBox(caller, probeUpdatesTree);
    q.refresh = false;
    // The box computed at (x, y) is the search rectangle: the tree yields the overlapping entries,
    // and the exact test then decides.
    QuerySearchTree(q, QueryRect(caller->bbox[0], caller->bbox[1], caller->bbox[2], caller->bbox[3]), nullptr);
}

bool QueryIsOfObject(const Instance* i, int32_t target)
{
    // The pending lists hold instances of any object, so each one is matched by index or ancestry.
    // An instance without an object record can match by index alone.
    return i->m_objectIndex == target || (i->objectRecord != nullptr && i->objectRecord->HasAncestor(target));
}

Instance* QueryNearest(int32_t target, float x, float y, bool furthest)
{
    // An instance id is refused here, unlike in the hit queries: the target must be -3 or an
    // object index.
    if (Run_Room == nullptr || (target != kQueryAll && (target < 0 || target >= kQueryFirstInstanceId)))
        return nullptr;
    Instance* best = nullptr;
    // Squared distances are never negative, so starting at -1 lets an instance exactly at the
    // point, with distance 0, win the furthest search.
    float bestDistance = furthest ? -1.0f : 3.4028235e38f;
    auto consider = [&](Instance* i) {
        if ((i->m_instanceFlags & kQueryHidden) != 0) return;
        const float dx = i->x - x, dy = i->y - y;
        // The squared distance orders instances just as the real one does, without a square root:
        // offsets 3 and 4 give 25.
        const float d = std::fmaf(dx, dx, dy * dy);
        if (furthest ? d > bestDistance : d < bestDistance)
        {
            bestDistance = d;
            best = i;
        }
    };
    if (target == kQueryAll)
        for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
            consider(i);
    else if (const CObject* object = Object_Get(target))
        for (auto* n = object->m_instancesAndDescendants.first; n != nullptr; n = n->next)
            consider(n->item);
    return best;
}
} // namespace

int32_t CollisionTree_ClassOfCaller(QFLObject* caller)
{
    return CollisionTree_IndexFor(Instance_From(caller));
}

CollisionPath CollisionTree_PrepareTarget(int32_t target)
{
    // One id needs a single map lookup, which a tree search could not improve on.
    if (target >= kQueryFirstInstanceId) return CollisionPath::Linear;
    CObject* object = target >= 0 ? Object_Get(target) : nullptr;
    // Managed objects are walked while a rollback game is on, and their instances are not admitted
    // for the query.
    if (object != nullptr && g_RollbackGameOn && (object->m_flags & OBJECT_MANAGED) != 0) return CollisionPath::Linear;
    // The first query for every instance does the costly pass over all objects; later ones return
    // at once while g_CollisionAllTargets stays set.
    if (target == kQueryAll)
    {
        if (g_CollisionAllTargets) return CollisionPath::Tree;
        CollisionTree_SetAllTargets(true);
        for (int32_t i = 0; i < Object_Count; ++i)
        {
            CObject* o = Object_Get(i);
            // An object with either flag already takes part in the trees, so its instances are not
            // admitted again.
            if (o == nullptr || (o->m_flags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0) continue;
            o->m_flags |= OBJECT_COLLISION_TARGET;
            // Takes the object's own instances without descendants, because the loop reaches each
            // descendant object in its own turn.
            if (o->m_instances.count > 0 && o->m_instancesAndDescendants.count > 0) InsertQueryTargets(o->m_instances);
        }
        return CollisionPath::Tree;
    }
    if (object == nullptr || object->m_instancesAndDescendants.count == 0) return CollisionPath::Nothing;
    const int32_t count = object->m_instancesAndDescendants.count;
    // With fewer instances than the tree has levels above its leaves, walking them costs less than
    // descending: 2 instances against a root at level 3 are walked, 3 are searched. Both trees are
    // checked because the class is not known here.
    if (count < CollisionTree_Get(0)->root->level || count < CollisionTree_Get(1)->root->level)
        return CollisionPath::Linear;
    if ((object->m_flags & (OBJECT_COLLISION | OBJECT_COLLISION_TARGET)) != 0 || g_CollisionAllTargets)
        return CollisionPath::Tree;
    // First use of this object as a target: it is marked so that later queries skip this work, and
    // the instances it has now, descendants included, are admitted below.
    object->MarkCollisionTarget();
    for (auto* n = object->m_instancesAndDescendants.first; n != nullptr; n = n->next)
    {
        Instance* i = n->item;
        if ((i->m_instanceFlags & CollisionTree_SkipMask()) == 0) CollisionTree_Admit(i);
    }
    return CollisionPath::Tree;
}

Instance* Command_CollisionPoint(QFLObject* caller, int32_t target, bool precise, bool notme, CDsList* list, float x,
                                 float y)
{
    CollisionQuery q{QueryShape::Point, target, Instance_From(caller), notme, precise};
    q.list = list;
    q.x1 = x;
    q.y1 = y;
    // A point query walks whatever the target, so it needs no CollisionTree_PrepareTarget.
    QueryWalkLinear(q);
    return list != nullptr ? nullptr : q.found;
}

Instance* Command_CollisionEllipse(QFLObject* caller, int32_t target, bool precise, bool notme, CDsList* list,
                                   float x1, float y1, float x2, float y2)
{
    CollisionQuery q{QueryShape::Ellipse, target, Instance_From(caller), notme, precise};
    q.list = list;
    q.x1 = x1, q.y1 = y1, q.x2 = x2, q.y2 = y2;
    QueryWalkLinear(q);
    return list != nullptr ? nullptr : q.found;
}

namespace
{
// A rectangle or line query between two points, through the trees or (`linear`) the instance list.
Instance* CollisionQueryTwoPoints(QueryShape shape, QFLObject* caller, int32_t collisionClass, int32_t target,
                                  bool precise, bool notme, CDsList* list, float x1, float y1, float x2, float y2,
                                  bool linear)
{
    // The class filter is on for both routes, so a forced linear run and a tree search accept the
    // same class.
    CollisionQuery q{shape, target, Instance_From(caller), notme, precise, true, collisionClass};
    q.list = list;
    q.x1 = x1, q.y1 = y1, q.x2 = x2, q.y2 = y2;
    return RunShapeQuery(q, linear);
}
} // namespace

Instance* Collision_LinearRectangle(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise,
                                    bool notme, CDsList* list, float x1, float y1, float x2, float y2)
{
    return CollisionQueryTwoPoints(QueryShape::Rectangle, caller, collisionClass, target, precise, notme, list, x1, y1,
                                   x2, y2, true);
}

Instance* Command_CollisionRectangle(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise,
                                     bool notme, CDsList* list, float x1, float y1, float x2, float y2)
{
    return CollisionQueryTwoPoints(QueryShape::Rectangle, caller, collisionClass, target, precise, notme, list, x1, y1,
                                   x2, y2, false);
}

Instance* Collision_LinearLine(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise, bool notme,
                               CDsList* list, float x1, float y1, float x2, float y2)
{
    return CollisionQueryTwoPoints(QueryShape::Line, caller, collisionClass, target, precise, notme, list, x1, y1, x2,
                                   y2, true);
}

Instance* Command_CollisionLine(QFLObject* caller, int32_t collisionClass, int32_t target, bool precise, bool notme,
                                CDsList* list, float x1, float y1, float x2, float y2)
{
    return CollisionQueryTwoPoints(QueryShape::Line, caller, collisionClass, target, precise, notme, list, x1, y1, x2,
                                   y2, false);
}

Instance* Command_InstancePosition(int32_t collisionClass, int32_t target, CDsList* list, float x, float y)
{
    // There is no caller to leave out here; the test is precise and limited to the given class.
    CollisionQuery q{QueryShape::Point, target, nullptr, false, true, true, collisionClass};
    q.list = list;
    q.x1 = x;
    q.y1 = y;
    QueryWalkLinear(q);
    return list != nullptr ? nullptr : q.found;
}

bool Command_PositionEmpty(int32_t collisionClass, int32_t target, float x, float y)
{
    return Command_InstancePosition(collisionClass, target, nullptr, x, y) == nullptr;
}

Instance* Collision_LinearPlace(Instance* caller, int32_t target, CDsList* list, float x, float y)
{
    // The caller must not be null: its position is read and changed without a check.
    CollisionQuery q{QueryShape::Place, target, caller, false, true, true, CollisionTree_IndexFor(caller)};
    q.list = list;
    if (Run_Room != nullptr) RunPlaceQuery(q, x, y, CollisionPath::Linear, false);
    return list != nullptr ? nullptr : q.found;
}

Instance* Command_InstancePlace(QFLObject* caller, int32_t target, CDsList* list, float x, float y)
{
    Instance* self = Instance_From(caller);
    if (self == nullptr)
    {
        KQErrorText(kQueryNotInstance);
        return nullptr;
    }
    if (Run_Room == nullptr) return nullptr;
    const CollisionPath path = CollisionTree_PrepareTarget(target);
    // Returns before the caller is moved, so a target without instances costs no box computation.
    if (path == CollisionPath::Nothing) return nullptr;
    CollisionQuery q{QueryShape::Place, target, self, false, true, true, CollisionTree_IndexFor(self)};
    q.list = list;
    RunPlaceQuery(q, x, y, path, false);
    return list != nullptr ? nullptr : q.found;
}

bool Command_PlaceEmpty(QFLObject* caller, int32_t target, float x, float y)
{
    Instance* self = Instance_From(caller);
    if (self == nullptr)
    {
        KQErrorText(kQueryNotInstance);
        // Without a caller, or without a room, the place counts as empty, while
        // Command_InstancePlace returns null.
        return true;
    }
    if (Run_Room == nullptr) return true;
    const CollisionPath path = CollisionTree_PrepareTarget(target);
    if (path == CollisionPath::Nothing) return true;
    CollisionQuery q{QueryShape::Place, target, self, false, true, true, CollisionTree_IndexFor(self)};
    // Passes true for probeUpdatesTree, unlike the other placement commands, so the box
    // computation at (x, y) receives a different second argument.
    RunPlaceQuery(q, x, y, path, true);
    return q.found == nullptr;
}

bool Command_PlaceFree(QFLObject* caller, float x, float y)
{
    Instance* self = Instance_From(caller);
    if (self == nullptr)
    {
        KQErrorText(kQueryNotInstance);
        return true;
    }
    if (Run_Room == nullptr) return true;
    CollisionQuery q{QueryShape::Place, kQueryAll, self, false, true, true, CollisionTree_IndexFor(self)};
    q.solidOnly = true;
    // The route is picked without CollisionTree_PrepareTarget, so this query does not admit
    // instances to the trees itself.
    RunPlaceQuery(q, x, y, g_RollbackGameOn ? CollisionPath::Linear : CollisionPath::Tree, false);
    return q.found == nullptr;
}

bool Command_PlaceMeeting(QFLObject* caller, int32_t target, float x, float y)
{
    // No list is passed, so the first hit settles the answer.
    return Command_InstancePlace(caller, target, nullptr, x, y) != nullptr;
}

int32_t Command_InstanceNumber(int32_t target)
{
    if (Run_Room == nullptr) return 0;
    // Counts the active list alone; the pending lists further down are added just for object
    // targets.
    if (target == kQueryAll)
    {
        int32_t n = 0;
        for (const Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
            n += (i->m_instanceFlags & kQueryHidden) == 0 ? 1 : 0;
        return n;
    }
    if (target >= kQueryFirstInstanceId)
    {
        const Instance* i = Instance_From(InstanceIdMap_Find(target));
        return i != nullptr && (i->m_instanceFlags & kQueryHidden) == 0 ? 1 : 0;
    }
    const CObject* object = target >= 0 ? Object_Get(target) : nullptr;
    if (object == nullptr) return 0;
    int32_t n = 0;
    for (auto* node = object->m_instancesAndDescendants.first; node != nullptr; node = node->next)
        n += (node->item->m_instanceFlags & kQueryHidden) == 0 ? 1 : 0;
    const InstancePendingList& changes = g_InstanceLists.objectChanges;
    // Instances waiting for an object change are matched by the index and record they have now,
    // and added to those of the object's list.
    for (int32_t k = 0; k < changes.count; ++k)
        if ((changes.items[k]->m_instanceFlags & kQueryHidden) == 0 && QueryIsOfObject(changes.items[k], target)) ++n;
    const InstancePendingList& activations = g_InstanceLists.activationChanges;
    for (int32_t k = 0; k < activations.count; ++k)
    {
        const Instance* i = activations.items[k];
        // Only entries still marked as being in the inactive list are added; one that has left it
        // is passed over, so that it is not counted twice.
        if ((i->m_instanceFlags & INSTANCE_IN_INACTIVE_LIST) != 0 && (i->m_instanceFlags & kQueryHidden) == 0 &&
            QueryIsOfObject(i, target))
            ++n;
    }
    return n;
}

Instance* Command_InstanceNearest(int32_t target, float x, float y)
{
    return QueryNearest(target, x, y, false);
}

Instance* Command_InstanceFurthest(int32_t target, float x, float y)
{
    return QueryNearest(target, x, y, true);
}
