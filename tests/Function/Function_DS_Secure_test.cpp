// Device-bound map saves: the round trip on one device, the refusal on another device or with a
// damaged header, the file's layout, repeatable saves, the buffer forms at their seek position, a
// failed write reported, and the scheme's key as a setting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "BuiltinCall.h"
#include "ConsoleCapture.h"
#include "EngineReset.h"
#include "SaveArea.h"
#include "ScriptTest.h"

#include "App/OS_DeviceId.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Nursery.h"
#include "Function/Function_DS_Secure.h"
#include "Function/Function_Data_Structures.h"
#include "Function/Function_JSON.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Tables.h"
#include "Support/Support_JSON.h"

namespace
{
std::string SecureText(const RValue& value)
{
    return RValue_StringText(&value);
}

// The header of the identifier "abc" under the default key.
constexpr char kSecureHeaderOfAbc[] =
    "531ab65528f003ffcc249e16debcf38a4dcf820e01b98ed970c583c011c6572542e21554e1a7e8da";

class SecureMap : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        InitDSFunctions();
        InitJSONFunctions();
        DS_DestroyAll();
        OS_SetDeviceId("device-one-0123456789");
        DsMap_SetSecureKey(SECURE_MAP_DEFAULT_KEY);
    }
    void TearDown() override
    {
        OS_SetDeviceId(nullptr);
        DsMap_ResetSecureKey();
        DS_DestroyAll();
        Nursery_Reset();
    }

    // A map with a string, a number and a nested list.
    static RValue SampleMap()
    {
        const RValue map = Call("json_decode", {Str("{\"name\":\"player\",\"score\":1234,\"seen\":[1,2,3]}")});
        return map;
    }
    static std::string Encoded(const RValue& map)
    {
        return SecureText((Call("json_encode", {map})));
    }
    static bool IsMissing(const RValue& loaded)
    {
        return loaded.Kind() == VALUE_REAL && loaded.val == -1;
    }

    SaveArea m_area;
    EngineReset m_reset;
};

TEST_F(SecureMap, RoundTripOnOneDeviceOnly)
{
    const RValue map = SampleMap();
    EXPECT_EQ(Call("ds_map_secure_save", {map, Str("secure.dat")}).val, 0);
    const RValue loaded = Call("ds_map_secure_load", {Str("secure.dat")});
    ASSERT_EQ(loaded.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_NE(loaded.v64, map.v64);
    EXPECT_EQ(Encoded(loaded), Encoded(map));

    // The file: the header, then the base64 of the JSON text and its zero byte, nothing after.
    char* json = nullptr;
    DsMap_ToJSONText(static_cast<int32_t>(map.v64 & 0xFFFFFFFF), &json);
    ASSERT_NE(json, nullptr);
    const size_t base64 = (std::strlen(json) + 1 + 2) / 3 * 4;
    MEM_FREE(json);
    const std::string bytes = SaveArea::Contents(m_area.SavePath("secure.dat"));
    ASSERT_EQ(bytes.size(), 80 + base64);
    EXPECT_EQ(bytes.substr(0, 80).find_first_not_of("0123456789abcdef"), std::string::npos);

    // Two saves of the same map are the same bytes.
    Call("ds_map_secure_save", {map, Str("again.dat")});
    EXPECT_EQ(SaveArea::Contents(m_area.SavePath("again.dat")), bytes);

    struct Case
    {
        const char* what;
        const char* device;
        SecureMapKey key;
        int flipAt; // -1: the file as written
    };
    const Case refused[] = {
        {"another device", "device-two-0123456789", SECURE_MAP_DEFAULT_KEY, -1},
        {"another key", "device-one-0123456789", {11, 0x11, 0x22}, -1},
        {"first header byte flipped", "device-one-0123456789", SECURE_MAP_DEFAULT_KEY, 0},
        {"last header byte flipped", "device-one-0123456789", SECURE_MAP_DEFAULT_KEY, 79},
    };
    for (const Case& c : refused)
    {
        std::string damaged = bytes;
        if (c.flipAt >= 0) damaged[static_cast<size_t>(c.flipAt)] ^= 0x01;
        SaveArea::Put(m_area.SavePath("case.dat"), damaged);
        OS_SetDeviceId(c.device);
        DsMap_SetSecureKey(c.key);
        EXPECT_TRUE(IsMissing(Call("ds_map_secure_load", {Str("case.dat")}))) << c.what;
    }
    OS_SetDeviceId("device-one-0123456789");
    DsMap_SetSecureKey(SECURE_MAP_DEFAULT_KEY);
    SaveArea::Put(m_area.SavePath("short.dat"), bytes.substr(0, 40));
    EXPECT_TRUE(IsMissing(Call("ds_map_secure_load", {Str("short.dat")})));
    EXPECT_TRUE(IsMissing(Call("ds_map_secure_load", {Str("absent.dat")})));

    // A damaged body behind a good header: a map reference with index -1.
    SaveArea::Put(m_area.SavePath("body.dat"), bytes.substr(0, 80) + "!!!!");
    const RValue body = Call("ds_map_secure_load", {Str("body.dat")});
    EXPECT_EQ(body.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(static_cast<int32_t>(body.v64 & 0xFFFFFFFF), -1);

    // An empty map comes back as a new empty map.
    const RValue empty = Call("ds_map_create");
    Call("ds_map_secure_save", {empty, Str("empty.dat")});
    EXPECT_EQ(Call("ds_map_size", {Call("ds_map_secure_load", {Str("empty.dat")})}).val, 0);
}

TEST_F(SecureMap, TheHeaderStaysTheSameAcrossBuilds)
{
    // Files written by earlier builds with the default key must stay readable.
    OS_SetDeviceId("abc");
    char* header = DsMap_SecureHeader();
    EXPECT_EQ(std::strlen(header), 80u);
    EXPECT_STREQ(header, kSecureHeaderOfAbc);
    EXPECT_TRUE(DsMap_SecureHeaderMatches(header));
    MEM_FREE(header);
}

TEST_F(SecureMap, BufferFormsStartAtTheSeekPosition)
{
    const RValue map = SampleMap();
    const int32_t buffer = Buffer_Create(16, buffer_grow, 1);
    IBuffer* data = Buffer_Data(buffer);
    RValue lead = Str("lead:");
    data->Write(eBuffer_Text, &lead);
    const RValue index = RValue::MakeRef(0x08000001, buffer);
    EXPECT_EQ(Call("ds_map_secure_save_buffer", {map, R(buffer)}).val, 0);
    data->Seek(0, 5);
    const RValue loaded = Call("ds_map_secure_load_buffer", {index});
    ASSERT_EQ(loaded.Kind(), static_cast<uint32_t>(VALUE_REF));
    EXPECT_EQ(Encoded(loaded), Encoded(map));

    // From the start the lead text stands where the header should be.
    data->Seek(0, 0);
    EXPECT_TRUE(IsMissing(Call("ds_map_secure_load_buffer", {index})));
    EXPECT_TRUE(IsMissing(Call("ds_map_secure_load_buffer", {R(buffer + 10)})));
    EXPECT_EQ(ErrorOfCall("ds_map_secure_save_buffer", {map, R(buffer + 10)}),
              "Illegal Buffer Index " + std::to_string(buffer + 10));
}

TEST_F(SecureMap, AFailedWriteIsReported)
{
    ConsoleCapture console;
    LoadSave_SetWriteByteLimit(10);
    EXPECT_EQ(Call("ds_map_secure_save", {SampleMap(), Str("full.dat")}).val, -1);
    EXPECT_NE(ConsoleCapture::Text().find("ds_map_secure_save: could not write full.dat"), std::string::npos);
    LoadSave_SetWriteByteLimit(-1);
    EXPECT_TRUE(IsMissing(Call("ds_map_secure_load", {Str("full.dat")})));
}

TEST_F(SecureMap, TheKeyIsASetting)
{
    struct Case
    {
        const char* text;
        bool accepted;
        SecureMapKey key;
    };
    const Case cases[] = {
        {"7,90,60", true, {7, 90, 60}},
        {"0x10,0xff,0", true, {16, 255, 0}},
        {"7,256,1", false, {}},
        {"-1,1,1", false, {}},
        {"7,1", false, {}},
        {"7,1,1,1", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases)
    {
        SecureMapKey key = {1, 2, 3};
        EXPECT_EQ(DsMap_ParseSecureKey(c.text, &key), c.accepted) << c.text;
        if (c.accepted)
        {
            EXPECT_EQ(key.position, c.key.position) << c.text;
            EXPECT_EQ(key.even, c.key.even) << c.text;
            EXPECT_EQ(key.odd, c.key.odd) << c.text;
        }
    }

    // The environment's key, read when no key was set.
    setenv(SECURE_MAP_KEY_VARIABLE, "3,4,5", 1);
    DsMap_ResetSecureKey();
    const SecureMapKey fromEnvironment = DsMap_SecureKey();
    unsetenv(SECURE_MAP_KEY_VARIABLE);
    EXPECT_EQ(fromEnvironment.position, 3);
    EXPECT_EQ(fromEnvironment.even, 4);
    EXPECT_EQ(fromEnvironment.odd, 5);
    DsMap_ResetSecureKey();
    EXPECT_EQ(DsMap_SecureKey().position, SECURE_MAP_DEFAULT_KEY.position);
}

TEST(DeviceId, StableAndSettable)
{
    OS_SetDeviceId(nullptr);
    const std::string machine = OS_GetDeviceId();
    EXPECT_EQ(machine.size(), 40u);
    EXPECT_EQ(machine.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(machine, OS_GetDeviceId());
    OS_SetDeviceId("set");
    EXPECT_STREQ(OS_GetDeviceId(), "set");
    OS_SetDeviceId("");
    EXPECT_EQ(machine, OS_GetDeviceId());
}
} // namespace
