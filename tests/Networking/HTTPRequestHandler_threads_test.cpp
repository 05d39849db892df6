// The HTTP client's transfer thread against the main thread's frames: many requests at once each
// arrive once with their own answer; after shutdown nothing arrives and nothing is left running.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "HttpHandlerGame.h"
#include "LocalHttpServer.h"

namespace
{
class HttpHandlerThreads : public httpgame::HttpHandlerTest
{
};

LocalResponse HandlerThreadsEcho(const LocalRequest& request)
{
    LocalResponse r;
    r.body = "answer " + request.target;
    if (request.target.rfind("/slow", 0) == 0) r.delayMs = 300;
    return r;
}
} // namespace

TEST_F(HttpHandlerThreads, HundredGetsInOneFrameArriveOnceEachWithTheirOwnId)
{
    LocalHttpServer server(HandlerThreadsEcho);
    constexpr int kGets = 100;
    std::vector<int32_t> ids;
    for (int i = 0; i < kGets; ++i)
        ids.push_back(Started(Call("http_get", {httpgame::Text(server.Url("/n/" + std::to_string(i)))})));
    std::map<int32_t, httpgame::Delivered> seen = Deliver(ids, 30);
    ASSERT_EQ(seen.size(), static_cast<size_t>(kGets)) << "no event for another id";
    for (int i = 0; i < kGets; ++i)
    {
        SCOPED_TRACE(i);
        const httpgame::Delivered& d = seen[ids[i]];
        ASSERT_EQ(d.finals.size(), 1u);
        EXPECT_EQ(d.finals[0].Text("result"), "answer /n/" + std::to_string(i));
        EXPECT_EQ(d.finals[0].Real("status"), 0);
    }
    // Nothing more arrives afterwards.
    for (int frame = 0; frame < 20; ++frame)
    {
        EXPECT_TRUE(EventsOfFrames(1).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(HTTPRequestHandler::getInstance().transfersInFlight(), 0);
}

TEST_F(HttpHandlerThreads, AfterShutdownNothingIsAppliedOrStarted)
{
    LocalHttpServer server(HandlerThreadsEcho);
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(Started(Call("http_get", {httpgame::Text(server.Url("/slow/" + std::to_string(i)))})));
    EXPECT_EQ(HTTPRequestHandler::getInstance().transfersInFlight(), 10);
    HTTPRequestHandler::getInstance().Shutdown();
    EXPECT_EQ(HTTPRequestHandler::getInstance().transfersInFlight(), 0) << "cancelled";
    for (int i = 0; i < 5; ++i)
        ids.push_back(Started(Call("http_get", {httpgame::Text(server.Url("/after/" + std::to_string(i)))})));
    EXPECT_EQ(HTTPRequestHandler::getInstance().transfersInFlight(), 0) << "nothing started";
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until)
    {
        EXPECT_TRUE(EventsOfFrames(1).empty());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const LocalRequest& r : server.Requests())
        EXPECT_EQ(r.target.rfind("/after", 0), std::string::npos) << "no transfer after shutdown";

    // Installed again, the handler takes requests as before.
    HTTPRequestHandler::Install();
    const int32_t id = Started(Call("http_get", {httpgame::Text(server.Url("/again"))}));
    std::map<int32_t, httpgame::Delivered> seen = Deliver({id});
    ASSERT_EQ(seen[id].finals.size(), 1u);
    EXPECT_EQ(seen[id].finals[0].Text("result"), "answer /again");
}
