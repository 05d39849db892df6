#include "Function/Function_DS_Secure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "App/OS_DeviceId.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Function.h"
#include "Code/Code_String.h"
#include "Function/Function_DS_Internal.h"
#include "IO/LoadSave_Files.h"
#include "Platform/ConsoleOutput.h"
#include "Platform/MemoryManager.h"
#include "Support/DS_Map.h"
#include "Support/Support_Base64.h"
#include "Support/Support_JSON.h"
#include "Support/Support_SHA1.h"

namespace
{
constexpr int32_t kSecureHeaderLength = 80;
constexpr int32_t kSecureBufferType = 0x08000001;

std::mutex g_SecureKeyLock;
bool g_SecureKeyKnown = false;
SecureMapKey g_SecureKey = SECURE_MAP_DEFAULT_KEY;

bool SecureParseNumber(const char* text, const char** end, long* out)
{
    char* stop = nullptr;
    *out = std::strtol(text, &stop, 0);
    if (stop == text) return false;
    *end = stop;
    return true;
}

void SecureDigest(const std::string& bytes, uint32_t words[5])
{
    SHA1Context context;
    SHA1_Reset(&context);
    // The digest covers the terminating zero byte too.
    SHA1_Input(&context, bytes.c_str(), bytes.size() + 1);
    SHA1_Result(&context);
    for (int i = 0; i < 5; ++i)
        words[i] = context.Intermediate_Hash[i];
}

// The header followed by the base64 of the map's JSON text and its zero byte (no terminator is
// counted in the length); null when the map argument names no map.
char* SecureBuild(const RValue* args, int32_t* length)
{
    const int32_t index = DsArg_Index(args, 0, DS_TYPE_MAP, g_DsMapTable);
    if (index < 0) return nullptr;
    char* json = nullptr;
    DsMap_ToJSONText(index, &json);
    const char* text = json != nullptr ? json : "{ }";
    const int32_t textLength = static_cast<int32_t>(std::strlen(text));
    const int32_t encodedSize = (4 * textLength + 4) / 3 + 4;
    char* header = DsMap_SecureHeader();
    char* joined = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(kSecureHeaderLength + encodedSize)));
    std::memcpy(joined, header, kSecureHeaderLength);
    const int32_t encoded = base64_encode(reinterpret_cast<const unsigned char*>(text), textLength + 1,
                                          joined + kSecureHeaderLength, encodedSize);
    MEM_FREE(header);
    MEM_FREE(json);
    *length = kSecureHeaderLength + (encoded > 0 ? encoded : 0);
    return joined;
}

// The map in the body (size bytes, read to its zero byte): a map reference, its index -1 when the
// body is not a JSON object.
RValue SecureLoadBody(const char* body, int32_t size)
{
    const int32_t capacity = (size - 79) * 3 / 4 + 4;
    unsigned char* decoded = static_cast<unsigned char*>(MEM_ALLOC_ZERO(static_cast<size_t>(capacity)));
    base64_decode(body, capacity, decoded, true);
    const int32_t index = DsMap_FromJSONText(reinterpret_cast<const char*>(decoded), -1);
    MEM_FREE(decoded);
    return RValue::MakeRef(DS_TYPE_MAP, index);
}

DS_BUILTIN(F_DsMapSecureSave)
{
    *result = RValue::MakeReal(0);
    const char* name = KQGetString(args, 1);
    int32_t length = 0;
    char* bytes = SecureBuild(args, &length);
    if (bytes == nullptr) return;
    if (!LoadSave_WriteFile(name, reinterpret_cast<const uint8_t*>(bytes), length))
    {
        g_ConsoleOutput.Output("ds_map_secure_save: could not write %s\n", name);
        *result = RValue::MakeReal(-1);
    }
    MEM_FREE(bytes);
}

DS_BUILTIN(F_DsMapSecureSaveBuffer)
{
    const int32_t buffer = KQGetInt32(args, 1);
    int32_t length = 0;
    char* bytes = SecureBuild(args, &length);
    if (bytes == nullptr) return;
    RValue text;
    RValue_SetStringLength(&text, bytes, length);
    MEM_FREE(bytes);
    *result = RValue::MakeReal(Buffer_Write(buffer, eBuffer_Text, &text));
}

DS_BUILTIN(F_DsMapSecureLoad)
{
    *result = RValue::MakeReal(-1);
    const char* name = KQGetString(args, 0);
    if (!LoadSave_SaveFileExists(name)) return;
    int32_t size = 0;
    uint8_t* bytes = LoadSave_ReadSaveFile(name, &size);
    if (bytes == nullptr) return;
    char header[kSecureHeaderLength + 1] = {};
    std::memcpy(header, bytes, static_cast<size_t>(size < kSecureHeaderLength ? size : kSecureHeaderLength));
    // The block carries a zero byte after the file's bytes, so the body is terminated.
    if (size >= kSecureHeaderLength && DsMap_SecureHeaderMatches(header))
        *result = SecureLoadBody(reinterpret_cast<const char*>(bytes) + kSecureHeaderLength, size);
    MEM_FREE(bytes);
}

DS_BUILTIN(F_DsMapSecureLoadBuffer)
{
    *result = RValue::MakeReal(-1);
    const int32_t index = KQGetRefValidated(args, 0, kSecureBufferType, nullptr, false, false);
    IBuffer* buffer = Buffer_Data(index);
    if (buffer == nullptr) return;
    char header[kSecureHeaderLength + 1] = {};
    buffer->ReadRaw(header, 1, kSecureHeaderLength);
    if (!DsMap_SecureHeaderMatches(header)) return;
    const int32_t size = buffer->m_size;
    const int32_t request = size - 79 > 0 ? size - 79 : 0;
    char* body = static_cast<char*>(MEM_ALLOC_ZERO(static_cast<size_t>(request) + 1));
    buffer->ReadRaw(body, 1, request);
    *result = SecureLoadBody(body, size);
    MEM_FREE(body);
}
} // namespace

bool DsMap_ParseSecureKey(const char* text, SecureMapKey* key)
{
    if (text == nullptr) return false;
    long values[3];
    const char* at = text;
    for (int i = 0; i < 3; ++i)
    {
        if (!SecureParseNumber(at, &at, &values[i])) return false;
        if (i < 2 && *at++ != ',') return false;
    }
    if (*at != 0 || values[0] < 0 || values[0] > 0x7FFFFFFF) return false;
    for (int i = 1; i < 3; ++i)
        if (values[i] < 0 || values[i] > 255) return false;
    *key = {static_cast<int32_t>(values[0]), static_cast<uint8_t>(values[1]), static_cast<uint8_t>(values[2])};
    return true;
}

bool DsMap_ParseSecureKeyArgs(int& argc, char** argv, std::string* error)
{
    static const char kSwitch[] = "--secure-map-key";
    const size_t length = sizeof(kSwitch) - 1;
    int out = 1;
    for (int i = 1; i < argc; ++i)
    {
        const char* value = nullptr;
        if (std::strcmp(argv[i], kSwitch) == 0)
            value = i + 1 < argc ? argv[++i] : "";
        else if (std::strncmp(argv[i], kSwitch, length) == 0 && argv[i][length] == '=')
            value = argv[i] + length + 1;
        if (value == nullptr)
        {
            argv[out++] = argv[i];
            continue;
        }
        SecureMapKey key = {};
        if (!DsMap_ParseSecureKey(value, &key))
        {
            if (error != nullptr) *error = std::string(kSwitch) + " needs P,Ke,Ko";
            return false;
        }
        DsMap_SetSecureKey(key);
    }
    argc = out;
    argv[argc] = nullptr;
    return true;
}

SecureMapKey DsMap_SecureKey()
{
    std::lock_guard<std::mutex> lock(g_SecureKeyLock);
    if (!g_SecureKeyKnown)
    {
        g_SecureKey = SECURE_MAP_DEFAULT_KEY;
        const char* variable = std::getenv(SECURE_MAP_KEY_VARIABLE);
        if (variable != nullptr && *variable != 0 && !DsMap_ParseSecureKey(variable, &g_SecureKey))
            g_ConsoleOutput.Output("%s: expected P,Ke,Ko; the built-in key is used\n", SECURE_MAP_KEY_VARIABLE);
        g_SecureKeyKnown = true;
    }
    return g_SecureKey;
}

void DsMap_SetSecureKey(const SecureMapKey& key)
{
    std::lock_guard<std::mutex> lock(g_SecureKeyLock);
    g_SecureKey = key;
    g_SecureKeyKnown = true;
}

void DsMap_ResetSecureKey()
{
    std::lock_guard<std::mutex> lock(g_SecureKeyLock);
    g_SecureKeyKnown = false;
}

char* DsMap_SecureHeader()
{
    const SecureMapKey key = DsMap_SecureKey();
    std::string device = OS_GetDeviceId();
    if (device.empty()) device = "0";
    const int32_t length = static_cast<int32_t>(device.size());
    const int32_t c = static_cast<signed char>(device[static_cast<size_t>(key.position % length)]);
    int32_t n = c % length;
    if (n < 0) n += length;
    const int32_t d = static_cast<signed char>(device[static_cast<size_t>(n)]);
    const int32_t v = d ^ ((n % 2) == 0 ? key.even : key.odd);
    char inserted[16];
    std::snprintf(inserted, sizeof(inserted), "%03d", v);
    std::string mixed = device;
    mixed.insert(static_cast<size_t>(n), inserted);
    uint32_t a[5];
    uint32_t b[5];
    SecureDigest(mixed, a);
    SecureDigest(inserted, b);
    char* header = static_cast<char*>(MEM_ALLOC_ZERO(kSecureHeaderLength + 1));
    for (int i = 0; i < 5; ++i)
        std::snprintf(header + 16 * i, 17, "%08x%08x", a[i], b[i]);
    return header;
}

bool DsMap_SecureHeaderMatches(const char* header)
{
    char* mine = DsMap_SecureHeader();
    bool same = true;
    for (int group = 0; group < 10 && same; ++group)
        same = std::strncmp(header + 8 * group, mine + 8 * group, 8) == 0;
    MEM_FREE(mine);
    return same;
}

void DS_RegisterSecureMapFunctions()
{
    Code_Function_Add("ds_map_secure_save", F_DsMapSecureSave, 2);
    Code_Function_Add("ds_map_secure_load", F_DsMapSecureLoad, 1);
    Code_Function_Add("ds_map_secure_load_buffer", F_DsMapSecureLoadBuffer, 1);
    Code_Function_Add("ds_map_secure_save_buffer", F_DsMapSecureSaveBuffer, 2);
}
