// The collector: a full pass over 10k and 100k live structs (marking everything, sweeping and
// compacting the table), and one budget-limited automatic step of an incremental pass over all
// generations of a 100k-struct heap.
#include <benchmark/benchmark.h>

#include "Code/Code_GC.h"
#include "Code/Code_GCPass.h"
#include "Code/Code_Prototype.h"
#include "Code/Code_Script.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
// `n` live structs in a chain from a rooted keeper, each with a number member.
class Heap
{
  public:
    explicit Heap(int64_t n)
    {
        m_keeper = NewStruct();
        GC_AddRoot(m_keeper);
        QFLObject* previous = m_keeper;
        for (int64_t i = 0; i < n; ++i)
        {
            QFLObject* o = NewStruct();
            o->SetMemberReal("x", static_cast<double>(i), 7);
            previous->SetMemberObject("next", o, 7);
            previous = o;
        }
    }
    ~Heap()
    {
        GC_RemoveRoot(m_keeper);
        g_GCState.passState = 0;
        GC_Collect(4, g_GCState.passCounter++, GC_COLLECT_FINISH);
        GC_Reset();
    }
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

  private:
    static QFLObject* NewStruct()
    {
        QFLObject* o = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
        Struct_InitPlain(o);
        return o;
    }
    QFLObject* m_keeper;
};

void BM_FullPass(benchmark::State& state)
{
    Heap heap(state.range(0));
    for (auto _ : state)
        GC_Collect(4, g_GCState.passCounter++, GC_COLLECT_FINISH);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FullPass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

void BM_IncrementalStep(benchmark::State& state)
{
    Heap heap(state.range(0));
    GCState& st = g_GCState;
    st.markBudget = 100;
    const int32_t passes = st.passCounter;
    for (auto _ : state)
    {
        // Each pass collects all five generations, so every step has marking to do.
        if (st.passState == 0) st.currentLevel = 4;
        GC_Step(-1);
    }
    state.counters["steps/pass"] = benchmark::Counter(static_cast<double>(state.iterations()) /
                                                      static_cast<double>(st.passCounter - passes + 1));
}
BENCHMARK(BM_IncrementalStep)->Arg(100'000)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
