// Feeds arbitrary input to the skeletal-animation runtime's two readers: the first byte chooses
// the atlas reader ('A'), the JSON reader over the sample atlas ('J'), or both (anything else: an
// atlas text, a zero byte, then a JSON text read over that atlas). Data that reads is then used as
// a game would: every skin worn, every animation played and mixed on two tracks, world transforms
// (with every constraint), every attachment's world vertices (a sequence's image applied, points
// along a path), bounds and clipping, so that what the reader let through is shown to be safe to use.
//
// Started with an empty corpus folder, it first writes the tests' sample texts into it as seeds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Animation/Runtime/SkelAnimation.h"
#include "Animation/Runtime/SkelAnimationState.h"
#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelBounds.h"
#include "Animation/Runtime/SkelClipper.h"
#include "Animation/Runtime/SkelJson.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "SkeletonSamples.h"

namespace
{
void FuzzSkelListener(SkelAnimationState* state, SkelEventType type, SkelTrackEntry* entry, SkelEvent*)
{
    // Change the state from inside notifications, as script handlers may.
    if (type == SKEL_EVENT_EVENT && entry->trackIndex == 1) state->ClearTrack(1);
}

void FuzzSkelAttachments(SkelSkeleton* skeleton, SkelClipper* clipper, std::vector<float>* scratch)
{
    for (SkelSlot* slot : skeleton->drawOrder)
    {
        SkelAttachment* a = slot->attachment;
        if (a == nullptr)
        {
            clipper->ClipEnd(slot);
            continue;
        }
        if (a->type == SKEL_ATTACHMENT_CLIPPING)
        {
            clipper->ClipStart(slot, static_cast<SkelClippingAttachment*>(a));
            continue;
        }
        SkelAttachment_ApplySequence(slot, a);
        if (a->type == SKEL_ATTACHMENT_PATH)
        {
            static const float spaces[] = {0, 5, -3, 1e6f};
            float points[12];
            SkelArray<float> world, lengths;
            SkelPath_ComputePoints(static_cast<SkelPathAttachment*>(a), slot, -2, spaces, 4, points, &world, &lengths);
        }
        else if (a->type == SKEL_ATTACHMENT_POINT)
        {
            float x, y;
            auto* point = static_cast<SkelPointAttachment*>(a);
            point->ComputeWorldPosition(slot->bone, &x, &y);
            point->ComputeWorldRotation(slot->bone);
        }
        else if (a->type == SKEL_ATTACHMENT_REGION)
        {
            static const uint16_t quad[] = {0, 1, 2, 2, 3, 0};
            auto* region = static_cast<SkelRegionAttachment*>(a);
            scratch->resize(8);
            region->ComputeWorldVertices(slot->bone, scratch->data(), 0, 2);
            if (clipper->IsClipping()) clipper->ClipTriangles(scratch->data(), 8, quad, 6, region->uvs, 2);
        }
        else
        {
            auto* v = static_cast<SkelVertexAttachment*>(a);
            scratch->resize(static_cast<size_t>(v->worldVerticesLength) + 2);
            v->ComputeWorldVertices(slot, 0, v->worldVerticesLength, scratch->data(), 0, 2);
            if (a->type == SKEL_ATTACHMENT_MESH && clipper->IsClipping())
            {
                auto* mesh = static_cast<SkelMeshAttachment*>(a);
                clipper->ClipTriangles(scratch->data(), v->worldVerticesLength, mesh->triangles.Data(),
                                       mesh->triangles.Size(), mesh->uvs.Data(), 2);
            }
        }
        clipper->ClipEnd(slot);
    }
    clipper->ClipEnd();
}

void FuzzSkelUse(SkelSkeletonData* data)
{
    SkelSkeleton* skeleton = SkelSkeleton::Create(data);
    SkelAnimationStateData* stateData = SkelAnimationStateData::Create(data);
    stateData->defaultMix = 0.1f;
    SkelAnimationState* state = SkelAnimationState::Create(stateData);
    state->listener = FuzzSkelListener;
    SkelBounds* bounds = SkelBounds::Create();
    SkelClipper* clipper = SkelClipper::Create();
    std::vector<float> scratch;
    for (int s = -1; s < data->skins.Size(); ++s)
    {
        skeleton->SetSkin(s < 0 ? nullptr : data->skins[s]);
        skeleton->SetSlotsToSetupPose();
        for (int i = 0; i < data->animations.Size() && i < 8; ++i)
        {
            state->SetAnimation(0, data->animations[i], i % 2 == 0);
            state->SetAnimation(1, data->animations[(i + 1) % data->animations.Size()], true);
            for (float step : {0.0f, 0.05f, 0.4f, 1.5f})
            {
                state->Update(step);
                state->Apply(skeleton);
            }
            state->SetEmptyAnimation(1, 0.2f);
        }
        skeleton->UpdateWorldTransform();
        FuzzSkelAttachments(skeleton, clipper, &scratch);
        bounds->Update(skeleton, true);
        bounds->ContainsPoint(0, 0);
        bounds->IntersectsSegment(-100, -100, 100, 100);
    }
    SkelClipper::Dispose(clipper);
    SkelBounds::Dispose(bounds);
    SkelAnimationState::Dispose(state);
    SkelAnimationStateData::Dispose(stateData);
    SkelSkeleton::Dispose(skeleton);
}

void FuzzSkelRead(const char* atlasText, size_t atlasLength, const char* jsonText, size_t jsonLength)
{
    SkelAtlas* atlas = SkelAtlas::Read(atlasText, atlasLength, "dir", nullptr);
    if (atlas != nullptr && jsonText != nullptr)
    {
        SkelJson* json = SkelJson::Create(atlas);
        if (SkelSkeletonData* data = json->ReadSkeletonData(jsonText, jsonLength))
        {
            FuzzSkelUse(data);
            SkelSkeletonData::Dispose(data);
        }
        SkelJson::Dispose(json);
    }
    SkelAtlas::Dispose(atlas);
}

void WriteSkelSeeds(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec) || !std::filesystem::is_empty(dir, ec)) return;
    const std::string atlas = skeleton_samples::kAtlas;
    const std::string seeds[] = {
        "A" + atlas,
        std::string("J") + skeleton_samples::kSkeleton,
        std::string("J") + skeleton_samples::kSkeletonNewer,
        "B" + atlas + std::string(1, '\0') + skeleton_samples::kSkeleton,
        std::string("B") + skeleton_samples::kAtlasFrames + std::string(1, '\0') + skeleton_samples::kSkeletonPaths,
    };
    int n = 0;
    for (const std::string& seed : seeds)
    {
        std::ofstream f(dir / ("sample_" + std::to_string(n++)), std::ios::binary);
        f.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int i = 1; i < *argc; ++i)
        if ((*argv)[i][0] != '-') WriteSkelSeeds((*argv)[i]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    // Copies of exactly the bytes given, so that a read past them is caught.
    std::vector<char> body(data + 1, data + size);
    const char* text = body.empty() ? nullptr : body.data();
    switch (data[0])
    {
        case 'A':
            SkelAtlas::Dispose(SkelAtlas::Read(text, body.size(), "", nullptr));
            break;
        case 'J':
            FuzzSkelRead(skeleton_samples::kAtlas, std::strlen(skeleton_samples::kAtlas), text, body.size());
            break;
        default:
        {
            auto zero = std::find(body.begin(), body.end(), '\0');
            size_t atlasLength = static_cast<size_t>(zero - body.begin());
            if (zero == body.end())
                FuzzSkelRead(text, atlasLength, nullptr, 0);
            else
                FuzzSkelRead(text, atlasLength, &*zero + 1, static_cast<size_t>(body.end() - zero - 1));
            break;
        }
    }
    return 0;
}
