// `with` iteration of compiled code.
#pragma once

#include <cstdint>

struct RValue;
class QFLObject;

// One `with` statement of compiled code, in its native frame (targets -3 and object indices walk
// the current room's active list and the object's instance lists; an instance id is looked up in
// the instance id map; only active instances are visited):
//     if (it.Begin(&self, &other, &target) > 0) do { body } while (it.Next(&self));
//     it.End(&self, &other);
// The list (element 0 null, then the instances after the first, handed out last to first) comes
// from the memory manager; the destructor frees it when an exception leaves the body.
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
    // Frees the list and restores self and other.
    void End(QFLObject** self, QFLObject** other);

    QFLObject* savedSelf = nullptr;
    QFLObject* savedOther = nullptr;
    QFLObject** list = nullptr;
    QFLObject** cursor = nullptr;
};
