// Sequence playback: the room's sequence phase, the advance of one sequence element's instance,
// the walk that evaluates a track tree into evaluation nodes, the loop-mode rules that fold a play
// head back into a sequence, and the advance of a sprite's own frame sequence that instance
// animation and the room's sprite elements share. Main thread only.
#pragma once

#include <cstdint>

class CRoom;
class QFLObject;
class Sequence;
class SequenceEvalNode;
class SequenceInstance;
class SequenceTrack;
struct CLayerSequenceElement;

// Flag bit 0 of Sequence_Evaluate: evaluate without advancing.
constexpr int32_t SEQUENCE_EVALUATE_ONLY = 1;

// The sequence phase of a frame: every sequence element of the room, in the room's list order, is
// advanced and evaluated.
void Sequence_UpdateRoom(CRoom* room);

// Advances (unless `flags` has SEQUENCE_EVALUATE_ONLY) and evaluates the instance of one element.
// Nothing for a null element, an element without an instance, or an instance that has nothing to
// do (not changed, and finished, or paused after its first evaluation).
void Sequence_Evaluate(CLayerSequenceElement* element, int32_t flags);

// Evaluates the track list `tracks` into the node list that `slot` heads (reusing the nodes there,
// adding new ones where the list is shorter). `parentObject` is the evaluation node of the parent
// track, or the instance for top-level tracks; `world` the 4x4 matrix of the level.
void Sequence_EvaluateTracks(float head, float lastHead, float direction, CLayerSequenceElement* element,
                             Sequence* sequence, SequenceInstance* instance, SequenceEvalNode** slot,
                             QFLObject* parentObject, const float* world, SequenceTrack* parentTrack,
                             SequenceTrack* tracks, bool force);

// One console line per element, the first time a sequence track of the element leads back into a
// sequence on its own evaluation path (`looping`) or nests deeper than sequences nest.
void Sequence_ReportRefusedNesting(int32_t elementId, bool looping);

// Applies the sequence's loop mode to `head` and `direction` (both in and out). `finished` is set
// to false first and true when a one-shot sequence reached the end it was travelling to; `wrapped`
// is only ever set (a loop or ping-pong fold, or a one-shot finish). Nothing happens for a null
// sequence or an unknown loop mode; any pointer may be null.
void Sequence_WrapHeadPosition(const Sequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);

// The sprite-frames track that plays a sprite's own sequence: its first track when that is of type
// 13, else null.
SequenceTrack* Sequence_SpriteFramesTrack(const Sequence* sequence);

// One step of a sprite's own frame sequence: the head moves by `step` times `direction`, is folded
// by the loop mode, and `imageIndex` becomes the frames track's image at the new head (-1 when no
// keyframe covers it). Returns whether the head wrapped; false (nothing changed) for a sequence
// without a frames track.
bool Sequence_AdvanceSpriteFrames(const Sequence* sequence, float step, float* head, float* direction,
                                  float* imageIndex);
