// The skeleton JSON reader: builds skeleton data from a skeleton JSON text, resolving the images of
// region and mesh attachments through an atlas attachment loader. The text is read by its length
// (it needs no terminator; bytes after the JSON value are not read). Every name, count and index
// the text gives is checked against what it refers to; a text that fails a check gives no data, the
// reader's error text and the runtime's current error text. Read: bones (with every inheritance
// mode), slots, IK constraints, transform constraints, events, skins with region, mesh,
// bounding-box, clipping, point and linked-mesh attachments (a linked mesh takes its parent mesh's
// shape and, when it inherits them, its deform timelines), and animations with rotate, translate,
// scale, shear, attachment, colour, two-colour, deform, draw-order, IK, transform-constraint and
// event timelines. Still read over and left out: path constraints and their timelines, path
// attachments, and sequence timelines of attachments.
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
