// The device and OS services: the model table's kind and density, the version number, path
// standardisation, language and region from the environment, and the device information map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "App/OS_Device.h"
#include "App/OS_DeviceId.h"
#include "App/OS_Paths.h"
#include "BuiltinCall.h"
#include "EngineReset.h"
#include "App/OS_Functions.h"
#include "SaveArea.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "Variable/Variable_BuiltIn.h"
#include "host/Log.h"

namespace
{
// Sets an environment variable for the scope's life (unset when `value` is null).
class OSDeviceEnv
{
  public:
    // Copies the old value into a string, because the pointer from getenv may stop being valid
    // once setenv or unsetenv runs. m_had tells unset from empty, so a variable that was set to
    // empty text is restored as empty and not removed.
    OSDeviceEnv(const char* name, const char* value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (m_had) m_old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~OSDeviceEnv()
    {
        if (m_had)
            setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }

  private:
    std::string m_name, m_old;
    bool m_had = false;
};

// Keeps a model, version or locale set by one test from reaching the next. TearDown runs after the
// test body's locals are gone, so any OSDeviceEnv has already restored the environment when
// OS_ResetLocale drops the kept language and region.
class OSDevice : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        OS_SetMachine(nullptr);
        OS_SetSystemVersion(nullptr);
        OS_ResetLocale();
    }
    EngineReset m_reset;
};

TEST_F(OSDevice, TheModelTableGivesKindAndDensity)
{
    const struct
    {
        const char* machine;
        int32_t kind;
        float dpi;
    } rows[] = {
        {"x86_64", 18, 163}, {"i386", 18, 163},      {"iPhone10,3", 14, 458}, {"iPad2,5", 2, 163},
        {"iPhone7,1", 6, 401}, {"iPhone15,2", 1, 326}, {"aarch64", 1, 326},
    };
    for (const auto& row : rows)
    {
        OS_SetMachine(row.machine);
        EXPECT_EQ(Device_GetKind(), row.kind) << row.machine;
        EXPECT_EQ(Device_GetDPIX(), row.dpi) << row.machine;
        EXPECT_EQ(Device_GetDPIY(), row.dpi) << row.machine;
    }
    InitKelquoFunctions();
    OS_SetMachine("iPad4,4");
    OS_ApplyDeviceModel();
    EXPECT_EQ(Call("display_get_dpi_x").val, 326);
    EXPECT_EQ(Call("display_get_dpi_y").val, 326);
}

TEST_F(OSDevice, TheUiIdiomFollowsTheSetModel)
{
    // iPhone and iPod models give 0 and iPad models give 1; no model, x86_64 and AppleTV5,3 give
    // -1.
    const struct
    {
        const char* machine; // null: none set
        int32_t idiom;
    } rows[] = {
        {nullptr, -1},    {"iPhone10,3", 0}, {"iPhone15,2", 0}, {"iPod7,1", 0}, {"iPad7,1", 1},
        {"iPad13,1", 1},  {"x86_64", -1},    {"AppleTV5,3", -1},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.machine != nullptr ? row.machine : "(none)");
        OS_SetMachine(row.machine);
        EXPECT_EQ(OS_GetUIIdiom(), row.idiom);
        const int32_t map = OS_GetDeviceInfo();
        {
            // Held while the map and entry pointers are in use. The block ends the lock before the
            // map is destroyed, and neither pointer is used after it.
            DsMutexScope lock;
            CDsMap* m = DS_GetMap(map);
            ASSERT_NE(m, nullptr);
            RValue key;
            RValue_SetString(&key, "uiIdiom");
            const DsMapEntry* entry = m->Find(&key);
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->value.val, row.idiom);
        }
        DsMap_Destroy(map);
    }
}

TEST_F(OSDevice, TheVersionNumberOfTheReleaseText)
{
    // The major number goes in from bit 24, the minor from bit 12 and the patch in the low 12
    // bits; a part left out counts as 0, and the text after 6.8.0 is ignored. Oversized parts are
    // masked: 70000 becomes 4464 (0x1170) and 5000 becomes 904 (0x388). The shifted minor can
    // reach the major's bits, and the parts are joined by OR, so 1.70000.5000 gives 0x1170388.
    const struct
    {
        const char* release;
        int32_t version;
    } rows[] = {
        {"17.4.1", (17 << 24) | (4 << 12) | 1},
        {"16", 16 << 24},
        {"6.8.0-45-generic", (6 << 24) | (8 << 12)},
        {"1.70000.5000", (1 << 24) | ((70000 & 0xFFFF) << 12) | (5000 & 0xFFF)},
        {"", 0},
    };
    for (const auto& row : rows)
    {
        OS_SetSystemVersion(row.release);
        if (*row.release == 0) continue; // "" goes back to the machine's own
        EXPECT_EQ(OS_GetVersion(), row.version) << row.release;
    }
    EXPECT_EQ(OS_GetPlatform(), 3);

    Variable_BuiltIn_InitOS();
    // Set after the variables are registered, so the reads below must fetch the current version
    // and model, not a copy taken at registration.
    OS_SetSystemVersion("17.4.1");
    OS_SetMachine("iPhone15,2");
    RValue value;
    ASSERT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("os_version"), ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.val, (17 << 24) | (4 << 12) | 1);
    ASSERT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("os_device"), ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.val, 1);
    ASSERT_TRUE(Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("os_type"), ARRAY_INDEX_NONE, &value));
    EXPECT_EQ(value.val, 3);
    // os_type is read-only: even writing back the 3 it just gave is refused.
    EXPECT_FALSE(Variable_BuiltIn_Set(nullptr, Variable_BuiltIn_Find("os_type"), ARRAY_INDEX_NONE, &value));
}

TEST_F(OSDevice, StandardisedPathsAreCutAtTheirCapacity)
{
    SaveArea area;
    const std::string bundle = OS_GetBundlePath();
    char out[1024];
    ASSERT_TRUE(OS_StandardisePath("games/../options.ini", out, sizeof out));
    std::string expected = bundle + "options.ini";
    EXPECT_EQ(out, expected);
    char small[16];
    // Filled with x so that a forgotten terminator would show in the comparison: of the 16 bytes,
    // 15 hold the start of the path and the last holds the zero.
    std::memset(small, 'x', sizeof small);
    EXPECT_FALSE(OS_StandardisePath("games/../options.ini", small, sizeof small)) << "a cut path is no whole path";
    EXPECT_EQ(std::string(small), expected.substr(0, 15));
    // Paths already standard come back as they are (and are cut the same way); any empty, "." or
    // ".." component, or a "/" at the end, is taken apart.
    const struct
    {
        // A ".." removes the component before it and stops at the root, so /a/../b gives /b and
        // /.. gives /. Names that only begin or end with dots, such as .hidden or b., are kept.
        const char* path;
        const char* standard;
    } cases[] = {
        {"/a/b/c.dat", "/a/b/c.dat"}, {"/a//b", "/a/b"},         {"/a/./b", "/a/b"},
        {"/a/b/", "/a/b"},            {"/a/b/.", "/a/b"},        {"/a/../b", "/b"},
        {"/a/b/..", "/a"},            {"/", "/"},                {"/..", "/"},
        {"//", "/"},                  {"/.hidden/..x/b.", "/.hidden/..x/b."},
        {"/a/...", "/a/..."},         {"/a/b//", "/a/b"},        {"/a/./", "/a"},
        {"/./", "/"},
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(OS_StandardisePath(c.path, out, sizeof out)) << c.path;
        EXPECT_STREQ(out, c.standard) << c.path;
    }
    // Room for three characters and the zero, so the cut leaves /a/. A cut result can thus end in
    // a slash, which a whole one other than / does not.
    char four[4];
    EXPECT_FALSE(OS_StandardisePath("/a/b/c.dat", four, sizeof four));
    EXPECT_STREQ(four, "/a/");
}

TEST_F(OSDevice, LanguageAndRegionFromTheEnvironment)
{
    // LC_ALL comes before LC_MESSAGES, and that before LANG; an empty value is passed over like an
    // unset one. The language is the part before the underscore and the region the part from there
    // to the dot: pt_BR.UTF-8@euro gives pt and BR. Without an underscore the region is unknown,
    // and C reads as en.
    const struct
    {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
        const char* region;
    } rows[] = {
        {nullptr, nullptr, "de_AT.UTF-8", "de", "AT"},
        {"fr_CA", nullptr, "de_AT.UTF-8", "fr", "CA"},
        {"", "pt_BR.UTF-8@euro", "de_AT", "pt", "BR"},
        {nullptr, nullptr, "ja", "ja", "unknown"},
        {nullptr, nullptr, "C", "en", "unknown"},
    };
    for (const auto& row : rows)
    {
        OSDeviceEnv all("LC_ALL", row.all), messages("LC_MESSAGES", row.messages), lang("LANG", row.lang);
        // Needed on every pass, since the answer found for the previous row would otherwise be
        // kept.
        OS_ResetLocale();
        EXPECT_STREQ(OS_GetLanguage(), row.language) << row.lang;
        EXPECT_STREQ(OS_GetRegion(), row.region) << row.lang;
    }
    // Kept for the run: a changed environment changes nothing until the reset.
    {
        OSDeviceEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr), lang("LANG", "ja");
        OS_ResetLocale();
        EXPECT_STREQ(OS_GetRegion(), "unknown");
        // If the environment were read again, LC_ALL would win over LANG and give AT.
        OSDeviceEnv later("LC_ALL", "de_AT");
        EXPECT_STREQ(OS_GetRegion(), "unknown");
    }
}

TEST_F(OSDevice, TheInformationMapHoldsItsKeys)
{
    InitKelquoFunctions();
    host::LogCollector log;
    const char* id = "0123456789abcdef0123456789abcdef01234567";
    OS_SetDeviceId(id);
    RValue info = Call("os_get_info");
    ASSERT_EQ(info.Kind(), VALUE_REF);
    // The reference carries the map's index in its low 32 bits.
    const int32_t map = static_cast<int32_t>(info.v64 & 0xFFFFFFFF);
    std::vector<std::string> keys;
    // Starting values that fail the checks below, so a key that never turns up is noticed.
    double memory = -1, cpus = -1, is64 = 0;
    std::string udid;
    {
        DsMutexScope lock;
        CDsMap* m = DS_GetMap(map);
        ASSERT_NE(m, nullptr);
        // FindNext finds its place by the current entry's key, so the map must not change during
        // the walk. Keys and values are copied out because the map is destroyed before the checks.
        for (DsMapEntry* e = m->FindFirst(); e != nullptr; e = m->FindNext(&e->key))
        {
            const std::string key = RValue_StringText(&e->key);
            keys.push_back(key);
            if (key == "totalMemory") memory = e->value.val;
            if (key == "cpuCount") cpus = e->value.val;
            if (key == "is64bit") is64 = e->value.val;
            if (key == "udid") udid = RValue_StringText(&e->value);
        }
    }
    DsMap_Destroy(map);
    OS_SetDeviceId(nullptr);
    const std::vector<std::string> first = {"name", "systemName", "systemVersion", "model", "localisedModel",
                                            "uiIdiom", "platform", "hwModel", "freeDiskSpace", "totalDiskSpace",
                                            "cpuFrequency", "busFrequency", "cpuCount", "totalMemory", "userMemory",
                                            "maxSocketBufferSize"};
    // A map keeps no order: the keys as a set, the graphics keys and the two added last included.
    std::vector<std::string> expected = first;
    for (const char* k : {"GL_VERSION", "GL_VENDOR", "GL_RENDERER", "GL_EXTENSIONS", "GL_SHADING_LANGUAGE_VERSION",
                          "GL_MAX_TEXTURE_SIZE", "udid", "is64bit"})
        expected.emplace_back(k);
    // Sorted vectors compare entry by entry, so a missing, extra or repeated key fails: 16 names
    // plus the 8 added make 24.
    std::sort(expected.begin(), expected.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(udid, id);
    EXPECT_EQ(is64, 1);
    EXPECT_GT(cpus, 0);
    // The full size, not a 32-bit cut of it.
    EXPECT_EQ(memory, static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE)));
    EXPECT_FALSE(log.Contains(id)) << "the device id is never logged";
}
} // namespace
