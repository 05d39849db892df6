// Whether the internet is reachable, from the kernel's routing tables without sending anything: a
// default route (IPv4 or IPv6) on an interface that is up and not loopback makes it reachable; the
// interface not running means a connection is still required.
#pragma once

#include <optional>
#include <string>

// What the routing tables say; none when they cannot be read.
struct NetReachabilityFlags
{
    bool reachable = false;
    bool connectionRequired = false;
};

class NetAvailability
{
  public:
    // True exactly when the flags could be read, carry reachable and lack connection-required.
    static bool isInternetAvailable();
    // The flags from the tables under `procNet` ("/proc/net" by default: its "route" and
    // "ipv6_route") and the interface states the platform reports.
    static std::optional<NetReachabilityFlags> ReadFlags(const std::string& procNet = "/proc/net");
    // The tests' seam: replaces the reading of the flags (null puts the tables back).
    using FlagReader = std::optional<NetReachabilityFlags> (*)();
    static void SetFlagReader(FlagReader reader);
};
