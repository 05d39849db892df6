// The running game of the asynchronous-event tests with the real HTTP client installed: requests made
// through the http_* built-ins go to servers the test starts on 127.0.0.1, and frames run until the
// answers arrive as events 62 (bounded in real time).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "AsyncEventGame.h"
#include "BuiltinCall.h"
#include "Networking/HTTPRequestHandler.h"
#include "Networking/Networking_TLS.h"

namespace httpgame
{
// What the game saw of one request: its progress events ("status" 1) and its final event.
struct Delivered
{
    std::vector<asyncgame::AsyncEvent> progress;
    std::vector<asyncgame::AsyncEvent> finals;
};

inline RValue Text(const std::string& text)
{
    RValue v;
    RValue_SetStringLength(&v, text.data(), static_cast<int64_t>(text.size()));
    return v;
}

class HttpHandlerTest : public asyncgame::AsyncEventTest
{
  protected:
    void SetUp() override
    {
        AsyncEventTest::SetUp();
        HTTPRequestHandler::Install();
    }
    void TearDown() override
    {
        HTTPRequestHandler::getInstance().Shutdown();
        HTTPRequestHandler::getInstance().setStartObserver(nullptr);
        Http_SetTransport(nullptr);
        Network_SetExtraCAFile(nullptr);
        AsyncEventTest::TearDown();
    }

    // Runs frames until each id has its final event (or `seconds` pass), a millisecond apart; every
    // event seen is kept under its id.
    std::map<int32_t, Delivered> Deliver(const std::vector<int32_t>& ids, int seconds = 20)
    {
        std::map<int32_t, Delivered> seen;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        auto finished = [&]
        {
            for (int32_t id : ids)
                if (seen[id].finals.empty()) return false;
            return true;
        };
        while (!finished() && std::chrono::steady_clock::now() < until)
        {
            for (asyncgame::AsyncEvent& e : EventsOfFrames(1))
            {
                if (e.kind != 62) continue;
                const int32_t id = static_cast<int32_t>(e.Real("id"));
                Delivered& d = seen[id];
                const bool progress = e.Real("status") == 1;
                (progress ? d.progress : d.finals).push_back(std::move(e));
                if (progress && onProgress) onProgress(id);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return seen;
    }

    static int32_t Started(const RValue& id) { return static_cast<int32_t>(id.val); }

    // Called by Deliver with the id of each progress event as it is seen.
    std::function<void(int32_t)> onProgress;
};
} // namespace httpgame
