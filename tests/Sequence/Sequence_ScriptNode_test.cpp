// Script access to evaluation nodes and keyframe data: the colour encodings, the matrix and the
// parameter bits a write sets, text values on text and other nodes, the values of one track kind,
// colour, real and curve data, and the event names of message-event data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_GC.h"
#include "EngineReset.h"
#include "MemberAccess.h"
#include "ScriptTest.h"
#include "Sequence/AnimCurve.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_TrackKinds.h"

namespace
{
// Reads and writes script properties of evaluation nodes and keyframe data by name, then checks
// three things: the value read back, the raw C++ field or set bit behind it, and the exact message
// that ErrorOf returns for a refused access. Tests get their nodes and keyframe data through Own
// or Node, which record them in m_owned; TearDown frees that list before the sequence manager's
// tables. The collector stays off from SetUp until TearDown, so it cannot free an object that
// m_owned will free later.
class SequenceNodeScript : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The old setting has to be read before the next line changes it; swapped, TearDown would
        // restore false whatever was there before.
        m_wasOn = g_GCEnabled;
        GC_SetEnabled(false);
    }
    void TearDown() override
    {
        // Node records a node before its track, so the node is freed while the track it points to
        // still exists. An object recorded twice would be freed twice.
        for (QFLObject* o : m_owned)
            QFLObject::Free(o, false);
        // Sequences from SequenceManager::CreateSequence are not in m_owned and go here.
        SequenceManager::FreeAll();
        GC_SetEnabled(m_wasOn);
    }
    // Returns the pointer with its concrete type, so an object can be made and recorded in one
    // expression.
    template <class T> T* Own(T* object)
    {
        m_owned.push_back(object);
        return object;
    }
    // A node evaluating a track of `type` (no track for 0).
    SequenceEvalNode* Node(int32_t type = 0)
    {
        auto* node = Own(new SequenceEvalNode());
        // This assignment is what makes a text or graphic node: the nodes are built alike and
        // differ in the type of their track. The track gets its own entry in m_owned.
        if (type != 0) node->track = Own(SequenceTrack_CreateOfType(type));
        return node;
    }
    static std::vector<double> Reals(const RValue& array)
    {
        std::vector<double> out;
        // A non-array gives an empty list, so a comparison with expected elements fails instead of
        // following pArray on another kind of value.
        if (array.Kind() != VALUE_ARRAY) return out;
        for (int32_t i = 0; i < array.pArray->length; ++i)
            out.push_back(RValue_ToReal(&array.pArray->items[i]));
        return out;
    }
    // The code is a bit number, not a mask. The shift binds tighter than the &, so this tests
    // (setMask >> code) & 1.
    static bool Bit(const SequenceEvalNode* node, int32_t code) { return (node->setMask >> code & 1) != 0; }

    // Being a member, it is constructed before SetUp and destroyed after TearDown, so the engine
    // calls in both fall within its lifetime.
    EngineReset m_reset;
    std::vector<QFLObject*> m_owned;

  private:
    bool m_wasOn = true;
};
} // namespace

TEST_F(SequenceNodeScript, ColourMultiplyAndAddTakeArraysNumbersAndElements)
{
    SequenceEvalNode* node = Node();
    // A number is unpacked with alpha in the top byte and red in bits 16-23, and the array puts
    // alpha first: 0x80FF0000 reads as 128/255, 1, 0, 0.
    MemberWrite(node, "colormultiply", R(static_cast<double>(0x80FF0000u)));
    EXPECT_EQ(Reals(MemberRead(node, "colormultiply")), (std::vector<double>{128.0f / 255, 1, 0, 0}));
    EXPECT_TRUE(Bit(node, SEQUENCE_PARAM_BLEND_MULTIPLY));
    MemberWrite(node, "colourmultiply", Arr({R(0.5), R(0.25), R(0.5), R(1)}));
    EXPECT_EQ(Reals(MemberRead(node, "colormultiply")), (std::vector<double>{0.5, 0.25, 0.5, 1}))
        << "both names share one value";
    EXPECT_EQ(MemberRead(node, "colourmultiply", 1).val, 0.25);
    EXPECT_EQ(ErrorOf(
                  [&] {
                      MemberWrite(node, "colormultiply", Arr({R(1), R(1), R(1)}));
                  }),
              "Invalid array passed to colorMultiply property");
    EXPECT_EQ(ErrorOf([&] { MemberRead(node, "colormultiply", 4); }),
              "trying to access index 4 from an array with 4 elements");
    // An explicit index of -1 is an out-of-range element, not the same as leaving the index out.
    // Write errors here begin with a capital T and read errors with a small one, and the
    // comparison is exact.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(node, "coloradd", R(1), -1); }),
              "Trying to access index -1 from an array with 4 elements");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(node, "colouradd", Arr({R(1)})); }),
              "Invalid array passed to colorAdd property");
    EXPECT_FALSE(Bit(node, SEQUENCE_PARAM_BLEND_ADD)) << "refused writes set nothing";

    MemberWrite(node, "coloradd", R(0.75), 0);
    EXPECT_EQ(Reals(MemberRead(node, "colouradd")), (std::vector<double>{0.75, 0, 0, 0})) << "only the alpha";
    EXPECT_TRUE(Bit(node, SEQUENCE_PARAM_BLEND_ADD));
}

TEST_F(SequenceNodeScript, TransformWritesComposeTheMatrixAndSetTheirBits)
{
    SequenceEvalNode* node = Node();
    // The x position lands in element 12 of the matrix; the scale on the diagonal starts at 1.
    MemberWrite(node, "posx", R(10));
    EXPECT_EQ(MemberRead(node, "matrix", 12).val, 10);
    EXPECT_EQ(MemberRead(node, "matrix", 0).val, 1);
    EXPECT_TRUE(Bit(node, SEQUENCE_PARAM_POSITION));

    std::vector<RValue> sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen.push_back(R(i + 100));
    // Writing the whole matrix stores it as given and sets the rotation and scale bits too, but
    // does not split it back into components. From here posx (10) and element 12 (112) disagree.
    MemberWrite(node, "matrix", Arr(sixteen));
    EXPECT_EQ(MemberRead(node, "matrix", 5).val, 105);
    EXPECT_TRUE(Bit(node, SEQUENCE_PARAM_ROTATION) && Bit(node, SEQUENCE_PARAM_SCALE));
    EXPECT_EQ(node->posx, 10) << "the components stay";
    // One component write recomposes all sixteen elements, so the values 100 to 115 are lost and
    // the translation becomes 10, 4, 0.
    MemberWrite(node, "posy", R(4));
    EXPECT_EQ(Reals(MemberRead(node, "matrix")),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 4, 0, 1}))
        << "rebuilt from the stored components";
    MemberWrite(node, "matrix", R(7), 3);
    EXPECT_EQ(node->matrix[3], 7);
    EXPECT_EQ(ErrorOf([&] { MemberWrite(node, "matrix", R(1), 16); }),
              "Trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(ErrorOf([&] { MemberRead(node, "matrix", 16); }),
              "trying to access index 16 from an array with 16 elements");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(node, "matrix", Arr({R(1)})); }),
              "Invalid array passed to matrix property");

    // Each row gives the bit a write must set and the value explicitFlags must then have; 0 means
    // the write leaves those flags clear.
    const struct
    {
        const char* property;
        int32_t code;
        uint8_t explicitFlag;
    } bits[] = {
        {"xorigin", SEQUENCE_PARAM_ORIGIN, SEQUENCE_NODE_EXPLICIT_XORIGIN},
        {"gain", SEQUENCE_PARAM_GAIN, 0},
        {"falloffMax", SEQUENCE_PARAM_FALLOFF, 0},
        {"imageindex", SEQUENCE_PARAM_IMAGE_INDEX, SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX},
        {"imagespeed", SEQUENCE_PARAM_IMAGE_SPEED, SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED},
    };
    for (const auto& c : bits)
    {
        // A fresh node for each row lets the test compare the whole mask with one bit; on a shared
        // node the bits of earlier rows would add up.
        SequenceEvalNode* fresh = Node();
        MemberWrite(fresh, c.property, R(2.5));
        EXPECT_EQ(MemberRead(fresh, c.property).val, 2.5) << c.property;
        EXPECT_EQ(fresh->setMask, uint64_t{1} << c.code) << c.property;
        EXPECT_EQ(fresh->explicitFlags, c.explicitFlag) << c.property;
    }
}

TEST_F(SequenceNodeScript, TextValuesLiveOnTextNodesOnly)
{
    SequenceEvalNode* text = Node(SEQUENCE_TRACK_TEXT);
    SequenceEvalNode* graphic = Node(SEQUENCE_TRACK_GRAPHIC);
    // Taken before the write so that the test can show a write to glowEnd leaves its neighbour
    // alone, without assuming the default.
    const float glowStart = text->textEffects->glowStart;
    MemberWrite(text, "glowEnd", R(12));
    EXPECT_EQ(MemberRead(text, "glowEnd").val, 12);
    EXPECT_EQ(MemberRead(text, "glowStart").val, glowStart);
    EXPECT_TRUE(Bit(text, SEQUENCE_PARAM_TEXT_GLOW_END));

    // On a node without text, a write to a text value is dropped silently: no error, no new bit,
    // and the read gives a fixed default.
    const uint64_t before = graphic->setMask;
    EXPECT_EQ(ErrorOf([&] { MemberWrite(graphic, "thickness", R(3)); }), "");
    EXPECT_EQ(graphic->setMask, before);
    EXPECT_EQ(MemberRead(graphic, "thickness").val, 0);
    // The index rule still applies where the value itself would be ignored.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(graphic, "thickness", R(3), 0); }),
              "trying to index a property which is not an array");
    // The default depends on the property: lineSpacing gives -1 where thickness gives 0.
    EXPECT_EQ(MemberRead(graphic, "lineSpacing").val, -1);
    EXPECT_EQ(Reals(MemberRead(graphic, "glowColour")), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(MemberRead(graphic, "glowColor", 9).val, 0) << "any element of a non-text node is 0";

    // Script order has red in bits 16-23, the stored colour has it in bits 0-7: FF8000 becomes
    // 0080FF. The mask in the check leaves out the top byte.
    MemberWrite(text, "outlineColour", R(static_cast<double>(0x40FF8000u)));
    EXPECT_EQ(text->textEffects->outlineColour & 0xFFFFFF, 0x0080FFu) << "red moves to bits 0-7";
    EXPECT_EQ(Reals(MemberRead(text, "outlineColor")), (std::vector<double>{64.0f / 255, 1, 128.0 / 255, 0}));
    // Alpha 0.5 comes back exactly, which a byte could not hold. Green 2 becomes 510, whose low
    // byte is 254, and blue -1 ends at 0.
    MemberWrite(text, "shadowColor", Arr({R(0.5), R(1), R(2), R(-1)}));
    EXPECT_EQ(Reals(MemberRead(text, "shadowColour")), (std::vector<double>{0.5, 1, 254.0 / 255, 0}));
    // Element 3 is blue, stored in bits 16-23. The write scales to -1, whose low byte is 0xFF,
    // whereas the whole-array write above turned a negative blue into 0.
    MemberWrite(text, "shadowColour", R(-1.0 / 255), 3);
    EXPECT_EQ(text->textEffects->shadowColour >> 16 & 0xFF, 0xFFu) << "an element write wraps a signed value";
    EXPECT_EQ(ErrorOf([&] { MemberWrite(text, "coreColor", R(1), 4); }),
              "Trying to access index 4 from an array with 4 elements");
    MemberWrite(text, "frameSizeX", R(200));
    EXPECT_EQ(MemberRead(text, "frameSizeX").val, 200);
    MemberWrite(text, "dropShadowEnabled", qfl::Bool(true));
    EXPECT_EQ(MemberRead(text, "dropShadowEnabled").val, 1);
    EXPECT_EQ(MemberRead(graphic, "dropShadowEnabled").val, 0);
}

TEST_F(SequenceNodeScript, KindValuesAndStructureReadTheirDefaultsElsewhere)
{
    SequenceEvalNode* graphic = Node(SEQUENCE_TRACK_GRAPHIC);
    SequenceEvalNode* plain = Node(SEQUENCE_TRACK_GROUP);
    // Set through the field because script may not write spriteIndex, as the last check shows.
    graphic->spriteIndex = 3;
    graphic->parent = plain;
    plain->activeTracks = nullptr;
    EXPECT_EQ(MemberRead(graphic, "spriteIndex").val, 3);
    EXPECT_EQ(MemberRead(plain, "spriteIndex").val, -1);
    // The value for "absent" differs by property: -4 here, -1 for spriteIndex, sequence, track and
    // parent.
    EXPECT_EQ(MemberRead(plain, "instanceID").val, -4);
    EXPECT_EQ(MemberRead(graphic, "sequence").val, -1);
    EXPECT_EQ(MemberRead(graphic, "track").pObj, graphic->track);
    EXPECT_EQ(MemberRead(graphic, "parent").pObj, plain);
    EXPECT_EQ(MemberRead(plain, "parent").val, -1);
    EXPECT_EQ(MemberRead(Node(), "track").val, -1);
    EXPECT_EQ(ErrorOf([&] { MemberWrite(graphic, "spriteIndex", R(1)); }), "Unable to set property");
}

TEST_F(SequenceNodeScript, ColourAndRealDataWithTheirCurves)
{
    auto* colour = Own(new SequenceColourKeyframeData());
    // Alpha goes to bits 24-31 and red to bits 0-7, so 1, 1, 0, 0 is stored as 0xFF0000FF.
    MemberWrite(colour, "color", Arr({R(1), R(1), R(0), R(0)}));
    EXPECT_EQ(colour->colour, 0xFF0000FFu);
    EXPECT_EQ(Reals(MemberRead(colour, "colour")), (std::vector<double>{1, 1, 0, 0}));
    MemberWrite(colour, "colour", Arr({R(1), R(2), R(0), R(0)}));
    EXPECT_EQ(MemberRead(colour, "color", 1).val, 254.0 / 255);
    // A plain number is taken in stored order, with red in the low byte: 255 reads as full red.
    // This differs from colormultiply on a node, where red sits in bits 16-23.
    MemberWrite(colour, "color", R(255));
    EXPECT_EQ(Reals(MemberRead(colour, "color")), (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(ErrorOf([&] { MemberWrite(colour, "color", Arr({R(1)})); }),
              "Invalid array passed to color property");
    // Single elements can be read but not written, so the same index that works for a read is
    // refused here.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(colour, "color", R(1), 0); }),
              "trying to index a property which is not an array");
    EXPECT_EQ(ErrorOf([&] { MemberRead(colour, "color", 4); }),
              "trying to access index 4 from an array with 4 elements");

    AnimationCurve* curve = AnimCurveManager::CreateCurve();
    auto* real = Own(new SequenceRealKeyframeData());
    // The curve is given by its table index and read back as the object.
    MemberWrite(real, "curve", R(curve->index));
    EXPECT_EQ(MemberRead(real, "curve").pObj, curve);
    MemberWrite(real, "value", R(2.5));
    EXPECT_EQ(MemberRead(real, "curve").val, -1) << "a value write detaches the curve";
    EXPECT_EQ(real->curveIndex, -1);
    MemberWrite(colour, "curve", ObjectValue(curve));
    EXPECT_EQ(colour->curveIndex, curve->index);
    // Capacity() is one past the last table index, the smallest number that is too large.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(real, "curve", R(AnimCurveManager::Capacity())); }),
              "Invalid curve passed to curve property of keyframe channel");
    EXPECT_EQ(ErrorOf([&] { MemberWrite(real, "curve", ObjectValue(real)); }),
              "Invalid curve passed to curve property of keyframe channel");
    auto* loose = new AnimationCurve();
    MemberWrite(real, "curve", ObjectValue(loose));
    EXPECT_TRUE(real->hasEmbeddedCurve);
    EXPECT_EQ(MemberRead(real, "curve").pObj, loose) << "a curve outside the table is embedded";

    auto* audioEffect = Own(new SequenceAudioEffectKeyframeData());
    MemberWrite(audioEffect, "value", R(0.5));
    EXPECT_EQ(MemberRead(audioEffect, "value").val, 0.5);

    Sequence* sequence = SequenceManager::CreateSequence();
    auto* nested = Own(new SequenceSequenceKeyframeData());
    EXPECT_EQ(MemberRead(nested, "sequence").val, -1);
    MemberWrite(nested, "sequence", R(sequence->index));
    EXPECT_EQ(MemberRead(nested, "sequence").pObj, sequence);
    // The refused index must leave the earlier one in place, which the last check of the test
    // confirms.
    EXPECT_EQ(ErrorOf([&] { MemberWrite(nested, "sequence", R(99)); }),
              "Invalid sequence passed to sequence property of keyframe channel");
    EXPECT_EQ(nested->sequence, sequence->index);
}

TEST_F(SequenceNodeScript, TextDataAlignmentBytes)
{
    auto* data = Own(new SequenceTextKeyframeData());
    // The four bytes are 7, 2, 3 and 0x7F from the lowest up: horizontal in byte 0, vertical in
    // byte 1.
    data->alignment = 0x7F030207;
    MemberWrite(data, "alignmentV", R(513));
    EXPECT_EQ(data->alignment, 0x0107) << "byte 1 takes 513 modulo 256, bytes 2 and 3 clear";
    EXPECT_EQ(MemberRead(data, "alignmentH").val, 7);
    EXPECT_EQ(MemberRead(data, "alignmentV").val, 1);
    // 0x1FF is cut to 0xFF for byte 0; its ninth bit does not spill into the vertical byte, which
    // stays 1.
    MemberWrite(data, "alignmentH", R(0x1FF));
    EXPECT_EQ(data->alignment, 0x01FF);
}

TEST_F(SequenceNodeScript, EventNamesAreCopiedInAndOut)
{
    auto* data = Own(new SequenceMessageEventKeyframeData());
    MemberWrite(data, "events", Arr({Str("open"), Str("close")}));
    ASSERT_EQ(data->eventCount, 2);
    EXPECT_STREQ(data->events[1], "close");
    // Kept in a named value because RValue_StringText takes its address.
    const RValue second = MemberRead(data, "events", 1);
    EXPECT_STREQ(RValue_StringText(&second), "close");
    EXPECT_EQ(ErrorOf(
                  [&] {
                      // Entry 0 is valid and entry 1 is not, so this catches a setter that
                      // replaces names before it has checked the whole array.
                      MemberWrite(data, "events", Arr({Str("x"), R(5)}));
                  }),
              "Entry 1 in array passed to events property is not a string");
    EXPECT_STREQ(data->events[0], "open") << "the old names stay";
    EXPECT_EQ(ErrorOf([&] { MemberRead(data, "events", 2); }),
              "Trying to access entry 2 in an array with 2 elements");
    MemberWrite(data, "events", R(3));
    EXPECT_EQ(data->eventCount, 2) << "not an array: ignored";
    // An empty array is a real write and clears the names, unlike the number above.
    MemberWrite(data, "events", Arr({}));
    EXPECT_EQ(data->eventCount, 0);
}
