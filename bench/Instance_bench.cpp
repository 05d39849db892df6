// Instance lifecycle and iteration costs. Creating and destroying 10,000 and 100,000 instances of
// an object with a parent (destroyed oldest first and newest first) beside making and freeing the
// same number of plain structs; and an InstanceIterator walk over an object with two children that
// hold 10,000 instances beside a loop over a vector of the same instances. Prints ns per instance
// and the ratios: 100,000 against 10 x 10,000 (1 means no step grows with the lists), instance
// against struct, walk against vector; the page faults the lifecycle takes per 1,000 instances; and
// the memory-manager requests per instance, struct and block once a run's first round is past.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "BenchRatio.h"
#include "Code/Code_Value.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Instance/Instance_Iterator.h"
#include "Instance/Instance_Lists.h"
#include "Object/Object_Class.h"
#include "Object/Object_Main.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Run/Run_Command.h"
#include "Run/Run_Frame.h"

namespace
{
struct BenchObjects
{
    // Object indices as Object_AddInternalObject returned them, not pointers.
    int32_t parent, child, sibling;
};

// A parent object with two children (internal objects, linked as the OBJT reader links them), and
// a current room.
BenchObjects SetUpInstanceBench()
{
    // The static runs the lambda on the first call alone. The library may enter a benchmark
    // function several times while it settles the iteration count, and without the static each
    // entry would add three more objects.
    static BenchObjects objects = []
    {
        Quillfire_MarkMainThread();
        Object_Init();
        BenchObjects o;
        o.parent = Object_AddInternalObject();
        o.child = Object_AddInternalObject();
        o.sibling = Object_AddInternalObject();
        // Both parent indices are written before Object_LinkAll, so the link step sees the
        // finished hierarchy.
        Object_Get(o.child)->m_parentIndex = o.parent;
        Object_Get(o.sibling)->m_parentIndex = o.parent;
        Object_LinkAll();
        InstanceIdMap_Init();
        // Static because Run_Room keeps this address after the lambda has returned.
        static CRoom room;
        Run_Room = &room;
        g_Running = true;
        return o;
    }();
    return objects;
}

// Memory-manager requests per item in the rounds after a run's first (which may make the blocks
// that later rounds reuse), stored as the counter "allocs_per_item"; -1 when a run had one round.
class SteadyAllocations
{
  public:
    explicit SteadyAllocations(benchmark::State& state) : m_state(state) {}
    // Publishes the counter when the benchmark function ends, while the state is still alive.
    // range(0) is taken as the items per round, so this class fits benchmarks whose first argument
    // is that count. With three rounds of 10,000 the first is dropped, leaving 20,000 items; 5,000
    // requests in those give 0.25.
    ~SteadyAllocations()
    {
        const double items = static_cast<double>(m_rounds) * static_cast<double>(m_state.range(0));
        m_state.counters["allocs_per_item"] = items > 0 ? static_cast<double>(m_allocations) / items : -1;
    }
    // Around one round.
    void Begin() { m_start = MemoryManager::AllocationCount(); }
    // The first call only clears m_first, so neither the requests nor the round enter the totals.
    // With a single round m_rounds stays 0, which the destructor turns into -1.
    void End()
    {
        const int64_t made = MemoryManager::AllocationCount() - m_start;
        if (m_first)
        {
            m_first = false;
            return;
        }
        m_allocations += made;
        ++m_rounds;
    }

  private:
    benchmark::State& m_state;
    int64_t m_start = 0;
    int64_t m_allocations = 0;
    int64_t m_rounds = 0;
    bool m_first = true;
};

// One iteration is a full round: make `count` instances, then destroy and free them all, so both
// halves share one time and each round starts with none of the previous round's instances left.
void BM_InstanceCreateDestroy(benchmark::State& state)
{
    const BenchObjects objects = SetUpInstanceBench();
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool newestFirst = state.range(1) != 0;
    std::vector<Instance*> instances(static_cast<size_t>(count));
    // Ids go on rising through the rounds of a run, the first being 100001, so a round does not
    // take up the ids of the round before it. A new run starts from the same number again.
    int32_t id = 100000;
    rusage before{};
    // Read after the setup and after the vector has been filled with nulls, so the page faults of
    // those two stay out of the difference.
    getrusage(RUSAGE_SELF, &before);
    SteadyAllocations allocations(state);
    for (auto _ : state)
    {
        allocations.Begin();
        for (Instance*& i : instances)
        {
            i = new Instance(++id, objects.child, true, 0, 0);
            Run_Room->AddInstance(i);
        }
        for (int32_t n = 0; n < count; ++n)
        {
            // For a count of 10,000, n = 0 picks index 9,999 when newest goes first and index 0
            // when oldest does.
            Instance* i = instances[static_cast<size_t>(newestFirst ? count - 1 - n : n)];
            // Destroy comes before Free because it works on the instance itself. After Free the
            // pointer left in the vector is stale, and the next round overwrites it before reading
            // it.
            Command_InstanceDestroy(i);
            QFLObject::Free(i, false);
        }
        // The round has freed its instances itself, so whatever the destroys added to this count
        // no longer stands for anything. Without the reset it would carry over into the next
        // round.
        g_InstanceLists.deadCount = 0;
        allocations.End();
    }
    // ru_minflt counts faults served without disk reads, for the whole process. 2,500 new faults
    // over 50 rounds of 10,000 instances are 2,500 in 500,000, which prints as 5 per 1,000.
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Pages the system had to fault in again because a round gave them back.
    state.counters["page_faults_per_1000"] = 1000.0 *
                                             static_cast<double>(after.ru_minflt - before.ru_minflt) /
                                             static_cast<double>(state.iterations() * count);
    state.SetItemsProcessed(state.iterations() * count);
}
// The argument names become part of the benchmark's name, as in
// BM_InstanceCreateDestroy/n:10000/newest_first:0. main builds the same text to look results up,
// so a changed name or size has to change there too; a name not found reads as 0.
BENCHMARK(BM_InstanceCreateDestroy)
    ->ArgNames({"n", "newest_first"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_StructCreateFree(benchmark::State& state)
{
    // Called for its effects; the returned indices are not needed here.
    SetUpInstanceBench();
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool newestFirst = state.range(1) != 0;
    std::vector<QFLObject*> structs(static_cast<size_t>(count));
    SteadyAllocations allocations(state);
    for (auto _ : state)
    {
        allocations.Begin();
        for (QFLObject*& s : structs)
            s = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        for (int32_t n = 0; n < count; ++n)
            QFLObject::Free(structs[static_cast<size_t>(newestFirst ? count - 1 - n : n)], false);
        allocations.End();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StructCreateFree)
    ->ArgNames({"n", "newest_first"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// The memory manager's zeroed blocks of an instance's size, made and freed in the same orders: the
// share of the lifecycle that allocation takes.
void BM_RawBlocks(benchmark::State& state)
{
    // No object setup here: the loop uses the memory manager alone, which main has initialised
    // before any benchmark runs.
    const int32_t count = static_cast<int32_t>(state.range(0));
    const bool newestFirst = state.range(1) != 0;
    std::vector<void*> blocks(static_cast<size_t>(count));
    SteadyAllocations allocations(state);
    for (auto _ : state)
    {
        allocations.Begin();
        for (void*& b : blocks)
            b = MEM_ALLOC_ZERO(sizeof(Instance));
        for (int32_t n = 0; n < count; ++n)
            MEM_FREE(blocks[static_cast<size_t>(newestFirst ? count - 1 - n : n)]);
        allocations.End();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RawBlocks)
    ->ArgNames({"n", "newest_first"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond);

// 10,000 instances split over the two children; the walk targets their parent.
std::vector<Instance*>& WalkInstances()
{
    // Built on the first call and kept until the process ends, so both walk benchmarks read the
    // very same instances. They are not freed and not added to Run_Room.
    static std::vector<Instance*> instances = []
    {
        const BenchObjects objects = SetUpInstanceBench();
        std::vector<Instance*> v;
        for (int32_t n = 0; n < 10000; ++n)
        {
            // Even n go to one child and odd n to the other, 5,000 each, with ids 900000 to
            // 909999. x holds n, which gives the walks a field to read.
            Instance* i = new Instance(900000 + n, n % 2 == 0 ? objects.child : objects.sibling, true,
                                       static_cast<float>(n), 0);
            v.push_back(i);
        }
        return v;
    }();
    return instances;
}

void BM_IteratorWalk(benchmark::State& state)
{
    const BenchObjects objects = SetUpInstanceBench();
    // The result is not used; the call makes sure the instances exist before the clock starts.
    WalkInstances();
    for (auto _ : state)
    {
        float sum = 0;
        // A new iterator is started in each iteration, so the cost of Start is in the figure,
        // spread over 10,000 instances.
        InstanceIterator it;
        InstanceIterator::Position at = it.Start(objects.parent, nullptr, nullptr, false);
        // Current gives null at the end of the walk, which stops the loop; Next moves the position
        // on.
        for (QFLObject* o = it.Current(at); o != nullptr; o = it.Current(at))
        {
            sum += static_cast<Instance*>(o)->x;
            it.Next(&at);
        }
        // The sum is there to keep the reads from being optimised away. Its value is rounded,
        // since it passes 16,777,216, beyond which a float cannot hold every whole number.
        benchmark::DoNotOptimize(sum);
    }
    // The 10,000 is the number WalkInstances builds, not a count taken during the walk, so the two
    // must change together.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_IteratorWalk);

void BM_VectorWalk(benchmark::State& state)
{
    const std::vector<Instance*>& instances = WalkInstances();
    for (auto _ : state)
    {
        float sum = 0;
        for (const Instance* i : instances)
            sum += i->x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_VectorWalk);

// Prints the usual console table and also keeps two figures per benchmark name, which main reads
// after the runs to work out the ratios.
class InstanceRatioReporter : public benchmark::ConsoleReporter
{
  public:
    std::map<std::string, double> nsPerItem;
    std::map<std::string, double> allocsPerItem;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            // SetItemsProcessed leads to this counter, a rate per second. 20,000,000 items per
            // second become 1e9 / 20,000,000 = 50 ns per item.
            auto it = run.counters.find("items_per_second");
            if (it != run.counters.end() && it->second.value > 0)
                nsPerItem[run.benchmark_name()] = 1e9 / it->second.value;
            auto allocs = run.counters.find("allocs_per_item");
            if (allocs != run.counters.end()) allocsPerItem[run.benchmark_name()] = allocs->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 means no result, for example when a filter left the benchmark out. main tests its divisors
    // against 0 before using them.
    double At(const std::string& name) const
    {
        auto it = nsPerItem.find(name);
        return it != nsPerItem.end() ? it->second : 0;
    }
    // Missing results give -1 here because 0 is a real answer: a steady round may need no request
    // at all.
    double AllocsAt(const std::string& name) const
    {
        auto it = allocsPerItem.find(name);
        return it != allocsPerItem.end() ? it->second : -1;
    }
};
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    InstanceRatioReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;

    std::printf("\nInstance create + destroy, ns per instance (aim: 100,000 / 10,000 per instance at most ~1, "
                "instance / struct at most 3):\n");
    for (int newest = 0; newest <= 1; ++newest)
    {
        const char* order = newest != 0 ? "newest first" : "oldest first";
        // name("BM_RawBlocks", 10000) in the second pass gives
        // "BM_RawBlocks/n:10000/newest_first:1".
        auto name = [&](const char* bench, int n)
        { return std::string(bench) + "/n:" + std::to_string(n) + "/newest_first:" + std::to_string(newest); };
        const double small = reporter.At(name("BM_InstanceCreateDestroy", 10000));
        const double large = reporter.At(name("BM_InstanceCreateDestroy", 100000));
        const double structSmall = reporter.At(name("BM_StructCreateFree", 10000));
        const double structLarge = reporter.At(name("BM_StructCreateFree", 100000));
        const double rawSmall = reporter.At(name("BM_RawBlocks", 10000));
        const double rawLarge = reporter.At(name("BM_RawBlocks", 100000));
        // With 50 ns at 10,000 and 60 ns at 100,000 the ratio per instance is 1.20 and the total
        // 12.0x, as ten times the instances are handled. A zero divisor prints 0 instead of a
        // ratio.
        std::printf("  %s: 10,000 %.1f ns, 100,000 %.1f ns (ratio per instance %.2f, total %.1fx); "
                    "structs %.1f / %.1f ns; instance/struct %.2f / %.2f\n",
                    order, small, large, small > 0 ? large / small : 0, small > 0 ? 10 * large / small : 0,
                    structSmall, structLarge, structSmall > 0 ? small / structSmall : 0,
                    structLarge > 0 ? large / structLarge : 0);
        std::printf("    of which a %zu-byte block from the memory manager: %.1f / %.1f ns\n", sizeof(Instance),
                    rawSmall, rawLarge);
        auto allocs = [&](const char* bench, int n) { return reporter.AllocsAt(name(bench, n)); };
        std::printf(
            "    memory-manager requests per item after the first round (-1: one round): instances %.2f / "
            "%.2f, structs %.2f / %.2f, blocks %.2f / %.2f\n",
            allocs("BM_InstanceCreateDestroy", 10000), allocs("BM_InstanceCreateDestroy", 100000),
            allocs("BM_StructCreateFree", 10000), allocs("BM_StructCreateFree", 100000),
            allocs("BM_RawBlocks", 10000), allocs("BM_RawBlocks", 100000));
    }
    const double walk = reporter.At("BM_IteratorWalk");
    const double vector = reporter.At("BM_VectorWalk");
    std::printf("InstanceIterator walk %.2f ns per instance, vector %.2f ns; ratio %.2f (aim: at most 2)\n", walk,
                vector, vector > 0 ? walk / vector : 0);
    return 0;
}
