// Skeleton instances: skins and skin objects, the attachments slots show (custom region attachments
// made from bitmap sprite frames among them), slot colours, and bone setup data and state exchanged
// through ds_maps.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Animation/Runtime/SkelAtlas.h"
#include "Animation/Runtime/SkelAttachment.h"
#include "Animation/Runtime/SkelSkeleton.h"
#include "Animation/Runtime/SkelSkeletonData.h"
#include "Animation/SkeletonAnimation_Class.h"
#include "Code/Code_Convert.h"
#include "Code/Code_Error.h"
#include "Code/Code_String.h"
#include "Code/Code_GCFreeBatch.h"
#include "Code/Code_Value.h"
#include "Code/GC_Bookkeeping.h"
#include "Graphics/Graphics_TexturePage.h"
#include "Instance/Instance.h"
#include "Platform/ConsoleOutput.h"
#include "Sprite/Sprite_Main.h"
#include "Support/DS_EventMaps.h"
#include "Support/DS_Map.h"
#include "Support/DS_Tables.h"

namespace
{
constexpr float kSkinPi = 3.14159265358979323846f;

float SkinClamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The map's real under `key`; false when absent.
bool SkinMapReal(const CDsMap* map, const char* key, float* out)
{
    // The key is wrapped in a temporary string value just for the lookup. It is released before
    // the result is tested, so both return paths leave nothing held.
    RValue k;
    RValue_SetString(&k, key);
    const DsMapEntry* e = map->Find(&k);
    k.Release();
    // An absent key leaves *out untouched. SetBoneData and SetBoneState rely on this: they pass
    // the bone's own fields, so a key that is not in the map keeps its current value.
    if (e == nullptr) return false;
    *out = static_cast<float>(RValue_ToReal(&e->value));
    return true;
}

// A bone's world position in room space: turned about the skeleton position by -image_angle.
void SkinBoneRoomPosition(const SkelSkeleton* skeleton, const SkelBone* bone, float angle, float* x, float* y)
{
    // With an angle of 90, theta is minus a quarter turn, so c is 0 and s is -1. A bone offset of
    // (10, 0) from the skeleton then becomes (0, -10).
    const float theta = -angle * kSkinPi / 180.0f;
    const float c = std::cos(theta), s = std::sin(theta);
    const float dx = bone->worldX - skeleton->x, dy = bone->worldY - skeleton->y;
    *x = skeleton->x + c * dx - s * dy;
    *y = skeleton->y + s * dx + c * dy;
}
} // namespace

// The owned flag decides who disposes the skin. CreateSkin passes true for the skin it has just
// built; with false this object only drops its pointer.
SkeletonSkinObject::SkeletonSkinObject(SkelSkin* skinIn, bool ownedIn)
    : QFLObject(0, VALUE_UNSET), skin(skinIn), owned(ownedIn)
{
    Register();
    m_objectKind = OBJECT_KIND_SKIN;
}

// Disposes the skin only when it is owned, and undoes the constructor's Register.
SkeletonSkinObject::~SkeletonSkinObject()
{
    if (owned) SkelSkin::Dispose(skin);
    skin = nullptr;
    Unregister();
}

// Ends with the object deleting itself, so the caller must not touch it afterwards.
void SkeletonSkinObject::FreeMembers(bool keepHash)
{
    ClearMembers(keepHash, nullptr);
    delete this;
}

// With a batch, the object itself is queued for deletion instead of being deleted here. Without
// one it behaves like FreeMembers.
void SkeletonSkinObject::FreeMembersInto(bool keepHash, GCFreeBatch* batch)
{
    ClearMembers(keepHash, batch);
    if (batch == nullptr)
        delete this;
    else
        batch->AddDelete(this);
}

// Lets go of the skin ahead of the destructor. The pointer must be cleared here, or the destructor
// would dispose the same owned skin a second time.
void SkeletonSkinObject::DetachWeakRefs()
{
    QFLObject::DetachWeakRefs();
    if (owned) SkelSkin::Dispose(skin);
    skin = nullptr;
}

// Counts the skeleton instances that wear the object and roots it for the collector on the step
// from 0 to 1. Two wearers give a count of 2 but a single root, which goes when the second of them
// releases.
void SkeletonSkinObject_Wear(SkeletonSkinObject* object)
{
    if (object != nullptr && object->useCount++ == 0) GC_AddRoot(object);
}

// The test for a positive count keeps an unmatched release from driving the count below zero or
// removing the root twice.
void SkeletonSkinObject_Release(SkeletonSkinObject* object)
{
    if (object != nullptr && object->useCount > 0 && --object->useCount == 0) GC_RemoveRoot(object);
}

// ---- skins -------------------------------------------------------------------------------------

void CSkeletonInstance::ResetSlotsToSetupPose()
{
    if (skeleton != nullptr) skeleton->SetSlotsToSetupPose();
}

// Switches to a skin from the skeleton data, with null standing for the default skin. A worn skin
// object is taken off first, whatever the name turns out to be.
void CSkeletonInstance::SetSkin(const char* name)
{
    if (skeleton == nullptr) return;
    if (customSkin != nullptr)
    {
        // The skeleton must let go of the skin before the object is released. The release may
        // remove the last root, after which the collector is free to dispose a skin the skeleton
        // would still point to.
        skeleton->SetSkin(nullptr);
        SkeletonSkinObject_Release(customSkin);
        customSkin = nullptr;
    }
    if (name == nullptr)
    {
        // Without a default skin, a null name changes nothing more: the skeleton keeps its data
        // skin, or has none if a skin object was just taken off.
        if (skeletonData->defaultSkin == nullptr) return;
        name = skeletonData->defaultSkin->name;
    }
    // Asking again for the current skin returns before the slots are reset, so attachments set by
    // hand survive. A worn skin object was cleared above, so one that happens to share the name is
    // not mistaken for the data skin.
    if (skeleton->skin != nullptr && std::strcmp(skeleton->skin->name, name) == 0) return;
    skeleton->SetSkinByName(name);
    ResetSlotsToSetupPose();
}

// Puts on a skin object and keeps it rooted while it is worn. The comparison is by skin pointer,
// so setting the same object twice returns early and counts as one use.
void CSkeletonInstance::SetSkinObject(SkeletonSkinObject* object)
{
    if (skeleton == nullptr || object == nullptr || skeleton->skin == object->skin) return;
    if (customSkin != nullptr)
    {
        skeleton->SetSkin(nullptr);
        SkeletonSkinObject_Release(customSkin);
    }
    // The new object is rooted before the skeleton starts to use its skin, so the collector cannot
    // take the skin while it is shown.
    SkeletonSkinObject_Wear(object);
    customSkin = object;
    skeleton->SetSkin(object->skin);
    ResetSlotsToSetupPose();
}

const char* CSkeletonInstance::GetSkinName() const
{
    // Gives an empty string, not null, when there is no skeleton or no skin.
    return skeleton != nullptr && skeleton->skin != nullptr ? skeleton->skin->name : "";
}

// Builds a new skin by adding the named data skins in the order given. Unknown names are logged
// and skipped, so the result can be an empty skin; null comes back only when there is no skeleton
// data. The object is not worn yet: SetSkinObject does that.
SkeletonSkinObject* CSkeletonInstance::CreateSkin(const char* name, const char* const* names, int32_t count)
{
    if (skeletonData == nullptr) return nullptr;
    SkelSkin* skin = SkelSkin::Create(name != nullptr ? name : "");
    for (int32_t i = 0; i < count; ++i)
    {
        // A null entry in names is treated as a skin that was not found and is logged with an
        // empty name.
        const SkelSkin* part = names[i] != nullptr ? skeletonData->FindSkin(names[i]) : nullptr;
        if (part != nullptr)
            skin->AddSkin(part);
        else
            g_ConsoleOutput.Output("Skin %s not found in skeleton\n", names[i] != nullptr ? names[i] : "");
    }
    return new SkeletonSkinObject(skin, true);
}

// ---- attachments ---------------------------------------------------------------------------------

void CSkeletonInstance::SetAttachment(const char* slotName, const char* attachment, bool customOnly)
{
    if (skeleton == nullptr)
    {
        g_ConsoleOutput.Output(
            "Skeleton instance invalid - attempting to set attachment \"%s\" on slot \"%s\"\n",
            attachment != nullptr ? attachment : "", slotName != nullptr ? slotName : "");
        return;
    }
    // A current skin is required even to empty a slot or to show a custom attachment, because this
    // test comes before those cases.
    if (skeleton->skin == nullptr)
    {
        g_ConsoleOutput.Output(
            "Skeleton instance has no skin set so cannot set attachment \"%s\" on slot \"%s\"\n",
            attachment != nullptr ? attachment : "", slotName != nullptr ? slotName : "");
        return;
    }
    SkelSlot* slot = slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return;
    // A null attachment empties the slot. A name that is found nowhere differs from this: it falls
    // through both searches and leaves the slot as it was.
    if (attachment == nullptr)
    {
        slot->SetAttachment(nullptr);
        return;
    }
    if (!customOnly)
    {
        // The current skin is searched first, then the data's other skins in their order, and the
        // custom attachments last. A skin's attachment therefore hides a custom one of the same
        // name unless customOnly is set.
        SkelAttachment* found = skeleton->skin->GetAttachment(slot->data->index, attachment);
        for (int i = 0; found == nullptr && i < skeletonData->skins.Size(); ++i)
            if (skeletonData->skins[i] != skeleton->skin)
                found = skeletonData->skins[i]->GetAttachment(slot->data->index, attachment);
        if (found != nullptr)
        {
            slot->SetAttachment(found);
            return;
        }
    }
    // Custom attachments are not tied to a slot, so the name alone decides and any slot can show
    // any of them.
    for (SkelAttachment* a : customAttachments)
        if (std::strcmp(a->name, attachment) == 0)
        {
            slot->SetAttachment(a);
            return;
        }
}

const char* CSkeletonInstance::GetAttachment(const char* slotName) const
{
    // An unknown slot and a slot that shows nothing both give an empty string, so callers cannot
    // tell them apart.
    const SkelSlot* slot =
        skeleton != nullptr && slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    return slot != nullptr && slot->attachment != nullptr ? slot->attachment->name : "";
}

// Looks a name up without changing any slot. It searches the skeleton data's skins in order
// instead of starting from the current skin, so it needs neither a skeleton nor a skin to be set.
// The result is the attachment's own name pointer, not a copy; null means not found.
const char* CSkeletonInstance::FindAttachment(const char* slotName, const char* attachment,
                                              bool customOnly) const
{
    if (skeletonData == nullptr || attachment == nullptr) return nullptr;
    if (!customOnly)
    {
        const SkelSlotData* slot = slotName != nullptr ? skeletonData->FindSlot(slotName) : nullptr;
        // An unknown slot does not end the search: it is looked up as index -1, and the custom
        // attachments are still tried below.
        const int index = slot != nullptr ? slot->index : -1;
        for (const SkelSkin* skin : skeletonData->skins)
            if (const SkelAttachment* a = skin->GetAttachment(index, attachment)) return a->name;
    }
    for (const SkelAttachment* a : customAttachments)
        if (std::strcmp(a->name, attachment) == 0) return a->name;
    return nullptr;
}

// Turns one frame of a sprite into the texture coordinates, size, offset and tint that
// CreateCustomAttachment needs. It logs and gives up when the frame has no texture page.
void CSkeletonInstance::CreateAttachmentFromSprite(const char* name, const CSprite* sprite, int32_t subimage,
                                                   uint32_t colour, bool replace, float xOrigin,
                                                   float yOrigin, float xscale, float yscale, float rotation,
                                                   float alpha)
{
    if (sprite == nullptr) return;
    const char* spriteName = sprite->name != nullptr ? sprite->name : "";
    const int32_t count = static_cast<int32_t>(sprite->frameItems.size());
    int32_t index = 0;
    if (sprite->frameCount > 0 && count > 0)
    {
        // The smaller of the two counts is used, so the index stays inside frameItems even when
        // frameCount is larger.
        const int32_t n = std::min(sprite->frameCount, count);
        // The second modulo wraps negative frames too. With n of 4, subimage -1 gives -1, then 3,
        // then 3; subimage 5 gives 1.
        index = ((subimage % n) + n) % n;
    }
    const TPageEntry* entry = count > 0 ? sprite->frameItems[static_cast<size_t>(index)] : nullptr;
    const CTexturePage* page = entry != nullptr ? GR_Texture_Find(entry->texturePage) : nullptr;
    if (entry == nullptr || page == nullptr)
    {
        g_ConsoleOutput.Output("ERROR: Sprite '%s' is not valid for use as an attachment\n", spriteName);
        return;
    }
    // The inverse sizes turn pixels into 0 to 1 coordinates. On a page 1024 wide, a source at 512
    // with a width of 256 gives u 0.5 and u2 0.75.
    const float tw = page->inverseTextureWidth, th = page->inverseTextureHeight;
    const float u = entry->sourceX * tw, v = entry->sourceY * th;
    const float u2 = (entry->sourceX + entry->sourceWidth) * tw,
                v2 = (entry->sourceY + entry->sourceHeight) * th;
    // A cropped frame only earns a warning. The attachment is still made, with the cropped source
    // size and not the bounding size.
    if (entry->sourceWidth != entry->boundingWidth || entry->sourceHeight != entry->boundingHeight)
        g_ConsoleOutput.Output("WARNING: Sprite '%s' is cropped, sprites used by Spine must be uncropped\n",
                               spriteName);
    // The low byte of colour is red and the third is blue: 0xFF8000 gives red 0, green about 0.502
    // and blue 1. The frame's target offset is taken off the origin.
    CreateCustomAttachment(name, spriteName, entry->texturePage, entry->sourceWidth, entry->sourceHeight,
                           replace, u, v, u2, v2, xOrigin - entry->targetX, yOrigin - entry->targetY, xscale,
                           yscale, rotation, SkinClamp01((colour & 0xFF) / 255.0f),
                           SkinClamp01(((colour >> 8) & 0xFF) / 255.0f),
                           SkinClamp01(((colour >> 16) & 0xFF) / 255.0f), SkinClamp01(alpha));
}

void CSkeletonInstance::CreateCustomAttachment(const char* name, const char* pageName, int32_t texture,
                                               int32_t regionWidth, int32_t regionHeight, bool replace,
                                               float u, float v, float u2, float v2, float x, float y,
                                               float xscale, float yscale, float rotation, float r, float g,
                                               float b, float a)
{
    if (skeleton == nullptr || name == nullptr) return;
    // One past the end means append. A match on the name below turns it into the index to replace.
    size_t position = customAttachments.size();
    for (size_t i = 0; i < customAttachments.size(); ++i)
        if (std::strcmp(customAttachments[i]->name, name) == 0)
        {
            if (!replace)
            {
                // Without replace, a name already in use raises an error before anything has been
                // created or changed.
                KQError("Custom attachment with name '%s' already exists", name);
                return;
            }
            position = i;
            break;
        }
    const CTexturePage* texturePage = GR_Texture_Find(texture);
    // The loader makes attachments out of atlas regions, so each custom attachment gets a private
    // atlas of one page and one region. The attachment goes on using that region, so the atlas is
    // kept for as long as the attachment is.
    SkelAtlas* privateAtlas = SkelAtlas::Create();
    SkelAtlasPage* page = privateAtlas->AddPage(pageName != nullptr ? pageName : "",
                                                texturePage != nullptr ? texturePage->width : regionWidth,
                                                texturePage != nullptr ? texturePage->height : regionHeight);
    auto* record = new SkeletonPageTexture();
    record->texture = texture;
    // Marks the texture page as belonging to someone else; this record only refers to it.
    record->borrowed = true;
    page->rendererObject = record;
    // The region carries the attachment's name because the loader looks it up by that name below.
    SkelAtlasRegion* region = privateAtlas->AddRegion(name, page);
    region->x = region->y = 0;
    region->width = region->originalWidth = regionWidth;
    region->height = region->originalHeight = regionHeight;
    // The position on the page is carried by these coordinates alone, since x and y are left at 0.
    region->u = u;
    region->v = v;
    region->u2 = u2;
    region->v2 = v2;
    region->offsetX = region->offsetY = 0;
    region->rotate = false;
    region->degrees = 0;
    region->index = 0;
    SkelAtlasAttachmentLoader* loader = SkelAtlasAttachmentLoader::Create(privateAtlas);
    SkelRegionAttachment* made = loader->NewRegionAttachment(
        skeletonData->skins.Size() > 0 ? skeletonData->skins[0] : nullptr, name, name);
    SkelAtlasAttachmentLoader::Dispose(loader);
    // Nothing has been stored yet at this point, so the private atlas has no other holder and must
    // be disposed here.
    if (made == nullptr)
    {
        SkelAtlas::Dispose(privateAtlas);
        return;
    }
    made->width = static_cast<float>(regionWidth);
    made->height = static_cast<float>(regionHeight);
    made->x = x;
    made->y = y;
    made->scaleX = xscale;
    made->scaleY = yscale;
    made->rotation = rotation;
    made->color = {r, g, b, a};
    // The corner offsets are worked out from the size, position, scale and rotation, so this has
    // to come after those are set.
    made->UpdateOffset();
    if (position < customAttachments.size())
    {
        // Slots that show the old attachment are moved to the new one before the old one is
        // released; otherwise they would point at freed memory. The new pair takes the same index,
        // so customCount does not change.
        SkelAttachment* old = customAttachments[position];
        for (SkelSlot* slot : skeleton->slots)
            if (slot->attachment == old) slot->SetAttachment(made);
        SkelAtlas::Dispose(customAtlases[position]);
        SkelAttachment_Release(old);
        customAttachments[position] = made;
        customAtlases[position] = privateAtlas;
    }
    else
    {
        // The two vectors run in parallel: index i in both belongs to the same attachment, so they
        // must grow and shrink together.
        customAttachments.push_back(made);
        customAtlases.push_back(privateAtlas);
        customCount = static_cast<int32_t>(customAttachments.size());
    }
}

// Removes a custom attachment by name and returns false when there is none. Stopping at the first
// match is enough, because CreateCustomAttachment refuses or replaces a duplicate name.
bool CSkeletonInstance::DestroyAttachment(const char* name)
{
    if (name == nullptr) return false;
    for (size_t i = 0; i < customAttachments.size(); ++i)
    {
        SkelAttachment* a = customAttachments[i];
        if (std::strcmp(a->name, name) != 0) continue;
        // Slots that show the attachment are emptied before it is released, so none keeps a
        // dangling pointer.
        if (skeleton != nullptr)
            for (SkelSlot* slot : skeleton->slots)
                if (slot->attachment == a) slot->SetAttachment(nullptr);
        SkelAtlas::Dispose(customAtlases[i]);
        SkelAttachment_Release(a);
        // Erasing the same index from both vectors keeps the pairs matched. Later entries move
        // down by one.
        customAttachments.erase(customAttachments.begin() + static_cast<std::ptrdiff_t>(i));
        customAtlases.erase(customAtlases.begin() + static_cast<std::ptrdiff_t>(i));
        customCount = static_cast<int32_t>(customAttachments.size());
        return true;
    }
    return false;
}

// ---- slots ---------------------------------------------------------------------------------------

void CSkeletonInstance::SetSlotColour(const char* slotName, uint32_t colour)
{
    SkelSlot* slot = skeleton != nullptr && slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot == nullptr) return;
    // Only red, green and blue are taken. The top byte of colour is ignored, and the slot's alpha
    // is left to SetSlotAlpha.
    slot->color.r = SkinClamp01((colour & 0xFF) / 255.0f);
    slot->color.g = SkinClamp01(((colour >> 8) & 0xFF) / 255.0f);
    slot->color.b = SkinClamp01(((colour >> 16) & 0xFF) / 255.0f);
}

void CSkeletonInstance::SetSlotAlpha(const char* slotName, float alpha)
{
    SkelSlot* slot = skeleton != nullptr && slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    if (slot != nullptr) slot->color.a = SkinClamp01(alpha);
}

uint32_t CSkeletonInstance::GetSlotColour(const char* slotName) const
{
    const SkelSlot* slot =
        skeleton != nullptr && slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    // A missing slot reads as opaque white, the same value a real white slot gives.
    if (slot == nullptr) return 0xFFFFFFFFu;
    const auto byte = [](float c) { return static_cast<uint32_t>(std::trunc(SkinClamp01(c) * 255.0f)); };
    // Each channel is cut down, not rounded, and the top byte is fixed at 0xFF whatever the slot's
    // alpha is. A colour of (1, 0.5, 0) becomes 255, 127 and 0, which packs to 0xFF007FFF.
    return byte(slot->color.r) + byte(slot->color.g) * 256u + byte(slot->color.b) * 65536u + 0xFF000000u;
}

float CSkeletonInstance::GetSlotAlpha(const char* slotName) const
{
    const SkelSlot* slot =
        skeleton != nullptr && slotName != nullptr ? skeleton->FindSlot(slotName) : nullptr;
    // A missing slot reads as fully opaque.
    return slot != nullptr ? slot->color.a : 1.0f;
}

void CSkeletonInstance::ListSlotMaps(int32_t list) const
{
    if (skeleton == nullptr) return;
    // A slot without a bone is passed on with an empty bone name, but a slot that shows nothing is
    // passed on with a null attachment.
    for (const SkelSlot* slot : skeleton->slots)
        SkeletonListAddSlotMap(list, slot->data->name, slot->bone != nullptr ? slot->bone->data->name : "",
                               slot->attachment != nullptr ? slot->attachment->name : nullptr);
}

// ---- bones ---------------------------------------------------------------------------------------

bool CSkeletonInstance::GetBoneData(const char* boneName, int32_t map) const
{
    // Reads the setup values in the skeleton data, not the current pose, which GetBoneState
    // reports.
    SkelBoneData* bone =
        skeletonData != nullptr && boneName != nullptr ? skeletonData->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    // The lock is held until return, so the map cannot change or go away while it is being filled.
    DsMutexScope lock;
    CDsMap* m = DS_GetMap(map);
    if (m == nullptr) return false;
    // Cleared only once the bone and the map are both known to exist, so a failed call leaves the
    // map's old contents alone.
    m->Clear();
    m->AddKeyValue("length", nullptr, bone->length);
    m->AddKeyValue("x", nullptr, bone->x);
    m->AddKeyValue("y", nullptr, bone->y);
    m->AddKeyValue("angle", nullptr, bone->rotation);
    m->AddKeyValue("xscale", nullptr, bone->scaleX);
    m->AddKeyValue("yscale", nullptr, bone->scaleY);
    // A root bone gets an empty parent name here, whereas GetBoneState leaves the key out.
    m->AddKeyValue("parent", bone->parent != nullptr ? bone->parent->name : "", 0);
    return true;
}

bool CSkeletonInstance::SetBoneData(const char* boneName, int32_t map)
{
    // The setup data is what gets changed. The live bone's own fields are not written here.
    SkelBoneData* bone =
        skeletonData != nullptr && boneName != nullptr ? skeletonData->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    DsMutexScope lock;
    const CDsMap* m = DS_GetMap(map);
    if (m == nullptr) return false;
    // Each key is optional: a map that holds only "angle" changes the rotation and nothing else.
    // The "parent" key that GetBoneData writes is not read back.
    SkinMapReal(m, "length", &bone->length);
    SkinMapReal(m, "x", &bone->x);
    SkinMapReal(m, "y", &bone->y);
    SkinMapReal(m, "angle", &bone->rotation);
    SkinMapReal(m, "xscale", &bone->scaleX);
    SkinMapReal(m, "yscale", &bone->scaleY);
    return true;
}

bool CSkeletonInstance::GetBoneState(Instance* instance, const char* boneName, int32_t map) const
{
    const SkelBone* bone =
        skeleton != nullptr && boneName != nullptr ? skeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    // Without an instance the angle is 0, so the reported world position is that of the unrotated
    // pose.
    const float imageAngle = instance != nullptr ? instance->image_angle : 0;
    DsMutexScope lock;
    CDsMap* m = DS_GetMap(map);
    if (m == nullptr) return false;
    float wx, wy;
    SkinBoneRoomPosition(skeleton, bone, imageAngle, &wx, &wy);
    m->Clear();
    m->AddKeyValue("x", nullptr, bone->x);
    m->AddKeyValue("y", nullptr, bone->y);
    m->AddKeyValue("angle", nullptr, bone->rotation);
    m->AddKeyValue("xscale", nullptr, bone->scaleX);
    m->AddKeyValue("yscale", nullptr, bone->scaleY);
    m->AddKeyValue("worldX", nullptr, wx);
    m->AddKeyValue("worldY", nullptr, wy);
    // The world angles are reduced by image_angle to match the turned position: a bone at 30 with
    // an image_angle of 10 is reported as 20.
    m->AddKeyValue("worldAngleX", nullptr, bone->WorldRotationX() - imageAngle);
    m->AddKeyValue("worldAngleY", nullptr, bone->WorldRotationY() - imageAngle);
    m->AddKeyValue("worldScaleX", nullptr, bone->WorldScaleX());
    m->AddKeyValue("worldScaleY", nullptr, bone->WorldScaleY());
    m->AddKeyValue("appliedAngle", nullptr, bone->arotation);
    if (bone->parent != nullptr) m->AddKeyValue("parent", bone->parent->data->name, 0);
    return true;
}

// Writes rotation and scale straight to the live bone, then picks one source for the position:
// worldX and worldY if they ask for a move, otherwise x and y.
bool CSkeletonInstance::SetBoneState(Instance* instance, const char* boneName, int32_t map)
{
    SkelBone* bone = skeleton != nullptr && boneName != nullptr ? skeleton->FindBone(boneName) : nullptr;
    if (bone == nullptr) return false;
    const float imageAngle = instance != nullptr ? instance->image_angle : 0;
    DsMutexScope lock;
    const CDsMap* m = DS_GetMap(map);
    if (m == nullptr) return false;
    SkinMapReal(m, "angle", &bone->rotation);
    SkinMapReal(m, "xscale", &bone->scaleX);
    SkinMapReal(m, "yscale", &bone->scaleY);
    float tx, ty;
    // The target starts as the bone's present room position, so a map with only "worldX" keeps the
    // current worldY, and one with neither key asks for no move.
    SkinBoneRoomPosition(skeleton, bone, imageAngle, &tx, &ty);
    SkinMapReal(m, "worldX", &tx);
    SkinMapReal(m, "worldY", &ty);
    // Back into the unrotated pose.
    const float theta = imageAngle * kSkinPi / 180.0f;
    // Turning by plus image_angle undoes the helper's turn. At 90, the offset (0, -10) goes back
    // to (10, 0).
    const float c = std::cos(theta), s = std::sin(theta);
    const float dx = tx - skeleton->x, dy = ty - skeleton->y;
    const float px = skeleton->x + c * dx - s * dy, py = skeleton->y + s * dx + c * dy;
    // The tolerance absorbs the rounding of the turn there and back, so an unchanged world
    // position does not count as a move. When it does count, "x" and "y" in the same map are
    // ignored.
    if (std::fabs(px - bone->worldX) >= 0.01f || std::fabs(py - bone->worldY) >= 0.01f)
    {
        // A bone's x and y are relative to its parent, so the target is converted through the
        // parent's space.
        float lx, ly;
        (bone->parent != nullptr ? bone->parent : bone)->WorldToLocal(px, py, &lx, &ly);
        bone->x = lx;
        bone->y = ly;
        return true;
    }
    SkinMapReal(m, "x", &bone->x);
    SkinMapReal(m, "y", &bone->y);
    return true;
}
