// Drawing a layer's elements, each kind by its drawer, in the current room coordinates: backgrounds
// (a sprite tiled over the cull rectangle, or a colour over the whole viewport), instances (their
// Draw event, else their sprite), tile blocks and legacy tiles (culled parts of sprites), sprites,
// tilemaps, particle systems and text. Main thread only, inside the room drawing.
#pragma once

#include <cstdint>

#include "Graphics/Graphics_Transform.h"

struct CLayer;
struct CLayerElement;
struct CLayerBackgroundElement;
struct CLayerInstanceElement;
struct CLayerDataElement;
struct CLayerTileElement;
struct CLayerParticleElement;
struct CLayerTextElement;
struct CLayerSequenceElement;
class Sequence;
class SequenceEvalNode;
class SequenceTrack;

// The elements of the layer in list order, up to the first deactivated instance.
void Layer_DrawElements(const GRCullRect& rect, CLayer* layer);

void Layer_DrawBackground(const GRCullRect& rect, const CLayer* layer, CLayerBackgroundElement* element);
// True when the element's instance is deactivated (its layer's drawing stops there).
bool Layer_DrawInstance(CLayerInstanceElement* element);
void Layer_DrawTileBlock(const GRCullRect& rect, const CLayer* layer, const CLayerDataElement* element);
void Layer_DrawTile(const GRCullRect& rect, const CLayer* layer, const CLayerTileElement* element);
void Layer_DrawParticleSystem(const CLayerParticleElement* element);
void Layer_DrawText(const CLayerTextElement* element);

// A sequence element: its instance is evaluated for drawing, then its tracks are drawn with the
// evaluated nodes under the element's position, scale and angle. Nothing without an instance, its
// nodes or its sequence.
void Layer_DrawSequence(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element);
// The tracks of `sequence` from `node`, moved by minus the sequence's origin unless `ignoreOrigin`.
void Sequence_DrawWithOrigin(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                             SequenceEvalNode* node, Sequence* sequence, bool ignoreOrigin, float head,
                             float lastHead, float direction);
// The walk over a track list and its node list: value tracks and disabled tracks take no node, an
// invisible track takes one and draws nothing, every other track draws under its node's matrix.
void Sequence_DrawTracks(const GRCullRect& rect, CLayer* layer, CLayerSequenceElement* element,
                         SequenceEvalNode* node, SequenceTrack* tracks, Sequence* sequence, float head,
                         float lastHead, float direction);
// The stencil level of the clip mask being drawn (0 outside clip masks).
int32_t Sequence_ClipDepth();

struct FontEffectParams;
// Lays out and draws text at (0, 0) of the current world transform with the font, colour and alpha
// given (the previous ones restored after); with wrap on, text overflowing the frame by more than
// 2 pixels is clipped to it through the stencil buffer.
void Layer_DrawTextItem(const char* text, int32_t font, uint32_t colour, uint32_t alignment, bool wrap,
                        const FontEffectParams* effects, bool effectFlag, float alpha, int32_t frameWidth,
                        int32_t frameHeight, float characterSpacing, float lineSpacing, float paragraphSpacing);

// The nine render states a text clip level sets, in this order: stencil reference, stencil enable,
// stencil function, stencil pass operation, colour write mask, depth write, alpha test, alpha
// reference, alpha function. TEXT_CLIP_KEEP leaves a state alone.
constexpr uint32_t TEXT_CLIP_KEEP = 0xCAFEBABE;
constexpr int32_t TEXT_CLIP_STATES = 9;
struct TextClipRecord
{
    uint32_t values[TEXT_CLIP_STATES] = {TEXT_CLIP_KEEP, TEXT_CLIP_KEEP, TEXT_CLIP_KEEP, TEXT_CLIP_KEEP, TEXT_CLIP_KEEP,
                                         TEXT_CLIP_KEEP, TEXT_CLIP_KEEP, TEXT_CLIP_KEEP, TEXT_CLIP_KEEP};
};
void TextClip_ApplyStates(const TextClipRecord& record);
// The clip levels open (0 outside clipped text drawing).
int32_t TextClip_Depth();
