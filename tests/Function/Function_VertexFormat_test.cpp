// The vertex format built-ins: element offsets and strides, usage indices, the element limit, the
// custom element checks, misuse of begin and end, ids, and what vertex_format_get_info reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuiltinCall.h"
#include "Code/Code_Function.h"
#include "Function/Function_VertexFormat.h"
#include "Graphics/Graphics_VertexFormat.h"
#include "Object/JS_Object.h"

namespace
{
class VertexFormats : public testing::Test
{
  protected:
    void SetUp() override
    {
        Code_Function_Free();
        InitVertexFormatFunctions();
        VertexFormat_FreeAll();
        // New ids come from this counter, and IdsAreNeverReusedWithinARun expects exact ones, so
        // each test starts it at 0.
        VertexFormat_SetNextCounter(0);
    }
    void TearDown() override
    {
        VertexFormat_FreeAll();
        Code_Function_Free();
    }
    // Begins a format, calls the adders in order, ends it; the reference value.
    RValue Make(const std::vector<const char*>& adders)
    {
        // One format is open at a time, so the adders name none: they act on the one begun here.
        Call("vertex_format_begin");
        for (const char* adder : adders)
            Call(adder);
        return Call("vertex_format_end");
    }
    // The low half of the reference is the id, the high half the REF_VERTEX_FORMAT tag.
    static uint32_t Id(const RValue& ref) { return static_cast<uint32_t>(ref.v64 & 0xFFFFFFFFu); }
    static double Member(const RValue& s, const char* name)
    {
        RValue out;
        JS_Get(s.pObj, &out, name);
        // Reads the real field, so this suits number members only.
        return out.val;
    }
};

TEST_F(VertexFormats, ElementsArePackedAndInfoReportsThem)
{
    struct Case
    {
        std::vector<const char*> adders;
        std::vector<int32_t> offsets;
        int32_t stride;
    };
    // Each element starts where the one before it ends. A position takes 8 bytes, a colour 4 and a
    // texture coordinate 8: offsets 0, 8, 12 and stride 20. With a 3D position and a normal of 12
    // bytes each, the offsets are 0, 12, 24, 28 and the stride 36. The two rows also cover both
    // spellings of the colour and texture coordinate adders.
    const Case cases[] = {
        {{"vertex_format_add_position", "vertex_format_add_colour", "vertex_format_add_texcoord"}, {0, 8, 12}, 20},
        {{"vertex_format_add_position_3d", "vertex_format_add_normal", "vertex_format_add_color",
          "vertex_format_add_textcoord"},
         {0, 12, 24, 28},
         36},
    };
    for (const Case& c : cases)
    {
        const RValue ref = Make(c.adders);
        ASSERT_EQ(ref.Kind(), VALUE_REF);
        EXPECT_EQ(static_cast<uint32_t>(ref.v64 >> 32), static_cast<uint32_t>(REF_VERTEX_FORMAT));
        const VertexFormat* format = VertexFormat_Get(Id(ref));
        ASSERT_NE(format, nullptr);
        EXPECT_EQ(format->byteSize, c.stride);
        std::vector<int32_t> offsets;
        for (int32_t i = 0; i < format->elementCount; ++i)
            offsets.push_back(format->elements[i].offset);
        EXPECT_EQ(offsets, c.offsets);
    }

    RValue info = Call("vertex_format_get_info", {Make(cases[0].adders)});
    ASSERT_EQ(info.Kind(), VALUE_OBJECT);
    EXPECT_EQ(Member(info, "stride"), 20);
    EXPECT_EQ(Member(info, "num_elements"), 3);
    RValue elements;
    JS_Get(info.pObj, &elements, "elements");
    ASSERT_EQ(elements.Kind(), VALUE_ARRAY);
    ASSERT_EQ(elements.pArray->length, 3);
    std::vector<double> sizes, usages, types, offsets;
    for (int32_t i = 0; i < 3; ++i)
    {
        const RValue& e = elements.pArray->items[i];
        sizes.push_back(Member(e, "size"));
        usages.push_back(Member(e, "usage"));
        types.push_back(Member(e, "type"));
        offsets.push_back(Member(e, "offset"));
    }
    EXPECT_EQ(sizes, (std::vector<double>{8, 4, 8}));
    // In element order, usage 1 is the position, 2 the colour and 4 the texture coordinate. The
    // two 8-byte elements share type 2; the colour has type 5.
    EXPECT_EQ(usages, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(types, (std::vector<double>{2, 5, 2}));
    EXPECT_EQ(offsets, (std::vector<double>{0, 8, 12}));
    elements.Release();
    info.Release();
    EXPECT_EQ(Call("vertex_format_get_info", {RValue::MakeRef(REF_VERTEX_FORMAT, 0x1000077)}).Kind(),
              VALUE_UNDEFINED)
        << "an unknown format leaves the result unset";
}

TEST_F(VertexFormats, UsageIndicesAndAttributesFollowTheElements)
{
    const VertexFormat* format = VertexFormat_Get(
        Id(Make({"vertex_format_add_texcoord", "vertex_format_add_colour", "vertex_format_add_texcoord"})));
    ASSERT_NE(format, nullptr);
    // Usage indices count per usage, not per slot: the colour between the two texture coordinates
    // does not raise the second one's index above 1.
    EXPECT_EQ(format->attribs[0].usageIndex, 0);
    EXPECT_EQ(format->attribs[2].usageIndex, 1);
    EXPECT_EQ(format->attribs[1].glType, 0x1401u) << "colour: unsigned bytes";
    EXPECT_TRUE(format->attribs[1].normalised);
    EXPECT_EQ(format->attribs[2].components, 2);
    // One bit for each usage present: 4 and 2 give 0x14, and the repeated texture coordinate adds
    // nothing. slotBits has a bit for each element instead, so three elements give 7.
    EXPECT_EQ(format->usageMask, (1u << 4) | (1u << 2));
    EXPECT_EQ(format->slotBits, 7u);
}

TEST_F(VertexFormats, MisuseRaisesEachBuiltinsMessage)
{
    // These checks have to come before the first begin, because they need a state in which no
    // format is open.
    EXPECT_EQ(ErrorOfCall("vertex_format_add_normal", {}), "vertex_format_add_normal(): haven't started a new format.");
    EXPECT_EQ(ErrorOfCall("vertex_format_end", {}), "vertex_format_end(): Can't end format, you haven't started one yet.");
    EXPECT_EQ(ErrorOfCall("vertex_format_add_custom", {R(1), R(1)}), "vertex_format_add_custom(): haven't started a new format.")
        << "refused like its siblings";
    EXPECT_EQ(ErrorOfCall("vertex_format_begin", {R(1)}), "vertex_format_begin(): Illegal argument count");
    Call("vertex_format_begin");
    // The refused begin leaves the open format in place, so the calls below still act on it.
    EXPECT_EQ(ErrorOfCall("vertex_format_begin", {}),
              "vertex_format_begin(): Can't start a new format, still creating another one.");
    EXPECT_EQ(ErrorOfCall("vertex_format_add_custom", {R(7), R(1)}), "vertex_format_add_custom(): illegal types");
    EXPECT_EQ(ErrorOfCall("vertex_format_add_custom", {R(1), R(15)}), "vertex_format_add_custom(): illegal usage");
    EXPECT_EQ(VertexFormat_Current()->elementCount, 0) << "nothing is added by a failed call";
    Call("vertex_format_add_custom", {R(2), R(6)});
    EXPECT_EQ(VertexFormat_Current()->elements[0].usage, 4) << "usages 5 and 6 are texture coordinates";
    // The custom element is the first, so 31 more fill the format to its limit of 32.
    for (int i = 1; i < 32; ++i)
        Call("vertex_format_add_colour");
    EXPECT_EQ(ErrorOfCall("vertex_format_add_position", {}), "vertex_format_add_position(): Too many elements");
    EXPECT_EQ(ErrorOfCall("vertex_format_add_custom", {R(1), R(1)}), "vertex_format_add_custom(): Too many elements");
    EXPECT_EQ(VertexFormat_Current()->elementCount, 32);
    Call("vertex_format_end");
}

TEST_F(VertexFormats, IdsAreNeverReusedWithinARun)
{
    const RValue first = Make({"vertex_format_add_position"});
    // With the counter at 0 the first id is 0x1000000. Deleting the format does not give its
    // number back, so the next one gets 0x1000001 and an old reference cannot name a new format.
    EXPECT_EQ(Id(first), 0x1000000u);
    Call("vertex_format_delete", {first});
    EXPECT_EQ(VertexFormat_Get(0x1000000u), nullptr);
    EXPECT_EQ(Id(Make({"vertex_format_add_position"})), 0x1000001u);
    Call("vertex_format_delete", {RValue::MakeRef(REF_VERTEX_FORMAT, 0x1000055)});
    EXPECT_NE(VertexFormat_Get(0x1000001u), nullptr) << "an unknown id does nothing";
}
} // namespace
