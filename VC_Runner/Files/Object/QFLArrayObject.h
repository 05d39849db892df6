// The collected holder that owns one array record, so that arrays are found and freed by the
// collector.
#pragma once

#include "Code/Code_Array.h"
#include "Object/QFLObject.h"

class QFLArrayObject : public QFLObject
{
  public:
    // No members; a new zeroed array record (its holder link is set by Array_Create); registered
    // with the collector; object kind 5.
    QFLArrayObject();
    // Releases the elements and frees the items and the record.
    ~QFLArrayObject() override;

    // Marks the holder and, when that marked it, queues every element.
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    // Clears the members and deletes the holder.
    void FreeMembers(bool keepHash) override;
    // Clears the members into the batch; string and array elements wait in the batch, the rest are
    // released; the holder is deleted by the batch once the waiting elements are released.
    void FreeMembersInto(bool keepHash, GCFreeBatch* batch) override;

    QFLArray* m_array;
    // The record itself, kept in the holder's block so that an array is one allocation fewer;
    // m_array points at it until the collector hands the record over to be freed.
    QFLArray m_record{};
};

// Resizes the items of an array record to `length` values (new values are real 0).
void Array_Resize(QFLArray* array, int32_t length);
