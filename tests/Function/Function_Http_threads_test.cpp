// HTTP answers that arrive on another thread while the main thread runs frames and starts more
// requests: each request's event arrives once, with its own body (and ThreadSanitizer quiet).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AsyncEventGame.h"
#include "BuiltinCall.h"
#include "WaitUntil.h"

namespace
{
// Answers every request from a thread of its own.
class HttpThreadedTransport : public HttpTransport
{
  public:
    HttpThreadedTransport() { Http_SetTransport(this); }
    ~HttpThreadedTransport() override
    {
        // Joins before anything else goes away: destroying a std::thread that is still joinable
        // ends the program, and after the joins no worker can be inside HTTP_Complete when the
        // transport is unset.
        for (std::thread& t : m_workers)
            t.join();
        Http_SetTransport(nullptr);
    }
    void Start(const HttpTransportRequest& request) override
    {
        // The id is copied out because the worker may run after Start has returned, when the
        // request reference may no longer be valid.
        const int32_t id = request.id;
        m_workers.emplace_back([id] {
            // This text dies with the worker's lambda, so HTTP_Complete must be done with the
            // pointer by the time it returns.
            const std::string body = "body " + std::to_string(id);
            HTTP_Complete(reinterpret_cast<const uint8_t*>(body.data()), true, 200, "X-Id: 1\r\n", id,
                          static_cast<int32_t>(body.size()), nullptr);
        });
    }

  private:
    std::vector<std::thread> m_workers;
};

class HttpThreads : public asyncgame::AsyncEventTest
{
};
} // namespace

TEST_F(HttpThreads, AnswersFromAnotherThreadArriveOnceEach)
{
    constexpr int kRequests = 20;
    std::vector<asyncgame::AsyncEvent> events;
    {
        // The inner block ends the transport, and so joins the workers, before the final checks.
        HttpThreadedTransport transport;
        for (int i = 0; i < kRequests; ++i)
        {
            RValue url;
            RValue_SetString(&url, "http://a.test/t");
            Call("http_get", {url});
            // Answers may arrive while requests are still being started, so these events are kept
            // too.
            for (asyncgame::AsyncEvent& e : EventsOfFrames(1))
                events.push_back(std::move(e));
        }
        ASSERT_TRUE(WaitUntil([&] {
            for (asyncgame::AsyncEvent& e : EventsOfFrames(1))
                events.push_back(std::move(e));
            return events.size() >= static_cast<size_t>(kRequests);
        }));
    }
    // The wait above accepts more events than requests; this exact count catches one delivered
    // twice.
    EXPECT_EQ(events.size(), static_cast<size_t>(kRequests));
    for (const asyncgame::AsyncEvent& e : events)
    {
        // The body was built from the request's id, so an answer paired with another request would
        // show here.
        EXPECT_EQ(e.Text("result"), "body " + e.Text("id"));
        EXPECT_EQ(e.Real("status"), 0);
        EXPECT_EQ(e.headers, (asyncgame::Entries{{"X-Id", "1"}}));
    }
}
