// Weak references: a struct whose read-only member "ref" yields its target while the target lives
// and undefined once the collector has freed it. The link is two-sided: the weak reference holds
// the target pointer (not a reference) and the target's weak-reference array holds the weak
// reference; whichever of the two is freed first clears it.
#pragma once

#include "Object/QFLObject.h"

class WeakRef : public QFLObject
{
  public:
    // A plain struct of class "WeakRef" with a null target, registered with the collector, whose
    // "ref" member is a property accessor served by GetRef.
    WeakRef();

    // Points the weak reference at `target`, leaving the old target's array when it changes. The
    // caller adds it to the new target with QFLObject::AddWeakRef.
    void SetTarget(QFLObject* target);
    // Removes itself from its target, clears the target, then (like the base) clears every weak
    // reference pointing at itself.
    void DetachWeakRefs() override;
    // Detaches, clears the members and deletes the object.
    void FreeMembers(bool keepHash) override;
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    // The getter of "ref": the target as an object value, or undefined once it is gone; any index
    // other than the whole value raises "trying to index a property which is not an array".
    static RValue* GetRef(QFLObject* self, QFLObject* other, RValue* result, int32_t argc, RValue** args);

    QFLObject* m_target = nullptr;

  private:
    void LeaveTarget();
};

// weak_ref_create: a new weak reference to `target`.
WeakRef* WeakRef_Create(QFLObject* target);
