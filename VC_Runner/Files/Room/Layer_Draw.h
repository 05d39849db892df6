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

// The elements of the layer in list order, up to the first deactivated instance.
void Layer_DrawElements(const GRCullRect& rect, CLayer* layer);

void Layer_DrawBackground(const GRCullRect& rect, const CLayer* layer, CLayerBackgroundElement* element);
// True when the element's instance is deactivated (its layer's drawing stops there).
bool Layer_DrawInstance(CLayerInstanceElement* element);
void Layer_DrawTileBlock(const GRCullRect& rect, const CLayer* layer, const CLayerDataElement* element);
void Layer_DrawTile(const GRCullRect& rect, const CLayer* layer, const CLayerTileElement* element);
void Layer_DrawParticleSystem(const CLayerParticleElement* element);
void Layer_DrawText(const CLayerTextElement* element);
