#include "App/OS_DeviceId.h"

#include <cstring>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "App/OS_Paths.h"
#include "Support/Support_SHA1.h"

namespace
{
std::mutex g_DeviceIdLock;
std::string g_DeviceIdSet;
std::string g_DeviceIdMachine;

// The first line of the file, "" when it cannot be read.
std::string DeviceIdFirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

std::string DeviceIdOfMachine()
{
    std::string identity = DeviceIdFirstLine("/etc/machine-id");
    if (identity.empty()) identity = DeviceIdFirstLine("/var/lib/dbus/machine-id");
    if (identity.empty())
    {
        char host[256] = {};
        if (gethostname(host, sizeof(host) - 1) == 0) identity = host;
    }
    identity += '\n';
    const char* bundle = OS_GetBundlePath();
    identity += bundle != nullptr ? bundle : "";
    SHA1Context context;
    SHA1_Reset(&context);
    SHA1_Input(&context, identity.data(), identity.size());
    SHA1_Result(&context);
    char hex[41];
    SHA1_DigestToHex(&context, hex);
    return hex;
}
} // namespace

const char* OS_GetDeviceId()
{
    std::lock_guard<std::mutex> lock(g_DeviceIdLock);
    if (!g_DeviceIdSet.empty()) return g_DeviceIdSet.c_str();
    if (g_DeviceIdMachine.empty()) g_DeviceIdMachine = DeviceIdOfMachine();
    return g_DeviceIdMachine.c_str();
}

char* Device_CopyIdentifier()
{
    const char* id = OS_GetDeviceId();
    return strdup(id != nullptr ? id : "");
}

void OS_SetDeviceId(const char* identifier)
{
    std::lock_guard<std::mutex> lock(g_DeviceIdLock);
    g_DeviceIdSet = identifier != nullptr ? identifier : "";
}
