// The state blob writer over a small game with one managed object: the blob's frame, the record's
// fixed part and its member entries byte by byte, shared and cyclic data, instance values and
// references, and the kinds it cannot write.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Variable.h"
#include "Instance/Instance_Destroy.h"
#include "Object/QFLArrayObject.h"
#include "RollbackGame.h"
#include "multiplayer/Rollback_Serialize.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
using namespace rollbackgame;

// The tests save a small game, spell out the expected bytes by hand and compare the two. The
// helpers below cut a blob down to its instance records and turn a list of numbers into
// little-endian bytes.
class RollbackSerialize : public RollbackTest
{
  protected:
    // The blob without its 16-byte header and its 72 generator bytes (no players: no input bytes).
    static std::vector<uint8_t> Records(const SavedState& s)
    {
        // Cuts a fixed length from both ends, so in a game with input bytes those would be left
        // among the records.
        return std::vector<uint8_t>(s.blob.begin() + 16, s.blob.end() - ROLLBACK_RANDOM_BYTES);
    }
    // Each word gives its low width bytes, lowest first: Bytes({6}) is 06 00 00 00. Minus one is
    // passed as 0xFFFFFFFF.
    static std::vector<uint8_t> Bytes(std::initializer_list<uint64_t> words, int width = 4)
    {
        std::vector<uint8_t> out;
        for (uint64_t w : words) AppendLE(&out, w, width);
        return out;
    }
};

TEST_F(RollbackSerialize, ABlobWithoutManagedInstancesHoldsTheHeaderInputsAndGenerator)
{
    // This instance is not a managed one, so it must add neither a record to the blob nor an id to
    // the list.
    Make(kProp);
    Run_SetRollbackActive(true);
    // The number needs more than 32 bits (4294967296 + 705032704), so a frame cut to one 32-bit
    // word would show in the first eight bytes.
    Run_SetRollbackFrame(5000000000LL);
    Run_RoomIndex = 3;
    RValue def;
    QFLObject* d = Rollback_NewPlainStruct(&def);
    RValue jump = RValue::MakeReal(38);
    d->SetMemberValue("jump", &jump, 0);
    RollbackInput_Define(d);
    RollbackInput_Resize(2);
    // Two different values, so that a swapped byte shows. They bring the blob to 16 + 2 + 72 = 90
    // bytes.
    RollbackInput_PreviousAll().bytes = {0xA1, 0xB2};
    const SavedState s = Save();
    ASSERT_EQ(s.blob.size(), 16u + 2 + 72);
    // The id list starts with the number of instances written, here 0 with nothing after it.
    EXPECT_EQ(s.ids, (std::vector<int32_t>{0}));
    std::vector<uint8_t> head;
    AppendLE(&head, 5000000000ULL, 8);
    AppendLE(&head, 3, 4);
    AppendLE(&head, 0, 4);
    head.push_back(0xA1);
    head.push_back(0xB2);
    EXPECT_EQ(std::vector<uint8_t>(s.blob.begin(), s.blob.begin() + 18), head);
    RandomState random;
    // The generator is read after the save, so the comparison holds only if saving draws no random
    // number.
    Random_GetState(random);
    EXPECT_EQ(std::memcmp(s.blob.data() + 18, &random, 72), 0);
}

TEST_F(RollbackSerialize, TheRecordHasItsFixedPartThenTheMembersByteForByte)
{
    const int32_t hpSlot = Code_Variable_FindOrAdd("rbhp");
    // Members are written in slot order, so the bytes expected below are right only while rbhp has
    // the lower slot.
    ASSERT_LT(hpSlot, Code_Variable_FindOrAdd("rbpos"));
    Instance* a = Make(kPlayer, 10, 20);
    Set(a, "rbhp", RValue::MakeReal(3));
    RValue pos = Struct();
    Set(pos.pObj, "x", RValue::MakeReal(1));
    Set(a, "rbpos", pos);
    const SavedState s = Save();
    EXPECT_EQ(s.ids, (std::vector<int32_t>{1, a->m_id}));
    // The ending starts with the member count, which is also the last word of the fixed part. That
    // is why the size check takes 4 off the fixed length before it adds the ending. A real is kind
    // 0 and then eight bytes of double.
    std::vector<uint8_t> ending = Bytes({2});
    AppendText(&ending, "rbhp");
    AppendLE(&ending, 0, 4);
    AppendF64(&ending, 3.0);
    AppendText(&ending, "rbpos");
    // A struct is kind 6 and two zero words, then a byte that is 0 when the struct is written for
    // the first time, its RefID, its own member count, and its members in the same form as those
    // of the instance.
    for (uint64_t w : {6, 0, 0}) AppendLE(&ending, w, 4);
    ending.push_back(0);
    AppendLE(&ending, 0, 4);
    AppendLE(&ending, 1, 4);
    AppendText(&ending, "x");
    AppendLE(&ending, 0, 4);
    AppendF64(&ending, 1.0);
    const std::vector<uint8_t> records = Records(s);
    ASSERT_EQ(records.size(), ROLLBACK_RECORD_FIXED_BYTES - 4 + ending.size());
    EXPECT_EQ(std::vector<uint8_t>(records.end() - static_cast<std::ptrdiff_t>(ending.size()), records.end()), ending);

    // Path state adds 52 bytes; the layer and tree bits never reach the record; a stale box is
    // recomputed first.
    Instance* b = Make(kPlayer, 50, 60);
    b->EnsurePathState();
    b->m_instanceFlags |= INSTANCE_ON_LAYER | INSTANCE_IN_TREE | INSTANCE_BBOX_DIRTY;
    // With the dirty bit set, 999 in the blob would mean that the save took the old box as it was.
    b->bbox[0] = b->bbox[1] = b->bbox[2] = b->bbox[3] = 999;
    const SavedState t = Save();
    // The two bits were set by hand, so they are taken off again before later code can act on
    // them.
    b->m_instanceFlags &= ~(INSTANCE_ON_LAYER | INSTANCE_IN_TREE);
    // Instance a has not changed since the first save, so its record keeps its length and b's
    // record starts right after it. No members were set on b, so its record is just the fixed part
    // and the path part.
    const size_t second = 16 + records.size();
    ASSERT_EQ(t.blob.size(), second + ROLLBACK_RECORD_FIXED_BYTES + ROLLBACK_RECORD_PATH_BYTES + 72);
    uint32_t flags;
    std::memcpy(&flags, &t.blob[second], 4);
    EXPECT_EQ(flags & (INSTANCE_ON_LAYER | INSTANCE_IN_TREE), 0u);
    float box[4];
    std::memcpy(box, &t.blob[second + 112], 16);
    EXPECT_EQ(box[0], b->bbox[0]);
    // The record swaps the middle two values: its order is bbox[0], bbox[2], bbox[1], bbox[3]. A
    // plain copy of the four floats would not match.
    EXPECT_EQ(box[1], b->bbox[2]);
    EXPECT_EQ(box[2], b->bbox[1]);
    EXPECT_EQ(box[3], b->bbox[3]);
    EXPECT_NE(box[0], 999);
    int32_t hasPath;
    std::memcpy(&hasPath, &t.blob[second + 180], 4);
    EXPECT_EQ(hasPath, 1);
}

// Member tables of none, a few (two of whose slots share an entry of the writer's name cache) and
// more than the writer gathers on the stack, of reals, flags, integers and strings: the count, then
// each member's name and value in slot order.
TEST_F(RollbackSerialize, MemberTablesOfAnySizeAreWrittenInSlotOrder)
{
    std::vector<std::string> names;
    for (int32_t k = 0; k < 20; ++k)
        names.push_back("rb_member_" + std::to_string(k));
    std::vector<int32_t> slots;
    for (const std::string& name : names)
        slots.push_back(Code_Variable_FindOrAdd(name.c_str()));
    // Looks for a later name whose slot equals the first one's modulo 16. If the twenty slots
    // follow each other without a gap, names 0 and 16 are such a pair.
    size_t sharing = 0;
    for (size_t k = 1; k < slots.size() && sharing == 0; ++k)
        if (slots[k] % 16 == slots[0] % 16) sharing = k;
    ASSERT_NE(sharing, 0u) << "two of the names share a cache entry";
    std::vector<size_t> all;
    for (size_t k = 0; k < names.size(); ++k)
        all.push_back(k);
    const std::pair<const char*, std::vector<size_t>> cases[] = {
        {"none", {}},
        {"a few", {sharing, 0, 1}},
        {"more than the stack holds", all},
    };
    // The value depends on k, so swapped members show: 0 gives the real 0.5, 1 gives true, 2 gives
    // -2, 3 gives "text 3" and 5 gives false.
    auto value = [](size_t k)
    {
        switch (k % 4)
        {
            case 0:
                return RValue::MakeReal(static_cast<double>(k) + 0.5);
            case 1:
                return RValue::MakeBool(k % 8 == 1);
            case 2:
                return RValue::MakeInt32(-static_cast<int32_t>(k));
            default:
                return Str(("text " + std::to_string(k)).c_str());
        }
    };
    for (const auto& [caseName, members] : cases)
    {
        SCOPED_TRACE(caseName);
        Instance* a = Make(kPlayer, 10, 20);
        for (size_t k : members)
            Set(a, names[k].c_str(), value(k));
        std::vector<size_t> bySlot = members;
        std::sort(bySlot.begin(), bySlot.end(), [&](size_t x, size_t y) { return slots[x] < slots[y]; });
        std::vector<uint8_t> want = Bytes({members.size()});
        for (size_t k : bySlot)
        {
            AppendText(&want, names[k].c_str());
            const RValue v = value(k);
            // The kind word decides what follows: four bytes for an integer, the text for a
            // string, and eight bytes of double for reals and flags alike.
            AppendLE(&want, v.kind, 4);
            if (v.Kind() == VALUE_INT32)
                AppendLE(&want, static_cast<uint32_t>(v.v32), 4);
            else if (v.Kind() == VALUE_STRING)
                AppendText(&want, RValue_StringTextOrNull(&v));
            else
                AppendF64(&want, v.val);
        }
        const std::vector<uint8_t> records = Records(Save());
        // Without members the expected ending is just the count 0, and the record is exactly as
        // long as its fixed part.
        ASSERT_EQ(records.size(), ROLLBACK_RECORD_FIXED_BYTES - 4 + want.size());
        EXPECT_EQ(std::vector<uint8_t>(records.begin() + ROLLBACK_RECORD_FIXED_BYTES - 4, records.end()),
                  want);
        // The instance has to be gone before the next case, or its record would be in that case's
        // blob too and the size check would fail.
        Instance_Destroy(a, false, true);
        m_room.RemoveDeadInstances();
    }
}

// Every field of the record's fixed part at its place, and back into its field on a load.
TEST_F(RollbackSerialize, EveryFixedFieldHasItsPlaceAndComesBack)
{
    // Ties a place in the record to the instance field it belongs to. Exactly one of the two
    // pointers is set, and the loops below choose float or integer by whether real is null.
    struct Field
    {
        const char* name;
        int32_t at;
        float* real;
        int32_t* word;
    };
    Instance* a = Make(kPlayer, 10, 20);
    std::vector<Field> fields = {
        {"sprite_index", 8, nullptr, &a->sprite_index},
        {"sequence frame 0", 12, &a->sequenceFrame[0], nullptr},
        {"sequence frame 1", 16, &a->sequenceFrame[1], nullptr},
        {"sequence frame 2", 20, &a->sequenceFrame[2], nullptr},
        {"image_index", 24, &a->image_index, nullptr},
        {"image_speed", 28, &a->image_speed, nullptr},
        {"image_xscale", 32, &a->image_xscale, nullptr},
        {"image_yscale", 36, &a->image_yscale, nullptr},
        {"image_angle", 40, &a->image_angle, nullptr},
        {"image_alpha", 44, &a->image_alpha, nullptr},
        {"image_blend", 48, nullptr, reinterpret_cast<int32_t*>(&a->image_blend)},
        {"mask_index", 52, nullptr, &a->mask_index},
        {"depth", 56, &a->depth, nullptr},
        {"x", 60, &a->x, nullptr},
        {"y", 64, &a->y, nullptr},
        {"xstart", 68, &a->xstart, nullptr},
        {"ystart", 72, &a->ystart, nullptr},
        {"xprevious", 76, &a->xprevious, nullptr},
        {"yprevious", 80, &a->yprevious, nullptr},
        {"direction", 84, &a->direction, nullptr},
        {"speed", 88, &a->speed, nullptr},
        {"friction", 92, &a->friction, nullptr},
        {"gravity_direction", 96, &a->gravity_direction, nullptr},
        {"gravity", 100, &a->gravity, nullptr},
        {"hspeed", 104, &a->hspeed, nullptr},
        {"vspeed", 108, &a->vspeed, nullptr},
    };
    // The alarms lie four bytes apart, so alarm[2] is expected at 140.
    for (int32_t k = 0; k < INSTANCE_ALARM_COUNT; ++k)
        fields.push_back({"alarm", 132 + 4 * k, nullptr, &a->alarm[k]});
    // Each field its own value: a real 1000 + its place, a word its place - 500.
    for (const Field& f : fields)
        if (f.real != nullptr)
            *f.real = 1000.0f + static_cast<float>(f.at);
        else
            *f.word = f.at - 500;
    // With the bit set, the save would first recompute the box, while the instance's fields hold
    // nothing but test numbers.
    a->m_instanceFlags &= ~INSTANCE_BBOX_DIRTY;
    const SavedState state = Save();
    const std::vector<uint8_t> records = Records(state);
    for (const Field& f : fields)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &records[static_cast<size_t>(f.at)], 4);
        if (f.real != nullptr)
        {
            float v = 0;
            std::memcpy(&v, &bits, 4);
            EXPECT_EQ(v, 1000.0f + static_cast<float>(f.at)) << f.name << " at " << f.at;
            *f.real = -1;
        }
        else
        {
            EXPECT_EQ(static_cast<int32_t>(bits), f.at - 500) << f.name << " at " << f.at;
            *f.word = -1;
        }
    }
    // Each field was set to -1 after its check, a value none of them was saved with, so only the
    // load can bring the numbers back. The pointers still aim into a, so the load must refill that
    // same instance.
    ASSERT_EQ(LoadError(state), "");
    for (const Field& f : fields)
        if (f.real != nullptr)
            EXPECT_EQ(*f.real, 1000.0f + static_cast<float>(f.at)) << f.name << " back";
        else
            EXPECT_EQ(*f.word, f.at - 500) << f.name << " back";
}

TEST_F(RollbackSerialize, SharedCyclicAndInstanceValuesAreWrittenOnceOrByPosition)
{
    Instance* a = Make(kPlayer);
    Instance* b = Make(kPlayer);
    Instance* prop = Make(kProp);
    RValue shared = Struct();
    Set(a, "rb_shared", shared);
    Set(b, "rb_shared", shared);
    RValue loop = Struct();
    // The struct is its own member, so the writer has to note it as seen before it goes into the
    // members, or it would go round without end.
    Set(loop.pObj, "rb_loop", loop);
    Set(a, "rb_cycle", loop);
    QFLArray* array = Array_Create();
    Array_Resize(array, 1);
    RValue arrayValue;
    RValue_SetArray(&arrayValue, array);
    array->items[0] = arrayValue;
    Set(a, "rb_array", arrayValue);
    RValue noArray;
    noArray.kind = VALUE_ARRAY;
    noArray.pArray = nullptr;
    Set(a, "rb_none", noArray);
    Set(a, "rb_self", ObjectValue(a));
    Set(a, "rb_other", ObjectValue(b));
    Set(a, "rb_saved", RValue::MakeRef(INSTANCE_REF_TYPE, b->m_id));
    Set(a, "rb_unsaved", RValue::MakeRef(INSTANCE_REF_TYPE, prop->m_id));
    // The same number as the saved instance b under another reference type: only the type can keep
    // the writer from turning it into an instance position.
    Set(a, "rb_list", RValue::MakeRef(kRefDsList, b->m_id));
    Set(a, "rb_unset", RValue::MakeUnset());
    const SavedState s = Save();
    const std::vector<uint8_t> r = Records(s);
    // Joins name and value into one pattern, so a match shows that the value belongs to that name
    // and does not merely occur somewhere in the records.
    auto member = [](const char* name, std::vector<uint8_t> value) {
        std::vector<uint8_t> out;
        AppendText(&out, name);
        out.insert(out.end(), value.begin(), value.end());
        return out;
    };
    // The first struct of the blob (in slot order) is written new with RefID 0; b's copy is seen.
    const int32_t sharedId = 0;
    std::vector<uint8_t> seen = Bytes({6, 0, 0});
    seen.push_back(1);
    AppendLE(&seen, sharedId, 4);
    std::vector<uint8_t> fresh = Bytes({6, 0, 0});
    fresh.push_back(0);
    AppendLE(&fresh, sharedId, 4);
    EXPECT_TRUE(Holds(r, member("rb_shared", fresh)));
    EXPECT_TRUE(Holds(r, member("rb_shared", seen)));
    // A struct holding itself and an array holding itself end in a seen header.
    std::vector<uint8_t> selfStruct = Bytes({6, 0, 0});
    // The pattern ends at the seen mark and leaves out the RefID.
    selfStruct.push_back(1);
    EXPECT_TRUE(Holds(r, member("rb_loop", selfStruct)));
    std::vector<uint8_t> selfArray = Bytes({1, 2}); // length 1, element kind array
    selfArray.push_back(1);
    EXPECT_TRUE(Holds(r, selfArray));
    std::vector<uint8_t> none = Bytes({2});
    // A null array has its own mark, 3, where new data has 0 and seen data has 1.
    none.push_back(3);
    AppendLE(&none, 0, 4);
    EXPECT_TRUE(Holds(r, member("rb_none", none)));
    // An instance value has 1 in the word where a struct has its second 0, then an id and the
    // object index. The instance holding the value is written as -1, another one by its id.
    EXPECT_TRUE(Holds(r, member("rb_self", Bytes({6, 0, 1, 0xFFFFFFFF, kPlayer}))));
    EXPECT_TRUE(Holds(r, member("rb_other", Bytes({6, 0, 1, static_cast<uint64_t>(b->m_id), kPlayer}))));
    // A reference to a saved instance becomes kind 15 and the position in the saved order counted
    // from 0, so b is 1.
    EXPECT_TRUE(Holds(r, member("rb_saved", Bytes({15, 1}))));
    // Kind 5 is undefined: it replaces a reference to an instance outside the blob and one that is
    // not to an instance at all.
    std::vector<uint8_t> undefinedThenName = Bytes({5});
    EXPECT_TRUE(Holds(r, member("rb_unsaved", undefinedThenName)));
    EXPECT_TRUE(Holds(r, member("rb_list", undefinedThenName)));
    std::vector<uint8_t> unsetName;
    AppendText(&unsetName, "rb_unset");
    // An unset member is left out with its name, not written as undefined.
    EXPECT_FALSE(Holds(r, unsetName));

    // Member names come in ascending slot-id order whatever the table order.
    std::vector<std::pair<int32_t, size_t>> found;
    for (const char* name : {"rb_shared", "rb_cycle", "rb_array", "rb_none", "rb_self", "rb_other", "rb_saved",
                             "rb_unsaved", "rb_list"})
    {
        std::vector<uint8_t> text;
        AppendText(&text, name);
        const auto at = std::search(r.begin(), r.end(), text.begin(), text.end());
        ASSERT_NE(at, r.end()) << name;
        found.emplace_back(Code_Variable_FindOrAdd(name), static_cast<size_t>(at - r.begin()));
    }
    std::sort(found.begin(), found.end());
    for (size_t k = 1; k < found.size(); ++k) EXPECT_LT(found[k - 1].second, found[k].second);
    // Takes the array out of itself again, so the test leaves no array cycle behind.
    array->items[0].SetUndefined();
}

TEST_F(RollbackSerialize, AVectorValueRaisesTheWriterError)
{
    Instance* a = Make(kPlayer);
    Set(a, "rb_vector", Kind(VALUE_VEC3));
    // The whole text is compared, so a change of the message's wording has to be made here as
    // well.
    EXPECT_EQ(ErrorOf([] { Save(); }), "Can't serialize RValue with kind=4 (vec3).");
}
TEST_F(RollbackSerialize, CompressedStatesComeBackAndNoStreamIsRefused)
{
    Instance* a = Make(kPlayer);
    Set(a, "rb_text", Str("compressible compressible compressible"));
    const SavedState s = Save();
    uint8_t* packed = nullptr;
    uint32_t packedLength = 0;
    ASSERT_TRUE(g_RollbackCallbacks.CompressState(s.blob.data(), static_cast<int32_t>(s.blob.size()), &packed,
                                                  &packedLength));
    uint8_t* unpacked = nullptr;
    uint32_t unpackedLength = 0;
    ASSERT_TRUE(g_RollbackCallbacks.DecompressState(packed, static_cast<int32_t>(packedLength), &unpacked, &unpackedLength));
    EXPECT_EQ(std::vector<uint8_t>(unpacked, unpacked + unpackedLength), s.blob);
    g_RollbackCallbacks.FreeBuffer(packed);
    g_RollbackCallbacks.FreeBuffer(unpacked);
    const uint8_t junk[] = {1, 2, 3, 4};
    // The pointer still holds the address just freed, so the null check after this call proves
    // that a failed call resets its output.
    EXPECT_FALSE(g_RollbackCallbacks.DecompressState(junk, 4, &unpacked, &unpackedLength));
    EXPECT_EQ(unpacked, nullptr);
    EXPECT_FALSE(g_RollbackCallbacks.CompressState(junk, 0, &packed, &packedLength));
}

// Freed arrays serve later ones: a new array is still cleared over its whole length, and a saved
// state in an array that held other bytes is the state's bytes alone.
TEST_F(RollbackSerialize, ArraysMadeAfterFreesAreClearedAndSavedStatesHoldTheirBytes)
{
    // Each length is freed before each length is asked for, 64 pairs in all, so reuse is tried
    // with smaller, equal and larger arrays.
    const uint32_t lengths[] = {0, 1, 40, 4000, 200, 64 * 1024, 3, 4000};
    for (uint32_t held : lengths)
        for (uint32_t asked : lengths)
        {
            // More arrays freed than are kept, each filled with a mark first.
            std::vector<uint8_t*> dirty;
            for (int i = 0; i < 6; ++i)
            {
                dirty.push_back(g_RollbackCallbacks.AllocateBuffer(held));
                // A request for 0 bytes must still give an array with one writable byte, so one
                // byte is marked and checked for it.
                std::memset(dirty.back(), 0xA5, held > 0 ? held : 1);
            }
            for (uint8_t* array : dirty) g_RollbackCallbacks.FreeBuffer(array);
            uint8_t* array = g_RollbackCallbacks.AllocateBuffer(asked);
            ASSERT_NE(array, nullptr);
            const std::vector<uint8_t> bytes(array, array + (asked > 0 ? asked : 1));
            EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0)) << held << " then " << asked;
            std::memset(array, 0x5A, bytes.size()); // the whole length is the caller's
            g_RollbackCallbacks.FreeBuffer(array);
        }
    g_RollbackCallbacks.FreeBuffer(nullptr);

    // States of one size, then one many times longer than the last (it outgrows the array made for
    // it), then a short one again.
    Instance* a = Make(kPlayer, 3, 4);
    const std::string longText(20000, 'x');
    const char* texts[] = {"a state longer than the marked arrays before it", "a state of the same size as before",
                           longText.c_str(), "short again"};
    for (const char* text : texts)
        for (uint32_t held : {40u, 4000u})
        {
            Set(a, "rb_text", Str(text));
            uint8_t* marked = g_RollbackCallbacks.AllocateBuffer(held);
            std::memset(marked, 0xA5, held);
            g_RollbackCallbacks.FreeBuffer(marked);
            std::vector<uint8_t> blob;
            std::vector<int32_t> ids;
            // The vectors filled here are the reference. Leftover 0xA5 bytes or a wrong length in
            // the state from Save() would make the two differ.
            ASSERT_TRUE(Rollback_SaveState(&blob, &ids));
            const SavedState saved = Save();
            EXPECT_EQ(saved.blob, blob) << held << " " << std::strlen(text);
            EXPECT_EQ(saved.ids, ids) << held << " " << std::strlen(text);
        }
}
} // namespace
