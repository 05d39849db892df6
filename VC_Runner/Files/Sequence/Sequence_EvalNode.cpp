/*
 * Builds and tears down evaluation nodes, reports their references to the garbage collector and
 * composes a node's transform. Who frees child nodes depends on the collector: with it on they
 * live as long as marking reaches them, with it off the destructor frees the list. The text
 * effects belong to the node either way.
 */
#include "Sequence/Sequence_EvalNode.h"

#include "Code/Code_GC.h"
#include "Graphics/Graphics_Matrix.h"
#include "Sequence/Sequence_Script.h"
#include "Sequence/Sequence_Track.h"

SequenceEvalNode::SequenceEvalNode() : sequence(nullptr), sequenceID(0)
{
    m_objectKind = OBJECT_KIND_SEQUENCE_EVAL_NODE;
    textEffects = new SequenceTextEffects();
    SequenceScript_SetupEvalNode(this);
}

SequenceEvalNode::~SequenceEvalNode()
{
    delete textEffects;
    textEffects = nullptr;
    if (!g_GCEnabled)
        for (SequenceEvalNode* child = activeTracks; child != nullptr;)
        {
            // Read before the free, because the link goes with the child.
            SequenceEvalNode* following = child->next;
            QFLObject::Free(child, false);
            child = following;
        }
    activeTracks = nullptr;
}

bool SequenceEvalNode::Mark(uint32_t* bitmap, int32_t bits)
{
    if (!QFLObject::Mark(bitmap, bits)) return false;
    if (track != nullptr)
    {
        GC_MarkDirty(track, 0);
        // `sequence` shares storage with the sprite, sound and other kind values, so it is
        // followed as a pointer for a sequence track only.
        if (track->type == SEQUENCE_TRACK_SEQUENCE && sequence != nullptr)
            GC_MarkDirty(sequence, 0);
    }
    if (next != nullptr) GC_MarkDirty(next, 0);
    if (parent != nullptr) GC_MarkDirty(parent, 0);
    if (activeTracks != nullptr) GC_MarkDirty(activeTracks, 0);
    return true;
}

void SequenceEvalNode::ComposeMatrix(float* matrix, float posx, float posy, float scalex, float scaley,
                                     float rotation, float xorigin, float yorigin)
{
    Matrix origin = Matrix_Identity();
    origin[12] = -xorigin;
    origin[13] = -yorigin;
    Matrix scale = Matrix_Identity();
    scale[0] = scalex;
    scale[5] = scaley;
    Matrix rotate;
    Matrix_BuildRotationZ(&rotate, rotation);
    Matrix position = Matrix_Identity();
    position[12] = posx;
    position[13] = posy;

    // Origin (8, 8), scale 2, no rotation and position (100, 50) take the point (10, 8) to (2, 0),
    // then (4, 0), then (104, 50).
    Matrix os, osr, osrp, current, result;
    Matrix_MultiplyInto(&os, origin, scale);
    Matrix_MultiplyInto(&osr, os, rotate);
    Matrix_MultiplyInto(&osrp, osr, position);
    for (int i = 0; i < 16; ++i) current[i] = matrix[i];
    Matrix_MultiplyInto(&result, current, osrp);
    for (int i = 0; i < 16; ++i) matrix[i] = result[i];
}
