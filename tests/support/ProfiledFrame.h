// One frame of the engine's profiler around a test's work: the profiler set up and switched on,
// the frame begun; End() ends it, and the calls of a section can be read until the object goes
// (which frees the profiler again).
#pragma once

#include <cstdint>

#include "Debug/Debug_Profiler.h"

class ProfiledFrame
{
  public:
    ProfiledFrame()
    {
        g_Profiler.Init(nullptr, 0);
        g_Profiler.SetEnabled(true);
        g_Profiler.BeginFrame();
    }
    ~ProfiledFrame()
    {
        End();
        g_Profiler.Free();
        g_ProfilerActive = false;
    }
    ProfiledFrame(const ProfiledFrame&) = delete;
    ProfiledFrame& operator=(const ProfiledFrame&) = delete;

    void End()
    {
        if (m_ended) return;
        m_ended = true;
        g_Profiler.EndFrame();
    }
    // The calls of the measurement summed over every call path.
    static uint64_t Calls(int32_t kind, int32_t id)
    {
        const uint32_t key = static_cast<uint32_t>(kind) << 28 | (static_cast<uint32_t>(id) & 0x0FFFFFFFu);
        uint64_t calls = 0;
        for (const ProfileNode& node : g_Profiler.Nodes())
            if (node.key == key) calls += node.calls;
        return calls;
    }
    // Whether a node of (childKind, childId) hangs directly below a node of (kind, id).
    static bool Below(int32_t kind, int32_t id, int32_t childKind, int32_t childId)
    {
        const auto key = [](int32_t k, int32_t i)
        { return static_cast<uint32_t>(k) << 28 | (static_cast<uint32_t>(i) & 0x0FFFFFFFu); };
        const auto& nodes = g_Profiler.Nodes();
        for (const ProfileNode& node : nodes)
        {
            if (node.key != key(kind, id)) continue;
            for (int32_t c = node.firstChild; c >= 0; c = nodes[static_cast<size_t>(c)].nextSibling)
                if (nodes[static_cast<size_t>(c)].key == key(childKind, childId)) return true;
        }
        return false;
    }

  private:
    bool m_ended = false;
};
