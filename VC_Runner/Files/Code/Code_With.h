// `with` iteration of compiled code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Variable/Variable_Access.h"

struct RValue;

// One `with` statement of compiled code, in its native frame (targets -3 and object indices walk
// the current room's active list and the object's instance lists; an instance id is looked up in
// the instance id map; only active instances are visited):
//     if (it.BeginWalk(&self, &other, &target) > 0) do { body } while (it.Next(&self));
//     it.End(&self, &other);
// The instances are handed out last found to first, those of a list walked as the body asks for
// them (VariableWithWalk). What is collected at the start goes into a list the module keeps from
// finished statements (End, or the destructor when an exception leaves the body, gives it back),
// so that a frame's `with`s allocate nothing once the kept lists have grown to its largest.
class WithIterator
{
  public:
    WithIterator() = default;
    ~WithIterator();
    WithIterator(const WithIterator&) = delete;
    WithIterator& operator=(const WithIterator&) = delete;

    // Records self and other, then sets self to the first target and other to the old self. The
    // count of targets: <= 0 means the body does not run (-1 for undefined, noone, global and local).
    // "invalid with reference" for a target kind that names nothing. The instances of a list are
    // all collected at the start.
    int32_t Begin(QFLObject** self, QFLObject** other, const RValue* target);
    // Begin for a body that need not know the count: > 0 when it runs (1 for the instances of a
    // list, which are walked as the body asks for them), else as Begin. What the statement visits
    // is what Begin's would.
    int32_t BeginWalk(QFLObject** self, QFLObject** other, const RValue* target);
    // The next target into self; false once the walk is done. Inline: it runs once for each
    // instance a statement visits.
    bool Next(QFLObject** self);
    // Gives the list back and restores self and other.
    void End(QFLObject** self, QFLObject** other);
    // Whether a `with` over `target` is known to visit nothing, found without raising or changing
    // anything: an object index (a number or reference) of no object, or of one with no instance
    // and none pending. False may still visit nothing (and any other target kind gives false).
    static bool VisitsNothing(const RValue* target);

    QFLObject* savedSelf = nullptr;
    QFLObject* savedOther = nullptr;

  private:
    int32_t Start(QFLObject** self, QFLObject** other, const RValue* target, bool walked);
    void Release();

    // The walk: its list a kept one while the statement runs, else null.
    VariableWithWalk walk;
};

inline bool WithIterator::Next(QFLObject** self)
{
    if (walk.left > 0)
    {
        *self = (*walk.list)[--walk.left];
        return true;
    }
    if (walk.cursor == nullptr) return false;
    QFLObject* next = g_VariableInstanceHooks.nextWith(&walk);
    if (walk.cursor == nullptr) Variable_UnlinkWithWalk(&walk);
    if (next == nullptr) return false;
    *self = next;
    return true;
}
