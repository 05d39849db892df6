// The HTTP client over libcurl through the http_* built-ins and event 62, against servers on
// 127.0.0.1 that the tests start: bodies stored whole and exactly, progress only for GET, what each
// kind of request sends, statuses, response headers, redirects, refused connections, time-outs, and
// HTTPS with the system's store and the extra CA file.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ConsoleCapture.h"
#include "HttpHandlerGame.h"
#include "LocalHttpServer.h"
#include "Support/DS_EventMaps.h"
#include "TempDir.h"

namespace
{
using httpgame::Text;

// Bytes without a zero, so the body reads back as one text.
std::string HandlerTestBody(size_t n)
{
    std::string body(n, 'a');
    for (size_t i = 0; i < n; ++i)
        body[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return body;
}

const std::string kHandlerBig = HandlerTestBody(200 * 1024);
const std::string kHandlerExact = HandlerTestBody(131072);

LocalResponse HandlerTestRoutes(const LocalRequest& request)
{
    LocalResponse r;
    const std::string& path = request.target;
    if (path == "/big")
    {
        r.body = kHandlerBig;
        r.pieceBytes = 16 * 1024;
        r.pieceDelayMs = 15;
    }
    else if (path == "/chunked")
    {
        r.body = HandlerTestBody(50000);
        r.chunked = true;
        r.pieceBytes = 10000;
        r.pieceDelayMs = 15;
    }
    else if (path == "/exact")
        r.body = kHandlerExact;
    else if (path == "/empty")
        r.body = "";
    else if (path == "/short" || path == "/echo")
        r.body = path == "/short" ? "hello" : request.body;
    else if (path == "/missing")
    {
        r.status = 404;
        r.reason = "Not Found";
        r.body = "no such page";
    }
    else if (path == "/headers")
    {
        r.headers = {{"X-One", "1"}, {"X-Twice", "first"}, {"X-Twice", "second"}, {"X-Colon", "a: b"}};
        r.body = "h";
    }
    else if (path == "/redirect")
    {
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", "/short"}};
    }
    else if (path == "/ftp")
    {
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", "ftp://127.0.0.1/file"}};
    }
    else if (path == "/loop")
    {
        r.status = 302;
        r.reason = "Found";
        r.headers = {{"Location", "/loop"}};
    }
    else if (path == "/silent")
        r.neverAnswer = true;
    return r;
}

class HttpHandler : public httpgame::HttpHandlerTest
{
};

// The request the server captured for a method and path (the first one).
LocalRequest HandlerCaptured(const LocalHttpServer& server, const std::string& method,
                             const std::string& path)
{
    for (const LocalRequest& r : server.Requests())
        if (r.method == method && r.target == path) return r;
    return {};
}
} // namespace

TEST_F(HttpHandler, EachRequestKindAgainstTheLocalServer)
{
    // A slow body's next piece waits until the game has had a progress event for each piece so far:
    // a transfer that ends between two frames reports no progress, and frames can run late.
    std::atomic<size_t> bigProgress{0};
    std::atomic<size_t> chunkedProgress{0};
    LocalHttpServer server(
        [&](const LocalRequest& request)
        {
            LocalResponse r = HandlerTestRoutes(request);
            std::atomic<size_t>* count = request.target == "/big"       ? &bigProgress
                                         : request.target == "/chunked" ? &chunkedProgress
                                                                        : nullptr;
            if (count != nullptr) r.pieceWhen = [count](size_t piece) { return count->load() >= piece; };
            return r;
        });
    const std::string refused = "http://127.0.0.1:" + std::to_string(LocalRefusedPort()) + "/x";
    const int32_t headerMap = Ext_DsMapCreate();
    Ext_DsMapAddString(headerMap, "X-Given", "yes");
    Ext_DsMapAddString(headerMap, "X-Bad", "a: b");

    struct Case
    {
        const char* what;
        std::function<RValue()> start;
        double status;
        double httpStatus;
        std::string result; // "*" + text: the result holds the text
        std::string url;    // the final URL
        bool progress;      // GET: progress events with a growing count
    };
    const Case cases[] = {
        {"200 KB GET", [&] { return Call("http_get", {Text(server.Url("/big"))}); }, 0, 200, kHandlerBig,
         server.Url("/big"), true},
        {"chunked GET", [&] { return Call("http_get", {Text(server.Url("/chunked"))}); }, 0, 200,
         HandlerTestBody(50000), server.Url("/chunked"), true},
        {"body as long as the buffer", [&] { return Call("http_get", {Text(server.Url("/exact"))}); }, 0, 200,
         kHandlerExact, server.Url("/exact"), true},
        {"empty body", [&] { return Call("http_get", {Text(server.Url("/empty"))}); }, 0, 200, "",
         server.Url("/empty"), false},
        {"short body", [&] { return Call("http_get", {Text(server.Url("/short"))}); }, 0, 200, "hello",
         server.Url("/short"), true},
        {"POST",
         [&] {
             return Call("http_post_string", {Text(server.Url("/echo")), Text("a=1&b=2")});
         },
         0, 200, "a=1&b=2", server.Url("/echo"), false},
        {"http_request",
         [&] {
             return Call("http_request",
                         {Text(server.Url("/echo")), Text("PUT"), R(headerMap), Text("payload")});
         },
         0, 200, "payload", server.Url("/echo"), false},
        {"404", [&] { return Call("http_get", {Text(server.Url("/missing"))}); }, 0, 404, "no such page",
         server.Url("/missing"), true},
        {"headers", [&] { return Call("http_get", {Text(server.Url("/headers"))}); }, 0, 200, "h",
         server.Url("/headers"), true},
        {"302", [&] { return Call("http_get", {Text(server.Url("/redirect"))}); }, 0, 200, "hello",
         server.Url("/short"), true},
        {"redirect to ftp", [&] { return Call("http_get", {Text(server.Url("/ftp"))}); }, -1, 302, "*ftp",
         "ftp://127.0.0.1/file", false},
        {"endless redirects", [&] { return Call("http_get", {Text(server.Url("/loop"))}); }, -1, 302,
         "*redirects", server.Url("/loop"), false},
        {"refused port", [&] { return Call("http_get", {Text(refused)}); }, -1, 0, "*connect", refused,
         false},
    };
    std::vector<int32_t> ids;
    for (const Case& c : cases)
        ids.push_back(Started(c.start()));
    onProgress = [&](int32_t id)
    {
        if (id == ids[0]) ++bigProgress;
        if (id == ids[1]) ++chunkedProgress;
    };
    std::map<int32_t, httpgame::Delivered> seen = Deliver(ids);

    for (size_t i = 0; i < ids.size(); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const httpgame::Delivered& d = seen[ids[i]];
        ASSERT_EQ(d.finals.size(), 1u) << "one final event";
        const asyncgame::AsyncEvent& e = d.finals[0];
        EXPECT_EQ(e.Real("status"), c.status);
        EXPECT_EQ(e.Real("http_status"), c.httpStatus);
        if (c.result.rfind('*', 0) == 0)
            EXPECT_NE(e.Text("result").find(c.result.substr(1)), std::string::npos) << e.Text("result");
        else
        {
            EXPECT_EQ(e.Text("result").size(), c.result.size());
            EXPECT_TRUE(e.Text("result") == c.result) << "the result is exactly the body";
        }
        EXPECT_EQ(e.Text("url"), c.url);
        if (!c.progress)
        {
            EXPECT_TRUE(d.progress.empty()) << "straight to the result";
            continue;
        }
        double last = 0;
        for (const asyncgame::AsyncEvent& p : d.progress)
        {
            EXPECT_GE(p.Real("sizeDownloaded"), last);
            last = p.Real("sizeDownloaded");
            EXPECT_LE(last, static_cast<double>(c.result.size()));
        }
    }

    // The slow bodies report several growing counts, with the announced length or -1 when chunked.
    const httpgame::Delivered& big = seen[ids[0]];
    ASSERT_GE(big.progress.size(), 2u);
    EXPECT_LT(big.progress.front().Real("sizeDownloaded"), big.progress.back().Real("sizeDownloaded"));
    EXPECT_EQ(big.progress.back().Real("contentLength"), static_cast<double>(kHandlerBig.size()));
    ASSERT_FALSE(seen[ids[1]].progress.empty());
    EXPECT_EQ(seen[ids[1]].progress.back().Real("contentLength"), -1);

    // What reached the server: the POST's content type; only the headers the request was given.
    const LocalRequest post = HandlerCaptured(server, "POST", "/echo");
    EXPECT_EQ(post.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "a=1&b=2");
    const LocalRequest put = HandlerCaptured(server, "PUT", "/echo");
    std::set<std::string> names;
    for (const auto& [name, value] : put.headers)
        if (name != "Host" && name != "Content-Length") names.insert(name);
    EXPECT_EQ(names, std::set<std::string>{"X-Given"}) << "a value holding \": \" is not sent";
    EXPECT_EQ(put.Header("X-Given"), "yes");
    EXPECT_EQ(put.body, "payload");

    // The final response's headers; a repeated name keeps its first value.
    const asyncgame::Entries& headers = seen[ids[8]].finals[0].headers;
    auto has = [&](const std::string& name, const std::string& value)
    { return std::find(headers.begin(), headers.end(), std::make_pair(name, value)) != headers.end(); };
    EXPECT_TRUE(has("X-One", "1"));
    EXPECT_TRUE(has("X-Twice", "first"));
    EXPECT_TRUE(has("X-Colon", "a: b"));
    EXPECT_TRUE(has("Content-Length", "1"));
    const asyncgame::Entries& redirected = seen[ids[9]].finals[0].headers;
    EXPECT_EQ(std::count_if(redirected.begin(), redirected.end(),
                            [](const auto& h) { return h.first == "Location"; }),
              0)
        << "the redirect's own headers are not the final response's";
    EXPECT_EQ(HTTPRequestHandler::getInstance().transfersInFlight(), 0);
}

namespace
{
std::vector<std::pair<int32_t, int32_t>> g_handlerTimeouts;
void HandlerRecordTimeout(int32_t id, int32_t seconds)
{
    g_handlerTimeouts.emplace_back(id, seconds);
}
} // namespace

TEST_F(HttpHandler, ASilentServerFailsByTheTimeOutInWholeSeconds)
{
    LocalHttpServer server(HandlerTestRoutes);
    g_handlerTimeouts.clear();
    HTTPRequestHandler::getInstance().setStartObserver(HandlerRecordTimeout);
    struct Case
    {
        double ms;
        int32_t seconds;
    } cases[] = {{1, 1}, {1000, 1}, {1001, 2}};
    std::vector<int32_t> ids;
    for (const Case& c : cases)
    {
        Call("http_set_connect_timeout", {R(c.ms)});
        ids.push_back(Started(Call("http_get", {Text(server.Url("/silent"))})));
    }
    ASSERT_EQ(g_handlerTimeouts.size(), 3u);
    std::map<int32_t, httpgame::Delivered> seen = Deliver(ids, 15);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        SCOPED_TRACE(cases[i].ms);
        EXPECT_EQ(g_handlerTimeouts[i], std::make_pair(ids[i], cases[i].seconds))
            << "the seconds handed over";
        ASSERT_EQ(seen[ids[i]].finals.size(), 1u);
        const asyncgame::AsyncEvent& e = seen[ids[i]].finals[0];
        EXPECT_EQ(e.Real("status"), -1);
        EXPECT_EQ(e.Real("http_status"), 0);
        EXPECT_FALSE(e.Text("result").empty()) << "libcurl's text";
    }
}

TEST_F(HttpHandler, HttpsTrustsTheSystemStoreAndTheExtraCAFileOnly)
{
    const testcert::Identity ca = testcert::MakeCA("Quillfire Test CA");
    const testcert::Identity selfSigned = testcert::MakeSelfSigned("127.0.0.1", {"IP:127.0.0.1"});
    const testcert::Identity good = testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"});
    const testcert::Identity otherHost = testcert::MakeLeaf(ca, "other.test", {"DNS:other.test"});
    TempDir dir;
    const std::string caFile = dir.File("ca.pem");
    std::ofstream(caFile) << testcert::CertPem(ca.cert.get());

    struct Case
    {
        const char* what;
        const testcert::Identity* server;
        bool extraCA;
        double status;
    } cases[] = {
        {"self-signed", &selfSigned, true, -1},
        {"signed by the test CA, without the setting", &good, false, -1},
        {"signed by the test CA, for 127.0.0.1", &good, true, 0},
        {"signed by the test CA, for another host", &otherHost, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LocalHttpServer server(HandlerTestRoutes, c.server);
        Network_SetExtraCAFile(c.extraCA ? caFile.c_str() : nullptr);
        const int32_t id = Started(Call("http_get", {Text(server.Url("/short"))}));
        std::map<int32_t, httpgame::Delivered> seen = Deliver({id});
        ASSERT_EQ(seen[id].finals.size(), 1u);
        const asyncgame::AsyncEvent& e = seen[id].finals[0];
        EXPECT_EQ(e.Real("status"), c.status) << e.Text("result");
        if (c.status == 0)
        {
            EXPECT_EQ(e.Text("result"), "hello");
        }
        else
        {
            EXPECT_EQ(e.Real("http_status"), 0);
        }
    }
}

TEST_F(HttpHandler, AnUnsafeMethodIsRefusedAndNothingIsSent)
{
    LocalHttpServer server(HandlerTestRoutes);
    const int32_t map = Ext_DsMapCreate();
    const int32_t id = Started(
        Call("http_request", {Text(server.Url("/echo")), Text("GET /x HTTP/1.1\r\nX:"), R(map), Text("")}));
    std::map<int32_t, httpgame::Delivered> seen = Deliver({id});
    ASSERT_EQ(seen[id].finals.size(), 1u);
    EXPECT_EQ(seen[id].finals[0].Real("status"), -1);
    EXPECT_EQ(seen[id].finals[0].Text("result"), "Invalid HTTP method");
    EXPECT_TRUE(server.Requests().empty());
}
