// The skeleton JSON reader: builds skeleton data from a skeleton JSON text, resolving the images of
// region and mesh attachments through an atlas attachment loader. The text is read by its length
// (it needs no terminator; bytes after the JSON value are not read). Every name, count and index
// the text gives is checked against what it refers to; a text that fails a check gives no data, the
// reader's error text and the runtime's current error text. Read: bones (with every inheritance
// mode), slots, IK, transform and path constraints, events, skins with region, mesh, bounding-box,
// clipping, point, path and linked-mesh attachments (a linked mesh takes its parent mesh's shape
// and, when it inherits them, its deform and sequence timelines; a region or mesh may show a
// sequence of images), and animations with rotate, translate, scale, shear, attachment, colour,
// two-colour, deform, sequence, draw-order, IK, transform-constraint, path-constraint (position,
// spacing, mix) and event timelines. Kinds of timeline or key the runtime does not know are read
// over.
#pragma once

#include <cstddef>

struct SkelAtlas;
struct SkelAtlasAttachmentLoader;
struct SkelSkeletonData;

struct SkelJson
{
    SkelAtlasAttachmentLoader* loader = nullptr;
    bool ownsLoader = false;
    float scale = 1; // positions, lengths and sizes are multiplied by it
    char error[512] = {};

    // A reader whose own loader finds images in `atlas`.
    static SkelJson* Create(SkelAtlas* atlas);
    static SkelJson* CreateWithLoader(SkelAtlasAttachmentLoader* loader);
    static void Dispose(SkelJson* json);

    SkelSkeletonData* ReadSkeletonData(const char* text, size_t length);
};
