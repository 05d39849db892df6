// The nine-slice script struct: its properties and their errors as scripts reach them, the chunk
// form, and how a sprite keeps its setting alive with the collector on and off.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/GC_Bookkeeping.h"
#include "ConsoleCapture.h"
#include "MemberAccess.h"
#include "Object/QFLArrayObject.h"
#include "Object/WeakRef.h"
#include "ScriptTest.h"
#include "Sprite/Sprite_Main.h"
#include "Sprite/Sprite_NineSlice.h"
#include "Variable/Variable_Access.h"

namespace
{
// Reads by name, as a script does, so the property's getter and its errors take part.
// ARRAY_INDEX_NONE asks for the whole property, any other value for one element.
RValue NineSliceRead(CNineSliceData* n, const char* name, int32_t index = ARRAY_INDEX_NONE)
{
    return MemberRead(n, name, index);
}

void NineSliceWrite(CNineSliceData* n, const char* name, const RValue& value,
                    int32_t index = ARRAY_INDEX_NONE)
{
    MemberWrite(n, name, value, index);
}

// The value holds the array before it is resized and filled, so the array has a holder from the
// start. An empty list gives an array of length 0, which the error cases use.
RValue NineSliceArray(const std::vector<double>& items)
{
    RValue value;
    QFLArray* array = Array_Create();
    RValue_SetArray(&value, array);
    Array_Resize(array, static_cast<int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        array->items[i] = RValue::MakeReal(items[i]);
    return value;
}

std::vector<int32_t> NineSliceModes(const CNineSliceData* n)
{
    return std::vector<int32_t>(std::begin(n->tileModes), std::end(n->tileModes));
}

// Reading "ref" gives an object only while the target lives. The test looks through the weak
// reference because a strong one would itself keep the target alive.
bool NineSliceAlive(WeakRef* weak)
{
    return weak->GetMemberForRead(Code_Variable_FindOrAdd("ref"))->kind == VALUE_OBJECT;
}

// Runs with the collector switched as asked, restoring it afterwards.
class NineSliceCollector : public ::testing::Test
{
  protected:
    void SetUp() override { m_wasOn = g_GCEnabled; }
    void TearDown() override
    {
        // Collects what the test let go before the switch is put back, so its garbage is not left
        // to the next test.
        GC_CollectFull();
        GC_SetEnabled(m_wasOn);
    }

  private:
    bool m_wasOn = false;
};
} // namespace

TEST_F(NineSliceCollector, PropertiesReadAndWriteTheSettings)
{
    GC_SetEnabled(false);
    auto* n = new CNineSliceData();
    EXPECT_STREQ(n->m_className, "NineSlice");
    EXPECT_STREQ(n->m_prototype->m_className, "NineSlicePrototype");
    EXPECT_EQ(n->m_objectKind, OBJECT_KIND_NINESLICE);
    struct Case
    {
        const char* name;
        int32_t* field;
    } borders[] = {{"left", &n->left}, {"top", &n->top}, {"right", &n->right}, {"bottom", &n->bottom}};
    for (const Case& c : borders)
    {
        // Cleared before each write, so that a set flag can only come from the property under
        // test.
        n->geometryChanged = false;
        // The fraction is cut off, not rounded: 6.9 is stored as 6 and reads back as 6.0.
        NineSliceWrite(n, c.name, RValue::MakeReal(6.9));
        EXPECT_EQ(*c.field, 6) << c.name;
        EXPECT_TRUE(n->geometryChanged) << c.name;
        EXPECT_EQ(NineSliceRead(n, c.name).val, 6.0) << c.name;
    }
    n->geometryChanged = false;
    NineSliceWrite(n, "enabled", RValue::MakeReal(1));
    EXPECT_TRUE(n->enabled);
    EXPECT_EQ(NineSliceRead(n, "enabled").val, 1.0);
    EXPECT_FALSE(n->geometryChanged) << "enabling keeps the mesh";

    NineSliceWrite(n, "tilemode", NineSliceArray({1, 2, 3, 4, 0}));
    EXPECT_EQ(NineSliceModes(n), (std::vector<int32_t>{1, 2, 3, 4, 0}));
    // An indexed write does not check the mode. Assigning a whole array does, and turns an unknown
    // mode into stretch.
    NineSliceWrite(n, "tilemode", RValue::MakeReal(9), 2);
    EXPECT_EQ(n->tileModes[2], 9) << "an indexed write stores as passed";
    EXPECT_EQ(NineSliceRead(n, "tilemode", 2).val, 9.0);
    const RValue whole = NineSliceRead(n, "tilemode");
    // The kind is masked first because the field can carry bits besides the type.
    ASSERT_EQ(whole.kind & KIND_MASK, static_cast<uint32_t>(VALUE_ARRAY));
    ASSERT_EQ(whole.pArray->length, 5);
    EXPECT_EQ(whole.pArray->items[1].val, 2.0);
    NineSliceWrite(n, "tilemode", RValue::MakeReal(3));
    EXPECT_EQ(n->tileModes[0], 1) << "a value that is not an array is ignored";
    delete n;
}

TEST_F(NineSliceCollector, BadPropertyAccessRaisesTheScriptErrors)
{
    GC_SetEnabled(false);
    auto* n = new CNineSliceData();
    struct Case
    {
        const char* what;
        std::function<void()> access;
        const char* error;
    } cases[] = {
        {"indexed read", [&] { NineSliceRead(n, "left", 0); },
         "trying to index a property which is not an array"},
        {"indexed write", [&] { NineSliceWrite(n, "enabled", RValue::MakeReal(1), 1); },
         "trying to index a property which is not an array"},
        {"short array",
         [&] {
             NineSliceWrite(n, "tilemode", NineSliceArray({1, 1, 1, 1}));
         },
         "Array passed to tilemode property is too small - should have 5 elements"},
        {"empty array", [&] { NineSliceWrite(n, "tilemode", NineSliceArray({})); },
         "Array passed to tilemode property is too small - should have 5 elements"},
        {"mode index past the end", [&] { NineSliceRead(n, "tilemode", 5); },
         "trying to access index 5 from an array with 5 elements"},
        {"mode write past the end", [&] { NineSliceWrite(n, "tilemode", RValue::MakeReal(1), 7); },
         "trying to access index 7 from an array with 5 elements"},
    };
    // The second ErrorOf runs only when the check fails, as googletest evaluates a streamed
    // message only then.
    for (const Case& c : cases)
        EXPECT_NE(ErrorOf(c.access).find(c.error), std::string::npos) << c.what << ": " << ErrorOf(c.access);
    // The refused short array held ones, so a copy made before the length check would show here as
    // something other than zeros.
    EXPECT_EQ(NineSliceModes(n), (std::vector<int32_t>{0, 0, 0, 0, 0})) << "refused writes change nothing";

    ConsoleCapture console;
    // The length is right and only the last entry is not a mode, so the array is accepted: four
    // entries are stored, the 7 becomes 0, and a console line is printed in place of a script
    // error.
    NineSliceWrite(n, "tilemode", NineSliceArray({1, 1, 1, 1, 7}));
    EXPECT_EQ(NineSliceModes(n), (std::vector<int32_t>{1, 1, 1, 1, 0}));
    EXPECT_EQ(ConsoleCapture::Text(),
              "Invalid mode (7) passed to tilemode property in nineslice, defaulting to stretch mode\n");
    delete n;
}

TEST_F(NineSliceCollector, ChunkWordsBecomeTheSettings)
{
    GC_SetEnabled(false);
    // Ten 32-bit words: left, top, right, bottom, the enabled flag, then the five tile modes. The
    // neighbours differ, so words read in the wrong order would be noticed.
    const int32_t words[10] = {1, 2, 3, 4, 1, 0, 1, 2, 3, 4};
    uint8_t bytes[sizeof(words)];
    std::memcpy(bytes, words, sizeof(words));
    CNineSliceData* n = NineSlice_ReadFromChunk(bytes, sizeof(bytes));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ((std::vector<int32_t>{n->left, n->top, n->right, n->bottom}),
              (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(n->enabled);
    EXPECT_EQ(NineSliceModes(n), (std::vector<int32_t>{0, 1, 2, 3, 4}));
    // A new setting starts as changed, so the first tiled draw has to build its mesh.
    EXPECT_TRUE(n->geometryChanged);
    CNineSliceData* copy = n->Copy();
    EXPECT_EQ(NineSliceModes(copy), NineSliceModes(n));
    EXPECT_EQ(copy->bottom, 4);
    delete copy;
    delete n;
    // One byte less than the 40 needed is refused as a whole; no partly filled setting is
    // returned.
    EXPECT_EQ(NineSlice_ReadFromChunk(bytes, sizeof(bytes) - 1), nullptr) << "a short block";
}

TEST_F(NineSliceCollector, TheHolderKeepsTheSettingAliveUntilItIsCleared)
{
    GC_SetEnabled(true);
    CSprite sprite;
    auto* n = new CNineSliceData();
    WeakRef* watch = WeakRef_Create(n);
    // The weak reference is a collected object too. As a root it survives the forced collections,
    // yet it does not keep its target.
    GC_AddRoot(watch);
    sprite.SetNineSlice(n);
    ASSERT_NE(sprite.collectorHolder, nullptr);
    NineSliceHolder* holder = sprite.collectorHolder;
    EXPECT_EQ(holder->m_objectKind, OBJECT_KIND_HOLDER);
    // The sprite is a local object that the collector does not find by itself. The holder is a
    // root and points to the sprite, which is how the setting stays reachable.
    EXPECT_TRUE(GC_IsRoot(holder));
    EXPECT_EQ(holder->m_pSprite, &sprite);
    GC_CollectFull();
    EXPECT_TRUE(NineSliceAlive(watch)) << "kept through a forced collection";
    // A second setting replaces the first under the same holder.
    auto* second = new CNineSliceData();
    WeakRef* watchSecond = WeakRef_Create(second);
    GC_AddRoot(watchSecond);
    sprite.SetNineSlice(second);
    EXPECT_EQ(sprite.collectorHolder, holder);
    GC_CollectFull();
    EXPECT_FALSE(NineSliceAlive(watch)) << "the replaced setting is the collector's";
    EXPECT_TRUE(NineSliceAlive(watchSecond));
    // Clearing also gives up the holder and its root entry. If the root stayed, the collection
    // below could still reach the setting.
    sprite.SetNineSlice(nullptr);
    EXPECT_EQ(sprite.collectorHolder, nullptr);
    EXPECT_EQ(sprite.m_pNineSlice, nullptr);
    EXPECT_FALSE(GC_IsRoot(holder));
    GC_CollectFull();
    EXPECT_FALSE(NineSliceAlive(watchSecond)) << "cleared: nothing keeps it";
    // Without these the two weak references would stay rooted beyond the test and TearDown's
    // collection could not free them.
    GC_RemoveRoot(watch);
    GC_RemoveRoot(watchSecond);
}

TEST_F(NineSliceCollector, WithoutTheCollectorTheSpriteDeletesReplacedSettings)
{
    // With the collector off no holder is made; ownership lies with the sprite, which frees a
    // setting when another value is put in its place.
    GC_SetEnabled(false);
    CSprite sprite;
    sprite.SetNineSlice(new CNineSliceData());
    sprite.SetNineSlice(new CNineSliceData()); // the first is deleted (LeakSanitizer watches)
    EXPECT_EQ(sprite.collectorHolder, nullptr);
    // Having a setting is not enough: it starts out disabled, and the sprite reports nine-slice
    // drawing only once `enabled` is set.
    EXPECT_TRUE(!sprite.NineSliceEnabled());
    sprite.m_pNineSlice->enabled = true;
    EXPECT_TRUE(sprite.NineSliceEnabled());
    sprite.SetNineSlice(nullptr);
    EXPECT_EQ(sprite.m_pNineSlice, nullptr);
}
