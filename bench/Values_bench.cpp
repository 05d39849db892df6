// RValue arithmetic, copies and assignments, member access by slot on objects whose member hash
// holds 8 to 4096 members, and string concatenation. Each benchmark reports the memory manager's
// allocations per operation beside its time ("allocs/op"): numbers must show 0.
#include <benchmark/benchmark.h>

#include <vector>

#include "Code/Code_Value.h"
#include "Code/Code_Variable.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"

namespace
{
// Counts the memory manager's allocations over the benchmark loop.
class AllocationMeter
{
  public:
    // Takes the baseline at construction, so each benchmark builds its meter after its operands
    // and just before the loop; allocations made while setting up then stay out of the figure.
    AllocationMeter() : m_start(MemoryManager::AllocationCount()) {}
    void Report(benchmark::State& state) const
    {
        double allocations = static_cast<double>(MemoryManager::AllocationCount() - m_start);
        // kAvgIterations divides the total by the number of iterations: 3000 allocations over 1000
        // iterations show as 3.
        state.counters["allocs/op"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
    }

  private:
    int64_t m_start;
};

RValue MakeString(const char* text)
{
    RValue v;
    RValue_SetString(&v, text);
    return v;
}

// The operands are copies, and `left` is carried from one iteration to the next. An op that
// changes it therefore works on the previous result, and its operands must suit a very long run.
template <typename Op> void RunBinary(benchmark::State& state, RValue left, RValue right, Op op)
{
    AllocationMeter meter;
    for (auto _ : state)
    {
        op(left, right);
        benchmark::DoNotOptimize(left);
        // Makes the compiler assume memory was read and written, so the stores into `left` can't
        // be merged or dropped across iterations.
        benchmark::ClobberMemory();
    }
    meter.Report(state);
}

void BM_RealAddInPlace(benchmark::State& state)
{
    RunBinary(state, RValue::MakeReal(1.5), RValue::MakeReal(0.25),
              [](RValue& l, const RValue& r) { l += r; });
}
BENCHMARK(BM_RealAddInPlace);

void BM_Int32AddInPlace(benchmark::State& state)
{
    RunBinary(state, RValue::MakeInt32(1), RValue::MakeInt32(3), [](RValue& l, const RValue& r) { l += r; });
}
BENCHMARK(BM_Int32AddInPlace);

void BM_Int32PlusRealInPlace(benchmark::State& state)
{
    RunBinary(state, RValue::MakeInt32(1), RValue::MakeReal(0.5),
              [](RValue& l, const RValue& r)
              {
                  l += r;
                  // Puts an int32 back on the left so that every iteration starts from the int32
                  // and real pair; without it the next one would start from the sum. The reset is
                  // part of the measured time.
                  l.SetInt32(1);
              });
}
BENCHMARK(BM_Int32PlusRealInPlace);

void BM_Int64MulInPlace(benchmark::State& state)
{
    // Multiplying by 1 keeps the left side at 3, so the product can't overflow however long the
    // loop runs.
    RunBinary(state, RValue::MakeInt64(3), RValue::MakeInt64(1), [](RValue& l, const RValue& r) { l *= r; });
}
BENCHMARK(BM_Int64MulInPlace);

void BM_RealDivInPlace(benchmark::State& state)
{
    // The divisor is barely above 1, so the quotient shrinks very slowly: it takes about 6.9
    // billion divisions to bring 1e300 down to 1, and the loop keeps to ordinary doubles.
    RunBinary(state, RValue::MakeReal(1e300), RValue::MakeReal(1.0000001),
              [](RValue& l, const RValue& r) { l /= r; });
}
BENCHMARK(BM_RealDivInPlace);

void BM_RealAddTwoOperand(benchmark::State& state)
{
    RValue a = RValue::MakeReal(1.5);
    RValue b = RValue::MakeReal(2.5);
    AllocationMeter meter;
    for (auto _ : state)
    {
        RValue c = a + b;
        benchmark::DoNotOptimize(c);
    }
    meter.Report(state);
}
BENCHMARK(BM_RealAddTwoOperand);

void BM_RealLessThanInt(benchmark::State& state)
{
    RValue a = RValue::MakeReal(1.5);
    AllocationMeter meter;
    for (auto _ : state)
    {
        bool less = a < 2;
        benchmark::DoNotOptimize(less);
    }
    meter.Report(state);
}
BENCHMARK(BM_RealLessThanInt);

void BM_CopyReal(benchmark::State& state)
{
    RValue a = RValue::MakeReal(1.5);
    AllocationMeter meter;
    for (auto _ : state)
    {
        RValue c(a);
        benchmark::DoNotOptimize(c);
    }
    meter.Report(state);
}
BENCHMARK(BM_CopyReal);

void BM_AssignReal(benchmark::State& state)
{
    RValue a = RValue::MakeReal(1.5);
    RValue c;
    AllocationMeter meter;
    for (auto _ : state)
    {
        // From the second iteration on `c` already holds a real, so this measures overwriting one
        // number with another.
        c = a;
        benchmark::DoNotOptimize(c);
        benchmark::ClobberMemory();
    }
    meter.Report(state);
}
BENCHMARK(BM_AssignReal);

// A string copy only counts; its release takes "MemoryManagerMutex".
void BM_CopyString(benchmark::State& state)
{
    RValue a = MakeString("sixteen letters.");
    AllocationMeter meter;
    for (auto _ : state)
    {
        // `c` ends with each iteration, so the time covers both the copy and its release. `a`
        // still holds the string, so that release isn't the last one.
        RValue c(a);
        benchmark::DoNotOptimize(c);
    }
    meter.Report(state);
}
BENCHMARK(BM_CopyString);

void BM_AssignStringOverString(benchmark::State& state)
{
    RValue a = MakeString("first");
    RValue b = MakeString("second");
    RValue c;
    AllocationMeter meter;
    for (auto _ : state)
    {
        // Two different strings take turns, so each assignment replaces another string instead of
        // assigning the same one again. One iteration is two assignments, and both reported
        // figures are for the pair.
        c = a;
        c = b;
        benchmark::DoNotOptimize(c);
        benchmark::ClobberMemory();
    }
    meter.Report(state);
}
BENCHMARK(BM_AssignStringOverString);

void BM_StringConcat(benchmark::State& state)
{
    RValue a = MakeString("sixteen letters.");
    RValue b = MakeString("and sixteen more");
    AllocationMeter meter;
    for (auto _ : state)
    {
        // Joins two 16-character strings into one of 32, which is released again at the end of the
        // iteration.
        RValue c = a + b;
        benchmark::DoNotOptimize(c);
    }
    meter.Report(state);
}
BENCHMARK(BM_StringConcat);

// An object with `n` hashed members.
QFLObject* ObjectWithMembers(int n, std::vector<int32_t>* slots)
{
    QFLObject* o = QFLObject::AllocPooled(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    for (int i = 0; i < n; ++i)
    {
        // Slots lie 7 apart, so the keys aren't consecutive: 8 members take offsets 0, 7, 14 up to
        // 49 from the first user slot. The list hands the same slots back to the caller for its
        // lookups.
        int32_t slot = VARIABLE_FIRST_USER_SLOT + i * 7;
        slots->push_back(slot);
        o->SetMemberRealBySlot(slot, i, 7);
    }
    return o;
}

void BM_MemberGetBySlot(benchmark::State& state)
{
    std::vector<int32_t> slots;
    QFLObject* o = ObjectWithMembers(static_cast<int>(state.range(0)), &slots);
    size_t i = 0;
    AllocationMeter meter;
    for (auto _ : state)
    {
        RValue* cell = o->GetMemberForRead(slots[i]);
        benchmark::DoNotOptimize(cell);
        // Walks the members in turn and wraps by comparison, which spares the loop a division. The
        // list must not be empty; the smallest range is 8.
        if (++i == slots.size()) i = 0;
    }
    meter.Report(state);
    // Read before the object is freed below. It is a plain counter, not averaged over the
    // iterations.
    state.counters["hash buckets"] = o->m_members->capacity;
    QFLObject::Free(o, false);
}
// Runs with 8, 64, 512 and 4096 members.
BENCHMARK(BM_MemberGetBySlot)->RangeMultiplier(8)->Range(8, 4096);

void BM_MemberSetBySlot(benchmark::State& state)
{
    std::vector<int32_t> slots;
    QFLObject* o = ObjectWithMembers(static_cast<int>(state.range(0)), &slots);
    size_t i = 0;
    RValue value = RValue::MakeReal(2.5);
    AllocationMeter meter;
    for (auto _ : state)
    {
        *o->GetMemberForWrite(slots[i]) = value;
        if (++i == slots.size()) i = 0;
        benchmark::ClobberMemory();
    }
    meter.Report(state);
    QFLObject::Free(o, false);
}
BENCHMARK(BM_MemberSetBySlot)->RangeMultiplier(8)->Range(8, 4096);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    Quillfire_MarkMainThread();
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows; anything left over is reported and ends the program
    // with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
