// The input definitions: the bit layout of a block, the struct read back from it, the sampler over
// synthetic keys, the definition errors and the mock inputs of a sync test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Code/Code_Array.h"
#include "IO/IO_Gamepad.h"
#include "IO/IO_Main.h"
#include "Object/QFLArrayObject.h"
#include "ScriptTest.h"
#include "multiplayer/Rollback_Input.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
// The input definition, the key tables and the error mark are global, so they are reset before and
// after each test. Without that, a definition left by one test would change the block layout of
// the next.
class RollbackInputTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        RollbackInput_Free();
        IO_Init();
        // With no gamepads, axis sampling gives the same result on any machine.
        Gamepad_SetCount(0);
    }
    void TearDown() override
    {
        RollbackInput_Free();
        IO_Init();
        Error_ClearMarked();
    }

    // A struct with the members in order, each a real key code or an array of them.
    static RValue Definition(const std::vector<std::pair<const char*, std::vector<double>>>& members)
    {
        RValue def;
        QFLObject* object = Rollback_NewPlainStruct(&def);
        for (const auto& [name, codes] : members)
        {
            // A single code becomes a plain real and any other number of codes an array, so both
            // accepted forms of a definition can be written with the same list.
            if (codes.size() == 1)
            {
                RValue v = RValue::MakeReal(codes[0]);
                object->SetMemberValue(name, &v, 0);
                continue;
            }
            QFLArray* array = Array_Create();
            Array_Resize(array, static_cast<int32_t>(codes.size()));
            for (size_t i = 0; i < codes.size(); ++i) array->items[i].SetReal(codes[i]);
            RValue v;
            RValue_SetArray(&v, array);
            object->SetMemberValue(name, &v, 0);
        }
        return def;
    }
    // Holds the keys down (an event pass after the step's tables were cleared).
    static void Hold(const std::vector<int32_t>& down, const std::vector<int32_t>& up = {})
    {
        // The order matters: clear the tables of the last step, queue the events, then process
        // them. The first argument of a posted event is 0 for a key going down and 1 for one going
        // up.
        IO_StartStep();
        for (int32_t key : down) IO_PostKeyEvent(0, key, 0);
        for (int32_t key : up) IO_PostKeyEvent(1, key, 0);
        IO_ProcessEvents();
    }
    // Player 0's block of this frame (and of the previous one) set to the bytes, as the session and
    // RollbackInput_Advance leave them.
    static void Blocks(const std::vector<uint8_t>& previous, const std::vector<uint8_t>& current)
    {
        // Two advances are needed. The first makes the previous bytes the readable block, the
        // second pushes them back one frame and makes the current bytes readable, so that pressed
        // and released have two frames to compare.
        RollbackInput_Resize(1);
        RollbackInput_CurrentAll().bytes = previous;
        RollbackInput_Advance();
        RollbackInput_CurrentAll().bytes = current;
        RollbackInput_Advance();
    }
    static double Member(const RValue& s, const char* name)
    {
        const RValue* v = s.pObj->FindMember(name);
        // A missing member gives -999, which no case expects, so it cannot be mistaken for a key
        // that reads 0.
        return v != nullptr ? RValue_ToReal(v) : -999;
    }
};

// Bits follow ascending key codes, from space (32) to z (90), and not the alphabet or the order of
// definition. Twelve one-bit keys round up to two bytes.
TEST_F(RollbackInputTest, TheDefaultOrdersTwelveKeysInTwoBytes)
{
    RollbackInput_UseDefault();
    std::vector<std::string> labels;
    for (const RollbackInputEntry& e : RollbackInput_Definition()) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"space", "left", "up", "right", "down", "a", "c", "d", "s", "w", "x", "z"}));
    EXPECT_EQ(RollbackInput_Size(), 2);
    RollbackInput_Resize(1);
    // Left (37) is the second entry and a (65) the sixth, so bits 1 and 5 are set: 0x02 + 0x20 =
    // 0x22. The second byte holds the last four keys and stays 0.
    Hold({37, 65});
    const RollbackInputBuffer& block = RollbackInput_SampleLocal();
    EXPECT_EQ(block.bytes, (std::vector<uint8_t>{0x22, 0x00}));
}

TEST_F(RollbackInputTest, AnArrayMemberTakesABitPerKeyAndEitherKeyDrivesTheLabel)
{
    RValue def = Definition({{"fire", {32, 13}}, {"jump", {38}}});
    RollbackInput_Define(def.pObj);
    std::vector<int32_t> codes;
    for (const RollbackInputEntry& e : RollbackInput_Definition()) codes.push_back(e.keyCode);
    // The codes are sorted across labels: 13 takes bit 0, 32 bit 1 and 38 bit 2, although the
    // definition lists 32 first. Holding 32 alone therefore gives 0x02.
    EXPECT_EQ(codes, (std::vector<int32_t>{13, 32, 38}));
    EXPECT_EQ(RollbackInput_Size(), 1);
    Hold({32});
    RollbackInput_Resize(1);
    EXPECT_EQ(RollbackInput_SampleLocal().bytes, (std::vector<uint8_t>{0x02}));

    struct Case
    {
        uint8_t previous, current;
        double fire, pressed, released;
    };
    // The label is down while either key is down, but pressed and released are worked out for each
    // key. In the third case 0x01 turns into 0x02: key 13 went up and key 32 went down, so fire,
    // pressed and released are all 1 in the same frame.
    const Case cases[] = {
        {0x00, 0x01, 1, 1, 0}, // 13 went down
        {0x00, 0x02, 1, 1, 0}, // 32 went down
        {0x01, 0x02, 1, 1, 1}, // 13 up, 32 down
        {0x03, 0x03, 1, 0, 0}, // both held
        {0x02, 0x00, 0, 0, 1}, // 32 went up
        {0x04, 0x04, 0, 0, 0}, // jump only
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.previous) * 16 + c.current);
        Blocks({c.previous}, {c.current});
        RValue s;
        RollbackInput_GetStruct(&s, 0, false);
        EXPECT_EQ(Member(s, "fire"), c.fire);
        EXPECT_EQ(Member(s, "fire_pressed"), c.pressed);
        EXPECT_EQ(Member(s, "fire_released"), c.released);
    }
}

TEST_F(RollbackInputTest, EachKeyClassIsSentAndReadBackAsItsWidthSays)
{
    struct Case
    {
        int32_t code;
        int32_t width;
        uint32_t sent;
        double read;
    };
    const Case cases[] = {
        {32785, 9, 0, -1},     // an axis of no gamepad
        {32785, 9, 250, 0},    // a centred axis
        {32775, 8, 250, 1},    // a trigger fully pressed
        {40962, 14, 3616, 3616}, // window x 20000 keeps its low 14 bits
        {40960, 32, static_cast<uint32_t>(-5), -5}, // room x, signed
        {1, 1, 1, 1},          // a mouse button
        {40964, 1, 1, 1},      // the wheel
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        // Starts each case from no definition, so the key under test is the only one and its bits
        // begin at position 0.
        RollbackInput_Free();
        RValue def = Definition({{"v", {static_cast<double>(c.code)}}});
        RollbackInput_Define(def.pObj);
        EXPECT_EQ(RollbackInput_KeyWidth(c.code), c.width);
        // Widths are rounded up to whole bytes: 9 and 14 bits take 2, 32 bits take 4, and 1 or 8
        // bits take 1.
        EXPECT_EQ(RollbackInput_Size(), (c.width + 7) / 8);
        RollbackInputBuffer block;
        block.Resize(RollbackInput_Size());
        // The bits are written directly instead of sampled, which tests the reading side with
        // values that no device here could produce.
        RollbackInput_WriteBits(block, 0, c.width, c.sent);
        Blocks(std::vector<uint8_t>(block.bytes.size(), 0), block.bytes);
        RValue s;
        RollbackInput_GetStruct(&s, 0, false);
        // Compared as float, since axis and trigger readings are scaled from the integer that was
        // sent.
        EXPECT_FLOAT_EQ(Member(s, "v"), c.read);
    }
    // The sampler: no gamepad slot sends 0; the low 14 bits of 20000 are 3616, most significant first.
    RollbackInput_Free();
    RValue def = Definition({{"stick", {32785}}});
    RollbackInput_Define(def.pObj);
    RollbackInput_Resize(1);
    EXPECT_EQ(RollbackInput_ReadBits(RollbackInput_SampleLocal(), 0, 9), 0u);
    RollbackInputBuffer block;
    block.Resize(2);
    // 20000 - 16384 = 3616, which is 00111000100000 in 14 bits. The highest bit is written first
    // and each byte fills from its lowest bit, so the ones at places 2, 3 and 4 give 0x1C and the
    // one at place 8 gives 0x01.
    RollbackInput_WriteBits(block, 0, 14, 20000);
    EXPECT_EQ(RollbackInput_ReadBits(block, 0, 14), 3616u);
    EXPECT_EQ(block.bytes, (std::vector<uint8_t>{0x1C, 0x01}));
}

TEST_F(RollbackInputTest, ABadDefinitionRaisesItsErrorAndKeepsTheOldOne)
{
    RValue good = Definition({{"jump", {38}}});
    RollbackInput_Define(good.pObj);
    RValue empty;
    Rollback_NewPlainStruct(&empty);
    RValue duplicate = Definition({{"a", {32}}, {"b", {32}}});
    RValue text;
    QFLObject* textObject = Rollback_NewPlainStruct(&text);
    RValue word = Str("k");
    textObject->SetMemberValue("name", &word, 0);
    // 144 bits of wide classes and 100 one-bit keys: 244 bits, 31 bytes.
    std::vector<double> keys;
    // Codes 1000 to 1099 are all different, so the size limit is what fails here and not the check
    // for duplicates. The limit of 30 bytes is 240 bits, 4 fewer than this definition needs.
    for (int i = 0; i < 100; ++i) keys.push_back(1000 + i);
    RValue many = Definition({{"axes", {32785, 32786, 32787, 32788}},
                              {"pads", {40960, 40961, 40962, 40963}},
                              {"triggers", {32775, 32776}},
                              {"keys", keys}});
    struct Case
    {
        const RValue* definition;
        const char* error;
    };
    const Case cases[] = {
        {&empty, "Empty input definition."},
        {&duplicate, "Input definition contains constant 32 twice which is not allowed."},
        {&text, "Input definition with label name is not a real value or array of reals."},
        {&many, "Input definition is larger than 30 bytes."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // The old definition is not set again between cases. Each failure must leave "jump" in
        // place with its size of one byte, so a new definition may only take over once all checks
        // have passed.
        EXPECT_EQ(ErrorOf([&] { RollbackInput_Define(c.definition->pObj); }), c.error);
        ASSERT_EQ(RollbackInput_Definition().size(), 1u);
        EXPECT_EQ(RollbackInput_Definition()[0].label, "jump");
        EXPECT_EQ(RollbackInput_Size(), 1);
    }
}

TEST_F(RollbackInputTest, APlayerOutOfRangeGetsAnEmptyStructAndAMockReadsTheLocalKeys)
{
    RollbackInput_UseDefault();
    RollbackInput_Resize(2);
    RValue s;
    // With two players the valid ids are 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(ErrorOf([&] { RollbackInput_GetStruct(&s, 2, false); }), "Input player_id 2 is out of range.");
    // Errors are silenced for the second call so that it returns and its result can be looked at.
    // The mark it leaves is cleared before the test goes on.
    Error_SetQuiet(true);
    RollbackInput_GetStruct(&s, 2, false);
    Error_SetQuiet(false);
    Error_ClearMarked();
    ASSERT_EQ(s.Kind(), VALUE_OBJECT);
    EXPECT_EQ(s.pObj->FindMember("space"), nullptr);

    RValue mock;
    QFLObject* m = Rollback_NewPlainStruct(&mock);
    RValue x = RValue::MakeReal(88);
    m->SetMemberValue("shoot", &x, 0);
    // Only player 1 gets a mock. It counts only when the last argument of RollbackInput_GetStruct
    // is true, and then takes the place of the default definition for that player.
    RollbackInput_DefineMock(1, m);
    // Player 1's block holds every key; the mock reads the local X key alone.
    RollbackInput_CurrentAll().bytes = {0, 0, 0xFF, 0xFF};
    RollbackInput_Advance();
    Hold({88});
    RValue withMock, plain;
    RollbackInput_GetStruct(&withMock, 1, true);
    RollbackInput_GetStruct(&plain, 1, false);
    ASSERT_EQ(withMock.pObj->FindMember("shoot")->Kind(), VALUE_BOOL);
    EXPECT_EQ(Member(withMock, "shoot"), 1);
    EXPECT_EQ(Member(withMock, "shoot_pressed"), 1);
    EXPECT_EQ(Member(withMock, "shoot_released"), 0);
    // Without the mock flag the struct is built from the default definition, which has no label
    // "shoot".
    EXPECT_EQ(plain.pObj->FindMember("shoot"), nullptr);
    // No new blocks and no advance are needed before the next read, because the mock takes its
    // state straight from the key tables that Hold() has just changed.
    Hold({}, {88});
    RollbackInput_GetStruct(&withMock, 1, true);
    EXPECT_EQ(Member(withMock, "shoot"), 0);
    EXPECT_EQ(Member(withMock, "shoot_released"), 1);
    // Defining a mock again for the same player is allowed and raises nothing.
    EXPECT_EQ(ErrorOf([&] { RollbackInput_DefineMock(1, m); }), "");
    RValue bad;
    QFLObject* b = Rollback_NewPlainStruct(&bad);
    RValue word = Str("x");
    b->SetMemberValue("shoot", &word, 0);
    EXPECT_EQ(ErrorOf([&] { RollbackInput_DefineMock(1, b); }), "Mock definition contains non-real value.");
}
} // namespace
