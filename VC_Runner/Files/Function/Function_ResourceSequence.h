// The animation-curve and sequence built-ins: find, create, destroy and test curves and sequences,
// make their parts (channels, points, tracks, keyframes, keyframe data) as script structs, evaluate
// a curve channel, list the objects a sequence uses, and redirect an instance's object tracks.
#pragma once

#include "Function/Function_Resource.h"

struct RValue;
class Sequence;

// The sequence a value names: a string by name, a sequence struct when it is one (object kind 8),
// anything else a strict sequence reference (its errors raised) looked up in the sequence table;
// null when none.
Sequence* Sequence_FromArgument(const RValue* args, int32_t i);

// The 18 built-ins, by name: the "Resource.." family registers them in its order.
ResourceBuiltinList ResourceSequence_Builtins();
