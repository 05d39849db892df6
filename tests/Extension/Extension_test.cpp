// The extension layer: the EXTN records and the call tables they define, the start and end
// functions, class calls on the extension objects, their creation at launch, the native external
// functions (over a test library provider, never a real loader) and the colour routines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/iPad_RunnerAppDelegate.h"
#include "BuiltinCall.h"
#include "Code/Code_Call.h"
#include "Code/Code_CompiledGame.h"
#include "Code/Code_Function.h"
#include "Code/Code_Method.h"
#include "Code/Code_Script.h"
#include "Code/Code_String.h"
#include "Code/Code_Value.h"
#include "ConsoleCapture.h"
#include "DataFile/DataFileWriter.h"
#include "EngineReset.h"
#include "Extension/Extension.h"
#include "Extension/Extension_Class.h"
#include "Extension/Extension_ClassRegistry.h"
#include "Extension/Extension_Colour.h"
#include "Extension/Extension_Objects.h"
#include "Extension/Extension_Package.h"
#include "Extension/ExternalFunction.h"
#include "Function/Function_Misc.h"
#include "Networking/Networking.h"
#include "Option/Option.h"
#include "Run/Run_Game.h"
#include "Runner/Runner_CommandLine.h"
#include "Runner/Runner_Load.h"
#include "ScriptTest.h"
#include "Support/DS_EventMaps.h"

using datafile::ExtensionFileEntry;
using datafile::ExtensionFunctionEntry;
using datafile::ExtensionOptionEntry;
using datafile::ExtensionPackageEntry;

namespace
{
// ---- Fixture -------------------------------------------------------------------------------------

// What the test classes and scripts heard, in order.
std::vector<std::string>& Heard()
{
    // The list is a function-local static, so it lives for the whole program and carries entries
    // from one step to the next. SetUp empties it, and a test empties it again after any step that
    // logs on its own, such as creating objects.
    static std::vector<std::string> heard;
    return heard;
}

// Superclass of CallTarget in the registry. Its one method exists so that a test can show that a
// call on a CallTarget object does not fall back to the methods registered for the superclass.
class CallBase : public ExtensionClassObject
{
  public:
    // The 5 would show in the result if the call got through; the superclass case expects 0.
    double BaseOnly(std::string) { return 5; }
};

// The methods return different numbers (1, 2, 10, 20, 30), so the result alone tells which of
// several similarly named methods was picked.
class CallTarget : public CallBase
{
  public:
    double PresentOne(double id)
    {
        Heard().push_back("one " + std::to_string(static_cast<int>(id)));
        return 1;
    }
    double PresentAll()
    {
        Heard().push_back("all");
        return 2;
    }
    double TakeReal(double) { return 10; }
    // The brackets make an empty text visible: a pointer argument arrives as no text and is logged
    // as "text []".
    double TakeText(std::string text)
    {
        Heard().push_back("text [" + text + "]");
        return 20;
    }
    double OnlyReal(double) { return 30; }
    // The int32_t parameter makes the call convert the real. The cases expect truncation toward
    // zero, 2.9 to 2 and -2.9 to -2, where rounding down would give -3.
    double Int(int32_t v) { return v; }
    void Nothing() { Heard().push_back("nothing"); }
    std::string Text(const char* text) { return std::string("got ") + text; }
    void Boot() { Heard().push_back("Boot"); }
    void OnLaunch(std::string option) { Heard().push_back("onLaunch" + (option.empty() ? "" : " " + option)); }
    void Init() { Heard().push_back("Init"); }
};

// Each entry gives the class name, its superclass, a factory and the methods that can be called.
// The strings are the names under which methods are found, with colons marking arguments, and need
// not match the C++ names. A record's external name may be shorter than the registered one:
// calling GameCenter_PresentView_Achievement with no argument is expected to reach the entry that
// ends in "Achievements".
void RegisterCallClasses()
{
    ExtensionClassRegistry::Register({"CallBase",
                                      "",
                                      [] { return std::make_unique<CallBase>(); },
                                      {ExtensionMethodFor<CallBase>("BaseOnly:", &CallBase::BaseOnly)}});
    ExtensionClassRegistry::Register(
        {"CallTarget",
         "CallBase",
         [] { return std::make_unique<CallTarget>(); },
         {ExtensionMethodFor<CallTarget>("GameCenter_PresentView_Achievement:", &CallTarget::PresentOne),
          ExtensionMethodFor<CallTarget>("GameCenter_PresentView_Achievements", &CallTarget::PresentAll),
          ExtensionMethodFor<CallTarget>("Take:", &CallTarget::TakeReal),
          ExtensionMethodFor<CallTarget>("Take:text:", &CallTarget::TakeText),
          ExtensionMethodFor<CallTarget>("OnlyReal:", &CallTarget::OnlyReal),
          ExtensionMethodFor<CallTarget>("Int:", &CallTarget::Int),
          ExtensionMethodFor<CallTarget>("Nothing", &CallTarget::Nothing),
          ExtensionMethodFor<CallTarget>("Text:", &CallTarget::Text),
          ExtensionMethodFor<CallTarget>("Boot", &CallTarget::Boot),
          ExtensionMethodFor<CallTarget>("onLaunch:", &CallTarget::OnLaunch),
          ExtensionMethodFor<CallTarget>("Init", &CallTarget::Init)}});
}

// The launch settings SetupExtensions reads.
std::map<std::string, std::string>& Settings()
{
    static std::map<std::string, std::string> settings;
    return settings;
}

// Stands in for the settings source while a test runs. A missing key returns false and leaves the
// output alone, and find is used because operator[] would add an empty entry for each key asked
// about.
bool TestSetting(const char* key, std::string* out)
{
    const auto found = Settings().find(key);
    if (found == Settings().end()) return false;
    *out = found->second;
    return true;
}

// The slot of a function is its id, not its position in the file. Among the types, 2 is a real and
// 1 a string, so the default return type is real and a function that gives text passes 1.
ExtensionFunctionEntry Fn(const char* name, int32_t id, const char* external, std::vector<int32_t> types = {},
                          int32_t returnType = 2)
{
    ExtensionFunctionEntry f;
    f.name = name;
    f.id = id;
    f.externalName = external;
    f.argTypes = std::move(types);
    f.returnType = returnType;
    return f;
}

// Class calls of the package's functions go to an object of className. The maker tag only has to
// differ from EXTENSION_MAKER_TAG here, since packages carrying that tag get no callable slots.
ExtensionPackageEntry Package(const char* name, const char* className,
                              std::vector<std::optional<ExtensionFileEntry>> files,
                              std::vector<std::optional<ExtensionOptionEntry>> options = {})
{
    ExtensionPackageEntry p;
    p.makerTag = "temp1";
    p.name = name;
    p.version = "1.0";
    p.className = className;
    p.files = std::move(files);
    p.options = std::move(options);
    return p;
}

// The start and end function names are set only when given, so a file without them keeps the
// entry's defaults and no null pointer is assigned.
ExtensionFileEntry File(const char* name, std::vector<std::optional<ExtensionFunctionEntry>> functions,
                        const char* init = nullptr, const char* final = nullptr)
{
    ExtensionFileEntry f;
    f.fileName = name;
    f.functions = std::move(functions);
    if (init != nullptr) f.initFunction = init;
    if (final != nullptr) f.finalFunction = final;
    return f;
}

// The registry, setting lookup, launch options, command line flags and library provider are all
// global, so the fixture sets up a known state before a test and takes its own hooks out
// afterwards.
class ExtensionTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Classes registered earlier stay in the registry until it is cleared, so it is emptied
        // before the two test classes go in.
        ExtensionClassRegistry::Clear();
        RegisterCallClasses();
        Settings().clear();
        Heard().clear();
        Extension_SetSettingLookup(TestSetting);
    }
    // The undoing sits here and not at the end of the tests because a failed ASSERT leaves the
    // test body at once, while TearDown still runs. Otherwise a provider or a raised
    // extensionCallsOff flag could leak into the next test.
    void TearDown() override
    {
        Extension_SetSettingLookup(nullptr);
        Extension_SetLaunchOptions({});
        ExternalFunction_SetLibraryProvider(nullptr);
        g_CommandLine.extensionCallsOff = false;
        Extension_FreeObjects();
        // Takes out the reader that Load installed, so a later header pass does not parse EXTN
        // chunks through it.
        Runner_SetChunkReader(RunnerPass::Header, Runner_Tag("EXTN"), nullptr);
    }

    // Writes the packages into an EXTN chunk and reads it through the header pass; the console
    // output of the load in `output`.
    bool Load(const std::vector<std::optional<ExtensionPackageEntry>>& packages,
              std::optional<uint32_t> declaredCount = std::nullopt, std::string* output = nullptr)
    {
        datafile::Writer w;
        w.EXTN(packages, declaredCount);
        // The image is kept in a member, so the bytes stay in memory after Load returns, until the
        // next Load or the end of the test.
        m_image = w.Finish();
        Extension_InstallChunkReader();
        // Capturing starts only after the image is written, so the output holds the messages of
        // the reading alone.
        ConsoleCapture capture;
        const bool loaded = Runner_ReadGameHeader(m_image.data(), m_image.size());
        if (output != nullptr) *output = capture.Output();
        return loaded;
    }

    // Creates the objects of the named classes, in order.
    static void MakeObjects(std::vector<std::string> classes)
    {
        // For {"CallTarget"} this sets the count to "1" and KQExtensionClass0 to "CallTarget".
        // SetupExtensions then also calls onLaunch and Init on the new object, so tests that
        // compare the log must clear it afterwards.
        Settings()["KQNumExtensionClasses"] = std::to_string(classes.size());
        for (size_t i = 0; i < classes.size(); ++i)
            Settings()["KQExtensionClass" + std::to_string(i)] = classes[i];
        SetupExtensions();
    }

    // Calls extension function `slot` as compiled code does (result preset to `preset`).
    static RValue CallSlot(int32_t slot, std::vector<RValue> args, RValue preset = RValue::MakeReal(-99))
    {
        // The call takes an array of pointers, which point into the by-value args vector and stay
        // valid until this function returns.
        std::vector<RValue*> pointers;
        for (RValue& a : args)
            pointers.push_back(&a);
        // The preset of -99 is a value no test method returns. A result still at -99 means the
        // call never touched it, while 0 means it was handled but failed.
        RValue result = preset;
        KQCallExtension(nullptr, nullptr, &result, static_cast<int32_t>(args.size()),
                        FUNCTION_ID_EXTENSION + slot, pointers.data());
        return result;
    }

    // As a member it is constructed before SetUp runs and destroyed after TearDown, so the reset
    // encloses everything the fixture does.
    EngineReset m_reset;
    std::vector<uint8_t> m_image;
};

// ---- Records -------------------------------------------------------------------------------------

TEST_F(ExtensionTest, RecordsDefineSlotsAndAnswerLookups)
{
    ExtensionFunctionEntry wide = Fn("ext_wide", 4, "Wide");
    // Even positions get type 1 and odd ones 2. Position 14 must therefore read 1 and position 15
    // must read 2, while position 16, written as 1, must read 2 because only the first 16 types
    // are kept.
    for (int32_t i = 0; i < 20; ++i)
        wide.argTypes.push_back(i % 2 == 0 ? 1 : 2);
    // Options: base64 of "2.5", "0.1", "True" and "true".
    ASSERT_TRUE(
        Load({Package("Game", "CallTarget",
                      {File("game.ext", {Fn("ext_one", 1, "One"), wide}),
                       File("lib.qflx", {Fn("ext_script", 2, "Script")}),
                       File("noextension", {Fn("ext_plain", 3, "Plain")})},
                      {ExtensionOptionEntry{"half", "Mi41", 1}, ExtensionOptionEntry{"tenth", "MC4x", 1},
                       ExtensionOptionEntry{"yes", "VHJ1ZQ==", 0},
                       ExtensionOptionEntry{"lower", "dHJ1ZQ==", 0}, ExtensionOptionEntry{"odd", "eA==", 7}}),
              std::nullopt,
              []
              {
                  // Built in a lambda called on the spot, because the Package helper has no
                  // parameter for the maker tag. The id 900 is far above the others, so it would
                  // show in Extension_MaxId if it were counted.
                  ExtensionPackageEntry maker =
                      Package("Maker", "", {File("maker.ext", {Fn("maker_fn", 900, "M")})});
                  maker.makerTag = EXTENSION_MAKER_TAG;
                  return maker;
              }(),
              []
              {
                  // A package with no files and no options: its version can still be read, and its
                  // option count is 0 and not undefined.
                  ExtensionPackageEntry bare;
                  bare.name = "Bare";
                  bare.version = "3.1";
                  return bare;
              }()}));

    EXPECT_EQ(Extension_MaxId(), 4) << "the maker's id 900 does not size the tables";
    // Being found by name and being callable are separate answers. A script function, one in a
    // file without an extension and the maker's function all keep their ids, yet their call kind
    // is none; an unknown name gives -1, which must also be accepted as a slot to ask about.
    struct SlotCase
    {
        const char* name;
        int32_t id;
        int32_t kind;
    } slots[] = {
        {"ext_one", 1, EXTENSION_CALL_CLASS},   {"ext_wide", 4, EXTENSION_CALL_CLASS},
        {"ext_script", 2, EXTENSION_CALL_NONE}, // lib.qflx: a script file
        {"ext_plain", 3, EXTENSION_CALL_NONE},  // no '.': skipped
        {"maker_fn", 900, EXTENSION_CALL_NONE}, // found by name, but never called
        {"missing", -1, EXTENSION_CALL_NONE},
    };
    for (const SlotCase& c : slots)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Extension_FindFunctionId(c.name), c.id);
        EXPECT_EQ(Extension_CallKind(c.id), c.kind);
    }
    // Slots are indexed by id: ext_wide is the second function of its file but sits in slot 4.
    const ExtensionFunction* w = Extension_SlotFunction(4);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->argCount, 20);
    EXPECT_EQ(w->argTypes[15], 2);
    EXPECT_EQ(w->argTypes[14], 1);
    EXPECT_EQ(w->ArgType(16), 2) << "types past 16 read as real";
    EXPECT_EQ(w->owner, Extension_PackageAt(0));

    const int32_t game = Extension_FindIndex("Game");
    const int32_t bare = Extension_FindIndex("Bare");
    EXPECT_EQ(Extension_FindIndex("Absent"), -1);
    // The missing entry at position 1 keeps its place in the list, so asking for it must give null
    // and not the package that follows.
    EXPECT_EQ(Extension_PackageAt(1), nullptr) << "an empty slot";
    // The kind field decides the type. Real options pass through single precision: 2.5 is exact in
    // a float, but 0.1 comes back as 0.10000000149011612. The boolean text is compared by case, so
    // "True" gives 1 and "true" gives 0. An unknown kind, option or package gives undefined.
    struct OptionCase
    {
        int32_t package;
        const char* option;
        uint32_t kind;
        double value;
    } options[] = {
        {game, "half", VALUE_REAL, 2.5},   {game, "tenth", VALUE_REAL, 0.10000000149011612},
        {game, "yes", VALUE_BOOL, 1},      {game, "lower", VALUE_BOOL, 0},
        {game, "odd", VALUE_UNDEFINED, 0}, {game, "none", VALUE_UNDEFINED, 0},
        {-1, "half", VALUE_UNDEFINED, 0},
    };
    for (const OptionCase& c : options)
    {
        SCOPED_TRACE(c.option);
        RValue v;
        Extension_GetOptionValue(c.package, c.option, &v);
        EXPECT_EQ(v.Kind(), c.kind);
        // An undefined value carries no number worth comparing, so only its kind is checked.
        if (c.kind != VALUE_UNDEFINED)
        {
            EXPECT_EQ(v.val, c.value);
        }
    }
    RValue version, count, unknown;
    Extension_GetVersion(bare, &version);
    EXPECT_EQ(TextOf(version), "3.1");
    Extension_GetOptionCount(bare, &count);
    EXPECT_EQ(count.val, 0);
    Extension_GetVersion(Extension_FindIndex("Absent"), &unknown);
    EXPECT_EQ(unknown.Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    // Only the version holds a string and has to be released; the count is a real and the other
    // value is undefined.
    version.Release();
}

TEST_F(ExtensionTest, DamagedRecordsFailTheLoadNamingTheChunk)
{
    // Builds a valid package and then lets the caller spoil one field, so each case fails for
    // exactly one reason. Called with an empty lambda, it gives the intact package.
    const auto withPackage = [](auto change)
    {
        ExtensionPackageEntry p =
            Package("Game", "CallTarget", {File("game.ext", {Fn("ext_one", 1, "One", {2})})},
                    {ExtensionOptionEntry{"o", "eA==", 2}});
        change(p);
        return std::vector<std::optional<ExtensionPackageEntry>>{p};
    };
    // The package count belongs to the chunk and not to a package, which is why it is a field of
    // its own. The messages name the path down to the damaged list, for example package 0, file 0,
    // function 0.
    struct Case
    {
        const char* what;
        std::vector<std::optional<ExtensionPackageEntry>> packages;
        std::optional<uint32_t> declaredPackages;
        const char* message;
    } cases[] = {
        {"package count", withPackage([](auto&) {}), 0x40000000u, "chunk EXTN: package list"},
        {"file list offset", withPackage([](auto& p) { p.rawFileList = 0xFFFFFF00u; }), std::nullopt,
         "chunk EXTN: package 0 file list"},
        {"file count", withPackage([](auto& p) { p.declaredFileCount = 100000; }), std::nullopt,
         "chunk EXTN: package 0 file list"},
        {"function count", withPackage([](auto& p) { p.files[0]->declaredFunctionCount = 0x10000000u; }),
         std::nullopt, "chunk EXTN: package 0 file 0 function list"},
        {"argument count",
         withPackage([](auto& p) { p.files[0]->functions[0]->declaredArgCount = 0x7FFFFFFFu; }), std::nullopt,
         "chunk EXTN: package 0 file 0 function 0 argument types"},
        {"option count", withPackage([](auto& p) { p.declaredOptionCount = 0xFFFFFFFFu; }), std::nullopt,
         "chunk EXTN: package 0 option list"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A good load comes first so that there is a callable slot 1 to lose. Without it, the
        // checks after the failed load would pass on tables that had been empty all along.
        ASSERT_TRUE(Load(withPackage([](auto&) {})));
        ASSERT_EQ(Extension_CallKind(1), EXTENSION_CALL_CLASS);
        std::string output;
        EXPECT_FALSE(Load(c.packages, c.declaredPackages, &output));
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(Extension_PackageCount(), 0);
        // The slots of the list before are gone with it.
        EXPECT_EQ(Extension_CallKind(1), EXTENSION_CALL_NONE);
        // The untouched -99 shows that the old function is neither run nor reported as a failed
        // call that sets 0.
        EXPECT_EQ(CallSlot(1, {R(1)}).val, -99);
    }
    // A text reference that leaves the file.
    std::vector<std::optional<ExtensionPackageEntry>> packages = withPackage([](auto&) {});
    datafile::Writer w;
    const datafile::ChunkInfo chunk = w.EXTN(packages);
    std::vector<uint8_t> image = w.Finish();
    // The chunk body starts with the four-byte package count, so the first package's file offset
    // is at +4, low byte first. The top byte is cast to unsigned before the shift because shifting
    // it as an int could reach the sign bit.
    const uint32_t package = image[chunk.bodyOffset + 4] | image[chunk.bodyOffset + 5] << 8 |
                             image[chunk.bodyOffset + 6] << 16 |
                             static_cast<uint32_t>(image[chunk.bodyOffset + 7]) << 24;
    // Overwrites the second 32-bit field of the package, a text reference, with 0xEEEEEEEE, an
    // offset far beyond the end of this small image.
    std::memset(&image[package + 4], 0xEE, 4);
    Extension_InstallChunkReader();
    ConsoleCapture capture;
    EXPECT_FALSE(Runner_ReadGameHeader(image.data(), image.size()));
    EXPECT_TRUE(capture.Contains("chunk EXTN: package 0: the text at file offset")) << capture.Output();
}

TEST_F(ExtensionTest, NegativeAndHugeIdsGetNoSlot)
{
    // Ids that cannot have a slot do not fail the load. The negative one is not even found by
    // name, the huge one is logged, and the tables are sized by the remaining id 6.
    std::string output;
    ASSERT_TRUE(Load({Package("Game", "CallTarget",
                              {File("game.ext", {Fn("ext_neg", -5, "N"), Fn("ext_huge", 2000000000, "H"),
                                                 Fn("ext_ok", 6, "Nothing")})})},
                     std::nullopt, &output));
    EXPECT_EQ(Extension_MaxId(), 6);
    EXPECT_NE(output.find("Extension function ext_huge has id 2000000000, above the limit of 1000000"),
              std::string::npos)
        << output;
    EXPECT_EQ(Extension_FindFunctionId("ext_neg"), -1);
    EXPECT_EQ(Extension_CallKind(6), EXTENSION_CALL_CLASS);
    // A call id beyond the tables does nothing and leaves the caller's value.
    EXPECT_EQ(CallSlot(2000000000 - FUNCTION_ID_EXTENSION, {}).val, -99);
    // Gives an id just below the first extension id, the other side of the range check.
    EXPECT_EQ(CallSlot(-3, {}).val, -99);
}

// ---- Start and end -------------------------------------------------------------------------------

RValue* StartScript(QFLObject* self, QFLObject* other, RValue* result, int32_t, RValue**)
{
    // A start script must run with one and the same non-null instance as self and other. The text
    // logged tells which case occurred.
    Heard().push_back(self != nullptr && self == other ? "script with scratch" : "script without scratch");
    return result;
}

TEST_F(ExtensionTest, StartAndEndFunctionsRunScriptsThenClassMethods)
{
    // The script keeps a pointer to this local entry, so it may only run while this test is still
    // on the stack.
    const CompiledFunctionEntry entry{"qfl_Script_ext_start",
                                      reinterpret_cast<CompiledFunctionPointer>(StartScript), nullptr};
    // The records name the function "ext_start", while the script is registered under the longer
    // name with the qfl_Script_ prefix; the start must find one from the other.
    auto* script = new CScript("qfl_Script_ext_start");
    script->m_compiled = &entry;
    Script_Add(script);

    // The second file names a function declared in the first.
    ASSERT_TRUE(Load({Package("Game", "CallTarget",
                              {File("a.ext", {Fn("ext_boot", 1, "Boot")}, "ext_start", "ext_start"),
                               File("b.ext", {}, "ext_boot", "ext_boot")})}));
    // Boot runs on an object of CallTarget, so the object has to exist before Extension_Initialize
    // is called.
    MakeObjects({"CallTarget"});
    // Creating the object has already logged onLaunch and Init, which would otherwise stand before
    // the expected entries.
    Heard().clear();
    EXPECT_TRUE(Extension_Initialize());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"script with scratch", "Boot"}));
    Heard().clear();
    EXPECT_TRUE(Extension_Finalize());
    // The end functions run in file order too, a.ext before b.ext, not in reverse.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"script with scratch", "Boot"}));

    // Missing functions stop the start and the end with their messages.
    ASSERT_TRUE(Load({Package("Game", "CallTarget", {File("a.ext", {}, "ext_absent", "ext_gone")})}));
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(Extension_Initialize()); }),
              "Could not locate initialization function ext_absent");
    EXPECT_EQ(ErrorOf([] { EXPECT_FALSE(Extension_Finalize()); }),
              "Could not locate finalization function ext_gone");
    // The failure also has to stop the game start itself: neither the message after the extension
    // start nor the one before the first room may appear.
    ConsoleCapture capture;
    EXPECT_EQ(ErrorOf([] { StartGame(); }), "Could not locate initialization function ext_absent");
    EXPECT_FALSE(capture.Contains("Done Extension_Initialize"));
    EXPECT_FALSE(capture.Contains("About to startroom"));
}

// ---- Class calls ---------------------------------------------------------------------------------

TEST_F(ExtensionTest, ClassCallsFindTheDeclaredMethodByNameArityAndTypes)
{
    // The arity that counts is the one of the call: gc_present is declared with one argument, yet
    // a call with none must find the method without parameters, and ext_int declares no types but
    // is called with one.
    ASSERT_TRUE(Load(
        {Package("Game", "CallTarget",
                 {File("game.ext", {Fn("gc_present", 0, "GameCenter_PresentView_Achievement", {2}),
                                    Fn("ext_take", 1, "Take", {1}), Fn("ext_only_real", 2, "OnlyReal", {1}),
                                    Fn("ext_int", 3, "Int"), Fn("ext_base", 4, "BaseOnly", {1}),
                                    Fn("ext_nothing", 5, "Nothing"), Fn("ext_text", 6, "Text", {1}, 1)})}),
         Package("Other", "NoSuchClass", {File("other.ext", {Fn("ext_other", 7, "Nothing")})})}));
    MakeObjects({"CallTarget"});
    // Any address will do; what matters is that the value is a pointer and neither a real nor a
    // string.
    const RValue ptr = RValue::MakePtr(&g_CommandLine);
    // With text set, the result is compared as a string, otherwise by its number. A null heard or
    // log means that this part is not checked, not that it must be empty.
    struct Case
    {
        const char* what;
        int32_t slot;
        std::vector<RValue> args;
        uint32_t kind;
        double real;
        const char* text;
        const char* heard;
        const char* log;
    } cases[] = {
        {"one argument", 0, {R(7)}, VALUE_REAL, 1, nullptr, "one 7", nullptr},
        {"no argument", 0, {}, VALUE_REAL, 2, nullptr, "all", nullptr},
        {"a string skips the 'd' method", 1, {Str("hi")}, VALUE_REAL, 20, nullptr, "text [hi]", nullptr},
        {"a pointer passes no text", 1, {ptr}, VALUE_REAL, 20, nullptr, "text []", nullptr},
        {"a string never reaches a 'd' parameter",
         2,
         {Str("x")},
         VALUE_REAL,
         0,
         nullptr,
         nullptr,
         "Unable to find extension method OnlyReal on class CallTarget"},
        {"int 2.9", 3, {R(2.9)}, VALUE_REAL, 2, nullptr, nullptr, nullptr},
        {"int -2.9", 3, {R(-2.9)}, VALUE_REAL, -2, nullptr, nullptr, nullptr},
        {"superclass only",
         4,
         {Str("x")},
         VALUE_REAL,
         0,
         nullptr,
         nullptr,
         "Unable to find extension method BaseOnly on class CallTarget"},
        {"'v' gives 0", 5, {}, VALUE_REAL, 0, nullptr, "nothing", nullptr},
        {"'@' gives a string", 6, {Str("you")}, VALUE_STRING, 0, "got you", nullptr, nullptr},
        {"no object of the class",
         7,
         {},
         VALUE_REAL,
         0,
         nullptr,
         nullptr,
         "Unable to find extension class for NoSuchClass"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Heard().clear();
        ConsoleCapture capture;
        RValue r = CallSlot(c.slot, c.args);
        EXPECT_EQ(r.Kind(), c.kind);
        if (c.text != nullptr)
            EXPECT_EQ(TextOf(r), c.text);
        else
            EXPECT_EQ(r.val, c.real);
        if (c.heard != nullptr)
        {
            // Comparing the whole list shows that exactly one method ran, not merely that the
            // expected one was among them.
            EXPECT_EQ(Heard(), std::vector<std::string>{c.heard});
        }
        if (c.log != nullptr)
        {
            EXPECT_TRUE(capture.Contains(c.log)) << capture.Output();
        }
        r.Release();
        for (RValue& a : c.args)
            a.Release();
    }

    // More than 16 arguments are refused: logged, real 0.
    {
        ConsoleCapture capture;
        // Here the result is set to 0, unlike the out-of-range slot below, which leaves the
        // caller's value as it was.
        EXPECT_EQ(CallSlot(3, std::vector<RValue>(17, R(1))).val, 0);
        EXPECT_TRUE(
            capture.Contains("Extension function ext_int called with 17 arguments: at most 16 can be passed"))
            << capture.Output();
    }
    // An out-of-range slot leaves the caller's value; without objects nothing is found.
    {
        ConsoleCapture capture;
        RValue r = R(-7);
        Extension_CallClassFunction(nullptr, nullptr, 99, 0, nullptr, &r);
        EXPECT_EQ(r.val, -7);
        EXPECT_TRUE(
            capture.Contains("Attempting to call extension function with invalid index 99 with max 7"))
            << capture.Output();
    }
    Extension_FreeObjects();
    {
        ConsoleCapture capture;
        EXPECT_EQ(CallSlot(5, {}).val, 0);
        EXPECT_TRUE(capture.Contains("Attempting to call extension function without any extensions"));
    }
    // The bound-method route checks the slot first.
    RValue r = R(-1);
    // The highest id loaded is 7, so 8 is the first slot past the tables and -1 the one before
    // them. The objects have been freed by now, so the true for slot 5 only says that the slot
    // exists, not that a method ran.
    EXPECT_FALSE(Extension_CallById(nullptr, nullptr, 8, 0, nullptr, &r));
    EXPECT_FALSE(Extension_CallById(nullptr, nullptr, -1, 0, nullptr, &r));
    EXPECT_TRUE(Extension_CallById(nullptr, nullptr, 5, 0, nullptr, &r));
}

TEST_F(ExtensionTest, MethodsOfExtensionFunctionsCallThroughTheTables)
{
    // Ids above 500000 name extension functions (500000 itself is a script id).
    ASSERT_TRUE(Load({Package("Game", "CallTarget", {File("game.ext", {Fn("ext_text", 1, "Text", {1}, 1)})})}));
    MakeObjects({"CallTarget"});
    struct Case
    {
        const char* what;
        int32_t id;
        bool calls;
    } cases[] = {{"a function of the tables", FUNCTION_ID_EXTENSION + 1, true},
                 {"an id past the tables", FUNCTION_ID_EXTENSION + 99, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RValue made;
        RValue methodArgs[2];
        // An undefined first argument makes a method that is bound to no instance; the second
        // gives the function id.
        methodArgs[0].SetUndefined();
        methodArgs[1] = R(c.id);
        F_Method(&made, nullptr, nullptr, 2, methodArgs);
        ASSERT_EQ(made.Kind(), VALUE_OBJECT);
        // A method object is made even for an id past the tables, and it keeps that id. The
        // difference shows only when it is called, where the result stays undefined.
        EXPECT_EQ(Method_GetIndex(&made), c.id);
        RValue text = Str("you");
        RValue* callArgs[1] = {&text};
        RValue result;
        KQCallMethod(nullptr, nullptr, &result, 1, &made, callArgs);
        if (c.calls)
            EXPECT_EQ(TextOf(result), "got you");
        else
            EXPECT_EQ(result.Kind(), VALUE_UNDEFINED);
        result.Release();
        text.Release();
        made.Release();
    }
}

TEST_F(ExtensionTest, SetupExtensionsCreatesOnlyRegisteredClasses)
{
    // Of the four announced entries, number 1 has no setting and number 3 names a class that is
    // not registered. Both are passed over without ending the loop, so two objects are made.
    Settings()["KQNumExtensionClasses"] = "4";
    Settings()["KQExtensionClass0"] = "CallBase";
    Settings()["KQExtensionClass2"] = "CallTarget";
    Settings()["KQExtensionClass3"] = "/tmp/libevil.so";
    ConsoleCapture capture;
    Runner_ReadIOSOptions(nullptr); // the "iOS" section's reading makes the objects
    // The next line reads element 1, so the test must stop here if fewer objects were made.
    ASSERT_EQ(g_ExtensionObjects.size(), 2u);
    // Objects are stored without gaps: entry 2 of the settings becomes object 1, and the messages
    // below count objects and not settings.
    EXPECT_EQ(dynamic_cast<ExtensionClassObject*>(g_ExtensionObjects[1])->Class()->name, "CallTarget");
    for (const char* line :
         {"Expecting 4 extensions", "Attempting to create extension class CallBase",
          "Unable to create extension class /tmp/libevil.so", "Created 2 classes ",
          "Calling onLaunch for extension 1", "Calling Init for extension 1 ", "End SetupExtensions "})
        EXPECT_TRUE(capture.Contains(line)) << line << "\n" << capture.Output();
    // CallBase registers neither onLaunch nor Init, so no such call is attempted or logged for
    // object 0.
    EXPECT_FALSE(capture.Contains("for extension 0"));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"onLaunch", "Init"}));

    // The options the application was launched with reach onLaunch: through the delegate's launch.
    Extension_FreeObjects();
    Heard().clear();
    iPad_RunnerAppDelegate delegate;
    ASSERT_TRUE(delegate.DidFinishLaunchingWithOptions({"qf://opened"}));
    // The settings are still in place, so the same two classes are created again, and this time
    // onLaunch gets the option passed to the delegate.
    SetupExtensions();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"onLaunch qf://opened", "Init"}));
    // The delegate is a local, so the pointer to it is cleared before it goes out of scope.
    RunnerApp_SetDelegate(nullptr);

    // No setting: no list at all.
    Extension_FreeObjects();
    Settings().clear();
    ConsoleCapture none;
    SetupExtensions();
    EXPECT_TRUE(none.Contains("Expecting 0 extensions"));
    EXPECT_FALSE(none.Contains("Created"));
    // With no count set there is no list at all, which is a different state from a list that holds
    // nothing.
    EXPECT_FALSE(Extension_HasObjectList());
}

// ---- Native externals ----------------------------------------------------------------------------

// The code of a C signature: units digit the result kind, digit j the kind of argument j (1 real,
// 2 string).
template <class R, class... A> int32_t SignatureCodeOf()
{
    // For a real result with a string and then a real argument the code is 1 + 2 * 10 + 1 * 100 =
    // 121. The fold over the comma operator runs left to right, so the weight grows in argument
    // order.
    int32_t code = std::is_same_v<R, const char*> ? 2 : 1, weight = 10;
    ((code += (std::is_same_v<A, const char*> ? 2 : 1) * weight, weight *= 10), ...);
    return code;
}

struct ProbeCall
{
    int32_t code = 0;
    std::string values;
    int32_t calls = 0;
};
// The probes are called through bare C function pointers that carry no context, so what they saw
// can only be left in a global.
ProbeCall g_probe;

template <class T> std::string ProbeValueText(T v)
{
    // A null pointer prints as "[(null)]" and an empty text as "[]", so the two can be told apart.
    // Reals print as whole numbers, 1 and not 1.000000.
    if constexpr (std::is_same_v<T, const char*>)
        return std::string("[") + (v != nullptr ? v : "(null)") + "]";
    else
        return std::to_string(static_cast<int>(v));
}

// Records the signature it was instantiated with and the values that arrived. If the caller used a
// different C signature, the values would come out wrong. The result 7.5 has a fraction, so a
// conversion to int on the way back would be noticed.
template <class R, class... A> R Probe(A... a)
{
    g_probe.code = SignatureCodeOf<R, A...>();
    g_probe.values.clear();
    ((g_probe.values += ProbeValueText(a) + " "), ...);
    ++g_probe.calls;
    if constexpr (std::is_same_v<R, const char*>)
        return "result";
    else
        return 7.5;
}

// The probe of exactly the signature the kinds choose.
template <class R, class... A> void* ProbeSymbol(int32_t argc, const int32_t* kinds)
{
    // Adds one argument type per step until argc is reached: kinds {1, 0} lead from no arguments
    // to a string and then to a string and a real. The compile-time limit of 4 ends the
    // instantiation, which would otherwise never stop. A larger argc gets the four-argument probe,
    // which is only good as a non-null symbol.
    if constexpr (sizeof...(A) < 4)
        if (static_cast<int32_t>(sizeof...(A)) < argc)
            return kinds[sizeof...(A)] != 0 ? ProbeSymbol<R, A..., const char*>(argc, kinds)
                                            : ProbeSymbol<R, A..., double>(argc, kinds);
    // The pointer loses its type here, so the caller has to turn it back into exactly the
    // signature the kinds describe.
    return reinterpret_cast<void*>(&Probe<R, A...>);
}

struct Callbacks
{
    void* entries[4] = {};
    int32_t calls = 0;
} g_callbacks;

void ProbeRegisterCallbacks(ExternalPostMapEvent post, ExternalCreateMap create, ExternalAddReal real,
                            ExternalAddString text)
{
    g_callbacks.entries[0] = reinterpret_cast<void*>(post);
    g_callbacks.entries[1] = reinterpret_cast<void*>(create);
    g_callbacks.entries[2] = reinterpret_cast<void*>(real);
    g_callbacks.entries[3] = reinterpret_cast<void*>(text);
    ++g_callbacks.calls;
}

// Only the address is used, as a non-null handle for the opened library; the value is never read.
int g_probeLibrary;
int g_probeCloses;
void* ProbeOpen(const char* name, char* path)
{
    if (std::strcmp(name, "probe.so") != 0) return nullptr;
    std::strcpy(path, "probe.so");
    return &g_probeLibrary;
}
// The function name steers the answer: "s_" gives a probe with a string result, and other names
// not handled here give one with a real result. The call type is written only for "as_builtin", so
// in other cases the caller's own default stands.
void* ProbeFind(void*, const char* function, int32_t* callType, int32_t argc, const int32_t* kinds)
{
    const std::string name = function;
    if (name == "Ext_RegisterCallbacks") return reinterpret_cast<void*>(&ProbeRegisterCallbacks);
    if (name == "missing") return nullptr;
    if (name == "as_builtin") *callType = EXTERNAL_CALL_BUILTIN;
    // ProbeSymbol stops at four arguments, so the probe with six reals is named outright.
    if (name == "six")
        return reinterpret_cast<void*>(&Probe<double, double, double, double, double, double, double>);
    const bool returnsString = name.rfind("s_", 0) == 0;
    return returnsString ? ProbeSymbol<const char*>(argc, kinds) : ProbeSymbol<double>(argc, kinds);
}
void ProbeClose(void*)
{
    ++g_probeCloses;
}
void ProbeCanonical(const char* name, char* path)
{
    std::strcpy(path, name);
}
const ExternalLibraryProvider kProbeLibraries = {ProbeOpen, ProbeFind, ProbeClose, ProbeCanonical};

// Takes its arguments by value and releases them after the call, so callers can pass fresh strings
// inline. A string result still belongs to the caller.
RValue CallNative(int32_t index, std::vector<RValue> args)
{
    RValue result = R(-99);
    Extension_CallNativeFunction(nullptr, nullptr, index, static_cast<int32_t>(args.size()),
                                 args.empty() ? nullptr : args.data(), &result);
    for (RValue& a : args)
        a.Release();
    return result;
}

// No provider is installed in this test, so defining gives -1 and calling an index that was never
// defined gives 0 in place of the preset -99.
TEST_F(ExtensionTest, NativeExternalsOnThisPlatformDefineNothing)
{
    const int32_t kinds[] = {1, 0};
    EXPECT_EQ(ExternalFunction_Define("probe.so", "f", 0, 2, kinds, false), -1);
    EXPECT_EQ(CallNative(0, {Str("a"), R(1)}).val, 0);
    // Empties the function table before the miscellaneous functions are added, and the same call
    // at the end removes them again.
    Code_Function_Free();
    InitMiscFunctions();
    EXPECT_EQ(Call("external_call", {R(-1)}).val, -1);
    EXPECT_EQ(Call("external_call", {R(3), R(1)}).val, 0);
    Code_Function_Free();
}

TEST_F(ExtensionTest, NativeExternalsCallEverySignatureAndKeepTheirLimits)
{
    ExternalFunction_SetLibraryProvider(&kProbeLibraries);
    g_probe = ProbeCall{};
    // Every C signature of up to four arguments, each real or string, with either result.
    int32_t signatures = 0;
    // Bit j of the mask makes argument j a string. With argc 2 and mask 1 the kinds are {1, 0},
    // the expected code for a real result is 121 and the expected values are "[t0] 2 ".
    for (int32_t argc = 0; argc <= 4; ++argc)
        for (int32_t mask = 0; mask < (1 << argc); ++mask)
            for (bool returnsString : {false, true})
            {
                int32_t kinds[4] = {};
                std::vector<RValue> args;
                std::string values;
                int32_t code = returnsString ? 2 : 1, weight = 10;
                for (int32_t j = 0; j < argc; ++j, weight *= 10)
                {
                    kinds[j] = (mask >> j) & 1;
                    code += (kinds[j] != 0 ? 2 : 1) * weight;
                    args.push_back(kinds[j] != 0 ? Str(("t" + std::to_string(j)).c_str()) : R(j + 1));
                    values += kinds[j] != 0 ? "[t" + std::to_string(j) + "] " : std::to_string(j + 1) + " ";
                }
                const std::string name = (returnsString ? "s_" : "r_") + std::to_string(code);
                const int32_t index =
                    ExternalFunction_Define("probe.so", name.c_str(), 1, argc, kinds, returnsString);
                ASSERT_GE(index, 0) << name;
                RValue r = CallNative(index, args);
                SCOPED_TRACE(name);
                EXPECT_EQ(g_probe.code, code);
                EXPECT_EQ(g_probe.values, values);
                if (returnsString)
                    EXPECT_EQ(TextOf(r), "result");
                else
                    EXPECT_EQ(r.val, 7.5);
                r.Release();
                ++signatures;
            }
    // There are 1 + 2 + 4 + 8 + 16 = 31 argument lists, each with two result types. The count
    // guards against loops that skip some of them.
    EXPECT_EQ(signatures, 62);
    const int32_t stringReal[] = {1, 0}, realString[] = {0, 1};
    CallNative(ExternalFunction_Define("probe.so", "r_a", 1, 2, stringReal, false), {Str("a"), R(1)});
    EXPECT_EQ(g_probe.code, 121);
    CallNative(ExternalFunction_Define("probe.so", "s_b", 1, 2, realString, true), {R(1), Str("b")})
        .Release();
    // A string result with a real and then a string is 2 + 1 * 10 + 2 * 100 = 212. Together with
    // 121 above, it shows that the argument order is not swapped.
    EXPECT_EQ(g_probe.code, 212);
    // A pointer is never passed as a string; a wrong argument count calls nothing.
    const int32_t realIndex = ExternalFunction_Define("probe.so", "r_c", 1, 2, stringReal, false);
    CallNative(realIndex, {RValue::MakePtr(&g_probe), R(2)});
    // The pointer arrives as an empty text, not as a null pointer, which would print as
    // "[(null)]".
    EXPECT_EQ(g_probe.values, "[] 2 ");
    g_probe.calls = 0;
    EXPECT_EQ(CallNative(realIndex, {Str("x")}).val, 0);
    EXPECT_EQ(g_probe.calls, 0);
    // Six reals.
    const int32_t reals[16] = {};
    // More than four arguments are allowed as long as they are all reals.
    EXPECT_EQ(CallNative(ExternalFunction_Define("probe.so", "six", 0, 6, reals, false),
                         {R(1), R(2), R(3), R(4), R(5), R(6)})
                  .val,
              7.5);
    EXPECT_EQ(g_probe.values, "1 2 3 4 5 6 ");

    // The limits, and a repeated definition that updates in place (its kinds held to 16).
    ConsoleCapture capture;
    // Twenty zeros, meaning all reals, so that the definitions below with 17 and 20 arguments can
    // read their kinds within the array.
    int32_t many[20] = {};
    EXPECT_EQ(ExternalFunction_Define("probe.so", "r_many", 0, 17, many, false), -1);
    EXPECT_TRUE(
        capture.Contains("ERROR :: Extension function r_many has too many parameters (limit 16) - has 17"));
    // The single string at position 2 is enough to refuse five arguments.
    const int32_t fiveWithText[] = {0, 0, 1, 0, 0};
    EXPECT_EQ(ExternalFunction_Define("probe.so", "r_five", 0, 5, fiveWithText, false), -1);
    EXPECT_TRUE(capture.Contains(
        "ERROR :: Extension function r_five has more than 4 parameters and they are not all numbers"));
    EXPECT_GE(ExternalFunction_Define("probe.so", "as_builtin", 0, 17, many, false), 0)
        << "the built-in form has no limit";
    EXPECT_EQ(ExternalFunction_Define("probe.so", "missing", 0, 2, stringReal, false), -1);
    EXPECT_TRUE(
        capture.Contains("Could not find function \"missing\" in \"probe.so\" with argument types [1, 0]."));
    // The same library and function name finds the existing definition and returns its index. The
    // limit of 16 that refuses a new definition does not refuse this one.
    EXPECT_EQ(ExternalFunction_Define("probe.so", "r_c", 0, 20, many, false), realIndex);
    EXPECT_EQ(CallNative(realIndex, {R(1), R(2)}).val, 0) << "now declared with 20 arguments";

    // RegisterCallbacks runs once per definition with the four entry points.
    g_callbacks = Callbacks{};
    // The callbacks are handed over while the function is being defined; no call through the index
    // is needed.
    EXPECT_GE(ExternalFunction_Define("probe.so", "Ext_RegisterCallbacks", 0, 0, nullptr, false), 0);
    EXPECT_EQ(g_callbacks.calls, 1);
    EXPECT_EQ(g_callbacks.entries[0], reinterpret_cast<void*>(&AsyncEvent_PostMap));
    EXPECT_EQ(g_callbacks.entries[1], reinterpret_cast<void*>(&DsMap_CreateFromTriples));
    EXPECT_EQ(g_callbacks.entries[2], reinterpret_cast<void*>(&DsMap_AddReal));
    EXPECT_EQ(g_callbacks.entries[3], reinterpret_cast<void*>(&DsMap_AddString));

    // -ext skips C calls; a freed library is closed once and its functions give 0.
    g_probe.calls = 0;
    g_CommandLine.extensionCallsOff = true;
    // The definition still succeeds with the switch on; only the call is skipped, and it gives 0.
    EXPECT_EQ(CallNative(ExternalFunction_Define("probe.so", "r_d", 0, 0, nullptr, false), {}).val, 0);
    EXPECT_EQ(g_probe.calls, 0);
    g_CommandLine.extensionCallsOff = false;
    g_probeCloses = 0;
    ExternalFunction_FreeLibrary("probe.so");
    // Many definitions share this library, yet it must be closed a single time.
    EXPECT_EQ(g_probeCloses, 1);
    EXPECT_EQ(CallNative(realIndex, {Str("a"), R(1)}).val, 0);
    EXPECT_EQ(g_probe.calls, 0);
}

// ---- Colour --------------------------------------------------------------------------------------

TEST_F(ExtensionTest, ColourConversions)
{
    // Colours hold red in the lowest byte, so 0x0000FF is red. Hue runs over 0 to 255 in place of
    // degrees: blue at 240 of 360 becomes 240 / 360 * 255 = 170. Grey has no saturation, and its
    // hue is given as 0.
    struct HsvCase
    {
        uint32_t colour;
        float hue, saturation, value;
    } hsv[] = {
        {0x0000FF, 0, 255, 255},   // red
        {0xFF0000, 170, 255, 255}, // blue
        {0x808080, 0, 0, 128},     // grey
    };
    for (const HsvCase& c : hsv)
    {
        // The outputs start at -1, outside the valid range, so one that was never written fails
        // the comparison.
        float h = -1, s = -1, v = -1;
        Colour_ToHSV(c.colour, &h, &s, &v);
        EXPECT_FLOAT_EQ(h, c.hue) << c.colour;
        EXPECT_FLOAT_EQ(s, c.saturation) << c.colour;
        EXPECT_NEAR(v, c.value, 0.5f) << c.colour;
    }
    // Hue is a circle: 255 is a full turn and must give the same colour as 0.
    EXPECT_EQ(Colour_HSVToRGB(255, 200, 180), Colour_HSVToRGB(0, 200, 180));
    EXPECT_EQ(Colour_HSVToRGB(0, 255, 255), 0x0000FFu);
    // Halfway between 0 and 255 is 127.5, which must round up to 128, or 0x80, in each channel.
    EXPECT_EQ(Colour_Merge(0x000000, 0xFFFFFF, 0.5f), 0x808080u);
    // Channels multiply as fractions of 255: 128 * 128 / 255 is about 64.25, which gives 64, or
    // 0x40. White is therefore the neutral factor in the loop below.
    EXPECT_EQ(Colour_Multiply(0x808080, 0x808080), 0x404040u);
    for (uint32_t c : {0x000000u, 0x123456u, 0xFFFFFFu, 0x7F00FEu})
        EXPECT_EQ(Colour_Multiply(0xFFFFFF, c), c);
    uint8_t bytes[3];
    const uint32_t packed = Colour_Pack(0x11, 0x22, 0x33);
    // The bytes are taken out by shifting, lowest first, so the check does not depend on the byte
    // order of the machine.
    bytes[0] = packed & 255;
    bytes[1] = (packed >> 8) & 255;
    bytes[2] = (packed >> 16) & 255;
    EXPECT_EQ(Colour_FromBytes(bytes), 0x332211u) << "packing and reading back reverses the bytes";
}
} // namespace
