// Sequence playback: the loop-mode rules that fold a play head back into a sequence, and the
// advance of a sprite's own frame sequence that instance animation and the room's sprite elements
// share. Main thread only.
#pragma once

#include <cstdint>

class Sequence;
class SequenceTrack;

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
