#include "Sequence/Sequence_Playback.h"

#include <cmath>

#include "Code/Code_GC.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_Matrix.h"
#include "Room/Layer.h"
#include "Room/Room.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Events.h"
#include "Sequence/Sequence_KeyframeStore.h"
#include "Sequence/Sequence_Track.h"
#include "Sequence/Sequence_TrackKinds.h"
#include "Sprite/Sprite_Main.h"
#include "Support/Support_FrameRate.h"

namespace
{
// setMask bits of the values a child node inherits from its parent.
constexpr uint64_t kInheritColourMultiply = uint64_t{1} << SEQUENCE_PARAM_BLEND_MULTIPLY;
constexpr uint64_t kInheritColourAdd = uint64_t{1} << SEQUENCE_PARAM_BLEND_ADD;
constexpr uint64_t kInheritGain = uint64_t{1} << SEQUENCE_PARAM_GAIN;
constexpr uint64_t kInheritPitch = uint64_t{1} << SEQUENCE_PARAM_PITCH;
constexpr uint64_t kInheritFalloff = uint64_t{1} << SEQUENCE_PARAM_FALLOFF;
constexpr uint64_t kInheritImageSpeed = uint64_t{1} << SEQUENCE_PARAM_IMAGE_SPEED;
constexpr uint64_t kInheritImageIndex = uint64_t{1} << SEQUENCE_PARAM_IMAGE_INDEX;

bool IsParameterTrack(const SequenceTrack* track)
{
    const int32_t t = track->type;
    return t == SEQUENCE_TRACK_REAL || t == SEQUENCE_TRACK_COLOUR || t == SEQUENCE_TRACK_BOOL ||
           t == SEQUENCE_TRACK_STRING || t == SEQUENCE_TRACK_AUDIO_EFFECT;
}

void SetIdentity(float* m)
{
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// out = a x b over plain float arrays.
void Multiply(float* out, const float* a, const float* b)
{
    Matrix ma, mb, r;
    for (int i = 0; i < 16; ++i)
    {
        ma[i] = a[i];
        mb[i] = b[i];
    }
    Matrix_MultiplyInto(&r, ma, mb);
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

// One value of the inheritance: copied when only the parent set it, combined when both did.
template <class Combine>
void Inherit(uint64_t child, uint64_t parent, uint64_t bit, float* mine, const float* theirs, int32_t n,
             Combine combine)
{
    if ((parent & bit) == 0) return;
    for (int32_t i = 0; i < n; ++i) mine[i] = (child & bit) != 0 ? combine(mine[i], theirs[i]) : theirs[i];
}

void InheritFromParent(SequenceEvalNode* node, const SequenceEvalNode* parent)
{
    const uint64_t mine = node->setMask;
    const uint64_t theirs = parent->setMask;
    auto times = [](float a, float b) { return a * b; };
    auto plus = [](float a, float b) { return a + b; };
    Inherit(mine, theirs, kInheritColourMultiply, node->colormultiply, parent->colormultiply, 4, times);
    Inherit(mine, theirs, kInheritColourAdd, node->coloradd, parent->coloradd, 4, plus);
    Inherit(mine, theirs, kInheritGain, &node->gain, &parent->gain, 1, times);
    Inherit(mine, theirs, kInheritPitch, &node->pitch, &parent->pitch, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffRef, &parent->falloffRef, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffMax, &parent->falloffMax, 1, times);
    Inherit(mine, theirs, kInheritFalloff, &node->falloffFactor, &parent->falloffFactor, 1, times);
    Inherit(mine, theirs, kInheritImageSpeed, &node->imagespeed, &parent->imagespeed, 1, times);
    Inherit(mine, theirs, kInheritImageIndex, &node->imageindex, &parent->imageindex, 1, plus);
    node->setMask = mine | theirs;
}

// The graphic track's evaluation before its matrix: the sprite of the active keyframe and, when
// the parameters were evaluated again, the sprite's origin added to the node's.
void EvaluateGraphicTrack(SequenceTrack* track, SequenceEvalNode* node, float head, float length, bool changed)
{
    node->spriteIndex = -1;
    SequenceKeyframeStore* store = SequenceTrack::GetKeyframeStore(track);
    // A store without keyframes has no active keyframe.
    if (store == nullptr || store->GetCount() == 0) return;
    const int32_t at = store->FindKeyframeAt(head, length);
    if (at < 0) return;
    const SequenceKeyframe* key = store->keyframes[static_cast<size_t>(at)];
    if (key == nullptr || key->channels == nullptr || key->ChannelCount() == 0) return;
    const SequenceKeyframeData* data = key->ChannelAt(0);
    if (data == nullptr || data->KeyframeKind() != SEQUENCE_TRACK_GRAPHIC) return;
    const int32_t spriteIndex = static_cast<const SequenceGraphicKeyframeData*>(data)->spriteIndex;
    const CSprite* sprite = Sprite_Data(spriteIndex);
    if (sprite == nullptr) return;
    node->spriteIndex = spriteIndex;
    if (!changed) return;
    if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_XORIGIN) == 0) node->xorigin += static_cast<float>(sprite->xOrigin);
    if ((node->explicitFlags & SEQUENCE_NODE_EXPLICIT_YORIGIN) == 0) node->yorigin += static_cast<float>(sprite->yOrigin);
}
} // namespace

void Sequence_EvaluateTracks(float head, float lastHead, float direction, CLayerSequenceElement* element,
                             Sequence* sequence, SequenceInstance* instance, SequenceEvalNode** slot,
                             QFLObject* parentObject, const float* world, SequenceTrack* parentTrack,
                             SequenceTrack* tracks, bool force)
{
    if (sequence == nullptr || slot == nullptr || world == nullptr) return;
    SequenceEvalNode* parentNode =
        parentObject != nullptr && parentObject->m_objectKind == OBJECT_KIND_SEQUENCE_EVAL_NODE
            ? static_cast<SequenceEvalNode*>(parentObject)
            : nullptr;
    for (SequenceTrack* track = tracks; track != nullptr; track = track->next)
    {
        if (IsParameterTrack(track) || !track->IsEnabled()) continue;
        SequenceEvalNode* node = *slot;
        if (node == nullptr)
        {
            node = new SequenceEvalNode();
            node->parent = parentNode;
            *slot = node;
            if (parentObject != nullptr) GC_WriteBarrier(parentObject, node);
        }
        node->track = track;
        GC_WriteBarrier(node, track);
        const bool changed = force || node->lastHead != head;
        if (changed)
        {
            const uint64_t allowed =
                parentNode == nullptr ? ~uint64_t{0} : (~parentNode->setMask | parentNode->keepMask);
            SequenceTrack::ApplyParameterTracks(track, node, allowed, head, sequence->length);
            node->lastHead = head;
        }
        if (track->type == SEQUENCE_TRACK_GRAPHIC) EvaluateGraphicTrack(track, node, head, sequence->length, changed);
        if (changed)
        {
            SetIdentity(node->matrix);
            SequenceEvalNode::ComposeMatrix(node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                            node->rotation, node->xorigin, node->yorigin);
            if (parentNode != nullptr)
            {
                if (parentTrack != nullptr && (parentTrack->traits & 1) == 0)
                {
                    float shift[16], composed[16];
                    SetIdentity(shift);
                    shift[12] = parentNode->xorigin;
                    shift[13] = parentNode->yorigin;
                    Multiply(composed, node->matrix, shift);
                    for (int i = 0; i < 16; ++i) node->matrix[i] = composed[i];
                }
                InheritFromParent(node, parentNode);
            }
        }
        float levelWorld[16];
        Multiply(levelWorld, node->matrix, world);
        Sequence_EvaluateTracks(head, lastHead, direction, element, sequence, instance, &node->activeTracks, node,
                                levelWorld, track, track->firstChild, changed);
        slot = &node->next;
    }
}

void Sequence_Evaluate(CLayerSequenceElement* element, int32_t flags)
{
    if (element == nullptr) return;
    SequenceInstance* instance = SequenceManager::GetInstance(element->instanceIndex);
    if (instance == nullptr) return;
    const bool evaluateOnly = (flags & SEQUENCE_EVALUATE_ONLY) != 0;
    if (element->overrideMask == 0 &&
        (evaluateOnly || instance->finished || (instance->paused && instance->initialised)))
        return;
    instance->wrappedThisFrame = false;
    Sequence* sequence = SequenceManager::GetSequence(instance->sequence);
    instance->initialised = true;
    if (sequence == nullptr) return;
    instance->lastHeadPosition = instance->headPosition;
    if (!evaluateOnly && !instance->paused && !instance->finished)
    {
        float step = sequence->playbackSpeed;
        if (sequence->playbackSpeedType == 0)
        {
            const double speed = g_FrameRate.Get();
            step = speed != 0 ? static_cast<float>(step / speed) : 0.0f;
        }
        instance->headPosition += step * instance->headDirection * instance->speedScale;
    }
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(sequence, &instance->headPosition, &instance->headDirection, &finished, &wrapped);
    instance->wrappedThisFrame = wrapped;

    float root[16];
    SetIdentity(root);
    const float layerX = element->layer != nullptr ? element->layer->xoffset : 0.0f;
    const float layerY = element->layer != nullptr ? element->layer->yoffset : 0.0f;
    if (sequence->xorigin != 0 || sequence->yorigin != 0 || element->x != 0 || element->y != 0 ||
        element->image_angle != 0 || element->image_xscale != 1 || element->image_yscale != 1 || layerX != 0 ||
        layerY != 0)
        SequenceEvalNode::ComposeMatrix(root, element->x + layerX, element->y + layerY, element->image_xscale,
                                        element->image_yscale, element->image_angle, sequence->xorigin,
                                        sequence->yorigin);
    Sequence_EvaluateTracks(instance->headPosition, instance->lastHeadPosition, instance->headDirection, element,
                            sequence, instance, &instance->activeTracks, instance, root, nullptr,
                            sequence->firstTrack, false);
    if (!evaluateOnly && !instance->paused && !instance->finished)
    {
        Sequence_QueueInstanceMessageEvents(g_FrameRate.Get(), instance, sequence, element->id);
        Sequence_QueueMomentEvents(g_FrameRate.Get(), instance, sequence);
    }
    instance->finished = finished;
    element->overrideMask = 0;
}

void Sequence_UpdateRoom(CRoom* room)
{
    Sequence_ClearMessageEvents();
    if (room == nullptr) return;
    // A copy: an evaluation may not change the list, but the ids are read by value either way.
    const std::vector<int32_t> ids = room->m_sequenceElements;
    for (int32_t id : ids)
    {
        CLayerElement* e = Layer_FindElement(room, id, nullptr);
        if (e != nullptr && e->type == LAYER_ELEMENT_SEQUENCE)
            Sequence_Evaluate(static_cast<CLayerSequenceElement*>(e), 0);
    }
    Sequence_DispatchMessageEvents();
    Sequence_DispatchMomentEvents();
}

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
