// The audio window: each mix bus's last buffer as one line per channel, and the table of voices.
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <vector>

#include <imgui.h>

#include "DebugOverlay/DebugOverlay_Audio.h"
#include "DebugOverlay/DebugOverlay_Plot.h"
#include "DebugOverlay/DebugOverlay_Window.h"
#include "KQAL/src/KQAL.h"
#include "Sound/Audio_Interface.h"

namespace
{
// The plots' running range, process-wide; it only widens.
float g_audioPlotMin = FLT_MAX;
// FLT_MIN is the smallest positive normal float, so the upper end starts just above zero. Until a
// sample is read, the minimum lies above the maximum, which Draw uses to tell that there is no
// range yet.
float g_audioPlotMax = FLT_MIN;

bool AudioEngineBuses(std::vector<KQAL_BusDebugInfo>* out)
{
    if (!g_AudioInitialised || g_AudioDisabled) return false;
    return Audio_EngineGetBusDebugInfo(out);
}

KQAL_DebugInfo* AudioEngineVoices(int32_t* count)
{
    *count = 0;
    if (!g_AudioInitialised || g_AudioDisabled) return nullptr;
    return Audio_EngineGetDebugInfo(count);
}

DebugAudioSources g_audioSources{AudioEngineBuses, AudioEngineVoices};

// What one plotted line needs to find its samples. It only points at the bus record, which must
// outlive the plot call.
struct BusChannelData
{
    const KQAL_BusDebugInfo* bus;
    int32_t channel;
};

ImU32 VoiceStateColour(int32_t state)
{
    switch (state)
    {
        case 1: return IM_COL32(255, 0, 255, 255);
        case 2: return IM_COL32(255, 255, 255, 255);
        case 3: return IM_COL32(255, 255, 0, 255);
        case 4: return IM_COL32(0, 255, 255, 255);
        default: return IM_COL32(255, 0, 0, 255);
    }
}
} // namespace

// The struct is copied, so the caller's need not live on. Either pointer in it may be null: Draw
// then shows no buses or no voices.
void DebugOverlay_SetAudioSources(const DebugAudioSources* sources)
{
    g_audioSources = sources != nullptr ? *sources : DebugAudioSources{AudioEngineBuses, AudioEngineVoices};
}

void DebugOverlay_AudioPlotRange(float* min, float* max)
{
    if (min != nullptr) *min = g_audioPlotMin;
    if (max != nullptr) *max = g_audioPlotMax;
}

void DebugOverlay_ResetAudioPlotRange()
{
    g_audioPlotMin = FLT_MAX;
    g_audioPlotMax = FLT_MIN;
}

// Plot callback: gives the point for one sample frame of one channel and widens the shared range
// on the way. Anything it cannot read, such as an index past the buffer or another sample size,
// becomes 0, and that 0 counts towards the range too.
ImVec2 QFAudioWindow::MyDataGetter(void* data, int32_t index)
{
    const BusChannelData& d = *static_cast<const BusChannelData*>(data);
    const KQAL_BusDebugInfo& bus = *d.bus;
    float sample = 0.0f;
    // Samples are interleaved: in a stereo bus, frame 10 of channel 1 is sample 10 * 2 + 1 = 21.
    // The 64-bit product cannot overflow.
    const int64_t at = static_cast<int64_t>(index) * bus.channels + d.channel;
    const int32_t bytes = bus.bytesPerSample;
    // Checks both the sample count and the real buffer size: sample 21 at 2 bytes each needs 44
    // bytes.
    if (index >= 0 && bus.channels > 0 && at < bus.samples && (bytes == 2 || bytes == 4) &&
        static_cast<size_t>((at + 1) * bytes) <= bus.buffer.size())
    {
        if (bytes == 4)
            std::memcpy(&sample, bus.buffer.data() + at * 4, 4);
        else
        {
            int16_t v = 0;
            std::memcpy(&v, bus.buffer.data() + at * 2, 2);
            // Scales 16-bit samples to the range of float ones: 16384 becomes 0.5 and -32768
            // becomes -1.
            sample = static_cast<float>(v) * (1.0f / 32768.0f);
        }
    }
    if (sample < g_audioPlotMin) g_audioPlotMin = sample;
    if (sample > g_audioPlotMax) g_audioPlotMax = sample;
    return ImVec2(static_cast<float>(index), sample);
}

void QFAudioWindow::Draw()
{
    ImGui::SetNextWindowSize(ImVec2(500.0f, 400.0f), ImGuiCond_Once);
    bool keep = open != 0;
    const bool visible = ImGui::Begin("Audio", &keep);
    if (!keep) open = 0;
    rowsListed = 0;
    channelsPlotted = 0;
    rowColours.clear();
    if (visible)
    {
        ImGui::BeginChild("##Audio");
        std::vector<KQAL_BusDebugInfo> buses;
        if (g_audioSources.buses != nullptr && g_audioSources.buses(&buses))
        {
            // Buses seen for the first time start open. The list never shrinks, so a bus keeps its
            // state when fewer are reported for a while.
            if (expanded.size() < buses.size()) expanded.resize(buses.size(), 1);
            for (size_t i = 0; i < buses.size(); ++i)
            {
                const KQAL_BusDebugInfo& bus = buses[i];
                if (!bus.exists) continue;
                char label[32];
                std::snprintf(label, sizeof label, "mix%d", static_cast<int32_t>(i));
                // With ImGuiCond_Once the stored state is applied just the first time; after that
                // ImGui tracks the user's clicks and the result is copied back.
                ImGui::SetNextItemOpen(expanded[i] != 0, ImGuiCond_Once);
                const bool isOpen = ImGui::CollapsingHeader(label, ImGuiTreeNodeFlags_DefaultOpen);
                expanded[i] = isOpen ? 1 : 0;
                if (!isOpen) continue;
                char id[32];
                std::snprintf(id, sizeof id, "##mix%d", static_cast<int32_t>(i));
                DebugPlot::SetNextFillAlpha(0.5f);
                if (!DebugPlot::BeginPlot(id, ImVec2(-1.0f, 200.0f),
                                          DebugPlot::PLOT_LEGEND_ROW_TOP_RIGHT | DebugPlot::PLOT_NO_HIGHLIGHT))
                    continue;
                const int32_t channels = bus.channels > 0 ? bus.channels : 0;
                // bus.samples counts the samples of all channels together: 1024 samples in stereo
                // give 512 points for each line.
                const int32_t points = channels > 0 ? bus.samples / channels : 0;
                // The lines are read first, so the range they widen holds for this frame's axis.
                std::vector<BusChannelData> data(static_cast<size_t>(channels));
                for (int32_t c = 0; c < channels; ++c)
                {
                    // The vector has its full size before the loop, so the address passed to
                    // PlotLineG is not moved by later channels.
                    data[static_cast<size_t>(c)] = BusChannelData{&bus, c};
                    char name[16];
                    std::snprintf(name, sizeof name, "ch%d", c);
                    DebugPlot::PlotLineG(name, &QFAudioWindow::MyDataGetter, &data[static_cast<size_t>(c)], points);
                    ++channelsPlotted;
                }
                if (g_audioPlotMin <= g_audioPlotMax) DebugPlot::SetupAxisLimits(DebugPlot::AXIS_Y, g_audioPlotMin, g_audioPlotMax);
                DebugPlot::EndPlot();
            }
        }

        if (ImGui::BeginTable("##AudioTable", 8))
        {
            const char* fixed[] = {"source", "buffer", "syncSource", "numQueued", "gain"};
            for (const char* h : fixed)
                ImGui::TableSetupColumn(h, ImGuiTableColumnFlags_WidthFixed, 50.0f);
            ImGui::TableSetupColumn("name");
            ImGui::TableSetupColumn("pos", ImGuiTableColumnFlags_WidthFixed, 100.0f);
            ImGui::TableSetupColumn("");
            ImGui::TableHeadersRow();
            int32_t count = 0;
            KQAL_DebugInfo* voices = g_audioSources.voices != nullptr ? g_audioSources.voices(&count) : nullptr;
            for (int32_t i = 0; voices != nullptr && i < count; ++i)
            {
                const KQAL_DebugInfo& v = voices[i];
                // Skipped before the colour is pushed, so that each push below meets its pop.
                // States 1 to 5 pass, which leaves the default red of VoiceStateColour to state 5.
                if (v.state < 1 || v.state > 5) continue;
                ImGui::PushStyleColor(ImGuiCol_Text, VoiceStateColour(v.state));
                ImGui::TableNextRow();
                const int32_t numbers[] = {v.source, v.buffer, v.syncSource, v.queued, v.gain};
                for (int32_t n : numbers)
                {
                    ImGui::TableNextColumn();
                    ImGui::Text("%d", n);
                }
                ImGui::TableNextColumn();
                ImGui::Text("%-10s", v.label != nullptr ? v.label : "none");
                ImGui::TableNextColumn();
                ImGui::Text("%08x", static_cast<uint32_t>(v.position));
                ImGui::PopStyleColor();
                rowColours.push_back(VoiceStateColour(v.state));
                ++rowsListed;
            }
            // The array belongs to the window once the source returns it; deleting null is
            // harmless.
            delete[] voices;
            ImGui::EndTable();
        }
        ImGui::EndChild();
    }
    StoreCollapsed();
    // ImGui wants End for each Begin, even when Begin returned false.
    ImGui::End();
}
