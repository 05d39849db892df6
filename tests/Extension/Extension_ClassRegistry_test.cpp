// The extension class registry: typed methods take their encodings from their C++ types, arguments
// convert by encoding, and objects answer the selectors of their class and its ancestors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Extension/Extension_ClassRegistry.h"

namespace
{
// Parent class of the pair: it records what was called on it, in order, and the child's methods
// write to the same list.
class RegistryBase : public ExtensionClassObject
{
  public:
    std::vector<std::string> heard;
    void OnPause() { heard.push_back("onPause"); }
};

// The three signatures cover numbers in and out, text in and out, and a method without a result.
class RegistryChild : public RegistryBase
{
  public:
    double Scale(double v, int32_t times) { return v * times; }
    std::string Greet(std::string who) { return "hello " + who; }
    void Remember(std::string text, double number) { heard.push_back(text + "=" + std::to_string(number)); }
};

// The registry is static and shared by the whole program, so it is emptied both before and after
// each test.
class ExtensionClassRegistryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ExtensionClassRegistry::Clear();
        ExtensionClassRegistry::Register(
            {"RegistryBase", "", [] { return std::make_unique<RegistryBase>(); },
             {ExtensionMethodFor<RegistryBase>("onPause", &RegistryBase::OnPause)}});
        // Names its parent by the name registered above. The selectors carry one colon for each
        // argument, as in "Scale:times:" for two.
        ExtensionClassRegistry::Register(
            {"RegistryChild", "RegistryBase", [] { return std::make_unique<RegistryChild>(); },
             {ExtensionMethodFor<RegistryChild>("Scale:times:", &RegistryChild::Scale),
              ExtensionMethodFor<RegistryChild>("Greet:", &RegistryChild::Greet),
              ExtensionMethodFor<RegistryChild>("Remember:number:", &RegistryChild::Remember)}});
    }
    void TearDown() override { ExtensionClassRegistry::Clear(); }
};
} // namespace

TEST_F(ExtensionClassRegistryTest, TypedMethodsDeclareEncodingsAndInvoke)
{
    const ExtensionClass* child = ExtensionClassRegistry::Find("RegistryChild");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(ExtensionClassRegistry::Parent(child), ExtensionClassRegistry::Find("RegistryBase"));
    ASSERT_EQ(child->methods.size(), 3u);
    // Nobody writes these down: double gives "d", int32_t "i", std::string "@" and a void result
    // "v".
    EXPECT_EQ(child->methods[0].argumentEncodings, (std::vector<std::string>{"d", "i"}));
    EXPECT_EQ(child->methods[0].resultEncoding, "d");
    EXPECT_EQ(child->methods[1].resultEncoding, "@");
    EXPECT_EQ(child->methods[2].resultEncoding, "v");

    std::unique_ptr<ExtensionClassObject> object = ExtensionClassRegistry::Create("RegistryChild");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->Class(), child);
    std::vector<ExtensionArgument> args(2);
    ASSERT_TRUE(Extension_SetArgument(args[0], "d", 1.5, nullptr));
    // The int encoding drops the fraction towards zero, so -2.9 becomes -2 and 1.5 times -2 gives
    // -3.0. Rounding to -3 would give -4.5.
    ASSERT_TRUE(Extension_SetArgument(args[1], "i", -2.9, nullptr));
    ExtensionResult result;
    child->methods[0].invoke(*object, args, result);
    EXPECT_EQ(result.real, -3.0);

    std::vector<ExtensionArgument> text(1);
    // For the text encoding the string counts and the number beside it is ignored.
    Extension_SetArgument(text[0], "@", 0, "you");
    child->methods[1].invoke(*object, text, result);
    EXPECT_EQ(result.text, "hello you");
}

TEST_F(ExtensionClassRegistryTest, ArgumentConversionsByEncoding)
{
    struct Case
    {
        const char* encoding;
        double real;
        int64_t integer;
        uint64_t unsignedInteger;
    };
    // The int and unsigned encodings clamp: 1e12 stops at INT32_MAX and -5 becomes 0. The short
    // and char ones wrap instead: 65537 leaves 1, 300 leaves 44, and -1 as "S" gives 0xffff. NaN
    // becomes 0. A signed result goes to integer and an unsigned one to unsignedInteger, with the
    // other field left at 0.
    const Case cases[] = {
        {"i", 2.9, 2, 0},           {"i", -2.9, -2, 0},         {"i", 1e12, INT32_MAX, 0},
        {"I", -5, 0, 0},            {"I", 7.7, 0, 7},           {"L", -1, 0, 0},
        {"l", NAN, 0, 0},           {"s", 65537, 1, 0},         {"S", -1, 0, 0xffff},
        {"c", 300, 44, 0},          {"C", 511, 0, 0xff},
    };
    for (const Case& c : cases)
    {
        ExtensionArgument arg;
        ASSERT_TRUE(Extension_SetArgument(arg, c.encoding, c.real, nullptr)) << c.encoding;
        EXPECT_EQ(arg.integer, c.integer) << c.encoding << " " << c.real;
        EXPECT_EQ(arg.unsignedInteger, c.unsignedInteger) << c.encoding << " " << c.real;
    }
    ExtensionArgument arg;
    // An unknown encoding is refused and the argument stays unset.
    EXPECT_FALSE(Extension_SetArgument(arg, "q", 1, nullptr));
    EXPECT_FALSE(arg.set);
    // A null string is accepted for "*" and becomes empty text.
    EXPECT_TRUE(Extension_SetArgument(arg, "*", 1, nullptr));
    EXPECT_EQ(arg.text, "");
}

TEST_F(ExtensionClassRegistryTest, ObjectsAnswerInheritedSelectorsAndUnknownNamesMakeNothing)
{
    std::unique_ptr<ExtensionClassObject> object = ExtensionClassRegistry::Create("RegistryChild");
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->IsKindOf(ExtensionClassRegistry::Find("RegistryBase")));
    EXPECT_TRUE(object->RespondsToSelector("onPause"));
    // A selector has to match in full; "Scale:" is just the beginning of the registered
    // "Scale:times:".
    EXPECT_FALSE(object->RespondsToSelector("Scale:"));
    EXPECT_FALSE(object->IsAppDelegateClass());

    object->Perform("onPause", {});
    // The strings are converted by the method's encodings, so "2.5" arrives as a double and
    // std::to_string writes it with six decimals. The method takes two arguments, so the third is
    // dropped.
    object->Perform("Remember:number:", {"x", "2.5", "dropped"});
    // The cast holds because the factory registered under this name makes a RegistryChild.
    EXPECT_EQ(static_cast<RegistryChild&>(*object).heard, (std::vector<std::string>{"onPause", "x=2.500000"}));

    EXPECT_EQ(ExtensionClassRegistry::Create("NoSuchClass"), nullptr);
    // A null name is treated like an unknown one and gives no object.
    EXPECT_EQ(ExtensionClassRegistry::Create(nullptr), nullptr);
}
