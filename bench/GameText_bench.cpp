// The game's text manager: Load of a generated text table of 2,000 keys in 12 locales, and 10,000
// get_text lookups, beside a C++ reader that fills 12 std::unordered_map from the same file (the
// same steps: the header skipped, trailing white space trimmed, "\n" made a line feed, the fields
// split at "|") and makes the same lookups on the current locale's map. The game is the generated
// bundle started in this process, headless on EGL's surfaceless platform and on the test clock.
// Prints µs per load and ns per lookup of both and the ratios (aims: load at most 10, lookup at
// most 5).
// Beside it, a menu of 8 options drawn through draw_outline_text_localized in locale 0 (English:
// 9 text draws an option) and locale 9 (Japanese: 81), against the same number of direct
// draw_text_transformed_color calls with the same texts, font and alignment; one menu is drawn a
// frame, the frames running outside the timing. Prints the text draws and ms of a menu on both
// sides and the ratio per text draw (aim: at most 1.3).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchGame.h"
#include "Game.h"
#include "host/Folders.h"

namespace
{
constexpr int kKeys = 2000, kLocales = 12, kLookups = 10000;
const char* const kTableName = "bench_text.csv";

// The table: the header, then per key a row of 12 texts; every tenth text holds a "\n" and the
// last column of every seventh row trailing spaces.
std::string TextTable()
{
    std::string text = "|en|br|de|es|fr|it|ru|cn|tw|jp|kr|vi\n";
    for (int k = 0; k < kKeys; ++k)
    {
        text += "key_" + std::to_string(k);
        for (int l = 0; l < kLocales; ++l)
        {
            text += "|text " + std::to_string(k) + " in locale " + std::to_string(l);
            if ((k + l) % 10 == 0) text += "\\nsecond line";
        }
        if (k % 7 == 0) text += "   ";
        text += "\n";
    }
    return text;
}

// The C++ reader of the same file.
struct PeerTable
{
    std::array<std::unordered_map<std::string, std::string>, kLocales> maps;

    void Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line))
        {
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
                line.pop_back();
            for (size_t at = line.find("\\n"); at != std::string::npos; at = line.find("\\n", at + 1))
                line.replace(at, 2, "\n");
            std::vector<std::string> fields;
            size_t start = 0;
            while (true)
            {
                const size_t bar = line.find('|', start);
                fields.push_back(
                    line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
                if (bar == std::string::npos) break;
                start = bar + 1;
            }
            if (line.empty()) continue;
            for (int l = 0; l < kLocales; ++l)
                maps[l][fields[0]] = l + 1 < static_cast<int>(fields.size()) ? fields[l + 1] : std::string();
        }
    }
};

class TextGame : public BenchGame
{
  public:
    TextGame() : BenchGame(4)
    {
        if (!Started()) return;
        m_path = host::Folders_Get(host::Folder::Save) + kTableName;
        std::ofstream(m_path, std::ios::binary) << TextTable();
        for (int k = 0; k < kKeys; ++k)
        {
            m_keys.push_back(qfl::Text(("key_" + std::to_string(k)).c_str()));
            m_peerKeys.push_back("key_" + std::to_string(k));
        }
        m_ready = true;
    }

    bool Ready() const { return m_ready; }
    const std::string& Path() const { return m_path; }
    const std::vector<RValue>& Keys() const { return m_keys; }
    const std::vector<std::string>& PeerKeys() const { return m_peerKeys; }
    qfl::EventFrame& Frame() { return *m_frame; }

  private:
    std::string m_path;
    std::vector<RValue> m_keys;
    std::vector<std::string> m_peerKeys;
    bool m_ready = false;
};

TextGame* g_game = nullptr;

// Load of the table into a new manager (made and destroyed outside the timing).
void BM_TextLoad(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_game->Frame();
    for (auto _ : state)
    {
        state.PauseTiming();
        const RValue manager = f.New(game::cls::TextManager);
        state.ResumeTiming();
        f.CallMember(manager, game::var::Load, qfl::Text(kTableName));
        state.PauseTiming();
        const RValue last =
            f.CallMember(manager, game::var::GetTextExt, g_game->Keys()[kKeys - 1], qfl::Real(kLocales - 1));
        if (qfl::IsUndefined(last)) state.SkipWithError("the table's last key was not read");
        f.CallMember(manager, game::var::Destroy);
        g_game->Frames(1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextLoad)->Unit(benchmark::kMillisecond);

void BM_PeerLoad(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    for (auto _ : state)
    {
        PeerTable table;
        table.Load(g_game->Path());
        benchmark::DoNotOptimize(table.maps[kLocales - 1].size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerLoad)->Unit(benchmark::kMillisecond);

// 10,000 get_text lookups on the global text manager holding the table, in locale 3.
void BM_GetText(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    auto& f = g_game->Frame();
    const RValue manager = qfl::Global(game::glob::textManager);
    f.CallMember(manager, game::var::Load, qfl::Text(kTableName));
    qfl::Set(qfl::ToObject(manager), game::var::mLocale, qfl::Real(3));
    int64_t found = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kLookups; ++i)
        {
            const RValue text = f.Call(game::qfl_Script_get_text, g_game->Keys()[i % kKeys]);
            found += qfl::IsUndefined(text) ? 0 : 1;
        }
    }
    if (found != state.iterations() * kLookups) state.SkipWithError("a lookup found no text");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GetText)->Unit(benchmark::kMicrosecond);

void BM_PeerLookup(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    PeerTable table;
    table.Load(g_game->Path());
    int locale = 3;
    benchmark::DoNotOptimize(locale);
    int64_t found = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kLookups; ++i)
        {
            const auto& map = table.maps[locale];
            const auto it = map.find(g_game->PeerKeys()[i % kKeys]);
            found += it != map.end() ? 1 : 0;
            benchmark::DoNotOptimize(it);
        }
    }
    if (found != state.iterations() * kLookups) state.SkipWithError("a lookup found no text");
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_PeerLookup)->Unit(benchmark::kMicrosecond);

// The menu's options, by their text keys.
constexpr const char* kMenuKeys[] = {"start_game", "customization", "leaderboard", "game_center",
                                     "stats",      "settings",      "credits",     "quit"};
constexpr int kMenuOptions = 8;

// The menu's set-up for a locale: the locale and its font, centre and middle alignment, and the
// options' texts in it.
std::vector<RValue> MenuSetUp(int locale)
{
    auto& f = g_game->Frame();
    const RValue manager = qfl::Global(game::glob::textManager);
    qfl::Set(qfl::ToObject(manager), game::var::mLocale, qfl::Real(locale));
    f.Call(game::qfl_Script_draw_set_font_localized);
    f.Call(game::fn::draw_set_halign, qfl::Real(1));
    f.Call(game::fn::draw_set_valign, qfl::Real(1));
    std::vector<RValue> texts;
    for (const char* key : kMenuKeys)
        texts.push_back(f.Call(game::qfl_Script_get_text, qfl::Text(key)));
    return texts;
}

// The text draws of one option through the localised outline: 9 passes in English, 9 outlined
// copies of 9 passes in every other branch.
int MenuDrawsPerOption(int locale)
{
    return locale == 0 ? 9 : 81;
}

// The menu through the game's outlined localised text, option under option.
void BM_MenuOutlined(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const int locale = static_cast<int>(state.range(0));
    const std::vector<RValue> texts = MenuSetUp(locale);
    auto& f = g_game->Frame();
    for (auto _ : state)
    {
        for (int i = 0; i < kMenuOptions; ++i)
            f.Call(game::qfl_Script_draw_outline_text_localized, qfl::Real(90), qfl::Real(100 + 24 * i),
                   texts[i], qfl::Real(0.5), qfl::Real(0xFFFFFF), qfl::Real(2), qfl::Real(0x1A1A1A),
                   qfl::Real(0));
        state.PauseTiming();
        g_game->Frames(1);
        MenuSetUp(locale);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMenuOptions * MenuDrawsPerOption(locale));
}
BENCHMARK(BM_MenuOutlined)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);

// The same number of text draws as direct calls of the built-in, with the same texts at the scale
// the localised outline draws them (its inner scale: 0.65 of the asked one in Japanese), spread
// about each option's place as the outline's copies are.
void BM_MenuDirect(benchmark::State& state)
{
    if (!g_game->Ready()) return state.SkipWithError("the game did not start");
    const int locale = static_cast<int>(state.range(0));
    const std::vector<RValue> texts = MenuSetUp(locale);
    auto& f = g_game->Frame();
    const int draws = MenuDrawsPerOption(locale);
    const RValue scale = qfl::Real(0.5) * f.Call(game::qfl_Script_get_outline_text_localized_inner_scale);
    for (auto _ : state)
    {
        for (int i = 0; i < kMenuOptions; ++i)
            for (int d = 0; d < draws; ++d)
            {
                const RValue colour = qfl::Real(d + 1 == draws ? 0xFFFFFF : 0x1A1A1A);
                f.Call(game::fn::draw_text_transformed_color, qfl::Real(90 + d % 3 - 1),
                       qfl::Real(100 + 24 * i + d % 5 - 2), texts[i], scale, scale, qfl::Real(0), colour,
                       colour, colour, colour, qfl::Real(1));
            }
        state.PauseTiming();
        g_game->Frames(1);
        MenuSetUp(locale);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMenuOptions * draws);
}
BENCHMARK(BM_MenuDirect)->Arg(0)->Arg(9)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    ItemsPerSecondReporter reporter;
    if (const int status = Bench_RunWithGame(argc, argv, reporter, &g_game); status != 0) return status;
    const double load = reporter.NsPerItem("BM_TextLoad");
    const double peerLoad = reporter.NsPerItem("BM_PeerLoad");
    const double lookup = reporter.NsPerItem("BM_GetText");
    const double peerLookup = reporter.NsPerItem("BM_PeerLookup");
    std::printf("\nText table of %d keys in %d locales, against a C++ reader into 12 std::unordered_map:\n",
                kKeys, kLocales);
    std::printf("  Load %.1f us, reader %.1f us: ratio %.2f (aim: at most 10)\n", load / 1000,
                peerLoad / 1000, peerLoad > 0 ? load / peerLoad : 0);
    std::printf("  get_text %.1f ns, map lookup %.1f ns: ratio %.2f (aim: at most 5)\n", lookup, peerLookup,
                peerLookup > 0 ? lookup / peerLookup : 0);
    std::printf("\nA menu of %d options through draw_outline_text_localized, against as many direct "
                "draw_text_transformed_color calls:\n",
                kMenuOptions);
    for (const int locale : {0, 9})
    {
        const std::string arg = "/" + std::to_string(locale);
        const double outlined = reporter.NsPerItem("BM_MenuOutlined" + arg);
        const double direct = reporter.NsPerItem("BM_MenuDirect" + arg);
        const int draws = kMenuOptions * MenuDrawsPerOption(locale);
        std::printf(
            "  locale %d: %d text draws a menu; outlined %.1f ns a draw (%.3f ms a menu), direct %.1f ns "
            "(%.3f ms): ratio %.2f (aim: at most 1.3)\n",
            locale, draws, outlined, outlined * draws / 1e6, direct, direct * draws / 1e6,
            direct > 0 ? outlined / direct : 0);
    }
    return 0;
}
