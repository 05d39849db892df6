// What the physics entity's detection shares with the box tests of scripts/aabb: a hitbox's edges
// read as the Hitbox class's own methods give them, and the two tests of a pair over edges read so,
// answered without calling the tests when their answer is known from the numbers alone.
#pragma once

#include "../Game.h"

namespace aabb
{
// A hitbox whose four edge methods are the Hitbox class's own, with its owner's live instance and
// the edges those methods give (_obj.x + _pos.x, + dim.x for the far edge, the y pair likewise), as
// doubles, and its size (dim.x, dim.y).
struct Box
{
    QFLObject* owner = nullptr;
    const QFLObject* pos = nullptr; // the box's _pos and dim vectors
    const QFLObject* dim = nullptr;
    double left = 0, top = 0, right = 0, bottom = 0;
    double width = 0, height = 0;
};

// Whether a store into the x or y of `object` could change what ReadBox read (the object is the
// box's owner, _pos or dim).
inline bool Holds(const Box& box, const QFLObject* object)
{
    return object == box.owner || object == box.pos || object == box.dim;
}

// Reads `hitbox` into `box`; false when any edge would call other code or read a value that is no
// plain real (another method, an owner that is no live instance, a member that is no number or is
// not the box's own): the caller then calls the tests themselves.
bool ReadBox(const RValue& hitbox, Box* box);

// Whether discrete_aabb(a, b, event) of two boxes read by ReadBox gives false at one of its four
// first comparisons, before it writes anything.
bool DiscreteMisses(const Box& a, const Box& b);

// What swept_aabb(a, va, b, vb, dt, event) gives for two boxes read by ReadBox.
enum class Swept
{
    Unknown, // the numbers are not all plain reals, or a write would go another way: call the test
    Missed,  // false, nothing written
    Outside, // false, the contact written (it lies outside the step)
    Hit      // true, the contact written
};
// The swept test of hitboxes `a` and `b` (read into boxA and boxB) worked out here from the numbers:
// when the ray misses, nothing is written; when it hits, the event's contact time, normal and pair
// are written as the test writes them, and the answer says whether the contact lies within the
// step. Unknown, with nothing written, when a velocity or the step is no plain real, or the event's
// vectors, their methods or an owner's velocity are not what the test's writes take for granted;
// also when a vector the writes store into is one the boxes were read from, so that a written
// contact leaves both boxes as read.
Swept SweptTest(const RValue& a, const Box& boxA, const RValue& va, const RValue& b, const Box& boxB,
                const RValue& vb, const RValue& dt, const RValue& event);
} // namespace aabb
