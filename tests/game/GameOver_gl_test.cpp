// The game over screen in the running game: the booking of a round into the save data and save.dat
// (per mode, best score and confetti, sudden deaths, tickets in tenths, cheats, score 0), the score
// report on the bus, and the release of both option lists on exit. The screen is pushed over a
// stand-in play state; bus messages are drained from the game manager's queue as posted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GLTest.h"
#include "GameFixture.h"
#include "PlayerField.h"
#include "SteadyFrameTime.h"
#include "Support/DS_Tables.h"
#include "host/Folders.h"

namespace
{
using gamefixture::Builtin;
using gamefixture::Number;
using gamefixture::Real;

QFLObject* OverSave()
{
    return qfl::ToObject(qfl::Global(game::glob::saveData));
}
void OverSet(const qfl::MemberName& field, double value)
{
    qfl::Set(OverSave(), field, qfl::Real(value));
}
double OverField(const qfl::MemberName& field)
{
    return Real(qfl::Get(OverSave(), field));
}
std::string OverSavePath()
{
    return host::Folders_Get(host::Folder::Save) + "/save.dat";
}
// The save file's record, parsed (undefined when there is no file).
RValue OverSavedRecord()
{
    std::ifstream in(OverSavePath(), std::ios::binary);
    if (!in) return qfl::Undefined();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Builtin("json_parse", {qfl::Text(text.c_str())});
}

// A game left in the play room with an empty stack but for a stand-in play state that does not
// block, and the sound managers recording.
struct OverGame
{
    SteadyFrameTime steady{16'667};
    gamefixture::Game game;
    RValue play;

    OverGame()
    {
        if (!game.Ready()) return;
        game.LeaveSplash();
        game.RecordManagers();
        play = game.State("Play", false);
        F().CallMember(Manager(), game::var::ChangeState, play);
        Drain();
    }
    bool Ready() const { return game.Ready(); }
    static RValue Manager() { return qfl::Global(game::glob::gameStateManager); }
    qfl::Frame& F() { return game.Call().frame; }
    // Pushes a new game over screen for a round of `mode` with `score`, `jumps` and `sudden`.
    RValue Push(double score, double jumps, bool sudden, const RValue& mode)
    {
        const RValue over = game.Keep(F().New(game::cls::GameOverState, qfl::Real(score), qfl::Real(jumps),
                                              qfl::Bool(sudden), qfl::Undefined(), qfl::Undefined(),
                                              qfl::Undefined(), mode));
        F().CallMember(Manager(), game::var::PushState, over);
        return over;
    }
    // The messages posted since the last drain, as "evt" or "evt{name=value ...}", members sorted by name.
    std::vector<std::string> Drain()
    {
        std::vector<std::string> out;
        const RValue manager = F().Call(game::fn::instance_find, game::obj::o_GameManager.Ref(), qfl::Real(0));
        const RValue queue = qfl::Get(qfl::Get(manager, game::var::mMessageBus), game::var::mEventQueue);
        while (!qfl::Truth(F().Call(game::fn::ds_queue_empty, queue)))
        {
            const RValue message = F().Call(game::fn::ds_queue_dequeue, queue);
            std::string line = std::to_string(Number(qfl::Get(message, game::var::evt)));
            const RValue parameters = qfl::Get(message, game::var::parameters);
            if (qfl::Truth(Builtin("is_struct", {parameters})))
            {
                const RValue names = Builtin("variable_struct_get_names", {parameters});
                std::vector<std::string> members;
                for (int32_t i = 0; i < Number(Builtin("array_length", {names})); ++i)
                {
                    const std::string name = gamefixture::TextOfValue(Builtin("array_get", {names, qfl::Real(i)}));
                    members.push_back(name + "=" + gamefixture::TextOfValue(gamefixture::Member(parameters, name.c_str())));
                }
                std::sort(members.begin(), members.end());
                for (const std::string& m : members)
                    line += (&m == &members.front() ? "{" : " ") + m;
                line += "}";
            }
            out.push_back(line);
        }
        return out;
    }
    std::string Stack()
    {
        std::string text;
        for (const std::string& name : game.Stack(Manager()))
            text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    }
};

std::vector<std::string> OverWithEvent(const std::vector<std::string>& lines, const std::string& evt)
{
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (line.rfind(evt, 0) == 0 && (line.size() == evt.size() || line[evt.size()] == '{')) out.push_back(line);
    return out;
}
} // namespace

// The booking of a round, one case per row: the mode's rotodiscs, rounds, best score and sudden
// deaths, the confetti of a new best of 5 or more, the tickets kept to tenths, the score report
// (none for 0 or with cheats on) and the save file (rewritten unless cheats are on).
TEST(GameOver, BooksTheRoundIntoTheSaveData)
{
    struct Case
    {
        const char* what;
        int mode;
        double score, jumps;
        bool sudden, cheats;
        double best, tickets;
        // Expected: the best afterwards, confetti, the tickets (-1: the reward of the day, which
        // a dated event may scale), the report, a file written.
        double bestAfter;
        bool confetti;
        double ticketsAfter;
        const char* report;
        bool written;
    };
    const Case cases[] = {
        {"classic 12 over 10", 0, 12, 7, false, false, 10, 0, 12, true, 1.2, "62{gameScore=12 mode=0}", true},
        {"equal score", 0, 10, 3, false, false, 10, 0, 10, false, 1, "62{gameScore=10 mode=0}", true},
        {"new best 3", 0, 3, 1, false, false, 0, 0, 3, false, 0.3, "62{gameScore=3 mode=0}", true},
        {"classic sudden death", 0, 8, 2, true, false, 20, 0, 20, false, 0.8, "62{gameScore=8 mode=0}", true},
        {"phantom new best", 1, 30, 9, true, false, 29, 0, 30, true, -1, "62{gameScore=30 mode=1}", true},
        {"barrage sudden death", 2, 7, 4, true, false, 10, 0, 10, false, 0.7, "62{gameScore=7 mode=2}", true},
        {"tickets 10.3 + 2.4", 0, 24, 5, false, false, 100, 10.3, 100, false, 12.7, "62{gameScore=24 mode=0}", true},
        {"reward 0", 0, 0, 0, false, false, 100, 10.3, 100, false, 10.3, "", true},
        {"cheats on", 0, 15, 5, false, true, 10, 0, 15, true, 1.5, "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        OverGame g;
        ASSERT_TRUE(g.Ready());
        struct Fields
        {
            const qfl::MemberName *rotos, *deaths, *best;
        };
        const Fields modes[] = {{&game::var::totalRotos, &game::var::totalDeaths, &game::var::highscore},
                                {&game::var::phantomTotalRotos, &game::var::phantomTotalDeaths, &game::var::phantomHighscore},
                                {&game::var::barrageTotalRotos, &game::var::barrageTotalDeaths, &game::var::barrageHighscore}};
        const Fields& f = modes[c.mode];
        OverSet(*f.rotos, 100);
        OverSet(*f.deaths, 4);
        OverSet(*f.best, c.best);
        OverSet(game::var::tickets, c.tickets);
        OverSet(game::var::suddenDeathCount, 2);
        OverSet(game::var::phantomSuddenDeathCount, 3);
        if (c.cheats) g.F().Call(game::qfl_Script_instance_create, qfl::Real(0), qfl::Real(0), game::obj::o_ArcadeCheats.Ref());
        std::filesystem::remove(OverSavePath());

        const RValue over = g.Push(c.score, c.jumps, c.sudden, qfl::Real(c.mode));
        const std::vector<std::string> posted = g.Drain();

        EXPECT_EQ(OverField(*f.rotos), 100 + c.jumps);
        EXPECT_EQ(OverField(*f.deaths), 5);
        EXPECT_EQ(OverField(*f.best), c.bestAfter);
        const double reward = Real(g.F().Call(game::qfl_Script_get_rewarded_tickets, qfl::Real(c.score), qfl::Real(c.mode)));
        EXPECT_NEAR(OverField(game::var::tickets), c.ticketsAfter >= 0 ? c.ticketsAfter : std::round(reward * 10) / 10, 1e-9);
        EXPECT_EQ(OverField(game::var::suddenDeathCount), c.sudden && c.mode == 0 ? 3 : 2);
        EXPECT_EQ(OverField(game::var::phantomSuddenDeathCount), c.sudden && c.mode == 1 ? 4 : 3);
        EXPECT_EQ(!qfl::IsUndefined(qfl::Get(over, game::var::mConfettiRenderer)), c.confetti);
        const std::vector<std::string> reports = OverWithEvent(posted, "62");
        EXPECT_EQ(reports, c.report[0] != 0 ? std::vector<std::string>{c.report} : std::vector<std::string>{});

        const RValue saved = OverSavedRecord();
        ASSERT_EQ(!qfl::IsUndefined(saved), c.written);
        if (!c.written) continue;
        for (const qfl::MemberName* field : {f.rotos, f.deaths, f.best, static_cast<const qfl::MemberName*>(&game::var::tickets)})
            EXPECT_NEAR(Real(qfl::Get(saved, *field)), OverField(*field), 1e-9) << "save.dat as booked";
    }
}

// A mode outside 0..2 books no statistics but still earns its tickets and saves.
TEST(GameOver, AnUnknownModeBooksOnlyTheTickets)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    OverSet(game::var::totalDeaths, 4);
    OverSet(game::var::tickets, 1);
    std::filesystem::remove(OverSavePath());
    g.Push(20, 3, false, qfl::Real(5));
    EXPECT_EQ(OverField(game::var::totalDeaths), 4);
    EXPECT_NEAR(OverField(game::var::tickets), 3, 1e-9);
    EXPECT_TRUE(std::filesystem::exists(OverSavePath()));
}

// Exit releases both option lists: after 100 game overs the count of lists is back where it was.
TEST(GameOver, ExitReleasesBothOptionLists)
{
    OverGame g;
    ASSERT_TRUE(g.Ready());
    auto lists = []
    {
        int32_t highest = 0, count = 0;
        return DS_ListStats(&highest, &count);
    };
    g.Push(1, 0, false, qfl::Real(0));
    g.F().CallMember(OverGame::Manager(), game::var::PopState);
    const int before = lists();
    for (int i = 0; i < 100; ++i)
    {
        g.Push(1, 0, false, qfl::Real(0));
        g.F().CallMember(OverGame::Manager(), game::var::PopState);
    }
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(g.Stack(), "[GameState]");
}
