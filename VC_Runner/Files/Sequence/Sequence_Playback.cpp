#include "Sequence/Sequence_Playback.h"

#include <cmath>

#include "Sequence/Sequence_Track.h"
#include "Sprite/Sprite_Main.h"

void Sequence_WrapHeadPosition(const Sequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped)
{
    if (finished != nullptr) *finished = false;
    if (sequence == nullptr || head == nullptr || direction == nullptr) return;
    const float length = sequence->length;
    float h = *head;
    if (h >= 0.0f && h < length) return;
    bool finish = false, wrap = false;
    switch (sequence->loopmode)
    {
        case 0:
            if (h <= 0.0f)
            {
                h = 0.0f;
                finish = *direction < 0.0f;
            }
            else
            {
                h = length;
                finish = *direction > 0.0f;
            }
            wrap = finish;
            break;
        case 1:
            wrap = true;
            h = WrapFloat(h, length);
            break;
        case 2:
        {
            if (h < 0.0f) h = -h;
            const float turns = length > 0.0f ? std::trunc(h / length) : 0.0f;
            const float w = WrapFloat(h, length);
            const bool even = std::fmod(turns, 2.0f) == 0.0f;
            h = even ? w : length - w;
            *direction = even ? 1.0f : -1.0f;
            wrap = true;
            break;
        }
        default: return;
    }
    *head = h;
    if (finished != nullptr) *finished = finish;
    if (wrapped != nullptr && wrap) *wrapped = true;
}

SequenceTrack* Sequence_SpriteFramesTrack(const Sequence* sequence)
{
    if (sequence == nullptr || sequence->firstTrack == nullptr) return nullptr;
    return sequence->firstTrack->type == SEQUENCE_TRACK_SPRITE_FRAMES ? sequence->firstTrack : nullptr;
}

bool Sequence_AdvanceSpriteFrames(const Sequence* sequence, float step, float* head, float* direction,
                                  float* imageIndex)
{
    SequenceTrack* frames = Sequence_SpriteFramesTrack(sequence);
    if (frames == nullptr || head == nullptr || direction == nullptr || imageIndex == nullptr) return false;
    *head += step * *direction;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, head, direction, &finished, &wrapped);
    *imageIndex = SequenceTrack::GetSpriteImageAt(frames, *head);
    return wrapped;
}
