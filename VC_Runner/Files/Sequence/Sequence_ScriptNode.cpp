// Script access to evaluation nodes: the 52 property rows of "SequenceEvalNode". A written value
// sets the parameter bits the evaluation would set for it, so the node carries it as if a track had
// produced it, until the next evaluation of the node.
#include <cstring>
#include <vector>

#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_ObjectValue.h"
#include "Sequence/Sequence_EvalNode.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_TrackKinds.h"

namespace
{
// The two messages differ only in their first letter: the colour getters hand this one to
// SequenceScript_ReadReals, the setters raise the capitalised one themselves. The count 4 is fixed
// text, so the index is the single argument to format.
constexpr const char* kSeqNodeReadOutside4 = "trying to access index %d from an array with 4 elements";
constexpr const char* kSeqNodeWriteOutside4 = "Trying to access index %d from an array with 4 elements";

// A plain static_cast with no kind test, so the accessors that use it must be registered only on
// the prototype of evaluation nodes.
SequenceEvalNode* SeqNodeOf(QFLObject* self)
{
    return static_cast<SequenceEvalNode*>(self);
}

// A real is read straight from `val`; other kinds go through the runtime's conversion. Array
// elements use the same route as single values, so mixed arrays convert element by element.
double SeqNodeReal(const RValue* value)
{
    return value->Kind() == VALUE_REAL ? value->val : RValue_ToReal(value);
}

// The one is widened to 64 bits before the shift, so codes above 31 reach their own bit; a code
// must lie in 0 to 63. Bits are only added here, so one write leaves the marks of earlier writes
// in place.
void SeqNodeSetBit(SequenceEvalNode* node, int32_t code)
{
    node->setMask |= uint64_t{1} << code;
}

// A node without a track matches no type, so callers get their fallback without testing `track`
// themselves.
bool SeqNodeHasTrackType(const SequenceEvalNode* node, int32_t type)
{
    return node->track != nullptr && node->track->type == type;
}

bool SeqNodeIsText(const SequenceEvalNode* node)
{
    return SeqNodeHasTrackType(node, SEQUENCE_TRACK_TEXT);
}

// Creates the effects on first use and leaves them attached to the node. The effect setters call
// this only once they know the node is a text node; the getters test the pointer instead, so
// reading a property allocates nothing.
SequenceTextEffects* SeqNodeEffects(SequenceEvalNode* node)
{
    if (node->textEffects == nullptr) node->textEffects = new SequenceTextEffects();
    return node->textEffects;
}

// The matrix goes back to identity before composing, so nothing of its former contents enters the
// result. A matrix written directly through `matrix` is therefore lost as soon as a position,
// scale, rotation or origin property is written. All inputs come from this node's own fields; the
// parent plays no part.
void SeqNodeRebuildMatrix(SequenceEvalNode* node)
{
    static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(node->matrix, kIdentity, sizeof kIdentity);
    SequenceEvalNode::ComposeMatrix(node->matrix, node->posx, node->posy, node->scalex, node->scaley,
                                    node->rotation, node->xorigin, node->yorigin);
}

// ---- Transform, audio and image values --------------------------------------------------------------

// What a write of a float field also does: the parameter bit, an explicit-value flag, and whether
// the matrix is composed again.
struct SeqNodeFloatRule
{
    int32_t code;
    uint8_t explicitFlag;
    bool matrix;
};

// Gives the field as it stands, whatever the type of the node's track and whether or not its
// parameter bit is set.
template <float SequenceEvalNode::*Field>
RValue* SeqNodeGetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    *result = RValue::MakeReal(SeqNodeOf(self)->*Field);
    return result;
}

// The field, its parameter bit, its explicit flag and the need for a new matrix are fixed per row
// at compile time. Writing posx, for example, stores the field, composes the matrix again and sets
// the position bit, which posy shares.
template <float SequenceEvalNode::*Field, int32_t Code, uint8_t Explicit, bool Matrix>
RValue* SeqNodeSetFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // The refusal comes before any change, so a write with an index leaves field, flags, matrix
    // and bits as they were.
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceEvalNode* node = SeqNodeOf(self);
    // The value is narrowed to float, so a script that writes 0.1 reads back about 0.1000000015.
    node->*Field = static_cast<float>(SeqNodeReal(args[0]));
    // Most rows pass 0, which changes nothing here; the origin, image index and image speed rows
    // pass a real flag.
    node->explicitFlags |= Explicit;
    // Must follow the store above, because the composition reads the fields and would otherwise
    // use the old value.
    if (Matrix) SeqNodeRebuildMatrix(node);
    SeqNodeSetBit(node, Code);
    return result;
}

// ---- Matrix -------------------------------------------------------------------------------------

RValue* SeqNodeGetMatrix(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    // SequenceScript_ReadReals takes doubles, so the sixteen floats are widened into a local copy
    // first. A whole read therefore gives the script a new array, and changing that array does not
    // change the node.
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = SeqNodeOf(self)->matrix[i];
    SequenceScript_ReadReals(result, values, 16, SequenceScript_Index(args, 0),
                             "trying to access index %d from an array with 16 elements");
    return result;
}

// Writes one element or all sixteen. The position, scale, rotation and origin fields are not
// derived back from the matrix: after a matrix write, reading posx still gives its earlier value.
RValue* SeqNodeSetMatrix(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SequenceEvalNode* node = SeqNodeOf(self);
    const int32_t index = SequenceScript_Index(args, 1);
    if (index != ARRAY_INDEX_NONE)
    {
        // The no-index value is itself negative, so it has to be told apart before this range
        // test; otherwise whole writes would be refused as out of range.
        if (index < 0 || index >= 16)
        {
            KQError("Trying to access index %d from an array with 16 elements", index);
            return result;
        }
        node->matrix[index] = static_cast<float>(SeqNodeReal(args[0]));
    }
    else
    {
        const RValue* value = args[0];
        // The kind is tested first because `pArray` has meaning only for an array value. Unlike
        // the colour properties, which also take a number, a whole matrix write raises the error
        // for anything but an array of exactly 16 elements.
        if (value->Kind() != VALUE_ARRAY || value->pArray == nullptr || value->pArray->length != 16 ||
            value->pArray->items == nullptr)
        {
            KQError("Invalid array passed to matrix property");
            return result;
        }
        // The elements are converted into a local buffer, so the node's matrix changes in one step
        // after the last conversion.
        float next[16];
        for (int i = 0; i < 16; ++i)
            next[i] = static_cast<float>(SeqNodeReal(&value->pArray->items[i]));
        std::memcpy(node->matrix, next, sizeof next);
    }
    // A matrix mixes all three parts, so even a single-element write marks rotation, position and
    // scale together. The origin bit is not set. The error paths return earlier and mark nothing.
    SeqNodeSetBit(node, SEQUENCE_PARAM_ROTATION);
    SeqNodeSetBit(node, SEQUENCE_PARAM_POSITION);
    SeqNodeSetBit(node, SEQUENCE_PARAM_SCALE);
    return result;
}

// ---- Colour multiply and colour add (red, green, blue, alpha floats) ----------------------------

// The colour array [alpha, red, green, blue] of a stored red, green, blue, alpha quadruple.
void SeqNodeColourArray(const float* rgba, double* argb)
{
    argb[0] = rgba[3];
    argb[1] = rgba[0];
    argb[2] = rgba[1];
    argb[3] = rgba[2];
}

// Colour-array element i of the stored quadruple.
float* SeqNodeColourElement(float* rgba, int32_t i)
{
    // Index 0 maps to rgba[3], index 1 to rgba[0] and index 3 to rgba[2]. There is no range test
    // here, so callers must pass 0 to 3.
    return i == 0 ? &rgba[3] : &rgba[i - 1];
}

// The floats are returned as stored, without clamping: a 1.5 written as an element reads back as
// 1.5.
template <float (SequenceEvalNode::*Field)[4]>
RValue* SeqNodeGetColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    double argb[4];
    SeqNodeColourArray(SeqNodeOf(self)->*Field, argb);
    SequenceScript_ReadReals(result, argb, 4, SequenceScript_Index(args, 0), kSeqNodeReadOutside4);
    return result;
}

// Accepts three forms: one element by index, an array of four reals, or a number holding a packed
// colour. The first two are stored without scaling, so 1.0 is full strength; only the packed bytes
// are divided by 255.
template <float (SequenceEvalNode::*Field)[4], int32_t Code>
RValue* SeqNodeSetColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SequenceEvalNode* node = SeqNodeOf(self);
    float* rgba = node->*Field;
    const int32_t index = SequenceScript_Index(args, 1);
    const RValue* value = args[0];
    if (index != ARRAY_INDEX_NONE)
    {
        if (index < 0 || index >= 4)
        {
            KQError(kSeqNodeWriteOutside4, index);
            return result;
        }
        *SeqNodeColourElement(rgba, index) = static_cast<float>(SeqNodeReal(value));
    }
    else if (value->Kind() == VALUE_ARRAY && value->pArray != nullptr)
    {
        // A wrong length is refused before anything is stored, so the old colour survives whole.
        if (value->pArray->length != 4 || value->pArray->items == nullptr)
        {
            // The parameter code picks the message. Both spellings of a property share one setter,
            // so an error on colourmultiply also names colorMultiply.
            KQError(Code == SEQUENCE_PARAM_BLEND_MULTIPLY ? "Invalid array passed to colorMultiply property"
                                                          : "Invalid array passed to colorAdd property");
            return result;
        }
        // All four elements are converted before the first is stored, which keeps old and new
        // channels from mixing while conversions run.
        float next[4];
        for (int32_t i = 0; i < 4; ++i)
            next[i] = static_cast<float>(SeqNodeReal(&value->pArray->items[i]));
        for (int32_t i = 0; i < 4; ++i)
            *SeqNodeColourElement(rgba, i) = next[i];
    }
    else
    {
        // Only the low 32 bits count, with alpha in the top byte, then red, green and blue. For
        // 0x80FF0040 the shifts 24, 16, 8 and 0 give 128, 255, 0 and 64, so alpha becomes about
        // 0.502, red 1.0, green 0.0 and blue about 0.251.
        const auto word = static_cast<uint32_t>(RValue_ToInt64(value));
        for (int32_t i = 0; i < 4; ++i)
            *SeqNodeColourElement(rgba, i) = static_cast<float>((word >> (24 - 8 * i)) & 0xFF) / 255.0f;
    }
    SeqNodeSetBit(node, Code);
    return result;
}

// ---- Values of one track kind -------------------------------------------------------------------

template <int32_t SequenceEvalNode::*Field, int32_t TrackType, int32_t Default>
RValue* SeqNodeGetKindValue(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    // The type is checked before the field is used, because the storage is shared and may hold a
    // value of another kind. On any other track, or none, the row's default is given: -4 for
    // instanceID, -1 for the other rows.
    const SequenceEvalNode* node = SeqNodeOf(self);
    *result = RValue::MakeReal(SeqNodeHasTrackType(node, TrackType) ? node->*Field : Default);
    return result;
}

RValue* SeqNodeGetSequence(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    const SequenceEvalNode* node = SeqNodeOf(self);
    // Two conditions must hold: a sequence track and a sequence object present. Otherwise the
    // script gets the number -1 rather than undefined.
    if (SeqNodeHasTrackType(node, SEQUENCE_TRACK_SEQUENCE) && node->sequence != nullptr)
        RValue_SetObjectOrUndefined(result, node->sequence);
    else
        *result = RValue::MakeReal(-1);
    return result;
}

// ---- Text values --------------------------------------------------------------------------------

// The frame size and spacings live in the node (shared storage with the kind values).
template <float SequenceEvalNode::*Field>
RValue* SeqNodeGetTextLayout(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    // A node that is not a text node gives -1, since the same storage may then hold a sprite,
    // sound or other kind value.
    const SequenceEvalNode* node = SeqNodeOf(self);
    *result = RValue::MakeReal(SeqNodeIsText(node) ? node->*Field : -1.0f);
    return result;
}

template <float SequenceEvalNode::*Field, int32_t Code>
RValue* SeqNodeSetTextLayout(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceEvalNode* node = SeqNodeOf(self);
    // On a node of another kind the write is dropped without an error and without a parameter bit.
    // Storing it would overwrite the kind value that shares the storage. An index still raises its
    // error, because that test runs first.
    if (!SeqNodeIsText(node)) return result;
    node->*Field = static_cast<float>(SeqNodeReal(args[0]));
    SeqNodeSetBit(node, Code);
    return result;
}

template <float SequenceTextEffects::*Field>
RValue* SeqNodeGetEffectFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    const SequenceEvalNode* node = SeqNodeOf(self);
    // Both tests guard the pointer read below. A text node whose effects have not been created yet
    // reads as 0, the same as a node that is not text.
    const bool shown = SeqNodeIsText(node) && node->textEffects != nullptr;
    *result = RValue::MakeReal(shown ? node->textEffects->*Field : 0.0f);
    return result;
}

template <float SequenceTextEffects::*Field, int32_t Code>
RValue* SeqNodeSetEffectFloat(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceEvalNode* node = SeqNodeOf(self);
    // Tested before SeqNodeEffects is called, so a write to another kind of node allocates no
    // effects.
    if (!SeqNodeIsText(node)) return result;
    SeqNodeEffects(node)->*Field = static_cast<float>(SeqNodeReal(args[0]));
    SeqNodeSetBit(node, Code);
    return result;
}

template <bool SequenceTextEffects::*Field>
RValue* SeqNodeGetEffectFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    const SequenceEvalNode* node = SeqNodeOf(self);
    // The short-circuit order matters: the flag is read only once the effects are known to exist,
    // and a missing record counts as off.
    const bool on = SeqNodeIsText(node) && node->textEffects != nullptr && node->textEffects->*Field;
    *result = RValue::MakeReal(on ? 1 : 0);
    return result;
}

// The flag rows carry no parameter code, so unlike the other effect setters this one stores the
// value without touching the set mask.
template <bool SequenceTextEffects::*Field>
RValue* SeqNodeSetEffectFlag(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 1))) return result;
    SequenceEvalNode* node = SeqNodeOf(self);
    if (!SeqNodeIsText(node)) return result;
    SeqNodeEffects(node)->*Field = RValue_ToBool(args[0]);
    return result;
}

// A text-effect colour: the colour word (red in bits 0-7) and its alpha float.
template <uint32_t SequenceTextEffects::*Word, float SequenceTextEffects::*Alpha>
RValue* SeqNodeGetEffectColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    const SequenceEvalNode* node = SeqNodeOf(self);
    const int32_t index = SequenceScript_Index(args, 0);
    double argb[4] = {0, 0, 0, 0};
    // This also covers a text node without effects. There, index 9 gives 0 with no error, while
    // the same index on a node with effects reaches the range check of SequenceScript_ReadReals
    // below.
    if (!SeqNodeIsText(node) || node->textEffects == nullptr)
    {
        // Not a text node: four zeros, and 0 for any element.
        if (index != ARRAY_INDEX_NONE)
            *result = RValue::MakeReal(0);
        else
            SequenceScript_ReadReals(result, argb, 4, index, kSeqNodeReadOutside4);
        return result;
    }
    // Alpha comes from its own float; the top byte of the word is ignored. A word of 0x00FF8000
    // gives red 0, green 128/255 or about 0.502, and blue 1.0.
    const uint32_t word = node->textEffects->*Word;
    argb[0] = node->textEffects->*Alpha;
    argb[1] = static_cast<double>(word & 0xFF) / 255.0;
    argb[2] = static_cast<double>((word >> 8) & 0xFF) / 255.0;
    argb[3] = static_cast<double>((word >> 16) & 0xFF) / 255.0;
    SequenceScript_ReadReals(result, argb, 4, index, kSeqNodeReadOutside4);
    return result;
}

template <uint32_t SequenceTextEffects::*Word, float SequenceTextEffects::*Alpha, int32_t Code>
RValue* SeqNodeSetEffectColour(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    SequenceEvalNode* node = SeqNodeOf(self);
    // The node kind is tested ahead of the index, so on a node that is not text even an index out
    // of range is ignored without an error.
    if (!SeqNodeIsText(node)) return result;
    const int32_t index = SequenceScript_Index(args, 1);
    const RValue* value = args[0];
    // This refusal and the next come before SeqNodeEffects, so a rejected write neither creates
    // effects nor alters the colour.
    if (index != ARRAY_INDEX_NONE && (index < 0 || index >= 4))
    {
        KQError(kSeqNodeWriteOutside4, index);
        return result;
    }
    // The array is checked here once; the array branch further down relies on it and reads items 0
    // to 3 without another test.
    if (index == ARRAY_INDEX_NONE && value->Kind() == VALUE_ARRAY && value->pArray != nullptr &&
        (value->pArray->length != 4 || value->pArray->items == nullptr))
    {
        KQError("Invalid array passed to text effect colour property");
        return result;
    }
    SequenceTextEffects* effects = SeqNodeEffects(node);
    uint32_t& word = effects->*Word;
    if (index == 0)
    {
        // Element 0 goes to the separate float, unscaled, and leaves the colour word alone.
        effects->*Alpha = static_cast<float>(SeqNodeReal(value));
    }
    else if (index != ARRAY_INDEX_NONE)
    {
        // An element write truncates to a signed integer before keeping the low byte.
        const auto byte = static_cast<uint32_t>(static_cast<int64_t>(SeqNodeReal(value) * 255.0)) & 0xFF;
        // Index 1, 2 or 3 gives shift 0, 8 or 16. Writing 0.5 to index 2 of 0x00112233 makes the
        // byte 127 (0x7F), clears bits 8 to 15 and leaves 0x00117F33. A negative value wraps here,
        // so -1.0 gives byte 1, whereas in a whole array it gives 0.
        const int32_t shift = 8 * (index - 1);
        word = (word & ~(0xFFu << shift)) | byte << shift;
    }
    else if (value->Kind() == VALUE_ARRAY && value->pArray != nullptr)
    {
        const RValue* items = value->pArray->items;
        const float alpha = static_cast<float>(SeqNodeReal(&items[0]));
        // The top byte of the old word is carried over and the three colour bytes are built anew.
        // The array [1, 1, 0.5, 0] gives red 255, green 127 and blue 0, so with a zero top byte
        // the word becomes 0x00007FFF.
        uint32_t next = word & 0xFF000000u;
        for (int32_t i = 1; i < 4; ++i)
            next |= SequenceScript_ColourByteOfReal(SeqNodeReal(&items[i])) << (8 * (i - 1));
        // Alpha and word are stored only after all four elements have been converted.
        effects->*Alpha = alpha;
        word = next;
    }
    else
    {
        const auto argb = static_cast<uint32_t>(RValue_ToInt64(value));
        effects->*Alpha = static_cast<float>(argb >> 24) / 255.0f;
        // The written number has red in bits 16-23 and blue in bits 0-7, the stored word the
        // reverse, so the two bytes change places while green and the top byte stay. For
        // 0x80FF4020 alpha becomes 128/255 and the word 0x802040FF.
        word = (argb & 0xFF00FF00u) | (argb >> 16 & 0xFF) | (argb & 0xFF) << 16;
    }
    SeqNodeSetBit(node, Code);
    return result;
}

// ---- Structure ----------------------------------------------------------------------------------

RValue* SeqNodeGetTrack(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    // A node without a track answers with the number -1, so scripts must compare with -1 rather
    // than test for undefined.
    if (SeqNodeOf(self)->track != nullptr)
        RValue_SetObjectOrUndefined(result, SeqNodeOf(self)->track);
    else
        *result = RValue::MakeReal(-1);
    return result;
}

RValue* SeqNodeGetParent(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    if (SequenceScript_RefuseIndex(SequenceScript_Index(args, 0))) return result;
    // A node with no parent reads as -1, in the same way as `track`.
    if (SeqNodeOf(self)->parent != nullptr)
        RValue_SetObjectOrUndefined(result, SeqNodeOf(self)->parent);
    else
        *result = RValue::MakeReal(-1);
    return result;
}

// Follows the `next` links from the first child, so the list holds the direct children in chain
// order and none of their own children. It is collected afresh on each read; with no children a
// whole read passes a count of 0.
RValue* SeqNodeGetActiveTracks(QFLObject* self, QFLObject*, RValue* result, int32_t, RValue** args)
{
    std::vector<QFLObject*> nodes;
    for (SequenceEvalNode* child = SeqNodeOf(self)->activeTracks; child != nullptr; child = child->next)
        nodes.push_back(child);
    // The index is a position in the chain. This message needs two number places, since
    // SequenceScript_ReadList formats both the index and the count.
    SequenceScript_ReadList(result, nodes.data(), static_cast<int32_t>(nodes.size()),
                            SequenceScript_Index(args, 0),
                            "trying to access index %d from an array with %d elements");
    return result;
}

// clang-format off
#define SEQ_NODE_FLOAT(name, code, explicitFlag, matrix)                                                     \
    {#name, SeqNodeGetFloat<&SequenceEvalNode::name>,                                                        \
     SeqNodeSetFloat<&SequenceEvalNode::name, code, explicitFlag, matrix>}
// The script name and the field are separate arguments because they can differ: outlineDist reads
// and writes outlineDistance.
#define SEQ_NODE_EFFECT_FLOAT(name, field, code)                                                             \
    {name, SeqNodeGetEffectFloat<&SequenceTextEffects::field>,                                               \
     SeqNodeSetEffectFloat<&SequenceTextEffects::field, code>}
// Ties a colour word to its alpha float for both accessors. The two spellings of a colour name the
// same pair, so a write through one is seen through the other.
#define SEQ_NODE_EFFECT_COLOUR(name, word, alpha, code)                                                      \
    {name, SeqNodeGetEffectColour<&SequenceTextEffects::word, &SequenceTextEffects::alpha>,                  \
     SeqNodeSetEffectColour<&SequenceTextEffects::word, &SequenceTextEffects::alpha, code>}
// One argument serves as both script name and field name, so renaming such a field also renames
// the property scripts see.
#define SEQ_NODE_EFFECT_FLAG(name)                                                                           \
    {#name, SeqNodeGetEffectFlag<&SequenceTextEffects::name>, SeqNodeSetEffectFlag<&SequenceTextEffects::name>}
// clang-format on

const NativeClassProperty kSeqNodeProperties[] = {
    SEQ_NODE_FLOAT(posx, SEQUENCE_PARAM_POSITION, 0, true),
    SEQ_NODE_FLOAT(posy, SEQUENCE_PARAM_POSITION, 0, true),
    SEQ_NODE_FLOAT(rotation, SEQUENCE_PARAM_ROTATION, 0, true),
    SEQ_NODE_FLOAT(scalex, SEQUENCE_PARAM_SCALE, 0, true),
    SEQ_NODE_FLOAT(scaley, SEQUENCE_PARAM_SCALE, 0, true),
    SEQ_NODE_FLOAT(xorigin, SEQUENCE_PARAM_ORIGIN, SEQUENCE_NODE_EXPLICIT_XORIGIN, true),
    SEQ_NODE_FLOAT(yorigin, SEQUENCE_PARAM_ORIGIN, SEQUENCE_NODE_EXPLICIT_YORIGIN, true),
    SEQ_NODE_FLOAT(gain, SEQUENCE_PARAM_GAIN, 0, false),
    SEQ_NODE_FLOAT(pitch, SEQUENCE_PARAM_PITCH, 0, false),
    SEQ_NODE_FLOAT(falloffRef, SEQUENCE_PARAM_FALLOFF, 0, false),
    SEQ_NODE_FLOAT(falloffMax, SEQUENCE_PARAM_FALLOFF, 0, false),
    SEQ_NODE_FLOAT(falloffFactor, SEQUENCE_PARAM_FALLOFF, 0, false),
    SEQ_NODE_FLOAT(imageindex, SEQUENCE_PARAM_IMAGE_INDEX, SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX, false),
    SEQ_NODE_FLOAT(imagespeed, SEQUENCE_PARAM_IMAGE_SPEED, SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED, false),
    {"matrix", SeqNodeGetMatrix, SeqNodeSetMatrix},
    {"colormultiply", SeqNodeGetColour<&SequenceEvalNode::colormultiply>,
     SeqNodeSetColour<&SequenceEvalNode::colormultiply, SEQUENCE_PARAM_BLEND_MULTIPLY>},
    {"colourmultiply", SeqNodeGetColour<&SequenceEvalNode::colormultiply>,
     SeqNodeSetColour<&SequenceEvalNode::colormultiply, SEQUENCE_PARAM_BLEND_MULTIPLY>},
    {"coloradd", SeqNodeGetColour<&SequenceEvalNode::coloradd>,
     SeqNodeSetColour<&SequenceEvalNode::coloradd, SEQUENCE_PARAM_BLEND_ADD>},
    {"colouradd", SeqNodeGetColour<&SequenceEvalNode::coloradd>,
     SeqNodeSetColour<&SequenceEvalNode::coloradd, SEQUENCE_PARAM_BLEND_ADD>},
    {"spriteIndex", SeqNodeGetKindValue<&SequenceEvalNode::spriteIndex, SEQUENCE_TRACK_GRAPHIC, -1>, nullptr},
    {"emitterIndex", SeqNodeGetKindValue<&SequenceEvalNode::emitterIndex, SEQUENCE_TRACK_AUDIO, -1>, nullptr},
    {"soundIndex", SeqNodeGetKindValue<&SequenceEvalNode::soundIndex, SEQUENCE_TRACK_AUDIO, -1>, nullptr},
    {"instanceID", SeqNodeGetKindValue<&SequenceEvalNode::instanceID, SEQUENCE_TRACK_INSTANCE, -4>, nullptr},
    {"sequenceID", SeqNodeGetKindValue<&SequenceEvalNode::sequenceID, SEQUENCE_TRACK_SEQUENCE, -1>, nullptr},
    {"sequence", SeqNodeGetSequence, nullptr},
    {"frameSizeX", SeqNodeGetTextLayout<&SequenceEvalNode::frameSizeX>,
     SeqNodeSetTextLayout<&SequenceEvalNode::frameSizeX, SEQUENCE_PARAM_FRAME_SIZE>},
    {"frameSizeY", SeqNodeGetTextLayout<&SequenceEvalNode::frameSizeY>,
     SeqNodeSetTextLayout<&SequenceEvalNode::frameSizeY, SEQUENCE_PARAM_FRAME_SIZE>},
    {"characterSpacing", SeqNodeGetTextLayout<&SequenceEvalNode::characterSpacing>,
     SeqNodeSetTextLayout<&SequenceEvalNode::characterSpacing, SEQUENCE_PARAM_CHARACTER_SPACING>},
    {"lineSpacing", SeqNodeGetTextLayout<&SequenceEvalNode::lineSpacing>,
     SeqNodeSetTextLayout<&SequenceEvalNode::lineSpacing, SEQUENCE_PARAM_LINE_SPACING>},
    {"paragraphSpacing", SeqNodeGetTextLayout<&SequenceEvalNode::paragraphSpacing>,
     SeqNodeSetTextLayout<&SequenceEvalNode::paragraphSpacing, SEQUENCE_PARAM_PARAGRAPH_SPACING>},
    SEQ_NODE_EFFECT_FLOAT("thickness", thickness, SEQUENCE_PARAM_TEXT_THICKNESS),
    SEQ_NODE_EFFECT_COLOUR("coreColor", coreColour, coreAlpha, SEQUENCE_PARAM_TEXT_CORE_COLOUR),
    SEQ_NODE_EFFECT_COLOUR("coreColour", coreColour, coreAlpha, SEQUENCE_PARAM_TEXT_CORE_COLOUR),
    SEQ_NODE_EFFECT_FLOAT("glowStart", glowStart, SEQUENCE_PARAM_TEXT_GLOW_START),
    SEQ_NODE_EFFECT_FLOAT("glowEnd", glowEnd, SEQUENCE_PARAM_TEXT_GLOW_END),
    SEQ_NODE_EFFECT_COLOUR("glowColor", glowColour, glowAlpha, SEQUENCE_PARAM_TEXT_GLOW_COLOUR),
    SEQ_NODE_EFFECT_COLOUR("glowColour", glowColour, glowAlpha, SEQUENCE_PARAM_TEXT_GLOW_COLOUR),
    SEQ_NODE_EFFECT_FLOAT("outlineDist", outlineDistance, SEQUENCE_PARAM_TEXT_OUTLINE_DIST),
    SEQ_NODE_EFFECT_COLOUR("outlineColor", outlineColour, outlineAlpha, SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR),
    SEQ_NODE_EFFECT_COLOUR("outlineColour", outlineColour, outlineAlpha, SEQUENCE_PARAM_TEXT_OUTLINE_COLOUR),
    SEQ_NODE_EFFECT_FLOAT("shadowSoftness", shadowSoftness, SEQUENCE_PARAM_TEXT_SHADOW_SOFTNESS),
    SEQ_NODE_EFFECT_FLOAT("shadowOffsetX", shadowOffsetX, SEQUENCE_PARAM_TEXT_SHADOW_OFFSET),
    SEQ_NODE_EFFECT_FLOAT("shadowOffsetY", shadowOffsetY, SEQUENCE_PARAM_TEXT_SHADOW_OFFSET),
    SEQ_NODE_EFFECT_COLOUR("shadowColor", shadowColour, shadowAlpha, SEQUENCE_PARAM_TEXT_SHADOW_COLOUR),
    SEQ_NODE_EFFECT_COLOUR("shadowColour", shadowColour, shadowAlpha, SEQUENCE_PARAM_TEXT_SHADOW_COLOUR),
    SEQ_NODE_EFFECT_FLAG(effectsEnabled),
    SEQ_NODE_EFFECT_FLAG(glowEnabled),
    SEQ_NODE_EFFECT_FLAG(outlineEnabled),
    SEQ_NODE_EFFECT_FLAG(dropShadowEnabled),
    {"track", SeqNodeGetTrack, nullptr},
    {"parent", SeqNodeGetParent, nullptr},
    {"activeTracks", SeqNodeGetActiveTracks, nullptr},
};
#undef SEQ_NODE_FLOAT
#undef SEQ_NODE_EFFECT_FLOAT
#undef SEQ_NODE_EFFECT_COLOUR
#undef SEQ_NODE_EFFECT_FLAG
// Stops the build when a row is added or dropped without changing this number. Each spelling
// counts as a row of its own, so coreColor and coreColour make two.
static_assert(sizeof kSeqNodeProperties / sizeof kSeqNodeProperties[0] == 52);

// Shared by all evaluation nodes and null until set-up; SequenceScript_SetupEvalNode passes its
// address, so QFLObject::SetupClass can fill it in.
QFLObject* g_seqNodePrototype = nullptr;
} // namespace

// Hands the node, the shared prototype slot, both class names and the property table to
// QFLObject::SetupClass. The row count is computed from the table, so it follows any change to the
// rows without an edit here.
void SequenceScript_SetupEvalNode(QFLObject* node)
{
    QFLObject::SetupClass(node, &g_seqNodePrototype, "SequenceEvalNode", "SequenceEvalNodePrototype",
                          kSeqNodeProperties,
                          static_cast<int32_t>(sizeof kSeqNodeProperties / sizeof kSeqNodeProperties[0]));
}
