/*
 * Moves gains linearly over time. Set puts a timed fade on a shared linked list,
 * GainFade_UpdateActive advances the listed fades and frees the nodes of ended ones, and the list
 * refers to fades without owning them.
 */
#include "GainFade.h"

#include "Audio_Main.h"

#include <algorithm>

namespace
{
// The active-fade list, newest first.
struct GainFadeNode
{
    GainFadeNode* next;
    GainFade* fade;
};
GainFadeNode* g_activeFades = nullptr;
} // namespace

void GainFade::Init(float v)
{
    value = start = target = v;
    delta = 0.0f;
    startTime = endTime = 0;
    rate = 0.0f;
}

void GainFade::Set(int64_t ms, float to)
{
    // Leaving first keeps a restarted fade from being listed twice.
    GainFade_Forget(this);
    const int64_t now = Audio_NowNs();
    if (ms <= 0)
    {
        value = target = to;
        endTime = now;
        return;
    }
    start = value;
    target = to;
    delta = to - value;
    startTime = now;
    endTime = now + ms * 1000000;
    rate = 1.0f / static_cast<float>(ms * 1000000);
    g_activeFades = new GainFadeNode{g_activeFades, this};
}

bool GainFade::Update()
{
    const int64_t now = Audio_NowNs();
    if (now < endTime)
    {
        // Fading from 1 to 0 over 200 ms, 50 ms in, t is 0.25 and the value 0.75.
        const float t = std::min(std::max(rate * static_cast<float>(now - startTime), 0.0f), 1.0f);
        value = start + delta * t;
        return true;
    }
    value = target;
    return false;
}

void GainFade_UpdateActive()
{
    // Points at the pointer that leads to the current node, so the head unlinks like any other.
    GainFadeNode** link = &g_activeFades;
    while (*link != nullptr)
    {
        GainFadeNode* node = *link;
        if (node->fade->Update())
        {
            link = &node->next;
            continue;
        }
        *link = node->next;
        delete node;
    }
}

void GainFade_Forget(const GainFade* fade)
{
    GainFadeNode** link = &g_activeFades;
    while (*link != nullptr)
    {
        GainFadeNode* node = *link;
        if (node->fade != fade)
        {
            link = &node->next;
            continue;
        }
        *link = node->next;
        delete node;
    }
}

bool GainFade_IsActive(const GainFade* fade)
{
    for (const GainFadeNode* node = g_activeFades; node != nullptr; node = node->next)
        if (node->fade == fade) return true;
    return false;
}
