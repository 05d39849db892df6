// `with` iteration of compiled code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct RValue;
class QFLObject;

// One `with` statement of compiled code, in its native frame (targets -3 and object indices walk
// the current room's active list and the object's instance lists; an instance id is looked up in
// the instance id map; only active instances are visited):
//     if (it.Begin(&self, &other, &target) > 0) do { body } while (it.Next(&self));
//     it.End(&self, &other);
// The instances are handed out last found to first. Their list is one the module keeps from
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
    // count: <= 0 means the body does not run (-1 for undefined, noone, global and local).
    // "invalid with reference" for a target kind that names nothing.
    int32_t Begin(QFLObject** self, QFLObject** other, const RValue* target);
    // The next target into self; false once the list is done.
    bool Next(QFLObject** self);
    // Gives the list back and restores self and other.
    void End(QFLObject** self, QFLObject** other);

    QFLObject* savedSelf = nullptr;
    QFLObject* savedOther = nullptr;

  private:
    // The instances found (a kept list while the statement runs, else null) and how many of them
    // are still to come: targets[0 .. left).
    std::vector<QFLObject*>* targets = nullptr;
    size_t left = 0;
};
