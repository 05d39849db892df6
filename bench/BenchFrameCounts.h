// Load-free figures of one frame of a drawing benchmark, for machines whose wall clock swings with
// their load: the GL calls the frame makes (through the call recorder, by kind) and, when the
// program runs under callgrind started with --collect-atstart=no, the instructions of a given
// number of frames, collected into a dump part of their own that the part's name marks.
#pragma once

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

#include "host/GLRecorder.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#define BENCH_COLLECT_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#define BENCH_COLLECT_DUMP(part) CALLGRIND_DUMP_STATS_AT(part)
#else
#define BENCH_UNDER_VALGRIND() false
#define BENCH_COLLECT_TOGGLE()
#define BENCH_COLLECT_DUMP(part)
#endif

struct BenchGLCounts
{
    size_t total = 0;
    // Calls by entry point ("DrawArrays", "UseProgram", ...).
    std::map<std::string, size_t> byName;

    size_t Of(const char* name) const
    {
        const auto it = byName.find(name);
        return it != byName.end() ? it->second : 0;
    }
    // "12 GL calls: 3 DrawArrays, 2 UseProgram, ..." with every entry point the frame called.
    std::string Describe() const
    {
        std::string text = std::to_string(total) + " GL calls:";
        const char* separator = " ";
        for (const auto& [name, count] : byName)
        {
            text += separator + std::to_string(count) + " " + name;
            separator = ", ";
        }
        return text;
    }
};

// The GL calls of one call of `frame`, after one call first so that it starts from the state a
// frame ends in.
template <typename Frame> BenchGLCounts Bench_CountGLCalls(Frame frame)
{
    frame();
    BenchGLCounts counts;
    {
        host::GLRecorder recorder;
        frame();
        counts.total = recorder.Total();
        for (const host::GLCall& call : recorder.Calls())
            ++counts.byName[call.name];
    }
    return counts;
}

// Under callgrind: `frames` calls of `frame` (after one first) collected and dumped as the part
// `part`, whose Ir total over `frames` is one frame's instructions. Elsewhere it does nothing.
template <typename Frame> void Bench_CollectInstructions(const char* part, int frames, Frame frame)
{
    if (!BENCH_UNDER_VALGRIND()) return;
    frame();
    BENCH_COLLECT_DUMP("before");
    BENCH_COLLECT_TOGGLE();
    for (int i = 0; i < frames; ++i)
        frame();
    BENCH_COLLECT_TOGGLE();
    BENCH_COLLECT_DUMP(part);
    std::printf("  %s: %d frames collected for callgrind\n", part, frames);
}
