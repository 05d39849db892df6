// The state blob reader over the small game: save, load, save gives the same bytes for every value
// kind; the live instances are matched, destroyed and recreated by id; sharing, plain structs,
// bound methods and clamped paths come back; malformed and cut blobs raise the reader's errors and
// are never read past their end.
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Prototype.h"
#include "Instance/Instance_Destroy.h"
#include "Object/QFLArrayObject.h"
#include "ConsoleCapture.h"
#include "RollbackGame.h"
#include "Sequence/AnimCurve.h"
#include "multiplayer/Rollback_Serialize.h"
#include "Code/Code_CompiledValues.h"
#include "multiplayer/Rollback_Prefs.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
using namespace rollbackgame;

// Each test follows one pattern: build instances in the fixture's room, Save() to get a blob plus
// its id list, change or damage something, then LoadError(), which gives the raised error text or
// an empty string. Comparing a second Save() with the first catches fields that a member-by-member
// check would miss.
class RollbackDeserialize : public RollbackTest
{
  protected:
    // No test here calls this function. It only gives Method() a registered index that can be
    // compared after a load.
    static void RbTestFunction(RValue* result, QFLObject*, QFLObject*, int32_t, RValue*) { result->SetReal(1); }
    // A method of a test built-in bound to `self`.
    static RValue Method(const RValue& self)
    {
        // Function registration outlives one call of Method(), so the function is looked up first
        // and added only when absent. The second lookup then fills in the index on both paths.
        int32_t index = -1;
        if (!Code_Function_Find("rb_test_function", &index)) Code_Function_Add("rb_test_function", RbTestFunction, 0);
        EXPECT_TRUE(Code_Function_Find("rb_test_function", &index));
        // The argument order matters: the value to bind comes first, then the function index as a
        // real.
        RValue args[2] = {self, RValue::MakeReal(index)};
        RValue method;
        F_Method(&method, nullptr, nullptr, 2, args);
        return method;
    }
    static RValue Curve()
    {
        // One channel holding one point is enough to pass through each nesting level of a curve.
        // The chosen fields get values that are easy to tell apart, and 0.5, 2 and -1 are exact in
        // floating point.
        auto* curve = new AnimationCurve();
        curve->SetName("rb_curve");
        auto* channel = new AnimationCurveChannel();
        channel->SetName("rb_channel");
        channel->curveType = ANIMCURVE_TYPE_CATMULL_ROM;
        auto* point = new CurvePoint();
        point->posx = 0.5f;
        point->value = 2;
        point->bezierOutY = -1;
        channel->points.push_back(point);
        curve->channels.push_back(channel);
        return ObjectValue(curve);
    }
};

// One member holds the value under test, and the blob saved after the load must equal the blob
// saved before it. Equal bytes prove that the reader and the writer agree on each field of that
// kind.
TEST_F(RollbackDeserialize, EveryValueKindSurvivesSaveLoadSave)
{
    // The value is put together by hand: a string kind whose text pointer is null, which is a
    // different state from an empty text.
    RValue noText;
    noText.kind = VALUE_STRING;
    noText.pString = nullptr;
    struct Case
    {
        const char* name;
        // The factory gets the instance because two cases, "reference" and "instance", point back
        // at the very instance that holds the member. It therefore runs after Make(), once the id
        // exists.
        std::function<RValue(Instance*)> make;
    };
    // The numbers are picked to expose damage: 1LL << 40 does not fit in 32 bits, and -7 and -123
    // lose their sign if read as unsigned. The pointer 0x1234 is a mere bit pattern that must come
    // back as it was and must not be followed.
    const Case cases[] = {
        {"real", [](Instance*) { return RValue::MakeReal(2.5); }},
        {"string", [](Instance*) { return Str("text"); }},
        {"string without text", [&](Instance*) { return noText; }},
        {"array", [](Instance*) { return Array({RValue::MakeReal(1), Str("b"), Array({})}); }},
        {"ptr", [](Instance*) { return RValue::MakePtr(reinterpret_cast<void*>(0x1234)); }},
        {"undefined", [](Instance*) { return RValue(); }},
        {"struct", [](Instance*) {
             RValue s = Struct();
             Set(s.pObj, "rb_inner", RValue::MakeInt32(-7));
             return s;
         }},
        {"int32", [](Instance*) { return RValue::MakeInt32(-123); }},
        {"int64", [](Instance*) { return RValue::MakeInt64(1LL << 40); }},
        {"null", [](Instance*) { return Kind(VALUE_NULL); }},
        {"bool", [](Instance*) { return RValue::MakeBool(true); }},
        {"reference", [](Instance* self) { return RValue::MakeRef(INSTANCE_REF_TYPE, self->m_id); }},
        {"instance", [](Instance* self) { return ObjectValue(self); }},
        {"method", [](Instance*) { return Method(Struct()); }},
        {"curve", [](Instance*) { return Curve(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Instance* a = Make(kPlayer, 3, 4);
        Set(a, "rb_value", c.make(a));
        const SavedState first = Save();
        // ASSERT rather than EXPECT, since a failed load leaves nothing meaningful for the second
        // save to compare.
        ASSERT_EQ(LoadError(first), "");
        const SavedState second = Save();
        EXPECT_EQ(first.blob, second.blob);
        // A string without text comes back without text, not as the text 0x04 it is stored as.
        const RValue* back = Get(a, "rb_value");
        // Two booleans are compared, so the check works in both directions: the text must be null
        // in the one named case and must not be null in the plain "string" case.
        EXPECT_EQ(back->Kind() == VALUE_STRING && RValue_StringTextOrNull(back) == nullptr,
                  std::string(c.name) == "string without text");
        EXPECT_EQ(first.ids, second.ids);
        // The instance is removed before the next round, so that each blob holds only the instance
        // of its own case.
        Instance_Destroy(a, false, true);
        m_room.RemoveDeadInstances();
    }
}

// A loaded member takes the saved kind, value and no flags whatever the member held at the load:
// the same kind (a real or a flag is stored straight into its cell) or another one.
TEST_F(RollbackDeserialize, AMemberTakesItsSavedValueWhateverItHeldBeforeTheLoad)
{
    const std::pair<const char*, RValue> saved[] = {
        {"real", RValue::MakeReal(2.5)},
        {"bool", RValue::MakeBool(true)},
        {"string", Str("saved")},
    };
    const std::pair<const char*, RValue> held[] = {
        {"real", RValue::MakeReal(-1)}, {"bool", RValue::MakeBool(false)},
        {"string", Str("held")},        {"undefined", RValue()},
        {"struct", Struct()},
    };
    // Three saved values over five held ones give fifteen pairs. They include pairs of equal kind,
    // where only the value changes, and pairs where a string or struct has to give way to a plain
    // number.
    for (const auto& [savedName, savedValue] : saved)
        for (const auto& [heldName, heldValue] : held)
        {
            SCOPED_TRACE(std::string(savedName) + " over " + heldName);
            Instance* a = Make(kPlayer, 3, 4);
            Set(a, "rb_taken", savedValue);
            const SavedState state = Save();
            a->SetMemberValue("rb_taken", &heldValue, 1);
            ASSERT_EQ(LoadError(state), "");
            const RValue* back = Get(a, "rb_taken");
            ASSERT_NE(back, nullptr);
            // The raw kind field is compared, not the masked one, so extra bits left over from the
            // held value would fail the test too.
            EXPECT_EQ(back->kind, savedValue.kind);
            EXPECT_EQ(back->flags, 0u);
            // Strings are compared by text because the loaded value may keep its text at another
            // address. For reals and flags the number in val is the whole value.
            if (savedValue.Kind() == VALUE_STRING)
                EXPECT_STREQ(RValue_StringTextOrNull(back), "saved");
            else
                EXPECT_EQ(back->val, savedValue.val);
            EXPECT_EQ(Save().blob, state.blob);
            Instance_Destroy(a, false, true);
            m_room.RemoveDeadInstances();
        }
}

// Each instance stands for one fate at the load: kept is only changed, gone is fully removed,
// revived is marked for destruction after the save, earlier was marked at a frame before the saved
// one, and later did not exist when the state was saved.
TEST_F(RollbackDeserialize, LiveInstancesAreMatchedDestroyedAndRecreatedById)
{
    Instance* kept = Make(kPlayer, 1, 2);
    Instance* gone = Make(kPlayer, 5, 6);
    Instance* revived = Make(kPlayer, 7, 8);
    const int32_t goneId = gone->m_id;
    // The same target is stored twice, once as an id reference and once as a direct object value.
    // The first only needs the id to survive, while the second must be pointed at the newly made
    // object.
    Set(kept, "rb_target", RValue::MakeRef(INSTANCE_REF_TYPE, goneId));
    Set(kept, "rb_object", ObjectValue(gone));
    Set(gone, "rb_hp", RValue::MakeReal(9));
    // Rollback must be active before the save and before the destroy calls, because the deferred
    // destruction and the frame restore checked below depend on it.
    Run_SetRollbackActive(true);
    Run_SetRollbackFrame(5);
    const SavedState saved = Save();

    // Stepping back to frame 3 places this destruction before saved frame 5. The load must not
    // undo it, unlike the destruction at frame 7.
    Run_SetRollbackFrame(3);
    Instance* earlier = Make(kPlayer);
    Instance_Destroy(earlier, false, false); // destroyed before the saved frame, not in its list
    Run_SetRollbackFrame(7);
    kept->x = 100;
    Instance* later = Make(kPlayer);
    Instance_Destroy(revived, true, false); // deferred until frame 7 is confirmed
    ASSERT_NE(revived->m_instanceFlags & INSTANCE_DEFERRED_DESTROY, 0u);
    Instance_Destroy(gone, false, true);
    m_room.RemoveDeadInstances();
    // Precondition for the recreation check: the id must be free, or the load would merely match a
    // live instance.
    ASSERT_EQ(InstanceIdMap_Find(goneId), nullptr);
    // The log is emptied so that the list compared after the load holds only entries made by the
    // load itself.
    EventLog().clear();

    ASSERT_EQ(LoadError(saved), "");
    EXPECT_EQ(Run_GetRollbackFrame(), 5);
    EXPECT_EQ(kept->x, 1);
    // The exact one-entry list says two things: later gets its cleanup event, and bringing back
    // gone adds no entry of its own.
    EXPECT_EQ(EventLog(), (std::vector<std::string>{"cleanup " + std::to_string(later->m_id)}));
    EXPECT_NE(later->m_instanceFlags & INSTANCE_DEAD, 0u);
    EXPECT_EQ(revived->m_instanceFlags & (INSTANCE_DEFERRED_DESTROY | INSTANCE_DEAD), 0u);
    // Masking both flags and expecting one of them means that earlier is still waiting for its
    // destruction and has not been turned into a dead instance.
    EXPECT_EQ(earlier->m_instanceFlags & (INSTANCE_DEFERRED_DESTROY | INSTANCE_DEAD), INSTANCE_DEFERRED_DESTROY);
    Instance* again = Instance_From(InstanceIdMap_Find(goneId));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_objectIndex, kPlayer);
    EXPECT_EQ(again->x, 5);
    EXPECT_EQ(RValue_ToReal(Get(again, "rb_hp")), 9);
    // The pointer must be that of the recreated object. The old one belonged to an instance that
    // has been removed from the room.
    EXPECT_EQ(Get(kept, "rb_object")->pObj, again);
    // The low 32 bits of the reference hold the instance id, so the mask drops the type bits above
    // them before comparing.
    EXPECT_EQ(Get(kept, "rb_target")->v64 & 0xFFFFFFFF, static_cast<int64_t>(goneId));
}

// Member names come back to their own slots, also names alike in length and end characters, in
// records of one load that name them in different sets.
TEST_F(RollbackDeserialize, MembersOfAlikeNamesComeBackToTheirOwnMembers)
{
    // The four short names differ only in their fourth character, and the long one shares their
    // first three and last characters. The third record also names rb_cx before rb_ax, so a reader
    // that reuses the slot of an earlier record by position would store into the wrong member.
    const std::vector<std::vector<const char*>> records = {
        {"rb_ax", "rb_bx", "rb_cx"},
        {"rb_bx", "rb_a_long_member_x"},
        {"rb_cx", "rb_ax"},
        {"rb_dx"},
        {"rb_ax", "rb_bx", "rb_cx", "rb_dx", "rb_a_long_member_x"},
    };
    std::vector<Instance*> instances;
    for (size_t r = 0; r < records.size(); ++r)
    {
        instances.push_back(Make(kPlayer));
        // Values are 10 * r + m, unique as long as a record has fewer than ten names. For example,
        // rb_ax in the third record gets 10 * 2 + 1 = 21, so a swapped member shows which record
        // and place it came from.
        for (size_t m = 0; m < records[r].size(); ++m)
            Set(instances.back(), records[r][m], RValue::MakeReal(static_cast<double>(10 * r + m)));
    }
    const SavedState saved = Save();
    // Everything is overwritten with -1, which no record uses, so a member skipped by the load
    // cannot pass by still holding its old value.
    for (size_t r = 0; r < records.size(); ++r)
        for (const char* name : records[r]) Set(instances[r], name, RValue::MakeReal(-1));
    ASSERT_EQ(LoadError(saved), "");
    for (size_t r = 0; r < records.size(); ++r)
        for (size_t m = 0; m < records[r].size(); ++m)
        {
            const RValue* value = Get(instances[r], records[r][m]);
            ASSERT_NE(value, nullptr) << r << " " << records[r][m];
            EXPECT_EQ(RValue_ToReal(value), static_cast<double>(10 * r + m)) << r << " " << records[r][m];
        }
    EXPECT_EQ(Save().blob, saved.blob);
}

TEST_F(RollbackDeserialize, SharingPlainStructsBoundMethodsAndClampedPathsComeBack)
{
    Instance* a = Make(kPlayer);
    Instance* b = Make(kPlayer);
    // One struct is reachable from both instances and, further down, as the bound self of a
    // method. After the load all three paths must lead to a single new struct, not to copies.
    RValue shared = Struct();
    Set(a, "rb_s", shared);
    Set(b, "rb_s", shared);
    RValue array = Array({RValue::MakeReal(1)});
    Set(a, "rb_a1", array);
    Set(a, "rb_a2", array);
    RValue constructed = Struct();
    // The struct is made to look like one built by a constructor, with its own prototype and class
    // name, so the test can see what happens to both links.
    QFLObject* classPrototype = Struct().pObj;
    constructed.pObj->m_prototype = classPrototype;
    constructed.pObj->m_className = "rb_Class";
    Set(constructed.pObj, "rb_field", RValue::MakeReal(4));
    Set(a, "rb_made", constructed);
    Set(a, "rb_method", Method(shared));
    // Position 1.5 lies beyond the end of a path and is expected back as 1.0.
    a->EnsurePathState()->path_position = 1.5f;
    SavedState saved = Save();
    // The stored room is not used when an id list comes with the blob.
    saved.blob[8] = 7;
    ASSERT_EQ(LoadError(saved), "");
    EXPECT_EQ(Run_RoomIndex, 0);
    QFLObject* s = Get(a, "rb_s")->pObj;
    // The loaded struct is a new object, so pointers held from before the load, such as
    // shared.pObj, do not refer to what the instance now contains.
    EXPECT_NE(s, shared.pObj);
    EXPECT_EQ(Get(b, "rb_s")->pObj, s);
    EXPECT_EQ(Get(a, "rb_a1")->pArray, Get(a, "rb_a2")->pArray);
    EXPECT_NE(Get(a, "rb_a1")->pArray, array.pArray);
    QFLObject* made = Get(a, "rb_made")->pObj;
    // The prototype set above is not restored: the struct returns with the common struct
    // prototype, while its own field rb_field keeps its value 4.
    EXPECT_EQ(made->m_prototype, Struct_GetPrototype());
    EXPECT_EQ(RValue_ToReal(made->FindMember("rb_field")), 4);
    const RValue* method = Get(a, "rb_method");
    ASSERT_EQ(method->Kind(), VALUE_OBJECT);
    ASSERT_EQ(method->pObj->m_objectKind, OBJECT_KIND_METHOD);
    // The bound self takes part in the sharing as well: it must be the very object found in rb_s.
    EXPECT_EQ(static_cast<QFLMethod*>(method->pObj)->m_boundSelf.pObj, s);
    const RValue original = Method(shared);
    EXPECT_EQ(Method_GetIndex(method), Method_GetIndex(&original));
    EXPECT_EQ(a->pathState->path_position, 1.0f);
}

TEST_F(RollbackDeserialize, MalformedBlobsRaiseTheReaderErrors)
{
    // One instance whose only member v (name at 210) holds a struct: kind word at 212, null flag at
    // 216, object kind at 220, ReferenceKind at 224, RefID at 225.
    Instance* a = Make(kPlayer);
    RValue s = Struct();
    Set(s.pObj, "rb_x", Array({RValue::MakeReal(1)}));
    Set(a, "v", s);
    const SavedState valid = Save();
    // Guards the fixed offsets used below. If the data before the member name changes in length,
    // the test stops here instead of patching unrelated fields.
    ASSERT_EQ(valid.blob[210], 'v');
    // Bytes are overwritten in place and the blob keeps its length, so each error comes from the
    // changed value and not from a cut. Numbers are little-endian: {9, 0, 0, 0} is 9.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = valid.blob;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    struct Case
    {
        std::vector<uint8_t> blob;
        const char* error;
    };
    // The later offsets follow from the field sizes. RefID fills 225 to 228, so the member count
    // starts at 229. The name rb_x with its zero byte takes 233 to 237, the array's kind word 238
    // to 241, its ReferenceKind 242 and its RefID 243 to 246, which puts the array length at 247.
    // The value 0x7FFFFFFF is the largest positive int32, far more entries than the blob has bytes
    // for.
    const Case cases[] = {
        {patched(224, {7}), "Invalid ReferenceKind 7 (malformed input?)."},
        {patched(224, {1, 9, 0, 0, 0}), "RefID 9 has no object (malformed input?)."},
        {patched(212, {4, 0, 0, 0}), "Invalid RValue in deserialisation."},
        {patched(220, {20, 0, 0, 0}), "No idea how to create OBJECT_KIND=20."},
        {patched(220, {5, 0, 0, 0}), "No idea how to create OBJECT_KIND=5."},
        {patched(212, {15, 0, 0, 0, 5, 0, 0, 0}),
         "Instance mapping is enabled but we tried to deserialise an out of range index. 5 is not in [0, 1]."},
        {patched(229, {0xFF, 0xFF, 0xFF, 0x7F}), "Rollback data ends early (malformed input?)."}, // the member count
        {patched(247, {0xFF, 0xFF, 0xFF, 0x7F}), // the array's length
         "Rollback data ends early (malformed input?)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // The id list is the one of the valid save, so the blob is the only bad input. No reload
        // is needed between cases because each one brings its own full blob.
        EXPECT_EQ(LoadError(c.blob, valid.ids), c.error);
    }
}

TEST_F(RollbackDeserialize, EveryPrefixOfAValidBlobEndsEarly)
{
    Instance* a = Make(kPlayer);
    Instance* b = Make(kPlayer);
    b->EnsurePathState();
    // This graph mixes a shared struct, nested arrays, a method, a curve and references in both
    // directions, so that cuts fall inside many different readers.
    RValue s = Struct();
    Set(s.pObj, "rb_list", Array({Str("t"), RValue::MakeInt64(3), Kind(VALUE_NULL), RValue::MakeBool(false)}));
    Set(a, "rb_s", s);
    Set(b, "rb_s", s);
    Set(a, "rb_method", Method(s));
    Set(a, "rb_curve", Curve());
    Set(a, "rb_b", ObjectValue(b));
    Set(b, "rb_ref", RValue::MakeRef(INSTANCE_REF_TYPE, a->m_id));
    // With an input definition and two players the blob also carries input data, and the cuts
    // reach that part too.
    RValue def;
    QFLObject* d = Rollback_NewPlainStruct(&def);
    RValue jump = RValue::MakeReal(38);
    d->SetMemberValue("jump", &jump, 0);
    RollbackInput_Define(d);
    RollbackInput_Resize(2);
    const SavedState valid = Save();
    // The loop starts with zero bytes and stops one short of the full length, the only length that
    // may load.
    for (size_t n = 0; n < valid.blob.size(); ++n)
    {
        // An exact-size copy, so that a read past the end is one the address checker sees.
        const std::vector<uint8_t> cut(valid.blob.begin(), valid.blob.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(LoadError(cut, valid.ids), "Rollback data ends early (malformed input?).") << n;
    }
    // After all the failed loads the full blob must still load and save to the same bytes, so
    // nothing left behind by a cut load survives a good one.
    EXPECT_EQ(LoadError(valid), "");
    EXPECT_EQ(Save().blob, valid.blob);
}
TEST_F(RollbackDeserialize, EveryFlippedByteLoadsOrRaisesAnError)
{
    Instance* a = Make(kPlayer);
    Instance* b = Make(kPlayer);
    RValue s = Struct();
    Set(s.pObj, "rb_list", Array({Str("t"), RValue::MakeInt64(3), RValue::MakeBool(false)}));
    Set(a, "rb_s", s);
    Set(b, "rb_s", s);
    Set(a, "rb_method", Method(s));
    Set(a, "rb_curve", Curve());
    Set(a, "rb_b", ObjectValue(b));
    Set(b, "rb_ref", RValue::MakeRef(INSTANCE_REF_TYPE, a->m_id));
    const SavedState valid = Save();
    for (size_t n = 0; n < valid.blob.size(); ++n)
    {
        std::vector<uint8_t> flipped = valid.blob;
        // XOR with 0xFF inverts all eight bits, so the byte is sure to change: 0x01 becomes 0xFE
        // and 0x00 becomes 0xFF.
        flipped[n] ^= 0xFF;
        // The result is ignored on purpose. Some flips only alter a number and load well, others
        // raise an error, and either is accepted as long as the call returns.
        LoadError(flipped, valid.ids);
        // The next case starts from the saved state again.
        ASSERT_EQ(LoadError(valid), "") << n;
    }
}

TEST_F(RollbackDeserialize, ThePersistentCheckWarnsAboutReferencesOutsideTheRoom)
{
    Instance* a = Make(kPlayer);
    Instance* b = Make(kPlayer);
    RValue s = Struct();
    // The bad reference sits one level down, in a struct, and another sits in an array, so the
    // check has to walk into both.
    Set(s.pObj, "rb_far", RValue::MakeRef(INSTANCE_REF_TYPE, 999999));
    Set(a, "rb_s", s);
    Set(a, "rb_near", RValue::MakeRef(INSTANCE_REF_TYPE, b->m_id));
    Set(a, "rb_list", Array({RValue::MakeRef(INSTANCE_REF_TYPE, 888888)}));
    RoomReferenceCheck check;
    // The room is described by this list alone: b's id is in it, while 999999 and 888888 are not.
    check.ids = {a->m_id, b->m_id};
    ConsoleCapture capture;
    Rollback_CheckRoomReferences(&check, a);
    auto line = [](const char* name) {
        return std::string("Warning! Object referenced in variable '") + name +
               "' does not exist in the current room. Likely caused by creating the object in a different room. "
               "This reference will be replaced with 'undefined' in Rollback state.\n";
    };
    // A reference inside a struct is reported under its own member name, rb_far and not rb_s. An
    // array element has no name, so the array's member name rb_list is used.
    EXPECT_TRUE(capture.Contains(line("rb_far"))) << capture.Output();
    EXPECT_TRUE(capture.Contains(line("rb_list"))) << capture.Output();
    EXPECT_FALSE(capture.Contains("'rb_near'"));
}

// Player preferences: a struct round-trips; bytes from the session come back without methods,
// pointers and instance values; an encoding over 800 bytes is refused and the record kept.
TEST_F(RollbackDeserialize, PreferencesRoundTripAndReceivedBytesHoldNoMethodsOrPointers)
{
    RValue prefs = Struct();
    Set(prefs.pObj, "colour", RValue::MakeReal(3));
    Set(prefs.pObj, "name", qfl::Text("blue"));
    Set(prefs.pObj, "call", Method(RValue()));
    Set(prefs.pObj, "where", RValue::MakePtr(reinterpret_cast<void*>(0x1234)));
    // An ordinary member is added along with the method and the pointer. Dropping those two must
    // still consume their bytes, or the members read after them would be garbled.
    Set(prefs.pObj, "after", RValue::MakeReal(9));
    PlayerPrefsRecord record;
    ASSERT_TRUE(Rollback_EncodePrefs(prefs, &record));
    EXPECT_EQ(record.set, 1);
    EXPECT_GT(record.length, 0);

    // The same record is decoded twice. Only the flag differs, so any difference in the result
    // comes from treating the bytes as received.
    for (bool received : {false, true})
    {
        RValue back;
        Rollback_DecodePrefs(record, &back, received);
        ASSERT_EQ(back.kind & KIND_MASK, VALUE_OBJECT) << received;
        EXPECT_EQ(Get(back.pObj, "colour")->val, 3) << received;
        EXPECT_EQ(TextOf(*Get(back.pObj, "name")), "blue") << received;
        EXPECT_EQ(Get(back.pObj, "after")->val, 9) << "the read stays in step" << received;
        const uint32_t call = Get(back.pObj, "call")->kind & KIND_MASK;
        const uint32_t where = Get(back.pObj, "where")->kind & KIND_MASK;
        // A dropped member is not missing: the name stays in the struct and its value is
        // undefined, so Get() can be dereferenced in both rounds.
        EXPECT_EQ(call, received ? VALUE_UNDEFINED : VALUE_OBJECT) << received;
        EXPECT_EQ(where, received ? VALUE_UNDEFINED : VALUE_PTR) << received;
    }
    RValue none;
    Rollback_DecodePrefs(PlayerPrefsRecord{}, &none, true);
    EXPECT_EQ(none.kind & KIND_MASK, VALUE_UNDEFINED) << "an unset record";

    const PlayerPrefsRecord kept = record;
    // A text of 900 characters cannot fit into 800 bytes whatever the encoding adds around it.
    const std::string error = ErrorOf([&] { Rollback_EncodePrefs(qfl::Text(std::string(900, 'x').c_str()), &record); });
    EXPECT_EQ(error, "Player preferences are larger than 800 bytes.");
    EXPECT_EQ(record.length, kept.length);
    // The whole byte array is compared, also beyond the used length, so the encoder must not write
    // into the record before it knows that the size fits.
    EXPECT_EQ(std::memcmp(record.bytes, kept.bytes, sizeof(kept.bytes)), 0);
}
} // namespace

