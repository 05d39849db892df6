// The platform built-in family as tables: url_open and its refusals, the digests, analytics,
// the network check, virtual keys, the cloud functions, the tilt and the stubs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/OS_Device.h"
#include "App/OS_Functions.h"
#include "App/RunnerViewController.h"
#include "Option/Option.h"
#include "Room/Room_ApplicationSurface.h"
#include "BuiltinCall.h"
#include "EngineReset.h"
#include "FakeControllerSource.h"
#include "IO/LoadSave_Files.h"
#include "Networking/Networking.h"
#include "PostedEvents.h"
#include "SaveArea.h"
#include "App/OS_DeviceId.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"
#include "host/Log.h"

namespace
{
// Calls the platform built-ins by name and compares their values, error texts and side effects
// with what is expected, often row by row from a table. SetUp registers the built-ins, empties
// this list of opened addresses and installs an observer that appends to it; the observer captures
// nothing and so reaches the list through this function. TearDown removes the observer and turns
// the network flag back on. Other shared state, such as the orientation, tilt, GUI size and device
// id, is put back by the test that changes it.
std::vector<std::string>& OSFnOpenedUrls()
{
    static std::vector<std::string> urls;
    return urls;
}

RValue OSFnStr(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

// A value of another kind yields a marker text, so a check against empty text, as for md5_file on
// an absent file, cannot pass on an undefined value.
std::string OSFnText(const RValue& v)
{
    return v.Kind() == VALUE_STRING ? RValue_StringText(&v) : "<not a string>";
}

class OSFunctions : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitKelquoFunctions();
        OSFnOpenedUrls().clear();
        OS_SetOpenURLObserver([](const char* url) { OSFnOpenedUrls().emplace_back(url); });
    }
    void TearDown() override
    {
        OS_SetOpenURLObserver(nullptr);
        Network_SetInternetAvailable(true);
    }
    EngineReset m_reset;
    host::LogCollector m_log;
};

TEST_F(OSFunctions, UrlOpen)
{
    SaveArea area;
    // The drive letter looks like a protocol, yet the saved file must be opened. Both files are
    // written before the loop, since a name with neither a file nor a protocol is refused, as
    // missing.html shows.
    const char* name = "C:/saves/x.html";
    char mapped[1024] = {};
    ASSERT_TRUE(LoadSave_SaveFileName(mapped, sizeof mapped, name));
    SaveArea::Put(mapped, "<html/>");
    SaveArea::Put(area.Bundle() + "/page.html", "<html/>");
    char bundled[1024] = {};
    ASSERT_TRUE(LoadSave_BundleFileName(bundled, sizeof bundled, "page.html"));

    // An empty error means the call is accepted; an empty opened text means the observer must not
    // be called. Protocols are compared without regard to case, so JavaScript: and jAvAsCrIpT:
    // meet the same refusal.
    const struct
    {
        std::vector<RValue> args;
        const char* error;
        std::string opened;
    } rows[] = {
        {{OSFnStr(name)}, "", std::string("file:/") + mapped},
        {{OSFnStr("page.html")}, "", std::string("file:/") + bundled},
        {{OSFnStr("myscheme:page")}, "", "myscheme:page"},
        {{OSFnStr("https://example.com/a?b=c")}, "", "https://example.com/a?b=c"},
        {{OSFnStr("JavaScript:x")}, "Requested URI protocol is not supported.", ""},
        {{OSFnStr("jAvAsCrIpT:alert(1)")}, "Requested URI protocol is not supported.", ""},
        {{OSFnStr("FILE:/etc/passwd")}, "Requested URI protocol is not supported.", ""},
        {{OSFnStr("missing.html")},
         "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included file.",
         ""},
        {{OSFnStr("a"), OSFnStr("b")}, "Illegal argument count", ""},
        {{R(3)}, "Illegal argument type", ""},
    };
    for (const auto& row : rows)
    {
        OSFnOpenedUrls().clear();
        EXPECT_EQ(ErrorOfCall("url_open", row.args), row.error) << OSFnText(row.args[0]);
        EXPECT_EQ(OSFnOpenedUrls(), row.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.opened})
            << OSFnText(row.args[0]);
    }
    OSFnOpenedUrls().clear();
    Call("url_open_ext", {OSFnStr("myscheme:ext"), OSFnStr("_blank")});
    EXPECT_EQ(OSFnOpenedUrls(), std::vector<std::string>{"myscheme:ext"});
    // The log shows the address without its query, which may carry a credential.
    EXPECT_TRUE(m_log.Contains("Opening URL https://example.com/a")) << m_log.Text();
    EXPECT_FALSE(m_log.Contains("b=c")) << m_log.Text();
}

TEST_F(OSFunctions, Digests)
{
    // The utf8 digests take the text's bytes as they are, the unicode ones 16-bit units, low byte
    // first. Decoding stops at a character outside the base64 alphabet: in aGVs!bG8= the four
    // before the mark give hel, and the rest is dropped.
    const struct
    {
        const char* name;
        const char* text;
        const char* digest;
    } rows[] = {
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        // 61 00 62 00 63 00
        {"md5_string_unicode", "abc", "ce1473cf80c6b3fda8e3dfc006adc315"},
        {"sha1_string_unicode", "abc", "9f04f41a848514162050e3d68c1a7abb441dc2b5"},
        // U+1F600: 00 F6 01 00 (its low 16 bits, then the rest)
        {"md5_string_unicode", "\xF0\x9F\x98\x80", "3a027bf5e5541e10f98dc576cc42b991"},
        {"base64_encode", "hello", "aGVsbG8="},
        {"base64_decode", "aGVsbG8=", "hello"},
        {"base64_decode", "aGVs!bG8=", "hel"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(OSFnText(Call(row.name, {OSFnStr(row.text)})), row.digest) << row.name << " " << row.text;

    SaveArea area;
    // The file holds the same three bytes as the abc rows, so its digests must match theirs. An
    // absent file gives empty text, not the digest of zero bytes.
    SaveArea::Put(area.SavePath("data.bin"), "abc");
    EXPECT_EQ(OSFnText(Call("md5_file", {OSFnStr("data.bin")})), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(OSFnText(Call("sha1_file", {OSFnStr("data.bin")})), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(OSFnText(Call("md5_file", {OSFnStr("nowhere.bin")})), "");
}

TEST_F(OSFunctions, ArgumentChecks)
{
    // After the event name, analytics_event_ext takes pairs of a string and a number; a wrong kind
    // in either place fails, while a lone extra text after a whole pair passes. For the cloud
    // functions, one argument fails on the count, and two numbers fail on the type.
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        const char* error;
    } rows[] = {
        {"analytics_event_ext", {OSFnStr("e"), OSFnStr("k"), OSFnStr("v")}, "malformed analytics parameter must be string, number pair"},
        {"analytics_event_ext", {OSFnStr("e"), R(1), R(2)}, "malformed analytics parameter must be string, number pair"},
        {"analytics_event_ext", {OSFnStr("e"), OSFnStr("k"), R(1), OSFnStr("extra")}, ""},
        {"analytics_event_ext", {OSFnStr("e")}, ""},
        {"os_is_network_connected", {R(7)}, "os_is_network_connected called with unsupported attempt_connection parameter (7)\n"},
        {"os_is_network_connected", {R(3)}, ""},
        {"virtual_key_delete", {R(0)}, "Illegal virtual key handle"},
        {"virtual_key_delete", {R(129)}, "Illegal virtual key handle"},
        {"cloud_file_save", {R(1)}, "Illegal argument count"},
        {"cloud_string_save", {R(1), R(2)}, "Illegal argument type"},
    };
    for (const auto& row : rows) EXPECT_EQ(ErrorOfCall(row.name, row.args), row.error) << row.name;

    EXPECT_EQ(Call("os_is_network_connected").val, 1);
    Network_SetInternetAvailable(false);
    EXPECT_EQ(Call("os_is_network_connected", {R(0)}).val, 0);
}

TEST_F(OSFunctions, CloudFunctionsAnswerTheNextRequestIdAndPostNothing)
{
    PostedEvents posted;
    SaveArea area;
    SaveArea::Put(area.SavePath("slot.sav"), "data");
    // Peeking does not use up the id, so the three accepted calls must all give this same number,
    // while saving an absent file gives 0. The second peek shows that none of them took an id.
    const double next = Http_PeekRequestId();
    EXPECT_EQ(Call("cloud_synchronise").val, next);
    EXPECT_EQ(Call("cloud_string_save", {OSFnStr("text"), OSFnStr("desc")}).val, next);
    EXPECT_EQ(Call("cloud_file_save", {OSFnStr("slot.sav"), OSFnStr("desc")}).val, next);
    EXPECT_EQ(Call("cloud_file_save", {OSFnStr("absent.sav"), OSFnStr("desc")}).val, 0);
    EXPECT_EQ(Http_PeekRequestId(), next) << "no request was made";
    EXPECT_TRUE(PostedEvents::List().empty());
}

TEST_F(OSFunctions, StubsAnswerTheirConstants)
{
    const struct
    {
        const char* name;
        std::vector<RValue> args;
        double result;
    } rows[] = {
        {"achievement_post", {OSFnStr("a"), R(1)}, 0},
        {"push_local_notification", {R(1), R(2), OSFnStr("x"), OSFnStr("y")}, 0},
        {"winphone_tile_cycle_images", {OSFnStr("a"), OSFnStr("b"), OSFnStr("c")}, 0},
        {"lmq_file_sync", {}, 0},
        {"extension_stubfunc_real", {}, 0},
        {"xboxone_get_user_count", {}, -1},
        {"psn_tick", {OSFnStr("ignored")}, -1},
        {"switch_mask_profanity", {R(3)}, -1},
        {"lmq_start_movie_recording", {R(1), R(2), R(3), R(4)}, -1},
        {"os_request_permission", {OSFnStr("camera")}, 0},
    };
    for (const auto& row : rows)
    {
        // ErrorOfCall and Call each run the built-in, so a row calls its stub twice: first for the
        // error, then for the constant.
        EXPECT_EQ(ErrorOfCall(row.name, row.args), "") << row.name;
        EXPECT_EQ(Call(row.name, row.args).val, row.result) << row.name;
    }
    EXPECT_EQ(OSFnText(Call("extension_stubfunc_string")), "");
    EXPECT_EQ(Call("code_is_compiled").val, 1);
    EXPECT_EQ(Call("device_is_keypad_open").val, 0);
}
TEST_F(OSFunctions, OrientationLocksAndTheGuiSize)
{
    // Locking with 1 allows only the orientation held at the time of the call, one bit each:
    // portrait 4, upside down 8, right 1, left 2. An unknown orientation, 0, allows all four: 1 +
    // 2 + 4 + 8 = 15.
    const struct
    {
        int32_t interface; // the system's orientation: 1 portrait, 2 upside down, 3 right, 4 left
        int32_t mask;
    } rows[] = {{1, 4}, {2, 8}, {3, 1}, {4, 2}, {0, 15}};
    for (const auto& row : rows)
    {
        OS_SetHeadlessInterfaceOrientation(row.interface);
        Call("os_lock_orientation", {R(1)});
        EXPECT_EQ(RunnerViewController_GetOrientationMask(), row.mask) << row.interface;
    }
    // Unlocking with 0 brings back the mask made from these flags, 2 | 8 = 10 for the two
    // together.
    g_IOSOptions.landscape = true;
    g_IOSOptions.portraitFlipped = true;
    Call("os_lock_orientation", {R(0)});
    EXPECT_EQ(RunnerViewController_GetOrientationMask(), 2 | 8) << "back to the options file's permissions";
    // Clears both flags, so the masks below come from the lock arguments alone: 0 and 1 give 4,
    // while two zeros restrict nothing and give 15.
    Option_ClearIOSOptions();
    Call("os_set_orientation_lock", {R(0), R(1)});
    EXPECT_EQ(RunnerViewController_GetOrientationMask(), 4);
    Call("os_set_orientation_lock", {R(0), R(0)});
    EXPECT_EQ(RunnerViewController_GetOrientationMask(), 15);
    OS_SetHeadlessInterfaceOrientation(0);

    Call("display_set_gui_size", {R(640), R(360)});
    EXPECT_EQ(Call("display_get_gui_width").val, 640);
    EXPECT_EQ(Call("display_get_gui_height").val, 360);
    GUI_Reset();
}

TEST_F(OSFunctions, TheDeviceIdIsLeftOutWhenNotSupported)
{
    // This text counts as having no id: os_get_info then leaves out udid but still adds is64bit.
    OS_SetDeviceId("NOT YET SUPPORTED");
    RValue info = Call("os_get_info");
    const int32_t map = static_cast<int32_t>(info.v64 & 0xFFFFFFFF);
    bool hasUdid = false, has64 = false;
    {
        DsMutexScope lock;
        CDsMap* m = DS_GetMap(map);
        // With a null map the loop does not run, has64 stays false and the last check fails.
        for (DsMapEntry* e = m != nullptr ? m->FindFirst() : nullptr; e != nullptr; e = m->FindNext(&e->key))
        {
            hasUdid = hasUdid || std::string(RValue_StringText(&e->key)) == "udid";
            has64 = has64 || std::string(RValue_StringText(&e->key)) == "is64bit";
        }
    }
    DsMap_Destroy(map);
    OS_SetDeviceId(nullptr);
    EXPECT_FALSE(hasUdid);
    EXPECT_TRUE(has64);
}
} // namespace

TEST_F(OSFunctions, TiltIsWhatTheSensorLastReported)
{
    RunnerViewController_SetTilt(0, 0, 0);
    // Reports no sensor until SetTilt is called on it, so the first poll finds nothing to read.
    FakeControllerSource source;
    // No sensor: each tick's poll leaves the tilt as it was.
    RunnerViewController_SetTilt(0.5f, 0.25f, -1);
    RunnerViewController_PollTilt();
    // 0.5, 0.25 and -1 are exact in single precision and compare with plain numbers; 0.1f is about
    // 0.1000000015 as a double, so the later checks widen the same float instead.
    EXPECT_EQ(Call("device_get_tilt_x").val, 0.5);
    EXPECT_EQ(Call("device_get_tilt_y").val, 0.25);
    EXPECT_EQ(Call("device_get_tilt_z").val, -1);
    // A sensor: the poll takes its reading (narrowed to single precision).
    source.SetTilt(0.1f, -0.98f, -0.2f);
    RunnerViewController_PollTilt();
    EXPECT_EQ(Call("device_get_tilt_x").val, static_cast<double>(0.1f));
    EXPECT_EQ(Call("device_get_tilt_y").val, static_cast<double>(-0.98f));
    EXPECT_EQ(Call("device_get_tilt_z").val, static_cast<double>(-0.2f));
    RunnerViewController_SetTilt(0, 0, 0);
}
