// A room's layers and a layer's elements as vectors, in list order, for checking their order.
#pragma once

#include <vector>

#include "Room/Layer.h"
#include "Room/Room.h"

inline std::vector<CLayer*> LayersOf(const CRoom& room)
{
    std::vector<CLayer*> out;
    for (CLayer* l = room.m_firstLayer; l != nullptr; l = l->next)
        out.push_back(l);
    return out;
}

inline std::vector<CLayerElement*> ElementsOf(const CLayer* layer)
{
    std::vector<CLayerElement*> out;
    for (CLayerElement* e = layer->firstElement; e != nullptr; e = e->next)
        out.push_back(e);
    return out;
}
