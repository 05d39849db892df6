// The string built-ins against the same work done with std::string, and integer draws against
// std::mt19937_64 with uniform_int_distribution: string_replace_all and string_length on a 1 MB
// text, string() of a nested array of 10k elements, 10 million irandom draws. Prints the
// engine/peer time ratio of each pair (below 1: the engine is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "Code/Code_Array.h"
#include "Code/Code_Function.h"
#include "Code/Code_Nursery.h"
#include "Code/Code_Value.h"
#include "Function/Function_Math.h"
#include "Object/QFLArrayObject.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Quillfire.h"

namespace
{
// The text is cut to exactly this many bytes, so it also serves as the byte count per iteration in
// the throughput figures.
constexpr size_t kTextBytes = 1 << 20;
constexpr int64_t kDraws = 10'000'000;

// 1 MB of words, with a few non-ASCII letters, so that the text is real UTF-8.
const std::string& SampleText()
{
    // Built on the first call and kept until exit, so both halves of a pair work on identical
    // bytes.
    static const std::string text = []
    {
        // In the fifth word the "t" ends the hex escape before it. A letter from a to f in that
        // place would be read as part of the escape.
        const char* words[] = {"lorem ",        "ipsum ",       "dolor ",     "sit ",
                               "am\xC3\xA9t, ", "consectetur ", "adipiscing "};
        std::string t;
        // Since i * 7 is a multiple of 7, the index is just (i / 3) % 7: each word comes three
        // times, then the next. i = 0 to 2 give "lorem ", 3 to 5 "ipsum ", and the cycle repeats
        // after 21 words.
        for (size_t i = 0; t.size() < kTextBytes; ++i)
            t += words[(i * 7 + i / 3) % 7];
        // The last word can overshoot by up to 11 bytes. The only multi-byte letter here is the
        // pair C3 A9, so a cut can strand nothing but its lead byte.
        t.resize(kTextBytes);
        // Whole characters only: a cut lead byte becomes a blank.
        if (static_cast<unsigned char>(t.back()) == 0xC3) t.back() = ' ';
        return t;
    }();
    return text;
}

// Called ahead of the timed loops, which keeps the lookup by name out of the measurement.
int32_t BuiltinIndex(const char* name)
{
    int32_t id = -1;
    Code_Function_Find(name, &id);
    return id;
}

RValue MakeString(const std::string& text)
{
    RValue v;
    RValue_SetStringLength(&v, text.data(), static_cast<int64_t>(text.size()));
    return v;
}

// Passes null where a caller could supply instances, so it suits built-ins that work from their
// arguments alone.
void CallBuiltin(int32_t id, RValue* result, std::vector<RValue>& args)
{
    Code_Function_Call(id, result, nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
}

void Engine_ReplaceAll(benchmark::State& state)
{
    const int32_t id = BuiltinIndex("string_replace_all");
    std::vector<RValue> args = {MakeString(SampleText()), MakeString("ipsum"), MakeString("IPSUM!")};
    RValue result;
    for (auto _ : state)
    {
        CallBuiltin(id, &result, args);
        benchmark::DoNotOptimize(result.pString);
    }
    // Counts input bytes; the output is longer, as each match grows from five bytes to six.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(Engine_ReplaceAll);

void Std_ReplaceAll(benchmark::State& state)
{
    const std::string text = SampleText();
    const std::string from = "ipsum", to = "IPSUM!";
    for (auto _ : state)
    {
        std::string out;
        out.reserve(text.size());
        // Start of the input not yet copied. The first match is at 18, so bytes 0 to 17 are copied
        // and cut becomes 23; the next search starts there and finds 24. Replaced text is never
        // searched again.
        size_t cut = 0;
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, cut))
        {
            out.append(text, cut, at - cut);
            out += to;
            cut = at + from.size();
        }
        // Copies what follows the last match, or the whole text if there was none.
        out.append(text, cut, std::string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(Std_ReplaceAll);

void Engine_Length(benchmark::State& state)
{
    const int32_t id = BuiltinIndex("string_length");
    std::vector<RValue> args = {MakeString(SampleText())};
    RValue result;
    for (auto _ : state)
    {
        CallBuiltin(id, &result, args);
        benchmark::DoNotOptimize(result.val);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(Engine_Length);

void Std_Length(benchmark::State& state)
{
    const std::string text = SampleText();
    for (auto _ : state)
    {
        size_t n = 0;
        // Counts every byte except UTF-8 continuation bytes (10xxxxxx). C3 counts and A9 does not,
        // so the seven bytes of the accented word with its comma and blank give six characters.
        for (char c : text)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTextBytes));
}
BENCHMARK(Std_Length);

// 100 arrays of 100 numbers (whole and fractional) inside one array.
RValue NestedArray()
{
    RValue outer;
    QFLArray* array = Array_Create();
    RValue_SetArray(&outer, array);
    // The elements are written directly through items, so the array needs its full length first;
    // the same holds for each inner array.
    Array_Resize(array, 100);
    for (int i = 0; i < 100; ++i)
    {
        QFLArray* inner = Array_Create();
        RValue_SetArray(&array->items[i], inner);
        Array_Resize(inner, 100);
        // Even j gives a whole number, odd j a fraction: i = 2 yields 204 for j = 4 and 203.25 for
        // j = 3. Std_ArrayText must use the same formula to stay comparable.
        for (int j = 0; j < 100; ++j)
            inner->items[j] = RValue::MakeReal(j % 2 == 0 ? i * 100 + j : (i * 100 + j) + 0.25);
    }
    return outer;
}

void Engine_ArrayText(benchmark::State& state)
{
    const int32_t id = BuiltinIndex("string");
    std::vector<RValue> args = {NestedArray()};
    RValue result;
    for (auto _ : state)
    {
        CallBuiltin(id, &result, args);
        benchmark::DoNotOptimize(result.pString);
    }
    // One item is one number, 100 x 100 per iteration.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(Engine_ArrayText);

void Std_ArrayText(benchmark::State& state)
{
    std::vector<std::vector<double>> nested(100, std::vector<double>(100));
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j)
            nested[i][j] = j % 2 == 0 ? i * 100 + j : (i * 100 + j) + 0.25;
    for (auto _ : state)
    {
        std::string out = "[ ";
        char number[64];
        for (size_t i = 0; i < nested.size(); ++i)
        {
            if (i > 0) out += ",";
            out += "[ ";
            for (size_t j = 0; j < nested[i].size(); ++j)
            {
                if (j > 0) out += ",";
                double d = nested[i][j];
                long long whole = static_cast<long long>(d);
                // A value that survives the round trip through an integer prints without decimals:
                // 204 gives "204", while 203.25 becomes 203, differs, and prints as "203.25". Two
                // decimals lose nothing, because the only fraction is .25.
                if (static_cast<double>(whole) == d)
                    std::snprintf(number, sizeof(number), "%lld", whole);
                else
                    std::snprintf(number, sizeof(number), "%.2f", d);
                out += number;
            }
            out += " ]";
        }
        out += " ]";
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(Std_ArrayText);

void Engine_IRandom(benchmark::State& state)
{
    // Seeded once per run of this function, so later iterations carry on the sequence instead of
    // repeating it.
    Random_SetSeed(42);
    for (auto _ : state)
    {
        double sum = 0;
        // Calls the function directly, without the dispatch by id that the string benchmarks
        // include.
        for (int64_t i = 0; i < kDraws; ++i)
            sum += QFL_irandom(1000);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(Engine_IRandom)->Unit(benchmark::kMillisecond);

void Std_IRandom(benchmark::State& state)
{
    std::mt19937_64 generator(42);
    // Both bounds are inclusive, giving 1001 possible values.
    std::uniform_int_distribution<int64_t> distribution(0, 1000);
    for (auto _ : state)
    {
        // The sum keeps the draws from being optimised away. It is at most 10^10, which a double
        // holds exactly.
        double sum = 0;
        for (int64_t i = 0; i < kDraws; ++i)
            sum += static_cast<double>(distribution(generator));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}
// Must match the unit of Engine_IRandom, because the summary divides the two reported times
// without converting them.
BENCHMARK(Std_IRandom)->Unit(benchmark::kMillisecond);

// Keeps each run's real time per iteration for the summary.
class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    // Keyed by full benchmark name. The times are in each run's own display unit, whatever the
    // field's name suggests, and a repeated name keeps its last run.
    std::map<std::string, double> seconds;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
        // Hands the runs on so that the usual console table still appears.
        ConsoleReporter::ReportRuns(runs);
    }
};
} // namespace

int main(int argc, char** argv)
{
    // Engine set-up comes before any benchmark body, since those create engine values and look up
    // built-ins.
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    InitMathFunctions();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so anything left over is a mistyped
    // option and ends the program.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nEngine time / peer time (below 1: the engine is faster):\n");
    for (const auto& [name, engine] : reporter.seconds)
    {
        // A prefix test: the search may match only at position 0. "Engine_" has seven characters,
        // so substr(7) turns "Engine_Length" into "Length" and the peer looked up is "Std_Length".
        if (name.rfind("Engine_", 0) != 0) continue;
        auto it = reporter.seconds.find("Std_" + name.substr(7));
        // A benchmark filter can leave out the peer, and a zero time cannot be a divisor; such
        // pairs get no line.
        if (it == reporter.seconds.end() || it->second <= 0) continue;
        std::printf("  %-20s ratio %.2f\n", name.substr(7).c_str(), engine / it->second);
    }
    return 0;
}
