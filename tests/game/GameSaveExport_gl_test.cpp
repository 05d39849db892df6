// The save export in the running game against HTTPS servers the tests start on 127.0.0.1 (certificates
// signed by a test CA given to the HTTP layer): the request, the download page opened for a valid
// token, the refused replies, the certificate check, the host setting, the export objects' lives,
// and the debug label's pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "App/EAGLView.h"
#include "App/OS_Device.h"
#include "GLTest.h"
#include "GameFixture.h"
#include "LocalHttpServer.h"
#include "Networking/Networking.h"
#include "Networking/Networking_TLS.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Tables.h"
#include "TestCertificates.h"
#include "host/Frame.h"
#include "host/Log.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

constexpr const char* kExportPath = "/games/rotodiscs/exportsave/save_data.php";
constexpr const char* kDownloadPath = "/games/rotodiscs/exportsave/download_save.php";
// Twenty characters of letters, digits and an underscore: a reply the export accepts. The refusal
// test spoils such a text by one property at a time.
constexpr const char* kToken = "tok_0123456789abcdef";

// The URL observer is a lambda without captures and can hold no state of its own, so the opened
// URLs gather in this one list. It outlives each game; ExportGame empties it at construction, and
// a test that reuses one game has to empty it itself.
std::vector<std::string>& ExportOpened()
{
    static std::vector<std::string> opened;
    return opened;
}

// Counts lines, not occurrences: a line that holds `part` twice counts once. The search is
// case-sensitive, which the callers use to tell "save" from "Save export".
int32_t ExportLinesWith(const std::string& text, const std::string& part)
{
    int32_t count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(part) != std::string::npos) ++count;
    return count;
}

// The test CA, a server certificate it signed for 127.0.0.1, and the CA file the HTTP layer trusts
// while the scope lives.
struct ExportTrust
{
    // The order of the members matters: `ca` is initialised before `leaf`, which it signs.
    testcert::Identity ca = testcert::MakeCA("Quillfire Export Test CA");
    testcert::Identity leaf = testcert::MakeLeaf(ca, "127.0.0.1", {"IP:127.0.0.1"});
    TempDir dir;
    ExportTrust()
    {
        // The stream is a temporary that is closed at the end of this statement, so the whole
        // certificate is on disk before the next line hands out the path.
        std::ofstream(dir.File("ca.pem")) << testcert::CertPem(ca.cert.get());
        Network_SetExtraCAFile(dir.File("ca.pem").c_str());
    }
    // Runs before the members are destroyed, so the HTTP layer drops the path while the directory
    // still exists. The setting is shared by the process and would otherwise reach the next test.
    ~ExportTrust() { Network_SetExtraCAFile(nullptr); }
};

// The game with the export host set to `host`; url_open is recorded, no browser starts.
struct ExportGame
{
    gamefixture::Game game;
    // The host goes in as an option of the game's assets, before the start-up, so each host needs
    // a game of its own.
    explicit ExportGame(const std::string& host) : game(Assets(host))
    {
        // EXPECT and not ASSERT, because a constructor cannot use the fatal form, which returns
        // from the function.
        EXPECT_TRUE(game.Ready()) << game.BootText();
        // The start-up's own asynchronous events (and their maps) are delivered first.
        game.Frames(5);
        ExportOpened().clear();
        OS_SetOpenURLObserver([](const char* url) { ExportOpened().emplace_back(url); });
    }
    ~ExportGame() { OS_SetOpenURLObserver(nullptr); }
    static content::TestAssets Assets(const std::string& host)
    {
        content::TestAssets extra;
        // Section, key and value of one option.
        extra.options.push_back({"GameSettings", "export_host", host});
        return extra;
    }

    qfl::EventFrame& f() { return game.Call().frame; }
    void Export() { f().Call(game::qfl_Script_export_save_data_to_server); }
    // An export object exists from Export until its reply is handled. The tests compare with a
    // count taken beforehand: back at that count means the export has ended.
    int32_t Instances()
    {
        return Number(f().Call(game::fn::instance_number, game::obj::o_ExportSaveDataToServer.Ref()));
    }
    QFLObject* Instance(int32_t i)
    {
        return qfl::ToObject(
            f().Call(game::fn::instance_find, game::obj::o_ExportSaveDataToServer.Ref(), qfl::Real(i)));
    }
    // Only the returned number is used. Equal values before and after an export show that no map
    // of the request or of the reply was left behind.
    static int32_t Maps()
    {
        int32_t highest = -1, count = 0;
        return DS_MapStats(&highest, &count);
    }
    // Frames a millisecond apart until `done` answers true or 20 s pass.
    bool RunUntil(const std::function<bool()>& done)
    {
        // The condition is asked before the clock and before the first frame, so one that already
        // holds runs no frame. The pause in each round gives the server time to work between
        // frames.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > until) return false;
            game.Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // An event-62 map as the HTTP layer posts it, delivered at the next asynchronous phase.
    static void PostReply(double id, double status, const char* result)
    {
        // Each entry is a name, a number and a text; the numeric ones pass no text. The HTTP
        // status is fixed at 200, so a posted map can be turned down only for its id, its status
        // or its result.
        AsyncEvent_PostMap(DsMap_CreateFromTriples(4, "id", id, nullptr, "status", status, nullptr,
                                                   "http_status", 200.0, nullptr, "result", 0.0, result),
                           62);
    }
};

// Stands for a server that takes the connection and closes it without a reply.
LocalResponse ExportClosed()
{
    LocalResponse response;
    response.closeUnanswered = true;
    return response;
}

// Serves both as the export host setting and as the host part of the expected URLs.
std::string HostOf(const LocalHttpServer& server)
{
    return "127.0.0.1:" + std::to_string(server.Port());
}
} // namespace

TEST(GameSaveExport, TheRecordIsPostedWholeAndItsTokenOpensTheDownloadPage)
{
    // Declared before the server, which is given a pointer to the leaf certificate, and before the
    // game. Destruction runs in reverse, so game and server are gone before the trust ends.
    ExportTrust trust;
    LocalHttpServer server(
        [](const LocalRequest&) {
            return LocalResponse{200, "OK", {}, kToken};
        },
        &trust.leaf);
    ExportGame g(HostOf(server));
    // A maximal record: every list holds its whole table.
    const RValue saveData = qfl::Global(game::glob::saveData);
    // The number is the last index, not the length: 45 fills a list with 0 to 45, which is 46
    // entries.
    const std::pair<const char*, int> lists[] = {
        {"unlockedCharacters", 45}, {"unlockedRotodiscs", 46}, {"unlockedBackgrounds", 24},
        {"excludedCharacters", 45}, {"excludedRotodiscs", 46}, {"excludedPremiumBackgrounds", 24}};
    for (const auto& [member, last] : lists)
    {
        RValue entries = Builtin("array_create", {qfl::Real(0)});
        for (int i = 0; i <= last; ++i)
            Builtin("array_push", {entries, RValue::MakeInt64(i)});
        Builtin("variable_struct_set", {saveData, qfl::Text(member), entries});
    }
    // Taken before the export from the same struct, so the body received can be compared with it
    // as a whole.
    const std::string body = gamefixture::TextOfValue(Builtin("json_stringify", {saveData}));
    const int32_t instances = g.Instances(), maps = ExportGame::Maps();
    // Both captures start before the export, so that a token printed at any step of it would be
    // found.
    host::LogCollector log;
    ConsoleCapture console;
    g.Export();
    EXPECT_EQ(g.Instances(), instances + 1);
    ASSERT_TRUE(g.RunUntil([&] { return g.Instances() == instances; })) << log.Text();

    const std::vector<LocalRequest> requests = server.Requests();
    // Fatal, because the lines below index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, kExportPath);
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].body, body) << "the record's text, byte for byte";
    // Keeps the comparison above from passing on a record that is nearly empty.
    EXPECT_GT(body.size(), 1000u);
    EXPECT_EQ(ExportOpened(),
              std::vector<std::string>{"https://" + HostOf(server) + kDownloadPath + "?token=" + kToken});
    // The token is the credential that fetches the save: the console shows the page without it.
    EXPECT_TRUE(log.Contains("Opening URL https://" + HostOf(server) + kDownloadPath)) << log.Text();
    EXPECT_FALSE(log.Contains(kToken)) << log.Text();
    EXPECT_EQ(console.Text().find(kToken), std::string::npos) << console.Text();
    EXPECT_EQ(ExportGame::Maps(), maps);
}

TEST(GameSaveExport, EachExportHandlesOnlyItsOwnReplyAndOutlivesARoomChange)
{
    ExportTrust trust;
    // The first request is answered at once, the second once the test lets it go (at most 15 s
    // later): however slowly the frames run, it is still waiting while the first is handled.
    std::atomic<int> answered{0};
    // Shared between the server's handler and the test, hence atomic. Both variables are declared
    // before the server so that they outlive the handler that refers to them.
    std::atomic<bool> releaseSecond{false};
    LocalHttpServer server(
        [&](const LocalRequest&)
        {
            // The old value numbers the requests: 0 gets the first token and skips the wait below,
            // a later one gets the second token and is held.
            const int n = answered.fetch_add(1);
            LocalResponse r{200, "OK", {}, n == 0 ? "tok_first_0123456789" : "tok_second_0123456789"};
            // 3000 waits of 5 ms make 15 s, less than the 20 s of RunUntil. The bound also lets
            // the handler end when a failed ASSERT leaves the test before the release.
            for (int waited = 0; n > 0 && !releaseSecond.load() && waited < 3000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return r;
        },
        &trust.leaf);
    ExportGame g(HostOf(server));
    const int32_t instances = g.Instances(), maps = ExportGame::Maps();
    g.Export();
    // The second export starts only once the server has the first request; otherwise the two could
    // arrive in either order and swap their tokens.
    ASSERT_TRUE(g.RunUntil([&] { return answered.load() == 1; }));
    g.Export();
    ASSERT_EQ(g.Instances(), instances + 2);
    // The ids are read while both objects exist; the second one is used below to post maps by
    // hand.
    const double first = Real(qfl::Get(g.Instance(0), game::var::mRequestID));
    const double second = Real(qfl::Get(g.Instance(1), game::var::mRequestID));
    EXPECT_NE(first, second);
    ASSERT_TRUE(g.RunUntil([&] { return ExportOpened().size() == 1; }));
    EXPECT_EQ(ExportOpened()[0], "https://" + HostOf(server) + kDownloadPath + "?token=tok_first_0123456789");
    ASSERT_EQ(g.Instances(), instances + 1) << "the first export ended, the second waits";

    // A reply for another request, and a progress map of its own, change nothing and print nothing.
    host::LogCollector log;
    // A complete, successful reply with a well-formed token, so nothing but the foreign id can
    // keep it from opening a page.
    ExportGame::PostReply(second + 1000, 0, "tok_other_0123456789");
    // The right id, but status 1 and no result: the export has to go on waiting.
    ExportGame::PostReply(second, 1, "");
    // The posted maps are delivered in these frames; without them the checks below would prove
    // nothing.
    g.game.Frames(2);
    EXPECT_TRUE(ExportOpened().size() == 1);
    EXPECT_EQ(g.Instances(), instances + 1);
    EXPECT_EQ(ExportLinesWith(log.Text(), "save"), 0) << log.Text();

    // A room change before the reply keeps the export, and the reply is still handled.
    Builtin("room_goto", {game::rm::menu.Ref()});
    g.game.Frames(3);
    // Confirms that the room did change; otherwise the surviving instance would say nothing.
    EXPECT_EQ(Run_RoomIndex, game::rm::menu.index);
    EXPECT_EQ(g.Instances(), instances + 1);
    releaseSecond = true;
    ASSERT_TRUE(g.RunUntil([&] { return g.Instances() == instances; }));
    EXPECT_EQ(ExportOpened(),
              (std::vector<std::string>{
                  "https://" + HostOf(server) + kDownloadPath + "?token=tok_first_0123456789",
                  "https://" + HostOf(server) + kDownloadPath + "?token=tok_second_0123456789"}));
    // Covers the two maps posted by hand as well as those of the real requests.
    EXPECT_EQ(ExportGame::Maps(), maps);
}

TEST(GameSaveExport, ARefusedReplyPrintsOneLineAndOpensNothing)
{
    ExportTrust trust;
    // One server answers all the cases. The test swaps this reply between exports while the
    // handler may read it, so both sides take the mutex.
    LocalResponse answer;
    std::mutex answerMutex;
    LocalHttpServer server(
        [&](const LocalRequest&)
        {
            std::lock_guard<std::mutex> lock(answerMutex);
            return answer;
        },
        &trust.leaf);
    ExportGame g(HostOf(server));
    const std::string notToken = "The save export failed: the server's reply is not a download token.";
    // The 404 carries a token that would be accepted with status 200, so the status alone must
    // refuse it. The bodies sent with 200 each break one rule; 15 and 129 characters are too short
    // and too long, where kToken's 20 pass.
    const struct
    {
        const char* what;
        LocalResponse response;
        std::string line;
    } cases[] = {
        {"500 with an HTML page",
         {500,
          "Internal Server Error",
          {{"Content-Type", "text/html"}},
          "<html>" + std::string(kToken) + "</html>"},
         "The save export failed: the server answered with HTTP status 500."},
        {"404",
         {404, "Not Found", {}, kToken},
         "The save export failed: the server answered with HTTP status 404."},
        {"a query of its own", {200, "OK", {}, "a&b=c"}, notToken},
        {"a fragment", {200, "OK", {}, "tok_0123456789#frag"}, notToken},
        {"a CR LF inside", {200, "OK", {}, "tok_01234\r\n56789abcdef"}, notToken},
        {"a space inside", {200, "OK", {}, "tok_01234 56789abcdef"}, notToken},
        {"15 characters", {200, "OK", {}, "tok_0123456789a"}, notToken},
        {"129 characters", {200, "OK", {}, std::string(129, 'a')}, notToken},
        {"the connection closed unanswered", ExportClosed(), "Failed to upload save data."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        {
            // The inner block frees the mutex before any frame runs. Held longer, it would block
            // the handler and the export would get no reply.
            std::lock_guard<std::mutex> lock(answerMutex);
            answer = c.response;
        }
        const int32_t instances = g.Instances(), maps = ExportGame::Maps();
        ExportOpened().clear();
        host::LogCollector log;
        g.Export();
        ASSERT_TRUE(g.RunUntil([&] { return g.Instances() == instances; }));
        EXPECT_EQ(ExportLinesWith(log.Text(), c.line), 1) << log.Text();
        // "save data" occurs in the upload failure but not in the other messages, so this shows
        // that a refusal by status or content does not also print the upload line.
        EXPECT_EQ(ExportLinesWith(log.Text(), "save data"), c.line == "Failed to upload save data." ? 1 : 0)
            << log.Text();
        EXPECT_TRUE(ExportOpened().empty());
        EXPECT_FALSE(log.Contains("Opening URL")) << log.Text();
        EXPECT_EQ(ExportGame::Maps(), maps);
    }
}

TEST(GameSaveExport, AServerOutsideTheTrustedCAsIsNeverSentTheRecord)
{
    ExportTrust trust;
    // The certificate names the right address, so only its missing link to the test CA can make
    // the check fail.
    const testcert::Identity selfSigned = testcert::MakeSelfSigned("127.0.0.1", {"IP:127.0.0.1"});
    // The server would answer with a good token, so a connection that got past the check would
    // show up as an opened page and a recorded request.
    LocalHttpServer server(
        [](const LocalRequest&) {
            return LocalResponse{200, "OK", {}, kToken};
        },
        &selfSigned);
    ExportGame g(HostOf(server));
    const int32_t instances = g.Instances();
    host::LogCollector log;
    g.Export();
    ASSERT_TRUE(g.RunUntil([&] { return g.Instances() == instances; }));
    EXPECT_EQ(ExportLinesWith(log.Text(), "Failed to upload save data."), 1) << log.Text();
    EXPECT_TRUE(ExportOpened().empty());
    EXPECT_TRUE(server.Requests().empty()) << "the server read no request";
}

TEST(GameSaveExport, TheExportHostIsABareHostWithAnOptionalPortOrTheExportIsOff)
{
    // A plain-HTTP server that no refused setting may reach.
    LocalHttpServer plain([](const LocalRequest&) { return LocalResponse{200, "OK", {}, kToken}; });
    const std::string port = std::to_string(plain.Port());
    // For the refused forms the text is only the start of the message, which is enough because the
    // lines are searched for a part.
    const struct
    {
        std::string host;
        const char* line;
    } settings[] = {
        {"", "Save export is off: no export host is set."},
        {"http://127.0.0.1:" + port, "Save export is off: the export host is not"},
        {"127.0.0.1/x", "Save export is off: the export host is not"},
        {"user@127.0.0.1", "Save export is off: the export host is not"},
        {"a b", "Save export is off: the export host is not"},
        {"127.0.0.1:" + port + "\r\nX: y", "Save export is off: the export host is not"},
    };
    for (const auto& s : settings)
    {
        SCOPED_TRACE("\"" + s.host + "\"");
        ExportGame g(s.host);
        const int32_t instances = g.Instances();
        host::LogCollector log;
        g.Export();
        g.game.Frames(2);
        EXPECT_EQ(ExportLinesWith(log.Text(), s.line), 1) << log.Text();
        // The wider search shows that the line matched above is the only one about the export
        // being off.
        EXPECT_EQ(ExportLinesWith(log.Text(), "Save export"), 1) << log.Text();
        EXPECT_EQ(g.Instances(), instances) << "nothing waits for a reply";
        EXPECT_TRUE(ExportOpened().empty());
        // The check takes the host as an argument and does not depend on the setting, so running
        // it in one of the games is enough.
        if (s.host.empty())
        {
            // The check itself, on host forms a setting may hold.
            const struct
            {
                const char* host;
                bool valid;
            } forms[] = {
                {"localhost", true},
                {"127.0.0.1:8443", true},
                {"export-1.example.test", true},
                {"a:65535", true},
                {"-a", false},
                {"a-", false},
                {"a..b", false},
                {".a", false},
                {"a.", false},
                {":80", false},
                {"a:", false},
                {"a:0", false},
                {"a:65536", false},
                {"a:123456", false},
                {"[::1]:80", false},
                {"a:80:81", false},
                {"a_b", false},
                {"a\tb", false},
            };
            // The forms mark the limits: port 65535 passes while 0, 65536 and an empty port fail,
            // and a hyphen may stand inside a label but not at either end.
            for (const auto& form : forms)
                EXPECT_EQ(
                    qfl::Truth(g.f().Call(game::qfl_Script_export_save_host_is_valid, qfl::Text(form.host))),
                    form.valid)
                    << form.host;
        }
    }
    // Counts connections rather than requests, so even one opened and dropped without a request
    // would fail.
    EXPECT_EQ(plain.ConnectionsAccepted(), 0);
}

TEST(GameSaveExport, TheRestorationLabelDrawsRedAtTheTopLeftBelowTheOffset)
{
    ExportGame g("");
    g.game.LeaveSplash();
    // A 180 x 400 view: the design band's offset is 40.
    const RValue camera = qfl::GetBuiltin(g_pGlobal, game::builtin::view_camera, 0);
    Builtin("camera_set_view_size", {camera, qfl::Real(180), qfl::Real(400)});
    Builtin("camera_set_view_pos", {camera, qfl::Real(0), qfl::Real(0)});
    // Fatal, because the label's box below is worked out from this offset.
    ASSERT_EQ(Real(g.f().Call(game::qfl_Script_get_offset_y)), 40);
    Builtin("display_set_gui_size", {qfl::Real(180), qfl::Real(400)});
    host::FrameCapture capture;
    EAGLView_Get()->AddSink(&capture);
    // Counts the red pixels inside the half-open box or, with `inside` false, outside it. An empty
    // box with false therefore searches the whole frame.
    auto redPixels =
        [](const host::FrameImage& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool inside)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < frame.height; ++y)
            for (int32_t x = 0; x < frame.width; ++x)
            {
                const bool in = x >= x0 && x < x1 && y >= y0 && y < y1;
                // An exact match on opaque pure red; blended pixels at a glyph's edge do not
                // count.
                if (in == inside && frame.Pixel(x, y) == 0xFF0000FFu) ++n;
            }
        return n;
    };
    g.game.Frames(2);
    const host::FrameImage before = capture.Last();
    ASSERT_GT(before.width, 0);
    EXPECT_EQ(redPixels(before, 0, 0, 0, 0, false), 0) << "no red before the label";

    g.f().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0),
               game::obj::o_SaveDataRestoration.Ref());
    Builtin("display_set_gui_size", {qfl::Real(180), qfl::Real(400)});
    g.game.Frames(2);
    const host::FrameImage frame = capture.Last();
    // The capture is a local object, so it is taken off the view before it goes out of scope.
    EAGLView_Get()->RemoveSink(&capture);
    GLTest_WritePng(frame, "debug-restore");
    // The label's box: 13 characters of 6 x 10 GUI units at (0, 40), in the frame's pixels.
    const double sx = frame.width / 180.0, sy = frame.height / 400.0;
    // The added 1 takes in a partly covered last pixel. In a frame of 360 x 800 both scales are 2:
    // x1 is 78 * 2 + 1 = 157, y0 is 80 and y1 is 101.
    const int32_t x1 = static_cast<int32_t>(13 * 6 * sx + 1), y0 = static_cast<int32_t>(40 * sy);
    const int32_t y1 = static_cast<int32_t>(50 * sy + 1);
    EXPECT_GT(redPixels(frame, 0, y0, x1, y1, true), 20) << "the glyphs, in red (255, 0, 0)";
    EXPECT_EQ(redPixels(frame, 0, y0, x1, y1, false), 0) << "nothing red outside the label's box";
}
