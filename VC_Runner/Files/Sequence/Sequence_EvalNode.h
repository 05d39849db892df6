// Evaluation nodes: what the last evaluation of one track of one playing sequence instance produced
// (transform, colour, audio, image and text values), the masks of the values it set, and the links
// that arrange an instance's nodes into a tree shaped like its track tree. Main thread only.
#pragma once

#include <cstdint>

#include "Sequence/Sequence_Manager.h"

class Sequence;
class SequenceTrack;

// The text effects of a text track's node; colours are packed red in bits 0-7, green 8-15, blue
// 16-23, alpha 24-31.
struct SequenceTextEffects
{
    bool effectsEnabled = false;
    float thickness = 0;
    uint32_t coreColour = 0xFFFFFFFFu;
    float coreAlpha = 1;
    bool glowEnabled = false;
    float glowStart = 0;
    float glowEnd = 32;
    uint32_t glowColour = 0xFFFFFFFFu;
    float glowAlpha = 1;
    bool outlineEnabled = false;
    float outlineDistance = 1;
    uint32_t outlineColour = 0xFF000000u;
    float outlineAlpha = 1;
    bool dropShadowEnabled = false;
    float shadowSoftness = 0;
    float shadowOffsetX = 0;
    float shadowOffsetY = 0;
    uint32_t shadowColour = 0xFF000000u;
    float shadowAlpha = 1;
};

// Bits of `explicitFlags`.
constexpr uint8_t SEQUENCE_NODE_EXPLICIT_XORIGIN = 1;
constexpr uint8_t SEQUENCE_NODE_EXPLICIT_YORIGIN = 2;
constexpr uint8_t SEQUENCE_NODE_EXPLICIT_IMAGE_SPEED = 4;
constexpr uint8_t SEQUENCE_NODE_EXPLICIT_IMAGE_INDEX = 8;

// A node (object kind 18). With the collector off it deletes the nodes of its child list.
class SequenceEvalNode : public SequenceBaseObject
{
  public:
    SequenceEvalNode();
    ~SequenceEvalNode() override;
    SequenceEvalNode(const SequenceEvalNode&) = delete;
    SequenceEvalNode& operator=(const SequenceEvalNode&) = delete;

    // The track, the nested sequence of a sequence track, `next`, `parent` and the first child are
    // reachable through the node.
    bool Mark(uint32_t* bitmap, int32_t bits) override;

    // matrix = matrix × (origin⁻¹ × scale × rotation(z, degrees) × position), all row-major 4×4
    // applied to row vectors; the caller has set `matrix` to the identity.
    static void ComposeMatrix(float* matrix, float posx, float posy, float scalex, float scaley, float rotation,
                              float xorigin, float yorigin);

    SequenceTrack* track = nullptr;
    float matrix[16] = {};
    float lastHead = -1;
    uint8_t explicitFlags = 0;
    uint64_t keepMask = 0;
    uint64_t setMask = 0;
    float posx = 0;
    float posy = 0;
    float rotation = 0;
    float scalex = 1;
    float scaley = 1;
    float colormultiply[4] = {1, 1, 1, 1}; // red, green, blue, alpha
    float coloradd[4] = {0, 0, 0, 0};
    float xorigin = 0;
    float yorigin = 0;
    float gain = 1;
    float pitch = 1;
    float falloffRef = 100;
    float falloffMax = 10000;
    float falloffFactor = 1;
    float imageindex = 0;
    float imagespeed = 1;
    float speedImageIndex = 0;
    SequenceTextEffects* textEffects = nullptr;
    // The kind values share storage; which name applies depends on the type of `track`.
    union
    {
        struct
        {
            union
            {
                int32_t spriteIndex;
                int32_t emitterIndex;
                int32_t instanceID;
                float frameSizeX;
            };
            union
            {
                int32_t soundIndex;
                float frameSizeY;
            };
        };
        Sequence* sequence;
    };
    union
    {
        int32_t sequenceID;
        float characterSpacing;
    };
    float lineSpacing = 0;
    float paragraphSpacing = 0;
    SequenceEvalNode* next = nullptr;
    SequenceEvalNode* parent = nullptr;
    SequenceEvalNode* activeTracks = nullptr;
};
