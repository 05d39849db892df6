// The layer pass of a frame (CRoom::PreStep): layer offsets by their speeds, background and sprite
// element frames, tilemap animation frames.
#include <cmath>

#include "Animation/SkeletonAnimation_Class.h"
#include "Background/Background_Main.h"
#include "Instance/Instance.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_Playback.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// The frames a layer element cycles through for a sprite: 0 for a missing sprite; for a skeleton the
// length in frames of its default animation, measured on a temporary skeleton instance (1 frame
// without skeleton data).
int32_t Sprite_LayerFrameCountOf(int32_t spriteIndex)
{
    const CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return 0;
    if (sprite->type != SPRITE_TYPE_SKELETON) return sprite->frameCount;
    if (sprite->skeleton == nullptr) return 1;
    CSkeletonInstance* measure = CSkeletonInstance::Create(sprite);
    if (measure == nullptr) return 1;
    const float frames = measure->GetAnimationFrameCount(sprite, 0);
    CSkeletonInstance::Destroy(measure);
    return static_cast<int32_t>(frames);
}

float WrapLayerFrame(float index, int32_t frames)
{
    const float n = static_cast<float>(frames);
    if (index >= n) return index - n;
    if (index < 0) return index + n;
    return index;
}

void StepBackground(CBackgroundBlock* b, double fps)
{
    if (b->speed_type == 1)
        b->image_index += b->image_speed;
    else if (fps != 0)
        b->image_index += static_cast<float>(b->image_speed / fps);
    b->image_index = WrapLayerFrame(b->image_index, Sprite_LayerFrameCountOf(b->sprite_index));
}

void StepSpriteElement(CLayerSpriteElement* e, double fps)
{
    const CSprite* sprite = Sprite_Data(e->sprite_index);
    // A sprite whose own sequence plays its frames: the element's head moves through that sequence
    // and the image is the frames track's at the head; it is not wrapped as a frame count.
    if (sprite != nullptr && Sequence_SpriteFramesTrack(sprite->frameSequence) != nullptr)
    {
        const double per = sprite->playbackSpeedType == 1 ? 1.0 : fps;
        const float step = per != 0 ? static_cast<float>(sprite->playbackSpeed / per * e->image_speed) : 0.0f;
        const float previous = e->headPosition;
        const float direction = e->headDirection;
        Sequence_AdvanceSpriteFrames(sprite->frameSequence, step, &e->headPosition, &e->headDirection,
                                     &e->image_index);
        // The sprite's message keyframes crossed by the move.
        Sequence_QueueMessageEvents(sprite->frameSequence, e->id, fps, e->image_speed, direction, previous,
                                    e->headPosition);
        return;
    }
    if (sprite == nullptr || fps == 0) return;
    const double per = sprite->playbackSpeedType == 1 ? 1.0 : fps;
    e->image_index += static_cast<float>(sprite->playbackSpeed / per * e->image_speed);
    e->image_index = WrapLayerFrame(e->image_index, Sprite_LayerFrameCountOf(e->sprite_index));
}

// A tileset without a frame length or without animation frames does not animate.
void StepTilemap(CLayerTilemapElement* e, double fps)
{
    const CBackground* tileset = Background_Data(e->tileset_index);
    if (tileset == nullptr || tileset->frameLengthMicros == 0 || tileset->framesPerTile <= 0 || fps == 0) return;
    const double advance = 1000000.0 / static_cast<double>(tileset->frameLengthMicros) / fps;
    e->frame = static_cast<float>(std::fmod(e->frame + advance, static_cast<double>(tileset->framesPerTile)));
}
} // namespace

int32_t Sprite_LayerFrameCount(int32_t spriteIndex)
{
    return Sprite_LayerFrameCountOf(spriteIndex);
}

void CRoom::PreStep()
{
    const double fps = g_FrameRate.Get();
    for (CLayer* layer = m_firstLayer; layer != nullptr; layer = layer->next)
    {
        layer->xoffset += layer->hspeed;
        layer->yoffset += layer->vspeed;
        for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        {
            if (e->type == LAYER_ELEMENT_INSTANCE)
            {
                const Instance* instance = static_cast<CLayerInstanceElement*>(e)->instance;
                if (instance != nullptr && (instance->m_instanceFlags & INSTANCE_DEACTIVATED) != 0) break;
                continue;
            }
            if (e->type == LAYER_ELEMENT_BACKGROUND)
            {
                if (auto* b = static_cast<CLayerBackgroundElement*>(e)->background) StepBackground(b, fps);
            }
            else if (e->type == LAYER_ELEMENT_SPRITE)
                StepSpriteElement(static_cast<CLayerSpriteElement*>(e), fps);
            else if (e->type == LAYER_ELEMENT_TILEMAP)
                StepTilemap(static_cast<CLayerTilemapElement*>(e), fps);
        }
    }
}
