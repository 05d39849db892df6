/*
 * Makes attachments from atlas regions and turns them into corner positions, mesh vertices and
 * texture coordinates for drawing. The loader finds the region first, then creates the attachment
 * and hands it over through SetRegion. That call only stores the region's data: UpdateOffset for a
 * region attachment, or UpdateUVs for a mesh, must follow once the remaining fields are filled in.
 * Sequences swap the stored region later through SkelAttachment_ApplySequence, and the last
 * Release frees an attachment with its sequence.
 */
#include "SkelAttachment.h"

#include <cmath>
#include <cstdio>

#include "SkelAtlas.h"
#include "SkelSkeleton.h"

namespace
{
void AttachmentSetLoaderError(SkelAtlasAttachmentLoader* loader, const char* kind, const char* name,
                              const char* path)
{
    // A long path or name is cut at the buffer's end; a failed format leaves no half text.
    if (std::snprintf(loader->error, sizeof(loader->error), "Region not found in atlas: %s (%s attachment: %s)",
                      path != nullptr ? path : "", kind, name != nullptr ? name : "") < 0)
        loader->error[0] = 0;
}

// T must be the struct that belongs to `type`, because SkelAttachment_Release picks its cast from
// that value alone.
template <typename T> T* AttachmentMake(SkelAttachmentType type, const char* name)
{
    T* a = SkelNew<T>();
    a->type = type;
    a->name = Skel_CopyString(name != nullptr ? name : "");
    return a;
}

void AttachmentFreeSequence(SkelSequence* sequence)
{
    SkelDelete(sequence);
}

// The region an attachment starts with: its sequence's setup image, or the one its path names.
SkelAtlasRegion* AttachmentFirstRegion(SkelAtlasAttachmentLoader* loader, const char* kind, const char* name,
                                       const char* path, SkelSequence* sequence)
{
    if (sequence != nullptr)
    {
        // Must run before the lookup below, as it fills the region list and refuses an empty one.
        // That is why index 0 can stand in for a setup index out of range.
        if (!loader->LoadSequence(name, path, sequence)) return nullptr;
        int setup = sequence->setupIndex;
        return sequence->regions[setup >= 0 && setup < sequence->regions.Size() ? setup : 0];
    }
    // A loader without an atlas or a null path ends up the same as an unknown name: no region, and
    // the error text set.
    SkelAtlasRegion* region = loader->atlas != nullptr ? loader->atlas->FindRegion(path) : nullptr;
    if (region == nullptr) AttachmentSetLoaderError(loader, kind, name, path);
    return region;
}
} // namespace

// The slot's index wins when it is not negative, otherwise the setup index counts, and the result
// is held within the list. With 5 images, slot index 7 gives 4; slot index -1 with setup index 2
// gives 2. An empty list also gives 0, so callers must check the size before indexing.
int SkelSequence::FrameFor(const SkelSlot* slot) const
{
    int count = regions.Size();
    int index = slot != nullptr && slot->sequenceIndex >= 0 ? slot->sequenceIndex : setupIndex;
    if (index >= count) index = count - 1;
    return index < 0 ? 0 : index;
}

// Keeps a pointer to the region but copies its numbers, so a later change to the region shows only
// after another call. The corner offsets stay as they were until UpdateOffset runs.
void SkelRegionAttachment::SetRegion(const SkelAtlasRegion* region)
{
    rendererObject = const_cast<SkelAtlasRegion*>(region);
    SetUVs(region->u, region->v, region->u2, region->v2, region->rotate);
    regionOffsetX = static_cast<float>(region->offsetX);
    regionOffsetY = static_cast<float>(region->offsetY);
    regionWidth = static_cast<float>(region->width);
    regionHeight = static_cast<float>(region->height);
    regionOriginalWidth = static_cast<float>(region->originalWidth);
    regionOriginalHeight = static_cast<float>(region->originalHeight);
}

void SkelMeshAttachment::SetRegion(const SkelAtlasRegion* region)
{
    rendererObject = const_cast<SkelAtlasRegion*>(region);
    // Only the rectangle is stored; `uvs` still belongs to the previous region until UpdateUVs
    // runs.
    regionU = region->u, regionV = region->v, regionU2 = region->u2, regionV2 = region->v2;
    regionRotate = region->rotate;
}

// The shown image is stored in the attachment, not in the slot. When slots share an attachment but
// show different frames, this must run for each slot just before its vertices and coordinates are
// read.
void SkelAttachment_ApplySequence(const SkelSlot* slot, SkelAttachment* attachment)
{
    if (attachment == nullptr) return;
    if (attachment->type == SKEL_ATTACHMENT_REGION)
    {
        auto* region = static_cast<SkelRegionAttachment*>(attachment);
        if (region->sequence == nullptr || region->sequence->regions.Size() == 0) return;
        SkelAtlasRegion* shown = region->sequence->regions[region->sequence->FrameFor(slot)];
        // The region pointer doubles as the mark of the current frame, so an unchanged frame costs
        // no recalculation.
        if (shown == region->rendererObject) return;
        region->SetRegion(shown);
        region->UpdateOffset();
    }
    else if (attachment->type == SKEL_ATTACHMENT_MESH)
    {
        auto* mesh = static_cast<SkelMeshAttachment*>(attachment);
        if (mesh->sequence == nullptr || mesh->sequence->regions.Size() == 0) return;
        SkelAtlasRegion* shown = mesh->sequence->regions[mesh->sequence->FrameFor(slot)];
        if (shown == mesh->rendererObject) return;
        mesh->SetRegion(shown);
        mesh->UpdateUVs();
    }
}

int SkelPathAttachment::CurveCount() const
{
    // Each knot takes 6 floats, that is three x, y points. A length of 24 gives 4 knots: 4 curves
    // when closed, as the last one leads back to the start, and 3 when open. An open path without
    // knots gives 0, not -1.
    int knots = worldVerticesLength / 6;
    return closed ? knots : (knots > 0 ? knots - 1 : 0);
}

// The corner order must match the one in UpdateOffset, since position and texture coordinate are
// paired by index.
void SkelRegionAttachment::SetUVs(float u, float v, float u2, float v2, bool rotate)
{
    // Corners bottom-left, top-left, top-right, bottom-right; a stored-turned region has its image's
    // top-left corner at the bottom-left of its rectangle on the page.
    float* t = uvs;
    if (rotate)
    {
        t[0] = u2, t[1] = v2;
        t[2] = u, t[3] = v2;
        t[4] = u, t[5] = v;
        t[6] = u2, t[7] = v;
    }
    else
    {
        t[0] = u, t[1] = v2;
        t[2] = u, t[3] = v;
        t[4] = u2, t[5] = v;
        t[6] = u2, t[7] = v2;
    }
}

// Works out the four corners relative to the bone. Call it again after a change to the size,
// scale, rotation, position or region, because ComputeWorldVertices reads only the stored result.
void SkelRegionAttachment::UpdateOffset()
{
    float originalWidth = regionOriginalWidth > 0 ? regionOriginalWidth : width;
    float originalHeight = regionOriginalHeight > 0 ? regionOriginalHeight : height;
    // Scale from original image pixels to attachment units; a zero size falls back to the plain
    // scale to avoid dividing by zero.
    float regionScaleX = originalWidth != 0 ? width / originalWidth * scaleX : scaleX;
    float regionScaleY = originalHeight != 0 ? height / originalHeight * scaleY : scaleY;
    // Without a region the whole width and height is the image.
    float shownWidth = regionOriginalWidth > 0 ? regionWidth : originalWidth;
    float shownHeight = regionOriginalHeight > 0 ? regionHeight : originalHeight;
    // The original image is centred on the attachment, and the stripped border moves the packed
    // part inwards. With width 100, original width 50, region width 40, offset 5 and scale 1, the
    // pixel scale is 2: localX = -50 + 10 = -40 and localX2 = -40 + 80 = 40.
    float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    float localX2 = localX + shownWidth * regionScaleX;
    float localY2 = localY + shownHeight * regionScaleY;
    float radians = rotation * SKEL_DEG_RAD;
    float cosine = std::cos(radians), sine = std::sin(radians);
    // Turns the point first and moves it by x, y afterwards. With rotation 90, x = 10 and y = 5,
    // the point 2, 0 lands on 10, 7.
    auto place = [&](int corner, float lx, float ly) {
        offset[corner * 2] = lx * cosine - ly * sine + x;
        offset[corner * 2 + 1] = lx * sine + ly * cosine + y;
    };
    place(0, localX, localY);
    place(1, localX, localY2);
    place(2, localX2, localY2);
    place(3, localX2, localY);
}

// Writes two floats per corner, `stride` floats apart, so other vertex data can sit between them.
// With `at` 0 and stride 8 it fills 0-1, 8-9, 16-17 and 24-25. The bone's world transform must be
// up to date.
void SkelRegionAttachment::ComputeWorldVertices(const SkelBone* bone, float* out, int at, int stride) const
{
    for (int corner = 0; corner < 4; ++corner, at += stride)
    {
        float ox = offset[corner * 2], oy = offset[corner * 2 + 1];
        out[at] = ox * bone->a + oy * bone->b + bone->worldX;
        out[at + 1] = ox * bone->c + oy * bone->d + bone->worldY;
    }
}

// Null only clears the link and leaves the geometry alone. The parent is not retained here, so
// something else must keep it alive while the link is in use.
void SkelMeshAttachment::SetParentMesh(const SkelMeshAttachment* parent)
{
    parentMesh = parent;
    if (parent == nullptr) return;
    bones.CopyFrom(parent->bones);
    vertices.CopyFrom(parent->vertices);
    worldVerticesLength = parent->worldVerticesLength;
    regionUVs.CopyFrom(parent->regionUVs);
    triangles.CopyFrom(parent->triangles);
    hullLength = parent->hullLength;
    edges.CopyFrom(parent->edges);
    width = parent->width;
    height = parent->height;
    // The mesh shares the parent's shape but has its own region, so its texture coordinates are
    // worked out anew. SetRegion should come first; if it comes later, UpdateUVs is needed again.
    UpdateUVs();
}

const SkelVertexAttachment* SkelAttachment_DeformOwner(const SkelAttachment* attachment)
{
    if (attachment == nullptr) return nullptr;
    // The cast is valid only for these four types, which carry vertices. Region and point
    // attachments have none to deform and give null.
    switch (attachment->type)
    {
        case SKEL_ATTACHMENT_MESH:
        case SKEL_ATTACHMENT_BOUNDING_BOX:
        case SKEL_ATTACHMENT_CLIPPING:
        case SKEL_ATTACHMENT_PATH:
            return static_cast<const SkelVertexAttachment*>(attachment)->deformAttachment;
        default:
            return nullptr;
    }
}

void SkelVertexAttachment::ComputeWorldVertices(const SkelSlot* slot, int start, int count, float* out,
                                                int offset, int stride) const
{
    // `start` and `count` are in floats, two per vertex, not in vertices. A range outside the
    // attachment writes nothing and leaves `out` as it was.
    if (start < 0 || count <= 0 || start + count > worldVerticesLength) return;
    // `end` is a position in `out`: a count of 6 with stride 5 and offset 0 gives 15, so vertices
    // go to 0, 5 and 10.
    int end = offset + (count >> 1) * stride;
    // A deform of the slot's own size replaces the vertices (plain) or moves each weight (weighted).
    const float* deform = nullptr;
    if (slot->attachment == this && slot->deform.Size() > 0)
    {
        // A weighted vertex stores x, y and weight for each bone, while its deform holds only x
        // and y. So 24 vertex floats are 8 weights and need 16 deform floats. A deform of any
        // other size is ignored and the undeformed vertices are used.
        int wanted = bones.Size() == 0 ? vertices.Size() : vertices.Size() / 3 * 2;
        if (slot->deform.Size() == wanted) deform = slot->deform.Data();
    }
    if (bones.Size() == 0)
    {
        const SkelBone* bone = slot->bone;
        const float* from = deform != nullptr ? deform : vertices.Data();
        for (int v = start, w = offset; w < end; v += 2, w += stride)
        {
            float vx = from[v], vy = from[v + 1];
            out[w] = vx * bone->a + vy * bone->b + bone->worldX;
            out[w + 1] = vx * bone->c + vy * bone->d + bone->worldY;
        }
        return;
    }
    // Skip the weighted vertices before `start`.
    int v = 0, skip = 0;
    // `bones` holds, for each vertex, a bone count and then that many bone indices. For 2, 0, 3,
    // 1, 5 and start 2, the first vertex takes three entries, so v = 3 and skip = 2; reading then
    // begins at weight float 6 and deform float 4.
    for (int i = 0; i < start; i += 2)
    {
        int n = bones[v];
        v += n + 1;
        skip += n;
    }
    // The indices refer to the skeleton's whole bone list; the slot's own bone only leads to the
    // skeleton here.
    SkelBone* const* skeletonBones = slot->bone->skeleton->bones.Data();
    for (int w = offset, b = skip * 3, f = skip * 2; w < end; w += stride)
    {
        float wx = 0, wy = 0;
        int n = bones[v++];
        // Turns the count into the index just past this vertex's last bone, which is also where
        // the next vertex begins.
        n += v;
        for (; v < n; ++v, b += 3, f += 2)
        {
            const SkelBone* bone = skeletonBones[bones[v]];
            float vx = vertices[b], vy = vertices[b + 1], weight = vertices[b + 2];
            if (deform != nullptr) vx += deform[f], vy += deform[f + 1];
            // Sums the position each bone gives, scaled by its weight: world x 10 at 0.25 and 20
            // at 0.75 give 17.5. The sum is not normalised, so the weights of a vertex have to add
            // up to 1.
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

// Maps the mesh's coordinates within its image onto the image's rectangle on the page. With
// regionU 0.25 and regionU2 0.5, an unturned 0.5 becomes 0.375.
void SkelMeshAttachment::UpdateUVs()
{
    uvs.Resize(regionUVs.Size());
    float u = regionU, v = regionV, width = regionU2 - regionU, height = regionV2 - regionV;
    for (int i = 0; i + 1 < regionUVs.Size(); i += 2)
    {
        if (regionRotate)
        {
            // For a turned region the axes swap and one is reversed: the image's 0, 0 lands on
            // regionU, regionV2, the same corner SetUVs uses.
            uvs[i] = u + regionUVs[i + 1] * width;
            uvs[i + 1] = v + height - regionUVs[i] * height;
        }
        else
        {
            uvs[i] = u + regionUVs[i] * width;
            uvs[i + 1] = v + regionUVs[i + 1] * height;
        }
    }
}

void SkelPointAttachment::ComputeWorldPosition(const SkelBone* bone, float* worldX, float* worldY) const
{
    bone->LocalToWorld(x, y, worldX, worldY);
}

float SkelPointAttachment::ComputeWorldRotation(const SkelBone* bone) const
{
    float r = rotation * SKEL_DEG_RAD, cosine = std::cos(r), sine = std::sin(r);
    // Only the direction is transformed, so the bone's position is left out. The result is in
    // degrees from -180 to 180; rotation 0 on a bone with a = 0 and c = 1 gives 90.
    float wx = cosine * bone->a + sine * bone->b, wy = cosine * bone->c + sine * bone->d;
    return std::atan2(wy, wx) * SKEL_RAD_DEG;
}

void SkelAttachment_Retain(SkelAttachment* attachment)
{
    if (attachment != nullptr) ++attachment->refCount;
}

void SkelAttachment_Release(SkelAttachment* attachment)
{
    // Frees when the count drops to zero or below: from 2 it stays alive, from 1 it goes.
    if (attachment == nullptr || --attachment->refCount > 0) return;
    Skel_Free(attachment->name);
    // Each case casts back to the struct the attachment was created as, so that its own members
    // are released. A new attachment type needs a case here, or only its name is freed.
    switch (attachment->type)
    {
        case SKEL_ATTACHMENT_REGION:
        {
            auto* region = static_cast<SkelRegionAttachment*>(attachment);
            Skel_Free(region->path);
            // The sequence belongs to this one attachment, so the same sequence must not be given
            // to two of them.
            AttachmentFreeSequence(region->sequence);
            SkelDelete(region);
            break;
        }
        case SKEL_ATTACHMENT_MESH:
        {
            auto* mesh = static_cast<SkelMeshAttachment*>(attachment);
            Skel_Free(mesh->path);
            AttachmentFreeSequence(mesh->sequence);
            SkelDelete(mesh);
            break;
        }
        case SKEL_ATTACHMENT_BOUNDING_BOX:
            SkelDelete(static_cast<SkelBoundingBoxAttachment*>(attachment));
            break;
        case SKEL_ATTACHMENT_CLIPPING:
            SkelDelete(static_cast<SkelClippingAttachment*>(attachment));
            break;
        case SKEL_ATTACHMENT_POINT:
            SkelDelete(static_cast<SkelPointAttachment*>(attachment));
            break;
        case SKEL_ATTACHMENT_PATH:
            SkelDelete(static_cast<SkelPathAttachment*>(attachment));
            break;
    }
}

// Keeps only a pointer to the atlas, which must therefore stay alive while the loader is used.
SkelAtlasAttachmentLoader* SkelAtlasAttachmentLoader::Create(SkelAtlas* atlas)
{
    SkelAtlasAttachmentLoader* loader = SkelNew<SkelAtlasAttachmentLoader>();
    loader->atlas = atlas;
    return loader;
}

void SkelAtlasAttachmentLoader::Dispose(SkelAtlasAttachmentLoader* loader)
{
    SkelDelete(loader);
}

// Takes over the sequence in either outcome: it is stored in the attachment on success and freed
// on failure, so the caller must not touch it after a null result. Looking up the region first
// means a failure has no half-made attachment to undo.
SkelRegionAttachment* SkelAtlasAttachmentLoader::NewRegionAttachment(SkelSkin*, const char* name, const char* path,
                                                                    SkelSequence* sequence)
{
    SkelAtlasRegion* region = AttachmentFirstRegion(this, "region", name, path, sequence);
    if (region == nullptr)
    {
        AttachmentFreeSequence(sequence);
        return nullptr;
    }
    auto* a = AttachmentMake<SkelRegionAttachment>(SKEL_ATTACHMENT_REGION, name);
    a->path = Skel_CopyString(path);
    a->sequence = sequence;
    a->SetRegion(region);
    return a;
}

// Ownership of the sequence is as in NewRegionAttachment. The mesh has no geometry yet; the caller
// fills it in and runs UpdateUVs, or uses SetParentMesh.
SkelMeshAttachment* SkelAtlasAttachmentLoader::NewMeshAttachment(SkelSkin*, const char* name, const char* path,
                                                                SkelSequence* sequence)
{
    SkelAtlasRegion* region = AttachmentFirstRegion(this, "mesh", name, path, sequence);
    if (region == nullptr)
    {
        AttachmentFreeSequence(sequence);
        return nullptr;
    }
    auto* a = AttachmentMake<SkelMeshAttachment>(SKEL_ATTACHMENT_MESH, name);
    a->path = Skel_CopyString(path);
    a->sequence = sequence;
    a->SetRegion(region);
    return a;
}

// The caller sizes `regions` beforehand; that size is the number of images looked up. With path
// "run", start 1, digits 2 and three images, the names are run01, run02 and run03; digits 0 would
// give run1. A missing image stops the search with the earlier entries already filled.
bool SkelAtlasAttachmentLoader::LoadSequence(const char* name, const char* path, SkelSequence* sequence)
{
    int count = sequence->regions.Size();
    if (count == 0)
    {
        std::snprintf(error, sizeof(error), "Sequence of %s has no images", name != nullptr ? name : "");
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        // The path, then the image number padded with zeros to `digits`.
        char frameName[256];
        int digits = sequence->digits < 0 ? 0 : sequence->digits > 16 ? 16 : sequence->digits;
        int n = std::snprintf(frameName, sizeof frameName, "%s%0*d", path != nullptr ? path : "", digits,
                              sequence->start + i);
        // snprintf returns the full length even when the text was cut. A cut name is not looked
        // up, as it could match a different region; the error then gives the path instead.
        SkelAtlasRegion* region = n > 0 && n < static_cast<int>(sizeof frameName) && atlas != nullptr
                                      ? atlas->FindRegion(frameName)
                                      : nullptr;
        if (region == nullptr)
        {
            AttachmentSetLoaderError(this, "sequence", name, n > 0 && n < static_cast<int>(sizeof frameName) ? frameName : path);
            return false;
        }
        sequence->regions[i] = region;
    }
    return true;
}

// This and the three functions below need no atlas region, so they set no error text; the caller
// fills in the shape.
SkelBoundingBoxAttachment* SkelAtlasAttachmentLoader::NewBoundingBoxAttachment(SkelSkin*, const char* name)
{
    return AttachmentMake<SkelBoundingBoxAttachment>(SKEL_ATTACHMENT_BOUNDING_BOX, name);
}

SkelClippingAttachment* SkelAtlasAttachmentLoader::NewClippingAttachment(SkelSkin*, const char* name)
{
    return AttachmentMake<SkelClippingAttachment>(SKEL_ATTACHMENT_CLIPPING, name);
}

SkelPointAttachment* SkelAtlasAttachmentLoader::NewPointAttachment(SkelSkin*, const char* name)
{
    return AttachmentMake<SkelPointAttachment>(SKEL_ATTACHMENT_POINT, name);
}

SkelPathAttachment* SkelAtlasAttachmentLoader::NewPathAttachment(SkelSkin*, const char* name)
{
    return AttachmentMake<SkelPathAttachment>(SKEL_ATTACHMENT_PATH, name);
}
