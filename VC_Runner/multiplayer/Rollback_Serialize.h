// The writer of the rollback state blob: a frame's managed instances with their fields and members
// and everything the members reach (strings, arrays, structs, methods, animation curves, instance
// references), shared and cyclic data written once under a RefID, then the previous frame's inputs
// and the random generator. Little-endian, no padding. Also the buffer callbacks that are not tied
// to a frame (compression, byte arrays). Main thread.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

struct RValue;
class IBuffer;
class Instance;
class QFLObject;
struct QFLMemberHash;
class AnimationCurveChannel;

// Bytes of an instance record before its members, without and with the path state.
constexpr int32_t ROLLBACK_RECORD_FIXED_BYTES = 194;
constexpr int32_t ROLLBACK_RECORD_PATH_BYTES = 52;
// The random generator's bytes at the end of a blob.
constexpr int32_t ROLLBACK_RANDOM_BYTES = 72;

// The ReferenceKind byte of an array or object header.
enum RollbackReferenceKind : uint8_t
{
    ROLLBACK_REF_NEW = 0,
    ROLLBACK_REF_SEEN = 1,
    ROLLBACK_REF_SELF = 2,
    ROLLBACK_REF_NO_ARRAY = 3,
};

// True for the instances a blob holds: managed, not waiting for a deferred destroy, not dead.
bool Rollback_IsSavedInstance(const Instance* instance);

// The writer's state for one blob (or one standalone value, built from an empty list): RefIDs from
// 0 in writing order, the address of every array holder and object written so far, and the
// position of each saved instance's id.
class SerializeContext
{
  public:
    explicit SerializeContext(const std::vector<Instance*>& instances);

    // One instance record (its box recomputed first when out of date).
    bool WriteInstance(IBuffer* buffer, Instance* instance);
    // The member entries of a table in slot-id order, unset values left out; `count` the number
    // written.
    bool WriteMembers(IBuffer* buffer, Instance* current, const QFLMemberHash* members, int32_t* count);
    // One value. A vec3, vec4, vec44, accessor or iterator writes its kind word and raises "Can't
    // serialize RValue with kind=%d (%s).". A reference names a saved instance by its position; any
    // other reference is written as undefined.
    bool WriteRValue(IBuffer* buffer, Instance* current, const RValue* value);
    bool WriteObject(IBuffer* buffer, Instance* current, const RValue* value);
    // True when the content must not follow (seen before, or the current instance).
    bool WriteReferenceHeader(IBuffer* buffer, Instance* current, const void* key);
    bool WriteCurveChannel(IBuffer* buffer, const AnimationCurveChannel* channel);

    // A set member of a table being written: its slot and its value.
    struct GatheredMember
    {
        int32_t slot;
        const RValue* cell;
    };

  private:
    bool WriteObjectContent(IBuffer* buffer, Instance* current, QFLObject* object);
    // WriteMembers for a table of many set members, through the scratch list.
    bool WriteManyMembers(IBuffer* buffer, Instance* current, const QFLMemberHash* members, int32_t* count);
    // The entries of a table gathered in slot order.
    bool WriteGatheredMembers(IBuffer* buffer, Instance* current, const GatheredMember* members, int32_t n);
    // The name of a member slot and its length. The few names of a frame's members repeat in every
    // record: each is looked up and measured once a save.
    const char* MemberName(int32_t slot, size_t* length)
    {
        MemberNameEntry& entry = m_memberNames[static_cast<uint32_t>(slot) % kMemberNameEntries];
        if (entry.slot != slot || entry.name == nullptr) LookUpMemberName(slot, &entry);
        *length = entry.length;
        return entry.name;
    }
    // The member count placeholder, the members, the count patched in.
    bool WriteMemberTable(IBuffer* buffer, Instance* current, const QFLMemberHash* members);

    int32_t m_nextRefId = 0;
    std::unordered_map<const void*, int32_t> m_objects;
    // (instance id, position in the record list), sorted: one block for the frame's instances.
    std::vector<std::pair<int32_t, int32_t>> m_instances;
    std::vector<std::pair<int32_t, const RValue*>> m_scratch;
    struct MemberNameEntry
    {
        int32_t slot = -1;
        const char* name = nullptr;
        size_t length = 0;
    };
    static constexpr uint32_t kMemberNameEntries = 16;
    MemberNameEntry m_memberNames[kMemberNameEntries];
    static void LookUpMemberName(int32_t slot, MemberNameEntry* entry);
};

// Writes s32 N and the records of the current room's saved instances; the id list (N, then the ids)
// goes to `ids`.
bool Rollback_WriteInstances(IBuffer* buffer, std::vector<int32_t>* ids);
// The blob of the current frame and its id list (the save callback without its arrays).
bool Rollback_SaveState(std::vector<uint8_t>* blob, std::vector<int32_t>* ids);
