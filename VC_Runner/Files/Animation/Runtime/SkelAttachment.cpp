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
    std::snprintf(loader->error, sizeof(loader->error), "Region not found in atlas: %s (%s attachment: %s)",
                  path != nullptr ? path : "", kind, name != nullptr ? name : "");
}

template <typename T> T* AttachmentMake(SkelAttachmentType type, const char* name)
{
    T* a = SkelNew<T>();
    a->type = type;
    a->name = Skel_CopyString(name != nullptr ? name : "");
    return a;
}
} // namespace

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

void SkelRegionAttachment::UpdateOffset()
{
    float originalWidth = regionOriginalWidth > 0 ? regionOriginalWidth : width;
    float originalHeight = regionOriginalHeight > 0 ? regionOriginalHeight : height;
    float regionScaleX = originalWidth != 0 ? width / originalWidth * scaleX : scaleX;
    float regionScaleY = originalHeight != 0 ? height / originalHeight * scaleY : scaleY;
    // Without a region the whole width and height is the image.
    float shownWidth = regionOriginalWidth > 0 ? regionWidth : originalWidth;
    float shownHeight = regionOriginalHeight > 0 ? regionHeight : originalHeight;
    float localX = -width / 2 * scaleX + regionOffsetX * regionScaleX;
    float localY = -height / 2 * scaleY + regionOffsetY * regionScaleY;
    float localX2 = localX + shownWidth * regionScaleX;
    float localY2 = localY + shownHeight * regionScaleY;
    float radians = rotation * SKEL_DEG_RAD;
    float cosine = std::cos(radians), sine = std::sin(radians);
    auto place = [&](int corner, float lx, float ly) {
        offset[corner * 2] = lx * cosine - ly * sine + x;
        offset[corner * 2 + 1] = lx * sine + ly * cosine + y;
    };
    place(0, localX, localY);
    place(1, localX, localY2);
    place(2, localX2, localY2);
    place(3, localX2, localY);
}

void SkelRegionAttachment::ComputeWorldVertices(const SkelBone* bone, float* out, int at, int stride) const
{
    for (int corner = 0; corner < 4; ++corner, at += stride)
    {
        float ox = offset[corner * 2], oy = offset[corner * 2 + 1];
        out[at] = ox * bone->a + oy * bone->b + bone->worldX;
        out[at + 1] = ox * bone->c + oy * bone->d + bone->worldY;
    }
}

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
    UpdateUVs();
}

const SkelVertexAttachment* SkelAttachment_DeformOwner(const SkelAttachment* attachment)
{
    if (attachment == nullptr) return nullptr;
    switch (attachment->type)
    {
        case SKEL_ATTACHMENT_MESH:
        case SKEL_ATTACHMENT_BOUNDING_BOX:
        case SKEL_ATTACHMENT_CLIPPING:
            return static_cast<const SkelVertexAttachment*>(attachment)->deformAttachment;
        default:
            return nullptr;
    }
}

void SkelVertexAttachment::ComputeWorldVertices(const SkelSlot* slot, int start, int count, float* out,
                                                int offset, int stride) const
{
    if (start < 0 || count <= 0 || start + count > worldVerticesLength) return;
    int end = offset + (count >> 1) * stride;
    // A deform of the slot's own size replaces the vertices (plain) or moves each weight (weighted).
    const float* deform = nullptr;
    if (slot->attachment == this && slot->deform.Size() > 0)
    {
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
    for (int i = 0; i < start; i += 2)
    {
        int n = bones[v];
        v += n + 1;
        skip += n;
    }
    SkelBone* const* skeletonBones = slot->bone->skeleton->bones.Data();
    for (int w = offset, b = skip * 3, f = skip * 2; w < end; w += stride)
    {
        float wx = 0, wy = 0;
        int n = bones[v++];
        n += v;
        for (; v < n; ++v, b += 3, f += 2)
        {
            const SkelBone* bone = skeletonBones[bones[v]];
            float vx = vertices[b], vy = vertices[b + 1], weight = vertices[b + 2];
            if (deform != nullptr) vx += deform[f], vy += deform[f + 1];
            wx += (vx * bone->a + vy * bone->b + bone->worldX) * weight;
            wy += (vx * bone->c + vy * bone->d + bone->worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}

void SkelMeshAttachment::UpdateUVs()
{
    uvs.Resize(regionUVs.Size());
    float u = regionU, v = regionV, width = regionU2 - regionU, height = regionV2 - regionV;
    for (int i = 0; i + 1 < regionUVs.Size(); i += 2)
    {
        if (regionRotate)
        {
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
    float wx = cosine * bone->a + sine * bone->b, wy = cosine * bone->c + sine * bone->d;
    return std::atan2(wy, wx) * SKEL_RAD_DEG;
}

void SkelAttachment_Retain(SkelAttachment* attachment)
{
    if (attachment != nullptr) ++attachment->refCount;
}

void SkelAttachment_Release(SkelAttachment* attachment)
{
    if (attachment == nullptr || --attachment->refCount > 0) return;
    Skel_Free(attachment->name);
    switch (attachment->type)
    {
        case SKEL_ATTACHMENT_REGION:
        {
            auto* region = static_cast<SkelRegionAttachment*>(attachment);
            Skel_Free(region->path);
            SkelDelete(region);
            break;
        }
        case SKEL_ATTACHMENT_MESH:
        {
            auto* mesh = static_cast<SkelMeshAttachment*>(attachment);
            Skel_Free(mesh->path);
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
    }
}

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

SkelRegionAttachment* SkelAtlasAttachmentLoader::NewRegionAttachment(SkelSkin*, const char* name, const char* path)
{
    SkelAtlasRegion* region = atlas != nullptr ? atlas->FindRegion(path) : nullptr;
    if (region == nullptr)
    {
        AttachmentSetLoaderError(this, "region", name, path);
        return nullptr;
    }
    auto* a = AttachmentMake<SkelRegionAttachment>(SKEL_ATTACHMENT_REGION, name);
    a->path = Skel_CopyString(path);
    a->rendererObject = region;
    a->SetUVs(region->u, region->v, region->u2, region->v2, region->rotate);
    a->regionOffsetX = static_cast<float>(region->offsetX);
    a->regionOffsetY = static_cast<float>(region->offsetY);
    a->regionWidth = static_cast<float>(region->width);
    a->regionHeight = static_cast<float>(region->height);
    a->regionOriginalWidth = static_cast<float>(region->originalWidth);
    a->regionOriginalHeight = static_cast<float>(region->originalHeight);
    return a;
}

SkelMeshAttachment* SkelAtlasAttachmentLoader::NewMeshAttachment(SkelSkin*, const char* name, const char* path)
{
    SkelAtlasRegion* region = atlas != nullptr ? atlas->FindRegion(path) : nullptr;
    if (region == nullptr)
    {
        AttachmentSetLoaderError(this, "mesh", name, path);
        return nullptr;
    }
    auto* a = AttachmentMake<SkelMeshAttachment>(SKEL_ATTACHMENT_MESH, name);
    a->path = Skel_CopyString(path);
    a->rendererObject = region;
    a->regionU = region->u, a->regionV = region->v, a->regionU2 = region->u2, a->regionV2 = region->v2;
    a->regionRotate = region->rotate;
    return a;
}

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
