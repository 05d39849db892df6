#include "Networking/NetAvailability.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
NetAvailability::FlagReader g_netFlagReader = nullptr;

// The interface flags of a name; false when they cannot be read.
bool NetInterfaceFlags(const std::string& name, short* flags)
{
    if (name.empty() || name.size() >= IFNAMSIZ) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return false;
    ifreq request{};
    std::memcpy(request.ifr_name, name.data(), name.size());
    const bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    close(fd);
    if (ok) *flags = request.ifr_flags;
    return ok;
}

// The interfaces that carry a default route: IPv4 rows of "route" with destination and mask 0 and
// the route up; IPv6 rows of "ipv6_route" with a zero destination of prefix length 0.
bool NetDefaultRouteInterfaces(const std::string& procNet, std::vector<std::string>* names)
{
    bool readAny = false;
    std::ifstream v4(procNet + "/route");
    if (v4)
    {
        readAny = true;
        std::string line;
        std::getline(v4, line); // the column names
        while (std::getline(v4, line))
        {
            std::istringstream row(line);
            std::string name, destination, gateway, flags, refs, use, metric, mask;
            if (!(row >> name >> destination >> gateway >> flags >> refs >> use >> metric >> mask)) continue;
            const unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
            if (destination == "00000000" && mask == "00000000" && (routeFlags & 0x1) != 0) names->push_back(name);
        }
    }
    std::ifstream v6(procNet + "/ipv6_route");
    if (v6)
    {
        readAny = true;
        std::string line;
        while (std::getline(v6, line))
        {
            std::istringstream row(line);
            std::string destination, prefix, source, sourcePrefix, next, metric, refs, use, flags, name;
            if (!(row >> destination >> prefix >> source >> sourcePrefix >> next >> metric >> refs >> use >> flags >>
                  name))
                continue;
            const unsigned long routeFlags = std::strtoul(flags.c_str(), nullptr, 16);
            // Rejecting routes (flag 0x0200) are not a way out.
            if (destination == std::string(32, '0') && prefix == "00" && (routeFlags & 0x1) != 0 &&
                (routeFlags & 0x0200) == 0 && name != "lo")
                names->push_back(name);
        }
    }
    return readAny;
}
} // namespace

std::optional<NetReachabilityFlags> NetAvailability::ReadFlags(const std::string& procNet)
{
    std::vector<std::string> names;
    if (!NetDefaultRouteInterfaces(procNet, &names)) return std::nullopt;
    NetReachabilityFlags result;
    for (const std::string& name : names)
    {
        short flags = 0;
        if (!NetInterfaceFlags(name, &flags)) continue;
        if ((flags & IFF_UP) == 0 || (flags & IFF_LOOPBACK) != 0) continue;
        if ((flags & IFF_RUNNING) != 0)
        {
            result.reachable = true;
            result.connectionRequired = false;
            return result;
        }
        // Up but not running: the route is there once a connection is made.
        result.reachable = true;
        result.connectionRequired = true;
    }
    return result;
}

bool NetAvailability::isInternetAvailable()
{
    const std::optional<NetReachabilityFlags> flags = g_netFlagReader != nullptr ? g_netFlagReader() : ReadFlags();
    return flags && flags->reachable && !flags->connectionRequired;
}

void NetAvailability::SetFlagReader(FlagReader reader)
{
    g_netFlagReader = reader;
}
