// Maps saved so that only the same device reads them back: an 80-character header derived from
// the device identifier, then the base64 of the map's JSON text and its zero byte. The header binds
// the data to a device; it is not a cipher (the body is plain base64).
#pragma once

#include <cstdint>
#include <string>

// The scheme's three constants: the position constant and the mixing bytes for even and odd
// positions. Files are readable only with the values they were written with.
struct SecureMapKey
{
    int32_t position;
    uint8_t even;
    uint8_t odd;
};
// The defaults, overridden by the environment variable QF_SECURE_MAP_KEY or the --secure-map-key
// switch, both "P,Ke,Ko" (decimal, or hexadecimal with 0x).
constexpr SecureMapKey SECURE_MAP_DEFAULT_KEY = {7, 0x5A, 0x3C};
constexpr const char* SECURE_MAP_KEY_VARIABLE = "QF_SECURE_MAP_KEY";
// Reads "P,Ke,Ko"; false (the key unchanged) for anything else, or a byte above 255 or a negative P.
bool DsMap_ParseSecureKey(const char* text, SecureMapKey* key);
// The key in use: the one set, else the environment's (read once), else the defaults.
SecureMapKey DsMap_SecureKey();
void DsMap_SetSecureKey(const SecureMapKey& key);
// Takes "--secure-map-key V" or "--secure-map-key=V" out of the arguments and sets the key; false,
// with the reason, for a missing or unreadable value.
bool DsMap_ParseSecureKeyArgs(int& argc, char** argv, std::string* error);
// Forgets a key set (the environment is read again).
void DsMap_ResetSecureKey();

// The device header: a new 81-byte MEM_ALLOC block, 80 hexadecimal characters and a zero byte.
char* DsMap_SecureHeader();
// True when the 80 characters are this device's header.
bool DsMap_SecureHeaderMatches(const char* header);
