// Network availability from routing tables written by the test, and through the layer's seam.
#include <gtest/gtest.h>

#include <fstream>

#include "Networking/NetAvailability.h"
#include "TempDir.h"

namespace
{
std::optional<NetReachabilityFlags> g_availabilityFlags;
std::optional<NetReachabilityFlags> AvailabilityFlags()
{
    return g_availabilityFlags;
}

class NetAvailabilityTest : public ::testing::Test
{
  protected:
    void SetUp() override { NetAvailability::SetFlagReader(AvailabilityFlags); }
    void TearDown() override { NetAvailability::SetFlagReader(nullptr); }
};
} // namespace

TEST_F(NetAvailabilityTest, ReachableWithoutConnectionRequiredOnly)
{
    struct Case
    {
        std::optional<NetReachabilityFlags> flags;
        bool available;
    };
    const Case cases[] = {
        {NetReachabilityFlags{true, false}, true},
        {NetReachabilityFlags{false, false}, false},
        {NetReachabilityFlags{true, true}, false},
        {NetReachabilityFlags{false, true}, false},
        {std::nullopt, false},
    };
    for (const Case& k : cases)
    {
        g_availabilityFlags = k.flags;
        EXPECT_EQ(NetAvailability::isInternetAvailable(), k.available);
    }
}

TEST_F(NetAvailabilityTest, RoutingTables)
{
    TempDir dir;
    const std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
    // Unreadable tables give none.
    EXPECT_FALSE(NetAvailability::ReadFlags(dir.Path() + "/missing").has_value());
    // Only a loopback default route, or only non-default routes: not reachable.
    {
        std::ofstream(dir.Path() + "/route")
            << header << "lo\t00000000\t00000000\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
            << "lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n";
        const auto flags = NetAvailability::ReadFlags(dir.Path());
        ASSERT_TRUE(flags.has_value());
        EXPECT_FALSE(flags->reachable);
    }
    // A default route on an interface that does not exist: not reachable either.
    {
        std::ofstream(dir.Path() + "/route") << header
                                             << "nosuch0\t00000000\t0100A8C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
        const auto flags = NetAvailability::ReadFlags(dir.Path());
        ASSERT_TRUE(flags.has_value());
        EXPECT_FALSE(flags->reachable);
    }
}
