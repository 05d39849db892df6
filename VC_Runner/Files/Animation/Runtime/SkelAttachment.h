// Attachments: what a slot shows (a textured region, a mesh) or marks (a bounding box, a clipping
// polygon, a point, a path for path constraints). They are shared by reference count: a skin that
// holds one retains it, and the last release frees it. The atlas loader makes them and finds their
// images in an atlas; a region or mesh with a sequence shows one of several images, chosen per slot.
#pragma once

#include <cstdint>

#include "SkelMemory.h"

struct SkelAtlas;
struct SkelAtlasRegion;
struct SkelBone;
struct SkelSlot;
struct SkelSlotData;
struct SkelSkin;

enum SkelAttachmentType
{
    SKEL_ATTACHMENT_REGION,
    SKEL_ATTACHMENT_BOUNDING_BOX,
    SKEL_ATTACHMENT_MESH,
    SKEL_ATTACHMENT_CLIPPING,
    SKEL_ATTACHMENT_POINT,
    SKEL_ATTACHMENT_PATH,
};

// The images of an attachment that shows one of several (a flip-book): image i is the atlas region
// named by the attachment's path followed by the number start + i, written with at least `digits`
// digits. A slot shows the image its sequence index names, or the setup image while that is -1.
struct SkelSequence
{
    SkelArray<SkelAtlasRegion*> regions;
    int start = 1, digits = 0, setupIndex = 0;

    // The image the slot shows: its sequence index (the setup index while -1), kept within the images.
    int FrameFor(const SkelSlot* slot) const;
};

struct SkelAttachment
{
    char* name = nullptr;
    SkelAttachmentType type = SKEL_ATTACHMENT_REGION;
    int refCount = 1;
    SkelColor color;
};

// Region corners, in this order in `offset`, `uvs` and the world vertices: bottom-left, top-left,
// top-right, bottom-right of the image (y up in the attachment's own space).
struct SkelRegionAttachment : SkelAttachment
{
    char* path = nullptr;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 32, height = 32;
    void* rendererObject = nullptr; // the atlas region
    float regionOffsetX = 0, regionOffsetY = 0;
    float regionWidth = 0, regionHeight = 0;
    float regionOriginalWidth = 0, regionOriginalHeight = 0;
    float offset[8] = {};
    float uvs[8] = {};
    SkelSequence* sequence = nullptr; // owned; null for a single image

    // Takes the region's texture coordinates, size and whitespace offsets (the corner offsets are
    // then out of date until UpdateOffset).
    void SetRegion(const SkelAtlasRegion* region);
    void SetUVs(float u, float v, float u2, float v2, bool rotate);
    // Recomputes the corner offsets from the size, scale, rotation, position and the region.
    void UpdateOffset();
    // The four corners placed by `bone`, `stride` floats apart from out[offset].
    void ComputeWorldVertices(const SkelBone* bone, float* out, int offset, int stride) const;
};

// Vertices placed by one bone (the slot's) or weighted over several: `bones` then holds, per vertex,
// the bone count followed by that many bone indices, and `vertices` x, y, weight per bone. While the
// slot shows the attachment with a deform of its size (two floats per vertex, or per weight when
// weighted), the deform takes the place of the vertices (plain) or moves each weight's x, y.
struct SkelVertexAttachment : SkelAttachment
{
    SkelArray<int> bones;
    SkelArray<float> vertices;
    int worldVerticesLength = 0; // two floats per vertex
    // The attachment whose deform timelines move this one's vertices: itself, or for a linked mesh
    // that inherits them, its parent mesh (held by a skin of the same data).
    const SkelVertexAttachment* deformAttachment = this;

    // Writes world x, y of `count` floats' worth of vertices starting at float `start`.
    void ComputeWorldVertices(const SkelSlot* slot, int start, int count, float* out, int offset,
                              int stride) const;
};

struct SkelMeshAttachment : SkelVertexAttachment
{
    char* path = nullptr;
    void* rendererObject = nullptr; // the atlas region
    SkelArray<float> regionUVs;     // as the data gives them, 0..1 over the region
    SkelArray<float> uvs;           // on the page
    SkelArray<uint16_t> triangles;
    SkelArray<int> edges;
    int hullLength = 0;
    float width = 0, height = 0;
    float regionU = 0, regionV = 0, regionU2 = 0, regionV2 = 0;
    bool regionRotate = false;
    // A linked mesh: the mesh whose shape it takes (held by a skin of the same data), null otherwise.
    const SkelMeshAttachment* parentMesh = nullptr;
    SkelSequence* sequence = nullptr; // owned; null for a single image

    // Takes the region's place on its page (the page coordinates are then out of date until UpdateUVs).
    void SetRegion(const SkelAtlasRegion* region);
    void UpdateUVs();
    // Takes the parent's shape (weights, vertices, texture coordinates over the region, triangles,
    // hull, edges and size) and keeps its own image and colour.
    void SetParentMesh(const SkelMeshAttachment* parent);
};

// The deform owner of an attachment (null for one without vertices).
const SkelVertexAttachment* SkelAttachment_DeformOwner(const SkelAttachment* attachment);

struct SkelBoundingBoxAttachment : SkelVertexAttachment
{
};

struct SkelClippingAttachment : SkelVertexAttachment
{
    SkelSlotData* endSlot = nullptr;
};

// A point and direction placed by the slot's bone (where to put an effect or a held item).
struct SkelPointAttachment : SkelAttachment
{
    float x = 0, y = 0, rotation = 0;

    void ComputeWorldPosition(const SkelBone* bone, float* worldX, float* worldY) const;
    // Degrees of the point's direction in the world.
    float ComputeWorldRotation(const SkelBone* bone) const;
};

// A curve through the world: knots of three vertices each (the handle before the point, the point,
// the handle after it), one cubic Bezier between each knot and the next, and for a closed path one
// from the last knot back to the first. `lengths` holds, per knot, the path's length up to the end
// of its curve as the data gives it (kept for the embedder: path constraints measure the posed path
// in the world instead, which a deform or a scaled bone changes). A path of constant speed is travelled at an even pace (a position is a
// distance along it); otherwise each curve takes the same share of the way whatever its length.
struct SkelPathAttachment : SkelVertexAttachment
{
    SkelArray<float> lengths;
    bool closed = false, constantSpeed = true;

    int CurveCount() const;
};

// Shows the slot's image of the attachment's sequence: the region attachment takes that region's
// texture coordinates and corner offsets, the mesh its texture coordinates. Nothing changes for an
// attachment without a sequence (or of another kind). Called before an attachment's images or
// corners are read for a slot, since slots of one data share the attachment.
void SkelAttachment_ApplySequence(const SkelSlot* slot, SkelAttachment* attachment);

void SkelAttachment_Retain(SkelAttachment* attachment);
// Drops one reference; the last one frees the attachment.
void SkelAttachment_Release(SkelAttachment* attachment);

// Makes attachments over an atlas. A new attachment holds one reference, its caller's. A region or
// mesh whose path names no region of the atlas gives null and the loader's error text; with a
// sequence (which the loader takes, and which the attachment owns), every image's region must be
// there and the setup image's is the one it starts with.
struct SkelAtlasAttachmentLoader
{
    SkelAtlas* atlas = nullptr;
    char error[256] = {};

    static SkelAtlasAttachmentLoader* Create(SkelAtlas* atlas);
    static void Dispose(SkelAtlasAttachmentLoader* loader);

    SkelRegionAttachment* NewRegionAttachment(SkelSkin* skin, const char* name, const char* path,
                                              SkelSequence* sequence = nullptr);
    SkelMeshAttachment* NewMeshAttachment(SkelSkin* skin, const char* name, const char* path,
                                          SkelSequence* sequence = nullptr);
    SkelBoundingBoxAttachment* NewBoundingBoxAttachment(SkelSkin* skin, const char* name);
    SkelClippingAttachment* NewClippingAttachment(SkelSkin* skin, const char* name);
    SkelPointAttachment* NewPointAttachment(SkelSkin* skin, const char* name);
    SkelPathAttachment* NewPathAttachment(SkelSkin* skin, const char* name);

    // Finds the regions of every image of `sequence` for `path`; false and the error text when one is missing.
    bool LoadSequence(const char* name, const char* path, SkelSequence* sequence);
};
