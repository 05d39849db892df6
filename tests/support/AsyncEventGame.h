// A running game whose one instance records every asynchronous event 62 (HTTP) and 72 (save and
// load) with its async_load map as it stood during the event (keys in order, and the entries of the
// response-header map it names), and a recording HTTP transport that keeps each request it is
// handed and answers it with a canned response. The buffer and file built-ins are registered and a
// save area of the test's own is in place.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "EngineReset.h"
#include "FrameGame.h"
#include "Function/Function_Buffer.h"
#include "Function/Function_File.h"
#include "Networking/Networking_HTTP.h"
#include "Run/Run_Event.h"
#include "SaveArea.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace asyncgame
{
using Entries = std::vector<std::pair<std::string, std::string>>;

struct AsyncEvent
{
    int32_t kind = 0;
    Entries entries; // sorted by key (a map's own order is its hash order); numbers as "%.17g"
    Entries headers; // the map that "response_headers" names, when there is one
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& e : entries)
            keys.push_back(e.first);
        return keys;
    }
    std::string Text(const std::string& key) const
    {
        for (const auto& e : entries)
            if (e.first == key) return e.second;
        return "<none>";
    }
    double Real(const std::string& key) const { return std::strtod(Text(key).c_str(), nullptr); }
};

// The entries of a map, sorted by key; the caller holds "DsMutex".
inline Entries MapEntries(int32_t index)
{
    Entries out;
    CDsMap* map = DS_GetMap(index);
    if (map == nullptr) return out;
    for (DsMapEntry* e = map->FindFirst(); e != nullptr; e = map->FindNext(&e->key))
    {
        auto text = [](const RValue& v) {
            if ((v.kind & KIND_MASK) == VALUE_STRING)
                return v.pString != nullptr && v.pString->text != nullptr ? std::string(v.pString->text) : "";
            char number[64];
            std::snprintf(number, sizeof number, "%.17g", v.val);
            return std::string(number);
        };
        out.emplace_back(text(e->key), text(e->value));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The HTTP client of the tests: records each request; with an answer set, answers each at once.
class RecordingTransport : public HttpTransport
{
  public:
    struct Answer
    {
        bool fail = false;
        int32_t status = 200;
        std::string headers; // "name: value\r\n" lines
        std::string body;
    };
    RecordingTransport() { Http_SetTransport(this); }
    ~RecordingTransport() override { Http_SetTransport(nullptr); }
    RecordingTransport(const RecordingTransport&) = delete;
    RecordingTransport& operator=(const RecordingTransport&) = delete;

    void Start(const HttpTransportRequest& request) override
    {
        requests.push_back(request);
        if (answer) Reply(request.id, *answer);
    }
    static void Reply(int32_t id, const Answer& a)
    {
        if (a.fail)
            HTTP_Fail(id, a.status, a.body.c_str(), a.headers.c_str(), nullptr);
        else
            HTTP_Complete(reinterpret_cast<const uint8_t*>(a.body.data()), true, a.status, a.headers.c_str(), id,
                          static_cast<int32_t>(a.body.size()), nullptr);
    }
    std::vector<HttpTransportRequest> requests;
    std::optional<Answer> answer = Answer{};
};

class AsyncEventTest : public framegame::FrameTest
{
  protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        InitBufferFunctions();
        InitFileFunctions();
        auto record = [this](int32_t kind) {
            return [this, kind](Instance*, Instance*) {
                DsMutexScope lock;
                AsyncEvent e;
                e.kind = kind;
                e.entries = MapEntries(g_EventMaps.asyncLoad);
                const std::string headers = e.Text("response_headers");
                if (headers != "<none>") e.headers = MapEntries(std::atoi(headers.c_str()));
                m_events.push_back(std::move(e));
            };
        };
        datafile::ObjectEntry o = framegame::Object(
            "o_async", {{EVENT_OTHER, 62, "http", record(62)}, {EVENT_OTHER, 72, "save and load", record(72)}});
        m_game.objects = std::vector<std::optional<datafile::ObjectEntry>>{o};
        Rooms({RoomOf("rm_async", {framegame::Placed(0, framegame::kFirst)})});
        ASSERT_TRUE(Start());
    }
    // The events of the next n frames.
    std::vector<AsyncEvent> EventsOfFrames(int n = 1)
    {
        m_events.clear();
        Frames(n);
        std::vector<AsyncEvent> events;
        events.swap(m_events);
        return events;
    }

    SaveArea m_area;
    EngineReset m_reset;
    std::vector<AsyncEvent> m_events;
};
} // namespace asyncgame
