// The engine's main program, run as a subprocess.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "TempDir.h"

namespace
{
struct RunResult
{
    int status = -1;
    std::string output;
};

RunResult RunRunner(const std::string& args)
{
    RunResult r;
    std::string cmd = std::string(QF_RUNNER_PATH) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}
} // namespace

TEST(Runner, WithoutAGameFilePrintsTheBannerAndFailsWithStatus1)
{
    TempDir bundle;
    RunResult r = RunRunner("--bundle " + bundle.Path() + " --save " + bundle.File("save"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("iPad Runner V0.1"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CommandLine: -game \"" + bundle.Path() + "/games/game.ios\""), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("MemoryManager allocated: "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Unable to find game!!: " + bundle.Path() + "/games/game.ios"), std::string::npos)
        << r.output;
}

TEST(Runner, AFolderSwitchWithoutItsValueIsRejected)
{
    RunResult r = RunRunner("--bundle");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--bundle needs a folder"), std::string::npos) << r.output;
}

TEST(Runner, ABundlePathWithBlanksAndQuotesArrivesWhole)
{
    TempDir root;
    const std::string bundle = root.File("my \"quoted\" bundle -debug");
    RunResult r = RunRunner("--bundle '" + bundle + "' --save " + root.File("save"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("Unable to find game!!: " + bundle + "/games/game.ios"), std::string::npos)
        << r.output;
}
