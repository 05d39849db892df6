// The rollback state blob per frame: saving and loading a room of 100 managed instances with 20
// members each (reals, strings, structs shared between instances, arrays) beside writing and reading
// the same member values with the engine's value serialiser. Prints microseconds per frame, bytes
// per blob and the ratio (aim: at most 3).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "Buffer/IBuffer.h"
#include "Code/Code_Array.h"
#include "Code/Code_Serialise.h"
#include "Code/Code_Value.h"
#include "Instance/Instance.h"
#include "Instance/Instance_IdMap.h"
#include "Object/Object_Main.h"
#include "Object/QFLArrayObject.h"
#include "Object/QFLObject.h"
#include "Platform/MemoryManager.h"
#include "Quillfire.h"
#include "Room/Room.h"
#include "Run/Run_Frame.h"
#include "multiplayer/Rollback_Serialize.h"
#include "multiplayer/rollback_deserialize.h"

namespace
{
// Both benchmarks work on one room, built by whichever runs first: one saves the room and loads it
// straight back, the other collects the member values of its instances and passes them through a
// buffer. Each counts one item per iteration, so the reporter's time per item is a time per frame.
// The blob size reaches main through a global, as the reporter carries times.
constexpr int32_t kInstances = 100;
constexpr int32_t kMembers = 20;
// Loads make new structs and arrays that only a collection would free: the runs are bounded.
constexpr int64_t kFrames = 300;

size_t g_BlobBytes = 0;

void SetUpRollbackRoom()
{
    // The initialiser of a function-local static runs once, so the second benchmark's call finds
    // the room already built.
    static bool ready = []
    {
        Quillfire_MarkMainThread();
        Object_Init();
        const int32_t object = Object_AddInternalObject();
        Object_LinkAll();
        InstanceIdMap_Init();
        // Static because Run_Room keeps pointing at it after the lambda has returned.
        static CRoom room;
        Run_Room = &room;
        Run_RoomIndex = 0;
        // Four structs, each with the reals 0, 1 and 2 in field0 to field2, made before the
        // instances so that they can all refer to the same four.
        std::vector<RValue> shared(4);
        for (RValue& s : shared)
        {
            QFLObject* o = Rollback_NewPlainStruct(&s);
            for (int32_t k = 0; k < 3; ++k)
            {
                RValue v = RValue::MakeReal(k);
                o->SetMemberValue(("field" + std::to_string(k)).c_str(), &v, 0);
            }
        }
        for (int32_t n = 0; n < kInstances; ++n)
        {
            Instance* i = room.CreateInstance(object, static_cast<float>(n), 0);
            i->m_instanceFlags |= INSTANCE_MANAGED;
            for (int32_t m = 0; m < kMembers; ++m)
            {
                RValue v;
                // Twenty members give four full rounds of five cases: 8 reals, 4 strings, 4 shared
                // structs and 4 arrays in each instance. Instance 7 holds 705 in member5.
                switch (m % 5)
                {
                    case 0:
                    case 1:
                        v = RValue::MakeReal(n * 100 + m);
                        break;
                    case 2:
                        RValue_SetString(&v, ("text of member " + std::to_string(m)).c_str());
                        break;
                    case 3:
                        // This case sees m = 3, 8, 13 and 18, which pick shared[3], [0], [1] and
                        // [2], so each instance refers to every shared struct once.
                        v = shared[static_cast<size_t>(m % 4)];
                        break;
                    default:
                    {
                        // Unlike the structs, each array belongs to one member: 4 per instance,
                        // 400 in the room.
                        QFLArray* array = Array_Create();
                        Array_Resize(array, 4);
                        RValue_SetArray(&v, array);
                        break;
                    }
                }
                i->SetMemberValue(("member" + std::to_string(m)).c_str(), &v, 0);
            }
        }
        return true;
    }();
    (void)ready;
}

void BM_RollbackSaveLoad(benchmark::State& state)
{
    SetUpRollbackRoom();
    std::vector<uint8_t> blob;
    std::vector<int32_t> ids;
    for (auto _ : state)
    {
        // Blob and id list are declared outside the loop and reused. The load takes the id list's
        // length in bytes, hence size times 4.
        Rollback_SaveState(&blob, &ids);
        Rollback_LoadState(blob.data(), static_cast<int32_t>(blob.size()), ids.data(),
                           static_cast<int32_t>(ids.size() * 4));
        benchmark::DoNotOptimize(blob.data());
    }
    g_BlobBytes = blob.size();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RollbackSaveLoad)->Iterations(kFrames);

// The same member values through the engine's value serialiser: written, then read back.
void BM_ValueSerialise(benchmark::State& state)
{
    SetUpRollbackRoom();
    // Collected before the timed loop, so walking the instances costs the figure nothing. Slots
    // whose hash is 0 are skipped. The loop reads the cells through these pointers and leaves the
    // members as they are.
    std::vector<const RValue*> values;
    for (Instance* i = Run_Room->m_activeInstances.first; i != nullptr; i = i->nextActive)
        for (int32_t k = 0; k < i->m_members->capacity; ++k)
            if (i->m_members->entries[k].hash != 0) values.push_back(i->m_members->entries[k].cell);
    IBuffer buffer(128, buffer_grow, 1);
    for (auto _ : state)
    {
        buffer.Seek(0, 0);
        for (const RValue* v : values) RValue_Serialise(v, &buffer);
        buffer.Seek(0, 0);
        // Reads back as many values as were written, in the same order, since the loop takes its
        // count from the list and not from the buffer. Each value is released at once, so that
        // results do not pile up over the 300 frames.
        for (size_t k = 0; k < values.size(); ++k)
        {
            RValue read;
            RValue_Deserialise(&read, &buffer);
            read.Release();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ValueSerialise)->Iterations(kFrames);
} // namespace

int main(int argc, char** argv)
{
    MemoryManager_Init();
    ItemsPerSecondReporter reporter;
    if (!Bench_RunAll(argc, argv, reporter)) return 1;
    // The lookup name includes the iteration count that the library appends, so a change of
    // kFrames must be made in both strings too. Dividing by 1000 turns nanoseconds into
    // microseconds.
    const double rollback = reporter.NsPerItem("BM_RollbackSaveLoad/iterations:300") / 1000.0;
    const double values = reporter.NsPerItem("BM_ValueSerialise/iterations:300") / 1000.0;
    std::printf("\nRollback save + load of %d instances x %d members: %.1f us per frame, %zu bytes per blob; "
                "value serialiser write + read %.1f us; ratio %.2f (aim: at most 3)\n",
                kInstances, kMembers, rollback, g_BlobBytes, values, values > 0 ? rollback / values : 0);
    return 0;
}
