// Text-effect parameters read from a struct: both spellings of the colour keys, the ranges they
// are clamped to, absent keys kept, and the struct that reports them.
#include <gtest/gtest.h>

#include "BuiltinCall.h"
#include "Font/Font_Class.h"
#include "Object/QFLObject.h"

namespace
{
TEST(FontEffects, KeysAreReadClampedAndBothColourSpellingsAccepted)
{
    CFont font;
    RValue params = NewPlainStruct();
    QFLObject* p = params.pObj;
    struct Case
    {
        const char* key;
        double value;
    };
    const Case given[] = {
        {"thickness", 40},          {"coreColor", 0x112233},     {"coreAlpha", 2},
        {"glowStart", -5},          {"glowEnd", 100},            {"glowColour", 0x0000FF},
        {"glowColor", 0x00FF00},    {"outlineDistance", 70},     {"outlineAlpha", -1},
        {"dropShadowSoftness", 65}, {"dropShadowOffsetX", -300}, {"dropShadowOffsetY", 500},
        {"dropShadowAlpha", 0.25},
    };
    for (const Case& c : given)
        p->SetMemberReal(c.key, c.value, 0);
    p->SetMemberBool("outlineEnable", true, 0);
    font.SetEffects(p);
    const FontEffectParams& e = font.effects;
    EXPECT_FLOAT_EQ(e.thickness, 32);
    EXPECT_EQ(e.coreColour, 0x112233u);
    EXPECT_FLOAT_EQ(e.coreAlpha, 1);
    EXPECT_FLOAT_EQ(e.glowStart, 0);
    EXPECT_FLOAT_EQ(e.glowEnd, 64);
    EXPECT_EQ(e.glowColour, 0x0000FFu); // "Colour" wins over "Color"
    EXPECT_FLOAT_EQ(e.outlineDistance, 64);
    EXPECT_FLOAT_EQ(e.outlineAlpha, 0);
    EXPECT_TRUE(e.outlineEnable);
    EXPECT_FLOAT_EQ(e.dropShadowSoftness, 64);
    EXPECT_FLOAT_EQ(e.dropShadowOffsetX, -300); // offsets are not clamped
    EXPECT_FLOAT_EQ(e.dropShadowOffsetY, 500);
    EXPECT_FLOAT_EQ(e.dropShadowAlpha, 0.25f);
    // Absent keys keep their values; the switch is not part of the struct.
    EXPECT_EQ(e.outlineColour, 0xFFFFFFFFu);
    EXPECT_EQ(e.dropShadowColour, 0xFF000000u);
    EXPECT_FALSE(e.enabled);

    RValue out;
    font.GetEffects(&out);
    ASSERT_NE(out.pObj, nullptr);
    EXPECT_DOUBLE_EQ(out.pObj->FindMember("thickness")->val, 32);
    EXPECT_DOUBLE_EQ(out.pObj->FindMember("coreColour")->val, 0x112233);
    EXPECT_TRUE(out.pObj->HasMember("dropShadowEnable"));
    EXPECT_FALSE(out.pObj->HasMember("coreColor"));
}
} // namespace
