// The animation-curve and sequence built-ins: curves and sequences made in script (a curve that
// evaluates to its points, a sequence that plays on a layer), the argument forms and their errors,
// the factories' type numbers, and the objects a sequence lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayerBuiltinTest.h"
#include "MemberAccess.h"

#include "Function/Function_Resource.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"

using layerbuiltins::LayerBuiltinTest;
using layerbuiltins::LayerNum;
using layerbuiltins::LayerRef;
using layerbuiltins::RefIndexOf;
using layerbuiltins::RefTypeOf;

namespace
{
// Adds the curve and sequence built-ins to the layer fixture, plus helpers that build keyframes
// and points only through factory built-ins and member writes, the way a script would.
class SequenceBuiltins : public LayerBuiltinTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the layer state exists for as
        // long as the curves do.
        LayerBuiltinTest::SetUp();
        InitResourceFunctions();
    }
    void TearDown() override
    {
        // Curves live in a global manager. Freeing them here keeps one test's curves out of the
        // next, which matters where a test expects the manager's count to be 0.
        AnimCurveManager::FreeAll();
        LayerBuiltinTest::TearDown();
    }
    // A keyframe of `type` at `frame` holding the given channel data.
    static RValue Keyframe(int32_t type, double frame, double length, std::vector<RValue> channels)
    {
        // The factory result holds a pointer to the new object, so the member writes below change
        // the object that the returned value refers to.
        RValue k = Call("sequence_keyframe_new", {R(type)});
        MemberWrite(k.pObj, "frame", R(frame));
        MemberWrite(k.pObj, "length", R(length));
        MemberWrite(k.pObj, "channels", Arr(std::move(channels)));
        return k;
    }
    static RValue RealData(int32_t channel, double value)
    {
        // One number for one channel. In the position track below channel 0 ends up in posx and
        // channel 1 in posy, so a keyframe needs one such object per coordinate.
        RValue d = Call("sequence_keyframedata_new", {R(SEQUENCE_TRACK_REAL)});
        MemberWrite(d.pObj, "channel", R(channel));
        MemberWrite(d.pObj, "value", R(value));
        return d;
    }
    static RValue Point(double x, double value)
    {
        RValue p = Call("animcurve_point_new");
        MemberWrite(p.pObj, "posx", R(x));
        MemberWrite(p.pObj, "value", R(value));
        return p;
    }
};
} // namespace

TEST_F(SequenceBuiltins, ACurveMadeInScriptEvaluatesToItsPoints)
{
    const RValue curve = Call("animcurve_create");
    ASSERT_EQ(curve.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    const RValue channel = Call("animcurve_channel_new");
    MemberWrite(channel.pObj, "name", Str("x"));
    MemberWrite(channel.pObj, "points", Arr({Point(0, 0), Point(0.5, 10), Point(1, 4)}));
    MemberWrite(curve.pObj, "channels", Arr({channel}));
    // Looking the curve up by its index must give the very same object, not an equal copy.
    EXPECT_EQ(Call("animcurve_get", {R(static_cast<AnimationCurve*>(curve.pObj)->index)}).pObj, curve.pObj);
    EXPECT_EQ(LayerNum(Call("animcurve_exists", {curve})), 1);

    const RValue found = Call("animcurve_get_channel", {curve, Str("x")});
    // The evaluations below go through `found` while the writes go through `channel`, so the test
    // makes sense only if both are one object.
    ASSERT_EQ(found.pObj, channel.pObj);
    EXPECT_EQ(Call("animcurve_get_channel", {curve, R(0)}).pObj, channel.pObj);
    EXPECT_EQ(LayerNum(Call("animcurve_get_channel_index", {curve, Str("x")})), 0);
    EXPECT_EQ(LayerNum(Call("animcurve_get_channel_index", {curve, Str("y")})), -1);

    // The points are (0,0), (0.5,10) and (1,4). Linear values between them are the halfway ones: 5
    // at 0.25 and 7 at 0.75. At the points themselves linear has to be exact, hence tolerance 0.
    // Catmull-Rom must pass through all three points within a small error, and for Bezier only the
    // two ends are checked.
    const struct
    {
        int32_t type;
        double x;
        double value;
        double tolerance;
    } cases[] = {
        {ANIMCURVE_TYPE_LINEAR, 0, 0, 0},
        {ANIMCURVE_TYPE_LINEAR, 0.25, 5, 1e-6},
        {ANIMCURVE_TYPE_LINEAR, 0.5, 10, 0},
        {ANIMCURVE_TYPE_LINEAR, 0.75, 7, 1e-6},
        {ANIMCURVE_TYPE_LINEAR, 1, 4, 0},
        {ANIMCURVE_TYPE_CATMULL_ROM, 0, 0, 1e-4},
        {ANIMCURVE_TYPE_CATMULL_ROM, 0.5, 10, 1e-3},
        {ANIMCURVE_TYPE_CATMULL_ROM, 1, 4, 1e-4},
        {ANIMCURVE_TYPE_BEZIER, 0, 0, 1e-4},
        {ANIMCURVE_TYPE_BEZIER, 1, 4, 1e-4},
    };
    for (const auto& c : cases)
    {
        // The type changes on a channel that has already been evaluated, so a result kept from the
        // previous type would show up as a wrong value.
        MemberWrite(channel.pObj, "type", R(c.type));
        EXPECT_NEAR(LayerNum(Call("animcurve_channel_evaluate", {found, R(c.x)})), c.value, c.tolerance)
            << "type " << c.type << " at " << c.x;
    }

    // The loop leaves the channel on Bezier, so linear is restored before the edited point is
    // checked.
    MemberWrite(channel.pObj, "type", R(ANIMCURVE_TYPE_LINEAR));
    // Reaches the middle point through the channel's C++ array but writes it by member name, as a
    // script would. The value at 0.5 must then go from 10 to 20.
    MemberWrite(static_cast<AnimationCurveChannel*>(channel.pObj)->points[1], "value", R(20));
    EXPECT_NEAR(LayerNum(Call("animcurve_channel_evaluate", {found, R(0.5)})), 20, 1e-6)
        << "a point written in script is seen by the next evaluation";

    Call("animcurve_destroy", {curve});
    // This was the only curve made in the test, so the manager must be empty after the destroy.
    EXPECT_EQ(AnimCurveManager::Count(), 0);
}

TEST_F(SequenceBuiltins, ASequenceMadeInScriptPlaysOnALayer)
{
    const RValue sequence = Call("sequence_create");
    ASSERT_EQ(sequence.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    QFLObject* s = sequence.pObj;
    // layer_sequence_create finds the sequence by this name further down, so it has to be set
    // before that call.
    MemberWrite(s, "name", Str("made"));
    MemberWrite(s, "length", R(20));
    MemberWrite(s, "loopmode", R(1));
    MemberWrite(s, "playbackSpeedType", R(1));
    MemberWrite(s, "playbackSpeed", R(1));

    // The position track sits inside a group track, because its values are read from the node of
    // the track that holds it, not from a node of its own.
    const RValue group = Call("sequence_track_new", {R(SEQUENCE_TRACK_GROUP)});
    const RValue position = Call("sequence_track_new", {R(SEQUENCE_TRACK_REAL)});
    MemberWrite(position.pObj, "name", Str("position"));
    // With this setting the values between two keyframes are blended, which the check against 4 *
    // head depends on.
    MemberWrite(position.pObj, "interpolation", R(1));
    // Channel 0 goes from 0 to 40 over ten frames, that is 4 per frame, while channel 1 stays at
    // 5.
    MemberWrite(position.pObj, "keyframes",
                Arr({Keyframe(SEQUENCE_TRACK_REAL, 0, 1, {RealData(0, 0), RealData(1, 5)}),
                     Keyframe(SEQUENCE_TRACK_REAL, 10, 1, {RealData(0, 40), RealData(1, 5)})}));
    MemberWrite(group.pObj, "tracks", Arr({position}));
    MemberWrite(s, "tracks", Arr({group}));
    // The sub-type was never written here; it follows from naming the track "position".
    EXPECT_EQ(MemberRead(position.pObj, "subType").val, SEQUENCE_PARAM_POSITION);

    const int32_t layer = NewLayer(0, "Seq");
    // What comes back is the number of the layer element. The running instance is a separate
    // object and has to be fetched with that number.
    const double element =
        LayerNum(Call("layer_sequence_create", {LayerRef(layer), R(0), R(0), Str("made")}));
    const RValue instance = Call("layer_sequence_get_instance", {R(element)});
    ASSERT_EQ(instance.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
    EXPECT_EQ(MemberRead(instance.pObj, "sequence").pObj, s);
    EXPECT_EQ(MemberRead(instance.pObj, "elementID").val, element);

    // Starts below zero so that a head still at 0 after the first update passes the check.
    double lastHead = -1;
    for (int frame = 0; frame < 4; ++frame)
    {
        // Advances playback by one frame for the whole room. The instance struct stays the same,
        // so it is fetched once and read again after each step.
        Sequence_UpdateRoom(&m_room);
        const double head = MemberRead(instance.pObj, "headPosition").val;
        EXPECT_GT(head, lastHead) << "the head moves every frame";
        lastHead = head;
        // Entry 0 belongs to the sequence's first top-level track, the group, and carries the
        // position worked out by the track inside it.
        const RValue node = MemberRead(instance.pObj, "activeTracks", 0);
        ASSERT_EQ(node.Kind(), static_cast<uint32_t>(VALUE_OBJECT));
        EXPECT_EQ(MemberRead(node.pObj, "track").pObj, group.pObj);
        // The expected value comes from the head just read, so the check holds whatever the step
        // per frame is, as long as the head lies between the keyframes at 0 and 10. A head at 2.5
        // would give 10.
        EXPECT_NEAR(MemberRead(node.pObj, "posx").val, 4 * head, 1e-4) << "between the keyframes at " << head;
        EXPECT_NEAR(MemberRead(node.pObj, "posy").val, 5, 1e-6);
    }
    EXPECT_GT(lastHead, 0);
}

TEST_F(SequenceBuiltins, SequencesAreFoundByNameIndexOrStruct)
{
    const RValue made = Call("sequence_create");
    auto* s = static_cast<Sequence*>(made.pObj);
    // Sets the C++ field directly; the lookup by name reads the same field.
    s->name = "walk";
    // The same sequence is reached by name, by number, by reference and by its own struct.
    EXPECT_EQ(Call("sequence_get", {Str("walk")}).pObj, s);
    EXPECT_EQ(Call("sequence_get", {R(s->index)}).pObj, s);
    EXPECT_EQ(Call("sequence_get", {RValue::MakeRef(0x1000009, s->index)}).pObj, s);
    EXPECT_EQ(Call("sequence_get", {made}).pObj, s);
    EXPECT_EQ(LayerNum(Call("sequence_exists", {made})), 1);
    EXPECT_EQ(LayerNum(Call("sequence_exists", {R(s->index)})), 1);
    EXPECT_EQ(LayerNum(Call("sequence_exists", {R(1000)})), 0) << "past the table, without an error";
    // sequence_get takes a string as a name, sequence_exists turns it into a number. The text is
    // therefore built from the index, and "walk" would not be the right argument here.
    EXPECT_EQ(LayerNum(Call("sequence_exists", {Str(std::to_string(s->index).c_str())})), 1)
        << "a string is read as a number here, not as a name";

    // Made by the manager and then flagged as coming from the data file, which is all it takes for
    // the destroy to be refused.
    Sequence* loaded = SequenceManager::CreateSequence();
    loaded->fromDataFile = true;
    EXPECT_EQ(ErrorOfCall("sequence_destroy", {ObjectValue(loaded)}),
              "sequence_destroy() - can't delete a sequence created in the IDE");
    // The refusal must also leave the sequence in the table, not just raise the message.
    EXPECT_EQ(SequenceManager::GetSequence(loaded->index), loaded);
    Call("sequence_destroy", {Str("walk")});
    EXPECT_EQ(SequenceManager::FindSequence("walk"), nullptr);
    // The value `made` still holds the struct after the destroy; what counts is that it is no
    // longer in the manager's table.
    EXPECT_EQ(LayerNum(Call("sequence_exists", {made})), 0) << "a destroyed sequence's struct";
    EXPECT_EQ(LayerNum(Call("sequence_get_objects", {Str("walk")})), -1) << "not found, no error";
}

TEST_F(SequenceBuiltins, MisuseRaisesTheBuiltinsErrors)
{
    const RValue curve = Call("animcurve_create");
    // Two channels make the valid indices 0 and 1, so index 5 in the table is out of range without
    // the curve being empty.
    MemberWrite(curve.pObj, "channels", Arr({Call("animcurve_channel_new"), Call("animcurve_channel_new")}));
    // Serves as a struct of the wrong class for the curve built-ins, just as the curve does for
    // sequence_destroy.
    const RValue sequence = Call("sequence_create");
    AnimationCurve* loadedCurve = AnimCurveManager::CreateCurve();
    loadedCurve->fromDataFile = true;
    // Messages are compared as whole strings. Some name a built-in other than the one called:
    // animcurve_get_channel_index reports as animcurve_get_channel() or animcurve_get(), and
    // animcurve_channel_evaluate as animcurvechannel_evaluate(). Search for the text, not the
    // built-in's name, when changing one.
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        std::string error;
    } cases[] = {
        {"animcurve_get", {curve, curve}, "animcurve_get() - requires a curve ID"},
        {"animcurve_get", {sequence}, "animcurve_get() - specified curve not valid"},
        {"animcurve_get_channel", {curve}, "animcurve_get_channel() - wrong number of arguments"},
        {"animcurve_get_channel",
         {sequence, R(0)},
         "animcurve_get_channel() - invalid object specified as curve object (either null or wrong type)"},
        {"animcurve_get_channel",
         {curve, R(5)},
         "animcurve_get_channel() - specified channel index out of range"},
        {"animcurve_get_channel_index",
         {curve, R(0)},
         "animcurve_get_channel() - second parameter must be channel name"},
        {"animcurve_get_channel_index", {sequence, Str("x")}, "animcurve_get() - specified curve not valid"},
        {"animcurve_channel_evaluate",
         {curve, R(0)},
         "animcurvechannel_evaluate() - first parameter is not valid animation curve channel"},
        {"animcurve_channel_evaluate", {curve}, "animcurvechannel_evaluate() - wrong number of arguments"},
        {"animcurve_destroy",
         {ObjectValue(loadedCurve)},
         "animcurve_destroy() - can't delete a curve created in the IDE"},
        {"animcurve_destroy", {sequence}, "animcurve_destroy() - specified curve not valid"},
        {"animcurve_exists", {}, "animcurve_exists() - requires an animcurve ID or struct"},
        {"sequence_get", {Str("nothing")}, "sequence_get() - specified sequence not valid"},
        {"sequence_get", {}, "sequence_get() - requires a sequence ID"},
        {"sequence_destroy", {curve}, "sequence_destroy() - specified sequence not valid"},
        {"sequence_exists", {}, "sequence_exists() - requires a sequence ID or struct"},
        {"sequence_get_objects", {}, "sequence_get_objects() - wrong number of arguments"},
        {"sequence_keyframe_new", {R(8)}, "Unsupported keyframe type"},
        {"sequence_keyframedata_new", {R(12)}, "Unsupported keyframe type"},
        {"sequence_track_new", {R(12)}, "Unsupported track type"},
        {"sequence_track_new", {R(15)}, "Unsupported track type"},
        {"sequence_track_new", {}, "sequencetrack_new() - requires a type parameter"},
        {"sequence_instance_override_object",
         {sequence, R(0), R(0)},
         "sequence_instance_override_object() - specified sequence instance is not valid"},
        {"sequence_instance_override_object",
         {sequence},
         "sequence_instance_override_object() - wrong number of arguments"},
    };
    // All cases share the curve and sequence made above, so none of them may destroy either; the
    // checks after the loop still use the curve.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOfCall(c.name, c.args), c.error)
            << c.name << " with " << c.args.size() << " arguments";

    // A lookup that merely finds nothing answers -1. Only a wrong kind of argument, a bad index or
    // a wrong count raises an error.
    EXPECT_EQ(LayerNum(Call("animcurve_get_channel", {curve, Str("none")})), -1) << "no such name: no error";
    EXPECT_EQ(LayerNum(Call("animcurve_get_channel", {R(40), R(0)})), -1) << "no such curve: no error";
    EXPECT_EQ(AnimCurveManager::GetCurve(loadedCurve->index), loadedCurve) << "the loaded curve stays";
    Call("animcurve_destroy", {curve});
    // Like the sequences, a destroyed curve is judged by the manager's table and not by the struct
    // the script still holds.
    EXPECT_EQ(LayerNum(Call("animcurve_exists", {curve})), 0) << "a destroyed curve's struct";
}

TEST_F(SequenceBuiltins, FactoriesMakeTheClassOfEachType)
{
    const RValue moment = Call("sequence_keyframedata_new", {R(SEQUENCE_KEYFRAME_MOMENT)});
    // Moment data uses the general data class, while text data below gets a class of its own.
    EXPECT_STREQ(moment.pObj->m_className, "SequenceKeyframeData");
    // A new moment has no event yet, which is stored as -1 and not as 0.
    EXPECT_EQ(MemberRead(moment.pObj, "event").val, -1);
    EXPECT_STREQ(Call("sequence_keyframedata_new", {R(SEQUENCE_TRACK_TEXT)}).pObj->m_className,
                 "SequenceTextKeyframeData");
    const RValue group = Call("sequence_track_new", {R(SEQUENCE_TRACK_GROUP)});
    EXPECT_EQ(MemberRead(group.pObj, "type").val, SEQUENCE_TRACK_GROUP);
    EXPECT_STREQ(Call("sequence_track_new", {R(SEQUENCE_TRACK_CLIP_MASK)}).pObj->m_className,
                 "SequenceClipMaskTrack");
    const RValue keyframe = Call("sequence_keyframe_new", {R(SEQUENCE_TRACK_AUDIO)});
    // The keyframe remembers the type passed to its factory.
    EXPECT_EQ(static_cast<SequenceKeyframe*>(keyframe.pObj)->kind, SEQUENCE_TRACK_AUDIO);
    EXPECT_EQ(Call("animcurve_point_new").pObj->m_objectKind, OBJECT_KIND_ANIMCURVE_POINT);
    // These objects were never attached to a sequence, so the test frees them itself.
    for (QFLObject* o : {moment.pObj, group.pObj, keyframe.pObj})
        QFLObject::Free(o, false);
}

TEST_F(SequenceBuiltins, ObjectsOfASequenceAreListedOnceInWalkOrder)
{
    // The outer sequence lists 2 and -1, then nests the inner one (7 and 2) on a track that also
    // has a child track with 3 and 7.
    const RValue outer = Call("sequence_create");
    const RValue inner = Call("sequence_create");
    // Builds an instance track with one keyframe per object index, placed at frames 0, 1, 2 and so
    // on, so the order of the list is the order in time.
    auto instanceTrack = [](std::vector<double> objects)
    {
        const RValue track = Call("sequence_track_new", {R(SEQUENCE_TRACK_INSTANCE)});
        std::vector<RValue> keyframes;
        for (size_t i = 0; i < objects.size(); ++i)
        {
            RValue data = Call("sequence_keyframedata_new", {R(SEQUENCE_TRACK_INSTANCE)});
            MemberWrite(data.pObj, "channel", R(0));
            MemberWrite(data.pObj, "objectIndex", R(objects[i]));
            RValue k = Call("sequence_keyframe_new", {R(SEQUENCE_TRACK_INSTANCE)});
            MemberWrite(k.pObj, "frame", R(static_cast<double>(i)));
            MemberWrite(k.pObj, "channels", Arr({data}));
            keyframes.push_back(k);
        }
        MemberWrite(track.pObj, "keyframes", Arr(keyframes));
        return track;
    };
    // Tracks are assigned in one go here and extended later, once the track leading back to the
    // outer sequence exists.
    MemberWrite(inner.pObj, "tracks", Arr({instanceTrack({7, 2})}));
    const RValue nested = Call("sequence_track_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    RValue data = Call("sequence_keyframedata_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    MemberWrite(data.pObj, "channel", R(0));
    MemberWrite(data.pObj, "sequence", inner);
    RValue k = Call("sequence_keyframe_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    MemberWrite(k.pObj, "channels", Arr({data}));
    MemberWrite(nested.pObj, "keyframes", Arr({k}));
    // The same track carries a nested sequence in its keyframes and a child track, which shows
    // which of the two is walked first.
    MemberWrite(nested.pObj, "tracks", Arr({instanceTrack({3, 7})}));
    MemberWrite(outer.pObj, "tracks", Arr({instanceTrack({2, -1}), nested}));
    // The inner sequence nests the outer one again: walked once.
    const RValue back = Call("sequence_track_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    // Data for the link back from inner to outer. It closes a cycle, so a walk that did not
    // remember the sequences it had visited would not end.
    RValue backData = Call("sequence_keyframedata_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    MemberWrite(backData.pObj, "channel", R(0));
    MemberWrite(backData.pObj, "sequence", outer);
    RValue backKey = Call("sequence_keyframe_new", {R(SEQUENCE_TRACK_SEQUENCE)});
    MemberWrite(backKey.pObj, "channels", Arr({backData}));
    MemberWrite(back.pObj, "keyframes", Arr({backKey}));
    // Writing `tracks` replaces the whole array, so the existing first track is read back and
    // listed again next to the new one.
    MemberWrite(inner.pObj, "tracks", Arr({MemberRead(inner.pObj, "tracks", 0), back}));

    const RValue objects = Call("sequence_get_objects", {outer});
    ASSERT_EQ(objects.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    std::vector<int32_t> indices;
    for (int32_t i = 0; i < objects.pArray->length; ++i)
    {
        // The entries are object references, not plain numbers, so type and index are checked
        // apart.
        EXPECT_EQ(RefTypeOf(objects.pArray->items[i]), 0x1000000);
        indices.push_back(RefIndexOf(objects.pArray->items[i]));
    }
    // Walk: 2 is taken and -1 skipped; the nested sequence then gives 7, its 2 is already listed,
    // and the link back to outer adds nothing; the child track comes last and gives 3, its 7 being
    // listed already. Hence 2, 7, 3: nested sequences come before child tracks.
    EXPECT_EQ(indices, (std::vector<int32_t>{2, 7, 3}));
}

TEST_F(SequenceBuiltins, AnOverrideChecksItsArguments)
{
    const RValue sequence = Call("sequence_create");
    // The name is needed because layer_sequence_create below looks the sequence up by it.
    static_cast<Sequence*>(sequence.pObj)->name = "s";
    const int32_t layer = NewLayer(0, "Seq");
    const double element = LayerNum(Call("layer_sequence_create", {LayerRef(layer), R(0), R(0), Str("s")}));
    const RValue instance = Call("layer_sequence_get_instance", {R(element)});
    // The argument count is checked even when the first argument is a valid instance.
    EXPECT_EQ(ErrorOfCall("sequence_instance_override_object", {instance, R(0)}),
              "sequence_instance_override_object() - wrong number of arguments");
    // A sequence struct is not an instance of one. It is refused for that reason, with the count
    // now right.
    EXPECT_EQ(ErrorOfCall("sequence_instance_override_object", {sequence, R(0), R(100000)}),
              "sequence_instance_override_object() - specified sequence instance is not valid");
    EXPECT_EQ(ErrorOfCall("sequence_instance_override_object", {instance, R(0), R(100000)}), "");
    // With a real instance the call raises no error for 100000, and the -1 it returns is what the
    // caller has to look at.
    EXPECT_EQ(LayerNum(Call("sequence_instance_override_object", {instance, R(0), R(100000)})), -1);
}
