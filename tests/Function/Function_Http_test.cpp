// The HTTP built-ins through a recording transport: which URLs start a request, what reaches the
// transport (method, headers, body, time-out), and the event-62 maps of the text, file and buffer
// targets, finished and failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AsyncEventGame.h"
#include "Buffer/Buffer_Table.h"
#include "Buffer/IBuffer.h"
#include "BuiltinCall.h"
#include "Code/Code_Arguments.h"
#include "ConsoleCapture.h"
#include "Support/DS_EventMaps.h"

namespace
{
// gtest builds a new fixture object for each test, so the recorded requests and the canned answer
// of one test don't carry over into the next.
class HttpBuiltins : public asyncgame::AsyncEventTest
{
  protected:
    asyncgame::RecordingTransport m_transport;
};

// The length comes from the std::string and not from a terminator, so text holding a zero byte
// would keep its tail.
RValue HttpText(const std::string& text)
{
    RValue v;
    RValue_SetStringLength(&v, text.data(), static_cast<int64_t>(text.size()));
    return v;
}

// A request without a body and one with an empty body both give "" here, so a test that must tell
// them apart reads hasBody as well.
std::string HttpSent(const HttpTransportRequest& r)
{
    return std::string(r.body.begin(), r.body.end());
}

// The header map of a request: the pairs in order.
int32_t HttpHeaderMap(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    // The map stays alive until DsMap_Destroy, so the tests that build one map per case destroy it
    // at the end of that case.
    const int32_t map = Ext_DsMapCreate();
    for (const auto& [name, value] : pairs)
        Ext_DsMapAddString(map, name.c_str(), value.c_str());
    return map;
}

// The keys of the text and file maps, sorted.
const std::vector<std::string> kHttpTextKeys = {"http_status", "id", "response_headers", "result", "status", "url"};

// Reads the value as argument 0 of a one-element argument list, so whichever numeric kind a getter
// returns is converted, where reading val directly would trust it to be a real.
double HttpNumber(const RValue& v)
{
    return KQGetReal(&v, 0);
}
} // namespace

TEST_F(HttpBuiltins, IdsFollowOnAndOnlyHttpUrlsStartARequest)
{
    // The later ids are checked relative to this one, because the test makes no assumption about
    // where the counter stands when it starts.
    const double first = Call("http_get", {HttpText("http://a.test/x")}).val;
    EXPECT_EQ(Call("http_get", {HttpText("https://a.test/y")}).val, first + 1);
    ASSERT_EQ(m_transport.requests.size(), 2u);
    EXPECT_EQ(m_transport.requests[1].url, "https://a.test/y");
    EXPECT_EQ(m_transport.requests[1].method, "GET");

    // One value for each way to miss the prefix: another scheme, capitals, a single slash, no
    // text, an unset value and a number. The comparison is therefore case-sensitive and needs both
    // slashes.
    const RValue refused[] = {HttpText("ftp://a.test/x"), HttpText("HTTP://a.test/x"), HttpText("http:/a.test"),
                              HttpText(""), RValue::MakeUnset(), R(5)};
    // A valid, empty header map, so that the URL is the one thing http_request can refuse.
    const int32_t map = HttpHeaderMap({});
    int n = 0;
    for (const RValue& url : refused)
    {
        SCOPED_TRACE(n++);
        EXPECT_EQ(Call("http_get", {url}).val, -1);
        EXPECT_EQ(Call("http_post_string", {url, HttpText("b")}).val, -1);
        EXPECT_EQ(Call("http_get_file", {url, HttpText("f.txt")}).val, -1);
        EXPECT_EQ(Call("http_request", {url, HttpText("GET"), R(map), HttpText("b")}).val, -1);
    }
    EXPECT_EQ(m_transport.requests.size(), 2u) << "nothing started";
    // Six URLs through four built-ins make 24 refused calls, yet the next good request gets first
    // + 2, directly after the two that started.
    EXPECT_EQ(Call("http_get", {HttpText("http://a.test/z")}).val, first + 2) << "refusals take no id";
}

TEST_F(HttpBuiltins, TheTextMapCarriesTheBodyHeadersAndStatus)
{
    // The body needs its explicit length: "page", a zero byte and "tail" are 4 + 1 + 4 = 9 bytes,
    // while the literal alone would end after "page" and the cut at the zero byte would go
    // untested.
    m_transport.answer = asyncgame::RecordingTransport::Answer{
        false, 404, "Server: t\r\nBad line\r\nX-Twice: one\r\n\r\nX-Twice: two\r\n", std::string("page\0tail", 9)};
    const double id = Call("http_post_string", {HttpText("http://a.test/p"), HttpText("k=v")}).val;
    ASSERT_EQ(m_transport.requests.size(), 1u);
    EXPECT_EQ(m_transport.requests[0].method, "POST");
    EXPECT_EQ(HttpSent(m_transport.requests[0]), "k=v");
    EXPECT_EQ(m_transport.requests[0].headers,
              (std::vector<std::pair<std::string, std::string>>{{"Content-Type", "application/x-www-form-urlencoded"}}));
    const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Keys(), kHttpTextKeys);
    EXPECT_EQ(events[0].Real("id"), id);
    EXPECT_EQ(events[0].Text("url"), "http://a.test/p");
    EXPECT_EQ(events[0].Text("result"), "page") << "the text ends at the first zero byte";
    EXPECT_EQ(events[0].Real("http_status"), 404);
    // A 404 still counts as a finished transfer: status tells whether an answer came, http_status
    // what the server said.
    EXPECT_EQ(events[0].Real("status"), 0);
    // The line without a colon gives no entry, and X-Twice appears once with its first value
    // although the block holds a second one after the blank line.
    EXPECT_EQ(events[0].headers, (asyncgame::Entries{{"Server", "t"}, {"X-Twice", "one"}}));
    // A further frame brings nothing, so a finished request is reported once.
    EXPECT_TRUE(EventsOfFrames(1).empty());
}

TEST_F(HttpBuiltins, FailuresArriveWithStatusMinusOneAndTheDescription)
{
    struct Case
    {
        const char* what;
        bool transport;
        int32_t status;
        // The status the event must show, which can differ from the one the transport gave: a
        // failure that carries 200 is reported as 500, so http_status can't look like success,
        // while 0 stays 0.
        double httpStatus;
        std::string result;
    } cases[] = {
        {"refused", true, 0, 0, "connection refused"},
        {"failed with 200", true, 200, 500, "connection refused"},
        {"no transport", false, 0, 0, "HTTP is not part of this build"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_transport.answer = asyncgame::RecordingTransport::Answer{true, c.status, "", "connection refused"};
        // With a null transport the answer set above goes unused, and the expected text comes from
        // the built-in's own failure path. The request still gets its event instead of being
        // dropped.
        Http_SetTransport(c.transport ? &m_transport : nullptr);
        Call("http_get", {HttpText("http://a.test/f")});
        const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].Real("status"), -1);
        EXPECT_EQ(events[0].Real("http_status"), c.httpStatus);
        EXPECT_EQ(events[0].Text("result"), c.result);
    }
}

// A script's Content-Length line used to be sent with its own number while the body was cut to
// another length; now the body's real length is sent once, whatever the spelling.
TEST_F(HttpBuiltins, ContentLengthLimitsTheBodyAndIsSentOnceWithTheRealLength)
{
    // The header value is an upper limit on the body. With 10 bytes, "5" sends 5 and "20" sends
    // 10, each with the length really sent; "-4" counts as 0, which gives an empty body and a
    // length of "0".
    struct Case
    {
        const char* key;
        const char* value;
        std::string body;
        std::string sent;
        const char* length; // the one Content-Length value sent; null: none
    } cases[] = {
        {"Content-Length", "5", "0123456789", "01234", "5"},
        {"content-length", "20", "0123456789", "0123456789", "10"},
        {"CONTENT-LENGTH", "3", "0123456789", "012", "3"},
        {"Content-Length", "-4", "0123456789", "", "0"},
        {"X-Other", "7", "0123456789", "0123456789", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        // Emptied for each case, so that requests[0] below is the one this case started.
        m_transport.requests.clear();
        const int32_t map = HttpHeaderMap({{"Accept", "text/plain"}, {c.key, c.value}});
        ASSERT_GE(Call("http_request", {HttpText("http://a.test/r"), HttpText("PUT"), R(map), HttpText(c.body)}).val,
                  0);
        ASSERT_EQ(m_transport.requests.size(), 1u);
        const HttpTransportRequest& r = m_transport.requests[0];
        EXPECT_EQ(r.method, "PUT");
        EXPECT_EQ(HttpSent(r), c.sent);
        // Collects the length lines in whatever spelling, so that a script's own line left beside
        // the computed one would show up as a second value.
        std::vector<std::string> lengths;
        for (const auto& [name, value] : r.headers)
            if (name.size() == 14 && strcasecmp(name.c_str(), "content-length") == 0) lengths.push_back(value);
        EXPECT_EQ(lengths, c.length != nullptr ? std::vector<std::string>{c.length} : std::vector<std::string>{});
        // Compares name and value together, so a header that arrives under the right name with a
        // changed value counts as 0.
        auto sent = [&r](const std::string& name, const std::string& value) {
            return std::count(r.headers.begin(), r.headers.end(), std::make_pair(name, value));
        };
        EXPECT_EQ(sent("Accept", "text/plain"), 1);
        if (c.length == nullptr)
        {
            EXPECT_EQ(sent(c.key, c.value), 1);
        }
        EXPECT_EQ(r.headers.size(), 2u) << "Accept and one length line, or Accept and the other header";
        DsMap_Destroy(map);
        // Runs the frame that delivers this request's event, so that it isn't still waiting when
        // the next case starts.
        EventsOfFrames(1);
    }
}

// Header names and values from the script are split at CR LF downstream: a CR or LF inside one
// would add headers of its own.
TEST_F(HttpBuiltins, HeadersHoldingLineBreaksAreRefused)
{
    // Covers CR LF, a lone LF and a lone CR at the very end of a value, and a line break in a
    // name: either character is enough for a refusal, on either side of the pair.
    const std::vector<std::pair<std::string, std::string>> bad[] = {
        {{"X-A", "v\r\nEvil: 1"}}, {{"X-A", "v\nEvil: 1"}}, {{"X-A", "v\r"}}, {{"Evil: 1\r\nX-A", "v"}}};
    for (const auto& pairs : bad)
    {
        const int32_t map = HttpHeaderMap(pairs);
        EXPECT_EQ(Call("http_request", {HttpText("http://a.test/r"), HttpText("GET"), R(map), HttpText("")}).val,
                  -1);
        DsMap_Destroy(map);
    }
    // The refusal comes before the transport is called, so no part of such a request is sent.
    EXPECT_TRUE(m_transport.requests.empty());
}

TEST_F(HttpBuiltins, AnEmptyBufferReceivesTheResponseAndABufferWithDataIsTheBody)
{
    m_transport.answer = asyncgame::RecordingTransport::Answer{false, 200, "", "0123456789"};
    // A growing buffer of size 0 holds no data, and that decides its role: http_request takes it
    // as the place for the response and not as a body.
    RValue target = Call("buffer_create", {R(0), R(buffer_grow), R(1)});
    // The cast keeps the low 32 bits of the handle, which is the index Buffer_Data takes.
    const int32_t index = static_cast<int32_t>(target.v64);
    const int32_t map = HttpHeaderMap({});
    ASSERT_GE(Call("http_request", {HttpText("http://a.test/b"), HttpText("GET"), R(map), target}).val, 0);
    EXPECT_FALSE(m_transport.requests[0].hasBody);
    // The open request counts as a user of the buffer, so a script can't delete it while the
    // response is still to be written there.
    EXPECT_EQ(ErrorOfCall("buffer_delete", {target}), "Cannot delete buffer, it's in use by 1 others");
    const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Keys(), (std::vector<std::string>{"contentLength", "http_status", "id", "response_headers",
                                                          "result", "sizeDownloaded", "status", "url"}));
    // For a buffer target the result is the number of bytes received, not the text; the bytes
    // themselves are in the buffer.
    EXPECT_EQ(events[0].Real("result"), 10);
    EXPECT_EQ(events[0].Real("contentLength"), 10);
    EXPECT_EQ(events[0].Real("sizeDownloaded"), 10);
    EXPECT_EQ(events[0].Real("status"), 0);
    const IBuffer* b = Buffer_Data(index);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->m_data), static_cast<size_t>(b->m_usedSize)), "0123456789");
    // The write leaves the position behind the last byte. The second request below still sends all
    // 10 bytes, so the body is taken from the start of the buffer and not from its position.
    EXPECT_EQ(b->m_position, 10);

    // Now it holds data: a second request sends it.
    ASSERT_GE(Call("http_request", {HttpText("http://a.test/b"), HttpText("POST"), R(map), target}).val, 0);
    ASSERT_EQ(m_transport.requests.size(), 2u);
    EXPECT_EQ(HttpSent(m_transport.requests[1]), "0123456789");
    // The second request holds the buffer as well, so its event has to run before the delete below
    // can succeed.
    EventsOfFrames(1);
    EXPECT_EQ(ErrorOfCall("buffer_delete", {target}), "") << "the user count went back after the event";
    DsMap_Destroy(map);
}

TEST_F(HttpBuiltins, TheConnectTimeoutIsClampedAndReachesTheTransportInWholeSeconds)
{
    EXPECT_EQ(HttpNumber(Call("http_get_connect_timeout")), 60000);
    // Values are milliseconds kept between 1 and 600000, and the transport gets them rounded up to
    // seconds: 1001 becomes 2, and 1 becomes 1 instead of 0.
    struct Case
    {
        double set;
        double stored;
        int32_t seconds;
    } cases[] = {{0, 1, 1}, {1e7, 600000, 600}, {1000, 1000, 1}, {1001, 1001, 2}, {-5, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        m_transport.requests.clear();
        Call("http_set_connect_timeout", {R(c.set)});
        EXPECT_EQ(HttpNumber(Call("http_get_connect_timeout")), c.stored);
        Call("http_get", {HttpText("http://a.test/t")});
        ASSERT_EQ(m_transport.requests.size(), 1u);
        EXPECT_EQ(m_transport.requests[0].timeoutSeconds, c.seconds);
    }
    EXPECT_EQ(TextOf(Call("http_get_request_crossorigin")), "");
}

// A failed download used to write its error description over the target file.
TEST_F(HttpBuiltins, GetFileWritesOnlyASuccessfulBody)
{
    SaveArea::Put(m_area.SavePath("dl/f.txt"), "good old file");
    // The failing case runs first, while the file still has its old text; after the successful one
    // there would be nothing old left to protect.
    struct Case
    {
        bool fail;
        std::string contents;
        double status;
    } cases[] = {{true, "good old file", -1}, {false, "new body", 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.contents);
        // On failure the body is the error description, which is the very text that must not reach
        // the file.
        m_transport.answer = asyncgame::RecordingTransport::Answer{c.fail, 0, "", c.fail ? "timed out" : "new body"};
        ASSERT_GE(Call("http_get_file", {HttpText("http://a.test/f"), HttpText("dl/f.txt")}).val, 0);
        const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].Keys(), kHttpTextKeys);
        // For a file target the result is the full path in the save area, on failure too, so a
        // script has to look at status before it reads the file.
        EXPECT_EQ(events[0].Text("result"), m_area.SavePath("dl/f.txt"));
        EXPECT_EQ(events[0].Real("status"), c.status);
        EXPECT_EQ(SaveArea::Contents(m_area.SavePath("dl/f.txt")), c.contents);
    }
}

TEST_F(HttpBuiltins, ProgressEventsRunUntilTheAnswerArrivesInTheFrameAfterIt)
{
    // Without an answer the transport records the request and leaves it open, which gives the test
    // time to report progress by hand.
    m_transport.answer.reset();
    const double id = Call("http_get", {HttpText("http://a.test/later")}).val;
    EXPECT_TRUE(EventsOfFrames(2).empty()) << "no progress before bytes arrive";
    HTTP_Progress(static_cast<int32_t>(id), 4, 10);
    // The byte counts are increments: 4 and then 3 give the sizeDownloaded of 7 expected below,
    // while 10 is the total length.
    HTTP_Progress(static_cast<int32_t>(id), 3, 10);
    const std::vector<asyncgame::AsyncEvent> progress = EventsOfFrames(2);
    ASSERT_EQ(progress.size(), 2u) << "one progress event a frame";
    // A status of 1 marks a request still under way, next to 0 for finished and -1 for failed.
    // This second event comes from a frame in which no new bytes were reported.
    EXPECT_EQ(progress[1].entries, (asyncgame::Entries{{"contentLength", "10"},
                                                       {"id", std::to_string(static_cast<int>(id))},
                                                       {"sizeDownloaded", "7"},
                                                       {"status", "1"},
                                                       {"url", "http://a.test/later"}}));
    asyncgame::RecordingTransport::Reply(static_cast<int32_t>(id), {false, 200, "", "done"});
    const std::vector<asyncgame::AsyncEvent> events = EventsOfFrames(1);
    // The frame after the answer brings the final event alone, with no progress event beside it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Text("result"), "done");
    EXPECT_EQ(events[0].Real("status"), 0);
}
