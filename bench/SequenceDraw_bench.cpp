// A sequence element of 100 graphic tracks on one texture page, advanced, evaluated and drawn each
// frame (Sequence_Evaluate then Layer_DrawSequence), beside the same 100 sprites drawn straight
// through CSprite::Draw under the same node matrices. Both sides flush and finish the GL work of the
// frame. Prints microseconds per frame and the ratio sequence / straight (aim: at most 2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "BenchGL.h"
#include "Graphics/Graphics_Matrix.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Graphics/Graphics_Transform.h"
#include "Graphics_API/CommonOpenGL/Graphics_Batch.h"
#include "Room/Layer.h"
#include "Room/Layer_Draw.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Manager.h"
#include "Sequence/Sequence_Playback.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"
#include "host/GLTable.h"

namespace
{
// The view holds the whole grid that main lays out: the last sprite sits at (270, 144) and is 16
// pixels wide and high, so it ends at (286, 160).
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int32_t kTracks = 100;

// The sprite keeps a pointer to this entry in frameItems, so the entry has to outlive every draw
// and cannot be a temporary.
TPageEntry g_item{};
int32_t g_spriteIndex = -1;
CLayerSequenceElement g_element;

void Finish()
{
    // The order matters: the flush hands the batched vertices to GL, then Finish waits until GL
    // has completed them. Without the wait, a frame's time would cover little more than queueing
    // the work.
    GR_Batch_Flush();
    host::g_GL.Finish();
}

// Builds a track with one keyframe of two channels, a in channel 0 and b in channel 1. The caller
// attaches the result to a parent track.
SequenceRealTrack* Parameter(const char* name, float a, float b)
{
    auto* track = new SequenceRealTrack();
    track->SetName(name);
    // Works from the name, so SetName has to come first.
    SequenceTrack::SetSubTypeFromName(track);
    SequenceIntPtrMap* channels = SequenceChannels_New();
    for (int32_t row = 0; row < 2; ++row)
    {
        auto* data = new SequenceRealKeyframeData();
        data->channel = row;
        data->value = row == 0 ? a : b;
        SequenceChannels_Insert(channels, data);
    }
    // One keyframe from frame 0 with length 1000 spans the whole sequence, so the value holds at
    // any head position.
    track->keyframeStore->AddKeyframe(false, channels, 0, 1000);
    return track;
}

void SequenceFrame()
{
    // Evaluation comes first because drawing uses its result. It also leaves the node list that
    // StraightFrame walks.
    Sequence_Evaluate(&g_element, 0);
    Layer_DrawSequence(GR_View_GetCullRect(), nullptr, &g_element);
    Finish();
}

void StraightFrame()
{
    CSprite* sprite = Sprite_Data(g_spriteIndex);
    // Nothing is evaluated here: the nodes are those of the latest Sequence_Evaluate. At least one
    // evaluation must have run, or the list may be empty and the peer would draw nothing.
    SequenceInstance* instance = SequenceManager::GetInstance(g_element.instanceIndex);
    Matrix saved, local;
    // The world matrix is saved once and each node's matrix is combined with that copy, so one
    // node's transform does not carry over into the next. It is put back after the loop for the
    // next frame.
    GR_Transform_GetMatrix(MATRIX_WORLD, &saved);
    for (SequenceEvalNode* node = instance->activeTracks; node != nullptr; node = node->next)
    {
        std::copy(node->matrix, node->matrix + 16, local.m);
        GR_Transform_SetMatrix(MATRIX_WORLD, Matrix_Multiply(local, saved));
        sprite->Draw(0xFFFFFF, 0, static_cast<float>(sprite->xOrigin), static_cast<float>(sprite->yOrigin), 1, 1, 0,
                     1);
    }
    GR_Transform_SetMatrix(MATRIX_WORLD, saved);
    Finish();
}

template <typename F> double SecondsPerFrame(F frame, int32_t frames)
{
    // One untimed frame takes first-use costs out of the mean. The result is in seconds: 200
    // frames in 0.1 s give 0.0005, which main prints as 500 us.
    frame();
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < frames; ++i)
        frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}
} // namespace

int main()
{
    // The GL context must exist before the texture is created below.
    if (!Bench_StartGL("bench_SequenceDraw", kWidth, kHeight)) return 1;
    g_FrameRate.target = 60;
    std::vector<uint8_t> pixels(16 * 16 * 4, 0xFF);
    const int32_t page = GR_Texture_Create(16, 16, pixels.data(), static_cast<uint32_t>(pixels.size()), 6, 0);
    if (page < 0) return 1;
    // All 100 tracks draw this one 16 by 16 region, so no change of texture page breaks up the
    // batch on either side.
    g_item = {0, 0, 16, 16, 0, 0, 16, 16, 16, 16, static_cast<int16_t>(page)};
    CSprite sprite;
    sprite.width = sprite.height = 16;
    sprite.frameCount = 1;
    sprite.frameItems = {&g_item};
    g_spriteIndex = Sprite_Add(sprite);
    GR_View_Apply2D(0, 0, kWidth, kHeight, 0);

    Sequence* sequence = SequenceManager::CreateSequence();
    sequence->loopmode = 1;
    sequence->length = 1000;
    sequence->playbackSpeed = 60;
    for (int32_t i = 0; i < kTracks; ++i)
    {
        auto* track = new SequenceTrack(SEQUENCE_TRACK_GRAPHIC);
        SequenceIntPtrMap* channels = SequenceChannels_New();
        auto* data = new SequenceGraphicKeyframeData();
        data->channel = 0;
        data->spriteIndex = g_spriteIndex;
        SequenceChannels_Insert(channels, data);
        // The graphic keyframe covers the full length too, so all 100 tracks are active at each
        // head position.
        track->keyframeStore->AddKeyframe(false, channels, 0, 1000);
        // Ten columns 30 apart and ten rows 16 apart: track 57 goes to (210, 80). The sprites are
        // 16 by 16 and do not overlap, so the reversed order that adding at the head gives does
        // not change the picture.
        track->AddChildAtHead(Parameter("position", static_cast<float>((i % 10) * 30),
                                        static_cast<float>((i / 10) * 16)));
        sequence->AddTrackAtHead(track);
    }
    SequenceInstance* instance = SequenceManager::CreateInstance();
    // The links go by number: the element names the instance by id, and the instance names the
    // sequence by index.
    instance->sequence = sequence->index;
    g_element.type = LAYER_ELEMENT_SEQUENCE;
    g_element.instanceIndex = instance->id;
    Sequence_Evaluate(&g_element, 0);

    // The least of five runs is kept, which drops runs slowed by other work on the machine. The
    // start value of 1e9 seconds is above any real result. Both sides alternate, so a slow spell
    // tends to touch both.
    double mine = 1e9, peer = 1e9;
    for (int32_t run = 0; run < 5; ++run)
    {
        mine = std::min(mine, SecondsPerFrame(SequenceFrame, 200));
        peer = std::min(peer, SecondsPerFrame(StraightFrame, 200));
    }
    std::printf("sequence element of %d graphic tracks, one texture page\n", kTracks);
    std::printf("  %-30s %.2f us per frame\n", "Sequence_Evaluate + draw", mine * 1e6);
    std::printf("  %-30s %.2f us per frame\n", "CSprite::Draw, same matrices", peer * 1e6);
    std::printf("  ratio sequence / straight: %.2f (aim <= 2)\n", mine / peer);
    // The instance refers to the sequence, so it is destroyed first.
    SequenceManager::DestroyInstance(instance->id);
    SequenceManager::DestroySequence(sequence);
    return 0;
}
