// scripts/aabb: the box tests of the collision layer. The swept test shrinks the moving box to its
// centre, grows the other by the moving box's half size and casts the step's relative displacement
// as a ray against the grown box (slab method); the response stops the box just short of the
// contact and lets it slide; the discrete test gives the overlap's depth and the way out; the
// deflection mirrors a velocity about a unit normal. The tests work on numbers, not vectors; every
// comparison is the engine's (numbers within 0.00001 are equal).
#include <algorithm>
#include <cmath>
#include <utility>

#include "../Game.h"
#include "AabbBoxes.h"

namespace
{
// The two components of a vector.
const qfl::MemberName& AabbX = game::var::x;
const qfl::MemberName& AabbY = game::var::y;

QFLObject* AabbObject(const RValue& value)
{
    return qfl::ToObject(value);
}

// The four edges of a hitbox, by their methods and the functions the Hitbox class binds to them.
enum class AabbSide
{
    Left,
    Top,
    Right,
    Bottom
};

const qfl::MemberName& AabbSideMethod(AabbSide side)
{
    switch (side)
    {
        case AabbSide::Left:
            return game::var::GetLeft;
        case AabbSide::Top:
            return game::var::GetTop;
        case AabbSide::Right:
            return game::var::GetRight;
        case AabbSide::Bottom:
            break;
    }
    return game::var::GetBottom;
}

CompiledFunction AabbSideFunction(AabbSide side)
{
    switch (side)
    {
        case AabbSide::Left:
            return game::qfl_Script_GetLeft_40_anon_40_280_40_Hitbox_40_Hitbox;
        case AabbSide::Top:
            return game::qfl_Script_GetTop_40_anon_40_200_40_Hitbox_40_Hitbox;
        case AabbSide::Right:
            return game::qfl_Script_GetRight_40_anon_40_360_40_Hitbox_40_Hitbox;
        case AabbSide::Bottom:
            break;
    }
    return game::qfl_Script_GetBottom_40_anon_40_450_40_Hitbox_40_Hitbox;
}

// An own member of a struct that is a plain value (no accessor), as qfl::Get reads it; null otherwise.
// The name's record keeps where the member was last found, so the boxes of one class find it at once.
const RValue* AabbOwnValue(QFLObject* object, const qfl::MemberName& member)
{
    return qfl::OwnCell(object, member);
}

// The instance id a hitbox's _obj holds, as a variable read by a number takes it; 0 for anything
// that is no instance id.
int32_t AabbOwnerId(const RValue& value)
{
    int32_t id = 0;
    switch (value.Kind())
    {
        case VALUE_REAL:
            if (value.val >= VARIABLE_TARGET_FIRST_INSTANCE_ID && value.val <= INT32_MAX)
                id = static_cast<int32_t>(value.val);
            break;
        case VALUE_INT32:
        case VALUE_REF:
            id = static_cast<int32_t>(static_cast<uint32_t>(value.v64 & 0xFFFFFFFF));
            break;
        default:
            break;
    }
    return id >= VARIABLE_TARGET_FIRST_INSTANCE_ID ? id : 0;
}

// Whether `callee`, what a hitbox holds for `side`, is the Hitbox class's own method, run with the
// box as self.
bool AabbIsOwnSide(const RValue& callee, const QFLObject* self, AabbSide side)
{
    if (callee.Kind() != VALUE_OBJECT || callee.pObj == nullptr || !callee.pObj->IsMethod()) return false;
    const QFLMethod* method = static_cast<const QFLMethod*>(callee.pObj);
    if (method->m_compiled != AabbSideFunction(side)) return false;
    const RValue& bound = method->m_boundSelf;
    return bound.Kind() != VALUE_OBJECT || bound.pObj == nullptr || bound.pObj == self;
}

// Whether the method a hitbox holds for `side` is the Hitbox class's own, run with the box as self.
bool AabbOwnSide(QFLObject* self, AabbSide side)
{
    return AabbIsOwnSide(qfl::Get(self, AabbSideMethod(side)), self, side);
}

// A box's near and far edge on one axis, the sums of reals the method would make.
struct AabbSpan
{
    bool known = false, hasFar = false;
    double nearEdge = 0, farEdge = 0, size = 0;
    const QFLObject* pos = nullptr; // the box's _pos and dim vectors
    const QFLObject* dim = nullptr;
};

// The owner's position on the axis plus the box's offset, and that plus its size when the size
// is a number. The owner's live instance is found once (into `owner`) and kept for the other axis.
bool AabbReadSpan(QFLObject* self, QFLObject** owner, const qfl::MemberName& axis, AabbSpan& span)
{
    if (*owner == nullptr)
    {
        const RValue* obj = AabbOwnValue(self, game::var::_obj);
        const int32_t id = obj != nullptr ? AabbOwnerId(*obj) : 0;
        if (id == 0) return false;
        QFLObject* instance = Variable_FindInstance(id);
        if (instance == nullptr || g_VariableInstanceHooks.live == nullptr ||
            !g_VariableInstanceHooks.live(instance))
            return false;
        *owner = instance;
    }
    Variable_ClearLookupFlags();
    RValue at;
    if (!Variable_GetValue(*owner, axis.slot, ARRAY_INDEX_NONE, &at) || at.Kind() != VALUE_REAL) return false;
    const RValue* pos = AabbOwnValue(self, game::var::_pos);
    if (pos == nullptr || pos->Kind() != VALUE_OBJECT || pos->pObj == nullptr) return false;
    const RValue* offset = AabbOwnValue(pos->pObj, axis);
    if (offset == nullptr || offset->Kind() != VALUE_REAL) return false;
    span.nearEdge = at.val + offset->val;
    span.known = true;
    span.pos = pos->pObj;
    const RValue* dim = AabbOwnValue(self, game::var::dim);
    if (dim == nullptr || dim->Kind() != VALUE_OBJECT || dim->pObj == nullptr) return true;
    span.dim = dim->pObj;
    const RValue* size = AabbOwnValue(dim->pObj, axis);
    if (size == nullptr || size->Kind() != VALUE_REAL) return true;
    span.size = size->val;
    span.farEdge = span.nearEdge + size->val;
    span.hasFar = true;
    return true;
}

// The edges of the two hitboxes one test compares. An edge whose method is the Hitbox class's own
// is worked out here as the method works it out (_obj.x + _pos.x, + dim.x for the far edge), with
// the owner's instance found through the id map and its position read once per box and axis
// rather than once per edge, and each side's method looked at once per box: between two such edges
// no code runs that could move, destroy or renumber an instance, change a box or replace a method.
// Any other edge (another method, an owner that is no live instance, a member that is no number)
// calls its method, which may run any code, so everything read so far is read again after it.
class AabbPair
{
  public:
    AabbPair(const qfl::Frame& frame, const RValue& a, const RValue& b) : m_frame(frame), m_boxes{&a, &b} {}

    // Edge `side` of a (first) or b.
    RValue Edge(bool first, AabbSide side)
    {
        const int box = first ? 0 : 1;
        double edge = 0;
        if (OwnEdge(box, side, &edge)) return qfl::Real(edge);
        m_read[0] = m_read[1] = Read{};
        return m_frame.CallMember(*m_boxes[box], AabbSideMethod(side));
    }

  private:
    // What has been read of a box: its owner, the sides whose method is the class's own, its spans.
    struct Read
    {
        QFLObject* owner = nullptr;
        bool ownSide[4] = {};
        AabbSpan spans[2];
    };

    bool OwnEdge(int box, AabbSide side, double* edge)
    {
        const RValue& hitbox = *m_boxes[box];
        if (hitbox.Kind() != VALUE_OBJECT || hitbox.pObj == nullptr) return false;
        QFLObject* self = hitbox.pObj;
        Read& read = m_read[box];
        bool& ownSide = read.ownSide[static_cast<int>(side)];
        if (!ownSide)
        {
            if (!AabbOwnSide(self, side)) return false;
            ownSide = true;
        }

        const bool horizontal = side == AabbSide::Left || side == AabbSide::Right;
        const bool nearSide = side == AabbSide::Left || side == AabbSide::Top;
        AabbSpan& span = read.spans[horizontal ? 0 : 1];
        if (!span.known && !AabbReadSpan(self, &read.owner, horizontal ? AabbX : AabbY, span)) return false;
        if (nearSide)
        {
            *edge = span.nearEdge;
            return true;
        }
        if (!span.hasFar) return false;
        *edge = span.farEdge;
        return true;
    }

    const qfl::Frame& m_frame;
    const RValue* m_boxes[2];
    Read m_read[2];
};

// E.thisHitbox = A; E.thisVel.SetVec(A._obj.mVel); E.otherHitbox = B; E.otherVel.SetVec(B._obj.mVel);
void AabbWritePair(const qfl::Frame& frame, const RValue& a, const RValue& b, const RValue& event)
{
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return;
    qfl::Set(e, game::var::thisHitbox, a);
    frame.CallMember(qfl::Get(e, game::var::thisVel), game::var::SetVec,
                     qfl::Get(qfl::Get(a, game::var::_obj), game::var::mVel));
    qfl::Set(e, game::var::otherHitbox, b);
    frame.CallMember(qfl::Get(e, game::var::otherVel), game::var::SetVec,
                     qfl::Get(qfl::Get(b, game::var::_obj), game::var::mVel));
}

// A ray against a box, as ray_aabb2 and swept_aabb test it: the ray's step (dx, dy) and the
// distances from its origin to the box's near and far corners, before they are divided by the step.
struct AabbRay
{
    RValue dx, dy;
    RValue toMinX, toMinY, toMaxX, toMaxY;
};

// Whether the slab test of a step certainly ends before it writes anything, from the six numbers
// alone: a NaN distance, slabs that do not overlap, or a box left before the step's start. Such a
// ray gives false and leaves the record as it was, as the full test would. The margin covers the
// comparisons' epsilon (each swap, max and min may pick a value up to it off the exact one); a
// number that is no finite real, or a distance that is infinite, leaves the answer to the full test.
bool AabbStepMissesReals(double dx, double dy, double toMinX, double toMinY, double toMaxX, double toMaxY)
{
    for (const double n : {dx, dy, toMinX, toMinY, toMaxX, toMaxY})
        if (!std::isfinite(n)) return false;
    if (!(g_MathEpsilon >= 0 && g_MathEpsilon <= 1e-4)) return false;
    const double nearX = toMinX / dx, nearY = toMinY / dy;
    const double farX = toMaxX / dx, farY = toMaxY / dy;
    if (std::isnan(nearX) || std::isnan(nearY) || std::isnan(farX) || std::isnan(farY)) return true;
    if (!std::isfinite(nearX) || !std::isfinite(nearY) || !std::isfinite(farX) || !std::isfinite(farY)) return false;
    constexpr double kMargin = 1e-3;
    const double loX = std::min(nearX, farX), hiX = std::max(nearX, farX);
    const double loY = std::min(nearY, farY), hiY = std::max(nearY, farY);
    return loX > hiY + kMargin || loY > hiX + kMargin || std::min(hiX, hiY) < -kMargin;
}
// The same for a ray's values: false unless all six are reals.
bool AabbStepMisses(const AabbRay& ray)
{
    for (const RValue* n : {&ray.dx, &ray.dy, &ray.toMinX, &ray.toMinY, &ray.toMaxX, &ray.toMaxY})
        if (n->Kind() != VALUE_REAL) return false;
    return AabbStepMissesReals(ray.dx.val, ray.dy.val, ray.toMinX.val, ray.toMinY.val, ray.toMaxX.val,
                               ray.toMaxY.val);
}

// is_nan(value): a plain real (its whole kind word VALUE_REAL, as the built-in reads it) tested in
// place, anything else through the built-in.
bool AabbIsNan(const qfl::Frame& frame, const RValue& value)
{
    if (value.kind == VALUE_REAL) return std::isnan(value.val);
    return qfl::Truth(frame.Call(game::fn::is_nan, value));
}

// The slab test of ray_aabb2 from its divisions on: false on a NaN, a miss or a box behind the ray;
// else the event's contact time and normal are written and true. An exact corner hit (the near
// times equal) gets the vertical normal by the sign of dy, rather than whatever the pooled record
// held, so that the response never lets the box into the other.
bool AabbCast(qfl::Frame& frame, const AabbRay& ray, const RValue& event)
{
    RValue nearX = ray.toMinX / ray.dx;
    RValue nearY = ray.toMinY / ray.dy;
    RValue farX = ray.toMaxX / ray.dx;
    RValue farY = ray.toMaxY / ray.dy;
    frame.Line();
    if (AabbIsNan(frame, nearX) || AabbIsNan(frame, nearY)) return false;
    frame.Line();
    if (AabbIsNan(frame, farX) || AabbIsNan(frame, farY)) return false;
    frame.Line();
    if (qfl::Greater(nearX, farX)) std::swap(nearX, farX);
    frame.Line();
    if (qfl::Greater(nearY, farY)) std::swap(nearY, farY);
    frame.Line();
    if (qfl::Greater(nearX, farY) || qfl::Greater(nearY, farX)) return false;
    frame.Line();
    const RValue t1 = frame.Call(game::fn::max, nearX, nearY);
    frame.Line();
    const RValue t2 = frame.Call(game::fn::min, farX, farY);
    frame.Line();
    if (qfl::Less(t2, qfl::Real(0))) return false;
    frame.Line();
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return false;
    qfl::Set(e, game::var::contactTime, t1);
    frame.Line();
    const RValue normal = qfl::Get(e, game::var::contactNormal);
    if (qfl::Greater(nearX, nearY))
        frame.CallMember(normal, game::var::Set, qfl::Real(qfl::Less(ray.dx, qfl::Real(0)) ? 1 : -1), qfl::Real(0));
    else
        frame.CallMember(normal, game::var::Set, qfl::Real(0), qfl::Real(qfl::Less(ray.dy, qfl::Real(0)) ? 1 : -1));
    return true;
}
} // namespace

namespace
{
// The vector an event holds in its own member `member` when its `method` is Vec2's own `function`
// run on that vector (as the event's writes call it); null otherwise.
QFLObject* AabbEventVector(QFLObject* event, const qfl::MemberName& member, const qfl::MemberName& method,
                           CompiledScriptFunction function)
{
    const RValue* cell = qfl::OwnCell(event, member);
    if (cell == nullptr || cell->Kind() != VALUE_OBJECT || cell->pObj == nullptr) return nullptr;
    QFLObject* vector = cell->pObj;
    return qfl::IsMethodOf(qfl::Get(vector, method), function, vector) ? vector : nullptr;
}

// owner.mVel as a hitbox's _obj.mVel reads it for a live owner; null when the read fails or gives
// no struct. mVel is no built-in variable, so an own plain member is what the read gives: its cell
// is looked at in place (the writes of a contact store into no member of an owner); any other read
// is kept in `spare`.
const RValue* AabbOwnerVelocity(QFLObject* owner, RValue* spare)
{
    Variable_ClearLookupFlags();
    const RValue* velocity = qfl::OwnCell(owner, game::var::mVel);
    if (velocity == nullptr)
    {
        if (!Variable_GetValue(owner, game::var::mVel.slot, ARRAY_INDEX_NONE, spare)) return nullptr;
        velocity = spare;
    }
    return velocity->Kind() == VALUE_OBJECT && velocity->pObj != nullptr ? velocity : nullptr;
}

// vector.SetVec(from) as Vec2's own method runs it.
void AabbSetVec(QFLObject* vector, const RValue& from)
{
    const RValue vx = qfl::Get(from, AabbX);
    qfl::Set(vector, AabbX, vx);
    const RValue vy = qfl::Get(from, AabbY);
    qfl::Set(vector, AabbY, vy);
}

bool AabbLess(double a, double b)
{
    return qfl::Less(qfl::Real(a), qfl::Real(b));
}
bool AabbGreater(double a, double b)
{
    return qfl::Greater(qfl::Real(a), qfl::Real(b));
}

// ReadBox member by member: each side's method looked up, the owner's position, the box's offset
// and size read.
bool AabbReadBoxDirect(QFLObject* self, aabb::Box* box)
{
    for (AabbSide side : {AabbSide::Left, AabbSide::Top, AabbSide::Right, AabbSide::Bottom})
        if (!AabbOwnSide(self, side)) return false;
    QFLObject* owner = nullptr;
    AabbSpan x, y;
    if (!AabbReadSpan(self, &owner, AabbX, x) || !x.hasFar) return false;
    if (!AabbReadSpan(self, &owner, AabbY, y) || !y.hasFar) return false;
    *box = aabb::Box{owner, x.pos, x.dim, x.nearEdge, y.nearEdge, x.farEdge, y.farEdge, x.size, y.size};
    return true;
}

// The cells ReadBox reads a hitbox through: what its four edge methods are read from (its own
// plain cells, or with none its first prototype's), its own _obj, _pos and dim, and the own x and y
// of the _pos and dim vectors. They are found once and read again by later reads while they are
// still those members: the cell epoch has not moved (no member was lost, no object freed or
// reused), the hitbox has gained no own member (which would stand before its prototype's method)
// and keeps its prototype, and _pos and dim still hold the vectors whose cells were found. The
// values in the cells are read at every read. A wall's box is read by every disc of a frame.
struct AabbBoxCells
{
    const QFLObject* hitbox = nullptr;
    uint64_t epoch = 0;
    const QFLObject* prototype = nullptr;
    uint32_t stamp = 0;
    const RValue* sides[4] = {};
    const RValue* obj = nullptr;
    const RValue* pos = nullptr;
    const RValue* dim = nullptr;
    const QFLObject* posVector = nullptr;
    const QFLObject* dimVector = nullptr;
    const RValue* posX = nullptr;
    const RValue* posY = nullptr;
    const RValue* dimX = nullptr;
    const RValue* dimY = nullptr;
};

// The hitboxes' cells, one entry per hash of the hitbox's address; a hitbox whose entry another
// holds finds its cells again.
constexpr uint32_t kAabbBoxCellEntries = 256;
AabbBoxCells g_aabbBoxCells[kAabbBoxCellEntries];

AabbBoxCells& AabbBoxCellsOf(const QFLObject* hitbox)
{
    const uintptr_t bits = reinterpret_cast<uintptr_t>(hitbox) >> 6;
    return g_aabbBoxCells[(bits ^ (bits >> 8)) % kAabbBoxCellEntries];
}

// The cell qfl::Get reads member `name` of `object` from when that is an own plain cell or, with
// no own cell, a plain cell of the first prototype; null for any other read (an accessor, a member
// further along the prototypes).
const RValue* AabbReadCell(const QFLObject* object, const qfl::MemberName& name)
{
    const RValue* own = object->FindOwnSlot(name.slot);
    if (own != nullptr) return qfl_object_detail::IsPropertyValue(own) ? nullptr : own;
    if (object->m_prototype == nullptr) return nullptr;
    const RValue* inherited = object->m_prototype->FindOwnSlot(name.slot);
    return inherited != nullptr && !qfl_object_detail::IsPropertyValue(inherited) ? inherited : nullptr;
}

// Whether `cells` are still the cells of `hitbox` (see AabbBoxCells).
bool AabbBoxCellsHold(const AabbBoxCells& cells, const QFLObject* hitbox)
{
    return cells.hitbox == hitbox && cells.epoch == QFLObject::CellEpoch() &&
           cells.stamp == hitbox->m_memberStamp && cells.prototype == hitbox->m_prototype;
}

// Finds the cells of `hitbox` into `cells`; false, with `cells` as they were, when one of them is
// not there as AabbBoxCells has it.
bool AabbFindBoxCells(QFLObject* hitbox, AabbBoxCells* cells)
{
    AabbBoxCells found;
    found.hitbox = hitbox;
    found.epoch = QFLObject::CellEpoch();
    found.prototype = hitbox->m_prototype;
    found.stamp = hitbox->m_memberStamp;
    for (AabbSide side : {AabbSide::Left, AabbSide::Top, AabbSide::Right, AabbSide::Bottom})
    {
        const RValue* cell = AabbReadCell(hitbox, AabbSideMethod(side));
        if (cell == nullptr) return false;
        found.sides[static_cast<int>(side)] = cell;
    }
    found.obj = AabbOwnValue(hitbox, game::var::_obj);
    found.pos = AabbOwnValue(hitbox, game::var::_pos);
    found.dim = AabbOwnValue(hitbox, game::var::dim);
    if (found.obj == nullptr || found.pos == nullptr || found.dim == nullptr) return false;
    if (found.pos->Kind() != VALUE_OBJECT || found.pos->pObj == nullptr) return false;
    if (found.dim->Kind() != VALUE_OBJECT || found.dim->pObj == nullptr) return false;
    found.posVector = found.pos->pObj;
    found.dimVector = found.dim->pObj;
    found.posX = AabbOwnValue(found.pos->pObj, AabbX);
    found.posY = AabbOwnValue(found.pos->pObj, AabbY);
    found.dimX = AabbOwnValue(found.dim->pObj, AabbX);
    found.dimY = AabbOwnValue(found.dim->pObj, AabbY);
    if (found.posX == nullptr || found.posY == nullptr || found.dimX == nullptr || found.dimY == nullptr)
        return false;
    *cells = found;
    return true;
}

// The owner's position on one axis as the direct read takes it: false unless a real. The owner is a
// live instance, whose variable of the built-in's slot is the built-in itself.
bool AabbOwnerAt(QFLObject* owner, const qfl::MemberName& axis, const qfl::BuiltinVariableName& builtin,
                 double* at)
{
    Variable_ClearLookupFlags();
    RValue value;
    const bool read = axis.slot == builtin.slot
                          ? Variable_BuiltIn_Get(owner, builtin.slot, ARRAY_INDEX_NONE, &value)
                          : Variable_GetValue(owner, axis.slot, ARRAY_INDEX_NONE, &value);
    if (!read || value.Kind() != VALUE_REAL) return false;
    *at = value.val;
    return true;
}

// ReadBox through cells that hold: the edges the direct read gives, or false where a value is not
// one the direct read would take (the direct read then answers).
bool AabbReadBoxThrough(const AabbBoxCells& cells, QFLObject* self, aabb::Box* box)
{
    for (AabbSide side : {AabbSide::Left, AabbSide::Top, AabbSide::Right, AabbSide::Bottom})
        if (!AabbIsOwnSide(*cells.sides[static_cast<int>(side)], self, side)) return false;
    const int32_t id = AabbOwnerId(*cells.obj);
    if (id == 0) return false;
    QFLObject* owner = Variable_FindInstance(id);
    if (owner == nullptr || g_VariableInstanceHooks.live == nullptr || !g_VariableInstanceHooks.live(owner))
        return false;
    if (cells.pos->Kind() != VALUE_OBJECT || cells.pos->pObj != cells.posVector) return false;
    if (cells.dim->Kind() != VALUE_OBJECT || cells.dim->pObj != cells.dimVector) return false;
    for (const RValue* n : {cells.posX, cells.posY, cells.dimX, cells.dimY})
        if (n->Kind() != VALUE_REAL) return false;
    double x = 0, y = 0;
    if (!AabbOwnerAt(owner, AabbX, game::builtin::x, &x) || !AabbOwnerAt(owner, AabbY, game::builtin::y, &y))
        return false;
    const double left = x + cells.posX->val;
    const double top = y + cells.posY->val;
    *box = aabb::Box{owner,
                     cells.posVector,
                     cells.dimVector,
                     left,
                     top,
                     left + cells.dimX->val,
                     top + cells.dimY->val,
                     cells.dimX->val,
                     cells.dimY->val};
    return true;
}
} // namespace

bool aabb::ReadBox(const RValue& hitbox, Box* box)
{
    if (hitbox.Kind() != VALUE_OBJECT || hitbox.pObj == nullptr) return false;
    QFLObject* self = hitbox.pObj;
    AabbBoxCells& cells = AabbBoxCellsOf(self);
    if (!AabbBoxCellsHold(cells, self) && !AabbFindBoxCells(self, &cells))
        return AabbReadBoxDirect(self, box);
    return AabbReadBoxThrough(cells, self, box) || AabbReadBoxDirect(self, box);
}

bool aabb::DiscreteMisses(const Box& a, const Box& b)
{
    return AabbLess(a.right, b.left) || AabbGreater(a.left, b.right) || AabbLess(a.bottom, b.top) ||
           AabbGreater(a.top, b.bottom);
}

// swept_aabb's numbers as its value operators give them for reals, then ray_aabb2's tests with
// max and min of two reals as the built-ins pick them (the later argument only when strictly
// greater or less).
aabb::Swept aabb::SweptTest(const RValue& a, const Box& boxA, const RValue& va, const RValue& b,
                            const Box& boxB, const RValue& vb, const RValue& dt, const RValue& event)
{
    const RValue* vaX = qfl::OwnCell(va, AabbX);
    const RValue* vaY = qfl::OwnCell(va, AabbY);
    const RValue* vbX = qfl::OwnCell(vb, AabbX);
    const RValue* vbY = qfl::OwnCell(vb, AabbY);
    for (const RValue* n : {vaX, vaY, vbX, vbY, &dt})
        if (n == nullptr || n->Kind() != VALUE_REAL) return Swept::Unknown;
    const double rx = vaX->val - vbX->val;
    const double ry = vaY->val - vbY->val;
    if (qfl::Equal(qfl::Real(rx), qfl::Real(0)) && qfl::Equal(qfl::Real(ry), qfl::Real(0)))
        return Swept::Missed;
    const double halfW = boxA.width / 2.0, halfH = boxA.height / 2.0;
    const double cx = boxA.left + halfW;
    const double cy = boxA.top + halfH;
    const double dx = rx * dt.val;
    const double dy = ry * dt.val;
    const double toMinX = boxB.left - halfW - cx;
    const double toMinY = boxB.top - halfH - cy;
    const double toMaxX = boxB.right + halfW - cx;
    const double toMaxY = boxB.bottom + halfH - cy;
    if (AabbStepMissesReals(dx, dy, toMinX, toMinY, toMaxX, toMaxY)) return Swept::Missed;

    double nearX = toMinX / dx, nearY = toMinY / dy;
    double farX = toMaxX / dx, farY = toMaxY / dy;
    if (std::isnan(nearX) || std::isnan(nearY) || std::isnan(farX) || std::isnan(farY)) return Swept::Missed;
    if (AabbGreater(nearX, farX)) std::swap(nearX, farX);
    if (AabbGreater(nearY, farY)) std::swap(nearY, farY);
    if (AabbGreater(nearX, farY) || AabbGreater(nearY, farX)) return Swept::Missed;
    const double t1 = nearY > nearX ? nearY : nearX;
    const double t2 = farY < farX ? farY : farX;
    if (AabbLess(t2, 0)) return Swept::Missed;

    // A hit: everything the writes read is looked at first, so that a form they do not take for
    // granted leaves the record untouched for the test itself.
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return Swept::Unknown;
    QFLObject* normal = AabbEventVector(e, game::var::contactNormal, game::var::Set,
                                        game::qfl_Script_Set_40_anon_40_120_40_Vec2_40_Vec2);
    QFLObject* thisVel = AabbEventVector(e, game::var::thisVel, game::var::SetVec,
                                         game::qfl_Script_SetVec_40_anon_40_220_40_Vec2_40_Vec2);
    QFLObject* otherVel = AabbEventVector(e, game::var::otherVel, game::var::SetVec,
                                          game::qfl_Script_SetVec_40_anon_40_220_40_Vec2_40_Vec2);
    for (const QFLObject* written : {normal, thisVel, otherVel})
        if (written == nullptr || aabb::Holds(boxA, written) || aabb::Holds(boxB, written))
            return Swept::Unknown;
    RValue spareA, spareB;
    const RValue* ownVelA = AabbOwnerVelocity(boxA.owner, &spareA);
    const RValue* ownVelB = ownVelA != nullptr ? AabbOwnerVelocity(boxB.owner, &spareB) : nullptr;
    if (ownVelB == nullptr) return Swept::Unknown;

    qfl::Set(e, game::var::contactTime, qfl::Real(t1));
    if (AabbGreater(nearX, nearY))
    {
        qfl::Set(normal, AabbX, qfl::Real(AabbLess(dx, 0) ? 1 : -1));
        qfl::Set(normal, AabbY, qfl::Real(0));
    }
    else
    {
        qfl::Set(normal, AabbX, qfl::Real(0));
        qfl::Set(normal, AabbY, qfl::Real(AabbLess(dy, 0) ? 1 : -1));
    }
    qfl::Set(e, game::var::thisHitbox, a);
    AabbSetVec(thisVel, *ownVelA);
    qfl::Set(e, game::var::otherHitbox, b);
    AabbSetVec(otherVel, *ownVelB);
    const RValue t = qfl::Get(event, game::var::contactTime);
    return qfl::GreaterEqual(t, qfl::Real(0)) && qfl::LessEqual(t, qfl::Real(1)) ? Swept::Hit
                                                                                 : Swept::Outside;
}

// function ray_aabb2(origin, dir, scale, boxMin, boxMax, event) {
//     var dx = dir.x * scale;
//     var dy = dir.y * scale;
//     var nearX = (boxMin.x - origin.x) / dx;
//     var nearY = (boxMin.y - origin.y) / dy;
//     var farX = (boxMax.x - origin.x) / dx;
//     var farY = (boxMax.y - origin.y) / dy;
//     if (is_nan(nearX) || is_nan(nearY)) return false;
//     if (is_nan(farX) || is_nan(farY)) return false;
//     if (nearX > farX) { var t = nearX; nearX = farX; farX = t; }
//     if (nearY > farY) { var t = nearY; nearY = farY; farY = t; }
//     if (nearX > farY || nearY > farX) return false;
//     var t1 = max(nearX, nearY);
//     var t2 = min(farX, farY);
//     if (t2 < 0) return false;
//     event.contactTime = t1;
//     if (nearX > nearY) event.contactNormal.Set(dx < 0 ? 1 : -1, 0);
//     else event.contactNormal.Set(0, dy < 0 ? 1 : -1);
//     return true;
// }
// The ray's numbers are locals: a vector per intermediate step would only fill the vector pool,
// which every collection pass then marks.
RValue* game::qfl_Script_ray_aabb2(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                   RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ray_aabb2, self, other, result, argc, args);
    const RValue& origin = frame.Arg(0);
    const RValue& dir = frame.Arg(1);
    const RValue& boxMin = frame.Arg(3);
    const RValue& boxMax = frame.Arg(4);
    frame.Line();
    const RValue dx = qfl::Get(dir, AabbX) * frame.Arg(2);
    frame.Line();
    const RValue dy = qfl::Get(dir, AabbY) * frame.Arg(2);
    const AabbRay ray{dx,
                      dy,
                      qfl::Get(boxMin, AabbX) - qfl::Get(origin, AabbX),
                      qfl::Get(boxMin, AabbY) - qfl::Get(origin, AabbY),
                      qfl::Get(boxMax, AabbX) - qfl::Get(origin, AabbX),
                      qfl::Get(boxMax, AabbY) - qfl::Get(origin, AabbY)};
    return frame.Return(qfl::Bool(AabbCast(frame, ray, frame.Arg(5))));
}

// function ray_aabb(origin, dir, scale, inst, event) {
//     var boxMin = get_vec2(inst.bbox_left, inst.bbox_top);
//     var boxMax = get_vec2(inst.bbox_right, inst.bbox_bottom);
//     return ray_aabb2(origin, dir, scale, boxMin, boxMax, event);
// }
RValue* game::qfl_Script_ray_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_ray_aabb, self, other, result, argc, args);
    const RValue inst = frame.Arg(3);
    frame.Line();
    const RValue boxMin =
        frame.Call(qfl_Script_get_vec2, qfl::Get(inst, var::bbox_left), qfl::Get(inst, var::bbox_top));
    frame.Line();
    const RValue boxMax =
        frame.Call(qfl_Script_get_vec2, qfl::Get(inst, var::bbox_right), qfl::Get(inst, var::bbox_bottom));
    frame.Line();
    return frame.Return(
        frame.Call(qfl_Script_ray_aabb2, frame.Arg(0), frame.Arg(1), frame.Arg(2), boxMin, boxMax, frame.Arg(4)));
}

// function swept_aabb(a, va, b, vb, dt, event) {
//     var rx = va.x - vb.x;
//     var ry = va.y - vb.y;
//     if (rx == 0 && ry == 0) return false;
//     var w = a.dim.x;
//     var h = a.dim.y;
//     var cx = a.GetLeft() + w / 2;
//     var cy = a.GetTop() + h / 2;
//     var dx = rx * dt;
//     var dy = ry * dt;
//     var nearX = (b.GetLeft() - w / 2 - cx) / dx;
//     var nearY = (b.GetTop() - h / 2 - cy) / dy;
//     var farX = (b.GetRight() + w / 2 - cx) / dx;
//     var farY = (b.GetBottom() + h / 2 - cy) / dy;
//     var hit = <the tests of ray_aabb2 from its is_nan checks on, over these six numbers and event>;
//     if (hit) {
//         event.thisHitbox = a;
//         event.thisVel.SetVec(a._obj.mVel);
//         event.otherHitbox = b;
//         event.otherVel.SetVec(b._obj.mVel);
//     }
//     return hit && event.contactTime >= 0 && event.contactTime <= 1;
// }
// The moving box shrinks to its centre and the other grows by its half size, as numbers: the
// vectors of the pool are left for what outlives a statement.
RValue* game::qfl_Script_swept_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_swept_aabb, self, other, result, argc, args);
    const RValue& a = frame.Arg(0);
    const RValue& va = frame.Arg(1);
    const RValue& b = frame.Arg(2);
    const RValue& vb = frame.Arg(3);
    const RValue& dt = frame.Arg(4);
    const RValue& event = frame.Arg(5);
    frame.Line();
    const RValue rx = qfl::Get(va, AabbX) - qfl::Get(vb, AabbX);
    frame.Line();
    const RValue ry = qfl::Get(va, AabbY) - qfl::Get(vb, AabbY);
    frame.Line();
    if (qfl::Equal(rx, qfl::Real(0)) && qfl::Equal(ry, qfl::Real(0))) return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue dim = qfl::Get(a, var::dim);
    const RValue w = qfl::Get(dim, AabbX);
    frame.Line();
    const RValue h = qfl::Get(dim, AabbY);
    AabbPair edges(frame, a, b);
    frame.Line();
    const RValue cx = edges.Edge(true, AabbSide::Left) + w / 2.0;
    frame.Line();
    const RValue cy = edges.Edge(true, AabbSide::Top) + h / 2.0;
    frame.Line();
    const RValue dx = rx * dt;
    frame.Line();
    const RValue dy = ry * dt;
    frame.Line();
    const RValue nearX = edges.Edge(false, AabbSide::Left) - w / 2.0 - cx;
    frame.Line();
    const RValue nearY = edges.Edge(false, AabbSide::Top) - h / 2.0 - cy;
    frame.Line();
    const RValue farX = edges.Edge(false, AabbSide::Right) + w / 2.0 - cx;
    frame.Line();
    const RValue farY = edges.Edge(false, AabbSide::Bottom) + h / 2.0 - cy;
    frame.Line();
    const AabbRay ray{dx, dy, nearX, nearY, farX, farY};
    if (AabbStepMisses(ray)) return frame.Return(qfl::Bool(false));
    const bool hit = AabbCast(frame, ray, event);
    frame.Line();
    if (hit) AabbWritePair(frame, a, b, event);
    frame.Line();
    if (!hit) return frame.Return(qfl::Bool(false));
    const RValue t = qfl::Get(event, var::contactTime);
    return frame.Return(qfl::Bool(qfl::GreaterEqual(t, qfl::Real(0)) && qfl::LessEqual(t, qfl::Real(1))));
}

// function resolve_swept_aabb(a, va, b, vb, dt, event) {
//     static COLLISION_RESPONSE_EPSILON = 0.1;
//     if (!swept_aabb(a, va, b, vb, dt, event)) return false;
//     var n = event.contactNormal;
//     var t = event.contactTime;
//     var dx = n.x * abs(va.x) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.x;
//     var dy = n.y * abs(va.y) * (1 - t) + COLLISION_RESPONSE_EPSILON * n.y;
//     va.Add(dx, dy);
//     return true;
// }
RValue* game::qfl_Script_resolve_swept_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                            RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_resolve_swept_aabb, self, other, result, argc, args);
    const RValue va = frame.Arg(1);
    const RValue event = frame.Arg(5);
    // The function's static, set on its first call.
    RValue eps = qfl::Real(0.1);
    if (QFLObject* statics = Code_GetStaticStruct(IdOf(code::qfl_Script_resolve_swept_aabb)))
    {
        const RValue& kept = qfl::Get(statics, var::COLLISION_RESPONSE_EPSILON);
        if (kept.Kind() == VALUE_UNDEFINED || kept.Kind() == VALUE_UNSET)
            qfl::Set(statics, var::COLLISION_RESPONSE_EPSILON, eps);
        else
            eps = kept;
    }
    frame.Line();
    if (!qfl::Truth(frame.Call(qfl_Script_swept_aabb, frame.Arg(0), va, frame.Arg(2), frame.Arg(3), frame.Arg(4),
                               event)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    const RValue n = qfl::Get(event, var::contactNormal);
    frame.Line();
    const RValue t = qfl::Get(event, var::contactTime);
    frame.Line();
    const RValue dx = qfl::Get(n, AabbX) * frame.Call(fn::abs, qfl::Get(va, AabbX)) * (1 - t) + eps * qfl::Get(n, AabbX);
    frame.Line();
    const RValue dy = qfl::Get(n, AabbY) * frame.Call(fn::abs, qfl::Get(va, AabbY)) * (1 - t) + eps * qfl::Get(n, AabbY);
    frame.Line();
    frame.CallMember(va, var::Add, dx, dy);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// function discrete_aabb(a, b, event) {
//     if (a.GetRight() < b.GetLeft()) return false;
//     if (a.GetLeft() > b.GetRight()) return false;
//     if (a.GetBottom() < b.GetTop()) return false;
//     if (a.GetTop() > b.GetBottom()) return false;
//     var l = a.GetLeft() < b.GetLeft() ? a : b;
//     var r = l == a ? b : a;
//     var t = a.GetTop() < b.GetTop() ? a : b;
//     var u = t == a ? b : a;
//     var ox = l.GetRight() - r.GetLeft();
//     var oy = t.GetBottom() - u.GetTop();
//     if (ox < 0 || oy < 0) return false;
//     if (ox < oy) {
//         event.collisionDepth = ox;
//         event.contactNormal.Set(l == a ? -1 : 1, 0);
//     } else {
//         event.collisionDepth = oy;
//         event.contactNormal.Set(0, t == a ? -1 : 1);
//     }
//     event.contactTime = 0;
//     event.thisHitbox = a;
//     event.thisVel.SetVec(a._obj.mVel);
//     event.otherHitbox = b;
//     event.otherVel.SetVec(b._obj.mVel);
//     return true;
// }
// The contact time is written too (an overlap is a contact at the start of the step), so that a
// sort of the events by time never reads a pooled record's earlier value.
RValue* game::qfl_Script_discrete_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                       RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_discrete_aabb, self, other, result, argc, args);
    const RValue a = frame.Arg(0);
    const RValue b = frame.Arg(1);
    const RValue event = frame.Arg(2);
    AabbPair edges(frame, a, b);
    frame.Line();
    if (qfl::Less(edges.Edge(true, AabbSide::Right), edges.Edge(false, AabbSide::Left)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Greater(edges.Edge(true, AabbSide::Left), edges.Edge(false, AabbSide::Right)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Less(edges.Edge(true, AabbSide::Bottom), edges.Edge(false, AabbSide::Top)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Greater(edges.Edge(true, AabbSide::Top), edges.Edge(false, AabbSide::Bottom)))
        return frame.Return(qfl::Bool(false));
    frame.Line();
    const bool aIsLeft = qfl::Less(edges.Edge(true, AabbSide::Left), edges.Edge(false, AabbSide::Left));
    frame.Line();
    const bool aIsTop = qfl::Less(edges.Edge(true, AabbSide::Top), edges.Edge(false, AabbSide::Top));
    frame.Line();
    const RValue ox = edges.Edge(aIsLeft, AabbSide::Right) - edges.Edge(!aIsLeft, AabbSide::Left);
    frame.Line();
    const RValue oy = edges.Edge(aIsTop, AabbSide::Bottom) - edges.Edge(!aIsTop, AabbSide::Top);
    frame.Line();
    if (qfl::Less(ox, qfl::Real(0)) || qfl::Less(oy, qfl::Real(0))) return frame.Return(qfl::Bool(false));
    QFLObject* e = AabbObject(event);
    if (e == nullptr) return frame.Return(qfl::Bool(false));
    frame.Line();
    if (qfl::Less(ox, oy))
    {
        qfl::Set(e, var::collisionDepth, ox);
        frame.CallMember(qfl::Get(e, var::contactNormal), var::Set, qfl::Real(aIsLeft ? -1 : 1), qfl::Real(0));
    }
    else
    {
        qfl::Set(e, var::collisionDepth, oy);
        frame.CallMember(qfl::Get(e, var::contactNormal), var::Set, qfl::Real(0), qfl::Real(aIsTop ? -1 : 1));
    }
    frame.Line();
    qfl::Set(e, var::contactTime, qfl::Real(0));
    frame.Line();
    AabbWritePair(frame, a, b, event);
    frame.Line();
    return frame.Return(qfl::Bool(true));
}

// function deflect_about_normal(v, n) {
//     var d = vec2_dot(v, n);
//     v.Add(-2 * d * n.x, -2 * d * n.y);
// }
RValue* game::qfl_Script_deflect_about_normal(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                              RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_Script_deflect_about_normal, self, other, result, argc, args);
    const RValue v = frame.Arg(0);
    const RValue n = frame.Arg(1);
    frame.Line();
    const RValue d = frame.Call(qfl_Script_vec2_dot, v, n);
    frame.Line();
    frame.CallMember(v, var::Add, -2.0 * d * qfl::Get(n, AabbX), -2.0 * d * qfl::Get(n, AabbY));
    return frame.Return();
}

// scripts/aabb (top-level code): the file only declares its functions.
RValue* game::qfl_GlobalScript_aabb(QFLObject* self, QFLObject* other, RValue* result, int32_t argc,
                                    RValue** args)
{
    qfl::ScriptFrame frame(info::qfl_GlobalScript_aabb, self, other, result, argc, args);
    return frame.Return();
}
